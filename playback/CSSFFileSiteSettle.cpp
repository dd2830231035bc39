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
    for (int channel = 0; channel < kChannelCount; ++channel) {
        bool drained = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            const CVideoDecodeItem *item = worker(channel);
            // Ready: it has shown its picture, or waits for the clock to
            // reach its next one.
            if (item == nullptr || !item->presentedTime().is_not_a_date_time()
                || !item->pendingTime().is_not_a_date_time())
                continue;
            drained = item->isDrained();
        }
        // Still on its way, unless its reader has nothing more to give (asked
        // without the channel lock: the source calls back under its own).
        IMediaSource *src = source();
        if (!drained || (src != nullptr && !src->isChannelFinished(channel)))
            return true;
    }
    m_settleUntilNs.store(0);
    return false;
}
