/*
 * Checks side files on one worker thread and replaces those that contradict their recordings.
 * Callers queue asks in m_waiting, and run() takes them one at a time, handing each to look() or,
 * when the caller supplied a remake function, to lookAtFile(). Both take a snapshot of the file's
 * bytes, check it, make new content, and compare with the snapshot again under
 * sideFileReplaceMutex() before replacing. m_mutex guards the queue and the sets but is not held
 * during file work or while signals are sent.
 */
#include "TableMender.h"

#include "RecordFormat.h"
#include "SideFiles.h"
#include "TableCheck.h"
#include "TimeTable.h"
#include "TimeTableBuild.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The side file's bytes, empty when it cannot be read.
QByteArray sideBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(recformat::MAX_SIDE_FILE_SIZE + 1);
}

} // namespace

TableMender &TableMender::instance()
{
    static TableMender mender;
    return mender;
}

TableMender::TableMender()
{
    m_writable = [](const QString &path) {
        const QFileInfo info(path);
        // The folder counts too, since a replacement is a new file created beside the old one and
        // renamed over it.
        return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    };
}

TableMender::~TableMender()
{
    shutdown();
}

void TableMender::setWritableCheck(std::function<bool(const QString &path)> check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writable = std::move(check);
}

void TableMender::mend(const QString &ssfPath, Side side)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_ended and the empty path are tested before the insert, so a refused ask leaves nothing
    // behind in m_asked; insert() gives false for a path already there.
    if (m_ended || ssfPath.isEmpty() || !m_asked.insert(ssfPath).second)
        return;
    m_waiting.push_back({ssfPath, side, QString(), Remake()});
    // Started with the first ask: a program that never meets a lying table
    // has no thread for it.
    if (!m_worker.joinable())
        m_worker = std::thread([this] { run(); });
    // The worker and callers of waitIdle() sleep on the same condition; notify_one could wake one
    // of the latter and leave the ask lying.
    m_changed.notify_all();
}

void TableMender::mendFile(const QString &sidePath, const QString &named, Remake remake)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty remake is refused because run() takes it as the mark of an ask from mend(), and
    // would treat sidePath as a recording.
    if (m_ended || sidePath.isEmpty() || !remake || !m_asked.insert(sidePath).second)
        return;
    m_waiting.push_back({sidePath, Side::TimeTable, named, std::move(remake)});
    if (!m_worker.joinable())
        m_worker = std::thread([this] { run(); });
    m_changed.notify_all();
}

bool TableMender::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: run() removes an ask before it works on it, and m_busy covers
    // that time.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_ended || (m_waiting.empty() && !m_busy); });
}

void TableMender::shutdown()
{
    {
        // The lock ends before the join, because the worker needs m_mutex to wake and leave run().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_stop = true;
        m_waiting.clear();
        m_changed.notify_all();
    }
    // Signals are sent from the worker, so a directly connected slot may get here on that thread,
    // which cannot join itself. After a join the thread is no longer joinable, so a second call
    // passes by.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void TableMender::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ended || !m_waiting.empty(); });
        if (m_ended)
            break;
        const Ask ask = m_waiting.front();
        m_waiting.pop_front();
        m_busy = true;
        // look() and lookAtFile() lock m_mutex themselves, and it is not recursive; other threads
        // can also go on asking meanwhile.
        lock.unlock();
        if (ask.remake)
            lookAtFile(ask.path, ask.named, ask.remake);
        else
            look(ask.path, ask.side);
        lock.lock();
        // Erased only after the work, so the path can be asked for again from here on but not
        // while it is looked at.
        m_asked.erase(ask.path);
        m_busy = false;
        m_changed.notify_all();
    }
    m_busy = false;
    m_changed.notify_all();
}

