// Drop zones, growth at an edge, cell swaps and span resizes of the grid model.
#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "GridArrange.h"
#include "GridFixture.h"
#include "OCCell.h"

namespace grid_edit_test {

namespace {

struct ZoneCase {
    QPoint p;
    bool found;
    int row, col, zone;
    char tile;  // '.' for none
};

void checkZones(TileGrid &g, const std::vector<ZoneCase> &cases)
{
    for (const ZoneCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.p.x() << "," << c.p.y());
        int row = -7, col = -7, zone = -7;
        IDPWidget *widget = reinterpret_cast<IDPWidget *>(&g);  // must stay when not found
        ASSERT_EQ(g.layout.findCellAt(c.p, row, col, widget, zone), c.found);
        if (!c.found) {
            EXPECT_EQ(row, -7);
            EXPECT_EQ(zone, -7);
            EXPECT_EQ(widget, reinterpret_cast<IDPWidget *>(&g));
            continue;
        }
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(zone, c.zone);
        EXPECT_EQ(widget, c.tile == '.' ? nullptr : g.t(c.tile));
    }
}

QRect cellRect(const TileGrid &g, int row, int col)
{
    const OCCell *cell = g.layout.getCell(row, col);
    return cell ? QRect(cell->pos, cell->size) : QRect();
}

// The animation the model made for `tile` in the groups it owns.
QPropertyAnimation *ownAnimationOf(TileGrid &g, IDPWidget *tile)
{
    for (QParallelAnimationGroup *group : g.layout.findChildren<QParallelAnimationGroup *>())
        for (int i = 0; i < group->animationCount(); ++i) {
            auto *a = qobject_cast<QPropertyAnimation *>(group->animationAt(i));
            if (a && a->targetObject() == g.host.tileObject(tile))
                return a;
        }
    return nullptr;
}

// A border drag of tile A: its geometry at the end of the drag and the release.
struct ResizeCase {
    const char *drag;
    QRect dragged;
    QPoint release;
    bool resized;
    const char *after;
};

void checkResize(TileGrid &g, const ResizeCase &c)
{
    SCOPED_TRACE(c.drag);
    g.fake('A')->rect = c.dragged;
    EXPECT_EQ(g.layout.resizeSpan(g.t('A'), c.release), c.resized);
    EXPECT_EQ(g.picture(), QString::fromLatin1(c.after));
    EXPECT_EQ(g.invariants(), QString());
}

} // namespace

TEST(GridDropZones, OneCellTenthsAndOuterBands)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 1);
    g.place("A");
    g.layout.setArea(QRect(0, 0, 400, 300));  // one cell 400 x 300 at (0, 0)
    g.layout.relayout(nullptr);
    checkZones(g, {
                      {{40, 150}, true, 0, 0, 0, 'A'},    // left tenth, edge included
                      {{41, 150}, true, 0, 0, 4, 'A'},
                      {{360, 150}, true, 0, 0, 1, 'A'},   // right tenth
                      {{200, 30}, true, 0, 0, 2, 'A'},
                      {{200, 270}, true, 0, 0, 3, 'A'},
                      {{20, 10}, true, 0, 0, 0, 'A'},     // left wins over top
                      {{200, 150}, true, 0, 0, 4, 'A'},
                      {{400, 300}, true, 0, 0, 1, 'A'},   // far corner belongs to the cell
                      {{-50, 150}, true, 0, 0, 0, 'A'},   // outer bands
                      {{450, 150}, true, 0, 0, 1, 'A'},
                      {{200, -5}, true, 0, 0, 2, 'A'},
                      {{200, 900}, true, 0, 0, 3, 'A'},
                      {{-50, -50}, false, 0, 0, 0, '.'},  // beside both bands
                  });
}

