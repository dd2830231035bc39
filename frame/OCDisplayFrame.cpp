#include "OCDisplayFrame.h"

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

namespace {

constexpr int kPicturesPerTilePerTickMarlo = 2;
constexpr int kStatusPasswordMismatch = 6;
constexpr int kStatusNoTimeTable = 11;
constexpr int kSourceKindFile = 16;
constexpr int kStatusDataSkipped = 18;
constexpr int kStatusFileCutShort = 19;
constexpr int kStatusFileRemoved = 20;
constexpr int kStatusFileUnreadable = 21;
constexpr int kStatusFileReadable = 22;
constexpr int kStatusFileLeftOut = 23;
constexpr int kStatusFileChanged = 24;
// How long a tile's notice of damaged data stands over its mode text.
constexpr int kNoticeMs = 10000;
// How long releasing sites waits for them to close before leaving them to
// close on their own threads: a site without running threads is gone by then.

} // namespace

// A picture copied off the decode thread, with the page's seek count when it
// came; owns its pixels.
struct OCDisplayFrame::HeldPicture {
    PUSHVIDEO record;
    QByteArray pixels;  // RGBA
    quint64 seekSerial = 0;
};

OCDisplayFrame::OCDisplayFrame(QWidget *parent) : QWidget(parent), mainWindow(parent)
{
    setObjectName(QStringLiteral("DisplayFrameArea"));
    // The tiles' shared picture is ready by the first open.
    preloadTilePictures();
    // Grown here, not under the lock the decode threads take at every picture.
    postedPictures.reserve(512);
    spareCopies.reserve(kMostSpareCopies + 64);
    if (g_configuration.editionString().contains(QLatin1String("kb_marlo"))) {
        channelLimit = 320;
        picturesPerTile = kPicturesPerTilePerTickMarlo;
    }
    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    displayLayout = new OCDisplayLayout(this, this);
    displayLayout->setLayoutHost(this);
    displayLayout->setArea(rect());
    connect(displayLayout, &OCDisplayLayout::signalCloseWidget, this,
            [this](IDPWidget *widget) { closeWidget(widget, true); });
    sound = std::make_unique<PageSound>();
    animationGroup = new QParallelAnimationGroup;
    relayoutAnimationGroup = new QParallelAnimationGroup;
    makeFileSite = [this](ISite **out) { return createSite(out, SITE_TYPE_FILE, displayMode, 0); };
    setUpSitesAndLook();
    largeScreen = onLargeScreen();
    openLogDatabases();
    connectBarQueries(mainWindow);
    connect(&renderTimer, &QTimer::timeout, this, &OCDisplayFrame::rotateOneStep);
    renderTimer.start(10);
    setupInput();
}

void OCDisplayFrame::openLogDatabases()
{
    // The month's event log is made and upgraded here and nowhere else; the
    // day's metadata and AI files are reopened by their writers after midnight.
    // A file that cannot be opened leaves its manager closed: the page works on.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QDate today = QDate::currentDate();
    logManager.open(logManager.dbFilePath(home, today));
    metaLogManager.open(metaLogManager.dbFilePath(home, today));
    aiLogManager.open(aiLogManager.dbFilePath(home, today));
}

OCDisplayFrame::~OCDisplayFrame()
{
    renderTimer.stop();
    reconnectTimer.stop();
    // Normally closeEvent emptied the page; a page deleted without closing
    // must still stop its sites before their callbacks outlive it.
    if (!widgetList.isEmpty() || !liveSites.isEmpty())
        closeAllWidgets();
    deleteRetiredTiles(int(retiredTiles.size()));
    awaitSiteClosers();
    releaseRecDateInfo(nullptr);
    releaseSnapShot(nullptr);
    delete animationGroup;
    delete relayoutAnimationGroup;
    delete displayLayout;
}

QList<IDPWidget *> OCDisplayFrame::widgets() const
{
    QMutexLocker lock(&widgetMutex);
    return widgetList;
}

// ---- Grid host ----

QObject *OCDisplayFrame::tileObject(IDPWidget *tile) const
{
    return asWidget(tile);
}

QRect OCDisplayFrame::tileGeometry(IDPWidget *tile) const
{
    return tile->getTileGeometry();
}

void OCDisplayFrame::setTileGeometry(IDPWidget *tile, const QRect &rect)
{
    tile->setTileGeometry(rect);
}

bool OCDisplayFrame::firstSiteKey(IDPWidget *tile, quint64 &key) const
{
    ISite *site = tile->getSite(0);
    if (!site || !site->getSiteInfo())
        return false;
    key = site->getSiteInfo()->siteKey;
    return true;
}

void OCDisplayFrame::describeTile(IDPWidget *tile, FAVORITE_DB_SCENE_ITEM &scene) const
{
    // The ids are those of the channels' records, not the site's key or the
    // channel number; a tile without channel information names neither.
    const int layoutMode = tile->getLayoutMode();
    const int channels = layoutMode != 0 ? qBound(0, tile->getChannelCount(), 4) : 1;
    CHANNEL_DB_ITEM record;
    qint64 ids[4] = {-1, -1, -1, -1};
    for (int i = 0; i < channels; ++i) {
        CHANNEL_DB_ITEM row;
        if (tile->getChannelInfo(row, i))
            record = row;
        ids[i] = row.id;
    }
    scene.site_id = record.siteid;
    scene.channel_id = record.id;
    if (layoutMode != 0) {
        scene.panorama_type = layoutMode;
        scene.channel_count = tile->getChannelCount();
        scene.channel_id_0 = ids[0];
        scene.channel_id_1 = ids[1];
        scene.channel_id_2 = ids[2];
        scene.channel_id_3 = ids[3];
    } else {
        scene.panorama_type = -1;
        scene.channel_count = 0;
        scene.channel_id_0 = scene.channel_id_1 = scene.channel_id_2 = scene.channel_id_3 = -1;
    }
    ISite *site = tile->getSite(0);
    if (site && site->getSiteInfo())
        scene.name = QStringLiteral("%1 : %2. %3")
                         .arg(site->getSiteInfo()->siteName, QString::number(tile->getChannel(0) + 1),
                              QString::fromUtf8(record.name))
                         .toUtf8();
    else
        scene.name = tile->getTopText(-1).toUtf8();
}

