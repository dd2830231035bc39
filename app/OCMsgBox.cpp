#include "OCMsgBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include "Configuration.h"

namespace {

QString logoStyleSheet()
{
    const QString edition = g_configuration.editionString();
    const char *colour = "rgb(241,92,34)";
    if (edition.contains(QLatin1String("tamoro")))
        colour = "rgb(33,167,211)";
    else if (edition.contains(QLatin1String("fel_s")))
        colour = "rgb(252,210,13)";
    else if (g_configuration.skin == 1 || g_configuration.skin == 3)
        colour = "rgb(0,129,210)";
    return QStringLiteral("QLabel{font-size:18px; font-weight:bold; color: %1; "
                          "font-family:Segoe UI, 'Malgun Gothic';}")
        .arg(QLatin1String(colour));
}

} // namespace

OCMsgBox::OCMsgBox(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    ui.setupUi(this);
    ui.lbLogo->setText(g_productName.toUpper());
    ui.lbLogo->setStyleSheet(logoStyleSheet());
    connect(&m_countdown, &QTimer::timeout, this, &OCMsgBox::slotOneSecTimer);
    connect(ui.pbOk, &QPushButton::clicked, this, &OCMsgBox::slotOK);
    connect(ui.pbMsgFunction, &QPushButton::clicked, this, &OCMsgBox::slotFunction);
    ui.pbMsgFunction->hide();
}

OCMsgBox::~OCMsgBox()
{
    m_countdown.stop();
}

bool OCMsgBox::offersDoNotShow()
{
    const QString edition = g_configuration.editionString();
    return edition.contains(QLatin1String("zv")) && !edition.contains(QLatin1String("fel_s"))
           && g_configuration.isLastLoginAdmin();
}

void OCMsgBox::showMessage(const QString &title, const QString &message, int durationSec,
                           const QString &functionName)
{
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->geometry();
        const QPoint centre = area.center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    ++m_shownCount;
    ui.labelTopLogo->setText(title);
    m_message = message;
    ui.lbMsg->setText(m_message);
    if (!functionName.isEmpty()) {
        ui.pbMsgFunction->setText(functionName);
        ui.pbMsgFunction->show();
    } else {
        ui.pbMsgFunction->hide();
    }

    m_countdown.stop();
    m_durationSec = durationSec;
    if (offersDoNotShow()) {
        ui.cbDoNotShowMsg->show();
        ui.cbDoNotShowMsg->setChecked(g_configuration.myzvDoNotShowMsg);
    } else {
        ui.cbDoNotShowMsg->hide();
    }
    m_remainingSec = m_durationSec;
    if (m_durationSec != -1)
        m_countdown.start(1000);
    show();
    // Over a dialog that is still open (the settings' masking tool reports
    // here), not under it.
    raise();
}

void OCMsgBox::slotOneSecTimer()
{
    --m_remainingSec;
    if (m_remainingSec > 0)
        return;
    m_remainingSec = m_durationSec;
    m_countdown.stop();
    hide();
    emit signalTimeout();
}

void OCMsgBox::slotOK()
{
    if (offersDoNotShow()) {
        g_configuration.myzvDoNotShowMsg = ui.cbDoNotShowMsg->isChecked();
        g_configuration.save();
    }
    m_countdown.stop();
    hide();
    emit signalOK();
}

void OCMsgBox::slotFunction()
{
    // The receiver runs before the box hides (it may open a modal dialog
    // while the box stays up). A message it showed meanwhile (its result)
    // has taken the box over and keeps it, with its own countdown.
    const quint64 shown = m_shownCount;
    emit signalFucntion(ui.pbMsgFunction->text());
    if (m_shownCount != shown)
        return;
    slotOK();
    ui.pbMsgFunction->hide();
}

void OCMsgBox::mousePressEvent(QMouseEvent *event)
{
    m_dragger.press(event->pos());
}

void OCMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    m_dragger.moveTo(this, event->globalPos());
}

void OCMsgBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Not the form's retranslateUi: it would empty the function button.
        ui.cbDoNotShowMsg->setText(tr("Don't show this message again"));
        setWindowTitle(QCoreApplication::translate("ocmsgbox", "Message"));
        ui.pbOk->setText(QCoreApplication::translate("ocmsgbox", "OK"));
    }
    QDialog::changeEvent(event);
}
