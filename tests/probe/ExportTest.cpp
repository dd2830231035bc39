// probe export: one channel written through a file site's export, checked
// with ffprobe and against ffmpeg's decode of the generator's streams.

#include "ProbeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace export_test {

using namespace probetest;

namespace {

struct Probed {
    QString codec;
    int width = 0, height = 0, frames = -1;
    std::string rate;      // r_frame_rate
    double duration = -1;  // seconds
};

Probed ffprobe(const QString &file)
{
    const auto r = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height,nb_read_frames,r_frame_rate,duration", "-of", "json", file});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject stream =
        QJsonDocument::fromJson(r.standardOutput).object().value("streams").toArray().first().toObject();
    return Probed{stream.value("codec_name").toString(), stream.value("width").toInt(),
                  stream.value("height").toInt(), stream.value("nb_read_frames").toString().toInt(),
                  stream.value("r_frame_rate").toString().toStdString(),
                  stream.value("duration").toString().toDouble()};
}

// MD5 of every decoded picture, in order.
QStringList decodedMd5(const QStringList &input)
{
    const auto r = testsupport::runProcess("ffmpeg", QStringList{"-v", "error", "-nostdin"} + input
                                                         + QStringList{"-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QStringList md5;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            md5 << QString::fromLatin1(line.split(',').last().trimmed());
    return md5;
}

class ProbeExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("rec");
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 2;
        spec.filesPerChannel = 2;
        spec.base = smallSpec(0, 1000, 176, 144, 10);
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    }

    QTemporaryDir dir;
    QString folder;
    recgen::Manifest manifest;
};

} // namespace

