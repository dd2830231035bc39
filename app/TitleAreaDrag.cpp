/*
 * Turns mouse events of a title area into moves of its dialog; the caller keeps the offset and the
 * dragging flag between events.
 */
#include "TitleAreaDrag.h"

#include <QMouseEvent>
#include <QWidget>

bool handleTitleAreaDrag(QWidget *dialog, QWidget *area, QEvent *event, QPoint &dragOffset, bool &dragging)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        event->accept();
        // Area-relative position plus the area's own gives dialog coordinates: (5, 3) in an area
        // at (10, 0) is (15, 3).
        dragOffset = static_cast<QMouseEvent *>(event)->pos() + area->pos();
        dragging = true;
        return true;
    case QEvent::MouseMove:
        if (dragging) {
            dialog->move(static_cast<QMouseEvent *>(event)->globalPos() - dragOffset);
            event->accept();
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragging = false;
        return true;
    default:
        return false;
    }
}
