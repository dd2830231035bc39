/*
 * Holds a playback time and runs a caller's pass at a steady rate on its own thread. Writers take
 * a lock because reading the value and storing a new one must be one step; the thread's wait uses
 * a second lock, so a sleeping clock holds up no writer.
 */
#include "SitePlaybackClock.h"

#include "platform/Platform.h"

#include <chrono>

namespace pt = boost::posix_time;

void SitePlaybackClock::set(const Time &time)
{
    std::lock_guard<std::mutex> guard(lock);
    value.store(time);
}

bool SitePlaybackClock::setIfUnset(const Time &time)
{
    // Check and store share one lock, so two racing callers cannot both find the clock unset.
    std::lock_guard<std::mutex> guard(lock);
    if (!value.load().is_not_a_date_time())
        return false;
    value.store(time);
    return true;
}

void SitePlaybackClock::advance(int milliseconds)
{
    std::lock_guard<std::mutex> guard(lock);
    const Time now = value.load();
    if (!now.is_not_a_date_time())
        value.store(now + pt::milliseconds(milliseconds));
}

bool SitePlaybackClock::resyncTo(const Time &target, int limitMs)
{
    if (target.is_not_a_date_time())
        return false;
    std::lock_guard<std::mutex> guard(lock);
    const Time now = value.load();
    if (now.is_not_a_date_time())
        return false;
    // Works in both directions: with a limit of 500, a target 500 ms ahead or behind changes
    // nothing and 501 jumps.
    const auto apartMs = (target - now).total_milliseconds();
    if (apartMs <= limitMs && apartMs >= -limitMs)
        return false;
    value.store(target);
    return true;
}

void SitePlaybackClock::start(std::function<void()> pass, int passMs)
{
    if (thread.joinable())
        return;
    stopping.store(false);
    thread = std::thread([this, pass = std::move(pass), passMs] {
        platform::setCurrentThreadPriority(platform::ThreadPriority::Highest);
        // Passes keep a fixed beat: a late pass shortens the next wait, or
        // the clock (passMs a pass) would fall behind the real time on a busy
        // machine. After a long stall (a suspended machine) the beat restarts.
        const auto period = std::chrono::milliseconds(passMs);
        auto next = std::chrono::steady_clock::now();
        while (!stopping.load()) {
            pass();
            next += period;
            const auto now = std::chrono::steady_clock::now();
            // Otherwise the missed passes would run back to back without waiting.
            if (now - next > std::chrono::seconds(1))
                next = now;
            std::unique_lock<std::mutex> guard(waitLock);
            wake.wait_until(guard, next, [this] { return stopping.load(); });
        }
    });
}

void SitePlaybackClock::stop()
{
    {
        // Under waitLock the flag cannot change between the wait's check and its sleep, where the
        // notify would be lost.
        std::lock_guard<std::mutex> guard(waitLock);
        stopping.store(true);
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}
