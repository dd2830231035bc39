#include "CVideoDecodeItem.h"

#include "DateHelpers.h"
#include "IPlaybackClock.h"
#include "ISite.h"
#include "MediaSourceCodes.h"
#include "Packets.h"
#include "SiteRecords.h"
#include "SkippedData.h"
#include "VideoStream.h"
#include "platform/Platform.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace pt = boost::posix_time;

namespace {

const pt::ptime kNoTime{boost::date_time::not_a_date_time};

// The last 16 bytes of the packet's reserved tail, as laid out in the packet.
std::array<float, 4> overlayMarginsOf(const READVSTREAM &packet)
{
    char tail[sizeof(packet.reserved4) + sizeof(packet.reserved5) + sizeof(packet.reserved6)];
    std::memcpy(tail, &packet.reserved4, sizeof(packet.reserved4));
    std::memcpy(tail + sizeof(packet.reserved4), packet.reserved5, sizeof(packet.reserved5));
    std::memcpy(tail + sizeof(packet.reserved4) + sizeof(packet.reserved5), &packet.reserved6,
                sizeof(packet.reserved6));
    std::array<float, 4> margins{};
    std::memcpy(margins.data(), tail + sizeof(tail) - sizeof(margins), sizeof(margins));
    return margins;
}

} // namespace

CVideoDecodeItem::CVideoDecodeItem(int channel, ISite *site, const SITEINFO *info, quint8 exportMode,
                                   const Settings &settings)
    : channel(channel), site(site), decodeStep(settings), exportTap(exportMode),
      integrity([this](const Time &from, const Time &to) { tellDamaged(from, to); })
{
    if (info)
        siteInfo = *info;
}

std::atomic<int> CVideoDecodeItem::screenWorkers{0};

CVideoDecodeItem::~CVideoDecodeItem()
{
    join();
    if (countedOnScreen)
        screenWorkers.fetch_sub(1);
}

void CVideoDecodeItem::setLowWaterCallback(ChannelCallback callback)
{
    std::lock_guard<std::mutex> lock(queueLock);
    lowWaterCallback = std::move(callback);
}

void CVideoDecodeItem::setEndOfDataCallback(ChannelCallback callback)
{
    std::lock_guard<std::mutex> lock(queueLock);
    endOfDataCallback = std::move(callback);
}

void CVideoDecodeItem::start(IPlaybackClock *playbackClock, int mode)
{
    clock.store(playbackClock);
    displayMode.store(mode);
    {
        std::lock_guard<std::mutex> lock(queueLock);
        awaitKeyFrame = false;
        discarding = false;
        stopping.store(false);
    }
    readingEnabled.store(false);
    if (!thread)
        thread = std::make_unique<boost::thread>(&CVideoDecodeItem::runDecode, this);
}

void CVideoDecodeItem::setFilePlayback(bool on)
{
    filePlayback.store(on);
    if (!on)
        capacity.store(kLiveCapacity);
}

void CVideoDecodeItem::setPlayMode(int mode)
{
    playMode.store(mode);
}

int CVideoDecodeItem::checkWaterLevel()
{
    std::lock_guard<std::mutex> lock(queueLock);
    const int queued = static_cast<int>(queue.size());
    const int limit = capacity.load();
    if (queued >= limit) {
        readingEnabled.store(false);
        return 1;
    }
    if (queued < limit / 3) {
        readingEnabled.store(true);
        return 2;
    }
    return 0;
}

void CVideoDecodeItem::enqueue(READVSTREAM *packet)
{
    // Declared before the lock: a refused packet is freed after it is released.
    PacketPtr owned(packet);
    if (!packet)
        return;
    std::lock_guard<std::mutex> lock(queueLock);
    if (stopping.load() || discarding)
        return;
    if (awaitKeyFrame) {
        if (static_cast<int>(queue.size()) >= capacity.load() / 2 || !packet->isKeyFrame)
            return;
        awaitKeyFrame = false;
    }
    queue.push_back(std::move(owned));
    ++enqueuedCount;
    queueCondition.notify_all();
}

void CVideoDecodeItem::flush()
{
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    flushLocked(&dropped);
}

void CVideoDecodeItem::flushLocked(std::deque<PacketPtr> *dropped)
{
    pending.store(kNoTime);
    awaitKeyFrame = true;
    dropped->swap(queue);
    doneCount += dropped->size();
    ++generation;
    queueCondition.notify_all();
}

bool CVideoDecodeItem::isPresentingStale() const
{
    if (threadId.load() == std::this_thread::get_id())
        return false;
    std::lock_guard<std::mutex> lock(queueLock);
    return handingOn && handingOnGeneration != generation;
}

