// The PTZ pad: direction codes on press and release, the hot part of a
// direction button and its pictures, the icon size rule, and presses between
// the buttons.

#include "FakeTile.h"
#include "OCPTZPanel.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

namespace ptz_pad_test {

using overlaytest::OverlayTest;

namespace {

// Builds a fresh tile and pad for each test and drives the pad with hand-made events. Those go
// through sendEvent, which returns only after the handlers have run, so a test can check the
// result on the next line without waiting.
class PtzPad : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        makePad();
    }

    // Tests call this again after changing g_configuration, to get a pad built under the new
    // settings. The tile goes first, so `pad` must be set anew right after the reset and any
    // button pointer taken earlier must be dropped.
    void makePad()
    {
        tile.reset(new FakeTile);
        tile->resize(480, 270);
        pad = new OCPTZPanel(tile.get());
        pad->setGeometry(0, 0, 300, 300);
        // A request of (0, 0) leaves the size to the pad: a sixth of its smaller side, here 300 /
        // 6 = 50.
        pad->updateIconSize(QSize(0, 0));
        tile->show();
        pad->show();
        QApplication::processEvents(); // lays the buttons out
    }

    // Finds a button by its object name. findChild gives null for an unknown name, so the names in
    // the tests must match the pad's exactly.
    QPushButton *button(const char *name) const
    {
        return pad->findChild<QPushButton *>(QLatin1String(name));
    }

    // A pointer move over `b` at `pos` (in the button), as the window system
    // delivers it: to the button first, then on to the pad.
    static void moveOver(QPushButton *b, QPoint pos)
    {
        // No button is held, so this is a hover. QApplication hands such a move only to widgets
        // that track the mouse, and a widget that ignores it passes it to its parent.
        QMouseEvent move(QEvent::MouseMove, pos, b->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(b, &move);
    }

    // Tells the button that the pointer came in. The position is a fixed dummy, so tests that
    // depend on the place send moveOver() afterwards.
    static void enter(QPushButton *b)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(b, &event);
    }

    static void leave(QPushButton *b)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(b, &event);
    }

    std::unique_ptr<FakeTile> tile;
    // Plain pointer to the pad made on the current tile. It is valid only until that tile is
    // replaced.
    OCPTZPanel *pad = nullptr;
};

} // namespace

TEST_F(PtzPad, PressAndReleaseGiveTheDirectionInOrder)
{
    // The codes run clockwise from up (1) to left-up (8), then zoom in (9) and zoom out (10).
    const std::pair<const char *, int> table[] = {
        {"pbPtzUp", 1},       {"pbPtzRightUp", 2}, {"pbPtzRight", 3},       {"pbPtzRightDown", 4},
        {"pbPtzDown", 5},     {"pbPtzLeftDown", 6}, {"pbPtzLeft", 7},       {"pbPtzLeftUp", 8},
        {"pbPtzPanelZoomIn", 9}, {"pbPtzPanelZoomOut", 10},
    };
    QSignalSpy spy(pad, &OCPTZPanel::signalPtzSignal);
    for (const auto &entry : table) {
        spy.clear();
        QPushButton *b = button(entry.first);
        ASSERT_NE(b, nullptr) << entry.first;
        b->click(); // pressed, then released
        // The count has to stop the test when it is wrong, because at(1) below would otherwise
        // read past the end of the spy.
        ASSERT_EQ(spy.count(), 2) << entry.first;
        // The arguments are the code, a 1 that is the same for all ten buttons, and true for the
        // press or false for the release.
        EXPECT_EQ(spy.at(0), QVariantList({entry.second, 1, true})) << entry.first;
        EXPECT_EQ(spy.at(1), QVariantList({entry.second, 1, false})) << entry.first;
    }

    // A slot called from anything but a button of the pad emits nothing.
    spy.clear();
    pad->slotPtzPressed();
    pad->slotPtzReleased();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PtzPad, ButtonsSitInAThreeByThreeGridAroundTheZoomColumn)
{
    QPushButton *up = button("pbPtzUp"), *left = button("pbPtzLeft"), *right = button("pbPtzRight");
    QPushButton *down = button("pbPtzDown"), *zoomIn = button("pbPtzPanelZoomIn"),
                *zoomOut = button("pbPtzPanelZoomOut");
    // geometry() is relative to the parent, so these comparisons mean something only while the
    // buttons are children of the same widget.
    EXPECT_LT(up->geometry().bottom(), zoomIn->geometry().top());
    // bottom() is the last row inside a widget, so this accepts buttons that touch. If zoom in
    // covers rows 100 to 149 and zoom out starts at 150, the test is 149 < 151.
    EXPECT_LT(zoomIn->geometry().bottom(), zoomOut->geometry().top() + 1);
    EXPECT_LT(zoomOut->geometry().bottom(), down->geometry().top());
    EXPECT_LT(left->geometry().right(), zoomIn->geometry().left());
    EXPECT_LT(zoomIn->geometry().right(), right->geometry().left());
    EXPECT_LT(button("pbPtzLeftUp")->geometry().right(), up->geometry().left());
    EXPECT_LT(up->geometry().right(), button("pbPtzRightUp")->geometry().left());
    for (QPushButton *b : pad->findChildren<QPushButton *>()) {
        EXPECT_TRUE(b->isFlat());
        EXPECT_TRUE(b->text().isEmpty());
        // Without tracking, a button would get moves only while a mouse button is held, and the
        // hot flag could not follow a hovering pointer.
        EXPECT_TRUE(b->hasMouseTracking());
    }
}

