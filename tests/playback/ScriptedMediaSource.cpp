/*
 * Plays a fixed script of media units and status events to registered callbacks from a thread of
 * its own, while tests steer when delivery pauses and which calls block. open() stores the
 * callbacks, start() launches run(), and stop() followed by close() ends it. Two locks divide the
 * work: stateLock guards the script position and hold flags, while deliveryLock is held across
 * each callback, so a seek or channel removal waits for the callback in progress. Where both are
 * needed, deliveryLock is taken first.
 */
#include "ScriptedMediaSource.h"

#include "Packets.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>

namespace sitetest {

namespace pt = boost::posix_time;

// Channels all begin ready. Unit channel numbers must lie in 0..channels-1, because mayDeliver()
// indexes the ready flags without a check, and below 64 to fit the removal mask.
ScriptedMediaSource::ScriptedMediaSource(std::vector<Unit> units, std::vector<Status> statuses, int channels)
    : units(std::move(units)), statuses(std::move(statuses)), channelCount(channels), ready(size_t(channels), true)
{
}

// The order matters: close() joins the thread, which leaves its loop only once stop() has set the
// flag.
ScriptedMediaSource::~ScriptedMediaSource()
{
    stop();
    close();
}

// Has a lock of its own, so logging never waits for a delivery. Callers log on entry, so a
// finishChannel() that is still blocked already shows in the log.
void ScriptedMediaSource::record(const std::string &call)
{
    std::lock_guard<std::mutex> lock(callLock);
    callLog.push_back(call);
}

std::vector<std::string> ScriptedMediaSource::calls() const
{
    std::lock_guard<std::mutex> lock(callLock);
    return callLog;
}

// Matches the whole entry including its arguments, such as "finishChannel 2" or "setChannelReady 1
// 0".
bool ScriptedMediaSource::wasCalled(const std::string &call) const
{
    const auto all = calls();
    return std::find(all.begin(), all.end(), call) != all.end();
}

// Turns true as soon as the last item is picked, possibly while its callback still runs;
// deliveredAll() also waits for that callback to return.
bool ScriptedMediaSource::atEnd() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return next >= units.size() && nextStatus >= statuses.size();
}

void ScriptedMediaSource::holdDelivery(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(stateLock);
        held = hold;
        // The largest size_t stands for no stopping point, since the position never gets that far.
        holdAt = size_t(-1);
    }
    stateChanged.notify_all();
}

// Replaces a full hold with a stopping point: holdBefore(3) lets units 0 to 2 out and then blocks,
// statuses included, once the position is 3.
void ScriptedMediaSource::holdBefore(size_t unit)
{
    {
        std::lock_guard<std::mutex> lock(stateLock);
        held = false;
        holdAt = unit;
    }
    stateChanged.notify_all();
}

void ScriptedMediaSource::setLostTail(const Time &time)
{
    std::lock_guard<std::mutex> lock(stateLock);
    lostTail = time;
}

void ScriptedMediaSource::holdFinish(bool hold)
{
    std::lock_guard<std::mutex> lock(stateLock);
    finishHeld = hold;
}

void ScriptedMediaSource::holdFinishChannel(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(stateLock);
        finishChannelHeld = hold;
    }
    stateChanged.notify_all();
}

// The caller must already hold stateLock; it is not taken here because a std::mutex cannot be
// locked twice by one thread.
bool ScriptedMediaSource::deliveredAll() const
{
    return next >= units.size() && nextStatus >= statuses.size() && !delivering;
}

bool ScriptedMediaSource::open(const MEDIASOURCEINFO *given)
{
    record("open");
    info = *given;
    return true;
}

bool ScriptedMediaSource::start()
{
    record("start");
    if (!thread.joinable())
        thread = std::thread([this] { run(); });
    return true;
}

// Only raises the flag and wakes the waiters, including a blocked finishChannel(). A callback in
// progress still completes; close() is what waits for it.
bool ScriptedMediaSource::stop()
{
    {
        std::lock_guard<std::mutex> lock(stateLock);
        stopping = true;
    }
    stateChanged.notify_all();
    return true;
}

void ScriptedMediaSource::close()
{
    if (thread.joinable())
        thread.join();
}

