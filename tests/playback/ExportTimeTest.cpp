// Every picture of an AVI stands at its recording time, at the recording's
// own exact rate, whatever the speed while it records: a conversion of
// recordings at 25, 29.97, 15 and 12 pictures a second, and a tile's export
// through fast play, reverse play and back to x1. Each picture of the file
// is checked against ffmpeg's decode of the recording; a size change within
// one recording gives a file of each size.

#include "ExportTestStreams.h"
#include "FileSiteTestSupport.h"
#include "IExport.h"
#include "MediaSourceCodes.h"
#include "SpeedTable.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace export_time_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Rate {
    const char *name;
    int fps;
    bool ntsc;
    const char *expected; // ffprobe's r_frame_rate
};

const Rate kRates[] = {{"25", 25, false, "25/1"},
                       {"29_97", 30, true, "30000/1001"},
                       {"15", 15, false, "15/1"},
                       {"12", 12, false, "12/1"}};

void PrintTo(const Rate &rate, std::ostream *os)
{
    *os << rate.name;
}

const char *codecName(recgen::VideoCodec codec)
{
    return codec == recgen::VideoCodec::HEVC ? "HEVC" : "H264";
}

struct Recording {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
    std::vector<QByteArray> pictures; // ffmpeg's decode of every unit, in order
    std::vector<Time> times;          // each unit's time
};

