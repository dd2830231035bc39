/*
 * Builds the converter dialog from nested layouts: a title row on top and, below it, a body split
 * into a left column for choosing recordings and a right column for the selection and its
 * conversion. setupUi makes the widgets from the outside in, sets the texts through retranslateUi
 * and connects the close button. It fills no lists and starts no conversion; the dialog that uses
 * the form does that through the public pointers. Object names are set throughout, so style sheets
 * and lookups by name can depend on them.
 */
#pragma once
// Form of the batch converter: title row, drive tree and recording list on
// the left, the selection with its status column, the two progress bars and
// the convert button on the right.

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

class Ui_OCDlgAviConvertor
{
public:
    // These pointers are null until setupUi runs and do not own what they point to. The widgets
    // belong to the dialog through their parents and go away with it, so they must not be used
    // after that.
    QVBoxLayout *verticalLayout_5 = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *labelTopLogo = nullptr;
    QWidget *wgMoveArea = nullptr;
    QPushButton *pbClose = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_6 = nullptr;
    QWidget *wgAviConvertor = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QGroupBox *groupBox_5 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QTreeView *trDriveList = nullptr;
    QLabel *label_6 = nullptr;
    QTreeWidget *trFileList = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QPushButton *pbCreateConvertFile = nullptr;
    QPushButton *pbFileListSelect = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QTreeWidget *twSelectedList = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QPushButton *pbDelete = nullptr;
    QPushButton *pbDeleteAll = nullptr;
    QGroupBox *groupBox = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QProgressBar *prograssAviConvert2 = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QProgressBar *prograssAviConvert = nullptr;
    QPushButton *pbAviConvert = nullptr;

    void setupUi(QDialog *OCDlgAviConvertor)
    {
        // A name the caller has already given the dialog is kept, so style rules or lookups that
        // use it still match.
        if (OCDlgAviConvertor->objectName().isEmpty())
            OCDlgAviConvertor->setObjectName(QStringLiteral("OCDlgAviConvertor"));
        OCDlgAviConvertor->resize(705, 648);

        // Constructed on the dialog, so it becomes the dialog's main layout. With no spacing and
        // no margins the title row and the body reach the window's edges and touch each other.
        verticalLayout_5 = new QVBoxLayout(OCDlgAviConvertor);
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);

        horizontalLayout_5 = new QHBoxLayout();
        horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
        // Read before the margins are replaced, so the bottom one stays as the style gives it
        // while the other three are fixed.
        const int bottom = horizontalLayout_5->contentsMargins().bottom();
        horizontalLayout_5->setContentsMargins(9, 5, 5, bottom);
        labelTopLogo = new QLabel(OCDlgAviConvertor);
        labelTopLogo->setObjectName(QStringLiteral("labelTopLogo"));
        horizontalLayout_5->addWidget(labelTopLogo);
        // An empty widget that only fills the space between the title and the close button.
        wgMoveArea = new QWidget(OCDlgAviConvertor);
        wgMoveArea->setObjectName(QStringLiteral("wgMoveArea"));
        horizontalLayout_5->addWidget(wgMoveArea);
        pbClose = new QPushButton(OCDlgAviConvertor);
        pbClose->setObjectName(QStringLiteral("pbClose"));
        pbClose->setFlat(true);
        // The same size as the icon set below, so the picture fills the flat button.
        pbClose->setFixedSize(24, 24);
        pbClose->setIcon(QIcon(QStringLiteral(":/ORVA/images/ic_top_end_nor_24.png")));
        pbClose->setIconSize(QSize(24, 24));
        horizontalLayout_5->addWidget(pbClose);
        // Index 1 is wgMoveArea, between the label (0) and the close button (2). It takes the
        // spare width and pushes the close button to the right; adding a widget before it would
        // shift the index.
        horizontalLayout_5->setStretch(1, 1);
        verticalLayout_5->addLayout(horizontalLayout_5);

        widget = new QWidget(OCDlgAviConvertor);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout_6 = new QVBoxLayout(widget);
        verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
        // Only the top margin is changed, to 5; the other three are read back and keep the style's
        // values.
        const QMargins m6 = verticalLayout_6->contentsMargins();
        verticalLayout_6->setContentsMargins(m6.left(), 5, m6.right(), m6.bottom());
        wgAviConvertor = new QWidget(widget);
        wgAviConvertor->setObjectName(QStringLiteral("wgAviConvertor"));
        horizontalLayout = new QHBoxLayout(wgAviConvertor);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // All four margins are fixed here, so the space around the two columns does not vary with
        // the style.
        horizontalLayout->setContentsMargins(9, 9, 9, 9);

