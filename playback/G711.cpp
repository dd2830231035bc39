#include "G711.h"

namespace g711 {

namespace {
constexpr int kUlawBias = 0x84;     // added before the segment search (in 16-bit units)
constexpr int kUlawClip14 = 8159;   // largest 14-bit magnitude that still fits a code

// Index of the first segment whose upper end is at or above value (8 when none).
int segmentOf(int value, int firstEnd)
{
    int seg = 0;
    for (int end = firstEnd; seg < 8 && value > end; end = end * 2 + 1)
        ++seg;
    return seg;
}
} // namespace

int16_t alawToLinear(uint8_t code)
{
    const int a = code ^ 0x55;  // even bits are sent inverted
    const int mantissa = a & 0x0F;
    const int segment = (a >> 4) & 0x07;
    int magnitude = (mantissa << 4) + 8;  // middle of the quantisation step
    if (segment > 0)
        magnitude = (magnitude + 0x100) << (segment - 1);
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

int16_t ulawToLinear(uint8_t code)
{
    const int u = ~code & 0xFF;  // all bits are sent inverted
    const int mantissa = u & 0x0F;
    const int segment = (u >> 4) & 0x07;
    const int magnitude = (((mantissa << 3) + kUlawBias) << segment) - kUlawBias;
    return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

uint8_t linearToAlaw(int16_t sample)
{
    int value = sample >> 3;  // 13-bit range
    int mask = 0xD5;          // sign bit set for positive values, even bits inverted
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    const int segment = segmentOf(value, 0x1F);
    if (segment >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    const int shift = segment < 2 ? 1 : segment;
    return static_cast<uint8_t>(((segment << 4) | ((value >> shift) & 0x0F)) ^ mask);
}

uint8_t linearToUlaw(int16_t sample)
{
    int value = sample >> 2;  // 14-bit range
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kUlawClip14)
        value = kUlawClip14;
    value += kUlawBias >> 2;
    const int segment = segmentOf(value, 0x3F);
    if (segment >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    return static_cast<uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0x0F)) ^ mask);
}

} // namespace g711
