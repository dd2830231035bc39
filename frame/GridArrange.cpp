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
    return layout.findFreeCell(row, col, taken);
}

QList<QPoint> arrangeCells(OCDisplayLayout &layout, int tileCount, int screenRatio)
{
    layout.clear();
    QList<QPoint> cells;
    const gridgeometry::Shape shape = gridgeometry::arrangeShape(tileCount, screenRatio);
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

} // namespace gridarrange
