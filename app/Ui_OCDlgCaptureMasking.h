/*
 * Creates the widgets and layouts inside a dialog supplied by the caller and gives them their
 * texts. setupUi builds the tree from top to bottom, calls retranslateUi for the wording, and last
 * connects Save and Cancel to the dialog's accept and reject. retranslateUi dereferences the
 * pointers that setupUi fills, so it can run only after it, but it may then be repeated on its own
 * when the language changes. The picture label has a fixed size; the controls below it share one
 * row.
 */
#pragma once
// Form of the capture masking dialog: title, the 640 x 480 picture, the blur
// strength with Clear and Revert, and Import, Save and Cancel.

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

// A holder of plain pointers with no destructor. The dialog owns the widgets through Qt's parent
// chain and deletes them with itself, after which these pointers dangle and must not be used.
class Ui_OCDlgCaptureMasking
{
public:
    // Null until setupUi has run, as are the other fields, so no widget may be reached through
    // this object before that call.
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *wgMaskingLogo = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QLabel *lbMaskingLogo = nullptr;
    QLabel *lbCaptureImage = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *cbMaskingBlur = nullptr;
    QPushButton *pbMaskingClear = nullptr;
    QPushButton *pbPreMasking = nullptr;
    QSpinBox *sbMaskingWidth = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QGroupBox *gbMasking = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QPushButton *pbImportImage = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *pbMaskingSave = nullptr;
    QPushButton *pushButton_2 = nullptr;

