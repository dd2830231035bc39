// Seeks of the page's sites and the pictures that were on their way then.

#include "OCDisplayFrame.h"

#include "ISite.h"
#include "SiteRecords.h"
#include "SpeedTable.h"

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

void OCDisplayFrame::leavePicturesOnTheirWay(ISite *site, int speedIndex)
{
    // Among the reverse speeds, or among the fast ones, play goes on as it
    // was; any other change goes on from the picture the tile shows, and
    // what the site handed on before it and is still on its way here would
    // be painted after it, out of turn.
    int from = SPEED_INDEX_NORMAL;
    site->getSpeedIndex(&from);
    const bool bothReverse = from < SPEED_INDEX_PAUSE && speedIndex < SPEED_INDEX_PAUSE;
    const bool bothFast = from > SPEED_INDEX_NORMAL && speedIndex > SPEED_INDEX_NORMAL;
    if (from == speedIndex || bothReverse || bothFast)
        return;
    // A picture a tile holds for its next tick is painted then whatever
    // comes: taken now, it is the one the change goes on from.
    for (IDPWidget *tile : qAsConst(widgetList))
        if (tile->getSite(0) == site && !tile->isSuspended())
            tile->tick();
    std::lock_guard<std::mutex> lock(seekSerialLock);
    ++seekSerials[site];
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
