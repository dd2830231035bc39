// The file site's playback clock, the control operations that steer the
// media source, the decode workers and the clock together, and the time
// queries.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "platform/Platform.h"

#include <QDate>
#include <QTime>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <chrono>

namespace pt = boost::posix_time;

namespace {

const pt::ptime kNoTime{boost::date_time::not_a_date_time};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

Fields split(const pt::ptime &t)
{
    Fields f;
    const auto date = t.date();
    const auto clock = t.time_of_day();
    f.year = int(date.year());
    f.month = int(date.month());
    f.day = int(date.day());
    f.hour = int(clock.hours());
    f.minute = int(clock.minutes());
    f.second = int(clock.seconds());
    f.millisecond = int(clock.fractional_seconds() / (pt::time_duration::ticks_per_second() / 1000));
    return f;
}

// The range the display frame accepts from a position query.
bool plausible(const Fields &f)
{
    return f.year >= 2000 && f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour >= 0
        && f.hour <= 23 && f.minute >= 0 && f.minute <= 60 && f.second >= 0 && f.second <= 60;
}

template <typename T>
void put(T *out, T value)
{
    if (out)
        *out = value;
}

bool later(const pt::ptime &a, const pt::ptime &b)
{
    return a > b;
}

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
    return m_clock.load();
}

void CSSFFileSite::setClock(const Time &time)
{
    std::lock_guard<std::recursive_mutex> lock(m_clockLock);
    m_clock.store(time);
}

void CSSFFileSite::advanceClock(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_clockLock);
    const Time now = m_clock.load();
    if (!now.is_not_a_date_time())
        m_clock.store(now + pt::milliseconds(milliseconds));
}

void CSSFFileSite::startClock()
{
    if (m_clockThread.joinable())
        return;
    m_clockStop.store(false);
    m_clockThread = std::thread([this] { runPlaybackClock(); });
}

void CSSFFileSite::stopClock()
{
    {
        std::lock_guard<std::mutex> lock(m_clockWaitLock);
        m_clockStop.store(true);
    }
    m_clockWake.notify_all();
    if (m_clockThread.joinable())
        m_clockThread.join();
}

void CSSFFileSite::runPlaybackClock()
{
    platform::setCurrentThreadPriority(platform::ThreadPriority::Highest);
    while (!m_clockStop.load()) {
        const int mode = m_playMode.load();
        if (mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD) {
            // The clock stands still while stepping; an emptied clock goes to
            // where the next step would go.
            if (getClock().is_not_a_date_time()) {
                stepClockToNext();
            }
        } else if (!getClock().is_not_a_date_time()) {
            int32_t speed = 0;
            speedForIndex(m_speedIndex.load(), &speed);
            advanceClock(int(double(speed) * kClockPassMs));
            resyncClock();
        }
        std::unique_lock<std::mutex> lock(m_clockWaitLock);
        m_clockWake.wait_for(lock, std::chrono::milliseconds(kClockPassMs), [this] { return m_clockStop.load(); });
    }
}

// Follows the decoders when the clock has drifted too far from the packet
// they wait on: the latest of them in reverse, else the earliest.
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
    if (target.is_not_a_date_time())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_clockLock);
    const Time now = m_clock.load();
    if (now.is_not_a_date_time())
        return;
    const qint64 apartMs = (target - now).total_milliseconds();
    if (apartMs > kResyncMs || apartMs < -kResyncMs) {
        m_clock.store(target);
        ++m_resyncs;
    }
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

void CSSFFileSite::setPresentBounds(bool reverse, const Time &from, bool fromPresented)
{
    forEachWorker([&](CVideoDecodeItem *item) { item->setPresentBound(from, reverse, fromPresented); });
}

void CSSFFileSite::leaveOldPosition(bool reverse, const Time &from, bool fromPresented)
{
    m_sourceMoving.store(true);
    // Once nothing new can arrive: the workers' last pictures are final.
    setPresentBounds(reverse, from, fromPresented);
    flushDecodeItems();
    flushAudioQueue();
    awaitStalePictures();
}

