#pragma once
// State of one DVI4 (IMA reference) ADPCM coder: predicted value and step index.

#include <cstdint>

class ACodecAdpcmHiCore
{
public:
    void init() { setState(0, 0); }
    // An index outside 0..88 is clamped.
    void setState(int16_t predicted, int stepIndex);

    int16_t predicted() const { return m_predicted; }
    int stepIndex() const { return m_stepIndex; }

    // Applies one 4-bit code and returns the new sample.
    int16_t decode(int code);
    // Returns the 4-bit code for `sample` and moves the state as decode would.
    int encode(int16_t sample);

private:
    int16_t m_predicted = 0;
    int m_stepIndex = 0;
};
