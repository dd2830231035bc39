// The export overlay: its text, and that it draws yellow text at its place
// and nothing elsewhere. Glyph pixels are not compared (fonts differ).

#include "ExportOverlay.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFontMetrics>
#include <QImage>

#include <string>

namespace export_overlay_gui_test {

namespace {

// What the stamp is measured on: an image, as it is drawn.
const QImage &image(int, int)
{
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return device;
}

} // namespace

TEST(ExportOverlay, TextHasTheChannelNameAndAPaddedTimeStamp)
{
    EXPECT_EQ(exportOverlayText("Gate [CH:1]", 20240105, 70809), "Gate [CH:1] (2024-01-05 07:08:09)");
    EXPECT_EQ(exportOverlayText("", 19991231, 235959), " (1999-12-31 23:59:59)");
    EXPECT_EQ(exportOverlayText("정문 카메라", 20240131, 120000), "정문 카메라 (2024-01-31 12:00:00)");
}

TEST(ExportOverlay, DrawsYellowTextAboveItsBaselineAndNothingElsewhere)
{
    const int width = 640, height = 360;
    QByteArray rgba(width * height * 4, '\0');
    for (int i = 0; i < rgba.size(); i += 4) {
        rgba[i] = rgba[i + 1] = rgba[i + 2] = char(60);
        rgba[i + 3] = char(255);
    }
    const QByteArray before = rgba;
    drawExportOverlay(reinterpret_cast<uint8_t *>(rgba.data()), width, height, "Cam 1", 20240131, 120000);

    int yellow = 0, changedOutside = 0, right = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (y * width + x) * 4;
            if (rgba.mid(i, 4) == before.mid(i, 4))
                continue;
            const uint8_t r = uint8_t(rgba[i]), g = uint8_t(rgba[i + 1]), b = uint8_t(rgba[i + 2]);
            // The text sits on the baseline at (100, 100); the shadow one pixel lower right.
            if (x < 95 || y > 110 || y < 60)
                ++changedOutside;
            else if (r > 150 && g > 150 && b < 80) {
                ++yellow;
                right = std::max(right, x);
            }
            EXPECT_EQ(uint8_t(rgba[i + 3]), 255); // stays opaque
        }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(right, 300); // the whole line, not one glyph
}

TEST(ExportOverlay, IgnoresAnEmptyPicture)
{
    drawExportOverlay(nullptr, 640, 360, "Cam", 20240131, 120000);
    QByteArray one(4, '\0');
    drawExportOverlay(reinterpret_cast<uint8_t *>(one.data()), 0, 0, "Cam", 20240131, 120000);
    EXPECT_EQ(one, QByteArray(4, '\0'));
}

namespace {

const struct StampSize {
    int width, height;
} kStampSizes[] = {{160, 120}, {320, 240}, {352, 288}, {640, 360}, {1920, 1080}};

// The stamp of a converter's and a tile's export, and a long Korean name.
const char *const kStampNames[] = {"CAM 01 [CH:1]", "정문 카메라 [CH:12]", "CAM 01 Loading Dock North Gate [CH:16]"};

} // namespace

// The tile's export names the camera as the converter's does: the camera
// name of the recording, then the channel; never twice.
TEST(ExportOverlay, TheStampNamesTheRecordingsCameraOnce)
{
    EXPECT_EQ(exportStampName(" [CH:1]", "CAM 01"), "CAM 01 [CH:1]");
    EXPECT_EQ(exportStampName("CAM 01 [CH:1]", "CAM 01"), "CAM 01 [CH:1]");
    EXPECT_EQ(exportStampName(" [CH:3]", ""), " [CH:3]");
    EXPECT_EQ(exportStampName("Site [CH:2]", "Gate"), "Gate Site [CH:2]");
}

// Every picture size holds the whole stamp: the camera, the channel, the
// date and the time, inside the picture (measured with the font's metrics).
// Seen failing: at 320x240 the converter's stamp read "CAM 01 [CH:1] (".
TEST(ExportOverlay, TheStampFitsEveryPictureSizeWhole)
{
    for (const StampSize &size : kStampSizes) {
        for (const char *name : kStampNames) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " + name);
            const QString text = QString::fromStdString(exportOverlayText(name, 20240131, 100005));
            const ExportStampLayout layout = exportStampLayout(text, size.width, size.height);
            EXPECT_TRUE(QRect(0, 0, size.width, size.height).contains(layout.bounds))
                << layout.bounds.x() << "," << layout.bounds.y() << " " << layout.bounds.width() << "x"
                << layout.bounds.height();
            const QString shown = layout.lines.join(QLatin1Char(' '));
            EXPECT_TRUE(shown.contains(QStringLiteral("2024-01-31 10:00:05"))) << shown.toStdString();
            const QFontMetrics metrics(layout.font, &image(1, 1));
            for (int i = 0; i < layout.lines.size(); ++i)
                EXPECT_LE(layout.origin.x() + metrics.horizontalAdvance(layout.lines[i]), size.width)
                    << layout.lines[i].toStdString();
            // The name whole where the picture is wide enough for it at all.
            if (std::string(name).size() < 24) {
                EXPECT_TRUE(shown.startsWith(QString::fromUtf8(name))) << shown.toStdString();
            }
            // Big pictures keep the stamp where it always was.
            if (size.width >= 640 && std::string(name) == "CAM 01 [CH:1]") {
                EXPECT_EQ(layout.origin, QPoint(100, 100));
                EXPECT_EQ(layout.lines.size(), 1);
            }
        }
    }
}

// The drawn stamp: yellow ink at the end of its last line (the time's
// seconds), and nothing outside its rectangle, at every size.
TEST(ExportOverlay, TheDrawnStampEndsWithTheTimeInsideThePicture)
{
    for (const StampSize &size : kStampSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        QByteArray rgba(size.width * size.height * 4, char(60));
        const QByteArray before = rgba;
        drawExportOverlay(reinterpret_cast<uint8_t *>(rgba.data()), size.width, size.height, "CAM 01 [CH:1]",
                          20240131, 100005);
        const QString text = QString::fromStdString(exportOverlayText("CAM 01 [CH:1]", 20240131, 100005));
        const ExportStampLayout layout = exportStampLayout(text, size.width, size.height);
        const QFontMetrics metrics(layout.font, &image(1, 1));
        const QString last = layout.lines.last();
        const int advance = metrics.horizontalAdvance(last);
        const int seconds = metrics.horizontalAdvance(QStringLiteral("05)"));
        const int baseline = layout.origin.y() + (layout.lines.size() - 1) * layout.lineStep;
        const QRect end(layout.origin.x() + advance - seconds, baseline - metrics.ascent(), seconds, metrics.ascent());
        int yellowAtEnd = 0, outside = 0;
        const QRect allowed = layout.bounds.adjusted(-2, -2, 2, 2);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const int i = (y * size.width + x) * 4;
                if (rgba.mid(i, 4) == before.mid(i, 4))
                    continue;
                if (!allowed.contains(x, y))
                    ++outside;
                const uint8_t r = uint8_t(rgba[i]), g = uint8_t(rgba[i + 1]), b = uint8_t(rgba[i + 2]);
                if (end.contains(x, y) && r > 150 && g > 150 && b < 80)
                    ++yellowAtEnd;
            }
        EXPECT_GT(yellowAtEnd, 3) << "the time's end is not drawn";
        EXPECT_EQ(outside, 0);
    }
}

} // namespace export_overlay_gui_test
