// The player end to end: start-up with a fresh HOME, a 16-channel folder
// without tables chosen in the drive tree, the tables built, all channels
// opened into a 4x4 page, playback driven from the bar, a still captured,
// the window closed through the close dialog. Every step is checked against
// what the program shows or writes and leaves a screenshot.

#include <QApplication>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "CSSFFileSite.h"
#include "Configuration.h"
#include "ConversionSource.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OPlayer.h"
#include "PictureCompare.h"
#include "PlayerRun.h"
#include "TestSupport.h"

namespace acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

constexpr int kChannels = 16;
constexpr int kSeconds = 40;

class Acceptance : public PlayerRun
{
protected:
    // Generated once per run into the run's work folder.
    void makeFolder(int channels, int seconds)
    {
        QString error;
        ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/rec"), channels, seconds, m_folder, &error))
            << error.toStdString();
        m_hashes = hashFiles(m_folder.path);
    }

    QString recordingOf(int channel) const
    {
        for (const recgen::FileInfo &f : m_folder.manifest.files)
            if (f.channel == channel)
                return f.path;
        return QString();
    }

    bool allTilesPictured(int tiles) const
    {
        const QList<IDPWidget *> shown = page()->widgets();
        if (shown.size() != tiles)
            return false;
        for (IDPWidget *tile : shown) {
            int date = 0, time = 0;
            if (!tile->getFrameDateAndTime(date, time, 0) || date != 20240315)
                return false;
        }
        return true;
    }

    int speedIndex() const
    {
        int index = -1;
        return page()->getPlaySpeed(index) ? index : -1;
    }

    // The source recordings are as before (new side files may be added).
    void expectSourcesUnchanged()
    {
        const QMap<QString, QByteArray> now = hashFiles(m_folder.path);
        for (auto it = m_hashes.begin(); it != m_hashes.end(); ++it)
            EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
    }

    // Tiles whose picture time runs back by `seconds` within the wait.
    int tilesRunningBack(int seconds, int waitMs)
    {
        const auto timeOf = [](IDPWidget *tile) {
            int date = 0, time = 0;
            tile->getFrameDateAndTime(date, time, 0);
            return QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                             QTime(time / 10000, time / 100 % 100, time % 100));
        };
        QMap<IDPWidget *, QDateTime> from;
        for (IDPWidget *tile : page()->widgets())
            from.insert(tile, timeOf(tile));
        int back = 0;
        waitFor([&] {
            back = 0;
            for (auto it = from.begin(); it != from.end(); ++it) {
                const QDateTime now = timeOf(it.key());
                back += now.isValid() && now <= it.value().addSecs(-seconds) ? 1 : 0;
            }
            return back == from.size();
        }, waitMs);
        return back;
    }

    // The site's own play time of a tile's channel (the tile's picture time
    // lags when the window is busy).
    static QTime sitePlayTime(IDPWidget *tile)
    {
        int date = 0, time = 0;
        tile->getSite(0)->getChannelPlayDateTime(tile->getChannel(0), &date, &time);
        return QTime(time / 10000, time / 100 % 100, time % 100);
    }

    QAction *windowAction(const char *text) const
    {
        for (QAction *a : window()->findChildren<QAction *>())
            if (a->text() == QLatin1String(text))
                return a;
        return nullptr;
    }

    // ffmpeg's frame hashes of a channel's own stream, as the generator wrote it.
    QStringList sourceFrameHashes(const recgen::FileInfo &file) const
    {
        const QString stream = m_work.path() + QStringLiteral("/export_source_%1.h264").arg(file.channel);
        QFile out(stream);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.elementary) != file.elementary.size())
            return {};
        out.close();
        return testsupport::ffmpegFrameHashes({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), stream});
    }

    const recgen::FileInfo *fileOf(int channel) const
    {
        for (const recgen::FileInfo &f : m_folder.manifest.files)
            if (f.channel == channel)
                return &f;
        return nullptr;
    }

    // Index among its channel's video units of the picture the tile's site
    // showed last; -1 when none.
    int shownUnit(IDPWidget *tile) const
    {
        auto *site = dynamic_cast<CSSFFileSite *>(tile->getSite(0));
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, unitTime = 0;
        if (!site || !site->getPlayPosition(&y, &mo, &d, &h, &mi, &sec, &ms, &unitTime))
            return -1;
        int index = 0;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != tile->getChannel(0))
                continue;
            if (u.date == y * 10000 + mo * 100 + d && u.time == h * 10000 + mi * 100 + sec && u.millisecond == ms)
                return index;
            ++index;
        }
        return -1;
    }

    // Index among its channel's video units of the picture the tile paints
    // now, by the time the tile gives for it; -1 when none. (The site's
    // position is that of its furthest channel, which on a loaded machine
    // can be a second away from this tile's.)
    int paintedIndex(IDPWidget *tile) const
    {
        auto *painter = dynamic_cast<NDWidget *>(tile);
        int date = 0, time = 0, millisecond = 0;
        // A picture handed to the tile that no tick has painted is not on
        // screen yet.
        if (!painter || painter->pictureAwaitsTick(0) || !painter->paintedDateAndTime(0, date, time, millisecond))
            return -1;
        int index = 0;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != tile->getChannel(0))
                continue;
            if (u.date == date && u.time == time && u.millisecond == millisecond)
                return index;
            ++index;
        }
        return -1;
    }

    // The picture a paused tile settled on.
    int settledUnit(IDPWidget *tile) const
    {
        int shown = -2, same = 0;
        waitFor([&] {
            const int now = paintedIndex(tile);
            same = now == shown && now >= 0 ? same + 1 : 0;
            shown = now;
            return same >= 20;
        }, 10000);
        return same >= 20 ? shown : -1;
    }

    // The unit whose picture a paused tile shows: of ffmpeg's decode of the
    // units about `near`, the one closest to the painted picture (its frame
    // counter tells neighbours apart). The site's own position is that of its
    // furthest channel, which may be a picture away from this tile's.
    int pictureUnit(IDPWidget *tile, int near)
    {
        QRect area;
        const QImage shown = shownPicture(tile, &area);
        const recgen::FileInfo *file = fileOf(tile->getChannel(0));
        if (!file || area.width() < 32 || area.height() < 32)
            return -1;
        const QString key = file->path + QStringLiteral("@%1x%2").arg(area.width()).arg(area.height());
        if (!m_frames.contains(key))
            m_frames.insert(key, testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), area.size()));
        const QVector<QImage> &frames = m_frames[key];
        // The upper half with the frame counter, clear of the title band and
        // of the playback bar a hovered tile shows at its foot.
        const QRect inner = QRect(QPoint(0, 0), area.size())
                                .adjusted(area.width() / 20, area.height() / 10, -area.width() / 20, -area.height() / 2);
        int best = -1;
        double bestDb = 0;
        for (int i = qMax(0, near - 4); i < qMin(frames.size(), near + 5); ++i) {
            const double db = testsupport::psnr(shown, frames[i], inner);
            if (db > bestDb) {
                bestDb = db;
                best = i;
            }
        }
        if (bestDb <= 23.0) {
            const auto *nd = dynamic_cast<NDWidget *>(tile);
            const QSize stored = nd ? nd->paintedPicture(0).size() : QSize();
            // Far off the site's position, or no unit at all?
            int anywhere = -1;
            double anywhereDb = 0;
            for (int i = 0; i < frames.size(); ++i) {
                const double db = testsupport::psnr(shown, frames[i], inner);
                if (db > anywhereDb) {
                    anywhereDb = db;
                    anywhere = i;
                }
            }
            std::printf("channel %d: no unit about %d matches the tile's picture (best %d, %.1f dB, %d frames;"
                        " best of all %d, %.1f dB; picture %dx%d in %dx%d)\n",
                        tile->getChannel(0), near, best, bestDb, int(frames.size()), anywhere, anywhereDb,
                        stored.width(), stored.height(), area.width(), area.height());
        }
        return bestDb > 23.0 ? best : -1;
    }

    // The unit of the picture a tile paints now, by its pixels: looked for
    // about the unit of the time the tile gives for it (a playing tile may
    // be several pictures behind its site's position on a busy machine).
    int paintedUnit(IDPWidget *tile)
    {
        auto *painter = dynamic_cast<NDWidget *>(tile);
        int date = 0, time = 0, millisecond = 0;
        if (!painter || !painter->paintedDateAndTime(0, date, time, millisecond))
            return -1;
        int index = 0;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != tile->getChannel(0))
                continue;
            if (u.date == date && u.time == time && u.millisecond == millisecond)
                return pictureUnit(tile, index);
            ++index;
        }
        return -1;
    }

    // The picture a paused tile settled on, by its pixels.
    int settledPicture(IDPWidget *tile)
    {
        const int near = settledUnit(tile);
        // The first look has ffmpeg decode the file at the tile's size,
        // which on a busy machine took longer than the whole wait below.
        int unit = pictureUnit(tile, near), same = 0;
        waitFor([&] {
            const int now = pictureUnit(tile, near);
            same = now == unit && now >= 0 ? same + 1 : 0;
            unit = now;
            return same >= 3;
        }, 10000);
        return same >= 3 ? unit : -1;
    }

    void seekByTimeline(const QDateTime &target);
    void exportSelectedToMp4();
    void exportAndCheck(bool avi, bool fromPaused, const QString &step);
    void convertOneChannelFolder();
    void fullRun(const QString &runName);

    GeneratedFolder m_folder;
    QMap<QString, QByteArray> m_hashes;
    QMap<QString, QVector<QImage>> m_frames;  // ffmpeg's decode by file and size
};

