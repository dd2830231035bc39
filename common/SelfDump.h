#pragma once
// Crash-dump writer: once constructed, a crash of the process (segmentation
// fault, bus error, arithmetic fault, illegal instruction, abort) leaves a
// text dump and a record in "CrashDmp.log" in the dump folder. The settings
// are process-wide: a second construction replaces them, and the handler
// stays installed after the object is gone.

class CSelfDump {
public:
    // Returns 0 to veto the dump (the crash is then only logged). It runs
    // inside the signal handler, so it must be async-signal-safe.
    using VetoCallback = int (*)(void *argument);

    // dumpFolder: 8-bit path, at most 1023 bytes; null or empty means the
    //   executable's folder + "/dump". Created (0700) when missing.
    // prefix: first part of every dump name, cut to 259 bytes, "/" turned
    //   into "_"; null or empty means the executable's file name up to its
    //   first ".".
    // mode: -1 logs crashes without writing dumps.
    // sizeLimit: total bytes the dumps of this prefix may keep; 0x100000
    //   leaves the limit already in force (0x100000 at first).
    CSelfDump(const char *dumpFolder, const char *prefix, int mode, int sizeLimit,
              VetoCallback callback, void *callbackArgument);
    virtual ~CSelfDump();
};
