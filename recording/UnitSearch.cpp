#include "UnitSearch.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace recformat {
namespace {

// Units that follow a found one before it is trusted, and how far apart
// their times may lie (sparse recordings hold a picture every few seconds).
constexpr int FOLLOWERS = 2;
constexpr qint64 NEARBY_MS = 60000;
constexpr qint64 WINDOW = 1 << 20;

// Where data begin at or after pos in a file with holes: pos when it is
// not in a hole (or nobody can tell), -1 when only a hole follows. A hole
// reads as zeros, where no unit starts.
qint64 nextData(QIODevice &device, qint64 pos)
{
    auto *file = qobject_cast<QFile *>(&device);
    const int fd = file ? file->handle() : -1;
    if (fd < 0)
        return pos;
    // The query moves the descriptor's offset; the device keeps its own
    // idea of it, so it is put back.
    const off_t saved = ::lseek(fd, 0, SEEK_CUR);
    const off_t data = ::lseek(fd, off_t(pos), SEEK_DATA);
    const int error = errno;
    if (saved >= 0)
        ::lseek(fd, saved, SEEK_SET);
    if (data >= 0)
        return qMax(pos, qint64(data));
    return error == ENXIO ? -1 : pos;
}

// Index of the first non-zero byte of p[0, n), n when all are zero.
size_t firstNonZero(const uint8_t *p, size_t n)
{
    static const uint8_t zeros[4096] = {};
    size_t i = 0;
    while (n - i >= sizeof zeros && std::memcmp(p + i, zeros, sizeof zeros) == 0)
        i += sizeof zeros;
    while (i < n && p[i] == 0)
        ++i;
    return i;
}

class Search
{
public:
    Search(QIODevice &device, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header)
        : m_device(device)
        , m_fileSize(fileSize)
        , m_oldLayout(header.usesOldUnitLayout())
        , m_headSize(m_oldLayout ? 7 : 9)
    {
    }

    int headSize() const { return m_headSize; }

    // Whether a whole unit that parses starts at pos. *end: the bytes there
    // end the data instead (the end marker, a zero length, the file's end).
    bool unitAt(qint64 pos, UnitHead &head, bool *end)
    {
        uint8_t bytes[MAX_UNIT_HEAD_SIZE] = {};
        const qint64 want = qMin<qint64>(sizeof bytes, m_fileSize - pos);
        if (want <= 0 || !m_device.seek(pos))
            return false;
        const qint64 got = m_device.read(reinterpret_cast<char *>(bytes), want);
        if (got < m_headSize) {
            if (end)
                *end = true;
            return false;
        }
        switch (parseUnitHead(bytes, sizeof bytes, m_oldLayout, head)) {
        case UnitHeadResult::Ok: break;
        case UnitHeadResult::End:
            if (end)
                *end = true;
            return false;
        case UnitHeadResult::Bad: return false;
        }
        if (pos + qint64(head.len) > m_fileSize)
            return false;
        return m_oldLayout || parseDataUnitHead(m_unit, bytes, size_t(got), head.len) >= 0;
    }

    // A unit at pos that the units after it confirm.
    bool chains(qint64 pos)
    {
        UnitHead unit;
        if (!unitAt(pos, unit, nullptr))
            return false;
        qint64 next = pos + qint64(unit.len);
        qint64 time = unit.unitTime;
        for (int k = 0; k < FOLLOWERS; ++k) {
            if (next == m_fileSize)
                return true;
            UnitHead follower;
            bool end = false;
            if (!unitAt(next, follower, &end))
                return end;
            if (qAbs(qint64(follower.unitTime) - time) > NEARBY_MS)
                return false;
            time = follower.unitTime;
            next += qint64(follower.len);
        }
        return true;
    }

private:
    QIODevice &m_device;
    const qint64 m_fileSize;
    const bool m_oldLayout;
    const int m_headSize;
    VORNE::REPLY_DATA m_unit;
};

} // namespace