bool CVideoDecodeItem::isNextKnown() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return shownLocked().is_not_a_date_time() || (idle && queue.empty()) || !pending.load().is_not_a_date_time();
}

CVideoDecodeItem::Time CVideoDecodeItem::shownLocked() const
{
    const Time last = presented.load();
    return last.is_not_a_date_time() ? keptShown : last;
}

CVideoDecodeItem::Time CVideoDecodeItem::shownTime() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return shownLocked();
}

int CVideoDecodeItem::shownUnitTime() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return presented.load().is_not_a_date_time() ? keptShownUnit : presentedUnit.load();
}

bool CVideoDecodeItem::hasSeenStep() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return (idle && queue.empty()) || pacedSerial.load() == stepSerial.load();
}

bool CVideoDecodeItem::isDrained() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    // A stretch the data ended in is told before the conversion ends.
    return idle && queue.empty() && !(integrity.isUntold() && noMoreDataIn == generation);
}

quint64 CVideoDecodeItem::queuedMark() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return enqueuedCount;
}

bool CVideoDecodeItem::isPastMark(quint64 mark) const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return doneCount >= mark || (idle && queue.empty());
}

void CVideoDecodeItem::resetPresented()
{
    std::lock_guard<std::mutex> lock(queueLock);
    presented.store(kNoTime);
    presentedUnit.store(0);
    ++generation;
}

void CVideoDecodeItem::setPresentBound(const Time &from, bool reverse, bool afterPresented, bool fromExclusive,
                                       quint64 newPlace)
{
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    if (newPlace != 0)
        place = newPlace;
    Time last = afterPresented ? presented.load() : kNoTime;
    // Nothing shown since the last repositioning: the picture on screen is
    // still the bound that one set (speed changes pressed in a row).
    if (afterPresented && last.is_not_a_date_time() && !boundInclusive)
        last = presentBound;
    const bool fromBound = last.is_not_a_date_time();
    presentBound = fromBound ? from : last;
    boundInclusive = fromBound && !fromExclusive;
    boundReverse = reverse;
    seekPictureDue = !afterPresented;
    // The picture on screen stays there until the new position shows one
    // (a seek's new place does not go on from it).
    if (!afterPresented) {
        keptShown = kNoTime;
        keptShownUnit = 0;
    } else if (!presented.load().is_not_a_date_time()) {
        keptShown = presented.load();
        keptShownUnit = presentedUnit.load();
    }
    // A seek: the old place's picture is not what the tile goes on to show.
    if (!afterPresented)
        forgetShown();
    // Nothing queued from before may pass (and so lift) the bound.
    flushLocked(&dropped);
}

void CVideoDecodeItem::setPlace(quint64 value)
{
    std::lock_guard<std::mutex> lock(queueLock);
    place = value;
}

bool CVideoDecodeItem::isAwaitingSeekPicture() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return seekPictureDue && !(idle && queue.empty());
}

void CVideoDecodeItem::noMoreData(const Time &lostTail)
{
    std::lock_guard<std::mutex> lock(queueLock);
    noMoreDataIn = endOfDataIn;
    noMoreDataLostTail = lostTail;
}

bool CVideoDecodeItem::isBeforeBound(const Time &time) const
{
    if (presentBound.is_not_a_date_time() || time.is_not_a_date_time())
        return false;
    if (time == presentBound)
        return !boundInclusive;
    return boundReverse ? time > presentBound : time < presentBound;
}

void CVideoDecodeItem::setScreenSource(const std::atomic<qint64> *source)
{
    exportTap.setScreenSource(source);
    if (source && !countedOnScreen)
        screenWorkers.fetch_add(1);
    else if (!source && countedOnScreen)
        screenWorkers.fetch_sub(1);
    countedOnScreen = source != nullptr;
}

bool CVideoDecodeItem::requestCapture()
{
    std::lock_guard<std::mutex> lock(queueLock);
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        const ShownPicture *onScreen = pictureOnScreen();
        if (onScreen && onScreen->frame) {
            ffhandles::FramePtr frame(av_frame_clone(onScreen->frame.get()));
            if (frame) {
                asked.frame = std::move(frame);
                asked.date = onScreen->date;
                asked.time = onScreen->time;
                asked.millisecond = onScreen->millisecond;
                asked.width = onScreen->width;
                asked.height = onScreen->height;
                shownCaptureAsked.store(true);
                queueCondition.notify_all();
                return true;
            }
        }
    }
    // Nothing shown yet: the first picture to be shown.
    const bool accepted = decodeStep.hasDecoder() && (!filePlayback.load() || !queue.empty());
    if (accepted) {
        captureRequested.store(true);
        queueCondition.notify_all();
    }
    return accepted;
}

