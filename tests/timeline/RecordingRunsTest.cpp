// Runs of recorded minutes built from a day's minute map, on ordinary days
// and on the days the clocks change, with the process in whole-hour,
// midnight and half-hour daylight-saving zones.

#include "RecordingRuns.h"
#include "TimelineTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace recording_runs_test {

using namespace timeline;
using namespace timelinetest;

namespace {

struct MapCase {
    const char *name;
    MinuteMap map;
    QVector<RunSeconds> expected; // recorded times of 2024-05-06, as hhmmss pairs
};

qint64 at(int hhmmss)
{
    return recorded(20240506, hhmmss).toSecsSinceEpoch();
}

} // namespace

TEST(RecordingRuns, MapsGiveRunsInTimeOrder)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QDate day(2024, 5, 6);
    const MapCase cases[] = {
        {"one hour", mapOf({{600, 660, 1}}), {{1, at(100000), at(105959)}}},
        {"types touch", mapOf({{600, 620, 1}, {620, 640, 2}}),
         {{1, at(100000), at(101959)}, {2, at(102000), at(103959)}}},
        {"a zero minute ends a run", mapOf({{600, 610, 3}, {611, 615, 3}}),
         {{3, at(100000), at(100959)}, {3, at(101100), at(101459)}}},
        {"whole day", mapOf({{0, 1440, 1}}), {{1, at(0), at(235959)}}},
        {"first and last minute", mapOf({{0, 1, 12}, {1439, 1440, 14}}),
         {{12, at(0), at(59)}, {14, at(235900), at(235959)}}},
        {"any byte is a type", mapOf({{60, 62, 200}, {62, 63, 11}}),
         {{200, at(10000), at(10159)}, {11, at(10200), at(10259)}}},
        {"nothing recorded", mapOf({}), {}},
    };
    for (const MapCase &c : cases)
        EXPECT_EQ(seconds(buildDayRuns(day, c.map)), c.expected) << c.name;
}

TEST(RecordingRuns, AcceptedRangeClipsRunsBothInclusive)
{
    ScopedTimeZone zone("Europe/Berlin");
    const QDate day(2024, 5, 6);
    const MinuteMap map = mapOf({{600, 700, 1}});
    struct RangeCase {
        int lo, hi;
        QVector<RunSeconds> expected;
    } cases[] = {
        {103000, 104459, {{1, at(103000), at(104459)}}},
        {103000, 104500, {{1, at(103000), at(104559)}}}, // the minute starting at hi counts
        {103001, 235959, {{1, at(103100), at(113959)}}},
        {120000, 235959, {}},
        {0, 95959, {}},
    };
    for (const RangeCase &c : cases)
        EXPECT_EQ(seconds(buildDayRuns(day, map, recorded(20240506, c.lo), recorded(20240506, c.hi))), c.expected)
            << c.lo << ".." << c.hi;
    EXPECT_TRUE(buildDayRuns(day, map, QDateTime(), recorded(20240506, 235959)).isEmpty());
    EXPECT_TRUE(buildDayRuns(QDate(), map).isEmpty());
}

