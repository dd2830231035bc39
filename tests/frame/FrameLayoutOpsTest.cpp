// The page's grid rearrangements on a real page with fake sites: layout
// snapshots and their roll-back, screen modes with the streams they ask of
// the sites, page turns, the snapshot before a span resize, and random
// sequences of these checked against the grid invariants.

#include "FakeSite.h"
#include "GridFixture.h"
#include "GridInvariants.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

namespace frame_layout_ops_test {

namespace {

// A page of `count` tiles, one per channel of one recording, shown at
// `size` and with tile 0 selected. Each later recording gets its own site.
struct LayoutPage {
    std::unique_ptr<OCDisplayFrame> frame{new OCDisplayFrame};
    std::vector<FakeSite *> sites;  // owned by the page
    int opened = 0;

    explicit LayoutPage(int count, QSize size = QSize(1280, 960))
    {
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(size);
        frame->makeFileSite = [this](ISite **out) {
            auto *site = new FakeSite;
            site->siteType = SITE_TYPE_FILE;
            sites.push_back(site);
            *out = site;
            return true;
        };
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), count, QString(),
                               QString());
        // Past the first few, the tiles come a few per turn of the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
        frame->show();
        selectOnly(tiles().value(0));
        for (FakeSite *site : sites)
            site->clearCalls();
    }
    ~LayoutPage() { frame->closeAllWidgets(); }

    // A click without Ctrl: the tile becomes the only selected one.
    void selectOnly(IDPWidget *tile)
    {
        frame->deselectAllWidgets();
        frame->selectWidget(tile);
    }

    QList<IDPWidget *> tiles() const { return frame->widgets(); }
    OCDisplayLayout &layout() const { return *frame->layoutModel(); }
    FakeSite *site() const { return sites.front(); }

    // One more recording of one channel.
    IDPWidget *openOne()
    {
        const QString path = QStringLiteral("/nowhere/extra%1").arg(++opened);
        frame->openFileChannel(100 + opened, QPoint(-1, -1), path, QDateTime(), 0, QString(), QString());
        return tiles().last();
    }

    // Grid rows, one letter per cell: the tile's index as a capital letter at
    // home, as a small letter where covered, '.' when free.
    std::string picture() const
    {
        const QList<IDPWidget *> all = tiles();
        QStringList rows;
        for (int r = 0; r < layout().getRowCount(); ++r) {
            QString line;
            for (int c = 0; c < layout().getColumnCount(); ++c) {
                const OCCell *cell = layout().getCell(r, c);
                IDPWidget *tile = cell->widget ? cell->widget : cell->cover;
                const int k = all.indexOf(tile);
                if (k < 0)
                    line += QLatin1Char(tile ? '?' : '.');
                else
                    line += QLatin1Char(char((cell->widget ? 'A' : 'a') + k));
            }
            rows << line;
        }
        return rows.join(QLatin1Char('/')).toStdString();
    }
    std::string spans() const
    {
        QStringList out;
        for (IDPWidget *tile : tiles()) {
            int r = -1, c = -1;
            if (layout().findWidget(tile, c, r))
                out << QStringLiteral("%1x%2").arg(layout().getCell(r, c)->rowSpan).arg(layout().getCell(r, c)->colSpan);
            else
                out << QStringLiteral("-");
        }
        return out.join(QLatin1Char(' ')).toStdString();
    }
    // Indexes of the tiles the page shows, in the grid's row order.
    std::vector<int> shownInCellOrder() const
    {
        std::vector<int> out;
        const QList<IDPWidget *> all = tiles();
        for (int r = 0; r < layout().getRowCount(); ++r)
            for (int c = 0; c < layout().getColumnCount(); ++c)
                if (IDPWidget *tile = layout().widgetInCell(r, c))
                    out.push_back(all.indexOf(tile));
        return out;
    }
    bool inGrid(IDPWidget *tile) const
    {
        int r = -1, c = -1;
        return layout().findWidget(tile, c, r);
    }
    // Empty when every tile is shown exactly while it has a cell, and the
    // grid holds its invariants.
    std::string reachability() const
    {
        QString fault = checkGridInvariants(layout());
        const QList<IDPWidget *> all = tiles();
        for (int k = 0; k < all.size(); ++k)
            if (all[k]->isDisplayed() != inGrid(all[k]))
                fault += QStringLiteral(" tile %1 %2").arg(k).arg(all[k]->isDisplayed() ? "shown outside the grid"
                                                                                           : "in a cell but hidden");
        return fault.toStdString();
    }
    // The channels the site was asked something of with `name`, whose first
    // (or, for setChannelStream and setChannelDisplaySize, second) argument
    // is the channel.
    std::set<int> channelsOf(const std::string &name, FakeSite *of = nullptr) const
    {
        std::set<int> out;
        for (const FakeSite::Call &c : (of ? of : site())->calls())
            if (c.name == name)
                out.insert(int(name == "setChannelHidden" ? c.args[0] : c.args[1]));
        return out;
    }
};

