/*
 * Reads the recording format: the chain of records in the header, the data units after it, and the
 * values inside them, such as codec ids, clock times, camera names and the password field.
 * readHeaderUnit fetches the header's bytes and HEADERUNIT::parse walks its records, handing each
 * to a parser by its tag. Units are read by parseUnitHead for length, flags and time, by
 * parseDataUnitHead for the whole head, or by parseDataUnit with the payload too. Sizes in the
 * data are checked against limits and the bytes at hand before they are used.
 */
#include "RecordFormat.h"

#include "ByteCursor.h"
#include "Blowfish.h"

#include <QDate>
#include <QIODevice>
#include <QTextCodec>
#include <algorithm>
#include <cstring>

namespace recformat {
namespace {

// Each record is parsed into a copy with a cursor that ends at the record's
// size, so a text or block that claims more than the record holds fails.
template <class R> bool parseFileRecord(R &r, ByteCursor &c)
{
    // Fields are read in stored order, so none may be moved or left out, reserved ones included.
    // The number in a reserved name is its byte offset in the record: 4 + 4 + 1 bytes come before
    // reserved9.
    r.tag = c.u32();
    r.size = c.i32();
    r.version = c.u8();
    r.reserved9 = c.i64();
    r.reserved17 = c.u16();
    r.year = c.u16();
    r.month = c.u8();
    r.day = c.u8();
    r.hour = c.u8();
    r.minute = c.u8();
    r.second = c.u8();
    r.reserved26 = c.u8();
    r.reserved27 = c.u16();
    r.protectionType = c.u8();
    r.protectionValue = c.i32();
    r.reserved34 = c.i32();
    r.reserved38 = c.i32();
    r.reserved42 = c.u8();
    r.reserved43 = c.u8();
    r.reserved44 = c.u16();
    r.channel = c.u8();
    r.nameLength = c.u8();
    // Cleared first, so that the bytes after a short name are zero.
    std::memset(r.cameraName, 0, sizeof r.cameraName);
    c.bytes(r.cameraName, r.nameLength);
    r.secondTextLength = c.u8();
    std::memset(r.secondText, 0, sizeof r.secondText);
    c.bytes(r.secondText, r.secondTextLength);
    return c.ok();
}

template <class R> bool parseVideoRecord(R &r, ByteCursor &c)
{
    r.tag = c.u32();
    r.size = c.i32();
    c.bytes(r.codecId, sizeof r.codecId);
    r.streamNumber = c.u8();
    r.reserved25 = c.u8();
    r.width = c.u16();
    r.height = c.u16();
    r.reserved30 = c.u8();
    r.blockByte0 = c.u8();
    r.blockByte1 = c.u8();
    // Three blocks of varying length follow, each right after its own length; a length read with
    // the wrong width would shift everything behind it.
    r.blockLength1 = c.u16();
    r.blockData1 = c.bytes(r.blockLength1);
    r.blockLength2 = c.u8();
    r.blockData2 = c.bytes(r.blockLength2);
    r.extraLength = c.u8();
    r.extraData = c.bytes(r.extraLength);
    return c.ok();
}

template <class R> bool parseAudioRecord(R &r, ByteCursor &c)
{
    r.tag = c.u32();
    r.size = c.i32();
    c.bytes(r.codecId, sizeof r.codecId);
    r.streamNumber = c.u8();
    // A tenth of the sample rate: 4800 means 48000 per second.
    r.sampleRateDiv10 = c.u16();
    r.sampleSize = c.u8();
    r.channels = c.u8();
    r.reserved29 = c.u16();
    r.extraLength = c.u8();
    r.extraData = c.bytes(r.extraLength);
    return c.ok();
}

template <class R> bool parseValueBlockRecord(R &r, ByteCursor &c)
{
    r.tag = c.u32();
    r.size = c.i32();
    r.value = c.i32();
    r.dataLength = c.u8();
    r.data = c.bytes(r.dataLength);
    return c.ok();
}

template <class R> bool parseAuthRecord(R &r, ByteCursor &c)
{
    r.tag = c.u32();
    r.size = c.i32();
    r.reserved8 = c.i32();
    r.reserved12 = c.u8();
    r.reserved13 = c.i32();
    r.protectionSwitch = c.i32();
    c.bytes(r.passwordField, sizeof r.passwordField);
    return c.ok();
}

template <class R> bool parseVideoExRecord(R &r, ByteCursor &c)
{
    r.tag = c.u32();
    r.size = c.i32();
    c.bytes(r.values, sizeof r.values);
    r.dataLength = c.u8();
    r.data = c.bytes(r.dataLength);
    return c.ok();
}

template <class R, class F> bool parseInto(R &target, const uint8_t *data, size_t size, F parser)
{
    // When the parser fails, the target keeps its earlier value. Bytes left over after the last
    // known field are no error, so a longer record still parses.
    ByteCursor c(data, size);
    R parsed;
    if (!parser(parsed, c))
        return false;
    target = std::move(parsed);
    return true;
}

QUuid guid(const char *text) { return QUuid(QString::fromLatin1(text)); }

} // namespace

// Reads the header from the start of the device and leaves the device at position 0, whether or
// not the parse succeeds; the caller seeks to the data itself.
bool readHeaderUnit(QIODevice &device, VORNE_STRUCTURE::HEADERUNIT &header)
{
    if (!device.isOpen() || !device.isReadable() || !device.seek(0))
        return false;
    QByteArray bytes = device.read(qint64(HEADER_START));
    bool ok = false;
    if (bytes.size() == int(HEADER_START)) {
        ByteCursor c(reinterpret_cast<const uint8_t *>(bytes.constData()) + LEADING_SIZE, 8);
        const uint32_t tag = c.u32();
        const int32_t containerSize = c.i32();
        // The size is checked before the read, so a damaged one cannot ask for a huge block; being
        // at least 8, it also converts to size_t unchanged.
        if (tag == TAG_CONTAINER && containerSize >= 8 && size_t(containerSize) <= MAX_HEADER_SIZE) {
            const QByteArray body = device.read(containerSize);
            // A short read means the file ends inside its header.
            if (body.size() == containerSize) {
                bytes.append(body);
                ok = header.parse(bytes) >= 0;
            }
        }
    }
    device.seek(0);
    return ok;
}

// Returns the head's length, which is where the payload starts, or -1 with the reply untouched.
// The payload bytes are left to the caller; only their length is set.
int parseDataUnitHead(VORNE::REPLY_DATA &reply, const uint8_t *data, size_t size, uint32_t len)
{
    if (len < MIN_UNIT_SIZE || len > MAX_UNIT_SIZE)
        return -1;
    // The head never reaches past MAX_UNIT_HEAD_SIZE, so a shorter view of a
    // long unit parses as the whole unit would.
    ByteCursor c(data, std::min<size_t>(size, len));
    // These four bytes are the unit's length, which the caller passes as len.
    c.skip(4);
    const uint8_t flags = c.u8();
    const uint32_t unitTime = c.u32();
    uint8_t extensionByte = 0;
    int32_t extensionValue = 0;
    // This flag announces five more bytes. Without them and without a block the head takes 4 + 1 +
    // 4 + 1 + 1 = 11 bytes, with them 16.
    if (flags & 0x40) {
        extensionByte = c.u8();
        extensionValue = c.i32();
    }
    const uint8_t blockMarker = c.u8();
    uint8_t blockByte0 = 0, blockByte1 = 0, blockLength = 0;
    uint16_t blockValue = 0;
    QByteArray blockData;
    // A zero marker means there is no block: the next byte is then already the extra length.
    if (blockMarker != 0) {
        blockByte0 = c.u8();
        blockByte1 = c.u8();
        blockValue = c.u16();
        blockLength = c.u8();
        blockData = c.bytes(blockLength);
    }
    const uint8_t extraLength = c.u8();
    QByteArray extraData = c.bytes(extraLength);
    // One check covers all the reads above; the values wait in locals until it has passed.
    if (!c.ok())
        return -1;

    reply.len = int32_t(len);
    reply.flags = flags;
    reply.unitTime = unitTime;
    reply.extensionByte = extensionByte;
    reply.extensionValue = extensionValue;
    reply.blockMarker = blockMarker;
    reply.blockByte0 = blockByte0;
    reply.blockByte1 = blockByte1;
    reply.blockValue = blockValue;
    reply.blockLength = blockLength;
    reply.blockData = blockData;
    reply.extraLength = extraLength;
    reply.extraData = extraData;
    // Counted from len, not from the bytes at hand, so it is right for a partial view too: a unit
    // of 1000 with a head of 11 has 989. The cursor ends at len at the latest, so this cannot go
    // below zero.
    reply.payloadLength = uint32_t(len - c.pos());
    return int(c.pos());
}

// Needs the whole unit in memory. Returns its full length, by which a caller can step to the next
// unit; bytes after it are not looked at.
int parseDataUnit(VORNE::REPLY_DATA &reply, const uint8_t *data, size_t size)
{
    ByteCursor head(data, size);
    const uint32_t len = head.u32();
    if (!head.ok() || len > size)
        return -1;
    const int offset = parseDataUnitHead(reply, data, size, len);
    if (offset < 0)
        return -1;
    // This constructor copies, so the payload stays valid when the caller's buffer is reused.
    reply.payload = QByteArray(reinterpret_cast<const char *>(data) + offset, int(len) - offset);
    return int(len);
}

UnitHeadResult parseUnitHead(const uint8_t *data, size_t size, bool oldLayout, UnitHead &head)
{
    ByteCursor c(data, size);
    // Nine bytes are length, flags and time in the newer layout (4 + 1 + 4). The old layout uses
    // seven of them, yet the same minimum holds for both.
    if (size < 9)
        return UnitHeadResult::End;
    uint32_t len;
    if (oldLayout) {
        len = c.u16();
    } else {
        len = c.u32();
    }
    const uint8_t flags = c.u8();
    const uint32_t unitTime = c.u32();
    // Tested before the size limits, so that a regular end of the data is not reported as a bad
    // unit.
    if (len == 0 || len == DATA_END_MARKER)
        return UnitHeadResult::End;
    if (len < (oldLayout ? MIN_OLD_UNIT_SIZE : MIN_UNIT_SIZE) || len > MAX_UNIT_SIZE)
        return UnitHeadResult::Bad;
    // The head is written on Ok alone; after End or Bad it holds its earlier values.
    head.len = len;
    head.flags = flags;
    head.unitTime = unitTime;
    return UnitHeadResult::Ok;
}

// The first three fields are read as numbers through the cursor, the last eight bytes are taken as
// they stand. guidToBytes has to mirror this split, or ids would not survive the round trip.
QUuid guidFromBytes(const uint8_t b[16])
{
    ByteCursor c(b, 16);
    const uint32_t l = c.u32();
    const uint16_t w1 = c.u16();
    const uint16_t w2 = c.u16();
    return QUuid(l, w1, w2, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

void guidToBytes(const QUuid &g, uint8_t b[16])
{
    ByteWriter w;
    w.u32(g.data1);
    w.u16(g.data2);
    w.u16(g.data3);
    w.bytes(g.data4, 8);
    std::memcpy(b, w.result().constData(), 16);
}

// Either of two ids counts as H.265.
bool isHevcCodec(const uint8_t codecId[16])
{
    static const QUuid hevc1 = guid("{49A02F22-67B1-4006-8289-1ACDFFB0662C}");
    static const QUuid hevc2 = guid("{C35FA882-DB32-44A0-870E-EBC58AAAA959}");
    const QUuid id = guidFromBytes(codecId);
    return id == hevc1 || id == hevc2;
}

// Any other id counts as H.264. Both results are even, as fillVideoPacket adds 1 for a key frame.
int videoCodecFlags(const uint8_t codecId[16]) { return isHevcCodec(codecId) ? 4 : 2; }

int audioCodecType(const uint8_t codecId[16])
{
    static const QUuid type4 = guid("{FA483C1C-E3E3-4292-9176-3611652B1F25}");
    static const QUuid type5 = guid("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}");
    static const QUuid type3 = guid("{0AA7E7B5-B65C-482B-9B58-9DCFCE322246}");
    const QUuid id = guidFromBytes(codecId);
    if (id == type4)
        return 4;
    if (id == type5)
        return 5;
    if (id == type3)
        return 3;
    // fillAudioPacket takes -1 as a codec without usable parameters.
    return -1;
}

// Adds an offset to a start time and carries over into other days: 23:59:30 plus 45000 ms gives
// 00:00:15 of the next day. On false, out is unchanged.
bool addMilliseconds(int year, int month, int day, int hour, int minute, int second,
                     qint64 milliseconds, ClockTime &out)
{
    if (year < 1400 || year > 9999)
        return false;
    const QDate start(year, month, day);
    if (!start.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    constexpr qint64 msPerDay = 86400000;
    const qint64 total = (qint64(hour) * 3600 + minute * 60 + second) * 1000 + milliseconds;
    qint64 days = total / msPerDay;
    qint64 rest = total % msPerDay;
    // Division rounds towards zero, so a negative total needs a day borrowed: midnight less 1 ms
    // has rest -1, which becomes 86399999 on the day before, 23:59:59.999.
    if (rest < 0) {
        rest += msPerDay;
        --days;
    }
    const QDate date = start.addDays(days);
    if (!date.isValid())
        return false;
    const int secs = int(rest / 1000);
    out.date = date.year() * 10000 + date.month() * 100 + date.day();
    // Packs hhmmss as decimal digits: 45296 seconds give 123456.
    out.time = secs / 3600 * 10000 + secs % 3600 / 60 * 100 + secs % 60;
    out.millisecond = int(rest % 1000);
    return true;
}

// Takes the first of these codecs that Qt has, else the locale's, whose result then depends on the
// machine. Looked up once; Qt owns the codec.
QTextCodec *legacyNameCodec()
{
    static QTextCodec *const codec = [] {
        for (const char *name : {"CP949", "windows-949", "EUC-KR"}) {
            if (QTextCodec *c = QTextCodec::codecForName(name))
                return c;
        }
        return QTextCodec::codecForLocale();
    }();
    return codec;
}

QString decodeCameraName(const char *bytes, int length, bool legacy)
{
    // Clamped because QByteArray takes a negative size as "up to the terminating zero"; here it
    // gives an empty name.
    const QByteArray raw(bytes, qBound(0, length, 255));
    return legacy ? legacyNameCodec()->toUnicode(raw) : QString::fromUtf8(raw);
}

QByteArray cutUtf8(const QByteArray &utf8, int maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    int n = qMax(0, maxBytes);
    // Back off over continuation bytes so that no character is split.
    while (n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    return utf8.left(n);
}

// The stored text ends at its first zero byte, so padding does not count. The comparison is exact,
// letter case included.
bool passwordMatches(const uint8_t field[PASSWORD_FIELD_SIZE], const QString &typed)
{
    QByteArray plain = blowfishDecrypt(QByteArray(reinterpret_cast<const char *>(field), PASSWORD_FIELD_SIZE));
    const int zero = plain.indexOf('\0');
    if (zero >= 0)
        plain.truncate(zero);
    return plain == typed.toUtf8();
}

} // namespace recformat

namespace VORNE_STRUCTURE {

// Returns the offset from data at which the units begin, or -1. Records are stored as the walk
// meets them, so after -1 the object may hold some from this header and others from before.
int HEADERUNIT::parse(const uint8_t *data, size_t size)
{
    using namespace recformat;
    if (!data || size < HEADER_START)
        return -1;
    std::memcpy(leading, data, LEADING_SIZE);
    ByteCursor head(data + LEADING_SIZE, 8);
    const uint32_t tag = head.u32();
    const int32_t csize = head.i32();
    // The order counts: the sign is checked before the cast, and size is already known to be at
    // least HEADER_START, so the subtraction cannot wrap.
    if (tag != TAG_CONTAINER || csize < 8 || size_t(csize) > MAX_HEADER_SIZE || size_t(csize) > size - HEADER_START)
        return -1;
    containerTag = tag;
    containerSize = csize;

    // Records must lie inside the container: the data start right after it.
    const size_t end = HEADER_START + size_t(csize);
    size_t pos = HEADER_START;
    for (;;) {
        // No step below moves pos past end, so this difference cannot wrap either.
        if (end - pos < 8)
            return -1; // no DATAUNIT head inside the container
        ByteCursor c(data + pos, end - pos);
        const uint32_t recordTag = c.u32();
        const int32_t recordSize = c.i32();
        if (recordTag == TAG_DATAUNIT) {
            dataUnit.tag = recordTag;
            dataUnit.size = recordSize;
            // The data start right after the eight bytes of tag and size.
            return int(pos + 8);
        }
        // Of a nested container only the head is skipped: its records are read as if they stood in
        // the outer one, and its own size is not used.
        if (recordTag == TAG_CONTAINER) {
            pos += 8;
            continue;
        }
        // An unlisted tag ends the header without a DATAUNIT head; the data are then taken to
        // start at that tag, and dataUnit is not set.
        if (recordTag != TAG_FILE && recordTag != TAG_VIDEO && recordTag != TAG_AUDIO && recordTag != TAG_IFRAME
            && recordTag != TAG_EVENT && recordTag != TAG_AUTH && recordTag != TAG_VIDEO_EX)
            return int(pos);
        // A size of at least 8 also guarantees that the walk moves on; a zero would repeat the
        // same record for ever.
        if (recordSize < 8 || size_t(recordSize) > end - pos)
            return -1;
        const uint8_t *record = data + pos;
        const size_t rsize = size_t(recordSize);
        bool ok = false;
        // A second record of the same kind replaces the first.
        switch (recordTag) {
        case TAG_FILE:
            ok = parseInto(file, record, rsize, [](auto &r, ByteCursor &rc) { return parseFileRecord(r, rc); });
            break;
        case TAG_VIDEO:
            ok = parseInto(video, record, rsize, [](auto &r, ByteCursor &rc) { return parseVideoRecord(r, rc); });
            break;
        case TAG_AUDIO:
            ok = parseInto(audio, record, rsize, [](auto &r, ByteCursor &rc) { return parseAudioRecord(r, rc); });
            break;
        case TAG_IFRAME:
            ok = parseInto(iframe, record, rsize, [](auto &r, ByteCursor &rc) { return parseValueBlockRecord(r, rc); });
            break;
        case TAG_EVENT:
            ok = parseInto(event, record, rsize, [](auto &r, ByteCursor &rc) { return parseValueBlockRecord(r, rc); });
            break;
        case TAG_AUTH:
            ok = parseInto(auth, record, rsize, [](auto &r, ByteCursor &rc) { return parseAuthRecord(r, rc); });
            break;
        case TAG_VIDEO_EX:
            ok = parseInto(videoEx, record, rsize, [](auto &r, ByteCursor &rc) { return parseVideoExRecord(r, rc); });
            break;
        }
        if (!ok)
            return -1;
        // Moves by the stated size, not by the bytes parsed, so unknown fields at a record's end
        // are passed over.
        pos += rsize;
    }
}

} // namespace VORNE_STRUCTURE

namespace VORNE {

// Writes the three fields high byte first, whatever the machine's byte order: 0x01020304 goes out
// as 01 02 03 04. Returns the 12 bytes written, or -1 with nothing written.
int PacketHeader::write(uint8_t *buffer, size_t size) const
{
    if (!buffer || size < 12)
        return -1;
    const uint32_t fields[3] = {field0, field1, field2};
    for (int i = 0; i < 3; ++i) {
        buffer[i * 4 + 0] = uint8_t(fields[i] >> 24);
        buffer[i * 4 + 1] = uint8_t(fields[i] >> 16);
        buffer[i * 4 + 2] = uint8_t(fields[i] >> 8);
        buffer[i * 4 + 3] = uint8_t(fields[i]);
    }
    return 12;
}

} // namespace VORNE
