#include "ProcessWindow.h"

platform::WindowHandle findProcessWindow(const QString &processName, const QString &title)
{
    // Names with quotes were never valid process names; refusing them keeps
    // the search from being steered by the caller's text.
    if (processName.isEmpty() || processName.contains(QLatin1Char('\''))
        || processName.contains(QLatin1Char('"')))
        return 0;
    // Window titles are compared byte for byte, at most 255 bytes of UTF-8.
    const std::string wantedTitle = title.toUtf8().left(255).toStdString();
    for (const int pid : platform::findProcessIds(processName.toStdString()))
        if (const platform::WindowHandle window = platform::findTopLevelWindow(pid, wantedTitle))
            return window;
    return 0;
}
