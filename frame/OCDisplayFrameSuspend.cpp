// Selection clearing and the suspension of the tiles a page does not show,
// used by the screen modes and page turns. GUI thread only.

#include "OCDisplayFrame.h"

#include "ISite.h"

#include <QMutexLocker>

namespace {

bool showsChannel(IDPWidget *tile, ISite *site, int channel)
{
    for (int i = 0; tile && i < tile->getChannelCount(); ++i)
        if (tile->getSite(i) == site && tile->getChannel(i) == channel)
            return true;
    return false;
}

quint64 channelBit(int channel)
{
    return channel >= 0 && channel < 64 ? quint64(1) << channel : 0;
}

// Where the spare's site plays: its channel's time, else the site's play
// time, else its seek time. False when none answers.
bool resumeTime(ISite *site, int channel, int &date, int &time)
{
    int f[6] = {};
    if (!site->getChannelPlayTime(channel, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5])
        && !site->getPlayTime(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5])
        && !site->getSeekTime(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]))
        return false;
    date = f[0] * 10000 + f[1] * 100 + f[2];
    time = f[3] * 10000 + f[4] * 100 + f[5];
    return true;
}

} // namespace

void OCDisplayFrame::deselectAllWidgets()
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->setSelected(false);
    selectedWidgets.clear();
    for (IDPWidget *tile : qAsConst(widgetList))
        if (tile->isPoppedUp())
            tile->animatePopup(false, QRect());
}

void OCDisplayFrame::suspendOtherWidgets(bool suspend, IDPWidget *spare)
{
    QMutexLocker lock(&widgetMutex);
    if (!suspend) {
        // A maximised tile alone comes back; the others stay behind it.
        for (IDPWidget *tile : qAsConst(widgetList)) {
            if (!tile->isMaximized())
                continue;
            tile->setSuspended(false);
            for (int i = 0; i < tile->getChannelCount(); ++i)
                if (ISite *site = tile->getSite(i))
                    site->setChannelHidden(tile->getChannel(i), false);
            return;
        }
    }
    ISite *spareSite = spare ? spare->getSite(0) : nullptr;
    quint64 closeMask = 0, reopenMask = 0;
    int date = 0, time = 0;
    for (IDPWidget *tile : qAsConst(widgetList)) {
        if (tile == spare || (!suspend && !tile->isDisplayed()))
            continue;
        tile->setSuspended(suspend);
        if (!suspend)
            tile->setNoVideo(true);
        for (int i = 0; i < tile->getChannelCount(); ++i) {
            ISite *site = tile->getSite(i);
            if (!site)
                continue;
            const int channel = tile->getChannel(i);
            if (suspend && site == spareSite && showsChannel(spare, spareSite, channel))
                continue;
            site->setChannelHidden(channel, suspend);
            if (!tile->isPlayback() || site != spareSite)
                continue;
            if (suspend)
                closeMask |= channelBit(channel);
            else if (resumeTime(site, spare->getChannel(0), date, time))
                reopenMask |= channelBit(channel);
        }
    }
    // Recorded-file sites keep every channel open; their hidden tiles only
    // stop painting.
    if (!spareSite || spareSite->siteType == SITE_TYPE_FILE)
        return;
    if (closeMask)
        spareSite->closeChannels(closeMask);
    if (reopenMask)
        spareSite->openChannelsAt(reopenMask, 0, date, time);
}
