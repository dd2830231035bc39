#pragma once
// Stand-in for the timeline's scale view until it joins the build.

#include <QGraphicsView>

class OCTimeTableGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit OCTimeTableGraphicsView(QWidget *parent = nullptr) : QGraphicsView(parent) {}

    void clearAll() {}
    void resetView() {}

signals:
    void signalTameTableViewClear();
};
