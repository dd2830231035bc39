// Playback commands and time queries of the page: the main window's play bar,
// clock and timeline reach the sites behind the selected tiles through here.
// GUI thread only.

#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"

#include "DateHelpers.h"
#include "Editions.h"
#include "SiteCache.h"
#include "ISite.h"
#include "SiteInfo.h"

#include <QStandardPaths>

namespace {

// The kind of the record the site was opened with; -1 when it has none.
int siteKindOf(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    return info ? info->siteKind : -1;
}

bool isLive(ISite *site) { return siteKindOf(site) == SITE_KIND_LIVE; }

// Six fields from a site (year, month, day, hour, minute, second), as a
// recorded time; invalid when they name no time.
QDateTime fromFields(const int f[6])
{
    return recordedTime(QDate(f[0], f[1], f[2]), QTime(f[3], f[4], f[5]));
}

// Outputs are written only with a real time.
bool store(const QDateTime &when, QDateTime &out)
{
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

// The colour the tile turns into its own playback colour.
const QColor kPlainBar(0, 0, 0, 80);

} // namespace

ISite *OCDisplayFrame::firstSelectedSite() const
{
    IDPWidget *tile = firstSelected();
    return tile ? tile->getSite(0) : nullptr;
}

IDPWidget *OCDisplayFrame::currentWidget() const
{
    QMutexLocker lock(&widgetMutex);
    if (!selectedWidgets.isEmpty())
        return currentTile ? currentTile : selectedWidgets.first();
    return widgetList.isEmpty() ? nullptr : widgetList.first();
}

void OCDisplayFrame::fillCurrentTile()
{
    if (!currentTile)
        currentTile = firstSelected() ? firstSelected() : (widgetList.isEmpty() ? nullptr : widgetList.first());
}

// ---- Queries of the first selected tile ----

bool OCDisplayFrame::getSelectedChannel(int &channel)
{
    QMutexLocker lock(&widgetMutex);
    IDPWidget *tile = firstSelected();
    if (!tile)
        return false;
    channel = tile->getChannel(0);
    return true;
}

const SITEINFO *OCDisplayFrame::firstSelectedInfo() const
{
    ISite *site = firstSelectedSite();
    return site ? site->getSiteInfo() : nullptr;
}

bool OCDisplayFrame::getSelectedSiteId(qulonglong &id)
{
    QMutexLocker lock(&widgetMutex);
    const SITEINFO *info = firstSelectedInfo();
    if (!info)
        return false;
    id = info->siteKey;
    return true;
}

int OCDisplayFrame::getSelectedSiteKind()
{
    QMutexLocker lock(&widgetMutex);
    switch (siteKindOf(firstSelectedSite())) {
    case SITE_KIND_DEVICE_PLAYBACK:
        return 1;
    case SITE_KIND_FILE:
        return 2;
    default:
        return 0;
    }
}

bool OCDisplayFrame::getSelectedFilePath(QString &path)
{
    QMutexLocker lock(&widgetMutex);
    const SITEINFO *info = firstSelectedInfo();
    if (!info)
        return false;
    path = info->siteAddress;
    return true;
}

bool OCDisplayFrame::isSelectedSitePaused()
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return false;
    // At the end of the data nothing plays whatever the mode: a press of the
    // play button plays again, so it shows play.
    if (firstSelected()->isEndOfData())
        return true;
    int mode = PLAY_MODE_FORWARD;
    site->getPlayMode(&mode);
    // Played forward to the last unit of every channel: the tiles say
    // "No Data" before any end event reaches them. The readers finish a few
    // seconds ahead of play, so the clock must have come to the end too.
    if (mode == PLAY_MODE_FORWARD && site->allChannelsFinished()) {
        int endDate = 0, endTime = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        if (site->getRecordEndTime(&endDate, &endTime) && site->getPlayTime(&y, &mo, &d, &h, &mi, &sec)) {
            const int playDate = y * 10000 + mo * 100 + d, playTime = h * 10000 + mi * 100 + sec;
            if (playDate > endDate || (playDate == endDate && playTime >= endTime))
                return true;
        }
    }
    return mode == PLAY_MODE_STEP_FORWARD || mode == PLAY_MODE_STEP_BACKWARD || mode == PLAY_MODE_PAUSE;
}

bool OCDisplayFrame::getPlaySpeed(int &speed)
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return false;
    int index = SPEED_INDEX_NORMAL;
    site->getSpeedIndex(&index);
    speed = index;
    // Every tile of the site keeps the colour of the site's speed.
    for (IDPWidget *tile : qAsConst(widgetList))
        if (tile->getSite(0) == site)
            setPlaySpeedColor(tile, index);
    return true;
}

