/*
 * Compares a grid text with the stored bytes, and writes it over a database connection opened and
 * closed within the one call.
 */
#include "SelectAreaStore.h"

#include "CDBManager.h"

#include <QFileInfo>

bool selectAreaChanged(const QByteArray &stored, const QString &text)
{
    // Counts UTF-16 units, not UTF-8 bytes: 511 pass, 512 do not.
    return text.size() < kSelectAreaLimit && text.toUtf8() != stored;
}

bool storeSelectArea(qint64 channelId, const QString &text, const QString &databasePath)
{
    // Opening would create a missing file.
    if (channelId <= 0 || text.size() >= kSelectAreaLimit || !QFileInfo(databasePath).isFile())
        return false;
    CDBManager db;
    db.open(databasePath);
    const bool stored = db.updateChannelSelectArea(channelId, text.toUtf8());
    db.close();
    return stored;
}
