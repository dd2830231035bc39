/*
 * Opens the main database and brings its tables to the layout the program expects. open first
 * settles the edition code, because one table's constraints depend on it, then passes
 * schemaIsCurrent and a build step to the shared upgrade helper. The build step creates the tables
 * and then runs the four migrations. Table layouts come from the functions at the top, and the
 * columns that older files may lack are listed again in the kAdded lists, which the migrations and
 * schemaIsCurrent share. SQLite errors are caught here and do not reach the caller of open.
 */
#include "CDBManager.h"

#include "DatabaseContext.h"
#include "SchemaTools.h"
#include "common/TextCipher.h"

#include <QCoreApplication>

using schematools::Column;
using schematools::Table;

namespace {

constexpr int kKbMarloEdition = 820; // saved layouts outlive the sites they show

// Shared by groups and groups_on, so the two tables cannot drift apart.
const std::vector<Column> &groupColumns()
{
    static const std::vector<Column> columns = {
        {"name", "varchar(128)"}, {"parent_group_id", "integer"}, {"seq", "integer"}};
    return columns;
}

// Shared by sites and sites_on. A column added here later must also go into kSitesAdded, or files
// that already have the tables will not get it.
const std::vector<Column> &siteColumns()
{
    static const std::vector<Column> columns = {
        {"group_id", "integer"}, {"name", "text"},        {"ip", "text"},
        {"port", "integer"},     {"webport", "integer"},  {"userid", "text"},
        {"password", "text"},    {"model", "text"},       {"mac", "text"},
        {"version", "text"},     {"totalcamera", "integer"}, {"totalrelay", "integer"},
        {"modelgroup", "integer"}, {"seq", "integer"},    {"use_p2p", "integer"},
        {"selected_ch", "text"}, {"auto_reg", "integer"}, {"dvrguid", "text"},
        {"site_lat", "float"},   {"site_lng", "float"},   {"site_ang", "float"},
        {"modeltype", "integer"}};
    return columns;
}

const std::vector<Column> &channelColumns()
{
    // The four picture settings start at 50 in a row inserted without them. Columns without a
    // default clause read as null in that case.
    static const std::vector<Column> columns = {
        {"siteid", "integer"},
        {"name", "text"},
        {"seq", "integer"},
        {"brightness", "integer default 50"},
        {"contrast", "integer default 50"},
        {"hue", "integer default 50"},
        {"saturation", "integer default 50"},
        {"deinterlaced", "integer default 0"},
        {"channel_lat", "float"},
        {"channel_lng", "float"},
        {"channel_ang", "float"},
        {"location_edit", "integer"},
        {"channel_ip", "text"},
        {"channel_mac", "text"},
        {"select_area", "text"},
        {"cam_type", "integer"},
        {"cam_detail", "integer"},
        {"nickname", "text"},
        {"channel_comment", "text"}};
    return columns;
}

const Table &usersTable()
{
    static const Table table = {"users",
                                {{"name", "varchar(128)"},
                                 {"pass", "varchar(128)"},
                                 {"permission", "integer"},
                                 {"remark", "text"}},
                                {}};
    return table;
}

// Each variant refers to its own parent: deleting a row of sites_on can take rows of channels_on
// with it but none of channels. SQLite carries out the cascade only while foreign keys are enabled
// on the connection.
Table channelTable(bool online)
{
    return online ? Table{"channels_on", channelColumns(),
                          {"foreign key(siteid) references sites_on(id) on delete cascade"}}
                  : Table{"channels", channelColumns(),
                          {"foreign key(siteid) references sites(id) on delete cascade"}};
}

const Table &favoriteTable()
{
    static const Table table = {
        "favorite", {{"name", "text"}, {"rowcount", "integer"}, {"colcount", "integer"}}, {}};
    return table;
}

Table favoriteSceneTable(bool withSiteKey)
{
    Table table = {"favorite_scene",
                   {{"favorite_id", "integer"},
                    {"site_id", "integer"},
                    {"channel_id", "integer"},
                    {"name", "text"},
                    {"row", "integer"},
                    {"col", "integer"},
                    {"rowspan", "integer"},
                    {"colspan", "integer"},
                    {"panorama_type", "integer"},
                    {"channel_count", "integer"},
                    {"channel_id_0", "integer"},
                    {"channel_id_1", "integer"},
                    {"channel_id_2", "integer"},
                    {"channel_id_3", "integer"}},
                   {"foreign key(favorite_id) references favorite(id) on delete cascade"}};
    // With this key, deleting a site also deletes the scenes that show it; without it they stay.
    // SQLite fixes the constraint when the table is created, so a later change of edition does not
    // alter an existing table.
    if (withSiteKey)
        table.constraints.push_back("foreign key(site_id) references sites(id) on delete cascade");
    return table;
}

// Tables in creation order, except users, channels, channels_on, favorite and
// favorite_scene, which have their own steps.
const std::vector<Table> &groupAndSiteTables()
{
    // groups comes before sites, whose foreign key names it.
    static const std::vector<Table> tables = {
        {"groups", groupColumns(), {}},
        {"sites", siteColumns(), {"foreign key(group_id) references groups(id) on delete cascade"}},
    };
    return tables;
}

const std::vector<Table> &onlineGroupAndSiteTables()
{
    static const std::vector<Table> tables = {
        {"groups_on", groupColumns(), {}},
        {"sites_on", siteColumns(), {"foreign key(group_id) references groups_on(id) on delete cascade"}},
    };
    return tables;
}

const std::vector<Table> &trailingTables()
{
    // schemaIsCurrent looks for each of these by name, so a file without a newly listed table no
    // longer counts as current. bookmark has a siteid but no foreign key, so its rows outlive the
    // site they name.
    static const std::vector<Table> tables = {
        {"layout_tab", {{"name", "text"}}, {}},
        {"schedule",
         {{"siteid", "integer"},         {"enable", "integer"},         {"startdate", "integer"},
          {"enddate", "integer"},        {"timecontinue", "integer"},   {"lastbackupdate", "integer"},
          {"lastbackuptime", "integer"}, {"lastfilename", "text"},      {"cammask32", "integer"},
          {"cammask64", "integer"},      {"monmask", "integer"},        {"tuemask", "integer"},
          {"wedmask", "integer"},        {"thumask", "integer"},        {"frimask", "integer"},
          {"satmask", "integer"},        {"sunmask", "integer"},        {"runtimemask", "integer"}},
         {"foreign key(siteid) references sites(id) on delete cascade"}},
        {"schedule_ftp",
         {{"siteid", "integer"},         {"enable", "integer"},         {"startdate", "integer"},
          {"enddate", "integer"},        {"timecontinue", "integer"},   {"timelatest", "integer"},
          {"lastUploaddate", "integer"}, {"lastUploadtime", "integer"}, {"lastfilename", "text"},
          {"laststatus", "text"},        {"cammask32", "integer"},      {"cammask64", "integer"}},
         {"foreign key(siteid) references sites(id) on delete cascade"}},
        {"sites_info",
         {{"site_id", "integer"}, {"user_name", "text"}, {"phoneNum", "text"}, {"location", "text"},
          {"remark", "text"}},
         {"foreign key(site_id) references sites(id) on delete cascade"}},
        {"sites_reg",
         {{"version", "text"},       {"dvrguid", "text"},       {"model_type", "integer"},
          {"dvr_name", "text"},      {"dvr_ip", "text"},        {"tcp_port", "integer"},
          {"web_port", "integer"},   {"admin_id", "text"},      {"admin_pw", "text"},
          {"ddns_addr", "text"},     {"ddns_port", "integer"},  {"enable_ddns", "integer"},
          {"mac_addr", "text"},      {"location", "text"},      {"user_name", "text"},
          {"phone_num", "text"},     {"site_ansTime", "timestamp"}, {"site_status", "integer"}},
         {}},
        {"ai_rule",
         {{"ai_area", "integer"}, {"ai_object", "integer"}, {"ai_event", "integer"},
          {"ai_duration", "integer"}, {"ai_event_alarm", "integer"}, {"ai_event_popup", "integer"}},
         {}},
        {"bookmark",
         {{"siteid", "integer"}, {"channel_ip", "text"}, {"channel_port", "integer"},
          {"channel_num", "integer"}, {"log_date", "integer"}, {"log_time", "integer"},
          {"channel_comment", "text"}},
         {}},
    };
    return tables;
}

// Columns later versions added at the end of older tables.
const std::vector<Column> kUsersAdded = {{"remark", "text"}};
// SQLite gives existing rows the default when it adds a column, so sites from an older file read 0
// or an empty text here and not null.
const std::vector<Column> kSitesAdded = {
    {"modeltype", "integer default 0"}, {"site_lat", "float default 0.0"},
    {"site_lng", "float default 0.0"},  {"site_ang", "float default 0.0"},
    {"selected_ch", "text default ''"}, {"auto_reg", "integer default 0"},
    {"dvrguid", "text default ''"}};
const std::vector<Column> kChannelsAddedFirst = {
    {"select_area", "text"},           {"channel_ip", "text"},
    {"channel_mac", "text"},           {"location_edit", "integer default 0"},
    {"channel_lat", "float default 0.0"}, {"channel_lng", "float default 0.0"},
    {"channel_ang", "float default 0.0"}};
// Applied after the first list and to the same two tables; schemaIsCurrent has to test both lists.
const std::vector<Column> kChannelsAddedSecond = {
    {"cam_type", "integer default 0"}, {"cam_detail", "integer default 0"},
    {"nickname", "text"}, {"channel_comment", "text"}};
// No defaults, so scenes saved before these columns existed hold null in them.
const std::vector<Column> kFavoriteSceneAdded = {
    {"panorama_type", "integer"}, {"channel_count", "integer"}, {"channel_id_0", "integer"},
    {"channel_id_1", "integer"},  {"channel_id_2", "integer"},  {"channel_id_3", "integer"}};

} // namespace

