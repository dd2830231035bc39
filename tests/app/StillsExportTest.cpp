// Stills, printing and export from the real main window, on a page playing a
// generated recording through the real file site. What the window writes is
// checked with ffmpeg/ffprobe and pdftoppm, never with our own readers.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cmath>
#include <functional>
#include <memory>

#include <sys/resource.h>

#include "CSSFFileSite.h"
#include "CaptureFiles.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "OCDlgCaptureMasking.h"
#include "OCScreenBottomMenu.h"
#include "OPlayer.h"
#include "RecGen.h"
#include "TestSupport.h"

namespace stills_export_test {

using namespace dialogtest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
// First row below a still's stamp: it still holds the lower half of the
// picture's frame counter, which tells neighbouring pictures apart where
// the rest of the picture barely moves (JPEG noise is as large).
constexpr int kBelowStamp = 88;

QStringList args(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *a : list)
        out << QString::fromLatin1(a);
    return out;
}

// Every decoded picture of `input` as RGBA, by ffmpeg.
QByteArray ffmpegPictures(const QStringList &input)
{
    QStringList a = args({"-v", "error"});
    a << input << args({"-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    const testsupport::ProcessResult r = testsupport::runProcess(QStringLiteral("ffmpeg"), a);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return r.standardOutput;
}

// PSNR of two RGBA pictures of the window size over the rows [top, bottom)
// and the columns [left, right).
double psnr(const uchar *a, const uchar *b, int top, int bottom, int left = 0, int right = kWidth)
{
    double sum = 0;
    qint64 n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = a[(y * kWidth + x) * 4 + c] - b[(y * kWidth + x) * 4 + c];
                sum += d * d;
                ++n;
            }
    const double mse = sum / double(n);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The source picture in [from, to) an exported picture is closest to, and
// how close: compared outside the time overlay an export draws (from
// (100, 100) up), above and below its rows, then left of it.
struct SourceMatch {
    int index = -1;
    double psnr = 0;
};

SourceMatch closestSourcePicture(const uchar *written, const QByteArray &source, int from, int to)
{
    const int frameBytes = kWidth * kHeight * 4;
    const auto *pictures = reinterpret_cast<const uchar *>(source.constData());
    SourceMatch best;
    for (int i = qMax(0, from); i < qMin(to, int(source.size() / frameBytes)); ++i) {
        const uchar *p = pictures + qint64(i) * frameBytes;
        const double db = (psnr(written, p, 0, 60) + psnr(written, p, 112, kHeight) + psnr(written, p, 60, 112, 0, 95)) / 3;
        if (db > best.psnr)
            best = {i, db};
    }
    return best;
}

class StillsExport : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        if (!testsupport::haveProgram(QStringLiteral("ffmpeg")) || !testsupport::haveProgram(QStringLiteral("ffprobe")))
            GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(m_dir.isValid());
        picturesAvailable();
        savedCapturePath = g_configuration.capturepath;
    }

    void TearDown() override
    {
        window.reset();
        g_configuration.capturepath = savedCapturePath;
        SettingsHomeTest::TearDown();
    }

    QString recordingFolder() const { return m_dir.path() + QStringLiteral("/rec"); }
    QString captureFolder() const { return m_dir.path() + QStringLiteral("/made/on/demand"); }

    // The window with a generated recording playing in one tile of its page.
    void openPlayingWindow(const QTime &start = QTime(12, 0, 0), int durationMs = 20000)
    {
        recgen::FolderSpec spec;
        spec.channels = 1;
        spec.base.video.width = kWidth;
        spec.base.video.height = kHeight;
        spec.base.video.fps = 20;
        spec.base.video.gop = 10;
        spec.base.startTime = start;
        spec.base.durationMs = durationMs;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(recordingFolder(), spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 1);
        sourceStream = m_dir.path() + QStringLiteral("/source.h264");
        QFile out(sourceStream);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(manifest.files[0].elementary);
        out.close();

        window = std::make_unique<OPlayer>(nullptr);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        // The window reloads the settings now and then: the folder is stored.
        g_configuration.capturepath = captureFolder();
        ASSERT_TRUE(g_configuration.save());
        page = qobject_cast<OCDisplayFrame *>(window->form()->twDisplay->currentWidget());
        ASSERT_NE(page, nullptr);
        page->openFileCameras(1, QPoint(-1, -1), recordingFolder(), QDateTime(), 1, QString(), QString());
        ASSERT_EQ(page->widgets().size(), 1);
        tile = page->widgets().first();
        page->selectWidget(tile);
        ASSERT_TRUE(waitFor([&] { return !tile->getBottomText(OCScreenBottomMenu::Resolution).isEmpty(); }, 20000))
            << "no picture reached the tile";
    }

    QTime sitePlayTime()
    {
        int date = 0, time = 0;
        if (!tile->getSite(0)->getChannelPlayDateTime(tile->getChannel(0), &date, &time))
            return QTime();
        return QTime(time / 10000, time / 100 % 100, time % 100);
    }

    // Index among the video units of the picture the site presented last
    // (the one on the tile); -1 when it has none.
    int presentedUnit()
    {
        auto *site = dynamic_cast<CSSFFileSite *>(tile->getSite(0));
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, unit = 0;
        if (!site || !site->getPlayPosition(&y, &mo, &d, &h, &mi, &sec, &ms, &unit))
            return -1;
        int index = 0;
        for (const recgen::UnitInfo &u : manifest.units) {
            if (!u.video)
                continue;
            if (u.date == y * 10000 + mo * 100 + d && u.time == h * 10000 + mi * 100 + sec && u.millisecond == ms)
                return index;
            ++index;
        }
        return -1;
    }

    // Index among the video units of the picture the tile paints now, by
    // the time it gives for it; -1 when none, or while its newest picture
    // still waits for the tick that paints it (no one has seen it yet).
    int paintedUnit()
    {
        auto *painter = dynamic_cast<NDWidget *>(tile);
        int date = 0, time = 0, millisecond = 0;
        if (!painter || painter->pictureAwaitsTick(0) || !painter->paintedDateAndTime(0, date, time, millisecond))
            return -1;
        int index = 0;
        for (const recgen::UnitInfo &u : manifest.units) {
            if (!u.video)
                continue;
            if (u.date == date && u.time == time && u.millisecond == millisecond)
                return index;
            ++index;
        }
        return -1;
    }

    // Waits until the tile's picture stays put (paused, stepped) and returns it.
    int settledUnit()
    {
        int last = -2;
        int same = 0;
        waitFor([&] {
            QApplication::processEvents();
            const int now = presentedUnit();
            same = now == last && now >= 0 ? same + 1 : 0;
            last = now;
            return same >= 20;
        }, 20000);
        return same >= 20 ? last : -1;
    }

    // The video unit whose picture ffmpeg decodes closest to the still,
    // below its stamp; its PSNR and the next best one's.
    int unitOfStill(const QString &jpg, double *bestPsnr, double *secondPsnr)
    {
        const QByteArray still = ffmpegPictures({QStringLiteral("-i"), jpg});
        EXPECT_EQ(still.size(), kWidth * kHeight * 4) << "not a full-size picture";
        if (decodedSource.isEmpty())
            decodedSource = ffmpegPictures({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
        const int frameBytes = kWidth * kHeight * 4;
        if (still.size() != frameBytes)
            return -1;
        const auto *s = reinterpret_cast<const uchar *>(still.constData());
        const auto *d = reinterpret_cast<const uchar *>(decodedSource.constData());
        int best = -1;
        *bestPsnr = 0;
        *secondPsnr = 0;
        for (int i = 0; i < decodedSource.size() / frameBytes; ++i) {
            const double p = psnr(s, d + i * frameBytes, kBelowStamp, kHeight);
            if (p > *bestPsnr) {
                *secondPsnr = *bestPsnr;
                *bestPsnr = p;
                best = i;
            } else if (p > *secondPsnr) {
                *secondPsnr = p;
            }
        }
        return best;
    }

    QAction *action(const char *text)
    {
        for (QAction *a : window->findChildren<QAction *>())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        return nullptr;
    }

    // Exports while the picture time moves on by two seconds; returns the
    // file made and the messages shown at the stop.
    // Exports while the picture time moves on by two seconds, started by
    // `start` and stopped by `stop`; returns the file made and the messages
    // shown at the stop.
    QString exportTwoSeconds(const std::function<void()> &start, const std::function<void()> &stop,
                             const QString &suffix, QList<QList<QVariant>> *stopMessages)
    {
        const QStringList before = QDir(captureFolder()).entryList({QLatin1Char('*') + suffix}, QDir::Files);
        start();
        EXPECT_TRUE(tile->getSite(0)->isExporting(0));
        EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
        EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Rec), QStringLiteral("Recording"));
        // Two seconds of the site's own play time: the tile's picture time
        // lags while the window is busy (a message box, ffmpeg run by the
        // test), and the export would be stopped before two seconds.
        const QTime startTime = sitePlayTime();
        EXPECT_TRUE(waitFor([&] { return startTime.isValid() && startTime.secsTo(sitePlayTime()) >= 3; }, 20000));
        QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
        stop();
        EXPECT_FALSE(tile->getSite(0)->isExporting(0));
        EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
        if (stopMessages)
            *stopMessages = messages;
        QStringList made = QDir(captureFolder()).entryList({QLatin1Char('*') + suffix}, QDir::Files);
        for (const QString &name : before)
            made.removeAll(name);
        EXPECT_EQ(made.size(), 1) << QDir(captureFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString()
                                  << " " << (messages.isEmpty() ? QString() : messages[0].value(1).toString()).toStdString();
        return made.isEmpty() ? QString() : QDir(captureFolder()).filePath(made.first());
    }

    QTemporaryDir m_dir;
    QString savedCapturePath;
    recgen::Manifest manifest;
    QString sourceStream;
    QByteArray decodedSource;
    std::unique_ptr<OPlayer> window;
    OCDisplayFrame *page = nullptr;
    IDPWidget *tile = nullptr;
};

} // namespace

