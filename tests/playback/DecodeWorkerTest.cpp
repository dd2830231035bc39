// The decode worker driven by a fake playback clock. Pacing is decided on
// clock values only: a test waits until the worker has looked at the clock
// again with the packet in hand, never for a stretch of wall time.

#include "CVideoDecodeItem.h"
#include "ExportTestStreams.h"
#include "FakeSite.h"
#include "IPlaybackClock.h"
#include "IVCodec.h"
#include "OCThermalImaging.h"
#include "Packets.h"
#include "VideoStream.h"
#include "VideoTestStreams.h"

#include "RecGen.h"

#include "TestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace decode_worker_test {
namespace {

using boost::posix_time::milliseconds;
using boost::posix_time::ptime;
using videotest::psnr;

const ptime kNoTime{boost::date_time::not_a_date_time};
constexpr auto kPatience = std::chrono::seconds(20); // only against hangs

// A clock the test sets by hand. It counts the worker's reads, and can hold
// a read until the test lets it go. Set by the test, it tells the workers,
// as the site does when it moves the clock.
class FakeClock : public IPlaybackClock
{
public:
    std::function<void()> onSet;

    ptime getClock() const override
    {
        std::unique_lock<std::mutex> lock(m);
        ++reads;
        changed.notify_all();
        const ptime seen = value;
        if (gateArmed) {
            gateArmed = false;
            gateHeld = true;
            changed.notify_all();
            changed.wait(lock, [&] { return !gateHeld; });
            // A read that took its value before the wait, as a thread
            // descheduled between the load and its use does.
            if (gateStale) {
                gateStale = false;
                return seen;
            }
        }
        return value;
    }
    void setClock(const ptime &time) override
    {
        std::lock_guard<std::mutex> lock(m);
        value = time;
        ++sets;
    }
    bool setClockIfUnset(const ptime &time) override
    {
        std::lock_guard<std::mutex> lock(m);
        if (!value.is_not_a_date_time())
            return false;
        value = time;
        ++sets;
        return true;
    }

    void set(const ptime &time)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            value = time;
        }
        if (onSet)
            onSet();
    }
    ptime get() const
    {
        std::lock_guard<std::mutex> lock(m);
        return value;
    }
    int setCount() const
    {
        std::lock_guard<std::mutex> lock(m);
        return sets;
    }
    quint64 readCount() const
    {
        std::lock_guard<std::mutex> lock(m);
        return reads;
    }
    // Waits until the worker has read the clock `more` more times.
    bool waitReads(int more) const
    {
        std::unique_lock<std::mutex> lock(m);
        const quint64 target = reads + more;
        return changed.wait_for(lock, kPatience, [&] { return reads >= target; });
    }
    // The next read blocks until release(); waits until it is blocked.
    // A stale read returns the value the clock had when the read began.
    void armGate(bool stale = false)
    {
        std::lock_guard<std::mutex> lock(m);
        gateArmed = true;
        gateStale = stale;
    }
    bool waitGateHeld()
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, kPatience, [&] { return gateHeld; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m);
        gateHeld = false;
        changed.notify_all();
    }

private:
    mutable std::mutex m;
    mutable std::condition_variable changed;
    ptime value = kNoTime;
    mutable quint64 reads = 0;
    int sets = 0;
    mutable bool gateArmed = false;
    mutable bool gateHeld = false;
    mutable bool gateStale = false;
};

struct Shot {
    int date = 0, time = 0, millisecond = 0;
    int width = 0, height = 0, sourceWidth = 0, sourceHeight = 0;
    bool capture = false;
    int kind = 0;
    float maxTemperature = 0;
    QByteArray rgba;
};

// Receives the worker's pictures as the display frame would: copies them.
class Recorder
{
public:
    void onVideo(PUSHVIDEO *video, bool isCapture)
    {
        Shot shot;
        shot.date = video->date;
        shot.time = video->time;
        shot.millisecond = video->millisecond;
        shot.width = video->width;
        shot.height = video->height;
        shot.sourceWidth = video->sourceWidth;
        shot.sourceHeight = video->sourceHeight;
        shot.capture = isCapture;
        shot.kind = video->kind;
        shot.maxTemperature = video->maxTemperature;
        shot.rgba = QByteArray(reinterpret_cast<const char *>(video->pixels), video->byteSize);
        EXPECT_EQ(video->byteSize, video->width * video->height * 4);
        if (onShot)
            onShot(shot);
        std::lock_guard<std::mutex> lock(m);
        shots.push_back(shot);
        changed.notify_all();
    }
    // What a tile does with a picture (set while no worker runs).
    std::function<void(const Shot &)> onShot;
    void clear()
    {
        std::lock_guard<std::mutex> lock(m);
        shots.clear();
    }
    bool waitCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, kPatience, [&] { return shots.size() >= count; });
    }
    // Pictures at or after `from`, whenever they came.
    size_t countSince(const ptime &from)
    {
        std::lock_guard<std::mutex> lock(m);
        return countSinceLocked(from);
    }
    bool waitCountSince(const ptime &from, size_t count)
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, kPatience, [&] { return countSinceLocked(from) >= count; });
    }
    std::vector<Shot> all()
    {
        std::lock_guard<std::mutex> lock(m);
        return shots;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return shots.size();
    }

private:
    size_t countSinceLocked(const ptime &from) const
    {
        size_t seen = 0;
        for (const Shot &s : shots)
            if (!(CVideoDecodeItem::packetTime(s.date, s.time, s.millisecond) < from))
                ++seen;
        return seen;
    }

    std::mutex m;
    std::condition_variable changed;
    std::vector<Shot> shots;
};

// Packet times: 2024-01-02 10:00:00 plus the offset.
const ptime kBase = CVideoDecodeItem::packetTime(20240102, 100000, 0);

READVSTREAM *makePacket(const QByteArray &payload, ptime time, bool key, int flags = 2, int width = 320,
                        int height = 240)
{
    auto *packet = new READVSTREAM;
    packet->data = payload;
    packet->length = payload.size();
    packet->width = width;
    packet->height = height;
    if (!time.is_not_a_date_time()) {
        const auto day = time.date();
        const auto clock = time.time_of_day();
        packet->date = day.year() * 10000 + day.month() * 100 + day.day();
        packet->time = clock.hours() * 10000 + clock.minutes() * 100 + clock.seconds();
        packet->millisecond = static_cast<int>(clock.total_milliseconds() % 1000);
    }
    packet->flags = flags | (key ? 1 : 0);
    packet->isKeyFrame = key ? 1 : 0;
    packet->unitsPerSecond = 30;
    return packet;
}

bool isKeyUnit(const QByteArray &unit, bool hevc)
{
    for (int i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1)
            continue;
        const uint8_t header = static_cast<uint8_t>(unit[i + 3]);
        if (hevc ? ((header >> 1) & 0x3f) >= 16 && ((header >> 1) & 0x3f) <= 21 : (header & 0x1f) == 5)
            return true;
    }
    return false;
}

// 30 frames a second as a recorder stamps them: 0, 33, 67, 100, ... ms.
ptime frameTime(int index)
{
    return kBase + milliseconds(index * 1000 / 30);
}

class DecodeWorkerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        av_log_set_level(AV_LOG_FATAL);
        streams = new videotest::TestStreams;
        ASSERT_TRUE(streams->isValid());
    }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void TearDown() override { stopWorker(); }

    void startWorker(int playMode, int displayWidth = 0, int displayHeight = 0, bool scale = true,
                     quint8 exportMode = 0, const CVideoDecodeItem::Settings &settings = {})
    {
        SITEINFO info;
        info.videoCallback = boost::bind(&Recorder::onVideo, &recorder, boost::placeholders::_1,
                                         boost::placeholders::_2);
        worker = std::make_unique<CVideoDecodeItem>(0, &site, &info, exportMode, settings);
        clock.onSet = [this] {
            if (worker)
                worker->clockMoved();
        };
        worker->setLowWaterCallback([this](int) { ++lowWaterCount; });
        worker->setEndOfDataCallback([this](int) { ++endOfDataCount; });
        worker->start(&clock, 0);
        // Idle: the thread reports its empty queue once, so a test that
        // counts these reports starts after that one.
        testsupport::waitFor([this] { return endOfDataCount.load() > 0; }, kPatience);
        worker->setFilePlayback(true);
        worker->setPlayMode(playMode);
        worker->setChannelName(" [CH:1]");
        worker->setDisplaySize(scale, displayWidth, displayHeight);
    }

    void stopWorker()
    {
        if (!worker)
            return;
        worker->requestStop();
        worker->join();
        worker.reset();
    }

    // Enqueues units of a stream, frame i at frameTime(first + i).
    void feed(const std::vector<QByteArray> &units, bool hevc, int first = 0, int from = 0, int to = -1)
    {
        if (to < 0)
            to = static_cast<int>(units.size());
        for (int i = from; i < to; ++i)
            worker->enqueue(makePacket(units[i], frameTime(first + i), isKeyUnit(units[i], hevc),
                                       hevc ? 4 : 2));
    }

    // True once the worker has the packet of `time` in hand and holds it:
    // standing still (paused, stepping) until an event, or playing, through
    // two more looks at the clock. In pause the worker reports no pending
    // time: standing with a packet in hand tells.
    bool heldAt(const ptime &time, bool paused = false)
    {
        if (paused)
            return testsupport::waitFor([&] { return worker->isStanding(); }, kPatience);
        bool seen = false;
        quint64 readsThen = 0;
        return testsupport::waitFor(
            [&] {
                if (worker->pendingTime() != time) {
                    seen = false;
                    return false;
                }
                if (!seen) {
                    seen = true;
                    readsThen = clock.readCount();
                }
                return worker->isStanding() || clock.readCount() >= readsThen + 2;
            },
            kPatience);
    }

    static videotest::TestStreams *streams;
    FakeClock clock;
    Recorder recorder;
    FakeSite site;
    std::unique_ptr<CVideoDecodeItem> worker;
    std::atomic<int> lowWaterCount{0};
    std::atomic<int> endOfDataCount{0};
};

