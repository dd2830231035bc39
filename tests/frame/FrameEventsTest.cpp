// Device events, tile reports and log rows of the page, driven through a
// fake site: motion reports become events with their codes, AI and metadata
// rows (read back with the sqlite3 shell) never carry the device password,
// metadata is saved at most once a second, and device codes reach the texts
// of the live tiles.

#include "Configuration.h"
#include "Editions.h"
#include "EventData.h"
#include "FakeSite.h"
#include "OCDisplayFrame.h"
#include "TextCipher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frame_events_test {

namespace {

// Runs the query in a separate sqlite3 process, so a test sees what has reached the file, not what
// the page holds in memory. The shell parts the columns of a row with "|". Only standard output is
// returned, so a shell that does not start or a query that fails gives an empty string, which
// matches no expected count.
QString sqlite(const QString &file, const QString &query)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, query});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A page with one fake site and two tiles, whose databases land in a temporary HOME. The directory
// is declared before the page and so is destroyed after it. The saved HOME and metadata switch are
// process-wide and are put back at the end, so later tests do not inherit them.
struct EventPage {
    QTemporaryDir home;
    QByteArray savedHome = qgetenv("HOME");
    bool savedMeta = g_configuration.enableLiveMetaData;
    std::unique_ptr<OCDisplayFrame> page;
    std::vector<FakeSite *> sites;
    QList<IDPWidget *> tiles;
    // The time the page sees through its clock hook. It stands still until a test adds to it, so
    // the one-second limit is tested without sleeping and the file names carry 20240305.
    qint64 clockMs = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime).toMSecsSinceEpoch();

    EventPage()
    {
        // Must come before the page is made: its constructor already creates database files below
        // HOME.
        qputenv("HOME", home.path().toUtf8());
        page.reset(new OCDisplayFrame);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(800, 600);
        page->clock = [this] { return clockMs; };
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        // One call gives both tiles, channels 0 and 1 of the same site. The list is read straight
        // after, without turning the event loop.
        page->openFileCameras(7, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 2, QString(), QString());
        tiles = page->widgets();
        SITEINFO &info = sites[0]->info;
        // A recognisable password, so a test can search the stored rows for it.
        info.password = QStringLiteral("s3cret");
        info.mac = QStringLiteral("00:AA:bb:01:02:03");
        info.userId = QStringLiteral("admin");
        info.siteName = QStringLiteral("lobby");
    }
    ~EventPage()
    {
        // The page goes first, while HOME still points to the temporary directory, so nothing it
        // does on the way out touches the real one.
        page.reset();
        g_configuration.enableLiveMetaData = savedMeta;
        qputenv("HOME", savedHome);
    }
    QString metaFile(const char *prefix) const
    {
        return home.path() + QLatin1Char('/') + g_productFolder + QStringLiteral("/meta/") + QLatin1String(prefix)
               + QStringLiteral("20240305.db");
    }
};

// Builds a tile report. The key is cut to its low 32 bits to fit the int field, while the tests
// compare the key of the resulting event with the full 64-bit one.
IDP_AI_DATA report(quint64 key, int type, int channel)
{
    IDP_AI_DATA data;
    data.type = type;
    data.siteKey = int(quint32(key));
    data.channel = channel;
    data.objectId = 42;
    data.label = "person";
    return data;
}

} // namespace

TEST(FrameEvents, TileReportsBecomeEventsWithTheirCodesForSitesOfThePage)
{
    EventPage p;
    const quint64 key = p.sites[0]->info.siteKey;
    struct Got {
        int kind, code, source, channel;
        quint64 key;
        std::string mac, label;
    };
    std::vector<Got> got;
    // The receiver owns the event: its fields are copied out before it is deleted. Without a
    // context object the lambda runs directly inside the emit, so the result can be checked as
    // soon as the slot returns.
    QObject::connect(p.page.get(), &OCDisplayFrame::signalSendEvent, [&got](EVENTDATA *e) {
        got.push_back({e->kind, e->eventCode, e->source, e->channel, e->siteKey, e->mac, e->label});
        delete e;
    });
    const struct {
        // Types 5 and 6 share code 61. Type 9 has no code of its own, yet is still sent, with -1.
        int type, code;
    } cases[] = {{0, 56}, {1, 57}, {5, 61}, {6, 61}, {7, 65}, {8, 62}, {9, -1}};
    for (const auto &c : cases) {
        got.clear();
        p.page->slotDPWidgetEvent(report(key, c.type, 1));
        ASSERT_EQ(got.size(), 1u) << c.type;
        EXPECT_EQ(got[0].kind, 5);
        EXPECT_EQ(got[0].code, c.code) << c.type;
        EXPECT_EQ(got[0].source, 2);
        EXPECT_EQ(got[0].channel, 1);
        EXPECT_EQ(got[0].key, key);
        EXPECT_EQ(got[0].mac, "00:AA:bb:01:02:03");
        EXPECT_EQ(got[0].label, "person");
    }
    got.clear();
    // A key 100 higher belongs to no site here, so no event may come out at all.
    p.page->slotDPWidgetEvent(report(key + 100, 0, 1));
    EXPECT_TRUE(got.empty()) << "a report of a site the page does not show";
}

