// Cell rectangles, the aspect rule, centring, pop-up and maximise, and the
// auto-arrangement, through the pure geometry and through the model's relayout.
#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "FakeGridHost.h"
#include "GridArrange.h"
#include "GridGeometry.h"
#include "GridInvariants.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"

namespace grid_geometry_test {

using namespace gridgeometry;

namespace {

// A rows x cols grid of one-cell tiles, laid out over `area`.
struct TiledGrid {
    // The frame is the size of the fake page, while the area given to build() is where the grid
    // lies; the two differ when the grid is zoomed or shifted.
    explicit TiledGrid(QSize frame = QSize(1000, 600)) : host(frame), layout(nullptr, &host) {}

    // Meant for one call on an empty grid. Tiles are appended row by row, so the tile of cell (r,
    // c) has index r * cols + c. The relayout has no animation group, so the tiles take their
    // rectangles at once.
    void build(int rows, int cols, const QRect &area)
    {
        layout.addRows(rows);
        layout.addColumns(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                tiles.append(host.makeTile());
                EXPECT_TRUE(layout.setCellWidget(FakeGridHost::id(tiles.last()), r, c));
            }
        layout.setArea(area);
        layout.relayout(nullptr);
    }

    FakeGridHost host;
    OCDisplayLayout layout;
    QList<FakeTile *> tiles;
};

// The tile rectangle inside the cell, with the gap already taken off, as opposed to slotPos and
// slotSize.
QRect rectOf(const OCCell *cell)
{
    return QRect(cell->pos, cell->size);
}

} // namespace

TEST(GridGeometry, TwoByTwoInAWideAreaIsHeightLimitedAndCentred)
{
    // The raw cell is 500 x 300. At 4:3 a height of 300 needs a width of 400, which fits, so the
    // columns take 800 pixels and 100 remain on either side.
    GridSettingsScope settings(0, 0, 0, 0, 2, 0);
    TiledGrid g;
    g.build(2, 2, QRect(0, 0, 1000, 600));
    // Cells 400 x 300, x0 = 100 + 2, y = 0 + 2; the tile sits half a gap up-left.
    EXPECT_EQ(g.tiles[0]->rect, QRect(101, 1, 398, 298));
    EXPECT_EQ(g.tiles[1]->rect, QRect(501, 1, 398, 298));
    EXPECT_EQ(g.tiles[2]->rect, QRect(101, 301, 398, 298));
    const OCCell *cell = g.layout.getCell(0, 1);
    // The slot keeps the full cell size and starts a whole gap in: 100 + 400 + 2 = 502. The tile
    // position takes half the gap back, giving 501.
    EXPECT_EQ(cell->slotPos, QPoint(502, 2));
    EXPECT_EQ(cell->slotSize, QSize(400, 300));
    EXPECT_EQ(cell->layoutPos, QPoint(501, 1));
    // For a tile that is neither popped up nor maximised, both remembered rectangles equal the one
    // it is shown at.
    EXPECT_EQ(g.tiles[0]->normalRect, QRect(101, 1, 398, 298));
    EXPECT_EQ(g.tiles[0]->popupHomeRect, QRect(101, 1, 398, 298));
}

TEST(GridGeometry, SixteenByNineIsWidthLimitedAndCentredVertically)
{
    GridSettingsScope settings(0, 0, 0, 0, 2, 2);
    TiledGrid g;
    g.build(2, 2, QRect(0, 0, 1000, 600));
    // 300 / 0.5625 = 533.3 > 500: cells 500 x 281.25, (600 - 562.5) / 2 = 18.75 above.
    EXPECT_EQ(g.layout.getCell(0, 0)->slotSize, QSize(500, 281));
    EXPECT_EQ(g.layout.getCell(0, 0)->slotPos, QPoint(2, 20));
    EXPECT_EQ(g.tiles[0]->rect, QRect(1, 19, 498, 279));
    // Row 1 starts at 18.75 + 281.25 + 2 = 302, less 1 for half the gap. Adding the already
    // rounded 20 and 281 would lose a pixel, so positions have to come from the unrounded cell
    // size.
    EXPECT_EQ(g.tiles[3]->rect, QRect(501, 301, 498, 279));
}

TEST(GridGeometry, FillModeUsesTheRawCellAndATwoPixelGap)
{
    // The margins are 10 left, 20 right, 5 top and 15 bottom, followed by a cell space of 12 and
    // ratio 0. They differ from one another so that a mixed-up side shows in the result.
    GridSettingsScope settings(10, 20, 5, 15, 12, 0);
    TiledGrid g;
    g.build(2, 3, QRect(0, 0, 1000, 600));
    g.layout.setFillMode(1);
    // (1000 - 30) / 3 = 323.33, (600 - 20) / 2 = 290; CELL_SPACE is ignored.
    const OCCell *cell = g.layout.getCell(1, 2);
    EXPECT_EQ(cell->slotSize, QSize(323, 290));
    EXPECT_EQ(cell->slotPos, QPoint(10 + 2 + 646, 5 + 2 + 290));
    EXPECT_EQ(g.tiles[5]->rect, QRect(657, 296, 321, 288));
    // Back at 4:3 the width of 323.33 limits the cell and the height becomes 242.5, cut to 242. No
    // relayout follows either mode change, so the test relies on setFillMode to update the cells
    // itself.
    g.layout.setFillMode(0);
    EXPECT_EQ(g.layout.getCell(1, 2)->slotSize, QSize(323, 242));
}

TEST(GridGeometry, ASpanGetsItsCellsLessOneGapAndCoveredCellsKeepOneCell)
{
    GridSettingsScope settings(0, 0, 0, 0, 2, 0);
    FakeGridHost host;
    FakeTile *big = host.makeTile();
    OCDisplayLayout layout(nullptr, &host);
    layout.addRows(3);
    layout.addColumns(3);
    layout.setArea(QRect(0, 0, 900, 675));
    // The span covers 600 x 450 and loses the gap of 2 once, not once per cell. No relayout is
    // called afterwards, so the placement itself has to set the rectangles.
    ASSERT_TRUE(layout.placeSpannedWidget(FakeGridHost::id(big), 0, 0, 2, 2, nullptr, QRect()));
    // Cells 300 x 225.
    EXPECT_EQ(big->rect, QRect(1, 1, 598, 448));
    EXPECT_EQ(rectOf(layout.getCell(1, 1)), QRect(301, 226, 298, 223));
    EXPECT_EQ(rectOf(layout.getCell(0, 1)), QRect(301, 1, 298, 223));
}

TEST(GridGeometry, TilesWhollyOutsideTheFrameAreHidden)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    // A zoomed grid: the area is larger than the 400 x 300 frame, pushed left and up.
    TiledGrid g(QSize(400, 300));
    // Touching counts as visible: column 0 ends exactly at 0 and column 2 starts exactly at the
    // frame width of 400, and both stay shown.
    g.build(3, 3, QRect(-400, -300, 1200, 900));
    // Cells 400 x 300: column 0 spans x -400..0 (touches the frame), column 2 starts at 400.
    const bool shown[3][3] = {{true, true, true}, {true, true, true}, {true, true, true}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.tiles[r * 3 + c]->shown, shown[r][c]) << r << "," << c;

