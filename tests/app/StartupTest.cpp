// Start-up: the edition file, the edition names, the first-start defaults
// (read back with Python's configparser), the language, the style sheet,
// the GPU profile and the second-instance placement.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "Editions.h"
#include "OPlayer.h"
#include "PlayerStart.h"
#include "Startup.h"
#include "StartupRules.h"
#include "TextCipher.h"

namespace startup_test {

using namespace dialogtest;

namespace {

// Opening with WriteOnly truncates, so the bytes replace whatever the path held before. The file
// is flushed and closed when `file` goes out of scope, which lets the caller read it straight
// after the call. A failed ASSERT here returns from this helper only: the test is marked failed,
// but the caller keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each row puts one file on disk, or none, and checks both results of readEditionFile: the
// returned status and the code written through the pointer.
TEST(EditionFile, ReadsTheCodeAndRefusesWhatIsNoEditionFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orva.dat"));
    struct Case {
        const char *name;
        QByteArray content;
        EditionFileStatus status;
        int code;
    };
    // The code is the number after "oem_" in the deciphered text, so "oem_810" gives 810. A suffix
    // that is not a number still counts as Ok with code 0, while text that was never enciphered,
    // an empty file, an enciphered empty string and a 70000-byte file are all Corrupt.
    const Case cases[] = {
        {"missing", QByteArray(), EditionFileStatus::Missing, -1},
        {"standard", encryptText(QStringLiteral("oem_0")).toUtf8(), EditionFileStatus::Ok, 0},
        {"pavix", encryptText(QStringLiteral("oem_810")).toUtf8(), EditionFileStatus::Ok, 810},
        {"letters left", encryptText(QStringLiteral("oem_abc")).toUtf8(), EditionFileStatus::Ok, 0},
        {"plain text", QByteArray("oem_200"), EditionFileStatus::Corrupt, -1},
        {"empty file", QByteArray(""), EditionFileStatus::Corrupt, -1},
        {"empty once deciphered", encryptText(QString()).toUtf8(), EditionFileStatus::Corrupt, -1},
        {"oversized", QByteArray(70000, 'A'), EditionFileStatus::Corrupt, -1},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        // The Missing row relies on the remove above and writes nothing. Its empty content would
        // otherwise create an empty file, which is the Corrupt case.
        if (c.status != EditionFileStatus::Missing)
            writeFile(path, c.content);
        // Starting from -1 shows that a refused file leaves the caller's code alone, since every
        // row that is not Ok expects -1 back. It also keeps the code of one row from leaking into
        // the next.
        int code = -1;
        EXPECT_EQ(readEditionFile(path, &code), c.status) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

// The report runs inside closeNextMessageBox, which closes the box it opens and hands back the
// text, so the test does not wait for a user. The status is the value the report returns, and it
// must be non-zero.
TEST(EditionFile, AProblemShowsItsMessageAndEndsWithAFailureStatus)
{
    int status = 0;
    const QString missing = closeNextMessageBox(
        [&] { status = reportEditionFileProblem(EditionFileStatus::Missing); });
    EXPECT_EQ(missing, QStringLiteral("The orva.dat file does not exist."));
    EXPECT_NE(status, 0);

    const QString corrupt = closeNextMessageBox(
        [&] { status = reportEditionFileProblem(EditionFileStatus::Corrupt); });
    EXPECT_EQ(corrupt, QStringLiteral("The orva.dat file is corrupted."));
    EXPECT_NE(status, 0);
}

TEST(EditionNames, FollowTheEditionString)
{
    struct Case {
        const char *edition, *folder, *name, *file;
    };
    // The order of matching matters: "zv_fel_s(pro)" also begins with "zv" but must give
    // tarrickcms, not y8cms. An edition that matches nothing, such as "standard(pro)" or the
    // upper-case "ZV(pro)", keeps the orva names set before the call.
    const Case cases[] = {
        {"zv_fel_s(pro)", "tarrickcms", "TarrickCMS", "tarrickcms_config.ini"},
        {"zv(lite)", "y8cms", "Y8CMS", "y8cms_config.ini"},
        {"pavix(lite)", "pavs", "PAVS", "pavs_config.ini"},
        {"tamoro(pro)", "tamoro", "TAMORO", "tamoro_config.ini"},
        {"yul(pro)", "lirm", "LIRM", "lirm_config.ini"},
        {"standard(pro)", "orva", "ORVA", "orva_config.ini"},
        {"ZV(pro)", "orva", "ORVA", "orva_config.ini"}, // case-sensitive
    };
    for (const Case &c : cases) {
        // The names are globals, and selectEditionNames leaves them as they are when nothing
        // matches. Without this reset the "standard(pro)" row would still show the lirm names of
        // the row before it.
        g_productFolder = QStringLiteral("orva");
        g_productName = QStringLiteral("ORVA");
        g_configFileName = QStringLiteral("orva_config.ini");
        selectEditionNames(QLatin1String(c.edition));
        EXPECT_EQ(g_productFolder, QLatin1String(c.folder)) << c.edition;
        EXPECT_EQ(g_productName, QLatin1String(c.name)) << c.edition;
        EXPECT_EQ(g_configFileName, QLatin1String(c.file)) << c.edition;
    }
    // Put back for the tests that run later in the same process.
    g_productFolder = QStringLiteral("orva");
    g_productName = QStringLiteral("ORVA");
    g_configFileName = QStringLiteral("orva_config.ini");
}

// Runs the settings steps against the settings home of the base fixture. An edition can switch the
// global product names, so they are restored after each test.
class FirstStart : public SettingsHomeTest
{
protected:
    void TearDown() override
    {
        g_productFolder = QStringLiteral("orva");
        g_productName = QStringLiteral("ORVA");
        g_configFileName = QStringLiteral("orva_config.ini");
        SettingsHomeTest::TearDown();
    }

    // Runs the settings steps of start-up for `code` on a fresh settings
    // file and returns the file as configparser reads it.
    IniValues startWith(int code, bool firstLogin = true)
    {
        // The cleared flag is put both in memory and on disk before the steps run, so they meet a
        // start that is no longer the first.
        if (!firstLogin) {
            g_configuration.firstLogin = false;
            g_configuration.save();
        }
        // The edition has to be set first, because the string passed to prepareSettings is derived
        // from it.
        setEdition(code);
        prepareSettings(g_configuration.editionString());
        QString error;
        // The path is built only after the steps above, since they may change the folder and file
        // name. For code 200 it ends in y8cms/y8cms_config.ini, not in the orva names.
        const IniValues values = readIni(QDir(home()).filePath(
            g_productFolder + QLatin1Char('/') + g_configFileName), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return values;
    }
};

// The skin shows that the defaults were really written: a settings file the first-start steps
// leave alone holds 0, as NothingIsRewrittenOnceTheFlagIsCleared checks, and here it becomes 3.
TEST_F(FirstStart, WritesTheEditionDefaults)
{
    const IniValues values = startWith(0); // standard(pro)
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "true");
    EXPECT_EQ(values.value("EVENT/ENABLEEVENTPOPUP"), "true");
    EXPECT_EQ(values.value("APPLICATION/SKIN"), "3");
}

TEST_F(FirstStart, ZvProEditionTakesItsOwnRowsAfterThePro)
{
    const IniValues values = startWith(200); // zv(pro), settings in y8cms
    EXPECT_EQ(g_configFileName, QStringLiteral("y8cms_config.ini"));
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "true");
    EXPECT_EQ(values.value("EVENT/ENABLEEVENTPOPUP"), "true");
    EXPECT_EQ(values.value("VIDEO/SKIP_PLAY"), "true");
    EXPECT_EQ(values.value("VIDEO/DATE_FORMAT"), "1");
    EXPECT_EQ(values.value("APPLICATION/LANGUAGE"), "0");
    EXPECT_EQ(values.value("APPLICATION/FREE_RESIZE"), "false");
}

// Two steps in sequence: the edition writes its own defaults, including language 1, and then the
// system language is applied on top. The second step can override the first only while the first
// start is still pending.
TEST_F(FirstStart, PavixThenTheSystemLanguage)
{
    IniValues values = startWith(810); // pavix(lite)
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "false");
    EXPECT_EQ(values.value("APPLICATION/SKIN"), "2");
    EXPECT_EQ(values.value("VIDEO/SCREEN_RATIO"), "2");
    EXPECT_EQ(values.value("VIDEO/FILL_THE_IMAGE"), "true");
    EXPECT_EQ(values.value("APPLICATION/SAVE_LAST_LAYOUT"), "true");
    EXPECT_EQ(values.value("APPLICATION/LANGUAGE"), "1");

    // An English system turns the edition's Korean back to English.
    applySystemLanguage(QStringLiteral("English"));
    // Read again from disk, because the change of language must reach the file and not only
    // g_configuration.
    values = readIni(QDir(home()).filePath(QStringLiteral("pavs/pavs_config.ini")));
    EXPECT_EQ(values.value("APPLICATION/LANGUAGE"), "0");
    // A language outside the five keeps the stored one.
    applySystemLanguage(QStringLiteral("German"));
    EXPECT_EQ(g_configuration.language, 0);
}

TEST_F(FirstStart, NothingIsRewrittenOnceTheFlagIsCleared)
{
    const IniValues values = startWith(0, false);
    EXPECT_EQ(values.value("APPLICATION/SKIN"), "0");
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "false");
    // On a first start "Korean" would give language 1. Staying at 0 shows that the system
    // language, too, is applied only on a first start.
    applySystemLanguage(QStringLiteral("Korean"));
    EXPECT_EQ(g_configuration.language, 0);
}

// FIRST_LOGIN stays as the family's other programs left it; the player's own
// first start happens once per settings file.
TEST_F(FirstStart, TheFirstStartStepsRunOncePerSettingsFile)
{
    IniValues values = startWith(0);
    applySystemLanguage(QStringLiteral("Italian"));
    EXPECT_EQ(g_configuration.language, 3);
    // This call ends the first start. Until then the system language still takes effect, which is
    // why Italian was stored as 3 above. The end is recorded in a key of its own, so FIRST_LOGIN
    // can stay true.
    finishFirstStart();
    values = readIni(iniPath());
    EXPECT_EQ(values.value("APPLICATION/OPLAYER_FIRST_START_DONE"), "true");
    EXPECT_EQ(values.value("APPLICATION/FIRST_LOGIN"), "true");

    // The user's choices, then the start-up steps again.
    g_configuration.skin = 2;
    // Each choice differs from what a repeated first start would write: skin 2 against 3, specHigh
    // false against true, language 1 against 0 for English. Any step that ran again would
    // therefore show up in the file.
    g_configuration.specHigh = false;
    g_configuration.language = 1;
    ASSERT_TRUE(g_configuration.save());
    values = startWith(0);
    applySystemLanguage(QStringLiteral("English"));
    EXPECT_FALSE(firstStartPending());
    values = readIni(iniPath());
    EXPECT_EQ(values.value("APPLICATION/SKIN"), "2");
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "false");
    EXPECT_EQ(values.value("APPLICATION/LANGUAGE"), "1");
    EXPECT_EQ(values.value("APPLICATION/FIRST_LOGIN"), "true");

