#include "StreamDamage.h"

#include "UnitSearch.h"

#include <QIODevice>

namespace recformat {

namespace {

// Units a search walks past the place it goes on at for the first picture.
constexpr int PICTURE_WALK_UNITS = 64;
// Units found that chain on but lie at no time the recording goes on at.
constexpr int CHAIN_TRIES = 8;
constexpr qint64 GOES_ON_WITHIN_MS = 60000;
// Unit times of a run of whole units lie no further apart than this.
constexpr qint64 RUN_STEP_MS = 2000;

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void UnitPace::reset()
{
    *this = UnitPace();
}

void UnitPace::note(bool video, bool sound, uint32_t unitTime, qint64 length, bool hopped)
{
    if (hopped) {
        reset();
        return;
    }
    if (sound) {
        m_lastSound = unitTime;
        m_soundLength = length;
        return;
    }
    if (!video)
        return;
    if (m_last < 0 || qint64(unitTime) <= m_last) {
        const qint64 sound = m_lastSound;
        const qint64 soundLength = m_soundLength;
        reset();
        // Sound read before the first picture still counts.
        m_lastSound = sound;
        m_soundLength = soundLength;
        m_last = unitTime;
        return;
    }
    m_gapBefore = m_gap;
    m_gap = qint64(unitTime) - m_last;
    m_last = unitTime;
}

qint64 UnitPace::gap(int unitsPerSecond) const
{
    // Times in whole milliseconds: 29.97 pictures a second lie 33 and 34 ms
    // apart. Gaps that differ more tell no pace.
    if (m_gap > 0 && m_gapBefore > 0 && qAbs(m_gap - m_gapBefore) <= qMax<qint64>(2, m_gap / 8))
        return qMax(m_gap, m_gapBefore);
    // One a second is also what a reader says when it cannot tell.
    return unitsPerSecond > 1 ? (1000 + unitsPerSecond - 1) / unitsPerSecond : -1;
}

bool UnitPace::isNext(uint32_t unitTime, int unitsPerSecond) const
{
    const qint64 step = gap(unitsPerSecond);
    if (m_last < 0 || step <= 0 || qint64(unitTime) <= m_last)
        return false;
    return (qint64(unitTime) - m_last) * 2 <= step * 3;
}

qint64 UnitPace::soundDue() const
{
    return m_lastSound >= 0 && m_last >= 0 && m_lastSound < m_last ? m_soundLength : 0;
}

bool PictureRuns::note(qint64 unitTime)
{
    const bool goesOn = m_first >= 0 && unitTime >= m_last && unitTime - m_last <= 1000;
    if (!goesOn)
        end();
    if (m_first < 0)
        m_first = unitTime;
    m_last = unitTime;
    ++m_units;
    return goesOn;
}

void PictureRuns::end()
{
    if (m_units > 1) {
        if (m_last - m_first > m_bestSpan) {
            m_bestSpan = m_last - m_first;
            m_bestIntervals = m_units - 1;
        }
        m_intervals += m_units - 1;
        m_span += m_last - m_first;
    }
    m_first = m_last = -1;
    m_units = 0;
}

int PictureRuns::unitsPerSecond() const
{
    if (m_intervals < 2 || m_span <= 0)
        return 0;
    return int((qint64(m_intervals) * 1000 + m_span / 2) / m_span);
}

qint64 resumeKeepingPictures(QIODevice &device, qint64 from, qint64 until, qint64 fileSize,
                             const VORNE_STRUCTURE::HEADERUNIT &header, qint64 lastUnitTime, const UnitPace &pace,
                             int unitsPerSecond)
{
    if (lastUnitTime < 0 || pace.lastPicture() < 0 || pace.gap(unitsPerSecond) <= 0)
        return -1;
    const bool oldLayout = header.usesOldUnitLayout();
    const int video = header.video.streamNumber & 0x0F;
    const auto headAt = [&](qint64 pos, UnitHead &head) {
        uint8_t bytes[9] = {};
        return device.seek(pos) && device.read(reinterpret_cast<char *>(bytes), sizeof bytes) >= (oldLayout ? 7 : 9)
               && parseUnitHead(bytes, sizeof bytes, oldLayout, head) == UnitHeadResult::Ok
               && pos + qint64(head.len) <= fileSize;
    };
    // The first unit that chains on and lies at a time the recording can go
    // on at: a unit time before the last one read, or far after it, is
    // noise that happens to chain on to the units after the damage.
    UnitHead head;
    qint64 chained = from;
    for (int tries = 0;; ++tries) {
        chained = findNextUnit(device, chained, fileSize, header, UnitKind::Any, nullptr, until);
        if (chained < 0 || tries >= CHAIN_TRIES || !headAt(chained, head))
            return -1;
        if (qint64(head.unitTime) >= lastUnitTime && qint64(head.unitTime) - lastUnitTime <= GOES_ON_WITHIN_MS)
            break;
        ++chained;
    }
    // Units between two runs of damage (each of a few sound units, say)
    // do not chain on: they are taken when they fit in the bytes and the
    // time before the unit that does.
    const qint64 on = findUnitBetween(device, from, chained, fileSize, header, lastUnitTime, head.unitTime);
    const qint64 resume = on >= 0 ? on : chained;
    // The first picture from there on tells whether one was lost.
    qint64 pos = resume;
    for (int k = 0; k < PICTURE_WALK_UNITS && pos < fileSize; ++k) {
        if (!headAt(pos, head))
            return -1;
        if ((head.flags & 0x0F) == video)
            return pace.isNext(head.unitTime, unitsPerSecond) ? resume : -1;
        pos += qint64(head.len);
    }
    return -1;
}

qint64 lastPictureFrom(QIODevice &device, qint64 from, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                       const UnitPace &pace, int unitsPerSecond)
{
    const bool oldLayout = header.usesOldUnitLayout();
    const int video = header.video.streamNumber & 0x0F;
    const qint64 lastRead = pace.lastPicture();
    qint64 last = -1;
    qint64 pos = findNextUnit(device, from + 1, fileSize, header, UnitKind::Any);
    // Bounded: a file of damage is searched a few times, not at every byte.
    for (int searches = 0; last < 0 && pos >= 0 && pos < fileSize && searches <= 4; ++searches) {
        // Only a run of whole units that goes on from the pictures read and
        // reaches the end of the data, each near the one before in time, is
        // the recording's: heads inside noise chain on by chance for a unit
        // or two, at any time.
        qint64 at = pos, runLast = -1, previous = lastRead, unitStart = -1;
        bool toTheEnd = false;
        for (int k = 0; k < 100000; ++k) {
            uint8_t bytes[9] = {};
            const qint64 got =
                at < fileSize && device.seek(at) ? device.read(reinterpret_cast<char *>(bytes), sizeof bytes) : 0;
            if (at == fileSize || (got >= 4 && le32(bytes) == DATA_END_MARKER)) {
                toTheEnd = true;
                break;
            }
            UnitHead head;
            const qint64 within = k == 0 ? GOES_ON_WITHIN_MS : RUN_STEP_MS;
            if (got < (oldLayout ? 7 : 9) || parseUnitHead(bytes, sizeof bytes, oldLayout, head) != UnitHeadResult::Ok
                || at + qint64(head.len) > fileSize
                || (previous >= 0
                    && (qint64(head.unitTime) + RUN_STEP_MS < previous || qint64(head.unitTime) > previous + within))) {
                // A unit with bytes cut out of it swallowed the next one's
                // head: the run goes on there.
                const qint64 inner =
                    unitStart >= 0 ? unitRunningPast(device, unitStart + 1, at, fileSize, header) : -1;
                if (inner <= unitStart || inner >= at)
                    break;
                at = inner;
                unitStart = -1;
                continue;
            }
            const qint64 time = head.unitTime;
            previous = time;
            if ((head.flags & 0x0F) == video)
                runLast = qMax(runLast, time);
            unitStart = at;
            at += qint64(head.len);
        }
        // A run of whole units broken by more damage goes on past it: the
        // next search starts where it broke, not one unit on, so that a
        // few searches pass any number of units between two damages.
        if (toTheEnd && runLast >= 0)
            last = runLast;
        else
            pos = findNextUnit(device, qMax(pos, at) + 1, fileSize, header, UnitKind::Any);
    }
    if (last >= 0)
        return last;
    // Damage to the end that hides the last picture still took its time.
    const qint64 step = pace.gap(unitsPerSecond);
    if (pace.lastPicture() < 0 || step <= 0)
        return -1;
    const qint64 smallest = oldLayout ? MIN_OLD_UNIT_SIZE : MIN_UNIT_SIZE;
    if (fileSize - from - pace.soundDue() < smallest)
        return -1;
    return pace.lastPicture() + step;
}

} // namespace recformat
