// The tile contract: the factory, index bounds of the getters, the PTZ
// codes and the connections to the frame and the main window.

#include "FakeSite.h"
#include "OCInfoPanel.h"
#include "OCScreenMenu.h"
#include "TileTestSupport.h"
#include "WaitFor.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>

#include <set>

namespace tile_contract_test {

using namespace tiletest;

namespace {

// Runs the contract against one tile type, contractTileType, which is passed on in a single place.
class TileContract : public TileTest
{
protected:
    // Hides the base class's makeTile(), so tests here cannot pick another type by accident. The
    // base version is reachable only by its qualified name.
    NDWidget *makeTile(const QRect &geometry = QRect(0, 0, 320, 240), bool playback = false)
    {
        return TileTest::makeTile(geometry, playback, contractTileType);
    }
};

} // namespace

TEST_F(TileContract, FactoryMakesKnownTypesAndRefusesOthers)
{
    struct Case {
        int type;
        bool made;
    };
    // Types 0 to 2 exist. The refused values lie just below, just above and far above that range.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {-1, false}, {3, false}, {100, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // A made-up address that is only compared, never followed. It shows that a refusal leaves
        // the caller's pointer untouched, which a null start value could not tell from a pointer
        // set to null.
        IDPWidget *sentinel = reinterpret_cast<IDPWidget *>(0x1234);
        IDPWidget *out = sentinel;
        const bool made = createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::DISPLAY_TYPE(c.type), 0, 1);
        EXPECT_EQ(made, c.made);
        if (!c.made) {
            EXPECT_EQ(out, sentinel);
            continue;
        }
        ASSERT_NE(out, sentinel);
        EXPECT_EQ(int(out->displayType), c.type);
        // The interface pointer is cast across to the widget side to reach the QObject features
        // used below.
        auto *widget = dynamic_cast<QWidget *>(out);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), frame.get());
        EXPECT_EQ(out->getChannelCount(), 1);
        // A new tile starts suspended and not displayed.
        EXPECT_TRUE(out->isSuspended());
        EXPECT_FALSE(out->isDisplayed());
        // A QPointer turns null when its object dies, so it proves that destroyDPWidget() deletes
        // the tile at once and does not merely clear the caller's pointer.
        QPointer<QWidget> alive(widget);
        EXPECT_TRUE(destroyDPWidget(&out));
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(alive.isNull());
    }
    IDPWidget *none = nullptr;
    // Both a null tile and a null address count as success, so callers can clean up without
    // checking first.
    EXPECT_TRUE(destroyDPWidget(&none));
    EXPECT_TRUE(destroyDPWidget(nullptr));
}

TEST_F(TileContract, GettersAnswerOutOfRangeIndicesWithNothing)
{
    FakeSite site;
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), contractTileType, 1, 2));
    auto *tile = dynamic_cast<NDWidget *>(out);
    // Index -1 sets the site and channel for all the tile's places: indices 0 and 1 both answer
    // channel 7 below.
    EXPECT_TRUE(tile->setSite(&site, 7, -1));
    // The tile has two places, so index 2 is refused. The checks for channel 7 also show that the
    // refused call changed nothing.
    EXPECT_FALSE(tile->setSite(&site, 5, 2));
    CHANNEL_DB_ITEM row;
    row.name = "Gate";
    // Only place 0 gets a row, so getChannelInfo() must fail for index 1 although that index is in
    // range.
    tile->setChannelInfo(row, 0);
    int date = 0, time = 0;
    // Covers both valid indices and one step outside at either end.
    for (int index : {-1, 0, 1, 2}) {
        SCOPED_TRACE(index);
        const bool valid = index == 0 || index == 1;
        EXPECT_EQ(tile->getSite(index), valid ? &site : nullptr);
        EXPECT_EQ(tile->getChannel(index), valid ? 7 : -1);
        // Succeeds for a valid index even though no picture has been pushed yet.
        EXPECT_EQ(tile->getFrameDateAndTime(date, time, index), valid);
        CHANNEL_DB_ITEM got;
        EXPECT_EQ(tile->getChannelInfo(got, index), index == 0);
    }
    // The row's name has become text 1 of the top bar.
    EXPECT_EQ(tile->getTopText(1), QStringLiteral("Gate"));
    EXPECT_EQ(tile->removeChannel(&site, 7), 0);
    // Removing the channel puts the place back to -1, the same answer as for an index out of
    // range.
    EXPECT_EQ(tile->getChannel(0), -1);
    destroyDPWidget(&out);
}

