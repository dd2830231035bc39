#pragma once
// Records of the .ssf recording format and their parsers.
//
// A recording is 32 leading bytes, a container head (tag 0xFFFF0000, size),
// tagged header records ending with the DATAUNIT head, then length-prefixed
// data units. All fields are little-endian; texts carry a one-byte length.
//
// Every parser takes (data, size), reads only inside it and refuses what does
// not fit: the file came off a recorder and may be cut or damaged anywhere.

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <cstddef>
#include <cstdint>

class QIODevice;
class QTextCodec;

class StructureOperation
{
public:
    virtual ~StructureOperation() = default;
};

class PacketOperation
{
public:
    virtual ~PacketOperation() = default;
};

namespace recformat {

enum Tag : uint32_t {
    TAG_CONTAINER = 0xFFFF0000u,
    TAG_FILE = 0xFFF10000u,
    TAG_VIDEO = 0xFFF20000u,
    TAG_AUDIO = 0xFFF30000u,
    TAG_IFRAME = 0xFFF40000u,
    TAG_EVENT = 0xFFF50000u,
    TAG_DATAUNIT = 0xFFF60000u,
    TAG_AUTH = 0xFFF80000u,
    TAG_VIDEO_EX = 0xFFF90000u,
};

// Length value that ends the data of a recording.
constexpr uint32_t DATA_END_MARKER = 0xFFFA0000u;
// Largest data unit, length field included.
constexpr uint32_t MAX_UNIT_SIZE = 4194304u;
// Smallest data unit of the current layout: len, flags, time, block marker, k.
constexpr uint32_t MIN_UNIT_SIZE = 11u;
// Smallest unit of the old layout: u16 len, flags, time.
constexpr uint32_t MIN_OLD_UNIT_SIZE = 7u;
// Offset of the container head and of the first header record.
constexpr size_t LEADING_SIZE = 32;
constexpr size_t HEADER_START = 40;
// Largest header (container size) any reader accepts.
constexpr size_t MAX_HEADER_SIZE = 4194304u;
// Format versions below this use the old data-unit layout.
constexpr int CURRENT_LAYOUT_VERSION = 30;

constexpr int PASSWORD_FIELD_SIZE = 32;
// Channels a recording's header may name (0..63); the player shows no other.
constexpr int CHANNEL_COUNT = 64;

// Fields shared by the VORNE_STRUCTURE:: records and their VORNE:: twins.
template <class Base, uint32_t DefaultTag>
struct FileProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    uint8_t version = 0;
    int64_t reserved9 = 0;
    uint16_t reserved17 = 0;
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t reserved26 = 0;
    uint16_t reserved27 = 0;
    uint8_t protectionType = 0; // 19: the first 32 payload bytes of key frames are enciphered
    int32_t protectionValue = 0;
    int32_t reserved34 = 0;
    int32_t reserved38 = 0;
    uint8_t reserved42 = 0;
    uint8_t reserved43 = 0;
    uint16_t reserved44 = 0;
    uint8_t channel = 0;
    uint8_t nameLength = 0;
    char cameraName[256] = {};
    uint8_t secondTextLength = 0; // 0: the name is in the legacy code page, else UTF-8
    char secondText[256] = {};
};

template <class Base, uint32_t DefaultTag>
struct VideoProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    uint8_t codecId[16] = {};
    uint8_t streamNumber = 0;
    uint8_t reserved25 = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t reserved30 = 0;
    uint8_t blockByte0 = 0;
    uint8_t blockByte1 = 0;
    uint16_t blockLength1 = 0;
    QByteArray blockData1;
    uint8_t blockLength2 = 0;
    QByteArray blockData2;
    uint8_t extraLength = 0;
    QByteArray extraData;
};

template <class Base, uint32_t DefaultTag>
struct AudioProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    uint8_t codecId[16] = {};
    uint8_t streamNumber = 0;
    uint16_t sampleRateDiv10 = 0;
    uint8_t sampleSize = 0;
    uint8_t channels = 0;
    uint16_t reserved29 = 0;
    uint8_t extraLength = 0;
    QByteArray extraData;
};

// IFRAME and EVENT records share one shape.
template <class Base, uint32_t DefaultTag>
struct ValueBlockProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    int32_t value = 0;
    uint8_t dataLength = 0;
    QByteArray data;
};

template <class Base, uint32_t DefaultTag>
struct AuthProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    int32_t reserved8 = 0;
    uint8_t reserved12 = 0;
    int32_t reserved13 = 0;
    int32_t protectionSwitch = 0; // non-zero: password-protected
    uint8_t passwordField[PASSWORD_FIELD_SIZE] = {};

    bool isProtected() const { return protectionSwitch != 0; }
    // The flag that time tables carry.
    uint8_t protectionFlag() const { return uint8_t(protectionSwitch & 0xFF); }
};

