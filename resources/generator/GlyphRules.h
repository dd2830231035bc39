#pragma once
// Which glyph a picture shows, decided by its file name. A name no rule
// knows is an error, so every new picture gets a drawing of its own.

#include "Look.h"

#include <QImage>
#include <QRegularExpression>
#include <QSizeF>

#include <functional>

class QPainter;

struct GlyphRule {
    QRegularExpression pattern; // matched against the file name without extension
    bool onGrid;                // drawn on the 24 x 24 design grid, scaled to the picture
    std::function<void(QPainter &, const QSizeF &, const Look &)> draw;
    bool quietWhenPlain = false; // the plain look is drawn see-through (the PTZ pad)
};

// The first rule whose pattern matches `stem`, or null.
const GlyphRule *findGlyphRule(const QString &stem);

// Draws the picture of resource `path` at `size`; a null image when no rule
// knows the name.
QImage drawPicture(const QString &path, const QSize &size);
