/*
 * Checks what CDBManager::open does to a database file: it builds the schema in a new one,
 * upgrades an older one to version 15, and leaves current, newer, locked or unreadable ones as
 * they are. open returns the version it found, not the one it leaves behind, so 0 stands for a new
 * file as well as for one that could not be opened. Tests therefore prepare a file, record its
 * columns or hash, open it, and judge the outcome by looking at the file again.
 */
#include "CDBManager.h"
#include "DatabaseTestSupport.h"
#include "common/Configuration.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <thread>

namespace main_database_schema_test {

using dbtest::DatabaseTest;

namespace {

// Columns, foreign keys and version of a file, in the golden file's form.
QStringList schemaDump(const QString &file)
{
    // Tables are listed by rowid in sqlite_master, so the order in which they are created is part
    // of the comparison, as are column order, defaults and delete rules. Changing the selected
    // fields here means changing the golden file as well.
    return dbtest::shell(
        file,
        QStringLiteral(
            "select m.name, p.cid, p.name, lower(p.type), p.\"notnull\", ifnull(p.dflt_value, ''), p.pk"
            " from sqlite_master m join pragma_table_info(m.name) p"
            " where m.type = 'table' and m.name not like 'sqlite_%' order by m.rowid, p.cid;"
            "select 'fk', m.name, f.\"from\", f.\"table\", f.\"to\", f.on_delete"
            " from sqlite_master m join pragma_foreign_key_list(m.name) f"
            " where m.type = 'table' order by m.rowid, f.\"from\";"
            "select 'user_version', user_version from pragma_user_version;"));
}

QStringList golden()
{
    // Blank lines and lines starting with "#" are skipped, so the golden file can carry notes.
    QStringList lines;
    for (const QString &line : QString::fromUtf8(dbtest::readFile(dbtest::dataPath(QStringLiteral("main_schema.golden"))))
                                   .split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

QByteArray fileHash(const QString &path)
{
    // Hashing the whole file also catches writes that leave schema and rows alike, such as a
    // needless rewrite of the version.
    return QCryptographicHash::hash(dbtest::readFile(path), QCryptographicHash::Sha256);
}

// The texts are compared with what dbtest::allColumns reports, and their order is the order in
// which the upgrade has to append them.
const QStringList kSitesAdded = {
    "modeltype integer default 0", "site_lat float default 0.0", "site_lng float default 0.0",
    "site_ang float default 0.0",  "selected_ch text default ''", "auto_reg integer default 0",
    "dvrguid text default ''"};
// The channel columns are kept in two groups because some older tables lack just the second:
// channels_on at version 11, and both channel tables at version 13.
const QStringList kChannelsFirst = {
    "select_area text", "channel_ip text", "channel_mac text", "location_edit integer default 0",
    "channel_lat float default 0.0", "channel_lng float default 0.0", "channel_ang float default 0.0"};
const QStringList kChannelsSecond = {"cam_type integer default 0", "cam_detail integer default 0",
                                     "nickname text", "channel_comment text"};
const QStringList kSceneAdded = {"panorama_type integer", "channel_count integer", "channel_id_0 integer",
                                 "channel_id_1 integer",  "channel_id_2 integer",  "channel_id_3 integer"};

} // namespace

class MainDatabaseSchemaTest : public DatabaseTest
{
protected:
    QString dbPath() const { return mainDatabasePath(); }
};

TEST_F(MainDatabaseSchemaTest, NewFileMatchesTheGoldenSchema)
{
    EXPECT_EQ(dbPath(), home() + QStringLiteral("/orva/orva.db"));
    {
        // The inner block destroys the manager before the file is examined.
        CDBManager manager;
        EXPECT_EQ(manager.open(dbPath()), 0);
        // SQLite keeps this setting per connection, not in the file, so it has to be asked on the
        // manager's own connection.
        EXPECT_EQ(manager.connection().execScalar("pragma foreign_keys;"), 1);
    }
    EXPECT_EQ(schemaDump(dbPath()), golden());
    // Creating the users table also adds one administrator, whose password comes from the database
    // context.
    EXPECT_EQ(dbtest::shell(dbPath(), QStringLiteral("select name, pass, permission, remark from users;")),
              QStringList({QStringLiteral("admin|from-installation|65535|Default administrator account.")}));
    // Neither the group nor other users may read the file, which holds accounts and passwords.
    EXPECT_FALSE(QFileInfo(dbPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup));
}

TEST_F(MainDatabaseSchemaTest, SecondOpenChangesNothing)
{
    {
        CDBManager manager;
        manager.open(dbPath());
    }
    // The hash is taken after the first manager is gone, so it covers the finished file.
    const QByteArray before = fileHash(dbPath());
    CDBManager again;
    EXPECT_EQ(again.open(dbPath()), 15);
    // A third open while the second manager is still alive must not write either.
    CDBManager third;
    EXPECT_EQ(third.open(dbPath()), 15);
    EXPECT_EQ(fileHash(dbPath()), before);
    EXPECT_EQ(dbtest::shellValue(dbPath(), QStringLiteral("select count(*) from users;")), QStringLiteral("1"));
}

TEST_F(MainDatabaseSchemaTest, WithoutAnInstallationPasswordTheAdminPasswordStaysEmpty)
{
    // The context is changed before open, because the admin row is written while the new file is
    // being set up.
    DatabaseContext context = databaseContext();
    context.initialAdminPassword.clear();
    setDatabaseContext(context);
    CDBManager manager;
    manager.open(dbPath());
    // quote() shows that the password is an empty text and not NULL.
    EXPECT_EQ(dbtest::shell(dbPath(), QStringLiteral("select name, quote(pass) from users;")),
              QStringList({QStringLiteral("admin|''")}));
}

TEST_F(MainDatabaseSchemaTest, TheInstallationSetsTheAdminPasswordByDefault)
{
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow. The checks in between are EXPECTs, which do not leave the function before
    // that happens.
    const QByteArray saved = qgetenv(kInitialAdminPasswordVariable);
    qputenv(kInitialAdminPasswordVariable, "set-by-installer");
    // Dropping the fixture's context makes databaseContext() fall back to its defaults, which take
    // the password from the variable set just above.
    resetDatabaseContext();
    const DatabaseContext defaults = databaseContext();
    EXPECT_EQ(defaults.initialAdminPassword, QStringLiteral("set-by-installer"));
    EXPECT_EQ(defaults.productFolder, g_productFolder);
    EXPECT_EQ(defaults.editionCode, g_configuration.editionCode);
    // A null value means the variable was not set at all; it is removed again, not left behind as
    // an empty one.
    if (saved.isNull())
        qunsetenv(kInitialAdminPasswordVariable);
    else
        qputenv(kInitialAdminPasswordVariable, saved);
}

TEST_F(MainDatabaseSchemaTest, ConcurrentFirstOpensMakeOneAdminRow)
{
    std::vector<std::thread> threads;
    // Serves as a starting gate: threads count themselves in and spin until all four are there, so
    // that their opens overlap as far as possible.
    std::atomic<int> ready{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            ++ready;
            // The 4 has to match the number of threads started; with fewer threads this loop would
            // never end.
            while (ready.load() < 4) {
            }
            // Threads share the file but not a manager, so it is the locking of the database that
            // has to keep them apart.
            CDBManager manager;
            manager.open(dbPath());
        });
    }
    // Joining first ensures that every open has finished, and that the captured locals outlive the
    // threads using them.
    for (std::thread &thread : threads)
        thread.join();
    // Two opens that both saw a new file could each add an administrator; the count of 1 rules
    // that out.
    EXPECT_EQ(dbtest::shell(dbPath(), QStringLiteral("select count(*) from users; pragma user_version;")),
              QStringList({QStringLiteral("1"), QStringLiteral("15")}));
    EXPECT_EQ(schemaDump(dbPath()), golden());
}

TEST_F(MainDatabaseSchemaTest, SkipSchemaLeavesANewFileEmpty)
{
    CDBManager manager;
    // The second argument makes open leave out the schema work, so there are no tables and the
    // version stays 0.
    EXPECT_EQ(manager.open(dbPath(), true), 0);
    EXPECT_TRUE(dbtest::shell(dbPath(), QStringLiteral("select name from sqlite_master;")).isEmpty());
    EXPECT_EQ(dbtest::userVersion(dbPath()), 0);
}

TEST_F(MainDatabaseSchemaTest, KbMarloScenesOutliveTheirSite)
{
    // The edition has to be set before open, since it decides which foreign keys favorite_scene is
    // created with.
    setEdition(820);
    CDBManager manager;
    manager.open(dbPath());
    EXPECT_EQ(dbtest::shell(dbPath(), QStringLiteral("select \"table\" from pragma_foreign_key_list('favorite_scene');")),
              QStringList({QStringLiteral("favorite")}));

    CppSQLite3DB &db = manager.connection();
    // Run on the manager's connection, where foreign keys are enforced; otherwise the scene would
    // survive the delete in any edition and the check would prove nothing.
    db.execDML("insert into sites (id, name) values (1, 's');"
               "insert into favorite (id, name) values (1, 'f');"
               "insert into favorite_scene (favorite_id, site_id) values (1, 1);"
               "delete from sites where id = 1;");
    EXPECT_EQ(db.execScalar("select count(*) from favorite_scene;"), 1);
}

TEST_F(MainDatabaseSchemaTest, StandardScenesGoWithTheirSite)
{
    CDBManager manager;
    manager.open(dbPath());
    CppSQLite3DB &db = manager.connection();
    // The same statements as for edition 820, but here favorite_scene also refers to sites, and
    // deleting the site takes the scene with it.
    db.execDML("insert into sites (id, name) values (1, 's');"
               "insert into favorite (id, name) values (1, 'f');"
               "insert into favorite_scene (favorite_id, site_id) values (1, 1);"
               "delete from sites where id = 1;");
    EXPECT_EQ(db.execScalar("select count(*) from favorite_scene;"), 0);
}

// Older files gain exactly the columns later versions added, at their end.
TEST_F(MainDatabaseSchemaTest, OlderFilesUpgradeToTheListedColumns)
{
    // version is what open should return, the version before the upgrade. A table listed with no
    // columns must stay unchanged; of a table not listed, just its presence is checked.
    struct Case {
        const char *script;
        int version;
        std::vector<std::pair<QString, QStringList>> added; // table, columns appended
        const char *extraSql = nullptr; // run on the fixture before the open
    };
    const std::vector<Case> cases = {
        {"main_v4.sql", 4,
         {{"users", {"remark text"}},
          {"sites", kSitesAdded},
          {"channels", kChannelsFirst + kChannelsSecond},
          {"favorite_scene", kSceneAdded},
          {"layout_tab", {}}}},
        {"main_v11.sql", 11,
         {{"users", {}},
          {"sites", kSitesAdded},
          {"sites_on", kSitesAdded},
          {"channels", kChannelsFirst + kChannelsSecond},
          {"channels_on", kChannelsSecond},
          {"favorite_scene", {}},
          {"sites_reg", {}}}},
        {"main_v13.sql", 13,
         {{"users", {}},
          {"sites", {}},
          {"sites_on", {}},
          {"channels", kChannelsSecond},
          {"channels_on", kChannelsSecond},
          {"favorite_scene", {}},
          {"bookmark", {}}}},
        // Half-upgraded at version 11: the first new column of channels and
        // the first of sites exist already; the rest still follow.
        {"main_v11.sql", 11,
         {{"channels", kChannelsFirst.mid(1) + kChannelsSecond}, {"sites", kSitesAdded.mid(1)}},
         "alter table channels add column select_area text;"
         "alter table sites add column modeltype integer default 0;"},
        // Left at 15 by a program that set the version first and stopped
        // half-way: two channel columns and the last tables are there, the
        // rest is not.
        {"main_interrupted.sql", 15,
         {{"channels",
           QStringList({"channel_mac text", "location_edit integer default 0", "channel_lat float default 0.0",
                        "channel_lng float default 0.0", "channel_ang float default 0.0"})
               + kChannelsSecond},
          {"sites", {}}}},
    };
    // The full set of tables a file has to end up with, whatever version it started from.
    const QStringList allTables = {"users",      "groups",         "sites",      "channels",
                                   "groups_on",  "sites_on",       "channels_on", "favorite",
                                   "favorite_scene", "layout_tab", "schedule",   "schedule_ftp",
                                   "sites_info", "sites_reg",      "ai_rule",    "bookmark"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const QString file = path(QString::fromLatin1(c.script) + QStringLiteral(".db"));
        // Two cases use main_v11.sql and so the same file name; without the removal the second
        // would start from the file the first has already upgraded.
        QFile::remove(file);
        dbtest::makeFixture(file, QString::fromLatin1(c.script));
        if (c.extraSql)
            dbtest::shell(file, QString::fromLatin1(c.extraSql));
        // remark is left out because users does not have that column at version 4.
        const QString usersQuery = QStringLiteral("select id, name, pass, permission from users;");
        const QStringList usersBefore = dbtest::shell(file, usersQuery);
        // Taken after extraSql, so columns added by hand count as already there and must not be
        // added twice.
        const QMap<QString, QStringList> before = dbtest::allColumns(file);

        CDBManager manager;
        // The interrupted fixture says 15 and still has to be completed, so the version number
        // alone cannot decide whether there is work to do.
        EXPECT_EQ(manager.open(file), c.version);

        const QMap<QString, QStringList> after = dbtest::allColumns(file);
        // Old columns must keep their places with the new ones behind them. For channels at
        // version 13 that is the old list followed by cam_type, cam_detail, nickname and
        // channel_comment.
        for (const auto &table : c.added)
            EXPECT_EQ(after.value(table.first), before.value(table.first) + table.second) << table.first.toStdString();
        EXPECT_EQ(dbtest::userVersion(file), 15);
        QStringList tables = after.keys();
        // SQLite makes this table itself for autoincrement ids; it is not part of the program's
        // schema.
        tables.removeAll(QStringLiteral("sqlite_sequence"));
        QStringList expectedTables = allTables;
        // The keys of a QMap come sorted, so the expected list is sorted to match.
        expectedTables.sort();
        EXPECT_EQ(tables, expectedTables);
        // users existed: no admin row is added to it.
        EXPECT_EQ(dbtest::shell(file, usersQuery), usersBefore);

        // The upgraded file is current: another open leaves it byte for byte.
        const QByteArray upgraded = fileHash(file);
        CDBManager again;
        EXPECT_EQ(again.open(file), 15);
        EXPECT_EQ(fileHash(file), upgraded);
    }
}

TEST_F(MainDatabaseSchemaTest, OldRowsSurviveTheUpgrade)
{
    const QString file = path(QStringLiteral("v4.db"));
    dbtest::makeFixture(file, QStringLiteral("main_v4.sql"));
    CDBManager manager;
    manager.open(file);
    // Rows from before the upgrade take the default of an added column: cam_type becomes 0, while
    // nickname, which has no default, reads as NULL.
    EXPECT_EQ(dbtest::shell(file, QStringLiteral("select name, seq, brightness, cam_type, quote(nickname) from channels;")),
              QStringList({QStringLiteral("door|0|50|0|NULL")}));
    EXPECT_EQ(dbtest::shell(file, QStringLiteral("select name, ip, modeltype, quote(selected_ch) from sites;")),
              QStringList({QStringLiteral("lobby|10.0.0.5|0|''")}));
}

TEST_F(MainDatabaseSchemaTest, AFailingUpgradeLeavesTheFileAsItWas)
{
    const QString file = path(QStringLiteral("v11.db"));
    dbtest::makeFixture(file, QStringLiteral("main_v11.sql"));
    // An index holds the name of the last table to create, so the upgrade
    // fails after it has created and altered everything else.
    dbtest::shell(file, QStringLiteral("create index bookmark on users(name);"));
    const QByteArray before = fileHash(file);
    {
        CDBManager manager;
        // 11 is returned here and also by the successful open below, so the result does not tell
        // whether the upgrade worked.
        EXPECT_EQ(manager.open(file), 11);
    }
    // Identical bytes show that the upgrade is all or nothing: the tables and columns made before
    // the failure are gone again.
    EXPECT_EQ(fileHash(file), before);
    EXPECT_EQ(dbtest::userVersion(file), 11);

    dbtest::shell(file, QStringLiteral("drop index bookmark;"));
    CDBManager manager;
    EXPECT_EQ(manager.open(file), 11);
    EXPECT_EQ(dbtest::userVersion(file), 15);
    // channels_on has 16 columns at version 11, so whatever was appended starts at index 16.
    EXPECT_EQ(dbtest::columns(file, QStringLiteral("channels_on")).mid(16), kChannelsSecond);
}

TEST_F(MainDatabaseSchemaTest, ABusyFileIsLeftForTheNextOpen)
{
    const QString file = path(QStringLiteral("v13.db"));
    dbtest::makeFixture(file, QStringLiteral("main_v13.sql"));
    const QByteArray before = fileHash(file);
    // The lock is held by another process, as it would be by a second program using the file.
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // "begin immediate" takes the write lock but still lets others read, so open can find version
    // 13 and then fail to upgrade. The shell works through its input in order, so seeing "locked"
    // means the begin has been run.
    holder.write("begin immediate;\nselect 'locked';\n");
    holder.waitForBytesWritten(10000);
    QByteArray out;
    // Output may arrive in pieces, so it is collected until the word is complete or nothing comes
    // for ten seconds.
    while (!out.contains("locked") && holder.waitForReadyRead(10000))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked"));
    {
        CDBManager manager;
        // A short timeout, set before open, keeps the wait for the held lock from slowing the test
        // down.
        manager.connection().setBusyTimeout(100);
        EXPECT_EQ(manager.open(file), 13);
    }
    holder.write("rollback;\n");
    holder.waitForBytesWritten(10000);
    // End of input makes the shell quit, which releases the file before it is hashed.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(fileHash(file), before);

    // With the lock gone, an ordinary open catches up on the upgrade; the failed attempt left
    // nothing that stands in its way.
    CDBManager manager;
    manager.open(file);
    EXPECT_EQ(dbtest::userVersion(file), 15);
}

TEST_F(MainDatabaseSchemaTest, NewerFilesAreLeftAlone)
{
    const QString file = path(QStringLiteral("v20.db"));
    // Version 20 is above 15, and the users table lacks most of the expected columns; even so,
    // open must neither add them nor lower the version.
    dbtest::shell(file, QStringLiteral("create table users (id integer primary key, name text);"
                                       "pragma user_version=20;"));
    const QByteArray before = fileHash(file);
    CDBManager manager;
    EXPECT_EQ(manager.open(file), 20);
    EXPECT_EQ(fileHash(file), before);
    EXPECT_EQ(dbtest::userVersion(file), 20);
}

TEST_F(MainDatabaseSchemaTest, AFileThatIsNoDatabaseIsNotTouched)
{
    const QString file = path(QStringLiteral("orva/orva.db"));
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of "x" have no SQLite header, so the file is neither empty nor a database.
    // Treating it as new would overwrite someone's data.
    junk.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the hash is taken.
    junk.close();
    const QByteArray before = fileHash(file);
    CDBManager manager;
    EXPECT_EQ(manager.open(file), 0);
    EXPECT_EQ(fileHash(file), before);
    SITE_DB_ITEM site;
    // Queries after a failed open report false instead of throwing.
    EXPECT_FALSE(manager.selectSite(1, site));
}

TEST_F(MainDatabaseSchemaTest, AMissingFolderFailsQuietly)
{
    // The folder is deliberately not created: open must not make it, and returns 0 as it does for
    // a new file.
    const QString file = path(QStringLiteral("nowhere/orva.db"));
    CDBManager manager;
    EXPECT_EQ(manager.open(file), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    CHANNEL_DB_ITEM channel;
    EXPECT_FALSE(manager.selectChannel(1, channel));
    // Without a usable database an insert gives -1, the same result as for a channel whose site
    // does not exist.
    EXPECT_EQ(manager.insertChannel(channel), -1);
}

} // namespace main_database_schema_test
