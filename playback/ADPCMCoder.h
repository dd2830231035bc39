#pragma once
// IMA ADPCM block decoder. A 104-byte block: first sample (16-bit LE, output
// as is), step index, a reserved byte, then 100 bytes of 4-bit codes with
// the low nibble first: 201 samples.

#include <cstdint>

class ADPCMCoder
{
public:
    static constexpr int kBlockBytes = 104;
    static constexpr int kBlockSamples = 201;

    virtual ~ADPCMCoder() = default;

    // Writes kBlockSamples samples. A step index above 88 is taken as 88.
    void decodeBlock(const uint8_t *block, int16_t *out) const;
};
