/*
 * Chooses cells for tiles and enlarges the layout when it has no free one, but places no tile
 * itself. arrangeCells rebuilds the layout from the shape gridgeometry computes, then asks
 * findOrGrowFreeCell for one cell per tile. It passes along the cells already handed out, since
 * the layout still regards them as free. pageTurnIndex only reads the layout and works out where
 * the next page starts.
 */
#include "GridArrange.h"

#include "GridGeometry.h"
#include "OCDisplayLayout.h"

namespace gridarrange {

void growForOneTile(OCDisplayLayout &layout)
{
    int width = 0, height = 0;
    layout.getGridExtent(width, height);
    if (gridgeometry::growthAddsColumn(width, height)) {
        layout.addColumns(1);
    } else {
        layout.addRows(1);
        if (layout.getColumnCount() == 0)
            layout.addColumns(1);
    }
}

bool findOrGrowFreeCell(OCDisplayLayout &layout, int &row, int &col, const QList<QPoint> *taken)
{
    // Each growth adds at least one cell once there is a row; the bound only
    // guards against a taken list that names cells not yet made.
    const int bound = 4 + (taken ? taken->size() : 0);
    for (int i = 0; i <= bound; ++i) {
        if (layout.findFreeCell(row, col, taken))
            return true;
        growForOneTile(layout);
    }
    // The last growth in the loop has not been searched yet.
    return layout.findFreeCell(row, col, taken);
}

QList<QPoint> arrangeCells(OCDisplayLayout &layout, int tileCount, int screenRatio)
{
    layout.clear();
    QList<QPoint> cells;
    const gridgeometry::Shape shape = gridgeometry::arrangeShape(tileCount, screenRatio);
    // With no tiles the layout stays cleared and the list is empty.
    if (shape.columns == 0)
        return cells;
    layout.addRows(shape.rows);
    layout.addColumns(shape.columns);
    for (int k = 0; k < tileCount; ++k) {
        int row = -1, col = -1;
        if (!findOrGrowFreeCell(layout, row, col, &cells))
            break;
        cells.append(QPoint(row, col));
    }
    return cells;
}

int pageTurnIndex(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles, int direction)
{
    const int n = layout.getRowCount();
    const int count = tiles.size();
    // The row count stands for the columns as well, so the grid must be square.
    if (n <= 0 || n * n >= count || (direction != 1 && direction != 2))
        return -1;
    IDPWidget *anchor = direction == 1 ? layout.widgetInCell(0, 0) : layout.widgetInCell(n - 1, n - 1);
    int k = anchor ? tiles.indexOf(anchor) : -1;
    if (k < 0)
        return -1;
    // Going back counts from the top-left tile, going forward from the bottom-right one. With n =
    // 2 and ten tiles, a top-left index of 1 gives -3 and wraps to 7; a bottom-right index of 3
    // gives 4, and 9 wraps to 0.
    if (direction == 1) {
        k -= n * n;
        if (k < 0)
            k += count;
        return qBound(0, k, count - 1);
    }
    return k + 1 < count ? k + 1 : 0;
}

} // namespace gridarrange
