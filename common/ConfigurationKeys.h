#pragma once
// The key table of the settings file: one row per key, in the order in which
// load and save handle groups and keys. Load and save are one loop over it.

#include <QRect>
#include <QString>
#include <QVariant>

#include <variant>
#include <vector>

#include "Configuration.h"

// How a key's default is formed when the file lacks the key.
enum class SettingDefault {
    Fixed,             // SettingKey::value as it stands
    ProductName,       // g_productName followed by the text in value
    ProductInitial,    // first character of g_productName followed by the text in value
    DocumentsIfEmpty,  // read with an empty default; empty becomes the Documents folder
    DesktopIfEmpty,    // read with an empty default; empty becomes the Desktop folder
    ApplicationDir,    // the application's folder
    InstallationValue, // environment variable named in value, else empty
};

using SettingMember = std::variant<bool CConfiguration::*, int CConfiguration::*,
                                   QString CConfiguration::*, QRect CConfiguration::*,
                                   quint64 CConfiguration::*>;

struct SettingKey {
    const char *group;
    const char *key;
    const char *memberName;  // spelled as in the class, for checks of the table
    SettingMember member;
    SettingDefault rule;
    QVariant value;    // fixed default, suffix of the product name, or variable name
    QVariant initial;  // constructor value where it differs from the load default
};

const std::vector<SettingKey> &settingKeys();

// Default handed to QSettings::value when loading, built at the time of the call.
QVariant settingLoadDefault(const SettingKey &key);

// Value the constructor gives the member before any load.
QVariant settingInitialValue(const SettingKey &key);

// Environment variables through which an installation configures the
// event-database credentials (in the text cipher's form).
constexpr const char *kEventDbUserVariable = "OPLAYER_MYSQL_EVENT_USER";
constexpr const char *kEventDbPasswordVariable = "OPLAYER_MYSQL_EVENT_PASSWORD";
