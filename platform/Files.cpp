/*
 * Small file-system services on plain system calls, which report failure through an empty string
 * or false. Those that open or create something leave no descriptor behind.
 */
#include "Platform.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
    // treated as cut.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer))
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

static bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createFolderPath(const std::string &path, unsigned mode)
{
    if (path.empty())
        return false;
    // Walk the components from the root so that only the missing ones are made.
    for (size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        // For "/a/b" the parts are "/a" and "/a/b". A part ending in a slash, from a doubled or
        // trailing one, is skipped.
        if (!part.empty() && part.back() != '/'
            && ::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    // mkdir also reports EEXIST for a plain file, so only this check proves a folder.
    return isFolder(path);
}

bool createOwnerOnlyFile(const char *path)
{
    if (!path || !*path)
        return false;
    // O_EXCL: never touch a file that is already there.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace platform
