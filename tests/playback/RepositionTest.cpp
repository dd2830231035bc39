// The file site going on from where it is: after a speed or direction change
// and after a step from pause no picture comes again or out of turn, a seek
// presents from the target second's first picture, and a step back from
// reverse play chooses as every later step does.

#include "FileSiteTestSupport.h"

#include "HoldPoints.h"
#include "MediaSourceCodes.h"
#include "ObservedMediaSource.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <array>
#include <atomic>
#include <cstdlib>
#include <tuple>

namespace reposition_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// A key frame every 1.5 s: whole seconds fall between key frames.
constexpr int kLongGop = 30;
const FolderKind kH264OneLong{1, recgen::VideoCodec::H264, "H264x1LongGop", kLongGop};
const FolderKind kHevcFourLong{4, recgen::VideoCodec::HEVC, "HEVCx4LongGop", kLongGop};

const boost::posix_time::milliseconds kOneMs(1);

// The key frame of a grid of `gop` frames at or before t.
Time keyAtOrBefore(const Time &t, int gop)
{
    const qint64 gopMs = qint64(gop) * kFrameMs;
    const qint64 ms = msBetween(t, at(120000));
    return at(120000) + boost::posix_time::milliseconds(ms - ms % gopMs);
}

Time lastBefore(Recorder &rec, int channel, int phase)
{
    Time last(boost::date_time::not_a_date_time);
    for (const Picture &p : rec.pictures(channel))
        if (p.phase < phase)
            last = p.time;
    return last;
}

// Forward the channel's pictures rise strictly all the way; with a turn to
// reverse they rise strictly to the turn and fall strictly after it. A
// picture shown again, or one from before a change after the first of the
// new direction, breaks this.
void expectOneTurnAtMost(const std::vector<Picture> &pictures, bool turns)
{
    size_t i = 1;
    while (i < pictures.size() && pictures[i].time > pictures[i - 1].time)
        ++i;
    if (turns) {
        while (i < pictures.size() && pictures[i].time < pictures[i - 1].time)
            ++i;
    }
    EXPECT_EQ(i, pictures.size()) << "out of turn at picture " << i << ": " << describe(pictures);
}

bool everyChannelHas(Recorder &rec, int channels, size_t count)
{
    for (int ch = 0; ch < channels; ++ch)
        if (rec.count(ch) < count)
            return false;
    return true;
}

// One step from pause or stepping: every channel it moves shows one picture,
// forward the next one, back the key frame before the one on screen.
void stepAndExpectOnePicture(ISite &site, Recorder &rec, const FolderKind &kind, bool back)
{
    const int phase = rec.mark();
    if (back)
        site.stepBackward();
    else
        site.stepForward();
    ASSERT_TRUE(waitFor([&] { return rec.count(-1, phase) >= 1; })) << describe(rec.pictures());
    settle(rec, 250);
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const Time last = lastBefore(rec, ch, phase);
        const std::vector<Picture> shown = rec.pictures(ch, phase);
        SCOPED_TRACE(describe(rec.pictures(ch)));
        // Channels a step leaves where they are show nothing.
        ASSERT_LE(shown.size(), 1u);
        if (shown.empty())
            continue;
        if (back)
            EXPECT_EQ(shown[0].time, keyAtOrBefore(last - kOneMs, kind.gop));
        else
            EXPECT_EQ(msBetween(shown[0].time, last), kFrameMs);
    }
}

// Holds decode threads inside a picture callback until let go: a channel
// made to stand still at a chosen moment, as a loaded machine does.
struct CallbackGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int held = 0;

    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }

    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }

    // From a callback: while closed, a thread `hold` names stays here.
    void pass(bool hold)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!holding || !hold)
            return;
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return !holding; });
    }

    // False, with everything let go, when `count` threads were not held in time.
    bool awaitHeld(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return held >= count; }))
            return true;
        lock.unlock();
        letGo();
        return false;
    }
};

// Two channels of the four-channel H.264 folder opened at 12:00:01, played
// until each showed two pictures, then paused and settled.
SitePtr openPausedPair(Recorder &rec)
{
    SitePtr site = openSite(folder(kH264Four).path, maskOf(2), rec, kDate, 120001);
    if (!site || !waitFor([&] { return everyChannelHas(rec, 2, 2); })) {
        ADD_FAILURE() << "the two channels did not play: " << describe(rec.pictures());
        return nullptr;
    }
    site->pause();
    settle(rec);
    return site;
}

// A slow machine pauses the channels a picture or more apart (a sanitizer's
// slowness a second), and a step then moves only the one behind: steps bring
// them level, one for each picture between them and a few more.
bool stepUntilLevel(ISite &site, Recorder &rec, bool back)
{
    const auto level = [&] {
        const int now = rec.mark();
        return lastBefore(rec, 0, now) == lastBefore(rec, 1, now);
    };
    const int now = rec.mark();
    const Time first = lastBefore(rec, 0, now);
    const Time second = lastBefore(rec, 1, now);
    if (first.is_not_a_date_time() || second.is_not_a_date_time())
        return false;
    const qint64 apart = std::abs(msBetween(first, second)) / kFrameMs;
    for (qint64 step = 0; step < apart + 3 && !level(); ++step) {
        if (back)
            site.stepBackward();
        else
            site.stepForward();
        settle(rec, 250);
    }
    return level();
}

} // namespace

// ---------------------------------------------------------------- speed changes

class SpeedChangeFromNormal : public ::testing::TestWithParam<std::tuple<FolderKind, int>>
{
};

