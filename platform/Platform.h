#pragma once
// Operating-system services behind one header; Linux implementations live
// beside it. Every function here is best effort and never throws.

namespace platform {

enum class ThreadPriority { Normal, AboveNormal, Highest };

// Raises or lowers the calling thread's scheduling priority where the system
// lets an unprivileged process do so; returns false when it could not.
bool setCurrentThreadPriority(ThreadPriority priority);

} // namespace platform
