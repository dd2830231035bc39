#include "DateHelpers.h"

QDateTime toDateTime(int date, int time)
{
    const QDate d(date / 10000, date % 10000 / 100, date % 100);
    const QTime t(time / 10000, time % 10000 / 100, time % 100, 0);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::LocalTime);
}

int toDateInt(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}
