// The player's entry point: edition, settings, language, style sheet, the
// main window, the splash and the event loop.

#include <QApplication>
#include <QSurfaceFormat>
#include <QFont>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

#include "Configuration.h"
#include "OCDlgLogin.h"
#include "OPGLWidget.h"
#include "OPlayer.h"
#include "SelfDump.h"
#include "Startup.h"
#include "StartupRules.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

int main(int argc, char **argv)
{
    qSetMessagePattern(QStringLiteral("%{file}::%{function}(%{line}): %{message}"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    // The OpenGL tiles draw their bands with compatibility-profile calls.
    QSurfaceFormat::setDefaultFormat(OPGLWidget::surfaceFormat());
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif

    const QString appDir = QCoreApplication::applicationDirPath();
    int editionCode = 0;
    const EditionFileStatus status = readEditionFile(appDir + QStringLiteral("/orva.dat"), &editionCode);
    if (status != EditionFileStatus::Ok)
        return reportEditionFileProblem(status);
    g_configuration.editionCode = editionCode;
    const QString edition = g_configuration.editionString();

    prepareSettings(edition);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    QApplication::setFont(font);

    const QByteArray dumpFolder =
        (QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/')
         + g_productFolder + QStringLiteral("/dump"))
            .toLocal8Bit();
    CSelfDump selfDump(dumpFolder.constData(), nullptr, 0, 0x100000, nullptr, nullptr);

    applySystemLanguage(QLocale::languageToString(QLocale().language()));

    // Never deleted: a later language switch installs another one on top.
    auto *translator = new QTranslator;
    installTranslation(translator, g_configuration.language, appDir);

    const QString windowSheet = loadStyleSheet(appDir, edition);

    auto window = std::make_unique<OPlayer>(nullptr);
    window->setFont(font);
    window->setStyleSheet(windowSheet);

    {
        OCDlgLogin splash(nullptr, Qt::FramelessWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        splash.showAsSplash();
    }

    QLockFile instanceLock(instanceLockPath());
    if (!acquireInstanceLock(&instanceLock))
        placeSecondInstance(window.get(), g_configuration.preOrvaRect);

    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    window->show();

    g_configuration.load();
    g_configuration.preOrvaRect = window->geometry();
    g_configuration.save();

    const int result = app.exec();
    window.reset();
    return result;
}