void Acceptance::seekByTimeline(const QDateTime &target)
{
    ASSERT_NO_FATAL_FAILURE(clickTimeline(target));
    // Pictures of the target's GOP (one second here), then playing on at x1.
    for (IDPWidget *tile : page()->widgets()) {
        QDateTime shown;
        EXPECT_TRUE(waitFor([&] {
            int date = 0, time = 0;
            if (!tile->getFrameDateAndTime(date, time, 0))
                return false;
            shown = QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                              QTime(time / 10000, time / 100 % 100, time % 100));
            return shown >= target.addSecs(-1) && shown <= target.addSecs(2);
        }, 10000)) << "channel " << tile->getChannel(0) << " shows " << shown.toString(Qt::ISODate).toStdString();
    }
    // The window's time label follows the selected tile within a tick.
    EXPECT_TRUE(waitFor([&] {
        const QDateTime now = pictureTime();
        return now >= target.addSecs(-1)
            && (ui()->lbTime->text() == now.toString(QStringLiteral("hh:mm:ss"))
                || ui()->lbTime->text() == now.addSecs(-1).toString(QStringLiteral("hh:mm:ss")));
    }, 3000)) << ui()->lbTime->text().toStdString();
    const QList<IDPWidget *> tiles = page()->widgets();
    const QList<IDPWidget *> sample{tiles.first(), tiles.value(tiles.size() / 2), tiles.last()};
    QStringList failures;
    // The first look has ffmpeg decode the files, slow on a busy machine:
    // the wait starts after it.
    failures = picturesAgainstFfmpeg(sample, m_folder);
    EXPECT_TRUE(failures.isEmpty()
                || waitFor([&] { return (failures = picturesAgainstFfmpeg(sample, m_folder)).isEmpty(); }, 5000))
        << failures.join(QLatin1Char('\n')).toStdString();
}

void Acceptance::exportSelectedToMp4()
{
    QAction *mp4 = windowAction("Original image recording (MP4)");
    ASSERT_NE(mp4, nullptr);
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    const recgen::FileInfo *file = fileOf(tile->getChannel(0));
    ASSERT_NE(file, nullptr);
    const QString captures = g_configuration.capturepath;
    const QStringList before = QDir(captures).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    mp4->trigger();
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    // Four seconds of the site's own play time; the file starts at the next
    // key frame.
    const auto playTime = [&] { return sitePlayTime(tile); };
    const QTime from = playTime();
    EXPECT_TRUE(waitFor([&] { return from.isValid() && playTime().isValid() && from.secsTo(playTime()) >= 4; }, 15000));
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // Playing: the last picture is the one on the tile at the stop (the
    // site's position may be ahead of it).
    const int shownBeforeStop = paintedUnit(tile);
    mp4->trigger();
    const int shownAfterStop = paintedUnit(tile);
    EXPECT_GE(shownBeforeStop, 0);
    EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Mp4 export success"));
    const QStringList made = newFiles(captures, QStringLiteral("*.mp4"), before);
    ASSERT_EQ(made.size(), 1) << QDir(captures).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QString path = captures + QLatin1Char('/') + made.first();

    const testsupport::VideoProbe probed = testsupport::probeVideo(path);
    EXPECT_EQ(probed.codec, QStringLiteral("h264"));
    EXPECT_GE(probed.frames, 20) << "three to four seconds at 10 pictures a second";
    // The file's pictures are the source's, in order, from one of its key frames.
    const QStringList exported = testsupport::ffmpegFrameHashes({QStringLiteral("-i"), path});
    const QStringList source = sourceFrameHashes(*file);
    ASSERT_EQ(exported.size(), probed.frames);
    const int at = source.indexOf(exported.value(0));
    ASSERT_GE(at, 0) << "the first exported picture is not a source picture";
    QVector<bool> keys;
    for (const recgen::UnitInfo &u : m_folder.manifest.units)
        if (u.video && u.channel == file->channel)
            keys << u.key;
    ASSERT_EQ(keys.size(), source.size());
    EXPECT_TRUE(keys[at]) << "the export starts at unit " << at << ", not a key frame";
    EXPECT_EQ(exported, source.mid(at, exported.size()));
    const int last = at + exported.size() - 1;
    EXPECT_GE(last, shownBeforeStop);
    EXPECT_LE(last, shownAfterStop) << "pictures past the last one shown";
    std::printf("mp4 from the window: %d pictures from unit %d\n", probed.frames, at);
}

