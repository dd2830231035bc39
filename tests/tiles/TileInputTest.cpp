// Input of the painter tile: the double-click rule, wheel zoom, PTZ
// directions, border resizing and the animations' end rectangles.

#include "FakeSite.h"
#include "OCScreenMenu.h"
#include "TileTestSupport.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QPropertyAnimation>
#include <QTest>
#include <QWheelEvent>

namespace tile_input_test {

using namespace tiletest;

namespace {

// Drives a painter tile with synthetic mouse, wheel and enter events and checks two things: the
// tile's own state, and the calls the parent frame recorded. The press helper sets a fake clock
// before each press, so the double-click tests choose exact gaps instead of sleeping. Wheel and
// drag tests read the pan and scale in the tile's logic object, while animation tests jump the
// animation's clock to its end. The hover tests place the real cursor and call the enter timer's
// slot by hand. Tests that count calls clear the frame's record after the tile is built, so
// earlier calls stay out.
class TileInput : public TileTest
{
protected:
    NDWidget *makeTile(const QRect &geometry = QRect(0, 0, 320, 240), bool playback = false)
    {
        return TileTest::makeTile(geometry, playback, contractTileType);
    }
    // The clock is set before the event is sent, because the tile must see the new time while it
    // handles the press. It stays at that value afterwards, so a following release happens at the
    // same time as its press.
    void press(QWidget *tile, qint64 atMs, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        clockMs = atMs;
        QTest::mousePress(tile, Qt::LeftButton, modifiers, QPoint(100, 100));
    }
    void release(QWidget *tile) { QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100)); }

    // One wheel turn at `pos` (tile coordinates).
    void wheel(QWidget *tile, QPoint pos, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               int pixelDelta = 0)
    {
        // The angle and pixel steps are both vertical and independent of each other. With
        // pixelDelta left at 0 only the angle speaks, as with an ordinary wheel; a non-zero value
        // adds the fine step that some devices report.
        QWheelEvent event(QPointF(pos), QPointF(tile->mapToGlobal(pos)), QPoint(0, pixelDelta), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tile, &event);
    }

    // The zoomed picture still covers the whole tile.
    static void expectCovers(NDWidget *tile)
    {
        // Pan is the picture's left or top edge in tile coordinates and pan plus base size times
        // scale is the opposite edge. At 2x on a 320 wide tile with pan -320 the right edge is
        // -320 + 640 = 320, just enough. The 0.01 allows for float rounding on the far edges only.
        const TileLogic &l = tile->logic();
        EXPECT_LE(l.panX, 0.0f);
        EXPECT_LE(l.panY, 0.0f);
        EXPECT_GE(l.panX + l.baseWidth * l.scaleX, l.baseWidth - 0.01f);
        EXPECT_GE(l.panY + l.baseHeight * l.scaleY, l.baseHeight - 0.01f);
        EXPECT_GE(l.scaleX, 1.0f);
        EXPECT_GE(l.scaleY, 1.0f);
    }

    int presses() const { return frame->count("slotWidgetMousePress"); }
    int releases() const { return frame->count("slotWidgetMouseRelease"); }
    int doubles() const { return frame->count("slotDoubleClickOnView"); }
};

} // namespace

TEST_F(TileInput, TwoPressesWithin600MsAreADoubleClick)
{
    struct Case {
        qint64 gap;
        int presses, doubles, releases;
    };
    // The limit is exclusive: a gap of 599 ms pairs the presses, 600 ms does not. In the paired
    // case the second press is reported as a double click instead of a press, and its release is
    // not reported, hence 1, 1, 1 against 2, 0, 2.
    for (const Case &c : {Case{599, 1, 1, 1}, Case{600, 2, 0, 2}}) {
        SCOPED_TRACE(c.gap);
        NDWidget *tile = makeTile();
        // Starting 5 s past the current clock keeps the first press clear of any press made before
        // it, so only the gap under test can form a pair.
        const qint64 t0 = clockMs + 5000;
        frame->calls.clear();
        press(tile, t0);
        release(tile);
        press(tile, t0 + c.gap);
        release(tile);
        EXPECT_EQ(presses(), c.presses);
        EXPECT_EQ(doubles(), c.doubles);
        EXPECT_EQ(releases(), c.releases);
        delete tile;
    }
}