// While playing at x1 (not paused), every other speed: forward nothing that
// was shown comes again; in reverse play nothing later than the last picture.
TEST_P(SpeedChangeFromNormal, ShowsNoPictureAgain)
{
    const FolderKind kind = std::get<0>(GetParam());
    const int index = std::get<1>(GetParam());
    const bool reverse = index < SPEED_INDEX_PAUSE;
    // A different moment for each speed, between and on key frames.
    const size_t playedBefore = 2 + size_t(index) % 7;
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= playedBefore; }));
    const int phase = rec.mark();
    EXPECT_NE(site->setSpeed(index, false), -2);
    // Reverse: until every channel is back at the start; forward: three
    // pictures of every channel in the new play, or its last second (a slow
    // machine's fast play reaches the end of these 4 s after fewer).
    const Time lastSecond = at(120000) + boost::posix_time::milliseconds(kDurationMs - 1000);
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch) {
            const std::vector<Picture> shown = rec.pictures(ch, phase);
            if (reverse ? shown.empty() || shown.back().time != at(120000)
                        : shown.size() < 3 && (shown.empty() || shown.back().time < lastSecond))
                return false;
        }
        return true;
    })) << describe(rec.pictures());
    if (!reverse)
        settle(rec, 100);
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        expectOneTurnAtMost(rec.pictures(ch), reverse);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedChangeFromNormal,
                         ::testing::Combine(::testing::Values(kH264One, kHevcOne, kH264Four, kHevcFour),
                                            ::testing::Values(0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "Index"
                                    + std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------- steps from pause

class StepFromPause : public ::testing::TestWithParam<std::tuple<FolderKind, bool>>
{
};

// Paused at any picture, the first step forward shows the next picture of
// every channel, the first step back the key frame before the one on screen.
TEST_P(StepFromPause, GoesOnFromThePictureOnScreen)
{
    const FolderKind kind = std::get<0>(GetParam());
    const bool back = std::get<1>(GetParam());
    for (size_t playedBefore : {3u, 6u, 9u}) {
        SCOPED_TRACE(playedBefore);
        Recorder rec;
        SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001);
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, kind.channels, playedBefore); }));
        site->pause();
        settle(rec);
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step);
            stepAndExpectOnePicture(*site, rec, kind, back);
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, StepFromPause,
                         ::testing::Combine(::testing::Values(kH264One, kHevcOne, kH264Four, kHevcFour),
                                            ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "Back" : "Forward");
                         });

// ---------------------------------------------------------------- steps that turn

class StepThatTurns : public ::testing::TestWithParam<std::tuple<FolderKind, bool>>
{
};

// Stepping one way, a step the other way repositions the readers while the
// workers still step the old way: it too shows one picture where it moves.
TEST_P(StepThatTurns, ShowsOnePicture)
{
    const FolderKind kind = std::get<0>(GetParam());
    const bool back = std::get<1>(GetParam());
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, kind.channels, 6); }));
    site->pause();
    settle(rec);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // Two steps the first way, then the turn.
        stepAndExpectOnePicture(*site, rec, kind, step < 2 ? !back : back);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, StepThatTurns,
                         ::testing::Combine(::testing::Values(kH264One, kHevcFour), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "ToBack" : "ToForward");
                         });

// ---------------------------------------------------------------- seeks

struct SeekCase {
    int target;
    bool reverse;
};

class SeekBetweenKeyFrames : public ::testing::TestWithParam<std::tuple<FolderKind, SeekCase>>
{
};

// Forward the first picture is the target second's first, decoded from the
// key frame before it; in reverse the last key frame at or before it.
TEST_P(SeekBetweenKeyFrames, FirstPictureIsTheTargetsFirst)
{
    const FolderKind kind = std::get<0>(GetParam());
    const SeekCase c = std::get<1>(GetParam());
    const Time target = at(c.target);
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120003);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(kind.channels - 1) >= 2; }));
    if (c.reverse) {
        // Until reverse play shows a picture: it may reach the target's key
        // frame before the seek, which then shows that picture again.
        const int turned = rec.mark();
        site->playReverse();
        ASSERT_TRUE(waitFor([&] { return rec.count(kind.channels - 1, turned) >= 1; }));
    }
    site->seek(2024, 1, 31, c.target / 10000, c.target / 100 % 100, c.target % 100, false);
    // Marked after the seek: anything older was out before it returned.
    const int phase = rec.mark();
    // Reverse play from there has a single key frame left.
    const size_t wanted = c.reverse ? 1 : 2;
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch)
            if (rec.count(ch, phase) < wanted)
                return false;
        return true;
    })) << describe(rec.pictures());
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> all = rec.pictures(ch);
        SCOPED_TRACE(describe(all));
        // The first picture after the seek, also one presented before the
        // mark: those lead on to the first after it in the play direction. A
        // picture equal to its successor was the play's before the seek.
        size_t first = 0;
        while (first < all.size() && all[first].phase < phase)
            ++first;
        for (size_t i = first; i > 0; --i) {
            const Time &before = all[i - 1].time;
            const bool fromTarget = c.reverse ? !(target < before) : !(before < target);
            const bool leadsOn = c.reverse ? all[i].time < before : before < all[i].time;
            if (!fromTarget || !leadsOn)
                break;
            first = i - 1;
        }
        if (c.reverse)
            EXPECT_EQ(all[first].time, keyAtOrBefore(target, kind.gop));
        else
            EXPECT_EQ(all[first].time, target);
        for (size_t i = first + 1; i < all.size(); ++i)
            EXPECT_TRUE(c.reverse ? all[i].time < all[i - 1].time : all[i].time > all[i - 1].time) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SeekBetweenKeyFrames,
                         ::testing::Combine(::testing::Values(kH264OneLong, kHevcFourLong),
                                            ::testing::Values(SeekCase{120001, false}, SeekCase{120002, false},
                                                              SeekCase{120002, true})),
                         [](const auto &info) {
                             const SeekCase &c = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + std::to_string(c.target % 100)
                                    + (c.reverse ? "Reverse" : "Forward");
                         });

// ---------------------------------------------------------------- stepping back from reverse play

