// Tool, window and dialog glyphs on the 24 x 24 design grid.
#include "Glyphs.h"

#include <QPainterPath>
#include <QtMath>

namespace glyph {

// The stem is filled with fillRect, which ignores pen and brush, so it can sit between the ring
// and the dot without changing either setting. The pen and brush set here stay on the painter
// afterwards.
void info(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // Flat stem with a clear gap under the dot, so the two stay apart at 16 px.
    p.fillRect(QRectF(10.7, 10.5, 2.6, 7.5), l.ink);
    // Without a pen the dot keeps its radius of 1.6 and ends at y = 8.6, 1.9 above the stem. The
    // ring's 1.8 pen would add 0.9 all round and halve that gap.
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    p.drawEllipse(QPointF(12, 7), 1.6, 1.6);
}

namespace {

// The four corners of a square from `a` to 24 - `a`, each arm `arm` long.
void cornerBrackets(QPainter &p, const QColor &ink, qreal a, qreal arm, qreal width)
{
    p.setPen(strokePen(ink, width));
    p.setBrush(Qt::NoBrush);
    // The far edge mirrors the near one: with a = 3, b is 21. Each row of corners runs arm end,
    // corner, arm end, so the first is (3, 8), (3, 3), (8, 3) for an arm of 5.
    const qreal b = kGrid - a;
    const QPointF corners[][3] = {
        {{a, a + arm}, {a, a}, {a + arm, a}}, {{b - arm, a}, {b, a}, {b, a + arm}},
        {{b, b - arm}, {b, b}, {b - arm, b}}, {{a + arm, b}, {a, b}, {a, b - arm}},
    };
    // A polyline is neither closed nor filled, which leaves the sides open between the brackets.
    for (const auto &c : corners)
        p.drawPolyline(c, 3);
}

} // namespace

// Object detection: a person inside the corners of a detection box.
void analysis(QPainter &p, const Look &l)
{
    cornerBrackets(p, l.ink, 3, 5, 1.8);
    // cornerBrackets leaves its stroke pen set; it would fatten the figure, so it is dropped
    // before the filled parts.
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    p.drawEllipse(QPointF(12, 8.5), 2.6, 2.6);
    QPainterPath shoulders;
    shoulders.moveTo(6.5, 18.5);
    // With both control points at y = 13 the curve peaks at about y = 14.4, well below the head's
    // lower edge at 11.1, so head and shoulders stay separate.
    shoulders.cubicTo(7, 13, 17, 13, 17.5, 18.5);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

void cross(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.4));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void chevronIcon(QPainter &p, const Look &l, int degrees)
{
    chevron(p, l.ink, QPointF(12, 12), 6, degrees, 2.6);
}

void doubleChevronDown(QPainter &p, const Look &l)
{
    // The two centres lie 3.5 above and below the middle of the grid, which keeps the pair
    // balanced.
    chevron(p, l.ink, QPointF(12, 8.5), 6, Down, 2.4);
    chevron(p, l.ink, QPointF(12, 15.5), 6, Down, 2.4);
}

void check(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.8));
    const QPointF tick[] = {{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}};
    p.drawPolyline(tick, 3);
}

void checkBox(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2.5, 2.5);
    p.setPen(strokePen(l.ink, 2.4));
    const QPointF tick[] = {{7, 12.5}, {10.5, 16}, {17, 8}};
    p.drawPolyline(tick, 3);
}

