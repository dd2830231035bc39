/*
 * Sends packets to a libavcodec decoder running on the platform's hardware device, copies pictures
 * that stay on the device into system memory and converts them to the requested size. An open has
 * to succeed first and setOutputSize comes after it, because opening begins by closing, which
 * zeroes the size. decode leaves its newest frame in place; convertLast and lastFrame work from
 * that frame without sending anything to the decoder. The accepted pixel format is static, so
 * instances share it.
 */
#include "VCodecFFMpeg_Hw.h"

#include "DecoderSupport.h"
#include "platform/Platform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

// -1 is the value of AV_PIX_FMT_NONE, so the format picker matches nothing until an open by codec
// kind stores a real format.
std::atomic<int> VCodecFFMpeg_Hw::hwPixelFormat{-1};

namespace {

// Accept only the hardware format: a decoder that cannot decode on the device
// fails instead of silently decoding in software on this path.
AVPixelFormat pickHardwareFormat(AVCodecContext *, const AVPixelFormat *offered)
{
    const int wanted = VCodecFFMpeg_Hw::hwPixelFormat.load();
    for (const AVPixelFormat *format = offered; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted)
            return *format;
    }
    return AV_PIX_FMT_NONE;
}

} // namespace

VCodecFFMpeg_Hw::~VCodecFFMpeg_Hw()
{
    close();
}

// Takes ownership of newContext even when opening fails: it is then held until the next open or
// close. The device and format callback are whatever the context brings; none is installed here.
bool VCodecFFMpeg_Hw::open(AVCodecContext *newContext)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    if (!newContext)
        return false;
    context.reset(newContext);
    codec = avcodec_find_decoder(context->codec_id);
    if (!codec || avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    decoded.reset(av_frame_alloc());
    transfer.reset(av_frame_alloc());
    scratch.reset(av_frame_alloc());
    return decoded && transfer && scratch;
}

bool VCodecFFMpeg_Hw::open(int codecKind)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    codec = decodersupport::findDecoder(codecKind);
    if (!codec)
        return false;

    const AVHWDeviceType deviceType =
        av_hwdevice_find_type_by_name(platform::hardwareDecoderDeviceType());
    if (deviceType == AV_HWDEVICE_TYPE_NONE) {
        // Forget the format of an earlier open, so that the picker cannot accept it without a
        // device.
        hwPixelFormat = -1;
        return false;
    }
    bool supported = false;
    // libavcodec ends the list with null. The first entry that both works through a device context
    // and names this device type wins; methods is a bit mask, so it is tested with & and not
    // compared.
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
    decodersupport::prepareContext(context.get());
    // Let the device try streams whose declared level or profile it does not list, instead of
    // refusing them up front.
    context->hwaccel_flags |= AV_HWACCEL_FLAG_IGNORE_LEVEL | AV_HWACCEL_FLAG_ALLOW_PROFILE_MISMATCH;
    // libavcodec calls this while decoding, once it knows the stream's formats, so a successful
    // open does not yet prove that the device takes the stream.
    context->get_format = pickHardwareFormat;

    AVBufferRef *device = nullptr;
    if (av_hwdevice_ctx_create(&device, deviceType, nullptr, nullptr, 0) < 0)
        return false;
    // Owned from here on, so the failure returns below leave nothing loose: the next closeLocked
    // releases it.
    hwDevice.reset(device);
    context->hw_device_ctx = av_buffer_ref(hwDevice.get());
    if (!context->hw_device_ctx || avcodec_open2(context.get(), codec, nullptr) < 0)
        return false;
    decoded.reset(av_frame_alloc());
    transfer.reset(av_frame_alloc());
    scratch.reset(av_frame_alloc());
    return decoded && transfer && scratch;
}

bool VCodecFFMpeg_Hw::close()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    closeLocked();
    return true;
}

// The caller holds the lock. Emptying codec, context and the frames is also what makes decode and
// convertLast refuse until the next successful open.
void VCodecFFMpeg_Hw::closeLocked()
{
    context.reset(); // also drops its device reference
    codec = nullptr;
    decoded.reset();
    transfer.reset();
    scratch.reset();
    scaled.reset();
    lastConverted.reset();
    outputWidth = outputHeight = 0;
    hwDevice.reset();
}

void VCodecFFMpeg_Hw::setOutputSize(int width, int height)
{
    outputWidth = evenOutputDimension(width);
    outputHeight = evenOutputDimension(height);
}

bool VCodecFFMpeg_Hw::decodeScaled(VIDEOSTREAM *stream)
{
    return decode(stream);
}

// A frame with hw_frames_ctx lives on the device, so its copy in transfer is the readable one;
// otherwise decoded is already in system memory. Needs an open decoder, as decoded is not checked
// here.
AVFrame *VCodecFFMpeg_Hw::systemPicture()
{
    return decoded->hw_frames_ctx ? transfer.get() : decoded.get();
}

// True means the call was carried out, not that a picture came: a refused packet also returns
// true, with the negative code in stream->result.
bool VCodecFFMpeg_Hw::decode(VIDEOSTREAM *stream)
{
    if (!codec || !context || !decoded || !transfer || !scratch || !stream)
        return false;
    decodersupport::clearPicture(stream);
    stream->result = decodersupport::sendPacket(context.get(), stream);
    if (stream->result < 0)
        return true;
    while (decodersupport::receivePicture(context.get(), scratch.get(), decoded.get())) {
        // An empty target makes av_hwframe_transfer_data allocate buffers and choose the layout
        // afresh for this picture.
        av_frame_unref(transfer.get());
        if (decoded->hw_frames_ctx && decoded->format == hwPixelFormat.load()) {
            // The copy comes back in the device's own layout (NV12, P010, ...);
            // the converter takes whatever format it reports.
            if (av_hwframe_transfer_data(transfer.get(), decoded.get(), 0) < 0) {
                // Clear what an earlier picture of the same packet may have described, and go on
                // draining the decoder.
                decodersupport::clearPicture(stream);
                continue;
            }
        }
        AVFrame *picture = systemPicture();
        int width = 0, height = 0;
        effectiveOutputSize(outputWidth, outputHeight, picture->width, picture->height, &width,
                            &height);
        if (scaled.convert(picture, width, height))
            scaled.describe(stream);
        else
            decodersupport::clearPicture(stream);
    }
    return true;
}

// Uses a converter of its own, so the picture held by scaled and the size set for decode stay as
// they are.
bool VCodecFFMpeg_Hw::convertLast(VIDEOSTREAM *out, int width, int height)
{
    if (!codec || !context || !decoded || !transfer || !out)
        return false;
    decodersupport::clearPicture(out);
    AVFrame *picture = systemPicture();
    int outWidth = 0, outHeight = 0;
    effectiveOutputSize(evenOutputDimension(width), evenOutputDimension(height), picture->width,
                        picture->height, &outWidth, &outHeight);
    if (lastConverted.convert(picture, outWidth, outHeight))
        lastConverted.describe(out);
    return true;
}

// The frame still belongs to the decoder; the next decode or close replaces or frees it.
AVFrame *VCodecFFMpeg_Hw::lastFrame()
{
    return systemPicture();
}