namespace {

// Channels 0 and 1 with a key frame every 500 ms, channels 2 and 3 every
// 1.5 s: in reverse play the two pairs show different pictures.
struct MixedGopFolder {
    QTemporaryDir dir;
    QString path;
    std::array<int, 4> gops{{kGop, kGop, kLongGop, kLongGop}};
};

const MixedGopFolder &mixedGopFolder()
{
    static std::shared_ptr<MixedGopFolder> made = [] {
        auto f = std::make_shared<MixedGopFolder>();
        f->path = f->dir.path() + QStringLiteral("/rec");
        QDir().mkpath(f->path);
        recgen::Manifest manifest;
        for (int ch = 0; ch < 4; ++ch) {
            recgen::FileSpec spec;
            spec.channel = ch;
            spec.video.codec = recgen::VideoCodec::H264;
            spec.video.width = 64;
            spec.video.height = 64;
            spec.video.fps = kFps;
            spec.video.gop = f->gops[size_t(ch)];
            spec.durationMs = kDurationMs;
            const QString base = f->path + QStringLiteral("/CH%1_20240131_120000").arg(ch + 1, 2, 10, QChar('0'));
            QString error;
            if (!recgen::writeRecording(base + ".ssf", spec, manifest, &error)) {
                ADD_FAILURE() << error.toStdString();
                continue;
            }
            QFile ttx(base + ".ttx");
            const QByteArray bytes = recgen::timeTableBytes(manifest.files.last(), spec);
            if (!ttx.open(QIODevice::WriteOnly) || ttx.write(bytes) != bytes.size())
                ADD_FAILURE() << "cannot write " << ttx.fileName().toStdString();
        }
        return f;
    }();
    return *made;
}

} // namespace

class StepBackFromReversePlay : public ::testing::TestWithParam<bool>
{
};

// A step back shows on every channel the key frame before the one it shows,
// whatever the key-frame spacing of the others: each channel steps by its
// own pictures. The first step out of reverse play chooses by the same rule
// as the steps after it, also after a pause (the readers then go back from
// where the pictures stand).
TEST_P(StepBackFromReversePlay, ChoosesAsLaterStepsDo)
{
    const bool paused = GetParam();
    const MixedGopFolder &f = mixedGopFolder();
    // What a step back is to show, from the pictures before `phase`.
    struct Plan {
        int phase = 0;
        std::array<Time, 4> last;
        std::array<Time, 4> next;
        int chosen = -1;
    };
    const auto plan = [&](Recorder &rec) {
        Plan p;
        p.phase = rec.mark();
        for (int ch = 0; ch < 4; ++ch) {
            p.last[size_t(ch)] = lastBefore(rec, ch, p.phase);
            p.next[size_t(ch)] = keyAtOrBefore(p.last[size_t(ch)] - kOneMs, f.gops[size_t(ch)]);
            if (p.chosen < 0 || p.last[size_t(ch)] > p.last[size_t(p.chosen)])
                p.chosen = ch;
        }
        return p;
    };
    const auto nothingSince = [](Recorder &rec, int phase) {
        for (int ch = 0; ch < 4; ++ch)
            if (rec.count(ch, phase) > 0)
                return false;
        return true;
    };
    // Declared before the site, which calls into it until it is gone.
    std::unique_ptr<Recorder> recorder;
    SitePtr site;
    Plan first;
    // Reverse play goes on until the step: a test thread slower than one
    // picture of the short GOP misses the place (or sees a picture come in
    // while it plans the step) and starts again.
    bool stepped = false;
    for (int attempt = 0; attempt < 5 && !stepped; ++attempt) {
        site.reset();
        recorder = std::make_unique<Recorder>();
        Recorder &rec = *recorder;
        site = openSite(f.path, maskOf(4), rec, kDate, 120003);
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return rec.count(3) >= 1 && rec.count(0) >= 2; }));
        site->playReverse();
        // 02.500 on channels 0 and 1 while 2 and 3 still show 03.000: the
        // channels are a key frame of the short GOP apart.
        ASSERT_TRUE(waitFor([&] {
            for (const Picture &p : rec.pictures(0))
                if (p.time == at(120002, 500))
                    return true;
            return false;
        })) << describe(rec.pictures());
        settle(rec, 100);
        first = plan(rec);
        if (first.last[0] == at(120002, 500) && first.last[2] > at(120002, 500) && nothingSince(rec, first.phase)) {
            if (paused) {
                site->pause();
                if (!nothingSince(rec, first.phase))
                    continue;
            }
            site->stepBackward();
            stepped = true;
        }
    }
    ASSERT_TRUE(stepped) << describe(recorder->pictures());
    Recorder &rec = *recorder;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        Plan p = first;
        if (step > 0) {
            p = plan(rec);
            site->stepBackward();
        }
        // A channel at the recording's first picture has none to go back to.
        const auto moves = [&](int ch) { return p.last[size_t(ch)] > at(120000); };
        ASSERT_TRUE(waitFor([&] {
            for (int ch = 0; ch < 4; ++ch)
                if (moves(ch) && rec.count(ch, p.phase) < 1)
                    return false;
            return true;
        })) << describe(rec.pictures());
        settle(rec, 250);
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const std::vector<Picture> shown = rec.pictures(ch, p.phase);
            ASSERT_EQ(shown.size(), moves(ch) ? 1u : 0u) << describe(rec.pictures(ch));
            if (moves(ch)) {
                EXPECT_EQ(shown[0].time, p.next[size_t(ch)]);
            }
        }
    }
    int mode = -1;
    site->getPlayMode(&mode);
    EXPECT_EQ(mode, PLAY_MODE_STEP_BACKWARD);
}

INSTANTIATE_TEST_SUITE_P(Straight, StepBackFromReversePlay, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "AfterPause" : "FromPlay"); });

// ---------------------------------------------------------------- a step forward after a paused seek

namespace {

enum class PlayedBefore { Rewind, PlayReverse, Forward };

struct PausedSeekCase {
    const char *name;
    PlayedBefore played;
    int target;
};

} // namespace

class StepAfterPausedSeek : public ::testing::TestWithParam<std::tuple<FolderKind, PausedSeekCase>>
{
};