std::set<int> range(int from, int to)
{
    std::set<int> out;
    for (int k = from; k <= to; ++k)
        out.insert(k);
    return out;
}

std::vector<int> wrapped(int first, int count, int tiles)
{
    std::vector<int> out;
    for (int k = 0; k < count; ++k)
        out.push_back((first + k) % tiles);
    return out;
}

// Drags the tile's bottom edge down by `dy` pixels and lets go there.
void dragBottomEdge(LayoutPage &page, IDPWidget *tile, int dy)
{
    QRect g = tile->getTileGeometry();
    g.setHeight(g.height() + dy);
    tile->setTileGeometry(g);
    page.frame->slotDPWidgetResized(QPoint(g.center().x(), g.bottom()), tile);
}

} // namespace

// ---- Undo ----

TEST(FrameLayoutUndo, RollBackRestoresCellsAndSpansThroughThePage)
{
    LayoutPage page(3, QSize(800, 600));
    ASSERT_EQ(page.picture(), "AB/C.");
    // Tile 1 grows over the free cell below it; the page took a snapshot first.
    dragBottomEdge(page, page.tiles()[1], 300);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 1);
    ASSERT_EQ(page.picture(), "AB/Cb");
    ASSERT_EQ(page.spans(), "1x1 2x1 1x1");

    page.selectOnly(page.tiles()[2]);
    page.frame->setScreenMode(1);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 2);
    EXPECT_EQ(page.picture(), "C");

    page.frame->rollBackLayout();
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 1);
    EXPECT_EQ(page.picture(), "AB/Cb");
    EXPECT_EQ(page.spans(), "1x1 2x1 1x1");
    EXPECT_EQ(page.reachability(), std::string());
    // The first tile placed is the selected one.
    EXPECT_TRUE(page.tiles()[0]->isSelected());
    EXPECT_FALSE(page.tiles()[2]->isSelected());

    page.frame->rollBackLayout();
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 0);
    EXPECT_EQ(page.picture(), "AB/C.");
    EXPECT_EQ(page.spans(), "1x1 1x1 1x1");
    EXPECT_EQ(page.reachability(), std::string());
}

TEST(FrameLayoutUndo, TilesOpenedAfterASnapshotStayReachable)
{
    LayoutPage page(4, QSize(800, 600));
    page.frame->pushLayoutSnapshot();
    const std::string before = page.picture();
    IDPWidget *late1 = page.openOne();
    IDPWidget *late2 = page.openOne();
    ASSERT_EQ(page.tiles().size(), 6);
    page.selectOnly(page.tiles()[1]);
    page.frame->setScreenMode(1);  // hides every tile but tile 1
    ASSERT_FALSE(late1->isDisplayed());

    page.frame->rollBackLayout();  // the screen mode
    page.frame->rollBackLayout();  // the snapshot taken before the two opened
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 0);
    EXPECT_EQ(page.picture().substr(0, 2), before.substr(0, 2));
    for (IDPWidget *late : {late1, late2}) {
        EXPECT_TRUE(page.inGrid(late));
        EXPECT_TRUE(late->isDisplayed());
    }
    EXPECT_EQ(page.reachability(), std::string());
}

TEST(FrameLayoutUndo, AClosedTileLeavesAFreeCellAndANewTileAtItsAddressIsNotMistakenForIt)
{
    LayoutPage page(3, QSize(800, 600));
    dragBottomEdge(page, page.tiles()[1], 300);
    ASSERT_EQ(page.picture(), "AB/Cb");
    page.frame->pushLayoutSnapshot();
    page.frame->closeWidget(page.tiles()[1], true);
    IDPWidget *late = page.openOne();  // often at the closed tile's address
    page.frame->rollBackLayout();
    // Tiles 0 and 1 are the old 0 and 2; the new tile 2 takes the first free
    // cell, without the closed tile's span.
    EXPECT_EQ(page.picture(), "AC/B.");
    EXPECT_EQ(page.spans(), "1x1 1x1 1x1");
    EXPECT_TRUE(late->isDisplayed());
    EXPECT_EQ(page.reachability(), std::string());
}

