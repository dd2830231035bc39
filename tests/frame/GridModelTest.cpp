// Rows, columns, spans, placement refusals, searches and hit tests of the grid model.
#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "FakeGridHost.h"
#include "GridFixture.h"
#include "GridInvariants.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"

namespace grid_model_test {

using Grid = TileGrid;

TEST(GridModel, RowsAndColumnsGrow)
{
    Grid g;
    g.layout.addColumns(3);
    EXPECT_EQ(g.layout.getRowCount(), 0);
    EXPECT_EQ(g.layout.getColumnCount(), 3);
    OCRowItem *last = g.layout.addRows(2);
    EXPECT_EQ(g.picture(), "...\n...\n");
    EXPECT_EQ(last, g.layout.getRows().last());
    g.layout.insertColumn(3, false);  // index == count appends
    g.layout.insertColumn(7, false);
    EXPECT_EQ(g.layout.getColumnCount(), 5);
    OCRowItem *inserted = g.layout.insertRow(1, false);
    EXPECT_EQ(inserted, g.layout.getRows().at(1));
    EXPECT_EQ(g.picture(), ".....\n.....\n.....\n");
    EXPECT_EQ(g.invariants(), QString());
    // New cells have not been laid out yet.
    EXPECT_FALSE(g.layout.getCell(0, 0)->slotSize.isValid());
}

TEST(GridModel, InsertingAColumnInsideASpan)
{
    struct Case {
        int span;
        int index;
        bool grow;
        const char *after;
    };
    const Case cases[] = {
        {2, 1, false, "Aa..\n"},   // keeps two columns; the cell pushed out is free
        {2, 1, true, "Aaa.\n"},
        {3, 1, false, "Aaa..\n"},  // a wider span stays whole too
        {3, 2, true, "Aaaa.\n"},
        {2, 0, false, ".Aa.\n"},   // before the home cell: the span moves along
        {2, 2, true, "Aa..\n"},    // after the span: nothing to grow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        Grid g(1, c.span + 1);
        ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 1, c.span, nullptr, QRect()));
        g.layout.insertColumn(c.index, c.grow);
        EXPECT_EQ(g.picture(), QString::fromLatin1(c.after));
        EXPECT_EQ(g.invariants(), QString());
    }
}

TEST(GridModel, InsertingARowInsideASpan)
{
    Grid grow(3, 2);
    ASSERT_TRUE(grow.layout.placeSpannedWidget(grow.t('A'), 0, 0, 2, 1, nullptr, QRect()));
    ASSERT_TRUE(grow.layout.putWidget(grow.t('B'), 1, 1, nullptr));
    grow.layout.insertRow(1, true);
    EXPECT_EQ(grow.picture(), "A.\na.\naB\n..\n");
    EXPECT_EQ(grow.layout.getCell(0, 0)->rowSpan, 3);

    Grid keep(3, 1);
    ASSERT_TRUE(keep.layout.placeSpannedWidget(keep.t('A'), 0, 0, 2, 1, nullptr, QRect()));
    keep.layout.insertRow(1, false);
    EXPECT_EQ(keep.picture(), "A\na\n.\n.\n");
    EXPECT_EQ(keep.layout.getCell(0, 0)->rowSpan, 2);
    EXPECT_EQ(keep.invariants(), QString());
}

TEST(GridModel, RemovingEmptyRowsAndColumns)
{
    Grid empty(2, 3);
    EXPECT_TRUE(empty.layout.removeEmptyRowsColumns());
    EXPECT_EQ(empty.layout.getRowCount(), 0);
    EXPECT_EQ(empty.layout.getColumnCount(), 0);
    EXPECT_FALSE(empty.layout.removeEmptyRowsColumns());

    Grid full(1, 2);
    ASSERT_TRUE(full.layout.placeSpannedWidget(full.t('A'), 0, 0, 1, 2, nullptr, QRect()));
    EXPECT_FALSE(full.layout.removeEmptyRowsColumns());  // a covered cell is not free

    Grid mixed(3, 3);
    ASSERT_TRUE(mixed.layout.putWidget(mixed.t('A'), 0, 0, nullptr));
    ASSERT_TRUE(mixed.layout.placeSpannedWidget(mixed.t('B'), 2, 1, 1, 1, nullptr, QRect()));
    EXPECT_TRUE(mixed.layout.removeEmptyRowsColumns());
    EXPECT_EQ(mixed.picture(), "A.\n.B\n");
    EXPECT_EQ(mixed.invariants(), QString());
}

