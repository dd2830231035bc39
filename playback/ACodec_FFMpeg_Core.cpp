/*
 * Decodes mu-law packets with libavcodec into one contiguous block of 16-bit samples. open builds
 * the context, frame and packet that decode reuses; decode sends one packet, collects the frames
 * that come out and delivers them together. encode produces no data. close returns the object to
 * its unopened state, and open begins with it, so the same object can be opened again.
 */
#include "ACodec_FFMpeg_Core.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

bool ACodec_FFMpeg_Core::open(int type, int, int sampleRate, int channels)
{
    close();
    if (type != 0)
        return false;
    m_codec = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
    if (!m_codec)
        return false;
    m_context.reset(avcodec_alloc_context3(m_codec));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    // m_codec stays set when open fails from here on, which is why decode then returns true
    // without output instead of false.
    if (!m_context || !m_frame || !m_packet)
        return false;
    if (channels > 0)
        av_channel_layout_default(&m_context->ch_layout, channels);
    m_context->sample_rate = sampleRate;
    m_context->bit_rate = 640000;
    m_opened = avcodec_open2(m_context.get(), m_codec, nullptr) == 0;
    return m_opened;
}

bool ACodec_FFMpeg_Core::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    // Cleared first, so that the early returns below leave no stale output or frame flag.
    frame->gotFrame = 0;
    m_output.deliver(frame, 0);
    if (!m_codec)
        return false;
    if (!m_opened || !frame->input || frame->inputLength <= 0)
        return true;

    // The packet points at the caller's bytes; the decoder copies what it
    // keeps because the packet is not reference counted.
    m_packet->data = const_cast<uint8_t *>(frame->input);
    m_packet->size = frame->inputLength;
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent < 0)
        return true;

    int64_t total = 0;
    // Ends on any nonzero result, normally the decoder asking for more input.
    while (avcodec_receive_frame(m_context.get(), m_frame.get()) == 0) {
        const int channels = m_frame->ch_layout.nb_channels;
        const auto format = static_cast<AVSampleFormat>(m_frame->format);
        const int bytes = av_samples_get_buffer_size(nullptr, channels, m_frame->nb_samples, format, 1);
        // Mu-law decodes to interleaved 16-bit samples: one plane.
        if (bytes > 0 && format == AV_SAMPLE_FMT_S16) {
            // The buffer may move as it grows, keeping what is already in it, so its start is
            // fetched anew for each frame and the copy goes to offset total.
            uint8_t *out = m_output.bytes(total + bytes);
            if (out) {
                std::memcpy(out + total, m_frame->data[0], size_t(bytes));
                total += bytes;
                frame->gotFrame = 1;
            }
        }
        av_frame_unref(m_frame.get());
    }
    m_output.deliver(frame, static_cast<int>(total));
    return true;
}

bool ACodec_FFMpeg_Core::encode(AUDIOFRAME *frame)
{
    if (frame)
        m_output.deliver(frame, 0);
    return true;
}

bool ACodec_FFMpeg_Core::close()
{
    m_context.reset();
    m_frame.reset();
    m_packet.reset();
    m_codec = nullptr;
    m_opened = false;
    m_output.release();
    return true;
}
