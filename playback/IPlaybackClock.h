#pragma once
// The site's playback clock as the decode workers see it: a date and time
// that the site advances at the chosen speed, or not-a-time until the first
// paced picture sets it.

#include <boost/date_time/posix_time/posix_time_types.hpp>

class IPlaybackClock
{
public:
    virtual ~IPlaybackClock() = default;

    // Called on decode threads. Neither may take any lock but the clock's
    // own: a worker sets the clock while it holds its queue lock.
    virtual boost::posix_time::ptime getClock() const = 0;
    virtual void setClock(const boost::posix_time::ptime &time) = 0;
    // Sets the clock only while it is unset; false when another worker set
    // it first (two channels starting it at once must not both win).
    virtual bool setClockIfUnset(const boost::posix_time::ptime &time) = 0;
    // Where the clock starts for a picture that would start it at
    // packetStart: the site may start it earlier, where the recording's data
    // at the page's target lie, when another channel's picture came first.
    // Called on a decode thread that holds no lock.
    virtual boost::posix_time::ptime clockStartFor(const boost::posix_time::ptime &packetStart)
    {
        return packetStart;
    }
    // The clock stands at the first picture after a seek until every channel
    // has shown its own: a worker that has shown one waits meanwhile.
    virtual bool isClockHeld() const { return false; }
};
