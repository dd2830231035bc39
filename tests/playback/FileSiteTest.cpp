// The file site on generated recordings: what it presents, in which order,
// while playing, pausing, stepping, changing speed and seeking; its
// channels; and that stop and close come back from every state.

#include "FileSiteTestSupport.h"
#include "ObservedMediaSource.h"

#include "MediaSourceCodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <tuple>

namespace file_site_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// Every picture of the channel comes strictly later (forward) or strictly
// earlier (reverse) than the one before.
void expectMonotonic(const std::vector<Picture> &pictures, bool forward)
{
    for (size_t i = 1; i < pictures.size(); ++i) {
        const bool ordered = forward ? pictures[i].time > pictures[i - 1].time : pictures[i].time < pictures[i - 1].time;
        EXPECT_TRUE(ordered) << "picture " << i << " at " << pictures[i].time << " after "
                             << pictures[i - 1].time;
    }
}

bool isKeyFrameTime(const Time &t)
{
    return (t - at(120000)).total_milliseconds() % kGopMs == 0;
}

// The key frame at or before the time: the start of its GOP.
Time gopStartOf(const Time &t)
{
    const qint64 ms = msBetween(t, at(120000));
    return at(120000) + boost::posix_time::milliseconds(ms - ms % kGopMs);
}

// The pictures of a channel from a phase on, less those that still carry on
// the play before the phase: a run that begins one frame after the channel's
// last picture before the phase, each one frame after the other. (The
// decoder hands out what it took before a repositioning.) A picture from
// anywhere else, such as the start of an earlier second, ends the run.
std::vector<Picture> sincePhase(Recorder &rec, int channel, int phase)
{
    const std::vector<Picture> all = rec.pictures(channel);
    size_t first = 0;
    while (first < all.size() && all[first].phase < phase)
        ++first;
    while (first > 0 && first < all.size() && msBetween(all[first].time, all[first - 1].time) == kFrameMs)
        ++first;
    return std::vector<Picture>(all.begin() + std::ptrdiff_t(first), all.end());
}

std::string describeChannels(Recorder &rec, int channels)
{
    std::string out;
    for (int c = 0; c < channels; ++c)
        out += "channel " + std::to_string(c) + ": " + describe(rec.pictures(c)) + "\n";
    return out;
}

bool eachChannelHas(Recorder &rec, int channels, int phase, size_t wanted)
{
    for (int c = 0; c < channels; ++c)
        if (sincePhase(rec, c, phase).size() < wanted)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- forward play

class ForwardPlay : public ::testing::TestWithParam<FolderKind>
{
};

TEST_P(ForwardPlay, PresentsEveryPictureInTimeOrderFromTheStart)
{
    const FolderKind kind = GetParam();
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec);
    ASSERT_TRUE(site);
    constexpr size_t kWanted = 12;
    ASSERT_TRUE(waitFor([&] {
        for (int c = 0; c < kind.channels; ++c)
            if (rec.count(c) < kWanted)
                return false;
        return true;
    }));
    for (int c = 0; c < kind.channels; ++c) {
        SCOPED_TRACE(c);
        const std::vector<Picture> pictures = rec.pictures(c);
        ASSERT_GE(pictures.size(), kWanted);
        EXPECT_EQ(pictures[0].time, at(120000));
        // x1: nothing skipped, every picture one frame after the last.
        for (size_t i = 1; i < kWanted; ++i)
            EXPECT_EQ(msBetween(pictures[i].time, pictures[i - 1].time), kFrameMs) << "picture " << i;
        EXPECT_EQ(pictures[0].width, 64);
        EXPECT_EQ(pictures[0].height, 64);
    }

    int mode = -1, index = -1;
    site->getPlayMode(&mode);
    site->getSpeedIndex(&index);
    EXPECT_EQ(mode, PLAY_MODE_FORWARD);
    EXPECT_EQ(index, SPEED_INDEX_NORMAL);

    int date = 0, time = 0;
    ASSERT_TRUE(site->getPlayDateTime(&date, &time));
    EXPECT_EQ(date, kDate);
    EXPECT_GE(time, 120000);
    EXPECT_LE(time, 120004);
    ASSERT_TRUE(site->getRecordStartTime(&date, &time));
    EXPECT_EQ(date, kDate);
    EXPECT_EQ(time, 120000);
}

