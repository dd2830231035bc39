// Pictures in a painter tile: intake and its gates, the render tick's texts,
// where pictures are painted, and the border.

#include "Configuration.h"
#include "FakeSite.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "TilePicture.h"
#include "TileTestSupport.h"

#include <QFile>

namespace tile_pictures_test {

using namespace tiletest;

namespace {

class TilePictures : public TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        // No bands over the picture: the pixel checks see the picture and the black around it.
        g_configuration.showTextBackground = false;
        g_configuration.showTextBackgroundTop = false;
    }

    // A shown 64x48 tile bound to `channel` of the fake site.
    NDWidget *shownTile(int channel, bool playback = false)
    {
        frame->resize(64, 48);
        frame->show();
        NDWidget *tile = makeTile(QRect(0, 0, 64, 48), playback);
        tile->setSite(&site, channel, 0);
        return tile;
    }

    FakeSite site;
};

} // namespace

// Of the pictures handed in before a tick the newest is kept: the tile shows
// its site's latest picture, never one behind it. Only the first picture
// after the blank one waits for its tick (a recording starts on its first).
TEST_F(TilePictures, TheNewestPictureBeforeATickIsKeptButTheFirstAfterTheBlank)
{
    NDWidget *tile = makeTile();
    tile->setSite(&site, 2, 0);
    ASSERT_TRUE(tile->isNoVideo());
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::yellow), 0);
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::cyan), 0);  // waits behind it, index given
    EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(255, 255, 0));
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::red), 0);
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::green, 20240131, 120001), 0);
    EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(0, 255, 0));
    int date = 0, time = 0;
    ASSERT_TRUE(tile->getFrameDateAndTime(date, time, 0));
    EXPECT_EQ(time, 120001);
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::blue), 0);
    EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(pushSolid(tile, &site, 3, 16, 12, Qt::red), -1);  // no such channel
    FakeSite other;
    EXPECT_EQ(pushSolid(tile, &other, 2, 16, 12, Qt::red), -1);
    // Neither a picture without pixels nor the blank picture takes the
    // waiting picture's place.
    EXPECT_EQ(tile->pushImage(nullptr, 16, 12, 0, &site, 2, 0, 0, 0, 0), -1);
    const QImage blank(16, 12, QImage::Format_RGBA8888);
    EXPECT_EQ(tile->pushImage(blank.constBits(), 16, 12, 0, nullptr, -1, 0, 0, 16, 12), 0);
    EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(0, 0, 255));
    tile->tick();
    EXPECT_EQ(tile->pushImage(nullptr, 16, 12, 0, &site, 2, 0, 0, 0, 0), -1);
    EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(0, 0, 255));
}

// A picture the tick took is the one the next paint shows: pictures coming
// between the tick and that paint do not take its place (seen failing: the
// first picture of an opened recording was never painted when the next one
// came before the paint).
TEST_F(TilePictures, APictureTheTickTookIsPaintedBeforeALaterOneTakesItsPlace)
{
    NDWidget *tile = shownTile(2);
    ASSERT_TRUE(tile->isVisible());
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::red), 0);
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::green), 0);
    const QRect where = tile->pictureRect(0);
    ASSERT_FALSE(where.isEmpty());
    EXPECT_EQ(tile->grab().toImage().pixel(where.center()), qRgb(255, 0, 0))
        << "a later picture was painted in place of the one the tick took";
    // Once painted, the next paint shows the newer picture.
    EXPECT_EQ(tile->grab().toImage().pixel(where.center()), qRgb(0, 255, 0));
}

