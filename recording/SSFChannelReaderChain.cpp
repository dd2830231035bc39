// Which recordings of a channel are chained. Two files that cover the same
// time (a copy under another name, a recording kept twice, one file's
// stretch written again into another) would play that time twice: the
// channel would go back in time at the second one, on the screen and in an
// export. Only one file plays a time; the others are left out.

#include "SSFChannelReader.h"

#include "FileLeftOut.h"
#include "MediaSourceCodes.h"

#include <QFileInfo>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time_types.hpp>

QVector<SSFChannelReader::LeftOut> SSFChannelReader::leaveOutOverlaps(const QString &preferred)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    computeKeys();
    const QString own = preferred.isEmpty() ? QString() : QFileInfo(preferred).absoluteFilePath();
    int named = -1;
    for (int i = 0; i < m_files.size() && named < 0 && !own.isEmpty(); ++i)
        if (QFileInfo(m_files[i].path).absoluteFilePath() == own)
            named = i;
    // Files without both ends cannot be placed: they stay as they are.
    const auto placed = [](const FileItem &f) {
        return !f.start.is_special() && !f.end.is_special() && !(f.end < f.start);
    };
    // Entries carry whole seconds and a file plays on past its last key
    // frame: its last entry's time is the least it covers, and a file of
    // one entry still covers that second. Consecutive files, each starting
    // at or after the one before it ends, never overlap by this measure.
    const auto until = [](const FileItem &f) {
        return f.start < f.end ? f.end : f.start + boost::posix_time::seconds(1);
    };
    const auto overlap = [&](const FileItem &a, const FileItem &b) {
        return a.start < until(b) && b.start < until(a);
    };

    // Chosen first: the file the open names, then by start, of files that
    // start together the one that reaches furthest, then the shorter name (a
    // copy's name adds to the original's), then the list's order.
    if (named >= 0 && !placed(m_files[named]))
        named = -1;
    QVector<int> order;
    for (int i = 0; i < m_files.size(); ++i)
        if (placed(m_files[i]) && i != named)
            order.append(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const FileItem &x = m_files[a];
        const FileItem &y = m_files[b];
        if (x.start != y.start)
            return x.start < y.start;
        if (x.end != y.end)
            return y.end < x.end;
        return QFileInfo(x.path).fileName().size() < QFileInfo(y.path).fileName().size();
    });

    QVector<LeftOut> leftOut;
    QVector<bool> drop(m_files.size(), false);
    int reach = -1;   // of the files kept in start order, the one that covers the latest time
    for (const int i : qAsConst(order)) {
        const FileItem &f = m_files[i];
        // Kept in start order: f overlaps one of them exactly when it starts
        // before the furthest of them ends.
        int holder = -1;
        if (named >= 0 && overlap(f, m_files[named]))
            holder = named;
        else if (reach >= 0 && f.start < until(m_files[reach]))
            holder = reach;
        if (holder >= 0) {
            drop[i] = true;
            leftOut.append(LeftOut{f.path, m_files[holder].path});
            continue;
        }
        if (reach < 0 || until(m_files[reach]) < until(f))
            reach = i;
    }
    if (leftOut.isEmpty())
        return leftOut;

    const QString current =
        (m_currentIndex >= 0 && m_currentIndex < m_files.size()) ? m_files[m_currentIndex].path : QString();
    m_currentIndex = -1;
    QVector<FileItem> kept;
    for (int i = 0; i < m_files.size(); ++i)
        if (!drop[i])
            kept.append(m_files[i]);
    m_files = kept;
    if (!current.isEmpty()) {
        for (int i = 0; i < m_files.size(); ++i)
            if (m_files[i].path == current)
                m_currentIndex = i;
    }
    return leftOut;
}

// A copy that overlaps the end of the file before it by less than that
// file's last key-frame interval is not seen from the side files alone:
// the units read tell it as the channel goes from one file to the next, in
// either direction (in reverse the floor is the earliest time played).
SSFChannelReader::ChainFloor SSFChannelReader::leaveForNextFile()
{
    ChainFloor floor;
    if ((m_direction != Forward && m_direction != Reverse) || m_currentIndex < 0 || m_currentIndex >= m_files.size())
        return floor;
    const bool reverse = m_direction == Reverse;
    const QString path = m_files[m_currentIndex].path;
    if (m_chainFloor.passed && !m_toldLeftOut.contains(path)) {
        // Nothing of it came after the file before it.
        m_toldLeftOut.append(path);
        qWarning("Ch.%d: %s left out: %s plays its time", channel + 1, qUtf8Printable(path),
                 qUtf8Printable(m_chainFloor.from));
        reportStatus(SOURCE_STATUS_FILE_LEFT_OUT, FileLeftOut{path, m_chainFloor.from}.toText(),
                     quint64(1) << (channel % 64));
    }
    if (!m_chainFloor.time.is_special()) {
        floor.time = m_chainFloor.time;
        floor.from = m_chainFloor.from;
    }
    if (!m_currentTime.is_special()
        && (floor.time.is_special() || (reverse ? m_currentTime < floor.time : floor.time < m_currentTime))) {
        floor.time = m_currentTime;
        floor.from = path;
    }
    return floor;
}

bool SSFChannelReader::passOverAtChain()
{
    if (m_chainFloor.time.is_special() || m_currentVideo == nullptr || m_currentTime.is_special())
        return false;
    const bool reverse = m_direction == Reverse;
    const bool played = reverse ? !(m_currentTime < m_chainFloor.time) : !(m_chainFloor.time < m_currentTime);
    // Forward, a picture after the floor needs its key frame, passed over
    // when the file's first units were.
    if (played || (!reverse && m_chainFloor.passed && m_currentVideo->isKeyFrame == 0)) {
        m_chainFloor.passed = true;
        deleteVideo();
        return true;
    }
    m_chainFloor = ChainFloor();
    return false;
}
