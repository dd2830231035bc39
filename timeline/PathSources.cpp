#include "PathSources.h"

#include "DateHelpers.h"
#include "FolderNames.h"
#include "RecordingRuns.h"
#include "SideFiles.h"
#include "TableCheck.h"
#include "TableMender.h"
#include "TimeTable.h"
#include "UnitSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <mutex>

namespace timeline {
namespace {

QDate dateFromNumber(qint64 yyyymmdd)
{
    if (yyyymmdd <= 0 || yyyymmdd > 99991231)
        return QDate();
    return QDate(int(yyyymmdd / 10000), int(yyyymmdd % 10000 / 100), int(yyyymmdd % 100));
}

QDate dateFromName(const QString &name)
{
    bool ok = false;
    const qint64 value = name.toLongLong(&ok);
    return ok ? dateFromNumber(value) : QDate();
}

int hourFromName(const QString &name)
{
    bool ok = false;
    const int value = name.toInt(&ok);
    if (!ok)
        return 0;
    return value >= 0 && value <= 23 ? value : RDX_NO_HOUR;
}

// "<folder>/<folder's name>.rdx" when it exists, exactly or in another case.
QString rdxInFolder(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        return QString();
    const QString wanted = name + QStringLiteral(".rdx");
    const QString exact = folder + QLatin1Char('/') + wanted;
    if (QFileInfo(exact).isFile())
        return exact;
    const QString found = FolderNames(folder).find(wanted);
    return found.isEmpty() ? QString() : folder + QLatin1Char('/') + found;
}

QString folderOf(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

} // namespace

bool locateRdx(const QString &path, RdxLocation &out)
{
    if (path.isEmpty())
        return false;
    const QString folder = folderOf(path);
    QString file = rdxInFolder(folder);
    if (!file.isEmpty()) {
        out.filePath = file;
        out.date = dateFromName(QFileInfo(folder).fileName());
        out.hour = RDX_WHOLE_DAY;
        return true;
    }
    const QFileInfo folderInfo(folder);
    const QString parent = folderInfo.absolutePath();
    if (parent == folderInfo.absoluteFilePath())
        return false; // the root has no parent
    file = rdxInFolder(parent);
    if (file.isEmpty())
        return false;
    out.filePath = file;
    out.date = dateFromName(QFileInfo(parent).fileName());
    out.hour = hourFromName(folderInfo.fileName());
    return true;
}

SourceStatus readRdxChannel(const RdxLocation &where, int channel, RdxChannel &out)
{
    out = RdxChannel();
    QFile file(where.filePath);
    if (!file.exists())
        return SourceStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return SourceStatus::Unreadable;
    const QByteArray head = file.read(8);
    if (head.size() != 8)
        return SourceStatus::Unreadable;
    const quint32 dataSize = qFromLittleEndian<quint32>(head.constData() + 4);
    out.channels = int(qMin<quint32>(dataSize / quint32(RDX_BYTES_PER_CHANNEL), RDX_MAX_CHANNELS));
    out.present = channel >= 0 && channel < out.channels;
    if (!out.present)
        return SourceStatus::Ok;
    if (!file.seek(RDX_MAPS_OFFSET + qint64(channel) * MINUTES_IN_DAY))
        return SourceStatus::Unreadable;
    const QByteArray map = file.read(MINUTES_IN_DAY);
    if (map.size() != MINUTES_IN_DAY)
        return SourceStatus::Unreadable;
    std::memcpy(out.map.data(), map.constData(), size_t(MINUTES_IN_DAY));
    if (where.hour != RDX_WHOLE_DAY) {
        // An hour folder shows only its own hour; a number that is no hour
        // shows none.
        MinuteMap hourOnly{};
        if (where.hour >= 0 && where.hour <= 23)
            std::copy_n(out.map.begin() + where.hour * 60, 60, hourOnly.begin() + where.hour * 60);
        out.map = hourOnly;
    }
    return SourceStatus::Ok;
}

namespace {

// The recorder-named recordings this session has found, by folder and
// channel (names lower-cased): one deleted since with its side files has
// left nothing on disk to say it was there, but it is gone all the same.
// Kept in memory only.
class SeenRecordings
{
public:
    // Notes `present` as seen; gives every name seen there.
    QSet<QString> note(const QString &folder, const QString &channel, const QSet<QString> &present)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QSet<QString> &seen = m_seen[folder + QLatin1Char('|') + channel];
        seen += present;
        return seen;
    }

private:
    std::mutex m_mutex;
    QHash<QString, QSet<QString>> m_seen;
};

SeenRecordings &seenRecordings()
{
    static SeenRecordings seen;
    return seen;
}

// See its definition below.
bool readUnplayableSpan(const QString &path, DataSpan &span);

} // namespace

QVector<DataSpan> readRdxChannelSpans(const RdxLocation &where, int channel, int *recordings, int *gone,
                                      QVector<DataSpan> *unplayable)
{
    QVector<DataSpan> spans;
    if (recordings)
        *recordings = 0;
    if (gone)
        *gone = 0;
    if (channel < 0 || channel > 99)
        return spans;
    const QFileInfo rdx(where.filePath);
    QStringList folders;
    if (where.hour == RDX_WHOLE_DAY) {
        folders << rdx.absolutePath();
        const QFileInfoList hours = QDir(rdx.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &hour : hours)
            folders << hour.absoluteFilePath();
    } else if (where.hour >= 0) {
        // The hour folder is the one whose name gives the hour.
        const QFileInfoList hours = QDir(rdx.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &hour : hours)
            if (hourFromName(hour.fileName()) == where.hour)
                folders << hour.absoluteFilePath();
    }
    const QString cc = QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char('0'));
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        // By name without case: the channel's recordings here, and those
        // whose index or time table is left without them.
        QSet<QString> present, leftBehind;
        for (const QFileInfo &file : files) {
            const QString name = file.fileName();
            bool digits = false;
            name.left(6).toInt(&digits);
            if (name.size() != 12 || !digits || name.mid(6, 2) != cc)
                continue;
            const QString ext = name.mid(8);
            if (ext.compare(QLatin1String(".idx"), Qt::CaseInsensitive) == 0
                || ext.compare(QLatin1String(".ttx"), Qt::CaseInsensitive) == 0)
                leftBehind.insert(name.left(8).toLower());
            if (ext.compare(QLatin1String(".ssf"), Qt::CaseInsensitive) != 0)
                continue;
            present.insert(name.left(8).toLower());
            if (recordings)
                ++*recordings;
            DataSpan span;
            if (readRecordingData(file.absoluteFilePath(), span) == SourceStatus::Ok)
                spans.append(span);
            else if (unplayable && readUnplayableSpan(file.absoluteFilePath(), span))
                unplayable->append(span);
        }
        leftBehind += seenRecordings().note(folder, cc, present);
        if (gone)
            *gone += int((leftBehind - present).size());
    }
    return spans;
}

