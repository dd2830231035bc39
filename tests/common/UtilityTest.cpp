#include <gtest/gtest.h>

#include "FFmpegUtility.h"
#include "IUtility.h"

#include <memory>

namespace utility_test {

TEST(Utility, FFmpegKindMakesAUtilityThatFindsTheVideoDecoders)
{
    IUtility *utility = nullptr;
    ASSERT_TRUE(createUtility(&utility, 0));
    std::unique_ptr<IUtility> owner(utility);
    ASSERT_NE(dynamic_cast<CFFmpegUtility *>(utility), nullptr);
    // This machine's FFmpeg has both the H.264 and the HEVC decoder.
    EXPECT_TRUE(utility->initialize());
    EXPECT_TRUE(utility->initialize()); // a second call is harmless
}

TEST(Utility, UnknownKindFailsAndLeavesOutAlone)
{
    IUtility *const sentinel = reinterpret_cast<IUtility *>(0x1234);
    for (const int kind : {1, -1, 2, 100}) {
        SCOPED_TRACE(kind);
        IUtility *utility = sentinel;
        EXPECT_FALSE(createUtility(&utility, kind));
        EXPECT_EQ(utility, sentinel);
    }
    EXPECT_FALSE(createUtility(nullptr, 0));
}

} // namespace utility_test
