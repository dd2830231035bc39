/*
 * Scales each picture into one reusable YUV 4:2:0 frame, encodes it and muxes the resulting
 * packets into a file. open builds the container, encoder, stream and frame and writes the header;
 * writePicture and writeDecoded then fill the frame through prepareScaler, encodeFrame sends it,
 * and writePackets moves whatever comes out to the muxer. The frame keeps its contents between
 * calls, which is what repeatLast resends. Only close drains the encoder and writes the trailer;
 * release frees everything without finishing the file. headerWritten gates writing, and nextPts
 * numbers the pictures.
 */
#include "CAviEncoder.h"

#include "ExportOverlay.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/rational.h>
}

namespace {

constexpr int64_t kBitRate = 4194304;

// The configured output size; -1 (or anything unusable) keeps the picture's.
int configuredSize(int configured, int picture)
{
    // A configured 353 becomes 352; a size of 1 would round down to 0, so 2 is the least.
    const int size = configured > 0 ? configured : picture;
    return std::max(2, size & ~1); // 4:2:0 wants even sizes
}

} // namespace

CAviEncoder::~CAviEncoder()
{
    release();
}

void CAviEncoder::init(int mode)
{
    release();
    inputMode = mode;
}

bool CAviEncoder::open(const std::string &name, const std::string &nameForFormat, int width, int height,
                       AVRational rate)
{
    release();
    lastError = 0;
    if (width <= 0 || height <= 0)
        return false;
    // The inverse of this rate becomes the time base, so a zero or negative part must not get
    // through.
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{30, 1};
    fileName = name;
    encodeWidth = configuredSize(recordingWidth, width);
    encodeHeight = configuredSize(recordingHeight, height);

    format = av_guess_format(nullptr, nameForFormat.c_str(), nullptr);
    if (format == nullptr || format->video_codec == AV_CODEC_ID_NONE) {
        qWarning("Export: no container for %s", nameForFormat.c_str());
        return false;
    }
    AVFormatContext *context = nullptr;
    if (avformat_alloc_output_context2(&context, format, nullptr, nullptr) < 0 || context == nullptr)
        return false;
    output.reset(context);

    const AVCodec *codec = avcodec_find_encoder(format->video_codec);
    if (codec == nullptr) {
        qWarning("Export: no encoder for %s", nameForFormat.c_str());
        release();
        return false;
    }
    encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = encoder.get();
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->width = encodeWidth;
    c->height = encodeHeight;
    c->time_base = av_inv_q(rate);
    c->framerate = rate;
    // About a second of pictures between key frames: 30000/1001 is 29.97 and rounds to 30. The
    // floor of 1 covers rates below one half.
    c->gop_size = std::max(1, int(std::lround(av_q2d(rate))));
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = kBitRate;
    c->qmin = 10;
    // H.264 and HEVC quantisers run to 51, those of the older MPEG codecs to 31.
    c->qmax = codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC ? 51 : 31;
    if (codec->id == AV_CODEC_ID_MPEG2VIDEO)
        c->max_b_frames = 2;
    if (codec->id == AV_CODEC_ID_MPEG1VIDEO)
        c->mb_decision = FF_MB_DECISION_RD;
    // Has to be set before avcodec_open2, which then puts the codec headers in extradata for the
    // container instead of in the key frames.
    if (format->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0) {
        qWarning("Export: cannot open the %s encoder", codec->name);
        release();
        return false;
    }

    stream = avformat_new_stream(context, nullptr);
    // Copied only after the encoder is open, because opening fills in fields such as extradata.
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, c) < 0) {
        release();
        return false;
    }
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) {
        release();
        return false;
    }
    frame->format = c->pix_fmt;
    frame->width = encodeWidth;
    frame->height = encodeHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        release();
        return false;
    }

    // "file:" keeps a colon in the name from selecting another protocol.
    const int opened = avio_open2(&context->pb, ("file:" + fileName).c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (opened < 0) {
        qWarning("Export: cannot open %s", fileName.c_str());
        // release leaves lastError alone, so error() still tells the caller why open failed.
        lastError = opened;
        release();
        return false;
    }
    const int header = avformat_write_header(context, nullptr);
    if (header < 0 || context->pb->error < 0) {
        lastError = header < 0 ? header : context->pb->error;
        qWarning("Export: cannot write the header of %s", fileName.c_str());
        release();
        return false;
    }
    headerWritten = true;
    return true;
}