TEST(FrameLayoutUndo, ElevenSnapshotsKeepTheNewestTen)
{
    LayoutPage page(12, QSize(800, 600));
    std::vector<std::string> pictures;
    for (int k = 0; k < 11; ++k) {
        page.selectOnly(page.tiles()[k]);
        pictures.push_back(page.picture());
        page.frame->setScreenMode(k % 2 ? 4 : 9);
    }
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 10);
    for (int k = 10; k >= 1; --k) {
        page.frame->rollBackLayout();
        EXPECT_EQ(page.picture(), pictures[k]) << k;
        EXPECT_EQ(page.reachability(), std::string()) << k;
    }
    // The oldest was dropped: one more roll-back changes nothing.
    const std::string last = page.picture();
    page.frame->rollBackLayout();
    EXPECT_EQ(page.picture(), last);
}

TEST(FrameLayoutUndo, ASpanResizeIsPrecededByASnapshotAndRollsBack)
{
    LayoutPage page(3, QSize(800, 600));
    // A tile's refresh reports (-1, -1): no resize, no snapshot.
    page.frame->slotDPWidgetResized(QPoint(-1, -1), page.tiles()[1]);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 0);

    dragBottomEdge(page, page.tiles()[1], 300);
    ASSERT_EQ(page.frame->layoutSnapshotCount(), 1);
    EXPECT_EQ(page.picture(), "AB/Cb");
    // The snapshot holds the layout before the drag.
    FAVORITE_DB_ITEM now;
    page.frame->captureLayout(now);
    ASSERT_EQ(now.scenes.size(), 3u);
    EXPECT_EQ(now.scenes[1]->rowspan, 2);

    page.frame->rollBackLayout();
    EXPECT_EQ(page.picture(), "AB/C.");
    EXPECT_EQ(page.spans(), "1x1 1x1 1x1");
    // The tile slides back into its one cell.
    IDPWidget *tile = page.tiles()[1];
    const OCCell *cell = page.layout().getCell(0, 1);
    EXPECT_TRUE(testsupport::waitFor([&] { return tile->getTileGeometry() == QRect(cell->pos, cell->size); }));
}

TEST(FrameLayoutUndo, RelocationTakesASnapshotAndBringsEveryTileBack)
{
    LayoutPage page(6, QSize(800, 600));
    page.selectOnly(page.tiles()[4]);
    page.frame->setScreenMode(1);
    const std::string single = page.picture();
    page.frame->relocateWidgets();
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 2);
    EXPECT_EQ(page.shownInCellOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (IDPWidget *tile : page.tiles())
        EXPECT_FALSE(tile->isSuspended());
    EXPECT_EQ(page.reachability(), std::string());
    page.frame->rollBackLayout();
    EXPECT_EQ(page.picture(), single);
    EXPECT_EQ(page.reachability(), std::string());
}

TEST(FrameLayoutUndo, ClosingEveryTileEmptiesTheHistory)
{
    LayoutPage page(4, QSize(800, 600));
    page.frame->pushLayoutSnapshot();
    page.frame->pushLayoutSnapshot();
    page.frame->closeAllWidgets();
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 0);
    page.openOne();
    const std::string one = page.picture();
    page.frame->rollBackLayout();
    EXPECT_EQ(page.picture(), one);
    EXPECT_EQ(page.reachability(), std::string());
}

// ---- Screen modes ----

