/*
 * Checks codec type 2, which decodes IMA ADPCM in blocks of 104 bytes. The main test wraps the
 * same blocks in a WAV file built in memory and demands exactly the samples FFmpeg decodes from
 * it. The others need no outside program: they cover a silent block, input that ends inside a
 * block, and step indices beyond the table. Each block starts from its own header, so blocks can
 * be joined freely.
 */
#include <gtest/gtest.h>

#include "ACodecTestHelpers.h"

#include <QtEndian>

#include <random>

namespace acodec_ima_test {

using namespace acodectest;

namespace {

// 4 header bytes and 100 code bytes.
constexpr int kBlock = 104;
// The header holds the first sample itself, and the 100 code bytes add two samples each: 1 + 200.
constexpr int kBlockSamples = 201;

// A block with the given header and random codes (reserved byte 0).
QByteArray imaBlock(int16_t first, uint8_t stepIndex, uint32_t seed)
{
    QByteArray block = randomBytes(kBlock, seed);
    qToLittleEndian<qint16>(first, block.data());
    block[2] = char(stepIndex);
    block[3] = 0;
    return block;
}

// The low byte goes first, as WAV fields require. The 32-bit version relies on this by writing its
// low half before its high half.
void appendLe16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void appendLe32(QByteArray &b, quint32 v) { appendLe16(b, quint16(v & 0xFFFF)); appendLe16(b, quint16(v >> 16)); }

// Mono IMA ADPCM WAV file with 104-byte blocks around `data`.
QByteArray imaWav(const QByteArray &data)
{
    QByteArray fmt;
    appendLe16(fmt, 0x11);                    // IMA ADPCM
    appendLe16(fmt, 1);                       // channels
    appendLe32(fmt, 8000);                    // sample rate
    // Integer division gives 4139 here.
    appendLe32(fmt, 8000 * kBlock / kBlockSamples);  // bytes per second
    appendLe16(fmt, kBlock);                  // block align
    appendLe16(fmt, 4);                       // bits per sample
    appendLe16(fmt, 2);                       // extra size
    appendLe16(fmt, kBlockSamples);           // samples per block

    QByteArray wav("RIFF");
    // The RIFF size counts everything after its own field: 4 bytes for WAVE, an 8-byte chunk
    // header plus 20 bytes of format, and another 8-byte header plus the data. For 3328 bytes of
    // blocks that is 3368.
    appendLe32(wav, quint32(4 + 8 + fmt.size() + 8 + data.size()));
    wav.append("WAVEfmt ");
    appendLe32(wav, quint32(fmt.size()));
    wav.append(fmt);
    wav.append("data");
    appendLe32(wav, quint32(data.size()));
    wav.append(data);
    return wav;
}

} // namespace

TEST(ACodecIma, BlocksDecodeBitExactlyAsFfmpegImaWav)
{
    // Headers across the whole range: extreme first samples, smallest and
    // largest step indices, so clamping of both value and index is exercised.
    const struct {
        int16_t first;
        uint8_t index;
    } headers[] = {{0, 0}, {32767, 88}, {-32768, 88}, {1234, 40}, {-20000, 70}, {5, 1}, {32000, 60}, {-1, 87}};
    QByteArray data;
    uint32_t seed = 1;
    for (const auto &h : headers)
        data += imaBlock(h.first, h.index, seed++);
    // The fixed seed repeats the same blocks on every run. The index is taken modulo 89 to stay
    // within the table, 0 to 88.
    std::mt19937 rng(99);
    for (int i = 0; i < 24; ++i)
        data += imaBlock(int16_t(rng()), uint8_t(rng() % 89), seed++);

    const Decoded ours = decodeOnce(2, data);
    ASSERT_TRUE(ours.ok);
    const int blocks = data.size() / kBlock;
    ASSERT_EQ(ours.outputLength, blocks * kBlockSamples * 2);

    const Samples reference = toSamples(ffmpegToPcm({"-f", "wav"}, imaWav(data)));
    ASSERT_EQ(reference.size(), ours.samples.size());
    // Reports only the first difference. Later samples of a block build on the earlier ones, so
    // one error usually spreads to the end of that block.
    for (size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] != ours.samples[i]) {
            ADD_FAILURE() << "block " << i / kBlockSamples << " sample " << i % kBlockSamples << ": "
                          << ours.samples[i] << " != " << reference[i];
            break;
        }
    }
}

TEST(ACodecIma, SilentBlockRepeatsItsFirstSample)
{
    // Step index 0 stands for a step of 7, and code 0 adds an eighth of the step, which is 0 in
    // integers. The index cannot fall below 0, so the value stays at -1234 throughout.
    QByteArray block(kBlock, '\0');
    qToLittleEndian<qint16>(-1234, block.data());
    const Decoded d = decodeOnce(2, block);
    ASSERT_EQ(d.samples.size(), size_t(kBlockSamples));
    for (int16_t s : d.samples)
        EXPECT_EQ(s, -1234);
}

TEST(ACodecIma, OnlyWholeBlocksAreDecoded)
{
    const QByteArray two = imaBlock(100, 10, 7) + imaBlock(-100, 30, 8);
    const Decoded whole = decodeOnce(2, two);
    ASSERT_EQ(whole.samples.size(), size_t(2 * kBlockSamples));

    // A partial block at the end is ignored and does not void the rest: 207 bytes are one block
    // and 103 spare bytes, so 201 samples come out.
    const struct {
        int length;
        int samples;
    } cases[] = {{0, 0}, {1, 0}, {103, 0}, {104, 201}, {105, 201}, {207, 201}, {208, 402}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray input = (two + QByteArray(100, '\x5A')).left(c.length);
        const Decoded d = decodeOnce(2, input);
        EXPECT_EQ(d.ok, c.samples > 0);
        // Has to stop the test on a mismatch, because std::equal below reads as many samples from
        // the whole decoding as this one produced.
        ASSERT_EQ(d.outputLength, c.samples * 2);
        EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), whole.samples.begin()));
    }
}

TEST(ACodecIma, StepIndexAboveTheTableIsTakenAsTheLast)
{
    QByteArray block = imaBlock(0, 88, 5);
    const Decoded at88 = decodeOnce(2, block);
    // Only the index byte changes, so the codes stay equal. Where char is signed, 200 and 255 are
    // stored as negative values, which also shows whether the index is read as unsigned.
    for (int index : {89, 200, 255}) {
        block[2] = char(index);
        EXPECT_EQ(decodeOnce(2, block).samples, at88.samples) << index;
    }
}

} // namespace acodec_ima_test
