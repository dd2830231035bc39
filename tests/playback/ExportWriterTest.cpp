// Export writers against ffprobe / ffmpeg: the MP4 writer must store the
// stream so that it decodes to the source's pictures from the first key
// frame on; the AVI writer must give a clean MPEG-4 file with every picture.

#include "CAVI_Core.h"
#include "CMP4_Core.h"
#include "Configuration.h"
#include "ExportFile.h"
#include "ExportTestStreams.h"
#include "IExport.h"
#include "PlaybackPtr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <tuple>

#include <sys/resource.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace export_writer_test {
using namespace exporttest;

namespace {

double psnr(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0.0;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = double(quint8(a[i])) - double(quint8(b[i]));
        sum += d * d;
    }
    return sum == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 * a.size() / sum);
}

// Streams are made once per process, on first use.
QTemporaryDir &streamDir()
{
    static QTemporaryDir dir;
    return dir;
}

const SourceStream &stream(const QString &name)
{
    static std::map<QString, SourceStream> streams;
    auto it = streams.find(name);
    if (it != streams.end())
        return it->second;
    av_log_set_level(AV_LOG_FATAL);
    SourceStream s;
    if (name == "h264")
        s = makeStream(streamDir(), name, recgen::VideoCodec::H264, 320, 240, 40, 25, 10);
    else if (name == "hevc")
        s = makeStream(streamDir(), name, recgen::VideoCodec::HEVC, 320, 240, 30, 25, 10);
    else if (name == "small")
        s = makeStream(streamDir(), name, recgen::VideoCodec::H264, 160, 120, 10, 25, 5);
    return streams.emplace(name, s).first->second;
}

const std::vector<QByteArray> &pictures(const QString &name)
{
    static std::map<QString, std::vector<QByteArray>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const SourceStream &s = stream(name);
        it = cache.emplace(name, decodeToRgba(s.elementaryPath, s.width, s.height)).first;
    }
    return it->second;
}

EXPORTFRAME packetFrame(const SourceStream &s, int index)
{
    const SourceFrame &f = s.frames[size_t(index)];
    EXPORTFRAME frame;
    frame.width = s.width;
    frame.height = s.height;
    frame.length = f.data.size();
    frame.duration = f.durationMs;
    frame.codec = s.hevc ? 1 : 0;
    frame.data = reinterpret_cast<const uint8_t *>(f.data.constData());
    return frame;
}

EXPORTFRAME pictureFrame(const QString &name, int index)
{
    const SourceStream &s = stream(name);
    const QByteArray &rgba = pictures(name)[size_t(index)];
    EXPORTFRAME frame;
    frame.width = s.width;
    frame.height = s.height;
    frame.length = rgba.size();
    frame.duration = 40;
    frame.data = reinterpret_cast<const uint8_t *>(rgba.constData());
    return frame;
}

// The frame a decode worker would hand to a writer of that type.
EXPORTFRAME frameFor(int type, const QString &name, int index)
{
    return type == IExport::TYPE_MP4 ? packetFrame(stream(name), index) : pictureFrame(name, index);
}

bool openExport(IExport *e, const QString &path, int fps = 25)
{
    EXPORTPARAMS params;
    params.path = path.toStdString();
    params.fps = fps;
    return e->open(params);
}

QString extension(int type)
{
    return type == IExport::TYPE_MP4 ? ".mp4" : ".avi";
}

// A tmpfs mounted for one test (root only); unmounted at the end.
class TmpfsMount
{
public:
    TmpfsMount(const QString &folder, const QString &options) : folder(folder)
    {
        QDir().mkpath(folder);
        mounted = ::geteuid() == 0
            && testsupport::runProcess("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder}).exitCode == 0;
    }
    ~TmpfsMount()
    {
        if (mounted)
            testsupport::runProcess("umount", {folder});
    }
    bool mounted = false;

private:
    QString folder;
};

} // namespace

// ---- MP4: stream copy ---------------------------------------------------------

class Mp4StreamCopy : public ::testing::TestWithParam<const char *> {};

