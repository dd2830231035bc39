#pragma once
// G.723 at 24 kbit/s (codec type 1): 3-bit codes packed from the least
// significant bit, 8 codes in every 3 bytes, decoded by G.726 at 24 kbit/s.
// The decoder state carries over from packet to packet.

#include "ACodecOutput.h"
#include "G726Decoder.h"
#include "IACodec.h"

class CG723Coder : public IACodec
{
public:
    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // floor(8 x length / 3) samples: each code's reconstruction times 4,
    // clamped to 16 bits. False when no whole code is present.
    bool decode(AUDIOFRAME *frame) override;
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    G726Decoder m_decoder;
    ACodecOutput m_output;
};