void bell(QPainter &p, const Look &l, bool off)
{
    QPainterPath body;
    body.moveTo(4, 17.5);
    body.lineTo(6, 15);
    body.lineTo(6, 10.5);
    body.cubicTo(6, 6, 8.5, 4, 12, 4);
    body.cubicTo(15.5, 4, 18, 6, 18, 10.5);
    body.lineTo(18, 15);
    body.lineTo(20, 17.5);
    // Closing the path draws the flat lower rim from (20, 17.5) back to (4, 17.5).
    body.closeSubpath();
    p.fillPath(body, l.ink);
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    // The clapper spans y = 17.2 to 21.8 and so overlaps the rim by 0.3; the knob on top likewise
    // reaches into the dome. Moving either outward would detach it.
    p.drawEllipse(QPointF(12, 19.5), 2.3, 2.3);
    p.drawEllipse(QPointF(12, 3.5), 1.3, 1.3);
    if (off) {
        // The slash cuts through the bell with a clear margin.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // In Clear mode the pen's colour does not matter, only the area it covers: those pixels
        // become transparent. This needs a target with an alpha channel, and it also erases
        // whatever was painted there before the bell.
        p.setPen(strokePen(Qt::black, 4.5));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        // Drawing must return to SourceOver before the slash, or the slash would erase too. Its
        // width of 2 inside the 4.5 band leaves 1.25 clear on either side.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(strokePen(l.ink, 2));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    }
}

// Device details: a sheet with text lines.
void detail(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4.5, 3, 15, 18), 1.5, 1.5);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(8, 8 + i * 4), QPointF(16, 8 + i * 4));
}

void plus(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.6));
    p.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
    p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
}

// Sequence: two arrows chasing each other round a circle.
void cycle(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.2));
    p.setBrush(Qt::NoBrush);
    const QRectF circle(5, 5, 14, 14);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arcs run from 20 to 160 and from 200 to 340 degrees, leaving 40-degree gaps at the left and
    // right for the heads.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    // Arrow heads at the arcs' ends (angles 160 and 340 degrees).
    fillPolygon(p, l.ink, {{2.2, 8.2}, {9, 8.4}, {5.2, 13.6}});
    // This head is the first one turned half round the centre: each point (x, y) becomes (24 - x,
    // 24 - y). Change both together.
    fillPolygon(p, l.ink, {{21.8, 15.8}, {15, 15.6}, {18.8, 10.4}});
}

void speaker(QPainter &p, const Look &l, bool muted)
{
    fillPolygon(p, l.ink, {{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}});
    p.setBrush(Qt::NoBrush);
    // The cross takes the place of the sound waves, so the muted form returns before they are
    // drawn.
    if (muted) {
        p.setPen(strokePen(l.ink, 2.2));
        p.drawLine(QPointF(15, 9), QPointF(21, 15));
        p.drawLine(QPointF(21, 9), QPointF(15, 15));
        return;
    }
    p.setPen(strokePen(l.ink, 1.8));
    // Starting at -50 degrees and spanning 100 centres each wave on the horizontal. The circles
    // differ in centre as well as size: the inner wave reaches x = 17, the outer x = 22.
    p.drawArc(QRectF(9, 8, 8, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(7, 4.5, 15, 15), -50 * 16, 100 * 16);
}

void gear(QPainter &p, const Look &l)
{
    QPainterPath wheel;
    wheel.addEllipse(QPointF(12, 12), 7, 7);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // The tooth is built round the origin, pointing up. Its inner end at radius 5.5 lies
        // inside the wheel's radius of 7, so the union has no seam.
        tooth.addRoundedRect(QRectF(-1.9, -10.5, 3.8, 5), 0.8, 0.8);
        QTransform t;
        // QTransform applies the later call first to a point: the tooth turns about the origin,
        // then moves to the grid's centre. Swapping the two calls would swing the teeth away from
        // the wheel.
        t.translate(12, 12);
        t.rotate(i * 45);
        wheel = wheel.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 3, 3);
    // Subtracting the hole keeps the hub transparent, so any background shows through it.
    p.fillPath(wheel.subtracted(hole), l.ink);
}

