// The site-cache loaders of TimelineLoader.

#include "RecordingRuns.h"
#include "TimelineLoader.h"

using namespace timeline;

// Loads recorded runs from a site's cache folder into the timeline view, as a detail list for one
// channel and an overview list merged over the site's channels. A load resolves the folder, opens
// a CacheReader on it and turns the day files into runs through addCacheDays(). m_siteId and
// m_channel remember the last load and let plain repeat calls return early, while incremental
// calls redo just the days from the cache's last date on. showWholeRange() shows the cached range
// and then reloads the source for it.
bool TimelineLoader::siteFolder(qulonglong siteId, QString &folder, int *channelCount) const
{
    CacheSite site;
    if (!m_siteLookup || !m_siteLookup(siteId, site))
        return false;
    const QString name = cacheFolderName(site.mac);
    if (name.isEmpty())
        return false;
    folder = m_cacheRoot + QLatin1Char('/') + name;
    // A negative camera total becomes 0, which leaves the overview's channel list empty.
    if (channelCount)
        *channelCount = qBound(0, site.totalCamera, MAX_CACHE_CHANNELS);
    return true;
}

void TimelineLoader::addCacheDays(const CacheReader &reader, const QList<int> &channels, bool overview,
                                  const QDateTime &viewStart, const QDateTime &viewEnd, bool incremental)
{
    const QDateTime lo = viewStart;
    const QDateTime hi = reader.global().end();
    QDate first = viewStart.date();
    // The cache's last day may have grown since it was read, so its old runs are dropped before it
    // is built again. The date is packed as decimal digits: 20240315 gives year 2024, month 315 /
    // 100 = 3 and day 15.
    if (incremental) {
        const int endDate = reader.global().endDate;
        first = QDate(endDate / 10000, endDate % 10000 / 100, endDate % 100);
        m_view->dropDay(first, overview);
    }
    if (!first.isValid() || !viewEnd.isValid())
        return;
    // One day file per date.
    for (QDate day = first; day <= viewEnd.date(); day = day.addDays(1)) {
        MinuteMap map{};
        bool any = false;
        for (int channel : channels) {
            MinuteMap dayMap;
            if (!reader.readDay(channel, day, dayMap))
                continue;
            any = true;
            if (!overview) {
                map = dayMap;
                continue;
            }
            // The largest type of all channels, compared as signed bytes.
            for (int i = 0; i < MINUTES_IN_DAY; ++i) {
                // A byte of 128 or more is negative here and never replaces the initial 0: 200
                // compares as -56.
                if (int8_t(dayMap[size_t(i)]) > int8_t(map[size_t(i)]))
                    map[size_t(i)] = dayMap[size_t(i)];
            }
        }
        if (any)
            addRuns(buildDayRuns(day, map, lo, hi), overview);
    }
}

CacheStatus TimelineLoader::openCache(CacheReader &reader)
{
    const CacheStatus status = reader.open();
    if (status == CacheStatus::Invalid)
        resetView();
    return status;
}

bool TimelineLoader::loadSiteCache(qulonglong siteId, int channel, bool incremental, bool force)
{
    if (!m_view)
        return false;
    // Must run before m_siteId is set below: the overview compares the id with it and would take a
    // new site for one already loaded.
    loadSiteCacheOverview(siteId, incremental, force);
    if (!force && !incremental && siteId == m_siteId && channel == m_channel)
        return true;
    QDateTime viewStart;
    QDateTime viewEnd;
    m_view->range(viewStart, viewEnd);
    if (!incremental)
        clearList(false);
    QString folder;
    if (!siteFolder(siteId, folder))
        return false;
    m_siteId = siteId;
    m_channel = channel;

    CacheReader reader(folder, m_lockTimeoutMs);
    const CacheStatus status = openCache(reader);
    // An invalid cache counts as handled, because openCache() has already reset the view; the
    // other failures return false.
    if (status != CacheStatus::Ok)
        return status == CacheStatus::Invalid;
    addCacheDays(reader, {channel}, false, viewStart, viewEnd, incremental);
    if (viewStart < viewEnd)
        showDayRange(siteId, channel, viewStart, viewEnd);
    return true;
}

void TimelineLoader::loadSiteCacheOverview(qulonglong siteId, bool incremental, bool force)
{
    if (!m_view || (!force && !incremental && siteId == m_siteId))
        return;
    QDateTime viewStart;
    QDateTime viewEnd;
    m_view->range(viewStart, viewEnd);
    if (!incremental)
        clearList(true);
    QString folder;
    int channelCount = 0;
    if (!siteFolder(siteId, folder, &channelCount))
        return;

    CacheReader reader(folder, m_lockTimeoutMs);
    if (openCache(reader) != CacheStatus::Ok)
        return;
    QList<int> channels;
    for (int i = 0; i < channelCount; ++i)
        channels.append(i);
    addCacheDays(reader, channels, true, viewStart, viewEnd, incremental);
}

bool TimelineLoader::showWholeRange()
{
    QString folder;
    if (!siteFolder(m_siteId, folder))
        return false;
    {
        // Released before the source is loaded again, which locks anew.
        CacheReader reader(folder, m_lockTimeoutMs);
        const CacheStatus status = openCache(reader);
        if (status == CacheStatus::Locked || status == CacheStatus::Invalid)
            return false;
        if (status == CacheStatus::Ok) {
            m_cacheStart = reader.global().start();
            m_cacheEnd = reader.global().end();
        } // else the range read last time
    }
    // The reload below takes its days from the view's range, so the range is set first.
    showDayRange(m_siteId, m_channel, m_cacheStart, m_cacheEnd);
    if (!m_view)
        return false;
    // The cache load is forced: site and channel are unchanged, so loadSiteCache() would otherwise
    // return early.
    if (!m_recordPath.isEmpty())
        loadRecordPath(m_recordPath, m_channel);
    else
        loadSiteCache(m_siteId, m_channel, false, true);
    return true;
}