// An export of the selected tile, started with the tile's record button and
// stopped with the window's action, from a paused tile (played, paused again,
// stopped) or a playing one. The file holds the picture on the tile at the
// start and those shown after it up to the one shown at the stop: AVI decoded pictures encoded again
// (matched with ffmpeg's decode of the recording outside the time overlay),
// MP4 the recording's own stream from the key frame before the first.
void Acceptance::exportAndCheck(bool avi, bool fromPaused, const QString &step)
{
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    auto *tileWidget = dynamic_cast<NDWidget *>(tile);
    ASSERT_NE(tileWidget, nullptr);
    const recgen::FileInfo *file = fileOf(tile->getChannel(0));
    ASSERT_NE(file, nullptr);
    QAction *stopAction = windowAction(avi ? "Image recording (AVI)" : "Original image recording (MP4)");
    ASSERT_NE(stopAction, nullptr);
    const QString suffix = avi ? QStringLiteral("*.avi") : QStringLiteral("*.mp4");
    const QString captures = g_configuration.capturepath;
    const QStringList before = QDir(captures).entryList({suffix}, QDir::Files);
    int firstFrom = 0, firstTo = 0, lastFrom = 0, lastTo = 0;

    if (fromPaused) {
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_TRUE(page()->isSelectedSitePaused());
        // The file begins with the picture on the tile at the press.
        firstFrom = firstTo = settledPicture(tile);
        ASSERT_GE(firstFrom, 0);
    } else {
        // Playing: the picture on the tile at the press (the site's position
        // may be ahead of it).
        firstFrom = paintedUnit(tile);
        ASSERT_GE(firstFrom, 0);
    }
    if (avi) {
        // The record button of the tile's playback bar, shown by hovering
        // over the tile's lower half.
        QMouseEvent hover(QEvent::MouseMove, QPointF(tileWidget->width() / 2, tileWidget->height() * 3 / 4),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tileWidget, &hover);
        auto *record = tileWidget->findChild<QPushButton *>(QStringLiteral("pbSubExportVideo"));
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(waitFor([&] { return record->isVisible(); }, 5000)) << "no playback bar on the tile";
        QTest::mouseClick(record, Qt::LeftButton);
    } else {
        stopAction->trigger();
    }
    if (!fromPaused)
        firstTo = paintedUnit(tile);
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    screenshot(step + QStringLiteral("_recording"));

    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    if (fromPaused) {
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return shownUnit(tile) >= firstFrom + 25; }, 15000));
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        lastFrom = lastTo = settledPicture(tile);
        screenshot(step + QStringLiteral("_paused"));
        stopAction->trigger();
    } else {
        EXPECT_TRUE(waitFor([&] { return shownUnit(tile) >= firstTo + 25; }, 15000));
        lastFrom = paintedUnit(tile);
        stopAction->trigger();
        lastTo = paintedUnit(tile);
        EXPECT_GE(lastFrom, 0);
    }
    EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), avi ? QStringLiteral("Avi export success") : QStringLiteral("Mp4 export success"));
    const QStringList made = newFiles(captures, suffix, before);
    ASSERT_EQ(made.size(), 1) << QDir(captures).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QString path = captures + QLatin1Char('/') + made.first();
    screenshot(step + QStringLiteral("_stopped"));

    int first = -1, last = -1, count = 0;
    if (avi) {
        const testsupport::VideoProbe probed = testsupport::probeVideo(path);
        EXPECT_EQ(probed.codec, QStringLiteral("mpeg4"));
        // The recording's rate, whatever was played before the press: each
        // picture lasts one frame of it.
        const testsupport::ProcessResult timing = testsupport::runProcess(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=r_frame_rate,duration"), QStringLiteral("-of"),
             QStringLiteral("default=noprint_wrappers=1"), path});
        QMap<QString, QString> stream;
        for (const QString &line : QString::fromUtf8(timing.standardOutput).split('\n', Qt::SkipEmptyParts))
            stream.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).trimmed());
        const std::string rate = stream.value(QStringLiteral("r_frame_rate")).toStdString();
        const double seconds = stream.value(QStringLiteral("duration")).toDouble();
        EXPECT_EQ(rate, "10/1") << timing.standardError.constData();
        EXPECT_NEAR(seconds, probed.frames / 10.0, 0.15) << probed.frames << " pictures";
        QFile aviFile(path);
        ASSERT_TRUE(aviFile.open(QIODevice::ReadOnly));
        QString error;
        const QVector<QImage> written =
            testsupport::decodeWithFfmpeg(aviFile.readAll(), QStringLiteral("avi"), QSize(320, 240), &error);
        const QVector<QImage> source =
            testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), QSize(320, 240), &error);
        ASSERT_FALSE(written.isEmpty()) << error.toStdString();
        ASSERT_FALSE(source.isEmpty()) << error.toStdString();
        EXPECT_EQ(written.size(), probed.frames);
        // Above, below and left of the time overlay (drawn from (100, 100) up).
        const auto db = [&](const QImage &a, const QImage &b) {
            return (testsupport::psnr(a, b, QRect(0, 0, 320, 60)) + testsupport::psnr(a, b, QRect(0, 112, 320, 128))
                    + testsupport::psnr(a, b, QRect(0, 60, 95, 52))) / 3;
        };
        // Each picture is the source's next one: the nearest of the units
        // about its place (the test pattern repeats every 64 pictures).
        QStringList wrong;
        int expected = firstFrom;
        for (int k = 0; k < written.size(); ++k) {
            int best = -1;
            double bestDb = 0;
            for (int i = qMax(0, expected - 16); i < qMin(source.size(), expected + 17); ++i) {
                const double d = db(written[k], source[i]);
                if (d > bestDb) {
                    bestDb = d;
                    best = i;
                }
            }
            if (k == 0)
                first = best;
            if ((k > 0 && best != last + 1) || bestDb < 25.0)
                wrong << QStringLiteral("picture %1 is unit %2 (%3 dB) after unit %4").arg(k).arg(best).arg(bestDb).arg(last);
            last = best;
            expected = best + 1;
        }
        count = written.size();
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
        EXPECT_GE(first, firstFrom);
        EXPECT_LE(first, firstTo) << "the first picture shown after the start is missing";
    } else {
        const QStringList exported = testsupport::ffmpegFrameHashes({QStringLiteral("-i"), path});
        const QStringList source = sourceFrameHashes(*file);
        ASSERT_FALSE(exported.isEmpty());
        QVector<bool> keys;
        for (const recgen::UnitInfo &u : m_folder.manifest.units)
            if (u.video && u.channel == file->channel)
                keys << u.key;
        ASSERT_EQ(keys.size(), source.size());
        const auto keyBefore = [&](int unit) {
            while (unit > 0 && !keys.value(unit))
                --unit;
            return unit;
        };
        first = source.indexOf(exported.first());
        count = exported.size();
        last = first + count - 1;
        EXPECT_GE(first, keyBefore(firstFrom));
        EXPECT_LE(first, keyBefore(firstTo)) << "not from the key frame before the first picture shown";
        EXPECT_TRUE(keys.value(first)) << "the export starts at unit " << first << ", not a key frame";
        EXPECT_EQ(exported, source.mid(first, count)) << "not the recording's pictures in order";
    }
    EXPECT_GE(last, lastFrom);
    EXPECT_LE(last, lastTo) << "pictures past the last one shown";
    std::printf("%s: units %d-%d (%d pictures); shown after the start %d-%d, at the stop %d-%d\n",
                qPrintable(step), first, last, count, firstFrom, firstTo, lastFrom, lastTo);
    if (fromPaused)
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
}

void Acceptance::convertOneChannelFolder()
{
    GeneratedFolder single;
    QString error;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/single"), 1, 4, single, &error, true))
        << error.toStdString();
    ASSERT_EQ(single.manifest.files.size(), 1);
    const recgen::FileInfo &file = single.manifest.files.first();
    const QMap<QString, QByteArray> hashes = hashFiles(single.path);
    const QString avi = conversionOutputPath(file.path);
    QStringList rows;
    bool converted = false;
    dialogtest::whenTopLevelShows(
        "OCDlgAviConvertor",
        [&](QWidget *dialog) {
            // The drive tree loads as it goes: the folder's row once shown.
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("trDriveList"));
            auto *model = tree ? qobject_cast<QFileSystemModel *>(tree->model()) : nullptr;
            if (!model)
                return false;
            const QModelIndex index = model->index(single.path);
            if (!index.isValid())
                return false;
            tree->setCurrentIndex(index);
            tree->scrollTo(index);
            const QRect row = tree->visualRect(index);
            if (!row.isValid() || tree->indexAt(row.center()) != index)
                return false;
            doubleClick(tree->viewport(), row.center());
            auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("twSelectedList"));
            auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pbAviConvert"));
            // The folder's recordings are listed; "Select all" picks them.
            auto *files = dialog->findChild<QTreeWidget *>(QStringLiteral("trFileList"));
            if (!list || !button || !files || !waitFor([&] { return files->topLevelItemCount() == 1; }, 10000))
                return true;
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbFileListSelect")), Qt::LeftButton);
            if (list->topLevelItemCount() != 1)
                return true;
            dialogtest::saveScreenshot(dialog, m_run + QStringLiteral("_12_converter"), QStringLiteral("acceptance"));
            QTest::mouseClick(button, Qt::LeftButton);
            converted = waitFor([&] { return !button->isChecked(); }, 60000);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(1);
            dialogtest::saveScreenshot(dialog, m_run + QStringLiteral("_13_converted"), QStringLiteral("acceptance"));
            static_cast<QDialog *>(dialog)->reject();
            return true;
        },
        [&] { QTest::mouseClick(ui()->pbAviConvertor, Qt::LeftButton); });
    ASSERT_TRUE(converted) << rows.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(rows, QStringList{QStringLiteral("Convert Success")});
    const testsupport::VideoProbe probed = testsupport::probeVideo(avi);
    EXPECT_EQ(probed.frames, file.videoUnits) << avi.toStdString() << " " << probed.codec.toStdString();
    // The recording and its table are as before; only the AVI was added.
    const QMap<QString, QByteArray> after = hashFiles(single.path);
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

