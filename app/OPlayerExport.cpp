// Export from the window: the tile's channels recorded into MP4 (the
// original pictures) or AVI files in the capture folder, started and stopped
// by the same action.

#include "OPlayer.h"

#include <QAction>
#include <QDir>

#include <algorithm>

#include "CaptureFiles.h"
#include "Configuration.h"
#include "ExportReasons.h"
#include "IDPWidget.h"
#include "IExport.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"

QString OPlayer::exportFailureText(int fileType, const QList<int> &reasons, const QStringList &paths) const
{
    const QString kind = fileType == 1 ? QStringLiteral("Avi") : QStringLiteral("Mp4");
    // An export the recording ended under kept its file up to there.
    const bool endedEarly = !reasons.isEmpty() && std::all_of(reasons.begin(), reasons.end(), [](int reason) {
        return reason >= EXPORT_FAILURE_SOURCE_CUT_SHORT && reason <= EXPORT_FAILURE_SOURCE_CHANGED;
    });
    QString text = endedEarly ? tr("%1 export ended early").arg(kind) : tr("%1 export failed").arg(kind);
    for (int i = 0; i < reasons.size(); ++i) {
        const QString why = exportReasonText(reasons[i]);
        text += QStringLiteral("\n") + why;
        // Where: the folder, and the name the file would have had.
        if (i < paths.size() && !paths[i].isEmpty())
            text += QStringLiteral("\n") + QDir::toNativeSeparators(paths[i]);
    }
    return text;
}

QString OPlayer::exportStretchesText(const std::vector<SkippedData> &stretches)
{
    // Worded as the converter's row words them.
    QStringList lines;
    for (const SkippedData &stretch : stretches)
        lines << exportStretchText(stretch);
    return lines.join(QLatin1Char('\n'));
}

