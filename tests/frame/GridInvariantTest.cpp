// Random operation sequences over the grid model, checked after every step.
#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QStringList>
#include <random>

#include "FakeGridHost.h"
#include "FakeLayoutHost.h"
#include "GridArrange.h"
#include "GridFixture.h"
#include "GridInvariants.h"
#include "LayoutHistory.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"

namespace grid_invariant_test {

namespace {

// The kinds up to Clear are carried out by runSequence itself; those from FindCellAt on reach
// editStep through its default case. A kind added here also needs a line in describe and a share
// of the rolls in randomOp. If neither switch handles it, the step changes nothing and raises no
// error.
enum class OpKind {
    AddColumns, AddRows, InsertColumn, InsertRow, Put, PlaceSpanned, SetCell, Remove,
    RemoveEmpty, Relayout, Clear, FindCellAt, Swap, ResizeSpan, Template, PageTurn, Snapshot,
    RollBack
};

struct Op {
    OpKind kind;
    // For Put, PlaceSpanned and SetCell, a is the tile's index and b and c are the row and column;
    // runSequence relies on that when it checks a placement. Swap uses a, b for one cell and c, d
    // for the other. Fields a kind does not use stay 0.
    int a = 0, b = 0, c = 0, d = 0, e = 0;  // meaning depends on kind
};

// Turns a step into call-like text for the failure report. Flags held as 0 or 1 are spelled the
// way the call receives them, such as a group or a null pointer.
QString describe(const Op &op)
{
    switch (op.kind) {
    case OpKind::AddColumns: return QStringLiteral("addColumns(%1)").arg(op.a);
    case OpKind::AddRows: return QStringLiteral("addRows(%1)").arg(op.a);
    case OpKind::InsertColumn:
        return QStringLiteral("insertColumn(%1, %2)").arg(op.a).arg(op.b ? "true" : "false");
    case OpKind::InsertRow:
        return QStringLiteral("insertRow(%1, %2)").arg(op.a).arg(op.b ? "true" : "false");
    case OpKind::Put:
        return QStringLiteral("putWidget(tile %1, %2, %3, %4)")
            .arg(op.a).arg(op.b).arg(op.c).arg(op.d ? "group" : "null");
    case OpKind::PlaceSpanned:
        return QStringLiteral("placeSpannedWidget(tile %1, %2, %3, %4, %5)")
            .arg(op.a).arg(op.b).arg(op.c).arg(op.d).arg(op.e);
    case OpKind::SetCell:
        return QStringLiteral("setCellWidget(tile %1, %2, %3)").arg(op.a).arg(op.b).arg(op.c);
    case OpKind::Remove:
        return QStringLiteral("removeWidget(tile %1, %2)").arg(op.a).arg(op.b ? "group" : "null");
    case OpKind::RemoveEmpty: return QStringLiteral("removeEmptyRowsColumns()");
    case OpKind::Relayout:
        return QStringLiteral("setArea(0,0,%1,%2); relayout").arg(op.a).arg(op.b);
    case OpKind::Clear: return QStringLiteral("clear()");
    case OpKind::FindCellAt: return QStringLiteral("findCellAt(%1, %2)").arg(op.a).arg(op.b);
    case OpKind::Swap:
        return QStringLiteral("swapCells(%1, %2, %3, %4)").arg(op.a).arg(op.b).arg(op.c).arg(op.d);
    case OpKind::ResizeSpan:
        return QStringLiteral("resizeSpan(tile %1, drag %2,%3 by %4, FREE_RESIZE %5)")
            .arg(op.a).arg(op.b).arg(op.c).arg(op.d).arg(op.e);
    case OpKind::Template:
        return QStringLiteral("applyScreenModeTemplate(tile %1, %2)").arg(op.a).arg(op.b);
    case OpKind::PageTurn: return QStringLiteral("page turn %1").arg(op.a);
    // The operand is a count, so the last index is one less: a snapshot of 5 tiles reads as 0..4.
    case OpKind::Snapshot: return QStringLiteral("push snapshot of tiles 0..%1").arg(op.a - 1);
    case OpKind::RollBack: return QStringLiteral("roll back");
    }
    // Reached just for a value outside the enum. The switch has no default label, so a compiler
    // that checks enum switches can point out a kind without a text.
    return QString();
}

Op randomOp(std::mt19937 &rng)
{
    // Both ends are included. The draws inside a braced list run from left to right, so the same
    // generator state gives the same operands.
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    Op op{OpKind::Put};
    const int cells[] = {1, 4, 6, 9, 12, 16, 24, 30};
    // One step in three edits. The roll is then split by cumulative bounds: 35 to 59 gives
    // ResizeSpan, a quarter of the editing steps, or about one in twelve overall. Changing a bound
    // shifts the share of its neighbour too.
    if (pick(0, 2) == 0) {
        // The editing operations.
        const int roll = pick(0, 99);
        if (roll < 15) op = {OpKind::FindCellAt, pick(-100, 1300), pick(-100, 900)};
        else if (roll < 35)
            op = {OpKind::Swap, pick(-1, 5), pick(-1, 5), pick(-1, 5), pick(-1, 5)};
        else if (roll < 60)
            op = {OpKind::ResizeSpan, pick(0, 7), pick(-500, 500), pick(-400, 400), pick(0, 3),
                  pick(0, 1)};
        else if (roll < 70) op = {OpKind::Template, pick(0, 7), cells[pick(0, 7)]};
        else if (roll < 75) op = {OpKind::PageTurn, pick(1, 2)};
        else if (roll < 88) op = {OpKind::Snapshot, pick(4, 8)};
        else op = {OpKind::RollBack};
        return op;
    }
    // The same cumulative scheme for the basic operations. Clear gets the single roll 99, so grids
    // mostly have time to fill up. Rows and columns are drawn from -1, so they can lie outside the
    // grid as well as inside it.
    const int roll = pick(0, 99);
    if (roll < 8) op = {OpKind::AddColumns, pick(0, 2)};
    else if (roll < 16) op = {OpKind::AddRows, pick(0, 2)};
    else if (roll < 26) op = {OpKind::InsertColumn, pick(-1, 6), pick(0, 1)};
    else if (roll < 36) op = {OpKind::InsertRow, pick(-1, 6), pick(0, 1)};
    else if (roll < 54) op = {OpKind::Put, pick(0, 7), pick(-1, 5), pick(-1, 5), pick(0, 1)};
    else if (roll < 70)
        op = {OpKind::PlaceSpanned, pick(0, 7), pick(-1, 5), pick(-1, 5), pick(0, 4), pick(0, 4)};
    else if (roll < 74) op = {OpKind::SetCell, pick(0, 7), pick(-1, 5), pick(-1, 5)};
    else if (roll < 88) op = {OpKind::Remove, pick(0, 7), pick(0, 1)};
    else if (roll < 94) op = {OpKind::RemoveEmpty};
    else if (roll < 99) op = {OpKind::Relayout, pick(0, 1200), pick(0, 800)};
    else op = {OpKind::Clear};
    return op;
}

// One editing operation with the checks it allows beyond the invariants.
template <typename InGrid>
QString editStep(const Op &op, OCDisplayLayout &layout, LayoutHistory &history,
                 std::vector<int> &snapshotTiles, const QList<IDPWidget *> &tiles,
                 FakeGridHost &host, FakeLayoutHost &layoutHost, QParallelAnimationGroup &group,
                 InGrid inGrid)
{
    // Both records must be taken before the operation runs. The picture shows whether a refused
    // call changed something; the set shows whether a tile entered or left, wherever the tiles
    // moved.
    const QString before = gridPicture(layout, tiles);
    const QSet<IDPWidget *> tilesBefore = inGrid();
    IDPWidget *tile = tiles.value(op.a);
    switch (op.kind) {
    case OpKind::FindCellAt: {
        int row = -1, col = -1, zone = -1;
        IDPWidget *w = nullptr;
        // The outputs are examined just when a cell was reported. It must then exist in the grid,
        // and the zone must lie in 0 to 4.
        if (layout.findCellAt(QPoint(op.a, op.b), row, col, w, zone)
            && (!layout.getCell(row, col) || zone < 0 || zone > 4))
            return QStringLiteral("found cell (%1,%2) zone %3").arg(row).arg(col).arg(zone);
        break;
    }
    case OpKind::Swap:
        if (!layout.swapCells(&group, op.a, op.b, op.c, op.d)
            && gridPicture(layout, tiles) != before)
            return QStringLiteral("not swapped, but the grid changed");
        // Checked whether or not the swap was accepted: tiles may change places, but the same
        // tiles must remain.
        if (inGrid() != tilesBefore)
            return QStringLiteral("a swap took a tile out of the grid or brought one in");
        break;
    case OpKind::ResizeSpan: {
        // Resizing may enlarge the grid, so a grid with 8 or more rows or columns skips the step,
        // before the tile's geometry is touched.
        if (layout.getRowCount() >= 8 || layout.getColumnCount() >= 8)
            break;
        FreeResizeScope freeResize(op.e != 0);
        // The tile was dragged by a corner or an edge; released near the drag.
        QRect g = host.tileGeometry(tile);
        const int dx = op.b, dy = op.c;
        // Mode 0 drags the bottom right corner, 1 the top left corner, 2 the right edge and 3 the
        // top edge. With a tile at 0,0 sized 100 x 80 and a drag of 50,-20, mode 0 gives 150 x 60.
        // A large negative drag can turn the rectangle inside out, and that is passed on as well.
        switch (op.d) {
        case 0: g.adjust(0, 0, dx, dy); break;
        case 1: g.adjust(dx, dy, 0, 0); break;
        case 2: g.adjust(0, 0, dx, 0); break;
        default: g.adjust(0, dy, 0, 0); break;
        }
        // resizeSpan receives just the tile and the release point, so the dragged rectangle has to
        // be in the host before the call.
        host.setTileGeometry(tile, g);
        // The release point is the corner that the drag moved or that ends the moved edge. QRect
        // counts its last pixel as inside, so the 150 x 60 rectangle at 0,0 is released at 149,59.
        const QPoint release = op.d == 1 || op.d == 3 ? g.topLeft() : g.bottomRight();
        layout.resizeSpan(tile, release);
        if (inGrid() != tilesBefore)
            return QStringLiteral("a resize took a tile out of the grid or brought one in");
        break;
    }
    case OpKind::Template: {
        const QList<IDPWidget *> chosen = layout.applyScreenModeTemplate(tile, op.b, tiles, &group);
        // Compared as sets, so cell order plays no part. With eight tiles, 4 cells from tile 6
        // choose 6, 7, 0 and 1; 30 cells can hold no more than the eight.
        if (inGrid() != QSet<IDPWidget *>(chosen.cbegin(), chosen.cend()))
            return QStringLiteral("the grid does not hold exactly the chosen tiles");
        break;
    }
    case OpKind::PageTurn: {
        // The page size is taken from the rows alone, so a grid of 2 rows and 5 columns turns to a
        // page of 4 cells. A negative index means there is no page to turn to and must not reach
        // tiles.at().
        const int n = layout.getRowCount();
        const int k = gridarrange::pageTurnIndex(layout, tiles, op.a);
        if (k >= 0)
            layout.applyScreenModeTemplate(tiles.at(k), n * n, tiles, &group);
        break;
    }
    case OpKind::Snapshot:
        // The page is taken to hold just the first a tiles; the rest count as opened later. A push
        // that keeps nothing must not be recorded, or the two lists drift apart.
        if (history.push(layout, tiles.mid(0, op.a), &layoutHost))
            snapshotTiles.push_back(op.a);
        // Mirrors the history's limit by dropping the oldest count, so the last entry here keeps
        // describing the newest snapshot.
        if (int(snapshotTiles.size()) > LayoutHistory::maxSnapshots)
            snapshotTiles.erase(snapshotTiles.begin());
        if (history.size() != int(snapshotTiles.size()))
            return QStringLiteral("%1 snapshots kept, %2 expected")
                .arg(history.size())
                .arg(snapshotTiles.size());
        break;
    case OpKind::RollBack: {
        // Read before the call, because rolling back uses up a snapshot. It also guards back()
        // below, which needs a non-empty vector.
        const bool any = history.size() > 0;
        history.rollBack(layout, tiles, &host, &layoutHost, &group);
        if (!any)
            break;
        // Tiles the page opened after the snapshot are reachable.
        const QSet<IDPWidget *> now = inGrid();
        // If the snapshot covered 5 tiles, tiles 5, 6 and 7 must have cells now. Tiles 0 to 4 are
        // not checked, since they may have had no cell when it was taken.
        for (int k = snapshotTiles.back(); k < tiles.size(); ++k)
            if (!now.contains(tiles.at(k)))
                return QStringLiteral("tile %1, opened after the snapshot, has no cell").arg(k);
        snapshotTiles.pop_back();
        break;
    }
    default:
        break;
    }
    return QString();
}

// Runs a sequence on a fresh model; returns the first failure, described.
QString runSequence(const std::vector<Op> &ops)
{
    FakeGridHost host;
    QList<IDPWidget *> tiles;
    for (int k = 0; k < 8; ++k)
        tiles.append(FakeGridHost::id(host.makeTile()));
    OCDisplayLayout layout(nullptr, &host);
    FakeLayoutHost layoutHost;
    layout.setLayoutHost(&layoutHost);
    LayoutHistory history;
    std::vector<int> snapshotTiles;  // how many tiles the page had at each snapshot
    QParallelAnimationGroup group;
    // Tiles expected to be out of the grid, which checkGridInvariants uses to find cells still
    // tied to a tile that left. It starts with all eight, as nothing has been placed.
    QSet<IDPWidget *> absent(tiles.cbegin(), tiles.cend());
    // Asks the layout afresh on each call, so editStep can compare the state before and after an
    // operation. Note that findWidget returns the column before the row.
    const auto inGrid = [&]() {
        QSet<IDPWidget *> in;
        int r = 0, c = 0;
        for (IDPWidget *t : tiles)
            if (layout.findWidget(t, c, r))
                in.insert(t);
        return in;
    };

    for (size_t i = 0; i < ops.size(); ++i) {
        const Op &op = ops[i];
        // Deletes the animations of the previous step, which would otherwise pile up in the group
        // throughout the sequence.
        group.clear();
        const QString before = gridPicture(layout, tiles);
        bool placed = false;
        bool placing = false;
        QString fault;
        // value() gives a null pointer for an index out of range. That matters because a is not a
        // tile for every kind: a Swap may carry -1 here.
        IDPWidget *tile = tiles.value(op.a);
        int row = op.b, col = op.c;
        switch (op.kind) {
        case OpKind::AddColumns:
            // The limit is tested before growing, so 7 columns can still become 9; after that,
            // growth steps are skipped until the grid shrinks.
            if (layout.getColumnCount() < 8)
                layout.addColumns(op.a);
            break;
        case OpKind::AddRows:
            if (layout.getRowCount() < 8)
                layout.addRows(op.a);
            break;
        case OpKind::InsertColumn:
            if (layout.getColumnCount() < 8)
                layout.insertColumn(op.a, op.b);
            break;
        case OpKind::InsertRow:
            if (layout.getRowCount() < 8)
                layout.insertRow(op.a, op.b);
            break;
        case OpKind::Put:
            placing = true;
            placed = layout.putWidget(tile, row, col, op.d ? &group : nullptr);
            break;
        case OpKind::PlaceSpanned:
            placing = true;
            placed = layout.placeSpannedWidget(tile, row, col, op.d, op.e, &group, QRect());
            break;
        case OpKind::SetCell:
            placing = true;
            placed = layout.setCellWidget(tile, row, col);
            break;
        case OpKind::Remove:
            layout.removeWidget(tile, op.b ? &group : nullptr);
            absent.insert(tile);
            break;
        case OpKind::RemoveEmpty:
            layout.removeEmptyRowsColumns();
            break;
        case OpKind::Relayout:
            layout.setArea(QRect(0, 0, op.a, op.b));
            layout.relayout(&group);
            break;
        case OpKind::Clear:
            layout.clear();
            absent = QSet<IDPWidget *>(tiles.cbegin(), tiles.cend());
            break;
        default:
            fault = editStep(op, layout, history, snapshotTiles, tiles, host, layoutHost, group,
                             inGrid);
            // An editing step can move many tiles at once, so the set is read back from the layout
            // instead of being predicted. It therefore cannot reveal a lost tile here, which is
            // why editStep compares the tile sets itself.
            absent = QSet<IDPWidget *>(tiles.cbegin(), tiles.cend()) - inGrid();
            break;
        }
        // A refused placement leaves the set alone, as the tile may have been in the grid already
        // or still be out of it.
        if (placing && placed)
            absent.remove(tile);
        if (fault.isEmpty())
            fault = checkGridInvariants(layout, absent);
        // Row and column carry meaning just for placing steps. An accepted tile must have its home
        // in the requested cell, not merely cover it; a refusal must leave the picture as it was.
        if (fault.isEmpty() && placing) {
            const OCCell *cell = layout.getCell(row, col);
            if (placed && !(cell && cell->widget == tile))
                fault = QStringLiteral("placed, but the cell does not hold the tile");
            else if (!placed && gridPicture(layout, tiles) != before)
                fault = QStringLiteral("refused, but the grid changed");
        }
        if (!fault.isEmpty())
            return QStringLiteral("step %1 (%2): %3\n%4").arg(i).arg(describe(op), fault,
                                                                  gridPicture(layout, tiles));
    }
    return QString();
}

// Drops steps one at a time while the sequence still fails.
std::vector<Op> shrink(std::vector<Op> ops)
{
    bool smaller = true;
    while (smaller) {
        smaller = false;
        // Each successful removal restarts from the first step, since an earlier step may have
        // become needless. The loop ends when no single step can be dropped, though a pair still
        // might be. Any failure counts, so the final message can differ from the first one.
        for (size_t i = 0; i < ops.size(); ++i) {
            std::vector<Op> fewer = ops;
            fewer.erase(fewer.begin() + long(i));
            if (!runSequence(fewer).isEmpty()) {
                ops = fewer;
                smaller = true;
                break;
            }
        }
    }
    return ops;
}

} // namespace

TEST(GridInvariants, HoldAfterEveryStepOfRandomSequences)
{
    // The fixed seed repeats the same run with the same standard library; the distributions may
    // draw differently in another. One generator feeds all sequences, so a change to the draws in
    // randomOp alters the sequences that follow.
    std::mt19937 rng(20261215u);
    for (int seq = 0; seq < 10000; ++seq) {
        std::vector<Op> ops(size_t(std::uniform_int_distribution<int>(1, 40)(rng)));
        for (Op &op : ops)
            op = randomOp(rng);
        if (runSequence(ops).isEmpty())
            continue;
        const std::vector<Op> small = shrink(ops);
        QStringList lines;
        for (const Op &op : small)
            lines << describe(op);
        // FAIL leaves the test at the first broken sequence. The shrunk list is run once more so
        // that the step number and picture in the message match the lines printed above it.
        FAIL() << "sequence " << seq << " breaks the grid; shrunk to:\n  "
               << lines.join(QStringLiteral("\n  ")).toStdString() << "\n"
               << runSequence(small).toStdString();
    }
}

// Tests the checker itself by writing to cells directly. Tile a is at home in 0,0 and covers the
// other cells of columns 0 and 1; column 2 is free. Each change is undone before the next, so one
// broken rule cannot hide behind another. The checks ask for some message, not for a particular
// one.
TEST(GridInvariants, CheckerSeesEachBrokenInvariant)
{
    FakeGridHost host;
    FakeTile *a = host.makeTile();
    FakeTile *b = host.makeTile();
    OCDisplayLayout layout(nullptr, &host);
    layout.addRows(2);
    layout.addColumns(3);
    ASSERT_TRUE(layout.placeSpannedWidget(FakeGridHost::id(a), 0, 0, 2, 2, nullptr, QRect()));
    ASSERT_EQ(checkGridInvariants(layout), QString());

    // A covered cell loses its cover: the span no longer covers its cells.
    layout.getCell(1, 1)->cover = nullptr;
    EXPECT_NE(checkGridInvariants(layout), QString());
    layout.getCell(1, 1)->cover = FakeGridHost::id(a);
    // A free cell covered by a span that does not reach it.
    layout.getCell(0, 2)->cover = FakeGridHost::id(a);
    EXPECT_NE(checkGridInvariants(layout), QString());
    layout.getCell(0, 2)->cover = nullptr;
    // A second home for the same tile.
    layout.getCell(0, 2)->widget = FakeGridHost::id(a);
    EXPECT_NE(checkGridInvariants(layout), QString());
    layout.getCell(0, 2)->widget = nullptr;
    // A free cell with a span.
    layout.getCell(1, 2)->rowSpan = 2;
    EXPECT_NE(checkGridInvariants(layout), QString());
    layout.getCell(1, 2)->rowSpan = 1;
    // A tile that left but still covers.
    QSet<IDPWidget *> gone{FakeGridHost::id(b)};
    // Tile b was never placed, which to the checker is the same as having left: it is named in the
    // absent set, yet a cell still refers to it.
    layout.getCell(1, 2)->cover = FakeGridHost::id(b);
    EXPECT_NE(checkGridInvariants(layout, gone), QString());
    layout.getCell(1, 2)->cover = nullptr;
    // An empty result here also shows that the earlier changes were fully undone.
    EXPECT_EQ(checkGridInvariants(layout, gone), QString());
}

} // namespace grid_invariant_test
