// The file site: lifecycle, channels, packets in, flow control and the
// per-channel requests. Clock, control and time queries are in
// CSSFFileSiteClock.cpp.

#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "IExport.h"
#include "Configuration.h"
#include "Packets.h"

#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

quint64 channelBit(int channel)
{
    return quint64(1) << channel;
}

bool isChannel(int channel)
{
    return channel >= 0 && channel < CSSFFileSite::kChannelCount;
}

// The decoder settings as values, read on the GUI thread that writes them:
// the decode threads never read the global settings.
VideoDecodeSettings decodeSettingsNow()
{
    VideoDecodeSettings settings;
    settings.hardwareFirst = g_configuration.hwaccEnable;
    settings.fixedDecodeSize = g_configuration.detectFixedDecodeSize;
    settings.fixedWidth = g_configuration.aiExFixWidth;
    settings.fixedHeight = g_configuration.aiExFixHeight;
    return settings;
}

} // namespace

CSSFFileSite::CSSFFileSite() = default;

CSSFFileSite::~CSSFFileSite()
{
    // A site that was opened but never closed still releases its threads.
    close();
    stopClock();
}

// ---------------------------------------------------------------- lifecycle

void CSSFFileSite::reset(int)
{
    m_calendar = CALENDARDATA();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        // Meant for a site that was never opened: nothing to stop or free.
        if (m_stopped.load() && m_source.load() == nullptr) {
            m_workers[size_t(channel)].store(nullptr);
            m_ownedWorkers[size_t(channel)].reset();
        }
    }
    m_counter = 0;
    m_audio.reset();
}

