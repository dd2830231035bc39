/*
 * Turns a press, drag and release on the overlay into one numbered item. The press creates it,
 * moves stretch it from the press point, and the release either deletes it or appends it to the
 * list. m_drawing holds the item only until the release; from then on m_items does, and each
 * resize of the overlay places the listed items again from their stored fractions.
 */
#include "DragRectWidget.h"

#include "Configuration.h"
#include "DrawRectItem.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

DragRectWidget::DragRectWidget(QWidget *parent)
    : QFrame(parent)
{
    // Closing the overlay deletes it, so it must live on the heap and pointers to it end with the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(g_configuration.styleSheet);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
}

DragRectWidget::~DragRectWidget()
{
    delete m_drawing;
    qDeleteAll(m_items);
    m_items.clear();
}

void DragRectWidget::mousePressEvent(QMouseEvent *event)
{
    m_press = event->pos();
    // A second button pressed during a drag gets here with an item still unfinished; the new one
    // replaces it.
    delete m_drawing;
    m_drawing = new DrawRectItem(this);
    connect(m_drawing, &DrawRectItem::signalCloseButton, this, &DragRectWidget::slotCloseButton);
    connect(m_drawing, &DrawRectItem::signalTrackButton, this, &DragRectWidget::signalNewDragRect);
    m_drawing->setStyleSheet(QStringLiteral("background-color:rgba(33, 167, 211, 50%);"));
    // The number is only taken when the release keeps the item, so a discarded one leaves it for
    // the next.
    m_drawing->setText(QStringLiteral("no.%1").arg(m_nextNumber));
    m_drawing->setAlignment(Qt::AlignCenter);
    // Starts empty at the press rather than at the label's default place.
    m_drawing->setGeometry(QRect(m_press, QSize(0, 0)));
    m_drawing->show();
    QFrame::mousePressEvent(event);
}

void DragRectWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_drawing) {
        // Not normalised: a leftward or upward drag gives no width or height.
        m_drawing->setGeometry(QRect(m_press, QSize(event->pos().x() - m_press.x(), event->pos().y() - m_press.y())));
        m_drawing->setAbsoluteRect(m_drawing->geometry());
    }
    QFrame::mouseMoveEvent(event);
}

void DragRectWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drawing) {
        DrawRectItem *item = m_drawing;
        // Cleared before the size test, so m_drawing never points at an item deleted below or
        // owned by the list.
        m_drawing = nullptr;
        if (item->width() < kMinimumSide || item->height() < kMinimumSide) {
            delete item;
        } else {
            item->setNumber(m_nextNumber);
            item->setCreated(m_dateTime);
            // Fractions of the overlay's size: x 160 in a width of 640 is kept as 0.25 and becomes
            // 80 at a width of 320.
            item->storeRect(item->geometry());
            m_items.append(item);
            ++m_nextNumber;
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void DragRectWidget::resizeEvent(QResizeEvent *event)
{
    for (DrawRectItem *item : qAsConst(m_items))
        item->placeFor(size());
    QFrame::resizeEvent(event);
}

void DragRectWidget::acceptItemDrag(QDragMoveEvent *event, const QWidget *target)
{
    if (!event->mimeData()->hasFormat(QStringLiteral("application/x-dnditemdata"))) {
        event->ignore();
        return;
    }
    // The source is null for a drag from another application, which therefore takes the proposed
    // action.
    if (event->source() == target) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void DragRectWidget::dragEnterEvent(QDragEnterEvent *event)
{
    acceptItemDrag(event, this);
}

void DragRectWidget::dragMoveEvent(QDragMoveEvent *event)
{
    acceptItemDrag(event, this);
}

void DragRectWidget::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void DragRectWidget::slotCloseButton(DrawRectItem *_drawRect)
{
    // The item stays in m_items, so its number is not used again.
    _drawRect->setClosed(m_dateTime);
}
