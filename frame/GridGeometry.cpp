/*
 * Computes sizes and positions for cells, tiles and pop-ups without keeping state; only
 * Spacing::fromConfiguration reads the settings. computeGrid turns an area and its margins into
 * one cell size plus the column and row positions, and cellRects derives a cell's rectangles from
 * that result. computeGrid and fitToAspect share the ratio from cellAspect, so a cell and what is
 * fitted into it have the same shape. The remaining functions decide visibility, pop-up placement
 * and grid shape on their own.
 */
#include "GridGeometry.h"

#include <QtGlobal>
#include <cmath>

#include "Configuration.h"

namespace gridgeometry {

Spacing Spacing::fromConfiguration(bool fillMode)
{
    Spacing s;
    s.left = g_configuration.leftSpace;
    s.right = g_configuration.rightSpace;
    s.top = g_configuration.topSpace;
    s.bottom = g_configuration.bottomSpace;
    s.cellSpace = g_configuration.cellSpace;
    s.screenRatio = g_configuration.screenRatio;
    s.fillMode = fillMode;
    return s;
}

double cellAspect(int screenRatio)
{
    return screenRatio == 2 ? 0.5625 : 0.75;
}

Grid computeGrid(const QRect &area, int rows, int columns, const Spacing &spacing)
{
    Grid g;
    // Returns the empty grid before the divisions below.
    if (rows <= 0 || columns <= 0)
        return g;
    const double availW = area.width() - spacing.right - spacing.left;
    const double availH = area.height() - spacing.bottom - spacing.top;
    const double cw0 = availW / columns;
    const double ch0 = availH / rows;
    g.rawWidth = cw0;
    g.rawHeight = ch0;
    if (spacing.fillMode) {
        g.gap = 2;
        g.cellWidth = cw0;
        g.cellHeight = ch0;
    } else {
        const double r = cellAspect(spacing.screenRatio);
        g.gap = spacing.cellSpace;
        // Height sets the cell if the resulting columns still fit. Two by two in 1000 x 600 at
        // 0.75 gives 400 x 300 cells, as 800 fits in 1000. In 800 x 700 the columns would need
        // 933, so width decides: 400 x 300 again, with 100 left over in height.
        if (ch0 <= cw0 && columns * (ch0 / r) <= availW) {
            g.cellWidth = ch0 / r;
            g.cellHeight = ch0;
        } else {
            g.cellWidth = cw0;
            g.cellHeight = r * cw0;
        }
    }
    // Half of the unused space goes before the first cell, and the gap is already part of each
    // position.
    double x = (availW - columns * g.cellWidth) / 2 + area.left() + spacing.left + g.gap;
    double y = (availH - rows * g.cellHeight) / 2 + area.top() + spacing.top + g.gap;
    g.columnX.reserve(columns);
    for (int c = 0; c < columns; ++c, x += g.cellWidth)
        g.columnX.append(x);
    g.rowY.reserve(rows);
    for (int r = 0; r < rows; ++r, y += g.cellHeight)
        g.rowY.append(y);
    return g;
}

CellRects cellRects(const Grid &grid, int row, int col, int rowSpan, int colSpan)
{
    CellRects out;
    // value() yields 0 for an index outside the grid instead of reading past the end.
    const double x = grid.columnX.value(col);
    const double y = grid.rowY.value(row);
    const double spanW = colSpan * grid.cellWidth;
    const double spanH = rowSpan * grid.cellHeight;
    const int half = grid.gap / 2;
    // Every conversion truncates toward zero.
    out.slotPos = QPoint(int(x), int(y));
    out.slotSize = QSize(int(grid.cellWidth), int(grid.cellHeight));
    // Positions already include the full gap, so stepping back by half centres the tile in its
    // cell. An odd gap of 5 leaves 3 pixels before the tile and 2 after it.
    out.layoutPos = QPoint(int(x - half), int(y - half));
    out.layoutSize = QSize(int(spanW) - grid.gap, int(spanH) - grid.gap);
    return out;
}

QSize fitToAspect(QSize size, int screenRatio, bool fillMode)
{
    if (fillMode)
        return size;
    const float r = float(cellAspect(screenRatio));
    // Shrinks just one side: at 0.75, 800 x 300 becomes 400 x 300 and 400 x 400 becomes 400 x 300.
    if (size.width() > size.height() / r)
        size.setWidth(int(size.height() / r));
    else
        size.setHeight(int(size.width() * r));
    return size;
}

bool isOutsideFrame(const QRect &tileRect, const QSize &frameSize)
{
    // The comparisons are strict, so a tile that merely touches the frame's edge does not count as
    // outside.
    return frameSize.width() < tileRect.x() || frameSize.height() < tileRect.y()
           || tileRect.x() + tileRect.width() < 0 || tileRect.y() + tileRect.height() < 0;
}

QRect popupRect(const QRect &cellRect, const QSize &frameSize)
{
    const int w = frameSize.width() / 2;
    const int h = frameSize.height() / 2;
    if (cellRect.width() >= w && cellRect.height() >= h)
        return cellRect;
    // Starts no further than the centred position, then shifts right or down until the cell is
    // covered. In an 800 x 600 frame, a 200 x 150 cell at (600, 450) starts from (200, 150) and
    // ends at (400, 300).
    int x = qMin(cellRect.x(), w / 2);
    int y = qMin(cellRect.y(), h / 2);
    // Summed by hand because QRect::right() is one less than x plus width.
    const int cellRight = cellRect.x() + cellRect.width();
    const int cellBottom = cellRect.y() + cellRect.height();
    if (x + w < cellRight)
        x = cellRight - w;
    if (y + h < cellBottom)
        y = cellBottom - h;
    return QRect(x, y, w, h);
}

QRect centreSeed(const QRect &r)
{
    return centreSeed(r.topLeft(), r.size());
}

QRect centreSeed(const QPoint &topLeft, const QSize &size)
{
    return QRect(topLeft.x() + size.width() / 2, topLeft.y() + size.height() / 2, 0, 0);
}

Shape arrangeShape(int tileCount, int screenRatio)
{
    Shape s;
    if (tileCount <= 0)
        return s;
    // Twelve tiles at a ratio above 2 count as 16, giving 4 columns and 3 rows; otherwise the root
    // 3.46 rounds to 3 columns and the rows round up to 4.
    const int base = screenRatio > 2 ? tileCount * 4 / 3 : tileCount;
    s.columns = int(std::floor(std::sqrt(float(base)) + 0.5f));
    if (s.columns <= 0)
        return Shape();
    s.rows = (tileCount + s.columns - 1) / s.columns;
    return s;
}

bool growthAddsColumn(int extentWidth, int extentHeight)
{
    // Widened so that the products can't overflow. An exact 4:3 extent, or an empty one, adds a
    // row.
    return qint64(extentWidth) * 3 < qint64(extentHeight) * 4;
}

Shape templateShape(int cells)
{
    Shape s;
    // Shapes list columns first, so 24 cells are 6 across and 4 down. Counts not named here, such
    // as 0, 12 or 40, get 4 x 4.
    if (cells == 1)
        s = {1, 1};
    else if (cells >= 2 && cells <= 4)
        s = {2, 2};
    else if (cells >= 5 && cells <= 9)
        s = {3, 3};
    else if (cells == 24)
        s = {6, 4};
    else if (cells == 30)
        s = {6, 5};
    else
        s = {4, 4};
    return s;
}

} // namespace gridgeometry
