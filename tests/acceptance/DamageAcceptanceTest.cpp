// Damaged recordings through the window: the batch converter keeps an AVI
// on time over a damaged stretch and names it in its row, a stopped
// conversion leaves no AVI behind, and a tile that plays over damage tells
// the user the stretch that was skipped.

#include <algorithm>
#include <cstdlib>
#include <random>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "Configuration.h"
#include "ConversionSource.h"
#include "DateHelpers.h"
#include "DialogTestSupport.h"
#include "IDPWidget.h"
#include "IPlaybackClock.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PictureCompare.h"
#include "PlayerRun.h"
#include "TestSupport.h"

namespace damage_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

// Random bytes over `bytes` bytes of the recording from `at`, as a failing
// disk leaves them.
bool damageAt(const recgen::FileInfo &file, qint64 at, qint64 bytes, QString *error)
{
    recgen::CorruptSpec spec;
    spec.kind = recgen::Corruption::Garbage;
    spec.at = at;
    spec.value = bytes;
    QFile ssf(file.path);
    if (!ssf.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file.path;
        return false;
    }
    QByteArray content = ssf.readAll();
    ssf.close();
    if (!recgen::corrupt(content, file, spec, 1, error))
        return false;
    if (!ssf.open(QIODevice::WriteOnly | QIODevice::Truncate) || ssf.write(content) != content.size()) {
        *error = QStringLiteral("cannot write ") + file.path;
        return false;
    }
    return true;
}

// A stretch at 40 % of the recording's length.
bool damageMiddle(const recgen::FileInfo &file, qint64 bytes, QString *error)
{
    return damageAt(file, file.size * 40 / 100, bytes, error);
}

// Noise over the payload of the recording's first key frame.
bool damageFirstKeyFrame(const recgen::Manifest &manifest, const recgen::FileInfo &file, QString *error)
{
    const recgen::UnitInfo &first = manifest.units[file.unitIndexes.first()];
    return damageAt(file, first.offset + first.length - first.payload.size(), first.payload.size(), error);
}

struct KeyPictureFolder;

class Damage : public PlayerRun
{
protected:
    // Lists `folder` (`rows` recordings), opens `recording` alone in a tile
    // and shows the bottom bar.
    void openTile(const QString &folder, int rows, const QString &recording, IDPWidget **tile);
    // Pauses the page and goes to `at` (2024-01-31) on the timeline.
    void pauseAt(const QTime &at);
    // The clean picture of `rec` the tile shows is nearest to, -1 for none;
    // *psnr how near.
    int shownUnit(IDPWidget *tile, const KeyPictureFolder &rec, double *psnr);

    // Opens the converter from the window, lists `folder` through its drive
    // tree, selects all and presses "AVI Convert". `whileConverting` runs on
    // the open dialog once the conversion runs (a stop, for one); then the
    // batch is waited for and the rows' texts are read.
    void convertFolder(const QString &folder, const QString &step, QStringList &rows,
                       const std::function<void(QWidget *)> &whileConverting = {}, int recordings = 1)
    {
        bool ended = false;
        dialogtest::whenTopLevelShows(
            "OCDlgAviConvertor",
            [&](QWidget *dialog) {
                auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("trDriveList"));
                auto *model = tree ? qobject_cast<QFileSystemModel *>(tree->model()) : nullptr;
                if (!model)
                    return false;
                const QModelIndex index = model->index(folder);
                if (!index.isValid())
                    return false;
                tree->setCurrentIndex(index);
                tree->scrollTo(index);
                const QRect row = tree->visualRect(index);
                if (!row.isValid() || tree->indexAt(row.center()) != index)
                    return false;
                doubleClick(tree->viewport(), row.center());
                auto *files = dialog->findChild<QTreeWidget *>(QStringLiteral("trFileList"));
                auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("twSelectedList"));
                auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pbAviConvert"));
                if (!files || !list || !button || !waitFor([&] { return files->topLevelItemCount() == recordings; }, 10000))
                    return true;
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbFileListSelect")),
                                  Qt::LeftButton);
                QTest::mouseClick(button, Qt::LeftButton);
                if (whileConverting)
                    whileConverting(dialog);
                ended = waitFor([&] { return !button->isChecked(); }, 120000);
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    rows << list->topLevelItem(i)->text(1);
                dialogtest::saveScreenshot(dialog, m_run + QLatin1Char('_') + step, QStringLiteral("acceptance"));
                static_cast<QDialog *>(dialog)->reject();
                return true;
            },
            [&] { QTest::mouseClick(ui()->pbAviConvertor, Qt::LeftButton); });
        ASSERT_TRUE(ended) << rows.join(QStringLiteral(", ")).toStdString();
    }

private:
    QVector<QImage> m_scaled;  // the clean pictures at m_scaledTo
    QSize m_scaledTo;
};

// "Convert Success / damaged data skipped from 09:30:03.9 to 09:30:05.0":
// the two times, in seconds of the day.
bool skippedStretch(const QString &row, double *from, double *to)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^Convert Success damaged data skipped from (\\d\\d):(\\d\\d):(\\d\\d\\.\\d) to (\\d\\d):(\\d\\d):(\\d\\d\\.\\d)$"));
    // The row breaks it into lines that fit its column.
    const QRegularExpressionMatch m = pattern.match(row.simplified());
    if (!m.hasMatch())
        return false;
    *from = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble();
    *to = m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toDouble();
    return true;
}

} // namespace

