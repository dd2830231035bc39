// A channel exported through the site, as the batch converter does it: the
// site forwards the request to the channel's decode worker, which feeds the
// writer from the pictures it decodes.

#include "ExportTestStreams.h"
#include "FileSiteTestSupport.h"
#include "IExport.h"
#include "MediaSourceCodes.h"
#include "ObservedMediaSource.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <random>

#include <sys/resource.h>

namespace site_export_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// Exports channel 0 of a conversion site opened on the folder until the
// channel's data is over.
void exportChannel(const QString &folder, const QString &target, int type, int fps)
{
    Recorder rec;
    SitePtr site = openConversionSite(folder, rec);
    ASSERT_TRUE(site);
    site->startExport(target, 0, type, 1, fps);
    EXPECT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
    // Done by the site's word, as the converter asks: a quiet spell alone
    // can be a slow machine's pause before the last pictures.
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    settle(rec);
    EXPECT_TRUE(site->stopExport(0));
    EXPECT_FALSE(site->isExporting(0));
}

// The same through a site without a picture callback: done once the worker
// has drained what the source delivered.
void exportUnwatchedChannel(const QString &folder, const QString &target, int type, int fps)
{
    Recorder rec;
    SitePtr site = openConversionSite(folder, rec, false);
    ASSERT_TRUE(site);
    site->startExport(target, 0, type, 1, fps);
    EXPECT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    EXPECT_TRUE(site->stopExport(0));
    EXPECT_FALSE(site->isExporting(0));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SiteExport, Mp4OfAConversionNobodyWatchesEqualsTheWatchedOneByteForByte)
{
    for (const auto codec : {recgen::VideoCodec::H264, recgen::VideoCodec::HEVC}) {
        SCOPED_TRACE(codec == recgen::VideoCodec::H264 ? "H.264" : "H.265");
        const auto folder = makeFolder(1, codec);
        ASSERT_TRUE(folder);
        QTemporaryDir out;
        const QString watched = out.path() + "/watched.mp4";
        const QString unwatched = out.path() + "/unwatched.mp4";
        exportChannel(folder->path, watched, IExport::TYPE_MP4, kFps);
        exportUnwatchedChannel(folder->path, unwatched, IExport::TYPE_MP4, kFps);
        const QByteArray expected = contents(watched);
        ASSERT_FALSE(expected.isEmpty()) << exporttest::fileNames(out.path()).join(' ').toStdString();
        EXPECT_TRUE(contents(unwatched) == expected);
        EXPECT_GE(exporttest::probe(unwatched).value("nb_read_frames").toInt(), kDurationMs / kFrameMs / 2);
    }
}

TEST(SiteExport, Mp4OfAChannelHoldsTheSourcePicturesFromAKeyFrameOn)
{
    const auto folder = makeFolder(1, recgen::VideoCodec::H264);
    ASSERT_TRUE(folder);
    QTemporaryDir out;
    const QString source = out.path() + "/source.h264";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(folder->manifest.files[0].elementary);
    }
    const QStringList sourceHashes = exporttest::frameHashes(source);
    ASSERT_EQ(sourceHashes.size(), kDurationMs / kFrameMs);

    const QString target = out.path() + "/ch01.mp4";
    exportChannel(folder->path, target, IExport::TYPE_MP4, kFps);

    ASSERT_TRUE(QFile::exists(target)) << exporttest::fileNames(out.path()).join(' ').toStdString();
    const QStringList exported = exporttest::frameHashes(target);
    // Pictures decoded before the request are not exported: the file starts
    // at a key frame and then holds every later picture.
    ASSERT_GE(exported.size(), sourceHashes.size() / 2);
    const int first = sourceHashes.size() - exported.size();
    EXPECT_EQ(first % kGop, 0);
    EXPECT_EQ(exported, sourceHashes.mid(first));
    EXPECT_EQ(exporttest::probe(target).value("codec_name"), "h264");
}

