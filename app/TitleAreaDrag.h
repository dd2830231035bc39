#pragma once
// Moving a frameless dialog by its title area (from the area's event
// filter): a press of any button records where in the dialog it fell, each
// move while dragging keeps that point under the cursor, a release ends it.

#include <QPoint>

class QEvent;
class QWidget;

// True when the event was a press, move or release of `area`: consumed.
bool handleTitleAreaDrag(QWidget *dialog, QWidget *area, QEvent *event, QPoint &dragOffset, bool &dragging);
