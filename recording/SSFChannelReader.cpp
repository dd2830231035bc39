#include "SSFChannelReader.h"

#include "DateHelpers.h"
#include "MediaSourceCodes.h"
#include "SkippedData.h"
#include "SpeedTable.h"
#include "TableCheck.h"
#include "UnitSearch.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

using Time = SSFChannelReader::Time;

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

Time fromClock(const recformat::ClockTime &t)
{
    return SSFChannelReader::makeTime(t.date, t.time, t.millisecond);
}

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

SSFChannelReader::Time SSFChannelReader::makeTime(int yyyymmdd, int hhmmss, int millisecond)
{
    const int year = yyyymmdd / 10000;
    const QDate date(year, yyyymmdd % 10000 / 100, yyyymmdd % 100);
    const QTime clock(hhmmss / 10000, hhmmss % 10000 / 100, hhmmss % 100);
    if (year < 1400 || year > 9999 || !date.isValid() || !clock.isValid() || hhmmss < 0 || millisecond < 0)
        return Time(boost::posix_time::not_a_date_time);
    const boost::gregorian::date d(boost::gregorian::greg_year(year),
                                   boost::gregorian::greg_month(date.month()),
                                   boost::gregorian::greg_day(date.day()));
    return Time(d, boost::posix_time::time_duration(clock.hour(), clock.minute(), clock.second())
                       + boost::posix_time::milliseconds(millisecond));
}

SSFChannelReader::SSFChannelReader(int channel_, const MEDIASOURCEINFO &info, std::unique_ptr<SSFile> file)
    : channel(channel_)
    , m_info(info)
    , m_recordStart(boost::posix_time::not_a_date_time)
    , m_recordEnd(boost::posix_time::not_a_date_time)
    , m_fileStore(file ? std::move(file) : std::make_unique<SSFile>())
    , m_file(*m_fileStore)
    , m_currentTime(boost::posix_time::not_a_date_time)
{
}

SSFChannelReader::~SSFChannelReader()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    deleteVideo();
    m_file.close();
}

// ---------------------------------------------------------------- file list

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

// ---------------------------------------------------------------- playback

void SSFChannelReader::selectFirstFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_currentIndex = 0;
}

int SSFChannelReader::currentFileIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentIndex;
}

int SSFChannelReader::entryIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entryIndex;
}

int SSFChannelReader::entryCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entries.size();
}

bool SSFChannelReader::stepFile()
{
    const int size = m_files.size();
    if (m_direction == Forward) {
        if (m_currentIndex >= size)
            return false;
        ++m_currentIndex;
        return m_currentIndex < size;
    }
    if (m_direction == Reverse) {
        if (m_currentIndex < 0)
            return false;
        --m_currentIndex;
        return m_currentIndex >= 0;
    }
    return true;
}

void SSFChannelReader::setDeferCallbacks(bool defer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_defer = defer;
}

void SSFChannelReader::flushDeferred(bool fire)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::function<void()>> calls;
    calls.swap(m_deferred);
    if (fire)
        for (const auto &call : calls)
            call();
}

