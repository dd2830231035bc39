#pragma once
// Operating-system services behind one header; Linux implementations live
// beside it. Every function here is best effort and never throws.

namespace platform {

enum class ThreadPriority { Normal, AboveNormal, Highest };

// Raises or lowers the calling thread's scheduling priority where the system
// lets an unprivileged process do so; returns false when it could not.
bool setCurrentThreadPriority(ThreadPriority priority);

// Name of the hardware video-decoding device type of this system, as FFmpeg
// names its device types ("vaapi" on Linux). Kept as text so that this layer
// needs no FFmpeg headers.
const char *hardwareDecoderDeviceType();

} // namespace platform
