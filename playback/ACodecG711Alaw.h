#pragma once
// G.711 A-law (codec type 4), companding computed per sample.

#include "ACodecOutput.h"
#include "IACodec.h"

class ACodecG711Alaw : public IACodec
{
public:
    ~ACodecG711Alaw() override { close(); }

    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // One input byte per 16-bit sample; false without input.
    bool decode(AUDIOFRAME *frame) override;
    // 16-bit little-endian samples in, one byte each out; a trailing odd byte is ignored.
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    int m_encodeMode = 0;  // 0 A-law, any other value mu-law
    int m_decodeMode = 0;
    ACodecOutput m_output;
};