    // A new settings file is a first start again.
    ASSERT_TRUE(QFile::remove(iniPath()));
    // The configuration in memory still reflects the removed file, so it has to be loaded again
    // before the start counts as pending.
    g_configuration.load();
    EXPECT_TRUE(firstStartPending());
    values = startWith(0);
    EXPECT_EQ(values.value("APPLICATION/SKIN"), "3");
    EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "true");
}

// Covers three lookups that share the language numbers: system language name to number, number to
// translation file, and number to calendar locale.
TEST(Language, SystemNamesFilesAndCalendarLocales)
{
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("Korean"), 0), 1);
    // Chinese is not shipped: the language chosen before stays.
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("Chinese"), 0), 0);
    // The second argument is the language to keep when the name is not offered, so "Chinese" gives
    // back 0 or 3 depending on what was passed in.
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("Chinese"), 3), 3);
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("Italian"), 0), 3);
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("Japanese"), 0), 4);
    EXPECT_EQ(languageFromLocaleName(QStringLiteral("French"), 3), 3);

    // Indexed by language number. The numbers 2, 5 and 6 have no file of their own and fall back
    // to English.
    const char *files[] = {"oplayer_len_en", "oplayer_len_ko", "oplayer_len_en", "oplayer_len_it",
                           "oplayer_len_ja", "oplayer_len_en", "oplayer_len_en"};
    for (int language = 0; language < 7; ++language)
        EXPECT_EQ(translationFileName(language), QLatin1String(files[language])) << language;

    // A stored 2 (Chinese, once offered) loads English texts and dates.
    QLocale locale(QLocale::Korean, QLocale::AnyCountry);
    // The locale starts as Korean so that the English result can only come from the call. For a
    // number it does not know, such as 7, the function returns false and leaves the locale
    // untouched.
    EXPECT_TRUE(calendarLocale(2, &locale));
    EXPECT_EQ(locale.language(), QLocale::English);
    locale = QLocale(QLocale::Korean, QLocale::AnyCountry);
    EXPECT_FALSE(calendarLocale(7, &locale));
    EXPECT_EQ(locale.language(), QLocale::Korean); // left alone
}

