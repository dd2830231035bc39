/*
 * Lets the user mark cells of a fixed grid by dragging, rightwards to select and leftwards to
 * clear, and turns the marks into comma-separated text and back. m_cells holds the marks;
 * m_cellRects holds the pixel rectangles that are painted for them. Setting the text or a finished
 * resize rebuilds the rectangles, while a drag updates both together. Painting reads just the
 * rectangles, so a change to m_cells alone would not show.
 */
#include "NSGridWidget.h"

#include "Configuration.h"
#include "DragRectWidget.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

const char kSelectStyle[] = "background-color:rgba(0, 129, 210, 60%);";
const char kDeselectStyle[] = "background-color:rgba(210, 210, 30, 60%);";

} // namespace

NSGridWidget::NSGridWidget(QWidget *parent)
    : QFrame(parent)
{
    // close() deletes the widget, so a pointer kept to it is dead afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(g_configuration.styleSheet);
    m_rubberBand = new QWidget(this);
    m_rubberBand->setAttribute(Qt::WA_StyledBackground);
    m_rubberBand->setStyleSheet(QLatin1String(kSelectStyle));
    m_rubberBand->setAttribute(Qt::WA_DeleteOnClose);
    m_rubberBand->hide();
    connect(&m_resizeTimer, &QTimer::timeout, this, &NSGridWidget::slotResizeTimer);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // Moves now arrive with no button held as well, which is why mouseMoveEvent() tests for the
    // left one.
    setMouseTracking(true);
}

// Rounded to whole pixels, so the cells need not fill the widget exactly: 100 pixels over 8
// columns gives 13 each, 104 in all.
QSize NSGridWidget::cellSize() const
{
    return QSize(qRound(width() / float(kColumns)), qRound(height() / float(kRows)));
}

void NSGridWidget::setGridText(const QString &text)
{
    m_gridText = text;
    std::array<char, kCells> cells{};
    const QStringList values = text.split(QLatin1Char(','));
    // Surplus values are ignored, and cells the text does not reach stay clear.
    for (int i = 0; i < values.size() && i < kCells; ++i) {
        bool ok = false;
        const bool on = values[i].toInt(&ok) == 1 && ok;
        // The text runs row by row, m_cells column by column. With 8 columns and 6 rows, value 10
        // is column 2, row 1, stored at 2 * 6 + 1 = 13.
        cells[(i % kColumns) * kRows + i / kColumns] = on ? 1 : 0;
    }
    m_cells = cells;
    rebuildCellRects();
    update();
}

// Besides returning the text it stores it in m_gridText, so that member is as fresh as the last
// call.
QString NSGridWidget::gridText()
{
    QString text;
    text.reserve(kCells * 2);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (r || c)
                text += QLatin1Char(',');
            text += isSelected(c, r) ? QLatin1Char('1') : QLatin1Char('0');
        }
    }
    m_gridText = text;
    return text;
}

void NSGridWidget::rebuildCellRects()
{
    // Built afresh, so no rectangle of a cleared cell or an older size stays.
    m_cellRects.clear();
    const QSize cell = cellSize();
    // With no room for cells nothing is painted, but the marks stay in m_cells for the next
    // rebuild.
    if (cell.isEmpty())
        return;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            if (!isSelected(c, r))
                continue;
            const QRect rect(c * cell.width(), r * cell.height(), cell.width(), cell.height());
            removeIntersecting(rect, true);
            m_cellRects.append(rect);
        }
    }
}

void NSGridWidget::toggleCells(const QRect &snapped, bool deselect)
{
    const QSize cell = cellSize();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QRect rect(c * cell.width(), r * cell.height(), cell.width(), cell.height());
            if (!rect.intersects(snapped))
                continue;
            m_cells[c * kRows + r] = deselect ? 0 : 1;
            // Removed even when selecting: a cell selected twice would otherwise have two
            // rectangles, and the translucent fill would be painted double.
            removeIntersecting(rect, true);
            if (!deselect)
                m_cellRects.append(rect);
        }
    }
    // Called for its side effect of refreshing m_gridText.
    gridText();
    update();
}

bool NSGridWidget::removeIntersecting(const QRect &rect, bool remove)
{
    bool found = false;
    // Backwards, so that a removal does not shift the entries still to be looked at.
    for (int i = m_cellRects.size() - 1; i >= 0; --i) {
        if (!m_cellRects[i].intersects(rect))
            continue;
        found = true;
        if (!remove)
            break;
        m_cellRects.removeAt(i);
    }
    return found;
}

void NSGridWidget::slotResizeTimer()
{
    // A QTimer repeats unless told otherwise; stopping it gives one rebuild per burst.
    m_resizeTimer.stop();
    rebuildCellRects();
    update();
}

void NSGridWidget::resizeEvent(QResizeEvent *event)
{
    // Rebuilt once, after the last of a burst of resizes.
    m_resizeTimer.start(kResizeDelayMs);
    QFrame::resizeEvent(event);
}

void NSGridWidget::mousePressEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    m_press = event->pos();
    m_rubberBand->setGeometry(QRect(m_press, m_press + QPoint(5, 5)));
    m_rubberBand->show();
    QFrame::mousePressEvent(event);
}

void NSGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    if (event->buttons() & Qt::LeftButton) {
        const QPoint pos = event->pos();
        // The horizontal direction alone decides between selecting and clearing, here and on
        // release.
        if (pos.x() < m_press.x()) {
            m_rubberBand->setStyleSheet(QLatin1String(kDeselectStyle));
            m_rubberBand->setGeometry(QRect(pos, m_press));
        } else {
            m_rubberBand->setStyleSheet(QLatin1String(kSelectStyle));
            m_rubberBand->setGeometry(QRect(m_press, pos));
        }
    }
    QFrame::mouseMoveEvent(event);
}

void NSGridWidget::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::ArrowCursor);
    m_rubberBand->setStyleSheet(QLatin1String(kSelectStyle));
    m_release = event->pos();
    // An equal x counts as selecting, so a plain click marks a cell and does not clear it.
    const bool deselect = m_release.x() < m_press.x();
    const QRect dragged = deselect ? QRect(m_release, m_press) : QRect(m_press, m_release);
    const QSize cell = cellSize();
    // A grid narrower than 8 or lower than 6 pixels has no cells to snap to.
    if (!cell.isEmpty()) {
        const float cw = cell.width();
        const float ch = cell.height();
        // The start is rounded down to a cell edge and the size up to whole cells. With cells 20
        // wide, a drag from x 25 to 54 is 30 wide and becomes start 20, width 40; a click is 1
        // wide and becomes one cell.
        const QRect snapped(int(cw * std::floor(dragged.x() / cw)), int(ch * std::floor(dragged.y() / ch)),
                            int(cw * std::ceil(dragged.width() / cw)), int(ch * std::ceil(dragged.height() / ch)));
        if (snapped.width() != 0)
            toggleCells(snapped, deselect);
    }
    m_rubberBand->hide();
    QFrame::mouseReleaseEvent(event);
}

void NSGridWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const QRect &rect : qAsConst(m_cellRects))
        painter.fillRect(rect, QColor(0, 150, 200, 100));
    painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRects(m_cellRects);
}

void NSGridWidget::dragEnterEvent(QDragEnterEvent *event)
{
    DragRectWidget::acceptItemDrag(event, this);
}

void NSGridWidget::dragMoveEvent(QDragMoveEvent *event)
{
    DragRectWidget::acceptItemDrag(event, this);
}

void NSGridWidget::dropEvent(QDropEvent *event)
{
    // Item drags may pass over the grid, but a drop changes no marks.
    event->ignore();
}
