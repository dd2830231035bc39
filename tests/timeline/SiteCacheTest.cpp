// The site-cache loaders: a site's channel and overview runs from the day
// files of the view's range, the whole range from "global", the lock file,
// and damaged or missing caches.

#include "CDBManager.h"
#include "RecordingRuns.h"
#include "SiteCache.h"
#include "TestSupport.h"
#include "TimelineTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace site_cache_test {

using namespace timeline;
using namespace timelinetest;

namespace {

// The site id the fixture's lookup knows; other ids are turned away.
constexpr qulonglong SITE = 7;
const char *const MAC = "00:11:22:33:44:55";
const char *const FOLDER = "00_11_22_33_44_55";

// A test starts with an empty cache root of its own, the process in Berlin time and one known
// site. writeFixtures() puts files there, the loader reads them and the view keeps what it was
// told. The zone is the first member, so it is set before the loader and view are built and put
// back after they are gone.
class SiteCacheLoaders : public ::testing::Test
{
protected:
    SiteCacheLoaders() : zone("Europe/Berlin"), view(&loader)
    {
        loader.setView(&view);
        loader.setCacheRoot(dir.path());
        loader.setLockTimeout(200);
        // The lookup reads mac and cameras when it is called, so a test can change them between
        // loads.
        loader.setSiteLookup([this](qulonglong id, CacheSite &out) {
            if (id != SITE)
                return false;
            out.mac = mac;
            out.totalCamera = cameras;
            return true;
        });
    }

    QString cachePath(const QString &name) const { return dir.path() + "/" + FOLDER + "/" + name; }
    // Like day(), this only describes a file; nothing is written until the object goes through
    // writeFixtures(). Dates are yyyymmdd and times hhmmss, so (20240401, 0, 20240502, 120000)
    // runs from 1 April 00:00 to 2 May 12:00. A negative cut leaves the key out.
    QJsonObject global(int sd, int st, int ed, int et, int cut = -1) const
    {
        QJsonObject f{{"kind", "global"}, {"path", cachePath("global")}, {"values", QJsonArray{sd, st, ed, et}}};
        if (cut >= 0)
            f.insert("cut", cut);
        return f;
    }
    QJsonObject day(int channel, int date, const QJsonArray &map) const
    {
        return {{"kind", "day"}, {"path", cachePath(QStringLiteral("%1_%2").arg(channel).arg(date))}, {"map", map}};
    }

    ScopedTimeZone zone;
    QTemporaryDir dir;
    // Declared before the view, whose constructor already calls resetSource() on the loader.
    TimelineLoader loader;
    FakeView view;
    QByteArray mac = MAC;
    int cameras = 4;
};

QVector<QPair<QDateTime, QDateTime>> spans(const QVector<TIMETABLE_RECORD> &runs)
{
    QVector<QPair<QDateTime, QDateTime>> out;
    for (const TIMETABLE_RECORD &r : runs)
        out.append({r.start, r.end});
    return out;
}

using Spans = QVector<QPair<QDateTime, QDateTime>>;

} // namespace

