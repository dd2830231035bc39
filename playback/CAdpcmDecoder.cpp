/*
 * Decodes packets of IMA ADPCM blocks into 16-bit samples held in m_output. open makes the coder
 * and close drops it, so decode fails with an empty delivery outside that span; encode delivers
 * nothing yet reports success.
 */
#include "CAdpcmDecoder.h"

bool CAdpcmDecoder::open(int, int, int, int)
{
    if (!m_coder)
        m_coder = std::make_unique<ADPCMCoder>();
    m_output.release();
    return true;
}

bool CAdpcmDecoder::decode(AUDIOFRAME *frame)
{
    if (!frame)
        return false;
    // A 250-byte packet gives 2 blocks, so 402 samples or 804 bytes; the last 42 bytes are
    // ignored.
    const int blocks = m_coder && frame->input && frame->inputLength > 0
                           ? frame->inputLength / ADPCMCoder::kBlockBytes
                           : 0;
    int16_t *out = blocks > 0 ? m_output.samples(int64_t(blocks) * ADPCMCoder::kBlockSamples) : nullptr;
    if (!out) {
        m_output.deliver(frame, 0);
        return false;
    }
    for (int b = 0; b < blocks; ++b)
        m_coder->decodeBlock(frame->input + b * ADPCMCoder::kBlockBytes,
                             out + b * ADPCMCoder::kBlockSamples);
    m_output.deliver(frame, blocks * ADPCMCoder::kBlockSamples * 2);
    return true;
}

bool CAdpcmDecoder::encode(AUDIOFRAME *frame)
{
    if (frame)
        m_output.deliver(frame, 0);
    return true;
}

bool CAdpcmDecoder::close()
{
    m_coder.reset();
    return true;
}
