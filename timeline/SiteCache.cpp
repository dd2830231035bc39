/*
 * Finds a site's cache folder and reads the files in it. The row's mac becomes the folder name,
 * and a CacheReader on that folder takes the lock in open() and then serves day maps. The lock
 * stays held between reads and goes with the reader.
 */
#include "SiteCache.h"

#include "CDBManager.h"
#include "DateHelpers.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace timeline {

bool lookupCacheSite(CDBManager &db, qulonglong siteId, CacheSite &out)
{
    // The database key is signed: a larger id, such as qulonglong(-1), would turn negative in the
    // cast below.
    if (siteId > qulonglong(std::numeric_limits<qint64>::max()))
        return false;
    SITE_DB_ITEM row;
    if (!db.selectSite(qint64(siteId), row))
        return false;
    out.mac = row.mac;
    out.totalCamera = row.totalcamera;
    return true;
}

QString cacheFolderName(const QByteArray &mac)
{
    // Six hex pairs with five separators make 17 characters.
    if (mac.isEmpty() || mac.size() > 17)
        return QString();
    QString name;
    for (const char c : mac) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (c == ':')
            name += QLatin1Char('_');
        else if (hex || c == '-')
            name += QLatin1Char(c);
        else
            return QString();
    }
    return name;
}

QDateTime CacheGlobal::start() const
{
    return toDateTime(startDate, startTime);
}

QDateTime CacheGlobal::end() const
{
    return toDateTime(endDate, endTime);
}

CacheReader::CacheReader(const QString &folder, int lockTimeoutMs)
    : m_folder(folder), m_lockTimeoutMs(lockTimeoutMs), m_lock(globalPath(folder) + QStringLiteral("_locker"))
{
}

QString CacheReader::globalPath(const QString &folder)
{
    return folder + QStringLiteral("/global");
}

QString CacheReader::dayPath(const QString &folder, int channel, const QDate &day)
{
    return QStringLiteral("%1/%2_%3").arg(folder).arg(channel).arg(day.toString(QStringLiteral("yyyyMMdd")));
}

// A lock held from an earlier call is kept. Missing and Invalid keep it too, so day files can
// still be read under it after Invalid.
CacheStatus CacheReader::open()
{
    m_global = CacheGlobal();
    // The writer is another program: wait for it, but not forever.
    if (!m_lock.isLocked() && !m_lock.tryLock(m_lockTimeoutMs))
        return CacheStatus::Locked;
    QFile file(globalPath(m_folder));
    if (!file.open(QIODevice::ReadOnly))
        return CacheStatus::Missing;
    const QByteArray bytes = file.read(16);
    if (bytes.size() != 16)
        return CacheStatus::Invalid;
    const char *p = bytes.constData();
    m_global.startDate = qFromLittleEndian<qint32>(p);
    m_global.startTime = qFromLittleEndian<qint32>(p + 4);
    m_global.endDate = qFromLittleEndian<qint32>(p + 8);
    m_global.endTime = qFromLittleEndian<qint32>(p + 12);
    return m_global.isValid() ? CacheStatus::Ok : CacheStatus::Invalid;
}

bool CacheReader::readDay(int channel, const QDate &day, MinuteMap &map) const
{
    // Zeroed first, so a file that cannot be opened leaves an empty map. Reading at most a day's
    // bytes keeps the copy within the map; a 600-byte file fills 00:00 to 09:59.
    map.fill(0);
    QFile file(dayPath(m_folder, channel, day));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(MINUTES_IN_DAY);
    std::memcpy(map.data(), bytes.constData(), size_t(bytes.size()));
    return true;
}

} // namespace timeline
