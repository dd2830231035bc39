#pragma once
// The site of recorded files: owns one media source (MediaSource_SSFFile),
// one decode worker per open channel and the playback clock the workers pace
// by. Packets come in on the media source's playback thread and go to the
// worker of their channel; a worker whose queue is full holds its channel's
// reading until it drains below a third.
//
// Locks, outermost first (never the other way round):
//   m_siteLock             open, the media-source part of stop and close, and
//                          the conversion step of the time queries;
//   m_channelLocks[n]      every site access to worker n; one at a time;
//   media source lock      (inside the source) around each delivery and each
//                          repositioning; it calls onVideoPacket, which takes
//                          a channel lock, and onChannelNotify, which takes
//                          none. So no thread may wait for the source while
//                          it holds a channel lock: setChannelReady is called
//                          after the channel lock is released;
//   worker queue lock      (inside the worker); it may call setClock;
//   the clock's own lock   setting and advancing the clock (SitePlaybackClock).
// m_positionLock guards the play position and the seek time and nests inside
// nothing else it could wait for.
//
// Threads: the caller's GUI thread for every ISite operation; the media
// source's playback thread (onVideoPacket), the caller's thread during a
// repositioning (onChannelNotify, under the source lock); the decode threads
// (onLowWater, onEndOfData, getClock, setClock); the clock thread; the audio
// thread of m_audio (its lock stands alone, see CSiteAudioPath).

#include "EnginePtr.h"
#include "IMediaSource.h"
#include "IPlaybackClock.h"
#include "CSiteAudioPath.h"
#include "ISite.h"
#include "SitePlaybackClock.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>

class CVideoDecodeItem;
class READASTREAM;

class CSSFFileSite : public ISite, public IPlaybackClock
{
public:
    using Time = boost::posix_time::ptime;

    static constexpr int kChannelCount = 64;
    // Clock thread pass.
    static constexpr int kClockPassMs = 30;
    // The clock follows the decoders when they are further apart than this.
    static constexpr int kResyncMs = 3000;
    // A control call waits for the workers by what they tell (see
    // awaitWorkers); only a worker that does not come back (a picture
    // callback that never returns, a reader that stands) is given up after
    // this long.
    static constexpr int kStuckWorkerMs = 3000;

    // After a seek the clock stands at the first picture until no channel
    // is still decoding up to its own, at most this long: such a channel
    // would otherwise hand on every picture it falls behind by, all at once,
    // while the others still decode.
    static constexpr int kSeekSettleMs = 1000;

    // Makes the media source the first open reads through.
    using MediaSourceFactory = std::function<MediaSourcePtr()>;

    CSSFFileSite();
    ~CSSFFileSite() override;
    CSSFFileSite(const CSSFFileSite &) = delete;
    CSSFFileSite &operator=(const CSSFFileSite &) = delete;

    // ---- ISite: lifecycle and channels ----
    void reset(int ignored) override;
    void stop() override;
    void close() override;
    void open(const SITEINFO *info) override;
    void reopen() override;

    // ---- ISite: playback control and time queries ----
    // Flushes the workers, then repositions every reader at the target (an
    // invalid calendar date or time of day is ignored).
    void seek(int year, int month, int day, int hour, int minute, int second, bool isDst) override;
    bool getSeekTime(int *year, int *month, int *day, int *hour, int *minute, int *second) override;
    bool getPlayDateTime(int *yyyymmdd, int *hhmmss) override;
    bool getPlayTime(int *year, int *month, int *day, int *hour, int *minute, int *second) override;
    bool getChannelPlayDateTime(int channel, int *yyyymmdd, int *hhmmss) override;
    bool getChannelPlayTime(int channel, int *year, int *month, int *day, int *hour, int *minute,
                            int *second) override;
    void dropCalendarSession() override;
    void takeCalendarData(CALENDARDATA *out) override;

    void playForward() override;
    void playReverse() override;
    void stepForward() override;
    void stepBackward() override;
    // Repositions at the present play position (see currentPosition) unless
    // the change stays among the reverse or among the fast-forward speeds.
    // -2 when there is no position to reposition at; nothing changes then.
    int setSpeed(int speedIndex, bool isDst) override;
    void pause() override;
    void resume() override;
    void getPlayMode(int *mode) override;
    void getSpeedIndex(int *speedIndex) override;