TEST_F(ProbeExport, Mp4HoldsTheChannelsStreamUnchanged)
{
    const QString out = dir.filePath("ch1.mp4");
    const ProbeRun run = runProbe({"export", folder, "--channel", "1", "--mp4", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject file = run.single("file");
    EXPECT_EQ(file.value("path").toString(), QFileInfo(out).absoluteFilePath());
    EXPECT_EQ(file.value("bytes").toInt(), QFileInfo(out).size());

    QByteArray stream;
    int units = 0;
    for (const recgen::FileInfo &f : manifest.files) {
        if (f.channel == 1) {
            stream += f.elementary;
            units += f.videoUnits;
        }
    }
    EXPECT_EQ(run.single("summary").value("pictures").toInt(), units);
    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.codec, "h264");
    EXPECT_EQ(probed.width, 176);
    EXPECT_EQ(probed.height, 144);
    EXPECT_EQ(probed.frames, units);

    const QString es = dir.filePath("ch1.h264");
    ASSERT_TRUE(writeFile(es, stream));
    const QStringList fromSource = decodedMd5({"-f", "h264", "-i", es});
    ASSERT_EQ(fromSource.size(), units);
    EXPECT_EQ(decodedMd5({"-i", out}), fromSource);

    // The writer never overwrites: a second export goes to "ch1(1).mp4".
    const QByteArray first = readAll(out);
    const ProbeRun again = runProbe({"export", folder, "--channel", "1", "--mp4", out});
    ASSERT_EQ(again.exitCode, 0) << again.standardError.constData();
    EXPECT_EQ(again.single("file").value("path").toString(), QFileInfo(dir.filePath("ch1(1).mp4")).absoluteFilePath());
    EXPECT_EQ(readAll(out), first);
}

// Random bytes over a unit in the middle of channel 1's first file: the
// export holds every picture before them and from the next key frame on,
// decoded as ffmpeg decodes those units.
TEST_F(ProbeExport, Mp4GoesOnPastDamagedData)
{
    const recgen::FileInfo *damaged = nullptr;
    for (const recgen::FileInfo &f : manifest.files)
        if (f.channel == 1 && !damaged)
            damaged = &f;
    ASSERT_NE(damaged, nullptr);
    recgen::CorruptSpec spec;
    spec.kind = recgen::Corruption::Garbage;
    spec.index = damaged->unitOffsets.size() / 2 + 1;
    spec.value = 600;
    QByteArray bytes = readAll(damaged->path);
    ASSERT_TRUE(recgen::corrupt(bytes, *damaged, spec));
    ASSERT_TRUE(writeFile(damaged->path + ".new", bytes));
    ASSERT_TRUE(QFile::remove(damaged->path));
    ASSERT_TRUE(QFile::rename(damaged->path + ".new", damaged->path));
    const qint64 from = damaged->unitOffsets[spec.index], to = from + spec.value;

    QByteArray stream;
    int units = 0;
    bool resumed = false;
    for (const recgen::FileInfo &f : manifest.files) {
        if (f.channel != 1)
            continue;
        for (int i : f.unitIndexes) {
            const recgen::UnitInfo &u = manifest.units[i];
            resumed = resumed || &f != damaged || (u.offset >= to && u.key);
            if (u.video && (&f != damaged || u.offset + u.length <= from || resumed)) {
                stream += u.plain;
                ++units;
            }
        }
    }
    ASSERT_LT(units, damaged->videoUnits * 2);

    const QString out = dir.filePath("damaged.mp4");
    const ProbeRun run = runProbe({"export", folder, "--channel", "1", "--mp4", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.single("summary").value("pictures").toInt(), units);
    EXPECT_EQ(ffprobe(out).frames, units);
    const QString es = dir.filePath("damaged.h264");
    ASSERT_TRUE(writeFile(es, stream));
    const QStringList fromSource = decodedMd5({"-f", "h264", "-i", es});
    ASSERT_EQ(fromSource.size(), units);
    EXPECT_EQ(decodedMd5({"-i", out}), fromSource);
}

// Random bytes at 40 % of a 4 s recording: the AVI still runs 4 s at 25
// pictures a second (the last picture before the damage stands over the
// lost stretch), and the summary names the stretch skipped.
TEST(ProbeExportDamage, AviKeepsTimeOverDamagedDataAndTheSummaryNamesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, 4000, 176, 144, 25);
    spec.base.video.fps = 25;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    const QString path = file.path;
    ASSERT_EQ(file.videoUnits, 100);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.at = file.size * 40 / 100;
    damage.value = 1500;
    QByteArray bytes = readAll(path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(writeFile(path, bytes));

    const QString out = dir.filePath("damaged.avi");
    const ProbeRun run = runProbe({"export", path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject summary = run.single("summary");
    EXPECT_LT(summary.value("pictures").toInt(), 100);
    const QJsonArray damaged = summary.value("damaged").toArray();
    ASSERT_EQ(damaged.size(), 1);
    const QJsonObject stretch = damaged.first().toObject();
    EXPECT_EQ(QFileInfo(stretch.value("path").toString()).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    const QRegularExpression words("^damaged data skipped from 12:00:0\\d\\.\\d to 12:00:0\\d\\.\\d$");
    EXPECT_TRUE(words.match(stretch.value("text").toString()).hasMatch()) << stretch.value("text").toString().toStdString();
    EXPECT_LT(stretch.value("from").toString(), stretch.value("to").toString());
    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.frames, 100);
    EXPECT_EQ(probed.rate, "25/1");
}

// A recording at 29.97 pictures a second gives an AVI at 30000/1001, one
// picture per unit; a size change within the file gives a second AVI of the
// new size that the output names.
TEST(ProbeExportShape, AviKeepsTheExactRateAndEachSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, 3000, 160, 120, 15);
    spec.base.video.fps = 30;
    spec.base.video.ntsc = true;
    spec.base.switchAtMs = 2000;
    spec.base.switchWidth = 320;
    spec.base.switchHeight = 180;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.videoUnits, 90);

    const QString out = dir.filePath("shape.avi");
    const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const auto files = run.ofType("file");
    ASSERT_EQ(files.size(), 2u) << run.standardOutput.constData();
    const QString second = dir.filePath("shape(1).avi");
    QStringList named{QFileInfo(files[0].value("path").toString()).absoluteFilePath(),
                      QFileInfo(files[1].value("path").toString()).absoluteFilePath()};
    named.sort();
    QStringList expected{QFileInfo(out).absoluteFilePath(), QFileInfo(second).absoluteFilePath()};
    expected.sort();
    EXPECT_EQ(named.join(' ').toStdString(), expected.join(' ').toStdString());
    // Units 0-59 before 2 s (unit 60 at 2002 ms), 60-89 after.
    const Probed first = ffprobe(out);
    EXPECT_EQ(first.rate, "30000/1001");
    EXPECT_EQ(first.width, 160);
    EXPECT_EQ(first.height, 120);
    EXPECT_EQ(first.frames, 60);
    const Probed next = ffprobe(second);
    EXPECT_EQ(next.rate, "30000/1001");
    EXPECT_EQ(next.width, 320);
    EXPECT_EQ(next.height, 180);
    EXPECT_EQ(next.frames, 30);
}

// Gray pictures of w x h decoded by ffmpeg.
std::vector<QByteArray> decodedGray(const QStringList &input, int w, int h)
{
    const auto r = testsupport::runProcess("ffmpeg", QStringList{"-v", "error", "-nostdin"} + input
                                                         + QStringList{"-s", QStringLiteral("%1x%2").arg(w).arg(h),
                                                                       "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<QByteArray> out;
    for (int at = 0; at + w * h <= r.standardOutput.size(); at += w * h)
        out.push_back(r.standardOutput.mid(at, w * h));
    return out;
}

// Mean absolute difference of two grey pictures (255 when they cannot be compared).
double difference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 255;
    qint64 sum = 0;
    for (int i = 0; i < a.size(); ++i)
        sum += std::abs(int(quint8(a[i])) - int(quint8(b[i])));
    return double(sum) / a.size();
}

// Noise over the payload of the first key frame of a 4 s recording: nothing
// of its first second can be decoded. The AVI still begins at the
// recording's start and runs 4 s at 25 pictures a second: a blank picture
// stands over the first second (no picture of a later time), every later
// picture keeps its place, and the summary names the stretch from the
// file's start.
TEST(ProbeExportDamage, AviOfARecordingDamagedAtItsStartKeepsItsTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, 4000, 176, 144, 25);
    spec.base.video.fps = 25;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.videoUnits, 100);
    const QString clean = dir.filePath("clean.avi");
    ASSERT_EQ(runProbe({"export", file.path, "--channel", "0", "--avi", clean}).exitCode, 0);

    const recgen::UnitInfo &first = manifest.units[file.unitIndexes.first()];
    ASSERT_TRUE(first.video && first.key);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.at = first.offset + first.length - first.payload.size();
    damage.value = first.payload.size();
    QByteArray bytes = readAll(file.path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(writeFile(file.path, bytes));

    const QString out = dir.filePath("damaged.avi");
    const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject summary = run.single("summary");
    EXPECT_EQ(summary.value("pictures").toInt(), 75);
    const QJsonArray damaged = summary.value("damaged").toArray();
    ASSERT_EQ(damaged.size(), 1);
    const QJsonObject stretch = damaged.first().toObject();
    EXPECT_TRUE(stretch.value("from").isNull());
    EXPECT_EQ(stretch.value("to").toString(), QStringLiteral("2024-01-31 12:00:01.000"));
    EXPECT_EQ(stretch.value("text").toString(),
              QStringLiteral("damaged data skipped from the start of the file to 12:00:01.0"));
    EXPECT_EQ(QFileInfo(stretch.value("path").toString()).absoluteFilePath(), QFileInfo(file.path).absoluteFilePath());

    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.frames, 100);
    EXPECT_EQ(probed.rate, "25/1");
    const std::vector<QByteArray> want = decodedGray({"-i", clean}, 176, 144);
    const std::vector<QByteArray> got = decodedGray({"-i", out}, 176, 144);
    ASSERT_EQ(want.size(), 100u);
    ASSERT_EQ(got.size(), 100u);
    const QByteArray black(176 * 144, char(0));
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(difference(got[size_t(k)], black), 2.0);
    }
    // From second 1 on, each picture is the undamaged one of its time.
    for (int k : {25, 26, 60, 99}) {
        SCOPED_TRACE(k);
        EXPECT_LT(difference(got[size_t(k)], want[size_t(k)]), 3.0);
        EXPECT_GT(difference(got[size_t(k)], want[size_t(k - 1)]), difference(got[size_t(k)], want[size_t(k)]));
    }
}

