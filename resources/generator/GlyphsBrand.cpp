// Logos with each edition's product name, splash backgrounds, the blank tile
// picture and the loading picture.
#include "Glyphs.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace glyph {

namespace {

// The mark of every edition: a rounded square in the edition's colour with a
// camera lens holding a play triangle.
void emblem(QPainter &p, const QRectF &r, const Look &l, bool white)
{
    const qreal k = r.width() / 64.0;
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, white ? QColor(Qt::white) : l.accent.lighter(120));
    fill.setColorAt(1, white ? QColor(0xdd, 0xe2, 0xe8) : l.accent.darker(140));
    QPainterPath plate;
    plate.addRoundedRect(r, 14 * k, 14 * k);
    p.fillPath(plate, fill);
    const QColor inner = white ? l.accent.darker(120) : QColor(Qt::white);
    p.setPen(QPen(inner, 5 * k));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), 20 * k, 20 * k);
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(inner);
    const QPointF tri[] = {c + QPointF(-7 * k, -11 * k), c + QPointF(-7 * k, 11 * k), c + QPointF(12 * k, 0)};
    p.drawPolygon(tri, 3);
}

const QColor kNameInk(0xee, 0xf1, 0xf5);
const QColor kNameEdge(0x1f, 0x29, 0x33);

} // namespace

// The main window's logo: mark and name side by side.
void logoWide(QPainter &p, const QSizeF &s, const Look &l)
{
    const qreal h = s.height();
    emblem(p, QRectF(h * 0.12, h * 0.12, h * 0.76, h * 0.76), l, false);
    // Shown on the logo strip and on the About page, whose ground is white
    // in the light skin: the light name is edged in a dark ink.
    fittedText(p, QRectF(h * 1.05, h * 0.22, s.width() - h * 1.15, h * 0.56), l.product, kNameInk, 75, kNameEdge);
}

// The dialogs' logo: mark above the name.
void logoText(QPainter &p, const QSizeF &s, const Look &l, bool white)
{
    const qreal side = s.width() * 0.6;
    emblem(p, QRectF((s.width() - side) / 2, s.height() * 0.06, side, side), l, white);
    const QColor ink = white ? QColor(Qt::white) : l.accent.lighter(115);
    fittedText(p, QRectF(s.width() * 0.06, s.height() * 0.72, s.width() * 0.88, s.height() * 0.2), l.product, ink);
}

void logoSquare(QPainter &p, const QSizeF &s, const Look &l)
{
    emblem(p, QRectF(QPointF(s.width() * 0.03, s.height() * 0.03), s * 0.94), l, false);
}

void splash(QPainter &p, const QSizeF &s, const Look &l, bool withLogo)
{
    QLinearGradient sky(0, 0, 0, s.height());
    sky.setColorAt(0, QColor(0x1a, 0x20, 0x2a));
    sky.setColorAt(1, l.accent.darker(330));
    p.fillRect(QRectF(QPointF(0, 0), s), sky);
    // Quiet concentric rings, like a lens, to the right.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 6; ++i) {
        QColor ring = l.accent;
        ring.setAlpha(50 - i * 6);
        p.setPen(QPen(ring, 10));
        p.drawEllipse(QPointF(s.width() * 0.82, s.height() * 0.35), i * 38.0, i * 38.0);
    }
    QColor line = l.accent;
    line.setAlpha(160);
    p.fillRect(QRectF(0, s.height() - 6, s.width(), 6), line);
    if (!withLogo)
        return;
    const qreal side = s.height() * 0.3;
    emblem(p, QRectF(s.width() * 0.12, (s.height() - side) / 2, side, side), l, false);
    fittedText(p, QRectF(s.width() * 0.12 + side * 1.25, s.height() * 0.41, s.width() * 0.5, s.height() * 0.18),
               l.product, kNameInk);
}

// What an empty tile shows: the mark and the name, dimmed, on black.
void blankPicture(QPainter &p, const QSizeF &s, const Look &l)
{
    p.fillRect(QRectF(QPointF(0, 0), s), QColor(0x10, 0x13, 0x18));
    QRadialGradient glow(QPointF(s.width() / 2, s.height() / 2), s.height() * 0.6);
    glow.setColorAt(0, QColor(0x22, 0x28, 0x31));
    glow.setColorAt(1, QColor(0x10, 0x13, 0x18));
    p.fillRect(QRectF(QPointF(0, 0), s), glow);
    p.setOpacity(0.55);
    const qreal side = s.height() * 0.28;
    emblem(p, QRectF((s.width() - side) / 2, s.height() * 0.26, side, side), l, false);
    fittedText(p, QRectF(s.width() * 0.25, s.height() * 0.62, s.width() * 0.5, s.height() * 0.11), l.product,
               QColor(0xb8, 0xc0, 0xca));
    p.setOpacity(1);
}

// Waiting: a ring of dots fading round, on a transparent background.
void loading(QPainter &p, const QSizeF &s, const Look &l)
{
    QPainterPath plate;
    plate.addRoundedRect(QRectF(QPointF(0.5, 0.5), s - QSizeF(1, 1)), 16, 16);
    p.fillPath(plate, QColor(0x14, 0x18, 0x1e, 200));
    const QPointF c(s.width() / 2, s.height() / 2);
    const qreal radius = s.height() * 0.3;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        QColor dot = l.accent;
        dot.setAlphaF(0.15 + 0.85 * i / 11.0);
        p.setBrush(dot);
        const qreal a = qDegreesToRadians(i * 30.0 - 90);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * radius, s.height() * 0.055, s.height() * 0.055);
    }
}

} // namespace glyph
