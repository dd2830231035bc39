/*
 * Keeps the process-wide settings and moves them between the members of one object and an INI
 * file. A table of keys drives this: each entry names a group, a key and the member it belongs to,
 * so the constructor, load and save are walks over the same table. When certain groups end, load
 * and save also rebuild values derived from the raw settings, such as thresholds and number lists.
 * Both finish by publishing the date format, the one setting that other threads read through an
 * atomic copy.
 */
#include "Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include <type_traits>

#include "ConfigurationKeys.h"

// The product names must exist before g_configuration, whose constructor
// builds the APPNAME texts from g_productName: defining them here, above it,
// fixes the order (globals of one file are built top to bottom).
QString g_productFolder = QStringLiteral("orva");
QString g_productName = QStringLiteral("ORVA");
QString g_configFileName = QStringLiteral("orva_config.ini");

CConfiguration g_configuration;

namespace {

const QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Stores a value converted to the member's type.
void assignMember(CConfiguration &config, const SettingKey &key, const QVariant &value)
{
    // The table entry holds a pointer to a member of one of several types, and the lambda is
    // compiled once for each of them. Types not named in a branch are treated as strings, so a
    // member of a new type needs its own branch.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(config.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                config.*member = value.toBool();
            } else if constexpr (std::is_same_v<T, int>) {
                // Text that is not a number becomes 0 here, not the key's default.
                config.*member = value.toInt();
            } else if constexpr (std::is_same_v<T, quint64>) {
                config.*member = value.toULongLong();
            } else if constexpr (std::is_same_v<T, QRect>) {
                config.*member = value.toRect();
            } else {
                // An unquoted value with commas (a hand edit) reads as a list;
                // keep its text instead of losing it.
                if (value.userType() == QMetaType::QStringList)
                    config.*member = value.toStringList().join(QLatin1Char(','));
                else
                    config.*member = value.toString();
            }
        },
        key.member);
}

QVariant memberValue(const CConfiguration &config, const SettingKey &key)
{
    return std::visit([&](auto member) { return QVariant::fromValue(config.*member); },
                      key.member);
}

void readKey(CConfiguration &config, QSettings &settings, const SettingKey &key)
{
    // The default is used only when the key is missing from the file; a key that is present but
    // empty stays empty unless one of the two folder rules below applies.
    assignMember(config, key, settings.value(QLatin1String(key.key), settingLoadDefault(key)));
    if (key.rule != SettingDefault::DocumentsIfEmpty && key.rule != SettingDefault::DesktopIfEmpty)
        return;
    // The two folder rules may only be given to string keys: std::get throws for a member of
    // another type.
    QString &path = config.*std::get<QString CConfiguration::*>(key.member);
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(key.rule == SettingDefault::DocumentsIfEmpty
                                                    ? QStandardPaths::DocumentsLocation
                                                    : QStandardPaths::DesktopLocation);
    }
}

// The file holds passwords of the other programs: the folder we create is the
// owner's only, and the file exists with owner-only rights before anything is
// written into it (the writer keeps the rights of an existing file).
bool prepareSettingsFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    }
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        // NewOnly makes the open fail if something has appeared at this path since the check, so
        // save gives up instead of writing to a file it did not create.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        file.setPermissions(kOwnerOnlyFile);
    }
    return true;
}

// Adds to the list without clearing it, which is left to the callers. Empty parts are skipped and
// parts that are not numbers count as 0: "3,,7" adds 3 and 7, while "3,x" adds 3 and 0.
void appendNumbers(const QString &text, QList<int> &list)
{
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!part.isEmpty())
            list.append(part.toInt(nullptr, 10));
    }
}

} // namespace

CConfiguration::CConfiguration()
{
    // Most members have no initializer of their own, so a new setting needs a table entry or it
    // stays uninitialized.
    for (const SettingKey &key : settingKeys())
        assignMember(*this, key, settingInitialValue(key));
    publishSharedValues();
}

CConfiguration::~CConfiguration() = default;

