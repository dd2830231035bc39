// The engine's reports (errors, skipped data, file trouble, failed exports) and the tile notices they raise.

#include "OCDisplayFrame.h"
#include "OCDisplayFrameShared.h"

#include <QMetaObject>

#include "CDBManager.h"
#include "Configuration.h"
#include "DateHelpers.h"
#include "FileLeftOut.h"
#include "GridArrange.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "RecordFormat.h"
#include "SiteRecords.h"
#include "TileKind.h"
#include "TileWords.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace displayframe;

// ---- Site callbacks (site threads) ----

void OCDisplayFrame::callbackError(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                                   quint64 owner)
{
    if (sourceKind != kSourceKindFile) {
        deviceStatus(siteKey, channelMask, code, text, sourceKind, owner);
        return;
    }
    if (code == kStatusDataSkipped || code == kStatusExportStretch) {
        SkippedData stretch;
        if (!SkippedData::parse(text, &stretch))
            return;
        {
            // Told here, on the thread that wrote the export, so that a stop
            // right after it finds it.
            std::lock_guard<std::mutex> lock(exportStretchLock);
            for (auto &watched : exportStretches) {
                if (watched.first.first != siteKey || watched.first.second < 0 || watched.first.second >= 64
                    || !(channelMask & (quint64(1) << watched.first.second)))
                    continue;
                std::vector<SkippedData> &held = watched.second;
                const auto same = std::find_if(held.begin(), held.end(),
                                               [&](const SkippedData &s) { return s.overlaps(stretch); });
                if (same == held.end())
                    held.push_back(stretch);
                else
                    same->merge(stretch);
            }
        }
        // A stopped export's part of a stretch: the tile names it whole
        // when it closes.
        if (code == kStatusExportStretch)
            return;
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey, channelMask, stretch] {
                if (self)
                    self->tellSkippedData(siteKey, channelMask, stretch);
            },
            Qt::QueuedConnection);
        return;
    }
    if (code == kStatusFileFinished && text) {
        const QString path = QString::fromUtf8(text);
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey, path] {
                if (self)
                    self->noteFileLeft(siteKey, path);
            },
            Qt::QueuedConnection);
        return;
    }
    if ((code >= kStatusFileCutShort && code <= kStatusFileReplacedOpen) || code == kStatusFileCutAfterRead) {
        FileLeftOut file;
        if (code != kStatusFileLeftOut)
            file.path = text ? QString::fromUtf8(text) : QString();
        else if (!FileLeftOut::parse(text, &file))
            return;
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey, channelMask, code, file] {
                if (self)
                    self->tellFileTrouble(siteKey, channelMask, code, file.path, file.kept);
            },
            Qt::QueuedConnection);
        return;
    }
    if (code == kStatusOpenFinished) {
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey] {
                if (self)
                    self->tellOpenChannels(siteKey);
            },
            Qt::QueuedConnection);
        return;
    }
    const bool refused = code == kStatusPasswordMismatch;
    if (!refused && code != kStatusNoTimeTable)
        return;
    const QString detail = text ? QString::fromUtf8(text) : QString();
    // The message is made on the window's thread: it holds functions whose
    // captures another thread must not hand over.
    QPointer<OCDisplayFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, detail, refused, siteKey] {
            if (!self)
                return;
            PageMessage message;
            message.durationSec = 20;
            if (refused) {
                message.title = [] { return tr("File password"); };
                message.text = [detail] { return tr("File password not matched.") + QStringLiteral("\r\n") + detail; };
                if (!self->refusedSiteKeys.contains(siteKey))
                    self->refusedSiteKeys.append(siteKey);
            } else {
                message.title = [] { return tr("Invalid file"); };
                message.text = [detail] { return tr("Invalid file.") + QStringLiteral("\r\n") + detail; };
                self->noteRecordingsLeftOut(siteKey, detail);
            }
            self->raiseMessage(message);
        },
        Qt::QueuedConnection);
}

