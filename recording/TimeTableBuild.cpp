#include "TimeTableBuild.h"

#include "UnitSearch.h"

#include <QFile>
#include <QIODevice>
#include <QVector>
#include <cstring>
#include <limits>
#include <vector>

namespace ttxbuild {
namespace {

// Serves the small unit-head reads of a scan from a 64 KiB window: runs of
// small units cost one read call, and units larger than the window are
// skipped by a seek instead of being read. Read calls, not bytes copied,
// are what a scan of a cached recording spends its time on.
class HeadReader
{
public:
    explicit HeadReader(QIODevice &device) : m_device(device), m_buffer(65536) {}

    // Copies up to `want` bytes at `pos` into `out`; returns the count.
    int read(qint64 pos, uint8_t *out, int want)
    {
        if (pos < m_start || pos + want > m_start + m_length) {
            m_start = pos;
            m_length = 0;
            if (!m_device.seek(pos))
                return 0;
            const qint64 n = m_device.read(reinterpret_cast<char *>(m_buffer.data()), qint64(m_buffer.size()));
            m_length = n > 0 ? n : 0;
        }
        const qint64 available = qMin<qint64>(want, m_start + m_length - pos);
        if (available <= 0)
            return 0;
        std::memcpy(out, m_buffer.data() + (pos - m_start), size_t(available));
        return int(available);
    }

private:
    QIODevice &m_device;
    std::vector<uint8_t> m_buffer;
    qint64 m_start = 0;
    qint64 m_length = 0;
};

// The last 20 measurements of a counter, averaged as the table stores them.
class RecentValues
{
public:
    // A counter is a byte; its value plus one counts when it is 1..127 as
    // a signed byte.
    void addCounter(uint8_t counter)
    {
        const int8_t v = int8_t(uint8_t(counter + 1));
        if (v < 1)
            return;
        m_values.append(v);
        while (m_values.size() > 20)
            m_values.removeFirst();
    }
    uint8_t average() const
    {
        if (m_values.isEmpty())
            return 30;
        int sum = 0;
        for (int v : m_values)
            sum += v;
        return uint8_t(sum / m_values.size());
    }

private:
    QVector<int> m_values;
};

// Time of day of a unit. Units of the start day are computed directly;
// only a recording that runs past midnight takes the calendar path.
class UnitClock
{
public:
    explicit UnitClock(const VORNE_STRUCTURE::FILE_PROPERTIES_OBJECT &file) : m_file(file)
    {
        recformat::ClockTime start;
        m_valid = recformat::unitClockTime(file, 0, start);
        m_startMs = (qint64(file.hour) * 3600 + file.minute * 60 + file.second) * 1000;
    }
    bool timeOf(uint32_t unitTime, recformat::ClockTime &t) const
    {
        if (!m_valid)
            return false;
        const qint64 ms = m_startMs + unitTime;
        if (ms >= 86400000)
            return recformat::unitClockTime(m_file, unitTime, t);
        const int secs = int(ms / 1000);
        t.time = secs / 3600 * 10000 + secs % 3600 / 60 * 100 + secs % 60;
        t.millisecond = int(ms % 1000);
        return true;
    }

private:
    const VORNE_STRUCTURE::FILE_PROPERTIES_OBJECT &m_file;
    qint64 m_startMs = 0;
    bool m_valid = false;
};

constexpr qint64 MAX_TABLE_OFFSET = std::numeric_limits<int32_t>::max();
// How far a search past damage goes before the progress is told again.
constexpr qint64 SEARCH_SLICE = 32 << 20;
constexpr qint64 PROGRESS_STEP = 16 << 20;
// Unit times of units in a row lie no further apart than this.
constexpr qint64 NEARBY_MS = 60000;

} // namespace

uint8_t protectionFlag(int32_t protectionSwitch)
{
    if (protectionSwitch == 0)
        return 0;
    const uint8_t low = uint8_t(protectionSwitch & 0xFF);
    return low != 0 ? low : 1;
}

void fillHead(const VORNE_STRUCTURE::HEADERUNIT &header, bool convertName, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    record.clear();
    const auto &file = header.file;
    record.date = int32_t(file.year) * 10000 + file.month * 100 + file.day;
    record.channel = file.channel;
    const int nameLength = qMin<int>(file.nameLength, int(sizeof file.cameraName));
    record.setName(convertName ? recformat::cameraNameText(file).toUtf8() : QByteArray(file.cameraName, nameLength));
    record.protectionFlag = protectionFlag(header.auth.protectionSwitch);
    std::memcpy(record.passwordField, header.auth.passwordField, sizeof record.passwordField);
}

ScanResult scanUnits(QIODevice &file, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                     VORNE_STRUCTURE::ORVA_TTXFILE &record, const std::atomic<bool> *cancel,
                     const ScanProgress &progress, QVector<uint32_t> *unitTimes)
{
    // Units past 2 GiB cannot be indexed: no search goes there.
    const qint64 limit = qMin(fileSize, MAX_TABLE_OFFSET + 1);
    qint64 told = 0;
    const auto tell = [&](qint64 at) {
        if (progress && at - told >= PROGRESS_STEP) {
            told = at;
            progress(qMin(at, limit), limit);
        }
    };
    // The next whole unit after damage, looked for a slice at a time so
    // that the progress moves through a long stretch of it.
    const auto findNext = [&](qint64 from) -> qint64 {
        while (from < limit) {
            const qint64 until = qMin(limit, from + SEARCH_SLICE);
            const qint64 next = recformat::findNextUnit(file, from, fileSize, header, recformat::UnitKind::Any,
                                                        cancel, until);
            if (next >= 0 || (cancel && cancel->load(std::memory_order_relaxed)))
                return next;
            from = until;
            tell(from);
        }
        return -1;
    };
    const bool oldLayout = header.usesOldUnitLayout();
    const int headSize = oldLayout ? 7 : 9;
    const int videoStream = header.video.streamNumber & 0x0F;

    HeadReader reader(file);
    // Whether the data end at `end` or a unit lies there whose follower
    // parses too, each at a time near the one before it.
    const auto endsAtAUnit = [&](qint64 end, uint32_t unitTime) {
        qint64 time = unitTime;
        for (int k = 0; k < 2; ++k) {
            uint8_t bytes[9] = {};
            if (end >= fileSize || reader.read(end, bytes, 9) < headSize)
                return true;
            recformat::UnitHead next;
            switch (recformat::parseUnitHead(bytes, sizeof bytes, oldLayout, next)) {
            case recformat::UnitHeadResult::End: return true;
            case recformat::UnitHeadResult::Bad: return false;
            case recformat::UnitHeadResult::Ok: break;
            }
            if (end + qint64(next.len) > fileSize || qAbs(qint64(next.unitTime) - time) > NEARBY_MS)
                return false;
            time = next.unitTime;
            end += qint64(next.len);
        }
        return true;
    };
    const UnitClock clock(header.file);
    QVector<int32_t> offsets, times;
    QVector<uint32_t> entryUnitTimes;
    RecentValues gops, perSecond;
    uint8_t gopCounter = 0, secondCounter = 0;
    bool firstVideo = true;
    int lastSecond = 0;

    qint64 pos = header.dataOffset();
    qint64 lastUnitTime = -1;
    int polled = 0;
    while (pos < fileSize && pos <= MAX_TABLE_OFFSET) {
        if (cancel && (++polled & 63) == 0 && cancel->load(std::memory_order_relaxed))
            return ScanResult::Cancelled;
        uint8_t head[9] = {};
        if (reader.read(pos, head, 9) < headSize)
            break;
        recformat::UnitHead unit;
        const recformat::UnitHeadResult parsed = recformat::parseUnitHead(head, sizeof head, oldLayout, unit);
        // Damaged data (a bad length, a zeroed run, a unit that runs past
        // the end, the end marker amid the data) does not end the table: it
        // goes on from the next whole unit, which the units after it
        // confirm. The end marker ends it when nothing whole follows, or
        // only units back in time (an older recording written over).
        const uint32_t length = oldLayout ? uint32_t(head[0]) | uint32_t(head[1]) << 8
                                          : uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16
                                                | uint32_t(head[3]) << 24;
        if (parsed != recformat::UnitHeadResult::Ok || pos + qint64(unit.len) > fileSize) {
            const qint64 next = findNext(pos + 1);
            if (next <= pos)
                break;
            // Past the end marker only data that go on in time are the file's.
            if (length == recformat::DATA_END_MARKER && !recformat::goesOnAfterMarker(file, next, header, lastUnitTime))
                break;
            pos = next;
            continue;
        }
        // A unit whose length ends where no unit the next one confirms
        // begins may have swallowed the next unit's head (bytes cut out
        // of it): the data go on from that head, and the unit is damage.
        if (!endsAtAUnit(pos + qint64(unit.len), unit.unitTime)) {
            const qint64 inner = recformat::unitRunningPast(file, pos + 1, pos + qint64(unit.len), fileSize, header,
                                                            cancel);
            if (inner > pos) {
                pos = inner;
                continue;
            }
        }
        recformat::ClockTime t;
        if (!clock.timeOf(unit.unitTime, t))
            break;
        lastUnitTime = unit.unitTime;
        record.minuteMap[t.time / 10000 * 60 + t.time / 100 % 100] = 1;

        if ((unit.flags & 0x0F) == videoStream) {
            if (firstVideo || t.time != lastSecond) {
                perSecond.addCounter(secondCounter);
                secondCounter = 0;
                lastSecond = t.time;
                firstVideo = false;
            } else {
                ++secondCounter;
            }
            if (unit.flags & 0x80) {
                if (uint32_t(offsets.size()) < recformat::MAX_TTX_ENTRIES) {
                    offsets.append(int32_t(pos));
                    times.append(t.time);
                    entryUnitTimes.append(unit.unitTime);
                }
                gops.addCounter(gopCounter);
                gopCounter = 0;
            } else {
                ++gopCounter;
            }
        }
        pos += unit.len;
        tell(pos);
    }
    if (progress)
        progress(limit, limit);
    if (cancel && cancel->load())
        return ScanResult::Cancelled;
    if (offsets.isEmpty())
        return ScanResult::NoKeyFrame;
    record.gop = gops.average();
    record.unitsPerSecond = perSecond.average();
    record.count = uint32_t(offsets.size());
    record.offsets = offsets;
    record.times = times;
    if (unitTimes)
        *unitTimes = entryUnitTimes;
    return ScanResult::Ok;
}

bool entriesFromIndex(const VORNE_STRUCTURE::VORNE_IDXFILE &index, const VORNE_STRUCTURE::HEADERUNIT &header,
                      qint64 fileSize, VORNE_STRUCTURE::ORVA_TTXFILE &record)
{
    QVector<int32_t> offsets, times;
    for (int i : index.orderedEntries(header.dataOffset(), fileSize)) {
        const VORNE_STRUCTURE::IDX_ENTRY &e = index.entries[i];
        recformat::ClockTime t;
        if (!recformat::addMilliseconds(header.file.year, header.file.month, header.file.day, header.file.hour,
                                        header.file.minute, header.file.second, qint64(e.milliseconds), t))
            return false;
        if (uint32_t(offsets.size()) >= recformat::MAX_TTX_ENTRIES)
            break;
        offsets.append(e.offset);
        times.append(t.time);
        record.minuteMap[t.time / 10000 * 60 + t.time / 100 % 100] = 1;
    }
    if (offsets.isEmpty())
        return false;
    record.gop = 30;
    record.unitsPerSecond = 30;
    record.count = uint32_t(offsets.size());
    record.offsets = offsets;
    record.times = times;
    return true;
}

QString buildRefusal(const QString &recordingPath, bool writable, bool built, int *badChannel)
{
    if (badChannel)
        *badChannel = -1;
    QFile file(recordingPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("recording not readable");
    if (file.size() == 0)
        return QStringLiteral("recording is empty");
    if (file.size() < MIN_RECORDING_SIZE)
        return QStringLiteral("recording too small");
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!recformat::readHeaderUnit(file, header))
        return QStringLiteral("damaged recording header");
    recformat::ClockTime start;
    if (!recformat::unitClockTime(header.file, 0, start))
        return QStringLiteral("invalid start date in the recording header");
    if (header.file.channel >= recformat::CHANNEL_COUNT) {
        if (badChannel)
            *badChannel = header.file.channel;
        return QStringLiteral("channel %1 in the recording header, beyond the %2 channels the player shows")
            .arg(int(header.file.channel) + 1)
            .arg(recformat::CHANNEL_COUNT);
    }
    if (!writable)
        return QStringLiteral("read-only recording or folder");
    return built ? QStringLiteral("no key frame found") : QString();
}

QByteArray patchProtection(const QByteArray &table, const VORNE_STRUCTURE::HEADERUNIT &header)
{
    VORNE_STRUCTURE::ORVA_TTXFILE parsed;
    if (parsed.parse(table) < 0)
        return QByteArray();
    // Field positions from the bytes themselves: the stored name length may
    // exceed what the record keeps.
    const int base = parsed.version == 1 ? 1 : 0;
    const int nameLength = uint8_t(table[base + 5]);
    const int flagPos = base + 6 + nameLength;
    const int fieldPos = flagPos + 1;
    const int countPos = fieldPos + recformat::PASSWORD_FIELD_SIZE + recformat::MINUTES_PER_DAY
                         + (parsed.version == 1 ? 18 : 0);
    const int entriesPos = countPos + 4;

    QByteArray out = table;
    uint8_t *bytes = reinterpret_cast<uint8_t *>(out.data());
    bytes[flagPos] = protectionFlag(header.auth.protectionSwitch);
    std::memcpy(bytes + fieldPos, header.auth.passwordField, recformat::PASSWORD_FIELD_SIZE);
    if (parsed.protectionFlag == 0 && parsed.count > 0) {
        const uint32_t shift = uint32_t(header.auth.size);
        for (uint32_t i = 0; i < parsed.count; ++i) {
            uint8_t *p = bytes + entriesPos + 8 * i;
            const uint32_t v = (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) + shift;
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            p[3] = uint8_t(v >> 24);
        }
    }
    return out;
}

} // namespace ttxbuild
