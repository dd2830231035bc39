/*
 * Integers are built through u8, which keeps only the low 8 bits of its argument, so wider writes
 * can pass shifted values unmasked. The free functions work on an existing array at a given offset
 * and do no bounds check, so callers test the size first.
 */
#pragma once
// Little-endian appender for building records.

#include <QByteArray>
#include <QtGlobal>

namespace recgen {

class ByteWriter {
public:
    void u8(quint32 v) { bytes.append(char(v & 0xff)); }
    void u16(quint32 v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(v & 0xffff); u16(v >> 16); }
    void i32(qint32 v) { u32(quint32(v)); }
    void i64(qint64 v) { u32(quint32(quint64(v) & 0xffffffffu)); u32(quint32(quint64(v) >> 32)); }
    void raw(const QByteArray &b) { bytes.append(b); }
    void zeros(int n) { bytes.append(QByteArray(n, '\0')); }
    int size() const { return bytes.size(); }
    QByteArray bytes;
};

inline void putU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

inline void putU16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

inline quint32 getU32(const QByteArray &b, int at)
{
    quint32 v = 0;
    // The quint8 cast matters where char is signed: a byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

} // namespace recgen