TEST(GridDropZones, TwoByTwoWithGapsAndFreeCells)
{
    GridSettingsScope settings(0, 0, 0, 0, 10, 0);
    TileGrid g(2, 2);
    g.place("A.\n.B");
    // Cells 400 x 300 less the gap: columns at 5..395 and 405..795, rows at
    // 5..295 and 305..595.
    g.layout.setArea(QRect(0, 0, 800, 600));
    g.layout.relayout(nullptr);
    checkZones(g, {
                      {{2, 400}, true, 1, 0, 0, '.'},    // left of column 0, level with row 1
                      {{400, 100}, false, 0, 0, 0, '.'}, // the gap between columns
                      {{100, 300}, false, 0, 0, 0, '.'}, // the gap between rows
                      {{500, 100}, true, 0, 1, 4, '.'},  // a free cell
                      {{798, 500}, true, 1, 1, 1, 'B'},  // right band
                      {{600, 598}, true, 1, 1, 3, 'B'},  // bottom band
                      {{100, 2}, true, 0, 0, 2, 'A'},    // top band
                      {{2, 2}, false, 0, 0, 0, '.'},     // the corner outside both bands
                  });
}

TEST(GridDropZones, ThreeByFourWithSpansNameTheSpansLastColumnOrRow)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(3, 4);
    g.place("A...\n....\n....");
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('B'), 0, 1, 1, 2, nullptr, QRect()));
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('C'), 1, 3, 2, 1, nullptr, QRect()));
    g.layout.setArea(QRect(0, 0, 1200, 675));  // cells 300 x 225
    g.layout.relayout(nullptr);
    checkZones(g, {
                      {{850, 100}, true, 0, 2, 1, 'B'},  // right tenth of B: its last column
                      {{320, 100}, true, 0, 1, 0, 'B'},
                      {{600, 100}, true, 0, 1, 4, 'B'},  // middle of B over a covered cell
                      {{300, 100}, true, 0, 0, 1, 'A'},  // a shared edge goes to the first cell
                      {{1050, 660}, true, 2, 3, 3, 'C'}, // bottom tenth of C: its last row
                      {{1050, 240}, true, 1, 3, 2, 'C'},
                      {{1250, 400}, true, 1, 3, 1, 'C'}, // right band beside the span
                      {{150, 700}, true, 2, 0, 3, '.'},
                      {{1050, 700}, true, 2, 3, 3, 'C'}, // below the grid under the covered cell
                  });
}

TEST(GridDropZones, ARightEdgeDropOnAFullGridGrowsTowardFourByThree)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 1);
    g.place("A");
    g.layout.setArea(QRect(0, 0, 400, 300));
    g.layout.relayout(nullptr);
    int row = 0, col = 0, zone = 0;
    IDPWidget *w = nullptr;
    ASSERT_TRUE(g.layout.findCellAt(QPoint(390, 150), row, col, w, zone));
    EXPECT_EQ(zone, 1);
    // A 400 x 300 grid is already 4:3: the next cell comes from a new row;
    // the two rows' cells are then 200 x 150, too narrow, so a column follows.
    ASSERT_TRUE(gridarrange::findOrGrowFreeCell(g.layout, row, col));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    ASSERT_TRUE(g.layout.putWidget(g.t('B'), row, col, nullptr));
    g.layout.relayout(nullptr);
    ASSERT_TRUE(gridarrange::findOrGrowFreeCell(g.layout, row, col));
    EXPECT_EQ(QPoint(row, col), QPoint(0, 1));
    EXPECT_EQ(g.picture(), "A.\nB.\n");
}