TEST_F(PtzPad, HotFlagFollowsTheHalfTheArrowPointsInto)
{
    struct Case {
        const char *button;
        // For a button 80 wide, the 7 in {7, 4} gives x = 80 * 7 / 8 = 70. One point lies in the
        // half or corner the arrow points to, the other outside it.
        QPoint hot, cold; // in fractions of 8 of the button's size
    };
    const Case cases[] = {
        {"pbPtzUp", {4, 1}, {4, 7}},        {"pbPtzDown", {4, 7}, {4, 1}},
        {"pbPtzLeft", {1, 4}, {7, 4}},      {"pbPtzRight", {7, 4}, {1, 4}},
        {"pbPtzLeftUp", {1, 1}, {6, 1}},    {"pbPtzRightUp", {7, 1}, {7, 6}},
        {"pbPtzLeftDown", {1, 7}, {1, 2}},  {"pbPtzRightDown", {7, 7}, {2, 7}},
    };
    for (const Case &c : cases) {
        QPushButton *b = button(c.button);
        const QSize s = b->size();
        // The points come from integer division by 8. Above 8 pixels, neighbouring eighths fall on
        // different pixels, so hot and cold points stay apart.
        ASSERT_GT(s.width(), 8) << c.button;
        enter(b);
        moveOver(b, QPoint(s.width() * c.hot.x() / 8, s.height() * c.hot.y() / 8));
        EXPECT_TRUE(pad->isHot()) << c.button;
        moveOver(b, QPoint(s.width() * c.cold.x() / 8, s.height() * c.cold.y() / 8));
        EXPECT_FALSE(pad->isHot()) << c.button;
        // Ends the hover before the next button's turn, as a real pointer would when it moves on.
        leave(b);
    }

    // Bounds are inclusive: the middle line of the up button still counts.
    QPushButton *up = button("pbPtzUp");
    enter(up);
    // In a button 80 high, y = 40 is still hot and y = 41 is not.
    moveOver(up, QPoint(up->width() / 2, up->height() / 2));
    EXPECT_TRUE(pad->isHot());
    moveOver(up, QPoint(up->width() / 2, up->height() / 2 + 1));
    EXPECT_FALSE(pad->isHot());
}