    // Call once per dialog. A widget accepts one top-level layout, so a second call would add a
    // second set of children whose main layout Qt refuses to install.
    void setupUi(QDialog *OCDlgCaptureMasking)
    {
        // A name the caller has already set is kept, so style rules or lookups that rely on it go
        // on working.
        if (OCDlgCaptureMasking->objectName().isEmpty())
            OCDlgCaptureMasking->setObjectName(QStringLiteral("OCDlgCaptureMasking"));
        OCDlgCaptureMasking->resize(658, 612);

        verticalLayout = new QVBoxLayout(OCDlgCaptureMasking);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(9);
        // The left, right and bottom margins stay as the style gives them. The top becomes 0, and
        // the gap above the title comes instead from the 9 px top margin of verticalLayout_4.
        const QMargins m = verticalLayout->contentsMargins();
        verticalLayout->setContentsMargins(m.left(), 0, m.right(), m.bottom());

        wgMaskingLogo = new QWidget(OCDlgCaptureMasking);
        wgMaskingLogo->setObjectName(QStringLiteral("wgMaskingLogo"));
        verticalLayout_4 = new QVBoxLayout(wgMaskingLogo);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(0);
        verticalLayout_4->setContentsMargins(0, 9, 0, 0);
        lbMaskingLogo = new QLabel(wgMaskingLogo);
        lbMaskingLogo->setObjectName(QStringLiteral("lbMaskingLogo"));
        verticalLayout_4->addWidget(lbMaskingLogo);
        verticalLayout->addWidget(wgMaskingLogo);

        lbCaptureImage = new QLabel(OCDlgCaptureMasking);
        lbCaptureImage->setObjectName(QStringLiteral("lbCaptureImage"));
        lbCaptureImage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Equal minimum and maximum sizes pin the label, so resizing the dialog does not scale it.
        // Of the starting width of 658, 658 - 640 = 18 px remain for the two side margins.
        lbCaptureImage->setMinimumSize(640, 480);
        lbCaptureImage->setMaximumSize(640, 480);
        verticalLayout->addWidget(lbCaptureImage);

        // Has no parent yet; the addLayout call near the end of setupUi puts it under
        // verticalLayout, which then owns it.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        groupBox = new QGroupBox(OCDlgCaptureMasking);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        gridLayout = new QGridLayout(groupBox);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label_2 = new QLabel(groupBox);
        label_2->setObjectName(QStringLiteral("label_2"));
        gridLayout->addWidget(label_2, 1, 0);
        cbMaskingBlur = new QComboBox(groupBox);
        cbMaskingBlur->setObjectName(QStringLiteral("cbMaskingBlur"));
        // Adds five blank entries because retranslateUi uses setItemText, which does nothing for
        // an index that does not exist. This count and the size of the levels array there must
        // change together.
        for (int i = 0; i < 5; ++i)
            cbMaskingBlur->addItem(QString());
        gridLayout->addWidget(cbMaskingBlur, 1, 1);
        pbMaskingClear = new QPushButton(groupBox);
        pbMaskingClear->setObjectName(QStringLiteral("pbMaskingClear"));
        pbMaskingClear->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_clear_white.png")));
        gridLayout->addWidget(pbMaskingClear, 2, 0);
        pbPreMasking = new QPushButton(groupBox);
        pbPreMasking->setObjectName(QStringLiteral("pbPreMasking"));
        pbPreMasking->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_back_white.png")));
        gridLayout->addWidget(pbPreMasking, 2, 1);
        horizontalLayout->addWidget(groupBox);
        sbMaskingWidth = new QSpinBox(OCDlgCaptureMasking);
        sbMaskingWidth->setObjectName(QStringLiteral("sbMaskingWidth"));
        // A new spin box holds 0, so setting this range also lifts its value to 10.
        sbMaskingWidth->setRange(10, 100);
        horizontalLayout->addWidget(sbMaskingWidth);
        // Takes up the spare width, which keeps the blur group and the spin box at the left and
        // gbMasking at the right.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        gbMasking = new QGroupBox(OCDlgCaptureMasking);
        gbMasking->setObjectName(QStringLiteral("gbMasking"));
        verticalLayout_3 = new QVBoxLayout(gbMasking);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(6);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        pbImportImage = new QPushButton(gbMasking);
        pbImportImage->setObjectName(QStringLiteral("pbImportImage"));
        pbImportImage->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_import_white.png")));
        verticalLayout_3->addWidget(pbImportImage);
        // Absorbs spare height between the import button and the row below it, so Save and Cancel
        // stay at the bottom of the box.
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        pbMaskingSave = new QPushButton(gbMasking);
        pbMaskingSave->setObjectName(QStringLiteral("pbMaskingSave"));
        pbMaskingSave->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_save_white.png")));
        horizontalLayout_2->addWidget(pbMaskingSave);
        pushButton_2 = new QPushButton(gbMasking);
        pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
        pushButton_2->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
        horizontalLayout_2->addWidget(pushButton_2);
        verticalLayout_3->addLayout(horizontalLayout_2);
        verticalLayout_2->addWidget(gbMasking);
        horizontalLayout->addLayout(verticalLayout_2);
        verticalLayout->addLayout(horizontalLayout);

        // Needs every widget above to exist, including the five blank combo entries.
        retranslateUi(OCDlgCaptureMasking);
        // These are the two connections setupUi makes. It does no connecting by object name
        // either, so a slot for Clear, Revert or Import needs an explicit connect.
        QObject::connect(pbMaskingSave, &QPushButton::clicked, OCDlgCaptureMasking, &QDialog::accept);
        QObject::connect(pushButton_2, &QPushButton::clicked, OCDlgCaptureMasking, &QDialog::reject);
    }

    // Sets texts and leaves widgets, selection and connections alone. The context string passed to
    // translate must match the one in the translation files, otherwise the English source text is
    // shown.
    void retranslateUi(QDialog *OCDlgCaptureMasking)
    {
        OCDlgCaptureMasking->setWindowTitle(QCoreApplication::translate("OCDlgCaptureMasking", "Dialog"));
        lbMaskingLogo->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Capture Masking"));
        lbCaptureImage->setText(QString());
        groupBox->setTitle(QCoreApplication::translate("OCDlgCaptureMasking", "Image Setting"));
        label_2->setText(QCoreApplication::translate("OCDlgCaptureMasking", "blur : "));
        // Entry i receives levels[i]: without a translation, entry 0 reads 100% and entry 4 reads
        // 10%. Reordering the array changes what an index already selected stands for.
        const char *levels[] = {"100%", "50%", "30%", "20%", "10%"};
        for (int i = 0; i < 5; ++i)
            cbMaskingBlur->setItemText(i, QCoreApplication::translate("OCDlgCaptureMasking", levels[i]));
        pbMaskingClear->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Clear"));
        pbPreMasking->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Revert"));
        gbMasking->setTitle(QString());
        pbImportImage->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Import Image"));
        pbMaskingSave->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Save"));
        pushButton_2->setText(QCoreApplication::translate("OCDlgCaptureMasking", "Cancel"));
    }
};
