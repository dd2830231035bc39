/*
 * Converts between G.711 bytes and 16-bit samples, one sample at a time. Each direction has its
 * own mode that picks the law, and open sets both to 0. Nothing carries over from one sample to
 * the next, so packets can come in any order; the result stays in m_output, where a later call
 * overwrites it.
 */
#include "ACodecG711Alaw.h"

#include "G711.h"

bool ACodecG711Alaw::open(int, int, int, int)
{
    close();
    m_encodeMode = 0;
    m_decodeMode = 0;
    return true;
}

bool ACodecG711Alaw::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    int16_t *out = nullptr;
    if (frame->input && frame->inputLength > 0)
        out = m_output.samples(frame->inputLength);
    if (!out) {
        // Length 0 keeps the caller from taking an earlier call's samples for this one's.
        m_output.deliver(frame, 0);
        return false;
    }
    const uint8_t *in = frame->input;
    const int count = frame->inputLength;
    if (m_decodeMode == 0) {
        for (int i = 0; i < count; ++i)
            out[i] = g711::alawToLinear(in[i]);
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = g711::ulawToLinear(in[i]);
    }
    // The product fits an int because samples refuses counts above INT_MAX / 2.
    m_output.deliver(frame, count * 2);
    return true;
}

bool ACodecG711Alaw::encode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    const int count = frame->input && frame->inputLength > 0 ? frame->inputLength / 2 : 0;
    uint8_t *out = count > 0 ? m_output.bytes(count) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int16_t sample = acodec::readLe16(frame->input + 2 * i);
        out[i] = m_encodeMode == 0 ? g711::linearToAlaw(sample) : g711::linearToUlaw(sample);
    }
    m_output.deliver(frame, count);
    return true;
}

bool ACodecG711Alaw::close()
{
    m_output.release();
    return true;
}