INSTANTIATE_TEST_SUITE_P(Recordings, ForwardPlay, ::testing::Values(kH264One, kHevcOne, kH264Four, kHevcFour),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FileSite, PlaysAFolderToItsEndAndReportsTheOpen)
{
    Recorder rec;
    // Starting late keeps the test short.
    SitePtr site = openSite(folder(kH264One).path, 1, rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return !rec.pictures(0).empty() && rec.pictures(0).back().time == at(120003, 950); }));
    const std::vector<Picture> pictures = rec.pictures(0);
    EXPECT_EQ(pictures.front().time, at(120002));
    EXPECT_EQ(pictures.size(), size_t(2 * kFps));
    expectMonotonic(pictures, true);
    EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_OPEN_FINISHED));
    ASSERT_TRUE(waitFor([&] { return site->allChannelsFinished(); }));
}

// A folder holding a byte copy of a recording under another name, in both
// layouts: the page gets each picture once and in time order, never the
// copy's pictures after the recording's, and is told the copy was left out.
TEST(FileSite, AFolderWithACopyShowsEachPictureOnce)
{
    for (const recgen::Layout layout : {recgen::Layout::Backup, recgen::Layout::Recorder}) {
        const bool recorder = layout == recgen::Layout::Recorder;
        SCOPED_TRACE(recorder ? "recorder" : "backup");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.layout = layout;
        spec.base.video.width = 64;
        spec.base.video.height = 64;
        spec.base.video.fps = kFps;
        spec.base.video.gop = kGop;
        spec.base.durationMs = kDurationMs;
        recgen::Manifest manifest;
        ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest));
        const recgen::FileInfo &file = manifest.files[0];
        const QFileInfo recording(file.path);
        const QString copy = recording.path() + "/" + recording.completeBaseName() + "_copy";
        ASSERT_TRUE(QFile::copy(file.path, copy + ".ssf"));
        ASSERT_TRUE(recorder ? QFile::copy(file.idxPath, copy + ".idx") : QFile::copy(file.ttxPath, copy + ".ttx"));

        Recorder rec;
        // Starting late keeps the test short.
        SitePtr site = openSite(recorder ? recording.path() : dir.filePath("rec"), 1, rec, kDate, 120002, {},
                                [&](SITEINFO &info) { info.layoutMode = recorder ? 2 : 0; });
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return !rec.pictures(0).empty() && rec.pictures(0).back().time == at(120003, 950); }));
        ASSERT_TRUE(waitFor([&] { return site->allChannelsFinished(); }));
        settle(rec);
        const std::vector<Picture> pictures = rec.pictures(0);
        EXPECT_EQ(pictures.front().time, at(120002));
        EXPECT_EQ(pictures.size(), size_t(2 * kFps)) << describe(pictures);
        expectMonotonic(pictures, true);
        EXPECT_EQ(rec.statusTexts(SOURCE_STATUS_FILE_LEFT_OUT).size(), 1u);
    }
}

// ---------------------------------------------------------------- pause, resume

TEST(FileSite, PauseShowsNothingAndResumeContinuesWithoutAGap)
{
    Recorder rec;
    ObservedMediaSource *source = nullptr;
    SitePtr site = openSite(folder(kH264One).path, 1, rec, 0, 0, observeSource(&source));
    ASSERT_TRUE(site);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 4; }));
    site->pause();
    int mode = -1;
    site->getPlayMode(&mode);
    EXPECT_EQ(mode, PLAY_MODE_PAUSE);
    // One picture may have been on its way.
    const size_t atPause = rec.count(0);
    const size_t settled = settle(rec, 400);
    EXPECT_LE(settled, atPause + 1);
    // The paused worker's queue fills and holds the reader.
    ASSERT_TRUE(waitFor([&] { return source->heldChannels() == 1; }));
    EXPECT_EQ(rec.count(0), settled);

    site->resume();
    site->getPlayMode(&mode);
    EXPECT_EQ(mode, PLAY_MODE_FORWARD);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= settled + 15; }));
    const std::vector<Picture> pictures = rec.pictures(0);
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_EQ(msBetween(pictures[i].time, pictures[i - 1].time), kFrameMs) << "picture " << i;
}

// ---------------------------------------------------------------- stepping

