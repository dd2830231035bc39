/*
 * Builds a dialog with three tab pages above a button row and fills in its texts and list entries.
 * setupUi makes the frame, has one helper per page create the contents, and then sets the keyboard
 * order, the wording and the connections. The order is binding: the pages join the dialog through
 * addTab, and both the keyboard order and the tab titles depend on that. The combo boxes stay
 * empty until retranslateUi, which adds the entries on its first run and only rewrites them on
 * later ones. Small shared helpers create and name the widgets and store them in the public
 * fields.
 */
#pragma once
// Form of the settings dialog: three tabs (Application, General, Video) and
// the OK / Cancel row.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLocale>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "FormStyle.h"

// Gives direct access to the widgets through public pointers but does not own them; they live as
// long as the dialog that setupUi was given.
class Ui_OCDlgConfig
{
public:
    // These fields are null until setupUi has run. Layouts that have no field here are locals in
    // the setup helpers and belong to the widget they arrange.
    QGridLayout *gridLayout_6 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *labelTopLogo = nullptr;
    QTabWidget *tabWidget = nullptr;

    // Widgets of the first page, created by setupApplicationTab.
    QWidget *tabApplication = nullptr;
    QGroupBox *gbConfiguSkin = nullptr;
    QLabel *label_20 = nullptr;
    QComboBox *cbSkin = nullptr;
    QGroupBox *groupBox_9 = nullptr;
    QLabel *label_19 = nullptr;
    QComboBox *cbLanguage = nullptr;
    QGroupBox *groupBox_14 = nullptr;
    QRadioButton *rbSpecDefault = nullptr;
    QLabel *label_22 = nullptr;
    QRadioButton *rbSpecHigh = nullptr;
    QLabel *label_23 = nullptr;
    QGroupBox *groupBox_11 = nullptr;
    QCheckBox *cbAutoLogin = nullptr;
    QCheckBox *cbAutoClose = nullptr;
    QGroupBox *groupBox_12 = nullptr;
    QPushButton *pbMaskingTool = nullptr;

    // Widgets of the second page, created by setupGeneralTab. Each path row consists of a label, a
    // read-only field and a button.
    QWidget *tabGeneral = nullptr;
    QGroupBox *groupBox = nullptr;
    QCheckBox *cbChangeAllPath = nullptr;
    QLabel *label = nullptr;
    QLineEdit *leExportPath = nullptr;
    QPushButton *pbExportPath = nullptr;
    QLabel *label_31 = nullptr;
    QLineEdit *leStreamingPath = nullptr;
    QPushButton *pbStreamingPath = nullptr;
    QLabel *label_32 = nullptr;
    QLineEdit *leSchedulePath = nullptr;
    QPushButton *pbSchedulePath = nullptr;
    QLabel *label_36 = nullptr;
    QLineEdit *leFilePath = nullptr;
    QPushButton *pbFilePath = nullptr;
    // Bundles the four path buttons so that one signal can serve them all. It is no widget and
    // does not own the buttons.
    QButtonGroup *groupPath = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QCheckBox *cbShowTextSiteName = nullptr;
    QCheckBox *cbShowTextChannelTitle = nullptr;
    QCheckBox *cbShowTextMode = nullptr;
    QCheckBox *cbShowTextDateTime = nullptr;
    QCheckBox *cbShowTextFps = nullptr;
    QCheckBox *cbShowTextResolution = nullptr;
    QCheckBox *cbShowTextDZoom = nullptr;
    QCheckBox *cbShowTextPtz = nullptr;

    // Widgets of the third page, created by setupVideoTab.
    QWidget *tabVideo = nullptr;
    QGroupBox *groupBox_10 = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *cbScreenRatio = nullptr;
    QCheckBox *cbFillImg = nullptr;
    QGroupBox *groupBox_7 = nullptr;
    // Captions and units of the margin rows run in parallel: label_3 and label_8 flank leTopSpace,
    // and so on down to label_7 and label_12 around leCellSpace.
    QLabel *label_3 = nullptr, *label_4 = nullptr, *label_5 = nullptr, *label_6 = nullptr,
           *label_7 = nullptr;
    QLineEdit *leTopSpace = nullptr, *leBottomSpace = nullptr, *leLeftSpace = nullptr,
              *leRightSpace = nullptr, *leCellSpace = nullptr;
    QLabel *label_8 = nullptr, *label_9 = nullptr, *label_10 = nullptr, *label_11 = nullptr,
           *label_12 = nullptr;
    QGroupBox *groupBox_13 = nullptr;
    QLabel *label_21 = nullptr;
    QComboBox *cbFontSize = nullptr;
    QGroupBox *groupBox_18 = nullptr;
    QLabel *label_39 = nullptr;
    QLineEdit *leSequence = nullptr;
    QLabel *label_40 = nullptr;