// A 10 s recording with 8 KiB of random bytes at 40 %: the AVI holds 10 s
// of pictures at the recording's rate (the last picture before the damage
// stands over the lost stretch, so every later one keeps its time), and the
// row says which stretch was skipped. Then, in the same run, a recording
// damaged at its start and two copies of it beside it, and one whose key
// frame in the middle is noise.
TEST_F(Damage, ConversionOverDamagedDataKeepsTimeAndNamesTheStretch)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is needed to read the AVI back";
    GeneratedFolder folder;
    QString error;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/damaged"), 1, 10, folder, &error, true))
        << error.toStdString();
    ASSERT_EQ(folder.manifest.files.size(), 1);
    const recgen::FileInfo &file = folder.manifest.files.first();
    ASSERT_TRUE(damageMiddle(file, 8192, &error)) << error.toStdString();
    const QMap<QString, QByteArray> before = hashFiles(folder.path);

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("damage_convert")));
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(convertFolder(folder.path, QStringLiteral("converted"), rows));
    ASSERT_EQ(rows.size(), 1);
    double from = 0, to = 0;
    ASSERT_TRUE(skippedStretch(rows.first(), &from, &to)) << rows.first().toStdString();
    // Inside the recording (09:30:00 to 09:30:10), a real stretch.
    EXPECT_GT(from, 9 * 3600 + 30 * 60 + 1.0);
    EXPECT_LT(to, 9 * 3600 + 30 * 60 + 10.0);
    EXPECT_GT(to - from, 0.1);

    const QString avi = conversionOutputPath(file.path);
    const testsupport::VideoProbe probed = testsupport::probeVideo(avi);
    // 10 pictures a second for 10 s, none early.
    EXPECT_EQ(probed.frames, file.videoUnits) << avi.toStdString();
    const testsupport::ProcessResult duration = testsupport::runProcess(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", avi});
    EXPECT_NEAR(duration.standardOutput.trimmed().toDouble(), 10.0, 0.15);
    const testsupport::ProcessResult clean =
        testsupport::runProcess(QStringLiteral("ffmpeg"), {"-v", "error", "-xerror", "-i", avi, "-f", "null", "-"});
    EXPECT_EQ(clean.exitCode, 0) << clean.standardError.constData();

    // The recording was only read.
    const QMap<QString, QByteArray> after = hashFiles(folder.path);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // In the same run: a 3 s recording whose first key frame is noise, with
    // two copies of it under other names (same channel, same times). Each
    // AVI holds its own recording once, from the recording's start (the
    // lost first second blank), and each row names the stretch.
    GeneratedFolder copies;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/copies"), 1, 3, copies, &error, true))
        << error.toStdString();
    const recgen::FileInfo &original = copies.manifest.files.first();
    ASSERT_TRUE(damageFirstKeyFrame(copies.manifest, original, &error)) << error.toStdString();
    const QFileInfo recording(original.path);
    QStringList recordings{original.path};
    for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral(" (3)")}) {
        const QString base = recording.path() + QLatin1Char('/') + recording.completeBaseName() + suffix;
        ASSERT_TRUE(QFile::copy(original.path, base + QStringLiteral(".ssf")));
        ASSERT_TRUE(QFile::copy(original.ttxPath, base + QStringLiteral(".ttx")));
        recordings << base + QStringLiteral(".ssf");
    }
    QStringList copyRows;
    ASSERT_NO_FATAL_FAILURE(convertFolder(copies.path, QStringLiteral("copies"), copyRows, {}, 3));
    ASSERT_EQ(copyRows.size(), 3);
    for (const QString &row : copyRows)
        EXPECT_EQ(row.simplified().toStdString(),
                  "Convert Success damaged data skipped from the start of the file to 09:30:01.0");
    for (const QString &path : recordings) {
        const QString copyAvi = conversionOutputPath(path);
        EXPECT_EQ(testsupport::probeVideo(copyAvi).frames, original.videoUnits) << copyAvi.toStdString();
        const testsupport::ProcessResult length = testsupport::runProcess(
            QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=noprint_wrappers=1:nokey=1", copyAvi});
        EXPECT_NEAR(length.standardOutput.trimmed().toDouble(), 3.0, 0.15) << copyAvi.toStdString();
    }

    // In the same run: a 6 s recording whose key frame at 3 s is noise (its
    // length and head whole: only the decoder sees it). The pictures of
    // that second are not written: the last whole one (2.9 s) stands over
    // them, the AVI keeps its 6 s, and the row names the stretch.
    GeneratedFolder keyNoise;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/keynoise"), 1, 6, keyNoise, &error, true))
        << error.toStdString();
    const recgen::FileInfo &noisy = keyNoise.manifest.files.first();
    const std::vector<const recgen::UnitInfo *> pictures = keyNoise.manifest.videoUnitsOf(noisy);
    ASSERT_EQ(pictures.size(), 60u);
    const recgen::UnitInfo &key = *pictures[30];
    ASSERT_TRUE(key.key);
    ASSERT_TRUE(damageAt(noisy, key.offset + key.length - key.payload.size(), key.payload.size(), &error))
        << error.toStdString();
    QStringList noiseRows;
    ASSERT_NO_FATAL_FAILURE(convertFolder(keyNoise.path, QStringLiteral("key_frame_noise"), noiseRows));
    ASSERT_EQ(noiseRows.size(), 1);
    EXPECT_EQ(noiseRows.first().simplified().toStdString(),
              "Convert Success damaged data skipped from 09:30:02.9 to 09:30:04.0");
    const QString noiseAvi = conversionOutputPath(noisy.path);
    EXPECT_EQ(testsupport::probeVideo(noiseAvi).frames, 60) << noiseAvi.toStdString();
    // Grey pictures of the AVI: the repeats are encoded anew, so near, not equal.
    const testsupport::ProcessResult grey = testsupport::runProcess(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-nostdin", "-i", noiseAvi, "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    const int pictureBytes = noisy.width * noisy.height;
    ASSERT_EQ(grey.standardOutput.size(), 60 * pictureBytes);
    const auto apart = [&](int a, int b) {
        const uchar *p = reinterpret_cast<const uchar *>(grey.standardOutput.constData());
        qint64 sum = 0;
        for (int i = 0; i < pictureBytes; ++i)
            sum += std::abs(int(p[a * pictureBytes + i]) - int(p[b * pictureBytes + i]));
        return double(sum) / pictureBytes;
    };
    // Each slot of the lost second is the picture of 2.9 s, not one of its
    // own time: nearer 2.9 s than the picture of 4.0 s, as 3.9 s would not be.
    for (int slot = 30; slot < 40; ++slot)
        EXPECT_LT(2 * apart(slot, 29), apart(slot, 40)) << "slot " << slot;
    closeThroughDialog();
}

// "Convert Stop" while a 60 s recording converts: the row says "Stopped"
// and no AVI (nor its temporary file) is left beside the recording.
TEST_F(Damage, StoppedConversionLeavesNoAvi)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.startDate = QDate(2024, 3, 15);
    spec.base.startTime = QTime(9, 30, 0);
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 60000;
    GeneratedFolder folder;
    folder.path = m_work.path() + QStringLiteral("/long");
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder.path, spec, folder.manifest, &error)) << error.toStdString();
    const QStringList before = QDir(folder.path).entryList(QDir::Files | QDir::Hidden);

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("damage_stop")));
    QStringList rows;
    bool stoppedMidway = false;
    ASSERT_NO_FATAL_FAILURE(convertFolder(folder.path, QStringLiteral("stopped"), rows, [&](QWidget *dialog) {
        auto *activity = dialog->findChild<QProgressBar *>(QStringLiteral("prograssAviConvert2"));
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pbAviConvert"));
        // Pictures are being written when the user stops.
        waitFor([&] { return activity->value() >= 40 || !button->isChecked(); }, 30000);
        stoppedMidway = button->isChecked();
        QTest::mouseClick(button, Qt::LeftButton);
    }));
    ASSERT_TRUE(stoppedMidway) << "the conversion ended before the stop";
    EXPECT_EQ(rows, QStringList{QStringLiteral("Stopped")});
    EXPECT_EQ(QDir(folder.path).entryList(QDir::Files | QDir::Hidden), before);
    closeThroughDialog();
}