template <class Base, uint32_t DefaultTag>
struct VideoExProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
    uint8_t values[5] = {};
    uint8_t dataLength = 0;
    QByteArray data;
};

template <class Base, uint32_t DefaultTag>
struct DataUnitProperties : Base {
    uint32_t tag = DefaultTag;
    int32_t size = 0;
};

} // namespace recformat

namespace VORNE_STRUCTURE {

using FILE_PROPERTIES_OBJECT = recformat::FileProperties<StructureOperation, recformat::TAG_FILE>;
using VIDEO_PROPERTIES_OBJECT = recformat::VideoProperties<StructureOperation, recformat::TAG_VIDEO>;
using AUDIO_PROPERTIES_OBJECT = recformat::AudioProperties<StructureOperation, recformat::TAG_AUDIO>;
using IFRAME_PROPERTIES_OBJECT = recformat::ValueBlockProperties<StructureOperation, recformat::TAG_IFRAME>;
using EVENT_PROPERTIES_OBJECT = recformat::ValueBlockProperties<StructureOperation, recformat::TAG_EVENT>;
using AUTH_PROPERTIES_OBJECT = recformat::AuthProperties<StructureOperation, recformat::TAG_AUTH>;
using VIDEO_EX_PROPERTIES_OBJECT = recformat::VideoExProperties<StructureOperation, recformat::TAG_VIDEO_EX>;
using DATAUNIT_OBJECT = recformat::DataUnitProperties<StructureOperation, recformat::TAG_DATAUNIT>;

// A parsed recording header. A record kind the file lacks keeps its
// constructor values (tag preset, fields zero).
class HEADERUNIT : public StructureOperation
{
public:
    uint8_t leading[recformat::LEADING_SIZE] = {};
    uint32_t containerTag = 0;
    int32_t containerSize = 0;
    FILE_PROPERTIES_OBJECT file;
    VIDEO_PROPERTIES_OBJECT video;
    VIDEO_EX_PROPERTIES_OBJECT videoEx;
    AUDIO_PROPERTIES_OBJECT audio;
    IFRAME_PROPERTIES_OBJECT iframe;
    EVENT_PROPERTIES_OBJECT event;
    AUTH_PROPERTIES_OBJECT auth;
    DATAUNIT_OBJECT dataUnit;

    // Walks the header held in data[0, size) (the file from offset 0).
    // Returns the offset just after the DATAUNIT head, or the offset of the
    // first record whose tag is unknown; -1 when the header is malformed: a
    // container that is not one, too small or past the end, a record smaller
    // than its head or running past the container, a field or text that
    // overruns its record, or a walk that reaches the end without a DATAUNIT
    // head. After -1 the record's contents are unspecified; do not use them.
    int parse(const uint8_t *data, size_t size);
    int parse(const QByteArray &bytes) { return parse(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())); }

    // Where the first data unit starts, for every reader.
    qint64 dataOffset() const { return qint64(recformat::HEADER_START) + containerSize; }
    // The FILE record's version byte, compared signed.
    int formatVersion() const { return int(int8_t(file.version)); }
    bool usesOldUnitLayout() const { return formatVersion() < recformat::CURRENT_LAYOUT_VERSION; }
};

} // namespace VORNE_STRUCTURE

namespace VORNE {

using FILE_PROPERTIES_OBJECT = recformat::FileProperties<PacketOperation, 0>;
using VIDEO_PROPERTIES_OBJECT = recformat::VideoProperties<PacketOperation, 0>;
using AUDIO_PROPERTIES_OBJECT = recformat::AudioProperties<PacketOperation, 0>;
using IFRAME_PROPERTIES_OBJECT = recformat::ValueBlockProperties<PacketOperation, 0>;
using EVENT_PROPERTIES_OBJECT = recformat::ValueBlockProperties<PacketOperation, 0>;
using AUTH_PROPERTIES_OBJECT = recformat::AuthProperties<PacketOperation, 0>;
using VIDEO_EX_PROPERTIES_OBJECT = recformat::VideoExProperties<PacketOperation, 0>;
using DATAUNIT_OBJECT = recformat::DataUnitProperties<PacketOperation, 0>;

class HEADERUNIT : public PacketOperation
{
public:
    uint8_t leading[recformat::LEADING_SIZE] = {};
    uint32_t containerTag = 0;
    int32_t containerSize = 0;
    FILE_PROPERTIES_OBJECT file;
    VIDEO_PROPERTIES_OBJECT video;
    VIDEO_EX_PROPERTIES_OBJECT videoEx;
    AUDIO_PROPERTIES_OBJECT audio;
    IFRAME_PROPERTIES_OBJECT iframe;
    EVENT_PROPERTIES_OBJECT event;
    AUTH_PROPERTIES_OBJECT auth;
    DATAUNIT_OBJECT dataUnit;
};

class PacketHeader : public PacketOperation
{
public:
    uint32_t field0 = 0;
    uint32_t field1 = 0;
    uint32_t field2 = 0;