double psnr(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = double(uchar(a[i])) - double(uchar(b[i]));
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

// The first second's units of a 4 s, 25 fps recording overwritten, heads
// and all, so that the reader cannot read them and goes on at the key frame
// of second 1. The AVI keeps the recording's own rate, not the time table's
// average (19 here, a short first second pulls it down), and its time: the
// lost second is a black lead named as damage.
struct LostHeads {
    const char *name;
    recgen::VideoCodec codec;
    recgen::Corruption kind;
};

void PrintTo(const LostHeads &c, std::ostream *os)
{
    *os << c.name;
}

class ProbeExportLostHeads : public ::testing::TestWithParam<LostHeads> {};

TEST_P(ProbeExportLostHeads, AviKeepsTheRecordingsRateAndTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, 4000, 176, 144, 25);
    spec.base.video.fps = 25;
    spec.base.video.codec = GetParam().codec;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.videoUnits, 100);
    ASSERT_EQ(file.unitsPerSecond, 19);
    const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
    ASSERT_EQ(units.size(), 100u);
    ASSERT_TRUE(units[25]->key);
    recgen::CorruptSpec damage;
    damage.kind = GetParam().kind;
    damage.at = units[0]->offset;
    damage.value = units[25]->offset - units[0]->offset;
    QByteArray bytes = readAll(file.path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(writeFile(file.path, bytes));

    const QString out = dir.filePath("damaged.avi");
    const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject summary = run.single("summary");
    EXPECT_EQ(summary.value("pictures").toInt(), 75);
    const QJsonArray damaged = summary.value("damaged").toArray();
    ASSERT_EQ(damaged.size(), 1);
    EXPECT_EQ(damaged.first().toObject().value("text").toString(),
              QStringLiteral("damaged data skipped from the start of the file to 12:00:01.0"));

    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.rate, "25/1");
    EXPECT_EQ(probed.frames, 100);
    EXPECT_NEAR(probed.duration, 4.0, 0.05);
    const std::vector<QByteArray> got = decodedGray({"-i", out}, 176, 144);
    ASSERT_EQ(got.size(), 100u);
    const QByteArray black(176 * 144, char(0));
    EXPECT_LT(difference(got[0], black), 2.0);
    EXPECT_LT(difference(got[24], black), 2.0);
    EXPECT_GT(difference(got[25], black), 10.0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ProbeExportLostHeads,
                         ::testing::Values(LostHeads{"H264Zeros", recgen::VideoCodec::H264, recgen::Corruption::ZeroRun},
                                           LostHeads{"HevcGarbage", recgen::VideoCodec::HEVC, recgen::Corruption::Garbage}),
                         [](const ::testing::TestParamInfo<LostHeads> &info) { return std::string(info.param.name); });