int OCDisplayFrame::channelEntries(IDPWidget *tile) const
{
    int n = 0;
    for (int i = 0; i < tile->getChannelCount(); ++i)
        if (tile->getSite(i))
            ++n;
    return n;
}

int OCDisplayFrame::channelStream(IDPWidget *tile, int entry) const
{
    ISite *site = tile->getSite(entry);
    return site ? site->getChannelStream(tile->getChannel(entry)) : 1;
}

void OCDisplayFrame::setChannelStream(IDPWidget *tile, int entry, int stream)
{
    if (ISite *site = tile->getSite(entry))
        site->setChannelStream(stream, tile->getChannel(entry), 0, 0);
}

void OCDisplayFrame::setChannelHidden(IDPWidget *tile, int entry, bool hidden)
{
    if (ISite *site = tile->getSite(entry))
        site->setChannelHidden(tile->getChannel(entry), hidden);
}

void OCDisplayFrame::setChannelDisplaySize(IDPWidget *tile, int entry, const QSize &size)
{
    if (ISite *site = tile->getSite(entry))
        site->setChannelDisplaySize(1, tile->getChannel(entry), size.width(), size.height());
}

// ---- Model layers ----

void OCDisplayFrame::relayoutWidgets(QAnimationGroup *group, int easingType)
{
    QAnimationGroup *slides = group ? group : relayoutAnimationGroup;
    stopRunningSlides(slides);
    computeDisplayArea(false, QSize());
    // Clearing deletes the animations of an earlier relayout; each tile then
    // slides from wherever it stands now.
    slides->stop();
    slides->clear();
    {
        QMutexLocker lock(&widgetMutex);
        // Closed tiles leave no empty row or column: the others grow.
        displayLayout->removeEmptyRowsColumns();
        displayLayout->relayout(slides, easingType);
        for (IDPWidget *tile : qAsConst(widgetList))
            tile->setResizeBlocked(false);
    }
    slides->start();
}

void OCDisplayFrame::relayoutGridNow()
{
    stopRunningSlides();
    displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
}

void OCDisplayFrame::stopRunningSlides(QAnimationGroup *keep)
{
    for (QParallelAnimationGroup *running : {animationGroup, relayoutAnimationGroup})
        if (running && running != keep && running->state() == QAbstractAnimation::Running)
            running->stop();
}

void OCDisplayFrame::finishSlides()
{
    for (QParallelAnimationGroup *running : {animationGroup, relayoutAnimationGroup})
        if (running && running->state() == QAbstractAnimation::Running)
            running->setCurrentTime(running->totalDuration());  // ends it, as when it runs out
}

bool OCDisplayFrame::isSliding() const
{
    for (const QParallelAnimationGroup *running : {animationGroup, relayoutAnimationGroup})
        if (running && running->state() == QAbstractAnimation::Running)
            return true;
    return false;
}

void OCDisplayFrame::autoArrangeWidgets(QAnimationGroup *group)
{
    QMutexLocker lock(&widgetMutex);
    // A tile popped up or maximised over the grid goes back into it.
    for (IDPWidget *tile : qAsConst(widgetList)) {
        if (tile->isPoppedUp()) {
            tile->animatePopup(false, QRect());
            if (popupWidget == tile)
                popupWidget = nullptr;
        }
        if (tile->isMaximized()) {
            tile->animateMaximize(false, QRect());
            suspendOtherWidgets(false, tile);
            if (maximizedWidget == tile)
                maximizedWidget = nullptr;
        }
    }
    for (IDPWidget *tile : qAsConst(widgetList))
        displayLayout->removeWidget(tile, nullptr);
    const QList<QPoint> cells =
        gridarrange::arrangeCells(*displayLayout, widgetList.size(), g_configuration.screenRatio);
    computeDisplayArea(false, QSize());
    relayoutGridNow();
    displayLayout->putWidgets(widgetList, cells, group, false);
}

void OCDisplayFrame::relocateWidgets()
{
    pushLayoutSnapshot();
    autoArrangeWidgets();
}

void OCDisplayFrame::setLayoutFullMode(bool on)
{
    stopRunningSlides();
    computeDisplayArea(false, QSize());
    displayLayout->setFillMode(on ? 1 : 0);
}

// ---- Look-ups ----

namespace {

int kindOfSite(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return -1;
    switch (info->siteKind) {
    case SITE_KIND_LIVE: return 0;
    case SITE_KIND_DEVICE_PLAYBACK: return 1;
    case SITE_KIND_FILE: return 2;
    default: return 4;
    }
}

bool sameKind(int siteKind, int asked)
{
    const auto norm = [](int k) { return k == 1 || k == 2 ? k : 0; };
    return siteKind >= 0 && norm(siteKind == 4 ? -1 : siteKind) == norm(asked) && siteKind != 4;
}

bool shows(IDPWidget *tile, ISite *site, int channel)
{
    for (int i = 0; i < tile->getChannelCount(); ++i)
        if (tile->getSite(i) == site && tile->getChannel(i) == channel)
            return true;
    return false;
}

} // namespace