TEST_P(Mp4StreamCopy, StartsAtTheFirstKeyFrameAndDecodesToTheSourcePictures)
{
    const SourceStream &s = stream(GetParam());
    ASSERT_EQ(s.frames.size(), s.hevc ? 30u : 40u);
    ASSERT_TRUE(s.frames[10].key);
    QTemporaryDir out;
    const QString path = out.filePath("clip.mp4");
    ExportPtr e = makeExport(IExport::TYPE_MP4);
    ASSERT_TRUE(openExport(e.get(), path));

    // Starting between key frames: refused until the key frame, still open.
    for (int i = 3; i < 10; ++i) {
        EXPECT_FALSE(e->writeFrame(packetFrame(s, i))) << i;
        EXPECT_TRUE(e->isOpen());
    }
    for (size_t i = 10; i < s.frames.size(); ++i)
        EXPECT_TRUE(e->writeFrame(packetFrame(s, int(i)))) << i;
    EXPECT_EQ(e->width(), 320);
    EXPECT_GT(e->fileSize(), 0);
    e->close();
    EXPECT_FALSE(e->isOpen());

    EXPECT_EQ(fileNames(out.path()), QStringList{"clip.mp4"});
    const int written = int(s.frames.size()) - 10;
    const auto info = probe(path);
    const auto sourceInfo = probe(s.elementaryPath);
    EXPECT_EQ(info["codec_name"], s.hevc ? "hevc" : "h264");
    EXPECT_EQ(info["width"], "320");
    EXPECT_EQ(info["height"], "240");
    EXPECT_EQ(info["nb_read_frames"], QString::number(written));
    for (const char *entry : {"profile", "level", "pix_fmt"})
        EXPECT_EQ(info[entry], sourceInfo[entry]) << entry;
    const auto check = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.standardError.isEmpty()) << check.standardError.constData();
    // 40 ms per picture, the last one included.
    EXPECT_DOUBLE_EQ(info["duration"].toDouble(), written * 0.04);

    const QStringList source = frameHashes(s.elementaryPath);
    ASSERT_EQ(source.size(), int(s.frames.size()));
    EXPECT_EQ(frameHashes(path), source.mid(10));

    // Sync samples exactly at the key frames.
    const QStringList flags = packetFlags(path);
    ASSERT_EQ(flags.size(), written);
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(flags[i].startsWith('K'), s.frames[size_t(i) + 10].key) << i;
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4StreamCopy, ::testing::Values("h264", "hevc"));

TEST(Mp4Export, TakesParameterSetsFromAnEarlierPacket)
{
    const SourceStream &s = stream("h264");
    // Split the key frame: delimiter and parameter sets alone, then the slices.
    const QByteArray key = s.frames[0].data;
    int firstSlice = -1;
    for (int i = 0; i + 3 < key.size() && firstSlice < 0; ++i)
        if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && (key[i + 3] & 0x1f) == 5)
            firstSlice = i;
    ASSERT_GT(firstSlice, 0);
    const QByteArray head = key.left(firstSlice);
    const QByteArray slices = key.mid(firstSlice);
    QTemporaryDir out;
    const QString path = out.filePath("split.mp4");
    ExportPtr e = makeExport(IExport::TYPE_MP4);
    ASSERT_TRUE(openExport(e.get(), path));
    EXPORTFRAME frame = packetFrame(s, 0);
    frame.data = reinterpret_cast<const uint8_t *>(head.constData());
    frame.length = head.size();
    EXPECT_FALSE(e->writeFrame(frame)); // no picture to start with
    frame.data = reinterpret_cast<const uint8_t *>(slices.constData());
    frame.length = slices.size();
    EXPECT_TRUE(e->writeFrame(frame));
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(e->writeFrame(packetFrame(s, i)));
    e->close();
    EXPECT_EQ(frameHashes(path), frameHashes(s.elementaryPath).mid(0, 10));
}

TEST(Mp4Export, NothingWrittenWithoutAKeyFrameLeavesNoFile)
{
    const SourceStream &s = stream("h264");
    QTemporaryDir out;
    ExportPtr e = makeExport(IExport::TYPE_MP4);
    ASSERT_TRUE(openExport(e.get(), out.filePath("clip.mp4")));
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(e->writeFrame(packetFrame(s, i)));
    e->close();
    EXPECT_TRUE(fileNames(out.path()).isEmpty());
}

// ---- MP4: each unit once, at its recording time --------------------------------

struct FeedCase {
    const char *name;
    std::vector<int> fed; // the units in the order the writer gets them
};

struct Mp4Rate {
    const char *name;
    int numerator, denominator;
};

void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(const Mp4Rate &r, std::ostream *os)
{
    *os << r.name;
}

class Mp4RecordingTime : public ::testing::TestWithParam<std::tuple<FeedCase, Mp4Rate, const char *>>
{
};