void CSSFFileSite::open(const SITEINFO *info)
{
    if (info == nullptr)
        return;
    // reopen passes our own record.
    const SITEINFO given = *info;

    std::lock_guard<std::mutex> siteLock(m_siteLock);
    m_counter = 0;
    startClock();

    m_info = given;
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_repositionedAt = Position();
    }
    m_endDate.store(m_info.endDate);
    m_endTime.store(m_info.endTime);
    m_stopped.store(false);
    m_convertMode = m_info.convertMode;
    m_clockTargetDate.store(m_info.startDate);
    m_clockTargetTime.store(m_info.startTime);
    m_clockFromTarget.store(m_info.startDate != 0);

    openChannels(m_info.channelMask);
    m_audio.setCallback(m_info.audioCallback);
    m_audio.start();

    m_sourceInfo.owner = m_info.owner;
    m_sourceInfo.sourceId = m_info.siteKey;
    m_sourceInfo.siteName = m_info.siteName;
    m_sourceInfo.path = m_info.siteAddress;
    // A conversion is of its one file: other recordings of the channel
    // (copies of it, its neighbours in time) stay out of it.
    m_sourceInfo.onlyNamedFile = m_convertMode == 1;
    m_sourceInfo.userId = m_info.userId;
    m_sourceInfo.password = m_info.password;
    m_sourceInfo.port = m_info.port;
    m_sourceInfo.kind = m_info.siteKind;
    m_sourceInfo.layoutMode = m_info.layoutMode;
    m_sourceInfo.startDate = m_info.startDate;
    m_sourceInfo.startTime = m_info.startTime;
    m_sourceInfo.channelMask = m_info.channelMask;
    m_sourceInfo.openParam = m_info.openParam;
    std::memcpy(m_sourceInfo.channelFlags.data(), m_info.streamType.data(), m_sourceInfo.channelFlags.size());
    m_sourceInfo.deviceFlag = m_info.deviceFlag;
    m_sourceInfo.spareText1 = m_info.spareText1;
    m_sourceInfo.spareText2 = m_info.spareText2;
    m_sourceInfo.spareText3 = m_info.spareText3;
    m_sourceInfo.statusCallback = m_info.statusCallback;
    m_conversionFileDone.store(false);
    m_conversionReached.store(false);
    m_conversionScanned.store(false);
    m_conversionPositioned.store(m_info.startDate == 0);
    if (m_convertMode == 1) {
        // The source reports the end of a file on the thread that delivers
        // its packets, before any packet of the next file.
        const QString own = QFileInfo(m_info.siteAddress).absoluteFilePath();
        const SourceStatusCallback outer = m_info.statusCallback;
        m_sourceInfo.statusCallback = [this, own, outer](quint64 id, quint64 mask, int code, const char *text,
                                                         int kind, quint64 owner) {
            if (code == SOURCE_STATUS_FILE_FINISHED && text != nullptr) {
                // The source went through a file: it reached the data, even
                // where no picture of it could be read (a folder's export).
                m_conversionReached.store(true);
                if (QFileInfo(QString::fromUtf8(text)).absoluteFilePath() == own && m_conversionPositioned.load())
                    m_conversionFileDone.store(true);
            }
            if (code == SOURCE_STATUS_PASSWORD_MISMATCH)
                m_conversionReached.store(true);
            if (code == SOURCE_STATUS_OPEN_FINISHED)
                m_conversionScanned.store(true);
            if (outer)
                outer(id, mask, code, text, kind, owner);
        };
    }
    if (m_convertMode != 1) {
        holdNoticesBefore(m_sourceInfo.statusCallback);
    } else {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        m_heldNotices.clear();
        m_noticeOuter.clear();
    }
    {
        // A recording that ends under a running export ends the export (on
        // the clock thread: the source calls back under its own locks).
        // (A conversion has its own end: the converter's row tells it.)
        const bool converting = m_convertMode == 1;
        const SourceStatusCallback told = m_sourceInfo.statusCallback;
        m_sourceInfo.statusCallback = [this, told, converting](quint64 id, quint64 mask, int code, const char *text,
                                                               int kind, quint64 owner) {
            if (!converting)
                noteSourceEnded(code, mask);
            if (told)
                told(id, mask, code, text, kind, owner);
        };
    }
    m_sourceInfo.playTimeCallback = [this](int *yyyymmdd, int *hhmmss) {
        const Time now = getClock();
        if (now.is_special())
            return false;
        const auto day = now.date();
        const auto time = now.time_of_day();
        *yyyymmdd = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
        *hhmmss = int(time.hours()) * 10000 + int(time.minutes()) * 100 + int(time.seconds());
        return true;
    };
    m_sourceInfo.recDateInfoCallback = m_info.recDateInfoCallback;
    m_sourceInfo.recordTableInfoCallback = m_info.recordTableInfoCallback;
    m_sourceInfo.snapshotCallback = m_info.snapshotCallback;
    m_sourceInfo.videoFrameCallback = [this](READVSTREAM *packet) { onVideoPacket(packet); };
    m_sourceInfo.audioFrameCallback = [this](READASTREAM *packet) { onAudioPacket(packet); };
    m_sourceInfo.calendarCallback = [this](CALENDARDATA *block) { onCalendarData(block); };
    m_sourceInfo.sourceResetCallback = [this] { onSourceReset(); };
    m_sourceInfo.timeTableCallback = [this](TIMETABLEDATA *table) { onTimeTableData(table); };
    m_sourceInfo.notifyCallback = [this](quint32 code, quint32 channel, int flag) {
        onChannelNotify(code, int(channel), flag);
    };

    if (m_source.load() == nullptr) {
        m_ownedSource = m_sourceFactory ? m_sourceFactory() : makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE);
        if (IMediaSource *created = m_ownedSource.get()) {
            // Published before open: the source's threads call back at once.
            m_source.store(created);
            created->open(&m_sourceInfo);
            created->start();
        }
    }

    m_timeTableCallback = m_info.timeTableDataCallback;
    m_calendarCallback = m_info.calendarDataCallback;
}

void CSSFFileSite::setMediaSourceFactory(MediaSourceFactory factory)
{
    m_sourceFactory = std::move(factory);
}

void CSSFFileSite::reopen()
{
    open(&m_info);
}

void CSSFFileSite::stop()
{
    m_stopped.store(true);
    tellWorkerNews();
    stopClock();
    {
        std::lock_guard<std::mutex> siteLock(m_siteLock);
        if (IMediaSource *src = source())
            src->stop();
    }
    m_audio.requestStop();
}

void CSSFFileSite::close()
{
    // Callers stop first; a close without it must not leave threads behind.
    if (!m_stopped.load())
        stop();
    stopClock();

    IMediaSource *src = nullptr;
    {
        std::lock_guard<std::mutex> siteLock(m_siteLock);
        src = source();
        if (src) {
            // Joins the open worker and the playback loop: no packet and no
            // notification comes in after this.
            src->stop();
            src->close();
        }
    }

    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel))
            item->requestStop();
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel)) {
            item->join();
            m_workers[size_t(channel)].store(nullptr);
            m_ownedWorkers[size_t(channel)].reset();
        }
    }

    // Released only now: the decode threads called it for flow control.
    if (src) {
        std::lock_guard<std::mutex> siteLock(m_siteLock);
        m_source.store(nullptr);
        m_ownedSource.reset();
    }
    m_audio.join();
}

