#pragma once
// The source lock and the walk of the reader list, shared by the media
// source's control side and its delivery loop.

#include "MediaSource_SSFFile.h"

// Takes the source lock; a thread that has to wait tells the loop, which
// then lets go between two deliveries.
class MediaSource_SSFFile::SourceLock
{
public:
    explicit SourceLock(MediaSource_SSFFile &source) : m_source(source)
    {
        if (!m_source.m_lock.try_lock()) {
            ++m_source.m_waiters;
            m_source.m_lock.lock();
            --m_source.m_waiters;
        }
    }
    ~SourceLock() { m_source.m_lock.unlock(); }
    SourceLock(const SourceLock &) = delete;
    SourceLock &operator=(const SourceLock &) = delete;

private:
    MediaSource_SSFFile &m_source;
};

// A walk of the reader list under the source lock. Callbacks fired during
// it may remove channels; their slots are only marked then and taken out
// of the list when the outermost walk ends.
class MediaSource_SSFFile::Walk
{
public:
    explicit Walk(MediaSource_SSFFile &source) : m_source(source) { ++m_source.m_walkDepth; }
    ~Walk()
    {
        if (--m_source.m_walkDepth == 0)
            m_source.compact();
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

private:
    MediaSource_SSFFile &m_source;
};
