#pragma once
// The time overlay an AVI export draws into every picture:
// "<channel name> (yyyy-mm-dd hh:mm:ss)" in yellow over a black shadow.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <string>

struct AVFrame;

// Draws into an RGBA picture (rows of width x 4 bytes, top row first) in
// place. date yyyymmdd, time hhmmss; channelName UTF-8. Draws nothing
// without a GUI application (fonts need one) or for an empty picture.
void drawExportOverlay(uint8_t *rgba, int width, int height, const std::string &channelName, int date, int time);

// Draws the overlay's text (see exportOverlayText) into a writable YUV 4:2:0
// picture in place, touching only the text's rectangle. Nothing for another
// format, without a GUI application or for an empty picture.
void drawExportOverlayYuv(AVFrame *picture, const std::string &text);

// The overlay's text.
std::string exportOverlayText(const std::string &channelName, int date, int time);

// The name the overlay gives a channel: the recording's camera name with the
// channel's label ("<site or camera> [CH:n]"), the camera named once.
std::string exportStampName(const std::string &channelName, const std::string &cameraName);

// Where and how the overlay's text stands in a picture of width x height: at
// (100, 100) in the overlay's font where it fits whole; else nearer the
// corner and smaller, on two lines (the name, then the date and time) where
// one is too wide. The date and time are never cut; only a name too long for
// the picture at the smallest font is shortened.
struct ExportStampLayout {
    QFont font;
    QStringList lines;
    QPoint origin;  // baseline start of the first line
    int lineStep = 0;
    QRect bounds;   // every line and its shadow, in the picture
};
ExportStampLayout exportStampLayout(const QString &text, int width, int height);
