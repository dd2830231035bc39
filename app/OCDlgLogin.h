#pragma once
// The login dialog over the edition's picture. The player shows it only as
// its start-up splash (every login widget hidden, closed after two seconds);
// the login mode checks a typed name and password against account lists an
// owner hands in and records the login in the settings.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTimer>

#include "ui_LoginDialog.h"
#include "WindowDragger.h"

class OCDlgLogin : public QDialog
{
    Q_OBJECT

public:
    OCDlgLogin(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgLogin() override;

    // Hides the logo, the close button and every login widget, shows the
    // edition's splash picture and runs the dialog modally until the splash
    // timer (or Escape) ends it. Returns the exec() result.
    int showAsSplash();

    // The accounts of the login mode, owned by the caller and kept alive
    // while the dialog runs: names, passwords as the settings store them
    // (enciphered text) and permission masks, one entry each per account.
    // In single-account mode the first account is the only one.
    void setAccounts(const QStringList *names, const QStringList *passwords, const QList<int> *permissions,
                     bool singleAccount);

    static constexpr int kSplashMs = 2000;

public slots:
    // Login mode: closes the dialog when the typed name and password match
    // an account, else warns and stays open.
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

protected slots:
    void timeoutSplash();

private:
    void setBackgroundPicture(const QString &path);
    // The index of the account the typed name names, or -1.
    int findAccount(const QString &name) const;

    Ui_LoginDialog ui;
    QTimer m_splashTimer{this};
    bool m_dragging = false;
    bool m_singleAccount = false;
    const QStringList *m_names = nullptr;
    const QStringList *m_passwords = nullptr;
    const QList<int> *m_permissions = nullptr;
    WindowDragger m_dragger;
};
