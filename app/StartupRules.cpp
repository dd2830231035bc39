/*
 * Maps the edition string, language number, skin number and adapter names to the values start-up
 * uses, mostly by substring tests and small tables. The edition file supplies the code behind the
 * edition string, which then picks product names, first-start defaults and the style sheet.
 * Language numbers are shared by the translation file, the calendar locale and Qt's own texts, so
 * a new language has to be added to each of those tables.
 */
#include "StartupRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include "Configuration.h"
#include "TextCipher.h"
#include "UiHelpers.h"
#include "platform/Platform.h"

void selectEditionNames(const QString &edition)
{
    auto set = [](const char *folder, const char *name, const char *file) {
        g_productFolder = QString::fromLatin1(folder);
        g_productName = QString::fromLatin1(name);
        g_configFileName = QString::fromLatin1(file);
    };
    // The first matching branch wins, so "zv" is tested ahead of the others, and "fel_s" counts
    // only together with "zv". With no match the three globals keep their values.
    if (edition.contains(QLatin1String("zv"))) {
        if (edition.contains(QLatin1String("fel_s")))
            set("tarrickcms", "TarrickCMS", "tarrickcms_config.ini");
        else
            set("y8cms", "Y8CMS", "y8cms_config.ini");
    } else if (edition.contains(QLatin1String("pavix"))) {
        set("pavs", "PAVS", "pavs_config.ini");
    } else if (edition.contains(QLatin1String("tamoro"))) {
        set("tamoro", "TAMORO", "tamoro_config.ini");
    } else if (edition.contains(QLatin1String("yul"))) {
        set("lirm", "LIRM", "lirm_config.ini");
    }
}

void applyFirstStartDefaults(CConfiguration &config, const QString &edition)
{
    // The tests below are independent, not a chain, so an edition holding several words collects
    // the settings of each. For "pro" with "pavix", specHigh goes to true and back to false, while
    // enableeventpopup stays true. Reordering the blocks changes such results.
    auto has = [&edition](const char *word) { return edition.contains(QLatin1String(word)); };
    if (has("pro")) {
        config.specHigh = true;
        config.enableeventpopup = true;
    }
    if (has("standard"))
        config.skin = 3;
    if (has("pavix")) {
        config.specHigh = false;
        config.language = 1;
        config.skin = 2;
        config.screenRatio = 2;
        config.fillTheImage = true;
        config.saveLastLayout = true;
    }
    if (has("kb_marlo")) {
        config.specHigh = false;
        config.language = 1;
        config.saveLastLayout = true;
    }
    if (has("tovaline")) {
        config.showAutoRegistered = true;
        config.language = 1;
    }
    if (has("zv")) {
        config.skipPlay = true;
        config.dateFormat = 1;
        config.language = 0;
        config.freeResize = false;
    }
    if (has("yul"))
        config.skin = 1;
}

// Matches by substring, so "Japanese" is found through "Japan" and gives 4. A name outside the
// table, such as "German", leaves the current language as it is.
int languageFromLocaleName(const QString &languageName, int current)
{
    // Indexes as stored in the settings; 2 (Chinese) is not shipped.
    static const struct {
        const char *name;
        int language;
    } names[] = {{"English", 0}, {"Korean", 1}, {"Italian", 3}, {"Japan", 4}};
    for (const auto &n : names) {
        if (languageName.contains(QLatin1String(n.name)))
            return n.language;
    }
    return current;
}

QString translationFileName(int language)
{
    // The value 2 and numbers out of range fall to English, so there is always a file name to try.
    switch (language) {
    case 1: return QStringLiteral("oplayer_len_ko");
    case 3: return QStringLiteral("oplayer_len_it");
    case 4: return QStringLiteral("oplayer_len_ja");
    default: return QStringLiteral("oplayer_len_en");
    }
}

bool calendarLocale(int language, QLocale *locale)
{
    // 2 was Chinese, which the program does not ship: its texts load in
    // English, and so do its dates.
    static const QLocale::Language languages[] = {QLocale::English, QLocale::Korean,
                                                  QLocale::English, QLocale::Italian,
                                                  QLocale::Japanese};
    // Guards the array index; on false the caller's locale is left untouched.
    if (language < 0 || language > 4)
        return false;
    *locale = QLocale(languages[language], QLocale::AnyCountry);
    return true;
}

QString translationFolder(const QString &appDir, const QString &fileName)
{
    const QString upper = appDir + QStringLiteral("/../res/lang");
    if (QFileInfo::exists(upper + QLatin1Char('/') + fileName + QStringLiteral(".qm")))
        return upper;
    // Returned without checking that the file is there; a missing one shows up as a failed load in
    // installTranslation.
    return appDir + QStringLiteral("/res/lang");
}

bool installTranslation(QTranslator *translator, int language, const QString &appDir)
{
    const QString name = translationFileName(language);
    // Only this result is returned. Whether Qt's own texts were found does not affect it.
    const bool loaded = translator->load(name, translationFolder(appDir, name));
    // Dates and numbers that Qt writes itself (the widgets made from now
    // on, the file dialogs) in the chosen language too.
    QLocale locale;
    if (calendarLocale(language, &locale))
        QLocale::setDefault(locale);
    // Qt does not take ownership, so the translator must live as long as its texts are wanted.
    QCoreApplication::installTranslator(translator);
    installQtTranslation(language);
    return loaded;
}

