// The export overlay: its text, and that it draws yellow text at its place
// and nothing elsewhere. Glyph pixels are not compared (fonts differ).

#include "ExportOverlay.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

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
