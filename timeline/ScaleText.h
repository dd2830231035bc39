#pragma once
// Texts of the timeline: the cursor's time label, the date bands and the
// tick labels. The units of the numbers (10H, 1m, 40s) follow the interface
// language. Month names and dates are always written the English (United
// States) way, whatever the interface language.

#include "TimelineTick.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace timeline {

// Time label of the play cursor for DATE_FORMAT and LANGUAGE; empty for an
// unknown date format or an invalid time.
QString cursorTimeText(const QDateTime &t, int dateFormat, int language);

// Text of a date band; kind 0 year, 1 month, 2 day, 3 hour, 4 minute.
QString dateBandText(const QDateTime &t, int kind, int dateFormat, int language);

// The texts a date band may show, longest first: the whole text and, for an
// hour or a minute band, its hour or time alone ("[10H]") for a band with
// too little room for the date.
QStringList dateBandTexts(const QDateTime &t, int kind, int dateFormat, int language);

// Label of a tick; `odd` tells whether the number it shows is odd (a month
// label never is).
QString tickLabelText(const TIMETABLE_TICK &tick, bool *odd);

} // namespace timeline
