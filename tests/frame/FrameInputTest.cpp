// The page's mouse, keyboard and wheel: selection by click, Ctrl-click and
// area, the long-press mark, double-click maximise and restore, the Delete
// and Alt+I keys, the wheel zoom with its rate limits (on an injected clock),
// the pan, and the large-screen switch at the end of a resize.

#include "Configuration.h"
#include "FakeSite.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "WaitFor.h"
#include "OCDisplayLayout.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frame_input_test {

namespace {

// A page that records the drags it would start instead of running QDrag's
// own event loop.
class InputPage : public OCDisplayFrame
{
public:
    int drags = 0;
    QString lastDragText;

protected:
    void startWidgetDrag(QMouseEvent *) override
    {
        ++drags;
        lastDragText = dragText();
    }
};

// Three tiles of one recording in a 2 x 2 grid; the fourth cell is free.
struct ThreeTiles {
    std::unique_ptr<InputPage> page{new InputPage};
    std::vector<FakeSite *> sites;
    QList<IDPWidget *> tiles;
    qint64 clockMs = 1000000;
    int questions = 0;
    int answer = QMessageBox::No;

    explicit ThreeTiles(int count = 3)
    {
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(800, 600);
        page->clock = [this] { return clockMs; };
        page->messageBox = [this](const QString &, const QString &, int) {
            ++questions;
            return answer;
        };
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), count, QString(),
                              QString());
        // Past the first few, the tiles come a few per turn of the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return !page->isOpening(); }));
        page->relocateWidgets();
        tiles = page->widgets();
        // The page took the real time at construction: the injected clock
        // goes on from there.
        clockMs = QDateTime::currentMSecsSinceEpoch();
        // The tiles tell a double click by the same clock.
        for (IDPWidget *tile : tiles)
            if (auto *nd = dynamic_cast<NDWidget *>(tile))
                nd->logic().setClock([this] { return clockMs; });
    }
    // A click on the tile itself, well apart from any earlier one.
    void click(IDPWidget *tile, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        clockMs += 1000;
        QTest::mousePress(widget(tile), Qt::LeftButton, modifiers, QPoint(40, 40));
        QTest::mouseRelease(widget(tile), Qt::LeftButton, modifiers, QPoint(40, 40));
    }
    OCDisplayLayout *grid() const { return page->layoutModel(); }
    QRect cellRect(int row, int col) const
    {
        const OCCell *cell = grid()->getCell(row, col);
        return QRect(cell->pos, cell->size);
    }
    QPoint centre(int row, int col) const { return cellRect(row, col).center(); }
    IDPWidget *at(int row, int col) const { return grid()->widgetInCell(row, col); }
    QWidget *widget(IDPWidget *tile) const { return dynamic_cast<QWidget *>(tile); }
    QList<IDPWidget *> selected() const
    {
        QList<IDPWidget *> out;
        for (IDPWidget *tile : tiles)
            if (tile->isSelected())
                out << tile;
        return out;
    }
    void wheel(QPoint pos, int delta)
    {
        QWheelEvent event(QPointF(pos), QPointF(page->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.get(), &event);
    }
    void move(QPoint pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(page->mapToGlobal(pos)), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(page.get(), &event);
    }
};

} // namespace

TEST(FrameInput, APressOnATileSelectsItAloneAndCtrlAddsWithoutChangingTheCurrentTile)
{
    ThreeTiles p;
    ASSERT_EQ(p.tiles.size(), 3);
    QSignalSpy focus(p.page.get(), &OCDisplayFrame::signalChangeFocus);
    QSignalSpy pageFocus(p.page.get(), &OCDisplayFrame::signalSetDisplayFocused);
    IDPWidget *a = p.at(0, 0), *b = p.at(0, 1), *c = p.at(1, 0);
    ASSERT_TRUE(a && b && c);
    // The press reaches the tile first and then, passed on, the page.
    p.click(b);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({b}));
    EXPECT_EQ(p.page->currentWidget(), b);
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.last()[1].value<QWidget *>(), p.widget(b));
    EXPECT_GE(pageFocus.size(), 1);

    p.click(c, Qt::ControlModifier);
    // The press keeps the current tile; its release makes the tile current.
    EXPECT_EQ(p.page->currentWidget(), c);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({b, c}));
    p.page->slotWidgetMousePress(c, true, false);
    EXPECT_EQ(p.selected().size(), 2);
    // Listed once: the speed reaches the site once per selected tile.
    p.sites[0]->clearCalls();
    p.page->setSelectedPlaySpeed(10, false);
    EXPECT_EQ(p.sites[0]->callCount("setSpeed"), 2);

    // A right press keeps a selection that holds the tile; on another tile it selects that alone.
    p.page->slotWidgetMousePress(c, false, true);
    EXPECT_EQ(p.selected().size(), 2);
    p.page->slotWidgetMousePress(a, false, true);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({a}));
}

