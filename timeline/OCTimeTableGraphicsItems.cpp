/*
 * Sets the look of the scale view's tick lines and labels, and gives each label a margin that
 * boundingRect and paint must agree on.
 */
#include "OCTimeTableGraphicsItems.h"

#include "TimelineLook.h"

#include <QFont>
#include <QPainter>
#include <QPen>

OCTimeTableGraphicsLineItem::OCTimeTableGraphicsLineItem(QGraphicsItem *parent)
    : QGraphicsLineItem(parent)
{
    setPen(QPen(QBrush(timeline::kGrey), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

OCTimeTableGraphicsTextItem::OCTimeTableGraphicsTextItem(QGraphicsItem *parent)
    : QGraphicsSimpleTextItem(parent)
{
    setPen(Qt::NoPen);
    setDefaultTextColor(QColor(170, 170, 170, 255));
    setLabelFont(11, false);
}

QRectF OCTimeTableGraphicsTextItem::boundingRect() const
{
    // Twice the margin on the right and bottom, because paint shifts the text by one margin: 4
    // pixels on each side make 8. A smaller rectangle would cut the shifted text off.
    return QGraphicsSimpleTextItem::boundingRect().adjusted(0, 0, 2 * kMargin, 2 * kMargin);
}

void OCTimeTableGraphicsTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->save();
    painter->translate(kMargin, kMargin);
    QGraphicsSimpleTextItem::paint(painter, option, widget);
    painter->restore();
}

void OCTimeTableGraphicsTextItem::setLabelFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? 75 : 50);
    setFont(f);
}
