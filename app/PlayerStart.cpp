/*
 * Brings the player up in a fixed order: edition file, settings, font, optional crash handler,
 * language, style sheet, main window, splash, instance lock. The steps share g_configuration, so a
 * later one relies on what an earlier one stored there. An edition file that cannot be read ends
 * the start before the settings are prepared, with an exit code and no window.
 */
#include "PlayerStart.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTranslator>

#include "Configuration.h"
#include "HeapThresholds.h"
#include "OCDlgLogin.h"
#include "OPGLWidget.h"
#include "OPlayer.h"
#include "SelfDump.h"
#include "Startup.h"
#include "StartupRules.h"

// Defaulted here and not in the header, because deleting through the unique_ptr members needs the
// complete types that only this file includes.
StartedPlayer::StartedPlayer() = default;
StartedPlayer::~StartedPlayer() = default;
StartedPlayer::StartedPlayer(StartedPlayer &&) noexcept = default;
StartedPlayer &StartedPlayer::operator=(StartedPlayer &&) noexcept = default;

void prepareApplicationAttributes()
{
    fixHeapThresholds();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    // The OpenGL tiles draw their bands with compatibility-profile calls.
    QSurfaceFormat::setDefaultFormat(OPGLWidget::surfaceFormat());
}

QFont playerFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

StartedPlayer startPlayer(const QString &appDir, bool installCrashHandler)
{
    StartedPlayer started;
    int editionCode = 0;
    const EditionFileStatus status = readEditionFile(appDir + QStringLiteral("/orva.dat"), &editionCode);
    if (status != EditionFileStatus::Ok) {
        started.exitCode = reportEditionFileProblem(status);
        return started;
    }
    g_configuration.editionCode = editionCode;
    const QString edition = g_configuration.editionString();

    // Must come before the dump folder is built: selecting the edition's names may change
    // g_productFolder.
    prepareSettings(edition);

    const QFont font = playerFont();
    QApplication::setFont(font);

    if (installCrashHandler) {
        const QByteArray dumpFolder =
            (QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/')
             + g_productFolder + QStringLiteral("/dump"))
                .toLocal8Bit();
        started.crashHandler =
            std::make_unique<CSelfDump>(dumpFolder.constData(), nullptr, 0, 0x100000, nullptr, nullptr);
    }

    // Has to run before finishFirstStart, after which it does nothing, and before
    // installTranslation, which reads the language chosen here.
    applySystemLanguage(QLocale::languageToString(QLocale().language()));

    // Never deleted: a later language switch installs another one on top.
    auto *translator = new QTranslator;
    installTranslation(translator, g_configuration.language, appDir);

    const QString windowSheet = loadStyleSheet(appDir, edition);

    started.window = std::make_unique<OPlayer>(nullptr);
    // The window made the last first-start step (the GPU profile).
    finishFirstStart();
    OPlayer *window = started.window.get();
    window->setFont(font);
    window->setStyleSheet(windowSheet);

    {
        OCDlgLogin splash(nullptr, Qt::FramelessWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        splash.showAsSplash();
    }

    // Failing to get the lock does not stop the start; it only shifts this window off the stored
    // rectangle.
    started.instanceLock = std::make_unique<QLockFile>(instanceLockPath());
    if (!acquireInstanceLock(started.instanceLock.get()))
        placeSecondInstance(window, g_configuration.preOrvaRect);

    // Changing window flags hides a widget, so show comes after.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    window->show();

    g_configuration.load();
    // Overwritten only now, since placeSecondInstance needed the previous player's rectangle.
    g_configuration.preOrvaRect = window->geometry();
    g_configuration.save();
    return started;
}
