/*
 * Turns a thermal frame of 16-bit counts into an RGBA picture and reports its hottest, coldest and
 * mean temperature in Celsius. convert unpacks the payload and hands it to render, which asks
 * measure for the extremes and then stretches the counts between them over a 256-colour palette.
 * The object owns one picture buffer, reused from frame to frame and replaced when the requested
 * size changes. A frame that measure refuses is not drawn, so the buffer keeps its former
 * contents.
 */
#include "OCThermalImaging.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Indices must rise strictly from 0 to 255: equal neighbours would make the span zero, and rows
// outside the anchors would stay black.
struct Anchor {
    int index;
    uint8_t red, green, blue;
};

// Dark blue through blue, green, yellow, orange and red to pink and a pale
// near-white; the rows between anchors run linearly.
constexpr Anchor kAnchors[] = {
    {0, 1, 3, 74},       {16, 0, 28, 106},    {32, 0, 61, 154},    {48, 0, 88, 200},
    {64, 0, 113, 223},   {80, 8, 142, 172},   {96, 67, 171, 60},   {112, 146, 198, 6},
    {128, 212, 215, 3},  {144, 239, 206, 8},  {160, 253, 174, 19}, {176, 255, 118, 34},
    {192, 251, 33, 59},  {208, 247, 32, 83},  {224, 251, 101, 112}, {240, 255, 178, 155},
    {255, 255, 233, 208},
};

using Palette = std::array<std::array<uint8_t, 3>, 256>;

Palette buildPalette()
{
    Palette palette{};
    for (size_t a = 0; a + 1 < std::size(kAnchors); ++a) {
        const Anchor &from = kAnchors[a];
        const Anchor &to = kAnchors[a + 1];
        const int span = to.index - from.index;
        // The end is inclusive so that row 255 gets filled; inner anchors are computed twice with
        // the same result. Row 8 lies halfway between anchors 0 and 16 and becomes 1, 16, 90.
        for (int i = from.index; i <= to.index; ++i) {
            const double f = static_cast<double>(i - from.index) / span;
            auto mix = [f](uint8_t x, uint8_t y) {
                return static_cast<uint8_t>(std::lround(x + (y - x) * f));
            };
            palette[i] = {mix(from.red, to.red), mix(from.green, to.green),
                          mix(from.blue, to.blue)};
        }
    }
    return palette;
}

const Palette &palette()
{
    static const Palette table = buildPalette();
    return table;
}

bool inRange(double celsius)
{
    // Written so that a NaN (a raw value below the curve's pole) is refused too.
    return celsius > -15.0 && celsius < 190.0;
}

// Linear scale for high counts: 15000 gives 561.8, less 273 is 288.8, so about 28.9 degrees.
double linearCelsius(double raw)
{
    return (raw / 26.7 - 273.0) / 10.0;
}

} // namespace

OCThermalImaging::~OCThermalImaging()
{
    delete[] buffer;
}

void OCThermalImaging::setSize(int newWidth, int newHeight)
{
    // Pointers that convert gave out earlier become invalid here. A size of zero or less leaves
    // the buffer null.
    delete[] buffer;
    buffer = nullptr;
    width = newWidth;
    height = newHeight;
    if (newWidth > 0 && newHeight > 0)
        buffer = new uint8_t[static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4]();
}

bool OCThermalImaging::convert(const uint8_t *payload, int length, uint8_t **picture,
                               int newWidth, int newHeight, double *maxCelsius,
                               double *minCelsius, double *meanCelsius)
{
    bool ok = false;
    if (payload && length >= kFrameBytes) {
        if (newWidth != width || newHeight != height)
            setSize(newWidth, newHeight);
        // render writes 80 x 60 pixels whatever the declared size.
        const bool roomy = buffer
            && static_cast<long long>(width) * height >= kFrameWidth * kFrameHeight;
        if (roomy) {
            int16_t raw[kFrameWidth * kFrameHeight];
            // Counts arrive low byte first: 0x10, 0x27 is 10000. From 0x8000 up they turn
            // negative.
            for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
                raw[i] = static_cast<int16_t>(
                    static_cast<uint16_t>(payload[2 * i] | (payload[2 * i + 1] << 8)));
            }
            ok = render(raw, buffer, maxCelsius, minCelsius, meanCelsius);
        }
    }
    // Set on failure too: the caller may then get the previous picture, a blank one or null, so
    // the return value decides.
    if (picture)
        *picture = buffer;
    return ok;
}