ISite *OCDisplayFrame::findSite(quint64 siteKey, int kind)
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList)) {
        ISite *site = tile->getSite(0);
        if (!site || !site->getSiteInfo() || site->getSiteInfo()->siteKey != siteKey)
            continue;
        if (kind == 3 || sameKind(kindOfSite(site), kind))
            return site;
    }
    return nullptr;
}

QList<IDPWidget *> OCDisplayFrame::widgetsShowing(ISite *site, int channel, int kind)
{
    QList<IDPWidget *> out;
    if (!site || !sameKind(kindOfSite(site), kind))
        return out;
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList))
        if (shows(tile, site, channel))
            out << tile;
    return out;
}

IDPWidget *OCDisplayFrame::findWidgetShowing(ISite *site, int channel, int kind)
{
    const QList<IDPWidget *> all = widgetsShowing(site, channel, kind);
    return all.isEmpty() ? nullptr : all.first();
}

bool OCDisplayFrame::isShownByOtherWidget(IDPWidget *widget, ISite *site, int channel, int kind)
{
    for (IDPWidget *tile : widgetsShowing(site, channel, kind))
        if (tile != widget)
            return true;
    return false;
}

// ---- Opening ----

IDPWidget *OCDisplayFrame::createTile()
{
    IDPWidget *tile = nullptr;
    const auto type = tilekind::pageTileType(g_configuration.specHigh);
    if (!createDPWidget(&tile, mainWindow, this, type, 0, 1) || !tile)
        return nullptr;
    applyMinimumSize(tile);
    return tile;
}

void OCDisplayFrame::growForDrop(QPoint dropPoint, int n)
{
    int row = -1, col = -1, zone = -1;
    IDPWidget *under = nullptr;
    const bool inside = displayLayout->findCellAt(dropPoint, row, col, under, zone);
    if (!inside || dropPoint.x() < 0 || dropPoint.y() < 0) {
        if (displayLayout->getRowCount() < n)
            displayLayout->addRows(n);
        if (displayLayout->getColumnCount() < n)
            displayLayout->addColumns(n);
        return;
    }
    switch (zone) {
    case 0:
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
    if (channelLimit < totalChannelCount + tiles) {
        if (!messageFirst)
            emit signalLoadingDialogClose();
        emit signalAutoCloseMessage(tr("Maximum Channel"), tr("Supports up to %1 channels only.").arg(channelLimit),
                                    5, QString());
        if (messageFirst)
            emit signalLoadingDialogClose();
        return nullptr;
    }
    ISite *site = nullptr;
    if (!makeFileSite(&site) || !site) {
        emit signalLoadingDialogClose();
        return nullptr;
    }
    addLiveSite(site);
    return site;
}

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
            for (IDPWidget *tile : qAsConst(widgetList))
                for (int i = 0; i < tile->getChannelCount(); ++i)
                    if (tile->getSite(i) == site && !tiles.contains(tile))
                        tiles << tile;
        }
        for (IDPWidget *tile : qAsConst(tiles))
            closeWidget(tile, false);
        if (liveSites.contains(site))
            releaseSite(site);
        relayoutWidgets(relayoutAnimationGroup, 6);
        return false;
    }
    if (gotoTime.isValid())
        seekSite(shown->getSite(0), gotoTime, 0);
    return true;
}

IDPWidget *OCDisplayFrame::addFileTile(ISite *site, int channel)
{
    IDPWidget *tile = createTile();
    tile->setSite(site, channel, -1);
    tile->setBottomText(0, tilewords::text(tilewords::NoChannel));
    tile->setPlayback(true);
    QMutexLocker lock(&widgetMutex);
    widgetList << tile;
    countTiles();
    return tile;
}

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
    info.layoutMode = indexPath.contains(QLatin1String("idx")) ? 2 : 0;
    if (gotoTime.isValid()) {
        const QDate d = gotoTime.date();
        const QTime t = gotoTime.time();
        info.startDate = d.year() * 10000 + d.month() * 100 + d.day();
        info.startTime = t.hour() * 10000 + t.minute() * 100 + t.second();
    }
    info.channelMask = mask;
    info.cameraCount = cameraCount;
    info.streamType.fill(quint8(g_configuration.streamType & 0xff));
    info.statusCallback = [this](quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                                 quint64 owner) { callbackError(siteKey, channelMask, code, text, sourceKind, owner); };
    info.audioCallback = [this](AUDIODATA *audio) { callbackAudio(audio); };
    info.videoCallback = [this](PUSHVIDEO *video, bool isCapture) { callbackVideo(video, isCapture); };
    info.exportFailedCallback = [this](ISite *site, int channel) { callbackExportFailed(site, channel); };
}

void OCDisplayFrame::openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                     int channel, QString password, QString indexPath)
{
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
        emit signalAutoCloseMessage(tr("Player"),
                                    tr("%1 cannot be played: channel %2, beyond the %3 channels the player shows.")
                                        .arg(QFileInfo(path).fileName())
                                        .arg(channel + 1)
                                        .arg(recformat::CHANNEL_COUNT),
                                    10, QString());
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
    fillFileSiteInfo(info, freeSiteKey(siteId), path, gotoTime, quint64(1) << (channel & 63), 1, password,
                     indexPath);
    startFileSite(site, info, tile);
}

