#pragma once
// Software H.264 / HEVC decoder on libavcodec, converting to RGBA.

#include "FFmpegHandles.h"
#include "IVCodec.h"
#include "RgbaConverter.h"

#include <mutex>

struct AVCodec;

class VCodecFFMpeg_Sw : public IVCodec {
public:
    VCodecFFMpeg_Sw() = default;
    ~VCodecFFMpeg_Sw() override;

    bool open(AVCodecContext *context) override;
    bool open(int codecKind) override;
    bool close() override;
    void setOutputSize(int width, int height) override;
    bool decodeScaled(VIDEOSTREAM *stream) override;
    bool decode(VIDEOSTREAM *stream) override;
    bool convertLast(VIDEOSTREAM *out, int width, int height) override;
    AVFrame *lastFrame() override;

private:
    bool openLocked();
    void closeLocked();

    // Set by open, cleared by close (both under lock); read by the decode
    // calls, which the decode worker makes only while the decoder is open.
    const AVCodec *codec = nullptr;
    ffhandles::CodecContextPtr context;
    ffhandles::FramePtr decoded;       // the last decoded picture
    ffhandles::FramePtr scratch;       // receives pictures before they replace decoded

    // Decode thread only.
    RgbaConverter scaled;        // pictures handed out by decode / decodeScaled
    RgbaConverter lastConverted; // pictures handed out by convertLast
    int outputWidth = 0;         // requested by setOutputSize; 0 = decoded size
    int outputHeight = 0;

    std::recursive_mutex lock; // serialises open and close
};
