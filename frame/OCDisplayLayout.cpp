/*
 * Keeps the page's grid of cells and answers which tile is where, which cells are free and what
 * lies under a point. A tile has one home cell with a span; the other cells of the span only point
 * back to it as their cover. Placements and insertions edit homes and spans, then call normalize
 * to rebuild the covers, and relayout where current pixel positions are needed. Animations are
 * only added to the caller's group, never started. Methods call each other with the mutex held, so
 * it must be recursive; helpers that do not lock expect the caller to.
 */
#include "OCDisplayLayout.h"

#include <QAnimationGroup>
#include <QMutexLocker>
#include <QPropertyAnimation>
#include <QSet>

#include "GridGeometry.h"
#include "IGridHost.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

// The longer time is for a single tile placed or removed, the shorter for the batch in putWidgets.
const int OCDisplayLayout::tileAnimationMs = 400;
const int OCDisplayLayout::manyTilesAnimationMs = 300;

namespace {

// The row belongs to the caller until it is put into rows. It must be as wide as columnCount,
// because column loops index every row by the same number.
OCRowItem *newRow(int columns)
{
    auto *row = new OCRowItem;
    for (int c = 0; c < columns; ++c)
        row->columns.append(new OCColumnItem);
    return row;
}

// Cuts a span at (row, col) to the grid, then to the cells `claimable` allows:
// as many columns as the home row allows, then as many full rows as fit.
template <typename Claimable>
void cutSpan(int row, int col, int rowCount, int columnCount, int &rowSpan, int &colSpan,
             Claimable claimable)
{
    // Clamping first keeps claimable from being asked about cells outside the grid: a span of 3 at
    // column 3 of 4 becomes 1. The home itself must lie in the grid, or the upper bound would fall
    // below 1.
    colSpan = qBound(1, colSpan, columnCount - col);
    rowSpan = qBound(1, rowSpan, rowCount - row);
    // Counting starts at 1 because the home cell is not asked about; it may already hold the tile.
    int w = 1;
    while (w < colSpan && claimable(row, col + w))
        ++w;
    // The width is settled by the home row, and a lower row that cannot give all of it ends the
    // span instead of narrowing it. A 3 x 3 wish with two columns open in the home row and a
    // blocked third row becomes 2 x 2.
    int h = 1;
    for (; h < rowSpan; ++h) {
        bool rowFree = true;
        for (int j = 0; j < w && rowFree; ++j)
            rowFree = claimable(row + h, col + j);
        if (!rowFree)
            break;
    }
    colSpan = w;
    rowSpan = h;
}

} // namespace

OCDisplayLayout::OCDisplayLayout(OCDisplayFrame *frame, IGridHost *host)
    : frame(frame)
    , host(host)
{
}

OCDisplayLayout::~OCDisplayLayout()
{
    QMutexLocker lock(&mutex);
    clear();
}

// Also checks the row's own length, so a row shorter than columnCount is not read past its end.
// The caller holds the mutex.
bool OCDisplayLayout::inRange(int row, int col) const
{
    return row >= 0 && col >= 0 && row < rows.size() && col < columnCount
           && col < rows.at(row)->columns.size();
}

// Null outside the grid. The cell belongs to the grid, so the pointer must not be kept across a
// removal of rows or columns or a clear.
OCCell *OCDisplayLayout::getCell(int row, int col) const
{
    QMutexLocker lock(&mutex);
    return inRange(row, col) ? rows.at(row)->columns.at(col)->cell : nullptr;
}

// Answers for home cells only; a cell merely covered by a span gives null, like an empty one.
IDPWidget *OCDisplayLayout::widgetInCell(int row, int col) const
{
    QMutexLocker lock(&mutex);
    const OCCell *cell = getCell(row, col);
    return cell ? cell->widget : nullptr;
}

// Callers rule out null first, since it would match any cell without a tile. Does not lock.
bool OCDisplayLayout::containsWidget(IDPWidget *widget) const
{
    for (const OCRowItem *row : rows)
        for (const OCColumnItem *item : row->columns)
            if (item->cell->widget == widget)
                return true;
    return false;
}

// Moves an index to the nearest cell: (5, -1) in a grid of 3 rows and 4 columns becomes (2, 0). An
// empty grid has no nearest cell, so the arguments stay unchanged and the answer is false.
bool OCDisplayLayout::clampToGrid(int &row, int &col) const
{
    QMutexLocker lock(&mutex);
    if (rowCount <= 0 || columnCount <= 0)
        return false;
    row = qBound(0, row, rowCount - 1);
    col = qBound(0, col, columnCount - 1);
    return true;
}

