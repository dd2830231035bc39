// Every translatable text of the program, as lupdate finds it in the
// sources today, has a non-empty finished translation in each language file,
// and the built translations load.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include "TestSupport.h"

#include "Configuration.h"
#include "OCDlgAbout.h"
#include "OCDlgAviConvertor.h"
#include "OCDlgCaptureMasking.h"
#include "OCDlgClose.h"

#include <QApplication>
#include <QRegularExpression>
#include <memory>

namespace translations_test {

namespace {

// Checks the language files at two stages: the .ts texts as they stand in the source tree, and the
// built files as QTranslator loads them. For the first, readTs flattens a .ts file into a table
// keyed by context and source text; one test walks the keys of a fresh lupdate scan and looks each
// up in the language tables, another walks each language table for a single term. For the second,
// translations are asked for directly and then through the titles of dialogs constructed while the
// translator is installed.
struct Entry {
    QString translation;
    bool finished = true;
};
// "context|source" -> translation.
using TsTable = QHash<QString, Entry>;

// Sets error only on failure and never clears it, so pass an empty string and test it before using
// the table: after a parse error the table holds just the entries read up to that point.
TsTable readTs(const QString &path, QString *error)
{
    TsTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return table;
    }
    QXmlStreamReader xml(&file);
    // These outlive one round of the loop because a context's name comes once, ahead of its
    // messages, and each source comes ahead of its translation.
    QString context, source;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // A finished translation carries no type attribute, so any value here, such as
            // "unfinished" or "vanished", counts as not finished.
            entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            // Expects plain text: a child element, such as a plural form, raises a reader error,
            // which ends the loop and is reported below.
            entry.translation = xml.readElementText();
            // The key looks like "OPlayer|Add Tab". Messages that differ only in their
            // disambiguating comment share a key, and the last one read wins.
            table.insert(context + QLatin1Char('|') + source, entry);
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return table;
}

} // namespace

TEST(Translations, EveryTextOfTheSourcesIsTranslatedInEachLanguage)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    const QString src = testsupport::sourceDir();
    // The output goes to a new file, so lupdate has no older entries to merge and the keys are
    // just what the scan found.
    const testsupport::ProcessResult scan = testsupport::runProcess(
        QStringLiteral("lupdate"),
        {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
         src + QStringLiteral("/app"), src + QStringLiteral("/tiles"), src + QStringLiteral("/common"),
         src + QStringLiteral("/frame"), src + QStringLiteral("/timeline"), QStringLiteral("-ts"), fresh});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.toStdString();
    QString error;
    const TsTable texts = readTs(fresh, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A scan that found little or nothing would otherwise let the loops below pass without
    // checking much.
    ASSERT_GT(texts.size(), 150); // the window, the dialogs and the tiles

    for (const char *language : {"en", "ko", "it", "ja"}) {
        const QString path = src + QStringLiteral("/app/lang/oplayer_len_%1.ts").arg(QLatin1String(language));
        const TsTable ours = readTs(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Walks the scanned texts, not the language file, so leftover entries in the language file
        // do no harm.
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const auto found = ours.find(it.key());
            // Must stop the test here, since the next lines dereference found.
            ASSERT_NE(found, ours.end()) << language << ": no entry for " << it.key().toStdString();
            EXPECT_TRUE(found->finished) << language << ": " << it.key().toStdString();
            EXPECT_FALSE(found->translation.isEmpty()) << language << ": " << it.key().toStdString();
        }
    }
}

// A language names the time table with one term everywhere: the build
// button and the messages about it (Italian said "tabella oraria" on the
// button and "tabella dei tempi" in the cancel message).
TEST(Translations, EachLanguageNamesTheTimeTableWithOneTerm)
{
    const struct {
        const char *language;
        const char *term;  // a pattern
    } terms[] = {{"it", "tabell[ae] orari[ae]"}, {"ja", "タイムテーブル"}, {"ko", "시간 테이블"}};
    const QRegularExpression namesTheTable(QStringLiteral("time ?tables?"), QRegularExpression::CaseInsensitiveOption);
    for (const auto &t : terms) {
        SCOPED_TRACE(t.language);
        QString error;
        const TsTable table = readTs(testsupport::sourceDir()
                                         + QStringLiteral("/app/lang/oplayer_len_%1.ts").arg(QLatin1String(t.language)),
                                     &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QRegularExpression term(QString::fromUtf8(t.term), QRegularExpression::CaseInsensitiveOption);
        int named = 0;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // Takes everything after the first bar, so a source with a bar of its own stays whole:
            // "C|a|b" gives "a|b".
            const QString source = it.key().section(QLatin1Char('|'), 1);
            if (!namesTheTable.match(source).hasMatch())
                continue;
            ++named;
            EXPECT_TRUE(term.match(it->translation).hasMatch())
                << source.toStdString() << " -> " << it->translation.toStdString();
        }
        // Keeps the test from passing because no source matched the pattern.
        EXPECT_GE(named, 5);
    }
}

TEST(Translations, BuiltFilesLoadAndTranslate)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/res/lang");
    struct Case {
        const char *file, *expected;
    };
    const Case cases[] = {{"oplayer_len_en", "Add Tab"},
                          {"oplayer_len_ko", "탭 추가"},
                          {"oplayer_len_it", "Aggiungi scheda"},
                          {"oplayer_len_ja", "タブを追加"}};
    for (const Case &c : cases) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QLatin1String(c.file), folder)) << c.file;
        // The translator is asked directly without being installed; a missing entry gives a null
        // string and fails the comparison.
        EXPECT_EQ(translator.translate("OPlayer", "Add Tab"), QString::fromUtf8(c.expected)) << c.file;
    }
}

// In a window list the dialogs go by their own names in the chosen
// language, not by the form's "Dialog".
TEST(Translations, DialogsAreNamedInTheChosenLanguage)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/res/lang");
    struct Case {
        const char *file, *converter, *about, *masking;
    };
    const Case cases[] = {{"oplayer_len_en", "AVI Convertor", "About", "Capture Masking"},
                          {"oplayer_len_it", "Convertitore AVI", "Informazioni", "Mascheratura cattura"},
                          {"oplayer_len_ja", "AVI 変換", "バージョン情報", "キャプチャ マスキング"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QLatin1String(c.file), folder));
        // Has to come before the dialogs are constructed, as each is a temporary whose title is
        // read at once.
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(OCDlgAviConvertor().windowTitle(), QString::fromUtf8(c.converter));
        EXPECT_EQ(OCDlgAbout().windowTitle(), QString::fromUtf8(c.about));
        EXPECT_EQ(OCDlgCaptureMasking().windowTitle(), QString::fromUtf8(c.masking));
        EXPECT_EQ(OCDlgClose(&g_configuration).windowTitle(), g_productName);
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace translations_test