// Hand-worked runs on the days the clocks change: whatever the process
// zone, every minute of the map keeps its wall-clock time, no hour is lost
// or doubled and the day is 24 hours long. The expected seconds are the
// wall-clock times counted as UTC.
TEST(RecordingRuns, DaylightSavingDaysKeepEveryRecordedMinute)
{
    struct ZoneCase {
        const char *zone;
        QDate day;
        MinuteMap map;
        QVector<RunSeconds> expected;
    } cases[] = {
        // Berlin skips 02:00-02:59 that day: the recording's minutes there
        // are shown, in one run with their neighbours.
        {"Europe/Berlin", {2024, 3, 31}, mapOf({{60, 240, 1}}),
         {{1, utc("2024-03-31T01:00:00"), utc("2024-03-31T03:59:59")}}},
        {"Europe/Berlin", {2024, 3, 31}, mapOf({{120, 180, 1}}),
         {{1, utc("2024-03-31T02:00:00"), utc("2024-03-31T02:59:59")}}},
        // The recording: 01:59 to 02:01 is three minutes in a row.
        {"Europe/Berlin", {2024, 3, 31}, mapOf({{119, 122, 1}}),
         {{1, utc("2024-03-31T01:59:00"), utc("2024-03-31T02:01:59")}}},
        // Berlin repeats 02:00-02:59: the map has one such hour, shown once
        // and not split.
        {"Europe/Berlin", {2024, 10, 27}, mapOf({{60, 240, 1}}),
         {{1, utc("2024-10-27T01:00:00"), utc("2024-10-27T03:59:59")}}},
        {"Europe/Berlin", {2024, 10, 27}, mapOf({{150, 160, 2}}),
         {{2, utc("2024-10-27T02:30:00"), utc("2024-10-27T02:39:59")}}},
        // Santiago's day starts in the gap: its midnight hour is kept.
        {"America/Santiago", {2024, 9, 8}, mapOf({{0, 120, 1}}),
         {{1, utc("2024-09-08T00:00:00"), utc("2024-09-08T01:59:59")}}},
        {"America/Santiago", {2024, 9, 8}, mapOf({{0, 60, 1}, {1380, 1440, 3}}),
         {{1, utc("2024-09-08T00:00:00"), utc("2024-09-08T00:59:59")},
          {3, utc("2024-09-08T23:00:00"), utc("2024-09-08T23:59:59")}}},
        {"America/Santiago", {2024, 4, 6}, mapOf({{1380, 1440, 1}}),
         {{1, utc("2024-04-06T23:00:00"), utc("2024-04-06T23:59:59")}}},
        // Half-hour changes.
        {"Australia/Lord_Howe", {2024, 10, 6}, mapOf({{90, 180, 1}}),
         {{1, utc("2024-10-06T01:30:00"), utc("2024-10-06T02:59:59")}}},
        {"Australia/Lord_Howe", {2024, 4, 7}, mapOf({{60, 150, 1}}),
         {{1, utc("2024-04-07T01:00:00"), utc("2024-04-07T02:29:59")}}},
    };
    for (const ZoneCase &c : cases) {
        ScopedTimeZone zone(c.zone);
        const std::string what = std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString();
        const QDateTime start = dayStart(c.day);
        EXPECT_EQ(start.date(), c.day) << what;
        EXPECT_EQ(start.time(), QTime(0, 0)) << what;
        EXPECT_EQ(dayEnd(c.day).time(), QTime(23, 59, 59)) << what;
        EXPECT_EQ(start.secsTo(dayStart(c.day.addDays(1))), 86400) << what;
        EXPECT_EQ(seconds(buildDayRuns(c.day, c.map)), c.expected) << what;
        // A run's date and time (what its label shows) are the map's.
        const QVector<TIMETABLE_RECORD> runs = buildDayRuns(c.day, c.map);
        for (int i = 0; i < runs.size() && i < c.expected.size(); ++i) {
            const QDateTime wall = QDateTime::fromSecsSinceEpoch(c.expected[i].first, Qt::UTC);
            EXPECT_EQ(runs[i].start.date(), wall.date()) << what;
            EXPECT_EQ(runs[i].start.time(), wall.time()) << what;
        }
    }
}

