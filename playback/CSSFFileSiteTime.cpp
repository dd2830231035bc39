// The file site's time queries: the play position, the next step's target,
// the seek time and the recorded range.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "SiteTimeFields.h"

#include <QDate>
#include <QTime>

#include <boost/date_time/gregorian/gregorian_types.hpp>

namespace pt = boost::posix_time;
using namespace sitetime;

// ---------------------------------------------------------------- queries

CSSFFileSite::Position CSSFFileSite::presentedPosition(Pick pick, bool byScreen)
{
    // With the site stopped, or with no channel that has a picture, this goes back with its time
    // unset, so callers test the time before they use the position.
    Position chosen;
    if (m_stopped.load())
        return chosen;
    const quint64 mask = m_info.channelMask;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(mask & (quint64(1) << channel)))
            continue;
        // The lock covers one channel for one turn of the loop. Play may move on between channels,
        // so the result is no snapshot of a single instant.
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        const CVideoDecodeItem *item = worker(channel);
        if (item == nullptr)
            continue;
        Time presented = item->presentedTime();
        int unitTime = item->presentedUnitTime();
        // By the screen also a channel that has handed on nothing since the
        // last repositioning (fast play that brought it nothing): its
        // picture is still on screen.
        if (byScreen) {
            const CVideoDecodeItem::OnScreen shown = item->onScreen();
            if (!shown.time.is_not_a_date_time()) {
                presented = shown.time;
                unitTime = shown.unitTime;
            }
        }
        if (presented.is_not_a_date_time())
            continue;
        // With channels at 10:00:05 and 10:00:07, Latest gives 10:00:07 and Earliest 10:00:05. The
        // unit time is taken along with the time, so both come from the same channel.
        if (chosen.time.is_not_a_date_time()
            || (pick == Pick::Latest ? later(presented, chosen.time) : later(chosen.time, presented))) {
            chosen.time = presented;
            chosen.unitTime = unitTime;
        }
    }
    return chosen;
}

bool CSSFFileSite::publishPosition(const Position &position, int *year, int *month, int *day, int *hour,
                                   int *minute, int *second, int *millisecond, int *unitTime)
{
    {
        // The position is stored even when it is unset and the call then returns false. This lock
        // ends before the site lock is taken; neither mutex is recursive, so callers must hold
        // neither of them.
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_playPosition = position;
    }
    if (position.time.is_not_a_date_time())
        return false;
    std::lock_guard<std::mutex> siteLock(m_siteLock);
    if (source() == nullptr || m_stopped.load())
        return false;
    const Fields f = split(position.time);
    put(year, f.year);
    put(month, f.month);
    put(day, f.day);
    put(hour, f.hour);
    put(minute, f.minute);
    put(second, f.second);
    put(millisecond, f.millisecond);
    put(unitTime, position.unitTime);
    // The fields are already written when their values fail this check, so callers must go by the
    // return value and not by the numbers.
    return plausible(f);
}

bool CSSFFileSite::currentPosition(Position *out)
{
    const int mode = m_playMode.load();
    // The channel furthest along speaks for the site: the latest when going forward, the earliest
    // in the other modes.
    const Position presented = followStanding(presentedPosition(
        mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_FORWARD ? Pick::Latest : Pick::Earliest));
    if (!presented.time.is_not_a_date_time()) {
        *out = presented;
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        // With nothing presented, the remembered repositioning stands in, and failing that the
        // recording's start. The call fails only when the start is unknown too, and out then holds
        // an unset time.
        if (!m_repositionedAt.time.is_not_a_date_time()) {
            *out = m_repositionedAt;
            return true;
        }
    }
    out->time = startTime();
    out->unitTime = 0;
    return !out->time.is_not_a_date_time();
}

void CSSFFileSite::rememberRepositioning(const Position &at)
{
    std::lock_guard<std::mutex> lock(m_positionLock);
    m_repositionedAt = at;
}

CSSFFileSite::Time CSSFFileSite::startTime() const
{
    const int date = m_info.startDate;
    const int time = m_info.startTime;
    // The numbers are taken apart by decimal places: 93005 gives hour 9, minute 30, second 5. They
    // are checked first because the Boost date constructor throws on a month or day out of range.
    // A date of 0 fails the check and gives kNoTime.
    if (!QDate::isValid(date / 10000, date / 100 % 100, date % 100)
        || !QTime::isValid(time / 10000, time / 100 % 100, time % 100))
        return kNoTime;
    return pt::ptime(boost::gregorian::date(date / 10000, date / 100 % 100, date % 100),
                     pt::hours(time / 10000) + pt::minutes(time / 100 % 100) + pt::seconds(time % 100));
}

CSSFFileSite::Time CSSFFileSite::unshownFrom(bool reverse, const Time &at) const
{
    const Time start = startTime();
    // Going forward from 09:10 in a recording that starts at 09:00 gives 09:00. In reverse, or
    // without a valid start, the time comes back as it was.
    return !reverse && !start.is_not_a_date_time() && start < at ? start : at;
}

void CSSFFileSite::readersCover(bool reverse, Position *at, bool fromScreen)
{
    // The pick is the opposite of currentPosition's: the channel furthest behind. Forward, with
    // channels at 10:00:05 and 10:00:09, this sets 10:00:05. Only the time is replaced, and with
    // nothing presented the caller's position stays as it was.
    const Position behind = presentedPosition(reverse ? Pick::Latest : Pick::Earliest, fromScreen);
    if (!behind.time.is_not_a_date_time())
        at->time = behind.time;
}