TEST(FrameScreenModes, EachModeShowsItsTilesAndAsksTheirStreams)
{
    struct Case {
        int tiles, selected, cells, rows, columns;
        std::vector<int> shown;
        int stream;  // 1 main for a tile over 640 x 480, else 2 sub
    } cases[] = {
        {6, 0, 1, 1, 1, {0}, 1},
        {6, 2, 4, 2, 2, {2, 3, 4, 5}, 2},
        {6, 5, 4, 2, 2, {5, 0, 1, 2}, 2},
        {6, 3, 9, 3, 3, {3, 4, 5, 0, 1, 2}, 2},
        {6, 1, 16, 4, 4, {1, 2, 3, 4, 5, 0}, 2},
        {20, 0, 16, 4, 4, wrapped(0, 16, 20), 2},
        {30, 7, 24, 4, 6, wrapped(7, 24, 30), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles, " << c.cells << " cells from " << c.selected);
        LayoutPage page(c.tiles);
        page.selectOnly(page.tiles()[c.selected]);
        page.site()->clearCalls();
        page.frame->setScreenMode(c.cells);

        EXPECT_EQ(page.layout().getRowCount(), c.rows);
        EXPECT_EQ(page.layout().getColumnCount(), c.columns);
        EXPECT_EQ(page.shownInCellOrder(), c.shown);
        EXPECT_EQ(page.reachability(), std::string());
        EXPECT_EQ(page.frame->layoutSnapshotCount(), 1);

        const std::set<int> shown(c.shown.begin(), c.shown.end());
        // Each shown channel is reported visible with the stream of its
        // cell's size, and the size it is drawn at; hidden ones get nothing.
        EXPECT_EQ(page.channelsOf("setChannelStream"), shown);
        EXPECT_EQ(page.channelsOf("setChannelDisplaySize"), shown);
        for (const FakeSite::Call &call : page.site()->calls()) {
            if (call.name == "setChannelStream") {
                EXPECT_EQ(call.args[0], c.stream) << "channel " << call.args[1];
            } else if (call.name == "setChannelDisplaySize") {
                // The size of the cell the tile slides to.
                int r = -1, col = -1;
                ASSERT_TRUE(page.layout().findWidget(page.tiles()[int(call.args[1])], col, r));
                const QSize size = page.layout().getCell(r, col)->size;
                EXPECT_EQ(call.args, (std::vector<qint64>{1, call.args[1], size.width(), size.height()}));
            } else if (call.name == "setChannelHidden" && call.args[1] == 0) {
                EXPECT_TRUE(shown.count(int(call.args[0]))) << "channel " << call.args[0];
            }
        }
    }
}

TEST(FrameScreenModes, OneTileSuspendsTheOthersAndALargerModeResumesThem)
{
    LayoutPage page(6);
    page.selectOnly(page.tiles()[2]);
    page.frame->setScreenMode(1);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(page.tiles()[k]->isSuspended(), k != 2) << k;
    // A file site keeps its channels open; the hidden tiles only stop painting.
    EXPECT_EQ(page.site()->callCount("closeChannels"), 0);

    page.frame->setScreenMode(9);
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(page.tiles()[k]->isSuspended()) << k;
    EXPECT_EQ(page.reachability(), std::string());
}

TEST(FrameScreenModes, ASiteThatIsNotAFileClosesTheHiddenChannelsAndReopensThemAtItsTime)
{
    LayoutPage page(6);
    page.site()->siteType = 0;
    page.site()->info.siteKind = 0;
    page.site()->channelPlayTime = {true, 20240131, 123456};
    page.selectOnly(page.tiles()[2]);
    page.site()->clearCalls();
    page.frame->setScreenMode(1);
    const qint64 others = 0x3F & ~(1 << 2);
    EXPECT_EQ(page.site()->lastCall("closeChannels").args, std::vector<qint64>{others});
    EXPECT_EQ(page.site()->callCount("openChannelsAt"), 0);

    page.site()->clearCalls();
    page.frame->setScreenMode(9);
    EXPECT_EQ(page.site()->callCount("closeChannels"), 0);
    EXPECT_EQ(page.site()->lastCall("openChannelsAt").args, (std::vector<qint64>{others, 0, 20240131, 123456}));
}

TEST(FrameScreenModes, WithoutASelectedTileNothingHappens)
{
    LayoutPage page(6, QSize(800, 600));
    page.frame->deselectAllWidgets();
    const std::string before = page.picture();
    page.frame->setScreenMode(4);
    page.frame->turnPage(2, false);
    EXPECT_EQ(page.picture(), before);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 0);
}