    QHBoxLayout *horizontalLayout_18 = nullptr;
    QGroupBox *gbConfig = nullptr;
    // The OK button, connected to accept; pushButton_2 is Cancel, connected to reject.
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton_2 = nullptr;

    // Run once on a dialog without a layout. Everything the form needs is created here or in the
    // three tab helpers, and the later steps rely on the earlier ones.
    void setupUi(QDialog *OCDlgConfig)
    {
        OCDlgConfig->setObjectName(QStringLiteral("OCDlgConfig"));
        OCDlgConfig->resize(641, 601);
        // Child widgets inherit both the font and the locale from the dialog. The locale governs
        // things such as number formats; the language of the texts comes from the translations
        // used in retranslateUi.
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(10);
        OCDlgConfig->setFont(font);
        OCDlgConfig->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

        gridLayout_6 = new QGridLayout(OCDlgConfig);
        gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
        gridLayout_6->setSpacing(6);
        gridLayout_6->setContentsMargins(11, 11, 11, 11);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        labelTopLogo = named<QLabel>(OCDlgConfig, "labelTopLogo");
        horizontalLayout_2->addWidget(labelTopLogo);
        gridLayout_6->addLayout(horizontalLayout_2, 0, 0);

        tabWidget = named<QTabWidget>(OCDlgConfig, "tabWidget");
        tabWidget->setEnabled(true);
        tabWidget->tabBar()->setVisible(true);
        gridLayout_6->addWidget(tabWidget, 1, 0);

        // Each helper ends by adding its page to tabWidget, so the order of these calls fixes the
        // indexes: Application 0, General 1, Video 2. tabWidget must already exist.
        setupApplicationTab();
        setupGeneralTab();
        setupVideoTab();

        horizontalLayout_18 = new QHBoxLayout();
        horizontalLayout_18->setObjectName(QStringLiteral("horizontalLayout_18"));
        // Pushes the buttons to the right edge of the dialog.
        horizontalLayout_18->addStretch(1);
        gbConfig = named<QGroupBox>(OCDlgConfig, "gbConfig");
        gbConfig->setStyleSheet(QLatin1String(kButtonBoxStyle));
        auto *buttons = new QHBoxLayout(gbConfig);
        buttons->setContentsMargins(0, 0, 0, 0);
        pushButton = named<QPushButton>(gbConfig, "pushButton");
        pushButton->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_apply_white.png")));
        buttons->addWidget(pushButton);
        pushButton_2 = named<QPushButton>(gbConfig, "pushButton_2");
        pushButton_2->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
        buttons->addWidget(pushButton_2);
        horizontalLayout_18->addWidget(gbConfig);
        // Row 2 of the grid holds nothing and takes no height, so the buttons sit directly below
        // the tabs.
        gridLayout_6->addLayout(horizontalLayout_18, 3, 0);

        // Each call moves its second widget directly behind its first, so the calls form a chain
        // and must stay in sequence. For example, cbShowTextFps is created right after
        // cbShowTextDateTime, yet cbShowTextDZoom is moved ahead of it. Both widgets of a call
        // must be in the same window, which is why the pages are added first. Widgets on a page
        // that is not showing are skipped when the user presses Tab.
        QWidget::setTabOrder(tabWidget, cbShowTextSiteName);
        QWidget::setTabOrder(cbShowTextSiteName, cbShowTextChannelTitle);
        QWidget::setTabOrder(cbShowTextChannelTitle, cbShowTextMode);
        QWidget::setTabOrder(cbShowTextMode, cbShowTextDateTime);
        QWidget::setTabOrder(cbShowTextDateTime, cbShowTextDZoom);
        QWidget::setTabOrder(cbShowTextDZoom, cbFillImg);
        QWidget::setTabOrder(cbFillImg, leTopSpace);
        QWidget::setTabOrder(leTopSpace, leBottomSpace);
        QWidget::setTabOrder(leBottomSpace, leLeftSpace);
        QWidget::setTabOrder(leLeftSpace, leRightSpace);
        QWidget::setTabOrder(leRightSpace, leCellSpace);
        QWidget::setTabOrder(leCellSpace, cbFontSize);
        QWidget::setTabOrder(cbFontSize, cbSkin);
        QWidget::setTabOrder(cbSkin, cbLanguage);
        QWidget::setTabOrder(cbLanguage, rbSpecDefault);
        QWidget::setTabOrder(rbSpecDefault, cbAutoLogin);
        QWidget::setTabOrder(cbAutoLogin, cbAutoClose);

        // Also fills the combo boxes, which changes their current index from -1 to 0. Because
        // connectSlotsByName comes later, slots attached by name do not hear of this first fill.
        retranslateUi(OCDlgConfig);
        // accept() and reject() are virtual, so a dialog class that overrides them gets its own
        // version called.
        QObject::connect(pushButton, SIGNAL(clicked()), OCDlgConfig, SLOT(accept()));
        QObject::connect(pushButton_2, SIGNAL(clicked()), OCDlgConfig, SLOT(reject()));
        tabWidget->setCurrentIndex(0);
        // Must come after all widgets have been named and parented, since it searches the dialog's
        // children. It attaches slots named on_<object name>_<signal>, so changing an object name
        // can break a connection without a compile error.
        QMetaObject::connectSlotsByName(OCDlgConfig);
    }

