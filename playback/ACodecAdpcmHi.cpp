/*
 * Codes and decodes 4-bit ADPCM frames, leaving the arithmetic to two ACodecAdpcmHiCore objects,
 * so that decoding does not disturb the encoder's running state. open creates both and must come
 * before decode or encode, which otherwise deliver nothing and return false. The output stays in
 * m_output and the caller gets a pointer into it, so a later call overwrites it.
 */
#include "ACodecAdpcmHi.h"

namespace {
constexpr uint8_t kFrameHeader[4] = {0x00, 0x01, 0x52, 0x00};
}

bool ACodecAdpcmHi::open(int, int, int, int)
{
    close();
    m_encoderCore = std::make_unique<ACodecAdpcmHiCore>();
    m_decoderCore = std::make_unique<ACodecAdpcmHiCore>();
    m_encoderCore->init();
    m_decoderCore->init();
    return true;
}

bool ACodecAdpcmHi::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    int frames = 0;
    if (m_decoderCore && frame->input && frame->inputLength > 0 && frame->inputLength % kFrameBytes == 0)
        frames = frame->inputLength / kFrameBytes;
    int16_t *out = frames > 0 ? m_output.samples(int64_t(frames) * kFrameSamples) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    for (int f = 0; f < frames; ++f) {
        const uint8_t *block = frame->input + f * kFrameBytes + 4;  // frame header skipped
        // The state is reloaded from each block header, so a lost or damaged frame does not spoil
        // the one after it.
        m_decoderCore->setState(acodec::readLe16(block), block[2]);
        const uint8_t *codes = block + 4;
        for (int i = 0; i < kFrameBytes - kHeaderBytes; ++i) {
            *out++ = m_decoderCore->decode(codes[i] >> 4);
            *out++ = m_decoderCore->decode(codes[i] & 0x0F);
        }
    }
    m_output.deliver(frame, frames * kFrameSamples * 2);
    return true;
}

bool ACodecAdpcmHi::encode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    const int codeBytes = m_encoderCore && frame->input && frame->inputLength > 0 ? frame->inputLength / 4 : 0;
    uint8_t *out = codeBytes > 0 ? m_output.bytes(int64_t(kHeaderBytes) + codeBytes) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    // Taken before the loop below moves the state, since a decoder must start from this value.
    // Unsigned, so that -2 is split into 0xFE and 0xFF.
    const auto predicted = static_cast<uint16_t>(m_encoderCore->predicted());
    out[0] = kFrameHeader[0];
    out[1] = kFrameHeader[1];
    out[2] = kFrameHeader[2];
    out[3] = kFrameHeader[3];
    out[4] = static_cast<uint8_t>(predicted & 0xFF);
    out[5] = static_cast<uint8_t>(predicted >> 8);
    out[6] = static_cast<uint8_t>(m_encoderCore->stepIndex());
    out[7] = 0;
    const uint8_t *in = frame->input;
    for (int i = 0; i < codeBytes; ++i) {
        const int high = m_encoderCore->encode(acodec::readLe16(in + 4 * i));
        const int low = m_encoderCore->encode(acodec::readLe16(in + 4 * i + 2));
        out[kHeaderBytes + i] = static_cast<uint8_t>((high << 4) | low);
    }
    // 640 input bytes give 160 code bytes and so 168 bytes here, the one-frame size decode takes.
    m_output.deliver(frame, kHeaderBytes + codeBytes);
    return true;
}

bool ACodecAdpcmHi::close()
{
    m_encoderCore.reset();
    m_decoderCore.reset();
    m_output.release();
    return true;
}
