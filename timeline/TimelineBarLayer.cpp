/*
 * Draws a list of bars as one scene item, in list order, changing pen and brush only where the
 * type changes.
 */
#include "TimelineBarLayer.h"

#include "TimelineLook.h"

#include <QPainter>

TimelineBarLayer::TimelineBarLayer(double opacity)
{
    setOpacity(opacity);
}

void TimelineBarLayer::setBars(QVector<Bar> bars)
{
    // Must come before the bounds change, or the scene keeps using the old area.
    prepareGeometryChange();
    m_bars = std::move(bars);
    m_bounds = QRectF();
    for (const Bar &b : qAsConst(m_bars))
        m_bounds |= b.rect;
    // Room for the one-pixel outline.
    m_bounds.adjust(-1, -1, 1, 1);
}

void TimelineBarLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    int type = -1;
    for (const Bar &b : qAsConst(m_bars)) {
        if (b.type != type) {
            type = b.type;
            const QBrush brush = timeline::barBrush(type);
            painter->setPen(QPen(brush, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(brush);
        }
        painter->drawRect(b.rect);
    }
}
