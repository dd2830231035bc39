#pragma once
// A size grip of the frameless main window that can be held to one axis:
// edge grips change only the height (top and bottom) or only the width
// (left and right).

#include <QPoint>
#include <QSizeGrip>

class OCSizeGrip : public QSizeGrip
{
public:
    // 0 resizes freely; 1 keeps the press's x (height only); 2 keeps the
    // press's y (width only); any other mode behaves as 0.
    OCSizeGrip(QWidget *parent, int mode);

    int mode() const { return m_mode; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // QSizeGrip turns its cursor diagonal on every move; an edge grip keeps
    // the cursor of its axis.
    void moveEvent(QMoveEvent *event) override;

private:
    int m_mode = 0;
    QPoint m_pressLocal;
    QPoint m_pressWindow;
    QPoint m_pressScreen;
};
