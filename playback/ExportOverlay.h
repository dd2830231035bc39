#pragma once
// The time overlay an AVI export draws into every picture but the first:
// "<channel name> (yyyy-mm-dd hh:mm:ss)" in yellow over a black shadow.

#include <cstdint>
#include <string>

// Draws into an RGBA picture (rows of width x 4 bytes, top row first) in
// place. date yyyymmdd, time hhmmss; channelName UTF-8. Draws nothing
// without a GUI application (fonts need one) or for an empty picture.
void drawExportOverlay(uint8_t *rgba, int width, int height, const std::string &channelName, int date, int time);

// The overlay's text.
std::string exportOverlayText(const std::string &channelName, int date, int time);
