// The settings dialog: what OK writes (read back with configparser), what
// Cancel leaves alone, the folder pickers and the interval checks.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QListView>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OCDlgConfig.h"

namespace settings_dialog_test {

using dialogtest::IniValues;
using dialogtest::SettingsHomeTest;
using dialogtest::child;

namespace {

// The keys the dialog shows (and the two hidden text flags it writes back),
// as the settings file names them.
const QStringList kDialogKeys = {
    "APPLICATION/SKIN", "APPLICATION/LANGUAGE", "APPLICATION/SPEC_HIGH",
    "APPLICATION/AUTO_LOGIN", "APPLICATION/CLOSE_ASK", "PATH/CAPTUREPATH",
    "PATH/STREAMINGPATH", "PATH/SCHEDULEPATH", "PATH/FASTPATH", "GENERALS/SHOW_TEXT_SITENAME",
    "GENERALS/SHOW_TEXT_CHANNEL_TITLE", "GENERALS/SHOW_TEXT_MODE", "GENERALS/SHOW_TEXT_DATETIME",
    "GENERALS/SHOW_TEXT_FPS", "GENERALS/SHOW_TEXT_RESOLUTION", "GENERALS/SHOW_TEXT_DZOOM",
    "GENERALS/SHOW_TEXT_PTZ", "VIDEO/SCREEN_RATIO", "VIDEO/FILL_THE_IMAGE", "VIDEO/TOP_SPACE",
    "VIDEO/BOTTOM_SPACE", "VIDEO/LEFT_SPACE", "VIDEO/RIGHT_SPACE", "VIDEO/CELL_SPACE",
    "VIDEO/FONTSIZE", "VIDEO/SEQUENCE"};

// Fixture for the dialog tests. Before each body runs, the configuration is saved once, so a
// settings file exists to read or compare. The tests then change g_configuration in memory, build
// an OCDlgConfig on it, drive its widgets by object name and look at the object or, after a save,
// at the file.
class SettingsDialogTest : public SettingsHomeTest
{
protected:
    // The ASSERT makes a failed save fatal here, and googletest then skips the test body instead
    // of comparing against a missing file.
    void SetUp() override
    {
        // The base set-up comes first because the save below already needs what it prepares for
        // g_configuration.
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(g_configuration.save());
    }

    // Runs after a body that an ASSERT left early as well, so clean-up placed here is not missed.
    void TearDown() override
    {
        // The runner belongs to the class, not to one dialog, so it outlives the test that set it.
        // One test's runner captures local variables by reference; left in place, it would point
        // to dead variables and would also enable the masking button in later tests.
        OCDlgConfig::setMaskingToolRunner(nullptr);
        SettingsHomeTest::TearDown();
    }

    // Sets the four folders in memory only; nothing reaches the file until save(). The dialog
    // shows them, in this order, in leExportPath, leStreamingPath, leSchedulePath and leFilePath,
    // so the last argument goes to fastpath. The text is taken as Latin-1, so keep it to plain
    // ASCII.
    static void setPaths(const char *capture, const char *streaming, const char *schedule,
                         const char *files)
    {
        g_configuration.capturepath = QLatin1String(capture);
        g_configuration.streamingpath = QLatin1String(streaming);
        g_configuration.schedulepath = QLatin1String(schedule);
        g_configuration.fastpath = QLatin1String(files);
    }

    // Reads the file as it is on disk now. Changes made to g_configuration since the last save are
    // not in the result.
    IniValues ini()
    {
        QString error;
        IniValues values = dialogtest::readIni(iniPath(), &error);
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. A read error is reported and the test goes on with whatever
        // was read.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return values;
    }

    // Keys whose value differs between two readings of the file.
    static QStringList changedKeys(const IniValues &before, const IniValues &after)
    {
        QStringList keys;
        // First pass: keys that are new or have another value. value() gives an empty default for
        // a missing key, so without the contains() check a key added with an empty value would
        // pass as unchanged. With before {A=1, B=2} and after {A=1, B=3, C=""} the pass yields B
        // and C.
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before.value(it.key()) != it.value() || !before.contains(it.key()))
                keys << it.key();
        }
        // Second pass: keys that were dropped, which the loop over the later reading cannot meet.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!after.contains(it.key()))
                keys << it.key();
        }
        // The two passes append one after the other; sorting puts dropped keys among the changed
        // ones, so the failure text has a steady order.
        keys.sort();
        return keys;
    }
};

} // namespace

