// The page with sites kept in the main database: device sites (fakes here,
// since the program makes only file sites), their statuses, channel errors
// and reconnection, and their texts through a language switch; the page's
// look settings and the thermal reading.

#include "CDBManager.h"
#include "Configuration.h"
#include "EventData.h"
#include "FakeSite.h"
#include "LanguageGuard.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "OCInfoPanel.h"
#include "SiteRecords.h"
#include "SourceRecords.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace display_frame_device_test {

namespace {

// A fake device site that keeps its open channels, as the real one does.
class DeviceSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    // The mask starts from the channels in the opening record and replaces what was there; later
    // calls add or clear single bits.
    void open(const SITEINFO *in) override
    {
        FakeSite::open(in);
        mask = in->channelMask;
    }
    // The base class is called as well because the tests read this call back through callCount and
    // lastCall.
    void openChannelsAt(quint64 m, quint64 p, int d, int t) override
    {
        FakeSite::openChannelsAt(m, p, d, t);
        mask |= m;
    }
    void closeChannel(int channel) override
    {
        FakeSite::closeChannel(channel);
        // The cast makes the shift 64 bits wide; with a plain int, channels from 32 up would shift
        // out of range.
        mask &= ~(quint64(1) << channel);
    }
    void closeChannels(quint64 m) override { mask &= ~m; }
    bool isEmpty() override { return mask == 0; }
    // Bit n stands for channel n, so channels 0 to 3 together are 0xf. The site counts as empty
    // once the last bit is cleared.
    quint64 mask = 0;
};

constexpr int kSourceDevice = 1;

// Gives each test a fresh database holding site 7 with four channels, and a page whose site
// factory is replaced so that it hands out DeviceSite objects. Tests open channels through the
// page, then act as the device by sending statuses or calling the callbacks found in the site's
// record.
class DisplayFrameDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("main.db"));
        {
            // The inner block ends the manager's life before the page opens the same file.
            CDBManager db;
            db.open(path, false);
            db.connection().execDML(
                "insert into sites (id, name, ip, port, totalcamera) values (7, 'Gate', '10.0.0.7', 8000, 4);"
                "insert into channels (siteid, name, seq) values (7, 'Door', 0), (7, 'Yard', 1), (7, 'Hall', 2),"
                " (7, 'Lift', 3);");
        }
        savedReconnect = g_configuration.enableReconnect;
        frame = new OCDisplayFrame;
        // TearDown deletes the page, so closing it must not delete it too.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(800, 600);
        frame->openSiteDatabase(path);
        // Each request is noted in `types` before it is answered, so a test can see which types
        // the page asked for, including refused ones. Only type 0 yields a site.
        frame->makeSiteOfType = [this](ISite **out, int type) {
            types.push_back(type);
            if (type != 0)
                return false;
            // The fixture does not delete the sites. They are destroyed in the course of the
            // page's closing, which `destroyed` counts, so a pointer in `sites` must not be used
            // after its site has been counted.
            auto *site = new DeviceSite(&destroyed);
            sites.push_back(site);
            *out = site;
            return true;
        };
    }
    void TearDown() override
    {
        // The page goes here, before the members are destroyed, because its factory hook writes to
        // `types` and `sites` through `this`.
        delete frame;
        g_configuration.enableReconnect = savedReconnect;
    }

    QTemporaryDir dir;
    OCDisplayFrame *frame = nullptr;
    std::vector<DeviceSite *> sites;
    std::vector<int> types;
    // Atomic because sites are destroyed on threads of their own while the test reads the count.
    std::atomic<int> destroyed{0};
    bool savedReconnect = true;
};

} // namespace

