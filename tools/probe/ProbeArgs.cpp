#include "Probe.h"

#include "SideFiles.h"

#include <QDir>
#include <QFileInfo>

namespace probe {

bool parseInt(const QString &text, int &out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

int guessLayout(const QString &path)
{
    QFileInfoList recordings;
    const QFileInfo target(path);
    if (target.isDir()) {
        for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            if (sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ssf")))
                recordings << entry;
    } else {
        recordings << target;
    }
    bool idx = false;
    for (const QFileInfo &r : recordings) {
        if (!sidefiles::findSideFile(r.filePath(), QStringLiteral(".ttx")).isEmpty())
            return 0;
        idx = idx || !sidefiles::findSideFile(r.filePath(), QStringLiteral(".idx")).isEmpty();
    }
    return idx ? 2 : 0;
}

} // namespace probe