// Two checks on one pair of file readings: each expected key has its new value, and no key outside
// the dialog's list has moved. Every value set below differs from the one in force or is listed in
// the expected table, so a field wired to the wrong key shows up in one check or the other.
TEST_F(SettingsDialogTest, OkWritesEveryShownValueAndNoOtherKey)
{
    // A value changed in memory and never saved stays as the program left it.
    g_configuration.pbsecondbefore = 123;
    g_configuration.showTextPtz = true;
    // Read before any further save, so this still holds the file from SetUp: neither the 123 nor
    // the PTZ flag set above is in it.
    const IniValues before = ini();

    OCDlgConfig dialog(&g_configuration);
    child<QComboBox>(&dialog, "cbSkin")->setCurrentIndex(3);
    // List row 3 is stored as 4, because the list has no row for language 2: rows 0, 1, 2, 3 stand
    // for 0, 1, 3, 4.
    child<QComboBox>(&dialog, "cbLanguage")->setCurrentIndex(3); // Japanese
    child<QRadioButton>(&dialog, "rbSpecHigh")->setChecked(true);
    child<QCheckBox>(&dialog, "cbAutoLogin")->setChecked(true);
    child<QCheckBox>(&dialog, "cbAutoClose")->setChecked(true);
    child<QLineEdit>(&dialog, "leExportPath")->setText(QStringLiteral("/srv/Evidence Exports"));
    child<QLineEdit>(&dialog, "leStreamingPath")->setText(QStringLiteral("/srv/Stream"));
    child<QLineEdit>(&dialog, "leSchedulePath")->setText(QStringLiteral("/srv/Schedule"));
    child<QLineEdit>(&dialog, "leFilePath")->setText(QStringLiteral("/srv/Files"));
    for (const char *name : {"cbShowTextSiteName", "cbShowTextChannelTitle", "cbShowTextMode",
                             "cbShowTextDateTime", "cbShowTextFps", "cbShowTextResolution"}) {
        // The boxes are flipped, not set, so each one changes whatever its default is. The
        // expected table therefore rests on the defaults: the first four names start checked and
        // end false, the last two start unchecked and end true. A changed default needs a changed
        // table.
        auto *box = child<QCheckBox>(&dialog, name);
        box->setChecked(!box->isChecked());
    }
    child<QComboBox>(&dialog, "cbScreenRatio")->setCurrentIndex(1);
    child<QCheckBox>(&dialog, "cbFillImg")->setChecked(true);
    child<QLineEdit>(&dialog, "leTopSpace")->setText(QStringLiteral("11"));
    child<QLineEdit>(&dialog, "leBottomSpace")->setText(QStringLiteral("12"));
    child<QLineEdit>(&dialog, "leLeftSpace")->setText(QStringLiteral("13"));
    child<QLineEdit>(&dialog, "leRightSpace")->setText(QStringLiteral("14"));
    // A null string empties the field, to try the case where there is no number to read.
    child<QLineEdit>(&dialog, "leCellSpace")->setText(QString());
    child<QComboBox>(&dialog, "cbFontSize")->setCurrentIndex(5);
    // 3600 is the highest interval the dialog takes, so this also covers the upper bound from the
    // inside.
    child<QLineEdit>(&dialog, "leSequence")->setText(QStringLiteral("3600"));

    // Calls the slot directly, without a click on OK. After it the new values are in
    // g_configuration, and the save below carries them to the file together with the 123.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_configuration.pbsecondbefore, 123);
    ASSERT_TRUE(g_configuration.save());
    const IniValues after = ini();

    const QMap<QString, QString> expected = {
        {"APPLICATION/SKIN", "3"},
        {"APPLICATION/LANGUAGE", "4"},
        {"APPLICATION/SPEC_HIGH", "true"},
        {"APPLICATION/AUTO_LOGIN", "true"},
        {"APPLICATION/CLOSE_ASK", "true"},
        {"PATH/CAPTUREPATH", "/srv/Evidence Exports"},
        {"PATH/STREAMINGPATH", "/srv/Stream"},
        {"PATH/SCHEDULEPATH", "/srv/Schedule"},
        {"PATH/FASTPATH", "/srv/Files"},
        {"GENERALS/SHOW_TEXT_SITENAME", "false"},
        {"GENERALS/SHOW_TEXT_CHANNEL_TITLE", "false"},
        {"GENERALS/SHOW_TEXT_MODE", "false"},
        {"GENERALS/SHOW_TEXT_DATETIME", "false"},
        {"GENERALS/SHOW_TEXT_FPS", "true"},
        {"GENERALS/SHOW_TEXT_RESOLUTION", "true"},
        {"GENERALS/SHOW_TEXT_PTZ", "true"}, // the hidden box keeps the object's value
        {"VIDEO/SCREEN_RATIO", "1"},
        {"VIDEO/FILL_THE_IMAGE", "true"},
        {"VIDEO/TOP_SPACE", "11"},
        {"VIDEO/BOTTOM_SPACE", "12"},
        {"VIDEO/LEFT_SPACE", "13"},
        {"VIDEO/RIGHT_SPACE", "14"},
        {"VIDEO/CELL_SPACE", "0"}, // an empty field writes 0
        {"VIDEO/FONTSIZE", "5"},
        {"VIDEO/SEQUENCE", "3600"},
        {"ETC/PBSECONDBEFORE", "123"}, // saved by the test, not by the dialog
    };
    // A key missing from the file reads as an empty string, and no expected value is empty, so a
    // missing key fails here too.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    QStringList unexpected;
    // PBSECONDBEFORE is let through because the test itself changed it. The dialog's own keys are
    // skipped here whatever their value; the table above checks those.
    for (const QString &key : changedKeys(before, after)) {
        if (!kDialogKeys.contains(key) && key != QLatin1String("ETC/PBSECONDBEFORE"))
            unexpected << key;
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char(' ')).toStdString();
}

