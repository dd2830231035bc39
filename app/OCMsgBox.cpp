#include "OCMsgBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "Configuration.h"
#include "DialogKeys.h"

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
    setConfirmButton(this, ui.pbOk);
    // The message sits in a plain scroll area: a list of hundreds of names
    // scrolls inside a box that stays on the screen, OK in view.
    m_messageArea = new QScrollArea(this);
    m_messageArea->setObjectName(QStringLiteral("saMsg"));
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setWidgetResizable(true);
    m_messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_messageArea->viewport()->setAutoFillBackground(false);
    ui.verticalLayout_2->replaceWidget(ui.lbMsg, m_messageArea);
    m_messageArea->setWidget(ui.lbMsg);
    ui.lbMsg->setAutoFillBackground(false);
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

QRect OCMsgBox::screenArea() const
{
    if (!m_screenArea.isNull())
        return m_screenArea;
    const QWidget *owner = parentWidget() ? parentWidget() : this;
    QScreen *screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void OCMsgBox::fitToMessage()
{
    const QRect area = screenArea();
    if (area.isEmpty())
        return;
    // The form's size is the smallest; the rows around the message and the
    // margins are what the box needs besides the message itself.
    const QSize formSize(470, 160);
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    const int around = margins.top() + margins.bottom() + 2 * spacing + ui.horizontalLayout_2->sizeHint().height()
                       + ui.horizontalLayout->sizeHint().height();
    const int boxWidth = qMin(qBound(formSize.width(), width(), maximumWidth()), area.width());
    const int textWidth = boxWidth - margins.left() - margins.right();
    int textHeight = ui.lbMsg->heightForWidth(textWidth);
    if (textHeight < 0)
        textHeight = ui.lbMsg->sizeHint().height();
    if (around + textHeight > area.height()) {
        // Scrolling: the scroll bar takes part of the width.
        textHeight = ui.lbMsg->heightForWidth(textWidth - m_messageArea->verticalScrollBar()->sizeHint().width());
    }
    const int boxHeight = qMin(qMax(formSize.height(), around + textHeight), area.height());
    resize(boxWidth, boxHeight);
    // Tab reaches the message only when it scrolls (then its frame shows
    // the focus); else the focus would rest on it unseen.
    m_messageArea->setFocusPolicy(around + textHeight > area.height() ? Qt::StrongFocus : Qt::NoFocus);
}

void OCMsgBox::showMessage(const QString &title, const QString &message, int durationSec,
                           const QString &functionName)
{
    ++m_shownCount;
    m_makeTitle = nullptr;
    m_makeMessage = nullptr;
    m_makeFunction = nullptr;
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
    fitToMessage();
    m_messageArea->verticalScrollBar()->setValue(0);
    m_messageArea->horizontalScrollBar()->setValue(0);
    if (QWidget *owner = parentWidget()) {
        const QPoint centre = owner->geometry().center();
        QPoint at(centre.x() - width() / 2, centre.y() - height() / 2);
        // Never partly off the screen, wherever the window stands.
        const QRect area = screenArea();
        if (!area.isEmpty()) {
            at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - width())));
            at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - height())));
        }
        move(at);
    }
    m_remainingSec = m_durationSec;
    if (m_durationSec != -1)
        m_countdown.start(1000);
    show();
    // Over a dialog that is still open (the settings' masking tool reports
    // here), not under it.
    raise();
}

void OCMsgBox::remakeOnLanguageChange(const QString &message, std::function<QString()> makeTitle,
                                      std::function<QString()> makeMessage, std::function<QString()> makeFunction)
{
    if (message != m_message)
        return;
    m_makeTitle = std::move(makeTitle);
    m_makeMessage = std::move(makeMessage);
    m_makeFunction = std::move(makeFunction);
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
        if (m_makeTitle && m_makeMessage) {
            ui.labelTopLogo->setText(m_makeTitle());
            m_message = m_makeMessage();
            ui.lbMsg->setText(m_message);
            if (m_makeFunction)
                ui.pbMsgFunction->setText(m_makeFunction());
            if (isVisible())
                fitToMessage();
        }
    }
    QDialog::changeEvent(event);
}
