// Expected temperatures were worked out independently in Python, with the
// sensor curve evaluated in single precision step by step.

#include "OCThermalImaging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace thermal_imaging_test {

namespace {

// The tests take a frame to be 80 by 60 values, 4800 in all. A payload needs two bytes for each
// value, a converted picture four bytes for each pixel.
constexpr int kPixels = OCThermalImaging::kFrameWidth * OCThermalImaging::kFrameHeight;

// A frame whose every value is base, except value `hot` at index 1.
std::vector<int16_t> frame(int16_t base, int16_t hot)
{
    // Index 0 keeps base because measure() picks the curve by the first value; putting hot there
    // would switch the curve as well as move the extreme.
    std::vector<int16_t> values(kPixels, base);
    values[1] = hot;
    return values;
}

// Writes each value low byte first: 3000 is 0x0BB8 and becomes B8, 0B. Going through the unsigned
// type keeps a sign bit out of the shifted high byte.
std::vector<uint8_t> payloadOf(const std::vector<int16_t> &values)
{
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        const uint16_t u = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(u & 0xff));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    return bytes;
}

TEST(ThermalImaging, ToCelsiusKinds)
{
    // Kind 1 reads raw as hundredths of a kelvin: 29815 / 100 - 273.15 = 25.0. Kind 0 is the
    // logarithmic curve, which drops the fraction of raw first, so 3000.9 gives the same as 3000.
    // Kind 7 is neither and gives plain 0.0.
    struct {
        double raw;
        int kind;
        double celsius;
    } cases[] = {
        {29815, 1, 25.0},  {27315, 1, 0.0},  {26315, 1, -10.0},
        {3000, 0, 15.773279190063477}, {3255, 0, 20.8428897857666},
        {4000, 0, 34.36388397216797},  {3000.9, 0, 15.773279190063477}, // truncated first
        {3000, 7, 0.0},
    };
    for (const auto &c : cases) {
        // Single precision moves in steps of about 2e-6 to 4e-6 between 16 and 64 degrees, so the
        // tolerance allows a few rounding steps but not a neighbouring raw value.
        EXPECT_NEAR(OCThermalImaging::toCelsius(c.raw, c.kind), c.celsius, 1e-5)
            << c.raw << " kind " << c.kind;
    }
}

TEST(ThermalImaging, MeasureChoosesCurveByFirstValue)
{
    // The expected means show how each curve treats a fraction. The raw mean 3000.05 is cut to
    // 3000 on the logarithmic curve, so meanC equals minC; on the linear one 12000.42 keeps its
    // fraction and ends slightly above minC.
    struct {
        int16_t base, hot;
        double maxC, minC, meanC;
    } cases[] = {
        // First value 10000 or less: the logarithmic curve for all three.
        {3000, 3255, 20.8428897857666, 15.773279190063477, 15.773279190063477},
        // Above: the linear one.
        {12000, 14000, 25.13445692883895, 17.643820224719104, 17.645380774032457},
    };
    for (const auto &c : cases) {
        const auto values = frame(c.base, c.hot);
        double rawMax = 0, rawMin = 0, rawMean = 0, maxC = 0, minC = 0, meanC = 0;
        ASSERT_TRUE(OCThermalImaging::measure(values.data(), 80, 60, &rawMax, &rawMin, &rawMean,
                                              &maxC, &minC, &meanC));
        EXPECT_EQ(rawMax, c.hot);
        EXPECT_EQ(rawMin, c.base);
        // The raw mean itself is not truncated, whichever curve follows: (3000 * 4799 + 3255) /
        // 4800 = 3000.053125.
        EXPECT_DOUBLE_EQ(rawMean, (c.base * (kPixels - 1.0) + c.hot) / kPixels);
        EXPECT_NEAR(maxC, c.maxC, 1e-5);
        EXPECT_NEAR(minC, c.minC, 1e-5);
        EXPECT_NEAR(meanC, c.meanC, 1e-5);
    }
}