// ---- Covers ----

void OCDisplayLayout::normalize()
{
    // The first pass settles all homes and wipes all covers before any span is laid, so the second
    // pass never works from stale covers. Cells without a tile go back to 1 x 1, so the next tile
    // put there does not inherit an old span.
    QSet<IDPWidget *> seen;
    for (OCRowItem *row : rows) {
        for (OCColumnItem *item : row->columns) {
            OCCell *cell = item->cell;
            cell->cover = nullptr;
            // A tile is at home in one cell only: the first in row order.
            if (cell->widget && seen.contains(cell->widget))
                cell->widget = nullptr;
            if (cell->widget)
                seen.insert(cell->widget);
            else
                cell->rowSpan = cell->colSpan = 1;
        }
    }
    // Spans claim their cells in row order; a span never takes another tile's
    // home cell or a cell an earlier span took, and shrinks instead.
    const auto claimable = [this](int r, int c) {
        const OCCell *cell = rows.at(r)->columns.at(c)->cell;
        return cell->widget == nullptr && cell->cover == nullptr;
    };
    // With tile A at (0, 0) spanning three columns and tile B at home in (0, 2), A is cut to two
    // columns and covers (0, 1) only. The reduced span is written back to the cell, so it does not
    // grow again when B leaves.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r)->columns.size(); ++c) {
            OCCell *cell = rows.at(r)->columns.at(c)->cell;
            if (!cell->widget)
                continue;
            cutSpan(r, c, rowCount, columnCount, cell->rowSpan, cell->colSpan, claimable);
            for (int i = 0; i < cell->rowSpan; ++i)
                for (int j = 0; j < cell->colSpan; ++j)
                    if (i || j)
                        rows.at(r + i)->columns.at(c + j)->cell->cover = cell->widget;
        }
    }
}

// The caller must hold the mutex and have checked the home cell. getCell is used here without a
// null test because cutSpan asks only about cells inside the grid.
void OCDisplayLayout::fitSpanToFreeCells(int row, int col, int &rowSpan, int &colSpan) const
{
    cutSpan(row, col, rowCount, columnCount, rowSpan, colSpan,
            [this](int r, int c) { return getCell(r, c)->isFree(); });
}

// ---- Rows and columns ----

void OCDisplayLayout::addColumns(int n)
{
    QMutexLocker lock(&mutex);
    if (n <= 0)
        return;
    for (OCRowItem *row : rows)
        for (int i = 0; i < n; ++i)
            row->columns.append(new OCColumnItem);
    // Without rows only the count grows, and addRows later builds its rows to that width. New
    // cells at the right edge touch no span, so no normalize is needed.
    columnCount += n;
}

// Returns the last row of the grid, which for n of 0 or less is an existing one, or null if there
// is none.
OCRowItem *OCDisplayLayout::addRows(int n)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < n; ++i)
        rows.append(newRow(columnCount));
    rowCount = rows.size();
    return rows.isEmpty() ? nullptr : rows.last();
}

// An index past the end appends, a negative one inserts at the front. Homes at or right of the
// index shift with their cells, while covers are left out of step until normalize runs at the end.
void OCDisplayLayout::insertColumn(int index, bool growSpans)
{
    QMutexLocker lock(&mutex);
    if (index >= columnCount) {
        addColumns(1);
        return;
    }
    index = qMax(0, index);
    for (OCRowItem *row : rows)
        row->columns.insert(index, new OCColumnItem);
    ++columnCount;
    // A span keeps its width (the cell that drops out on its right becomes
    // free) unless it is to grow over the new column.
    if (growSpans) {
        for (OCRowItem *row : rows) {
            for (int c = 0; c < index; ++c) {
                OCCell *cell = row->columns.at(c)->cell;
                // True only for a span that crosses the insertion point. A home at column 1 with
                // span 2 grows to 3 for index 2 (1 + 2 > 2) but not for index 3, where the new
                // column lies beside it.
                if (cell->widget && c + cell->colSpan > index)
                    ++cell->colSpan;
            }
        }
    }
    normalize();
}