void SSFChannelReader::reportStatus(int code, const QByteArray &text, quint64 mask)
{
    if (m_defer) {
        m_deferred.push_back([this, code, text, mask] { reportStatus(code, text, mask); });
        return;
    }
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, mask != 0 ? mask : m_info.channelMask, code, text.constData(), SOURCE_KIND_FILE,
                              quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

bool SSFChannelReader::readHeader()
{
    using namespace recformat;
    uint8_t lead[HEADER_START];
    if (!m_file.seek(0) || m_file.read(reinterpret_cast<char *>(lead), qint64(HEADER_START), false)
                               != qint64(HEADER_START))
        return false;
    const int32_t size = int32_t(le32(lead + LEADING_SIZE + 4));
    if (size < 8 || qint64(size) > qint64(UNIT_BUFFER_SIZE) - qint64(HEADER_START))
        return false;
    std::vector<uint8_t> buf(HEADER_START + size_t(size));
    std::memcpy(buf.data(), lead, HEADER_START);
    if (m_file.read(reinterpret_cast<char *>(buf.data() + HEADER_START), size, false) != size)
        return false;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (header.parse(buf.data(), buf.size()) < 0)
        return false;
    m_header = header;
    // Worked out once per file rather than for every unit.
    m_cameraName = recformat::cameraNameUtf8(m_header.file);
    m_clockDay = std::numeric_limits<qint64>::min();
    return m_file.seek(m_header.dataOffset());
}

bool SSFChannelReader::openFile(int index)
{
    // The previous file's table must never serve this one, nor its search.
    m_search = Search();
    m_stall = Stall();
    m_chainFloor = ChainFloor();
    m_toldChange = false;
    m_endsInsideUnit = false;
    m_lastUnitTime = -1;
    m_pace.reset();
    m_entries.clear();
    m_ttx.clear();
    m_idx.clear();

    const QString path = m_files[index].path;
    if (!m_file.open(path)) {
        // A conversion is of this one file: there is nothing to wait for.
        if (m_info.onlyNamedFile) {
            if (!QFileInfo::exists(path))
                reportStatus(SOURCE_STATUS_FILE_REMOVED, path.toUtf8(), quint64(1) << (channel % 64));
            reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
            return false;
        }
        // Found by the scan, not there now: gone with the storage it lies on
        // (unmounted, a share that dropped) or refused for a moment. The
        // channel stands at it as for reads that fail, and tries again.
        beginStall(true, true);
        return true;
    }
    if (!readHeader()) {
        // The storage does not answer: the header is there and is read
        // once it does. Only a header read whole and found bad is damage.
        if (m_file.readFailing()) {
            beginStall(true);
            return true;
        }
        m_file.close();
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
        return false;
    }
    if (!keepOwnHead())
        return false;
    if (m_header.auth.isProtected() && !recformat::passwordMatches(m_header.auth.passwordField, m_info.password)) {
        m_file.close();
        reportStatus(SOURCE_STATUS_PASSWORD_MISMATCH, QStringLiteral("Ch.%1").arg(channel + 1).toUtf8());
        return false;
    }

    bool loaded = false;
    if (recorderLayout()) {
        loaded = recformat::loadCheckedIndexFile(path, m_idx);
        if (!loaded)
            m_idx.clear();
    } else {
        loaded = recformat::loadCheckedTimeTable(path, m_ttx);
        if (!loaded)
            m_ttx.clear();
    }
    // The table just read, not read again.
    if (loaded && recorderLayout())
        entriesOf(m_idx, m_file.handle()->size(), m_entries);
    else if (loaded)
        entriesOf(m_ttx, m_entries);

    // Packets of the file's first second carry the recording's rate, not a
    // count that has not been made yet (an export takes its rate from them).
    m_unitsPerSecond = recordingUnitsPerSecond();
    m_unitsInSecond = 0;
    m_lastSecond = -1;
    m_recordingRate = m_unitsPerSecond;
    m_rateSecond = -1;
    m_rateCount = 0;
    m_rateWhole = false;
    m_unitEnd = -1;
    // The first units' heads, read for the rate, failed the same way.
    if (m_file.readFailing()) {
        beginStall(true);
        return true;
    }
    if (!m_file.seek(m_header.dataOffset())) {
        m_file.close();
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
        return false;
    }

    if (m_direction == Forward)
        m_entryIndex = 0;
    else if (m_direction == Reverse)
        m_entryIndex = m_entries.size() - 1;
    return true;
}

bool SSFChannelReader::openCurrentFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (;;) {
        if (m_currentIndex < 0 || m_currentIndex >= m_files.size())
            return false;
        if (openFile(m_currentIndex))
            return true;
        // Paused readers do not move through the list.
        if (m_direction == Paused || !stepFile())
            return false;
    }
}

QString SSFChannelReader::closeCurrentFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString path = m_file.handle() ? m_file.path() : QString();
    m_search = Search();
    if (m_file.handle())
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
    m_file.close();
    return path;
}

SSFChannelReader::Time SSFChannelReader::currentTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentTime;
}

bool SSFChannelReader::isFinished()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Standing at a file that cannot be opened, the channel is not over.
    return !m_file.isOpen() && !m_stall.on;
}

READVSTREAM *SSFChannelReader::currentVideo()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentVideo;
}

void SSFChannelReader::deleteVideo()
{
    // The object stays for the next unit; the reader's callers never see
    // it again until then.
    m_currentVideo = nullptr;
}

// Bytes for a video payload of size: the last video packet's when nobody
// else holds them and they are not far larger than needed (a key frame's
// room is kept for the small units after it only up to a bound), else new
// ones: with some room to spare for a receiver that lets go of its
// packets, so that the next key frame, a little larger, still fits.
QByteArray SSFChannelReader::takePayload(qint64 size)
{
    constexpr qint64 KEEP = 256 * 1024;
    QByteArray bytes;
    bool held = false;
    if (m_videoStore) {
        QByteArray &last = m_videoStore->data;
        const qint64 room = last.capacity();
        // An acquire load, not isDetached's relaxed one: the receiver's last
        // reads of these bytes must happen before they are written again.
        held = !last.isNull() && last.data_ptr()->ref.atomic.loadAcquire() != 1;
        if (!held && room >= size && (room <= KEEP || room <= 2 * size))
            bytes.swap(last);
        else
            last = QByteArray();
    }
    if (bytes.isNull() && !held)
        bytes.reserve(int(qMin<qint64>(size + size / 4, std::numeric_limits<int>::max() / 2)));
    bytes.resize(int(size));
    return bytes;
}

// Leaves the open file for the next one in the play direction. False when
// the list is over: the reader then has no file and no time.
bool SSFChannelReader::advanceFile()
{
    const ChainFloor floor = leaveForNextFile();
    closeCurrentFile();
    if (!stepFile() || !openCurrentFile()) {
        m_file.close();
        m_currentTime = Time(boost::posix_time::not_a_date_time);
        return false;
    }
    // A file its side file does not place goes last as it is.
    if (!m_files[m_currentIndex].start.is_special())
        m_chainFloor = floor;
    return true;
}

