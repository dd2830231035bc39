#pragma once
// Runs of recorded minutes from a day's minute map.

#include "TimelineRecord.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVector>

namespace timeline {

// First and last second of a calendar day, as recorded times (zone-free,
// DateHelpers.h). Invalid for an invalid date.
QDateTime dayStart(const QDate &day);
QDateTime dayEnd(const QDate &day);

// The runs of one day's map whose minutes lie in lo..hi (both inclusive),
// in time order. Each minute's moment is its wall-clock time on that day as
// a recorded time, whatever the machine's zone: no minute is skipped or
// read twice on the days the clocks change. Equal neighbouring minutes form
// one run, a 0 or another type ends it. Invalid lo or hi, or an invalid
// day, give no runs.
QVector<TIMETABLE_RECORD> buildDayRuns(const QDate &day, const MinuteMap &map,
                                       const QDateTime &lo, const QDateTime &hi);

// The same with the day's own bounds as the accepted range.
QVector<TIMETABLE_RECORD> buildDayRuns(const QDate &day, const MinuteMap &map);

// The runs as far as a recording now reaches: runs that start after end are
// dropped and a run that reaches past it ends there. An invalid end (the
// recording is gone) leaves none.
QVector<TIMETABLE_RECORD> runsUntil(const QVector<TIMETABLE_RECORD> &runs, const QDateTime &end);

// The runs with the last one ending at dataEnd when dataEnd falls in its
// last minute, or up to a second after it (where the last picture's time
// ends): a minute map marks whole minutes, the data may stop within one. A
// dataEnd in any other minute (invalid, or a table whose times and
// map disagree) changes nothing.
QVector<TIMETABLE_RECORD> endLastMinuteAt(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataEnd);

// The same for the start: the first run begins at dataStart when dataStart
// falls in its first minute.
QVector<TIMETABLE_RECORD> startFirstMinuteAt(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataStart);

// A recording's runs as far as its data reach at both ends: its first
// minute's bar from the first picture on, its last minute's to the last.
QVector<TIMETABLE_RECORD> runsAtData(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataStart,
                                     const QDateTime &dataEnd);

// The runs with one that ends on a day's last second running on to
// midnight when a run begins there: a recording over midnight is one bar
// on both days' maps, with no gap between them.
QVector<TIMETABLE_RECORD> joinedAtMidnight(QVector<TIMETABLE_RECORD> runs);

// A stretch of recorded data: its first picture, and where its last
// picture's time ends (that time plus the picture's length).
struct DataSpan {
    QDateTime start;
    QDateTime end;
    // False for a recording without a key frame: its readers leave it out,
    // so its minutes hold nothing to draw, though its data lie there.
    bool playable = true;
};

// Runs of a map that several recordings share (a day folder's), cut to the
// recordings' data: within each minute a bar covers only where one of spans
// has data, so a run begins and ends at the data and a hole between
// recordings is a hole, also inside one minute. A minute no span touches is
// kept whole (a recording whose data could not be read). Pieces less than a
// second apart stay one bar.
QVector<TIMETABLE_RECORD> runsWithinData(const QVector<TIMETABLE_RECORD> &runs, QVector<DataSpan> spans);

// The earliest start and the latest end over the runs; false when there are
// none.
bool recordSpan(const QVector<TIMETABLE_RECORD> &records, QDateTime &start, QDateTime &end);
bool recordSpan(const QList<TIMETABLE_RECORD *> &records, QDateTime &start, QDateTime &end);

} // namespace timeline
