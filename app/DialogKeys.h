#pragma once
// Enter and Esc in the program's dialogs.

class QDialog;
class QPushButton;

// Enter presses `confirm` (OK, Convert, Save) wherever the focus is in the
// dialog, and Esc cancels it: `confirm` is its one default button, and no
// other push button becomes the default by taking the focus (a button that
// opens another window must not be what Enter does).
void setConfirmButton(QDialog *dialog, QPushButton *confirm);