TEST(GridSwap, TilesMoveAndSpansStayWithTheCells)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    struct Case {
        const char *name;
        QPoint a, b;
        bool swapped;
        const char *after;
    };
    const Case cases[] = {
        {"tile with an empty cell", {0, 2}, {1, 2}, true, "Aa.\naaC\n"},
        {"spanned tile with a single one", {0, 0}, {0, 2}, true, "CcA\ncc.\n"},
        {"single tile into its neighbour's span home", {0, 2}, {0, 0}, true, "CcA\ncc.\n"},
        {"home with its own covered cell", {0, 0}, {1, 1}, true, "..C\n.A.\n"},
        {"a covered and a free cell", {1, 1}, {1, 2}, false, "AaC\naa.\n"},
        {"the same cell", {0, 2}, {0, 2}, false, "AaC\naa.\n"},
        {"out of range", {0, 0}, {5, 0}, false, "AaC\naa.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TileGrid g(2, 3);
        ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 2, 2, nullptr, QRect()));
        g.place("..C");
        g.layout.setArea(QRect(0, 0, 900, 450));  // cells 300 x 225
        g.layout.relayout(nullptr);
        const QRect rectA = cellRect(g, c.a.x(), c.a.y());
        const QRect rectB = cellRect(g, c.b.x(), c.b.y());
        IDPWidget *atA = g.layout.widgetInCell(c.a.x(), c.a.y());
        IDPWidget *atB = g.layout.widgetInCell(c.b.x(), c.b.y());
        QParallelAnimationGroup group;
        EXPECT_EQ(g.layout.swapCells(&group, c.a.x(), c.a.y(), c.b.x(), c.b.y()), c.swapped);
        EXPECT_EQ(g.picture(), QString::fromLatin1(c.after));
        EXPECT_EQ(g.invariants(), QString());
        // Each tile that moved slides from its cell to the other one.
        EXPECT_EQ(group.animationCount(), c.swapped ? (atA ? 1 : 0) + (atB ? 1 : 0) : 0);
        for (int i = 0; i < group.animationCount(); ++i) {
            auto *a = qobject_cast<QPropertyAnimation *>(group.animationAt(i));
            const bool fromA = atA && a->targetObject() == g.host.tileObject(atA);
            EXPECT_EQ(a->startValue().toRect(), fromA ? rectA : rectB);
            EXPECT_EQ(a->endValue().toRect(), fromA ? rectB : rectA);
        }
    }
}

TEST(GridSwap, WithoutAGroupTilesJumpToTheOtherCell)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 2);
    g.place("AB");
    g.layout.setArea(QRect(0, 0, 800, 300));
    g.layout.relayout(nullptr);
    const QRect left = cellRect(g, 0, 0), right = cellRect(g, 0, 1);
    ASSERT_TRUE(g.layout.swapCells(nullptr, 0, 0, 0, 1));
    EXPECT_EQ(g.picture(), "BA\n");
    EXPECT_EQ(g.fake('A')->rect, right);
    EXPECT_EQ(g.fake('B')->rect, left);
}

namespace {

// A 3 x 3 grid of 300 x 225 cells: A spans the top-left 2 x 2, one-cell tiles
// fill the last column and row so that no row or column is ever empty.
struct SpanGrid : TileGrid {
    SpanGrid() : TileGrid(3, 3)
    {
        EXPECT_TRUE(layout.placeSpannedWidget(t('A'), 0, 0, 2, 2, nullptr, QRect()));
        place("..B\n..C\nDEF");
        layout.setArea(QRect(0, 0, 900, 675));
        layout.relayout(nullptr);
    }
};

} // namespace

TEST(GridSpans, ShrinkTable)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    FreeResizeScope freeResize(false);
    const char *unchanged = "AaB\naaC\nDEF\n";
    const ResizeCase cases[] = {
        {"bottom-right corner in", {0, 0, 280, 200}, {280, 200}, true, "A.B\n..C\nDEF\n"},
        {"right edge in", {0, 0, 280, 450}, {280, 300}, true, "A.B\na.C\nDEF\n"},
        {"bottom edge in", {0, 0, 600, 200}, {500, 200}, true, "AaB\n..C\nDEF\n"},
        {"left edge in", {320, 0, 280, 450}, {320, 300}, true, ".AB\n.aC\nDEF\n"},
        {"top edge in", {0, 240, 600, 210}, {300, 240}, true, "..B\nAaC\nDEF\n"},
        {"top-left corner in", {320, 240, 280, 210}, {320, 240}, true, "..B\n.AC\nDEF\n"},
        {"bottom-left corner to the last row", {320, 0, 280, 440}, {320, 440}, true,
         ".AB\n.aC\nDEF\n"},
        {"top-right corner to the last column", {0, 240, 580, 210}, {580, 240}, true,
         "..B\nAaC\nDEF\n"},
        // These two shrinks need the release in the span's last row or column.
        {"bottom-left corner above the last row", {320, 0, 280, 200}, {320, 200}, false, unchanged},
        {"top-right corner left of the last column", {0, 240, 280, 210}, {280, 240}, false,
         unchanged},
    };
    for (const ResizeCase &c : cases) {
        SpanGrid g;
        checkResize(g, c);
    }
}