// Same rule as insertColumn, turned to rows: a home in row 0 with span 2 grows to 3 when a row
// goes in at 1. The returned row sits at the clamped index, which may differ from the one asked
// for.
OCRowItem *OCDisplayLayout::insertRow(int index, bool growSpans)
{
    QMutexLocker lock(&mutex);
    index = qBound(0, index, rows.size());
    rows.insert(index, newRow(columnCount));
    rowCount = rows.size();
    if (growSpans) {
        for (int r = 0; r < index; ++r) {
            for (OCColumnItem *item : rows.at(r)->columns) {
                OCCell *cell = item->cell;
                if (cell->widget && r + cell->rowSpan > index)
                    ++cell->rowSpan;
            }
        }
    }
    normalize();
    return rows.at(index);
}

// Removes each row, then each column, whose cells are all free, including those in the middle of
// the grid, so cell indexes held by a caller may be out of date after a true result.
bool OCDisplayLayout::removeEmptyRowsColumns()
{
    QMutexLocker lock(&mutex);
    if (rowCount == 0 || columnCount == 0 || rows.isEmpty())
        return false;
    bool removed = false;
    for (int r = 0; r < rows.size();) {
        bool empty = true;
        for (const OCColumnItem *item : rows.at(r)->columns)
            empty = empty && item->cell->isFree();
        if (!empty) {
            ++r;
            continue;
        }
        // The index is not advanced here, because the next row slides into this place.
        delete rows.takeAt(r);
        removed = true;
        rowCount = rows.size();
        // Without rows there are no columns either; this also skips the column pass below.
        if (rowCount == 0)
            columnCount = 0;
    }
    if (rowCount > 0 && columnCount > 0) {
        // Running from the right keeps the indexes of the columns still to be checked unchanged by
        // a removal.
        for (int c = columnCount - 1; c >= 0; --c) {
            bool empty = true;
            for (const OCRowItem *row : rows)
                empty = empty && row->columns.at(c)->cell->isFree();
            if (!empty)
                continue;
            for (OCRowItem *row : rows)
                delete row->columns.takeAt(c);
            --columnCount;
            removed = true;
        }
    }
    return removed;
}

// The column count goes too, so a grid built afterwards needs its columns added again or its rows
// will have no cells.
void OCDisplayLayout::clear()
{
    QMutexLocker lock(&mutex);
    // Out of the list before deletion, so that a ring's close finds no cell.
    while (!rows.isEmpty())
        delete rows.takeFirst();
    rowCount = 0;
    columnCount = 0;
}

// ---- Tiles in cells ----

void OCDisplayLayout::addTileAnimation(QAnimationGroup *group, IDPWidget *tile,
                                       const QRect &from, const QRect &to, int durationMs,
                                       int easingType)
{
    // A missing group or host means the tile is placed without movement; callers need not check
    // for that when removing or adding.
    if (!group || !host)
        return;
    QObject *target = host->tileObject(tile);
    if (!target)
        return;
    auto *animation = new QPropertyAnimation(target, "geometry");
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::Type(easingType));
    // The group takes ownership of the animation, and whoever passed the group starts it.
    group->addAnimation(animation);
}

// Only records the tile in the cell, with no relayout, animation or show request. The tests run in
// this order because getCell may be dereferenced only once the index is known to be in range.
bool OCDisplayLayout::setCellWidget(IDPWidget *widget, int row, int col)
{
    QMutexLocker lock(&mutex);
    if (!widget || !inRange(row, col) || !getCell(row, col)->isFree() || containsWidget(widget))
        return false;
    getCell(row, col)->widget = widget;
    normalize();
    return true;
}

bool OCDisplayLayout::putWidget(IDPWidget *widget, int row, int col, QAnimationGroup *group)
{
    QMutexLocker lock(&mutex);
    if (!widget || !inRange(row, col) || !getCell(row, col)->isFree() || containsWidget(widget))
        return false;
    // The tiles already in the grid are laid out first, in the same group, so the new tile's cell
    // has a current position when the animation reads it.
    relayout(group, QEasingCurve::OutCubic);
    OCCell *cell = getCell(row, col);
    cell->widget = widget;
    normalize();
    if (group && host) {
        host->requestHide(widget);
        fitToAspect(cell->size);
        const QRect from = gridgeometry::centreSeed(cell->pos, host->tileGeometry(widget).size());
        addTileAnimation(group, widget, from, QRect(cell->pos, cell->size), tileAnimationMs,
                         QEasingCurve::OutCubic);
    }
    if (host)
        host->requestShow(widget);
    return true;
}

