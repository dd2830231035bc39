// The file site's playback clock on its own: setting, advancing, following
// the decoders, and its pass thread.

#include "SitePlaybackClock.h"
#include "WaitFor.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <gtest/gtest.h>

#include <atomic>

namespace site_playback_clock_test {

namespace {

namespace pt = boost::posix_time;
using Time = SitePlaybackClock::Time;

const Time kBase(boost::gregorian::date(2024, 1, 31), pt::hours(12));
const Time kNoTime{boost::date_time::not_a_date_time};

TEST(SitePlaybackClock, AnUnsetClockStaysUnsetUntilSet)
{
    SitePlaybackClock clock;
    EXPECT_TRUE(clock.get().is_not_a_date_time());
    // Advancing has no time to add to here, so the clock must stay not-a-time rather than begin at
    // some default.
    clock.advance(500);
    EXPECT_TRUE(clock.get().is_not_a_date_time());
    // Even a valid target with a limit of 0 is refused: following the decoders cannot start an
    // unset clock, only set() does.
    EXPECT_FALSE(clock.resyncTo(kBase, 0));
    EXPECT_TRUE(clock.get().is_not_a_date_time());

    clock.set(kBase);
    clock.advance(30);
    clock.advance(-90); // reverse play
    // 30 - 90 = -60, so the clock ends 60 ms before where it was set.
    EXPECT_EQ(clock.get(), kBase - pt::milliseconds(60));
    clock.set(kNoTime);
    EXPECT_TRUE(clock.get().is_not_a_date_time());
}

TEST(SitePlaybackClock, ResyncJumpsOnlyBeyondTheLimitEitherWay)
{
    const int limit = 3000;
    struct Case {
        int targetMs;
        // The limit itself is still tolerated: 3000 ms off keeps the clock, 3001 moves it, ahead
        // or behind.
        bool jumps;
    } cases[] = {{0, false}, {3000, false}, {-3000, false}, {3001, true}, {-3001, true}, {60000, true}};
    for (const Case &c : cases) {
        // A fresh clock per case, so a jump in one does not shift the next one's distance.
        SitePlaybackClock clock;
        clock.set(kBase);
        const Time target = kBase + pt::milliseconds(c.targetMs);
        EXPECT_EQ(clock.resyncTo(target, limit), c.jumps) << c.targetMs;
        EXPECT_EQ(clock.get(), c.jumps ? target : kBase) << c.targetMs;
    }
    SitePlaybackClock clock;
    clock.set(kBase);
    EXPECT_FALSE(clock.resyncTo(kNoTime, limit));
    EXPECT_EQ(clock.get(), kBase);
}

TEST(SitePlaybackClock, PassesRunOnOneThreadUntilStop)
{
    SitePlaybackClock clock;
    // Atomic because the passes count on the clock's thread while the test reads here.
    std::atomic<int> passes{0};
    std::atomic<int> second{0};
    clock.start([&] { ++passes; }, 1);
    // A second start keeps the running thread and its pass.
    clock.start([&] { ++second; }, 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return passes.load() >= 3; }));
    clock.stop();
    // Read after stop() returns, so a pass still running or starting later would show as a
    // difference at the end.
    const int atStop = passes.load();
    EXPECT_EQ(second.load(), 0);
    // Stopped: started again, it runs the new pass.
    clock.start([&] { ++second; }, 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return second.load() >= 1; }));
    clock.stop();
    EXPECT_EQ(passes.load(), atStop);
}

} // namespace

} // namespace site_playback_clock_test