// Bounded: a picture callback that never returns must not hang the caller.
void CSSFFileSite::awaitStalePictures()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStaleWaitMs);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        for (;;) {
            bool stale = false;
            {
                std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
                const CVideoDecodeItem *item = worker(channel);
                stale = item != nullptr && item->isPresentingStale();
            }
            if (!stale || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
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

void CSSFFileSite::reposition(bool reverse, int playMode)
{
    Position at;
    const bool known = currentPosition(&at);
    if (known)
        readersCover(reverse, &at);
    leaveOldPosition(reverse, known ? unshownFrom(reverse, at.time) : kNoTime, true);
    if (IMediaSource *src = source()) {
        const Fields f = known ? split(at.time) : Fields();
        if (reverse)
            src->playReverse(at.unitTime, f.year, f.month, f.day, f.hour, f.minute, f.second);
        else
            src->playForward(at.unitTime, f.year, f.month, f.day, f.hour, f.minute, f.second);
    }
    m_sourceMoving.store(false);
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = Position();
    }
    setClock(kNoTime);
    m_speedIndex.store(reverse ? SPEED_INDEX_NORMAL - 2 : SPEED_INDEX_NORMAL);
    m_playMode.store(playMode);
    applyPlayMode();
}

void CSSFFileSite::stepForward()
{
    const int mode = m_playMode.load();
    if (source() != nullptr && mode != PLAY_MODE_FORWARD && mode != PLAY_MODE_STEP_FORWARD) {
        // Straight into stepping: a detour through forward play would let
        // several pictures through before the step takes hold.
        reposition(false, PLAY_MODE_STEP_FORWARD);
        return;
    }
    m_playMode.store(PLAY_MODE_STEP_FORWARD);
    stepClockToNext();
    beginStep();
    applyPlayMode();
}

void CSSFFileSite::stepBackward()
{
    const int mode = m_playMode.load();
    if (source() != nullptr && mode != PLAY_MODE_REVERSE && mode != PLAY_MODE_STEP_BACKWARD) {
        reposition(true, PLAY_MODE_STEP_BACKWARD);
        return;
    }
    // The mode first, as in stepForward: the next position is chosen by the
    // stepping rule, also for the first step out of reverse play.
    m_playMode.store(PLAY_MODE_STEP_BACKWARD);
    stepClockToNext();
    beginStep();
    applyPlayMode();
}

void CSSFFileSite::stepClockToNext()
{
    int y, mo, d, h, mi, s, ms, unit;
    if (getNextPosition(&y, &mo, &d, &h, &mi, &s, &ms, &unit)) {
        std::lock_guard<std::mutex> lock(m_positionLock);
        setClock(m_playPosition.time);
    }
}

int CSSFFileSite::setSpeed(int speedIndex, bool isDst)
{
    if (!isValidSpeedIndex(speedIndex))
        return -1;
    const int previous = m_speedIndex.load();
    IMediaSource *src = source();
    if (src && needsRepositioning(previous, speedIndex)) {
        Position at;
        if (!currentPosition(&at))
            return -2;
        readersCover(speedIndex < SPEED_INDEX_PAUSE, &at);
        const Fields f = split(at.time);
        const bool reverse = speedIndex < SPEED_INDEX_PAUSE;
        leaveOldPosition(reverse, unshownFrom(reverse, at.time), true);
        src->setSpeed(speedIndex, 0, f.year, f.month, f.day, f.hour, f.minute, f.second, isDst);
        m_sourceMoving.store(false);
    }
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
    return 0;
}

void CSSFFileSite::seek(int year, int month, int day, int hour, int minute, int second, bool)
{
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return;
    m_info.startDate = year * 10000 + month * 100 + day;
    m_info.startTime = hour * 10000 + minute * 100 + second;

    stopClock();
    const Time target = pt::ptime(boost::gregorian::date(year, month, day),
                                  pt::hours(hour) + pt::minutes(minute) + pt::seconds(second));
    // The readers start at the key frame at or before the target: the
    // pictures before it are only decoded.
    int direction = SOURCE_DIRECTION_FORWARD;
    if (IMediaSource *src = source())
        src->getDirection(&direction);
    // Before the readers move: a flush after them would throw away the
    // first key frame at the new position.
    leaveOldPosition(direction == SOURCE_DIRECTION_REVERSE, target, false);
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = Position();
        m_seekTime = target;
    }
    setClock(kNoTime);
    // Paused, the new place still shows: its first picture comes as a step
    // forward would bring it, and the site stays still there.
    if (m_playMode.load() == PLAY_MODE_PAUSE) {
        m_playMode.store(PLAY_MODE_STEP_FORWARD);
        beginStep();
        applyPlayMode();
    }
    if (IMediaSource *src = source())
        src->seekTo(year, month, day, hour, minute, second);
    m_sourceMoving.store(false);
    if (!m_stopped.load())
        startClock();
}

