// The path-mode loaders: the day folder's .rdx, then the folder's .ttx
// tables, then the recording's .idx; what each shows, how each falls
// through, and that nothing is loaded twice or written.

#include "PathSources.h"
#include "TimelineTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace path_loaders_test {

using namespace timeline;
using namespace timelinetest;

namespace {

// The size field spends 1680 on each channel, so this value, 26880, declares 16 channels.
// RdxChannelsComeFromItsSizeField varies the field to show how it limits which channels can be
// read.
constexpr int FULL_SIZE_FIELD = 16 * 1680;

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and a loader that has no stored day. RdxChannelsComeFromItsSizeField depends on that for its
// first load.
class PathLoaders : public ::testing::Test
{
protected:
    // The loader and the view point at each other. The view takes the loader's address when it is
    // built, and the loader gets the view only in the body, once both members exist.
    PathLoaders() : zone("Europe/Berlin"), view(&loader) { loader.setView(&view); }

    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Creates an empty file and its parent folders. Opening with WriteOnly truncates, so it must
    // not be used on a path that writeFixtures has already filled. ASSERT_TRUE needs a void
    // function, and a failure here returns from touch only, not from the calling test.
    void touch(const QString &relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Only describes the file as JSON; nothing is on disk until the object goes through
    // writeFixtures. The keys of maps are channel numbers as strings. A negative cut leaves the
    // key out, which means the whole file, while 0 is a real cut to an empty file.
    QJsonObject rdx(const QString &relative, qint64 sizeField, const QJsonObject &maps, int cut = -1)
    {
        QJsonObject f{{"kind", "rdx"}, {"path", path(relative)}, {"size", double(sizeField)}, {"maps", maps}};
        if (cut >= 0)
            f.insert("cut", cut);
        return f;
    }
    // The date is yyyymmdd and the times are hhmmss written as plain integers, so 235950 is
    // 23:59:50, 100 is 00:01:00 and 10 is 00:00:10.
    QJsonObject ttx(const QString &relative, int date, int channel, int count, const QJsonArray &map, int cut = -1,
                    const QJsonArray &times = {})
    {
        QJsonObject f{{"kind", "ttx"}, {"path", path(relative)}, {"date", date}, {"channel", channel},
                      {"count", count}, {"map", map}, {"times", times}};
        if (cut >= 0)
            f.insert("cut", cut);
        return f;
    }
    // The start is year, month, day, hour, minute, second; ms holds each entry's offset from that
    // start in milliseconds.
    QJsonObject idx(const QString &relative, QJsonArray start, QJsonArray ms, int cut = -1)
    {
        QJsonObject f{{"kind", "idx"}, {"path", path(relative)}, {"start", start}, {"ms", ms}};
        if (cut >= 0)
            f.insert("cut", cut);
        return f;
    }

    // Runs of the selected list as local (start, end) pairs, yyyymmdd*1000000+hhmmss.
    QVector<QPair<qint64, qint64>> shownRuns() const
    {
        // Reads the date and clock digits of each record, not the elapsed time, so a wrong zone or
        // offset can go unnoticed here; ClockChangeNightsShowEveryRecordedMinuteOfEachSource
        // checks durations separately. The order is that of the view's list.
        QVector<QPair<qint64, qint64>> out;
        auto number = [](const QDateTime &t) {
            // The cast has to come before the multiplication: 20240501 * 1000000 does not fit a
            // 32-bit int.
            return qint64(t.date().year() * 10000 + t.date().month() * 100 + t.date().day()) * 1000000
                   + t.time().hour() * 10000 + t.time().minute() * 100 + t.time().second();
        };
        for (const TIMETABLE_RECORD &r : view.selected)
            out.append({number(r.start), number(r.end)});
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the zone is in force before the
    // loader and the view exist and stays until both are gone. Keep it first.
    ScopedTimeZone zone;
    QTemporaryDir dir;
    TimelineLoader loader;
    FakeView view;
};

using Runs = QVector<QPair<qint64, qint64>>;

} // namespace

TEST_F(PathLoaders, RdxOfTheDayFolderAnswersForItsRecordingsAndHourFolders)
{
    // A span is first minute, end minute, type, with the end left out: {600, 660, 1} covers
    // minutes 600 to 659 and shows as 10:00:00 to 10:59:59. Minute 840 is 14:00, which places the
    // second span in hour folder 14.
    writeFixtures({rdx("20240501/20240501.rdx", FULL_SIZE_FIELD,
                       {{"0", spansJson({{600, 660, 1}, {840, 900, 2}})}, {"2", spansJson({{0, 30, 3}})}})});
    // The paths must exist, since a missing one loads nothing (see
    // MissingPathOrNoViewLoadsNothing). Touching the files also creates the hour folders 14, 24,
    // abc and 2x.
    for (const char *f : {"20240501/a.ssf", "20240501/14/b.ssf", "20240501/abc/c.ssf", "20240501/24/d.ssf",
                          "20240501/2x/e.ssf"})
        touch(QString::fromLatin1(f));
    struct Case {
        const char *path;
        int channel;
        Runs expected;
    } cases[] = {
        {"20240501/a.ssf", 0, {{20240501100000, 20240501105959}, {20240501140000, 20240501145959}}},
        {"20240501", 0, {{20240501100000, 20240501105959}, {20240501140000, 20240501145959}}},
        {"20240501/a.ssf", 2, {{20240501000000, 20240501002959}}},
        {"20240501/a.ssf", 1, {}},
        // An hour folder shows only its own hour.
        {"20240501/14/b.ssf", 0, {{20240501140000, 20240501145959}}},
        {"20240501/14", 2, {}},
        // A name that is no number counts as hour 0; a number that is no
        // hour shows none of the day.
        {"20240501/abc/c.ssf", 2, {{20240501000000, 20240501002959}}},
        {"20240501/2x/e.ssf", 0, {}},
        {"20240501/24/d.ssf", 0, {}},
    };
    for (const Case &c : cases) {
        // Drops the calls recorded for the previous case, so that view.shown holds only what this
        // load asked for.
        view.forgetCalls();
        loader.loadRecordPath(path(QString::fromLatin1(c.path)), c.channel);
        EXPECT_EQ(shownRuns(), c.expected) << c.path << " channel " << c.channel;
        // The day is shown exactly once even where no runs are expected: an .rdx with nothing for
        // the channel or hour still answers for its day. The assert also guards the indexing
        // below.
        ASSERT_EQ(view.shown.size(), 1) << c.path;
        EXPECT_EQ(view.shown[0].start, recorded(20240501, 0));
        EXPECT_EQ(view.shown[0].end, recorded(20240501, 235959));
        EXPECT_EQ(loader.siteId(), TimelineLoader::PATH_MODE);
        EXPECT_EQ(loader.recordPath(), path(QString::fromLatin1(c.path)));
        EXPECT_EQ(loader.channel(), c.channel);
        EXPECT_EQ(loader.dayStart(), recorded(20240501, 0));
    }
}

TEST_F(PathLoaders, RdxChannelsComeFromItsSizeField)
{
    // The second file's field is 2 * 1680, so it has channels 0 and 1 only, and the map given for
    // channel 3 lies beyond that count.
    writeFixtures({rdx("20240430/20240430.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{60, 61, 1}})}}),
                   rdx("20240501/20240501.rdx", 2 * 1680, {{"3", spansJson({{600, 660, 1}})}, {"1", spansJson({{5, 6, 1}})}}),
                   rdx("20240502/20240502.rdx", -1, {{"3", spansJson({{600, 660, 1}})}}),
                   rdx("20240503/20240503.rdx", 0, {{"0", spansJson({{600, 660, 1}})}})});
    // No day loaded yet: there is no stored day to show.
    loader.loadRecordPath(path("20240501"), 5);
    EXPECT_TRUE(view.shown.isEmpty());
    // The path is remembered although the load showed nothing.
    EXPECT_EQ(loader.recordPath(), path("20240501"));

    // Another day, so that a stored day exists.
    loader.loadRecordPath(path("20240430"), 0);
    ASSERT_EQ(view.selected.size(), 1);

    // Channel 3 of a two-channel file: the stored day, no runs.
    view.forgetCalls();
    loader.loadRecordPath(path("20240501"), 3);
    EXPECT_TRUE(view.selected.isEmpty());
    ASSERT_EQ(view.shown.size(), 1);
    // The day shown is that of the earlier successful load, 30 April, not the one in the requested
    // path.
    EXPECT_EQ(view.shown[0].start, recorded(20240430, 0));
    EXPECT_TRUE(view.shown[0].wholeDays);
    loader.loadRecordPath(path("20240501"), 1);
    EXPECT_EQ(shownRuns(), Runs({{20240501000500, 20240501000559}}));

    // A negative size counts as more than 16 channels: all 16 are there.
    loader.loadRecordPath(path("20240502"), 3);
    EXPECT_EQ(shownRuns(), Runs({{20240502100000, 20240502105959}}));
    // Size 0: no channel.
    loader.loadRecordPath(path("20240503"), 0);
    EXPECT_TRUE(view.selected.isEmpty());
}

TEST_F(PathLoaders, DamagedRdxFallsThroughToTheTimeTables)
{
    // Minute 700 is 11:40, an hour the .rdx maps do not touch, so a run at 11:40 can only have
    // come from a .ttx table.
    const QJsonArray table = spansJson({{700, 701, 1}});
    writeFixtures({rdx("20240501/20240501.rdx", FULL_SIZE_FIELD, {{"1", spansJson({{600, 660, 1}})}}, 5400),
                   ttx("20240501/a.ttx", 20240501, 0, 2, table), ttx("20240501/b.ttx", 20240501, 1, 2, table),
                   rdx("20240502/20240502.rdx", FULL_SIZE_FIELD, {}, 4),
                   ttx("20240502/a.ttx", 20240502, 0, 2, table)});
    // Channel 0's map lies inside the 5400 bytes, channel 1's does not.
    loader.loadRecordPath(path("20240501"), 0);
    // The .rdx fixture gives channel 0 no spans, while a.ttx has a run for it. An empty list
    // therefore proves that the cut .rdx still answered for channel 0 and the tables were not
    // asked.
    EXPECT_EQ(shownRuns(), Runs());
    loader.loadRecordPath(path("20240501"), 1);
    EXPECT_EQ(shownRuns(), Runs({{20240501114000, 20240501114059}}));
    // Shorter than its two leading fields.
    loader.loadRecordPath(path("20240502"), 0);
    EXPECT_EQ(shownRuns(), Runs({{20240502114000, 20240502114059}}));
}

TEST_F(PathLoaders, ReadOnlyFilesAreReadAndNothingIsWritten)
{
    // Two indexes lie beside the recording and differ in length: r.ssf.idx has one minute, r.idx
    // has two. The run expected below, 12:00:00 to 12:01:59, shows that ".ssf" is replaced by
    // ".idx" and not extended with it.
    writeFixtures({rdx("20240501/20240501.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{600, 660, 1}})}}),
                   idx("rec/r.ssf.idx", {2024, 5, 1, 12, 0, 0}, {0}), idx("rec/r.idx", {2024, 5, 1, 12, 0, 0}, {0, 60000})});
    touch("rec/r.ssf");
    // The files must be complete before they are locked. As locals, the locks are destroyed before
    // the fixture's temporary folder is removed.
    ImmutableFile rdxLock(path("20240501/20240501.rdx"));
    ImmutableFile idxLock(path("rec/r.idx"));
    if (!rdxLock.ok() || !idxLock.ok())
        GTEST_SKIP() << "chattr +i is not available here";
    // Taken after all setup, so any difference found at the end comes from the two loads.
    const auto before = snapshotFiles(dir.path());
    loader.loadRecordPath(path("20240501"), 0);
    EXPECT_EQ(shownRuns(), Runs({{20240501100000, 20240501105959}}));
    loader.loadRecordPath(path("rec/r.ssf"), 0);
    EXPECT_EQ(shownRuns(), Runs({{20240501120000, 20240501120159}}));
    EXPECT_EQ(snapshotFiles(dir.path()), before);
}

TEST_F(PathLoaders, TimeTablesOfTheFolderForTheChannel)
{
    // Each file that must be ignored has its own date and a map covering the whole day, so reading
    // one by mistake would add a conspicuous run. This holds for the table with a count of 0, the
    // cut one and the one ending in ".txt".
    writeFixtures({
        ttx("day/a.ttx", 20240502, 0, 3, spansJson({{600, 660, 1}})),
        ttx("day/b.ttx", 20240502, 1, 3, spansJson({{700, 760, 2}})),
        ttx("day/C.TTX", 20240503, 0, 1, spansJson({{60, 61, 11}})),
        ttx("day/empty.ttx", 20240504, 0, 0, spansJson({{0, 1440, 1}})),
        // Head of 1505 bytes, then one of its five entries.
        ttx("day/cut.ttx", 20240505, 0, 5, spansJson({{0, 1440, 1}}), 1505 + 8),
        ttx("day/notes.ttx.txt", 20240506, 0, 3, spansJson({{0, 1440, 1}})),
        // A folder whose name holds ".ttx": the files in it are no tables.
        ttx("rec.ttx.d/x.ttx.ssf", 20240507, 0, 3, spansJson({{0, 1440, 1}})),
    });
    touch("day/r.ssf");
    // A folder with a table's name must not be taken for a table or disturb the reading of the
    // others.
    QDir().mkpath(path("day/sub.ttx"));

    loader.loadRecordPath(path("day/r.ssf"), 0);
    // "C.TTX" sorts before "a.ttx" by code unit: a.ttx is the last, its day is shown.
    EXPECT_EQ(shownRuns(), Runs({{20240503010000, 20240503010059}, {20240502100000, 20240502105959}}));
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_EQ(view.shown[0].start, recorded(20240502, 0));
    EXPECT_EQ(view.shown[0].end, recorded(20240502, 235959));
    // The first run comes from C.TTX, whose span has type 11, so the span's third number reaches
    // the record.
    EXPECT_EQ(view.selected[0].type, 11);

    loader.loadRecordPath(path("day"), 1);
    EXPECT_EQ(shownRuns(), Runs({{20240502114000, 20240502123959}}));

    view.forgetCalls();
    loader.loadRecordPath(path("rec.ttx.d/x.ttx.ssf"), 0);
    // The previous load left a run for channel 1 in the list, so this also shows that a load
    // finding nothing clears it.
    EXPECT_TRUE(view.selected.isEmpty());
}

TEST_F(PathLoaders, TimeTableAcrossMidnightPutsEachMinuteOnItsOwnDay)
{
    // The table's date is the start's; its key frames' times step back at
    // midnight.
    const QJsonArray lateMinutes = spansJson({{0, 2, 1}, {1439, 1440, 1}});
    // In across/r.ttx the times go from 235950 to 0, which marks midnight: minute 1439 stays on 1
    // May, and minutes 0 and 1 move to 2 May. plain/r.ttx has the same map but rising times, so
    // its minutes all stay on 1 May.
    writeFixtures({
        ttx("across/r.ttx", 20240501, 0, 5, lateMinutes, -1, {235940, 235950, 0, 10, 100}),
        // Starts just after midnight: minute 00:00 is its own day's.
        ttx("early/r.ttx", 20240502, 0, 3, spansJson({{0, 2, 1}}), -1, {10, 50, 100}),
        // Times that never step back: all on the table's day.
        ttx("plain/r.ttx", 20240501, 0, 2, lateMinutes, -1, {100, 235900}),
    });
    struct Case {
        const char *path;
        Runs expected;
        QDateTime shownStart, shownEnd;
    } cases[] = {
        {"across/r.ttx",
         {{20240501235900, 20240501235959}, {20240502000000, 20240502000159}},
         recorded(20240501, 0),
         recorded(20240502, 235959)},
        {"early/r.ttx", {{20240502000000, 20240502000159}}, recorded(20240502, 0), recorded(20240502, 235959)},
        {"plain/r.ttx",
         {{20240501000000, 20240501000159}, {20240501235900, 20240501235959}},
         recorded(20240501, 0),
         recorded(20240501, 235959)},
    };
    for (const Case &c : cases) {
        view.forgetCalls();
        loader.loadRecordPath(path(QString::fromLatin1(c.path)), 0);
        EXPECT_EQ(shownRuns(), c.expected) << c.path;
        // A table that crosses midnight still leads to a single call, whose range covers both
        // days.
        ASSERT_EQ(view.shown.size(), 1) << c.path;
        EXPECT_EQ(view.shown[0].start, c.shownStart) << c.path;
        EXPECT_EQ(view.shown[0].end, c.shownEnd) << c.path;
    }
}

TEST_F(PathLoaders, IndexBesideTheRecording)
{
    const QJsonArray lateStart{2024, 5, 1, 23, 58, 0};
    // From 23:58:00 these fall at 23:58:00, 23:59:00, 00:00:00, 00:01:00 and 00:01:01. The last
    // two share a minute, so the second day shows two minutes, up to 00:01:59.
    const QJsonArray acrossMidnight{0, 60000, 120000, 180000, 181000};
    // c/rec.avi.idx and c/plain.idx exist on purpose: their recordings must still show nothing, so
    // an index is not found by appending ".idx" or by adding it to a name without a suffix.
    // my_ssf_dir checks that "ssf" in a folder's name does not spoil the index path.
    writeFixtures({
        idx("a/rec.idx", lateStart, acrossMidnight),
        idx("b/REC.IDX", lateStart, {0}),
        idx("my_ssf_dir/rec.idx", lateStart, {0}),
        idx("c/old.idx", {2009, 12, 31, 10, 0, 0}, {0}),
        idx("c/month.idx", {2024, 13, 1, 10, 0, 0}, {0}),
        idx("c/cut.idx", lateStart, {0, 1000, 2000}, 294 + 16 * 2 + 3),
        idx("c/rec.avi.idx", lateStart, {0}),
        idx("c/plain.idx", lateStart, {0}),
    });
    for (const char *f : {"a/rec.ssf", "b/REC.SSF", "my_ssf_dir/rec.ssf", "c/old.ssf", "c/month.ssf", "c/cut.ssf",
                          "c/rec.avi", "c/plain"})
        touch(QString::fromLatin1(f));

    // Entries after midnight go to the next day; the range covers both days.
    loader.loadRecordPath(path("a/rec.ssf"), 2);
    EXPECT_EQ(shownRuns(), Runs({{20240501235800, 20240501235959}, {20240502000000, 20240502000159}}));
    ASSERT_FALSE(view.shown.isEmpty());
    // The calls are not forgotten in this test, so the last one is the one to look at.
    EXPECT_EQ(view.shown.last().start, recorded(20240501, 0));
    EXPECT_EQ(view.shown.last().end, recorded(20240502, 235959));
    EXPECT_EQ(loader.channel(), 2);

    struct Case {
        const char *path;
        Runs expected;
    } cases[] = {
        {"b/REC.SSF", {{20240501235800, 20240501235859}}},
        {"my_ssf_dir/rec.ssf", {{20240501235800, 20240501235859}}},
        {"c/old.ssf", {}},   // before 2010
        {"c/month.ssf", {}}, // month 13
        {"c/cut.ssf", {}},   // entries cut short
        {"c/rec.avi", {}},   // no ".ssf" to replace
        {"c/plain", {}},
    };
    for (const Case &c : cases) {
        // The cases share one list: c/old.ssf follows a load that showed a run, so its empty
        // result also means the old run was removed.
        loader.loadRecordPath(path(QString::fromLatin1(c.path)), 0);
        EXPECT_EQ(shownRuns(), c.expected) << c.path;
    }
}

// The fixture's process zone (Berlin) skips 02:00-02:59 on 2024-03-31 and
// repeats it on 2024-10-27: every source still shows each recorded minute
// once, as the recording states it, in one run as long as the recording.
TEST_F(PathLoaders, ClockChangeNightsShowEveryRecordedMinuteOfEachSource)
{
    // One entry a minute for 35 minutes, from 02:30 to 03:04, matching the minutes 150 to 184 that
    // the .rdx and .ttx fixtures mark for the same night.
    QJsonArray fallMs;
    for (int i = 0; i < 35; ++i)
        fallMs.append(i * 60000);
    // In spring, minutes 119 to 121 are 01:59, 02:00 and 02:01, and the last two do not exist on
    // Berlin's clock. The index says the same: 179000 ms after 01:59:00 is 02:01:59.
    writeFixtures({
        rdx("20240331/20240331.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{119, 122, 1}})}}),
        rdx("20241027/20241027.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{150, 185, 1}})}}),
        ttx("ttx1/a.ttx", 20240331, 0, 3, spansJson({{119, 122, 1}}), -1, {15900, 20000, 20100}),
        ttx("ttx2/a.ttx", 20241027, 0, 3, spansJson({{150, 185, 1}}), -1, {23000, 30000, 30400}),
        idx("idx1/rec.idx", {2024, 3, 31, 1, 59, 0}, {0, 60000, 120000, 179000}),
        idx("idx2/rec.idx", {2024, 10, 27, 2, 30, 0}, fallMs),
    });
    for (const char *f : {"20240331/a.ssf", "20241027/a.ssf", "ttx1/r.ssf", "ttx2/r.ssf", "idx1/rec.ssf", "idx2/rec.ssf"})
        touch(QString::fromLatin1(f));
    const Runs spring{{20240331015900, 20240331020159}};
    const Runs fall{{20241027023000, 20241027030459}};
    struct Case {
        const char *path;
        Runs expected;
        qint64 seconds; // from the run's start to its end
    } cases[] = {
        {"20240331/a.ssf", spring, 179}, {"20241027/a.ssf", fall, 35 * 60 - 1},
        {"ttx1/r.ssf", spring, 179},     {"ttx2/r.ssf", fall, 35 * 60 - 1},
        {"idx1/rec.ssf", spring, 179},   {"idx2/rec.ssf", fall, 35 * 60 - 1},
    };
    for (const Case &c : cases) {
        view.forgetCalls();
        loader.loadRecordPath(path(QString::fromLatin1(c.path)), 0);
        EXPECT_EQ(shownRuns(), c.expected) << c.path;
        // One run is required: a split at the clock change would fail here even if every minute
        // were present.
        ASSERT_EQ(view.selected.size(), 1) << c.path;
        // The digits alone would not reveal a shift. In Berlin local time 02:30:00 to 03:04:59 on
        // the autumn night can last an hour longer than the 2099 seconds expected here.
        EXPECT_EQ(view.selected[0].start.secsTo(view.selected[0].end), c.seconds) << c.path;
        ASSERT_FALSE(view.shown.isEmpty()) << c.path;
        // The day shown is 24 hours of recorded time.
        EXPECT_EQ(view.shown.last().start.time(), QTime(0, 0)) << c.path;
        // As Berlin local days these two would last 23 and 25 hours, giving 82799 and 89999
        // seconds instead of 86399.
        EXPECT_EQ(view.shown.last().start.secsTo(view.shown.last().end), 86399) << c.path;
    }
}

TEST_F(PathLoaders, SourcesAreTriedInOrder)
{
    const QJsonArray start{2024, 5, 1, 9, 0, 0};
    // Each source marks a different hour, 01:00 in the .rdx, 02:00 in the table and 09:00 in the
    // index, so the run shown tells which one answered.
    writeFixtures({rdx("20240501/20240501.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{60, 61, 1}})}}),
                   ttx("20240501/r.ttx", 20240501, 0, 1, spansJson({{120, 121, 1}})),
                   idx("20240501/r.idx", start, {0})});
    touch("20240501/r.ssf");
    const QString recording = path("20240501/r.ssf");
    loader.loadRecordPath(recording, 0);
    EXPECT_EQ(shownRuns(), Runs({{20240501010000, 20240501010059}}));

    // While the .rdx exists it answers for the folder. The next load also needs another channel,
    // because the same path and channel would not be read again.
    ASSERT_TRUE(QFile::remove(path("20240501/20240501.rdx")));
    loader.loadRecordPath(recording, 1); // a new channel: no table of channel 1, so the index
    EXPECT_EQ(shownRuns(), Runs({{20240501090000, 20240501090059}}));
    EXPECT_EQ(loader.channel(), 1);
    // Back on channel 0 both the table and the index could answer, and the table comes first.
    loader.loadRecordPath(recording, 0);
    EXPECT_EQ(shownRuns(), Runs({{20240501020000, 20240501020059}}));
}

TEST_F(PathLoaders, SamePathAndChannelDoesNotReload)
{
    writeFixtures({rdx("20240501/20240501.rdx", FULL_SIZE_FIELD, {{"0", spansJson({{60, 61, 1}})}}),
                   ttx("t/r.ttx", 20240501, 0, 1, spansJson({{120, 121, 1}})),
                   idx("i/r.idx", {2024, 5, 1, 9, 0, 0}, {0})});
    touch("20240501/r.ssf");
    touch("t/r.ssf");
    touch("i/r.ssf");
    // One recording for each kind of source, since the reload check has to hold whichever one
    // answered.
    for (const char *f : {"20240501/r.ssf", "t/r.ssf", "i/r.ssf"}) {
        const QString p = path(QString::fromLatin1(f));
        loader.loadRecordPath(p, 0);
        ASSERT_EQ(view.selected.size(), 1) << f;
        // This resets the counters and the recorded calls but leaves the selected list, which is
        // why the list can still be expected to hold its one run below.
        view.forgetCalls();
        loader.loadRecordPath(p, 0);
        EXPECT_EQ(view.selectedClears, 0) << f;
        EXPECT_EQ(view.adds, 0) << f;
        EXPECT_TRUE(view.shown.isEmpty()) << f;
        EXPECT_EQ(view.selected.size(), 1) << f;
        // Changing only the channel is enough to load again; the clear is the sign of it.
        loader.loadRecordPath(p, 1);
        EXPECT_GE(view.selectedClears, 1) << f;
    }
}

TEST_F(PathLoaders, MissingPathOrNoViewLoadsNothing)
{
    loader.loadRecordPath(path("nowhere/r.ssf"), 0);
    // The old runs are cleared and the path is kept even though nothing is there to read.
    EXPECT_EQ(view.selectedClears, 1);
    EXPECT_TRUE(view.shown.isEmpty());
    EXPECT_EQ(loader.recordPath(), path("nowhere/r.ssf"));

    // Without a view the call has no effect at all: neither the path nor the site is stored,
    // unlike the missing path above.
    TimelineLoader alone;
    alone.loadRecordPath(path("nowhere/r.ssf"), 0);
    EXPECT_TRUE(alone.recordPath().isEmpty());
    EXPECT_EQ(alone.siteId(), TimelineLoader::NO_SITE);
}

// Files cut at every length are refused, never read past their end; only
// the whole file is taken.
TEST_F(PathLoaders, CutFilesAreRefusedAtEveryLength)
{
    const QJsonArray map = spansJson({{600, 601, 1}});
    // Sizes of the whole files: 1521 bytes for a table with two 8-byte entries, 342 for an index
    // with three 16-byte entries.
    const int ttxSize = 1505 + 2 * 8;
    const int idxSize = 294 + 3 * 16;
    QJsonArray files;
    // The upper bound is included, so the last file is the whole one. The comparison adds 1 to its
    // date, which makes it the only file of 2 May; an accepted cut file would show up as 1 May.
    for (int n = 0; n <= ttxSize; ++n)
        files.append(ttx(QStringLiteral("t/%1.ttx").arg(n, 5, 10, QLatin1Char('0')), 20240501 + (n == ttxSize), 0, 2,
                         map, n));
    for (int n = 0; n <= idxSize; ++n)
        files.append(idx(QStringLiteral("i/%1.idx").arg(n), {2024, 5, 1, 10, 0, 0}, {0, 1000, 2000}, n));
    // The lengths surround the places where reading can fail. Channel 0's map takes bytes 3848 to
    // 5287, so 3848 + 1439 is one byte short and 3848 + 1440 is just enough, whatever is missing
    // after it.
    const int rdxCuts[] = {0, 4, 7, 8, 3848, 3848 + 1439, 3848 + 1440, 26887};
    for (int n : rdxCuts)
        files.append(rdx(QStringLiteral("%1/20240501/20240501.rdx").arg(n), FULL_SIZE_FIELD, {{"0", map}}, n));
    writeFixtures(files);

    // All 1522 tables are read in one call, so the refused ones must not stop the reading before
    // the whole file is reached.
    const QVector<TimeTableDay> tables = readFolderTimeTables(path("t"), 0);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].date, QDate(2024, 5, 2));
    EXPECT_EQ(tables[0].map[600], 1);

    for (int n = 0; n <= idxSize; ++n) {
        IndexDays days;
        // The .ssf files are never created here: the index path is worked out from the recording's
        // name alone.
        EXPECT_EQ(readIndexDays(path(QStringLiteral("i/%1.ssf").arg(n)), days),
                  n == idxSize ? SourceStatus::Ok : SourceStatus::Unreadable)
            << n;
    }

    for (int n : rdxCuts) {
        RdxLocation where;
        // Finding the file does not depend on its content, so even the empty one is located; the
        // refusal comes from readRdxChannel.
        ASSERT_TRUE(locateRdx(path(QStringLiteral("%1/20240501").arg(n)), where));
        RdxChannel channel;
        EXPECT_EQ(readRdxChannel(where, 0, channel), n >= 3848 + 1440 ? SourceStatus::Ok : SourceStatus::Unreadable)
            << n;
        // A refused read must not leave a channel that looks filled. Minute 600 is the one marked
        // in the fixture, so its value shows that the map was read from the right place.
        EXPECT_EQ(channel.present && channel.map[600] == 1, n >= 3848 + 1440) << n;
    }
}

} // namespace path_loaders_test
