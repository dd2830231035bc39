#include <gtest/gtest.h>

#include "Platform.h"

#include <sys/resource.h>

TEST(ThreadPriority, NormalIsAlwaysAllowedAndResetsNiceness)
{
    // Going back to normal (niceness 0 from 0 or above) needs no privilege.
    ASSERT_TRUE(platform::setCurrentThreadPriority(platform::ThreadPriority::Normal));
    errno = 0;
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 0);
}
