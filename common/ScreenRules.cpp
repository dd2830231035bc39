/*
 * Tests single corner points against the rectangles in list order, so where screens overlap the
 * earlier one wins.
 */
#include "ScreenRules.h"

static const QRect *firstHolding(const QPoint &point, const QVector<QRect> &screens)
{
    // Taken by reference because the element's address is returned; the pointer holds only while
    // the caller's list lives unchanged.
    for (const QRect &screen : screens)
        if (screen.contains(point))
            return &screen;
    return nullptr;
}

QRect screenRectForGeometry(const QRect &geometry, const QVector<QRect> &screens)
{
    if (const QRect *screen = firstHolding(geometry.topLeft(), screens))
        return *screen;
    if (const QRect *screen = firstHolding(geometry.topRight(), screens))
        return *screen;
    return geometry;
}

QRect screenRectForPoint(const QPoint &point, const QVector<QRect> &screens)
{
    if (const QRect *screen = firstHolding(point, screens))
        return *screen;
    return screens.isEmpty() ? QRect() : screens.last();
}

bool isRectOnAnyScreen(const QRect &rect, const QVector<QRect> &screens)
{
    return firstHolding(rect.topLeft(), screens) || firstHolding(rect.topRight(), screens);
}
