#pragma once
// The media source for recorded files. open() creates one channel reader per
// channel of the mask and starts the open worker, which scans the folder
// (SSFFolderScan), hands every recording to the reader of its channel and
// then starts the playback loop (MediaSource_SSFFileLoop.cpp). The loop delivers the pending video units of all channels
// in time order: earliest first when playing forward, latest first in
// reverse (and while paused), ties to the lower channel.
//
// Locking: the source lock (recursive) guards the reader list and is held
// around every delivery, every control operation and every query that walks
// the readers; inside it each reader takes its own lock, and inside that its
// file's. A read error is not waited for under it: the reader stands at
// once and the loop tries it again outside the locks
// (SSFChannelReader::waitOutside). stop() never takes the source lock, so a
// callback fired under it may stop the source; close() must not be called
// from a callback.

#include "IMediaSource.h"
#include "SSFChannelReader.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class MediaSource_SSFFile : public IMediaSource
{
public:
    explicit MediaSource_SSFFile(int sourceKind);
    ~MediaSource_SSFFile() override;

    MediaSource_SSFFile(const MediaSource_SSFFile &) = delete;
    MediaSource_SSFFile &operator=(const MediaSource_SSFFile &) = delete;

    bool open(const MEDIASOURCEINFO *info) override;
    bool start() override;
    bool stop() override;
    void close() override;

    void seekTo(int year, int month, int day, int hour, int minute, int second) override;
    void gotoFileStart() override;
    void gotoFileEnd() override;
    void pause() override;
    void resume() override;
    void playForward(int ignored, int year, int month, int day, int hour, int minute, int second) override;
    void playReverse(int ignored, int year, int month, int day, int hour, int minute, int second) override;
    void setSpeed(int speedIndex, int ignored, int year, int month, int day, int hour, int minute, int second,
                  bool ignoredFlag) override;
    void seekPaused(int year, int month, int day, int hour, int minute, int second) override;

    bool isChannelFinished(int channel) override;
    bool getLostTailTime(int channel, int *yyyymmdd, int *hhmmss, int *millisecond) override;
    void finishChannel(int channel) override;
    void getDirection(int *direction) override;
    void getSpeedIndex(int *speedIndex) override;
    void setChannelFlagAt(int flag, int channel, int date) override;
    void setChannelFlag(int flag, int channel, int value) override;
    bool extraRequestA(int a, int b, int c, int d, int e) override;
    bool extraRequestB(int a, int b, int c) override;
    bool extraRequestC(int a, int b, int c) override;

    bool setChannelReady(int channel, bool ready) override;
    bool isChannelReady(int channel) override;

    void setStartTime(quint64 ignored, int yyyymmdd, int hhmmss) override;
    void removeChannels(quint64 channelMask) override;
    bool allChannelsFinished() override;
    quint64 recordedChannels() override;
    bool firstDataFrom(int yyyymmdd, int hhmmss, int *firstDate, int *firstTime) override;
    bool getStartTime(int *yyyymmdd, int *hhmmss) override;
    bool getEndTime(int *yyyymmdd, int *hhmmss) override;
    void extraCommand(int a, int b, int c, int d) override;
    int extraQueryA(int a, int b, int c) override;
    int extraQueryB(int a, int b, int c) override;

    // Body of the open-worker thread.
    virtual void openWorker();

    // The channel the loop would deliver next, or -1.
    int pickNextChannel();
    int pickNextChannelReverse();

    // For tools and tests: the loop has prepared its readers (and applied
    // the control calls made during the scan); the loop found nothing to
    // deliver on its last pass and waits for a control call.
    bool isPlaybackStarted() const { return m_started; }
    // The playback loop has been started (set before it runs) and not stopped.
    bool isRunning() const { return m_running; }
    bool isIdle() const { return m_idle; }
    int sourceKind() const { return m_sourceKind; }
    // For tests, before open: the file object each channel reads through.
    void setFileFactory(std::function<std::unique_ptr<SSFile>(int channel)> factory)
    {
        m_fileFactory = std::move(factory);
    }

private:
    using Time = SSFChannelReader::Time;

    struct Slot {
        std::shared_ptr<SSFChannelReader> reader;
        int channel = 0;
        bool removed = false;
        // The reader's pending time and end state, refreshed after every
        // call that can move it (all such calls are made under the lock).
        bool hasTime = false;
        Time time;
        qint64 key = 0;   // time in ticks, for the delivery order
        bool finished = true;
        // The reader is searching past damage, a slice per delivery: it is
        // delivered even without a time (first then), so that the search
        // goes on between control calls instead of under one hold of the
        // lock.
        bool searching = false;
        // Its file cannot be read: not delivered (nor in time order, which
        // would hold the other channels back) until a retry succeeds.
        bool stalled = false;
    };

    // PausedSeek: forward at x1, a reader past its channel's end at its
    // last key frame (SSFChannelReader::playForwardOrLast).
    enum class OpKind { Seek, FileStart, FileEnd, Forward, Reverse, Speed, PausedSeek };
    struct Op {
        OpKind kind = OpKind::Seek;
        int speedIndex = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    };

    class SourceLock;
    class Walk;
    friend class SourceLock;
    friend class Walk;

    void prepareReadersAndStart();
    void addFileToChannel(int channel, const QString &recording, const QString &sideFile, bool indexFile);
    void reportStatus(int code, const QByteArray &text);

    void playbackLoop();
    void startPlayback();
    // The slot the loop delivers next by a walk of every slot: the rule
    // the heap below keeps (MediaSource_SSFFileOrder.cpp).
    int pickSlot(bool reverse) const;
    void deliver(int slotIndex);
    void refresh(Slot &slot);
    void control(const Op &op);
    void apply(const Op &op);
    void setAllReady(quint8 value);
    // Runs step on every reader at once (under the source lock), then fires
    // the readers' callbacks on this thread in reader order and refreshes
    // the slots, as if the readers had been stepped one after another.
    void stepReaders(const std::function<void(SSFChannelReader &)> &step);
    Slot *firstSlotOf(int channel);
    void compact();
    void wakeLoop();
    // Outside the source lock: retries the reads of stalled channels and
    // puts those that read again back at the receiver's time (where they
    // stood, when their stand was too short to be told). True when one went on.
    bool retryStalled(std::vector<std::shared_ptr<SSFChannelReader>> &stalled);
    // Outside the locks: tells a file removed from its folder, or replaced
    // under its name, while its channel plays it
    // (SSFChannelReader::findRemovedWhileOpen).
    void checkOpenFiles(std::vector<std::shared_ptr<SSFChannelReader>> &open);
    std::function<std::unique_ptr<SSFile>(int channel)> m_fileFactory;

    const int m_sourceKind;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_opened{false};
    MEDIASOURCEINFO m_info;
    // The end limit of the channel choice (from m_info, set at open).
    Time m_endLimit{boost::posix_time::not_a_date_time};
    std::atomic<quint64> m_channelMask{0};

    std::recursive_mutex m_lock;           // the source lock
    std::atomic<int> m_waiters{0};         // threads waiting for the source lock
    int m_walkDepth = 0;                   // walks of m_slots in progress (under the lock)
    std::vector<Slot> m_slots;             // ascending channel order

    std::atomic<int> m_speedIndex{SPEED_INDEX_NORMAL};
    std::atomic<int> m_direction{SOURCE_DIRECTION_FORWARD};

    // Control calls made before the loop has started; applied when it starts.
    bool m_hasPendingMode = false;
    Op m_pendingMode;
    bool m_hasPendingPosition = false;
    Op m_pendingPosition;
    bool m_pausePending = false;
    // Readiness of single channels set during the scan after the last call
    // that sets every channel's; applied last. Bit = channel.
    quint64 m_pendingReadySet = 0;
    quint64 m_pendingReadyValue = 0;

    std::atomic<bool> m_started{false};
    std::atomic<bool> m_idle{false};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<quint64> m_wakeCount{0};

    std::mutex m_threadMutex;               // starting and stopping the loop
    // Every reader's files' spans, noted before the loop starts; their own
    // lock, so that decode threads can ask without the source's.
    std::mutex m_spanLock;
    std::vector<std::pair<Time, Time>> m_fileSpans;
    std::thread m_worker;
    std::thread m_loop;

    // The delivery order (MediaSource_SSFFileOrder.cpp): a heap of the
    // slots the loop may deliver, first to deliver on top, updated after
    // each delivery and rebuilt when anything else changed a slot (every
    // such change calls touchOrder, under the source lock).
    static qint64 orderKey(const Time &t);   // ticks since an epoch; 0 when special
    bool mayDeliver(const Slot &slot, bool reverse) const;
    bool deliversBefore(int a, int b, bool reverse) const;
    void touchOrder() { ++m_orderVersion; }
    int nextSlot(bool reverse);
    void deliverNext(int slotIndex, bool reverse);
    std::vector<int> m_order;
    bool m_orderReverse = false;
    quint64 m_orderVersion = 0;
    quint64 m_orderBuilt = ~quint64(0);
    qint64 m_endKey = 0;   // m_endLimit in ticks, when it is set
};