TEST(FileSite, EachStepForwardPresentsExactlyOnePicture)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 1, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 3; }));
    site->pause();
    settle(rec);

    Time previous;
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const int phase = rec.mark();
        site->stepForward();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; }));
        settle(rec, 250);
        const std::vector<Picture> shown = rec.pictures(0, phase);
        ASSERT_EQ(shown.size(), 1u);
        if (step > 0) {
            EXPECT_EQ(msBetween(shown[0].time, previous), kFrameMs);
        }
        previous = shown[0].time;
        int mode = -1;
        site->getPlayMode(&mode);
        EXPECT_EQ(mode, PLAY_MODE_STEP_FORWARD);
    }
}

TEST(FileSite, EachStepBackPresentsExactlyOneEarlierKeyFrame)
{
    Recorder rec;
    SitePtr site = openSite(folder(kHevcOne).path, 1, rec, kDate, 120003);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 3; }));
    site->pause();
    settle(rec);

    Time previous;
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const int phase = rec.mark();
        site->stepBackward();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; }));
        settle(rec, 250);
        const std::vector<Picture> shown = rec.pictures(0, phase);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(isKeyFrameTime(shown[0].time)) << shown[0].time;
        if (step > 0) {
            EXPECT_EQ(msBetween(previous, shown[0].time), kGopMs);
        }
        previous = shown[0].time;
        int mode = -1;
        site->getPlayMode(&mode);
        EXPECT_EQ(mode, PLAY_MODE_STEP_BACKWARD);
    }
}

// ---------------------------------------------------------------- speeds

struct SpeedCase {
    int index;
    int startTime;
};

class SpeedPlay : public ::testing::TestWithParam<std::tuple<FolderKind, SpeedCase>>
{
};

// Fast forward and every reverse speed go from key frame to key frame in the
// play direction.
TEST_P(SpeedPlay, KeyFramesInThePlayDirection)
{
    const FolderKind kind = std::get<0>(GetParam());
    const SpeedCase c = std::get<1>(GetParam());
    const bool reverse = c.index < SPEED_INDEX_PAUSE;
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, c.startTime);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, kind.channels, 0, 1); }));
    site->pause();
    settle(rec);
    const int phase = rec.mark();
    EXPECT_NE(site->setSpeed(c.index, false), -2);
    int index = -1, mode = -1;
    site->getSpeedIndex(&index);
    site->getPlayMode(&mode);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(mode, reverse ? PLAY_MODE_REVERSE : PLAY_MODE_FORWARD);

    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch)
            if (rec.count(ch, phase) < 4)
                return false;
        return true;
    }));
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> pictures = rec.pictures(ch, phase);
        expectMonotonic(pictures, !reverse);
        for (const Picture &p : pictures)
            EXPECT_TRUE(isKeyFrameTime(p.time)) << p.time;
        // On from the picture the pause left on screen: the next key frame
        // in the play direction, nothing shown twice.
        const std::vector<Picture> before = rec.pictures(ch);
        ASSERT_FALSE(before.empty() || before[0].phase >= phase);
        Time last = before[0].time;
        for (const Picture &p : before)
            if (p.phase < phase)
                last = p.time;
        if (reverse)
            EXPECT_EQ(pictures[0].time, gopStartOf(last - boost::posix_time::milliseconds(1)));
        else
            EXPECT_EQ(pictures[0].time, gopStartOf(last) + boost::posix_time::milliseconds(kGopMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedPlay,
                         ::testing::Combine(::testing::Values(kH264Four, kHevcFour),
                                            ::testing::Values(SpeedCase{0, 120003}, SpeedCase{1, 120003},
                                                              SpeedCase{2, 120003}, SpeedCase{3, 120003},
                                                              SpeedCase{4, 120003}, SpeedCase{5, 120003},
                                                              SpeedCase{6, 120003}, SpeedCase{10, 120000},
                                                              SpeedCase{14, 120000})),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "Index"
                                    + std::to_string(std::get<1>(info.param).index);
                         });

TEST(FileSite, PlayReverseGoesBackFromThePresentPicture)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 1, rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 6; }));
    site->pause();
    settle(rec);
    const int phase = rec.mark();
    site->playReverse();
    int index = -1;
    site->getSpeedIndex(&index);
    EXPECT_EQ(index, 6);
    ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 3; }));
    const std::vector<Picture> pictures = rec.pictures(0, phase);
    // From the last key frame of the present picture's second.
    EXPECT_GE(pictures[0].time, at(120002));
    EXPECT_LT(pictures[0].time, at(120003));
    for (const Picture &p : pictures)
        EXPECT_TRUE(isKeyFrameTime(p.time)) << p.time;
    expectMonotonic(pictures, false);
}

