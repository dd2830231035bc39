// The display page over real tiles: recordings opened into a grid, pictures
// handed from the sites' threads to the tiles, statuses turned into
// messages, and the page emptied again.

#include "Configuration.h"
#include "FakeSite.h"
#include "LanguageGuard.h"
#include "MediaSourceCodes.h"
#include "OCDisplayFrame.h"
#include "WaitFor.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "PictureCompare.h"
#include "PageSound.h"
#include "RecGen.h"
#include "SiteRecords.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace display_frame_test {

namespace {

// A fake site that reports itself empty once its channels are closed.
class CountingSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    void open(const SITEINFO *in) override
    {
        info = *in;
        open_ = in->channelMask;
        if (onOpen)
            onOpen(in->channelMask);
    }
    // Called on the page's thread; what it records outlives the site.
    std::function<void(quint64)> onOpen;
    void closeChannel(int channel) override { open_ &= ~(quint64(1) << channel); }
    void closeChannels(quint64 mask) override { open_ &= ~mask; }
    bool isEmpty() override { return open_ == 0; }
    SITEINFO *getSiteInfo() override { return &info; }
    int seeks = 0;
    void seek(int, int, int, int, int, int, bool) override { ++seeks; }

private:
    quint64 open_ = 0;
};

// A closed site is stopped and deleted on a thread of its own, which the
// page waits for only a moment: a loaded machine may run it later. Waited
// for without running the page's events, so that what they would show
// stays queued behind the close.
bool siteClosed(const std::atomic<int> &destroyed, int count)
{
    return testsupport::waitWithoutEvents([&] { return destroyed.load() >= count; }) && destroyed.load() == count;
}

template <typename Pred>
bool waitFor(Pred done, int deadlineMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs)
            return false;
        QEventLoop pause;
        QTimer::singleShot(10, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

// A picture as a decode worker hands it over.
PUSHVIDEO picture(ISite *site, int channel, std::vector<quint8> &pixels, int w, int h, int date, int time)
{
    PUSHVIDEO v;
    v.site = site;
    v.channel = channel;
    v.pixels = pixels.data();
    v.width = w;
    v.height = h;
    v.byteSize = w * h * 4;
    v.sourceWidth = w;
    v.sourceHeight = h;
    v.date = date;
    v.time = time;
    v.cameraName = "cam " + std::to_string(channel);
    return v;
}

class DisplayFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new OCDisplayFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(900, 600);
        frame->makeFileSite = [this](ISite **out) {
            auto *site = new CountingSite(&destroyed);
            site->onOpen = [this, n = int(sites.size())](quint64 mask) { opened[n] = mask; };
            sites.push_back(site);
            *out = site;
            return true;
        };
    }
    void TearDown() override { delete frame; }

    OCDisplayFrame *frame = nullptr;
    std::vector<CountingSite *> sites;
    std::map<int, quint64> opened;  // by creation order
    std::atomic<int> destroyed{0};
};

} // namespace

