// The pace of the pictures read tells whether damage took a picture with it:
// the first picture after the damage is the next one only when it follows
// the last one read by no more than half a gap over one gap.

#include <gtest/gtest.h>

#include "StreamDamage.h"

#include <vector>

namespace unit_pace_test {

using recformat::UnitPace;

namespace {

struct PaceCase {
    const char *name;
    std::vector<uint32_t> pictures;   // unit times noted, in order
    int unitsPerSecond;               // the reader's figure
    uint32_t next;                    // the first picture after the damage
    bool isNext;
};

std::ostream &operator<<(std::ostream &os, const PaceCase &c)
{
    return os << c.name;
}

class Pace : public ::testing::TestWithParam<PaceCase>
{
};

TEST_P(Pace, TellsWhetherAPictureWasLost)
{
    const PaceCase &c = GetParam();
    UnitPace pace;
    for (uint32_t t : c.pictures) {
        pace.note(true, false, t, 300);
        // Sound between the pictures does not move the pace.
        pace.note(false, true, t, 331);
    }
    EXPECT_EQ(pace.isNext(c.next, c.unitsPerSecond), c.isNext);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pace,
    ::testing::Values(PaceCase{"NextAt25", {0, 40, 80}, 25, 120, true},
                      PaceCase{"OneLostAt25", {0, 40, 80}, 25, 160, false},
                      // 29.97 a second: 33 and 34 ms apart.
                      PaceCase{"NextAt2997", {0, 33, 66, 100}, 30, 133, true},
                      PaceCase{"OneLostAt2997", {0, 33, 66, 100}, 30, 166, false},
                      // A picture every 2 s, more than the reader's figure.
                      PaceCase{"NextWhenSparse", {0, 2000, 4000}, 1, 6000, true},
                      PaceCase{"OneLostWhenSparse", {0, 2000, 4000}, 1, 8000, false},
                      // One picture read: the reader's figure, when it tells one.
                      PaceCase{"FirstPictureByTheRate", {0}, 25, 40, true},
                      PaceCase{"FirstPictureLostByTheRate", {0}, 25, 80, false},
                      PaceCase{"FirstPictureWithoutARate", {0}, 1, 40, false},
                      // Gaps that disagree (a jump after a seek) fall back to the rate.
                      PaceCase{"AfterAJumpByTheRate", {0, 40, 5000}, 25, 5080, false},
                      PaceCase{"NothingRead", {}, 25, 40, false},
                      // Not after the last picture (older data, play backwards).
                      PaceCase{"BeforeTheLast", {0, 40, 80}, 25, 80, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// Pictures hopped over (fast play from the table), or going back in time,
// start the pace over; sound read last before the last picture is still due.
TEST(UnitPace, StartsOverWhenPicturesAreHoppedOrGoBack)
{
    UnitPace pace;
    for (uint32_t t : {0u, 40u, 80u})
        pace.note(true, false, t, 300);
    EXPECT_TRUE(pace.isNext(120, 0));
    pace.note(true, false, 1080, 300, true);
    EXPECT_EQ(pace.lastPicture(), -1);
    EXPECT_FALSE(pace.isNext(1120, 0));
    for (uint32_t t : {2000u, 2040u, 2080u})
        pace.note(true, false, t, 300);
    pace.note(true, false, 1000, 300);
    EXPECT_EQ(pace.lastPicture(), 1000);
    EXPECT_EQ(pace.gap(0), -1);

    UnitPace sound;
    sound.note(true, false, 0, 300);
    sound.note(false, true, 0, 331);
    EXPECT_EQ(sound.soundDue(), 0);
    sound.note(true, false, 40, 300);
    EXPECT_EQ(sound.soundDue(), 331);
}

} // namespace unit_pace_test

namespace unit_pace_test {

// A file's rate where damage left no whole second to count: the runs of
// pictures read whole give it by their intervals over their span; a pause
// or time running back ends a run, and so does damage.
TEST(PictureRuns, GiveTheRateOfAPartOfASecond)
{
    struct Case {
        const char *name;
        std::vector<int64_t> times; // -1: damage
        int unitsPerSecond;
    };
    const std::vector<Case> cases = {
        // 10 a second, damage at 0.8 s: nine pictures, a rate of 10, not 9.
        {"TenBeforeDamage", {0, 100, 200, 300, 400, 500, 600, 700, 800, -1}, 10},
        // 12 a second, the first 1.5 s lost: 1.5 to 1.917.
        {"TwelveAfterDamage", {-1, 1500, 1583, 1667, 1750, 1833, 1917}, 12},
        // 25 a second on both sides of damage.
        {"TwentyFiveAroundDamage", {0, 40, 80, 120, -1, 760, 800, 840, 880}, 25},
        // A pause of two seconds is no interval of the pace.
        {"PauseIsNoInterval", {0, 100, 200, 2200, 2300, 2400}, 10},
        // Time running back begins a new run.
        {"TimeRunsBack", {500, 600, 700, 0, 100, 200}, 10},
        // One interval tells nothing.
        {"TooFew", {0, 100}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        recformat::PictureRuns runs;
        for (int64_t t : c.times) {
            if (t < 0)
                runs.end();
            else
                runs.note(t);
        }
        runs.end();
        EXPECT_EQ(runs.unitsPerSecond(), c.unitsPerSecond);
    }
}

} // namespace unit_pace_test
