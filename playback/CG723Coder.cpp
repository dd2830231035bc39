/*
 * Unpacks 3-bit codes from each packet and decodes them one by one into 16-bit samples; encode
 * delivers nothing and reports success.
 */
#include "CG723Coder.h"

#include <algorithm>

bool CG723Coder::open(int, int, int, int)
{
    return true;
}

bool CG723Coder::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    // Four bytes hold 32 bits, so 10 codes; the 2 bits left over are dropped, not carried to the
    // next packet.
    const int64_t codes = frame->input && frame->inputLength > 0 ? int64_t(frame->inputLength) * 8 / 3 : 0;
    int16_t *out = codes > 0 ? m_output.samples(codes) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    const uint8_t *in = frame->input;
    uint32_t bits = 0;  // unread bits, least significant first
    int available = 0;
    int64_t byteIndex = 0;
    for (int64_t i = 0; i < codes; ++i) {
        // A code can straddle bytes: after two codes 2 bits remain, and the next byte goes in
        // above them.
        if (available < 3) {
            bits |= uint32_t(in[byteIndex++]) << available;
            available += 8;
        }
        const int sr = m_decoder.decode(bits & 7);
        bits >>= 3;
        available -= 3;
        out[i] = static_cast<int16_t>(std::clamp(sr * 4, -32768, 32767));
    }
    m_output.deliver(frame, static_cast<int>(codes * 2));
    return true;
}

bool CG723Coder::encode(AUDIOFRAME *frame)
{
    if (frame)
        m_output.deliver(frame, 0);
    return true;
}

bool CG723Coder::close()
{
    return true;
}
