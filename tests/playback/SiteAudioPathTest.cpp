// The site's audio path driven with packets: decoding in arrival order
// against audioop, codecs re-made on format changes, flushes, stop, the
// queue bound, switching sound off, and packets it must not trust.

#include "CSiteAudioPath.h"
#include "SiteAudioTestSupport.h"

#include "IACodec.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <thread>

namespace site_audio_path_test {

using namespace audiotest;
using recgen::AudioCodec;

namespace {

ISite *const kSite = reinterpret_cast<ISite *>(0x5170);

struct Path {
    Receiver receiver;
    CSiteAudioPath path{kSite};
    Path()
    {
        path.setCallback(receiver.callback());
        path.start();
    }
    ~Path()
    {
        receiver.open();
        path.join();
    }
};

// G.711 A-law packet whose every byte is `value`.
READASTREAM alawPacket(int channel, char value, int bytes = 320, int rate = 8000)
{
    return packetOf(QByteArray(bytes, value), channel, 4, 16, rate);
}

// Our A-law expansion of one byte (the codec is checked against audioop in
// its own tests; here it only tells packets apart).
QByteArray alawPcm(char value, int bytes = 320)
{
    IACodec *codec = nullptr;
    createACodec(&codec, 4);
    codec->open(4, 16, 8000, 1);
    const QByteArray in(bytes, value);
    AUDIOFRAME frame;
    frame.input = reinterpret_cast<const uint8_t *>(in.constData());
    frame.inputLength = in.size();
    codec->decode(&frame);
    QByteArray out(reinterpret_cast<const char *>(frame.output), frame.outputLength);
    codec->close();
    destroyACodec(&codec);
    return out;
}

struct StreamSpec {
    AudioCodec codec;
    int channel;
    int sampleRate;
    int toneHz;
};

struct MixCase {
    const char *name;
    StreamSpec a, b;
};

std::ostream &operator<<(std::ostream &os, const MixCase &c)
{
    return os << c.name;
}

class SiteAudioMix : public ::testing::TestWithParam<MixCase>
{
};

} // namespace

// Two channels' packets interleaved come out in arrival order, each decoded
// by its own codec exactly as audioop decodes the recording's bytes, as
// 16-bit PCM whatever sample size the recording states.
TEST_P(SiteAudioMix, BlocksComeInArrivalOrderAndEqualAudioop)
{
    const MixCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Sound a = generateSound(dir.path(), c.a.codec, c.a.channel, c.a.sampleRate, c.a.toneHz, 1500);
    const Sound b = generateSound(dir.path(), c.b.codec, c.b.channel, c.b.sampleRate, c.b.toneHz, 1500);
    ASSERT_FALSE(a.payloads.empty());
    ASSERT_FALSE(b.payloads.empty());

    Path p;
    std::vector<int> pushed;
    for (size_t i = 0; i < std::max(a.payloads.size(), b.payloads.size()); ++i) {
        for (const Sound *s : {&a, &b}) {
            if (i >= s->payloads.size())
                continue;
            READASTREAM packet = packetOf(s->payloads[i], s->channel, codecTypeOf(s->codec),
                                          codecParamOf(s->codec), s->sampleRate);
            p.path.push(&packet);
            pushed.push_back(s->channel);
        }
    }
    ASSERT_TRUE(p.receiver.waitBlocks(pushed.size()));

    const std::vector<Block> blocks = p.receiver.blocks();
    ASSERT_EQ(blocks.size(), pushed.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].channel, pushed[i]) << "block " << i;
        EXPECT_EQ(blocks[i].bitsPerSample, 16);
        EXPECT_EQ(blocks[i].channels, 1);
        EXPECT_EQ(blocks[i].site, kSite);
        EXPECT_EQ(blocks[i].sampleRate, blocks[i].channel == a.channel ? a.sampleRate : b.sampleRate);
    }
    for (const Sound *s : {&a, &b}) {
        const std::vector<Block> mine = p.receiver.blocksOf(s->channel);
        ASSERT_EQ(mine.size(), s->payloads.size());
        const QByteArray reference = referencePcm(s->codec, joined(s->payloads));
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_TRUE(joinedPcm(mine) == reference) << "channel " << s->channel;
        for (size_t i = 0; i < mine.size(); ++i) {
            const int samples = s->codec == AudioCodec::Dvi4 ? s->payloads[i].size() / 168 * 320
                                                             : s->payloads[i].size();
            EXPECT_EQ(mine[i].pcm.size(), samples * 2) << "block " << i;
        }
    }
    EXPECT_EQ(p.path.codecsCreated(), 2);
    EXPECT_EQ(p.path.droppedPackets(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, SiteAudioMix,
    ::testing::Values(MixCase{"AlawAndDvi4", {AudioCodec::ALaw, 0, 8000, 440}, {AudioCodec::Dvi4, 5, 8000, 1000}},
                      MixCase{"MulawAndAlaw16k", {AudioCodec::MuLaw, 1, 8000, 300}, {AudioCodec::ALaw, 2, 16000, 700}},
                      MixCase{"Dvi4AndMulawLastChannel", {AudioCodec::Dvi4, 0, 16000, 500},
                              {AudioCodec::MuLaw, 63, 8000, 900}}),
    [](const ::testing::TestParamInfo<MixCase> &info) { return std::string(info.param.name); });

// A change of codec type, rate, channel count or codec parameter makes a new
// codec for that channel only; unchanged packets keep it; a type without a
// decoder is consumed silently and drops the channel's codec.
TEST(SiteAudioPath, FormatChangeRemakesThatChannelsCodec)
{
    struct Step {
        int channel, type, param, rate, channels;
        bool delivered;
        int codecsAfter;
    };
    // Undelivered steps are followed by an A-law marker packet on channel 9,
    // whose first use makes a codec as well.
    const Step steps[] = {
        {0, 4, 16, 8000, 1, true, 1},   // first packet of a channel
        {0, 4, 16, 8000, 1, true, 1},   // same parameters
        {7, 4, 16, 8000, 1, true, 2},   // another channel gets its own
        {0, 4, 16, 16000, 1, true, 3},  // rate
        {0, 4, 16, 16000, 1, true, 3},
        {0, 5, 16, 16000, 1, true, 4},  // codec type
        {0, 5, 16, 16000, 2, true, 5},  // channel count
        {0, 5, 8, 16000, 2, true, 6},   // codec parameter
        {7, 4, 16, 8000, 1, true, 6},   // channel 7 kept its codec meanwhile
        {0, 1, 16, 8000, 1, false, 7},  // G.723: never decoded here (+ marker)
        {0, -1, 0, 0, 1, false, 7},     // unrecognised codec
        {0, 5, 8, 16000, 2, true, 8},   // the earlier mu-law codec was dropped
    };
    Path p;
    size_t expected = 0;
    int index = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(index++);
        READASTREAM packet = packetOf(QByteArray(80, char(0x12)), s.channel, s.type, s.param, s.rate, s.channels);
        p.path.push(&packet);
        if (!s.delivered) {
            READASTREAM marker = alawPacket(9, char(0x55), 8);
            p.path.push(&marker);
        }
        ++expected;
        ASSERT_TRUE(p.receiver.waitBlocks(expected));
        const Block b = p.receiver.blocks().back();
        if (s.delivered) {
            EXPECT_EQ(b.channel, s.channel);
            EXPECT_EQ(b.sampleRate, s.rate);
            EXPECT_EQ(b.channels, s.channels);
            EXPECT_EQ(b.bitsPerSample, 16);
            ASSERT_EQ(b.pcm.size(), 160);
            // The law follows the type (audioop: A-law 0x12 is -3008, mu-law -14972).
            const qint16 first = qint16(quint8(b.pcm[0]) | (quint8(b.pcm[1]) << 8));
            EXPECT_EQ(first, s.type == 4 ? -3008 : -14972);
        } else {
            EXPECT_EQ(b.channel, 9);
        }
        EXPECT_EQ(p.path.codecsCreated(), s.codecsAfter);
    }
    EXPECT_EQ(p.receiver.blocks().size(), expected);
}

