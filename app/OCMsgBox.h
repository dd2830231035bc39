#pragma once
// The main window's one message box: frameless, not modal, it hides itself
// after a countdown. A new message while one shows replaces it.

#include <QDialog>
#include <QRect>
#include <QTimer>

#include <functional>

class QScrollArea;

#include "ui_ocmsgbox.h"
#include "WindowDragger.h"

class OCMsgBox : public QDialog
{
    Q_OBJECT

public:
    explicit OCMsgBox(QWidget *parent = nullptr);
    ~OCMsgBox() override;

    // Shows `message` under `title`, centred on the parent, and returns at
    // once. `durationSec` is the countdown; -1 keeps the box up until OK. A
    // non-empty `functionName` is the caption of an extra button.
    void showMessage(const QString &title, const QString &message, int durationSec,
                     const QString &functionName);

    // While the box still shows `message`, a language switch makes its
    // title and message (and its extra button's text, when given) again with
    // these. Any new message drops them.
    void remakeOnLanguageChange(const QString &message, std::function<QString()> makeTitle,
                                std::function<QString()> makeMessage,
                                std::function<QString()> makeFunction = nullptr);

    // Where the box must fit: by default the available geometry of the
    // main window's screen. A null rect goes back to that.
    void setScreenArea(const QRect &area) { m_screenArea = area; }
    QRect screenArea() const;

    int remainingSeconds() const { return m_remainingSec; }
    bool isCountingDown() const { return m_countdown.isActive(); }
    QString messageText() const { return m_message; }

signals:
    void signalTimeout();
    void signalOK();
    // The function button was pressed; carries its caption.
    void signalFucntion(QString name);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void slotOneSecTimer();
    void slotOK();
    void slotFunction();

private:
    // The zv editions (without fel_s) offer "don't show again" to the admin.
    static bool offersDoNotShow();
    // Grows the box to the message, up to the screen area (a longer message
    // scrolls), and keeps it on that area.
    void fitToMessage();

    Ui_ocmsgbox ui;
    QTimer m_countdown;
    int m_remainingSec = 15;
    int m_durationSec = 15;
    QString m_message;
    // Counts the messages shown, so that one that replaced the current one
    // is not hidden with it.
    quint64 m_shownCount = 0;
    WindowDragger m_dragger;
    // Holds lbMsg: a long message scrolls inside the box.
    QScrollArea *m_messageArea = nullptr;
    QRect m_screenArea;
    std::function<QString()> m_makeTitle;
    std::function<QString()> m_makeMessage;
    std::function<QString()> m_makeFunction;
};
