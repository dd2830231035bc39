// The decode step: the queue's head taken, paced against the clock, decoded
// and handed on; the last picture decoded unseen shown at the end of data.

#include "CVideoDecodeItem.h"

#include "IPlaybackClock.h"
#include "ISite.h"
#include "Packets.h"
#include "VideoStream.h"
#include "platform/Platform.h"

#include <QElapsedTimer>

#include <algorithm>

#include <chrono>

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
        // Before the look: an event during it ends the wait after it.
        const quint64 seenWakes = wakes.load();
        Wait wait = Wait::Clock;
        if (!hidden && !pace(time, taken, &pacedClock, &wait)) {
            if (wait == Wait::None)
                continue;
            std::unique_lock<std::mutex> lock(queueLock);
            const auto woken = [&] {
                return stopping.load() || generation != taken || captureRequested.load()
                       || shownCaptureAsked.load() || wakes.load() != seenWakes;
            };
            if (wait == Wait::Clock) {
                queueCondition.wait_for(lock, std::chrono::milliseconds(kPollMs), woken);
                continue;
            }
            if (woken())
                continue;
            standing = true;
            ++standCount;
            queueCondition.wait_for(lock, std::chrono::milliseconds(standingGuardMs.load()), woken);
            standing = false;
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
        // A conversion nobody watches that only copies packets makes no
        // pictures (but of a packet without a declared size, which only a
        // decode gives).
        const bool copyOnly = exportTap.mode() == 1 && exportTap.isCopyOnly() && !siteInfo.videoCallback
                              && !VideoDecodeStep::isThermal(*packet) && width > 0 && height > 0;
        // A hidden picture only leads up to the one to go on from: no RGBA.
        const bool unseen = hidden && !copyOnly && !VideoDecodeStep::isThermal(*packet);
        if (copyOnly) {
            VideoExportTap::packetPicture(width, height, &stream);
            // Decoded all the same, without a picture made of it: only the
            // decoder tells of damage inside a picture's data.
            decodeStep.decodeUnseen(*packet, payload, alreadyDecoded);
        } else if (unseen) {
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
        // Whole on the decoder's word and the stream's structure (none on a
        // thermal picture, nor on a packet the decoder took without a
        // picture yet).
        bool whole = true;
        const bool decoderDamaged = decodeStep.lastDecodeDamaged();
        if (!VideoDecodeStep::isThermal(*packet) && (copyOnly || unseen || gotPicture || decoderDamaged))
            whole = integrity.note(*packet, reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(),
                                   decoderDamaged, time, isBackwardPlay(), !hidden);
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
        const HandingOn handingOnGuard{*this};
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
            // The steps below answer what endOfDataStepsDue told so far.
            lateEndOfData = false;
            lock.unlock();
            fireEndOfData();
            lock.lock();
            runEndOfDataSteps(lock);
            endStepsRan = true;
            queueCondition.notify_all();
            // The channel ends before a paused seek's target: its last
            // picture is shown there (presentLastUnseen), then it waits.
            if (noMoreDataIn == generation && seekPictureDue && lastUnseen && lastUnseenTaken == generation
                && !more())
                return false;
            // Play waits for more as it always did: only a conversion is
            // told its end late (endOfDataStepsDue).
            if (exportTap.mode() != 1) {
                queueCondition.wait(lock, more);
                return false;
            }
            // The source's end of the channel may come after this one (the
            // reader left the file later): told then, the steps run.
            for (;;) {
                queueCondition.wait(lock, [&] { return more() || lateEndOfData; });
                if (!lateEndOfData || stopping.load())
                    break;
                runEndOfDataSteps(lock);
                lateEndOfData = false;
                if (more())
                    break;
            }
        }
        return false;
    }
    idle = false;
    endStepsRan = false;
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
    const HandingOn handingOnGuard{*this};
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
    // A step's picture answers the oldest step not yet answered.
    const int mode = playMode.load();
    if ((mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD)
        && answeredSerial.load() < stepSerial.load())
        answeredSerial.fetch_add(1);
    handingOn = true;
    handingOnGeneration = taken;
    return true;
}

bool CVideoDecodeItem::pace(const Time &time, quint64 taken, Time *pacedClock, Wait *wait)
{
    *wait = Wait::Clock;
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
        if (now.filePlayback && (now.playMode == PLAY_MODE_STEP_FORWARD || now.playMode == PLAY_MODE_STEP_BACKWARD)) {
            // A channel that shows nothing (it starts later, or ended
            // before) goes by the clock: the steps it was pressed are not
            // its own to answer.
            if (presented.load().is_not_a_date_time() && onScreenLocked().time.is_not_a_date_time()
                && !seekPictureDue)
                answeredSerial.store(std::max(answeredSerial.load(), now.stepSerial));
            now.stepOwed = answeredSerial.load() < now.stepSerial && isCurrent(taken);
        }
    }
    if (playbackClock && !now.awaitingExport) {
        now.clock = playbackClock->getClock();
        now.heldAfterShown = !presented.load().is_not_a_date_time() && playbackClock->isClockHeld();
    }
    now.stepHeld = heldBefore || stepHeld.load() || stepSerial.load() != now.stepSerial;
    const VideoPacer::Decision decision = pacer.decide(now);
    *pacedClock = decision.pacedClock;
    if (decision.startClock) {
        // Asked before the queue lock: the site asks its source.
        const Time start = playbackClock->clockStartFor(decision.clockStart);
        std::lock_guard<std::mutex> lock(queueLock);
        // Only a packet of the present queue may start the clock.
        if (!isCurrent(taken))
            return false;
        // Another channel started it since the look: the next look decides
        // on its value. Set over it, this packet's start would move the clock
        // on and let that channel's next picture through in the same step.
        if (!playbackClock->setClockIfUnset(start)) {
            *wait = Wait::None;
            return false;
        }
        // Started before this packet (the page's target lies before its
        // data): it waits for the clock like any later picture.
        if (start < decision.clockStart) {
            pending.store(time);
            tellNews();
            return false;
        }
    }
    // Standing still, only an event changes the answer: paused, stepping
    // (the site tells when it moves the clock), a conversion awaiting its
    // writer. Playing, the clock runs towards the packet.
    const bool still = now.awaitingExport
                       || (now.filePlayback && now.hasClock
                           && (now.playMode == PLAY_MODE_PAUSE || now.playMode == PLAY_MODE_STEP_FORWARD
                               || now.playMode == PLAY_MODE_STEP_BACKWARD));
    if (!decision.present && still)
        *wait = Wait::Event;
    if (decision.pending) {
        std::lock_guard<std::mutex> lock(queueLock);
        // Told only when it changes: a held packet is looked at again
        // every poll.
        if (isCurrent(taken) && pending.exchange(time) != time)
            tellNews();
    }
    return decision.present;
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