void Acceptance::fullRun(const QString &runName)
{
    makeFolder(kChannels, kSeconds);
    ASSERT_NO_FATAL_FAILURE(start(runName));
    screenshot(QStringLiteral("01_started"));

    // ---- The folder: tables are built with progress, then every channel is listed.
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    const bool listed = waitFor([&] { return rowCount() == kChannels && listingDone(); }, 60000);
    screenshot(QStringLiteral("02_listed"));
    ASSERT_TRUE(listed) << rowCount();
    EXPECT_EQ(QDir(m_folder.path).entryList({QStringLiteral("*.ttx")}, QDir::Files).size(), kChannels);
    EXPECT_EQ(ui()->progTTX->value(), ui()->progTTX->maximum());

    // ---- All channels into one page of 4 x 4 tiles with real pictures.
    ASSERT_NO_FATAL_FAILURE(openRow(recordingOf(0), true));
    ASSERT_TRUE(waitFor([&] { return allTilesPictured(kChannels); }, 30000)) << page()->widgets().size();
    QList<int> channels;
    for (IDPWidget *tile : page()->widgets())
        channels << tile->getChannel(0);
    std::sort(channels.begin(), channels.end());
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(channels.value(c, -1), c);
    const auto *firstTile = dynamic_cast<QWidget *>(page()->widgets().first());
    // The tiles grow into their cells and share the room right of the left bar.
    const int room = window()->width() - ui()->wgLeftBar->geometry().right();
    const bool grown = waitFor([&] { return firstTile->width() * 4 * 10 >= room * 9; }, 10000);
    screenshot(QStringLiteral("03_page_4x4"));
    ASSERT_TRUE(grown) << firstTile->width() << " of " << room;
    ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));

    // ---- The bottom bar with the playback bar and the timeline.
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                        10000));
    // The page moves its bottom row of tiles clear of the bar.
    int lowest = 0;
    EXPECT_TRUE(waitFor([&] {
        lowest = 0;
        for (IDPWidget *tile : page()->widgets()) {
            const auto *w = dynamic_cast<QWidget *>(tile);
            lowest = qMax(lowest, w->mapTo(window(), QPoint(0, w->height())).y());
        }
        return lowest <= ui()->wgBottomBar->y();
    }, 10000)) << "tiles reach down to " << lowest << ", the bar starts at " << ui()->wgBottomBar->y();

    // ---- Play 5 s at x1; the time labels follow the picture.
    const QDateTime recordingStart(QDate(2024, 3, 15), QTime(9, 30, 0));
    QDateTime first;
    ASSERT_TRUE(waitFor([&] { return (first = pictureTime()).isValid(); }, 10000));
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= first.addSecs(5); }, 20000))
        << first.toString(Qt::ISODate).toStdString() << " -> " << pictureTime().toString(Qt::ISODate).toStdString();
    ASSERT_TRUE(waitFor([&] {
        const QDateTime now = pictureTime();
        return ui()->lbTime->text() == now.toString(QStringLiteral("hh:mm:ss"))
            || ui()->lbTime->text() == now.addSecs(-1).toString(QStringLiteral("hh:mm:ss"));
    }, 3000)) << ui()->lbTime->text().toStdString();
    screenshot(QStringLiteral("04_playing_x1"));

    // ---- Pause: every tile holds a picture equal to ffmpeg's decode of its unit.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    EXPECT_TRUE(page()->isSelectedSitePaused());
    EXPECT_EQ(ui()->pbPBPauseContinue->toolTip(), QStringLiteral("Play"));
    const QList<IDPWidget *> tiles = page()->widgets();
    QList<IDPWidget *> sample;
    for (int i : {0, 5, 10, 15})
        sample << tiles.value(i);
    QStringList failures;
    // Pictures already on their way may still land just after the pause.
    // The first look has ffmpeg decode the files, slow on a busy machine:
    // the wait starts after it.
    failures = picturesAgainstFfmpeg(sample, m_folder);
    EXPECT_TRUE(failures.isEmpty()
                || waitFor([&] { return (failures = picturesAgainstFfmpeg(sample, m_folder)).isEmpty(); }, 5000))
        << failures.join(QLatin1Char('\n')).toStdString();
    screenshot(QStringLiteral("05_paused"));

    // ---- One frame step forward: a new picture, still paused.
    IDPWidget *selected = selectedTile();
    ASSERT_NE(selected, nullptr);
    const QImage before = tilePicture(selected);
    bool stepped = false;
    for (int press = 0; press < 5 && !stepped; ++press) {
        QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
        stepped = waitFor([&] { return tilePicture(selected) != before; }, 2000);
    }
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(page()->isSelectedSitePaused());
    EXPECT_TRUE(picturesAgainstFfmpeg({selected}, m_folder).isEmpty()
                || waitFor([&] { return picturesAgainstFfmpeg({selected}, m_folder).isEmpty(); }, 5000));
    screenshot(QStringLiteral("06_stepped"));

    // ---- Play x4: the picture time runs four times as fast.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    EXPECT_FALSE(page()->isSelectedSitePaused());
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    EXPECT_EQ(speedIndex(), 10);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x4"));
    const QDateTime atX4 = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= atX4.addSecs(8); }, 10000))
        << atX4.toString(Qt::ISODate).toStdString() << " -> " << pictureTime().toString(Qt::ISODate).toStdString();
    screenshot(QStringLiteral("07_forward_x4"));

    // ---- Reverse x4: down through pause to -4; the picture time runs back.
    const char *const labels[] = {"x2", "x1", "x0", "x-1", "x-2", "x-4"};
    for (const char *label : labels) {
        QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
        EXPECT_EQ(ui()->labelSpeed->text(), QString::fromLatin1(label));
    }
    EXPECT_EQ(speedIndex(), 4);
    // Every tile's pictures running back after a fast-forward is checked on
    // its own (ReverseAfterFastForwardRunsEveryTileBack); here the count.
    const int back = tilesRunningBack(6, 10000);
    screenshot(QStringLiteral("08_reverse_x4"));
    std::printf("reverse x4: %d of %d tiles ran back 6 s\n", back, kChannels);
    EXPECT_GE(pictureTime(), recordingStart);

    // ---- Back to x1, then a click on the timeline 20 s into the recording:
    // every tile shows pictures of that GOP, the time label follows.
    for (int press = 0; press < 4; ++press)
        QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    ASSERT_NO_FATAL_FAILURE(seekByTimeline(recordingStart.addSecs(20)));
    screenshot(QStringLiteral("09_timeline_clicked"));

    // ---- A still of the selected tile through the window's capture
    // action: a full-size JPG of the unit.
    const QString captures = g_configuration.capturepath;
    ASSERT_FALSE(captures.isEmpty());
    ASSERT_TRUE(captures.startsWith(home())) << captures.toStdString();
    const QStringList jpgsBefore = QDir(captures).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    selected = selectedTile();
    ASSERT_NE(selected, nullptr);
    const int channel = selected->getChannel(0);
    QAction *capture = windowAction("Capture");
    ASSERT_NE(capture, nullptr);
    capture->trigger();
    QStringList newJpgs;
    ASSERT_TRUE(waitFor([&] { return !(newJpgs = newFiles(captures, QStringLiteral("*.jpg"), jpgsBefore)).isEmpty(); },
                        10000));
    const QString still = captures + QLatin1Char('/') + newJpgs.first();
    const testsupport::ProcessResult probed = testsupport::runProcess(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), still});
    EXPECT_EQ(probed.standardOutput.trimmed(), QByteArray("mjpeg,320,240")) << probed.standardError.constData();
    {
        // Below the two stamp lines the still is the decoded unit of its second.
        const QImage picture(still);
        int date = 0, time = 0;
        const QStringList parts = newJpgs.first().split(QLatin1Char('_'));
        ASSERT_GE(parts.size(), 3) << newJpgs.first().toStdString();
        date = parts[0].toInt();
        time = parts[1].toInt();
        const recgen::FileInfo *file = nullptr;
        for (const recgen::FileInfo &f : m_folder.manifest.files)
            if (f.channel == channel)
                file = &f;
        ASSERT_NE(file, nullptr);
        QString error;
        const QVector<QImage> decoded =
            testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), QSize(320, 240), &error);
        ASSERT_FALSE(decoded.isEmpty()) << error.toStdString();
        double best = 0;
        int k = 0;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != channel)
                continue;
            if (u.date == date && u.time == time && k < decoded.size())
                best = qMax(best, testsupport::psnr(picture, decoded[k], QRect(0, 100, 320, 140)));
            ++k;
        }
        EXPECT_GT(best, 30.0) << "still " << still.toStdString();

        // Paused, the still is the very picture on the tile: of all the
        // channel's pictures ffmpeg decodes, the closest below the stamp
        // (where the frame counter still shows) is the one the tile shows.
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        auto *site = dynamic_cast<CSSFFileSite *>(selected->getSite(0));
        ASSERT_NE(site, nullptr);
        const auto shownUnit = [&] {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, unitTime = 0;
            if (!site->getPlayPosition(&y, &mo, &d, &h, &mi, &sec, &ms, &unitTime))
                return -1;
            int index = 0;
            for (const recgen::UnitInfo &u : m_folder.manifest.units) {
                if (!u.video || u.channel != channel)
                    continue;
                if (u.date == y * 10000 + mo * 100 + d && u.time == h * 10000 + mi * 100 + sec && u.millisecond == ms)
                    return index;
                ++index;
            }
            return -1;
        };
        int shown = -2, same = 0;
        ASSERT_TRUE(waitFor([&] {
            const int now = shownUnit();
            same = now == shown && now >= 0 ? same + 1 : 0;
            shown = now;
            return same >= 20;
        }, 10000));
        const QStringList pausedBefore = QDir(captures).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        capture->trigger();
        QStringList pausedJpgs;
        ASSERT_TRUE(waitFor([&] { return !(pausedJpgs = newFiles(captures, QStringLiteral("*.jpg"), pausedBefore)).isEmpty(); },
                            10000));
        const QImage pausedStill(captures + QLatin1Char('/') + pausedJpgs.first());
        const auto closestUnit = [&](const QImage &picture, double *bestDb) {
            int closest = -1;
            *bestDb = 0;
            for (int i = 0; i < decoded.size(); ++i) {
                const double db = testsupport::psnr(picture, decoded[i], QRect(0, 88, 320, 152));
                if (db > *bestDb) {
                    *bestDb = db;
                    closest = i;
                }
            }
            return closest;
        };
        double closestDb = 0, onTileDb = 0;
        const int closest = closestUnit(pausedStill, &closestDb);
        // The site's position is that of its furthest channel, which may be
        // a picture away from this tile's: the tile's own picture decides.
        const auto *tileWidget = dynamic_cast<NDWidget *>(selected);
        ASSERT_NE(tileWidget, nullptr);
        const QImage tilePicture = tileWidget->paintedPicture(0).convertToFormat(QImage::Format_RGB32).scaled(
            320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int onTile = closestUnit(tilePicture, &onTileDb);
        EXPECT_EQ(closest, onTile) << "paused still " << pausedJpgs.first().toStdString() << " (" << closestDb
                                   << " dB), tile " << onTileDb << " dB, the site at unit " << shown;
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    }
    screenshot(QStringLiteral("10_captured"));

    // ---- Back to 5 s into the recording: however long the steps above took
    // on a busy machine, the export has seconds of recording left to take
    // (seen: it started 2 s before the end and waited for 4 s of play).
    ASSERT_NO_FATAL_FAILURE(clickTimeline(recordingStart.addSecs(5)));
    selected = selectedTile();
    ASSERT_NE(selected, nullptr);
    QTime playing;
    EXPECT_TRUE(waitFor([&] {
        playing = sitePlayTime(selected);
        return playing.isValid() && playing >= QTime(9, 30, 4) && playing < QTime(9, 30, 20);
    }, 10000)) << playing.toString().toStdString();

    // ---- One channel to MP4 from the window, the same action starting and stopping.
    ASSERT_NO_FATAL_FAILURE(exportSelectedToMp4());
    screenshot(QStringLiteral("11_exported"));

    // ---- The batch converter on a 1-channel folder.
    ASSERT_NO_FATAL_FAILURE(convertOneChannelFolder());

    // ---- Close through the close dialog; the recordings are untouched.
    closeThroughDialog();
    expectSourcesUnchanged();
}

} // namespace

