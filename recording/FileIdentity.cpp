/*
 * Tells whether an open recording is still the file it was. opened takes the stamp, keepHead then
 * stores the first bytes and their digest under the path, and check, called after reads, compares
 * the stamp first and reads the head again only when the stamp moved. closed forgets the open file
 * but not the digests, so a path opened again is held against its earlier head.
 */
#include "FileIdentity.h"

#include <QCryptographicHash>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileStamp FileStamp::of(int fd)
{
    FileStamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    // Off Unix, or with a bad descriptor, the stamp stays invalid, and check then answers Unknown
    // once a head is kept.
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return s;
    s.valid = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#else
    Q_UNUSED(fd);
#endif
    return s;
}

void FileIdentity::opened(const QString &path, int fd)
{
    m_path = path;
    m_stamp = FileStamp::of(fd);
    m_head.clear();
}

void FileIdentity::closed()
{
    m_path.clear();
    m_stamp = FileStamp();
    m_head.clear();
}

FileIdentity::Check FileIdentity::compareHead(const ReadAt &read, const QByteArray &want)
{
    QByteArray now(want.size(), '\0');
    const qint64 got = read(now.data(), now.size(), 0);
    if (got < 0)
        return Check::Unknown;
    // Less of the head than it had: not the recording it was (a file
    // emptied and being written again), whatever follows.
    if (got < now.size() || now != want)
        return Check::Changed;
    return Check::Same;
}

FileIdentity::Check FileIdentity::keepHead(qint64 length, const ReadAt &read)
{
    if (m_path.isEmpty() || length <= 0)
        return Check::Unknown;
    length = qMin(length, MAX_HEAD);
    // A 10000-byte file asked for 65536 bytes keeps 10000.
    if (m_stamp.valid)
        length = qMin(length, m_stamp.size);
    const auto known = m_known.find(m_path);
    if (known != m_known.end()) {
        // Opened again: it must still begin as it did.
        QByteArray head(known->second.length, '\0');
        // Reads the length kept the first time, not the one asked for now, so a file that has
        // grown since still matches its digest.
        const qint64 got = read(head.data(), head.size(), 0);
        if (got < 0)
            return Check::Unknown;
        if (got < head.size() || QCryptographicHash::hash(head, QCryptographicHash::Sha1) != known->second.digest)
            return Check::Changed;
        m_head = head;
        return Check::Same;
    }
    QByteArray head(int(length), '\0');
    const qint64 got = read(head.data(), length, 0);
    if (got <= 0)
        return Check::Unknown;
    head.truncate(int(got));
    m_head = head;
    m_known[m_path] = Known{head.size(), QCryptographicHash::hash(head, QCryptographicHash::Sha1)};
    return Check::Same;
}

FileIdentity::Check FileIdentity::check(int fd, const ReadAt &read)
{
    if (m_head.isEmpty())
        return Check::Same;
    const FileStamp now = FileStamp::of(fd);
    if (!now.valid)
        return Check::Unknown;
    if (now == m_stamp)
        return Check::Same;
    // On Changed or Unknown the old stamp stays, so the next check compares the head again.
    const Check c = compareHead(read, m_head);
    // Grown or written to, still the same recording: the new stamp is the
    // one to compare with.
    if (c == Check::Same)
        m_stamp = now;
    return c;
}
