#include "VCodecFFMpeg.h"

#include "DecoderWords.h"
#include "VideoStream.h"
#include "platform/Platform.h"

#include <algorithm>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

std::atomic<int> VCodecFFMpeg::hwPixelFormat{-1};

namespace {

// The libavcodec decoder of a codec kind: 0 H.264, 1 HEVC; null for others.
const AVCodec *findDecoder(int codecKind)
{
    switch (codecKind) {
    case 0: return avcodec_find_decoder(AV_CODEC_ID_H264);
    case 1: return avcodec_find_decoder(AV_CODEC_ID_HEVC);
    default: return nullptr;
    }
}

// Settings every decoder context gets before it is opened: low delay and
// slice threads (frame threads would hold pictures back, and the decode
// worker needs one picture per packet). oneThread: H.264, whose decoder
// conceals a lost part of a slice and says so in the picture's error flags
// on one thread only; with slice threads it does neither (a quarter of the
// noise inside CABAC pictures of two slices then passed unseen).
void prepareContext(AVCodecContext *context, bool oneThread)
{
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_type = FF_THREAD_SLICE;
    // A site may decode up to 64 channels at once: a few threads each.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    context->thread_count = oneThread ? 1 : static_cast<int>(std::min(4u, cores));
    // Damage shows as errors where the decoder would pass it over: slice
    // data that ends before its slice does, or runs past it; and an HEVC
    // picture that does not match the MD5 its stream carries for it. The
    // other checks (bitstream, buffer, careful, compliant, explode) were
    // measured over random damage to add nothing here.
    context->err_recognition |= AV_EF_AGGRESSIVE | AV_EF_CRCCHECK;
}

// Accept only the hardware format: a decoder that cannot decode on the device
// fails instead of silently decoding in software on this path.
AVPixelFormat pickHardwareFormat(AVCodecContext *, const AVPixelFormat *offered)
{
    const int wanted = VCodecFFMpeg::hwPixelFormat.load();
    for (const AVPixelFormat *format = offered; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted)
            return *format;
    }
    return AV_PIX_FMT_NONE;
}

void clearPicture(VIDEOSTREAM *stream)
{
    stream->width = 0;
    stream->height = 0;
    stream->gotPicture = 0;
}

// Sends the record's packet. A record without data is refused with
// AVERROR(EINVAL): an empty packet would end the stream for the decoder.
int sendPacket(AVCodecContext *context, const VIDEOSTREAM *stream)
{
    if (!stream->data || stream->length <= 0)
        return AVERROR(EINVAL);
    ffhandles::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return AVERROR(ENOMEM);
    // Not reference counted: libavcodec copies the bytes into a padded buffer.
    packet->data = const_cast<uint8_t *>(stream->data);
    packet->size = stream->length;
    const int result = avcodec_send_packet(context, packet.get());
    packet->data = nullptr;
    packet->size = 0;
    return result;
}

// Receives the next picture the decoder has ready into picture (replacing
// what it held, only when there is one); scratch is a work frame.
bool receivePicture(AVCodecContext *context, AVFrame *scratch, AVFrame *picture)
{
    if (avcodec_receive_frame(context, scratch) < 0)
        return false;
    av_frame_unref(picture);
    av_frame_move_ref(picture, scratch);
    return true;
}

} // namespace

VCodecFFMpeg::~VCodecFFMpeg()
{
    close();
}

bool VCodecFFMpeg::open(AVCodecContext *newContext)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    if (!newContext)
        return false;
    context.reset(newContext);
    codec = avcodec_find_decoder(context->codec_id);
    return codec && openContext();
}

bool VCodecFFMpeg::open(int codecKind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    const bool encoder = mode == Mode::Software && codecKind == 2;
    codec = encoder ? avcodec_find_encoder(AV_CODEC_ID_MPEG4) : findDecoder(codecKind);
    if (!codec)
        return false;
    if (mode == Mode::Hardware)
        return prepareHardware() && openContext();

    context.reset(avcodec_alloc_context3(codec));
    if (!context) {
        codec = nullptr;
        return false;
    }
    if (encoder) {
        context->width = 640;
        context->height = 480;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->bit_rate = 400000;
        context->gop_size = 1;
        context->time_base = AVRational{1, 59};
        context->max_b_frames = 0;
    } else {
        prepareContext(context.get(), codecKind == 0);
    }
    return openContext();
}

