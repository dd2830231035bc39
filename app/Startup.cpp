/*
 * Carries out the start-up steps that read or change g_configuration, and those that tell a second
 * running player from the first. Steps that change a setting load first and save afterwards. The
 * first-start flag links them: prepareSettings and applySystemLanguage act on it until
 * finishFirstStart sets it, so that call has to come last.
 */
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <unistd.h>

#include "Configuration.h"
#include "StartupRules.h"
#include "UiHelpers.h"

bool firstStartPending()
{
    return g_configuration.firstLogin && !g_configuration.oplayerFirstStartDone;
}

void finishFirstStart()
{
    g_configuration.load();
    if (!firstStartPending())
        return;
    g_configuration.oplayerFirstStartDone = true;
    g_configuration.save();
}

void prepareSettings(const QString &edition)
{
    // Comes before the load because it sets g_configFileName for the edition.
    selectEditionNames(edition);
    g_configuration.load();
    g_configuration.load();
    if (firstStartPending())
        applyFirstStartDefaults(g_configuration, edition);
    g_configuration.save();
    g_configuration.save();
}

void applySystemLanguage(const QString &systemLanguageName)
{
    if (!firstStartPending())
        return;
    g_configuration.load();
    g_configuration.language = languageFromLocaleName(systemLanguageName, g_configuration.language);
    g_configuration.save();
}

QString loadStyleSheet(const QString &appDir, const QString &edition)
{
    g_configuration.load();
    QFile file(styleSheetPath(appDir, edition, g_configuration.skin));
    // If the file cannot be opened, the sheet already in the settings stays in use.
    if (file.open(QIODevice::ReadOnly))
        g_configuration.styleSheet = QString::fromUtf8(file.readAll());
    g_configuration.save();
    return windowStyleSheet(g_configuration.styleSheet);
}

QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/oplayer-%1.lock").arg(::getuid());
}

bool acquireInstanceLock(QLockFile *lock)
{
    // Zero turns off expiry by age, so a long-running player keeps its lock; QLockFile still
    // detects a dead owner.
    lock->setStaleLockTime(0);
    return lock->tryLock(0);
}

void placeSecondInstance(QWidget *window, const QRect &stored)
{
    // An empty rectangle means there is no earlier position to step away from.
    if (stored.width() == 0 && stored.height() == 0)
        return;
    // Stored at (100, 50), the window goes to (130, 80) and keeps its own size.
    const QRect target(stored.x() + 30, stored.y() + 30, window->width(), window->height());
    if (isRectOnScreen(target)) {
        window->move(target.topLeft());
        return;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(0, 0), window->size());
        centred.moveCenter(screen->availableGeometry().center());
        window->move(centred.topLeft());
    }
}
