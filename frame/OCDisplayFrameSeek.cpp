// Seeks of the page's sites and the pictures that were on their way then.

#include "OCDisplayFrame.h"

#include "ISite.h"
#include "SiteRecords.h"

#include <algorithm>

void OCDisplayFrame::seekSite(ISite *site, const QDateTime &when, int isDst)
{
    {
        // Before the seek: what the site hands on while it runs is new.
        std::lock_guard<std::mutex> lock(seekSerialLock);
        ++seekSerials[site];
        const auto places = sitePlaces.find(site);
        if (places != sitePlaces.end())
            places->second.left = places->second.seen;
    }
    // Play meets its stretches anew from there: each is named again on
    // the picture after it.
    toldSkips.erase(site);
    const QDate d = when.date();
    const QTime t = when.time();
    site->seek(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
               isDst < 0 ? when.isDaylightTime() : isDst != 0);
}

// Decode threads and the GUI thread.
quint64 OCDisplayFrame::seekSerialOf(const ISite *site) const
{
    std::lock_guard<std::mutex> lock(seekSerialLock);
    const auto it = seekSerials.find(site);
    return it == seekSerials.end() ? 0 : it->second;
}

// Decode threads.
bool OCDisplayFrame::serialOfPicture(const PUSHVIDEO *video, quint64 &serial)
{
    std::lock_guard<std::mutex> lock(seekSerialLock);
    const auto it = seekSerials.find(video->site);
    serial = it == seekSerials.end() ? 0 : it->second;
    const auto places = sitePlaces.find(video->site);
    if (video->place == 0 || places == sitePlaces.end())
        return true;
    if (video->place <= places->second.left)
        return false;
    places->second.seen = std::max(places->second.seen, video->place);
    return true;
}
