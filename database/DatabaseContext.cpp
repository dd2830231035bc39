#include "DatabaseContext.h"

#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex g_contextMutex;

DatabaseContext &storedContext()
{
    static DatabaseContext context = [] {
        DatabaseContext c;
        c.homeFolder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        c.productFolder = QStringLiteral("orva");
        return c;
    }();
    return context;
}

} // namespace

DatabaseContext databaseContext()
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    return storedContext();
}

void setDatabaseContext(const DatabaseContext &context)
{
    std::lock_guard<std::mutex> lock(g_contextMutex);
    storedContext() = context;
}

QString productFolderPath()
{
    const DatabaseContext context = databaseContext();
    return context.homeFolder + QLatin1Char('/') + context.productFolder;
}

QString mainDatabasePath()
{
    const DatabaseContext context = databaseContext();
    return context.homeFolder + QLatin1Char('/') + context.productFolder + QLatin1Char('/')
           + context.productFolder + QStringLiteral(".db");
}
