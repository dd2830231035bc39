// The player's entry point: edition, settings, language, style sheet, the
// main window, the splash and the event loop.

#include <QApplication>

#include "OPlayer.h"
#include "PlayerStart.h"
#include "TableMender.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

int main(int argc, char **argv)
{
    qSetMessagePattern(QStringLiteral("%{file}::%{function}(%{line}): %{message}"));
    prepareApplicationAttributes();
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif

    StartedPlayer player = startPlayer(QCoreApplication::applicationDirPath(), true);
    if (!player.window)
        return player.exitCode;

    const int result = app.exec();
    player.window.reset();
    // A table being written is finished, nothing more is begun.
    TableMender::instance().shutdown();
    return result;
}
