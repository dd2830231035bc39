// The decode worker's pacer on a fake clock: no thread, no decoder. Each case
// sets the clock and the packet's time and checks when the picture goes out.

#include "ISite.h"
#include "VideoPacer.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <gtest/gtest.h>

namespace video_pacer_test {

namespace {

using Time = VideoPacer::Time;
namespace pt = boost::posix_time;

const Time kBase(boost::gregorian::date(2024, 1, 2), pt::hours(10));
const Time kNoTime{boost::date_time::not_a_date_time};

Time at(int ms)
{
    return kBase + pt::milliseconds(ms);
}

// The playback clock the site keeps: a value the test moves by hand.
struct FakeClock {
    Time now = kNoTime;
    void advance(int ms) { now += pt::milliseconds(ms); }
};

VideoPacer::Situation situation(const FakeClock &clock, const Time &packet, int playMode, quint64 step = 0)
{
    VideoPacer::Situation s;
    s.packetTime = packet;
    s.clock = clock.now;
    s.hasClock = true;
    s.playMode = playMode;
    s.stepSerial = step;
    return s;
}

struct PlayCase {
    const char *name;
    int playMode;
    int clockMs;
    int packetMs;
    bool present;
};

TEST(VideoPacer, PlayPresentsWithinTheToleranceOfTheClockInThePlayDirection)
{
    const int tol = VideoPacer::kPlayToleranceMs;
    const PlayCase cases[] = {
        {"forward, due", PLAY_MODE_FORWARD, 1000, 1000, true},
        {"forward, late", PLAY_MODE_FORWARD, 1000, 200, true},
        {"forward, at the tolerance", PLAY_MODE_FORWARD, 1000, 1000 + tol, true},
        {"forward, beyond it", PLAY_MODE_FORWARD, 1000, 1001 + tol, false},
        {"reverse, due", PLAY_MODE_REVERSE, 1000, 1000, true},
        {"reverse, late", PLAY_MODE_REVERSE, 1000, 1800, true},
        {"reverse, at the tolerance", PLAY_MODE_REVERSE, 1000, 1000 - tol, true},
        {"reverse, beyond it", PLAY_MODE_REVERSE, 1000, 999 - tol, false},
        {"paused", PLAY_MODE_PAUSE, 1000, 1000, false},
    };
    for (const PlayCase &c : cases) {
        VideoPacer pacer;
        FakeClock clock;
        clock.now = at(c.clockMs);
        const VideoPacer::Decision d = pacer.decide(situation(clock, at(c.packetMs), c.playMode));
        EXPECT_EQ(d.present, c.present) << c.name;
        EXPECT_FALSE(d.startClock) << c.name;
        EXPECT_EQ(d.pacedClock, clock.now) << c.name;
        EXPECT_EQ(d.pending, c.playMode != PLAY_MODE_PAUSE) << c.name;
    }
}

TEST(VideoPacer, WhileASeekHoldsTheClockAWorkerThatHasShownAPictureWaits)
{
    struct HoldCase {
        const char *name;
        int playMode;
        int packetMs;
        bool held;
        bool present;
    };
    const HoldCase cases[] = {
        {"forward, due, held", PLAY_MODE_FORWARD, 1000, true, false},
        {"forward, late, held", PLAY_MODE_FORWARD, 900, true, false},
        {"forward, due, released", PLAY_MODE_FORWARD, 1000, false, true},
        {"reverse, due, held", PLAY_MODE_REVERSE, 1000, true, false},
        {"reverse, late, held", PLAY_MODE_REVERSE, 1100, true, false},
        {"reverse, due, released", PLAY_MODE_REVERSE, 1000, false, true},
        // A step is one picture anyway; the hold leaves it alone.
        {"step, held", PLAY_MODE_STEP_FORWARD, 1000, true, true},
    };
    for (const HoldCase &c : cases) {
        VideoPacer pacer;
        FakeClock clock;
        clock.now = at(1000);
        VideoPacer::Situation s = situation(clock, at(c.packetMs), c.playMode);
        s.heldAfterShown = c.held;
        const VideoPacer::Decision d = pacer.decide(s);
        EXPECT_EQ(d.present, c.present) << c.name;
        // Still the channel's pending packet: the site sees it has caught up.
        EXPECT_TRUE(d.pending) << c.name;
    }
}

TEST(VideoPacer, AHeldPictureGoesOutOnceTheClockReachesIt)
{
    VideoPacer pacer;
    FakeClock clock;
    clock.now = at(0);
    const Time packet = at(1000);
    int passes = 0;
    while (!pacer.decide(situation(clock, packet, PLAY_MODE_FORWARD)).present) {
        clock.advance(10);
        ASSERT_LT(++passes, 1000);
    }
    EXPECT_EQ(clock.now, at(1000 - VideoPacer::kPlayToleranceMs));
}

TEST(VideoPacer, TheFirstPacedPictureStartsAnUnsetClock)
{
    const int tol = VideoPacer::kPlayToleranceMs;
    // Playing, the clock starts the tolerance behind the picture in the play
    // direction, so that the picture is just due; stepping, at the picture.
    const struct {
        const char *name;
        int playMode;
        int startMs;
    } cases[] = {
        {"forward", PLAY_MODE_FORWARD, 5000 - tol},
        {"reverse", PLAY_MODE_REVERSE, 5000 + tol},
        {"step forward", PLAY_MODE_STEP_FORWARD, 5000},
        {"step backward", PLAY_MODE_STEP_BACKWARD, 5000},
    };
    for (const auto &c : cases) {
        VideoPacer pacer;
        FakeClock clock;
        VideoPacer::Decision d = pacer.decide(situation(clock, at(5000), c.playMode));
        EXPECT_TRUE(d.startClock) << c.name;
        EXPECT_TRUE(d.present) << c.name;
        EXPECT_EQ(d.clockStart, at(c.startMs)) << c.name;
        EXPECT_EQ(d.pacedClock, d.clockStart) << c.name;

        // A packet without a valid time neither starts the clock nor waits.
        d = pacer.decide(situation(clock, kNoTime, c.playMode));
        EXPECT_FALSE(d.startClock) << c.name;
        EXPECT_TRUE(d.present) << c.name;
    }
}

// Opened at 25 pictures a second: the first picture starts the clock, and
// each next one goes out only once the clock has moved on by the time
// between them. Started at the first picture's time, the pictures of the
// first quarter second went out at once and the screen began on the
// seventh.
TEST(VideoPacer, AStartedPlayShowsItsPicturesOneByOneAtTheClocksPace)
{
    constexpr int kGapMs = 40;
    for (int mode : {PLAY_MODE_FORWARD, PLAY_MODE_REVERSE}) {
        SCOPED_TRACE(mode == PLAY_MODE_FORWARD ? "forward" : "reverse");
        const int dir = mode == PLAY_MODE_FORWARD ? 1 : -1;
        VideoPacer pacer;
        FakeClock clock;
        const VideoPacer::Decision first = pacer.decide(situation(clock, at(5000), mode));
        ASSERT_TRUE(first.startClock);
        ASSERT_TRUE(first.present);
        clock.now = first.clockStart;
        int moved = 0;
        for (int picture = 1; picture <= 10; ++picture) {
            const Time packet = at(5000 + dir * picture * kGapMs);
            // Not before the clock has moved the gap on from the last one.
            EXPECT_FALSE(pacer.decide(situation(clock, packet, mode)).present)
                << "picture " << picture << " with the clock " << moved << " ms on";
            while (!pacer.decide(situation(clock, packet, mode)).present) {
                clock.advance(dir * 10);  // reverse play runs the clock back
                moved += 10;
                ASSERT_LT(moved, 100000);
            }
            EXPECT_EQ(moved, picture * kGapMs) << "picture " << picture;
        }
    }
}

TEST(VideoPacer, UnpacedSituationsPresentAtOnceAndAConversionWaitsForItsWriter)
{
    FakeClock clock;
    clock.now = at(0);
    const Time farAhead = at(60000);
    struct Case {
        const char *name;
        void (*change)(VideoPacer::Situation &);
        bool present;
    } cases[] = {
        {"no clock", [](VideoPacer::Situation &s) { s.hasClock = false; }, true},
        {"live", [](VideoPacer::Situation &s) { s.filePlayback = false; }, true},
        {"export mode", [](VideoPacer::Situation &s) { s.exportMode = 1; }, true},
        {"display mode 6", [](VideoPacer::Situation &s) { s.displayMode = 6; }, true},
        {"display mode 6, paused",
         [](VideoPacer::Situation &s) {
             s.displayMode = 6;
             s.playMode = PLAY_MODE_PAUSE;
         },
         false},
        {"awaiting the writer",
         [](VideoPacer::Situation &s) {
             s.exportMode = 1;
             s.awaitingExport = true;
         },
         false},
    };
    for (const Case &c : cases) {
        VideoPacer pacer;
        VideoPacer::Situation s = situation(clock, farAhead, PLAY_MODE_FORWARD);
        c.change(s);
        const VideoPacer::Decision d = pacer.decide(s);
        EXPECT_EQ(d.present, c.present) << c.name;
        EXPECT_FALSE(d.startClock) << c.name;
        EXPECT_FALSE(d.pending) << c.name;
        EXPECT_TRUE(d.pacedClock.is_not_a_date_time()) << c.name;
    }
}

TEST(VideoPacer, EachStepPresentsOnePictureWhileTheClockStandsStill)
{
    for (int mode : {PLAY_MODE_STEP_FORWARD, PLAY_MODE_STEP_BACKWARD}) {
        const int dir = mode == PLAY_MODE_STEP_FORWARD ? 1 : -1;
        VideoPacer pacer;
        FakeClock clock;
        clock.now = at(0);
        quint64 step = 1;
        // Pictures 33 ms apart, all within the step tolerance of the clock.
        VideoPacer::Decision d = pacer.decide(situation(clock, at(0), mode, step));
        ASSERT_TRUE(d.present) << mode;
        pacer.presented(true, d.pacedClock);
        EXPECT_FALSE(pacer.decide(situation(clock, at(dir * 33), mode, step)).present) << mode;

        // The next step, the clock unchanged: one more picture.
        ++step;
        d = pacer.decide(situation(clock, at(dir * 33), mode, step));
        ASSERT_TRUE(d.present) << mode;
        pacer.presented(true, d.pacedClock);
        EXPECT_FALSE(pacer.decide(situation(clock, at(dir * 66), mode, step)).present) << mode;

        // The clock moved to the next picture: it goes out.
        clock.advance(dir * 66);
        EXPECT_TRUE(pacer.decide(situation(clock, at(dir * 66), mode, step)).present) << mode;
        // Beyond the step tolerance in the step direction: held.
        EXPECT_FALSE(pacer.decide(situation(clock, at(dir * (66 + VideoPacer::kStepToleranceMs + 1)), mode, step))
                         .present)
            << mode;
    }
}

// After a paused seek each channel shows its own picture at the target,
// though the clock stands at another channel's (set by whichever presented
// first): a channel that starts later, or whose target lies in a hole,
// would otherwise wait for a clock that a pause never moves. Only the
// seek's picture: the next one waits for a step again.
TEST(VideoPacer, ASeeksFirstPictureGoesOutWhereverTheClockStands)
{
    FakeClock clock;
    clock.now = at(0);
    VideoPacer pacer;
    VideoPacer::Situation s = situation(clock, at(600), PLAY_MODE_STEP_FORWARD, 1);
    ASSERT_FALSE(pacer.decide(s).present);
    s.seekPicture = true;
    VideoPacer::Decision d = pacer.decide(s);
    ASSERT_TRUE(d.present);
    pacer.presented(true, d.pacedClock);
    EXPECT_FALSE(pacer.decide(situation(clock, at(633), PLAY_MODE_STEP_FORWARD, 1)).present);
    // Playing, the seek's picture is paced as every other.
    VideoPacer playing;
    VideoPacer::Situation p = situation(clock, at(600), PLAY_MODE_FORWARD);
    p.seekPicture = true;
    EXPECT_FALSE(playing.decide(p).present);
}

TEST(VideoPacer, AFlushOrPlayingAgainLetsTheStoppedStepPresent)
{
    FakeClock clock;
    clock.now = at(0);
    VideoPacer pacer;
    VideoPacer::Decision d = pacer.decide(situation(clock, at(0), PLAY_MODE_STEP_FORWARD, 1));
    pacer.presented(true, d.pacedClock);
    ASSERT_FALSE(pacer.decide(situation(clock, at(0), PLAY_MODE_STEP_FORWARD, 1)).present);
    pacer.restart();
    EXPECT_TRUE(pacer.decide(situation(clock, at(0), PLAY_MODE_STEP_FORWARD, 1)).present);

    VideoPacer playing;
    d = playing.decide(situation(clock, at(0), PLAY_MODE_STEP_FORWARD, 1));
    playing.presented(false, d.pacedClock);
    EXPECT_TRUE(playing.decide(situation(clock, at(0), PLAY_MODE_STEP_FORWARD, 1)).present);
}

// While a step is set up the clock moves to the step's place before the
// workers are told of the step: a picture the moved clock lets through then
// would be followed by the step's own. Held, the packet still becomes the
// pending one the step is chosen by, and an unset clock stays unset.
TEST(VideoPacer, AHeldStepPresentsNothingButKeepsThePacketPending)
{
    for (int mode : {PLAY_MODE_FORWARD, PLAY_MODE_REVERSE, PLAY_MODE_STEP_FORWARD, PLAY_MODE_STEP_BACKWARD}) {
        for (bool clockSet : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (clockSet ? ", clock set" : ", clock unset"));
            FakeClock clock;
            if (clockSet)
                clock.now = at(0);
            VideoPacer pacer;
            VideoPacer::Situation s = situation(clock, at(0), mode, 1);
            ASSERT_TRUE(pacer.decide(s).present);
            s.stepHeld = true;
            const VideoPacer::Decision d = pacer.decide(s);
            EXPECT_FALSE(d.present);
            EXPECT_TRUE(d.pending);
            EXPECT_FALSE(d.startClock);
        }
    }
}

TEST(VideoPacer, LivePacingWaitsOutTheFrameIntervalUnlessItOverran)
{
    struct Case {
        int rate;
        qint64 elapsedMs;
        qint64 waitMs;
    } cases[] = {
        {30, 0, 20}, {30, 5, 15}, {30, 20, 0}, {15, 10, 30}, {60, 0, 20}, {0, 0, 20}, {7, 0, 85},
    };
    for (const Case &c : cases) {
        VideoPacer pacer;
        EXPECT_EQ(pacer.liveWaitMs(c.rate, c.elapsedMs), c.waitMs) << c.rate << " " << c.elapsedMs;
    }
    // After a picture that took longer than the interval, the next one is not held.
    VideoPacer pacer;
    EXPECT_EQ(pacer.liveWaitMs(30, 25), 0);
    EXPECT_EQ(pacer.liveWaitMs(30, 0), 0);
    EXPECT_EQ(pacer.liveWaitMs(30, 0), 20);
}

TEST(VideoPacer, LiveRateIsTheMeanOfTheLastTenKeyFrameRates)
{
    VideoPacer pacer;
    EXPECT_EQ(pacer.meanFps(0, false), 0);
    EXPECT_EQ(pacer.meanFps(30, false), 30);
    EXPECT_EQ(pacer.meanFps(10, false), 20);
    for (int i = 0; i < 10; ++i)
        pacer.meanFps(12, false);
    EXPECT_EQ(pacer.meanFps(12, false), 12);
    EXPECT_EQ(pacer.meanFps(25, true), 25);
}

// A step a channel owes goes out whatever the clock says: the clock stands
// at another channel's next picture (another rate), or at the picture this
// channel already showed for an earlier step. A hold still comes first.
TEST(VideoPacer, AnOwedStepPresentsWhateverTheClockSaysUnlessHeld)
{
    struct Case {
        const char *name;
        int mode;
        int clockMs;
        int packetMs;
    };
    const Case cases[] = {
        {"forward, beyond the tolerance", PLAY_MODE_STEP_FORWARD, 0, 40 + VideoPacer::kStepToleranceMs},
        {"forward, at the clock shown last", PLAY_MODE_STEP_FORWARD, 0, 0},
        {"backward, beyond the tolerance", PLAY_MODE_STEP_BACKWARD, 1000, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.now = at(c.clockMs);
        VideoPacer pacer;
        // The picture of the last step was shown at this clock.
        VideoPacer::Decision d = pacer.decide(situation(clock, at(c.clockMs), c.mode, 1));
        ASSERT_TRUE(d.present);
        pacer.presented(true, d.pacedClock);
        VideoPacer::Situation s = situation(clock, at(c.packetMs), c.mode, 1);
        ASSERT_FALSE(pacer.decide(s).present);
        s.stepOwed = true;
        EXPECT_TRUE(pacer.decide(s).present);
        s.stepHeld = true;
        EXPECT_FALSE(pacer.decide(s).present);
    }
}

} // namespace

} // namespace video_pacer_test