void SSFChannelReader::readNextUnit()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    deleteVideo();
    // A channel whose file cannot be read stands until a retry succeeds.
    if (m_stall.on)
        return;
    const auto fileLock = m_file.hold();
    if (!m_file.handle())
        return;
    Skip skip;
    // A search past damage left unfinished by the last call goes on first.
    Step step = m_search.at >= 0 ? searchOn(skip) : Step::Again;
    for (;;) {
        switch (step) {
        case Step::Done:
            // A unit of a time the file before this one played already.
            if (passOverAtChain())
                break;
            return;
        case Step::Searching:
            return;
        case Step::Again:
            break;
        case Step::Stalled:
            // Not damage: the bytes are there and will be read once the
            // storage answers again.
            skip = Skip();
            beginStall(false);
            return;
        case Step::Leave:
            // The data stopped because the file is another recording now.
            if (m_file.changed())
                skip = Skip();
            if (skip.from >= 0 && m_direction == Forward && m_speedIndex == SPEED_INDEX_NORMAL)
                m_lostTail = lastVideoTimeFrom(skip.from);
            reportSkip(skip, -1);
            tellChangedFile();
            // A paused reader stays where it is.
            if (m_direction == Paused)
                return;
            // The next file's header may not be readable yet.
            if (!advanceFile() || m_stall.on)
                return;
            break;
        }
        step = readStep(skip);
    }
}

bool SSFChannelReader::isResyncing()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_search.at >= 0 && m_file.isOpen();
}

SSFChannelReader::Step SSFChannelReader::readStep(Skip &skip)
{
    const int direction = m_direction;
    const int speed = m_speedIndex;
    const int n = m_entries.size();
    if (speed != SPEED_INDEX_PAUSE && speed != SPEED_INDEX_NORMAL && n > 0) {
        if (direction == Forward) {
            if (m_entryIndex < 0)
                m_entryIndex = 0;
            if (m_entryIndex >= n)
                return Step::Leave;
            const qint64 offset = m_entries[m_entryIndex++].offset;
            if (!m_file.seek(offset))
                return Step::Again;
        } else if (direction == Reverse) {
            if (m_entryIndex >= n)
                m_entryIndex = n - 1;
            if (m_entryIndex < 0)
                return Step::Leave;
            const qint64 offset = m_entries[m_entryIndex--].offset;
            if (!m_file.seek(offset))
                return Step::Again;
        } else {
            return Step::Done;
        }
    }

    const bool readAhead = direction == Forward && speed == SPEED_INDEX_NORMAL;
    const qint64 unitStart = m_file.pos();
    bool endMarker = false;
    qint64 unitEnd = -1;
    bool cut = false;
    if (const char *head = m_file.peek(4, readAhead)) {
        const uint32_t length = le32(reinterpret_cast<const uint8_t *>(head));
        endMarker = length == recformat::DATA_END_MARKER;
        if (length >= recformat::MIN_UNIT_SIZE && length <= recformat::MAX_UNIT_SIZE) {
            unitEnd = unitStart + qint64(length);
            // The head is parsed where it lies; the payload is read
            // straight into the packet's own bytes.
            const qint64 headSize = qMin<qint64>(length, recformat::MAX_UNIT_HEAD_SIZE);
            VORNE::REPLY_DATA &unit = m_unit;
            int offset = -1;
            if ((head = m_file.peek(headSize, readAhead)) != nullptr)
                offset = recformat::parseDataUnitHead(unit, reinterpret_cast<const uint8_t *>(head),
                                                      size_t(headSize), length);
            if (head == nullptr) {
                // The file ends inside the unit.
            } else if (offset < 0) {
                // Consumed, nothing to deliver.
                noteUnitStart(unitStart);
                if (m_file.skip(length)) {
                    m_unitEnd = m_file.pos();
                    reportSkip(skip, unitStart);
                    return Step::Done;
                }
            } else {
                m_file.skip(offset);
                const qint64 payloadSize = qint64(length) - offset;
                unit.payload = unit.streamNumber() == m_header.video.streamNumber
                                   ? takePayload(payloadSize)
                                   : QByteArray(int(payloadSize), Qt::Uninitialized);
                bool whole = m_file.read(unit.payload.data(), payloadSize, readAhead) == payloadSize;
                // A length that runs over the units after it (a unit cut
                // short, or a length too large) cannot tell how much of
                // its bytes are the picture's: it is not taken whole.
                cut = whole && unit.streamNumber() == m_header.video.streamNumber
                      && (runsIntoDamage(unit.payload) || unitOverlapped(unitStart + offset, unitEnd) > 0);
                if (cut) {
                    // Its picture would be decoded half from older ones:
                    // the stretch begins with this unit, at its own time.
                    whole = false;
                    skip.picturesKept = false;
                    recformat::ClockTime clock;
                    Time unitTime;
                    const bool timed = unitClock(unit.unitTime, clock, &unitTime);
                    if (timed)
                        skip.cut = unitTime;
                    if (skip.from < 0) {
                        skip.from = unitStart;
                        skip.after = timed && direction != Reverse ? unitTime : m_currentTime;
                        // The channel's very first unit: the stretch begins
                        // with the recording.
                        if (direction != Reverse && m_currentIndex == 0 && unitStart == m_header.dataOffset())
                            skip.after = Time(boost::posix_time::not_a_date_time);
                    }
                }
                noteUnitStart(unitStart);
                m_unitEnd = whole ? m_file.pos() : -1;
                if (whole) {
                    m_pace.note(unit.streamNumber() == m_header.video.streamNumber,
                                unit.streamNumber() == m_header.audio.streamNumber, unit.unitTime, length,
                                n > 0 && speed != SPEED_INDEX_PAUSE && speed != SPEED_INDEX_NORMAL);
                    handleUnit(unit);
                }
                // The packet alone holds the bytes, so that they can serve again.
                unit.payload = QByteArray();
                if (whole) {
                    reportSkip(skip, unitStart);
                    return Step::Done;
                }
            }
        }
    }
    // Backwards, damage met past a cut unit reaches further back than it.
    if (!cut && direction == Reverse)
        skip.cut = Time(boost::posix_time::not_a_date_time);
    // The storage does not answer: the reader waits at this unit rather
    // than take the rest of the file for damage.
    if (m_file.readFailing()) {
        m_file.seek(unitStart);
        return Step::Stalled;
    }
    // A unit that runs past the end: the file was cut off in its middle.
    if (unitEnd > 0 && unitEnd > m_file.currentSize())
        m_endsInsideUnit = true;
    // A unit that cannot be read: the rest of the file is still played,
    // from the next key frame past it.
    return goPastDamage(unitStart, direction, speed, skip, endMarker);
}

