#pragma once
// The daily file of AI detections.

#include "CppSQLite3.h"
#include "META_DB_LOG_ITEM.h"

#include <QDate>
#include <QString>

class CDBAiLogManager
{
public:
    static constexpr int SchemaVersion = 1;

    CDBAiLogManager() = default;
    CDBAiLogManager(const CDBAiLogManager &) = delete;
    CDBAiLogManager &operator=(const CDBAiLogManager &) = delete;
    virtual ~CDBAiLogManager();

    // <base>/<product>/meta/ai_data_<yyyyMMdd>.db; remembers `date` as the
    // day of the file.
    QString dbFilePath(const QString &baseFolder, const QDate &date);
    // Creates the meta folder when missing; always returns 0.
    qint64 open(const QString &path, bool skipSchema = false);
    void close();

    QDate fileDate() const { return m_fileDate; }
    // Opens the file of `today` unless it is the open one; true when it reopened.
    bool reopenIfStale(const QString &baseFolder, const QDate &today);

    // New row id, -1 on failure.
    qint64 insertSmartDetection(const META_DB_LOG_ITEM &item);

    CppSQLite3DB &connection() { return m_db; }

private:
    CppSQLite3DB m_db;
    QDate m_fileDate;
};
