#pragma once
// One run of recorded minutes as the timeline shows it, and the day map the
// runs come from.

#include <QDateTime>
#include <QRectF>
#include <array>
#include <cstdint>

struct TIMETABLE_RECORD {
    int type = 0;     // recording type of every minute of the run (never 0)
    QDateTime start;  // the run's first minute, a recorded time (DateHelpers.h)
    QDateTime end;    // start + minutes x 60 - 1 seconds
    QRectF bar;       // scene rectangle of the run's bar, set when drawn
};

namespace timeline {

constexpr int MINUTES_IN_DAY = 1440;

// One channel's day: byte hour x 60 + minute holds the recording type of
// that wall-clock minute, 0 for none.
using MinuteMap = std::array<uint8_t, MINUTES_IN_DAY>;

} // namespace timeline