// Colons become underscores, while hyphens and the case of letters stay. A dot, slash, backslash
// or space refuses the whole name instead of being replaced, since the name becomes a folder under
// the cache root and must not lead out of it.
TEST(SiteCache, FolderNameFromMac)
{
    struct Case {
        const char *mac;
        const char *folder;
    } cases[] = {
        {"00:11:22:33:44:55", "00_11_22_33_44_55"},
        {"aa-BB-cc-DD-ee-FF", "aa-BB-cc-DD-ee-FF"},
        {"001122334455", "001122334455"},
        {"", ""},
        {"..", ""},
        {"../../etc", ""},
        {"00/11", ""},
        {"00\\11", ""},
        {"00:11:22:33:44:55:", ""}, // 18 characters
        {"00 11", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cacheFolderName(QByteArray(c.mac)), QString::fromLatin1(c.folder)) << c.mac;
}

// The day before the view and channel 1's file must not reach the selected runs. On 2 May channel
// 2 has minutes 600 to 799, which is 10:00 to 13:19, but the cache ends at 12:00:00. The minute
// that starts at that moment still counts, so the run ends at 12:00:59.
TEST_F(SiteCacheLoaders, ChannelRunsOfTheViewRangeUpToTheCacheEnd)
{
    writeFixtures({global(20240401, 0, 20240502, 120000),
                   day(2, 20240430, spansJson({{600, 660, 1}})),
                   day(2, 20240501, spansJson({{540, 660, 1}})),
                   day(2, 20240502, spansJson({{600, 800, 2}})),
                   day(1, 20240501, spansJson({{0, 1440, 3}}))});
    view.start = recorded(20240501, 100000);
    view.end = recorded(20240502, 235959);
    EXPECT_TRUE(loader.loadSiteCache(SITE, 2, false, false));
    // 09:00 to 10:00 lies before the view; the end day stops at the cache's end.
    EXPECT_EQ(spans(view.selected), Spans({{recorded(20240501, 100000), recorded(20240501, 105959)},
                                           {recorded(20240502, 100000), recorded(20240502, 120059)}}));
    EXPECT_EQ(view.selected[1].type, 2);
    EXPECT_EQ(loader.siteId(), SITE);
    EXPECT_EQ(loader.channel(), 2);
    ASSERT_FALSE(view.shown.isEmpty());
    EXPECT_EQ(view.shown.last().start, recorded(20240501, 100000));
    EXPECT_EQ(view.shown.last().end, recorded(20240502, 235959));

    // The same site and channel again: nothing new.
    view.forgetCalls();
    EXPECT_TRUE(loader.loadSiteCache(SITE, 2, false, false));
    EXPECT_EQ(view.selectedClears + view.overviewClears + view.adds, 0);
    // Forced: read again.
    EXPECT_TRUE(loader.loadSiteCache(SITE, 2, false, true));
    EXPECT_EQ(view.selected.size(), 2);
    // Without this one clearing, the second reading would add its two runs to the old ones and
    // leave four.
    EXPECT_EQ(view.selectedClears, 1);
}

// The overview merges the channels minute by minute. Minute 600 has type 1 on channel 0 and type 2
// on channel 2, so 2 wins; minute 800 has only channel 1's type 1. Minute 900 is on channel 4, and
// four cameras mean channels 0 to 3, so it does not show.
TEST_F(SiteCacheLoaders, OverviewTakesTheLargestTypeOfAllChannels)
{
    writeFixtures({global(20240501, 0, 20240501, 235959),
                   day(0, 20240501, spansJson({{600, 601, 1}, {700, 701, 200}})),
                   day(1, 20240501, spansJson({{800, 801, 1}})),
                   day(2, 20240501, spansJson({{600, 601, 2}})),
                   day(3, 20240501, spansJson({})),
                   day(4, 20240501, spansJson({{900, 901, 3}}))}); // beyond the site's four channels
    view.start = recorded(20240501, 0);
    view.end = recorded(20240501, 235959);
    loader.loadSiteCacheOverview(SITE, false, true);
    // A byte of 200 is negative as a signed byte and never beats 0.
    ASSERT_EQ(view.overviewList.size(), 2);
    EXPECT_EQ(view.overviewList[0].type, 2);
    EXPECT_EQ(view.overviewList[0].start, recorded(20240501, 100000));
    EXPECT_EQ(view.overviewList[1].type, 1);
    EXPECT_EQ(view.overviewList[1].start, recorded(20240501, 132000));
    EXPECT_TRUE(view.selected.isEmpty());
    EXPECT_EQ(loader.siteId(), TimelineLoader::NO_SITE);
}

TEST_F(SiteCacheLoaders, IncrementalLoadReadsOnlyTheCacheEndDayAgain)
{
    writeFixtures({global(20240501, 0, 20240502, 235959),
                   day(0, 20240501, spansJson({{60, 61, 1}})),
                   day(0, 20240502, spansJson({{120, 121, 1}}))});
    view.start = recorded(20240501, 0);
    view.end = recorded(20240502, 235959);
    ASSERT_TRUE(loader.loadSiteCache(SITE, 0, false, true));
    ASSERT_EQ(view.selected.size(), 2);
    ASSERT_EQ(view.overviewList.size(), 2);

    // The first day's file changes too: a run at 05:00 in place of 01:00 would show that the day
    // was read again. The global file stays, so 2 May is still the cache's end day.
    writeFixtures({day(0, 20240501, spansJson({{300, 301, 1}})),
                   day(0, 20240502, spansJson({{120, 121, 1}, {180, 181, 2}}))});
    view.forgetCalls();
    ASSERT_TRUE(loader.loadSiteCache(SITE, 0, true, false));
    EXPECT_EQ(view.selectedClears + view.overviewClears, 0);
    // One drop for the selected channel and one for the overview. Dropping the day before reading
    // it keeps its run at 02:00 from appearing twice.
    EXPECT_EQ(view.droppedDays, QVector<QDate>({QDate(2024, 5, 2), QDate(2024, 5, 2)}));
    // The first day keeps what was read before; the end day is new.
    EXPECT_EQ(spans(view.selected), Spans({{recorded(20240501, 10000), recorded(20240501, 10059)},
                                           {recorded(20240502, 20000), recorded(20240502, 20059)},
                                           {recorded(20240502, 30000), recorded(20240502, 30059)}}));
    EXPECT_EQ(view.overviewList.size(), 3);
}

// A global file that is present but holds no usable range still makes the load return true, with
// the view reset and empty. The day file has a run inside the view, so the empty lists come from
// the global file alone.
TEST_F(SiteCacheLoaders, InvalidGlobalResetsTheView)
{
    struct Case {
        const char *name;
        QJsonObject file;
    } cases[] = {
        {"end before start", global(20240502, 0, 20240501, 0)},
        {"zero start", global(0, 0, 20240501, 0)},
        {"zero end", global(20240501, 0, 0, 0)},
        {"short", global(20240501, 0, 20240502, 0, 10)},
    };
    for (const Case &c : cases) {
        writeFixtures({c.file, day(0, 20240501, spansJson({{60, 61, 1}}))});
        // resetView() moves the view's range to the days around today, so each case sets it again.
        view.start = recorded(20240501, 0);
        view.end = recorded(20240502, 235959);
        view.forgetCalls();
        EXPECT_TRUE(loader.loadSiteCache(SITE, 0, false, true)) << c.name;
        EXPECT_GE(view.resets, 1) << c.name;
        EXPECT_TRUE(view.selected.isEmpty()) << c.name;
        EXPECT_TRUE(view.overviewList.isEmpty()) << c.name;
        EXPECT_FALSE(loader.showWholeRange()) << c.name;
    }
}

// A load that cannot get at the cache returns false, unlike one that finds an invalid global file.
TEST_F(SiteCacheLoaders, NoSiteNoCacheOrABusyLockReadNothing)
{
    writeFixtures({global(20240501, 0, 20240501, 235959), day(0, 20240501, spansJson({{60, 61, 1}}))});
    view.start = recorded(20240501, 0);
    view.end = recorded(20240501, 235959);
    // Path mode and no source have no site row.
    for (qulonglong id : {TimelineLoader::PATH_MODE, TimelineLoader::NO_SITE}) {
        EXPECT_FALSE(loader.loadSiteCache(id, 0, false, true));
        EXPECT_TRUE(view.selected.isEmpty());
        EXPECT_TRUE(view.overviewList.isEmpty());
    }
    // A mac that would leave the cache folder is no site.
    mac = QByteArray("../") + FOLDER;
    EXPECT_FALSE(loader.loadSiteCache(SITE, 0, false, true));
    EXPECT_TRUE(view.selected.isEmpty());
    mac = MAC;

    {
        // Another holder of the lock: the load is skipped after the wait.
        QLockFile other(cachePath("global_locker"));
        // This is the lock file the loader uses too. It is let go when the block ends, before the
        // next load.
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_FALSE(loader.loadSiteCache(SITE, 0, false, true));
        EXPECT_TRUE(view.selected.isEmpty());
        EXPECT_EQ(view.resets, 0);
    }
    // Released: the same call reads, and leaves no lock behind.
    EXPECT_TRUE(loader.loadSiteCache(SITE, 0, false, true));
    EXPECT_EQ(view.selected.size(), 1);
    EXPECT_FALSE(QFile::exists(cachePath("global_locker")));

    ASSERT_TRUE(QFile::remove(cachePath("global")));
    EXPECT_FALSE(loader.loadSiteCache(SITE, 0, false, true));
    // The run read just before must be gone too, although this load fails.
    EXPECT_TRUE(view.selected.isEmpty());
}

// The cache begins on 29 April at 08:30, a day before the view does, so the range shown can only
// come from the global file and not from the view.
TEST_F(SiteCacheLoaders, WholeRangeComesFromGlobal)
{
    writeFixtures({global(20240429, 83000, 20240501, 174500),
                   day(1, 20240430, spansJson({{60, 61, 1}})),
                   day(1, 20240501, spansJson({{120, 121, 1}}))});
    view.start = recorded(20240430, 0);
    view.end = recorded(20240501, 235959);
    ASSERT_TRUE(loader.loadSiteCache(SITE, 1, false, true));
    view.forgetCalls();
    EXPECT_TRUE(loader.showWholeRange());
    EXPECT_EQ(loader.cacheStart(), recorded(20240429, 83000));
    EXPECT_EQ(loader.cacheEnd(), recorded(20240501, 174500));
    ASSERT_FALSE(view.shown.isEmpty());
    EXPECT_EQ(view.shown.first().start, recorded(20240429, 83000));
    EXPECT_EQ(view.shown.first().end, recorded(20240501, 174500));
    // The source was loaded again.
    EXPECT_EQ(view.selected.size(), 2);
    EXPECT_EQ(loader.siteId(), SITE);
}

// Days are stepped as dates: a day starting in a daylight-saving gap is
// neither skipped nor read twice.
TEST_F(SiteCacheLoaders, DayStartingInAGapIsReadOnce)
{
    // Takes over from the fixture's Berlin zone until the test ends, then gives it back.
    // Santiago's clocks go from 00:00 to 01:00 on 8 September 2024, so that day has no local
    // midnight.
    ScopedTimeZone santiago("America/Santiago");
    writeFixtures({global(20240901, 0, 20240910, 0),
                   day(0, 20240907, spansJson({{720, 721, 1}})),
                   day(0, 20240908, spansJson({{720, 721, 1}})),
                   day(0, 20240909, spansJson({{720, 721, 1}}))});
    view.start = QDate(2024, 9, 7).startOfDay(Qt::UTC);
    view.end = QDate(2024, 9, 10).startOfDay(Qt::UTC).addSecs(-1);
    ASSERT_TRUE(loader.loadSiteCache(SITE, 0, false, true));
    EXPECT_EQ(spans(view.selected), Spans({{recorded(20240907, 120000), recorded(20240907, 120059)},
                                           {recorded(20240908, 120000), recorded(20240908, 120059)},
                                           {recorded(20240909, 120000), recorded(20240909, 120059)}}));
}

TEST(SiteCache, SiteRowFromTheDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/main.db";
    {
        // Opening a new path creates the sites table that the insert below needs. The block ends
        // this object's life before another program writes to the file.
        CDBManager db;
        db.open(path);
    }
    const auto inserted = testsupport::runProcess(
        "sqlite3", {path, "insert into sites(id, name, mac, totalcamera) values (7, 'gate', '00:11:22:33:44:55', 9);"});
    ASSERT_EQ(inserted.exitCode, 0) << inserted.standardError.constData();
    CDBManager db;
    db.open(path);
    CacheSite site;
    ASSERT_TRUE(lookupCacheSite(db, 7, site));
    EXPECT_EQ(site.mac, QByteArray("00:11:22:33:44:55"));
    EXPECT_EQ(site.totalCamera, 9);
    EXPECT_FALSE(lookupCacheSite(db, 8, site));
    EXPECT_FALSE(lookupCacheSite(db, TimelineLoader::NO_SITE, site));
}

} // namespace site_cache_test
