// The page's remaining commands: the recorded range of a device from the
// site cache (a file written by Python's struct, as the cache writer does),
// the time table and calendar requests, the tile shape, the bars' room and
// the sync that recorded files take no part in.

#include "Configuration.h"
#include "Editions.h"
#include "FakeSite.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "SiteCache.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWheelEvent>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frame_view_test {

namespace {

// Writes the cache file with Python's struct module.
bool writeCache(const QString &path, const QString &packFormat, const QStringList &values)
{
    // Python's open() creates no folders, so the parent path has to exist before the script runs.
    QDir().mkpath(QFileInfo(path).path());
    // Only the format and the numbers are pasted into the script; the path travels as sys.argv[1],
    // so it needs no quoting inside the Python text.
    const QString script = QStringLiteral("import struct,sys\nopen(sys.argv[1],'wb').write(struct.pack('%1',%2))")
                               .arg(packFormat, values.join(QLatin1Char(',')));
    // execute() blocks until Python ends and returns a negative value when it cannot start or
    // crashes, so comparing with 0 also catches those failures.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}) == 0;
}

// A stand-in for the main window with the bar slots the page asks.
class BarWindow : public QWidget
{
    Q_OBJECT
public slots:
    bool slotLeftBarVisible() { return true; }
    QRect slotLeftBarGeometry() { return QRect(0, 0, 120, 500); }
    // Hidden, yet its geometry below is 300 wide: code that ignored the visibility would be off by
    // a clearly visible amount.
    bool slotRightBarVisible() { return false; }
    QRect slotRightBarGeometry() { return QRect(0, 0, 300, 500); }
    bool slotBottomBarVisible() { return true; }
    QRect slotBottomBarGeometry() { return QRect(0, 0, 800, 70); }
};

// A page with two tiles of one recording, both served by sites[0]. The sites are plain pointers
// that this struct does not delete.
struct TwoTiles {
    std::unique_ptr<OCDisplayFrame> page{new OCDisplayFrame};
    std::vector<FakeSite *> sites;
    QList<IDPWidget *> tiles;
    TwoTiles()
    {
        // The unique_ptr owns the page; a close that also deleted it would free it twice.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(800, 600);
        // Has to be set before openFileCameras, which gets its site here, so the path need not
        // exist. The lambda keeps this, so the struct must stay where it was built.
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 2, QString(), QString());
        tiles = page->widgets();
        // Opening has already made calls on the site; dropping them lets the tests count from
        // zero.
        sites[0]->clearCalls();
    }
};

} // namespace

TEST(SiteCache, OnlyASixPairMacNamesAFolder)
{
    EXPECT_EQ(sitecache::folderOf(QStringLiteral("/h"), QStringLiteral("orva"), QStringLiteral("00:1A:2b:3C:4d:5E")),
              QStringLiteral("/h/orva/cache/00_1A_2b_3C_4d_5E"));
    // The MAC becomes a folder name, so the whole string must match: too few or too many pairs,
    // other separators, a non-hex digit, a path tail and even a leading newline all give an empty
    // result.
    for (const char *mac : {"", "00:11:22:33:44", "00-11-22-33-44-55", "00:11:22:33:44:55/..", "../../etc/x",
                            "00:11:22:33:44:5G", "00:11:22:33:44:55:66", "\n00:11:22:33:44:55"})
        EXPECT_TRUE(sitecache::folderOf(QStringLiteral("/h"), QStringLiteral("orva"), QString::fromLatin1(mac))
                        .isEmpty())
            << mac;
}

