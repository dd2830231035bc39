#pragma once
// Pixel geometry of the grid, as pure functions over QRect and QSize, so that
// the model and the page only store and apply what these compute.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace gridgeometry {

// The settings that shape the grid (VIDEO/LEFT_SPACE ... CELL_SPACE, SCREEN_RATIO)
// plus the model's fill mode.
struct Spacing {
    int left = 0, right = 0, top = 0, bottom = 0;
    int cellSpace = 0;
    int screenRatio = 0;
    bool fillMode = false;

    // The current values of the settings object.
    static Spacing fromConfiguration(bool fillMode);
};

// Height over width of a cell: 0.5625 for SCREEN_RATIO 2, else 0.75.
double cellAspect(int screenRatio);

// One relayout's cell grid: cell size, gap and the unpadded top-left of every
// column and row. Positions are accumulated cell by cell, as the tiles are
// walked, so a column's x is exactly the sum the walk would give.
struct Grid {
    double cellWidth = 0, cellHeight = 0;
    double rawWidth = 0, rawHeight = 0;  // available size over the columns and rows
    int gap = 0;
    QVector<double> columnX;  // one per column
    QVector<double> rowY;     // one per row
};

// Largest cell of the aspect rule (or the raw cell in fill mode) for a grid of
// rows x columns, centred in the area inside the margins. rows and columns > 0.
Grid computeGrid(const QRect &area, int rows, int columns, const Spacing &spacing);

// Rectangles of one cell in a computed grid.
struct CellRects {
    QPoint slotPos;     // unpadded top-left of the cell
    QSize slotSize;     // unpadded size of one cell
    QPoint layoutPos;   // top-left of the tile rectangle
    QSize layoutSize;   // the tile rectangle's size, over its span, less the gap
};
// rowSpan x colSpan is the span of a home cell; 1 x 1 for any other cell.
CellRects cellRects(const Grid &grid, int row, int col, int rowSpan, int colSpan);

// The largest size of the cell's shape inside `size`; unchanged in fill mode.
QSize fitToAspect(QSize size, int screenRatio, bool fillMode);

// A tile whose rectangle lies wholly outside a frame of `frameSize` is hidden.
bool isOutsideFrame(const QRect &tileRect, const QSize &frameSize);

// Where a popped-up tile goes when its cell is small: a quarter of the frame
// (half its width, half its height), as near the cell as it fits. A cell of at
// least that size keeps its own rectangle.
QRect popupRect(const QRect &cellRect, const QSize &frameSize);

// The empty rectangle at the centre of `r`, where a tile grows from or shrinks to.
QRect centreSeed(const QRect &r);
// The empty rectangle at r's top-left plus half of `size`.
QRect centreSeed(const QPoint &topLeft, const QSize &size);

// Columns and rows of the auto-arrangement of n tiles; (0, 0) for none.
struct Shape {
    int columns = 0;
    int rows = 0;
};
Shape arrangeShape(int tileCount, int screenRatio);

// The growth rule toward a 4:3 grid: true adds a column, false a row.
bool growthAddsColumn(int extentWidth, int extentHeight);

// Rows and columns of the screen-mode template for a number of cells.
Shape templateShape(int cells);

} // namespace gridgeometry