    TiledGrid far(QSize(400, 300));
    // One pixel further left and up is enough to hide row 0 and column 0. Tiles 0 and 1 are in
    // that row and tile 3 is in that column, while the last tile now starts at (399, 299), inside
    // the frame.
    far.build(3, 3, QRect(-401, -301, 1200, 900));
    // Now column 0 ends at x -1 and row 0 at y -1, and column 2 starts at 399.
    EXPECT_FALSE(far.tiles[0]->shown);
    EXPECT_FALSE(far.tiles[1]->shown);
    EXPECT_FALSE(far.tiles[3]->shown);
    EXPECT_TRUE(far.tiles[4]->shown);
    EXPECT_TRUE(far.tiles[8]->shown);

    TiledGrid right(QSize(400, 300));
    // The raw cell is 401 wide and the 4:3 cell 400, so 3 pixels are left over and the grid starts
    // at 1.5.
    right.build(1, 3, QRect(0, 0, 1203, 300));
    // Cells 400 x 300 from x = 1.5: column 1 starts at 401, beyond the frame.
    EXPECT_TRUE(right.tiles[0]->shown);
    EXPECT_FALSE(right.tiles[1]->shown);
    EXPECT_FALSE(right.tiles[2]->shown);
}

TEST(GridGeometry, PoppedUpAndMaximisedTilesAreNotAnimated)
{
    GridSettingsScope settings(0, 0, 0, 0, 2, 0);
    TiledGrid g;
    g.build(3, 3, QRect(0, 0, 1000, 600));
    g.tiles[0]->poppedUp = true;   // a small cell at the top-left
    g.tiles[8]->poppedUp = true;   // a small cell at the bottom-right
    g.tiles[4]->maximized = true;
    // With both flags set, maximised wins: this tile is expected to fill the page and not to take
    // the pop-up size.
    g.tiles[2]->maximized = g.tiles[2]->poppedUp = true;
    QParallelAnimationGroup group;
    g.layout.relayout(&group);
    // Nine tiles less the four flagged ones. Those four get their rectangles directly, without the
    // group being started.
    EXPECT_EQ(group.animationCount(), 5);
    for (int k = 0; k < group.animationCount(); ++k) {
        auto *a = static_cast<QPropertyAnimation *>(group.animationAt(k));
        EXPECT_EQ(a->propertyName(), QByteArray("geometry"));
        // These are the values used when relayout is given no easing curve.
        EXPECT_EQ(a->duration(), 400);
        EXPECT_EQ(a->easingCurve().type(), QEasingCurve::OutCubic);
        EXPECT_NE(a->targetObject(), g.tiles[0]);
        EXPECT_NE(a->targetObject(), g.tiles[2]);
        EXPECT_NE(a->targetObject(), g.tiles[4]);
        EXPECT_NE(a->targetObject(), g.tiles[8]);
    }
    EXPECT_EQ(g.tiles[4]->rect, QRect(0, 0, 1000, 600));
    EXPECT_EQ(g.tiles[2]->rect, QRect(0, 0, 1000, 600));
    // Cells 266.7 x 200: cell (0,0) is (101,1,264,198); 500 x 300 at min(101, 250), min(1, 150).
    EXPECT_EQ(g.tiles[0]->rect, QRect(101, 1, 500, 300));
    // Cell (2,2) is (634,401,264,198): from (250,150), pushed back to end at its
    // right and bottom edges (898, 599).
    EXPECT_EQ(g.tiles[8]->rect, QRect(398, 299, 500, 300));
    // A cell already larger than half the page, here 600 x 400 against 500 x 300, keeps its own
    // rectangle.
    EXPECT_EQ(popupRect(QRect(0, 0, 600, 400), QSize(1000, 600)), QRect(0, 0, 600, 400));
}

