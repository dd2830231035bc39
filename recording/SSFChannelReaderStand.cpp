// A channel's stand: reads that fail, a file that cannot be opened, a file
// or folder that has gone. The reader stands at the unit (or file) it could
// not read and is retried outside every lock by opening the file again; a
// recording that changed under the reader (cut short, removed, rewritten or
// replaced) is told for what it is.

#include "SSFChannelReader.h"

#include "MediaSourceCodes.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <boost/date_time/posix_time/posix_time.hpp>

using Time = SSFChannelReader::Time;

void SSFChannelReader::tellChangedFile()
{
    if (m_toldChange || !m_file.handle())
        return;
    const QString path = m_file.path();
    int code = 0;
    if (m_file.checkChanged()) {
        // Rewritten or replaced under its name: what it holds now is
        // another recording's, and none of it was given.
        code = SOURCE_STATUS_FILE_CHANGED;
    } else if (!QFileInfo::exists(path)) {
        // Gone with its folder or storage, it was still read whole (its
        // data stay readable while it is open): the next file stands until
        // the storage is back, and only what the channel cannot reach is
        // told.
        if (!goneFromItsFolder(path))
            return;
        // Read whole all the same: nothing of it was lost.
        code = SOURCE_STATUS_FILE_REMOVED_OPEN;
    } else if (m_file.replacedUnderItsName()) {
        // Another file under its name: the open one was read whole.
        code = SOURCE_STATUS_FILE_REPLACED_OPEN;
    } else {
        const qint64 size = m_file.currentSize();
        qint64 lastEntry = -1;
        for (const Entry &entry : m_entries)
            lastEntry = qMax(lastEntry, entry.offset);
        // Smaller than when it was opened, ending before what its side file
        // lists or inside a unit: the rest of the recording is gone. Unless
        // every byte it held when opened was read (played forward from what
        // was read ahead before the cut): then all of its pictures play.
        const bool readWhole = m_direction == Forward && !m_endsInsideUnit && size >= 0
                               && size < m_file.openedSize() && m_unitEnd >= m_file.openedSize();
        if (size >= 0 && (size < m_file.openedSize() || lastEntry >= size || m_endsInsideUnit))
            code = readWhole ? SOURCE_STATUS_FILE_CUT_AFTER_READ : SOURCE_STATUS_FILE_CUT_SHORT;
    }
    if (code == 0)
        return;
    m_toldChange = true;
    qWarning("Ch.%d: %s was %s while it played", channel + 1, qUtf8Printable(path),
             code == SOURCE_STATUS_FILE_REMOVED_OPEN    ? "removed"
             : code == SOURCE_STATUS_FILE_REPLACED_OPEN ? "replaced"
             : code == SOURCE_STATUS_FILE_CHANGED       ? "rewritten or replaced"
             : code == SOURCE_STATUS_FILE_CUT_AFTER_READ ? "cut short after it was read"
                                                        : "cut short");
    reportStatus(code, path.toUtf8(), quint64(1) << (channel % 64));
}

bool SSFChannelReader::cutSinceLeft(const LeftFile &left)
{
#ifdef Q_OS_UNIX
    // The same file under its name, smaller than it was read: another file
    // there now is not this recording's cut.
    struct stat st;
    if (::stat(QFile::encodeName(left.path).constData(), &st) != 0)
        return false;
    return quint64(st.st_dev) == left.device && quint64(st.st_ino) == left.inode && qint64(st.st_size) < left.size;
#else
    const QFileInfo file(left.path);
    return file.exists() && file.size() < left.size;
#endif
}

int SSFChannelReader::changeSinceLeft(const LeftFile &left)
{
    return cutSinceLeft(left)               ? SOURCE_STATUS_FILE_CUT_AFTER_READ
           : goneFromItsFolder(left.path) ? SOURCE_STATUS_FILE_REMOVED_OPEN
                                            : 0;
}

