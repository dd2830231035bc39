#pragma once
// Bounds-checked little-endian reader over a byte range.
//
// Every read checks that the bytes are there. A read that does not fit puts
// the cursor into a failed state: it returns zero values from then on and
// ok() answers false, so a parser can read a whole record and test once.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteCursor
{
public:
    ByteCursor(const uint8_t *data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    bool ok() const { return !m_failed; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    const uint8_t *data() const { return m_data; }

    // Marks the cursor failed, e.g. when a value read is out of range.
    void fail() { m_failed = true; }

    bool seek(size_t pos)
    {
        if (m_failed || pos > m_size) {
            m_failed = true;
            return false;
        }
        m_pos = pos;
        return true;
    }

    bool skip(size_t count) { return take(count) != nullptr; }

    uint8_t u8()
    {
        const uint8_t *p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16()
    {
        const uint8_t *p = take(2);
        return p ? uint16_t(p[0] | (p[1] << 8)) : 0;
    }
    uint32_t u32()
    {
        const uint8_t *p = take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    int32_t i32() { return int32_t(u32()); }
    int64_t i64()
    {
        const uint64_t low = u32();
        const uint64_t high = u32();
        return int64_t(low | high << 32);
    }

    // Copies count bytes into out; out is untouched on failure.
    bool bytes(void *out, size_t count)
    {
        const uint8_t *p = take(count);
        if (!p)
            return false;
        if (count)
            std::memcpy(out, p, count);
        return true;
    }
    QByteArray bytes(size_t count)
    {
        const uint8_t *p = take(count);
        return p ? QByteArray(reinterpret_cast<const char *>(p), int(count)) : QByteArray();
    }
    // A one-byte length followed by that many bytes.
    QByteArray shortBytes() { return bytes(u8()); }

private:
    const uint8_t *take(size_t count)
    {
        if (m_failed || count > m_size - m_pos) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t *p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Little-endian writer into a growing byte array.
class ByteWriter
{
public:
    void u8(uint8_t v) { m_out.append(char(v)); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void bytes(const void *data, size_t count) { m_out.append(reinterpret_cast<const char *>(data), int(count)); }
    void bytes(const QByteArray &data) { m_out.append(data); }

    const QByteArray &result() const { return m_out; }

private:
    QByteArray m_out;
};