TEST(SiteCache, TheRangeIsReadOnlyFromAWholeUnlockedFileWithBothDates)
{
    QTemporaryDir home;
    const QString mac = QStringLiteral("00:11:22:aa:bb:cc");
    const QString file = sitecache::folderOf(home.path(), QStringLiteral("orva"), mac) + QStringLiteral("/global");
    // The values are start date, start time, end date, end time, with dates as yyyymmdd and times
    // as hhmmss: 20240131 and 120000 mean 31 January 2024, 12:00:00. 996000 would be hour 99,
    // minute 60.
    struct Case {
        const char *name;
        QString format;
        QStringList values;
        bool ok;
    } cases[] = {
        {"whole", QStringLiteral("<4i"), {"20240131", "120000", "20240202", "235959"}, true},
        {"15 bytes", QStringLiteral("<3ih"), {"20240131", "120000", "20240202", "1"}, false},
        {"no start date", QStringLiteral("<4i"), {"0", "120000", "20240202", "235959"}, false},
        {"no end date", QStringLiteral("<4i"), {"20240131", "120000", "0", "235959"}, false},
        {"impossible time", QStringLiteral("<4i"), {"20240131", "996000", "20240202", "996000"}, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeCache(file, c.format, c.values)) << c.name;
        // A date that no case contains, so a failed read that still wrote to its output would
        // show.
        QDateTime first(QDate(2000, 1, 1), QTime(1, 2, 3)), last = first;
        const QDateTime untouched = first;
        // The flag picks the half of the file: false reads the start pair, true the end pair.
        EXPECT_EQ(sitecache::readRange(home.path(), QStringLiteral("orva"), mac, false, first), c.ok) << c.name;
        EXPECT_EQ(sitecache::readRange(home.path(), QStringLiteral("orva"), mac, true, last), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(first, QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0), Qt::LocalTime));
            EXPECT_EQ(last, QDateTime(QDate(2024, 2, 2), QTime(23, 59, 59), Qt::LocalTime));
        } else {
            EXPECT_EQ(first, untouched) << c.name;
        }
    }
    // Held by another writer: given up after the timeout.
    ASSERT_TRUE(writeCache(file, QStringLiteral("<4i"), {"20240131", "120000", "20240202", "235959"}));
    // The lock is a separate file beside the cache file, named with the suffix _locker. The same
    // read succeeds after unlock(), which shows that the lock alone stopped it.
    QLockFile writer(file + QStringLiteral("_locker"));
    ASSERT_TRUE(writer.lock());
    QDateTime out;
    EXPECT_FALSE(sitecache::readRange(home.path(), QStringLiteral("orva"), mac, false, out, 50));
    writer.unlock();
    EXPECT_TRUE(sitecache::readRange(home.path(), QStringLiteral("orva"), mac, false, out, 50));
}

TEST(FrameView, ADeviceSitesRangeComesFromTheCacheAndAMissingOneSeeksNowhere)
{
    QTemporaryDir home;
    // The environment belongs to the whole process, so the old value is kept for the last line to
    // put back.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    TwoTiles p;
    p.page->selectWidget(p.tiles[0]);
    FakeSite *site = p.sites[0];
    // Turns the fake recording into a device site, whose range is looked up in the cache by its
    // MAC.
    site->info.siteKind = SITE_KIND_DEVICE_PLAYBACK;
    site->info.mac = QStringLiteral("0a:0b:0c:0d:0e:0f");
    QDateTime out;
    EXPECT_FALSE(p.page->gotoFirstRecord(out)) << "no cache file yet";
    EXPECT_EQ(site->callCount("seek"), 0);
    const QString file = sitecache::folderOf(home.path(), g_productFolder, site->info.mac) + QStringLiteral("/global");
    ASSERT_TRUE(writeCache(file, QStringLiteral("<4i"), {"20240131", "120000", "20240131", "130000"}));
    EXPECT_TRUE(p.page->gotoLastRecord(out));
    EXPECT_EQ(out, QDateTime(QDate(2024, 1, 31), QTime(13, 0, 0), Qt::LocalTime));
    // The seek takes the date and time split into numbers plus a daylight saving flag; the flag
    // depends on the machine's time zone, so it is computed from out.
    EXPECT_EQ(site->lastCall("seek").args, (std::vector<qint64>{2024, 1, 31, 13, 0, 0, out.isDaylightTime() ? 1 : 0}));
    // A MAC that is no MAC reads nothing, even where such a folder exists.
    site->info.mac = QStringLiteral("../../x");
    const QDateTime kept = out;
    // The call returns true even here; only the unchanged out, still 13:00 from the step above,
    // tells that nothing was read.
    EXPECT_TRUE(p.page->getFirstRecordTime(out));
    EXPECT_EQ(out, kept);
    qputenv("HOME", savedHome);
}

TEST(FrameView, TimeTableCalendarShapeAndSyncReachOnlyWhatTheyShould)
{
    TwoTiles p;
    FakeSite *site = p.sites[0];
    TIMETABLEDATA table;
    // With no tile selected, both requests must fail before they reach the site.
    p.page->deselectAllWidgets();
    EXPECT_FALSE(p.page->requestMonthCalendar(20240101));
    EXPECT_FALSE(p.page->getSelectedTimeTable(0, &table));
    EXPECT_TRUE(site->calls().empty());

    p.page->selectWidget(p.tiles[1]);
    EXPECT_TRUE(p.page->requestMonthCalendar(20240101));
    EXPECT_EQ(site->lastCall("requestMonthCalendar").args, std::vector<qint64>{20240101});
    EXPECT_TRUE(p.page->getSelectedTimeTable(7, &table));
    EXPECT_EQ(site->callCount("takeTimeTableData"), 1);

    // Recorded files are never switched between live and playback.
    site->clearCalls();
    site->channelPlayTime = {true, 20240131, 120000};
    p.page->syncToSelected();
    for (const char *name : {"closeChannels", "openChannelsAt", "closeChannel", "open", "reset"})
        EXPECT_EQ(site->callCount(name), 0) << name;

    // With false only the selected tile, tiles[1], changes; with true every tile does. Both ratios
    // are exact in binary, so float and double compare cleanly.
    p.page->setAspectRatio(0.75, false);
    EXPECT_FLOAT_EQ(p.tiles[1]->getAspectRatio(), 0.75f);
    EXPECT_NE(p.tiles[0]->getAspectRatio(), 0.75f);
    p.page->setAspectRatio(0.5625, true);
    EXPECT_FLOAT_EQ(p.tiles[0]->getAspectRatio(), 0.5625f);
    EXPECT_FLOAT_EQ(p.tiles[1]->getAspectRatio(), 0.5625f);
    EXPECT_DOUBLE_EQ(p.page->getAspectRatio(), 0.5625);
}

