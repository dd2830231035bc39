// Drop zones and cell swaps of the grid model.
#include "OCDisplayLayout.h"

#include <QMutexLocker>

#include "IGridHost.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

// Turns a point into a cell with an edge zone, and exchanges what two cells hold. findCellAt only
// reads the rectangles stored by the last relayout; it scans row by row and returns the first cell
// that takes the point, inside it or level with it beyond the outer edge. swapCells moves the
// tiles on screen first, then swaps the tile pointers and has normalize rebuild the covers. Both
// hold the grid mutex throughout.
bool OCDisplayLayout::findCellAt(QPoint p, int &row, int &col, IDPWidget *&widget, int &zone)
{
    QMutexLocker lock(&mutex);
    const int lastRow = rows.size() - 1;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OCColumnItem *> &columns = rows.at(r)->columns;
        const int lastCol = columns.size() - 1;
        for (int c = 0; c < columns.size(); ++c) {
            const OCCell *cell = columns.at(c)->cell;
            const int x = cell->layoutPos.x(), y = cell->layoutPos.y();
            const int w = cell->layoutSize.width(), h = cell->layoutSize.height();
            const bool inColumnBand = x <= p.x() && p.x() <= x + w;
            const bool inRowBand = y <= p.y() && p.y() <= y + h;
            int z = -1;
            int zr = r, zc = c;
            if (inColumnBand && inRowBand) {
                // With x = 100 and w = 200, the left zone ends at 120 and the right zone starts at
                // 280. The sides are tested before top and bottom, so a corner counts as left or
                // right.
                if (p.x() <= x + w / 10) {
                    z = 0;
                } else if (p.x() >= x + (9 * w) / 10) {
                    z = 1;
                    // A home cell in column 1 with colSpan 3 reports column 3, the last one it
                    // reaches.
                    zc += cell->colSpan - 1;
                } else if (p.y() <= y + h / 10) {
                    z = 2;
                } else if (p.y() >= y + (9 * h) / 10) {
                    z = 3;
                    zr += cell->rowSpan - 1;
                } else {
                    z = 4;
                }
            } else if (c == 0 && p.x() < x && inRowBand) {
                z = 0;
            } else if (c == lastCol && p.x() > x + w && inRowBand) {
                z = 1;
            } else if (r == 0 && p.y() < y && inColumnBand) {
                z = 2;
            } else if (r == lastRow && p.y() > y + h && inColumnBand) {
                z = 3;
                zr += cell->rowSpan - 1;
            }
            if (z < 0)
                continue;
            row = zr;
            col = zc;
            // Beyond the grid's right edge the matching cell may be a covered one, which has no
            // tile; the tile covering it is reported instead. For a free cell both pointers are
            // null, and so is the result.
            widget = cell->widget ? cell->widget : cell->cover;
            zone = z;
            return true;
        }
    }
    return false;
}

bool OCDisplayLayout::swapCells(QAnimationGroup *group, int row1, int col1, int row2, int col2)
{
    QMutexLocker lock(&mutex);
    OCCell *a = getCell(row1, col1);
    OCCell *b = getCell(row2, col2);
    if (!a || !b || a == b || (!a->widget && !b->widget))
        return false;
    // Both rectangles are copied before anything moves. The cells keep their own rectangles; only
    // the tiles change places.
    const QRect rectA(a->pos, a->size), rectB(b->pos, b->size);
    const auto move = [&](IDPWidget *tile, const QRect &from, const QRect &to) {
        if (!host)
            return;
        if (group)
            addTileAnimation(group, tile, from, to, tileAnimationMs, QEasingCurve::OutCubic);
        else
            host->setTileGeometry(tile, to);
    };
    if (a->widget)
        move(a->widget, rectA, rectB);
    if (b->widget)
        move(b->widget, rectB, rectA);
    // Spans stay with the cells: a tile moved into a spanned cell takes its
    // span, one moved into a single cell loses its own. The covers then follow
    // the tiles, so no cell keeps pointing at a tile that left it.
    std::swap(a->widget, b->widget);
    // A free cell must be 1 x 1. When the tile of a 2 x 2 home cell goes to a free cell, the
    // emptied home shrinks to 1 x 1 here, and normalize then frees the three cells it covered.
    if (!a->widget)
        a->rowSpan = a->colSpan = 1;
    if (!b->widget)
        b->rowSpan = b->colSpan = 1;
    normalize();
    return true;
}