TEST_F(TileContract, FrameDateTimeRefusesDatesUpTo19700100)
{
    FakeSite site;
    NDWidget *tile = makeTile();
    tile->setSite(&site, 0, 0);
    // Dates are written as yyyymmdd and times as hhmmss, so 10203 is 01:02:03. The day 00 makes
    // this the last value before the first real day of 1970.
    ASSERT_EQ(pushSolid(tile, &site, 0, 8, 8, Qt::red, 19700100, 10203), 0);
    QDateTime when;
    int date = 0, time = 0;
    EXPECT_FALSE(tile->getFrameDateTime(when, 0));
    // The plain numbers are still handed out; only the conversion to a QDateTime is refused.
    EXPECT_TRUE(tile->getFrameDateAndTime(date, time, 0));
    EXPECT_EQ(date, 19700100);
    EXPECT_EQ(time, 10203);
    showPictures(tile);
    ASSERT_EQ(pushSolid(tile, &site, 0, 8, 8, Qt::red, 19700101, 10203), 0);
    ASSERT_TRUE(tile->getFrameDateTime(when, 0));
    // One day number higher is accepted, which fixes the limit exactly.
    EXPECT_EQ(when, QDateTime(QDate(1970, 1, 1), QTime(1, 2, 3)));
}

TEST_F(TileContract, PtzDirectionsGiveTheirStartAndStopCodes)
{
    // The usual stub main window has no slotPtzControl, so this test brings its own. It is
    // declared before the tile is made and outlives it.
    PtzMainWindow ptzWindow;
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, &ptzWindow, frame.get(), contractTileType, 0, 1));
    FakeSite site;
    // Channel 4 is the first number of every recorded pair; the speed 3 passed below does not show
    // up in them.
    out->setSite(&site, 4, 0);
    // The stop code is the start code plus one: direction 1 gives 4 and then 5. Directions 0 and
    // 11 lie outside 1 to 10 and share the start code 37.
    const int start[] = {37, 4, 10, 2, 14, 6, 12, 0, 8, 16, 18, 37};  // directions 0..11
    for (int direction = 0; direction <= 11; ++direction) {
        SCOPED_TRACE(direction);
        ptzWindow.commands.clear();
        out->slotPtzSignal(direction, 3, true);
        out->slotPtzSignal(direction, 3, false);
        // The OpenGL tile sends the stop a moment later.
        EXPECT_TRUE(testsupport::waitFor([&] { return ptzWindow.commands.size() >= 2; }));
        // The wait ends at two or more commands; this makes sure there were exactly two before
        // they are read by index.
        ASSERT_EQ(ptzWindow.commands.size(), 2);
        EXPECT_EQ(ptzWindow.commands[0], qMakePair(4, start[direction]));
        EXPECT_EQ(ptzWindow.commands[1], qMakePair(4, start[direction] + 1));
    }
    destroyDPWidget(&out);
}

TEST_F(TileContract, SignalsReachTheFrameAndTheMainWindow)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240), true);
    // Creating the tile may already have called the frame, so the record starts here.
    frame->calls.clear();
    tile->setEndOfData(true);
    tile->slotAnalysisClicked(true);
    tile->slotPanelClicked();
    tile->slotRefresh();
    tile->slotShowHideTimer();
    // The delayed enter counts only with the cursor still over the tile.
    QCursor::setPos(tile->mapToGlobal(tile->rect().center()));
    tile->slotEnterTimer();
    // One entry per call above, in the same order. slotRefresh() reports a resize with the point
    // (-1, -1), and the bools appear as 1 or 0.
    EXPECT_EQ(frame->calls, (QStringList{"slotWidgetEndOfData(1)", "slotChannelFuncClicked(1,1)",
                                         "slotWidgetMousePress(0,0)", "slotDPWidgetResized(-1,-1)",
                                         "slotDPWidgetShowHide(1)", "slotWidgetEnterEvent"}));

    // Emitted directly, so this checks the connections to the main window and not the buttons that
    // normally cause the signals.
    emit tile->signalRW();
    emit tile->signalBFrame();
    emit tile->signalPlay();
    emit tile->signalPause();
    emit tile->signalFFrame();
    emit tile->signalFF();
    emit tile->signalBack10Sec();
    emit tile->signalFwd10Sec();
    emit tile->signalVideoRec();
    tile->slotPrintClicked();
    tile->slotCaptureClicked();
    // Play and pause both lead to slotPBPauseContinue, which is why it appears twice in a row.
    EXPECT_EQ(mainWindow->calls,
              (QStringList{"slotPBRW", "slotPBBFrame", "slotPBPauseContinue", "slotPBPauseContinue", "slotPBFFrame",
                           "slotPBFW", "slotPBBack10Sec", "slotPBFwd10Sec", "slotChannelExport", "slotPrintClicked",
                           "slotCaptureClicked"}));
}

