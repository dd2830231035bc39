#pragma once
// The playback clock of a file site: a date and time that a thread of its own
// advances by a pass function every few milliseconds, or not-a-time until the
// first paced picture sets it. The site decides what a pass does (advance at
// the speed, follow the decoders, stand still while stepping).
//
// get is lock-free; set, advance and resyncTo take the clock's own lock only
// (decode workers call set while holding their queue lock).

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class SitePlaybackClock
{
public:
    using Time = boost::posix_time::ptime;

    SitePlaybackClock() = default;
    ~SitePlaybackClock() { stop(); }
    SitePlaybackClock(const SitePlaybackClock &) = delete;
    SitePlaybackClock &operator=(const SitePlaybackClock &) = delete;

    Time get() const { return value.load(); }
    void set(const Time &time);
    // Sets the clock only while it is unset; false when something set it first.
    bool setIfUnset(const Time &time);
    // Moves a set clock on by milliseconds (back when negative); an unset
    // clock stays unset.
    void advance(int milliseconds);
    // Jumps a set clock to target when they are more than limitMs apart;
    // true when it jumped.
    bool resyncTo(const Time &target, int limitMs);

    // Runs pass every passMs on the clock thread (on average: a late pass is
    // caught up), at the highest thread priority, until stop (once; a
    // running thread is kept).
    void start(std::function<void()> pass, int passMs);
    // Wakes and joins the clock thread; the value stays.
    void stop();

private:
    mutable std::mutex lock;
    std::atomic<Time> value{Time(boost::date_time::not_a_date_time)};

    // Caller's thread (start, stop).
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::mutex waitLock; // for the pass wait, so that stop wakes it
    std::condition_variable wake;
};