void help(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath hook;
    hook.moveTo(9, 9.5);
    hook.cubicTo(9, 6, 15, 6, 15, 9.5);
    // The control point directly under (15, 9.5) continues the first curve's downward direction,
    // so the hook has no kink. It ends at y = 14, above the dot's top edge at 15.9.
    hook.cubicTo(15, 12, 12, 11.5, 12, 14);
    p.setPen(strokePen(l.ink, 2.2));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    p.drawEllipse(QPointF(12, 17.3), 1.4, 1.4);
}

void minimize(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.6));
    p.drawLine(QPointF(6, 17), QPointF(18, 17));
}

void maximize(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 5.5, 13, 13));
    p.fillRect(QRectF(5.5, 5.5, 13, 3), l.ink);
}

void restore(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    // The rear window is left open where the front one hides it: its ends stop 2 units short of
    // the front frame's top edge (y = 9) and right edge (x = 15).
    const QPointF back[] = {{9, 7}, {9, 4}, {20, 4}, {20, 15}, {17, 15}};
    p.drawPolyline(back, 5);
    p.drawRect(QRectF(4, 9, 11, 11));
    p.fillRect(QRectF(4, 9, 11, 2.5), l.ink);
}

// Create the time table: a table with a plus badge.
void timetable(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 4, 15, 13));
    p.fillRect(QRectF(2.5, 4, 15, 3.5), l.ink);
    p.drawLine(QPointF(2.5, 12), QPointF(17.5, 12));
    p.drawLine(QPointF(7.5, 7.5), QPointF(7.5, 17));
    p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    p.drawEllipse(QPointF(18, 18), 5.2, 5.2);
    // The plus is cut out of the badge, and out of the table's corner beneath it, so it shows the
    // background. The mode stays on the painter until reset, hence the return to SourceOver.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(strokePen(Qt::black, 1.8));
    p.drawLine(QPointF(18, 15.3), QPointF(18, 20.7));
    p.drawLine(QPointF(15.3, 18), QPointF(20.7, 18));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Cancel a running job: a stop square in a ring.
void stopCircle(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.fillRect(QRectF(8.5, 8.5, 7, 7), l.ink);
}

void lock(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The shackle's feet end at y = 11, half a unit inside the body that starts at 10.5, so the
    // two join.
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 8);
    shackle.cubicTo(8, 2.5, 16, 2.5, 16, 8);
    shackle.lineTo(16, 11);
    p.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(4.5, 10.5, 15, 11), 2, 2);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(12, 15), 1.7, 1.7);
    keyhole.addRect(QRectF(11.3, 15, 1.4, 3.5));
    p.fillPath(body.subtracted(keyhole), l.ink);
}

void oneChannel(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
    fillPolygon(p, l.ink, {{10, 8.5}, {10, 15.5}, {15.5, 12}});
}

void multiChannel(QPainter &p, const Look &l)
{
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            // Steps of 9.5 and 8.5 exceed the cell's size by 1, the gap between tiles. The block
            // covers 3 to 21 across and 4 to 20 down.
            const QRectF cell(3 + c * 9.5, 4 + r * 8.5, 8.5, 7.5);
            p.fillRect(cell, l.ink);
        }
    }
}

void fullScreen(QPainter &p, const Look &l)
{
    cornerBrackets(p, l.ink, 4, 5, 2.2);
}

// A screen split into cells x cells tiles.
void layoutGrid(QPainter &p, const Look &l, int cells)
{
    const qreal gap = cells > 3 ? 1.0 : 1.5;
    const QRectF area(3.5, 3.5, 17, 17);
    // Tiles share what the gaps leave of 17 units: 2 cells give (17 - 1.5) / 2 = 7.75, and 4
    // cells, with the narrower gap, (17 - 3) / 4 = 3.5. Zero cells draw nothing.
    const qreal side = (area.width() - gap * (cells - 1)) / cells;
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c)
            p.fillRect(QRectF(area.x() + c * (side + gap), area.y() + r * (side + gap), side, side), l.ink);
    }
}

