#pragma once
// The settings dialog: 25 values of the settings object on three tabs. OK
// writes them into the object and nothing else; saving the file is the
// opener's job, and the dialog never reloads the file over values the
// program changed in memory.

#include <QDialog>

#include <functional>

#include "ui_OCDlgConfig.h"
#include "WindowDragger.h"

class CConfiguration;
class QAbstractButton;

class OCDlgConfig : public QDialog
{
    Q_OBJECT

public:
    OCDlgConfig(CConfiguration *settings, QWidget *parent = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgConfig() override;

    // Runs the capture masking tool modally over `parent` and returns its
    // exec() result. The dialog that owns the tool installs it; without one
    // the "Masking Tool" button is disabled.
    using MaskingToolRunner = std::function<int(QWidget *parent)>;
    static void setMaskingToolRunner(MaskingToolRunner runner);
    // The message a saved masking raises, in the current language.
    static QString maskingSavedTitle();
    static QString maskingSavedText();

signals:
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration);
    void signalAutoCloseMessage(QString _title, QString _msg);

public slots:
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slotExportPath(QAbstractButton *_button);
    void slotChangeAllPath(bool _clicked);
    void slotPathChage(QString _text);
    void slotSequenceOpen(int _tab);
    void slotMaskingToolClicked();

private:
    void fillFromSettings();
    // Brings the sequence field forward with `value` after a refused interval.
    void refuseSequence(const QString &message, int value);

    Ui_OCDlgConfig ui;
    CConfiguration *m_settings;
    QString m_savedStreamingPath;
    QString m_savedSchedulePath;
    QString m_savedFilePath;
    bool m_dragging = false;
    WindowDragger m_dragger;
};
