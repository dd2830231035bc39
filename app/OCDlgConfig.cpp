/*
 * Shows the program's settings in a tabbed dialog and, on OK, copies the widgets back into the
 * settings object without saving a file. The constructor wires the signals and then fills the
 * fields; accept checks the sequence interval before it writes anything, so a refused interval
 * changes no setting. The path fields are linked: while the change-all box is ticked, the other
 * three follow the export path. The masking tool is reached through a runner shared by all these
 * dialogs, and it must be installed before a dialog is built for its button to be enabled.
 */
#include "OCDlgConfig.h"
#include "ComboPopupFit.h"

#include <iterator>

#include "DialogPlacement.h"

#include <QFileDialog>
#include <QIntValidator>
#include <QMouseEvent>

#include "Configuration.h"
#include "FileDialogDates.h"
#include "UiHelpers.h"
#include "DialogKeys.h"

namespace {

// A static inside a function is built on first use, so the runner can be installed at any time,
// even during static start-up. It is empty until then, which callers test before calling it.
OCDlgConfig::MaskingToolRunner &maskingToolRunner()
{
    static OCDlgConfig::MaskingToolRunner runner;
    return runner;
}

constexpr int kSpaceMin = 1;
constexpr int kSpaceMax = 128;
// The sequence limits serve twice: in the field's validator and again in accept, which puts the
// crossed limit into the field.
constexpr int kSequenceMinSec = 5;
constexpr int kSequenceMaxSec = 3600;

// Decimal text of a field; anything that is not a number reads as 0.
int fieldValue(const QLineEdit *edit)
{
    // The 0 for an empty or unreadable field lies below kSequenceMinSec, so accept refuses such a
    // sequence instead of storing it.
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    return ok ? value : 0;
}

// Index of a list choice; a stored value the list cannot show (a hand-edited
// file) is kept rather than replaced by -1.
int choiceValue(const QComboBox *box, int stored)
{
    // With 9 stored and a list of three entries the box has no current entry, so the index is -1
    // and 9 comes back; once the user picks the second entry the result is 1.
    const int index = box->currentIndex();
    return index >= 0 ? index : stored;
}

} // namespace

void OCDlgConfig::setMaskingToolRunner(MaskingToolRunner runner)
{
    maskingToolRunner() = std::move(runner);
}

