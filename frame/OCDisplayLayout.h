#pragma once
// The grid model of a page: rows of cells, each free, the home cell of a tile
// or covered by a tile's span. It remembers every cell's rectangle of the last
// relayout and answers hit tests and free-cell searches.
//
// Tiles are opaque pointers: the model never creates, deletes or calls a tile;
// what it needs of tiles and of the page goes through IGridHost (which may be
// null: then only the cells and their rectangles change).
//
// Invariants after every operation:
//  1. `rows` holds rowCount rows of columnCount column items each (columnCount
//     may be positive without rows).
//  2. A free cell has neither tile nor cover; a home cell has a tile and no
//     cover; a covered cell has a cover, no tile and spans 1 x 1.
//  3. A tile at home in (r, c) with spans h x w covers exactly the other cells
//     of (r..r+h-1, c..c+w-1); a tile is at home in at most one cell.
//  4. A tile that leaves the grid leaves only free 1 x 1 cells behind.
// Covers are rebuilt from the home cells and their spans after each change, so
// no sequence of operations can break them.
//
// GUI thread only. Every grid operation holds the recursive mutex.

#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRecursiveMutex>
#include <QString>

class CircleWidget;
class IDPWidget;
class IGridHost;
class ILayoutHost;
class OCCell;
class OCColumnItem;
class OCDisplayFrame;
class OCRowItem;
class QWidget;
class QAnimationGroup;
class QPainter;

class OCDisplayLayout : public QObject
{
    Q_OBJECT

public:
    explicit OCDisplayLayout(OCDisplayFrame *frame = nullptr, IGridHost *host = nullptr);
    ~OCDisplayLayout() override;

    void setHost(IGridHost *host) { this->host = host; }
    void setMainWindow(QWidget *window) { mainWindow = window; }

    int getRowCount() const { return rowCount; }
    int getColumnCount() const { return columnCount; }
    const QList<OCRowItem *> &getRows() const { return rows; }

    // ---- Rows and columns ----
    void addColumns(int n);
    // Returns the last row (null when n <= 0 and there are no rows).
    OCRowItem *addRows(int n);
    // A column at index (appended when index >= columnCount). Spans the new
    // column splits keep their width (growSpans false: the cell that drops
    // out on their right becomes free) or grow by one (growSpans true).
    void insertColumn(int index, bool growSpans);
    // The same for a row; returns the row now at index. index is clamped to 0..rowCount.
    OCRowItem *insertRow(int index, bool growSpans);
    // Removes rows, then columns, whose cells are all free; true when any went.
    bool removeEmptyRowsColumns();
    void clear();

    // ---- Tiles in cells ----
    // These refuse (return false, nothing changes) a null tile, a tile that is
    // already in the grid, and a cell that is out of range or not free.
    bool putWidget(IDPWidget *widget, int row, int col, QAnimationGroup *group);
    // The span is cut to the grid and to the free cells right of and below the
    // home cell (columns first, then rows).
    bool placeSpannedWidget(IDPWidget *widget, int row, int col, int rowSpan, int colSpan,
                            QAnimationGroup *group, QRect fromRect);
    // Puts widgets[k] at cells[k] (x the row, y the column); a pair that would be
    // refused is skipped. True when every pair was placed.
    bool putWidgets(const QList<IDPWidget *> &widgets, const QList<QPoint> &cells,
                    QAnimationGroup *group, bool keepMaximized);
    // Takes the tile out; its cells become free. False when it was not in the grid.
    bool removeWidget(IDPWidget *widget, QAnimationGroup *group);
    // Sets the cell's tile only, with the same refusals as putWidget.
    bool setCellWidget(IDPWidget *widget, int row, int col);

    // Brings a position from outside (the database, a drop) into the grid.
    // False when the grid has no cell.
    bool clampToGrid(int &row, int &col) const;

    // ---- Queries ----
    bool findFreeCell(int &row, int &col, const QList<QPoint> *taken = nullptr);
    // As findFreeCell; for mode 2 or 3 only columns below columnLimit count.
    bool findFreeCellInColumns(int &row, int &col, int mode, int columnLimit,
                               const QList<QPoint> *taken = nullptr);
    bool findWidget(IDPWidget *widget, int &col, int &row) const;
    bool cellIndexAt(QPoint p, int &row, int &col, IDPWidget *&widget);
    bool widgetAt(QPoint p, IDPWidget *&widget);
    bool widgetsInRect(QPoint a, QPoint b, QList<IDPWidget *> &out);
    OCCell *getCell(int row, int col) const;
    IDPWidget *widgetInCell(int row, int col) const;
    QRect getArea() const { return area; }
    void setArea(QRect r) { area = r; }
    QPoint getPanAnchor() const { return panAnchor; }
    void setPanAnchor(QPoint p) { panAnchor = p; }
    // Widest row (sum of current cell widths) and the height the growth rule
    // measures (running maximum of cell heights, summed over rows).
    void getGridExtent(int &width, int &height);

