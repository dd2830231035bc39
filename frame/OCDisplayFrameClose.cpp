// Closing tiles and releasing their sites: a site closes once no tile shows it.

#include "OCDisplayFrame.h"
#include "OCDisplayFrameShared.h"

#include <QMetaObject>

#include "CDBManager.h"
#include "Configuration.h"
#include "DateHelpers.h"
#include "FileLeftOut.h"
#include "GridArrange.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "RecordFormat.h"
#include "SiteRecords.h"
#include "TileKind.h"
#include "TileWords.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace displayframe;

// ---- Closing ----

void OCDisplayFrame::releaseSite(ISite *site)
{
    // Unbind every entry showing the site before it goes.
    for (IDPWidget *tile : qAsConst(widgetList))
        for (int i = tile->getChannelCount() - 1; i >= 0; --i)
            if (tile->getSite(i) == site)
                tile->setSite(nullptr, 0, i);
    if (sound->sourceSite() == site)
        sound->setSource(nullptr, -1);
    dropReconnectEntries(site);
    liveSites.removeAll(site);
    {
        // Entries of the site with nothing queued go with it; the others
        // go as their copies are shown.
        std::lock_guard<std::mutex> lock(postedLock);
        for (auto it = queuedPictures.begin(); it != queuedPictures.end();)
            it = it->first.first == site && it->second.count == 0 ? queuedPictures.erase(it) : std::next(it);
    }
    if (liveSites.isEmpty()) {
        keepingSpares = false;
        pictureBuffers.clear();
        std::lock_guard<std::mutex> lock(spareCopiesLock);
        spareCopies.clear();
    }
    {
        std::lock_guard<std::mutex> lock(seekSerialLock);
        seekSerials.erase(site);
        sitePlaces.erase(site);
    }
    toldSkips.erase(site);
    leftFiles.erase(site);
    if (const SITEINFO *info = site->getSiteInfo())
        for (auto it = leftOutRecordings.begin(); it != leftOutRecordings.end();)
            it = it->first.first == info->siteKey ? leftOutRecordings.erase(it) : std::next(it);
    {
        std::lock_guard<std::mutex> lock(heldLock);
        for (auto it = placeOfFirstPicture.begin(); it != placeOfFirstPicture.end();)
            it = it->first.first == site ? placeOfFirstPicture.erase(it) : std::next(it);
    }
    // Stopping and closing join the site's threads, a decode thread per
    // channel: that waits off the GUI thread. A site that closes soon is
    // gone on return; a slow one finishes on its own thread.
    siteClosers.push_back(std::async(std::launch::async, [site]() mutable {
        site->stop();
        site->close();
        destroySite(&site);
        // The decoders' pictures were freed on their threads' heaps: hand
        // those pages back, or the player keeps them after every page closed.
        // (A sanitizer's own allocator leaves glibc's heaps unused: a trim of
        // them from two closers at once faulted there.)
#if defined(__GLIBC__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
        malloc_trim(0);
#endif
    }));
    if (!closingAll)
        settleSiteClosers();
}

void OCDisplayFrame::settleSiteClosers(int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (std::future<void> &closer : siteClosers)
        closer.wait_until(deadline);
    siteClosers.erase(std::remove_if(siteClosers.begin(), siteClosers.end(),
                                     [](const std::future<void> &closer) {
                                         return closer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                     }),
                      siteClosers.end());
}

void OCDisplayFrame::awaitSiteClosers()
{
    for (std::future<void> &closer : siteClosers)
        closer.wait();
    siteClosers.clear();
}