// Whichever way it played before the pause, a seek while paused and then
// steps forward: every step shows the picture after the one on screen.
TEST_P(StepAfterPausedSeek, EveryStepForwardShowsTheNextPicture)
{
    const FolderKind kind = std::get<0>(GetParam());
    const PausedSeekCase c = std::get<1>(GetParam());
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, kind.channels, 2); }));
    if (c.played != PlayedBefore::Forward) {
        const int turned = rec.mark();
        if (c.played == PlayedBefore::Rewind)
            EXPECT_NE(site->setSpeed(SPEED_INDEX_NORMAL - 2, false), -2);
        else
            site->playReverse();
        ASSERT_TRUE(waitFor([&] { return rec.count(kind.channels - 1, turned) >= 1; })) << describe(rec.pictures());
    }
    site->pause();
    settle(rec);
    const int sought = rec.mark();
    site->seek(2024, 1, 31, c.target / 10000, c.target / 100 % 100, c.target % 100, false);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, kind.channels, 0) && rec.count(-1, sought) >= 1; }))
        << describe(rec.pictures());
    settle(rec, 300);
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> shown = rec.pictures(ch, sought);
        ASSERT_FALSE(shown.empty()) << describe(rec.pictures(ch));
        EXPECT_FALSE(at(c.target) < shown.back().time) << describe(shown);
    }
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        stepAndExpectOnePicture(*site, rec, kind, false);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Played, StepAfterPausedSeek,
    ::testing::Combine(::testing::Values(kH264OneLong, kHevcFourLong),
                       ::testing::Values(PausedSeekCase{"Rewind", PlayedBefore::Rewind, 120001},
                                         PausedSeekCase{"PlayReverse", PlayedBefore::PlayReverse, 120003},
                                         PausedSeekCase{"Forward", PlayedBefore::Forward, 120001})),
    [](const auto &info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

// After reverse play, a step pressed while a channel is still on its way to
// a paused seek's picture: that channel goes on with the others, to the
// picture after the one on screen, and the channel on screen moves too.
// Channel 1 is held where its worker decodes, so it shows nothing of the
// sought place until let go; held inside a picture's callback instead, the
// seek and the step would each wait for that picture to be out, and only the
// guard against a receiver that never gives it back would end their waits.
namespace {
std::atomic<CallbackGate *> g_channelOneDecode{nullptr};
void holdChannelOneDecode(holdpoints::Point where, int channel, qint64)
{
    if (where != holdpoints::Point::Decode || channel != 1)
        return;
    if (CallbackGate *gate = g_channelOneDecode.load())
        gate->pass(true);
}
} // namespace

TEST(StepBeforeASeekShows, AChannelStillOnItsWayStepsWithTheOthers)
{
    CallbackGate gate;
    Recorder rec;
    g_channelOneDecode.store(&gate);
    holdpoints::g_hook.store(&holdChannelOneDecode);
    const auto unhook = qScopeGuard([] {
        holdpoints::g_hook.store(nullptr);
        g_channelOneDecode.store(nullptr);
    });
    const auto letGo = [&] { gate.letGo(); };
    SitePtr site = openSite(folder(kH264Four).path, maskOf(2), rec, kDate, 120003);
    ASSERT_TRUE(site);
    // Let go before the site closes: its workers are joined then.
    const auto letGoAtEnd = qScopeGuard(letGo);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 2, 2); })) << describe(rec.pictures());
    // Reverse play before: the step turns the readers round.
    const int turned = rec.mark();
    EXPECT_NE(site->setSpeed(SPEED_INDEX_NORMAL - 2, false), -2);
    ASSERT_TRUE(waitFor([&] { return rec.count(1, turned) >= 1; })) << describe(rec.pictures(1));
    site->pause();
    // From here channel 1's worker stays inside its next decode.
    gate.close();
    const int sought = rec.mark();
    site->seek(2024, 1, 31, 12, 0, 2, false);
    // Pictures of the reverse play still on their way may come first: wait
    // for the sought one itself.
    const bool seekShown = waitFor([&] {
        const std::vector<Picture> since = rec.pictures(0, sought);
        return !since.empty() && since.back().time == at(120002);
    });
    ASSERT_TRUE(seekShown) << describe(rec.pictures());
    if (!gate.awaitHeld(1))
        FAIL() << "channel 1 decoded nothing after the seek: " << describe(rec.pictures(1));
    settle(rec, 200, 0);
    const int stepped = rec.mark();
    site->stepForward();
    letGo();
    ASSERT_EQ(lastBefore(rec, 0, stepped), at(120002)) << describe(rec.pictures(0));
    ASSERT_TRUE(waitFor([&] { return rec.count(0, stepped) >= 1 && rec.count(1, stepped) >= 1; }))
        << describe(rec.pictures());
    settle(rec, 250);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> shown = rec.pictures(ch, stepped);
        ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(ch));
        EXPECT_EQ(shown[0].time, at(120002, kFrameMs)) << describe(rec.pictures(ch));
    }
    // The seek and the step were each answered by the workers' news.
    const auto *fileSite = dynamic_cast<const CSSFFileSite *>(site.get());
    ASSERT_NE(fileSite, nullptr);
    EXPECT_EQ(fileSite->givenUpWaits(), 0);
}

// ---------------------------------------------------------------- a step while every channel is busy

class StepWhileChannelsAreBusy : public ::testing::TestWithParam<bool>
{
};

