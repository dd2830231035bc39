// The drag feedback the page paints over itself: the grid outline, the drop
// target under the mouse and the cells of the hovered tile's site.
#include "OCDisplayLayout.h"

#include <QBrush>
#include <QColor>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include "Configuration.h"
#include "IGridHost.h"
#include "OCCell.h"
#include "OCColumnItem.h"
#include "OCRowItem.h"

namespace {

// Paints drag feedback from the rectangles the last relayout stored: the grid outline with the
// area around it hatched, the target under the mouse, and the cells whose tiles share a site. Free
// cells are filled here, while the highlight on a tile is left to the host. paintDropTarget and
// paintSameSiteCells therefore clear the old tile highlights before they draw. paintGrid sets the
// flag behind isDropFeedbackShown, and clearDropHighlights resets it and asks for a repaint.
const QColor outlineColor(125, 125, 125, 255);
// The last number is the alpha value; below 255 the page stays visible through the fill.
const QColor hatchColor(255, 166, 180, 70);
const QColor freeCellOuterColor(226, 166, 180, 70);
const QColor freeCellInnerColor(0, 0, 250, 100);
const QColor sameSiteColor(0, 0, 250, 150);

// The cell's layout rectangle grown by half the gap on every side.
QRect paddedLayoutRect(const OCCell *cell, int gap)
{
    // A gap of 4 moves the origin by 2 and adds 4 to the size, so 2 pixels are gained on each
    // side. With an odd gap of 5 the halves are 2 on the left and top, 3 on the right and bottom.
    const int half = gap / 2;
    return QRect(cell->layoutPos.x() - half, cell->layoutPos.y() - half,
                 cell->layoutSize.width() + gap, cell->layoutSize.height() + gap);
}

// Edges included.
bool containsInclusive(const QRect &r, const QPoint &p)
{
    // Unlike QRect::contains, this accepts x + width and y + height too, so a point on the border
    // of two touching rectangles lies in both.
    return r.x() <= p.x() && p.x() <= r.x() + r.width() && r.y() <= p.y()
           && p.y() <= r.y() + r.height();
}

} // namespace

void OCDisplayLayout::clearDropHighlights()
{
    // Reset before the repaint is requested, so a page that asks isDropFeedbackShown while
    // repainting already sees it off.
    dropFeedbackShown = false;
    if (host)
        host->repaintFrame();
    clearTileHighlights();
}

void OCDisplayLayout::clearTileHighlights()
{
    QMutexLocker lock(&mutex);
    if (!host)
        return;
    for (const OCRowItem *row : rows)
        for (const OCColumnItem *item : row->columns)
            if (item->cell->widget)
                host->clearDropHighlight(item->cell->widget);
}

void OCDisplayLayout::paintGrid(QPainter *painter)
{
    const int gap = g_configuration.cellSpace;
    QPen dotted(outlineColor);
    dotted.setStyle(Qt::DotLine);
    painter->setPen(dotted);
    const QBrush hatch(hatchColor, Qt::CrossPattern);
    const QRect a = area;

    const OCCell *first = nullptr;
    const OCCell *last = nullptr;
    for (const OCRowItem *row : rows) {
        for (const OCColumnItem *item : row->columns) {
            // Covered cells are outlined as well, each with its single-cell rectangle, so the grid
            // stays visible beneath a span.
            painter->drawRect(paddedLayoutRect(item->cell, gap));
            if (!first)
                first = item->cell;
        }
        // Ends up as the bottom right cell. If a span covers it, its single-cell rectangle still
        // ends at the grid's right and bottom edges, which the bands below need.
        if (!row->columns.isEmpty())
            last = row->columns.last()->cell;
    }
    // With no cell there is no grid to leave out, so the whole area is hatched.
    if (!first || !last) {
        painter->fillRect(a, hatch);
        painter->drawRect(a);
        dropFeedbackShown = true;
        return;
    }
    const int gLeft = first->layoutPos.x();
    const int gTop = first->layoutPos.y();
    const int gRight = last->layoutPos.x() + last->layoutSize.width();
    const int gBottom = last->layoutPos.y() + last->layoutSize.height();
    const int gHeight = gBottom - gTop;
    const int aRight = a.x() + a.width();
    const int aBottom = a.y() + a.height();
    // Four bands of the area outside the grid, each 4 pixels short of it.
    const QRect bands[] = {
        QRect(a.x(), gTop, gLeft - a.x() - 4, gHeight),
        QRect(a.x(), a.y(), a.width(), gTop - a.y() - 4),
        QRect(gRight + 4, gTop, aRight - gRight - 4, gHeight),
        QRect(a.x(), gBottom + 4, a.width(), aBottom - gBottom - 4),
    };
    // With the area at x = 0 and the grid starting at 20, the left band is 16 wide. If the grid
    // starts at 4 or less, the width is zero or negative and the band is skipped.
    for (const QRect &band : bands)
        if (band.width() > 0 && band.height() > 0)
            painter->fillRect(band, hatch);
    painter->drawRect(a);
    dropFeedbackShown = true;
}

bool OCDisplayLayout::paintDropTarget(QPainter *painter, QPoint pos, IDPWidget *dragged)
{
    // The page is painting now: clear the highlights without asking it to repaint.
    clearTileHighlights();
    QMutexLocker lock(&mutex);
    const int gap = g_configuration.cellSpace;
    for (const OCRowItem *row : rows) {
        for (const OCColumnItem *item : row->columns) {
            const OCCell *cell = item->cell;
            // A covered cell is represented by its home cell, whose rectangle takes in the whole
            // span.
            if (cell->cover && !cell->widget)
                continue;
            const QRect padded = paddedLayoutRect(cell, gap);
            if (!containsInclusive(padded, pos))
                continue;
            if (cell->widget) {
                if (host)
                    host->showDropHighlight(cell->widget);
                // The scan goes on after a hit, because padded rectangles can share a border and
                // pos may lie in more than one.
                continue;
            }
            const int w = cell->layoutSize.width();
            const int h = cell->layoutSize.height();
            painter->fillRect(padded, freeCellOuterColor);
            // A cell 200 wide gets an inner field 160 wide starting 20 in. The border left around
            // it is the outer tenth that findCellAt treats as edge zones.
            painter->fillRect(QRect(cell->layoutPos.x() + w / 10, cell->layoutPos.y() + h / 10,
                                    4 * w / 5, 4 * h / 5),
                              freeCellInnerColor);
        }
    }
    return true;
}

bool OCDisplayLayout::paintSameSiteCells(QPainter *painter, IDPWidget *widget)
{
    clearTileHighlights();
    QMutexLocker lock(&mutex);
    if (!host || !widget)
        return true;
    ISite *site = host->firstSite(widget);
    if (!site)
        return true;  // tiles without a site share nothing
    const int gap = g_configuration.cellSpace;
    // Sites are compared by pointer. The hovered tile matches itself, so its own cell is filled
    // too, and a spanned tile is filled once over its full rectangle.
    for (const OCRowItem *row : rows)
        for (const OCColumnItem *item : row->columns)
            if (item->cell->widget && host->firstSite(item->cell->widget) == site)
                painter->fillRect(paddedLayoutRect(item->cell, gap), sameSiteColor);
    return true;
}
