// Mouse handling of the timeline strip: a click seeks, a drag of the scale
// pans it (the view scrolls; its moves and releases arrive here too), the
// cursor and the markers can be dragged, a double click zooms in.

#include "OCTimeTableWidget.h"

#include "OCTimeTableGraphicsView.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// A press that moves further than this is a drag, not a click.
constexpr int kDragThreshold = 4;

} // namespace

void OCTimeTableWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (m_loader.siteId() == TimelineLoader::NO_SITE) {
        m_lastMousePos = pos;
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_rightPressPos = event->globalPos();
        event->accept();
        return;
    }
    if (m_cursor->geometry().contains(pos) || (m_timeLabel->isVisible() && m_timeLabel->geometry().contains(pos)))
        m_draggingCursor = true;
    else if (m_startMarker->isVisible() && m_startMarker->geometry().contains(pos))
        m_draggingStart = true;
    else if (m_endMarker->isVisible() && m_endMarker->geometry().contains(pos))
        m_draggingEnd = true;
    m_pressed = true;
    m_moved = false;
    m_pressPos = pos;
    m_lastMousePos = pos;
    event->accept();
}

void OCTimeTableWidget::dragMarker(QLabel *marker, QPoint &dragPosition, const QPoint &globalPos, int indicator)
{
    dragPosition = globalPos;
    const int x = mapFromGlobal(globalPos).x();
    marker->setGeometry(x - m_markerWidth / 2, m_cursorTop, m_markerWidth, m_markerHeight);
    if (marker->x() > m_home.x())
        marker->setGeometry(m_home.x(), m_cursorTop, m_markerWidth, m_markerHeight);
    else if (marker->x() < 0)
        marker->setGeometry(-m_markerWidth / 2, m_cursorTop, m_markerWidth, m_markerHeight);
    // Placed once more at the drag position itself; the start marker stays
    // at or left of a shown end marker, and the other way round.
    int dx = mapFromGlobal(dragPosition).x();
    if (indicator == 1 && m_endMarker->isVisible())
        dx = std::min(dx, m_endMarker->geometry().center().x());
    else if (indicator == 2 && m_startMarker->isVisible())
        dx = std::max(dx, m_startMarker->geometry().center().x());
    marker->setGeometry(dx - m_markerWidth / 2, m_cursorTop, m_markerWidth, m_markerHeight);
    marker->show();
    marker->raise();
    QDateTime t;
    if (m_view && m_view->xToTime(toView(QPoint(dx, m_cursorTop)), t))
        emit signalIndicatorMoved(indicator, t);
}

void OCTimeTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (m_loader.siteId() == TimelineLoader::NO_SITE) {
        event->accept();
        return;
    }
    if (m_draggingCursor) {
        placeCursorAt(pos.x());
    } else if (m_draggingStart) {
        dragMarker(m_startMarker, m_startDragPos, event->globalPos(), 1);
    } else if (m_draggingEnd) {
        dragMarker(m_endMarker, m_endDragPos, event->globalPos(), 2);
    } else if (event->buttons() & Qt::LeftButton) {
        // A jump from the last position is a drag; so is a slow drag of many
        // small steps, measured from the press: a pan never ends in a seek.
        if (std::abs(pos.x() - m_lastMousePos.x()) > kDragThreshold
            || std::abs(pos.x() - m_pressPos.x()) > kDragThreshold) {
            m_moved = true;
            if (m_playTime.isValid())
                setPlayTime(QDateTime());
            slotOneSecTimer();
        }
    }
    m_lastMousePos = pos;
    event->accept();
}

void OCTimeTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    if (m_loader.siteId() == TimelineLoader::NO_SITE) {
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (m_view)
            m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        event->accept();
        return;
    }
    if (m_moved) {
        m_moved = false;
    } else if ((m_draggingStart || m_draggingEnd) && !geometry().contains(mapToParent(pos))) {
        (m_draggingStart ? m_startMarker : m_endMarker)->hide();
    } else if (m_draggingCursor || m_pressed) {
        placeCursorAt(pos.x());
        const QPoint probe(m_cursor->geometry().center().x(), m_liveRect.center().y());
        QDateTime t;
        if (m_liveLine->isVisible() && m_liveRect.contains(probe)) {
            emit signalConvertLive();
        } else if (m_view && m_view->xToTime(toView(pos), t)) {
            // The label tells where the seek goes at once; the cursor and
            // label then wait two play-time updates for the pictures.
            m_holdCount = 2;
            m_timeLabel->setText(labelText(t));
            emit signalIndicatorMoved(0, t);
        }
    }
    m_pressed = false;
    m_draggingStart = false;
    m_draggingEnd = false;
    m_draggingCursor = false;
    m_lastMousePos = pos;
    event->accept();
}

void OCTimeTableWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_view)
        m_view->zoomAt(10, toView(event->pos()), false);
    event->accept();
}