QString CConfiguration::settingsFilePath()
{
    // Read at every load and save: start-up may change the names, and HOME
    // is whatever it is at that moment.
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/')
           + g_productFolder + QLatin1Char('/') + g_configFileName;
}

void CConfiguration::load()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);

    // Runs once the last key of a group has been read, because these steps need the complete
    // group.
    auto finishGroup = [&](const char *group) {
        if (qstrcmp(group, "APPNAME") == 0) {
            correctSiblingNames();
        } else if (qstrcmp(group, "ANALYSIS") == 0) {
            deriveAnalysisValues();
            parseAiLists();
            parseEventSelectedIndex();
        }
        settings.endGroup();
        // The reset also sets the aiEx members, so it has to wait until their keys are read;
        // otherwise the file's values would overwrite it.
        if (qstrcmp(group, "AI_EX") == 0)
            resetAiSettings(g_aiFeatureEnabled);
    };

    const char *group = nullptr;
    for (const SettingKey &key : settingKeys()) {
        // A new group is noticed only by comparing with the previous key, so the table must keep
        // the keys of a group next to each other. The last group has no successor to end it, hence
        // the extra call after the loop.
        if (!group || qstrcmp(group, key.group) != 0) {
            if (group)
                finishGroup(group);
            group = key.group;
            settings.beginGroup(QLatin1String(group));
        }
        readKey(*this, settings, key);
    }
    if (group)
        finishGroup(group);

    publishSharedValues();
}

// Walks the table like load, but changes members on the way: with the AI feature off, the analysis
// settings are reset before the first ANALYSIS key is written, so the file receives the reset
// values.
bool CConfiguration::save()
{
    const QString path = settingsFilePath();
    if (!prepareSettingsFile(path)) {
        qWarning("Settings not saved: cannot create %s", qUtf8Printable(path));
        // The members keep their new values although nothing was written, so dateTimeText has to
        // follow them here as well.
        publishSharedValues();
        return false;
    }

    QSettings settings(path, QSettings::IniFormat);
    const char *group = nullptr;
    // Dialogs or the reset may have changed the raw settings since the last load, so the derived
    // values are rebuilt here too.
    auto finishGroup = [&](const char *name) {
        settings.endGroup();
        if (qstrcmp(name, "ANALYSIS") == 0) {
            deriveAnalysisValues();
            parseAiLists();
            parseEventSelectedIndex();
        }
    };
    for (const SettingKey &key : settingKeys()) {
        if (!group || qstrcmp(group, key.group) != 0) {
            if (group)
                finishGroup(group);
            group = key.group;
            // Whatever the members hold, the analysis defaults are what gets written.
            if (qstrcmp(group, "ANALYSIS") == 0)
                resetAiSettings(g_aiFeatureEnabled);
            settings.beginGroup(QLatin1String(group));
        }
        settings.setValue(QLatin1String(key.key), memberValue(*this, key));
    }
    if (group)
        finishGroup(group);

    // Forces the write now; without it, status() below could not tell whether writing succeeded.
    settings.sync();
    publishSharedValues();
    // Name the file only: the values include passwords.
    switch (settings.status()) {
    case QSettings::NoError:
        break;
    case QSettings::FormatError: {
        // QSettings wrote what it could parse (lines that are no settings are
        // gone), and its first status sticks: check the write another way.
        qWarning("Settings file %s held lines that are not settings; they were dropped",
                 qUtf8Printable(path));
        const QFileInfo file(path);
        if (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable()) {
            qWarning("Settings not saved: cannot write %s", qUtf8Printable(path));
            return false;
        }
        break;
    }
    default:
        qWarning("Settings not saved: cannot write %s", qUtf8Printable(path));
        return false;
    }
    // A file that existed before this save may carry wider rights, since prepareSettingsFile
    // restricts only a file it creates.
    QFile::setPermissions(path, kOwnerOnlyFile);
    return true;
}

QString CConfiguration::editionString(int code) const
{
    return editionStringForCode(code == -1 ? editionCode : code);
}

// A case-sensitive substring test, so any edition string with "pro" somewhere in it counts.
bool CConfiguration::isProEdition() const
{
    return editionString().contains(QLatin1String("pro"));
}