TEST_F(TileContract, CloseReachesTheFrameAfterTheButtonHandlerReturns)
{
    NDWidget *tile = makeTile();
    frame->calls.clear();
    tile->slotCloseClicked();
    // The frame may destroy the tile in answer to a close, so the call must not arrive while the
    // tile's own slot is still running.
    EXPECT_FALSE(frame->calls.contains("slotCloseClicked"));
    // Delivers the postponed call.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->calls.contains("slotCloseClicked"));
    EXPECT_EQ(frame->closed, static_cast<IDPWidget *>(tile));
}

TEST_F(TileContract, InformationPanelOpensWithTheChannelAndClosesLater)
{
    FakeSite site;
    site.info.siteName = QStringLiteral("Depot");
    site.info.siteAddress = QStringLiteral("/rec/CH01.ssf");
    NDWidget *tile = makeTile();
    tile->setSite(&site, 2, 0);
    tile->slotInfoClicked(true);
    QPointer<OCInfoPanel> panel = tile->infoPanel();
    ASSERT_FALSE(panel.isNull());
    // The panel counts channels from one, so channel 2 reads "3".
    EXPECT_EQ(panel->field(2), QStringLiteral("3"));
    EXPECT_EQ(panel->field(0), QStringLiteral("Depot"));
    EXPECT_EQ(panel->field(1), QStringLiteral("/rec/CH01.ssf"));
    tile->slotInfoClicked(true);
    EXPECT_EQ(tile->infoPanel(), panel.data()) << "a second open keeps the panel";
    tile->slotInfoClicked(false);  // as from the panel's own close button
    // The tile forgets the panel at once, while the object lives on until the event loop deletes
    // it.
    EXPECT_EQ(tile->infoPanel(), nullptr);
    EXPECT_FALSE(panel.isNull()) << "not deleted inside its own signal";
    // Deferred deletes are named explicitly because processEvents() may leave them waiting when no
    // event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(TileContract, LargerThanMinimumUsesTheTilesOwnMinimum)
{
    NDWidget *tile = makeTile(QRect(0, 0, 700, 500));
    // Passing true also requires the tile to be showing; false looks at the size alone, as the
    // last two checks show.
    EXPECT_TRUE(tile->isLargerThanMinimum(true));
    tile->minimumTileWidth = 700;  // the frame may raise it
    // The width must be greater than the minimum: 700 against 700 is not enough.
    EXPECT_FALSE(tile->isLargerThanMinimum(false));
    tile->minimumTileWidth = 640;
    tile->requestHide();
    EXPECT_FALSE(tile->isLargerThanMinimum(true));
    EXPECT_TRUE(tile->isLargerThanMinimum(false));
}

// A tile too narrow for the D-Zoom, print and capture buttons (a 64-channel
// page) offers them, and "Information", in the drop-down of its button row,
// whether the row comes with the pointer or with Alt+I; the information panel
// then names the recording.
TEST_F(TileContract, ANarrowTilesRowOffersInformationInItsDropDown)
{
    FakeSite site;
    site.info.siteName = QStringLiteral("CH01_20240131_120000.ssf");
    site.info.siteAddress = QStringLiteral("/rec/sixtyfour/CH01_20240131_120000.ssf");
    NDWidget *tile = makeTile(QRect(0, 0, 115, 70), true);
    tile->setSite(&site, 0, 0);
    tile->setTopText(1, QStringLiteral("Cam1")); // the camera name, as the page sets it
    tile->toggleTopButtonRow(); // Alt+I
    QCoreApplication::processEvents();
    auto *dropDown = tile->findChild<QPushButton *>(QStringLiteral("pbMenuDropDown"));
    ASSERT_NE(dropDown, nullptr);
    EXPECT_FALSE(dropDown->isHidden()) << "no drop-down on a 115-pixel tile";
    // isHidden() tells whether this button itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(tile->findChild<QPushButton *>(QStringLiteral("pbMenuZoom"))->isHidden());
    ASSERT_NE(dropDown->menu(), nullptr);
    QAction *information = nullptr;
    // The entry is found by its visible text, so renaming it in the menu makes the check below
    // fail.
    for (QAction *action : dropDown->menu()->actions())
        if (action->text() == QStringLiteral("Information"))
            information = action;
    ASSERT_NE(information, nullptr);
    // Has the same effect as choosing the entry with the mouse, without opening the menu, which
    // would block the test.
    information->trigger();
    ASSERT_NE(tile->infoPanel(), nullptr);
    EXPECT_EQ(tile->infoPanel()->field(1), site.info.siteAddress);
    EXPECT_EQ(tile->infoPanel()->field(2), QStringLiteral("1"));
    EXPECT_EQ(tile->infoPanel()->field(3), QStringLiteral("Cam1")) << "a recording's camera name";

    // Widened under its row, the tile shows the buttons again.
    tile->resize(480, 270);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropDown->isHidden());
    EXPECT_FALSE(tile->findChild<QPushButton *>(QStringLiteral("pbMenuZoom"))->isHidden());
}