TEST(ThermalImaging, PaletteAnchorsAndExtremes)
{
    // Values base .. base+255 map one to one onto the palette.
    std::vector<int16_t> values(kPixels);
    // The span is exactly 255, so a value minus 3000 is its palette index. Pixels 0 to 255 show
    // entries 0 to 255 in order, which lets the anchors below use one number for both.
    for (int i = 0; i < kPixels; ++i)
        values[i] = static_cast<int16_t>(3000 + i % 256);
    const auto payload = payloadOf(values);

    OCThermalImaging thermal;
    thermal.setSize(80, 60);
    uint8_t *picture = nullptr;
    double maxC = 0, minC = 0, meanC = 0;
    ASSERT_TRUE(thermal.convert(payload.data(), static_cast<int>(payload.size()), &picture, 80, 60,
                                &maxC, &minC, &meanC));
    // The picture is the object's own buffer, not a fresh one. A test that converts again with the
    // same object has to copy the pixels first if it wants to compare them.
    ASSERT_EQ(picture, thermal.pixels());

    struct {
        int index;
        int red, green, blue;
    } anchors[] = {
        {0, 1, 3, 74},       {16, 0, 28, 106},    {32, 0, 61, 154},     {48, 0, 88, 200},
        {64, 0, 113, 223},   {80, 8, 142, 172},   {96, 67, 171, 60},    {112, 146, 198, 6},
        {128, 212, 215, 3},  {144, 239, 206, 8},  {160, 253, 174, 19},  {176, 255, 118, 34},
        {192, 251, 33, 59},  {208, 247, 32, 83},  {224, 251, 101, 112}, {240, 255, 178, 155},
        {255, 255, 233, 208},
    };
    for (const auto &a : anchors) {
        const uint8_t *pixel = picture + 4 * a.index;
        EXPECT_EQ(pixel[0], a.red) << "index " << a.index;
        EXPECT_EQ(pixel[1], a.green) << "index " << a.index;
        EXPECT_EQ(pixel[2], a.blue) << "index " << a.index;
    }
    for (int i = 0; i < kPixels; ++i)
        ASSERT_EQ(picture[4 * i + 3], OCThermalImaging::kAlpha) << "pixel " << i;
    // Rows between anchors run between their neighbours.
    for (int i = 0; i < 255; ++i) {
        // The bytes widen to int before the subtraction, so a falling channel gives a negative
        // difference for abs and does not wrap.
        const uint8_t *a = OCThermalImaging::paletteEntry(i);
        const uint8_t *b = OCThermalImaging::paletteEntry(i + 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(a[c] - b[c]), 16) << "entry " << i;
    }
    EXPECT_NEAR(maxC, 20.8428897857666, 1e-5);
    EXPECT_NEAR(minC, 15.773279190063477, 1e-5);
}

// The span is 100, so each count is worth 2.55 entries. A factor cut to the whole number 2 would
// stop the hottest value at entry 200.
TEST(ThermalImaging, HottestAndColdestWithUnevenRange)
{
    // A range that 255 does not divide: the hottest value still reaches 255.
    std::vector<int16_t> values(kPixels, 3100);
    values[7] = 3000;
    values[9] = 3007;
    const auto payload = payloadOf(values);
    OCThermalImaging thermal;
    uint8_t *picture = nullptr;
    double maxC, minC, meanC;
    ASSERT_TRUE(thermal.convert(payload.data(), static_cast<int>(payload.size()), &picture, 80, 60,
                                &maxC, &minC, &meanC));
    // Only three bytes are compared because the fourth byte of a pixel is the alpha, which is not
    // part of the palette colour.
    EXPECT_EQ(0, std::memcmp(picture + 4 * 7, OCThermalImaging::paletteEntry(0), 3));
    EXPECT_EQ(0, std::memcmp(picture + 4 * 0, OCThermalImaging::paletteEntry(255), 3));
}