videotest::TestStreams *DecodeWorkerTest::streams = nullptr;

TEST_F(DecodeWorkerTest, DecodesBelowTheWindowsThread)
{
    // Its callbacks run on the decode thread: the level seen there is the
    // thread's own. Dozens of decoders at the window's level starve it.
    errno = 0;
    const int main = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    ASSERT_EQ(errno, 0);
    if (main >= 19)
        GTEST_SKIP() << "the process already runs at the weakest level";
    std::atomic<int> seen{-100};
    SITEINFO info;
    info.videoCallback = boost::bind(&Recorder::onVideo, &recorder, boost::placeholders::_1, boost::placeholders::_2);
    worker = std::make_unique<CVideoDecodeItem>(0, &site, &info, 0, CVideoDecodeItem::Settings{});
    worker->setEndOfDataCallback([&seen](int) { seen = ::getpriority(PRIO_PROCESS, 0); });
    worker->start(&clock, 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return seen.load() != -100; }, kPatience));
    EXPECT_GT(seen.load(), main);
}

TEST_F(DecodeWorkerTest, PacketTimeRejectsDatesThatAreNoCalendarDates)
{
    EXPECT_EQ(CVideoDecodeItem::packetTime(20240229, 235959, 999),
              ptime(boost::gregorian::date(2024, 2, 29),
                    boost::posix_time::hours(23) + boost::posix_time::minutes(59)
                        + boost::posix_time::seconds(59) + milliseconds(999)));
    for (int date : {0, 20230229, 20240431, 20241301, 20240100, 13991231, 100000101, -20240101})
        EXPECT_TRUE(CVideoDecodeItem::packetTime(date, 0, 0).is_not_a_date_time()) << date;
}

struct LevelCase {
    bool filePlayback;
    int queued;
    int level;
    bool readingEnabled; // after the check (starts as false)
};

class WaterLevels : public DecodeWorkerTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(WaterLevels, FollowTheQueueCapacity)
{
    const LevelCase c = GetParam();
    // The worker is kept busy in its low-water callback while the queue fills.
    std::mutex m;
    std::condition_variable changed;
    bool busy = false;
    bool released = false;
    SITEINFO info;
    worker = std::make_unique<CVideoDecodeItem>(0, &site, &info, 0, CVideoDecodeItem::Settings());
    worker->setLowWaterCallback([&](int) {
        std::unique_lock<std::mutex> lock(m);
        busy = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    worker->start(&clock, 0);
    worker->setFilePlayback(c.filePlayback);
    worker->setPlayMode(PLAY_MODE_FORWARD);
    clock.set(kBase + milliseconds(1000));
    worker->enqueue(makePacket(QByteArray(8, '\1'), kBase, true, 0));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return busy; }));
    }
    for (int i = 0; i < c.queued; ++i)
        worker->enqueue(makePacket(QByteArray(8, '\1'), kBase + milliseconds(i), true, 0));
    worker->setReadingEnabled(!c.readingEnabled);
    EXPECT_EQ(worker->checkWaterLevel(), c.level);
    EXPECT_EQ(worker->isReadingEnabled(), c.level == 0 ? !c.readingEnabled : c.readingEnabled);
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        changed.notify_all();
    }
    stopWorker();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WaterLevels,
    ::testing::Values(LevelCase{true, 0, 2, true}, LevelCase{true, 19, 2, true}, LevelCase{true, 20, 0, false},
                      LevelCase{true, 59, 0, false}, LevelCase{true, 60, 1, false},
                      LevelCase{true, 61, 1, false}, LevelCase{false, 9, 2, true},
                      LevelCase{false, 10, 0, false}, LevelCase{false, 30, 1, false}),
    [](const ::testing::TestParamInfo<LevelCase> &info) {
        return std::string(info.param.filePlayback ? "file_" : "live_") + std::to_string(info.param.queued);
    });

TEST_F(DecodeWorkerTest, LowWaterCallbackSeesTheQueueDrainBelowAThird)
{
    std::mutex m;
    std::condition_variable changed;
    std::vector<int> levels;
    SITEINFO info;
    worker = std::make_unique<CVideoDecodeItem>(3, &site, &info, 0, CVideoDecodeItem::Settings());
    // As the site does: release the channel once the level reads 2.
    worker->setLowWaterCallback([&](int channel) {
        EXPECT_EQ(channel, 3);
        const int level = worker->checkWaterLevel();
        std::lock_guard<std::mutex> lock(m);
        levels.push_back(level);
        changed.notify_all();
    });
    worker->start(&clock, 0);
    worker->setFilePlayback(true);
    worker->setPlayMode(PLAY_MODE_PAUSE);
    clock.set(kBase);
    int holds = 0;
    for (int i = 0; i < 61; ++i) {
        // The site checks before it adds.
        if (worker->checkWaterLevel() == 1)
            ++holds;
        worker->enqueue(makePacket(QByteArray(8, '\1'), kBase + milliseconds(i), true, 0));
    }
    EXPECT_EQ(holds, 1); // the 61st found the queue full; it is queued all the same
    EXPECT_FALSE(worker->isReadingEnabled());
    // Undecodable packets: the callback fires for every attempt all the same.
    worker->setPlayMode(PLAY_MODE_FORWARD);
    clock.set(kBase + milliseconds(1000));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return levels.size() >= 61; }));
    }
    stopWorker();
    ASSERT_EQ(levels.size(), 61u);
    // 60 left after the first, ..., 19 left after the 42nd.
    for (size_t i = 0; i < levels.size(); ++i) {
        const int left = 60 - static_cast<int>(i);
        EXPECT_EQ(levels[i], left >= 60 ? 1 : left >= 20 ? 0 : 2) << "with " << left << " left";
    }
}

TEST_F(DecodeWorkerTest, AfterAFlushOnlyAKeyFrameOpensTheQueue)
{
    const auto units = streams->accessUnits("steps.h264");
    ASSERT_EQ(units.size(), 24u);
    ASSERT_TRUE(isKeyUnit(units[12], false));
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));

    // Not started yet: a packet before start is dropped (covered by the fresh
    // worker below); a running worker takes frames 0..3 in order.
    feed(units, false, 0, 0, 4);
    ASSERT_TRUE(recorder.waitCount(4));
    worker->resetPresented();
    worker->flush();
    EXPECT_TRUE(worker->pendingTime().is_not_a_date_time());
    EXPECT_TRUE(worker->presentedTime().is_not_a_date_time());
    clock.set(frameTime(12));
    feed(units, false, 0, 4, 12);  // P frames: dropped
    feed(units, false, 0, 12, 16); // key frame, then its P frames
    ASSERT_TRUE(recorder.waitCount(8));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), 8u);
    const auto expected = streams->reference("steps.h264", 320, 240, false);
    for (int i = 0; i < 8; ++i) {
        const int frame = i < 4 ? i : 8 + i;
        const ptime want = frameTime(frame);
        EXPECT_EQ(CVideoDecodeItem::packetTime(shots[i].date, shots[i].time, shots[i].millisecond), want) << i;
        EXPECT_GT(psnr(shots[i].rgba, expected[frame]), 45.0) << "frame " << frame;
    }
    EXPECT_EQ(worker->presentedTime(), frameTime(15));

    // A worker that was never started drops everything.
    SITEINFO info;
    CVideoDecodeItem idle(1, &site, &info, 0, CVideoDecodeItem::Settings());
    idle.enqueue(makePacket(units[0], frameTime(0), true));
    idle.setFilePlayback(true);
    EXPECT_EQ(idle.checkWaterLevel(), 2);
}

struct PaceCase {
    const char *name;
    int mode;
    int aheadMs;      // packet time minus clock
    bool presented;   // at once, without moving the clock
};

class Pacing : public DecodeWorkerTest, public ::testing::WithParamInterface<PaceCase>
{
};

TEST_P(Pacing, HoldsUntilTheClockIsWithinTolerance)
{
    const PaceCase c = GetParam();
    const auto units = streams->accessUnits("steps.h264");
    startWorker(c.mode);
    clock.set(frameTime(0) - milliseconds(c.aheadMs));
    worker->enqueue(makePacket(units[0], frameTime(0), true));
    if (c.presented) {
        ASSERT_TRUE(recorder.waitCount(1));
    } else {
        ASSERT_TRUE(heldAt(frameTime(0), c.mode == PLAY_MODE_PAUSE));
        EXPECT_EQ(recorder.count(), 0u);
        EXPECT_TRUE(worker->presentedTime().is_not_a_date_time());
        // The clock reaches it: presented.
        clock.set(frameTime(0));
        if (c.mode == PLAY_MODE_PAUSE)
            worker->setPlayMode(PLAY_MODE_FORWARD);
        ASSERT_TRUE(recorder.waitCount(1));
    }
    EXPECT_EQ(worker->presentedTime(), frameTime(0));
    EXPECT_EQ(clock.setCount(), 0); // a set clock is never moved by the worker
}