// 32 KiB of zeros from the middle of unit 300 of 500: the unit's length and
// head are whole, its picture is not. The AVI stands the last whole picture
// (299) in for every slot of the lost stretch, and the stretch is named from
// unit 300's time. A half-decoded 300 (its lower part from older pictures)
// lies near 23 dB from 299; a re-encoded 299 above 34 dB.
TEST(ProbeExportDamage, AviStandsTheLastWholePictureInForAUnitCutByZeros)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int w = 176, h = 144;
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, 20000, w, h, 25);
    spec.base.video.fps = 25;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.videoUnits, 500);
    const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
    ASSERT_EQ(units.size(), 500u);
    const recgen::UnitInfo &cut = *units[300];
    ASSERT_EQ(cut.time, 120012);
    ASSERT_EQ(cut.millisecond, 0);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::ZeroRun;
    damage.at = cut.offset + cut.length / 2;
    damage.value = 32 * 1024;
    ASSERT_LT(damage.at + damage.value, file.size);
    size_t resume = 301;
    while (resume < units.size() && !(units[resume]->key && units[resume]->offset >= damage.at + damage.value))
        ++resume;
    ASSERT_LT(resume, units.size());
    QByteArray bytes = readAll(file.path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(writeFile(file.path, bytes));

    const QString out = dir.filePath("damaged.avi");
    const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonArray damaged = run.single("summary").value("damaged").toArray();
    ASSERT_EQ(damaged.size(), 1);
    const QJsonObject stretch = damaged.first().toObject();
    EXPECT_EQ(stretch.value("from").toString(), "2024-01-31 12:00:12.000");
    const recgen::UnitInfo &on = *units[resume];
    EXPECT_EQ(stretch.value("to").toString(),
              QStringLiteral("2024-01-31 12:00:%1.%2")
                  .arg(on.time % 100, 2, 10, QLatin1Char('0'))
                  .arg(on.millisecond, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(ffprobe(out).frames, 500);

    const QString es = dir.filePath("clean.h264");
    ASSERT_TRUE(writeFile(es, file.elementary));
    const auto clean = decodedGray({"-f", "h264", "-i", es}, w, h);
    const auto avi = decodedGray({"-i", out}, w, h);
    ASSERT_EQ(clean.size(), 500u);
    ASSERT_EQ(avi.size(), 500u);
    std::vector<size_t> notStandIn;
    for (size_t slot = 299; slot < resume; ++slot)
        if (psnr(avi[slot], clean[299]) < 30.0)
            notStandIn.push_back(slot);
    EXPECT_EQ(notStandIn, std::vector<size_t>())
        << "first at " << psnr(avi[notStandIn.empty() ? 299 : notStandIn[0]], clean[299]) << " dB";
    EXPECT_GT(psnr(avi[resume], clean[resume]), 30.0);
}

TEST_F(ProbeExport, AviOfTheFirstSecond)
{
    const QString out = dir.filePath("ch0.avi");
    const ProbeRun run = runProbe({"export", folder + "/CH01_20240131_120000.ssf", "--channel", "0", "--avi", out,
                                   "--seconds", "0.6"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject summary = run.single("summary");
    EXPECT_EQ(summary.value("pictures").toInt(), 15);
    EXPECT_EQ(summary.value("last").toObject().value("ms").toInt(), 560);
    EXPECT_EQ(run.single("file").value("path").toString(), QFileInfo(out).absoluteFilePath());
    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.codec, "mpeg4");
    EXPECT_EQ(probed.width, 176);
    EXPECT_EQ(probed.height, 144);
    EXPECT_EQ(probed.frames, 15);
}

// A recording with copies of it beside it (same channel, same times): its
// export holds its own pictures once, not the copies'.
TEST_F(ProbeExport, ARecordingExportsAloneBesideItsCopies)
{
    const recgen::FileInfo &file = manifest.files.first();
    const QFileInfo recording(file.path);
    for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral(" (3)")}) {
        const QString base = recording.path() + QLatin1Char('/') + recording.completeBaseName() + suffix;
        ASSERT_TRUE(QFile::copy(file.path, base + QStringLiteral(".ssf")));
        ASSERT_TRUE(QFile::copy(file.ttxPath, base + QStringLiteral(".ttx")));
    }
    const QString out = dir.filePath("alone.avi");
    const ProbeRun run = runProbe({"export", file.path, "--channel", QString::number(file.channel), "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_EQ(run.single("summary").value("pictures").toInt(), file.videoUnits);
    EXPECT_EQ(ffprobe(out).frames, file.videoUnits);
}

// probe export of a folder (a backup folder, a recorder's day folder) where
// a recording of the channel has copies beside it, or a recording that
// starts inside it: the AVI holds the channel's time once, each picture the
// reference decode of its time, as long as the recording; the files left
// out are named. Two consecutive recordings still make one AVI.
struct FolderCopies {
    const char *name;
    recgen::Layout layout;
    bool byteCopies;
    bool startsInside;
};

void PrintTo(const FolderCopies &c, std::ostream *os)
{
    *os << c.name;
}

class ProbeExportFolderCopies : public ::testing::TestWithParam<FolderCopies> {};

TEST_P(ProbeExportFolderCopies, AviHoldsTheChannelsTimeOnce)
{
    const FolderCopies c = GetParam();
    const bool recorder = c.layout == recgen::Layout::Recorder;
    constexpr int w = 160, h = 120, fps = 10;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = c.layout;
    spec.filesPerChannel = 2;   // 12:00:00 and 12:00:02, 2 s each
    spec.base = smallSpec(0, 2000, w, h, fps);
    spec.base.video.fps = fps;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);
    const recgen::FileInfo first = manifest.files[0];
    const QByteArray clean = manifest.files[0].elementary + manifest.files[1].elementary;
    const int pictures = manifest.files[0].videoUnits + manifest.files[1].videoUnits;
    ASSERT_EQ(pictures, 40);
    const QFileInfo recording(first.path);
    const QString day = recording.path();
    const QString ext = recorder ? QStringLiteral(".idx") : QStringLiteral(".ttx");
    QStringList leftOut;
    if (c.byteCopies) {
        for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral("_copy")}) {
            const QString base = day + QLatin1Char('/') + recording.completeBaseName() + suffix;
            ASSERT_TRUE(QFile::copy(first.path, base + QStringLiteral(".ssf")));
            ASSERT_TRUE(QFile::copy(recorder ? first.idxPath : first.ttxPath, base + ext));
            leftOut << QFileInfo(base + QStringLiteral(".ssf")).absoluteFilePath();
        }
    }
    if (c.startsInside) {
        // 12:00:01 to 12:00:01.9, other pictures of the same channel.
        recgen::FileSpec inside = smallSpec(0, 1000, w, h, fps);
        inside.video.fps = fps;
        inside.startTime = QTime(12, 0, 1);
        const QString path = day + (recorder ? QStringLiteral("/12000100.ssf") : QStringLiteral("/CH01_20240131_120001.ssf"));
        ASSERT_TRUE(recgen::writeRecording(path, inside, manifest));
        const QByteArray table = recorder ? recgen::indexFileBytes(manifest.files.last(), inside)
                                          : recgen::timeTableBytes(manifest.files.last(), inside);
        ASSERT_TRUE(writeFile(path.left(path.size() - 4) + ext, table));
        leftOut << QFileInfo(path).absoluteFilePath();
    }

    const QString out = dir.filePath("ch0.avi");
    const ProbeRun run = runProbe({"export", recorder ? day : dir.filePath("rec"), "--channel", "0", "--avi", out,
                                   "--layout", recorder ? "recorder" : "backup"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonObject summary = run.single("summary");
    EXPECT_EQ(summary.value("pictures").toInt(), pictures);
    EXPECT_TRUE(summary.value("completed").toBool());
    EXPECT_EQ(summary.value("first").toObject().value("time").toInt(), 120000);
    EXPECT_EQ(summary.value("last").toObject().value("time").toInt(), 120003);
    QStringList named;
    for (const QJsonValue &v : summary.value("left_out").toArray()) {
        EXPECT_EQ(QFileInfo(v.toObject().value("kept").toString()).absoluteFilePath(), recording.absoluteFilePath());
        named << QFileInfo(v.toObject().value("path").toString()).absoluteFilePath();
    }
    named.sort();
    leftOut.sort();
    EXPECT_EQ(named.join('\n').toStdString(), leftOut.join('\n').toStdString());
    EXPECT_EQ(run.single("file").value("path").toString(), QFileInfo(out).absoluteFilePath());

    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.frames, pictures);
    EXPECT_EQ(probed.rate, "10/1");
    EXPECT_NEAR(probed.duration, 4.0, 0.05);
    const QString es = dir.filePath("clean.h264");
    ASSERT_TRUE(writeFile(es, clean));
    const auto want = decodedGray({"-f", "h264", "-i", es}, w, h);
    const auto got = decodedGray({"-i", out}, w, h);
    ASSERT_EQ(want.size(), size_t(pictures));
    ASSERT_EQ(got.size(), size_t(pictures));
    std::vector<size_t> other;
    for (size_t k = 0; k < got.size(); ++k)
        if (psnr(got[k], want[k]) < 30.0)
            other.push_back(k);
    EXPECT_EQ(other, std::vector<size_t>()) << "first at " << psnr(got[other.empty() ? 0 : other[0]], want[other.empty() ? 0 : other[0]]) << " dB";
}

INSTANTIATE_TEST_SUITE_P(
    LayoutsAndCopies, ProbeExportFolderCopies,
    ::testing::Values(FolderCopies{"BackupConsecutive", recgen::Layout::Backup, false, false},
                      FolderCopies{"BackupByteCopies", recgen::Layout::Backup, true, false},
                      FolderCopies{"BackupStartsInside", recgen::Layout::Backup, false, true},
                      FolderCopies{"RecorderConsecutive", recgen::Layout::Recorder, false, false},
                      FolderCopies{"RecorderByteCopies", recgen::Layout::Recorder, true, false},
                      FolderCopies{"RecorderStartsInside", recgen::Layout::Recorder, false, true}),
    [](const ::testing::TestParamInfo<FolderCopies> &info) { return std::string(info.param.name); });

TEST_F(ProbeExport, BadArgumentsWriteNothing)
{
    const QList<QStringList> cases = {
        {"export", folder, "--mp4", dir.filePath("a.mp4")},
        {"export", folder, "--channel", "64", "--mp4", dir.filePath("a.mp4")},
        {"export", folder, "--channel", "0"},
        {"export", folder, "--channel", "0", "--mp4", dir.filePath("a.mp4"), "--avi", dir.filePath("a.avi")},
        {"export", folder, "--channel", "0", "--mp4", dir.filePath("missing/a.mp4")},
        {"export", dir.filePath("missing"), "--channel", "0", "--mp4", dir.filePath("a.mp4")},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProbeRun r = runProbe(args);
        EXPECT_GT(r.exitCode, 0);
        EXPECT_TRUE(r.standardError.startsWith("probe: ")) << r.standardError.constData();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Exports made right after the recording opens, before any rate has been
// measured, run at the recording's rate and last as long as it.
TEST(ProbeExportRate, FilesRunAtTheRecordingsRate)
{
    struct Case {
        int fps;
        recgen::Layout layout;
        int ttxVersion;
    };
    const Case cases[] = {
        {10, recgen::Layout::Backup, 1},   {12, recgen::Layout::Backup, 0},
        {15, recgen::Layout::Recorder, 1}, {25, recgen::Layout::Backup, 1},
        {30, recgen::Layout::Backup, 1},
    };
    constexpr int durationMs = 4000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fps);
        const QString folder = dir.filePath(QStringLiteral("rec%1").arg(c.fps));
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.ttxVersion = c.ttxVersion;
        spec.base = smallSpec(0, durationMs, 160, 120, c.fps);
        spec.base.video.fps = c.fps;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 1);
        const int units = manifest.files[0].videoUnits;
        // A recorder's folder is opened one day at a time.
        const QString source = c.layout == recgen::Layout::Recorder ? QFileInfo(manifest.files[0].path).path() : folder;

        for (const char *format : {"avi", "mp4"}) {
            SCOPED_TRACE(format);
            const QString out = dir.filePath(QStringLiteral("ch%1.%2").arg(c.fps).arg(QLatin1String(format)));
            const ProbeRun run = runProbe({"export", source, "--channel", "0", QStringLiteral("--") + format, out});
            ASSERT_EQ(run.exitCode, 0) << run.standardError.constData() << run.standardOutput.constData();
            const Probed probed = ffprobe(out);
            EXPECT_EQ(probed.rate, std::to_string(c.fps) + "/1");
            EXPECT_EQ(probed.frames, units);
            EXPECT_NEAR(probed.duration, durationMs / 1000.0, 1.0 / c.fps);
        }
    }
}