TEST(FrameEvents, AnAiRowCarriesTheSiteButNeverItsPassword)
{
    EventPage p;
    g_configuration.enableLiveMetaData = true;
    IDP_AI_DATA data = report(p.sites[0]->info.siteKey, 2, 1);
    data.data = new quint8[16];
    data.probability = 0.5f;
    data.boxX = 10;
    p.page->slotDPWidgetEvent(data);
    const QString file = p.metaFile("ai_data_");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(sqlite(file, QStringLiteral("select count(*) from smart_detection;")), QStringLiteral("1"));
    // The 42 comes from report(), the 10 from boxX, and the date from the fixture's clock rather
    // than from today.
    EXPECT_EQ(sqlite(file, QStringLiteral("select site_userId, site_channel, det_object_id, det_box_x, log_date "
                                          "from smart_detection;")),
              QStringLiteral("admin|1|42|10|20240305"));
    const QString stored = sqlite(file, QStringLiteral("select site_password from smart_detection;"));
    // Two ways to leak are covered: the column must not decrypt to anything, and it must not hold
    // the plain password either.
    EXPECT_TRUE(decryptText(stored).isEmpty()) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("s3cret")));
}

TEST(FrameEvents, MetadataIsSavedAtMostOnceASecondAndAnInvalidGpsFixNever)
{
    EventPage p;
    g_configuration.enableLiveMetaData = true;
    EVENTDATA thermal;
    thermal.kind = 3;
    thermal.eventCode = 92;
    thermal.siteAddress = "10.0.0.9";
    thermal.channel = 0;
    thermal.metadata.siteName = "lobby";
    XML_EVENT_ITEM item;
    item.thermalAvg = 36.5f;
    thermal.metadata.items << item;
    p.page->slotMetaDataDBSave(&thermal);
    // 400 ms after the first save is still within the second, so the count stays at 1.
    p.clockMs += 400;
    p.page->slotMetaDataDBSave(&thermal);
    const QString file = p.metaFile("meta_");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(sqlite(file, QStringLiteral("select count(*) from meta_thermal;")), QStringLiteral("1"));
    // Now 1400 ms after the first save, so the same event is written again and the count becomes
    // 2.
    p.clockMs += 1000;
    p.page->slotMetaDataDBSave(&thermal);
    EXPECT_EQ(sqlite(file, QStringLiteral("select count(*) from meta_thermal;")), QStringLiteral("2"));
    EXPECT_TRUE(decryptText(sqlite(file, QStringLiteral("select site_password from meta_thermal limit 1;")))
                    .isEmpty());

    EVENTDATA gps = thermal;
    gps.eventCode = 94;
    gps.metadata.items[0].gpsFlag = 0;
    // A full second passes before each GPS call, so the limit cannot be what holds back the row;
    // only gpsFlag 0 can. The final count of 1 is the fix with flag 1.
    p.clockMs += 1000;
    p.page->slotMetaDataDBSave(&gps);
    gps.metadata.items[0].gpsFlag = 1;
    gps.metadata.items[0].latitude = 37.5f;
    p.clockMs += 1000;
    p.page->slotMetaDataDBSave(&gps);
    EXPECT_EQ(sqlite(file, QStringLiteral("select count(*) from meta_gps;")), QStringLiteral("1"));

    // Off in the settings: nothing more is written.
    g_configuration.enableLiveMetaData = false;
    // Again past the limit, so only the switched-off setting can keep the count at 2.
    p.clockMs += 1000;
    p.page->slotMetaDataDBSave(&thermal);
    EXPECT_EQ(sqlite(file, QStringLiteral("select count(*) from meta_thermal;")), QStringLiteral("2"));
}

