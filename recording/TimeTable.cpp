/*
 * Turns time tables and index files from bytes into records and back, and puts them on disk
 * through temporary files. The parse methods read through a ByteCursor into a local record and
 * assign it to *this only on success, so a failed parse leaves the object as it was. The entry
 * methods then filter or date the parsed entries, since a file that parses may still hold damaged
 * ones. The functions in recformat add the file handling; those that replace a file do not lock,
 * so callers hold sideFileReplaceMutex() around their last look and the replace.
 */
#include "TimeTable.h"

#include "ByteCursor.h"
#include "DateHelpers.h"
#include "SideFiles.h"
#include "TableCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace VORNE_STRUCTURE {

// The constructor relies on this to give the plain fields their first values; a version 0 table
// keeps the zeros set here in gop, unitsPerSecond and reserved.
void ORVA_TTXFILE::clear()
{
    version = 1;
    date = 0;
    channel = 0;
    nameLength = 0;
    std::memset(name, 0, sizeof name);
    protectionFlag = 0;
    std::memset(passwordField, 0, sizeof passwordField);
    std::memset(minuteMap, 0, sizeof minuteMap);
    gop = 0;
    unitsPerSecond = 0;
    std::memset(reserved, 0, sizeof reserved);
    count = 0;
    offsets.clear();
    times.clear();
}

void ORVA_TTXFILE::setName(const QByteArray &utf8)
{
    const QByteArray cut = recformat::cutUtf8(utf8, recformat::TTX_NAME_SIZE);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, cut.constData(), size_t(cut.size()));
    // A full 128-byte name has no terminating zero, so the length here, not the zero fill, says
    // where the name ends.
    nameLength = uint8_t(cut.size());
}

namespace {

// Reads the fields before the entries; the cursor then stands on the first.
TtxParseError readTimeTableHead(ByteCursor &c, ORVA_TTXFILE &r)
{
    // Version 0 has no version byte: nothing is skipped then, and the first byte is read again as
    // part of the date.
    r.version = (c.size() > 0 && c.data()[0] == 1) ? 1 : 0;
    if (r.version == 1)
        c.skip(1);
    r.date = c.i32();
    r.channel = c.u8();
    r.setName(c.shortBytes());
    r.protectionFlag = c.u8();
    c.bytes(r.passwordField, sizeof r.passwordField);
    c.bytes(r.minuteMap, sizeof r.minuteMap);
    if (r.version == 1) {
        r.gop = c.u8();
        r.unitsPerSecond = c.u8();
        for (int32_t &v : r.reserved)
            v = c.i32();
    }
    r.count = c.u32();
    if (!c.ok())
        return TtxParseError::CutShort;
    if (r.count > recformat::MAX_TTX_ENTRIES)
        return TtxParseError::CountTooLarge;
    return TtxParseError::None;
}

} // namespace

// Since count is kept without its entries, toBytes() refuses a record filled this way unless the
// count is 0.
int ORVA_TTXFILE::parseHeader(const uint8_t *data, size_t size)
{
    ByteCursor c(data, size);
    ORVA_TTXFILE r;
    if (readTimeTableHead(c, r) != TtxParseError::None)
        return -1;
    *this = r;
    return int(c.pos());
}

int ORVA_TTXFILE::parse(const uint8_t *data, size_t size, TtxParseError *error)
{
    const auto failed = [error](TtxParseError why) {
        if (error)
            *error = why;
        return -1;
    };
    ByteCursor c(data, size);
    ORVA_TTXFILE r;
    const TtxParseError head = readTimeTableHead(c, r);
    if (head != TtxParseError::None)
        return failed(head);
    // Divides rather than multiplying count by 8, and comes before the arrays grow. With 31 bytes
    // left and a count of 4, 31 / 8 is 3 and the table is refused. Bytes beyond the last entry are
    // accepted; the returned length lets a caller notice them.
    if (c.remaining() / 8 < r.count)
        return failed(TtxParseError::EntriesMissing);
    r.offsets.resize(int(r.count));
    r.times.resize(int(r.count));
    for (uint32_t i = 0; i < r.count; ++i) {
        r.offsets[int(i)] = c.i32();
        r.times[int(i)] = c.i32();
    }
    if (!c.ok())
        return failed(TtxParseError::EntriesMissing);
    *this = r;
    if (error)
        *error = TtxParseError::None;
    return int(c.pos());
}