// ---------------------------------------------------------------- channels

int CSSFFileSite::openChannels(quint64 channelMask)
{
    if (m_stopped.load())
        return 0;
    m_sourceInfo.channelMask |= channelMask;
    m_info.channelMask |= channelMask;
    if (IMediaSource *src = source())
        src->setStartTime(channelMask, 0, 0);

    const VideoDecodeSettings settings = decodeSettingsNow();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(channelMask & channelBit(channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (worker(channel) != nullptr)
            continue;
        auto made = std::make_unique<CVideoDecodeItem>(channel, this, &m_info, m_convertMode, settings);
        CVideoDecodeItem *item = made.get();
        item->setLowWaterCallback([this](int c) { onLowWater(c); });
        item->setEndOfDataCallback([this](int c) { onEndOfData(c); });
        item->setNewsCallback([this] { tellWorkerNews(); });
        item->start(this, displayMode);
        item->setFilePlayback(true);
        item->setPlayMode(m_playMode.load());
        item->setPlace(m_place.load());
        item->setChannelName(QStringLiteral("%1 [CH:%2]").arg(m_info.siteName).arg(channel + 1).toStdString());
        item->setDisplaySize(true, m_displayWidth[size_t(channel)], m_displayHeight[size_t(channel)]);
        m_ownedWorkers[size_t(channel)] = std::move(made);
        m_workers[size_t(channel)].store(item);
    }
    return 0;
}

void CSSFFileSite::openChannelsAt(quint64 channelMask, quint64, int yyyymmdd, int hhmmss)
{
    m_info.startDate = yyyymmdd;
    m_info.startTime = hhmmss;
    m_sourceInfo.startDate = yyyymmdd;
    m_sourceInfo.startTime = hhmmss;
    openChannels(channelMask & ~m_info.channelMask);
}

void CSSFFileSite::closeChannels(quint64 channelMask)
{
    if (m_stopped.load())
        return;
    // The readers go first, under the source lock: no packet of these
    // channels is delivered afterwards.
    if (IMediaSource *src = source())
        src->removeChannels(channelMask);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(channelMask & channelBit(channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel))
            item->requestStop();
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(channelMask & channelBit(channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel)) {
            item->join();
            m_workers[size_t(channel)].store(nullptr);
            m_ownedWorkers[size_t(channel)].reset();
        }
    }
    m_sourceInfo.channelMask &= ~channelMask;
    m_info.channelMask &= ~channelMask;
}

void CSSFFileSite::closeChannel(int channel)
{
    const quint64 bit = channelBit(channel & 63);
    m_sourceInfo.channelMask &= ~bit;
    closeChannels(bit);
}

bool CSSFFileSite::isEmpty()
{
    return m_sourceInfo.channelMask == 0;
}

// ---------------------------------------------------------------- packets in

void CSSFFileSite::onVideoPacket(READVSTREAM *packet)
{
    if (packet == nullptr || m_stopped.load() || m_conversionFileDone.load())
        return;
    const int endDate = m_endDate.load();
    if (endDate > 2000) {
        const int endTime = m_endTime.load();
        if (endDate < packet->date || (endDate == packet->date && endTime < packet->time))
            return;
    }
    const int channel = packet->channel;
    if (!isChannel(channel))
        return;
    m_conversionReached.store(true);

    // The reader drops its packet on its next read; the bytes it owns are
    // shared with ours rather than copied.
    std::unique_ptr<READVSTREAM> copy(new READVSTREAM(*packet));

    int level = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        CVideoDecodeItem *item = worker(channel);
        // Checked under the channel lock, which the flush takes: a packet
        // either lands before the flush or is dropped here.
        if (m_stopped.load() || m_sourceMoving.load() || item == nullptr)
            return;
        level = item->checkWaterLevel();
        item->enqueue(copy.release());
    }
    // The packet that found the queue full is still queued; hold the channel
    // until the worker drains it (onLowWater).
    if (level == 1) {
        if (IMediaSource *src = source())
            src->setChannelReady(channel, false);
    }
}

void CSSFFileSite::onAudioPacket(READASTREAM *packet)
{
    // One that slips past this check is flushed when the source has moved.
    if (m_sourceMoving.load())
        return;
    m_audio.push(packet);
}

void CSSFFileSite::flushAudioQueue()
{
    m_audio.flush();
}

