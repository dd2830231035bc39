#include "CVideoDecodeItem.h"

#include "Blowfish.h"
#include "Configuration.h"
#include "ExportOverlay.h"
#include "IExport.h"
#include "IPlaybackClock.h"
#include "ISite.h"
#include "IVCodec.h"
#include "OCThermalImaging.h"
#include "Packets.h"
#include "SiteRecords.h"
#include "VideoStream.h"

#include <QElapsedTimer>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace pt = boost::posix_time;

namespace {

const pt::ptime kNoTime{boost::date_time::not_a_date_time};

bool isThermal(const READVSTREAM &packet)
{
    return (packet.flags & CVideoDecodeItem::kFlagThermal) != 0;
}

int codecKindOf(const READVSTREAM &packet)
{
    if (packet.flags & CVideoDecodeItem::kFlagH264)
        return 0;
    if (packet.flags & CVideoDecodeItem::kFlagH265)
        return 1;
    return -1;
}

int payloadLength(const READVSTREAM &packet)
{
    return std::min<qint64>(packet.length, packet.data.size());
}

// Whole milliseconds of a - b; only for times that are both set.
qint64 millisecondsBetween(const pt::ptime &a, const pt::ptime &b)
{
    return (a - b).total_milliseconds();
}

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

CVideoDecodeItem::CVideoDecodeItem(int channel, ISite *site, const SITEINFO *info, quint8 exportMode)
    : channel(channel), site(site)
{
    if (info)
        siteInfo = *info;
    this->exportMode.store(exportMode);
    awaitingExport.store(exportMode == 1);
    settings.hardwareFirst = g_configuration.hwaccEnable;
    settings.fixedDecodeSize = g_configuration.detectFixedDecodeSize;
    settings.fixedWidth = g_configuration.aiExFixWidth;
    settings.fixedHeight = g_configuration.aiExFixHeight;
}

CVideoDecodeItem::~CVideoDecodeItem()
{
    join();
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

void CVideoDecodeItem::setChannelName(std::string name)
{
    std::lock_guard<std::mutex> lock(displayLock);
    channelName = std::move(name);
}

void CVideoDecodeItem::setDisplaySize(bool scale, int width, int height)
{
    std::lock_guard<std::mutex> lock(displayLock);
    scaleToDisplay = scale;
    displayWidth = width;
    displayHeight = height;
}

void CVideoDecodeItem::setMinDecodeSize(bool on)
{
    minDecodeSize.store(on);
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

bool CVideoDecodeItem::isDrained() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return idle && queue.empty();
}

void CVideoDecodeItem::resetPresented()
{
    std::lock_guard<std::mutex> lock(queueLock);
    presented.store(kNoTime);
    presentedUnit.store(0);
    ++generation;
}

void CVideoDecodeItem::setPresentBound(const Time &from, bool reverse, bool afterPresented)
{
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    const Time last = afterPresented ? presented.load() : kNoTime;
    boundInclusive = last.is_not_a_date_time();
    presentBound = boundInclusive ? from : last;
    boundReverse = reverse;
    // Nothing queued from before may pass (and so lift) the bound.
    flushLocked(&dropped);
}

bool CVideoDecodeItem::isBeforeBound(const Time &time) const
{
    if (presentBound.is_not_a_date_time() || time.is_not_a_date_time())
        return false;
    if (time == presentBound)
        return !boundInclusive;
    return boundReverse ? time > presentBound : time < presentBound;
}

bool CVideoDecodeItem::requestCapture()
{
    std::lock_guard<std::mutex> lock(queueLock);
    const bool accepted = hasDecoder.load() && (!filePlayback.load() || !queue.empty());
    if (accepted) {
        captureRequested.store(true);
        queueCondition.notify_all();
    }
    return accepted;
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
    {
        std::lock_guard<std::mutex> lock(exportLock);
        releaseExporter();
    }
    if (codec) {
        codec->close();
        destroyVCodec(&codec);
        codec = nullptr;
        codecKind = -1;
        hasDecoder.store(false);
    }
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    pending.store(kNoTime);
    awaitKeyFrame = true;
    dropped.swap(queue);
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
    presentedUnit.store(0);
    presented.store(kNoTime);
    pending.store(kNoTime);

    quint64 seenGeneration = 0;
    // The packet a capture has already run through the decoder: its picture
    // for the screen is converted from that decode, never decoded twice.
    PacketPtr decodedForCapture;

    while (!stopping.load()) {
        PacketPtr packet;
        quint64 taken = 0;
        // Only decoded, to reach the picture to go on from (setPresentBound).
        bool hidden = false;
        {
            std::unique_lock<std::mutex> lock(queueLock);
            if (stopping.load())
                break;
            if (queue.empty()) {
                idle = true;
                pending.store(kNoTime);
                lock.unlock();
                fireEndOfData();
                lock.lock();
                queueCondition.wait(lock, [&] { return stopping.load() || !queue.empty(); });
                continue;
            }
            idle = false;
            packet = queue.front();
            taken = generation;
            hidden = isBeforeBound(packetTime(packet->date, packet->time, packet->millisecond));
        }
        if (taken != seenGeneration) {
            seenGeneration = taken;
            stepClock = kNoTime;
        }
        if (decodedForCapture && decodedForCapture != packet)
            decodedForCapture.reset();

        QElapsedTimer stopwatch;
        stopwatch.start();
        const Time time = packetTime(packet->date, packet->time, packet->millisecond);
        int width = 0;
        int height = 0;
        sourceSize(*packet, &width, &height);
        QByteArray payload;
        bool payloadReady = false;
        auto preparePayload = [&] {
            if (!payloadReady)
                payload = decodablePayload(*packet);
            payloadReady = true;
        };

        if (captureRequested.load() && !hasDecoder.load()) {
            // The decoder went away since the request: nothing can answer it.
            captureRequested.store(false);
        } else if (captureRequested.load() && !isThermal(*packet)) {
            captureRequested.store(false);
            preparePayload();
            deliverCapture(*packet, payload, width, height, decodedForCapture == packet);
            // A capture of the same packet again converts the same decode.
            decodedForCapture = packet;
        }

        Time pacedClock;
        if (!hidden && pace(time, taken, &pacedClock) == Pacing::Hold) {
            std::unique_lock<std::mutex> lock(queueLock);
            queueCondition.wait_for(lock, std::chrono::milliseconds(kPollMs), [&] {
                return stopping.load() || generation != taken || captureRequested.load();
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
        }

        preparePayload();
        const bool alreadyDecoded = decodedForCapture == packet;
        decodedForCapture.reset();
        VIDEOSTREAM stream;
        float temperatures[3] = {0, 0, 0};
        const bool gotPicture = decodePicture(*packet, payload, width, height, alreadyDecoded, &stream,
                                              temperatures);

        ChannelCallback lowWater;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            lowWater = lowWaterCallback;
        }
        if (lowWater)
            lowWater(channel);

        if (!gotPicture || hidden)
            continue;

        {
            std::lock_guard<std::mutex> lock(queueLock);
            // A flush or reset during the decode: the picture is stale.
            if (!isCurrent(taken))
                continue;
            // Past the bound: later pictures follow in the play direction.
            presentBound = kNoTime;
            presented.store(time);
            presentedUnit.store(packet->unitTime);
            handingOn = true;
            handingOnGeneration = taken;
        }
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
        const bool stepping = mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
        stepClock = stepping ? pacedClock : kNoTime;

        PUSHVIDEO video;
        video.site = site;
        video.channel = channel;
        video.pixels = stream.planes[0];
        video.width = stream.width;
        video.height = stream.height;
        video.date = packet->date;
        video.time = packet->time;
        video.millisecond = packet->millisecond;
        video.sourceWidth = width;
        video.sourceHeight = height;
        video.cameraName = packet->cameraName.toStdString();
        video.fps = packet->unitsPerSecond;
        video.byteSize = stream.byteSize;
        video.minTemperature = temperatures[0];
        video.maxTemperature = temperatures[1];
        video.meanTemperature = temperatures[2];

        const bool batch = exportMode.load() == 1;
        if (batch) {
            // Batch conversion: every picture, the callback before the writer.
            fps.store(packet->unitsPerSecond);
            if (siteInfo.videoCallback)
                siteInfo.videoCallback(&video, false);
            lastWidth = width;
            lastHeight = height;
        }
        {
            std::lock_guard<std::mutex> lock(exportLock);
            if (exporter)
                feedExporter(*packet, payload, stream, time);
        }
        if (!batch) {
            video.overlayMargins = overlayMarginsOf(*packet);
            video.kind = isThermal(*packet) ? 1 : 0;
            if (filePlayback.load())
                fps.store(video.fps);
            else
                paceLive(*packet, width, stopwatch.elapsed());
            if (siteInfo.videoCallback)
                siteInfo.videoCallback(&video, false);
            lastWidth = width;
            lastHeight = height;
        }
    }
}

CVideoDecodeItem::Pacing CVideoDecodeItem::pace(const Time &time, quint64 taken, Time *pacedClock)
{
    *pacedClock = kNoTime;
    // A conversion keeps its first pictures until its writer is there.
    if (awaitingExport.load())
        return Pacing::Hold;
    IPlaybackClock *playbackClock = clock.load();
    if (exportMode.load() != 0 || !filePlayback.load() || !playbackClock)
        return Pacing::Present;
    const int mode = playMode.load();
    if (displayMode.load() == 6)
        return mode == PLAY_MODE_PAUSE ? Pacing::Hold : Pacing::Present;

    // Before the clock: a step sets the clock first, then counts.
    const quint64 step = stepSerial.load();
    Time now = playbackClock->getClock();
    if (now.is_not_a_date_time() && !time.is_not_a_date_time()) {
        std::lock_guard<std::mutex> lock(queueLock);
        // Only a packet of the present queue may start the clock.
        if (!isCurrent(taken))
            return Pacing::Hold;
        playbackClock->setClock(time);
        now = time;
    }
    *pacedClock = now;
    if (mode >= PLAY_MODE_FORWARD && mode <= PLAY_MODE_STEP_BACKWARD) {
        std::lock_guard<std::mutex> lock(queueLock);
        if (isCurrent(taken))
            pending.store(time);
    }
    const bool comparable = !now.is_not_a_date_time() && !time.is_not_a_date_time();
    switch (mode) {
    case PLAY_MODE_FORWARD:
        return comparable && millisecondsBetween(time, now) > kPlayToleranceMs ? Pacing::Hold
                                                                                : Pacing::Present;
    case PLAY_MODE_REVERSE:
        return comparable && millisecondsBetween(now, time) > kPlayToleranceMs ? Pacing::Hold
                                                                                : Pacing::Present;
    case PLAY_MODE_STEP_FORWARD:
    case PLAY_MODE_STEP_BACKWARD: {
        // One picture per step: the clock stands still while stepping, and
        // with frames 33 ms apart the tolerance alone would let the next one
        // through as well.
        if (step != stepSerialSeen) {
            stepSerialSeen = step;
            stepClock = kNoTime;
        }
        if (!now.is_not_a_date_time() && now == stepClock)
            return Pacing::Hold;
        if (!comparable)
            return Pacing::Present;
        const qint64 ahead = mode == PLAY_MODE_STEP_FORWARD ? millisecondsBetween(time, now)
                                                            : millisecondsBetween(now, time);
        return ahead > kStepToleranceMs ? Pacing::Hold : Pacing::Present;
    }
    case PLAY_MODE_PAUSE:
        return Pacing::Hold;
    default:
        return Pacing::Present;
    }
}

void CVideoDecodeItem::ensureDecoder(const READVSTREAM &packet)
{
    const int kind = codecKindOf(packet);
    if (codec && !(packet.isKeyFrame && kind >= 0 && kind != codecKind))
        return;
    if (codec) {
        codec->close();
        destroyVCodec(&codec);
        codec = nullptr;
    }
    // Null when no decoder opens (an unknown codec kind): no pictures and no
    // captures then; the next packet tries again.
    codec = openVideoDecoder(settings.hardwareFirst, kind);
    codecKind = kind;
    hasDecoder.store(codec != nullptr);
    sourceSize(packet, &lastWidth, &lastHeight);
}

QByteArray CVideoDecodeItem::decodablePayload(const READVSTREAM &packet)
{
    QByteArray payload = packet.data.left(payloadLength(packet));
    if (!packet.isKeyFrame || packet.protectionType != kProtectedKeyFrame
        || payload.size() < kProtectedPrefixBytes || payload.startsWith(QByteArray("\0\0\0\1", 4)))
        return payload;
    // Our own copy: the queued packet stays as it came.
    blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(payload.data()), payload.size(), kProtectedPrefixBytes);
    return payload;
}

void CVideoDecodeItem::sourceSize(const READVSTREAM &packet, int *width, int *height) const
{
    *width = packet.width;
    *height = packet.height;
    // Recorders declare half the width for these two layouts.
    if (*width == 1280 && *height == 1440)
        *width = 2560;
    else if (*width == 960 && *height == 1080)
        *width = 1920;
}

void CVideoDecodeItem::scaledSize(int packetWidth, int packetHeight, int *width, int *height) const
{
    int shownWidth = 0;
    int shownHeight = 0;
    {
        std::lock_guard<std::mutex> lock(displayLock);
        shownWidth = displayWidth;
        shownHeight = displayHeight;
    }
    if (packetWidth <= 0 || packetHeight <= 0) {
        // No declared size to scale from: the decoded size.
        *width = 0;
        *height = 0;
    } else {
        int w = shownWidth != 0 && packetWidth >= shownWidth ? shownWidth : packetWidth;
        int h = shownHeight != 0 && packetHeight >= shownHeight ? shownHeight : packetHeight;
        // Keep the packet's aspect; integer arithmetic truncates exactly.
        if (shownHeight > shownWidth)
            h = static_cast<int>(qint64(w) * packetHeight / packetWidth);
        else
            w = static_cast<int>(qint64(h) * packetWidth / packetHeight);
        *width = w;
        *height = h;
    }
    if (settings.fixedDecodeSize) {
        *width = settings.fixedWidth;
        *height = settings.fixedHeight;
    } else if (minDecodeSize.load() && *width != 0) {
        *width = std::max(*width, 320);
        *height = std::max(*height, 240);
    }
}

void CVideoDecodeItem::deliverCapture(const READVSTREAM &packet, const QByteArray &payload, int width,
                                      int height, bool alreadyDecoded)
{
    VIDEOSTREAM stream;
    if (alreadyDecoded) {
        codec->convertLast(&stream, width, height);
    } else {
        ensureDecoder(packet);
        if (!codec)
            return;
        codec->setOutputSize(width, height);
        stream.data = reinterpret_cast<const uint8_t *>(payload.constData());
        stream.length = payload.size();
        stream.hevc = codecKindOf(packet) == 1 ? 1 : 0;
        codec->decodeScaled(&stream);
    }
    if (!stream.gotPicture || stream.width <= 0 || stream.height <= 0 || !siteInfo.videoCallback)
        return;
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
    siteInfo.videoCallback(&video, true);
}

bool CVideoDecodeItem::decodePicture(const READVSTREAM &packet, const QByteArray &payload, int width,
                                     int height, bool alreadyDecoded, VIDEOSTREAM *stream,
                                     float temperatures[3])
{
    if (isThermal(packet)) {
        if (!thermal) {
            thermal = std::make_unique<OCThermalImaging>();
            thermal->setSize(width, height);
        }
        uint8_t *picture = nullptr;
        double maxCelsius = 0, minCelsius = 0, meanCelsius = 0;
        if (!thermal->convert(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(), &picture,
                              width, height, &maxCelsius, &minCelsius, &meanCelsius))
            return false;
        stream->planes[0] = picture;
        stream->lineSizes[0] = width * 4;
        stream->width = width;
        stream->height = height;
        stream->gotPicture = 1;
        stream->byteSize = width * height * 4;
        temperatures[0] = static_cast<float>(minCelsius);
        temperatures[1] = static_cast<float>(maxCelsius);
        temperatures[2] = static_cast<float>(meanCelsius);
        return true;
    }

    ensureDecoder(packet);
    if (!codec)
        return false;
    bool fullSize = false;
    {
        std::lock_guard<std::mutex> lock(displayLock);
        fullSize = !scaleToDisplay;
    }
    // A writer gets the pictures at the packet's size.
    fullSize = fullSize || exporting.load();
    int outputWidth = width;
    int outputHeight = height;
    if (!fullSize)
        scaledSize(width, height, &outputWidth, &outputHeight);
    if (alreadyDecoded) {
        codec->convertLast(stream, outputWidth, outputHeight);
    } else {
        codec->setOutputSize(outputWidth, outputHeight);
        stream->data = reinterpret_cast<const uint8_t *>(payload.constData());
        stream->length = payload.size();
        stream->hevc = codecKindOf(packet) == 1 ? 1 : 0;
        codec->decodeScaled(stream);
    }
    return stream->gotPicture && stream->width > 0 && stream->height > 0 && stream->planes[0];
}

void CVideoDecodeItem::paceLive(const READVSTREAM &packet, int width, qint64 elapsedMs)
{
    capacity.store(width >= 3840 ? kFileCapacity : kLiveCapacity);
    if (packet.isKeyFrame)
        fps.store(meanFps(packet.unitsPerSecond, width != lastWidth));
    const int rate = fps.load();
    const double intervalMs = rate > 0 ? 20.0 * 30 / std::min(rate, 30) : 20.0;
    const qint64 wholeIntervalMs = static_cast<qint64>(intervalMs);
    const bool afterOverrun = paceOverrun;
    paceOverrun = elapsedMs > intervalMs;
    if (afterOverrun || elapsedMs >= wholeIntervalMs)
        return;
    std::unique_lock<std::mutex> lock(queueLock);
    queueCondition.wait_for(lock, std::chrono::milliseconds(wholeIntervalMs - elapsedMs),
                            [&] { return stopping.load(); });
}

int CVideoDecodeItem::meanFps(int value, bool reset)
{
    if (value == 0)
        return 0;
    if (reset)
        fpsHistory.clear();
    fpsHistory.push_back(value);
    while (fpsHistory.size() > 10)
        fpsHistory.erase(fpsHistory.begin());
    qint64 sum = 0;
    for (int sample : fpsHistory)
        sum += sample;
    return static_cast<int>(sum / static_cast<qint64>(fpsHistory.size()));
}

// Export files run at 30 at most.
static int exportRate(int unitsPerSecond)
{
    return unitsPerSecond >= 26 ? 30 : std::max(0, unitsPerSecond);
}

bool CVideoDecodeItem::startExport(const QString &path, int type, quint8 mode, int rate)
{
    std::lock_guard<std::mutex> lock(exportLock);
    // A picture decoded from now on waits for this lock to be fed.
    awaitingExport.store(false);
    releaseExporter();
    exportMode.store(mode);
    IExport *writer = nullptr;
    if (!createExport(&writer, type == IExport::TYPE_AVI ? IExport::TYPE_AVI : IExport::TYPE_MP4))
        return false;
    // Nothing measured yet (an export right after open): 0 lets the writer
    // take the rate of the recording from the first picture.
    if (rate <= 0)
        rate = std::max(0, fps.load());
    rate = exportRate(rate);
    EXPORTPARAMS params;
    params.path = path.toUtf8().toStdString();
    params.fps = rate;
    if (!writer->open(params)) {
        destroyExport(&writer);
        return false;
    }
    exporter = writer;
    exportPreviousTime = kNoTime;
    exporting.store(true);
    return true;
}

bool CVideoDecodeItem::stopExport()
{
    std::lock_guard<std::mutex> lock(exportLock);
    const bool kept = releaseExporter();
    exportMode.store(0);
    awaitingExport.store(false);
    return kept;
}

bool CVideoDecodeItem::isExporting()
{
    std::lock_guard<std::mutex> lock(exportLock);
    return exporter != nullptr && exporter->isOpen();
}

bool CVideoDecodeItem::releaseExporter()
{
    exporting.store(false);
    bool kept = true;
    if (exporter) {
        // A writer that is no longer open closed itself on a failed write.
        kept = exporter->isOpen() && exporter->close();
        destroyExport(&exporter);
        exporter = nullptr;
    }
    exportPreviousTime = kNoTime;
    std::vector<uint8_t>().swap(overlayPicture);
    return kept;
}

void CVideoDecodeItem::feedExporter(const READVSTREAM &packet, const QByteArray &payload,
                                    const VIDEOSTREAM &stream, const Time &time)
{
    const bool mp4 = exporter->type() == IExport::TYPE_MP4;
    const bool first = exportPreviousTime.is_not_a_date_time();
    EXPORTFRAME frame;
    frame.width = stream.width;
    frame.height = stream.height;
    frame.codec = codecKindOf(packet) == 1 ? 1 : 0;
    frame.fps = exportRate(packet.unitsPerSecond);
    if (!first && !time.is_not_a_date_time()) {
        const bool reverse = filePlayback.load() && playMode.load() == PLAY_MODE_REVERSE;
        const qint64 elapsed = reverse ? millisecondsBetween(exportPreviousTime, time)
                                       : millisecondsBetween(time, exportPreviousTime);
        frame.duration = static_cast<int>(std::clamp<qint64>(elapsed, 0, INT_MAX));
    }
    if (mp4) {
        // The deciphered packet: a protected key frame must not reach the file enciphered.
        frame.data = reinterpret_cast<const uint8_t *>(payload.constData());
        frame.length = payload.size();
    } else if (first) {
        frame.data = stream.planes[0];
        frame.length = stream.byteSize;
    } else {
        // The overlay goes into a copy: the screen gets the picture as decoded.
        overlayPicture.assign(stream.planes[0], stream.planes[0] + stream.byteSize);
        std::string name;
        {
            std::lock_guard<std::mutex> lock(displayLock);
            name = channelName;
        }
        drawExportOverlay(overlayPicture.data(), stream.width, stream.height, name, packet.date, packet.time);
        frame.data = overlayPicture.data();
        frame.length = stream.byteSize;
    }
    const bool written = exporter->writeFrame(frame);
    exportPreviousTime = written ? time : kNoTime;
}