TEST(GridModel, PlacementsThatWouldBreakTheGridAreRefused)
{
    Grid g(2, 3);
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 2, 2, nullptr, QRect()));
    const QString before = g.picture();
    struct Case {
        char tile;
        int row, col;
    };
    const Case refused[] = {
        {'B', 0, 0},   // a home cell
        {'B', 1, 1},   // a covered cell
        {'B', -1, 2}, {'B', 2, 2}, {'B', 0, 3}, {'B', 0, -1},  // out of range
        {'A', 0, 2},   // already in the grid
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(c.tile).arg(c.row).arg(c.col).toStdString());
        EXPECT_FALSE(g.layout.putWidget(g.t(c.tile), c.row, c.col, nullptr));
        EXPECT_FALSE(g.layout.setCellWidget(g.t(c.tile), c.row, c.col));
        EXPECT_FALSE(g.layout.placeSpannedWidget(g.t(c.tile), c.row, c.col, 1, 1, nullptr, QRect()));
        EXPECT_EQ(g.picture(), before);
    }
    EXPECT_FALSE(g.layout.putWidget(nullptr, 0, 2, nullptr));
    EXPECT_FALSE(g.layout.putWidgets({g.t('B'), g.t('C')}, {QPoint(1, 1), QPoint(0, 2)}, nullptr,
                                     false));
    EXPECT_EQ(g.picture(), "AaC\naa.\n");  // the refused pair skipped, the other placed
    EXPECT_EQ(g.invariants(), QString());
}

TEST(GridModel, SpansAreCutToTheGridAndToFreeCells)
{
    Grid g(3, 4);
    ASSERT_TRUE(g.layout.putWidget(g.t('B'), 0, 2, nullptr));
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('C'), 1, 3, 1, 1, nullptr, QRect()));
    // A 5 x 5 span from (0,0) stops at B's column, then at the grid's last row.
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 5, 5, nullptr, QRect()));
    EXPECT_EQ(g.picture(), "AaB.\naa.C\naa..\n");
    EXPECT_EQ(g.layout.getCell(0, 0)->rowSpan, 3);
    EXPECT_EQ(g.layout.getCell(0, 0)->colSpan, 2);
    // A span that would take cells of another span keeps that span whole.
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('D'), 1, 2, 2, 2, nullptr, QRect()));
    EXPECT_EQ(g.picture(), "AaB.\naaDC\naad.\n");
    EXPECT_EQ(g.invariants(), QString());
}

TEST(GridModel, DatabasePositionsAreClampedIntoTheGrid)
{
    Grid g(2, 3);
    int row = 7, col = -4;
    ASSERT_TRUE(g.layout.clampToGrid(row, col));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    Grid none;
    EXPECT_FALSE(none.layout.clampToGrid(row, col));
}