// A recording with damage in its middle, played at x1 from its start: play
// goes on past the damage, and the tile's status text names the stretch
// skipped.
TEST_F(Damage, TileTellsTheDamagedStretchItPlaysOver)
{
    GeneratedFolder folder;
    QString error;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/played"), 1, 10, folder, &error, true))
        << error.toStdString();
    const recgen::FileInfo &file = folder.manifest.files.first();
    ASSERT_TRUE(damageMiddle(file, 8192, &error)) << error.toStdString();

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("damage_tile")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(file.path, false));
    ASSERT_TRUE(waitFor([&] { return page() && page()->widgets().size() == 1; }, 20000));
    IDPWidget *tile = page()->widgets().first();
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    // The timeline, shown under the page, draws the recording's minute from
    // its time table, to where its data end.
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                        10000));
    OCTimeTableGraphicsView *timeline = ui()->timetableView;
    const QDateTime minute(QDate(2024, 3, 15), QTime(9, 30), Qt::UTC);
    // To where the last picture's time ends: its time plus the step from
    // the picture before it.
    QDateTime first, last, recorded, lastPicture, previous;
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = folder.manifest.units[i];
        const QDateTime at = toDateTime(u.date, u.time).addMSecs(u.millisecond);
        if (u.video && (!lastPicture.isValid() || at > lastPicture)) {
            previous = lastPicture;
            lastPicture = at;
        }
    }
    recorded = previous.isValid() ? lastPicture.addMSecs(previous.msecsTo(lastPicture)) : lastPicture;
    ASSERT_TRUE(waitFor([&] {
        return timeline->recordSpan(first, last) && first == minute && last == recorded;
    }, 10000)) << first.toString(Qt::ISODateWithMs).toStdString() << " - " << last.toString(Qt::ISODateWithMs).toStdString();
    screenshot(QStringLiteral("01_playing"));

    static const QRegularExpression told(QStringLiteral(
        "^Damaged data skipped from 09:30:0\\d\\.\\d to 09:30:0\\d\\.\\d$"));
    QString text;
    ASSERT_TRUE(waitFor([&] { return told.match(text = tile->getBottomText(0)).hasMatch(); }, 30000))
        << text.toStdString();
    screenshot(QStringLiteral("02_damage_told"));

    // An MP4 export runs when the recording is cut to 80 % under it (at
    // about 8 s): play goes on past the damage, the tile names the file and
    // what became of it, and the export's word follows what it holds. The
    // reader may meet the cut while reading (play ends at the new end, the
    // export says it ended early instead of still claiming to record), or
    // have read the file to its end before it (play goes on to the last
    // picture read, and the export, stopped there, holds them all).
    QAction *mp4 = nullptr;
    for (QAction *a : window()->findChildren<QAction *>())
        if (a->text() == QLatin1String("Original image recording (MP4)"))
            mp4 = a;
    ASSERT_NE(mp4, nullptr);
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    mp4->trigger();
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    {
        QFile ssf(file.path);
        ASSERT_TRUE(ssf.resize(file.size * 80 / 100));
    }
    // Play went on past the damage.
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= QDateTime(QDate(2024, 3, 15), QTime(9, 30, 7)); }, 30000))
        << pictureTime().toString(Qt::ISODate).toStdString();
    const QString cut = QFileInfo(file.path).fileName() + QStringLiteral(" was cut short: the recording ends here");
    const QString cutAfterRead = QFileInfo(file.path).fileName() + QStringLiteral(" was cut short after it was read");
    ASSERT_TRUE(waitFor([&] {
        text = tile->getBottomText(0);
        return text == cut || text == cutAfterRead;
    }, 30000)) << text.toStdString();
    const bool readWhole = text == cutAfterRead;
    // The timeline's bar now ends where the last whole picture left ends
    // (its time plus the step from the one before), not at the minute's end
    // its time table still lists.
    QDateTime dataEnd, wholePicture, before;
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = folder.manifest.units[i];
        const QDateTime at = toDateTime(u.date, u.time).addMSecs(u.millisecond);
        if (u.video && u.offset + u.length <= file.size * 80 / 100 && at > wholePicture) {
            before = wholePicture;
            wholePicture = at;
        }
    }
    dataEnd = before.isValid() ? wholePicture.addMSecs(before.msecsTo(wholePicture)) : wholePicture;
    ASSERT_TRUE(dataEnd.isValid());
    ASSERT_TRUE(waitFor([&] { return timeline->recordSpan(first, last) && last == dataEnd; }, 10000))
        << last.toString(Qt::ISODate).toStdString() << " instead of " << dataEnd.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(first, minute);
    {
        ASSERT_EQ(timeline->records(false).size(), 1);
        const QRectF bar = timeline->records(false).first()->bar;
        // Where the end lies: between the columns of its second and the
        // next, as far as its milliseconds go.
        const QDateTime second = QDateTime::fromSecsSinceEpoch(dataEnd.toSecsSinceEpoch(), Qt::UTC);
        QPoint endAt, nextAt;
        ASSERT_TRUE(timeline->timeToX(second, endAt) && timeline->timeToX(second.addSecs(1), nextAt));
        const double x = endAt.x() + (nextAt.x() - endAt.x()) * double(second.msecsTo(dataEnd)) / 1000.0;
        EXPECT_NEAR(timeline->mapFromScene(bar.topRight()).x(), x, 2) << "the bar is drawn to another end";
    }
    // The export's own message (the time table may be told made again).
    const auto exportMessage = [&] {
        for (const QList<QVariant> &m : messages)
            if (m.at(1).toString().startsWith(QStringLiteral("Mp4 export")))
                return m.at(1).toString();
        return QString();
    };
    const QDateTime secondOfLastPicture = QDateTime::fromSecsSinceEpoch(lastPicture.toSecsSinceEpoch(), Qt::UTC);
    if (!readWhole) {
        QString message;
        ASSERT_TRUE(waitFor([&] { return !(message = exportMessage()).isEmpty(); }, 10000));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Mp4 export ended early\nThe recording was cut short.")))
            << message.toStdString();
        EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
        EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec)) << "the tile still claims to record";
        // Met while reading: nothing after the cut was read, nor played.
        EXPECT_LE(pictureTime(), QDateTime::fromSecsSinceEpoch(wholePicture.toSecsSinceEpoch(), Qt::UTC))
            << pictureTime().toString(Qt::ISODate).toStdString() << ": the file was read past the cut";
        screenshot(QStringLiteral("03_cut_short_told"));
        closeThroughDialog();
        return;
    }
    // Read whole before the cut: play goes on to its last picture (the
    // tile shows ffmpeg's decode of the last unit nearest), and the export
    // with it, until the user stops it.
    ASSERT_TRUE(waitFor([&] { return pictureTime() == secondOfLastPicture; }, 30000))
        << pictureTime().toString(Qt::ISODate).toStdString();
    QVector<QImage> decoded;
    int best = -1;
    ASSERT_TRUE(waitFor([&] {
        QRect area;
        const QImage shown = shownPicture(tile, &area);
        if (area.width() < 32 || area.height() < 32)
            return false;
        if (decoded.isEmpty() || decoded.first().size() != area.size())
            decoded = testsupport::decodeWithFfmpeg(file.elementary, QStringLiteral("h264"), area.size());
        const QRect inner = QRect(QPoint(0, 0), area.size())
                                .adjusted(area.width() / 5, area.height() / 4, -area.width() / 5, -area.height() / 4);
        double bestPsnr = 0;
        for (int k = 0; k < decoded.size(); ++k) {
            const double p = testsupport::psnr(shown, decoded[k], inner);
            if (p > bestPsnr) {
                bestPsnr = p;
                best = k;
            }
        }
        return !decoded.isEmpty() && best == decoded.size() - 1 && bestPsnr > 28;
    }, 30000)) << "the tile shows picture " << best << " of " << decoded.size();
    screenshot(QStringLiteral("03_cut_after_read_told"));
    EXPECT_TRUE(exportMessage().isEmpty()) << exportMessage().toStdString();
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0))) << "the export ended under the cut";
    mp4->trigger();
    QString message;
    ASSERT_TRUE(waitFor([&] { return !(message = exportMessage()).isEmpty(); }, 10000));
    // Success, and the stretch its file holds where the export began
    // inside one: nothing runs to the end of the file.
    const QStringList lines = message.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first().toStdString(), "Mp4 export success") << message.toStdString();
    static const QRegularExpression stretch(QStringLiteral(
        "^damaged data skipped from 09:30:0\\d\\.\\d to 09:30:0\\d\\.\\d$"));
    for (const QString &line : lines.mid(1))
        EXPECT_TRUE(stretch.match(line).hasMatch()) << message.toStdString();
    EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec)) << "the tile still claims to record";
    // The tile still tells the cut.
    EXPECT_EQ(tile->getBottomText(0), cutAfterRead);
    // The file holds every picture from the key frame after the damage
    // (09:30:06) to the recording's last, past the cut, as ffmpeg decodes
    // the clean stream.
    const QStringList made = QDir(g_configuration.capturepath).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(' ').toStdString();
    const QString elementary = m_work.path() + QStringLiteral("/played.h264");
    {
        QFile out(elementary);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file.elementary), file.elementary.size());
    }
    const QStringList clean = testsupport::ffmpegFrameHashes({QStringLiteral("-f"), QStringLiteral("h264"),
                                                              QStringLiteral("-i"), elementary});
    const QStringList held = testsupport::ffmpegFrameHashes(
        {QStringLiteral("-i"), QDir(g_configuration.capturepath).filePath(made.first())});
    int fromSix = 0;
    const QDateTime six(QDate(2024, 3, 15), QTime(9, 30, 6), Qt::UTC);
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = folder.manifest.units[i];
        fromSix += u.video && toDateTime(u.date, u.time).addMSecs(u.millisecond) >= six ? 1 : 0;
    }
    ASSERT_GT(fromSix, 30);
    ASSERT_GE(held.size(), fromSix) << held.size();
    EXPECT_EQ(held.mid(held.size() - fromSix).join(' ').toStdString(),
              clean.mid(clean.size() - fromSix).join(' ').toStdString());
    screenshot(QStringLiteral("04_export_success"));
    closeThroughDialog();
}