TEST(FrameScreenModes, AScreenshotAfterAModeChangeShowsFourTilesInTwoByTwo)
{
    LayoutPage page(6, QSize(640, 480));
    // Each channel gets a picture of its own colour.
    const quint32 colours[] = {0xD03030FF, 0x30B040FF, 0x3050D0FF, 0xD0B020FF, 0xA040C0FF, 0x20B0B0FF};
    for (int k = 0; k < 6; ++k)
        page.site()->emitSolidPictures(k, 1, 64, 48, colours[k]);
    ASSERT_TRUE(page.site()->waitIdle());
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (IDPWidget *tile : page.tiles())
            if (tile->getBottomText(0) != QLatin1String("PLAY"))
                return false;
        return true;
    }));
    page.selectOnly(page.tiles()[2]);
    page.frame->setScreenMode(4);
    // Wait for the slide to end.
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const OCCell *cell = page.layout().getCell(r, c);
                if (cell->widget->getTileGeometry() != QRect(cell->pos, cell->size))
                    return false;
            }
        return true;
    }));
    for (IDPWidget *tile : page.tiles())
        tile->tick();
    QCoreApplication::processEvents();
    const QImage shot = page.frame->grab().toImage();
    const QString dir = testsupport::binaryDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/frame_screen_mode_4.png")));
    // The cell centres show the colours of tiles 2, 3, 4 and 5 in row order.
    const std::vector<int> order = page.shownInCellOrder();
    ASSERT_EQ(order, (std::vector<int>{2, 3, 4, 5}));
    for (int k = 0; k < 4; ++k) {
        const OCCell *cell = page.layout().getCell(k / 2, k % 2);
        const QColor seen = shot.pixelColor(QRect(cell->pos, cell->size).center());
        const quint32 want = colours[order[k]];
        EXPECT_NEAR(seen.red(), int(want >> 24), 40) << k;
        EXPECT_NEAR(seen.green(), int((want >> 16) & 0xff), 40) << k;
        EXPECT_NEAR(seen.blue(), int((want >> 8) & 0xff), 40) << k;
    }
}

// The end of a resize (a second after the last one) lays the tiles out in
// their cells; a screen-mode slide still running then must not carry them
// off again (seen: screenshots of tiles halfway between two layouts).
TEST(FrameScreenModes, TheEndOfAResizeDuringASlideLeavesTheTilesInTheirCells)
{
    LayoutPage page(6, QSize(640, 480));
    page.selectOnly(page.tiles()[2]);
    page.frame->setScreenMode(4);
    ASSERT_TRUE(QMetaObject::invokeMethod(page.frame.get(), "slotEndOfResize"));
    const auto inCells = [&] {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const OCCell *cell = page.layout().getCell(r, c);
                if (!cell->widget || cell->widget->getTileGeometry() != QRect(cell->pos, cell->size))
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(inCells());
    // Longer than any slide.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 800) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(inCells()) << "after " << clock.elapsed() << " ms";
    }
}

// ---- Page turns ----

TEST(FramePageTurns, TwentyTilesInNineTilePages)
{
    LayoutPage page(20);
    page.frame->setScreenMode(9);
    ASSERT_EQ(page.shownInCellOrder(), wrapped(0, 9, 20));
    struct Step {
        int direction;
        int first;
    } steps[] = {{2, 9}, {2, 18}, {2, 7}, {1, 18}, {1, 9}, {1, 0}, {1, 11}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "turn " << s.direction << " to " << s.first);
        page.frame->turnPage(s.direction, false);
        EXPECT_EQ(page.shownInCellOrder(), wrapped(s.first, 9, 20));
        EXPECT_TRUE(page.tiles()[s.first]->isSelected());
        EXPECT_EQ(page.reachability(), std::string());
    }
    // Page turns take no snapshot; the screen mode took one.
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 1);
}

TEST(FramePageTurns, TheLayoutSequencePreparesTheFollowingGroupsStreams)
{
    for (bool prepare : {false, true}) {
        SCOPED_TRACE(prepare ? "prepared" : "not prepared");
        LayoutPage page(20);
        page.frame->setScreenMode(9);
        page.site()->clearCalls();
        page.frame->turnPage(2, prepare);
        ASSERT_EQ(page.shownInCellOrder(), wrapped(9, 9, 20));
        // The template asks the shown group's streams; the preparation those
        // of the group after it (up to the end of the list).
        EXPECT_EQ(page.channelsOf("setChannelDisplaySize"), prepare ? range(9, 19) : range(9, 17));
    }
}