namespace {

// The minutes of the location's day (in an hour folder: of its hour) that
// spans touch.
std::array<bool, MINUTES_IN_DAY> touchedMinutes(const RdxLocation &where, const QVector<DataSpan> &spans)
{
    std::array<bool, MINUTES_IN_DAY> touched{};
    const QDateTime dayFirst = dayStart(where.date);
    if (!dayFirst.isValid())
        return touched;
    const qint64 day0 = dayFirst.toMSecsSinceEpoch();
    const qint64 dayMs = qint64(MINUTES_IN_DAY) * 60000;
    for (const DataSpan &span : spans) {
        if (!span.start.isValid() || !span.end.isValid() || span.end < span.start)
            continue;
        const qint64 from = span.start.toMSecsSinceEpoch() - day0;
        const qint64 to = span.end.toMSecsSinceEpoch() - day0;
        if (to < 0 || from >= dayMs)
            continue; // another day's
        for (qint64 m = qMax<qint64>(0, from) / 60000; m <= qMin<qint64>(dayMs - 1, to) / 60000; ++m)
            touched[size_t(m)] = true;
    }
    if (where.hour != RDX_WHOLE_DAY)
        for (int m = 0; m < MINUTES_IN_DAY; ++m)
            if (where.hour < 0 || m / 60 != where.hour)
                touched[size_t(m)] = false;
    return touched;
}

// A recording's first units may come a little before its first key frame:
// the minute before one that begins this close after its start counts.
constexpr qint64 LEAD_MS = 3000;

bool leadsIntoData(const RdxLocation &where, const QVector<DataSpan> &spans, int minute)
{
    const QDateTime next = dayStart(where.date).addSecs(qint64(minute + 1) * 60);
    for (const DataSpan &span : spans)
        if (span.start.isValid() && span.start >= next && next.msecsTo(span.start) < LEAD_MS)
            return true;
    return false;
}

} // namespace

