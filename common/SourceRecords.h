#pragma once
// Device records that both the media sources and the sites name in their
// callbacks. The file source and the file site never fill them; they are
// passed on as they are. Each belongs to its firer and is valid only during
// the call.

#include <QtGlobal>

#include <array>

// A device site's recording dates (file sites never send one).
struct RECDATEINFO
{
    quint64 userData = 0;           // handed back when the session is dropped
    quint64 siteKey = 0;
    std::array<int, 5> values{};    // values[4] is the number of entries
    quint16 *entries = nullptr;     // values[4] entries of 2 bytes
};

// A device site's record table (file sites never send one); receivers pass
// it on without reading it.
struct RECORDTABLEINFO
{
};

// A device site's thumbnail (file sites never send one).
struct SNAPSHOT
{
    quint64 userData = 0;           // handed back when the session is dropped
    quint64 siteKey = 0;
    std::array<int, 5> values{};
    quint8 *bytes = nullptr;        // image bytes
    int length = 0;
};

// A device site's month of recorded minutes: one minute map per channel,
// byte hour * 60 + minute.
struct CALENDARDATA
{
    qint32 value = 0;
    std::array<std::array<quint8, 1440>, 64> minuteMaps{};  // [channel][minute of the day]
};

// A device site's month table: one flag byte per day of the month.
struct TIMETABLEDATA
{
    int value = 0;
    std::array<quint8, 31> dayFlags{};
    int month = 0;                  // yyyymm00
};