// A picture's bytes never end in a zero byte, and a unit is followed by
// another unit's length, the end marker or the end of the file. A zero run
// that reaches past the unit's end began inside it.
bool SSFChannelReader::runsIntoDamage(const QByteArray &payload)
{
    if (payload.isEmpty() || payload.at(payload.size() - 1) != 0)
        return false;
    const char *next = m_file.peek(4, false);
    if (next == nullptr)
        return false;
    const uint32_t length = le32(reinterpret_cast<const uint8_t *>(next));
    return length != recformat::DATA_END_MARKER
           && (length < recformat::MIN_UNIT_SIZE || length > recformat::MAX_UNIT_SIZE);
}

qint64 SSFChannelReader::unitOverlapped(qint64 payloadAt, qint64 unitEnd)
{
    const char *next = m_file.peek(4, false);
    if (next == nullptr)
        return -1;
    const uint32_t length = le32(reinterpret_cast<const uint8_t *>(next));
    if (length == recformat::DATA_END_MARKER || (length >= recformat::MIN_UNIT_SIZE && length <= recformat::MAX_UNIT_SIZE))
        return -1;
    QFile *file = m_file.handle();
    if (file == nullptr)
        return -1;
    const qint64 size = file->size();
    const qint64 inner =
        recformat::findNextUnit(*file, payloadAt + 1, size, m_header, recformat::UnitKind::Any, nullptr, unitEnd);
    // Only units that go on past the unit's end: a unit followed by zeros
    // (its length sound) ends where it says.
    bool goesOn = false;
    const bool oldLayout = m_header.usesOldUnitLayout();
    qint64 pos = inner;
    for (int k = 0; inner > payloadAt && k < 256 && pos < size; ++k) {
        uint8_t bytes[9] = {};
        recformat::UnitHead head;
        if (!file->seek(pos) || file->read(reinterpret_cast<char *>(bytes), sizeof bytes) < (oldLayout ? 7 : 9)
            || recformat::parseUnitHead(bytes, sizeof bytes, oldLayout, head) != recformat::UnitHeadResult::Ok
            || pos + qint64(head.len) > size)
            break;
        if (pos > unitEnd) {
            goesOn = true;
            break;
        }
        pos += qint64(head.len);
        if (pos == size)
            goesOn = true;
    }
    m_file.seek(unitEnd);
    return goesOn ? inner : -1;
}

SSFChannelReader::Time SSFChannelReader::lastVideoTimeFrom(qint64 from)
{
    QFile *file = m_file.handle();
    if (file == nullptr)
        return Time(boost::posix_time::not_a_date_time);
    const qint64 last = recformat::lastPictureFrom(*file, from, file->size(), m_header, m_pace, m_recordingRate);
    recformat::ClockTime clock;
    Time time(boost::posix_time::not_a_date_time);
    if (last < 0 || !unitClock(uint32_t(last), clock, &time))
        return Time(boost::posix_time::not_a_date_time);
    return time;
}

SSFChannelReader::Time SSFChannelReader::lostTailTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_lostTail;
}

SSFChannelReader::Step SSFChannelReader::goPastDamage(qint64 at, int direction, int speed, Skip &skip, bool endMarker)
{
    QFile *file = m_file.handle();
    if (file == nullptr)
        return Step::Leave;
    const qint64 size = file->size();
    if (at < m_header.dataOffset() || at >= size)
        return Step::Leave;
    // The end marker begins a run of damage only when the data go on.
    const auto begin = [&] {
        if (skip.from < 0) {
            skip.from = at;
            skip.after = m_currentTime;
        }
    };
    const bool fresh = skip.from < 0;
    if (!endMarker)
        begin();
    const bool hopping = speed != SPEED_INDEX_PAUSE && speed != SPEED_INDEX_NORMAL && !m_entries.isEmpty();
    // Damage that took no picture: on at the very next unit.
    const qint64 near = hopping || direction == Reverse || endMarker
                            ? -1
                            : recformat::resumeKeepingPictures(*file, at + 1, qMin(size, at + 1 + RESYNC_SLICE),
                                                               size, m_header, m_lastUnitTime, m_pace,
                                                               m_recordingRate);
    if (near >= 0 && m_file.seek(near)) {
        skip.picturesKept = fresh || skip.picturesKept;
        return Step::Again;
    }
    skip.picturesKept = false;
    // Hopping takes the next entry in its direction anyway.
    if (hopping && (direction == Forward || direction == Reverse)) {
        begin();
        return Step::Again;
    }
    int next = -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].offset > at && (next < 0 || m_entries[i].offset < m_entries[next].offset))
            next = i;
    // A table made before a unit was cut short points past the units that
    // moved up: an entry is gone to only where a whole key frame starts.
    if (next >= 0) {
        const qint64 offset = m_entries[next].offset;
        if (recformat::findNextUnit(*file, offset, size, m_header, recformat::UnitKind::VideoKeyFrame, nullptr,
                                    offset + 1)
            != offset)
            next = -1;
    }
    if (next >= 0) {
        if (!m_file.seek(m_entries[next].offset))
            return Step::Leave;
        begin();
        if (direction == Forward)
            m_entryIndex = next + 1;
        return Step::Again;
    }
    // Past the table's last entry (or without one that holds): the next key frame
    // whose unit and the units after it are whole, searched a slice at a
    // time.
    m_search = Search();
    m_search.at = at;
    m_search.next = at + 1;
    m_search.endMarker = endMarker;
    m_search.lastUnitTime = m_lastUnitTime;
    m_search.skip = skip;
    m_search.after = m_currentTime;
    skip = Skip();
    return searchOn(skip);
}