QString rdxChannelMismatch(const RdxLocation &where, const MinuteMap &map, const QVector<DataSpan> &spans,
                           int recordings, int gone)
{
    if (!where.date.isValid())
        return QString();
    // Every recording the channel had here is gone (its side files stay):
    // nothing is left for a minute to place.
    if (recordings == 0 && gone > 0) {
        for (int m = 0; m < MINUTES_IN_DAY; ++m)
            if (map[size_t(m)] != 0)
                return QStringLiteral("the recording map marks %1:%2, where the channel's recordings are gone")
                    .arg(m / 60, 2, 10, QLatin1Char('0'))
                    .arg(m % 60, 2, 10, QLatin1Char('0'));
        return QString();
    }
    // A channel without recordings here (a map copied without them), or
    // whose recordings cannot be read, has nothing to be held against.
    if (recordings == 0 || spans.isEmpty())
        return QString();
    // A minute away from the readable recordings may be one that cannot be
    // read: only those they have data in are held against the map then.
    const bool allRead = spans.size() >= recordings;
    const std::array<bool, MINUTES_IN_DAY> touched = touchedMinutes(where, spans);
    for (int m = 0; m < MINUTES_IN_DAY; ++m) {
        const bool marked = map[size_t(m)] != 0;
        const QString at
            = QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        if (touched[size_t(m)] && !marked)
            return QStringLiteral("the recording map leaves out %1, where its recordings have data").arg(at);
        if (allRead && marked && !touched[size_t(m)] && !leadsIntoData(where, spans, m))
            return QStringLiteral("the recording map marks %1, where no recording has data").arg(at);
    }
    return QString();
}

MinuteMap minutesOfData(const RdxLocation &where, const MinuteMap &map, const QVector<DataSpan> &spans,
                        int recordings)
{
    quint8 type = 1;
    for (quint8 v : map)
        if (v != 0) {
            type = v;
            break;
        }
    MinuteMap out{};
    if (spans.size() < recordings)
        out = map;
    const std::array<bool, MINUTES_IN_DAY> touched = touchedMinutes(where, spans);
    for (int m = 0; m < MINUTES_IN_DAY; ++m)
        if (touched[size_t(m)] && out[size_t(m)] == 0)
            out[size_t(m)] = type;
    return out;
}

bool remakeRdx(const RdxLocation &where, const QByteArray &now, QByteArray &made, QString &problem)
{
    made.clear();
    problem.clear();
    if (!where.date.isValid())
        return false;
    RdxLocation whole = where;
    whole.hour = RDX_WHOLE_DAY;
    made = now.left(int(RDX_FILE_SIZE));
    if (made.size() < RDX_MAPS_OFFSET)
        made = QByteArray(int(RDX_MAPS_OFFSET), '\0');
    made.append(QByteArray(int(RDX_FILE_SIZE) - made.size(), '\0'));
    const quint32 sizeField = qFromLittleEndian<quint32>(made.constData() + 4);
    int channels = int(qMin<quint32>(sizeField / quint32(RDX_BYTES_PER_CHANNEL), RDX_MAX_CHANNELS));
    bool lied = false;
    for (int c = 0; c < RDX_MAX_CHANNELS; ++c) {
        int recordings = 0;
        int gone = 0;
        const QVector<DataSpan> spans = readRdxChannelSpans(whole, c, &recordings, &gone);
        char *bytes = made.data() + RDX_MAPS_OFFSET + qint64(c) * MINUTES_IN_DAY;
        MinuteMap map{};
        if (c < channels)
            std::memcpy(map.data(), bytes, size_t(MINUTES_IN_DAY));
        const QString why = rdxChannelMismatch(whole, map, spans, recordings, gone);
        if (why.isEmpty())
            continue;
        const MinuteMap truth = minutesOfData(whole, map, spans, recordings);
        std::memcpy(bytes, truth.data(), size_t(MINUTES_IN_DAY));
        if (c >= channels)
            channels = c + 1;
        if (problem.isEmpty())
            problem = QStringLiteral("channel %1: %2").arg(c + 1).arg(why);
        lied = true;
    }
    if (!lied) {
        made.clear();
        return false;
    }
    qToLittleEndian<quint32>(quint32(channels * RDX_BYTES_PER_CHANNEL), made.data() + 4);
    // The channels past the count hold nothing.
    for (int c = channels; c < RDX_MAX_CHANNELS; ++c)
        std::memset(made.data() + RDX_MAPS_OFFSET + qint64(c) * MINUTES_IN_DAY, 0, size_t(MINUTES_IN_DAY));
    return true;
}