// Changes one field of several kinds, leaves with Escape, then compares both the object and the
// file with their state before the dialog.
TEST_F(SettingsDialogTest, CancelWritesNothing)
{
    // The raw bytes are kept, not the parsed values, so a change in key order or layout would
    // count as well.
    const QByteArray before = iniBytes();
    const int skin = g_configuration.skin;
    const QString capture = g_configuration.capturepath;
    {
        // The inner scope destroys the dialog before the checks, so a write made on destruction
        // would be caught too.
        OCDlgConfig dialog(&g_configuration);
        child<QComboBox>(&dialog, "cbSkin")->setCurrentIndex(2);
        child<QLineEdit>(&dialog, "leExportPath")->setText(QStringLiteral("/elsewhere"));
        child<QLineEdit>(&dialog, "leSequence")->setText(QStringLiteral("60"));
        child<QCheckBox>(&dialog, "cbAutoClose")->setChecked(true);
        dialog.show();
        // Escape goes through QDialog's own key handling, which ends in reject(), so the test
        // takes the path of a user who cancels.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(g_configuration.skin, skin);
    EXPECT_EQ(g_configuration.capturepath, capture);
    // 5 and, below, false are the values the configuration starts with in this fixture; the dialog
    // was given 60 and a checked box.
    EXPECT_EQ(g_configuration.sequence, 5);
    EXPECT_FALSE(g_configuration.closeAsk);
    // Saving once more turns any value that leaked into the object into a difference in the file.
    // Without it the byte comparison would miss a change that stayed in memory.
    ASSERT_TRUE(g_configuration.save());
    EXPECT_EQ(iniBytes(), before);
}

// The forced skin is a side effect of building the dialog, not of OK: the object is checked
// straight after construction and again after reject().
TEST_F(SettingsDialogTest, ZvAndItsSkinlessEditionsForceTheDefaultSkinEvenOnCancel)
{
    g_configuration.skin = 2;
    setEdition(250); // zv(lite)
    OCDlgConfig dialog(&g_configuration);
    EXPECT_EQ(g_configuration.skin, 0);
    // isHidden() tells whether the widget itself was hidden, so it works on a dialog that was not
    // shown. A test for !isVisible() would pass here for any widget.
    EXPECT_TRUE(child<QWidget>(&dialog, "gbConfiguSkin")->isHidden());
    dialog.reject();
    EXPECT_EQ(g_configuration.skin, 0);

    setEdition(0);
    // The first dialog has set the skin to 0, so 2 has to be stored again before the standard
    // edition is tried.
    g_configuration.skin = 2;
    OCDlgConfig standard(&g_configuration);
    EXPECT_EQ(g_configuration.skin, 2);
    EXPECT_EQ(child<QComboBox>(&standard, "cbSkin")->currentIndex(), 2);
}

// Goes through stored values one by one, each with a new dialog, since the widgets take their
// state from the configuration when the dialog is built.
TEST_F(SettingsDialogTest, ScreenRatioAndDisplayKindTable)
{
    // Any stored ratio that is neither 0 nor 1 in this table shows as 16:9, and OK writes it back
    // as 2. So 5 and -1 do not survive an OK, unlike the unknown skins, languages and font sizes
    // in the next test.
    const struct {
        int stored;
        const char *shown;
        int written;
    } ratios[] = {{0, "Native", 0}, {1, "4:3", 1}, {2, "16:9", 2}, {5, "16:9", 2}, {-1, "16:9", 2}};
    for (const auto &c : ratios) {
        g_configuration.screenRatio = c.stored;
        OCDlgConfig dialog(&g_configuration);
        EXPECT_EQ(child<QComboBox>(&dialog, "cbScreenRatio")->currentText(), QLatin1String(c.shown));
        dialog.accept();
        EXPECT_EQ(g_configuration.screenRatio, c.written) << c.stored;
    }

    // Both buttons are checked for both values, so a pair that is left with neither or both chosen
    // fails.
    for (bool high : {false, true}) {
        g_configuration.specHigh = high;
        OCDlgConfig dialog(&g_configuration);
        EXPECT_EQ(child<QRadioButton>(&dialog, "rbSpecHigh")->isChecked(), high);
        EXPECT_EQ(child<QRadioButton>(&dialog, "rbSpecDefault")->isChecked(), !high);
    }
}

TEST_F(SettingsDialogTest, ListChoicesShowTheStoredIndexAndKeepValuesTheyCannotShow)
{
    // Skins 0..3, languages 0, 1, 3, 4 (list rows 0..3), font sizes 0..5; OK
    // with no change writes back what was stored, also where the list has no
    // such entry.
    const struct {
        // One stored number is used for all three lists, and -1 means that no row is selected.
        // Stored 3 gives skin row 3, language row 2 and font row 3; stored 4 has no skin row but
        // is language row 3; 9 has no row in any list. Stored 2 is left out because language 2 is
        // changed on OK, which the next test covers.
        int stored;
        int shownSkin, shownLanguage, shownFont;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {3, 3, 2, 3}, {4, -1, 3, 4}, {5, -1, -1, 5}, {9, -1, -1, -1}, {-1, -1, -1, -1}};
    for (const auto &c : cases) {
        g_configuration.skin = c.stored;
        g_configuration.language = c.stored;
        g_configuration.fontsize = c.stored;
        OCDlgConfig dialog(&g_configuration);
        EXPECT_EQ(child<QComboBox>(&dialog, "cbSkin")->currentIndex(), c.shownSkin) << c.stored;
        EXPECT_EQ(child<QComboBox>(&dialog, "cbLanguage")->currentIndex(), c.shownLanguage) << c.stored;
        EXPECT_EQ(child<QComboBox>(&dialog, "cbFontSize")->currentIndex(), c.shownFont) << c.stored;
        // With nothing selected the current index is -1. The checks below make sure that OK keeps
        // the stored number, such as 9, and does not replace it with that -1.
        dialog.accept();
        EXPECT_EQ(g_configuration.skin, c.stored);
        EXPECT_EQ(g_configuration.language, c.stored);
        EXPECT_EQ(g_configuration.fontsize, c.stored);
    }
}

// The list offers only the languages the program ships; a stored Chinese,
// once offered, shows and is written as the English start-up loads for it.
TEST_F(SettingsDialogTest, LanguageListOffersTheShippedLanguagesOnly)
{
    g_configuration.language = 0;
    OCDlgConfig dialog(&g_configuration);
    auto *list = child<QComboBox>(&dialog, "cbLanguage");
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->itemText(i);
    // The order matters as much as the names: the row number is what is translated to the stored
    // language value.
    EXPECT_EQ(offered, (QStringList{"English", "Korean", "Italian", "Japanese"}));

    // 2 is the stored Chinese. It shows as row 0, and OK then replaces the 2 by 0, so this value
    // is not kept the way other unlisted numbers are.
    g_configuration.language = 2;
    OCDlgConfig stored(&g_configuration);
    EXPECT_EQ(child<QComboBox>(&stored, "cbLanguage")->currentText(), QStringLiteral("English"));
    stored.accept();
    EXPECT_EQ(g_configuration.language, 0);
}

// The accepted range is 5 to 3600, both ends included. A refusal shows a message, puts the nearest
// bound in the field, keeps the dialog open on the page with the field and writes none of the
// other fields.
TEST_F(SettingsDialogTest, IntervalOutsideItsRangeIsRefusedWithTheNearestBound)
{
    // 4 and 3601 lie one step outside the range. Empty text and letters are treated like a number
    // that is too small, so they end at 5.
    const struct {
        const char *typed;
        const char *message;
        const char *fieldAfter;
    } refused[] = {
        {"4", "Please enter a value greater than to 5.", "5"},
        {"", "Please enter a value greater than to 5.", "5"},
        {"abc", "Please enter a value greater than to 5.", "5"},
        {"3601", "Please enter an interval number of 3600 or less.", "3600"},
    };
    for (const auto &c : refused) {
        OCDlgConfig dialog(&g_configuration);
        dialog.show();
        // Starts on the first page so that the later check for tabVideo proves a page change made
        // by the refusal.
        child<QTabWidget>(&dialog, "tabWidget")->setCurrentIndex(0);
        auto *sequence = child<QLineEdit>(&dialog, "leSequence");
        sequence->setText(QLatin1String(c.typed));
        // A valid change in another field serves as a witness: if accept() wrote fields before
        // checking the interval, topSpace would become 99 and no longer be 8.
        child<QLineEdit>(&dialog, "leTopSpace")->setText(QStringLiteral("99"));
        // accept() runs inside the helper, which deals with the message box that comes up and
        // hands back its text.
        const QString shown = dialogtest::closeNextMessageBox([&] { dialog.accept(); });
        EXPECT_EQ(shown, QLatin1String(c.message)) << c.typed;
        EXPECT_EQ(sequence->text(), QLatin1String(c.fieldAfter));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(child<QTabWidget>(&dialog, "tabWidget")->currentWidget()->objectName(),
                  QStringLiteral("tabVideo"));
        EXPECT_EQ(g_configuration.topSpace, 8) << "nothing is written";
    }

    // The lower bound itself is accepted, and no message box is expected, so accept() is called
    // without the helper.
    OCDlgConfig dialog(&g_configuration);
    child<QLineEdit>(&dialog, "leSequence")->setText(QStringLiteral("5"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Covers both ways out of the folder picker: cancelling keeps the old text, choosing puts the path
// in the field, and OK with a save carries it to the file.
TEST_F(SettingsDialogTest, ChosenFoldersAreStoredAsGiven)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The spaces in both folder names would show a path that is cut, quoted or escaped on its way
    // through the field and the file.
    const QString chosen = root.path() + QStringLiteral("/Case Folder/Sub Dir");
    // The folder has to exist, because a picker for existing folders does not accept a path that
    // is not there.
    ASSERT_TRUE(QDir().mkpath(chosen));

    OCDlgConfig dialog(&g_configuration);
    dialog.show();
    auto *group = dialog.findChild<QButtonGroup *>(QStringLiteral("groupPath"));
    ASSERT_NE(group, nullptr);
    // The button ids in groupPath identify the path a click is for; pbFilePath has to stay 3, the
    // last of the four counted from 0.
    EXPECT_EQ(group->id(child<QPushButton>(&dialog, "pbFilePath")), 3);

    // Cancelling the folder dialog leaves the field as it was.
    auto *fileField = child<QLineEdit>(&dialog, "leFilePath");
    const QString fileBefore = fileField->text();
    QString caption;
    // The second lambda is what makes the picker appear; the first receives it once it shows, and
    // has to close it so that the click can finish.
    dialogtest::whenTopLevelShows(
        "QFileDialog",
        [&](QWidget *widget) {
            caption = widget->windowTitle();
            // The cast is unchecked and relies on the class name given to the helper.
            static_cast<QFileDialog *>(widget)->reject();
            return true;
        },
        [&] { child<QPushButton>(&dialog, "pbFilePath")->click(); });
    EXPECT_EQ(caption, QStringLiteral("Path"));
    EXPECT_EQ(fileField->text(), fileBefore);

    dialogtest::whenTopLevelShows(
        "QFileDialog",
        [&](QWidget *widget) {
            auto *picker = static_cast<QFileDialog *>(widget);
            picker->selectFile(chosen);
            // QFileDialog declares accept() as protected, while it is public in QDialog. The cast
            // makes the call compile, and since the function is virtual, QFileDialog's own version
            // still runs.
            static_cast<QDialog *>(picker)->accept();
            return true;
        },
        [&] { child<QPushButton>(&dialog, "pbExportPath")->click(); });
    EXPECT_EQ(child<QLineEdit>(&dialog, "leExportPath")->text(), chosen);

    dialog.accept();
    ASSERT_TRUE(g_configuration.save());
    EXPECT_EQ(ini().value(QStringLiteral("PATH/CAPTUREPATH")), chosen);
}

// Checks the box in three steps: turning it on copies the export folder and locks the other
// buttons, turning it off brings back the earlier paths, and OK while it is on stores one folder
// four times.
TEST_F(SettingsDialogTest, ChangeAllPathsFollowsTheExportFolderAndRestores)
{
    // Four different paths, so that a field restored from the wrong source cannot pass.
    setPaths("/data/Capture", "/data/Stream", "/data/Schedule", "/data/Files");
    OCDlgConfig dialog(&g_configuration);
    auto *all = child<QCheckBox>(&dialog, "cbChangeAllPath");
    auto *exportField = child<QLineEdit>(&dialog, "leExportPath");
    const char *others[] = {"leStreamingPath", "leSchedulePath", "leFilePath"};
    const char *otherButtons[] = {"pbStreamingPath", "pbSchedulePath", "pbFilePath"};

    all->setChecked(true);
    for (const char *name : others)
        EXPECT_EQ(child<QLineEdit>(&dialog, name)->text(), QStringLiteral("/data/Capture")) << name;
    for (const char *name : otherButtons)
        EXPECT_FALSE(child<QPushButton>(&dialog, name)->isEnabled()) << name;
    // The other fields follow later edits of the export folder too, not just its value at the
    // moment the box was checked.
    exportField->setText(QStringLiteral("/data/New"));
    for (const char *name : others)
        EXPECT_EQ(child<QLineEdit>(&dialog, name)->text(), QStringLiteral("/data/New")) << name;

    // What comes back are the paths from before the box was checked, for instance /data/Stream,
    // and not the /data/New that was copied over them.
    all->setChecked(false);
    EXPECT_EQ(child<QLineEdit>(&dialog, "leStreamingPath")->text(), QStringLiteral("/data/Stream"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "leSchedulePath")->text(), QStringLiteral("/data/Schedule"));
    EXPECT_EQ(child<QLineEdit>(&dialog, "leFilePath")->text(), QStringLiteral("/data/Files"));
    for (const char *name : otherButtons)
        EXPECT_TRUE(child<QPushButton>(&dialog, name)->isEnabled()) << name;

    // Checked a second time, after a restore, to make sure the link to the export field works
    // again and its result is what OK writes.
    all->setChecked(true);
    exportField->setText(QStringLiteral("/data/All"));
    dialog.accept();
    EXPECT_EQ(g_configuration.capturepath, QStringLiteral("/data/All"));
    EXPECT_EQ(g_configuration.streamingpath, QStringLiteral("/data/All"));
    EXPECT_EQ(g_configuration.schedulepath, QStringLiteral("/data/All"));
    EXPECT_EQ(g_configuration.fastpath, QStringLiteral("/data/All"));
}

// The boxes are hidden but still take part in OK, so they have to carry the stored values through.
TEST_F(SettingsDialogTest, HiddenTextFlagsKeepTheirValues)
{
    // The two flags get opposite values in each round; a mix-up between them would go unnoticed if
    // they were equal.
    for (bool value : {false, true}) {
        g_configuration.showTextPtz = value;
        g_configuration.showTextDzoom = !value;
        OCDlgConfig dialog(&g_configuration);
        EXPECT_TRUE(child<QCheckBox>(&dialog, "cbShowTextPtz")->isHidden());
        EXPECT_TRUE(child<QCheckBox>(&dialog, "cbShowTextDZoom")->isHidden());
        dialog.accept();
        EXPECT_EQ(g_configuration.showTextPtz, value);
        EXPECT_EQ(g_configuration.showTextDzoom, !value);
    }
}

// Without a runner the button is disabled. With one, a click calls it with the dialog as parent,
// and its return value decides whether a message is sent.
TEST_F(SettingsDialogTest, MaskingToolReportsSuccessOnlyWhenAccepted)
{
    {
        OCDlgConfig dialog(&g_configuration);
        EXPECT_FALSE(child<QPushButton>(&dialog, "pbMaskingTool")->isEnabled());
    }

    // The runner captures this by reference, so changing the variable later changes its answer
    // without setting a new runner.
    int result = QDialog::Rejected;
    QWidget *runnerParent = nullptr;
    // Set before the second dialog is built, because the first one showed that a dialog built
    // without a runner has a disabled button.
    OCDlgConfig::setMaskingToolRunner([&](QWidget *parent) {
        runnerParent = parent;
        return result;
    });
    OCDlgConfig dialog(&g_configuration);
    // QOverload spells out the parameter types, so that the address of the signal is clear even if
    // the name is overloaded.
    QSignalSpy messages(&dialog, QOverload<QString, QString, int, QString>::of(
                                     &OCDlgConfig::signalAutoCloseMessage));
    auto *button = child<QPushButton>(&dialog, "pbMaskingTool");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(runnerParent, &dialog);
    // A rejected run stays silent. Checking this before the accepted run makes sure that the one
    // message counted later comes from the second click.
    EXPECT_EQ(messages.count(), 0);

    result = QDialog::Accepted;
    button->click();
    ASSERT_EQ(messages.count(), 1);
    const QList<QVariant> args = messages.takeFirst();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("Player Capture Masking"));
    EXPECT_EQ(args.at(1).toString(), QStringLiteral("Masking image success"));
    EXPECT_EQ(args.at(2).toInt(), 3);
    EXPECT_TRUE(args.at(3).toString().isEmpty());
}

// Saves a picture of each of the three pages and checks the fixed dialog size. The names in the
// array follow the page order.
TEST_F(SettingsDialogTest, Screenshots)
{
    // Fixed paths keep the pictures the same from one machine to the next.
    setPaths("/home/operator/Documents", "/home/operator/Desktop", "/home/operator/Desktop",
             "/media/usb/recordings");
    OCDlgConfig dialog(&g_configuration);
    auto *tabs = child<QTabWidget>(&dialog, "tabWidget");
    const char *names[] = {"settings_application", "settings_general", "settings_video"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        const QImage image = dialogtest::saveScreenshot(&dialog, QLatin1String(names[i]));
        EXPECT_EQ(image.size(), QSize(641, 601));
        // More than eight colours rules out a blank or unpainted page; it says nothing about the
        // layout.
        EXPECT_GT(dialogtest::distinctColours(image), 8);
    }
}

namespace {

// Counts the positions where two pictures differ. Pictures of different size cannot be compared
// point by point, so each pixel of the first counts as different, which satisfies the focus checks
// below unless that picture is empty.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

// Tab walks every page of the dialog in every skin; each control it reaches
// looks different while it has the focus. A text cursor alone is not enough:
// the mark is at least two heights of the control in pixels.
TEST_F(SettingsDialogTest, EveryControlTabReachesShowsTheFocusInEverySkin)
{
    // Takes the sheets from the build folder by listing it, so a newly added skin is tested
    // without a change here.
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    const QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    // An empty or missing folder would let the loop finish with nothing checked; the minimum of
    // four stops that.
    ASSERT_GE(names.size(), 4);
    for (const QString &sheet : names) {
        SCOPED_TRACE(sheet.toStdString());
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The dialog takes the main window's part of the sheet.
        const QString windowSheet = QString::fromUtf8(file.readAll()).split(QStringLiteral("/***Resolution***/")).value(0);
        OCDlgConfig dialog(&g_configuration);
        dialog.setStyleSheet(windowSheet);
        dialog.show();
        // QApplication::focusWidget() reports a widget only while a window of the program is
        // active, so the walk has to wait for activation.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *tabs = child<QTabWidget>(&dialog, "tabWidget");
        auto *tabBar = tabs->findChild<QTabBar *>();
        ASSERT_NE(tabBar, nullptr);
        // Kinds and the counter span all pages of one skin, while the set of seen widgets below
        // starts anew for each page, since the tab bar is met on each of them.
        QSet<QString> kinds;
        int checked = 0;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // Each page's walk starts at the tab bar, so the first Tab leads into the page just
            // chosen.
            tabBar->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QSet<QWidget *> seen;
            // The walk normally ends when Tab comes back to a widget already seen. The limit of 80
            // ends it if that does not happen.
            for (int step = 0; step < 80; ++step) {
                QWidget *focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr);
                if (seen.contains(focused))
                    break;
                seen.insert(focused);
                const QString what = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                                     + focused->objectName();
                SCOPED_TRACE(what.toStdString());
                // The order matters: picture with focus, clear, picture without, then focus again.
                // The last step is needed because the Tab key below has to start from this widget
                // to reach the next one.
                const QImage withFocus = focused->grab().toImage();
                focused->clearFocus();
                QApplication::processEvents();
                // If the focus did not go away, both pictures would show it and the comparison
                // would blame the skin.
                ASSERT_FALSE(focused->hasFocus());
                const QImage withoutFocus = focused->grab().toImage();
                focused->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                // For a field 24 pixels high, 48 pixels have to differ. A cursor one pixel wide
                // changes about 24 at most and so does not pass by itself.
                EXPECT_GE(differingPixels(withFocus, withoutFocus), 2 * focused->height())
                    << "the focus cannot be seen";
                const QString kind = QString::fromLatin1(focused->metaObject()->className());
                // One picture per widget class in one skin. The test on kinds has to come before
                // the insert below, or no picture would be taken.
                if (sheet == QLatin1String("style_navy.css") && !kinds.contains(kind))
                    dialogtest::saveScreenshot(&dialog, QStringLiteral("settings_focus_navy_") + kind);
                kinds.insert(kind);
                ++checked;
                QTest::keyClick(focused, Qt::Key_Tab);
            }
        }
        // Guards against a walk that ends too early: a short round could pass each focus check and
        // still miss most of the dialog.
        EXPECT_GE(checked, 10);
        for (const char *kind : {"QPushButton", "QComboBox", "QTabBar", "QLineEdit", "QCheckBox"})
            EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << "Tab never reached a " << kind;
    }
}

// Every tab's name reads (4.5:1) on its tab, the shown one and the others,
// in every skin (Blue-Sky's other tabs read 4.09:1).
TEST_F(SettingsDialogTest, EveryTabsNameReadsInEverySkin)
{
    for (const auto &skin : dialogtest::skinSheets()) {
        SCOPED_TRACE(skin.first.toStdString());
        // The sheet is set on a parent, from which the dialog inherits it. The Qt::Window flag
        // keeps the dialog a window of its own in spite of the parent.
        QWidget host;
        host.setStyleSheet(skin.second);
        OCDlgConfig dialog(&g_configuration, &host, Qt::Window | Qt::FramelessWindowHint);
        dialog.show();
        QApplication::processEvents();
        QTabBar *tabs = child<QTabWidget>(&dialog, "tabWidget")->tabBar();
        ASSERT_GE(tabs->count(), 2);
        // No tab holds the focus: its focus frame would be measured.
        dialog.setFocus();
        QApplication::processEvents();
        // RGB32 has no transparency, so the colours measured below are plain opaque ones.
        const QImage shown = tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // QImage::save() does not create folders and would merely return false.
        QDir().mkpath(QStringLiteral(OPLAYER_BINARY_DIR "/screenshots/dialogs"));
        shown.save(QStringLiteral(OPLAYER_BINARY_DIR "/screenshots/dialogs/settings_tabs_%1.png").arg(skin.first));
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            // Three pixels are cut from each side so that the tab's border is not measured as ink:
            // a tab of 80 by 24 is measured over 74 by 18.
            const dialogtest::Ink seen = dialogtest::inkOf(shown, tabs->tabRect(i).adjusted(3, 3, -3, -3));
            EXPECT_GE(seen.ratio, 4.5) << seen.describe().toStdString();
        }
    }
}

