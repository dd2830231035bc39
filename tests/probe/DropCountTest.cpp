// The probe's drop counting over sequences of presented picture times.

#include "DropCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace drop_count_test {

// The expected counts follow from rounding each gap to whole intervals and taking one off. At 25 a
// second an interval is 40 ms: a gap of 59 is 1.475 intervals and loses none, 61 is 1.525 and
// loses one, 1040 is 26 and loses 25.
TEST(ProbeDropCounter, CountsThePicturesMissingBetweenPresentedTimes)
{
    struct Case {
        const char *name;
        int unitsPerSecond;
        std::vector<qint64> times;  // -1: a restart (seek)
        int drops;
    };
    // Sums such as 2 + 4 give the misses gap by gap: 0 to 120 spans three intervals, 160 to 360
    // five.
    const Case cases[] = {
        {"nothing presented", 25, {}, 0},
        {"one picture", 25, {1000}, 0},
        {"every picture", 25, {0, 40, 80, 120, 160}, 0},
        {"one missing", 25, {0, 40, 120, 160}, 1},
        {"two runs of misses", 25, {0, 120, 160, 360}, 2 + 4},
        {"late but under 1.5 intervals", 25, {0, 40, 99, 139}, 0},
        {"just over 1.5 intervals", 25, {0, 61}, 1},
        {"a second missing", 25, {0, 1040}, 25},
        {"uneven 30 a second", 30, {0, 33, 67, 100, 133, 167}, 0},
        {"30 a second, two missing", 30, {0, 33, 133, 167}, 2},
        {"a step back starts a new run", 25, {1000, 1040, 0, 40, 80}, 0},
        {"a step back after a miss", 25, {0, 80, 0, 120}, 1 + 2},
        {"a restart starts a new run", 25, {0, 40, -1, 4000, 4040}, 0},
        {"unknown interval", 0, {0, 40, 4000}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter for each case keeps totals from carrying over.
        probe::DropCounter counter;
        for (qint64 t : c.times) {
            if (t < 0)
                counter.restart();
            else
                counter.add(t, c.unitsPerSecond);
        }
        EXPECT_EQ(counter.drops(), c.drops);
    }
}

} // namespace drop_count_test