const CVideoDecodeItem::ShownPicture *CVideoDecodeItem::pictureOnScreen() const
{
    if (shown.empty())
        return nullptr;
    const qint64 key = exportTap.keyOnScreen();
    for (auto it = shown.rbegin(); key != 0 && it != shown.rend(); ++it)
        if (it->key == key)
            return &*it;
    // The screen is further behind than the pictures kept: the oldest is
    // the nearest. Nothing reported since a seek: the last handed on.
    return screenMatched ? &shown.front() : &shown.back();
}

void CVideoDecodeItem::dropOldestShown()
{
    const ShownPicture &oldest = shown.front();
    if (oldest.frame)
        shownBytes -= qint64(oldest.frame->width) * oldest.frame->height * 3 / 2;
    shown.pop_front();
}

void CVideoDecodeItem::keepShown(const READVSTREAM &packet, const VIDEOSTREAM &stream, int width, int height,
                                 bool reverse, quint64 run)
{
    ShownPicture picture;
    // A picture not from a decoder (thermal) is kept without one: it cannot
    // be captured this way, but the screen's word on it still counts.
    if (stream.decoded) {
        picture.frame.reset(av_frame_alloc());
        if (picture.frame && av_frame_ref(picture.frame.get(), stream.decoded) < 0)
            picture.frame.reset();
    }
    picture.packet = packet;
    picture.date = packet.date;
    picture.time = packet.time;
    picture.millisecond = packet.millisecond;
    picture.width = width;
    picture.height = height;
    picture.reverse = reverse;
    picture.run = run;
    picture.key = VideoExportTap::pictureKey(packet.date, packet.time, packet.millisecond);
    const qint64 bytes = picture.frame ? qint64(picture.frame->width) * picture.frame->height * 3 / 2 : 0;

    const qint64 key = exportTap.keyOnScreen();
    std::lock_guard<std::mutex> shownGuard(shownLock);
    shown.push_back(std::move(picture));
    shownBytes += bytes;
    // Those before the picture on the screen are not shown again.
    size_t onScreen = shown.size();
    for (size_t k = shown.size(); key != 0 && k-- > 0;) {
        if (shown[k].key == key) {
            onScreen = k;
            break;
        }
    }
    if (onScreen < shown.size()) {
        screenMatched = true;
        for (size_t k = 0; k < onScreen; ++k)
            dropOldestShown();
    }
    // Without a report from the screen the last handed on is the one shown.
    const size_t most = key == 0 ? 1 : size_t(kMostShown);
    const qint64 mostBytes = kAllShownBytes / std::max(1, screenWorkers.load());
    while (shown.size() > 1 && (shown.size() > most || shownBytes > mostBytes))
        dropOldestShown();
}

void CVideoDecodeItem::forgetShown()
{
    std::lock_guard<std::mutex> shownGuard(shownLock);
    shown.clear();
    shownBytes = 0;
    screenMatched = false;
}

bool CVideoDecodeItem::deliverShownCapture()
{
    ShownPicture picture;
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        if (!asked.frame)
            return false;
        picture = std::move(asked);
        asked = ShownPicture();
        shownCaptureAsked.store(false);
    }
    // The packet's full size; without a declared size the decoded one.
    int width = 0, height = 0;
    effectiveOutputSize(evenOutputDimension(picture.width), evenOutputDimension(picture.height),
                        picture.frame->width, picture.frame->height, &width, &height);
    if (!captureConverter.convert(picture.frame.get(), width, height) || !siteInfo.videoCallback)
        return true;
    VIDEOSTREAM stream;
    captureConverter.describe(&stream);
    PUSHVIDEO video;
    video.site = site;
    video.channel = channel;
    video.pixels = stream.planes[0];
    video.width = stream.width;
    video.height = stream.height;
    video.date = picture.date;
    video.time = picture.time;
    video.millisecond = picture.millisecond;
    video.byteSize = stream.byteSize;
    siteInfo.videoCallback(&video, true);
    return true;
}

void CVideoDecodeItem::requestStop()
{
    stopping.store(true);
    std::lock_guard<std::mutex> lock(queueLock);
    endOfDataCallback.clear();
    queueCondition.notify_all();
}