CDBManager::~CDBManager()
{
    // An exception that left the destructor would end the program.
    try {
        m_db.close();
    } catch (const CppSQLite3Exception &) {
    }
}

int CDBManager::readEditionCode()
{
    // The present value goes in as the fallback: a file that is missing or does not decipher
    // leaves editionCode as it was, possibly still -1.
    editionCode = readEditionCodeFile(QCoreApplication::applicationDirPath() + QStringLiteral("/orva.dat"),
                                      editionCode);
    return editionCode;
}

void CDBManager::close()
{
    try {
        m_db.close();
    } catch (const CppSQLite3Exception &) {
    }
}

int CDBManager::open(const QString &path, bool skipSchema)
{
    // -1 means not yet known. A configured code wins and the file is then not read; with -1
    // configured too, the file decides. This must come before the tables are built, since
    // createFavoriteTables reads editionCode.
    if (editionCode == -1) {
        const int configured = databaseContext().editionCode;
        if (configured != -1)
            editionCode = configured;
        else
            readEditionCode();
    }
    m_path = path;
    try {
        m_db.open(path);
    } catch (const CppSQLite3Exception &) {
        // 0 is also the result when the schema step is skipped, so it does not tell a failed open
        // from a successful one.
        return 0;
    }
    if (skipSchema)
        return 0;
    int old = 0;
    try {
        // The first callback only inspects the file; the second does all the changes, so that they
        // succeed or are rolled back together.
        old = schematools::upgrade(
            m_db, SchemaVersion, [this] { return schemaIsCurrent(); },
            [this] {
                // Tables first, since the migrations add columns to tables that must exist. A
                // table created just now already has all the listed columns, so the migrations
                // matter only for older ones.
                createTables();
                migrateUsers(0, SchemaVersion);
                migrateSites(0, SchemaVersion);
                migrateChannels(0, SchemaVersion);
                migrateFavoriteScene(0, SchemaVersion);
            });
    } catch (const CppSQLite3Exception &) {
        // The transaction rolled back; the file is as we found it.
        try {
            // The failed upgrade gave no return value, so the version is read from the file
            // itself; if that fails too, 0 is returned.
            old = m_db.execScalar("pragma user_version;", 0);
        } catch (const CppSQLite3Exception &) {
            old = 0;
        }
    }
    return old;
}

