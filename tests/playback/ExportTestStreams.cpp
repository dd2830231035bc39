/*
 * Builds short test videos and reads finished files back through ffmpeg and ffprobe, so that an
 * export can be judged by outside programs. makeStream writes a generated recording, keeps its
 * elementary stream on disk and returns the video units as frames; that stream's path can then go
 * to sampleHashes or the decoders. The other readers take a file and return pictures, hashes,
 * stream values or packets in the order the tool prints them. A failed expectation here marks the
 * running test as failed but does not stop it, so callers still get a result, perhaps an empty
 * one.
 */
#include "ExportTestStreams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace exporttest {

SourceStream makeStream(const QTemporaryDir &dir, const QString &name, recgen::VideoCodec codec, int width,
                        int height, int frames, int fps, int gop)
{
    recgen::FileSpec spec;
    spec.video.codec = codec;
    spec.video.width = width;
    spec.video.height = height;
    spec.video.fps = fps;
    spec.video.gop = gop;
    // Several slices and a delimiter make an H.264 picture span more than one NAL unit;
    // sampleHashes filters such delimiters out again.
    if (codec == recgen::VideoCodec::H264) {
        spec.video.slices = 4;
        spec.video.accessUnitDelimiters = true;
    }
    // Whole milliseconds, rounded down: 50 frames at 30 fps give 1666.
    spec.durationMs = frames * 1000 / fps;
    recgen::Manifest manifest;
    QString error;
    SourceStream out;
    const QString ssf = dir.filePath(name + ".ssf");
    if (!recgen::writeRecording(ssf, spec, manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return out;
    }
    // Only the manifest, held in memory, is used from here on, so the recording need not stay in
    // the folder.
    QFile::remove(ssf);
    const recgen::FileInfo &file = manifest.files.first();
    out.width = width;
    out.height = height;
    out.hevc = codec == recgen::VideoCodec::HEVC;
    out.elementaryPath = dir.filePath(name + (out.hevc ? ".hevc" : ".h264"));
    QFile es(out.elementaryPath);
    EXPECT_TRUE(es.open(QIODevice::WriteOnly));
    es.write(file.elementary);
    es.close();
    quint32 previous = 0;
    for (int index : file.unitIndexes) {
        const recgen::UnitInfo &unit = manifest.units[index];
        if (!unit.video)
            continue;
        SourceFrame frame;
        frame.data = unit.plain;
        frame.key = unit.key;
        // The distance from the video unit before, not the time until the next: units at 0, 40 and
        // 80 ms give 0, 40 and 40. Skipped units leave the previous time alone, so a gap runs from
        // video to video.
        frame.durationMs = out.frames.empty() ? 0 : int(unit.unitTimeMs - previous);
        previous = unit.unitTimeMs;
        out.frames.push_back(frame);
    }
    return out;
}

std::vector<QByteArray> decodeToRgba(const QString &path, int width, int height)
{
    const auto r = testsupport::runProcess(
        "ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<QByteArray> pictures;
    // Raw video has no frame headers, so the output is cut purely by size: 640x360 takes 921600
    // bytes a picture. Width and height must be the file's own, or the cuts drift; a trailing part
    // picture is dropped.
    const int size = width * height * 4;
    for (int at = 0; at + size <= r.standardOutput.size(); at += size)
        pictures.push_back(r.standardOutput.mid(at, size));
    return pictures;
}

QStringList frameHashes(const QString &path)
{
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QStringList hashes;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        // The hash is the last comma-separated field of a framemd5 line, after the times and the
        // size.
        hashes << QString::fromLatin1(line.split(',').last().trimmed());
    }
    return hashes;
}

QMap<QString, QString> probe(const QString &path)
{
    // Counting frames makes ffprobe decode the stream, so nb_read_frames is what was really read
    // rather than a header's claim.
    const auto r = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,width,height,pix_fmt,profile,level,r_frame_rate,duration,nb_read_frames",
                    "-of", "default=noprint_wrappers=1", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(r.standardOutput).split('\n', Qt::SkipEmptyParts)) {
        // Split at the first equals sign only, so a value may hold others.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return values;
}

QStringList packetFlags(const QString &path)
{
    const auto r = testsupport::runProcess("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                       "packet=flags", "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QString::fromUtf8(r.standardOutput).split('\n', Qt::SkipEmptyParts);
}

std::vector<ProbedPacket> packets(const QString &path, int *timeBaseNum, int *timeBaseDen)
{
    std::vector<ProbedPacket> out;
    const auto base = testsupport::runProcess("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                          "stream=time_base", "-of", "csv=p=0", path});
    const QStringList fraction = QString::fromUtf8(base.standardOutput).trimmed().split('/');
    // Both pointers are needed, and without a num/den answer the caller's values stay as they
    // were.
    if (timeBaseNum && timeBaseDen && fraction.size() == 2) {
        *timeBaseNum = fraction[0].toInt();
        *timeBaseDen = fraction[1].toInt();
    }
    const auto r = testsupport::runProcess("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_data_hash",
                                                       "MD5", "-show_entries", "packet=pts,duration,flags,data_hash",
                                                       "-of", "json=c=1", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonArray list = QJsonDocument::fromJson(r.standardOutput).object().value("packets").toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        ProbedPacket p;
        // Through a variant, a number and a numeric string both convert; a missing field becomes
        // 0.
        p.pts = o.value("pts").toVariant().toLongLong();
        p.duration = o.value("duration").toVariant().toLongLong();
        p.key = o.value("flags").toString().startsWith('K');
        p.hash = o.value("data_hash").toString();
        out.push_back(p);
    }
    return out;
}

QStringList sampleHashes(const QString &elementaryPath, bool hevc, const QString &workDir)
{
    const QString remuxed = workDir + QStringLiteral("/reference_samples.mp4");
    // With -nostdin ffmpeg cannot ask about overwriting and would refuse an existing file. The
    // name is fixed, so calls sharing a work folder must not overlap.
    QFile::remove(remuxed);
    // The writer stores every NAL unit but the delimiters (type 9, HEVC 35).
    const auto r = testsupport::runProcess(
        "ffmpeg", {"-v", "error", "-nostdin", "-f", hevc ? "hevc" : "h264", "-i", elementaryPath, "-c:v", "copy",
                   "-bsf:v", hevc ? "filter_units=remove_types=35" : "filter_units=remove_types=9", remuxed});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QStringList hashes;
    // Hashed as MP4 samples, with length prefixes instead of start codes, so they compare with
    // packets() of an MP4, not with the elementary bytes.
    for (const ProbedPacket &p : packets(remuxed))
        hashes << p.hash;
    return hashes;
}

QStringList fileNames(const QString &folder)
{
    // Hidden files count too, so a leftover dot file shows up; subfolders do not.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace exporttest
