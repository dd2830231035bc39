/*
 * Keeps one SQLite file per day and appends detection rows to it. dbFilePath both names the file
 * and records its day, reopenIfStale compares that day with today's to switch files, and open
 * builds the schema unless told to skip it.
 */
#include "CDBAiLogManager.h"

#include "LogDatabaseSupport.h"

namespace {

// Used for both the table and the insert: a new column needs its value at the same place in
// insertSmartDetection.
const std::vector<schematools::Column> kDetectionColumns = {
    {"det_object_id", "integer"}, {"det_track_id", "integer"}, {"det_prob", "float"},
    {"det_box_x", "integer"},     {"det_box_y", "integer"},    {"det_box_w", "integer"},
    {"det_box_h", "integer"}};

const char *const kDetection = "smart_detection";

} // namespace

CDBAiLogManager::~CDBAiLogManager()
{
    close();
}

QString CDBAiLogManager::dbFilePath(const QString &baseFolder, const QDate &date)
{
    m_fileDate = date;
    return logdb::logFolder(baseFolder, "meta")
           + QStringLiteral("/ai_data_%1.db").arg(date.toString(QStringLiteral("yyyyMMdd")));
}

qint64 CDBAiLogManager::open(const QString &path, bool skipSchema)
{
    logdb::openLogFile(m_db, path, skipSchema, [this] {
        schematools::upgrade(
            m_db, SchemaVersion, [this] { return m_db.tableExists(kDetection); },
            [this] { schematools::createTable(m_db, logdb::siteBlockTable(kDetection, kDetectionColumns)); });
    });
    return 0;
}

void CDBAiLogManager::close()
{
    // The destructor also comes through here, and an exception leaving it would end the program.
    try {
        m_db.close();
    } catch (const CppSQLite3Exception &) {
    }
}

bool CDBAiLogManager::reopenIfStale(const QString &baseFolder, const QDate &today)
{
    // With no day recorded yet the file counts as stale.
    if (m_fileDate.isValid() && m_fileDate == today)
        return false;
    close();
    open(dbFilePath(baseFolder, today));
    return true;
}

qint64 CDBAiLogManager::insertSmartDetection(const META_DB_LOG_ITEM &item)
{
    return logdb::insertRow(m_db, kDetection, kDetectionColumns, item,
                            {item.det_object_id, item.det_track_id, double(item.det_prob), item.det_box_x,
                             item.det_box_y, item.det_box_w, item.det_box_h});
}
