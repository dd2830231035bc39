/*
 * Builds little-endian recording headers and data units as byte strings. A chained byte writer
 * fills each record body, record() puts tag and size in front of it, and header() joins the
 * records behind 32 leading bytes and a container head, ending with the DATAUNIT head. Units come
 * separately from unit(), so a caller appends them after the header. The size and length arguments
 * that take a delta change only the stored number, which gives tests a wrong size over otherwise
 * unchanged bytes.
 */
#pragma once
// Hand-built recording bytes for the parser tests. Written field by field
// from the file layout, independent of the parsers under test.

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <cstdint>

namespace fixtures {

class Bytes
{
public:
    Bytes &u8(unsigned v) { m.append(char(uint8_t(v))); return *this; }
    // Low byte first: 0x1234 is stored as 34 12. The wider writers are built on this one, so they
    // share its byte order.
    Bytes &u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes &u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes &i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes &i64(int64_t v) { return u32(uint32_t(uint64_t(v))).u32(uint32_t(uint64_t(v) >> 32)); }
    Bytes &raw(const QByteArray &b) { m.append(b); return *this; }
    Bytes &zeros(int n) { m.append(QByteArray(n, '\0')); return *this; }
    // The length is a single byte, so b must stay within 255 bytes: at 256 the stored length would
    // be 0 with all the bytes still following.
    Bytes &text(const QByteArray &b) { return u8(unsigned(b.size())).raw(b); }
    Bytes &guid(const char *text)
    {
        // Only the first three parts are byte-swapped; the last eight bytes keep their written
        // order. HEVC_GUID_1 starts 22 2F A0 49 B1 67 06 40 82 89.
        const QUuid g(QString::fromLatin1(text));
        u32(g.data1).u16(g.data2).u16(g.data3);
        return raw(QByteArray(reinterpret_cast<const char *>(g.data4), 8));
    }
    QByteArray bytes() const { return m; }
    int size() const { return m.size(); }

private:
    QByteArray m;
};

// A record: tag, size (of the whole record), body.
inline QByteArray record(uint32_t tag, const QByteArray &body, int sizeDelta = 0)
{
    // The stored size includes the 8 bytes of tag and size, so a 5-byte body gives 13.
    return Bytes().u32(tag).i32(8 + body.size() + sizeDelta).raw(body).bytes();
}

struct FileFields {
    uint8_t version = 30;
    int year = 2024, month = 5, day = 6, hour = 12, minute = 30, second = 15;
    uint8_t protectionType = 0;
    int32_t protectionValue = 0;
    uint8_t channel = 3;
    QByteArray name = "Gate";
    QByteArray second_text = "u"; // non-empty: the name is UTF-8
};

inline QByteArray fileRecord(const FileFields &f)
{
    Bytes b;
    // There are 39 fixed bytes before the name. The filler ahead of the year is nonzero, so a
    // parser that skips too few bytes reads a wrong year, not a harmless zero.
    b.u8(f.version).i64(0x1122334455667788LL).u16(0xAAAA).u16(f.year).u8(f.month).u8(f.day).u8(f.hour)
        .u8(f.minute).u8(f.second).u8(0).u16(0).u8(f.protectionType).i32(f.protectionValue).i32(0).i32(0)
        .u8(0).u8(0).u16(0).u8(f.channel).text(f.name).text(f.second_text);
    return record(0xFFF10000, b.bytes());
}

inline QByteArray videoRecord(const char *codec, int width, int height, uint8_t stream = 0)
{
    Bytes b;
    b.guid(codec).u8(stream).u8(0).u16(width).u16(height).u8(0)
        .u8(1).u8(2).u16(3).raw("abc").text("xy") // nested block
        .text("z");
    return record(0xFFF20000, b.bytes());
}

inline QByteArray audioRecord(const char *codec, int rateDiv10, int sampleSize, int channels, uint8_t stream = 1)
{
    Bytes b;
    b.guid(codec).u8(stream).u16(rateDiv10).u8(sampleSize).u8(channels).u16(0).text("q");
    return record(0xFFF30000, b.bytes());
}

inline QByteArray valueBlockRecord(uint32_t tag, int32_t value, const QByteArray &data)
{
    return record(tag, Bytes().i32(value).text(data).bytes());
}

inline QByteArray authRecord(int32_t protectionSwitch, const QByteArray &field32)
{
    // Pads or cuts the field to exactly 32 bytes, which keeps the body at 45 bytes for any input.
    return record(0xFFF80000, Bytes().i32(0).u8(0).i32(0).i32(protectionSwitch).raw(field32.leftJustified(32, '\0', true)).bytes());
}

inline QByteArray videoExRecord()
{
    return record(0xFFF90000, Bytes().u8(1).u8(2).u8(3).u8(4).u8(5).text("vx").bytes());
}

inline QByteArray dataUnitHead() { return Bytes().u32(0xFFF60000).i32(1234).bytes(); }

// Leading bytes, container head, records, DATAUNIT head.
inline QByteArray header(const QList<QByteArray> &records)
{
    QByteArray body;
    for (const QByteArray &r : records)
        body += r;
    body += dataUnitHead();
    QByteArray leading(32, '\0');
    for (int i = 0; i < 32; ++i)
        leading[i] = char(i + 1);
    // The container size covers the records and the 8-byte DATAUNIT head, but neither the leading
    // bytes nor its own 8-byte head. The first unit therefore belongs at 40 + body.size().
    return Bytes().raw(leading).u32(0xFFFF0000).i32(body.size()).raw(body).bytes();
}

constexpr const char *H264_GUID = "{11111111-2222-3333-4444-555555555555}";
constexpr const char *HEVC_GUID_1 = "{49A02F22-67B1-4006-8289-1ACDFFB0662C}";
constexpr const char *HEVC_GUID_2 = "{C35FA882-DB32-44A0-870E-EBC58AAAA959}";
constexpr const char *AUDIO_TYPE4 = "{FA483C1C-E3E3-4292-9176-3611652B1F25}";
constexpr const char *AUDIO_TYPE5 = "{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}";
constexpr const char *AUDIO_TYPE3 = "{0AA7E7B5-B65C-482B-9B58-9DCFCE322246}";

inline QByteArray fullHeader(const FileFields &f = FileFields())
{
    return header({fileRecord(f), videoRecord(HEVC_GUID_1, 1920, 1080), audioRecord(AUDIO_TYPE4, 800, 8, 1),
                   valueBlockRecord(0xFFF40000, 5, "if"), valueBlockRecord(0xFFF50000, 6, "ev"),
                   authRecord(0x101, QByteArray(32, 'P')), videoExRecord()});
}

struct UnitFields {
    uint8_t flags = 0x80;
    uint32_t unitTime = 0;
    bool block = false;
    QByteArray extra = "k";
    // The explicit size is needed because the data starts with zero bytes; without it the string
    // would end at once and the payload be empty.
    QByteArray payload = QByteArray("\x00\x00\x00\x01\x65\x88", 6);
};

// Current-layout unit; lenDelta bends the length field.
inline QByteArray unit(const UnitFields &u, int lenDelta = 0)
{
    Bytes body;
    body.u8(u.flags).u32(u.unitTime);
    if (u.flags & 0x40)
        body.u8(9).i32(-7);
    if (u.block)
        body.u8(1).u8(2).u8(3).u16(0x4455).text("blk");
    else
        body.u8(0);
    body.text(u.extra).raw(u.payload);
    // The length counts its own four bytes: the default unit has a 14-byte body and stores 18.
    return Bytes().u32(uint32_t(4 + body.size() + lenDelta)).raw(body.bytes()).bytes();
}

} // namespace fixtures