// A picture that comes while the first picture after the blank one still
// waits for its tick (a step pressed as soon as a paused seek's picture is
// there) is shown after it, not lost: paused, no later picture would come,
// and the tile would stay on the sought picture (seen in the window). A new
// blank drops it: it belongs to the place before.
TEST_F(TilePictures, APictureBehindTheFirstAfterTheBlankIsShownAtTheNextTick)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/blank_720.png"));
    NDWidget *tile = shownTile(2, true);
    ASSERT_TRUE(tile->isVisible());
    const QRect where = tile->pictureRect(0);
    ASSERT_FALSE(where.isEmpty());
    const auto shownTime = [&] {
        int date = 0, time = 0;
        return tile->getFrameDateAndTime(date, time, 0) ? time : -1;
    };
    for (bool blankBetween : {false, true}) {
        SCOPED_TRACE(blankBetween);
        tile->setNoVideo(true);
        tile->tick();
        EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::yellow, 20240131, 120005), 0);
        EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::cyan, 20240131, 120006), 0);
        EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(255, 255, 0));
        EXPECT_EQ(shownTime(), 120005);
        if (blankBetween)
            tile->setNoVideo(true);
        tile->tick();
        EXPECT_NE(tile->grab().toImage().pixel(where.center()), qRgb(0, 255, 255))
            << "the first picture after the blank was not painted first";
        // Nothing more comes, as while paused.
        tile->tick();
        tile->tick();
        const QRgb painted = tile->grab().toImage().pixel(where.center());
        if (blankBetween) {
            EXPECT_NE(painted, qRgb(0, 255, 255)) << "a picture of the place before the blank was shown";
            EXPECT_NE(shownTime(), 120006);
        } else {
            EXPECT_EQ(painted, qRgb(0, 255, 255)) << "the picture behind the first was lost";
            EXPECT_EQ(tile->picture(0).pixel(3, 3), qRgb(0, 255, 255));
            EXPECT_EQ(shownTime(), 120006);
        }
    }
}

// A tile that is not on screen yet when the first picture after the blank
// comes (a page still placing its tiles on a loaded machine) paints that
// picture first once it shows, not the one its site sent last (seen: an
// opened recording started on its third picture).
TEST_F(TilePictures, AHiddenTilePaintsTheFirstPictureAfterTheBlankOnceShown)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/blank_720.png"));
    NDWidget *tile = shownTile(2, true);
    const QRect where = tile->pictureRect(0);
    ASSERT_FALSE(where.isEmpty());
    tile->setNoVideo(true);
    tile->tick();
    tile->hide();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::yellow, 20240131, 120000), 0);
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::cyan, 20240131, 120001), 0);
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::magenta, 20240131, 120002), 0);
    tile->tick();

    tile->show();
    tile->tick();
    EXPECT_EQ(tile->grab().toImage().pixel(where.center()), qRgb(255, 255, 0))
        << "the first picture after the blank was not the first painted";
    // Then the newest that came meanwhile.
    tile->tick();
    tile->tick();
    EXPECT_EQ(tile->grab().toImage().pixel(where.center()), qRgb(255, 0, 255));
    int date = 0, time = 0;
    ASSERT_TRUE(tile->getFrameDateAndTime(date, time, 0));
    EXPECT_EQ(time, 120002);
}

// Ticks that come faster than the paints (a loaded machine) never drop the
// first picture after the blank: it is painted before the next one takes its
// place (seen: an opened recording painted its third picture first). A
// paint that never comes holds the tile half a second at most.
TEST_F(TilePictures, TheFirstPictureAfterTheBlankWaitsForItsPaintThroughLaterTicks)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/blank_720.png"));
    NDWidget *tile = shownTile(2, true);
    const QRect where = tile->pictureRect(0);
    ASSERT_FALSE(where.isEmpty());
    const auto painted = [&] { return tile->grab().toImage().pixel(where.center()); };
    for (bool paintComes : {true, false}) {
        SCOPED_TRACE(paintComes);
        tile->setNoVideo(true);
        tile->tick();
        painted();
        EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::yellow, 20240131, 120000), 0);
        tile->tick();  // no paint before the next ticks
        EXPECT_EQ(pushSolid(tile, &site, 2, 16, 12, Qt::cyan, 20240131, 120001), 0);
        tile->tick();
        tile->tick();
        if (paintComes) {
            EXPECT_EQ(painted(), qRgb(255, 255, 0)) << "the first picture after the blank was not painted";
            tile->tick();
            EXPECT_EQ(painted(), qRgb(0, 255, 255));
        } else {
            for (int k = 0; k < 60; ++k)
                tile->tick();
            EXPECT_EQ(painted(), qRgb(0, 255, 255)) << "the tile stayed on a picture no paint came for";
        }
    }
}

