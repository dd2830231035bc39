#pragma once
// The video worker of one channel of a file site. The site hands it its own
// copy of every video packet of the channel; the worker queues them, holds
// each one back until the site's playback clock reaches it, deciphers the
// protected part of key frames, decodes to RGBA and hands the picture to the
// SITEINFO video callback, on its own thread. While an export runs it also
// hands every picture (AVI) or its packet (MP4) to an export writer.
//
// Calls from the site come under the site's per-channel lock; the worker's
// own locks are taken inside. The callbacks (video, low water, end of data)
// and the clock run on the decode thread with no worker lock held, except
// IPlaybackClock::setClock (see there). Since join() is called under the
// channel lock, the callbacks must not take that lock; checkWaterLevel is
// safe to call from them without it.
//
// The worker is its queue and thread; it asks a VideoPacer when to hand a
// picture on, decodes with a VideoDecodeStep and feeds a VideoExportTap.
// Its parts: the queue and positions (CVideoDecodeItem.cpp), the decode step
// (...Step.cpp), pictures shown and captures (...Shown.cpp), the export feed
// (...Export.cpp), stretches not whole and their stand-ins (...Damaged.cpp).
//
// Order of use: constructor; setLowWaterCallback, setEndOfDataCallback;
// start; setFilePlayback, setPlayMode, setChannelName, setDisplaySize; any
// other; requestStop, join, delete.

#include "PictureIntegrity.h"
#include "RgbaConverter.h"
#include "SiteInfo.h"
#include "VideoDecodeStep.h"
#include "VideoExportTap.h"
#include "VideoPacer.h"

#include <QString>
#include <QtGlobal>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ISite;
class IPlaybackClock;
class READVSTREAM;
struct VIDEOSTREAM;

class CVideoDecodeItem
{
public:
    using ChannelCallback = boost::function<void(int channel)>;
    using Time = boost::posix_time::ptime;
    using Settings = VideoDecodeSettings;

    // Queue bounds: reading of the channel is paused at the capacity and
    // resumed below a third of it.
    static constexpr int kFileCapacity = 60;
    static constexpr int kLiveCapacity = 30;
    // How far the clock may lag behind a packet before it is presented.
    static constexpr int kPlayToleranceMs = VideoPacer::kPlayToleranceMs;
    static constexpr int kStepToleranceMs = VideoPacer::kStepToleranceMs;
    // Poll interval while a packet is held back for a running clock.
    static constexpr int kPollMs = 10;
    // A worker standing still (paused, stepping, a conversion awaiting its
    // writer) waits for what can change its answer: the queue, a command,
    // a clock moved by the site, stop. This is only a guard against a
    // sender that tells nothing.
    static constexpr int kStandingGuardMs = 1000;
    // How long the queue stays empty before the end of data is reported.
    static constexpr int kEndOfDataQuietMs = 20;
    // Protection type of key frames whose first 32 bytes are enciphered.
    static constexpr int kProtectedKeyFrame = VideoDecodeStep::kProtectedKeyFrame;
    static constexpr int kProtectedPrefixBytes = VideoDecodeStep::kProtectedPrefixBytes;

    // Packet flag bits.
    static constexpr int kFlagKeyFrame = VideoDecodeStep::kFlagKeyFrame;
    static constexpr int kFlagH264 = VideoDecodeStep::kFlagH264;
    static constexpr int kFlagH265 = VideoDecodeStep::kFlagH265;
    static constexpr int kFlagThermal = VideoDecodeStep::kFlagThermal;

    // Copies info (for its video callback). exportMode 1 decodes without
    // pacing and calls the video callback for every picture (batch
    // conversion); it decodes nothing before the first startExport or
    // stopExport, so no picture misses the file. settings: the decoder
    // settings as values (the decode thread never reads the global settings).
    CVideoDecodeItem(int channel, ISite *site, const SITEINFO *info, quint8 exportMode, const Settings &settings);
    virtual ~CVideoDecodeItem();
    CVideoDecodeItem(const CVideoDecodeItem &) = delete;
    CVideoDecodeItem &operator=(const CVideoDecodeItem &) = delete;

    // Fired with the channel after every decode attempt.
    void setLowWaterCallback(ChannelCallback callback);
    // Fired with the channel each time the queue has stayed empty for
    // kEndOfDataQuietMs.
    void setEndOfDataCallback(ChannelCallback callback);
    // Fired, from any thread and under the worker's locks, whenever what a
    // control call waits for may have changed: a picture's hand-on ended,
    // the next picture became known, the source has nothing more for the
    // channel, the worker stops. It must take no lock but its own. Set
    // before start.
    void setNewsCallback(std::function<void()> callback) { newsCallback = std::move(callback); }