void CVideoDecodeItem::join()
{
    requestStop();
    if (thread) {
        thread->join();
        thread.reset();
    }
    exportTap.close();
    decodeStep.close();
    standInFrame.reset();
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        shown.clear();
        shownBytes = 0;
        screenMatched = false;
        asked.frame.reset();
        shownCaptureAsked.store(false);
    }
    captureConverter.reset();
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    pending.store(kNoTime);
    awaitKeyFrame = true;
    dropped.swap(queue);
    doneCount += dropped.size();
    ++generation;
    queueCondition.notify_all();
}

CVideoDecodeItem::Time CVideoDecodeItem::packetTime(int date, int time, int millisecond)
{
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    if (date <= 0 || year < 1400 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > boost::gregorian::gregorian_calendar::end_of_month_day(year, month))
        return kNoTime;
    const boost::gregorian::date calendarDay(year, month, day);
    return pt::ptime(calendarDay, pt::hours(time / 10000) + pt::minutes(time / 100 % 100)
                                      + pt::seconds(time % 100) + pt::milliseconds(millisecond));
}

bool CVideoDecodeItem::isCurrent(quint64 taken) const
{
    return generation == taken;
}

void CVideoDecodeItem::fireEndOfData()
{
    ChannelCallback callback;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (stopping.load())
            return;
        callback = endOfDataCallback;
    }
    if (callback)
        callback(channel);
}

void CVideoDecodeItem::runDecode()
{
    threadId.store(std::this_thread::get_id());
    // Below the window's thread: many decoders starting at once would
    // otherwise keep it from their pictures.
    platform::setCurrentThreadPriority(platform::ThreadPriority::Worker);
    presentedUnit.store(0);
    presented.store(kNoTime);
    pending.store(kNoTime);

    quint64 seenGeneration = 0;
    // The packet a capture has already run through the decoder: its picture
    // for the screen is converted from that decode, never decoded twice.
    PacketPtr decodedForCapture;

    while (!stopping.load()) {
        if (shownCaptureAsked.load())
            deliverShownCapture();
        PacketPtr packet;
        quint64 taken = 0;
        // Only decoded, to reach the picture to go on from (setPresentBound).
        bool hidden = false;
        quint64 takenPlace = 0;
        if (!takeHead(&packet, &taken, &hidden, &takenPlace)) {
            presentLastUnseen();
            continue;
        }
        if (taken != seenGeneration) {
            seenGeneration = taken;
            pacer.restart();
            integrity.endRun();
        }
        if (decodedForCapture && decodedForCapture != packet)
            decodedForCapture.reset();

        QElapsedTimer stopwatch;
        stopwatch.start();
        const Time time = packetTime(packet->date, packet->time, packet->millisecond);
        int width = 0;
        int height = 0;
        VideoDecodeStep::sourceSize(*packet, &width, &height);
        QByteArray payload;
        bool payloadReady = false;
        auto preparePayload = [&] {
            if (!payloadReady)
                payload = VideoDecodeStep::decodablePayload(*packet);
            payloadReady = true;
        };

        if (captureRequested.load() && !decodeStep.hasDecoder()) {
            // The decoder went away since the request: nothing can answer it.
            captureRequested.store(false);
        } else if (captureRequested.load() && !hidden && !VideoDecodeStep::isThermal(*packet)) {
            captureRequested.store(false);
            preparePayload();
            deliverCapture(*packet, payload, width, height, decodedForCapture == packet);
            // A capture of the same packet again converts the same decode.
            decodedForCapture = packet;
        }

        Time pacedClock;
        if (!hidden && !pace(time, taken, &pacedClock)) {
            std::unique_lock<std::mutex> lock(queueLock);
            queueCondition.wait_for(lock, std::chrono::milliseconds(kPollMs), [&] {
                return stopping.load() || generation != taken || captureRequested.load()
                       || shownCaptureAsked.load();
            });
            continue;
        }

        {
            std::lock_guard<std::mutex> lock(queueLock);
            // A flush since the packet was taken: it is gone from the queue,
            // and the head, if any, is a fresh packet to keep.
            if (!isCurrent(taken))
                continue;
            queue.pop_front();
            inHand = true;
            // No longer waiting: the next packet becomes pending once paced.
            pending.store(kNoTime);
        }

        preparePayload();
        const bool alreadyDecoded = decodedForCapture == packet;
        decodedForCapture.reset();
        VIDEOSTREAM stream;
        float temperatures[3] = {0, 0, 0};
        // A conversion nobody watches that only copies packets decodes nothing
        // (but a packet without a declared size, which only a decode gives).
        const bool copyOnly = exportTap.mode() == 1 && exportTap.isCopyOnly() && !siteInfo.videoCallback
                              && !VideoDecodeStep::isThermal(*packet) && width > 0 && height > 0;
        // A hidden picture only leads up to the one to go on from: no RGBA.
        const bool unseen = hidden && !copyOnly && !VideoDecodeStep::isThermal(*packet);
        if (copyOnly)
            VideoExportTap::packetPicture(width, height, &stream);
        else if (unseen) {
            decodeStep.decodeUnseen(*packet, payload, alreadyDecoded);
            exportTap.remember(*packet, payload, time, taken);
            lastUnseen = packet;
            lastUnseenPayload = payload;
            lastUnseenTaken = taken;
            lastUnseenPlace = takenPlace;
        }
        // A writer gets the pictures at the packet's size.
        const bool gotPicture = copyOnly ? stream.gotPicture != 0
                                : unseen ? false
                                         : decodeStep.decode(*packet, payload, width, height, alreadyDecoded,
                                                             exportTap.hasWriter(), &stream, temperatures);
        // Whole on the decoder's word and the stream's structure (only the
        // structure's on a copy; none on a thermal picture, nor on a packet
        // the decoder took without a picture yet).
        bool whole = true;
        const bool decoderDamaged = !copyOnly && decodeStep.lastDecodeDamaged();
        if (!VideoDecodeStep::isThermal(*packet) && (copyOnly || unseen || gotPicture || decoderDamaged))
            whole = integrity.note(*packet, reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(),
                                   decoderDamaged, time, isReversePlay(), !hidden);
        if (unseen)
            lastUnseenWhole = whole;
        const int openedWidth = decodeStep.takeOpenedWidth();
        if (openedWidth >= 0)
            lastWidth = openedWidth;

        ChannelCallback lowWater;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            lowWater = lowWaterCallback;
        }
        if (lowWater)
            lowWater(channel);

        if (!gotPicture || hidden || !whole) {
            // Decoded (or dropped) without the writer: a copy of the stream
            // must not go on from pictures that refer to it. A picture not
            // decoded whole is neither shown nor written.
            if (!unseen)
                exportTap.skipped(taken, time);
            continue;
        }

        if (!beginHandingOn(taken, time, packet->unitTime))
            continue;
        lastUnseen.reset();
        lastUnseenPayload.clear();
        // Lets a flush wait until this picture is out (isPresentingStale).
        struct Presenting
        {
            CVideoDecodeItem &item;
            ~Presenting()
            {
                std::lock_guard<std::mutex> lock(item.queueLock);
                item.handingOn = false;
            }
        } presentingGuard{*this};
        const int mode = playMode.load();
        pacer.presented(mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD, pacedClock);
        handOn(*packet, payload, stream, width, height, temperatures, time, stopwatch.elapsed(), taken,
               takenPlace);
    }
}