TEST(FrameEvents, DeviceCodesReachTheTextsOfTheLiveTilesOfTheirChannel)
{
    EventPage p;
    // The site was opened through the file path, so it is marked live here for its tiles to take
    // device texts.
    p.sites[0]->info.siteKind = SITE_KIND_LIVE;
    IDPWidget *ch0 = p.tiles[0], *ch1 = p.tiles[1];
    EVENTDATA event;
    event.kind = 1;
    event.siteKey = p.sites[0]->info.siteKey;
    event.channel = 1;
    // The order matters: code 1 clears the "Motion" that code 0 set, and code 9 is the last to
    // write top item 2, leaving the "Panic!" that the end of the test relies on.
    const struct {
        int code;
        int top, bottom;  // item whose text is checked, -1 none
        const char *text;
    } cases[] = {
        {0, 2, -1, "Motion"}, {1, 2, -1, ""},           {2, 2, -1, "Sensor"},     {9, 2, -1, "Panic!"},
        {7, -1, 0, "Video In"}, {8, -1, 0, "Video Loss"}, {13, -1, 0, "No Channel"}, {87, 3, -1, "[M]"},
        {91, 3, -1, "[M+S]"},
    };
    for (const auto &c : cases) {
        event.eventCode = c.code;
        p.page->showDeviceEvent(&event);
        const QString shown = c.top >= 0 ? ch1->getTopText(c.top) : ch1->getBottomText(c.bottom);
        EXPECT_EQ(shown.toStdString(), c.text) << c.code;
    }
    EXPECT_NE(ch0->getBottomText(0), QStringLiteral("Video Loss")) << "another channel keeps its texts";

    // A metadata event is none of these.
    event.kind = 3;
    // With kind 1 this code would show "Sensor"; with kind 3 the earlier "Panic!" must stay.
    event.eventCode = 2;
    p.page->showDeviceEvent(&event);
    EXPECT_EQ(ch1->getTopText(2).toStdString(), "Panic!");
}

TEST(FrameEvents, ANewPageMakesTheMonthsLogAndTheDaysMetadataAndAiFilesWithoutARow)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QDate today = QDate::currentDate();
    {
        // The block ends the page before HOME is restored and before the files are read.
        OCDisplayFrame page;
        page.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Restored ahead of the checks, because a failing ASSERT returns from the test at once and
    // would leave HOME on a deleted directory.
    qputenv("HOME", savedHome);
    const QString product = home.path() + QLatin1Char('/') + g_productFolder;
    const QString log = product + QStringLiteral("/log/") + g_productFolder + QStringLiteral("_log_")
                        + today.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".db");
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(QFileInfo::exists(log)) << log.toStdString();
    EXPECT_EQ(sqlite(log, QStringLiteral("pragma user_version;")), QStringLiteral("2"));
    EXPECT_EQ(sqlite(log, QStringLiteral("select count(*) from orvalog;")), QStringLiteral("0"));
    // Asks the table's own schema for the column; if it were absent the result would be empty.
    EXPECT_EQ(sqlite(log, QStringLiteral("select name from pragma_table_info('orvalog') where name='site_reqTime';")),
              QStringLiteral("site_reqTime"))
        << "the log file is upgraded, not only made";
    const QString meta = product + QStringLiteral("/meta/meta_") + day + QStringLiteral(".db");
    const QString ai = product + QStringLiteral("/meta/ai_data_") + day + QStringLiteral(".db");
    EXPECT_EQ(sqlite(meta, QStringLiteral("pragma user_version;")), QStringLiteral("3"));
    // The sum is "0" only if all three tables exist and are empty, since one missing table fails
    // the whole query and gives an empty string.
    EXPECT_EQ(sqlite(meta, QStringLiteral("select (select count(*) from meta_thermal) + (select count(*) from "
                                          "meta_env_sensor) + (select count(*) from meta_gps);")),
              QStringLiteral("0"));
    ASSERT_TRUE(QFileInfo::exists(ai)) << ai.toStdString();
    EXPECT_EQ(sqlite(ai, QStringLiteral("select count(*) from smart_detection;")), QStringLiteral("0"));
}

} // namespace frame_events_test
