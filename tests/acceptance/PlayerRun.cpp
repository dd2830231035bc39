/*
 * Drives the player's own window with simulated mouse input and reads back what its tiles show,
 * for the acceptance tests built on this fixture. The calls build on each other: the window exists
 * only from start() until TearDown(), a chosen folder fills the file list, and a row opened from
 * that list gives the page of tiles. The picture checks take a tile's pixels through
 * shownPicture() and hold them against ffmpeg's decodes, which stay cached for the life of the
 * fixture. The free functions prepare recordings and compare folders without needing a window.
 */
#include "PlayerRun.h"

#include "OPGLWidget.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QScreen>
#include <QSet>
#include <QTreeView>
#include <QTreeWidget>

#include "Configuration.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OPGLWidget.h"
#include "OPlayer.h"
#include "PictureCompare.h"
#include "TestSupport.h"

namespace acceptance {

// Writes one file per channel. With gop equal to fps (10 and 10) a group of pictures lasts one
// second, and `seconds` = 5 gives files of 5000 ms. out.path is set before writing, so it is
// filled in even when false is returned.
bool generateFolder(const QString &path, int channels, int seconds, GeneratedFolder &out, QString *error,
                    bool withTables)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = channels;
    spec.filesPerChannel = 1;
    if (!withTables)
        spec.ttxVersion = -1;  // tables missing: the player builds them
    spec.base.startDate = QDate(2024, 3, 15);
    spec.base.startTime = QTime(9, 30, 0);
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 10;
    spec.base.video.gop = 10;
    spec.base.durationMs = seconds * 1000;
    out.path = path;
    return recgen::writeFolder(path, spec, out.manifest, error);
}

// Compares bare names, so `before` must hold names without a folder, as entryList() gives them. A
// file that was there before and has been rewritten does not count as new, and subfolders are not
// searched.
QStringList newFiles(const QString &folder, const QString &pattern, const QStringList &before)
{
    QStringList made = QDir(folder).entryList({pattern}, QDir::Files);
    for (const QString &old : before)
        made.removeAll(old);
    return made;
}

// Hidden and system files are included so that a comparison of two results also shows files a
// plain listing leaves out. Keys are relative paths, so copies of a folder in different places
// compare equal.
QMap<QString, QByteArray> hashFiles(const QString &folder)
{
    QMap<QString, QByteArray> hashes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file keeps its place in the map under this text, which no hex digest can
        // equal; leaving it out would look like a deleted file.
        QByteArray digest = "(unreadable)";
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            digest = hash.result().toHex();
        }
        hashes.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return hashes;
}

// The script stops at the first message with this source text and ignores the context it stands
// in, so a text used in several contexts gives the first one's translation. A failed script and an
// empty translation both come back as an empty string.
QString translationOf(const QString &language, const QString &source)
{
    static const char *script = R"(
import sys, xml.etree.ElementTree as ET
for message in ET.parse(sys.argv[1]).getroot().iter('message'):
    if message.findtext('source') == sys.argv[2]:
        sys.stdout.write(message.findtext('translation') or '')
        break
)";
    const QString ts = testsupport::sourceDir() + QStringLiteral("/app/lang/oplayer_len_%1.ts").arg(language);
    const testsupport::ProcessResult r = testsupport::runPython(QString::fromLatin1(script), {ts, source});
    return r.exitCode == 0 ? QString::fromUtf8(r.standardOutput) : QString();
}

