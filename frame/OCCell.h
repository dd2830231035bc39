#pragma once
// One cell of the grid: free, the home cell of a tile, or covered by the span
// of a tile at home above or left of it.

#include <QObject>
#include <QPoint>
#include <QSize>

class IDPWidget;

class OCCell : public QObject
{
    Q_OBJECT

public:
    OCCell() = default;

    bool isFree() const { return widget == nullptr && cover == nullptr; }
    bool isHome() const { return widget != nullptr; }

    QPoint pos;                // current rectangle (tile rectangle, maybe fitted to the aspect)
    QSize size{0, 0};
    QPoint layoutPos;          // tile rectangle of the last relayout
    QSize layoutSize{0, 0};
    QPoint slotPos;            // unpadded cell of the last relayout
    QSize slotSize;            // invalid until the first relayout
    IDPWidget *widget = nullptr;  // tile at home here
    IDPWidget *cover = nullptr;   // tile whose span covers this cell
    int rowSpan = 1;
    int colSpan = 1;
};
