/*
 * Turns a day's minute map into runs, meaning records with a type, a start and an end, and then
 * fits those runs to the times where recorded data really begin and end. The map step works in
 * whole minutes and ends a run on its last whole second; the later steps take a list of runs and
 * hand back an adjusted one, down to the millisecond. Days are laid out in UTC throughout, so each
 * has the same number of minutes. Invalid times are mostly passed over: a step that cannot use its
 * bound returns the runs unchanged or returns none.
 */
#include "RecordingRuns.h"

#include <algorithm>

#include <QTime>

namespace timeline {

namespace {

// How far past its minute a data end may lie: the last picture's length.
constexpr qint64 kPictureEndMs = 1000;

} // namespace

QDateTime dayStart(const QDate &day)
{
    return day.isValid() ? day.startOfDay(Qt::UTC) : QDateTime();
}

// The last whole second, 23:59:59.000 and not .999. joinedAtMidnight compares run ends with this
// exact value, so the two must change together.
QDateTime dayEnd(const QDate &day)
{
    const QDateTime next = dayStart(day.addDays(1));
    return day.isValid() && next.isValid() ? next.addSecs(-1) : QDateTime();
}

namespace {

// Gathers neighbouring minutes of one non-zero type into a run. Minutes must come in order and
// without gaps, because the end is computed from their count; close() must follow the last one, or
// the open run is lost.
class RunCollector
{
public:
    explicit RunCollector(QVector<TIMETABLE_RECORD> &out) : m_out(out) {}

    void minute(qint64 momentMs, int type)
    {
        // A change to type 0 also closes the run, and the next test then opens none.
        if (m_open && type != m_type)
            close();
        if (!m_open && type != 0) {
            m_open = true;
            m_type = type;
            m_startMs = momentMs;
            m_minutes = 0;
        }
        if (m_open)
            ++m_minutes;
    }

