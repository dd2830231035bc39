#pragma once
// Buffered reader of one recording, shared by a channel reader's playback
// thread and the media source's control calls.
//
// A small buffer holds the bytes right after the last byte returned, so
// that the heads of units are parsed where they lie. Reads of DIRECT_READ
// bytes or more go straight from the file into the caller's memory; with
// read-ahead the same system call also fills the buffer with the bytes
// after them, so such a unit's bytes are copied once between the page
// cache and the caller. Smaller reads with read-ahead are served from the
// buffer, refilled whole, since a system call per small unit costs more
// than a copy. The system's own read-ahead keeps the disk reads large. The
// buffer is allocated when the first file opens and kept for every file the
// object opens.

#include "FileIdentity.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class SSFile
{
public:
    // As large as cat's reads: with many files read in turn, 64 KiB reads
    // delivered 12-18 % fewer bytes a second and repositioned no faster.
    static constexpr qint64 BUFFER_SIZE = 128 * 1024;
    static constexpr qint64 READ_AHEAD = 1024;
    static constexpr qint64 DIRECT_READ = 16 * 1024;
    // A read error (not the end of the file) is tried again every
    // READ_RETRY_STEP_MS for up to READ_RETRY_MS: a disk or network share
    // that stalls for a moment on a busy machine must not end the recording
    // there. The wait is once per spell of errors: while the file stays
    // unreadable, later reads fail at once, until one succeeds again.
    static constexpr int READ_RETRY_MS = 2000;
    static constexpr int READ_RETRY_STEP_MS = 20;

    SSFile();
    virtual ~SSFile();

    SSFile(const SSFile &) = delete;
    SSFile &operator=(const SSFile &) = delete;

    // Closes any open file, then opens path read-only.
    bool open(const QString &path);
    void close();
    // The open file, or null; valid while the file stays open. Its own
    // position is not this reader's.
    QFile *handle();
    // Whether a file is open, without the lock (asked after every unit).
    bool isOpen() const { return m_open.load(std::memory_order_acquire); }
    QString path();
    // The file's size when it was opened, and now (-1 when none is open or
    // its size cannot be read): a file cut short under the reader is
    // smaller now.
    qint64 openedSize() const { return m_openedSize; }
    qint64 currentSize();

    // A spell of read errors is no longer waited for here: reads fail at
    // once until one succeeds. After READ_RETRY_MS when this object waits,
    // at the first error when it does not.
    bool readFailing();
    // false: a read error is not waited for under this object's lock (nor
    // its caller's); the caller tries again with readsAgain, outside its
    // locks.
    void setWaitOnError(bool wait) { m_waitOnError = wait; }
    // One read of the system at the position, past the buffer: true when
    // it succeeds (which ends the spell of errors).
    bool readsAgain();
    // Whether path opens now, without touching the open file: a file that
    // could not be opened (gone with its storage, refused) tried again.
    bool opensAgain(const QString &path);
    // After reads failed: opens the path again without holding this
    // object's lock (an open may hang on storage that does not answer),
    // then puts the new handle in place of the one that failed, which can
    // stay dead after its storage came back (unmounted and mounted again, a
    // share reconnected), and reads once at the position. True when that
    // read succeeds (which ends the spell of errors). False, the open file
    // untouched, when the path does not open or another file was opened
    // meanwhile.
    bool reopens();

    // The open file's first length bytes (its header and the start of its
    // data) are kept as what it is. False when this object kept other
    // bytes for the same path before: the file was replaced while it was
    // closed (changed() is then set).
    bool keepHead(qint64 length);
    // The open file is no longer the recording it was when it was opened:
    // rewritten or replaced under its name (another recording's header).
    // Checked after every read of the system that delivers bytes whenever
    // the file's size or times moved, and at a reopen; the read that shows
    // it delivers nothing, and every read after it neither (the end of the
    // file for the caller). A file that grew is not changed.
    bool changed();
    // Checks now, as after a read (a reader at the end of the data asks:
    // the file may have been written over past what it read).
    bool checkChanged();
    // Whether the open file's name now holds another file (another device
    // or inode) that does not begin as the kept head: the open file was
    // replaced under its name, and still holds what it held. A copy of the
    // same recording, or storage mounted again, is not. The path is looked
    // at and read without this object's lock; false when nothing is open,
    // no head was kept, or the name holds nothing readable.
    bool replacedUnderItsName();

    // Copies up to length bytes into buffer; returns the count (0 when no
    // file is open or at the end, -1 for a negative length). A count below
    // length means the end of the file (or a read error).
    qint64 read(char *buffer, qint64 length, bool readAhead);

    // The next length bytes (at most BUFFER_SIZE) at one address, valid
    // until the next call; the position does not move. Null when the file
    // ends before them or none is open. With readAhead a short buffer is
    // refilled whole, else with at least READ_AHEAD bytes.
    const char *peek(qint64 length, bool readAhead);
    // Moves the position past length bytes; false (position unchanged)
    // when the file has fewer.
    bool skip(qint64 length);

    // Moves the position: origin 0 from the start, 1 from the current
    // position, 2 from the end. Empties the buffer. False when no file is
    // open or the target is before the start.
    bool seek(qint64 offset, int origin = 0);
    // The position of the next byte a read returns.
    qint64 pos();

    // Holds the lock over a series of calls, which then re-enter it
    // without a wait (a unit takes several).
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock<std::recursive_mutex>(m_mutex); }

protected:
    // Opens file read-only for open and opensAgain.
    virtual bool systemOpen(QFile &file);
    // One read of the system at a file offset: length bytes into `to`, then
    // up to spareLength more into `spare`. The count read, 0 at the end of
    // the file, -1 for a read error.
    virtual qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset);

private:
    qint64 buffered() const { return m_end - m_start; }
    qint64 takeBuffered(char *buffer, qint64 length);
    // Reads length bytes at the file position into to, and with spare the
    // bytes after them into the buffer's free end; returns the count into to.
    qint64 readFile(char *to, qint64 length, qint64 spare);
    // Compacts the buffer and reads until it holds length bytes or the file ends.
    void fill(qint64 length);
    // After a read error: true once it has been waited for a step, false
    // when this spell of errors has lasted READ_RETRY_MS.
    bool retryAfterError(qint64 offset);

    std::recursive_mutex m_mutex;
    std::unique_ptr<QFile> m_file;   // guarded by m_mutex
    int m_fd = -1;                   // m_file's descriptor, read at explicit offsets
    std::atomic<bool> m_open{false}; // m_file is set
    std::unique_ptr<char[]> m_buffer;
    qint64 m_start = 0;              // next byte to deliver
    qint64 m_end = 0;                // end of the valid bytes
    qint64 m_filePos = 0;            // file offset of the byte after the buffered ones
    QString m_path;
    qint64 m_openedSize = -1;
    bool m_failing = false;          // a spell of read errors is under way
    bool m_gaveUp = false;           // and has lasted READ_RETRY_MS
    std::atomic<bool> m_waitOnError{true};
    std::chrono::steady_clock::time_point m_failingSince;
    // What the open file is (see changed()); m_opens counts opens and
    // closes, so that a reopen outlived by another open is dropped.
    FileIdentity m_identity;
    bool m_changed = false;
    quint64 m_opens = 0;
    // Reads at an offset past the buffer, through systemRead.
    qint64 readAt(char *to, qint64 length, qint64 offset);
    // Whether bytes just read are still the recording's (see changed()).
    bool stillOwn();
};
