#include "Glyphs.h"

#include <QPainterPath>

#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QtMath>

namespace glyph {

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void fillPolygon(QPainter &p, const QColor &color, std::initializer_list<QPointF> points)
{
    p.save();
    p.setPen(QPen(color, 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); // softens the tips
    p.setBrush(color);
    p.drawPolygon(QPolygonF(QVector<QPointF>(points)));
    p.restore();
}

void chevron(QPainter &p, const QColor &color, QPointF c, qreal half, int degrees, qreal width)
{
    p.save();
    p.translate(c);
    p.rotate(degrees);
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
    // Pointing up: the tip above the centre.
    const QPointF arm[] = {{-half, half / 2}, {0, -half / 2}, {half, half / 2}};
    p.drawPolyline(arm, 3);
    p.restore();
}

void fittedText(QPainter &p, const QRectF &box, const QString &text, const QColor &color, int weight,
                const QColor &outline)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(weight);
    font.setPixelSize(qMax(1, int(box.height())));
    // Shrink until the text fits the box.
    for (int i = 0; i < 60; ++i) {
        const QRectF r = QFontMetricsF(font).tightBoundingRect(text);
        if (r.width() <= box.width() && r.height() <= box.height())
            break;
        font.setPixelSize(qMax(1, int(font.pixelSize() * 0.93)));
    }
    p.save();
    p.setFont(font);
    p.setPen(color);
    // Centre the ink, not the line box: fonts differ in their ascent.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const QPointF origin(box.center().x() - ink.center().x(), box.center().y() - ink.center().y());
    if (outline.isValid()) {
        // Letters edged in a dark ink read on a light ground and a dark one.
        QPainterPath path;
        path.addText(origin, font, text);
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(path, QPen(outline, qMax(2.0, font.pixelSize() / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(path, color);
    } else {
        p.drawText(origin, text);
    }
    p.restore();
}

} // namespace glyph
