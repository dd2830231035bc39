/*
 * Turns one packet into a picture: thermal packets go to their own converter, others to a decoder
 * that ensureDecoder makes on demand and keeps between packets. The payload comes from
 * decodablePayload, and capture, decode and decodeUnseen each send it to the decoder unless the
 * caller says that was done already, in which case the last picture is converted again or nothing
 * happens. Each real decode also records whether the packet was damaged. Display settings arrive
 * under a lock or as atomics, while the decoder itself is used without one.
 */
#include "VideoDecodeStep.h"

#include "AnnexB.h"
#include "Blowfish.h"
#include "HoldPoints.h"
#include "OCThermalImaging.h"
#include "PictureIntegrity.h"
#include "Packets.h"
#include "VideoStream.h"

#include <algorithm>

namespace {

// The decoder said the packet was damaged, or it gave no picture for
// slice data it always gives one for, or for a slice header damage made
// into another unit: the picture was lost.
bool damagedOrLost(const VIDEOSTREAM &stream, const QByteArray &payload)
{
    const auto *data = reinterpret_cast<const uint8_t *>(payload.constData());
    return stream.damaged != 0
           || (stream.pictureCame == 0 && PictureIntegrity::expectsPicture(data, payload.size(), stream.hevc != 0))
           || !PictureIntegrity::unitSizesWhole(data, payload.size(), stream.hevc != 0);
}

} // namespace

VideoDecodeStep::VideoDecodeStep(const VideoDecodeSettings &settings) : settings(settings) {}

// Defined here, where OCThermalImaging is a complete type, which the unique_ptr needs to delete
// it; the header only declares the class.
VideoDecodeStep::~VideoDecodeStep() = default;

void VideoDecodeStep::setDisplaySize(bool scale, int width, int height)
{
    std::lock_guard<std::mutex> lock(displayLock);
    scaleToDisplay = scale;
    displayWidth = width;
    displayHeight = height;
}

bool VideoDecodeStep::isThermal(const READVSTREAM &packet)
{
    return (packet.flags & kFlagThermal) != 0;
}

// H.264 is tested first, so a packet carrying both flags counts as 0.
int VideoDecodeStep::codecKindOf(const READVSTREAM &packet)
{
    if (packet.flags & kFlagH264)
        return 0;
    if (packet.flags & kFlagH265)
        return 1;
    return -1;
}

QByteArray VideoDecodeStep::decodablePayload(const READVSTREAM &packet)
{
    // The declared length may exceed the bytes present, so the smaller of the two counts.
    QByteArray payload = packet.data.left(static_cast<int>(std::min<qint64>(packet.length, packet.data.size())));
    // Only a protected key frame of at least 32 bytes is deciphered. One that already begins with
    // the start code 00 00 00 01 is in the clear, and deciphering would ruin it. The literal needs
    // its explicit length because it begins with a zero byte.
    if (!packet.isKeyFrame || packet.protectionType != kProtectedKeyFrame
        || payload.size() < kProtectedPrefixBytes || payload.startsWith(QByteArray("\0\0\0\1", 4)))
        return payload;
    // Our own copy: the queued packet stays as it came.
    blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(payload.data()), payload.size(), kProtectedPrefixBytes);
    return payload;
}

void VideoDecodeStep::sourceSize(const READVSTREAM &packet, int *width, int *height)
{
    *width = packet.width;
    *height = packet.height;
    // Recorders declare half the width for these two layouts.
    if (*width == 1280 && *height == 1440)
        *width = 2560;
    else if (*width == 960 && *height == 1080)
        *width = 1920;
}

void VideoDecodeStep::ensureDecoder(const READVSTREAM &packet, const QByteArray &payload)
{
    const int kind = codecKindOf(packet);
    // Keep the open decoder unless a key frame brings another known codec. With H.264 (0) open, an
    // H.265 key frame (1) replaces it; an H.265 packet that is no key frame, or a key frame with
    // neither flag (-1), does not.
    if (codec && !(packet.isKeyFrame && kind >= 0 && kind != codecKind))
        return;
    codec.reset();
    // Null when no decoder opens (an unknown codec kind): no pictures and no
    // captures then; the next packet tries again.
    int slices = 0;
    // Counts the picture units in this payload, taking it as one picture, to tell the new decoder
    // how many slices to expect.
    for (const annexb::NalUnit &unit :
         annexb::split(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(), kind == 1))
        slices += annexb::isPicture(unit.type, kind == 1) ? 1 : 0;
    codec.reset(openVideoDecoder(settings.hardwareFirst, kind, slices));
    codecKind = kind;
    decoderOpen.store(codec != nullptr);
    int height = 0;
    sourceSize(packet, &openedWidth, &height);
}

int VideoDecodeStep::takeOpenedWidth()
{
    const int width = openedWidth;
    openedWidth = -1;
    return width;
}

// The next packet that needs a decoder makes one, key frame or not, because ensureDecoder finds
// none. The thermal converter stays.
void VideoDecodeStep::close()
{
    codec.reset();
    codecKind = -1;
    decoderOpen.store(false);
}

