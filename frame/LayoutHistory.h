#pragma once
// The undo history of a page's grid: snapshots of where each tile is at home
// and how far it spans, newest last, at most ten. A roll-back rebuilds the grid
// of the newest snapshot and drops it.
//
// Snapshots name tiles by pointer; a roll-back uses a pointer only while the
// page's present tile list still holds it. Tiles the page opened after the
// snapshot was taken are placed into free cells (the grid grows toward 4:3 when
// none is free), so that no open tile is left hidden and out of reach.
//
// GUI thread only. The page's widget mutex guards the tile list it passes in.

#include <QList>
#include <QRect>

#include "DBRecords.h"

class IDPWidget;
class IGridHost;
class ILayoutHost;
class OCDisplayLayout;
class QAnimationGroup;

class LayoutHistory
{
public:
    static constexpr int maxSnapshots = 10;

    LayoutHistory() = default;
    LayoutHistory(const LayoutHistory &) = delete;
    LayoutHistory &operator=(const LayoutHistory &) = delete;
    ~LayoutHistory() { clear(); }

    // Fills `out` (kind 3, no name) with the grid's counts and one scene record
    // per tile of `tiles`, in that order, that has a home cell.
    static void captureLayout(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
                              const ILayoutHost *host, FAVORITE_DB_ITEM &out);

    // Appends a snapshot of the present layout, dropping the oldest beyond ten.
    // False (nothing kept) when no tile has a home cell.
    bool push(const OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
              const ILayoutHost *host);

    // Restores the newest snapshot into `layout` and drops it. Tile moves go into
    // `group`, which is cleared first; the caller starts it. Returns the first
    // tile placed; null when the history is empty or no tile came back.
    IDPWidget *rollBack(OCDisplayLayout &layout, const QList<IDPWidget *> &tiles,
                        IGridHost *gridHost, const ILayoutHost *host, QAnimationGroup *group);

    // The page closed the tile: no snapshot names it any more, so a later tile
    // at the same address counts as opened after every snapshot.
    void forgetTile(IDPWidget *tile);

    int size() const { return snapshots.size(); }
    const FAVORITE_DB_ITEM *newest() const
    {
        return snapshots.isEmpty() ? nullptr : snapshots.last().record;
    }
    void clear();

private:
    struct Snapshot {
        FAVORITE_DB_ITEM *record;        // owned
        QList<IDPWidget *> knownTiles;   // the page's tiles when it was taken
    };
    QList<Snapshot> snapshots;
};
