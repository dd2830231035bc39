/*
 * Checks the contract of createACodec and destroyACodec and the behaviour all codec types share.
 * Types 0 to 5 must each give a particular class that opens, reports 16-bit output and closes, and
 * destruction must null the caller's pointer. Types outside that range must fail without writing
 * to the pointer, and decoding without usable input must report zero output bytes.
 */
#include <gtest/gtest.h>

#include "ACodecAdpcmHi.h"
#include "ACodecG711Alaw.h"
#include "ACodecG711Ulaw.h"
#include "ACodec_FFMpeg_Core.h"
#include "CAdpcmDecoder.h"
#include "CG723Coder.h"
#include "IACodec.h"

#include <typeinfo>

namespace acodec_factory_test {

TEST(ACodecFactory, EachTypeMakesItsCodecWithSixteenBitOutput)
{
    const struct {
        int type;
        const std::type_info &klass;
    } cases[] = {
        {0, typeid(ACodec_FFMpeg_Core)}, {1, typeid(CG723Coder)},     {2, typeid(CAdpcmDecoder)},
        {3, typeid(ACodecAdpcmHi)},      {4, typeid(ACodecG711Alaw)}, {5, typeid(ACodecG711Ulaw)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        IACodec *codec = nullptr;
        ASSERT_TRUE(createACodec(&codec, c.type));
        ASSERT_NE(codec, nullptr);
        // typeid on the dereferenced pointer gives the class of the object itself, not IACodec.
        EXPECT_EQ(typeid(*codec), c.klass);
        EXPECT_TRUE(codec->open(c.type, c.type == 3 ? 4 : 8, 8000, 1));
        // The recording's sample-size field (4 for DVI4, 8 for G.711) is not
        // what comes out.
        EXPECT_EQ(codec->outputBitsPerSample(), 16);
        EXPECT_TRUE(codec->close());
        EXPECT_TRUE(destroyACodec(&codec));
        EXPECT_EQ(codec, nullptr);
    }
}

TEST(ACodecFactory, UnknownTypesLeaveTheOutputUntouched)
{
    for (int type : {-1, 6, 100}) {
        SCOPED_TRACE(type);
        // An arbitrary address that is only compared, never followed. Starting from nullptr would
        // not reveal a failed call that writes nullptr.
        IACodec *sentinel = reinterpret_cast<IACodec *>(0x1234);
        IACodec *codec = sentinel;
        EXPECT_FALSE(createACodec(&codec, type));
        EXPECT_EQ(codec, sentinel);
    }
    EXPECT_FALSE(createACodec(nullptr, 4));
}

TEST(ACodecFactory, MissingInputGivesNoOutputForEveryCodec)
{
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        IACodec *codec = nullptr;
        ASSERT_TRUE(createACodec(&codec, type));
        codec->open(type, 8, 8000, 1);
        AUDIOFRAME frame;
        // Set to a value no codec should leave, so the 0 below must have been written by decode.
        frame.outputLength = 99;
        frame.inputLength = 10;  // but no data
        codec->decode(&frame);
        EXPECT_EQ(frame.outputLength, 0);
        const uint8_t byte = 0;
        frame.input = &byte;
        // Now the data pointer is valid and only the length is wrong, which separates this check
        // from the one above.
        frame.inputLength = -5;
        frame.outputLength = 99;
        codec->decode(&frame);
        EXPECT_EQ(frame.outputLength, 0);
        codec->close();
        destroyACodec(&codec);
    }
}

} // namespace acodec_factory_test