// Decode thread, no site lock held. Joining a worker happens under its
// channel lock, so this must not take it; checkWaterLevel needs none.
void CSSFFileSite::onLowWater(int channel)
{
    IMediaSource *src = source();
    CVideoDecodeItem *item = isChannel(channel) ? worker(channel) : nullptr;
    // Only a held channel is released: every other call would take the
    // source lock after each picture and stall the delivery of all channels
    // (a full queue holds the channel again before this runs once more).
    if (src && item && !item->isReadingEnabled() && item->checkWaterLevel() == 2)
        src->setChannelReady(channel, true);
}

void CSSFFileSite::onEndOfData(int channel)
{
    IMediaSource *src = source();
    if (src && src->isChannelFinished(channel)) {
        src->finishChannel(channel);
        // A paused seek past the channel's end shows its last picture.
        if (CVideoDecodeItem *item = isChannel(channel) ? worker(channel) : nullptr) {
            int date = 0, time = 0, millisecond = 0;
            item->noMoreData(src->getLostTailTime(channel, &date, &time, &millisecond)
                                 ? CVideoDecodeItem::packetTime(date, time, millisecond)
                                 : Time(boost::date_time::not_a_date_time));
        }
    }
}

// Caller's thread, source lock held, once per reader after a repositioning.
int CSSFFileSite::onChannelNotify(quint32, int channel, int)
{
    // The readers have moved; what the source delivers from now on is new,
    // unless a control call still has them to move (see m_movingCaller).
    {
        std::lock_guard<std::mutex> lock(m_movingLock);
        if (m_movingCaller == std::thread::id() || m_movingCaller == std::this_thread::get_id())
            m_sourceMoving.store(false);
    }
    m_conversionPositioned.store(true);
    flushAudioQueue();
    setClock(Time(boost::date_time::not_a_date_time));
    CVideoDecodeItem *item = isChannel(channel) ? worker(channel) : nullptr;
    if (item == nullptr)
        return -2;
    item->resetPresented();
    const bool reading = item->isReadingEnabled();
    item->flush();
    if (!reading) {
        if (IMediaSource *src = source())
            src->setChannelReady(channel, true);
        item->setReadingEnabled(true);
    }
    return 0;
}

void CSSFFileSite::onCalendarData(const CALENDARDATA *block)
{
    if (block == nullptr)
        return;
    m_calendar = *block;
    if (m_calendarCallback)
        m_calendarCallback();
}

void CSSFFileSite::onTimeTableData(const TIMETABLEDATA *table)
{
    if (table == nullptr)
        return;
    m_timeTable = *table;
    if (m_timeTableCallback)
        m_timeTableCallback(m_info.siteKey);
}

// ---------------------------------------------------------------- per channel

void CSSFFileSite::setChannelStream(int streamType, int channel, int date, int time)
{
    if (!isChannel(channel))
        return;
    m_info.streamType[size_t(channel)] = quint8(streamType);
    m_sourceInfo.channelFlags[size_t(channel)] = quint8(streamType);
    if (date == 0 && time == 0) {
        if (!getChannelPlayDateTime(channel, &date, &time)) {
            date = m_info.startDate;
            time = m_info.startTime;
        }
    }
    m_info.startDate = date;
    m_info.startTime = time;
    m_sourceInfo.startDate = date;
    m_sourceInfo.startTime = time;
    // Only live sites switch the stream at the source.
}

int CSSFFileSite::getChannelStream(int channel)
{
    if (!isChannel(channel))
        return 0;
    return int(qint8(m_info.streamType[size_t(channel)]));
}

void CSSFFileSite::setChannelStreamAt(int streamType, int channel, int value)
{
    if (!isChannel(channel))
        return;
    m_info.streamType[size_t(channel)] = quint8(streamType);
    m_sourceInfo.channelFlags[size_t(channel)] = quint8(streamType);
    if (IMediaSource *src = source())
        src->setChannelFlag(streamType, channel, value);
}

void CSSFFileSite::setChannelDisplaySize(int flag, int channel, int width, int height)
{
    if (!isChannel(channel))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    m_displayWidth[size_t(channel)] = width;
    m_displayHeight[size_t(channel)] = height;
    if (CVideoDecodeItem *item = worker(channel))
        item->setDisplaySize(flag != 0, width, height);
}

void CSSFFileSite::setChannelMinDecodeSize(int channel, bool on)
{
    if (!isChannel(channel))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    if (CVideoDecodeItem *item = worker(channel))
        item->setMinDecodeSize(on);
}

void CSSFFileSite::setChannelTitle(int channel, std::string, int, int)
{
    channelNoop(channel);
}