bool SSFChannelReader::findPassedChanged()
{
    std::vector<LeftFile> passed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_info.onlyNamedFile || m_passed.empty())
            return false;
        passed = m_passed;
    }
    // Outside the lock: the folders may take their time to answer.
    std::vector<std::pair<LeftFile, int>> found;
    for (const LeftFile &left : passed)
        if (const int code = changeSinceLeft(left))
            found.emplace_back(left, code);
    if (found.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    bool any = false;
    for (const auto &change : found) {
        // Gone from the list meanwhile: a seek, or opened again.
        const auto it = std::find_if(m_passed.begin(), m_passed.end(), [&](const LeftFile &left) {
            return left.serial == change.first.serial && left.path == change.first.path;
        });
        if (it == m_passed.end())
            continue;
        m_passed.erase(it);
        m_passedChanged.push_back(change);
        any = true;
    }
    return any;
}

bool SSFChannelReader::findRemovedWhileOpen()
{
    // Files left for the next one are told whatever the open file is.
    const bool passed = findPassedChanged();
    QString path;
    quint64 serial = 0;
    LeftFile left;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A conversion reads its one file to the end and tells it there; a
        // stand has its own word.
        if (m_info.onlyNamedFile || m_toldChange || m_stall.on)
            return passed;
        if (!m_file.handle() && !m_left.path.isEmpty() && !m_leftCut)
            left = m_left;
        else if (!m_file.handle() || m_removedOpen == m_openSerial)
            return passed;
        path = m_file.path();
        serial = m_openSerial;
    }
    if (!left.path.isEmpty()) {
        // Read to its end before it was cut or removed: the channel still
        // plays what it read, and what became of it is told now rather
        // than never, with a word of its own: nothing of it was lost.
        const int code = changeSinceLeft(left);
        if (code == 0)
            return passed;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_file.handle() || m_toldChange || m_left.serial != left.serial || m_left.path != left.path)
            return passed;
        m_leftCut = true;
        m_leftCode = code;
        return true;
    }
    // Outside the lock: the folder may take its time to answer.
    int code = 0;
    if (goneFromItsFolder(path))
        code = SOURCE_STATUS_FILE_REMOVED_OPEN;
    else if (m_file.replacedUnderItsName())
        code = SOURCE_STATUS_FILE_REPLACED_OPEN;
    if (code == 0)
        return passed;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (serial != m_openSerial || m_toldChange || !m_file.handle())
        return passed;
    m_removedOpen = serial;
    m_removedOpenCode = code;
    return true;
}

void SSFChannelReader::tellRemovedWhileOpen()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto &change : m_passedChanged) {
        qWarning("Ch.%d: %s was %s after it was read whole", channel + 1, qUtf8Printable(change.first.path),
                 change.second == SOURCE_STATUS_FILE_REMOVED_OPEN ? "removed" : "cut short");
        reportStatus(change.second, change.first.path.toUtf8(), quint64(1) << (channel % 64));
    }
    m_passedChanged.clear();
    if (m_leftCut) {
        m_leftCut = false;
        if (m_file.handle() || m_toldChange || m_left.path.isEmpty())
            return;
        m_toldChange = true;
        const QString path = m_left.path;
        m_left = LeftFile();
        qWarning("Ch.%d: %s was %s while it played: playing what was read of it", channel + 1,
                 qUtf8Printable(path), m_leftCode == SOURCE_STATUS_FILE_REMOVED_OPEN ? "removed" : "cut short");
        reportStatus(m_leftCode, path.toUtf8(), quint64(1) << (channel % 64));
        return;
    }
    if (m_removedOpen != m_openSerial || m_toldChange || !m_file.handle())
        return;
    // Its data stay readable while it is open: the channel plays them to
    // their end, which is then not told again.
    m_toldChange = true;
    const QString path = m_file.path();
    qWarning("Ch.%d: %s was %s while it played: playing what it still holds", channel + 1, qUtf8Printable(path),
             m_removedOpenCode == SOURCE_STATUS_FILE_REPLACED_OPEN ? "replaced" : "removed");
    reportStatus(m_removedOpenCode, path.toUtf8(), quint64(1) << (channel % 64));
}

void SSFChannelReader::waitOutside()
{
    m_waitOutside = true;
    m_file.setWaitOnError(false);
}

