#pragma once
// Everything the program does between making the application object and
// entering its event loop, so that the acceptance tests start the player
// exactly as a user does, in their own process.

#include <QFont>
#include <QString>

#include <memory>

class OPlayer;
class CSelfDump;
class QLockFile;

struct StartedPlayer {
    StartedPlayer();
    ~StartedPlayer();
    StartedPlayer(StartedPlayer &&) noexcept;
    StartedPlayer &operator=(StartedPlayer &&) noexcept;

    // The shown main window; null when start-up was refused (exitCode).
    std::unique_ptr<OPlayer> window;
    // Held while the window lives; a second player places itself beside it.
    std::unique_ptr<QLockFile> instanceLock;
    // The crash handler (process-wide), when asked for.
    std::unique_ptr<CSelfDump> crashHandler;
    int exitCode = 0;
};

// What the application object must be made with: shared OpenGL contexts and
// the OpenGL tiles' surface format; also the process's heap thresholds. Call
// before making it.
void prepareApplicationAttributes();

// The font the program sets for the application and its window.
QFont playerFont();

// Reads the edition file in appDir, prepares the settings of the current
// HOME, installs the language, style sheet and fonts, shows the splash and
// then the main window. Needs the application object and the resources.
// installCrashHandler: the program writes crash dumps; tests keep their own
// crash reports.
StartedPlayer startPlayer(const QString &appDir, bool installCrashHandler);
