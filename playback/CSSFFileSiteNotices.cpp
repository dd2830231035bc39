// The file site's notices of trouble in a recording, told when play reaches
// the trouble rather than when the reader, which runs ahead, meets it.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "MediaSourceCodes.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace {

// Damaged data skipped belongs to the pictures around it too: a stretch
// lost to the end of a file is met long before play comes to it. So does a
// file left: a notice of what became of it stands until its last picture.
bool isTroubleNotice(int code)
{
    return code == SOURCE_STATUS_FILE_CUT_SHORT || code == SOURCE_STATUS_FILE_REMOVED
           || code == SOURCE_STATUS_FILE_UNREADABLE || code == SOURCE_STATUS_FILE_READABLE
           || code == SOURCE_STATUS_FILE_CHANGED || code == SOURCE_STATUS_DATA_SKIPPED
           || code == SOURCE_STATUS_FILE_FINISHED;
}

// The one channel of a mask; -1 for none or several.
int channelOf(quint64 mask)
{
    if (mask == 0 || (mask & (mask - 1)) != 0)
        return -1;
    int channel = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++channel;
    }
    return channel;
}

} // namespace

void CSSFFileSite::holdNoticesBefore(SourceStatusCallback outer)
{
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        m_heldNotices.clear();
        m_noticeOuter = outer;
    }
    m_standing.store(0);
    m_sourceInfo.statusCallback = [this, outer](quint64 id, quint64 mask, int code, const char *text, int kind,
                                                quint64 owner) {
        if (holdNotice(id, mask, code, text, kind, owner))
            return;
        if (outer)
            outer(id, mask, code, text, kind, owner);
    };
}

bool CSSFFileSite::holdNotice(quint64 id, quint64 mask, int code, const char *text, int kind, quint64 owner)
{
    if (!isTroubleNotice(code))
        return false;
    const int channel = channelOf(mask);
    if (channel < 0 || channel >= kChannelCount)
        return false;
    if (code == SOURCE_STATUS_FILE_UNREADABLE)
        m_standing.fetch_or(mask);
    else if (code == SOURCE_STATUS_FILE_READABLE || code == SOURCE_STATUS_FILE_REMOVED
             || code == SOURCE_STATUS_FILE_CHANGED)
        m_standing.fetch_and(~mask);
    quint64 mark = 0;
    bool reached = true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (const CVideoDecodeItem *item = worker(channel)) {
            mark = item->queuedMark();
            reached = item->isPastMark(mark);
        }
    }
    std::lock_guard<std::mutex> lock(m_noticeLock);
    bool behind = false;
    for (const HeldNotice &held : m_heldNotices)
        behind = behind || held.channel == channel;
    // Nothing of the channel waits to be shown, and no notice before it.
    if (reached && !behind)
        return false;
    HeldNotice notice;
    notice.serial = ++m_noticeSerial;
    notice.id = id;
    notice.mask = mask;
    notice.code = code;
    notice.text = text ? QByteArray(text) : QByteArray();
    notice.kind = kind;
    notice.owner = owner;
    notice.channel = channel;
    notice.mark = mark;
    m_heldNotices.push_back(notice);
    return true;
}

void CSSFFileSite::tellReachedNotices()
{
    std::vector<HeldNotice> held;
    SourceStatusCallback outer;
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        if (m_heldNotices.empty())
            return;
        held = m_heldNotices;
        outer = m_noticeOuter;
    }
    std::vector<HeldNotice> due;
    quint64 blocked = 0;
    for (const HeldNotice &notice : held) {
        const quint64 bit = quint64(1) << notice.channel;
        if (blocked & bit)
            continue;
        bool reached = true;
        {
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(notice.channel)]);
            if (const CVideoDecodeItem *item = worker(notice.channel))
                reached = item->isPastMark(notice.mark);
        }
        if (reached)
            due.push_back(notice);
        else
            blocked |= bit;
    }
    if (due.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        for (const HeldNotice &notice : due) {
            for (auto it = m_heldNotices.begin(); it != m_heldNotices.end(); ++it) {
                if (it->serial == notice.serial) {
                    m_heldNotices.erase(it);
                    break;
                }
            }
        }
    }
    if (!outer)
        return;
    for (const HeldNotice &notice : due)
        outer(notice.id, notice.mask, notice.code, notice.text.constData(), notice.kind, notice.owner);
}

void CSSFFileSite::dropHeldNotices()
{
    m_standing.store(0);
    std::vector<HeldNotice> readable;
    SourceStatusCallback outer;
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        quint64 untold = 0;
        for (const HeldNotice &notice : m_heldNotices) {
            const quint64 bit = quint64(1) << notice.channel;
            if (notice.code == SOURCE_STATUS_FILE_UNREADABLE)
                untold |= bit;
            // Its "cannot be read" was told: the tile must not keep saying it.
            else if (notice.code == SOURCE_STATUS_FILE_READABLE && !(untold & bit))
                readable.push_back(notice);
            // The file was left all the same: what was told of it ends.
            else if (notice.code == SOURCE_STATUS_FILE_FINISHED)
                readable.push_back(notice);
        }
        m_heldNotices.clear();
        outer = m_noticeOuter;
    }
    if (!outer)
        return;
    for (const HeldNotice &notice : readable)
        outer(notice.id, notice.mask, notice.code, notice.text.constData(), notice.kind, notice.owner);
}

CSSFFileSite::Position CSSFFileSite::followStanding(const Position &presented)
{
    if (m_standing.load() == 0)
        return presented;
    const int mode = m_playMode.load();
    if (mode != PLAY_MODE_FORWARD && mode != PLAY_MODE_REVERSE)
        return presented;
    const Time clock = getClock();
    if (clock.is_not_a_date_time())
        return presented;
    // Pictures that keep up with the clock say where play is; a page whose
    // channels all stand goes on with the clock.
    const boost::posix_time::seconds apart(1);
    Position out = presented;
    if (presented.time.is_not_a_date_time()
        || (mode == PLAY_MODE_FORWARD ? presented.time + apart < clock : clock + apart < presented.time)) {
        out.time = clock;
        out.unitTime = 0;
    }
    return out;
}
