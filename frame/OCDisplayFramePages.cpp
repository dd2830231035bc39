// A page among pages: the tiles of a hidden page are suspended (they stop
// painting and their channels stop being shown), those of the shown page
// resume; and the mode text that tells a still picture from a playing one.
// GUI thread only.

#include "OCDisplayFrame.h"

#include "ISite.h"
#include "SiteInfo.h"

void OCDisplayFrame::suspendOtherWidgets(bool suspend, IDPWidget *spare)
{
    QMutexLocker lock(&widgetMutex);
    if (!suspend) {
        for (IDPWidget *tile : qAsConst(widgetList)) {
            if (!tile->isMaximized())
                continue;
            // A maximised tile covers the page: it alone comes back.
            tile->setSuspended(false);
            for (int entry = 0; entry < tile->getChannelCount(); ++entry)
                if (ISite *site = tile->getSite(entry))
                    site->setChannelHidden(tile->getChannel(entry), false);
            return;
        }
    }
    ISite *spareSite = spare ? spare->getSite(0) : nullptr;
    for (IDPWidget *tile : qAsConst(widgetList)) {
        if (tile == spare || (!suspend && !tile->isDisplayed()))
            continue;
        tile->setSuspended(suspend);
        if (!suspend)
            tile->setNoVideo(true);
        for (int entry = 0; entry < tile->getChannelCount(); ++entry) {
            ISite *site = tile->getSite(entry);
            if (!site)
                continue;
            const int channel = tile->getChannel(entry);
            // The spare tile's own channel stays shown.
            if (suspend && site == spareSite && spare->getChannel(0) == channel)
                continue;
            // Recorded-file sites keep their channels open; hidden ones only
            // stop being decoded for the screen.
            site->setChannelHidden(channel, suspend);
        }
    }
}

void OCDisplayFrame::restorePopupWidgets()
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList))
        if (tile->isPoppedUp())
            tile->animatePopup(false, QRect());
}

QString OCDisplayFrame::modeText(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return QString();
    const bool recorded = info->siteKind == SITE_KIND_DEVICE_PLAYBACK || info->siteKind == SITE_KIND_FILE;
    if (!recorded)
        return QStringLiteral("LIVE");
    int mode = PLAY_MODE_FORWARD;
    site->getPlayMode(&mode);
    const bool still = mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD;
    return still ? QStringLiteral("PAUSE") : QStringLiteral("PLAY");
}

void OCDisplayFrame::refreshModeText(ISite *site)
{
    if (!site)
        return;
    const QString text = modeText(site);
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        if (tile->getSite(0) != site)
            continue;
        tile->setBottomText(0, text);
        tile->setPlayButtonState(text != QStringLiteral("PAUSE"));
    }
}
