/*
 * Builds side-file names from path strings alone; only findSideFile looks at the disk, and
 * sideFileForWriting falls back to the built name when it finds nothing.
 */
#include "SideFiles.h"

#include <QDir>
#include <QFileInfo>

namespace sidefiles {
namespace {

// Index just past the last separator of either kind; without one, lastIndexOf gives -1 and the
// name starts at 0.
int nameStart(const QString &path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash + 1;
}

} // namespace

bool hasExtension(const QString &path, const QString &ext)
{
    const int start = nameStart(path);
    const QStringRef name = path.midRef(start);
    // The size test refuses a name that is nothing but the extension, such as ".ssf".
    return name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive);
}

QString replaceExtension(const QString &path, const QString &ext)
{
    const int start = nameStart(path);
    // In "a.b/rec" the dot is at 1 and start is 4, so the folder's dot is passed over and ext
    // appended.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot at the start of the name (".hidden") is not an extension.
    if (dot > start)
        return path.left(dot) + ext;
    return path + ext;
}

QString findSideFile(const QString &recordingPath, const QString &ext)
{
    const QString exact = replaceExtension(recordingPath, ext);
    const QFileInfo exactInfo(exact);
    if (exactInfo.isFile())
        return exact;

    const QString wanted = exactInfo.fileName();
    const int start = nameStart(exact);
    QDir dir(start > 0 ? exact.left(start) : QStringLiteral("."));
    // Sorted, so that among names differing only in case the pick does not hang on the folder's
    // own order.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return exact.left(start) + name;
    }
    return QString();
}

QString sideFileForWriting(const QString &recordingPath, const QString &ext)
{
    const QString found = findSideFile(recordingPath, ext);
    return found.isEmpty() ? replaceExtension(recordingPath, ext) : found;
}

} // namespace sidefiles