    // Safe to repeat is not the word to rely on alone: the calls only rewrite texts on existing
    // widgets, and the pages must already be in tabWidget.
    void retranslateUi(QDialog *OCDlgConfig)
    {
        OCDlgConfig->setWindowTitle(QCoreApplication::translate("OCDlgConfig", "OCDlgConfig"));
        labelTopLogo->setText(QCoreApplication::translate("OCDlgConfig", "Configuration"));
        // Looks the page up by its widget instead of a fixed number, so titles stay with their
        // pages if the order of the tabs changes.
        tabWidget->setTabText(tabWidget->indexOf(tabApplication), QCoreApplication::translate("OCDlgConfig", "Application"));
        tabWidget->setTabText(tabWidget->indexOf(tabGeneral), QCoreApplication::translate("OCDlgConfig", "General"));
        tabWidget->setTabText(tabWidget->indexOf(tabVideo), QCoreApplication::translate("OCDlgConfig", "Video"));

        gbConfiguSkin->setTitle(QCoreApplication::translate("OCDlgConfig", "Skin"));
        label_20->setText(QCoreApplication::translate("OCDlgConfig", "Default Skin"));
        // The position in the list is the entry's index: Gray-Orange is 0 and Navy-Sky is 3.
        // Append new names at the end, because inserting one would shift the meaning of every
        // index after it.
        setItemTexts(cbSkin, {QCoreApplication::translate("OCDlgConfig", "Gray-Orange"), QCoreApplication::translate("OCDlgConfig", "Blue-Sky"), QCoreApplication::translate("OCDlgConfig", "Black-Red"), QCoreApplication::translate("OCDlgConfig", "Navy-Sky")});
        groupBox_9->setTitle(QCoreApplication::translate("OCDlgConfig", "Language"));
        label_19->setText(QCoreApplication::translate("OCDlgConfig", "Default Language"));
        setItemTexts(cbLanguage, {QCoreApplication::translate("OCDlgConfig", "English"), QCoreApplication::translate("OCDlgConfig", "Korean"), QCoreApplication::translate("OCDlgConfig", "Traditional Chinese"), QCoreApplication::translate("OCDlgConfig", "Italian"),
                              QCoreApplication::translate("OCDlgConfig", "Japanese")});
        groupBox_14->setTitle(QCoreApplication::translate("OCDlgConfig", "Display"));
        rbSpecDefault->setText(QCoreApplication::translate("OCDlgConfig", "Basic Display"));
        label_22->setText(QCoreApplication::translate("OCDlgConfig", "Display recommended by the operating system."));
        // A doubled ampersand shows as a single one; one alone would be taken as the marker for a
        // keyboard shortcut.
        rbSpecHigh->setText(QCoreApplication::translate("OCDlgConfig", "High Quality Display (Using OpenGL && GPU)"));
        label_23->setText(QCoreApplication::translate("OCDlgConfig", "Recommended if you have an external graphics card."));
        groupBox_11->setTitle(QCoreApplication::translate("OCDlgConfig", "Auto"));
        cbAutoLogin->setText(QCoreApplication::translate("OCDlgConfig", "Auto Login"));
        cbAutoClose->setText(QCoreApplication::translate("OCDlgConfig", "Auto Close"));
        groupBox_12->setTitle(QCoreApplication::translate("OCDlgConfig", "Tools"));
        pbMaskingTool->setText(QCoreApplication::translate("OCDlgConfig", "Masking Tool"));

        groupBox->setTitle(QCoreApplication::translate("OCDlgConfig", "Export"));
        cbChangeAllPath->setText(QCoreApplication::translate("OCDlgConfig", "Change all to default path"));
        label->setText(QCoreApplication::translate("OCDlgConfig", "Default Path (capture, mp4)"));
        label_31->setText(QCoreApplication::translate("OCDlgConfig", "Streaming Backup Path"));
        label_32->setText(QCoreApplication::translate("OCDlgConfig", "Schedule Backup Path"));
        label_36->setText(QCoreApplication::translate("OCDlgConfig", "File Backup Path"));
        groupBox_4->setTitle(QCoreApplication::translate("OCDlgConfig", "Display Text"));
        cbShowTextSiteName->setText(QCoreApplication::translate("OCDlgConfig", "Site Name"));
        cbShowTextChannelTitle->setText(QCoreApplication::translate("OCDlgConfig", "Channel Title"));
        cbShowTextMode->setText(QCoreApplication::translate("OCDlgConfig", "Mode (Live or PlayBack)"));
        cbShowTextDateTime->setText(QCoreApplication::translate("OCDlgConfig", "Date / Time"));
        cbShowTextFps->setText(QCoreApplication::translate("OCDlgConfig", "FPS (Date / Time must be checked)"));
        cbShowTextResolution->setText(QCoreApplication::translate("OCDlgConfig", "Resolution"));
        cbShowTextDZoom->setText(QCoreApplication::translate("OCDlgConfig", "D-Zoom Status"));
        cbShowTextPtz->setText(QCoreApplication::translate("OCDlgConfig", "PTZ Status"));

        groupBox_10->setTitle(QCoreApplication::translate("OCDlgConfig", "Ratio"));
        label_2->setText(QCoreApplication::translate("OCDlgConfig", "Default Screen Ratio"));
        setItemTexts(cbScreenRatio, {QCoreApplication::translate("OCDlgConfig", "Native"), QCoreApplication::translate("OCDlgConfig", "4:3"), QCoreApplication::translate("OCDlgConfig", "16:9")});
        cbFillImg->setText(QCoreApplication::translate("OCDlgConfig", "Fill the Image"));
        groupBox_7->setTitle(QCoreApplication::translate("OCDlgConfig", "Space"));
        label_3->setText(QCoreApplication::translate("OCDlgConfig", "Top Space :"));
        label_4->setText(QCoreApplication::translate("OCDlgConfig", "Bottom Space :"));
        label_5->setText(QCoreApplication::translate("OCDlgConfig", "Left Space :"));
        label_6->setText(QCoreApplication::translate("OCDlgConfig", "Right Space :"));
        label_7->setText(QCoreApplication::translate("OCDlgConfig", "Cell Space :"));
        // The five unit labels share one text, so a new margin row needs its unit label added to
        // this list.
        for (QLabel *unit : {label_8, label_9, label_10, label_11, label_12})
            unit->setText(QCoreApplication::translate("OCDlgConfig", "px"));
        groupBox_13->setTitle(QCoreApplication::translate("OCDlgConfig", "Title"));
        label_21->setText(QCoreApplication::translate("OCDlgConfig", "Font Size"));
        setItemTexts(cbFontSize, {QCoreApplication::translate("OCDlgConfig", "Small"), QCoreApplication::translate("OCDlgConfig", "Normal"), QCoreApplication::translate("OCDlgConfig", "Big"), QCoreApplication::translate("OCDlgConfig", "Bigger1"), QCoreApplication::translate("OCDlgConfig", "Bigger2"),
                              QCoreApplication::translate("OCDlgConfig", "Bigger3")});
        groupBox_18->setTitle(QCoreApplication::translate("OCDlgConfig", "Sequence"));
        label_39->setText(QCoreApplication::translate("OCDlgConfig", "Interval"));
        label_40->setText(QCoreApplication::translate("OCDlgConfig", "Sec (5~3600)"));

        pushButton->setText(QCoreApplication::translate("OCDlgConfig", "OK"));
        pushButton_2->setText(QCoreApplication::translate("OCDlgConfig", "Cancel"));
    }

private:
    // Keeps the items (and their data and the selection) across a language
    // change; only the texts change.
    static void setItemTexts(QComboBox *box, const QStringList &texts)
    {
        // On the first run the box is empty and count() grows with i, so each text is added: at i
        // = 0 the count is 0, at i = 1 it is 1. On a later run every i is below the count and the
        // entry is rewritten. Entries beyond the end of texts keep their old wording, and an empty
        // list changes nothing.
        for (int i = 0; i < texts.size(); ++i) {
            if (i < box->count())
                box->setItemText(i, texts.at(i));
            else
                box->addItem(texts.at(i));
        }
    }

