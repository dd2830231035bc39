// Playback and camera glyphs on the 24 x 24 design grid.
#include "Glyphs.h"

#include <QPainterPath>

namespace glyph {

namespace {

void leftTriangle(QPainter &p, const QColor &c, qreal right, qreal left)
{
    fillPolygon(p, c, {{right, 6}, {right, 18}, {left, 12}});
}

void rightTriangle(QPainter &p, const QColor &c, qreal left, qreal right)
{
    fillPolygon(p, c, {{left, 6}, {left, 18}, {right, 12}});
}

void bar(QPainter &p, const QColor &c, qreal x)
{
    p.fillRect(QRectF(x, 6, 2.5, 12), c);
}


} // namespace

void play(QPainter &p, const Look &l)
{
    fillPolygon(p, l.ink, {{7.5, 4.5}, {7.5, 19.5}, {19.5, 12}});
}

void pause(QPainter &p, const Look &l)
{
    p.fillRect(QRectF(6.5, 5, 4, 14), l.ink);
    p.fillRect(QRectF(13.5, 5, 4, 14), l.ink);
}

void rewindFast(QPainter &p, const Look &l)
{
    leftTriangle(p, l.ink, 12, 3);
    leftTriangle(p, l.ink, 21, 12);
}

void fastForward(QPainter &p, const Look &l)
{
    rightTriangle(p, l.ink, 3, 12);
    rightTriangle(p, l.ink, 12, 21);
}

// A jump of ten seconds: the speed glyph, smaller, raised over an empty
// band where the tile writes the jump's length in the chosen language.
static void tenSecondJump(QPainter &p, const Look &l, void (*arrows)(QPainter &, const Look &))
{
    p.save();
    p.translate(0, -4);
    p.translate(12, 12);
    p.scale(0.75, 0.75);
    p.translate(-12, -12);
    arrows(p, l);
    p.restore();
}

void rewind10s(QPainter &p, const Look &l)
{
    tenSecondJump(p, l, rewindFast);
}

void fast10s(QPainter &p, const Look &l)
{
    tenSecondJump(p, l, fastForward);
}

// One frame back: a triangle against a bar on its right ("<|").
void backFrame(QPainter &p, const Look &l)
{
    leftTriangle(p, l.ink, 15, 5);
    bar(p, l.ink, 16.5);
}

// One frame forward: "|>".
void forwardFrame(QPainter &p, const Look &l)
{
    bar(p, l.ink, 5);
    rightTriangle(p, l.ink, 9, 19);
}

// To the first recording: "|<<".
void firstPlay(QPainter &p, const Look &l)
{
    bar(p, l.ink, 3);
    leftTriangle(p, l.ink, 13, 6);
    leftTriangle(p, l.ink, 21, 13);
}

// To the last recording: ">>|".
void lastPlay(QPainter &p, const Look &l)
{
    rightTriangle(p, l.ink, 3, 11);
    rightTriangle(p, l.ink, 11, 18);
    bar(p, l.ink, 18.5);
}

void magnifier(QPainter &p, const Look &l, int sign)
{
    p.setPen(strokePen(l.ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(strokePen(l.ink, 3));
    p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    p.setPen(strokePen(l.ink, 1.8));
    if (sign != 0)
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (sign > 0)
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

void camera(QPainter &p, const Look &l)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(2.5, 7, 19, 13), 2.5, 2.5);
    QPainterPath top;
    top.addRoundedRect(QRectF(8, 4.5, 8, 4), 1, 1);
    QPainterPath lens;
    lens.addEllipse(QPointF(12, 13.5), 4.2, 4.2);
    p.fillPath(body.united(top).subtracted(lens), l.ink);
    p.setBrush(l.ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 13.5), 2.2, 2.2);
}

// Recording video: a movie camera with a record dot, unlike the still
// camera of a capture.
void videoRecord(QPainter &p, const Look &l)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 7, 15, 11), 2, 2);
    QPainterPath dot;
    dot.addEllipse(QPointF(7, 12.5), 3, 3);
    p.fillPath(body.subtracted(dot), l.ink);
    fillPolygon(p, l.ink, {{17.5, 11}, {22.5, 7.5}, {22.5, 17.5}, {17.5, 14}});
    const bool quiet = l.state == GlyphState::Disabled || l.state == GlyphState::Gray;
    p.setPen(Qt::NoPen);
    p.setBrush(quiet ? l.ink : QColor(235, 45, 45));
    p.drawEllipse(QPointF(7, 12.5), 2.2, 2.2);
}

void printer(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7, 3.5, 10, 5));
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 8.5, 18, 9), 2, 2);
    QPainterPath slot;
    slot.addRect(QRectF(6.5, 13.5, 11, 8));
    p.fillPath(body.subtracted(slot), l.ink);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.drawLine(QPointF(9, 17), QPointF(15, 17));
}

// Pan and tilt: four arrows from the centre.
void fourWay(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    fillPolygon(p, l.ink, {{12, 1.5}, {8.5, 5.5}, {15.5, 5.5}});
    fillPolygon(p, l.ink, {{12, 22.5}, {8.5, 18.5}, {15.5, 18.5}});
    fillPolygon(p, l.ink, {{1.5, 12}, {5.5, 8.5}, {5.5, 15.5}});
    fillPolygon(p, l.ink, {{22.5, 12}, {18.5, 8.5}, {18.5, 15.5}});
    p.setBrush(l.ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
}

void ptzArrow(QPainter &p, const Look &l, int degrees)
{
    const QColor c = l.ink;
    p.translate(12, 12);
    p.rotate(degrees);
    p.translate(-12, -12);
    // A broad arrow pointing up, its tip toward the outer edge.
    fillPolygon(p, c, {{12, 3}, {20, 12}, {15.5, 12}, {15.5, 20}, {8.5, 20}, {8.5, 12}, {4, 12}});
}

void ptzZoom(QPainter &p, const Look &l, int sign)
{
    p.translate(1.5, 1.5);
    magnifier(p, l, sign);
}

// A film frame with sprocket holes: a recording.
void film(QPainter &p, const Look &l)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(3, 4, 18, 16), 1.5, 1.5);
    QPainterPath holes;
    for (int i = 0; i < 4; ++i) {
        holes.addRect(QRectF(4.5, 5.5 + i * 3.5, 2, 2));
        holes.addRect(QRectF(17.5, 5.5 + i * 3.5, 2, 2));
    }
    holes.addRect(QRectF(8, 6, 8, 12));
    p.fillPath(frame.subtracted(holes), l.ink);
    fillPolygon(p, l.ink, {{10.5, 9}, {10.5, 15}, {14.5, 12}});
}

// Recording converted into a video file: a frame and an arrow out of it.
void aviConvert(QPainter &p, const Look &l)
{
    p.save();
    p.translate(-2, -2);
    p.scale(0.8, 0.8);
    film(p, l);
    p.restore();
    p.setPen(strokePen(l.ink, 2.2));
    p.drawLine(QPointF(11, 19), QPointF(20, 19));
    fillPolygon(p, l.ink, {{23, 19}, {18.5, 15}, {18.5, 23}});
}

// Go to a moment: a clock face with an arrow into it.
void clockGoto(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(13, 12), 8.5, 8.5);
    p.drawLine(QPointF(13, 12), QPointF(13, 7));
    p.drawLine(QPointF(13, 12), QPointF(16.5, 14));
    p.setPen(strokePen(l.ink, 1.8));
    p.drawLine(QPointF(1, 12), QPointF(6, 12));
}

} // namespace glyph