std::vector<int> range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A unit fed again (a key frame at a speed change, the lead-in after a
// repositioning, each handed over 1 ms after the one before) is the same
// unit: the file holds every unit once, in rising time, each at the slot of
// its recording time and at least one picture interval after the one before.
TEST_P(Mp4RecordingTime, EveryUnitOnceInRisingTimeAtItsSlot)
{
    const FeedCase c = std::get<0>(GetParam());
    const Mp4Rate rate = std::get<1>(GetParam());
    const SourceStream &s = stream(std::get<2>(GetParam()));
    QTemporaryDir out;
    const QString path = out.filePath("clip.mp4");
    ExportPtr e = makeExport(IExport::TYPE_MP4);
    ASSERT_TRUE(openExport(e.get(), path, 0));
    // Recording times as a recorder stamps them: whole milliseconds.
    const auto timeOf = [&](int unit) {
        return 1700000000000LL
               + (int64_t(unit) * 1000 * rate.denominator + rate.numerator / 2) / rate.numerator;
    };
    std::vector<int> expected;
    int previous = -1;
    for (int unit : c.fed) {
        EXPORTFRAME frame = packetFrame(s, unit);
        frame.timeMs = timeOf(unit);
        frame.rateNumerator = rate.numerator;
        frame.rateDenominator = rate.denominator;
        frame.fps = (rate.numerator + rate.denominator / 2) / rate.denominator;
        // Fed again: handed over a millisecond after the one before.
        frame.duration = previous >= 0 && unit <= previous ? 1 : int(timeOf(unit) - timeOf(std::max(0, previous)));
        e->writeFrame(frame);
        if (expected.empty() || unit > expected.back())
            expected.push_back(unit);
        previous = unit;
    }
    ASSERT_TRUE(e->close());

    const QStringList reference = sampleHashes(s.elementaryPath, s.hevc, out.path());
    ASSERT_EQ(reference.size(), int(s.frames.size()));
    int num = 0, den = 0;
    const std::vector<ProbedPacket> written = packets(path, &num, &den);
    ASSERT_GT(num, 0);
    ASSERT_GT(den, 0);
    QStringList got, want;
    for (const ProbedPacket &p : written)
        got << p.hash;
    for (int unit : expected)
        want << reference[unit];
    EXPECT_EQ(got, want) << "each unit once, in order";
    ASSERT_EQ(written.size(), expected.size());
    // Slot k of the file is at k / rate; a unit's slot is its time's.
    const double interval = double(rate.denominator) / rate.numerator;
    for (size_t k = 0; k < written.size(); ++k) {
        SCOPED_TRACE(k);
        const double at = double(written[k].pts) * num / den;
        const double recorded = double(timeOf(expected[k]) - timeOf(expected[0])) / 1000.0;
        EXPECT_NEAR(at, recorded, interval / 2 + 1e-6);
        if (k > 0) {
            const double after = double(written[k].pts - written[k - 1].pts) * num / den;
            EXPECT_GE(after, interval - 1e-6) << "too close to the one before";
        }
    }
    const auto check = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.standardError.isEmpty()) << check.standardError.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, Mp4RecordingTime,
    ::testing::Combine(
        ::testing::Values(FeedCase{"KeyFedTwice", joined({range(0, 10), {10}, range(11, 19)})},
                          // x1, then x2 showing key frames only, back to x1
                          // with the lead-in from the last key frame.
                          FeedCase{"SpeedTurn", joined({range(0, 5), {10, 20}, range(20, 29)})},
                          FeedCase{"BackInsideAGroup", joined({range(0, 15), range(10, 19)})},
                          FeedCase{"Straight", range(0, 29)}),
        ::testing::Values(Mp4Rate{"25", 25, 1}, Mp4Rate{"29_97", 30000, 1001}),
        ::testing::Values("h264", "hevc")),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_"
               + std::get<2>(info.param);
    });

// ---- AVI: re-encoding -----------------------------------------------------------

struct AviCase {
    int recordingWidth, recordingHeight, fps;
    int sourceFps;  // the recording's rate each frame carries
    const char *size, *width, *height, *rate;
};

class AviExport : public ::testing::TestWithParam<AviCase> {
protected:
    void TearDown() override
    {
        g_configuration.recordingWidth = -1;
        g_configuration.recordingHeight = -1;
    }
};

