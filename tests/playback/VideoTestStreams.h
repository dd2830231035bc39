#pragma once
// Test streams made with ffmpeg in a temporary folder, split into access
// units the way a recorder stores them, and ffmpeg's own RGBA pictures of
// them to compare decoded pictures against.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace videotest {

// Splits an elementary stream into access units: one picture per packet,
// parameter sets in-band.
std::vector<QByteArray> splitAccessUnits(const QByteArray &stream, AVCodecID id);

// Peak signal-to-noise ratio of two equal-sized pictures (0 when they differ
// in size, infinity when equal).
double psnr(const QByteArray &a, const QByteArray &b);

class TestStreams
{
public:
    struct RefSize {
        int width, height;
        bool scale; // without scale the pictures keep the stream's size, width x height
    };

    TestStreams();
    bool isValid() const { return dir.isValid(); }

    // Streams of testsrc2 pictures with 4 slices per picture, parameter sets
    // before every key frame, no B-frames (recorders send none):
    //   main.h264 / main.hevc  320x240, 25 fps, 8 pictures, key frame every 4
    //   small.h264             176x144, 25 fps, 4 pictures
    //   steps.h264             320x240, 30 fps, 24 pictures, key frame every 12,
    //                          three reference pictures
    //   intra.h264             320x240, 30 fps, 8 pictures, all key frames
    QString streamPath(const QString &name);
    std::vector<QByteArray> accessUnits(const QString &name);

    QString referencePath(const QString &name, const RefSize &size) const;
    // ffmpeg's pictures of a stream as RGBA; every size asked for in one run.
    void prepareReferences(const QString &name, const std::vector<RefSize> &sizes);
    std::vector<QByteArray> reference(const QString &name, int width, int height, bool scale = true);

private:
    QTemporaryDir dir;
};

} // namespace videotest