TEST(CaptureFiles, ATakenNameGetsTheNextFreeNumber)
{
    QTemporaryDir dir;
    const QString base = QStringLiteral("20240131_120000_ch01");
    const struct {
        QStringList existing;
        const char *expected;
    } cases[] = {
        {{}, "20240131_120000_ch01.mp4"},
        {{"20240131_120000_ch01.mp4"}, "20240131_120000_ch01_1.mp4"},
        {{"20240131_120000_ch01.mp4", "20240131_120000_ch01_1.mp4"}, "20240131_120000_ch01_2.mp4"},
        // Another suffix does not take the name.
        {{"20240131_120000_ch01.avi"}, "20240131_120000_ch01.mp4"},
    };
    for (const auto &c : cases) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        for (const QString &name : c.existing) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(uniqueCapturePath(dir.path(), base, QStringLiteral("mp4")), dir.filePath(QLatin1String(c.expected)));
    }
    // No picture time yet: the wall clock names the file, never "0_0".
    const QString named = pictureTimeBaseName(0, 0, 2);
    EXPECT_TRUE(named.endsWith(QStringLiteral("_ch03"))) << named.toStdString();
    EXPECT_FALSE(named.startsWith(QStringLiteral("0_"))) << named.toStdString();
    EXPECT_EQ(pictureTimeBaseName(20240131, 83015, 0), QStringLiteral("20240131_83015_ch01"));

    // A folder under a regular file cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(makeCaptureFolder(dir.filePath(QStringLiteral("plain/sub"))));
    EXPECT_TRUE(makeCaptureFolder(dir.filePath(QStringLiteral("a/b/c"))));
}

