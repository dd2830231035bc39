#pragma once
// Hardware H.264 / HEVC decoder: libavcodec with the system's hardware
// device; each picture is copied back to system memory and converted to RGBA.
// Opening fails where there is no such device, and the caller then takes the
// software decoder (see openVideoDecoder).

#include "FFmpegHandles.h"
#include "IVCodec.h"
#include "RgbaConverter.h"

#include <atomic>
#include <mutex>

struct AVCodec;

class VCodecFFMpeg_Hw : public IVCodec {
public:
    VCodecFFMpeg_Hw() = default;
    ~VCodecFFMpeg_Hw() override;

    bool open(AVCodecContext *context) override;
    bool open(int codecKind) override;
    bool close() override;
    void setOutputSize(int width, int height) override;
    bool decodeScaled(VIDEOSTREAM *stream) override;
    bool decode(VIDEOSTREAM *stream) override;
    bool convertLast(VIDEOSTREAM *out, int width, int height) override;
    AVFrame *lastFrame() override;

    // Pixel format of the hardware pictures, shared by all hardware decoders
    // (they all use the same device type); -1 when no device type is known.
    static std::atomic<int> hwPixelFormat;

private:
    void closeLocked();
    // The picture in system memory: transfer for a hardware picture, else decoded.
    AVFrame *systemPicture();

    // Set by open, cleared by close (both under lock).
    const AVCodec *codec = nullptr;
    ffhandles::CodecContextPtr context;
    ffhandles::FramePtr decoded;       // the last decoded picture (may live on the device)
    ffhandles::FramePtr transfer;      // decoded, copied to system memory
    ffhandles::FramePtr scratch;

    // Decode thread only.
    RgbaConverter scaled;
    RgbaConverter lastConverted;
    int outputWidth = 0;
    int outputHeight = 0;

    std::recursive_mutex lock; // serialises open and close
    ffhandles::BufferRefPtr hwDevice; // the device context
};