TEST(FrameInput, AnAreaSelectionTakesTheTilesWhoseCentresItCoversAndAnEmptyOneReselectsTheCurrentTile)
{
    ThreeTiles p;
    ASSERT_EQ(p.at(1, 1), nullptr);
    IDPWidget *b = p.at(0, 1), *c = p.at(1, 0);
    p.page->slotWidgetMousePress(c, false, false);
    const QPoint start = p.centre(1, 1);
    // From the free cell up to just past (0, 1)'s centre: only that tile.
    const QPoint end = p.centre(0, 1) - QPoint(10, 10);
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(p.selected().isEmpty()) << "a press on a free cell clears the selection";
    p.move(end, Qt::LeftButton);
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({b}));

    // Covering no centre: the selection stays empty and the current tile comes back.
    const QPoint near = start + QPoint(5, 5);
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, start);
    p.move(near, Qt::LeftButton);
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, near);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({b}));

    // The whole grid.
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, start);
    const QPoint corner = p.cellRect(0, 0).topLeft();
    p.move(corner, Qt::LeftButton);
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_EQ(p.selected().size(), 3);
}

TEST(FrameInput, TheAreaBeingSelectedIsShownAsATranslucentBandOverTheTiles)
{
    ThreeTiles p;
    p.page->show();
    const QPoint start = p.centre(1, 1);
    const QPoint end = p.centre(0, 0);
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, start);
    p.move(end, Qt::LeftButton);
    const QImage shot = p.page->grab().toImage();
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/frame_area_selection.png"));
    // Inside the band the overlay's orange lies over the tiles; outside it does not.
    const QColor inside = shot.pixelColor((start + end) / 2);
    const QColor outside = shot.pixelColor(p.cellRect(1, 1).bottomRight() - QPoint(5, 5));
    EXPECT_GT(inside.red(), inside.blue() + 60) << inside.name().toStdString();
    EXPECT_LT(outside.red(), outside.blue() + 60) << outside.name().toStdString();
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, end);
    const QColor after = p.page->grab().toImage().pixelColor((start + end) / 2);
    EXPECT_LT(after.red(), after.blue() + 60) << "the band goes with the release";
}

TEST(FrameInput, APressStartsADragOnlyPastTheDragDistanceAndNeverFromTheBorderZone)
{
    ThreeTiles p;
    IDPWidget *b = p.at(0, 1);
    const QPoint inside = p.centre(0, 1);
    const int far = QApplication::startDragDistance();
    struct Case {
        const char *name;
        QPoint press;
        QPoint move;
        int drags;
    } cases[] = {
        {"below the drag distance", inside, inside + QPoint(far - 1, 0), 0},
        {"at the drag distance", inside, inside + QPoint(far / 2, far - far / 2), 1},
        {"from the border zone", p.cellRect(0, 1).topLeft() + QPoint(3, 40), inside, 0},
    };
    for (const Case &c : cases) {
        p.page->drags = 0;
        QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, c.press);
        p.move(c.move, Qt::LeftButton);
        EXPECT_EQ(p.page->drags, c.drags) << c.name;
        QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, c.move);
    }
    // The drag carries the cell it started from and the site shown there.
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, inside);
    p.move(inside + QPoint(40, 0), Qt::LeftButton);
    EXPECT_EQ(p.page->lastDragText.toStdString(),
              QStringLiteral("ROW:0:COL:1:SITE:%1:CHANNEL:%2")
                  .arg(p.sites[0]->getSiteInfo()->siteKey)
                  .arg(b->getChannel(0))
                  .toStdString());
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, inside);

    // A digitally zoomed tile starts no drag.
    b->slotZoomClicked(true);
    p.page->drags = 0;
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, inside);
    p.move(inside + QPoint(40, 0), Qt::LeftButton);
    EXPECT_EQ(p.page->drags, 0);
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, inside);
}