// View all: one large tile with small ones around it.
void layoutAll(QPainter &p, const Look &l)
{
    const qreal gap = 1.5;
    // This is a 3 x 3 grid with tiles of about 4.67; the large tile takes 2 x 2 of them plus the
    // gap between, about 10.83.
    const qreal side = (17 - 2 * gap) / 3;
    p.fillRect(QRectF(3.5, 3.5, 2 * side + gap, 2 * side + gap), l.ink);
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(3.5 + 2 * (side + gap), 3.5 + i * (side + gap), side, side), l.ink);
        // The right column already holds the bottom corner tile, so the bottom row adds just the
        // first two.
        if (i < 2)
            p.fillRect(QRectF(3.5 + i * (side + gap), 3.5 + 2 * (side + gap), side, side), l.ink);
    }
}

void undo(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(7, 9);
    path.lineTo(14, 9);
    path.cubicTo(19, 9, 21, 12, 21, 14.5);
    path.cubicTo(21, 17, 19, 20, 14, 20);
    path.lineTo(9, 20);
    p.drawPath(path);
    fillPolygon(p, l.ink, {{2, 9}, {8, 3.5}, {8, 14.5}});
}

void trash(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2));
    p.drawLine(QPointF(4, 6), QPointF(20, 6));
    p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
    QPainterPath can;
    can.moveTo(6, 8);
    can.lineTo(18, 8);
    can.lineTo(17, 21);
    can.lineTo(7, 21);
    can.closeSubpath();
    QPainterPath grooves;
    grooves.addRect(QRectF(9.2, 10.5, 1.6, 8));
    grooves.addRect(QRectF(13.2, 10.5, 1.6, 8));
    // The grooves are cut through the can rather than painted, so they stay transparent on any
    // background.
    p.fillPath(can.subtracted(grooves), l.ink);
}

// Change (convert): one arrow each way.
void swapArrows(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2.2));
    p.drawLine(QPointF(3, 8), QPointF(16, 8));
    p.drawLine(QPointF(8, 16), QPointF(21, 16));
    fillPolygon(p, l.ink, {{21.5, 8}, {16, 3.5}, {16, 12.5}});
    fillPolygon(p, l.ink, {{2.5, 16}, {8, 11.5}, {8, 20.5}});
}

// Masking: a frame with a hatched area covered.
void mask(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 4, 18, 16));
    p.save();
    p.setClipRect(QRectF(7, 8, 10, 8));
    // The covered patch is solid and lies 4 units inside the frame on all four sides.
    p.fillRect(QRectF(7, 8, 10, 8), l.ink);
    p.restore();
}

void folder(QPainter &p, const Look &l)
{
    QPainterPath f;
    f.moveTo(2.5, 6);
    f.lineTo(9, 6);
    f.lineTo(11, 8);
    f.lineTo(21.5, 8);
    f.lineTo(21.5, 19);
    f.lineTo(2.5, 19);
    f.closeSubpath();
    p.fillPath(f, l.ink);
}

// Log in: an arrow entering a door.
void login(QPainter &p, const Look &l)
{
    p.setPen(strokePen(l.ink, 2));
    p.setBrush(Qt::NoBrush);
    const QPointF door[] = {{13, 3.5}, {20, 3.5}, {20, 20.5}, {13, 20.5}};
    p.drawPolyline(door, 4);
    p.drawLine(QPointF(3, 12), QPointF(12, 12));
    // The tip at x = 16 passes the door's open side at 13 but stops short of its back at 20, which
    // makes the arrow read as entering.
    fillPolygon(p, l.ink, {{16, 12}, {11, 7}, {11, 17}});
}

// The speed slider's knob.
void sliderHandle(QPainter &p, const Look &l)
{
    p.setPen(Qt::NoPen);
    p.setBrush(l.ink);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // Translucent black darkens whatever ink lies beneath, so the centre follows the knob's colour
    // in each state.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QPointF(12, 12), 4, 4);
}

} // namespace glyph
