#include "Platform.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool setCurrentThreadPriority(ThreadPriority priority)
{
    // Linux applies nice values per thread; lowering niceness needs
    // privileges, so a refusal is normal and harmless.
    int nice = 0;
    switch (priority) {
    case ThreadPriority::Normal: nice = 0; break;
    case ThreadPriority::AboveNormal: nice = -5; break;
    case ThreadPriority::Highest: nice = -10; break;
    }
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

} // namespace platform
