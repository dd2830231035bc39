/*
 * Lets tests of snapshots and templates fill hashes keyed by tile and then check the lists of
 * calls made. Tiles serve only as keys and are never dereferenced. The setters only append to the
 * lists, so a stream that was set does not show up in channelStream().
 */
#pragma once
// The tile questions of snapshots and templates, answered from plain tables
// and recording the stream calls a template makes.

#include <QHash>
#include <QList>
#include <QSize>

#include "DBRecords.h"
#include "ILayoutHost.h"

class FakeLayoutHost : public ILayoutHost
{
public:
    struct Channels {
        int entries = 0;
        bool autoSelect = false;
        bool large = false;
        QList<int> streams;  // per entry, as the site reports it
    };
    // Shared by three lists; what stream holds depends on the list.
    struct StreamCall {
        IDPWidget *tile;
        int entry;
        int stream;
    };

    void describeTile(IDPWidget *tile, FAVORITE_DB_SCENE_ITEM &scene) const override
    {
        // A tile without an id leaves scene untouched; id 7 gives channel_id 700.
        if (!siteIds.contains(tile))
            return;
        scene.site_id = siteIds.value(tile);
        scene.channel_id = siteIds.value(tile) * 100;
        scene.name = names.value(tile);
    }
    void stopAnimation(IDPWidget *tile) override { stopped.append(tile); }
    int channelEntries(IDPWidget *tile) const override { return channels.value(tile).entries; }
    bool isAutoStreamSelect(IDPWidget *tile) const override
    {
        return channels.value(tile).autoSelect;
    }
    bool isLargerThanMinimum(IDPWidget *tile) const override { return channels.value(tile).large; }
    int channelStream(IDPWidget *tile, int entry) const override
    {
        // An unknown tile or an entry past the list yields stream 0.
        return channels.value(tile).streams.value(entry, 0);
    }
    void setChannelStream(IDPWidget *tile, int entry, int stream) override
    {
        streamCalls.append({tile, entry, stream});
    }
    void setChannelHidden(IDPWidget *tile, int entry, bool hidden) override
    {
        // Hiding leaves no record; the 0 is just filler.
        if (!hidden)
            shownEntries.append({tile, entry, 0});
    }
    void setChannelDisplaySize(IDPWidget *tile, int entry, const QSize &size) override
    {
        // The width goes in the stream field: 320x240 is recorded as 320.
        displaySizes.append({tile, entry, size.width()});
    }

    QHash<IDPWidget *, qint64> siteIds;
    QHash<IDPWidget *, QByteArray> names;
    QHash<IDPWidget *, Channels> channels;
    QList<IDPWidget *> stopped;
    QList<StreamCall> streamCalls, shownEntries, displaySizes;  // display sizes keep the width
};