bool CSSFFileSite::getPlayTime(int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    // Only forward play takes the latest channel here; stepping forward takes the earliest, unlike
    // in getPlayPosition. The remembered repositioning is not consulted, so after a change of
    // direction this can fail where getPlayPosition succeeds.
    const Position p =
        followStanding(presentedPosition(m_playMode.load() == PLAY_MODE_FORWARD ? Pick::Latest : Pick::Earliest));
    return publishPosition(p, year, month, day, hour, minute, second, nullptr, nullptr);
}

bool CSSFFileSite::getPlayDateTime(int *yyyymmdd, int *hhmmss)
{
    int y, mo, d, h, mi, s;
    if (!getPlayTime(&y, &mo, &d, &h, &mi, &s))
        return false;
    // Packed by decimal places, the layout startTime takes apart: 9:30:05 becomes 93005, with no
    // leading zero.
    put(yyyymmdd, y * 10000 + mo * 100 + d);
    put(hhmmss, h * 10000 + mi * 100 + s);
    return true;
}

bool CSSFFileSite::getChannelPlayTime(int channel, int *year, int *month, int *day, int *hour, int *minute,
                                      int *second)
{
    Position p;
    // The range is tested before the shift and the lock index, which need a channel within it. A
    // refused channel still reaches publishPosition with an unset position, which replaces
    // m_playPosition and gives false.
    if (channel >= 0 && channel < kChannelCount && !m_stopped.load()
        && (m_info.channelMask & (quint64(1) << channel))) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (const CVideoDecodeItem *item = worker(channel)) {
            p.time = item->presentedTime();
            p.unitTime = item->presentedUnitTime();
        }
    }
    return publishPosition(p, year, month, day, hour, minute, second, nullptr, nullptr);
}

bool CSSFFileSite::getChannelPlayDateTime(int channel, int *yyyymmdd, int *hhmmss)
{
    int y, mo, d, h, mi, s;
    if (!getChannelPlayTime(channel, &y, &mo, &d, &h, &mi, &s))
        return false;
    put(yyyymmdd, y * 10000 + mo * 100 + d);
    put(hhmmss, h * 10000 + mi * 100 + s);
    return true;
}

bool CSSFFileSite::getPlayPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                   int *millisecond, int *unitTime)
{
    const int mode = m_playMode.load();
    Position presented =
        presentedPosition(mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_FORWARD ? Pick::Latest : Pick::Earliest);
    if (presented.time.is_not_a_date_time() && (mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_REVERSE)) {
        // Playing, nothing presented since a speed or direction change: play
        // goes on from the place it was at, whose picture the screen still
        // shows.
        std::lock_guard<std::mutex> lock(m_positionLock);
        // The lock must end with this block: publishPosition takes the same mutex further down and
        // would otherwise wait on its own thread.
        presented = m_repositionedAt;
    }
    // Applied after the fallback, so that while channels stand, a remembered place the clock has
    // left by more than a second gives way to the clock as well.
    const Position p = followStanding(presented);
    return publishPosition(p, year, month, day, hour, minute, second, millisecond, unitTime);
}

bool CSSFFileSite::getNextPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                                   int *millisecond, int *unitTime)
{
    // Stepping forward goes to the channel furthest behind, stepping back to
    // the one furthest ahead; a channel with nothing pending cannot step.
    // By the picture each channel shows: one that has handed on nothing
    // since a turn still shows the picture from before it.
    const int mode = m_playMode.load();
    // Play chooses the other way round from a step in the same direction: forward play takes the
    // channel furthest ahead, reverse play the one furthest behind.
    const bool furthestAhead = mode == PLAY_MODE_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
    Position next;
    Time chosenShown = kNoTime;
    if (!m_stopped.load()) {
        const quint64 mask = m_info.channelMask;
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (!(mask & (quint64(1) << channel)))
                continue;
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            const CVideoDecodeItem *item = worker(channel);
            if (item == nullptr)
                continue;
            const Time shown = item->shownTime();
            const Time pending = item->pendingTime();
            if (shown.is_not_a_date_time() || pending.is_not_a_date_time())
                continue;
            // The choice goes by the picture shown, but the target is that channel's pending one.
            // Stepping forward with one channel at 10:00:01, next 10:00:04, and another at
            // 10:00:02, next 10:00:03, gives 10:00:04.
            if (chosenShown.is_not_a_date_time()
                || (furthestAhead ? later(shown, chosenShown) : later(chosenShown, shown))) {
                chosenShown = shown;
                next.time = pending;
                next.unitTime = item->shownUnitTime();
            }
        }
    }
    return publishPosition(next, year, month, day, hour, minute, second, millisecond, unitTime);
}

bool CSSFFileSite::getSeekTime(int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    Time seekTime;
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        // Copied under the lock and split after it. This query leaves m_playPosition alone and
        // does not ask whether the site is stopped.
        seekTime = m_seekTime;
    }
    if (seekTime.is_not_a_date_time())
        return false;
    const Fields f = split(seekTime);
    put(year, f.year);
    put(month, f.month);
    put(day, f.day);
    put(hour, f.hour);
    put(minute, f.minute);
    put(second, f.second);
    return true;
}

bool CSSFFileSite::getRecordStartTime(int *yyyymmdd, int *hhmmss)
{
    IMediaSource *src = source();
    // Asked of the source, where startTime goes by m_info, so without a source there is no answer.
    return src != nullptr && src->getStartTime(yyyymmdd, hhmmss);
}

bool CSSFFileSite::getRecordEndTime(int *yyyymmdd, int *hhmmss)
{
    IMediaSource *src = source();
    return src != nullptr && src->getEndTime(yyyymmdd, hhmmss);
}
