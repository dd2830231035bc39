/*
 * Reads the first or last recorded time of a device from its cache. folderOf both builds the
 * folder and vets the MAC, so readRange stops on an empty folder before touching the disk. It then
 * locks, reads, checks and decodes, and assigns the result only as its last step.
 */
#include "SiteCache.h"

#include "DateHelpers.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QtEndian>

namespace sitecache {

QString folderOf(const QString &home, const QString &productFolder, const QString &mac)
{
    static const QRegularExpression pairs(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    if (!pairs.match(mac).hasMatch())
        return QString();
    QString name = mac;
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return home + QLatin1Char('/') + productFolder + QStringLiteral("/cache/") + name;
}

bool readRange(const QString &home, const QString &productFolder, const QString &mac, bool last, QDateTime &out,
               int lockTimeoutMs)
{
    const QString folder = folderOf(home, productFolder, mac);
    if (folder.isEmpty())
        return false;
    const QString path = folder + QStringLiteral("/global");
    QLockFile lock(path + QStringLiteral("_locker"));
    // The lock is declared before the file, so on each return the file closes first and the lock
    // is released after it.
    if (!lock.tryLock(lockTimeoutMs))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(16);
    if (bytes.size() < 16)
        return false;
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    // Both dates must be set, whichever end is asked for.
    if (v[0] == 0 || v[2] == 0)
        return false;
    const QDateTime when = last ? toDateTime(v[2], v[3]) : toDateTime(v[0], v[1]);
    if (!when.isValid())
        return false;
    out = when;
    return true;
}

} // namespace sitecache
