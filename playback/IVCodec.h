#pragma once
// Video decoders: compressed H.264 / H.265 packets in, RGBA pictures out,
// already scaled to the size the caller asked for.

#include "VideoStream.h"

struct AVCodecContext;
struct AVFrame;

class IVCodec {
public:
    virtual ~IVCodec() = default;

    // Opens with a caller-made codec context, which the decoder then owns
    // (also when the open fails: close frees it). Fails without a context.
    virtual bool open(AVCodecContext *context) = 0;
    // Opens a decoder of the given kind: 0 H.264, 1 HEVC (software only:
    // 2 an MPEG-4 encoder). No extradata: parameter sets come in-band.
    virtual bool open(int codecKind) = 0;
    // Before open: how many slices the stream's pictures hold (0 unknown).
    virtual void setSlicesPerPicture(int slices) { (void)slices; }
    // Back to the constructed state; the decoder may be opened again.
    virtual bool close() = 0;
    // Output size of the next pictures; each value of 2 or more is lowered to
    // an even number; 0 in either stands for the decoded size.
    virtual void setOutputSize(int width, int height) = 0;
    // One packet in, at most one picture out (the last one the packet
    // completed). False only when the decoder is not open; a rejected packet
    // or one without a picture gives width, height and gotPicture 0.
    virtual bool decodeScaled(VIDEOSTREAM *stream) = 0;
    virtual bool decode(VIDEOSTREAM *stream) = 0;
    // As decode, for a picture nobody sees (it only leads up to a later
    // one): decoders that can skip the RGBA conversion do, and then give
    // no picture in the record; lastFrame still has it.
    virtual bool decodeUnseen(VIDEOSTREAM *stream) { return decode(stream); }
    // Converts the last decoded picture again, at width x height (0 = its
    // own size), into buffers of its own that the next decode leaves alone.
    virtual bool convertLast(VIDEOSTREAM *out, int width, int height) = 0;
    // The last decoded picture in system memory (empty before the first).
    virtual AVFrame *lastFrame() = 0;
};

enum VCodecKind { VCODEC_SOFTWARE = 0, VCODEC_HARDWARE = 1 };

// Kind 0 makes a software decoder, 1 a hardware one; any other kind returns
// false and leaves *out untouched.
bool createVCodec(IVCodec **out, int kind);
// Deletes the decoder (after close) when not null; always true; *p is not cleared.
bool destroyVCodec(IVCodec **p);

// Makes and opens a channel's decoder for codecKind 0 (H.264) or 1 (HEVC):
// the hardware decoder first when hardwareFirst is set, and the software
// decoder when that is not asked for or does not open. Null when no decoder
// opens (an unknown codec kind included): an unopened one decodes nothing.
// slicesPerPicture: see IVCodec::setSlicesPerPicture.
IVCodec *openVideoDecoder(bool hardwareFirst, int codecKind, int slicesPerPicture = 0);