TEST_F(DisplayFrameTest, NineChannelsOpenIntoAThreeByThreePageAndPicturesFromNineThreadsReachEveryTile)
{
    QSignalSpy range(frame, &OCDisplayFrame::signalLoadingSetRange);
    QSignalSpy value(frame, &OCDisplayFrame::signalLoadingSetValue);
    QSignalSpy closed(frame, &OCDisplayFrame::signalLoadingDialogClose);
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/rec"), QDateTime(), 9, QString(), QString());
    // Past the first few, the tiles come a few per turn of the event loop.
    EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));

    ASSERT_EQ(sites.size(), 1u);
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_EQ(tiles.size(), 9);
    EXPECT_EQ(frame->layoutModel()->getRowCount(), 3);
    EXPECT_EQ(frame->layoutModel()->getColumnCount(), 3);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(tiles[i]->getSite(0), sites[0]);
        EXPECT_EQ(tiles[i]->getChannel(0), i);
        int row = -1, col = -1;
        EXPECT_TRUE(frame->layoutModel()->findWidget(tiles[i], col, row)) << i;
    }
    EXPECT_TRUE(tiles[0]->isSelected());
    EXPECT_EQ(frame->currentWidget(), tiles[0]);
    ASSERT_EQ(range.size(), 1);
    EXPECT_EQ(range[0][1].toInt(), 9);
    ASSERT_EQ(value.size(), 10);
    EXPECT_EQ(value.last()[0].toInt(), 9);
    EXPECT_EQ(closed.size(), 1);
    const SITEINFO &info = sites[0]->info;
    EXPECT_EQ(info.channelMask, quint64(0x1ff));
    EXPECT_EQ(info.cameraCount, 9);
    EXPECT_EQ(info.siteKind, SITE_KIND_FILE);
    EXPECT_EQ(info.siteAddress, QStringLiteral("/nowhere/rec"));

    // Nine decode threads at once, many pictures each, while the GUI thread
    // is busy: the throttle holds the hand-over to ten per tile per tick.
    const int w = 64, h = 48;
    std::vector<std::thread> threads;
    for (int ch = 0; ch < 9; ++ch)
        threads.emplace_back([&info, ch, w, h] {
            std::vector<quint8> pixels(size_t(w) * h * 4, quint8(20 * ch + 40));
            for (int k = 0; k < 50; ++k) {
                PUSHVIDEO v = picture(nullptr, ch, pixels, w, h, 20240105, 101500 + k);
                info.videoCallback(&v, false);
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_LE(frame->pendingFrameCount(), 10 * 9 + 9);
    EXPECT_GE(frame->pendingFrameCount(), 10 * 9);
    // The copies carry a null site: none reaches a tile.
    QCoreApplication::processEvents();
    for (IDPWidget *tile : tiles)
        EXPECT_TRUE(tile->getBottomText(5).isEmpty());

    // A tick opens the throttle again and queues, for the next, the newest
    // picture each channel had turned away (unless a tick of the page's own
    // timer already did while the events ran).
    frame->rotateOneStep();
    EXPECT_LE(frame->pendingFrameCount(), 9);
    QCoreApplication::processEvents();
    frame->rotateOneStep();
    EXPECT_EQ(frame->pendingFrameCount(), 0);
    for (int ch = 0; ch < 9; ++ch)
        threads[ch] = std::thread([&info, ch, w, h, site = sites[0]] {
            std::vector<quint8> pixels(size_t(w) * h * 4, quint8(20 * ch + 40));
            PUSHVIDEO v = picture(site, ch, pixels, w, h, 20240105, 101500);
            info.videoCallback(&v, false);
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_TRUE(waitFor([&] {
        for (IDPWidget *tile : tiles)
            if (tile->getBottomText(5).isEmpty())
                return false;
        return true;
    }));
    for (int ch = 0; ch < 9; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(tiles[ch]->getBottomText(5), QStringLiteral("64 x 48"));
        // Recorded footage is labelled as played back, never as live.
        EXPECT_EQ(tiles[ch]->getBottomText(0), QStringLiteral("PLAY"));
        EXPECT_EQ(tiles[ch]->getTopText(1), QStringLiteral("cam %1").arg(ch));
        EXPECT_EQ(tiles[ch]->getBottomText(4), g_configuration.dateTimeText(20240105, 101500));
    }

    frame->closeAllWidgets();
    EXPECT_TRUE(frame->widgets().isEmpty());
    // The site closes on its own thread.
    EXPECT_TRUE(waitFor([&] { return destroyed == 1; }));
    EXPECT_EQ(frame->layoutModel()->getRowCount(), 0);
}

// Pictures handed on while the GUI thread is busy are throttled; once it is
// free again the newest of them reaches the tile, not only the last one let
// through (a pause meanwhile would leave the tile behind its site).
TEST_F(DisplayFrameTest, AfterABusySpellATileShowsTheNewestPictureHandedOn)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 0, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    const int w = 64, h = 48;
    std::thread decoder([&, site = sites[0]] {
        std::vector<quint8> pixels(size_t(w) * h * 4, 90);
        for (int k = 0; k < 30; ++k) {
            PUSHVIDEO v = picture(site, 0, pixels, w, h, 20240105, 101500 + k);
            site->info.videoCallback(&v, false);
        }
    });
    decoder.join();
    QCoreApplication::processEvents();
    frame->rotateOneStep();
    QCoreApplication::processEvents();
    frame->rotateOneStep();
    EXPECT_EQ(tile->getBottomText(4), g_configuration.dateTimeText(20240105, 101529));
}

TEST_F(DisplayFrameTest, APictureWhoseSizeDisagreesWithItsBytesIsRefused)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 0, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    std::vector<quint8> pixels(16 * 16 * 4, 99);
    PUSHVIDEO v;
    v.site = sites[0];
    v.channel = 0;
    v.pixels = pixels.data();
    v.width = 32;  // would read four times the buffer
    v.height = 32;
    v.byteSize = 16 * 16 * 4;
    v.date = 20240105;
    v.time = 1;
    sites[0]->info.videoCallback(&v, false);
    sites[0]->info.videoCallback(&v, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->pendingFrameCount(), 0);
    EXPECT_TRUE(tile->getBottomText(5).isEmpty());
}

TEST_F(DisplayFrameTest, FileStatusesGiveTheirMessagesAndOnlyThose)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 0, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    const SITEINFO &info = sites[0]->info;
    struct Case {
        int code;
        const char *text;
        QString title, message;
    } cases[] = {
        {6, "Ch.1 / Ch.2", QStringLiteral("File password"), QStringLiteral("File password not matched.\r\nCh.1 / Ch.2")},
        {11, "There is no '*.ttx' file. Please create timetable.", QStringLiteral("Invalid file"),
         QStringLiteral("Invalid file.\r\nThere is no '*.ttx' file. Please create timetable.")},
        // A recording left out for its table is named as its file is named.
        {11, "Ch.1: Kamera-\xc3\xbc.ssf", QStringLiteral("Invalid file"),
         QStringLiteral("Invalid file.\r\nCh.1: Kamera-") + QChar(0xfc) + QStringLiteral(".ssf")},
        {15, "", QString(), QString()},
        {17, "x", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        messages.clear();
        std::thread([&] { info.statusCallback(1, 1, c.code, c.text, 16, 0); }).join();
        QCoreApplication::processEvents();
        if (c.title.isEmpty()) {
            EXPECT_EQ(messages.size(), 0);
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), c.title);
        EXPECT_EQ(messages[0][1].toString(), c.message);
        EXPECT_EQ(messages[0][2].toInt(), 20);
    }
}

// A recording that was cut short, removed or cannot be read while its tile
// plays is told in that tile's status text with the file's name; reads that
// succeed again hand the text back to the play mode.
TEST_F(DisplayFrameTest, ARecordingCutShortRemovedOrUnreadableIsToldInItsTilesStatusText)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    ASSERT_EQ(tile->getChannel(0), 2);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    const SITEINFO &info = sites[0]->info;
    const auto report = [&](int code, quint64 mask) {
        const QByteArray text = "/r/a/CH03_20240131_100000.ssf";
        std::thread([&] { info.statusCallback(info.siteKey, mask, code, text.constData(), 16, 0); }).join();
        QCoreApplication::processEvents();
    };
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {SOURCE_STATUS_FILE_CUT_SHORT, "CH03_20240131_100000.ssf was cut short: the recording ends here"},
        {SOURCE_STATUS_FILE_REMOVED, "CH03_20240131_100000.ssf was removed"},
        {SOURCE_STATUS_FILE_UNREADABLE, "CH03_20240131_100000.ssf cannot be read: trying again"},
        {SOURCE_STATUS_FILE_CHANGED, "CH03_20240131_100000.ssf was replaced: the recording ends here"},
        // Removed while it played on what the open file held.
        {SOURCE_STATUS_FILE_REMOVED_OPEN, "CH03_20240131_100000.ssf was removed"},
        // Replaced by another file under its name while it played on.
        {SOURCE_STATUS_FILE_REPLACED_OPEN, "CH03_20240131_100000.ssf was replaced"},
        // Cut after it was read to its end: it plays on to where it ended.
        {SOURCE_STATUS_FILE_CUT_AFTER_READ, "CH03_20240131_100000.ssf was cut short after it was read"},
    };
    // The timeline hears of each recording cut short, removed or replaced
    // (gone as a removed one: what its name holds is another recording), by
    // path and channel; a file that cannot be read for a while is still whole.
    QSignalSpy changed(frame, &OCDisplayFrame::signalRecordingChanged);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        changed.clear();
        tile->setBottomText(0, QStringLiteral("PLAY"));
        // Another channel's file is not this tile's.
        report(c.code, quint64(1) << 1);
        EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PLAY"));
        report(c.code, quint64(1) << 2);
        EXPECT_EQ(tile->getBottomText(0), QString::fromLatin1(c.text));
        // A language chosen while the notice shows says it again at once.
        {
            frametest::Language language;
            for (const char *code : {"ko", "ja", "it"}) {
                SCOPED_TRACE(code);
                ASSERT_TRUE(language.use(code));
                const QString said = tile->getBottomText(0);
                EXPECT_NE(said, QString::fromLatin1(c.text));
                EXPECT_TRUE(said.contains(QStringLiteral("CH03_20240131_100000.ssf"))) << said.toStdString();
                const char *source = c.code == SOURCE_STATUS_FILE_CUT_SHORT ? "%1 was cut short: the recording ends here"
                                     : c.code == SOURCE_STATUS_FILE_CUT_AFTER_READ ? "%1 was cut short after it was read"
                                     : c.code == SOURCE_STATUS_FILE_REMOVED || c.code == SOURCE_STATUS_FILE_REMOVED_OPEN
                                         ? "%1 was removed"
                                     : c.code == SOURCE_STATUS_FILE_CHANGED ? "%1 was replaced: the recording ends here"
                                     : c.code == SOURCE_STATUS_FILE_REPLACED_OPEN ? "%1 was replaced"
                                                                                  : "%1 cannot be read: trying again";
                EXPECT_EQ(said, language.expected("OCDisplayFrame", source, QStringLiteral("CH03_20240131_100000.ssf")));
            }
        }
        EXPECT_EQ(tile->getBottomText(0), QString::fromLatin1(c.text));
        if (c.code == SOURCE_STATUS_FILE_UNREADABLE) {
            EXPECT_EQ(changed.size(), 0);
            continue;
        }
        ASSERT_EQ(changed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(changed[i][0].toString(), QStringLiteral("/r/a/CH03_20240131_100000.ssf"));
            EXPECT_EQ(changed[i][1].toInt(), i + 1);
            EXPECT_EQ(changed[i][2].toBool(),
                      c.code != SOURCE_STATUS_FILE_CUT_SHORT && c.code != SOURCE_STATUS_FILE_CUT_AFTER_READ);
        }
    }
    EXPECT_EQ(messages.size(), 0);
}