SSFChannelReader::Step SSFChannelReader::searchOn(Skip &skip)
{
    QFile *file = m_file.handle();
    const qint64 size = file ? file->size() : 0;
    const qint64 until = qMin(size, m_search.next + RESYNC_SLICE);
    const qint64 resume =
        file ? recformat::findNextUnit(*file, m_search.next, size, m_header, recformat::UnitKind::VideoKeyFrame,
                                       nullptr, until)
             : -1;
    if (resume < 0 && file && until < size) {
        m_search.next = until;
        return Step::Searching;
    }
    const Search search = m_search;
    m_search = Search();
    skip = search.skip;
    // Past the end marker only data that go on in time are the file's.
    if (resume < 0 || (search.endMarker && !recformat::goesOnAfterMarker(*file, resume, m_header, search.lastUnitTime))
        || !m_file.seek(resume))
        return Step::Leave;
    if (skip.from < 0) {
        skip.from = search.at;
        skip.after = search.after;
    }
    return Step::Again;
}

namespace {

QDateTime qDateTimeOf(const boost::posix_time::ptime &time)
{
    if (time.is_special())
        return QDateTime();
    const auto day = time.date();
    return recordedTime(QDate(int(day.year()), int(day.month()), int(day.day())),
                        QTime::fromMSecsSinceStartOfDay(int(time.time_of_day().total_milliseconds())));
}

} // namespace

// One line for a run of damaged data, when the reader has gone past it
// (resumedAt: the unit it went on with) or leaves the file (-1).
void SSFChannelReader::reportSkip(Skip &skip, qint64 resumedAt)
{
    if (skip.from < 0)
        return;
    const QString path = m_file.handle() ? m_file.path() : QString();
    const QString after = skip.after.is_special() ? QStringLiteral("the start")
                                                  : QString::fromStdString(boost::posix_time::to_simple_string(skip.after));
    if (resumedAt >= 0) {
        const QString on = m_currentTime.is_special()
                               ? QStringLiteral("an unknown time")
                               : QString::fromStdString(boost::posix_time::to_simple_string(m_currentTime));
        qWarning("Ch.%d: damaged data in %s skipped from byte %lld to byte %lld (after %s, on at %s)", channel + 1,
                 qUtf8Printable(path), skip.from, resumedAt, qUtf8Printable(after), qUtf8Printable(on));
    } else {
        qWarning("Ch.%d: damaged data in %s skipped from byte %lld to the end of the file (after %s)", channel + 1,
                 qUtf8Printable(path), skip.from, qUtf8Printable(after));
    }
    // The receivers are told the stretch in time, in time order whatever
    // the play direction.
    const bool reverse = m_direction == Reverse;
    const QDateTime before = qDateTimeOf(skip.after);
    const QDateTime resumed = resumedAt >= 0 ? qDateTimeOf(m_currentTime) : QDateTime();
    SkippedData report;
    report.from = reverse ? (skip.cut.is_special() ? resumed : qDateTimeOf(skip.cut)) : before;
    report.to = reverse ? before : resumed;
    report.path = path;
    if (resumedAt >= 0 && !reverse && m_speedIndex == SPEED_INDEX_NORMAL && !skip.picturesKept) {
        // The first picture after the stretch carries the mark; the unit
        // read on may be sound.
        if (m_currentVideo)
            m_currentVideo->afterDamage = 1;
        else
            m_markNextVideo = true;
    }
    skip = Skip();
    // The reader's own channel: the stretch is this channel's.
    reportStatus(SOURCE_STATUS_DATA_SKIPPED, report.toText(), quint64(1) << (channel % 64));
}

// The clock time of a unit of the open file; false when the file's start
// is no valid date. The calendar is consulted once per day of unit times.
bool SSFChannelReader::unitClock(uint32_t unitTime, recformat::ClockTime &clock, Time *time)
{
    constexpr qint64 msPerDay = 86400000;
    const auto &f = m_header.file;
    const qint64 total = (qint64(f.hour) * 3600 + f.minute * 60 + f.second) * 1000 + qint64(unitTime);
    const qint64 day = total / msPerDay;
    if (day != m_clockDay) {
        m_clockDay = day;
        m_clockValid = recformat::unitClockTime(f, unitTime, clock);
        m_clockDate = clock.date;
        m_clockDayStart = m_clockValid ? makeTime(clock.date, 0) : Time(boost::posix_time::not_a_date_time);
    }
    if (!m_clockValid)
        return false;
    // Within the start's valid day range: plain arithmetic on the day's rest.
    const qint64 rest = total - day * msPerDay;
    const int secs = int(rest / 1000);
    clock.date = m_clockDate;
    clock.time = secs / 3600 * 10000 + secs % 3600 / 60 * 100 + secs % 60;
    clock.millisecond = int(rest % 1000);
    if (time)
        *time = m_clockDayStart.is_special() ? m_clockDayStart
                                             : m_clockDayStart + boost::posix_time::milliseconds(rest);
    return true;
}

