// The AVI writer fed from the decoder's own pictures (one scale into the
// encoder's picture, the overlay drawn there in its rectangle) against the
// earlier way: the decoder's RGBA picture, the overlay drawn into a copy,
// converted back by the writer. Same frame count; quality within 0.5 dB.

#include "ExportOverlay.h"
#include "ExportTestStreams.h"
#include "IExport.h"
#include "IVCodec.h"
#include "PlaybackPtr.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>

namespace export_fast_path_gui_test {

namespace {

constexpr int kWidth = 640, kHeight = 360, kFps = 25;

// ffmpeg's mean PSNR ("average") of a against b, frame by frame.
double psnr(const QString &a, const QString &b)
{
    // The psnr filter prints its average to standard error at info level, so a quieter -v would
    // leave nothing to match; the null output throws the pictures away.
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "info", "-nostdin", "-i", a, "-i", b, "-lavfi",
                                                      "[0:v][1:v]psnr", "-f", "null", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    const auto match = QRegularExpression("average:([0-9.]+|inf)").match(QString::fromUtf8(r.standardError));
    EXPECT_TRUE(match.hasMatch()) << r.standardError.constData();
    // Identical pictures have infinite PSNR, printed as "inf"; 1000 keeps that comparable as a
    // number. Without a match the capture is empty and the result is 0, which also fails the
    // quality floor below.
    return match.captured(1) == "inf" ? 1000.0 : match.captured(1).toDouble();
}

// Yellow overlay pixels in the band the text goes to (baseline at y 100).
int yellowInTextBand(const QByteArray &rgba)
{
    int count = 0;
    for (int y = 70; y < 110; ++y)
        for (int x = 100; x < kWidth; ++x) {
            // Rows are packed with four bytes a pixel: x 100 on row 70 starts at byte (70 * 640 +
            // 100) * 4 = 179600.
            const auto *p = reinterpret_cast<const uint8_t *>(rgba.constData()) + (y * kWidth + x) * 4;
            // Strong red and green with little blue is yellow; the margins leave room for the
            // colour shifts of lossy coding.
            if (p[0] > 180 && p[1] > 180 && p[2] < 90)
                ++count;
        }
    return count;
}

} // namespace

TEST(AviFromDecodedPictures, MatchesTheRgbaPathInFramesAndQuality)
{
    QTemporaryDir dir;
    const auto source = exporttest::makeStream(dir, "src", recgen::VideoCodec::H264, kWidth, kHeight, 50, kFps, 25);
    ASSERT_EQ(source.frames.size(), 50u);

    VCodecPtr decoder(openVideoDecoder(false, 0));
    ASSERT_TRUE(decoder);
    decoder->setOutputSize(kWidth, kHeight);
    ExportPtr fast = makeExport(IExport::TYPE_AVI);
    ExportPtr rgba = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(fast && rgba);
    // One set of parameters serves both writers, with the path replaced before the second open, so
    // that the exports differ only in how they are fed.
    EXPORTPARAMS params;
    params.fps = kFps;
    params.path = dir.filePath("fast.avi").toStdString();
    ASSERT_TRUE(fast->open(params));
    params.path = dir.filePath("rgba.avi").toStdString();
    ASSERT_TRUE(rgba->open(params));

    int pictures = 0;
    std::vector<uint8_t> copy;
    for (const auto &unit : source.frames) {
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(unit.data.constData());
        stream.length = unit.data.size();
        ASSERT_TRUE(decoder->decodeScaled(&stream));
        // A unit may decode without yielding a picture; skipping it for both writers keeps their
        // frame counts equal.
        if (!stream.gotPicture)
            continue;
        // Integer division moves the clock on once a second: pictures 0 to 24 show 120000,
        // pictures 25 to 49 show 120001.
        const int time = 120000 + pictures / kFps;
        const std::string text = exportOverlayText("Gate", 20240131, time);
        EXPORTFRAME frame;
        frame.width = stream.width;
        frame.height = stream.height;
        frame.picture = decoder->lastFrame();
        // The frame holds a pointer to this iteration's text, so it must be written before the
        // iteration ends. Null leaves the first picture without an overlay.
        frame.overlay = pictures > 0 ? &text : nullptr;
        ASSERT_TRUE(fast->writeFrame(frame));

        // The overlay is drawn into a copy, so the decoder's own RGBA picture stays as decoded.
        copy.assign(stream.planes[0], stream.planes[0] + stream.byteSize);
        if (pictures > 0)
            drawExportOverlay(copy.data(), stream.width, stream.height, "Gate", 20240131, time);
        EXPORTFRAME old;
        old.width = stream.width;
        old.height = stream.height;
        old.data = copy.data();
        old.length = stream.byteSize;
        ASSERT_TRUE(rgba->writeFrame(old));
        ++pictures;
    }
    // Both files are closed before ffmpeg reads them, since an AVI is complete only once its
    // writer has finished it.
    ASSERT_TRUE(fast->close());
    ASSERT_TRUE(rgba->close());

    const QString fastPath = dir.filePath("fast.avi"), rgbaPath = dir.filePath("rgba.avi");
    EXPECT_EQ(exporttest::probe(fastPath).value("nb_read_frames").toInt(), pictures);
    EXPECT_EQ(exporttest::probe(rgbaPath).value("nb_read_frames").toInt(), pictures);
    EXPECT_EQ(pictures, 50);
    // Both exports are measured against the source stream, which has no overlay, so the drawn text
    // lowers both figures and the comparison between them stays fair.
    const double fastQuality = psnr(fastPath, source.elementaryPath);
    const double rgbaQuality = psnr(rgbaPath, source.elementaryPath);
    RecordProperty("psnr_fast_db", QString::number(fastQuality, 'f', 2).toStdString());
    RecordProperty("psnr_rgba_db", QString::number(rgbaQuality, 'f', 2).toStdString());
    // The relative check alone would accept two equally bad exports: 10 dB against 10 dB passes
    // it, but not this floor.
    EXPECT_GT(rgbaQuality, 25.0);
    EXPECT_GE(fastQuality, rgbaQuality - 0.5) << "fast " << fastQuality << " dB, RGBA path " << rgbaQuality << " dB";

    // The overlay is there, in yellow where the RGBA path draws it, and not
    // on the first picture.
    const auto fastPictures = exporttest::decodeToRgba(fastPath, kWidth, kHeight);
    const auto rgbaPictures = exporttest::decodeToRgba(rgbaPath, kWidth, kHeight);
    const auto sourcePictures = exporttest::decodeToRgba(source.elementaryPath, kWidth, kHeight);
    ASSERT_EQ(fastPictures.size(), size_t(pictures));
    ASSERT_EQ(rgbaPictures.size(), size_t(pictures));
    // Picture 0 has no overlay, 1 is the first with one, and 30 comes after the clock has moved on
    // to 120001.
    for (int i : {0, 1, 30}) {
        SCOPED_TRACE(i);
        const int withOverlay = yellowInTextBand(rgbaPictures[size_t(i)]);
        const int plain = yellowInTextBand(sourcePictures[size_t(i)]);
        const int drawn = yellowInTextBand(fastPictures[size_t(i)]);
        if (i == 0) {
            EXPECT_NEAR(drawn, plain, 20);
        } else {
            // Shows that the band really catches the text; if both counts were near zero, the next
            // check would pass without any overlay.
            EXPECT_GT(withOverlay, plain + 100);
            // A quarter either way: with 400 yellow pixels on the RGBA path, 300 to 500 are
            // accepted.
            EXPECT_NEAR(drawn, withOverlay, withOverlay / 4);
        }
    }
}

// A small export read back by ffmpeg: the stamp's last line ends with the
// time's seconds inside the picture (seen failing at 320x240: the stamp
// ended at "CAM 01 [CH:1] (").
TEST(AviFromDecodedPictures, ASmallPicturesStampHoldsTheDateAndTime)
{
    constexpr int w = 320, h = 240;
    QTemporaryDir dir;
    const auto source = exporttest::makeStream(dir, "small", recgen::VideoCodec::H264, w, h, 3, kFps, 25);
    ASSERT_EQ(source.frames.size(), 3u);
    VCodecPtr decoder(openVideoDecoder(false, 0));
    ASSERT_TRUE(decoder);
    decoder->setOutputSize(w, h);
    ExportPtr writer = makeExport(IExport::TYPE_AVI);
    ASSERT_TRUE(writer);
    EXPORTPARAMS params;
    params.fps = kFps;
    params.path = dir.filePath("small.avi").toStdString();
    ASSERT_TRUE(writer->open(params));
    // The time is fixed, so the last line is known to end in "05)", the piece measured below.
    const std::string text = exportOverlayText("CAM 01 [CH:1]", 20240131, 100005);
    int pictures = 0;
    for (const auto &unit : source.frames) {
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(unit.data.constData());
        stream.length = unit.data.size();
        ASSERT_TRUE(decoder->decodeScaled(&stream));
        if (!stream.gotPicture)
            continue;
        EXPORTFRAME frame;
        frame.width = stream.width;
        frame.height = stream.height;
        frame.picture = decoder->lastFrame();
        frame.overlay = pictures > 0 ? &text : nullptr;
        ASSERT_TRUE(writer->writeFrame(frame));
        ++pictures;
    }
    ASSERT_TRUE(writer->close());
    const auto written = exporttest::decodeToRgba(dir.filePath("small.avi"), w, h);
    const auto plain = exporttest::decodeToRgba(source.elementaryPath, w, h);
    // Picture 1 is the first with a stamp, so both lists need at least two pictures before they
    // are indexed.
    ASSERT_GE(written.size(), 2u);
    ASSERT_GE(plain.size(), 2u);
    // QImage wraps these bytes without copying them, so the decoded list must outlive it; a row is
    // w * 4 = 1280 bytes.
    const QImage shot(reinterpret_cast<const uchar *>(written[1].constData()), w, h, w * 4, QImage::Format_RGBA8888);
    const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/exports");
    QDir().mkpath(shots);
    // The result of saving is not checked: the screenshot is for looking at, and a failed write
    // does not fail the test.
    shot.save(shots + QStringLiteral("/stamp_320x240.png"));

    const ExportStampLayout layout = exportStampLayout(QString::fromStdString(text), w, h);
    // Font metrics depend on the resolution of the paint device, so the text is measured for an
    // image rather than for the screen.
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetrics metrics(layout.font, &device);
    const int advance = metrics.horizontalAdvance(layout.lines.last());
    const int seconds = metrics.horizontalAdvance(QStringLiteral("05)"));
    // The origin is taken as the first line's baseline, with each further line one step lower:
    // origin 30, three lines and a step of 20 give 70.
    const int baseline = layout.origin.y() + (layout.lines.size() - 1) * layout.lineStep;
    // The box covers just the end of the last line: with origin 10, an advance of 200 and 25 for
    // "05)", it starts at x 185 and is 25 wide, reaching one ascent up from the baseline.
    const QRect end(layout.origin.x() + advance - seconds, baseline - metrics.ascent(), seconds, metrics.ascent());
    // A stamp running off the picture fails here, and the check also keeps the pixel loops below
    // inside the buffer.
    ASSERT_TRUE(QRect(0, 0, w, h).contains(end));
    const auto yellow = [&](const QByteArray &rgba) {
        int count = 0;
        // QRect's bottom and right are the last row and column inside it, hence the inclusive
        // comparisons.
        for (int y = end.top(); y <= end.bottom(); ++y)
            for (int x = end.left(); x <= end.right(); ++x) {
                const auto *p = reinterpret_cast<const uint8_t *>(rgba.constData()) + (y * w + x) * 4;
                if (p[0] > 170 && p[1] > 170 && p[2] < 100)
                    ++count;
            }
        return count;
    };
    // The same box in the source is subtracted, so yellow already in the scene cannot pass for the
    // stamp.
    EXPECT_GT(yellow(written[1]), yellow(plain[1]) + 5) << "no time drawn where the stamp ends";
}

} // namespace export_fast_path_gui_test
