#include "SSFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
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
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_file = std::move(file);
    m_fd = m_file->handle();
    m_open = true;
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
}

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

qint64 SSFile::readFile(char *to, qint64 length, qint64 spare)
{
    spare = qMin(spare, BUFFER_SIZE - m_end);
    qint64 got = 0;
    for (;;) {
        const qint64 own = length - got;
        if (own == 0 && spare == 0)
            break;
        qint64 n;
#ifdef Q_OS_UNIX
        iovec parts[2];
        int count = 0;
        if (own > 0)
            parts[count++] = {to + got, size_t(own)};
        if (spare > 0)
            parts[count++] = {m_buffer.get() + m_end, size_t(spare)};
        do
            n = ::preadv(m_fd, parts, count, off_t(m_filePos));
        while (n < 0 && errno == EINTR);
#else
        // Without scatter reads: the caller's bytes first, then the buffer's.
        char *target = own > 0 ? to + got : m_buffer.get() + m_end;
        n = m_file->seek(m_filePos) ? m_file->read(target, own > 0 ? own : spare) : -1;
#endif
        if (n <= 0)
            break;   // the end, or a read error
        m_filePos += n;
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

qint64 SSFile::read(char *buffer, qint64 length, bool readAhead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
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

const char *SSFile::peek(qint64 length, bool readAhead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file || length < 0 || length > BUFFER_SIZE)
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