qint64 findNextUnit(QIODevice &device, qint64 from, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                    UnitKind kind, const std::atomic<bool> *cancel, qint64 until)
{
    if (until < 0 || until > fileSize)
        until = fileSize;
    if (from < 0 || fileSize <= 0 || from >= until)
        return -1;
    Search search(device, fileSize, header);
    const bool oldLayout = header.usesOldUnitLayout();
    const int headSize = search.headSize();
    const uint32_t minLength = oldLayout ? MIN_OLD_UNIT_SIZE : MIN_UNIT_SIZE;
    const int flagsAt = oldLayout ? 2 : 4;
    const int video = header.video.streamNumber & 0x0F;
    const int audio = header.audio.streamNumber & 0x0F;

    // Kept from call to call: a search in slices would otherwise map, zero
    // and unmap a fresh megabyte for each one.
    thread_local std::vector<uint8_t> window;
    window.resize(size_t(qMin<qint64>(WINDOW, qMin<qint64>(fileSize, until + headSize) - from)));
    qint64 start = from;
    while (start + headSize <= fileSize && start < until) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return -1;
        const qint64 data = nextData(device, start);
        if (data < 0)
            return -1;
        if (data > start) {
            start = data;
            continue;
        }
        const qint64 want = qMin<qint64>(qint64(window.size()), qMin<qint64>(fileSize, until + headSize) - start);
        if (!device.seek(start))
            return -1;
        const qint64 got = device.read(reinterpret_cast<char *>(window.data()), want);
        if (got < headSize)
            return -1;
        const qint64 last = got - headSize;
        const qint64 end = qMin(last, until - 1 - start);
        for (qint64 i = 0; i <= end; ++i) {
            const uint8_t *p = window.data() + i;
            // A zero-filled stretch holds no unit: a length begins at most
            // one byte (two in the 4-byte layout) before its end.
            if (p[0] == 0 && p[1] == 0) {
                const qint64 zeroEnd = i + qint64(firstNonZero(p, size_t(got - i)));
                const qint64 candidate = zeroEnd - (oldLayout ? 1 : 2);
                if (candidate > i) {
                    i = candidate - 1;
                    continue;
                }
            }
            const uint32_t length = oldLayout ? uint32_t(p[0]) | uint32_t(p[1]) << 8
                                              : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                                    | uint32_t(p[3]) << 24;
            if (length < minLength || length > MAX_UNIT_SIZE || start + i + qint64(length) > fileSize)
                continue;
            const uint8_t flags = p[flagsAt];
            const int stream = flags & 0x0F;
            const bool wanted = kind == UnitKind::VideoKeyFrame ? stream == video && (flags & 0x80) != 0
                                                                : stream == video || stream == audio;
            if (wanted && search.chains(start + i))
                return start + i;
        }
        start += last + 1;
    }
    return -1;
}

qint64 unitRunningPast(QIODevice &device, qint64 from, qint64 end, qint64 fileSize,
                       const VORNE_STRUCTURE::HEADERUNIT &header, const std::atomic<bool> *cancel)
{
    const qint64 inner = findNextUnit(device, from, fileSize, header, UnitKind::Any, cancel, end);
    if (inner < 0)
        return -1;
    // Only units that go on past the end: a unit followed by zeros (its
    // length sound) ends where it says.
    const bool oldLayout = header.usesOldUnitLayout();
    qint64 pos = inner;
    for (int k = 0; k < 256 && pos < fileSize; ++k) {
        uint8_t bytes[9] = {};
        UnitHead head;
        if (!device.seek(pos) || device.read(reinterpret_cast<char *>(bytes), sizeof bytes) < (oldLayout ? 7 : 9)
            || parseUnitHead(bytes, sizeof bytes, oldLayout, head) != UnitHeadResult::Ok
            || pos + qint64(head.len) > fileSize)
            return -1;
        if (pos > end)
            return inner;
        pos += qint64(head.len);
        if (pos == fileSize)
            return inner;
    }
    return -1;
}

qint64 findUnitBetween(QIODevice &device, qint64 from, qint64 to, qint64 fileSize,
                       const VORNE_STRUCTURE::HEADERUNIT &header, qint64 minTime, qint64 maxTime)
{
    to = qMin(to, fileSize);
    if (from < 0 || from >= to || minTime > maxTime)
        return -1;
    Search search(device, fileSize, header);
    const bool oldLayout = header.usesOldUnitLayout();
    const int headSize = search.headSize();
    const int video = header.video.streamNumber & 0x0F;
    const int audio = header.audio.streamNumber & 0x0F;
    const qint64 want = qMin<qint64>(to - from, WINDOW);
    std::vector<uint8_t> bytes(size_t(want), 0);
    if (!device.seek(from) || device.read(reinterpret_cast<char *>(bytes.data()), want) != want)
        return -1;
    for (qint64 i = 0; i + headSize <= want; ++i) {
        const uint8_t *p = bytes.data() + i;
        const uint32_t length = oldLayout ? uint32_t(p[0]) | uint32_t(p[1]) << 8
                                          : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                                | uint32_t(p[3]) << 24;
        const int at = oldLayout ? 2 : 4;
        const int stream = p[at] & 0x0F;
        const qint64 time = qint64(uint32_t(p[at + 1]) | uint32_t(p[at + 2]) << 8 | uint32_t(p[at + 3]) << 16
                                   | uint32_t(p[at + 4]) << 24);
        if (length < (oldLayout ? MIN_OLD_UNIT_SIZE : MIN_UNIT_SIZE) || from + i + qint64(length) > to
            || (stream != video && stream != audio) || time < minTime || time > maxTime)
            continue;
        UnitHead head;
        if (search.unitAt(from + i, head, nullptr))
            return from + i;
    }
    return -1;
}

bool goesOnAfterMarker(QIODevice &device, qint64 pos, const VORNE_STRUCTURE::HEADERUNIT &header,
                       qint64 lastUnitTime)
{
    constexpr qint64 SLACK_MS = 500;
    if (lastUnitTime < 0)
        return true;
    uint8_t bytes[9] = {};
    if (!device.seek(pos) || device.read(reinterpret_cast<char *>(bytes), sizeof bytes) < 7)
        return false;
    UnitHead head;
    return parseUnitHead(bytes, sizeof bytes, header.usesOldUnitLayout(), head) == UnitHeadResult::Ok
           && qint64(head.unitTime) + SLACK_MS >= lastUnitTime;
}

} // namespace recformat
