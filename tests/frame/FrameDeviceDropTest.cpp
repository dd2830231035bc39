// Database items dropped on a page open device sites (fakes here: the program
// makes only file sites) into tiles, within the channel limit; a favorite
// layout fills its cells; a device's tiles switch between live view and
// playback.

#include "CDBManager.h"
#include "Configuration.h"
#include "EventData.h"
#include "FakeSite.h"
#include "OCCell.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCInfoPanel.h"
#include "OCDisplayLayout.h"
#include "SiteRecords.h"
#include "WaitFor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>
#include <vector>

namespace frame_device_drop_test {

namespace {

// A fake device site that keeps its open channels, as the real one does.
class DeviceSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    // Assigns the mask instead of adding to it, so the site starts with just the channels its
    // SITEINFO names; later channels come in through openChannelsAt.
    void open(const SITEINFO *in) override
    {
        FakeSite::open(in);
        mask = in->channelMask;
    }
    // Only m changes the mask; the position, date and time go to the base class alone. Channels
    // that are already open stay set, because the bits are or-ed in.
    void openChannelsAt(quint64 m, quint64 p, int d, int t) override
    {
        FakeSite::openChannelsAt(m, p, d, t);
        mask |= m;
    }
    void closeChannel(int channel) override
    {
        FakeSite::closeChannel(channel);
        // The 1 is widened to 64 bits before the shift, since shifting a plain int would be
        // undefined for channels from 32 up. Closing channel 1 of 0xf leaves 0xd.
        mask &= ~(quint64(1) << channel);
    }
    void closeChannels(quint64 m) override
    {
        FakeSite::closeChannels(m);
        mask &= ~m;
    }
    // True before open has run as well as after the last channel has closed, because the mask
    // starts at 0.
    bool isEmpty() override { return mask == 0; }
    // Bit n stands for channel n, so four channels from 0 to 3 give 0xf.
    quint64 mask = 0;
};

// Site 7 "Gate" with four channels in the main database; favorite 3 puts
// channel 1 at (0, 0) spanning 2 x 2 and channel 3 at (0, 2) of a 2 x 3 grid.
struct DevicePage {
    // Declared first and therefore destroyed last: the folder holding main.db outlives the page
    // that has it open.
    QTemporaryDir dir;
    std::unique_ptr<OCDisplayFrame> page;
    // The sites handed to the page, in the order they were made. Entries are not removed when a
    // site is destroyed, so an earlier pointer may dangle after a switch between live and
    // playback; its position in the vector still tells which site came when.
    std::vector<DeviceSite *> sites;
    // Atomic because the count is raised from the thread on which a site goes away while the
    // test's thread reads it.
    std::atomic<int> destroyed{0};
    // Read by the member initializer, before the constructor body overwrites the global, so it
    // holds the value from outside the fixture.
    int savedPermission = g_configuration.userPermission;
    // Counts the message boxes the page wanted to show; tests read it to see that a refusal was
    // reported.
    int questions = 0;

