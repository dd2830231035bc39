// Property: every bar of the timeline begins and ends at its recording's
// data, at every zoom, to the pixel. Recordings come from a seeded
// generator (starts and ends anywhere inside a minute, holes inside one
// minute, recordings over midnight); their tables go through the loaders'
// table-to-runs rule into the scale view.
//
// BAR_EDGES_SEED and BAR_EDGES_CASES choose the seed and the number of cases.

#include "TimelineUiSupport.h"

#include "PathSources.h"
#include "RecordingRuns.h"

#include <QMap>

#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace bar_edges_property_test {

using namespace timelineui;
using timeline::TimeTableDay;

namespace {

struct Recording {
    QDateTime start; // first picture
    QDateTime end;   // where the last picture's time ends
    int stepMs = 0;  // how long a picture stands: the last one at end - stepMs
    QDateTime lastPicture() const { return end.addMSecs(-stepMs); }
};

// The table a recorder writes for a recording: every minute it touches
// marked on its start's day, the minutes past midnight on the next.
TimeTableDay tableOf(const Recording &r)
{
    TimeTableDay t;
    t.date = r.start.date();
    t.dataStart = r.start;
    t.dataEnd = r.end;
    const qint64 firstMinute = r.start.toSecsSinceEpoch() / 60;
    const qint64 lastMinute = r.lastPicture().toSecsSinceEpoch() / 60;
    for (qint64 m = firstMinute; m <= lastMinute; ++m) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(m * 60, Qt::UTC);
        const size_t index = size_t(at.time().hour() * 60 + at.time().minute());
        if (at.date() == t.date) {
            t.map[index] = 1;
        } else {
            t.crossesMidnight = true;
            t.nextMap[index] = 1;
        }
    }
    return t;
}

// The runs of a recorder's day folder: one map for all recordings of the
// channel (per day), cut to where each recording has data.
QVector<TIMETABLE_RECORD> dayFolderRuns(const QVector<Recording> &recs)
{
    QMap<QDate, timeline::MinuteMap> maps;
    QVector<timeline::DataSpan> spans;
    for (const Recording &r : recs) {
        spans.append({r.start, r.end});
        for (qint64 m = r.start.toSecsSinceEpoch() / 60; m <= r.lastPicture().toSecsSinceEpoch() / 60; ++m) {
            const QDateTime at = QDateTime::fromSecsSinceEpoch(m * 60, Qt::UTC);
            auto it = maps.find(at.date());
            if (it == maps.end())
                it = maps.insert(at.date(), timeline::MinuteMap{});
            (*it)[size_t(at.time().hour() * 60 + at.time().minute())] = 1;
        }
    }
    QVector<TIMETABLE_RECORD> runs;
    for (auto it = maps.cbegin(); it != maps.cend(); ++it)
        runs += timeline::runsWithinData(timeline::buildDayRuns(it.key(), it.value()), spans);
    return runs;
}

// A day's recordings of one channel from a seed: one to four, some starting
// late in the evening so as to run past midnight, the holes between them
// now and then shorter than a minute.
QVector<Recording> generate(quint32 seed)
{
    std::mt19937 rng(seed);
    auto between = [&rng](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    std::mt19937 lengths(seed ^ 0x9e3779b9u);
    auto more = [&lengths](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(lengths); };
    const QDateTime day = recorded(2024, 1, 31);
    QDateTime at = between(0, 3) == 0 ? day.addSecs(23 * 3600 + between(0, 3500)) : day.addSecs(between(0, 80000));
    at = at.addMSecs(between(0, 999));
    QVector<Recording> out;
    const int count = int(between(1, 4));
    for (int i = 0; i < count; ++i) {
        Recording r;
        r.start = at;
        r.end = at.addMSecs(between(3000, between(0, 2) == 0 ? 900000 : 150000));
        // Drawn apart, so that a seed keeps the recordings it had before
        // pictures had a length: how long one stands and, now and then, the
        // last one standing into the next minute.
        r.stepMs = int(std::vector<qint64>{40, 100, 200, 1000}[size_t(more(0, 3))]);
        if (more(0, 3) == 0) {
            const qint64 next = (r.end.toMSecsSinceEpoch() / 60000 + 1) * 60000;
            r.end = QDateTime::fromMSecsSinceEpoch(next + more(0, r.stepMs - 1), Qt::UTC);
        }
        out.append(r);
        const qint64 holeMs = between(0, 1) == 0 ? between(2000, 40000) : between(60000, 1800000);
        at = r.end.addMSecs(holeMs);
    }
    return out;
}

std::string describe(quint32 seed, const QVector<Recording> &recs)
{
    std::ostringstream s;
    s << "seed " << seed << ":";
    for (const Recording &r : recs)
        s << " [" << r.start.toString(Qt::ISODateWithMs).toStdString() << " .. "
          << r.end.toString(Qt::ISODateWithMs).toStdString() << "]";
    return s.str();
}

} // namespace