TEST_F(StillsExport, CaptureOfAPlayingTileIsTheDecodedPictureStampedAndASecondInTheSameSecondIsNumbered)
{
    openPlayingWindow();
    QSignalSpy saved(page, &OCDisplayFrame::signalMaskingSendPath);
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));

    // Before any still the masking dialog does not open.
    bool maskingShown = false;
    whenTopLevelShows("OCDlgCaptureMasking", [&](QWidget *w) { maskingShown = true; w->close(); return true; },
                      [&] { window->slotMsgFunction(QStringLiteral("Image Masking")); });
    EXPECT_FALSE(maskingShown);

    // Captures from the menu until two fall in the same second.
    QStringList paths;
    int sameSecond = -1;
    int shownAtFirst = -1;
    for (int i = 0; i < 12 && sameSecond < 0; ++i) {
        action("Capture")->trigger();
        if (i == 0)
            shownAtFirst = presentedUnit();
        ASSERT_TRUE(waitFor([&] { return saved.size() == i + 1; }, 20000)) << "capture " << i << " was not saved";
        paths << saved.last().first().toString();
        if (i > 0 && QFileInfo(paths[i]).fileName().startsWith(QFileInfo(paths[i - 1]).completeBaseName()))
            sameSecond = i;
    }
    ASSERT_GE(sameSecond, 1) << "no two captures in one second";
    const QString first = QFileInfo(paths[sameSecond - 1]).completeBaseName();
    EXPECT_EQ(QFileInfo(paths[sameSecond]).fileName(), first + QStringLiteral("(1).jpg"));
    EXPECT_TRUE(first.endsWith(QStringLiteral("_ch01"))) << first.toStdString();
    // The page's own message names the masking function.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().at(1).toString(), QStringLiteral("Capture image success"));
    EXPECT_EQ(messages.last().at(3).toString(), QStringLiteral("Image Masking"));

    // Full size, and below the stamp the picture ffmpeg decodes from one unit
    // of that second (JPEG loses a little).
    const QString jpg = paths.first();
    const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/stills");
    QDir().mkpath(shots);
    QFile::remove(shots + QStringLiteral("/capture.jpg"));
    QFile::copy(jpg, shots + QStringLiteral("/capture.jpg"));
    const QByteArray still = ffmpegPictures({QStringLiteral("-i"), jpg});
    ASSERT_EQ(still.size(), kWidth * kHeight * 4) << "not a full-size picture";
    const QByteArray decoded = ffmpegPictures({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    const int frameBytes = kWidth * kHeight * 4;
    QVector<const recgen::UnitInfo *> videoUnits;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video)
            videoUnits << &u;
    ASSERT_EQ(decoded.size(), videoUnits.size() * frameBytes);
    const auto *s = reinterpret_cast<const uchar *>(still.constData());
    const auto *d = reinterpret_cast<const uchar *>(decoded.constData());
    int best = -1;
    double bestPsnr = 0, secondPsnr = 0;
    for (int i = 0; i < videoUnits.size(); ++i) {
        const double p = psnr(s, d + i * frameBytes, kBelowStamp, kHeight);
        if (p > bestPsnr) {
            secondPsnr = bestPsnr;
            bestPsnr = p;
            best = i;
        } else if (p > secondPsnr) {
            secondPsnr = p;
        }
    }
    ASSERT_GE(best, 0);
    std::printf("capture: unit %d PSNR %.1f dB, next best %.1f dB\n", best, bestPsnr, secondPsnr);
    EXPECT_GT(bestPsnr, 30.0);
    EXPECT_GT(bestPsnr, secondPsnr + 3.0);
    // Playing: a picture already shown at the click, never the next one.
    EXPECT_LE(best, shownAtFirst);
    EXPECT_TRUE(QFileInfo(jpg).fileName().startsWith(
        QStringLiteral("%1_%2_").arg(videoUnits[best]->date).arg(videoUnits[best]->time)))
        << jpg.toStdString();

    // The two stamp lines (site and channel, then the time) change the
    // picture in their rows, starting at x = 50, and nowhere left of them.
    const auto changedIn = [&](int top, int bottom, int left, int right) {
        int changed = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uchar *a = s + (y * kWidth + x) * 4;
                const uchar *b = d + best * frameBytes + (y * kWidth + x) * 4;
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 120)
                    ++changed;
            }
        return changed;
    };
    EXPECT_GT(changedIn(36, 54, 50, 250), 40) << "no first stamp line";
    EXPECT_GT(changedIn(66, 84, 50, 250), 40) << "no second stamp line";
    EXPECT_LT(changedIn(36, 84, 0, 44), 5);

    // The masking dialog opens on the last still from the message's button.
    QSize loaded;
    whenTopLevelShows("OCDlgCaptureMasking",
                      [&](QWidget *w) {
                          loaded = static_cast<OCDlgCaptureMasking *>(w)->loadedPicture().size();
                          saveScreenshot(w, QStringLiteral("masking_from_window"), QStringLiteral("stills"));
                          static_cast<QDialog *>(w)->reject();
                          return true;
                      },
                      [&] { window->slotMsgFunction(QStringLiteral("Image Masking")); });
    EXPECT_EQ(loaded, QSize(kWidth, kHeight));
    // Accepted, it is reported as saved.
    messages.clear();
    whenTopLevelShows("OCDlgCaptureMasking",
                      [&](QWidget *w) {
                          // As its Save does once the file is written.
                          static_cast<QDialog *>(w)->done(QDialog::Accepted);
                          return true;
                      },
                      [&] { window->slotMsgFunction(QStringLiteral("Image Masking")); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(0).toString(), QStringLiteral("Player Capture Masking"));
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Masking image success"));
    saveScreenshot(window.get(), QStringLiteral("window_after_captures"), QStringLiteral("stills"));
}

