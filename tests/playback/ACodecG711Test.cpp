/*
 * Checks the A-law and mu-law codecs over their whole value range. All 256 codes are expanded and
 * compared with both FFmpeg and Python's audioop, and all 65536 samples are compressed and
 * compared with audioop. One table drives both tests and names each law as the codec factory,
 * FFmpeg and audioop know it. Fixed values and the open and close order are tested without outside
 * programs.
 */
#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"

namespace acodec_g711_test {

using namespace acodectest;

namespace {

QByteArray allCodes()
{
    QByteArray codes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        codes[i] = char(i);
    return codes;
}

// Sample i has the value i - 32768, from the lowest to the highest in order, so a position in the
// compressed output leads straight back to its sample.
QByteArray allSamples()
{
    Samples samples(65536);
    for (int i = 0; i < 65536; ++i)
        samples[size_t(i)] = static_cast<int16_t>(i - 32768);
    return toBytes(samples);
}

// Links one codec type to its FFmpeg input format and to the two audioop functions that serve as
// reference. Type 0 shares the mu-law names with type 5, so both are held to the same values.
struct LawCase
{
    const char *name;
    int type;
    const char *ffmpegFormat;
    const char *expand;    // audioop expansion
    const char *compress;  // audioop compression
};

const LawCase kLaws[] = {
    {"alaw", 4, "alaw", "alaw2lin", "lin2alaw"},
    {"ulaw", 5, "mulaw", "ulaw2lin", "lin2ulaw"},
    {"ulaw through FFmpeg", 0, "mulaw", "ulaw2lin", "lin2ulaw"},
};

} // namespace

TEST(ACodecG711, EveryCodeExpandsAsFfmpegAndAudioopDo)
{
    const QByteArray codes = allCodes();
    for (const auto &law : kLaws) {
        SCOPED_TRACE(law.name);
        const Decoded ours = decodeOnce(law.type, codes);
        ASSERT_TRUE(ours.ok);
        ASSERT_EQ(ours.outputLength, 512);

        // The codes are raw bytes without a file header, so FFmpeg has to be told the format, rate
        // and channel count.
        const Samples ffmpeg = toSamples(ffmpegToPcm({"-f", law.ffmpegFormat, "-ar", "8000", "-ac", "1"}, codes));
        const Samples python = toSamples(pythonAudioop(
            QStringLiteral("out.write(audioop.%1(data, 2))").arg(law.expand), codes));
        // Both sizes are asserted first because a failed program gives an empty result, which the
        // loop below would index out of range.
        ASSERT_EQ(ffmpeg.size(), 256u);
        ASSERT_EQ(python.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            SCOPED_TRACE(code);
            EXPECT_EQ(ours.samples[size_t(code)], ffmpeg[size_t(code)]);
            EXPECT_EQ(ours.samples[size_t(code)], python[size_t(code)]);
        }
    }
}

TEST(ACodecG711, KnownValues)
{
    // Mu-law has two codes for zero, 0xFF and 0x7F. A-law has none: its smallest values are 8 and
    // -8, so A-law silence is never exactly 0.
    const struct {
        int type;
        uint8_t code;
        int16_t sample;
    } cases[] = {
        {5, 0x00, -32124}, {5, 0xFF, 0}, {5, 0x80, 32124}, {5, 0x7F, 0},
        {4, 0xD5, 8},      {4, 0x55, -8}, {4, 0xAA, 32256}, {4, 0x2A, -32256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const Decoded d = decodeOnce(c.type, QByteArray(1, char(c.code)));
        ASSERT_EQ(d.samples.size(), 1u);
        EXPECT_EQ(d.samples[0], c.sample);
    }
}

TEST(ACodecG711, EverySampleCompressesAsAudioopDoes)
{
    const QByteArray samples = allSamples();
    for (const auto &law : kLaws) {
        if (law.type == 0)
            continue;  // the FFmpeg codec only decodes
        SCOPED_TRACE(law.name);
        IACodec *codec = nullptr;
        ASSERT_TRUE(createACodec(&codec, law.type));
        codec->open(law.type, 8, 8000, 1);
        // A trailing odd byte is not a sample.
        const QByteArray withOdd = samples + char(0x7F);
        AUDIOFRAME frame;
        frame.input = reinterpret_cast<const uint8_t *>(withOdd.constData());
        frame.inputLength = withOdd.size();
        ASSERT_TRUE(codec->encode(&frame));
        // The input is 131073 bytes long. Its 65536 whole samples give one code each, and the last
        // byte adds nothing.
        ASSERT_EQ(frame.outputLength, 65536);
        const QByteArray ours(reinterpret_cast<const char *>(frame.output), frame.outputLength);
        const QByteArray python = pythonAudioop(
            QStringLiteral("out.write(audioop.%1(data, 2))").arg(law.compress), samples);
        ASSERT_EQ(python.size(), 65536);
        // Stops at the first difference, since a wrong table could otherwise report thousands of
        // failures.
        for (int i = 0; i < 65536; ++i) {
            if (ours[i] != python[i]) {
                ADD_FAILURE() << "sample " << (i - 32768) << ": " << int(uint8_t(ours[i])) << " != "
                              << int(uint8_t(python[i]));
                break;
            }
        }
        codec->close();
        destroyACodec(&codec);
    }
}

TEST(ACodecG711, TableCodecRefusesBeforeOpenAndAfterClose)
{
    const uint8_t byte = 0xFF;
    IACodec *codec = nullptr;
    ASSERT_TRUE(createACodec(&codec, 5));
    // One frame serves all three calls. The successful decode leaves an output length of 2, so the
    // final check for 0 shows that a refused call resets the length as well.
    AUDIOFRAME frame;
    frame.input = &byte;
    frame.inputLength = 1;
    EXPECT_FALSE(codec->decode(&frame));
    EXPECT_EQ(frame.outputLength, 0);
    ASSERT_TRUE(codec->open(5, 8, 8000, 1));
    EXPECT_TRUE(codec->decode(&frame));
    EXPECT_EQ(frame.outputLength, 2);
    // close must take the codec back to refusing input, as before open, although the object still
    // exists.
    codec->close();
    EXPECT_FALSE(codec->decode(&frame));
    EXPECT_EQ(frame.outputLength, 0);
    destroyACodec(&codec);
}

} // namespace acodec_g711_test