TEST(StyleSheet, FileByEditionAndSkinAndTheWindowsPart)
{
    QTemporaryDir root;
    // The application folder sits one level below the temporary root, so "../css" also falls
    // inside it and the test controls whether it exists.
    const QString appDir = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(appDir);
    // Without "<app>/../css/style.css" the files come from "<app>/css".
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("zv(pro)"), 0), appDir + "/css/style_zv.css");
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("standard(pro)"), 3), appDir + "/css/style_navy.css");
    // A skin number without a sheet of its own gets the general style.css under "../css", even
    // though that folder does not exist yet.
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("standard(pro)"), 9), appDir + "/../css/style.css");

    QDir().mkpath(root.filePath(QStringLiteral("css")));
    // Only style.css is created, and its presence moves the lookup to "../css". The specific
    // sheets expected below are never written, so the function returns their paths without
    // requiring them to exist.
    writeFile(root.filePath(QStringLiteral("css/style.css")), "x");
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("zv_fel_s(pro)"), 0), appDir + "/../css/style_felo_s.css");
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("tamoro(pro)"), 0), appDir + "/../css/style_tamoro.css");
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("standard(pro)"), 1), appDir + "/../css/style_light.css");
    EXPECT_EQ(styleSheetPath(appDir, QStringLiteral("standard(pro)"), 2), appDir + "/../css/style_gray.css");

    // The sheet is cut at the marker, and the line break before it is kept. A sheet without the
    // marker is returned whole.
    EXPECT_EQ(windowStyleSheet(QStringLiteral("A{}\n/***Resolution***/\nB{}")), QStringLiteral("A{}\n"));
    EXPECT_EQ(windowStyleSheet(QStringLiteral("A{}B{}")), QStringLiteral("A{}B{}"));
}

