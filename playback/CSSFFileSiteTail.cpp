// A conversion whose recording ends in damage that hid its last pictures
// (damage the reader went past, or pictures that did not decode whole): the
// stretch is named and the AVI keeps the recording's time to its end, the
// last whole picture standing for the lost ones, before the conversion
// counts as done.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"

#include <chrono>

namespace {

// The worker stands the picture in once its queue stayed empty a moment
// after the reader left the file; a worker whose end of data came before
// that is not kept waiting for it any longer than this.
constexpr qint64 kLostTailWaitMs = 2000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool CSSFFileSite::lostTailDue(int channel, const CVideoDecodeItem &item)
{
    IMediaSource *src = source();
    int date = 0, time = 0, millisecond = 0;
    const bool readerTail = src != nullptr && src->getLostTailTime(channel, &date, &time, &millisecond)
                            && item.lostTailStoodIn() != CVideoDecodeItem::packetTime(date, time, millisecond);
    if (!readerTail && !item.hasUntoldStretch()) {
        m_tailWaitSinceNs.store(0);
        return false;
    }
    const qint64 now = nowNs();
    qint64 since = m_tailWaitSinceNs.load();
    if (since == 0) {
        m_tailWaitSinceNs.store(now);
        since = now;
    }
    if (now - since < kLostTailWaitMs * 1000000)
        return true;
    m_tailWaitSinceNs.store(0);
    return false;
}
