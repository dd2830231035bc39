// The delivery loop keeps its order between deliveries instead of walking
// every channel for each unit. Every unit it hands out must be the one the
// walk of all channels (pickNextChannel) picks at that moment: with many
// channels tied on every time, while the receiver holds, releases and
// removes channels from its callback, forward and in reverse.

#include "MediaSourceTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

namespace delivery_order_test {
using namespace mstest;

namespace {

constexpr int CHANNELS = 24;

// Two thirds of the channels at 10 fps tie on every unit; the rest at
// 15 fps tie with them every other unit of theirs.
bool writeTiedFolder(const QString &dir, recgen::Manifest &m)
{
    av_log_set_level(AV_LOG_ERROR);
    const QTime start(12, 0, 0);
    for (int c = 0; c < CHANNELS; ++c) {
        const recgen::FileSpec spec = smallSpec(c, c % 3 == 2 ? 15 : 10, 2000, start);
        if (!writeBackupFile(QDir(dir).filePath(backupName(c, start)), spec, m))
            return false;
    }
    return true;
}

// Every delivery against the walk's pick; from the callback, every few
// units, holds or releases a channel (and once removes one) when churn is on.
struct Checker {
    MediaSource_SSFFile *source = nullptr;
    bool reverse = false;
    bool churn = false;
    std::atomic<bool> stopChurn{false};
    std::atomic<int> checked{0};
    std::atomic<int> mismatches{0};
    std::mt19937 random{20240131};
    quint64 held = 0;   // loop thread only, until stopChurn
    int removed = -1;

    void onVideo(const READVSTREAM &p)
    {
        const int walk = reverse ? source->pickNextChannelReverse() : source->pickNextChannel();
        ++checked;
        if (walk != p.channel && mismatches++ < 5)
            ADD_FAILURE() << "delivered ch" << p.channel << " where the walk picks ch" << walk << " (unit "
                          << checked << ")";
        if (!churn || stopChurn)
            return;
        if (checked == 60 && removed < 0) {
            removed = 5;
            source->removeChannels(quint64(1) << removed);
        }
        if (random() % 3 == 0) {
            const int c = int(random() % CHANNELS);
            const quint64 bit = quint64(1) << c;
            held ^= bit;
            source->setChannelReady(c, !(held & bit));
        }
    }
};

std::vector<Unit> withoutChannel(std::vector<Unit> units, int channel)
{
    units.erase(std::remove_if(units.begin(), units.end(), [&](const Unit &u) { return u.channel == channel; }),
                units.end());
    return units;
}

std::vector<Unit> sortedByTimeAndChannel(std::vector<Unit> units)
{
    sortForward(units);
    return units;
}

// A source over the tied folder, every delivery checked.
class DeliveryOrder : public ::testing::Test
{
protected:
    // Opens the folder and waits for the loop to go idle; with churn the
    // callback holds, releases and removes channels from the first unit on.
    void openTied(bool churn)
    {
        ASSERT_TRUE(writeTiedFolder(dir.path(), m));
        source = makeSource();
        check.source = source.get();
        check.churn = churn;
        rec.onVideo = [this](const READVSTREAM &p) { check.onVideo(p); };
        info = rec.info(dir.path());
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
    }
    // Held channels keep the loop idle before the end: with the churn off,
    // releases them all and waits for every channel's end.
    void releaseAllAndFinish()
    {
        check.stopChurn = true;
        for (int c = 0; c < CHANNELS; ++c)
            source->setChannelReady(c, true);
        ASSERT_TRUE(waitFor([&] { return source->isIdle() && source->allChannelsFinished(); }));
    }

    QTemporaryDir dir;
    recgen::Manifest m;
    Recorder rec;
    MEDIASOURCEINFO info;
    Checker check;
    SourcePtr source;   // last: closed before the rest goes
};

} // namespace

TEST_F(DeliveryOrder, ForwardEveryUnitIsTheWalksPickAndTheWholeRunIsTimeOrderTiesToTheLowerChannel)
{
    ASSERT_NO_FATAL_FAILURE(openTied(false));
    EXPECT_EQ(check.mismatches, 0);
    EXPECT_EQ(rec.units(), sortedByTimeAndChannel(manifestUnits(m)));
}

TEST_F(DeliveryOrder, ForwardWithChannelsHeldReleasedAndRemovedFromTheCallback)
{
    ASSERT_NO_FATAL_FAILURE(openTied(true));
    ASSERT_NO_FATAL_FAILURE(releaseAllAndFinish());

    EXPECT_GT(check.checked, 200);
    EXPECT_EQ(check.mismatches, 0);
    ASSERT_EQ(check.removed, 5);
    // Each unit of the channels still there exactly once; the removed one
    // delivered only up to its removal.
    const std::vector<Unit> got = rec.units();
    EXPECT_LE(got.size() - withoutChannel(got, check.removed).size(), 10u);
    EXPECT_EQ(sortedByTimeAndChannel(withoutChannel(got, check.removed)),
              sortedByTimeAndChannel(withoutChannel(manifestUnits(m), check.removed)));
}

TEST_F(DeliveryOrder, ReverseEveryKeyFrameIsTheWalksPickWhileChannelsAreHeldAndReleased)
{
    ASSERT_NO_FATAL_FAILURE(openTied(false));

    // From the end backwards: the key frames, latest first.
    source->pause();
    rec.clear();
    check.checked = 0;
    check.reverse = true;
    check.churn = true;
    source->playReverse(0, 2024, 1, 31, 12, 0, 2);
    ASSERT_TRUE(waitFor([&] { return source->isIdle(); }));
    ASSERT_NO_FATAL_FAILURE(releaseAllAndFinish());

    EXPECT_GT(check.checked, CHANNELS);
    EXPECT_EQ(check.mismatches, 0);
}

} // namespace delivery_order_test
