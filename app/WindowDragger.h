#pragma once
// Moving a frameless window by dragging anywhere on it: the press records the
// point under the cursor in widget coordinates, and every move puts the
// window where that point is under the cursor again.

#include <QPoint>

class QWidget;

class WindowDragger
{
public:
    void press(const QPoint &widgetPos) { m_pressPos = widgetPos; }
    // Moves `window` so that the pressed point lies under `globalPos`.
    void moveTo(QWidget *window, const QPoint &globalPos) const;

    QPoint pressPos() const { return m_pressPos; }

private:
    QPoint m_pressPos;
};
