#pragma once
// What the reader's source files (SSFChannelReader*.cpp) share; not part of
// its interface. One home for these, so that the files can be compiled
// together.

#include "RecordFormat.h"
#include "SSFChannelReader.h"

#include <cstdint>

namespace channelreader {

inline uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline SSFChannelReader::Time fromClock(const recformat::ClockTime &t)
{
    return SSFChannelReader::makeTime(t.date, t.time, t.millisecond);
}

} // namespace channelreader