bool CConfiguration::hasPermission(int mask) const
{
    // With userPermission 5, mask 4 passes, while mask 6 fails because bit 2 is missing. A mask of
    // 0 always passes.
    return (userPermission & mask) == mask;
}

QString CConfiguration::dateTimeText(int date, int time) const
{
    // The digits are split by division: 20240307 gives 2024, 307 / 100 = 3 and 7, and time 90405
    // gives 9, 4 and 5. The result is "2024-03-07 09:04:05", or "03-07-2024 09:04:05" with format
    // 1.
    const int year = date / 10000;
    const int month = (date % 10000) / 100;
    const int day = date % 100;
    const int hours = time / 10000;
    const int minutes = (time % 10000) / 100;
    const int seconds = time % 100;
    const QChar zero(QLatin1Char('0'));
    const QString pattern = QStringLiteral("%1-%2-%3 %4:%5:%6");
    QString text;
    if (m_publishedDateFormat.load(std::memory_order_relaxed) == 1)
        text = pattern.arg(month, 2, 10, zero).arg(day, 2, 10, zero).arg(year, 2, 10, zero);
    else
        text = pattern.arg(year, 2, 10, zero).arg(month, 2, 10, zero).arg(day, 2, 10, zero);
    // Each arg call fills the lowest marker still left. The date has used up %1 to %3, so these
    // three values land in %4 to %6 in both formats.
    return text.arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}

void CConfiguration::parseAiLists()
{
    aiClassNames.clear();
    detectObjIndexList.clear();
    detectMaskingIndexList.clear();
    detectPopupIndexList.clear();
    appendNumbers(detectObjIndex, detectObjIndexList);
    appendNumbers(detectMaskingIndex, detectMaskingIndexList);
    appendNumbers(detectPopupIndex, detectPopupIndexList);

    // The folder comes from the settings file: read only a regular file of
    // bounded size (a FIFO or device there must not block or exhaust us).
    if (!detectAnalysisPath.isEmpty()) {
        const QString path = detectAnalysisPath + QStringLiteral("/ai_data.names");
        const QFileInfo info(path);
        QFile file(path);
        if (info.isFile() && info.size() <= maxClassNamesFileSize && file.open(QIODevice::ReadOnly)) {
            // Asks for one byte more than allowed, so a file that has grown since the size check
            // is noticed and ignored as a whole instead of being cut off.
            const QByteArray data = file.read(maxClassNamesFileSize + 1);
            if (data.size() <= maxClassNamesFileSize)
                aiClassNames = QString::fromUtf8(data).split(QLatin1Char('\n'));
        }
    }

    // A class that no line names keeps its previous position.
    const struct {
        const char *name;
        int CConfiguration::*position;
    } classes[] = {
        {"person", &CConfiguration::personClassIndex},
        {"face", &CConfiguration::faceClassIndex},
        {"front face", &CConfiguration::frontFaceClassIndex},
        {"no mask", &CConfiguration::noMaskClassIndex},
        {"car", &CConfiguration::carClassIndex},
    };
    // A position is the zero-based number of the first line that contains the name. The lines
    // person, face, front face give 0, 1 and 2; the order matters because "front face" also
    // contains "face".
    for (const auto &cls : classes) {
        for (int i = 0; i < aiClassNames.size(); ++i) {
            if (aiClassNames.at(i).contains(QLatin1String(cls.name))) {
                this->*cls.position = i;
                break;
            }
        }
    }
}

// The source string is an EVENT key although load calls this at the end of ANALYSIS, so the EVENT
// group has to be read before that point.
void CConfiguration::parseEventSelectedIndex()
{
    eventSelectedIndexList.clear();
    appendNumbers(eventSelectedIndex, eventSelectedIndexList);
}

