// Sites kept in the main database: device sites dropped as site, channel or
// favorite items. createSite makes only file sites, so in this program these
// paths end without a tile; they still read the database through bound
// queries and check every number that comes from it.

#include "OCDisplayFrame.h"
#include "OCDisplayFrameShared.h"

#include "CDBManager.h"
#include "Configuration.h"
#include "DateHelpers.h"
#include "Editions.h"
#include "GridArrange.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "TileKind.h"
#include "TileWords.h"

#include <QDir>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QStandardPaths>

#include <cmath>
#include <limits>

using namespace displayframe;

namespace {


// Channel numbers become bits of a 64-bit mask through quint64(1) << channel, and a shift by a
// negative number or by 64 and more is undefined. Channel 63 is the last that fits, as the top
// bit.
bool validChannel(int channel)
{
    return channel >= 0 && channel < 64;
}

// Matches on the stored seq, not on the position in the list, so gaps and reordered rows do no
// harm. The pointer comes out of the row's own list: use it only while the row lives.
const CHANNEL_DB_ITEM *channelRow(const SITE_DB_ITEM &row, int channel)
{
    for (const CHANNEL_DB_ITEM *c : row.channels)
        if (c && c->seq == channel)
            return c;
    return nullptr;
}

} // namespace

// ---- The database ----