    // The order matters: the database is filled first, the permission is granted, and the hooks
    // for message boxes and sites are in place before a test drops anything.
    DevicePage()
    {
        const QString path = dir.filePath(QStringLiteral("main.db"));
        {
            // The inner scope destroys this connection before the page opens the same file.
            CDBManager db;
            db.open(path, false);
            // The row ids 71 to 74 differ from the channel numbers in seq, 0 to 3, so code that
            // mixes up the two shows up as a wrong number: row 72 is channel 1, named Yard.
            db.connection().execDML(
                "insert into sites (id, name, ip, port, totalcamera) values (7, 'Gate', '10.0.0.7', 8000, 4);"
                "insert into channels (id, siteid, name, seq) values (71, 7, 'Door', 0), (72, 7, 'Yard', 1),"
                " (73, 7, 'Hall', 2), (74, 7, 'Lift', 3);"
                "insert into favorite (id, name, rowcount, colcount) values (3, 'Watch', 2, 3);"
                "insert into favorite_scene (favorite_id, site_id, channel_id, row, col, rowspan, colspan,"
                " channel_count) values (3, 7, 72, 0, 0, 2, 2, 1), (3, 7, 74, 0, 2, 1, 1, 1);");
        }
        // This is a global shared by all tests in the program, which is why the destructor puts
        // the old value back.
        g_configuration.userPermission = 0xffff;
        page.reset(new OCDisplayFrame);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(900, 600);
        page->openSiteDatabase(path);
        // Stands in for a modal box, which would block the test waiting for a click. It counts the
        // call and answers 0.
        page->messageBox = [this](const QString &, const QString &, int) {
            ++questions;
            return 0;
        };
        // The site row above sets no type, and opening it must arrive here as type 0. A request
        // for another type fails, so no tile could get a site from it.
        page->makeSiteOfType = [this](ISite **out, int type) {
            if (type != 0)
                return false;
            auto *site = new DeviceSite(&destroyed);
            sites.push_back(site);
            *out = site;
            return true;
        };
    }
    ~DevicePage() { g_configuration.userPermission = savedPermission; }
    OCDisplayLayout *grid() const { return page->layoutModel(); }
    // Takes the first channel of each tile, in the page's own tile order; a tile with two channels
    // adds one entry.
    QList<int> channelsShown() const
    {
        QList<int> out;
        for (IDPWidget *tile : page->widgets())
            out << tile->getChannel(0);
        return out;
    }
};

} // namespace