INSTANTIATE_TEST_SUITE_P(
    Tolerances, Pacing,
    ::testing::Values(PaceCase{"forward_240", PLAY_MODE_FORWARD, 240, true},
                      PaceCase{"forward_241", PLAY_MODE_FORWARD, 241, false},
                      PaceCase{"forward_late", PLAY_MODE_FORWARD, -5000, true},
                      PaceCase{"reverse_240", PLAY_MODE_REVERSE, -240, true},
                      PaceCase{"reverse_241", PLAY_MODE_REVERSE, -241, false},
                      PaceCase{"reverse_late", PLAY_MODE_REVERSE, 5000, true},
                      PaceCase{"step_forward_33", PLAY_MODE_STEP_FORWARD, 33, true},
                      PaceCase{"step_forward_34", PLAY_MODE_STEP_FORWARD, 34, false},
                      PaceCase{"step_backward_33", PLAY_MODE_STEP_BACKWARD, -33, true},
                      PaceCase{"step_backward_34", PLAY_MODE_STEP_BACKWARD, -34, false},
                      PaceCase{"pause", PLAY_MODE_PAUSE, 0, false}),
    [](const ::testing::TestParamInfo<PaceCase> &info) { return std::string(info.param.name); });

TEST_F(DecodeWorkerTest, FirstPacketSetsAnUnsetClockAndTimelessPacketsPass)
{
    const auto units = streams->accessUnits("steps.h264");
    startWorker(PLAY_MODE_FORWARD);
    // No date: presented at once, the clock left unset.
    worker->enqueue(makePacket(units[0], kNoTime, true));
    ASSERT_TRUE(recorder.waitCount(1));
    EXPECT_TRUE(clock.get().is_not_a_date_time());
    EXPECT_EQ(clock.setCount(), 0);
    // The first dated packet starts the clock the play tolerance behind its
    // own time: it is just due.
    worker->enqueue(makePacket(units[1], frameTime(1), false));
    ASSERT_TRUE(recorder.waitCount(2));
    EXPECT_EQ(clock.get(), frameTime(1) - milliseconds(CVideoDecodeItem::kPlayToleranceMs));
    EXPECT_EQ(clock.setCount(), 1);
    // The next frame waits for the clock to move on (started at frame 1's
    // own time, it went out at once, and so did the next quarter second).
    worker->enqueue(makePacket(units[2], frameTime(2), false));
    ASSERT_TRUE(heldAt(frameTime(2)));
    EXPECT_EQ(recorder.count(), 2u);
}

struct StepCase {
    const char *name;
    int mode;
};

class Stepping : public DecodeWorkerTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(Stepping, OneStepPresentsOnePictureOfA30FpsStream)
{
    const bool backward = GetParam().mode == PLAY_MODE_STEP_BACKWARD;
    // Backward steps need pictures that decode alone: take only key frames
    // of an intra stream, newest first.
    const auto units = streams->accessUnits("intra.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(GetParam().mode);
    std::vector<int> order;
    for (int i = 0; i < 8; ++i)
        order.push_back(backward ? 7 - i : i);
    for (int frame : order)
        worker->enqueue(makePacket(units[frame], frameTime(frame), true));
    // As the site steps: the clock goes to the worker's pending packet.
    clock.set(frameTime(order[0]));
    for (size_t step = 0; step + 1 < order.size(); ++step) {
        ASSERT_TRUE(recorder.waitCount(step + 1));
        ASSERT_TRUE(heldAt(frameTime(order[step + 1]))) << "step " << step;
        ASSERT_EQ(recorder.count(), step + 1) << "step " << step;
        EXPECT_EQ(worker->presentedTime(), frameTime(order[step]));
        clock.set(worker->pendingTime());
    }
    ASSERT_TRUE(recorder.waitCount(order.size()));
    const auto shots = recorder.all();
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ(CVideoDecodeItem::packetTime(shots[i].date, shots[i].time, shots[i].millisecond),
                  frameTime(order[i]));
}

// Two channels find a step's clock unset and both start it. The one that
// set it first has shown its picture and waits with the next; the other's
// later time must not move the clock on, or the first channel shows its
// next picture in the same step (a loaded machine showed two).
TEST_F(DecodeWorkerTest, AStepsClockStartedByTwoChannelsAtOnceKeepsTheFirstOnesTime)
{
    const auto units = streams->accessUnits("intra.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(PLAY_MODE_STEP_FORWARD);
    Recorder otherRecorder;
    SITEINFO info;
    info.videoCallback =
        boost::bind(&Recorder::onVideo, &otherRecorder, boost::placeholders::_1, boost::placeholders::_2);
    CVideoDecodeItem other(1, &site, &info, 0, CVideoDecodeItem::Settings{});
    std::atomic<int> otherIdle{0};
    other.setEndOfDataCallback([&otherIdle](int) { ++otherIdle; });
    other.start(&clock, 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return otherIdle.load() > 0; }, kPatience));
    other.setFilePlayback(true);
    other.setPlayMode(PLAY_MODE_STEP_FORWARD);
    other.setDisplaySize(true, 0, 0);
    const auto stopOther = qScopeGuard([&] {
        clock.release();
        other.requestStop();
        other.join();
    });

    // The other channel's picture, two frames later, finds the clock unset;
    // its look is held there.
    clock.armGate(true);
    other.enqueue(makePacket(units[2], frameTime(2), true));
    ASSERT_TRUE(clock.waitGateHeld());
    // Meanwhile this channel starts the clock and shows its picture; its
    // next one waits for the next step.
    feed(units, false, 0, 0, 2);
    ASSERT_TRUE(recorder.waitCount(1));
    ASSERT_TRUE(heldAt(frameTime(1)));
    clock.release();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return otherRecorder.count() > 0 || other.pendingTime() == frameTime(2); }, kPatience));
    // This channel looks at its next picture again by the clock as it is
    // now, unless it shows it at once.
    const quint64 stands = worker->standings();
    worker->clockMoved();
    ASSERT_TRUE(testsupport::waitFor([&] { return recorder.count() > 1 || worker->standings() > stands; },
                                     kPatience));

    EXPECT_EQ(boost::posix_time::to_simple_string(clock.get()), boost::posix_time::to_simple_string(frameTime(0)));
    EXPECT_EQ(recorder.count(), 1u) << "this channel showed its next picture in the same step";
    EXPECT_EQ(otherRecorder.count(), 0u) << "a picture two frames after the step's clock was shown";
}

// A step is set up while this channel waits with its next picture: the
// clock moves to the step's place (another channel's next picture, before
// this one's) before the workers are told of the step. Shown then, under
// the old step, the picture would be followed by the next one in the new
// step: two in one. Nothing shows until the step begins, then one picture,
// also when the worker was already reading the clock as the step was set up.
struct HeldStepCase {
    const char *name;
    bool whileReading;
};

class HeldStep : public DecodeWorkerTest, public ::testing::WithParamInterface<HeldStepCase>
{
};

TEST_P(HeldStep, ShowsNothingUntilTheStepBeginsThenOnePicture)
{
    const auto units = streams->accessUnits("intra.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(PLAY_MODE_STEP_BACKWARD);
    for (int frame : {7, 6, 5})
        worker->enqueue(makePacket(units[frame], frameTime(frame), true));
    clock.set(frameTime(7));
    ASSERT_TRUE(recorder.waitCount(1));
    ASSERT_TRUE(heldAt(frameTime(6)));

    if (GetParam().whileReading) {
        // The worker has looked for a step and reads the clock: the step is
        // set up before the read returns.
        clock.armGate();
        // Standing, it looks again when something tells it to.
        worker->clockMoved();
        ASSERT_TRUE(clock.waitGateHeld());
    }
    const quint64 stands = worker->standings();
    worker->holdForStep();
    clock.set(frameTime(5));
    clock.release();
    // It looked at the moved clock and stands.
    ASSERT_TRUE(testsupport::waitFor([&] { return worker->standings() > stands; }, kPatience));
    EXPECT_EQ(recorder.count(), 1u) << "a picture was shown before the step began";

    worker->nextStep();
    ASSERT_TRUE(recorder.waitCount(2));
    ASSERT_TRUE(heldAt(frameTime(5)));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), 2u) << "two pictures in one step";
    EXPECT_EQ(CVideoDecodeItem::packetTime(shots[1].date, shots[1].time, shots[1].millisecond), frameTime(6));
}

