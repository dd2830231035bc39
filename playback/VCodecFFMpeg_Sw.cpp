/*
 * Decodes packets in software with libavcodec and converts each picture straight from the decoded
 * frame, which is already in system memory. Both open variants first close what was open, then
 * meet in openLocked; setOutputSize must follow them because closing zeroes the size. One codec
 * kind opens an encoder instead, though no method here feeds it pictures. convertLast and
 * lastFrame reuse the frame that the latest decode left.
 */
#include "VCodecFFMpeg_Sw.h"

#include "DecoderSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

VCodecFFMpeg_Sw::~VCodecFFMpeg_Sw()
{
    close();
}

// The context belongs to this object from the reset on, also when no decoder is found or opening
// fails.
bool VCodecFFMpeg_Sw::open(AVCodecContext *newContext)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    if (!newContext)
        return false;
    context.reset(newContext);
    codec = avcodec_find_decoder(context->codec_id);
    if (!codec)
        return false;
    return openLocked();
}

bool VCodecFFMpeg_Sw::open(int codecKind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    const bool encoder = codecKind == 2;
    codec = encoder ? avcodec_find_encoder(AV_CODEC_ID_MPEG4)
                    : decodersupport::findDecoder(codecKind);
    if (!codec)
        return false;
    context.reset(avcodec_alloc_context3(codec));
    if (!context) {
        // With codec null again, decode and convertLast refuse at their first test.
        codec = nullptr;
        return false;
    }
    // An encoder has no stream to learn these from, so they must be set before avcodec_open2. A
    // GOP of 1 makes each picture a key frame, no B-frames means no reordering, and 59 ticks of
    // the time base make one second.
    if (encoder) {
        context->width = 640;
        context->height = 480;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->bit_rate = 400000;
        context->gop_size = 1;
        context->time_base = AVRational{1, 59};
        context->max_b_frames = 0;
    } else {
        decodersupport::prepareContext(context.get());
    }
    return openLocked();
}

// Expects the lock held and both codec and context set. The frames are allocated last, so after a
// failed open they are still empty and decode returns false.
bool VCodecFFMpeg_Sw::openLocked()
{
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    decoded.reset(av_frame_alloc());
    scratch.reset(av_frame_alloc());
    return decoded && scratch;
}

bool VCodecFFMpeg_Sw::close()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    return true;
}

void VCodecFFMpeg_Sw::closeLocked()
{
    context.reset(); // closes it when open
    codec = nullptr;
    decoded.reset();
    scratch.reset();
    scaled.reset();
    lastConverted.reset();
    outputWidth = outputHeight = 0;
}

void VCodecFFMpeg_Sw::setOutputSize(int width, int height)
{
    outputWidth = evenOutputDimension(width);
    outputHeight = evenOutputDimension(height);
}

// The same path as decode: in both, the size comes from setOutputSize.
bool VCodecFFMpeg_Sw::decodeScaled(VIDEOSTREAM *stream)
{
    return decode(stream);
}

// Returns false only when there is no open decoder or no record. A packet the decoder refuses
// gives true with a negative stream->result and no picture.
bool VCodecFFMpeg_Sw::decode(VIDEOSTREAM *stream)
{
    if (!codec || !context || !decoded || !scratch || !stream)
        return false;
    decodersupport::clearPicture(stream);
    stream->result = decodersupport::sendPacket(context.get(), stream);
    if (stream->result < 0)
        return true;
    // One packet normally completes one picture; should it complete more,
    // the record describes the last.
    while (decodersupport::receivePicture(context.get(), scratch.get(), decoded.get())) {
        int width = 0, height = 0;
        effectiveOutputSize(outputWidth, outputHeight, decoded->width, decoded->height, &width,
                            &height);
        if (scaled.convert(decoded.get(), width, height))
            scaled.describe(stream);
        else
            decodersupport::clearPicture(stream);
    }
    return true;
}

// Converts the kept frame again at another size without touching the decoder's state or the
// converter that decode uses. True even when the conversion fails; the record is then left
// cleared.
bool VCodecFFMpeg_Sw::convertLast(VIDEOSTREAM *out, int width, int height)
{
    if (!codec || !context || !decoded || !out)
        return false;
    decodersupport::clearPicture(out);
    int outWidth = 0, outHeight = 0;
    effectiveOutputSize(evenOutputDimension(width), evenOutputDimension(height), decoded->width,
                        decoded->height, &outWidth, &outHeight);
    if (lastConverted.convert(decoded.get(), outWidth, outHeight))
        lastConverted.describe(out);
    return true;
}

AVFrame *VCodecFFMpeg_Sw::lastFrame()
{
    return decoded.get();
}
