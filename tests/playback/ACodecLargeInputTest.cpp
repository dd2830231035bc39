#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"

#include <vector>

namespace acodec_large_input_test {

using namespace acodectest;

namespace {

constexpr int kLarge = 4 * 1024 * 1024;

const QByteArray &largeInput()
{
    static const QByteArray data = randomBytes(kLarge + 1, 21);
    return data;
}

// Samples each codec yields for an input length.
int64_t expectedSamples(int type, int length)
{
    switch (type) {
    case 0: case 4: case 5: return length;
    case 1: return int64_t(length) * 8 / 3;
    case 2: return length / 104 * 201;
    case 3: return length % 168 == 0 ? length / 168 * 320 : 0;
    }
    return -1;
}

class ACodecLargeInput : public testing::TestWithParam<int>
{
};

} // namespace

// A unit of a recording may claim up to 4 MiB of payload: the codec must
// size its output from the input. Run under AddressSanitizer to see overruns.
TEST_P(ACodecLargeInput, OversizedAndOddLengthsStayWithinBounds)
{
    const int type = GetParam();
    IACodec *codec = nullptr;
    ASSERT_TRUE(createACodec(&codec, type));
    ASSERT_TRUE(codec->open(type, 8, 8000, 1));
    // Small blocks first, then a large one, then small again: the output
    // buffer grows and is reused. The block codecs also get a large input
    // of whole units (plus a partial block for IMA).
    std::vector<int> lengths{1, 3, 101, kLarge + 1};
    if (type == 2)
        lengths.push_back(104 * 40329 + 103);
    if (type == 3)
        lengths.push_back(168 * 24966);
    lengths.insert(lengths.end(), {7, 168});
    for (int length : lengths) {
        SCOPED_TRACE(length);
        AUDIOFRAME frame;
        frame.input = reinterpret_cast<const uint8_t *>(largeInput().constData());
        frame.inputLength = length;
        const bool ok = codec->decode(&frame);
        const int64_t samples = expectedSamples(type, length);
        EXPECT_EQ(ok, samples > 0);
        ASSERT_EQ(frame.outputLength, samples * 2);
        if (samples > 0) {
            // Read both ends of the output.
            const volatile uint8_t first = frame.output[0];
            const volatile uint8_t last = frame.output[frame.outputLength - 1];
            (void)first;
            (void)last;
        }
    }
    codec->close();
    destroyACodec(&codec);
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, ACodecLargeInput, testing::Range(0, 6));

} // namespace acodec_large_input_test