INSTANTIATE_TEST_SUITE_P(Moments, HeldStep,
                         ::testing::Values(HeldStepCase{"before_a_look", false},
                                           HeldStepCase{"during_a_look", true}),
                         [](const ::testing::TestParamInfo<HeldStepCase> &info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Directions, Stepping,
                         ::testing::Values(StepCase{"forward", PLAY_MODE_STEP_FORWARD},
                                           StepCase{"backward", PLAY_MODE_STEP_BACKWARD}),
                         [](const ::testing::TestParamInfo<StepCase> &info) {
                             return std::string(info.param.name);
                         });

// A worker standing still (paused, or stepping with its next picture held)
// looks at its packet only when something that can change its answer
// happens; a worker playing towards a held packet keeps looking meanwhile
// and serves as the measure of the idle time. Each kind of event is then
// answered by itself: the guard against a silent sender is lengthened far
// beyond the test's patience.
enum class Wake { Step, ClockMoved, Play, Capture, NewPacket, Stop };

struct StandingCase {
    const char *name;
    int mode;
    Wake wake;
};

class Standing : public DecodeWorkerTest, public ::testing::WithParamInterface<StandingCase>
{
};

TEST_P(Standing, LooksOnlyWhenAnEventComesAndAnswersIt)
{
    const StandingCase c = GetParam();
    const auto units = streams->accessUnits("intra.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(c.mode);
    worker->setStandingGuardMs(24 * 3600 * 1000);
    const bool stepping = c.mode == PLAY_MODE_STEP_FORWARD;
    // Stepping: frame 0 shown, frame 1 held for the next step. Paused:
    // frame 0 held.
    clock.set(frameTime(0));
    feed(units, false, 0, 0, stepping ? 2 : 1);
    if (stepping) {
        ASSERT_TRUE(recorder.waitCount(1));
    }
    ASSERT_TRUE(heldAt(frameTime(stepping ? 1 : 0), !stepping));
    ASSERT_TRUE(worker->isStanding());

    // The measure: a playing worker looking at a packet far ahead of its clock.
    FakeClock tickClock;
    CVideoDecodeItem ticker(1, &site, nullptr, 0, CVideoDecodeItem::Settings{});
    ticker.start(&tickClock, 0);
    ticker.setFilePlayback(true);
    ticker.setPlayMode(PLAY_MODE_FORWARD);
    tickClock.set(kBase);
    ticker.enqueue(makePacket(units[0], kBase + boost::posix_time::hours(1), true));
    const auto stopTicker = qScopeGuard([&] {
        ticker.requestStop();
        ticker.join();
    });
    const quint64 standingReads = clock.readCount();
    ASSERT_TRUE(tickClock.waitReads(20));
    EXPECT_EQ(clock.readCount() - standingReads, 0u) << "a standing worker looked again with nothing new";
    EXPECT_EQ(recorder.count(), stepping ? 1u : 0u);

    const quint64 stands = worker->standings();
    switch (c.wake) {
    case Wake::Step:
        worker->nextStep();
        EXPECT_TRUE(recorder.waitCount(2)) << "the step went unanswered";
        break;
    case Wake::ClockMoved:
        clock.set(frameTime(1));
        EXPECT_TRUE(recorder.waitCount(2)) << "the moved clock went unseen";
        break;
    case Wake::Play:
        worker->setPlayMode(PLAY_MODE_FORWARD);
        EXPECT_TRUE(recorder.waitCount(1)) << "play did not start";
        break;
    case Wake::Capture:
        ASSERT_TRUE(worker->requestCapture());
        ASSERT_TRUE(recorder.waitCount(2)) << "the capture went unanswered";
        EXPECT_TRUE(recorder.all().back().capture);
        break;
    case Wake::NewPacket:
        worker->flush();
        worker->enqueue(makePacket(units[4], frameTime(4), true));
        // It takes the new packet and stands with it.
        EXPECT_TRUE(testsupport::waitFor([&] { return worker->standings() > stands; }, kPatience))
            << "the new packet went unseen";
        EXPECT_EQ(recorder.count(), 0u);
        break;
    case Wake::Stop: {
        auto stopped = std::async(std::launch::async, [&] {
            worker->requestStop();
            worker->join();
        });
        EXPECT_EQ(stopped.wait_for(kPatience), std::future_status::ready) << "stop went unanswered";
        break;
    }
    }
    if (c.wake == Wake::Step || c.wake == Wake::ClockMoved) {
        const Shot last = recorder.all().back();
        EXPECT_EQ(CVideoDecodeItem::packetTime(last.date, last.time, last.millisecond), frameTime(1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, Standing,
    ::testing::Values(StandingCase{"StepPressed", PLAY_MODE_STEP_FORWARD, Wake::Step},
                      StandingCase{"ClockMovedToTheStep", PLAY_MODE_STEP_FORWARD, Wake::ClockMoved},
                      StandingCase{"PlayPressed", PLAY_MODE_PAUSE, Wake::Play},
                      StandingCase{"CaptureAsked", PLAY_MODE_STEP_FORWARD, Wake::Capture},
                      StandingCase{"FlushAndNewPacket", PLAY_MODE_PAUSE, Wake::NewPacket},
                      StandingCase{"StopWhileStepping", PLAY_MODE_STEP_FORWARD, Wake::Stop},
                      StandingCase{"StopWhilePaused", PLAY_MODE_PAUSE, Wake::Stop}),
    [](const ::testing::TestParamInfo<StandingCase> &info) { return std::string(info.param.name); });

TEST_F(DecodeWorkerTest, FlushWhilePacingKeepsTheFreshKeyFrameAndDropsTheStalePacket)
{
    const auto units = streams->accessUnits("steps.h264");
    const auto expected = streams->reference("steps.h264", 320, 240, false);
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));
    feed(units, false, 0, 0, 2);
    ASSERT_TRUE(recorder.waitCount(2));

    // The worker takes frame 2 and reads the clock for it; meanwhile a seek
    // flushes the queue and the new position's key frame arrives.
    clock.armGate();
    worker->enqueue(makePacket(units[2], frameTime(2), false));
    ASSERT_TRUE(clock.waitGateHeld());
    worker->resetPresented();
    worker->flush();
    clock.set(frameTime(12));
    worker->enqueue(makePacket(units[12], frameTime(12), true));
    worker->enqueue(makePacket(units[13], frameTime(13), false));
    clock.release();

    ASSERT_TRUE(recorder.waitCount(4));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(CVideoDecodeItem::packetTime(shots[2].date, shots[2].time, shots[2].millisecond), frameTime(12));
    EXPECT_EQ(CVideoDecodeItem::packetTime(shots[3].date, shots[3].time, shots[3].millisecond), frameTime(13));
    EXPECT_GT(psnr(shots[2].rgba, expected[12]), 45.0);
    EXPECT_GT(psnr(shots[3].rgba, expected[13]), 45.0);
    EXPECT_EQ(worker->presentedTime(), frameTime(13));
}

// After a repositioning the worker decodes from the key frame but presents
// only from the bound on: the first picture shown is whole, and neither the
// pictures before it nor their times reach the clock.
TEST_F(DecodeWorkerTest, PicturesBeforeTheBoundAreDecodedButNotPresented)
{
    const auto units = streams->accessUnits("steps.h264");
    const auto expected = streams->reference("steps.h264", 320, 240, false);
    struct Case {
        const char *name;
        bool afterPresented;
        int boundFrame;
        int firstShown;
    };
    for (const Case &c : {Case{"after the picture on screen", true, 3, 4}, Case{"from a seek target", false, 5, 5}}) {
        SCOPED_TRACE(c.name);
        startWorker(PLAY_MODE_FORWARD);
        clock.set(kNoTime);
        const int setsBefore = clock.setCount();
        // The first picture starts the clock; the fake clock stands still,
        // so it is then moved past the last frame, as time would.
        // `before`: the pictures recorded before the packets were fed, taken
        // then: the first picture may come before the test looks.
        auto playOn = [&](size_t before, size_t count) {
            ASSERT_TRUE(recorder.waitCount(before + 1));
            clock.set(frameTime(20));
            ASSERT_TRUE(recorder.waitCount(count));
        };
        if (c.afterPresented) {
            // Frame 3 on screen, as a repositioning finds it.
            const size_t none = recorder.count();
            feed(units, false, 0, 0, 4);
            ASSERT_NO_FATAL_FAILURE(playOn(none, 4));
            clock.set(kNoTime);
        }
        const size_t before = recorder.count();
        worker->setPresentBound(frameTime(c.boundFrame), false, c.afterPresented);
        worker->resetPresented();
        // The readers go back to the key frame.
        feed(units, false, 0, 0, 8);
        ASSERT_NO_FATAL_FAILURE(playOn(before, before + size_t(8 - c.firstShown)));
        const auto shots = recorder.all();
        ASSERT_EQ(shots.size(), before + size_t(8 - c.firstShown));
        for (size_t i = before; i < shots.size(); ++i) {
            const int frame = c.firstShown + int(i - before);
            EXPECT_EQ(CVideoDecodeItem::packetTime(shots[i].date, shots[i].time, shots[i].millisecond),
                      frameTime(frame));
            EXPECT_GT(psnr(shots[i].rgba, expected[size_t(frame)]), 45.0) << frame;
        }
        // The first picture shown started the clock.
        EXPECT_EQ(clock.setCount() - setsBefore, c.afterPresented ? 2 : 1);
        stopWorker();
        recorder.clear();
        lowWaterCount = 0;
        endOfDataCount = 0;
    }
}

TEST_F(DecodeWorkerTest, FlushesRacingThePacketFeedNeverLeaveAStaleTime)
{
    // Key frames only, so that every packet decodes on its own.
    const auto units = streams->accessUnits("intra.h264");
    startWorker(PLAY_MODE_FORWARD);
    std::mutex sourceLock; // the media source's lock: flushes and deliveries take turns
    std::atomic<int> epoch{0};
    std::atomic<bool> done{false};
    auto epochTime = [](int e, int i) { return kBase + boost::posix_time::seconds(10 * e) + milliseconds(33 * i); };

    std::thread feeder([&] {
        int i = 0;
        while (!done.load()) {
            {
                std::lock_guard<std::mutex> lock(sourceLock);
                // A full queue holds the channel, as the site does.
                if (worker->checkWaterLevel() != 1) {
                    const int e = epoch.load();
                    worker->enqueue(makePacket(units[i % units.size()], epochTime(e, i % 50), true));
                    ++i;
                }
            }
            std::this_thread::yield();
        }
    });

    int staleSeen = 0;
    auto look = [&](int e) {
        const ptime start = epochTime(e, 0);
        for (const ptime &reported : {worker->presentedTime(), worker->pendingTime()})
            if (!reported.is_not_a_date_time() && reported < start)
                ++staleSeen;
        // A clock the round's first packet started stands the play
        // tolerance behind that packet.
        const ptime clockNow = clock.get();
        if (!clockNow.is_not_a_date_time() && clockNow < start - milliseconds(CVideoDecodeItem::kPlayToleranceMs))
            ++staleSeen;
        std::this_thread::yield();
    };
    for (int e = 1; e <= 150; ++e) {
        {
            std::lock_guard<std::mutex> lock(sourceLock);
            const int ended = endOfDataCount.load();
            worker->resetPresented();
            worker->flush();
            // Odd rounds: the first packet starts the clock; even rounds:
            // every packet is due, so the worker is mostly decoding.
            clock.set(e % 2 ? kNoTime : epochTime(e, 100));
            epoch.store(e);
            // No packet can arrive now. Once the worker has finished what it
            // had in hand it finds the queue empty (unless it idled there
            // already): nothing of that packet may show in its times.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (endOfDataCount.load() == ended && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            EXPECT_TRUE(worker->presentedTime().is_not_a_date_time()) << "round " << e;
            EXPECT_TRUE(worker->pendingTime().is_not_a_date_time()) << "round " << e;
            look(e);
        }
        // Let the round play a little before the next flush: two of its
        // pictures. Counted by their times, not from a count taken after
        // the lock: a busy machine may let several through before this
        // thread looks.
        bool playing = true;
        for (size_t seen = 0; playing && seen < 2; seen = recorder.countSince(epochTime(e, 0))) {
            look(e);
            playing = recorder.waitCountSince(epochTime(e, 0), seen + 1);
            // Started by the round's first picture, the clock is moved on as
            // time would, so that the next ones are due.
            if (playing && e % 2)
                clock.set(epochTime(e, 100));
        }
        if (!playing) {
            ADD_FAILURE() << "round " << e << " presented nothing";
            break;
        }
    }
    done.store(true);
    feeder.join();
    EXPECT_EQ(staleSeen, 0);

    // After the last flush the fresh key frame is presented.
    {
        std::lock_guard<std::mutex> lock(sourceLock);
        worker->resetPresented();
        worker->flush();
        clock.set(kNoTime);
    }
    const size_t before = recorder.count();
    worker->enqueue(makePacket(units[0], epochTime(200, 0), true));
    ASSERT_TRUE(recorder.waitCount(before + 1));
    for (int i = 0; i < 2000 && worker->presentedTime() != epochTime(200, 0); ++i)
        clock.waitReads(1);
    EXPECT_EQ(worker->presentedTime(), epochTime(200, 0));
}

TEST_F(DecodeWorkerTest, CaptureWhilePausedIsFullSizeAndLeavesLaterPicturesIntact)
{
    {
        const char *name = "steps.h264";
        const bool hevc = QString(name).endsWith(".hevc");
        const auto units = streams->accessUnits(name);
        streams->prepareReferences(name, {{320, 240, false}, {160, 120, true}});
        const auto full = streams->reference(name, 320, 240, false);
        const auto small = streams->reference(name, 160, 120);
        recorder.clear();
        startWorker(PLAY_MODE_FORWARD, 160, 120);
        EXPECT_FALSE(worker->requestCapture()); // nothing decoded yet
        clock.set(frameTime(0));
        feed(units, hevc);
        // Frames up to 233 ms are due, frame 8 (267 ms) is held.
        ASSERT_TRUE(recorder.waitCount(8));
        ASSERT_TRUE(heldAt(frameTime(8)));
        worker->setPlayMode(PLAY_MODE_PAUSE);
        // The capture is the picture on the screen (frame 7), not the held one.
        ASSERT_TRUE(worker->requestCapture());
        ASSERT_TRUE(recorder.waitCount(9));
        ASSERT_TRUE(worker->requestCapture()); // twice on the same paused packet
        ASSERT_TRUE(recorder.waitCount(10));
        // Back to standing with the held packet.
        EXPECT_TRUE(testsupport::waitFor([&] { return worker->isStanding(); }, kPatience));
        EXPECT_EQ(recorder.count(), 10u); // paused: nothing else
        worker->setPlayMode(PLAY_MODE_FORWARD);
        clock.set(frameTime(23));
        ASSERT_TRUE(recorder.waitCount(26));

        const auto shots = recorder.all();
        ASSERT_EQ(shots.size(), 26u);
        int frame = 0;
        for (size_t i = 0; i < shots.size(); ++i) {
            const Shot &shot = shots[i];
            if (i == 8 || i == 9) {
                EXPECT_TRUE(shot.capture);
                EXPECT_EQ(shot.width, 320);
                EXPECT_EQ(shot.height, 240);
                EXPECT_EQ(CVideoDecodeItem::packetTime(shot.date, shot.time, shot.millisecond), frameTime(7));
                EXPECT_GT(psnr(shot.rgba, full[7]), 45.0) << "capture " << i;
                continue;
            }
            EXPECT_FALSE(shot.capture);
            EXPECT_EQ(shot.width, 160);
            EXPECT_EQ(shot.height, 120);
            EXPECT_EQ(shot.sourceWidth, 320);
            EXPECT_GT(psnr(shot.rgba, small[frame]), 40.0) << "frame " << frame;
            ++frame;
        }
        stopWorker();
    }
}

// A capture is the picture handed to the screen last when it was asked for:
// while the next one is held by the clock, while the next one is being
// decoded and handed on, and after the last one of the data.
TEST_F(DecodeWorkerTest, ACaptureIsThePictureLastShownWhenAskedFor)
{
    const auto units = streams->accessUnits("steps.h264");
    streams->prepareReferences("steps.h264", {{320, 240, false}, {160, 120, true}});
    const auto full = streams->reference("steps.h264", 320, 240, false);
    ASSERT_GE(units.size(), 12u);
    startWorker(PLAY_MODE_FORWARD, 160, 120);
    clock.set(frameTime(0));
    feed(units, false);
    // Playing: frames up to 233 ms are shown, frame 8 waits for the clock.
    ASSERT_TRUE(recorder.waitCount(8));
    ASSERT_TRUE(heldAt(frameTime(8)));
    ASSERT_TRUE(worker->requestCapture());
    ASSERT_TRUE(recorder.waitCount(9));

    // Asked while the worker goes on to show frame 8: still frame 7.
    clock.armGate();
    ASSERT_TRUE(clock.waitGateHeld());
    clock.set(frameTime(8));
    ASSERT_TRUE(worker->requestCapture());
    clock.release();
    ASSERT_TRUE(recorder.waitCount(11));

    // Past the last packet the queue is empty; the last picture is captured.
    clock.set(frameTime(int(units.size()) + 10));
    const size_t screenPictures = units.size();
    ASSERT_TRUE(recorder.waitCount(screenPictures + 2));
    const int idleReports = endOfDataCount.load();
    ASSERT_TRUE(testsupport::waitFor([&] { return endOfDataCount.load() > idleReports; }, kPatience));
    ASSERT_TRUE(worker->requestCapture());
    ASSERT_TRUE(recorder.waitCount(screenPictures + 3));

    struct Expected {
        int frame;
        const char *when;
    };
    const Expected expected[] = {{7, "held by the clock"}, {7, "while the next is shown"},
                                 {int(units.size()) - 1, "after the last"}};
    std::vector<Shot> captures;
    for (const Shot &shot : recorder.all())
        if (shot.capture)
            captures.push_back(shot);
    ASSERT_EQ(captures.size(), 3u);
    for (size_t i = 0; i < captures.size(); ++i) {
        const Shot &shot = captures[i];
        const int frame = expected[i].frame;
        SCOPED_TRACE(expected[i].when);
        EXPECT_EQ(CVideoDecodeItem::packetTime(shot.date, shot.time, shot.millisecond), frameTime(frame));
        EXPECT_EQ(shot.width, 320);
        EXPECT_EQ(shot.height, 240);
        EXPECT_GT(psnr(shot.rgba, full[size_t(frame)]), 45.0);
        if (frame + 1 < int(full.size())) {
            EXPECT_LT(psnr(shot.rgba, full[size_t(frame) + 1]), 40.0) << "the next picture is as close";
        }
    }
}

TEST_F(DecodeWorkerTest, ProtectedKeyFramesAreDecipheredOnTheWorkersCopy)
{
    const auto units = streams->accessUnits("steps.h264");
    const auto full = streams->reference("steps.h264", 320, 240, false);
    // Encipher the first 32 bytes of the key frame as a recorder does.
    const auto enciphered = testsupport::runPython(
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, modes\n"
        "try:\n"
        "    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish\n"
        "except ImportError:\n"
        "    from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish\n"
        "data = sys.stdin.buffer.read()\n"
        "e = Cipher(Blowfish(bytes.fromhex('5e6f7081')), modes.ECB()).encryptor()\n"
        "sys.stdout.buffer.write(e.update(data[:32]) + e.finalize() + data[32:])\n",
        {}, units[0]);
    ASSERT_EQ(enciphered.exitCode, 0) << enciphered.standardError.constData();
    ASSERT_EQ(enciphered.standardOutput.size(), units[0].size());
    ASSERT_NE(enciphered.standardOutput.left(32), units[0].left(32));
    ASSERT_TRUE(units[0].startsWith(QByteArray("\0\0\0\1", 4)));

    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));
    READVSTREAM *key = makePacket(enciphered.standardOutput, frameTime(0), true);
    key->protectionType = CVideoDecodeItem::kProtectedKeyFrame;
    worker->enqueue(key);
    // A protected key frame that is plain already (starts 00 00 00 01) is left alone.
    READVSTREAM *plain = makePacket(units[0], frameTime(1), true);
    plain->protectionType = CVideoDecodeItem::kProtectedKeyFrame;
    worker->enqueue(plain);
    // Too short to hold an enciphered prefix: passed on as it is, no picture
    // (nor any built on it before the next key frame).
    READVSTREAM *tiny = makePacket(QByteArray(20, '\x33'), frameTime(2), true);
    tiny->protectionType = CVideoDecodeItem::kProtectedKeyFrame;
    worker->enqueue(tiny);
    worker->enqueue(makePacket(units[0], frameTime(3), true));
    worker->enqueue(makePacket(units[1], frameTime(4), false));
    ASSERT_TRUE(recorder.waitCount(4));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_GT(psnr(shots[0].rgba, full[0]), 45.0);
    EXPECT_GT(psnr(shots[1].rgba, full[0]), 45.0);
    EXPECT_GT(psnr(shots[2].rgba, full[0]), 45.0);
    EXPECT_GT(psnr(shots[3].rgba, full[1]), 45.0);
}

struct SizeCase {
    const char *name;
    int declaredWidth, declaredHeight;
    bool scale;
    int displayWidth, displayHeight;
    bool minDecodeSize;
    int width, height, sourceWidth;
};

class OutputSizes : public DecodeWorkerTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(OutputSizes, FollowTheDisplayAndTheDeclaredSize)
{
    const SizeCase c = GetParam();
    const auto units = streams->accessUnits("steps.h264");
    startWorker(PLAY_MODE_FORWARD, c.displayWidth, c.displayHeight, c.scale);
    worker->setMinDecodeSize(c.minDecodeSize);
    clock.set(frameTime(0));
    worker->enqueue(makePacket(units[0], frameTime(0), true, 2, c.declaredWidth, c.declaredHeight));
    ASSERT_TRUE(recorder.waitCount(1));
    const Shot shot = recorder.all()[0];
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    EXPECT_EQ(shot.sourceWidth, c.sourceWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OutputSizes,
    ::testing::Values(SizeCase{"display_half", 320, 240, true, 160, 120, false, 160, 120, 320},
                      SizeCase{"display_none", 320, 240, true, 0, 0, false, 320, 240, 320},
                      SizeCase{"display_larger", 320, 240, true, 640, 480, false, 320, 240, 320},
                      SizeCase{"hd_to_tile", 1920, 1080, true, 640, 360, false, 640, 360, 1920},
                      SizeCase{"odd_aspect", 352, 240, true, 0, 0, false, 352, 240, 352},
                      SizeCase{"portrait_tile", 320, 240, true, 100, 200, false, 100, 74, 320},
                      SizeCase{"min_size", 320, 240, true, 160, 120, true, 320, 240, 320},
                      SizeCase{"half_width_layout", 960, 1080, false, 160, 120, false, 1920, 1080, 1920},
                      SizeCase{"no_declared_size", 0, 0, true, 160, 120, false, 320, 240, 0}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

TEST_F(DecodeWorkerTest, AFixedDecodeSizeInTheSettingsOverridesTheDisplaySize)
{
    const auto units = streams->accessUnits("steps.h264");
    CVideoDecodeItem::Settings settings;
    settings.fixedDecodeSize = true;
    settings.fixedWidth = 96;
    settings.fixedHeight = 64;
    startWorker(PLAY_MODE_FORWARD, 160, 120, true, 0, settings);
    clock.set(frameTime(0));
    worker->enqueue(makePacket(units[0], frameTime(0), true));
    ASSERT_TRUE(recorder.waitCount(1));
    EXPECT_EQ(recorder.all()[0].width, 96);
    EXPECT_EQ(recorder.all()[0].height, 64);
    // Unscaled (full size asked for): the packet's size.
    worker->setDisplaySize(false, 160, 120);
    worker->enqueue(makePacket(units[1], frameTime(1), false));
    ASSERT_TRUE(recorder.waitCount(2));
    EXPECT_EQ(recorder.all()[1].width, 320);
    EXPECT_EQ(recorder.all()[1].height, 240);
}

TEST_F(DecodeWorkerTest, ACodecChangeAtAKeyFrameGetsANewDecoder)
{
    const auto h264 = streams->accessUnits("main.h264");
    const auto hevc = streams->accessUnits("main.hevc");
    const auto expected = streams->reference("main.hevc", 320, 240, false);
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));
    for (int i = 0; i < 4; ++i)
        worker->enqueue(makePacket(h264[i], frameTime(i), i == 0, 2));
    for (int i = 0; i < 4; ++i)
        worker->enqueue(makePacket(hevc[i], frameTime(4 + i), i == 0, 4));
    ASSERT_TRUE(recorder.waitCount(8));
    const auto shots = recorder.all();
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(psnr(shots[4 + i].rgba, expected[i]), 45.0) << "hevc picture " << i;
}

// Packets of no known codec open no decoder: they give no picture, and a
// capture asked for meanwhile is refused rather than left waiting.
TEST_F(DecodeWorkerTest, WithoutAnOpenDecoderACaptureIsRefused)
{
    const auto units = streams->accessUnits("main.h264");
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));
    // Flags 0: neither H.264 nor H.265.
    worker->enqueue(makePacket(units[0], frameTime(0), true, 0));
    worker->enqueue(makePacket(units[1], frameTime(20), false, 0));
    // The first packet has been through the decoder; the second waits.
    ASSERT_TRUE(heldAt(frameTime(20)));
    EXPECT_FALSE(worker->requestCapture());
    EXPECT_EQ(recorder.count(), 0u);

    // A stream of a known codec opens a decoder and can be captured again.
    clock.set(frameTime(21));
    feed(units, false, 21);
    ASSERT_TRUE(recorder.waitCount(units.size()));
    worker->setPlayMode(PLAY_MODE_PAUSE);
    feed(units, false, 21 + int(units.size()));
    ASSERT_TRUE(heldAt(frameTime(21 + int(units.size())), true));
    ASSERT_TRUE(worker->requestCapture());
    ASSERT_TRUE(recorder.waitCount(units.size() + 1));
    EXPECT_TRUE(recorder.all().back().capture);
}