void SSFChannelReader::handleUnit(const VORNE::REPLY_DATA &unit)
{
    m_lastUnitTime = unit.unitTime;
    const int stream = unit.streamNumber();
    if (stream == m_header.video.streamNumber)
        m_lostTail = Time(boost::posix_time::not_a_date_time);
    recformat::ClockTime clock;
    Time unitTime;
    const bool timed = unitClock(unit.unitTime, clock, &unitTime);
    // Without a valid start date in the header, the unit is placed from the
    // side file's start so that the channel keeps its place in time order.
    auto untimedPlace = [&]() {
        if (m_currentIndex >= 0 && m_currentIndex < m_files.size() && !m_files[m_currentIndex].start.is_special())
            m_currentTime = m_files[m_currentIndex].start + boost::posix_time::milliseconds(qint64(unit.unitTime));
    };

    if (stream == m_header.video.streamNumber) {
        if (m_videoStore)
            *m_videoStore = READVSTREAM();
        else
            m_videoStore = std::make_unique<READVSTREAM>();
        READVSTREAM *packet = m_videoStore.get();
        if (timed) {
            const int second = clock.time % 100;
            if (second == m_lastSecond) {
                ++m_unitsInSecond;
            } else {
                // The first second seen has no count yet.
                if (m_unitsInSecond > 0)
                    m_unitsPerSecond = m_unitsInSecond;
                m_unitsInSecond = 1;
                m_lastSecond = second;
            }
        }
        if (timed)
            countRecordingRate(clock.time % 100);
        recformat::fillVideoPacket(m_header, unit, channel, m_unitsPerSecond, m_cameraName, timed ? &clock : nullptr,
                                   *packet);
        packet->recordingUnitsPerSecond = m_recordingRate;
        // The exact rate while the count of the seconds read agrees with it
        // (a recorder may change its rate within a file).
        if (m_exactRateNumerator > 0
            && std::abs(int(std::lround(double(m_exactRateNumerator) / m_exactRateDenominator)) - m_recordingRate)
                   <= 1) {
            packet->recordingRateNumerator = m_exactRateNumerator;
            packet->recordingRateDenominator = m_exactRateDenominator;
        }
        packet->afterDamage = m_markNextVideo ? 1 : 0;
        m_markNextVideo = false;
        if (!m_showFrom.is_special()) {
            m_currentVideo = packet;
            showFrom(m_showFrom);
        }
        if (timed) {
            m_currentTime = unitTime;
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            packet->date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
            packet->time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
            packet->millisecond = 0;
            untimedPlace();
        }
        m_currentVideo = packet;
    } else if (stream == m_header.audio.streamNumber) {
        READASTREAM packet;
        recformat::fillAudioPacket(m_header, unit, channel, timed ? &clock : nullptr, packet);
        if (timed) {
            m_currentTime = unitTime;
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            packet.date = now.date().year() * 10000 + now.date().month() * 100 + now.date().day();
            packet.time = now.time().hour() * 10000 + now.time().minute() * 100 + now.time().second();
            untimedPlace();
        }
        if (m_defer) {
            // The packet's bytes are shared, not copied.
            m_deferred.push_back([this, packet]() mutable {
                if (m_info.audioFrameCallback)
                    m_info.audioFrameCallback(&packet);
            });
        } else if (m_info.audioFrameCallback) {
            m_info.audioFrameCallback(&packet);
        }
    }
}

// ---------------------------------------------------------------- positioning

