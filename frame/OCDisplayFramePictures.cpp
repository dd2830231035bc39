// Pictures and sound from the sites: copied off their threads, shown a few per tick, captured to stills.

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

// A picture copied off the decode thread, with the page's seek count when it
// came; owns its pixels.
struct OCDisplayFrame::HeldPicture {
    PUSHVIDEO record;
    QByteArray pixels;  // RGBA
    quint64 seekSerial = 0;
    quint64 order = 0;  // made after this many other copies
};


void OCDisplayFrame::callbackAudio(AUDIODATA *audio)
{
    sound->feed(audio);
}

void OCDisplayFrame::callbackVideo(PUSHVIDEO *video, bool isCapture)
{
    if (!video || !video->pixels || video->width <= 0 || video->height <= 0)
        return;
    // A record whose size disagrees with its pixels would be read past its end.
    if (qint64(video->byteSize) != qint64(video->width) * video->height * 4)
        return;
    // While a zoom or resize settles the tiles are still moving: pictures
    // are dropped until it ends. A capture is a still the user asked for and
    // goes to a file, not to a tile: it is never dropped.
    if (settling.load() && !isCapture)
        return;
    quint64 serial = 0;
    if (!serialOfPicture(video, serial) && !isCapture)
        return;  // of a place the page has sought away from
    // Throttle ordinary pictures; a capture is never dropped. The newest
    // one turned away waits for the next tick. A channel's first picture at
    // a place (opened or sought) is never turned away: the newer ones would
    // take its place before the tick, and the tile would start on a later
    // picture (the other channels use up the budget while the window's
    // thread is busy with the open).
    if (!isCapture && !isFirstAtPlace(video, serial)
        && pendingFrames.load() >= picturesPerTile * qMax(1, tileCount.load())) {
        auto held = copyPicture(video, false, serial);
        {
            std::lock_guard<std::mutex> lock(heldLock);
            std::swap(heldPictures[{video->site, video->channel}], held);
        }
        recycleCopy(std::move(held));  // the one it replaces
        return;
    }
    ++pendingFrames;
    postCopy(copyPicture(video, isCapture, serial), isCapture);
}

bool OCDisplayFrame::isFirstAtPlace(const PUSHVIDEO *video, quint64 seekSerial)
{
    const quint64 place = seekSerial + 1;
    std::lock_guard<std::mutex> lock(heldLock);
    quint64 &passed = placeOfFirstPicture[{video->site, video->channel}];
    if (passed == place)
        return false;
    passed = place;
    return true;
}

std::shared_ptr<OCDisplayFrame::HeldPicture> OCDisplayFrame::copyPicture(const PUSHVIDEO *video, bool isCapture,
                                                                         quint64 seekSerial) const
{
    std::shared_ptr<HeldPicture> copy;
    // Freed here, outside the lock; a few a picture keep the bound.
    std::array<std::shared_ptr<HeldPicture>, kSpareCopiesDroppedPerCopy> excess;
    {
        std::lock_guard<std::mutex> lock(spareCopiesLock);
        for (auto &gone : excess) {
            if (spareCopies.size() <= kMostSpareCopies)
                break;
            gone = std::move(spareCopies.back());
            spareCopies.pop_back();
        }
        if (!spareCopies.empty()) {
            copy = std::move(spareCopies.back());
            spareCopies.pop_back();
        }
    }
    if (!copy)
        copy = std::make_shared<HeldPicture>();
    copy->record = *video;
    // The RGBA rows; each tile converts them as it stores them. Converted
    // here instead, on the site's thread, paused painter tiles showed a
    // picture further off the decode of its unit than their own conversion
    // gives (the window's paused-export run caught it under load).
    copy->pixels = pictureBuffers.take(int(video->byteSize));
    if (copy->pixels.size() == int(video->byteSize))
        std::memcpy(copy->pixels.data(), video->pixels, size_t(video->byteSize));
    copy->record.pixels = nullptr;
    copy->seekSerial = seekSerial;
    copy->order = ++picturesCopied;
    return copy;
}