void CSSFFileSite::channelNoop(int channel)
{
    if (!isChannel(channel))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
}

bool CSSFFileSite::requestCapture(int channel)
{
    if (!isChannel(channel))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    return item != nullptr && item->requestCapture();
}

void CSSFFileSite::notePictureOnScreen(int channel, int date, int time, int millisecond)
{
    if (!isChannel(channel))
        return;
    const qint64 key = VideoExportTap::pictureKey(date, time, millisecond);
    // Where the tile paints: the channel's record of the picture it shows.
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    if (CVideoDecodeItem *item = worker(channel))
        item->notePainted(key);
}

void CSSFFileSite::startExport(QString path, int channel, int type, int mode, int fps)
{
    if (m_stopped.load() || !isChannel(channel))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    // The interface has no result: a refused start shows as isExporting() false.
    if (item && !item->startExport(path, type, quint8(mode), fps))
        qWarning("export of channel %d could not start", channel);
}

bool CSSFFileSite::stopExport(int channel)
{
    if (m_stopped.load() || !isChannel(channel))
        return true;
    // Play came to a lost tail at the recording's end: the file keeps its
    // time, the worker standing the last picture in a moment after it. The
    // source is asked before the channel's lock: its thread takes that lock
    // under its own when it tells a notice.
    IMediaSource *src = source();
    int date = 0, time = 0, millisecond = 0;
    const bool lostTail = m_convertMode != 1 && src != nullptr && src->isChannelFinished(channel)
                          && src->getLostTailTime(channel, &date, &time, &millisecond);
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    if (item != nullptr && lostTail)
        item->awaitLostTailStandIn(CVideoDecodeItem::packetTime(date, time, millisecond));
    return item == nullptr || item->stopExport();
}

void CSSFFileSite::discardExport(int channel)
{
    if (!isChannel(channel))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    // Also once stopped: the file must go whatever state the site is in.
    if (CVideoDecodeItem *item = worker(channel))
        item->discardExport();
}

bool CSSFFileSite::isConversionDone(int channel)
{
    if (m_convertMode != 1)
        return true;
    if (!isChannel(channel))
        return true;
    // A recording without a picture may end while the source positions
    // itself; then its reader is left without a file. Before the source has
    // reached the file, no reader has one yet either: nothing is done then.
    if (!m_conversionFileDone.load()) {
        IMediaSource *src = source();
        if (src == nullptr || !m_conversionPositioned.load())
            return false;
        int date = 0, time = 0;
        const bool reached = m_conversionReached.load()
                             || (m_conversionScanned.load() && !src->getStartTime(&date, &time));
        if (!reached || !src->isChannelFinished(channel))
            return false;
    }
    const CVideoDecodeItem::Time tail = lostTailTime(channel);
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    // A recording that ended in lost pictures is done once the worker named
    // them and stood the last whole picture in to the end, or can no longer:
    // waited for, not timed, or a busy machine's file would end short.
    return item == nullptr || (item->isDrained() && !item->endOfDataStepsDue(tail));
}

bool CSSFFileSite::isExporting(int channel)
{
    if (m_stopped.load() || !isChannel(channel))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    return item != nullptr && item->isExporting();
}

void CSSFFileSite::noteSourceEnded(int code, quint64 channelMask)
{
    int reason = EXPORT_FAILURE_NONE;
    switch (code) {
    case SOURCE_STATUS_FILE_CUT_SHORT: reason = EXPORT_FAILURE_SOURCE_CUT_SHORT; break;
    case SOURCE_STATUS_FILE_REMOVED: reason = EXPORT_FAILURE_SOURCE_REMOVED; break;
    case SOURCE_STATUS_FILE_UNREADABLE: reason = EXPORT_FAILURE_SOURCE_UNREADABLE; break;
    case SOURCE_STATUS_FILE_CHANGED: reason = EXPORT_FAILURE_SOURCE_CHANGED; break;
    // Removed, replaced while open, or cut after it was read whole: every
    // picture it held still comes, so the export goes on.
    default: return;
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (!(channelMask & (quint64(1) << channel)))
            continue;
        quint64 mark = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
            if (const CVideoDecodeItem *item = worker(channel))
                mark = item->queuedMark();
        }
        m_sourceEndedMark[size_t(channel)].store(mark);
        m_sourceEnded[size_t(channel)].store(reason);
    }
}

