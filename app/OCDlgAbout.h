#pragma once
// The about box: the edition's logo, the program version, the rights notice
// and the libraries the program runs with, with their versions and licences.

#include <QDialog>

#include "ui_OCDlgAbout.h"
#include "WindowDragger.h"

// Versions of the libraries in use: Qt and FFmpeg as loaded at run time,
// Boost as compiled in (its headers are the library).
struct LibraryVersions {
    QString qt;
    QString ffmpeg;
    QString ffmpegLicense;
    QString boost;
};
LibraryVersions runningLibraryVersions();

class OCDlgAbout : public QDialog
{
    Q_OBJECT

public:
    OCDlgAbout(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgAbout() override;

    static constexpr const char *kVersion = "1.0.1.69";

    // The page's HTML for the running edition; `extraText` is plain text,
    // shown after the credits when not empty.
    QString pageHtml(const QString &extraText) const;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fillPage(const QString &extraText);

    Ui_OCDlgAbout ui;
    QString m_newVersion;
    QString m_hiddenCredit1;
    QString m_hiddenCredit2;
    int m_cornerPresses = 0;
    WindowDragger m_dragger;
};