// The skin, language and font lists open with every row in view, in every
// skin and language: none scrolls a row out of sight.
TEST_F(SettingsDialogTest, ListsOpenWithEveryRowInView)
{
    // Tries each language with each skin, because both the font of a skin and the script of a
    // language can change the row height.
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    for (const char *language : {"en", "ja", "ko", "it"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral("oplayer_len_") + QLatin1String(language),
                                    QStringLiteral(OPLAYER_BINARY_DIR "/app/res/lang")));
        // Installed before the dialogs are built, so that the texts they look up while being built
        // are translated. If an ASSERT leaves the test early, the translator's destructor takes it
        // out again.
        QCoreApplication::installTranslator(&translator);
        for (const char *file : {"style.css", "style_light.css", "style_gray.css", "style_navy.css"}) {
            SCOPED_TRACE(file);
            QFile css(sheets.filePath(QLatin1String(file)));
            ASSERT_TRUE(css.open(QIODevice::ReadOnly));
            QWidget host;
            host.setStyleSheet(QString::fromUtf8(css.readAll()).split(QStringLiteral("/***Resolution***/")).value(0));
            OCDlgConfig dialog(&g_configuration, &host, Qt::Window | Qt::FramelessWindowHint);
            dialog.show();
            QApplication::processEvents();
            for (const char *name : {"cbSkin", "cbLanguage", "cbFontSize"}) {
                SCOPED_TRACE(name);
                auto *list = child<QComboBox>(&dialog, name);
                // Climbs from the list to the tab page that holds it. QTabWidget keeps its pages
                // in an inner stacked widget, so the page is the ancestor whose grandparent is the
                // QTabWidget. If there is no such ancestor the loop ends with null, and the
                // current page is left as it is.
                QWidget *page = list;
                while (page && !qobject_cast<QTabWidget *>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                    page = page->parentWidget();
                if (page)
                    child<QTabWidget>(&dialog, "tabWidget")->setCurrentWidget(page);
                list->showPopup();
                QApplication::processEvents();
                QAbstractItemView *rows = list->view();
                ASSERT_TRUE(rows->isVisible());
                // Rows beyond maxVisibleItems() may scroll, so the last row that must be in view
                // is the smaller of the two counts. With 4 entries and a limit of 10 this is 4,
                // and the row checked is index 3.
                const int shown = qMin(list->count(), list->maxVisibleItems());
                const QRect last = rows->visualRect(list->model()->index(shown - 1, 0));
                const QRect first = rows->visualRect(list->model()->index(0, 0));
                // visualRect() is relative to the viewport, so a first row scrolled out above
                // would have a negative top.
                EXPECT_GE(first.top(), 0);
                // bottom() is the last pixel inside the row, hence the minus one: four rows of 20
                // pixels end at 79 and just fit a viewport 80 high.
                EXPECT_LE(last.bottom(), rows->viewport()->height() - 1)
                    << "row " << shown << " at " << last.y() << "+" << last.height() << " of "
                    << rows->viewport()->height();
                // A scroll bar maximum of 0 means there is nowhere to scroll. This is asked only
                // when the list is short enough to show whole.
                if (list->count() <= list->maxVisibleItems()) {
                    EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0);
                }
                // Pictures from one skin are enough to compare the languages. The window of the
                // view is the popup, not the dialog.
                if (QLatin1String(file) == QLatin1String("style_light.css"))
                    dialogtest::saveScreenshot(rows->window(), QStringLiteral("list_%1_%2").arg(QLatin1String(name), QLatin1String(language)));
                // Closes this popup before the next list opens its own.
                list->hidePopup();
            }
        }
        // Removed before the next round, so that one language's texts do not fill in for
        // another's.
        QCoreApplication::removeTranslator(&translator);
    }
}

