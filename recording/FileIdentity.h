#pragma once
// What an open recording was when it was opened, to tell it from what its
// name holds later: a file can be cut short, grow (still being recorded),
// or be rewritten or replaced under the same name (even in place, the same
// inode). The stamp (device, inode, size, times) is cheap to read after
// every read of the system; only when it moved are the file's first bytes
// (its header and the start of its data) read again and compared.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>

struct FileStamp {
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    // Of an open descriptor; invalid when it cannot be read.
    static FileStamp of(int fd);
    bool operator==(const FileStamp &o) const
    {
        return valid == o.valid && device == o.device && inode == o.inode && size == o.size
               && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};

class FileIdentity
{
public:
    // Reads length bytes at offset into to: the count, -1 for a read error.
    using ReadAt = std::function<qint64(char *to, qint64 length, qint64 offset)>;
    static constexpr qint64 MAX_HEAD = 64 * 1024;

    enum class Check { Same, Changed, Unknown };

    // A file (path) was opened: its stamp. The head it had when first kept
    // under this path stays known, so that a later open of the same name
    // is compared with it.
    void opened(const QString &path, int fd);
    void closed();
    // Keeps the first length bytes (at most MAX_HEAD, no more than the file
    // holds) as the open file's head. Changed when the path was kept
    // before with other bytes (replaced while it was closed); Unknown when
    // they cannot be read.
    Check keepHead(qint64 length, const ReadAt &read);
    // After a read: Same when the stamp did not move, or it moved (grown,
    // written to) and the head is as kept; Changed when the head differs or
    // the file holds less of it than was kept.
    Check check(int fd, const ReadAt &read);
    bool hasHead() const { return !m_head.isEmpty(); }
    const QByteArray &head() const { return m_head; }

private:
    Check compareHead(const ReadAt &read, const QByteArray &want);

    QString m_path;
    FileStamp m_stamp;
    QByteArray m_head;
    // Of every path kept: the length of its head and its digest.
    struct Known {
        int length = 0;
        QByteArray digest;
    };
    std::map<QString, Known> m_known;
};