bool OCThermalImaging::render(const int16_t *raw, uint8_t *target, double *maxCelsius,
                              double *minCelsius, double *meanCelsius)
{
    double rawMax = 0, rawMin = 0, rawMean = 0, hottest = 0, coldest = 0, mean = 0;
    if (!raw || !target
        || !measure(raw, kFrameWidth, kFrameHeight, &rawMax, &rawMin, &rawMean, &hottest,
                    &coldest, &mean))
        return false;
    // A flat frame has no range to divide by.
    if (rawMax == rawMin)
        return false;

    const Palette &colours = palette();
    const double range = rawMax - rawMin;
    // With extremes 8000 and 8200, a count of 8050 gives 63.75 and takes row 63.
    for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
        // Multiplying before dividing keeps rawMax exactly at 255.
        int index = static_cast<int>((raw[i] - rawMin) * 255.0 / range);
        index = index < 0 ? 0 : (index > 255 ? 255 : index);
        uint8_t *pixel = target + 4 * i;
        pixel[0] = colours[index][0];
        pixel[1] = colours[index][1];
        pixel[2] = colours[index][2];
        pixel[3] = kAlpha;
    }
    if (maxCelsius)
        *maxCelsius = hottest;
    if (minCelsius)
        *minCelsius = coldest;
    if (meanCelsius)
        *meanCelsius = mean;
    return true;
}

bool OCThermalImaging::measure(const int16_t *raw, int frameWidth, int frameHeight,
                               double *rawMax, double *rawMin, double *rawMean,
                               double *maxCelsius, double *minCelsius, double *meanCelsius)
{
    if (!raw || frameWidth <= 0 || frameHeight <= 0)
        return false;
    const int count = frameWidth * frameHeight;
    double largest = 0;
    double smallest = 50000;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const double v = raw[i];
        if (v > largest)
            largest = v;
        if (v < smallest)
            smallest = v;
        sum += v;
    }
    // Averaged as counts and converted afterwards; on the logarithmic curve this differs from the
    // mean of the pixels' temperatures.
    const double average = sum / count;

    double hottest, coldest, mean;
    // The first pixel picks the scale for the whole frame: the curve up to 10000, the linear one
    // above.
    if (raw[0] <= 10000) {
        hottest = toCelsius(largest, 0);
        coldest = toCelsius(smallest, 0);
        mean = toCelsius(average, 0);
    } else {
        hottest = linearCelsius(largest);
        coldest = linearCelsius(smallest);
        mean = linearCelsius(average);
    }
    // Outputs are written only after all three pass, so a refused frame leaves the caller's values
    // alone.
    if (!inRange(hottest) || !inRange(coldest) || !inRange(mean))
        return false;

    *rawMax = largest;
    *rawMin = smallest;
    *rawMean = average;
    *maxCelsius = hottest;
    *minCelsius = coldest;
    *meanCelsius = mean;
    return true;
}

double OCThermalImaging::toCelsius(double raw, int kind)
{
    if (!std::isfinite(raw))
        return std::numeric_limits<double>::quiet_NaN();
    // Truncated to an integer, then taken as the sensor's unsigned 16-bit count.
    const double whole = std::trunc(raw);
    // Clamped first because casting an out-of-range double to an integer is undefined.
    const long long clamped = whole < -2147483648.0 ? -2147483648LL
        : whole > 2147483647.0                      ? 2147483647LL
                                                    : static_cast<long long>(whole);
    const int r = static_cast<uint16_t>(static_cast<uint32_t>(clamped));
    switch (kind) {
    case 0: {
        // A count of 4000 gives t of about 103.9 and 307.5 kelvin, so 34.4 degrees. At 156 the
        // divisor is zero; infinity stands in and yields -273.15, which inRange refuses.
        const float t = r == 156 ? std::numeric_limits<float>::infinity()
                                 : 395653.0f / static_cast<float>(r - 156) + 1.0f;
        const float kelvin = static_cast<float>(1428.0 / std::log(static_cast<double>(t)));
        return static_cast<float>(kelvin - 273.15);
    }
    // Hundredths of a kelvin: 30000 gives 26.85 degrees.
    case 1:
        return static_cast<float>(r - 27315) / 100.0f;
    default:
        return 0.0;
    }
}

// The three bytes returned are red, green and blue, and stay valid because the table is static.
const uint8_t *OCThermalImaging::paletteEntry(int index)
{
    if (index < 0 || index > 255)
        return nullptr;
    return palette()[index].data();
}
