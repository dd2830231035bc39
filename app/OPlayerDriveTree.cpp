// The drive tree against folders that went away with their storage.

#include "OPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

#include <memory>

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
        keepInView(keep);
    }
}

void OPlayer::keepInView(const QString &keep)
{
    // The new model lists the folders above `keep` a while later and sorts
    // each listing later still, every time moving it down: it is brought back
    // into view at each, until the folder just above it is listed and
    // sorted, or the user has chosen another folder.
    struct Watch {
        QStringList above;
        QMetaObject::Connection loaded, sorted;
    };
    auto watch = std::make_shared<Watch>();
    for (QFileInfo info(keep); !info.isRoot();) {
        info = QFileInfo(info.absolutePath());
        watch->above << QDir::cleanPath(info.absoluteFilePath());
    }
    if (watch->above.isEmpty())
        return;
    QFileSystemModel *model = driveModel;
    const auto bring = [this, model, keep, watch](bool done) {
        const QModelIndex at = model->index(keep);
        if (!at.isValid() || ui.trDriveList->model() != model || ui.trDriveList->currentIndex() != at)
            done = true;
        else
            ui.trDriveList->scrollTo(at, QAbstractItemView::PositionAtCenter);
        if (done) {
            disconnect(watch->loaded);
            disconnect(watch->sorted);
        }
    };
    watch->loaded = connect(model, &QFileSystemModel::directoryLoaded, this, [watch, bring](const QString &path) {
        if (watch->above.removeAll(QDir::cleanPath(path)) > 0)
            bring(false);
    });
    watch->sorted = connect(model, &QAbstractItemModel::layoutChanged, this,
                            [watch, bring] { bring(watch->above.isEmpty()); });
}