// One channel in the backup layout from 12:00:00, key frames every half second.
// gop 0: a key frame every half second.
std::shared_ptr<Recording> record(const Rate &rate, recgen::VideoCodec codec, int durationMs, int switchAtMs = 0,
                                  int gop = 0)
{
    auto r = std::make_shared<Recording>();
    recgen::FolderSpec spec;
    spec.base.video.codec = codec;
    spec.base.video.width = kWidth;
    spec.base.video.height = kHeight;
    spec.base.video.fps = rate.fps;
    spec.base.video.ntsc = rate.ntsc;
    spec.base.video.gop = gop > 0 ? gop : std::max(1, rate.fps / 2);
    spec.base.durationMs = durationMs;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    if (switchAtMs > 0) {
        spec.base.switchAtMs = switchAtMs;
        spec.base.switchWidth = 2 * kWidth;
        spec.base.switchHeight = 2 * kHeight - 60;
    }
    r->path = r->dir.path() + "/rec";
    QString error;
    if (!recgen::writeFolder(r->path, spec, r->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    for (const recgen::UnitInfo *u : r->manifest.videoUnitsOf(r->manifest.files[0]))
        r->times.push_back(at(u->time, u->millisecond));
    const QString es = r->dir.filePath(codec == recgen::VideoCodec::HEVC ? "source.hevc" : "source.h264");
    QFile f(es);
    if (!f.open(QIODevice::WriteOnly) || f.write(r->manifest.files[0].elementary) < 0)
        return nullptr;
    f.close();
    if (switchAtMs <= 0)
        r->pictures = exporttest::decodeToRgba(es, kWidth, kHeight);
    return r;
}

// How far apart two RGBA pictures are (the red samples of every other pixel).
double distance(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return INFINITY;
    double sum = 0;
    for (int i = 0; i < a.size(); i += 8) {
        const double d = double(quint8(a[i])) - double(quint8(b[i]));
        sum += d * d;
    }
    return sum;
}

// The unit whose picture frame shows: the nearest among units near `around`
// (the pictures' bands repeat every 64 units).
int unitShown(const Recording &r, const QByteArray &frame, int around)
{
    int best = -1;
    double bestDistance = INFINITY;
    const int from = std::max(0, around - 30);
    const int to = std::min(int(r.pictures.size()) - 1, around + 30);
    for (int k = from; k <= to; ++k) {
        const double d = distance(frame, r.pictures[size_t(k)]);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// The unit of a time: the last unit at or before it.
int unitAt(const Recording &r, const Time &t)
{
    const auto it = std::upper_bound(r.times.begin(), r.times.end(), t);
    return int(it - r.times.begin()) - 1;
}

void convert(const QString &folder, const QString &target)
{
    Recorder rec;
    SitePtr site = openConversionSite(folder, rec);
    ASSERT_TRUE(site);
    site->startExport(target, 0, IExport::TYPE_AVI, 1, 0);
    ASSERT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    EXPECT_TRUE(site->stopExport(0));
}

bool havePeers()
{
    return testsupport::haveProgram(QStringLiteral("ffmpeg")) && testsupport::haveProgram(QStringLiteral("ffprobe"));
}

// ---- A conversion at the recording's rate ------------------------------------

class ConversionRate : public ::testing::TestWithParam<std::tuple<Rate, recgen::VideoCodec>>
{
};

TEST_P(ConversionRate, TheAviRunsAtTheRecordingsExactRateWithEveryPictureInItsPlace)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const Rate rate = std::get<0>(GetParam());
    const auto r = record(rate, std::get<1>(GetParam()), 3000);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->pictures.empty());
    QTemporaryDir out;
    const QString path = out.filePath("clip.avi");
    ASSERT_NO_FATAL_FAILURE(convert(r->path, path));

    const auto info = exporttest::probe(path);
    EXPECT_EQ(info.value("r_frame_rate").toStdString(), rate.expected);
    const int units = int(r->pictures.size());
    EXPECT_EQ(info.value("nb_read_frames").toInt(), units);
    // Length = pictures / rate: 3 s of recording last 3 s.
    EXPECT_NEAR(info.value("duration").toDouble(), msBetween(r->times.back(), r->times.front()) / 1000.0
                                                        + 1.0 / (rate.ntsc ? rate.fps / 1.001 : rate.fps),
                0.5 / rate.fps);
    const std::vector<QByteArray> frames = exporttest::decodeToRgba(path, kWidth, kHeight);
    ASSERT_EQ(int(frames.size()), units);
    for (int j = 0; j < units; ++j)
        EXPECT_EQ(unitShown(*r, frames[size_t(j)], j), j) << "frame " << j;
}

INSTANTIATE_TEST_SUITE_P(RatesAndCodecs, ConversionRate,
                         ::testing::Combine(::testing::ValuesIn(kRates),
                                            ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + codecName(std::get<1>(info.param));
                         });

// ---- A tile's export through other speeds ------------------------------------

enum class Detour { None, Fast2, Fast4, Reverse };

struct SpeedCase {
    const char *name;
    Detour detour;
};

class TileExportSpeed : public ::testing::TestWithParam<std::tuple<SpeedCase, recgen::VideoCodec>>
{
};

// Played at x1, then x2, x4 or in reverse for a while, then x1 again: the
// file keeps recording time. Each picture stands from its own time until the
// next one's (fast play shows key frames only: they stand for the pictures
// between), nothing from the reverse play goes back in time, and every
// picture played at x1 is at the place of its time.
TEST_P(TileExportSpeed, TheAviKeepsRecordingTime)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const SpeedCase c = std::get<0>(GetParam());
    const Rate rate = kRates[1]; // 29.97
    const auto r = record(rate, std::get<1>(GetParam()), 9000);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->pictures.empty());
    QTemporaryDir out;
    const QString path = out.filePath("tile.avi");

    Recorder rec;
    // Two seconds in: reverse play has key frames to go back to.
    SitePtr site = openSite(r->path, 1, rec, kDate, 120002);
    ASSERT_TRUE(site);
    const auto await = [&](int phase, size_t count) {
        return waitFor([&] { return rec.count(0, phase) >= count; });
    };
    // The recording's time shown last.
    const auto shownTime = [&] {
        const auto shown = rec.pictures(0);
        return shown.empty() ? Time() : shown.back().time;
    };
    ASSERT_TRUE(await(0, 6));
    const int exporting = rec.mark();
    site->startExport(path, 0, IExport::TYPE_AVI, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    ASSERT_TRUE(await(exporting, 12)) << describe(rec.pictures());
    const int detour = rec.mark();
    switch (c.detour) {
    case Detour::None:
        break;
    case Detour::Fast2:
    case Detour::Fast4: {
        const Time from = shownTime();
        ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + (c.detour == Detour::Fast2 ? 1 : 2), false), 0);
        // Two seconds of recording or more at the fast speed.
        ASSERT_TRUE(waitFor([&] { return rec.count(0, detour) >= 2 && msBetween(shownTime(), from) >= 2000; }))
            << describe(rec.pictures());
        ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL, false), 0);
        break;
    }
    case Detour::Reverse:
        site->playReverse();
        ASSERT_TRUE(await(detour, 2)) << describe(rec.pictures());
        site->playForward();
        break;
    }
    // Played at x1 again, past everything shown before (reverse play went
    // back to pictures the file holds already).
    const int back = rec.mark();
    Time latest;
    for (const Picture &p : rec.pictures(0, exporting))
        if (p.phase < back && (latest.is_special() || p.time > latest))
            latest = p.time;
    const auto later = [&] {
        size_t n = 0;
        for (const Picture &p : rec.pictures(0, back))
            n += p.time > latest ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return later() >= 20; })) << describe(rec.pictures());
    site->pause();
    settle(rec);
    EXPECT_TRUE(site->stopExport(0));
    const std::vector<Picture> shown = rec.pictures(0, exporting);
    SCOPED_TRACE(describe(shown));

    const auto info = exporttest::probe(path);
    EXPECT_EQ(info.value("r_frame_rate").toStdString(), rate.expected);
    const std::vector<QByteArray> frames = exporttest::decodeToRgba(path, kWidth, kHeight);
    ASSERT_GE(frames.size(), 30u);
    // The file begins with a picture shown just before the start.
    const int first = unitShown(*r, frames[0], unitAt(*r, shown.front().time));
    ASSERT_GE(first, 0);
    std::vector<int> units;
    for (size_t j = 0; j < frames.size(); ++j)
        units.push_back(unitShown(*r, frames[j], first + int(j)));
    QStringList wrong;
    for (size_t j = 0; j < units.size(); ++j) {
        // Never a picture of a later time, never one from before the last.
        if (units[j] > first + int(j) || (j > 0 && units[j] < units[j - 1]))
            wrong << QStringLiteral("%1:%2").arg(j).arg(units[j]);
    }
    EXPECT_TRUE(wrong.isEmpty()) << "frame:unit out of time: " << wrong.join(' ').toStdString();
    // The file lasts as long as the recording it shows: the last picture
    // (shown at x1, paused on) is at its own place.
    EXPECT_EQ(units.back(), first + int(units.size()) - 1);
    EXPECT_EQ(info.value("nb_read_frames").toInt(), int(frames.size()));
    // Every picture played at x1 after the detour is in the file at its time.
    QStringList missing;
    for (const Picture &p : rec.pictures(0, back)) {
        if (p.time <= latest)
            continue;
        const int unit = unitAt(*r, p.time);
        const int slot = unit - first;
        if (slot < 0 || slot >= int(units.size()) || units[size_t(slot)] != unit)
            missing << QString::number(unit);
    }
    EXPECT_TRUE(missing.isEmpty()) << "played but not at their time: " << missing.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndCodecs, TileExportSpeed,
                         ::testing::Combine(::testing::Values(SpeedCase{"x1", Detour::None},
                                                              SpeedCase{"x2", Detour::Fast2},
                                                              SpeedCase{"x4", Detour::Fast4},
                                                              SpeedCase{"reverse", Detour::Reverse}),
                                            ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + codecName(std::get<1>(info.param));
                         });

