// The file site's clock passes (SitePlaybackClock runs them) and the
// control operations that steer the media source, the decode workers and the
// clock together. The time queries are in CSSFFileSiteTime.cpp.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "SiteTimeFields.h"

#include <QDate>
#include <QTime>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <chrono>

namespace pt = boost::posix_time;
using namespace sitetime;

namespace {

// Repositioning is needed unless the change stays among the reverse speeds
// or among the fast-forward speeds.
bool needsRepositioning(int from, int to)
{
    const bool bothReverse = from < SPEED_INDEX_PAUSE && to < SPEED_INDEX_PAUSE;
    const bool bothFast = from > SPEED_INDEX_NORMAL && to > SPEED_INDEX_NORMAL;
    return !(bothReverse || bothFast);
}

} // namespace

// ---------------------------------------------------------------- clock

CSSFFileSite::Time CSSFFileSite::getClock() const
{
    return m_clock.get();
}

void CSSFFileSite::setClock(const Time &time)
{
    m_clock.set(time);
}

void CSSFFileSite::startClock()
{
    m_clock.start([this] { clockPass(); }, kClockPassMs);
}

void CSSFFileSite::stopClock()
{
    m_clock.stop();
}

void CSSFFileSite::clockPass()
{
    endExportsOfEndedSources();
    tellReachedNotices();
    const int mode = m_playMode.load();
    if (mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD) {
        // The clock stands still while stepping; an emptied clock goes to
        // where the next step would go, unless a picture started it since:
        // moving it then would let that channel present a second picture.
        if (getClock().is_not_a_date_time())
            stepClockToNext(true);
    } else if (!getClock().is_not_a_date_time() && !isSeekSettling()) {
        int32_t speed = 0;
        speedForIndex(m_speedIndex.load(), &speed);
        m_clock.advance(int(double(speed) * kClockPassMs));
        resyncClock();
    }
}

// The target is the latest pending packet of the decoders in reverse, else
// the earliest.
void CSSFFileSite::resyncClock()
{
    const bool reverse = m_reverse.load() != 0;

    Time target = kNoTime;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        const CVideoDecodeItem *item = worker(channel);
        if (item == nullptr)
            continue;
        const Time pending = item->pendingTime();
        if (pending.is_not_a_date_time())
            continue;
        if (target.is_not_a_date_time() || (reverse ? later(pending, target) : later(target, pending)))
            target = pending;
    }
    // Playing on at x1 from an open or a seek, only a stretch where no
    // channel has data is skipped: a channel whose next picture is not
    // decoded yet (its reader or decoder behind on a busy machine) is no
    // hole, and a later channel's picture must not take the page past it.
    const Time now = getClock();
    IMediaSource *src = source();
    if (!reverse && m_clockFromTarget.load() && m_speedIndex.load() == SPEED_INDEX_NORMAL
        && !target.is_not_a_date_time() && !now.is_not_a_date_time() && src != nullptr) {
        const Fields f = sitetime::split(now);
        int date = 0, time = 0;
        if (src->firstDataFrom(f.year * 10000 + f.month * 100 + f.day, f.hour * 10000 + f.minute * 100 + f.second,
                               &date, &time)) {
            const Time first = CVideoDecodeItem::packetTime(date, time, 0);
            if (!first.is_special() && first < target)
                target = first;
        }
    }
    if (m_clock.resyncTo(target, kResyncMs))
        ++m_resyncs;
}

// ---------------------------------------------------------------- workers

template <typename F>
void CSSFFileSite::forEachWorker(F &&f)
{
    if (m_stopped.load())
        return;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel))
            f(item);
    }
}

void CSSFFileSite::flushDecodeItems()
{
    if (m_stopped.load())
        return;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        bool wasHeld = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            CVideoDecodeItem *item = worker(channel);
            if (item == nullptr)
                continue;
            item->resetPresented();
            wasHeld = !item->isReadingEnabled();
            item->flush();
            item->setReadingEnabled(true);
        }
        // After the channel lock: the source lock may be held by a delivery
        // that waits for it.
        if (wasHeld) {
            if (IMediaSource *src = source())
                src->setChannelReady(channel, true);
        }
    }
}

