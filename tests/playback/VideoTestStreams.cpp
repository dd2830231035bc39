/*
 * Runs ffmpeg to make short H.264 and HEVC streams, cuts them into packets with libavcodec's
 * parser, and has ffmpeg decode them to raw RGBA files for comparison. The file name in the
 * temporary folder serves as the cache key: ffmpeg runs just for files not there yet, so later
 * calls on the same object reuse them. Packets and reference pictures make the files they need on
 * the way, so callers need no set order of calls.
 */
#include "VideoTestStreams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace videotest {

std::vector<QByteArray> splitAccessUnits(const QByteArray &stream, AVCodecID id)
{
    std::vector<QByteArray> units;
    AVCodecParserContext *parser = av_parser_init(id);
    AVCodecContext *context = avcodec_alloc_context3(nullptr);
    QByteArray padded = stream;
    // libavcodec may read past the end of its input and asks for this many zero bytes there. The
    // count of remaining bytes leaves them out, so they are not parsed as stream data.
    padded.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const uint8_t *data = reinterpret_cast<const uint8_t *>(padded.constData());
    int remaining = stream.size();
    auto parse = [&](int size) {
        uint8_t *out = nullptr;
        int outSize = 0;
        // Bytes can be used up without a unit coming out: a unit's end shows only when the next
        // one begins. An output size of 0 is therefore normal while data remains.
        const int used = av_parser_parse2(parser, context, &out, &outSize, data, size,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        // The parser owns the output memory and may reuse it on the next call, so the bytes are
        // copied here.
        if (outSize > 0)
            units.emplace_back(reinterpret_cast<const char *>(out), outSize);
        return std::make_pair(used, outSize);
    };
    while (remaining > 0) {
        const int used = parse(remaining).first;
        data += used;
        remaining -= used;
    }
    while (parse(0).second > 0) {
        // Flushing hands out the last access unit.
    }
    av_parser_close(parser);
    avcodec_free_context(&context);
    return units;
}

double psnr(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0.0;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
        sum += d * d;
    }
    if (sum == 0)
        return INFINITY;
    // The mean runs over bytes, so in RGBA input alpha counts like a colour. With every byte off
    // by 5 the mean is 25, which gives about 34.2 dB.
    const double mse = sum / a.size();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

TestStreams::TestStreams() = default;

QString TestStreams::streamPath(const QString &name)
{
    const QString path = dir.filePath(name);
    if (QFile::exists(path))
        return path;
    QStringList args{"-v", "error", "-f", "lavfi", "-i"};
    if (name == "main.h264") {
        // With keyint=4 the key frames are pictures 0 and 4. Without B-frames, decoding order is
        // display order, so packet k belongs to picture k.
        args << "testsrc2=size=320x240:rate=25" << "-frames:v" << "8" << "-c:v" << "libx264"
             << "-pix_fmt" << "yuv420p" << "-x264-params"
             << "slices=4:repeat-headers=1:bframes=0:keyint=4" << "-bsf:v"
             << "h264_mp4toannexb" << "-f" << "h264";
    } else if (name == "small.h264") {
        args << "testsrc2=size=176x144:rate=25" << "-frames:v" << "4" << "-c:v" << "libx264"
             << "-pix_fmt" << "yuv420p" << "-x264-params"
             << "slices=4:repeat-headers=1:bframes=0:keyint=4" << "-bsf:v"
             << "h264_mp4toannexb" << "-f" << "h264";
    } else if (name == "main.hevc") {
        args << "testsrc2=size=320x240:rate=25" << "-frames:v" << "8" << "-c:v" << "libx265"
             << "-pix_fmt" << "yuv420p" << "-x265-params"
             << "repeat-headers=1:bframes=0:keyint=4:slices=4:log-level=error" << "-f"
             << "hevc";
    } else if (name == "steps.h264") {
        // Equal keyint and min-keyint with scenecut off pin the key frames to pictures 0 and 12.
        args << "testsrc2=size=320x240:rate=30" << "-frames:v" << "24" << "-c:v" << "libx264"
             << "-pix_fmt" << "yuv420p" << "-x264-params"
             << "slices=4:repeat-headers=1:bframes=0:keyint=12:min-keyint=12:scenecut=0:ref=3"
             << "-bsf:v" << "h264_mp4toannexb" << "-f" << "h264";
    } else if (name == "intra.h264") {
        args << "testsrc2=size=320x240:rate=30" << "-frames:v" << "8" << "-c:v" << "libx264"
             << "-pix_fmt" << "yuv420p" << "-x264-params" << "repeat-headers=1:bframes=0:keyint=1"
             << "-bsf:v" << "h264_mp4toannexb" << "-f" << "h264";
    }
    args << "-y" << path;
    const auto result = testsupport::runProcess("ffmpeg", args);
    // ASSERT macros need a void function, so a failed run is recorded here and the path is still
    // returned.
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    return path;
}

std::vector<QByteArray> TestStreams::accessUnits(const QString &name)
{
    QFile file(streamPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return splitAccessUnits(file.readAll(), name.endsWith(".hevc") ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
}

QString TestStreams::referencePath(const QString &name, const RefSize &size) const
{
    // The scale flag is in the name so that scaled and unscaled pictures of one size don't share a
    // file.
    return dir.filePath(
        QString("%1_%2x%3_%4.rgba").arg(name).arg(size.width).arg(size.height).arg(size.scale));
}

void TestStreams::prepareReferences(const QString &name, const std::vector<RefSize> &sizes)
{
    QStringList args{"-v", "error", "-i", streamPath(name)};
    bool needed = false;
    for (const RefSize &size : sizes) {
        if (QFile::exists(referencePath(name, size)))
            continue;
        needed = true;
        if (size.scale)
            args << "-s" << QString("%1x%2").arg(size.width).arg(size.height);
        // ffmpeg applies output options to the next output file only, so they are repeated for
        // each size. Passthrough neither repeats nor drops pictures, which keeps picture k at
        // position k.
        args << "-sws_flags" << "bilinear" << "-pix_fmt" << "rgba" << "-fps_mode" << "passthrough"
             << "-f" << "rawvideo" << "-y" << referencePath(name, size);
    }
    // ffmpeg fails when given no output file.
    if (!needed)
        return;
    const auto result = testsupport::runProcess("ffmpeg", args);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
}

std::vector<QByteArray> TestStreams::reference(const QString &name, int width, int height, bool scale)
{
    const RefSize size{width, height, scale};
    prepareReferences(name, {size});
    QFile file(referencePath(name, size));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    std::vector<QByteArray> frames;
    const int frameSize = width * height * 4;
    // At 320x240 a picture takes 307200 bytes. A size of 0 would never advance, hence the guard;
    // an incomplete tail is left out here and reported below.
    for (int at = 0; frameSize > 0 && at + frameSize <= all.size(); at += frameSize)
        frames.push_back(all.mid(at, frameSize));
    EXPECT_TRUE(frameSize > 0 && all.size() % frameSize == 0);
    return frames;
}

} // namespace videotest