TEST_F(Acceptance, PainterTilesFromFolderToClose)
{
    chooseNormalDisplay();
    fullRun(QStringLiteral("painter"));
    EXPECT_FALSE(g_configuration.specHigh);
}

TEST_F(Acceptance, HighSpecFirstStartFromFolderToClose)
{
    // The first start of the standard (pro) edition turns SPEC_HIGH on: the
    // page asks for OpenGL tiles (painter tiles until those are full tiles).
    fullRun(QStringLiteral("spec_high"));
    EXPECT_TRUE(g_configuration.specHigh);
}

// Reverse play after a fast-forward: every tile's pictures run back (seen
// failing: the tiles keep their last forward picture and read "No Data" at
// the recording's start, while reverse straight from x1 works).
TEST_F(Acceptance, ReverseAfterFastForwardRunsEveryTileBack)
{
    makeFolder(kChannels, kSeconds);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("reverse")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == kChannels && listingDone(); }, 60000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(recordingOf(0), true));
    ASSERT_TRUE(waitFor([&] { return allTilesPictured(kChannels); }, 30000));
    ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    // Play a little, then x2 for a few seconds, then back down to x-4.
    QDateTime t0;
    ASSERT_TRUE(waitFor([&] { return (t0 = pictureTime()).isValid(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= t0.addSecs(2); }, 10000));
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x2"));
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= t0.addSecs(12); }, 15000));
    for (int press = 0; press < 5; ++press)
        QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x-4"));
    const int back = tilesRunningBack(6, 10000);
    screenshot(QStringLiteral("after_x2"));
    EXPECT_EQ(back, kChannels) << "tiles whose pictures ran back";
}

// The window's own controls on a small page, each on its own: a timeline
// click, an MP4 export and the batch converter (also in the full runs).
class WindowControls : public Acceptance
{
protected:
    void SetUp() override
    {
        Acceptance::SetUp();
        chooseNormalDisplay();
    }

    // seconds: the recordings' length.
    void openSmallPage(const QString &runName, int seconds = 30)
    {
        makeFolder(4, seconds);
        ASSERT_NO_FATAL_FAILURE(start(runName));
        ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
        ASSERT_TRUE(waitFor([&] { return rowCount() == 4 && listingDone(); }, 30000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(recordingOf(0), true));
        ASSERT_TRUE(waitFor([&] { return allTilesPictured(4); }, 20000));
        const auto *tile = dynamic_cast<QWidget *>(page()->widgets().first());
        const int room = window()->width() - ui()->wgLeftBar->geometry().right();
        ASSERT_TRUE(waitFor([&] { return tile->width() * 2 * 10 >= room * 9; }, 10000)) << tile->width();
        ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
        if (!window()->slotBottomBarVisible())
            QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                            10000));
    }

    void recordAviAtX2ThenX1();
};