// A recording the source left out because another file of its channel
// plays its time (a copy) is told in its tile's status text with both names,
// in every language; the timeline is not told of a change.
TEST_F(DisplayFrameTest, ARecordingLeftOutForAnotherOfItsTimeIsToldInItsTilesStatusText)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    QSignalSpy changed(frame, &OCDisplayFrame::signalRecordingChanged);
    const SITEINFO &info = sites[0]->info;
    const auto report = [&](quint64 mask, const QByteArray &text) {
        std::thread([&] { info.statusCallback(info.siteKey, mask, SOURCE_STATUS_FILE_LEFT_OUT, text.constData(), 16, 0); })
            .join();
        QCoreApplication::processEvents();
    };
    const QByteArray text = "/r/a/10000002_copy.ssf\n/r/a/10000002.ssf";
    tile->setBottomText(0, QStringLiteral("PLAY"));
    report(quint64(1) << 1, text);
    report(quint64(1) << 2, "malformed");
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PLAY"));
    report(quint64(1) << 2, text);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("10000002_copy.ssf left out: 10000002.ssf plays its time"));
    for (const char *code : {"ko", "ja", "it"}) {
        SCOPED_TRACE(code);
        frametest::Language language;
        ASSERT_TRUE(language.use(code));
        const QString want = language.translator->translate("OCDisplayFrame", "%1 left out: %2 plays its time")
                                 .arg(QStringLiteral("10000002_copy.ssf"), QStringLiteral("10000002.ssf"));
        EXPECT_NE(want, QStringLiteral("10000002_copy.ssf left out: 10000002.ssf plays its time"));
        EXPECT_EQ(tile->getBottomText(0), want);
    }
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(messages.size(), 0);
}

// A damaged stretch the source skipped is told in the status text of the
// tile of its channel, once however often play passes it (forward and
// back give slightly other ends); a new stretch is told again.
TEST_F(DisplayFrameTest, EachDamagedStretchIsToldOnceInItsTilesStatusText)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    ASSERT_EQ(tile->getChannel(0), 2);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    const SITEINFO &info = sites[0]->info;
    const auto report = [&](const char *from, const char *to, quint64 mask) {
        const QByteArray text = QByteArray(from) + '\n' + to + "\n/r/a/CH03_20240131_100000.ssf";
        std::thread([&] { info.statusCallback(info.siteKey, mask, SOURCE_STATUS_DATA_SKIPPED, text.constData(), 16, 0); })
            .join();
        QCoreApplication::processEvents();
    };
    report("2024-01-31 10:00:03.960", "2024-01-31 10:00:05.000", quint64(1) << 2);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("Damaged data skipped from 10:00:03.9 to 10:00:05.0"));
    tile->setBottomText(0, QStringLiteral("LIVE"));
    // The same stretch met again in reverse, and another channel's stretch.
    report("2024-01-31 10:00:04.000", "2024-01-31 10:00:05.000", quint64(1) << 2);
    report("2024-01-31 10:00:07.000", "2024-01-31 10:00:08.000", quint64(1) << 1);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("LIVE"));
    // A stretch to the end of the file.
    report("2024-01-31 10:00:07.000", "-", quint64(1) << 2);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("Damaged data skipped from 10:00:07.0 to the end of the file"));
    // A language chosen while it shows says it again at once.
    {
        frametest::Language language;
        ASSERT_TRUE(language.use("ko"));
        const QString end = language.expected("OCDisplayFrame", "the end of the file");
        EXPECT_NE(end, QStringLiteral("the end of the file"));
        EXPECT_EQ(tile->getBottomText(0),
                  language.expected("OCDisplayFrame", "Damaged data skipped from %1 to %2").arg("10:00:07.0", end));
    }
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("Damaged data skipped from 10:00:07.0 to the end of the file"));
    // A text that is not a stretch changes nothing.
    tile->setBottomText(0, QStringLiteral("LIVE"));
    report("garbage", "", quint64(1) << 2);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("LIVE"));
    EXPECT_EQ(messages.size(), 0);
}

// Once the user seeks, play meets a stretch anew: told again, it is named on
// the picture after it as it was the first time (a step back before it and
// over it again would show that picture with nothing named).
TEST_F(DisplayFrameTest, AStretchMetAgainAfterASeekIsToldAgain)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    IDPWidget *tile = frame->widgets().first();
    frame->selectWidget(tile);
    const SITEINFO &info = sites[0]->info;
    const auto report = [&] {
        const QByteArray text = "2024-01-31 10:00:13.266\n2024-01-31 10:00:14.000\n/r/a/CH03_20240131_100008.ssf";
        std::thread([&] {
            info.statusCallback(info.siteKey, quint64(1) << 2, SOURCE_STATUS_DATA_SKIPPED, text.constData(), 16, 0);
        }).join();
        QCoreApplication::processEvents();
    };
    const QString named = QStringLiteral("Damaged data skipped from 10:00:13.2 to 10:00:14.0");
    report();
    EXPECT_EQ(tile->getBottomText(0), named);
    tile->setBottomText(0, QStringLiteral("PAUSE"));
    // Met again without a seek (the other direction, a second witness).
    report();
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
    const int seeks = sites[0]->seeks;
    frame->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(10, 0, 12)));
    ASSERT_EQ(sites[0]->seeks, seeks + 1);
    tile->setBottomText(0, QStringLiteral("PAUSE"));
    report();
    EXPECT_EQ(tile->getBottomText(0), named);
}

TEST_F(DisplayFrameTest, EachRecordingGetsItsOwnSiteAndOpeningOneAgainSeeksIt)
{
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 0, QString(), QString());
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/b"), QDateTime(), 2, QString(), QStringLiteral("x.idx"));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_NE(sites[0]->info.siteKey, sites[1]->info.siteKey);
    EXPECT_EQ(sites[1]->info.channelMask, quint64(1) << 2);
    EXPECT_EQ(sites[1]->info.layoutMode, 2);
    EXPECT_EQ(frame->findSite(sites[1]->info.siteKey, 2), sites[1]);
    EXPECT_EQ(frame->findSite(sites[1]->info.siteKey, 0), nullptr);

    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/b"),
                           QDateTime(QDate(2024, 1, 5), QTime(10, 0)), 3, QString(), QString());
    EXPECT_EQ(sites.size(), 2u);
    EXPECT_EQ(frame->widgets().size(), 2);
    EXPECT_EQ(sites[1]->seeks, 1);

    // Closing one tile takes its site with it; the other stays.
    frame->closeWidget(frame->widgets().first(), true);
    EXPECT_TRUE(siteClosed(destroyed, 1));
    EXPECT_EQ(frame->widgets().size(), 1);
    EXPECT_EQ(frame->widgets().first()->getSite(0), sites[1]);
}

