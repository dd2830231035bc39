// Slots of the main window. Those with an empty body are filled by the parts
// of the window that own them (file list, playback bar, pages, capture,
// calendar, display menu, side bars); each exists now so that every
// connection of the window is made.

#include "OPlayer.h"

#include <QFileSystemModel>

#include "CTimeoutMsg.h"
#include "Configuration.h"
#include "OCDlgAbout.h"
#include "OCDlgClose.h"
#include "OCMsgBox.h"
#include "PageFactory.h"

// ---- Folder tree, recording list and time tables ----------------------------

void OPlayer::slotFolderListClicked(QModelIndex) {}
void OPlayer::slotFillFileList(QString, QStringList) {}
void OPlayer::slotAddFileItem(QString, QString, int, bool) {}
void OPlayer::slotEndCheckBackupFile(int) {}
void OPlayer::slotEndReadInxFile() {}
void OPlayer::slotCreateInxFile(bool) {}
void OPlayer::slotCreateInxFile() { slotCreateInxFile(false); }
void OPlayer::slotConvertCreateInxFile(QString) {}
void OPlayer::slotProgressTTX(int) {}
void OPlayer::slotCancelInxFile() {}

void OPlayer::slotFileFormatSelected(int _index)
{
    if (_index == 0)
        ui.pbCreateInxFile->setEnabled(true);
}

void OPlayer::slotSSFPasswordClick(bool _checked)
{
    ui.leSSFPassword->setEnabled(_checked);
}

void OPlayer::slotFileChannelSelectClicked()
{
    const bool multi = sender() == ui.pbFileMultiChannel;
    ui.pbFileOneChannel->setChecked(!multi);
    ui.pbFileMultiChannel->setChecked(multi);
    openAllChannels = multi;
}

void OPlayer::slotFileListClicked(QModelIndex) {}
void OPlayer::slotDriveRefreshClicked() {}
void OPlayer::slotDriveListContextMenu(const QPoint &) {}
void OPlayer::slotFileListDbClicked(QModelIndex)
{
    emit signalLoadingDialogClose();
}

// ---- Playback bar and position tick ------------------------------------------

void OPlayer::slotOneSecTimer() {}
void OPlayer::slotPBChangeSpeed(int) {}
void OPlayer::slotPBsliderMoved(int) {}
void OPlayer::sliderReleased() {}
void OPlayer::slotPBRW() {}
void OPlayer::slotPBFW() {}
void OPlayer::slotPBBFrame() {}
void OPlayer::slotPBFFrame() {}
void OPlayer::slotPBPauseContinue() {}
void OPlayer::slotPBBack10Sec() {}
void OPlayer::slotPBFwd10Sec() {}
void OPlayer::slotPBGotoPlay(QDateTime) {}
void OPlayer::slotGotoFirst() {}
void OPlayer::slotGotoLast() {}
void OPlayer::slotIndicatorMoved(int, QDateTime) {}
void OPlayer::slotAudioClicked() {}
void OPlayer::slotSliderMove(int) {}
void OPlayer::slotEditIndicatorMoved(int, QDateTime) {}
void OPlayer::slotSyncClicked() {}

// ---- Pages and tabs -------------------------------------------------------------

void OPlayer::slotCreateDisplay(QString _title)
{
    QWidget *page = createPage(ui.twDisplay);
    const int index = ui.twDisplay->addTab(page, _title);
    ui.twDisplay->setCurrentIndex(index);
}

void OPlayer::slotCreateDisplay() { slotCreateDisplay(QString()); }
void OPlayer::slotActivateTabHeader(int) {}
void OPlayer::slotCloseTabHeader(int)
{
    emit signalLoadingDialogClose();
}
void OPlayer::slotTabSequence(bool) {}
void OPlayer::slotTabSequenceTimer() {}
void OPlayer::slotCloseDisplay(OCDisplayFrame *) {}
void OPlayer::slotCloseAllCurrentPage()
{
    emit signalLoadingDialogClose();
}
void OPlayer::slotCloseSelectedChannels() {}