// A page of four tiles: a print while it plays holds the picture of the
// press at the recording's size (pdfimages reads the PDF back), and a file
// cut short under a playing channel is told on that tile's bar, with what
// happened whole, while the others play on.
TEST_F(Damage, FourTilesPrintWhilePlayingAndTellAFileCutShort)
{
    GeneratedFolder folder;
    QString error;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/four"), 4, 10, folder, &error, true))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("damage_four")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 4 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.first().path, true));
    ASSERT_TRUE(waitFor([&] { return page() && page()->widgets().size() == 4; }, 20000));
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    screenshot(QStringLiteral("01_four_playing"));

    // Print while playing, without a printer: the PDF in the capture folder.
    if (testsupport::haveProgram(QStringLiteral("pdfimages"))) {
        bool printed = false;
        QDateTime pressed;
        dialogtest::whenTopLevelShows(
            "QPrintPreviewDialog",
            [&](QWidget *dialog) {
                auto *preview = dialog->findChild<QPrintPreviewWidget *>();
                if (!preview || preview->pageCount() < 1)
                    return false;
                // The tile plays on behind the preview.
                waitFor([&] { return pictureTime() >= pressed.addSecs(2); }, 20000);
                dialogtest::saveScreenshot(dialog, m_run + QStringLiteral("_02_print_preview"),
                                           QStringLiteral("acceptance"));
                preview->print();
                printed = true;
                static_cast<QDialog *>(dialog)->reject();
                return true;
            },
            [&] {
                // The display menu's "Print" on the selected tile.
                QAction *print = nullptr;
                for (QAction *a : window()->findChildren<QAction *>())
                    if (a->text() == QLatin1String("Print"))
                        print = a;
                pressed = pictureTime();
                if (print)
                    print->trigger();
            });
        ASSERT_TRUE(printed);
        const QString pdf = window()->lastPrintFile();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(pressed.toString(QStringLiteral("yyyyMMdd_Hmmss")))
                    || QFileInfo(pdf).fileName().startsWith(pressed.addSecs(-1).toString(QStringLiteral("yyyyMMdd_Hmmss"))))
            << pdf.toStdString() << " pressed at " << pressed.toString(Qt::ISODate).toStdString();
        const testsupport::ProcessResult list =
            testsupport::runProcess(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_EQ(list.exitCode, 0);
        const QStringList rows = QString::fromUtf8(list.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(rows.size(), 3) << list.standardOutput.constData();
        const QStringList columns = rows[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns[3].toInt(), 320) << rows[2].toStdString();
        EXPECT_EQ(columns[4].toInt(), 240) << rows[2].toStdString();
    }

    // Channel 2's file cut to half under the playing page.
    IDPWidget *cutTile = nullptr;
    for (IDPWidget *tile : page()->widgets())
        if (tile->getChannel(0) == 1)
            cutTile = tile;
    ASSERT_NE(cutTile, nullptr);
    const recgen::FileInfo *file = nullptr;
    for (const recgen::FileInfo &f : folder.manifest.files)
        if (f.channel == 1)
            file = &f;
    ASSERT_NE(file, nullptr);
    {
        QFile ssf(file->path);
        ASSERT_TRUE(ssf.resize(file->size / 2));
    }
    auto *bar = dynamic_cast<NDWidget *>(cutTile) ? dynamic_cast<NDWidget *>(cutTile)->bottomBar() : nullptr;
    ASSERT_NE(bar, nullptr);
    // Its word follows what the reader had read when the cut came: met
    // while reading, the recording ends there; all of it read ahead of
    // play, the channel plays on to its last picture.
    const QString cut = QFileInfo(file->path).fileName() + QStringLiteral(" was cut short: the recording ends here");
    const QString cutAfterRead = QFileInfo(file->path).fileName() + QStringLiteral(" was cut short after it was read");
    QString text;
    ASSERT_TRUE(waitFor([&] {
        text = cutTile->getBottomText(0);
        return text == cut || text == cutAfterRead;
    }, 30000)) << text.toStdString();
    const bool readWhole = text == cutAfterRead;
    QDateTime lastWhole, lastPicture;
    for (int i : file->unitIndexes) {
        const recgen::UnitInfo &u = folder.manifest.units[i];
        const QDateTime at = toDateTime(u.date, u.time).addMSecs(u.millisecond);
        if (!u.video)
            continue;
        if (!lastPicture.isValid() || at > lastPicture)
            lastPicture = at;
        if (u.offset + u.length <= file->size / 2 && (!lastWhole.isValid() || at > lastWhole))
            lastWhole = at;
    }
    const auto second = [](const QDateTime &t) { return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC); };
    QDateTime shownAt;
    if (readWhole) {
        EXPECT_TRUE(waitFor([&] { return cutTile->getFrameDateTime(shownAt, 0) && shownAt == second(lastPicture); },
                            30000))
            << shownAt.toString(Qt::ISODate).toStdString() << ": the pictures read before the cut do not play";
    } else {
        EXPECT_TRUE(cutTile->getFrameDateTime(shownAt, 0) && shownAt <= second(lastWhole))
            << shownAt.toString(Qt::ISODate).toStdString() << ": the file was read past the cut";
    }
    const QString shown = bar->shownNotice().join(QLatin1Char(' '));
    EXPECT_TRUE(shown.contains(readWhole ? QStringLiteral("was cut short after it was read")
                                         : QStringLiteral("was cut short: the recording ends here")))
        << shown.toStdString();
    screenshot(QStringLiteral("03_four_cut_short_told"));
    closeThroughDialog();
}