TEST(FrameInput, ALongPressMarksTheTileUntilTheMouseMovesOrIsReleased)
{
    ThreeTiles p;
    IDPWidget *a = p.at(0, 0);
    p.page->slotWidgetMousePress(a, false, false);
    p.page->slotLongKeyWidget();  // the long-press timer's timeout
    EXPECT_EQ(p.page->longPressedTile(), a);
    p.move(p.centre(0, 0), Qt::LeftButton);
    EXPECT_EQ(p.page->longPressedTile(), nullptr);

    p.page->slotWidgetMousePress(a, false, false);
    p.page->slotLongKeyWidget();
    p.page->slotWidgetMouseRelease(a, false);
    EXPECT_EQ(p.page->longPressedTile(), nullptr);
}

TEST(FrameInput, APoppedUpTileGoesBackOnThePopUpTimerOrOnAPressOnAnotherTile)
{
    ThreeTiles p;
    IDPWidget *a = p.at(0, 0), *b = p.at(0, 1);
    p.page->slotWidgetMousePress(a, false, false);
    // The pop-up timer's timeout: a tile smaller than half the page grows to it.
    p.page->slotPopupWidget();
    ASSERT_TRUE(a->isPoppedUp());
    p.page->slotPopupWidget();
    EXPECT_FALSE(a->isPoppedUp()) << "a second timeout puts it back";
    p.page->slotPopupWidget();
    ASSERT_TRUE(a->isPoppedUp());
    p.page->slotWidgetMousePress(b, false, false);
    EXPECT_FALSE(a->isPoppedUp());
    // A maximised current tile never pops up.
    b->maximizeNow(p.page->rect());
    p.page->slotPopupWidget();
    EXPECT_FALSE(b->isPoppedUp());
}

TEST(FrameInput, TheTilesSignalsReachTheSiteOfTheirChannelWithItsArguments)
{
    using Calls = std::vector<std::pair<std::string, std::vector<qint64>>>;
    ThreeTiles p;
    IDPWidget *b = p.at(0, 1);
    b->setAutoStreamSelect(true);
    const int ch = b->getChannel(0);
    const QRect g = b->getTileGeometry();
    FakeSite *site = p.sites[0];
    auto commands = [site] {
        Calls out;
        for (const FakeSite::Call &c : site->calls())
            if (c.name != "getSiteInfo" && c.name != "getChannelStream")
                out.emplace_back(c.name, c.args);
        return out;
    };
    const qint64 w = g.width(), h = g.height();
    // Smaller than 640 x 480: the sub stream, which the fake does not report.
    const Calls sized = {{"setChannelStream", {2, ch, 0, 0}}, {"setChannelDisplaySize", {1, ch, w, h}}};
    struct Row {
        const char *name;
        std::function<void()> run;
        Calls expected;
    } rows[] = {
        {"grid text", [&] { p.page->slotChangeChannelGrid(b, QStringLiteral("1,1,0")); },
         {{"setChannelTitle", {ch, 12, 16}}}},
        {"minimum decode size", [&] { p.page->slotChannelFuncClicked(b, 1, true); },
         {{"setChannelMinDecodeSize", {ch, 1}}}},
        {"another function", [&] { p.page->slotChannelFuncClicked(b, 2, true); }, {}},
        {"hidden", [&] { p.page->slotDPWidgetShowHide(false, b); },
         {{"setChannelHidden", {ch, 1}}, sized[0], sized[1]}},
        {"refreshed", [&] { p.page->slotDPWidgetResized(QPoint(-1, -1), b); }, sized},
        {"refreshed while a zoom settles", [&] {
             p.wheel(p.centre(1, 1), 120);
             p.page->slotDPWidgetResized(QPoint(-1, -1), b);
             p.page->slotEndOfResize();
         }, {}},
    };
    for (const Row &r : rows) {
        site->clearCalls();
        r.run();
        EXPECT_EQ(commands(), r.expected) << r.name;
    }
}

