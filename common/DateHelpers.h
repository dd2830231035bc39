#pragma once
// Dates and times travel as plain ints: yyyymmdd and hhmmss.

#include <QDate>
#include <QDateTime>

// Local date and time of the pair; an invalid QDateTime when the pair names
// no real date or time.
QDateTime toDateTime(int date, int time);

// yyyymmdd of a date.
int toDateInt(const QDate &date);
