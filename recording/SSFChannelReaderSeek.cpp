// Positioning: the file and key frame a seek lands on, the play direction
// and speed, a file's start or end.

#include "SSFChannelReader.h"

#include "SpeedTable.h"

#include <boost/date_time/posix_time/posix_time.hpp>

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
    m_left = LeftFile();
    m_leftCut = false;
    m_passed.clear();
    m_passedChanged.clear();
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
                    m_file.seek(checkedEntryOffset(index, target));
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
        m_file.seek(checkedEntryOffset(m_entryIndex, inside ? target : Time(boost::posix_time::not_a_date_time)));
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
    readFileAgainFrom(false);
}

void SSFChannelReader::gotoFileEnd()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Nothing marks the end of a file without a table.
    if (m_file.handle() && m_entries.isEmpty())
        return;
    readFileAgainFrom(true);
}

void SSFChannelReader::readFileAgainFrom(bool lastEntry)
{
    if (m_file.handle())
        m_file.close();
    deleteVideo();
    if (!openCurrentFile() || m_stall.on)
        return;
    if (m_entries.isEmpty()) {
        // No table: the first unit of the file.
        m_entryIndex = -1;
        m_file.seek(m_header.dataOffset());
    } else {
        m_entryIndex = lastEntry ? m_entries.size() - 1 : 0;
        m_file.seek(m_entries[m_entryIndex].offset);
    }
    readNextUnit();
}