bool SSFChannelReader::goneFromItsFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    // The folder answers (it lists something) and its answer does not hold
    // the name: a name it still lists (a link to storage that is away, an
    // entry that cannot be looked at) cannot be read, it was not removed.
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    if (!folder.exists())
        return false;
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return !names.isEmpty() && !names.contains(file.fileName());
}

void SSFChannelReader::beginStall(bool atOpen, bool unopened)
{
    const auto now = std::chrono::steady_clock::now();
    m_stall = Stall();
    m_stall.on = true;
    m_stall.atOpen = atOpen;
    m_stall.unopened = unopened;
    if (unopened)
        m_stall.gone = goneFromItsFolder(m_file.path());
    if (atOpen) {
        m_stall.goOn = m_seekTarget;
        m_stall.lastWhenPast = m_seekLastWhenPast;
    }
    m_stall.serial = ++m_stallSerial;
    m_stall.since = now;
    if (m_waitOutside) {
        // The wait a passing stall deserves is the retries', outside the
        // locks; the stand is told when it outlasts it (tellStall).
        m_stall.nextTry = now + std::chrono::milliseconds(SSFile::READ_RETRY_STEP_MS);
        return;
    }
    reportStall();
}

void SSFChannelReader::reportStall()
{
    m_stall.told = true;
    m_stall.nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(STALL_RETRY_MS);
    const QString path = m_file.path();
    if (m_stall.gone) {
        qWarning("Ch.%d: %s was removed: looking for it again every %d ms", channel + 1, qUtf8Printable(path),
                 STALL_RETRY_MS);
        reportStatus(SOURCE_STATUS_FILE_REMOVED, path.toUtf8(), quint64(1) << (channel % 64));
        return;
    }
    qWarning("Ch.%d: %s%s cannot be %s: trying again every %d ms", channel + 1,
             m_stall.atOpen && !m_stall.unopened ? "the header of " : "", qUtf8Printable(path),
             m_stall.unopened ? "opened" : "read", STALL_RETRY_MS);
    reportStatus(SOURCE_STATUS_FILE_UNREADABLE, path.toUtf8(), quint64(1) << (channel % 64));
}

void SSFChannelReader::tellStall()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_stall.on || m_stall.told || m_stall.readable
        || std::chrono::steady_clock::now() - m_stall.since < std::chrono::milliseconds(SSFile::READ_RETRY_MS))
        return;
    reportStall();
}

bool SSFChannelReader::isStalled()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_stall.on;
}

bool SSFChannelReader::retryStalled()
{
    quint64 serial;
    bool unopened = false;
    bool told = false;
    QString path;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_stall.on)
            return false;
        if (m_stall.readable)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now < m_stall.nextTry)
            return false;
        m_stall.nextTry =
            now + std::chrono::milliseconds(m_stall.told ? STALL_RETRY_MS : SSFile::READ_RETRY_STEP_MS);
        serial = m_stall.serial;
        unopened = m_stall.unopened;
        told = m_stall.told;
        if (unopened || told)
            path = m_file.path();
    }
    // Without the reader's lock: a control call that repositions the reader
    // does not wait for a read that may hang.
    bool gone = false;
    bool readable = false;
    if (unopened) {
        readable = m_file.opensAgain(path);
        gone = !readable && goneFromItsFolder(path);
    } else {
        // A stand that lasted is retried on the path, not only on the handle
        // that failed: it can stay dead after the storage came back. A
        // passing one reads the same handle again, every few milliseconds.
        readable = m_file.readsAgain() || (told && m_file.reopens());
        gone = !readable && told && goneFromItsFolder(path);
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_stall.on || m_stall.serial != serial)
        return false;
    m_stall.readable = readable;
    if (unopened)
        m_stall.gone = gone;
    else
        m_stall.left = gone;
    return readable;
}

bool SSFChannelReader::passedBy(int yyyymmdd, int hhmmss)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_stall.on || !(m_stall.unopened || m_stall.left))
        return false;
    if (m_stall.readable)
        return true;
    const Time page = makeTime(yyyymmdd, hhmmss);
    if (page.is_special() || m_currentIndex < 0 || m_currentIndex >= m_files.size())
        return false;
    const FileItem &file = m_files[m_currentIndex];
    // Whole seconds: the page's second after the file's last key frame.
    const bool past = m_direction == Forward ? !file.end.is_special() && file.end < page
                      : m_direction == Reverse ? !file.start.is_special() && page < file.start
                                               : false;
    if (!past)
        return false;
    m_stall.readable = true;
    m_stall.passed = true;
    return true;
}

