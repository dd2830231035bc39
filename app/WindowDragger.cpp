/*
 * Subtracts the pressed point from the cursor position; a null window is ignored.
 */
#include "WindowDragger.h"

#include <QWidget>

void WindowDragger::moveTo(QWidget *window, const QPoint &globalPos) const
{
    if (window)
        window->move(globalPos - m_pressPos);
}
