#pragma once
// IMA ADPCM in 104-byte blocks (codec type 2). Only whole blocks are
// decoded; a trailing partial block is dropped.

#include "ACodecOutput.h"
#include "ADPCMCoder.h"
#include "IACodec.h"

#include <memory>

class CAdpcmDecoder : public IACodec
{
public:
    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // 201 samples per whole block; false when there is none or before open.
    bool decode(AUDIOFRAME *frame) override;
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    ACodecOutput m_output;
    std::unique_ptr<ADPCMCoder> m_coder;
};