TEST_F(DecodeWorkerTest, ThermalPacketsBecomeOverlayPictures)
{
    QByteArray raw;
    for (int i = 0; i < OCThermalImaging::kFrameWidth * OCThermalImaging::kFrameHeight; ++i) {
        const uint16_t value = static_cast<uint16_t>(3000 + i % 256);
        raw.append(static_cast<char>(value & 0xff)).append(static_cast<char>(value >> 8));
    }
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(0));
    worker->enqueue(makePacket(raw, frameTime(0), true, CVideoDecodeItem::kFlagThermal, 80, 60));
    // All values equal: the converter refuses the frame, and no picture follows.
    worker->enqueue(makePacket(QByteArray(raw.size(), '\x10'), frameTime(1), true,
                               CVideoDecodeItem::kFlagThermal, 80, 60));
    worker->enqueue(makePacket(raw, frameTime(2), true, CVideoDecodeItem::kFlagThermal, 80, 60));
    ASSERT_TRUE(recorder.waitCount(2));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), 2u);
    for (const Shot &shot : shots) {
        EXPECT_EQ(shot.kind, 1);
        EXPECT_EQ(shot.width, 80);
        EXPECT_EQ(shot.height, 60);
        EXPECT_NE(shot.maxTemperature, 0.0f);
    }
    EXPECT_EQ(CVideoDecodeItem::packetTime(shots[1].date, shots[1].time, shots[1].millisecond), frameTime(2));
    // The picture is the converter's own rendering of the frame.
    OCThermalImaging converter;
    uint8_t *picture = nullptr;
    double maxC = 0, minC = 0, meanC = 0;
    ASSERT_TRUE(converter.convert(reinterpret_cast<const uint8_t *>(raw.constData()), raw.size(), &picture, 80,
                                  60, &maxC, &minC, &meanC));
    EXPECT_EQ(shots[0].rgba, QByteArray(reinterpret_cast<const char *>(picture), 80 * 60 * 4));
    EXPECT_FLOAT_EQ(shots[0].maxTemperature, static_cast<float>(maxC));
}

