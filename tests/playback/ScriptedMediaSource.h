#pragma once
// A media source that plays a script instead of files, for site tests: on
// start it reports its statuses, then delivers its video units in order on a
// thread of its own, holding a channel the site marks not ready, as the file
// source does. Repositioning moves to the first unit at or after the target
// and notifies once per channel under the delivery lock. Every call is
// recorded.

#include "IMediaSource.h"

#include <QByteArray>
#include <QString>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sitetest {

class ScriptedMediaSource : public IMediaSource
{
public:
    using Time = boost::posix_time::ptime;

    struct Unit {
        int channel = 0;
        Time time;
        bool key = true;
        QByteArray payload; // one H.264 access unit
        int width = 320;
        int height = 240;
        // Set: the unit is the first after a stand, going on at this time.
        Time showFrom{boost::date_time::not_a_date_time};
    };
    struct Status {
        int code = 0;
        std::string text;
        // Sent before the unit with this index (the script's end: after all).
        size_t beforeUnit = 0;
        // The channels it is of; 0: the source's.
        quint64 mask = 0;
    };

    ScriptedMediaSource(std::vector<Unit> units, std::vector<Status> statuses, int channels);
    ~ScriptedMediaSource() override;

    // The calls so far, by name ("open", "seekTo 2024-01-02 10:00:01", "setChannelReady 0 0", ...).
    std::vector<std::string> calls() const;
    bool wasCalled(const std::string &call) const;
    // Units handed to the site so far.
    size_t delivered() const { return deliveredCount.load(); }
    // The whole script has been delivered.
    bool atEnd() const;
    // The next seekTo is only remembered, as the file source remembers a
    // call made while it is still starting, and nothing is delivered until
    // it is applied. The next setSpeed applies it first, on a thread of its
    // own (notices from there), waits until a unit of it was delivered, then
    // moves to its own time on the caller's thread. Without a seek
    // remembered, setSpeed moves nothing.
    void deferNextSeek() { seekDeferred.store(true); }
    // Holds delivery (as if the reader were slow) until released.
    void holdDelivery(bool hold);
    // Delivers up to the unit with this index and holds there until released
    // (holdDelivery(false)) or held further on.
    void holdBefore(size_t unit);

    // The channels' last file ended in pictures lost up to this time (a
    // reader that went past damage to the file's end), told once they are
    // finished; not-a-time: none.
    void setLostTail(const Time &time);
    // The channels stay unfinished after the script has been delivered until
    // released: the reader is still in the file.
    void holdFinish(bool hold);
    // finishChannel (the site's answer to a decode worker's end of data)
    // waits until released or stopped: a worker slow at its end of data.
    void holdFinishChannel(bool hold);
    // Times a channel was asked about while the whole script was delivered
    // and the finish held.
    int askedWhileFinishHeld() const { return askedHeld.load(); }

    bool open(const MEDIASOURCEINFO *info) override;
    bool start() override;
    bool stop() override;
    void close() override;
    void seekTo(int year, int month, int day, int hour, int minute, int second) override;
    void gotoFileStart() override { record("gotoFileStart"); }
    void gotoFileEnd() override { record("gotoFileEnd"); }
    void pause() override { record("pause"); }
    void resume() override { record("resume"); }
    void playForward(int, int, int, int, int, int, int) override { record("playForward"); }
    void playReverse(int, int, int, int, int, int, int) override { record("playReverse"); }
    void setSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute, int second,
                  bool) override;
    bool isChannelFinished(int channel) override;
    void finishChannel(int channel) override;
    bool getLostTailTime(int channel, int *yyyymmdd, int *hhmmss, int *millisecond) override;
    void getDirection(int *direction) override { *direction = SOURCE_DIRECTION_FORWARD; }
    void getSpeedIndex(int *speedIndex) override { *speedIndex = SPEED_INDEX_NORMAL; }
    void setChannelFlagAt(int, int, int) override {}
    void setChannelFlag(int, int, int) override {}
    bool extraRequestA(int, int, int, int, int) override { return false; }
    bool extraRequestB(int, int, int) override { return false; }
    bool extraRequestC(int, int, int) override { return true; }
    bool setChannelReady(int channel, bool ready) override;
    bool isChannelReady(int channel) override;
    void setStartTime(quint64, int, int) override { record("setStartTime"); }
    void removeChannels(quint64 channelMask) override;
    bool allChannelsFinished() override { return atEnd(); }
    bool getStartTime(int *, int *) override { return false; }
    bool getEndTime(int *, int *) override { return false; }
    void extraCommand(int, int, int, int) override {}
    int extraQueryA(int, int, int) override { return 0; }
    int extraQueryB(int, int, int) override { return 0; }

private:
    void record(const std::string &call);
    // Moves to the first unit at or after `target` and notifies every channel.
    void moveTo(const Time &target, quint32 notice);
    void run();
    // stateLock held: the next unit may go out.
    bool mayDeliver() const;
    // stateLock held: everything has been handed to the site.
    bool deliveredAll() const;

    const std::vector<Unit> units;
    const std::vector<Status> statuses;
    const int channelCount;
    MEDIASOURCEINFO info;

    mutable std::mutex callLock;
    std::vector<std::string> callLog;

    // Held around each delivery and each repositioning, as the file source does.
    std::mutex deliveryLock;
    std::atomic<bool> repositioning{false};

    mutable std::mutex stateLock;
    std::condition_variable stateChanged;
    size_t next = 0;            // the unit to deliver next
    size_t nextStatus = 0;
    std::vector<bool> ready;    // per channel
    quint64 removed = 0;
    bool held = false;
    size_t holdAt = size_t(-1);
    bool stopping = false;
    bool delivering = false;    // a unit or status is being handed over
    Time lostTail{boost::date_time::not_a_date_time};
    bool finishHeld = false;
    bool finishChannelHeld = false;
    std::atomic<int> askedHeld{0};

    std::atomic<size_t> deliveredCount{0};
    std::atomic<bool> seekDeferred{false};
    Time deferredSeek{boost::date_time::not_a_date_time}; // stateLock
    std::thread thread;
};

} // namespace sitetest
