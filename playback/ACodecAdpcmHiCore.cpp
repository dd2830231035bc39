/*
 * Turns 4-bit codes into samples and back by tracking a predicted value and a step index. encode
 * finds a code and then runs decode on it, so both directions move the state through the same
 * arithmetic.
 */
#include "ACodecAdpcmHiCore.h"

#include "AdpcmTables.h"

void ACodecAdpcmHiCore::setState(int16_t predicted, int stepIndex)
{
    m_predicted = predicted;
    m_stepIndex = adpcm::clampIndex(stepIndex);
}

int16_t ACodecAdpcmHiCore::decode(int code)
{
    code &= 0x0F;
    const int step = adpcm::kStepTable[m_stepIndex];
    // With step 16, code 5 gives 2 + 16 + 4 = 22; this eighth of a step is added even for code 0.
    int diff = step >> 3;
    if (code & 4)
        diff += step;
    if (code & 2)
        diff += step >> 1;
    if (code & 1)
        diff += step >> 2;
    m_predicted = static_cast<int16_t>(
        adpcm::clampSample((code & 8) ? m_predicted - diff : m_predicted + diff));
    m_stepIndex = adpcm::clampIndex(m_stepIndex + adpcm::kIndexTable[code]);
    return m_predicted;
}

int ACodecAdpcmHiCore::encode(int16_t sample)
{
    int step = adpcm::kStepTable[m_stepIndex];
    int diff = sample - m_predicted;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // Successive approximation of diff * 4 / step, three bits.
    if (diff >= step) {
        // With step 16, a difference of 20 sets this bit and leaves 4, which fails against 8 and
        // passes against 4: code 5.
        code |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step)
        code |= 1;
    // The decoder's own arithmetic keeps both sides in step.
    decode(code);
    return code;
}