TEST(GridGeometry, WheelZoomEasingReachesTheAnimations)
{
    GridSettingsScope settings(0, 0, 0, 0, 2, 0);
    TiledGrid g;
    g.build(1, 2, QRect(0, 0, 1000, 600));
    // Moved by hand so that the start value can be told from the laid-out rectangle: the animation
    // must begin where the tile is now.
    g.tiles[0]->rect = QRect(5, 5, 10, 10);
    QParallelAnimationGroup group;
    g.layout.relayout(&group, QEasingCurve::OutBack);
    ASSERT_EQ(group.animationCount(), 2);
    auto *a = static_cast<QPropertyAnimation *>(group.animationAt(0));
    EXPECT_EQ(a->easingCurve().type(), QEasingCurve::OutBack);
    EXPECT_EQ(a->startValue().toRect(), QRect(5, 5, 10, 10));
    // 600 > 500: width-limited cells of 500 x 375, centred vertically.
    EXPECT_EQ(a->endValue().toRect(), QRect(1, 113, 498, 373));
    EXPECT_EQ(g.tiles[0]->rect, QRect(5, 5, 10, 10));  // the animation moves it
    group.start();
    // Jumps to the end of the group, so the final rectangles can be checked without an event loop.
    group.setCurrentTime(group.duration());
    EXPECT_EQ(g.tiles[0]->rect, QRect(1, 113, 498, 373));
    EXPECT_EQ(g.tiles[1]->rect, QRect(501, 113, 498, 373));
}

TEST(GridGeometry, AnAreaSmallerThanTheMarginsFailsQuietly)
{
    GridSettingsScope settings(50, 50, 50, 50, 2, 0);
    TiledGrid g(QSize(60, 60));
    // The margins take 100 of 60 pixels, which leaves a negative size. The tiles must come out
    // with no positive width, and the layout must not fail.
    g.build(2, 2, QRect(0, 0, 60, 60));
    for (const FakeTile *t : g.tiles)
        EXPECT_LE(t->rect.width(), 0);
    OCDisplayLayout empty;
    empty.relayout(nullptr);  // nothing to do, nothing fails
}