bool VCodecFFMpeg::prepareHardware()
{
    const AVHWDeviceType deviceType =
        av_hwdevice_find_type_by_name(platform::hardwareDecoderDeviceType());
    if (deviceType == AV_HWDEVICE_TYPE_NONE) {
        hwPixelFormat = -1;
        return false;
    }
    bool supported = false;
    for (int index = 0;; ++index) {
        const AVCodecHWConfig *config = avcodec_get_hw_config(codec, index);
        if (!config)
            break;
        if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)
            && config->device_type == deviceType) {
            hwPixelFormat = config->pix_fmt;
            supported = true;
            break;
        }
    }
    if (!supported)
        return false;

    context.reset(avcodec_alloc_context3(codec));
    if (!context)
        return false;
    prepareContext(context.get(), false);
    context->hwaccel_flags |= AV_HWACCEL_FLAG_IGNORE_LEVEL | AV_HWACCEL_FLAG_ALLOW_PROFILE_MISMATCH;
    context->get_format = pickHardwareFormat;

    AVBufferRef *device = nullptr;
    if (av_hwdevice_ctx_create(&device, deviceType, nullptr, nullptr, 0) < 0)
        return false;
    hwDevice.reset(device);
    context->hw_device_ctx = av_buffer_ref(hwDevice.get());
    return context->hw_device_ctx != nullptr;
}

bool VCodecFFMpeg::openContext()
{
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    // After the open: the decoder's private context is made by it.
    words = std::make_unique<decoderwords::Watch>(context.get());
    decoded.reset(av_frame_alloc());
    scratch.reset(av_frame_alloc());
    if (mode == Mode::Hardware)
        transfer.reset(av_frame_alloc());
    return decoded && scratch && (mode == Mode::Software || transfer);
}

bool VCodecFFMpeg::close()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    return true;
}

void VCodecFFMpeg::closeLocked()
{
    words.reset(); // before the context whose address it watches goes
    context.reset(); // closes it when open; drops its device reference
    codec = nullptr;
    decoded.reset();
    scratch.reset();
    transfer.reset();
    scaled.reset();
    lastConverted.reset();
    outputWidth = outputHeight = 0;
    hwDevice.reset();
}

void VCodecFFMpeg::setOutputSize(int width, int height)
{
    outputWidth = evenOutputDimension(width);
    outputHeight = evenOutputDimension(height);
}

bool VCodecFFMpeg::decodeScaled(VIDEOSTREAM *stream)
{
    return decode(stream);
}

AVFrame *VCodecFFMpeg::systemPicture()
{
    if (!decoded)
        return nullptr;
    return transfer && decoded->hw_frames_ctx ? transfer.get() : decoded.get();
}

bool VCodecFFMpeg::decode(VIDEOSTREAM *stream)
{
    return decodePacket(stream, true);
}

bool VCodecFFMpeg::decodeUnseen(VIDEOSTREAM *stream)
{
    return decodePacket(stream, false);
}

bool VCodecFFMpeg::decodePacket(VIDEOSTREAM *stream, bool convert)
{
    if (!codec || !context || !decoded || !scratch || !stream || !transferReady())
        return false;
    clearPicture(stream);
    stream->damaged = 0;
    stream->pictureCame = 0;
    // What the decoder logs while it decodes this packet is about this packet.
    const int wordsBefore = words ? words->damage() : 0;
    stream->result = sendPacket(context.get(), stream);
    // Refused: what the packet held is lost (a packet the decoder still
    // holds, EAGAIN, never happens with one picture per packet).
    if (stream->result < 0) {
        stream->damaged = 1;
        return true;
    }
    // One packet normally completes one picture; should it complete more,
    // the record describes the last.
    while (receivePicture(context.get(), scratch.get(), decoded.get())) {
        stream->pictureCame = 1;
        // Only the decoder knows whether a picture was decoded whole.
        if (decoded->decode_error_flags != 0 || (decoded->flags & AV_FRAME_FLAG_CORRUPT) != 0)
            stream->damaged = 1;
        if (transfer) {
            av_frame_unref(transfer.get());
            // The copy comes back in the device's own layout (NV12, P010, ...);
            // the converter takes whatever format it reports.
            if (decoded->hw_frames_ctx && decoded->format == hwPixelFormat.load()
                && av_hwframe_transfer_data(transfer.get(), decoded.get(), 0) < 0) {
                clearPicture(stream);
                continue;
            }
        }
        if (!convert)
            continue;
        AVFrame *picture = systemPicture();
        int width = 0, height = 0;
        effectiveOutputSize(outputWidth, outputHeight, picture->width, picture->height, &width,
                            &height);
        if (scaled.convert(picture, width, height))
            scaled.describe(stream);
        else
            clearPicture(stream);
    }
    if (words && words->damage() > wordsBefore)
        stream->damaged = 1;
    return true;
}

bool VCodecFFMpeg::convertLast(VIDEOSTREAM *out, int width, int height)
{
    if (!codec || !context || !decoded || !out || !transferReady())
        return false;
    clearPicture(out);
    AVFrame *picture = systemPicture();
    int outWidth = 0, outHeight = 0;
    effectiveOutputSize(evenOutputDimension(width), evenOutputDimension(height), picture->width,
                        picture->height, &outWidth, &outHeight);
    if (lastConverted.convert(picture, outWidth, outHeight))
        lastConverted.describe(out);
    return true;
}

AVFrame *VCodecFFMpeg::lastFrame()
{
    return systemPicture();
}