// Forward: the file that holds the target at its last key frame at or before
// it (the first one after it when there is none), else the first file after
// the target. Reverse: the file that holds it
// at its last key frame at or before it, else the last file before it.
void SSFChannelReader::seekToTime(int yyyymmdd, int hhmmss, bool lastWhenPast)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Time target = makeTime(yyyymmdd, hhmmss);
    if (target.is_special())
        return;
    m_currentTime = Time(boost::posix_time::not_a_date_time);
    deleteVideo();
    m_markNextVideo = false;
    m_pace.reset();
    m_showFrom = Time(boost::posix_time::not_a_date_time);
    m_search = Search();
    m_stall = Stall();
    if (m_file.handle())
        m_file.close();
    computeKeys();

    const bool reverse = m_direction == Reverse;
    const int size = m_files.size();
    int chosen = -1;
    bool inside = false;
    auto usable = [](const FileItem &f) { return !f.start.is_special() && !f.end.is_special(); };
    // The file that holds the target (with overlapping files: the first one
    // forward, the last one in reverse).
    for (int k = 0; k < size && chosen < 0; ++k) {
        const int i = reverse ? size - 1 - k : k;
        const FileItem &f = m_files[i];
        if (usable(f) && !(target < f.start) && !(f.end < target)) {
            chosen = i;
            inside = true;
        }
    }
    // Past a file's last entry but not past its last picture: the target is
    // still the file's, decoded from its last key frame. (No GOP is longer
    // than the bound: files that end long before the target stay closed.)
    const boost::posix_time::minutes tailBound(10);
    for (int k = 0; k < size && chosen < 0; ++k) {
        const int i = reverse ? size - 1 - k : k;
        FileItem &f = m_files[i];
        if (usable(f) && f.end < target && !(f.end + tailBound < target) && !(fileTailTime(f) < target)) {
            chosen = i;
            inside = true;
        }
    }
    // Else the nearest file in the play direction.
    for (int i = 0; i < size && chosen < 0 && !reverse; ++i) {
        if (usable(m_files[i]) && target < m_files[i].start)
            chosen = i;
    }
    // Past every picture, asked for the last one: the file that ends last,
    // from its last key frame.
    const bool toLast = chosen < 0 && !reverse && lastWhenPast;
    if (chosen < 0 && (reverse || toLast)) {
        for (int i = 0; i < size; ++i) {
            const FileItem &f = m_files[i];
            if (usable(f) && f.end < target && (chosen < 0 || !(f.end < m_files[chosen].end)))
                chosen = i;
        }
        inside = toLast && chosen >= 0;
    }
    if (chosen < 0) {
        m_currentIndex = reverse ? -1 : size;
        return;
    }

    m_currentIndex = chosen;
    m_seekTarget = target;
    m_seekLastWhenPast = lastWhenPast;
    const bool opened = openCurrentFile();
    m_seekTarget = Time(boost::posix_time::not_a_date_time);
    m_seekLastWhenPast = false;
    if (!opened)
        return;
    if (m_stall.on) {
        // Its header cannot be read yet: the channel stands at the target.
        m_currentTime = target;
        return;
    }
    if (m_currentIndex == chosen && inside && !m_entries.isEmpty()) {
        int index = -1;
        if (!reverse) {
            // The target's first pictures need the key frame before them;
            // without one, the first key frame after it.
            for (int i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].time.is_special())
                    continue;
                if (target < m_entries[i].time) {
                    if (index < 0)
                        index = i;
                    break;
                }
                index = i;
            }
            if (index >= 0) {
                // Entries of a time table carry whole seconds: a key frame of
                // the target's own second may lie after its start, and then
                // the one before it is needed.
                for (;;) {
                    m_entryIndex = index;
                    m_file.seek(m_entries[index].offset);
                    readNextUnit();
                    int previous = index - 1;
                    while (previous >= 0 && m_entries[previous].time.is_special())
                        --previous;
                    // (A unit that cannot be read moves the reader on to the next file.)
                    if (previous < 0 || m_currentIndex != chosen || m_currentTime.is_special()
                        || !(target < m_currentTime))
                        return;
                    index = previous;
                }
            }
        } else {
            for (int i = m_entries.size() - 1; i >= 0; --i) {
                if (!m_entries[i].time.is_special() && !(target < m_entries[i].time)) {
                    index = i;
                    break;
                }
            }
        }
        if (index >= 0)
            m_entryIndex = index;
    }
    if (m_entryIndex >= 0 && m_entryIndex < m_entries.size())
        m_file.seek(m_entries[m_entryIndex].offset);
    readNextUnit();
}

void SSFChannelReader::reposition(int yyyymmdd, int hhmmss)
{
    seekToTime(yyyymmdd, hhmmss);
}

void SSFChannelReader::setSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                                int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (speedIndex == SPEED_INDEX_PAUSE) {
        m_direction = Paused;
        m_speedIndex = SPEED_INDEX_PAUSE;
        return;
    }
    m_direction = speedIndex < SPEED_INDEX_PAUSE ? Reverse : Forward;
    m_speedIndex = speedIndex;
    reposition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

void SSFChannelReader::playForward(int, int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_speedIndex = SPEED_INDEX_NORMAL;
    m_direction = Forward;
    reposition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

void SSFChannelReader::playReverse(int, int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_speedIndex = SPEED_INDEX_NORMAL - 2;
    m_direction = Reverse;
    reposition(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second);
}

void SSFChannelReader::playForwardOrLast(int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_speedIndex = SPEED_INDEX_NORMAL;
    m_direction = Forward;
    seekToTime(year * 10000 + month * 100 + day, hour * 10000 + minute * 100 + second, true);
}

void SSFChannelReader::gotoFileStart()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file.handle())
        m_file.close();
    deleteVideo();
    if (!openCurrentFile() || m_stall.on)
        return;
    if (m_entries.isEmpty()) {
        // No table: the first unit of the file.
        m_entryIndex = -1;
        m_file.seek(m_header.dataOffset());
        readNextUnit();
        return;
    }
    m_entryIndex = 0;
    m_file.seek(m_entries.first().offset);
    readNextUnit();
}

void SSFChannelReader::gotoFileEnd()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Nothing marks the end of a file without a table.
    if (m_file.handle() && m_entries.isEmpty())
        return;
    if (m_file.handle())
        m_file.close();
    deleteVideo();
    if (!openCurrentFile() || m_stall.on)
        return;
    if (m_entries.isEmpty()) {
        m_file.seek(m_header.dataOffset());
        readNextUnit();
        return;
    }
    m_entryIndex = m_entries.size() - 1;
    m_file.seek(m_entries.last().offset);
    readNextUnit();
}

// The per-second count of handleUnit follows what is read: at fast speeds
// and in reverse only key frames, a few a second. The recording's own rate is
// counted from units read one after the other in the file, over seconds
// seen from start to end (the first second after a seek or a hop is only
// part of one).
void SSFChannelReader::countRecordingRate(int second)
{
    if (second == m_rateSecond) {
        ++m_rateCount;
        return;
    }
    const bool next = m_rateSecond >= 0 && second == (m_rateSecond + 1) % 60;
    if (next && m_rateWhole && m_rateCount > 0)
        m_recordingRate = m_rateCount;
    m_rateWhole = next;
    m_rateSecond = second;
    m_rateCount = 1;
}

