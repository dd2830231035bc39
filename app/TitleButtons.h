#pragma once
// The title bar's buttons (settings, help, minimise, maximise, close).

#include <initializer_list>

class QAbstractButton;

// Like a window's own title buttons they take the focus only by Tab, so a
// click leaves no focus frame behind; and after their action (a dialog that
// was open meanwhile, a window that moved under the pointer) they show the
// pointer's hover as it is now, not as it was when they were pressed.
void settleTitleButtons(std::initializer_list<QAbstractButton *> buttons);

// Sets the button's hover to whether the pointer is over it now.
void refreshHover(QAbstractButton *button);
