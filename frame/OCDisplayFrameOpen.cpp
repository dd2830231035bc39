// Opening a recording's channels into tiles: one channel or every camera, placed a slice at a time.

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

// ---- Opening ----

IDPWidget *OCDisplayFrame::createTile()
{
    IDPWidget *tile = nullptr;
    const auto type = tilekind::pageTileType(g_configuration.specHigh);
    // A creation that reports failure and one that succeeds but leaves the pointer null both end
    // as a null tile.
    if (!createDPWidget(&tile, mainWindow, this, type, 0, 1) || !tile)
        return nullptr;
    applyMinimumSize(tile);
    return tile;
}

// Makes room for n by n tiles on the side of the cell the drop landed on. Zone 0 adds columns in
// front, 1 columns at the end, 2 rows in front, 3 rows at the end. The cell itself is not handed
// back: callers pick cells afterwards with takeCell.
void OCDisplayFrame::growForDrop(QPoint dropPoint, int n)
{
    int row = -1, col = -1, zone = -1;
    IDPWidget *under = nullptr;
    const bool inside = displayLayout->findCellAt(dropPoint, row, col, under, zone);
    // Without a cell under the drop, or with a negative coordinate, there is no side to grow on.
    // The grid then grows only in a dimension that has fewer than n.
    if (!inside || dropPoint.x() < 0 || dropPoint.y() < 0) {
        if (displayLayout->getRowCount() < n)
            displayLayout->addRows(n);
        if (displayLayout->getColumnCount() < n)
            displayLayout->addColumns(n);
        return;
    }
    switch (zone) {
    case 0:
        // An empty grid has no row for a new column to cross, so both dimensions are added.
        if (displayLayout->getRowCount() == 0) {
            displayLayout->addRows(n);
            displayLayout->addColumns(n);
        } else {
            for (int i = 0; i < n; ++i)
                displayLayout->insertColumn(0, false);
        }
        break;
    case 1: displayLayout->addColumns(n); break;
    case 2:
        for (int i = 0; i < n; ++i)
            displayLayout->insertRow(0, false);
        break;
    case 3: displayLayout->addRows(n); break;
    default: break;
    }
}

// Looks for a free cell in the existing columns first and lets the grid grow only when that fails.
// The taken list holds cells promised to tiles that are not placed yet, which the layout would
// still see as free.
bool OCDisplayFrame::takeCell(int &row, int &col, const QList<QPoint> &taken)
{
    if (displayLayout->findFreeCellInColumns(row, col, 0, 0, &taken))
        return true;
    return gridarrange::findOrGrowFreeCell(*displayLayout, row, col, &taken);
}

// A new file site when the page may take `tiles` more tiles; null (and the
// wait dialog closed) otherwise.
ISite *OCDisplayFrame::makeSiteFor(int tiles, bool messageFirst)
{
    // Reaching the limit exactly is allowed: with a limit of 16 and 12 channels shown, 4 more pass
    // and 5 are refused.
    if (channelLimit < totalChannelCount + tiles) {
        if (!messageFirst)
            emit signalLoadingDialogClose();
        raiseChannelLimit();
        if (messageFirst)
            emit signalLoadingDialogClose();
        return nullptr;
    }
    ISite *site = nullptr;
    if (!makeFileSite(&site) || !site) {
        emit signalLoadingDialogClose();
        return nullptr;
    }
    // Registered before any tile shows it: placeOpenSlice drops an open whose site is not in
    // liveSites, and showVideo ignores pictures from such a site.
    addLiveSite(site);
    return site;
}

// Last step of both ways of opening. The tiles are already in their cells, because pictures may
// start to arrive once the site is open. An existing selection is left alone.
void OCDisplayFrame::startFileSite(ISite *site, const SITEINFO &info, IDPWidget *firstTile)
{
    site->reset(0);
    site->open(&info);
    site->setAudioEnabled(audioOn);
    site->setAudioChannel(0);
    if (selectedWidgets.isEmpty())
        selectWidget(firstTile);
    emit signalLoadingDialogClose();
    emit signalOpenFinished(this);
}

