#pragma once
// Splitting the file site's times into the fields its queries return; shared
// by the site's control and query files only.

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace sitetime {

inline const boost::posix_time::ptime kNoTime{boost::date_time::not_a_date_time};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

inline Fields split(const boost::posix_time::ptime &t)
{
    Fields f;
    const auto date = t.date();
    const auto clock = t.time_of_day();
    f.year = int(date.year());
    f.month = int(date.month());
    f.day = int(date.day());
    f.hour = int(clock.hours());
    f.minute = int(clock.minutes());
    f.second = int(clock.seconds());
    f.millisecond = int(clock.fractional_seconds() / (boost::posix_time::time_duration::ticks_per_second() / 1000));
    return f;
}

// The range the display frame accepts from a position query.
inline bool plausible(const Fields &f)
{
    return f.year >= 2000 && f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31 && f.hour >= 0
        && f.hour <= 23 && f.minute >= 0 && f.minute <= 60 && f.second >= 0 && f.second <= 60;
}

template <typename T>
inline void put(T *out, T value)
{
    if (out)
        *out = value;
}

inline bool later(const boost::posix_time::ptime &a, const boost::posix_time::ptime &b)
{
    return a > b;
}

} // namespace sitetime
