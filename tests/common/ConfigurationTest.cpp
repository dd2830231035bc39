/*
 * Tests the settings object from its key table to the INI file and back. The load and save tests
 * write an INI file into a temporary home, call load() or save(), and then check the members, the
 * file, or both; a Python script gives a second opinion on the key list and the written file.
 * Other tests cover edition texts, permission masks, date texts and the lists parsed for the
 * analysis feature. The product name globals and the environment are shared by the whole process,
 * so the main fixture sets them before a test builds its CConfiguration and puts them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "Configuration.h"
#include "ConfigurationKeys.h"
#include "TestSupport.h"

// Readable QString values in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace configuration_test {

namespace {

QString keyScript()
{
    return testsupport::sourceDir() + QStringLiteral("/tests/common/settings_keys.py");
}

// Runs the independent key list and INI checks; returns their complaints.
QString runKeyCheck(const QStringList &arguments)
{
    const testsupport::ProcessResult result = testsupport::runProcess(
        QStringLiteral(OPLAYER_PYTHON), QStringList{keyScript()} + arguments);
    // Success gives a null string, so callers compare with QString(). A failure never looks like
    // success, because the exit code is appended even when the script printed nothing.
    if (result.exitCode == 0)
        return QString();
    return QString::fromUtf8(result.standardOutput + result.standardError)
           + QStringLiteral(" (exit %1)").arg(result.exitCode);
}

// Creates the parent folders first, so a test can write a settings file into a home that is still
// empty. The QFile closes on return, which puts the content on disk before the caller loads it.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

// Returns the permission bits including setuid, setgid and sticky, so a comparison with 0700 also
// fails when one of those is set. A failed stat gives 0, which matches none of the expected modes.
mode_t modeBits(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Reads the member a key points to, whatever its type. Wrapping it in a QVariant lets one loop
// compare bool, int, text, rectangle and 64-bit members of two objects.
QVariant memberOf(const CConfiguration &config, const SettingKey &key)
{
    return std::visit([&](auto member) { return QVariant::fromValue(config.*member); },
                      key.member);
}

// These two groups go back to their defaults on load and save, so a round trip cannot return the
// values a test put into them.
bool isAnalysisGroup(const SettingKey &key)
{
    return qstrcmp(key.group, "ANALYSIS") == 0 || qstrcmp(key.group, "AI_EX") == 0;
}

// Every test gets its own home folder, so the settings path (computed from
// HOME at each load and save) points into a temporary folder.
class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // the real home folder when the temporary one could not be made.
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        m_oldXdgConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        // Values set on the machine that runs the tests would otherwise become the defaults of the
        // event database user and password.
        qunsetenv(kEventDbUserVariable);
        qunsetenv(kEventDbPasswordVariable);
        // The settings path and the constructor's names depend on these globals, so they have to
        // be in place before a test creates its CConfiguration.
        g_productFolder = QStringLiteral("orva");
        g_productName = QStringLiteral("ORVA");
        g_configFileName = QStringLiteral("orva_config.ini");
    }

    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        // qgetenv() gives a null array for a variable that was not set, so null means unset again;
        // a variable that was set but empty is put back as empty.
        if (m_oldXdgConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldXdgConfig);
        // The edition test changes these globals, and tests without this fixture read them too.
        g_productFolder = QStringLiteral("orva");
        g_productName = QStringLiteral("ORVA");
        g_configFileName = QStringLiteral("orva_config.ini");
    }

    QString home() const { return m_home.path(); }
    // Holds only for the names assigned in SetUp(); a test that changes the product globals has to
    // build its own path.
    QString iniPath() const { return home() + QStringLiteral("/orva/orva_config.ini"); }

    // Removed with its content when the fixture is destroyed, which is after TearDown().
    // GoogleTest builds a new fixture object for each test, so nothing carries over between them.
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldXdgConfig;
};

} // namespace

// ---- The key table ----

TEST(SettingsKeyTable, MatchesIndependentTranscription)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray dump;
    const char *typeLetters = "bisru";  // variant order: bool, int, QString, QRect, quint64
    // Writes one line per key with group, key and type letter, for example "EVENTSERVER
    // DASHBOARD_SELECT_SITE_ID u". The letter is picked by the variant's index, so reordering the
    // variant's types changes the dump without any compile error.
    for (const SettingKey &key : settingKeys())
        dump += QByteArray(key.group) + ' ' + key.key + ' ' + typeLetters[key.member.index()] + '\n';
    const QString path = dir.path() + QStringLiteral("/table.txt");
    ASSERT_TRUE(writeFile(path, dump));
    EXPECT_EQ(runKeyCheck({QStringLiteral("table"), path}), QString());
}

TEST(SettingsKeyTable, MembersAreNamedAfterKeysAndDistinct)
{
    const auto &keys = settingKeys();
    for (const SettingKey &key : keys) {
        // The first word is lower-cased and each later word gets one capital: AI_EX_FIX_WIDTH
        // becomes ai + Ex + Fix + Width, so aiExFixWidth. Digits pass through unchanged, as in
        // LAST_EL1 and lastEl1.
        const QStringList words = QString::fromLatin1(key.key).split(QLatin1Char('_'));
        QString expected = words.first().toLower();
        for (int i = 1; i < words.size(); ++i)
            expected += words.at(i).left(1).toUpper() + words.at(i).mid(1).toLower();
        EXPECT_EQ(QString::fromLatin1(key.memberName), expected) << key.key;
    }
    // Compares each pair once. Two keys sharing a member would overwrite each other on load and
    // write the same value under both keys on save.
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].member == keys[j].member) << keys[i].key << " " << keys[j].key;
    }
}

// ---- Static construction ----

TEST(SettingsStaticConstruction, ProductNamesExistBeforeTheSettingsObject)
{
    // The tests never load g_configuration: it holds its constructor values,
    // which are built from g_productName.
    EXPECT_EQ(g_configuration.orvaName, QStringLiteral("ORVA"));
    EXPECT_EQ(g_configuration.oplayerName, QStringLiteral("OPlayer"));
    EXPECT_EQ(g_configuration.oplayerTitle, QStringLiteral("ORVA Player"));
    EXPECT_EQ(g_configuration.owatchdogTitle, QStringLiteral("ORVA Watchdog"));
    // Built before the application object: no application folder yet.
    EXPECT_TRUE(g_configuration.detectAnalysisPath.isEmpty());
}

TEST_F(ConfigurationTest, ConstructorValuesDifferFromLoadDefaultsWhereDocumented)
{
    CConfiguration config;
    EXPECT_EQ(config.recordingType, 1);
    EXPECT_EQ(config.rightSpace, 15);
    EXPECT_EQ(config.leftSpace, 10);
    EXPECT_EQ(config.eventpopupMaxCount, 20);
    // The constructor puts all six paths in Documents; a load without a file moves some of them to
    // Desktop, as the next test shows.
    const QString documents = home() + QStringLiteral("/Documents");
    for (const QString &path : {config.capturepath, config.streamingpath, config.schedulepath,
                                config.scheduleftppath, config.fastpath, config.livestoragepath})
        EXPECT_EQ(path, documents);

    // There is no file yet, so the new numbers come from the load defaults, which replace the
    // constructor values in the same object.
    config.load();
    EXPECT_EQ(config.recordingType, 0);
    EXPECT_EQ(config.rightSpace, 20);
    EXPECT_EQ(config.leftSpace, 20);
    EXPECT_EQ(config.eventpopupMaxCount, 25);
}

// ---- Load and save ----

TEST_F(ConfigurationTest, NoFileLoadsDefaultsAndDoesNotCreateIt)
{
    CConfiguration config;
    config.load();
    // Checks the folder and not just the file: a load must leave nothing behind in the home
    // folder.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/orva")));

    EXPECT_EQ(config.capturepath, home() + QStringLiteral("/Documents"));
    EXPECT_EQ(config.fastpath, home() + QStringLiteral("/Desktop"));
    EXPECT_EQ(config.livestoragepath, home() + QStringLiteral("/Desktop"));
    EXPECT_EQ(config.oplayerName, QStringLiteral("OPlayer"));
    EXPECT_EQ(config.oplayerTitle, QStringLiteral("ORVA Player"));
    EXPECT_EQ(config.orvaEventName, QStringLiteral("ORVA_EVENT"));
    EXPECT_EQ(config.recordingWidth, -1);
    EXPECT_EQ(config.homeEvent7, -1);
    EXPECT_EQ(config.preOrvaRect, QRect(0, 0, 0, 0));
    EXPECT_EQ(config.preSiteAddEditRect, QRect(0, 0, 1000, 640));
    // The default has all 64 bits set, so it does not fit a signed or a 32-bit type on its way
    // through the table or the file.
    EXPECT_EQ(config.dashboardSelectSiteId, ~quint64(0));
    EXPECT_EQ(config.detectAnalysisPath, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(config.firstLogin);
    // Empty because SetUp() removed the two environment variables that supply these defaults.
    EXPECT_TRUE(config.mysqlEventUser.isEmpty());
    EXPECT_TRUE(config.mysqlEventPassword.isEmpty());
}

TEST_F(ConfigurationTest, FirstSaveWritesEveryGroupAndKeyWithItsDefault)
{
    CConfiguration config;
    config.load();
    ASSERT_TRUE(config.save());
    ASSERT_TRUE(QFileInfo::exists(iniPath()));

    // The script gets the product name and the three folders as arguments, because defaults built
    // from them differ from run to run and cannot be fixed in its list.
    EXPECT_EQ(runKeyCheck({QStringLiteral("defaults"), iniPath(), QStringLiteral("ORVA"),
                           home() + QStringLiteral("/Documents"),
                           home() + QStringLiteral("/Desktop"),
                           QCoreApplication::applicationDirPath()}),
              QString());

    // The file carries the other programs' passwords.
    EXPECT_EQ(modeBits(home() + QStringLiteral("/orva")), mode_t(0700));
    EXPECT_EQ(modeBits(iniPath()), mode_t(0600));
    // A second save keeps the rights.
    ASSERT_TRUE(config.save());
    EXPECT_EQ(modeBits(iniPath()), mode_t(0600));
}

TEST_F(ConfigurationTest, InstallationConfiguresEventDatabaseDefaults)
{
    // Set before the load, which is when the defaults are worked out. The texts are made up and
    // only need to arrive unchanged.
    qputenv(kEventDbUserVariable, "AwJuser==");
    qputenv(kEventDbPasswordVariable, "AwJpass==");
    CConfiguration config;
    config.load();
    EXPECT_EQ(config.mysqlEventUser, QStringLiteral("AwJuser=="));
    EXPECT_EQ(config.mysqlEventPassword, QStringLiteral("AwJpass=="));

    // A value in the file wins over the installation's default.
    ASSERT_TRUE(writeFile(iniPath(), "[DATABASE]\nMYSQL_EVENT_USER=AwJfile\n"));
    // The same object is loaded again. The file names only the user, so the password still comes
    // from the environment: the fallback works key by key, not for the file as a whole.
    config.load();
    EXPECT_EQ(config.mysqlEventUser, QStringLiteral("AwJfile"));
    EXPECT_EQ(config.mysqlEventPassword, QStringLiteral("AwJpass=="));
    // The environment belongs to the process, so tests that run later without this fixture would
    // still see the values.
    qunsetenv(kEventDbUserVariable);
    qunsetenv(kEventDbPasswordVariable);
}

// A file as the sibling programs leave it: keys and groups we do not know,
// texts with commas (quoted), escaped non-ASCII text, a 64-bit id.
const char kSiblingFile[] = R"([General]
FILE_VERSION=3

[APPNAME]
OPLAYER_NAME=OPlayer
OBACKUP_NAME=OBackup
LAUNCHER_NAME=OLauncher

[GENERALS]
RECORDING_WIDTH=1920
PRE_ORVA_RECT=@Rect(10 20 800 600)
SHOW_TEXT_FPS=true
LAST_TAB=4

[VIDEO]
DATE_FORMAT=1
RIGHT_SPACE=7

[EVENT]
EVENT_SELECTED_INDEX="1,5,9"
EVENT_SPEECH_TEXT=\xc54c\xb78c
EVENT_COLUMNS="site,channel,time"

[EVENTSERVER]
DASHBOARD_SELECT_SITE_ID=5000000000
SAFETY_SCORE_INDEX="3,4"
COLUMN_WIDTHS=1, 2
LAST_SEEN=@Variant(\0\0\0\xe\0%\x8a\xd7)
THUMBNAIL=@ByteArray(a\0\x62)

[DATABASE]
MYSQL_EVENT_PASSWORD="AwJ1Zm9v,bar="

[LIVEVIEW]
LAYOUT=16
LAYOUT_LIST="1,4,9,16"
WINDOW_RECT=@Rect(1 2 3 4)
LAST_SITE=\xc11c\xc6b8

[ANALYSIS]
DETECT_ON=true
DETECT_FPS=10
DETECT_OBJ_INDEX="1,,3,x"
DETECTOR_MODEL=yolo-tiny
)";

TEST_F(ConfigurationTest, SiblingFileLoadsAndOurSaveKeepsWhatWeDoNotKnow)
{
    ASSERT_TRUE(writeFile(iniPath(), kSiblingFile));
    // Save rewrites the settings file in place, so a second copy of the input is kept for the
    // script to compare the result with.
    const QString original = home() + QStringLiteral("/original.ini");
    ASSERT_TRUE(writeFile(original, kSiblingFile));

    CConfiguration config;
    config.load();
    EXPECT_EQ(config.recordingWidth, 1920);
    EXPECT_EQ(config.preOrvaRect, QRect(10, 20, 800, 600));
    EXPECT_TRUE(config.showTextFps);
    EXPECT_EQ(config.dateFormat, 1);
    EXPECT_EQ(config.rightSpace, 7);
    EXPECT_EQ(config.eventSelectedIndex, QStringLiteral("1,5,9"));
    EXPECT_EQ(config.eventSelectedIndexList, (QList<int>{1, 5, 9}));
    EXPECT_EQ(config.eventSpeechText, QString::fromUtf8("\xec\x95\x8c\xeb\x9e\x8c"));
    // 5000000000 is above 4294967295, the largest 32-bit value, so a read through a 32-bit integer
    // would show here.
    EXPECT_EQ(config.dashboardSelectSiteId, quint64(5000000000ULL));
    EXPECT_EQ(config.safetyScoreIndex, QStringLiteral("3,4"));
    EXPECT_EQ(config.mysqlEventPassword, QStringLiteral("AwJ1Zm9v,bar="));
    // The analysis feature is off: its settings are back at their defaults,
    // but the lists were parsed from the file before the reset.
    EXPECT_FALSE(config.detectOn);
    EXPECT_EQ(config.detectFps, 3);
    EXPECT_TRUE(config.detectObjIndex.isEmpty());
    // From "1,,3,x" the empty part is dropped and x reads as 0, which leaves 1, 3, 0. The text
    // member above is already empty, so list and text differ after a load.
    EXPECT_EQ(config.detectObjIndexList, (QList<int>{1, 3, 0}));

    ASSERT_TRUE(config.save());
    EXPECT_EQ(runKeyCheck({QStringLiteral("preserved"), original, iniPath()}), QString());

    // Values of ours come back as they were; the analysis group holds defaults.
    QSettings saved(iniPath(), QSettings::IniFormat);
    // Read back through a plain QSettings, so these checks do not depend on CConfiguration's own
    // loading code.
    EXPECT_EQ(saved.value(QStringLiteral("EVENTSERVER/DASHBOARD_SELECT_SITE_ID")).toULongLong(),
              5000000000ULL);
    EXPECT_EQ(saved.value(QStringLiteral("EVENT/EVENT_SELECTED_INDEX")).toString(),
              QStringLiteral("1,5,9"));
    EXPECT_EQ(saved.value(QStringLiteral("EVENT/EVENT_SPEECH_TEXT")).toString(),
              QString::fromUtf8("\xec\x95\x8c\xeb\x9e\x8c"));
    EXPECT_EQ(saved.value(QStringLiteral("ANALYSIS/DETECT_FPS")).toInt(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("ANALYSIS/DETECT_ON")).toBool(), false);
    // This unknown key was an unquoted list in the input and must still be a list after our save,
    // not one text with a comma in it.
    EXPECT_EQ(saved.value(QStringLiteral("EVENTSERVER/COLUMN_WIDTHS")).toStringList(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Unknown keys keep their type as well as their text: the serialised value still reads as a
    // date.
    EXPECT_EQ(saved.value(QStringLiteral("EVENTSERVER/LAST_SEEN")).toDate(), QDate(2024, 3, 5));
    // The length is given because the data contains a zero byte, where a QByteArray built from the
    // bare literal would end.
    EXPECT_EQ(saved.value(QStringLiteral("EVENTSERVER/THUMBNAIL")).toByteArray(),
              QByteArray("a\0b", 3));
    EXPECT_EQ(saved.value(QStringLiteral("LIVEVIEW/LAST_SITE")).toString(),
              QString::fromUtf8("\xec\x84\x9c\xec\x9a\xb8"));
}

TEST_F(ConfigurationTest, UnquotedCommaTextIsKeptAsText)
{
    // Hand edits may leave a list without quotes; QSettings reads it as a
    // list, which must not turn into an empty text (and be saved so).
    ASSERT_TRUE(writeFile(iniPath(), "[EVENTSERVER]\nRISK_EVENT_INDEX=2,7,11\n"));
    CConfiguration config;
    config.load();
    // The parts are joined again with commas and without spaces, the form the list parsers expect.
    EXPECT_EQ(config.riskEventIndex, QStringLiteral("2,7,11"));
}

TEST_F(ConfigurationTest, SaveThenLoadGivesTheSameMembers)
{
    CConfiguration config;
    config.load();
    // A distinct value per key, so that a key read into the wrong member or
    // converted to the wrong type shows.
    int n = 1;
    for (const SettingKey &key : settingKeys()) {
        ++n;
        // The counter rises before use, so the first key gets n = 2: an int becomes 1002, a
        // rectangle (2, -2, 4, 6). The 64-bit values start above 2^40, which shows a cut to 32
        // bits. Texts carry a comma, quotes, a semicolon and an equals sign, which have a meaning
        // in INI files. A bool has no distinct value to take, so it is flipped away from its
        // default.
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(config.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    config.*member = !(config.*member);
                else if constexpr (std::is_same_v<T, int>)
                    config.*member = 1000 + n;
                else if constexpr (std::is_same_v<T, quint64>)
                    config.*member = (quint64(1) << 40) + n;
                else if constexpr (std::is_same_v<T, QRect>)
                    config.*member = QRect(n, -n, 2 * n, 3 * n);
                else
                    config.*member = QStringLiteral("v%1, \"x\"; =%2").arg(n).arg(key.key);
            },
            key.member);
    }
    ASSERT_TRUE(config.save());

    // A new object starts from constructor values, so a key that save() or load() misses shows up
    // as a difference.
    CConfiguration reloaded;
    reloaded.load();
    for (const SettingKey &key : settingKeys()) {
        if (isAnalysisGroup(key))
            continue;  // reset by load and save
        EXPECT_EQ(memberOf(reloaded, key), memberOf(config, key)) << key.group << "/" << key.key;
    }

    // Loading the same file twice must give the same result. The analysis groups are included this
    // time, since both objects were reset in the same way.
    CConfiguration again;
    again.load();
    for (const SettingKey &key : settingKeys())
        EXPECT_EQ(memberOf(again, key), memberOf(reloaded, key)) << key.group << "/" << key.key;
}

TEST_F(ConfigurationTest, EmptyPathsBecomeDocumentsOrDesktop)
{
    ASSERT_TRUE(writeFile(iniPath(),
                          "[PATH]\nCAPTUREPATH=\nSTREAMINGPATH=\nFASTPATH=/data/fast\n"
                          "LIVESTORAGEPATH=\n"));
    CConfiguration config;
    config.load();
    EXPECT_EQ(config.capturepath, home() + QStringLiteral("/Documents"));
    // The fallback depends on the key: an empty CAPTUREPATH becomes Documents, while the other
    // paths checked here become Desktop.
    EXPECT_EQ(config.streamingpath, home() + QStringLiteral("/Desktop"));
    // SCHEDULEPATH is not in the file at all and ends up the same as a path that is present but
    // empty.
    EXPECT_EQ(config.schedulepath, home() + QStringLiteral("/Desktop"));
    EXPECT_EQ(config.fastpath, QStringLiteral("/data/fast"));
    EXPECT_EQ(config.livestoragepath, home() + QStringLiteral("/Desktop"));
}

TEST_F(ConfigurationTest, AnalysisSettingsStayAtDefaults)
{
    ASSERT_TRUE(writeFile(iniPath(),
                          "[ANALYSIS]\nDETECT_THRESH=2\nMOTION_SENSITIVE=3\nDETECT_ON=true\n"
                          "MOTION_ON=true\nDETECT_ONLY_SELECTED=false\nDETECT_ANALYSIS_PATH=/x\n"
                          "[AI_EX]\nAI_EX_FIX_WIDTH=640\nAI_EX_ALL_THREAD_OFF=true\n"));
    CConfiguration config;
    config.load();
    // The file asked for 2, yet the default 4 comes back together with its derived value 0.2; the
    // number and the value derived from it have to match after the reset.
    EXPECT_EQ(config.detectThresh, 4);
    EXPECT_FLOAT_EQ(config.detectThreshValue, 0.2f);
    EXPECT_EQ(config.motionSensitive, 0);
    EXPECT_EQ(config.motionSensitiveValue, 800);
    EXPECT_FALSE(config.detectOn);
    EXPECT_FALSE(config.motionOn);
    EXPECT_TRUE(config.detectOnlySelected);
    EXPECT_EQ(config.detectAnalysisPath, QCoreApplication::applicationDirPath());
    EXPECT_EQ(config.aiExFixWidth, 320);
    EXPECT_FALSE(config.aiExAllThreadOff);

    // Save derives the values again from the defaults: MOTION_SENSITIVE 0
    // gives 400 here, while a load leaves 800.
    config.detectOn = true;
    // Switching the feature on in memory does not last either: save() resets the members before it
    // writes, so the object itself changes.
    ASSERT_TRUE(config.save());
    EXPECT_EQ(config.motionSensitiveValue, 400);
    EXPECT_FALSE(config.detectOn);
    QSettings saved(iniPath(), QSettings::IniFormat);
    // The defaults replace the file's own 2, 3 and 640, so a later load finds no trace of the
    // earlier analysis settings.
    EXPECT_EQ(saved.value(QStringLiteral("ANALYSIS/DETECT_THRESH")).toInt(), 4);
    EXPECT_EQ(saved.value(QStringLiteral("ANALYSIS/MOTION_SENSITIVE")).toInt(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("AI_EX/AI_EX_FIX_WIDTH")).toInt(), 320);
}

// One edition with the product names it starts from and the sibling program names expected after a
// load. The folder text serves twice, as the folder and as the start of the file name.
struct NameCase {
    int editionCode;
    const char *product;
    const char *folder;
    const char *player, *backup, *watchdog, *event, *logViewer;
};

TEST_F(ConfigurationTest, EditionNamesAndSiblingNameCorrections)
{
    const NameCase cases[] = {
        // zv editions: Y names gain the 8
        {250, "Y8CMS", "y8cms", "Y8Player", "Y8Backup", "Y8Watchdog", "Y8Event", "Y8LogViewer"},
        // zv_fel_s editions: T names become Tarrick names (not the event or log viewer)
        {210, "TarrickCMS", "tarrickcms", "TarrickPlayer", "TarrickBackup", "TarrickWatchdog",
         "TEvent", "TLogViewer"},
        // other editions change nothing
        {300, "YUL", "lirm", "YPlayer", "YBackup", "YWatchdog", "YEvent", "YLogViewer"},
        {0, "ORVA", "orva", "OPlayer", "OBackup", "OWatchdog", "OEvent", "OLogViewer"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.editionCode);
        // The globals come first, because the constructor builds its names from g_productName and
        // load() builds the file path from the folder and file name.
        g_productName = QString::fromLatin1(c.product);
        g_productFolder = QString::fromLatin1(c.folder);
        g_configFileName = g_productFolder + QStringLiteral("_config.ini");
        CConfiguration config;
        // Has to be set before load(), which corrects the sibling names according to the edition.
        // With code 250 and product Y8CMS the player is called Y8Player, while code 300 leaves
        // YPlayer as it is.
        config.editionCode = c.editionCode;
        config.load();
        EXPECT_EQ(config.oplayerName, QLatin1String(c.player));
        EXPECT_EQ(config.obackupName, QLatin1String(c.backup));
        EXPECT_EQ(config.owatchdogName, QLatin1String(c.watchdog));
        EXPECT_EQ(config.oeventName, QLatin1String(c.event));
        EXPECT_EQ(config.ologviewerName, QLatin1String(c.logViewer));
        // The corrections touch the sibling programs only; the product's own name comes back as it
        // was set.
        EXPECT_EQ(config.orvaName, QLatin1String(c.product));

        // The settings file follows the product names; loading again keeps
        // the corrected names.
        ASSERT_TRUE(config.save());
        EXPECT_TRUE(QFileInfo::exists(home() + "/" + c.folder + "/" + c.folder + "_config.ini"));
        // The file now holds the corrected names, so this load runs the correction on its own
        // result, which must not change again.
        config.load();
        EXPECT_EQ(config.oplayerName, QLatin1String(c.player));
    }
}

TEST_F(ConfigurationTest, UnwritableTargetReportsFailureAndKeepsMembers)
{
    // A file where the settings folder should be.
    ASSERT_TRUE(writeFile(home() + QStringLiteral("/orva"), "not a folder"));
    CConfiguration config;
    // A load with an unusable folder still has to leave a working object, since the member is
    // changed and saved next.
    config.load();
    config.recordingFps = 12;
    EXPECT_FALSE(config.save());
    EXPECT_EQ(config.recordingFps, 12);

    // An existing file we cannot replace (its folder is read-only for us;
    // root ignores that, so only check when the rights hold).
    ASSERT_TRUE(QFile::remove(home() + QStringLiteral("/orva")));
    // The same object saves normally once the obstacle is gone, so the failed attempt left nothing
    // in it that blocks a later save.
    ASSERT_TRUE(config.save());
    QFile::setPermissions(home() + QStringLiteral("/orva"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(home() + QStringLiteral("/orva/probe"));
    // The probe tells whether the read-only folder really stops us. For root the open succeeds,
    // and the check is left out because save() could succeed too.
    if (!probe.open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(config.save());
    }
    // Write permission comes back so that the temporary home can be emptied and removed when the
    // fixture goes.
    QFile::setPermissions(home() + QStringLiteral("/orva"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ConfigurationTest, MalformedLinesDoNotCostTheSettingsAroundThem)
{
    // Two kinds of broken line, a section header without its closing bracket and a line without an
    // equals sign, stand in front of valid settings.
    ASSERT_TRUE(writeFile(iniPath(), "[VIDEO\nnot a setting\n[LIVEVIEW]\nLAYOUT=16\n"
                                     "[GENERALS]\nRECORDING_FPS=12\n"));
    CConfiguration config;
    config.load();
    EXPECT_EQ(config.recordingFps, 12);
    // The malformed input must not count as a failed save, even though QSettings may report a
    // format error for such a file.
    EXPECT_TRUE(config.save());
    QSettings saved(iniPath(), QSettings::IniFormat);
    // Three origins are checked: LAYOUT is unknown to us and was kept, RECORDING_FPS is ours and
    // was read, and PBSECONDBEFORE was not in the file and is written with its default 300.
    EXPECT_EQ(saved.value(QStringLiteral("LIVEVIEW/LAYOUT")).toInt(), 16);
    EXPECT_EQ(saved.value(QStringLiteral("GENERALS/RECORDING_FPS")).toInt(), 12);
    EXPECT_EQ(saved.value(QStringLiteral("ETC/PBSECONDBEFORE")).toInt(), 300);
}

// ---- Editions and the small operations ----

struct EditionCase {
    // Expected results for one edition code: the full text, whether it counts as a pro edition,
    // and whether the text contains the key words zv and fel_s.
    int code;
    const char *text;
    bool pro, zv, felS;
};

TEST(Editions, TableAndKeyWordTests)
{
    // Codes without an entry of their own, here 5000, 1 and -2, give "standard(lite)". The key
    // words overlap: zv_fel_s texts also count as zv, but plain zv texts do not contain fel_s.
    const EditionCase cases[] = {
        {0, "standard(pro)", true, false, false},
        {10, "standard(pro, ai)", true, false, false},
        {70, "standard(mini)", false, false, false},
        {200, "zv(pro)", true, true, false},
        {210, "zv_fel_s(pro)", true, true, true},
        {215, "zv_fel_s(lite)", false, true, true},
        {217, "zv_fel_s(mini)", false, true, true},
        {250, "zv(lite)", false, true, false},
        {270, "zv(mini)", false, true, false},
        {300, "yul(pro)", true, false, false},
        {350, "yul(lite)", false, false, false},
        {810, "pavix(lite)", false, false, false},
        {820, "kb_marlo(lite), exDB", false, false, false},
        {850, "wex(lite), exDB", false, false, false},
        {860, "dorvo(pro)", true, false, false},
        {5000, "standard(lite)", false, false, false},
        {1, "standard(lite)", false, false, false},
        {-2, "standard(lite)", false, false, false},
    };
    CConfiguration config;
    for (const EditionCase &c : cases) {
        SCOPED_TRACE(c.code);
        config.editionCode = c.code;
        const QString text = config.editionString();
        EXPECT_EQ(text, QLatin1String(c.text));
        EXPECT_EQ(config.editionString(c.code), text);
        EXPECT_EQ(config.isProEdition(), c.pro);
        EXPECT_EQ(text.contains(QLatin1String("zv")), c.zv);
        EXPECT_EQ(text.contains(QLatin1String("fel_s")), c.felS);
        EXPECT_FALSE(text.contains(QLatin1String("tamoro")));
    }
    config.editionCode = 0;
    // An argument of -1 stands for the object's own edition, which is 0 here. That is special to
    // -1, as the row for -2 shows.
    EXPECT_EQ(config.editionString(-1), QStringLiteral("standard(pro)"));
    EXPECT_EQ(config.editionString(250), QStringLiteral("zv(lite)"));
}

TEST(SettingsOperations, HasPermission)
{
    CConfiguration config;
    // 0x21 is 0x20 plus 0x01, and a mask passes only if all its bits are held. 0x22 shares 0x20
    // but also needs 0x02, so it is refused; a test for any common bit would accept it. A mask of
    // 0 asks for nothing and passes even for a user without rights.
    config.userPermission = 0x21;
    EXPECT_TRUE(config.hasPermission(0x20));
    EXPECT_TRUE(config.hasPermission(0x21));
    EXPECT_FALSE(config.hasPermission(0x22));
    EXPECT_TRUE(config.hasPermission(0));
    config.userPermission = 0;
    EXPECT_TRUE(config.hasPermission(0));
    EXPECT_FALSE(config.hasPermission(1));
    config.userPermission = 65535;
    for (int mask : {1, 2, 32, 0x8000, 65535})
        EXPECT_TRUE(config.hasPermission(mask)) << mask;
    // 65535 covers bits 0 to 15 and is not a shortcut for every right, so bit 16 is still refused.
    EXPECT_FALSE(config.hasPermission(0x10000));
}

TEST_F(ConfigurationTest, DateTimeTextFollowsTheSavedDateFormat)
{
    struct Case {
        // Dates are packed as year, month, day and times as hour, minute, second in decimal
        // digits. Leading zeros are lost in the number: 70809 is 07:08:09 and has to be padded
        // again in the text.
        int format;
        int date, time;
        const char *text;
    };
    const Case cases[] = {
        {0, 20240305, 70809, "2024-03-05 07:08:09"},
        {1, 20240305, 70809, "03-05-2024 07:08:09"},
        {2, 20240305, 70809, "2024-03-05 07:08:09"},
        {0, 20241231, 235959, "2024-12-31 23:59:59"},
        {1, 20241231, 0, "12-31-2024 00:00:00"},
        {0, 10101, 10101, "01-01-01 01:01:01"},  // short years pad to two digits
    };
    CConfiguration config;
    config.load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        config.dateFormat = c.format;
        // Setting the member alone is not enough. dateTimeText() uses the format that the last
        // save() or load() published, so every row saves before it asks for the text.
        ASSERT_TRUE(config.save());
        EXPECT_EQ(config.dateTimeText(c.date, c.time), QLatin1String(c.text));
    }
    // A load publishes the file's format as well.
    ASSERT_TRUE(writeFile(iniPath(), "[VIDEO]\nDATE_FORMAT=1\n"));
    config.load();
    EXPECT_EQ(config.dateTimeText(20240305, 70809), QStringLiteral("03-05-2024 07:08:09"));
}

TEST_F(ConfigurationTest, DecodeThreadsMayAskForTextsWhileTheGuiThreadLoads)
{
    // Decode threads call dateTimeText and editionString while the GUI thread
    // loads and saves; under the thread sanitizer this shows any shared
    // member they would read unsynchronised.
    CConfiguration config;
    // Set before the reader thread starts and not assigned again in this test, so editionString()
    // has one expected answer throughout.
    config.editionCode = 250;
    ASSERT_TRUE(writeFile(iniPath(), "[VIDEO]\nDATE_FORMAT=1\n"));
    // Publishes a first format before the thread exists, so the reader's first call already has a
    // loaded format to work with.
    config.load();
    std::atomic<bool> stop{false};
    std::atomic<int> badTexts{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const QString text = config.dateTimeText(20240305, 70809);
            // Both formats are accepted because the main thread keeps switching between them; a
            // mixture of the two counts as bad.
            if (text != QLatin1String("03-05-2024 07:08:09")
                && text != QLatin1String("2024-03-05 07:08:09"))
                ++badTexts;
            if (config.editionString() != QLatin1String("zv(lite)"))
                ++badTexts;
        }
    });
    for (int i = 0; i < 4; ++i) {
        // The format goes 0, 1, 0, 1. Each load reads back what was just saved, so both calls
        // publish while the reader is running.
        config.dateFormat = i % 2;
        config.save();
        config.load();
    }
    // Must come before join(), since the reader only leaves its loop when it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(badTexts.load(), 0);
}

// ---- Analysis lists ----

class AnalysisListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Points the search for ai_data.names at the temporary folder. These tests call the parse
        // and reset functions directly, without load() or save(), so the home folder is not
        // replaced.
        m_config.detectAnalysisPath = m_dir.path();
    }
    void writeNames(const QByteArray &content)
    {
        // A failed ASSERT here ends only this helper, not the calling test, which goes on and
        // fails in its own checks.
        ASSERT_TRUE(writeFile(m_dir.path() + QStringLiteral("/ai_data.names"), content));
    }

    QTemporaryDir m_dir;
    CConfiguration m_config;
};

TEST_F(AnalysisListTest, NumberListsSkipEmptyPartsAndReadJunkAsZero)
{
    struct Case {
        const char *text;
        QList<int> list;
    };
    // Numbers are read as decimal, so "08" is 8 and not a bad octal number. What cannot be read as
    // an int, such as x or 99999999999, becomes 0 and keeps its place in the list.
    const Case cases[] = {
        {"1,,3,x", {1, 3, 0}},
        {"", {}},
        {",", {}},
        {"7", {7}},
        {"-2,08,10", {-2, 8, 10}},
        {"99999999999", {0}},  // out of int range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes through all four lists. The object is reused between rows, so an
        // empty text must also clear the list left by the row before.
        m_config.detectObjIndex = QLatin1String(c.text);
        m_config.detectMaskingIndex = QLatin1String(c.text);
        m_config.detectPopupIndex = QLatin1String(c.text);
        m_config.eventSelectedIndex = QLatin1String(c.text);
        m_config.parseAiLists();
        m_config.parseEventSelectedIndex();
        EXPECT_EQ(m_config.detectObjIndexList, c.list);
        EXPECT_EQ(m_config.detectMaskingIndexList, c.list);
        EXPECT_EQ(m_config.detectPopupIndexList, c.list);
        EXPECT_EQ(m_config.eventSelectedIndexList, c.list);
    }
}

TEST_F(AnalysisListTest, ClassPositionsAreFirstLineContainingTheName)
{
    writeNames("front face\nface\nperson\n");
    m_config.parseAiLists();
    EXPECT_EQ(m_config.aiClassNames,
              (QStringList{"front face", "face", "person", ""}));  // empty parts kept
    EXPECT_EQ(m_config.faceClassIndex, 0);
    EXPECT_EQ(m_config.frontFaceClassIndex, 0);
    EXPECT_EQ(m_config.personClassIndex, 2);
    EXPECT_EQ(m_config.noMaskClassIndex, -1);
    EXPECT_EQ(m_config.carClassIndex, -1);

    // Positions of classes the new file lacks stay as they were; matching is
    // case-sensitive.
    writeNames("Person\ncar\nno mask");
    m_config.parseAiLists();
    EXPECT_EQ(m_config.carClassIndex, 1);
    EXPECT_EQ(m_config.noMaskClassIndex, 2);
    EXPECT_EQ(m_config.personClassIndex, 2);
    EXPECT_EQ(m_config.faceClassIndex, 0);
}

TEST_F(AnalysisListTest, MissingOversizedOrSpecialFilesGiveNoNames)
{
    m_config.parseAiLists();  // no file
    EXPECT_TRUE(m_config.aiClassNames.isEmpty());

    // One byte over the limit, the smallest file that has to be refused as a whole rather than
    // read in part.
    QByteArray big(int(CConfiguration::maxClassNamesFileSize) + 1, 'a');
    writeNames(big);
    m_config.parseAiLists();
    EXPECT_TRUE(m_config.aiClassNames.isEmpty());

    // A FIFO must not block the load.
    ASSERT_TRUE(QFile::remove(m_dir.path() + QStringLiteral("/ai_data.names")));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.path() + QStringLiteral("/ai_data.names")).constData(),
                       0600),
              0);
    m_config.parseAiLists();
    EXPECT_TRUE(m_config.aiClassNames.isEmpty());

    // The exact limit is still read.
    ASSERT_TRUE(QFile::remove(m_dir.path() + QStringLiteral("/ai_data.names")));
    // Now exactly at the limit. The content has no line break, so it counts as a single name.
    big.chop(1);
    writeNames(big);
    m_config.parseAiLists();
    EXPECT_EQ(m_config.aiClassNames.size(), 1);
}

TEST_F(AnalysisListTest, ResetKeepsListsAndClearsPositions)
{
    writeNames("person\ncar\n");
    m_config.detectObjIndex = QStringLiteral("4,5");
    m_config.parseAiLists();
    m_config.detectOn = true;
    m_config.motionSensitive = 3;

    m_config.resetAiSettings(true);  // feature on: nothing changes
    EXPECT_TRUE(m_config.detectOn);
    EXPECT_EQ(m_config.personClassIndex, 0);

    // With the feature off, the settings and class positions go back to their defaults, while the
    // parsed lists and the class names survive. A later parseAiLists() is what brings the lists in
    // line with the emptied texts.
    m_config.resetAiSettings(false);
    EXPECT_FALSE(m_config.detectOn);
    EXPECT_EQ(m_config.motionSensitive, 0);
    EXPECT_EQ(m_config.motionSensitiveValue, 800);
    EXPECT_TRUE(m_config.detectObjIndex.isEmpty());
    EXPECT_EQ(m_config.detectAnalysisPath, QCoreApplication::applicationDirPath());
    EXPECT_EQ(m_config.personClassIndex, -1);
    EXPECT_EQ(m_config.carClassIndex, -1);
    EXPECT_EQ(m_config.detectObjIndexList, (QList<int>{4, 5}));
    // Three names from two lines, because the part after the last line break counts as an empty
    // name.
    EXPECT_EQ(m_config.aiClassNames.size(), 3);
}

} // namespace configuration_test
