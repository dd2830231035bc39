#include "TableCheck.h"

#include "SideFiles.h"
#include "TimeTableBuild.h"

#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QVector>

namespace recformat {
namespace {

// Entries looked at on disk: the first, the last and this many between.
constexpr int SAMPLES_BETWEEN = 6;
// A table built from an index file carries the index's times, which may
// differ from the unit's own by a little.
constexpr int TIME_SLACK_S = 2;

struct Probe {
    qint64 offset = 0;
    int hhmmss = -1;  // -1: no time to compare
};

int secondsOfDay(int hhmmss)
{
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

bool nearInTime(int a, int b)
{
    int d = qAbs(secondsOfDay(a) - secondsOfDay(b));
    d = qMin(d, 86400 - d);
    return d <= TIME_SLACK_S;
}

QString dateText(int yyyymmdd)
{
    return QStringLiteral("%1-%2-%3")
        .arg(yyyymmdd / 10000, 4, 10, QLatin1Char('0'))
        .arg(yyyymmdd / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(yyyymmdd % 100, 2, 10, QLatin1Char('0'));
}

int headerDate(const VORNE_STRUCTURE::HEADERUNIT &header)
{
    return int(header.file.year) * 10000 + header.file.month * 100 + header.file.day;
}

// A header whose start is no date cannot say which day a table is of.
bool headerDated(const VORNE_STRUCTURE::HEADERUNIT &header)
{
    ClockTime start;
    return unitClockTime(header.file, 0, start);
}

// Why the entries do not point into the recording's video key frames.
// `what`: "time table" or "index file". shift is added to every offset.
QString entriesMismatch(const QVector<Probe> &entries, qint64 shift, QIODevice &recording, qint64 fileSize,
                        const VORNE_STRUCTURE::HEADERUNIT &header, const QString &what)
{
    const qint64 dataStart = header.dataOffset();
    for (const Probe &e : entries) {
        const qint64 at = e.offset + shift;
        if (at >= fileSize)
            return QStringLiteral("the %1 points past the end of its recording").arg(what);
        if (at < dataStart)
            return QStringLiteral("the %1 points into its recording's header").arg(what);
    }
    const int n = entries.size();
    if (n == 0)
        return QString();
    const bool oldLayout = header.usesOldUnitLayout();
    const int video = header.video.streamNumber & 0x0F;
    ClockTime start;
    const bool timed = unitClockTime(header.file, 0, start);
    const int samples = qMin(n, SAMPLES_BETWEEN + 2);
    int astray = 0;
    for (int k = 0; k < samples; ++k) {
        const Probe &e = entries[samples == 1 ? 0 : int(qint64(k) * (n - 1) / (samples - 1))];
        const qint64 at = e.offset + shift;
        uint8_t bytes[9] = {};
        UnitHead head;
        if (!recording.seek(at) || recording.read(reinterpret_cast<char *>(bytes), sizeof bytes) < (oldLayout ? 7 : 9)
            || parseUnitHead(bytes, sizeof bytes, oldLayout, head) != UnitHeadResult::Ok
            || at + qint64(head.len) > fileSize || (head.flags & 0x0F) != video || (head.flags & 0x80) == 0) {
            // One key frame may be damaged in the recording itself; a
            // table that misses most of them is not its own.
            ++astray;
            continue;
        }
        ClockTime t;
        if (timed && e.hhmmss >= 0 && (!unitClockTime(header.file, head.unitTime, t) || !nearInTime(t.time, e.hhmmss)))
            return QStringLiteral("the times of the %1 are not its recording's").arg(what);
    }
    if (2 * astray > samples)
        return QStringLiteral("the %1 points where its recording has no key frame").arg(what);
    return QString();
}

} // namespace

QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header)
{
    const QString what = QStringLiteral("time table");
    if (table.channel != header.file.channel)
        return QStringLiteral("the time table is of channel %1, its recording of channel %2")
            .arg(int(table.channel) + 1)
            .arg(int(header.file.channel) + 1);
    if (headerDated(header) && table.date != headerDate(header))
        return QStringLiteral("the time table is of %1, its recording of %2")
            .arg(dateText(table.date), dateText(headerDate(header)));
    QVector<Probe> entries;
    for (int i : table.entriesInSpan())
        entries.append({qint64(uint32_t(table.offsets[i])), table.times[i]});
    const QString plain = entriesMismatch(entries, 0, recording, fileSize, header, what);
    // A table made before its recording was protected, on media where the
    // listing could not carry the protection into it, points before the
    // units by the AUTH record's size.
    if (!plain.isEmpty() && table.protectionFlag == 0 && header.auth.protectionSwitch != 0 && header.auth.size > 0
        && entriesMismatch(entries, header.auth.size, recording, fileSize, header, what).isEmpty())
        return QString();
    return plain;
}

QString indexFileMismatch(const VORNE_STRUCTURE::VORNE_IDXFILE &index, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header)
{
    const int date = index.year * 10000 + (index.month + 1) * 100 + index.dayOfMonth;
    if (headerDated(header) && date != headerDate(header))
        return QStringLiteral("the index file is of %1, its recording of %2")
            .arg(dateText(date), dateText(headerDate(header)));
    // Entries outside the data are left out by every reader already (an
    // index outlives a cut recording); those kept must be the recording's.
    QVector<Probe> entries;
    for (int i : index.orderedEntries(header.dataOffset(), fileSize)) {
        ClockTime t;
        entries.append({qint64(index.entries[i].offset), index.entryClockTime(i, t) ? t.time : -1});
    }
    // An index none of whose entries lies in the data places nothing.
    if (entries.isEmpty() && !index.entries.isEmpty())
        return QStringLiteral("the index file points past the end of its recording");
    return entriesMismatch(entries, 0, recording, fileSize, header, QStringLiteral("index file"));
}

QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, const QString &ssfPath)
{
    QFile file(ssfPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (ssfPath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !readHeaderUnit(file, header))
        return QString();
    return timeTableMismatch(table, file, file.size(), header);
}

bool holdAgainstRecording(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QFile file(ssfPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    // A recording that cannot be read now keeps its table: the reader
    // waits for the storage with it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !readHeaderUnit(file, header))
        return true;
    const qint64 size = file.size();
    const QString problem = timeTableMismatch(record, file, size, header);
    if (problem.isEmpty())
        return true;
    qWarning("%s: %s; its key frames are looked for in the recording", qUtf8Printable(ssfPath),
             qUtf8Printable(problem));
    VORNE_STRUCTURE::ORVA_TTXFILE scanned;
    ttxbuild::fillHead(header, true, scanned);
    const bool found = ttxbuild::scanUnits(file, size, header, scanned) == ttxbuild::ScanResult::Ok;
    record = found ? scanned : VORNE_STRUCTURE::ORVA_TTXFILE();
    return found;
}

bool loadCheckedTimeTable(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    return loadTimeTableFor(ssfPath, record) && holdAgainstRecording(ssfPath, record);
}

bool loadCheckedIndexFile(const QString &ssfPath, VORNE_STRUCTURE::VORNE_IDXFILE &record)
{
    if (!loadIndexFileFor(ssfPath, record))
        return false;
    QFile file(ssfPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !readHeaderUnit(file, header))
        return true;
    const qint64 size = file.size();
    const QString problem = indexFileMismatch(record, file, size, header);
    if (problem.isEmpty())
        return true;
    qWarning("%s: %s; its key frames are looked for in the recording", qUtf8Printable(ssfPath),
             qUtf8Printable(problem));
    VORNE_STRUCTURE::ORVA_TTXFILE scanned;
    QVector<uint32_t> unitTimes;
    ttxbuild::fillHead(header, true, scanned);
    if (ttxbuild::scanUnits(file, size, header, scanned, nullptr, {}, &unitTimes) != ttxbuild::ScanResult::Ok) {
        record.clear();
        return false;
    }
    // The index the recording should have had: its own start time, one
    // entry per key frame.
    VORNE_STRUCTURE::VORNE_IDXFILE made;
    made.year = header.file.year;
    made.month = header.file.month - 1;
    made.dayOfMonth = header.file.day;
    made.hour = header.file.hour;
    made.minute = header.file.minute;
    made.second = header.file.second;
    made.count = uint16_t(qMin(scanned.offsets.size(), 65535));
    made.entries.resize(made.count);
    for (int i = 0; i < made.entries.size(); ++i) {
        made.entries[i].offset = scanned.offsets[i];
        made.entries[i].milliseconds = int32_t(unitTimes[i]);
    }
    record = made;
    return true;
}

} // namespace recformat
