// Playback commands and time queries of the page: the main window's play bar,
// clock and timeline reach the sites behind the selected tiles through here.
// GUI thread only.

#include "OCDisplayFrame.h"

#include "DateHelpers.h"
#include "ISite.h"
#include "SiteInfo.h"

namespace {

// The kind of the record the site was opened with; -1 when it has none.
int siteKindOf(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    return info ? info->siteKind : -1;
}

bool isLive(ISite *site) { return siteKindOf(site) == SITE_KIND_LIVE; }

// Six fields from a site, as a local time; invalid when they name no time.
QDateTime fromFields(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

void seekTo(ISite *site, const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    site->seek(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), when.isDaylightTime());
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

bool OCDisplayFrame::getSelectedSiteId(qulonglong &id)
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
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
    ISite *site = firstSelectedSite();
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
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
    int mode = PLAY_MODE_FORWARD;
    site->getPlayMode(&mode);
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

// The recorded range is known only to file sites here; an unanswered or
// impossible range gives false, so nothing is sought to a made-up time.
bool OCDisplayFrame::getFirstRecordTime(QDateTime &out)
{
    ISite *site = firstSelectedSite();
    if (!site || siteKindOf(site) != SITE_KIND_FILE)
        return false;
    int date = 0, time = 0;
    if (!site->getRecordStartTime(&date, &time))
        return false;
    const QDateTime when = toDateTime(date, time);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

bool OCDisplayFrame::getLastRecordTime(QDateTime &out)
{
    ISite *site = firstSelectedSite();
    if (!site || siteKindOf(site) != SITE_KIND_FILE)
        return false;
    int date = 0, time = 0;
    if (!site->getRecordEndTime(&date, &time))
        return false;
    const QDateTime when = toDateTime(date, time);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

// ---- Commands ----

void OCDisplayFrame::stepBackwardSelected()
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return;
    site->stepBackward();
    firstSelected()->setBarColor(kPlainBar);
}

void OCDisplayFrame::stepForwardSelected()
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return;
    site->stepForward();
    firstSelected()->setBarColor(kPlainBar);
}

void OCDisplayFrame::pauseSelected()
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return;
    site->pause();
    firstSelected()->setBarColor(kPlainBar);
}

void OCDisplayFrame::resumeSelected()
{
    QMutexLocker lock(&widgetMutex);
    ISite *site = firstSelectedSite();
    if (!site || isLive(site))
        return;
    site->resume();
    firstSelected()->setBarColor(kPlainBar);
}

void OCDisplayFrame::setSelectedPlaySpeed(int speedIndex, bool skipPlay)
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(selectedWidgets)) {
        ISite *site = tile->getSite(0);
        if (!site || isLive(site))
            continue;
        site->setSpeed(speedIndex, skipPlay);
        setPlaySpeedColor(tile, speedIndex);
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
    if (selectedWidgets.isEmpty())
        return false;
    // Every selected site goes to the range edge of the first selected tile.
    QDateTime target;
    for (IDPWidget *tile : qAsConst(selectedWidgets)) {
        ISite *site = tile->getSite(0);
        if (!site)
            continue;
        if (isLive(site))
            return false;
        if (!target.isValid() && !(last ? getLastRecordTime(target) : getFirstRecordTime(target)))
            return false;
        seekTo(site, target);
    }
    if (!target.isValid())
        return false;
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
        // Blank until the new time's pictures arrive.
        for (IDPWidget *shown : qAsConst(widgetList)) {
            if (!shown->isPlayback() || shown->getSite(0) != site)
                continue;
            shown->setNoVideo(true);
            site->resetChannel(shown->getChannel(0), 0);
        }
        seekTo(site, time);
    }
}

// ---- Times of the current tile ----

bool OCDisplayFrame::getCurrentFrameTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile)
        return false;
    QDateTime when;
    if (!currentTile->getFrameDateTime(when, 0) || !when.isValid())
        return false;
    out = when;
    return true;
}

bool OCDisplayFrame::getCurrentPlayTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile) {
        fillCurrentTile();
        return false;
    }
    ISite *site = currentTile->getSite(0);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site || !site->getPlayTime(&y, &mo, &d, &h, &mi, &s))
        return false;
    const QDateTime when = fromFields(y, mo, d, h, mi, s);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

bool OCDisplayFrame::getCurrentSeekTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    if (!currentTile) {
        fillCurrentTile();
        return false;
    }
    ISite *site = currentTile->getSite(0);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site || !currentTile->isPlayback() || !site->getSeekTime(&y, &mo, &d, &h, &mi, &s))
        return false;
    const QDateTime when = fromFields(y, mo, d, h, mi, s);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

bool OCDisplayFrame::getCurrentChannelTime(QDateTime &out)
{
    QMutexLocker lock(&widgetMutex);
    fillCurrentTile();
    if (!currentTile)
        return false;
    ISite *site = currentTile->getSite(0);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site || !site->getChannelPlayTime(currentTile->getChannel(0), &y, &mo, &d, &h, &mi, &s))
        return false;
    const QDateTime when = fromFields(y, mo, d, h, mi, s);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}
