// Switching the tiles of a device between live view and playback: every
// tile showing the old site's channels moves to a site of the other kind
// with the same key (an open one, or a new one opened from the old one's
// record). Recorded files are never switched.

#include "OCDisplayFrame.h"
#include "OCDisplayFrameShared.h"

#include "CDBManager.h"
#include "Configuration.h"
#include "Editions.h"
#include "SiteInfo.h"
#include "TileWords.h"
#include "UiHelpers.h"

#include <QMutexLocker>

using namespace displayframe;

namespace {

// The two rights asked of g_configuration.hasPermission: 2 before startInstantPlayback does
// anything, 1 before returnToLive does.
constexpr int kPermissionPlayback = 2;
constexpr int kPermissionLive = 1;

// Channels count from zero inside and from one on screen. A record numbered 3 and named Gate gives
// "[3-1] Gate : 1." for channel 0, as %3 fills both of its places; a negative number drops the
// bracket.
QString channelTitle(const SITEINFO &info, int channel)
{
    if (info.siteNumber >= 0)
        return QStringLiteral("[%1-%3] %2 : %3.").arg(info.siteNumber).arg(info.siteName).arg(channel + 1);
    return QStringLiteral("%1 : %2.").arg(info.siteName).arg(channel + 1);
}

quint8 streamForSize(IDPWidget *tile)
{
    return tile->isLargerThanMinimum(false) ? 1 : 2;
}

} // namespace

// Finds an open site of the wanted kind by key, else creates and registers one. A new site comes
// back unopened with isNew set, and the caller must reset and open it. On null, isNew is false and
// no tile has been touched, so the caller can simply skip the channel.
ISite *OCDisplayFrame::switchTarget(quint64 key, bool playback, bool &isNew)
{
    isNew = false;
    if (ISite *site = findSite(key, playback ? 1 : 0))
        return site;
    ISite *site = nullptr;
    if (!createSiteForKind(&site, kDeviceSiteKind) || !site)
        return nullptr;
    addLiveSite(site);
    isNew = true;
    return site;
}

// Rebinds every tile slot that shows the old site, in all tiles and not just the clicked one.
// Returns the moved channels as bits: channels 0 and 3 give 1 + 8 = 9. With streams given, it also
// records the stream each moved channel should open in.
quint64 OCDisplayFrame::moveSiteChannels(ISite *from, ISite *to, bool playback, const SITEINFO &fromInfo,
                                         SITEINFO *streams)
{
    quint64 mask = 0;
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        for (int k = 0; k < tile->getChannelCount(); ++k) {
            if (tile->getSite(k) != from)
                continue;
            const int channel = tile->getChannel(k);
            tile->setSite(to, channel, k);
            if (playback) {
                const QRect g = tile->getTileGeometry();
                to->setChannelDisplaySize(1, channel, g.width(), g.height());
            }
            tile->setBottomText(0, tilewords::text(playback ? tilewords::Play : tilewords::Live));
            tile->setTopText(0, channelTitle(fromInfo, channel));
            tile->setPlayback(playback);
            if (!playback)
                tile->setBarColor(QColor(0, 0, 0, 80));
            tile->setNoVideo(true);
            // The tile has already moved at this point; a channel outside 0 to 63 merely gets no
            // bit, since a quint64 cannot be shifted by it.
            if (channel < 0 || channel > 63)
                continue;
            mask |= quint64(1) << channel;
            // When several tiles show one channel, the last of them in widgetList decides its
            // stream.
            if (streams && size_t(channel) < streams->streamType.size())
                streams->streamType[size_t(channel)] = streamForSize(tile);
        }
    }
    return mask;
}