// Already open: go to the time instead of opening twice.
bool OCDisplayFrame::seekIfShown(const QString &path, const QDateTime &gotoTime)
{
    IDPWidget *shown = findFileTile(path);
    if (!shown)
        return false;
    ISite *site = shown->getSite(0);
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (info && refusedSiteKeys.contains(info->siteKey)) {
        // Nothing of it plays: its tiles go, and it opens again with the
        // password given now.
        refusedSiteKeys.removeAll(info->siteKey);
        QList<IDPWidget *> tiles;
        {
            QMutexLocker lock(&widgetMutex);
            // Every entry of every tile is checked, not just the first, and a tile showing the
            // site in several entries is listed once. Closing waits until the lock is released and
            // walks this separate list.
            for (IDPWidget *tile : qAsConst(widgetList))
                for (int i = 0; i < tile->getChannelCount(); ++i)
                    if (tile->getSite(i) == site && !tiles.contains(tile))
                        tiles << tile;
        }
        for (IDPWidget *tile : qAsConst(tiles))
            closeWidget(tile, false);
        // Closing the last tile can already have released the site, so it is released here only
        // while still listed as live.
        if (liveSites.contains(site))
            releaseSite(site);
        relayoutWidgets(relayoutAnimationGroup, 6);
        return false;
    }
    // Without a valid time the recording stays where it is. The result is true all the same, which
    // tells the caller not to open it again.
    if (gotoTime.isValid())
        seekSite(shown->getSite(0), gotoTime, 0);
    return true;
}

// Builds a tile for one channel and adds it to the page's list, but gives it no cell; the caller
// does that. The tile is set up before the lock is taken, so whoever walks the list under the lock
// finds it with its site.
IDPWidget *OCDisplayFrame::addFileTile(ISite *site, int channel)
{
    IDPWidget *tile = createTile();
    tile->setSite(site, channel, -1);
    tile->setBottomText(0, tilewords::text(tilewords::NoChannel));
    tile->setPlayback(true);
    QMutexLocker lock(&widgetMutex);
    widgetList << tile;
    // Counted under the same lock as the append. callbackVideo sizes its budget of waiting
    // pictures by this count, so a stale one would turn away too many pictures.
    countTiles();
    return tile;
}

// Only a tile's first entry is compared, and the path must match character for character: the same
// file spelt another way counts as another recording.
IDPWidget *OCDisplayFrame::findFileTile(const QString &path)
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        ISite *site = tile->getSite(0);
        const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
        if (info && info->siteKind == SITE_KIND_FILE && info->siteAddress == path)
            return tile;
    }
    return nullptr;
}

// Each recording gets its own key, so two recordings never share one.
quint64 OCDisplayFrame::freeSiteKey(quint64 wanted)
{
    // Counts up from the wanted key and rescans all live sites for each candidate, so their order
    // does not matter. With 5 and 6 in use, a wanted 5 becomes 7.
    quint64 key = wanted;
    for (;;) {
        bool used = false;
        for (ISite *site : qAsConst(liveSites))
            if (site->getSiteInfo() && site->getSiteInfo()->siteKey == key)
                used = true;
        if (!used)
            return key;
        ++key;
    }
}

void OCDisplayFrame::fillFileSiteInfo(SITEINFO &info, quint64 key, const QString &path, const QDateTime &gotoTime,
                                      quint64 mask, int cameraCount, const QString &password,
                                      const QString &indexPath)
{
    info.owner = this;
    info.siteKey = key;
    info.siteAddress = path;
    info.password = password;
    info.siteKind = SITE_KIND_FILE;
    // The test is case-sensitive and looks at the whole path, so "idx" in a folder name selects
    // mode 2 as well.
    info.layoutMode = indexPath.contains(QLatin1String("idx")) ? 2 : 0;
    if (gotoTime.isValid()) {
        const QDate d = gotoTime.date();
        const QTime t = gotoTime.time();
        // Date and time are packed as decimal digits: 7 March 2024, 14:05:09 becomes 20240307 and
        // 140509. With an invalid time both fields keep the values SITEINFO starts with.
        info.startDate = d.year() * 10000 + d.month() * 100 + d.day();
        info.startTime = t.hour() * 10000 + t.minute() * 100 + t.second();
    }
    info.channelMask = mask;
    info.cameraCount = cameraCount;
    info.streamType.fill(quint8(g_configuration.streamType & 0xff));
    // The callbacks hold a bare pointer to the page, so the site must have stopped calling them
    // before the page is destroyed.
    info.statusCallback = [this](quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                                 quint64 owner) { callbackError(siteKey, channelMask, code, text, sourceKind, owner); };
    info.audioCallback = [this](AUDIODATA *audio) { callbackAudio(audio); };
    info.videoCallback = [this](PUSHVIDEO *video, bool isCapture) { callbackVideo(video, isCapture); };
    info.exportFailedCallback = [this](ISite *site, int channel) { callbackExportFailed(site, channel); };
}

