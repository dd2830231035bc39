#include "TableCheck.h"

#include "SideFiles.h"
#include "TableMender.h"
#include "TimeTableBuild.h"
#include "UnitSearch.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QHash>
#include <QVector>

#include <functional>

namespace recformat {
namespace {

// Entries looked at on disk: the first, the last and this many between.
constexpr int SAMPLES_BETWEEN = 6;
// A unit may lie this much before the time its entry gives: an index's
// times may run a little ahead of the units' own, and a table built from an
// index carries them. Never as much as the step to the next key frame.
constexpr int EARLY_MS = 250;
// The recording's last units are looked for in this many bytes at its end.
constexpr qint64 TAIL_BYTES = 64 * 1024;
constexpr qint64 DAY_MS = 86400000;

struct Probe {
    qint64 offset = 0;
    // Millisecond of the day the entry gives, -1: no time to compare. The
    // unit it points at must lie in [ms - EARLY_MS, ms + late).
    qint64 ms = -1;
    qint64 late = 1;
};

int secondsOfDay(int hhmmss)
{
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

// Whether a unit at millisecond-of-day unitMs is the one an entry means.
bool unitOfEntry(qint64 unitMs, const Probe &e)
{
    qint64 d = (unitMs - e.ms) % DAY_MS;
    if (d < 0)
        d += DAY_MS;
    if (d >= DAY_MS / 2)
        d -= DAY_MS;
    return d >= -EARLY_MS && d < e.late;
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

// Unit time of the last unit of a run found in the recording's bytes from
// `from` on; -1 when there is none. *sawUnit: a unit was found at all.
// *damageAt: the file offset of the last damage that units follow (left as
// it is where there is none); *lostFrom: that of damage that runs to the end
// of the data (left as it is where there is none).
qint64 lastUnitTimeFrom(QIODevice &recording, qint64 from, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                        bool *sawUnit, qint64 *damageAt, qint64 *lostFrom)
{
    if (from >= fileSize || !recording.seek(from))
        return -1;
    QByteArray tail = recording.read(fileSize - from);
    QBuffer buffer(&tail);
    if (tail.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = tail.size();
    const bool oldLayout = header.usesOldUnitLayout();
    // The data's first unit is where the header says, not found by a search.
    const bool fromData = from == header.dataOffset();
    qint64 pos = findNextUnit(buffer, 0, size, header, UnitKind::Any);
    // A head found by searching may be bytes of a payload that only look
    // like one: a run of units counts once a few chain on from where the
    // search landed, and its time is that of the units after the first. A
    // run that ends where the data end (the file's end or the end marker)
    // counts whole, as the search for the next unit and the scan that
    // builds a table count it.
    constexpr int CHAINED = 3;
    qint64 last = -1;
    qint64 runLast = -1;  // the units after the run's first
    qint64 runAll = -1;   // every unit of the run
    qint64 runFirst = -1; // the run's first unit
    int run = 0;
    // Damage since the last run counted (-1: none): where the data stopped.
    qint64 stopped = -1;
    const auto endRun = [&](bool atDataEnd) {
        // A run past damage goes on in time from the units before it: units
        // of another time amid noise are not the recording's end.
        constexpr qint64 BACK_MS = 2000, ON_MS = 60000;
        const bool goesOn = last < 0 || (runFirst + BACK_MS >= last && runFirst <= last + ON_MS);
        const bool counted = goesOn && (run >= CHAINED || (run > 0 && atDataEnd));
        if (counted) {
            last = qMax(last, run >= CHAINED ? runLast : runAll);
            stopped = -1;
        }
        run = 0;
    };
    const auto *bytes = reinterpret_cast<const uint8_t *>(tail.constData());
    while (pos >= 0 && pos < size) {
        UnitHead head;
        if (parseUnitHead(bytes + pos, size_t(size - pos), oldLayout, head) != UnitHeadResult::Ok
            || pos + qint64(head.len) > size) {
            // Past damage (or what an older recording left after the end
            // marker, earlier in time) to the next unit.
            const bool marker = !oldLayout && pos + 4 <= size
                                && (uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8
                                    | uint32_t(bytes[pos + 2]) << 16 | uint32_t(bytes[pos + 3]) << 24)
                                       == DATA_END_MARKER;
            endRun(marker);
            const qint64 damage = pos;
            if (stopped < 0 && !marker)
                stopped = from + damage;
            pos = findNextUnit(buffer, pos + 1, size, header, UnitKind::Any);
            if (pos >= 0)
                *damageAt = from + damage;
            continue;
        }
        *sawUnit = true;
        if (run > 0) {
            runLast = qMax<qint64>(runLast, qint64(head.unitTime));
            runAll = qMax<qint64>(runAll, qint64(head.unitTime));
        } else {
            runAll = qint64(head.unitTime);
            runFirst = runAll;
            runLast = -1;
            if (fromData && pos == 0) {
                runLast = runAll;
                run = CHAINED - 1;
            }
        }
        ++run;
        pos += qint64(head.len);
    }
    endRun(pos == size && from + size == fileSize);
    if (stopped >= 0)
        *lostFrom = stopped;
    return last;
}

// Unit time of the recording's last unit, found in its last bytes: one read
// of TAIL_BYTES; more only where they hold units but too few to chain (a
// few large ones). -1 when none is found (nothing to hold a table's end
// against). *damageAt, *lostFrom: as lastUnitTimeFrom, -1 when none.
qint64 lastUnitTime(QIODevice &recording, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                    qint64 *damageAt, qint64 *lostFrom)
{
    constexpr qint64 MOST_TAIL_BYTES = 4 * 1024 * 1024;
    for (qint64 window = TAIL_BYTES;; window *= 4) {
        const qint64 from = qMax(header.dataOffset(), fileSize - window);
        bool sawUnit = false;
        *damageAt = -1;
        *lostFrom = -1;
        const qint64 last = lastUnitTimeFrom(recording, from, fileSize, header, &sawUnit, damageAt, lostFrom);
        if (last >= 0 || !sawUnit || from == header.dataOffset() || window >= MOST_TAIL_BYTES)
            return last;
    }
}

// One entry as the whole-table checks see it.
struct Placed {
    qint64 offset = 0;
    qint64 ms = 0;  // since the recording's start
};

// Why the entries, taken whole, cannot be the recording's: their offsets
// and times must rise, none may lie before the recording's start or after
// its last unit, and the last must be followed by no more than one
// key-frame interval (the widest step between entries) of the recording.
// timed: the entries' times can be held against the recording's (its
// header has a start date). step: the resolution of the entries' times.
// shift is added to every offset.
QString orderMismatch(const QVector<Placed> &entries, qint64 shift, bool timed, qint64 step, QIODevice &recording,
                      qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header, const QString &what)
{
    qint64 interval = 1000;
    for (int i = 1; i < entries.size(); ++i) {
        if (entries[i].offset <= entries[i - 1].offset || entries[i].ms < entries[i - 1].ms)
            return QStringLiteral("the entries of the %1 are out of order").arg(what);
        interval = qMax(interval, entries[i].ms - entries[i - 1].ms);
    }
    if (!timed || entries.isEmpty())
        return QString();
    if (entries.first().ms < 0)
        return QStringLiteral("the %1 has entries before its recording's start").arg(what);
    qint64 damageAt = -1, lostFrom = -1;
    const qint64 last = lastUnitTime(recording, fileSize, header, &damageAt, &lostFrom);
    if (last < 0)
        return QString();
    // Entries inside damage that runs to the end of the data are held
    // against nothing: the damage took the units of their time.
    int held = entries.size() - 1;
    while (lostFrom >= 0 && held > 0 && entries[held].offset + shift >= lostFrom)
        --held;
    // A table's whole seconds are never later than its key frame's time;
    // an index's times may run a little ahead.
    if (entries[held].ms > last + (step >= 1000 ? 0 : EARLY_MS))
        return QStringLiteral("the %1 has entries after its recording's end").arg(what);
    // The last entry's own key frame tells its time better than a table
    // that counts whole seconds.
    qint64 key = entries.last().ms + step;
    uint8_t bytes[9] = {};
    UnitHead head;
    const bool oldLayout = header.usesOldUnitLayout();
    if (recording.seek(entries.last().offset + shift)
        && recording.read(reinterpret_cast<char *>(bytes), sizeof bytes) >= (oldLayout ? 7 : 9)
        && parseUnitHead(bytes, sizeof bytes, oldLayout, head) == UnitHeadResult::Ok)
        key = qint64(head.unitTime);
    // Sound may run a little past the next key frame's time. Damage in the
    // recording after the last entry may have taken the key frame that
    // followed it: the table is not to blame for one interval more (a table
    // built by the scan lists no such key frame either).
    constexpr qint64 SLACK_MS = 100;
    const qint64 damaged = damageAt > entries.last().offset + shift ? interval : 0;
    // Key frames may lie further apart than the entries show (one entry
    // shows no spacing at all): only a key frame after the last entry
    // proves the table short.
    if (last - key > interval + damaged + SLACK_MS
        && findNextUnit(recording, entries.last().offset + shift + 1, fileSize, header, UnitKind::VideoKeyFrame) >= 0)
        return QStringLiteral("the %1 ends before its recording").arg(what);
    return QString();
}

// Why the entries, held one by one against the recording's own key frames
// (a scan of all of it), lie: an entry lies where it points elsewhere than a
// key frame of its time while the recording has one of that time (one
// without is damage in the recording, not the table's fault). Entries
// without a time tell nothing. Empty too when the scan is cancelled.
QString everyEntryMismatch(const QVector<Probe> &entries, qint64 shift, QIODevice &recording, qint64 fileSize,
                           const VORNE_STRUCTURE::HEADERUNIT &header, const QString &what,
                           const std::atomic<bool> *cancel)
{
    ClockTime start;
    if (!unitClockTime(header.file, 0, start))
        return QString();
    VORNE_STRUCTURE::ORVA_TTXFILE scanned;
    QVector<uint32_t> unitTimes;
    if (ttxbuild::scanUnits(recording, fileSize, header, scanned, cancel, {}, &unitTimes) != ttxbuild::ScanResult::Ok
        || (cancel && cancel->load()))
        return QString();
    // Millisecond of the day of each key frame, found by offset and by its
    // second of the day.
    QVector<qint64> keyMs(scanned.offsets.size(), -1);
    QHash<qint64, int> byOffset;
    QMultiHash<qint64, int> bySecond;
    for (int k = 0; k < scanned.offsets.size() && k < unitTimes.size(); ++k) {
        ClockTime t;
        if (!unitClockTime(header.file, unitTimes[k], t))
            continue;
        keyMs[k] = qint64(secondsOfDay(t.time)) * 1000 + t.millisecond;
        byOffset.insert(qint64(uint32_t(scanned.offsets[k])), k);
        bySecond.insert(keyMs[k] / 1000, k);
    }
    for (const Probe &e : entries) {
        if (e.ms < 0)
            continue;
        const auto at = byOffset.constFind(e.offset + shift);
        if (at != byOffset.cend() && unitOfEntry(keyMs[at.value()], e))
            continue;
        const qint64 firstSecond = (e.ms - EARLY_MS) / 1000 - 1;
        const qint64 lastSecond = (e.ms + e.late) / 1000 + 1;
        for (qint64 s = firstSecond; s <= lastSecond; ++s) {
            const qint64 second = ((s % 86400) + 86400) % 86400;
            for (auto k = bySecond.constFind(second); k != bySecond.cend() && k.key() == second; ++k)
                if (unitOfEntry(keyMs[k.value()], e))
                    return QStringLiteral("an entry of the %1 points where its recording has no key frame of its "
                                          "time")
                        .arg(what);
        }
    }
    return QString();
}

// Why the entries do not point into the recording's video key frames.
// `what`: "time table" or "index file". shift is added to every offset.
QString entriesMismatch(const QVector<Probe> &entries, qint64 shift, QIODevice &recording, qint64 fileSize,
                        const VORNE_STRUCTURE::HEADERUNIT &header, const QString &what,
                        const std::function<QString(qint64 shift)> &order, const EntryCheck &check)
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
        return order(shift);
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
        if (timed && e.ms >= 0
            && (!unitClockTime(header.file, head.unitTime, t)
                || !unitOfEntry(qint64(secondsOfDay(t.time)) * 1000 + t.millisecond, e)))
            return QStringLiteral("the times of the %1 are not its recording's").arg(what);
    }
    if (2 * astray > samples)
        return QStringLiteral("the %1 points where its recording has no key frame").arg(what);
    const QString ordered = order(shift);
    if (!ordered.isEmpty() || !check.everyEntry)
        return ordered;
    return everyEntryMismatch(entries, shift, recording, fileSize, header, what, check.cancel);
}

// The recording at ssfPath opened to be read, its header read; false when
// it cannot be read.
bool openRecording(const QString &ssfPath, QFile &file, VORNE_STRUCTURE::HEADERUNIT &header)
{
    file.setFileName(ssfPath);
    return !ssfPath.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && readHeaderUnit(file, header);
}

} // namespace

QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header, const EntryCheck &check)
{
    const QString what = QStringLiteral("time table");
    if (table.channel != header.file.channel)
        return QStringLiteral("the time table is of channel %1, its recording of channel %2")
            .arg(int(table.channel) + 1)
            .arg(int(header.file.channel) + 1);
    if (headerDated(header) && table.date != headerDate(header))
        return QStringLiteral("the time table is of %1, its recording of %2")
            .arg(dateText(table.date), dateText(headerDate(header)));
    // Every entry is held against the recording; the times go on to the
    // next day only where they wrap at midnight.
    ClockTime start;
    const bool timed = unitClockTime(header.file, 0, start);
    const qint64 startMs = qint64(secondsOfDay(start.time)) * 1000 + start.millisecond;
    QVector<Probe> entries;
    QVector<Placed> placed;
    qint64 day = 0;
    for (int i = 0; i < table.times.size(); ++i) {
        if (!table.entryInSpan(i))
            return QStringLiteral("an entry of the time table lies outside its recording");
        const qint64 ms = qint64(secondsOfDay(table.times[i])) * 1000;
        if (i > 0) {
            const qint64 before = qint64(secondsOfDay(table.times[i - 1])) * 1000;
            if (ms < before && before - ms > DAY_MS / 2)
                ++day;
        }
        entries.append({qint64(uint32_t(table.offsets[i])), ms, 1000});
        placed.append({qint64(uint32_t(table.offsets[i])), day * DAY_MS + ms - startMs});
    }
    const auto order = [&](qint64 shift) {
        return orderMismatch(placed, shift, timed, 1000, recording, fileSize, header, what);
    };
    const QString plain = entriesMismatch(entries, 0, recording, fileSize, header, what, order, check);
    // A table made before its recording was protected, on media where the
    // listing could not carry the protection into it, points before the
    // units by the AUTH record's size.
    if (!plain.isEmpty() && table.protectionFlag == 0 && header.auth.protectionSwitch != 0 && header.auth.size > 0
        && entriesMismatch(entries, header.auth.size, recording, fileSize, header, what, order, check).isEmpty())
        return QString();
    return plain;
}

QString indexFileMismatch(const VORNE_STRUCTURE::VORNE_IDXFILE &index, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header, const EntryCheck &check)
{
    const int date = index.year * 10000 + (index.month + 1) * 100 + index.dayOfMonth;
    if (headerDated(header) && date != headerDate(header))
        return QStringLiteral("the index file is of %1, its recording of %2")
            .arg(dateText(date), dateText(headerDate(header)));
    // Every entry is held against the recording, also one past the end of
    // a recording cut short: the index places nothing there.
    const QString what = QStringLiteral("index file");
    ClockTime start;
    const bool timed = unitClockTime(header.file, 0, start);
    const QDate startDay(start.date / 10000, start.date / 100 % 100, start.date % 100);
    const qint64 startMs = qint64(secondsOfDay(start.time)) * 1000 + start.millisecond;
    QVector<Probe> entries;
    QVector<Placed> placed;
    bool entryTimed = timed;
    for (int i = 0; i < index.entries.size(); ++i) {
        ClockTime t;
        const bool known = index.entryClockTime(i, t);
        entryTimed = entryTimed && known;
        const qint64 ms = known ? qint64(secondsOfDay(t.time)) * 1000 + t.millisecond : -1;
        const QDate day(t.date / 10000, t.date / 100 % 100, t.date % 100);
        entries.append({qint64(index.entries[i].offset), ms, EARLY_MS + 1});
        placed.append({qint64(uint32_t(index.entries[i].offset)),
                       known && timed ? startDay.daysTo(day) * DAY_MS + ms - startMs
                                      : qint64(index.entries[i].milliseconds)});
    }
    return entriesMismatch(
        entries, 0, recording, fileSize, header, what,
        [&](qint64 shift) { return orderMismatch(placed, shift, entryTimed, EARLY_MS, recording, fileSize, header, what); },
        check);
}

QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, const QString &ssfPath)
{
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return QString();
    return timeTableMismatch(table, file, file.size(), header);
}