TEST_P(AviExport, EncodesEveryPictureAtTheConfiguredSizeAndRate)
{
    const AviCase c = GetParam();
    g_configuration.recordingWidth = c.recordingWidth;
    g_configuration.recordingHeight = c.recordingHeight;
    const std::vector<QByteArray> &source = pictures("h264");
    ASSERT_GE(source.size(), 20u);
    QTemporaryDir out;
    const QString path = out.filePath("clip.avi");
    ExportPtr e = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(openExport(e.get(), path, c.fps));
    for (int i = 0; i < 20; ++i) {
        EXPORTFRAME frame = pictureFrame("h264", i);
        frame.fps = c.sourceFps;
        ASSERT_TRUE(e->writeFrame(frame)) << i;
    }
    e->close();

    EXPECT_EQ(fileNames(out.path()), QStringList{"clip.avi"});
    const auto info = probe(path);
    EXPECT_EQ(info["codec_name"], "mpeg4");
    EXPECT_EQ(info["width"], c.width);
    EXPECT_EQ(info["height"], c.height);
    EXPECT_EQ(info["r_frame_rate"], c.rate);
    EXPECT_EQ(info["nb_read_frames"], "20");
    const auto check = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.standardError.isEmpty()) << check.standardError.constData();

    // The pictures themselves, at the source size.
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-vf", "scale=320:240",
                                                      "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    ASSERT_EQ(r.standardOutput.size(), 20 * 320 * 240 * 4);
    for (int i = 0; i < 20; i += 7)
        EXPECT_GT(psnr(r.standardOutput.mid(i * 320 * 240 * 4, 320 * 240 * 4), source[size_t(i)]), 25.0) << i;
}

// The size setting is read when the export opens: a change made while it
// runs (the settings dialog on the GUI thread) leaves its files alone.
TEST_F(AviExport, KeepsTheSizeSettingItWasOpenedWith)
{
    g_configuration.recordingWidth = 160;
    g_configuration.recordingHeight = 120;
    QTemporaryDir out;
    const QString path = out.filePath("clip.avi");
    ExportPtr e = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(openExport(e.get(), path));
    g_configuration.recordingWidth = 240;
    g_configuration.recordingHeight = 180;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(e->writeFrame(pictureFrame("h264", i))) << i;
    e->close();
    const auto info = probe(path);
    EXPECT_EQ(info["width"], "160");
    EXPECT_EQ(info["height"], "120");
}

INSTANTIATE_TEST_SUITE_P(Sizes, AviExport,
                         // A writer opened without a rate takes the recording's.
                         ::testing::Values(AviCase{-1, -1, 25, 12, "picture", "320", "240", "25/1"},
                                           AviCase{160, 120, 30, 0, "configured", "160", "120", "30/1"},
                                           AviCase{-1, -1, 0, 12, "sourceRate", "320", "240", "12/1"},
                                           AviCase{-1, -1, 0, 0, "noRate", "320", "240", "30/1"}),
                         [](const auto &info) { return std::string(info.param.size); });

// ---- AVI: each picture at its time ----------------------------------------------

struct ClockRate {
    const char *name;
    int numerator, denominator;
    const char *expected;
};

enum class Feed { Every, EveryOther, KeyFramesOnly, BackAndOn, Twice };

struct ClockFeed {
    const char *name;
    Feed feed;
};

class AviClock : public ::testing::TestWithParam<std::tuple<ClockRate, ClockFeed>> {};