// Paused, and after steps, the still is the picture on the tile, however
// often it is taken.
TEST_F(StillsExport, ACaptureOfAPausedOrSteppedTileIsThePictureOnTheTile)
{
    openPlayingWindow();
    QSignalSpy saved(page, &OCDisplayFrame::signalMaskingSendPath);
    ASSERT_TRUE(waitFor([&] { return presentedUnit() >= 30; }, 20000));
    page->pauseSelected();
    const int paused = settledUnit();
    ASSERT_GE(paused, 0);
    const auto captureUnit = [&](const char *when) {
        const int before = saved.size();
        // The tile paints the site's picture (a busy machine paints late).
        EXPECT_TRUE(waitFor([&] { QApplication::processEvents(); return paintedUnit() == presentedUnit(); }, 20000))
            << when << ": the tile paints unit " << paintedUnit() << ", the site is at " << presentedUnit();
        action("Capture")->trigger();
        EXPECT_TRUE(waitFor([&] { return saved.size() == before + 1; }, 20000)) << when << ": no still saved";
        if (saved.size() != before + 1)
            return -1;
        double best = 0, second = 0;
        const int unit = unitOfStill(saved.last().first().toString(), &best, &second);
        EXPECT_GT(best, 30.0) << when;
        EXPECT_GT(best, second + 3.0) << when;
        return unit;
    };
    EXPECT_EQ(captureUnit("paused"), paused);
    EXPECT_EQ(captureUnit("paused, again"), paused);
    page->stepForwardSelected();
    ASSERT_TRUE(waitFor([&] { QApplication::processEvents(); return presentedUnit() == paused + 1; }, 20000));
    page->stepForwardSelected();
    ASSERT_TRUE(waitFor([&] { QApplication::processEvents(); return presentedUnit() == paused + 2; }, 20000));
    const int stepped = settledUnit();
    ASSERT_EQ(stepped, paused + 2);
    EXPECT_EQ(captureUnit("after two steps"), stepped);
    saveScreenshot(window.get(), QStringLiteral("window_stepped_capture"), QStringLiteral("stills"));
}