// ---------------------------------------------------------------- seeking

struct SeekCase {
    int startTime;
    int target;
};

class SeekPlay : public ::testing::TestWithParam<std::tuple<FolderKind, SeekCase>>
{
};

// After a seek while playing, every picture comes from the target's GOP on:
// the first is its key frame, and nothing from the old position follows.
TEST_P(SeekPlay, FirstPictureComesFromTheTargetsGop)
{
    const FolderKind kind = std::get<0>(GetParam());
    const SeekCase c = std::get<1>(GetParam());
    const Time gopStart = gopStartOf(at(c.target));
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, c.startTime);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, kind.channels, 0, 3); }));

    const int phase = rec.mark();
    site->seek(2024, 1, 31, c.target / 10000, c.target / 100 % 100, c.target % 100, false);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_TRUE(site->getSeekTime(&y, &mo, &d, &h, &mi, &s));
    EXPECT_EQ(std::make_tuple(y, mo, d, h * 10000 + mi * 100 + s), std::make_tuple(2024, 1, 31, c.target));

    ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, kind.channels, phase, 4); }))
        << describeChannels(rec, kind.channels);
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        SCOPED_TRACE(describe(rec.pictures(ch)));
        const std::vector<Picture> pictures = sincePhase(rec, ch, phase);
        EXPECT_EQ(pictures[0].time, gopStart);
        for (const Picture &p : pictures)
            EXPECT_GE(p.time, gopStart) << p.time;
        expectMonotonic(pictures, true);

        // The place the pictures tell: the seek's own tell a higher one than
        // any before it; those of the old place still handed on while the
        // seek is issued do not, and none follows the new place's.
        quint64 left = 0;
        for (const Picture &p : rec.pictures(ch))
            if (p.phase < phase)
                left = std::max(left, p.place);
        EXPECT_GT(left, 0u) << "the site tells no place";
        std::vector<Picture> sought;
        for (const Picture &p : rec.pictures(ch, phase)) {
            if (p.place > left)
                sought.push_back(p);
            else
                EXPECT_TRUE(sought.empty()) << "a picture of the place left at " << p.time << " after the seek's";
        }
        ASSERT_FALSE(sought.empty());
        EXPECT_EQ(sought[0].time, gopStart);
        for (const Picture &p : sought)
            EXPECT_GE(p.time, gopStart) << p.time;
    }
    int date = 0, time = 0;
    ASSERT_TRUE(site->getPlayDateTime(&date, &time));
    EXPECT_GE(time, c.target);
}

// Paused, a seek shows one picture of the target's GOP on every channel and
// the site stays still there.
TEST(FileSite, ASeekWhilePausedShowsTheNewPlaceAndStaysStill)
{
    for (int target : {120003, 120000}) {
        SCOPED_TRACE(target);
        Recorder rec;
        SitePtr site = openSite(folder(kH264Four).path, maskOf(4), rec, kDate, 120001);
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, 4, 0, 3); }));
        site->pause();
        settle(rec);
        const int phase = rec.mark();
        site->seek(2024, 1, 31, target / 10000, target / 100 % 100, target % 100, false);
        ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, 4, phase, 1); }, 5)) << describeChannels(rec, 4);
        settle(rec, 400);
        const Time gopStart = gopStartOf(at(target));
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const std::vector<Picture> pictures = sincePhase(rec, ch, phase);
            ASSERT_EQ(pictures.size(), 1u) << describe(rec.pictures(ch));
            EXPECT_EQ(pictures[0].time, gopStart);
        }
        int mode = -1;
        site->getPlayMode(&mode);
        EXPECT_TRUE(mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD) << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SeekPlay,
                         ::testing::Combine(::testing::Values(kH264One, kHevcOne, kH264Four, kHevcFour),
                                            ::testing::Values(SeekCase{120000, 120003}, SeekCase{120003, 120001})),
                         [](const auto &info) {
                             const SeekCase &c = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name)
                                    + (c.startTime < c.target ? "Ahead" : "Back");
                         });