void OCDisplayFrame::tellSkippedData(quint64 siteKey, quint64 channelMask, const SkippedData &stretch)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    const auto say = [stretch] {
        const QString from =
            stretch.from.isValid() ? SkippedData::clockText(stretch.from) : tr("the start of the file");
        const QString to = stretch.to.isValid() ? SkippedData::clockText(stretch.to) : tr("the end of the file");
        return stretch.soundOnly ? tr("Damaged sound skipped from %1 to %2").arg(from, to)
                                 : tr("Damaged data skipped from %1 to %2").arg(from, to);
    };
    const QString text = say();
    std::vector<std::pair<int, SkippedData>> &told = toldSkips[site];
    for (int channel = 0; channel < 64; ++channel) {
        if (!(channelMask & (quint64(1) << channel)))
            continue;
        const bool known = std::any_of(told.begin(), told.end(), [&](const std::pair<int, SkippedData> &entry) {
            return entry.first == channel && entry.second.overlaps(stretch);
        });
        if (known)
            continue;
        told.emplace_back(channel, stretch);
        for (IDPWidget *tile : widgetsShowing(site, channel, 2)) {
            tile->setNotice(text, kNoticeMs);
            tileNotices[tile] = TileNotice{say, text, QString(), now() + kNoticeMs};
        }
    }
}

void OCDisplayFrame::noteRecordingsLeftOut(quint64 siteKey, const QString &detail)
{
    // "Ch.2: CH02_20240131_120000.ssf / Ch.5: ..." (a bare "Ch.2" names
    // no recording).
    static const QRegularExpression entry(QStringLiteral("^Ch\\.(\\d+): (.+)$"));
    for (const QString &part : detail.split(QStringLiteral(" / "))) {
        const QRegularExpressionMatch m = entry.match(part);
        if (!m.hasMatch())
            continue;
        QStringList &names = leftOutRecordings[{siteKey, m.captured(1).toInt() - 1}];
        if (!names.contains(m.captured(2)))
            names.append(m.captured(2));
    }
}

QStringList OCDisplayFrame::recordingsLeftOut(ISite *site, int channel) const
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return {};
    const auto it = leftOutRecordings.find({info->siteKey, channel});
    return it == leftOutRecordings.end() ? QStringList() : it->second;
}

void OCDisplayFrame::watchExportStretches(ISite *site, int channel)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return;
    std::lock_guard<std::mutex> lock(exportStretchLock);
    exportStretches[{info->siteKey, channel}].clear();
}

std::vector<SkippedData> OCDisplayFrame::takeExportStretches(ISite *site, int channel)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return {};
    std::vector<SkippedData> out;
    {
        std::lock_guard<std::mutex> lock(exportStretchLock);
        const auto it = exportStretches.find({info->siteKey, channel});
        if (it == exportStretches.end())
            return {};
        out = std::move(it->second);
        exportStretches.erase(it);
    }
    std::sort(out.begin(), out.end(), [](const SkippedData &a, const SkippedData &b) {
        // The file's start first, its end last.
        if (a.from.isValid() != b.from.isValid())
            return !a.from.isValid();
        return a.from < b.from;
    });
    return out;
}

bool OCDisplayFrame::withoutRecordings(ISite *site, int channel)
{
    // Nothing known before the folder's scan is over.
    const quint64 recorded = site ? site->recordedChannels() : 0;
    return recorded != 0 && channel >= 0 && channel < 64 && !(recorded & (quint64(1) << channel));
}

void OCDisplayFrame::tellOpenChannels(quint64 siteKey)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    const quint64 recorded = site->recordedChannels();
    for (int channel = 0; channel < 64; ++channel) {
        if (!(recorded & (quint64(1) << channel)))
            continue;
        for (IDPWidget *tile : widgetsShowing(site, channel, 2)) {
            // A tile that has had a picture says what its site does.
            const auto *shown = dynamic_cast<const NDWidget *>(tile);
            if (shown && shown->isNoVideo())
                tile->setNoVideo(true);
        }
    }
}

