#include "CVideoDecodeItem.h"

#include "IPlaybackClock.h"
#include "ISite.h"
#include "Packets.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <algorithm>

namespace pt = boost::posix_time;

CVideoDecodeItem::CVideoDecodeItem(int channel, ISite *site, const SITEINFO *info, quint8 exportMode,
                                   const Settings &settings)
    : channel(channel), site(site), decodeStep(settings), exportTap(exportMode),
      integrity([this](const Time &from, const Time &to) { tellDamaged(from, to); })
{
    if (info)
        siteInfo = *info;
    // An export holds back what the tile has not painted: it reads the record.
    exportTap.setScreenSource([this](qint64 *key) { return readScreenRecord(key); });
}

std::atomic<int> CVideoDecodeItem::screenWorkers{0};

CVideoDecodeItem::~CVideoDecodeItem()
{
    join();
    if (screenTells.load())
        screenWorkers.fetch_sub(1);
}

bool CVideoDecodeItem::readScreenRecord(qint64 *key) const
{
    if (!screenTells.load())
        return false;
    std::lock_guard<std::mutex> lock(queueLock);
    *key = onScreenLocked().key;
    return true;
}

void CVideoDecodeItem::setLowWaterCallback(ChannelCallback callback)
{
    std::lock_guard<std::mutex> lock(queueLock);
    lowWaterCallback = std::move(callback);
}

void CVideoDecodeItem::setEndOfDataCallback(ChannelCallback callback)
{
    std::lock_guard<std::mutex> lock(queueLock);
    endOfDataCallback = std::move(callback);
}

void CVideoDecodeItem::start(IPlaybackClock *playbackClock, int mode)
{
    clock.store(playbackClock);
    displayMode.store(mode);
    {
        std::lock_guard<std::mutex> lock(queueLock);
        awaitKeyFrame = false;
        discarding = false;
        stopping.store(false);
    }
    readingEnabled.store(false);
    if (!thread)
        thread = std::make_unique<boost::thread>(&CVideoDecodeItem::runDecode, this);
}

void CVideoDecodeItem::setFilePlayback(bool on)
{
    filePlayback.store(on);
    if (!on)
        capacity.store(kLiveCapacity);
    wakeStanding();
}

void CVideoDecodeItem::setPlayMode(int mode)
{
    playMode.store(mode);
    // Playing or paused, steps still due are over.
    if (mode != PLAY_MODE_STEP_FORWARD && mode != PLAY_MODE_STEP_BACKWARD)
        answeredSerial.store(stepSerial.load());
    wakeStanding();
}

void CVideoDecodeItem::wakeStanding()
{
    {
        // Under the lock: a look that began before the bump waits on a
        // predicate that sees it.
        std::lock_guard<std::mutex> lock(queueLock);
        wakes.fetch_add(1);
    }
    queueCondition.notify_all();
}

quint64 CVideoDecodeItem::standings() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return standCount;
}

bool CVideoDecodeItem::isStanding() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return standing;
}

int CVideoDecodeItem::checkWaterLevel()
{
    std::lock_guard<std::mutex> lock(queueLock);
    const int queued = static_cast<int>(queue.size());
    const int limit = capacity.load();
    if (queued >= limit) {
        readingEnabled.store(false);
        return 1;
    }
    if (queued < limit / 3) {
        readingEnabled.store(true);
        return 2;
    }
    return 0;
}

void CVideoDecodeItem::enqueue(READVSTREAM *packet)
{
    // Declared before the lock: a refused packet is freed after it is released.
    PacketPtr owned(packet);
    if (!packet)
        return;
    std::lock_guard<std::mutex> lock(queueLock);
    if (stopping.load() || discarding)
        return;
    if (awaitKeyFrame) {
        if (static_cast<int>(queue.size()) >= capacity.load() / 2 || !packet->isKeyFrame)
            return;
        awaitKeyFrame = false;
    }
    queue.push_back(std::move(owned));
    ++enqueuedCount;
    queueCondition.notify_all();
}

void CVideoDecodeItem::flush()
{
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    flushLocked(&dropped);
}

void CVideoDecodeItem::flushLocked(std::deque<PacketPtr> *dropped)
{
    pending.store(kNoTime);
    awaitKeyFrame = true;
    dropped->swap(queue);
    doneCount += dropped->size();
    ++generation;
    queueCondition.notify_all();
}

bool CVideoDecodeItem::isPresentingStale() const
{
    if (threadId.load() == std::this_thread::get_id())
        return false;
    std::lock_guard<std::mutex> lock(queueLock);
    return handingOn && handingOnGeneration != generation;
}

bool CVideoDecodeItem::isAwaitingNextPicture() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    if (stopping.load() || onScreenLocked().time.is_not_a_date_time())
        return false;
    if (!pending.load().is_not_a_date_time() || noMoreDataIn == generation)
        return false;
    // Still inside the callback of a picture from before the flush: a
    // receiver that does not give it back cannot be waited for again.
    return !(handingOn && handingOnGeneration != generation && threadId.load() != std::this_thread::get_id());
}

CVideoDecodeItem::OnScreen CVideoDecodeItem::onScreenLocked() const
{
    // A paint of a place left since (a seek) is not the picture shown.
    return painted.place == place ? painted : OnScreen();
}

CVideoDecodeItem::OnScreen CVideoDecodeItem::onScreen() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return onScreenLocked();
}

