#include "DialogPlacement.h"

#include <QRect>
#include <QWidget>

void centreOnParentWindow(QWidget *dialog)
{
    if (!dialog || !dialog->parentWidget())
        return;
    const QWidget *owner = dialog->parentWidget()->window();
    QRect place(QPoint(0, 0), dialog->frameGeometry().size());
    place.moveCenter(owner->frameGeometry().center());
    dialog->move(place.topLeft());
}
