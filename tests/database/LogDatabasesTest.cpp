/*
 * Lets the log, meta and AI log managers write real database files and checks them with the
 * sqlite3 shell, so the managers never confirm their own work. A manager names the file of a day,
 * opens it, which creates or upgrades its tables, and then inserts rows from a META_DB_LOG_ITEM,
 * returning the new row id or -1. Passwords are stored enciphered, and a separate Python script
 * deciphers them for comparison. The tests therefore need both sqlite3 and Python.
 */
#include "CDBAiLogManager.h"
#include "CDBLogManager.h"
#include "CDBMetaLogManager.h"
#include "DatabaseTestSupport.h"

#include <QFileInfo>

#include <cstring>

namespace log_databases_test {

using dbtest::DatabaseTest;

namespace {

// The columns that the meta and AI tables begin with. Whole lists are compared, so the order
// counts; each test appends the table's own columns. Types are in lower case because the column
// helpers lower them, while names keep their case.
const QStringList kSiteBlock = {
    "id integer",          "log_date integer",      "log_time integer",      "log_datetime timestamp",
    "site_ip text",        "site_name text",        "site_channel integer",  "site_port integer",
    "site_web_port integer", "site_userId text",    "site_password text",    "site_totalcam integer",
    "site_mac text",       "site_guid text"};

// Deciphers the product family's stored texts independently of our code:
// Base64, version 3, XOR chain under the 8 key bytes, a random byte, a
// big-endian CRC-16 when flag 2 is set, zlib behind a 4-byte length when
// flag 1 is set.
QString pythonDecrypt(const QString &base64)
{
    // The text to decipher is passed as the script's first argument. Each byte is XORed with a key
    // byte and with the enciphered byte before it, not the deciphered one, starting from 0. The
    // order of the cuts matters: first the random byte, then the two CRC bytes, then the four
    // length bytes in front of the zlib data.
    const testsupport::ProcessResult result = testsupport::runPython(QStringLiteral(R"(
import base64, sys, zlib
data = base64.b64decode(sys.argv[1])
assert data[0] == 3
key = (0x6B3A5C27).to_bytes(8, 'little')
flags, body, last, plain = data[1], data[2:], 0, bytearray()
for i, c in enumerate(body):
    plain.append(c ^ key[i % 8] ^ last)
    last = c
plain = plain[1:]
if flags & 2:
    plain = plain[2:]
if flags & 1:
    plain = zlib.decompress(plain[4:])
sys.stdout.write(plain.decode('utf-8'))
)"),
                                                                            {base64});
    // An unexpected version or broken data makes the script stop with a nonzero code, and its
    // error text then appears in the failure message.
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    return QString::fromUtf8(result.standardOutput);
}

template <size_t N>
void setText(char (&field)[N], const char *text)
{
    // N is deduced from the array, so the copy cannot run past the field. Shorter texts are padded
    // with zeros. The last byte is not written, so a text that fills the other N - 1 bytes ends
    // properly only if that byte was already zero.
    std::strncpy(field, text, N - 1);
}

// Fills the fields shared by the inserts; tests set the values of a particular table on top of it.
META_DB_LOG_ITEM sampleItem()
{
    META_DB_LOG_ITEM item;
    // Date and time are packed as decimal digits: 20240105 is 2024-01-05, and 93007 is 09:30:07
    // without its leading zero. The managers build log_datetime from the two, so the rows read
    // back as 2024-01-05 09:30:07.
    item.log_date = 20240105;
    item.log_time = 93007;
    setText(item.site_ip, "10.0.0.9");
    setText(item.site_name, "lobby");
    item.site_channel = 3;
    item.site_port = 9000;
    item.site_web_port = 80;
    setText(item.site_userId, "viewer");
    // The apostrophe has to come through enciphering, storing and deciphering unchanged.
    setText(item.site_password, "pa'ss");
    item.site_totalcam = 16;
    setText(item.site_mac, "00:11:22:33:44:55");
    setText(item.site_guid, "guid-1");
    setText(item.log_text, "note");
    return item;
}

} // namespace

// Adds nothing to the base fixture, which supplies the private home folder and the product folder
// orva used in the paths below.
class LogDatabasesTest : public DatabaseTest
{
};

TEST_F(LogDatabasesTest, FileNamesFollowTheDay)
{
    const QDate day(2024, 1, 5);
    CDBLogManager log;
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    // The log has one file per month, so its name ends in 202401, while the meta and AI files are
    // made per day and carry 20240105.
    EXPECT_EQ(log.dbFilePath(home(), day), home() + QStringLiteral("/orva/log/orva_log_202401.db"));
    EXPECT_EQ(meta.dbFilePath(home(), day), home() + QStringLiteral("/orva/meta/meta_20240105.db"));
    EXPECT_EQ(ai.dbFilePath(home(), day), home() + QStringLiteral("/orva/meta/ai_data_20240105.db"));
    // Nothing has been opened yet: asking for the path is enough for the manager to remember the
    // day.
    EXPECT_EQ(meta.fileDate(), day);
    EXPECT_EQ(ai.fileDate(), day);
}

TEST_F(LogDatabasesTest, NewFilesHaveTheirTablesAndVersions)
{
    const QDate day(2024, 2, 29);
    CDBLogManager log;
    CDBMetaLogManager meta;
    CDBAiLogManager ai;
    const QString logPath = log.dbFilePath(home(), day);
    const QString metaPath = meta.dbFilePath(home(), day);
    const QString aiPath = ai.dbFilePath(home(), day);
    // The log and meta folders do not exist yet: opening makes them.
    EXPECT_EQ(log.open(logPath), 0);
    EXPECT_EQ(meta.open(metaPath), 0);
    EXPECT_EQ(ai.open(aiPath), 0);

    // user_version holds the version of the table layout. Each kind of file counts its own: 2 for
    // the log, 3 for meta and 1 for AI data.
    EXPECT_EQ(dbtest::userVersion(logPath), 2);
    EXPECT_EQ(dbtest::columns(logPath, QStringLiteral("orvalog")),
              QStringList({"id integer", "log_date integer", "log_time integer", "log_datetime timestamp",
                           "log_type integer", "log_user text", "site_ip text", "site_name text",
                           "site_channel integer", "site_mac text", "log_text text", "site_reqTime timestamp"}));

    EXPECT_EQ(dbtest::userVersion(metaPath), 3);
    const QMap<QString, QStringList> metaTables = dbtest::allColumns(metaPath);
    EXPECT_EQ(metaTables.value(QStringLiteral("meta_thermal")),
              kSiteBlock + QStringList({"region_id integer", "thm_type integer", "thm_status integer",
                                        "thm_value integer", "thm_avg float", "thm_min float", "thm_max float",
                                        "log_text text"}));
    EXPECT_EQ(metaTables.value(QStringLiteral("meta_env_sensor")),
              kSiteBlock + QStringList({"env_id integer", "temperature float", "humidity float", "tvoc float",
                                        "co2 float", "pm2 float", "pm10 float", "log_text text"}));
    EXPECT_EQ(metaTables.value(QStringLiteral("meta_gps")),
              kSiteBlock + QStringList({"gps_valid integer", "gps_lat float", "gps_lng float", "gps_spd float",
                                        "gps_time timestamp", "gps_sate_cnt integer", "log_text text"}));

    EXPECT_EQ(dbtest::userVersion(aiPath), 1);
    EXPECT_EQ(dbtest::columns(aiPath, QStringLiteral("smart_detection")),
              kSiteBlock + QStringList({"det_object_id integer", "det_track_id integer", "det_prob float",
                                        "det_box_x integer", "det_box_y integer", "det_box_w integer",
                                        "det_box_h integer"}));
    for (const QString &file : {logPath, metaPath, aiPath}) {
        EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther)) << file.toStdString();
        // The folder that was made along with the file must be closed to other users as well.
        EXPECT_FALSE(QFileInfo(QFileInfo(file).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    }
}

TEST_F(LogDatabasesTest, OlderFilesGainTheMissingColumns)
{
    // The columns that all three tables of a meta_v1.sql file lack, in the order in which the
    // upgrade adds them.
    const QStringList siteAdded = {"site_port integer", "site_web_port integer", "site_userId text",
                                   "site_password text", "site_totalcam integer"};
    struct Case {
        const char *script;
        std::vector<std::pair<QString, QStringList>> added;
    };
    // SQLite adds new columns at the end of a table, so an upgraded file has another column order
    // than a new one, and inserts must not depend on position. A file from meta_v1.sql gets the
    // site columns and then env_id in meta_env_sensor; one from meta_v2.sql gets only env_id. The
    // added thm_ columns carry a default of 0.0, which those of a new file do not.
    const std::vector<Case> cases = {
        {"meta_v1.sql",
         {{"meta_thermal", QStringList({"thm_avg float default 0.0", "thm_min float default 0.0",
                                        "thm_max float default 0.0"}) + siteAdded},
          {"meta_env_sensor", siteAdded + QStringList({"env_id integer"})},
          {"meta_gps", siteAdded}}},
        {"meta_v2.sql", {{"meta_thermal", {}}, {"meta_env_sensor", {"env_id integer"}}, {"meta_gps", {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const QString file = path(QString::fromLatin1(c.script) + QStringLiteral(".db"));
        dbtest::makeFixture(file, QString::fromLatin1(c.script));
        // Must be read before open(), which changes the tables; the expected result is this list
        // plus the added columns.
        const QMap<QString, QStringList> before = dbtest::allColumns(file);
        CDBMetaLogManager meta;
        meta.open(file);
        const QMap<QString, QStringList> after = dbtest::allColumns(file);
        for (const auto &table : c.added)
            EXPECT_EQ(after.value(table.first), before.value(table.first) + table.second) << table.first.toStdString();
        EXPECT_EQ(dbtest::userVersion(file), 3);
        // New rows go into the upgraded tables.
        EXPECT_GT(meta.insertEnvSensor(sampleItem()), 0);
        EXPECT_GT(meta.insertThermal(sampleItem()), 0);
    }

    const QString logFile = path(QStringLiteral("log_v1.db"));
    dbtest::makeFixture(logFile, QStringLiteral("log_v1.sql"));
    CDBLogManager log;
    log.open(logFile);
    EXPECT_EQ(dbtest::columns(logFile, QStringLiteral("orvalog")).last(), QStringLiteral("site_reqTime timestamp"));
    EXPECT_EQ(dbtest::userVersion(logFile), 2);
    // The row from before the upgrade has to survive it.
    EXPECT_EQ(dbtest::shell(logFile, QStringLiteral("select log_text from orvalog;")), QStringList({"started"}));
}

TEST_F(LogDatabasesTest, RowsReadBackWithTheShell)
{
    CDBMetaLogManager meta;
    const QString metaPath = meta.dbFilePath(home(), QDate(2024, 1, 5));
    meta.open(metaPath);
    META_DB_LOG_ITEM item = sampleItem();
    // These fractions are exact in binary, so they read back as written. A value such as 36.6f
    // would come back as 36.59999 and more digits once widened to double.
    item.thm_avg = 36.5f;
    item.thm_max = 41.25f;
    item.thm_value = 7;
    const qint64 thermal = meta.insertThermal(item);
    EXPECT_EQ(thermal, 1);
    // The same item is reused for all three inserts. Each one takes only the columns of its own
    // table, and ids start at 1 in each table.
    item.gps_valid = 1;
    item.gps_lat = 37.5f;
    setText(item.gps_time, "2024-01-05 09:30:07");
    EXPECT_EQ(meta.insertGps(item), 1);
    item.env_id = 4;
    item.co2 = 412.5f;
    EXPECT_EQ(meta.insertEnvSensor(item), 1);

    EXPECT_EQ(dbtest::shell(metaPath, QStringLiteral(
                                          "select log_date, log_time, log_datetime, site_ip, site_name, site_channel,"
                                          " site_port, site_web_port, site_userId, site_totalcam, site_mac, site_guid,"
                                          " thm_value, thm_avg, thm_max, log_text from meta_thermal;")),
              QStringList({"20240105|93007|2024-01-05 09:30:07|10.0.0.9|lobby|3|9000|80|viewer|16|00:11:22:33:44:55|"
                           "guid-1|7|36.5|41.25|note"}));
    // Both queries run in one shell call and give one line each. typeof shows that co2 is stored
    // as a number and not as text.
    EXPECT_EQ(dbtest::shell(metaPath, QStringLiteral("select gps_valid, gps_lat, gps_time from meta_gps;"
                                                     "select env_id, co2, typeof(co2) from meta_env_sensor;")),
              QStringList({"1|37.5|2024-01-05 09:30:07", "4|412.5|real"}));

    // The password is stored enciphered, readable with the product's key.
    const QString stored = dbtest::shellValue(metaPath, QStringLiteral("select site_password from meta_thermal;"));
    EXPECT_NE(stored, QStringLiteral("pa'ss"));
    EXPECT_EQ(pythonDecrypt(stored), QStringLiteral("pa'ss"));

    // An empty password is stored as the enciphered empty text, not as nothing.
    CDBAiLogManager ai;
    // The AI data goes to a file of its own, so its first row gets id 1 again.
    ai.open(ai.dbFilePath(home(), QDate(2024, 1, 5)));
    META_DB_LOG_ITEM detection = sampleItem();
    // Only the first byte is cleared. The rest of the sample password is still in the field and
    // must be ignored, because the text ends at the first zero.
    detection.site_password[0] = 0;
    detection.det_object_id = 2;
    detection.det_prob = 0.75f;
    detection.det_box_w = 640;
    EXPECT_EQ(ai.insertSmartDetection(detection), 1);
    const QString aiPath = ai.dbFilePath(home(), QDate(2024, 1, 5));
    const QString emptyCipher = dbtest::shellValue(aiPath, QStringLiteral("select site_password from smart_detection;"));
    // Even an empty text has a version, a flag and a random byte when enciphered, so the stored
    // value cannot be empty.
    EXPECT_FALSE(emptyCipher.isEmpty());
    EXPECT_EQ(pythonDecrypt(emptyCipher), QString());
    EXPECT_EQ(dbtest::shell(aiPath, QStringLiteral("select det_object_id, det_prob, det_box_w from smart_detection;")),
              QStringList({"2|0.75|640"}));
}

TEST_F(LogDatabasesTest, UnterminatedTextFieldsStopAtTheirEnd)
{
    CDBMetaLogManager meta;
    const QString metaPath = meta.dbFilePath(home(), QDate(2024, 1, 5));
    meta.open(metaPath);
    META_DB_LOG_ITEM item = sampleItem();
    // All bytes of the field are filled, so reading has to stop at the size of the field. A search
    // for a zero byte would run on into the fields behind it. The expected length 40 is the whole
    // field.
    std::memset(item.site_mac, 'M', sizeof(item.site_mac)); // no terminator
    EXPECT_EQ(meta.insertThermal(item), 1);
    EXPECT_EQ(dbtest::shellValue(metaPath, QStringLiteral("select length(site_mac) from meta_thermal;")),
              QStringLiteral("40"));
}

TEST_F(LogDatabasesTest, InsertsAfterMidnightGoToTheNewDay)
{
    CDBMetaLogManager meta;
    const QDate first(2024, 3, 9);
    const QDate next = first.addDays(1);
    EXPECT_TRUE(meta.reopenIfStale(home(), first)); // never opened yet
    EXPECT_EQ(meta.insertGps(sampleItem()), 1);
    // The file of this day is already open, so it is kept and the call reports that nothing was
    // reopened.
    EXPECT_FALSE(meta.reopenIfStale(home(), first));
    // The day differs from that of the open file, so the manager changes from meta_20240309.db to
    // meta_20240310.db.
    EXPECT_TRUE(meta.reopenIfStale(home(), next));
    EXPECT_EQ(meta.insertGps(sampleItem()), 1);

    CDBAiLogManager ai;
    EXPECT_TRUE(ai.reopenIfStale(home(), first));
    EXPECT_EQ(ai.insertSmartDetection(sampleItem()), 1);
    EXPECT_TRUE(ai.reopenIfStale(home(), next));
    EXPECT_EQ(ai.insertSmartDetection(sampleItem()), 1);
    // A clock set back: the rows go to the file of their own day again.
    EXPECT_TRUE(ai.reopenIfStale(home(), first));
    // Id 2 shows that the existing file was opened again and extended, not replaced.
    EXPECT_EQ(ai.insertSmartDetection(sampleItem()), 2);

    // One row in each file: the insert after the change of day did not land in the old file.
    for (const QString &name : {QStringLiteral("meta_20240309.db"), QStringLiteral("meta_20240310.db")})
        EXPECT_EQ(dbtest::shellValue(home() + QStringLiteral("/orva/meta/") + name,
                                     QStringLiteral("select count(*) from meta_gps;")),
                  QStringLiteral("1"));
    EXPECT_EQ(dbtest::shellValue(home() + QStringLiteral("/orva/meta/ai_data_20240310.db"),
                                 QStringLiteral("select count(*) from smart_detection;")),
              QStringLiteral("1"));
    EXPECT_EQ(dbtest::shellValue(home() + QStringLiteral("/orva/meta/ai_data_20240309.db"),
                                 QStringLiteral("select count(*) from smart_detection;")),
              QStringLiteral("2"));
}

TEST_F(LogDatabasesTest, AnUnusableFolderMakesInsertsFail)
{
    // The product folder is a plain file here, so no meta folder can be made.
    QFile blocker(home() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CDBMetaLogManager meta;
    // open() returns 0 here too, so its result does not tell whether the file is usable; the
    // failure shows in the inserts below.
    EXPECT_EQ(meta.open(home() + QStringLiteral("/blocked/meta/meta_20240105.db")), 0);
    // Row ids start at 1, so -1 cannot be mistaken for one.
    EXPECT_EQ(meta.insertThermal(sampleItem()), -1);
    EXPECT_EQ(meta.insertEnvSensor(sampleItem()), -1);
    EXPECT_EQ(meta.insertGps(sampleItem()), -1);
    CDBAiLogManager ai;
    // A manager that never had a file must fail in the same way.
    EXPECT_EQ(ai.insertSmartDetection(sampleItem()), -1); // never opened
}

TEST_F(LogDatabasesTest, NewerFilesAreLeftAlone)
{
    const QString file = path(QStringLiteral("meta_new.db"));
    // Version 9 is above the 3 that the manager writes, and the table lacks nearly all the columns
    // it would otherwise add.
    dbtest::shell(file, QStringLiteral("create table meta_gps (id integer primary key, x text); pragma user_version=9;"));
    const QByteArray before = dbtest::readFile(file);
    CDBMetaLogManager meta;
    meta.open(file);
    // Comparing the bytes catches any write at all, including a lowered version number or a newly
    // created table.
    EXPECT_EQ(dbtest::readFile(file), before);
}

} // namespace log_databases_test