TEST(GridGeometry, FitToAspect)
{
    struct Case {
        QSize in;
        int ratio;
        bool fill;
        QSize out;
    };
    // The side that limits is kept and the other is reduced, with fractions cut off: at 16:9 a
    // height of 300 gives 533.3, so 533, and a width of 300 gives 168.75, so 168. Ratios 0 and 1
    // give the same result here, fill returns the input unchanged, and an empty size stays empty.
    const Case cases[] = {
        {{640, 640}, 0, false, {640, 480}},
        {{1000, 300}, 0, false, {400, 300}},
        {{1000, 300}, 1, false, {400, 300}},
        {{1600, 900}, 2, false, {1600, 900}},
        {{1000, 300}, 2, false, {533, 300}},
        {{300, 1000}, 2, false, {300, 168}},
        {{1000, 300}, 0, true, {1000, 300}},
        {{0, 0}, 0, false, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitToAspect(c.in, c.ratio, c.fill), c.out) << c.in.width() << "x" << c.in.height();

    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    OCDisplayLayout layout;
    QSize s(640, 640);
    // The member form changes its argument in place and takes the ratio from the settings, here 0.
    layout.fitToAspect(s);
    EXPECT_EQ(s, QSize(640, 480));
}

TEST(GridGeometry, ArrangeShape)
{
    struct Case {
        int tiles, ratio, columns, rows;
    };
    // A shape has at least as many cells as tiles, and the rest stay free: 7 tiles get 3 x 3, and
    // 64 tiles at ratio 3 get 9 columns by 8 rows. A count of zero or less gives no grid at all.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 1, 2}, {3, 0, 2, 2}, {6, 0, 2, 3}, {6, 1, 2, 3},
        {6, 2, 2, 3}, {6, 3, 3, 2}, {7, 0, 3, 3}, {12, 0, 3, 4}, {13, 0, 4, 4}, {64, 0, 8, 8},
        {64, 3, 9, 8}, {1, 3, 1, 1}, {2, 3, 1, 2}, {-1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const Shape s = arrangeShape(c.tiles, c.ratio);
        EXPECT_EQ(s.columns, c.columns) << c.tiles << " tiles, ratio " << c.ratio;
        EXPECT_EQ(s.rows, c.rows) << c.tiles << " tiles, ratio " << c.ratio;
    }
}

TEST(GridGeometry, GrowthTendsToFourByThree)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    OCDisplayLayout layout;
    layout.addRows(1);
    layout.addColumns(1);
    layout.setArea(QRect(0, 0, 100, 75));
    layout.relayout(nullptr);
    int w = 0, h = 0;
    layout.getGridExtent(w, h);
    EXPECT_EQ(QSize(w, h), QSize(100, 75));
    // The test is 3 * width < 4 * height: 3 * 100 against 4 * 75 is a tie, and a tie adds a row.
    gridarrange::growForOneTile(layout);  // 300 < 300 is false: a row
    EXPECT_EQ(layout.getRowCount(), 2);
    EXPECT_EQ(layout.getColumnCount(), 1);
    // Doubling the height keeps the cells at 100 x 75, so the grid extent becomes exactly 100 x
    // 150 for the next step.
    layout.setArea(QRect(0, 0, 100, 150));
    layout.relayout(nullptr);
    layout.getGridExtent(w, h);
    EXPECT_EQ(QSize(w, h), QSize(100, 150));
    gridarrange::growForOneTile(layout);  // 300 < 600: a column
    EXPECT_EQ(layout.getColumnCount(), 2);

    OCDisplayLayout empty;
    gridarrange::growForOneTile(empty);  // a row, and a column since there is none
    EXPECT_EQ(empty.getRowCount(), 1);
    EXPECT_EQ(empty.getColumnCount(), 1);
}

