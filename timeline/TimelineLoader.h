#pragma once
// Which recordings the timeline shows, and the loaders that turn their
// minute maps into runs on the scale view.
//
// A source is a recording path (path mode, site id 0) or a database site
// read from the site cache (site mode). Path mode looks in order at the day
// folder's .rdx, the folder's .ttx time tables, and the recording's .idx.
// The loader keeps the source state the timeline widget works with; the
// widget owns the view and forwards to the view's record lists.
//
// Clearing a record list drops the current source, as the view's clear
// signal does in the widget: a loader that accepts a new source clears the
// selected list first and then stores the new source.
//
// Everything runs on the caller's thread; reads are synchronous.

#include "ITimelineView.h"
#include "PathSources.h"
#include "SiteCache.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <functional>

class TimelineLoader
{
public:
    static constexpr qulonglong NO_SITE = qulonglong(-1);
    static constexpr qulonglong PATH_MODE = 0;

    using SiteLookup = std::function<bool(qulonglong siteId, timeline::CacheSite &out)>;

    TimelineLoader() = default;

    // Without a view every loader does nothing. The view must outlive its use.
    void setView(ITimelineView *view) { m_view = view; }
    ITimelineView *view() const { return m_view; }
    // Where site rows come from (lookupCacheSite over the widget's database);
    // without one no site is found.
    void setSiteLookup(SiteLookup lookup) { m_siteLookup = std::move(lookup); }
    // <home>/<product folder>/cache, holding one folder per site.
    void setCacheRoot(const QString &folder) { m_cacheRoot = folder; }
    static QString defaultCacheRoot();
    // Longest wait for the site cache's lock file.
    void setLockTimeout(int milliseconds) { m_lockTimeoutMs = milliseconds; }

    // The current source.
    qulonglong siteId() const { return m_siteId; }
    int channel() const { return m_channel; }
    const QString &recordPath() const { return m_recordPath; }
    // The day last loaded in path mode.
    QDateTime dayStart() const { return m_dayStart; }
    QDateTime dayEnd() const { return m_dayEnd; }
    // The whole range last read from the site cache.
    QDateTime cacheStart() const { return m_cacheStart; }
    QDateTime cacheEnd() const { return m_cacheEnd; }
    // No source: empty record path, channel -1, site id NO_SITE.
    void resetSource();
    // Site id NO_SITE; path and channel are kept.
    void forgetSite() { m_siteId = NO_SITE; }

    // Path mode: the runs of one channel of the recording (or folder) at
    // path. Loads nothing again when path and channel are the current
    // source, except that the .rdx is read again.
    void loadRecordPath(const QString &path, int channel);
    // True when the day folder's .rdx answered (runs shown, or the stored day
    // shown when the channel is not in it). An .rdx that cannot be read
    // answers false, so the other sources get their turn.
    bool loadRdxFile(const QString &path, int channel);
    // True when the day range was taken from the recording's index.
    bool loadIdxFile(const QString &path, int channel);

    // A recording was reported cut short or removed while it played: from
    // now on its runs end at the last whole unit it holds now, or are left
    // out (removed, or nothing whole left), whatever its side files still
    // list, which are not touched. When the current source is that channel
    // in path mode its runs are loaded again (also for one removed with
    // all its side files); the visible range stays.
    void recordingChanged(const QString &recordingPath, int channel, bool removed);

    // Site mode: the channel's runs into the selected list for the days of
    // the view's range (incremental: only the cache's last day again), after
    // the overview. False when the site has no row or its cache cannot be
    // read; an invalid "global" resets the view.
    bool loadSiteCache(qulonglong siteId, int channel, bool incremental, bool force);
    // All channels of the site merged (per minute the largest type) into the
    // overview list. Stores no source.
    void loadSiteCacheOverview(qulonglong siteId, bool incremental, bool force);
    // The site's whole recorded range from the cache, shown, and the source
    // loaded again. True when the caller should now zoom fully out.
    bool showWholeRange();

    // Shows start..end as whole days when siteId is the current source and
    // both are valid.
    void showDayRange(qulonglong siteId, int channel, const QDateTime &start, const QDateTime &end);

private:
    // Path mode with this path and channel as the source: false when they
    // are the source already; else the selected list is cleared first.
    bool takePathSource(const QString &path, int channel);
    void clearList(bool overview);
    // The day last loaded, as whole days, when there is one.
    void showStoredDay();
    void resetView();
    // Takes the cache's lock and reads "global"; invalid data resets the view.
    timeline::CacheStatus openCache(timeline::CacheReader &reader);
    void addRuns(const QVector<TIMETABLE_RECORD> &runs, bool overview);
    // The channel's map as held against its recordings goes to data: one
    // that is not theirs is replaced by their data, and the file asked to
    // be made again (once for each state of it, also for other channels).
    void holdRdxAgainstData(const timeline::RdxLocation &where, int channel,
                            const QVector<timeline::DataSpan> &spans, int recordings, int gone,
                            timeline::RdxChannel &data);
    // Path mode: the runs that came from the side file at sideFile, as far
    // as its recording still reaches.
    void addFileRuns(const QString &sideFile, const QVector<TIMETABLE_RECORD> &runs);
    // The site's cache folder; false when the site has no row or its mac
    // makes no folder name.
    bool siteFolder(qulonglong siteId, QString &folder, int *channelCount = nullptr) const;
    // Runs of the cache's days from the view's start (incremental: from the
    // cache's end day, whose runs are dropped first) to the view's end.
    void addCacheDays(const timeline::CacheReader &reader, const QList<int> &channels, bool overview,
                      const QDateTime &viewStart, const QDateTime &viewEnd, bool incremental);

    ITimelineView *m_view = nullptr;
    SiteLookup m_siteLookup;
    QString m_cacheRoot = defaultCacheRoot();
    int m_lockTimeoutMs = timeline::CacheReader::DEFAULT_LOCK_TIMEOUT_MS;

    qulonglong m_siteId = NO_SITE;
    int m_channel = -1;
    QString m_recordPath;
    QDateTime m_dayStart;
    QDateTime m_dayEnd;
    QDateTime m_cacheStart;
    QDateTime m_cacheEnd;
    // Side files (absolute paths) of recordings that changed under their
    // readers: the recording and the time its data ended when last looked
    // at (invalid: none left). A recording may change again (put back
    // whole): each load looks at its end again.
    struct ChangedEnd {
        QString recording;
        QDateTime end;
    };
    QHash<QString, ChangedEnd> m_changedEnds;
    // The states (path, size, time) of .rdx files whose every channel was
    // asked to be held against its recordings.
    QSet<QString> m_rdxLookedAt;
    // Reads the changed recordings' ends again; true when one moved.
    bool refreshChangedEnds();
    // While a changed recording's source is loaded again: the loaders leave
    // the visible range (and with it the zoom) alone.
    bool m_keepRange = false;
};
