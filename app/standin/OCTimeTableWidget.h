#pragma once
// Stand-in for the timeline strip until the timeline widget joins the build:
// only what the main window's form and constructor touch.

#include <QDateTime>
#include <QPushButton>
#include <QWidget>

class OCTimeTableGraphicsView;

class OCTimeTableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OCTimeTableWidget(QWidget *parent = nullptr);

    void setView(OCTimeTableGraphicsView *view);
    void clearThumbs() {}
    void resetThumbs() {}
    // The collapse button under the strip (hidden, never shown).
    QPushButton *hideButton() const { return m_hideButton; }

signals:
    void signalIndicatorMoved(int _indicator, QDateTime _dateTime);
    void signalRequestRecStartEndDateTime();
    void signalRequestRecordedData();

public slots:
    void slotResteFocus() {}

private:
    OCTimeTableGraphicsView *m_view = nullptr;
    QPushButton *m_hideButton = nullptr;
};
