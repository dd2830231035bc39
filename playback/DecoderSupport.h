#pragma once
// Pieces the software and hardware decoders share.

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct VIDEOSTREAM;

namespace decodersupport {

// The libavcodec decoder of a codec kind: 0 H.264, 1 HEVC; null for others.
const AVCodec *findDecoder(int codecKind);

// Settings every decoder context gets before it is opened: low delay and
// slice threads (frame threads would hold pictures back, and the decode
// worker needs one picture per packet).
void prepareContext(AVCodecContext *context);

// Clears the picture part of a record.
void clearPicture(VIDEOSTREAM *stream);

// Sends the record's packet. A record without data is refused with
// AVERROR(EINVAL): an empty packet would end the stream for the decoder.
int sendPacket(AVCodecContext *context, const VIDEOSTREAM *stream);

// Receives the next picture the decoder has ready into picture (replacing
// what it held, only when there is one); scratch is a work frame.
bool receivePicture(AVCodecContext *context, AVFrame *scratch, AVFrame *picture);

} // namespace decodersupport
