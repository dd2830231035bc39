// Damaged data: a unit whose bytes run into damage, the way past it to the
// next whole unit or key frame (searched a slice at a time), and the report
// of the stretch skipped.

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"

#include "DateHelpers.h"
#include "MediaSourceCodes.h"
#include "SkippedData.h"
#include "SpeedTable.h"
#include "UnitSearch.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <boost/date_time/posix_time/posix_time.hpp>

using channelreader::le32;

bool SSFChannelReader::isResyncing()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_search.at >= 0 && m_file.isOpen();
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

qint64 SSFChannelReader::unitOverlapped(qint64 payloadAt, qint64 unitEnd, uint32_t unitTime, bool endsInZero)
{
    // Read for every picture: a whole head of this recording's streams, a
    // moment after this unit, in the bytes already read is confirmation
    // enough; only a head that is not one is searched on from the file.
    // Not after a zero byte, which no picture ends in: a unit cut short ends
    // inside the next unit's head, on its zero high length bytes or flags,
    // and the bytes after that can read as a head too.
    const bool oldLayout = m_header.usesOldUnitLayout();
    if (const char *head = endsInZero ? nullptr : m_file.peek(9, false)) {
        recformat::UnitHead next;
        if (recformat::parseUnitHead(reinterpret_cast<const uint8_t *>(head), 9, oldLayout, next)
                == recformat::UnitHeadResult::Ok
            && ((next.flags & 0x0F) == (m_header.video.streamNumber & 0x0F)
                || (next.flags & 0x0F) == (m_header.audio.streamNumber & 0x0F))
            && qAbs(qint64(next.unitTime) - qint64(unitTime)) <= 2000)
            return -1;
    }
    const char *next = m_file.peek(4, false);
    if (next == nullptr)
        return -1;
    const uint32_t length = le32(reinterpret_cast<const uint8_t *>(next));
    if (length == recformat::DATA_END_MARKER)
        return -1;
    QFile *file = m_file.handle();
    if (file == nullptr)
        return -1;
    const qint64 size = file->size();
    // A length is not enough: bytes cut out of a unit leave its end inside
    // the next unit's head, where its time reads as a length. Only a unit
    // the units after it confirm ends it.
    const bool plausible = m_header.usesOldUnitLayout()
                           || (length >= recformat::MIN_UNIT_SIZE && length <= recformat::MAX_UNIT_SIZE);
    if (plausible
        && recformat::findNextUnit(*file, unitEnd, size, m_header, recformat::UnitKind::Any, nullptr, unitEnd + 1)
               == unitEnd)
        return -1;
    const qint64 inner = recformat::unitRunningPast(*file, payloadAt + 1, unitEnd, size, m_header);
    m_file.seek(unitEnd);
    return inner;
}

SSFChannelReader::Time SSFChannelReader::lastVideoTimeFrom(qint64 from)
{
    QFile *file = m_file.handle();
    if (file == nullptr)
        return Time(boost::posix_time::not_a_date_time);
    const qint64 size = file->size();
    const qint64 last = recformat::lastPictureFrom(*file, from, size, m_header, m_pace, m_recordingRate);
    recformat::ClockTime clock;
    Time time(boost::posix_time::not_a_date_time);
    if (last < 0 || !unitClock(uint32_t(last), clock, &time))
        time = Time(boost::posix_time::not_a_date_time);
    // The recording goes on to its table's last key frame inside the file,
    // whatever the damage hides (the table was checked when it was read).
    for (const Entry &entry : qAsConst(m_entries))
        if (entry.offset < size && !entry.time.is_special() && (time.is_special() || time < entry.time))
            time = entry.time;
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
    // The reader went on at the very next unit with the next picture: only
    // sound lay in the stretch.
    report.soundOnly = resumedAt >= 0 && skip.picturesKept;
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