// Many channels: the open returns to the event loop after the first few
// tiles, each turn adds a bounded few, and the site opens once, with every
// channel, after the last; the wait dialog shows the progress until then.
TEST_F(DisplayFrameTest, ManyChannelsGetTheirTilesAFewPerTurnAndTheSiteOpensAfterTheLast)
{
    const int n = OCDisplayFrame::kTilesPerTurn;
    for (int count : {n + 1, 16, 64}) {
        SCOPED_TRACE(count);
        QSignalSpy closed(frame, &OCDisplayFrame::signalLoadingDialogClose);
        QSignalSpy value(frame, &OCDisplayFrame::signalLoadingSetValue);
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/rec"), QDateTime(), count, QString(),
                               QString());
        ASSERT_FALSE(sites.empty());
        CountingSite *site = sites.back();
        EXPECT_TRUE(frame->isOpening());
        EXPECT_EQ(frame->widgetCount(), n);
        EXPECT_EQ(site->info.channelMask, 0u) << "the site opened before its tiles were there";
        EXPECT_EQ(closed.size(), 0);
        int turns = 0;
        while (frame->isOpening() && turns < 2 * count) {
            const int before = frame->widgetCount();
            QCoreApplication::processEvents();
            ++turns;
            EXPECT_LE(frame->widgetCount() - before, n) << "turn " << turns;
        }
        EXPECT_GE(turns, (count - 1) / n);
        ASSERT_FALSE(frame->isOpening());
        ASSERT_EQ(frame->widgetCount(), count);
        EXPECT_EQ(site->info.channelMask, count == 64 ? ~quint64(0) : (quint64(1) << count) - 1);
        EXPECT_EQ(closed.size(), 1);
        ASSERT_FALSE(value.isEmpty());
        EXPECT_EQ(value.last()[0].toInt(), count);
        // Every tile in its own cell of one square grid, the first selected.
        const QList<IDPWidget *> tiles = frame->widgets();
        const int side = int(std::ceil(std::sqrt(double(count))));
        EXPECT_EQ(frame->layoutModel()->getRowCount(), side);
        QSet<QPair<int, int>> cells;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(tiles[i]->getChannel(0), i);
            int row = -1, col = -1;
            EXPECT_TRUE(frame->layoutModel()->findWidget(tiles[i], col, row)) << i;
            cells.insert({row, col});
        }
        EXPECT_EQ(cells.size(), count);
        EXPECT_TRUE(tiles[0]->isSelected());
        frame->closeAllWidgets();
    }
}

// A close or another open while tiles are still coming: the close drops the
// rest and its site, the open first completes the one under way.
TEST_F(DisplayFrameTest, ACloseOrAnotherOpenDuringAnOpenLeavesNoHalfOpenedRecording)
{
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 16, QString(), QString());
    ASSERT_TRUE(frame->isOpening());
    frame->closeAllWidgets();
    EXPECT_FALSE(frame->isOpening());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(frame->widgetCount(), 0);
    EXPECT_TRUE(waitFor([&] { return destroyed == 1; })) << "the dropped open's site stays";
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(opened.count(0), 0u) << "the dropped open's site was opened";

    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 9, QString(), QString());
    ASSERT_TRUE(frame->isOpening());
    frame->openFileChannel(2, QPoint(-1, -1), QStringLiteral("/nowhere/b/CH01.ssf"), QDateTime(), 0, QString(),
                           QString());
    EXPECT_FALSE(frame->isOpening());
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_EQ(sites[1]->info.channelMask, (quint64(1) << 9) - 1);
    EXPECT_EQ(sites[1]->info.siteAddress, QStringLiteral("/nowhere/a"));
    EXPECT_EQ(sites[2]->info.channelMask, 1u);
    EXPECT_NE(sites[1]->info.siteKey, sites[2]->info.siteKey);
    EXPECT_EQ(frame->widgetCount(), 10);
}

namespace {

// The tiles still in existence among `tiles`.
int aliveCount(const QList<QPointer<QWidget>> &tiles)
{
    int alive = 0;
    for (const QPointer<QWidget> &tile : tiles)
        alive += !tile.isNull();
    return alive;
}

// Turns of the event loop until none of `tiles` is left (at most 200); fails
// when a turn deletes more than a few.
void awaitDeletionInTurns(const QList<QPointer<QWidget>> &tiles)
{
    int alive = aliveCount(tiles);
    for (int turn = 0; turn < 200 && alive > 0; ++turn) {
        QCoreApplication::processEvents();
        const int now = aliveCount(tiles);
        EXPECT_LE(alive - now, OCDisplayFrame::kTilesPerTurn) << "turn " << turn;
        alive = now;
    }
    EXPECT_EQ(alive, 0);
}

QList<QPointer<QWidget>> tileWidgets(const QList<IDPWidget *> &tiles)
{
    QList<QPointer<QWidget>> out;
    for (IDPWidget *tile : tiles)
        out << QPointer<QWidget>(dynamic_cast<QWidget *>(tile));
    return out;
}

} // namespace

// Closing every tile of a page: the page is empty at once (no tile in its
// lists or grid, none shown, the site closed), and the tiles are deleted a
// few per turn of the event loop, not all in one (seen failing: all went in
// the call, holding the window still for the whole of it).
// What renders the page at once (a print) first ends the tiles' slides:
// each tile then stands in its cell (seen: a tile printed right after the
// open was still of no size, and the printed page blank).
TEST_F(DisplayFrameTest, FinishedSlidesLeaveEveryTileInItsCell)
{
    frame->resize(800, 600);
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 4, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_EQ(tiles.size(), 4);
    const auto inCells = [&] {
        int n = 0;
        for (IDPWidget *tile : frame->widgets()) {
            int col = -1, row = -1;
            const OCCell *cell =
                frame->layoutModel()->findWidget(tile, col, row) ? frame->layoutModel()->getCell(row, col) : nullptr;
            if (cell && dynamic_cast<QWidget *>(tile)->geometry() == QRect(cell->pos, cell->size))
                ++n;
        }
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return inCells() == 4; }, 10000)) << "the open's slides never ended in the cells";
    // Two by two; closing the right column lets the left one take the room.
    frame->closeWidget(tiles[3], false);
    frame->closeWidget(tiles[1], true);
    ASSERT_EQ(frame->widgets().size(), 2);
    EXPECT_EQ(inCells(), 0) << "no slide ran";
    frame->finishSlides();
    EXPECT_EQ(inCells(), 2);
}