// Runs the four ways of dropping through one table. The channels, the site's kind and the start
// time differ by row, while the checks on the site count, the grid and the signals are the same
// for all.
TEST(FrameDeviceDrop, SiteAndChannelItemsOpenTheirChannelsLiveOrFromTheTimeGiven)
{
    const QDateTime at(QDate(2024, 3, 9), QTime(8, 7, 6));
    struct Case {
        const char *name;
        std::function<void(OCDisplayFrame &)> drop;
        QList<int> channels;
        int siteKind;
        // When false, the start date and time are left unchecked.
        bool fromTime;
    } cases[] = {
        {"whole site, live", [](OCDisplayFrame &f) { f.slotCreateSiteItem(7, QPoint(-1, -1)); }, {0, 1, 2, 3},
         SITE_KIND_LIVE, false},
        {"whole site, playback", [](OCDisplayFrame &f) { f.slotCreateSiteItemPB(7, QPoint(-1, -1), 20240309, 80706); },
         {0, 1, 2, 3}, SITE_KIND_DEVICE_PLAYBACK, true},
        {"one channel, live", [](OCDisplayFrame &f) { f.slotCreateChannelItem(7, 2, QPoint(-1, -1)); }, {2},
         SITE_KIND_LIVE, false},
        {"one channel, playback",
         [](OCDisplayFrame &f) { f.slotCreateChannelItemPB(7, 3, QPoint(-1, -1), 20240309, 80706); }, {3},
         SITE_KIND_DEVICE_PLAYBACK, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each row, so the site, tile and signal counts start from zero.
        DevicePage p;
        // The spies are attached before the drop because the counts are checked straight after it,
        // with no wait for the event loop.
        QSignalSpy toMain(p.page.get(), &OCDisplayFrame::signalDisplayFrameToMain);
        QSignalSpy closed(p.page.get(), &OCDisplayFrame::signalLoadingDialogClose);
        c.drop(*p.page);
        EXPECT_EQ(p.channelsShown(), c.channels);
        // One site serves all the channels of a drop, so four tiles still mean one entry here.
        ASSERT_EQ(p.sites.size(), 1u);
        EXPECT_EQ(p.sites[0]->info.siteKind, c.siteKind);
        EXPECT_EQ(p.sites[0]->info.siteKey, 7u);
        if (c.fromTime) {
            // Date and time are packed as decimal digits: 2024 * 10000 + 3 * 100 + 9 is 20240309,
            // and 8 * 10000 + 7 * 100 + 6 is 80706, for 08:07:06.
            EXPECT_EQ(p.sites[0]->info.startDate, 20240309);
            EXPECT_EQ(p.sites[0]->info.startTime, 80706);
        }
        // The grid grew for the tiles; every tile has its own cell.
        EXPECT_GE(p.grid()->getRowCount() * p.grid()->getColumnCount(), c.channels.size());
        for (IDPWidget *tile : p.page->widgets())
            EXPECT_TRUE(tile->isDisplayed());
        // One signal per drop, not one per channel. Its second argument is 1 for site and channel
        // drops alike, and the third is the site's key.
        ASSERT_EQ(toMain.size(), 1);
        EXPECT_EQ(toMain[0][1].toInt(), 1);
        EXPECT_EQ(toMain[0][2].toULongLong(), 7u);
        EXPECT_GE(closed.size(), 1) << "the wait dialog of the drop stays open";
    }
}

TEST(FrameDeviceDrop, BeyondTheChannelLimitOrWithoutPermissionNothingOpens)
{
    {
        DevicePage p;
        p.page->setTotalChannelCount(142);  // 144 at most: four more do not fit
        QSignalSpy messages(p.page.get(), &OCDisplayFrame::signalAutoCloseMessage);
        p.page->slotCreateSiteItem(7, QPoint(-1, -1));
        // The drop is refused as a whole: two of the four channels would still fit under 144, yet
        // none opens and no site is made.
        EXPECT_EQ(p.page->widgetCount(), 0);
        EXPECT_TRUE(p.sites.empty());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Maximum Channel"));
        EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Supports up to 144 channels only."));
        // 142 + 1 is 143, within the limit. This also shows that the refused drop did not use up
        // any of the count.
        p.page->slotCreateChannelItem(7, 1, QPoint(-1, -1));  // one more still fits
        EXPECT_EQ(p.page->widgetCount(), 1);
    }
    {
        DevicePage p;
        // Must come after the fixture is built, since its constructor grants the permission. Its
        // destructor restores the outer value.
        g_configuration.userPermission = 0;
        QSignalSpy closed(p.page.get(), &OCDisplayFrame::signalLoadingDialogClose);
        p.page->slotCreateSiteItem(7, QPoint(-1, -1));
        p.page->slotCreateFavoriteChannelItem(3, -1, QPoint(-1, -1));
        EXPECT_EQ(p.page->widgetCount(), 0);
        // Each of the two refused drops shows one message box and also closes its wait dialog,
        // which would otherwise stay up with nothing loading.
        EXPECT_EQ(p.questions, 2);
        EXPECT_EQ(closed.size(), 2);
    }
}

TEST(FrameDeviceDrop, ADropOntoATileOpensNothingThereAndASecondSiteDropGrowsTheGrid)
{
    DevicePage p;
    p.page->slotCreateChannelItem(7, 0, QPoint(-1, -1));
    ASSERT_EQ(p.page->widgetCount(), 1);
    const OCCell *cell = p.grid()->getCell(0, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->widget, p.page->widgets()[0]);
    // The centre of the cell's layout rectangle, a point certain to lie on the tile that was just
    // placed there.
    const QPoint onTile = QRect(cell->layoutPos, cell->layoutSize).center();
    p.page->slotCreateSiteItem(7, onTile);
    EXPECT_EQ(p.page->widgetCount(), 1);
    p.page->slotCreateSiteItem(7, QPoint(-1, -1));
    // The one tile from before plus four new ones. Channel 0 is now shown twice, as a channel that
    // is already open is not skipped.
    EXPECT_EQ(p.page->widgetCount(), 5);
    EXPECT_GE(p.grid()->getRowCount() * p.grid()->getColumnCount(), 5);
    EXPECT_EQ(p.sites.size(), 1u) << "the open live site takes the new channels";
}

TEST(FrameDeviceDrop, AFavoriteLayoutFillsItsCellsWithItsChannels)
{
    DevicePage p;
    QSignalSpy toMain(p.page.get(), &OCDisplayFrame::signalDisplayFrameToMain);
    // With -1 as the second argument the first is a favorite's id and the whole layout opens. With
    // a channel's row id, as further down, the first argument is the site's id instead.
    p.page->slotCreateFavoriteChannelItem(3, -1, QPoint(-1, -1));
    ASSERT_EQ(p.page->widgetCount(), 2);
    EXPECT_EQ(p.grid()->getRowCount(), 2);
    EXPECT_EQ(p.grid()->getColumnCount(), 3);
    IDPWidget *big = p.grid()->widgetInCell(0, 0);
    IDPWidget *small = p.grid()->widgetInCell(0, 2);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(big->getChannel(0), 1);
    EXPECT_EQ(small->getChannel(0), 3);
    // Cell (1, 1) is the far corner of the span over rows 0 to 1 and columns 0 to 1. The tile sits
    // in (0, 0), and the cells it spreads over point to it through cover.
    ASSERT_NE(p.grid()->getCell(1, 1), nullptr);
    EXPECT_EQ(p.grid()->getCell(1, 1)->cover, big) << "the 2 x 2 span";
    ASSERT_FALSE(toMain.isEmpty());
    // A favorite is announced with 3 where site and channel drops send 1.
    EXPECT_EQ(toMain.last()[1].toInt(), 3);

    // One channel of the favorite by its row id.
    p.page->slotCreateFavoriteChannelItem(7, 73, QPoint(-1, -1));
    EXPECT_EQ(p.page->widgetCount(), 3);
    // Row 73 has seq 2, so the tile shows channel 2.
    EXPECT_TRUE(p.channelsShown().contains(2));
}

// Follows one device through three sites: live, playback, and live again. The tiles remain the
// same objects throughout and only change the site they show.
TEST(FrameDeviceSwitch, ADevicesTilesGoToPlaybackAtTheTimeAndBackToLive)
{
    DevicePage p;
    p.page->slotCreateSiteItem(7, QPoint(-1, -1));
    ASSERT_EQ(p.sites.size(), 1u);
    DeviceSite *live = p.sites[0];
    // A copy of the list, so the same four tiles can be checked after each switch.
    const QList<IDPWidget *> tiles = p.page->widgets();
    ASSERT_EQ(tiles.size(), 4);
    const QDateTime at(QDate(2024, 3, 9), QTime(8, 7, 6));

    // The switch is asked for on one tile, but all four tiles of the device must move with it.
    ASSERT_TRUE(p.page->startInstantPlayback(tiles[1], at));
    ASSERT_EQ(p.sites.size(), 2u);
    DeviceSite *playback = p.sites[1];
    EXPECT_EQ(playback->info.siteKind, SITE_KIND_DEVICE_PLAYBACK);
    EXPECT_EQ(playback->info.siteKey, 7u);
    EXPECT_EQ(playback->info.startDate, 20240309);
    EXPECT_EQ(playback->info.startTime, 80706);
    EXPECT_EQ(playback->mask, quint64(0xf));
    // A site closes on a thread of its own.
    EXPECT_TRUE(testsupport::waitWithoutEvents([&] { return p.destroyed.load() >= 1; }));
    // The wait above ends at one or more, so this exact check catches a second site going too,
    // such as the new playback site.
    EXPECT_EQ(p.destroyed.load(), 1) << "the emptied live site goes";
    for (IDPWidget *tile : tiles) {
        EXPECT_EQ(tile->getSite(0), playback);
        EXPECT_TRUE(tile->isPlayback());
    }
    // Channel numbers are shown counting from 1, so the tile of channel 2 reads 3.
    EXPECT_EQ(tiles[2]->getTopText(0), QStringLiteral("Gate : 3."));

    // Asked on a different tile than the one that started playback: either way the whole device
    // switches. A third site is made, since the first live one is already gone.
    ASSERT_TRUE(p.page->returnToLive(tiles[0]));
    ASSERT_EQ(p.sites.size(), 3u);
    DeviceSite *again = p.sites[2];
    EXPECT_EQ(again->info.siteKind, SITE_KIND_LIVE);
    EXPECT_EQ(again->mask, quint64(0xf));
    EXPECT_TRUE(testsupport::waitWithoutEvents([&] { return p.destroyed.load() >= 2; }));
    // The first live site and the playback site have gone; the new live site remains.
    EXPECT_EQ(p.destroyed.load(), 2);
    for (IDPWidget *tile : tiles) {
        EXPECT_EQ(tile->getSite(0), again);
        EXPECT_FALSE(tile->isPlayback());
        EXPECT_EQ(tile->getBottomText(0), QStringLiteral("LIVE"));
    }
    (void)live;

    // Without the permission nothing moves.
    g_configuration.userPermission = 0;
    // The refusal is reported by a single message box, the first in this test, and the tile keeps
    // its live site.
    EXPECT_FALSE(p.page->startInstantPlayback(tiles[0], at));
    EXPECT_EQ(tiles[0]->getSite(0), again);
    EXPECT_EQ(p.questions, 1);
}

// A tile fed by a file site has no device behind it, so both switches must return false and leave
// its site alone.
TEST(FrameDeviceSwitch, ARecordingIsNeverSwitched)
{
    DevicePage p;
    std::vector<FakeSite *> files;
    // File sites come through a hook of their own and are kept in files, so p.sites staying empty
    // proves that no device site was made for the recording.
    p.page->makeFileSite = [&files](ISite **out) {
        files.push_back(new FakeSite);
        *out = files.back();
        return true;
    };
    p.page->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 0, QString(), QString());
    IDPWidget *tile = p.page->widgets().at(0);
    EXPECT_FALSE(p.page->returnToLive(tile));
    EXPECT_FALSE(p.page->startInstantPlayback(tile, QDateTime::currentDateTime()));
    EXPECT_EQ(tile->getSite(0), files.at(0));
    EXPECT_TRUE(p.sites.empty());
}

