// Reading the open file one data unit at a time: a step of readNextUnit
// parses a unit's head, reads its payload into the packet's own bytes and
// hands the packet on.

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"
#include "HoldPoints.h"

#include "SpeedTable.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <boost/date_time/posix_time/posix_time.hpp>

using channelreader::le32;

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
    holdpoints::at(holdpoints::Point::Read, channel);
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
            {
                // Its pictures still play after it is closed: a cut made
                // now is still the channel's to tell.
                LeftFile left;
                if (!m_toldChange && m_direction == Forward && m_file.handle() && !m_info.onlyNamedFile) {
                    const FileStamp stamp = FileStamp::of(m_file.handle()->handle());
                    if (stamp.valid)
                        left = LeftFile{m_file.path(), stamp.size, stamp.device, stamp.inode, m_openSerial};
                }
                // The next file's header may not be readable yet.
                if (!advanceFile()) {
                    m_left = left;
                    return;
                }
                if (!left.path.isEmpty()) {
                    if (m_passed.size() >= PASSED_FILES_KEPT)
                        m_passed.erase(m_passed.begin());
                    m_passed.push_back(left);
                }
            }
            if (m_stall.on)
                return;
            break;
        }
        step = readStep(skip);
    }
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
            const qint64 offset = checkedEntryOffset(m_entryIndex++);
            if (!m_file.seek(offset))
                return Step::Again;
        } else if (direction == Reverse) {
            if (m_entryIndex >= n)
                m_entryIndex = n - 1;
            if (m_entryIndex < 0)
                return Step::Leave;
            const qint64 offset = checkedEntryOffset(m_entryIndex--);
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
                      && (runsIntoDamage(unit.payload)
                          || unitOverlapped(unitStart + offset, unitEnd, unit.unitTime,
                                            !unit.payload.isEmpty() && unit.payload.endsWith('\0'))
                                 > 0);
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