// A loaded machine: a step pressed while every channel is still handing on
// the last step's picture, so no channel's next picture is known yet. Once
// they are let go, the step still shows the next picture.
TEST_P(StepWhileChannelsAreBusy, TheChannelBehindStillShowsItsNextPicture)
{
    const bool back = GetParam();
    CallbackGate gate;
    Recorder rec;
    rec.onPicture = [&](const Picture &) { gate.pass(true); };
    const auto letGo = [&] { gate.letGo(); };
    SitePtr site = openPausedPair(rec);
    ASSERT_TRUE(site);
    // Level first, so that the held step below reaches both channels.
    ASSERT_TRUE(stepUntilLevel(*site, rec, back)) << describe(rec.pictures());
    gate.close();
    const int first = rec.mark();
    if (back)
        site->stepBackward();
    else
        site->stepForward();
    if (!gate.awaitHeld(2))
        FAIL() << "the first step did not reach both channels: " << describe(rec.pictures(-1, first));
    // Both decode threads are inside the first step's callback now.
    const int stepped = rec.mark();
    if (back)
        site->stepBackward();
    else
        site->stepForward();
    letGo();
    ASSERT_TRUE(waitFor([&] { return rec.count(-1, stepped) >= 1; })) << describe(rec.pictures());
    settle(rec, 250);
    // A channel the other is a picture ahead of (a loaded machine pauses
    // them apart) may stay; the one behind, or both when level, moves.
    const Time last0 = lastBefore(rec, 0, stepped);
    const Time last1 = lastBefore(rec, 1, stepped);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const Time last = lastBefore(rec, ch, stepped);
        const std::vector<Picture> shown = rec.pictures(ch, stepped);
        const bool behind = back ? !(last < (ch == 0 ? last1 : last0)) : !((ch == 0 ? last1 : last0) < last);
        ASSERT_LE(shown.size(), 1u) << describe(rec.pictures(ch));
        if (behind) {
            ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(ch));
        }
        if (shown.empty())
            continue;
        if (back)
            EXPECT_EQ(shown[0].time, keyAtOrBefore(last - kOneMs, kH264Four.gop)) << describe(rec.pictures(ch));
        else
            EXPECT_EQ(msBetween(shown[0].time, last), kFrameMs) << describe(rec.pictures(ch));
    }
}

INSTANTIATE_TEST_SUITE_P(Direction, StepWhileChannelsAreBusy, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Back" : "Forward"); });

// ---------------------------------------------------------------- a step before a channel took the last one

// A loaded machine: the second of two quick steps is pressed before one
// channel has acted on the first (its worker has not looked at its packet
// since). Its pending picture is the first step's, not a next one: the
// second step still shows every channel's next picture, the channel behind
// included once it goes on.
TEST(StepBeforeAChannelTookTheLastStep, TheNextStepStillMovesEveryChannel)
{
    CallbackGate gate;
    Recorder rec;
    // Channel 1's decode thread waits inside a capture's callback, with its
    // next picture already paced.
    rec.onPicture = [&](const Picture &p) { gate.pass(p.capture && p.channel == 1); };
    const auto letGo = [&] { gate.letGo(); };
    SitePtr site = openPausedPair(rec);
    ASSERT_TRUE(site);
    // Steps bring the channels level; the first, out of pause, repositions
    // the readers, the held one below is a plain step.
    site->stepForward();
    settle(rec, 250);
    ASSERT_TRUE(stepUntilLevel(*site, rec, false)) << describe(rec.pictures());
    const Time level = lastBefore(rec, 0, rec.mark());
    gate.close();
    ASSERT_TRUE(site->requestCapture(1));
    if (!gate.awaitHeld(1))
        FAIL() << "channel 1 delivered no capture";
    const int first = rec.mark();
    site->stepForward();
    const bool firstShown = waitFor([&] { return rec.count(0, first) >= 1; });
    const int second = rec.mark();
    // Let go while the second step is being worked out.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        letGo();
    });
    if (firstShown)
        site->stepForward();
    release.join();
    ASSERT_TRUE(firstShown) << describe(rec.pictures());
    ASSERT_TRUE(waitFor([&] { return rec.count(0, second) >= 1 && rec.count(1, first) >= 2; }, 10))
        << describe(rec.pictures());
    settle(rec, 250);
    const boost::posix_time::milliseconds frame(kFrameMs);
    EXPECT_EQ(rec.pictures(0, second).back().time, level + frame + frame) << describe(rec.pictures(0));
    const std::vector<Picture> behind = rec.pictures(1, first);
    ASSERT_EQ(behind.size(), 2u) << describe(rec.pictures(1));
    EXPECT_EQ(behind[0].time, level + frame);
    EXPECT_EQ(behind[1].time, level + frame + frame);
}

// ---------------------------------------------------------------- speed after a step

namespace {

struct StepSpeedCase {
    const char *name;
    int before; // speed index the site has before the step (7: paused)
    bool back;
};

std::ostream &operator<<(std::ostream &os, const StepSpeedCase &c)
{
    return os << c.name;
}

} // namespace

class SpeedAfterAStep : public ::testing::TestWithParam<StepSpeedCase>
{
};

// A step leaves the site standing, whatever it played before: its speed is
// pause, and the next press of "slower" (pause minus one) plays backward at
// x1 from the stepped picture, as it does after the pause button.
TEST_P(SpeedAfterAStep, IsPauseAndRewindPlaysBack)
{
    const StepSpeedCase c = GetParam();
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 1, rec, kDate, 120003);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 6; }));
    if (c.before == SPEED_INDEX_PAUSE) {
        site->pause();
    } else if (c.before != SPEED_INDEX_NORMAL) {
        ASSERT_NE(site->setSpeed(c.before, false), -2);
        const int phase = rec.mark();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 2; })) << describe(rec.pictures());
    }
    const int stepped = rec.mark();
    if (c.back)
        site->stepBackward();
    else
        site->stepForward();
    ASSERT_TRUE(waitFor([&] { return rec.count(0, stepped) >= 1; })) << describe(rec.pictures());
    settle(rec, 250);
    int index = -1, mode = -1;
    site->getSpeedIndex(&index);
    site->getPlayMode(&mode);
    EXPECT_EQ(index, SPEED_INDEX_PAUSE);
    EXPECT_EQ(mode, c.back ? PLAY_MODE_STEP_BACKWARD : PLAY_MODE_STEP_FORWARD);
    const Time shown = rec.pictures(0).back().time;

    const int rewound = rec.mark();
    ASSERT_NE(site->setSpeed(index - 1, false), -2);
    site->getSpeedIndex(&index);
    EXPECT_EQ(index, SPEED_INDEX_PAUSE - 1);
    ASSERT_TRUE(waitFor([&] { return rec.count(0, rewound) >= 3; })) << describe(rec.pictures());
    const std::vector<Picture> back = rec.pictures(0, rewound);
    SCOPED_TRACE("stepped to " + boost::posix_time::to_simple_string(shown) + ": " + describe(back));
    EXPECT_LT(back[0].time, shown);
    EXPECT_LE(msBetween(shown, back[0].time), 1000);
    for (size_t i = 1; i < back.size(); ++i)
        EXPECT_LT(back[i].time, back[i - 1].time) << i;
}

