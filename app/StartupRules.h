#pragma once
// The rules start-up follows: edition names, first-start defaults, language,
// style sheet, the GPU profile. Plain functions over strings and the settings
// object, so that every row of their tables can be checked without a window.

#include <QLocale>
#include <QString>

class CConfiguration;
class QTranslator;

// Sets g_productFolder, g_productName and g_configFileName from the edition
// string; other editions keep the built-in names.
void selectEditionNames(const QString &edition);

// Writes the edition's first-start settings into `config` (later rows win).
void applyFirstStartDefaults(CConfiguration &config, const QString &edition);

// LANGUAGE chosen by the system language's English name ("Korean", ...);
// `current` when the name names none of the five languages.
int languageFromLocaleName(const QString &languageName, int current);

// Translation file base name of a LANGUAGE value ("oplayer_len_en", ...).
QString translationFileName(int language);
// Calendar locale of a LANGUAGE value; false when the value names none.
bool calendarLocale(int language, QLocale *locale);
// Folder holding `fileName`.qm: "<appDir>/../res/lang" when the file is
// there, else "<appDir>/res/lang".
QString translationFolder(const QString &appDir, const QString &fileName);
// Loads and installs the translation of `language` into `translator`
// (installed also when loading failed, so the newest translator wins), and
// makes the language's locale the default one.
bool installTranslation(QTranslator *translator, int language, const QString &appDir);

// Installs Qt's own translation of the language (its standard buttons and
// dialogs), replacing the one installed before; false for English or when
// Qt's translations are not installed.
bool installQtTranslation(int language);

// Full path of the style-sheet file for the edition and SKIN.
QString styleSheetPath(const QString &appDir, const QString &edition, int skin);
// The part of a style sheet the main window gets: the text before the line
// "/***Resolution***/", or all of it.
QString windowStyleSheet(const QString &styleSheet);

// GPU_TYPE from adapter names separated by "\r\r\n": 10 when an ATI/Radeon
// adapter shows, else the NVIDIA tier (1 at least) when an NVIDIA adapter
// shows, else `loaded`.
int gpuTypeFromAdapterText(const QString &text, int loaded);
// The adapter names of this machine in that form.
QString adapterNamesText();

// Result of reading the edition file.
enum class EditionFileStatus { Ok, Missing, Corrupt };
// Reads "orva.dat" at `path`; on Ok `*code` is the edition code.
EditionFileStatus readEditionFile(const QString &path, int *code);
// Shows the message of a failed edition file (an OK box) and returns the
// program's exit status for it (non-zero).
int reportEditionFileProblem(EditionFileStatus status);
