#pragma once
// ITU-T G.726 ADPCM decoder for 3-bit codes (24 kbit/s, the rate G.723
// defined), with linear output. Fixed-point arithmetic of the
// Recommendation's block descriptions, bit for bit as Sun's reference G.72x
// code (the one SoX ships) decodes.

#include <cstdint>

class G726Decoder
{
public:
    G726Decoder() { reset(); }

    void reset();
    // Decodes one 3-bit code (higher bits ignored) to the reconstructed
    // signal, 14-bit range.
    int decode(int code);

private:
    // The Recommendation's 11-bit floating format: sign, 4-bit exponent,
    // 6-bit mantissa.
    struct Float11
    {
        int sign = 0;
        int exponent = 0;
        int mantissa = 32;
    };

    static Float11 toFloat(int sign, int magnitude);
    static int fmult(int coefficient, const Float11 &value);
    int scaleFactor() const;
    void update(int code, int y, int dq, int dqSign, int sr, int dqsez);

    int m_yu = 0;    // fast (unlocked) scale factor
    int m_yl = 0;    // slow (locked) scale factor, 6 more fraction bits
    int m_dms = 0;   // short-term average of F(I)
    int m_dml = 0;   // long-term average of F(I)
    int m_ap = 0;    // speed control
    int m_a[2] = {};  // pole coefficients a1, a2
    int m_b[6] = {};  // zero coefficients b1..b6
    int m_pk[2] = {}; // signs of the last two partial reconstructions
    Float11 m_dq[6];  // last six quantized differences
    Float11 m_sr[2];  // last two reconstructed signals
    int m_td = 0;    // tone detected
};
