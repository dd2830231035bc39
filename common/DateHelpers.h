#pragma once
// Dates and times travel as plain ints: yyyymmdd and hhmmss.
//
// Recorded times carry no zone: a recording states its wall-clock time, and
// it is shown, sought and drawn as stated whatever the machine's zone (as a
// local time it would lose the hour the clocks skip and fold the hour they
// repeat). They are QDateTimes in UTC holding the recording's own fields, so
// that they compare, subtract and add in plain seconds.

#include <QDate>
#include <QDateTime>

// The recorded time of the pair; an invalid QDateTime when the pair names
// no real date or time.
QDateTime toDateTime(int date, int time);

// A recorded time of a date and a time of day.
QDateTime recordedTime(const QDate &date, const QTime &time);

// The machine's wall clock as a recorded time, where it stands in for one.
QDateTime wallClockAsRecorded();

// yyyymmdd of a date.
int toDateInt(const QDate &date);