void CVideoDecodeItem::notePainted(qint64 key)
{
    if (key == 0)
        return;
    // From now on the tile's word is what it shows, not each picture handed on.
    if (!screenTells.exchange(true))
        screenWorkers.fetch_add(1);
    std::lock_guard<std::mutex> lock(queueLock);
    std::lock_guard<std::mutex> shownGuard(shownLock);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->key != key)
            continue;
        // Whether a step is the channel's own to answer depends on it.
        if (painted.key != key) {
            wakes.fetch_add(1);
            queueCondition.notify_all();
        }
        painted.time = packetTime(it->packet.date, it->packet.time, it->packet.millisecond);
        painted.unitTime = it->packet.unitTime;
        painted.place = it->place;
        painted.key = key;
        return;
    }
}

bool CVideoDecodeItem::isScreenBehind() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    const Time last = presented.load();
    const Time shownNow = onScreenLocked().time;
    return !last.is_not_a_date_time() && !shownNow.is_not_a_date_time() && shownNow != last;
}

bool CVideoDecodeItem::isDrained() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    // A stretch the data ended in is told before the conversion ends.
    return idle && queue.empty() && !(integrity.isUntold() && noMoreDataIn == generation);
}

quint64 CVideoDecodeItem::queuedMark() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return enqueuedCount;
}

bool CVideoDecodeItem::isPastMark(quint64 mark) const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return doneCount >= mark || (idle && queue.empty());
}

void CVideoDecodeItem::resetPresented()
{
    std::lock_guard<std::mutex> lock(queueLock);
    presented.store(kNoTime);
    presentedUnit.store(0);
    ++generation;
    queueCondition.notify_all();
}

void CVideoDecodeItem::setPresentBound(const Time &from, bool reverse, bool afterPresented, bool fromExclusive,
                                       quint64 newPlace, bool fromScreen)
{
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    if (newPlace != 0)
        place = newPlace;
    Time last = afterPresented ? presented.load() : kNoTime;
    // A step goes on from the picture on screen, which may lag those handed on.
    const OnScreen shownNow = onScreenLocked();
    if (fromScreen && afterPresented && !shownNow.time.is_not_a_date_time())
        last = shownNow.time;
    // Nothing shown since the last repositioning: the picture on screen is
    // still the bound that one set (speed changes pressed in a row).
    if (afterPresented && last.is_not_a_date_time() && !boundInclusive)
        last = presentBound;
    const bool fromBound = last.is_not_a_date_time();
    presentBound = fromBound ? from : last;
    boundInclusive = fromBound && !fromExclusive;
    boundReverse = reverse;
    seekPictureDue = !afterPresented;
    // The repositioning's own step (if any) is counted after it: steps of
    // the old place or direction are over.
    answeredSerial.store(stepSerial.load());
    // The picture on screen stays there until the new position shows one;
    // a seek's new place does not go on from it.
    if (!afterPresented)
        painted = OnScreen();
    // A seek: the old place's picture is not what the tile goes on to show.
    if (!afterPresented)
        forgetShown();
    // Nothing queued from before may pass (and so lift) the bound.
    flushLocked(&dropped);
}

void CVideoDecodeItem::setPlace(quint64 value)
{
    std::lock_guard<std::mutex> lock(queueLock);
    place = value;
}

bool CVideoDecodeItem::isAwaitingSeekPicture() const
{
    std::lock_guard<std::mutex> lock(queueLock);
    return seekPictureDue && !(idle && queue.empty());
}

void CVideoDecodeItem::noMoreData(const Time &lostTail)
{
    std::lock_guard<std::mutex> lock(queueLock);
    noMoreDataIn = endOfDataIn;
    noMoreDataLostTail = lostTail;
    tellNews();
}

bool CVideoDecodeItem::isBeforeBound(const Time &time) const
{
    if (presentBound.is_not_a_date_time() || time.is_not_a_date_time())
        return false;
    if (time == presentBound)
        return !boundInclusive;
    return boundReverse ? time > presentBound : time < presentBound;
}

void CVideoDecodeItem::requestStop()
{
    stopping.store(true);
    std::lock_guard<std::mutex> lock(queueLock);
    endOfDataCallback.clear();
    queueCondition.notify_all();
    tellNews();
}

void CVideoDecodeItem::join()
{
    requestStop();
    if (thread) {
        thread->join();
        thread.reset();
    }
    exportTap.close();
    decodeStep.close();
    standInFrame.reset();
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        shown.clear();
        shownBytes = 0;
        screenMatched = false;
        asked.frame.reset();
        shownCaptureAsked.store(false);
    }
    captureConverter.reset();
    std::deque<PacketPtr> dropped;
    std::lock_guard<std::mutex> lock(queueLock);
    pending.store(kNoTime);
    awaitKeyFrame = true;
    dropped.swap(queue);
    doneCount += dropped.size();
    ++generation;
    queueCondition.notify_all();
}

CVideoDecodeItem::Time CVideoDecodeItem::packetTime(int date, int time, int millisecond)
{
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    if (date <= 0 || year < 1400 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > boost::gregorian::gregorian_calendar::end_of_month_day(year, month))
        return kNoTime;
    const boost::gregorian::date calendarDay(year, month, day);
    return pt::ptime(calendarDay, pt::hours(time / 10000) + pt::minutes(time / 100 % 100)
                                      + pt::seconds(time % 100) + pt::milliseconds(millisecond));
}

bool CVideoDecodeItem::isCurrent(quint64 taken) const
{
    return generation == taken;
}

void CVideoDecodeItem::fireEndOfData()
{
    ChannelCallback callback;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (stopping.load())
            return;
        callback = endOfDataCallback;
    }
    if (callback)
        callback(channel);
}
