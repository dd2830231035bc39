// Relayout: from the model's area and the settings to cell rectangles and tile moves.
#include "OCDisplayLayout.h"

#include <QMutexLocker>

#include "Configuration.h"
#include "GridGeometry.h"
#include "IGridHost.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

// Computes each cell's rectangles from the area, the grid size and the spacing settings, stores
// them in the cells and fits the tiles to them. Hit tests and painting read these stored
// rectangles, so a new area, span or fill mode takes effect there only after a relayout. Without a
// host the cells are still updated but no tile moves.
void OCDisplayLayout::relayout(QAnimationGroup *group, int easingType)
{
    if (rowCount == 0 || columnCount == 0)
        return;
    QMutexLocker lock(&mutex);
    const gridgeometry::Grid grid = gridgeometry::computeGrid(
        area, rowCount, columnCount, gridgeometry::Spacing::fromConfiguration(fillMode));
    const QSize frameSize = host ? host->frameSize() : QSize();
    for (int r = 0; r < rows.size(); ++r) {
        const QList<OCColumnItem *> &columns = rows.at(r)->columns;
        for (int c = 0; c < columns.size(); ++c) {
            OCCell *cell = columns.at(c)->cell;
            const bool home = cell->widget != nullptr;
            // Only a home cell gets a rectangle of its full span. Covered and free cells get that
            // of a single cell, which findCellAt and paintGrid rely on at the grid's outer edges.
            const gridgeometry::CellRects rects = gridgeometry::cellRects(
                grid, r, c, home ? cell->rowSpan : 1, home ? cell->colSpan : 1);
            cell->slotPos = rects.slotPos;
            cell->slotSize = rects.slotSize;
            cell->layoutPos = rects.layoutPos;
            cell->layoutSize = rects.layoutSize;
            cell->pos = rects.layoutPos;
            cell->size = rects.layoutSize;
            if (!home || !host)
                continue;

            IDPWidget *tile = cell->widget;
            const QRect cellRect(cell->pos, cell->size);
            // Both rectangles are handed over before the state is looked at, so a maximized or
            // popped-up tile also has its current cell rectangle on record.
            host->setNormalRect(tile, cellRect);
            host->setPopupHomeRect(tile, cellRect);
            if (gridgeometry::isOutsideFrame(cellRect, frameSize))
                host->requestHide(tile);
            else
                host->requestShow(tile);
            // Maximized wins over popped up, and both are placed at once; only a tile in its
            // normal place is animated.
            if (host->isMaximized(tile))
                host->setTileGeometry(tile, area);
            else if (host->isPoppedUp(tile))
                host->setTileGeometry(tile, gridgeometry::popupRect(cellRect, frameSize));
            else if (group)
                addTileAnimation(group, tile, host->tileGeometry(tile), cellRect,
                                 tileAnimationMs, easingType);
            else
                host->setTileGeometry(tile, cellRect);
        }
    }
}

void OCDisplayLayout::fitToAspect(QSize &size) const
{
    size = gridgeometry::fitToAspect(size, g_configuration.screenRatio, fillMode);
}

void OCDisplayLayout::setFillMode(int on)
{
    // Any non-zero value switches it on. The spacing depends on this flag, so the grid is laid out
    // again at once, without animation.
    fillMode = on != 0;
    relayout(nullptr, QEasingCurve::OutCubic);
}
