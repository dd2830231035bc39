#pragma once
// The site cache that another program of the product family keeps under
// <home>/<product folder>/cache/<mac>: a "global" file with the site's whole
// recorded range and one minute-map file per channel and day. This program
// only reads it, holding the lock file "global_locker" while it does.

#include "TimelineRecord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLockFile>
#include <QString>

class CDBManager;

namespace timeline {

// What a loader needs of a site's database row.
struct CacheSite {
    QByteArray mac;      // the site's mac text
    int totalCamera = 0; // channels of the overview
};

// Reads the site row through the caller's database connection; false when
// there is none.
bool lookupCacheSite(CDBManager &db, qulonglong siteId, CacheSite &out);

// Channels an overview merges at most, whatever the row says.
constexpr int MAX_CACHE_CHANNELS = 64;

// The cache folder's name for a mac: every ":" replaced by "_". The mac
// comes from a shared database and becomes a path component, so only hex
// digits, ":" and "-" are accepted, at most 17 of them; empty otherwise.
QString cacheFolderName(const QByteArray &mac);

// The "global" file: int32 start date yyyymmdd, start time hhmmss, end
// date, end time, little-endian.
struct CacheGlobal {
    int startDate = 0;
    int startTime = 0;
    int endDate = 0;
    int endTime = 0;

    // Both dates are set and the end date is not before the start date.
    bool isValid() const { return startDate != 0 && endDate != 0 && endDate >= startDate; }
    QDateTime start() const;
    QDateTime end() const;
};

enum class CacheStatus {
    Ok,
    Locked,  // the lock file stayed taken by another program for the whole wait
    Missing, // "global" cannot be opened
    Invalid, // "global" is shorter than 16 bytes, has a zero date or ends before it starts
};

// One read of a site's cache: takes the lock and reads "global" on open(),
// reads day files while it lives, and releases the lock when destroyed.
class CacheReader
{
public:
    static constexpr int DEFAULT_LOCK_TIMEOUT_MS = 3000;

    CacheReader(const QString &folder, int lockTimeoutMs = DEFAULT_LOCK_TIMEOUT_MS);
    CacheReader(const CacheReader &) = delete;
    CacheReader &operator=(const CacheReader &) = delete;

    CacheStatus open();
    const CacheGlobal &global() const { return m_global; }

    // The map of "<folder>/<channel>_<yyyymmdd>"; false when that file
    // cannot be opened. A file shorter than a day gives its minutes and
    // zeros for the rest. Call after open() answered Ok or Invalid.
    bool readDay(int channel, const QDate &day, MinuteMap &map) const;

    static QString globalPath(const QString &folder);
    static QString dayPath(const QString &folder, int channel, const QDate &day);

private:
    QString m_folder;
    int m_lockTimeoutMs;
    QLockFile m_lock;
    CacheGlobal m_global;
};

} // namespace timeline