TEST(GridSpans, GrowingIntoFreeCells)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    FreeResizeScope freeResize(false);
    TileGrid g(2, 2);
    g.place("A.\n..");
    g.layout.setArea(QRect(0, 0, 800, 600));  // cells 400 x 300
    g.layout.relayout(nullptr);
    g.fake('A')->rect = QRect(0, 0, 700, 550);
    EXPECT_TRUE(g.layout.resizeSpan(g.t('A'), QPoint(700, 550)));
    EXPECT_EQ(g.picture(), "Aa\naa\n");
    EXPECT_EQ(g.invariants(), QString());
    // The tile then slides from its dragged geometry to the whole span.
    QPropertyAnimation *slide = ownAnimationOf(g, g.t('A'));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->startValue().toRect(), QRect(0, 0, 700, 550));
    EXPECT_EQ(slide->endValue().toRect(), QRect(0, 0, 800, 600));
}

TEST(GridSpans, ATileInTheWayRefusesUnlessFreeResizePushesItAside)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free ? "FREE_RESIZE on" : "FREE_RESIZE off");
        FreeResizeScope freeResize(free);
        TileGrid g(2, 2);
        g.place("A.\n.B");
        g.layout.setArea(QRect(0, 0, 800, 600));
        g.layout.relayout(nullptr);
        g.fake('A')->rect = QRect(0, 0, 700, 550);
        EXPECT_EQ(g.layout.resizeSpan(g.t('A'), QPoint(700, 550)), free);
        EXPECT_EQ(g.invariants(), QString());
        if (!free) {
            EXPECT_EQ(g.picture(), "A.\n.B\n");
            // Animated back into its own cell.
            QPropertyAnimation *back = ownAnimationOf(g, g.t('A'));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->endValue().toRect(), QRect(0, 0, 400, 300));
            continue;
        }
        // A column is inserted right of A's column, so B moves away and A
        // takes the 2 x 2 block.
        EXPECT_EQ(g.picture(), "Aa.\naaB\n");
    }
}

TEST(GridSpans, DragsBeyondTheGrid)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    FreeResizeScope freeResize(false);
    const ResizeCase cases[] = {
        // Ten raw cells below the tile's cell is as far as a drag reaches.
        {"bottom edge 10 cells below", {0, 0, 400, 3200}, {200, 3300}, true, "A.\naB\n"},
        {"bottom edge 11 cells below", {0, 0, 400, 3500}, {200, 3400}, false, "A.\n.B\n"},
        {"top edge above the grid", {0, -300, 400, 600}, {200, -150}, true, "A.\na.\n.B\n"},
        {"left edge left of the grid", {-300, 0, 700, 300}, {-150, 150}, true, "Aa.\n..B\n"},
    };
    for (const ResizeCase &c : cases) {
        TileGrid g(2, 2);
        g.place("A.\n.B");
        g.layout.setArea(QRect(0, 0, 800, 600));
        g.layout.relayout(nullptr);
        checkResize(g, c);
    }
}

TEST(GridSpans, ATileOutsideTheGridIsRefused)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 1);
    g.place("A");
    g.layout.setArea(QRect(0, 0, 400, 300));
    g.layout.relayout(nullptr);
    EXPECT_FALSE(g.layout.resizeSpan(g.t('B'), QPoint(10, 10)));
    EXPECT_EQ(g.picture(), "A\n");
    TileGrid empty;
    EXPECT_FALSE(empty.layout.resizeSpan(empty.t('A'), QPoint(10, 10)));
}

} // namespace grid_edit_test