struct StopCase {
    const char *name;
    int mode;
    int aheadMs;
    int packets;
};

class Stopping : public DecodeWorkerTest, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(Stopping, ReturnsFromAnyState)
{
    const StopCase c = GetParam();
    startWorker(c.mode);
    clock.set(kBase - milliseconds(c.aheadMs));
    for (int i = 0; i < c.packets; ++i)
        worker->enqueue(makePacket(QByteArray(8, '\1'), kBase + milliseconds(i), true, 0));
    if (c.packets > 0) {
        ASSERT_TRUE(heldAt(kBase, c.mode == PLAY_MODE_PAUSE));
    } else {
        ASSERT_GT(endOfDataCount.load(), 0);
    }
    const int ended = endOfDataCount.load();
    // Guard against a hang only; how fast it returns is no test's business.
    auto stopped = std::async(std::launch::async, [&] {
        worker->requestStop();
        worker->join();
    });
    ASSERT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
    EXPECT_LE(endOfDataCount.load(), ended + 1);
    const int after = endOfDataCount.load();
    worker->enqueue(makePacket(QByteArray(8, '\1'), kBase, true, 0)); // dropped
    EXPECT_EQ(endOfDataCount.load(), after);
    worker.reset();
}

INSTANTIATE_TEST_SUITE_P(States, Stopping,
                         ::testing::Values(StopCase{"waiting_on_the_clock", PLAY_MODE_FORWARD, 5000, 3},
                                           StopCase{"paused", PLAY_MODE_PAUSE, 0, 3},
                                           StopCase{"queue_full", PLAY_MODE_PAUSE, 0, 70},
                                           StopCase{"idle", PLAY_MODE_FORWARD, 0, 0}),
                         [](const ::testing::TestParamInfo<StopCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// A protected recording from our generator: its key frames carry their first
// 32 bytes enciphered, as stored in the file. The worker must give the
// pictures a decoder gives for the plain units.
TEST_F(DecodeWorkerTest, ProtectedRecordingDecodesLikeItsPlainUnits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    recgen::FileSpec spec;
    spec.video.fps = 30;
    spec.video.gop = 10;
    spec.durationMs = 1000;
    spec.password = "secret";
    spec.encipherKeyFrames = true;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeRecording(folder.filePath("CH00.ssf"), spec, manifest, &error))
        << error.toStdString();

    std::vector<recgen::UnitInfo> units;
    for (const recgen::UnitInfo &unit : manifest.units)
        if (unit.video)
            units.push_back(unit);
    ASSERT_GE(units.size(), 20u);
    int enciphered = 0;
    for (const auto &unit : units)
        enciphered += unit.key && unit.payload != unit.plain;
    ASSERT_GE(enciphered, 2);

    // The plain units through a decoder of their own.
    std::vector<QByteArray> expected;
    IVCodec *reference = openVideoDecoder(false, 0);
    for (const auto &unit : units) {
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(unit.plain.constData());
        stream.length = unit.plain.size();
        reference->setOutputSize(0, 0);
        ASSERT_TRUE(reference->decodeScaled(&stream));
        ASSERT_TRUE(stream.gotPicture);
        expected.emplace_back(reinterpret_cast<const char *>(stream.planes[0]), stream.byteSize);
    }
    reference->close();
    destroyVCodec(&reference);

    startWorker(PLAY_MODE_FORWARD);
    clock.set(CVideoDecodeItem::packetTime(units.back().date, units.back().time, units.back().millisecond));
    for (const auto &unit : units) {
        auto *packet = makePacket(unit.payload, CVideoDecodeItem::packetTime(unit.date, unit.time, unit.millisecond),
                                  unit.key);
        packet->protectionType = unit.key ? recgen::kProtectionKeyFrames : 0;
        worker->enqueue(packet);
    }
    ASSERT_TRUE(recorder.waitCount(units.size()));
    const auto shots = recorder.all();
    ASSERT_EQ(shots.size(), units.size());
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ(shots[i].rgba, expected[i]) << "unit " << i;
}

} // namespace