    void close()
    {
        if (!m_open)
            return;
        TIMETABLE_RECORD r;
        r.type = m_type;
        r.start = QDateTime::fromMSecsSinceEpoch(m_startMs, Qt::UTC);
        // Three minutes from 10:00:00 give 10:02:59, so a run's end lies inside its last minute.
        r.end = QDateTime::fromMSecsSinceEpoch(m_startMs + m_minutes * 60000 - 1000, Qt::UTC);
        m_out.append(r);
        m_open = false;
        m_type = 0;
    }

private:
    QVector<TIMETABLE_RECORD> &m_out;
    bool m_open = false;
    int m_type = 0;
    qint64 m_startMs = 0;
    qint64 m_minutes = 0;
};

} // namespace

// The bounds are held against the start of each minute: lo 10:00:30 drops minute 10:00, while hi
// 10:05:30 keeps 10:05 whole, to 10:05:59.
QVector<TIMETABLE_RECORD> buildDayRuns(const QDate &day, const MinuteMap &map,
                                       const QDateTime &lo, const QDateTime &hi)
{
    QVector<TIMETABLE_RECORD> runs;
    const QDateTime first = dayStart(day);
    const QDateTime next = dayStart(day.addDays(1));
    if (!first.isValid() || !next.isValid() || !lo.isValid() || !hi.isValid())
        return runs;
    const qint64 loMs = lo.toMSecsSinceEpoch();
    const qint64 hiMs = hi.toMSecsSinceEpoch();
    RunCollector collector(runs);
    // Every minute of the map as the recording states it: recorded times
    // carry no zone, so no hour is skipped or repeated.
    int index = 0;
    // The index advances in the loop header so that minutes skipped below still move it along the
    // map.
    for (qint64 t = first.toMSecsSinceEpoch(), stop = next.toMSecsSinceEpoch(); t < stop; t += 60000, ++index) {
        if (t < loMs || t > hiMs)
            continue;
        collector.minute(t, map[size_t(index)]);
    }
    collector.close();
    return runs;
}

QVector<TIMETABLE_RECORD> buildDayRuns(const QDate &day, const MinuteMap &map)
{
    return buildDayRuns(day, map, dayStart(day), dayEnd(day));
}

// A run that starts exactly at the end is kept with no length. An invalid end gives no runs,
// unlike in endLastMinuteAt.
QVector<TIMETABLE_RECORD> runsUntil(const QVector<TIMETABLE_RECORD> &runs, const QDateTime &end)
{
    QVector<TIMETABLE_RECORD> kept;
    if (!end.isValid())
        return kept;
    for (TIMETABLE_RECORD run : runs) {
        if (run.start > end)
            continue;
        if (run.end > end)
            run.end = end;
        kept.append(run);
    }
    return kept;
}

// Moves only the run with the latest end. If that is 10:05:59, data ends from 10:05:00 to 10:06:01
// are accepted; one outside this window, or before the run's start, changes nothing.
QVector<TIMETABLE_RECORD> endLastMinuteAt(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataEnd)
{
    if (!dataEnd.isValid() || runs.isEmpty())
        return runs;
    auto last = std::max_element(runs.begin(), runs.end(),
                                 [](const TIMETABLE_RECORD &a, const TIMETABLE_RECORD &b) { return a.end < b.end; });
    const qint64 lastMinute = last->end.toSecsSinceEpoch() / 60;
    // Also past the minute's last whole second: a unit at :59.275 is still
    // the minute's. Its picture's time ends up to a second later, in the
    // next minute.
    const qint64 endMs = dataEnd.toMSecsSinceEpoch();
    if (endMs >= lastMinute * 60000 && endMs <= (lastMinute + 1) * 60000 + kPictureEndMs && dataEnd >= last->start)
        last->end = dataEnd;
    return runs;
}

QVector<TIMETABLE_RECORD> startFirstMinuteAt(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataStart)
{
    if (!dataStart.isValid() || runs.isEmpty())
        return runs;
    auto first = std::min_element(runs.begin(), runs.end(), [](const TIMETABLE_RECORD &a, const TIMETABLE_RECORD &b) {
        return a.start < b.start;
    });
    const qint64 firstMinute = first->start.toSecsSinceEpoch() / 60;
    // Also inside the run's last second, past its whole second (:59.203).
    if (dataStart.toSecsSinceEpoch() / 60 == firstMinute && dataStart > first->start
        && dataStart < first->end.addSecs(1)) {
        // With a run ending 10:05:59 and data starting 10:05:59.203, the new start passes the end,
        // so the end is pulled up to it.
        first->start = dataStart;
        if (first->end < first->start)
            first->end = first->start;
    }
    return runs;
}

QVector<TIMETABLE_RECORD> runsAtData(QVector<TIMETABLE_RECORD> runs, const QDateTime &dataStart,
                                     const QDateTime &dataEnd)
{
    // The start is set first so that the data end is checked against the trimmed start.
    return endLastMinuteAt(startFirstMinuteAt(std::move(runs), dataStart), dataEnd);
}

// Closes the last-second gap between days: 23:59:59 becomes 23:59:59.999 if another run, of
// whatever type, starts at midnight. An end already moved off 23:59:59 is left alone.
QVector<TIMETABLE_RECORD> joinedAtMidnight(QVector<TIMETABLE_RECORD> runs)
{
    for (TIMETABLE_RECORD &run : runs) {
        if (!run.end.isValid() || run.end != dayEnd(run.end.date()))
            continue;
        const QDateTime midnight = dayStart(run.end.date().addDays(1));
        const bool goesOn = std::any_of(runs.cbegin(), runs.cend(),
                                        [&](const TIMETABLE_RECORD &next) { return next.start == midnight; });
        if (goesOn)
            run.end = midnight.addMSecs(-1);
    }
    return runs;
}

// Cuts runs to the spans. A minute touched only by unplayable spans drops out; one that no span
// touches stays as the map has it. Without a valid span the runs return unchanged.
QVector<TIMETABLE_RECORD> runsWithinData(const QVector<TIMETABLE_RECORD> &runs, QVector<DataSpan> spans)
{
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [](const DataSpan &s) { return !s.start.isValid() || !s.end.isValid() || s.end < s.start; }),
                spans.end());
    if (spans.isEmpty())
        return runs;
    std::sort(spans.begin(), spans.end(), [](const DataSpan &a, const DataSpan &b) { return a.start < b.start; });
    QVector<TIMETABLE_RECORD> out;
    for (const TIMETABLE_RECORD &run : runs) {
        const qint64 runStart = run.start.toMSecsSinceEpoch();
        const qint64 runEnd = run.end.toMSecsSinceEpoch();
        bool open = false;
        TIMETABLE_RECORD bar;
        bar.type = run.type;
        qint64 barEnd = 0;
        // Extends the bar when the new piece begins at most a second after its end, else stores it
        // and opens another. Pieces must come by ascending start, hence the sort; std::max keeps a
        // shorter overlapping piece from pulling the end back.
        const auto add = [&](qint64 from, qint64 to) {
            if (open && from - barEnd <= 1000) {
                barEnd = std::max(barEnd, to);
                return;
            }
            if (open) {
                bar.end = QDateTime::fromMSecsSinceEpoch(barEnd, Qt::UTC);
                out.append(bar);
            }
            open = true;
            bar.start = QDateTime::fromMSecsSinceEpoch(from, Qt::UTC);
            barEnd = to;
        };
        // Minute by minute: the run's minutes begin on whole minutes.
        for (qint64 minute = runStart - runStart % 60000; minute <= runEnd; minute += 60000) {
            const qint64 from = std::max(minute, runStart);
            const qint64 to = std::min(minute + 59999, runEnd);
            // The last picture of the run's last minute stands on into the
            // next one; data that go on further (past midnight) end with
            // the minute.
            const bool lastMinute = minute + 60000 > runEnd;
            bool touched = false;
            for (const DataSpan &s : spans) {
                const qint64 a = std::max(from, s.start.toMSecsSinceEpoch());
                const qint64 end = s.end.toMSecsSinceEpoch();
                // For a run ending 10:05:59, data ending 10:06:00.400 keep that end, but data
                // ending 10:06:30 are cut at 10:05:59.999. In earlier minutes the cut leaves 1 ms,
                // which add() bridges.
                const qint64 b = lastMinute && end <= minute + 60000 + kPictureEndMs ? end : std::min(minute + 59999, end);
                if (a > b)
                    continue;
                touched = true;
                if (s.playable)
                    add(a, b);
            }
            if (!touched)
                add(from, to);
        }
        if (open) {
            bar.end = QDateTime::fromMSecsSinceEpoch(barEnd, Qt::UTC);
            out.append(bar);
        }
    }
    return out;
}

namespace {

// Earliest start and latest end over records in any order, skipping null ones. When it returns
// false, start and end are untouched.
template <class Get> bool spanOf(int count, Get get, QDateTime &start, QDateTime &end)
{
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const TIMETABLE_RECORD *r = get(i);
        if (!r)
            continue;
        if (!any || r->start < start)
            start = r->start;
        if (!any || r->end > end)
            end = r->end;
        any = true;
    }
    return any;
}

} // namespace

bool recordSpan(const QVector<TIMETABLE_RECORD> &records, QDateTime &start, QDateTime &end)
{
    return spanOf(records.size(), [&](int i) { return &records[i]; }, start, end);
}

bool recordSpan(const QList<TIMETABLE_RECORD *> &records, QDateTime &start, QDateTime &end)
{
    return spanOf(records.size(), [&](int i) { return records[i]; }, start, end);
}

} // namespace timeline
