#pragma once
// Buffered reader of one recording, shared by a channel reader's playback
// thread and the media source's control calls.
//
// Small sequential reads of forward playback are served from a 3 MiB
// read-ahead buffer that is refilled in large reads when less than 1 MiB
// remains; other reads go straight to the file. The buffered bytes are
// always the file's bytes right after the last byte returned, so the caller
// never sees the file's own position disagree with its own.

#include <QFile>
#include <QString>
#include <memory>
#include <mutex>

class SSFile
{
public:
    static constexpr qint64 BUFFER_SIZE = 3 * 1024 * 1024;
    static constexpr qint64 REFILL_BELOW = 1024 * 1024;

    SSFile();
    virtual ~SSFile();

    SSFile(const SSFile &) = delete;
    SSFile &operator=(const SSFile &) = delete;

    // Closes any open file, then opens path read-only.
    bool open(const QString &path);
    void close();
    // The open file, or null; valid while the file stays open.
    QFile *handle();
    QString path();

    // Copies up to length bytes into buffer; returns the count (0 when no
    // file is open or at the end, -1 for a negative length). A count below
    // length means the end of the file (or a read error).
    qint64 read(char *buffer, qint64 length, bool readAhead);

    // Moves the position: origin 0 from the start, 1 from the current
    // position, 2 from the end. Empties the buffer. False when no file is
    // open or the target is before the start.
    bool seek(qint64 offset, int origin = 0);
    // The position of the next byte a read returns.
    qint64 pos();

private:
    qint64 buffered() const { return m_end - m_start; }
    qint64 takeBuffered(char *buffer, qint64 length);
    void refill();

    std::recursive_mutex m_mutex;
    std::unique_ptr<QFile> m_file;   // guarded by m_mutex
    std::unique_ptr<char[]> m_buffer;
    qint64 m_start = 0;              // next byte to deliver
    qint64 m_end = 0;                // end of the valid bytes
    bool m_endReached = false;       // the buffer holds the file up to its end
    QString m_path;
};