    void setChannelStream(int streamType, int channel, int date, int time) override;
    int getChannelStream(int channel) override;
    void setChannelStreamAt(int streamType, int channel, int value) override;
    void requestMonthCalendar(int yyyymmdd) override;
    void takeTimeTableData(TIMETABLEDATA *out) override;
    int getTimeTableValue() override;

    void closeChannel(int channel) override;
    void closeChannels(quint64 channelMask) override;
    int openChannels(quint64 channelMask) override;
    bool isEmpty() override;
    bool sourceRequestA(int a, int b, int c, int d, int e) override;
    bool sourceRequestB(int a, int b, int c) override;
    void setDecoderOption(int value, void *data) override;

    void startExport(QString path, int channel, int type, int mode, int fps) override;
    bool stopExport(int channel) override;
    void discardExport(int channel) override;
    bool isExporting(int channel) override;
    int takeExportFailure(int channel, int *type, QString *path) override;
    void openChannelsAt(quint64 channelMask, quint64 openParam, int yyyymmdd, int hhmmss) override;
    bool sourceRequestC(int a, int b, int c) override;
    int counterValue() override;
    void setChannelHidden(int channel, bool hidden) override;
    void flushDecoders() override;
    bool isConversionDone(int channel) override;
    void setAudioChannel(int channel) override;
    void setAudioEnabled(bool on) override;
    void sendAudio(const void *data, int length, int channel) override;
    bool getRecordStartTime(int *yyyymmdd, int *hhmmss) override;
    bool getRecordEndTime(int *yyyymmdd, int *hhmmss) override;
    void recDateSessionCommand(int a, int b, int c, int d) override;
    void restartThumbSession() override;
    void restartRecDateSession() override;
    bool allChannelsFinished() override;
    quint64 recordedChannels() override;
    SITEINFO *getSiteInfo() override;
    int queryThumbSession(int a, int b, int c) override;
    int queryRecDateSession(int a, int b, int c) override;
    void dropThumbSession() override;
    void dropRecDateSession() override;

    void onVideoPacket(READVSTREAM *packet) override;
    void setChannelDisplaySize(int flag, int channel, int width, int height) override;
    bool requestCapture(int channel) override;
    void notePictureOnScreen(int channel, int date, int time, int millisecond) override;
    void resetChannel(int channel, int flag) override;
    bool isChannelActive(int channel) override;
    bool getChannelState(int kind, quint64 *channelMask) override;
    int onChannelNotify(quint32 code, int channel, int flag) override;
    void setLiveStorage(QString path, bool enable, bool keyFramesOnly) override;
    bool isLiveStorageEnabled() override;
    void setChannelMinDecodeSize(int channel, bool on) override;
    void setChannelTitle(int channel, std::string title, int a, int b) override;
    void channelNoop(int channel) override;

    // ---- the file site's own ----
    void onCalendarData(const CALENDARDATA *block);
    void onTimeTableData(const TIMETABLEDATA *table);
    // The play position with milliseconds and the presented unit time.
    bool getPlayPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                         int *millisecond, int *unitTime);
    // The time the next step goes to: the pending time of the channel that
    // is furthest behind in the play direction.
    bool getNextPosition(int *year, int *month, int *day, int *hour, int *minute, int *second,
                         int *millisecond, int *unitTime);
    void onSourceReset();
    // Sound packets of the readers: a copy goes to the audio thread's queue.
    void onAudioPacket(READASTREAM *packet);

    // How often the clock has jumped to the decoders since construction (for
    // tools and benchmarks).
    int resyncCount() const { return m_resyncs.load(); }
    // Sound packets waiting for the audio thread (for tests and tools).
    int queuedAudioPackets() const { return m_audio.queuedPackets(); }
    // Waits for the workers that ended at the guard, a worker having told
    // nothing (for tests and tools).
    int givenUpWaits() const { return m_givenUpWaits.load(); }

    // Replaces the file media source (MediaSource_SSFFile) that the next
    // open makes, e.g. with a scripted source in tests; an empty factory
    // restores it. Call before open.
    void setMediaSourceFactory(MediaSourceFactory factory);

    // ---- IPlaybackClock (decode threads) ----
    Time getClock() const override;
    void setClock(const Time &time) override;
    bool setClockIfUnset(const Time &time) override { return m_clock.setIfUnset(time); }
    Time clockStartFor(const Time &packetStart) override;
    bool isClockHeld() const override { return m_settleUntilNs.load() != 0; }