// Source pictures at the rate's unit times (floor(i / rate) ms), fed as the
// decode worker hands them on at another speed. Frame j of the file must
// show the last picture fed whose time's slot is j or before, the file must
// run at the exact rate, and it must last until the last picture's time.
TEST_P(AviClock, EachPictureStandsFromItsTimeToTheNext)
{
    const ClockRate rate = std::get<0>(GetParam());
    const Feed feed = std::get<1>(GetParam()).feed;
    const std::vector<QByteArray> &source = pictures("h264");
    ASSERT_EQ(source.size(), 40u);
    const auto timeOf = [&](int i) { return int64_t(i) * 1000 * rate.denominator / rate.numerator; };
    std::vector<int> fed;
    switch (feed) {
    case Feed::Every:
        for (int i = 0; i < 40; ++i)
            fed.push_back(i);
        break;
    case Feed::EveryOther:
        for (int i = 0; i < 40; i += 2)
            fed.push_back(i);
        break;
    case Feed::KeyFramesOnly:
        for (int i = 0; i < 40; i += 10)
            fed.push_back(i);
        fed.push_back(39);
        break;
    case Feed::BackAndOn:
        // Played on to 20, back to 10 (reverse, or a seek), on again.
        for (int i = 0; i <= 20; ++i)
            fed.push_back(i);
        for (int i = 10; i < 40; ++i)
            fed.push_back(i);
        break;
    case Feed::Twice:
        for (int i = 0; i < 40; ++i) {
            fed.push_back(i);
            if (i % 7 == 3)
                fed.push_back(i);
        }
        break;
    }
    QTemporaryDir out;
    const QString path = out.filePath("clip.avi");
    ExportPtr e = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(openExport(e.get(), path, 0));
    const int64_t origin = 1700000000000; // any fixed origin
    std::vector<int> expected;           // the source picture of each frame
    for (int i : fed) {
        EXPORTFRAME frame = pictureFrame("h264", i);
        frame.rateNumerator = rate.numerator;
        frame.rateDenominator = rate.denominator;
        frame.fps = 30;
        frame.timeMs = origin + timeOf(i);
        const bool later = expected.empty() || i > expected.back();
        EXPECT_EQ(e->writeFrame(frame), later) << i;
        EXPECT_TRUE(e->isOpen());
        if (!later)
            continue;
        // Slot i: pictures at exact unit times fall on their own slots.
        while (int(expected.size()) < i - fed.front())
            expected.push_back(expected.back());
        expected.push_back(i);
    }
    ASSERT_TRUE(e->close());

    const auto info = probe(path);
    EXPECT_EQ(info["r_frame_rate"], rate.expected);
    EXPECT_EQ(info["nb_read_frames"].toInt(), int(expected.size()));
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                                                      "rgba", "-"});
    const int size = 320 * 240 * 4;
    ASSERT_EQ(r.standardOutput.size(), int(expected.size()) * size);
    for (size_t j = 0; j < expected.size(); ++j)
        EXPECT_GT(psnr(r.standardOutput.mid(int(j) * size, size), source[size_t(expected[j])]), 25.0)
            << "frame " << j << " should show picture " << expected[j];
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndFeeds, AviClock,
    ::testing::Combine(::testing::Values(ClockRate{"25", 25, 1, "25/1"}, ClockRate{"29_97", 30000, 1001, "30000/1001"},
                                         ClockRate{"15", 15, 1, "15/1"}, ClockRate{"12", 12, 1, "12/1"}),
                       ::testing::Values(ClockFeed{"Every", Feed::Every}, ClockFeed{"EveryOther", Feed::EveryOther},
                                         ClockFeed{"KeyFramesOnly", Feed::KeyFramesOnly},
                                         ClockFeed{"BackAndOn", Feed::BackAndOn}, ClockFeed{"Twice", Feed::Twice})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A size change: the first file's last picture stands until the time of
// the first picture of the next size, which begins the next file.
TEST(AviClockSizes, TheLastPictureOfASizeStandsUntilTheNextSizesFirst)
{
    QTemporaryDir out;
    const QString path = out.filePath("clip.avi");
    ExportPtr e = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(openExport(e.get(), path, 25));
    const int64_t origin = 1700000000000;
    for (int i = 0; i < 5; ++i) {
        EXPORTFRAME frame = pictureFrame("h264", i);
        frame.timeMs = origin + i * 40;
        ASSERT_TRUE(e->writeFrame(frame)) << i;
    }
    // The next size 200 ms after the last picture of the first.
    for (int i = 0; i < 5; ++i) {
        EXPORTFRAME frame = pictureFrame("small", i);
        frame.timeMs = origin + 360 + i * 40;
        ASSERT_TRUE(e->writeFrame(frame)) << i;
    }
    ASSERT_TRUE(e->close());
    EXPECT_EQ(fileNames(out.path()), (QStringList{"clip(1).avi", "clip.avi"}));
    EXPECT_EQ(probe(path)["nb_read_frames"], "9");
    EXPECT_EQ(probe(out.filePath("clip(1).avi"))["nb_read_frames"], "5");
    EXPECT_EQ(probe(out.filePath("clip(1).avi"))["width"], "160");
}

// ---- Both writers: names, failures ------------------------------------------------

class BothWriters : public ::testing::TestWithParam<int> {};

TEST_P(BothWriters, SizeChangesContinueInTheNextFreeNumberedFile)
{
    const int type = GetParam();
    QTemporaryDir out;
    const QString base = out.filePath("clip" + extension(type));
    const QString taken = out.filePath("clip(2)" + extension(type));
    QFile keep(taken);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();

    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), base));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "h264", i)));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "small", i)));
    EXPECT_EQ(e->width(), 160);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "h264", i)));
    e->close();

    const QString ext = extension(type);
    QStringList expected{"clip" + ext, "clip(1)" + ext, "clip(2)" + ext, "clip(3)" + ext};
    expected.sort();
    EXPECT_EQ(fileNames(out.path()), expected);
    struct Expect { QString name, width, frames; };
    for (const Expect &x : {Expect{"clip", "320", "10"}, Expect{"clip(1)", "160", "5"}, Expect{"clip(3)", "320", "10"}}) {
        const QString path = out.filePath(x.name + ext);
        const auto info = probe(path);
        EXPECT_EQ(info["width"], x.width) << x.name.toStdString();
        EXPECT_EQ(info["nb_read_frames"], x.frames) << x.name.toStdString();
    }
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "keep");
}

