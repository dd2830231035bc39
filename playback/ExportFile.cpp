#include "ExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace {

// Enough for any folder a user keeps exports in; bounds the loops.
constexpr int kMaxNames = 100000;

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::create(const std::string &basePath)
{
    discard();
    if (basePath.empty())
        return false;
    base = basePath;
    // NewOnly: never reuse a file that another export (or anything else)
    // has made; the permissions follow the umask like any new file.
    for (int n = 0; n < kMaxNames; ++n) {
        const std::string candidate = n == 0 ? base + ".part" : base + "." + std::to_string(n) + ".part";
        QFile file(fromUtf8(candidate));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            temporary = candidate;
            return true;
        }
        if (!file.exists())
            return false; // missing folder or no permission
    }
    return false;
}

int ExportFile::commit(int firstIndex, std::string *finalPath)
{
    if (temporary.empty())
        return -1;
    const QString from = fromUtf8(temporary);
    for (int n = std::max(0, firstIndex); n < kMaxNames; ++n) {
        const std::string target = numberedPath(base, n);
        const QString to = fromUtf8(target);
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            continue;
        // QFile::rename does not replace an existing file, so a name taken
        // since the check above is skipped, not overwritten.
        if (QFile::rename(from, to)) {
            temporary.clear();
            if (finalPath)
                *finalPath = target;
            return n;
        }
        if (!QFileInfo::exists(to))
            break; // the rename itself failed
    }
    discard();
    return -1;
}

bool ExportFile::beginRun(const char *writerLabel, const std::string &basePath)
{
    label = writerLabel;
    lastIndex = -1;
    kept.clear();
    if (create(basePath))
        return true;
    qWarning("%s export: cannot create a file in the folder of %s", label, basePath.c_str());
    return false;
}

bool ExportFile::commitNext()
{
    std::string finalPath;
    const int index = commit(lastIndex + 1, &finalPath);
    if (index < 0)
        return false;
    lastIndex = index;
    kept.push_back(finalPath);
    return true;
}

void ExportFile::discardRun()
{
    discard();
    for (const std::string &path : kept)
        QFile::remove(fromUtf8(path));
    kept.clear();
    lastIndex = -1;
}

void ExportFile::fail(const char *what)
{
    qWarning("%s export of %s: %s", label, base.c_str(), what);
    discard();
}

void ExportFile::discard()
{
    if (!temporary.empty())
        QFile::remove(fromUtf8(temporary));
    temporary.clear();
}

std::string ExportFile::numberedPath(const std::string &basePath, int index)
{
    if (index <= 0)
        return basePath;
    const size_t slash = basePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = basePath.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart)
        dot = basePath.size();
    return basePath.substr(0, dot) + "(" + std::to_string(index) + ")" + basePath.substr(dot);
}