void OCDisplayFrame::openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                     int count, QString password, QString indexPath)
{
    finishPendingOpen();
    const QFileInfo file(path);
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
    growForDrop(dropPoint, int(std::ceil(std::sqrt(double(count)))));
    for (int i = 0; i < count; ++i) {
        int row = 0, col = 0;
        takeCell(row, col, open->cells);
        open->channels << i;
        open->cells << QPoint(row, col);
    }
    relayoutGridNow();
    pendingOpen = std::move(open);
    ++openSerial;
    placeOpenSlice(kTilesPerTurn);
}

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
        open.mask |= quint64(1) << open.channels[k];
    }
    QParallelAnimationGroup *group = slide ? animationGroup : nullptr;
    if (slide)
        animationGroup->clear();
    displayLayout->putWidgets(tiles, cells, group, false);
    for (IDPWidget *tile : qAsConst(tiles)) {
        // A cell taken between turns (a drop, another grid): a free one.
        int row = -1, col = -1;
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
                if (pendingOpen && serial == openSerial)
                    placeOpenSlice(kTilesPerTurn);
            },
            Qt::QueuedConnection);
        return;
    }

    const std::unique_ptr<PendingOpen> done = std::move(pendingOpen);
    ++openSerial;
    IDPWidget *first = nullptr;
    {
        QMutexLocker lock(&widgetMutex);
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
    fillFileSiteInfo(info, freeSiteKey(done->siteId), done->path, done->gotoTime, done->mask, done->count,
                     done->password, done->indexPath);
    startFileSite(done->site, info, first);
}

void OCDisplayFrame::finishPendingOpen()
{
    while (pendingOpen)
        placeOpenSlice(int(pendingOpen->channels.size()));
}

void OCDisplayFrame::dropPendingOpen()
{
    ++openSerial;
    pendingOpen.reset();
}

void OCDisplayFrame::publishSound()
{
    IDPWidget *tile = audioOn ? currentTile : nullptr;
    sound->setSource(tile ? tile->getSite(0) : nullptr, tile ? tile->getChannel(0) : -1);
}

void OCDisplayFrame::setAudioOn(bool on)
{
    audioOn = on;
    switchSitesAudio(on);
    publishSound();
}

void OCDisplayFrame::switchSitesAudio(bool on)
{
    // The sites decode the current tile's sound channel, or channel 0.
    const int channel = currentTile && currentTile->getSite(0) ? currentTile->getChannel(0) : 0;
    for (ISite *site : qAsConst(liveSites)) {
        site->setAudioEnabled(on);
        site->setAudioChannel(channel);
    }
}

void OCDisplayFrame::setVolume(int percent)
{
    volume = qBound<qreal>(0, percent / 100.0, 1);
    // Volume 0 is sound off; a louder volume does not switch it on again.
    if (percent <= 0) {
        audioOn = false;
        switchSitesAudio(false);
        publishSound();
    }
    sound->setVolume(volume);
}

void OCDisplayFrame::setSoundSink(PageSound::Sink sink)
{
    sound = std::make_unique<PageSound>(std::move(sink));
    sound->setVolume(volume);
    publishSound();
}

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

void OCDisplayFrame::closeEvent(QCloseEvent *event)
{
    renderTimer.stop();
    reconnectTimer.stop();
    popupTimer.stop();
    longKeyTimer.stop();
    endOfResizeTimer.stop();
    stopRunningSlides();
    // Emptied here, deleted with the page: a create request queued before
    // the close may still run and place a tile with it.
    if (animationGroup)
        animationGroup->clear();
    closeAllWidgets();
    emit signalCloseDisplay(this);
    if (selectionOverlay)
        selectionOverlay->close();
    event->accept();
}

void OCDisplayFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            emit signalSetDisplayFocused(this);
        return;
    }
    // Before the tiles hear of it (children follow their parent): a notice
    // still shown is said again in the new language.
    if (event->type() == QEvent::LanguageChange) {
        const qint64 at = now();
        for (auto it = tileNotices.begin(); it != tileNotices.end();) {
            if (!it->second.lasts(at)) {
                it = tileNotices.erase(it);
                continue;
            }
            const bool shown = it->first->getBottomText(0) == it->second.text;
            it->second.text = it->second.say();
            if (shown)
                it->first->setNotice(it->second.text, it->second.leftMs(at), it->second.name);
            ++it;
        }
    }
    QWidget::changeEvent(event);
}

void OCDisplayFrame::setMainWindow(QWidget *window)
{
    mainWindow = window;
    displayLayout->setMainWindow(window);
    connectBarQueries(window);
}

// ---- Site callbacks (site threads) ----

void OCDisplayFrame::callbackError(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                                   quint64 owner)
{
    if (sourceKind != kSourceKindFile) {
        deviceStatus(siteKey, channelMask, code, text, sourceKind, owner);
        return;
    }
    if (code == kStatusDataSkipped) {
        SkippedData stretch;
        if (!SkippedData::parse(text, &stretch))
            return;
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey, channelMask, stretch] {
                if (self)
                    self->tellSkippedData(siteKey, channelMask, stretch);
            },
            Qt::QueuedConnection);
        return;
    }
    if (code >= kStatusFileCutShort && code <= kStatusFileChanged) {
        FileLeftOut file;
        if (code != kStatusFileLeftOut)
            file.path = text ? QString::fromUtf8(text) : QString();
        else if (!FileLeftOut::parse(text, &file))
            return;
        QPointer<OCDisplayFrame> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, siteKey, channelMask, code, file] {
                if (self)
                    self->tellFileTrouble(siteKey, channelMask, code, file.path, file.kept);
            },
            Qt::QueuedConnection);
        return;
    }
    const QString detail = text ? QString::fromLatin1(text) : QString();
    QString title, message;
    const bool refused = code == kStatusPasswordMismatch;
    if (refused) {
        title = tr("File password");
        message = tr("File password not matched.") + QStringLiteral("\r\n") + detail;
    } else if (code == kStatusNoTimeTable) {
        title = tr("Invalid file");
        message = tr("Invalid file.") + QStringLiteral("\r\n") + detail;
    } else {
        return;
    }
    QPointer<OCDisplayFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, title, message, refused, siteKey] {
            if (!self)
                return;
            if (refused && !self->refusedSiteKeys.contains(siteKey))
                self->refusedSiteKeys.append(siteKey);
            emit self->signalAutoCloseMessage(title, message, 20, QString());
        },
        Qt::QueuedConnection);
}