    // Creates a widget of type W, which needs a constructor taking the parent, and names it. The
    // parent owns the result; with a null parent, as for the tab pages, the caller must place it
    // in the tree. The name has to be Latin-1 and should match the field, since slots are attached
    // by it.
    template <typename W>
    static W *named(QWidget *parent, const char *name)
    {
        auto *widget = new W(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // A group box holding one labelled list, added to a tab's column.
    static void addChoiceGroup(QWidget *tab, QVBoxLayout *column, QGroupBox *&box,
                               const char *boxName, QLabel *&label, const char *labelName,
                               QComboBox *&combo, const char *comboName)
    {
        // The pointer parameters are references, so these assignments fill the class fields passed
        // in by the caller. The combo box is left empty here and receives its entries in
        // retranslateUi.
        box = named<QGroupBox>(tab, boxName);
        auto *row = new QHBoxLayout(box);
        label = named<QLabel>(box, labelName);
        combo = named<QComboBox>(box, comboName);
        row->addWidget(label);
        // A stretch of 1 against the label's 0 gives the spare width to the list.
        row->addWidget(combo, 1);
        column->addWidget(box);
    }

    void setupApplicationTab()
    {
        // Made without a parent; addTab at the end of the helper puts the page under tabWidget,
        // which then owns it.
        tabApplication = named<QWidget>(nullptr, "tabApplication");
        auto *column = new QVBoxLayout(tabApplication);

        addChoiceGroup(tabApplication, column, gbConfiguSkin, "gbConfiguSkin", label_20, "label_20",
                       cbSkin, "cbSkin");
        addChoiceGroup(tabApplication, column, groupBox_9, "groupBox_9", label_19, "label_19",
                       cbLanguage, "cbLanguage");

        groupBox_14 = named<QGroupBox>(tabApplication, "groupBox_14");
        auto *display = new QVBoxLayout(groupBox_14);
        // Radio buttons with the same parent exclude each other, so checking rbSpecHigh unchecks
        // this one. Both must stay direct children of groupBox_14 for that to hold. Checking one
        // at the start means the pair begins with a definite choice.
        rbSpecDefault = named<QRadioButton>(groupBox_14, "rbSpecDefault");
        rbSpecDefault->setChecked(true);
        label_22 = named<QLabel>(groupBox_14, "label_22");
        rbSpecHigh = named<QRadioButton>(groupBox_14, "rbSpecHigh");
        label_23 = named<QLabel>(groupBox_14, "label_23");
        // The indent sets each explanation in from the left, below the radio button it belongs to,
        // and wrapping lets a long translation run over several lines.
        for (QLabel *note : {label_22, label_23}) {
            note->setIndent(24);
            note->setWordWrap(true);
        }
        display->addWidget(rbSpecDefault);
        display->addWidget(label_22);
        display->addWidget(rbSpecHigh);
        display->addWidget(label_23);
        column->addWidget(groupBox_14);

        groupBox_11 = named<QGroupBox>(tabApplication, "groupBox_11");
        auto *autoRow = new QHBoxLayout(groupBox_11);
        cbAutoLogin = named<QCheckBox>(groupBox_11, "cbAutoLogin");
        cbAutoClose = named<QCheckBox>(groupBox_11, "cbAutoClose");
        autoRow->addWidget(cbAutoLogin);
        autoRow->addWidget(cbAutoClose);
        autoRow->addStretch(1);
        column->addWidget(groupBox_11);

        groupBox_12 = named<QGroupBox>(tabApplication, "groupBox_12");
        auto *toolsRow = new QHBoxLayout(groupBox_12);
        pbMaskingTool = named<QPushButton>(groupBox_12, "pbMaskingTool");
        pbMaskingTool->setIcon(QIcon(QStringLiteral(":/ORVA/images/button_white/btn_masking_white.png")));
        toolsRow->addWidget(pbMaskingTool);
        toolsRow->addStretch(1);
        column->addWidget(groupBox_12);
        // Takes the spare height below the last group, so the groups stay together at the top of
        // the page.
        column->addStretch(1);

        // The title is left blank because retranslateUi supplies it.
        tabWidget->addTab(tabApplication, QString());
    }

    // Adds one path row to the grid and stores its three widgets in the fields passed by
    // reference. Uses the field groupBox as parent, so that box must exist before the first call.
    // Inside this method the parameter label hides the field of the same name.
    void addPathRow(QGridLayout *grid, int row, QLabel *&label, const char *labelName,
                    QLineEdit *&edit, const char *editName, QPushButton *&button,
                    const char *buttonName)
    {
        label = named<QLabel>(groupBox, labelName);
        edit = named<QLineEdit>(groupBox, editName);
        // The user can select and copy the path but not type one; setText from code still works.
        edit->setReadOnly(true);
        button = named<QPushButton>(groupBox, buttonName);
        // The button shows an icon without text, so retranslateUi has nothing to set for it.
        button->setFlat(true);
        button->setIcon(QIcon(QStringLiteral(":/ORVA/images/bt_path.png")));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
    }

    void setupGeneralTab()
    {
        tabGeneral = named<QWidget>(nullptr, "tabGeneral");
        auto *column = new QVBoxLayout(tabGeneral);

        groupBox = named<QGroupBox>(tabGeneral, "groupBox");
        auto *paths = new QGridLayout(groupBox);
        cbChangeAllPath = named<QCheckBox>(groupBox, "cbChangeAllPath");
        // Spans one row and all three columns, above the label, field and button columns of the
        // path rows.
        paths->addWidget(cbChangeAllPath, 0, 0, 1, 3);
        addPathRow(paths, 1, label, "label", leExportPath, "leExportPath", pbExportPath,
                   "pbExportPath");
        // Continues at row 3; row 2 stays empty and takes no height, so the four path rows appear
        // evenly stacked.
        addPathRow(paths, 3, label_31, "label_31", leStreamingPath, "leStreamingPath",
                   pbStreamingPath, "pbStreamingPath");
        addPathRow(paths, 4, label_32, "label_32", leSchedulePath, "leSchedulePath",
                   pbSchedulePath, "pbSchedulePath");
        addPathRow(paths, 5, label_36, "label_36", leFilePath, "leFilePath", pbFilePath,
                   "pbFilePath");
        // Column 1 holds the path fields, which therefore receive the spare width.
        paths->setColumnStretch(1, 1);
        groupPath = new QButtonGroup(groupBox);
        groupPath->setObjectName(QStringLiteral("groupPath"));
        // The buttons are plain push buttons and not checkable, so the group serves to collect
        // their clicks and not to keep one of them selected.
        groupPath->setExclusive(false);
        // Without an explicit id, Qt numbers the buttons downwards from -2: export -2, streaming
        // -3, schedule -4, file -5. Changing the order of these calls changes the ids, so code
        // should compare button pointers or update along with it.
        groupPath->addButton(pbExportPath);
        groupPath->addButton(pbStreamingPath);
        groupPath->addButton(pbSchedulePath);
        groupPath->addButton(pbFilePath);
        column->addWidget(groupBox);

        groupBox_4 = named<QGroupBox>(tabGeneral, "groupBox_4");
        auto *texts = new QGridLayout(groupBox_4);
        cbShowTextSiteName = named<QCheckBox>(groupBox_4, "cbShowTextSiteName");
        cbShowTextChannelTitle = named<QCheckBox>(groupBox_4, "cbShowTextChannelTitle");
        cbShowTextMode = named<QCheckBox>(groupBox_4, "cbShowTextMode");
        cbShowTextDateTime = named<QCheckBox>(groupBox_4, "cbShowTextDateTime");
        cbShowTextFps = named<QCheckBox>(groupBox_4, "cbShowTextFps");
        cbShowTextResolution = named<QCheckBox>(groupBox_4, "cbShowTextResolution");
        cbShowTextDZoom = named<QCheckBox>(groupBox_4, "cbShowTextDZoom");
        cbShowTextPtz = named<QCheckBox>(groupBox_4, "cbShowTextPtz");
        // Fills the left column with the first four boxes and the right column with the rest, in
        // order of creation.
        texts->addWidget(cbShowTextSiteName, 0, 0);
        texts->addWidget(cbShowTextChannelTitle, 1, 0);
        texts->addWidget(cbShowTextMode, 2, 0);
        texts->addWidget(cbShowTextDateTime, 3, 0);
        texts->addWidget(cbShowTextFps, 0, 1);
        texts->addWidget(cbShowTextResolution, 1, 1);
        texts->addWidget(cbShowTextDZoom, 2, 1);
        texts->addWidget(cbShowTextPtz, 3, 1);
        column->addWidget(groupBox_4);
        column->addStretch(1);

        tabWidget->addTab(tabGeneral, QString());
    }

    // Adds a caption, an input field and a unit to one grid row. The widgets become children of
    // groupBox_7, so setupVideoTab must create that box first.
    void addSpaceRow(QGridLayout *grid, int row, QLabel *&name, const char *nameObject,
                     QLineEdit *&edit, const char *editObject, QLabel *&unit, const char *unitObject)
    {
        name = named<QLabel>(groupBox_7, nameObject);
        // Right alignment brings captions of different lengths up against their fields.
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = named<QLineEdit>(groupBox_7, editObject);
        edit->setAlignment(Qt::AlignCenter);
        unit = named<QLabel>(groupBox_7, unitObject);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    }

    // Follows the same pattern as the other pages: a parentless page, groups stacked in a column,
    // a closing stretch, then addTab.
    void setupVideoTab()
    {
        tabVideo = named<QWidget>(nullptr, "tabVideo");
        auto *column = new QVBoxLayout(tabVideo);

        groupBox_10 = named<QGroupBox>(tabVideo, "groupBox_10");
        auto *ratio = new QHBoxLayout(groupBox_10);
        label_2 = named<QLabel>(groupBox_10, "label_2");
        cbScreenRatio = named<QComboBox>(groupBox_10, "cbScreenRatio");
        cbFillImg = named<QCheckBox>(groupBox_10, "cbFillImg");
        ratio->addWidget(label_2);
        ratio->addWidget(cbScreenRatio, 1);
        ratio->addWidget(cbFillImg);
        column->addWidget(groupBox_10);

        groupBox_7 = named<QGroupBox>(tabVideo, "groupBox_7");
        auto *spaces = new QGridLayout(groupBox_7);
        // The row number sets the position on screen; the object names repeat the field names, so
        // a field and its string must be renamed together.
        addSpaceRow(spaces, 0, label_3, "label_3", leTopSpace, "leTopSpace", label_8, "label_8");
        addSpaceRow(spaces, 1, label_4, "label_4", leBottomSpace, "leBottomSpace", label_9, "label_9");
        addSpaceRow(spaces, 2, label_5, "label_5", leLeftSpace, "leLeftSpace", label_10, "label_10");
        addSpaceRow(spaces, 3, label_6, "label_6", leRightSpace, "leRightSpace", label_11, "label_11");
        addSpaceRow(spaces, 4, label_7, "label_7", leCellSpace, "leCellSpace", label_12, "label_12");
        // The rows use columns 0 to 2. Giving the empty column 3 the stretch collects the spare
        // width there and keeps the fields close to their captions.
        spaces->setColumnStretch(3, 1);
        column->addWidget(groupBox_7);

        addChoiceGroup(tabVideo, column, groupBox_13, "groupBox_13", label_21, "label_21",
                       cbFontSize, "cbFontSize");

        groupBox_18 = named<QGroupBox>(tabVideo, "groupBox_18");
        auto *sequence = new QHBoxLayout(groupBox_18);
        label_39 = named<QLabel>(groupBox_18, "label_39");
        leSequence = named<QLineEdit>(groupBox_18, "leSequence");
        label_40 = named<QLabel>(groupBox_18, "label_40");
        sequence->addWidget(label_39);
        sequence->addWidget(leSequence);
        sequence->addWidget(label_40);
        // Keeps the caption, the field and the unit text together at the left of the box.
        sequence->addStretch(1);
        column->addWidget(groupBox_18);
        column->addStretch(1);

        tabWidget->addTab(tabVideo, QString());
    }
};
