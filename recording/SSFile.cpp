/*
 * Reads one recording through an unbuffered handle and a buffer of its own, so that small units
 * cost few system calls. m_filePos is where the next system read begins, and m_start to m_end are
 * bytes already fetched but not yet given out, so the caller stands at m_filePos minus the
 * buffered count. A read drains the buffer, then goes through readFile() and systemRead(); errors
 * pass through retryAfterError(), and stillOwn() is asked before new bytes count. The mutex is
 * recursive because the locked public methods call one another.
 */
#include "SSFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

SSFile::SSFile() = default;

SSFile::~SSFile()
{
    close();
}

bool SSFile::open(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    close();
    m_path = path;
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: this class does its own buffering.
    if (!systemOpen(*file))
        return false;
    m_file = std::move(file);
    // Kept beside m_file for the positioned reads and fstat; whoever exchanges m_file must set it
    // again.
    m_fd = m_file->handle();
    m_open = true;
    m_openedSize = m_file->size();
    m_failing = false;
    m_gaveUp = false;
    m_identity.opened(path, m_fd);
    m_changed = false;
    // Lets reopens() notice that the file was closed or opened while it worked without the lock.
    // It is compared for equality alone, so the extra step from close() does no harm.
    ++m_opens;
    // Allocated at the first open and kept through close(), so opening again costs no new
    // allocation.
    if (!m_buffer)
        m_buffer.reset(new char[BUFFER_SIZE]);
    return true;
}

void SSFile::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_open = false;
    m_file.reset();
    m_fd = -1;
    m_start = m_end = 0;
    m_filePos = 0;
    m_openedSize = -1;
    m_identity.closed();
    m_changed = false;
    ++m_opens;
}

qint64 SSFile::currentSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return -1;
#ifdef Q_OS_UNIX
    // Of the open file itself, also when its name is gone.
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
#else
    return m_file->size();
#endif
}

// While reads wait on errors, a failure counts once the retry time has run out; without waiting,
// the first failed read is enough.
bool SSFile::readFailing()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_file && m_failing && (m_gaveUp || !m_waitOnError);
}

// Probes at the caller's position without moving it or touching the buffer. Zero bytes at the end
// of the file also count as an answer; a negative result leaves the failure state standing.
bool SSFile::readsAgain()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return false;
    char probe[16];
    if (systemRead(probe, qint64(sizeof probe), nullptr, 0, pos()) < 0)
        return false;
    m_failing = false;
    m_gaveUp = false;
    return true;
}

bool SSFile::systemOpen(QFile &file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// Tries the name with a temporary handle that closes on return; the open recording is left as it
// is.
bool SSFile::opensAgain(const QString &path)
{
    QFile file(path);
    return systemOpen(file);
}

// Replaces a failed handle by a new one on the same path, keeping position and buffer. The open
// runs outside the lock, as it may take long on a stalled storage, so the state is checked again
// before the exchange.
bool SSFile::reopens()
{
    QString path;
    quint64 opens = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_file)
            return false;
        path = m_path;
        opens = m_opens;
    }
    auto file = std::make_unique<QFile>(path);
    if (!systemOpen(*file))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file || m_opens != opens)
        return false;
    // The buffered bytes came through the old handle, before it failed:
    // they stay the next bytes.
    std::swap(m_file, file);
    m_fd = m_file->handle();
    // After the swap this holds the old handle, which is closed here.
    file.reset();
    char probe[16];
    // Probes at m_filePos rather than pos(), since the new handle has to deliver what follows the
    // buffered bytes.
    if (systemRead(probe, qint64(sizeof probe), nullptr, 0, m_filePos) < 0)
        return false;
    m_failing = false;
    m_gaveUp = false;
    // Storage mounted again may give the file another device: its head
    // tells whether it is still the recording.
    stillOwn();
    return true;
}

// Gathers short reads until length is reached or the file ends. An error after some bytes returns
// those bytes, and -1 means that none came. Position and buffer stay untouched, so identity checks
// can run in the middle of a read.
qint64 SSFile::readAt(char *to, qint64 length, qint64 offset)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = systemRead(to + got, length - got, nullptr, 0, offset + got);
        if (n < 0)
            return got > 0 ? got : -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Expects the lock to be held. A change once seen stays set until close() or open(), so the