// A file site knows its recorded range; a device's range comes from the
// site cache. An unanswered or impossible range gives false, so nothing is
// sought to a made-up time.
bool OCDisplayFrame::readRecordEdge(QDateTime &out, bool last)
{
    ISite *site = firstSelectedSite();
    if (!site || !site->getSiteInfo())
        return false;
    // A range the site does not know (or names no real time) leaves out as
    // it was: the caller's time stands in for it.
    QDateTime edge;
    if (siteKindOf(site) != SITE_KIND_FILE) {
        sitecache::readRange(QStandardPaths::writableLocation(QStandardPaths::HomeLocation), g_productFolder,
                             site->getSiteInfo()->mac, last, edge);
    } else {
        int date = 0, time = 0;
        if (last ? site->getRecordEndTime(&date, &time) : site->getRecordStartTime(&date, &time))
            edge = toDateTime(date, time);
    }
    store(edge, out);
    return true;
}

bool OCDisplayFrame::getFirstRecordTime(QDateTime &out) { return readRecordEdge(out, false); }
bool OCDisplayFrame::getLastRecordTime(QDateTime &out) { return readRecordEdge(out, true); }

// ---- Commands ----

void OCDisplayFrame::commandFirstSelected(void (ISite::*command)())
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return;
    (site->*command)();
    firstSelected()->setBarColor(kPlainBar);
    refreshModeText(site);
}

void OCDisplayFrame::stepBackwardSelected() { commandFirstSelected(&ISite::stepBackward); }

void OCDisplayFrame::stepForwardSelected() { commandFirstSelected(&ISite::stepForward); }

void OCDisplayFrame::pauseSelected() { commandFirstSelected(&ISite::pause); }

void OCDisplayFrame::resumeSelected() { commandFirstSelected(&ISite::resume); }

void OCDisplayFrame::setSelectedPlaySpeed(int speedIndex, bool skipPlay)
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(selectedWidgets)) {
        ISite *site = tile->getSite(0);
        if (!site || isLive(site))
            continue;
        leavePicturesOnTheirWay(site, speedIndex);
        site->setSpeed(speedIndex, skipPlay);
        setPlaySpeedColor(tile, speedIndex);
        refreshModeText(site);
    }
}

QColor OCDisplayFrame::speedColor(int speedIndex)
{
    static const QColor table[] = {
        QColor(10, 10, 250, 220),  QColor(10, 10, 220, 200), QColor(20, 20, 200, 180), QColor(30, 30, 180, 180),
        QColor(40, 40, 160, 160),  QColor(50, 50, 140, 120), QColor(50, 50, 120, 100), kPlainBar,
        kPlainBar,                 QColor(140, 50, 50, 160), QColor(160, 50, 50, 180), QColor(180, 40, 40, 200),
        QColor(200, 30, 30, 200),  QColor(220, 20, 20, 230), QColor(240, 10, 10, 230), QColor(240, 10, 10, 230),
    };
    if (speedIndex < 0 || speedIndex >= int(sizeof(table) / sizeof(table[0])))
        return kPlainBar;
    return table[speedIndex];
}

void OCDisplayFrame::setPlaySpeedColor(IDPWidget *tile, int speedIndex)
{
    if (tile)
        tile->setBarColor(speedColor(speedIndex));
}

bool OCDisplayFrame::gotoRecordEdge(QDateTime &out, bool last)
{
    QMutexLocker lock(&widgetMutex);
    // Every selected site goes to the range edge of the first selected tile;
    // without a range the first edge is the time given, the last one now.
    QDateTime target = out;
    bool known = false;
    for (IDPWidget *tile : qAsConst(selectedWidgets)) {
        ISite *site = tile->getSite(0);
        if (!site)
            continue;
        if (isLive(site))
            return false;
        if (!known) {
            if (last)
                target = wallClockAsRecorded();
            if (!readRecordEdge(target, last))
                return false;
            // No time at all: nothing to go to.
            if (!target.isValid())
                return false;
            known = true;
        }
        // Blank first, as any seek: a channel whose pictures end before the
        // target gets none while the site plays on, and would keep the one
        // of the place it left.
        blankTilesOf(site);
        seekSite(site, target);
    }
    out = target;
    return true;
}

bool OCDisplayFrame::gotoFirstRecord(QDateTime &out) { return gotoRecordEdge(out, false); }
bool OCDisplayFrame::gotoLastRecord(QDateTime &out) { return gotoRecordEdge(out, true); }