TEST_F(TilePictures, SuspendedTilesDropPicturesUnlessShowingTheBlankPicture)
{
    NDWidget *tile = makeTile();
    tile->setSite(&site, 0, 0);
    tile->setSuspended(true);
    EXPECT_TRUE(tile->isNoVideo());
    EXPECT_EQ(pushSolid(tile, &site, 0, 8, 8, Qt::red), 0) << "the first real picture passes in no-video state";
    EXPECT_FALSE(tile->isNoVideo());
    tile->tick();
    EXPECT_EQ(pushSolid(tile, &site, 0, 8, 8, Qt::green), -1);
    tile->setSuspended(false);
    EXPECT_EQ(pushSolid(tile, &site, 0, 8, 8, Qt::green), 0);

    PUSHVIDEO overlay;
    overlay.kind = 2;
    EXPECT_EQ(tile->pushVideo(&overlay), -1);
    EXPECT_EQ(tile->pushVideo(nullptr), -1);
}

TEST_F(TilePictures, EndOfDataClearsOnceOnTheNextPicture)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240), true);
    tile->setSite(&site, 0, 0);
    tile->setEndOfData(true);
    frame->calls.clear();
    pushSolid(tile, &site, 0, 8, 8, Qt::red);
    tile->tick();
    pushSolid(tile, &site, 0, 8, 8, Qt::red);
    EXPECT_EQ(frame->calls, QStringList{"slotWidgetEndOfData(0)"});
    EXPECT_FALSE(tile->isEndOfData());
}

TEST_F(TilePictures, TheBlankPictureLeavesTheEndOfDataStanding)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/blank_720.png"));
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240), true);
    tile->setSite(&site, 0, 0);
    tile->setEndOfData(true);
    frame->calls.clear();
    // A seek or a resume blanks the tile: that is no picture of the channel.
    tile->setNoVideo(true);
    ASSERT_EQ(tile->picture(0).width(), 720);
    EXPECT_TRUE(tile->isEndOfData());
    EXPECT_TRUE(frame->calls.isEmpty()) << frame->calls.join(' ').toStdString();
}

TEST_F(TilePictures, TicksWithoutPicturesSetTheWaitingText)
{
    struct Case {
        bool playback;
        bool endOfData;
        bool everPictured;
        QString text;
        int playMode = PLAY_MODE_FORWARD;
    };
    // A paused or stepped recording sends no pictures: its picture stands.
    const Case cases[] = {
        {false, false, true, "Waiting for frames.."},
        {true, false, true, "No Data"},
        {true, false, true, "No Data", PLAY_MODE_REVERSE},
        {true, true, true, ""},
        {false, false, false, ""},
        {true, false, true, "", PLAY_MODE_PAUSE},
        {true, false, true, "", PLAY_MODE_STEP_FORWARD},
        {true, false, true, "", PLAY_MODE_STEP_BACKWARD},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.playback ? " playback" : "") + (c.endOfData ? " eod" : "")
                     + " mode " + std::to_string(c.playMode));
        site.playMode = c.playMode;
        NDWidget *tile = makeTile(QRect(0, 0, 320, 240), c.playback);
        tile->setSite(&site, 0, 0);
        if (c.everPictured) {
            pushSolid(tile, &site, 0, 8, 8, Qt::red);
            tile->tick();
        }
        tile->setBottomText(OCScreenBottomMenu::Mode, QString());
        if (c.endOfData)
            tile->setEndOfData(true);
        for (int i = 0; i < 300; ++i)
            tile->tick();
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), QString());
        tile->tick();
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), c.text);
        tile->setBottomText(OCScreenBottomMenu::Mode, QString());
        for (int i = 0; i < 300; ++i)
            tile->tick();
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), QString());
        tile->tick();
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), c.text) << "again after 301 more ticks";
        delete tile;
    }
}

