/*
 * Holds a size grip to one axis by handing QSizeGrip a mouse move whose other coordinate stays at
 * the press. The press handler stores the local, window and screen positions, and the move handler
 * builds its substitute event from them, so a pinned move relies on a press before it.
 */
#include "OCSizeGrip.h"

#include <QMouseEvent>

OCSizeGrip::OCSizeGrip(QWidget *parent, int mode) : QSizeGrip(parent), m_mode(mode) {}

void OCSizeGrip::mousePressEvent(QMouseEvent *event)
{
    m_pressWindow = QPoint(int(event->windowPos().x()), int(event->windowPos().y()));
    m_pressScreen = QPoint(int(event->screenPos().x()), int(event->screenPos().y()));
    m_pressLocal = QPoint(int(event->localPos().x()), int(event->localPos().y()));
    QSizeGrip::mousePressEvent(event);
}

void OCSizeGrip::mouseReleaseEvent(QMouseEvent *event)
{
    QSizeGrip::mouseReleaseEvent(event);
}

void OCSizeGrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || (m_mode != 1 && m_mode != 2)) {
        QSizeGrip::mouseMoveEvent(event);
        return;
    }
    // Pin one coordinate to the press: QSizeGrip sizes the window from the
    // global position, so the pinned axis keeps its size.
    const bool keepX = m_mode == 1;
    // Mode 1, pressed at (100, 50) and now at (130, 80), gives (100, 80); mode 2 gives (130, 50).
    auto pin = [keepX](const QPointF &now, const QPoint &press) {
        return keepX ? QPointF(press.x(), now.y()) : QPointF(now.x(), press.y());
    };
    QMouseEvent pinned(event->type(), pin(event->localPos(), m_pressLocal),
                       pin(event->windowPos(), m_pressWindow),
                       pin(event->screenPos(), m_pressScreen), event->button(), event->buttons(),
                       event->modifiers());
    QSizeGrip::mouseMoveEvent(&pinned);
}

void OCSizeGrip::moveEvent(QMoveEvent *event)
{
    // The base goes first, or its own cursor would replace the one set here.
    QSizeGrip::moveEvent(event);
    if (m_mode == 1)
        setCursor(Qt::SizeVerCursor);
    else if (m_mode == 2)
        setCursor(Qt::SizeHorCursor);
}