TEST_F(DisplayFrameTest, ClosingAllTilesEmptiesThePageAtOnceAndDeletesThemAFewPerTurn)
{
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 16, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<QPointer<QWidget>> tiles = tileWidgets(frame->widgets());
    ASSERT_EQ(tiles.size(), 16);

    frame->closeAllWidgets();
    EXPECT_TRUE(frame->widgets().isEmpty());
    EXPECT_EQ(frame->layoutModel()->getRowCount(), 0);
    EXPECT_TRUE(frame->isClosing());
    EXPECT_EQ(aliveCount(tiles), 16) << "every tile was deleted in the call";
    for (const QPointer<QWidget> &tile : tiles)
        EXPECT_TRUE(tile && !tile->isVisible()) << "a closed tile still shows";
    awaitDeletionInTurns(tiles);
    // The site closes on its own thread; the close ends with it.
    EXPECT_TRUE(waitFor([&] { return !frame->isClosing(); }));
    EXPECT_EQ(destroyed.load(), 1);
}

// An open, another close or closing the page while closed tiles are still
// being deleted: the new recording's tiles are whole and shown, the old ones
// all go, and a page deleted meanwhile takes them with it.
TEST_F(DisplayFrameTest, AnOpenOrACloseDuringACloseLeavesNoHalfClosedTile)
{
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 16, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<QPointer<QWidget>> old = tileWidgets(frame->widgets());
    frame->closeAllWidgets();
    ASSERT_TRUE(frame->isClosing());

    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/b"), QDateTime(), 4, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<QPointer<QWidget>> fresh = tileWidgets(frame->widgets());
    ASSERT_EQ(fresh.size(), 4);
    EXPECT_EQ(frame->layoutModel()->getRowCount(), 2);
    awaitDeletionInTurns(old);
    EXPECT_EQ(aliveCount(fresh), 4);
    for (IDPWidget *tile : frame->widgets()) {
        EXPECT_TRUE(dynamic_cast<QWidget *>(tile)->isVisible());
        EXPECT_EQ(tile->getSite(0), sites.back());
    }
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_TRUE(waitFor([&] { return destroyed == 1; }));

    // Closed twice over: the second close finds an empty page.
    frame->closeAllWidgets();
    frame->closeAllWidgets();
    EXPECT_TRUE(frame->widgets().isEmpty());
    awaitDeletionInTurns(fresh);
    EXPECT_TRUE(waitFor([&] { return destroyed == 2; }));

    // A page deleted while its closed tiles wait: they go with it.
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/c"), QDateTime(), 8, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<QPointer<QWidget>> last = tileWidgets(frame->widgets());
    frame->closeAllWidgets();
    ASSERT_GT(aliveCount(last), 0);
    delete frame;
    frame = nullptr;
    EXPECT_EQ(aliveCount(last), 0);
    EXPECT_EQ(destroyed.load(), 3);
}

// Closing the selected tiles: they leave the page at once and are deleted a
// few per turn; the site closes with its last tile, not before.
TEST_F(DisplayFrameTest, ClosingSelectedTilesClosesTheSiteWithItsLastTile)
{
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 16, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return !frame->isOpening(); }));
    const QList<IDPWidget *> all = frame->widgets();
    frame->deselectAllWidgets();
    for (int i = 0; i < 15; ++i)
        frame->selectWidget(all[i]);
    const QList<QPointer<QWidget>> closed = tileWidgets(all.mid(0, 15));
    frame->closeSelectedWidgets();
    ASSERT_EQ(frame->widgets(), QList<IDPWidget *>{all[15]});
    EXPECT_EQ(destroyed.load(), 0) << "the site closed with a tile still showing it";
    EXPECT_EQ(all[15]->getSite(0), sites[0]);
    EXPECT_GT(aliveCount(closed), 0);
    for (const QPointer<QWidget> &tile : closed)
        EXPECT_TRUE(!tile || !tile->isVisible());
    awaitDeletionInTurns(closed);

    frame->selectWidget(all[15]);
    frame->closeSelectedWidgets();
    EXPECT_TRUE(frame->widgets().isEmpty());
    EXPECT_TRUE(siteClosed(destroyed, 1));
}

TEST_F(DisplayFrameTest, ChannelCountsOutsideTheRangeAndTheChannelLimitOpenNothing)
{
    QSignalSpy closed(frame, &OCDisplayFrame::signalLoadingDialogClose);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    for (int count : {0, -3, 65}) {
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), count, QString(), QString());
    }
    EXPECT_EQ(closed.size(), 3);
    EXPECT_TRUE(sites.empty());

    frame->setTotalChannelCount(142);
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 4, QString(), QString());
    EXPECT_TRUE(sites.empty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Maximum Channel"));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Supports up to 144 channels only."));
    EXPECT_EQ(closed.size(), 4);
}

// One channel of a recording: 0..63 open a tile on that channel; any other
// is told and opens nothing (its bit would name another channel).
TEST_F(DisplayFrameTest, OneChannelBeyondThePlayersIsToldAndOpensNothing)
{
    QSignalSpy closed(frame, &OCDisplayFrame::signalLoadingDialogClose);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    const struct {
        int channel;
        bool opens;
    } cases[] = {{0, true}, {63, true}, {64, false}, {200, false}, {255, false}, {-1, false}};
    int path = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        const size_t sitesBefore = sites.size();
        const int tilesBefore = frame->widgets().size();
        messages.clear();
        closed.clear();
        frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/ch%1.ssf").arg(++path), QDateTime(), c.channel,
                               QString(), QStringLiteral("ssf"));
        EXPECT_EQ(closed.size(), 1);
        if (c.opens) {
            ASSERT_EQ(sites.size(), sitesBefore + 1);
            EXPECT_EQ(frame->widgets().size(), tilesBefore + 1);
            EXPECT_EQ(opened[int(sitesBefore)], quint64(1) << c.channel);
            EXPECT_TRUE(messages.isEmpty());
        } else {
            EXPECT_EQ(sites.size(), sitesBefore);
            EXPECT_EQ(frame->widgets().size(), tilesBefore);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0][1].toString(),
                      QStringLiteral("ch%1.ssf cannot be played: channel %2, beyond the 64 channels the player shows.")
                          .arg(path)
                          .arg(c.channel + 1));
        }
    }
}