// Noise inside an HEVC key picture that the decoder reports only in its
// log: a conversion nobody watches copies the stream, yet asks the decoder
// too, so it leaves out the same units as a watched one (the key picture
// and the nine that refer to it) and names them.
TEST(SiteExport, Mp4OfAConversionNobodyWatchesLeavesOutWhatTheDecoderReports)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.filesPerChannel = 2;
    spec.base.durationMs = 8000;
    spec.base.video.codec = recgen::VideoCodec::HEVC;
    spec.base.video.fps = 15;
    spec.base.video.gop = 10;
    spec.base.startTime = QTime(10, 0, 0);
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    std::vector<const recgen::UnitInfo *> units;
    for (const recgen::FileInfo &f : manifest.files) {
        const auto video = manifest.videoUnitsOf(f);
        units.insert(units.end(), video.begin(), video.end());
    }
    ASSERT_EQ(units.size(), 240u);
    const recgen::UnitInfo &key = *units[200];
    ASSERT_TRUE(key.key);
    QByteArray bytes = contents(manifest.files[1].path);
    // 200 noise bytes from the middle of its slice data: the decoder logs
    // "The cu_qp_delta 38 is outside the valid range [-26, 25]."
    std::mt19937 noise(4);
    const qint64 at = key.offset + key.length - key.payload.size() + 2078;
    for (int i = 0; i < 200; ++i)
        bytes[int(at + i)] = char(noise() & 0xff);
    {
        QFile f(manifest.files[1].path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "nobody watches");
        const QString target = dir.filePath(watched ? "watched.mp4" : "unwatched.mp4");
        Recorder rec;
        SitePtr site = openConversionSite(folder, rec, watched);
        ASSERT_TRUE(site);
        site->startExport(target, 0, IExport::TYPE_MP4, 1, 0);
        ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
        ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
        EXPECT_TRUE(site->stopExport(0));
        EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED));
        EXPECT_EQ(exporttest::probe(target).value("nb_read_frames").toInt(), 230);
    }
}

// -1 is the window's "from the source": asked for right after open, before
// any rate has been measured.
TEST(SiteExport, AviAtTheSourcesRateRunsAtTheRecordingsRate)
{
    const auto folder = makeFolder(1, recgen::VideoCodec::H264);
    ASSERT_TRUE(folder);
    QTemporaryDir out;
    const QString target = out.path() + "/ch01.avi";
    exportChannel(folder->path, target, IExport::TYPE_AVI, -1);

    const auto info = exporttest::probe(target);
    EXPECT_EQ(info.value("r_frame_rate").toStdString(), std::to_string(kFps) + "/1");
    const int frames = info.value("nb_read_frames").toInt();
    EXPECT_GE(frames, kDurationMs / kFrameMs / 2);
    EXPECT_NEAR(info.value("duration").toDouble(), double(frames) / kFps, 1.0 / kFps);
}

// Noise over the payload of a recording's first key frame: a conversion's
// AVI still begins at the recording's start, a blank picture over the
// first second that nothing could be decoded of, and the site reports that
// stretch as damaged data skipped from the start of the file.
TEST(SiteExport, AviOfARecordingDamagedAtItsStartBeginsAtItsStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 2000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.path() + "/rec", spec, manifest, &error)) << error.toStdString();
    const recgen::FileInfo &file = manifest.files.first();
    ASSERT_EQ(file.videoUnits, 50);
    const recgen::UnitInfo &first = manifest.units[file.unitIndexes.first()];
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.at = first.offset + first.length - first.payload.size();
    damage.value = first.payload.size();
    QByteArray bytes = contents(file.path);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    QFile f(file.path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();

    const QString target = dir.path() + "/out.avi";
    Recorder rec;
    SitePtr site = openConversionSite(file.path, rec);
    ASSERT_TRUE(site);
    site->startExport(target, 0, IExport::TYPE_AVI, 1, 0);
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    EXPECT_TRUE(site->stopExport(0));

    const std::vector<QByteArray> told = rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].toStdString(), "-\n2024-01-31 12:00:01.000\n" + QFileInfo(file.path).absoluteFilePath().toStdString());
    const std::vector<Picture> got = rec.pictures(0);
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(got.front().time, at(120001, 0));
    EXPECT_EQ(exporttest::probe(target).value("nb_read_frames").toInt(), 50);
}

