#pragma once
// A first-in first-out queue that keeps its slots: once it has grown to the
// most it held, pushing and popping allocate nothing. For queues handed over
// under a lock that the GUI thread waits on: an allocation there can wait on
// the kernel's address-space lock while dozens of decoders grow their heaps,
// and everyone behind the lock waits with it.
//
// Not thread-safe; the holder locks.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <typename T>
class RingQueue
{
public:
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    // The i-th from the front.
    T &operator[](size_t i) { return m_slots[(m_head + i) % m_slots.size()]; }
    T &front() { return m_slots[m_head]; }

    // Room for `count` without growing.
    void reserve(size_t count)
    {
        if (count > m_slots.size())
            resize(count);
    }

    void push_back(T &&value)
    {
        if (m_count == m_slots.size())
            resize(std::max<size_t>(64, m_slots.size() * 2));
        m_slots[(m_head + m_count) % m_slots.size()] = std::move(value);
        ++m_count;
    }
    void pop_front()
    {
        m_slots[m_head] = T();  // what it held goes now, not when the slot comes round
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
    }

private:
    void resize(size_t room)
    {
        std::vector<T> larger(room);
        for (size_t i = 0; i < m_count; ++i)
            larger[i] = std::move((*this)[i]);
        m_slots.swap(larger);
        m_head = 0;
    }

    std::vector<T> m_slots;
    size_t m_head = 0;
    size_t m_count = 0;
};
