#include "ExportFile.h"

#include "IExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>

namespace {

// Enough for any folder a user keeps exports in; bounds the loops.
constexpr int kMaxNames = 100000;
// Free space below this after a failed write: the target is full (a file
// system keeps a few blocks back, and the writer's buffer did not fit).
constexpr qint64 kFullBelow = 1024 * 1024;

const char *reasonText(int reason)
{
    switch (reason) {
    case EXPORT_FAILURE_DISK_FULL: return "the disk is full";
    case EXPORT_FAILURE_NOT_WRITABLE: return "the folder is not writable";
    case EXPORT_FAILURE_GONE: return "the file or its folder is gone";
    case EXPORT_FAILURE_TOO_LARGE: return "the file is too large for the target";
    default: return "write error";
    }
}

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
    // Whether the temporary file was still there tells why; it goes now.
    failureReason = diagnose(0, base, temporary);
    discard();
    return -1;
}

bool ExportFile::beginRun(const char *writerLabel, const std::string &basePath)
{
    label = writerLabel;
    lastIndex = -1;
    kept.clear();
    failureReason = EXPORT_FAILURE_NONE;
    if (create(basePath))
        return true;
    // A folder that is there but takes no new file refuses writing.
    failureReason = diagnose(0, basePath, std::string());
    if (failureReason == EXPORT_FAILURE_WRITE_ERROR)
        failureReason = EXPORT_FAILURE_NOT_WRITABLE;
    qWarning("%s export: cannot create a file in the folder of %s: %s", label, basePath.c_str(),
             reasonText(failureReason));
    return false;
}

void ExportFile::noPicture()
{
    failureReason = EXPORT_FAILURE_NO_PICTURE;
}

int ExportFile::diagnose(int error, const std::string &basePath, const std::string &temporaryPath)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return EXPORT_FAILURE_DISK_FULL;
    case EFBIG:
        return EXPORT_FAILURE_TOO_LARGE;
    case EACCES:
    case EPERM:
    case EROFS:
        return EXPORT_FAILURE_NOT_WRITABLE;
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
        return EXPORT_FAILURE_GONE;
    default:
        break;
    }
    // No telling errno (a rename, or a code FFmpeg kept to itself): the
    // target as it is now says what went wrong.
    const QString folder = QFileInfo(fromUtf8(basePath)).absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return EXPORT_FAILURE_GONE;
    if (!temporaryPath.empty() && !QFileInfo::exists(fromUtf8(temporaryPath)))
        return EXPORT_FAILURE_GONE;
    if (!folderInfo.isWritable())
        return EXPORT_FAILURE_NOT_WRITABLE;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kFullBelow)
        return EXPORT_FAILURE_DISK_FULL;
    return EXPORT_FAILURE_WRITE_ERROR;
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

void ExportFile::fail(const char *what, int error)
{
    // Read before the temporary file goes: whether it was still there tells.
    // A failed commit has already read it.
    if (!temporary.empty() || failureReason == EXPORT_FAILURE_NONE)
        failureReason = diagnose(error, base, temporary);
    qWarning("%s export of %s: %s (%s)", label, base.c_str(), what, reasonText(failureReason));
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