void OCDisplayFrame::postCopy(std::shared_ptr<HeldPicture> copy, bool isCapture)
{
    std::shared_ptr<HeldPicture> replaced;
    {
        std::unique_lock<std::mutex> lock(postedLock);
        if (!isCapture && copy->record.kind == 0) {
            const std::pair<const ISite *, int> key{copy->record.site, copy->record.channel};
            auto entry = queuedPictures.find(key);
            if (entry == queuedPictures.end()) {
                // A channel's first: its entry is made outside the lock.
                lock.unlock();
                std::map<std::pair<const ISite *, int>, QueuedPictures> made{{key, QueuedPictures{}}};
                lock.lock();
                queuedPictures.merge(made);  // moves the node (unless another made one meanwhile)
                entry = queuedPictures.find(key);
            }
            QueuedPictures &queued = entry->second;
            PostedPicture *newest = queued.count > 0 ? &postedPictures[size_t(queued.newest - postedFront)] : nullptr;
            const bool samePlace = newest && newest->copy->seekSerial == copy->seekSerial;
            if (samePlace && queued.ofNewestPlace >= 2) {
                // Its call, already queued, shows this one: the one it
                // replaces would only have been passed over.
                replaced = std::exchange(newest->copy, std::move(copy));
            } else {
                queued.ofNewestPlace = samePlace ? queued.ofNewestPlace + 1 : 1;
                ++queued.count;
                queued.newest = postedFront + postedPictures.size();
            }
        }
        if (!replaced)
            postedPictures.push_back({std::move(copy), isCapture});
    }
    if (replaced) {
        recycleCopy(std::move(replaced));
        return;
    }
    // One call per copy queued: pictures keep their place among the page's
    // other queued calls. A page that goes first takes the queued copies
    // with it.
    QMetaObject::invokeMethod(this, "showPostedPicture", Qt::QueuedConnection);
}

void OCDisplayFrame::recycleCopy(std::shared_ptr<HeldPicture> &&copy) const
{
    if (!copy || copy.use_count() != 1 || !keepingSpares)
        return;
    pictureBuffers.give(std::move(copy->pixels));
    if (!copy->pixels.isNull())
        return;  // still shared: not a copy to write over
    std::lock_guard<std::mutex> lock(spareCopiesLock);
    spareCopies.push_back(std::move(copy));
}

void OCDisplayFrame::addLiveSite(ISite *site)
{
    {
        // Made here, not by a picture: a late one of a site gone must not
        // leave its places to a new site at the same address.
        std::lock_guard<std::mutex> lock(seekSerialLock);
        sitePlaces[site] = SitePlaces();
    }
    liveSites << site;
    keepingSpares = true;
}

void OCDisplayFrame::showPostedPicture()
{
    PostedPicture posted;
    bool newerQueued = false;
    {
        std::lock_guard<std::mutex> lock(postedLock);
        if (postedPictures.empty())
            return;
        posted = std::move(postedPictures.front());
        postedPictures.pop_front();
        const quint64 number = postedFront++;
        const PUSHVIDEO &record = posted.copy->record;
        const auto queued = posted.isCapture || record.kind != 0
                                ? queuedPictures.end()
                                : queuedPictures.find({record.site, record.channel});
        if (queued != queuedPictures.end()) {
            QueuedPictures &entry = queued->second;
            newerQueued = --entry.count > 0;
            const bool ofNewestPlace =
                number == entry.newest
                || posted.copy->seekSerial == postedPictures[size_t(entry.newest - postedFront)].copy->seekSerial;
            if (ofNewestPlace)
                --entry.ofNewestPlace;
            // The last queued picture of a site gone: its entry goes with it.
            if (entry.count == 0 && !liveSites.contains(record.site))
                queuedPictures.erase(queued);
        }
    }
    const std::shared_ptr<HeldPicture> &copy = posted.copy;
    // Shown or passed over, the copy and its buffer serve the next copy; not
    // one of a site gone, whose spares went with the page's last site. (A
    // tile's signal may have closed the page meanwhile.)
    const QPointer<OCDisplayFrame> self(this);
    const auto giveBack = qScopeGuard([self, &posted] {
        if (self && self->liveSites.contains(posted.copy->record.site))
            self->recycleCopy(std::move(posted.copy));
    });
    if (!posted.isCapture && seekSerialOf(copy->record.site) != copy->seekSerial)
        return;  // of the place before a seek
    // A burst (an open, a seek, a busy window): a tile would only store this
    // picture for the newer one to replace before any tick. The first after
    // a blank is kept, as the tile keeps it: a recording starts on its own
    // first picture.
    if (newerQueued && !awaitsFirstPicture(copy->record.site, copy->record.channel))
        return;
    copy->record.pixels = copy->pixels.isEmpty() ? nullptr : reinterpret_cast<quint8 *>(copy->pixels.data());
    if (posted.isCapture)
        slotReceiveCapture(&copy->record);
    else
        showVideo(&copy->record, copy->order);
}

