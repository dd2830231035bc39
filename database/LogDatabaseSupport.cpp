/*
 * Builds the tables and rows of the metadata and detection logs from one shared block of site
 * columns plus the columns of each kind of table. A caller describes its table with
 * siteBlockTable, opens the file through openLogFile and then adds rows with insertRow, giving the
 * same kind columns so that names and values stay in step. Database exceptions stop in this layer:
 * opening reports nothing and a failed insert shows only in the returned id.
 */
#include "LogDatabaseSupport.h"

#include "DatabaseContext.h"
#include "common/TextCipher.h"
#include "platform/Platform.h"

#include <QFileInfo>

namespace logdb {

const std::vector<schematools::Column> &siteBlockColumns()
{
    // Built once and kept for the life of the program, so callers may hold the reference and
    // insertRow can take its address.
    static const std::vector<schematools::Column> columns = {
        {"log_date", "integer"},     {"log_time", "integer"},      {"log_datetime", "timestamp"},
        {"site_ip", "text"},         {"site_name", "text"},        {"site_channel", "integer"},
        {"site_port", "integer"},    {"site_web_port", "integer"}, {"site_userId", "text"},
        {"site_password", "text"},   {"site_totalcam", "integer"}, {"site_mac", "text"},
        {"site_guid", "text"}};
    return columns;
}

schematools::Table siteBlockTable(const char *name, const std::vector<schematools::Column> &kindColumns)
{
    schematools::Table table{name, siteBlockColumns(), {}};
    table.columns.insert(table.columns.end(), kindColumns.begin(), kindColumns.end());
    return table;
}

QByteArray logDateTime(int date, int time)
{
    // Integer division and remainder split the packed numbers: time 90507 gives 9, 5 and 7,
    // printed as 09:05:07. A zero date and time still yields text, all zeros.
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date / 10000, date % 10000 / 100, date % 100,
                             time / 10000, time % 10000 / 100, time % 100)
        .toUtf8();
}

qint64 insertRow(CppSQLite3DB &db, const char *table, const std::vector<schematools::Column> &kindColumns,
                 const META_DB_LOG_ITEM &item, const CppSQLite3Values &kindValues)
{
    try {
        // The order must match siteBlockColumns exactly, because the statement pairs names and
        // values by position alone. A column added there needs its value here at the same place.
        CppSQLite3Values values = {
            item.log_date,
            item.log_time,
            logDateTime(item.log_date, item.log_time),
            fieldText(item.site_ip),
            fieldText(item.site_name),
            item.site_channel,
            item.site_port,
            item.site_web_port,
            fieldText(item.site_userId),
            encryptText(QString::fromUtf8(fieldText(item.site_password))),
            item.site_totalcam,
            fieldText(item.site_mac),
            fieldText(item.site_guid)};
        values.insert(values.end(), kindValues.begin(), kindValues.end());

        std::string columns;
        std::string marks;
        // Walks the lists in the order the values were joined, site block first. The test for an
        // empty string spans both lists, so a comma also separates the last site column from the
        // first kind column. The id is left out, so SQLite assigns it.
        for (const auto *list : {&siteBlockColumns(), &kindColumns}) {
            for (const schematools::Column &column : *list) {
                if (!columns.empty()) {
                    columns += ", ";
                    marks += ", ";
                }
                columns += column.name;
                marks += '?';
            }
        }
        // Table and column names are this program's literals; values are bound.
        const std::string sql = std::string("insert into ") + table + " (" + columns + ") values (" + marks + ");";
        db.execDML(sql.c_str(), values);
        return db.lastRowId();
    } catch (const CppSQLite3Exception &) {
        return -1;
    }
}

void openLogFile(CppSQLite3DB &db, const QString &path, bool skipSchema, const std::function<void()> &upgrade)
{
    try {
        // Private like the product folder; an existing folder keeps its mode.
        platform::createFolderPath(QFileInfo(path).absolutePath().toStdString(), 0700);
        db.open(path);
        if (!skipSchema)
            upgrade();
    } catch (const CppSQLite3Exception &) {
    }
}

QString logFolder(const QString &baseFolder, const char *folder)
{
    // The product folder is read from the context at each call, so a context set later changes the
    // result.
    return baseFolder + QLatin1Char('/') + databaseContext().productFolder + QLatin1Char('/')
           + QLatin1String(folder);
}

} // namespace logdb