namespace {

// One channel of HEVC 320x240 at 15 pictures a second, a key frame every
// 10, in two chained 8 s files from 10:00:00, and 200 noise bytes in the
// middle of the key picture at 10:00:13.333 (picture 200): the decoder only
// logs a value out of range and hands out a picture that is not whole, nor
// are the 9 that refer to it. What a user sees and keeps of it names the
// stretch from the last whole picture (13.266) to the next key frame (14.0).
constexpr int kRefusedKey = 200;
constexpr int kGop = 10;
const char *const kKeyStretch = "damaged data skipped from 10:00:13.2 to 10:00:14.0";

struct KeyPictureFolder {
    GeneratedFolder folder;
    std::vector<const recgen::UnitInfo *> pictures;  // of both files, in time order
};

// Noise over `length` bytes from `from` into the payload of key picture
// `key` (by default the issue's: the decoder logs a value out of range).
bool writeKeyPictureFolder(const QString &path, KeyPictureFolder &out, QString *error, int key = kRefusedKey,
                           int from = 2078, int length = 200, quint32 seed = 4, int gop = kGop)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 2;
    spec.base.durationMs = 8000;
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.cameraName = "Gate";
    spec.base.video.codec = recgen::VideoCodec::HEVC;
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 15;
    spec.base.video.gop = gop;
    out.folder.path = path;
    if (!recgen::writeFolder(path, spec, out.folder.manifest, error))
        return false;
    for (const recgen::FileInfo &f : out.folder.manifest.files) {
        const auto video = out.folder.manifest.videoUnitsOf(f);
        out.pictures.insert(out.pictures.end(), video.begin(), video.end());
    }
    if (out.pictures.size() != 240u || !out.pictures[size_t(key)]->key) {
        *error = QStringLiteral("unexpected recording");
        return false;
    }
    const recgen::UnitInfo &unit = *out.pictures[size_t(key)];
    const recgen::FileInfo &file = out.folder.manifest.files[unit.fileIndex];
    QFile ssf(file.path);
    if (!ssf.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("cannot write ") + file.path;
        return false;
    }
    QByteArray bytes = ssf.readAll();
    const qint64 at = unit.offset + unit.length - unit.payload.size() + from;
    if (unit.payload.size() < from + length) {
        *error = QStringLiteral("key picture too small");
        return false;
    }
    std::mt19937 noise(seed);
    for (int i = 0; i < length; ++i)
        bytes[int(at + i)] = char(noise() & 0xff);
    ssf.seek(0);
    return ssf.write(bytes) == bytes.size();
}

// The clean pictures of both files, ffmpeg's own decode, by picture index.
QVector<QImage> cleanPictures(const KeyPictureFolder &rec, const QSize &size, QString *error)
{
    QVector<QImage> all;
    for (const recgen::FileInfo &f : rec.folder.manifest.files)
        all += testsupport::decodeWithFfmpeg(f.elementary, QStringLiteral("hevc"), size, error);
    return all;
}

} // namespace

void Damage::openTile(const QString &folder, int rows, const QString &recording, IDPWidget **tile)
{
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder));
    ASSERT_TRUE(waitFor([&] { return rowCount() == rows && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(recording, false));
    ASSERT_TRUE(waitFor([&] { return page() && page()->widgets().size() == 1; }, 20000));
    *tile = page()->widgets().first();
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                        10000));
}

void Damage::pauseAt(const QTime &at)
{
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(clickTimeline(QDateTime(QDate(2024, 1, 31), at, Qt::UTC)));
}

