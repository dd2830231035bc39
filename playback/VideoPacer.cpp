/*
 * Decides whether a decoded picture goes out now or waits. For files, decide() compares the
 * packet's time with the playback clock in the direction of play; once the picture is out,
 * presented() stores the clock value of that decision, which later decide() calls check while
 * stepping, and restart() forgets it. For live sources, meanFps() smooths the declared rates and
 * liveWaitMs() turns a rate into a wait.
 */
#include "VideoPacer.h"

#include "ISite.h"

#include <algorithm>

namespace {

// Whole milliseconds of a - b; only for times that are both set.
qint64 millisecondsBetween(const VideoPacer::Time &a, const VideoPacer::Time &b)
{
    return (a - b).total_milliseconds();
}

} // namespace

VideoPacer::Decision VideoPacer::decide(const Situation &s)
{
    Decision d;
    // A conversion keeps its first pictures until its writer is there.
    if (s.awaitingExport)
        return d;
    d.present = true;
    if (s.exportMode != 0 || !s.filePlayback || !s.hasClock)
        return d;
    const int mode = s.playMode;
    if (s.displayMode == 6) {
        d.present = mode != PLAY_MODE_PAUSE;
        return d;
    }

    Time now = s.clock;
    // Forward, a packet at 10.000 s starts the clock at 9.760 s: it is 240 ms ahead, just within
    // the tolerance, and goes out. One at 10.033 s is 273 ms ahead and waits for the clock.
    if (now.is_not_a_date_time() && !s.packetTime.is_not_a_date_time()) {
        d.startClock = true;
        now = s.packetTime;
        if (mode == PLAY_MODE_FORWARD)
            now -= boost::posix_time::milliseconds(kPlayToleranceMs);
        else if (mode == PLAY_MODE_REVERSE)
            now += boost::posix_time::milliseconds(kPlayToleranceMs);
        d.clockStart = now;
    }
    d.pacedClock = now;
    d.pending = mode >= PLAY_MODE_FORWARD && mode <= PLAY_MODE_STEP_BACKWARD;
    const Time &time = s.packetTime;
    const bool comparable = !now.is_not_a_date_time() && !time.is_not_a_date_time();
    switch (mode) {
    case PLAY_MODE_FORWARD:
        // Only a packet too far ahead is held back by time: a late one gives a negative difference
        // and passes, as does one without a time.
        d.present = !s.heldAfterShown && !(comparable && millisecondsBetween(time, now) > kPlayToleranceMs);
        break;
    case PLAY_MODE_REVERSE:
        d.present = !s.heldAfterShown && !(comparable && millisecondsBetween(now, time) > kPlayToleranceMs);
        break;
    case PLAY_MODE_STEP_FORWARD:
    case PLAY_MODE_STEP_BACKWARD: {
        // One picture per step: the clock stands still while stepping, and
        // with frames 33 ms apart the tolerance alone would let the next one
        // through as well.
        if (s.stepSerial != stepSerialSeen) {
            // Forgetting the clock value lets a new press show a picture even if the clock has not
            // moved.
            stepSerialSeen = s.stepSerial;
            stepClock = Time(boost::date_time::not_a_date_time);
        }
        if (s.seekPicture || s.stepOwed) {
            d.present = true;
        } else if (!now.is_not_a_date_time() && now == stepClock) {
            d.present = false;
        } else if (comparable) {
            // Stepping backward with the clock at 5.000 s, a packet at 4.960 s is 40 ms ahead,
            // over the 33, and waits.
            const qint64 ahead = mode == PLAY_MODE_STEP_FORWARD ? millisecondsBetween(time, now)
                                                                : millisecondsBetween(now, time);
            d.present = ahead <= kStepToleranceMs;
        }
        break;
    }
    case PLAY_MODE_PAUSE:
        d.present = false;
        break;
    default:
        break;
    }
    // The packet still becomes the pending one the step is chosen by.
    if (s.stepHeld) {
        d.present = false;
        d.startClock = false;
    }
    return d;
}

void VideoPacer::presented(bool stepping, const Time &pacedClock)
{
    stepClock = stepping ? pacedClock : Time(boost::date_time::not_a_date_time);
}

void VideoPacer::restart()
{
    stepClock = Time(boost::date_time::not_a_date_time);
}

int VideoPacer::meanFps(int value, bool reset)
{
    // Returns before reset is looked at, so a rate of 0 neither enters nor clears the history.
    if (value == 0)
        return 0;
    if (reset)
        fpsHistory.clear();
    fpsHistory.push_back(value);
    while (fpsHistory.size() > 10)
        fpsHistory.erase(fpsHistory.begin());
    qint64 sum = 0;
    for (int sample : fpsHistory)
        sum += sample;
    return static_cast<int>(sum / static_cast<qint64>(fpsHistory.size()));
}

qint64 VideoPacer::liveWaitMs(int rate, qint64 elapsedMs)
{
    const double intervalMs = rate > 0 ? 20.0 * 30 / std::min(rate, 30) : 20.0;
    const qint64 wholeIntervalMs = static_cast<qint64>(intervalMs);
    const bool afterOverrun = paceOverrun;
    // Rate 15 gives 40 ms: a decode of 50 ms returns 0 and sets the flag, a following one of 10 ms
    // returns 0 too and clears it, and the next of 10 ms waits 30 ms.
    paceOverrun = elapsedMs > intervalMs;
    if (afterOverrun || elapsedMs >= wholeIntervalMs)
        return 0;
    return wholeIntervalMs - elapsedMs;
}