// Does nothing while the feature is enabled, which leaves the stored analysis settings as they
// are. Otherwise it overwrites the ANALYSIS and AI_EX members and the class positions.
void CConfiguration::resetAiSettings(bool featureEnabled)
{
    if (featureEnabled)
        return;
    detectOn = false;
    detectOnForce = false;
    detectAll = false;
    detectSelected = false;
    detectPerson = false;
    detectFace = false;
    detectAutoMasking = false;
    motionOn = false;
    motionRect = false;
    detectFixedDecodeSize = false;
    aiExAllDisplayOff = false;
    aiExAllDetectionOn = false;
    aiExAllThreadOff = false;
    detectOnlySelected = true;

    // The program's folder is known only once an application object exists. Without one the path
    // stays empty, and parseAiLists then looks for no class-name file.
    detectAnalysisPath = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QString();
    detectYoloWeights = QStringLiteral("ai_data.weights");
    detectYoloCfg = QStringLiteral("ai_data.cfg");
    detectYoloNames = QStringLiteral("ai_data.names");
    detectObjIndex.clear();
    detectMaskingIndex.clear();
    detectPopupIndex.clear();

    detectFps = 3;
    detectThresh = 4;
    detectThreshValue = 0.2f;
    motionSensitive = 0;
    motionSensitiveValue = 800;
    aiExFixWidth = 320;
    aiExFixHeight = 240;
    aiExMotionDur = 0;
    aiExDetectDur = 0;
    aiExDetectPersonNum = 1;

    // -1 means that no line has been found for the class; parseAiLists replaces it only for
    // classes it finds.
    personClassIndex = -1;
    faceClassIndex = -1;
    frontFaceClassIndex = -1;
    noMaskClassIndex = -1;
    carClassIndex = -1;
}

// Turns the stored step numbers into the values they stand for. A higher detectThresh gives a
// lower threshold, while a higher motionSensitive gives a larger value. Steps out of range are
// accepted: they give 0.2, the same as step 4, and 1200, the same as step 2.
void CConfiguration::deriveAnalysisValues()
{
    switch (detectThresh) {
    case 0: detectThreshValue = 0.8f; break;
    case 1: detectThreshValue = 0.6f; break;
    case 2: detectThreshValue = 0.5f; break;
    case 3: detectThreshValue = 0.3f; break;
    default: detectThreshValue = 0.2f; break;
    }
    switch (motionSensitive) {
    case 0: motionSensitiveValue = 400; break;
    case 1: motionSensitiveValue = 800; break;
    case 2: motionSensitiveValue = 1200; break;
    case 3: motionSensitiveValue = 1600; break;
    case 4: motionSensitiveValue = 2000; break;
    default: motionSensitiveValue = 1200; break;
    }
}

// Renames the sibling programs for editions containing "zv"; other editions keep the names as
// read. Repeating it is harmless: "YPlayer" becomes "Y8Player", which no longer contains
// "YPlayer", so a corrected name that was saved and loaded again stays unchanged.
void CConfiguration::correctSiblingNames()
{
    const QString edition = editionString();
    if (!edition.contains(QLatin1String("zv")))
        return;
    if (edition.contains(QLatin1String("fel_s"))) {
        oplayerName.replace(QLatin1String("TPlayer"), QLatin1String("TarrickPlayer"));
        obackupName.replace(QLatin1String("TBackup"), QLatin1String("TarrickBackup"));
        owatchdogName.replace(QLatin1String("TWatchdog"), QLatin1String("TarrickWatchdog"));
    } else {
        owatchdogName.replace(QLatin1String("YWatchdog"), QLatin1String("Y8Watchdog"));
        oplayerName.replace(QLatin1String("YPlayer"), QLatin1String("Y8Player"));
        oeventName.replace(QLatin1String("YEvent"), QLatin1String("Y8Event"));
        obackupName.replace(QLatin1String("YBackup"), QLatin1String("Y8Backup"));
        ologviewerName.replace(QLatin1String("YLogViewer"), QLatin1String("Y8LogViewer"));
    }
}

void CConfiguration::publishSharedValues()
{
    // Until this runs, a changed dateFormat has no effect on dateTimeText. Relaxed order is enough
    // because the number stands alone and no other data is handed over with it.
    m_publishedDateFormat.store(dateFormat, std::memory_order_relaxed);
}
