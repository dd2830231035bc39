// Texts of the cursor label, the date bands and the tick labels.

#include "ScaleText.h"

#include <gtest/gtest.h>

namespace scale_text_test {

using namespace timeline;

namespace {

// Built in UTC, so the hour stays as given whatever zone the process runs in.
QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(ScaleText, CursorLabelByDateFormatAndLanguage)
{
    const QDateTime t = at(2024, 3, 7, 9, 5, 4);
    // Format 0 reads the same in both languages tried. Format 1 puts the month first: as a bare
    // number without a leading zero in language 1, by name in 0 and 2. Format 2 stands for an
    // unknown format and gives no text.
    struct Case {
        int dateFormat, language;
        const char *text;
    } cases[] = {
        {0, 0, "2024-03-07\r\n09:05:04"},
        {0, 1, "2024-03-07\r\n09:05:04"},
        {1, 1, "3-07-2024\r\n09:05:04"},
        {1, 0, "Mar 07, 2024\r\n09:05:04"},
        {1, 2, "Mar 07, 2024\r\n09:05:04"},
        {2, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cursorTimeText(t, c.dateFormat, c.language), QString::fromLatin1(c.text))
            << c.dateFormat << "/" << c.language;
    // No time, no text (not "0-00-00 -1:-1:-1"), in every format.
    for (const Case &c : cases)
        EXPECT_EQ(cursorTimeText(QDateTime(), c.dateFormat, c.language), QString()) << c.dateFormat << "/" << c.language;
}

TEST(ScaleText, DateBandsByKindAndFormat)
{
    const QDateTime t = at(2024, 3, 7, 9, 5, 4);
    // The kinds 0 to 4 go from year to minute, each adding a finer part. The year alone survives
    // the unknown format 2; the other kinds turn empty. For a month band in format 1, the language
    // decides whether the name stands beside the number.
    struct Case {
        int kind, dateFormat, language;
        const char *text;
    } cases[] = {
        {0, 0, 0, "2024"},         {0, 2, 0, "2024"},
        {1, 0, 0, "2024-03"},      {1, 1, 1, "03-2024"},
        {1, 1, 0, "03(Mar)-2024"}, {2, 0, 0, "2024-03-07"},
        {2, 1, 0, "03-07-2024"},   {3, 0, 0, "2024-03-07, [09H]"},
        {3, 1, 0, "03-07-2024, [09H]"}, {4, 0, 0, "2024-03-07, [09:05]"},
        {4, 1, 1, "03-07-2024, [09:05]"},
        {1, 2, 0, ""}, {2, 2, 0, ""}, {3, 2, 0, ""}, {4, 2, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateBandText(t, c.kind, c.dateFormat, c.language), QString::fromLatin1(c.text))
            << c.kind << "/" << c.dateFormat << "/" << c.language;
}

// A band too narrow for its whole text may show its hour or time alone; a
// year, month or day band has nothing shorter to show.
TEST(ScaleText, DateBandsOfferTheirHourOrTimeAloneAsAShorterText)
{
    const QDateTime t = at(2024, 3, 7, 9, 5, 4);
    // The texts are compared in order, the whole one first and then its bracketed tail. The
    // unknown format 2 expects an empty list: neither an empty string in it nor the time alone.
    struct Case {
        int kind, dateFormat;
        QStringList texts;
    } cases[] = {
        {2, 0, {QStringLiteral("2024-03-07")}},
        {3, 0, {QStringLiteral("2024-03-07, [09H]"), QStringLiteral("[09H]")}},
        {3, 1, {QStringLiteral("03-07-2024, [09H]"), QStringLiteral("[09H]")}},
        {4, 0, {QStringLiteral("2024-03-07, [09:05]"), QStringLiteral("[09:05]")}},
        {4, 2, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateBandTexts(t, c.kind, c.dateFormat, 0), c.texts) << c.kind << "/" << c.dateFormat;
}

TEST(ScaleText, TickLabelsAndTheirOddness)
{
    // At a depth above 0 the level picks the unit, from 5 for seconds to 1 for months. At depth 0
    // the time itself does, by the largest unit that begins there: 9:05:03 is "3s", 9:05:00 is
    // "5m", 10:00:00 is "10H", and midnight on the first of March is "Mar 2024". Oddness follows
    // the number shown, while both month labels expect false although March is month 3.
    struct Case {
        QDateTime time;
        int level, depth;
        const char *text;
        bool odd;
    } cases[] = {
        {at(2024, 3, 7, 9, 5, 3), 5, 1, "3s", true},
        {at(2024, 3, 7, 9, 4, 0), 4, 2, "4m", false},
        {at(2024, 3, 7, 9, 0, 0), 3, 1, "9H", true},
        {at(2024, 3, 7, 0, 0, 0), 2, 1, "7D", true},
        {at(2024, 3, 1, 0, 0, 0), 1, 1, "Mar 2024", false},
        // Major ticks say what their time is.
        {at(2024, 3, 7, 9, 5, 3), 4, 0, "3s", true},
        {at(2024, 3, 7, 9, 5, 0), 3, 0, "5m", true},
        {at(2024, 3, 7, 10, 0, 0), 3, 0, "10H", false},
        {at(2024, 3, 1, 0, 0, 0), 2, 0, "Mar 2024", false},
        {at(2024, 3, 9, 0, 0, 0), 2, 0, "9D", true},
    };
    for (const Case &c : cases) {
        TIMETABLE_TICK tick;
        tick.time = c.time;
        tick.level = c.level;
        tick.depth = c.depth;
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails
        // the check below.
        bool odd = !c.odd;
        // The address of odd is passed because one call yields both results, the text returned and
        // the parity written.
        EXPECT_EQ(tickLabelText(tick, &odd), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(odd, c.odd) << c.text;
    }
}

} // namespace scale_text_test