bool CVideoDecodeItem::takeHead(PacketPtr *packet, quint64 *taken, bool *hidden, quint64 *takenPlace)
{
    std::unique_lock<std::mutex> lock(queueLock);
    // Back for the next packet: the one taken last has gone its way.
    if (inHand) {
        inHand = false;
        ++doneCount;
    }
    if (stopping.load())
        return false;
    if (queue.empty()) {
        idle = true;
        pending.store(kNoTime);
        // Reported once the queue stays empty a moment: while the readers
        // catch up after a seek it empties after every packet, and each
        // report asks the media source under the lock its delivery holds.
        const auto more = [&] { return stopping.load() || !queue.empty() || shownCaptureAsked.load(); };
        if (!queueCondition.wait_for(lock, std::chrono::milliseconds(kEndOfDataQuietMs), more)) {
            endOfDataIn = generation;
            lock.unlock();
            fireEndOfData();
            lock.lock();
            // The channel ends inside pictures that were not whole.
            if (integrity.isOpen() && noMoreDataIn == generation && queue.empty()) {
                lock.unlock();
                endStretchAtEndOfData();
                lock.lock();
            }
            // The reader lost the pictures at the end of the channel's last
            // file (told by the reader): the export keeps their time.
            if (noMoreDataIn == generation && queue.empty() && !noMoreDataLostTail.is_special()) {
                const Time tail = noMoreDataLostTail;
                noMoreDataLostTail = Time(boost::date_time::not_a_date_time);
                lock.unlock();
                standInUpTo(tail);
                lock.lock();
                stoodInTail = tail;
            }
            // The channel ends before a paused seek's target: its last
            // picture is shown there (presentLastUnseen), then it waits.
            if (noMoreDataIn == generation && seekPictureDue && lastUnseen && lastUnseenTaken == generation
                && !more())
                return false;
            queueCondition.wait(lock, more);
        }
        return false;
    }
    idle = false;
    *packet = queue.front();
    *taken = generation;
    *takenPlace = place;
    // The channel went on at the page's time after a stand: the pictures
    // before it lead up to it, as after a seek, without holding the clock.
    if ((*packet)->showFromDate != 0) {
        const Time from = packetTime((*packet)->showFromDate, (*packet)->showFromTime, 0);
        if (!from.is_not_a_date_time()) {
            const int mode = playMode.load();
            presentBound = from;
            boundInclusive = true;
            boundReverse = mode == PLAY_MODE_REVERSE || mode == PLAY_MODE_STEP_BACKWARD;
        }
    }
    *hidden = isBeforeBound(packetTime((*packet)->date, (*packet)->time, (*packet)->millisecond));
    return true;
}

