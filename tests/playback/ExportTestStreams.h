#pragma once
// Recordings from the generator, as the frames a decode worker hands to an
// export writer, and ffprobe / ffmpeg views of the files written.

#include "RecGen.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace exporttest {

struct SourceFrame {
    QByteArray data;     // one access unit, Annex B
    bool key = false;
    int durationMs = 0;  // since the previous frame (0 for the first)
};

struct SourceStream {
    QString elementaryPath;  // the whole stream as one file
    std::vector<SourceFrame> frames;
    int width = 0, height = 0;
    bool hevc = false;
};

// gop pictures per key frame; H.264 with 4 slices and access-unit
// delimiters, or HEVC.
SourceStream makeStream(const QTemporaryDir &dir, const QString &name, recgen::VideoCodec codec, int width,
                        int height, int frames, int fps, int gop);

// The stream's pictures decoded by ffmpeg as RGBA, width x height x 4 each.
std::vector<QByteArray> decodeToRgba(const QString &path, int width, int height);

// ffmpeg -f framemd5: the hash of every decoded picture, in order.
QStringList frameHashes(const QString &path);

// ffprobe -count_frames of the first video stream: codec_name, width,
// height, pix_fmt, profile, level, r_frame_rate, duration, nb_read_frames.
QMap<QString, QString> probe(const QString &path);

// ffprobe's packet flags ("K_", "__" ...) of the first video stream.
QStringList packetFlags(const QString &path);

// One packet of a file's first video stream as ffprobe sees it: times in
// the stream's time base (time_base its fraction), the MD5 of its data.
struct ProbedPacket {
    qint64 pts = 0;
    qint64 duration = 0;
    bool key = false;
    QString hash;
};
std::vector<ProbedPacket> packets(const QString &path, int *timeBaseNum = nullptr, int *timeBaseDen = nullptr);

// The MD5 each unit of an Annex B stream (H.264 or HEVC) has as an MP4
// sample without access-unit delimiters: the stream remuxed by ffmpeg, in
// unit order. workDir takes the remuxed file.
QStringList sampleHashes(const QString &elementaryPath, bool hevc, const QString &workDir);

// Names in a folder, sorted.
QStringList fileNames(const QString &folder);

} // namespace exporttest