TEST(SiteExport, RequestsOnAChannelWithoutWorkerOrAStoppedSiteDoNothing)
{
    const auto folder = makeFolder(1, recgen::VideoCodec::H264);
    ASSERT_TRUE(folder);
    QTemporaryDir out;
    Recorder rec;
    SitePtr site = openConversionSite(folder->path, rec);
    ASSERT_TRUE(site);

    site->startExport(out.path() + "/other.avi", 5, IExport::TYPE_AVI, 1, kFps);
    EXPECT_FALSE(site->isExporting(5));
    EXPECT_TRUE(site->stopExport(5)); // nothing to finish

    site->stop();
    site->startExport(out.path() + "/stopped.avi", 0, IExport::TYPE_AVI, 1, kFps);
    EXPECT_FALSE(site->isExporting(0));
    site.reset();
    EXPECT_TRUE(exporttest::fileNames(out.path()).isEmpty());
}

TEST(SiteExport, AnExportWhoseWriteFailsEndsTellsWhoStartedItOnceAndSaysWhy)
{
    // Pictures large enough that the writer's buffer goes out to the file
    // while the export runs.
    QTemporaryDir recordings;
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = 1;
    spec.filesPerChannel = 1;
    spec.base.video.width = 1280;
    spec.base.video.height = 720;
    spec.base.video.fps = kFps;
    spec.base.video.gop = kGop;
    spec.base.durationMs = 10000;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    recgen::Manifest manifest;
    QString error;
    const QString recordingFolder = recordings.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(recordingFolder, spec, manifest, &error)) << error.toStdString();
    QTemporaryDir out;
    ISite *raw = nullptr;
    ASSERT_TRUE(createSite(&raw, SITE_TYPE_FILE, 0, 0) && raw != nullptr);
    SitePtr site(raw);
    site->reset(0);
    SITEINFO info;
    info.siteAddress = recordingFolder;
    info.siteKind = SITE_KIND_FILE;
    info.channelIndex = 0;
    info.channelMask = 1;
    info.cameraCount = 1;
    info.convertMode = 1;
    for (auto &b : info.streamType)
        b = 1;
    Recorder rec;
    rec.bind(info);
    std::atomic<int> told{0};
    std::atomic<ISite *> toldSite{nullptr};
    std::atomic<int> toldChannel{-1};
    info.exportFailedCallback = [&](ISite *s, int channel) {
        toldSite.store(s);
        toldChannel.store(channel);
        ++told;
    };
    site->open(&info);

    // Writes past 6 KiB fail as on a target that cannot take more (the
    // file would hold megabytes; the writer's buffer goes out in pieces).
    int type = -1;
    QString path;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 6 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString target = out.path() + "/clip.avi";
    site->startExport(target, 0, IExport::TYPE_AVI, 1, kFps);
    EXPECT_TRUE(site->isExporting(0));
    const bool ended = waitFor([&] { return told.load() > 0; });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended) << "the export's end was never told; exporting " << site->isExporting(0);
    settle(rec);
    EXPECT_EQ(told.load(), 1);
    EXPECT_EQ(toldSite.load(), site.get());
    EXPECT_EQ(toldChannel.load(), 0);
    EXPECT_FALSE(site->isExporting(0));
    EXPECT_EQ(site->takeExportFailure(0, &type, &path), EXPORT_FAILURE_TOO_LARGE);
    EXPECT_EQ(path, target);
    EXPECT_FALSE(site->stopExport(0)) << "an export that failed is no success";
    EXPECT_TRUE(exporttest::fileNames(out.path()).isEmpty()) << exporttest::fileNames(out.path()).join(' ').toStdString();
    // A refused start says why at once: its folder is not there.
    const QString missing = out.path() + "/missing/clip.avi";
    site->startExport(missing, 0, IExport::TYPE_AVI, 1, kFps);
    EXPECT_FALSE(site->isExporting(0));
    EXPECT_EQ(site->takeExportFailure(0, &type, &path), EXPORT_FAILURE_GONE);
    EXPECT_EQ(type, int(IExport::TYPE_AVI));
    EXPECT_EQ(path, missing);
    EXPECT_EQ(site->takeExportFailure(0), EXPORT_FAILURE_NONE) << "handed over once";

    site->stop();
    site->close();
}

} // namespace site_export_test