void OCDisplayFrame::tellSkippedData(quint64 siteKey, quint64 channelMask, const SkippedData &stretch)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    const auto say = [stretch] {
        const QString from =
            stretch.from.isValid() ? SkippedData::clockText(stretch.from) : tr("the start of the file");
        const QString to = stretch.to.isValid() ? SkippedData::clockText(stretch.to) : tr("the end of the file");
        return tr("Damaged data skipped from %1 to %2").arg(from, to);
    };
    const QString text = say();
    std::vector<std::pair<int, SkippedData>> &told = toldSkips[site];
    for (int channel = 0; channel < 64; ++channel) {
        if (!(channelMask & (quint64(1) << channel)))
            continue;
        const bool known = std::any_of(told.begin(), told.end(), [&](const std::pair<int, SkippedData> &entry) {
            return entry.first == channel && entry.second.overlaps(stretch);
        });
        if (known)
            continue;
        told.emplace_back(channel, stretch);
        for (IDPWidget *tile : widgetsShowing(site, channel, 2)) {
            tile->setNotice(text, kNoticeMs);
            tileNotices[tile] = TileNotice{say, text, QString(), now() + kNoticeMs};
        }
    }
}

void OCDisplayFrame::tellFileTrouble(quint64 siteKey, quint64 channelMask, int code, const QString &path,
                                     const QString &kept)
{
    ISite *site = findSite(siteKey, 2);
    if (!site)
        return;
    const QString name = QFileInfo(path).fileName();
    const QString keptName = QFileInfo(kept).fileName();
    const auto say = [name, keptName, code] {
        switch (code) {
        case kStatusFileCutShort: return tr("%1 was cut short: the recording ends here").arg(name);
        case kStatusFileRemoved: return tr("%1 was removed").arg(name);
        case kStatusFileUnreadable: return tr("%1 cannot be read: trying again").arg(name);
        case kStatusFileLeftOut: return tr("%1 left out: %2 plays its time").arg(name, keptName);
        case kStatusFileChanged: return tr("%1 was replaced: the recording ends here").arg(name);
        default: return QString();
        }
    };
    const QString text = say();
    const bool changed = code == kStatusFileCutShort || code == kStatusFileRemoved || code == kStatusFileChanged;
    for (int channel = 0; channel < 64; ++channel) {
        if (!(channelMask & (quint64(1) << channel)))
            continue;
        if (changed)
            emit signalRecordingChanged(path, channel, code != kStatusFileCutShort);
        for (IDPWidget *tile : widgetsShowing(site, channel, 2)) {
            if (text.isEmpty()) {
                // Readable again: the next picture brings the mode text back.
                tileNotices.erase(tile);
                tile->setNotice(QString(), 0);
                continue;
            }
            // Reads that fail are told for as long as they fail: "No Data"
            // would say the recording has nothing there.
            const int ms = code == kStatusFileUnreadable ? -1 : kNoticeMs;
            tile->setNotice(text, ms, name);
            tileNotices[tile] = TileNotice{say, text, name, ms < 0 ? -1 : now() + ms};
        }
    }
}

QString OCDisplayFrame::noticeOr(IDPWidget *tile, const QString &text)
{
    const auto it = tileNotices.find(tile);
    if (it == tileNotices.end())
        return text;
    // A notice that stands until it is ended ("cannot be read") ends with
    // the channel's next picture: its reads go on.
    if (!it->second.lasts(now()) || it->second.untilMs < 0) {
        if (it->second.untilMs < 0)
            tile->setNotice(QString(), 0);
        tileNotices.erase(it);
        return text;
    }
    return it->second.text;
}

void OCDisplayFrame::callbackExportFailed(ISite *site, int channel)
{
    QPointer<OCDisplayFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, site, channel] {
            // A site closed meanwhile has no tile left to tell.
            if (!self || !self->liveSites.contains(site))
                return;
            const QList<IDPWidget *> tiles = self->widgetList;
            for (IDPWidget *tile : tiles)
                for (int entry = 0; entry < tile->getChannelCount(); ++entry)
                    if (tile->getSite(entry) == site && tile->getChannel(entry) == channel) {
                        emit self->signalExportFailed(tile);
                        break;
                    }
        },
        Qt::QueuedConnection);
}

void OCDisplayFrame::callbackAudio(AUDIODATA *audio)
{
    sound->feed(audio);
}