// Damage of each kind at each place of a channel of two chained 3 s files
// (25 fps, a key frame each second), for each codec, exported as a folder
// to an AVI. Every slot holds the picture ffmpeg decodes from the undamaged
// stream at its time, but for the pictures lost with the damaged unit (it,
// and those after it up to the next key frame), whose slots hold the last
// whole picture before them (black before the first); the AVI runs the
// whole 8 s, and the summary names a stretch over every lost picture and
// none beyond them.
enum class DamageKind { Zeros, Noise, Cut, BadLength };
enum class DamagePlace { FirstUnit, MiddleKeyFrame, NotAKeyFrame, LastKeyFrame, SecondFileStart };

struct DamageCase {
    DamageKind kind;
    DamagePlace place;
    recgen::VideoCodec codec;
};

std::string damageCaseName(const DamageCase &c)
{
    static const char *const kinds[] = {"Zeros", "Noise", "Cut", "BadLength"};
    static const char *const places[] = {"FirstUnit", "MiddleKeyFrame", "NotAKeyFrame", "LastKeyFrame",
                                         "SecondFileStart"};
    return std::string(kinds[int(c.kind)]) + places[int(c.place)]
           + (c.codec == recgen::VideoCodec::HEVC ? "Hevc" : "H264");
}

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << damageCaseName(c);
}