// A generated four-channel folder through the real file site: every tile
// paints decoded pictures.
namespace {

// Opens a generated folder of `channels` channels into a page; every tile
// must paint decoded pictures. Returns the page, still open.
OCDisplayFrame *openRealFolder(QTemporaryDir &dir, int channels, int side, const QString &shot,
                               recgen::Manifest *written = nullptr)
{
    recgen::FolderSpec spec;
    spec.channels = channels;
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 20;
    spec.base.video.gop = 10;
    spec.base.durationMs = 3000;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    EXPECT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    if (written)
        *written = manifest;

    auto *frame = new OCDisplayFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(320 * side, 240 * side);
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), channels, QString(), QString());
    // Past the first few, the tiles come a few per turn of the event loop.
    EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
    const QList<IDPWidget *> tiles = frame->widgets();
    EXPECT_EQ(tiles.size(), channels);
    EXPECT_EQ(frame->layoutModel()->getRowCount(), side);
    EXPECT_EQ(frame->layoutModel()->getColumnCount(), side);
    EXPECT_TRUE(waitFor([&] {
        for (IDPWidget *tile : tiles)
            if (tile->getBottomText(5).isEmpty())
                return false;
        return true;
    })) << "not every tile received a picture";
    // A few ticks more so each tile paints what it holds.
    waitFor([] { return false; }, 300);
    const QImage page = frame->grab().toImage();
    const QString shotDir = testsupport::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(shotDir);
    page.save(shotDir + QLatin1Char('/') + shot);
    for (int i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->getBottomText(5), QStringLiteral("320 x 240"));
        EXPECT_EQ(tiles[i]->getBottomText(0), QStringLiteral("PLAY"));
        // The middle of the tile holds a moving test picture: many colours.
        const QRect r = tiles[i]->getTileGeometry();
        QSet<QRgb> colours;
        for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; y += 2)
            for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; x += 2)
                colours.insert(page.pixel(x, y) & 0xf0f0f0);
        EXPECT_GT(colours.size(), 20) << "tile " << i << " shows no decoded picture";
    }
    return frame;
}

// Each tile's picture against ffmpeg's decode of every unit of its channel
// scaled to the same size: the closest unit is
// the one of the tile's own time, and close.
void expectTilesPaintFfmpegsPictures(OCDisplayFrame *frame, const recgen::Manifest &manifest, const QString &work)
{
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_FALSE(tiles.isEmpty());
    // The OpenGL tiles' pictures are compared by their own tests.
    if (qEnvironmentVariableIsSet("OPLAYER_TEST_OPENGL_TILES"))
        return;
    tiles[0]->getSite(0)->pause();
    waitFor([] { return false; }, 300);  // pictures on their way land and are painted
    std::map<int, picturecheck::ReferenceFrames> decoded;  // by channel
    for (IDPWidget *tile : tiles) {
        const int ch = tile->getChannel(0);
        SCOPED_TRACE(ch);
        auto *painter = dynamic_cast<NDWidget *>(tile);
        ASSERT_NE(painter, nullptr);
        int date = 0, time = 0;
        ASSERT_TRUE(painter->getFrameDateAndTime(date, time, 0));
        ASSERT_FALSE(painter->pictureRect(0).isEmpty());
        // The page asks the sites for pictures at the tile's size, so the
        // tile holds the engine's scaled picture: that is compared, at its
        // own size, away from its edges.
        const QImage shot = painter->picture(0).convertToFormat(QImage::Format_RGB32);
        const QRect picture(QPoint(0, 0), shot.size());
        ASSERT_FALSE(picture.isEmpty());
        const QRect region = picture.adjusted(picture.width() / 10, picture.height() / 10, -picture.width() / 10,
                                              -picture.height() / 10);

        std::vector<const recgen::UnitInfo *> units;
        for (const recgen::UnitInfo &u : manifest.units)
            if (u.video && u.channel == ch)
                units.push_back(&u);
        picturecheck::ReferenceFrames &frames = decoded[ch];
        if (frames.size != picture.size()) {
            const recgen::FileInfo *file = nullptr;
            for (const recgen::FileInfo &f : manifest.files)
                if (f.channel == ch)
                    file = &f;
            ASSERT_NE(file, nullptr);
            QString error;
            ASSERT_TRUE(picturecheck::decodeScaled(file->elementary, work, QStringLiteral("ch%1").arg(ch),
                                                   picture.size(), frames, &error))
                << error.toStdString();
        }
        ASSERT_EQ(frames.count(), int(units.size()));
        int best = -1;
        double bestPsnr = 0;
        for (int k = 0; k < frames.count(); ++k) {
            const double p = picturecheck::psnr(shot, frames.frame(k), picture.width(), region);
            if (p > bestPsnr) {
                bestPsnr = p;
                best = k;
            }
        }
        ASSERT_GE(best, 0);
        std::printf("tile of channel %d: unit %d, PSNR %.1f dB\n", ch, best, bestPsnr);
        EXPECT_GT(bestPsnr, 28.0);
        EXPECT_EQ(units[best]->date, date);
        EXPECT_EQ(units[best]->time, time);
    }
}

} // namespace

TEST(DisplayFrameRealSite, SixteenChannelsFillAFourByFourPageWithDecodedPictures)
{
    QTemporaryDir dir;
    recgen::Manifest manifest;
    OCDisplayFrame *frame = openRealFolder(dir, 16, 4, QStringLiteral("display_frame_real_4x4.png"), &manifest);
    if (testsupport::haveProgram(QStringLiteral("ffmpeg")))
        expectTilesPaintFfmpegsPictures(frame, manifest, dir.path());
    frame->close();
    EXPECT_TRUE(frame->widgets().isEmpty());
    delete frame;
}

TEST(DisplayFrameRealSite, AFourChannelFolderPaintsDecodedPicturesInEveryTile)
{
    QTemporaryDir dir;
    OCDisplayFrame *frame = openRealFolder(dir, 4, 2, QStringLiteral("display_frame_real_2x2.png"));
    const QList<IDPWidget *> tiles = frame->widgets();
    ASSERT_EQ(tiles.size(), 4);

    // A capture of channel 2 is written as a JPG of the decoded size.
    if (testsupport::haveProgram(QStringLiteral("ffprobe"))) {
        QTemporaryDir captures;
        const QString savedPath = g_configuration.capturepath;
        g_configuration.capturepath = captures.path() + QStringLiteral("/deeper/stills");
        QSignalSpy written(frame, &OCDisplayFrame::signalMaskingSendPath);
        ASSERT_TRUE(tiles[2]->getSite(0)->requestCapture(2));
        EXPECT_TRUE(waitFor([&] { return written.size() == 1; }));
        g_configuration.capturepath = savedPath;
        if (written.size() == 1) {
            const QString jpg = written[0][0].toString();
            EXPECT_TRUE(jpg.startsWith(captures.path() + QStringLiteral("/deeper/stills/")));
            EXPECT_TRUE(jpg.endsWith(QStringLiteral("_ch03.jpg"))) << jpg.toStdString();
            const testsupport::ProcessResult probe = testsupport::runProcess(
                QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                           QStringLiteral("csv=p=0"), jpg});
            EXPECT_EQ(probe.standardOutput.trimmed(), QByteArray("320,240"));
        }
    }

    frame->close();
    EXPECT_TRUE(frame->widgets().isEmpty());
    delete frame;
}

namespace {

// Collects what the page plays, from the sound thread.
struct HeardBytes {
    QMutex mutex;
    QByteArray bytes;
    QByteArray take()
    {
        QMutexLocker lock(&mutex);
        return bytes;
    }
};

void playBlock(const SITEINFO &info, ISite *site, int channel, char fill, int length)
{
    QByteArray pcm(length, fill);
    AUDIODATA a;
    a.pcm = reinterpret_cast<quint8 *>(pcm.data());
    a.length = length;
    a.channels = 1;
    a.bitsPerSample = 16;
    a.sampleRate = 8000;
    a.channel = channel;
    a.site = site;
    std::thread([&] { info.audioCallback(&a); }).join();
}

} // namespace