TEST_F(WindowControls, TimelineClickSeeksEveryTile)
{
    ASSERT_NO_FATAL_FAILURE(openSmallPage(QStringLiteral("timeline")));
    // Playing for a while first, as a user would before seeking (a click in
    // the first second after opening was seen to be lost now and then).
    QDateTime t0;
    ASSERT_TRUE(waitFor([&] { return (t0 = pictureTime()).isValid(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= t0.addSecs(2); }, 10000));
    ASSERT_NO_FATAL_FAILURE(seekByTimeline(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 20))));
    screenshot(QStringLiteral("clicked"));
    closeThroughDialog();
}

TEST_F(WindowControls, ExportOneChannelToMp4FromTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(openSmallPage(QStringLiteral("export")));
    ASSERT_NO_FATAL_FAILURE(exportSelectedToMp4());
    screenshot(QStringLiteral("exported"));
    closeThroughDialog();
    expectSourcesUnchanged();
}

// What a user records from a tile, paused or playing, as AVI and MP4 (an
// AVI also paused after fast play): each file holds exactly the pictures
// shown meanwhile, an AVI at the recording's rate.
TEST_F(WindowControls, ExportsFromAPausedAndAPlayingTileHoldThePicturesShown)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")) || !testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffmpeg is needed to read the files back";
    // Long enough that a loaded machine, whose fast play runs on past the
    // waits below, still has 20 pictures at x1 after x2 before the end.
    ASSERT_NO_FATAL_FAILURE(openSmallPage(QStringLiteral("exports"), 45));
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitFor([&] { return shownUnit(tile) >= 10; }, 15000));
    ASSERT_NO_FATAL_FAILURE(exportAndCheck(true, true, QStringLiteral("avi_paused")));
    ASSERT_NO_FATAL_FAILURE(exportAndCheck(false, true, QStringLiteral("mp4_paused")));
    ASSERT_NO_FATAL_FAILURE(exportAndCheck(true, false, QStringLiteral("avi_playing")));
    // Fast forward shows only key frames, one a second here; an AVI started
    // paused after it and played at x1 runs at the recording's rate.
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x4"));
    const QDateTime atX4 = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= atX4.addSecs(6); }, 15000));
    ASSERT_NO_FATAL_FAILURE(exportAndCheck(true, true, QStringLiteral("avi_paused_after_x4")));
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    ASSERT_NO_FATAL_FAILURE(recordAviAtX2ThenX1());
    closeThroughDialog();
    expectSourcesUnchanged();
}

// An AVI recorded from a tile playing at x2 (key frames only), then at x1:
// the file keeps recording time, each key frame standing until the next
// picture's time, at the recording's rate.
void WindowControls::recordAviAtX2ThenX1()
{
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    auto *tileWidget = dynamic_cast<NDWidget *>(tile);
    ASSERT_NE(tileWidget, nullptr);
    const recgen::FileInfo *file = fileOf(tile->getChannel(0));
    ASSERT_NE(file, nullptr);
    QAction *stopAction = windowAction("Image recording (AVI)");
    ASSERT_NE(stopAction, nullptr);
    const QString captures = g_configuration.capturepath;
    const QStringList before = QDir(captures).entryList({QStringLiteral("*.avi")}, QDir::Files);
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    ASSERT_EQ(ui()->labelSpeed->text(), QStringLiteral("x2"));
    const QDateTime atX2 = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() > atX2; }, 10000));
    QMouseEvent hover(QEvent::MouseMove, QPointF(tileWidget->width() / 2, tileWidget->height() * 3 / 4), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tileWidget, &hover);
    auto *record = tileWidget->findChild<QPushButton *>(QStringLiteral("pbSubExportVideo"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(waitFor([&] { return record->isVisible(); }, 5000)) << "no playback bar on the tile";
    const int startedAt = paintedUnit(tile);
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    const QDateTime recording = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= recording.addSecs(3); }, 15000));
    screenshot(QStringLiteral("avi_x2_recording"));
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    ASSERT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    const int atX1 = shownUnit(tile);
    EXPECT_TRUE(waitFor([&] { return shownUnit(tile) >= atX1 + 20; }, 15000));
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    const int lastShown = settledPicture(tile);
    stopAction->trigger();
    screenshot(QStringLiteral("avi_x2_then_x1_stopped"));
    EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Avi export success"));
    const QStringList made = newFiles(captures, QStringLiteral("*.avi"), before);
    ASSERT_EQ(made.size(), 1);
    const QString path = captures + QLatin1Char('/') + made.first();

    const testsupport::ProcessResult timing = testsupport::runProcess(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=r_frame_rate,nb_read_frames"),
         QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    EXPECT_TRUE(timing.standardOutput.contains("r_frame_rate=10/1")) << timing.standardOutput.constData();
    QFile aviFile(path);
    ASSERT_TRUE(aviFile.open(QIODevice::ReadOnly));
    QString error;
    const QVector<QImage> written =
        testsupport::decodeWithFfmpeg(aviFile.readAll(), QStringLiteral("avi"), QSize(320, 240), &error);
    const QVector<QImage> source =
        testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), QSize(320, 240), &error);
    ASSERT_GE(written.size(), 40) << error.toStdString();
    ASSERT_FALSE(source.isEmpty()) << error.toStdString();
    EXPECT_TRUE(timing.standardOutput.contains("nb_read_frames=" + QByteArray::number(written.size())));
    // Above, below and left of the time overlay.
    const auto db = [&](const QImage &a, const QImage &b) {
        return (testsupport::psnr(a, b, QRect(0, 0, 320, 60)) + testsupport::psnr(a, b, QRect(0, 112, 320, 128))
                + testsupport::psnr(a, b, QRect(0, 60, 95, 52))) / 3;
    };
    // Frame k shows the last picture played at or before the time k frames
    // after the first: never a later one, never an earlier one than before.
    const auto unitOf = [&](const QImage &picture, int around) {
        int best = -1;
        double bestDb = 0;
        for (int i = qMax(0, around - 16); i < qMin(source.size(), around + 17); ++i) {
            const double d = db(picture, source[i]);
            if (d > bestDb) {
                bestDb = d;
                best = i;
            }
        }
        return best;
    };
    const int first = unitOf(written[0], startedAt);
    ASSERT_GE(first, 0);
    QStringList wrong;
    int previous = first;
    for (int k = 0; k < written.size(); ++k) {
        const int unit = unitOf(written[k], first + k);
        if (unit > first + k || unit < previous)
            wrong << QStringLiteral("frame %1 shows unit %2").arg(k).arg(unit);
        previous = qMax(previous, unit);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    // As long as the recording it shows: the last picture, at x1, at its time.
    EXPECT_EQ(first + written.size() - 1, lastShown) << "frames " << written.size() << " from unit " << first;
    std::printf("avi_x2_then_x1: units %d-%d in %d pictures, the last shown %d\n", first, previous,
                int(written.size()), lastShown);
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
}

TEST_F(WindowControls, BatchConverterFromTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("converter")));
    ASSERT_NO_FATAL_FAILURE(convertOneChannelFolder());
    closeThroughDialog();
}

// ---- Each language: start with the system language, open, look, close.