// The gap is measured from the previous press, even one that was itself a double click or
// swallowed. The press at 800 is 800 ms after the first but only 500 ms after the one at 300, so
// it is dropped. The press at 1400 is exactly 600 ms after the dropped one and counts again.
TEST_F(TileInput, PressesFollowingADoubleClickAreSwallowedUntil600MsPass)
{
    NDWidget *tile = makeTile();
    const qint64 t0 = clockMs + 5000;
    frame->calls.clear();
    press(tile, t0);
    release(tile);
    press(tile, t0 + 300);   // double click
    release(tile);
    press(tile, t0 + 800);   // within 600 ms of the previous press: nothing
    release(tile);
    EXPECT_EQ(presses(), 1);
    EXPECT_EQ(doubles(), 1);
    EXPECT_EQ(releases(), 1);
    press(tile, t0 + 1400);  // 600 ms after the previous press: ordinary again
    release(tile);
    EXPECT_EQ(presses(), 2);
    EXPECT_EQ(doubles(), 1);
    EXPECT_EQ(releases(), 2);
}

TEST_F(TileInput, ASystemDoubleClickSendsOneSignalAndEatsItsRelease)
{
    // Mode 0 is a plain tile, 1 has digital zoom on and 2 has PTZ on. The double click must be
    // reported the same way in all three, although zoom and PTZ give the left button other work.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        NDWidget *tile = makeTile();
        if (mode == 1)
            tile->slotZoomClicked(true);
        if (mode == 2)
            tile->slotPTZClicked(true);
        frame->calls.clear();
        press(tile, clockMs + 5000);
        release(tile);
        // The one release counted below is that of the ordinary press above. The clock is not
        // advanced, so the double click falls at the same time as that press.
        QTest::mouseDClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        EXPECT_EQ(doubles(), 1);
        EXPECT_EQ(releases(), 1) << "the release after the double click is eaten";
        delete tile;
    }
}

TEST_F(TileInput, ControlAndRightButtonReachThePressSignal)
{
    NDWidget *tile = makeTile();
    frame->calls.clear();
    press(tile, clockMs + 5000, Qt::ControlModifier);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    // Without this step the right press would come at the same clock time as the left one, inside
    // the double-click limit.
    clockMs += 5000;
    QTest::mousePress(tile, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    // The first argument of the press follows the Control key and the second the right button.
    // Comparing the whole list also proves the order and that nothing else was sent.
    EXPECT_EQ(frame->calls, (QStringList{"slotWidgetMousePress(1,0)", "slotWidgetMouseRelease(1)",
                                         "slotWidgetMousePress(0,1)"}));
}

// The painter tile's wheel zoom and pan. The OpenGL tile's wheel rotates
// with Control and zooms only when maximised, with its own float transform:
// its rules are tested in gl/, so these are not in the OpenGL list.
#ifndef TILETEST_OPENGL_TILES
TEST_F(TileInput, WheelZoomStaysBetweenOneAndTenTimesAndCoversTheTile)
{
    // Away from the frame's origin: the zoom works in the tile's own coordinates.
    NDWidget *tile = makeTile(QRect(400, 300, 320, 240));
    wheel(tile, QPoint(100, 100), 120);
    EXPECT_FALSE(tile->isDigitalZoom());
    EXPECT_EQ(tile->logic().scaleX, 1.0f) << "no zoom before digital zoom is on";
    tile->slotZoomClicked(true);

    // One turn in multiplies the scale by 1.3 and one turn back by 0.7. From 1.3 the turn back
    // gives 0.91, which would leave part of the tile uncovered, so it is raised to 1 and the pan
    // returns to 0.
    wheel(tile, QPoint(160, 120), 120);
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.3f);
    expectCovers(tile);
    wheel(tile, QPoint(160, 120), -120);
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.0f) << "0.91 is raised to 1";
    EXPECT_EQ(tile->logic().panX, 0.0f);
    expectCovers(tile);

    // Points near the corners and at the centre move the zoom's fixed point about, so the pan is
    // pushed towards different edges and must be held in range after each step.
    const QPoint corners[] = {{5, 5}, {315, 235}, {300, 20}, {160, 120}};
    float largest = 0;
    // Thirty turns are more than needed: 1.3 to the 8th is about 8.16 and to the 9th about 10.60.
    // The limit is tested before a step, not after, so the scale may pass ten once, but never by
    // more than one factor of 1.3.
    for (int i = 0; i < 30; ++i) {
        wheel(tile, corners[i % 4], 120);
        expectCovers(tile);
        largest = std::max(largest, tile->logic().scaleX);
    }
    EXPECT_GT(largest, 10.0f);
    EXPECT_LE(largest, 13.0f + 0.01f) << "no step starts beyond ten times the tile";
    const float before = tile->logic().scaleX;
    wheel(tile, QPoint(160, 120), 120);
    EXPECT_EQ(tile->logic().scaleX, before);

    for (int i = 0; i < 30; ++i) {
        // Every second turn has a positive pixel step with a negative angle. The scale can only
        // come back to 1 if the direction follows the angle, since a doubling on those turns would
        // outweigh the 0.7 of the others.
        wheel(tile, corners[i % 4], -120, Qt::NoModifier, i % 2 ? 300 : 0);
        expectCovers(tile);
    }
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.0f);
    EXPECT_EQ(tile->logic().pictureArea(), QRect(0, 0, 320, 240));
}