void SSFChannelReader::showFrom(const Time &page)
{
    m_showFrom = page;
    // The packet the repositioning read already.
    if (m_currentVideo && !page.is_special()) {
        const auto day = page.date();
        const auto clock = page.time_of_day();
        m_currentVideo->showFromDate = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
        m_currentVideo->showFromTime = int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds());
        m_showFrom = Time(boost::posix_time::not_a_date_time);
    }
}

void SSFChannelReader::resumeAt(int yyyymmdd, int hhmmss)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_stall.on || !m_stall.readable)
        return;
    const QString path = m_file.path();
    // The page went past a file that did not come back: it is told gone
    // (once), and the channel joins the page in the file after it.
    if (m_stall.passed) {
        // Missing from a folder that answers when play reached it and still
        // when play went past it: removed, whatever was told while the
        // channel waited for it. A folder or storage that does not answer
        // removed nothing: that file cannot be read.
        const bool missing = goneFromItsFolder(path);
        if (missing && !(m_stall.told && m_stall.gone)) {
            m_stall.gone = true;
            reportStall();
        } else if (!missing && !m_stall.told) {
            m_stall.gone = false;
            reportStall();
        }
        m_stall = Stall();
        seekToTime(yyyymmdd, hhmmss);
        showFrom(makeTime(yyyymmdd, hhmmss));
        return;
    }
    const Stall stall = m_stall;
    m_stall = Stall();
    if (stall.told) {
        qWarning("Ch.%d: %s can be read again", channel + 1, qUtf8Printable(path));
        reportStatus(SOURCE_STATUS_FILE_READABLE, path.toUtf8(), quint64(1) << (channel % 64));
    }
    const bool moving = m_direction != Paused;
    const Time page = makeTime(yyyymmdd, hhmmss);
    // Only a stand that was given up on misses what the receiver played
    // meanwhile; a passing one goes on where it stood.
    bool atPage = stall.told && yyyymmdd != 0 && moving && !page.is_special();
    if (atPage && stall.atOpen) {
        // Standing at a file's opening, the channel had come as far as the
        // file: a page not yet there would take it back into the last one.
        Time entry = stall.goOn;
        if (entry.is_special() && m_currentIndex >= 0 && m_currentIndex < m_files.size())
            entry = m_direction == Reverse ? m_files[m_currentIndex].end : m_files[m_currentIndex].start;
        if (!entry.is_special() && (m_direction == Reverse ? entry < page : page < entry))
            atPage = false;
    } else if (atPage && !m_currentTime.is_special()) {
        // The reader runs ahead of the page: a page not yet where it stood
        // would take it back over pictures already handed on.
        if (m_direction == Reverse ? !(page < m_currentTime) : !(m_currentTime < page))
            atPage = false;
    }
    if (atPage) {
        seekToTime(yyyymmdd, hhmmss);
        showFrom(page);
    } else if (stall.atOpen && !stall.goOn.is_special() && moving) {
        const auto day = stall.goOn.date();
        const auto clock = stall.goOn.time_of_day();
        seekToTime(int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day()),
                   int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds()),
                   stall.lastWhenPast);
    } else if (stall.atOpen) {
        reopenCurrentFile();
    } else {
        readNextUnit();
    }
}

void SSFChannelReader::reopenCurrentFile()
{
    deleteVideo();
    m_file.close();
    if (!openCurrentFile()) {
        m_file.close();
        m_currentTime = Time(boost::posix_time::not_a_date_time);
        return;
    }
    readNextUnit();
}

bool SSFChannelReader::keepOwnHead()
{
    // The header and the head of the first unit after it: what this file is.
    constexpr qint64 FIRST_DATA = 256;
    if (m_file.keepHead(qint64(m_header.dataOffset()) + FIRST_DATA))
        return true;
    tellChangedFile();
    const QString path = m_file.path();
    m_file.close();
    reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
    return false;
}