TEST(ThermalImaging, RefusedFramesLeaveBufferAndOutputsUntouched)
{
    OCThermalImaging thermal;
    uint8_t *picture = nullptr;
    double maxC = 1, minC = 2, meanC = 3;
    const auto good = payloadOf(frame(3000, 3255));
    ASSERT_TRUE(thermal.convert(good.data(), static_cast<int>(good.size()), &picture, 80, 60,
                                &maxC, &minC, &meanC));
    // A copy, since the pointer leads into the buffer that the refused conversions below must not
    // change.
    const std::vector<uint8_t> before(picture, picture + kPixels * 4);

    std::vector<int16_t> linearTooCold = frame(12000, 14000);
    linearTooCold[5] = 1000; // -23.6 degrees on the linear curve
    // Each case keeps the first value that selects its curve and spoils the rest. Equal values
    // leave no span to spread over the palette. Below the pole the logarithm yields NaN, which
    // compares false with both limits, so a range check has to be written to refuse it.
    struct {
        const char *why;
        std::vector<int16_t> values;
    } cases[] = {
        {"all equal", frame(3000, 3000)},
        {"too cold, linear", linearTooCold},
        {"too cold, logarithmic", frame(3000, 200)},   // -116 degrees
        {"too hot, logarithmic", frame(3000, 20000)},  // 196 degrees
        {"below the curve's pole", frame(3000, 100)},  // logarithm of a negative number
        {"at the curve's pole", frame(3000, 156)},
    };
    for (const auto &c : cases) {
        const auto payload = payloadOf(c.values);
        double mx = 1, mn = 2, me = 3;
        uint8_t *out = nullptr;
        EXPECT_FALSE(thermal.convert(payload.data(), static_cast<int>(payload.size()), &out, 80,
                                     60, &mx, &mn, &me))
            << c.why;
        // Even a refusal hands out the buffer: out starts as null and must come back as the
        // earlier picture. Only the pixels and the three temperatures stay as they were.
        EXPECT_EQ(out, picture) << c.why;
        EXPECT_EQ(std::vector<uint8_t>(out, out + kPixels * 4), before) << c.why;
        EXPECT_EQ(mx, 1) << c.why;
        EXPECT_EQ(mn, 2) << c.why;
        EXPECT_EQ(me, 3) << c.why;
    }
}

TEST(ThermalImaging, ShortPayloadOrSmallBufferIsRefused)
{
    OCThermalImaging thermal;
    uint8_t *picture = nullptr;
    double maxC, minC, meanC;
    const auto good = payloadOf(frame(3000, 3255));
    ASSERT_TRUE(thermal.convert(good.data(), static_cast<int>(good.size()), &picture, 80, 60,
                                &maxC, &minC, &meanC));
    const std::vector<uint8_t> before(picture, picture + kPixels * 4);

    const auto other = payloadOf(frame(3000, 4000));
    // One byte short is refused just like an empty payload; no partial picture is made.
    for (int length : {0, 1, OCThermalImaging::kFrameBytes - 1}) {
        EXPECT_FALSE(thermal.convert(other.data(), length, &picture, 80, 60, &maxC, &minC, &meanC));
        EXPECT_EQ(std::vector<uint8_t>(picture, picture + kPixels * 4), before);
    }
    // The length is a full frame here, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(thermal.convert(nullptr, OCThermalImaging::kFrameBytes, &picture, 80, 60, &maxC,
                                 &minC, &meanC));

    // A declared size too small for the 80 x 60 picture is refused, not overrun.
    for (auto size : {std::make_pair(40, 30), std::make_pair(0, 0), std::make_pair(-80, 60)}) {
        EXPECT_FALSE(thermal.convert(good.data(), static_cast<int>(good.size()), &picture,
                                     size.first, size.second, &maxC, &minC, &meanC))
            << size.first << "x" << size.second;
    }
    // A larger declared size holds the picture in its first 80 x 60 pixels.
    ASSERT_TRUE(thermal.convert(good.data(), static_cast<int>(good.size()), &picture, 160, 120,
                                &maxC, &minC, &meanC));
    // The comparison runs over 19200 consecutive bytes, so the rows stay packed at 80 pixels and
    // are not spread out to the declared width of 160.
    EXPECT_EQ(std::vector<uint8_t>(picture, picture + kPixels * 4), before);
}

} // namespace

} // namespace thermal_imaging_test
