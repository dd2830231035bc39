/*
 * Exercises codec type 0, which decodes mu-law through FFmpeg, by varying the parameters given to
 * open and by sending packets of different sizes through one instance. A helper records the
 * results of open and decode separately, since a failed open does not always make decode fail. The
 * packet test takes the output of codec type 5 as its reference.
 */
#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"

namespace acodec_ffmpeg_test {

using namespace acodectest;

namespace {

// The -1 defaults match no expected value, so a codec that could not be created fails the
// comparisons and is not mistaken for one that gave no output.
struct FfmpegRun
{
    bool opened = false;
    bool decoded = false;
    int outputLength = -1;
    int gotFrame = -1;
};

FfmpegRun openAndDecode(int type, int sampleRate, int channels, const QByteArray &input)
{
    FfmpegRun run;
    IACodec *codec = nullptr;
    if (!createACodec(&codec, 0))
        return run;
    // The result is only recorded and decode runs regardless, because the table of cases also
    // states what decode does after a failed open.
    run.opened = codec->open(type, 8, sampleRate, channels);
    AUDIOFRAME frame;
    frame.input = reinterpret_cast<const uint8_t *>(input.constData());
    frame.inputLength = input.size();
    frame.outputLength = 99;
    run.decoded = codec->decode(&frame);
    run.outputLength = frame.outputLength;
    run.gotFrame = frame.gotFrame;
    codec->close();
    destroyACodec(&codec);
    return run;
}

} // namespace

TEST(ACodecFfmpeg, OpensOnlyForMulawWithUsableParameters)
{
    const QByteArray input = randomBytes(160, 2);
    // Each of the 160 input bytes becomes one 16-bit sample, 320 bytes in all. Stereo gives the
    // same total, since the two channels share the input bytes. Without channels, decode still
    // reports success but yields nothing.
    const struct {
        const char *name;
        int type, sampleRate, channels;
        bool opened, decoded;
        int outputLength;
    } cases[] = {
        {"mono", 0, 8000, 1, true, true, 320},
        {"stereo interleaved", 0, 16000, 2, true, true, 320},
        {"no channels: found but not opened", 0, 8000, 0, false, true, 0},
        {"another type: no decoder", 5, 8000, 1, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const FfmpegRun run = openAndDecode(c.type, c.sampleRate, c.channels, input);
        EXPECT_EQ(run.opened, c.opened);
        EXPECT_EQ(run.decoded, c.decoded);
        EXPECT_EQ(run.outputLength, c.outputLength);
        EXPECT_EQ(run.gotFrame, c.outputLength > 0 ? 1 : 0);
    }
}

TEST(ACodecFfmpeg, SuccessivePacketsDecodeIndependently)
{
    IACodec *codec = nullptr;
    ASSERT_TRUE(createACodec(&codec, 0));
    ASSERT_TRUE(codec->open(0, 8, 8000, 1));
    // The shorter packet comes second, so samples or a length left over from the first 400 bytes
    // would show up in the comparison.
    const QByteArray first = randomBytes(400, 1), second = randomBytes(80, 2);
    const Decoded table1 = decodeOnce(5, first), table2 = decodeOnce(5, second);
    for (const auto &[input, expected] : {std::make_pair(first, table1), std::make_pair(second, table2)}) {
        AUDIOFRAME frame;
        frame.input = reinterpret_cast<const uint8_t *>(input.constData());
        frame.inputLength = input.size();
        ASSERT_TRUE(codec->decode(&frame));
        EXPECT_EQ(toSamples(QByteArray(reinterpret_cast<const char *>(frame.output), frame.outputLength)),
                  expected.samples);
    }
    codec->close();
    destroyACodec(&codec);
}

} // namespace acodec_ffmpeg_test