void CVideoDecodeItem::presentLastUnseen()
{
    if (!lastUnseen)
        return;
    // A picture not decoded whole is not shown, not even as the last one.
    if (!lastUnseenWhole) {
        lastUnseen.reset();
        lastUnseenPayload.clear();
        return;
    }
    const quint64 taken = lastUnseenTaken;
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        stale = !isCurrent(taken);
        if (!stale && (noMoreDataIn != generation || !seekPictureDue || !queue.empty()))
            return;
        noMoreDataIn = ~quint64(0);
    }
    // Shown once, or gone with its generation.
    PacketPtr packet;
    packet.swap(lastUnseen);
    QByteArray payload;
    payload.swap(lastUnseenPayload);
    if (stale)
        return;
    // Only a still site shows it: playing on, the channel has nothing to
    // show until the others reach its pictures. An export's stream is not
    // sent back in time either.
    const int mode = playMode.load();
    if ((mode != PLAY_MODE_STEP_FORWARD && mode != PLAY_MODE_PAUSE) || exportTap.isExporting())
        return;
    QElapsedTimer stopwatch;
    stopwatch.start();
    int width = 0;
    int height = 0;
    VideoDecodeStep::sourceSize(*packet, &width, &height);
    VIDEOSTREAM stream;
    float temperatures[3] = {0, 0, 0};
    // The decoder still holds its picture (a thermal one is converted anew).
    if (!decodeStep.decode(*packet, payload, width, height, true, exportTap.hasWriter(), &stream, temperatures))
        return;
    const Time time = packetTime(packet->date, packet->time, packet->millisecond);
    if (!beginHandingOn(taken, time, packet->unitTime))
        return;
    struct Presenting
    {
        CVideoDecodeItem &item;
        ~Presenting()
        {
            std::lock_guard<std::mutex> lock(item.queueLock);
            item.handingOn = false;
        }
    } presentingGuard{*this};
    pacer.restart();
    handOn(*packet, payload, stream, width, height, temperatures, time, stopwatch.elapsed(), taken,
           lastUnseenPlace);
}

bool CVideoDecodeItem::beginHandingOn(quint64 taken, const Time &time, int unitTime)
{
    std::lock_guard<std::mutex> lock(queueLock);
    // A flush or reset during the decode: the picture is stale.
    if (!isCurrent(taken))
        return false;
    // Past the bound: later pictures follow in the play direction.
    presentBound = kNoTime;
    seekPictureDue = false;
    presented.store(time);
    presentedUnit.store(unitTime);
    handingOn = true;
    handingOnGeneration = taken;
    return true;
}

PUSHVIDEO CVideoDecodeItem::pictureOf(const READVSTREAM &packet, const VIDEOSTREAM &stream) const
{
    PUSHVIDEO video;
    video.site = site;
    video.channel = channel;
    video.pixels = stream.planes[0];
    video.width = stream.width;
    video.height = stream.height;
    video.date = packet.date;
    video.time = packet.time;
    video.millisecond = packet.millisecond;
    video.byteSize = stream.byteSize;
    return video;
}

