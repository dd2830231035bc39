#include <gtest/gtest.h>

#include "DateHelpers.h"
#include "TestSupport.h"

namespace date_helpers_test {

struct DateCase {
    int date;
    int time;
    bool valid;
    int year, month, day, hour, minute, second;
};

TEST(DateHelpers, ToDateTimeTable)
{
    const DateCase cases[] = {
        {20240229, 235959, true, 2024, 2, 29, 23, 59, 59},  // leap day
        {20230229, 0, false, 0, 0, 0, 0, 0, 0},             // no leap day in 2023
        {20000229, 120000, true, 2000, 2, 29, 12, 0, 0},    // 400-year rule
        {19000229, 0, false, 0, 0, 0, 0, 0, 0},             // 100-year rule
        {20241231, 0, true, 2024, 12, 31, 0, 0, 0},
        {20241301, 0, false, 0, 0, 0, 0, 0, 0},             // month 13
        {20240400, 0, false, 0, 0, 0, 0, 0, 0},             // day 0
        {20240431, 0, false, 0, 0, 0, 0, 0, 0},             // April has 30 days
        {20240101, 240000, false, 0, 0, 0, 0, 0, 0},        // hour 24
        {20240101, 6000, false, 0, 0, 0, 0, 0, 0},          // minute 60
        {20240101, 61, false, 0, 0, 0, 0, 0, 0},            // second 61
        {0, 0, false, 0, 0, 0, 0, 0, 0},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.time);
        const QDateTime dt = toDateTime(c.date, c.time);
        ASSERT_EQ(dt.isValid(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(dt.date(), QDate(c.year, c.month, c.day));
        EXPECT_EQ(dt.time(), QTime(c.hour, c.minute, c.second));
        EXPECT_EQ(dt.timeSpec(), Qt::UTC); // zone-free: the fields as stated
    }
}

TEST(DateHelpers, ToDateIntRoundTrips)
{
    EXPECT_EQ(toDateInt(QDate(2024, 3, 5)), 20240305);
    EXPECT_EQ(toDateInt(QDate(1999, 12, 31)), 19991231);
    for (QDate d(2023, 12, 25); d < QDate(2024, 3, 5); d = d.addDays(1))
        EXPECT_EQ(toDateTime(toDateInt(d), 0).date(), d);
}

// A recorded time is the wall-clock time the recording states, whatever the
// machine's zone: the hour the zone's clocks skip exists, the hour they
// repeat exists once, and times in between are plain seconds apart.
TEST(DateHelpers, RecordedTimesKeepTheirFieldsInEveryZone)
{
    struct Span {
        int date, from, to;
        qint64 seconds;
    } spans[] = {
        {20240331, 15900, 20100, 120},   // Europe: 01:59 to 02:01 on the spring-forward night
        {20240331, 13000, 33000, 7200},  // across the skipped hour
        {20241027, 23000, 33000, 3600},  // Europe: the repeated hour counts once
        {20241027, 15959, 20000, 1},
        {20240908, 0, 10000, 3600},      // Santiago: midnight is skipped
        {20241006, 20000, 23000, 1800},  // Lord Howe: a half-hour change
    };
    for (const char *zone : {"Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "UTC"}) {
        testsupport::ProcessTimeZone tz(zone);
        for (const Span &s : spans) {
            SCOPED_TRACE(testing::Message() << zone << " " << s.date << " " << s.from << ".." << s.to);
            const QDateTime a = toDateTime(s.date, s.from);
            const QDateTime b = toDateTime(s.date, s.to);
            ASSERT_TRUE(a.isValid());
            ASSERT_TRUE(b.isValid());
            EXPECT_EQ(b.time(), QTime(s.to / 10000, s.to / 100 % 100, s.to % 100));
            EXPECT_EQ(a.secsTo(b), s.seconds);
            EXPECT_EQ(a.addSecs(s.seconds), b);
            EXPECT_EQ(a.addSecs(s.seconds).time(), b.time());
            EXPECT_EQ(recordedTime(a.date(), a.time()), a);
        }
    }
}

} // namespace date_helpers_test
