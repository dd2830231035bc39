#pragma once
// Asks before the main window closes. OK stores "Don't ask me again" as
// CLOSE_ASK, saves the settings and closes the parent window.

#include <QDialog>

#include "ui_OCDlgClose.h"
#include "WindowDragger.h"

class CConfiguration;

class OCDlgClose : public QDialog
{
    Q_OBJECT

public:
    OCDlgClose(CConfiguration *settings, QWidget *parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgClose() override;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui_OCDlgClose ui;
    CConfiguration *m_settings;
    WindowDragger m_dragger;
};