void CVideoDecodeItem::handOn(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                              int width, int height, const float temperatures[3], const Time &time,
                              qint64 elapsedMs, quint64 taken, quint64 place)
{
    if (packet.recordingUnitsPerSecond > 0)
        recordingFps.store(packet.recordingUnitsPerSecond);
    PUSHVIDEO video = pictureOf(packet, stream);
    video.place = place;
    video.sourceWidth = width;
    video.sourceHeight = height;
    video.cameraName = packet.cameraName.toStdString();
    video.fps = packet.unitsPerSecond;
    video.minTemperature = temperatures[0];
    video.maxTemperature = temperatures[1];
    video.meanTemperature = temperatures[2];

    const bool batch = exportTap.mode() == 1;
    if (batch) {
        // Batch conversion: every picture, the callback before the writer.
        fps.store(packet.unitsPerSecond);
        if (siteInfo.videoCallback)
            siteInfo.videoCallback(&video, false);
        lastWidth = width;
    }
    // Kept before the writer and the screen get it, as the presented
    // position was: a capture asked while the receiver still works on the
    // picture is of this picture, the one the position already names, and
    // an export started meanwhile begins with it (the writer takes it once).
    const bool reverse = isReversePlay();
    if (!batch)
        keepShown(packet, stream, width, height, reverse, taken);
    // The first picture after pictures that were not whole: the time since
    // the last one written was lost, as after damaged data the reader skipped.
    const READVSTREAM *fed = &packet;
    READVSTREAM marked;
    if (integrity.takeAfterLost() && !reverse && !packet.afterDamage) {
        marked = packet;
        marked.afterDamage = 1;
        fed = &marked;
    }
    const bool exportFailed = exportTap.feed(*fed, payload, stream, time, reverse, taken);
    if (batch && stream.decoded && exportTap.hasWriter() && !exportTap.isCopyOnly()) {
        if (!standInFrame)
            standInFrame.reset(av_frame_alloc());
        if (standInFrame) {
            av_frame_unref(standInFrame.get());
            if (av_frame_ref(standInFrame.get(), stream.decoded) < 0)
                standInFrame.reset();
        }
        standInPacket = packet;
        standInWidth = stream.width;
        standInHeight = stream.height;
        standInRun = taken;
    }
    Time lostTo;
    if (batch && exportTap.takeLostStart(&lostTo))
        tellLostStart(lostTo);
    // The export ended on its own (a full disk): whoever started it is told.
    if (exportFailed && siteInfo.exportFailedCallback)
        siteInfo.exportFailedCallback(site, channel);
    if (!batch) {
        video.overlayMargins = overlayMarginsOf(packet);
        video.kind = VideoDecodeStep::isThermal(packet) ? 1 : 0;
        if (filePlayback.load())
            fps.store(video.fps);
        else
            paceLive(packet, width, elapsedMs);
        if (siteInfo.videoCallback)
            siteInfo.videoCallback(&video, false);
        lastWidth = width;
    }
}

void CVideoDecodeItem::tellLostStart(const Time &to)
{
    tellDamaged(kNoTime, to);
}

void CVideoDecodeItem::tellDamaged(const Time &from, const Time &to)
{
    if (!siteInfo.statusCallback || !(filePlayback.load() || exportTap.mode() == 1))
        return;
    const auto recorded = [](const Time &t) {
        if (t.is_special())
            return QDateTime();
        const auto day = t.date();
        return recordedTime(QDate(int(day.year()), int(day.month()), int(day.day())),
                            QTime::fromMSecsSinceStartOfDay(int(t.time_of_day().total_milliseconds())));
    };
    // Told as the reader tells damaged data it went past: the recording is
    // the one the site names.
    SkippedData stretch;
    stretch.from = recorded(from);
    stretch.to = recorded(to);
    stretch.path = QFileInfo(siteInfo.siteAddress).absoluteFilePath();
    const QByteArray text = stretch.toText();
    siteInfo.statusCallback(siteInfo.siteKey, quint64(1) << (channel % 64), SOURCE_STATUS_DATA_SKIPPED,
                            text.constData(), SOURCE_KIND_FILE, quint64(reinterpret_cast<quintptr>(siteInfo.owner)));
}

void CVideoDecodeItem::endStretchAtEndOfData()
{
    // The conversion's AVI ends where its recording does: the last picture
    // written stands in up to the last picture lost.
    if (integrity.endAtEndOfData() && !integrity.isReverse())
        standInUpTo(integrity.lastLost());
    integrity.toldAll();
}

void CVideoDecodeItem::standInUpTo(const Time &time)
{
    if (exportTap.mode() != 1 || !exportTap.hasWriter() || exportTap.isCopyOnly() || !standInFrame
        || time.is_special())
        return;
    VIDEOSTREAM stream;
    stream.decoded = standInFrame.get();
    stream.width = standInWidth;
    stream.height = standInHeight;
    stream.gotPicture = 1;
    READVSTREAM packet = standInPacket;
    packet.afterDamage = 1;
    if (exportTap.feed(packet, QByteArray(), stream, time, false, standInRun)
        && siteInfo.exportFailedCallback)
        siteInfo.exportFailedCallback(site, channel);
}

