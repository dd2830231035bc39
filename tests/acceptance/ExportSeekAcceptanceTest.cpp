// An MP4 export from the real window while the user moves about the
// recording: started on a playing tile, a click on the timeline between two
// key frames, a turn to reverse and back, a frame step, stopped. The file is
// decoded by ffmpeg with -xerror and every picture must be the recording's
// own picture of one unit, as ffmpeg decodes the recording itself.

#include <QAction>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "CSSFFileSite.h"
#include "Configuration.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OPlayer.h"
#include "PlayerRun.h"
#include "TestSupport.h"

namespace export_seek_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

// Unit numbers count from here at ten a second, so 9:30:20 is (20 s) * 10 = unit 200, and the key
// frame at 19.5 s is unit 195.
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 30, 0));
constexpr int kFps = 10;
// A key frame every 1.5 s: a click on a whole second lands between two.
constexpr int kGop = 15;

// Takes the last comma-separated field of each framemd5 row, which is the hash of that decoded
// picture. Header rows begin with '#' and the output ends in a newline, so both those and blank
// rows are skipped. The order is kept: an index in the result is the picture's number in the
// decoded stream.
QStringList hashLines(const QByteArray &framemd5)
{
    QStringList hashes;
    for (const QByteArray &line : framemd5.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            hashes << QString::fromLatin1(line.split(',').last().trimmed());
    return hashes;
}

// The recording and the export both go through this one set of options, so equal hashes mean equal
// decoded pictures. -xerror turns a decoding error into a failing exit code, and passthrough stops
// ffmpeg repeating or dropping pictures to even out the rate, which would upset the counts.
testsupport::ProcessResult decodeStrictly(const QStringList &input)
{
    QStringList args{"-v", "error", "-xerror"};
    args << input << QStringList{"-map", "0:v:0", "-fps_mode", "passthrough", "-f", "framemd5", "-"};
    return testsupport::runProcess(QStringLiteral("ffmpeg"), args);
}

class ExportSeek : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    // The ASSERT in here only returns from this function, so the caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. With 40 seconds the file holds 40 * 10 =
    // 400 units.
    void makeFolder(int seconds)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 1;
        // One channel with one file gives a single row in the list, and lets the test take the
        // manifest's first file as the whole recording.
        spec.filesPerChannel = 1;
        spec.ttxVersion = -1;
        spec.base.startDate = kStart.date();
        spec.base.startTime = kStart.time();
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = kFps;
        spec.base.video.gop = kGop;
        spec.base.durationMs = seconds * 1000;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        QString error;
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
    }

    // Matches the full text exactly and returns the first hit, or null when no action has it; the
    // caller checks before triggering.
    QAction *windowAction(const char *text) const
    {
        for (QAction *a : window()->findChildren<QAction *>())
            if (a->text() == QLatin1String(text))
                return a;
        return nullptr;
    }

    // The site's own time of the tile's last picture.
    static QDateTime siteTime(IDPWidget *tile)
    {
        // A site of another kind, or one that reports no position yet, gives an invalid QDateTime.
        // That sorts before every valid time, so the ">=" waits simply go on waiting.
        auto *site = dynamic_cast<CSSFFileSite *>(tile->getSite(0));
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, unit = 0;
        if (!site || !site->getPlayPosition(&y, &mo, &d, &h, &mi, &s, &ms, &unit))
            return QDateTime();
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    }

    GeneratedFolder m_folder;
};