QByteArray ORVA_TTXFILE::toBytes() const
{
    if (offsets.size() != times.size() || uint32_t(offsets.size()) != count || count > recformat::MAX_TTX_ENTRIES)
        return QByteArray();
    const QByteArray cutName = recformat::cutUtf8(nameBytes(), recformat::TTX_NAME_SIZE);
    ByteWriter w;
    // A version 0 record is written as version 1 as well, so its bytes differ from those it was
    // parsed from.
    w.u8(1);
    w.i32(date);
    w.u8(channel);
    w.u8(uint8_t(cutName.size()));
    w.bytes(cutName);
    w.u8(protectionFlag);
    w.bytes(passwordField, sizeof passwordField);
    w.bytes(minuteMap, sizeof minuteMap);
    w.u8(gop);
    w.u8(unitsPerSecond);
    for (int32_t v : reserved)
        w.i32(v);
    w.u32(count);
    for (int i = 0; i < offsets.size(); ++i) {
        w.i32(offsets[i]);
        w.i32(times[i]);
    }
    return w.result();
}

bool ORVA_TTXFILE::entryInSpan(int i) const
{
    if (i < 0 || i >= times.size())
        return false;
    const int t = times[i];
    // Splits hhmmss: 235959 passes with 23, 59 and 59, while 126000 fails on minute 60. This also
    // keeps the map index below in range, the highest being 23 * 60 + 59 = 1439.
    if (t < 0 || t / 10000 > 23 || t / 100 % 100 > 59 || t % 100 > 59)
        return false;
    const bool mapped = std::any_of(std::begin(minuteMap), std::end(minuteMap), [](uint8_t m) { return m != 0; });
    return !mapped || minuteMap[t / 10000 * 60 + t / 100 % 100] != 0;
}

QVector<int> ORVA_TTXFILE::entriesInSpan() const
{
    QVector<int> kept;
    for (int i = 0; i < times.size(); ++i)
        if (entryInSpan(i))
            kept.append(i);
    return kept;
}

// Works through the entries in order, counting up a day when a time falls below the last one in
// span. With an unmarked map, times 235950, 999999, 10 give days 0, 0, 1: the middle one is no
// valid time and leaves both day and last alone. Equal times stay on the same day.
QVector<int> ORVA_TTXFILE::entryDayOffsets() const
{
    QVector<int> days(times.size());
    int day = 0;
    int last = -1;  // time of the last entry within the recording
    for (int i = 0; i < times.size(); ++i) {
        // A damaged time must not move the later entries to another day.
        if (entryInSpan(i)) {
            if (last >= 0 && times[i] < last)
                ++day;
            last = times[i];
        }
        days[i] = day;
    }
    return days;
}

QVector<QDateTime> ORVA_TTXFILE::entryDateTimes() const
{
    // 20240229 splits into 2024, 229 / 100 = 2 and 29.
    const QDate start(date / 10000, date % 10000 / 100, date % 100);
    if (!start.isValid())
        return {};
    const QVector<int> days = entryDayOffsets();
    QVector<QDateTime> result(times.size());
    for (int i = 0; i < times.size(); ++i) {
        const int t = times[i];
        // An impossible clock time leaves a null QDateTime at its position, so result indexes
        // still match the entries. A valid time the map does not mark is dated all the same.
        const QTime clock(t / 10000, t % 10000 / 100, t % 100);
        if (clock.isValid())
            result[i] = recordedTime(start.addDays(days[i]), clock);
    }
    return result;
}

void VORNE_IDXFILE::clear()
{
    reserved0 = reserved4 = 0;
    count = 0;
    second = minute = hour = dayOfMonth = month = year = 0;
    dayOfWeek = dayOfYear = daylightSaving = 0;
    reserved46 = reserved50 = 0;
    std::memset(blocks, 0, sizeof blocks);
    entries.clear();
}