// warning is logged once here and later calls skip the check.
bool SSFile::stillOwn()
{
    if (m_changed)
        return false;
    const FileIdentity::Check c =
        m_identity.check(m_fd, [this](char *to, qint64 length, qint64 offset) { return readAt(to, length, offset); });
    if (c != FileIdentity::Check::Changed)
        return true;
    m_changed = true;
    qWarning("%s was rewritten or replaced while it was open: its data end here for its reader", qUtf8Printable(m_path));
    return false;
}

bool SSFile::keepHead(qint64 length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return true;
    const FileIdentity::Check c = m_identity.keepHead(
        length, [this](char *to, qint64 n, qint64 offset) { return readAt(to, n, offset); });
    if (c != FileIdentity::Check::Changed)
        return true;
    m_changed = true;
    qWarning("%s is not the recording it was when it was opened before", qUtf8Printable(m_path));
    return false;
}

// Looks at the file now, whereas changed() just returns what an earlier check found. False when no
// file is open.
bool SSFile::checkChanged()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_file && !stillOwn();
}

bool SSFile::replacedUnderItsName()
{
#ifdef Q_OS_UNIX
    QString path;
    FileStamp open;
    QByteArray head;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_file)
            return false;
        path = m_path;
        open = FileStamp::of(m_fd);
        head = m_identity.head();
    }
    struct stat st;
    // A missing name or an empty head gives nothing to compare, and the same device and inode mean
    // the same file. Otherwise the heads decide, so a copy with an equal head does not count as a
    // replacement.
    if (!open.valid || head.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0
        || (quint64(st.st_dev) == open.device && quint64(st.st_ino) == open.inode))
        return false;
    QFile now(path);
    if (!now.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray begins = now.read(head.size());
    return begins != head;
#else
    return false;
#endif
}

bool SSFile::changed()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_changed;
}

// The pointer stays owned by this class and is dead after close(), open() or a reopens() that
// exchanged the handle.
QFile *SSFile::handle()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_file.get();
}

QString SSFile::path()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_path;
}

// May give fewer bytes than asked, down to 0. An emptied buffer goes back to offset 0, which
// leaves its whole size free for the next fill.
qint64 SSFile::takeBuffered(char *buffer, qint64 length)
{
    const qint64 n = qMin(length, buffered());
    if (n > 0) {
        std::memcpy(buffer, m_buffer.get() + m_start, size_t(n));
        m_start += n;
        if (m_start == m_end)
            m_start = m_end = 0;
    }
    return n;
}

// One read at offset, filling to first and then spare. With length 100, spareLength 1000 and a
// result of 300, the caller gets 100 bytes and the buffer 200. m_filePos is left for the caller to
// advance.
qint64 SSFile::systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset)
{
    qint64 n;
#ifdef Q_OS_UNIX
    iovec parts[2];
    int count = 0;
    if (length > 0)
        parts[count++] = {to, size_t(length)};
    if (spareLength > 0)
        parts[count++] = {spare, size_t(spareLength)};
    do
        n = ::preadv(m_fd, parts, count, off_t(offset));
    while (n < 0 && errno == EINTR);
#else
    // Without scatter reads: the caller's bytes first, then the buffer's.
    char *target = length > 0 ? to : spare;
    n = m_file->seek(offset) ? m_file->read(target, length > 0 ? length : spareLength) : -1;
#endif
    return n;
}

// True means try again. The first failure starts the clock, and a successful read or probe ends
// the failure. Once the time has run out, a further failing read returns false at once instead of
// waiting the whole period again.
bool SSFile::retryAfterError(qint64 offset)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_failing) {
        m_failing = true;
        m_gaveUp = false;
        m_failingSince = now;
        qWarning("read error in %s at byte %lld: trying again", qUtf8Printable(m_path), offset);
    } else if (now - m_failingSince >= std::chrono::milliseconds(READ_RETRY_MS)) {
        if (!m_gaveUp)
            qWarning("read error in %s at byte %lld for %d ms: the readable data end there", qUtf8Printable(m_path),
                     offset, READ_RETRY_MS);
        m_gaveUp = true;
        return false;
    }
    if (!m_waitOnError)
        return false;
    // Under the file's lock (and the reader's): the reader waits here rather
    // than take the stall for the end of its recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(READ_RETRY_STEP_MS));
    return true;
}

