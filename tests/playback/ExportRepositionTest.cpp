// An MP4 export (the recorded stream copied) while the user moves about the
// recording: a seek, a turn to reverse and back, steps both ways, a speed
// change. Every picture of the file must decode from what precedes it in the
// file to exactly the picture ffmpeg decodes from the recording itself, the
// file's times must keep rising, and every picture shown meanwhile must be
// in the file.

#include "FileSiteTestSupport.h"

#include "ExportTestStreams.h"
#include "IExport.h"
#include "SpeedTable.h"
#include "TestSupport.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>

namespace export_reposition_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// A key frame every 1.5 s: most places a user goes to lie between key frames.
constexpr int kLongGop = 30;
constexpr int kLongMs = 10000;

QStringList hashLines(const QByteArray &framemd5)
{
    QStringList hashes;
    for (const QByteArray &line : framemd5.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            hashes << QString::fromLatin1(line.split(',').last().trimmed());
    return hashes;
}

// Every picture ffmpeg decodes, passed through as decoded; with -xerror a
// decode error fails the run.
testsupport::ProcessResult decodeStrictly(const QStringList &input)
{
    QStringList args{"-v", "error", "-xerror"};
    args << input << QStringList{"-map", "0:v:0", "-fps_mode", "passthrough", "-f", "framemd5", "-"};
    return testsupport::runProcess(QStringLiteral("ffmpeg"), args);
}

// The presentation times of the file's video samples, in file order.
QList<qint64> sampleTimes(const QString &path)
{
    const auto r = testsupport::runProcess(
        QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts",
                                    "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QList<qint64> times;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.trimmed().isEmpty())
            times << line.trimmed().toLongLong();
    return times;
}

// The same in seconds.
QList<double> sampleSeconds(const QString &path)
{
    const auto r = testsupport::runProcess(
        QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
                                    "-of", "csv=p=0", path});
    QList<double> times;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.trimmed().isEmpty())
            times << line.trimmed().toDouble();
    return times;
}

int unitOf(const Time &t)
{
    return int(msBetween(t, at(120000)) / kFrameMs);
}

class ExportAcrossRepositioning : public ::testing::TestWithParam<recgen::VideoCodec>
{
};

