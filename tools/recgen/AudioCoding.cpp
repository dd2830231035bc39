// Audio coders for the recordings: G.711 (ITU-T tables as computed by the
// classic segment search) and IMA/DVI4 ADPCM.
#include "RecGen.h"

#include <cmath>

namespace recgen {
namespace {

// Codes 16-bit samples as A-law, mu-law or IMA/DVI4 ADPCM, and generates the sine tones that can
// feed them. The two G.711 coders reduce the sample to a magnitude, look up its segment and pack
// that with four bits of detail under a sign-dependent mask. The ADPCM coder keeps its prediction
// and step index in a Dvi4State, so the frames of one stream must be coded in order with the same
// state.
int segment(int value, const int *ends)
{
    for (int i = 0; i < 8; ++i)
        if (value <= ends[i])
            return i;
    return 8;
}

const int kStepTable[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
    50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230,
    253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963,
    1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327,
    3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442,
    11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767};
// Indexed by the whole code, sign bit included, so both halves are equal: small differences lower
// the step index by one, large ones raise it by up to 8.
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

quint8 linearToALaw(qint16 sample)
{
    static const int ends[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int pcm = sample >> 3; // 13-bit range
    int mask;
    if (pcm >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // The extra -1 maps -1 to 0 and -4096 to 4095, which keeps the lowest sample within the
        // last segment.
        pcm = -pcm - 1;
    }
    const int seg = segment(pcm, ends);
    if (seg >= 8)
        return quint8(0x7F ^ mask);
    int value = seg << 4;
    // Segments 0 and 1 share a shift of 1. Sample 1000 gives pcm 125, segment 2 and detail 15, so
    // 0x2F, which the mask turns into 0xFA.
    value |= (seg < 2 ? (pcm >> 1) : (pcm >> seg)) & 0x0F;
    return quint8(value ^ mask);
}

quint8 linearToMuLaw(qint16 sample)
{
    static const int ends[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    int pcm = sample >> 2; // 14-bit range
    int mask;
    if (pcm < 0) {
        pcm = -pcm;
        mask = 0x7F;
    } else {
        mask = 0xFF;
    }
    if (pcm > 8159)
        pcm = 8159;
    // The bias of 33 puts even a zero sample at the start of segment 0's detail range, so silence
    // codes as 0xFF. A clipped 8159 becomes 8192, beyond the last end, and takes the largest code
    // below.
    pcm += 0x84 >> 2;
    const int seg = segment(pcm, ends);
    if (seg >= 8)
        return quint8(0x7F ^ mask);
    const int value = (seg << 4) | ((pcm >> (seg + 1)) & 0x0F);
    return quint8(value ^ mask);
}

QByteArray dvi4Codes(const QVector<qint16> &samples, Dvi4State &state)
{
    QByteArray out;
    out.reserve((samples.size() + 1) / 2);
    int predicted = state.predicted;
    int index = state.index;
    int pending = -1;
    for (qint16 sample : samples) {
        int step = kStepTable[index];
        int diff = sample - predicted;
        int sign = 0;
        if (diff < 0) {
            sign = 8;
            diff = -diff;
        }
        int code = 0;
        // delta repeats the decoder's reconstruction, so predicted follows what a decoder will
        // hold and rounding errors do not pile up. From a zero state, sample 10 meets step 7: code
        // 6, delta 7 + 3, predicted 10, index 6.
        int delta = step >> 3;
        if (diff >= step) {
            code = 4;
            diff -= step;
            delta += step;
        }
        step >>= 1;
        if (diff >= step) {
            code |= 2;
            diff -= step;
            delta += step;
        }
        step >>= 1;
        if (diff >= step) {
            code |= 1;
            delta += step;
        }
        predicted += sign ? -delta : delta;
        if (predicted > 32767)
            predicted = 32767;
        else if (predicted < -32768)
            predicted = -32768;
        code |= sign;
        index += kIndexTable[code];
        if (index < 0)
            index = 0;
        else if (index > 88)
            index = 88;
        if (pending < 0) {
            pending = code << 4;
        } else {
            out.append(char(pending | code));
            pending = -1;
        }
    }
    // With an odd number of samples the last code sits in the high nibble and the low one stays
    // zero.
    if (pending >= 0)
        out.append(char(pending));
    state.predicted = predicted;
    state.index = index;
    return out;
}

QByteArray dvi4Frame(const QVector<qint16> &samples, Dvi4State &state)
{
    QByteArray frame;
    frame.append("\x00\x01\x52\x00", 4);
    // The header carries the state before this frame's samples, low byte first, so it must be
    // written before dvi4Codes() advances it.
    frame.append(char(state.predicted & 0xff));
    frame.append(char((state.predicted >> 8) & 0xff));
    frame.append(char(state.index));
    frame.append('\0');
    frame.append(dvi4Codes(samples, state));
    return frame;
}

QVector<qint16> toneSamples(int sampleRate, int toneHz, qint64 firstSample, int count)
{
    QVector<qint16> out(count);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < count; ++i) {
        // Numbered from the start of the tone, so consecutive blocks join without a jump in phase.
        const qint64 n = firstSample + i;
        // Phase from an exact integer remainder keeps long runs deterministic.
        const double phase = double((n * toneHz) % sampleRate) / sampleRate;
        out[i] = qint16(std::lround(8000.0 * std::sin(2.0 * pi * phase)));
    }
    return out;
}

} // namespace recgen