int Damage::shownUnit(IDPWidget *tile, const KeyPictureFolder &rec, double *psnr)
{
    QRect area;
    const QImage shown = shownPicture(tile, &area);
    *psnr = 0;
    if (area.width() < 32 || area.height() < 32)
        return -1;
    if (m_scaledTo != area.size()) {
        QString error;
        m_scaledTo = area.size();
        m_scaled = cleanPictures(rec, m_scaledTo, &error);
    }
    const QRect inner = QRect(QPoint(0, 0), area.size())
                            .adjusted(area.width() / 5, area.height() / 4, -area.width() / 5, -area.height() / 4);
    int best = -1;
    for (int k = 0; k < m_scaled.size(); ++k) {
        const double p = testsupport::psnr(shown, m_scaled[k], inner);
        if (p > *psnr) {
            *psnr = p;
            best = k;
        }
    }
    return best;
}

// The HEVC key picture that the decoder logs as damaged, through the
// window: the batch converter's row names the stretch and its AVI holds no
// picture of it but the last whole one standing in; a paused tile stepped
// over it answers every press with a whole picture, none of the stretch,
// and names the stretch on its bar when the step lands past it.
TEST_F(Damage, ARefusedKeyPictureIsConvertedAndSteppedOverAsAStretch)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is needed to read the pictures back";
    KeyPictureFolder rec;
    QString error;
    ASSERT_TRUE(writeKeyPictureFolder(m_work.path() + QStringLiteral("/hevckey"), rec, &error)) << error.toStdString();
    const auto &files = rec.folder.manifest.files;
    ASSERT_EQ(files.size(), 2);

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("hevc_key")));
    QStringList rows;
    ASSERT_NO_FATAL_FAILURE(convertFolder(rec.folder.path, QStringLiteral("01_converted"), rows, {}, 2));
    ASSERT_EQ(rows.size(), 2);
    // The converter lists its rows by name: the second file holds the key.
    EXPECT_EQ(rows[0].simplified(), QStringLiteral("Convert Success"));
    EXPECT_EQ(rows[1].simplified().toStdString(), std::string("Convert Success ") + kKeyStretch);

    // The second file's AVI against ffmpeg's decode of the clean pictures
    // (stamped with camera and time at the top: the middle is compared).
    const QVector<QImage> clean = cleanPictures(rec, QSize(320, 240), &error);
    ASSERT_EQ(clean.size(), 240) << error.toStdString();
    const QString avi = conversionOutputPath(files[1].path);
    const testsupport::ProcessResult decoded = testsupport::runProcess(
        QStringLiteral("ffmpeg"), {"-v", "error", "-nostdin", "-i", avi, "-pix_fmt", "rgba", "-f", "rawvideo", "-"});
    const int bytes = 320 * 240 * 4;
    ASSERT_EQ(decoded.standardOutput.size(), 120 * bytes) << decoded.standardError.constData();
    const QRect middle(64, 60, 192, 120);
    for (int slot = 0; slot < 120; ++slot) {
        const int picture = 120 + slot;
        const QImage got(reinterpret_cast<const uchar *>(decoded.standardOutput.constData()) + slot * bytes, 320,
                         240, QImage::Format_RGBA8888);
        // Inside the stretch the last whole picture (199) stands in.
        const int expected = picture >= kRefusedKey && picture < kRefusedKey + kGop ? kRefusedKey - 1 : picture;
        int best = -1;
        double bestPsnr = 0;
        for (int k = std::max(120, picture - 15); k < std::min(240, picture + 15); ++k) {
            const double p = testsupport::psnr(got.convertToFormat(QImage::Format_RGB32), clean[k], middle);
            if (p > bestPsnr) {
                bestPsnr = p;
                best = k;
            }
        }
        EXPECT_EQ(best, expected) << "AVI slot " << slot << " (" << bestPsnr << " dB)";
        // (The AVI is encoded again: near, not equal.)
        EXPECT_GT(bestPsnr, 24.0) << "AVI slot " << slot << " is no whole picture";
    }

    // A tile, paused at 10:00:12, stepped forward over the stretch.
    IDPWidget *tile = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTile(rec.folder.path, 2, files[0].path, &tile));
    ASSERT_NO_FATAL_FAILURE(pauseAt(QTime(10, 0, 12)));

    // The picture the tile shows: the clean picture it is nearest to.
    const auto shown = [&](double *psnr) { return shownUnit(tile, rec, psnr); };
    double psnr = 0;
    int unit = -1;
    ASSERT_TRUE(waitFor([&] { unit = shown(&psnr); return unit >= 180 && unit < 190 && psnr > 28; }, 20000))
        << "paused at " << unit << " (" << psnr << " dB)";
    screenshot(QStringLiteral("02_paused_before"));

    const QRegularExpression named(QStringLiteral("^") + QString::fromLatin1(kKeyStretch)
                                       .replace(QStringLiteral("damaged"), QStringLiteral("Damaged"))
                                       .replace(QLatin1Char('.'), QStringLiteral("\\.")) + QStringLiteral("$"));
    QStringList shownUnits;
    bool wasNamed = false;
    for (int press = 0; press < 30 && unit < kRefusedKey + kGop + 2; ++press) {
        const int before = unit;
        QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
        // Every press is answered by another picture.
        const bool answered = waitFor([&] { unit = shown(&psnr); return unit != before && psnr > 28; }, 20000);
        shownUnits << QStringLiteral("%1 (%2 dB)").arg(unit).arg(psnr, 0, 'f', 1);
        ASSERT_TRUE(answered) << "press " << press << " after " << before << ": " << shownUnits.join(", ").toStdString();
        EXPECT_TRUE(page()->isSelectedSitePaused());
        EXPECT_GT(unit, before) << shownUnits.join(", ").toStdString();
        EXPECT_TRUE(unit < kRefusedKey || unit >= kRefusedKey + kGop)
            << "a picture of the stretch shown: " << shownUnits.join(", ").toStdString();
        if (before < kRefusedKey && unit >= kRefusedKey) {
            // The step that lands past the stretch names it.
            QString text;
            wasNamed = waitFor([&] { return named.match(text = tile->getBottomText(0)).hasMatch(); }, 5000);
            EXPECT_TRUE(wasNamed) << "the bar reads " << text.toStdString();
            screenshot(QStringLiteral("03_stepped_past"));
        }
    }
    EXPECT_GE(unit, kRefusedKey + kGop + 2) << shownUnits.join(", ").toStdString();
    EXPECT_TRUE(wasNamed);
    screenshot(QStringLiteral("04_stepped_on"));

    // Back before the stretch and over it again, pressed faster than the
    // tile answers: the presses are all answered, and the bar names the
    // stretch again where the steps land past it.
    ASSERT_NO_FATAL_FAILURE(clickTimeline(QDateTime(QDate(2024, 1, 31), QTime(10, 0, 13), Qt::UTC)));
    ASSERT_TRUE(waitFor([&] { unit = shown(&psnr); return unit >= 195 && unit < 200 && psnr > 28; }, 20000))
        << "paused at " << unit << " (" << psnr << " dB)";
    screenshot(QStringLiteral("05_back_before"));
    const int from = unit;
    const int presses = kRefusedKey - from + 2;
    for (int press = 0; press < presses; ++press)
        QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
    // The presses past the pictures before the stretch land on the key
    // frame after it and on.
    const int expectedLast = kRefusedKey + kGop + presses - (kRefusedKey - 1 - from) - 1;
    EXPECT_TRUE(waitFor([&] { unit = shown(&psnr); return unit == expectedLast && psnr > 28; }, 30000))
        << unit << " after " << presses << " presses from " << from;
    QString text;
    EXPECT_TRUE(waitFor([&] { return named.match(text = tile->getBottomText(0)).hasMatch(); }, 5000))
        << "the bar reads " << text.toStdString();
    screenshot(QStringLiteral("06_pressed_past_again"));
    closeThroughDialog();
}