// Goes through the tile's channel slots and takes the whole device along with each live site it
// meets. A move rebinds every slot of that site, so later slots of this tile already point at the
// playback site. True means at least one site moved.
bool OCDisplayFrame::startInstantPlayback(IDPWidget *tile, QDateTime time)
{
    if (!g_configuration.hasPermission(kPermissionPlayback)) {
        ask(g_productName, tr("Access is denied. You do not have permission."), MessageBoxInformation);
        return false;
    }
    // The pointer is looked up in widgetList before it is used, so a tile that has left the page
    // is refused without being dereferenced.
    if (!tile || !widgetList.contains(tile))
        return false;
    bool moved = false;
    for (int index = 0; index < tile->getChannelCount(); ++index) {
        ISite *live = tile->getSite(index);
        const SITEINFO *liveRecord = live ? live->getSiteInfo() : nullptr;
        if (!liveRecord || liveRecord->siteKind != SITE_KIND_LIVE)
            continue;
        const SITEINFO liveInfo = *liveRecord;  // the site may go below
        SITE_DB_ITEM row;
        // The database row and the target site are both obtained before any tile moves; if either
        // is missing, the live view stays as it was.
        if (!readDbSite(liveInfo.siteKey, row))
            continue;
        bool isNew = false;
        ISite *playback = switchTarget(liveInfo.siteKey, true, isNew);
        if (!playback)
            continue;
        SITEINFO info = liveInfo;
        const quint64 mask = moveSiteChannels(live, playback, true, liveInfo, nullptr);
        // Tiles are rebound first, so none in widgetList still shows the live site when its
        // channels close. The whole recorded mask is closed, not just the moved channels.
        live->closeChannels(liveInfo.channelMask);
        if (live->isEmpty())
            releaseSite(live);
        int date = 0, hms = 0;
        timeFields(time, date, hms);
        // A new site takes its start time from the record it is opened with. One that is already
        // open gets just the moved channels added at that time and is then sent there by gotoTime.
        if (isNew) {
            info.siteKind = SITE_KIND_DEVICE_PLAYBACK;
            info.startDate = date;
            info.startTime = hms;
            // A maximised tile plays alone, in the stream its size calls for.
            if (maximizedWidget) {
                // The mask is rebuilt from the maximised tile alone: channels 2 and 5 give 4 + 32
                // = 36, whatever the live site had open.
                info.channelMask = 0;
                for (int k = 0; k < maximizedWidget->getChannelCount(); ++k) {
                    const int channel = maximizedWidget->getChannel(k);
                    if (channel < 0 || channel > 63)
                        continue;
                    info.channelMask |= quint64(1) << channel;
                    if (maximizedWidget->isAutoStreamSelect())
                        info.streamType[size_t(channel)] = streamForSize(maximizedWidget);
                }
            }
            playback->reset(0);
            playback->open(&info);
            playback->setAudioEnabled(audioOn);
            playback->setAudioChannel(0);
        } else {
            const SITEINFO *open = playback->getSiteInfo();
            playback->openChannelsAt(mask, open ? open->openParam : 0, date, hms);
            gotoTime(time);
        }
        for (const CHANNEL_DB_ITEM *c : row.channels)
            if (c && c->seq >= 0 && c->seq < 64)
                playback->setChannelTitle(c->seq, c->select_area.toStdString(), 12, 16);
        moved = true;
    }
    return moved;
}

// The way back, built like startInstantPlayback but without a database row. The stream choices
// gathered during the move go into info, which only a newly created live site is opened with.
bool OCDisplayFrame::returnToLive(IDPWidget *tile)
{
    if (!g_configuration.hasPermission(kPermissionLive)) {
        ask(g_productName, tr("Access is denied. You do not have permission."), MessageBoxInformation);
        return false;
    }
    if (!tile || !widgetList.contains(tile))
        return false;
    bool moved = false;
    for (int index = 0; index < tile->getChannelCount(); ++index) {
        ISite *playback = tile->getSite(index);
        const SITEINFO *record = playback ? playback->getSiteInfo() : nullptr;
        // Only a device's playback goes live; a recording has no live view.
        if (!record || record->siteKind != SITE_KIND_DEVICE_PLAYBACK)
            continue;
        const SITEINFO playbackInfo = *record;
        bool isNew = false;
        ISite *live = switchTarget(playbackInfo.siteKey, false, isNew);
        if (!live)
            continue;
        SITEINFO info = playbackInfo;
        const quint64 mask = moveSiteChannels(playback, live, false, playbackInfo, &info);
        playback->closeChannels(playbackInfo.channelMask);
        if (playback->isEmpty())
            releaseSite(playback);
        if (isNew) {
            info.siteKind = SITE_KIND_LIVE;
            // The playback site may have been opened for a maximised tile only, with a mask such
            // as 36, so the channels of the other moved tiles are added here.
            info.channelMask |= mask;
            info.startDate = info.startTime = 0;
            live->reset(0);
            live->open(&info);
            live->setAudioEnabled(audioOn);
            live->setAudioChannel(0);
            // Storage settings are applied to a new live site only; one that was already open
            // keeps its own.
            live->setLiveStorage(g_configuration.livestoragepath, g_configuration.enableLiveStorage,
                                 g_configuration.liveStorageIFrame);
        } else {
            const SITEINFO *open = live->getSiteInfo();
            live->openChannelsAt(mask, open ? open->openParam : 0, 0, 0);
        }
        moved = true;
    }
    return moved;
}
