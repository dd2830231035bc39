#pragma once
// The start-up splash: the edition's splash picture, frameless, for two
// seconds (Escape ends it early). Nothing in the program asks for a login,
// so the dialog has no login fields and stores no credentials.

#include <QDialog>
#include <QTimer>

#include "ui_LoginDialog.h"
#include "WindowDragger.h"

class OCDlgLogin : public QDialog
{
    Q_OBJECT

public:
    OCDlgLogin(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgLogin() override;

    // Hides the logo and the close button, shows the edition's splash picture
    // and runs the dialog modally until the splash timer (or Escape) ends it.
    // Returns the exec() result.
    int showAsSplash();

    static constexpr int kSplashMs = 2000;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

protected slots:
    void timeoutSplash();

private:
    void setBackgroundPicture(const QString &path);

    Ui_LoginDialog ui;
    QTimer m_splashTimer{this};
    bool m_dragging = false;
    WindowDragger m_dragger;
};