TEST(GridModel, CoveredCellsAreNeverFreeNorAHome)
{
    GridSettingsScope settings(0, 0, 0, 0, 2, 0);
    Grid g(2, 2);
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 1, 2, nullptr, QRect()));
    g.layout.setArea(QRect(0, 0, 800, 600));
    g.layout.relayout(nullptr);
    int row = 9, col = 9;
    ASSERT_TRUE(g.layout.findFreeCell(row, col));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    EXPECT_TRUE(g.layout.findWidget(g.t('A'), col, row));
    EXPECT_EQ(QPoint(row, col), QPoint(0, 0));
    EXPECT_EQ(g.layout.widgetInCell(0, 1), nullptr);
    // Once the home cell's rectangle is fitted to the aspect rule, the covered
    // cell (0,1) answers the hit test for itself, with no tile.
    g.layout.fitToAspect(g.layout.getCell(0, 0)->size);
    IDPWidget *hit = g.t('F');
    const OCCell *covered = g.layout.getCell(0, 1);
    ASSERT_TRUE(g.layout.cellIndexAt(covered->pos + QPoint(covered->size.width(), 5), row, col, hit));
    EXPECT_EQ(QPoint(row, col), QPoint(0, 1));
    EXPECT_EQ(hit, nullptr);
    // Edges belong to the cell: the home cell's top-left corner hits its tile.
    ASSERT_TRUE(g.layout.widgetAt(g.layout.getCell(0, 0)->pos, hit));
    EXPECT_EQ(hit, g.t('A'));
    // Gaps belong to no cell; outputs stay untouched.
    row = col = 9;
    hit = g.t('F');
    EXPECT_FALSE(g.layout.cellIndexAt(QPoint(-5, -5), row, col, hit));
    EXPECT_EQ(QPoint(row, col), QPoint(9, 9));
    EXPECT_EQ(hit, g.t('F'));
    EXPECT_FALSE(g.layout.findWidget(g.t('B'), col, row));
    EXPECT_EQ(QPoint(row, col), QPoint(9, 9));
    EXPECT_EQ(g.layout.getCell(2, 0), nullptr);
    EXPECT_EQ(g.layout.getCell(0, -1), nullptr);
}

TEST(GridModel, FreeCellSearches)
{
    Grid g(2, 3);
    ASSERT_TRUE(g.layout.putWidget(g.t('A'), 0, 0, nullptr));
    int row = 0, col = 0;
    const QList<QPoint> taken{QPoint(0, 1), QPoint(0, 2)};
    ASSERT_TRUE(g.layout.findFreeCell(row, col, &taken));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    // Top and bottom drop zones only look left of the column limit.
    ASSERT_TRUE(g.layout.findFreeCellInColumns(row, col, 2, 1, &taken));
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));
    EXPECT_FALSE(g.layout.findFreeCellInColumns(row, col, 3, 0, nullptr));
    ASSERT_TRUE(g.layout.findFreeCellInColumns(row, col, 0, 1, &taken));  // other zones: no limit
    EXPECT_EQ(QPoint(row, col), QPoint(1, 0));

    Grid full(1, 1);
    ASSERT_TRUE(full.layout.putWidget(full.t('A'), 0, 0, nullptr));
    row = col = 5;
    EXPECT_FALSE(full.layout.findFreeCell(row, col));
    EXPECT_EQ(QPoint(row, col), QPoint(-1, -1));
}

TEST(GridModel, TilesInARubberBand)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    Grid g(2, 3);
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 0, 0, 2, 2, nullptr, QRect()));
    ASSERT_TRUE(g.layout.putWidget(g.t('B'), 0, 2, nullptr));
    ASSERT_TRUE(g.layout.putWidget(g.t('C'), 1, 2, nullptr));
    g.layout.setArea(QRect(0, 0, 1200, 600));
    g.layout.relayout(nullptr);  // cells 400 x 300; A's centre (400, 300)
    const QPoint corners[][2] = {{{0, 0}, {1200, 310}}, {{1200, 310}, {0, 0}},
                                 {{0, 310}, {1200, 0}}, {{1200, 0}, {0, 310}}};
    for (const auto &pair : corners) {
        QList<IDPWidget *> out;
        EXPECT_TRUE(g.layout.widgetsInRect(pair[0], pair[1], out));
        EXPECT_EQ(out, (QList<IDPWidget *>{g.t('A'), g.t('B')}));
    }
    QList<IDPWidget *> none;
    EXPECT_TRUE(g.layout.widgetsInRect(QPoint(0, 0), QPoint(10, 10), none));
    EXPECT_TRUE(none.isEmpty());
}

TEST(GridModel, RemovingATileFreesItsWholeSpan)
{
    Grid g(3, 3);
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('A'), 1, 1, 2, 2, nullptr, QRect()));
    ASSERT_TRUE(g.layout.putWidget(g.t('B'), 0, 0, nullptr));
    EXPECT_FALSE(g.layout.removeWidget(nullptr, nullptr));
    EXPECT_FALSE(g.layout.removeWidget(g.t('C'), nullptr));
    const int hidesBefore = FakeGridHost::tile(g.t('A'))->hideRequests;
    EXPECT_TRUE(g.layout.removeWidget(g.t('A'), nullptr));
    EXPECT_EQ(g.picture(), "B..\n...\n...\n");
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c) {
            EXPECT_EQ(g.layout.getCell(r, c)->rowSpan, 1);
            EXPECT_EQ(g.layout.getCell(r, c)->colSpan, 1);
        }
    EXPECT_EQ(checkGridInvariants(g.layout, {g.t('A')}), QString());
    // The model never hides or deletes the tile it let go.
    EXPECT_EQ(FakeGridHost::tile(g.t('A'))->hideRequests, hidesBefore);
}

