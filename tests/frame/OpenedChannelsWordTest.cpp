// What the tiles of a folder opened with all its channels say once the
// site's open is over: a channel of the folder with no picture at the
// page's time says "No Data", one the folder does not hold "No Channel",
// and a picture brings the mode text; a tile with a picture keeps it.

#include "FakeSite.h"
#include "MediaSourceCodes.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "SiteRecords.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace opened_channels_word_test {

namespace {

class FolderSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    void open(const SITEINFO *in) override { info = *in; }
    SITEINFO *getSiteInfo() override { return &info; }
    quint64 recordedChannels() override { return recorded; }
    quint64 recorded = 0;
};

class OpenedChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new OCDisplayFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->makeFileSite = [this](ISite **out) {
            site = new FolderSite(&destroyed);
            *out = site;
            return true;
        };
        frame->resize(1200, 700);
        frame->show();
    }
    void TearDown() override { delete frame; }

    QList<IDPWidget *> openPage(int count)
    {
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), count, QString(), QString());
        EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
        frame->finishSlides();
        QCoreApplication::processEvents();
        return frame->widgets();
    }

    // As the source tells it: from its open worker's thread.
    void openFinished()
    {
        const SITEINFO &info = site->info;
        std::thread([&] {
            info.statusCallback(info.siteKey, info.channelMask, SOURCE_STATUS_OPEN_FINISHED, nullptr, 16, 0);
        }).join();
        QCoreApplication::processEvents();
    }

    // A 64x48 picture of the channel through the site's picture callback.
    void picture(int channel)
    {
        PUSHVIDEO v;
        v.site = site;
        v.channel = channel;
        v.pixels = pixels.data();
        v.width = 64;
        v.height = 48;
        v.byteSize = 64 * 48 * 4;
        v.sourceWidth = 64;
        v.sourceHeight = 48;
        v.date = 20240131;
        v.time = 100045;
        site->info.videoCallback(&v, false);
    }

    static IDPWidget *tileOf(const QList<IDPWidget *> &tiles, int channel)
    {
        for (IDPWidget *tile : tiles)
            if (tile->getChannel(0) == channel)
                return tile;
        return nullptr;
    }

    static bool blank(IDPWidget *tile)
    {
        const auto *shown = dynamic_cast<NDWidget *>(tile);
        return shown && shown->isNoVideo();
    }

    OCDisplayFrame *frame = nullptr;
    FolderSite *site = nullptr;
    std::atomic<int> destroyed{0};
    std::vector<quint8> pixels = std::vector<quint8>(64 * 48 * 4, 0x80);
};

} // namespace

TEST_F(OpenedChannels, AChannelWithoutPicturesAtTheTimeSaysNoDataOnceTheOpenIsOver)
{
    const QList<IDPWidget *> tiles = openPage(4);
    ASSERT_EQ(tiles.size(), 4);
    // The folder holds channels 1 to 3; the grid's fourth cell has none.
    site->recorded = 0x7;
    // Channel 1's first picture comes before the open is told over.
    picture(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return !blank(tileOf(tiles, 0)); }));
    for (IDPWidget *tile : tiles)
        ASSERT_TRUE(tile->getChannel(0) == 0 || tile->getBottomText(OCScreenBottomMenu::Mode) == QStringLiteral("No Channel"))
            << "before the open is over, channel " << tile->getChannel(0) + 1 << " says "
            << tile->getBottomText(OCScreenBottomMenu::Mode).toStdString();

    openFinished();
    const struct {
        int channel;
        const char *word;
        bool blank;
    } expected[] = {
        {0, "PLAY", false},      // its picture stays, with the mode text
        {1, "No Data", true},    // in the folder, nothing at the time
        {2, "No Data", true},
        {3, "No Channel", true}, // not in the folder
    };
    for (const auto &e : expected) {
        IDPWidget *tile = tileOf(tiles, e.channel);
        ASSERT_NE(tile, nullptr) << e.channel;
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return tile->getBottomText(OCScreenBottomMenu::Mode) == QLatin1String(e.word); }))
            << "channel " << e.channel + 1 << " says " << tile->getBottomText(OCScreenBottomMenu::Mode).toStdString()
            << ", not " << e.word;
        EXPECT_EQ(blank(tile), e.blank) << "channel " << e.channel + 1;
    }

    // Its data begin: a picture, and the mode text again.
    picture(1);
    IDPWidget *second = tileOf(tiles, 1);
    EXPECT_TRUE(testsupport::waitFor([&] {
        return !blank(second) && second->getBottomText(OCScreenBottomMenu::Mode) == QStringLiteral("PLAY");
    })) << second->getBottomText(OCScreenBottomMenu::Mode).toStdString();
}

// A seek blanks the tiles until the new time's pictures come and a pause
// writes the mode over them; neither makes a cell the folder has no channel
// for look like one of its channels.
TEST_F(OpenedChannels, ACellWithoutAChannelKeepsItsWordThroughSeeksAndPauses)
{
    const QList<IDPWidget *> tiles = openPage(4);
    ASSERT_EQ(tiles.size(), 4);
    site->recorded = 0x7;
    picture(0);
    ASSERT_TRUE(testsupport::waitFor([&] { return !blank(tileOf(tiles, 0)); }));
    openFinished();
    IDPWidget *empty = tileOf(tiles, 3);
    ASSERT_NE(empty, nullptr);
    const auto word = [&] { return empty->getBottomText(OCScreenBottomMenu::Mode).toStdString(); };
    ASSERT_TRUE(testsupport::waitFor([&] { return word() == "No Channel"; })) << word();

    frame->selectWidget(tileOf(tiles, 0));
    const struct {
        const char *command;
        std::function<void()> run;
    } commands[] = {
        {"seek", [&] { frame->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(10, 0, 50), Qt::UTC)); }},
        {"pause", [&] { frame->pauseSelected(); }},
        {"seek while paused", [&] { frame->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(10, 1, 0), Qt::UTC)); }},
        {"play", [&] { frame->resumeSelected(); }},
    };
    for (const auto &c : commands) {
        c.run();
        QCoreApplication::processEvents();
        EXPECT_EQ(word(), "No Channel") << "after " << c.command;
        EXPECT_TRUE(blank(empty)) << "after " << c.command;
        // Channels of the folder still answer the commands.
        EXPECT_NE(tileOf(tiles, 1)->getBottomText(OCScreenBottomMenu::Mode), QStringLiteral("No Channel"))
            << "after " << c.command;
    }
}

} // namespace opened_channels_word_test