// ---- A tile's MP4 across fast play ------------------------------------------------

class TileMp4Speed : public ::testing::TestWithParam<std::tuple<SpeedCase, recgen::VideoCodec>>
{
};

// One channel at 29.97, a key frame every 30 pictures: an MP4 at x1, then x2
// or x4 a while, back to x1, stopped. ffprobe's view of the file: every
// sample is a unit of the recording (its data's hash), each once, in the
// recording's order, at the slot of its recording time, each at least one
// picture interval after the one before.
TEST_P(TileMp4Speed, HoldsEachRecordedUnitOnceInRisingTime)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const SpeedCase c = std::get<0>(GetParam());
    const recgen::VideoCodec codec = std::get<1>(GetParam());
    const Rate rate = kRates[1];
    const auto r = record(rate, codec, 12000, 0, 30);
    ASSERT_TRUE(r);
    QTemporaryDir out;
    const QString path = out.filePath("tile.mp4");
    Recorder rec;
    SitePtr site = openSite(r->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    const auto shownTime = [&] {
        const auto shown = rec.pictures(0);
        return shown.empty() ? Time() : shown.back().time;
    };
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 6; }));
    const int exporting = rec.mark();
    site->startExport(path, 0, IExport::TYPE_MP4, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.count(0, exporting) >= 12; })) << describe(rec.pictures());
    const int fast = rec.mark();
    const Time from = shownTime();
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + (c.detour == Detour::Fast2 ? 1 : 2), false), 0);
    ASSERT_TRUE(waitFor([&] { return rec.count(0, fast) >= 2 && msBetween(shownTime(), from) >= 3000; }))
        << describe(rec.pictures());
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL, false), 0);
    const int back = rec.mark();
    ASSERT_TRUE(waitFor([&] { return rec.count(0, back) >= 20; })) << describe(rec.pictures());
    site->pause();
    settle(rec);
    EXPECT_TRUE(site->stopExport(0));

    const bool hevc = codec == recgen::VideoCodec::HEVC;
    const QStringList reference = exporttest::sampleHashes(
        r->dir.filePath(hevc ? "source.hevc" : "source.h264"), hevc, out.path());
    ASSERT_EQ(reference.size(), int(r->times.size()));
    int num = 0, den = 0;
    const std::vector<exporttest::ProbedPacket> written = exporttest::packets(path, &num, &den);
    ASSERT_GE(written.size(), 30u);
    ASSERT_GT(num, 0);
    ASSERT_GT(den, 0);
    const double interval = 1001.0 / 30000.0;
    std::vector<int> units;
    QStringList wrong;
    for (size_t k = 0; k < written.size(); ++k) {
        const int unit = int(reference.indexOf(written[k].hash));
        units.push_back(unit);
        if (unit < 0)
            wrong << QStringLiteral("%1: not a unit of the recording").arg(k);
        else if (k > 0 && unit <= units[k - 1])
            wrong << QStringLiteral("%1: unit %2 after unit %3").arg(k).arg(unit).arg(units[k - 1]);
        if (k > 0 && double(written[k].pts - written[k - 1].pts) * num / den < interval - 1e-6)
            wrong << QStringLiteral("%1: %2 s after the one before").arg(k).arg(
                double(written[k].pts - written[k - 1].pts) * num / den);
        if (unit >= 0 && units[0] >= 0) {
            const double at = double(written[k].pts - written[0].pts) * num / den;
            const double recorded = msBetween(r->times[size_t(unit)], r->times[size_t(units[0])]) / 1000.0;
            if (std::abs(at - recorded) > interval / 2 + 1e-6)
                wrong << QStringLiteral("%1: unit %2 at %3 s, recorded at %4 s").arg(k).arg(unit).arg(at).arg(recorded);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join("; ").toStdString();
    EXPECT_TRUE(written.front().key);
    const auto check = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.standardError.isEmpty()) << check.standardError.constData();
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndCodecs, TileMp4Speed,
                         ::testing::Combine(::testing::Values(SpeedCase{"x2", Detour::Fast2},
                                                              SpeedCase{"x4", Detour::Fast4}),
                                            ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + codecName(std::get<1>(info.param));
                         });

