#pragma once
// Drawing of every glyph. Square icons are drawn on a 24 x 24 design grid that
// the caller scales to the picture size, so strokes keep their proportions;
// pictures of other shapes are drawn on their own size.

#include "Look.h"

#include <QPainter>
#include <QSizeF>

namespace glyph {

constexpr qreal kGrid = 24.0;  // design grid of square icons
constexpr qreal kStroke = 2.0; // stroke width on that grid

// Directions of arrows and chevrons, clockwise from up.
enum Direction { Up = 0, Right = 90, Down = 180, Left = 270 };

// Shared helpers.
QPen strokePen(const QColor &color, qreal width = kStroke);
void fillPolygon(QPainter &p, const QColor &color, std::initializer_list<QPointF> points);
// Open chevron centred on `c`, pointing at `degrees` (0 up), arms `half` long.
void chevron(QPainter &p, const QColor &color, QPointF c, qreal half, int degrees, qreal width = kStroke);
// Bold centred text that fits `box`.
void fittedText(QPainter &p, const QRectF &box, const QString &text, const QColor &color, int weight = 75,
                const QColor &outline = QColor());

// Media (24 grid).
void play(QPainter &p, const Look &l);
void pause(QPainter &p, const Look &l);
void rewindFast(QPainter &p, const Look &l);
void fastForward(QPainter &p, const Look &l);
void rewind10s(QPainter &p, const Look &l);
void fast10s(QPainter &p, const Look &l);
void backFrame(QPainter &p, const Look &l);
void forwardFrame(QPainter &p, const Look &l);
void firstPlay(QPainter &p, const Look &l);
void lastPlay(QPainter &p, const Look &l);
void magnifier(QPainter &p, const Look &l, int sign); // sign: +1 plus, -1 minus, 0 plain
void camera(QPainter &p, const Look &l);
void videoRecord(QPainter &p, const Look &l);
void printer(QPainter &p, const Look &l);
void fourWay(QPainter &p, const Look &l);
void ptzArrow(QPainter &p, const Look &l, int degrees);
void ptzZoom(QPainter &p, const Look &l, int sign);
void film(QPainter &p, const Look &l);
void aviConvert(QPainter &p, const Look &l);
void clockGoto(QPainter &p, const Look &l);

// Tools and window chrome (24 grid).
void info(QPainter &p, const Look &l);
void analysis(QPainter &p, const Look &l);
void cross(QPainter &p, const Look &l);
void chevronIcon(QPainter &p, const Look &l, int degrees);
void doubleChevronDown(QPainter &p, const Look &l);
void check(QPainter &p, const Look &l);
void checkBox(QPainter &p, const Look &l);
void bell(QPainter &p, const Look &l, bool off);
void detail(QPainter &p, const Look &l);
void plus(QPainter &p, const Look &l);
void cycle(QPainter &p, const Look &l);
void speaker(QPainter &p, const Look &l, bool muted);
void gear(QPainter &p, const Look &l);
void help(QPainter &p, const Look &l);
void minimize(QPainter &p, const Look &l);
void maximize(QPainter &p, const Look &l);
void restore(QPainter &p, const Look &l);
void timetable(QPainter &p, const Look &l);
void stopCircle(QPainter &p, const Look &l);
void lock(QPainter &p, const Look &l);
void oneChannel(QPainter &p, const Look &l);
void multiChannel(QPainter &p, const Look &l);
void fullScreen(QPainter &p, const Look &l);
void layoutGrid(QPainter &p, const Look &l, int cells);
void layoutAll(QPainter &p, const Look &l);
void undo(QPainter &p, const Look &l);
void trash(QPainter &p, const Look &l);
void swapArrows(QPainter &p, const Look &l);
void mask(QPainter &p, const Look &l);
void folder(QPainter &p, const Look &l);
void login(QPainter &p, const Look &l);
void sliderHandle(QPainter &p, const Look &l);

// Pictures drawn on their own size.
void tabBottom(QPainter &p, const QSizeF &s, const Look &l, int degrees);
void tabSide(QPainter &p, const QSizeF &s, const Look &l, bool roundRight, int degrees);
void pager(QPainter &p, const QSizeF &s, const Look &l, int degrees);
void playCursor(QPainter &p, const QSizeF &s, const Look &l);
void liveLine(QPainter &p, const QSizeF &s, const Look &l);
void timeLabel(QPainter &p, const QSizeF &s, const Look &l);
void rangeMarker(QPainter &p, const QSizeF &s, const Look &l, bool start);

// Logos, splash and placeholder pictures.
void logoWide(QPainter &p, const QSizeF &s, const Look &l);
void logoText(QPainter &p, const QSizeF &s, const Look &l, bool white);
void logoSquare(QPainter &p, const QSizeF &s, const Look &l);
void splash(QPainter &p, const QSizeF &s, const Look &l, bool withLogo);
void blankPicture(QPainter &p, const QSizeF &s, const Look &l);
void loading(QPainter &p, const QSizeF &s, const Look &l);

} // namespace glyph