// A notice (a recording cut short, removed, unreadable) says why no pictures
// come: the tile's own "No Data" does not write over it while it lasts, and
// takes its place once it has gone or been ended.
TEST_F(TilePictures, ANoticeStandsOverTheNoPictureTextWhileItLasts)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240), true);
    tile->setSite(&site, 0, 0);
    pushSolid(tile, &site, 0, 8, 8, Qt::red);
    tile->tick();
    const QString notice = QStringLiteral("CH01_20240131_120000.ssf was cut short: the recording ends here");
    const struct {
        int ms;
        bool ended;
        QString text;
    } cases[] = {
        {60000, false, notice},
        {0, false, QStringLiteral("No Data")},
        {60000, true, QStringLiteral("No Data")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.ms) + (c.ended ? " ended" : ""));
        tile->setNotice(notice, c.ms);
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), notice);
        if (c.ended)
            tile->setNotice(QString(), 0);
        for (int i = 0; i < 302; ++i)
            tile->tick();
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), c.text);
    }
    delete tile;
}

TEST_F(TilePictures, FpsCountsPicturesPerSecondAndIsNeverZeroAfterARepaint)
{
    NDWidget *tile = shownTile(0);
    ASSERT_TRUE(tile->isVisible());
    // Each tick's picture painted, as on screen.
    for (int i = 0; i < 7; ++i) {
        pushSolid(tile, &site, 0, 8, 8, Qt::red, 20240131, 120000);
        tile->tick();
        tile->grab();
    }
    EXPECT_EQ(tile->getFps(), 1) << "no second completed yet";
    pushSolid(tile, &site, 0, 8, 8, Qt::red, 20240131, 120001);
    tile->tick();
    EXPECT_EQ(tile->getFps(), 7);
}

// Where a picture goes: kept in aspect and centred, or stretched.
TEST_F(TilePictures, PicturesFitOrStretchByTheSettings)
{
    struct Case {
        QSize picture;
        QSize tile;
        bool fill;
        bool maximized;
        int layout;
        QRect expected;  // of channel 0
    };
    const Case cases[] = {
        {{320, 160}, {320, 240}, false, false, 0, {0, 40, 320, 160}},   // wide: bands above and below
        {{100, 200}, {320, 240}, false, false, 0, {100, 0, 120, 240}},  // tall: bands left and right
        {{160, 120}, {320, 240}, false, false, 0, {0, 0, 320, 240}},    // same aspect
        {{320, 160}, {200, 300}, false, false, 0, {0, 100, 200, 100}},
        {{320, 160}, {320, 240}, true, false, 0, {0, 0, 320, 240}},     // fill
        {{320, 160}, {320, 240}, true, true, 0, {0, 0, 320, 240}},      // fill, maximised, one picture
        {{160, 160}, {320, 240}, false, false, 1, {0, 40, 160, 160}},   // side by side: left half
        {{160, 160}, {320, 240}, true, false, 1, {0, 0, 160, 240}},
        {{160, 160}, {320, 240}, true, true, 1, {0, 40, 160, 160}},     // maximised side by side keeps aspect
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 in %3x%4 fill %5 max %6 layout %7")
                         .arg(c.picture.width()).arg(c.picture.height()).arg(c.tile.width()).arg(c.tile.height())
                         .arg(c.fill).arg(c.maximized).arg(c.layout).toStdString());
        g_configuration.fillTheImage = c.fill;
        IDPWidget *out = nullptr;
        ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::ND_WIDGET, c.layout,
                                   c.layout == 0 ? 1 : 2));
        auto *tile = dynamic_cast<NDWidget *>(out);
        tile->setGeometry(QRect(QPoint(0, 0), c.tile));
        tile->setBorderColor(Qt::black);
        if (c.maximized)
            tile->maximizeNow(QRect(QPoint(0, 0), c.tile));
        tile->setSite(&site, 0, 0);
        tile->requestShow();
        pushSolid(tile, &site, 0, c.picture.width(), c.picture.height(), QColor(200, 40, 40));
        EXPECT_EQ(tile->pictureRect(0), c.expected);
        const QImage shot = tile->grab().toImage();
        EXPECT_EQ(shot.pixel(c.expected.center()), qRgb(200, 40, 40));
        // Inside the cell but outside the picture stays black.
        const QRect cell = TileLogic::channelRect(c.layout, tile->getChannelCount(), 0, tile->rect());
        if (c.expected.top() > cell.top() + 8) {
            EXPECT_EQ(shot.pixel(c.expected.center().x(), c.expected.top() - 5), qRgb(0, 0, 0));
        }
        if (c.expected.left() > cell.left() + 8) {
            EXPECT_EQ(shot.pixel(c.expected.left() - 5, c.expected.center().y()), qRgb(0, 0, 0));
        }
        destroyDPWidget(&out);
    }
}

