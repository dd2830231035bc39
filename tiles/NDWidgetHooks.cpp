// Where the painter tile meets the overlays that are built on their own:
// the area editor and the selection grid. Until they exist the tile keeps
// only its flags; the grid gives no text, so closing it stores nothing.

#include "NDWidget.h"

void NDWidget::placeAreaEditor(bool)
{
}

void NDWidget::showSelectionGrid(const QString &)
{
}

void NDWidget::placeSelectionGrid(bool, const QString &)
{
}

QString NDWidget::hideSelectionGrid()
{
    return QString();
}
