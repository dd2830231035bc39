/*
 * Records which cells a page's tiles occupy and puts them back later. captureLayout turns the grid
 * into a record; push stores it together with the page's tile list, and rollBack takes the newest
 * one, rebuilds the grid from it and then fits in newer tiles. The snapshot list owns its records
 * through raw pointers, so each path that removes an entry also deletes its record. forgetTile has
 * to run when a tile closes, before its address can be reused.
 */
#include "LayoutHistory.h"

#include <QAnimationGroup>

#include "GridArrange.h"
#include "IGridHost.h"
#include "ILayoutHost.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"

namespace {

// The name field holds at most 127 bytes; a cut never splits a UTF-8 sequence.
QByteArray cutName(const QByteArray &name)
{
    const int limit = 127;
    if (name.size() <= limit)
        return name;
    // Byte 127 is the first one dropped; while it is a continuation byte, the cut moves back. With
    // a three-byte character at bytes 126 to 128, end goes from 127 to 126 and the whole character
    // is left out.
    int end = limit;
    while (end > 0 && (uchar(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

bool names(const FAVORITE_DB_ITEM &record, IDPWidget *tile)
{
    for (const FAVORITE_DB_SCENE_ITEM *scene : record.scenes)
        if (scene->tile == tile)
            return true;
    return false;
}

// Tiles the snapshot names that the page has closed since are forgotten; the
// others are hidden until the grid is rebuilt.
void hideOrForget(FAVORITE_DB_ITEM &record, const QList<IDPWidget *> &tiles, IGridHost *gridHost)
{
    for (FAVORITE_DB_SCENE_ITEM *scene : record.scenes) {
        if (!scene->tile)
            continue;
        if (!tiles.contains(scene->tile))
            scene->tile = nullptr;
        else if (gridHost)
            gridHost->requestHide(scene->tile);
    }
}

} // namespace

void LayoutHistory::captureLayout(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
                                  const ILayoutHost *host, FAVORITE_DB_ITEM &out)
{
    out.kind = 3;
    out.name.clear();
    out.rowcount = layout.getRowCount();
    out.colcount = layout.getColumnCount();
    for (IDPWidget *tile : tiles) {
        // Column by column, rows top to bottom.
        const OCCell *home = nullptr;
        int row = -1, col = -1;
        // Testing home in both loop conditions ends the scan at the first match.
        for (int c = 0; c < out.colcount && !home; ++c) {
            for (int r = 0; r < out.rowcount && !home; ++r) {
                const OCCell *cell = layout.getCell(r, c);
                if (cell && cell->widget == tile) {
                    home = cell;
                    row = r;
                    col = c;
                }
            }
        }
        if (!home)
            continue;
        auto *scene = new FAVORITE_DB_SCENE_ITEM;
        // A tile without channel information names no site and no channel.
        scene->site_id = 0;
        scene->channel_id = 0;
        if (host)
            host->describeTile(tile, *scene);
        scene->name = cutName(scene->name);
        // Set after describeTile, so the position always comes from the grid, whatever the host
        // filled in.
        scene->id = 0;
        scene->row = row;
        scene->col = col;
        scene->rowspan = home->rowSpan;
        scene->colspan = home->colSpan;
        scene->tile = tile;
        out.scenes.push_back(scene);
    }
}

bool LayoutHistory::push(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
                         const ILayoutHost *host)
{
    auto *record = new FAVORITE_DB_ITEM;
    captureLayout(layout, tiles, host, *record);
    if (record->scenes.empty()) {
        delete record;
        return false;
    }
    snapshots.append({record, tiles});
    // An eleventh snapshot makes the size 11, so the oldest goes.
    while (snapshots.size() > maxSnapshots)
        delete snapshots.takeFirst().record;
    return true;
}

IDPWidget *LayoutHistory::rollBack(OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
                                   IGridHost *gridHost, const ILayoutHost *host,
                                   QAnimationGroup *group)
{
    if (snapshots.isEmpty())
        return nullptr;
    // Must be taken before layout.clear(): it tells which tiles are in the grid now and so have a
    // rectangle to slide from.
    FAVORITE_DB_ITEM present;
    captureLayout(layout, tiles, host, present);
    hideOrForget(present, tiles, gridHost);
    // Out of the list, the record belongs to this function, which deletes it at the end.
    const Snapshot newest = snapshots.takeLast();
    FAVORITE_DB_ITEM &record = *newest.record;
    hideOrForget(record, tiles, gridHost);

    layout.clear();
    layout.addRows(record.rowcount);
    layout.addColumns(record.colcount);
    if (group)
        group->clear();

    IDPWidget *firstPlaced = nullptr;
    for (const FAVORITE_DB_SCENE_ITEM *scene : record.scenes) {
        if (!scene->tile)
            continue;
        const QRect from = gridHost && names(present, scene->tile)
                               ? gridHost->tileGeometry(scene->tile)
                               : QRect();
        // The placement stands left of the &&, so tiles after the first are still placed.
        if (layout.placeSpannedWidget(scene->tile, scene->row, scene->col, scene->rowspan,
                                      scene->colspan, group, from)
            && !firstPlaced)
            firstPlaced = scene->tile;
    }
    // Tiles opened since the snapshot get free cells rather than staying
    // hidden while they decode.
    for (IDPWidget *tile : tiles) {
        // A tile that was open at the snapshot but had no home cell then is not placed now either.
        if (newest.knownTiles.contains(tile) || names(record, tile))
            continue;
        int row = -1, col = -1;
        if (gridarrange::findOrGrowFreeCell(layout, row, col)
            && layout.placeSpannedWidget(tile, row, col, 1, 1, group, QRect())
            && !firstPlaced)
            firstPlaced = tile;
    }
    // Comes after the newcomers, since finding them cells may have grown the grid.
    layout.relayout(nullptr, QEasingCurve::OutCubic);
    delete newest.record;
    return firstPlaced;
}

void LayoutHistory::forgetTile(IDPWidget *tile)
{
    // Both traces must go: an address left in knownTiles would make rollBack skip a new tile
    // there.
    for (Snapshot &snapshot : snapshots) {
        snapshot.knownTiles.removeAll(tile);
        for (FAVORITE_DB_SCENE_ITEM *scene : snapshot.record->scenes)
            if (scene->tile == tile)
                scene->tile = nullptr;
    }
}

void LayoutHistory::clear()
{
    while (!snapshots.isEmpty())
        delete snapshots.takeFirst().record;
}