void VideoDecodeStep::scaledSize(int packetWidth, int packetHeight, int *width, int *height) const
{
    int shownWidth = 0;
    int shownHeight = 0;
    {
        std::lock_guard<std::mutex> lock(displayLock);
        shownWidth = displayWidth;
        shownHeight = displayHeight;
    }
    if (packetWidth <= 0 || packetHeight <= 0) {
        // No declared size to scale from: the decoded size.
        *width = 0;
        *height = 0;
    } else {
        // Never enlarge: a display side limits only when it is set and not larger than the
        // packet's.
        int w = shownWidth != 0 && packetWidth >= shownWidth ? shownWidth : packetWidth;
        int h = shownHeight != 0 && packetHeight >= shownHeight ? shownHeight : packetHeight;
        // Keep the packet's aspect; integer arithmetic truncates exactly.
        if (shownHeight > shownWidth)
            h = static_cast<int>(qint64(w) * packetHeight / packetWidth);
        else
            w = static_cast<int>(qint64(h) * packetWidth / packetHeight);
        *width = w;
        *height = h;
    }
    // A fixed size overrides everything above, even an unknown packet size. The minimum raises
    // each side by itself, so 360 x 202 becomes 360 x 240; a width of 0 is left alone because it
    // asks for the decoded size.
    if (settings.fixedDecodeSize) {
        *width = settings.fixedWidth;
        *height = settings.fixedHeight;
    } else if (minDecodeSize.load() && *width != 0) {
        *width = std::max(*width, 320);
        *height = std::max(*height, 240);
    }
}

bool VideoDecodeStep::capture(const READVSTREAM &packet, const QByteArray &payload, int width, int height,
                              bool alreadyDecoded, VIDEOSTREAM *stream)
{
    // The caller must have decoded this packet with the decoder still open: codec is not checked
    // here, and the damage verdict of that decode stands.
    if (alreadyDecoded) {
        codec->convertLast(stream, width, height);
    } else {
        ensureDecoder(packet, payload);
        if (!codec)
            return false;
        codec->setOutputSize(width, height);
        // Points into payload without copying, so payload has to outlive the decode call.
        stream->data = reinterpret_cast<const uint8_t *>(payload.constData());
        stream->length = payload.size();
        stream->hevc = codecKindOf(packet) == 1 ? 1 : 0;
        codec->decodeScaled(stream);
        lastDamaged = damagedOrLost(*stream, payload);
    }
    return stream->gotPicture && stream->width > 0 && stream->height > 0;
}

bool VideoDecodeStep::decodeThermal(const QByteArray &payload, int width, int height, VIDEOSTREAM *stream,
                                    float temperatures[3])
{
    // Made with the first thermal packet, so channels without any never pay for it.
    if (!thermal) {
        thermal = std::make_unique<OCThermalImaging>();
        thermal->setSize(width, height);
    }
    uint8_t *picture = nullptr;
    double maxCelsius = 0, minCelsius = 0, meanCelsius = 0;
    if (!thermal->convert(reinterpret_cast<const uint8_t *>(payload.constData()), payload.size(), &picture, width,
                          height, &maxCelsius, &minCelsius, &meanCelsius))
        return false;
    stream->planes[0] = picture;
    // Four bytes per pixel: a picture 160 wide and 120 high has lines of 640 bytes and 76800 bytes
    // in all.
    stream->lineSizes[0] = width * 4;
    stream->width = width;
    stream->height = height;
    stream->gotPicture = 1;
    stream->byteSize = width * height * 4;
    // The converter reports maximum before minimum, while callers get minimum, maximum, mean.
    temperatures[0] = static_cast<float>(minCelsius);
    temperatures[1] = static_cast<float>(maxCelsius);
    temperatures[2] = static_cast<float>(meanCelsius);
    return true;
}

// Thermal packets leave before ensureDecoder, so they neither open nor replace the video decoder,
// and the damage verdict is not updated for them.
bool VideoDecodeStep::decode(const READVSTREAM &packet, const QByteArray &payload, int width, int height,
                             bool alreadyDecoded, bool fullSize, VIDEOSTREAM *stream, float temperatures[3])
{
    if (isThermal(packet))
        return decodeThermal(payload, width, height, stream, temperatures);

    ensureDecoder(packet, payload);
    if (!codec)
        return false;
    {
        std::lock_guard<std::mutex> lock(displayLock);
        // Either the caller or the display setting can ask for full size; scaling needs both to
        // allow it.
        fullSize = fullSize || !scaleToDisplay;
    }
    int outputWidth = width;
    int outputHeight = height;
    if (!fullSize)
        scaledSize(width, height, &outputWidth, &outputHeight);
    if (alreadyDecoded) {
        codec->convertLast(stream, outputWidth, outputHeight);
    } else {
        codec->setOutputSize(outputWidth, outputHeight);
        stream->data = reinterpret_cast<const uint8_t *>(payload.constData());
        stream->length = payload.size();
        stream->hevc = codecKindOf(packet) == 1 ? 1 : 0;
        holdpoints::at(holdpoints::Point::Decode, packet.channel);
        codec->decodeScaled(stream);
        lastDamaged = damagedOrLost(*stream, payload);
    }
    if (stream->gotPicture)
        stream->decoded = codec->lastFrame();
    return stream->gotPicture && stream->width > 0 && stream->height > 0 && stream->planes[0];
}

void VideoDecodeStep::decodeUnseen(const READVSTREAM &packet, const QByteArray &payload, bool alreadyDecoded)
{
    if (alreadyDecoded)
        return;
    ensureDecoder(packet, payload);
    if (!codec)
        return;
    // A local record is enough, since only the damage verdict outlives this call. The packet must
    // still pass through the decoder because later pictures may be predicted from it.
    VIDEOSTREAM stream;
    stream.data = reinterpret_cast<const uint8_t *>(payload.constData());
    stream.length = payload.size();
    stream.hevc = codecKindOf(packet) == 1 ? 1 : 0;
    holdpoints::at(holdpoints::Point::Decode, packet.channel);
    codec->decodeUnseen(&stream);
    lastDamaged = damagedOrLost(stream, payload);
}