    // Starts accepting packets and the decode thread (once). The clock is
    // not owned and must outlive join(); null decodes without pacing.
    void start(IPlaybackClock *clock, int displayMode);
    // False (live sources) also lowers the capacity to 30 and paces by the
    // stream's own frame rate instead of the clock.
    void setFilePlayback(bool on);
    void setPlayMode(int mode);
    // A new step while stepping: one more picture may be presented, also
    // when the step leaves the clock where it was. It ends a hold after the
    // count, so a look that saw no hold sees the step. Steps are counted:
    // while the channel shows a picture, each one not yet answered lets its
    // next picture out whatever the clock says, so a press that comes while
    // the last one's picture is still on its way is answered after it.
    void nextStep()
    {
        stepSerial.fetch_add(1);
        stepHeld.store(false);
        wakeStanding();
    }
    // Steps pressed so far, and those answered by a picture.
    quint64 stepsPressed() const { return stepSerial.load(); }
    quint64 stepsAnswered() const { return answeredSerial.load(); }
    // A step is being set up (the clock moves to its place): nothing is
    // shown until it begins, or a picture paced by the moved clock before
    // the count would be followed by the step's own.
    void holdForStep() { stepHeld.store(true); }
    // The clock was set by other than the workers (the site moved it to a
    // step's place, or started it): a worker standing still looks again.
    void clockMoved() { wakeStanding(); }
    // Times the thread began to stand still with a packet in hand, and
    // whether it stands now (waiting for an event, not for the clock).
    quint64 standings() const;
    bool isStanding() const;
    // Tests lengthen the guard to see that every event wakes a standing
    // worker by itself.
    void setStandingGuardMs(int ms) { standingGuardMs.store(ms); }
    void setChannelName(std::string name) { exportTap.setChannelName(std::move(name)); }
    // scale: pictures for the screen are decoded at (about) width x height.
    void setDisplaySize(bool scale, int width, int height) { decodeStep.setDisplaySize(scale, width, height); }
    // Scaled pictures are at least 320 x 240.
    void setMinDecodeSize(bool on) { decodeStep.setMinDecodeSize(on); }

    // 1 when the queue holds its capacity or more (reading disabled), 2 when
    // it holds fewer than a third (reading enabled), else 0.
    int checkWaterLevel();
    // Takes ownership. Dropped while not started or stopping, and after a
    // flush until a key frame arrives while the queue is below half full.
    void enqueue(READVSTREAM *packet);
    // Drops every queued packet and the packet in the thread's hands; waits
    // for the next key frame.
    void flush();

    bool isReadingEnabled() const { return readingEnabled.load(); }
    void setReadingEnabled(bool on) { readingEnabled.store(on); }

