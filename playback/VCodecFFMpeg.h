#pragma once

// H.264 / HEVC decoder on libavcodec, converting to RGBA. In hardware mode it
// decodes on the system's hardware device and copies each picture back to
// system memory before the conversion; opening fails where there is no such
// device, and the caller then takes a software decoder (see openVideoDecoder).

#include "DecoderWords.h"
#include "FFmpegHandles.h"
#include "IVCodec.h"
#include "RgbaConverter.h"

#include <atomic>
#include <memory>
#include <mutex>

class VCodecFFMpeg : public IVCodec {
public:
    enum class Mode { Software, Hardware };

    explicit VCodecFFMpeg(Mode mode) : mode(mode) {}
    ~VCodecFFMpeg() override;

    bool open(AVCodecContext *context) override;
    // Software mode also opens kind 2, an MPEG-4 encoder.
    bool open(int codecKind) override;
    void setSlicesPerPicture(int slices) override { slicesPerPicture = slices; }
    bool close() override;
    void setOutputSize(int width, int height) override;
    bool decodeScaled(VIDEOSTREAM *stream) override;
    bool decode(VIDEOSTREAM *stream) override;
    bool decodeUnseen(VIDEOSTREAM *stream) override;
    bool convertLast(VIDEOSTREAM *out, int width, int height) override;
    AVFrame *lastFrame() override;

    // Pixel format of the hardware pictures, shared by all hardware decoders
    // (they all use the same device type); -1 when no device type is known.
    static std::atomic<int> hwPixelFormat;

private:
    // Gives the opened context its frames.
    bool openContext();
    // Prepares context and device for a hardware open of the codec.
    bool prepareHardware();
    void closeLocked();
    // decode and decodeUnseen: `convert` makes the RGBA picture.
    bool decodePacket(VIDEOSTREAM *stream, bool convert);
    // The picture in system memory: the transfer of a hardware picture, else decoded.
    AVFrame *systemPicture();
    bool transferReady() const { return mode == Mode::Software || transfer != nullptr; }

    const Mode mode;

    // Set by open, cleared by close (both under lock); read by the decode
    // calls, which the decode worker makes only while the decoder is open.
    const AVCodec *codec = nullptr;
    ffhandles::CodecContextPtr context;
    ffhandles::FramePtr decoded;      // the last decoded picture (may live on the device)
    ffhandles::FramePtr scratch;      // receives pictures before they replace decoded
    ffhandles::FramePtr transfer;     // hardware mode: decoded, copied to system memory
    ffhandles::BufferRefPtr hwDevice; // hardware mode: the device context
    // What the open decoder logs that means damage; read per packet as the
    // count's rise, so no packet registers or allocates anything.
    std::unique_ptr<decoderwords::Watch> words;

    // Decode thread only.
    RgbaConverter scaled;        // pictures handed out by decode / decodeScaled
    RgbaConverter lastConverted; // pictures handed out by convertLast
    int slicesPerPicture = 0;    // see setSlicesPerPicture
    int outputWidth = 0;         // requested by setOutputSize; 0 = decoded size
    int outputHeight = 0;

    std::recursive_mutex lock; // serialises open and close
};