void CSSFFileSite::endExportsOfEndedSources()
{
    std::vector<int> ended;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const int reason = m_sourceEnded[size_t(channel)].load();
        if (reason == EXPORT_FAILURE_NONE)
            continue;
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        CVideoDecodeItem *item = worker(channel);
        // The pictures read before the end go to the file first.
        if (item != nullptr && item->isExporting() && !item->isPastMark(m_sourceEndedMark[size_t(channel)].load()))
            continue;
        m_sourceEnded[size_t(channel)].store(EXPORT_FAILURE_NONE);
        if (item != nullptr && item->endExportEarly(reason))
            ended.push_back(channel);
    }
    for (int channel : ended)
        if (m_info.exportFailedCallback)
            m_info.exportFailedCallback(this, channel);
}

int CSSFFileSite::takeExportFailure(int channel, int *type, QString *path)
{
    if (!isChannel(channel))
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
    CVideoDecodeItem *item = worker(channel);
    if (item == nullptr)
        return 0;
    const VideoExportTap::Failure failure = item->takeExportFailure();
    if (type)
        *type = failure.type;
    if (path)
        *path = failure.path;
    return failure.reason;
}

void CSSFFileSite::flushDecoders()
{
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(m_channelLocks[size_t(channel)]);
        if (CVideoDecodeItem *item = worker(channel))
            item->flush();
    }
}

void CSSFFileSite::setDecoderOption(int value, void *data)
{
    m_decoderOptionValue = value;
    m_decoderOptionData = data;
}

// ---------------------------------------------------------------- others

void CSSFFileSite::setLiveStorage(QString, bool enable, bool)
{
    m_liveStorage = enable;
}

bool CSSFFileSite::isLiveStorageEnabled()
{
    return m_liveStorage;
}

int CSSFFileSite::counterValue()
{
    return m_counter;
}

SITEINFO *CSSFFileSite::getSiteInfo()
{
    return &m_info;
}

bool CSSFFileSite::allChannelsFinished()
{
    IMediaSource *src = source();
    return src == nullptr || src->allChannelsFinished();
}

quint64 CSSFFileSite::recordedChannels()
{
    IMediaSource *src = source();
    return src == nullptr ? 0 : src->recordedChannels() & m_info.channelMask;
}

bool CSSFFileSite::sourceRequestA(int a, int b, int c, int d, int e)
{
    flushDecoders();
    IMediaSource *src = source();
    return src != nullptr && src->extraRequestA(a, b, c, d, e);
}

bool CSSFFileSite::sourceRequestB(int a, int b, int c)
{
    IMediaSource *src = source();
    return src != nullptr && src->extraRequestB(a, b, c);
}

bool CSSFFileSite::sourceRequestC(int a, int b, int c)
{
    IMediaSource *src = source();
    return src == nullptr || src->extraRequestC(a, b, c);
}

// A file site has none of the device sessions (calendar, time table,
// thumbnails, recording dates): these find nothing to act on.
void CSSFFileSite::dropCalendarSession() {}
void CSSFFileSite::dropThumbSession() {}
void CSSFFileSite::dropRecDateSession() {}
void CSSFFileSite::restartThumbSession() {}
void CSSFFileSite::restartRecDateSession() {}
int CSSFFileSite::queryThumbSession(int, int, int) { return 0; }
int CSSFFileSite::queryRecDateSession(int, int, int) { return 0; }
void CSSFFileSite::recDateSessionCommand(int, int, int, int) {}

void CSSFFileSite::takeCalendarData(CALENDARDATA *out)
{
    if (out)
        *out = m_calendar;
    dropCalendarSession();
}

void CSSFFileSite::takeTimeTableData(TIMETABLEDATA *out)
{
    if (m_stopped.load())
        return;
    if (out)
        *out = m_timeTable;
}

int CSSFFileSite::getTimeTableValue()
{
    return m_timeTable.value;
}

void CSSFFileSite::requestMonthCalendar(int) {}
void CSSFFileSite::setChannelHidden(int, bool) {}
// The receiver picks the channel it plays from each block, so every
// channel's sound is decoded.
void CSSFFileSite::setAudioChannel(int) {}
void CSSFFileSite::setAudioEnabled(bool on)
{
    m_audio.setEnabled(on);
}
void CSSFFileSite::sendAudio(const void *, int, int) {}
void CSSFFileSite::resetChannel(int, int) {}

bool CSSFFileSite::isChannelActive(int)
{
    return true;
}

bool CSSFFileSite::getChannelState(int, quint64 *channelMask)
{
    if (channelMask)
        *channelMask = 0;
    return true;
}