TEST_F(DisplayFrameDeviceTest, ASitesChannelRowsOpenIntoTilesWithTheRecordReadFromTheDatabase)
{
    QSignalSpy closed(frame, &OCDisplayFrame::signalLoadingDialogClose);
    const QDateTime at(QDate(2024, 3, 9), QTime(8, 7, 6));
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, at);
    ASSERT_EQ(sites.size(), 1u);
    // The factory was asked once for four channels: the channels of a site share one site object.
    EXPECT_EQ(types, std::vector<int>{0});
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_EQ(tiles.size(), 4);
    // Four tiles fill a grid of 2 x 2.
    EXPECT_EQ(frame->layoutModel()->getRowCount(), 2);
    EXPECT_EQ(frame->layoutModel()->getColumnCount(), 2);
    EXPECT_EQ(closed.size(), 1);
    const SITEINFO &info = sites[0]->info;
    EXPECT_EQ(info.siteKey, 7u);
    EXPECT_EQ(info.siteName, QStringLiteral("Gate"));
    EXPECT_EQ(info.siteAddress, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(info.port, 8000);
    EXPECT_EQ(info.siteKind, SITE_KIND_LIVE);
    // Four channel rows numbered 0 to 3 set the four lowest bits: 1 + 2 + 4 + 8 = 0xf.
    EXPECT_EQ(info.channelMask, quint64(0xf));
    EXPECT_EQ(info.cameraCount, 4);
    // Date and time are packed as decimal digits: 2024 x 10000 + 3 x 100 + 9 = 20240309, and 8 x
    // 10000 + 7 x 100 + 6 = 80706, where the hour has no leading zero.
    EXPECT_EQ(info.startDate, 20240309);
    EXPECT_EQ(info.startTime, 80706);
    EXPECT_TRUE(info.statusCallback && info.videoCallback && info.audioCallback && info.channelErrorCallback
                && info.eventCallback && info.recDateInfoCallback && info.snapshotCallback);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i]->getChannel(0), i);
        EXPECT_EQ(tiles[i]->getTopText(0), QStringLiteral("Gate:"));
    }
    // Titles are sent per channel, the storage setting once per site.
    EXPECT_EQ(sites[0]->callCount("setChannelTitle"), 4);
    EXPECT_EQ(sites[0]->callCount("setLiveStorage"), 1);

    // A site id the database does not know, and one beyond its ids, open nothing.
    frame->openDbSiteChannels(99, QPoint(-1, -1), 0, at);
    frame->openDbSiteChannels(~0ull, QPoint(-1, -1), 0, at);
    EXPECT_EQ(sites.size(), 1u);
    EXPECT_EQ(frame->widgets().size(), 4);
    // The loading dialog is told to close after failed openings too: one signal from the first
    // call and one from each of the two that opened nothing. Without it the dialog would wait for
    // an opening that never comes.
    EXPECT_EQ(closed.size(), 3);

    frame->closeAllWidgets();
    // The site closes on its own thread.
    EXPECT_TRUE(testsupport::waitFor([&] { return destroyed == 1; }));
}