void CSSFFileSite::onSourceReset()
{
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

// ---------------------------------------------------------------- queries

CSSFFileSite::Position CSSFFileSite::presentedPosition(Pick pick)
{
    Position chosen;
    if (m_stopped.load())
        return chosen;
    const quint64 mask = m_info.channelMask;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(mask & (quint64(1) << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        const CVideoDecodeItem *item = worker(channel);
        if (item == nullptr)
            continue;
        const Time presented = item->presentedTime();
        if (presented.is_not_a_date_time())
            continue;
        if (chosen.time.is_not_a_date_time()
            || (pick == Pick::Latest ? later(presented, chosen.time) : later(chosen.time, presented))) {
            chosen.time = presented;
            chosen.unitTime = item->presentedUnitTime();
        }
    }
    return chosen;
}

bool CSSFFileSite::publishPosition(const Position &position, int *year, int *month, int *day, int *hour,
                                   int *minute, int *second, int *millisecond, int *unitTime)
{
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = position;
    }
    if (position.time.is_not_a_date_time())
        return false;
    std::lock_guard<std::mutex> siteLock(m_siteLock);
    if (source() == nullptr || m_stopped.load())
        return false;
    const Fields f = split(position.time);
    put(year, f.year);
    put(month, f.month);
    put(day, f.day);
    put(hour, f.hour);
    put(minute, f.minute);
    put(second, f.second);
    put(millisecond, f.millisecond);
    put(unitTime, position.unitTime);
    return plausible(f);
}

bool CSSFFileSite::currentPosition(Position *out)
{
    const int mode = m_playMode.load();
    const Position presented = presentedPosition(
        mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_FORWARD ? Pick::Latest : Pick::Earliest);
    if (!presented.time.is_not_a_date_time()) {
        *out = presented;
        return true;
    }
    out->time = startTime();
    out->unitTime = 0;
    return !out->time.is_not_a_date_time();
}

CSSFFileSite::Time CSSFFileSite::startTime() const
{
    const int date = m_info.startDate;
    const int time = m_info.startTime;
    if (!QDate::isValid(date / 10000, date / 100 % 100, date % 100)
        || !QTime::isValid(time / 10000, time / 100 % 100, time % 100))
        return kNoTime;
    return pt::ptime(boost::gregorian::date(date / 10000, date / 100 % 100, date % 100),
                     pt::hours(time / 10000) + pt::minutes(time / 100 % 100) + pt::seconds(time % 100));
}

CSSFFileSite::Time CSSFFileSite::unshownFrom(bool reverse, const Time &at) const
{
    const Time start = startTime();
    return !reverse && !start.is_not_a_date_time() && start < at ? start : at;
}

void CSSFFileSite::readersCover(bool reverse, Position *at)
{
    const Position behind = presentedPosition(reverse ? Pick::Latest : Pick::Earliest);
    if (!behind.time.is_not_a_date_time())
        at->time = behind.time;
}

bool CSSFFileSite::getPlayTime(int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    const Position p = presentedPosition(m_playMode.load() == PLAY_MODE_FORWARD ? Pick::Latest : Pick::Earliest);
    return publishPosition(p, year, month, day, hour, minute, second, nullptr, nullptr);
}

bool CSSFFileSite::getPlayDateTime(int *yyyymmdd, int *hhmmss)
{
    int y, mo, d, h, mi, s;
    if (!getPlayTime(&y, &mo, &d, &h, &mi, &s))
        return false;
    put(yyyymmdd, y * 10000 + mo * 100 + d);
    put(hhmmss, h * 10000 + mi * 100 + s);
    return true;
}

bool CSSFFileSite::getChannelPlayTime(int channel, int *year, int *month, int *day, int *hour, int *minute,
                                      int *second)
{
    Position p;
    if (channel >= 0 && channel < kChannelCount && !m_stopped.load()
        && (m_info.channelMask & (quint64(1) << channel))) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (const CVideoDecodeItem *item = worker(channel)) {
            p.time = item->presentedTime();
            p.unitTime = item->presentedUnitTime();
        }
    }
    return publishPosition(p, year, month, day, hour, minute, second, nullptr, nullptr);
}