TEST(FrameInput, ADoubleClickMaximisesATileAndTheNextRestoresIt)
{
    ThreeTiles p;
    IDPWidget *b = p.at(0, 1);
    std::vector<std::pair<OCDisplayFrame *, IDPWidget *>> spy;
    QObject::connect(p.page.get(), &OCDisplayFrame::signalDoubleClickOnView,
                     [&spy](OCDisplayFrame *f, IDPWidget *w) { spy.emplace_back(f, w); });
    // Two presses on the tile within 600 ms.
    p.click(b);
    p.clockMs += 100;
    QTest::mousePress(p.widget(b), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(p.widget(b), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    ASSERT_EQ(spy.size(), 1u);
    EXPECT_EQ(spy[0].first, p.page.get());
    EXPECT_EQ(spy[0].second, b);
    EXPECT_EQ(p.page->maximizedTile(), b);
    // The main window maximises it; presses on the page then neither drag nor
    // start an area selection.
    b->maximizeNow(p.page->rect());
    p.page->drags = 0;
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, p.centre(1, 1));
    p.move(p.centre(0, 0), Qt::LeftButton);
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, p.centre(0, 0));
    EXPECT_EQ(p.page->drags, 0);
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({b}));

    p.click(b);
    p.clockMs += 100;
    QTest::mousePress(p.widget(b), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseRelease(p.widget(b), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(spy.size(), 2u);
    EXPECT_EQ(p.page->maximizedTile(), nullptr);
}

TEST(FrameInput, ADoubleClickOnTheBackgroundLaysTheGridOutAgain)
{
    ThreeTiles p;
    const QRect normal = p.grid()->getArea();
    p.clockMs += 1000;
    p.wheel(p.centre(0, 0), 120);
    ASSERT_NE(p.grid()->getArea(), normal);
    QTest::mouseDClick(p.page.get(), Qt::LeftButton, Qt::NoModifier, p.centre(1, 1));
    EXPECT_EQ(p.grid()->getArea(), normal);
    EXPECT_FALSE(p.page->isGridPanning());
}

TEST(FrameInput, DeleteClosesTheSelectedTilesOnlyAfterYes)
{
    ThreeTiles p;
    IDPWidget *a = p.at(0, 0), *c = p.at(1, 0);
    p.page->slotWidgetMousePress(a, false, false);
    p.page->slotWidgetMousePress(c, true, false);
    p.answer = QMessageBox::No;
    p.page->slotShortkeyDelete();
    EXPECT_EQ(p.questions, 1);
    EXPECT_EQ(p.page->widgetCount(), 3);

    p.answer = QMessageBox::Yes;
    p.page->slotShortkeyDelete();
    EXPECT_EQ(p.page->widgetCount(), 1);
    IDPWidget *left = p.page->widgets().first();
    EXPECT_TRUE(left->isSelected()) << "the remaining tile is selected";

    // Nothing selected: no question.
    p.page->deselectAllWidgets();
    p.page->slotShortkeyDelete();
    EXPECT_EQ(p.questions, 2);

    // The Delete key of the window reaches the same slot; the last tile closing tells the main window.
    QSignalSpy toMain(p.page.get(), &OCDisplayFrame::signalDisplayFrameToMain);
    p.page->selectWidget(left);
    p.page->show();
    QApplication::setActiveWindow(p.page.get());
    if (QTest::qWaitForWindowActive(p.page.get())) {
        QTest::keyClick(p.page.get(), Qt::Key_Delete);
        EXPECT_EQ(p.questions, 3);
        EXPECT_EQ(p.page->widgetCount(), 0);
        ASSERT_FALSE(toMain.isEmpty());
        EXPECT_EQ(toMain.last()[1].toInt(), 0);
        EXPECT_EQ(toMain.last()[2].toULongLong(), qulonglong(-1));
    }
}

TEST(FrameInput, AltITogglesTheButtonRowOfEverySelectedTile)
{
    ThreeTiles p;
    IDPWidget *a = p.at(0, 0), *b = p.at(0, 1), *c = p.at(1, 0);
    p.page->slotWidgetMousePress(a, false, false);
    p.page->slotWidgetMousePress(b, true, false);
    p.page->show();
    // Window shortcuts need an active window. Without a window manager (the
    // OpenGL runs on Xvfb) nobody activates it: once it is mapped, ask the
    // X server for the focus ourselves.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.page.get()));
    p.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.page.get()));
    ASSERT_TRUE(p.page->isActiveWindow());
    // The buttons of a tile's top bar show while its row is pinned.
    auto visibleButtons = [&p](IDPWidget *tile) {
        int n = 0;
        for (QWidget *child : p.widget(tile)->findChildren<QWidget *>())
            if (child->inherits("QAbstractButton") && child->isVisible())
                ++n;
        return n;
    };
    const int before[] = {visibleButtons(a), visibleButtons(b), visibleButtons(c)};
    QTest::keyClick(p.page.get(), Qt::Key_I, Qt::AltModifier);
    EXPECT_GT(visibleButtons(a), before[0]);
    EXPECT_GT(visibleButtons(b), before[1]);
    EXPECT_EQ(visibleButtons(c), before[2]) << "a tile not selected keeps its row";
    QTest::keyClick(p.page.get(), Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(visibleButtons(a), before[0]);
    EXPECT_EQ(visibleButtons(b), before[1]);
}

