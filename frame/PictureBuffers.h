#pragma once
// Spare pixel buffers for the page's picture copies.
//
// Every decoded picture is copied off its decode thread; a fresh buffer per
// copy makes the C library map and fault in new pages at every picture (with
// its heap thresholds fixed, a megabyte and more is its own mapping). The
// copy's buffer comes back here once the page is done with it, and the next
// copy of that size takes it.
//
// Nothing is freed where buffers come back (the GUI thread): a buffer belongs
// to its decode thread's heap, whose lock that thread holds at every
// allocation, and a free from the GUI thread waits for it. Spares past the
// bounds go a few at each take, on the taking (decode) thread.
//
// Any thread.

#include <QByteArray>

#include <array>
#include <mutex>
#include <vector>

class PictureBuffers
{
public:
    // Most spares kept, and most bytes in them: past either, the oldest go
    // at the next take.
    explicit PictureBuffers(int mostBuffers = 256, qint64 mostBytes = qint64(64) << 20);

    // A buffer of `size` bytes, contents undefined: a spare of that size if
    // there is one, else a new one (null when it cannot be had). Frees the
    // spares past the bounds.
    QByteArray take(int size);
    // Keeps `bytes` for a later take, unless something else still holds it.
    void give(QByteArray &&bytes);
    // Drops every spare (the page closed its last tile).
    void clear();

    int spareCount() const;
    qint64 spareBytes() const;

private:
    const int m_mostBuffers;
    const qint64 m_mostBytes;
    mutable std::mutex m_lock;
    // Oldest first. Nothing is allocated under the lock (the GUI thread
    // waits on it): its room is made up front, and a take drops at most a
    // few spares past the bounds.
    static constexpr size_t kDroppedPerTake = 8;
    std::vector<QByteArray> m_spares;
    qint64 m_bytes = 0;
};
