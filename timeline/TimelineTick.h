#pragma once
// One tick of the scale view: a major tick of the current level or a minor
// tick between two of them.

#include <QColor>
#include <QDateTime>

struct TIMETABLE_TICK {
    QDateTime time;
    double x = 0;         // scene x
    double height = 0;    // length of the tick line in pixels
    int level = 0;        // 1 month, 2 day, 3 hour, 4 minute, 5 second
    int depth = 0;        // 0 major; 1, 2, ... minor by recursion depth
    QColor colour;        // of the line and the label
    int step = -1;        // -1 major; minor: step in units
    int spacing = 0;      // pixels to the next tick of the same kind
    double anchorX = 0;   // the view's anchor when the tick was built
    qint64 seconds = 0;   // time in seconds since the epoch: every rebuild
                          // compares them
};