// ---- A size change within one recording --------------------------------------

class SizeChangeWithinAFile : public ::testing::TestWithParam<recgen::VideoCodec>
{
};

// 2 s at 160x120, then 2 s at 320x180 in the same file (its header declares
// the first size): two AVIs, each at its own size, the second going on at
// the time the first ends.
TEST_P(SizeChangeWithinAFile, GivesAnAviOfEachSize)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const Rate rate = kRates[0]; // 25
    const auto r = record(rate, GetParam(), 4000, 2000);
    ASSERT_TRUE(r);
    QTemporaryDir out;
    ASSERT_NO_FATAL_FAILURE(convert(r->path, out.filePath("clip.avi")));
    ASSERT_EQ(exporttest::fileNames(out.path()), (QStringList{"clip(1).avi", "clip.avi"}));
    const auto firstFile = exporttest::probe(out.filePath("clip.avi"));
    const auto secondFile = exporttest::probe(out.filePath("clip(1).avi"));
    EXPECT_EQ(firstFile.value("width"), QString::number(kWidth));
    EXPECT_EQ(firstFile.value("height"), QString::number(kHeight));
    EXPECT_EQ(secondFile.value("width"), QString::number(2 * kWidth));
    EXPECT_EQ(secondFile.value("height"), QString::number(2 * kHeight - 60));
    EXPECT_EQ(firstFile.value("nb_read_frames").toInt(), 50);
    EXPECT_EQ(secondFile.value("nb_read_frames").toInt(), 50);
    EXPECT_EQ(secondFile.value("r_frame_rate"), "25/1");
}

INSTANTIATE_TEST_SUITE_P(Codecs, SizeChangeWithinAFile,
                         ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC),
                         [](const auto &info) { return std::string(codecName(info.param)); });

} // namespace

} // namespace export_time_test
