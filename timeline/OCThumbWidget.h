#pragma once
// One label of the timeline's thumbnail row. Nothing gives it a picture or a
// time yet, so a click on it emits nothing.

#include <QDateTime>
#include <QLabel>
#include <QPixmap>

class OCThumbWidget : public QLabel
{
    Q_OBJECT

public:
    explicit OCThumbWidget(QWidget *parent = nullptr);

signals:
    void signalThumbClicked(QDateTime _dateTime);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime m_time;
    QDateTime m_secondTime;
    bool m_hasContent = false;
    bool m_pressed = false;
    QPixmap m_pixmap;
};