// Decode times of the first video stream's pictures, in seconds.
std::vector<double> pictureTimes(const QString &path)
{
    const auto r = testsupport::runProcess("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                       "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<double> times;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    return times;
}

// A second of data lost to damage before picture 10: that picture and the
// ones after it stand at their own times (the AVI, at its constant rate,
// holds picture 9 over the lost second; the MP4 shows it longer).
TEST_P(BothWriters, PicturesAfterLostDataKeepTheirTime)
{
    const int type = GetParam();
    QTemporaryDir out;
    const QString path = out.filePath("clip" + extension(type));
    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), path, 25));
    for (int i = 0; i < 20; ++i) {
        EXPORTFRAME frame = frameFor(type, "h264", i);
        if (i == 10)
            frame.duration = frame.lostMs = 1000;
        ASSERT_TRUE(e->writeFrame(frame)) << i;
    }
    ASSERT_TRUE(e->close());

    // Picture 9 at 0.36 s, picture 10 at 1.36 s, picture 19 at 1.72 s.
    const std::vector<double> times = pictureTimes(path);
    ASSERT_EQ(times.size(), type == IExport::TYPE_AVI ? 44u : 20u);
    EXPECT_NEAR(times.back(), 1.72, 0.001);
    if (type == IExport::TYPE_MP4) {
        EXPECT_NEAR(times[9], 0.36, 0.001);
        EXPECT_NEAR(times[10], 1.36, 0.001);
        return;
    }
    const std::vector<QByteArray> &source = pictures("h264");
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                                                      "rgba", "-"});
    const int size = 320 * 240 * 4;
    ASSERT_EQ(r.standardOutput.size(), 44 * size);
    const auto at = [&](int index) { return r.standardOutput.mid(index * size, size); };
    for (int index : {9, 20, 33})
        EXPECT_GT(psnr(at(index), source[9]), 25.0) << index;
    EXPECT_GT(psnr(at(34), source[10]), 25.0);
    EXPECT_GT(psnr(at(43), source[19]), 25.0);
}

// A stopped export keeps nothing: neither its unfinished file nor the
// files of its run it had already finished; a file that was there before
// stays.
TEST_P(BothWriters, DiscardRemovesEveryFileOfTheRun)
{
    const int type = GetParam();
    QTemporaryDir out;
    const QString base = out.filePath("clip" + extension(type));
    QFile existing(base);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), base));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "h264", i)));
    // A new size finishes "clip(1)" and goes on in a third file.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "small", i)));
    EXPECT_EQ(fileNames(out.path()).size(), 3);
    e->discard();
    EXPECT_FALSE(e->isOpen());
    EXPECT_EQ(fileNames(out.path()), QStringList{"clip" + extension(type)});
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
}

TEST_P(BothWriters, AnExistingFileIsNeverOverwritten)
{
    const int type = GetParam();
    QTemporaryDir out;
    const QString base = out.filePath("clip" + extension(type));
    QFile existing(base);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), base));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "h264", i)));
    e->close();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
    EXPECT_EQ(probe(out.filePath("clip(1)" + extension(type)))["nb_read_frames"], "5");
    EXPECT_EQ(fileNames(out.path()).size(), 2);
}

TEST_P(BothWriters, NonAsciiPathsAreKeptAsTheyAre)
{
    const int type = GetParam();
    QTemporaryDir out;
    const QString folder = out.filePath(QString::fromUtf8("출력 폴더"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A colon must not make FFmpeg take the name for another protocol.
    const QString name = QString::fromUtf8("카메라 1 – été 12:30:00") + extension(type);
    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), folder + "/" + name));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(e->writeFrame(frameFor(type, "h264", i)));
    e->close();
    EXPECT_EQ(fileNames(folder), QStringList{name});
    EXPECT_EQ(probe(folder + "/" + name)["nb_read_frames"], "3");
}

