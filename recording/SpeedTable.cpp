/*
 * Looks speeds up by position in one constant table and limits indices to its range.
 */
#include "SpeedTable.h"

#include <cstddef>

// The order is fixed: position 7 must hold 0 and position 8 hold 1, for SPEED_INDEX_PAUSE and
// SPEED_INDEX_NORMAL.
const std::array<int32_t, SPEED_INDEX_COUNT> SPEED_TABLE = {
    -64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64,
};

bool speedForIndex(int index, int32_t *speed)
{
    if (!isValidSpeedIndex(index) || speed == nullptr)
        return false;
    *speed = SPEED_TABLE[static_cast<std::size_t>(index)];
    return true;
}

int clampSpeedIndex(int index)
{
    if (index < SPEED_INDEX_FIRST)
        return SPEED_INDEX_FIRST;
    if (index > SPEED_INDEX_LAST)
        return SPEED_INDEX_LAST;
    return index;
}
