/*
 * Assembles a small confirmation dialog from three stacked rows and gives it its texts. setupUi
 * creates the widgets, has retranslateUi fill in the wording, connects the small close button to
 * reject, and finally lets Qt connect slots by object name. That last step searches the finished
 * tree, so it must follow the creation and naming of the widgets. The group boxes around the
 * buttons act as carriers for a shared style sheet from FormStyle.h.
 */
#pragma once
// Form of the close dialog: title row with a small close button, the
// question with the edition's logo, and the "Don't ask me again" / OK row.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "FormStyle.h"

// The pointers are borrowed: the dialog deletes the widgets and layouts, and this class has
// nothing to free.
class Ui_OCDlgClose
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QLabel *labelTopLogo = nullptr;
    QGroupBox *gbClose_3 = nullptr;
    QPushButton *pbCloseCancel = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QLabel *lbCloseLogo = nullptr;
    QLabel *lbClose = nullptr;
    QHBoxLayout *horizontalLayout_9 = nullptr;
    QGroupBox *gbClose_2 = nullptr;
    QCheckBox *cbAutoClose = nullptr;
    QGroupBox *gbClose = nullptr;
    QPushButton *pbCloseOk = nullptr;

    // Sets the dialog's object name unconditionally, replacing one set earlier, and expects a
    // dialog that has no layout yet.
    void setupUi(QDialog *OCDlgClose)
    {
        OCDlgClose->setObjectName(QStringLiteral("OCDlgClose"));
        OCDlgClose->resize(400, 153);

        verticalLayout = new QVBoxLayout(OCDlgClose);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);

        horizontalLayout_7 = new QHBoxLayout();
        horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
        labelTopLogo = new QLabel(OCDlgClose);
        labelTopLogo->setObjectName(QStringLiteral("labelTopLogo"));
        // The size is fixed, so a longer translated title is cut off rather than widening the
        // label.
        labelTopLogo->setFixedSize(100, 20);
        horizontalLayout_7->addWidget(labelTopLogo);
        horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gbClose_3 = new QGroupBox(OCDlgClose);
        gbClose_3->setObjectName(QStringLiteral("gbClose_3"));
        // A style sheet set on a box also reaches its children, so the button inside is styled
        // through its parent. QLatin1String reads the constant byte by byte, which requires it to
        // hold Latin-1 text.
        gbClose_3->setStyleSheet(QLatin1String(kButtonBoxStyle));
        auto *closeRow = new QHBoxLayout(gbClose_3);
        closeRow->setContentsMargins(0, 0, 0, 0);
        pbCloseCancel = new QPushButton(gbClose_3);
        pbCloseCancel->setObjectName(QStringLiteral("pbCloseCancel"));
        pbCloseCancel->setFixedSize(20, 20);
        pbCloseCancel->setFlat(true);
        pbCloseCancel->setIcon(QIcon(QStringLiteral(":/ORVA/images/top_close_nor_24.png")));
        // A 16 px icon in the 20 px button leaves 2 px on each side.
        pbCloseCancel->setIconSize(QSize(16, 16));
        closeRow->addWidget(pbCloseCancel);
        horizontalLayout_7->addWidget(gbClose_3);
        verticalLayout->addLayout(horizontalLayout_7);

        horizontalLayout_8 = new QHBoxLayout();
        horizontalLayout_8->setObjectName(QStringLiteral("horizontalLayout_8"));
        horizontalLayout_8->setSpacing(30);
        // Together with the equal spacer at the end of the row, this centres the logo and the
        // question between the dialog's edges.
        horizontalLayout_8->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        lbCloseLogo = new QLabel(OCDlgClose);
        lbCloseLogo->setObjectName(QStringLiteral("lbCloseLogo"));
        // Set here and not in retranslateUi, since the picture does not depend on the language.
        lbCloseLogo->setPixmap(QPixmap(QStringLiteral(":/ORVA/images/orva_logo_64.png")));
        horizontalLayout_8->addWidget(lbCloseLogo);
        lbClose = new QLabel(OCDlgClose);
        lbClose->setObjectName(QStringLiteral("lbClose"));
        lbClose->setAlignment(Qt::AlignCenter);
        lbClose->setMinimumHeight(64);
        horizontalLayout_8->addWidget(lbClose);
        horizontalLayout_8->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_8);

        horizontalLayout_9 = new QHBoxLayout();
        horizontalLayout_9->setObjectName(QStringLiteral("horizontalLayout_9"));
        gbClose_2 = new QGroupBox(OCDlgClose);
        gbClose_2->setObjectName(QStringLiteral("gbClose_2"));
        gbClose_2->setStyleSheet(QLatin1String(kButtonBoxStyle));
        auto *bottomRow = new QHBoxLayout(gbClose_2);
        bottomRow->setContentsMargins(0, 0, 0, 0);
        bottomRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        cbAutoClose = new QCheckBox(gbClose_2);
        cbAutoClose->setObjectName(QStringLiteral("cbAutoClose"));
        bottomRow->addWidget(cbAutoClose);
        // Nested inside gbClose_2, so the check box and the OK button form one right-aligned group
        // behind the expanding spacer.
        gbClose = new QGroupBox(gbClose_2);
        gbClose->setObjectName(QStringLiteral("gbClose"));
        gbClose->setStyleSheet(QLatin1String(kButtonBoxStyle));
        auto *okRow = new QHBoxLayout(gbClose);
        okRow->setContentsMargins(0, 0, 0, 0);
        pbCloseOk = new QPushButton(gbClose);
        pbCloseOk->setObjectName(QStringLiteral("pbCloseOk"));
        pbCloseOk->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
        okRow->addWidget(pbCloseOk);
        bottomRow->addWidget(gbClose);
        horizontalLayout_9->addWidget(gbClose_2);
        verticalLayout->addLayout(horizontalLayout_9);

        retranslateUi(OCDlgClose);
        // The string form is resolved at run time: a misspelt signal or slot still compiles and
        // produces only a warning.
        QObject::connect(pbCloseCancel, SIGNAL(clicked()), OCDlgClose, SLOT(reject()));
        // Looks for slots named on_<object name>_<signal> in the dialog class. pbCloseOk has no
        // explicit connection, so on_pbCloseOk_clicked() would be attached here; renaming the
        // object would silently detach it.
        QMetaObject::connectSlotsByName(OCDlgClose);
    }

    // Can be repeated after a language change, because it only replaces texts on existing widgets.
    void retranslateUi(QDialog *OCDlgClose)
    {
        OCDlgClose->setWindowTitle(QCoreApplication::translate("OCDlgClose", "Dialog"));
        labelTopLogo->setText(QCoreApplication::translate("OCDlgClose", "ORVA"));
        // An empty text leaves the button showing just its icon.
        pbCloseCancel->setText(QString());
        lbClose->setText(QCoreApplication::translate("OCDlgClose", "Are you sure you want to close?"));
        cbAutoClose->setText(QCoreApplication::translate("OCDlgClose", "Don't ask me again"));
        pbCloseOk->setText(QCoreApplication::translate("OCDlgClose", "OK"));
    }
};