void OCDisplayFrame::openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                     int channel, QString password, QString indexPath)
{
    // An open still being placed is completed first. Its reserved cells are plain row and column
    // numbers, and a row or column inserted in front for this drop would make them name other
    // cells.
    finishPendingOpen();
    computeDisplayArea(false, QSize());
    if (seekIfShown(path, gotoTime)) {
        emit signalLoadingDialogClose();
        return;
    }
    // A channel beyond the player's would open a tile that never shows a
    // picture (its bit would name another channel).
    if (channel < 0 || channel >= recformat::CHANNEL_COUNT) {
        emit signalLoadingDialogClose();
        const QString name = QFileInfo(path).fileName();
        raiseMessage({[] { return tr("Player"); },
                      [name, channel] {
                          return tr("%1 cannot be played: channel %2, beyond the %3 channels the player shows.")
                              .arg(name)
                              .arg(channel + 1)
                              .arg(recformat::CHANNEL_COUNT);
                      },
                      nullptr, 10});
        return;
    }
    ISite *site = makeSiteFor(1, false);
    if (!site)
        return;
    growForDrop(dropPoint, 1);
    animationGroup->clear();
    IDPWidget *tile = addFileTile(site, channel);
    int row = 0, col = 0;
    takeCell(row, col, {});
    relayoutGridNow();
    displayLayout->putWidgets({tile}, {QPoint(row, col)}, animationGroup, false);
    animationGroup->start();

    SITEINFO info;
    // The mask has one bit per channel: channel 3 gives 8. The & 63 keeps the shift within the 64
    // bits, beyond which it would be undefined.
    fillFileSiteInfo(info, freeSiteKey(siteId), path, gotoTime, quint64(1) << (channel & 63), 1, password,
                     indexPath);
    startFileSite(site, info, tile);
}

void OCDisplayFrame::openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                     int count, QString password, QString indexPath)
{
    finishPendingOpen();
    const QFileInfo file(path);
    // Only an existing regular file is held to the suffix; a folder passes. The comparison is
    // case-sensitive and uses everything after the first dot of the name.
    if (file.isFile() && file.completeSuffix() != QLatin1String("ssf")) {
        emit signalLoadingDialogClose();
        return;
    }
    // A count outside the channel range would shift past the mask.
    if (count < 1 || count > 64) {
        emit signalLoadingDialogClose();
        return;
    }
    computeDisplayArea(false, QSize());
    if (seekIfShown(path, gotoTime)) {
        emit signalLoadingDialogClose();
        return;
    }
    ISite *site = makeSiteFor(count, true);
    if (!site)
        return;
    auto open = std::make_unique<PendingOpen>();
    open->site = site;
    open->siteId = siteId;
    open->path = path;
    open->password = password;
    open->indexPath = indexPath;
    open->gotoTime = gotoTime;
    open->count = count;
    // Every channel's cell is taken now, so the grid has its final shape
    // from the first tile on.
    emit signalLoadingSetRange(0, count);
    emit signalLoadingSetValue(0);
    // The side of the smallest square that holds every camera: 5 cameras ask for 3, 16 ask for 4.
    growForDrop(dropPoint, int(std::ceil(std::sqrt(double(count)))));
    for (int i = 0; i < count; ++i) {
        int row = 0, col = 0;
        // The cells chosen so far are passed along, since none has a tile yet and the same one
        // would be found again.
        takeCell(row, col, open->cells);
        open->channels << i;
        open->cells << QPoint(row, col);
    }
    relayoutGridNow();
    // Stored in the member before the first slice, which reads everything from there. The new
    // serial makes a call still queued for an earlier open do nothing.
    pendingOpen = std::move(open);
    ++openSerial;
    placeOpenSlice(kTilesPerTurn);
}

