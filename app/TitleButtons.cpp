#include "TitleButtons.h"

#include <QAbstractButton>
#include <QCursor>

void refreshHover(QAbstractButton *button)
{
    if (!button)
        return;
    const bool under = button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos()));
    if (button->testAttribute(Qt::WA_UnderMouse) == under)
        return;
    // No leave event comes while a modal dialog holds the pointer or when
    // the window moves away under a still pointer.
    button->setAttribute(Qt::WA_UnderMouse, under);
    button->update();
}

void settleTitleButtons(std::initializer_list<QAbstractButton *> buttons)
{
    for (QAbstractButton *button : buttons) {
        if (!button)
            continue;
        button->setFocusPolicy(Qt::TabFocus);
        // Connected after the button's action, so this runs once it is done.
        QObject::connect(button, &QAbstractButton::clicked, button, [button] { refreshHover(button); });
    }
}
