#pragma once
// The time overlay an AVI export draws into every picture but the first:
// "<channel name> (yyyy-mm-dd hh:mm:ss)" in yellow over a black shadow.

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
