#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kWeakestNice = 19;
// Five steps weigh a worker about a third of the main thread: 64 decoders
// on 8 cores then no longer hold the window's thread off its picture queue
// for a tenth of a second while they start.
constexpr int kWorkerSteps = 5;
} // namespace

bool setCurrentThreadPriority(ThreadPriority priority)
{
    // Linux applies nice values per thread; lowering niceness needs
    // privileges, so a refusal is normal and harmless.
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    int nice = 0;
    switch (priority) {
    case ThreadPriority::Normal: nice = 0; break;
    case ThreadPriority::AboveNormal: nice = -5; break;
    case ThreadPriority::Highest: nice = -10; break;
    case ThreadPriority::Worker: {
        // Relative to the main thread (the window's), never above where
        // the thread already is: raising it back would need a privilege.
        errno = 0;
        const int main = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
        const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno != 0)
            return false;
        nice = std::min(kWeakestNice, std::max(own, main + kWorkerSteps));
        break;
    }
    }
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

} // namespace platform
