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
