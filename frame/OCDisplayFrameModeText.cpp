// The mode text that tells a still picture from a playing one.
// GUI thread only.

#include "OCDisplayFrame.h"

#include "ISite.h"
#include "SiteInfo.h"
#include "TileWords.h"

QString OCDisplayFrame::modeText(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return QString();
    const bool recorded = info->siteKind == SITE_KIND_DEVICE_PLAYBACK || info->siteKind == SITE_KIND_FILE;
    if (!recorded)
        return tilewords::text(tilewords::Live);
    int mode = PLAY_MODE_FORWARD;
    site->getPlayMode(&mode);
    const bool still = mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
    return tilewords::text(still ? tilewords::Pause : tilewords::Play);
}

void OCDisplayFrame::refreshModeText(ISite *site)
{
    if (!site)
        return;
    const QString text = modeText(site);
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        if (tile->getSite(0) != site || withoutRecordings(site, tile->getChannel(0)))
            continue;
        // A notice that lasts says more than the mode: it stays. So does
        // "No Data" of a channel past its data: its stale picture does not
        // play; its next picture brings the mode text back.
        const auto notice = tileNotices.find(tile);
        const bool standing = tile->getBottomText(0) == tilewords::text(tilewords::NoData);
        if ((notice == tileNotices.end() || !notice->second.lasts(now())) && !standing)
            tile->setBottomText(0, text);
        tile->setPlayButtonState(text != tilewords::text(tilewords::Pause));
    }
}