TEST(GridModel, PlacementAnimations)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    Grid g(1, 2);
    g.layout.setArea(QRect(0, 0, 800, 300));  // cells 400 x 300
    FakeTile *a = FakeGridHost::tile(g.t('A'));
    a->rect = QRect(0, 0, 100, 60);
    QParallelAnimationGroup group;
    ASSERT_TRUE(g.layout.putWidget(g.t('A'), 0, 1, &group));
    EXPECT_EQ(a->hideRequests, 1);
    EXPECT_TRUE(a->shown);  // asked to hide, then to show
    ASSERT_EQ(group.animationCount(), 1);
    auto *grow = static_cast<QPropertyAnimation *>(group.animationAt(0));
    EXPECT_EQ(grow->targetObject(), a);
    EXPECT_EQ(grow->duration(), 400);
    // From the cell's top-left plus half the tile's present size, to the cell.
    EXPECT_EQ(grow->startValue().toRect(), QRect(450, 30, 0, 0));
    EXPECT_EQ(grow->endValue().toRect(), QRect(400, 0, 400, 300));

    // Many at once: 300 ms from the cell centre, a maximised tile kept where it is.
    group.clear();
    ASSERT_TRUE(g.layout.removeWidget(g.t('A'), nullptr));
    FakeTile *b = FakeGridHost::tile(g.t('B'));
    b->maximized = true;
    ASSERT_TRUE(g.layout.putWidgets({g.t('A'), g.t('B')}, {QPoint(0, 0), QPoint(0, 1)}, &group,
                                    true));
    ASSERT_EQ(group.animationCount(), 1);
    auto *many = static_cast<QPropertyAnimation *>(group.animationAt(0));
    EXPECT_EQ(many->targetObject(), a);
    EXPECT_EQ(many->duration(), 300);
    EXPECT_EQ(many->endValue().toRect(), QRect(0, 0, 400, 300));
    group.clear();
    ASSERT_TRUE(g.layout.removeWidget(g.t('A'), nullptr));
    ASSERT_TRUE(g.layout.putWidgets({g.t('A')}, {QPoint(0, 0)}, &group, false));
    ASSERT_EQ(group.animationCount(), 1);
    EXPECT_EQ(static_cast<QPropertyAnimation *>(group.animationAt(0))->startValue().toRect(),
              QRect(200, 150, 0, 0));

    // Taking a tile out shrinks it into its cell's centre.
    group.clear();
    a->rect = QRect(0, 0, 400, 300);
    ASSERT_TRUE(g.layout.removeWidget(g.t('A'), &group));
    ASSERT_EQ(group.animationCount(), 1);
    auto *shrink = static_cast<QPropertyAnimation *>(group.animationAt(0));
    EXPECT_EQ(shrink->startValue().toRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(shrink->endValue().toRect(), QRect(200, 150, 0, 0));
}

TEST(GridModel, ClearAndPanAnchor)
{
    Grid g(2, 2);
    EXPECT_EQ(g.layout.getPanAnchor(), QPoint(-1, -1));
    g.layout.setPanAnchor(QPoint(3, 4));
    EXPECT_EQ(g.layout.getPanAnchor(), QPoint(3, 4));
    ASSERT_TRUE(g.layout.putWidget(g.t('A'), 1, 1, nullptr));
    g.layout.clear();
    EXPECT_EQ(g.layout.getRowCount(), 0);
    EXPECT_EQ(g.layout.getColumnCount(), 0);
    EXPECT_TRUE(g.layout.putWidget(g.t('A'), 0, 0, nullptr) == false);
}

} // namespace grid_model_test
