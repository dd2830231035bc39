#include "PictureBuffers.h"

#include <algorithm>

PictureBuffers::PictureBuffers(int mostBuffers, qint64 mostBytes)
    : m_mostBuffers(mostBuffers), m_mostBytes(mostBytes)
{
    // Grown here, not under the lock.
    m_spares.reserve(size_t(std::max(0, mostBuffers)) + 64);
}

QByteArray PictureBuffers::take(int size)
{
    if (size <= 0)
        return QByteArray();
    // Freed here, outside the lock; a few a take keep the bounds.
    std::array<QByteArray, kDroppedPerTake> excess;
    QByteArray spare;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t dropped = 0;
        while (dropped < excess.size() && dropped < m_spares.size()
               && (int(m_spares.size() - dropped) > m_mostBuffers || m_bytes > m_mostBytes)) {
            m_bytes -= m_spares[dropped].size();
            excess[dropped] = std::move(m_spares[dropped]);
            ++dropped;
        }
        m_spares.erase(m_spares.begin(), m_spares.begin() + dropped);
        // The newest first: after a resize the old size only ages out.
        for (auto it = m_spares.rbegin(); it != m_spares.rend(); ++it) {
            if (it->size() != size)
                continue;
            spare = std::move(*it);
            m_spares.erase(std::next(it).base());
            m_bytes -= size;
            break;
        }
    }
    if (spare.isNull())
        spare = QByteArray(size, Qt::Uninitialized);
    return spare;
}

void PictureBuffers::give(QByteArray &&bytes)
{
    // An acquire load, not isDetached's relaxed one: the last reads of these
    // bytes by a holder that just let go must happen before the next copy
    // writes over them.
    if (bytes.isEmpty() || bytes.data_ptr()->ref.atomic.loadAcquire() != 1
        || bytes.data_ptr()->offset != sizeof(QByteArrayData) || bytes.size() > m_mostBytes)
        return;
    QByteArray kept = std::move(bytes);
    std::lock_guard<std::mutex> lock(m_lock);
    m_bytes += kept.size();
    m_spares.push_back(std::move(kept));
}

void PictureBuffers::clear()
{
    std::vector<QByteArray> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        dropped.swap(m_spares);
        m_spares.reserve(dropped.capacity());
        m_bytes = 0;
    }
}

int PictureBuffers::spareCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_spares.size());
}

qint64 PictureBuffers::spareBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}