INSTANTIATE_TEST_SUITE_P(From, SpeedAfterAStep,
                         ::testing::Values(StepSpeedCase{"PauseForward", SPEED_INDEX_PAUSE, false},
                                           StepSpeedCase{"PauseBack", SPEED_INDEX_PAUSE, true},
                                           StepSpeedCase{"PlayForward", SPEED_INDEX_NORMAL, false},
                                           StepSpeedCase{"PlayBack", SPEED_INDEX_NORMAL, true},
                                           StepSpeedCase{"ReverseBack", SPEED_INDEX_NORMAL - 2, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a turn by the speed control

namespace {

// Notes the site's play mode when it tells the readers to move to a new
// speed: their first packets are paced by that mode.
class ModeAtMoveSource : public ObservedMediaSource
{
public:
    using ObservedMediaSource::ObservedMediaSource;
    std::atomic<ISite *> site{nullptr};
    std::atomic<int> modeAtMove{-1};

    void setSpeed(int index, int i, int y, int mo, int d, int h, int mi, int s, bool f) override
    {
        if (ISite *watched = site.load()) {
            int mode = -1;
            watched->getPlayMode(&mode);
            modeAtMove.store(mode);
        }
        ObservedMediaSource::setSpeed(index, i, y, mo, d, h, mi, s, f);
    }
};

struct TurnCase {
    const char *name;
    int before; // speed index played before the turn
    int after;
    int mode;   // the play mode the new direction is paced by
};

std::ostream &operator<<(std::ostream &os, const TurnCase &c)
{
    return os << c.name;
}

} // namespace

class TurnBySpeed : public ::testing::TestWithParam<TurnCase>
{
};

// Paced by the old direction's rule, every picture of the new direction lies
// on the far side of the clock: all are due at once, and a turn to reverse
// on a busy machine showed every key frame back to the recording's start in
// a moment, then stood there.
TEST_P(TurnBySpeed, TheReadersMoveOnlyOnceTheWorkersPlayTheNewWay)
{
    const TurnCase c = GetParam();
    Recorder rec;
    ModeAtMoveSource *source = nullptr;
    // Far enough from both ends for two pictures each way, also at x4.
    SitePtr site = openSite(folder(kH264One).path, 1, rec, kDate, 120001, withMediaSource([&source] {
        auto made = std::make_unique<ModeAtMoveSource>(makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE));
        source = made.get();
        return MediaSourcePtr(made.release());
    }));
    ASSERT_TRUE(site);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2; })) << describe(rec.pictures());
    if (c.before != SPEED_INDEX_NORMAL) {
        ASSERT_NE(site->setSpeed(c.before, false), -2);
        const int phase = rec.mark();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 2; })) << describe(rec.pictures());
    }
    source->site.store(site.get());
    const int turned = rec.mark();
    ASSERT_NE(site->setSpeed(c.after, false), -2);
    source->site.store(nullptr);
    EXPECT_EQ(source->modeAtMove.load(), c.mode);
    ASSERT_TRUE(waitFor([&] { return rec.count(0, turned) >= 2; })) << describe(rec.pictures());
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnBySpeed,
                         ::testing::Values(TurnCase{"ForwardToReverse", SPEED_INDEX_NORMAL, SPEED_INDEX_NORMAL - 2,
                                                    PLAY_MODE_REVERSE},
                                           TurnCase{"ReverseToForward", SPEED_INDEX_NORMAL - 2, SPEED_INDEX_NORMAL,
                                                    PLAY_MODE_FORWARD},
                                           TurnCase{"FastToReverse", SPEED_INDEX_NORMAL + 2, SPEED_INDEX_NORMAL - 2,
                                                    PLAY_MODE_REVERSE}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a step while the screen lags

// Playing, the screen shows a picture while later ones are handed on but
// still on their way to the tile (a busy window). A step back goes to the
// picture before the one the tile shows: from the last handed on it would
// bring back the very picture on screen, and the tile would not move.
TEST(StepBackWhileTheScreenLags, GoesBackFromThePictureOnScreen)
{
    const Time onScreen = at(120003);  // a key frame
    Recorder rec;
    std::atomic<ISite *> screenOf{nullptr};
    rec.onPicture = [&](const Picture &p) {
        ISite *site = screenOf.load();
        if (site == nullptr || p.capture || p.time.is_not_a_date_time() || onScreen < p.time)
            return;
        const boost::posix_time::time_duration t = p.time.time_of_day();
        site->notePictureOnScreen(p.channel, kDate, t.hours() * 10000 + t.minutes() * 100 + t.seconds(),
                                  int(t.total_milliseconds() % 1000));
    };
    SitePtr site = openSite(folder(kH264OneLong).path, maskOf(1), rec, kDate, 120000);
    ASSERT_TRUE(site);
    screenOf = site.get();
    const auto handedOnAfter = [&] {
        size_t after = 0;
        for (const Picture &p : rec.pictures(0))
            after += onScreen < p.time ? 1 : 0;
        return after;
    };
    ASSERT_TRUE(waitFor([&] { return handedOnAfter() >= 3; })) << describe(rec.pictures(0));
    const int stepped = rec.mark();
    site->stepBackward();
    ASSERT_TRUE(waitFor([&] {
        for (const Picture &p : rec.pictures(0, stepped))
            if (!(onScreen < p.time))
                return true;
        return false;
    })) << describe(rec.pictures(0));
    settle(rec, 250);
    screenOf = nullptr;
    // Pictures of the play handed on meanwhile may come first; the step's
    // own is the last.
    const std::vector<Picture> shown = rec.pictures(0, stepped);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().time, keyAtOrBefore(onScreen - kOneMs, kLongGop)) << describe(rec.pictures(0));
}

