#pragma once
// What layout snapshots and screen-mode templates need of the page's tiles
// beyond IGridHost: the channel records a snapshot names, the tile's running
// animation, and the stream choice of its channels. The page answers through
// the tile contract and the tiles' sites; tests answer with fakes.

#include <QSize>

class IDPWidget;
class FAVORITE_DB_SCENE_ITEM;

class ILayoutHost
{
public:
    virtual ~ILayoutHost() = default;

    // Fills the scene record's site_id, channel_id, panorama_type,
    // channel_count, channel_id_0..3 and name for the tile. The record comes
    // with the defaults of a tile without channel information.
    virtual void describeTile(IDPWidget *tile, FAVORITE_DB_SCENE_ITEM &scene) const = 0;
    virtual void stopAnimation(IDPWidget *tile) = 0;

    // ---- Stream choice of a tile's channels ----
    // Entries of the tile (its channels) that have a site.
    virtual int channelEntries(IDPWidget *tile) const = 0;
    virtual bool isAutoStreamSelect(IDPWidget *tile) const = 0;
    // Larger than the minimum size of a main-stream tile.
    virtual bool isLargerThanMinimum(IDPWidget *tile) const = 0;
    // 1 main, 2 sub, as the entry's site reports it.
    virtual int channelStream(IDPWidget *tile, int entry) const = 0;
    virtual void setChannelStream(IDPWidget *tile, int entry, int stream) = 0;
    virtual void setChannelHidden(IDPWidget *tile, int entry, bool hidden) = 0;
    virtual void setChannelDisplaySize(IDPWidget *tile, int entry, const QSize &size) = 0;
};