// The last key picture (10:00:15.333, picture 230) refused by the decoder:
// its stretch runs to the end of the data. A paused tile stepped into it
// keeps the last whole picture, shows none of the stretch, and names the
// stretch at the press that meets it.
TEST_F(Damage, AStepIntoAStretchThatRunsToTheEndNamesIt)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is needed to read the pictures back";
    KeyPictureFolder rec;
    QString error;
    // Noise over its slice header.
    ASSERT_TRUE(writeKeyPictureFolder(m_work.path() + QStringLiteral("/hevctail"), rec, &error, 230, 86, 20, 5))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("hevc_tail_key")));
    IDPWidget *tile = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTile(rec.folder.path, 2, rec.folder.manifest.files[1].path, &tile));
    ASSERT_NO_FATAL_FAILURE(pauseAt(QTime(10, 0, 15)));
    const auto shown = [&](double *psnr) { return shownUnit(tile, rec, psnr); };
    double psnr = 0;
    int unit = -1;
    ASSERT_TRUE(waitFor([&] { unit = shown(&psnr); return unit >= 225 && unit < 230 && psnr > 28; }, 20000))
        << "paused at " << unit << " (" << psnr << " dB)";
    QStringList shownUnits;
    for (int press = 0; press < 10 && unit < 229; ++press) {
        const int before = unit;
        QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
        const bool answered = waitFor([&] { unit = shown(&psnr); return unit != before && psnr > 28; }, 20000);
        shownUnits << QString::number(unit);
        ASSERT_TRUE(answered) << "press " << press << " after " << before << ": " << shownUnits.join(", ").toStdString();
        EXPECT_EQ(unit, before + 1);
    }
    ASSERT_EQ(unit, 229);
    screenshot(QStringLiteral("01_before_the_stretch"));
    // Into the stretch: nothing of it comes, the last whole picture stays,
    // and the stretch is named.
    static const QRegularExpression named(
        QStringLiteral("^Damaged data skipped from 10:00:15\\.2 to the end of the file$"));
    QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
    QString text;
    EXPECT_TRUE(waitFor([&] { return named.match(text = tile->getBottomText(0)).hasMatch(); }, 20000))
        << "the bar reads " << text.toStdString();
    unit = shown(&psnr);
    EXPECT_EQ(unit, 229) << psnr << " dB";
    EXPECT_GT(psnr, 28.0);
    screenshot(QStringLiteral("02_stepped_into_the_stretch"));
    closeThroughDialog();
}

// A channel of two chained files whose second's only key frame is
// overwritten, head and all: the second is left out at the open (the tile
// names it), and an export of the channel the user stops says what its file
// holds: success, and the file left out with why. Seen failing: "Mp4 export
// success" alone.
TEST_F(Damage, AnExportOfAChannelWithAFileLeftOutNamesIt)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 2;
    spec.base.durationMs = 3000;
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 10;
    spec.base.video.gop = 30;
    GeneratedFolder rec;
    rec.path = m_work.path() + QStringLiteral("/leftout");
    QString error;
    ASSERT_TRUE(recgen::writeFolder(rec.path, spec, rec.manifest, &error)) << error.toStdString();
    ASSERT_EQ(rec.manifest.files.size(), 2);
    const recgen::FileInfo &last = rec.manifest.files[1];
    const auto video = rec.manifest.videoUnitsOf(last);
    ASSERT_TRUE(video.size() > 1 && video[0]->key);
    ASSERT_EQ(std::count_if(video.begin(), video.end(), [](const recgen::UnitInfo *u) { return u->key; }), 1);
    ASSERT_TRUE(recgen::overwriteUnit(last, *video[0]));
    const QString name = QFileInfo(last.path).fileName();
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("left_out_file")));
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    IDPWidget *tile = nullptr;
    // The damaged recording is not listed.
    ASSERT_NO_FATAL_FAILURE(
        openTile(QFileInfo(rec.manifest.files[0].path).absolutePath(), 1, rec.manifest.files[0].path, &tile));
    QAction *action = nullptr;
    for (QAction *a : window()->findChildren<QAction *>())
        if (a->text() == QLatin1String("Original image recording (MP4)"))
            action = a;
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    ASSERT_TRUE(waitFor([&] { return pictureTime().time() >= QTime(10, 0, 1); }, 30000))
        << pictureTime().toString(Qt::ISODate).toStdString();
    action->trigger();
    QString message;
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant> &m : messages)
            if (m.at(1).toString().startsWith(QStringLiteral("Mp4 export")))
                message = m.at(1).toString();
        return !message.isEmpty();
    }, 30000));
    EXPECT_EQ(message, QStringLiteral("Mp4 export success\n") + name
                           + QStringLiteral(" was left out: its time table cannot be used"));
    // Named at the open as well, and its time is no bar: nothing of it plays.
    const auto named = std::count_if(messages.begin(), messages.end(), [&](const QList<QVariant> &m) {
        return m.at(1).toString() == QStringLiteral("Invalid file.\r\nCh.1: ") + name;
    });
    EXPECT_EQ(named, 1);
    QDateTime latest;
    for (const TIMETABLE_RECORD *run : ui()->timetableView->records(false))
        latest = std::max(latest, run->end);
    ASSERT_TRUE(latest.isValid());
    EXPECT_LE(latest.time(), QTime(10, 0, 3)) << latest.toString(Qt::ISODate).toStdString();
    screenshot(QStringLiteral("01_left_out_named"));
    closeThroughDialog();
}

// A tile's export played over the same key picture: the file leaves out
// (MP4) or stands a picture in for (AVI) the stretch, and the message that
// ends it says so, in the converter's words: at the user's stop, when the
// recording is cut short under it after the stretch, and at a stop inside a
// stretch not yet closed (named from its start to where the export ended).
struct KeyExport {
    const char *name;
    bool avi;
    bool cut;
    bool stopInside = false;
};

