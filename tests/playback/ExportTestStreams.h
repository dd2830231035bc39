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

// Names in a folder, sorted.
QStringList fileNames(const QString &folder);

} // namespace exporttest