TEST(FrameView, TheBarsTheWindowShowsAddToTheSizeAndNarrowTheGrid)
{
    // Declared before the page so that it is destroyed after it, as the page is given a pointer to
    // it.
    BarWindow window;
    TwoTiles p;
    p.page->setMainWindow(&window);
    int width = 1000, height = 500;
    p.page->addSideBarSizes(width, height);
    EXPECT_EQ(width, 1120) << "the hidden right bar adds nothing";
    EXPECT_EQ(height, 570);
    p.page->computeDisplayArea(false, QSize());
    // The 800 by 600 page loses 120 on the left and 70 at the bottom. QRect's corner points are
    // inclusive, hence 799 and 529.
    EXPECT_EQ(p.page->layoutModel()->getArea(), QRect(QPoint(120, 0), QPoint(799, 529)));
}

// A wheel-zoomed grid reaches past the room the bars leave; the page shows
// none of it under or beside them.
TEST(FrameView, AZoomedGridIsClippedToTheRoomTheBarsLeave)
{
    BarWindow window;
    TwoTiles p;
    // Four tiles in two columns, so that one wheel step doubles the grid.
    p.page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/b"), QDateTime(), 2, QString(), QString());
    // The list taken in the constructor holds only the first two tiles.
    p.tiles = p.page->widgets();
    ASSERT_EQ(p.tiles.size(), 4);
    p.page->setMainWindow(&window);
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 60000;
    // The page's clock stands still at one minute ahead of the real time for the rest of the test.
    p.page->clock = [later] { return later; };
    p.page->setStyleSheet(QStringLiteral("background-color:rgb(90,0,0);"));
    p.page->show();
    p.page->computeDisplayArea(false, QSize());
    const QRect room(QPoint(120, 0), QPoint(799, 529));
    ASSERT_EQ(p.page->layoutModel()->getArea(), room);
    const QPoint at = room.center();
    // An angle delta of 120 is one notch of a common wheel; sendEvent delivers it at once, so the
    // grid can be read right after.
    QWheelEvent wheel(QPointF(at), QPointF(p.page->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p.page.get(), &wheel);
    QRect grid = p.page->layoutModel()->getArea();
    ASSERT_LT(grid.left(), 0) << "the wheel did not zoom the grid past the left bar";
    p.page->layoutModel()->relayout(nullptr, 0);
    bool pastTheBar = false;
    for (IDPWidget *tile : p.tiles)
        pastTheBar |= tile->getTileGeometry().left() < room.left();
    // Without a tile reaching left of x = 120 there would be nothing to clip, and the mask check
    // would prove little.
    ASSERT_TRUE(pastTheBar);
    EXPECT_EQ(p.page->mask(), QRegion(room));
    // Also as the window composes it: only the room is painted.
    QWidget top;
    top.resize(800, 600);
    top.setStyleSheet(QStringLiteral("background-color:rgb(0,0,255);"));
    // setParent() hides the widget, hence the second show() below. At (0, 0) the page's
    // coordinates equal those of the window.
    p.page->setParent(&top);
    p.page->move(0, 0);
    top.show();
    p.page->show();
    const QImage shot = top.grab().toImage();
    shot.save(testsupport::binaryDir() + QStringLiteral("/screenshots/frame_zoomed_clipped.png"));
    // The first two points lie in the left bar's strip (x below 120), the third in the bottom
    // bar's (y above 529). Blue there means that the page's red was not painted.
    for (const QPoint outside : {QPoint(60, 100), QPoint(60, 400), QPoint(400, 570)})
        EXPECT_EQ(shot.pixel(outside), qRgb(0, 0, 255)) << outside.x() << "," << outside.y();
    // The window would delete its child when it goes out of scope, and the unique_ptr would then
    // delete the page again.
    p.page->setParent(nullptr);
}

} // namespace frame_view_test

#include "FrameViewTest.moc"