TEST_P(BothWriters, AnUnusableFolderFailsToOpen)
{
    const int type = GetParam();
    QTemporaryDir out;
    QFile plain(out.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString &path : {out.filePath("missing/clip" + extension(type)),
                                out.filePath("plain/clip" + extension(type)), QString()}) {
        ExportPtr e = makeExport(type);
        EXPECT_FALSE(openExport(e.get(), path)) << path.toStdString();
        EXPECT_FALSE(e->isOpen());
        EXPECT_FALSE(e->writeFrame(frameFor(type, "h264", 0)));
        // Where the folder should be there is none.
        EXPECT_EQ(e->failure(), EXPORT_FAILURE_GONE) << path.toStdString();
    }
    // A read-only file system refuses even root.
    const QString readOnly = out.filePath("ro");
    TmpfsMount mount(readOnly, "ro,size=64k");
    if (mount.mounted) {
        ExportPtr e = makeExport(type);
        EXPECT_FALSE(openExport(e.get(), readOnly + "/clip" + extension(type)));
        EXPECT_FALSE(e->isOpen());
        EXPECT_EQ(e->failure(), EXPORT_FAILURE_NOT_WRITABLE);
    }
    EXPECT_EQ(fileNames(out.path()), QStringList{"plain"});
}

// Feeds frames until a write fails; the writer must say so, close itself
// and leave no file behind.
void expectWriteFailure(int type, const QString &folder, int reason)
{
    ExportPtr e = makeExport(type);
    ASSERT_TRUE(openExport(e.get(), folder + "/clip" + extension(type)));
    EXPECT_EQ(e->failure(), EXPORT_FAILURE_NONE);
    // Round and round the stream until the disk is full.
    const int count = type == IExport::TYPE_MP4 ? 40 : 20;
    int failedAt = -1;
    for (int i = 0; i < 5000 && failedAt < 0; ++i)
        if (!e->writeFrame(frameFor(type, "h264", i % count)))
            failedAt = i;
    EXPECT_GT(failedAt, 0) << "no write failed";
    EXPECT_FALSE(e->isOpen());
    // Why it stopped, for the user's message.
    EXPECT_EQ(e->failure(), reason);
    EXPECT_FALSE(e->writeFrame(frameFor(type, "h264", 0)));
    e->close();
    EXPECT_TRUE(fileNames(folder).isEmpty()) << fileNames(folder).join(' ').toStdString();
}

