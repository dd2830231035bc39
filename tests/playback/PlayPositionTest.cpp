// The site's play position after a speed change: until a picture is
// presented at the new place, the place play goes on from (whose picture the
// screen still shows), never "no position".

#include "FileSiteTestSupport.h"
#include "SpeedTable.h"

#include <condition_variable>

namespace play_position_test {

using namespace sitetest;
using sitetest::SitePtr;

namespace {

// The site's play position as a time; not-a-time when it gives none.
Time playPosition(ISite &site)
{
    auto *fileSite = dynamic_cast<CSSFFileSite *>(&site);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, unit = 0;
    if (!fileSite || !fileSite->getPlayPosition(&y, &mo, &d, &h, &mi, &s, &ms, &unit))
        return Time(boost::date_time::not_a_date_time);
    return Time(boost::gregorian::date(y, mo, d),
                boost::posix_time::hours(h) + boost::posix_time::minutes(mi) + boost::posix_time::seconds(s)
                    + boost::posix_time::milliseconds(ms));
}

} // namespace

// The decode thread is held inside the picture callback while the speed
// turns from x2 to x1: nothing new can be presented, and the position asked
// then is the one play goes on from, a picture of the recording.
TEST(PlayPosition, AfterASpeedChangeIsThePlaceBeforeAnyNewPicture)
{
    const Folder &f = folder(kH264One);
    Recorder rec;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, released = false;
    rec.onPicture = [&](const Picture &) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!holding)
            return;
        changed.wait(lock, [&] { return released; });
    };
    SitePtr site = openSite(f.path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 4; }));
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + 1, false), 0);
    const int fast = rec.mark();
    ASSERT_TRUE(waitFor([&] { return rec.count(0, fast) >= 1; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = true;
    }
    const int held = rec.mark();
    // The next picture's callback holds the decode thread.
    ASSERT_TRUE(waitFor([&] { return rec.count(0, held) >= 1; }));
    ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL, false), 0);
    const Time at = playPosition(*site);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_FALSE(at.is_not_a_date_time()) << "no play position after the speed change";
    // A unit of the recording: 20 a second from 12:00:00.
    const auto ms = (at - sitetest::at(120000)).total_milliseconds();
    EXPECT_EQ(ms % kFrameMs, 0) << ms;
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, kDurationMs);
    ASSERT_TRUE(waitFor([&] { return rec.count(0, held) >= 4; }));
}

} // namespace play_position_test