namespace {

// A time table found lying where it is read: the reader goes by the
// recording's own key frames, and the file is made again off its thread.
bool scanInstead(const QString &ssfPath, const QString &problem, QFile &file, qint64 size,
                 const VORNE_STRUCTURE::HEADERUNIT &header, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    qWarning("%s: %s; its key frames are looked for in the recording", qUtf8Printable(ssfPath),
             qUtf8Printable(problem));
    VORNE_STRUCTURE::ORVA_TTXFILE scanned;
    ttxbuild::fillHead(header, true, scanned);
    const bool found = ttxbuild::scanUnits(file, size, header, scanned) == ttxbuild::ScanResult::Ok;
    record = found ? scanned : VORNE_STRUCTURE::ORVA_TTXFILE();
    TableMender::instance().mend(ssfPath, TableMender::Side::TimeTable);
    return found;
}

} // namespace

bool holdAgainstRecording(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    // A recording that cannot be read now keeps its table: the reader
    // waits for the storage with it.
    if (!openRecording(ssfPath, file, header))
        return true;
    const qint64 size = file.size();
    const QString problem = timeTableMismatch(record, file, size, header);
    if (problem.isEmpty())
        return true;
    return scanInstead(ssfPath, problem, file, size, header, record);
}

bool hasVideoKeyFrame(const QString &ssfPath)
{
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return true;
    // A recording begins with one as a rule: that unit alone is looked at
    // first, the rest of the file only when it is not one.
    const qint64 first = header.dataOffset();
    return findNextUnit(file, first, file.size(), header, UnitKind::VideoKeyFrame, nullptr, first + 1) >= 0
           || findNextUnit(file, first, file.size(), header, UnitKind::VideoKeyFrame) >= 0;
}

