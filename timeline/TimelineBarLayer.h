#pragma once
// The recorded bars of one record list as a single scene item. The view
// keeps it across rebuilds and only hands it the bars of the visible part:
// making and freeing an item per bar on every scroll step cost more than
// painting the whole view.

#include <QGraphicsItem>
#include <QVector>

class TimelineBarLayer : public QGraphicsItem
{
public:
    struct Bar {
        QRectF rect;
        int type = 0; // recording type: colour and fill
    };

    explicit TimelineBarLayer(double opacity);

    void setBars(QVector<Bar> bars);
    const QVector<Bar> &bars() const { return m_bars; }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QVector<Bar> m_bars;
    QRectF m_bounds;
};