        groupBox_5 = new QGroupBox(wgAviConvertor);
        groupBox_5->setObjectName(QStringLiteral("groupBox_5"));
        verticalLayout = new QVBoxLayout(groupBox_5);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        trDriveList = new QTreeView(groupBox_5);
        trDriveList->setObjectName(QStringLiteral("trDriveList"));
        // The tree is shown without column titles; the group box title serves as its heading.
        trDriveList->header()->setVisible(false);
        verticalLayout->addWidget(trDriveList);
        label_6 = new QLabel(groupBox_5);
        label_6->setObjectName(QStringLiteral("label_6"));
        verticalLayout->addWidget(label_6);
        trFileList = new QTreeWidget(groupBox_5);
        trFileList->setObjectName(QStringLiteral("trFileList"));
        // Not passed through translation, as the header is hidden on the next line and the text is
        // not seen.
        trFileList->headerItem()->setText(0, QStringLiteral("1"));
        trFileList->header()->setVisible(false);
        verticalLayout->addWidget(trFileList);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        pbCreateConvertFile = new QPushButton(groupBox_5);
        pbCreateConvertFile->setObjectName(QStringLiteral("pbCreateConvertFile"));
        pbCreateConvertFile->setIcon(QIcon(QStringLiteral(":/ORVA/images/bt_create_ttx.png")));
        horizontalLayout_3->addWidget(pbCreateConvertFile);
        // Stretches between the two buttons, holding one at the left edge and the other at the
        // right.
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pbFileListSelect = new QPushButton(groupBox_5);
        pbFileListSelect->setObjectName(QStringLiteral("pbFileListSelect"));
        pbFileListSelect->setIcon(QIcon(QStringLiteral(":/OEVENT/images/button_white/btn_check_white.png")));
        horizontalLayout_3->addWidget(pbFileListSelect);
        verticalLayout->addLayout(horizontalLayout_3);
        horizontalLayout->addWidget(groupBox_5);

        // Made without a parent; it joins the body when it is added to horizontalLayout further
        // down. Its group boxes name wgAviConvertor as their parent themselves.
        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        groupBox_4 = new QGroupBox(wgAviConvertor);
        groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
        verticalLayout_3 = new QVBoxLayout(groupBox_4);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        twSelectedList = new QTreeWidget(groupBox_4);
        twSelectedList->setObjectName(QStringLiteral("twSelectedList"));
        // Column 0 is the file name and column 1 the password status, the order in which
        // retranslateUi sets the header texts. Code that fills the rows has to keep to it.
        twSelectedList->setColumnCount(2);
        twSelectedList->headerItem()->setTextAlignment(0, Qt::AlignCenter);
        twSelectedList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
        // Leaves room for both columns at their default width: 2 x 140 = 280, which fits in 330.
        twSelectedList->setMinimumWidth(330);
        // In this mode a click toggles one row and leaves the others selected, so several files
        // can be picked without a modifier key.
        twSelectedList->setSelectionMode(QAbstractItemView::MultiSelection);
        twSelectedList->header()->setVisible(false);
        // The header is hidden, yet its sizes still set the widths of the columns, so these lines
        // matter to the layout.
        twSelectedList->header()->setCascadingSectionResizes(false);
        twSelectedList->header()->setMinimumSectionSize(40);
        twSelectedList->header()->setDefaultSectionSize(140);
        twSelectedList->header()->setSortIndicatorShown(false);
        verticalLayout_3->addWidget(twSelectedList);
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        // One icon serves both delete buttons; copying a QIcon is cheap because the copies share
        // their data.
        const QIcon deleteIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_delete_white.png"));
        pbDelete = new QPushButton(groupBox_4);
        pbDelete->setObjectName(QStringLiteral("pbDelete"));
        pbDelete->setIcon(deleteIcon);
        horizontalLayout_4->addWidget(pbDelete);
        horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pbDeleteAll = new QPushButton(groupBox_4);
        pbDeleteAll->setObjectName(QStringLiteral("pbDeleteAll"));
        pbDeleteAll->setIcon(deleteIcon);
        horizontalLayout_4->addWidget(pbDeleteAll);
        verticalLayout_3->addLayout(horizontalLayout_4);
        verticalLayout_2->addWidget(groupBox_4);