// ---- Export feed ----------------------------------------------------------------

namespace {

QStringList exportHashes(const QString &path)
{
    const auto r = testsupport::runProcess("ffmpeg", {"-v", "error", "-i", path, "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QStringList hashes;
    for (const QByteArray &line : r.standardOutput.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            hashes << QString::fromLatin1(line.split(',').last().trimmed());
    return hashes;
}

QString probeStream(const QString &path, const QString &entries)
{
    const auto r = testsupport::runProcess("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                       "-show_entries", "stream=" + entries, "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QString::fromUtf8(r.standardOutput).trimmed();
}

class ExportFeed : public DecodeWorkerTest
{
protected:
    // Waits until the worker has gone through every queued packet.
    bool waitDrained(int endsBefore)
    {
        return testsupport::waitFor([&] { return endOfDataCount.load() > endsBefore; }, kPatience);
    }
    QTemporaryDir out;
};

// A protected recording exported to MP4 in batch mode: the file holds the
// deciphered stream from the first key frame on.
TEST_F(ExportFeed, Mp4OfAProtectedRecordingHoldsThePlainStream)
{
    recgen::FileSpec spec;
    spec.video.fps = 30;
    spec.video.gop = 10;
    spec.durationMs = 1000;
    spec.password = "secret";
    spec.encipherKeyFrames = true;
    recgen::Manifest manifest;
    ASSERT_TRUE(recgen::writeRecording(out.filePath("CH00.ssf"), spec, manifest));
    std::vector<recgen::UnitInfo> units;
    for (const recgen::UnitInfo &unit : manifest.units)
        if (unit.video)
            units.push_back(unit);
    ASSERT_EQ(units.size(), 30u);
    QFile plain(out.filePath("plain.h264"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    for (const auto &unit : units)
        plain.write(unit.plain);
    plain.close();

    startWorker(PLAY_MODE_FORWARD, 0, 0, true, 1);
    const QString path = out.filePath("export.mp4");
    ASSERT_TRUE(worker->startExport(path, 0, 1, 30));
    EXPECT_TRUE(worker->isExporting());
    const int ends = endOfDataCount.load();
    // Start between key frames: the file begins at unit 10.
    for (size_t i = 5; i < units.size(); ++i) {
        const auto &unit = units[i];
        auto *packet = makePacket(unit.payload, CVideoDecodeItem::packetTime(unit.date, unit.time, unit.millisecond),
                                  unit.key);
        packet->protectionType = unit.key ? recgen::kProtectionKeyFrames : 0;
        worker->enqueue(packet);
    }
    ASSERT_TRUE(waitDrained(ends));
    EXPECT_TRUE(worker->stopExport());
    EXPECT_FALSE(worker->isExporting());
    EXPECT_EQ(exportHashes(path), exportHashes(plain.fileName()).mid(10));
    // 20 pictures 33 or 34 ms apart, the last one 33 ms long.
    const QStringList info = probeStream(path, "codec_name,nb_read_frames,duration").split(',');
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0], "h264");
    EXPECT_EQ(info[2], "20");
    EXPECT_NEAR(info[1].toDouble(), 20 / 30.0, 0.002);
}

struct AviFeedCase {
    const char *name;
    int fps;
    const char *rate;
    int frames; // the 8 pictures 1/30 s apart, each at its time at that rate
};

class AviFeed : public ExportFeed, public ::testing::WithParamInterface<AviFeedCase>
{
};

// Playback with a small tile: the writer still gets every picture at the
// stream's size, at the frame rate asked for (26 and more become 30); at 25
// a second two of the pictures fall in one frame's time.
TEST_P(AviFeed, WritesEveryPictureAtTheStreamsSize)
{
    const auto units = streams->accessUnits("main.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(PLAY_MODE_FORWARD, 160, 120);
    clock.set(frameTime(100));
    const QString path = out.filePath("export.avi");
    ASSERT_TRUE(worker->startExport(path, 1, 0, GetParam().fps));
    const int ends = endOfDataCount.load();
    feed(units, false);
    ASSERT_TRUE(waitDrained(ends));
    ASSERT_TRUE(recorder.waitCount(8));
    EXPECT_TRUE(worker->isExporting());
    EXPECT_TRUE(worker->stopExport());
    EXPECT_FALSE(worker->isExporting());
    EXPECT_EQ(probeStream(path, "codec_name,width,height,r_frame_rate,nb_read_frames"),
              QString("mpeg4,320,240,%1,%2").arg(GetParam().rate).arg(GetParam().frames));
    // Once the export has stopped, the tile's size again.
    const int before = int(recorder.count());
    feed(units, false, 8);
    ASSERT_TRUE(recorder.waitCount(before + 8));
    EXPECT_EQ(recorder.all().back().width, 160);
}

INSTANTIATE_TEST_SUITE_P(Rates, AviFeed,
                         ::testing::Values(AviFeedCase{"asked", 25, "25/1", 7},
                                           AviFeedCase{"above_25", 60, "30/1", 8},
                                           AviFeedCase{"measured", 0, "30/1", 8}),
                         [](const auto &info) { return std::string(info.param.name); });

// Started on a channel that shows a picture (paused, or between two
// pictures while playing), an AVI begins with that picture: the one on the
// screen at the press, decoded for the screen before the writer came.
TEST_F(ExportFeed, AviBeginsWithThePictureOnTheScreenAtTheStart)
{
    const auto units = streams->accessUnits("main.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(PLAY_MODE_FORWARD, 160, 120);
    clock.set(frameTime(100));
    feed(units, false, 0, 0, 3);
    ASSERT_TRUE(recorder.waitCount(3));
    ASSERT_TRUE(waitDrained(endOfDataCount.load() - 1));
    const QString path = out.filePath("export.avi");
    ASSERT_TRUE(worker->startExport(path, 1, 0, 30));
    const int ends = endOfDataCount.load();
    feed(units, false, 0, 3);
    ASSERT_TRUE(waitDrained(ends));
    ASSERT_TRUE(recorder.waitCount(8));
    EXPECT_TRUE(worker->stopExport());
    // The picture on the screen (unit 2) and the five after it, each once,
    // all at the stream's size.
    EXPECT_EQ(probeStream(path, "width,height,nb_read_frames"), "320,240,6");
    const auto written = exporttest::decodeToRgba(path, 320, 240);
    const auto source = streams->reference("main.h264", 320, 240, false);
    ASSERT_EQ(written.size(), 6u);
    ASSERT_EQ(source.size(), 8u);
    // The source's picture nearest to the file's first (encoded again).
    int nearest = -1;
    double best = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const double db = videotest::psnr(written[0], source[i]);
        if (db > best) {
            best = db;
            nearest = int(i);
        }
    }
    EXPECT_EQ(nearest, 2);
}

// The key the screen reports for the picture of `time` (a tile's tick).
qint64 screenKeyOf(const ptime &time)
{
    const auto day = time.date();
    const auto clock = time.time_of_day();
    return VideoExportTap::pictureKey(day.year() * 10000 + day.month() * 100 + day.day(),
                                      clock.hours() * 10000 + clock.minutes() * 100 + clock.seconds(),
                                      static_cast<int>(clock.total_milliseconds() % 1000));
}

// The index of the source picture nearest to `picture` (an AVI encodes
// again), and how near.
int nearestPicture(const QByteArray &picture, const std::vector<QByteArray> &source, double *db = nullptr)
{
    int nearest = -1;
    double best = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const double p = videotest::psnr(picture, source[i]);
        if (p > best) {
            best = p;
            nearest = int(i);
        }
    }
    if (db)
        *db = best;
    return nearest;
}

// The screen shows a picture a moment after the worker hands it on: a
// still is the picture the screen reports, not the last handed on, and
// without a report the last handed on.
TEST_F(DecodeWorkerTest, ACaptureIsThePictureTheScreenReports)
{
    const auto units = streams->accessUnits("steps.h264");
    streams->prepareReferences("steps.h264", {{320, 240, false}, {160, 120, true}});
    const auto full = streams->reference("steps.h264", 320, 240, false);
    ASSERT_GE(units.size(), 12u);
    const struct {
        int reported; // -1: the screen reports nothing
        int expected;
        const char *what;
    } cases[] = {
        {5, 5, "two behind the last handed on"},
        {7, 7, "the last handed on"},
        {3, 3, "four behind"},
        {-1, 7, "no report"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        // The tile took pictures 0 to `reported` while the worker went on
        // to picture 7 (8 waits for the clock).
        recorder.onShot = [&](const Shot &shot) {
            const ptime time = CVideoDecodeItem::packetTime(shot.date, shot.time, shot.millisecond);
            if (!shot.capture && !(frameTime(c.reported) < time))
                worker->notePainted(screenKeyOf(time));
        };
        startWorker(PLAY_MODE_FORWARD, 160, 120);
        clock.set(frameTime(0));
        feed(units, false);
        ASSERT_TRUE(recorder.waitCount(8));
        ASSERT_TRUE(heldAt(frameTime(8)));
        ASSERT_TRUE(worker->requestCapture());
        ASSERT_TRUE(recorder.waitCount(9));
        const Shot shot = recorder.all().back();
        ASSERT_TRUE(shot.capture);
        EXPECT_EQ(CVideoDecodeItem::packetTime(shot.date, shot.time, shot.millisecond), frameTime(c.expected));
        EXPECT_EQ(shot.width, 320);
        EXPECT_EQ(shot.height, 240);
        EXPECT_EQ(nearestPicture(shot.rgba, full), c.expected);
        stopWorker();
        recorder.onShot = nullptr;
    }
}

// Played on while an export runs, the worker hands pictures on before the
// screen shows them: the file holds from the picture on the screen at the
// start through the one on the screen at the stop, every picture between
// once. With no screen to report, every picture handed on goes in.
TEST_F(ExportFeed, AnExportHoldsThePicturesOnTheScreenFromStartToStop)
{
    const auto units = streams->accessUnits("main.h264");
    ASSERT_EQ(units.size(), 8u);
    const auto source = streams->reference("main.h264", 320, 240, false);
    ASSERT_EQ(source.size(), 8u);
    const struct {
        int type;          // 1 AVI, 0 MP4
        int handedBefore;  // pictures handed on before the start
        int atStart;       // the picture on the screen then (-1: no report)
        int atStop;        // and at the stop, all 8 handed on
        int first, last;   // the file's first and last picture
        const char *what;
    } cases[] = {
        {1, 3, 2, 5, 2, 5, "AVI, the screen on the last handed on at the start"},
        {1, 4, 1, 6, 1, 6, "AVI, the screen two behind at the start"},
        {1, 4, 3, 3, 3, 3, "AVI, stopped on the picture it began with"},
        {1, 4, -1, -1, 3, 7, "AVI without a screen"},
        // A copy of the stream begins at the key frame before (units 0 and 4).
        {0, 3, 2, 5, 0, 5, "MP4"},
        {0, 3, -1, -1, 0, 7, "MP4 without a screen"},
        // The worker decoded the next key frame before the press, the
        // screen still two behind it.
        {0, 6, 2, 5, 0, 5, "MP4, the worker past the next key frame"},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.clear();
        // The tile paints each picture up to the one on the screen at the start.
        recorder.onShot = [&](const Shot &shot) {
            const ptime time = CVideoDecodeItem::packetTime(shot.date, shot.time, shot.millisecond);
            if (c.atStart >= 0 && !shot.capture && !(frameTime(c.atStart) < time))
                worker->notePainted(screenKeyOf(time));
        };
        startWorker(PLAY_MODE_FORWARD, 160, 120);
        clock.set(frameTime(100));
        feed(units, false, 0, 0, c.handedBefore);
        ASSERT_TRUE(recorder.waitCount(size_t(c.handedBefore)));
        ASSERT_TRUE(waitDrained(endOfDataCount.load() - 1));
        const QString path = out.filePath(QString("export%1.%2").arg(run++).arg(c.type == 1 ? "avi" : "mp4"));
        ASSERT_TRUE(worker->startExport(path, c.type, 0, 30));
        const int ends = endOfDataCount.load();
        feed(units, false, 0, c.handedBefore);
        ASSERT_TRUE(waitDrained(ends));
        ASSERT_TRUE(recorder.waitCount(8));
        if (c.atStop >= 0)
            worker->notePainted(screenKeyOf(frameTime(c.atStop)));
        EXPECT_TRUE(worker->stopExport());
        const int count = c.last - c.first + 1;
        EXPECT_EQ(probeStream(path, "width,height,nb_read_frames"), QString("320,240,%1").arg(count));
        const auto written = exporttest::decodeToRgba(path, 320, 240);
        ASSERT_EQ(written.size(), size_t(count));
        double db = 0;
        EXPECT_EQ(nearestPicture(written.front(), source, &db), c.first);
        EXPECT_GT(db, 25.0);
        EXPECT_EQ(nearestPicture(written.back(), source, &db), c.last);
        EXPECT_GT(db, 25.0);
        stopWorker();
        recorder.onShot = nullptr;
    }
}

TEST_F(ExportFeed, AnUnusableFolderStartsNoExport)
{
    startWorker(PLAY_MODE_FORWARD);
    for (int type : {0, 1}) {
        EXPECT_FALSE(worker->startExport(out.filePath("missing/export.mp4"), type, 0, 30));
        EXPECT_FALSE(worker->isExporting());
    }
    worker->stopExport();
    EXPECT_FALSE(worker->isExporting());
}

// Stopping tells whether the file was kept: true for a finished file and
// when no export runs, false when no picture came (no file) or the file
// could not be finished (gone then).
TEST_F(ExportFeed, StopReportsWhetherTheFileWasKept)
{
    const auto units = streams->accessUnits("main.h264");
    const size_t count = units.size();
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(100));
    EXPECT_TRUE(worker->stopExport()); // none running
    const QString folder = out.filePath("target");
    const QString path = folder + "/export.mp4";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Nothing on the screen and nothing fed: no file, and the stop says so.
    ASSERT_TRUE(worker->startExport(path, 0, 0, 30));
    EXPECT_FALSE(worker->stopExport());
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    ASSERT_TRUE(worker->startExport(path, 0, 0, 30));
    feed(units, false);
    // The writer gets each picture before the screen does.
    ASSERT_TRUE(recorder.waitCount(count));
    EXPECT_TRUE(worker->stopExport());
    EXPECT_EQ(probeStream(path, "nb_read_frames"), "8");
    ASSERT_TRUE(QFile::remove(path));

    // Started on the last picture with nothing after it: the file holds
    // that picture with what leads to it from its key frame (every 4th).
    ASSERT_TRUE(worker->startExport(path, 0, 0, 30));
    EXPECT_TRUE(worker->stopExport());
    EXPECT_EQ(probeStream(path, "nb_read_frames"), "4");
    ASSERT_TRUE(QFile::remove(path));

    ASSERT_TRUE(worker->startExport(path, 0, 0, 30));
    feed(units, false, int(count));
    ASSERT_TRUE(recorder.waitCount(2 * count));
    EXPECT_TRUE(worker->isExporting());
    // The unfinished file vanishes with its folder: it cannot be renamed
    // into place.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(worker->stopExport());
    EXPECT_FALSE(worker->isExporting());
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A write that fails ends the export: the worker no longer reports one, and
// stopping then says the file was lost.
TEST_F(ExportFeed, AFailedWriteEndsTheExport)
{
    const auto h264 = streams->accessUnits("main.h264");
    const auto hevc = streams->accessUnits("main.hevc");
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(100));
    const QString folder = out.filePath("target");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(worker->startExport(folder + "/export.mp4", 0, 0, 30));
    feed(h264, false);
    ASSERT_TRUE(recorder.waitCount(h264.size()));
    EXPECT_TRUE(worker->isExporting());
    // With the folder gone, the codec change can neither put the first file
    // in place nor begin the next one.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    feed(hevc, true, int(h264.size()));
    ASSERT_TRUE(recorder.waitCount(h264.size() + hevc.size()));
    EXPECT_FALSE(worker->isExporting());
    EXPECT_FALSE(worker->stopExport());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(ExportFeed, JoinFinishesTheExportsFile)
{
    const auto units = streams->accessUnits("main.h264");
    startWorker(PLAY_MODE_FORWARD);
    clock.set(frameTime(100));
    const QString path = out.filePath("export.mp4");
    ASSERT_TRUE(worker->startExport(path, 0, 0, 30));
    const int ends = endOfDataCount.load();
    feed(units, false);
    ASSERT_TRUE(waitDrained(ends));
    stopWorker();
    EXPECT_EQ(probeStream(path, "nb_read_frames"), "8");
}

} // namespace

// A conversion worker gets its packets as soon as the site opens, before the
// converter has started the export: none of them may miss the file.
TEST_F(ExportFeed, AConversionKeepsThePacketsThatCameBeforeItsExport)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const auto units = streams->accessUnits("main.h264");
    ASSERT_EQ(units.size(), 8u);
    startWorker(PLAY_MODE_FORWARD, 0, 0, true, 1);
    const int ends = endOfDataCount.load();
    feed(units, false);
    EXPECT_FALSE(worker->isDrained());
    const QString path = out.filePath("conversion.avi");
    ASSERT_TRUE(worker->startExport(path, 1, 1, 0));
    ASSERT_TRUE(waitDrained(ends));
    EXPECT_TRUE(worker->isDrained());
    EXPECT_TRUE(worker->stopExport());
    const QStringList info = probeStream(path, "nb_read_frames").split(',');
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].toInt(), 8);
}

} // namespace decode_worker_test
