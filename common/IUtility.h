#pragma once
// Process-wide utility services, made once at start-up and kept for the life
// of the process.

class IUtility {
public:
    virtual ~IUtility() = default;
    // Prepares the service; false when it cannot work in this process.
    virtual bool initialize() = 0;
    virtual void reserved() = 0;
};

// Kind 0 stores a new FFmpeg utility in *out (the caller owns it) and returns
// true. Any other kind, or a null out, returns false and leaves *out alone.
bool createUtility(IUtility **out, int kind);