TEST(FrameDeviceEvents, AValidGpsReadingMovesEveryChannelRowOfItsSite)
{
    DevicePage p;
    const QByteArray savedHome = qgetenv("HOME");
    const bool savedMeta = g_configuration.enableLiveMetaData;
    qputenv("HOME", p.dir.path().toUtf8());  // today's metadata file goes there
    g_configuration.enableLiveMetaData = true;
    EVENTDATA gps;
    gps.kind = 3;
    gps.eventCode = 94;
    gps.siteKey = 7;
    // The event names channel 0 alone, yet the rows of all four channels of site 7 must take the
    // position.
    gps.channel = 0;
    XML_EVENT_ITEM item;
    item.gpsFlag = 1;
    // 37.5 and 127.25 are exact in binary, so they come back from float and database as the same
    // text.
    item.latitude = 37.5f;
    item.longitude = 127.25f;
    gps.metadata.items << item;
    p.page->slotMetaDataDBSave(&gps);
    // Both settings are restored before the first ASSERT, which leaves the test when it fails and
    // would pass the changed values on to later tests.
    qputenv("HOME", savedHome);
    g_configuration.enableLiveMetaData = savedMeta;

    // Reads the file from a separate process, which sees only what has been committed, not what
    // the page's own connection still holds in a transaction.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {p.dir.filePath(QStringLiteral("main.db")),
                                             QStringLiteral("select seq, channel_lat, channel_lng from channels "
                                                            "where siteid = 7 order by seq;")});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(),
              QStringLiteral("0|37.5|127.25\n1|37.5|127.25\n2|37.5|127.25\n3|37.5|127.25"));
}