TEST(FileSite, AfterAPausedSeekThePlayTimeIsUnknownOrTheNewPlace)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 1, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2; }));
    site->pause();
    settle(rec);
    site->seek(2024, 1, 31, 12, 0, 2, false);
    // Paused, the new place shows by one picture, as a step brings it; until
    // that picture is presented the play time is unknown, never the old place.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (site->getPlayTime(&y, &mo, &d, &h, &mi, &s)) {
        EXPECT_EQ(h * 10000 + mi * 100 + s, 120002);
    }
    EXPECT_TRUE(site->getSeekTime(&y, &mo, &d, &h, &mi, &s));
}

// When seek returns, a picture from before it that was still being handed
// to the display is out: nothing old is drawn over the new position.
TEST(FileSite, SeekReturnsAfterThePictureBeingHandedOn)
{
    Recorder rec;
    std::atomic<bool> slow{false};
    std::atomic<bool> oldPictureInCallback{false};
    rec.onPicture = [&](const Picture &p) {
        if (!slow.load() || !(p.time < at(120001)))
            return;
        oldPictureInCallback.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        oldPictureInCallback.store(false);
    };
    SitePtr site = openSite(folder(kH264One).path, 1, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2; }));
    slow.store(true);
    ASSERT_TRUE(waitFor([&] { return oldPictureInCallback.load(); }));
    site->seek(2024, 1, 31, 12, 0, 2, false);
    EXPECT_FALSE(oldPictureInCallback.load());
}

// Every command that moves the readers returns only once a picture of the
// old place still being handed on is out, however long the receiver keeps
// it (a busy window: here over a second): the return is told by the
// picture's end, not by a time.
struct LeaveCase {
    const char *name;
    std::function<void(ISite &)> command;
};

std::ostream &operator<<(std::ostream &os, const LeaveCase &c)
{
    return os << c.name;
}

class CommandWhileAPictureIsHandedOn : public ::testing::TestWithParam<LeaveCase>
{
};

TEST_P(CommandWhileAPictureIsHandedOn, ReturnsOnlyOnceThatPictureIsOut)
{
    Recorder rec;
    // Only one picture is kept long: the first after `slow`, on its own
    // decode thread.
    std::atomic<bool> slow{false};
    std::atomic<bool> keptPictureInCallback{false};
    rec.onPicture = [&](const Picture &p) {
        if (p.capture || !slow.exchange(false))
            return;
        keptPictureInCallback.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        keptPictureInCallback.store(false);
    };
    SitePtr site = openSite(folder(kH264Four).path, maskOf(2), rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2 && rec.count(1) >= 2; }));
    slow.store(true);
    ASSERT_TRUE(waitFor([&] { return keptPictureInCallback.load(); }));
    const int from = rec.mark();
    GetParam().command(*site);
    EXPECT_FALSE(keptPictureInCallback.load());
    // The command is answered all the same, on both channels.
    EXPECT_TRUE(waitFor([&] { return rec.count(0, from) >= 1 && rec.count(1, from) >= 1; }))
        << describe(rec.pictures());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandWhileAPictureIsHandedOn,
    ::testing::Values(LeaveCase{"Seek", [](ISite &s) { s.seek(2024, 1, 31, 12, 0, 1, false); }},
                      LeaveCase{"PausedSeek", [](ISite &s) { s.seek(2024, 1, 31, 12, 0, 1, true); }},
                      LeaveCase{"Rewind", [](ISite &s) { s.setSpeed(SPEED_INDEX_NORMAL - 2, false); }},
                      LeaveCase{"Fast", [](ISite &s) { s.setSpeed(SPEED_INDEX_NORMAL + 2, false); }},
                      LeaveCase{"StepBack", [](ISite &s) { s.stepBackward(); }}),
    [](const auto &info) { return std::string(info.param.name); });

class SpeedAfterSeek : public ::testing::TestWithParam<std::tuple<FolderKind, int>>
{
};