void OCDisplayFrame::tellFileTrouble(quint64 siteKey, quint64 channelMask, int code, const QString &path,
                                     const QString &kept)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    const QString name = QFileInfo(path).fileName();
    const QString keptName = QFileInfo(kept).fileName();
    const auto say = [name, keptName, code] {
        switch (code) {
        case kStatusFileCutShort: return tr("%1 was cut short: the recording ends here").arg(name);
        // Its pictures were all read and still play to where it ended.
        case kStatusFileCutAfterRead: return tr("%1 was cut short after it was read").arg(name);
        case kStatusFileRemoved:
        case kStatusFileRemovedOpen: return tr("%1 was removed").arg(name);
        case kStatusFileUnreadable: return tr("%1 cannot be read: trying again").arg(name);
        case kStatusFileLeftOut: return tr("%1 left out: %2 plays its time").arg(name, keptName);
        case kStatusFileChanged: return tr("%1 was replaced: the recording ends here").arg(name);
        case kStatusFileReplacedOpen: return tr("%1 was replaced").arg(name);
        default: return QString();
        }
    };
    const QString text = say();
    const bool changed = code == kStatusFileCutShort || code == kStatusFileRemoved || code == kStatusFileChanged
                         || code == kStatusFileRemovedOpen || code == kStatusFileReplacedOpen
                         || code == kStatusFileCutAfterRead;
    // Removed or replaced while it plays: the channel is in that file until
    // it leaves it again.
    QSet<QString> &left = leftFiles[site];
    if (code == kStatusFileRemovedOpen || code == kStatusFileReplacedOpen)
        left.remove(path);
    for (int channel = 0; channel < 64; ++channel) {
        if (!(channelMask & (quint64(1) << channel)))
            continue;
        if (changed)
            emit signalRecordingChanged(path, channel, code != kStatusFileCutShort && code != kStatusFileCutAfterRead);
        for (IDPWidget *tile : widgetsShowing(site, channel, 2)) {
            if (text.isEmpty()) {
                // Readable again: the next picture brings the mode text back.
                tileNotices.erase(tile);
                tile->setNotice(QString(), 0);
                continue;
            }
            // A notice stands while its cause does: reads that fail for as
            // long as they fail ("No Data" would say the recording has
            // nothing there), a file that changed or went until the channel
            // has left it and shows a picture again, whatever the time.
            const int ms = code == kStatusFileLeftOut ? kNoticeMs : -1;
            tile->setNotice(text, ms, name);
            TileNotice notice{say, text, name, ms < 0 ? -1 : now() + ms, picturesCopied.load()};
            notice.path = path;
            notice.endsWithPicture = !changed || code == kStatusFileRemoved || left.contains(path);
            tileNotices[tile] = notice;
        }
    }
}

QString OCDisplayFrame::noticeOr(IDPWidget *tile, const QString &text, quint64 pictureOrder)
{
    const auto it = tileNotices.find(tile);
    if (it == tileNotices.end())
        return text;
    // A notice that stands until it is ended ("cannot be read") ends with
    // the channel's next picture: its reads go on. Not with one read before
    // the reads failed that reaches the tile late (held back for a tick).
    const bool readSince = pictureOrder > it->second.afterPicture;
    if (!it->second.lasts(now()) || (it->second.untilMs < 0 && it->second.endsWithPicture && readSince)) {
        if (it->second.untilMs < 0)
            tile->setNotice(QString(), 0);
        tileNotices.erase(it);
        return text;
    }
    return it->second.text;
}

void OCDisplayFrame::noteFileLeft(quint64 siteKey, const QString &path)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    leftFiles[site].insert(path);
    // The pictures after this one are of another file (or of the same one
    // read again): they end a notice of what happened to it.
    for (auto &entry : tileNotices) {
        TileNotice &notice = entry.second;
        if (notice.endsWithPicture || notice.path != path || entry.first->getSite(0) != site)
            continue;
        notice.endsWithPicture = true;
        notice.afterPicture = picturesCopied.load();
    }
}

void OCDisplayFrame::callbackExportFailed(ISite *site, int channel)
{
    QPointer<OCDisplayFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, site, channel] {
            // A site closed meanwhile has no tile left to tell.
            if (!self || !self->liveSites.contains(site))
                return;
            const QList<IDPWidget *> tiles = self->widgetList;
            for (IDPWidget *tile : tiles)
                for (int entry = 0; entry < tile->getChannelCount(); ++entry)
                    if (tile->getSite(entry) == site && tile->getChannel(entry) == channel) {
                        emit self->signalExportFailed(tile);
                        break;
                    }
        },
        Qt::QueuedConnection);
}
