/*
 * Names, opens and upgrades the log file that covers one month. open hands the schema work to the
 * shared helpers as callbacks: one tells whether the table already has the later column, the other
 * creates the table and then adds what is missing.
 */
#include "CDBLogManager.h"

#include "DatabaseContext.h"
#include "LogDatabaseSupport.h"

namespace {

const schematools::Table &logTable()
{
    static const schematools::Table table = {"orvalog",
                                             {{"log_date", "integer"},
                                              {"log_time", "integer"},
                                              {"log_datetime", "timestamp"},
                                              {"log_type", "integer"},
                                              {"log_user", "text"},
                                              {"site_ip", "text"},
                                              {"site_name", "text"},
                                              {"site_channel", "integer"},
                                              {"site_mac", "text"},
                                              {"log_text", "text"},
                                              {"site_reqTime", "timestamp"}},
                                             {}};
    return table;
}

// Also part of logTable, so new files have it from the start. A column added later belongs in both
// lists.
const std::vector<schematools::Column> kLogAdded = {{"site_reqTime", "timestamp"}};

} // namespace

CDBLogManager::~CDBLogManager()
{
    close();
}

QString CDBLogManager::dbFilePath(const QString &baseFolder, const QDate &date) const
{
    // Each day of a month gives the same name. The two-argument arg() fills both places in one
    // pass, so a "%2" inside the product folder's name is not taken for the date.
    return logdb::logFolder(baseFolder, "log") + QStringLiteral("/%1_log_%2.db")
                                                     .arg(databaseContext().productFolder,
                                                          date.toString(QStringLiteral("yyyyMM")));
}

qint64 CDBLogManager::open(const QString &path, bool skipSchema)
{
    logdb::openLogFile(m_db, path, skipSchema, [this] {
        schematools::upgrade(
            m_db, SchemaVersion, [this] { return schematools::hasColumns(m_db, "orvalog", kLogAdded); },
            [this] {
                // Creation comes first because a column can only be added to a table that exists.
                schematools::createTable(m_db, logTable());
                migrateLogTable(0, SchemaVersion);
            });
    });
    return 0;
}

void CDBLogManager::close()
{
    try {
        m_db.close();
    } catch (const CppSQLite3Exception &) {
    }
}

void CDBLogManager::migrateLogTable(int oldVersion, int newVersion)
{
    // Equal versions go on, so a file that claims the current version still gets a missing column.
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, "orvalog", kLogAdded);
}