int VORNE_IDXFILE::parse(const uint8_t *data, size_t size)
{
    ByteCursor c(data, size);
    VORNE_IDXFILE r;
    r.reserved0 = c.i32();
    r.reserved4 = c.i32();
    r.count = c.u16();
    r.second = c.i32();
    r.minute = c.i32();
    r.hour = c.i32();
    r.dayOfMonth = c.i32();
    r.month = c.i32();
    // Unsigned arithmetic, so a damaged year wraps instead of overflowing a signed int; toBytes()
    // undoes it the same way. A stored 124 becomes 2024 and is written as 124.
    r.year = int32_t(uint32_t(c.i32()) + 1900u);
    r.dayOfWeek = c.i32();
    r.dayOfYear = c.i32();
    r.daylightSaving = c.i32();
    r.reserved46 = c.i32();
    r.reserved50 = c.i32();
    c.bytes(r.blocks, sizeof r.blocks);
    // The 16-bit count limits the entries to 65535, or 1048560 bytes; the division rejects a file
    // whose last entry is incomplete.
    if (!c.ok() || c.remaining() / recformat::IDX_ENTRY_SIZE < r.count)
        return -1;
    r.entries.resize(r.count);
    for (IDX_ENTRY &e : r.entries) {
        e.offset = c.i32();
        e.milliseconds = c.i32();
        e.reserved0 = c.i32();
        e.reserved1 = c.i32();
    }
    if (!c.ok())
        return -1;
    *this = r;
    return int(recformat::IDX_HEADER_SIZE + recformat::IDX_ENTRY_SIZE * r.count);
}

QByteArray VORNE_IDXFILE::toBytes() const
{
    if (entries.size() != int(count))
        return QByteArray();
    ByteWriter w;
    w.i32(reserved0);
    w.i32(reserved4);
    w.u8(uint8_t(count & 0xFF));
    w.u8(uint8_t(count >> 8));
    // The order must stay that of parse(), as nothing in the file names the fields.
    for (int32_t v : {second, minute, hour, dayOfMonth, month, int32_t(uint32_t(year) - 1900u), dayOfWeek,
                      dayOfYear, daylightSaving, reserved46, reserved50})
        w.i32(v);
    w.bytes(blocks, sizeof blocks);
    for (const IDX_ENTRY &e : entries) {
        w.i32(e.offset);
        w.i32(e.milliseconds);
        w.i32(e.reserved0);
        w.i32(e.reserved1);
    }
    return w.result();
}

bool VORNE_IDXFILE::entryClockTime(int index, recformat::ClockTime &out) const
{
    if (index < 0 || index >= entries.size() || month < 0 || month > 11)
        return false;
    return recformat::addMilliseconds(year, month + 1, dayOfMonth, hour, minute, second,
                                      qint64(entries[index].milliseconds), out);
}

QVector<int> VORNE_IDXFILE::orderedEntries(qint64 dataStart, qint64 fileSize) const
{
    QVector<int> kept;
    for (int i = 0; i < entries.size(); ++i) {
        const IDX_ENTRY &e = entries[i];
        // An index that outlived a cut recording points past its end.
        if (qint64(e.offset) < dataStart || qint64(e.offset) >= fileSize || e.milliseconds < 0)
            continue;
        if (!kept.isEmpty()) {
            const IDX_ENTRY &last = entries[kept.last()];
            // Compared with the last entry kept, not the last one seen, so a dropped entry does
            // not affect the next. Offsets 1000, 5000, 3000, 6000 within the data, with rising
            // milliseconds, keep positions 0, 1 and 3; a repeated offset or time is dropped too.
            if (e.offset <= last.offset || e.milliseconds <= last.milliseconds)
                continue;
        }
        kept.append(i);
    }
    return kept;
}

} // namespace VORNE_STRUCTURE