void TableMender::look(const QString &ssfPath, Side side)
{
    const bool index = side == Side::IndexFile;
    const QString sidePath = sidefiles::findSideFile(ssfPath, index ? QStringLiteral(".idx") : QStringLiteral(".ttx"));
    if (sidePath.isEmpty())
        return;
    std::function<bool(const QString &)> writable;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        writable = m_writable;
    }
    const bool canWrite = !writable || writable(sidePath);
    if (!canWrite && toldForSession(sidePath))
        return;
    // The file as it is now, entry by entry: another reader, or the listing,
    // may have made it again since the reader read it.
    const QByteArray checked = sideBytes(sidePath);
    const QString problem = index ? recformat::indexFileProblemEveryEntry(sidePath, ssfPath, &m_stop)
                                  : recformat::timeTableProblemEveryEntry(sidePath, ssfPath, &m_stop);
    // After a stop the check may have ended early, so its result is not acted on.
    if (problem.isEmpty() || m_stop)
        return;
    if (!canWrite) {
        tellCorrectedForSession(sidePath, QFileInfo(ssfPath).fileName(), problem);
        return;
    }

    QFile file(ssfPath);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !recformat::readHeaderUnit(file, header))
        return;
    const qint64 size = file.size();
    VORNE_STRUCTURE::VORNE_IDXFILE madeIndex;
    VORNE_STRUCTURE::ORVA_TTXFILE madeTable;
    if (index) {
        if (!recformat::indexFromRecording(file, size, header, madeIndex, &m_stop))
            return;
    } else {
        ttxbuild::fillHead(header, true, madeTable);
        if (ttxbuild::scanUnits(file, size, header, madeTable, &m_stop) != ttxbuild::ScanResult::Ok)
            return;
    }
    QString keptAs;
    bool remade = false;
    {
        // Only the file that was found lying is replaced: one the listing
        // made meanwhile stays.
        std::lock_guard<std::mutex> lock(recformat::sideFileReplaceMutex());
        // shutdown() or another replacer may have come in since the snapshot; equal bytes mean the
        // problem found above still applies.
        if (m_stop || sideBytes(sidePath) != checked)
            return;
        remade = index ? recformat::replaceIndexFile(sidePath, madeIndex, &keptAs)
                       : recformat::replaceTimeTable(sidePath, madeTable, &keptAs);
    }
    // Refused where it looked writable (read-only media, another owner).
    if (!remade) {
        tellCorrectedForSession(sidePath, QFileInfo(ssfPath).fileName(), problem);
        return;
    }
    if (keptAs.isEmpty())
        return;
    qWarning("%s: %s; made again from the recording, the old one kept as %s", qUtf8Printable(sidePath),
             qUtf8Printable(problem), qUtf8Printable(keptAs));
    // No mutex is held here, so a directly connected slot may call mend() again.
    emit tableRemade(QFileInfo(ssfPath).fileName(), QFileInfo(keptAs).fileName());
}

void TableMender::lookAtFile(const QString &sidePath, const QString &named, const Remake &remake)
{
    std::function<bool(const QString &)> writable;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        writable = m_writable;
    }
    if (!QFileInfo(sidePath).isFile())
        return;
    const bool canWrite = !writable || writable(sidePath);
    if (!canWrite && toldForSession(sidePath))
        return;
    const QByteArray checked = sideBytes(sidePath);
    QByteArray made;
    QString problem;
    // remake gets no stop flag, hence the test of m_stop on both sides of it; an empty result
    // counts as nothing to replace.
    if (m_stop || !remake(checked, made, problem) || made.isEmpty() || m_stop)
        return;
    // remake runs even for an unwritable file, since only it can tell whether the file lies and
    // why.
    if (!canWrite) {
        tellCorrectedForSession(sidePath, named, problem);
        return;
    }
    QString keptAs;
    bool remade = false;
    {
        std::lock_guard<std::mutex> lock(recformat::sideFileReplaceMutex());
        if (m_stop || sideBytes(sidePath) != checked)
            return;
        remade = recformat::replaceSideFileWith(sidePath, made, &keptAs);
    }
    if (!remade) {
        tellCorrectedForSession(sidePath, named, problem);
        return;
    }
    if (keptAs.isEmpty())
        return;
    qWarning("%s: %s; made again from the recordings, the old one kept as %s", qUtf8Printable(sidePath),
             qUtf8Printable(problem), qUtf8Printable(keptAs));
    emit tableRemade(named, QFileInfo(keptAs).fileName());
}

bool TableMender::toldForSession(const QString &sidePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_toldForSession.count(sidePath) != 0;
}

void TableMender::tellCorrectedForSession(const QString &sidePath, const QString &named, const QString &problem)
{
    {
        // Test and mark are one step under the lock, so of two threads naming the same file one
        // goes on; the block ends the lock before the signal is sent.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_toldForSession.insert(sidePath).second)
            return;
    }
    qWarning("%s: %s; it cannot be written: corrected in memory for this session", qUtf8Printable(sidePath),
             qUtf8Printable(problem));
    emit tableCorrectedForSession(named, QFileInfo(sidePath).fileName());
}