        groupBox = new QGroupBox(wgAviConvertor);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        verticalLayout_4 = new QVBoxLayout(groupBox);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        prograssAviConvert2 = new QProgressBar(groupBox);
        prograssAviConvert2->setObjectName(QStringLiteral("prograssAviConvert2"));
        // Takes a percentage from 0 to 100. This bar shows no text: text is switched off and its
        // format is empty as well.
        prograssAviConvert2->setRange(0, 100);
        prograssAviConvert2->setValue(0);
        prograssAviConvert2->setTextVisible(false);
        prograssAviConvert2->setFormat(QString());
        verticalLayout_4->addWidget(prograssAviConvert2);
        horizontalLayout_6 = new QHBoxLayout();
        horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
        // Drops only the left margin and keeps the others as they were.
        const QMargins m4 = horizontalLayout_6->contentsMargins();
        horizontalLayout_6->setContentsMargins(0, m4.top(), m4.right(), m4.bottom());
        prograssAviConvert = new QProgressBar(groupBox);
        prograssAviConvert->setObjectName(QStringLiteral("prograssAviConvert"));
        // No range is set, so Qt's default of 0 to 100 applies, the same scale as the bar above.
        // This one does show its percentage.
        prograssAviConvert->setValue(0);
        prograssAviConvert->setTextVisible(true);
        horizontalLayout_6->addWidget(prograssAviConvert);
        pbAviConvert = new QPushButton(groupBox);
        pbAviConvert->setObjectName(QStringLiteral("pbAviConvert"));
        // The button stays down after a click until the next click or until code unchecks it, so
        // its checked state can be read between clicks. Code that ends a conversion has to take
        // that state into account.
        pbAviConvert->setCheckable(true);
        pbAviConvert->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_change_white.png")));
        horizontalLayout_6->addWidget(pbAviConvert);
        verticalLayout_4->addLayout(horizontalLayout_6);
        verticalLayout_2->addWidget(groupBox);
        // Added after groupBox_5, which makes it the right-hand column.
        horizontalLayout->addLayout(verticalLayout_2);

        verticalLayout_6->addWidget(wgAviConvertor);
        verticalLayout_5->addWidget(widget);
        // Index 1 is the body widget, so extra height goes to the lists and the title row keeps
        // its own height.
        verticalLayout_5->setStretch(1, 1);

        // Must follow the creation of the widgets, since it uses their pointers without checking
        // them.
        retranslateUi(OCDlgAviConvertor);
        // The one connection the form makes. It does not call connectSlotsByName, so slots for the
        // other buttons have to be connected explicitly, whatever their names are.
        QObject::connect(pbClose, &QPushButton::clicked, OCDlgAviConvertor, &QDialog::reject);
    }

    // Sets texts only and changes no layout or state, so it can be run again after a language
    // switch. The context string in each call must match the one in the translation files, or the
    // English source text is shown.
    void retranslateUi(QDialog *OCDlgAviConvertor)
    {
        OCDlgAviConvertor->setWindowTitle(QCoreApplication::translate("OCDlgAviConvertor", "Dialog"));
        labelTopLogo->setText(QCoreApplication::translate("OCDlgAviConvertor", "AVI Convertor"));
#ifndef QT_NO_TOOLTIP
        // The button has an icon and no text, so the tooltip is what names it. The guard lets the
        // form build with a Qt configured without tooltips.
        pbClose->setToolTip(QCoreApplication::translate("OCDlgAviConvertor", "Close"));
#endif
        pbClose->setText(QString());
        groupBox_5->setTitle(QCoreApplication::translate("OCDlgAviConvertor", "Drive List"));
        label_6->setText(QCoreApplication::translate("OCDlgAviConvertor", "Backup File List"));
        pbCreateConvertFile->setText(QCoreApplication::translate("OCDlgAviConvertor", "Create TTX File"));
        pbFileListSelect->setText(QCoreApplication::translate("OCDlgAviConvertor", "Select All"));
        groupBox_4->setTitle(QCoreApplication::translate("OCDlgAviConvertor", "Selected File List"));
        // Set although setupUi hides this header, so the titles are right if it is ever made
        // visible.
        twSelectedList->headerItem()->setText(0, QCoreApplication::translate("OCDlgAviConvertor", "File Name"));
        twSelectedList->headerItem()->setText(1, QCoreApplication::translate("OCDlgAviConvertor", "Password Status"));
        pbDelete->setText(QCoreApplication::translate("OCDlgAviConvertor", "Delete"));
        pbDeleteAll->setText(QCoreApplication::translate("OCDlgAviConvertor", "Delete All"));
        groupBox->setTitle(QCoreApplication::translate("OCDlgAviConvertor", "Selected File Convert"));
        pbAviConvert->setText(QCoreApplication::translate("OCDlgAviConvertor", "AVI Convert"));
    }
};