void CDBManager::createTables()
{
    if (schematools::createTable(m_db, usersTable())) {
        // The password is the installation's, never one built into the program;
        // without one the field is an empty text.
        QByteArray password = databaseContext().initialAdminPassword.toUtf8();
        // Qt tells a null QByteArray from an empty one: a null QString converts to the former,
        // while QByteArray("") is empty but not null.
        if (password.isNull())
            password = QByteArray("");
        // Bound as parameters, so a quote character in the password needs no escaping. 65535 is
        // 0xFFFF, a value with its low 16 bits all set.
        m_db.execDML("insert into users (name, pass, permission, remark) values (?, ?, ?, ?);",
                     {"admin", password, 65535, "Default administrator account."});
    }
    // Each table follows the one its foreign key names: groups, sites, channels, then the same
    // three for the online set, then favorite before favorite_scene. The trailing tables refer to
    // sites at most, so they can come last.
    for (const Table &table : groupAndSiteTables())
        schematools::createTable(m_db, table);
    createChannelTables(false);
    for (const Table &table : onlineGroupAndSiteTables())
        schematools::createTable(m_db, table);
    createChannelTables(true);
    createFavoriteTables();
    for (const Table &table : trailingTables())
        schematools::createTable(m_db, table);
}

void CDBManager::createChannelTables(bool online)
{
    schematools::createTable(m_db, channelTable(online));
}

