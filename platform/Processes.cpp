/*
 * Finds processes by executable file name through Linux's /proc. findProcessIds walks the
 * directory, keeps the entries whose names are all digits and compares what processFileName
 * returns for them with the wanted name. The window search has no result here: it returns 0
 * whatever it is given.
 */
#include "Platform.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace platform {

// File name of a process's executable: the target of /proc/<pid>/exe where
// we may read it, else the kernel's short name (cut to 15 bytes by Linux).
static std::string processFileName(const std::string &pidText)
{
    const std::string base = "/proc/" + pidText;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink((base + "/exe").c_str(), buffer, sizeof buffer);
    // readlink writes no terminator and cuts silently, so a full buffer may hold a truncated path
    // and is not used.
    if (length > 0 && length < static_cast<ssize_t>(sizeof buffer)) {
        std::string path(buffer, static_cast<size_t>(length));
        // Linux appends this to the target once the file is unlinked, as when a running program is
        // replaced; uncut, the name would not match.
        static const std::string deleted = " (deleted)";
        if (path.size() > deleted.size()
            && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return path.substr(path.rfind('/') + 1);
    }
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::vector<int> findProcessIds(const std::string &name)
{
    std::vector<int> ids;
    if (name.empty())
        return ids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return ids;
    while (const dirent *entry = ::readdir(proc)) {
        const std::string pidText = entry->d_name;
        if (pidText.empty() || !std::all_of(pidText.begin(), pidText.end(),
                                             [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const int pid = std::atoi(pidText.c_str());
        // A process that ends during the scan gives an empty name, which cannot equal the
        // non-empty one asked for.
        if (pid > 0 && processFileName(pidText) == name)
            ids.push_back(pid);
    }
    ::closedir(proc);
    std::sort(ids.begin(), ids.end());
    return ids;
}

WindowHandle findTopLevelWindow(int, const std::string &)
{
    return 0;
}

} // namespace platform
