#pragma once
// One numbered rectangle of the area editor: moved by dragging, resized from
// its lower right corner, closed with its button. Its rectangle is kept as
// fractions of the overlay's size so that it follows the tile's size.

#include <QDateTime>
#include <QLabel>
#include <QRect>
#include <QRectF>

class QPushButton;

class DrawRectItem : public QLabel
{
    Q_OBJECT

public:
    // Side of the lower right square that starts a resize.
    static constexpr int kResizeCorner = 20;
    // Side of the close button at the top right corner.
    static constexpr int kCloseButtonSize = 24;

    explicit DrawRectItem(QWidget *parent);

    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    void setCreated(const QDateTime &when) { m_created = when; }
    void setClosed(const QDateTime &when) { m_closed = when; }
    QDateTime closed() const { return m_closed; }

    // Stores `rect` (pixels in the parent) as fractions of the parent's size
    // and as the absolute rectangle those fractions give.
    void storeRect(const QRect &rect);
    // Places the item from its fractions over a parent of `parentSize`.
    void placeFor(const QSize &parentSize);
    QRectF relativeRect() const { return m_relative; }
    QRect absoluteRect() const { return m_absolute; }
    void setAbsoluteRect(const QRect &rect) { m_absolute = rect; }

    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void signalCloseButton(DrawRectItem *_drawRect);
    void signalTrackButton(int _index);

public slots:
    void slotCloseButton();
    void slotTrackButton(bool);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool inResizeCorner(const QPoint &pos) const;
    QRect absoluteFor(const QSize &parentSize) const;

    QWidget *m_parent;
    QRectF m_relative;
    QRect m_absolute;
    int m_number = 0;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_tracking = false;
    QRect m_resizeStart;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_trackButton = nullptr; // never created
    QDateTime m_created;
    QDateTime m_closed;
    int m_pressX = -1;
    int m_pressY = -1;
};