TEST_P(ExportAcrossRepositioning, EveryPictureDecodesAsTheRecordingsOwn)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")) || !testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffmpeg is missing";
    const bool hevc = GetParam() == recgen::VideoCodec::HEVC;
    const auto made = makeFolder(1, GetParam(), kLongGop, kLongMs);
    ASSERT_TRUE(made);
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("source.es"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(made->manifest.files[0].elementary);
    }
    const auto reference = decodeStrictly({"-f", hevc ? "hevc" : "h264", "-i", source});
    ASSERT_EQ(reference.exitCode, 0) << reference.standardError.constData();
    const QStringList units = hashLines(reference.standardOutput);
    ASSERT_EQ(units.size(), kLongMs / kFrameMs);

    Recorder rec;
    SitePtr site = openSite(made->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    // Shown pictures of the phase, once `count` have come.
    const auto await = [&](int phase, size_t count) {
        return waitFor([&] { return rec.count(0, phase) >= count; });
    };
    ASSERT_TRUE(await(0, 8));
    const QString path = out.filePath(QStringLiteral("export.mp4"));
    site->startExport(path, 0, IExport::TYPE_MP4, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    const int exporting = rec.mark();
    ASSERT_TRUE(await(exporting, 6));

    // A seek between key frames (4.5 s and 6 s), playing on.
    site->seek(2024, 1, 31, 12, 0, 5, false);
    ASSERT_TRUE(await(rec.mark(), 8)) << describe(rec.pictures());
    // Reverse (key frames only) and forward again from the one shown.
    site->playReverse();
    ASSERT_TRUE(await(rec.mark(), 1)) << describe(rec.pictures());
    site->playForward();
    ASSERT_TRUE(await(rec.mark(), 5)) << describe(rec.pictures());
    // Paused: two steps on, one back (to a key frame), one on from there.
    site->pause();
    settle(rec);
    for (const bool back : {false, false, true, false}) {
        const int phase = rec.mark();
        if (back)
            site->stepBackward();
        else
            site->stepForward();
        ASSERT_TRUE(await(phase, 1)) << describe(rec.pictures());
        settle(rec, 250);
    }
    // Playing again, through fast forward (key frames only) and back to x1.
    site->resume();
    ASSERT_TRUE(await(rec.mark(), 4)) << describe(rec.pictures());
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + 2, false), 0);
    ASSERT_TRUE(await(rec.mark(), 1)) << describe(rec.pictures());
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL, false), 0);
    ASSERT_TRUE(await(rec.mark(), 5)) << describe(rec.pictures());
    const int stopping = rec.mark();
    EXPECT_TRUE(site->stopExport(0));
    SCOPED_TRACE(describe(rec.pictures()));

    const auto decoded = decodeStrictly({"-i", path});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.standardError.constData();
    EXPECT_TRUE(decoded.standardError.trimmed().isEmpty()) << decoded.standardError.constData();
    const QStringList pictures = hashLines(decoded.standardOutput);
    const QList<qint64> times = sampleTimes(path);
    ASSERT_EQ(pictures.size(), times.size()) << "samples that decode to no picture";
    ASSERT_GE(pictures.size(), 30);
    for (int i = 1; i < times.size(); ++i)
        EXPECT_LT(times[i - 1], times[i]) << "sample " << i;
    // Each picture is the recording's own picture of one unit.
    const QSet<QString> known(units.begin(), units.end());
    QStringList foreign;
    for (int i = 0; i < pictures.size(); ++i)
        if (!known.contains(pictures[i]))
            foreign << QString::number(i);
    EXPECT_TRUE(foreign.isEmpty()) << "pictures not decoded as the recording's: "
                                   << foreign.join(QLatin1Char(' ')).toStdString();
    // Never back in time, never twice: the pictures that last (not the
    // millisecond lead-ins that make the next one decodable after a move)
    // are of ever later units, whatever was played meanwhile in reverse.
    const QList<double> seconds = sampleSeconds(path);
    ASSERT_EQ(seconds.size(), pictures.size());
    QStringList back;
    int previousUnit = -1;
    for (int i = 0; i < pictures.size(); ++i) {
        if (i + 1 < seconds.size() && seconds[i + 1] - seconds[i] < 0.0015)
            continue;
        const int unit = units.indexOf(pictures[i]);
        if (unit <= previousUnit)
            back << QStringLiteral("%1:%2").arg(i).arg(unit);
        previousUnit = std::max(previousUnit, unit);
    }
    EXPECT_TRUE(back.isEmpty()) << "sample:unit not after the one before: " << back.join(' ').toStdString();
    // Every picture shown while exporting is there (the first after the
    // start may have gone to the screen just before the writer came), but
    // for those at or before a later one already shown: the file never goes
    // back, so a step back or reverse play shows what it does not take.
    const QSet<QString> held(pictures.begin(), pictures.end());
    std::vector<Picture> shown;
    for (const Picture &p : rec.pictures(0, exporting))
        if (p.phase < stopping)
            shown.push_back(p);
    ASSERT_GT(shown.size(), 20u);
    QStringList missing;
    int latest = shown.empty() ? -1 : unitOf(shown[0].time);
    for (size_t i = 1; i < shown.size(); ++i) {
        const int unit = unitOf(shown[i].time);
        if (unit >= 0 && unit <= latest)
            continue;
        latest = std::max(latest, unit);
        if (unit < 0 || unit >= units.size() || !held.contains(units[unit]))
            missing << QString::number(unit);
    }
    EXPECT_TRUE(missing.isEmpty()) << "shown but not in the file: " << missing.join(QLatin1Char(' ')).toStdString();
}

