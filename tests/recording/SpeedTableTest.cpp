/*
 * Checks the lookup from a speed index to a signed speed, where negative means reverse. Indexes 0
 * to 14 rise from -64 to 64 with the pause in the middle; others are refused by the lookup but
 * limited to the nearest end by the clamp.
 */
#include <gtest/gtest.h>

#include "SpeedTable.h"

#include <climits>

namespace speed_table_test {

TEST(SpeedTable, EveryIndexGivesItsSpeed)
{
    const int32_t expected[SPEED_INDEX_COUNT] = {-64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};
    for (int i = 0; i < SPEED_INDEX_COUNT; ++i) {
        SCOPED_TRACE(i);
        // 12345 is no speed in the table, so a lookup that succeeds without writing is noticed.
        int32_t speed = 12345;
        ASSERT_TRUE(speedForIndex(i, &speed));
        EXPECT_EQ(speed, expected[i]);
        EXPECT_EQ(isReverseSpeedIndex(i), expected[i] < 0);
    }
    int32_t speed = 12345;
    ASSERT_TRUE(speedForIndex(SPEED_INDEX_PAUSE, &speed));
    EXPECT_EQ(speed, 0);
    ASSERT_TRUE(speedForIndex(SPEED_INDEX_NORMAL, &speed));
    EXPECT_EQ(speed, 1);
}

TEST(SpeedTable, OutOfRangeIndexIsRefused)
{
    for (int index : {-1, SPEED_INDEX_COUNT, 16, 100, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        int32_t speed = 12345;
        EXPECT_FALSE(speedForIndex(index, &speed));
        EXPECT_EQ(speed, 12345);
        EXPECT_FALSE(isValidSpeedIndex(index));
        EXPECT_FALSE(isReverseSpeedIndex(index));
    }
    // Index 8 is valid (speed 1), so the refusal comes from the null pointer alone.
    EXPECT_FALSE(speedForIndex(8, nullptr));
}

TEST(SpeedTable, ClampLimitsToTheTable)
{
    const struct { int in, out; } cases[] = {
        {INT_MIN, 0}, {-1, 0}, {0, 0}, {7, 7}, {14, 14}, {15, 14}, {INT_MAX, 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clampSpeedIndex(c.in), c.out);
    }
}

} // namespace speed_table_test