namespace {

// What a tile does once it shows the picture.
void tellOnScreen(ISite &site, const Picture &p)
{
    const boost::posix_time::time_duration t = p.time.time_of_day();
    site.notePictureOnScreen(p.channel, kDate, t.hours() * 10000 + t.minutes() * 100 + t.seconds(),
                             int(t.total_milliseconds() % 1000));
}

struct LagCase {
    const char *name;
    FolderKind kind;
    int untold; // a channel whose screen reports nothing (-1: none)
};

std::ostream &operator<<(std::ostream &os, const LagCase &c)
{
    return os << c.name;
}

} // namespace

class StepForwardWhileTheScreenLags : public ::testing::TestWithParam<LagCase>
{
};

// Playing, the tiles show a picture while later ones are handed on but still
// on their way to them. A step forward shows the picture after the one each
// tile shows: from the last handed on it would skip those in between. A
// channel whose tile tells nothing goes on from its last handed on: none of
// its pictures comes again.
TEST_P(StepForwardWhileTheScreenLags, GoesOnFromThePictureOnScreen)
{
    const LagCase c = GetParam();
    // Two pictures before a key frame that begins a second: readers placed
    // by the last picture handed on would begin after the one to show.
    const Time onScreen = at(120002, 900);
    const Time next = onScreen + boost::posix_time::milliseconds(kFrameMs);
    ASSERT_EQ(keyAtOrBefore(at(120003), c.kind.gop), at(120003));
    ASSERT_EQ(msBetween(at(120003), onScreen), 2 * kFrameMs);
    Recorder rec;
    std::atomic<ISite *> screenOf{nullptr};
    rec.onPicture = [&](const Picture &p) {
        ISite *site = screenOf.load();
        if (site != nullptr && !p.capture && p.channel != c.untold && !p.time.is_not_a_date_time()
            && !(onScreen < p.time))
            tellOnScreen(*site, p);
    };
    SitePtr site = openSite(folder(c.kind).path, maskOf(c.kind.channels), rec, kDate, 120000);
    ASSERT_TRUE(site);
    screenOf = site.get();
    const auto told = [&](int ch) { return ch != c.untold; };
    const auto handedOnAfter = [&](int ch) {
        size_t after = 0;
        for (const Picture &p : rec.pictures(ch))
            after += onScreen < p.time ? 1 : 0;
        return after;
    };
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < c.kind.channels; ++ch)
            if (handedOnAfter(ch) < 3)
                return false;
        return true;
    })) << describe(rec.pictures());
    const int stepped = rec.mark();
    site->stepForward();
    // The step's picture on every told channel: the one after the picture on
    // screen, which play had handed on already.
    const bool came = waitFor([&] {
        for (int ch = 0; ch < c.kind.channels; ++ch) {
            if (!told(ch))
                continue;
            bool again = false;
            for (const Picture &p : rec.pictures(ch, stepped))
                again = again || !(lastBefore(rec, ch, stepped) < p.time);
            if (!again)
                return false;
        }
        return true;
    });
    settle(rec, 250);
    screenOf = nullptr;
    for (int ch = 0; ch < c.kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> all = rec.pictures(ch);
        if (!told(ch)) {
            // As without a screen: strictly on, nothing again.
            expectOneTurnAtMost(all, false);
            continue;
        }
        EXPECT_TRUE(came) << describe(all);
        // Pictures of the play handed on meanwhile may come first; the
        // step's own is the last.
        const std::vector<Picture> shown = rec.pictures(ch, stepped);
        ASSERT_FALSE(shown.empty()) << describe(all);
        EXPECT_EQ(shown.back().time, next) << "not " << boost::posix_time::to_simple_string(next) << ": "
                                           << describe(all);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, StepForwardWhileTheScreenLags,
    ::testing::Values(LagCase{"One", kH264OneLong, -1}, LagCase{"Four", kHevcFourLong, -1},
                      LagCase{"FourOneUntold", kHevcFourLong, 3}),
    [](const auto &info) { return std::string(info.param.name); });

class StepBackWhileReversePlayLags : public ::testing::TestWithParam<FolderKind>
{
};

// Played back, the tiles lag the same way, at later pictures: a step back
// goes to the key frame before the picture each tile shows, not before the
// last handed on.
TEST_P(StepBackWhileReversePlayLags, GoesBackFromThePictureOnScreen)
{
    const FolderKind kind = GetParam();
    const Time onScreen = at(120002, 500); // a key frame
    ASSERT_EQ(keyAtOrBefore(onScreen, kind.gop), onScreen);
    Recorder rec;
    std::atomic<ISite *> screenOf{nullptr};
    rec.onPicture = [&](const Picture &p) {
        ISite *site = screenOf.load();
        if (site != nullptr && !p.capture && !p.time.is_not_a_date_time() && !(p.time < onScreen))
            tellOnScreen(*site, p);
    };
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120003);
    ASSERT_TRUE(site);
    screenOf = site.get();
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, kind.channels, 2); })) << describe(rec.pictures());
    site->playReverse();
    const auto handedOnAfter = [&](int ch) {
        size_t after = 0;
        for (const Picture &p : rec.pictures(ch))
            after += p.time < onScreen ? 1 : 0;
        return after;
    };
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch)
            if (handedOnAfter(ch) < 2)
                return false;
        return true;
    })) << describe(rec.pictures());
    const int stepped = rec.mark();
    site->stepBackward();
    // Back up past the last handed on, to the key frame before the picture
    // on screen.
    const bool came = waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch) {
            bool up = false;
            for (const Picture &p : rec.pictures(ch, stepped))
                up = up || lastBefore(rec, ch, stepped) < p.time;
            if (!up)
                return false;
        }
        return true;
    });
    settle(rec, 250);
    screenOf = nullptr;
    const Time expected = keyAtOrBefore(onScreen - kOneMs, kind.gop);
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> all = rec.pictures(ch);
        EXPECT_TRUE(came) << describe(all);
        const std::vector<Picture> shown = rec.pictures(ch, stepped);
        ASSERT_FALSE(shown.empty()) << describe(all);
        EXPECT_EQ(shown.back().time, expected)
            << "not " << boost::posix_time::to_simple_string(expected) << ": " << describe(all);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, StepBackWhileReversePlayLags, ::testing::Values(kH264One, kH264Four),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a turn or a speed change while the screen lags