TEST_F(DisplayFrameTest, OnlyTheCurrentTilesChannelIsHeardAndAClosedSiteIsSilent)
{
    HeardBytes heard;
    frame->setSoundSink([&heard](const QByteArray &pcm) {
        QMutexLocker lock(&heard.mutex);
        heard.bytes += pcm;
    });
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    CountingSite *site = sites[0];
    const SITEINFO info = site->info;  // the site goes with the page's tiles below

    // Sound is off until switched on.
    playBlock(info, site, 0, 'a', 100);
    frame->setAudioOn(true);
    playBlock(info, site, 1, 'b', 100);  // not the current tile's channel
    playBlock(info, site, 0, 'c', 100);
    ASSERT_TRUE(waitFor([&] { return heard.take().size() >= 100; }));
    frame->selectWidget(frame->widgets()[1]);
    playBlock(info, site, 0, 'd', 100);
    playBlock(info, site, 1, 'e', 60);
    ASSERT_TRUE(waitFor([&] { return heard.take().size() >= 160; }));
    EXPECT_EQ(heard.take(), QByteArray(100, 'c') + QByteArray(60, 'e'));

    frame->closeAllWidgets();
    playBlock(info, site, 1, 'f', 100);  // a late block of the destroyed site
    QCoreApplication::processEvents();
    waitFor([] { return false; }, 100);
    EXPECT_EQ(heard.take().size(), 160);
}

TEST(PageSoundBuffer, ABlockedOutputKeepsOnlyTheNewestBytes)
{
    // A sink that holds the sound thread until released stands for a device
    // that takes nothing: the buffer must stay bounded meanwhile.
    QMutex gate;
    gate.lock();
    std::atomic<int> calls{0};
    QByteArray last;
    {
        PageSound sound([&](const QByteArray &pcm) {
            if (calls++ == 0) {
                gate.lock();
                gate.unlock();
            } else {
                last = pcm;
            }
        });
        int dummy = 0;
        ISite *site = reinterpret_cast<ISite *>(&dummy);
        sound.setSource(site, 3);
        QByteArray block(4000, 'x');
        AUDIODATA a;
        a.pcm = reinterpret_cast<quint8 *>(block.data());
        a.length = block.size();
        a.channels = 1;
        a.bitsPerSample = 16;
        a.sampleRate = 8000;
        a.channel = 3;
        a.site = site;
        sound.feed(&a);  // the sink now holds the thread
        ASSERT_TRUE(waitFor([&] { return calls.load() == 1; }));
        for (int i = 0; i < 200; ++i) {
            block.fill(char('A' + i % 26));
            sound.feed(&a);
        }
        gate.unlock();
        ASSERT_TRUE(waitFor([&] { return calls.load() >= 2; }));
        EXPECT_EQ(last.size(), PageSound::kBufferLimit);
        EXPECT_EQ(last.right(1), QByteArray(1, char('A' + 199 % 26)));
    }
}

TEST_F(DisplayFrameTest, CapturesInOneSecondKeepDistinctNamesAndOneOfAClosedTileIsStillSaved)
{
    QTemporaryDir captures;
    const QString savedPath = g_configuration.capturepath;
    g_configuration.capturepath = captures.path();
    frame->openFileChannel(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 4, QString(), QString());
    ASSERT_EQ(sites.size(), 1u);
    QSignalSpy written(frame, &OCDisplayFrame::signalMaskingSendPath);
    std::vector<quint8> pixels(64 * 48 * 4, 128);
    PUSHVIDEO v = picture(sites[0], 4, pixels, 64, 48, 20211231, 235959);
    const SITEINFO info = sites[0]->info;  // the site goes with its tile below
    info.videoCallback(&v, true);
    info.videoCallback(&v, true);
    // The tile and its site close before the third capture is handled (the
    // first two still queued).
    frame->closeWidget(frame->widgets().first(), true);
    ASSERT_TRUE(siteClosed(destroyed, 1));
    info.videoCallback(&v, true);
    ASSERT_TRUE(waitFor([&] { return written.size() == 3; }));
    g_configuration.capturepath = savedPath;
    const QDir dir(captures.path());
    EXPECT_EQ(written[0][0].toString(), dir.filePath(QStringLiteral("20211231_235959_ch05.jpg")));
    EXPECT_EQ(written[1][0].toString(), dir.filePath(QStringLiteral("20211231_235959_ch05(1).jpg")));
    EXPECT_EQ(written[2][0].toString(), dir.filePath(QStringLiteral("20211231_235959_ch05(2).jpg")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QImage(written[i][0].toString()).size(), QSize(64, 48)) << i;
}

TEST_F(DisplayFrameTest, ATileClosedFromItsOwnButtonGoesAfterTheSignal)
{
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 2, QString(), QString());
    ASSERT_EQ(frame->widgets().size(), 2);
    IDPWidget *tile = frame->widgets()[1];
    frame->slotCloseClicked(tile);
    EXPECT_EQ(frame->widgets().size(), 2);  // still there inside the signal
    ASSERT_TRUE(waitFor([&] { return frame->widgets().size() == 1; }));
    EXPECT_EQ(destroyed.load(), 0);  // channel 0 still shows
    frame->slotCloseClicked(frame->widgets()[0]);
    ASSERT_TRUE(waitFor([&] { return frame->widgets().isEmpty(); }));
    EXPECT_TRUE(siteClosed(destroyed, 1));
}

TEST(DisplayFrameRealSite, AProtectedRecordingWithoutItsPasswordShowsThePasswordMessage)
{
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 2;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    spec.base.durationMs = 1000;
    spec.base.password = QByteArray("secret");
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();

    auto *frame = new OCDisplayFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(640, 480);
    QSignalSpy messages(frame, &OCDisplayFrame::signalAutoCloseMessage);
    frame->openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), 2, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return messages.size() >= 1; }));
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("File password"));
    EXPECT_TRUE(messages[0][1].toString().startsWith(QStringLiteral("File password not matched.\r\n")));
    // Nothing of the recording is shown.
    waitFor([] { return false; }, 300);
    for (IDPWidget *tile : frame->widgets())
        EXPECT_TRUE(tile->getBottomText(5).isEmpty());
    frame->close();
    delete frame;
}