void CSSFFileSite::setPresentBounds(bool reverse, const Time &from, bool fromPresented, bool fromExclusive,
                                    quint64 newPlace, bool fromScreen)
{
    forEachWorker([&](CVideoDecodeItem *item) {
        item->setPresentBound(from, reverse, fromPresented, fromExclusive, newPlace, fromScreen);
    });
}

void CSSFFileSite::leaveOldPosition(bool reverse, const Time &from, bool fromPresented, bool fromExclusive,
                                    quint64 newPlace, bool fromScreen)
{
    {
        std::lock_guard<std::mutex> lock(m_movingLock);
        m_movingCaller = std::this_thread::get_id();
        m_sourceMoving.store(true);
    }
    dropHeldNotices();
    // Once nothing new can arrive: the workers' last pictures are final.
    setPresentBounds(reverse, from, fromPresented, fromExclusive, newPlace, fromScreen);
    flushDecodeItems();
    flushAudioQueue();
    awaitStalePictures();
}

void CSSFFileSite::endSourceMove()
{
    std::lock_guard<std::mutex> lock(m_movingLock);
    m_movingCaller = std::thread::id();
    m_sourceMoving.store(false);
}

void CSSFFileSite::tellWorkerNews()
{
    {
        std::lock_guard<std::mutex> lock(m_workerNewsLock);
        ++m_workerNewsCount;
    }
    m_workerNews.notify_all();
}

// Woken by the workers' news; a worker that tells nothing for
// kStuckWorkerMs (a picture callback that never returns) does not hang the
// caller.
void CSSFFileSite::awaitWorkers(bool (*busy)(const CVideoDecodeItem &))
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStuckWorkerMs);
    std::unique_lock<std::mutex> news(m_workerNewsLock);
    for (;;) {
        const quint64 seen = m_workerNewsCount;
        news.unlock();
        bool waiting = false;
        for (int channel = 0; channel < kChannelCount && !waiting && !m_stopped.load(); ++channel) {
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            const CVideoDecodeItem *item = worker(channel);
            waiting = item != nullptr && busy(*item);
        }
        news.lock();
        if (!waiting)
            return;
        if (!m_workerNews.wait_until(news, giveUp, [&] { return m_workerNewsCount != seen; })) {
            ++m_givenUpWaits;
            return;
        }
    }
}

void CSSFFileSite::awaitStalePictures()
{
    awaitWorkers([](const CVideoDecodeItem &item) { return item.isPresentingStale(); });
}

bool CSSFFileSite::screenLags()
{
    bool lags = false;
    forEachWorker([&](CVideoDecodeItem *item) { lags = lags || item->isScreenBehind(); });
    return lags;
}

void CSSFFileSite::awaitRepositionedPackets()
{
    if (!m_stopped.load())
        awaitWorkers([](const CVideoDecodeItem &item) { return item.isAwaitingNextPicture(); });
}

void CSSFFileSite::holdStep()
{
    forEachWorker([](CVideoDecodeItem *item) { item->holdForStep(); });
}

void CSSFFileSite::beginStep()
{
    forEachWorker([](CVideoDecodeItem *item) { item->nextStep(); });
}

void CSSFFileSite::applyPlayMode()
{
    const int mode = m_playMode.load();
    forEachWorker([mode](CVideoDecodeItem *item) { item->setPlayMode(mode); });
}

// ---------------------------------------------------------------- control

void CSSFFileSite::pause()
{
    if (IMediaSource *src = source())
        src->pause();
    m_playMode.store(PLAY_MODE_PAUSE);
    m_speedIndex.store(SPEED_INDEX_PAUSE);
    applyPlayMode();
}