void OCDisplayFrame::callbackVideo(PUSHVIDEO *video, bool isCapture)
{
    if (!video || !video->pixels || video->width <= 0 || video->height <= 0)
        return;
    // A record whose size disagrees with its pixels would be read past its end.
    if (qint64(video->byteSize) != qint64(video->width) * video->height * 4)
        return;
    // While a zoom or resize settles the tiles are still moving: pictures
    // are dropped until it ends. A capture is a still the user asked for and
    // goes to a file, not to a tile: it is never dropped.
    if (settling.load() && !isCapture)
        return;
    quint64 serial = 0;
    if (!serialOfPicture(video, serial) && !isCapture)
        return;  // of a place the page has sought away from
    // Throttle ordinary pictures; a capture is never dropped. The newest
    // one turned away waits for the next tick. A channel's first picture at
    // a place (opened or sought) is never turned away: the newer ones would
    // take its place before the tick, and the tile would start on a later
    // picture (the other channels use up the budget while the window's
    // thread is busy with the open).
    if (!isCapture && !isFirstAtPlace(video, serial)
        && pendingFrames.load() >= picturesPerTile * qMax(1, tileCount.load())) {
        auto held = copyPicture(video, false, serial);
        {
            std::lock_guard<std::mutex> lock(heldLock);
            std::swap(heldPictures[{video->site, video->channel}], held);
        }
        recycleCopy(std::move(held));  // the one it replaces
        return;
    }
    ++pendingFrames;
    postCopy(copyPicture(video, isCapture, serial), isCapture);
}

bool OCDisplayFrame::isFirstAtPlace(const PUSHVIDEO *video, quint64 seekSerial)
{
    const quint64 place = seekSerial + 1;
    std::lock_guard<std::mutex> lock(heldLock);
    quint64 &passed = placeOfFirstPicture[{video->site, video->channel}];
    if (passed == place)
        return false;
    passed = place;
    return true;
}

std::shared_ptr<OCDisplayFrame::HeldPicture> OCDisplayFrame::copyPicture(const PUSHVIDEO *video, bool isCapture,
                                                                         quint64 seekSerial) const
{
    std::shared_ptr<HeldPicture> copy;
    // Freed here, outside the lock; a few a picture keep the bound.
    std::array<std::shared_ptr<HeldPicture>, kSpareCopiesDroppedPerCopy> excess;
    {
        std::lock_guard<std::mutex> lock(spareCopiesLock);
        for (auto &gone : excess) {
            if (spareCopies.size() <= kMostSpareCopies)
                break;
            gone = std::move(spareCopies.back());
            spareCopies.pop_back();
        }
        if (!spareCopies.empty()) {
            copy = std::move(spareCopies.back());
            spareCopies.pop_back();
        }
    }
    if (!copy)
        copy = std::make_shared<HeldPicture>();
    copy->record = *video;
    // The RGBA rows; each tile converts them as it stores them. Converted
    // here instead, on the site's thread, paused painter tiles showed a
    // picture further off the decode of its unit than their own conversion
    // gives (the window's paused-export run caught it under load).
    copy->pixels = pictureBuffers.take(int(video->byteSize));
    if (copy->pixels.size() == int(video->byteSize))
        std::memcpy(copy->pixels.data(), video->pixels, size_t(video->byteSize));
    copy->record.pixels = nullptr;
    copy->seekSerial = seekSerial;
    return copy;
}

void OCDisplayFrame::postCopy(std::shared_ptr<HeldPicture> copy, bool isCapture)
{
    std::shared_ptr<HeldPicture> replaced;
    {
        std::unique_lock<std::mutex> lock(postedLock);
        if (!isCapture && copy->record.kind == 0) {
            const std::pair<const ISite *, int> key{copy->record.site, copy->record.channel};
            auto entry = queuedPictures.find(key);
            if (entry == queuedPictures.end()) {
                // A channel's first: its entry is made outside the lock.
                lock.unlock();
                std::map<std::pair<const ISite *, int>, QueuedPictures> made{{key, QueuedPictures{}}};
                lock.lock();
                queuedPictures.merge(made);  // moves the node (unless another made one meanwhile)
                entry = queuedPictures.find(key);
            }
            QueuedPictures &queued = entry->second;
            PostedPicture *newest = queued.count > 0 ? &postedPictures[size_t(queued.newest - postedFront)] : nullptr;
            const bool samePlace = newest && newest->copy->seekSerial == copy->seekSerial;
            if (samePlace && queued.ofNewestPlace >= 2) {
                // Its call, already queued, shows this one: the one it
                // replaces would only have been passed over.
                replaced = std::exchange(newest->copy, std::move(copy));
            } else {
                queued.ofNewestPlace = samePlace ? queued.ofNewestPlace + 1 : 1;
                ++queued.count;
                queued.newest = postedFront + postedPictures.size();
            }
        }
        if (!replaced)
            postedPictures.push_back({std::move(copy), isCapture});
    }
    if (replaced) {
        recycleCopy(std::move(replaced));
        return;
    }
    // One call per copy queued: pictures keep their place among the page's
    // other queued calls. A page that goes first takes the queued copies
    // with it.
    QMetaObject::invokeMethod(this, "showPostedPicture", Qt::QueuedConnection);
}

void OCDisplayFrame::recycleCopy(std::shared_ptr<HeldPicture> &&copy) const
{
    if (!copy || copy.use_count() != 1 || !keepingSpares)
        return;
    pictureBuffers.give(std::move(copy->pixels));
    if (!copy->pixels.isNull())
        return;  // still shared: not a copy to write over
    std::lock_guard<std::mutex> lock(spareCopiesLock);
    spareCopies.push_back(std::move(copy));
}

void OCDisplayFrame::addLiveSite(ISite *site)
{
    {
        // Made here, not by a picture: a late one of a site gone must not
        // leave its places to a new site at the same address.
        std::lock_guard<std::mutex> lock(seekSerialLock);
        sitePlaces[site] = SitePlaces();
    }
    liveSites << site;
    keepingSpares = true;
}

