/*
 * Keeps thermal, environment and GPS readings in one SQLite file per day. dbFilePath builds the
 * day's path and remembers the date, open creates and upgrades the three tables, and the insert
 * methods each add a row to one of them. reopenIfStale compares the remembered date with today and
 * switches files when the day changes, so it has to run before inserts for them to land in the
 * right day's file. The column lists at the top drive table creation, upgrade and inserts alike.
 */
#include "CDBMetaLogManager.h"

#include "LogDatabaseSupport.h"

using schematools::Column;

namespace {

// The order here is also the order of the values in insertThermal, so a column added or moved must
// be changed in both places. The same holds for the two lists below and their insert methods.
const std::vector<Column> kThermalColumns = {
    {"region_id", "integer"}, {"thm_type", "integer"}, {"thm_status", "integer"}, {"thm_value", "integer"},
    {"thm_avg", "float"},     {"thm_min", "float"},    {"thm_max", "float"},      {"log_text", "text"}};
const std::vector<Column> kEnvColumns = {
    {"env_id", "integer"}, {"temperature", "float"}, {"humidity", "float"}, {"tvoc", "float"},
    {"co2", "float"},      {"pm2", "float"},         {"pm10", "float"},     {"log_text", "text"}};
const std::vector<Column> kGpsColumns = {
    {"gps_valid", "integer"}, {"gps_lat", "float"},       {"gps_lng", "float"},  {"gps_spd", "float"},
    {"gps_time", "timestamp"}, {"gps_sate_cnt", "integer"}, {"log_text", "text"}};

// Site columns that version 2 added to every table.
const std::vector<Column> kSiteAdded = {{"site_port", "integer"},
                                        {"site_web_port", "integer"},
                                        {"site_userId", "text"},
                                        {"site_password", "text"},
                                        {"site_totalcam", "integer"}};
// Rows written before these columns existed read as 0.0 because of the default, whereas env_id
// below has none and reads as NULL in such rows.
const std::vector<Column> kThermalAdded = {{"thm_avg", "float default 0.0"}, {"thm_min", "float default 0.0"},
                                           {"thm_max", "float default 0.0"}};
const std::vector<Column> kEnvAdded = {{"env_id", "integer"}};

const char *const kThermal = "meta_thermal";
const char *const kEnv = "meta_env_sensor";
const char *const kGps = "meta_gps";

} // namespace

CDBMetaLogManager::~CDBMetaLogManager()
{
    close();
}

QString CDBMetaLogManager::dbFilePath(const QString &baseFolder, const QDate &date)
{
    // Building a path has this side effect: reopenIfStale takes the date of the last path built as
    // the date of the open file.
    m_fileDate = date;
    return logdb::logFolder(baseFolder, "meta")
           + QStringLiteral("/meta_%1.db").arg(date.toString(QStringLiteral("yyyyMMdd")));
}

qint64 CDBMetaLogManager::open(const QString &path, bool skipSchema)
{
    logdb::openLogFile(m_db, path, skipSchema, [this] {
        schematools::upgrade(
            m_db, SchemaVersion, [this] { return schemaIsCurrent(); },
            [this] {
                // The tables must exist before the migrations can add columns to them. A newly
                // created thermal table already has thm_avg, thm_min and thm_max, so those are
                // added only to an older one.
                schematools::createTable(m_db, logdb::siteBlockTable(kThermal, kThermalColumns));
                schematools::createTable(m_db, logdb::siteBlockTable(kEnv, kEnvColumns));
                schematools::createTable(m_db, logdb::siteBlockTable(kGps, kGpsColumns));
                // An old version of 0 gets past the guard in each migration, so the columns a
                // table lacks decide what is added.
                migrateThermal(0, SchemaVersion);
                migrateEnvSensor(0, SchemaVersion);
                migrateGps(0, SchemaVersion);
            });
    });
    return 0;
}

void CDBMetaLogManager::close()
{
    // The destructor calls this, and an exception leaving it would end the program.
    try {
        m_db.close();
    } catch (const CppSQLite3Exception &) {
    }
}

bool CDBMetaLogManager::reopenIfStale(const QString &baseFolder, const QDate &today)
{
    // The date is invalid until dbFilePath has run, so the first call opens a file. The test is
    // for a different day, not a later one, so a clock set back also switches files.
    if (m_fileDate.isValid() && m_fileDate == today)
        return false;
    close();
    open(dbFilePath(baseFolder, today));
    return true;
}

bool CDBMetaLogManager::schemaIsCurrent()
{
    // Looks at the columns themselves, not at a version number. The lists tested must match those
    // the three migrations add: a column added only there would leave a file without it reported
    // as current.
    return schematools::hasColumns(m_db, kThermal, kThermalAdded)
           && schematools::hasColumns(m_db, kThermal, kSiteAdded)
           && schematools::hasColumns(m_db, kEnv, kSiteAdded) && schematools::hasColumns(m_db, kEnv, kEnvAdded)
           && schematools::hasColumns(m_db, kGps, kSiteAdded);
}

// Each migration appends the columns its table lacks, so a half-migrated
// file is completed; files newer than this program are left alone.
void CDBMetaLogManager::migrateThermal(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, kThermal, kThermalAdded);
    schematools::addMissingColumns(m_db, kThermal, kSiteAdded);
}

void CDBMetaLogManager::migrateEnvSensor(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, kEnv, kSiteAdded);
    schematools::addMissingColumns(m_db, kEnv, kEnvAdded);
}

void CDBMetaLogManager::migrateGps(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, kGps, kSiteAdded);
}

qint64 CDBMetaLogManager::insertThermal(const META_DB_LOG_ITEM &item)
{
    // Eight values for the eight columns of kThermalColumns. The measured averages and limits go
    // in as doubles to suit their float columns, while thm_value stays an integer.
    return logdb::insertRow(m_db, kThermal, kThermalColumns, item,
                            {item.region_id, item.thm_type, item.thm_status, item.thm_value, double(item.thm_avg),
                             double(item.thm_min), double(item.thm_max), logdb::fieldText(item.log_text)});
}

qint64 CDBMetaLogManager::insertEnvSensor(const META_DB_LOG_ITEM &item)
{
    return logdb::insertRow(m_db, kEnv, kEnvColumns, item,
                            {item.env_id, double(item.temperature), double(item.humidity), double(item.tvoc),
                             double(item.co2), double(item.pm2), double(item.pm10), logdb::fieldText(item.log_text)});
}

qint64 CDBMetaLogManager::insertGps(const META_DB_LOG_ITEM &item)
{
    // The time is passed as text; SQLite has no timestamp type of its own and keeps a formatted
    // time in such a column as text.
    return logdb::insertRow(m_db, kGps, kGpsColumns, item,
                            {item.gps_valid, double(item.gps_lat), double(item.gps_lng), double(item.gps_spd),
                             logdb::fieldText(item.gps_time), item.gps_sate_cnt, logdb::fieldText(item.log_text)});
}