// Places a tile over several cells, shrinking the span to what is free instead of refusing it;
// only a home cell that is taken makes it fail. A fromRect without width means the tile grows from
// the middle of its cell.
bool OCDisplayLayout::placeSpannedWidget(IDPWidget *widget, int row, int col, int rowSpan,
                                         int colSpan, QAnimationGroup *group, QRect fromRect)
{
    QMutexLocker lock(&mutex);
    if (!widget || !inRange(row, col) || !getCell(row, col)->isFree() || containsWidget(widget))
        return false;
    fitSpanToFreeCells(row, col, rowSpan, colSpan);
    OCCell *cell = getCell(row, col);
    cell->widget = widget;
    cell->rowSpan = rowSpan;
    cell->colSpan = colSpan;
    normalize();
    // Runs after normalize, unlike in putWidget, because the position and size read below must be
    // those of the new span.
    relayout(nullptr, QEasingCurve::OutCubic);
    if (group && host) {
        const QRect from = fromRect.width() > 0
                               ? fromRect
                               : gridgeometry::centreSeed(cell->pos,
                                                          host->tileGeometry(widget).size());
        addTileAnimation(group, widget, from, QRect(cell->pos, cell->size), tileAnimationMs,
                         QEasingCurve::OutCubic);
    }
    if (host)
        host->requestShow(widget);
    return true;
}

// Pairs tiles with cells by index and skips a pair that cannot be placed. Surplus tiles do not
// count as failure: five tiles for four cells can return true, three for four returns false.
// Unlike putWidget, it makes no show request.
bool OCDisplayLayout::putWidgets(const QList<IDPWidget *> &widgets, const QList<QPoint> &cells,
                                 QAnimationGroup *group, bool keepMaximized)
{
    QMutexLocker lock(&mutex);
    relayout(nullptr, QEasingCurve::OutCubic);
    bool all = cells.size() <= widgets.size();
    const int n = qMin(cells.size(), widgets.size());
    for (int k = 0; k < n; ++k) {
        IDPWidget *tile = widgets.at(k);
        // The points hold grid indexes, not pixels: x is the row and y the column.
        const int row = cells.at(k).x();
        const int col = cells.at(k).y();
        if (!tile || !inRange(row, col) || !getCell(row, col)->isFree() || containsWidget(tile)) {
            all = false;
            continue;
        }
        OCCell *cell = getCell(row, col);
        // Set at once, so a later pair naming the same tile again is caught by containsWidget.
        // Covers wait for the single normalize after the loop.
        cell->widget = tile;
        if (!group || !host)
            continue;
        // The tile still gets its cell; only the movement is left out, so it stays maximised.
        if (keepMaximized && host->isMaximized(tile))
            continue;
        const QRect to(cell->pos, cell->size);
        const QRect from = keepMaximized ? host->tileGeometry(tile) : gridgeometry::centreSeed(to);
        addTileAnimation(group, tile, from, to, manyTilesAnimationMs, QEasingCurve::OutCubic);
    }
    normalize();
    relayout(nullptr, QEasingCurve::OutCubic);
    return all;
}

bool OCDisplayLayout::removeWidget(IDPWidget *widget, QAnimationGroup *group)
{
    QMutexLocker lock(&mutex);
    if (!widget)
        return false;
    for (OCRowItem *row : rows) {
        for (OCColumnItem *item : row->columns) {
            OCCell *cell = item->cell;
            if (cell->widget != widget)
                continue;
            // The shrinking animation is set up before the cell is emptied, while its position and
            // size still describe the tile's full span.
            if (group && host)
                addTileAnimation(group, widget, host->tileGeometry(widget),
                                 gridgeometry::centreSeed(QRect(cell->pos, cell->size)),
                                 tileAnimationMs, QEasingCurve::OutCubic);
            cell->widget = nullptr;
            normalize();  // frees the span with spans 1 x 1
            return true;
        }
    }
    return false;
}

// ---- Queries ----

bool OCDisplayLayout::findFreeCellImpl(int &row, int &col, int columnLimit,
                                       const QList<QPoint> *taken)
{
    QMutexLocker lock(&mutex);
    // Both stay -1 when nothing is found, so the result can be told from the indexes as well.
    row = -1;
    col = -1;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OCColumnItem *> &columns = rows.at(r)->columns;
        for (int c = 0; c < columns.size(); ++c) {
            // A negative limit means none, while 0 rules out every column and so finds nothing.
            if (columnLimit >= 0 && c >= columnLimit)
                break;
            if (!columns.at(c)->cell->isFree())
                continue;
            // Lets a caller choose several cells before filling any: those already chosen are
            // passed as (row, column) points and skipped.
            if (taken && taken->contains(QPoint(r, c)))
                continue;
            row = r;
            col = c;
            return true;
        }
    }
    return false;
}

