#pragma once
// Measures shared by the top and bottom bars of a tile.

#include <QFont>
#include <QString>

// Points of a font size class of the tile bars: 1..5 give 13, 18, 22, 36 and
// 48; 0 and every other value 11.
int barFontPoints(int sizeClass);

// Width of the bounding rectangle of `text` in `font`.
int barTextWidth(const QFont &font, const QString &text);

// Height of a bar: the bounding rectangle of a sample text plus the margin.
int barHeightFor(const QFont &font, int margin);
