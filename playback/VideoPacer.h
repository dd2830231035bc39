#pragma once
// When a decode worker hands on its next picture: a pure decision on the
// packet's time, the playback clock's value and the play mode, so that it
// can be driven with a fake clock and no thread. The worker reads the clock
// and its settings, asks, and acts on the answer (sets the clock, marks the
// pending time, waits). Decode thread only; no locks.

#include <QtGlobal>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <vector>

class VideoPacer
{
public:
    using Time = boost::posix_time::ptime;

    // How far the clock may lag behind a packet before it is presented.
    static constexpr int kPlayToleranceMs = 240;
    static constexpr int kStepToleranceMs = 33;

    // What the worker knows when it looks at its next packet.
    struct Situation {
        Time packetTime{boost::date_time::not_a_date_time};
        // The playback clock; not-a-time until the first paced picture.
        Time clock{boost::date_time::not_a_date_time};
        bool hasClock = false;       // null clock: no pacing
        bool filePlayback = true;    // false: live, paced by the stream's rate
        quint8 exportMode = 0;       // non-zero: no pacing
        bool awaitingExport = false; // a conversion waits for its writer
        int displayMode = 0;         // 6: present all, unless paused
        int playMode = 0;            // PLAY_MODE_*
        quint64 stepSerial = 0;      // read before the clock (a step sets the clock first)
        // The clock is held after a seek and the worker has shown a picture
        // since: playing, it waits.
        bool heldAfterShown = false;
        // The packet is the first one to present after a seek: while
        // stepping it shows whatever the clock (another channel's picture at
        // the target) says.
        bool seekPicture = false;
        // A step is being set up (or was, while the worker looked): what the
        // clock says now belongs to no step yet.
        bool stepHeld = false;
        // A step press this channel has not answered yet, and it shows a
        // picture: its next one goes out whatever the clock says. Each
        // channel steps by its own pictures, one a press, whatever the rate
        // of the others whose next picture set the clock.
        bool stepOwed = false;
    };

    struct Decision {
        bool present = false;
        // The clock is not set yet: set it to clockStart (only for a packet
        // still in the worker's queue), and the decision stands on it.
        bool startClock = false;
        // Playing, the packet's time less the tolerance in the play
        // direction: the first picture is just due and the next ones follow
        // at the clock's pace. Started at the packet's time, every picture
        // within the tolerance would go out at once and the screen would
        // start on the last of them. Stepping, the packet's time.
        Time clockStart{boost::date_time::not_a_date_time};
        // The packet is the channel's pending one (see pendingTime).
        bool pending = false;
        // The clock value the decision was made on; not-a-time unpaced.
        Time pacedClock{boost::date_time::not_a_date_time};
    };

    Decision decide(const Situation &now);
    // A picture was handed on at the decision's pacedClock: while stepping,
    // the next picture waits for the next step or a moved clock.
    void presented(bool stepping, const Time &pacedClock);
    // The queue was flushed or reset: the step state starts afresh.
    void restart();

    // Live sources: the mean of the last ten rates the key frames declare
    // (0 for a rate of 0; reset starts a new mean, e.g. on a size change).
    int meanFps(int unitsPerSecond, bool reset);
    // Live sources: how long to wait after a picture that took elapsedMs to
    // decode, at rate pictures a second (30 at most); 0 after an overrun, so
    // a late source catches up.
    qint64 liveWaitMs(int rate, qint64 elapsedMs);

private:
    // While stepping: the clock value at which this channel last presented,
    // so that one step presents one picture.
    Time stepClock{boost::date_time::not_a_date_time};
    quint64 stepSerialSeen = 0;
    bool paceOverrun = false;
    std::vector<int> fpsHistory;
};