TEST_F(ExportSeek, Mp4ExportAcrossASeekATurnAndAStepHoldsOnlyTheRecordingsPictures)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")) || !testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffmpeg is needed to read the file back";
    ASSERT_NO_FATAL_FAILURE(makeFolder(40));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("export_seek")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, false));
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    IDPWidget *tile = selectedTile();
    ASSERT_NE(tile, nullptr);
    // At least 2.2 s in, playback is past the key frame at 1.5 s, and the export starts on a tile
    // that is already running.
    ASSERT_TRUE(waitFor([&] { return siteTime(tile) >= kStart.addMSecs(2200); }, 15000));

    QAction *mp4 = windowAction("Original image recording (MP4)");
    ASSERT_NE(mp4, nullptr);
    const QString captures = g_configuration.capturepath;
    // The export picks its own file name, so the new file is found later by taking these names
    // away from a second listing.
    const QStringList before = QDir(captures).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    mp4->trigger();
    // The same action starts and stops the export. The state is read straight after the trigger,
    // with no wait.
    ASSERT_TRUE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    const QDateTime started = siteTime(tile);
    ASSERT_TRUE(waitFor([&] { return siteTime(tile) >= started.addSecs(1); }, 15000));

    // A click on the timeline at 9:30:20, between the key frames at 19.5 s
    // and 21 s; playing on from there.
    const QDateTime target = kStart.addSecs(20);
    ASSERT_NO_FATAL_FAILURE(clickTimeline(target));
    // Accepts 9:30:21.5 up to 9:30:25: far enough past the target to show that playback goes on,
    // near enough to show that it came from the click.
    ASSERT_TRUE(waitFor([&] {
        const QDateTime t = siteTime(tile);
        return t >= target.addMSecs(1500) && t < target.addSecs(5);
    }, 15000)) << siteTime(tile).toString(Qt::ISODateWithMs).toStdString();
    screenshot(QStringLiteral("after_seek"));
    // The bar's rewind button twice (x1, pause, reverse x1: key frames
    // only) until a picture before the one shown, then forward twice (x1).
    const QDateTime turned = siteTime(tile);
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    // The validity check matters here: an invalid time counts as less than any valid one and would
    // pass for a turn to reverse.
    ASSERT_TRUE(waitFor([&] { return siteTime(tile).isValid() && siteTime(tile) < turned; }, 15000))
        << siteTime(tile).toString(Qt::ISODateWithMs).toStdString();
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    const QDateTime forward = siteTime(tile);
    ASSERT_TRUE(waitFor([&] { return siteTime(tile) >= forward.addMSecs(800); }, 15000));
    // Paused, a step back and two on.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    // Leaves time for a picture still on its way, so that the first step compares against a
    // settled time.
    QTest::qWait(300);
    // One back and two on ends one unit ahead of the pause. Each step must change the time before
    // the next click, or two clicks could be taken for one.
    for (QPushButton *step : {ui()->pbPBBackFrame, ui()->pbPBForwordFrame, ui()->pbPBForwordFrame}) {
        const QDateTime was = siteTime(tile);
        QTest::mouseClick(step, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return siteTime(tile) != was; }, 10000)) << step->objectName().toStdString();
        QTest::qWait(200);
    }
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    const QDateTime resumed = siteTime(tile);
    ASSERT_TRUE(waitFor([&] { return siteTime(tile) >= resumed.addMSecs(800); }, 15000));

    // The spy has to exist before the trigger that stops the export, because its message is
    // counted right after that call.
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    mp4->trigger();
    EXPECT_FALSE(tile->getSite(0)->isExporting(tile->getChannel(0)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].at(1).toString(), QStringLiteral("Mp4 export success"));
    screenshot(QStringLiteral("stopped"));
    QStringList made = QDir(captures).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    for (const QString &name : before)
        made.removeAll(name);
    // Exactly one new file: the seek, the turn and the steps must not split the export.
    ASSERT_EQ(made.size(), 1) << QDir(captures).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QString path = QDir(captures).filePath(made.first());

    // The recording's own pictures, decoded by ffmpeg.
    const QString source = m_work.path() + QStringLiteral("/source.h264");
    {
        // The inner block closes the file, and so flushes it, before ffmpeg opens it by name.
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(m_folder.manifest.files.front().elementary);
    }
    // A bare elementary stream has no container to identify it, so the format is named.
    const auto reference = decodeStrictly({"-f", "h264", "-i", source});
    ASSERT_EQ(reference.exitCode, 0) << reference.standardError.constData();
    const QStringList units = hashLines(reference.standardOutput);
    // One hash per unit, 400 in all; otherwise list indexes would not be unit numbers.
    ASSERT_EQ(units.size(), 40 * kFps);

    const auto decoded = decodeStrictly({"-i", path});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.standardError.constData();
    EXPECT_TRUE(decoded.standardError.trimmed().isEmpty()) << decoded.standardError.constData();
    const QStringList pictures = hashLines(decoded.standardOutput);
    const testsupport::VideoProbe probed = testsupport::probeVideo(path);
    EXPECT_EQ(probed.codec, QStringLiteral("h264"));
    EXPECT_EQ(pictures.size(), probed.frames) << "samples that decode to no picture";
    // An empty list would leave the count of foreign pictures at 0 and pass that check with
    // nothing compared.
    ASSERT_GE(pictures.size(), 30);
    QStringList report;
    int foreign = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        // indexOf gives the first match, so a repeated picture is reported under its lowest unit,
        // and -1 marks one the recording does not have. Only membership counts: after the turn to
        // reverse, unit numbers may fall or repeat.
        const int unit = units.indexOf(pictures[i]);
        foreign += unit < 0 ? 1 : 0;
        report << (unit < 0 ? QStringLiteral("?") : QString::number(unit));
    }
    EXPECT_EQ(foreign, 0) << "pictures not decoded as the recording's (? in file order): "
                          << report.join(QLatin1Char(' ')).toStdString();
    // The seek's pictures are there: 9:30:20 on (unit 200), decoded from
    // the key frame at 19.5 s.
    EXPECT_TRUE(report.contains(QStringLiteral("200"))) << report.join(QLatin1Char(' ')).toStdString();
    // 195 is 13 * 15, the key frame that opens the group holding unit 200; without it, unit 200
    // could not decode to the recording's picture.
    EXPECT_TRUE(report.contains(QStringLiteral("195"))) << report.join(QLatin1Char(' ')).toStdString();
    std::printf("mp4 across a seek: %d pictures, units %s\n", int(pictures.size()),
                qPrintable(report.join(QLatin1Char(' '))));
    closeThroughDialog();
}

} // namespace

} // namespace export_seek_acceptance_test
