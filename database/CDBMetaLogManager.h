#pragma once
// The daily file of sensor metadata: thermal readings, environment sensors
// and GPS fixes.

#include "CppSQLite3.h"
#include "META_DB_LOG_ITEM.h"

#include <QDate>
#include <QString>

class CDBMetaLogManager
{
public:
    static constexpr int SchemaVersion = 3;

    CDBMetaLogManager() = default;
    CDBMetaLogManager(const CDBMetaLogManager &) = delete;
    CDBMetaLogManager &operator=(const CDBMetaLogManager &) = delete;
    virtual ~CDBMetaLogManager();

    // <base>/<product>/meta/meta_<yyyyMMdd>.db; remembers `date` as the day
    // of the file (file birth times are often unknown on Linux).
    QString dbFilePath(const QString &baseFolder, const QDate &date);
    // Creates the meta folder when missing; always returns 0.
    qint64 open(const QString &path, bool skipSchema = false);
    void close();

    // The day of the file last named by dbFilePath; invalid before.
    QDate fileDate() const { return m_fileDate; }
    // Unless the open file is the one of `today` (after midnight, or a clock set
    // back): closes it and opens the file of `today`. True when it reopened.
    bool reopenIfStale(const QString &baseFolder, const QDate &today);

    // Migrations of older files; each throws on failure.
    void migrateThermal(int oldVersion, int newVersion);
    void migrateEnvSensor(int oldVersion, int newVersion);
    void migrateGps(int oldVersion, int newVersion);

    // New row id, -1 on failure.
    qint64 insertThermal(const META_DB_LOG_ITEM &item);
    qint64 insertEnvSensor(const META_DB_LOG_ITEM &item);
    qint64 insertGps(const META_DB_LOG_ITEM &item);

    CppSQLite3DB &connection() { return m_db; }

private:
    bool schemaIsCurrent();

    CppSQLite3DB m_db;
    QDate m_fileDate;
};
