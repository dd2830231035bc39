#pragma once
// The file names of one folder, read once, for side-file look-ups in
// folders of thousands of recordings: the exact name first, else one that
// differs only in case. A look-up per file through a folder listing each
// time would cost a listing per recording.

#include <QHash>
#include <QSet>
#include <QString>

class FolderNames
{
public:
    explicit FolderNames(const QString &folder);

    // No file was listed: none there, or the folder did not answer.
    bool isEmpty() const { return m_exact.isEmpty(); }
    // The name of an existing file matching `name`, or empty.
    QString find(const QString &name) const;
    // The existing side file of a recording's file name with `ext` (".ttx")
    // in place of its last extension, or empty.
    QString sideFile(const QString &recordingName, const QString &ext) const;

private:
    QSet<QString> m_exact;
    QHash<QString, QString> m_folded;
};