bool loadCheckedTimeTable(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    if (loadTimeTableFor(ssfPath, record))
        return holdAgainstRecording(ssfPath, record);
    // A table that is there but does not read (a count above its entries)
    // places nothing: the recording's own key frames do.
    if (sidefiles::findSideFile(ssfPath, QStringLiteral(".ttx")).isEmpty())
        return false;
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return false;
    return scanInstead(ssfPath, QStringLiteral("the time table cannot be read"), file, file.size(), header, record);
}

bool indexFromRecording(QIODevice &file, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header,
                        VORNE_STRUCTURE::VORNE_IDXFILE &made, const std::atomic<bool> *cancel)
{
    VORNE_STRUCTURE::ORVA_TTXFILE scanned;
    QVector<uint32_t> unitTimes;
    ttxbuild::fillHead(header, true, scanned);
    if (ttxbuild::scanUnits(file, size, header, scanned, cancel, {}, &unitTimes) != ttxbuild::ScanResult::Ok)
        return false;
    // The index the recording should have had: its own start time, one
    // entry per key frame.
    made.clear();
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
    return made.count > 0;
}

QString indexFileProblem(const QString &idxPath, const QString &ssfPath)
{
    QFile side(idxPath);
    if (!side.open(QIODevice::ReadOnly))
        return QStringLiteral("the index file cannot be read");
    const QByteArray bytes = side.read(MAX_SIDE_FILE_SIZE + 1);
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    const int used = bytes.size() > MAX_SIDE_FILE_SIZE ? -1 : index.parse(bytes);
    if (used < 0)
        return QStringLiteral("the index file holds fewer entries than it counts");
    if (used < bytes.size())
        return QStringLiteral("the index file holds more entries than it counts");
    if (index.entries.isEmpty())
        return QStringLiteral("the index file has no entries");
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return QString();
    return indexFileMismatch(index, file, file.size(), header);
}