void OCDisplayFrame::showPostedPicture()
{
    PostedPicture posted;
    bool newerQueued = false;
    {
        std::lock_guard<std::mutex> lock(postedLock);
        if (postedPictures.empty())
            return;
        posted = std::move(postedPictures.front());
        postedPictures.pop_front();
        const quint64 number = postedFront++;
        const PUSHVIDEO &record = posted.copy->record;
        const auto queued = posted.isCapture || record.kind != 0
                                ? queuedPictures.end()
                                : queuedPictures.find({record.site, record.channel});
        if (queued != queuedPictures.end()) {
            QueuedPictures &entry = queued->second;
            newerQueued = --entry.count > 0;
            const bool ofNewestPlace =
                number == entry.newest
                || posted.copy->seekSerial == postedPictures[size_t(entry.newest - postedFront)].copy->seekSerial;
            if (ofNewestPlace)
                --entry.ofNewestPlace;
            // The last queued picture of a site gone: its entry goes with it.
            if (entry.count == 0 && !liveSites.contains(record.site))
                queuedPictures.erase(queued);
        }
    }
    const std::shared_ptr<HeldPicture> &copy = posted.copy;
    // Shown or passed over, the copy and its buffer serve the next copy; not
    // one of a site gone, whose spares went with the page's last site. (A
    // tile's signal may have closed the page meanwhile.)
    const QPointer<OCDisplayFrame> self(this);
    const auto giveBack = qScopeGuard([self, &posted] {
        if (self && self->liveSites.contains(posted.copy->record.site))
            self->recycleCopy(std::move(posted.copy));
    });
    if (!posted.isCapture && seekSerialOf(copy->record.site) != copy->seekSerial)
        return;  // of the place before a seek
    // A burst (an open, a seek, a busy window): a tile would only store this
    // picture for the newer one to replace before any tick. The first after
    // a blank is kept, as the tile keeps it: a recording starts on its own
    // first picture.
    if (newerQueued && !awaitsFirstPicture(copy->record.site, copy->record.channel))
        return;
    copy->record.pixels = copy->pixels.isEmpty() ? nullptr : reinterpret_cast<quint8 *>(copy->pixels.data());
    if (posted.isCapture)
        slotReceiveCapture(&copy->record);
    else
        showVideo(&copy->record);
}

void OCDisplayFrame::reportCurrentPicture()
{
    int date = 0, time = 0;
    if (!currentTile || !currentTile->getFrameDateAndTime(date, time, 0) || date <= 0)
        return;
    if (currentTile == reportedTile && date == reportedDate && time == reportedTime)
        return;
    reportedTile = currentTile;
    reportedDate = date;
    reportedTime = time;
    emit signalCurrentPictureTime(this);
}

bool OCDisplayFrame::awaitsFirstPicture(const ISite *site, int channel) const
{
    for (IDPWidget *tile : widgetList) {
        const auto *shown = dynamic_cast<const NDWidget *>(tile);
        if (!shown || !shown->isNoVideo())
            continue;
        for (int entry = 0; entry < tile->getChannelCount(); ++entry)
            if (tile->getSite(entry) == site && tile->getChannel(entry) == channel)
                return true;
    }
    return false;
}

void OCDisplayFrame::countTiles()
{
    tileCount = widgetList.size();
}

// ---- Pictures on the GUI thread ----

void OCDisplayFrame::slotReceiveVideo(PUSHVIDEO *video)
{
    showVideo(video);
}

void OCDisplayFrame::showVideo(PUSHVIDEO *video)
{
    // A picture of a site destroyed meanwhile reaches no tile.
    if (!video || !liveSites.contains(video->site))
        return;
    const QList<IDPWidget *> tiles = widgetList;
    for (IDPWidget *tile : tiles) {
        ISite *first = tile->getSite(0);
        if (first == video->site && !first->isChannelActive(video->channel))
            continue;
        // A thermal reading belongs only to the tile showing its site and channel.
        if (video->kind == 1 && first == video->site && tile->getChannel(0) == video->channel) {
            LIVESTREAM_INFO reading;
            reading.kind = 4;
            reading.averageTemperature = video->meanTemperature;
            reading.maximumTemperature = video->maxTemperature;
            reading.minimumTemperature = video->minTemperature;
            if (g_configuration.enableLiveMetaData)
                saveThermalReading(tile, *video);
            tile->showLiveStreamInfo(&reading);
        }
        const int index = tile->pushVideo(video);
        if (index < 0)
            continue;
        if (first && first->getSiteInfo()) {
            const SITEINFO *info = first->getSiteInfo();
            // Recorded footage must never pass for a live picture, nor a
            // stepped one for a playing one.
            emit signalPrintBottomText(tile, 0, noticeOr(tile, modeText(first)));
            if (info->siteKind == SITE_KIND_FILE)
                emit signalPrintTopText(tile, 1, QString::fromStdString(video->cameraName));
        }
        if (index == 0 && video->kind == 0) {
            const int w = tile->getLayoutMode() != 0 ? tile->getContentWidth() : video->sourceWidth;
            const int h = tile->getLayoutMode() != 0 ? tile->getContentHeight() : video->sourceHeight;
            emit signalPrintBottomText(tile, 5, QStringLiteral("%1 x %2").arg(w).arg(h));
            if (video->time >= 0 && video->date > 0) {
                QString text = g_configuration.dateTimeText(video->date, video->time);
                if (g_configuration.showTextFps)
                    text += QStringLiteral(" (%1/%2f)").arg(tile->getFps()).arg(video->fps);
                emit signalPrintBottomText(tile, 4, text);
                if (tile == currentTile)
                    reportCurrentPicture();
            }
        }
    }
}