    // Time of the packet being paced; not-a-time when the queue was empty
    // or flushed, and from taking a packet to decode until the next is paced.
    Time pendingTime() const { return pending.load(); }
    // Time and unit time of the last picture handed on.
    Time presentedTime() const { return presented.load(); }
    int presentedUnitTime() const { return presentedUnit.load(); }
    // The picture the channel's tile shows: one record, written only where
    // the tile paints a picture (notePainted, the screen's report of one
    // handed on; a channel whose screen has told nothing paints each one as
    // it is handed on), with the seek it belongs to. Every command that goes
    // on from the picture shown reads it (steps, turns, the next step's
    // target, stills, an export's start). It stays over a
    // repositioning's flushes, as the picture stays on screen; not-a-time
    // after a seek until the new place is painted.
    struct OnScreen {
        Time time{boost::date_time::not_a_date_time};
        int unitTime = 0;
        quint64 place = 0;
        qint64 key = 0; // VideoExportTap::pictureKey; 0: none
    };
    OnScreen onScreen() const;
    Time shownTime() const { return onScreen().time; }
    int shownUnitTime() const { return onScreen().unitTime; }
    // The tile painted the picture of that key (VideoExportTap::pictureKey):
    // one kept since it was handed on becomes the record.
    void notePainted(qint64 key);
    // The tile shows a picture handed on before the last one (it lags what
    // is queued for it).
    bool isScreenBehind() const;
    // Forgets the presented picture; a picture decoded before the call does
    // not set the times afterwards.
    void resetPresented();
    // After a repositioning the readers start at a key frame before the
    // picture to go on from. With `afterPresented` and a presented picture,
    // that picture (with `fromScreen`, a step's or a turn's, the one on screen: see
    // onScreen) is the bound (so is the last call's presented bound when
    // nothing has been presented since), else `from` is (not-a-time: none):
    // packets before the bound (after it in reverse), and a presented bound itself,
    // are decoded but neither paced nor presented, until the first picture
    // beyond it is presented. Survives flush and reset. Flushes as flush()
    // does: nothing taken or queued before the call is presented.
    // `fromExclusive`: `from` itself is not presented either. Without
    // `afterPresented` (a seek) the first picture from the bound on is the
    // seek's picture: while stepping or paused it is presented whatever the
    // clock says, since each channel's picture at the target may lie apart
    // from the others' (channels that start later, holes).
    // With a place (a seek's, see setPlace), the packets taken from then on
    // belong to it: set with the flush, so that a packet taken before it
    // keeps the old place while its picture is still handed on.
    void setPresentBound(const Time &from, bool reverse, bool afterPresented, bool fromExclusive = false,
                         quint64 newPlace = 0, bool fromScreen = false);
    // The seek that packets taken from now on belong to, handed on with
    // their pictures (PUSHVIDEO::place).
    void setPlace(quint64 value);
    // A seek's picture is still to come: nothing presented since the seek,
    // and packets are queued or being decoded (not a channel with nothing
    // at or after the target).
    bool isAwaitingSeekPicture() const;
    // The source has nothing more for the channel (told from the end of
    // data): a seek's picture still due while paused or stepping is then
    // the last picture decoded on the way to the target, the channel's last
    // before it (a channel that ends before the target).
    // lostTail: the channel's last file ended in lost pictures up to that
    // time (not-a-time: it did not); a conversion's AVI stands its last
    // picture in up to there.
    void noMoreData(const Time &lostTail = Time(boost::date_time::not_a_date_time));
    // The lost tail a conversion's last picture was stood in up to (not-a-
    // time: none yet).
    Time lostTailStoodIn() const
    {
        std::lock_guard<std::mutex> lock(queueLock);
        return stoodInTail;
    }
    // Pictures that were not whole opened a stretch not told yet: the end
    // of data tells it (and stands the last whole picture in to the end).
    bool hasUntoldStretch() const { return integrity.isUntold(); }
    // A conversion whose source has nothing more for the channel, its last
    // file having ended in pictures lost up to lostTail (not-a-time: it did
    // not): whether the steps of the end of data are still to come (the
    // last whole picture stood in up to lostTail, an open stretch of
    // pictures not whole told). A worker whose own end of data came before
    // the source's (the reader left the file after the queue ran dry) is
    // told now and runs them. False once they are done, or when they can
    // no longer come (the worker stopped).
    bool endOfDataStepsDue(const Time &lostTail);
    // The thread is handing on a picture taken before the last flush or
    // reset (false when asked from that thread itself, which cannot wait).
    bool isPresentingStale() const;
    // After a step's repositioning, a channel with a picture on screen whose
    // next picture from the new position is not known yet (not paced), of
    // which the source has not told that it has nothing more, and which can
    // still go on (not stopping, not inside an old position's picture).
    bool isAwaitingNextPicture() const;
    // Every queued packet has gone through the decoder and the writer: the
    // queue is empty and the thread waits for more (batch conversion).
    bool isDrained() const;
    // A mark of the packets queued so far, and whether each of them has gone
    // through the decoder and the writer (or was dropped by a flush) since.
    quint64 queuedMark() const;
    bool isPastMark(quint64 mark) const;

    // Asks for the picture the tile painted (see onScreen), at its
    // packet's full size, delivered through the video callback with
    // isCapture set. Before any (and after a seek) the next picture to be
    // shown is taken. False
    // (and nothing asked) when nothing was shown and the channel has no
    // decoder (none yet, or it did not open) or, in file playback, nothing
    // queued.
    bool requestCapture();

