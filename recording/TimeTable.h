#pragma once
// Side files of a recording: the time table (.ttx), which this program reads
// and writes, and the recorder's index file (.idx), which it only reads.
// Both map times to the file offsets of key-frame data units.

#include "RecordFormat.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <cstdint>
#include <mutex>

class QFile;

namespace recformat {

constexpr int MINUTES_PER_DAY = 1440;
// One byte per minute of a day (hour*60 + minute): the recording type, 0 none.
using MINUTE_MAP = uint8_t[MINUTES_PER_DAY];

constexpr uint32_t MAX_TTX_ENTRIES = 86400;
constexpr int TTX_NAME_SIZE = 128;
constexpr size_t IDX_HEADER_SIZE = 294;
constexpr size_t IDX_ENTRY_SIZE = 16;
// Longest time-table head (version byte, date, channel, a 255-byte name,
// flag, password, minute map, version 1 fields, count): what parseHeader
// needs at most.
constexpr size_t TTX_MAX_HEADER_SIZE = 1 + 4 + 1 + 1 + 255 + 1 + 32 + MINUTES_PER_DAY + 1 + 1 + 16 + 4;
// Largest side file read into memory; bigger than any valid one.
constexpr qint64 MAX_SIDE_FILE_SIZE = 4 * 1024 * 1024;

} // namespace recformat

namespace VORNE_STRUCTURE {

// Why a time table did not parse.
enum class TtxParseError {
    None,
    CutShort,       // the file ends inside the fields before the entries
    CountTooLarge,  // the count exceeds 86400
    EntriesMissing, // fewer entries follow than the count says
};

class ORVA_TTXFILE : public StructureOperation
{
public:
    ORVA_TTXFILE() { clear(); }

    uint8_t version;
    int32_t date;               // yyyymmdd of the recording's start
    uint8_t channel;
    uint8_t nameLength;
    char name[recformat::TTX_NAME_SIZE];
    uint8_t protectionFlag;     // non-zero: protected
    uint8_t passwordField[recformat::PASSWORD_FIELD_SIZE];
    recformat::MINUTE_MAP minuteMap;
    uint8_t gop;
    uint8_t unitsPerSecond;
    int32_t reserved[4];
    uint32_t count;
    QVector<int32_t> offsets;   // of each key frame's data unit
    QVector<int32_t> times;     // hhmmss of each key frame

    void clear();

    // Fills the record from a whole time table in data[0, size). Version 1
    // when the first byte is 1, else version 0. Returns the bytes used, or -1
    // when the count exceeds 86400 or the file is shorter than its fields
    // and entries. A name longer than the name field is cut on a UTF-8
    // boundary.
    // On -1, *error (when given) tells why.
    int parse(const uint8_t *data, size_t size, TtxParseError *error = nullptr);
    int parse(const QByteArray &bytes, TtxParseError *error = nullptr)
    {
        return parse(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), error);
    }

    // Fills the fields before the entries from the head of a time table in
    // data[0, size), leaving the arrays empty and count as stored. Returns
    // the offset of the first entry, or -1 when the fields do not fit or the
    // count exceeds 86400. Readers that want only the date, channel, map and
    // count read at most TTX_MAX_HEADER_SIZE bytes for it.
    int parseHeader(const uint8_t *data, size_t size);
    int parseHeader(const QByteArray &bytes) { return parseHeader(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())); }

    // The version 1 form of the record (the name cut to the name field on a
    // UTF-8 boundary). Empty when the arrays disagree with each other or the
    // count exceeds 86400.
    QByteArray toBytes() const;

    // Sets the name, cut to at most 128 bytes on a UTF-8 boundary.
    void setName(const QByteArray &utf8);
    QByteArray nameBytes() const { return QByteArray(name, nameLength); }

    // Whether entry i's time lies within the recording: a valid time of day
    // in a minute the map marks (a map without any mark tells nothing). A
    // damaged entry outside it is not the recording's start or end.
    bool entryInSpan(int i) const;
    // Positions of the entries within the recording, in file order.
    QVector<int> entriesInSpan() const;

    // Day of each entry relative to the start date: the times are hhmmss on
    // that date and a time below that of the entry within the recording
    // before it means the recording crossed midnight.
    QVector<int> entryDayOffsets() const;
    // Local date and time of every entry; empty when the date is invalid.
    QVector<QDateTime> entryDateTimes() const;
};