// A flush (seek, speed or direction change) frees what is queued; the packet
// the thread is delivering still arrives.
TEST(SiteAudioPath, FlushEmptiesTheQueueButNotThePacketBeingDelivered)
{
    Path p;
    p.receiver.close();
    READASTREAM first = alawPacket(0, char(1));
    p.path.push(&first);
    ASSERT_TRUE(p.receiver.waitEntered(1));
    for (int i = 2; i < 12; ++i) {
        READASTREAM queued = alawPacket(i % 2, char(i));
        p.path.push(&queued);
    }
    EXPECT_EQ(p.path.queuedPackets(), 10);
    p.path.flush();
    EXPECT_EQ(p.path.queuedPackets(), 0);

    READASTREAM after = alawPacket(1, char(99));
    p.path.push(&after);
    p.receiver.open();
    ASSERT_TRUE(p.receiver.waitBlocks(2));
    const std::vector<Block> blocks = p.receiver.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].pcm == alawPcm(char(1)));
    EXPECT_TRUE(blocks[1].pcm == alawPcm(char(99)));
    EXPECT_EQ(p.path.droppedPackets(), 0);   // flushed, not dropped by the bound
}

// Stop wakes a thread that waits for packets, and a thread held by a slow
// receiver with a full queue ends after the block it is delivering.
TEST(SiteAudioPath, StopEndsTheThreadWhileWaitingAndWhileBacklogged)
{
    {
        Receiver receiver;
        CSiteAudioPath path(kSite);
        path.setCallback(receiver.callback());
        path.start();
        ASSERT_TRUE(path.isRunning());
        auto joined = std::async(std::launch::async, [&] { path.join(); });
        // A hang guard, not a speed check.
        ASSERT_EQ(joined.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_FALSE(path.isRunning());
    }
    {
        Path p;
        p.receiver.close();
        for (int i = 0; i < 50; ++i) {
            READASTREAM packet = alawPacket(0, char(i));
            p.path.push(&packet);
        }
        ASSERT_TRUE(p.receiver.waitEntered(1));
        p.path.requestStop();
        READASTREAM late = alawPacket(0, char(77));
        p.path.push(&late);   // dropped: stopping
        p.receiver.open();
        auto joined = std::async(std::launch::async, [&] { p.path.join(); });
        ASSERT_EQ(joined.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(p.receiver.blocks().size(), 1u);
        EXPECT_EQ(p.path.queuedPackets(), 0);   // the backlog is freed by join
    }
}

// A site stopped and opened again gets a new thread that decodes again.
TEST(SiteAudioPath, StartsAgainAfterAStop)
{
    Path p;
    p.path.requestStop();
    p.path.start();
    READASTREAM packet = alawPacket(3, char(5));
    p.path.push(&packet);
    ASSERT_TRUE(p.receiver.waitBlocks(1));
    EXPECT_EQ(p.receiver.blocks()[0].channel, 3);
}

// Beyond kMaxQueuedMs of one channel's sound the oldest packets of that
// channel go; other channels keep theirs; order is kept.
TEST(SiteAudioPath, QueueBoundDropsTheOldestOfTheOverfullChannel)
{
    Path p;
    p.receiver.close();
    READASTREAM held = alawPacket(0, char(0));
    p.path.push(&held);
    ASSERT_TRUE(p.receiver.waitEntered(1));

    // 40 ms packets: 8 s on channel 0, 0.4 s on channel 1.
    const int perChannel0 = 2 * CSiteAudioPath::kMaxQueuedMs / 40;
    for (int i = 1; i <= perChannel0; ++i) {
        READASTREAM packet = alawPacket(0, char(i));
        p.path.push(&packet);
        if (i % 20 == 0) {
            READASTREAM other = alawPacket(1, char(i / 20));
            p.path.push(&other);
        }
    }
    const int kept0 = CSiteAudioPath::kMaxQueuedMs / 40;
    const int kept1 = perChannel0 / 20;
    EXPECT_EQ(p.path.queuedPackets(), kept0 + kept1);
    EXPECT_EQ(p.path.droppedPackets(), perChannel0 - kept0);

    p.receiver.open();
    ASSERT_TRUE(p.receiver.waitBlocks(size_t(1 + kept0 + kept1)));
    const std::vector<Block> zero = p.receiver.blocksOf(0);
    ASSERT_EQ(zero.size(), size_t(1 + kept0));
    EXPECT_TRUE(zero[0].pcm == alawPcm(char(0)));
    for (int k = 1; k <= kept0; ++k)
        EXPECT_TRUE(zero[size_t(k)].pcm == alawPcm(char(perChannel0 - kept0 + k))) << "kept " << k;
    const std::vector<Block> one = p.receiver.blocksOf(1);
    ASSERT_EQ(one.size(), size_t(kept1));
    for (int k = 0; k < kept1; ++k)
        EXPECT_TRUE(one[size_t(k)].pcm == alawPcm(char(k + 1)));
}

// One packet longer than the bound is still queued whole; the next one of
// its channel pushes it out.
TEST(SiteAudioPath, APacketLongerThanTheBoundIsKeptUntilTheNext)
{
    Path p;
    p.receiver.close();
    READASTREAM held = alawPacket(0, char(0));
    p.path.push(&held);
    ASSERT_TRUE(p.receiver.waitEntered(1));
    const int longBytes = 8 * (CSiteAudioPath::kMaxQueuedMs + 1000);
    READASTREAM big = alawPacket(0, char(1), longBytes);
    p.path.push(&big);
    EXPECT_EQ(p.path.queuedPackets(), 1);
    READASTREAM next = alawPacket(0, char(2));
    p.path.push(&next);
    EXPECT_EQ(p.path.queuedPackets(), 1);
    EXPECT_EQ(p.path.droppedPackets(), 1);
    p.receiver.open();
    ASSERT_TRUE(p.receiver.waitBlocks(2));
    EXPECT_TRUE(p.receiver.blocks()[1].pcm == alawPcm(char(2)));
}

TEST(SiteAudioPath, SoundDurationOfEachCodec)
{
    struct Case {
        int type, bytes, rate, channels;
        int64_t us;
    } cases[] = {
        {4, 320, 8000, 1, 40000},  {5, 320, 16000, 1, 20000}, {0, 320, 8000, 2, 20000},
        {3, 336, 8000, 1, 80000},  {3, 200, 8000, 1, 40000},  {2, 105, 8000, 1, 50250},
        {1, 3, 8000, 1, 1000},     {1, 300, 8000, 1, 100000}, {-1, 800, 0, 0, 100000},
        {4, 0, 8000, 1, 1000},     {4, -5, 8000, 1, 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CSiteAudioPath::soundMicroseconds(c.type, c.bytes, c.rate, c.channels), c.us)
            << c.type << " " << c.bytes << " " << c.rate << " " << c.channels;
}

// Switched off, nothing is queued or decoded and the queue is emptied;
// switched on again, sound flows.
TEST(SiteAudioPath, SwitchedOffDropsPackets)
{
    Path p;
    p.receiver.close();
    READASTREAM held = alawPacket(0, char(0));
    p.path.push(&held);
    ASSERT_TRUE(p.receiver.waitEntered(1));
    READASTREAM queued = alawPacket(0, char(1));
    p.path.push(&queued);
    p.path.setEnabled(false);
    EXPECT_FALSE(p.path.isEnabled());
    EXPECT_EQ(p.path.queuedPackets(), 0);
    READASTREAM off = alawPacket(0, char(2));
    p.path.push(&off);
    EXPECT_EQ(p.path.queuedPackets(), 0);

    p.path.setEnabled(true);
    READASTREAM on = alawPacket(0, char(3));
    p.path.push(&on);
    p.receiver.open();
    ASSERT_TRUE(p.receiver.waitBlocks(2));
    const std::vector<Block> blocks = p.receiver.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[1].pcm == alawPcm(char(3)));
}

// The reader's packet and its buffer may be reused as soon as push returns.
TEST(SiteAudioPath, PacketsAreCopiedWithTheirBytes)
{
    Path p;
    p.receiver.close();
    READASTREAM held = alawPacket(0, char(0));
    p.path.push(&held);
    ASSERT_TRUE(p.receiver.waitEntered(1));

    QByteArray buffer(320, char(0x21));
    {
        READASTREAM packet = packetOf(QByteArray::fromRawData(buffer.constData(), buffer.size()), 2, 4, 16, 8000);
        p.path.push(&packet);
    }
    buffer.fill(char(0x7A));
    p.receiver.open();
    ASSERT_TRUE(p.receiver.waitBlocks(2));
    EXPECT_TRUE(p.receiver.blocks()[1].pcm == alawPcm(char(0x21)));
}

// A stated length is never read past the bytes there; channels outside the
// entries are refused; a DVI4 packet of a broken length yields nothing.
TEST(SiteAudioPath, PacketsItMustNotTrust)
{
    struct Case {
        const char *name;
        int dataBytes;
        uint32_t statedLength;
        int channel;
        int type;
        int expectPcmBytes;   // -1: no block
    } cases[] = {
        {"length beyond the data", 40, 4000, 0, 4, 80},
        {"length short of the data", 40, 10, 0, 4, 20},
        {"empty", 0, 0, 0, 4, -1},
        {"channel 64", 16, 16, 64, 4, 32},
        {"channel 65", 16, 16, 65, 4, -1},
        {"negative channel", 16, 16, -1, 4, -1},
        {"DVI4 off the frame size", 200, 200, 3, 3, -1},
        {"DVI4 two frames", 336, 336, 3, 3, 1280},
    };
    Path p;
    size_t blocks = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        READASTREAM packet = packetOf(QByteArray(c.dataBytes, char(0x33)), c.channel, c.type, 16, 8000);
        packet.length = c.statedLength;
        p.path.push(&packet);
        READASTREAM marker = alawPacket(9, char(0x55), 4);
        p.path.push(&marker);
        blocks += (c.expectPcmBytes >= 0 ? 1 : 0) + 1;
        ASSERT_TRUE(p.receiver.waitBlocks(blocks));
        const std::vector<Block> all = p.receiver.blocks();
        ASSERT_EQ(all.size(), blocks);
        if (c.expectPcmBytes >= 0) {
            EXPECT_EQ(all[blocks - 2].channel, c.channel);
            EXPECT_EQ(all[blocks - 2].pcm.size(), c.expectPcmBytes);
        }
    }
}

// Reset is ignored while the thread runs; join frees the codecs, so a new
// start makes new ones.
TEST(SiteAudioPath, CodecsAreKeptWhileRunningAndFreedByJoin)
{
    Receiver receiver;
    CSiteAudioPath path(kSite);
    path.setCallback(receiver.callback());
    path.start();
    READASTREAM packet = alawPacket(0, char(1));
    path.push(&packet);
    ASSERT_TRUE(receiver.waitBlocks(1));
    path.reset();   // running: ignored
    path.push(&packet);
    ASSERT_TRUE(receiver.waitBlocks(2));
    EXPECT_EQ(path.codecsCreated(), 1);

    path.join();
    path.reset();
    path.start();
    path.push(&packet);
    ASSERT_TRUE(receiver.waitBlocks(3));
    EXPECT_EQ(path.codecsCreated(), 2);
    path.join();
}

} // namespace site_audio_path_test