class Languages : public Acceptance, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(Languages, StartOpenAndCloseInTheSystemLanguage)
{
    const QString code = QString::fromLatin1(GetParam());
    const struct {
        const char *code;
        QLocale::Language language;
        int setting;
    } table[] = {{"en", QLocale::English, 0}, {"ko", QLocale::Korean, 1}, {"it", QLocale::Italian, 3},
                 {"ja", QLocale::Japanese, 4}};
    const auto *row = std::find_if(std::begin(table), std::end(table),
                                   [&](const auto &r) { return code == QLatin1String(r.code); });
    ASSERT_NE(row, std::end(table));
    makeFolder(4, 3);
    const QLocale saved;
    QLocale::setDefault(QLocale(row->language));
    start(QStringLiteral("language_") + code);
    QLocale::setDefault(saved);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_configuration.language, row->setting);
    const QString expected = translationOf(code, QStringLiteral("File Drive List"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ui()->lbFileDrive->text(), expected);

    chooseFolder(m_folder.path);
    ASSERT_TRUE(waitFor([&] { return rowCount() == 4 && listingDone(); }, 30000)) << rowCount();
    openRow(recordingOf(0), true);
    ASSERT_TRUE(waitFor([&] { return allTilesPictured(4); }, 20000)) << page()->widgets().size();
    const auto *tile = dynamic_cast<QWidget *>(page()->widgets().first());
    const int room = window()->width() - ui()->wgLeftBar->geometry().right();
    ASSERT_TRUE(waitFor([&] { return tile->width() * 2 * 10 >= room * 9; }, 10000)) << tile->width() << " of " << room;
    screenshot(QStringLiteral("page"));
    closeThroughDialog();
    expectSourcesUnchanged();
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, Languages, ::testing::Values("en", "ko", "it", "ja"),
                         [](const auto &info) { return std::string(info.param); });

namespace {

// The first picture each painter tile paints, by its channel.
class FirstTilePaints : public QObject
{
public:
    QMap<int, QImage> pictures;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *tile = qobject_cast<NDWidget *>(watched);
        // The blank picture the last tick took still shows until the tick
        // takes the first real one.
        if (!tile || tile->isNoVideo() || tile->paintsBlank() || pictures.contains(tile->getChannel(0)))
            return false;
        const QImage shown = tile->paintedPicture(0);
        if (!shown.isNull())
            pictures.insert(tile->getChannel(0), shown.convertToFormat(QImage::Format_RGB32));
        return false;
    }
};

} // namespace

// A double-click on a recording in the list starts every tile on its
// channel's first picture, into the page shown at the start and into a new
// tab ("+") alike. Two channels of 25 pictures a second (seen failing: the
// first picture painted lay frames into the recording; in a new tab picture
// 7 came first).
TEST_F(Acceptance, OpeningFromTheListShowsTheRecordingsFirstPicture)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is needed for the reference pictures";
    chooseNormalDisplay();
    constexpr int kChannels = 2;
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = kChannels;
    spec.base.startDate = QDate(2024, 3, 15);
    spec.base.startTime = QTime(9, 30, 0);
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 3000;
    QString error;
    m_folder.path = m_work.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
    m_hashes = hashFiles(m_folder.path);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("first_picture")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == kChannels && listingDone(); }, 30000)) << rowCount();
    for (const bool newTab : {false, true}) {
        const QString step = newTab ? QStringLiteral("into_a_new_tab") : QStringLiteral("into_the_first_page");
        SCOPED_TRACE(step.toStdString());
        if (newTab) {
            OCDisplayFrame *before = page();
            QTest::mouseClick(ui()->pbTabAdd, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return page() != before && page()->widgets().isEmpty(); }, 5000));
        }
        FirstTilePaints painted;
        qApp->installEventFilter(&painted);
        ASSERT_NO_FATAL_FAILURE(openRow(recordingOf(0), true));
        const bool shown = waitFor([&] { return painted.pictures.size() == kChannels; }, 20000);
        qApp->removeEventFilter(&painted);
        ASSERT_TRUE(shown) << painted.pictures.size() << " tiles painted a picture";
        screenshot(QStringLiteral("opened_") + step);

        for (auto it = painted.pictures.cbegin(); it != painted.pictures.cend(); ++it) {
            const int channel = it.key();
            const QImage &picture = it.value();
            const recgen::FileInfo *file = nullptr;
            for (const recgen::FileInfo &f : m_folder.manifest.files)
                if (f.channel == channel && !file)
                    file = &f;
            ASSERT_NE(file, nullptr);
            const QVector<QImage> reference =
                testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), picture.size(), &error);
            ASSERT_GE(reference.size(), 2) << error.toStdString();
            const QRect inner = picture.rect().adjusted(picture.width() / 10, picture.height() / 10,
                                                        -picture.width() / 10, -picture.height() / 10);
            int nearest = -1;
            double best = 0;
            for (int k = 0; k < reference.size(); ++k) {
                const double p = testsupport::psnr(picture, reference[k], inner);
                if (p > best) {
                    best = p;
                    nearest = k;
                }
            }
            if (nearest != 0 || best <= 28.0)
                picture.save(testsupport::binaryDir() + QStringLiteral("/screenshots/acceptance/first_picture_caught_%1_ch%2.png")
                                                             .arg(step)
                                                             .arg(channel));
            EXPECT_EQ(nearest, 0) << "channel " << channel << ": the first picture painted is the recording's picture "
                                  << nearest << " (PSNR " << best << " dB)";
            EXPECT_GT(best, 28.0);
        }
    }
    closeThroughDialog();
    expectSourcesUnchanged();
}

namespace {

// One channel at 29.97 pictures a second, a key frame every 30 pictures,
// recorded as MP4 while the window's playback bar turns the speed up and back.
class Mp4SpeedTurns : public Acceptance, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        Acceptance::SetUp();
        chooseNormalDisplay();
    }

    void makeNtscFolder(int seconds)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 1;
        spec.filesPerChannel = 1;
        spec.ttxVersion = -1;
        spec.base.startDate = QDate(2024, 3, 15);
        spec.base.startTime = QTime(9, 30, 0);
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 30;
        spec.base.video.ntsc = true;
        spec.base.video.gop = 30;
        spec.base.durationMs = seconds * 1000;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        QString error;
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
        m_hashes = hashFiles(m_folder.path);
    }

    struct Packet {
        double pts = -1;
        bool key = false;
        QString hash;
    };
    // ffprobe's view of every video packet of an MP4: time, key flag and
    // the MD5 of its bytes.
    static QVector<Packet> packetsOf(const QString &path, QString *raw = nullptr)
    {
        const testsupport::ProcessResult probed = testsupport::runProcess(
            QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_packets"), QStringLiteral("-show_data_hash"), QStringLiteral("MD5"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,dts_time,flags,data_hash"),
             QStringLiteral("-of"), QStringLiteral("compact=p=0"), path});
        if (raw)
            *raw = QString::fromUtf8(probed.standardOutput);
        QVector<Packet> out;
        for (const QByteArray &line : probed.standardOutput.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            Packet p;
            for (const QByteArray &field : line.trimmed().split('|')) {
                const int eq = field.indexOf('=');
                const QByteArray key = field.left(eq), value = field.mid(eq + 1);
                if (key == "pts_time")
                    p.pts = value.toDouble();
                else if (key == "flags")
                    p.key = value.startsWith('K');
                else if (key == "data_hash")
                    p.hash = QString::fromLatin1(value);
            }
            out << p;
        }
        return out;
    }

    // ffmpeg's own MP4 of the channel's recorded stream: one packet per
    // recorded video unit, in recording order.
    QVector<Packet> recordedPackets(const recgen::FileInfo &file)
    {
        const QString stream = m_work.path() + QStringLiteral("/recorded.h264");
        const QString remux = m_work.path() + QStringLiteral("/recorded.mp4");
        QFile out(stream);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.elementary) != file.elementary.size())
            return {};
        out.close();
        const testsupport::ProcessResult made = testsupport::runProcess(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-r"),
             QStringLiteral("30000/1001"), QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), stream,
             QStringLiteral("-c"), QStringLiteral("copy"), remux});
        EXPECT_TRUE(QFileInfo::exists(remux)) << made.standardError.constData();
        return packetsOf(remux);
    }

    // MP4 recording of the tile (its menu's action) at x1, the playback bar to x2 (or x4) for
    // about five seconds of play and back to x1 for a few, paused, stopped.
    void recordAcrossTurn(int fastPresses);
};

