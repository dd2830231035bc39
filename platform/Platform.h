#pragma once
// Operating-system services behind one header; Linux implementations live
// beside it. Every function here is best effort and never throws.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Worker: heavy work the window must never wait behind (a decode thread per
// channel). Windows lifts the foreground window's thread over such threads;
// Linux gives it no lift and lets no unprivileged process raise a thread, so
// a worker steps below the process's main thread instead. That also keeps
// the order the raised levels ask for (a clock over its decoders) where
// raising is refused.
enum class ThreadPriority { Normal, AboveNormal, Highest, Worker };

// Raises or lowers the calling thread's scheduling priority where the system
// lets an unprivileged process do so; returns false when it could not.
bool setCurrentThreadPriority(ThreadPriority priority);

// Name of the hardware video-decoding device type of this system, as FFmpeg
// names its device types ("vaapi" on Linux). Kept as text so that this layer
// needs no FFmpeg headers.
const char *hardwareDecoderDeviceType();

// ---- Files and processes ----------------------------------------------------

// Full path of the running executable; empty when it cannot be read.
std::string executablePath();

// Creates the folder and any missing parents; folders it creates get `mode`
// (existing ones are left as they are). True when the folder exists afterwards.
bool createFolderPath(const std::string &path, unsigned mode = 0700);

// Ids of the running processes whose executable file name equals `name`
// exactly, in ascending order. Reads /proc; never starts a process.
std::vector<int> findProcessIds(const std::string &name);

// Opaque top-level window handle; 0 means none.
using WindowHandle = std::uintptr_t;

// The top-level window without owner of process `processId` whose title
// equals `titleUtf8`, or 0. This build has no window-system access below the
// GUI toolkit, so it never finds one.
WindowHandle findTopLevelWindow(int processId, const std::string &titleUtf8);

// ---- Crash reports ----------------------------------------------------------

// Everything the crash handler needs, prepared before a crash because the
// handler itself may only use async-signal-safe calls.
struct CrashReportSettings {
    std::string dumpFolder;   // at most 1023 bytes
    std::string prefix;       // at most 259 bytes; first part of every dump name
    std::string versionText;  // placed in the dump name between parentheses
    std::string modulePath;   // executable path recorded in the crash log
    int mode = 0;             // -1: record the crash in the log, write no dump
    long long sizeLimit = 0x100000; // total bytes of this prefix's dumps
    int (*veto)(void *) = nullptr;  // returning 0 vetoes the dump (log only)
    void *vetoArgument = nullptr;
};

// Installs (or updates) the process-wide handler for SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT. On such a signal it writes a text dump
// "<folder>/<prefix>(<version>)_yyyymmddhhmmss.dmp" (signal, fault address,
// backtrace, memory map), keeps this prefix's dumps under the size limit, and
// appends a record to "<folder>/CrashDmp.log" (INI form). Then the default
// action is restored and the signal raised again, so the process still dies
// as it would have. Nothing is written when the folder does not exist at the
// time of the crash. The alternate signal stack is set up for the calling
// thread only. Returns false (and installs nothing) when a text is too long.
bool installCrashReporter(const CrashReportSettings &settings);

// Deletes the oldest dumps of `prefix` in `folder` ("<prefix>(...).dmp",
// smallest name first) until they total less than `sizeLimit` bytes, at most
// 32 files per call. `keepName` (a file name, or null) is never counted or
// deleted. Returns the number of files deleted. Async-signal-safe.
int pruneCrashDumps(const char *folder, const char *prefix, long long sizeLimit,
                    const char *keepName);

// Creates an empty file that only its owner may read and write. False when
// the file exists already or cannot be made (missing folder, no permission).
bool createOwnerOnlyFile(const char *path);


// ---- Power and display hardware ----------------------------------------------

// Asks the system to stay awake while `on` (the player keeps it awake while
// its window exists). This build has no such service: the first request
// logs one line.
void keepSystemAwake(bool on);

// Names of the display adapters, one per adapter, read from the kernel's
// device lists (no program is started, nothing blocks). Adapters the kernel
// names only by vendor get "NVIDIA", "AMD Radeon" or "Intel"; the NVIDIA
// driver's model line is used when present. Empty when nothing can be read.
std::vector<std::string> graphicsAdapterNames();

} // namespace platform