void OPlayer::slotMp4ExportClicked(QWidget *_displayFrame, IDPWidget *_dpWidget, int _fileType)
{
    if (!_dpWidget)
        return;
    auto *page = qobject_cast<OCDisplayFrame *>(_displayFrame);
    // What the files left out or stood in for, told with their end.
    std::vector<SkippedData> stretches;
    // Recordings of the channels left out at their open: their time is
    // not in the files either.
    QStringList leftOut;
    const auto takeStretches = [&](ISite *site, int channel) {
        if (!page)
            return;
        for (const SkippedData &stretch : page->takeExportStretches(site, channel))
            stretches.push_back(stretch);
        for (const QString &name : page->recordingsLeftOut(site, channel))
            if (!leftOut.contains(name))
                leftOut << name;
    };
    const bool avi = _fileType == 1;
    const QString kind = avi ? QStringLiteral("Avi") : QStringLiteral("Mp4");
    const QString folder = g_configuration.capturepath;
    // A tile that shows its Recording mark is stopped by this press, also
    // when its export already ended on its own: never a silent new start.
    // (A new tile's mark item is visible but empty; the mark's word may be
    // of the language before a switch.)
    const bool recording = _dpWidget->isBottomItemVisible(OCScreenBottomMenu::Rec)
                           && !_dpWidget->getBottomText(OCScreenBottomMenu::Rec).isEmpty();
    bool started = false, stopped = false, folderError = false;
    QList<int> reasons;
    QStringList paths;
    int failedType = _fileType;
    const auto takeFailure = [&](ISite *site, int channel, int fallback, const QString &fallbackPath) {
        int type = _fileType;
        QString path;
        const int reason = site->takeExportFailure(channel, &type, &path);
        reasons << (reason != EXPORT_FAILURE_NONE ? reason : fallback);
        paths << (path.isEmpty() ? fallbackPath : path);
        if (reason != EXPORT_FAILURE_NONE)
            failedType = type;
    };
    for (int i = 0; i < _dpWidget->getChannelCount(); ++i) {
        ISite *site = _dpWidget->getSite(i);
        const int channel = _dpWidget->getChannel(i);
        if (!site) {
            reasons << -1;  // nothing to record: never a success
            paths << QString();
            continue;
        }
        if (site->isExporting(channel)) {
            if (site->stopExport(channel))
                stopped = true;
            else  // no picture came, or the file could not be finished
                takeFailure(site, channel, EXPORT_FAILURE_WRITE_ERROR, QString());
            takeStretches(site, channel);
            continue;
        }
        if (recording) {
            // Its export ended before this press (a write failed): say why,
            // unless the window already did.
            int type = _fileType;
            QString path;
            const int reason = site->takeExportFailure(channel, &type, &path);
            if (reason != EXPORT_FAILURE_NONE) {
                reasons << reason;
                paths << path;
                failedType = type;
            }
            takeStretches(site, channel);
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
        if (page)
            page->watchExportStretches(site, channel);
        site->startExport(path, channel, avi ? 1 : 0, 0, -1);
        // startExport has no result: a refused start shows as not exporting.
        if (site->isExporting(channel))
            started = true;
        else
            takeFailure(site, channel, -1, path);
        if (!started && page)
            page->takeExportStretches(site, channel);  // no file to tell of
    }

    _dpWidget->setBottomItemVisible(OCScreenBottomMenu::Rec, started);
    if (started)
        _dpWidget->setBottomText(OCScreenBottomMenu::Rec, tr("Recording"));
    if (folderError)
        reportCaptureFolderError([] { return tr("Export"); }, folder);
    else if (!reasons.isEmpty())
        raiseMessage([] { return tr("Export"); },
                     [this, failedType, reasons, paths, stretches, leftOut] {
                         return withLeftOut(
                             withStretches(exportFailureText(failedType, reasons, paths), reasons, stretches), reasons,
                             leftOut);
                     },
                     10);
    else if (stopped && !started && (!stretches.empty() || !leftOut.isEmpty()))
        // A message that names stretches stays long enough to be read.
        raiseMessage([] { return tr("Export"); },
                     [kind, stretches, leftOut] {
                         QString text = tr("%1 export success").arg(kind);
                         if (!stretches.empty())
                             text += QLatin1Char('\n') + exportStretchesText(stretches);
                         return withLeftOut(text, {}, leftOut);
                     },
                     10);
    else if (stopped && !started)
        raiseMessage([] { return tr("Export"); }, [kind] { return tr("%1 export success").arg(kind); }, 3);
}

QString OPlayer::withLeftOut(const QString &text, const QList<int> &reasons, const QStringList &leftOut)
{
    // A failure kept no file to leave anything out of.
    const bool kept = std::all_of(reasons.begin(), reasons.end(), [](int reason) {
        return reason >= EXPORT_FAILURE_SOURCE_CUT_SHORT && reason <= EXPORT_FAILURE_SOURCE_CHANGED;
    });
    if (!kept || leftOut.isEmpty())
        return text;
    QStringList lines{text};
    for (const QString &name : leftOut)
        lines << tr("%1 was left out: its time table cannot be used").arg(name);
    return lines.join(QLatin1Char('\n'));
}

QString OPlayer::withStretches(const QString &text, const QList<int> &reasons, const std::vector<SkippedData> &stretches)
{
    // A file kept (its recording ended under it) holds the stretches too;
    // a failure kept none.
    const bool kept = !reasons.isEmpty() && std::all_of(reasons.begin(), reasons.end(), [](int reason) {
        return reason >= EXPORT_FAILURE_SOURCE_CUT_SHORT && reason <= EXPORT_FAILURE_SOURCE_CHANGED;
    });
    if (!kept)
        return text;
    // A recording cut inside a unit reads as damage to its end: the cut
    // tells that end.
    std::vector<SkippedData> told = stretches;
    if (reasons.contains(EXPORT_FAILURE_SOURCE_CUT_SHORT))
        told.erase(std::remove_if(told.begin(), told.end(), [](const SkippedData &s) { return !s.to.isValid(); }),
                   told.end());
    if (told.empty())
        return text;
    return text + QLatin1Char('\n') + exportStretchesText(told);
}

void OPlayer::slotExportFailed(IDPWidget *_dpWidget)
{
    if (!_dpWidget)
        return;
    bool stillRecording = false;
    QList<int> reasons;
    QStringList paths;
    std::vector<SkippedData> stretches;
    QStringList leftOut;
    // The page that told it; the shown one when called otherwise.
    OCDisplayFrame *page = qobject_cast<OCDisplayFrame *>(sender());
    if (!page)
        page = currentFrame;
    int failedType = IExport::TYPE_AVI;
    for (int i = 0; i < _dpWidget->getChannelCount(); ++i) {
        ISite *site = _dpWidget->getSite(i);
        const int channel = _dpWidget->getChannel(i);
        if (!site)
            continue;
        if (site->isExporting(channel)) {
            stillRecording = true;
            continue;
        }
        int type = failedType;
        QString path;
        const int reason = site->takeExportFailure(channel, &type, &path);
        if (reason == EXPORT_FAILURE_NONE)
            continue;  // told already (a stop press came first)
        reasons << reason;
        paths << path;
        failedType = type;
        if (page) {
            for (const SkippedData &stretch : page->takeExportStretches(site, channel))
                stretches.push_back(stretch);
            for (const QString &name : page->recordingsLeftOut(site, channel))
                if (!leftOut.contains(name))
                    leftOut << name;
        }
    }
    // What it prints and shows must not claim a recording that ended.
    if (!stillRecording)
        _dpWidget->setBottomItemVisible(OCScreenBottomMenu::Rec, false);
    if (!reasons.isEmpty())
        raiseMessage([] { return tr("Export"); },
                     [this, failedType, reasons, paths, stretches, leftOut] {
                         return withLeftOut(
                             withStretches(exportFailureText(failedType, reasons, paths), reasons, stretches), reasons,
                             leftOut);
                     },
                     10);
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
