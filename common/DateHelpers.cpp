/*
 * Converts between packed ints and recorded times, with recordedTime as the one place that
 * attaches UTC.
 */
#include "DateHelpers.h"

QDateTime toDateTime(int date, int time)
{
    // 20240315 splits into 2024, 315 / 100 = 3 and 15; time 93005 splits into 9, 30 and 5.
    const QDate d(date / 10000, date % 10000 / 100, date % 100);
    const QTime t(time / 10000, time % 10000 / 100, time % 100, 0);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return recordedTime(d, t);
}

QDateTime recordedTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClockAsRecorded()
{
    const QDateTime now = QDateTime::currentDateTime();
    return recordedTime(now.date(), now.time());
}

int toDateInt(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}