// Called with stateLock held. Holds block everything; a due status then passes regardless of
// channel readiness, and only after that does the next unit's channel count.
bool ScriptedMediaSource::mayDeliver() const
{
    if (held || next >= holdAt)
        return false;
    if (nextStatus < statuses.size() && statuses[nextStatus].beforeUnit <= next)
        return true;
    if (next >= units.size())
        return false;
    const int channel = units[next].channel;
    // Units of a removed channel pass even when it is not ready, so run() can skip them; otherwise
    // one would block the script for the other channels.
    return ready[size_t(channel)] || (removed & (quint64(1) << channel)) != 0;
}

void ScriptedMediaSource::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(stateLock);
            // The timeout picks up changes made without a notify, such as removeChannels(). It can
            // also end the wait with nothing deliverable, hence the second check below.
            stateChanged.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopping || mayDeliver(); });
            if (stopping)
                return;
        }
        // A repositioning waiting for the delivery lock goes first.
        if (repositioning.load()) {
            std::this_thread::yield();
            continue;
        }
        std::lock_guard<std::mutex> delivery(deliveryLock);
        const Unit *unit = nullptr;
        const Status *status = nullptr;
        {
            std::lock_guard<std::mutex> lock(stateLock);
            if (stopping)
                return;
            if (!mayDeliver())
                continue;
            if (nextStatus < statuses.size() && statuses[nextStatus].beforeUnit <= next) {
                status = &statuses[nextStatus++];
            } else {
                unit = &units[next++];
                // The position has already advanced, so the unit is dropped without a callback and
                // without being counted.
                if (removed & (quint64(1) << unit->channel))
                    continue;
            }
            delivering = true;
        }
        // Clears the flag on every way out of this pass, including the status branch, and before
        // deliveryLock is released.
        struct Delivered {
            ScriptedMediaSource &source;
            ~Delivered()
            {
                std::lock_guard<std::mutex> lock(source.stateLock);
                source.delivering = false;
            }
        } delivered{*this};
        if (status) {
            // A status mask of 0 means the channel mask given to open().
            if (info.statusCallback)
                info.statusCallback(info.sourceId, status->mask != 0 ? status->mask : info.channelMask, status->code,
                                    status->text.c_str(), 0,
                                reinterpret_cast<quint64>(info.owner));
            continue;
        }
        // The reader's packet: the site may keep nothing of it past the call.
        READVSTREAM packet;
        packet.data = unit->payload;
        packet.length = uint32_t(unit->payload.size());
        packet.channel = unit->channel;
        packet.width = unit->width;
        packet.height = unit->height;
        const auto day = unit->time.date();
        const auto clock = unit->time.time_of_day();
        // Date and time are packed as decimal digits: 2024-03-05 14:07:09.250 gives 20240305,
        // 140709 and 250.
        packet.date = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
        packet.time = int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds());
        packet.millisecond = int(clock.total_milliseconds() % 1000);
        packet.flags = 2 | (unit->key ? 1 : 0);
        packet.isKeyFrame = unit->key ? 1 : 0;
        packet.unitsPerSecond = 20;
        if (!unit->showFrom.is_not_a_date_time()) {
            const auto fromDay = unit->showFrom.date();
            const auto from = unit->showFrom.time_of_day();
            packet.showFromDate = int(fromDay.year()) * 10000 + int(fromDay.month()) * 100 + int(fromDay.day());
            packet.showFromTime = int(from.hours()) * 10000 + int(from.minutes()) * 100 + int(from.seconds());
        }
        if (info.videoFrameCallback)
            info.videoFrameCallback(&packet);
        ++deliveredCount;
    }
}

void ScriptedMediaSource::seekTo(int year, int month, int day, int hour, int minute, int second)
{
    const Time target(boost::gregorian::date(year, month, day), pt::hours(hour) + pt::minutes(minute) + pt::seconds(second));
    record("seekTo " + pt::to_simple_string(target));
    // The exchange makes the deferral one-shot: this seek is parked with delivery held until
    // setSpeed() applies it, and later seeks move at once.
    if (seekDeferred.exchange(false)) {
        // As a source still starting: nothing goes out until it is applied.
        std::lock_guard<std::mutex> lock(stateLock);
        deferredSeek = target;
        held = true;
        return;
    }
    moveTo(target, SOURCE_NOTIFY_SEEK);
}