// Reads length bytes for the caller and up to spare bytes behind the buffered ones. With length
// above 0 the buffer must already be drained, because the bytes at m_filePos come after those it
// holds.
qint64 SSFile::readFile(char *to, qint64 length, qint64 spare)
{
    // New bytes are appended at m_end, so this keeps them inside the buffer.
    spare = qMin(spare, BUFFER_SIZE - m_end);
    qint64 got = 0;
    for (;;) {
        const qint64 own = length - got;
        if (own == 0 && spare == 0)
            break;
        const qint64 n = systemRead(to + got, own, m_buffer.get() + m_end, spare, m_filePos);
        if (n < 0 && retryAfterError(m_filePos))
            continue;
        if (n == 0)
            m_failing = false;   // the storage answered
        if (n <= 0)
            break;   // the end, or a read error that lasted
        m_failing = false;
        // Bytes of another recording now under this name are never given.
        if (!stillOwn())
            break;
        m_filePos += n;
        // The position advances by all n bytes but the buffer grows by those beyond the caller's
        // part: with own 100 and n 300, m_filePos gains 300 and m_end 200, so pos() moves by 100.
        const qint64 mine = qMin(n, own);
        got += mine;
        m_end += n - mine;
        spare -= n - mine;
        // The caller's part is complete; whatever the buffer got is a bonus.
        if (got == length)
            break;
    }
    return got;
}

// A short count means the end, a lasting error or a changed file; readFailing() and changed() tell
// which. -1 is kept for bad arguments.
qint64 SSFile::read(char *buffer, qint64 length, bool readAhead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file || m_changed)
        return 0;
    if (length < 0 || (length > 0 && !buffer))
        return -1;
    // Buffered bytes come first even for a direct read: they are the next
    // bytes of the file.
    qint64 total = takeBuffered(buffer, length);
    const qint64 rest = length - total;
    if (rest == 0)
        return total;
    if (readAhead && rest < DIRECT_READ) {
        // Small units come out of the buffer, refilled in one large read:
        // a system call costs more than copying them once more.
        fill(BUFFER_SIZE);
        total += takeBuffered(buffer + total, rest);
        if (total < length)
            total += readFile(buffer + total, length - total, 0);
        return total;
    }
    // The same call fills the buffer with what follows, for the small
    // units after a large one.
    return total + readFile(buffer + total, rest, readAhead ? BUFFER_SIZE : 0);
}

// Moves the unread bytes to the front first, as readFile() can only append: m_start 300 and m_end
// 500 become 0 and 200. It then reads until length bytes are buffered or a round brings nothing.
void SSFile::fill(qint64 length)
{
    if (m_start > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_start, size_t(buffered()));
        m_end -= m_start;
        m_start = 0;
    }
    while (m_end < length) {
        const qint64 before = m_end;
        readFile(nullptr, 0, length - m_end);
        if (m_end == before)
            break;   // the file ends first
    }
}

// The bytes are not consumed, and the pointer holds only until the next call that reads, skips,
// seeks or closes. Null when fewer than length bytes can be had.
const char *SSFile::peek(qint64 length, bool readAhead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file || m_changed || length < 0 || length > BUFFER_SIZE)
        return nullptr;
    if (buffered() < length) {
        fill(readAhead ? BUFFER_SIZE : qMax(length, READ_AHEAD));
        if (buffered() < length)
            return nullptr;
    }
    return m_buffer.get() + m_start;
}

bool SSFile::skip(qint64 length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file || length < 0)
        return false;
    if (length <= buffered()) {
        m_start += length;
        if (m_start == m_end)
            m_start = m_end = 0;
        return true;
    }
    // With m_filePos 1000 and 200 bytes buffered, skipping 500 leads from 800 to 1300. Landing
    // exactly on the end is allowed; going past it fails and leaves position and buffer alone.
    const qint64 target = pos() + length;
    if (target > m_file->size())
        return false;
    m_start = m_end = 0;
    m_filePos = target;
    return true;
}

bool SSFile::seek(qint64 offset, int origin)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return false;
    qint64 target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        // Has to be worked out before the buffer is emptied below, since pos() depends on the
        // buffered count.
        target = pos() + offset;
        break;
    case 2:
        target = m_file->size() + offset;
        break;
    default:
        return false;
    }
    m_start = m_end = 0;
    if (target < 0)
        return false;
    // A target past the end is accepted; a read there finds no bytes.
    m_filePos = target;
    return true;
}

qint64 SSFile::pos()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return 0;
    return m_filePos - buffered();
}
