#include "CTimeoutMsg.h"

CTimeoutMsg::CTimeoutMsg(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint), m_title(title)
{
    ui.setupUi(this);
    connect(&m_countdown, &QTimer::timeout, this, &CTimeoutMsg::slotOneSecTimer);
    setProgressBar(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

CTimeoutMsg::~CTimeoutMsg()
{
    m_countdown.stop();
}

void CTimeoutMsg::setLoadingImage(bool _value)
{
    ui.cancelButton->setVisible(_value);
}

void CTimeoutMsg::setProgressBar(bool _value)
{
    if (_value) {
        ui.progressBar->show();
    } else {
        ui.progressBar->hide();
        ui.progressBar->setValue(0);
    }
}

void CTimeoutMsg::setProgressBarRange(int _min, int _max)
{
    ui.progressBar->show();
    ui.progressBar->setRange(_min, _max);
    ui.progressBar->setValue(_min);
}

void CTimeoutMsg::setProgressBarValue(int _value)
{
    ui.progressBar->setValue(_value);
}

void CTimeoutMsg::accept()
{
    m_countdown.stop();
    ui.progressBar->setValue(ui.progressBar->minimum());
    QDialog::accept();
}

void CTimeoutMsg::reject()
{
    m_countdown.stop();
    emit signalCancel();
    ui.progressBar->setValue(ui.progressBar->minimum());
    QDialog::reject();
}

void CTimeoutMsg::showEvent(QShowEvent *)
{
}

void CTimeoutMsg::slotOneSecTimer()
{
    if (--m_remainingTicks != 0)
        return;
    m_countdown.stop();
    emit signalTimeout();
    close();
}