TEST_F(TilePictures, EmptyTilesAndChannelCountZeroPaintOnlyTheBackground)
{
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::ND_WIDGET, 1, 0));
    auto *tile = dynamic_cast<NDWidget *>(out);
    tile->setGeometry(0, 0, 120, 90);
    EXPECT_EQ(tile->getChannelCount(), 0);
    EXPECT_EQ(tile->grab().toImage().pixel(60, 45), qRgb(0, 0, 0));
    tile->addChannel(&site, 1);
    EXPECT_EQ(tile->getContentWidth(), 0);
    tile->requestShow();
    pushSolid(tile, &site, 1, 10, 10, Qt::white);
    EXPECT_EQ(tile->removeChannel(&site, 1), 0);
    EXPECT_EQ(tile->grab().toImage().pixel(60, 45), qRgb(0, 0, 0)) << "a removed channel's picture is not painted";
    destroyDPWidget(&out);
}

TEST_F(TilePictures, BorderColourAndWidthFollowSelectionAndPlayback)
{
    struct Case {
        bool playback;
        bool selected;
        QColor colour;
        int width;
    };
    const Case cases[] = {
        {false, false, Qt::darkGray, 3},
        {true, false, Qt::darkGreen, 3},
        {false, true, QColor(255, 255, 0), 6},
        {true, true, QColor(255, 255, 0), 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("playback %1 selected %2").arg(c.playback).arg(c.selected).toStdString());
        NDWidget *tile = makeTile(QRect(0, 0, 200, 150), c.playback);
        tile->setSelected(c.selected);
        EXPECT_EQ(tile->borderColor(), c.colour);
        EXPECT_EQ(tile->borderWidth(), c.width);
        const QImage shot = tile->grab().toImage();
        const int y = 75;
        EXPECT_EQ(shot.pixel(0, y), c.colour.rgb());
        EXPECT_EQ(shot.pixel(c.width == 6 ? 2 : 0, y), c.colour.rgb());
        // Inside the border: the blank picture or the background, never the border.
        EXPECT_NE(shot.pixel(c.width == 6 ? 4 : 2, y), c.colour.rgb());
        EXPECT_EQ(shot.pixel(199, y), c.colour.rgb());
        delete tile;
    }
}

TEST_F(TilePictures, BarColourOfPlaybackTilesIsSubstituted)
{
    NDWidget *playback = makeTile(QRect(0, 0, 200, 150), true);
    NDWidget *live = makeTile(QRect(200, 0, 200, 150), false);
    playback->setBarColor(QColor(0, 0, 0, 80));
    live->setBarColor(QColor(0, 0, 0, 80));
    EXPECT_EQ(playback->topBar()->backgroundColor(), QColor(130, 50, 50, 140));
    EXPECT_EQ(playback->bottomBar()->backgroundColor(), QColor(130, 50, 50, 140));
    EXPECT_EQ(live->topBar()->backgroundColor(), QColor(0, 0, 0, 80));
    EXPECT_EQ(live->bottomBar()->backgroundColor(), QColor(0, 0, 0, 80));
}