bool CAviEncoder::prepareScaler(int width, int height, int format)
{
    if (sourceWidth == 0) {
        sourceWidth = width;
        sourceHeight = height;
    }
    // Built once per source size and format; cached otherwise.
    // sws_getCachedContext frees the old scaler when it cannot reuse it.
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(format),
                                      encodeWidth, encodeHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr));
    // The encoder may still hold a reference to the buffers of the last picture sent; scaling into
    // them would alter a picture waiting to be encoded, so the frame gets its own copy first if
    // they are shared.
    return scaler != nullptr && av_frame_make_writable(frame.get()) >= 0;
}

bool CAviEncoder::writePicture(int width, int height, const uint8_t *pixels)
{
    if (!headerWritten || pixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (!prepareScaler(width, height, AV_PIX_FMT_RGBA))
        return false;
    const uint8_t *planes[1] = {pixels};
    const int strides[1] = {width * 4};
    sws_scale(scaler.get(), planes, strides, 0, height, frame->data, frame->linesize);
    return encodeFrame();
}

bool CAviEncoder::writeDecoded(const AVFrame *picture, const std::string *overlay)
{
    if (!headerWritten || picture == nullptr || picture->width <= 0 || picture->height <= 0
        || picture->data[0] == nullptr)
        return false;
    if (!prepareScaler(picture->width, picture->height, picture->format))
        return false;
    sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, frame->data, frame->linesize);
    if (overlay != nullptr)
        drawExportOverlayYuv(frame.get(), *overlay);
    return encodeFrame();
}

bool CAviEncoder::encodeFrame()
{
    // Counted in time base units of one picture: at 25 a second, pts 50 is shown at 2 seconds. The
    // number is used up even when sending fails.
    frame->pts = nextPts++;
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0)
        return false;
    return writePackets();
}

bool CAviEncoder::repeatLast(int count)
{
    if (!headerWritten || nextPts == 0)
        return false;
    // Only the pts changes between sends; the pixels are those of the last scaled picture.
    for (int i = 0; i < count; ++i) {
        if (!encodeFrame())
            return false;
    }
    return true;
}

bool CAviEncoder::writePackets()
{
    for (;;) {
        const int rc = avcodec_receive_packet(encoder.get(), packet.get());
        // EAGAIN means the encoder wants more pictures first, EOF that it is fully drained;
        // neither is an error. A single picture can yield no packet or several.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // avformat_write_header may replace the stream's time base, so the encoder's timestamps
        // are converted to the one now in force.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame(output.get(), packet.get());
        av_packet_unref(packet.get());
        if (written < 0 || output->pb->error < 0) {
            // The file's own error (a full disk) says more than the muxer's.
            lastError = output->pb->error < 0 ? output->pb->error : written;
            return false;
        }
    }
}

bool CAviEncoder::close()
{
    bool ok = true;
    if (headerWritten) {
        // Pictures the encoder still holds go into the file before the index.
        if (avcodec_send_frame(encoder.get(), nullptr) < 0 || !writePackets())
            ok = false;
        // Tried even when draining failed; ok stays false in that case.
        const int trailer = av_write_trailer(output.get());
        if (trailer < 0 || output->pb->error < 0) {
            ok = false;
            lastError = output->pb->error < 0 ? output->pb->error : trailer;
        }
        // Closing flushes buffered bytes, so a full disk can show up only here; an earlier error
        // code is kept as the cause.
        const int closed = avio_closep(&output->pb);
        if (closed < 0) {
            ok = false;
            if (lastError == 0)
                lastError = closed;
        }
    } else if (output) {
        ok = false; // never got to a usable file
    }
    release();
    return ok;
}

int64_t CAviEncoder::size() const
{
    return output && output->pb ? avio_tell(output->pb) : 0;
}

void CAviEncoder::release()
{
    scaler.reset();
    output.reset();
    // Owned by the format context just freed, so the pointer must not outlive it.
    stream = nullptr;
    encoder.reset();
    frame.reset();
    packet.reset();
    format = nullptr;
    sourceWidth = sourceHeight = 0;
    nextPts = 0;
    headerWritten = false;
}
