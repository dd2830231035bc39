/*
 * Scales decoded pictures to packed RGBA and lends the result through a stream record. A
 * conversion first makes the buffer fit the output size, then the scaler fit source and output,
 * and last scales; pictures of unchanged shape skip both rebuilds. describe reports only what
 * convert left behind, so convert has to succeed first.
 */
#include "RgbaConverter.h"

#include "VideoStream.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
// swscale's vector code may write a little past the last pixel of a row.
constexpr int kBufferSlack = 64;
} // namespace

void RgbaConverter::reset()
{
    scaler.reset();
    buffer.reset();
    builtWidth = builtHeight = 0;
    sourceWidth = sourceHeight = -1;
    sourceFormat = -1;
}

bool RgbaConverter::convert(const AVFrame *source, int width, int height)
{
    if (!source || source->width <= 0 || source->height <= 0 || source->format < 0
        || width <= 0 || height <= 0)
        return false;

    if (width != builtWidth || height != builtHeight) {
        buffer.reset();
        builtWidth = builtHeight = 0;
        // Alignment 1 means no row padding, matching the width * 4 line sizes below: 640 x 480
        // gives 1228800 bytes, plus the slack.
        const int size = av_image_get_buffer_size(AV_PIX_FMT_RGBA, width, height, 1);
        if (size <= 0)
            return false;
        buffer.reset(static_cast<uint8_t *>(av_malloc(static_cast<size_t>(size) + kBufferSlack)));
        if (!buffer)
            return false;
        // Recorded only once the buffer exists; after a failure the size stays 0, so the next call
        // tries again.
        builtWidth = width;
        builtHeight = height;
        // The scaler is bound to the old output size too.
        scaler.reset();
    }
    if (source->width != sourceWidth || source->height != sourceHeight
        || source->format != sourceFormat) {
        scaler.reset();
    }
    if (!scaler) {
        scaler.reset(sws_getContext(source->width, source->height,
                                static_cast<AVPixelFormat>(source->format), width, height,
                                AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler)
            return false;
        sourceWidth = source->width;
        sourceHeight = source->height;
        sourceFormat = source->format;
    }

    uint8_t *planes[4] = {buffer.get(), nullptr, nullptr, nullptr};
    int lineSizes[4] = {width * 4, 0, 0, 0};
    // sws_scale returns the rows written; fewer than height counts as failure.
    return sws_scale(scaler.get(), source->data, source->linesize, 0, source->height, planes,
                     lineSizes) == height;
}

void RgbaConverter::describe(VIDEOSTREAM *stream) const
{
    stream->width = builtWidth;
    stream->height = builtHeight;
    // Lent, not copied: the next convert overwrites these pixels, and a new size or reset frees
    // them.
    stream->planes[0] = buffer.get();
    stream->planes[1] = stream->planes[2] = nullptr;
    stream->lineSizes[0] = builtWidth * 4;
    stream->lineSizes[1] = stream->lineSizes[2] = 0;
    stream->pixelFormat = AV_PIX_FMT_RGBA;
    stream->byteSize = builtWidth * builtHeight * 4;
    stream->gotPicture = 1;
}

void effectiveOutputSize(int requestedWidth, int requestedHeight, int pictureWidth,
                         int pictureHeight, int *width, int *height)
{
    if (requestedWidth <= 0 || requestedHeight <= 0) {
        *width = pictureWidth;
        *height = pictureHeight;
    } else {
        *width = requestedWidth;
        *height = requestedHeight;
    }
}

int evenOutputDimension(int value)
{
    if (value < 0)
        return 0;
    // Clearing the lowest bit turns 721 into 720.
    return value >= 2 ? value & ~1 : value;
}
