#include <gtest/gtest.h>

#include "Platform.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace thread_priority_test {

TEST(ThreadPriority, NormalIsAlwaysAllowedAndResetsNiceness)
{
    // Going back to normal (niceness 0 from 0 or above) needs no privilege.
    ASSERT_TRUE(platform::setCurrentThreadPriority(platform::ThreadPriority::Normal));
    errno = 0;
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 0);
}

namespace {
int niceOfThisThread()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, 0);
}
} // namespace

TEST(ThreadPriority, AWorkerStepsBelowTheMainThreadWithoutAPrivilege)
{
    // From the main thread's level, and from a level already lower: a
    // worker ends below the main thread, never above where it was.
    const int main = niceOfThisThread();
    ASSERT_EQ(errno, 0);
    for (const int start : {main, std::min(19, main + 12)}) {
        int before = 0, after = 0;
        bool set = false;
        std::thread worker([&] {
            ::setpriority(PRIO_PROCESS, 0, start);
            before = niceOfThisThread();
            set = platform::setCurrentThreadPriority(platform::ThreadPriority::Worker);
            after = niceOfThisThread();
        });
        worker.join();
        ASSERT_EQ(before, start);
        EXPECT_TRUE(set) << "from " << start;
        EXPECT_EQ(after, std::min(19, std::max(start, main + 5))) << "from " << start;
        if (main < 19) {
            EXPECT_GT(after, main) << "from " << start;
        }
    }
    EXPECT_EQ(niceOfThisThread(), main);  // the caller's level is its own
}

} // namespace thread_priority_test