class BarEdges : public TimelineUiTest
{
protected:
    // The viewport x of a time to the millisecond: between the columns of
    // its second and of the next, as far as its milliseconds go. The
    // columns are whole pixels and the scroll rounds: the time lies from
    // half a pixel before it to a pixel and a half after.
    bool exactX(const QDateTime &t, double &x) const
    {
        const QDateTime second = QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
        QPoint a(0, 0), b(0, 0);
        if (!view->timeToX(second, a) || !view->timeToX(second.addSecs(1), b))
            return false;
        x = a.x() + (b.x() - a.x()) * double(second.msecsTo(t)) / 1000.0;
        return true;
    }

    // Loads the recordings' tables into the view and checks every bar at
    // several zooms; false after the first failed check.
    void check(quint32 seed, const QVector<Recording> &recs);
    void checkBars(const QVector<Recording> &recs, const QVector<TIMETABLE_RECORD> &runs);
};

void BarEdges::check(quint32 seed, const QVector<Recording> &recs)
{
    SCOPED_TRACE(describe(seed, recs));
    for (const bool dayFolder : {false, true}) {
        SCOPED_TRACE(dayFolder ? "a day folder's map" : "each recording's time table");
        QVector<TIMETABLE_RECORD> all;
        if (dayFolder) {
            all = dayFolderRuns(recs);
        } else {
            for (const Recording &r : recs)
                all += timeline::tableRuns(tableOf(r));
        }
        checkBars(recs, all);
        if (HasFailure())
            return;
    }
}

