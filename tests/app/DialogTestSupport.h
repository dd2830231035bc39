#pragma once
// Shared pieces of the dialog tests: a private settings home, the settings
// file as Python's configparser reads it, running modal boxes and
// screenshots.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>


namespace dialogtest {

// The named child widget of `parent` (a test failure when there is none).
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Makes the generated pictures available; false when the build has none.
bool picturesAvailable();

// Settings file contents by "GROUP/KEY" as configparser reads them (raw
// text values); an empty map and a failure message when it cannot be read.
using IniValues = QMap<QString, QString>;
IniValues readIni(const QString &path, QString *error = nullptr);

// Every test gets its own home folder and default settings; the settings
// object, the product names and the edition are restored afterwards.
class SettingsHomeTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home.path(); }
    QString iniPath() const;
    // Sets the edition code (and keeps the rest of the settings).
    void setEdition(int code);
    QByteArray iniBytes() const;

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldXdgConfig;
    int m_oldEdition = 0;
};

// Runs `action` (which opens a modal box) while a timer closes the first
// visible QMessageBox with OK; returns the box's text ("" when none showed).
QString closeNextMessageBox(const std::function<void()> &action);

// Runs `action` while `onDialog` gets the first visible top-level widget of
// type T (checked every few milliseconds, for at most 10 s).
void whenTopLevelShows(const char *className, const std::function<bool(QWidget *)> &onWidget,
                       const std::function<void()> &action);

// Grabs the widget (shown), writes it as <build>/screenshots/<folder>/<name>.png
// and returns the picture.
QImage saveScreenshot(QWidget *widget, const QString &name,
                      const QString &folder = QStringLiteral("dialogs"));

// Processes events until `done` holds or the deadline passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000);

// Number of distinct colours, a cheap check that a picture is not blank.
int distinctColours(const QImage &image);

// WCAG contrast ratio of two colours: 1 (none) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// What `rect` of `image` shows on its ground: the ground is its most
// frequent colour, the ink the colour of two pixels or more that stands out
// most from it (a small text's smoothed strokes reach their ink in a few
// pixels only).
struct Ink {
    QColor ground, ink;
    double ratio = 1;
    QString describe() const;
};
Ink inkOf(const QImage &image, const QRect &rect);

// The style sheets of the four skins the settings offer, by the skin's
// name, as start-up gives them to the window (the part above the marker).
QList<QPair<QString, QString>> skinSheets();

} // namespace dialogtest
