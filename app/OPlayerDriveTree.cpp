// The drive tree against folders that went away with their storage.

#include "OPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

void OPlayer::driveTreeExpanded(const QModelIndex &index)
{
    if (!driveModel || !index.isValid())
        return;
    const QString path = driveModel->filePath(index);
    if (!QFileInfo(path).isDir()) {
        pruneDriveTree(path);
        return;
    }
    for (int row = 0; row < driveModel->rowCount(index); ++row) {
        const QString child = driveModel->filePath(driveModel->index(row, 0, index));
        if (driveModel->isDir(driveModel->index(row, 0, index)) && !QFileInfo(child).isDir()) {
            rereadDriveTree(path);
            return;
        }
    }
}

void OPlayer::pruneDriveTree(const QString &path)
{
    if (!driveModel || path.isEmpty() || QFileInfo(path).isDir())
        return;
    // Known to the tree: it would show it, and what was under it.
    if (!driveModel->index(path).isValid())
        return;
    QString keep = QDir::cleanPath(QFileInfo(path).absolutePath());
    while (!keep.isEmpty() && !QFileInfo(keep).isDir() && keep != QFileInfo(keep).absolutePath())
        keep = QFileInfo(keep).absolutePath();
    rereadDriveTree(keep);
}

void OPlayer::rereadDriveTree(const QString &keep)
{
    // A new model reads every folder again; the old one keeps what it once
    // read for as long as it is not told otherwise.
    QFileSystemModel *old = driveModel;
    driveModel = new QFileSystemModel(this);
    driveModel->setRootPath(QString());
    driveModel->setFilter(old ? old->filter() : QDir::AllDirs | QDir::NoDot | QDir::NoDotDot);
    if (old)
        driveModel->setNameFilters(old->nameFilters());
    ui.trDriveList->setModel(driveModel);
    for (int column = 1; column < driveModel->columnCount(); ++column)
        ui.trDriveList->hideColumn(column);
    if (old)
        old->deleteLater();
    const QModelIndex at = keep.isEmpty() ? QModelIndex() : driveModel->index(keep);
    if (at.isValid()) {
        ui.trDriveList->expand(at);
        ui.trDriveList->scrollTo(at, QAbstractItemView::EnsureVisible);
        ui.trDriveList->setCurrentIndex(at);
    }
}
