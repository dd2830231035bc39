#pragma once
// What the database managers need to know about the installation, in one
// place: start-up fills it from the settings, tests fill it with their own.

#include <QString>

struct DatabaseContext {
    // The user's home folder (Qt's home location by default).
    QString homeFolder;
    // Lower-case product folder of the running edition (g_productFolder).
    QString productFolder;
    // Initial password of the administrator row of a new main database, as
    // the installation configures it (by default the environment variable
    // below). Empty when the installation sets none.
    QString initialAdminPassword;
    // Edition number (g_configuration.editionCode); -1 makes the main
    // database manager read the edition file beside the executable.
    int editionCode = -1;
};

// Where an installation puts the initial administrator password.
constexpr const char *kInitialAdminPasswordVariable = "OPLAYER_INITIAL_ADMIN_PASSWORD";

// The context set last, else the running program's: Qt's home folder,
// g_productFolder, the password variable above and g_configuration's
// edition code.
DatabaseContext databaseContext();
void setDatabaseContext(const DatabaseContext &context);
void resetDatabaseContext();

// <home>/<product>/<product>.db
QString mainDatabasePath();
// <home>/<product>: the base of the log and metadata folders.
QString productFolderPath();
