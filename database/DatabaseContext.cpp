/*
 * Supplies the folders and settings from which database paths are built: an override while one is
 * set, otherwise defaults collected anew on each call. One mutex guards the override, and callers
 * get their own copy.
 */
#include "DatabaseContext.h"

#include "common/Configuration.h"

#include <QStandardPaths>

#include <mutex>
#include <optional>

namespace {

std::mutex g_contextMutex;
std::optional<DatabaseContext> g_override; // guarded by g_contextMutex

DatabaseContext defaultContext()
{
    DatabaseContext context;
    context.homeFolder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    // Start-up sets the product names and the edition code once, before any
    // database is opened.
    context.productFolder = g_productFolder;
    context.initialAdminPassword = qEnvironmentVariable(kInitialAdminPasswordVariable);
    context.editionCode = g_configuration.editionCode;
    return context;
}

} // namespace

DatabaseContext databaseContext()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // The copy is made while the lock is held, so another thread cannot replace the override
    // halfway.
    return g_override ? *g_override : defaultContext();
}

void setDatabaseContext(const DatabaseContext &context)
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    g_override = context;
}

void resetDatabaseContext()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    g_override.reset();
}

QString productFolderPath()
{
    // A single copy keeps both folder names from the same context.
    const DatabaseContext context = databaseContext();
    return context.homeFolder + QLatin1Char('/') + context.productFolder;
}

// Home "/home/u" and product "P" give "/home/u/P/P.db".
QString mainDatabasePath()
{
    const DatabaseContext context = databaseContext();
    return context.homeFolder + QLatin1Char('/') + context.productFolder + QLatin1Char('/')
           + context.productFolder + QStringLiteral(".db");
}