void OCDisplayFrame::reportCurrentPicture()
{
    int date = 0, time = 0;
    if (!currentTile || !currentTile->getFrameDateAndTime(date, time, 0) || date <= 0)
        return;
    if (currentTile == reportedTile && date == reportedDate && time == reportedTime)
        return;
    reportedTile = currentTile;
    reportedDate = date;
    reportedTime = time;
    emit signalCurrentPictureTime(this);
}

bool OCDisplayFrame::awaitsFirstPicture(const ISite *site, int channel) const
{
    for (IDPWidget *tile : widgetList) {
        const auto *shown = dynamic_cast<const NDWidget *>(tile);
        if (!shown || !shown->isNoVideo())
            continue;
        for (int entry = 0; entry < tile->getChannelCount(); ++entry)
            if (tile->getSite(entry) == site && tile->getChannel(entry) == channel)
                return true;
    }
    return false;
}

void OCDisplayFrame::countTiles()
{
    tileCount = widgetList.size();
}

// ---- Pictures on the GUI thread ----

void OCDisplayFrame::slotReceiveVideo(PUSHVIDEO *video)
{
    showVideo(video);
}

void OCDisplayFrame::showVideo(PUSHVIDEO *video, quint64 order)
{
    // A picture of a site destroyed meanwhile reaches no tile.
    if (!video || !liveSites.contains(video->site))
        return;
    const QList<IDPWidget *> tiles = widgetList;
    for (IDPWidget *tile : tiles) {
        ISite *first = tile->getSite(0);
        if (first == video->site && !first->isChannelActive(video->channel))
            continue;
        // A thermal reading belongs only to the tile showing its site and channel.
        if (video->kind == 1 && first == video->site && tile->getChannel(0) == video->channel) {
            LIVESTREAM_INFO reading;
            reading.kind = 4;
            reading.averageTemperature = video->meanTemperature;
            reading.maximumTemperature = video->maxTemperature;
            reading.minimumTemperature = video->minTemperature;
            if (g_configuration.enableLiveMetaData)
                saveThermalReading(tile, *video);
            tile->showLiveStreamInfo(&reading);
        }
        const int index = tile->pushVideo(video);
        if (index < 0)
            continue;
        if (first && first->getSiteInfo()) {
            const SITEINFO *info = first->getSiteInfo();
            // Recorded footage must never pass for a live picture, nor a
            // stepped one for a playing one.
            emit signalPrintBottomText(tile, 0, noticeOr(tile, modeText(first), order));
            if (info->siteKind == SITE_KIND_FILE)
                emit signalPrintTopText(tile, 1, QString::fromStdString(video->cameraName));
        }
        if (index == 0 && video->kind == 0) {
            const int w = tile->getLayoutMode() != 0 ? tile->getContentWidth() : video->sourceWidth;
            const int h = tile->getLayoutMode() != 0 ? tile->getContentHeight() : video->sourceHeight;
            emit signalPrintBottomText(tile, 5, QStringLiteral("%1 x %2").arg(w).arg(h));
            if (video->time >= 0 && video->date > 0) {
                QString text = g_configuration.dateTimeText(video->date, video->time);
                if (g_configuration.showTextFps)
                    text += QStringLiteral(" (%1/%2f)").arg(tile->getFps()).arg(video->fps);
                emit signalPrintBottomText(tile, 4, text);
                if (tile == currentTile)
                    reportCurrentPicture();
            }
        }
    }
}

QString OCDisplayFrame::captureFileName(const QString &folder, int date, int time, int channel) const
{
    const QDir dir(folder);
    const QString base = QStringLiteral("%1_%2_ch%3").arg(date).arg(time).arg(channel + 1, 2, 10, QLatin1Char('0'));
    QString name = dir.filePath(base + QStringLiteral(".jpg"));
    // Two captures in the same second keep both pictures.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("%1(%2).jpg").arg(base).arg(n));
    return name;
}

void OCDisplayFrame::claimCapture(ISite *site, int channel, CaptureTaker take)
{
    dropCaptureClaim(site, channel);
    captureClaims.emplace_back(site, channel, std::move(take));
}