void OCDisplayFrame::closeAllWidgets()
{
    // Its site is among the live ones and goes with them.
    dropPendingOpen();
    closing = true;
    reconnectTimer.stop();
    dropReconnectEntries(nullptr);
    QMutexLocker lock(&widgetMutex);
    hoverWidget = currentTile = maximizedWidget = nullptr;
    pressedWidget = resizeWidget = longPressWidget = popupWidget = nullptr;
    publishSound();
    const QList<IDPWidget *> tiles = widgetList;
    const int n = tiles.size();
    emit signalLoadingSetRange(0, n);
    emit signalLoadingSetValue(0);
    // Every site goes, its channels with it, all closing at once on their
    // own threads: not waited for here (a recording's decoders take longer
    // to join than a turn may last), but by isClosing and the page's end.
    closingAll = true;
    while (!liveSites.isEmpty())
        releaseSite(liveSites.first());
    closingAll = false;
    settleSiteClosers(0);
    // The page is empty from here on: the tiles are out of every list and
    // the grid, hidden and bound to no site; only their deletion waits.
    widgetList.clear();
    countTiles();
    displayLayout->clear();
    layoutHistory.clear();
    selectedWidgets.clear();
    for (IDPWidget *tile : tiles)
        retireTile(tile);
    emit signalLoadingSetValue(n);
    lock.unlock();
    releaseSnapShot(nullptr);
    emit signalDisplayFrameToMain(this, 0, 0);
    closing = false;
}

void OCDisplayFrame::retireTile(IDPWidget *tile)
{
    if (QWidget *shown = asWidget(tile))
        shown->hide();
    retiredTiles << tile;
    if (retiredDeletionQueued)
        return;
    retiredDeletionQueued = true;
    // A posted call, as the open's turns: deleting many tiles at once held
    // the window still for the whole of it.
    QMetaObject::invokeMethod(this, [this] { deleteRetiredTiles(kTilesPerTurn); }, Qt::QueuedConnection);
}

void OCDisplayFrame::deleteRetiredTiles(int most)
{
    retiredDeletionQueued = false;
    for (int k = 0; k < most && !retiredTiles.isEmpty(); ++k) {
        IDPWidget *tile = retiredTiles.takeFirst();
        destroyDPWidget(&tile);
    }
    if (!retiredTiles.isEmpty()) {
        retiredDeletionQueued = true;
        QMetaObject::invokeMethod(this, [this] { deleteRetiredTiles(kTilesPerTurn); }, Qt::QueuedConnection);
    }
}

bool OCDisplayFrame::isClosing()
{
    settleSiteClosers(0);
    return !retiredTiles.isEmpty() || !siteClosers.empty();
}

void OCDisplayFrame::closeWidget(IDPWidget *widget, bool relayout)
{
    QMutexLocker lock(&widgetMutex);
    if (!widgetList.contains(widget))
        return;
    if (widget == maximizedWidget) {
        // The others were suspended while it filled the page.
        widget->animateMaximize(false, QRect());
        suspendOtherWidgets(false, widget);
    }
    selectedWidgets.removeOne(widget);
    for (int i = 0; i < widget->getChannelCount(); ++i) {
        ISite *site = widget->getSite(i);
        if (!site || !liveSites.contains(site))
            continue;
        const int channel = widget->getChannel(i);
        if (isShownByOtherWidget(widget, site, channel, kindOfSite(site)))
            continue;
        site->closeChannel(channel);
        emit signalDisplayFrameToMain(this, 0, qulonglong(channel));
        if (site->isEmpty()) {
            const quint64 key = site->getSiteInfo() ? site->getSiteInfo()->siteKey : 0;
            releaseSite(site);
            emit signalDisplayFrameToMain(this, 0, key);
        }
    }
    widgetList.removeAll(widget);
    tileNotices.erase(widget);
    countTiles();
    for (IDPWidget **p : {&hoverWidget, &currentTile, &maximizedWidget})
        if (*p == widget)
            *p = nullptr;
    forgetInputTile(widget);
    displayLayout->removeWidget(widget, nullptr);
    // Its address may come back as a new tile's; snapshots must not mistake it.
    layoutHistory.forgetTile(widget);
    retireTile(widget);
    publishSound();
    lock.unlock();
    if (relayout)
        relayoutWidgets(relayoutAnimationGroup, 6);
}

void OCDisplayFrame::closeSelectedWidgets()
{
    QMutexLocker lock(&widgetMutex);
    const QList<IDPWidget *> selected = selectedWidgets;
    // One relayout for them all, after the last.
    for (IDPWidget *tile : selected)
        closeWidget(tile, false);
    lock.unlock();
    if (!selected.isEmpty())
        relayoutWidgets(relayoutAnimationGroup, 6);
    selectWidget(widgetList.isEmpty() ? nullptr : widgetList.first());
}