void BarEdges::checkBars(const QVector<Recording> &recs, const QVector<TIMETABLE_RECORD> &all)
{
    view->clearRecords(false);
    for (const TIMETABLE_RECORD &run : all)
        view->addRecord(run, false);
    for (int i = 0; i < recs.size(); ++i) {
        // In time: the recording's runs span exactly its data, without a
        // gap (over midnight too: a day's bar runs on to the next day's).
        QDateTime first, last;
        QVector<QPair<qint64, qint64>> pieces;
        for (const TIMETABLE_RECORD &run : all) {
            if (run.end < recs[i].start || run.start > recs[i].end)
                continue;
            pieces.append({run.start.toMSecsSinceEpoch(), run.end.toMSecsSinceEpoch()});
            if (!first.isValid() || run.start < first)
                first = run.start;
            if (!last.isValid() || run.end > last)
                last = run.end;
        }
        EXPECT_EQ(first, recs[i].start) << "recording " << i << " begins at " << first.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(last, recs[i].end) << "recording " << i << " ends at " << last.toString(Qt::ISODateWithMs).toStdString();
        std::sort(pieces.begin(), pieces.end());
        for (int k = 1; k < pieces.size(); ++k)
            EXPECT_LE(pieces[k].first - pieces[k - 1].second, 1)
                << "recording " << i << " has a gap from "
                << QDateTime::fromMSecsSinceEpoch(pieces[k - 1].second, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    }

    // Zooms: the days, and a few widths around each recording's ends.
    struct Range {
        QDateTime from, to;
        bool wholeDays;
    };
    QVector<Range> ranges{{recs.first().start, recs.last().end, true}};
    for (const Recording &r : recs) {
        for (const QDateTime &edge : {r.start, r.end}) {
            for (qint64 half : {40, 600, 5400, 6 * 3600}) {
                const QDateTime c = QDateTime::fromSecsSinceEpoch(edge.toSecsSinceEpoch(), Qt::UTC);
                ranges.append({c.addSecs(-half), c.addSecs(half), false});
            }
        }
    }
    for (const Range &range : ranges) {
        view->showRange(range.from, range.to, range.wholeDays);
        settle();
        const std::string where = range.from.toString(Qt::ISODate).toStdString() + " .. "
                                  + range.to.toString(Qt::ISODate).toStdString();
        const QList<TIMETABLE_RECORD *> &records = view->records(false);
        for (const TIMETABLE_RECORD *run : records) {
            // The recording the run comes from.
            int owner = 0;
            while (owner + 1 < recs.size() && recs[owner + 1].start <= run->start)
                ++owner;
            const Recording &rec = recs[owner];
            // Scene to viewport without rounding: the columns the bar's
            // edges fall in.
            const double left = view->viewportTransform().map(run->bar.topLeft()).x();
            const double right = view->viewportTransform().map(run->bar.topRight()).x();
            double from = 0, to = 0;
            // A bar's ends where its times are on the scale, to the pixel;
            // a bar's first and last ends are its data's.
            const auto at = [](double edge, double x) { return edge >= x - 0.5 - 1e-6 && edge <= x + 1.5 + 1e-6; };
            if (run->start == rec.start && exactX(rec.start, from)) {
                EXPECT_TRUE(at(left, from)) << where << ": the bar of recording " << owner << " begins at " << left
                                            << ", its data at " << from;
            }
            if (run->end == rec.end && exactX(rec.end, to)) {
                EXPECT_TRUE(at(right, to) || (right - left <= 1.0 && right >= to - 0.5))
                    << where << ": the bar of recording " << owner << " ends at " << right << ", its data at "
                    << to;
            }
            // No bar reaches into the hole before or after its recording
            // wherever the hole is wider than a short bar's
            // one pixel.
            for (int i = 0; i + 1 < recs.size(); ++i) {
                QPoint a(0, 0), b(0, 0);
                if (!view->timeToX(recs[i].end, a) || !view->timeToX(recs[i + 1].start, b) || b.x() - a.x() < 4)
                    continue;
                const double middle = (a.x() + b.x()) / 2.0;
                EXPECT_FALSE(left <= middle && middle < right)
                    << where << ": the bar of recording " << owner << " covers the hole after recording " << i
                    << " (" << left << ".." << right << " over " << a.x() << ".." << b.x() << ")";
            }
        }
        if (HasFailure())
            return;
    }
}

// The fault as it was seen: 10:00:00-10:00:45 and 10:01:45-10:02:30, the
// second bar drawn from 10:01:00.
TEST_F(BarEdges, AHoleOfAMinuteThatEndsInsideAMinute)
{
    makeStrip(1000);
    const QDateTime day = recorded(2024, 1, 31);
    check(0, {{day.addSecs(36000), day.addSecs(36045)}, {day.addSecs(36105), day.addSecs(36150)}});
}

// Seeds that failed once: a data end in the last second of a minute, past
// its whole second (:59.275).
TEST_F(BarEdges, SeedsThatFailedOnce)
{
    makeStrip(1000);
    // 900089: an end at a twelve-hour zoom, where a second is a fiftieth
    // of a pixel.
    for (const quint32 seed : {20240149u, 900089u})
        check(seed, generate(seed));
}

TEST_F(BarEdges, EveryBarBeginsAndEndsAtItsDataAtEveryZoom)
{
    makeStrip(1000);
    bool ok = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("BAR_EDGES_SEED", &ok));
    const quint32 first = ok ? seed : 20240131u;
    const int cases = qEnvironmentVariableIsSet("BAR_EDGES_CASES") ? qEnvironmentVariableIntValue("BAR_EDGES_CASES") : 30;
    for (int i = 0; i < cases && !HasFailure(); ++i)
        check(first + quint32(i), generate(first + quint32(i)));
}

} // namespace bar_edges_property_test