void SSFChannelReader::noteUnitStart(qint64 at)
{
    // A unit that does not follow the last one read: the second at hand is
    // not seen whole.
    if (at != m_unitEnd) {
        m_rateSecond = -1;
        m_rateWhole = false;
    }
}

// The video units in the first whole second of the open file's unit times;
// the table's figure only when there are none, since the table's average is
// low for recordings shorter than the seconds it averages. Heads that do not
// parse are gone past as the reader does, and the count begins anew after
// them: the reader's first picture lies there, and a second broken by damage
// is not whole. Leaves the file's position anywhere.
bool SSFChannelReader::exactRate(int intervals, qint64 spanMs, int *numerator, int *denominator)
{
    *numerator = *denominator = 0;
    if (intervals < 1 || spanMs < 1000)
        return false;
    const double rate = double(intervals) * 1000.0 / double(spanMs);
    double best = 0.002;
    const auto consider = [&](int num, int den) {
        if (num <= 0)
            return;
        const double off = std::abs(rate * den / num - 1.0);
        if (off < best) {
            best = off;
            *numerator = num;
            *denominator = den;
        }
    };
    consider(int(std::lround(rate)), 1);
    // Rates of NTSC cameras: 1000/1001 of a whole rate.
    const int whole = int(std::lround(rate * 1.001));
    for (const int ntsc : {15, 24, 30, 48, 60})
        if (whole == ntsc)
            consider(ntsc * 1000, 1001);
    return *numerator > 0;
}

int SSFChannelReader::recordingUnitsPerSecond()
{
    constexpr int MAX_HEADS = 1024;  // bounds the look at a file of other streams
    constexpr int MAX_RESYNCS = 4;   // and at a file of damage
    // The exact rate needs a longer stretch than a second: 29.97 and 30
    // differ by a unit in 33 s.
    constexpr qint64 EXACT_SPAN_MS = 10000;
    const bool oldLayout = m_header.usesOldUnitLayout();
    const int headSize = oldLayout ? 7 : 9;
    const int videoStream = m_header.video.streamNumber & 0x0F;
    QFile *file = m_file.handle();
    const qint64 size = file ? file->size() : 0;
    qint64 pos = m_header.dataOffset();
    qint64 firstTime = -1;
    int count = 0;
    int best = 0;
    int resyncs = 0;
    int firstSecond = -1;  // the count of the first whole second, once seen
    // The runs of units without damage: their count and span.
    recformat::PictureRuns runs;
    for (int i = 0; i < MAX_HEADS && m_file.seek(pos); ++i) {
        uint8_t head[9] = {};
        if (m_file.read(reinterpret_cast<char *>(head), headSize, false) < headSize)
            break;
        recformat::UnitHead unit;
        if (recformat::parseUnitHead(head, sizeof head, oldLayout, unit) != recformat::UnitHeadResult::Ok) {
            if (le32(head) == recformat::DATA_END_MARKER || ++resyncs > MAX_RESYNCS || file == nullptr)
                break;
            if (firstSecond < 0)
                best = qMax(best, count);
            firstTime = -1;
            count = 0;
            runs.end();
            // Where the reader goes on: the table's next entry, else the
            // next unit whose followers chain, looked for in one slice.
            qint64 next = -1;
            for (const auto &entry : m_entries)
                if (entry.offset > pos && (next < 0 || entry.offset < next))
                    next = entry.offset;
            if (next < 0)
                next = recformat::findNextUnit(*file, pos + 1, size, m_header, recformat::UnitKind::Any, nullptr,
                                               qMin(size, pos + 1 + RESYNC_SLICE));
            if (next <= pos)
                break;
            pos = next;
            continue;
        }
        if ((unit.flags & 0x0F) == videoStream) {
            // A time that does not go on from the last (a head read inside
            // damage) begins the count anew, as damage does.
            if (!runs.note(unit.unitTime) && firstSecond < 0) {
                best = qMax(best, count);
                firstTime = -1;
                count = 0;
            }
            if (firstTime < 0)
                firstTime = unit.unitTime;
            const qint64 since = qint64(unit.unitTime) - firstTime;
            if (since >= 1000 && firstSecond < 0)
                firstSecond = count;
            if (since >= 0 && firstSecond < 0)
                ++count;
            if (firstSecond >= 0 && runs.currentSpan() >= EXACT_SPAN_MS)
                break;
        }
        pos += unit.len;
    }
    runs.end();
    exactRate(runs.longestIntervals(), runs.longestSpan(), &m_exactRateNumerator, &m_exactRateDenominator);
    if (firstSecond >= 0) {
        // Heads past the first second that could not be read are the
        // reader's to meet when it gets there, not a stand at the start.
        if (m_file.readFailing() && m_file.seek(m_header.dataOffset()))
            m_file.readsAgain();
        return firstSecond;
    }
    // No whole second: a part of one counts too few.
    if (runs.unitsPerSecond() > 0)
        return runs.unitsPerSecond();
    best = qMax(best, count);
    if (best > 0)
        return best;
    return m_ttx.unitsPerSecond > 0 ? m_ttx.unitsPerSecond : 30;
}