QString timeTableProblemEveryEntry(const QString &ttxPath, const QString &ssfPath, const std::atomic<bool> *cancel)
{
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    const QString problem = timeTableProblem(ttxPath, &table);
    if (!problem.isEmpty())
        return problem;
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return QString();
    return timeTableMismatch(table, file, file.size(), header, EntryCheck{true, cancel});
}

QString indexFileProblemEveryEntry(const QString &idxPath, const QString &ssfPath, const std::atomic<bool> *cancel)
{
    const QString problem = indexFileProblem(idxPath, ssfPath);
    if (!problem.isEmpty())
        return problem;
    QFile side(idxPath);
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!side.open(QIODevice::ReadOnly) || !readIndexFile(side, index) || !openRecording(ssfPath, file, header))
        return QString();
    return indexFileMismatch(index, file, file.size(), header, EntryCheck{true, cancel});
}

bool loadCheckedIndexFile(const QString &ssfPath, VORNE_STRUCTURE::VORNE_IDXFILE &record)
{
    // An index that is there but does not read (a count above its
    // entries) places nothing: the recording's own key frames do.
    const bool exists = !sidefiles::findSideFile(ssfPath, QStringLiteral(".idx")).isEmpty();
    const bool read = loadIndexFileFor(ssfPath, record);
    if (!read && !exists)
        return false;
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!openRecording(ssfPath, file, header))
        return read;
    const qint64 size = file.size();
    const QString problem = read ? indexFileMismatch(record, file, size, header)
                                 : QStringLiteral("the index file cannot be read");
    if (problem.isEmpty())
        return true;
    qWarning("%s: %s; its key frames are looked for in the recording", qUtf8Printable(ssfPath),
             qUtf8Printable(problem));
    TableMender::instance().mend(ssfPath, TableMender::Side::IndexFile);
    VORNE_STRUCTURE::VORNE_IDXFILE made;
    if (!indexFromRecording(file, size, header, made)) {
        record.clear();
        return false;
    }
    record = made;
    return true;
}

} // namespace recformat
