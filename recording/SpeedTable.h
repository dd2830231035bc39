#pragma once
// Playback speeds, shared by the site and its media source. A speed index
// 0..14 picks a multiple of normal speed; negative values play in reverse.

#include <array>
#include <cstdint>

constexpr int SPEED_INDEX_COUNT = 15;
constexpr int SPEED_INDEX_FIRST = 0;
constexpr int SPEED_INDEX_LAST = SPEED_INDEX_COUNT - 1;
constexpr int SPEED_INDEX_PAUSE = 7;    // speed 0
constexpr int SPEED_INDEX_NORMAL = 8;   // x1 forward; the index at construction
// Indices below SPEED_INDEX_PAUSE play in reverse, from x64 down to x1;
// indices above SPEED_INDEX_NORMAL are the fast-forward speeds.

extern const std::array<int32_t, SPEED_INDEX_COUNT> SPEED_TABLE;

inline bool isValidSpeedIndex(int index)
{
    return index >= SPEED_INDEX_FIRST && index <= SPEED_INDEX_LAST;
}

// Stores the speed of `index` in *speed and returns true; an index outside
// 0..14 returns false and leaves *speed alone.
bool speedForIndex(int index, int32_t *speed);

// The index limited to 0..14.
int clampSpeedIndex(int index);

inline bool isReverseSpeedIndex(int index)
{
    return index >= SPEED_INDEX_FIRST && index < SPEED_INDEX_PAUSE;
}