// Without a parked seek this only logs. With one, it applies the seek, waits for a unit to go out
// from there, then moves again to the time passed in.
void ScriptedMediaSource::setSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                                   int second, bool)
{
    record("setSpeed " + std::to_string(speedIndex));
    Time late(boost::date_time::not_a_date_time);
    {
        std::lock_guard<std::mutex> lock(stateLock);
        std::swap(late, deferredSeek);
    }
    if (late.is_not_a_date_time())
        return;
    // Read before delivery resumes, so even a unit sent at once is noticed. Statuses do not count,
    // and after ten seconds the wait gives up.
    const size_t before = deliveredCount.load();
    std::thread([this, late] {
        moveTo(late, SOURCE_NOTIFY_SEEK);
        holdDelivery(false);
    }).join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deliveredCount.load() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    moveTo(Time(boost::gregorian::date(year, month, day), pt::hours(hour) + pt::minutes(minute) + pt::seconds(second)),
           SOURCE_NOTIFY_SPEED);
}

void ScriptedMediaSource::moveTo(const Time &target, quint32 notice)
{
    // Makes run() yield instead of retaking deliveryLock straight after a delivery, which could
    // keep this thread waiting.
    repositioning.store(true);
    std::lock_guard<std::mutex> delivery(deliveryLock);
    repositioning.store(false);
    {
        std::lock_guard<std::mutex> lock(stateLock);
        // Searching from the start lets a seek go backwards too. With units at 10:00:00, 10:00:01
        // and 10:00:02, a target of 10:00:01 gives position 1; a target past them all gives the
        // end. The status position stays, so no status is sent twice.
        next = 0;
        while (next < units.size() && units[next].time < target)
            ++next;
    }
    stateChanged.notify_all();
    // Notices go out with deliveryLock still held, so they precede any unit from the new position.
    // A notice callback must therefore not seek again on this thread.
    for (int channel = 0; channel < channelCount; ++channel)
        if (info.notifyCallback && !(removed & (quint64(1) << channel)))
            info.notifyCallback(notice, quint32(channel), 0);
}

bool ScriptedMediaSource::isChannelFinished(int)
{
    std::lock_guard<std::mutex> lock(stateLock);
    if (finishHeld) {
        // Counts the queries that would have answered true without the hold, so a test can tell
        // that the end was polled.
        if (deliveredAll())
            ++askedHeld;
        return false;
    }
    return deliveredAll();
}

void ScriptedMediaSource::finishChannel(int channel)
{
    record("finishChannel " + std::to_string(channel));
    std::unique_lock<std::mutex> lock(stateLock);
    stateChanged.wait(lock, [this] { return !finishChannelHeld || stopping; });
}

// Returns false, leaving the outputs untouched, until a tail time is set, the finish is not held
// and everything has been delivered.
bool ScriptedMediaSource::getLostTailTime(int, int *yyyymmdd, int *hhmmss, int *millisecond)
{
    // Asked under the lock its delivery holds, as the file source does.
    std::lock_guard<std::mutex> delivery(deliveryLock);
    std::lock_guard<std::mutex> lock(stateLock);
    if (lostTail.is_special() || finishHeld || !deliveredAll())
        return false;
    const auto day = lostTail.date();
    const auto clock = lostTail.time_of_day();
    *yyyymmdd = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
    *hhmmss = int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds());
    *millisecond = int(clock.total_milliseconds() % 1000);
    return true;
}

bool ScriptedMediaSource::setChannelReady(int channel, bool on)
{
    record("setChannelReady " + std::to_string(channel) + " " + std::to_string(int(on)));
    if (channel < 0 || channel >= channelCount)
        return false;
    {
        std::lock_guard<std::mutex> lock(stateLock);
        ready[size_t(channel)] = on;
    }
    stateChanged.notify_all();
    return true;
}

bool ScriptedMediaSource::isChannelReady(int channel)
{
    std::lock_guard<std::mutex> lock(stateLock);
    return channel >= 0 && channel < channelCount && ready[size_t(channel)];
}

// Taking deliveryLock means that once this returns, no further frame of these channels goes out.
// It must not be called from within a delivery callback, which runs under that lock.
void ScriptedMediaSource::removeChannels(quint64 channelMask)
{
    record("removeChannels");
    std::lock_guard<std::mutex> delivery(deliveryLock);
    std::lock_guard<std::mutex> lock(stateLock);
    removed |= channelMask;
}

} // namespace sitetest
