#pragma once
// One column item of a row: owns its cell and the cell's event-alarm ring.

#include <QObject>

class CircleWidget;
class OCCell;

class OCColumnItem : public QObject
{
    Q_OBJECT

public:
    OCColumnItem();
    ~OCColumnItem() override;

    OCCell *cell;
    CircleWidget *circle = nullptr;  // owned; null when the cell has none
};