bool CVideoDecodeItem::pace(const Time &time, quint64 taken, Time *pacedClock)
{
    IPlaybackClock *playbackClock = clock.load();
    VideoPacer::Situation now;
    now.packetTime = time;
    now.hasClock = playbackClock != nullptr;
    now.filePlayback = filePlayback.load();
    now.exportMode = exportTap.mode();
    now.awaitingExport = exportTap.isAwaitingWriter();
    now.displayMode = displayMode.load();
    now.playMode = playMode.load();
    // Before the clock: a step holds, sets the clock, then counts and lets
    // go. A hold or a count seen after the clock was read means the clock
    // may be the next step's while the serial is this one's.
    const bool heldBefore = stepHeld.load();
    now.stepSerial = stepSerial.load();
    {
        std::lock_guard<std::mutex> lock(queueLock);
        now.seekPicture = seekPictureDue && isCurrent(taken);
    }
    if (playbackClock && !now.awaitingExport) {
        now.clock = playbackClock->getClock();
        now.heldAfterShown = !presented.load().is_not_a_date_time() && playbackClock->isClockHeld();
    }
    now.stepHeld = heldBefore || stepHeld.load() || stepSerial.load() != now.stepSerial;
    const VideoPacer::Decision decision = pacer.decide(now);
    pacedSerial.store(now.stepSerial);
    *pacedClock = decision.pacedClock;
    if (decision.startClock) {
        std::lock_guard<std::mutex> lock(queueLock);
        // Only a packet of the present queue may start the clock.
        if (!isCurrent(taken))
            return false;
        // Another channel started it since the look: the next look decides
        // on its value. Set over it, this packet's start would move the clock
        // on and let that channel's next picture through in the same step.
        if (!playbackClock->setClockIfUnset(decision.clockStart))
            return false;
    }
    if (decision.pending) {
        std::lock_guard<std::mutex> lock(queueLock);
        if (isCurrent(taken))
            pending.store(time);
    }
    return decision.present;
}

void CVideoDecodeItem::deliverCapture(const READVSTREAM &packet, const QByteArray &payload, int width,
                                      int height, bool alreadyDecoded)
{
    VIDEOSTREAM stream;
    if (!decodeStep.capture(packet, payload, width, height, alreadyDecoded, &stream) || !siteInfo.videoCallback)
        return;
    PUSHVIDEO video = pictureOf(packet, stream);
    siteInfo.videoCallback(&video, true);
}

void CVideoDecodeItem::paceLive(const READVSTREAM &packet, int width, qint64 elapsedMs)
{
    capacity.store(width >= 3840 ? kFileCapacity : kLiveCapacity);
    if (packet.isKeyFrame)
        fps.store(pacer.meanFps(packet.unitsPerSecond, width != lastWidth));
    const qint64 waitMs = pacer.liveWaitMs(fps.load(), elapsedMs);
    if (waitMs <= 0)
        return;
    std::unique_lock<std::mutex> lock(queueLock);
    queueCondition.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return stopping.load(); });
}

bool CVideoDecodeItem::startExport(const QString &path, int type, quint8 mode, int rate)
{
    // The picture on the screen now and those handed on after it, with
    // references of their own.
    std::vector<ffhandles::FramePtr> frames;
    std::vector<std::unique_ptr<READVSTREAM>> packets;
    std::vector<VideoExportTap::ShownAtStart> onScreen;
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        const ShownPicture *first = pictureOnScreen();
        bool from = false;
        for (const ShownPicture &p : shown) {
            from = from || &p == first;
            if (!from)
                continue;
            // A picture not from a decoder ends what can be handed over.
            if (!p.frame)
                break;
            frames.emplace_back(av_frame_clone(p.frame.get()));
            if (!frames.back())
                break;
            packets.push_back(std::make_unique<READVSTREAM>(p.packet));
            VideoExportTap::ShownAtStart picture;
            picture.frame = frames.back().get();
            picture.packet = packets.back().get();
            picture.width = p.width;
            picture.height = p.height;
            picture.time = packetTime(p.date, p.time, p.millisecond);
            picture.reverse = p.reverse;
            picture.run = p.run;
            onScreen.push_back(picture);
        }
    }
    // The recording's own rate where the reader tells it: the count of the
    // last second falls to the key frames alone after fast play.
    const int recorded = recordingFps.load();
    return exportTap.start(path, type, mode, rate, recorded > 0 ? recorded : fps.load(), onScreen);
}
