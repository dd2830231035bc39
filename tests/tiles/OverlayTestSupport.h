#pragma once
// Shared pieces of the overlay tests: a fixture that restores the settings
// the overlays read and fails on any failed connection by name, the picture
// checks (skipped while the generated pictures are not linked in), and the
// screenshot folder.

#include <gtest/gtest.h>

#include <QEvent>
#include <QIcon>
#include <QPoint>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace overlaytest {

// Registers the generated pictures once, when they are linked in.
void initResources();
// Whether the generated pictures are linked into this test program.
bool resourcesLinked();
// Whether `icon` shows the picture at `path` (compared at `size`).
bool showsPicture(const QIcon &icon, const QString &path, QSize size = QSize(32, 32));
// Turns on the site name, channel title and both bands of the tile bars.
void showBarTextsAndBands();
// Pixels of exactly `colour` inside `rect`.
int countPixels(const QImage &image, const QRect &rect, QRgb colour);
// Sends a left-button mouse event straight to `widget`; `buttons` are the
// buttons held after it (a move carries them too).
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons);
// Writes a PNG of `widget` to the build folder's screenshots and returns its path.
QString saveScreenshot(QWidget *widget, const QString &name);
// Creates the main database of the current database context with the rows
// the grid text tests write to: channels 5 ('gate', brightness 70,
// select_area 'old') and 6 ('door', 50, nickname 'n', 'other') of site 7,
// and the remote channel 1000001 ('r', 'old'). Returns its path.
QString makeGridDatabase();
QString saveScreenshot(const QImage &image, const QString &name);

// Restores every setting the overlays read, and catches "QObject::connect"
// warnings (a slot or signal name the receiver does not have).
class OverlayTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    struct Saved;
    Saved *m_saved = nullptr;
};

// Warnings about connections since the fixture started.
QStringList connectWarnings();

} // namespace overlaytest

// Skips the rest of a test while the picture at `path` is not built in.
#define SKIP_WITHOUT_PICTURE(path)                                                                 \
    do {                                                                                           \
        if (!QFile::exists(path))                                                                  \
            GTEST_SKIP() << "picture " << qPrintable(QString(path))                                \
                         << " is not built in (generated pictures not linked)";                    \
    } while (0)