class ProbeExportDamageTable : public ::testing::TestWithParam<DamageCase>
{
protected:
    static constexpr int kWidth = 160, kHeight = 120, kFps = 25, kFileMs = 3000;
};

TEST_P(ProbeExportDamageTable, EveryPictureIsWholeAtItsTimeAndTheLostOnesAreNamed)
{
    const DamageCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, kFileMs, kWidth, kHeight, kFps);
    spec.base.video.fps = kFps;
    spec.base.video.codec = c.codec;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);

    // Every picture of the channel in time order, with its file.
    std::vector<const recgen::UnitInfo *> units;
    std::vector<int> fileOf;
    for (int f = 0; f < 2; ++f) {
        for (const recgen::UnitInfo *u : manifest.videoUnitsOf(manifest.files[f])) {
            units.push_back(u);
            fileOf.push_back(f);
        }
    }
    constexpr int kPictures = 2 * kFileMs * kFps / 1000;
    ASSERT_EQ(int(units.size()), kPictures);

    int damaged = 0;
    switch (c.place) {
    case DamagePlace::FirstUnit: damaged = 0; break;
    case DamagePlace::MiddleKeyFrame: damaged = kFps; break;
    case DamagePlace::NotAKeyFrame: damaged = kFps + 10; break;
    case DamagePlace::LastKeyFrame: damaged = kPictures - kFps; break;
    case DamagePlace::SecondFileStart: damaged = kPictures / 2; break;
    }
    ASSERT_EQ(units[size_t(damaged)]->key, c.place != DamagePlace::NotAKeyFrame);
    const int at = damaged;
    // A length past the unit looks like a unit cut short: neither tells
    // how much of its bytes are its picture's, so it is lost with the
    // pictures after it. The next key frame takes up again.
    int resume = damaged + 1;
    while (resume < kPictures && !units[size_t(resume)]->key)
        ++resume;

    const recgen::FileInfo &file = manifest.files[fileOf[size_t(at)]];
    const recgen::UnitInfo &unit = *units[size_t(at)];
    const int index = int(file.unitOffsets.indexOf(unit.offset));
    ASSERT_GE(index, 0);
    recgen::CorruptSpec damage;
    const qint64 payloadAt = unit.offset + unit.length - unit.payload.size();
    switch (c.kind) {
    case DamageKind::Zeros:
    case DamageKind::Noise:
        // Over the payload: the unit's length and head are whole.
        damage.kind = c.kind == DamageKind::Zeros ? recgen::Corruption::ZeroRun : recgen::Corruption::Garbage;
        damage.at = payloadAt;
        damage.value = unit.payload.size();
        break;
    case DamageKind::Cut:
        damage.kind = recgen::Corruption::Cut;
        damage.index = index;
        break;
    case DamageKind::BadLength:
        // Past the unit into the ones after it.
        damage.kind = recgen::Corruption::UnitLength;
        damage.index = index;
        damage.value = unit.length + unit.payload.size() / 2 + 40;
        break;
    }
    QByteArray bytes = readAll(file.path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage, 1, &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(file.path, bytes));

    const QString out = dir.filePath("out.avi");
    const ProbeRun run = runProbe({"export", folder, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();

    // Named: every lost picture lies in a stretch, and no stretch reaches
    // past the whole pictures around the lost ones.
    const auto timeOf = [&](int k) {
        const recgen::UnitInfo &u = *units[size_t(k)];
        return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
            .arg(u.date / 10000)
            .arg(u.date / 100 % 100, 2, 10, QLatin1Char('0'))
            .arg(u.date % 100, 2, 10, QLatin1Char('0'))
            .arg(u.time / 10000, 2, 10, QLatin1Char('0'))
            .arg(u.time / 100 % 100, 2, 10, QLatin1Char('0'))
            .arg(u.time % 100, 2, 10, QLatin1Char('0'))
            .arg(u.millisecond, 3, 10, QLatin1Char('0'));
    };
    const QJsonArray stretches = run.single("summary").value("damaged").toArray();
    ASSERT_FALSE(stretches.isEmpty());
    for (int k = damaged; k < resume; ++k) {
        const QString t = timeOf(k);
        const bool named = std::any_of(stretches.begin(), stretches.end(), [&](const QJsonValue &v) {
            const QJsonObject s = v.toObject();
            return (s.value("from").isNull() || s.value("from").toString() <= t)
                   && (s.value("to").isNull() || t <= s.value("to").toString());
        });
        EXPECT_TRUE(named) << "picture " << k << " at " << t.toStdString();
    }
    for (const QJsonValue &v : stretches) {
        const QJsonObject s = v.toObject();
        SCOPED_TRACE(s.value("text").toString().toStdString());
        if (damaged == 0)
            EXPECT_TRUE(s.value("from").isNull());
        else
            EXPECT_GE(s.value("from").toString(), timeOf(damaged - 1));
        if (resume == kPictures)
            EXPECT_TRUE(s.value("to").isNull());
        else
            EXPECT_LE(s.value("to").toString(), timeOf(resume));
    }

    // Time: the whole 6 s at the recording's rate.
    const Probed probed = ffprobe(out);
    EXPECT_EQ(probed.rate, "25/1");
    EXPECT_EQ(probed.frames, kPictures);

    // Pictures: each slot against ffmpeg's decode of the undamaged streams.
    std::vector<QByteArray> clean;
    for (int f = 0; f < 2; ++f) {
        const QString es = dir.filePath(QStringLiteral("clean%1.es").arg(f));
        ASSERT_TRUE(writeFile(es, manifest.files[f].elementary));
        const auto pictures = decodedGray(
            {"-f", c.codec == recgen::VideoCodec::HEVC ? "hevc" : "h264", "-i", es}, kWidth, kHeight);
        clean.insert(clean.end(), pictures.begin(), pictures.end());
    }
    ASSERT_EQ(int(clean.size()), kPictures);
    const std::vector<QByteArray> got = decodedGray({"-i", out}, kWidth, kHeight);
    ASSERT_EQ(int(got.size()), kPictures);
    // Each slot's picture is nearest to the one it should hold among the
    // pictures of the second before it, the next one and black.
    const QByteArray black(kWidth * kHeight, char(0));
    std::vector<std::pair<int, int>> wrong; // slot, the picture it holds (-1 black)
    for (int slot = 0; slot < kPictures; ++slot) {
        const bool lost = slot >= damaged && slot < resume;
        const int want = lost ? damaged - 1 : slot;
        int nearest = -1;
        double least = difference(got[size_t(slot)], black);
        for (int k = std::max(0, slot - kFps - 5); k <= std::min(kPictures - 1, slot + 1); ++k) {
            const double d = difference(got[size_t(slot)], clean[size_t(k)]);
            if (d < least) {
                least = d;
                nearest = k;
            }
        }
        if (nearest != want || least > 5.0)
            wrong.emplace_back(slot, nearest);
    }
    EXPECT_EQ(wrong, (std::vector<std::pair<int, int>>())) << "lost " << damaged << ".." << resume - 1;
}

std::vector<DamageCase> damageCases()
{
    std::vector<DamageCase> cases;
    for (recgen::VideoCodec codec : {recgen::VideoCodec::H264, recgen::VideoCodec::HEVC})
        for (DamageKind kind : {DamageKind::Zeros, DamageKind::Noise, DamageKind::Cut, DamageKind::BadLength})
            for (DamagePlace place : {DamagePlace::FirstUnit, DamagePlace::MiddleKeyFrame, DamagePlace::NotAKeyFrame,
                                      DamagePlace::LastKeyFrame, DamagePlace::SecondFileStart})
                cases.push_back(DamageCase{kind, place, codec});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsPlacesCodecs, ProbeExportDamageTable, ::testing::ValuesIn(damageCases()),
                         [](const ::testing::TestParamInfo<DamageCase> &info) { return damageCaseName(info.param); });

} // namespace export_test
