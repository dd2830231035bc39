#include "OCColumnItem.h"

#include "CircleWidget.h"
#include "OCCell.h"

OCColumnItem::OCColumnItem()
    : cell(new OCCell)
{
}

OCColumnItem::~OCColumnItem()
{
    if (circle) {
        // closeRing tells the model, whose slot may take the ring away first.
        CircleWidget *ring = circle;
        ring->closeRing();
        if (circle == ring)
            delete circle;
        circle = nullptr;
    }
    delete cell;
}
