// Export from the window: the tile's channels recorded into MP4 (the
// original pictures) or AVI files in the capture folder, started and stopped
// by the same action.

#include "OPlayer.h"

#include <QAction>

#include "CaptureFiles.h"
#include "Configuration.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"

void OPlayer::slotMp4ExportClicked(QWidget *, IDPWidget *_dpWidget, int _fileType)
{
    if (!_dpWidget)
        return;
    const bool avi = _fileType == 1;
    const QString kind = avi ? QStringLiteral("Avi") : QStringLiteral("Mp4");
    const QString folder = g_configuration.capturepath;
    bool started = false, stopped = false, failed = false, folderError = false;
    for (int i = 0; i < _dpWidget->getChannelCount(); ++i) {
        ISite *site = _dpWidget->getSite(i);
        const int channel = _dpWidget->getChannel(i);
        if (!site) {
            failed = true;  // nothing to record: never a success
            continue;
        }
        if (site->isExporting(channel)) {
            if (site->stopExport(channel))
                stopped = true;
            else
                failed = true;  // no picture came, or the file could not be finished
            continue;
        }
        if (!makeCaptureFolder(folder)) {
            folderError = true;
            break;
        }
        int date = 0, time = 0;
        _dpWidget->getFrameDateAndTime(date, time, i);
        const QString path = uniqueCapturePath(folder, pictureTimeBaseName(date, time, channel),
                                               avi ? QStringLiteral("avi") : QStringLiteral("mp4"));
        site->startExport(path, channel, avi ? 1 : 0, 0, -1);
        // startExport has no result: a refused start shows as not exporting.
        if (site->isExporting(channel))
            started = true;
        else
            failed = true;
    }

    _dpWidget->setBottomItemVisible(OCScreenBottomMenu::Rec, started);
    if (started)
        _dpWidget->setBottomText(OCScreenBottomMenu::Rec, tr("Recording"));
    if (folderError)
        reportCaptureFolderError(tr("Export"), folder);
    else if (failed)
        emit signalAutoCloseMessage(tr("Export"), tr("%1 export failed").arg(kind), 5, QString());
    else if (stopped && !started)
        emit signalAutoCloseMessage(tr("Export"), tr("%1 export success").arg(kind), 3, QString());
}

void OPlayer::slotChannelExport()
{
    if (!currentFrame)
        return;
    // The MP4 action records the original pictures; the AVI action and the
    // tiles' record buttons record AVI.
    const int fileType = sender() == actExportMp4 ? 0 : 1;
    slotMp4ExportClicked(currentFrame, currentFrame->currentWidget(), fileType);
}
