#pragma once
// Hardware H.264 / HEVC decoder: libavcodec with the system's hardware
// device; each picture is copied back to system memory and converted to RGBA.
// Opening fails where there is no such device, and the caller then takes the
// software decoder (see openVideoDecoder).

#include "VCodecFFMpeg.h"

class VCodecFFMpeg_Hw : public VCodecFFMpeg {
public:
    VCodecFFMpeg_Hw() : VCodecFFMpeg(Mode::Hardware) {}
};
