#pragma once

#include "IUtility.h"

// FFmpeg's codecs register themselves since version 5, so initialising only
// makes sure the video decoders the recordings need are present.
class CFFmpegUtility : public IUtility {
public:
    // True when both the H.264 and the HEVC decoder are available; logs the
    // missing ones otherwise.
    bool initialize() override;
    void reserved() override;
};