TEST(DisplayFrameRealSite, TheCurrentTilesALawSoundIsHeardAsAudioopDecodesIt)
{
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 4;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    spec.base.durationMs = 2000;
    spec.base.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    QByteArray alaw;
    for (const recgen::UnitInfo &u : manifest.units)
        if (!u.video && u.channel == 0)
            alaw += u.plain;
    ASSERT_FALSE(alaw.isEmpty());
    const testsupport::ProcessResult ref = testsupport::runPython(
        QStringLiteral("import sys, audioop\nsys.stdout.buffer.write(audioop.alaw2lin(sys.stdin.buffer.read(), 2))\n"),
        {}, alaw);
    ASSERT_EQ(ref.exitCode, 0) << ref.standardError.toStdString();
    ASSERT_EQ(ref.standardOutput.size(), alaw.size() * 2);

    HeardBytes heard;
    auto *frame = new OCDisplayFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(640, 480);
    frame->setSoundSink([&heard](const QByteArray &pcm) {
        QMutexLocker lock(&heard.mutex);
        heard.bytes += pcm;
    });
    frame->setAudioOn(true);
    frame->openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), 4, QString(), QString());
    // Until the whole channel was heard, or nothing more came for a while.
    int size = -1;
    waitFor([&] {
        const int now = heard.take().size();
        if (now >= ref.standardOutput.size())
            return true;
        if (now == size)
            return false;
        size = now;
        return false;
    }, 8000);
    frame->close();  // with sound still coming
    const QByteArray got = heard.take();
    delete frame;
    // Only channel 0 is heard, as audioop decodes it; a first block may come
    // before the page names its current tile.
    ASSERT_GE(got.size(), ref.standardOutput.size() / 2);
    EXPECT_TRUE(ref.standardOutput.endsWith(got) || ref.standardOutput.startsWith(got))
        << got.size() << " of " << ref.standardOutput.size() << " bytes";
}

namespace {

// The first picture the page's first painter tile paints, and its time.
// Watches every paint from before the open: a loaded machine may paint the
// first picture within the turn that made the tile.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(OCDisplayFrame *page) : m_page(page) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    QImage picture;
    int date = 0, time = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !picture.isNull() || m_page->widgets().isEmpty())
            return false;
        auto *tile = dynamic_cast<NDWidget *>(m_page->widgets().first());
        if (!tile || watched != tile || tile->paintsBlank())
            return false;
        const QImage shown = tile->paintedPicture(0);
        if (!shown.isNull() && tile->paintedDateAndTime(0, date, time))
            picture = shown.convertToFormat(QImage::Format_RGB32);
        return false;
    }

private:
    OCDisplayFrame *m_page;
};

} // namespace

// While the window's thread is still busy with an open, the other channels'
// pictures use up the page's hand-over budget before one channel's first
// picture comes: that one still starts its tile, not the newest that came
// after it before the tick (seen: an opened recording first painted picture
// 8 or 35 of that channel on a loaded machine).
TEST_F(DisplayFrameTest, AChannelsFirstPictureStartsItsTileWhenTheOthersUsedUpTheBudget)
{
    if (qEnvironmentVariableIsSet("OPLAYER_TEST_OPENGL_TILES"))
        GTEST_SKIP() << "the painter tile's own paints are watched here";
    frame->show();
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), 4, QString(), QString());
    ASSERT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
    ASSERT_EQ(sites.size(), 1u);
    ASSERT_EQ(frame->widgets().size(), 4);
    const SITEINFO info = sites[0]->info;
    FirstPaint painted(frame);
    // No turn of the event loop from here until every picture is handed
    // over: no tick renews the budget.
    const int w = 64, h = 48;
    for (int ch = 1; ch < 4; ++ch) {
        std::vector<quint8> pixels(size_t(w) * h * 4, quint8(30 * ch));
        for (int k = 0; k < 20; ++k) {
            PUSHVIDEO v = picture(sites[0], ch, pixels, w, h, 20240105, 101500 + k);
            info.videoCallback(&v, false);
        }
    }
    EXPECT_GE(frame->pendingFrameCount(), 4 * 10) << "the budget is not used up: the test shows nothing";
    for (int k = 0; k < 6; ++k) {
        std::vector<quint8> pixels(size_t(w) * h * 4, quint8(k == 0 ? 200 : 120));
        PUSHVIDEO v = picture(sites[0], 0, pixels, w, h, 20240105, 101500 + k);
        info.videoCallback(&v, false);
    }
    ASSERT_TRUE(waitFor([&] { return !painted.picture.isNull(); })) << "tile 0 painted no picture";
    EXPECT_EQ(painted.time, 101500);
    const QRgb centre = painted.picture.pixel(painted.picture.width() / 2, painted.picture.height() / 2);
    EXPECT_NEAR(qGray(centre), 200, 3) << "tile 0 started on a later picture";
}

// An opened recording starts on its own first picture, whether opened at no
// time or at its first second as the list opens it (seen failing: the first
// picture painted lay frames into the recording).
TEST(DisplayFrameRealSite, OpeningShowsTheRecordingsFirstPictureFirst)
{
    if (qEnvironmentVariableIsSet("OPLAYER_TEST_OPENGL_TILES"))
        GTEST_SKIP() << "the painter tile's own paints are watched here";
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is needed for the reference picture";
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 4;
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 3000;
    spec.filesPerChannel = 2;
    spec.base.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    const recgen::UnitInfo *first = nullptr;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video && u.channel == 0 && !first)
            first = &u;
    ASSERT_NE(first, nullptr);
    const QDateTime start(QDate(first->date / 10000, first->date / 100 % 100, first->date % 100),
                          QTime(first->time / 10000, first->time / 100 % 100, first->time % 100));

    const struct {
        const char *name;
        QDateTime at;
        int heldMs;  // the GUI thread busy elsewhere right after the open
    } cases[] = {{"opened at no time", QDateTime(), 0},
                 {"opened at its first second", start, 0},
                 {"opened while the GUI thread is held up", start, 1200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *frame = new OCDisplayFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(640, 480);
        frame->show();
        FirstPaint painted(frame);
        frame->openFileCameras(1, QPoint(-1, -1), folder, c.at, spec.channels, QString(), QString());
        // Past the first few, the tiles come a few per turn of the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
        const QList<IDPWidget *> tiles = frame->widgets();
        ASSERT_EQ(tiles.size(), spec.channels);
        ASSERT_NE(dynamic_cast<NDWidget *>(tiles[0]), nullptr);
        // Pictures keep coming meanwhile and wait in the event queue.
        QThread::msleep(static_cast<unsigned long>(c.heldMs));
        ASSERT_TRUE(waitFor([&] { return !painted.picture.isNull(); }, 20000)) << "tile 0 painted no picture";
        frame->close();
        delete frame;

        EXPECT_EQ(painted.date, first->date);
        EXPECT_EQ(painted.time, first->time);
        const recgen::FileInfo *file = nullptr;
        for (const recgen::FileInfo &f : manifest.files)
            if (f.channel == 0 && !file)
                file = &f;
        ASSERT_NE(file, nullptr);
        const QVector<QImage> reference =
            testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), painted.picture.size(), &error);
        ASSERT_GE(reference.size(), 2) << error.toStdString();
        const QRect inner = painted.picture.rect().adjusted(painted.picture.width() / 10, painted.picture.height() / 10,
                                                            -painted.picture.width() / 10,
                                                            -painted.picture.height() / 10);
        int nearest = -1;
        double best = 0;
        for (int k = 0; k < reference.size(); ++k) {
            const double p = testsupport::psnr(painted.picture, reference[k], inner);
            if (p > best) {
                best = p;
                nearest = k;
            }
        }
        EXPECT_EQ(nearest, 0) << "the first picture painted is the recording's picture " << nearest << " (PSNR "
                              << best << " dB)";
        EXPECT_GT(best, 28.0);
    }
}

} // namespace display_frame_test