TEST_F(TilePictures, ContentSizeFollowsTheInTileLayout)
{
    struct Case {
        int layout, channels;
        QSize expected;
    };
    // Channel i has a source of (100 + 10 i) x (50 + 20 i).
    const Case cases[] = {
        {0, 1, {100, 50}}, {0, 3, {120, 90}}, {1, 3, {330, 90}}, {2, 3, {120, 210}},
        {3, 4, {250, 180}}, {3, 3, {0, 0}},  // two by two: rows 0+1, 2+3; columns 0+2, 1+3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("layout %1, %2 channels").arg(c.layout).arg(c.channels).toStdString());
        IDPWidget *out = nullptr;
        ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::ND_WIDGET, c.layout, 0));
        auto *tile = dynamic_cast<NDWidget *>(out);
        tile->setGeometry(0, 0, 400, 300);
        tile->requestShow();
        for (int i = 0; i < c.channels; ++i) {
            tile->addChannel(&site, i);
            const QByteArray bytes = solidRgba(8, 8, Qt::white);
            tile->pushImage(reinterpret_cast<const uchar *>(bytes.constData()), 8, 8, 0, &site, i, 20240131, 120000,
                            100 + 10 * i, 50 + 20 * i);
        }
        EXPECT_EQ(QSize(tile->getContentWidth(), tile->getContentHeight()), c.expected);
        if (c.layout == 3 && c.channels != 4) {
            for (int i = 0; i < c.channels; ++i)
                EXPECT_EQ(tile->pictureRect(i), QRect(50, 0, 300, 300)) << "every picture over the whole tile";
        }
        destroyDPWidget(&out);
    }
}

TEST_F(TilePictures, EventHighlightKeepsTheTileAspectAndSurvivesZeroHeight)
{
    const QSizeF wide = TileLogic::highlightSize(QSize(320, 180), 100);
    EXPECT_NEAR(wide.width() / wide.height(), 320.0 / 180.0, 1e-9) << "not an integer ratio of 1";
    EXPECT_DOUBLE_EQ(wide.height(), 80.0);
    EXPECT_TRUE(TileLogic::highlightSize(QSize(320, 0), 100).isEmpty());

    g_configuration.enableeventalarm = true;
    g_configuration.eventalarmColor = 0;
    g_configuration.eventalarmDuration = 3600;
    NDWidget *tile = makeTile(QRect(0, 0, 320, 180));
    tile->setSite(&site, 0, 0);
    pushSolid(tile, &site, 0, 32, 18, Qt::black);
    tile->setEventState(true);
    tile->tick();
    tile->logic().pulse = 100;  // where the rings are bright
    tile->resize(320, 0);
    tile->grab();  // paints the rings without dividing by the height
    tile->resize(320, 180);
    const QImage shot = tile->grab().toImage();
    int coloured = 0;
    for (int x = 0; x < 320; ++x)
        coloured += qGreen(shot.pixel(x, 90)) > 40 && qRed(shot.pixel(x, 90)) < qGreen(shot.pixel(x, 90));
    EXPECT_GT(coloured, 0) << "green rings cross the middle row";
}