void CDBManager::createFavoriteTables()
{
    schematools::createTable(m_db, favoriteTable());
    // Edition 820 passes false and gets the table without the key on sites; the other editions,
    // and an unknown one (-1), get it with the key.
    schematools::createTable(m_db, favoriteSceneTable(editionCode != kKbMarloEdition));
}

// The migrations add the columns their table lacks whatever version the file
// claims, so a file that an interrupted upgrade left half done is repaired.
// They leave files newer than this program alone.
void CDBManager::migrateUsers(int oldVersion, int newVersion)
{
    // open passes 0 as the old version, so this test does not stop it; it matters to callers that
    // pass a file's real version.
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, "users", kUsersAdded);
}

void CDBManager::migrateSites(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, "sites", kSitesAdded);
    // The online twin is read with the same columns.
    schematools::addMissingColumns(m_db, "sites_on", kSitesAdded);
}

void CDBManager::migrateChannels(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    // Both tables are built from channelColumns, so both need the same additions.
    for (const char *table : {"channels", "channels_on"}) {
        schematools::addMissingColumns(m_db, table, kChannelsAddedFirst);
        schematools::addMissingColumns(m_db, table, kChannelsAddedSecond);
    }
}

void CDBManager::migrateFavoriteScene(int oldVersion, int newVersion)
{
    if (oldVersion > newVersion)
        return;
    schematools::addMissingColumns(m_db, "favorite_scene", kFavoriteSceneAdded);
}

// Judges the file by the tables and columns it really has, not by its version number, so a
// half-upgraded file is recognized whatever version it claims.
bool CDBManager::schemaIsCurrent()
{
    // These five have their own creation steps and are absent from the lists below. Another table
    // with its own step must be named here as well.
    std::vector<const char *> tables = {"users", "channels", "channels_on", "favorite", "favorite_scene"};
    for (const auto *list : {&groupAndSiteTables(), &onlineGroupAndSiteTables(), &trailingTables()}) {
        for (const Table &table : *list)
            tables.push_back(table.name);
    }
    // All tables are confirmed before the column tests, which therefore run only on tables that
    // exist.
    for (const char *table : tables) {
        if (!m_db.tableExists(table))
            return false;
    }
    // Only columns from the kAdded lists are tested. One added to a creation list alone would go
    // unnoticed, and an older file would pass as current without it.
    return schematools::hasColumns(m_db, "users", kUsersAdded)
           && schematools::hasColumns(m_db, "sites", kSitesAdded)
           && schematools::hasColumns(m_db, "sites_on", kSitesAdded)
           && schematools::hasColumns(m_db, "channels", kChannelsAddedFirst)
           && schematools::hasColumns(m_db, "channels", kChannelsAddedSecond)
           && schematools::hasColumns(m_db, "channels_on", kChannelsAddedFirst)
           && schematools::hasColumns(m_db, "channels_on", kChannelsAddedSecond)
           && schematools::hasColumns(m_db, "favorite_scene", kFavoriteSceneAdded);
}
