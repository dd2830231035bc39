#pragma once
// Measures shared by the top and bottom bars of a tile.

#include <QFont>
#include <QString>
#include <QStringList>

class QFontMetrics;

// Points of a font size class of the tile bars: 1..5 give 13, 18, 22, 36 and
// 48; 0 and every other value 11.
int barFontPoints(int sizeClass);

// Width of the bounding rectangle of `text` in `font`.
int barTextWidth(const QFontMetrics &metrics, const QString &text);
int barTextWidth(const QFont &font, const QString &text);

// Height of a bar: the bounding rectangle of a sample text plus the margin.
int barHeightFor(const QFont &font, int margin);

// Pixels `text` needs when drawn left-aligned: its advance or its ink,
// whichever reaches further.
int barTextRoom(const QFontMetrics &metrics, const QString &text);

// The date-and-time text ("date time", maybe followed by a frame-rate
// suffix such as "(25/25f)") as it fits `room` pixels: whole; else without
// the frame rate; else the time alone; else nothing. Parts are left out
// whole, so no number is ever cut. A text without a time of day is shown
// whole or not at all.
QString fitDateTimeText(const QFontMetrics &metrics, const QString &text, int room);

// A title as it fits `room` pixels: whole; else cut with an ellipsis, the
// number it ends with kept whole ("CAM 01" -> "CA…01", "…01") since that is
// what tells the tiles apart; else cut at the right ("CA…"); else nothing.
QString elideTitleText(const QFontMetrics &metrics, const QString &text, int room);

// A tile's notice (a recording cut short, removed, unreadable, damaged data
// skipped) as it fits `room` pixels, its last line `lastRoom` (it shares the
// bar with the picture's time; -1: `room`): what happened is never cut. In
// order, at the bar's font and then at smaller ones down to
// kNoticeSmallestPoints: whole on one line, whole on two; `name` (the
// file's name within the text) shortened between its channel and its time
// ("ch01_2024…_100000.ssf"), on one line or two; and only when no font takes
// it so, on up to four lines. `above`: the pixels above the bar's line the
// tile has below its title (-1: enough), which holds lines of
// noticeLineStep each at their font; a line higher up is beside the title,
// in `titleRoom` pixels. Only when not even that fits is the time's room
// given up, and then the text cut at the right (`whole` false).
struct NoticeFit {
    QFont font;
    QStringList lines; // top line first; empty for an empty text
    // What happened, the name's channel and time, and the time's room all
    // kept (none of them given up).
    bool whole = false;
};
constexpr int kNoticeSmallestPoints = 6;
NoticeFit fitNoticeText(const QFont &font, const QString &text, const QString &name, int room, int lastRoom = -1,
                        int above = -1, int titleRoom = 0);
// From one line of a notice to the next at its font.
int noticeLineStep(const QFont &font);
