/*
 * Lists a folder once into an exact set and a case-folded map, which each look-up then asks in
 * that order.
 */
#include "FolderNames.h"

#include "SideFiles.h"

#include <QDir>

FolderNames::FolderNames(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        m_exact.insert(name);
        // Of names that differ only in case, the last in name order is kept.
        m_folded.insert(name.toCaseFolded(), name);
    }
}

QString FolderNames::find(const QString &name) const
{
    if (m_exact.contains(name))
        return name;
    return m_folded.value(name.toCaseFolded());
}

QString FolderNames::sideFile(const QString &recordingName, const QString &ext) const
{
    return find(sidefiles::replaceExtension(recordingName, ext));
}