namespace recformat {
namespace {

QByteArray readWhole(QFile &file)
{
    if (!file.isOpen() || !file.isReadable() || !file.seek(0))
        return QByteArray();
    // A larger file is cut here without notice, which is why timeTableProblem() tests the size
    // first.
    return file.read(qMin(file.size(), MAX_SIDE_FILE_SIZE));
}

// Writes the table whole into the save file's temporary file. QSaveFile
// renames it over the target on commit; a failed write makes it fail.
bool stageTable(QSaveFile &file, const VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    // toBytes() would give a valid head for a record without entries, so a count of 0 is refused
    // here.
    if (record.count == 0)
        return false;
    const QByteArray bytes = record.toBytes();
    // The bytes are made before the file is opened, so a refused record creates no temporary file.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // Makes a later commit() fail, so the target stays as it was.
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

bool readTimeTable(QFile &file, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    const QByteArray bytes = readWhole(file);
    // A table with a count of 0 parses and fills record, yet gives false.
    return !bytes.isEmpty() && record.parse(bytes) >= 0 && record.count > 0;
}

bool readIndexFile(QFile &file, VORNE_STRUCTURE::VORNE_IDXFILE &record)
{
    const QByteArray bytes = readWhole(file);
    return !bytes.isEmpty() && record.parse(bytes) >= 0 && record.count > 0;
}

bool loadTimeTableFor(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    const QString path = sidefiles::findSideFile(ssfPath, QStringLiteral(".ttx"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && readTimeTable(file, record);
}

bool loadIndexFileFor(const QString &ssfPath, VORNE_STRUCTURE::VORNE_IDXFILE &record)
{
    const QString path = sidefiles::findSideFile(ssfPath, QStringLiteral(".idx"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && readIndexFile(file, record);
}

QString timeTableProblem(const QString &ttxPath, VORNE_STRUCTURE::ORVA_TTXFILE *record)
{
    QFile file(ttxPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the time table cannot be read");
    if (file.size() == 0)
        return QStringLiteral("the time table is empty");
    if (file.size() > MAX_SIDE_FILE_SIZE)
        return QStringLiteral("the time table is too large to be one");
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    VORNE_STRUCTURE::TtxParseError error = VORNE_STRUCTURE::TtxParseError::None;
    const QByteArray bytes = readWhole(file);
    const int used = table.parse(bytes, &error);
    if (used < 0) {
        switch (error) {
        case VORNE_STRUCTURE::TtxParseError::CountTooLarge:
            return QStringLiteral("the time table counts more entries than a table may hold");
        case VORNE_STRUCTURE::TtxParseError::EntriesMissing:
            return QStringLiteral("the time table holds fewer entries than it counts");
        default:
            return QStringLiteral("the time table is cut short");
        }
    }
    if (table.count == 0)
        return QStringLiteral("the time table has no entries");
    // A count of 10 followed by 11 entries leaves 8 bytes unused; parse() accepts that, so it is
    // caught here.
    if (used < bytes.size())
        return QStringLiteral("the time table holds more entries than it counts");
    if (table.entriesInSpan().isEmpty())
        return QStringLiteral("no entry of the time table lies within the recording");
    // A table that parses may still be another recording's, or point
    // elsewhere than its recording's key frames.
    const QString mismatch = timeTableMismatch(table, sidefiles::findSideFile(ttxPath, QStringLiteral(".ssf")));
    if (!mismatch.isEmpty())
        return mismatch;
    if (record)
        *record = table;
    return QString();
}

bool writeTimeTable(const QString &path, const VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QSaveFile file(path);
    return stageTable(file, record) && file.commit();
}

namespace {

// Puts bytes in the place of the file at path, the old one kept beside it
// as path + ".bad..." (see replaceTimeTable).
bool replaceSideFile(const QString &path, const QByteArray &bytes, QString *keptAs)
{
    if (bytes.isEmpty())
        return false;
    // The same table made again puts nothing right: where a check finds
    // fault with what the recording's own scan made, every remake would
    // keep another copy as .bad.
    {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && readWhole(old) == bytes)
            return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The new file is complete in its temporary file before anything else
    // happens. The damaged one is copied aside, never moved: a reader that
    // looks for the side file meanwhile finds the old or the new one, never
    // none. A copy never replaces an existing file, so no earlier .bad file
    // is lost.
    QString aside;
    if (QFileInfo::exists(path)) {
        // Takes the first free name of .bad, .bad1, up to .bad9999 and tries a single copy; a
        // failed copy does not go on to the next name. Without a copy the replacement is given up,
        // so the old bytes are not lost.
        for (int n = 0; n < 10000; ++n) {
            const QString candidate = path + QStringLiteral(".bad") + (n > 0 ? QString::number(n) : QString());
            if (QFileInfo::exists(candidate))
                continue;
            if (QFile::copy(path, candidate))
                aside = candidate;
            break;
        }
        if (aside.isEmpty()) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        // The old file is still at path, so its copy is not needed and would only use up a .bad
        // name.
        if (!aside.isEmpty())
            QFile::remove(aside);
        return false;
    }
    if (keptAs)
        *keptAs = aside;
    return true;
}

} // namespace

// One mutex for the process, whatever the path, and not recursive: the replace functions do not
// take it themselves, since a caller may already hold it.
std::mutex &sideFileReplaceMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool replaceTimeTable(const QString &path, const VORNE_STRUCTURE::ORVA_TTXFILE &record, QString *keptAs)
{
    return record.count > 0 && replaceSideFile(path, record.toBytes(), keptAs);
}

bool replaceIndexFile(const QString &path, const VORNE_STRUCTURE::VORNE_IDXFILE &record, QString *keptAs)
{
    return record.count > 0 && replaceSideFile(path, record.toBytes(), keptAs);
}

bool replaceSideFileWith(const QString &path, const QByteArray &bytes, QString *keptAs)
{
    return !bytes.isEmpty() && replaceSideFile(path, bytes, keptAs);
}

} // namespace recformat
