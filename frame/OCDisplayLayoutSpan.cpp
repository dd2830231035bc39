// The span resize: a finished border drag of a tile becomes a new row span and
// column span. The drag direction comes from how the tile's dragged geometry
// differs from its cell; the release point names the target cell. Growing
// spans make room by inserting rows or columns (which pushes tiles in the way
// aside); shrinking spans free the cells they leave.
#include "OCDisplayLayout.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

#include "Configuration.h"
#include "GridGeometry.h"
#include "IGridHost.h"
#include "OCDisplayFrame.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

// The tile being resized and where it is at home now.
struct OCDisplayLayout::SpanDrag {
    IDPWidget *tile;
    // Both indexes follow the tile while the drag is applied: the number of rows or columns
    // inserted before it is added to them, and writeSpan sets them to the new home cell.
    int homeRow, homeCol;
    int rowSpan, colSpan;
    QRect geometry;     // the tile's dragged geometry
    QPoint layoutPos;   // its cell's layout rectangle before the change
    QSize layoutSize;
    bool written = false;  // a new span was written
};

namespace {

// Names the side or corner of the tile that moves; the opposite side stays where it is. The values
// start at 1, so 0 matches no case of applySpanChange and changes nothing.
enum SpanChange { Left = 1, Right, Top, Bottom, TopLeft, BottomLeft, TopRight, BottomRight };

// The first and last index in from..to that is occupied; false when none is.
template <typename Occupied>
bool occupiedRange(int from, int to, Occupied occupied, int &first, int &last)
{
    // With -1 as the mark for "none yet", an empty range (from > to) returns false and leaves both
    // results at -1.
    first = last = -1;
    for (int i = from; i <= to; ++i) {
        if (!occupied(i))
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    return first >= 0;
}

} // namespace

// The rows spanned by the tile that holds or covers the cell. The span is stored only at the
// tile's home cell, so a covered cell is first traced to its owner and then to that home. A free
// cell, or a cell outside the grid, counts as 1.
int OCDisplayLayout::spanRowsAt(int row, int col) const
{
    const OCCell *cell = getCell(row, col);
    IDPWidget *owner = cell ? (cell->widget ? cell->widget : cell->cover) : nullptr;
    int homeCol = 0, homeRow = 0;
    // findWidget gives the column before the row, while getCell takes the row first.
    if (owner && findWidget(owner, homeCol, homeRow))
        return getCell(homeRow, homeCol)->rowSpan;
    return 1;
}

// Counts the rows from the first to the last occupied cell of the column, free ones between them
// included, and adds what the tile at the last cell spans beyond one row. With cells 3 and 4
// occupied in rows 2..4 and a tile of two rows at 4, that is 4 - 3 + 1 + 2 - 1 = 3. The callers
// start their maximum at 0, so -1 (bad range) and 0 (all free) both insert nothing.
int OCDisplayLayout::columnOccupiedExtent(int rowFrom, int rowTo, int col) const
{
    if (col < 0 || col >= columnCount || rowTo < rowFrom)
        return -1;
    rowFrom = qMax(0, rowFrom);
    rowTo = qMin(rowTo, rowCount - 1);
    int first = -1, last = -1;
    if (!occupiedRange(rowFrom, rowTo, [&](int r) { return !getCell(r, col)->isFree(); }, first,
                       last))
        return 0;
    return last - first + 1 + spanRowsAt(last, col) - 1;
}

// Counts the columns to insert so that the occupied cells end up outside colFrom..colTo. Growing
// right, the first occupied cell has to pass colTo: in 2..4 with column 3 occupied, 4 - 3 + 1 = 2
// columns move it to 5. Growing left (fromRight), the target has to pass the last occupied cell:
// in 1..3 with column 2 occupied, 2 - 1 + 1 = 2 moves the target from 1 to 3.
int OCDisplayLayout::rowOccupiedExtent(int colFrom, int colTo, int row, bool fromRight) const
{
    if (row < 0 || row >= rowCount)
        return -1;
    if (colFrom > colTo)
        return 0;
    colFrom = qMax(0, colFrom);
    colTo = qMin(colTo, columnCount - 1);
    int first = -1, last = -1;
    if (!occupiedRange(colFrom, colTo, [&](int c) { return !getCell(row, c)->isFree(); }, first,
                       last))
        return 0;
    return fromRight ? last - colFrom + 1 : colTo - first + 1;
}

// Tells whether a row can be inserted before `row` without cutting a tile in two. For a tile at
// row 1 that spans two rows, row 1 gives true and row 2 gives false. The top edge and anything
// past the last row cut nothing.
bool OCDisplayLayout::rowSplitsNoSpan(int row) const
{
    // A cell of `row` covered by a tile that also holds the cell above it
    // belongs to a span from an earlier row.
    if (row <= 0 || row >= rowCount)
        return true;
    for (int c = 0; c < columnCount; ++c) {
        IDPWidget *cover = getCell(row, c)->cover;
        const OCCell *above = getCell(row - 1, c);
        if (cover && !getCell(row, c)->widget && (above->widget == cover || above->cover == cover))
            return false;
    }
    return true;
}

// Searches downwards from `row` for a place to insert that cuts no tile. When there is none, also
// when `row` lies just past the last row, found is false and `row` comes back unchanged, so the
// insertion goes where it was asked for.
int OCDisplayLayout::bottomRowOutsideSpans(int row, bool &found) const
{
    found = true;
    for (int r = qMax(0, row); r < rowCount; ++r)
        if (rowSplitsNoSpan(r))
            return r;
    found = false;
    return row;
}

// The same search upwards. Row 0 cuts nothing, so for a row inside the grid the search ends there
// at the latest with found true.
int OCDisplayLayout::topRowOutsideSpans(int row, bool &found) const
{
    found = true;
    for (int r = qMin(row, rowCount - 1); r >= 0; --r)
        if (rowSplitsNoSpan(r))
            return r;
    found = false;
    return row;
}

// Turns the release point into a target cell. On entry row and col are the tile's home; an index
// that nothing below changes keeps that value. The call may add rows or columns, and it moves
// homeRow and homeCol along when they go in before the tile. False means that the release names no
// cell.
bool OCDisplayLayout::resolveResizeCell(QPoint p, int &row, int &col, int &homeRow, int &homeCol)
{
    // resizeSpan already holds this mutex when it calls here, so the mutex has to be a recursive
    // one.
    QMutexLocker lock(&mutex);
    const OCCell *anchor = getCell(row, col);
    if (!anchor || rowCount == 0 || columnCount == 0)
        return false;
    // Computed before any row or column is added, so the steps below are measured in the cell size
    // the user saw while dragging.
    const gridgeometry::Grid grid = gridgeometry::computeGrid(
        area, rowCount, columnCount, gridgeometry::Spacing::fromConfiguration(fillMode));
    const OCCell *first = getCell(0, 0);
    const OCCell *last = getCell(rowCount - 1, columnCount - 1);
    const int anchorRowSpan = anchor->rowSpan, anchorColSpan = anchor->colSpan;
    const QPoint anchorSlot = anchor->slotPos;
    // Steps from `start` toward p of at most ten raw cells; the count, or -1.
    const auto steps = [](double start, double step, int target, bool down) {
        double v = start;
        for (int n = 1; n <= 10 && step > 0; ++n) {
            // Each step is cut to whole pixels before the next is added. From 100 with a step of
            // 50.5 towards 210 the values are 150, 200 and 250, which gives 3.
            v = int(down ? v + step : v - step);
            if (down ? target <= v : target >= v)
                return n;
        }
        return -1;
    };
    // Beyond the last row or column: the release names the last one, which is
    // new when the tile's span reaches the grid's end.
    const auto beyondEnd = [&](int anchorEnd, double step, int target, int anchorSpan,
                               int &index, bool rowsAxis) {
        if (steps(anchorEnd, step, target, true) < 0)
            return false;
        const int count = rowsAxis ? rowCount : columnCount;
        // index is still the tile's home here, so the sum is the first index after its span. In
        // three rows, a tile at row 1 spanning two gives 2 + 1 = 3: one row is added and the
        // target is row 3. Spanning one row it gives 2, nothing is added and the target is row 2.
        if (anchorSpan + index == count) {
            if (rowsAxis)
                addRows(1);
            else
                addColumns(1);
        }
        index = (rowsAxis ? rowCount : columnCount) - 1;
        return true;
    };
    // Before the first row or column: a tile at the grid's edge gets as many
    // new rows or columns as the release needs (spans they split grow).
    const auto beforeStart = [&](int anchorStart, double step, int target, int &index,
                                 int &home, bool rowsAxis) {
        // A tile away from the edge already has rows or columns to grow into, so the target is
        // simply the first one.
        if (home != 0) {
            index = 0;
            return true;
        }
        const int n = steps(anchorStart, step, target, false);
        if (n < 0)
            return false;
        for (int i = 0; i < n; ++i) {
            if (rowsAxis)
                insertRow(0, true);
            else
                insertColumn(0, true);
        }
        // The new rows or columns lie before the tile. With n = 2 its home moves from 0 to 2 while
        // the target stays 0, so the span can grow over both.
        index = qMax(0, index - n);
        home += n;
        return true;
    };
    bool changed = false;
    if (p.y() > last->pos.y() + last->size.height()) {
        if (!beyondEnd(anchor->pos.y() + anchor->size.height(), grid.rawHeight, p.y(),
                       anchorRowSpan, row, true))
            return false;
        changed = true;
    }
    if (p.x() > last->pos.x() + last->size.width()) {
        if (!beyondEnd(anchor->pos.x() + anchor->size.width(), grid.rawWidth, p.x(),
                       anchorColSpan, col, false))
            return false;
        changed = true;
    }
    if (p.y() < first->pos.y()) {
        if (!beforeStart(anchorSlot.y(), grid.rawHeight, p.y(), row, homeRow, true))
            return false;
        changed = true;
    }
    if (p.x() < first->pos.x()) {
        if (!beforeStart(anchorSlot.x(), grid.rawWidth, p.x(), col, homeCol, false))
            return false;
        changed = true;
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const OCCell *cell = getCell(r, c);
            // A cell without a valid slot size has no place on screen yet and cannot contain the
            // release point.
            if (!cell->slotSize.isValid())
                continue;
            const QRect slot(cell->slotPos, cell->slotSize);
            // Both borders count as inside, so a point on an edge shared by two slots goes to the
            // one met first, row by row from the left.
            if (slot.left() <= p.x() && p.x() <= slot.left() + slot.width()
                && slot.top() <= p.y() && p.y() <= slot.top() + slot.height()) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    // A point in no slot still counts when one of the steps beyond the grid chose a row or column;
    // inside the grid it names nothing.
    return changed;
}

// Looks for other tiles, at home or covering, at the target cell, where the target's row and
// column cross the tile's home column and row, and along the target row and column next to the
// tile's present span. The tile's own cells never block, and neither do cells outside the grid.
bool OCDisplayLayout::resizeBlocked(IDPWidget *widget, int r0, int c0, int rs, int cs, int r,
                                    int c) const
{
    const auto other = [&](int row, int col) {
        const OCCell *cell = getCell(row, col);
        return cell
               && ((cell->widget && cell->widget != widget)
                   || (cell->cover && cell->cover != widget));
    };
    if (other(r, c) || other(r, c0) || other(r0, c))
        return true;
    for (int i = r0 + 1; rs > 1 && i <= r0 + rs - 1; ++i)
        if (other(i, c))
            return true;
    for (int j = c0 + 1; cs > 1 && j <= c0 + cs - 1; ++j)
        if (other(r, j))
            return true;
    return false;
}

// Moves the tile's home to (row, col) with the given span and brings d up to date. A missing
// target cell, one that is home to another tile, or a span below 1 is refused before anything is
// written, so a caller may pass a span computed from a release on the wrong side of the tile.
bool OCDisplayLayout::writeSpan(SpanDrag &d, int row, int col, int rowSpan, int colSpan)
{
    OCCell *target = getCell(row, col);
    if (!target || (target->widget && target->widget != d.tile) || rowSpan < 1 || colSpan < 1)
        return false;
    // Cleared before the target is set, because both are the same cell when only the far edge
    // moves.
    getCell(d.homeRow, d.homeCol)->widget = nullptr;
    target->widget = d.tile;
    target->rowSpan = rowSpan;
    target->colSpan = colSpan;
    // The covers of the new span and the cells the old one left are rebuilt
    // from the home cells.
    normalize();
    d.written = true;
    d.homeRow = row;
    d.homeCol = col;
    // Read back from the cell and not taken from the arguments, so that d holds the span as it
    // stands after normalize.
    d.rowSpan = target->rowSpan;
    d.colSpan = target->colSpan;
    // The home cell may have changed, so it takes over the old cell's layout rectangle, and its
    // position and size come from the dragged geometry.
    target->layoutPos = d.layoutPos;
    target->layoutSize = d.layoutSize;
    QSize size = d.geometry.size();
    fitToAspect(size);
    target->pos = d.geometry.topLeft();
    target->size = size;
    return true;
}

// Makes room below the tile, then moves its bottom edge to targetRow. The largest need among the
// columns decides how many rows go in. A targetRow above the home row gives a span below 1, which
// writeSpan refuses.
void OCDisplayLayout::extendSpanDown(SpanDrag &d, int &targetRow, int &targetCol)
{
    int n = 0;
    for (int c = qMin(targetCol, d.homeCol); c <= d.homeCol + d.colSpan - 1; ++c)
        n = qMax(n, columnOccupiedExtent(d.homeRow + d.rowSpan, targetRow, c));
    for (int i = 0; i < n; ++i) {
        bool found = true;
        // Searched again for each row, since the insertion before it has shifted the rows below.
        insertRow(bottomRowOutsideSpans(d.homeRow + d.rowSpan, found), false);
    }
    if (writeSpan(d, d.homeRow, d.homeCol, targetRow - d.homeRow + 1, d.colSpan))
        targetRow = d.homeRow + d.rowSpan - 1;
}

// Makes room above the tile, then moves its home up to targetRow. With a one-row tile at row 2,
// target row 1 and a one-row neighbour there, n is 1: the home becomes 3 and the target 2, and the
// span 3 + 1 - 2 = 2 covers the new row and the tile's own.
void OCDisplayLayout::extendSpanUp(SpanDrag &d, int &targetRow, int &targetCol)
{
    int n = 0;
    for (int c = qMin(targetCol, d.homeCol); c <= qMax(targetCol, d.homeCol) + d.colSpan - 1; ++c)
        n = qMax(n, columnOccupiedExtent(targetRow, d.homeRow - 1, c));
    for (int i = 0; i < n; ++i) {
        bool found = true;
        const int at = topRowOutsideSpans(d.homeRow, found);
        insertRow(at, !found);
    }
    // The rows went in at or above the home row, so the tile has moved down even if writeSpan then
    // refuses the new span.
    d.homeRow += n;
    targetRow += n;
    if (writeSpan(d, targetRow, d.homeCol, d.homeRow + d.rowSpan - targetRow, d.colSpan))
        targetRow = d.homeRow;
}

// Makes room on the right, then moves the right edge to targetCol. For a tile at column 1, one
// wide, with target 3 and a neighbour at 3, one column goes in at 2. The neighbour moves to 4 and
// the span becomes 3 - 1 + 1 = 3.
void OCDisplayLayout::extendSpanRight(SpanDrag &d, int &targetRow, int &targetCol)
{
    int n = 0;
    const int lastRow = qMax(d.homeRow + d.rowSpan - 1, targetRow);
    for (int r = qMin(targetRow, d.homeRow); r <= lastRow; ++r)
        n = qMax(n, rowOccupiedExtent(d.homeCol + d.colSpan, targetCol, r, false));
    for (int i = 0; i < n; ++i)
        insertColumn(d.homeCol + d.colSpan, true);
    if (writeSpan(d, d.homeRow, d.homeCol, d.rowSpan, targetCol - d.homeCol + 1))
        targetCol = d.homeCol + d.colSpan - 1;
}

// Makes room on the left, then moves the home to targetCol. New columns go in directly before the
// tile, so the neighbours on its left stay put while home and target both move right by n.
void OCDisplayLayout::extendSpanLeft(SpanDrag &d, int &targetRow, int &targetCol)
{
    int n = 0;
    const int lastRow = qMax(d.homeRow + d.rowSpan - 1, targetRow);
    for (int r = qMin(targetRow, d.homeRow); r <= lastRow; ++r)
        n = qMax(n, rowOccupiedExtent(targetCol, d.homeCol - 1, r, true));
    for (int i = 0; i < n; ++i)
        insertColumn(d.homeCol, true);
    d.homeCol += n;
    targetCol += n;
    if (writeSpan(d, d.homeRow, targetCol, d.rowSpan, d.homeCol + d.colSpan - targetCol))
        targetCol = d.homeCol;
}

// Sets the span from the release cell without inserting anything. Where the left or top edge
// moves, the home moves too and the far edge stays: home column 2 spanning 3 with a release at
// column 3 gives 2 + 3 - 3 = 2, columns 3 and 4. The conditions refuse a release past the opposite
// edge.
bool OCDisplayLayout::applySpanChange(SpanDrag &d, int direction, int r, int c)
{
    const int r0 = d.homeRow, c0 = d.homeCol, rs = d.rowSpan, cs = d.colSpan;
    switch (direction) {
    case Left:
        return c < c0 + cs && writeSpan(d, r0, c, rs, c0 + cs - c);
    case Right:
        return r >= r0 && c >= c0 && writeSpan(d, r0, c0, rs, c - c0 + 1);
    case Top:
        return r < r0 + rs && writeSpan(d, r, c0, r0 + rs - r, cs);
    case Bottom:
        return r >= r0 && c >= c0 && writeSpan(d, r0, c0, r - r0 + 1, cs);
    case TopLeft:
        return r < r0 + rs && c < c0 + cs && writeSpan(d, r, c, r0 + rs - r, c0 + cs - c);
    case BottomLeft:
        return r >= r0 + rs - 1 && c < c0 + cs && writeSpan(d, r0, c, r - r0 + 1, c0 + cs - c);
    case TopRight:
        return r < r0 + rs && c >= c0 + cs - 1 && writeSpan(d, r, c0, r0 + rs - r, c - c0 + 1);
    case BottomRight:
        return r >= r0 && c >= c0 && writeSpan(d, r0, c0, r - r0 + 1, c - c0 + 1);
    }
    return false;
}

bool OCDisplayLayout::resizeSpan(IDPWidget *widget, QPoint p)
{
    QMutexLocker lock(&mutex);
    if (rows.isEmpty())
        return false;
    int r0 = -1, c0 = -1;
    bool written = false;
    bool goOn = host && findWidget(widget, c0, r0);
    if (goOn) {
        const OCCell *cell = getCell(r0, c0);
        SpanDrag d{widget, r0, c0, cell->rowSpan, cell->colSpan, host->tileGeometry(widget),
                   cell->layoutPos, cell->layoutSize};
        // Both rectangles are copied before resolveResizeCell, which may insert rows or columns;
        // the comparison needs the cell as it was during the drag.
        const QRect k(cell->pos, cell->size);
        const QRect g = d.geometry;
        int r = r0, c = c0;
        goOn = resolveResizeCell(p, r, c, d.homeRow, d.homeCol);
        // Without freeResize, a release that meets another tile changes no span; the code at the
        // end still lays the grid out again.
        if (goOn && !g_configuration.freeResize)
            goOn = !resizeBlocked(widget, d.homeRow, d.homeCol, d.rowSpan, d.colSpan, r, c);
        if (goOn) {
            const bool xLess = g.x() < k.x(), xMore = g.x() > k.x(), xSame = g.x() == k.x();
            const bool yLess = g.y() < k.y(), yMore = g.y() > k.y(), ySame = g.y() == k.y();
            const bool wLess = g.width() < k.width(), wMore = g.width() > k.width();
            const bool hLess = g.height() < k.height(), hMore = g.height() > k.height();
            const bool wSame = g.width() == k.width(), hSame = g.height() == k.height();
            // The first match wins, so the order matters. Pulling the top left corner outwards
            // also makes the tile wider, and would pass for the top right corner if wMore && yLess
            // were tested first. Tests for a single edge come last and require the other dimension
            // to be unchanged.
            if (xLess && yLess) {
                // A corner grows in two steps. The first updates d, r and c for the rows it
                // inserted, and the second relies on those values.
                extendSpanUp(d, r, c);
                extendSpanLeft(d, r, c);
            } else if (xMore && yMore) {
                applySpanChange(d, TopLeft, r, c);
            } else if (wMore && yLess) {
                extendSpanUp(d, r, c);
                extendSpanRight(d, r, c);
            } else if (wLess && yMore) {
                applySpanChange(d, TopRight, r, c);
            } else if (xLess && hMore) {
                extendSpanDown(d, r, c);
                extendSpanLeft(d, r, c);
            } else if (xMore && hLess) {
                applySpanChange(d, BottomLeft, r, c);
            } else if (wMore && hMore) {
                extendSpanDown(d, r, c);
                extendSpanRight(d, r, c);
            } else if (wLess && hLess) {
                applySpanChange(d, BottomRight, r, c);
            } else if (xSame && wMore && hSame) {
                extendSpanRight(d, r, c);
            } else if (xLess && wMore && hSame) {
                extendSpanLeft(d, r, c);
            } else if (yLess && hMore && wSame) {
                extendSpanUp(d, r, c);
            } else if (ySame && hMore && wSame) {
                extendSpanDown(d, r, c);
            } else if (xSame && wLess && hSame) {
                applySpanChange(d, Right, r, c);
            } else if (xMore && wLess && hSame) {
                applySpanChange(d, Left, r, c);
            } else if (yMore && hLess && wSame) {
                applySpanChange(d, Top, r, c);
            } else if (ySame && hLess && wSame) {
                applySpanChange(d, Bottom, r, c);
            }
        }
        written = d.written;
    }
    // Changed or not, the tile slides to its (new or old) span.
    removeEmptyRowsColumns();
    // Owned by the model as well, so that a group still running when the
    // model goes is deleted with it.
    auto *group = new QParallelAnimationGroup(this);
    relayout(group, QEasingCurve::OutCubic);
    if (frame)
        connect(group, &QAbstractAnimation::finished, frame, &OCDisplayFrame::slotAnimationFinsed);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    // True only when the span changed, also where a shrink was refused.
    return written;
}