    // ---- Drop zones, swaps and span resizes ----
    // The cell and drop zone (0 left, 1 right, 2 top, 3 bottom, 4 inside) for a
    // drop or an open at p. The outer tenth of a tile is an edge zone; points
    // beyond the grid's outer cells, level with a row or column, count as that
    // cell's outer edge. On the right and bottom edge of a span the column or
    // row is the span's last. False (outputs untouched) in gaps between cells.
    bool findCellAt(QPoint p, int &row, int &col, IDPWidget *&widget, int &zone);
    // Exchanges the contents of two cells, moving their tiles to each other's
    // rectangle (animated into `group` when given). Spans stay with the cells.
    // True when a tile moved; the caller relayouts only then.
    bool swapCells(QAnimationGroup *group, int row1, int col1, int row2, int col2);
    // After a border drag of `widget` ended at p: turns the tile's present
    // geometry into a new span (see OCDisplayLayoutSpan.cpp). Without
    // FREE_RESIZE another tile in the way refuses the resize; with it, rows and
    // columns are inserted to push such tiles aside. Always ends with a
    // relayout, so a refused tile slides back. True when a new span was written
    // (a shrink refused by its table writes none).
    bool resizeSpan(IDPWidget *widget, QPoint p);

    // ---- Screen-mode templates ----
    // Shows `cells` tiles of `tiles` from `first` on (wrapping around the end
    // of the list) in a grid built by the template table, hides the others and
    // slides the chosen ones into place. Animations go into `group` when given
    // (the caller starts it), else into a self-deleting group started here.
    // Returns the chosen tiles in cell order.
    QList<IDPWidget *> applyScreenModeTemplate(IDPWidget *first, int cells,
                                               const QList<IDPWidget *> &tiles,
                                               QAnimationGroup *group = nullptr);
    void setLayoutHost(ILayoutHost *host) { layoutHost = host; }

    // ---- Geometry ----
    // Lays out every cell from the area and the settings and moves the tiles:
    // animated into `group` when given, else at once.
    void relayout(QAnimationGroup *group, int easingType = QEasingCurve::OutCubic);
    void fitToAspect(QSize &size) const;
    void setFillMode(int on);
    bool isFillMode() const { return fillMode; }

    // ---- Drag feedback (painted by the page) ----
    void clearDropHighlights();
    void paintGrid(QPainter *painter);
    bool paintDropTarget(QPainter *painter, QPoint pos, IDPWidget *dragged);
    bool paintSameSiteCells(QPainter *painter, IDPWidget *widget);
    bool isDropFeedbackShown() const { return dropFeedbackShown; }

    // ---- Event-alarm rings and captions ----
    void showEventAlarm(quint64 siteKey, int channel, bool on);
    void showCaption(quint64 siteKey, int channel, const QString &text, bool force);

    // Duration of tile animations, in ms.
    static const int tileAnimationMs;
    // Duration when many tiles are placed at once.
    static const int manyTilesAnimationMs;

signals:
    // Never emitted by the model; the page connects it.
    void signalCloseWidget(IDPWidget *_widget);

public slots:
    void slotCloseCircleWidget(CircleWidget *_circle);

private:
    // Rebuilds every cover from the home cells and their spans (see the invariants).
    void normalize();
    bool inRange(int row, int col) const;
    bool containsWidget(IDPWidget *widget) const;
    // Largest span, at most rowSpan x colSpan, of free cells from (row, col).
    void fitSpanToFreeCells(int row, int col, int &rowSpan, int &colSpan) const;
    void addTileAnimation(QAnimationGroup *group, IDPWidget *tile, const QRect &from,
                          const QRect &to, int durationMs, int easingType);
    // Clears every tile's drop highlight without asking the page to repaint.
    void clearTileHighlights();
    bool findFreeCellImpl(int &row, int &col, int columnLimit, const QList<QPoint> *taken);
    QList<OCColumnItem *> matchingAlarmCells(quint64 siteKey, int channel, bool includePlayback);

    // Steps of the span resize (OCDisplayLayoutSpan.cpp).
    struct SpanDrag;
    bool resolveResizeCell(QPoint p, int &row, int &col, int &homeRow, int &homeCol);
    bool resizeBlocked(IDPWidget *widget, int r0, int c0, int rs, int cs, int r, int c) const;
    void extendSpanDown(SpanDrag &d, int &targetRow, int &targetCol);
    void extendSpanUp(SpanDrag &d, int &targetRow, int &targetCol);
    void extendSpanRight(SpanDrag &d, int &targetRow, int &targetCol);
    void extendSpanLeft(SpanDrag &d, int &targetRow, int &targetCol);
    // Shrinks in one of the directions 1 left, 2 right, 3 top, 4 bottom,
    // 5 top-left, 6 bottom-left, 7 top-right, 8 bottom-right; false when refused.
    bool applySpanChange(SpanDrag &d, int direction, int r, int c);
    // Moves the tile's home to (row, col) with the given spans; false when that
    // cell holds another tile.
    bool writeSpan(SpanDrag &d, int row, int col, int rowSpan, int colSpan);
    int columnOccupiedExtent(int rowFrom, int rowTo, int col) const;
    int rowOccupiedExtent(int colFrom, int colTo, int row, bool fromRight) const;
    int topRowOutsideSpans(int row, bool &found) const;
    int bottomRowOutsideSpans(int row, bool &found) const;
    // A row boundary above `row` that no span crosses.
    bool rowSplitsNoSpan(int row) const;
    // Rows or columns the span of the tile in (row, col) reaches (its own or its cover's).
    int spanRowsAt(int row, int col) const;

    int columnCount = 0;
    int rowCount = 0;
    OCDisplayFrame *frame;
    QWidget *mainWindow = nullptr;  // kept for the page; unused here
    IGridHost *host;
    ILayoutHost *layoutHost = nullptr;
    QList<OCRowItem *> rows;  // owned
    mutable QRecursiveMutex mutex;
    QRect area;
    QPoint panAnchor{-1, -1};
    bool fillMode = false;
    bool dropFeedbackShown = false;
};
