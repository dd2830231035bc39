/*
 * Runs three screen lookup functions against small tables of QRect layouts: one picks a screen for
 * a window geometry, one picks a screen for a point, and one tells whether a rectangle counts as
 * being on a screen. Screens are plain rectangles passed in as a list, and the order of that list
 * settles ties and fallbacks.
 */
#include <gtest/gtest.h>

#include "ScreenRules.h"

namespace screen_rules_test {

namespace {

// Two screens side by side, the second shorter, plus a small one that
// overlaps the first (mirrored output) for screen-order cases.
const QRect kFirst(0, 0, 1920, 1080);
// QRect's right edge is left + width - 1, so the first screen ends at x 1919 and this one covers
// 1920 to 3199. It ends at y 1023, which leaves a gap down to 1079.
const QRect kSecond(1920, 0, 1280, 1024);
const QRect kOverlap(0, 0, 800, 600);
const QVector<QRect> kTwo{kFirst, kSecond};

} // namespace

// The top-left corner is tried before the top-right. A window at x 1800, 400 wide, reaches 2199 on
// the second screen but still belongs to the first.
TEST(ScreenRules, ScreenOfGeometry)
{
    struct Case {
        const char *what;
        QRect geometry;
        QVector<QRect> screens;
        QRect expected;
    } cases[] = {
        {"top-left on the first", QRect(100, 100, 400, 300), kTwo, kFirst},
        {"top-left on the second", QRect(2000, 50, 400, 300), kTwo, kSecond},
        {"top-left off-screen, top-right on the second", QRect(-100, 100, 2200, 300), kTwo, kSecond},
        {"top-left on the first wins over top-right on the second", QRect(1800, 10, 400, 300), kTwo, kFirst},
        {"last pixel column of the first", QRect(1919, 0, 10, 10), kTwo, kFirst},
        {"first pixel column of the second", QRect(1920, 0, 10, 10), kTwo, kSecond},
        {"above every screen: the geometry itself", QRect(100, -500, 200, 100), kTwo, QRect(100, -500, 200, 100)},
        {"overlapping screens: first in order", QRect(10, 10, 50, 50), {kOverlap, kFirst}, kOverlap},
        {"no screens", QRect(10, 10, 50, 50), {}, QRect(10, 10, 50, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screenRectForGeometry(c.geometry, c.screens), c.expected);
    }
}

// A point on no screen gets the last list entry, so the order passed in matters.
TEST(ScreenRules, ScreenOfPoint)
{
    struct Case {
        const char *what;
        QPoint point;
        QVector<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on the first", QPoint(5, 5), kTwo, kFirst},
        {"on the second", QPoint(3000, 1000), kTwo, kSecond},
        {"below the second (shorter) screen: last tried", QPoint(2000, 1050), kTwo, kSecond},
        {"left of everything: last tried", QPoint(-10, 5), {kSecond, kFirst}, kFirst},
        {"overlapping screens: first in order", QPoint(5, 5), {kOverlap, kFirst}, kOverlap},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screenRectForPoint(c.point, c.screens), c.expected);
    }
    // An empty list has no last entry to fall back on, so the result is an invalid rectangle.
    EXPECT_FALSE(screenRectForPoint(QPoint(5, 5), {}).isValid());
}

// The top corners decide. QRect(10, -50, 100, 100) reaches down to y 49 on the first screen and
// still counts as off-screen.
TEST(ScreenRules, RectOnScreen)
{
    struct Case {
        const char *what;
        QRect rect;
        QVector<QRect> screens;
        bool expected;
    } cases[] = {
        {"fully on the first", QRect(10, 10, 100, 100), kTwo, true},
        {"left edge off every screen, top-right on one", QRect(-300, 10, 400, 100), kTwo, true},
        {"top-left on the second, top-right beyond it", QRect(3000, 10, 400, 100), kTwo, true},
        {"above every screen", QRect(10, -200, 100, 100), kTwo, false},
        {"only the bottom corners on a screen", QRect(10, -50, 100, 100), kTwo, false},
        {"in the gap below the shorter screen", QRect(2000, 1030, 100, 40), kTwo, false},
        {"no screens", QRect(10, 10, 100, 100), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isRectOnAnyScreen(c.rect, c.screens), c.expected);
    }
}

} // namespace screen_rules_test