TEST(GpuProfile, AdapterNamesGiveTheType)
{
    const QString sep = QStringLiteral("\r\r\n");
    struct Case {
        QString text;
        int loaded, expected;
    };
    // The text is a heading line followed by one adapter per line, and the whole list gives a
    // single type. The last two rows get the loaded value back: 4 for the Intel adapter and 2 for
    // empty text.
    const Case cases[] = {
        {"Name" + sep + "NVIDIA GeForce GTX 1060" + sep + "AMD Radeon RX 580" + sep, 0, 10},
        {"Name" + sep + "NVIDIA Quadro P4000" + sep, 0, 1},
        {"Name" + sep + "NVIDIA GeForce RTX 2080 Ti" + sep, 0, 5},
        {"Name" + sep + "NVIDIA GeForce GTX 1070" + sep, 0, 3},
        {"Name" + sep + "Intel UHD Graphics 630" + sep, 4, 4},
        {QString(), 2, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gpuTypeFromAdapterText(c.text, c.loaded), c.expected) << c.text.toStdString();
}

TEST(SingleInstance, ASecondPlayerIsOffsetOnlyOntoAScreen)
{
    QTemporaryDir dir;
    // Two lock objects on one path stand in for two running players: the second is refused until
    // the first unlocks.
    QLockFile first(dir.filePath(QStringLiteral("oplayer.lock")));
    QLockFile second(dir.filePath(QStringLiteral("oplayer.lock")));
    EXPECT_TRUE(acquireInstanceLock(&first));
    EXPECT_FALSE(acquireInstanceLock(&second));
    first.unlock();
    EXPECT_TRUE(acquireInstanceLock(&second));

    QWidget window;
    window.setGeometry(200, 200, 300, 200);
    placeSecondInstance(&window, QRect()); // nothing stored: no offset
    EXPECT_EQ(window.pos(), QPoint(200, 200));
    // The offset is 30 pixels each way from the stored position, not from where the window is: 100
    // + 30 and 120 + 30 give (130, 150). The stored 640 by 480 is ignored and the window keeps its
    // own size.
    placeSecondInstance(&window, QRect(100, 120, 640, 480));
    EXPECT_EQ(window.pos(), QPoint(130, 150));
    EXPECT_EQ(window.size(), QSize(300, 200));

    // A stored spot on no screen: centred on the screen instead.
    placeSecondInstance(&window, QRect(-50000, -50000, 640, 480));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offCentre = window.geometry().center() - screen.center();
    // Integer centres can be off by a pixel on each axis, so a total distance of 2 still counts as
    // centred.
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

// The whole start-up, twice: what the user chose in the settings dialog is
// what the next start shows.
class PlayerRestart : public SettingsHomeTest
{
protected:
    // The enciphered "oem_0" gives edition code 0, the standard edition. startPlayer is pointed at
    // this folder, so the file must be in place before the first start.
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(m_appDir.isValid());
        picturesAvailable();
        writeFile(m_appDir.filePath(QStringLiteral("orva.dat")), encryptText(QStringLiteral("oem_0")).toUtf8());
    }

    void TearDown() override
    {
        // The player is released before the base fixture is torn down, so it does not outlive the
        // set-up it ran in.
        m_player = StartedPlayer();
        SettingsHomeTest::TearDown();
    }

    // Can be called repeatedly; each call replaces the running player with a freshly started one.
    void start()
    {
        // Dropping the old player first matters: in the next assignment alone, startPlayer would
        // run while the previous player still existed.
        m_player = StartedPlayer();
        m_player = startPlayer(m_appDir.path(), false);
        // This ASSERT leaves only start(), so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop before they use a null window.
        ASSERT_NE(m_player.window, nullptr) << "start-up refused with " << m_player.exitCode;
    }

    // Declared before the player, and therefore destroyed after it.
    QTemporaryDir m_appDir;
    StartedPlayer m_player;
};

// Drives the real settings dialog once, then restarts twice and compares both the loaded
// configuration and the file on disk.
TEST_F(PlayerRestart, SkinDisplayModeAndLanguageChosenInTheSettingsLastAcrossStarts)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The edition's first start: navy skin and OpenGL tiles.
    EXPECT_EQ(g_configuration.skin, 3);
    EXPECT_TRUE(g_configuration.specHigh);

    // Set inside the handler, so a dialog that never appeared fails the test at once instead of as
    // wrong settings later.
    bool chosen = false;
    whenTopLevelShows(
        "OCDlgConfig",
        [&](QWidget *dialog) {
            chosen = true;
            child<QComboBox>(dialog, "cbSkin")->setCurrentIndex(2);     // Black-Red
            child<QRadioButton>(dialog, "rbSpecDefault")->setChecked(true);  // Basic Display
            // The row in the list is not the stored number: row 2 is Italian, which is saved as 3,
            // because number 2 is no longer offered.
            child<QComboBox>(dialog, "cbLanguage")->setCurrentIndex(2);  // Italian
            child<QPushButton>(dialog, "pushButton")->click();           // OK
            return true;
        },
        [&] { m_player.window->form()->pbConfig->click(); });
    ASSERT_TRUE(chosen);

    // The first restart shows that the choices were saved; the second shows that a restart does
    // not itself overwrite them with the edition's defaults.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(g_configuration.skin, 2);
        EXPECT_FALSE(g_configuration.specHigh);
        EXPECT_EQ(g_configuration.language, 3);
        QString error;
        // g_configuration is a global that outlives each player, so the file is checked as well to
        // prove the values are really stored.
        const IniValues values = readIni(iniPath(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(values.value("APPLICATION/SKIN"), "2");
        EXPECT_EQ(values.value("APPLICATION/SPEC_HIGH"), "false");
        EXPECT_EQ(values.value("APPLICATION/LANGUAGE"), "3");
        // Left for the family's other programs.
        EXPECT_EQ(values.value("APPLICATION/FIRST_LOGIN"), "true");
    }
}

} // namespace startup_test