TEST_F(TilePictures, MotionInPicturesReportsOneStartAndOneEnd)
{
    g_configuration.motionOn = true;
    g_configuration.enableEventNotify = true;
    NDWidget *tile = makeTile();
    site.info.siteKey = 0x1234567890ULL;
    site.info.siteNumber = 7;
    tile->setSite(&site, 5, 0);
    tile->setTopText(0, QStringLiteral("Yard"));
    const QByteArray bytes = solidRgba(8, 8, Qt::gray);
    auto push = [&](int time, bool motion) {
        PUSHVIDEO v;
        v.site = &site;
        v.channel = 5;
        v.pixels = reinterpret_cast<quint8 *>(const_cast<char *>(bytes.constData()));
        v.width = v.height = 8;
        v.byteSize = bytes.size();
        v.date = 20240131;
        v.time = time;
        if (motion)
            v.motionList << QRect(1, 1, 2, 2);
        EXPECT_EQ(tile->pushVideo(&v), 0);
        tile->tick();
    };
    frame->calls.clear();
    push(120000, true);
    push(120001, true);
    push(120002, false);
    push(120003, false);  // not more than 2 after the last motion
    EXPECT_EQ(frame->calls, QStringList{"slotDPWidgetEvent(0)"});
    EXPECT_EQ(tile->getTopText(2), QStringLiteral("Motion"));
    push(120004, false);
    EXPECT_EQ(frame->calls, (QStringList{"slotDPWidgetEvent(0)", "slotDPWidgetEvent(1)"}));
    EXPECT_EQ(tile->getTopText(2), QString());
    ASSERT_EQ(frame->events.size(), 2);
    const IDP_AI_DATA &e = frame->events[0];
    EXPECT_EQ(e.siteKey, int(0x34567890));
    EXPECT_EQ(e.siteNumber, 7);
    EXPECT_EQ(e.siteName, "Yard");
    EXPECT_EQ(e.channel, 5);
    EXPECT_EQ(e.objectId, -1);
    EXPECT_EQ(e.data, nullptr);
}

TEST_F(TilePictures, ShownTilesShowTheBlankPictureUntilTheirChannelSendsOne)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/blank_720.png"));
    NDWidget *tile = makeTile();
    tile->setSite(&site, 0, 0);
    EXPECT_TRUE(tile->isNoVideo());
    EXPECT_EQ(tile->picture(0).width(), 720);
    pushSolid(tile, &site, 0, 16, 16, Qt::red);  // replaces the blank picture at once
    EXPECT_FALSE(tile->isNoVideo());
    EXPECT_EQ(tile->picture(0).size(), QSize(16, 16));
}

// The painter tiles' conversion from RGBA agrees with Qt's own, on odd sizes
// too, and never writes into a picture kept elsewhere (a still, a tick's).
TEST(TilePictureConversion, AgreesWithQtsOwnAndLeavesSharedPicturesAlone)
{
    const QSize sizes[] = {{1, 1}, {3, 2}, {17, 5}, {64, 48}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QByteArray rgba(size.width() * size.height() * 4, Qt::Uninitialized);
        for (int i = 0; i < rgba.size(); ++i)
            rgba[i] = char((i * 37 + i / 4) & 0xff);  // every channel different
        for (int i = 3; i < rgba.size(); i += 4)
            rgba[i] = char(255);
        const auto *bytes = reinterpret_cast<const uchar *>(rgba.constData());
        const QImage reference = QImage(bytes, size.width(), size.height(), size.width() * 4, QImage::Format_RGBA8888)
                                     .convertToFormat(QImage::Format_RGB32);
        const QImage converted = tilepicture::fromRgba(bytes, size.width(), size.height());
        ASSERT_EQ(converted.format(), tilepicture::kFormat);
        EXPECT_EQ(converted, reference);

        // Copied into a picture of the same size that a still also holds.
        QImage kept(size, tilepicture::kFormat);
        kept.fill(qRgb(1, 2, 3));
        const QImage still = kept;
        tilepicture::copyRgba(kept, bytes, size.width(), size.height());
        EXPECT_EQ(kept, reference);
        EXPECT_EQ(still.pixel(0, 0), qRgb(1, 2, 3)) << "the still's picture was written over";
    }
    EXPECT_TRUE(tilepicture::fromRgba(nullptr, 4, 4).isNull());
}

