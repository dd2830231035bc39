/*
 * Draws numbered test pictures and turns them into H.264 or HEVC access units through libavcodec.
 * open() checks the options, sets up the codec context and allocates one frame and one packet,
 * which encode() then reuses for all pictures. For each picture encode() calls drawPicture(),
 * sends the frame and lets drain() collect the finished packets, and at the end it flushes the
 * codec. The settings avoid B-frames and scene cuts and use a single encoding thread, so that key
 * pictures fall at fixed places and output follows picture order. Flushing ends the stream, so
 * each encode() needs its own open().
 */
#include "VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace recgen {
namespace {

// 3x5 digit glyphs, one row per 3 bits (bit 2 = left column).
const quint8 kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// The FFmpeg free functions take the address of a pointer and set it to null. Here that is the
// local copy, which is enough because unique_ptr drops its own.
void VideoEncoder::CodecContextDeleter::operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
void VideoEncoder::FrameDeleter::operator()(AVFrame *f) const { av_frame_free(&f); }
void VideoEncoder::PacketDeleter::operator()(AVPacket *p) const { av_packet_free(&p); }

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::open(const VideoOptions &options, int channel, QString *error)
{
    // This setting holds for the whole process, not just for this encoder.
    av_log_set_level(AV_LOG_ERROR);
    options_ = options;
    channel_ = channel;
    const bool hevc = options.codec == VideoCodec::HEVC;
    const AVCodec *codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) {
        if (error)
            *error = hevc ? "libx265 encoder not available" : "libx264 encoder not available";
        return false;
    }
    // 4:2:0 chroma has half the width and height, so both must be even. A gop of at least 1 also
    // keeps the remainder in encode() from dividing by zero.
    if (options.width < 16 || options.height < 16 || options.width % 2 || options.height % 2
        || options.fps < 1 || options.fps > 1000 || options.gop < 1 || options.slices < 1) {
        if (error)
            *error = "bad video options";
        return false;
    }
    context_.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = context_.get();
    c->width = options.width;
    c->height = options.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, so encode() can use the picture index as the time stamp.
    c->time_base = AVRational{1, options.fps};
    c->framerate = AVRational{options.fps, 1};
    c->gop_size = options.gop;
    c->keyint_min = options.gop;
    // Without B-frames the packets come out in the order the pictures went in.
    c->max_b_frames = 0;
    c->thread_count = 1;

    AVDictionary *dict = nullptr;
    av_dict_set(&dict, "preset", "ultrafast", 0);
    av_dict_set(&dict, "crf", QByteArray::number(options.quality).constData(), 0);
    av_dict_set(&dict, "forced-idr", "1", 0);
    QByteArray params;
    if (hevc) {
        // pools=none crashes x265 3.5 when slices > 1; one pool thread stays deterministic.
        params = "repeat-headers=1:bframes=0:scenecut=0:open-gop=0:pools=1:frame-threads=1"
                 ":lookahead-slices=0:log-level=error:info=0";
        params += ":keyint=" + QByteArray::number(options.gop) + ":min-keyint=" + QByteArray::number(options.gop);
        if (options.slices > 1)
            params += ":slices=" + QByteArray::number(options.slices);
        if (options.accessUnitDelimiters)
            params += ":aud=1";
        av_dict_set(&dict, "x265-params", params.constData(), 0);
    } else {
        params = "repeat-headers=1:bframes=0:scenecut=0:threads=1:sliced-threads=0:rc-lookahead=0";
        // Equal upper and lower limits fix the distance between key pictures: with a gop of 30
        // they are 0, 30, 60 and so on. repeat-headers puts the parameter sets in front of each of
        // them.
        params += ":keyint=" + QByteArray::number(options.gop) + ":min-keyint=" + QByteArray::number(options.gop);
        if (options.slices > 1)
            params += ":slices=" + QByteArray::number(options.slices);
        if (options.accessUnitDelimiters)
            params += ":aud=1";
        // The ultrafast preset turns CABAC off, so it has to be asked for explicitly.
        if (options.cabac)
            params += ":cabac=1";
        av_dict_set(&dict, "x264-params", params.constData(), 0);
    }
    const int rc = avcodec_open2(c, codec, &dict);
    // avcodec_open2() leaves options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&dict);
    if (rc < 0) {
        if (error)
            *error = "cannot open video encoder: " + avError(rc);
        // encode() takes a null context as "not open", so a failed start must not leave one
        // behind.
        context_.reset();
        return false;
    }
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    // av_frame_get_buffer() works out the plane sizes from format, width and height, so these come
    // first.
    frame_->format = c->pix_fmt;
    frame_->width = c->width;
    frame_->height = c->height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) {
        if (error)
            *error = "cannot allocate picture";
        return false;
    }
    return true;
}