// As the window opens the settings: its whole sheet on the window, the
// dialog over it, Tab from where the dialog puts the focus first. Every stop
// shows the focus, in every skin.
TEST_F(SettingsDialogTest, TabFromTheDialogsFirstFocusShowsEveryStopInEverySkin)
{
    // The masking tool is there, as in the program.
    OCDlgConfig::setMaskingToolRunner([](QWidget *) { return int(QDialog::Rejected); });
    // Unlike the walk above, this one sets no page and no starting widget: it takes the focus as
    // the dialog gives it and follows Tab from there.
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    const QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 4);
    for (const QString &sheet : names) {
        SCOPED_TRACE(sheet.toStdString());
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QWidget host;
        // The whole sheet goes on the parent here, not just the part before the resolution marker,
        // so rules from the later parts can affect the dialog too.
        host.setStyleSheet(QString::fromUtf8(file.readAll()));
        host.resize(900, 700);
        host.show();
        OCDlgConfig dialog(&g_configuration, &host, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QSet<QWidget *> seen;
        for (int step = 0; step < 60; ++step) {
            QWidget *focused = QApplication::focusWidget();
            // A stop without any focus widget would break the walk, so the message tells after how
            // many Tabs it happened.
            ASSERT_NE(focused, nullptr) << "no focus after " << step << " Tabs";
            if (seen.contains(focused))
                break;
            seen.insert(focused);
            const QString what = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                                 + focused->objectName();
            SCOPED_TRACE(what.toStdString() + " after " + std::to_string(step) + " Tabs");
            const QImage withFocus = focused->grab().toImage();
            focused->clearFocus();
            QApplication::processEvents();
            const QImage withoutFocus = focused->grab().toImage();
            // The focus has to be back before the Tab key is sent, or the walk would not continue
            // from this stop.
            focused->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_GE(differingPixels(withFocus, withoutFocus), 2 * focused->height()) << "the focus cannot be seen";
            // Step 2 is the third stop, reached after two Tabs. The file name drops the extension:
            // style_navy.css gives settings_two_tabs_style_navy.
            if (step == 2)
                dialogtest::saveScreenshot(&dialog, QStringLiteral("settings_two_tabs_") + sheet.section(QLatin1Char('.'), 0, 0));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // A walk that closes after a few stops would pass without having seen much, so at least
        // five different widgets are required.
        EXPECT_GE(seen.size(), 5);
    }
    // TearDown clears the runner as well, which covers the case where an ASSERT returns before
    // this line.
    OCDlgConfig::setMaskingToolRunner(nullptr);
}

// The default button (OK) wears the accent on its frame; its focus must
// still be told from that: the focus frame is in another ink.
TEST_F(SettingsDialogTest, TheDefaultButtonsFocusDiffersFromItsDefaultMark)
{
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    const QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 4);
    for (const QString &sheet : names) {
        SCOPED_TRACE(sheet.toStdString());
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QWidget host;
        host.setStyleSheet(QString::fromUtf8(file.readAll()));
        OCDlgConfig dialog(&g_configuration, &host, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *ok = child<QPushButton>(&dialog, "pushButton");
        ASSERT_TRUE(ok->isDefault());
        // The focus goes to a combo box on purpose. In a QDialog another push button with
        // autoDefault would take over the default mark when focused, and OK would then be pictured
        // without it.
        child<QWidget>(&dialog, "cbSkin")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage marked = ok->grab().toImage();
        ok->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage focused = ok->grab().toImage();
        // Column 0 at half height lies on the left edge, away from the corners, where a rounded
        // frame would leave the background visible.
        const int y = marked.height() / 2;
        // Colours are compared as #rrggbb text so that a failure prints both in readable form.
        EXPECT_NE(marked.pixelColor(0, y).name().toStdString(), focused.pixelColor(0, y).name().toStdString())
            << "the focus frame looks like the default mark";
        if (sheet == QLatin1String("style.css"))
            dialogtest::saveScreenshot(&dialog, QStringLiteral("settings_ok_focused"));
    }
}

// The folder dialog wears the skin whole: no light block beside the last
// header section on a dark list, and the places on the left ("Computer",
// the home folder) read whole.
TEST_F(SettingsDialogTest, TheFolderDialogWearsTheSkinAndShowsWholePlaces)
{
    // Just the dark sheets are tried: the header check looks for light pixels, which a light skin
    // has by design.
    for (const char *file : {"style.css", "style_gray.css", "style_navy.css"}) {
        SCOPED_TRACE(file);
        QFile css(QStringLiteral(OPLAYER_CSS_DIR "/") + QLatin1String(file));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        QWidget host;
        host.setStyleSheet(QString::fromUtf8(css.readAll()));
        OCDlgConfig dialog(&g_configuration, &host, Qt::Window | Qt::FramelessWindowHint);
        dialog.show();
        // The checks run inside the callback and are skipped if the two views are not found. The
        // flag, tested after the picker closes, keeps that from passing as success.
        bool looked = false;
        dialogtest::whenTopLevelShows(
            "QFileDialog",
            [&](QWidget *widget) {
                auto *picker = static_cast<QFileDialog *>(widget);
                // Wider than its columns: the header shows beyond its last section.
                picker->resize(1800, 500);
                QApplication::processEvents();
                dialogtest::saveScreenshot(picker, QStringLiteral("folder_dialog_") + QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0));
                // treeView and sidebar are the object names in Qt's own file dialog. A dialog
                // drawn by the platform has no such child widgets.
                auto *list = picker->findChild<QTreeView *>(QStringLiteral("treeView"));
                auto *places = picker->findChild<QListView *>(QStringLiteral("sidebar"));
                if (list && places) {
                    looked = true;
                    const QImage header = list->header()->grab().toImage();
                    int light = 0;
                    // Samples one line across the middle of the header and counts pixels whose
                    // three channels are all above 225. Bright column names add a few, so up to a
                    // twentieth of the width is tolerated: at 1200 pixels, fewer than 60.
                    for (int x = 0; x < header.width(); ++x) {
                        const QColor c = header.pixelColor(x, header.height() / 2);
                        light += c.red() > 225 && c.green() > 225 && c.blue() > 225;
                    }
                    EXPECT_LT(light, header.width() / 20) << "a light block in the header of a dark list";
                    // Each place needs room for its icon and its full text. Spacing between them
                    // is not counted, so this is the least width needed.
                    const int room = places->viewport()->width();
                    for (int row = 0; row < places->model()->rowCount(); ++row) {
                        const QModelIndex index = places->model()->index(row, 0);
                        const QString name = index.data().toString();
                        EXPECT_GE(room, places->fontMetrics().horizontalAdvance(name) + places->iconSize().width())
                            << "\"" << name.toStdString() << "\" cut";
                    }
                }
                // Closes the picker without choosing, after the pictures and measurements are
                // done, so that the click that opened it can return.
                picker->reject();
                return true;
            },
            [&] { child<QPushButton>(&dialog, "pbFilePath")->click(); });
        EXPECT_TRUE(looked);
    }
}