// Fast forward reads key frames only, a few a second. An AVI started while
// paused after it still runs at the recording's own rate, and each picture
// played at x1 afterwards lasts one frame of it: the file lasts as long as
// the stretch of recording it shows.
TEST_P(ExportAcrossRepositioning, AviStartedPausedAfterFastPlayKeepsTheRecordingsRate)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const auto made = makeFolder(1, GetParam(), kGop, 8000);
    ASSERT_TRUE(made);
    QTemporaryDir out;
    Recorder rec;
    SitePtr site = openSite(made->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    const auto await = [&](int phase, size_t count) {
        return waitFor([&] { return rec.count(0, phase) >= count; });
    };
    ASSERT_TRUE(await(0, 3));
    // x4 over more than two seconds of recording: key frames only.
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + 2, false), 0);
    ASSERT_TRUE(await(rec.mark(), 6)) << describe(rec.pictures());
    site->pause();
    settle(rec);

    const QString path = out.filePath(QStringLiteral("paused.avi"));
    const int exporting = rec.mark();
    site->startExport(path, 0, IExport::TYPE_AVI, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    site->resume();
    ASSERT_TRUE(await(exporting, 25)) << describe(rec.pictures());
    site->pause();
    settle(rec);
    EXPECT_TRUE(site->stopExport(0));
    const std::vector<Picture> shown = rec.pictures(0, exporting);
    SCOPED_TRACE(describe(shown));
    ASSERT_GE(shown.size(), 25u);

    const auto info = exporttest::probe(path);
    EXPECT_EQ(info.value("r_frame_rate").toStdString(), std::to_string(kFps) + "/1");
    const int frames = info.value("nb_read_frames").toInt();
    // The picture on the screen at the start, then every one played.
    EXPECT_EQ(frames, int(shown.size()) + 1);
    const double duration = info.value("duration").toDouble();
    EXPECT_NEAR(duration, double(frames) / kFps, 1.5 / kFps);
    const double played = msBetween(shown.back().time, shown.front().time) / 1000.0;
    EXPECT_NEAR(duration, played + 2.0 / kFps, 1.5 / kFps);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ExportAcrossRepositioning,
                         ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC),
                         [](const auto &info) {
                             return std::string(info.param == recgen::VideoCodec::HEVC ? "HEVC" : "H264");
                         });

// A tile that paints each picture a few pictures after it is handed on (a
// busy window) and tells its site so; at a command it drops those it has not
// painted, and goes on with the pictures the command brings.
class LaggingTile
{
public:
    static constexpr size_t kLag = 2;

    std::atomic<ISite *> site{nullptr};

    void take(const Picture &p)
    {
        if (p.capture || p.time.is_not_a_date_time())
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting.push_back(p);
        while (m_waiting.size() > kLag)
            paintFront();
    }
    void dropWaiting()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting.clear();
    }
    void catchUp()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        while (!m_waiting.empty())
            paintFront();
    }
    std::vector<Time> painted()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_painted;
    }
    size_t paintedCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_painted.size();
    }

private:
    void paintFront()
    {
        const Picture p = m_waiting.front();
        m_waiting.pop_front();
        m_painted.push_back(p.time);
        if (ISite *to = site.load()) {
            const boost::posix_time::time_duration t = p.time.time_of_day();
            to->notePictureOnScreen(p.channel, kDate, t.hours() * 10000 + t.minutes() * 100 + t.seconds(),
                                    int(t.total_milliseconds() % 1000));
        }
    }

    std::mutex m_lock;
    std::deque<Picture> m_waiting;
    std::vector<Time> m_painted;
};

