// The delivery loop of the file media source: prepares the readers when
// the scan is done, then hands out the pending video units of all channels
// in time order.

#include "MediaSource_SSFFileLocks.h"

#include "platform/Platform.h"

#include <chrono>

namespace {

// Units delivered under one hold of the source lock before it is released.
constexpr int DELIVERY_BATCH = 256;

} // namespace

void MediaSource_SSFFile::refresh(Slot &slot)
{
    slot.time = slot.reader->currentTime();
    slot.hasTime = !slot.time.is_special();
    slot.key = orderKey(slot.time);
    slot.finished = slot.reader->isFinished();
    slot.searching = slot.reader->isResyncing();
    slot.stalled = slot.reader->isStalled();
}

bool MediaSource_SSFFile::retryStalled(std::vector<std::shared_ptr<SSFChannelReader>> &stalled)
{
    bool resumed = false;
    for (const std::shared_ptr<SSFChannelReader> &reader : stalled) {
        if (!m_running)
            break;
        int date = 0, time = 0;
        const auto pageTime = [&] {
            if (!m_info.playTimeCallback || !m_info.playTimeCallback(&date, &time))
                date = time = 0;
            return date != 0;
        };
        // A file that does not come back is left once the page is past it.
        if (!reader->retryStalled() && !(pageTime() && reader->passedBy(date, time)))
            continue;
        // The page went on meanwhile: the channel joins it there.
        pageTime();
        SourceLock lock(*this);
        Walk walk(*this);
        for (Slot &slot : m_slots) {
            if (slot.removed || slot.reader != reader)
                continue;
            const auto readerLock = reader->hold();
            reader->resumeAt(date, time);
            refresh(slot);
            touchOrder();
            m_idle = false;
            resumed = true;
        }
    }
    stalled.clear();
    return resumed;
}

void MediaSource_SSFFile::checkOpenFiles(std::vector<std::shared_ptr<SSFChannelReader>> &open)
{
    {
        SourceLock lock(*this);
        for (const Slot &slot : m_slots)
            if (!slot.removed)
                open.push_back(slot.reader);
    }
    // The folders are asked outside every lock; what they tell is told
    // under it, as every report of the readers.
    for (const std::shared_ptr<SSFChannelReader> &reader : open) {
        if (!m_running || !reader->findRemovedWhileOpen())
            continue;
        SourceLock lock(*this);
        Walk walk(*this);
        reader->tellRemovedWhileOpen();
    }
    open.clear();
}

void MediaSource_SSFFile::startPlayback()
{
    SourceLock lock(*this);
    if (!m_running)
        return;
    {
        Walk walk(*this);
        stepReaders([](SSFChannelReader &reader) {
            reader.readyFlag = 1;
            reader.selectFirstFile();
            reader.openCurrentFile();
            reader.readNextUnit();
        });
        if (m_info.startDate != 0) {
            Op seek;
            seek.kind = OpKind::Seek;
            seek.year = m_info.startDate / 10000;
            seek.month = m_info.startDate % 10000 / 100;
            seek.day = m_info.startDate % 100;
            seek.hour = m_info.startTime / 10000;
            seek.minute = m_info.startTime % 10000 / 100;
            seek.second = m_info.startTime % 100;
            apply(seek);
        }
        // Control calls made during the scan, in the order that keeps their
        // effect: the last change of speed or direction, then a later seek.
        if (m_hasPendingMode)
            apply(m_pendingMode);
        if (m_hasPendingPosition)
            apply(m_pendingPosition);
        m_hasPendingMode = m_hasPendingPosition = false;
        if (m_pausePending)
            setAllReady(0);
        for (int channel = 0; channel < 64; ++channel) {
            const quint64 bit = quint64(1) << channel;
            if (!(m_pendingReadySet & bit))
                continue;
            if (Slot *slot = firstSlotOf(channel))
                slot->reader->readyFlag = (m_pendingReadyValue & bit) ? 1 : 0;
        }
        touchOrder();
        m_pendingReadySet = m_pendingReadyValue = 0;
    }
    m_started = true;
}

int MediaSource_SSFFile::pickNextChannel()
{
    SourceLock lock(*this);
    const int slot = pickSlot(false);
    return slot < 0 ? -1 : m_slots[size_t(slot)].channel;
}

int MediaSource_SSFFile::pickNextChannelReverse()
{
    SourceLock lock(*this);
    const int slot = pickSlot(true);
    return slot < 0 ? -1 : m_slots[size_t(slot)].channel;
}

void MediaSource_SSFFile::deliver(int slotIndex)
{
    Slot &slot = m_slots[size_t(slotIndex)];
    if (m_info.videoFrameCallback) {
        if (READVSTREAM *packet = slot.reader->currentVideo())
            m_info.videoFrameCallback(packet);
    }
    // The callback may have removed the channel.
    if (slot.removed)
        return;
    const auto readerLock = slot.reader->hold();
    slot.reader->readNextUnit();
    refresh(slot);
}

void MediaSource_SSFFile::playbackLoop()
{
    platform::setCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    startPlayback();
    std::vector<std::shared_ptr<SSFChannelReader>> stalled;
    std::vector<std::shared_ptr<SSFChannelReader>> open;
    auto nextOpenCheck = std::chrono::steady_clock::now();
    while (m_running) {
        const quint64 wakeCount = m_wakeCount;
        int delivered = 0;
        {
            SourceLock lock(*this);
            Walk walk(*this);
            for (const Slot &slot : m_slots) {
                if (!slot.stalled || slot.removed)
                    continue;
                // Told here, under the lock, as every report of the readers.
                slot.reader->tellStall();
                stalled.push_back(slot.reader);
            }
            while (m_running && delivered < DELIVERY_BATCH && (delivered == 0 || m_waiters == 0)) {
                const bool reverse = m_direction != SOURCE_DIRECTION_FORWARD;
                const int slot = nextSlot(reverse);
                if (slot < 0) {
                    m_idle = true;
                    break;
                }
                m_idle = false;
                deliverNext(slot, reverse);
                ++delivered;
            }
        }
        if (std::chrono::steady_clock::now() >= nextOpenCheck) {
            nextOpenCheck =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(SSFChannelReader::OPEN_FILE_CHECK_MS);
            checkOpenFiles(open);
        }
        if (!stalled.empty() && retryStalled(stalled))
            continue;
        if (delivered > 0) {
            // Let a waiting control call or flow-control update in.
            while (m_waiters > 0 && m_running)
                std::this_thread::yield();
            continue;
        }
        if (m_waiters > 0) {
            std::this_thread::yield();
            continue;
        }
        // Nothing ready: sleep until a control call or flow control changes
        // that (the timeout only guards against a missed change).
        std::unique_lock<std::mutex> wait(m_wakeMutex);
        m_wake.wait_for(wait, std::chrono::milliseconds(100),
                        [&] { return !m_running || m_wakeCount != wakeCount; });
    }
}

void MediaSource_SSFFile::wakeLoop()
{
    m_idle = false;
    {
        std::lock_guard<std::mutex> wait(m_wakeMutex);
        ++m_wakeCount;
    }
    m_wake.notify_all();
}