    // Starts an export of the channel's pictures, ending a running one: type
    // 1 AVI (decoded pictures with a time overlay), any other MP4 (the
    // compressed stream). Outside batch conversion the file begins with the
    // picture on the screen (an MP4 with the key frame before it) and, with
    // a screen source, ends with the one on the screen at the stop. path is
    // UTF-8 text. mode 1 is batch conversion: no
    // pacing, and the video callback sees each picture before the writer.
    // fps 0 or less takes the recording's own rate (the measured one for a
    // source that does not tell it; without either, the rate its first
    // picture carries); 26 or more is 30. False when the
    // writer cannot open its file (no export then; the mode is set all the
    // same).
    bool startExport(const QString &path, int type, quint8 mode, int fps);
    // Finishes the export's file; back to mode 0. False when the file could
    // not be finished, no picture came (no file), or an earlier write failed
    // and ended the export; true when it was kept or no export ran. A file
    // kept while a stretch of pictures not whole is still open holds that
    // stretch up to the last picture lost: it is told then
    // (SOURCE_STATUS_EXPORT_STRETCH), as it will be told whole when it closes.
    bool stopExport();
    // Play: the source has finished the channel, its last file having ended
    // in pictures lost up to lostTail. Returns once the worker's end of data
    // has stood the last whole picture in up to there, or can no longer
    // (more to play, stopped, its end of data passed without it), so that an
    // export stopped there holds the recording's time.
    void awaitLostTailStandIn(const Time &lostTail);
    // Ends the export keeping no file of it (a conversion stopped midway);
    // back to mode 0.
    void discardExport()
    {
        exportTap.discard();
        wakeStanding();
    }
    // An export runs: false once stopped and after a failed write.
    bool isExporting() { return exportTap.isExporting(); }
    // See VideoExportTap::endEarly. A file kept inside a stretch of
    // pictures not whole holds it up to the last picture lost: told as at
    // stopExport.
    bool endExportEarly(int reason);
    // Why the last export made no file or ended early; handed over once.
    VideoExportTap::Failure takeExportFailure() { return exportTap.takeFailure(); }

    // Makes the thread leave at its next check and wakes it; does not wait.
    void requestStop();
    // Stops and joins the thread, finishes an export, releases the decoder,
    // empties the queue.
    void join();

    // Time of a packet's yyyymmdd / hhmmss / millisecond; not-a-time for a
    // date of 0 or no calendar date with a year of 1400 to 9999.
    static Time packetTime(int date, int time, int millisecond);

private:
    using PacketPtr = std::shared_ptr<READVSTREAM>;
    // A member, not a file's own: sources compiled together name theirs alike.
    static inline const Time kNoTime{boost::date_time::not_a_date_time};

    void runDecode();
    // The queue's head, the generation it was taken in and whether it lies
    // before the present bound; false (after waiting on an empty queue, or
    // when stopping) when there is none: the loop looks again.
    bool takeHead(PacketPtr *packet, quint64 *taken, bool *hidden, quint64 *place);
    // Marks the picture of the packet taken in `taken` as presented and being
    // handed on; false when a flush or reset made it stale.
    bool beginHandingOn(quint64 taken, const Time &time, int unitTime);
    // Ends what beginHandingOn began when it goes out of scope: a flush
    // waits until the picture is out (isPresentingStale).
    struct HandingOn
    {
        CVideoDecodeItem &item;
        ~HandingOn()
        {
            {
                std::lock_guard<std::mutex> lock(item.queueLock);
                item.handingOn = false;
            }
            item.tellNews();
        }
    };
    // The pacer's answer on the packet taken in `generation`, acted on: the
    // clock started, the pending time marked. pacedClock: the clock value
    // the decision was made on.
    // How the thread waits for a packet not presented: for a running clock
    // (a short poll), for an event (standing still), or not at all (the
    // clock was started by another worker meanwhile: look again at once).
    enum class Wait { Clock, Event, None };
    bool pace(const Time &time, quint64 generation, Time *pacedClock, Wait *wait);
    // Something a standing worker's answer depends on changed.
    void wakeStanding();
    void deliverCapture(const READVSTREAM &packet, const QByteArray &payload, int width, int height,
                        bool alreadyDecoded);
    // Delivers a capture of a shown picture asked for; false when none is.
    bool deliverShownCapture();
    // Keeps the picture just handed to the screen for a capture or an
    // export's start; run: the generation its packet was taken in.
    void keepShown(const READVSTREAM &packet, const VIDEOSTREAM &stream, int width, int height, bool reverse,
                   quint64 run, quint64 place);
    void forgetShown();
    // The picture record of a decoded packet (site, channel, picture, time).
    PUSHVIDEO pictureOf(const READVSTREAM &packet, const VIDEOSTREAM &stream) const;
    // Hands a decoded picture on: to the video callback and the export tap.
    // taken: the generation the packet was taken in.
    void handOn(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream, int width,
                int height, const float temperatures[3], const Time &time, qint64 elapsedMs, quint64 taken,
                quint64 place);
    void paceLive(const READVSTREAM &packet, int width, qint64 elapsedMs);
    // A conversion's file begins with time its first pictures could not
    // fill (up to `to`): reported as damaged data skipped from the start.
    void tellLostStart(const Time &to);
    // Tells a stretch without whole pictures as the reader tells damaged
    // data it went past (not-a-time: the file's start, or its end).
    void tellDamaged(const Time &from, const Time &to);
    // The same with another status code of that text.
    void tellStretch(int code, const Time &from, const Time &to);
    // The part of an open stretch an export's file holds at its end
    // (SOURCE_STATUS_EXPORT_STRETCH), in the stretch's own direction.
    void tellExportStretch(const Time &from, const Time &lastLost, bool reverse);
    // The channel's data is over with a stretch of pictures not whole
    // open: told up to the end.
    void endStretchAtEndOfData();
    void standInUpTo(const Time &time);
    // What the end of data calls for once noMoreData came for the present
    // generation with the queue empty: the open stretch told, the lost
    // tail stood in. queueLock held on entry and exit (released meanwhile).
    void runEndOfDataSteps(std::unique_lock<std::mutex> &lock);
    bool isReversePlay() const { return filePlayback.load() && playMode.load() == PLAY_MODE_REVERSE; }
    // The pictures come backwards in time: reverse play, or steps back.
    bool isBackwardPlay() const
    {
        const int mode = playMode.load();
        return filePlayback.load() && (mode == PLAY_MODE_REVERSE || mode == PLAY_MODE_STEP_BACKWARD);
    }
    void fireEndOfData();
    // Presents the last picture decoded unseen since the seek, when
    // noMoreData came for the present generation (see noMoreData).
    void presentLastUnseen();
    bool isCurrent(quint64 generation) const; // queueLock held
    OnScreen onScreenLocked() const;            // queueLock held
    void flushLocked(std::deque<PacketPtr> *dropped); // queueLock held
    bool isBeforeBound(const Time &time) const; // queueLock held

