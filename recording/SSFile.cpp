#include "SSFile.h"

#include <cstring>

SSFile::SSFile() : m_buffer(new char[BUFFER_SIZE]) {}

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
    return true;
}

void SSFile::close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_file.reset();
    m_start = m_end = 0;
    m_endReached = false;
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

void SSFile::refill()
{
    // Compact only here, so small reads never move the buffer's contents.
    if (m_start > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_start, size_t(buffered()));
        m_end -= m_start;
        m_start = 0;
    }
    const qint64 want = BUFFER_SIZE - m_end;
    const qint64 got = m_file->read(m_buffer.get() + m_end, want);
    if (got > 0)
        m_end += got;
    // A short read is the end of the file: the rest of it is buffered now,
    // and refilling again would only move it about for every small read.
    if (got < want)
        m_endReached = true;
}

qint64 SSFile::read(char *buffer, qint64 length, bool readAhead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return 0;
    if (length < 0 || (length > 0 && !buffer))
        return -1;
    if (readAhead && buffered() < REFILL_BELOW && !m_endReached)
        refill();

    // Buffered bytes come first even for a direct read: they are the next
    // bytes of the file.
    qint64 total = takeBuffered(buffer, length);
    while (total < length) {
        const qint64 got = m_file->read(buffer + total, length - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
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
    m_endReached = false;
    if (target < 0)
        return false;
    return m_file->seek(target);
}

qint64 SSFile::pos()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_file)
        return 0;
    return m_file->pos() - buffered();
}
