#pragma once
// The recorded range of a device site as its cache holds it: the "global"
// file in <home>/<product>/cache/<MAC with '_' for ':'>, four little-endian
// 32-bit integers (start date, start time, end date, end time), guarded by a
// lock file beside it. The MAC comes from the database, so it must be six
// hexadecimal pairs before it may name a folder.

#include <QDateTime>
#include <QString>

namespace sitecache {

// The cache folder of a device; empty for a MAC of any other form.
QString folderOf(const QString &home, const QString &productFolder, const QString &mac);

// The first (or, with `last`, the final) recorded time. False, with `out`
// untouched, when the MAC is malformed, the lock is not free within
// lockTimeoutMs, the file holds fewer than 16 bytes, or a date is zero or
// names no time.
bool readRange(const QString &home, const QString &productFolder, const QString &mac, bool last, QDateTime &out,
               int lockTimeoutMs = 1000);

} // namespace sitecache