bool OCDisplayLayout::findFreeCell(int &row, int &col, const QList<QPoint> *taken)
{
    return findFreeCellImpl(row, col, -1, taken);
}

bool OCDisplayLayout::findFreeCellInColumns(int &row, int &col, int mode, int columnLimit,
                                            const QList<QPoint> *taken)
{
    const bool limited = mode == 2 || mode == 3;
    // The limit counts only in modes 2 and 3. A negative one is raised to 0 there, since it would
    // otherwise lift the limit altogether.
    return findFreeCellImpl(row, col, limited ? qMax(0, columnLimit) : -1, taken);
}

// Takes the column before the row, the reverse of the other methods here; both are ints, so a
// swapped call compiles. They stay unchanged when the tile is not found.
bool OCDisplayLayout::findWidget(IDPWidget *widget, int &col, int &row) const
{
    QMutexLocker lock(&mutex);
    if (!widget)
        return false;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OCColumnItem *> &columns = rows.at(r)->columns;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns.at(c)->cell->widget == widget) {
                row = r;
                col = c;
                return true;
            }
        }
    }
    return false;
}

// A point on a shared edge goes to the first cell in row order: with cells at x 0 and 100, each
// 100 wide, x = 100 belongs to the left one.
bool OCDisplayLayout::cellIndexAt(QPoint p, int &row, int &col, IDPWidget *&widget)
{
    QMutexLocker lock(&mutex);
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OCColumnItem *> &columns = rows.at(r)->columns;
        for (int c = 0; c < columns.size(); ++c) {
            const OCCell *cell = columns.at(c)->cell;
            // Both edges belong to the cell.
            if (cell->pos.x() <= p.x() && p.x() <= cell->pos.x() + cell->size.width()
                && cell->pos.y() <= p.y() && p.y() <= cell->pos.y() + cell->size.height()) {
                row = r;
                col = c;
                widget = cell->widget;
                return true;
            }
        }
    }
    return false;
}

// True with a null widget means the point hit a cell without a tile, so callers test both. On
// false, widget keeps its old value.
bool OCDisplayLayout::widgetAt(QPoint p, IDPWidget *&widget)
{
    int row = 0, col = 0;
    IDPWidget *found = nullptr;
    if (!cellIndexAt(p, row, col, found))
        return false;
    widget = found;
    return true;
}

// A tile counts when its centre lies in the rectangle, whose corners may come in any order. A cell
// at (100, 0) of 200 x 100 has its centre at (200, 50), so a rectangle ending at x = 190 misses
// it. Results are appended to out, which is not cleared.
bool OCDisplayLayout::widgetsInRect(QPoint a, QPoint b, QList<IDPWidget *> &out)
{
    QMutexLocker lock(&mutex);
    const int left = qMin(a.x(), b.x()), right = qMax(a.x(), b.x());
    const int top = qMin(a.y(), b.y()), bottom = qMax(a.y(), b.y());
    for (const OCRowItem *row : rows) {
        for (const OCColumnItem *item : row->columns) {
            const OCCell *cell = item->cell;
            if (!cell->widget)
                continue;
            const int cx = cell->pos.x() + cell->size.width() / 2;
            const int cy = cell->pos.y() + cell->size.height() / 2;
            if (left <= cx && cx <= right && top <= cy && cy <= bottom)
                out.append(cell->widget);
        }
    }
    return true;
}

void OCDisplayLayout::getGridExtent(int &width, int &height)
{
    QMutexLocker lock(&mutex);
    width = 0;
    height = 0;
    int tallest = 0;  // running maximum, not reset per row
    for (const OCRowItem *row : rows) {
        int rowWidth = 0;
        for (const OCColumnItem *item : row->columns) {
            rowWidth += item->cell->size.width();
            tallest = qMax(tallest, item->cell->size.height());
        }
        width = qMax(width, rowWidth);
        // Rows whose tallest cells are 60 and then 100 add up to 160, but 100 and then 60 give
        // 200, because the maximum carries over.
        height += tallest;
    }
}