namespace {

// The open panel as a user sees it: shown, at least its natural size, inside
// the widget that holds it, every label at its full size.
void expectPanelWhole(OCInfoPanel *panel)
{
    // A failed ASSERT leaves only this function. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a bad panel.
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(panel->parentWidget(), nullptr);
    EXPECT_TRUE(panel->parentWidget()->rect().contains(panel->geometry()))
        << "cut by its holder: " << panel->geometry().x() << "," << panel->geometry().y() << " "
        << panel->width() << "x" << panel->height();
    // The natural size is capped by the maximum, because the panel cannot grow beyond that even if
    // its contents ask for more.
    const QSize natural = panel->sizeHint().boundedTo(panel->maximumSize());
    EXPECT_GE(panel->width(), natural.width());
    EXPECT_GE(panel->height(), natural.height());
    auto *group = panel->findChild<QWidget *>(QStringLiteral("gbChannelInformation"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isVisible());
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // A hidden label may never have been laid out, so its size says nothing.
        if (!label->isVisible())
            continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << qPrintable(label->objectName()) << " is squeezed";
        EXPECT_GE(label->height(), label->sizeHint().height()) << qPrintable(label->objectName()) << " is squeezed";
    }
}

} // namespace

// A tile too small for the information panel (a 64-tile page) shows it over
// the page beside the tile, right of it or, at the page's right edge, left of
// it, inside the page; it goes with the tile's hiding and closing.
TEST_F(TileContract, AnInformationPanelTooBigForItsTileShowsWholeOverThePageBesideIt)
{
    // Room for eight tiles of 111 x 80 in each direction: 8 * 111 = 888 and 8 * 80 = 640.
    frame->resize(890, 640);
    const struct {
        const char *where;
        QRect tile;
        bool rightOfTile;
    } cases[] = {
        {"top left", QRect(0, 0, 111, 80), true},
        {"right edge", QRect(890 - 111, 80, 111, 80), false},
        {"bottom right", QRect(890 - 111, 640 - 80, 111, 80), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        FakeSite site;
        site.info.siteName = QStringLiteral("CH01_20240131_120000.ssf");
        site.info.siteAddress = QStringLiteral("/rec/sixtyfour/CH01.ssf");
        NDWidget *tile = makeTile(c.tile, true);
        tile->setSite(&site, 0, 0);
        tile->slotInfoClicked(true);
        QCoreApplication::processEvents();
        QPointer<OCInfoPanel> panel = tile->infoPanel();
        ASSERT_FALSE(panel.isNull());
        ASSERT_NO_FATAL_FAILURE(expectPanelWhole(panel));
        // Inside the tile the panel would be clipped to 111 x 80. As a child of the frame it can
        // be larger than its tile, and the two geometries can be compared directly.
        EXPECT_EQ(panel->parentWidget(), frame.get()) << "not over the page";
        EXPECT_FALSE(panel->geometry().intersects(tile->geometry())) << "over its own tile";
        // right() is the last column inside a rectangle. The tile at x = 0 ends at 110, so the
        // panel starts at 111; for the tile at 779 the panel must end at 778.
        if (c.rightOfTile)
            EXPECT_EQ(panel->x(), tile->geometry().right() + 1);
        else
            EXPECT_EQ(panel->geometry().right(), tile->x() - 1);
        // Its texts are painted: more than the background shows there.
        const QImage shown = frame->grab(panel->geometry()).toImage();
        // A panel with only a background and a border would give very few colours, while painted
        // text adds many shades.
        std::set<QRgb> colours;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                colours.insert(shown.pixel(x, y));
        EXPECT_GT(colours.size(), 4u) << "an empty panel";
        if (c.rightOfTile)
            overlaytest::saveScreenshot(frame.get(), QStringLiteral("info_panel_small_tile.png"));

        tile->requestHide();
        EXPECT_FALSE(panel->isVisible()) << "outlives its tile's showing";
        tile->requestShow();
        // The panel returns with the tile and need not be opened again.
        EXPECT_TRUE(panel->isVisible());
        // A press on a tile partly under the panel raises that tile, not
        // over the panel.
        const QRect p = panel->geometry();
        // Centres the neighbour on the panel's outer edge, give or take a pixel, so that about
        // half of it is covered and the other half can be pressed.
        NDWidget *neighbour =
            makeTile(QRect(c.rightOfTile ? p.right() - 55 : p.left() - 56, p.top() + 10, 111, 80));
        neighbour->raise();
        // Puts the panel on top before the press, so that only the press itself can change the
        // order.
        panel->raise();
        const QPoint overNeighbour = neighbour->geometry().center() + QPoint(c.rightOfTile ? -20 : 20, 0);
        // Both points are checked first: one must lie under the panel, the other must be free of
        // it, or the press would prove nothing.
        ASSERT_TRUE(p.contains(overNeighbour));
        const QPoint outsidePanel = c.rightOfTile ? QPoint(neighbour->width() - 4, 40) : QPoint(4, 40);
        ASSERT_FALSE(panel->geometry().contains(neighbour->mapTo(frame.get(), outsidePanel)));
        // The right button: a left press here would count as the second
        // of a double click by the fixture's still clock.
        QMouseEvent press(QEvent::MouseButtonPress, outsidePanel, neighbour->mapToGlobal(outsidePanel),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(neighbour, &press);
        QWidget *shownThere = frame->childAt(overNeighbour);
        // childAt() returns the innermost widget, which may be a label inside the panel, so
        // descendants count too.
        EXPECT_TRUE(shownThere == panel || panel->isAncestorOf(shownThere)) << "the pressed tile covers the panel";
        IDPWidget *other = neighbour;
        ASSERT_TRUE(destroyDPWidget(&other));

        IDPWidget *closing = tile;
        ASSERT_TRUE(destroyDPWidget(&closing));
        // The panel's parent is the frame, so deleting the tile does not remove it by Qt
        // ownership; the tile has to see to that itself.
        EXPECT_TRUE(panel.isNull()) << "outlives its tile";
    }
}

// On a tile that holds it, the panel shows inside and stays where it is while
// the pointer brings and takes the playback bar and the button row (it used
// to sit in the tile's layout and jump up with the playback bar).
TEST_F(TileContract, AnInformationPanelStaysPutWhileTheHoverBarsComeAndGo)
{
    FakeSite site;
    NDWidget *tile = makeTile(QRect(0, 0, 480, 400), true);
    tile->setSite(&site, 0, 0);
    tile->slotInfoClicked(true);
    QCoreApplication::processEvents();
    QPointer<OCInfoPanel> panel = tile->infoPanel();
    ASSERT_NO_FATAL_FAILURE(expectPanelWhole(panel));
    // With enough room the panel is a child of the tile, so the geometry saved next is relative to
    // the tile.
    EXPECT_EQ(panel->parentWidget(), tile);
    const QRect before = panel->geometry();

    overlaytest::sendMouse(tile, QEvent::MouseMove, QPoint(240, 330), Qt::NoButton);
    tile->topBar()->setButtonRowVisible(true);
    QCoreApplication::processEvents();
    // Unless the bar really shows, an unchanged panel position would prove nothing.
    ASSERT_TRUE(tile->playbackBar() && tile->playbackBar()->isVisible());
    EXPECT_EQ(panel->geometry(), before) << "moved when the bars came";
    overlaytest::saveScreenshot(tile, QStringLiteral("info_panel_hovered_tile.png"));

    // Sent by hand, so the result does not depend on where the real cursor is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    QCoreApplication::processEvents();
    ASSERT_FALSE(tile->playbackBar()->isVisible());
    EXPECT_EQ(panel->geometry(), before) << "moved when the bars went";
    // Staying in place is not enough: the panel must also keep its full size once the bars are
    // gone.
    ASSERT_NO_FATAL_FAILURE(expectPanelWhole(panel));
}

} // namespace tile_contract_test