    // Fixed after construction.
    const int channel;
    ISite *const site;
    SITEINFO siteInfo;

    // Guarded by queueLock.
    mutable std::mutex queueLock;
    std::condition_variable queueCondition;
    std::deque<PacketPtr> queue;
    // Bumped by flush, join and resetPresented: the thread drops a packet or
    // picture taken before the bump.
    quint64 generation = 0;
    // A picture is being handed on, and the generation it was taken in.
    bool handingOn = false;
    quint64 handingOnGeneration = 0;
    bool awaitKeyFrame = false;
    bool discarding = true;     // until start
    bool idle = false;          // the thread waits on an empty queue
    // Bumped by every event that can change a standing worker's answer
    // (see wakeStanding); read before a look, so that one during the look
    // is not missed.
    std::atomic<quint64> wakes{0};
    bool standing = false;  // the thread stands still with a packet in hand
    quint64 standCount = 0; // see standings
    // See setPresentBound.
    Time presentBound{boost::date_time::not_a_date_time};
    bool boundReverse = false;
    bool boundInclusive = false;
    // A seek's bound, and nothing presented since (see setPresentBound).
    bool seekPictureDue = false;
    // See onScreen.
    OnScreen painted;
    quint64 place = 0;  // see setPlace
    // Packets queued so far, and of those the ones gone their way (handed
    // on, or dropped by a flush); a packet taken is gone once the thread
    // comes back for the next (inHand until then).
    quint64 enqueuedCount = 0;
    quint64 doneCount = 0;
    bool inHand = false;
    // noMoreData came in this generation (all ones: not since the last
    // end of data was fired), and the generation that firing saw.
    quint64 noMoreDataIn = ~quint64(0);
    Time noMoreDataLostTail{boost::date_time::not_a_date_time};
    // The lost tail the last picture was stood in up to (see lostTailStoodIn),
    // and the one the thread took to stand in (stoodInTail once it has).
    Time stoodInTail{boost::date_time::not_a_date_time};
    Time takenTail{boost::date_time::not_a_date_time};
    // endOfDataStepsDue told the end of data after the thread's own had
    // passed: the thread runs the steps when it wakes.
    bool lateEndOfData = false;
    // The end of data's steps ran since the last packet was taken.
    bool endStepsRan = false;
    quint64 endOfDataIn = ~quint64(0);
    ChannelCallback endOfDataCallback;
    ChannelCallback lowWaterCallback;
    std::function<void()> newsCallback; // see setNewsCallback
    void tellNews() const
    {
        if (newsCallback)
            newsCallback();
    }

