#include "DialogPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnParentWindow(QWidget *dialog)
{
    if (!dialog || !dialog->parentWidget())
        return;
    const QWidget *owner = dialog->parentWidget()->window();
    QRect place(QPoint(0, 0), dialog->frameGeometry().size());
    place.moveCenter(owner->frameGeometry().center());
    // On the screen, as Qt keeps it, where the window reaches past it.
    if (const QScreen *screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(qMax(room.left(), qMin(place.left(), room.right() + 1 - place.width())));
        place.moveTop(qMax(room.top(), qMin(place.top(), room.bottom() + 1 - place.height())));
    }
    dialog->move(place.topLeft());
}
