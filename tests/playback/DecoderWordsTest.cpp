// What a decoder logs while it decodes a packet marks that packet: the log
// callback ties each message to the codec context that logged it, from any
// thread, and passes every message on to the callback set before it.

#include "DecoderWords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace decoder_words_test {

struct Message {
    const char *name;
    int level;
    const char *text;
    bool damage;
};

void PrintTo(const Message &m, std::ostream *os)
{
    *os << m.name;
}

class DecoderMessages : public ::testing::TestWithParam<Message> {};

TEST_P(DecoderMessages, MeanDamageOrNot)
{
    EXPECT_EQ(decoderwords::meansDamage(GetParam().level, GetParam().text), GetParam().damage);
}

// Messages FFmpeg 5.1's H.264 and HEVC decoders log.
INSTANTIATE_TEST_SUITE_P(
    Hevc264, DecoderMessages,
    ::testing::Values(
        Message{"QpDeltaOutOfRange", AV_LOG_ERROR, "The cu_qp_delta 62 is outside the valid range [-26, 25].\n", true},
        Message{"CabacMaxBin", AV_LOG_ERROR, "CABAC_MAX_BIN : 26\n", true},
        Message{"MissingReference", AV_LOG_ERROR, "Could not find ref with POC 20\n", true},
        Message{"MacroblockError", AV_LOG_ERROR, "error while decoding MB 5 0, bytestream 1441\n", true},
        Message{"NalUnitWarning", AV_LOG_WARNING, "Error parsing NAL unit #3.\n", true},
        Message{"ReorderBuffer", AV_LOG_WARNING, "Increasing reorder buffer to 1\n", false},
        Message{"Concealment", AV_LOG_INFO, "concealing 300 DC, 300 AC, 300 MV errors in I frame\n", false},
        Message{"Debug", AV_LOG_DEBUG, "nal_unit_type: 1(TRAIL_R), nuh_layer_id: 0, temporal_id: 0\n", false}),
    [](const ::testing::TestParamInfo<Message> &info) { return std::string(info.param.name); });

std::atomic<int> passedOn{0};

void countingCallback(void *, int, const char *, va_list)
{
    passedOn.fetch_add(1);
}

struct Contexts {
    AVCodecContext *a = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HEVC));
    AVCodecContext *b = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    ~Contexts()
    {
        avcodec_free_context(&a);
        avcodec_free_context(&b);
    }
};

TEST(DecoderWordsWatch, CountsWhatItsOwnDecoderSaysFromAnyThreadAndPassesEveryMessageOn)
{
    Contexts contexts;
    ASSERT_TRUE(contexts.a && contexts.b && contexts.a->priv_data);
    decoderwords::setNextCallback(countingCallback);
    passedOn.store(0);
    {
        decoderwords::Watch a(contexts.a);
        decoderwords::Watch b(contexts.b);
        av_log(contexts.a, AV_LOG_ERROR, "The cu_qp_delta %d is outside the valid range [%d, %d].\n", 62, -26, 25);
        // Slice threads log with the decoder's context; some parts log with
        // its private context.
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                for (int k = 0; k < 100; ++k)
                    av_log(contexts.a->priv_data, AV_LOG_ERROR, "CABAC_MAX_BIN : %d\n", 26);
            });
        for (std::thread &t : threads)
            t.join();
        av_log(contexts.b, AV_LOG_WARNING, "Increasing reorder buffer to %d\n", 1);
        av_log(nullptr, AV_LOG_ERROR, "no decoder's word\n");
        EXPECT_EQ(a.damage(), 401);
        EXPECT_EQ(b.damage(), 0);
    }
    // Not watched any more: counted nowhere, passed on all the same.
    av_log(contexts.a, AV_LOG_ERROR, "after the packet\n");
    decoderwords::setNextCallback(nullptr);
    EXPECT_EQ(passedOn.load(), 404);
}

} // namespace decoder_words_test
