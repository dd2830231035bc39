// An entry of a side file is believed where it is used: the whole-table
// checks at its reading look at a sample only, and one entry that points
// astray would start a seek on the wrong picture (or on no key frame).

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"

#include "TableMender.h"
#include "UnitSearch.h"

#include <QFile>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

// A key frame may lie this much before its entry's time (an index's times
// run a little ahead of the units'), as the table checks allow.
constexpr qint64 EARLY_MS = 250;

struct HeadAt {
    bool read = false;      // the head's bytes could be read
    bool whole = false;     // a unit whose head parses and that ends in the file
    bool key = false;       // a video key frame
    qint64 unitTime = 0;
    qint64 length = 0;
};

HeadAt headAt(QFile &file, qint64 at, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header)
{
    HeadAt h;
    const bool oldLayout = header.usesOldUnitLayout();
    const qint64 need = oldLayout ? 7 : 9;
    uint8_t bytes[9] = {};
    if (at < header.dataOffset() || at + need > size) {
        h.read = true;
        return h;
    }
    if (!file.seek(at) || file.read(reinterpret_cast<char *>(bytes), sizeof bytes) < need)
        return h;
    h.read = true;
    recformat::UnitHead head;
    if (recformat::parseUnitHead(bytes, sizeof bytes, oldLayout, head) != recformat::UnitHeadResult::Ok
        || at + qint64(head.len) > size)
        return h;
    h.whole = true;
    h.key = (head.flags & 0x0F) == (header.video.streamNumber & 0x0F) && (head.flags & 0x80) != 0;
    h.unitTime = head.unitTime;
    h.length = head.len;
    return h;
}

} // namespace

qint64 SSFChannelReader::checkedEntryOffset(int index, const Time &target)
{
    if (index < 0 || index >= m_entries.size())
        return -1;
    const Entry entry = m_entries[index];
    const auto fileLock = m_file.hold();
    QFile *file = m_file.handle();
    if (file == nullptr)
        return entry.offset;
    const qint64 size = file->size();
    // Times as unit times of the open file; -1 when the file's start is no
    // date (only a key frame is asked for then).
    recformat::ClockTime startClock;
    const bool timed = recformat::unitClockTime(m_header.file, 0, startClock);
    const auto unitTimeOf = [&](const Time &t) -> qint64 {
        if (!timed || t.is_special())
            return -1;
        return (t - channelreader::fromClock(startClock)).total_milliseconds();
    };
    // Times of a time table are whole seconds; an index's carry milliseconds.
    const qint64 late = recorderLayout() ? EARLY_MS + 1 : 1000;
    const auto holds = [&](const Entry &e, const HeadAt &h) {
        const qint64 want = unitTimeOf(e.time);
        return h.whole && h.key && (want < 0 || (h.unitTime >= want - EARLY_MS && h.unitTime < want + late));
    };

    const HeadAt here = headAt(*file, entry.offset, size, m_header);
    // A read that fails is the storage's, not the table's: the reader's own
    // read of the unit stands there.
    if (!here.read || holds(entry, here))
        return entry.offset;

    // Without times nothing tells a lie from a key frame damaged in the
    // recording: the reader goes past the damage as ever.
    const qint64 entryTime = unitTimeOf(entry.time);
    if (entryTime < 0)
        return entry.offset;
    // The recording's own key frames, looked for from the nearest entry
    // before it that holds, else from the data's start: the first one of
    // the entry's time (its place from now on) and the last one at or
    // before the target (where the caller goes).
    qint64 from = m_header.dataOffset();
    // (A few only: a table that lies throughout is scanned from the start.)
    for (int i = index - 1; i >= 0 && i >= index - 8; --i) {
        const HeadAt h = headAt(*file, m_entries[i].offset, size, m_header);
        if (!h.read)
            return entry.offset;
        if (m_entries[i].offset < entry.offset && holds(m_entries[i], h)) {
            from = m_entries[i].offset;
            break;
        }
    }
    const qint64 entryLimit = entryTime + late;
    const qint64 targetTime = unitTimeOf(target);
    const qint64 targetLimit = targetTime < 0 ? entryLimit : targetTime + 1;
    qint64 own = -1, go = -1;
    qint64 pos = recformat::findNextUnit(*file, from, size, m_header, recformat::UnitKind::Any);
    while (pos >= 0 && pos < size) {
        const HeadAt h = headAt(*file, pos, size, m_header);
        if (!h.read)
            return entry.offset;
        if (!h.whole) {
            // Past damage to the next unit that chains on.
            pos = recformat::findNextUnit(*file, pos + 1, size, m_header, recformat::UnitKind::Any);
            continue;
        }
        if (h.key) {
            if (own < 0 && h.unitTime >= entryTime - EARLY_MS && h.unitTime < entryLimit)
                own = pos;
            if (h.unitTime < targetLimit)
                go = pos;
            if (h.unitTime >= entryLimit && h.unitTime >= targetLimit)
                break;
        }
        pos += h.length;
    }
    // No key frame of its time: the one it points at was damaged in the
    // recording, which is not the table's fault.
    if (own < 0 || own == entry.offset)
        return entry.offset;
    qWarning("%s: the %s points where its recording has no key frame of its time; its key frame is looked for "
             "in the recording",
             qUtf8Printable(m_file.path()), recorderLayout() ? "index file" : "time table");
    m_entries[index].offset = own;
    // The file itself is made again off this thread, and the user told.
    TableMender::instance().mend(m_file.path(),
                                 recorderLayout() ? TableMender::Side::IndexFile : TableMender::Side::TimeTable);
    return go < 0 || targetTime < 0 ? own : go;
}
