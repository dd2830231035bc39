#include "G726Decoder.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Tables of the 24 kbit/s quantiser, indexed by the 3-bit code. Codes 0 and
// 7 both mean a zero difference (7 with a negative sign).
constexpr int kDqln[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};  // log2|dq| - y, 1/128 units
constexpr int kW[8] = {-4, 30, 137, 582, 582, 137, 30, -4};            // scale factor multipliers, 1/16 units
constexpr int kF[8] = {0, 1, 2, 7, 7, 2, 1, 0};                        // transition weights

// Number of significant bits of a non-negative value (0 for 0).
int bitLength(int value)
{
    return value > 0 ? 32 - __builtin_clz(static_cast<unsigned>(value)) : 0;
}

// Wraps to 16-bit two's complement, as the Recommendation's registers do.
int wrap16(int value)
{
    value &= 0xFFFF;
    return value >= 0x8000 ? value - 0x10000 : value;
}

} // namespace

void G726Decoder::reset()
{
    m_yu = 544;
    m_yl = 34816;
    m_dms = 0;
    m_dml = 0;
    m_ap = 0;
    std::fill(std::begin(m_a), std::end(m_a), 0);
    std::fill(std::begin(m_b), std::end(m_b), 0);
    std::fill(std::begin(m_pk), std::end(m_pk), 0);
    std::fill(std::begin(m_dq), std::end(m_dq), Float11{});
    std::fill(std::begin(m_sr), std::end(m_sr), Float11{});
    m_td = 0;
}

G726Decoder::Float11 G726Decoder::toFloat(int sign, int magnitude)
{
    Float11 f;
    f.sign = sign ? 1 : 0;
    f.exponent = bitLength(magnitude);
    f.mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> f.exponent;
    return f;
}

// Product of a predictor coefficient (16-bit, 14 fraction bits) and a
// delayed signal in floating format.
int G726Decoder::fmult(int coefficient, const Float11 &value)
{
    const int scaled = coefficient >> 2;
    const int magnitude = scaled >= 0 ? scaled : (-scaled) & 8191;
    // A coefficient that rounds to zero multiplies as the smallest one
    // (exponent 1), as Sun's reference G.72x code does; decoders that take
    // exponent 0 drift from it by one step now and then.
    const int exponent = magnitude == 0 ? 1 : bitLength(magnitude);
    const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;

    const int productExponent = exponent + value.exponent;
    const int productMantissa = (mantissa * value.mantissa + 48) >> 4;
    const int productMagnitude = productExponent <= 26
        ? (productMantissa << 7) >> (26 - productExponent)
        : ((productMantissa << 7) << (productExponent - 26)) & 32767;
    return ((coefficient < 0 ? 1 : 0) ^ value.sign) ? -productMagnitude : productMagnitude;
}

// Mix of the fast and slow scale factors by the speed control.
int G726Decoder::scaleFactor() const
{
    const int al = m_ap >= 256 ? 64 : m_ap >> 2;
    const int slow = m_yl >> 6;
    const int dif = m_yu - slow;
    const int prod = dif >= 0 ? (dif * al) >> 6 : -((-dif * al) >> 6);
    return slow + prod;
}

int G726Decoder::decode(int code)
{
    code &= 7;

    int sezi = 0;
    for (int i = 0; i < 6; ++i)
        sezi += fmult(m_b[i], m_dq[i]);
    sezi = wrap16(sezi);
    const int sez = sezi >> 1;
    const int sei = wrap16(sezi + fmult(m_a[0], m_sr[0]) + fmult(m_a[1], m_sr[1]));
    const int se = sei >> 1;

    const int y = scaleFactor();

    // Inverse quantiser: log-domain value plus scale, then antilog.
    const int dqSign = (code & 4) ? 1 : 0;
    const int dql = kDqln[code] + (y >> 2);
    int dq = 0;
    if (dql >= 0) {
        const int dex = (dql >> 7) & 15;
        const int dqt = 128 + (dql & 127);
        dq = (dqt << 7) >> (14 - dex);
    }
    const int dqi = dqSign ? -dq : dq;

    const int sr = wrap16(se + dqi);
    const int dqsez = wrap16(dqi + sez);
    update(code, y, dq, dqSign, sr, dqsez);
    return sr;
}

void G726Decoder::update(int code, int y, int dq, int dqSign, int sr, int dqsez)
{
    // A large difference while a tone is present means a transition of a
    // modem signal: the predictor starts over.
    const int ylint = m_yl >> 15;
    const int ylfrac = (m_yl >> 10) & 31;
    const int thr = ylint > 9 ? 31 << 10 : (32 + ylfrac) << ylint;
    const int dqthr = (thr + (thr >> 1)) >> 1;
    const bool transition = m_td == 1 && dq > dqthr;

    // Scale factor adaptation.
    m_yu = std::clamp(y + ((kW[code] * 32 - y) >> 5), 544, 5120);
    m_yl = (m_yl + m_yu + ((-m_yl) >> 6)) & 0x7FFFF;

    // Predictor coefficients.
    const int pk0 = dqsez < 0 ? 1 : 0;
    const bool sigpk = dqsez == 0;
    int a2p = 0;
    if (transition) {
        std::fill(std::begin(m_a), std::end(m_a), 0);
        std::fill(std::begin(m_b), std::end(m_b), 0);
    } else {
        const int pks1 = pk0 ^ m_pk[0];
        const int pks2 = pk0 ^ m_pk[1];

        int a2t = m_a[1] - (m_a[1] >> 7);
        if (!sigpk) {
            const int fa1 = std::clamp(m_a[0], -8191, 8191) * 4;
            const int fa = pks1 ? fa1 : -fa1;
            a2t += ((pks2 ? -16384 : 16384) + fa) >> 7;
        }
        a2p = std::clamp(a2t, -12288, 12288);

        int a1t = m_a[0] - (m_a[0] >> 8);
        if (!sigpk)
            a1t += pks1 ? -192 : 192;
        const int a1ul = 15360 - a2p;
        m_a[0] = std::clamp(a1t, -a1ul, a1ul);
        m_a[1] = a2p;

        for (int i = 0; i < 6; ++i) {
            int b = m_b[i] - (m_b[i] >> 8);
            if (dq != 0)
                b += (dqSign ^ m_dq[i].sign) ? -128 : 128;
            m_b[i] = wrap16(b);
        }
    }
    const int tdp = a2p < -11776 ? 1 : 0;

    // Adaptation speed control.
    const int fi = kF[code];
    m_dms += ((fi << 9) - m_dms) >> 5;
    m_dml += ((fi << 11) - m_dml) >> 7;
    const bool fast = y < 1536 || tdp == 1 || std::abs((m_dms << 2) - m_dml) >= (m_dml >> 3);
    m_ap = transition ? 256 : m_ap + (((fast ? 512 : 0) - m_ap) >> 4);
    m_td = transition ? 0 : tdp;

    for (int i = 5; i > 0; --i)
        m_dq[i] = m_dq[i - 1];
    m_dq[0] = toFloat(dqSign, dq);
    m_sr[1] = m_sr[0];
    m_sr[0] = toFloat(sr < 0 ? 1 : 0, std::abs(sr) & 32767);
    m_pk[1] = m_pk[0];
    m_pk[0] = pk0;
}