// The site keeps the pictures it handed on until the tile reports one on
// the screen (its stills and exports are of that picture): each tick tells
// it the picture taken, to the millisecond, and a suspended tile the ones
// it turns away (it shows nothing new, so nothing need be kept for it).
TEST_F(TilePictures, TheSiteIsToldWhichPictureTheTileTookAndWhichAHiddenTileTurnedAway)
{
    NDWidget *tile = shownTile(2);
    const QByteArray pixels = solidRgba(16, 12, Qt::red);
    const auto push = [&](int time, int millisecond) {
        PUSHVIDEO video;
        video.site = &site;
        video.channel = 2;
        video.pixels = reinterpret_cast<quint8 *>(const_cast<char *>(pixels.constData()));
        video.width = 16;
        video.height = 12;
        video.sourceWidth = 16;
        video.sourceHeight = 12;
        video.byteSize = pixels.size();
        video.date = 20240131;
        video.time = time;
        video.millisecond = millisecond;
        return tile->pushVideo(&video);
    };
    const auto told = [&] {
        std::vector<std::vector<qint64>> notes;
        for (const FakeSite::Call &c : site.calls())
            if (c.name == "notePictureOnScreen")
                notes.push_back(c.args);
        return notes;
    };
    using Notes = std::vector<std::vector<qint64>>;
    // The first after the blank waits for its tick; the next waits behind it.
    ASSERT_EQ(push(120000, 250), 0);
    ASSERT_EQ(push(120000, 500), 0);
    EXPECT_EQ(told(), Notes{}) << "told before the tick took a picture";
    tile->tick();
    EXPECT_EQ(told(), (Notes{{2, 20240131, 120000, 250}}));
    tile->grab();  // its paint, which the first picture waits for
    tile->tick();
    EXPECT_EQ(told(), (Notes{{2, 20240131, 120000, 250}, {2, 20240131, 120000, 500}}));
    int date = 0, time = 0, millisecond = 0;
    ASSERT_TRUE(tile->paintedDateAndTime(0, date, time, millisecond));
    EXPECT_EQ(std::vector<int>({date, time, millisecond}), std::vector<int>({20240131, 120000, 500}));
    // A tick that takes nothing tells nothing.
    tile->tick();
    EXPECT_EQ(told().size(), 2u);
    tile->setSuspended(true);
    EXPECT_EQ(push(120001, 750), -1);
    EXPECT_EQ(told().back(), (std::vector<qint64>{2, 20240131, 120001, 750}));
}

// Whatever paints the tile, a tick or anything else that repaints it (a new
// text on its bar, a step press's bar colour), the picture it paints is the
// one its site was last told of: the site goes on from that picture (steps,
// stills, an export's start), and one painted untold would be shown twice.
TEST_F(TilePictures, EveryPaintShowsThePictureTheSiteWasLastToldOf)
{
    NDWidget *tile = shownTile(2);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    const auto lastTold = [&] {
        std::vector<qint64> last;
        for (const FakeSite::Call &c : site.calls())
            if (c.name == "notePictureOnScreen")
                last = c.args;
        return last;
    };
    const auto paintedColour = [&] {
        const QImage shot = tile->grab().toImage();
        return QColor(shot.pixel(shot.width() / 2, shot.height() / 2));
    };
    // The first after the blank is painted by its tick.
    ASSERT_EQ(pushSolid(tile, &site, 2, 16, 12, colours[0], 20240131, 120000), 0);
    tile->tick();
    EXPECT_EQ(paintedColour(), QColor(colours[0]));
    // Then each one with and without its tick before a paint.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pushSolid(tile, &site, 2, 16, 12, colours[i], 20240131, 120000 + i), 0);
        if (i == 2)
            tile->tick();
        const QColor painted = paintedColour();
        const std::vector<qint64> told = lastTold();
        ASSERT_EQ(told.size(), 4u);
        const int toldIndex = int(told[2] - 120000);
        ASSERT_TRUE(toldIndex >= 0 && toldIndex < 4) << told[2];
        EXPECT_EQ(painted, QColor(colours[toldIndex]))
            << "painted " << painted.name().toStdString() << ", the site was told of picture " << toldIndex;
    }
}

} // namespace tile_pictures_test