// The folder chooser's column names read whole in every language the
// program ships (Italian's "Dimensione" was cut).
TEST_F(SettingsDialogTest, TheFolderDialogsColumnNamesReadWholeInEveryLanguage)
{
    for (const char *language : {"it", "ja", "ko", "en"}) {
        SCOPED_TRACE(language);
        QTranslator qt;
        // The column names come from Qt's own translations, not the program's. Loading can fail
        // where Qt's files are not installed; the round then goes on with the untranslated names,
        // and the translator is neither installed nor removed.
        const bool translated = qt.load(QStringLiteral("qtbase_") + QLatin1String(language),
                                        QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        if (translated)
            QCoreApplication::installTranslator(&qt);
        QFile css(QStringLiteral(OPLAYER_CSS_DIR "/style_light.css"));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        QWidget host;
        host.setStyleSheet(QString::fromUtf8(css.readAll()));
        OCDlgConfig dialog(&g_configuration, &host, Qt::Window | Qt::FramelessWindowHint);
        dialog.show();
        // As in the test above, this shows that the list was found and its columns were really
        // measured.
        bool looked = false;
        dialogtest::whenTopLevelShows(
            "QFileDialog",
            [&](QWidget *widget) {
                auto *picker = static_cast<QFileDialog *>(widget);
                QApplication::processEvents();
                auto *list = picker->findChild<QTreeView *>(QStringLiteral("treeView"));
                if (list) {
                    looked = true;
                    QHeaderView *header = list->header();
                    for (int i = 0; i < header->count(); ++i) {
                        // A hidden section has size 0 and would fail the width check although
                        // nobody sees it.
                        if (header->isSectionHidden(i))
                            continue;
                        // The model supplies the full name, whereas the header may paint it
                        // shortened. A name 70 pixels wide needs a section of at least 82.
                        const QString name = header->model()->headerData(i, Qt::Horizontal).toString();
                        // The text, the section's padding (6 px a side) and the sort mark.
                        EXPECT_GE(header->sectionSize(i), header->fontMetrics().horizontalAdvance(name) + 12)
                            << "\"" << name.toStdString() << "\" cut";
                    }
                    dialogtest::saveScreenshot(picker, QStringLiteral("folder_dialog_columns_") + QLatin1String(language));
                }
                picker->reject();
                return true;
            },
            [&] { child<QPushButton>(&dialog, "pbFilePath")->click(); });
        EXPECT_TRUE(looked);
        // Taken out under the same condition as it was installed, so the next language starts
        // without it.
        if (translated)
            QCoreApplication::removeTranslator(&qt);
    }
}

} // namespace settings_dialog_test
