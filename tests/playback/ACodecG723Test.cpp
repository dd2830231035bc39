#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"
#include "G726Decoder.h"
#include "TestSupport.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace acodec_g723_test {

using namespace acodectest;

namespace {

// Packs 3-bit codes from the least significant bit of the first byte on.
QByteArray packLsbFirst(const std::vector<int> &codes)
{
    QByteArray bytes((int(codes.size()) * 3 + 7) / 8, '\0');
    for (size_t i = 0; i < codes.size(); ++i)
        for (int bit = 0; bit < 3; ++bit)
            if (codes[i] & (1 << bit)) {
                const size_t pos = i * 3 + size_t(bit);
                bytes[int(pos / 8)] = char(bytes[int(pos / 8)] | (1 << (pos % 8)));
            }
    return bytes;
}

std::vector<int> unpackLsbFirst(const QByteArray &bytes)
{
    std::vector<int> codes(size_t(bytes.size()) * 8 / 3);
    for (size_t i = 0; i < codes.size(); ++i)
        for (int bit = 0; bit < 3; ++bit) {
            const size_t pos = i * 3 + size_t(bit);
            if (uint8_t(bytes[int(pos / 8)]) & (1 << (pos % 8)))
                codes[i] |= 1 << bit;
        }
    return codes;
}

// SoX reads G.723 24 kbit/s (encoding 25) from Sun audio files.
Samples soxDecode(const QByteArray &codes)
{
    QByteArray au(32, '\0');
    std::memcpy(au.data(), ".snd", 4);
    qToBigEndian<quint32>(32, au.data() + 4);
    qToBigEndian<quint32>(quint32(codes.size()), au.data() + 8);
    qToBigEndian<quint32>(25, au.data() + 12);
    qToBigEndian<quint32>(8000, au.data() + 16);
    qToBigEndian<quint32>(1, au.data() + 20);
    const auto r = testsupport::runProcess(
        QStringLiteral("sox"), {"-t", "au", "-", "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"}, au + codes);
    if (r.exitCode != 0) {
        ADD_FAILURE() << "sox failed: " << r.standardError.toStdString();
        return {};
    }
    return toSamples(r.standardOutput);
}

Samples decodeCodes(const std::vector<int> &codes)
{
    G726Decoder decoder;
    Samples out;
    for (int code : codes)
        out.push_back(static_cast<int16_t>(std::clamp(decoder.decode(code) * 4, -32768, 32767)));
    return out;
}

} // namespace

TEST(ACodecG723, CodesAreUnpackedFromTheLeastSignificantBit)
{
    std::mt19937 rng(5);
    std::vector<int> codes(64);
    for (int &c : codes)
        c = int(rng() % 8);
    const QByteArray packed = packLsbFirst(codes);  // 24 bytes
    ASSERT_EQ(packed.size(), 24);
    const Samples expected = decodeCodes(codes);

    const struct {
        int bytes;
        int samples;
    } cases[] = {{0, 0}, {1, 2}, {2, 5}, {3, 8}, {4, 10}, {5, 13}, {6, 16}, {24, 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const Decoded d = decodeOnce(1, packed.left(c.bytes));
        EXPECT_EQ(d.ok, c.samples > 0);
        ASSERT_EQ(d.outputLength, c.samples * 2);
        EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), expected.begin()));
    }
}

TEST(ACodecG723, StateCarriesOverFromPacketToPacket)
{
    const QByteArray stream = randomBytes(300, 8);
    const Decoded whole = decodeOnce(1, stream);
    IACodec *codec = nullptr;
    ASSERT_TRUE(createACodec(&codec, 1));
    codec->open(1, 3, 8000, 1);
    Samples pieces;
    for (int offset = 0; offset < stream.size(); offset += 30) {  // 30 bytes = 80 whole codes
        AUDIOFRAME frame;
        frame.input = reinterpret_cast<const uint8_t *>(stream.constData() + offset);
        frame.inputLength = 30;
        ASSERT_TRUE(codec->decode(&frame));
        const Samples part = toSamples(QByteArray(reinterpret_cast<const char *>(frame.output), frame.outputLength));
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    codec->close();
    destroyACodec(&codec);
    EXPECT_EQ(pieces, whole.samples);
}

// SoX decodes with Sun's reference G.72x code. Its samples are the
// reconstruction times 4 wrapped to 16 bits where ours are clamped, so the
// decoder's own values are compared. The answer tone with phase reversals
// drives the tone detector and the predictor resets of modem signals.
TEST(ACodecG723, DecodesBitExactlyAsSunsReferenceInSox)
{
    Samples answerTone(16000);
    for (size_t i = 0; i < answerTone.size(); ++i)
        answerTone[i] = static_cast<int16_t>(
            std::lround(20000 * std::sin(2 * M_PI * 2100 * double(i) / 8000 + M_PI * double((i / 3600) % 2))));
    const QStringList encode{"-c:a", "g726le", "-b:a", "24k", "-f", "g726le"};
    const struct {
        const char *name;
        QByteArray codes;
    } cases[] = {
        {"two-tone signal", ffmpegFromPcm(encode, toBytes(tone(8000, 8000)))},
        {"answer tone", ffmpegFromPcm(encode, toBytes(answerTone))},
        {"random codes", randomBytes(6000, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.codes.isEmpty());
        const Samples reference = soxDecode(c.codes);
        const std::vector<int> codes = unpackLsbFirst(c.codes);
        ASSERT_EQ(reference.size(), codes.size());
        G726Decoder decoder;
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto wrapped = static_cast<int16_t>(static_cast<uint16_t>(decoder.decode(codes[i]) * 4));
            if (wrapped != reference[i]) {
                ADD_FAILURE() << "code " << i << ": " << wrapped << " != " << reference[i];
                break;
            }
        }
        EXPECT_EQ(decodeOnce(1, c.codes).samples, decodeCodes(codes));
    }
}

// FFmpeg's G.726 coder rounds differently from Sun's in a few places, so
// its decoding does not match ours bit for bit; the comparison is by
// signal-to-noise ratio. Measured on this tone: 21.6 dB
// against the tone, 25.0 dB against FFmpeg's own decoding of the same codes
// (FFmpeg's round trip alone: 24.2 dB). A wrong bit order or table gives
// noise (below 0 dB).
TEST(ACodecG723, ToneSurvivesARoundTripThroughFfmpegsEncoder)
{
    const Samples input = tone(8000, 8000);
    const QByteArray codes = ffmpegFromPcm({"-c:a", "g726le", "-b:a", "24k", "-f", "g726le"}, toBytes(input));
    ASSERT_EQ(codes.size(), 3000);  // 8000 codes

    const Decoded ours = decodeOnce(1, codes);
    ASSERT_TRUE(ours.ok);
    ASSERT_EQ(ours.samples.size(), input.size());
    const Samples theirs = toSamples(
        ffmpegToPcm({"-f", "g726le", "-code_size", "3", "-ar", "8000", "-ac", "1"}, codes));
    ASSERT_EQ(theirs.size(), input.size());

    const double roundTrip = snrDb(input, ours.samples);
    const double againstFfmpeg = snrDb(theirs, ours.samples);
    EXPECT_GT(roundTrip, 20.0);
    EXPECT_GT(againstFfmpeg, 23.0);
}

} // namespace acodec_g723_test