namespace {

// Whether the recording's header names the channel.
bool recordingChannelIs(const QString &recordingPath, int channel)
{
    QFile file(recordingPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    return file.open(QIODevice::ReadOnly) && recformat::readHeaderUnit(file, header)
           && int(header.file.channel) == channel;
}

// The minutes a recording's data touch, on the day it begins and, past
// midnight, the next.
void markDataMinutes(TimeTableDay &day, const DataSpan &data)
{
    const QDateTime first = dayStart(day.date);
    const qint64 from = first.msecsTo(data.start) / 60000;
    const qint64 to = qMin<qint64>(2 * MINUTES_IN_DAY - 1, first.msecsTo(data.end) / 60000);
    for (qint64 m = qMax<qint64>(0, from); m <= to; ++m) {
        if (m < MINUTES_IN_DAY) {
            day.map[size_t(m)] = 1;
        } else {
            day.nextMap[size_t(m - MINUTES_IN_DAY)] = 1;
            day.crossesMidnight = true;
        }
    }
}

// Moves the minutes of a recording that runs past midnight into the next
// day's map: those before the minute of its first key frame, once its key
// frames' times step back.
void splitAtMidnight(const VORNE_STRUCTURE::ORVA_TTXFILE &table, TimeTableDay &day)
{
    const QVector<int> inSpan = table.entriesInSpan();
    if (inSpan.isEmpty())
        return;
    const QVector<int> offsets = table.entryDayOffsets();
    if (offsets.isEmpty() || offsets.last() == 0)
        return;
    const int first = table.times[inSpan.first()];
    const int firstMinute = first / 10000 * 60 + first / 100 % 100;
    day.crossesMidnight = true;
    for (int m = 0; m < firstMinute; ++m) {
        day.nextMap[size_t(m)] = day.map[size_t(m)];
        day.map[size_t(m)] = 0;
    }
}

} // namespace

QVector<TimeTableDay> readFolderTimeTables(const QString &path, int channel)
{
    QVector<TimeTableDay> tables;
    // A removed recording's folder still holds the rest of its channel.
    const QDir dir(folderOf(path));
    if (!dir.exists())
        return tables;
    QStringList paths;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ttx")))
            paths.append(entry.absoluteFilePath());
    }
    std::sort(paths.begin(), paths.end()); // by UTF-16 code units, whatever the locale
    for (const QString &tablePath : paths) {
        QFile file(tablePath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(qint64(recformat::TTX_MAX_HEADER_SIZE));
        VORNE_STRUCTURE::ORVA_TTXFILE table;
        const int entriesAt = table.parseHeader(head);
        const QString recording = sidefiles::findSideFile(tablePath, QStringLiteral(".ssf"));
        // A table is believed only as far as it is held against its
        // recording: one that is not its recording's (another channel's,
        // day's or times; one that does not parse) gives way to the
        // recording's data, and is made again off this thread.
        bool lies = false;
        bool read = false;
        if (entriesAt < 0 || int(table.channel) != channel || table.count == 0) {
            if (recording.isEmpty() || !recordingChannelIs(recording, channel))
                continue;
            lies = true;
        } else {
            const qint64 entryBytes = qint64(table.count) * 8;
            // Only the tables of the channel are read whole, for their key
            // frames' times; a table cut short is not all there.
            read = file.size() >= entriesAt + entryBytes && file.seek(0)
                   && table.parse(file.read(entriesAt + entryBytes)) >= 0;
            lies = !recording.isEmpty() && (!read || !recformat::timeTableProblem(tablePath).isEmpty());
        }
        DataSpan data;
        if (!recording.isEmpty())
            readRecordingData(recording, data);
        // Nothing of a recording without a key frame plays: its readers
        // leave it out, and so does its bar.
        if (lies && !recformat::hasVideoKeyFrame(recording))
            continue;
        // A recording whose data cannot be read does not tell.
        if (lies && data.start.isValid() && data.end.isValid()) {
            TableMender::instance().mend(recording, TableMender::Side::TimeTable);
            // Its recording may be another channel's.
            if (int(table.channel) == channel && entriesAt >= 0 && !recordingChannelIs(recording, channel))
                continue;
            TimeTableDay day;
            day.filePath = tablePath;
            day.date = data.start.date();
            day.dataStart = data.start;
            day.dataEnd = data.end;
            markDataMinutes(day, data);
            tables.append(day);
            continue;
        }
        if (!read)
            continue;
        TimeTableDay day;
        day.filePath = tablePath;
        day.date = dateFromNumber(table.date);
        std::memcpy(day.map.data(), table.minuteMap, size_t(MINUTES_IN_DAY));
        splitAtMidnight(table, day);
        day.dataStart = data.start;
        day.dataEnd = data.end;
        tables.append(day);
    }
    return tables;
}

QVector<TIMETABLE_RECORD> tableRuns(const TimeTableDay &table)
{
    QVector<TIMETABLE_RECORD> runs = runsAtData(buildDayRuns(table.date, table.map), table.dataStart, table.dataEnd);
    if (table.crossesMidnight)
        runs += runsAtData(buildDayRuns(table.date.addDays(1), table.nextMap), table.dataStart, table.dataEnd);
    return joinedAtMidnight(runs);
}

QMap<QDate, MinuteMap> dataMinutesByDay(const DataSpan &data)
{
    QMap<QDate, MinuteMap> maps;
    if (!data.start.isValid() || !data.end.isValid() || data.end < data.start)
        return maps;
    // Minute by minute from the first one, for two days at most (a
    // recording spans hours).
    const QDateTime first = dayStart(data.start.date()).addSecs(data.start.time().hour() * 3600
                                                                 + data.start.time().minute() * 60);
    const QDateTime last = qMin(data.end, first.addSecs(2 * 24 * 3600));
    for (QDateTime t = first; t <= last; t = t.addSecs(60)) {
        auto it = maps.find(t.date());
        if (it == maps.end())
            it = maps.insert(t.date(), MinuteMap{});
        (*it)[size_t(t.time().hour() * 60 + t.time().minute())] = 1;
    }
    return maps;
}

SourceStatus readIndexDays(const QString &recordingPath, IndexDays &out)
{
    out = IndexDays();
    if (!sidefiles::hasExtension(recordingPath, QStringLiteral(".ssf")))
        return SourceStatus::Missing;
    const QString indexPath = sidefiles::findSideFile(recordingPath, QStringLiteral(".idx"));
    if (indexPath.isEmpty())
        return SourceStatus::Missing;
    out.filePath = indexPath;
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return SourceStatus::Unreadable;
    QByteArray bytes = file.read(qint64(recformat::IDX_HEADER_SIZE));
    if (bytes.size() != int(recformat::IDX_HEADER_SIZE))
        return SourceStatus::Unreadable;
    const quint16 count = qFromLittleEndian<quint16>(bytes.constData() + 8);
    bytes += file.read(qint64(count) * qint64(recformat::IDX_ENTRY_SIZE));
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    if (index.parse(bytes) < 0)
        return SourceStatus::Unreadable;
    recformat::ClockTime start;
    if (index.month < 0 || index.month > 11
        || !recformat::addMilliseconds(index.year, index.month + 1, index.dayOfMonth, index.hour,
                                       index.minute, index.second, 0, start))
        return SourceStatus::Unreadable;
    out.startDate = dateFromNumber(start.date);
    for (int i = 0; i < index.entries.size(); ++i) {
        recformat::ClockTime at;
        if (!index.entryClockTime(i, at))
            continue;
        const QDate date = dateFromNumber(at.date);
        const int minute = at.time / 10000 * 60 + at.time / 100 % 100;
        if (!date.isValid() || minute < 0 || minute >= MINUTES_IN_DAY)
            continue;
        auto it = out.maps.find(date);
        if (it == out.maps.end())
            it = out.maps.insert(date, MinuteMap{});
        (*it)[size_t(minute)] = 1;
    }
    return SourceStatus::Ok;
}

namespace {

// The last whole picture from pos on: its time, and the step from the
// picture before it when the walk met one (else -1); false when none is
// found. With keyFrameFirst the unit at pos must be a whole video key
// frame, so that a listed offset the file no longer holds, or one that is
// not where the list says, is not taken for the start of a unit.
bool lastPictureFrom(QFile &file, qint64 pos, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header,
                     bool keyFrameFirst, QDateTime &last, qint64 &stepMs)
{
    const bool oldLayout = header.usesOldUnitLayout();
    const qint64 headSize = oldLayout ? 7 : 9;
    const int videoStream = header.video.streamNumber & 0x0F;
    qint64 lastUnitTime = -1;
    bool first = true;
    bool found = false;
    stepMs = -1;
    while (pos < size) {
        uint8_t head[9] = {};
        if (!file.seek(pos) || file.read(reinterpret_cast<char *>(head), headSize) < headSize)
            break;
        recformat::UnitHead unit;
        const recformat::UnitHeadResult parsed = recformat::parseUnitHead(head, sizeof head, oldLayout, unit);
        const bool whole = parsed == recformat::UnitHeadResult::Ok && pos + qint64(unit.len) <= size;
        const bool picture = whole && (unit.flags & 0x0F) == videoStream;
        if (first) {
            first = false;
            if (keyFrameFirst && (!picture || !(unit.flags & 0x80)))
                return false;
        }
        if (!whole) {
            // As the table builder goes on: damage is passed to the next
            // unit the ones after it confirm; past the end marker only data
            // that go on in time count.
            const uint32_t length = oldLayout ? uint32_t(head[0]) | uint32_t(head[1]) << 8
                                              : uint32_t(head[0]) | uint32_t(head[1]) << 8
                                                    | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
            const qint64 next = recformat::findNextUnit(file, pos + 1, size, header, recformat::UnitKind::Any);
            if (next <= pos)
                break;
            if (length == recformat::DATA_END_MARKER
                && !recformat::goesOnAfterMarker(file, next, header, lastUnitTime))
                break;
            pos = next;
            continue;
        }
        recformat::ClockTime t;
        if (!recformat::unitClockTime(header.file, unit.unitTime, t))
            break;
        if (picture) {
            // To the millisecond: a bar that ends at the unit's whole second
            // leaves most of the last second's pictures outside it.
            const QDateTime at = toDateTime(t.date, t.time).addMSecs(t.millisecond);
            if (!at.isValid())
                break;
            stepMs = found ? last.msecsTo(at) : -1;
            last = at;
            found = true;
        }
        lastUnitTime = unit.unitTime;
        pos += unit.len;
    }
    return found;
}

// How long the last picture stands: the recording's own step between its
// last two pictures, at most a second (a longer step is a hole, not a
// picture's length); nothing when the step is not known.
QDateTime pictureEnd(const QDateTime &last, qint64 stepMs)
{
    return last.addMSecs(qBound<qint64>(0, stepMs, 1000));
}

// The recording opened to read, its header read.
SourceStatus openRecording(QFile &file, VORNE_STRUCTURE::HEADERUNIT &header)
{
    if (!file.exists())
        return SourceStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return SourceStatus::Unreadable;
    return recformat::readHeaderUnit(file, header) ? SourceStatus::Ok : SourceStatus::Unreadable;
}

// The key frames the recording's side files list inside its data, earliest
// first, each once.
QVector<qint64> listedKeyFrames(const QString &recordingPath, qint64 dataStart, qint64 size)
{
    QVector<qint64> starts;
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    if (recformat::loadTimeTableFor(recordingPath, table)) {
        for (int32_t offset : table.offsets)
            if (offset >= dataStart && offset < size)
                starts.append(offset);
    }
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    if (recformat::loadIndexFileFor(recordingPath, index)) {
        for (const VORNE_STRUCTURE::IDX_ENTRY &entry : index.entries)
            if (entry.offset >= dataStart && entry.offset < size)
                starts.append(entry.offset);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

// The time of the unit at pos when it is a whole video key frame.
bool keyFrameTimeAt(QFile &file, qint64 pos, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header, QDateTime &at)
{
    const bool oldLayout = header.usesOldUnitLayout();
    const qint64 headSize = oldLayout ? 7 : 9;
    uint8_t head[9] = {};
    if (!file.seek(pos) || file.read(reinterpret_cast<char *>(head), headSize) < headSize)
        return false;
    recformat::UnitHead unit;
    if (recformat::parseUnitHead(head, sizeof head, oldLayout, unit) != recformat::UnitHeadResult::Ok
        || pos + qint64(unit.len) > size || (unit.flags & 0x0F) != (header.video.streamNumber & 0x0F)
        || !(unit.flags & 0x80))
        return false;
    recformat::ClockTime t;
    if (!recformat::unitClockTime(header.file, unit.unitTime, t))
        return false;
    at = toDateTime(t.date, t.time).addMSecs(t.millisecond);
    return at.isValid();
}

// A recording open to read, with the key frames its side files list: read
// once for both ends of its data.
struct OpenedRecording {
    QFile file;
    VORNE_STRUCTURE::HEADERUNIT header;
    qint64 size = 0;
    qint64 dataStart = 0;
    QVector<qint64> starts;

    explicit OpenedRecording(const QString &path) : file(path) {}

    SourceStatus open()
    {
        const SourceStatus opened = openRecording(file, header);
        if (opened != SourceStatus::Ok)
            return opened;
        size = file.size();
        dataStart = header.dataOffset();
        starts = listedKeyFrames(file.fileName(), dataStart, size);
        return SourceStatus::Ok;
    }

    // Where the last whole picture's time ends: its time plus its length.
    SourceStatus end(QDateTime &at)
    {
        // The listed key frames, last first: the walk from the last one that
        // is still whole covers at most one group of pictures. A group of
        // one picture tells no step: the walk then starts a group earlier.
        QDateTime last;
        qint64 step = -1;
        for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
            if (!lastPictureFrom(file, *it, size, header, true, last, step))
                continue;
            QDateTime earlier;
            qint64 earlierStep = -1;
            for (auto before = it + 1; step < 0 && before != starts.crend(); ++before) {
                if (lastPictureFrom(file, *before, size, header, true, earlier, earlierStep)) {
                    if (earlier == last)
                        step = earlierStep;
                    break;
                }
            }
            at = pictureEnd(last, step);
            return SourceStatus::Ok;
        }
        if (!lastPictureFrom(file, dataStart, size, header, false, last, step))
            return SourceStatus::Unreadable;
        at = pictureEnd(last, step);
        return SourceStatus::Ok;
    }

    SourceStatus start(QDateTime &at)
    {
        // A key frame the walk finds before the first listed one counts
        // first; else the first listed one still whole.
        const qint64 listed = starts.isEmpty() ? size : starts.first();
        const qint64 found = recformat::findNextUnit(file, dataStart, size, header,
                                                     recformat::UnitKind::VideoKeyFrame, nullptr, listed);
        if (found >= dataStart && found < listed && keyFrameTimeAt(file, found, size, header, at))
            return SourceStatus::Ok;
        for (qint64 pos : starts) {
            if (keyFrameTimeAt(file, pos, size, header, at))
                return SourceStatus::Ok;
        }
        return SourceStatus::Unreadable;
    }
};

} // namespace

namespace {

// A recording that can be read but holds no key frame: where its data lie,
// from its header's start to its last picture, for nothing to be drawn there.
bool readUnplayableSpan(const QString &path, DataSpan &span)
{
    span = DataSpan();
    OpenedRecording recording(path);
    if (recording.open() != SourceStatus::Ok || recformat::hasVideoKeyFrame(path))
        return false;
    recformat::ClockTime t;
    QDateTime end;
    if (!recformat::unitClockTime(recording.header.file, 0, t) || recording.end(end) != SourceStatus::Ok)
        return false;
    span.start = toDateTime(t.date, t.time).addMSecs(t.millisecond);
    span.end = end;
    span.playable = false;
    return span.start.isValid() && span.start <= span.end;
}

} // namespace

SourceStatus readRecordingEnd(const QString &recordingPath, QDateTime &end)
{
    end = QDateTime();
    OpenedRecording recording(recordingPath);
    const SourceStatus opened = recording.open();
    return opened == SourceStatus::Ok ? recording.end(end) : opened;
}

SourceStatus readRecordingStart(const QString &recordingPath, QDateTime &start)
{
    start = QDateTime();
    OpenedRecording recording(recordingPath);
    const SourceStatus opened = recording.open();
    return opened == SourceStatus::Ok ? recording.start(start) : opened;
}

SourceStatus readRecordingData(const QString &recordingPath, DataSpan &span)
{
    span = DataSpan();
    OpenedRecording recording(recordingPath);
    const SourceStatus opened = recording.open();
    if (opened != SourceStatus::Ok)
        return opened;
    if (recording.start(span.start) != SourceStatus::Ok)
        span.start = QDateTime();
    if (recording.end(span.end) != SourceStatus::Ok)
        span.end = QDateTime();
    return span.start.isValid() && span.end.isValid() ? SourceStatus::Ok : SourceStatus::Unreadable;
}

} // namespace timeline
