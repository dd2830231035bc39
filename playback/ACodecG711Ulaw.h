#pragma once
// G.711 mu-law (codec type 5) through lookup tables.

#include "ACodecOutput.h"
#include "CG711Table.h"
#include "IACodec.h"

#include <memory>

class ACodecG711Ulaw : public IACodec
{
public:
    ~ACodecG711Ulaw() override { close(); }

    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // One input byte per 16-bit sample; false without input or before open.
    bool decode(AUDIOFRAME *frame) override;
    // 16-bit little-endian samples in, one byte each out; a trailing odd byte is ignored.
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    std::unique_ptr<CG711Table> m_encoder;
    std::unique_ptr<CG711Table> m_decoder;
    ACodecOutput m_output;
};