// A speed change right after a seek repositions at the seek target, not at a
// position some earlier query saw (here the recording's first second).
TEST_P(SpeedAfterSeek, KeepsTheNewPosition)
{
    const FolderKind kind = std::get<0>(GetParam());
    const int index = std::get<1>(GetParam());
    const bool reverse = index < SPEED_INDEX_PAUSE;
    const Time target = at(120002);
    const Time gopStart = gopStartOf(target);
    Recorder rec;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, kind.channels, 0, 3); }));
    int date = 0, time = 0;
    ASSERT_TRUE(site->getPlayDateTime(&date, &time));
    ASSERT_TRUE(site->getChannelPlayDateTime(0, &date, &time));
    // Somewhere before the target, however slowly the machine plays.
    ASSERT_LT(time, 120002);

    const int phase = rec.mark();
    site->seek(2024, 1, 31, 12, 0, 2, false);
    EXPECT_NE(site->setSpeed(index, false), -2);
    if (reverse) {
        // Until reverse play has gone back past the target.
        ASSERT_TRUE(waitFor([&] {
            for (int ch = 0; ch < kind.channels; ++ch) {
                const std::vector<Picture> pictures = sincePhase(rec, ch, phase);
                if (pictures.empty() || !(pictures.back().time < target))
                    return false;
            }
            return true;
        }));
    } else {
        // Fast forward reaches the end after four key frames.
        ASSERT_TRUE(waitFor([&] { return eachChannelHas(rec, kind.channels, phase, 4); }))
            << describeChannels(rec, kind.channels);
    }
    for (int ch = 0; ch < kind.channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> pictures = sincePhase(rec, ch, phase);
        SCOPED_TRACE(describe(rec.pictures(ch)));
        if (!reverse) {
            // From the target's GOP on, nothing earlier. (Readers reposition
            // to the second, so the target's first pictures may come twice.)
            EXPECT_GE(pictures[0].time, gopStart);
            EXPECT_LT(pictures[0].time, gopStart + boost::posix_time::milliseconds(kGopMs));
            for (const Picture &p : pictures)
                EXPECT_GE(p.time, gopStart) << p.time;
        } else {
            // Back from the last key frame of the target's second; nothing
            // after that second. (Pictures the seek sent forward from the
            // target may come first.)
            EXPECT_GE(pictures[0].time, target);
            EXPECT_LT(pictures[0].time, at(120003));
            for (const Picture &p : pictures)
                EXPECT_LT(p.time, at(120003)) << p.time;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedAfterSeek,
                         ::testing::Combine(::testing::Values(kH264One, kHevcOne, kH264Four, kHevcFour),
                                            ::testing::Values(10, SPEED_INDEX_NORMAL, 4)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "Index"
                                    + std::to_string(std::get<1>(info.param));
                         });

TEST(FileSite, SetSpeedWithoutAnyPositionChangesNothing)
{
    Recorder rec;
    // A folder that does not exist: nothing is ever presented, and no start
    // time was given.
    QTemporaryDir dir;
    SitePtr site = openSite(dir.path() + QStringLiteral("/missing"), 1, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_OPEN_FINISHED); }));
    EXPECT_EQ(site->setSpeed(10, false), -2);
    int index = -1;
    site->getSpeedIndex(&index);
    EXPECT_EQ(index, SPEED_INDEX_NORMAL);
    int date = 0, time = 0;
    EXPECT_FALSE(site->getPlayDateTime(&date, &time));
    EXPECT_FALSE(site->getRecordStartTime(&date, &time));
}

// ---------------------------------------------------------------- channels

TEST(FileSite, ChannelOperations)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264Four).path, maskOf(4), rec, 0, 0, [](ISite &s) {
        // Before open: no channel opens; the display size is kept for later.
        s.openChannels(0xF0);
        EXPECT_EQ(s.getSiteInfo()->channelMask, 0u);
        s.setChannelDisplaySize(1, 2, 32, 32);
    });
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(2) >= 2 && rec.count(0) >= 2; }));
    EXPECT_EQ(rec.pictures(2)[0].width, 32);
    EXPECT_EQ(rec.pictures(2)[0].height, 32);
    EXPECT_EQ(rec.pictures(0)[0].width, 64);

    EXPECT_FALSE(site->requestCapture(7));
    site->pause();
    settle(rec);
    // Paused: the capture comes from the held packet, at full size.
    ASSERT_TRUE(site->requestCapture(2));
    ASSERT_TRUE(waitFor([&] { return !rec.pictures(2, 0, true).empty(); }));
    EXPECT_EQ(rec.pictures(2, 0, true)[0].width, 64);

    site->closeChannel(1);
    EXPECT_EQ(site->getSiteInfo()->channelMask, 0xDu);
    EXPECT_FALSE(site->isEmpty());
    site->closeChannels(0xD);
    EXPECT_EQ(site->getSiteInfo()->channelMask, 0u);
    EXPECT_TRUE(site->isEmpty());
    EXPECT_FALSE(site->requestCapture(2));

    site->stop();
    // After stop nothing opens or closes.
    site->openChannels(1);
    EXPECT_EQ(site->getSiteInfo()->channelMask, 0u);
}