void VideoEncoder::drawPicture(int frameNumber)
{
    AVFrame *f = frame_.get();
    // The encoder may still hold a reference to the last picture's buffer. This gives the frame a
    // buffer of its own before drawing over it.
    av_frame_make_writable(f);
    const int w = f->width, h = f->height;
    // Diagonal bands that move by two pixels per picture.
    for (int y = 0; y < h; ++y) {
        quint8 *row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < w; ++x)
            row[x] = quint8(64 + (((x + y + 2 * frameNumber) >> 3) & 15) * 8);
    }
    // A tint per channel.
    for (int y = 0; y < h / 2; ++y) {
        // Gives 80 to 175 here and 81 to 176 below: channel 0 gets 80 and 176, channel 1 gets 117
        // and 123. As 37 and 96 share no factor, channels 0 to 63 all differ.
        std::memset(f->data[1] + y * f->linesize[1], 128 + (channel_ * 37) % 96 - 48, w / 2);
        std::memset(f->data[2] + y * f->linesize[2], 128 - (channel_ * 53) % 96 + 48, w / 2);
    }
    // Channel number (two digits) above the frame counter (six digits).
    const int cell = std::max(2, std::min(w / 40, h / 20));
    auto drawNumber = [&](int value, int digits, int top) {
        // Runs from the last digit to the first, with leading zeros. Higher digits are dropped, so
        // 1234567 shows as 234567.
        for (int d = digits - 1; d >= 0; --d) {
            const int digit = value % 10;
            value /= 10;
            const int left = cell * 2 + d * cell * 4;
            for (int gy = 0; gy < 5; ++gy)
                for (int gx = 0; gx < 3; ++gx) {
                    // Column 0 tests bit 2, so a row value of 6 lights the left and middle cells.
                    const bool on = kDigits[digit][gy] & (4 >> gx);
                    for (int py = 0; py < cell; ++py) {
                        const int y = top + gy * cell + py;
                        if (y >= h)
                            continue;
                        for (int px = 0; px < cell; ++px) {
                            const int x = left + gx * cell + px;
                            if (x < w)
                                f->data[0][y * f->linesize[0] + x] = on ? 235 : 16;
                        }
                    }
                }
        }
    };
    drawNumber(channel_ + 1, 2, cell * 2);
    drawNumber(frameNumber, 6, cell * 9);
}

bool VideoEncoder::drain(QVector<AccessUnit> &out, QString *error)
{
    for (;;) {
        const int rc = avcodec_receive_packet(context_.get(), packet_.get());
        // Neither code is a failure: EAGAIN means the encoder wants another picture, EOF that the
        // flush is complete.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            if (error)
                *error = "video encoding failed: " + avError(rc);
            return false;
        }
        AccessUnit unit;
        // Makes a deep copy, because the packet's data is released below and the packet is used
        // again.
        unit.data = QByteArray(reinterpret_cast<const char *>(packet_->data), packet_->size);
        unit.key = packet_->flags & AV_PKT_FLAG_KEY;
        out.append(unit);
        av_packet_unref(packet_.get());
    }
}

bool VideoEncoder::encode(int firstFrame, int count, QVector<AccessUnit> &out, QString *error)
{
    if (!context_) {
        if (error)
            *error = "video encoder not open";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        drawPicture(firstFrame + i);
        // Time stamps start at 0 in each run; firstFrame affects only the number drawn.
        frame_->pts = i;
        // Asks for a key picture at the same distance as keyint, starting with the first picture
        // of the run.
        frame_->pict_type = (i % options_.gop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        const int rc = avcodec_send_frame(context_.get(), frame_.get());
        if (rc < 0) {
            if (error)
                *error = "video encoding failed: " + avError(rc);
            return false;
        }
        if (!drain(out, error))
            return false;
    }
    // A null frame starts the flush, which brings out the pictures still held in the encoder.
    avcodec_send_frame(context_.get(), nullptr);
    if (!drain(out, error))
        return false;
    // Callers pair pictures and units by index, so one unit per picture is required. The whole
    // list is counted, so out must be empty on entry.
    if (out.size() != count) {
        if (error)
            *error = QString("encoder gave %1 access units for %2 pictures").arg(out.size()).arg(count);
        return false;
    }
    return true;
}

} // namespace recgen