namespace site_export_test {

class ExportOnTheLastPicture : public ::testing::TestWithParam<int>
{
};

// A tile that has played to the recording's last picture and stands there:
// an export started and stopped there holds that picture (an MP4 with what
// leads to it from its key frame) and reports no failure.
TEST_P(ExportOnTheLastPicture, HoldsThePictureOnTheScreen)
{
    const int type = GetParam();
    const Folder &f = folder(kH264One);
    QTemporaryDir out;
    const QString target = out.filePath(type == IExport::TYPE_MP4 ? "last.mp4" : "last.avi");
    Recorder rec;
    SitePtr site = openSite(f.path, 1, rec, kDate, 120003);
    ASSERT_TRUE(site);
    const Time last = at(120003, 1000 - kFrameMs);
    ASSERT_TRUE(waitFor([&] {
        const auto shown = rec.pictures(0);
        return !shown.empty() && shown.back().time == last;
    })) << describe(rec.pictures(0));
    settle(rec);
    site->startExport(target, 0, type, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    EXPECT_TRUE(site->stopExport(0));
    int failedType = 0;
    EXPECT_EQ(site->takeExportFailure(0, &failedType), EXPORT_FAILURE_NONE);
    ASSERT_TRUE(QFile::exists(target)) << exporttest::fileNames(out.path()).join(' ').toStdString();

    const QString source = out.filePath("source.h264");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.manifest.files[0].elementary);
    }
    const QStringList sourceHashes = exporttest::frameHashes(source);
    ASSERT_EQ(sourceHashes.size(), kDurationMs / kFrameMs);
    const QStringList exported = exporttest::frameHashes(target);
    ASSERT_FALSE(exported.isEmpty());
    if (type == IExport::TYPE_MP4) {
        // From the last key frame through the last picture, each once.
        EXPECT_EQ(exported, sourceHashes.mid(sourceHashes.size() - kGop));
        EXPECT_EQ(exporttest::packetFlags(target).value(0).left(1), "K");
    } else {
        EXPECT_EQ(exported.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ExportOnTheLastPicture,
                         ::testing::Values(int(IExport::TYPE_MP4), int(IExport::TYPE_AVI)),
                         [](const auto &info) { return info.param == IExport::TYPE_MP4 ? "Mp4" : "Avi"; });

} // namespace site_export_test

namespace site_export_test {

namespace {

// The index of the picture nearest to `picture` (RGBA of the same size).
int nearest(const std::vector<QByteArray> &pictures, const QByteArray &picture)
{
    int best = -1;
    qint64 bestDistance = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        qint64 distance = 0;
        for (int i = 0; i < picture.size() && i < pictures[k].size(); ++i)
            distance += std::abs(int(quint8(picture[i])) - int(quint8(pictures[k][i])));
        if (best < 0 || distance < bestDistance) {
            best = int(k);
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// A recording whose last second was overwritten with noise (the unit heads
// too), played at x1 from its start in a tile whose AVI export runs until
// play has come to the end: the file keeps the lost second as a
// conversion of the same recording does, the last whole picture standing in
// up to the recording's end as its table states, and never past it; the
// tile names the stretch.
class TileAviOverALostTail : public ::testing::TestWithParam<recgen::VideoCodec>
{
};

TEST_P(TileAviOverALostTail, KeepsTheRecordingsTimeAsAConversionDoes)
{
    const auto folder = makeFolder(1, GetParam());
    ASSERT_TRUE(folder);
    const recgen::FileInfo &file = folder->manifest.files.first();
    const auto units = folder->manifest.videoUnitsOf(file);
    const int pictures = kDurationMs / kFrameMs;
    ASSERT_EQ(int(units.size()), pictures);
    // From the key frame at 12:00:03 on.
    const int lostFrom = pictures - 1000 / kFrameMs;
    ASSERT_TRUE(units[size_t(lostFrom)]->key);
    QByteArray bytes = contents(file.path);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.at = units[size_t(lostFrom)]->offset;
    damage.value = int(bytes.size() - damage.at);
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    {
        QFile f(file.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir out;
    const QString source = out.filePath(GetParam() == recgen::VideoCodec::H264 ? "source.h264" : "source.hevc");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.elementary);
    }
    const std::vector<QByteArray> clean = exporttest::decodeToRgba(source, 64, 64);
    ASSERT_EQ(int(clean.size()), pictures);

    const QString converted = out.filePath("converted.avi");
    exportChannel(folder->path, converted, IExport::TYPE_AVI, -1);
    const int convertedFrames = exporttest::probe(converted).value("nb_read_frames").toInt();
    // Pictures to 12:00:02.95, then the stand-in to the end the table states.
    ASSERT_GT(convertedFrames, lostFrom) << "the conversion lost the tail's time";
    ASSERT_LE(convertedFrames, pictures);

    const QString played = out.filePath("played.avi");
    Recorder rec;
    SitePtr site = openSite(folder->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    site->startExport(played, 0, IExport::TYPE_AVI, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    const Time lastWhole = at(120000) + boost::posix_time::milliseconds((lostFrom - 1) * kFrameMs);
    ASSERT_TRUE(waitFor([&] {
        const auto shown = rec.pictures(0);
        return !shown.empty() && shown.back().time == lastWhole && rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED);
    })) << describe(rec.pictures(0));
    EXPECT_TRUE(site->stopExport(0));
    EXPECT_EQ(site->takeExportFailure(0), EXPORT_FAILURE_NONE);
    site->stop();
    site->close();

    EXPECT_EQ(exporttest::probe(played).value("r_frame_rate").toStdString(), std::to_string(kFps) + "/1");
    // Begun with the picture on the screen at the start, a little after the
    // recording's; each picture at its time, then the last whole one up to
    // where the conversion ends.
    const std::vector<QByteArray> got = exporttest::decodeToRgba(played, 64, 64);
    ASSERT_FALSE(got.empty());
    const int first = nearest(clean, got.front());
    EXPECT_EQ(int(got.size()), convertedFrames - first) << "first picture " << first;
    std::string wrong;
    for (size_t k = 0; k < got.size(); ++k) {
        const int expected = std::min(first + int(k), lostFrom - 1);
        const int seen = nearest(clean, got[k]);
        if (seen != expected)
            wrong += " " + std::to_string(k) + ":" + std::to_string(seen) + "/" + std::to_string(expected);
    }
    EXPECT_EQ(wrong, "") << "frame:picture/expected";
}

INSTANTIATE_TEST_SUITE_P(Codecs, TileAviOverALostTail,
                         ::testing::Values(recgen::VideoCodec::H264, recgen::VideoCodec::HEVC),
                         [](const auto &info) { return info.param == recgen::VideoCodec::H264 ? "H264" : "Hevc"; });

} // namespace site_export_test

namespace site_export_test {

// A tile's export running while the channel's last file is cut after the
// reader had read it to its end: every picture it held was read and still
// plays, so the export goes on to hold them all and is not ended early
// (its stop is a success); the cut is told, in its own word, while the
// pictures read before it still come. Seen failing: the export ended
// early with "The recording was cut short." though it held every picture.
class ExportOverAFileCutAfterItWasRead : public ::testing::TestWithParam<int>
{
};

TEST_P(ExportOverAFileCutAfterItWasRead, HoldsEveryPictureAndIsNoEarlyEnd)
{
    const int type = GetParam();
    const auto folder = makeFolder(1, recgen::VideoCodec::H264);
    ASSERT_TRUE(folder);
    const recgen::FileInfo &file = folder->manifest.files.first();
    const int pictures = kDurationMs / kFrameMs;
    QTemporaryDir out;
    const QString source = out.filePath("source.h264");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.elementary);
    }
    const QStringList sourceHashes = exporttest::frameHashes(source);
    ASSERT_EQ(sourceHashes.size(), pictures);

    Recorder rec;
    ObservedMediaSource *observed = nullptr;
    std::atomic<int> endedEarly{0};
    SitePtr site = openSite(folder->path, 1, rec, kDate, 120000, observeSource(&observed), [&](SITEINFO &info) {
        info.exportFailedCallback = [&](ISite *, int) { ++endedEarly; };
    });
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) > 0; }));
    const QString target = out.filePath(type == IExport::TYPE_MP4 ? "clip.mp4" : "clip.avi");
    site->startExport(target, 0, type, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    // The reader has read the file to its end and left it; then it is cut.
    ASSERT_NE(observed, nullptr);
    ASSERT_TRUE(waitFor([&] { return observed->isChannelFinished(0); }));
    ASSERT_TRUE(QFile::resize(file.path, file.size * 8 / 10));
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_CUT_AFTER_READ); }))
        << "the cut was not told as one after the file was read";
    const auto toldOf = rec.statusTexts(SOURCE_STATUS_FILE_CUT_AFTER_READ);
    ASSERT_EQ(toldOf.size(), 1u);
    EXPECT_EQ(QFileInfo(QString::fromUtf8(toldOf[0])).absoluteFilePath(), QFileInfo(file.path).absoluteFilePath());
    EXPECT_FALSE(rec.hasStatus(SOURCE_STATUS_FILE_CUT_SHORT));
    // Play goes on to the last picture read.
    const Time last = at(120000) + boost::posix_time::milliseconds((pictures - 1) * kFrameMs);
    ASSERT_TRUE(waitFor([&] {
        const auto shown = rec.pictures(0);
        return !shown.empty() && shown.back().time == last;
    })) << describe(rec.pictures(0));
    EXPECT_TRUE(site->isExporting(0)) << "the export ended with play";
    EXPECT_TRUE(site->stopExport(0));
    EXPECT_EQ(site->takeExportFailure(0), EXPORT_FAILURE_NONE);
    site->stop();
    site->close();
    EXPECT_EQ(endedEarly.load(), 0) << "told ended early";

    // Every picture from where it began to the recording's last, each once.
    const auto probed = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames", "-of", "csv=p=0", target});
    const int frames = QString::fromUtf8(probed.standardOutput).trimmed().toInt();
    ASSERT_GT(frames, pictures / 2) << probed.standardError.constData();
    if (type == IExport::TYPE_MP4) {
        const QStringList exported = exporttest::frameHashes(target);
        EXPECT_EQ(exported.size(), frames);
        EXPECT_EQ(exported, sourceHashes.mid(pictures - exported.size()));
    } else {
        const std::vector<QByteArray> clean = exporttest::decodeToRgba(source, 64, 64);
        const std::vector<QByteArray> got = exporttest::decodeToRgba(target, 64, 64);
        ASSERT_EQ(int(got.size()), frames);
        const int first = nearest(clean, got.front());
        EXPECT_EQ(frames, pictures - first) << "first picture " << first;
        std::string wrong;
        for (size_t k = 0; k < got.size(); ++k) {
            const int seen = nearest(clean, got[k]);
            if (seen != first + int(k))
                wrong += " " + std::to_string(k) + ":" + std::to_string(seen);
        }
        EXPECT_EQ(wrong, "") << "frame:picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ExportOverAFileCutAfterItWasRead,
                         ::testing::Values(int(IExport::TYPE_MP4), int(IExport::TYPE_AVI)),
                         [](const auto &info) { return info.param == IExport::TYPE_MP4 ? "Mp4" : "Avi"; });

} // namespace site_export_test