TEST_P(BothWriters, AFullDiskIsReportedAndLeavesNoFile)
{
    const int type = GetParam();
    frameFor(type, "h264", 0); // make the stream before the disk fills
    QTemporaryDir out;
    const QString folder = out.filePath("tiny");
    TmpfsMount mount(folder, "size=48k");
    if (!mount.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here; the file-size limit test covers this";
    expectWriteFailure(type, folder, EXPORT_FAILURE_DISK_FULL);
}

TEST_P(BothWriters, AWriteErrorIsReportedAndLeavesNoFile)
{
    const int type = GetParam();
    frameFor(type, "h264", 0);
    QTemporaryDir out;
    // A file-size limit makes writes past 48 KiB fail as a full disk does.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 48 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    expectWriteFailure(type, out.path(), EXPORT_FAILURE_TOO_LARGE);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

// Closing tells whether the file was kept: true for a finished file and for
// a writer with nothing open, false when no picture came or finishing
// failed, which leaves no file behind.
enum class FinishFault { None, NoPicture, FolderReplaced, TrailerTooBig };

struct FinishCase {
    const char *name;
    FinishFault fault;
    int reason; // ExportFailure after close
};

class FinishingWriters : public ::testing::TestWithParam<std::tuple<int, FinishCase>> {};

TEST_P(FinishingWriters, CloseReportsWhetherTheFileWasKept)
{
    const int type = std::get<0>(GetParam());
    const FinishFault fault = std::get<1>(GetParam()).fault;
    frameFor(type, "h264", 0);
    QTemporaryDir out;
    const QString folder = out.filePath("target");
    ASSERT_TRUE(QDir().mkpath(folder));
    ExportPtr e = makeExport(type);
    EXPECT_TRUE(e->close()); // never opened
    ASSERT_TRUE(openExport(e.get(), folder + "/clip" + extension(type)));
    // Without a picture no file is made, and close must not call that kept.
    for (int i = 0; i < (fault == FinishFault::NoPicture ? 0 : 12); ++i)
        ASSERT_TRUE(e->writeFrame(frameFor(type, "h264", i)));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == FinishFault::FolderReplaced) {
        // The folder and the unfinished file vanish (root ignores
        // permissions, so that is how the rename is made to fail); an empty
        // folder of the same name takes its place.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
    } else if (fault == FinishFault::TrailerTooBig) {
        // What is written so far fits; the rest of the file (held sample,
        // index) does not, as on a disk that fills up at the end.
        rlimit small = old;
        small.rlim_cur = rlim_t(e->fileSize());
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const bool kept = e->close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(e->isOpen());
    EXPECT_EQ(e->failure(), std::get<1>(GetParam()).reason);
    EXPECT_TRUE(e->close()); // nothing open any more
    const QStringList names = fileNames(folder);
    if (fault == FinishFault::None) {
        EXPECT_TRUE(kept);
        EXPECT_EQ(names, QStringList{"clip" + extension(type)});
        EXPECT_EQ(probe(folder + "/clip" + extension(type))["nb_read_frames"], "12");
    } else {
        EXPECT_FALSE(kept);
        EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FinishingWriters,
    ::testing::Combine(::testing::Values(int(IExport::TYPE_MP4), int(IExport::TYPE_AVI)),
                       ::testing::Values(FinishCase{"Finished", FinishFault::None, EXPORT_FAILURE_NONE},
                                         FinishCase{"NoPicture", FinishFault::NoPicture, EXPORT_FAILURE_NO_PICTURE},
                                         FinishCase{"FolderReplaced", FinishFault::FolderReplaced,
                                                    EXPORT_FAILURE_GONE},
                                         FinishCase{"TrailerTooBig", FinishFault::TrailerTooBig,
                                                    EXPORT_FAILURE_TOO_LARGE})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == 0 ? "Mp4" : "Avi") + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Types, BothWriters, ::testing::Values(int(IExport::TYPE_MP4), int(IExport::TYPE_AVI)),
                         [](const auto &info) { return std::string(info.param == 0 ? "Mp4" : "Avi"); });

// ---- Factory and names ------------------------------------------------------------------

TEST(CreateExport, MakesTheWriterOfTheType)
{
    for (int type : {0, 1}) {
        IExport *e = nullptr;
        ASSERT_TRUE(createExport(&e, type));
        EXPECT_EQ(e->type(), type);
        EXPECT_FALSE(e->isOpen());
        EXPECT_EQ(e->fileSize(), 0);
        destroyExport(&e);
    }
    for (int type : {-1, 2}) {
        IExport *sentinel = reinterpret_cast<IExport *>(0x1);
        IExport *e = sentinel;
        EXPECT_FALSE(createExport(&e, type));
        EXPECT_EQ(e, sentinel);
    }
}

TEST(ExportFileNames, NumberGoesBeforeTheFileNamesExtension)
{
    struct Case { const char *base; int index; const char *expected; };
    for (const Case &c : {Case{"/x/clip.mp4", 0, "/x/clip.mp4"}, Case{"/x/clip.mp4", 2, "/x/clip(2).mp4"},
                          Case{"/x/clip.MP4", 10, "/x/clip(10).MP4"}, Case{"/x/a.b/clip", 1, "/x/a.b/clip(1)"},
                          Case{"/x/.clip", 1, "/x/.clip(1)"}, Case{"clip.tar.avi", 3, "clip.tar(3).avi"}})
        EXPECT_EQ(ExportFile::numberedPath(c.base, c.index), c.expected) << c.base;
}

TEST(ExportFailures, TheReasonComesFromTheErrorOrElseFromTheTargetAsItIs)
{
    QTemporaryDir out;
    const std::string base = (out.path() + "/clip.avi").toStdString();
    const std::string part = base + ".part";
    QFile kept(QString::fromStdString(part));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    struct Case {
        int error;
        std::string base, temporary;
        int reason;
    };
    const std::string gone = (out.path() + "/gone/clip.avi").toStdString();
    for (const Case &c : {Case{ENOSPC, base, part, EXPORT_FAILURE_DISK_FULL},
                          Case{EDQUOT, base, part, EXPORT_FAILURE_DISK_FULL},
                          Case{EFBIG, base, part, EXPORT_FAILURE_TOO_LARGE},
                          Case{EACCES, base, part, EXPORT_FAILURE_NOT_WRITABLE},
                          Case{EROFS, base, part, EXPORT_FAILURE_NOT_WRITABLE},
                          Case{ENOENT, base, part, EXPORT_FAILURE_GONE},
                          // No telling error: what the target shows now.
                          Case{0, gone, gone + ".part", EXPORT_FAILURE_GONE},
                          Case{EIO, base, base + ".1.part", EXPORT_FAILURE_GONE},
                          Case{EIO, base, part, EXPORT_FAILURE_WRITE_ERROR},
                          Case{0, base, std::string(), EXPORT_FAILURE_WRITE_ERROR}})
        EXPECT_EQ(ExportFile::diagnose(c.error, c.base, c.temporary), c.reason)
            << c.error << " " << c.base << " " << c.temporary;
    EXPECT_EQ(ExportFile::errnoOf(AVERROR(ENOSPC)), ENOSPC);
    EXPECT_EQ(ExportFile::errnoOf(AVERROR_EOF), 0);
    EXPECT_EQ(ExportFile::errnoOf(0), 0);
}

} // namespace export_writer_test