// The same rule worked out by Python over many maps and days, with the
// process in zones that change their clocks (and in UTC).
TEST(RecordingRuns, AgreeWithPythonInEveryZone)
{
    const char *zones[] = {"Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "UTC"};
    const QDate days[] = {{2024, 3, 31}, {2024, 10, 27}, {2024, 9, 8}, {2024, 4, 6}, {2024, 4, 7},
                          {2024, 10, 6}, {2024, 5, 6}, {2023, 9, 3}};
    // Patterned maps: types change every few minutes, with gaps.
    QVector<MinuteMap> maps;
    QVector<QJsonArray> mapJson;
    for (int pattern = 0; pattern < 4; ++pattern) {
        MinuteMap m{};
        QJsonArray spans;
        for (int i = 0; i < 1440; i += 7 + pattern * 5) {
            const int type = (i / 7 + pattern) % 4 == 0 ? 0 : 1 + (i / 11 + pattern) % 3;
            const int end = qMin(1440, i + 7 + pattern * 5);
            for (int k = i; k < end; ++k)
                m[size_t(k)] = uint8_t(type);
            spans.append(QJsonArray{i, end, type});
        }
        maps.append(m);
        mapJson.append(spans);
    }
    QJsonArray queries;
    for (const char *z : zones)
        for (const QDate &d : days)
            for (const QJsonArray &spans : mapJson)
                queries.append(QJsonObject{{"tz", z}, {"date", d.toString(Qt::ISODate)}, {"map", spans}});
    const QJsonArray reference = runFixtures(QJsonObject{{"runs", queries}}).value("runs").toArray();
    ASSERT_EQ(reference.size(), queries.size());
    int q = 0;
    for (const char *z : zones) {
        ScopedTimeZone zone(z);
        for (const QDate &d : days) {
            for (const MinuteMap &m : maps) {
                ASSERT_EQ(seconds(buildDayRuns(d, m)), secondsFromJson(reference.at(q).toArray()))
                    << z << " " << d.toString(Qt::ISODate).toStdString() << " map " << q % maps.size();
                ++q;
            }
        }
    }
}

TEST(RecordingRuns, SpanIsTheEarliestStartAndTheLatestEnd)
{
    QVector<TIMETABLE_RECORD> runs(3);
    runs[0].start = recorded(20240502, 100000);
    runs[0].end = recorded(20240502, 105959);
    runs[1].start = recorded(20240501, 230000); // earlier, later in the list
    runs[1].end = recorded(20240503, 10000);    // and the latest end
    runs[2].start = recorded(20240502, 120000);
    runs[2].end = recorded(20240502, 120059);
    QDateTime start, end;
    ASSERT_TRUE(recordSpan(runs, start, end));
    EXPECT_EQ(start, runs[1].start);
    EXPECT_EQ(end, runs[1].end);
    QList<TIMETABLE_RECORD *> pointers{&runs[2], &runs[0], &runs[1]};
    ASSERT_TRUE(recordSpan(pointers, start, end));
    EXPECT_EQ(start, runs[1].start);
    EXPECT_EQ(end, runs[1].end);
    EXPECT_FALSE(recordSpan(QVector<TIMETABLE_RECORD>(), start, end));
}

// A minute map marks whole minutes: the last run ends where the data end
// when they end within its last minute, and a data end elsewhere changes
// nothing.
TEST(RecordingRuns, TheLastMinuteEndsWhereTheDataEnd)
{
    MinuteMap map{};
    map[600] = map[601] = 1; // 10:00 and 10:01
    map[700] = 2;            // 11:40
    const QDate day(2024, 5, 6);
    const struct Case {
        int dataEnd; // hhmmss, -1 none
        int lastEnd;
    } cases[] = {
        {114029, 114029}, {114000, 114000}, {114059, 114059}, {-1, 114059},
        {100130, 114059}, // within another run's minute
        {114130, 114059}, // past the map's last minute
        {113959, 114059},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataEnd);
        const QDateTime end = c.dataEnd < 0 ? QDateTime() : recorded(20240506, c.dataEnd);
        const QVector<TIMETABLE_RECORD> runs = endLastMinuteAt(buildDayRuns(day, map), end);
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].end, recorded(20240506, 100159)) << "an earlier run moved";
        EXPECT_EQ(runs[1].start, recorded(20240506, 114000));
        EXPECT_EQ(runs[1].end, recorded(20240506, c.lastEnd));
    }
    // A data end within the minute's last second, past its whole second.
    const QDateTime late = recorded(20240506, 114059).addMSecs(275);
    EXPECT_EQ(endLastMinuteAt(buildDayRuns(day, map), late)[1].end, late);
    // The last picture's time ends up to a second into the next minute (a
    // picture at :59.960 standing 40 ms ends on the minute); further on
    // the map and the data disagree.
    for (const int ms : {0, 40, 1000}) {
        const QDateTime past = recorded(20240506, 114100).addMSecs(ms);
        EXPECT_EQ(endLastMinuteAt(buildDayRuns(day, map), past)[1].end, past) << ms;
    }
    EXPECT_EQ(endLastMinuteAt(buildDayRuns(day, map), recorded(20240506, 114101).addMSecs(1))[1].end,
              recorded(20240506, 114059));
}


// The same at the start: the first run begins where the data begin when
// they begin within its first minute; a data start elsewhere changes
// nothing.
TEST(RecordingRuns, TheFirstMinuteBeginsWhereTheDataBegin)
{
    MinuteMap map{};
    map[600] = map[601] = 1; // 10:00 and 10:01
    map[700] = 2;            // 11:40
    const QDate day(2024, 5, 6);
    const struct Case {
        int dataStart; // hhmmss, -1 none
        int firstStart;
    } cases[] = {
        {100045, 100045}, {100000, 100000}, {100059, 100059}, {-1, 100000},
        {114010, 100000}, // within another run's minute
        {95930, 100000},  // before the map's first minute
        {100100, 100000}, // in the run's second minute
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataStart);
        const QDateTime start = c.dataStart < 0 ? QDateTime() : recorded(20240506, c.dataStart);
        const QVector<TIMETABLE_RECORD> runs = startFirstMinuteAt(buildDayRuns(day, map), start);
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].start, recorded(20240506, c.firstStart));
        EXPECT_EQ(runs[0].end, recorded(20240506, 100159));
        EXPECT_EQ(runs[1].start, recorded(20240506, 114000)) << "a later run moved";
    }
    // A data start within the minute's last second, past its whole second:
    // a recording that begins at 23:59:59.203 and runs over midnight.
    MinuteMap last{};
    last[1439] = 1;
    const QDateTime late = recorded(20240506, 235959).addMSecs(203);
    const QVector<TIMETABLE_RECORD> runs = startFirstMinuteAt(buildDayRuns(day, last), late);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].start, late);
    EXPECT_GE(runs[0].end, late);
}

} // namespace recording_runs_test