// The grid the page builds for n tiles, in a wide 4:3 window and a tall 16:9 one.
TEST(GridGeometry, RelayoutTableForAutoArrangedTiles)
{
    struct Case {
        QSize window;
        int ratio;
        int tiles;
        QSize cell;
        QRect first, last;
    };
    // Four tiles in 1000 x 600: the margins leave 990 x 590, so a row is 295 high and a cell
    // 393.33 wide. The grid starts at 4 + (990 - 786.67) / 2 = 105.67, and the tile one pixel
    // further, cut to 106. The second column is at 106.67 + 393.33 = 500. The counts are squares
    // with as many columns as rows, so the first tile starts at the same point throughout a
    // window.
    const Case cases[] = {
        {{1000, 600}, 0, 1, {786, 590}, {106, 4, 784, 588}, {106, 4, 784, 588}},
        {{1000, 600}, 0, 4, {393, 295}, {106, 4, 391, 293}, {500, 299, 391, 293}},
        {{1000, 600}, 0, 9, {262, 196}, {106, 4, 260, 194}, {631, 397, 260, 194}},
        {{1000, 600}, 0, 16, {196, 147}, {106, 4, 194, 145}, {696, 446, 194, 145}},
        {{1000, 600}, 0, 36, {131, 98}, {106, 4, 129, 96}, {762, 495, 129, 96}},
        {{1000, 600}, 0, 64, {98, 73}, {106, 4, 96, 71}, {795, 520, 96, 71}},
        {{800, 900}, 2, 1, {790, 444}, {5, 226, 788, 442}, {5, 226, 788, 442}},
        {{800, 900}, 2, 4, {395, 222}, {5, 226, 393, 220}, {400, 449, 393, 220}},
        {{800, 900}, 2, 9, {263, 148}, {5, 226, 261, 146}, {531, 523, 261, 146}},
        {{800, 900}, 2, 16, {197, 111}, {5, 226, 195, 109}, {597, 560, 195, 109}},
        {{800, 900}, 2, 36, {131, 74}, {5, 226, 129, 72}, {663, 597, 129, 72}},
        {{800, 900}, 2, 64, {98, 55}, {5, 226, 96, 53}, {696, 615, 96, 53}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 tiles in %2 x %3")
                         .arg(c.tiles).arg(c.window.width()).arg(c.window.height()).toStdString());
        GridSettingsScope settings(4, 6, 3, 7, 2, c.ratio);
        FakeGridHost host(c.window);
        OCDisplayLayout layout(nullptr, &host);
        layout.setArea(QRect(QPoint(0, 0), c.window));
        QList<IDPWidget *> tiles;
        for (int k = 0; k < c.tiles; ++k)
            tiles.append(FakeGridHost::id(host.makeTile()));
        // The layout starts without rows or columns; this call creates them and returns one cell
        // per tile. In the returned points x is the row and y the column.
        const QList<QPoint> cells = gridarrange::arrangeCells(layout, c.tiles, c.ratio);
        ASSERT_EQ(cells.size(), c.tiles);
        QParallelAnimationGroup group;
        ASSERT_TRUE(layout.putWidgets(tiles, cells, &group, false));
        EXPECT_EQ(checkGridInvariants(layout), QString());
        EXPECT_EQ(group.animationCount(), c.tiles);

        EXPECT_EQ(layout.getCell(0, 0)->slotSize, c.cell);
        // The group has not been started, yet newly placed tiles are expected at their final
        // rectangles, unlike the tile in the wheel zoom test, which stays where it was until the
        // animation runs.
        EXPECT_EQ(FakeGridHost::tile(tiles.first())->rect, c.first);
        EXPECT_EQ(FakeGridHost::tile(tiles.last())->rect, c.last);

        // Creation order is row order; tiles are inside the area, shown, apart,
        // and the grid is centred between the margins (within a pixel).
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (int k = 0; k < tiles.size(); ++k) {
            const FakeTile *t = FakeGridHost::tile(tiles[k]);
            const int columns = layout.getColumnCount();
            EXPECT_EQ(cells[k], QPoint(k / columns, k % columns));
            EXPECT_TRUE(t->shown);
            EXPECT_TRUE(QRect(QPoint(0, 0), c.window).contains(t->rect));
            // Compares a tile with its right-hand neighbour. In the last column (k + 1) % columns
            // is 0, which skips the step to the next row.
            if (k + 1 < tiles.size() && (k + 1) % columns) {
                EXPECT_FALSE(t->rect.intersects(FakeGridHost::tile(tiles[k + 1])->rect));
            }
            left = qMin(left, t->rect.left());
            right = qMax(right, t->rect.right());
            top = qMin(top, t->rect.top());
            bottom = qMax(bottom, t->rect.bottom());
        }
        // QRect::right() is the last pixel inside, hence the extra 1. For four tiles in the wide
        // window the left space is 106 - 4 = 102 and the right one 1000 - 6 - 1 - 890 = 103,
        // within the tolerance of 2 that rounding needs.
        EXPECT_NEAR(left - 4, c.window.width() - 6 - 1 - right, 2);
        EXPECT_NEAR(top - 3, c.window.height() - 7 - 1 - bottom, 2);
    }
}

} // namespace grid_geometry_test
