/*
 * Finds, sets up and drives a libavcodec decoder for callers that own each context and frame
 * passed in; packets go in through sendPacket, pictures come out through receivePicture, and
 * nothing is kept between calls.
 */
#include "DecoderSupport.h"

#include "VideoStream.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace decodersupport {

const AVCodec *findDecoder(int codecKind)
{
    switch (codecKind) {
    case 0: return avcodec_find_decoder(AV_CODEC_ID_H264);
    case 1: return avcodec_find_decoder(AV_CODEC_ID_HEVC);
    default: return nullptr;
    }
}

void prepareContext(AVCodecContext *context)
{
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_type = FF_THREAD_SLICE;
    // A site may decode up to 64 channels at once: a few threads each.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // From 1 to 4: 16 cores give 4, 2 give 2, and an unknown count, reported as 0, gives 1.
    context->thread_count = static_cast<int>(std::min(4u, cores));
}

void clearPicture(VIDEOSTREAM *stream)
{
    stream->width = 0;
    stream->height = 0;
    stream->gotPicture = 0;
}

int sendPacket(AVCodecContext *context, const VIDEOSTREAM *stream)
{
    if (!stream->data || stream->length <= 0)
        return AVERROR(EINVAL);
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return AVERROR(ENOMEM);
    // Not reference counted: libavcodec copies the bytes into a padded buffer.
    packet->data = const_cast<uint8_t *>(stream->data);
    packet->size = stream->length;
    const int result = avcodec_send_packet(context, packet);
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    return result;
}

bool receivePicture(AVCodecContext *context, AVFrame *scratch, AVFrame *picture)
{
    // Needing more input and a real error both end here, and the caller cannot tell them apart.
    if (avcodec_receive_frame(context, scratch) < 0)
        return false;
    // The move overwrites its destination without freeing it, so the old picture's buffers must go
    // first.
    av_frame_unref(picture);
    av_frame_move_ref(picture, scratch);
    return true;
}

} // namespace decodersupport