bool installQtTranslation(int language)
{
    // Qt's own texts (the Yes and No of a question, the file dialogs) follow
    // the chosen language too. One translator, replaced at every switch:
    // Qt's English needs none, and a stale one would keep the old language.
    static QTranslator qtTranslator;
    // Removed before the switch, so that going from Korean to English, which returns early, also
    // drops the Korean texts. On the first call there is nothing to remove and the call has no
    // effect.
    QCoreApplication::removeTranslator(&qtTranslator);
    const char *code = nullptr;
    switch (language) {
    case 1: code = "ko"; break;
    case 3: code = "it"; break;
    case 4: code = "ja"; break;
    default: return false;
    }
    if (!qtTranslator.load(QStringLiteral("qtbase_") + QLatin1String(code),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&qtTranslator);
    return true;
}

QString styleSheetPath(const QString &appDir, const QString &edition, int skin)
{
    // The presence of style.css alone decides the folder for skins 0 to 3; the file finally chosen
    // is not looked for.
    const bool upper = QFileInfo::exists(appDir + QStringLiteral("/../css/style.css"));
    QString file;
    // The edition matters for skin 0 only. For example "zv" without "fel_s" gives style_zv.css,
    // while skin 2 gives style_gray.css for every edition.
    switch (skin) {
    case 0:
        if (edition.contains(QLatin1String("zv")))
            file = edition.contains(QLatin1String("fel_s")) ? QStringLiteral("style_felo_s.css")
                                                            : QStringLiteral("style_zv.css");
        else if (edition.contains(QLatin1String("tamoro")))
            file = QStringLiteral("style_tamoro.css");
        else
            file = QStringLiteral("style.css");
        break;
    case 1: file = QStringLiteral("style_light.css"); break;
    case 2: file = QStringLiteral("style_gray.css"); break;
    case 3: file = QStringLiteral("style_navy.css"); break;
    default:
        return appDir + QStringLiteral("/../css/style.css");
    }
    return appDir + (upper ? QStringLiteral("/../css/") : QStringLiteral("/css/")) + file;
}

QString windowStyleSheet(const QString &styleSheet)
{
    // Without the marker the split yields one piece, the whole sheet, so value(0) covers both
    // cases.
    return styleSheet.split(QStringLiteral("/***Resolution***/")).value(0);
}

int gpuTypeFromAdapterText(const QString &text, int loaded)
{
    static const struct { const char *model; int tier; } tiers[] = {
        {"2080", 5}, {"2070", 4}, {"2060", 2}, {"1080", 4}, {"1070", 3}, {"1060", 2}, {"1050", 1}};
    bool nvidia = false;
    bool ati = false;
    int tier = 0;
    for (const QString &part : text.split(QStringLiteral("\r\r\n"))) {
        const QString lower = part.toLower();
        if (lower.contains(QLatin1String("nvidia")) || lower.contains(QLatin1String("geforce")))
            nvidia = true;
        if (lower.contains(QLatin1String("ati")) || lower.contains(QLatin1String("radeon")))
            ati = true;
        // The break ends the search within one adapter name only. When several names hold a listed
        // model, the last of them sets the tier.
        for (const auto &entry : tiers) {
            if (lower.contains(QLatin1String(entry.model))) {
                tier = entry.tier;
                break;
            }
        }
    }
    if (ati)
        return 10;
    // An adapter with no listed model still gets 1; "GeForce GTX 1060" gets 2.
    if (nvidia)
        return tier == 0 ? 1 : tier;
    return loaded;
}

QString adapterNamesText()
{
    QStringList names;
    for (const std::string &name : platform::graphicsAdapterNames())
        names << QString::fromStdString(name);
    // The separator must stay the same as the one gpuTypeFromAdapterText splits on.
    return names.join(QStringLiteral("\r\r\n"));
}

EditionFileStatus readEditionFile(const QString &path, int *code)
{
    QFile file(path);
    // Tested apart from opening, so a file that exists but cannot be opened is reported as corrupt
    // and not as missing.
    if (!file.exists())
        return EditionFileStatus::Missing;
    // The edition file is a short text; anything large is not one.
    constexpr qint64 maxBytes = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly))
        return EditionFileStatus::Corrupt;
    // Asks for one byte over the limit so that a longer file can be told from one of exactly 65536
    // bytes, without reading all of it.
    const QByteArray content = file.read(maxBytes + 1);
    if (content.size() > maxBytes)
        return EditionFileStatus::Corrupt;
    const QString text = QString::fromUtf8(content);
    if (!isEncryptedText(text))
        return EditionFileStatus::Corrupt;
    QString plain = decryptText(text);
    if (plain.isEmpty())
        return EditionFileStatus::Corrupt;
    // The prefix is optional: both "oem_12" and "12" give 12.
    plain.remove(QStringLiteral("oem_"));
    *code = plain.toInt(nullptr, 10);
    return EditionFileStatus::Ok;
}

int reportEditionFileProblem(EditionFileStatus status)
{
    // The two exit codes let a caller tell the cases apart: 2 for a missing file, 3 for any other
    // failure.
    if (status == EditionFileStatus::Missing) {
        showMessageBox(QStringLiteral("Player Error"),
                       QStringLiteral("The orva.dat file does not exist."), MessageBoxInformation);
        return 2;
    }
    showMessageBox(QStringLiteral("Player"), QStringLiteral("The orva.dat file is corrupted."),
                   MessageBoxInformation);
    return 3;
}