struct IDX_ENTRY {
    int32_t offset = 0;       // of a key-frame data unit in the recording
    int32_t milliseconds = 0; // since the start time
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
};

class VORNE_IDXFILE : public StructureOperation
{
public:
    VORNE_IDXFILE() { clear(); }

    int32_t reserved0;
    int32_t reserved4;
    uint16_t count;
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;          // 0..11
    int32_t year;           // full year (1900 added)
    int32_t dayOfWeek;
    int32_t dayOfYear;
    int32_t daylightSaving;
    int32_t reserved46;
    int32_t reserved50;
    uint8_t blocks[240];
    QVector<IDX_ENTRY> entries;

    void clear();

    // Fills the record from a whole index file; returns 294 + 16 x count, or
    // -1 when the file is shorter than that.
    int parse(const uint8_t *data, size_t size);
    int parse(const QByteArray &bytes) { return parse(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())); }

    // The bytes of the record as an index file; empty when the count is
    // not the number of entries.
    QByteArray toBytes() const;

    // Date and time of an entry (start time plus its milliseconds); false
    // when the start time is no valid date.
    bool entryClockTime(int index, recformat::ClockTime &out) const;

    // Positions of the entries a reader may follow, in order: each points
    // into [dataStart, fileSize), is not before the start time and lies
    // after the last one kept, in both its offset and its milliseconds.
    // Entries out of order or outside the data are dropped.
    QVector<int> orderedEntries(qint64 dataStart, qint64 fileSize) const;
};

} // namespace VORNE_STRUCTURE

namespace recformat {

// Read an open file whole and parse it; true when it parses and holds at
// least one entry. An unopened file fails.
bool readTimeTable(QFile &file, VORNE_STRUCTURE::ORVA_TTXFILE &record);
bool readIndexFile(QFile &file, VORNE_STRUCTURE::VORNE_IDXFILE &record);

// Find the recording's side file (see sidefiles::findSideFile), read and
// parse it; true when it holds at least one entry.
bool loadTimeTableFor(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record);
bool loadIndexFileFor(const QString &ssfPath, VORNE_STRUCTURE::VORNE_IDXFILE &record);

// Why the time table at ttxPath cannot serve its recording, in words for a
// list ("the time table is empty", ...); empty when it is usable: it parses,
// has entries, at least one of them lies within the recording and, when
// the recording beside it can be read, it is that recording's (see
// recformat::timeTableMismatch). A usable table is left parsed in *record
// when given.
QString timeTableProblem(const QString &ttxPath, VORNE_STRUCTURE::ORVA_TTXFILE *record = nullptr);

// Writes a version 1 time table: to a temporary file in the target's
// folder, every write checked, then renamed over the target. Refuses a
// record without entries or one that toBytes() refuses. The target is left
// as it was on failure.
bool writeTimeTable(const QString &path, const VORNE_STRUCTURE::ORVA_TTXFILE &record);

// Puts a new table in the place of a damaged one at path. The damaged file
// is kept beside it, copied to path + ".bad" (".bad1", ".bad2"... when
// that name is taken); the new one is written to a temporary file and
// renamed over it, so that the path always holds one or the other. On
// failure, or where the file already holds the new table's bytes, the
// damaged file stays at path and false is returned. The name of the
// damaged file's copy is put in *keptAs.
bool replaceTimeTable(const QString &path, const VORNE_STRUCTURE::ORVA_TTXFILE &record, QString *keptAs = nullptr);
// The same for an index file that does not serve its recording.
bool replaceIndexFile(const QString &path, const VORNE_STRUCTURE::VORNE_IDXFILE &record, QString *keptAs = nullptr);
// The same for a side file made as bytes (a day folder's recording map).
bool replaceSideFileWith(const QString &path, const QByteArray &bytes, QString *keptAs = nullptr);

// Held by whoever replaces a side file (the listing, the build, the
// mender), from its last look at the file to the replace: what one made is
// never kept as .bad by another that looked before.
std::mutex &sideFileReplaceMutex();

} // namespace recformat
