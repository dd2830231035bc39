/*
 * Turns the constructor's arguments into one settings record and passes it to the platform layer,
 * which installs the crash reporter. The executable's path is read once and supplies the fallback
 * for both the prefix and the folder. The object keeps no state; only the size limit outlives a
 * construction, in a file-wide variable.
 */
#include "SelfDump.h"

#include "platform/Platform.h"

#include <QtDebug>
#include <string>

namespace {

constexpr int kKeepSizeLimit = 0x100000;
constexpr size_t kPrefixMax = 259;
constexpr size_t kFolderMax = 1023;
const char kVersionText[] = "1.1.4.74";

int g_sizeLimit = kKeepSizeLimit; // limit in force, kept across constructions

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutText(std::string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut would split a
    // character, so it moves back: with limit 259 and a two-byte character in bytes 258 and 259,
    // the text ends at 258 bytes.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

std::string defaultPrefix(const std::string &executable)
{
    const size_t slash = executable.rfind('/');
    if (executable.empty() || slash == std::string::npos)
        return "UnKnown";
    std::string name = executable.substr(slash + 1);
    // "/opt/player.bin.1" gives "player"; a name that starts with a dot leaves nothing and becomes
    // "UnKnown".
    name = name.substr(0, name.find('.'));
    return name.empty() ? "UnKnown" : cutText(name, kPrefixMax);
}

} // namespace

CSelfDump::CSelfDump(const char *dumpFolder, const char *prefix, int mode, int sizeLimit,
                     VetoCallback callback, void *callbackArgument)
{
    const std::string executable = platform::executablePath();

    platform::CrashReportSettings settings;
    settings.prefix = prefix && *prefix ? cutText(prefix, kPrefixMax) : defaultPrefix(executable);
    // The prefix is part of a file name: it must not lead into another folder.
    for (char &c : settings.prefix)
        if (c == '/')
            c = '_';

    if (sizeLimit != kKeepSizeLimit)
        g_sizeLimit = sizeLimit;

    if (dumpFolder && *dumpFolder) {
        settings.dumpFolder = dumpFolder;
    } else {
        const size_t slash = executable.rfind('/');
        if (slash == std::string::npos) {
            qWarning("Crash dumps are off: the executable's path cannot be read");
            return;
        }
        settings.dumpFolder = executable.substr(0, slash) + "/dump";
    }
    // A shortened path would name some other folder.
    if (settings.dumpFolder.size() > kFolderMax) {
        qWarning("Crash dumps are off: the dump folder path is longer than %d bytes",
                 static_cast<int>(kFolderMax));
        return;
    }
    // A failure here only warns; the reporter is still installed with this folder.
    if (!platform::createFolderPath(settings.dumpFolder, 0700))
        qWarning("Cannot create the dump folder %s", settings.dumpFolder.c_str());

    settings.versionText = kVersionText;
    settings.modulePath = executable;
    settings.mode = mode;
    settings.sizeLimit = g_sizeLimit;
    settings.veto = callback;
    settings.vetoArgument = callbackArgument;
    if (!platform::installCrashReporter(settings))
        qWarning("Cannot install the crash handler");
}

CSelfDump::~CSelfDump() = default;
