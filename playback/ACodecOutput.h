#pragma once
// Output storage of a codec. It grows to the largest block seen and keeps
// that size, so a steady stream allocates only on its first packets.

#include "IACodec.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

class ACodecOutput
{
public:
    // Room for `count` 16-bit samples, or null when their byte count would
    // not fit AUDIOFRAME::outputLength.
    int16_t *samples(int64_t count)
    {
        if (count < 0 || count > INT_MAX / 2)
            return nullptr;
        if (m_buffer.size() < static_cast<std::size_t>(count))
            m_buffer.resize(static_cast<std::size_t>(count));
        return m_buffer.data();
    }

    uint8_t *bytes(int64_t count)
    {
        if (count < 0 || count > INT_MAX)
            return nullptr;
        return reinterpret_cast<uint8_t *>(samples((count + 1) / 2));
    }

    void release() { std::vector<int16_t>().swap(m_buffer); }

    // Hands the first `byteCount` bytes to the caller (0 for no output).
    void deliver(AUDIOFRAME *frame, int byteCount)
    {
        frame->output = reinterpret_cast<uint8_t *>(m_buffer.data());
        frame->outputLength = byteCount;
    }

private:
    std::vector<int16_t> m_buffer;
};

namespace acodec {

// Little-endian 16-bit sample at p (input buffers need not be aligned).
inline int16_t readLe16(const uint8_t *p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

} // namespace acodec