void Mp4SpeedTurns::recordAcrossTurn(int fastPresses)
{
    const QString fast = fastPresses == 1 ? QStringLiteral("x2") : QStringLiteral("x4");
    const QString run = QStringLiteral("mp4_turn_") + fast;
    ASSERT_NO_FATAL_FAILURE(makeNtscFolder(40));
    ASSERT_NO_FATAL_FAILURE(start(run));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(recordingOf(0), true));
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->getChannel(0), 0);
    const recgen::FileInfo *file = fileOf(0);
    ASSERT_NE(file, nullptr);
    QVector<bool> keys;
    for (const recgen::UnitInfo &u : m_folder.manifest.units)
        if (u.video && u.channel == 0)
            keys << u.key;

    // ffmpeg's remux first: a slow machine plays on meanwhile.
    const QVector<Packet> recorded = recordedPackets(*file);
    ASSERT_EQ(recorded.size(), keys.size()) << "ffmpeg's remux does not hold one packet per recorded unit";
    QMap<QString, int> unitOfHash;
    for (int i = 0; i < recorded.size(); ++i)
        unitOfHash.insert(recorded[i].hash, i);
    ASSERT_EQ(unitOfHash.size(), recorded.size()) << "recorded units that are byte-identical";

    QAction *mp4 = windowAction("Original image recording (MP4)");
    ASSERT_NE(mp4, nullptr);
    const QString captures = g_configuration.capturepath;
    const QStringList before = QDir(captures).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // A few pictures before a key frame: the worker has decoded the key
    // frame while the pictures before it are still on their way to the
    // screen (the copy must begin at the key frame before them).
    ASSERT_TRUE(waitFor([&] { return paintedIndex(tile) >= 56; }, 15000));
    const int shownAtPress = paintedIndex(tile);
    mp4->trigger();
    const int shownAfterPress = paintedIndex(tile);
    ASSERT_TRUE(tile->getSite(0)->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return paintedIndex(tile) >= shownAfterPress + 45; }, 15000));

    const int beforeFast = paintedIndex(tile);
    for (int press = 0; press < fastPresses; ++press)
        QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    ASSERT_EQ(ui()->labelSpeed->text(), fast);
    // About five seconds of fast play.
    const QDateTime atFast = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= atFast.addSecs(2 * fastPresses); }, 15000));
    screenshot(QStringLiteral("recording_at_") + fast);
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= atFast.addSecs(5 * 2 * fastPresses); }, 30000));
    for (int press = 0; press < fastPresses; ++press)
        QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    ASSERT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    const int atX1 = shownUnit(tile);
    ASSERT_GE(atX1, 0);
    ASSERT_TRUE(waitFor([&] { return shownUnit(tile) >= atX1 + 90; }, 20000)) << "x1 did not play on after " << fast.toStdString();

    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    const int lastShown = settledUnit(tile);
    ASSERT_GE(lastShown, 0);
    mp4->trigger();
    screenshot(QStringLiteral("stopped_after_") + fast);
    EXPECT_FALSE(tile->getSite(0)->isExporting(0));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Mp4 export success"));
    const QStringList made = newFiles(captures, QStringLiteral("*.mp4"), before);
    ASSERT_EQ(made.size(), 1) << QDir(captures).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QString path = captures + QLatin1Char('/') + made.first();

    QString listing;
    const QVector<Packet> written = packetsOf(path, &listing);
    ASSERT_FALSE(written.isEmpty()) << "ffprobe reads no packet";
    // Each packet by the recorded unit of its bytes.
    QVector<int> units;
    QStringList wrong;
    for (int k = 0; k < written.size(); ++k) {
        const int unit = unitOfHash.value(written[k].hash, -1);
        if (unit < 0)
            wrong << QStringLiteral("packet %1 at %2 s is no recorded unit").arg(k).arg(written[k].pts, 0, 'f', 4);
        else if (!units.isEmpty() && unit <= units.last())
            wrong << QStringLiteral("packet %1 at %2 s is unit %3 again after unit %4")
                         .arg(k)
                         .arg(written[k].pts, 0, 'f', 4)
                         .arg(unit)
                         .arg(units.last());
        if (k > 0 && written[k].pts - written[k - 1].pts < 1001.0 / 30000 - 0.0005)
            wrong << QStringLiteral("packet %1 at %2 s, %3 ms after the one before")
                         .arg(k)
                         .arg(written[k].pts, 0, 'f', 4)
                         .arg((written[k].pts - written[k - 1].pts) * 1000, 0, 'f', 1);
        if (unit >= 0)
            units << unit;
    }
    ASSERT_FALSE(units.isEmpty());
    // Contiguous from the key frame before the picture shown at the press
    // through the last picture shown, but for the pictures fast play passed
    // over: it shows key frames only.
    for (int k = 1; k < units.size(); ++k)
        if (units[k] != units[k - 1] + 1
            && (units[k - 1] < beforeFast || !keys[units[k]] || units[k] > atX1))
            wrong << QStringLiteral("units %1 to %2 are missing (fast play from unit %3 to %4)")
                         .arg(units[k - 1] + 1)
                         .arg(units[k] - 1)
                         .arg(beforeFast)
                         .arg(atX1);
    int leadIn = shownAtPress;
    while (leadIn > 0 && !keys[leadIn])
        --leadIn;
    int leadInLate = shownAfterPress;
    while (leadInLate > 0 && !keys[leadInLate])
        --leadInLate;
    EXPECT_TRUE(keys[units.first()]) << "the file starts at unit " << units.first() << ", not a key frame";
    EXPECT_TRUE(written.first().key);
    EXPECT_TRUE(units.first() >= leadIn && units.first() <= leadInLate)
        << "the file starts at unit " << units.first() << "; the press came at unit " << shownAtPress << "-"
        << shownAfterPress;
    EXPECT_EQ(units.last(), lastShown) << "the last picture shown was unit " << lastShown;
    // Each picture at its recording time after the first.
    for (int k = 1; k < written.size() && k < units.size(); ++k) {
        const double recordedSpan = recorded[units[k]].pts - recorded[units.first()].pts;
        const double writtenSpan = written[k].pts - written.first().pts;
        if (qAbs(recordedSpan - writtenSpan) > 0.002) {
            wrong << QStringLiteral("unit %1 at %2 s in the file, recorded %3 s after the first")
                         .arg(units[k])
                         .arg(writtenSpan, 0, 'f', 4)
                         .arg(recordedSpan, 0, 'f', 4);
            break;
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString() << "\nffprobe:\n"
                                 << listing.toStdString();
    std::printf("mp4 across %s: units %d-%d in %d packets, pressed at %d-%d, fast from %d to %d, last shown %d\n",
                qPrintable(fast), units.first(), units.last(), int(written.size()), shownAtPress, shownAfterPress,
                beforeFast, atX1, lastShown);
    closeThroughDialog();
    expectSourcesUnchanged();
}

} // namespace

// x2 and x4 for a while and back to x1 during a tile's MP4 export: each
// recorded unit once, in rising time, none left out up to the last shown.
TEST_P(Mp4SpeedTurns, TileMp4AcrossASpeedTurnHoldsEachUnitOnceInTime)
{
    recordAcrossTurn(GetParam());
}

INSTANTIATE_TEST_SUITE_P(FastPresses, Mp4SpeedTurns, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 1 ? std::string("X2") : std::string("X4");
                         });

} // namespace acceptance_test