void OCDisplayFrame::gotoTime(QDateTime time, ISite *only)
{
    if (!time.isValid())
        return;
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(selectedWidgets)) {
        ISite *site = tile->getSite(0);
        if (!tile->isPlayback() || !site)
            continue;
        if (only && site != only)
            continue;
        blankTilesOf(site);
        seekSite(site, time);
    }
}

void OCDisplayFrame::blankTilesOf(ISite *site)
{
    // Blank until the new time's pictures arrive.
    for (IDPWidget *shown : qAsConst(widgetList)) {
        if (!shown->isPlayback() || shown->getSite(0) != site)
            continue;
        // A cell the folder has no channel for keeps saying so.
        if (!withoutRecordings(site, shown->getChannel(0)))
            shown->setNoVideo(true);
        site->resetChannel(shown->getChannel(0), 0);
    }
}

// ---- Show-text switches ----

bool OCDisplayFrame::isSelectedBottomItemVisible(int item)
{
    IDPWidget *tile = firstSelected();
    return tile && tile->isBottomItemVisible(item);
}

bool OCDisplayFrame::isSelectedTopButtonChecked(int button)
{
    IDPWidget *tile = firstSelected();
    return tile && tile->isTopButtonChecked(button);
}

bool OCDisplayFrame::isSelectedTopItemVisible(int item)
{
    IDPWidget *tile = firstSelected();
    return tile && tile->isTopItemVisible(item);
}

void OCDisplayFrame::setSelectedBottomItemVisible(int item, bool on)
{
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->setBottomItemVisible(item, on);
}

void OCDisplayFrame::setSelectedTopItemVisible(int item, bool on)
{
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->setTopItemVisible(item, on);
}

void OCDisplayFrame::setSelectedTopButtonChecked(int button, bool on)
{
    for (IDPWidget *tile : qAsConst(selectedWidgets))
        tile->setTopButtonChecked(button, on);
}

// ---- The next page's streams ----

void OCDisplayFrame::preparePageStreams(int direction, int index)
{
    const int rows = displayLayout->getRowCount();
    const int cells = rows * rows;
    const int n = widgetList.size();
    if (n == 0 || cells <= 0)
        return;
    int i = 0;
    if (direction == 1) {
        i = index - cells;
        if (i < 0)
            i += n;
        if (i >= n)
            i = n - 1;
        // A page larger than the whole list must not start before it.
        if (i < 0)
            i = 0;
    } else {
        i = index + cells;
        if (i >= n)
            i -= n;
        if (i < 0)
            i = 0;
    }
    for (int k = i; k < i + cells && k < n; ++k) {
        IDPWidget *tile = widgetList[k];
        const QRect geometry = tile->getTileGeometry();
        for (int e = 0; e < tile->getChannelCount(); ++e) {
            ISite *site = tile->getSite(e);
            const int channel = tile->getChannel(e);
            if (site && tile->isAutoStreamSelect()) {
                const int wanted = tile->isLargerThanMinimum(false) ? 1 : 2;
                site->setChannelHidden(channel, false);
                if (site->getChannelStream(channel) != wanted)
                    site->setChannelStream(wanted, channel, 0, 0);
            }
            if (site)
                site->setChannelDisplaySize(1, channel, geometry.width(), geometry.height());
        }
    }
}

// ---- Times of the current tile ----

bool OCDisplayFrame::getCurrentFrameTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile)
        return false;
    QDateTime when;
    return currentTile->getFrameDateTime(when, 0) && store(when, out);
}

bool OCDisplayFrame::getCurrentPlayTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile) {
        fillCurrentTile();
        return false;
    }
    ISite *site = currentTile->getSite(0);
    int f[6] = {};
    return site && site->getPlayTime(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) && store(fromFields(f), out);
}

bool OCDisplayFrame::getCurrentSeekTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile) {
        fillCurrentTile();
        return false;
    }
    ISite *site = currentTile->getSite(0);
    int f[6] = {};
    return site && currentTile->isPlayback() && site->getSeekTime(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5])
           && store(fromFields(f), out);
}

bool OCDisplayFrame::getCurrentChannelTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    fillCurrentTile();
    if (!currentTile)
        return false;
    ISite *site = currentTile->getSite(0);
    int f[6] = {};
    return site && site->getChannelPlayTime(currentTile->getChannel(0), &f[0], &f[1], &f[2], &f[3], &f[4], &f[5])
           && store(fromFields(f), out);
}
