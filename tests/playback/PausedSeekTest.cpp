// A seek while paused shows on every channel its picture at the target, or
// its first one after the target where it has none there (the target lies
// before the channel's first picture or in a hole between its files),
// whichever way the site was paused: the pause button, or the speed control
// set to the pause index from reverse, x1 or fast play.

#include "FileSiteTestSupport.h"

#include "MediaSourceCodes.h"

#include <tuple>

using namespace sitetest;

namespace {

constexpr int kChannels = 4;
// Channel c's pictures start c * 0.3 s after its files' whole second.
constexpr int kStaggerMs = 300;
// Two files of 3 s per channel, 2 s apart: 12:00:00 and 12:00:05.
constexpr int kFileMs = 3000;
constexpr int kGapSeconds = 2;

struct Staggered {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
};

const Staggered &staggered()
{
    static const std::unique_ptr<Staggered> folder = [] {
        auto f = std::make_unique<Staggered>();
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = kChannels;
        spec.filesPerChannel = 2;
        spec.staggerMs = kStaggerMs;
        spec.gapSeconds = kGapSeconds;
        spec.base.video.width = 64;
        spec.base.video.height = 64;
        spec.base.video.fps = kFps;
        spec.base.video.gop = kGop;
        spec.base.durationMs = kFileMs;
        spec.base.startDate = QDate(2024, 1, 31);
        spec.base.startTime = QTime(12, 0, 0);
        f->path = f->dir.path() + QStringLiteral("/rec");
        QString error;
        if (!recgen::writeFolder(f->path, spec, f->manifest, &error))
            ADD_FAILURE() << error.toStdString();
        return f;
    }();
    return *folder;
}

// The channel's first picture at or after the target, from what the
// generator wrote; not-a-time when there is none.
Time firstFrom(int channel, const Time &target)
{
    Time best(boost::date_time::not_a_date_time);
    for (const recgen::UnitInfo &u : staggered().manifest.units) {
        if (!u.video || u.channel != channel || u.date != kDate)
            continue;
        const Time t = at(u.time, u.millisecond);
        if (!(t < target) && (best.is_not_a_date_time() || t < best))
            best = t;
    }
    return best;
}

std::string describeAll(Recorder &rec)
{
    std::string out;
    for (int c = 0; c < kChannels; ++c)
        out += "channel " + std::to_string(c) + ": " + describe(rec.pictures(c)) + "\n";
    return out;
}

bool everyChannelHas(Recorder &rec, int phase, size_t count)
{
    for (int c = 0; c < kChannels; ++c)
        if (rec.count(c, phase) < count)
            return false;
    return true;
}

// Seeks the paused site and expects one picture on every channel: its first
// at or after the target.
void seekAndExpectEveryChannelsPicture(ISite &site, Recorder &rec, int target)
{
    SCOPED_TRACE("seek to " + std::to_string(target));
    const int phase = rec.mark();
    site.seek(2024, 1, 31, target / 10000, target / 100 % 100, target % 100, false);
    EXPECT_TRUE(waitFor([&] { return everyChannelHas(rec, phase, 1); }, 10)) << describeAll(rec);
    settle(rec, 400);
    for (int c = 0; c < kChannels; ++c) {
        SCOPED_TRACE(c);
        const std::vector<Picture> shown = rec.pictures(c, phase);
        ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(c));
        EXPECT_EQ(boost::posix_time::to_simple_string(shown[0].time),
                  boost::posix_time::to_simple_string(firstFrom(c, at(target))))
            << describe(rec.pictures(c));
    }
    int mode = -1;
    site.getPlayMode(&mode);
    EXPECT_TRUE(mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD) << mode;
}

} // namespace

// Channels whose pictures start apart: a paused seek to a whole second, to a
// second before the recording, to one in a channel's hole between files,
// shows a picture on every channel, each its own.
TEST(PausedSeek, EveryStaggeredChannelShowsItsPictureAtTheTarget)
{
    ASSERT_FALSE(staggered().manifest.files.isEmpty());
    Recorder rec;
    SitePtr site = openSite(staggered().path, maskOf(kChannels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    site->pause();
    settle(rec);
    // Before the recording; in the first second (the later channels start
    // within it); channel 0 in its hole, the others still in their first
    // file; every channel in its hole; the second file's start; back into
    // the first file.
    for (int target : {115955, 120000, 120003, 120004, 120005, 120001}) {
        seekAndExpectEveryChannelsPicture(*site, rec, target);
        if (HasFatalFailure())
            return;
    }
}

namespace {

enum class PausedBy {
    PauseButton,         // pause() while playing forward
    PauseButtonReverse,  // pause() while playing in reverse
    ForwardFromReverse,  // the speed control from x-1 up to the pause index
    RewindFromNormal,    // the speed control from x1 down to the pause index
    ShuttleFromFastBack, // the speed control from x-16 straight to the pause index
    ShuttleFromFast,     // the speed control from x8 straight to the pause index
};

struct PauseCase {
    const char *name;
    PausedBy by;
};

} // namespace

class PausedSeekAfter : public ::testing::TestWithParam<std::tuple<PauseCase, int>>
{
};

// However the site was paused, the seek that follows finds it in one state:
// the readers go forward from the key frame before the target and every
// channel shows its picture at the target. (Paused by the speed control,
// the readers used to go on reading backward or hopping: the seek then
// showed no picture, or a key frame after the target.)
TEST_P(PausedSeekAfter, EveryChannelShowsItsPictureAtTheTarget)
{
    const PauseCase how = std::get<0>(GetParam());
    const int target = std::get<1>(GetParam());
    ASSERT_FALSE(staggered().manifest.files.isEmpty());
    Recorder rec;
    SitePtr site = openSite(staggered().path, maskOf(kChannels), rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    const auto playThen = [&](const std::function<void()> &change) {
        const int phase = rec.mark();
        change();
        ASSERT_TRUE(waitFor([&] { return rec.count(-1, phase) >= 1; })) << describeAll(rec);
    };
    switch (how.by) {
    case PausedBy::PauseButton:
        site->pause();
        break;
    case PausedBy::PauseButtonReverse:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { site->playReverse(); }));
        site->pause();
        break;
    case PausedBy::ForwardFromReverse:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(SPEED_INDEX_NORMAL - 2, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::RewindFromNormal:
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::ShuttleFromFastBack:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(3, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::ShuttleFromFast:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(11, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    }
    settle(rec);
    int mode = -1;
    site->getPlayMode(&mode);
    ASSERT_EQ(mode, PLAY_MODE_PAUSE);
    seekAndExpectEveryChannelsPicture(*site, rec, target);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PausedSeekAfter,
    ::testing::Combine(::testing::Values(PauseCase{"PauseButton", PausedBy::PauseButton},
                                         PauseCase{"PauseButtonReverse", PausedBy::PauseButtonReverse},
                                         PauseCase{"ForwardFromReverse", PausedBy::ForwardFromReverse},
                                         PauseCase{"RewindFromNormal", PausedBy::RewindFromNormal},
                                         PauseCase{"ShuttleFromFastBack", PausedBy::ShuttleFromFastBack},
                                         PauseCase{"ShuttleFromFast", PausedBy::ShuttleFromFast}),
                       ::testing::Values(120001, 120002)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "To" + std::to_string(std::get<1>(info.param));
    });
