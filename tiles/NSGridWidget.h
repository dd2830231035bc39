#pragma once
// The grid selector: a transparent overlay on which the user marks cells of
// a 16 x 12 grid over a channel's picture. A drag to the right selects the
// covered cells, a drag to the left clears them. The selection travels as
// the grid text: 192 values "1" or "0" joined by ",", row by row.

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVector>

#include <array>

struct IDP_SELECTION_RECT;

class NSGridWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kColumns = 16;
    static constexpr int kRows = 12;
    static constexpr int kCells = kColumns * kRows;
    // Delay between the last of a burst of resizes and the rebuild.
    static constexpr int kResizeDelayMs = 500;

    explicit NSGridWidget(QWidget *parent);

    // Reads `text` into a fresh set of cells and rebuilds their rectangles.
    void setGridText(const QString &text);
    // Builds the text from the cells, keeps it and returns it.
    QString gridText();

    // Selects (or with `deselect` clears) every cell overlapping `snapped`,
    // then rebuilds the text.
    void toggleCells(const QRect &snapped, bool deselect);
    // Whether a stored cell rectangle overlaps `rect`; with `remove`, those
    // rectangles are deleted.
    bool removeIntersecting(const QRect &rect, bool remove);

    // Cell (column, row) is selected.
    bool isSelected(int column, int row) const { return m_cells[column * kRows + row] != 0; }
    // Rectangles of the selected cells at the size they were built for.
    const QVector<QRect> &cellRects() const { return m_cellRects; }
    // Cell size for the current size: width / 16 and height / 12, rounded.
    QSize cellSize() const;
    QWidget *rubberBand() const { return m_rubberBand; }

signals:
    void signalSetDrawRectList(QList<IDP_SELECTION_RECT> *);
    void signalPressEvent(QMouseEvent *);

public slots:
    void slotResizeTimer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void rebuildCellRects();

    // Stored column by column: cell (c, r) is byte c * 12 + r.
    std::array<char, kCells> m_cells{};
    QVector<QRect> m_cellRects;
    QString m_gridText;
    QWidget *m_rubberBand;
    QPoint m_press;
    QPoint m_release;
    QTimer m_resizeTimer;
};