TEST(FramePageTurns, AMaximisedTileBecomesAPageOfItsOwnFirst)
{
    LayoutPage page(20);
    page.frame->setScreenMode(9);
    IDPWidget *big = page.tiles()[4];
    page.selectOnly(big);
    big->animateMaximize(true, page.frame->rect());
    ASSERT_TRUE(big->isMaximized());
    page.frame->turnPage(2, false);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 2);
    EXPECT_EQ(page.shownInCellOrder(), std::vector<int>{5});
    EXPECT_TRUE(page.tiles()[5]->isSelected());
    EXPECT_FALSE(big->isDisplayed());
    // The roll-back brings the nine-tile page back.
    page.frame->rollBackLayout();
    EXPECT_EQ(page.shownInCellOrder(), wrapped(0, 9, 20));
}

TEST(FramePageTurns, APageShowingEveryTileDoesNotTurn)
{
    LayoutPage page(4, QSize(800, 600));
    page.frame->setScreenMode(4);
    const std::vector<int> before = page.shownInCellOrder();
    page.frame->turnPage(2, true);
    page.frame->turnPage(1, false);
    EXPECT_EQ(page.shownInCellOrder(), before);
    EXPECT_EQ(page.frame->layoutSnapshotCount(), 1);
}

// ---- Random sequences through the page ----

TEST(FrameLayoutSequences, RandomPageOperationsKeepEveryTileReachable)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        LayoutPage page(pick(1, 10), QSize(800, 600));
        // The tiles the page had at each snapshot, newest last.
        std::vector<QSet<IDPWidget *>> known;
        QStringList done;
        for (int step = 0; step < 120; ++step) {
            const QList<IDPWidget *> tiles = page.tiles();
            IDPWidget *tile = tiles.value(pick(0, tiles.size() - 1));
            const int before = page.frame->layoutSnapshotCount();
            const QSet<IDPWidget *> all(tiles.cbegin(), tiles.cend());
            bool rolledBack = false;
            int roll = pick(0, 99);
            // Below ten snapshots a push always shows in the count.
            if (before >= 9 && roll < 72 && (roll < 15 || roll >= 30))
                roll = 40;
            if (roll < 15) {
                const int cells[] = {1, 4, 9, 16};
                const int n = cells[pick(0, 3)];
                done << QStringLiteral("mode %1").arg(n);
                page.frame->setScreenMode(n);
            } else if (roll < 30) {
                done << QStringLiteral("turn");
                page.frame->turnPage(pick(1, 2), pick(0, 1));
            } else if (roll < 40) {
                if (pick(0, 2) == 0) {
                    done << QStringLiteral("relocate");
                    page.frame->relocateWidgets();
                } else {
                    done << QStringLiteral("snapshot");
                    page.frame->pushLayoutSnapshot();
                }
            } else if (roll < 58) {
                done << QStringLiteral("roll back");
                rolledBack = before > 0;
                page.frame->rollBackLayout();
            } else if (roll < 72) {
                if (!page.inGrid(tile))
                    continue;
                FreeResizeScope freeResize(pick(0, 1));
                QRect g = tile->getTileGeometry();
                g.adjust(pick(-1, 0) * pick(0, 300), pick(-1, 0) * pick(0, 300), pick(0, 300), pick(0, 300));
                tile->setTileGeometry(g);
                done << QStringLiteral("resize");
                page.frame->slotDPWidgetResized(pick(0, 1) ? g.bottomRight() : g.topLeft(), tile);
            } else if (roll < 82) {
                if (!tile || !tile->isDisplayed())
                    continue;
                done << QStringLiteral("select");
                page.selectOnly(tile);
            } else if (roll < 91) {
                if (tiles.size() >= 24)
                    continue;
                done << QStringLiteral("open");
                page.openOne();
            } else {
                if (tiles.size() <= 1)
                    continue;
                done << QStringLiteral("close");
                page.frame->closeWidget(tile, true);
                for (QSet<IDPWidget *> &set : known)
                    set.remove(tile);
            }
            const int after = page.frame->layoutSnapshotCount();
            if (after > before)
                known.push_back(all);
            ASSERT_LE(after, 10) << done.join(QStringLiteral(", ")).toStdString();
            ASSERT_EQ(page.reachability(), std::string()) << done.join(QStringLiteral(", ")).toStdString();
            if (rolledBack && !known.empty()) {
                // Tiles opened after the snapshot have cells.
                for (IDPWidget *t : page.tiles()) {
                    if (!known.back().contains(t)) {
                        ASSERT_TRUE(page.inGrid(t)) << done.join(QStringLiteral(", ")).toStdString();
                    }
                }
                known.pop_back();
            }
        }
    }
}

} // namespace frame_layout_ops_test
