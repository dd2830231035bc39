#pragma once
// A widget drawn as the screen shows it, OpenGL children included: for the
// printed page and the still saved when no picture comes from the site.

#include <QImage>
#include <QPoint>

class QPainter;
class QWidget;

// Draws `widget` with its background and children at `offset`; `root` draws
// its background whatever its own attributes say.
void renderWidget(QPainter &painter, QWidget *widget, const QPoint &offset, bool root);

// The widget alone, at its size; a null picture for an empty widget.
QImage renderedWidget(QWidget *widget);
