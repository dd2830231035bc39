#pragma once
// The main window's wait dialog: a loading picture on a transparent
// background with a progress bar. A click on the picture (or Escape) cancels.
// Its opener places it; it never re-centres itself.

#include <QDialog>
#include <QTimer>

#include "ui_TimeoutMsg.h"

class CTimeoutMsg : public QDialog
{
    Q_OBJECT

public:
    CTimeoutMsg(QWidget *parent, const QString &title);
    ~CTimeoutMsg() override;

    QString title() const { return m_title; }

signals:
    void signalTimeout();
    // Emitted by every cancel: the picture, Escape, or close() while visible.
    void signalCancel();

public slots:
    void setLoadingImage(bool _value);
    // Off also resets the bar to 0.
    void setProgressBar(bool _value);
    // Shows the bar with the range, at its minimum.
    void setProgressBarRange(int _min, int _max);
    void setProgressBarValue(int _value);
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void slotOneSecTimer();

private:
    Ui_TimeoutMsg ui;
    // Nothing starts it in the player; kept for owners that want a timeout.
    QTimer m_countdown;
    int m_remainingTicks = 20;
    QString m_title;
};