// Control alone blocks the zoom, but Control with Shift lets it through. The last turn checks the
// pixel step: 1.3 doubled is 2.6, where the usual factor would give 1.69.
TEST_F(TileInput, WheelWithOnlyControlDoesNotZoom)
{
    NDWidget *tile = makeTile(QRect(400, 300, 320, 240));
    tile->slotZoomClicked(true);
    wheel(tile, QPoint(160, 120), 120, Qt::ControlModifier);
    EXPECT_EQ(tile->logic().scaleX, 1.0f);
    wheel(tile, QPoint(160, 120), 120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.3f);
    wheel(tile, QPoint(160, 120), 120, Qt::NoModifier, 300);
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 2.6f) << "a large pixel step doubles";
}

// Unlike a tile of normal size, a maximised one needs no zoom button: the first turn in switches
// digital zoom on and already scales. The turn that reaches 1 leaves zoom on, and only a further
// turn back switches it off.
TEST_F(TileInput, WheelOnAMaximisedTileSwitchesZoom)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240));
    tile->maximizeNow(QRect(0, 0, 640, 480));
    wheel(tile, QPoint(100, 100), 120);
    EXPECT_TRUE(tile->isDigitalZoom());
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.3f);
    wheel(tile, QPoint(100, 100), -120);
    EXPECT_TRUE(tile->isDigitalZoom());
    EXPECT_FLOAT_EQ(tile->logic().scaleX, 1.0f);
    wheel(tile, QPoint(100, 100), -120);
    EXPECT_FALSE(tile->isDigitalZoom()) << "back at scale 1: the next turn back switches zoom off";
}

TEST_F(TileInput, ZoomedDragPansWithinThePicture)
{
    NDWidget *tile = makeTile(QRect(400, 300, 320, 240));
    tile->slotZoomClicked(true);
    // The point under the pointer stays in place, so the pan becomes 160 - 2 * 160 = -160 across
    // and 120 - 2 * 120 = -120 down.
    wheel(tile, QPoint(160, 120), 120, Qt::NoModifier, 300);  // 2x around the centre
    EXPECT_EQ(tile->logic().pictureArea(), QRect(-160, -120, 640, 480));
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Moving 300 pixels right and down would put the pan at 140 and 180, leaving a gap at the left
    // and top, so both stop at 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 400), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &move);
    EXPECT_EQ(tile->logic().panX, 0.0f);
    EXPECT_EQ(tile->logic().panY, 0.0f);
    // The other way the pan stops where the picture's far edge meets the tile's: 320 - 640 = -320
    // and 240 - 480 = -240.
    QMouseEvent back(QEvent::MouseMove, QPointF(-600, -600), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &back);
    EXPECT_EQ(tile->logic().panX, -320.0f);
    EXPECT_EQ(tile->logic().panY, -240.0f);
    tile->slotZoomClicked(false);
    EXPECT_EQ(tile->logic().pictureArea(), QRect(0, 0, 320, 240));
}
#endif