private:
    // Play position and the unit time of the picture it came from.
    struct Position {
        Time time{boost::date_time::not_a_date_time};
        int unitTime = 0;
    };
    enum class Pick { Latest, Earliest };

    // Clock.
    void startClock();
    void stopClock();
    // One pass of the clock thread.
    void clockPass();
    // Follows the decoders when the clock has drifted too far from the
    // packet they wait on.
    void resyncClock();

    // Flushes the workers and repositions every reader at the present play
    // position, playing forward or in reverse at x1, then enters playMode.
    void reposition(bool reverse, int playMode);
    // Sets the clock to where the next step goes, when that is known.
    void stepClockToNext(bool onlyIfUnset = false);
    void flushDecodeItems();
    // Unless stopped: f(worker) for each channel that has one, under its
    // channel lock (defined where it is used).
    template <typename F>
    void forEachWorker(F &&f);
    // Before the readers go back to a key frame: each worker goes on after
    // the picture it presented last (in the play direction), or from `from`
    // (inclusive) when it has presented none since the last seek or when
    // `fromPresented` is false. `fromScreen`: a step, a turn or a speed
    // change, which goes on from the picture the screen shows where it lags
    // those handed on.
    void setPresentBounds(bool reverse, const Time &from, bool fromPresented, bool fromExclusive = false,
                          quint64 newPlace = 0, bool fromScreen = false);
    // Before the source moves: stops what it still delivers from the old
    // position (until it has moved), sets the workers' bounds (see
    // setPresentBounds), empties the queues and waits for a picture already
    // being handed on.
    void leaveOldPosition(bool reverse, const Time &from, bool fromPresented, bool fromExclusive = false,
                          quint64 newPlace = 0, bool fromScreen = false);
    void awaitStalePictures();
    // Until no worker is busy as `busy` tells: looked at again each time a
    // worker tells news (m_workerNews), never by the clock; a worker that
    // tells nothing for kStuckWorkerMs is given up.
    void awaitWorkers(bool (*busy)(const CVideoDecodeItem &));
    // After a step's repositioning: every worker with a picture on screen
    // has its next packet from the new position, or the source has nothing
    // more for it (nothing is known of one the readers have not brought yet).
    void awaitRepositionedPackets();
    // What the workers tell (see CVideoDecodeItem::setNewsCallback): a
    // count, so that a wait sees news that came while it looked.
    void tellWorkerNews();
    std::mutex m_workerNewsLock;
    std::condition_variable m_workerNews;
    quint64 m_workerNewsCount = 0; // guarded by m_workerNewsLock
    void flushAudioQueue();
    void applyPlayMode();
    // While the clock moves to a step's place and until the step begins: no
    // worker presents by the moved clock under the last step.
    void holdStep();
    // After the clock is set for a step: each worker may present once more.
    void beginStep();
    // Where playForward, playReverse and setSpeed reposition: the presented
    // picture chosen by the play mode, else where the last of them
    // repositioned, else the start time (which seek updates). False when
    // none is known.
    bool currentPosition(Position *out);
    // Remembers a repositioning's target (see m_repositionedAt).
    void rememberRepositioning(const Position &at);
    // Moves a repositioning's target to the channel furthest behind in the
    // new direction, so that the readers start where every channel can go on
    // from its own picture (see setPresentBounds); `fromScreen` as there.
    void readersCover(bool reverse, Position *at, bool fromScreen = false);
    // The start time (open, seek); not-a-time when invalid.
    Time startTime() const;
    // Where a channel that has shown nothing since the last seek goes on
    // from: forward the start time when it lies before `at` (the seek
    // target is not skipped because other channels are further on), else `at`.
    Time unshownFrom(bool reverse, const Time &at) const;
    // The presented time of the open channels picked by `pick`; with
    // `byScreen`, each channel's picture on screen (CVideoDecodeItem::onScreen).
    Position presentedPosition(Pick pick, bool byScreen = false);
    // Some tile shows a picture handed on before its channel's last one.
    bool screenLags();
    // Stores the position and splits it; false when it is not a valid time or
    // the site is stopped.
    bool publishPosition(const Position &position, int *year, int *month, int *day, int *hour,
                         int *minute, int *second, int *millisecond, int *unitTime);

    // Seek settling (see kSeekSettleMs): begins the hold; true while the
    // clock is held (clock thread, once the clock is set), ending it once
    // every channel is ready.
    void beginSeekSettling();
    bool isSeekSettling();

    void onLowWater(int channel);
    void onEndOfData(int channel);
    // Where the channel's recording ended in lost pictures (the reader's), or
    // not-a-time. Asked with no channel lock held: the source answers under
    // the lock its delivery holds while it takes a channel lock.
    Time lostTailTime(int channel);

    CVideoDecodeItem *worker(int channel) const { return m_workers[size_t(channel)].load(); }
    IMediaSource *source() const { return m_source.load(); }

    // Site lock: open, close, and the source pointer's creation and release.
    std::mutex m_siteLock;
    std::atomic<bool> m_stopped{true};
    // Set from leaveOldPosition until the source has moved: packets that
    // arrive meanwhile are from the old position.
    std::atomic<bool> m_sourceMoving{false};
    // The thread of the control call that set m_sourceMoving, until its
    // source call has returned (none: no call under way). Only that call's
    // own notices (on its thread) end the move early: a notice of an earlier
    // call the source applied late, as it started, comes from its own thread
    // before the readers have moved for this one. Guards both changes.
    std::mutex m_movingLock;
    std::thread::id m_movingCaller;
    // After a control call's source call: what the source delivers is new.
    void endSourceMove();
    // The seek the workers' pictures belong to (PUSHVIDEO::place); from 1.
    std::atomic<quint64> m_place{1};
    // Created by the first open, released by close (after every thread that
    // could call it has been joined). m_source is m_ownedSource, for reading
    // without the site lock.
    std::atomic<IMediaSource *> m_source{nullptr};
    MediaSourcePtr m_ownedSource; // guarded by m_siteLock
    MediaSourceFactory m_sourceFactory; // GUI thread; empty: the file source

    // Written on the GUI thread only (open, seek, channel operations); the
    // workers copy m_info when they are made.
    SITEINFO m_info;
    MEDIASOURCEINFO m_sourceInfo;
    // The end limit of m_info, read by the playback thread.
    std::atomic<int> m_endDate{0};
    std::atomic<int> m_endTime{0};
    quint8 m_convertMode = 0;
    // A conversion site (convert mode 1) covers its one recording: once the
    // source reports that file finished after the start position was taken,
    // packets of the files after it in the folder are dropped. Reports
    // before that come from the source's own positioning. Set on the
    // source's threads.
    std::atomic<bool> m_conversionPositioned{false};
    std::atomic<bool> m_conversionFileDone{false};
    // The source has reached the recording: a packet came, or it reported
    // the file finished (at any time) or its password refused. Before that
    // a reader without a file has not started on it, it has not finished it.
    std::atomic<bool> m_conversionReached{false};
    // The source's folder scan is over (then a source without any recording
    // has nothing to reach).
    std::atomic<bool> m_conversionScanned{false};

    // Worker n: written under channel lock n on the GUI thread; read there,
    // and by callbacks that run while the worker exists.
    std::array<std::atomic<CVideoDecodeItem *>, kChannelCount> m_workers{};
    // Owns worker n (m_workers[n] is its pointer, for reading without the lock).
    std::array<std::unique_ptr<CVideoDecodeItem>, kChannelCount> m_ownedWorkers;
    std::array<std::recursive_mutex, kChannelCount> m_channelLocks;
    // Per channel: the ExportFailure of a recording that ended under the
    // channel (set by the source's status, taken by the clock thread), and
    // the worker's mark of the packets queued when the status came: those
    // were read before the end and go to the file first, however long they
    // take to play; the next file's packets after them do not count.
    std::array<std::atomic<int>, kChannelCount> m_sourceEnded{};
    std::array<std::atomic<quint64>, kChannelCount> m_sourceEndedMark{};
    void noteSourceEnded(int code, quint64 channelMask);
    // Clock thread: ends the exports of those channels.
    void endExportsOfEndedSources();

    // A notice of trouble in a channel's recording (cut short, removed,
    // cannot be read, readable again) is told when play reaches it: the
    // reader runs ahead of play by the pictures queued for the channel, and
    // the notice waits until they have been handed on (CSSFFileSiteNotices.cpp).
    struct HeldNotice {
        quint64 serial = 0;
        quint64 id = 0;
        quint64 mask = 0;
        int code = 0;
        QByteArray text;
        int kind = 0;
        quint64 owner = 0;
        int channel = 0;
        quint64 mark = 0;
    };
    // Wraps the status callback so (not for a conversion: its row tells the
    // file's end).
    void holdNoticesBefore(SourceStatusCallback outer);
    // Source threads: false when the notice is to be told now.
    bool holdNotice(quint64 id, quint64 mask, int code, const char *text, int kind, quint64 owner);
    // Clock thread: tells the held notices play has reached, in order per channel.
    void tellReachedNotices();
    // A repositioning: trouble play did not reach is told again when it
    // does; a channel readable again is told so at once.
    void dropHeldNotices();
    std::mutex m_noticeLock;
    std::vector<HeldNotice> m_heldNotices;   // guarded by m_noticeLock
    SourceStatusCallback m_noticeOuter;      // guarded by m_noticeLock
    quint64 m_noticeSerial = 0;              // guarded by m_noticeLock
    // Channels told unreadable and not since readable: while they stand,
    // the play position follows the clock when no picture keeps up with it.
    std::atomic<quint64> m_standing{0};
    Position followStanding(const Position &presented);
    // Display size for workers made later; GUI thread only.
    std::array<int, kChannelCount> m_displayWidth{};
    std::array<int, kChannelCount> m_displayHeight{};

    // The clock and its thread (started by open and after a seek, stopped
    // by stop, close and during a seek; GUI thread).
    SitePlaybackClock m_clock;

    std::atomic<int> m_resyncs{0};
    std::atomic<int> m_givenUpWaits{0};
    // Steady-clock nanoseconds until which a seek may hold the clock; 0: none.
    std::atomic<qint64> m_settleUntilNs{0};

    std::atomic<int> m_speedIndex{SPEED_INDEX_NORMAL};
    std::atomic<int> m_playMode{PLAY_MODE_FORWARD};
    std::atomic<int> m_reverse{0};

    // Guarded by m_positionLock (the clock thread writes the play position
    // while stepping).
    std::mutex m_positionLock;
    Position m_playPosition;
    // Opened or sought forward: the clock starts at the target's data, not
    // at whichever channel's picture is decoded first (a channel whose data
    // begin later would move the page to its time). Other repositionings
    // start it from their pictures.
    std::atomic<bool> m_clockFromTarget{false};
    // The open's or seek's target, for the decode workers: m_info is the
    // control thread's.
    std::atomic<int> m_clockTargetDate{0}, m_clockTargetTime{0};
    Time m_seekTime{boost::date_time::not_a_date_time};
    // Where the readers were last repositioned for a speed or direction:
    // the present position until a picture is presented there (speed
    // changes pressed in a row). Cleared by open and seek.
    Position m_repositionedAt;

    // Device-site records; the file source never fills them. GUI thread.
    CALENDARDATA m_calendar;
    TIMETABLEDATA m_timeTable;
    SiteCalendarCallback m_calendarCallback;
    SiteTimeTableCallback m_timeTableCallback;

    bool m_liveStorage = false;
    int m_decoderOptionValue = 0;
    void *m_decoderOptionData = nullptr;
    int m_counter = 0;

    // Started by open, stopped by stop, joined (codecs and queue freed) by close.
    CSiteAudioPath m_audio{this};
};
