#pragma once
// The PTZ pad a tile shows while PTZ mode is on: eight direction buttons
// around zoom in and zoom out. A press and a release of a button emit
// signalPtzSignal(direction, 1, true / false); directions run clockwise from
// up (1) to up-left (8), then zoom in (9) and zoom out (10).
//
// A direction button shows no picture until the pointer is over it; its
// picture then follows whether the pointer lies in the half (quarter for a
// corner) the arrow points into, and pressing.

#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

class QPushButton;

class OCPTZPanel : public QWidget
{
    Q_OBJECT

public:
    explicit OCPTZPanel(QWidget *tile);

    // (0, 0) gives a square of min(pad width, pad height) / 6.
    void updateIconSize(QSize size);

    // Direction of a button of the pad, 0 for anything else.
    int directionOf(const QObject *button) const;
    QPushButton *button(int direction) const;
    bool isHot() const { return m_hot; }

signals:
    void signalPtzSignal(int direction, int speed, bool press);

public slots:
    void slotPtzPressed();
    void slotPtzReleased();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setupUi();
    void setHotRegion(int direction, const QRect &geometry);
    // Cached: the filter asks for a picture on every pointer move.
    QIcon picture(int direction, const QString &suffix);

    QPushButton *m_buttons[10] = {}; // by direction - 1
    int m_hotLeft = 0, m_hotRight = 0, m_hotTop = 0, m_hotBottom = 0;
    bool m_hot = false;
    QHash<QString, QIcon> m_pictures;
};