TEST_F(TileInput, PtzPositionsFollowTheSectors)
{
    const QRect r(0, 0, 200, 100);  // centre (100, 50)
    struct Case {
        QPoint point;
        int mode;
        int direction;
        int speed;  // -1: unchanged
    };
    // Directions run clockwise from 1 at the top to 8 at the top left, with 0 for none. Around the
    // centre there is a dead spot: 4 pixels to the right gives nothing, 5 gives direction 3 at
    // speed 1. Speed grows with distance, as 10 pixels up gives 2 and the top edge gives 5. Modes
    // 0 and 2 yield no direction for the points tried here.
    const Case cases[] = {
        {{100, 50}, 1, 0, -1},  {{100, 0}, 1, 1, 5},    {{100, 100}, 1, 5, 5},  {{200, 50}, 1, 3, 5},
        {{0, 50}, 1, 7, 5},     {{150, 0}, 1, 2, 4},    {{150, 100}, 1, 4, 4},  {{50, 100}, 1, 6, 4},
        {{50, 0}, 1, 8, 4},     {{100, 40}, 1, 1, 2},   {{104, 50}, 1, 0, -1},  {{104, 50}, 0, 0, -1},
        {{105, 50}, 1, 3, 1},   {{105, 50}, 0, 0, -1},  {{100, 0}, 2, 0, -1},   {{100, 46}, 1, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("(%1,%2) mode %3").arg(c.point.x()).arg(c.point.y()).arg(c.mode).toStdString());
        // The speed is passed in and out. 9 is larger than any speed in the table, so a value left
        // alone cannot be mistaken for one that was computed.
        int speed = 9;
        EXPECT_EQ(TileLogic::ptzPos(r, c.point, speed, c.mode), c.direction);
        EXPECT_EQ(speed, c.speed < 0 ? 9 : c.speed);
        int none = 0;
        TileLogic::ptzPos(r, c.point, none, c.mode);
        EXPECT_EQ(none, 0) << "speed 0 on entry stays 0";
    }
    // Half of a height of 1 is 0 in whole numbers, so there is no vertical distance to measure
    // against and the answer must be no direction.
    int speed = 1;
    EXPECT_EQ(TileLogic::ptzPos(QRect(0, 0, 200, 1), QPoint(0, 0), speed, 1), 0) << "no half height";
}

TEST_F(TileInput, PtzModePressAndReleaseSendStartAndStop)
{
    PtzMainWindow ptzWindow;
    IDPWidget *out = nullptr;
    // This tile gets its own main window, which records the PTZ commands, instead of the one the
    // fixture's makeTile uses. It is therefore also destroyed by hand at the end, while the window
    // and the site still exist.
    ASSERT_TRUE(createDPWidget(&out, &ptzWindow, frame.get(), contractTileType, 0, 1));
    auto *tile = dynamic_cast<NDWidget *>(out);
    tile->setGeometry(0, 0, 200, 100);
    FakeSite site;
    tile->setSite(&site, 3, 0);
    tile->slotPTZClicked(true);
    ASSERT_NE(tile->ptzPanel(), nullptr);
    EXPECT_TRUE(tile->isBottomItemVisible(1));
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    // The OpenGL tile sends the stop a moment later.
    EXPECT_TRUE(testsupport::waitFor([&] { return ptzWindow.commands.size() >= 2; }));
    // The second number tells start from stop: 0 for the press, 1 for the release. The first is
    // the same in both, so the stop matches the movement that was started.
    EXPECT_EQ(ptzWindow.commands, (QList<QPair<int, int>>{{3, 0}, {3, 1}}));
    tile->slotPTZClicked(false);
    EXPECT_EQ(tile->ptzPanel(), nullptr);
    EXPECT_FALSE(tile->isBottomItemVisible(1));
    destroyDPWidget(&out);
}