QString OCDisplayFrame::captureFileName(const QString &folder, int date, int time, int channel) const
{
    const QDir dir(folder);
    const QString base = QStringLiteral("%1_%2_ch%3").arg(date).arg(time).arg(channel + 1, 2, 10, QLatin1Char('0'));
    QString name = dir.filePath(base + QStringLiteral(".jpg"));
    // Two captures in the same second keep both pictures.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("%1(%2).jpg").arg(base).arg(n));
    return name;
}

void OCDisplayFrame::claimCapture(ISite *site, int channel, CaptureTaker take)
{
    dropCaptureClaim(site, channel);
    captureClaims.emplace_back(site, channel, std::move(take));
}

void OCDisplayFrame::dropCaptureClaim(ISite *site, int channel)
{
    captureClaims.erase(std::remove_if(captureClaims.begin(), captureClaims.end(),
                                       [&](const auto &claim) {
                                           return std::get<0>(claim) == site && std::get<1>(claim) == channel;
                                       }),
                        captureClaims.end());
}

void OCDisplayFrame::slotReceiveCapture(PUSHVIDEO *video)
{
    if (!video || !video->pixels)
        return;
    const QImage image(video->pixels, video->width, video->height, video->width * 4, QImage::Format_RGBA8888);
    // Asked for by a print: it takes the picture, no file is written.
    for (auto it = captureClaims.begin(); it != captureClaims.end(); ++it) {
        if (std::get<0>(*it) != video->site || std::get<1>(*it) != video->channel)
            continue;
        const CaptureTaker take = std::move(std::get<2>(*it));
        captureClaims.erase(it);
        if (take)
            take(image.copy(), *video);
        return;
    }
    // kb_marlo hands a capture of a site to its upload dialog: no file, no message.
    if (video->site && g_configuration.editionString().contains(QLatin1String("kb_marlo"))) {
        const bool open = liveSites.contains(video->site);
        IDPWidget *tile = open ? findWidgetShowing(video->site, video->channel, kindOfSite(video->site)) : nullptr;
        const quint64 key = open && video->site->getSiteInfo() ? video->site->getSiteInfo()->siteKey : 0;
        const QDateTime when = toDateTime(video->date, video->time);
        const QString stamp = when.isValid() ? when.toString(QStringLiteral("yyyyMMdd-HHmmss-")) : QString();
        emit signalImageUploadOpen(image.copy(), tile ? tile->getTopText(1) : QString(), key, video->channel, stamp);
        return;
    }
    const QString folder = g_configuration.capturepath;
    QDir().mkpath(folder);
    const QString fileName = captureFileName(folder, video->date, video->time, video->channel);
    QImage stamped = image.copy();
    // Stamp only from a site still open: a closed tile's site is gone.
    if (liveSites.contains(video->site)) {
        const SITEINFO *info = video->site->getSiteInfo();
        IDPWidget *tile = findWidgetShowing(video->site, video->channel, kindOfSite(video->site));
        const QString title = QStringLiteral("%1:ch.%2 %3")
                                  .arg(info ? info->siteName : QString())
                                  .arg(video->channel + 1)
                                  .arg(tile ? tile->getTopText(1) : QString());
        const QString when = g_configuration.dateTimeText(video->date, video->time);
        QPainter painter(&stamped);
        painter.setFont(QFont(QStringLiteral("Arial"), 12, 75, false));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const auto &step : {std::make_pair(QColor(0, 0, 0, 200), 1), std::make_pair(QColor(250, 250, 0, 200), 0)}) {
            painter.setPen(step.first);
            painter.drawText(50 + step.second, 50 + step.second, title);
            painter.drawText(50 + step.second, 80 + step.second, when);
        }
    }
    if (!stamped.save(fileName, "JPG", -1)) {
        emit signalAutoCloseMessage(tr("Capture"), tr("Error capture image"), 5, QString());
        return;
    }
    emit signalMaskingSendPath(fileName);
    emit signalAutoCloseMessage(tr("Capture"), tr("Capture image success"), 5, tr("Image Masking"));
}

void OCDisplayFrame::rotateOneStep()
{
    // A zoom or resize that settles paints nothing until it ends.
    if (settling)
        return;
    pendingFrames = 0;
    std::map<std::pair<const ISite *, int>, std::shared_ptr<HeldPicture>> held;
    {
        std::lock_guard<std::mutex> lock(heldLock);
        held.swap(heldPictures);
    }
    // A suspended tile is hidden behind a maximised one or a page turn: it
    // paints nothing until it is resumed.
    for (IDPWidget *tile : qAsConst(widgetList))
        if (!tile->isSuspended())
            tile->tick();
    // A tile may take a picture it kept back at its tick.
    reportCurrentPicture();
    // For the next tick, queued behind the pictures already posted: those are
    // older, and a tile shows the last picture it is handed before a tick.
    for (auto &entry : held) {
        if (seekSerialOf(entry.second->record.site) != entry.second->seekSerial)
            continue;  // of the place before a seek
        ++pendingFrames;
        postCopy(std::move(entry.second), false);
    }
}

// ---- Tile signals ----


void OCDisplayFrame::slotCloseClicked(IDPWidget *widget)
{
    // Not inside the button's own signal: the tile is deleted later.
    QPointer<QWidget> alive(asWidget(widget));
    QMetaObject::invokeMethod(
        this,
        [this, widget, alive] {
            if (!alive)
                return;
            closeWidget(widget, true);
            if (widgetList.isEmpty())
                closeAllWidgets();
            else if (selectedWidgets.isEmpty())
                selectWidget(widgetList.first());  // the commands act on a selected tile
        },
        Qt::QueuedConnection);
}
