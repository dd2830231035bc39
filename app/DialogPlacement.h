#pragma once

class QWidget;

// Moves `dialog` so that its centre is the centre of its parent's window,
// kept on the screen.
// Qt's own placement guesses a window-manager frame (10 and 40 pixels) that
// frameless dialogs do not have, and lands them off centre.
void centreOnParentWindow(QWidget *dialog);
