#pragma once
// The area editor: a transparent overlay over a whole tile on which the user
// draws numbered rectangles (DrawRectItem). A rectangle smaller than 20 x 20
// pixels, or drawn leftwards or upwards, is discarded and uses no number.

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>

class DrawRectItem;
class QDragMoveEvent;
struct IDP_SELECTION_RECT;

class DragRectWidget : public QFrame
{
    Q_OBJECT

public:
    // Smallest width and height a drawn rectangle keeps.
    static constexpr int kMinimumSide = 20;

    explicit DragRectWidget(QWidget *parent);
    ~DragRectWidget() override;

    // Finished items, closed ones included (they are hidden, not removed).
    const QList<DrawRectItem *> &items() const { return m_items; }
    // The item between a press and its release, else null.
    DrawRectItem *drawingItem() const { return m_drawing; }

    // The drag rule the editors share: data of "application/x-dnditemdata"
    // is accepted (as a move when it comes from `target`), other data ignored.
    static void acceptItemDrag(QDragMoveEvent *event, const QWidget *target);

signals:
    void signalNewDragRect(int _rectIndex);
    void signalSetDrawRectList(QList<IDP_SELECTION_RECT> *);
    void signalPressEvent(QMouseEvent *);

public slots:
    void slotCloseButton(DrawRectItem *_drawRect);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DrawRectItem *m_drawing = nullptr;
    QPoint m_press;
    int m_nextNumber = 0;
    QDateTime m_dateTime; // never set: items carry a null time
    QList<DrawRectItem *> m_items;
};