void PrintTo(const KeyExport &c, std::ostream *os)
{
    *os << c.name;
}

class KeyPictureExport : public Damage, public ::testing::WithParamInterface<KeyExport> {};

TEST_P(KeyPictureExport, TheExportsMessageNamesTheStretchItsFileHolds)
{
    const bool avi = GetParam().avi;
    const bool cut = GetParam().cut;
    const bool inside = GetParam().stopInside;
    KeyPictureFolder rec;
    QString error;
    // Cut short: the key picture at 10:00:04.0 (60) refused in the first
    // file, the second file cut to half while play is far from it (the
    // reader has not read it yet). Stopped inside: the same key picture,
    // a key frame every 60 (its stretch runs to 10:00:08.0).
    if (cut || inside)
        ASSERT_TRUE(writeKeyPictureFolder(m_work.path() + QStringLiteral("/hevckey"), rec, &error, 60, 86, 20, 5,
                                          inside ? 60 : kGop))
            << error.toStdString();
    else
        ASSERT_TRUE(writeKeyPictureFolder(m_work.path() + QStringLiteral("/hevckey"), rec, &error))
            << error.toStdString();
    const std::string stretch = cut ? "damaged data skipped from 10:00:03.9 to 10:00:04.6" : kKeyStretch;
    const QTime from = cut ? QTime(10, 0, 3) : inside ? QTime(10, 0, 2) : QTime(10, 0, 11);
    const QTime past = cut ? QTime(10, 0, 5) : QTime(10, 0, 15);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("hevc_key_") + QString::fromLatin1(GetParam().name).toLower()));
    IDPWidget *tile = nullptr;
    ASSERT_NO_FATAL_FAILURE(openTile(rec.folder.path, 2, rec.folder.manifest.files[0].path, &tile));
    // From two seconds before the stretch at x1 to past it.
    ASSERT_NO_FATAL_FAILURE(clickTimeline(QDateTime(QDate(2024, 1, 31), from, Qt::UTC)));
    ASSERT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime();
        return t.isValid() && t.time() >= from && t.time() < from.addSecs(2);
    }, 20000)) << pictureTime().toString(Qt::ISODate).toStdString();
    QAction *action = nullptr;
    const QLatin1String text = avi ? QLatin1String("Image recording (AVI)") : QLatin1String("Original image recording (MP4)");
    for (QAction *a : window()->findChildren<QAction *>())
        if (a->text() == text)
            action = a;
    ASSERT_NE(action, nullptr);
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    action->trigger();
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    if (inside) {
        // The site's clock well inside the stretch (the tile stands on the
        // last whole picture meanwhile): the export is stopped there.
        const auto *clock = dynamic_cast<const IPlaybackClock *>(tile->getSite(0));
        ASSERT_NE(clock, nullptr);
        const boost::posix_time::ptime inStretch(boost::gregorian::date(2024, 1, 31),
                                                 boost::posix_time::time_duration(10, 0, 5, 500000));
        ASSERT_TRUE(waitFor([&] {
            const boost::posix_time::ptime now = clock->getClock();
            return !now.is_special() && now >= inStretch;
        }, 30000));
        ASSERT_LT(pictureTime().time(), QTime(10, 0, 4)) << "the stretch ended before the stop";
    } else {
        ASSERT_TRUE(waitFor([&] { return pictureTime().time() >= past; }, 30000))
            << pictureTime().toString(Qt::ISODate).toStdString();
    }
    const recgen::FileInfo &second = rec.folder.manifest.files[1];
    if (cut) {
        // Play reaches the cut and the export ends.
        QFile ssf(second.path);
        ASSERT_TRUE(ssf.resize(second.size / 2));
    } else {
        action->trigger();
    }
    const std::string kind = avi ? "Avi" : "Mp4";
    // The export's own message (a cut also has the time table made again).
    QString message;
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant> &m : messages)
            if (m.at(1).toString().startsWith(QString::fromStdString(kind + " export")))
                message = m.at(1).toString();
        return !message.isEmpty();
    }, 30000));
    if (cut) {
        // Then the file it kept, and the stretch it holds (not the cut,
        // which reads as damage to the end of the file).
        const QStringList lines = message.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4) << message.toStdString();
        EXPECT_EQ(lines[0].toStdString(), kind + " export ended early");
        EXPECT_EQ(lines[1], QStringLiteral("The recording was cut short."));
        EXPECT_TRUE(lines[2].endsWith(avi ? QStringLiteral(".avi") : QStringLiteral(".mp4"))) << message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lines[2])) << message.toStdString();
        EXPECT_EQ(lines[3].toStdString(), stretch);
    } else if (inside) {
        // From the last whole picture to the last picture lost before the
        // stop, inside the stretch (10:00:04.0 to 10:00:08.0).
        static const QRegularExpression named(QStringLiteral(
            "^(Avi|Mp4) export success\ndamaged data skipped from 10:00:03\\.9 to 10:00:0[4-7]\\.\\d$"));
        EXPECT_TRUE(named.match(message).hasMatch()) << message.toStdString();
        EXPECT_TRUE(message.startsWith(QString::fromStdString(kind))) << message.toStdString();
    } else
        EXPECT_EQ(message.toStdString(), kind + " export success\n" + stretch);
    screenshot(QStringLiteral("01_export_told"));
    if (inside) {
        // The tile names the stretch whole once play is past it.
        static const QRegularExpression whole(
            QStringLiteral("^Damaged data skipped from 10:00:03\\.9 to 10:00:08\\.0$"));
        QString text;
        EXPECT_TRUE(waitFor([&] { return whole.match(text = tile->getBottomText(0)).hasMatch(); }, 30000))
            << "the bar reads " << text.toStdString();
    }
    // The box the user reads.
    QWidget *box = nullptr;
    EXPECT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("OCMsgBox"))
                box = w;
        return box != nullptr;
    }, 10000));
    if (box)
        dialogtest::saveScreenshot(box, m_run + QStringLiteral("_02_message"), QStringLiteral("acceptance"));
    closeThroughDialog();
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyPictureExport,
                         ::testing::Values(KeyExport{"Mp4", false, false}, KeyExport{"Avi", true, false},
                                           KeyExport{"Mp4CutShort", false, true},
                                           KeyExport{"AviCutShort", true, true},
                                           KeyExport{"Mp4StoppedInside", false, false, true},
                                           KeyExport{"AviStoppedInside", true, false, true}),
                         [](const ::testing::TestParamInfo<KeyExport> &info) { return std::string(info.param.name); });

} // namespace damage_acceptance_test