TEST(FrameInput, SixLeftPressesInTheTopLeftCornerSwitchTheFrameRateOnAndARightPressOff)
{
    const bool initial = g_configuration.showTextFps;
    g_configuration.showTextFps = false;
    ThreeTiles q;
    g_configuration.showTextFps = initial;
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(q.page.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(q.page->isShowFps());
    QTest::mouseClick(q.page.get(), Qt::LeftButton, Qt::NoModifier, QPoint(79, 99));
    EXPECT_TRUE(q.page->isShowFps());
    QTest::mouseClick(q.page.get(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 10));
    EXPECT_TRUE(q.page->isShowFps()) << "outside the corner nothing changes";
    QTest::mouseClick(q.page.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(q.page->isShowFps());
}

// ---- Wheel zoom ----

TEST(FrameWheel, AZoomInStepDoublesTheGridAboutTheCursorAndAStepOutShrinksItToThreeTenths)
{
    ThreeTiles p;
    const int margins[] = {g_configuration.leftSpace, g_configuration.topSpace, g_configuration.rightSpace,
                           g_configuration.bottomSpace};
    g_configuration.leftSpace = g_configuration.topSpace = g_configuration.rightSpace =
        g_configuration.bottomSpace = 0;
    p.page->resize(1600, 900);
    p.page->relocateWidgets();
    p.grid()->setArea(QRect(0, 0, 1600, 900));
    p.clockMs += 1000;
    p.wheel(QPoint(400, 300), 120);
    EXPECT_EQ(p.grid()->getArea(), QRect(-400, -300, 3200, 1800));
    EXPECT_TRUE(p.page->isGridPanning());
    EXPECT_TRUE(p.page->isSettling());

    p.clockMs += 600;
    p.wheel(QPoint(400, 300), -120);
    // 0.3 x 3200 by 0.3 x 1800, kept against the page's edges: it fits, so
    // the grid goes back to its normal layout.
    EXPECT_FALSE(p.page->isGridPanning());
    EXPECT_EQ(p.grid()->getArea(), p.page->rect());
    g_configuration.leftSpace = margins[0];
    g_configuration.topSpace = margins[1];
    g_configuration.rightSpace = margins[2];
    g_configuration.bottomSpace = margins[3];
}

TEST(FrameWheel, StepsAreRateLimitedButEveryNotchKeepsThePageSettling)
{
    ThreeTiles p;
    const QPoint at = p.centre(0, 0);
    const QRect normal = p.grid()->getArea();
    // Only a step taken restarts the count.
    struct Step {
        qint64 afterMs;
        int delta;
        bool zooms;
    } steps[] = {
        {401, 120, true},   // more than 400 ms after construction
        {300, 120, false},  // too soon
        {100, 120, false},  // 400 ms after the last step is not more than 400
        {1, 120, true},
        {500, -120, false}, // outwards it takes more than 500
        {1, -120, true},
        {501, 120, true},
    };
    for (const Step &s : steps) {
        p.clockMs += s.afterMs;
        p.page->slotEndOfResize();
        ASSERT_FALSE(p.page->isSettling());
        // Outwards from a zoomed grid, which then fits the page again.
        const QRect start = s.delta > 0 ? normal : QRect(normal.topLeft(), 2 * normal.size());
        p.grid()->setArea(start);
        p.wheel(at, s.delta);
        EXPECT_TRUE(p.page->isSettling()) << "every notch settles";
        EXPECT_EQ(p.grid()->getArea() != start, s.zooms) << "step " << &s - steps;
    }
}

TEST(FrameWheel, TheWheelOverADigitallyZoomedTileDoesNotZoomTheGrid)
{
    ThreeTiles p;
    IDPWidget *a = p.at(0, 0);
    a->slotZoomClicked(true);
    const QRect before = p.grid()->getArea();
    p.clockMs += 1000;
    p.wheel(p.centre(0, 0), 120);
    EXPECT_EQ(p.grid()->getArea(), before);
    a->slotZoomClicked(false);
    p.clockMs += 1000;
    p.wheel(p.centre(0, 0), 120);
    EXPECT_EQ(p.grid()->getArea().width(), 2 * before.width());
}

TEST(FrameWheel, CellsWiderThanHalfThePageZoomNoFurtherAndAGridPastTwoAndAHalfPagesIsFar)
{
    ThreeTiles p(16);
    ASSERT_EQ(p.grid()->getColumnCount(), 4);
    p.page->resize(1600, 900);
    // Cells of 800 are not wider than half the page: the step runs.
    p.grid()->setArea(QRect(0, 0, 3200, 1800));
    p.clockMs += 1000;
    p.wheel(QPoint(100, 100), 120);
    EXPECT_EQ(p.grid()->getArea().size(), QSize(6400, 3600));
    EXPECT_TRUE(p.page->isGridZoomedFar());
    // Cells of 1600 are.
    const QRect wide = p.grid()->getArea();
    p.clockMs += 1000;
    p.wheel(QPoint(100, 100), 120);
    EXPECT_EQ(p.grid()->getArea(), wide);
    // A step out clears the far flag.
    p.clockMs += 1000;
    p.wheel(QPoint(100, 100), -120);
    EXPECT_FALSE(p.page->isGridZoomedFar());
}

TEST(FrameWheel, ALeftDragPansAZoomedGridAndTheReleaseDropsTheAnchor)
{
    ThreeTiles p;
    p.clockMs += 1000;
    p.wheel(p.centre(0, 0), 120);
    ASSERT_TRUE(p.page->isGridPanning());
    const QRect zoomed = p.grid()->getArea();
    const QPoint from(300, 300);
    QTest::mousePress(p.page.get(), Qt::LeftButton, Qt::NoModifier, from);
    p.move(from, Qt::LeftButton);  // sets the anchor
    EXPECT_EQ(p.grid()->getArea(), zoomed);
    p.move(from + QPoint(-50, 20), Qt::LeftButton);
    p.move(from + QPoint(-70, 30), Qt::LeftButton);
    EXPECT_EQ(p.grid()->getArea(), zoomed.translated(-70, 30));
    EXPECT_EQ(p.grid()->getArea().size(), zoomed.size());
    QTest::mouseRelease(p.page.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(-70, 30));
    EXPECT_EQ(p.grid()->getPanAnchor(), QPoint(-1, -1));
}

TEST(FrameWheel, TheEndOfAResizeSwitchesTheMainStreamThresholdOnAWideScreen)
{
    ThreeTiles p;
    QRect screen(0, 0, 1920, 1080);
    p.page->screenOfWindow = [&screen] { return screen; };
    p.wheel(p.centre(0, 0), 120);
    ASSERT_TRUE(p.page->isSettling());
    p.page->slotEndOfResize();
    EXPECT_FALSE(p.page->isSettling());
    EXPECT_FALSE(p.page->isLargeScreen());
    EXPECT_EQ(p.tiles[0]->minimumTileWidth, 640);

    screen = QRect(0, 0, 3840, 2160);
    p.page->slotEndOfResize();
    EXPECT_TRUE(p.page->isLargeScreen());
    for (IDPWidget *tile : p.tiles) {
        EXPECT_EQ(tile->minimumTileWidth, 1280);
        EXPECT_EQ(tile->minimumTileHeight, 800);
    }
    screen = QRect(0, 0, 1920, 1080);
    p.page->slotEndOfResize();
    EXPECT_FALSE(p.page->isLargeScreen());
    EXPECT_EQ(p.tiles[2]->minimumTileHeight, 480);
}

} // namespace frame_input_test
