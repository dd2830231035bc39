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
std::shared_ptr<Recording> record(const Rate &rate, recgen::VideoCodec codec, int durationMs, int switchAtMs = 0)
{
    auto r = std::make_shared<Recording>();
    recgen::FolderSpec spec;
    spec.base.video.codec = codec;
    spec.base.video.width = kWidth;
    spec.base.video.height = kHeight;
    spec.base.video.fps = rate.fps;
    spec.base.video.ntsc = rate.ntsc;
    spec.base.video.gop = std::max(1, rate.fps / 2);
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
