#pragma once
// Where tiles go when the page arranges them or needs a cell: the grid grows
// one column or one row at a time toward a 4:3 shape, and the auto-arrangement
// builds a near-square grid for all tiles. The page moves the tiles.

#include <QList>
#include <QPoint>

class IDPWidget;
class OCDisplayLayout;

namespace gridarrange {

// Adds one column when the grid's extent is narrower than 4:3, else one row
// (and a column too when there is none).
void growForOneTile(OCDisplayLayout &layout);

// The first free cell not in `taken`, growing the grid until there is one.
bool findOrGrowFreeCell(OCDisplayLayout &layout, int &row, int &col,
                        const QList<QPoint> *taken = nullptr);

// Clears the grid, builds the auto-arrangement's rows and columns for
// tileCount tiles and returns one cell per tile, in the tiles' order
// (x the row, y the column). Nothing is placed.
QList<QPoint> arrangeCells(OCDisplayLayout &layout, int tileCount, int screenRatio);

// The page turn of a square grid of n x n cells over more than n x n tiles:
// the index in `tiles` of the first tile of the previous (direction 1) or next
// (direction 2) group, wrapping around the list. -1 when the grid already
// shows every tile or the corner tile that anchors the turn is missing. The
// page then applies the screen-mode template of n x n cells from that tile.
int pageTurnIndex(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles, int direction);

} // namespace gridarrange
