#pragma once
// The main database shared with the product family's other programs: sites,
// channels, saved layouts and what the other programs keep. Each manager owns
// one connection; opening brings an older file up to schema version 15.

#include "CppSQLite3.h"
#include "DBRecords.h"

#include <QString>

#include <vector>

class CDBManager
{
public:
    static constexpr int SchemaVersion = 15;
    // Ids at and above this belong to the *_on tables.
    static constexpr qint64 OnlineIdBase = 1000000;

    CDBManager() = default;
    CDBManager(const CDBManager &) = delete;
    CDBManager &operator=(const CDBManager &) = delete;
    virtual ~CDBManager();

    // Opens the file and, unless skipSchema, creates what is missing and
    // upgrades it. Returns the user_version the file had (0 for a new file,
    // and 0 with skipSchema). Failures leave the file as it was and make the
    // queries below fail.
    int open(const QString &path, bool skipSchema = false);
    void close();
    const QString &path() const { return m_path; }

    // Edition number from the edition file beside the executable; stored in
    // editionCode (unchanged when the file is missing or not enciphered).
    int readEditionCode();
    int editionCode = -1;

    // Schema steps; they throw CppSQLite3Exception and run inside open's
    // transaction.
    void createChannelTables(bool online);
    void createFavoriteTables();
    void migrateUsers(int oldVersion, int newVersion);
    void migrateSites(int oldVersion, int newVersion);
    void migrateChannels(int oldVersion, int newVersion);
    void migrateFavoriteScene(int oldVersion, int newVersion);

    // Queries. None throws; failures give false, -1 or fewer records.
    bool selectSite(qint64 siteId, SITE_DB_ITEM &out);
    // Appends a record per channel row of the site, by seq; with `numbers`,
    // only rows whose seq + 1 is listed.
    void selectChannels(qint64 siteId, std::vector<CHANNEL_DB_ITEM *> &out,
                        const std::vector<int> *numbers = nullptr);
    bool selectChannel(qint64 channelId, CHANNEL_DB_ITEM &out);
    qint64 insertChannel(const CHANNEL_DB_ITEM &item);
    bool updateChannel(const CHANNEL_DB_ITEM &item);
    // Writes select_area alone into the existing row `channelId` (channels_on
    // for online ids), so a row another program changed keeps its other
    // columns. True when a row changed; no row is ever created.
    bool updateChannelSelectArea(qint64 channelId, const QByteArray &selectArea);
    bool selectFavorite(qint64 favoriteId, FAVORITE_DB_ITEM &out);
    bool selectSiteInfo(qint64 siteId, SITE_INFO_DB_ITEM &out);

    // For tests and callers that must not wait a full minute for a lock.
    CppSQLite3DB &connection() { return m_db; }

private:
    bool schemaIsCurrent();
    void createTables();
    bool selectChannelRow(bool online, qint64 channelId, CHANNEL_DB_ITEM &out);
    qint64 insertChannelRow(const CHANNEL_DB_ITEM &item);
    bool insertDefaultChannels(SITE_DB_ITEM &site);

    CppSQLite3DB m_db;
    QString m_path;
};
