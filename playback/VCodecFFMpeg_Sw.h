#pragma once
// Software H.264 / HEVC decoder on libavcodec, converting to RGBA.

#include "VCodecFFMpeg.h"

class VCodecFFMpeg_Sw : public VCodecFFMpeg {
public:
    VCodecFFMpeg_Sw() : VCodecFFMpeg(Mode::Software) {}
};