bool CSSFFileSite::getChannelPlayDateTime(int channel, int *yyyymmdd, int *hhmmss)
{
    int y, mo, d, h, mi, s;
    if (!getChannelPlayTime(channel, &y, &mo, &d, &h, &mi, &s))
        return false;
    put(yyyymmdd, y * 10000 + mo * 100 + d);
    put(hhmmss, h * 10000 + mi * 100 + s);
    return true;
}

bool CSSFFileSite::getPlayPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                   int *millisecond, int *unitTime)
{
    const int mode = m_playMode.load();
    const Position p = presentedPosition(
        mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_FORWARD ? Pick::Latest : Pick::Earliest);
    return publishPosition(p, year, month, day, hour, minute, second, millisecond, unitTime);
}

bool CSSFFileSite::getNextPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                   int *millisecond, int *unitTime)
{
    // Stepping forward goes to the channel furthest behind, stepping back to
    // the one furthest ahead; a channel with nothing pending cannot step.
    const int mode = m_playMode.load();
    const bool furthestAhead = mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
    Position next;
    Time chosenPresented = kNoTime;
    if (!m_stopped.load()) {
        const quint64 mask = m_info.channelMask;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (!(mask & (quint64(1) << channel)))
                continue;
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            const CVideoDecodeItem *item = worker(channel);
            if (item == nullptr)
                continue;
            const Time presented = item->presentedTime();
            const Time pending = item->pendingTime();
            if (presented.is_not_a_date_time() || pending.is_not_a_date_time())
                continue;
            if (chosenPresented.is_not_a_date_time()
                || (furthestAhead ? later(presented, chosenPresented) : later(chosenPresented, presented))) {
                chosenPresented = presented;
                next.time = pending;
                next.unitTime = item->presentedUnitTime();
            }
        }
    }
    return publishPosition(next, year, month, day, hour, minute, second, millisecond, unitTime);
}

bool CSSFFileSite::getSeekTime(int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    Time seekTime;
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        seekTime = m_seekTime;
    }
    if (seekTime.is_not_a_date_time())
        return false;
    const Fields f = split(seekTime);
    put(year, f.year);
    put(month, f.month);
    put(day, f.day);
    put(hour, f.hour);
    put(minute, f.minute);
    put(second, f.second);
    return true;
}

bool CSSFFileSite::getRecordStartTime(int *yyyymmdd, int *hhmmss)
{
    IMediaSource *src = source();
    return src != nullptr && src->getStartTime(yyyymmdd, hhmmss);
}

bool CSSFFileSite::getRecordEndTime(int *yyyymmdd, int *hhmmss)
{
    IMediaSource *src = source();
    return src != nullptr && src->getEndTime(yyyymmdd, hhmmss);
}
