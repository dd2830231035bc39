// The rest of the page's commands for the selected tiles: the time table and
// calendar requests, the live/playback sync of a device's tiles, the tile
// shape and the room the main window's bars take. GUI thread only.

#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"

#include "Configuration.h"
#include "Editions.h"
#include "SiteInfo.h"
#include "UiHelpers.h"

#include <QMutexLocker>

namespace {


// Gives -1 for a missing site or record, so callers can compare kinds without null tests.
int kindOf(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    return info ? info->siteKind : -1;
}

} // namespace

// The first argument is ignored. On false, out has not been written.
bool OCDisplayFrame::getSelectedTimeTable(int, TIMETABLEDATA *out)
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || !out)
        return false;
    site->takeTimeTableData(out);
    return true;
}

// True means the request was handed to a selected tile's site; the calendar itself is not returned
// here.
bool OCDisplayFrame::requestMonthCalendar(int yyyymmdd)
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site)
        return false;
    site->requestMonthCalendar(yyyymmdd);
    return true;
}

// Brings the other tiles of the selected tile's device to its kind, live or playback, judging each
// tile by its first channel. It stops at the first tile that differs, because the switch it calls
// moves every tile of that site.
void OCDisplayFrame::syncToSelected()
{
    QMutexLocker lock(&widgetMutex);
    IDPWidget *first = firstSelected();
    ISite *selectedSite = first ? first->getSite(0) : nullptr;
    if (!selectedSite || !selectedSite->getSiteInfo() || !currentWidget())
        return;
    const bool live = kindOf(selectedSite) == SITE_KIND_LIVE;
    QDateTime target = QDateTime::currentDateTime().addSecs(-60);
    // A playback selection without a current time has nothing to sync to; a live one needs no
    // time.
    if (!live && !getCurrentChannelTime(target))
        return;
    const quint64 key = selectedSite->getSiteInfo()->siteKey;
    for (IDPWidget *tile : qAsConst(widgetList)) {
        ISite *site = tile->getSite(0);
        if (tile == first || !site || !site->getSiteInfo() || site->getSiteInfo()->siteKey != key)
            continue;
        // Recorded files are never switched.
        const int kind = kindOf(site);
        if (kind == SITE_KIND_FILE)
            continue;
        if (!live && kind != SITE_KIND_DEVICE_PLAYBACK) {
            // The switch locks widgetMutex again in moveSiteChannels while it is held here, so
            // that mutex has to be recursive.
            startInstantPlayback(tile, target);
            return;
        }
        if (live && kind != SITE_KIND_LIVE) {
            returnToLive(tile);
            return;
        }
    }
}

void OCDisplayFrame::setAspectRatio(double ratio, bool all)
{
    QMutexLocker lock(&widgetMutex);
    aspectRatio = ratio;
    // The ratio is stored for the page in either case, but only a change to all tiles lays the
    // grid out again.
    const QList<IDPWidget *> tiles = all ? widgetList : selectedWidgets;
    for (IDPWidget *tile : tiles)
        tile->setAspectRatio(float(ratio));
    if (all)
        displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
}

// Adds to the caller's values instead of replacing them: 1280 x 720 with a left bar of 200 and a
// bottom bar of 40 becomes 1480 x 760. Hidden bars count as 0.
void OCDisplayFrame::addSideBarSizes(int &width, int &height)
{
    int left = 0, right = 0, bottom = 0;
    barSizes(left, right, bottom);
    width += left + right;
    height += bottom;
}
