// The order in which the delivery loop hands out the channels' pending
// units: earliest first forward, latest first in reverse, ties to the
// lower slot (the slots are in channel order). A walk of every slot per
// unit cost a comparison of each channel's time for every unit; the heap
// costs a few.

#include "MediaSource_SSFFileLocks.h"

#include <algorithm>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

qint64 MediaSource_SSFFile::orderKey(const Time &t)
{
    static const Time epoch(boost::gregorian::date(1400, 1, 1));
    return t.is_special() ? 0 : (t - epoch).ticks();
}

bool MediaSource_SSFFile::mayDeliver(const Slot &slot, bool reverse) const
{
    if (slot.removed || slot.stalled || (!slot.hasTime && !slot.searching) || slot.reader->readyFlag != 1)
        return false;
    // A channel past the end limit waits; the others go on.
    if (!m_endLimit.is_special() && m_endKey < slot.key)
        return false;
    return !(reverse && slot.finished);
}

bool MediaSource_SSFFile::deliversBefore(int a, int b, bool reverse) const
{
    // A search without a time has no place in time order: it goes first.
    const bool ua = !m_slots[size_t(a)].hasTime;
    const bool ub = !m_slots[size_t(b)].hasTime;
    if (ua != ub)
        return ua;
    const qint64 ka = m_slots[size_t(a)].key;
    const qint64 kb = m_slots[size_t(b)].key;
    if (ka != kb)
        return reverse ? ka > kb : ka < kb;
    return a < b;
}

int MediaSource_SSFFile::pickSlot(bool reverse) const
{
    int best = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (mayDeliver(m_slots[i], reverse) && (best < 0 || deliversBefore(int(i), best, reverse)))
            best = int(i);
    }
    return best;
}

int MediaSource_SSFFile::nextSlot(bool reverse)
{
    // std's heaps keep the greatest on top: "greater" is "delivers first".
    const auto later = [this, reverse](int a, int b) { return deliversBefore(b, a, reverse); };
    if (m_orderBuilt != m_orderVersion || m_orderReverse != reverse) {
        m_order.clear();
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (mayDeliver(m_slots[i], reverse))
                m_order.push_back(int(i));
        std::make_heap(m_order.begin(), m_order.end(), later);
        m_orderBuilt = m_orderVersion;
        m_orderReverse = reverse;
    }
    return m_order.empty() ? -1 : m_order.front();
}

void MediaSource_SSFFile::deliverNext(int slotIndex, bool reverse)
{
    const quint64 version = m_orderVersion;
    deliver(slotIndex);
    // A callback that changed any slot (readiness, removal, a reposition)
    // has the heap rebuilt; else only the delivered slot moved.
    if (m_orderVersion != version || m_orderBuilt != version || m_orderReverse != reverse || m_order.empty()
        || m_order.front() != slotIndex)
        return;
    const auto later = [this, reverse](int a, int b) { return deliversBefore(b, a, reverse); };
    std::pop_heap(m_order.begin(), m_order.end(), later);
    if (mayDeliver(m_slots[size_t(slotIndex)], reverse))
        std::push_heap(m_order.begin(), m_order.end(), later);
    else
        m_order.pop_back();
}
