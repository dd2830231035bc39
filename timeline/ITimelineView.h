#pragma once
// What the loaders do to the timeline's scale view: its two record lists
// (the selected channel's runs and the overview of all channels) and its
// visible range. The scale view implements it; tests use a fake.

#include "TimelineRecord.h"

#include <QDate>
#include <QDateTime>

class ITimelineView
{
public:
    virtual ~ITimelineView() = default;

    // Empties the overview list (true) or the selected list (false).
    virtual void clearRecords(bool overview) = 0;
    // Appends a copy of a run to one list.
    virtual void addRecord(const TIMETABLE_RECORD &record, bool overview) = 0;
    // Removes the runs of one list that start on the day.
    virtual void dropDay(const QDate &day, bool overview) = 0;
    // The visible range.
    virtual void range(QDateTime &start, QDateTime &end) const = 0;
    // Shows start..end; with wholeDays from the first day's start to the
    // last day's end.
    virtual void showRange(const QDateTime &start, const QDateTime &end, bool wholeDays) = 0;
    // Back to yesterday and today, both lists emptied.
    virtual void resetView() = 0;
};