TEST_F(TileInput, BorderZonesOfAPlacedTile)
{
    NDWidget *tile = makeTile(QRect(100, 50, 200, 100));
    struct Case {
        QPoint p;
        int zone;
    };
    // Points are in the parent's coordinates, where the tile spans 100 to 300 across and 50 to 150
    // down. Zones 1 to 4 are left, right, top and bottom; 5 to 8 are top left, bottom left, top
    // right and bottom right. The point (110, 60) lies 10 pixels in from both edges and is already
    // inside, so the border is narrower than that inclusive distance.
    const Case cases[] = {{{105, 55}, 5}, {{105, 100}, 1}, {{105, 145}, 6}, {{295, 55}, 7}, {{295, 100}, 2},
                          {{295, 145}, 8}, {{200, 55}, 3},  {{200, 145}, 4}, {{200, 100}, 0}, {{110, 60}, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(tile->getBorderZone(c.p), c.zone) << c.p.x() << "," << c.p.y();
}

TEST_F(TileInput, BorderDragMovesTheEdgesOfItsZone)
{
    // The start-drag distance belongs to the whole application, so the old value is kept and put
    // back at the end. Fixing it at 4 makes the 2 pixel case fall below it on every platform.
    const int dragDistance = QApplication::startDragDistance();
    QApplication::setStartDragDistance(4);
    const QRect g(100, 50, 200, 100);
    struct Case {
        QPoint start;
        QPoint move;
        QRect expected;
    };
    // Right and bottom edges move by the distance dragged: from 298 to 303 adds 5 to the width.
    // Left and top edges jump to the pointer: from 102 to 95 puts the edge at 95, not 93, and the
    // width becomes 300 - 95 = 205. The smallest width is 20, so dragging the left edge far right
    // stops it at 300 - 20 = 280.
    const Case cases[] = {
        {{298, 100}, {5, 0}, {100, 50, 205, 100}},     // right
        {{102, 100}, {-7, 0}, {95, 50, 205, 100}},     // left: the edge goes to the pointer
        {{200, 52}, {0, 9}, {100, 61, 200, 89}},       // top
        {{200, 148}, {0, 6}, {100, 50, 200, 106}},     // bottom
        {{298, 148}, {10, -20}, {100, 50, 210, 80}},   // bottom-right
        {{102, 52}, {-5, -5}, {97, 47, 203, 103}},     // top-left
        {{298, 100}, {-400, 0}, {100, 50, 20, 100}},   // right, never below twice the margin
        {{102, 100}, {400, 0}, {280, 50, 20, 100}},    // left, the right edge stays
        {{200, 100}, {30, 30}, g},                     // middle: nothing
        {{298, 100}, {2, 0}, g},                       // below the start-drag distance
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("from (%1,%2) by (%3,%4)").arg(c.start.x()).arg(c.start.y())
                         .arg(c.move.x()).arg(c.move.y()).toStdString());
        NDWidget *tile = makeTile(g);
        frame->calls.clear();
        const QPoint to = c.start + c.move;
        // The handlers are called directly with positions in the frame's coordinates, not the
        // tile's, matching the coordinates of the zones and of the tile's geometry.
        QMouseEvent down(QEvent::MouseButtonPress, c.start, frame->mapToGlobal(c.start), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        tile->borderDragPress(&down);
        QMouseEvent move(QEvent::MouseMove, to, frame->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        tile->borderDragMove(&move);
        EXPECT_EQ(tile->geometry(), c.expected);
        QMouseEvent up(QEvent::MouseButtonRelease, to, frame->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        tile->borderDragRelease(&up);
        // The frame hears of the release point in every case, including those where the tile was
        // not resized, and the drag zone is cleared so a later move cannot continue this drag.
        EXPECT_EQ(frame->lastResizePoint, to);
        EXPECT_EQ(tile->logic().dragZone, 0);
        delete tile;
    }
    NDWidget *zoomed = makeTile(g);
    zoomed->slotZoomClicked(true);
    QMouseEvent down(QEvent::MouseButtonPress, QPoint(298, 100), frame->mapToGlobal(QPoint(298, 100)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    zoomed->borderDragPress(&down);
    QMouseEvent move(QEvent::MouseMove, QPoint(320, 100), frame->mapToGlobal(QPoint(320, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    zoomed->borderDragMove(&move);
    EXPECT_EQ(zoomed->geometry(), g) << "no resizing while zoomed";
    // Zoom is switched off first so that the block alone can be what stops the second attempt. The
    // same 22 pixel drag is used for both, well past the start distance.
    zoomed->slotZoomClicked(false);
    zoomed->setResizeBlocked(true);
    zoomed->borderDragPress(&down);
    zoomed->borderDragMove(&move);
    EXPECT_EQ(zoomed->geometry(), g) << "no resizing while blocked";
    QApplication::setStartDragDistance(dragDistance);
}

TEST_F(TileInput, AnimationsEndAtTheirRectangles)
{
    const QRect home(100, 100, 200, 150);
    const QRect big(0, 0, 800, 600);
    NDWidget *tile = makeTile(home);
    // Setting the animation's time moves it there at once, without an event loop. Qt limits the
    // time to the total duration, so 200 reaches the end of any animation no longer than that.
    auto finish = [tile] { tile->geometryAnimation()->setCurrentTime(200); };

    tile->animateMaximize(true, big);
    EXPECT_TRUE(tile->isMaximized());
    finish();
    EXPECT_EQ(tile->geometry(), big);
    EXPECT_EQ(tile->getMaximizedRect(), big);
    tile->slotZoomClicked(true);
    // The state changes when the animation starts, not when it ends: maximised and zoom are both
    // off before finish runs. The tile returns to the rectangle it had before, not to the one
    // passed in.
    tile->animateMaximize(false, big);
    EXPECT_FALSE(tile->isMaximized());
    EXPECT_FALSE(tile->isDigitalZoom());
    finish();
    EXPECT_EQ(tile->geometry(), home);

    tile->animateMaximize(true, big);
    finish();
    tile->slotZoomClicked(true);
    tile->animateMaximize(false, QRect());
    EXPECT_EQ(tile->geometry(), home) << "an empty target jumps back at once";
    EXPECT_FALSE(tile->isDigitalZoom());

    const QRect popup(300, 200, 400, 300);
    tile->animatePopup(true, popup);
    EXPECT_TRUE(tile->isPoppedUp());
    finish();
    EXPECT_EQ(tile->geometry(), popup);
    tile->animatePopup(false, popup);
    finish();
    EXPECT_EQ(tile->geometry(), home);
    EXPECT_FALSE(tile->isPoppedUp());

    tile->animateMaximize(true, big);
    // Stopped halfway, the tile neither stays at an in-between size nor completes the growth: it
    // goes back to its home rectangle and is no longer maximised.
    tile->geometryAnimation()->setCurrentTime(100);
    tile->stopAnimation();
    EXPECT_EQ(tile->geometry(), home);
    EXPECT_FALSE(tile->isMaximized());

    tile->maximizeNow(big);
    EXPECT_EQ(tile->geometry(), big);
    EXPECT_TRUE(tile->isMaximized());
    EXPECT_EQ(tile->getMaximizedRect(), big);
}

// A tile moved away from a cursor that stood still (two tiles swapped by a
// drag, the page laid out again after full mode) gets no leave event: its
// hover bars must not be drawn where the cursor no longer is, and the tile
// now under the cursor is the only one to show them.
TEST_F(TileInput, HoverBarsGoWithTheCursorNotWithAMovedTile)
{
    NDWidget *first = makeTile(QRect(0, 0, 320, 240));
    NDWidget *second = makeTile(QRect(330, 0, 320, 240));
    ASSERT_NE(first->topBar(), nullptr);
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself goes on after a
    // cursor that did not move.
    const auto cursorTo = [](QWidget *tile) {
        QCursor::setPos(tile->mapToGlobal(tile->rect().center()));
        QApplication::processEvents();
        ASSERT_TRUE(tile->rect().contains(tile->mapFromGlobal(QCursor::pos()))) << "the platform did not move the cursor";
    };

    // Entered just before the swap: the delayed bars must not follow the tile.
    cursorTo(first);
    QEnterEvent enter(QPointF(160, 120), QPointF(160, 120), QPointF(first->mapToGlobal(QPoint(160, 120))));
    QApplication::sendEvent(first, &enter);
    // The swap happens after the enter event but before the timer's slot runs, with the cursor
    // left standing. The slot must therefore check where the cursor is now rather than rely on the
    // earlier enter.
    first->setGeometry(330, 0, 320, 240);
    second->setGeometry(0, 0, 320, 240);
    first->slotEnterTimer();
    EXPECT_FALSE(first->topBar()->isButtonRowBuilt()) << "bars shown on a tile the cursor is not over";

    // Showing its bars, then moved away: the bars go.
    cursorTo(first);
    QApplication::sendEvent(first, &enter);
    first->slotEnterTimer();
    ASSERT_TRUE(first->topBar()->isButtonRowBuilt());
    first->setGeometry(0, 0, 320, 240);
    second->setGeometry(330, 0, 320, 240);
    cursorTo(second);
    // The cursor is over the second tile, which starts at 330 and is 320 wide, so at 660 the first
    // one is clear of it.
    first->move(660, 0);
    EXPECT_FALSE(first->topBar()->isButtonRowBuilt()) << "bars left on a tile moved from under the cursor";

    // Resized from under the cursor (the end of full mode) likewise.
    cursorTo(second);
    QApplication::sendEvent(second, &enter);
    second->slotEnterTimer();
    ASSERT_TRUE(second->topBar()->isButtonRowBuilt());
    // The cursor stands near (160, 120) in the tile, which lies outside 100 by 80. Below it is
    // centred again in the small tile, and growing to 200 by 160 keeps that point inside.
    second->setGeometry(330, 0, 100, 80);
    EXPECT_FALSE(second->topBar()->isButtonRowBuilt());
    // A tile still under the cursor keeps them.
    cursorTo(second);
    QApplication::sendEvent(second, &enter);
    second->slotEnterTimer();
    second->setGeometry(330, 0, 200, 160);
    EXPECT_TRUE(second->topBar()->isButtonRowBuilt());
}

namespace {
// Eats the leave events of the tiles it watches, as a popup menu can.
class LeaveSwallower : public QObject
{
protected:
    // Returning true stops the event before the tile sees it; other event types pass through.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Leave; }
};
} // namespace

// A popup menu opened over a tile (the page's context menu, the narrow
// tile's drop-down) takes the pointer while it shows; closed with Esc, the
// tile may get no leave when the pointer then goes to another tile or off
// the page. Its bars, which cover the title, must still go with the pointer.
TEST_F(TileInput, HoverBarsGoAfterAMenuOverTheTile)
{
    // The pointer is placed with QCursor::setPos: only the offscreen
    // platform takes that as where the pointer is for these unmapped tiles.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "the pointer is placed only on the offscreen platform";
    struct Case {
        const char *name;
        QSize size;
        bool dropDown;
    };
    for (const Case &c : {Case{"context menu", QSize(320, 240), false},
                          Case{"narrow tile's drop-down", QSize(115, 70), true}}) {
        SCOPED_TRACE(c.name);
        NDWidget *tile = makeTile(QRect(QPoint(0, 0), c.size));
        NDWidget *other = makeTile(QRect(QPoint(c.size.width() + 10, 0), c.size));
        ASSERT_NE(tile->topBar(), nullptr);
        QCursor::setPos(tile->mapToGlobal(tile->rect().center()));
        QApplication::processEvents();
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(tile->mapToGlobal(QPoint(10, 10))));
        QApplication::sendEvent(tile, &enter);
        tile->slotEnterTimer();
        ASSERT_TRUE(tile->topBar()->isButtonRowBuilt());

        // The menu, closed with Esc as soon as it shows.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
        if (c.dropDown) {
            auto *dropDown = tile->findChild<QPushButton *>(QStringLiteral("pbMenuDropDown"));
            ASSERT_NE(dropDown, nullptr);
            ASSERT_FALSE(dropDown->isHidden());
            dropDown->showMenu();
        } else {
            QMenu menu;
            menu.addAction(QStringLiteral("Close"));
            menu.exec(tile->mapToGlobal(tile->rect().center()));
        }
        EXPECT_TRUE(tile->topBar()->isButtonRowBuilt()) << "bars dropped while the pointer is still over the tile";

        // To the other tile, then off the page: no leave reaches the tiles.
        LeaveSwallower swallow;
        // The filters go in only after the menu has closed, so the first part of the test runs
        // with normal event delivery. From here the tiles must find out for themselves that the
        // pointer has gone, which is why the checks wait instead of testing at once.
        tile->installEventFilter(&swallow);
        other->installEventFilter(&swallow);
        QCursor::setPos(other->mapToGlobal(other->rect().center()));
        EXPECT_TRUE(testsupport::waitFor([&] { return !tile->topBar()->isButtonRowBuilt(); }, std::chrono::seconds(10)))
            << "the bars stayed after the pointer went to another tile";
        QApplication::sendEvent(other, &enter);
        other->slotEnterTimer();
        ASSERT_TRUE(other->topBar()->isButtonRowBuilt());
        QCursor::setPos(QPoint(2000, 2000));
        EXPECT_TRUE(testsupport::waitFor([&] { return !other->topBar()->isButtonRowBuilt(); }, std::chrono::seconds(10)))
            << "the bars stayed after the pointer left the page";
        delete tile;
        delete other;
    }
}

} // namespace tile_input_test