CDBManager *OCDisplayFrame::siteDatabase()
{
    // Opened on first need and kept until openSiteDatabase drops it. Without a path set, the file
    // is <home>/<product folder>/<product folder>.db, and the folder is made first.
    if (!dbManager) {
        QString path = dbPath;
        if (path.isEmpty()) {
            const QDir home(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
            home.mkpath(g_productFolder);
            path = QDir(home.filePath(g_productFolder)).filePath(g_productFolder + QStringLiteral(".db"));
        }
        dbManager = std::make_unique<CDBManager>();
        dbManager->open(path, false);
    }
    return dbManager.get();
}

// The path is stored and the old manager dropped before siteDatabase() runs, since that call
// returns a manager it already has without looking at the path. Pointers taken from siteDatabase()
// earlier are dead after this. An empty path leads back to the default file.
bool OCDisplayFrame::openSiteDatabase(const QString &path)
{
    dbPath = path;
    dbManager.reset();
    return siteDatabase() != nullptr;
}

// Ids arrive unsigned but the query takes a signed 64-bit number: anything above
// 9223372036854775807 would turn negative in the cast, so it is refused before it.
bool OCDisplayFrame::readDbSite(qulonglong siteId, SITE_DB_ITEM &row)
{
    CDBManager *db = siteDatabase();
    return db && siteId <= qulonglong(std::numeric_limits<qint64>::max()) && db->selectSite(qint64(siteId), row);
}

// The result tells only whether the kind is known. A known kind whose site could not be made gives
// true with *out null, so callers test both.
bool OCDisplayFrame::createSiteForKind(ISite **out, int kind)
{
    *out = nullptr;
    int type = -1;
    switch (kind) {
    case 1: type = 0; break;
    case 2:
    case 10: type = 1; break;
    case 3: type = 2; break;
    case 200: type = 3; break;
    case 300: type = 6; break;
    default: return false;
    }
    // Whatever a failed call left in *out is wiped: callers may take a non-null pointer for a
    // usable site.
    if (!makeSiteOfType(out, type))
        *out = nullptr;
    return true;
}

// Gathers all a new device site needs to open: address and login from the database row, start
// time, stream choice and the callbacks. If the row can't be read it returns false with out
// untouched.
bool OCDisplayFrame::fillDbSiteInfo(qulonglong siteId, bool playback, quint64 channelMask, QDateTime time,
                                    SITEINFO &out)
{
    SITE_DB_ITEM row;
    if (!readDbSite(siteId, row))
        return false;
    out.owner = this;
    out.siteKey = siteId;
    out.siteName = QString::fromUtf8(row.name);
    out.siteAddress = QString::fromUtf8(row.ip);
    out.port = row.port;
    out.userId = QString::fromUtf8(row.userid);
    out.password = QString::fromUtf8(row.password);  // kept in memory only, never logged
    out.mac = QString::fromUtf8(row.mac);
    out.siteKind = playback ? SITE_KIND_DEVICE_PLAYBACK : SITE_KIND_LIVE;
    out.channelMask = channelMask;
    out.cameraCount = row.totalcamera;
    // 5 March 2024, 07:08:09 becomes startDate 20240305 and startTime 70809; the leading zero of
    // the hour is lost in the number.
    timeFields(time, out.startDate, out.startTime);
    // Every entry gets the same value, the low byte of the configured stream type.
    out.streamType.fill(quint8(g_configuration.streamType & 0xff));
    out.deviceFlag = quint8(row.use_p2p != 0);
    // The callbacks hold a bare pointer to this frame, so the frame has to outlive every site
    // opened with them.
    out.audioCallback = [this](AUDIODATA *audio) { callbackAudio(audio); };
    out.videoCallback = [this](PUSHVIDEO *video, bool isCapture) { callbackVideo(video, isCapture); };
    out.snapshotCallback = [this](SNAPSHOT *snapShot) { callbackSnapShot(snapShot); };
    out.recDateInfoCallback = [this](RECDATEINFO *info) { callbackRecDateInfo(info); };
    out.recordTableInfoCallback = [this](RECORDTABLEINFO *info) { callbackRecordInfo(info); };
    out.timeTableDataCallback = [this](quint64 key) { callbackCalendar(key); };
    out.eventCallback = [this](EVENTDATA *event) { callbackEvent(event); };
    out.channelErrorCallback = [this](CHANNEL_ERROR *error) { callbackChannelError(error); };
    out.statusCallback = [this](quint64 key, quint64 mask, int code, const char *text, int sourceKind,
                                quint64 owner) { callbackError(key, mask, code, text, sourceKind, owner); };
    return true;
}

// ---- Sites and tiles ----

bool OCDisplayFrame::limitReached(int tiles)
{
    // Asks for the whole batch at once: with a limit of 16 and 15 tiles open, one more passes and
    // two do not. True means the caller has to stop, and the limit has already been raised with
    // raiseChannelLimit by then.
    if (channelLimit >= totalChannelCount + tiles)
        return false;
    raiseChannelLimit();
    return true;
}

// The open site of that key and kind, else a new device site (null when
// none can be made).
ISite *OCDisplayFrame::dbSiteFor(qulonglong siteId, bool playback, bool &isNew)
{
    // Live and playback are looked up apart, so one device can have a site of each kind open.
    // isNew makes the caller responsible for opening the site, and for releasing it if no tile
    // comes of it.
    isNew = false;
    if (ISite *site = findSite(siteId, playback ? 1 : 0))
        return site;
    ISite *site = nullptr;
    if (!createSiteForKind(&site, kDeviceSiteKind) || !site)
        return nullptr;
    addLiveSite(site);
    isNew = true;
    return site;
}

// Brings a site to the wanted channels and time in one of three ways. A new one is filled from the
// database and opened; an open playback site is moved to the time as a whole, and mask is not
// used; an open live site gets the channels of mask opened in addition.
void OCDisplayFrame::startDbSite(ISite *site, qulonglong siteId, bool playback, bool isNew, quint64 mask,
                                 const QDateTime &time, int audioChannel)
{
    if (isNew) {
        SITEINFO info;
        if (!fillDbSiteInfo(siteId, playback, mask, time, info))
            return;
        // The site is reset before it is opened, and sound and live storage are set on the opened
        // site.
        site->reset(0);
        site->open(&info);
        site->setAudioEnabled(audioOn);
        site->setAudioChannel(audioChannel);
        site->setLiveStorage(g_configuration.livestoragepath, g_configuration.enableLiveStorage,
                             g_configuration.liveStorageIFrame);
    } else if (playback) {
        // An invalid time leaves a running playback where it is.
        if (time.isValid())
            seekSite(site, time);
    } else {
        // Channels joining a live site use the open parameter it was opened with, or 0 if it has
        // no info.
        const SITEINFO *info = site->getSiteInfo();
        int date = 0, hms = 0;
        timeFields(time, date, hms);
        site->openChannelsAt(mask, info ? info->openParam : 0, date, hms);
    }
    titleChannels(site, siteId);
}

// Reads the row afresh and titles all its channels, not only those being opened. Stored numbers
// outside 0 to 63 are passed over.
void OCDisplayFrame::titleChannels(ISite *site, qulonglong siteId)
{
    SITE_DB_ITEM row;
    if (!readDbSite(siteId, row))
        return;
    for (const CHANNEL_DB_ITEM *c : row.channels)
        if (c && validChannel(c->seq))
            site->setChannelTitle(c->seq, c->name.toStdString(), 12, 16);
}

// Binds a tile to a channel and lists it. With a null tile it makes one, and null comes back only
// when that fails. Finding a cell for the tile is left to the caller.
IDPWidget *OCDisplayFrame::addDbTile(IDPWidget *tile, ISite *site, int channel, const SITE_DB_ITEM &row, bool playback)
{
    if (!tile)
        tile = createTile();
    if (!tile)
        return nullptr;
    tile->setSite(site, channel, -1);
    tile->setTopText(0, QStringLiteral("%1:").arg(QString::fromUtf8(row.name)));
    if (const CHANNEL_DB_ITEM *c = channelRow(row, channel))
        tile->setChannelInfo(*c, 0);
    tile->setBottomText(0, tilewords::text(tilewords::NoChannel));
    tile->setPlayback(playback);
    QMutexLocker lock(&widgetMutex);
    // A drop target, or a tile from createWidgetAt, is in the list already and must not be entered
    // twice. List and tile count change under the same lock.
    if (!widgetList.contains(tile))
        widgetList << tile;
    countTiles();
    return tile;
}

// Makes a tile per channel, gives each a free cell and puts them all into the grid in one go. The
// bits of the channels that got a tile are added to mask, which the caller then opens. Channels
// must be within 0 to 63, as the shift relies on it.
QList<IDPWidget *> OCDisplayFrame::placeChannelTiles(const QList<int> &channels, QPoint dropPoint,
                                                    const std::function<IDPWidget *(int)> &make, quint64 &mask)
{
    const int count = channels.size();
    emit signalLoadingSetRange(0, count);
    // Room for a square block: 5 channels have a root of about 2.24, so the grid grows for a side
    // of 3.
    growForDrop(dropPoint, int(std::ceil(std::sqrt(double(count)))));
    animationGroup->clear();
    QList<IDPWidget *> tiles;
    QList<QPoint> cells;
    for (int i = 0; i < count; ++i) {
        emit signalLoadingSetValue(i);
        IDPWidget *tile = make(channels[i]);
        // A channel without a tile takes no cell and no mask bit, so tiles and cells stay in step,
        // index by index.
        if (!tile)
            continue;
        int row = 0, col = 0;
        // The tiles enter the grid only after the loop, so the cells already given out are passed
        // along to keep them from being given twice.
        takeCell(row, col, cells);
        relayoutGridNow();
        tiles << tile;
        cells << QPoint(row, col);
        // Channels 0 and 2 give 1 | 4 = 5.
        mask |= quint64(1) << channels[i];
    }
    displayLayout->putWidgets(tiles, cells, animationGroup, false);
    // The sites learn the cells' sizes before they open: their first pictures
    // are not converted at the recording's size (the tiles, still sliding in,
    // tell theirs again once shown).
    for (int k = 0; k < tiles.size(); ++k) {
        const OCCell *cell = displayLayout->getCell(cells[k].x(), cells[k].y());
        // Only a cell that really holds this tile may tell its size; a tile that was not placed
        // there is skipped.
        if (!cell || cell->widget != tiles[k])
            continue;
        for (int entry = 0; entry < tiles[k]->getChannelCount(); ++entry)
            setChannelDisplaySize(tiles[k], entry, cell->size);
    }
    animationGroup->start();
    // The loop stops at count - 1, so this brings the progress to its end.
    emit signalLoadingSetValue(count);
    return tiles;
}

// Shows one channel in the given target, or in a new tile placed by the drop point. Null does not
// always mean failure: it is also the answer when an open playback tile was moved to the time
// instead.
IDPWidget *OCDisplayFrame::createChannelWidget(qulonglong siteId, int channel, IDPWidget *target, QPoint dropPoint,
                                               bool playback, QDateTime time)
{
    // The target is only compared with the list here, not used, so a pointer to a tile no longer
    // listed is turned away before anything calls it.
    if (!validChannel(channel) || (target && !widgetList.contains(target)))
        return nullptr;
    // A given target is already on the page, so the limit is asked only for a new tile.
    if (!target && limitReached(1))
        return nullptr;
    computeDisplayArea(false, QSize());
    SITE_DB_ITEM row;
    if (!readDbSite(siteId, row))
        return nullptr;
    bool isNew = false;
    ISite *site = dbSiteFor(siteId, playback, isNew);
    if (!site)
        return nullptr;
    // A channel a playback tile already shows: go to the time instead.
    if (!isNew && playback && findWidgetShowing(site, channel, 1)) {
        // The mask can be 0, as startDbSite only seeks a playback site that is already open.
        startDbSite(site, siteId, true, false, 0, time, channel);
        return nullptr;
    }
    if (!target)
        animationGroup->clear();
    IDPWidget *tile = addDbTile(target, site, channel, row, playback);
    if (!tile) {
        // Only a site made by this call is released; one found open may be serving other tiles.
        if (isNew)
            releaseSite(site);
        return nullptr;
    }
    if (!target) {
        // Next to the cell dropped on, or in its free cell; else the first free one.
        int r = -1, c = -1, zone = -1;
        IDPWidget *under = nullptr;
        bool placed = false;
        if (dropPoint.x() >= 0 && dropPoint.y() >= 0 && displayLayout->findCellAt(dropPoint, r, c, under, zone)) {
            // Zones 0 and 1 put a new column before or after the cell, 2 and 3 a new row. The ++
            // makes the index that of the new line: zone 1 on column 2 inserts column 3, and the
            // tile goes there. Any other zone tries the cell itself.
            switch (zone) {
            case 0: displayLayout->insertColumn(c, false); break;
            case 1: displayLayout->insertColumn(++c, false); break;
            case 2: displayLayout->insertRow(r, false); break;
            case 3: displayLayout->insertRow(++r, false); break;
            default: break;
            }
            relayoutGridNow();
            placed = displayLayout->putWidget(tile, r, c, animationGroup);
        }
        // Reached without a usable drop point, and also when the chosen cell did not take the
        // tile.
        if (!placed) {
            takeCell(r, c, {});
            relayoutGridNow();
            displayLayout->putWidget(tile, r, c, animationGroup);
        }
        animationGroup->start();
    }
    // Started only now, with the tile bound and placed. The mask holds this one channel: channel 5
    // gives 32.
    startDbSite(site, siteId, playback, isNew, quint64(1) << channel, time, channel);
    selectWidget(tile);
    return tile;
}

// Opens all channels of a stored site, each in its own tile; kind 1 means playback, any other
// value live. Every way out closes the loading dialog, so callers need not do it.
void OCDisplayFrame::openDbSiteChannels(qulonglong siteId, QPoint dropPoint, int kind, QDateTime time)
{
    const bool playback = kind == 1;
    SITE_DB_ITEM row;
    QList<int> channels;
    // A failed read leaves the list empty and ends below like a site without channels. Repeated
    // and out-of-range numbers are dropped, so the count equals the tiles wanted.
    if (readDbSite(siteId, row))
        for (const CHANNEL_DB_ITEM *c : row.channels)
            if (c && validChannel(c->seq) && !channels.contains(c->seq))
                channels << c->seq;
    const int count = channels.size();
    // All or nothing: with a limit of 16 and 10 tiles open, a site of 8 channels opens none of
    // them.
    if (count == 0 || limitReached(count)) {
        emit signalLoadingDialogClose();
        return;
    }
    computeDisplayArea(false, QSize());
    bool isNew = false;
    ISite *site = dbSiteFor(siteId, playback, isNew);
    if (!site) {
        emit signalLoadingDialogClose();
        return;
    }
    quint64 mask = 0;
    // The maker holds row by reference; that works because it is called only inside
    // placeChannelTiles, while row is still here.
    const QList<IDPWidget *> tiles = placeChannelTiles(
        channels, dropPoint,
        [this, site, &row, playback](int channel) { return addDbTile(nullptr, site, channel, row, playback); }, mask);
    // One start for all channels together, once mask has been filled by the placing above.
    startDbSite(site, siteId, playback, isNew, mask, time, 0);
    if (selectedWidgets.isEmpty() && !tiles.isEmpty())
        selectWidget(tiles.first());
    emit signalLoadingDialogClose();
}

// Two uses: with a tile, the channel becomes entry index of it, and the position and span are not
// read; without one, a new single tile is made at the position, and index is not read.
IDPWidget *OCDisplayFrame::openFavoriteChannel(qulonglong siteId, int channel, IDPWidget *tile, int row, int col,
                                               int rowSpan, int colSpan, int index)
{
    if (!validChannel(channel) || (tile && !widgetList.contains(tile)))
        return nullptr;
    if (!tile && limitReached(1))
        return nullptr;
    SITE_DB_ITEM siteRow;
    if (!readDbSite(siteId, siteRow))
        return nullptr;
    bool isNew = false;
    ISite *site = dbSiteFor(siteId, false, isNew);
    if (!site)
        return nullptr;
    if (tile) {
        // A tile has at most four entries, 0 to 3.
        if (index < 0 || index >= 4) {
            if (isNew)
                releaseSite(site);
            return nullptr;
        }
        tile->setSite(site, channel, index);
    } else {
        // Favorite positions come from the database: brought into the grid.
        if (row >= 0 && col >= 0)
            displayLayout->clampToGrid(row, col);
        // A position of -1 was not clamped above, so it reaches createWidgetAt, which then looks
        // for a free cell.
        tile = createWidgetAt(0, 1, row, col, qMax(1, rowSpan), qMax(1, colSpan), false);
        if (!tile || !addDbTile(tile, site, channel, siteRow, false)) {
            if (isNew)
                releaseSite(site);
            return nullptr;
        }
    }
    // Channels of one site in a favorite share it: the first opens the site, later ones come here
    // with isNew false and are added by their own mask bit.
    startDbSite(site, siteId, false, isNew, quint64(1) << channel, QDateTime::currentDateTime(), channel);
    return tile;
}

// Makes an empty tile and places it, at a free cell when row or col is -1 (the span is then not
// used), else at the given cell with its span. The tile is listed only once it has a place;
// otherwise it is destroyed and null returned.
IDPWidget *OCDisplayFrame::createWidgetAt(int layoutMode, int channelCount, int row, int col, int rowSpan,
                                          int colSpan, bool animate)
{
    IDPWidget *tile = nullptr;
    const auto type = tilekind::pageTileType(g_configuration.specHigh);
    if (!createDPWidget(&tile, mainWindow, this, type, layoutMode, qBound(1, channelCount, 4)) || !tile)
        return nullptr;
    applyMinimumSize(tile);
    tile->setBottomText(0, tilewords::text(tilewords::NoChannel));
    if (animate)
        animationGroup->clear();
    QAnimationGroup *group = animate ? animationGroup : nullptr;
    bool placed = false;
    if (row == -1 || col == -1) {
        int r = 0, c = 0;
        // The search may have grown the grid, so the layout is redone before the tile goes in.
        if (gridarrange::findOrGrowFreeCell(*displayLayout, r, c, nullptr)) {
            relayoutGridNow();
            placed = displayLayout->putWidget(tile, r, c, group);
        }
    } else {
        placed = displayLayout->placeSpannedWidget(tile, row, col, qMax(1, rowSpan), qMax(1, colSpan), group, QRect());
        if (placed)
            relayoutGridNow();
    }
    // A cell outside the grid or already taken gets no tile.
    if (!placed) {
        // Not in widgetList yet, so nothing else has to be undone.
        destroyDPWidget(&tile);
        return nullptr;
    }
    {
        QMutexLocker lock(&widgetMutex);
        widgetList << tile;
        countTiles();
    }
    if (animate)
        animationGroup->start();
    return tile;
}

// ---- Create slots of the database drops ----

bool OCDisplayFrame::dropsOnTile(QPoint point)
{
    // True only for the middle of a cell that holds a tile. The edge zones 0 to 3 ask for a new
    // row or column, and a point of (-1, -1), used for no drop point, gives false.
    int row = -1, col = -1, zone = -1;
    IDPWidget *under = nullptr;
    return point.x() >= 0 && point.y() >= 0 && displayLayout->findCellAt(point, row, col, under, zone) && zone == 4
           && under;
}

// A site dropped on the middle of a tile opens nothing and only closes the loading dialog; in the
// other case openDbSiteChannels closes it. The main window is told either way.
void OCDisplayFrame::slotCreateSiteItem(qulonglong id, QPoint pt)
{
    if (!deviceItemAllowed(false))
        return;
    computeDisplayArea(false, QSize());
    if (dropsOnTile(pt))
        emit signalLoadingDialogClose();
    else
        openDbSiteChannels(id, pt, 0, QDateTime::currentDateTime());
    emit signalDisplayFrameToMain(this, 1, id);
}

// (-1, -1) stands for no drop point.
void OCDisplayFrame::slotCreateSiteItem(qulonglong id)
{
    slotCreateSiteItem(id, QPoint(-1, -1));
}

// As the live slot, but with kind 1 and a start time. Should toDateTime give an invalid time, a
// new site opens with zero date and time, and one already open is not moved.
void OCDisplayFrame::slotCreateSiteItemPB(qulonglong id, QPoint pt, int date, int time)
{
    if (!deviceItemAllowed(false))
        return;
    computeDisplayArea(false, QSize());
    if (dropsOnTile(pt))
        emit signalLoadingDialogClose();
    else
        openDbSiteChannels(id, pt, 1, toDateTime(date, time));
    emit signalDisplayFrameToMain(this, 1, id);
}

// createChannelWidget computes the display area itself but leaves the loading dialog alone, so it
// is closed here whether or not a tile came of it.
void OCDisplayFrame::slotCreateChannelItem(qulonglong id, int channel, QPoint pt)
{
    if (!deviceItemAllowed(false))
        return;
    createChannelWidget(id, channel, nullptr, pt, false, QDateTime::currentDateTime());
    emit signalLoadingDialogClose();
    emit signalDisplayFrameToMain(this, 1, id);
}

void OCDisplayFrame::slotCreateChannelItem(qulonglong id, int channel)
{
    slotCreateChannelItem(id, channel, QPoint(-1, -1));
}

// If an open playback site already shows this channel in a tile, no tile is added and the site
// moves to the time.
void OCDisplayFrame::slotCreateChannelItemPB(qulonglong id, int channel, QPoint pt, int date, int time)
{
    if (!deviceItemAllowed(false))
        return;
    createChannelWidget(id, channel, nullptr, pt, true, toDateTime(date, time));
    emit signalLoadingDialogClose();
    emit signalDisplayFrameToMain(this, 1, id);
}

// Adds the stored channel details to an entry that openFavoriteChannel has just bound. The row is
// found through the site's own key, so site info must be there; the last two parameters are not
// used.
void OCDisplayFrame::bindFavoriteChannel(ISite *site, int channel, int index, IDPWidget *tile, int, QDateTime)
{
    if (!site || !tile || !site->getSiteInfo())
        return;
    SITE_DB_ITEM row;
    if (!readDbSite(site->getSiteInfo()->siteKey, row))
        return;
    if (const CHANNEL_DB_ITEM *c = channelRow(row, channel))
        tile->setChannelInfo(*c, index);
    emit signalPrintTopText(tile, 0, QString::fromUtf8(row.name));
    tile->setSite(site, channel, index);
}

// The meaning of siteId hangs on chId: with -1 it is the id of a favorite, whose scenes are all
// opened; otherwise it is a site, and chId is the database id of a channel, not its number on the
// device.
void OCDisplayFrame::slotCreateFavoriteChannelItem(qulonglong siteId, int chId, QPoint pt)
{
    if (!deviceItemAllowed(true))
        return;
    computeDisplayArea(false, QSize());
    CDBManager *db = siteDatabase();
    const auto limitMessage = [this] {
        raiseChannelLimit();
        emit signalLoadingDialogClose();
    };
    // The same bound as in readDbSite, needed here because siteId goes straight into a signed
    // query.
    const bool validId = siteId <= qulonglong(std::numeric_limits<qint64>::max());
    if (!dropsOnTile(pt) && db && validId) {
        animationGroup->clear();
        if (chId == -1) {
            FAVORITE_DB_ITEM favorite;
            if (db->selectFavorite(qint64(siteId), favorite)) {
                const int scenes = int(favorite.scenes.size());
                // Each scene counts as one, also when it shows several channels, and the favorite
                // opens whole or not at all.
                if (channelLimit < scenes + totalChannelCount) {
                    limitMessage();
                    return;
                }
                // The whole count of the layout, not only what is missing.
                if (displayLayout->getRowCount() < favorite.rowcount)
                    displayLayout->addRows(qBound(0, favorite.rowcount, 64));
                // The stored count is capped: 1000 columns in the database ask for no more than
                // 64.
                if (displayLayout->getColumnCount() < favorite.colcount)
                    displayLayout->addColumns(qBound(0, favorite.colcount, 64));
                relayoutGridNow();
                emit signalLoadingSetRange(0, scenes);
                for (int i = 0; i < scenes; ++i) {
                    emit signalLoadingSetValue(i);
                    const FAVORITE_DB_SCENE_ITEM *scene = favorite.scenes[size_t(i)];
                    // A negative site id would become a huge unsigned one in the cast below, so
                    // such a scene is skipped.
                    if (!scene || scene->site_id < 0)
                        continue;
                    const qulonglong sceneSite = qulonglong(scene->site_id);
                    if (scene->channel_count > 1) {
                        int row = scene->row, col = scene->col;
                        if (row >= 0 && col >= 0)
                            displayLayout->clampToGrid(row, col);
                        // Values 1 to 3 are taken as the layout; anything else, such as 0 or 7,
                        // becomes 3.
                        const int layout = scene->panorama_type >= 1 && scene->panorama_type <= 3
                                               ? scene->panorama_type
                                               : 3;
                        IDPWidget *tile = createWidgetAt(layout, scene->channel_count, row, col,
                                                         qMax(1, scene->rowspan), qMax(1, scene->colspan), false);
                        const qint64 ids[4] = {scene->channel_id_0, scene->channel_id_1, scene->channel_id_2,
                                               scene->channel_id_3};
                        // Without a tile the loop does not start. At most four ids exist, so a
                        // stored count of 6 fills entries 0 to 3; an entry whose channel can't be
                        // read stays unbound while the rest go on.
                        for (int k = 0; tile && k < qMin(4, scene->channel_count); ++k) {
                            CHANNEL_DB_ITEM channelRowOf;
                            if (ids[k] < 0 || !db->selectChannel(ids[k], channelRowOf))
                                continue;
                            // The scene stores database ids; seq is the channel number the site
                            // knows. Binding follows only on success, as it takes the site from
                            // the entry just set.
                            if (openFavoriteChannel(sceneSite, channelRowOf.seq, tile, scene->row, scene->col,
                                                    scene->rowspan, scene->colspan, k))
                                bindFavoriteChannel(tile->getSite(k), channelRowOf.seq, k, tile, 0,
                                                    QDateTime::currentDateTime());
                        }
                    } else {
                        CHANNEL_DB_ITEM channelRowOf;
                        // Either field may hold the channel: channel_id goes first, and
                        // channel_id_0 serves when it is negative.
                        const qint64 id = scene->channel_id >= 0 ? scene->channel_id : scene->channel_id_0;
                        if (id < 0 || !db->selectChannel(id, channelRowOf))
                            continue;
                        openFavoriteChannel(sceneSite, channelRowOf.seq, nullptr, scene->row, scene->col,
                                            scene->rowspan, scene->colspan, -1);
                    }
                }
                emit signalLoadingSetValue(scenes);
            }
        } else {
            CHANNEL_DB_ITEM channelRowOf;
            if (db->selectChannel(chId, channelRowOf)) {
                // Leaves before the closing signals at the end, so limitMessage closes the loading
                // dialog itself and the main window is not told.
                if (channelLimit < totalChannelCount + 1) {
                    limitMessage();
                    return;
                }
                createChannelWidget(siteId, channelRowOf.seq, nullptr, pt, false, QDateTime::currentDateTime());
            }
        }
        animationGroup->start();
    }
    emit signalLoadingDialogClose();
    emit signalDisplayFrameToMain(this, 3, siteId);
}

// Adds an empty tile of the given type at a free cell; the site and channel passed in are not
// used.
void OCDisplayFrame::slotCreateWidgetItem(ISite *, int, IDPWidget::DISPLAY_TYPE type)
{
    computeDisplayArea(false, QSize());
    animationGroup->clear();
    IDPWidget *tile = nullptr;
    if (!createDPWidget(&tile, mainWindow, this, type, 0, 1) || !tile)
        return;
    applyMinimumSize(tile);
    int row = 0, col = 0;
    if (!gridarrange::findOrGrowFreeCell(*displayLayout, row, col, nullptr)) {
        // Destroyed before it was listed, so the list and the tile count need no correction.
        destroyDPWidget(&tile);
        return;
    }
    {
        QMutexLocker lock(&widgetMutex);
        widgetList << tile;
        countTiles();
    }
    relayoutGridNow();
    displayLayout->putWidget(tile, row, col, animationGroup);
    animationGroup->start();
    // A maximized tile stays on top of the new one, and the selection is left as it was; otherwise
    // the new tile becomes the only one selected.
    if (maximizedWidget) {
        if (QWidget *shown = asWidget(maximizedWidget))
            shown->raise();
    } else {
        deselectAllWidgets();
        selectWidget(tile);
    }
}
