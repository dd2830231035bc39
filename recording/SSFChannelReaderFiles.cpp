// The channel's file list: its recordings, their order and range, and the
// entries and times of their side files.

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"

#include "TableCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

using channelreader::fromClock;

namespace {

// Day folder of a recorder-layout file: its folder, or the one above when
// that is an hour folder.
int recorderDay(const QString &path)
{
    const QFileInfo file(path);
    QDir dir = file.absoluteDir();
    bool ok = false;
    int day = dir.dirName().toInt(&ok);
    if (!ok || day < 19700000) {
        QDir parent = dir;
        if (parent.cdUp()) {
            day = parent.dirName().toInt(&ok);
            if (!ok)
                day = 0;
        }
    }
    return day;
}

} // namespace

void SSFChannelReader::addRecordingFile(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    FileItem item;
    item.path = path;
    m_files.append(item);
}

void SSFChannelReader::addIndexFile(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_indexFiles.append(path);
}

void SSFChannelReader::addTimeTableFile(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_timeTableFiles.append(path);
}

QStringList SSFChannelReader::recordingFiles()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    QStringList list;
    for (const FileItem &f : qAsConst(m_files))
        list.append(f.path);
    return list;
}

// Each file's side file is read once for its range; sorting, ranges and
// seeks use the cached values.
void SSFChannelReader::computeKeys()
{
    for (FileItem &f : m_files) {
        if (f.keyed)
            continue;
        f.start = fileStartTime(f.path);
        f.end = fileEndTime(f.path);
        f.keyed = true;
    }
}

void SSFChannelReader::sortFiles()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString current = (m_currentIndex >= 0 && m_currentIndex < m_files.size())
                                ? m_files[m_currentIndex].path : QString();
    computeKeys();
    std::stable_sort(m_files.begin(), m_files.end(), [](const FileItem &a, const FileItem &b) {
        const bool aValid = !a.start.is_special();
        const bool bValid = !b.start.is_special();
        if (aValid != bValid)
            return aValid;
        if (!aValid)
            return false;
        if (a.start != b.start)
            return a.start < b.start;
        // A file without a readable end sorts after one with.
        const bool aEnd = !a.end.is_special();
        const bool bEnd = !b.end.is_special();
        if (aEnd != bEnd)
            return aEnd;
        return aEnd && a.end < b.end;
    });
    if (!current.isEmpty()) {
        for (int i = 0; i < m_files.size(); ++i)
            if (m_files[i].path == current)
                m_currentIndex = i;
    }
}

void SSFChannelReader::updateRecordRange()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    computeKeys();
    m_recordStart = Time(boost::posix_time::not_a_date_time);
    m_recordEnd = Time(boost::posix_time::not_a_date_time);
    for (const FileItem &f : qAsConst(m_files)) {
        if (!f.start.is_special() && (m_recordStart.is_special() || f.start < m_recordStart))
            m_recordStart = f.start;
        if (!f.end.is_special() && (m_recordEnd.is_special() || f.end > m_recordEnd))
            m_recordEnd = f.end;
    }
}

std::vector<std::pair<SSFChannelReader::Time, SSFChannelReader::Time>> SSFChannelReader::fileSpans()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::pair<Time, Time>> spans;
    for (const FileItem &f : qAsConst(m_files)) {
        if (f.start.is_special() || f.end.is_special())
            continue;
        const Time end = f.tailKnown && !f.tail.is_special() && f.tail > f.end ? f.tail : f.end;
        spans.emplace_back(f.start, end + boost::posix_time::seconds(1));
    }
    return spans;
}

SSFChannelReader::Time SSFChannelReader::recordStart()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_recordStart;
}

SSFChannelReader::Time SSFChannelReader::recordEnd()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_recordEnd;
}

// Entries of a file's side file with their times. A .ttx entry whose time
// of day is below its predecessor's lies on the next day. Entries that
// cannot be the recording's (out of order, outside its data or its span)
// are left out: they would misplace the file or send a hop astray. A side
// file that is not the recording's is replaced by the recording's own key
// frames, looked for in it.
bool SSFChannelReader::loadEntries(const QString &path, QVector<Entry> &entries)
{
    entries.clear();
    if (recorderLayout()) {
        VORNE_STRUCTURE::VORNE_IDXFILE idx;
        if (!recformat::loadCheckedIndexFile(path, idx))
            return false;
        entriesOf(idx, QFileInfo(path).size(), entries);
        return true;
    }
    VORNE_STRUCTURE::ORVA_TTXFILE ttx;
    if (!recformat::loadCheckedTimeTable(path, ttx))
        return false;
    entriesOf(ttx, entries);
    return true;
}

