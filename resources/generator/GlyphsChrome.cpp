// Bar tabs, pagers and timeline marks, drawn on their own sizes.
#include "Glyphs.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace glyph {

namespace {

void roundedPlate(QPainter &p, const QRectF &r, qreal radius, const QColor &color,
                  bool roundLeft, bool roundRight, bool roundTop, bool roundBottom)
{
    // Round only the named sides: build a rounded rectangle and patch the
    // corners that stay square.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const qreal h = radius;
    auto square = [&path](const QRectF &patch) {
        QPainterPath p;
        p.addRect(patch);
        path = path.united(p);
    };
    if (!roundLeft)
        square(QRectF(r.left(), r.top(), h, r.height()));
    if (!roundRight)
        square(QRectF(r.right() - h, r.top(), h, r.height()));
    if (!roundTop)
        square(QRectF(r.left(), r.top(), r.width(), h));
    if (!roundBottom)
        square(QRectF(r.left(), r.bottom() - h, r.width(), h));
    p.fillPath(path, color);
}

} // namespace

// The bottom bar's pull tab: wide and flat, rounded on top.
void tabBottom(QPainter &p, const QSizeF &s, const Look &l, int degrees)
{
    const qreal k = s.height() / 13.0;
    roundedPlate(p, QRectF(QPointF(0, 0), s), 5 * k, l.panel, true, true, true, false);
    chevron(p, l.ink, QPointF(s.width() / 2, s.height() / 2 + 0.5 * k), 5 * k, degrees, 2.2 * k);
}

// A side bar's pull tab: tall and narrow, rounded on its outer side.
void tabSide(QPainter &p, const QSizeF &s, const Look &l, bool roundRight, int degrees)
{
    const qreal k = s.width() / 14.0;
    roundedPlate(p, QRectF(QPointF(0, 0), s), 5 * k, l.panel, !roundRight, roundRight, true, true);
    chevron(p, l.ink, QPointF(s.width() / 2, s.height() / 2), 4.5 * k, degrees, 2.2 * k);
}

// Previous or next screen: a chevron on a half-width button.
void pager(QPainter &p, const QSizeF &s, const Look &l, int degrees)
{
    chevron(p, l.ink, QPointF(s.width() / 2, s.height() / 2), s.width() * 0.3, degrees, s.width() * 0.14);
}

// The play cursor: a head pointing down onto a thin line.
void playCursor(QPainter &p, const QSizeF &s, const Look &l)
{
    // Yellow on the default skin; the skin and edition folders take their own colour.
    const QColor c = l.folder.isEmpty() ? QColor(0xff, 0xc8, 0x3d) : l.accent;
    const qreal w = s.width();
    p.fillRect(QRectF(w / 2 - w / 8, w * 0.8, w / 4, s.height() - w * 0.8), c);
    fillPolygon(p, c, {{0, 0}, {w, 0}, {w, w * 0.4}, {w / 2, w * 1.1}, {0, w * 0.4}});
}

// The live edge: a red line with a dot on top.
void liveLine(QPainter &p, const QSizeF &s, const Look &l)
{
    // Red, leaning a little toward the folder's colour.
    const QColor red(0xe5, 0x48, 0x4d);
    const QColor c = QColor::fromRgbF(red.redF() * 0.8 + l.accent.redF() * 0.2, red.greenF() * 0.8 + l.accent.greenF() * 0.2,
                                      red.blueF() * 0.8 + l.accent.blueF() * 0.2);
    const qreal w = s.width();
    p.fillRect(QRectF(w / 2 - w / 8, w / 2, w / 4, s.height() - w / 2), c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(w / 2, w / 2), w / 2 - 0.25, w / 2 - 0.25);
}

// Background of the cursor's time label (white text goes on it).
void timeLabel(QPainter &p, const QSizeF &s, const Look &l)
{
    const QColor c = l.folder == QLatin1String("light") ? l.accent : l.accent.darker(170);
    const qreal k = s.height() / 32.0;
    const QRectF bubble(0.5 * k, 0.5 * k, s.width() - k, s.height() - 7 * k);
    QPainterPath path;
    path.addRoundedRect(bubble, 5 * k, 5 * k);
    QPainterPath tail;
    tail.moveTo(s.width() / 2 - 5 * k, bubble.bottom() - 1);
    tail.lineTo(s.width() / 2 + 5 * k, bubble.bottom() - 1);
    tail.lineTo(s.width() / 2, s.height() - 0.5 * k);
    tail.closeSubpath();
    path = path.united(tail);
    p.fillPath(path, c);
    p.setPen(QPen(l.accent, 1.2 * k));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Start and end of a marked range: a flag on a pole, facing inward.
void rangeMarker(QPainter &p, const QSizeF &s, const Look &, bool start)
{
    const QColor c = start ? QColor(0x3c, 0xb3, 0x71) : QColor(0xe5, 0x6b, 0x3a);
    const qreal w = s.width();
    const qreal pole = w / 6;
    const qreal x = start ? 0 : w - pole;
    p.fillRect(QRectF(x, 0, pole, s.height()), c);
    if (start)
        fillPolygon(p, c, {{pole, 0}, {w, w * 0.45}, {pole, w * 0.9}});
    else
        fillPolygon(p, c, {{w - pole, 0}, {0, w * 0.45}, {w - pole, w * 0.9}});
    fittedText(p, QRectF(start ? pole : 0, w * 1.1, w - pole, w * 0.8),
               start ? QStringLiteral("S") : QStringLiteral("E"), c);
}

} // namespace glyph