TEST(FrameDeviceEvents, AMetadataEventFromTheSitesThreadReachesTheInformationPanelOfItsChannel)
{
    DevicePage p;
    {
        CDBManager db;
        // The page already has this file open; the address is written before the drop that opens
        // the site.
        db.open(p.dir.filePath(QStringLiteral("main.db")), false);
        db.connection().execDML("update sites set mac = '00:11:22:aa:bb:cc' where id = 7;");
    }
    p.page->slotCreateSiteItem(7, QPoint(-1, -1));
    ASSERT_EQ(p.sites.size(), 1u);
    EVENTDATA event;
    event.kind = 3;
    event.eventCode = 93;
    // In upper case, while the database holds it in lower case, so the match must ignore case. The
    // event sets no site key, which leaves the address to identify the site.
    event.mac = "00:11:22:AA:BB:CC";
    event.channel = 1;
    XML_EVENT_ITEM item;
    item.temperature = 21.5f;
    event.metadata.items << item;
    auto *yard = dynamic_cast<NDWidget *>(p.page->widgets().at(1));
    auto *door = dynamic_cast<NDWidget *>(p.page->widgets().at(0));
    ASSERT_TRUE(yard && door);
    // The panels the user opened with the tiles' info buttons.
    yard->slotInfoClicked(true);
    door->slotInfoClicked(true);
    ASSERT_TRUE(yard->infoPanel() && door->infoPanel());
    const bool savedMeta = g_configuration.enableLiveMetaData;
    g_configuration.enableLiveMetaData = false;  // no log file in the real home
    const SITEINFO info = p.sites[0]->info;
    // Calls the callback the page put into the site's SITEINFO, from a foreign thread as a device
    // would. The join keeps the local event alive until the call has returned; the panel may
    // change later, hence the wait that follows.
    std::thread([&] { info.eventCallback(&event); }).join();
    EXPECT_TRUE(testsupport::waitFor([&] { return yard->infoPanel()->field(11) == QStringLiteral("21.5'C"); },
                                     std::chrono::seconds(10)));
    // Checked after the Yard panel has changed, so the event has certainly been handled and the
    // Door panel was not merely early.
    EXPECT_NE(door->infoPanel()->field(11), QStringLiteral("21.5'C")) << "another channel's panel";
    g_configuration.enableLiveMetaData = savedMeta;
}

