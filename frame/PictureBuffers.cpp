#include "PictureBuffers.h"

PictureBuffers::PictureBuffers(int mostBuffers, qint64 mostBytes)
    : m_mostBuffers(mostBuffers), m_mostBytes(mostBytes)
{
}

QByteArray PictureBuffers::take(int size)
{
    if (size <= 0)
        return QByteArray();
    std::deque<QByteArray> excess;  // freed here, outside the lock
    QByteArray spare;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        while (!m_spares.empty() && (int(m_spares.size()) > m_mostBuffers || m_bytes > m_mostBytes)) {
            m_bytes -= m_spares.front().size();
            excess.push_back(std::move(m_spares.front()));
            m_spares.pop_front();
        }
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
    std::deque<QByteArray> dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        dropped.swap(m_spares);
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
