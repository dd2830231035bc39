// The event-alarm ring: its ticks against the duration, its phase, caption
// mode and following its tile. Timer slots are called directly.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

#include "CircleWidget.h"
#include "Configuration.h"
#include "FakeGridHost.h"
#include "TestSupport.h"

namespace circle_widget_test {

namespace {

// Checks an overlay that surrounds a tile, counts down by ticks and then closes itself. Ring is
// the common setup: a page, a host with one tile, the slot holding that tile's id, and the overlay
// as a child of the page. The tests pass the slot's address to followTile, start the ring or its
// caption, and call nextAnimationFrame themselves, so ticks do not depend on the clock.
// ticksUntilClosed counts such calls up to the close signal.
struct Ring {
    Ring()
    {
        page.resize(800, 600);
        host.page = &page;
        tile = host.makeTile();
        tile->rect = QRect(10, 10, 320, 240);
        slot = FakeGridHost::id(tile);
        ring = new CircleWidget(&page);
        ring->setHost(&host);
    }

    // Members are destroyed in reverse order, so the page and its child ring go while the host the
    // ring was given still exists.
    FakeGridHost host;
    QWidget page;
    FakeTile *tile;
    IDPWidget *slot;  // stands for a cell's tile pointer
    CircleWidget *ring;
};

// Ticks until the ring closes; -1 when it is still open after `limit` ticks.
int ticksUntilClosed(CircleWidget *ring, int limit = 100)
{
    // The spy records only signals sent after it is made, so it must exist before the first tick.
    QSignalSpy closed(ring, &CircleWidget::signalCloseCircleWidget);
    for (int tick = 1; tick <= limit; ++tick) {
        ring->nextAnimationFrame();
        if (!closed.isEmpty()) {
            EXPECT_EQ(closed.size(), 1);
            EXPECT_EQ(closed.first().first().value<CircleWidget *>(), ring);
            return tick;
        }
    }
    return -1;
}

} // namespace

TEST(CircleWidget, EachTickCountsThreeHundredMillisecondsAgainstTheDuration)
{
    struct Case {
        int durationMs;
        int closingTick;
    };
    // Ticks come every 200 ms: 3 s close on the twelfth tick, 2.4 s after the start.
    const Case cases[] = {{3000, 12}, {0, 2}, {299, 2}, {300, 3}, {5000, 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.durationMs);
        Ring r;
        r.ring->followTile(&r.slot);
        r.ring->setDuration(c.durationMs);
        r.ring->setRunning(true);
        EXPECT_TRUE(r.ring->isTimerActive());
        // The expected ticks follow duration / 300, rounded down, plus 2: 299 gives 0 + 2 = 2, 300
        // gives 1 + 2 = 3, and 5000 gives 16 + 2 = 18.
        EXPECT_EQ(ticksUntilClosed(r.ring), c.closingTick);
        EXPECT_FALSE(r.ring->isRunning());
        EXPECT_FALSE(r.ring->isTimerActive());
        EXPECT_FALSE(r.ring->isVisible());
        EXPECT_EQ(r.ring->tickCount(), 0);
        EXPECT_EQ(r.ring->currentPhase(), 0);
    }
    EXPECT_EQ(CircleWidget::tickIntervalMs, 200);
}

TEST(CircleWidget, PhaseRunsFromThirtyFiveToOneThirtyFiveAndRoundAgain)
{
    Ring r;
    r.ring->followTile(&r.slot);
    // Long enough that the ring cannot close during the twelve ticks: 100000 / 300 is over 333.
    r.ring->setDuration(100000);
    r.ring->setRunning(true);
    QList<int> phases;
    for (int i = 0; i < 12; ++i) {
        r.ring->nextAnimationFrame();
        phases << r.ring->currentPhase();
    }
    EXPECT_EQ(phases, (QList<int>{35, 45, 55, 65, 75, 85, 95, 105, 115, 125, 135, 35}));
    // A ring that is not running does not move.
    r.ring->setRunning(false);
    r.ring->nextAnimationFrame();
    // Stopping by hand keeps the phase and the tick count, while running out of time sets both to
    // 0.
    EXPECT_EQ(r.ring->currentPhase(), 35);
    EXPECT_EQ(r.ring->tickCount(), 12);
}

TEST(CircleWidget, FollowsItsTile)
{
    Ring r;
    r.ring->followTile(&r.slot);
    // c = 320 / 240 x 40 = 53.33
    EXPECT_EQ(r.ring->geometry(), QRect(-43, -30, 426, 320));
    // The shorter side grows by 40 at both ends and the longer one in proportion: for 200 x 400
    // the height gets 400 / 200 x 40 = 80 at both ends, so 400 becomes 560 and y goes from 50 to
    // -30.
    EXPECT_EQ(CircleWidget::ringGeometry(QRect(100, 50, 200, 400)), QRect(60, -30, 280, 560));
    EXPECT_EQ(CircleWidget::ringGeometry(QRect(0, 0, 300, 300)), QRect(-40, -40, 380, 380));

    // The slot is followed, not the tile: a new tile in the cell is followed next.
    FakeTile *other = r.host.makeTile();
    other->rect = QRect(400, 300, 160, 120);
    r.slot = FakeGridHost::id(other);
    // A null argument keeps the slot given before and reads it again, which is how the new tile is
    // found.
    r.ring->followTile(nullptr);
    // Fractions are cut off: 400 - 53.33 gives 346 and 160 + 106.67 gives 266.
    EXPECT_EQ(r.ring->geometry(), QRect(346, 260, 266, 200));

    // A tile of no size leaves the ring where it is.
    other->rect = QRect(5, 5, 0, 120);
    r.ring->followTile(nullptr);
    EXPECT_EQ(r.ring->geometry(), QRect(346, 260, 266, 200));

    // Caption mode covers the tile exactly.
    other->rect = QRect(400, 300, 160, 120);
    r.ring->setCaption(true, QStringLiteral("Video Loss"));
    r.ring->followTile(nullptr);
    EXPECT_EQ(r.ring->geometry(), QRect(400, 300, 160, 120));

    // An empty cell closes the overlay.
    QSignalSpy closed(r.ring, &CircleWidget::signalCloseCircleWidget);
    r.slot = nullptr;
    r.ring->followTile(nullptr);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(r.ring->isRunning());
    EXPECT_FALSE(r.ring->isCaptionMode());
}

TEST(CircleWidget, CaptionModeDoesNotStartTheTimer)
{
    // The configuration is global and outlives this test, so the colour is put back for the tests
    // that follow.
    const int savedColor = g_configuration.eventalarmColor;
    Ring r;
    g_configuration.eventalarmColor = 1;
    r.ring->setCaption(true, QStringLiteral("No Data"));
    g_configuration.eventalarmColor = savedColor;
    EXPECT_TRUE(r.ring->isRunning());
    EXPECT_TRUE(r.ring->isCaptionMode());
    // A caption counts as running without a timer, so no duration ends it; it goes when setCaption
    // is given false, when its slot empties, or in a paint with video loss off.
    EXPECT_FALSE(r.ring->isTimerActive());
    EXPECT_EQ(r.ring->captionText(), QStringLiteral("No Data"));
    r.ring->setCaption(false, QString());
    EXPECT_FALSE(r.ring->isRunning());

    EXPECT_EQ(CircleWidget::captionFont(199).pointSize(), 18);
    EXPECT_EQ(CircleWidget::captionFont(199).weight(), 63);
    // The step lies at 200: one less still takes the smaller, lighter font.
    EXPECT_EQ(CircleWidget::captionFont(200).pointSize(), 22);
    EXPECT_EQ(CircleWidget::captionFont(200).weight(), 75);
}

TEST(CircleWidget, ColoursBySetting)
{
    struct Case {
        int setting;
        QColor ring, caption;
    };
    // Settings outside 0 to 3, here 4 and -1, fall back to the colours of 0. The ring takes its
    // weaker components and alpha from the arguments 120 and 90; the caption has fixed ones, 70
    // and 180.
    const Case cases[] = {
        {0, QColor(120, 255, 120, 90), QColor(70, 255, 70, 180)},
        {1, QColor(255, 120, 120, 90), QColor(255, 70, 70, 180)},
        {2, QColor(120, 255, 255, 90), QColor(70, 255, 255, 180)},
        {3, QColor(255, 255, 120, 90), QColor(255, 255, 70, 180)},
        {4, QColor(120, 255, 120, 90), QColor(70, 255, 70, 180)},
        {-1, QColor(120, 255, 120, 90), QColor(70, 255, 70, 180)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CircleWidget::ringColor(c.setting, 120, 90), c.ring) << c.setting;
        EXPECT_EQ(CircleWidget::captionColor(c.setting), c.caption) << c.setting;
    }
}

TEST(CircleWidget, AForcedCaptionIsClosedByItsFirstPaintWhenVideoLossIsOff)
{
    const bool saved = g_configuration.videolossDisplay;
    Ring r;
    r.ring->setCaption(true, QStringLiteral("Video Loss"));
    r.ring->followTile(&r.slot);
    QSignalSpy closed(r.ring, &CircleWidget::signalCloseCircleWidget);
    g_configuration.videolossDisplay = true;
    // grab() paints at once, without the event loop, so the effect of the setting can be checked
    // on the next line.
    r.ring->grab();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(r.ring->isRunning());
    g_configuration.videolossDisplay = false;
    r.ring->grab();
    g_configuration.videolossDisplay = saved;
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(r.ring->isRunning());
}

TEST(CircleWidget, ALeftPressHidesTheRingButItsTimeStillEndsIt)
{
    Ring r;
    r.page.show();
    r.ring->followTile(&r.slot);
    r.ring->setDuration(600);
    r.ring->setRunning(true);
    r.ring->show();
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The right press comes first, while the ring is still visible, to show that only the left one
    // hides it.
    QCoreApplication::sendEvent(r.ring, &right);
    EXPECT_TRUE(r.ring->isVisible());
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(r.ring, &left);
    EXPECT_FALSE(r.ring->isVisible());
    EXPECT_TRUE(r.ring->isRunning());
    EXPECT_TRUE(r.ring->isTimerActive());
    // The press used up no time: 600 / 300 + 2 = 4 ticks, as for a visible ring.
    EXPECT_EQ(ticksUntilClosed(r.ring), 4);
}

TEST(CircleWidget, PaintsRingsAroundItsTile)
{
    const int savedColor = g_configuration.eventalarmColor;
    g_configuration.eventalarmColor = 1;
    Ring r;
    r.tile->rect = QRect(120, 100, 320, 240);
    r.ring->followTile(&r.slot);
    r.ring->setAntialiased(true);
    r.ring->setRunning(true);
    // Phase 85 makes the innermost ring (c = 170) strongest.
    for (int i = 0; i < 6; ++i)
        r.ring->nextAnimationFrame();
    // The first tick gives 35 and the next five add 10 each: 35 + 50 = 85.
    ASSERT_EQ(r.ring->currentPhase(), 85);
    QImage image(r.ring->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // A child overlay does not fill its background: the tile shows through.
    r.ring->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    g_configuration.eventalarmColor = savedColor;
    const QString dir = testsupport::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/event-alarm-ring.png"));

    // Innermost ring: height 320 - 80 = 240, width 240 x 426 / 320 = 319, pen 30.
    const QPoint centre(image.width() / 2, image.height() / 2);
    // The ring's top edge lies half its height, 120, above the centre. The 30 wide pen covers 15
    // on both sides of it, so the sample sits in the middle of the stroke.
    const QColor onRing = image.pixelColor(centre.x(), centre.y() - 120);
    EXPECT_GT(onRing.red(), 100);
    EXPECT_LT(onRing.green(), onRing.red() / 2);
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::black));  // the tile shows through
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
}

} // namespace circle_widget_test