void SSFChannelReader::entriesOf(const VORNE_STRUCTURE::VORNE_IDXFILE &idx, qint64 fileSize, QVector<Entry> &entries)
{
    entries.clear();
    for (int i : idx.orderedEntries(0, fileSize)) {
        Entry entry;
        entry.offset = idx.entries[i].offset;
        recformat::ClockTime t;
        if (idx.entryClockTime(i, t))
            entry.time = fromClock(t);
        entries.append(entry);
    }
}

void SSFChannelReader::entriesOf(const VORNE_STRUCTURE::ORVA_TTXFILE &ttx, QVector<Entry> &entries)
{
    entries.clear();
    const QVector<int> days = ttx.entryDayOffsets();
    const Time start = makeTime(ttx.date, 0);
    for (int i : ttx.entriesInSpan()) {
        Entry entry;
        entry.offset = ttx.offsets[i];
        const Time t = makeTime(ttx.date, ttx.times[i]);
        if (!start.is_special() && !t.is_special())
            entry.time = t + boost::gregorian::days(days[i]);
        entries.append(entry);
    }
}

SSFChannelReader::Time SSFChannelReader::fileStartTime(const QString &path)
{
    if (recorderLayout()) {
        const int day = recorderDay(path);
        if (day >= 20000102) {
            bool ok = false;
            const int hhmmss = QFileInfo(path).fileName().left(6).toInt(&ok);
            // A name that holds no time (a copy's "copy of ...") is placed
            // by its index, as a file outside a day folder.
            const Time named = ok ? makeTime(day, hhmmss) : Time(boost::posix_time::not_a_date_time);
            if (!named.is_special())
                return named;
        }
    }
    QVector<Entry> entries;
    if (!loadEntries(path, entries) || entries.isEmpty())
        return Time(boost::posix_time::not_a_date_time);
    return entries.first().time;
}

SSFChannelReader::Time SSFChannelReader::fileEndTime(const QString &path)
{
    QVector<Entry> entries;
    if (!loadEntries(path, entries) || entries.isEmpty())
        return Time(boost::posix_time::not_a_date_time);
    return entries.last().time;
}

SSFChannelReader::Time SSFChannelReader::fileTailTime(FileItem &item)
{
    if (item.tailKnown)
        return item.tail;
    item.tailKnown = true;
    item.tail = item.end;
    QVector<Entry> entries;
    QFile file(item.path);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (item.end.is_special() || !loadEntries(item.path, entries) || entries.isEmpty()
        || !file.open(QIODevice::ReadOnly) || !recformat::readHeaderUnit(file, header))
        return item.tail;
    const bool oldLayout = header.usesOldUnitLayout();
    const qint64 size = file.size();
    qint64 pos = entries.last().offset;
    for (const Entry &e : qAsConst(entries))
        pos = qMax(pos, e.offset);
    qint64 lastUnitTime = -1;
    // From the last key frame on: a GOP of heads, bounded for a file whose
    // last entry lies far from its end.
    for (int i = 0; i < 100000 && pos < size && file.seek(pos); ++i) {
        uint8_t head[9] = {};
        if (file.read(reinterpret_cast<char *>(head), sizeof head) < (oldLayout ? 7 : 9))
            break;
        recformat::UnitHead unit;
        if (recformat::parseUnitHead(head, sizeof head, oldLayout, unit) != recformat::UnitHeadResult::Ok
            || pos + qint64(unit.len) > size)
            break;
        lastUnitTime = qMax<qint64>(lastUnitTime, unit.unitTime);
        pos += unit.len;
    }
    if (lastUnitTime < 0)
        return item.tail;
    recformat::ClockTime clock;
    const Time t = recformat::unitClockTime(header.file, uint32_t(lastUnitTime), clock) ? fromClock(clock)
                   : item.start.is_special() ? Time(boost::posix_time::not_a_date_time)
                                              : item.start + boost::posix_time::milliseconds(lastUnitTime);
    if (!t.is_special() && item.end < t)
        item.tail = t;
    return item.tail;
}