    // Written by one thread, read by another.
    std::atomic<bool> stopping{true};
    std::atomic<IPlaybackClock *> clock{nullptr};
    std::atomic<int> displayMode{0};
    std::atomic<bool> filePlayback{false};
    std::atomic<int> playMode{0};
    std::atomic<quint64> stepSerial{0};
    std::atomic<bool> stepHeld{false};
    // The steps answered by a picture (see nextStep); set to stepSerial
    // where steps start afresh (a repositioning, a seek, play).
    std::atomic<quint64> answeredSerial{0};
    std::atomic<bool> readingEnabled{false};
    std::atomic<bool> captureRequested{false};
    std::atomic<int> capacity{kFileCapacity};
    std::atomic<int> standingGuardMs{kStandingGuardMs};
    std::atomic<Time> pending{Time(boost::date_time::not_a_date_time)};
    std::atomic<Time> presented{Time(boost::date_time::not_a_date_time)};
    std::atomic<int> presentedUnit{0};
    std::atomic<int> fps{0};
    // The recording's own rate the last picture handed on carried (0: none did).
    std::atomic<int> recordingFps{0};

    // A picture handed to the screen: a reference to its decoder picture,
    // with its packet (time, full size). A capture takes a reference of its
    // own at the request, so the picture on the screen at the click is the
    // one saved, whatever is decoded meanwhile.
    struct ShownPicture
    {
        ffhandles::FramePtr frame; // null: a picture not from a decoder
        READVSTREAM packet;        // its payload shared, not copied; its time
        int width = 0, height = 0;
        bool reverse = false;
        quint64 run = 0;
        qint64 key = 0;
        quint64 place = 0;
    };
    // The screen shows a picture a moment after the worker hands it on (the
    // page queues it for the window's thread, the tile takes it at its
    // tick): the pictures handed on since the one the screen reports are
    // kept, oldest first, bounded. Without a report only the last is kept.
    // A busy window paints seconds late: small pictures are kept for a few
    // seconds, large ones for less. The bytes are shared by every channel a
    // screen watches (64 channels keep about one picture each).
    static constexpr int kMostShown = 512;
    static constexpr qint64 kAllShownBytes = 256LL << 20;
    static std::atomic<int> screenWorkers; // workers whose tile tells what it paints
    // The tile has told of a paint (notePainted): until then each picture
    // handed on counts as painted.
    std::atomic<bool> screenTells{false};
    // The export tap's reading of the record (VideoExportTap::ScreenRecord).
    bool readScreenRecord(qint64 *key) const;
    std::mutex shownLock;            // taken inside queueLock, never the other way
    std::deque<ShownPicture> shown;  // guarded by shownLock
    qint64 shownBytes = 0;           // guarded by shownLock
    // Guarded by shownLock: the screen reported one of the kept pictures
    // since they were last forgotten (a seek).
    bool screenMatched = false;
    ShownPicture asked;   // guarded by shownLock: a capture to deliver
    // shownLock held: the picture on the screen; null when none was kept.
    // The kept picture of the record's key (see onScreen), else the nearest
    // kept; shownLock held.
    const ShownPicture *pictureOnScreen(qint64 key) const;
    void dropOldestShown(); // shownLock held
    std::atomic<bool> shownCaptureAsked{false};
    RgbaConverter captureConverter; // decode thread only

    // The decode step (decode thread, but for its display size), the export
    // tap (its own lock) and the pacer (decode thread only).
    VideoDecodeStep decodeStep;
    VideoExportTap exportTap;
    VideoPacer pacer;

    // Which pictures are whole, and the stretches of those that are not
    // (decode thread). The first picture handed on after lost ones keeps
    // the time between in an export, as after the reader's damage.
    PictureIntegrity integrity;
    bool lastUnseenWhole = true;
    // A conversion's last picture handed to its writer, for standInToEnd.
    ffhandles::FramePtr standInFrame;
    READVSTREAM standInPacket; // its payload shared, not copied
    int standInWidth = 0, standInHeight = 0;
    quint64 standInRun = 0;

    // Decode thread only (and join, after the thread has ended).
    std::unique_ptr<boost::thread> thread;
    std::atomic<std::thread::id> threadId{};  // set by the thread itself
    int lastWidth = 0;
    // The last packet decoded unseen and the generation it was taken in.
    PacketPtr lastUnseen;
    QByteArray lastUnseenPayload;
    quint64 lastUnseenTaken = 0;
    quint64 lastUnseenPlace = 0;
};