TEST_F(DisplayFrameDeviceTest, WithoutADeviceSiteNothingIsOpenedAndOutsideNumbersAreRefused)
{
    // The program's own factory makes only file sites.
    OCDisplayFrame plain;
    plain.setAttribute(Qt::WA_DeleteOnClose, false);
    plain.openSiteDatabase(dir.filePath(QStringLiteral("main.db")));
    QSignalSpy closed(&plain, &OCDisplayFrame::signalLoadingDialogClose);
    plain.openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime::currentDateTime());
    EXPECT_EQ(plain.createChannelWidget(7, 1, nullptr, QPoint(-1, -1), false, QDateTime()), nullptr);
    EXPECT_EQ(plain.openFavoriteChannel(7, 1, nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_TRUE(plain.widgets().isEmpty());
    // Of the three calls above, only openDbSiteChannels sends the signal; the two that return a
    // tile report failure by null.
    EXPECT_EQ(closed.size(), 1);
    ISite *none = nullptr;
    EXPECT_FALSE(plain.createSiteForKind(&none, 0));
    // Type 1 is accepted although no site comes back, so a caller has to look at the pointer as
    // well as at the result.
    EXPECT_TRUE(plain.createSiteForKind(&none, 1));
    EXPECT_EQ(none, nullptr);

    // Channels outside 0..63 and cells outside the grid or taken get no tile.
    EXPECT_EQ(frame->createChannelWidget(7, 64, nullptr, QPoint(-1, -1), false, QDateTime()), nullptr);
    EXPECT_EQ(frame->createChannelWidget(7, -1, nullptr, QPoint(-1, -1), false, QDateTime()), nullptr);
    // The channel number is checked before a site is made, so a refused channel leaves no empty
    // site behind.
    EXPECT_TRUE(sites.empty());
    // Cell -1, -1 leaves the choice to the page, which takes 0, 0 here; that is why the next call
    // finds this cell taken.
    IDPWidget *first = frame->createWidgetAt(0, 1, -1, -1, 1, 1, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(frame->createWidgetAt(0, 1, 0, 0, 1, 1, true), nullptr);
    EXPECT_EQ(frame->createWidgetAt(0, 1, 5, 9, 1, 1, false), nullptr);
    EXPECT_EQ(frame->createWidgetAt(0, 1, -3, 0, 1, 1, false), nullptr);
    EXPECT_EQ(frame->widgets().size(), 1);

    // One channel into a tile of the page, then a favorite channel into a
    // cell far outside the grid: it is brought into the grid.
    IDPWidget *tile = frame->createChannelWidget(7, 2, nullptr, QPoint(-1, -1), false, QDateTime());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getChannel(0), 2);
    ASSERT_EQ(sites.size(), 1u);
    // Only the wanted channel is opened, bit 2 = 4, though the database lists four for this site.
    EXPECT_EQ(sites[0]->info.channelMask, quint64(1) << 2);
    frame->layoutModel()->addRows(1);
    IDPWidget *favorite = frame->openFavoriteChannel(7, 3, nullptr, 40, 40, 9, 9, 0);
    ASSERT_NE(favorite, nullptr);
    int row = -1, col = -1;
    EXPECT_TRUE(frame->layoutModel()->findWidget(favorite, col, row));
    EXPECT_EQ(sites.size(), 1u);  // the open site takes the channel
    // The argument is a mask and not a channel number: channel 3 is sent as 1 << 3 = 8.
    EXPECT_EQ(sites[0]->lastCall("openChannelsAt").args.at(0), qint64(1) << 3);
    EXPECT_EQ(frame->openFavoriteChannel(7, 1, tile, 0, 0, 1, 1, 7), nullptr);  // no such entry
}

TEST_F(DisplayFrameDeviceTest, DeviceStatusesCloseTheSiteQueueAReconnectOrReopenAChannel)
{
    g_configuration.enableReconnect = true;
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    DeviceSite *old = sites[0];
    const QList<IDPWidget *> tiles = frame->widgets();
    // Made before the first loss is sent, so that the start signal of the reconnection is not
    // missed.
    QSignalSpy started(frame, &OCDisplayFrame::signalReconnectStart);

    // Two losses of one site make one entry; a status of another kind is no device loss.
    old->emitSourceStatus(0x1, 2, "lost", kSourceDevice, true);
    old->emitSourceStatus(0x1, 3, "lost", kSourceDevice, true);
    // Both reports must be through before the count is read; otherwise a count of 1 could just
    // mean that the second had not arrived.
    ASSERT_TRUE(old->waitIdle());
    EXPECT_EQ(frame->reconnectCount(), 1);
    EXPECT_EQ(started.size(), 1);

    // Called directly, so the test does not have to wait for the timer's interval.
    frame->slotReconnect();  // the timer's pass
    ASSERT_EQ(sites.size(), 2u);
    DeviceSite *fresh = sites[1];
    // The old site closes on a thread of its own.
    EXPECT_TRUE(testsupport::waitWithoutEvents([&] { return destroyed.load() >= 1; }));
    // The wait ends at one or more, so this line is what catches a second destruction.
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(frame->reconnectCount(), 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The tiles were listed before the loss: the same widgets are kept and given the new site,
        // each with its old channel.
        EXPECT_EQ(tiles[i]->getSite(0), fresh);
        EXPECT_EQ(tiles[i]->getChannel(0), i);
        EXPECT_EQ(tiles[i]->getBottomText(0), QStringLiteral("Try reconnecting"));
    }
    // The new site opens with the lost one's record.
    EXPECT_EQ(fresh->info.siteKey, 7u);
    EXPECT_EQ(fresh->info.channelMask, quint64(0xf));
    EXPECT_EQ(fresh->callCount("open"), 1);
    // The new site knows nothing of the old one's titles, so they are sent again for the four
    // channels.
    EXPECT_EQ(fresh->callCount("setChannelTitle"), 4);

    // Code 13 reopens the channel named by the report.
    fresh->emitSourceStatus(2, 13, std::string(), kSourceDevice, true);
    ASSERT_TRUE(fresh->waitIdle());
    ASSERT_TRUE(testsupport::waitFor([&] { return fresh->callCount("openChannelsAt") == 1; }));
    // With this code the first argument is a channel number, not a mask as in the loss reports
    // above. Channel 2 is closed as 2 and opened again as mask 1 << 2 = 4.
    EXPECT_EQ(fresh->lastCall("closeChannel").args, std::vector<qint64>{2});
    EXPECT_EQ(fresh->lastCall("openChannelsAt").args.at(0), 4);
    EXPECT_EQ(tiles[2]->getBottomText(0), QStringLiteral("Try reconnecting P2P"));

    // A loss reported for a site the page does not hold touches nothing.
    DeviceSite stranger;
    // The cast to ISite comes first because the page compares ISite pointers, and a base class
    // part may lie at another address than the whole object.
    const quint64 strangerValue = quint64(quintptr(static_cast<ISite *>(&stranger)));
    // The report comes from a foreign thread, as a device's would; join() makes sure that it has
    // been delivered before the count is read.
    std::thread([&] { frame->callbackError(99, 1, 4, "lost", kSourceDevice, strangerValue); }).join();
    // An unknown site is still queued. It is the reconnection pass that finds no such site and
    // drops the entry without making a new one.
    EXPECT_EQ(frame->reconnectCount(), 1);
    frame->slotReconnect();
    EXPECT_EQ(frame->reconnectCount(), 0);
    EXPECT_EQ(sites.size(), 2u);
    EXPECT_EQ(stranger.callCount("stop"), 0);

    // A refused login closes the site; its tiles stay, empty, with the reason.
    fresh->emitSourceStatus(0xf, 6, "denied", kSourceDevice, true);
    // Two in all: the site lost earlier and this one. The stranger was made without the counter
    // and does not add to it.
    ASSERT_TRUE(testsupport::waitFor([&] { return destroyed == 2; }));
    for (IDPWidget *tile : tiles) {
        EXPECT_EQ(tile->getSite(0), nullptr);
        // The page shows its own text for this code and not the "denied" that came with the
        // report.
        EXPECT_EQ(tile->getBottomText(0), QStringLiteral("Password incorrect"));
    }
    EXPECT_EQ(frame->widgets().size(), 4);
}

TEST_F(DisplayFrameDeviceTest, WithoutReconnectionALossShowsItsTextAndTheSiteGoes)
{
    g_configuration.enableReconnect = false;
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    QSignalSpy errors(frame, &OCDisplayFrame::signalNetworkError);
    sites[0]->emitSourceStatus(0x1, 2, "Connection lost", kSourceDevice, true);
    // With reconnection off the same code 2 leads to the closing of the site, where it was queued
    // in the test before.
    ASSERT_TRUE(testsupport::waitFor([&] { return destroyed == 1; }));
    EXPECT_EQ(frame->reconnectCount(), 0);
    ASSERT_EQ(errors.size(), 1);
    // The third argument of the signal carries the device's own text, which is also what the tile
    // shows.
    EXPECT_EQ(errors[0][2].toString(), QStringLiteral("Connection lost"));
    EXPECT_EQ(frame->widgets().first()->getBottomText(0), QStringLiteral("Connection lost"));
}

TEST_F(DisplayFrameDeviceTest, ChannelErrorsGiveTheirTextsToTheTilesOfThatChannel)
{
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    // A copy of the record, so the callbacks can be called from another thread without reaching
    // into the site each time.
    const SITEINFO info = sites[0]->info;
    IDPWidget *tile = frame->widgets()[1];
    // Most types have a fixed text. Types 10 and 11 add the code in hexadecimal, read as unsigned
    // 32 bits: 0x1f gives 0x1F and -2 gives 0xFFFFFFFE. Type 10 with sub-code 15 is left out on
    // purpose, as are types 12 and 1, and these leave the tile alone.
    struct Case {
        int type, code, subCode;
        QString text;   // empty: the tile keeps what it had
    } cases[] = {
        {2, 0, 0, QStringLiteral("No Channel")},
        {3, 0, 0, QStringLiteral("No Record")},
        {4, 0, 0, QStringLiteral("Video Loss")},
        {5, 0, 0, QStringLiteral("Maximum channel exceeded")},
        {6, 0, 0, QStringLiteral("No Data")},
        {7, 0, 0, QStringLiteral("Bad File")},
        {8, 0, 0, QStringLiteral("No Directory")},
        {9, 0, 0, QStringLiteral("No Data")},
        {10, 0x1f, 0, QStringLiteral("Channel control error(0x1F)")},
        {10, 0x1f, 15, QString()},
        {11, -2, 0, QStringLiteral("Unknown error(0xFFFFFFFE)")},
        {12, 0, 0, QString()},
        {1, 0, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Both texts are set anew for each case, so what one case leaves behind cannot satisfy the
        // next.
        tile->setBottomText(0, QStringLiteral("before"));
        tile->setBottomText(4, QStringLiteral("2024-01-01 00:00:00"));
        CHANNEL_ERROR error;
        error.siteKey = 7;
        error.channel = 1;
        error.type = c.type;
        error.code = c.code;
        error.subCode = c.subCode;
        std::thread([&] { info.channelErrorCallback(&error); }).join();
        error.type = 0;  // the record is the producer's: the page works on its copy
        // The page's part of the work runs here from the event queue, after the producer has
        // already changed its record. A page that kept only the pointer would now see type 0.
        QCoreApplication::processEvents();
        EXPECT_EQ(tile->getBottomText(0), c.text.isEmpty() ? QStringLiteral("before") : c.text);
        // An error text also clears the date and time in item 4, since no picture stands behind it
        // any more; an ignored error leaves it.
        EXPECT_EQ(tile->getBottomText(4).isEmpty(), !c.text.isEmpty());
        EXPECT_EQ(frame->widgets()[0]->getBottomText(0), QStringLiteral("No Channel"));  // another channel
    }
}

TEST_F(DisplayFrameDeviceTest, RecordingDatesAreCopiedWithCheckedCountsAndTheirSessionDropped)
{
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    const SITEINFO info = sites[0]->info;
    QSignalSpy arrived(frame, &OCDisplayFrame::singalArriveRecDateInfo);
    quint16 entries[3] = {0x2401, 0x2402, 0x2403};
    RECDATEINFO dates;
    dates.userData = 55;
    dates.siteKey = 7;
    // The last value is the number of entries, 3, and must match the array that `entries` points
    // to.
    dates.values = {1, 2, 3, 4, 3};
    dates.entries = entries;
    std::thread([&] { info.recDateInfoCallback(&dates); }).join();
    dates.values[4] = 1 << 30;  // a count no list has
    // The array still has three entries, so a copy made by this count would read far past its end.
    // The page sets the count to 0 and still reports the arrival.
    std::thread([&] { info.recDateInfoCallback(&dates); }).join();
    ASSERT_TRUE(testsupport::waitFor([&] { return arrived.size() == 2; }));
    EXPECT_EQ(frame->recDateInfoCount(), 2);
    auto *copy = static_cast<RECDATEINFO *>(arrived[0][0].value<void *>());
    // The copy has its own array because the producer's is free to go as soon as the callback
    // returns.
    ASSERT_NE(copy->entries, entries);
    EXPECT_EQ(copy->entries[2], 0x2403);
    EXPECT_EQ(static_cast<RECDATEINFO *>(arrived[1][0].value<void *>())->values[4], 0);
    // The session is dropped once for each arrival, also for the one whose count was refused;
    // otherwise it would stay open at the site.
    ASSERT_TRUE(testsupport::waitFor([&] { return sites[0]->callCount("dropRecDateSession") == 2; }));
    // The receiver of the signal has to hand each copy back, as the page keeps it until then.
    frame->releaseRecDateInfo(copy);
    EXPECT_EQ(frame->recDateInfoCount(), 1);
    frame->releaseRecDateInfo(copy);  // already gone: nothing
    // Null releases whatever is still held: the count was 1 after the first release, the repeated
    // one changed nothing, and this call brings it to 0.
    frame->releaseRecDateInfo(nullptr);
    EXPECT_EQ(frame->recDateInfoCount(), 0);
}

TEST_F(DisplayFrameDeviceTest, ShowTextSettingsReachEveryTileAndTheFrameRateSwitchFollowsThem)
{
    // Pointers to members let one loop save the settings and another restore them by the same
    // index.
    bool CConfiguration::*const members[] = {
        &CConfiguration::showTextMode,     &CConfiguration::showTextPtz,      &CConfiguration::showTextDzoom,
        &CConfiguration::showTextDatetime, &CConfiguration::showTextResolution, &CConfiguration::showTextSitename,
        &CConfiguration::showTextChannelTitle, &CConfiguration::showTextFps};
    std::vector<bool> saved;
    for (auto m : members)
        saved.push_back(g_configuration.*m);
    // Off while the page is built and on afterwards, so the check below can tell a page that kept
    // its switch from one that took the new value.
    g_configuration.showTextFps = false;
    OCDisplayFrame empty;
    empty.setAttribute(Qt::WA_DeleteOnClose, false);
    g_configuration.showTextFps = true;
    empty.applyShowTextSettings();
    EXPECT_FALSE(empty.isShowFps());  // no tile: the page keeps its switch

    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    // Links each setting to the text item it controls, in the bottom or the top row. The frame
    // rate is missing because it is a switch of the page and not an item of a tile.
    struct Setting {
        bool CConfiguration::*member;
        bool bottom;
        int item;
    } settings[] = {
        {&CConfiguration::showTextMode, true, 0},       {&CConfiguration::showTextPtz, true, 1},
        {&CConfiguration::showTextDzoom, true, 3},      {&CConfiguration::showTextDatetime, true, 4},
        {&CConfiguration::showTextResolution, true, 5}, {&CConfiguration::showTextSitename, false, 0},
        {&CConfiguration::showTextChannelTitle, false, 1},
    };
    for (const Setting &s : settings) {
        for (bool on : {true, false}) {
            for (const Setting &other : settings)
                g_configuration.*(other.member) = !on;
            // The setting under test is the odd one out, first on among the others off, then off
            // among the others on. A setting wired to the wrong item fails in this pattern, while
            // setting all alike would hide it.
            g_configuration.*(s.member) = on;
            frame->applyShowTextSettings();
            for (IDPWidget *tile : frame->widgets())
                for (const Setting &other : settings) {
                    const bool shown = other.bottom ? tile->isBottomItemVisible(other.item)
                                                    : tile->isTopItemVisible(other.item);
                    // Comparing addresses finds the row under test: that item must equal `on`, the
                    // other six its opposite.
                    EXPECT_EQ(shown, &other == &s ? on : !on) << other.bottom << " " << other.item;
                }
        }
    }
    EXPECT_TRUE(frame->isShowFps());
    for (size_t i = 0; i < saved.size(); ++i)
        g_configuration.*members[i] = saved[i];
}

TEST(DisplayFrameLook, TheSelectionOverlayTakesTheEditionsOrTheSkinsColour)
{
    // An edition with a colour of its own wins over the skin: the first and third rows both have
    // skin 2 and differ. For the others the skin decides, 1 and 3 sharing a colour, and numbers
    // without one, here 0 and 7, take the last.
    struct Case {
        QString edition;
        int skin;
        QString style;
    } cases[] = {
        {QStringLiteral("tamoro(pro)"), 2, QStringLiteral("background: rgba(33, 167, 211, 50%);")},
        {QStringLiteral("fel_s"), 1, QStringLiteral("background-color:rgba(252, 210, 13, 50%);")},
        {QStringLiteral("standard(pro)"), 2, QStringLiteral("background: rgba(206, 2, 2, 50%);")},
        {QStringLiteral("standard(pro)"), 1, QStringLiteral("background-color:rgba(0, 129, 210, 60%);")},
        {QStringLiteral("zv(lite)"), 3, QStringLiteral("background-color:rgba(0, 129, 210, 60%);")},
        {QStringLiteral("standard(pro)"), 0, QStringLiteral("background: rgba(200, 80, 33, 90%);")},
        {QStringLiteral("standard(pro)"), 7, QStringLiteral("background: rgba(200, 80, 33, 90%);")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OCDisplayFrame::selectionOverlayStyle(c.edition, c.skin), c.style)
            << c.edition.toStdString() << " " << c.skin;
    OCDisplayFrame page;
    page.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_NE(page.selectionOverlayWidget(), nullptr);
    EXPECT_EQ(page.selectionOverlayWidget()->parentWidget(), &page);
    EXPECT_TRUE(page.selectionOverlayWidget()->isHidden());
}

TEST_F(DisplayFrameDeviceTest, AThermalReadingsEventIsBuiltOnlyForTheTileShowingItsSiteAndChannel)
{
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    // A tile without a site, kept for the refusal below.
    IDPWidget *blank = frame->createWidgetAt(0, 1, -1, -1, 1, 1, false);
    ASSERT_NE(blank, nullptr);
    PUSHVIDEO v;
    // The page matches a reading to a tile by this pointer and the channel together, so both have
    // to fit.
    v.site = sites[0];
    v.channel = 2;
    v.kind = 1;
    v.minTemperature = 21.5f;
    v.maxTemperature = 64.25f;
    v.meanTemperature = 30.0f;
    const QList<IDPWidget *> tiles = frame->widgets();
    std::unique_ptr<EVENTDATA> event = frame->thermalEvent(tiles[2], v);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->kind, 0);
    EXPECT_EQ(event->eventCode, 92);
    EXPECT_EQ(event->channel, 2);
    // The reading carries no address, port or name; these are filled in from the record the site
    // was opened with.
    EXPECT_EQ(event->siteAddress, "10.0.0.7");
    EXPECT_EQ(event->metadata.port, 8000);
    EXPECT_EQ(event->metadata.siteName, "Gate");
    EXPECT_EQ(event->metadata.cameraCount, 4);
    ASSERT_EQ(event->metadata.items.size(), 1);
    EXPECT_FLOAT_EQ(event->metadata.items[0].thermalMin, 21.5f);
    EXPECT_FLOAT_EQ(event->metadata.items[0].thermalMax, 64.25f);
    EXPECT_FLOAT_EQ(event->metadata.items[0].thermalAvg, 30.0f);
    // Another channel of the site, a tile without a site, an unknown site.
    EXPECT_EQ(frame->thermalEvent(tiles[1], v), nullptr);
    // A tile without a site must be refused before its record is asked for, as there is none to
    // read.
    EXPECT_EQ(frame->thermalEvent(blank, v), nullptr);
    DeviceSite stranger;
    v.site = &stranger;
    EXPECT_EQ(frame->thermalEvent(tiles[2], v), nullptr);
}

TEST_F(DisplayFrameDeviceTest, DeviceTextsAndTheInformationPanelFollowALanguageSwitchAtOnce)
{
    g_configuration.enableReconnect = true;
    frame->show();
    frame->openDbSiteChannels(7, QPoint(-1, -1), 0, QDateTime());
    ASSERT_EQ(sites.size(), 1u);
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_EQ(tiles.size(), 4);
    // The tiles slide into their cells first: the panel opens beside the settled one.
    ASSERT_TRUE(testsupport::waitFor([&] { return !frame->isSliding() && !frame->isSettling(); }));
    auto *first = dynamic_cast<NDWidget *>(tiles[0]);
    ASSERT_NE(first, nullptr);
    // The first skin's look of the panel, for the screenshots.
    const QString savedStyle = g_configuration.styleSheet;
    // Used as a scope guard: a shared_ptr runs its deleter even for a null pointer, so the style
    // is put back also when an ASSERT leaves the test early.
    const std::shared_ptr<void> restoreStyle(nullptr, [savedStyle](void *) { g_configuration.styleSheet = savedStyle; });
    QFile skin(QStringLiteral(OPLAYER_CSS_DIR "/style.css"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly)) << OPLAYER_CSS_DIR;
    g_configuration.styleSheet = QString::fromUtf8(skin.readAll());
    first->slotInfoClicked(true);
    OCInfoPanel *panel = first->infoPanel();
    ASSERT_NE(panel, nullptr);

    // A lost connection tried again on every tile, a channel reopened, and
    // errors of two channels: texts no picture and no site replaces.
    sites[0]->emitSourceStatus(0x1, 2, "lost", kSourceDevice, true);
    ASSERT_TRUE(sites[0]->waitIdle());
    ASSERT_EQ(frame->reconnectCount(), 1);
    frame->slotReconnect();
    ASSERT_EQ(sites.size(), 2u);
    DeviceSite *fresh = sites[1];
    // The 2 is a channel number here, not a mask.
    fresh->emitSourceStatus(2, 13, std::string(), kSourceDevice, true);  // reopens channel 2
    ASSERT_TRUE(fresh->waitIdle());
    ASSERT_TRUE(testsupport::waitFor([&] { return fresh->callCount("openChannelsAt") == 1; }));
    const SITEINFO info = fresh->info;
    // Pairs of channel and error type: type 10 on channel 1 and type 3 on channel 3. The code set
    // below shows only in the text of type 10.
    for (const auto &e : {std::make_pair(1, 10), std::make_pair(3, 3)}) {
        CHANNEL_ERROR error;
        error.siteKey = 7;
        error.channel = e.first;
        error.type = e.second;
        error.code = 0x1f;
        std::thread([&] { info.channelErrorCallback(&error); }).join();
    }
    QCoreApplication::processEvents();

    struct Shown {
        int tile;
        const char *source;
        QString code;
    };
    // The reconnection wrote its text to the four tiles and the later events replaced three of
    // them, so only tile 0 still shows it. The code is kept apart from the source text because it
    // is put in after translation.
    const std::vector<Shown> reconnecting = {{0, "Try reconnecting", QString()},
                                             {1, "Channel control error(%1)", QStringLiteral("0x1F")},
                                             {2, "Try reconnecting P2P", QString()},
                                             {3, "No Record", QString()}};
    const std::vector<Shown> refused = {{0, "Password incorrect", QString()}, {3, "Password incorrect", QString()}};
    frametest::Language language;
    // Goes through the languages and compares every text with its translation right after the
    // switch, with no event loop in between. It has to return void for ASSERT to be allowed
    // inside, and a failed ASSERT leaves only this function, not the test.
    auto followEachLanguage = [&](const std::vector<Shown> &table, const char *shot) {
        for (const char *code : {"ko", "it", "ja", "en"}) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(language.use(code));
            // Compared as std::string: readable when they differ.
            auto expected = [&](const char *context, const char *source, const QString &carried = QString()) {
                const QString text = language.expected(context, source, carried);
                // Without this check a missing translation, expected as empty, would match an
                // empty label.
                EXPECT_FALSE(text.isEmpty()) << context << " " << source;
                return text.toStdString();
            };
            for (const Shown &s : table)
                EXPECT_EQ(tiles[s.tile]->getBottomText(0).toStdString(),
                          expected("OCDisplayFrame", s.source, s.code))
                    << "tile " << s.tile;

            // The panel's words; its values are the site's and stay.
            EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("lbEventTitle"))->text().toStdString(),
                      expected("OCInfoPanel", "Information"));
            EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label"))->text().toStdString(),
                      expected("OCInfoPanel", "Site Name :"));
            EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label_4"))->text().toStdString(),
                      expected("OCInfoPanel", "Channel Name :"));
            EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label_20"))->text().toStdString(),
                      expected("OCInfoPanel", "Connected : "));
            EXPECT_EQ(panel->findChild<QGroupBox *>(QStringLiteral("gbChannelInformation"))->title().toStdString(),
                      expected("OCInfoPanel", "Channel Information"));
            EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("pbExpand"))->text().toStdString(),
                      expected("OCInfoPanel", "Expand Information"));
            // The values come from the database rows, site "Gate" and its channel 0 "Door", and
            // must not change with the language.
            EXPECT_EQ(panel->field(0), QStringLiteral("Gate"));
            EXPECT_EQ(panel->field(3), QStringLiteral("Door"));
            // A page grab leaves out what OpenGL tiles draw: the painter tiles' run keeps them.
            if (qstrcmp(code, "en") != 0 && !qEnvironmentVariableIsSet("OPLAYER_TEST_OPENGL_TILES")) {
                // The page, and the panel alone, once the layouts ran for the new words.
                QCoreApplication::processEvents();
                const QString name = testsupport::binaryDir() + QStringLiteral("/screenshots/device_texts_%1_%2%3.png");
                // The three marks are filled by the table's name, the language and an ending that
                // is empty for the whole page and "_panel" for the panel alone.
                frame->grab().save(name.arg(QLatin1String(shot), QLatin1String(code), QString()));
                panel->grab().save(name.arg(QLatin1String(shot), QLatin1String(code), QStringLiteral("_panel")));
            }
        }
    };
    // Saving an image does not create its folder, so the folder has to exist before the first
    // grab.
    QDir().mkpath(testsupport::binaryDir() + QStringLiteral("/screenshots"));
    followEachLanguage(reconnecting, "reconnecting");

    // In Korean: the login is refused; the tiles keep the reason, without a site.
    ASSERT_TRUE(language.use("ko"));
    fresh->emitSourceStatus(0xf, 6, "denied", kSourceDevice, true);
    // The lost site and its successor are both gone by now, so the texts checked next cannot come
    // from a site.
    ASSERT_TRUE(testsupport::waitFor([&] { return destroyed == 2; }));
    ASSERT_EQ(tiles[3]->getSite(0), nullptr);
    // This round starts in the language the reason was written in, then switches away from it.
    // That shows the tiles keep the source text and not just its Korean form, which could not be
    // turned into the other languages.
    followEachLanguage(refused, "refused");
}

} // namespace display_frame_device_test