// Speed changes and turns while the tile lags the pictures handed on: each
// goes on from the picture painted, and the copy of the stream holds every
// picture painted once, in rising time, up to the one on the screen at the
// stop.
TEST(Mp4WhileTheScreenLags, HoldsEveryPicturePaintedOnceInTime)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")) || !testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffmpeg is missing";
    const int type = IExport::TYPE_MP4;
    constexpr int kMs = 20000;
    const auto made = makeFolder(1, recgen::VideoCodec::H264, kLongGop, kMs);
    ASSERT_TRUE(made);
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("source.es"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(made->manifest.files[0].elementary);
    }
    const auto reference = decodeStrictly({"-f", "h264", "-i", source});
    ASSERT_EQ(reference.exitCode, 0) << reference.standardError.constData();
    const QStringList units = hashLines(reference.standardOutput);
    ASSERT_EQ(units.size(), kMs / kFrameMs);

    LaggingTile tile;
    Recorder rec;
    rec.onPicture = [&](const Picture &p) { tile.take(p); };
    DecodeGate gate;
    SitePtr site = openSite(made->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    tile.site = site.get();
    const auto awaitPainted = [&](size_t more) {
        const size_t from = tile.paintedCount();
        return waitFor([&] { return tile.paintedCount() >= from + more; });
    };
    // Each command while the worker is held: nothing of the play before it
    // is handed on after it.
    const auto whileHeld = [&](const std::function<void()> &act) {
        gate.close();
        const bool held = gate.awaitHeld(1);
        if (held) {
            tile.dropWaiting();
            act();
        }
        gate.open();
        return held;
    };
    ASSERT_TRUE(awaitPainted(8)) << describe(rec.pictures());
    const QString path = out.filePath(QStringLiteral("turns.mp4"));
    site->startExport(path, 0, type, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    const size_t firstPainted = tile.paintedCount();
    ASSERT_TRUE(awaitPainted(10)) << describe(rec.pictures());
    ASSERT_TRUE(whileHeld([&] { EXPECT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + 1, false), 0); }));
    ASSERT_TRUE(awaitPainted(2)) << describe(rec.pictures());
    ASSERT_TRUE(whileHeld([&] { EXPECT_EQ(site->setSpeed(SPEED_INDEX_NORMAL, false), 0); }));
    // Far enough for reverse play to have key frames before it.
    ASSERT_TRUE(awaitPainted(60)) << describe(rec.pictures());
    ASSERT_TRUE(whileHeld([&] { site->playReverse(); }));
    ASSERT_TRUE(awaitPainted(1)) << describe(rec.pictures());
    ASSERT_TRUE(whileHeld([&] { site->playForward(); }));
    ASSERT_TRUE(awaitPainted(30)) << describe(rec.pictures());
    ASSERT_TRUE(whileHeld([&] {
        site->pause();
        tile.catchUp();
        EXPECT_TRUE(site->stopExport(0));
    }));
    const std::vector<Time> all = tile.painted();
    const std::vector<Time> painted(all.begin() + std::ptrdiff_t(firstPainted), all.end());
    std::string seen;
    for (const Time &t : painted)
        seen += " " + std::to_string(unitOf(t));
    SCOPED_TRACE("painted units:" + seen);

    const auto decoded = decodeStrictly({"-i", path});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.standardError.constData();
    const QStringList pictures = hashLines(decoded.standardOutput);
    const QList<double> seconds = sampleSeconds(path);
    ASSERT_EQ(seconds.size(), pictures.size());
    // The pictures that last (not an MP4's millisecond lead-ins), by unit.
    QList<int> held;
    QStringList wrong;
    for (int i = 0; i < pictures.size(); ++i) {
        if (i + 1 < seconds.size() && seconds[i + 1] - seconds[i] < 0.0015)
            continue;
        const int unit = units.indexOf(pictures[i]);
        if (unit < 0)
            wrong << QStringLiteral("picture %1 is no unit's").arg(i);
        else if (!held.isEmpty() && unit <= held.last())
            wrong << QStringLiteral("unit %1 after unit %2").arg(unit).arg(held.last());
        held << unit;
    }
    std::string file;
    for (int unit : held)
        file += " " + std::to_string(unit);
    SCOPED_TRACE("file units:" + file);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    // Every picture painted, but those at or before one painted earlier
    // (reverse play, which the file does not go back for).
    int latest = -1;
    QStringList missing;
    for (const Time &t : painted) {
        const int unit = unitOf(t);
        if (unit <= latest)
            continue;
        latest = unit;
        if (!held.contains(unit))
            missing << QString::number(unit);
    }
    EXPECT_TRUE(missing.isEmpty()) << "painted but not in the file: " << missing.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held.last(), unitOf(painted.back()));
}


} // namespace

} // namespace export_reposition_test