TEST_F(StillsExport, Mp4ExportHoldsTheSourcePicturesFromAKeyFrameAndAviIsEncodedPictures)
{
    openPlayingWindow();
    QList<QList<QVariant>> stop;
    const auto mp4Action = [&] { action("Original image recording (MP4)")->trigger(); };
    const QString mp4 = exportTwoSeconds(mp4Action, mp4Action, QStringLiteral(".mp4"), &stop);
    ASSERT_FALSE(mp4.isEmpty());
    ASSERT_EQ(stop.size(), 1);
    EXPECT_EQ(stop[0].at(0).toString(), QStringLiteral("Export"));
    EXPECT_EQ(stop[0].at(1).toString(), QStringLiteral("Mp4 export success"));
    EXPECT_TRUE(QFileInfo(mp4).fileName().contains(QRegularExpression(QStringLiteral("^2024013\\d_1[23]\\d{4}_ch01\\.mp4$"))))
        << mp4.toStdString();

    const testsupport::VideoProbe probed = testsupport::probeVideo(mp4);
    EXPECT_EQ(probed.codec, QStringLiteral("h264"));
    EXPECT_GE(probed.frames, 20) << "two seconds at 20 pictures a second";
    // The file's pictures are the source's, in order, from one of its key frames.
    const QStringList exported = testsupport::ffmpegFrameHashes({QStringLiteral("-i"), mp4});
    const QStringList source = testsupport::ffmpegFrameHashes({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    ASSERT_EQ(exported.size(), probed.frames);
    const int at = source.indexOf(exported.value(0));
    ASSERT_GE(at, 0) << "the first exported picture is not a source picture";
    QVector<bool> keys;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video)
            keys << u.key;
    ASSERT_EQ(keys.size(), source.size());
    EXPECT_TRUE(keys[at]) << "the export starts at unit " << at << ", not a key frame";
    ASSERT_LE(at + exported.size(), source.size());
    EXPECT_EQ(exported, source.mid(at, exported.size()));

    // AVI: the decoded pictures encoded again, at the recording's size;
    // the tile's record button also records AVI, and the menu stops it.
    // The MP4's message box still covers the window.
    bool covered = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        covered = covered || (w->isVisible() && w->inherits("OCMsgBox"));
    EXPECT_TRUE(covered);
    int onTileAtStart = -1, onTileAtStop = -1;
    const QString avi = exportTwoSeconds(
        // Each press once the tile has painted the picture it was handed
        // last: a picture waiting for the tile's tick has no painted unit yet.
        [&] {
            waitFor([&] { QApplication::processEvents(); return (onTileAtStart = paintedUnit()) >= 0; }, 20000);
            QMetaObject::invokeMethod(dynamic_cast<QObject *>(tile), "signalVideoRec");
        },
        [&] {
            waitFor([&] { QApplication::processEvents(); return (onTileAtStop = paintedUnit()) >= 0; }, 20000);
            action("Image recording (AVI)")->trigger();
        },
        QStringLiteral(".avi"), &stop);
    ASSERT_FALSE(avi.isEmpty());
    ASSERT_EQ(stop.size(), 1);
    EXPECT_EQ(stop[0].at(1).toString(), QStringLiteral("Avi export success"));
    // Every picture played from the first written to the last is in the
    // file, whatever covered the window meanwhile (the message box of the
    // MP4 export is still up): found in the source by the picture outside
    // the time overlay (drawn from (100, 100) up).
    const testsupport::VideoProbe aviProbe = testsupport::probeVideo(avi);
    EXPECT_EQ(aviProbe.codec, QStringLiteral("mpeg4"));
    EXPECT_GE(aviProbe.frames, 30) << "two to three seconds at 20 pictures a second";
    const QByteArray written = ffmpegPictures({QStringLiteral("-i"), avi});
    const QByteArray played = ffmpegPictures({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    const int frameBytes = kWidth * kHeight * 4;
    ASSERT_EQ(written.size(), aviProbe.frames * frameBytes);
    const auto unitOf = [&](int index, int from, int to, double *bestPsnr) {
        const SourceMatch match = closestSourcePicture(
            reinterpret_cast<const uchar *>(written.constData()) + index * frameBytes, played, from, to);
        *bestPsnr = match.psnr;
        return match.index;
    };
    double firstPsnr = 0, lastPsnr = 0;
    // The bands repeat every 64 pictures and the overlay hides the counter's
    // last digits: the first and last pictures are looked for within 20 of
    // the pictures the tile painted at the presses (the tile gives their
    // times), which they are.
    ASSERT_GE(onTileAtStart, 0);
    ASSERT_GE(onTileAtStop, 0);
    const int firstUnit = unitOf(0, onTileAtStart - 20, onTileAtStart + 21, &firstPsnr);
    const int lastUnit = unitOf(aviProbe.frames - 1, onTileAtStop - 20, onTileAtStop + 21, &lastPsnr);
    EXPECT_EQ(firstUnit, onTileAtStart);
    EXPECT_EQ(lastUnit, onTileAtStop);
    EXPECT_GT(firstPsnr, 25.0);
    EXPECT_GT(lastPsnr, 25.0);
    EXPECT_EQ(aviProbe.frames, lastUnit - firstUnit + 1)
        << "units " << firstUnit << " to " << lastUnit << " were played (" << firstPsnr << ", " << lastPsnr << " dB)";
    const testsupport::ProcessResult header = testsupport::runProcess(
        QStringLiteral("ffprobe"), args({"-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=width,height,nb_frames", "-of", "csv=p=0"})
                                       << avi);
    EXPECT_EQ(header.standardOutput.trimmed(), QStringLiteral("320,240,%1").arg(aviProbe.frames).toLatin1());
    std::printf("mp4: %d pictures from unit %d; avi: %s, %d pictures\n", probed.frames, at,
                qPrintable(aviProbe.codec), aviProbe.frames);
    // The recording itself is untouched.
    QFile recording(manifest.files[0].path);
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    EXPECT_EQ(recording.size(), manifest.files[0].size);
}

// Started and stopped on a paused tile, played in between: an AVI holds
// exactly the picture on the tile at the start and the pictures shown after
// it up to the one on the tile at the stop; an MP4 (the recorded stream)
// begins at the key frame before the first of them and ends at the same
// picture.
TEST_F(StillsExport, ExportsStartedAndStoppedOnAPausedTileHoldThePicturesShownMeanwhile)
{
    openPlayingWindow();
    ASSERT_TRUE(waitFor([&] { return presentedUnit() >= 15; }, 20000));
    QVector<bool> keys;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video)
            keys << u.key;

    // Pause, start, play at least a second, pause, stop.
    const auto exportPlayed = [&](const char *actionText, const QString &suffix, int *first, int *last) {
        // The tile paints the site's picture before each press (a busy
        // machine paints late): the file holds what the tile shows.
        const auto tilePaintsIt = [&] {
            EXPECT_TRUE(waitFor([&] { QApplication::processEvents(); return paintedUnit() == presentedUnit(); }, 20000))
                << "the tile paints unit " << paintedUnit() << ", the site is at " << presentedUnit();
        };
        page->pauseSelected();
        *first = settledUnit();
        tilePaintsIt();
        const QStringList before = QDir(captureFolder()).entryList({QLatin1Char('*') + suffix}, QDir::Files);
        action(actionText)->trigger();
        EXPECT_TRUE(tile->getSite(0)->isExporting(0));
        page->resumeSelected();
        EXPECT_TRUE(waitFor([&] { return presentedUnit() >= *first + 25; }, 20000));
        page->pauseSelected();
        *last = settledUnit();
        tilePaintsIt();
        action(actionText)->trigger();
        EXPECT_FALSE(tile->getSite(0)->isExporting(0));
        QStringList made = QDir(captureFolder()).entryList({QLatin1Char('*') + suffix}, QDir::Files);
        for (const QString &name : before)
            made.removeAll(name);
        EXPECT_EQ(made.size(), 1);
        return made.isEmpty() ? QString() : QDir(captureFolder()).filePath(made.first());
    };

    int first = 0, last = 0;
    const QString avi = exportPlayed("Image recording (AVI)", QStringLiteral(".avi"), &first, &last);
    ASSERT_FALSE(avi.isEmpty());
    ASSERT_GE(last, first + 25);
    // Each written picture is found among the source's, outside the time
    // overlay (drawn from (100, 100) up; the first picture has none).
    const QByteArray written = ffmpegPictures({QStringLiteral("-i"), avi});
    if (decodedSource.isEmpty())
        decodedSource = ffmpegPictures({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    const int frameBytes = kWidth * kHeight * 4;
    const auto unitOf = [&](int index) {
        const SourceMatch match =
            closestSourcePicture(reinterpret_cast<const uchar *>(written.constData()) + index * frameBytes,
                                 decodedSource, 0, INT_MAX);
        EXPECT_GT(match.psnr, 25.0) << "picture " << index;
        return match.index;
    };
    const int aviFrames = written.size() / frameBytes;
    ASSERT_GT(aviFrames, 0);
    EXPECT_EQ(unitOf(0), first) << "the picture on the tile at the start";
    EXPECT_EQ(unitOf(aviFrames - 1), last) << "the picture on the tile at the stop";
    EXPECT_EQ(aviFrames, last - first + 1);

    const QString mp4 = exportPlayed("Original image recording (MP4)", QStringLiteral(".mp4"), &first, &last);
    ASSERT_FALSE(mp4.isEmpty());
    const QStringList exported = testsupport::ffmpegFrameHashes({QStringLiteral("-i"), mp4});
    const QStringList source = testsupport::ffmpegFrameHashes({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    int keyBefore = first;
    while (keyBefore > 0 && !keys[keyBefore])
        --keyBefore;
    ASSERT_FALSE(exported.isEmpty());
    EXPECT_EQ(source.indexOf(exported.first()), keyBefore) << "first shown " << first;
    EXPECT_EQ(exported.size(), last - keyBefore + 1) << "from " << keyBefore << " to " << last;
    EXPECT_TRUE(exported == source.mid(keyBefore, last - keyBefore + 1)) << "not the source's pictures in order";
}

TEST_F(StillsExport, AnExportIntoAFolderThatCannotBeMadeShowsTheErrorAndNoRecMark)
{
    openPlayingWindow();
    // A regular file where a folder of the path should be (root ignores modes).
    QFile blocker(m_dir.path() + QStringLiteral("/made"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    action("Original image recording (MP4)")->trigger();
    EXPECT_FALSE(tile->getSite(0)->isExporting(0));
    EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(0).toString(), QStringLiteral("Export"));
    EXPECT_TRUE(messages[0].at(1).toString().startsWith(QStringLiteral("Cannot write to the folder")))
        << messages[0].at(1).toString().toStdString();
    EXPECT_FALSE(messages[0].at(1).toString().contains(QStringLiteral("success")));
    // The window's message box shows it.
    QWidget *box = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("OCMsgBox"))
            box = w;
    ASSERT_NE(box, nullptr) << "no message shown";
    bool shown = false;
    for (QLabel *label : box->findChildren<QLabel *>())
        shown = shown || label->text().contains(QStringLiteral("Cannot write to the folder"));
    EXPECT_TRUE(shown);
    saveScreenshot(box, QStringLiteral("export_folder_error"), QStringLiteral("stills"));
}

// A target that takes no more while the tile records: the export ends by
// itself. The window takes the Recording mark away and says why and where;
// a press that comes before the window heard of it stops, it does not start
// another export into the same full target.
TEST_F(StillsExport, AnExportThatCannotGoOnLosesItsRecMarkAndSaysWhyAlsoToAPressBeforeTheNews)
{
    openPlayingWindow(QTime(12, 0, 0), 60000);
    QAction *avi = action("Image recording (AVI)");
    ASSERT_NE(avi, nullptr);
    for (const bool pressFirst : {true, false}) {
        SCOPED_TRACE(pressFirst ? "a press before the news" : "the news first");
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 32 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        avi->trigger();
        ISite *site = tile->getSite(0);
        EXPECT_TRUE(site->isExporting(0));
        EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
        QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
        bool ended = false;
        if (pressFirst) {
            // The page's news is held back: the press comes first.
            const QSignalBlocker quiet(page);
            ended = waitFor([&] { return !site->isExporting(0); }, 30000);
            avi->trigger();
        } else {
            ended = waitFor([&] { return !messages.isEmpty(); }, 30000);
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        ASSERT_TRUE(ended);
        QApplication::processEvents();
        EXPECT_FALSE(site->isExporting(0)) << "the press started another export";
        EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Rec));
        ASSERT_EQ(messages.size(), 1) << "told once";
        const QString text = messages[0].at(1).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Avi export failed\nThe file is larger than the disk allows.\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(captureFolder()))) << text.toStdString();
        EXPECT_TRUE(QDir(captureFolder()).entryList(QDir::Files).isEmpty())
            << QDir(captureFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(StillsExport, PrintGoesThroughThePreviewAndWithoutAPrinterTheSamePageIsAPdf)
{
    if (!testsupport::haveProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the page would go to it";
    openPlayingWindow();
    int previewPages = 0;
    whenTopLevelShows("QPrintPreviewDialog",
                      [&](QWidget *w) {
                          auto *preview = w->findChild<QPrintPreviewWidget *>();
                          if (!preview || preview->pageCount() < 1)
                              return false;
                          previewPages = preview->pageCount();
                          saveScreenshot(w, QStringLiteral("print_preview"), QStringLiteral("stills"));
                          preview->print();
                          static_cast<QDialog *>(w)->reject();
                          return true;
                      },
                      [&] { action("Print")->trigger(); });
    EXPECT_EQ(previewPages, 1);
    const QString pdf = window->lastPrintFile();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith(captureFolder())) << pdf.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString prefix = m_dir.path() + QStringLiteral("/page");
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral("pdftoppm"), args({"-png", "-r", "60", "-singlefile"}) << pdf << prefix);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QImage page = QImage(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/stills");
    QDir().mkpath(shots);
    page.save(shots + QStringLiteral("/printed_page.png"));
    // The tile's moving test picture: many colours, not a white page.
    EXPECT_GT(distinctColours(page), 50);
}

TEST_F(StillsExport, TheConverterButtonOpensTheBatchConverterOverTheWindow)
{
    OPlayer player(nullptr);
    player.resize(1280, 800);
    player.show();
    QApplication::processEvents();
    bool shown = false;
    whenTopLevelShows("QWidget",
                      [&](QWidget *) {
                          for (QWidget *w : QApplication::topLevelWidgets()) {
                              if (!w->isVisible() || !w->inherits("OCDlgAviConvertor"))
                                  continue;
                              shown = true;
                              EXPECT_EQ(w->parentWidget(), &player);
                              EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
                              saveScreenshot(w, QStringLiteral("converter_from_window"), QStringLiteral("stills"));
                              static_cast<QDialog *>(w)->reject();
                              return true;
                          }
                          return false;
                      },
                      [&] { player.form()->pbAviConvertor->click(); });
    EXPECT_TRUE(shown);
}

// While playing, presses come among the pictures the window shows, and the
// window is kept busy (each still's message box, the export's start): a
// still is the picture on the tile at the click, and an AVI export holds
// every picture from the one on the tile at the first press through the one
// on it at the second. The tile's picture is told by its pixels.
TEST_F(StillsExport, StillsAndAnExportWhilePlayingAreThePicturesOnTheTile)
{
    openPlayingWindow();
    QSignalSpy saved(page, &OCDisplayFrame::signalMaskingSendPath);
    ASSERT_TRUE(waitFor([&] { return presentedUnit() >= 20; }, 20000));
    if (decodedSource.isEmpty())
        decodedSource = ffmpegPictures({QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-i"), sourceStream});
    const int frameBytes = kWidth * kHeight * 4;
    const int sourceCount = decodedSource.size() / frameBytes;
    const auto *source = reinterpret_cast<const uchar *>(decodedSource.constData());
    auto *painter = dynamic_cast<NDWidget *>(tile);
    ASSERT_NE(painter, nullptr);
    // The unit of the picture the tile paints now; -1 when none is near.
    // The pattern repeats every 64 pictures: looked for among those up to
    // the site's position, which is ahead of the tile.
    const auto onTile = [&] {
        const QImage shown =
            painter->paintedPicture(0).scaled(kWidth, kHeight).convertToFormat(QImage::Format_RGBA8888);
        const int position = presentedUnit();
        int best = -1;
        double bestDb = 0;
        for (int i = qMax(0, position - 60); i <= position && i < sourceCount; ++i) {
            const double db = psnr(shown.constBits(), source + i * frameBytes, 0, kHeight);
            if (db > bestDb) {
                bestDb = db;
                best = i;
            }
        }
        return bestDb > 25.0 ? best : -1;
    };
    // Presses from the event loop, as a user's clicks come: each notes the
    // picture on the tile, then acts.
    QVector<int> pressedOn;
    QVector<std::function<void()>> presses;
    for (int k = 0; k < 4; ++k)
        presses << [&] { action("Capture")->trigger(); };
    const QStringList aviBefore = QDir(captureFolder()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    presses << [&] { action("Image recording (AVI)")->trigger(); };
    for (int k = 0; k < 8; ++k)
        presses << [] {};
    presses << [&] { action("Image recording (AVI)")->trigger(); };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (pressedOn.size() >= presses.size())
            return;
        // A picture handed to the tile that no tick has painted is not on
        // screen yet, and its pixels would be taken for it: pressed once
        // the screen holds what the tile has.
        if (painter->pictureAwaitsTick(0)) {
            timer.start(7);
            return;
        }
        timer.start(230);
        pressedOn << onTile();
        presses[pressedOn.size() - 1]();
    });
    timer.start(230);
    ASSERT_TRUE(waitFor([&] { return pressedOn.size() >= presses.size() && saved.size() >= 4; }, 30000));
    timer.stop();
    EXPECT_FALSE(tile->getSite(0)->isExporting(0));
    saveScreenshot(window.get(), QStringLiteral("window_after_playing_stills_and_export"), QStringLiteral("stills"));

    for (int k = 0; k < 4; ++k) {
        double best = 0, second = 0;
        EXPECT_GE(pressedOn[k], 0) << "capture " << k;
        EXPECT_EQ(unitOfStill(saved[k].first().toString(), &best, &second), pressedOn[k]) << "capture " << k;
    }

    QStringList made = QDir(captureFolder()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    for (const QString &name : aviBefore)
        made.removeAll(name);
    ASSERT_EQ(made.size(), 1);
    const QByteArray written = ffmpegPictures({QStringLiteral("-i"), QDir(captureFolder()).filePath(made.first())});
    const int count = written.size() / frameBytes;
    ASSERT_GT(count, 10);
    // Found among the source's pictures about `near` (the pattern repeats
    // every 64), outside the time overlay (drawn from (100, 100) on; the
    // first picture has none), which hides half the frame counter.
    const auto unitOf = [&](int index, int near) {
        const SourceMatch match = closestSourcePicture(
            reinterpret_cast<const uchar *>(written.constData()) + index * frameBytes, decodedSource, near - 20, near + 21);
        EXPECT_GT(match.psnr, 25.0) << "picture " << index;
        return match.index;
    };
    const int started = pressedOn[4], stopped = pressedOn.last();
    ASSERT_GE(started, 0);
    ASSERT_GE(stopped, 0);
    EXPECT_EQ(unitOf(0, started), started) << "the picture on the tile at the first press";
    EXPECT_EQ(unitOf(count - 1, stopped), stopped) << "the picture on the tile at the second press";
    // Every picture between, once.
    EXPECT_EQ(count, stopped - started + 1);
}

} // namespace stills_export_test
