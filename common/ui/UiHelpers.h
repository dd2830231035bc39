#pragma once
// Widget helpers shared by the frame, the timeline, the main window and the
// dialogs.

#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Message box kinds of showMessageBox.
enum MessageBoxKind {
    MessageBoxInformation = 1, // OK button, application-modal
    MessageBoxQuestion = 2,    // Yes and No, Yes the default
    MessageBoxPlain = 3,       // OK button
};

// Runs a styled message box at least 320 pixels wide and returns the
// standard-button value of the button pressed (QMessageBox::Yes 0x4000, No
// 0x10000, Ok 0x400); an unknown kind shows nothing and returns 0.
int showMessageBox(const QString &title, const QString &message, int kind);

// Shows the picture in `path` on the label; a file that does not load clears
// the label's picture. Nothing happens for a null label.
void setLabelImage(QLabel *label, const QString &path);

// Rectangle of the screen the widget is on (see screenRectForGeometry), full
// geometry or available geometry (without task bars); a null widget gives
// QRect(0, 0, 0, 0).
QRect screenRectOfWidget(QWidget *widget, bool fullGeometry);

// Rectangle of the screen holding the point, else of the last screen; an
// invalid rectangle when there is no screen.
QRect screenRectOfPoint(const QPoint &point, bool fullGeometry);

// True when the rectangle's top-left or top-right corner lies within the
// available geometry of a screen.
bool isRectOnScreen(const QRect &rect);