void CSSFFileSite::resume()
{
    if (IMediaSource *src = source()) {
        src->resume();
        int direction = SOURCE_DIRECTION_FORWARD;
        int index = SPEED_INDEX_NORMAL;
        src->getDirection(&direction);
        src->getSpeedIndex(&index);
        // Anything but x1 forward at the source: reposition at x1 forward.
        if (direction != SOURCE_DIRECTION_FORWARD || index > SPEED_INDEX_NORMAL) {
            playForward();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_speedIndex.store(SPEED_INDEX_NORMAL);
    m_playMode.store(PLAY_MODE_FORWARD);
    applyPlayMode();
}

void CSSFFileSite::playForward()
{
    reposition(false, PLAY_MODE_FORWARD);
}

void CSSFFileSite::playReverse()
{
    reposition(true, PLAY_MODE_REVERSE);
}

CSSFFileSite::Time CSSFFileSite::clockStartFor(const Time &packetStart)
{
    if (packetStart.is_special() || !m_clockFromTarget.load() || m_playMode.load() != PLAY_MODE_FORWARD)
        return packetStart;
    IMediaSource *src = source();
    int date = 0, time = 0;
    if (src == nullptr || !src->firstDataFrom(m_clockTargetDate.load(), m_clockTargetTime.load(), &date, &time))
        return packetStart;
    const Time first = CVideoDecodeItem::packetTime(date, time, 0)
                       - boost::posix_time::milliseconds(CVideoDecodeItem::kPlayToleranceMs);
    return !first.is_special() && first < packetStart ? first : packetStart;
}

void CSSFFileSite::reposition(bool reverse, int playMode)
{
    m_clockFromTarget.store(false);
    Position at;
    const bool known = currentPosition(&at);
    // A step forward goes past the pictures on screen: a channel still on
    // its way to a paused seek's picture goes on after the earliest shown,
    // with the others, instead of making the step its seek picture.
    const bool stepPastShown = playMode == PLAY_MODE_STEP_FORWARD && known
                               && !presentedPosition(Pick::Earliest).time.is_not_a_date_time();
    // Steps and turns go on from the picture on screen, which a busy window
    // shows after those handed on.
    const bool stepping = playMode == PLAY_MODE_STEP_FORWARD || playMode == PLAY_MODE_STEP_BACKWARD;
    if (known) {
        readersCover(reverse, &at, true);
        rememberRepositioning(at);
    }
    leaveOldPosition(reverse, known ? (stepPastShown ? at.time : unshownFrom(reverse, at.time)) : kNoTime, true,
                     stepPastShown, 0, true);
    // The new mode and an empty clock before the readers move: the workers
    // pace the new position's first packets by it. Emptied after them, the
    // clock of a step would be moved on to the next packet, showing two.
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = Position();
    }
    setClock(kNoTime);
    // A step leaves the site standing: its speed says pause, and the next
    // speed change starts from there.
    m_speedIndex.store(stepping ? SPEED_INDEX_PAUSE : reverse ? SPEED_INDEX_NORMAL - 2 : SPEED_INDEX_NORMAL);
    m_reverse.store(reverse ? 1 : 0);
    m_playMode.store(playMode);
    applyPlayMode();
    // A step that repositions chooses as every step does, by the pictures
    // on screen: held until each channel knows its next picture, or the
    // first worker to pace would set the clock and choose for all.
    if (stepping)
        holdStep();
    if (IMediaSource *src = source()) {
        const Fields f = known ? split(at.time) : Fields();
        if (reverse)
            src->playReverse(at.unitTime, f.year, f.month, f.day, f.hour, f.minute, f.second);
        else
            src->playForward(at.unitTime, f.year, f.month, f.day, f.hour, f.minute, f.second);
    }
    endSourceMove();
    if (stepping) {
        awaitRepositionedPackets();
        stepClockToNext();
        // The repositioning's own step, counted by every worker.
        beginStep();
    }
}

void CSSFFileSite::stepForward()
{
    const int mode = m_playMode.load();
    IMediaSource *src = source();
    // The readers must go forward picture by picture: after reverse play a
    // paused seek leaves them reading backwards, and fast play hops.
    int direction = SOURCE_DIRECTION_FORWARD;
    if (src != nullptr)
        src->getDirection(&direction);
    bool stepsForward = (mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_FORWARD)
                        && direction == SOURCE_DIRECTION_FORWARD && m_speedIndex.load() <= SPEED_INDEX_NORMAL;
    // A channel still on its way to a paused seek's picture goes on with
    // the others, after the earliest picture shown, not to its seek picture.
    if (stepsForward && !presentedPosition(Pick::Earliest).time.is_not_a_date_time())
        forEachWorker([&](CVideoDecodeItem *item) { stepsForward = stepsForward && !item->isAwaitingSeekPicture(); });
    // Playing, the step goes on from the picture a tile shows, which the
    // readers have passed when the tile lags.
    if (stepsForward && mode == PLAY_MODE_FORWARD && screenLags())
        stepsForward = false;
    if (src != nullptr && !stepsForward) {
        // Straight into stepping: a detour through forward play would let
        // several pictures through before the step takes hold.
        reposition(false, PLAY_MODE_STEP_FORWARD);
        return;
    }
    m_playMode.store(PLAY_MODE_STEP_FORWARD);
    m_speedIndex.store(SPEED_INDEX_PAUSE);
    // The workers step before the clock moves: played on, a worker would
    // show a picture by play's tolerance as the clock moves, then the
    // step's own. Nothing is awaited: each worker counts the step and
    // answers it with its next picture, however late it comes to it.
    applyPlayMode();
    holdStep();
    stepClockToNext();
    beginStep();
}

void CSSFFileSite::stepBackward()
{
    const int mode = m_playMode.load();
    // Playing back, as forward: from the picture a lagging tile shows.
    if (source() != nullptr
        && ((mode != PLAY_MODE_REVERSE && mode != PLAY_MODE_STEP_BACKWARD)
            || (mode == PLAY_MODE_REVERSE && screenLags()))) {
        reposition(true, PLAY_MODE_STEP_BACKWARD);
        return;
    }
    // The mode first, as in stepForward: the next position is chosen by the
    // stepping rule, also for the first step out of reverse play.
    m_playMode.store(PLAY_MODE_STEP_BACKWARD);
    m_speedIndex.store(SPEED_INDEX_PAUSE);
    applyPlayMode();
    holdStep();
    stepClockToNext();
    beginStep();
}

void CSSFFileSite::stepClockToNext(bool onlyIfUnset)
{
    int y, mo, d, h, mi, s, ms, unit;
    bool moved = false;
    if (getNextPosition(&y, &mo, &d, &h, &mi, &s, &ms, &unit)) {
        std::lock_guard<std::mutex> lock(m_positionLock);
        if (onlyIfUnset) {
            moved = m_clock.setIfUnset(m_playPosition.time);
        } else {
            setClock(m_playPosition.time);
            moved = true;
        }
    } else if (!onlyIfUnset) {
        // No channel's next picture is known yet (all still decoding or
        // handing on under load): left standing, the clock would hold every
        // channel on the picture it shows. Emptied, the first next picture
        // sets it, or the clock pass does once one is known.
        setClock(kNoTime);
        moved = true;
    }
    // Workers standing still wait for news, not for the clock. Outside the
    // position lock, which nests inside nothing.
    if (moved)
        forEachWorker([](CVideoDecodeItem *item) { item->clockMoved(); });
}

int CSSFFileSite::setSpeed(int speedIndex, bool isDst)
{
    if (!isValidSpeedIndex(speedIndex))
        return -1;
    // From now on the page plays on from where it is, not from a target.
    if (speedIndex != m_speedIndex.load())
        m_clockFromTarget.store(false);
    const int previous = m_speedIndex.load();
    const auto applySpeed = [&] {
        m_speedIndex.store(speedIndex);
        if (speedIndex > SPEED_INDEX_PAUSE) {
            m_playMode.store(PLAY_MODE_FORWARD);
            m_reverse.store(0);
        } else if (speedIndex < SPEED_INDEX_PAUSE) {
            m_playMode.store(PLAY_MODE_REVERSE);
            m_reverse.store(1);
        } else {
            m_playMode.store(PLAY_MODE_PAUSE);
            m_reverse.store(0);
        }
        applyPlayMode();
    };
    IMediaSource *src = source();
    if (src && needsRepositioning(previous, speedIndex)) {
        Position at;
        if (!currentPosition(&at))
            return -2;
        // From the picture on screen, as a step goes on.
        readersCover(speedIndex < SPEED_INDEX_PAUSE, &at, true);
        rememberRepositioning(at);
        const Fields f = split(at.time);
        const bool reverse = speedIndex < SPEED_INDEX_PAUSE;
        leaveOldPosition(reverse, unshownFrom(reverse, at.time), true, false, 0, true);
        // The new mode before the readers move: paced by the old direction,
        // the new one's pictures are all due at once (a turn to reverse
        // showed every key frame back to the start in a moment).
        applySpeed();
        src->setSpeed(speedIndex, 0, f.year, f.month, f.day, f.hour, f.minute, f.second, isDst);
        endSourceMove();
        return 0;
    }
    applySpeed();
    return 0;
}

void CSSFFileSite::seek(int year, int month, int day, int hour, int minute, int second, bool)
{
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return;
    m_info.startDate = year * 10000 + month * 100 + day;
    m_info.startTime = hour * 10000 + minute * 100 + second;
    m_clockFromTarget.store(false);
    m_clockTargetDate.store(m_info.startDate);
    m_clockTargetTime.store(m_info.startTime);
    m_clockFromTarget.store(true);

    stopClock();
    const Time target = pt::ptime(boost::gregorian::date(year, month, day),
                                  pt::hours(hour) + pt::minutes(minute) + pt::seconds(second));
    // The readers start at the key frame at or before the target: the
    // pictures before it are only decoded.
    int direction = SOURCE_DIRECTION_FORWARD;
    if (IMediaSource *src = source())
        src->getDirection(&direction);
    // Paused (or stepping), the sought place shows by its picture at the
    // target, however the site came to stand: the pause button leaves the
    // readers in the direction and speed they played at, the speed control
    // at 7 leaves them reading too, backward after reverse play. Such
    // readers go forward at x1 from the key frame before the target (and a
    // channel that ends before it, from its last key frame: its last
    // picture shows there).
    const int mode = m_playMode.load();
    const bool paused = mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
    // The new place is told with the flush below, in one step per worker: a
    // picture of the old place still handed on meanwhile carries the old
    // one, and the receiver, which counts its seek as this call begins,
    // does not take it for one of the new place. Told apart from the flush,
    // a packet of the old place taken between them would carry the new one.
    const quint64 place = m_place.fetch_add(1) + 1;
    // Before the readers move: a flush after them would throw away the
    // first key frame at the new position.
    leaveOldPosition(!paused && direction == SOURCE_DIRECTION_REVERSE, target, false, false, place);
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = Position();
        m_repositionedAt = Position();
        m_seekTime = target;
    }
    setClock(kNoTime);
    // Paused, the new place still shows: its first picture comes as a step
    // forward would bring it, and the site stays still there.
    if (paused) {
        m_reverse.store(0);
        m_playMode.store(PLAY_MODE_STEP_FORWARD);
        beginStep();
        applyPlayMode();
    }
    if (IMediaSource *src = source()) {
        if (paused)
            src->seekPaused(year, month, day, hour, minute, second);
        else
            src->seekTo(year, month, day, hour, minute, second);
    }
    endSourceMove();
    beginSeekSettling();
    if (!m_stopped.load())
        startClock();
}

void CSSFFileSite::onSourceReset()
{
    m_clockFromTarget.store(false);
    flushDecoders();
    setClock(kNoTime);
    forEachWorker([](CVideoDecodeItem *item) { item->resetPresented(); });
}

void CSSFFileSite::getPlayMode(int *mode)
{
    put(mode, m_playMode.load());
}

void CSSFFileSite::getSpeedIndex(int *speedIndex)
{
    put(speedIndex, m_speedIndex.load());
}