void doubleClick(QWidget *widget, const QPoint &at)
{
    // As a mouse sends it: a click, then the second press as a double-click.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// A fixture that overrides this calls it first, as PlayToEnd does, since m_work is checked here
// before recordings are written below it.
void PlayerRun::SetUp()
{
    SettingsHomeTest::SetUp();
    ASSERT_TRUE(m_work.isValid());
    dialogtest::picturesAvailable();
}

// Call it between SetUp() and start(), so that the saved settings are in place before the player
// starts.
void PlayerRun::chooseNormalDisplay()
{
    g_configuration.firstLogin = false;
    g_configuration.specHigh = false;
    g_configuration.save();
}

void PlayerRun::TearDown()
{
    // Assigning an empty StartedPlayer lets go of the window, and pending events run before the
    // base class tears down the settings the player ran with. window() is null from here on.
    m_player = StartedPlayer();
    QApplication::processEvents();
    SettingsHomeTest::TearDown();
}

// A failed ASSERT only leaves this function, not the test that called it. Callers wrap it, and the
// other helpers that assert, in ASSERT_NO_FATAL_FAILURE, or they would go on with a null window.
void PlayerRun::start(const QString &runName)
{
    m_run = runName;
    const QString appDir = testsupport::binaryDir() + QStringLiteral("/app");
    ASSERT_TRUE(QFile::exists(appDir + QStringLiteral("/orva.dat"))) << appDir.toStdString();
    m_player = startPlayer(appDir, false);
    ASSERT_NE(m_player.window, nullptr) << "start-up refused with " << m_player.exitCode;
    ASSERT_TRUE(dialogtest::waitFor([&] { return window()->isVisible(); }, 10000));
    window()->resize(1600, 1000);
    QApplication::processEvents();
}

Ui_OPlayer *PlayerRun::ui() const { return m_player.window->form(); }

// Null while the current tab is not a display page. selectedTile() and pictureTime() use the
// result unchecked, so wait for a page before calling them.
OCDisplayFrame *PlayerRun::page() const
{
    return qobject_cast<OCDisplayFrame *>(ui()->twDisplay->currentWidget());
}

// Returns as soon as the double-click is sent. The caller waits for the listing itself, as
// PlayToEnd does with rowCount() and listingDone().
void PlayerRun::chooseFolder(const QString &folder)
{
    auto *model = qobject_cast<QFileSystemModel *>(ui()->trDriveList->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->index(folder);
    ASSERT_TRUE(index.isValid()) << folder.toStdString();
    ui()->trDriveList->setCurrentIndex(index);
    // The tree loads folders as it goes: wait until the row is on screen.
    QTreeView *tree = ui()->trDriveList;
    // Scrolling is repeated on each try because folders loaded meanwhile can push the row away
    // again. The indexAt() test makes sure that a click at the row's centre lands on this folder
    // and not on a neighbour.
    const bool shown = dialogtest::waitFor([&] {
        tree->scrollTo(index);
        const QRect row = tree->visualRect(index);
        return row.isValid() && tree->viewport()->rect().contains(row.center())
            && tree->indexAt(row.center()) == index;
    }, 10000);
    ASSERT_TRUE(shown) << "the folder's row is not shown: " << folder.toStdString();
    // A user's double-click on the folder's row.
    doubleClick(tree->viewport(), tree->visualRect(index).center());
}

// This says nothing about how many files were listed, so PlayToEnd asks for the expected
// rowCount() along with it.
bool PlayerRun::listingDone() const
{
    // The build button comes back when the listing and any building ended.
    return ui()->pbCreateInxFile->isEnabled() && !ui()->pbCancelInxFile->isEnabled();
}

int PlayerRun::rowCount() const { return ui()->trFileList->topLevelItemCount(); }

// The row is found by file name alone: a recording "/rec/a.b.ext" is looked up as "a.b.ttx",
// whatever its folder. The channel button is clicked first because it decides what the
// double-click opens.
void PlayerRun::openRow(const QString &recording, bool allChannels)
{
    QTest::mouseClick(allChannels ? ui()->pbFileMultiChannel : ui()->pbFileOneChannel, Qt::LeftButton);
    QTreeWidgetItem *row = filelist::findRow(
        ui()->trFileList, QFileInfo(recording).completeBaseName() + QStringLiteral(".ttx"));
    ASSERT_NE(row, nullptr) << recording.toStdString();
    ui()->trFileList->scrollToItem(row);
    ui()->trFileList->setCurrentItem(row);
    // Taken after scrolling, since the rectangle is in viewport coordinates and scrolling moves
    // it.
    const QRect rect = ui()->trFileList->visualItemRect(row);
    doubleClick(ui()->trFileList->viewport(), rect.center());
}

// Waits until the recorded span includes `t`, both ends counting, because a position on the strip
// means nothing before the bars are loaded.
void PlayerRun::clickTimeline(const QDateTime &t)
{
    // The strip follows the selected recording once its bars are loaded.
    QDateTime first, last;
    ASSERT_TRUE(dialogtest::waitFor(
        [&] { return ui()->timetableView->recordSpan(first, last) && first <= t && t <= last; }, 10000))
        << first.toString(Qt::ISODateWithMs).toStdString() << " - " << last.toString(Qt::ISODateWithMs).toStdString();
    QPoint inView;
    ASSERT_TRUE(ui()->timetableView->timeToX(t, inView)) << t.toString(Qt::ISODate).toStdString();
    // The view gives the position in its own viewport, but the click goes to the surrounding
    // widget, so the point is mapped there. Only x carries the time; y is replaced by a row 20
    // pixels above the widget's bottom edge.
    QPoint at = ui()->timetableView->viewport()->mapTo(ui()->wgTimeTable, inView);
    at.setY(ui()->wgTimeTable->height() - 20);
    QTest::mouseClick(ui()->wgTimeTable, Qt::LeftButton, {}, at);
}

IDPWidget *PlayerRun::selectedTile() const
{
    for (IDPWidget *tile : page()->widgets())
        if (tile->isSelected())
            return tile;
    return nullptr;
}

// An invalid QDateTime means that the page had no frame time to give.
QDateTime PlayerRun::pictureTime() const
{
    QDateTime t;
    return page()->getCurrentFrameTime(t) ? t : QDateTime();
}

// For a painter tile this is the picture the tile holds, not a grab of what it drew; use
// shownPicture() to judge the pixels on screen.
QImage PlayerRun::tilePicture(IDPWidget *tile) const
{
    QRect area;
    if (dynamic_cast<OPGLWidget *>(tile))
        return shownPicture(tile, &area);
    auto *painter = dynamic_cast<NDWidget *>(tile);
    return painter ? painter->picture(0) : QImage();
}

// `area` must not be null. For a tile of neither kind the result is a null image and *area stays
// as it was, so callers pass a fresh QRect, whose width of 0 marks the failure.
QImage PlayerRun::shownPicture(IDPWidget *tile, QRect *area) const
{
    // An OpenGL tile keeps its pictures in textures: what its surface drew,
    // where it centres the picture.
    if (auto *gl = dynamic_cast<OPGLWidget *>(tile)) {
        OPGLSurface *surface = gl->surface();
        *area = gl->pictureRect(0);  // the surface fills the tile
        // The frame buffer is in device pixels and pictureRect() in widget units. At a pixel ratio
        // of 2 an 800x600 surface is grabbed as 1600x1200 and has to be scaled back before the
        // area is cut out.
        return surface->grabFramebuffer().scaled(surface->size()).copy(*area);
    }
    auto *painter = dynamic_cast<NDWidget *>(tile);
    if (!painter)
        return QImage();
    *area = painter->pictureRect(0);
    return painter->grab().toImage().copy(*area);
}

// Samples every second pixel of the middle half and keeps the top four bits of each colour
// channel, so slight noise does not count: 0x12 and 0x1f both become 0x10, while 0x20 is another
// colour. A null image yields no colours and so false.
bool PlayerRun::showsAPicture(IDPWidget *tile) const
{
    QRect area;
    const QImage shown = shownPicture(tile, &area);
    QSet<QRgb> colours;
    for (int y = shown.height() / 4; y < shown.height() * 3 / 4; y += 2)
        for (int x = shown.width() / 4; x < shown.width() * 3 / 4; x += 2)
            colours.insert(shown.pixel(x, y) & 0xf0f0f0);
    // Counting colours cannot tell a logo from a recorded picture, so a painter tile is also asked
    // for its state.
    auto *painter = dynamic_cast<NDWidget *>(tile);
    return colours.size() >= 4 && !(painter && (painter->paintsBlank() || painter->isNoVideo()));
}

// Times are whole seconds, so at 10 fps up to ten recorded pictures fit the time a tile reports.
// The tile is compared with each of them and the best match decides; a tile passes if it shows any
// picture of that second.
QStringList PlayerRun::picturesAgainstFfmpeg(const QList<IDPWidget *> &tiles, const GeneratedFolder &folder)
{
    QStringList failures;
    for (IDPWidget *tile : tiles) {
        const int channel = tile->getChannel(0);
        int date = 0, time = 0;
        QRect shown;
        const QImage grabbed = shownPicture(tile, &shown);
        // The time of the picture painted, not of the newest one handed to
        // the tile: on a busy machine the tile may hold a newer one unpainted.
        auto *painted = dynamic_cast<NDWidget *>(tile);
        // The fallback serves tiles that are no painter and painters that have no painted time to
        // report.
        if (!painted || !painted->paintedDateAndTime(0, date, time))
            tile->getFrameDateAndTime(date, time, 0);
        // Also catches tiles for which shownPicture() left the area empty.
        if (shown.width() < 32 || shown.height() < 32) {
            failures << QStringLiteral("channel %1: no picture area").arg(channel);
            continue;
        }
        // The middle of the picture, clear of the bars and the border.
        const QRect middle = QRect(QPoint(0, 0), shown.size()).adjusted(shown.width() / 5, shown.height() / 4,
                                                                       -shown.width() / 5, -shown.height() / 4);
        // Each unit of that second against ffmpeg's decode of its own file,
        // by its place in that file.
        double best = 0;
        bool found = false;
        QMap<int, int> unitsBefore;  // by file
        for (const recgen::UnitInfo &u : folder.manifest.units) {
            if (!u.video || u.channel != channel)
                continue;
            // Counted before the time is checked, so that k is the picture's place in the whole
            // file. At 10 fps the first picture of a file's third second has k = 20 and is
            // compared with decoded[20]; counting only matching units would compare it with
            // decoded[0]. This needs the manifest to list a file's units in decoding order.
            const int k = unitsBefore[u.fileIndex]++;
            if (u.date != date || u.time != time || u.fileIndex < 0 || u.fileIndex >= folder.manifest.files.size())
                continue;
            found = true;
            const recgen::FileInfo &file = folder.manifest.files[u.fileIndex];
            const QString key = file.path + QStringLiteral("@%1x%2").arg(shown.width()).arg(shown.height());
            // The size is part of the key because the decodes are scaled to the tile. An empty
            // result is stored too, so a failed decode is reported once and not tried again for
            // each unit.
            if (!m_decoded.contains(key)) {
                QString error;
                m_decoded.insert(key, testsupport::decodeWithFfmpeg(file.elementary, QStringLiteral("h264"),
                                                                    shown.size(), &error));
                if (m_decoded.value(key).isEmpty())
                    failures << QStringLiteral("ffmpeg: %1").arg(error);
            }
            const QVector<QImage> &decoded = m_decoded[key];
            if (k < decoded.size())
                best = qMax(best, testsupport::psnr(grabbed, decoded[k], middle));
        }
        // Keeps a time that was never recorded for this channel apart from a picture that merely
        // matches badly.
        if (!found) {
            failures << QStringLiteral("channel %1 at %2 %3: no such picture recorded").arg(channel).arg(date).arg(time);
            continue;
        }
        // The OpenGL tiles' texture filtering (software renderer) is further
        // from ffmpeg's bilinear scaling than the painter's.
        const double least = dynamic_cast<OPGLWidget *>(tile) ? 23.0 : 28.0;
        if (best < least)
            failures << QStringLiteral("channel %1 at %2 %3: best PSNR %4 dB").arg(channel).arg(date).arg(time).arg(best);
    }
    return failures;
}

QImage PlayerRun::screenshot(const QString &step)
{
    QImage shot = dialogtest::saveScreenshot(window(), m_run + QLatin1Char('_') + step, QStringLiteral("acceptance"));
    // OpenGL tiles draw their bars inside their own frame buffer, which a
    // widget grab leaves out: the screen shows what the user sees.
    if (!window()->findChildren<OPGLWidget *>().isEmpty() && window()->windowHandle()) {
        // Raised first, with events handled, so that other windows do not cover it in the screen
        // grab.
        window()->raise();
        QApplication::processEvents();
        const QImage onScreen = window()->windowHandle()->screen()->grabWindow(window()->winId()).toImage();
        if (!onScreen.isNull()) {
            shot = onScreen;
            shot.save(testsupport::binaryDir() + QStringLiteral("/screenshots/acceptance/") + m_run + QLatin1Char('_') +
                      step + QStringLiteral(".png"));
        }
    }
    // An EXPECT, so the test goes on after a blank picture and can still report its own findings.
    EXPECT_GT(dialogtest::distinctColours(shot), 16) << step.toStdString() << ": a blank window";
    return shot;
}

// The handler for the dialog is passed together with the action that clicks the close button, so
// it is in place when the dialog shows. The window is only hidden afterwards; m_player holds it
// until TearDown(), which keeps window() usable for the checks below.
void PlayerRun::closeThroughDialog()
{
    bool confirmed = false;
    dialogtest::whenTopLevelShows(
        "OCDlgClose",
        [&](QWidget *dialog) {
            dialogtest::saveScreenshot(dialog, m_run + QStringLiteral("_close_dialog"), QStringLiteral("acceptance"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("pbCloseOk"));
            if (!ok)
                return false;
            confirmed = true;
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        },
        [&] {
            QTest::mouseClick(ui()->pbClose, Qt::LeftButton);
            dialogtest::waitFor([&] { return !window()->isVisible(); }, 15000);
        });
    // With "do not ask" set the window closes without the dialog.
    EXPECT_TRUE(confirmed || g_configuration.closeAsk);
    // The result of the 15 second wait above is not looked at; a window that stayed open is
    // reported here.
    EXPECT_FALSE(window()->isVisible());
}

} // namespace acceptance