TEST_F(PtzPad, DirectionPictureChangesOneMoveLateAndGoesOnLeave)
{
    const QString plain = QStringLiteral(":/ORVA/images/ptz/ptz_up.png");
    const QString hot = QStringLiteral(":/ORVA/images/ptz/ptz_up_p.png");
    const QString pressed = QStringLiteral(":/ORVA/images/ptz/ptz_up_press.png");
    SKIP_WITHOUT_PICTURE(hot);
    QPushButton *up = button("pbPtzUp");
    // A direction button is blank until the pointer is over it, unlike the zoom buttons.
    EXPECT_TRUE(up->icon().isNull());
    enter(up);
    // The lower point, at three quarters of the height, is cold for the up arrow. The upper one,
    // at a quarter, is hot.
    const QPoint lower(up->width() / 2, up->height() * 3 / 4), upper(up->width() / 2, up->height() / 4);
    moveOver(up, lower);
    EXPECT_TRUE(overlaytest::showsPicture(up->icon(), plain));
    moveOver(up, upper); // the picture still reflects the previous move
    EXPECT_TRUE(overlaytest::showsPicture(up->icon(), plain));
    // The same point again, only to let the picture catch up: the second move made the button hot,
    // and the third one shows it.
    moveOver(up, upper);
    EXPECT_TRUE(overlaytest::showsPicture(up->icon(), hot));

    // A press changes the picture at once, without the one-move delay.
    QMouseEvent press(QEvent::MouseButtonPress, upper, up->mapToGlobal(upper), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(up, &press);
    EXPECT_TRUE(overlaytest::showsPicture(up->icon(), pressed));
    // The pointer is still in the hot half, so the release goes back to the hot picture and not to
    // the plain one.
    QMouseEvent release(QEvent::MouseButtonRelease, upper, up->mapToGlobal(upper), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(up, &release);
    EXPECT_TRUE(overlaytest::showsPicture(up->icon(), hot));

    leave(up);
    EXPECT_TRUE(up->icon().isNull());
}

TEST_F(PtzPad, ZoomButtonNeverLosesItsPicture)
{
    const QString plain = QStringLiteral(":/ORVA/images/ptz/ptz_zoom_in.png");
    const QString hot = QStringLiteral(":/ORVA/images/ptz/ptz_zoom_in_p.png");
    SKIP_WITHOUT_PICTURE(plain);
    QPushButton *zoomIn = button("pbPtzPanelZoomIn");
    EXPECT_TRUE(overlaytest::showsPicture(zoomIn->icon(), plain));
    enter(zoomIn);
    EXPECT_TRUE(overlaytest::showsPicture(zoomIn->icon(), hot));
    // A point near the corner keeps the hot picture: a zoom button has no cold half.
    moveOver(zoomIn, QPoint(2, 2));
    EXPECT_TRUE(overlaytest::showsPicture(zoomIn->icon(), hot));
    leave(zoomIn);
    EXPECT_TRUE(overlaytest::showsPicture(zoomIn->icon(), plain));
}

TEST_F(PtzPad, PicturesComeFromTheSkinFolder)
{
    const QString gray = QStringLiteral(":/ORVA/images/gray/ptz/ptz_left_down_p.png");
    SKIP_WITHOUT_PICTURE(gray);
    g_configuration.skin = 2;
    // The pad from SetUp() was built under the earlier skin, so a new one is needed after the
    // change.
    makePad();
    QPushButton *b = button("pbPtzLeftDown");
    enter(b);
    moveOver(b, QPoint(2, b->height() - 2));
    // The second move at the same hot point is needed because the picture lags one move behind the
    // flag.
    moveOver(b, QPoint(2, b->height() - 2));
    EXPECT_TRUE(overlaytest::showsPicture(b->icon(), gray));
}

TEST_F(PtzPad, DoubleSizeZoomButtonsAreFixed)
{
    g_configuration.iconsize = 1;
    tile.reset(new FakeTile);
    // Built without makePad(), so the sizes checked are the ones the constructor sets, before any
    // updateIconSize() call.
    pad = new OCPTZPanel(tile.get());
    for (const char *name : {"pbPtzPanelZoomIn", "pbPtzPanelZoomOut"}) {
        // Equal minimum and maximum sizes keep the layout from stretching or shrinking the button.
        EXPECT_EQ(button(name)->minimumSize(), QSize(256, 256)) << name;
        EXPECT_EQ(button(name)->maximumSize(), QSize(256, 256)) << name;
        EXPECT_EQ(button(name)->iconSize(), QSize(256, 256)) << name;
    }
    EXPECT_EQ(button("pbPtzUp")->iconSize(), QSize(128, 128));
}

TEST_F(PtzPad, DoubleSizeZoomButtonsShowTheDoubleSizePicture)
{
    g_configuration.iconsize = 1;
    makePad();
    const QString large = QStringLiteral(":/ORVA/images_2x/ptz/ptz_zoom_out_2x.png");
    SKIP_WITHOUT_PICTURE(large);
    EXPECT_TRUE(overlaytest::showsPicture(button("pbPtzPanelZoomOut")->icon(), large, QSize(64, 64)));
}

TEST_F(PtzPad, IconSizeIsASixthOfTheSmallerSide)
{
    // Only the request (0, 0) uses the rule: 240 / 6 = 40, and 100 / 6 = 16 with the rest dropped.
    // Other requests are taken as they are, even a tiny (1, 1) or an oblong (64, 32).
    const struct {
        QSize pad, request, icons;
    } cases[] = {
        {{300, 240}, {0, 0}, {40, 40}},
        {{300, 240}, {1, 1}, {1, 1}},
        {{100, 400}, {0, 0}, {16, 16}},
        {{300, 240}, {64, 32}, {64, 32}},
    };
    for (const auto &c : cases) {
        // resize() does not go below a widget's minimum size, so the minimum is cleared first to
        // let the pad reach each size in the table.
        pad->setMinimumSize(0, 0);
        pad->resize(c.pad);
        pad->updateIconSize(c.request);
        for (QPushButton *b : pad->findChildren<QPushButton *>())
            EXPECT_EQ(b->iconSize(), c.icons) << qPrintable(b->objectName());
    }
    // A pad without size gets empty icons and lays nothing out.
    pad->resize(0, 0);
    pad->updateIconSize(QSize(0, 0));
    EXPECT_EQ(button("pbPtzUp")->iconSize(), QSize(0, 0));
}

TEST_F(PtzPad, PressBetweenTheButtonsStaysOnThePad)
{
    // The pad's layout margin holds no button.
    const QPoint corner(1, 1);
    // If a button lay here, the press would test that button and not the pad.
    ASSERT_EQ(pad->childAt(corner), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, corner, pad->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent passes an ignored mouse press on to the parent, so the tile's counter shows
    // whether the pad let it through.
    QApplication::sendEvent(pad, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(tile->pressesReceived, 0);

    // A widget that does not swallow presses lets them through to the tile.
    QWidget plain(tile.get());
    // Placed at x = 320, clear of the pad, which ends at 300. As a local variable it is destroyed
    // before the tile, so the tile does not delete it as a child.
    plain.setGeometry(320, 0, 50, 50);
    QMouseEvent other(QEvent::MouseButtonPress, corner, plain.mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plain, &other);
    // This also shows that the tile does count presses, which gives the zero above its meaning.
    EXPECT_EQ(tile->pressesReceived, 1);
}

} // namespace ptz_pad_test
