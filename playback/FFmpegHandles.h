#pragma once
// Owning handles for the FFmpeg objects of the decoders, converters and
// export writers.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace ffhandles {

struct CodecContextDeleter { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameDeleter { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketDeleter { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct BufferRefDeleter { void operator()(AVBufferRef *b) const { av_buffer_unref(&b); } };
struct MemoryDeleter { void operator()(uint8_t *p) const { av_free(p); } };
struct ScalerDeleter { void operator()(SwsContext *s) const { sws_freeContext(s); } };
// Closes the output (when open) and frees the context with its streams.
struct OutputDeleter {
    void operator()(AVFormatContext *f) const
    {
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferRefDeleter>;
// av_malloc'ed bytes.
using MemoryPtr = std::unique_ptr<uint8_t, MemoryDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;

} // namespace ffhandles