// Places up to `most` tiles of the pending open, then either queues the next slice or, after the
// last channel, opens the site once for all of them. With 16 channels and 6 per turn the slices
// would be 6, 6 and 4. Needs a pendingOpen; `next` carries the position from one slice to the
// next.
void OCDisplayFrame::placeOpenSlice(int most)
{
    PendingOpen &open = *pendingOpen;
    if (!liveSites.contains(open.site)) {
        // Its tiles were closed meanwhile, and the site with them.
        dropPendingOpen();
        emit signalLoadingDialogClose();
        return;
    }
    // The first few slide in; the later ones go straight to their cells, at
    // their size when shown, so the site never converts for a sliding tile.
    const bool slide = open.next == 0;
    QList<IDPWidget *> tiles;
    QList<QPoint> cells;
    while (open.next < open.channels.size() && tiles.size() < most) {
        const int k = open.next++;
        IDPWidget *tile = addFileTile(open.site, open.channels[k]);
        emit signalLoadingSetValue(open.next);
        if (!tile)
            continue;
        tiles << tile;
        cells << open.cells[k];
        // The mask grows with the tiles and is handed to the site at the end: channels 0, 1 and 2
        // give 7.
        open.mask |= quint64(1) << open.channels[k];
    }
    QParallelAnimationGroup *group = slide ? animationGroup : nullptr;
    if (slide)
        animationGroup->clear();
    displayLayout->putWidgets(tiles, cells, group, false);
    for (IDPWidget *tile : qAsConst(tiles)) {
        // A cell taken between turns (a drop, another grid): a free one.
        int row = -1, col = -1;
        // findWidget takes the column before the row, while takeCell, putWidget and getCell take
        // the row first.
        if (displayLayout->findWidget(tile, col, row))
            continue;
        takeCell(row, col, {});
        relayoutGridNow();
        displayLayout->putWidget(tile, row, col, group);
    }
    // The site learns the cells' sizes before it opens: its first pictures
    // are not converted at the recording's size (the tiles, still sliding in,
    // tell theirs again once shown).
    for (IDPWidget *tile : qAsConst(tiles)) {
        int row = -1, col = -1;
        if (!displayLayout->findWidget(tile, col, row))
            continue;
        // A missing cell ends the loop below before its first turn, so the tile is left without a
        // size here.
        const OCCell *cell = displayLayout->getCell(row, col);
        for (int entry = 0; cell && entry < tile->getChannelCount(); ++entry)
            setChannelDisplaySize(tile, entry, cell->size);
    }
    if (slide)
        animationGroup->start();
    open.tiles << tiles;
    if (open.next < open.channels.size()) {
        // A posted call, not a timer: it runs once per turn, after the paints
        // and pictures queued meanwhile.
        const quint64 serial = openSerial;
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                // finishPendingOpen may have placed the rest before this call runs, and a new open
                // may have begun since. The serial tells them apart, so a late call never advances
                // another open.
                if (pendingOpen && serial == openSerial)
                    placeOpenSlice(kTilesPerTurn);
            },
            Qt::QueuedConnection);
        return;
    }

    // Taken out of the member before the signals below are emitted, so code they run sees no open
    // in progress and can begin another. `done` keeps the data alive until the end.
    const std::unique_ptr<PendingOpen> done = std::move(pendingOpen);
    ++openSerial;
    IDPWidget *first = nullptr;
    {
        QMutexLocker lock(&widgetMutex);
        // Tiles can be closed between turns, so the first one still on the page is used for the
        // selection. If none is left, the site is released without having been opened.
        for (IDPWidget *tile : qAsConst(done->tiles))
            if (widgetList.contains(tile)) {
                first = tile;
                break;
            }
    }
    if (!first) {
        releaseSite(done->site);
        emit signalLoadingDialogClose();
        return;
    }
    SITEINFO info;
    // The key is chosen now, not when the open began, so it is checked against the sites live at
    // this moment.
    fillFileSiteInfo(info, freeSiteKey(done->siteId), done->path, done->gotoTime, done->mask, done->count,
                     done->password, done->indexPath);
    startFileSite(done->site, info, first);
}

void OCDisplayFrame::finishPendingOpen()
{
    // Asking for the full channel count places all that remains in one slice. That slice empties
    // pendingOpen whether it completes the open or drops it, which ends the loop.
    while (pendingOpen)
        placeOpenSlice(int(pendingOpen->channels.size()));
}

void OCDisplayFrame::dropPendingOpen()
{
    // Only the bookkeeping goes: tiles already placed and the site are not touched. References
    // into pendingOpen are dead afterwards, so placeOpenSlice returns without using its own again.
    ++openSerial;
    pendingOpen.reset();
}
