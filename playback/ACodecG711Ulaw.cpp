/*
 * Converts between mu-law bytes and 16-bit samples through two CG711Table objects, one per
 * direction. open creates them and close drops them; outside that span both conversions deliver
 * nothing and return false.
 */
#include "ACodecG711Ulaw.h"

bool ACodecG711Ulaw::open(int, int, int, int)
{
    m_output.release();
    m_encoder = std::make_unique<CG711Table>(CG711Table::Ulaw);
    m_decoder = std::make_unique<CG711Table>(CG711Table::Ulaw);
    return true;
}

bool ACodecG711Ulaw::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    int16_t *out = nullptr;
    // 160 input bytes ask for room for 160 samples, delivered below as 320 bytes.
    if (m_decoder && frame->input && frame->inputLength > 0)
        out = m_output.samples(frame->inputLength);
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    for (int i = 0; i < frame->inputLength; ++i)
        out[i] = m_decoder->decode(frame->input[i]);
    m_output.deliver(frame, frame->inputLength * 2);
    return true;
}

bool ACodecG711Ulaw::encode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    // Five input bytes give two samples; a single byte gives none and the call fails.
    const int count = m_encoder && frame->input && frame->inputLength > 0 ? frame->inputLength / 2 : 0;
    uint8_t *out = count > 0 ? m_output.bytes(count) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = m_encoder->encode(acodec::readLe16(frame->input + 2 * i));
    m_output.deliver(frame, count);
    return true;
}

bool ACodecG711Ulaw::close()
{
    m_encoder.reset();
    m_decoder.reset();
    // Output pointers handed out by earlier calls end with this buffer.
    m_output.release();
    return true;
}
