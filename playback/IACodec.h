#pragma once
// Audio codecs of the recordings: compressed blocks in, 16-bit PCM out.
// A codec belongs to one channel and is used from one thread; it has no lock.

#include <cstdint>

// In/out record of IACodec::decode and IACodec::encode, built by the caller.
struct AUDIOFRAME
{
    const uint8_t *input = nullptr;  // caller's bytes
    int inputLength = 0;             // bytes at input
    uint8_t *output = nullptr;       // set by the codec: its own buffer, valid until its next call
    int outputLength = 0;            // bytes at output; 0 when the call yielded nothing
    int gotFrame = 0;                // set by the FFmpeg codec when its decoder gave a frame
};

class IACodec
{
public:
    // The parameters are those of the stream (codec type, sample size the
    // recording states, rate, channel count); most codecs need none of them.
    virtual bool open(int type, int bitsPerSample, int sampleRate, int channels) = 0;
    // Always sets output and outputLength. Output buffers grow with the input,
    // so any input length is accepted.
    virtual bool decode(AUDIOFRAME *frame) = 0;
    virtual bool encode(AUDIOFRAME *frame) = 0;
    virtual bool close() = 0;
    virtual ~IACodec() = default;

    // Sample size of decode's output. The recording's own sample-size field
    // describes the compressed data, so players must ask the codec.
    virtual int outputBitsPerSample() const { return 16; }
};

// Codec types: 0 mu-law through FFmpeg, 1 G.723 24 kbit/s, 2 IMA ADPCM
// (104-byte blocks), 3 DVI4 ADPCM (168-byte frames), 4 G.711 A-law,
// 5 G.711 mu-law. Another type returns false and leaves *out untouched.
bool createACodec(IACodec **out, int type);
// Frees *p (close it first) and sets it to null.
bool destroyACodec(IACodec **p);
