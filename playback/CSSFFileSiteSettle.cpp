// The clock's hold after a seek: it stands at the first picture shown until
// every channel has caught up with it.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"

#include <chrono>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void CSSFFileSite::beginSeekSettling()
{
    m_settleUntilNs.store(steadyNs() + qint64(kSeekSettleMs) * 1000000);
}

bool CSSFFileSite::isSeekSettling()
{
    const qint64 until = m_settleUntilNs.load();
    if (until == 0)
        return false;
    if (steadyNs() > until || m_stopped.load()) {
        m_settleUntilNs.store(0);
        return false;
    }
    // Asked only once the clock is set: a channel has shown the target, so
    // the source, which delivers in time order, has handed on everything
    // before it. A worker with nothing left to decode then has no picture
    // to show yet (a gap in its recording, its end) or is about to show it.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        const CVideoDecodeItem *item = worker(channel);
        // Ready: it has shown its picture, waits for the clock to reach its
        // next one, or has nothing to decode.
        if (item != nullptr && item->presentedTime().is_not_a_date_time() && item->pendingTime().is_not_a_date_time()
            && !item->isDrained())
            return true;
    }
    m_settleUntilNs.store(0);
    return false;
}