OCDlgConfig::OCDlgConfig(CConfiguration *settings, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_settings(settings)
{
    ui.setupUi(this);
    fitListPopups(this);
    setConfirmButton(this, ui.pushButton);
    // Tab walks the shown page as it reads, top to bottom, then OK and
    // Cancel (the form's order began on the other pages and jumped about).
    QWidget *const order[] = {
        ui.tabWidget,        ui.cbSkin,          ui.cbLanguage,      ui.rbSpecDefault,       ui.rbSpecHigh,
        ui.cbAutoLogin,      ui.cbAutoClose,     ui.pbMaskingTool,   ui.cbChangeAllPath,     ui.leExportPath,
        ui.pbExportPath,     ui.leStreamingPath, ui.pbStreamingPath, ui.leSchedulePath,      ui.pbSchedulePath,
        ui.leFilePath,       ui.pbFilePath,      ui.cbShowTextSiteName, ui.cbShowTextChannelTitle,
        ui.cbShowTextMode,   ui.cbShowTextDateTime, ui.cbShowTextFps, ui.cbShowTextResolution, ui.cbShowTextDZoom,
        ui.cbShowTextPtz,    ui.cbScreenRatio,   ui.cbFillImg,       ui.leTopSpace,          ui.leBottomSpace,
        ui.leLeftSpace,      ui.leRightSpace,    ui.leCellSpace,     ui.cbFontSize,          ui.leSequence,
        ui.pushButton,       ui.pushButton_2};
    // Each call links one neighbouring pair, so the loop ends one short of the last widget. The
    // chain follows the array alone: a new field gets its place in the Tab order by its place
    // there.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    connect(ui.pbMaskingTool, &QPushButton::clicked, this, &OCDlgConfig::slotMaskingToolClicked);
    connect(ui.groupPath, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &OCDlgConfig::slotExportPath);
    connect(ui.cbChangeAllPath, &QCheckBox::toggled, this, &OCDlgConfig::slotChangeAllPath);
    // Connected before the fields are filled, so filling the export path already calls
    // slotPathChage, which does nothing while the change-all box is clear.
    connect(ui.leExportPath, &QLineEdit::textChanged, this, &OCDlgConfig::slotPathChage);
    // Read once, here: a runner installed later does not enable the button of a dialog that
    // already exists.
    ui.pbMaskingTool->setEnabled(static_cast<bool>(maskingToolRunner()));
    fillFromSettings();
}

OCDlgConfig::~OCDlgConfig() = default;

void OCDlgConfig::fillFromSettings()
{
    CConfiguration &s = *m_settings;
    ui.leExportPath->setText(s.capturepath);
    ui.leStreamingPath->setText(s.streamingpath);
    ui.leSchedulePath->setText(s.schedulepath);
    ui.leFilePath->setText(s.fastpath);
    m_savedStreamingPath.clear();
    m_savedSchedulePath.clear();
    m_savedFilePath.clear();
    m_dragging = false;

    // slotExportPath chooses the folder and the field by these ids, so they must agree with the
    // cases of its switch.
    ui.groupPath->setId(ui.pbExportPath, 0);
    ui.groupPath->setId(ui.pbStreamingPath, 1);
    ui.groupPath->setId(ui.pbSchedulePath, 2);
    ui.groupPath->setId(ui.pbFilePath, 3);

    // Each entry's data equals its index, and accept stores that data. A stored ratio other than 0
    // or 1 selects the third entry, so a stored 7 becomes 2 on OK.
    for (int i = 0; i < 3; ++i)
        ui.cbScreenRatio->setItemData(i, i, Qt::UserRole);
    ui.cbScreenRatio->setCurrentIndex(s.screenRatio == 0 ? 0 : s.screenRatio == 1 ? 1 : 2);

    // These editions have one skin only; the choice is not offered.
    const QString edition = s.editionString();
    if (edition.contains(QLatin1String("zv")) || edition.contains(QLatin1String("tamoro"))) {
        // This goes into the settings object at once, not on OK, so it stands after Cancel too.
        s.skin = 0;
        ui.gbConfiguSkin->hide();
    }
    ui.cbSkin->setCurrentIndex(s.skin);
    // The list offers the languages the program ships, each with its stored
    // value; Chinese (2, offered once) shows as English, as start-up loads it.
    static const int kLanguages[] = {0, 1, 3, 4};
    for (int i = 0; i < ui.cbLanguage->count() && i < 4; ++i)
        ui.cbLanguage->setItemData(i, kLanguages[i], Qt::UserRole);
    // A stored 3 is found at index 2, and accept reads 3 back from the entry's data. A stored 2
    // selects English, so OK replaces it with 0. A value not in the list gives -1, no selection,
    // and accept then leaves the setting alone.
    ui.cbLanguage->setCurrentIndex(ui.cbLanguage->findData(s.language == 2 ? 0 : s.language, Qt::UserRole));
    ui.cbFontSize->setCurrentIndex(s.fontsize);

    setWindowTitle(tr("Configuration"));
    ui.tabWidget->setCurrentIndex(0);

    ui.cbShowTextSiteName->setChecked(s.showTextSitename);
    ui.cbShowTextChannelTitle->setChecked(s.showTextChannelTitle);
    ui.cbShowTextMode->setChecked(s.showTextMode);
    ui.cbShowTextDateTime->setChecked(s.showTextDatetime);
    ui.cbShowTextFps->setChecked(s.showTextFps);
    ui.cbShowTextResolution->setChecked(s.showTextResolution);
    ui.cbShowTextDZoom->setChecked(s.showTextDzoom);
    ui.cbShowTextPtz->setChecked(s.showTextPtz);
    ui.cbFillImg->setChecked(s.fillTheImage);
    ui.cbAutoLogin->setChecked(s.autoLogin);
    ui.cbAutoClose->setChecked(s.closeAsk);
    if (s.specHigh)
        ui.rbSpecHigh->setChecked(true);
    else
        ui.rbSpecDefault->setChecked(true);
    // Both boxes are hidden but still filled above and read in accept, so their stored values pass
    // through OK unchanged.
    ui.cbShowTextPtz->hide();
    ui.cbShowTextDZoom->hide();

    // Validators restrict typing only; setText below bypasses them, so a stored value outside the
    // range is still shown as it is.
    for (QLineEdit *edit : {ui.leTopSpace, ui.leBottomSpace, ui.leRightSpace, ui.leLeftSpace,
                            ui.leCellSpace})
        edit->setValidator(new QIntValidator(kSpaceMin, kSpaceMax, this));
    ui.leSequence->setValidator(new QIntValidator(kSequenceMinSec, kSequenceMaxSec, this));

    ui.leTopSpace->setText(QString::number(s.topSpace, 10));
    ui.leBottomSpace->setText(QString::number(s.bottomSpace, 10));
    ui.leRightSpace->setText(QString::number(s.rightSpace, 10));
    ui.leLeftSpace->setText(QString::number(s.leftSpace, 10));
    ui.leCellSpace->setText(QString::number(s.cellSpace, 10));
    ui.leSequence->setText(QString::number(s.sequence, 10));
}

// The page is switched first so that the field is visible behind the message and can take the
// focus afterwards. The text is replaced by the nearest limit: 3 becomes 5, and 5000 becomes 3600.
// The dialog stays open and the user has to press OK again.
void OCDlgConfig::refuseSequence(const QString &message, int value)
{
    ui.tabWidget->setCurrentWidget(ui.tabVideo);
    showMessageBox(tr("Information"), message, MessageBoxInformation);
    ui.leSequence->setText(QString::number(value, 10));
    ui.leSequence->setFocus();
}

void OCDlgConfig::accept()
{
    // Checked here although the field has a validator: a validator lets an unfinished entry such
    // as 3 stand in the field. Both refusals return before the first assignment to the settings.
    const int sequence = fieldValue(ui.leSequence);
    if (sequence < kSequenceMinSec) {
        refuseSequence(tr("Please enter a value greater than to 5."), kSequenceMinSec);
        return;
    }
    if (sequence > kSequenceMaxSec) {
        refuseSequence(tr("Please enter an interval number of 3600 or less."), kSequenceMaxSec);
        return;
    }

    CConfiguration &s = *m_settings;
    s.sequence = sequence;
    s.capturepath = ui.leExportPath->text();
    s.streamingpath = ui.leStreamingPath->text();
    s.schedulepath = ui.leSchedulePath->text();
    s.fastpath = ui.leFilePath->text();
    s.screenRatio = ui.cbScreenRatio->currentData(Qt::UserRole).toInt();
    s.skin = choiceValue(ui.cbSkin, s.skin);
    // Without a selection currentData is invalid and would convert to 0, silently turning an
    // unknown stored language into English.
    if (ui.cbLanguage->currentIndex() >= 0)
        s.language = ui.cbLanguage->currentData(Qt::UserRole).toInt();
    s.fontsize = choiceValue(ui.cbFontSize, s.fontsize);
    s.showTextMode = ui.cbShowTextMode->isChecked();
    s.showTextPtz = ui.cbShowTextPtz->isChecked();
    s.showTextDzoom = ui.cbShowTextDZoom->isChecked();
    s.showTextDatetime = ui.cbShowTextDateTime->isChecked();
    s.showTextResolution = ui.cbShowTextResolution->isChecked();
    s.showTextFps = ui.cbShowTextFps->isChecked();
    s.showTextSitename = ui.cbShowTextSiteName->isChecked();
    s.showTextChannelTitle = ui.cbShowTextChannelTitle->isChecked();
    s.autoLogin = ui.cbAutoLogin->isChecked();
    s.closeAsk = ui.cbAutoClose->isChecked();
    s.specHigh = ui.rbSpecHigh->isChecked();
    s.fillTheImage = ui.cbFillImg->isChecked();
    s.topSpace = fieldValue(ui.leTopSpace);
    s.bottomSpace = fieldValue(ui.leBottomSpace);
    s.rightSpace = fieldValue(ui.leRightSpace);
    s.leftSpace = fieldValue(ui.leLeftSpace);
    s.cellSpace = fieldValue(ui.leCellSpace);
    QDialog::accept();
}

// Lets the user pick a folder for the field whose button was clicked. The picker starts in the
// folder from the settings, not in the one typed in the field, since edits reach the settings only
// on OK. Cancelling leaves the field as it was.
void OCDlgConfig::slotExportPath(QAbstractButton *_button)
{
    QString startFolder;
    QLineEdit *target = nullptr;
    switch (ui.groupPath->id(_button)) {
    case 0:
        startFolder = m_settings->capturepath;
        target = ui.leExportPath;
        break;
    case 1:
        startFolder = m_settings->streamingpath;
        target = ui.leStreamingPath;
        break;
    case 2:
        startFolder = m_settings->schedulepath;
        target = ui.leSchedulePath;
        break;
    case 3:
        startFolder = m_settings->fastpath;
        target = ui.leFilePath;
        break;
    default:
        return;
    }

    QFileDialog dialog(this, tr("Path"), startFolder, QString());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    showDatesInLanguage(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    // For the export path this setText also fires textChanged, so slotPathChage passes the folder
    // on to the other three fields while the change-all box is ticked.
    target->setText(chosen.isEmpty() ? QString() : chosen.first());
}

// Ticking remembers the three other paths and overwrites them with the export path; unticking puts
// the remembered ones back, whatever the export path became meanwhile. With export A and streaming
// B, ticking shows A in both, and unticking returns streaming to B. The remembered texts live only
// in this dialog, so OK while ticked stores the export path for all four.
void OCDlgConfig::slotChangeAllPath(bool _clicked)
{
    if (_clicked) {
        m_savedStreamingPath = ui.leStreamingPath->text();
        m_savedSchedulePath = ui.leSchedulePath->text();
        m_savedFilePath = ui.leFilePath->text();
        const QString exportPath = ui.leExportPath->text();
        ui.leStreamingPath->setText(exportPath);
        ui.leSchedulePath->setText(exportPath);
        ui.leFilePath->setText(exportPath);
    } else {
        ui.leStreamingPath->setText(m_savedStreamingPath);
        ui.leSchedulePath->setText(m_savedSchedulePath);
        ui.leFilePath->setText(m_savedFilePath);
    }
    // Only the folder buttons are locked; the text fields themselves stay as they are.
    ui.pbStreamingPath->setEnabled(!_clicked);
    ui.pbSchedulePath->setEnabled(!_clicked);
    ui.pbFilePath->setEnabled(!_clicked);
}

// Keeps the three other fields equal to the export path on each change of its text, typed or set
// by code. The remembered paths are not touched, so unticking the box still restores them.
void OCDlgConfig::slotPathChage(QString _text)
{
    if (!ui.cbChangeAllPath->isChecked())
        return;
    ui.leStreamingPath->setText(_text);
    ui.leSchedulePath->setText(_text);
    ui.leFilePath->setText(_text);
}

// Selects a page by its index; it neither opens the dialog nor touches the sequence field.
void OCDlgConfig::slotSequenceOpen(int _tab)
{
    ui.tabWidget->setCurrentIndex(_tab);
}

QString OCDlgConfig::maskingSavedTitle()
{
    return tr("Player Capture Masking");
}

QString OCDlgConfig::maskingSavedText()
{
    return tr("Masking image success");
}

void OCDlgConfig::slotMaskingToolClicked()
{
    const MaskingToolRunner &runner = maskingToolRunner();
    if (!runner)
        return;
    // The runner returns only when the tool has closed. Its result is kept so that the focus is
    // restored after a cancel as well, while the message is raised only after a save.
    const bool saved = runner(this) == QDialog::Accepted;
    // The focus comes back to the button that opened the tool: the window
    // system gives it to no widget of a frameless dialog by itself.
    activateWindow();
    ui.pbMaskingTool->setFocus(Qt::OtherFocusReason);
    if (saved)
        emit signalAutoCloseMessage(maskingSavedTitle(), maskingSavedText(), 3, QString());
}

// Placed here rather than in the constructor, so the position is worked out afresh each time the
// dialog is shown.
void OCDlgConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnParentWindow(this);
    raise();
}

void OCDlgConfig::mousePressEvent(QMouseEvent *event)
{
    // Moves count only between a press and a release that reached the dialog itself; the flag
    // keeps other move events from shifting the window.
    m_dragging = true;
    m_dragger.press(event->pos());
}

void OCDlgConfig::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void OCDlgConfig::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_dragger.moveTo(this, event->globalPos());
}