void OPlayer::slotCloseDlg()
{
    if (g_configuration.closeAsk) {
        close();
        return;
    }
    OCDlgClose dialog(&g_configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    if (dialog.exec() == QDialog::Accepted)
        close();
    else
        emit signalLoadingDialogClose();
}

void OPlayer::slotSetDisplayFocused(OCDisplayFrame *) {}
void OPlayer::slotFocusChange(OCDisplayFrame *, QWidget *) {}
void OPlayer::slotAfterFocusChanged() {}
void OPlayer::slotDisplayFrameToMain(OCDisplayFrame *, int, qulonglong) {}
void OPlayer::slotDoubleClickOnView(OCDisplayFrame *, IDPWidget *) {}
void OPlayer::slotChangeTabName(int) {}
void OPlayer::slotDropDownDisplay(int) {}
void OPlayer::slotCloseAll() {}
void OPlayer::slotRemoveDisplay(QString) {}
void OPlayer::slotRemoveDisplay() { slotRemoveDisplay(QString()); }
void OPlayer::slotMovedTabHeader(int, int) {}

// ---- Capture, print and export ----------------------------------------------------

void OPlayer::slotCaptureClicked(QWidget *, IDPWidget *) {}
void OPlayer::slotChannelCapture() {}
void OPlayer::slotPrintClicked(QWidget *, IDPWidget *) {}
void OPlayer::slotChannelPrint() {}
void OPlayer::printPreview(QPrinter *) {}
void OPlayer::slotMp4ExportClicked(QWidget *, IDPWidget *, int) {}
void OPlayer::slotChannelExport() {}
void OPlayer::slotMaskingGetPath(QString _filename) { maskingImagePath = _filename; }
void OPlayer::slotMsgFunction(QString) {}
void OPlayer::slotMaskingDialogOpen() {}
void OPlayer::slotAviConvertor() {}

// ---- Calendar, go-to panel, time-table menu and messages ---------------------------

void OPlayer::slotGotoClndClicked() {}
void OPlayer::slotGotoSearch() {}
void OPlayer::slotCalendarSelChanged() {}
void OPlayer::slotChangeCalenderPage(int, int) {}
void OPlayer::slotRecvCalendar(qulonglong) {}
void OPlayer::slotArriveRecDateInfo(void *) {}
void OPlayer::slotArriveRecordInfo(void *) {}
void OPlayer::slotTimeTableViewContextMenu(const QPoint &) {}
void OPlayer::slotTTWideView() {}
void OPlayer::slotTTRefresh() {}
void OPlayer::slotRecStartEndDateTime() {}
void OPlayer::slotNeedRecordedData() {}
void OPlayer::slotViewOneDay() {}

void OPlayer::slotShowMessageBox(QString _title, QString _msg, int _durationSec, QString _funcName)
{
    if (!msgBox)
        return;
    msgBox->setGeometry(geometry());
    msgBox->showMessage(_title, _msg, _durationSec, _funcName);
}

void OPlayer::slotShowMessageBox(QString _title, QString _msg, int _durationSec)
{
    slotShowMessageBox(_title, _msg, _durationSec, QStringLiteral("OK"));
}

void OPlayer::slotShowMessageBox(QString _title, QString _msg)
{
    slotShowMessageBox(_title, _msg, 10, QStringLiteral("OK"));
}

void OPlayer::slotLoadingDialogOpen()
{
    if (!loadingDialog)
        return;
    loadingDialog->setGeometry(geometry());
    loadingDialog->setLoadingImage(true);
    loadingDialog->show();
}

void OPlayer::slotLoadingDialogClose()
{
    if (loadingDialog)
        loadingDialog->close();
}

void OPlayer::slotLoadingSetRange(int _min, int _max)
{
    if (loadingDialog)
        loadingDialog->setProgressBarRange(_min, _max);
}

void OPlayer::slotLoadingSetValue(int _value)
{
    if (loadingDialog)
        loadingDialog->setProgressBarValue(_value);
}

void OPlayer::slotMsgTimer()
{
    if (msgTickCount == 0)
        emit signalLoadingSetRange(0, 20);
    else
        emit signalLoadingSetValue(msgTickCount);
    if (msgTickCount >= 20) {
        emit signalLoadingDialogClose();
        msgTimer.stop();
        msgTickCount = 1;
    } else {
        ++msgTickCount;
    }
}

void OPlayer::slotHelp()
{
    if (driveModel) {
        const QModelIndex index = driveModel->index(currentFolder);
        if (!currentFolder.isEmpty() && index.isValid())
            ui.trDriveList->expand(index);
    }
    OCDlgAbout dialog(this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    dialog.exec();
}

void OPlayer::slotTenSecTimer() {}
void OPlayer::slotReqRecDateInfoTimer() {}
void OPlayer::slotTTRefreshFinished(qulonglong) {}
void OPlayer::slotFilePlayClicked() {}
void OPlayer::slotSiteListContextMenu(QPoint) {}
bool OPlayer::slotSelectDrive() { return false; }

// ---- Display menu, screen modes and page settings -----------------------------------

void OPlayer::slotDisplayContextMenu(const QPoint &) {}
void OPlayer::slotClickScreenMode() {}
void OPlayer::slotClickScreenModeNP() {}
void OPlayer::slotRelocate() {}
void OPlayer::slotLayoutRollBack() {}
void OPlayer::slotLayoutSequence(bool) {}
void OPlayer::slotLayoutSequenceTimer() {}
void OPlayer::slotChannelDZoom() {}
void OPlayer::slotShowTextSiteName() {}
void OPlayer::slotShowTextChannelTitle() {}
void OPlayer::slotShowTextMode() {}
void OPlayer::slotShowTextDateTime() {}
void OPlayer::slotShowTextResolution() {}
void OPlayer::slotShowTextFps() {}
void OPlayer::slotShowTextPtz() {}
void OPlayer::slotShowTextDZoom() {}
void OPlayer::slotConfig() {}
void OPlayer::slotRatio() {}
void OPlayer::slotClickConvert() {}

// ---- Maximise, full mode and side bars ----------------------------------------------

void OPlayer::slotShowMaximize(QPoint, bool) {}
void OPlayer::slotShowMaximize(QPoint _mousePos) { slotShowMaximize(_mousePos, false); }
void OPlayer::slotShowMaximize() { slotShowMaximize(QPoint(0, 0), false); }
void OPlayer::slotResizeEndTimer() { resizeEndTimer.stop(); }

void OPlayer::slotLayoutFullMode(bool _checked)
{
    if (!_checked)
        restoreFullModeCursor();
}

void OPlayer::slotFullScreenTimer()
{
    fullScreenTimer.stop();
    if (maximized && ui.pbLayoutFull->isChecked())
        setFullModeCursor(true);
}

void OPlayer::slotShowHideLeftbar(bool) {}
void OPlayer::slotShowHideLeftbar() { slotShowHideLeftbar(true); }
void OPlayer::slotShowHideRightbar(bool) {}
void OPlayer::slotShowHideRightbar() { slotShowHideRightbar(true); }
void OPlayer::slotShowHideBottombar(bool) {}
void OPlayer::slotShowHideBottombar() { slotShowHideBottombar(true); }
bool OPlayer::slotLeftBarVisible() { return leftBarShown; }
bool OPlayer::slotRightBarVisible() { return rightBarShown; }
bool OPlayer::slotBottomBarVisible() { return bottomBarShown; }
bool OPlayer::slotCalendarVisible() { return calendarShown; }
QRect OPlayer::slotLeftBarGeometry() { return ui.wgLeftBar->geometry(); }
QRect OPlayer::slotRightBarGeometry() { return ui.wgRightBar->geometry(); }
QRect OPlayer::slotBottomBarGeometry() { return ui.wgBottomBar->geometry(); }
bool OPlayer::slotPTZBarVisible() { return ptzBarShown; }
bool OPlayer::slotFileTreeVisible() { return fileTreeShown; }
