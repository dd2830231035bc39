// The file site driven as fast as the window's buttons are pressed: the
// speed shuttle stepped down through pause into reverse without waiting, and
// steps back pressed as soon as the previous step's picture shows.

#include "FileSiteTestSupport.h"

#include "MediaSourceCodes.h"

#include <vector>

namespace quick_controls_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// Long enough to play forward a while and still have seconds to run back.
constexpr int kLongMs = 16000;

const Folder &longFolder()
{
    static std::shared_ptr<Folder> made = makeFolder(4, recgen::VideoCodec::H264, kGop, kLongMs);
    return *made;
}

Time latestOf(Recorder &rec, int channel)
{
    Time latest(boost::date_time::not_a_date_time);
    for (const Picture &p : rec.pictures(channel))
        if (latest.is_not_a_date_time() || p.time > latest)
            latest = p.time;
    return latest;
}

} // namespace

struct ShuttleCase {
    const char *name;
    // The speed the shuttle starts from, after x1 play.
    int fastIndex;
};

std::ostream &operator<<(std::ostream &os, const ShuttleCase &c)
{
    return os << c.name;
}

class SpeedShuttleIntoReverse : public ::testing::TestWithParam<ShuttleCase>
{
};

// From x1 or after a fast-forward, pressing "slower" down to x-4 without
// waiting between presses: every channel's pictures run back from where
// they were.
TEST_P(SpeedShuttleIntoReverse, EveryChannelRunsBack)
{
    const ShuttleCase c = GetParam();
    const Folder &recording = longFolder();
    const int channels = 4;
    Recorder rec;
    SitePtr site = openSite(recording.path, maskOf(channels), rec, kDate, 120000);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 10; }));
    for (int index = SPEED_INDEX_NORMAL + 1; index <= c.fastIndex; ++index)
        ASSERT_EQ(site->setSpeed(index, false), 0);
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < channels; ++ch) {
            const Time latest = latestOf(rec, ch);
            if (latest.is_not_a_date_time() || latest < at(120007))
                return false;
        }
        return true;
    })) << describe(rec.pictures(0));

    std::vector<Time> before(channels);
    // Down to x-4: x1 (from a fast speed), x0, x-1, x-2, x-4.
    for (int index = c.fastIndex - 1; index >= SPEED_INDEX_NORMAL - 4; --index)
        EXPECT_NE(site->setSpeed(index, false), -2) << index;
    int speed = 0;
    site->getSpeedIndex(&speed);
    EXPECT_EQ(speed, SPEED_INDEX_NORMAL - 4);
    const int phase = rec.mark();
    for (int ch = 0; ch < channels; ++ch)
        before[size_t(ch)] = latestOf(rec, ch);

    // Three seconds back on every channel, starting from where it was and
    // running back all the way.
    const bool back = waitFor([&] {
        for (int ch = 0; ch < channels; ++ch) {
            const std::vector<Picture> shown = rec.pictures(ch, phase);
            if (shown.empty() || shown.back().time > before[size_t(ch)] - boost::posix_time::seconds(3))
                return false;
        }
        return true;
    });
    EXPECT_TRUE(back);
    for (int ch = 0; ch < channels; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> shown = rec.pictures(ch, phase);
        SCOPED_TRACE("from " + boost::posix_time::to_simple_string(before[size_t(ch)]) + ": " + describe(shown));
        ASSERT_FALSE(shown.empty());
        EXPECT_LE(shown.front().time, before[size_t(ch)]);
        EXPECT_LE(msBetween(before[size_t(ch)], shown.front().time), 1000);
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_LT(shown[i].time, shown[i - 1].time) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(From, SpeedShuttleIntoReverse,
                         ::testing::Values(ShuttleCase{"Normal", SPEED_INDEX_NORMAL},
                                           ShuttleCase{"X2", SPEED_INDEX_NORMAL + 1},
                                           ShuttleCase{"X4", SPEED_INDEX_NORMAL + 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- quick steps back

class QuickStepsBack : public ::testing::TestWithParam<FolderKind>
{
};

// Paused, each step back pressed the moment the previous step's picture is
// there moves every channel one key frame back. The screen takes its time
// with each picture, as a tile that converts and paints it does.
TEST_P(QuickStepsBack, EachStepMovesOneBack)
{
    const FolderKind kind = GetParam();
    Recorder rec;
    rec.onPicture = [](const Picture &) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch)
            if (rec.count(ch) < 60)
                return false;
        return true;
    }));
    site->pause();
    settle(rec);
    std::vector<Time> last(size_t(kind.channels));
    for (int ch = 0; ch < kind.channels; ++ch)
        last[size_t(ch)] = rec.pictures(ch).back().time;
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const int phase = rec.mark();
        site->stepBackward();
        ASSERT_TRUE(waitFor([&] {
            for (int ch = 0; ch < kind.channels; ++ch)
                if (rec.count(ch, phase) < 1)
                    return false;
            return true;
        }, 5)) << "unanswered step: " << describe(rec.pictures(-1, phase));
        for (int ch = 0; ch < kind.channels; ++ch) {
            const Time shown = rec.pictures(ch, phase).front().time;
            const Time key = last[size_t(ch)] - boost::posix_time::milliseconds(1);
            const qint64 gopMs = kGopMs;
            const qint64 ms = msBetween(key, at(120000));
            EXPECT_EQ(shown, at(120000) + boost::posix_time::milliseconds(ms - ms % gopMs)) << "channel " << ch;
            last[size_t(ch)] = shown;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, QuickStepsBack, ::testing::Values(kH264One, kH264Four),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace quick_controls_test
