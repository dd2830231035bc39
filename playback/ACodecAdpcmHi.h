#pragma once
// DVI4 ADPCM in 168-byte frames (codec type 3). A frame: 4-byte frame
// header, 4-byte block header (predicted value 16-bit LE, step index, 0),
// then 160 bytes of 4-bit codes with the high nibble first: 320 samples.
// The block header's value itself is not output.

#include "ACodecAdpcmHiCore.h"
#include "ACodecOutput.h"
#include "IACodec.h"

#include <memory>

class ACodecAdpcmHi : public IACodec
{
public:
    static constexpr int kFrameBytes = 168;
    static constexpr int kHeaderBytes = 8;
    static constexpr int kFrameSamples = 2 * (kFrameBytes - kHeaderBytes);

    ~ACodecAdpcmHi() override { close(); }

    bool open(int type, int bitsPerSample, int sampleRate, int channels) override;
    // Input must be whole frames; any other length gives no output and false.
    bool decode(AUDIOFRAME *frame) override;
    // Makes one frame of the 16-bit LE input samples, two per code byte (a
    // trailing odd sample is not coded); the block header carries the
    // encoder's state before the frame. False when no code byte results.
    bool encode(AUDIOFRAME *frame) override;
    bool close() override;

private:
    ACodecOutput m_output;
    std::unique_ptr<ACodecAdpcmHiCore> m_encoderCore;
    std::unique_ptr<ACodecAdpcmHiCore> m_decoderCore;
};