void OCDisplayFrame::dropCaptureClaim(ISite *site, int channel)
{
    captureClaims.erase(std::remove_if(captureClaims.begin(), captureClaims.end(),
                                       [&](const auto &claim) {
                                           return std::get<0>(claim) == site && std::get<1>(claim) == channel;
                                       }),
                        captureClaims.end());
}

void OCDisplayFrame::slotReceiveCapture(PUSHVIDEO *video)
{
    if (!video || !video->pixels)
        return;
    const QImage image(video->pixels, video->width, video->height, video->width * 4, QImage::Format_RGBA8888);
    // Asked for by a print: it takes the picture, no file is written.
    for (auto it = captureClaims.begin(); it != captureClaims.end(); ++it) {
        if (std::get<0>(*it) != video->site || std::get<1>(*it) != video->channel)
            continue;
        const CaptureTaker take = std::move(std::get<2>(*it));
        captureClaims.erase(it);
        if (take)
            take(image.copy(), *video);
        return;
    }
    // kb_marlo hands a capture of a site to its upload dialog: no file, no message.
    if (video->site && g_configuration.editionString().contains(QLatin1String("kb_marlo"))) {
        const bool open = liveSites.contains(video->site);
        IDPWidget *tile = open ? findWidgetShowing(video->site, video->channel, kindOfSite(video->site)) : nullptr;
        const quint64 key = open && video->site->getSiteInfo() ? video->site->getSiteInfo()->siteKey : 0;
        const QDateTime when = toDateTime(video->date, video->time);
        const QString stamp = when.isValid() ? when.toString(QStringLiteral("yyyyMMdd-HHmmss-")) : QString();
        emit signalImageUploadOpen(image.copy(), tile ? tile->getTopText(1) : QString(), key, video->channel, stamp);
        return;
    }
    const QString folder = g_configuration.capturepath;
    QDir().mkpath(folder);
    const QString fileName = captureFileName(folder, video->date, video->time, video->channel);
    QImage stamped = image.copy();
    // Stamp only from a site still open: a closed tile's site is gone.
    if (liveSites.contains(video->site)) {
        const SITEINFO *info = video->site->getSiteInfo();
        IDPWidget *tile = findWidgetShowing(video->site, video->channel, kindOfSite(video->site));
        const QString title = displayframe::stillTitle(info ? info->siteName : QString(), video->channel,
                                                       tile ? tile->getTopText(1) : QString());
        const QString when = g_configuration.dateTimeText(video->date, video->time);
        QPainter painter(&stamped);
        painter.setFont(QFont(QStringLiteral("Arial"), 12, 75, false));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto &step : {std::make_pair(QColor(0, 0, 0, 200), 1), std::make_pair(QColor(250, 250, 0, 200), 0)}) {
            painter.setPen(step.first);
            painter.drawText(50 + step.second, 50 + step.second, title);
            painter.drawText(50 + step.second, 80 + step.second, when);
        }
    }
    if (!stamped.save(fileName, "JPG", -1)) {
        raiseMessage({[] { return tr("Capture"); }, [] { return tr("Error capture image"); }, nullptr, 5});
        return;
    }
    emit signalMaskingSendPath(fileName);
    raiseMessage({[] { return tr("Capture"); }, [] { return tr("Capture image success"); },
                  [] { return tr("Image Masking"); }, 5});
}

void OCDisplayFrame::rotateOneStep()
{
    // A zoom or resize that settles paints nothing until it ends.
    if (settling)
        return;
    pendingFrames = 0;
    std::map<std::pair<const ISite *, int>, std::shared_ptr<HeldPicture>> held;
    {
        std::lock_guard<std::mutex> lock(heldLock);
        held.swap(heldPictures);
    }
    // A suspended tile is hidden behind a maximised one or a page turn: it
    // paints nothing until it is resumed.
    for (IDPWidget *tile : qAsConst(widgetList))
        if (!tile->isSuspended())
            tile->tick();
    // A tile may take a picture it kept back at its tick.
    reportCurrentPicture();
    // For the next tick, queued behind the pictures already posted: those are
    // older, and a tile shows the last picture it is handed before a tick.
    for (auto &entry : held) {
        if (seekSerialOf(entry.second->record.site) != entry.second->seekSerial)
            continue;  // of the place before a seek
        ++pendingFrames;
        postCopy(std::move(entry.second), false);
    }
}