namespace {

enum class Turn { Faster, Reverse, ReverseBySpeed, Forward, X1BySpeed };

struct TurnLagCase {
    const char *name;
    FolderKind kind;
    bool fromReverse; // played back before the command
    Turn turn;
};

std::ostream &operator<<(std::ostream &os, const TurnLagCase &c)
{
    return os << c.name;
}

void command(ISite &site, Turn turn)
{
    switch (turn) {
    case Turn::Faster:
        ASSERT_EQ(site.setSpeed(SPEED_INDEX_NORMAL + 1, false), 0);
        break;
    case Turn::Reverse:
        site.playReverse();
        break;
    case Turn::ReverseBySpeed:
        ASSERT_EQ(site.setSpeed(SPEED_INDEX_NORMAL - 2, false), 0);
        break;
    case Turn::Forward:
        site.playForward();
        break;
    case Turn::X1BySpeed:
        ASSERT_EQ(site.setSpeed(SPEED_INDEX_NORMAL, false), 0);
        break;
    }
}

} // namespace

class TurnWhileTheScreenLags : public ::testing::TestWithParam<TurnLagCase>
{
};

// Playing, the tiles show a picture while later ones are handed on but still
// on their way to them (a busy window). A speed change or a turn goes on from
// the picture each tile shows: from the last handed on, forward would skip
// those in between and back would bring pictures never shown, out of turn.
TEST_P(TurnWhileTheScreenLags, GoesOnFromThePictureOnScreen)
{
    const TurnLagCase c = GetParam();
    const int gop = c.kind.gop;
    const boost::posix_time::milliseconds frame(kFrameMs);
    // Forward: two pictures before a key frame; back: a key frame (reverse
    // play shows key frames).
    const Time onScreen = c.fromReverse ? at(120002) : at(120002, 900);
    ASSERT_EQ(c.fromReverse, keyAtOrBefore(onScreen, gop) == onScreen);
    const bool wasBack = c.fromReverse;
    const auto lagging = [&](const Time &t) { return wasBack ? t < onScreen : onScreen < t; };
    Recorder rec;
    std::atomic<ISite *> screenOf{nullptr};
    rec.onPicture = [&](const Picture &p) {
        ISite *site = screenOf.load();
        if (site != nullptr && !p.capture && !p.time.is_not_a_date_time() && !lagging(p.time))
            tellOnScreen(*site, p);
    };
    DecodeGate gate;
    SitePtr site = openSite(folder(c.kind).path, maskOf(c.kind.channels), rec, kDate, wasBack ? 120003 : 120000);
    ASSERT_TRUE(site);
    screenOf = site.get();
    if (wasBack) {
        ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, c.kind.channels, 2); })) << describe(rec.pictures());
        site->playReverse();
    }
    const auto handedOnAfter = [&](int ch) {
        size_t after = 0;
        for (const Picture &p : rec.pictures(ch))
            after += lagging(p.time) ? 1 : 0;
        return after;
    };
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < c.kind.channels; ++ch)
            if (handedOnAfter(ch) < 3)
                return false;
        return true;
    })) << describe(rec.pictures());
    // Nothing of the play before the command is still on its way after it.
    gate.close();
    ASSERT_TRUE(gate.awaitHeld(c.kind.channels)) << describe(rec.pictures());
    const int turned = rec.mark();
    command(*site, c.turn);
    gate.open();
    const bool back = c.turn == Turn::Reverse || c.turn == Turn::ReverseBySpeed;
    // Fast play shows key frames only: the recording ends after one more.
    const size_t due = c.turn == Turn::Faster ? 1 : 2;
    const bool came = waitFor([&] {
        for (int ch = 0; ch < c.kind.channels; ++ch)
            if (rec.pictures(ch, turned).size() < due)
                return false;
        return true;
    });
    screenOf = nullptr;
    for (int ch = 0; ch < c.kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> all = rec.pictures(ch);
        const std::vector<Picture> shown = rec.pictures(ch, turned);
        EXPECT_TRUE(came) << describe(all);
        ASSERT_FALSE(shown.empty()) << describe(all);
        const Time first = shown.front().time;
        const std::string seen = "after " + boost::posix_time::to_simple_string(onScreen) + ": " + describe(all);
        if (back) {
            // The pictures before the one on screen, from the key frame before it.
            EXPECT_TRUE(first < onScreen && !(first < keyAtOrBefore(onScreen - kOneMs, gop))) << seen;
        } else if (c.turn == Turn::Faster) {
            // The next picture, or the next key frame where fast play shows only those.
            EXPECT_TRUE(first == onScreen + frame || first == keyAtOrBefore(onScreen, gop) + boost::posix_time::milliseconds(gop * kFrameMs))
                << seen;
        } else {
            EXPECT_EQ(first, onScreen + frame) << seen;
        }
        // None again, none out of turn.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_TRUE(back ? shown[i].time < shown[i - 1].time : shown[i - 1].time < shown[i].time) << i << " " << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Channels, TurnWhileTheScreenLags,
    ::testing::Values(TurnLagCase{"FasterOne", kH264OneLong, false, Turn::Faster},
                      TurnLagCase{"FasterFour", kHevcFourLong, false, Turn::Faster},
                      TurnLagCase{"ReverseOne", kH264OneLong, false, Turn::Reverse},
                      TurnLagCase{"ReverseBySpeedFour", kHevcFourLong, false, Turn::ReverseBySpeed},
                      TurnLagCase{"ForwardFromReverseOne", kH264One, true, Turn::Forward},
                      TurnLagCase{"X1FromReverseFour", kH264Four, true, Turn::X1BySpeed}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace reposition_test