    // Writes the three fields in network byte order; returns 12, or -1 when
    // the buffer is smaller than that.
    virtual int write(uint8_t *buffer, size_t size) const;
};

// The fields of one parsed data unit.
class REPLY_DATA : public PacketHeader
{
public:
    int32_t len = 0;
    uint8_t flags = 0;
    uint32_t unitTime = 0; // milliseconds since the FILE start time
    uint8_t extensionByte = 0;
    int32_t extensionValue = 0;
    uint8_t blockMarker = 0;
    uint8_t blockByte0 = 0;
    uint8_t blockByte1 = 0;
    uint16_t blockValue = 0;
    uint8_t blockLength = 0;
    QByteArray blockData;
    uint8_t extraLength = 0;
    QByteArray extraData;
    QByteArray payload;
    uint32_t payloadLength = 0;
    HEADERUNIT header;

    int streamNumber() const { return flags & 0x0F; }
    bool isKeyFrame() const { return (flags & 0x80) != 0; }
};

} // namespace VORNE

namespace recformat {

// Reads one recording's header from a device: the leading bytes, the
// container head and container-size bytes (refused above MAX_HEADER_SIZE),
// then parses it; the device is put back at offset 0. False when the device
// is not open, the bytes are not all there or the header is malformed.
bool readHeaderUnit(QIODevice &device, VORNE_STRUCTURE::HEADERUNIT &header);

// Parses one data unit of the current layout held in data[0, size).
// Returns the unit's length (the bytes consumed), or -1 when the length is
// below MIN_UNIT_SIZE, above MAX_UNIT_SIZE (unsigned, so the end marker is
// refused), past size, or when a variable part overruns the unit.
int parseDataUnit(VORNE::REPLY_DATA &reply, const uint8_t *data, size_t size);

// The most bytes a unit's head (everything before the payload) can take.
constexpr uint32_t MAX_UNIT_HEAD_SIZE = 4 + 1 + 4 + 5 + 1 + 5 + 255 + 1 + 255;
// Parses the head of a unit of length len whose first size bytes are at
// data (at least min(len, MAX_UNIT_HEAD_SIZE)); leaves reply.payload alone.
// Returns the payload's offset in the unit, or -1 as parseDataUnit would.
int parseDataUnitHead(VORNE::REPLY_DATA &reply, const uint8_t *data, size_t size, uint32_t len);

// The head of a unit as the time-table builder scans it: 9 bytes are
// enough. The old layout (format version below 30) has a 2-byte length.
struct UnitHead {
    uint32_t len = 0;
    uint8_t flags = 0;
    uint32_t unitTime = 0;
};
enum class UnitHeadResult { Ok, End, Bad };
// End: a length of 0 or the end marker, or fewer bytes than a head.
// Bad: a length below the smallest unit or above MAX_UNIT_SIZE.
UnitHeadResult parseUnitHead(const uint8_t *data, size_t size, bool oldLayout, UnitHead &head);

// Codec of the video units: 4 for H.265, 2 for H.264 (every other GUID).
QUuid guidFromBytes(const uint8_t bytes[16]);
void guidToBytes(const QUuid &guid, uint8_t bytes[16]);
bool isHevcCodec(const uint8_t codecId[16]);
int videoCodecFlags(const uint8_t codecId[16]);
// Audio codec type for the audio codec factory: 4, 5, 3, or -1 (unknown).
int audioCodecType(const uint8_t codecId[16]);

// Date and time of a moment given as a start time plus milliseconds, with
// plain calendar arithmetic. False when the start is not a valid date with a
// year in 1400..9999 and a valid time of day.
struct ClockTime {
    int date = 0;        // yyyymmdd
    int time = 0;        // hhmmss
    int millisecond = 0; // 0..999
};
bool addMilliseconds(int year, int month, int day, int hour, int minute, int second,
                     qint64 milliseconds, ClockTime &out);
template <class F> bool unitClockTime(const F &file, uint32_t unitTime, ClockTime &out)
{
    return addMilliseconds(file.year, file.month, file.day, file.hour, file.minute, file.second,
                           qint64(unitTime), out);
}

// Codec of camera names stored in the legacy 8-bit code page (CP949).
QTextCodec *legacyNameCodec();
QString decodeCameraName(const char *bytes, int length, bool legacy);
// The camera name as text: legacy code page when the second text is empty,
// else UTF-8.
template <class F> QString cameraNameText(const F &file)
{
    return decodeCameraName(file.cameraName, file.nameLength, file.secondTextLength == 0);
}
// UTF-8 of a text cut to at most maxBytes without splitting a character.
QByteArray cutUtf8(const QByteArray &utf8, int maxBytes);

// A typed password matches when the 32-byte field, deciphered, read as
// UTF-8 up to its first zero byte, equals it character for character.
bool passwordMatches(const uint8_t field[PASSWORD_FIELD_SIZE], const QString &typed);

} // namespace recformat
