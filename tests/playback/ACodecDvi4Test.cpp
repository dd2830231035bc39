/*
 * Checks codec type 3 in both directions against Python's audioop module. Decoder input is built
 * from frames with chosen headers and seeded random codes, and the same bytes go through the codec
 * and a Python script. The encoder is fed a tone frame by frame and must match Python's output
 * byte for byte, headers included. Its frames are then decoded again to compare the result with
 * the tone. Two tables of lengths fix what happens to partial input.
 */
#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"

#include <QtEndian>

#include <random>

namespace acodec_dvi4_test {

using namespace acodectest;

namespace {

// 4 bytes of frame header, 4 of block header and 160 of codes. Each code byte holds two 4-bit
// codes, which gives the 320 samples.
constexpr int kFrame = 168;
constexpr int kFrameSamples = 320;

// A frame with a junk frame header (the decoder must skip it), the given
// block header and random codes.
QByteArray dvi4Frame(int16_t value, uint8_t stepIndex, uint32_t seed)
{
    QByteArray frame = randomBytes(kFrame, seed);
    qToLittleEndian<qint16>(value, frame.data() + 4);
    frame[6] = char(stepIndex);
    frame[7] = 0;
    return frame;
}

// Python's decoder run frame by frame, each from its own block header.
const char *kAudioopFrames =
    "for i in range(0, len(data), 168):\n"
    "    value, index = struct.unpack_from('<hB', data, i + 4)\n"
    "    out.write(audioop.adpcm2lin(data[i + 8:i + 168], 2, (value, min(index, 88)))[0])\n";

// Keeps one codec open from construction to destruction, so successive encode calls continue from
// the state the previous one left.
struct Encoder
{
    IACodec *codec = nullptr;
    Encoder() { createACodec(&codec, 3); codec->open(3, 4, 8000, 1); }
    ~Encoder() { codec->close(); destroyACodec(&codec); }
    QByteArray encode(const QByteArray &pcm)
    {
        AUDIOFRAME frame;
        frame.input = reinterpret_cast<const uint8_t *>(pcm.constData());
        frame.inputLength = pcm.size();
        // A refused input and an empty output both come back as an empty array, so a size of 0 in
        // the tests covers either.
        if (!codec->encode(&frame))
            return {};
        // This constructor copies the bytes, so the result stays valid after the next encode and
        // after the codec is destroyed.
        return QByteArray(reinterpret_cast<const char *>(frame.output), frame.outputLength);
    }
};

} // namespace

TEST(ACodecDvi4, FramesDecodeBitExactlyAsAudioop)
{
    // Indices 200 and 89 lie past the last step, 88. The Python script limits them with min(index,
    // 88), so the codec has to do the same to match.
    const struct {
        int16_t value;
        uint8_t index;
    } headers[] = {{0, 0}, {32767, 88}, {-32768, 88}, {-32768, 0}, {1000, 200}, {-5, 89}, {12345, 44}};
    QByteArray data;
    uint32_t seed = 11;
    for (const auto &h : headers)
        data += dvi4Frame(h.value, h.index, seed++);
    std::mt19937 rng(3);
    for (int i = 0; i < 25; ++i)
        data += dvi4Frame(int16_t(rng()), uint8_t(rng() % 89), seed++);

    const Decoded ours = decodeOnce(3, data);
    ASSERT_TRUE(ours.ok);
    // 7 chosen and 25 random frames make 32, so 32 * 320 samples of 2 bytes, 20480 bytes, are
    // expected.
    ASSERT_EQ(ours.outputLength, data.size() / kFrame * kFrameSamples * 2);
    const Samples reference = toSamples(pythonAudioop(kAudioopFrames, data));
    ASSERT_EQ(reference.size(), ours.samples.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] != ours.samples[i]) {
            ADD_FAILURE() << "frame " << i / kFrameSamples << " sample " << i % kFrameSamples << ": "
                          << ours.samples[i] << " != " << reference[i];
            break;
        }
    }
}

TEST(ACodecDvi4, OnlyWholeFramesGiveOutput)
{
    const QByteArray frames = dvi4Frame(0, 10, 1) + dvi4Frame(50, 20, 2) + dvi4Frame(-50, 30, 3);
    // One partial frame voids the whole input: 335 bytes contain a complete frame but give
    // nothing, while 336 give two frames, 640 samples.
    const struct {
        int length;
        int samples;
    } cases[] = {{0, 0}, {8, 0}, {167, 0}, {168, 320}, {169, 0}, {200, 0}, {335, 0}, {336, 640}, {504, 960}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const Decoded d = decodeOnce(3, frames.left(c.length));
        EXPECT_EQ(d.ok, c.samples > 0);
        EXPECT_EQ(d.outputLength, c.samples * 2);
    }
}

TEST(ACodecDvi4, EncoderWritesAudioopCodesUnderItsStateHeader)
{
    const Samples input = tone(4 * kFrameSamples, 12000);
    // The same encoder serves all four frames, because each header must hold the state left by the
    // frame before. A new one per frame would start again from (0, 0).
    Encoder encoder;
    QByteArray frames;
    for (int f = 0; f < 4; ++f) {
        const Samples part(input.begin() + f * kFrameSamples, input.begin() + (f + 1) * kFrameSamples);
        const QByteArray frame = encoder.encode(toBytes(part));
        ASSERT_EQ(frame.size(), kFrame);
        frames += frame;
    }

    // Python encodes the same samples frame by frame, carrying its state,
    // and builds the headers from the state before each frame.
    const QByteArray expected = pythonAudioop(
        "state = None\n"
        "for i in range(0, len(data), 640):\n"
        "    value, index = state if state else (0, 0)\n"
        "    out.write(bytes([0, 1, 0x52, 0]) + struct.pack('<hBB', value, index, 0))\n"
        "    codes, state = audioop.lin2adpcm(data[i:i + 640], 2, state)\n"
        "    out.write(codes)\n",
        toBytes(input));
    EXPECT_EQ(frames.toHex().toStdString(), expected.toHex().toStdString());

    // Round trip: each frame decodes on its own from its header.
    const Decoded decoded = decodeOnce(3, frames);
    // snrDb compares only the length both have in common, so a missing tail has to be caught here.
    ASSERT_EQ(decoded.samples.size(), input.size());
    EXPECT_GT(snrDb(input, decoded.samples), 20.0);
}

TEST(ACodecDvi4, EncoderCodesOnlyWholeSamplePairs)
{
    // Two 16-bit samples fill one code byte behind the 8 header bytes: 4 input bytes give 9, and 7
    // still give 9 because the second pair is incomplete. 640 bytes are 320 samples, so 160 + 8 =
    // 168.
    const struct {
        int inputBytes;
        int outputBytes;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 9}, {7, 9}, {8, 10}, {640, 168}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inputBytes);
        Encoder encoder;
        EXPECT_EQ(encoder.encode(randomBytes(c.inputBytes, 4)).size(), c.outputBytes);
    }
}

} // namespace acodec_dvi4_test
