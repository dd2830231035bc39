// The recording's rate: counted from the units read, and worked out from
// the open file's first units when it is opened.

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"
#include "StreamDamage.h"

#include "UnitSearch.h"

#include <QFile>

#include <cmath>

using channelreader::le32;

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
    qint64 previous = -1; // where the unit read before began
    qint64 previousTime = -1; // and its unit time
    // A unit with bytes cut out of it swallowed the next one's head, which
    // lies before pos: the count begins anew there, as after damage. Bytes
    // inside a unit (its own head's time read as a length) can chain on as
    // well: only a head whose time goes on from the unit before it is one.
    const auto swallowed = [&]() {
        const qint64 inner =
            previous >= 0 && file ? recformat::unitRunningPast(*file, previous + 1, pos, size, m_header) : -1;
        if (inner <= previous || inner >= pos)
            return false;
        uint8_t innerBytes[9] = {};
        recformat::UnitHead innerHead;
        if (!m_file.seek(inner) || m_file.read(reinterpret_cast<char *>(innerBytes), headSize, false) < headSize
            || recformat::parseUnitHead(innerBytes, sizeof innerBytes, oldLayout, innerHead)
                   != recformat::UnitHeadResult::Ok
            || qint64(innerHead.unitTime) < previousTime || qint64(innerHead.unitTime) - previousTime > 1000)
            return false;
        if (firstSecond < 0)
            best = qMax(best, count);
        firstTime = -1;
        count = 0;
        runs.end();
        pos = inner;
        previous = -1;
        return true;
    };
    for (int i = 0; i < MAX_HEADS && m_file.seek(pos); ++i) {
        uint8_t head[9] = {};
        if (m_file.read(reinterpret_cast<char *>(head), headSize, false) < headSize)
            break;
        recformat::UnitHead unit;
        if (recformat::parseUnitHead(head, sizeof head, oldLayout, unit) != recformat::UnitHeadResult::Ok
            || pos + qint64(unit.len) > size) {
            if (le32(head) != recformat::DATA_END_MARKER && swallowed())
                continue;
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
            previous = -1;
            continue;
        }
        if ((unit.flags & 0x0F) == videoStream) {
            // A time that does not go on from the last (a head read inside
            // damage) begins the count anew, as damage does.
            const bool goesOn = runs.note(unit.unitTime);
            if (!goesOn && swallowed())
                continue;
            if (!goesOn && firstSecond < 0) {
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
        previous = pos;
        previousTime = unit.unitTime;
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
