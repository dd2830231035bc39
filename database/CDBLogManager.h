#pragma once
// The monthly event log of the product family. The player writes no event;
// it only creates and upgrades the file.

#include "CppSQLite3.h"

#include <QDate>
#include <QString>

class CDBLogManager
{
public:
    static constexpr int SchemaVersion = 2;

    CDBLogManager() = default;
    CDBLogManager(const CDBLogManager &) = delete;
    CDBLogManager &operator=(const CDBLogManager &) = delete;
    virtual ~CDBLogManager();

    // <base>/<product>/log/<product>_log_<yyyyMM>.db
    QString dbFilePath(const QString &baseFolder, const QDate &date) const;
    // Creates the log folder when missing; always returns 0.
    qint64 open(const QString &path, bool skipSchema = false);
    void close();

    // Adds site_reqTime to an older orvalog; throws on failure.
    void migrateLogTable(int oldVersion, int newVersion);

    CppSQLite3DB &connection() { return m_db; }

private:
    CppSQLite3DB m_db;
};