TEST(FrameDeviceEvents, ActivatingTheWindowFocusesThePage)
{
    DevicePage p;
    QSignalSpy focused(p.page.get(), &OCDisplayFrame::signalSetDisplayFocused);
    p.page->show();
    p.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.page.get()));
    // The real activation above may already have emitted the signal; clearing leaves just what the
    // event sent below causes.
    focused.clear();
    QEvent activation(QEvent::ActivationChange);
    // sendEvent delivers before it returns, so the signal can be counted at once.
    QCoreApplication::sendEvent(p.page.get(), &activation);
    ASSERT_EQ(focused.size(), 1);
    EXPECT_EQ(focused[0][0].value<OCDisplayFrame *>(), p.page.get());
}

// Opens a stored layout, adds a tile without a site, and checks that the captured layout leads
// back from channel numbers to database row ids.
TEST(FrameDeviceDrop, ALayoutSnapshotNamesTheChannelRecordsOfItsTiles)
{
    DevicePage p;
    {
        CDBManager db;
        db.open(p.dir.filePath(QStringLiteral("main.db")), false);
        db.connection().execDML(
            "insert into favorite (id, name, rowcount, colcount) values (5, 'Mixed', 2, 3);"
            "insert into favorite_scene (favorite_id, site_id, channel_id, row, col, rowspan, colspan,"
            " panorama_type, channel_count, channel_id_0, channel_id_1) values"
            " (5, 7, 72, 0, 0, 2, 2, -1, 1, -1, -1), (5, 7, 74, 0, 2, 1, 1, -1, 1, -1, -1),"
            " (5, 7, 73, 1, 2, 1, 1, 1, 2, 71, 73);");
    }
    p.page->slotCreateFavoriteChannelItem(5, -1, QPoint(-1, -1));
    ASSERT_EQ(p.page->widgetCount(), 3);
    // A tile without a site: no record, named by its top text.
    IDPWidget *blank = p.page->createWidgetAt(0, 1, -1, -1, 1, 1, false);
    ASSERT_NE(blank, nullptr);
    blank->setTopText(1, QStringLiteral("Spare"));
    FAVORITE_DB_ITEM snapshot;
    p.page->captureLayout(snapshot);
    EXPECT_EQ(snapshot.kind, 3);
    EXPECT_TRUE(snapshot.name.isEmpty());
    ASSERT_EQ(snapshot.scenes.size(), 4u);
    // The scenes follow the order of the page's tiles, and the blank tile was made last.
    const FAVORITE_DB_SCENE_ITEM &spare = *snapshot.scenes[3];
    EXPECT_EQ(spare.tile, blank);
    EXPECT_EQ(std::make_tuple(spare.site_id, spare.channel_id, spare.panorama_type, spare.channel_count),
              std::make_tuple(qint64(0), qint64(0), -1, 0));
    EXPECT_EQ(spare.name, blank->getTopText(-1).toUtf8());
    EXPECT_TRUE(spare.name.contains("Spare")) << spare.name.constData();
    const struct {
        // The channel's row id, not its number: 72 stands for channel 1.
        qint64 channel;
        int row, col, span, panorama, count;
        qint64 ids[4];
        const char *name;
    } want[] = {
        {72, 0, 0, 2, -1, 0, {-1, -1, -1, -1}, "Gate : 2. Yard"},
        {74, 0, 2, 1, -1, 0, {-1, -1, -1, -1}, "Gate : 4. Lift"},
        // The two-channel tile: its last channel's record names it, after
        // its first channel's number.
        {73, 1, 2, 1, 1, 2, {71, 73, -1, -1}, "Gate : 1. Hall"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const FAVORITE_DB_SCENE_ITEM &s = *snapshot.scenes[i];
        EXPECT_EQ(s.tile, p.page->widgets()[int(i)]);
        EXPECT_EQ(s.site_id, 7);
        EXPECT_EQ(s.channel_id, want[i].channel);
        EXPECT_EQ(std::make_tuple(s.row, s.col, s.rowspan, s.colspan),
                  std::make_tuple(want[i].row, want[i].col, want[i].span, want[i].span));
        EXPECT_EQ(s.panorama_type, want[i].panorama);
        // A tile with one channel is captured with a count of 0 and ids of -1, although the stored
        // favorite had a count of 1. Only the pair lists its channels, with a count of 2.
        EXPECT_EQ(s.channel_count, want[i].count);
        EXPECT_EQ((std::vector<qint64>{s.channel_id_0, s.channel_id_1, s.channel_id_2, s.channel_id_3}),
                  std::vector<qint64>(want[i].ids, want[i].ids + 4));
        EXPECT_EQ(s.name, QByteArray(want[i].name));
        EXPECT_EQ(s.id, 0);
    }
}

TEST(FrameDeviceDrop, AFavoriteSceneOfTwoChannelsShowsBothInOneTile)
{
    DevicePage p;
    {
        CDBManager db;
        db.open(p.dir.filePath(QStringLiteral("main.db")), false);
        db.connection().execDML(
            "insert into favorite (id, name, rowcount, colcount) values (4, 'Pair', 1, 1);"
            "insert into favorite_scene (favorite_id, site_id, channel_id, row, col, rowspan, colspan,"
            " panorama_type, channel_count, channel_id_0, channel_id_1) values (4, 7, 71, 0, 0, 1, 1, 1, 2, 71, 73);");
    }
    p.page->slotCreateFavoriteChannelItem(4, -1, QPoint(-1, -1));
    ASSERT_EQ(p.page->widgetCount(), 1);
    IDPWidget *tile = p.page->widgets()[0];
    // The tile's layout mode comes from the scene's panorama_type, stored as 1 above.
    EXPECT_EQ(tile->getLayoutMode(), 1);
    ASSERT_EQ(tile->getChannelCount(), 2);
    ASSERT_EQ(p.sites.size(), 1u);
    // Both channels belong to site 7, so they share one site object instead of opening a second.
    EXPECT_EQ(tile->getSite(0), p.sites[0]);
    EXPECT_EQ(tile->getSite(1), p.sites[0]);
    // The row ids 71 and 73 turn into channel numbers 0 and 2 through seq.
    EXPECT_EQ(tile->getChannel(0), 0);
    EXPECT_EQ(tile->getChannel(1), 2);
    // With two channels in the tile, the top text is the site's name without a channel number.
    EXPECT_EQ(tile->getTopText(0), QStringLiteral("Gate"));
}

} // namespace frame_device_drop_test
