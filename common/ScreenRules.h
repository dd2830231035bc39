#pragma once
// Which screen a window or point belongs to, over plain lists of screen
// rectangles in the desktop's screen order (kept free of QScreen so that
// several-screen layouts can be checked without screens).

#include <QPoint>
#include <QRect>
#include <QVector>

// The first screen holding the geometry's top-left corner, else the first
// holding its top-right corner, else the geometry itself.
QRect screenRectForGeometry(const QRect &geometry, const QVector<QRect> &screens);

// The first screen holding the point, else the last screen, else (no screens)
// an invalid rectangle.
QRect screenRectForPoint(const QPoint &point, const QVector<QRect> &screens);

// True when the rectangle's top-left or top-right corner lies on a screen.
bool isRectOnAnyScreen(const QRect &rect, const QVector<QRect> &screens);