TEST(FileSite, EmptyMaskStartsNothingButTheSourceStillReports)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 0, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_OPEN_FINISHED); }));
    EXPECT_TRUE(site->isEmpty());
    EXPECT_FALSE(site->requestCapture(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rec.count(), 0u);
}

TEST(FileSite, FactoryMakesAFileSite)
{
    ISite *site = nullptr;
    ASSERT_TRUE(createSite(&site, SITE_TYPE_FILE, 3, 9));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->siteType, SITE_TYPE_FILE);
    EXPECT_EQ(site->displayMode, 3);
    EXPECT_EQ(site->reservedValue, 9);
    EXPECT_TRUE(site->isEmpty());
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    EXPECT_FALSE(site->getSeekTime(&y, &mo, &d, &h, &mi, &s));
    EXPECT_FALSE(site->getPlayTime(&y, &mo, &d, &h, &mi, &s));
    // Never opened: stop and close have nothing to release.
    site->stop();
    site->close();
    destroySite(&site);
}

// ---------------------------------------------------------------- stop, close

enum class State { Playing, Paused, FullQueue, Stepping, SteppingBack, FastForward, Reverse64, SlowReceiver };

class StopFrom : public ::testing::TestWithParam<std::tuple<FolderKind, State>>
{
};

// Callers stop and close sites on the GUI thread: neither may wait on a
// receiver or a queue to drain. The bound tells such a wait (a queue of slow
// pictures takes seconds) from a machine made slow by a sanitizer or load.
TEST_P(StopFrom, StopAndCloseWaitOnNothing)
{
    const FolderKind kind = std::get<0>(GetParam());
    const State state = std::get<1>(GetParam());
    Recorder rec;
    if (state == State::SlowReceiver)
        rec.onPicture = [](const Picture &) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    ObservedMediaSource *source = nullptr;
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001, observeSource(&source));
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2; }));
    switch (state) {
    case State::Playing:
    case State::SlowReceiver:
        break;
    case State::Paused:
        site->pause();
        break;
    case State::FullQueue:
        site->pause();
        // The source delivers until every worker's queue is full, or to the
        // end of the files (a queue holds more than the 3 s after the start).
        ASSERT_TRUE(waitFor([&] {
            return source->heldChannels() == maskOf(kind.channels) || source->allChannelsFinished();
        }));
        break;
    case State::Stepping:
        site->stepForward();
        site->stepForward();
        break;
    case State::SteppingBack:
        site->stepBackward();
        break;
    case State::FastForward:
        site->setSpeed(SPEED_INDEX_LAST, false);
        break;
    case State::Reverse64:
        site->setSpeed(SPEED_INDEX_FIRST, false);
        break;
    }
    ISite *raw = site.release();
    QElapsedTimer timer;
    timer.start();
    raw->stop();
    const qint64 stopMs = timer.restart();
    raw->close();
    const qint64 closeMs = timer.elapsed();
    destroySite(&raw);
    EXPECT_LT(stopMs, 3000);
    EXPECT_LT(closeMs, 3000);
}

namespace {

const char *stateName(State state)
{
    switch (state) {
    case State::Playing: return "Playing";
    case State::Paused: return "Paused";
    case State::FullQueue: return "FullQueue";
    case State::Stepping: return "Stepping";
    case State::SteppingBack: return "SteppingBack";
    case State::FastForward: return "FastForward";
    case State::Reverse64: return "Reverse64";
    case State::SlowReceiver: return "SlowReceiver";
    }
    return "";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(States, StopFrom,
                         ::testing::Combine(::testing::Values(kH264Four, kHevcFour),
                                            ::testing::Values(State::Playing, State::Paused, State::FullQueue,
                                                              State::Stepping, State::SteppingBack,
                                                              State::FastForward, State::Reverse64,
                                                              State::SlowReceiver)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + stateName(std::get<1>(info.param));
                         });

TEST(FileSite, AfterStopNoPictureComesAndQueriesFail)
{
    Recorder rec;
    SitePtr site = openSite(folder(kH264One).path, 1, rec);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 2; }));
    site->stop();
    const size_t atStop = settle(rec, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A picture being decoded at the stop may still come; no more after it.
    EXPECT_EQ(rec.count(0), atStop);
    int date = 0, time = 0;
    EXPECT_FALSE(site->getPlayDateTime(&date, &time));
}

} // namespace file_site_test
