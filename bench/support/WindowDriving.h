// Driving the real main window as a user does, for the window benchmarks:
// the event loop run while waiting, a double-click as a mouse sends it, and
// a folder listed from the drive tree.
#pragma once

#include "OCDisplayFrame.h"
#include "OPlayer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace benchwindow {

inline void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// `stepMs`: how often the condition is asked; a timing wants it short, a
// CPU measure long enough not to be its own load.
inline bool waitUntil(const std::function<bool()> &done, int ms, int stepMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        runEvents(stepMs);
    }
    return true;
}

inline void doubleClick(QWidget *widget, const QPoint &at)
{
    // As a mouse sends it: a click, then the second press as a double-click.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

inline OCDisplayFrame *currentPage(OPlayer *window)
{
    return qobject_cast<OCDisplayFrame *>(window->form()->twDisplay->currentWidget());
}

// The folder double-clicked in the drive tree, until its `rows` recordings
// are listed with their time tables.
inline bool listFolder(OPlayer *window, const QString &folder, int rows, int stepMs)
{
    Ui_OPlayer *ui = window->form();
    auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
    if (!model)
        return false;
    const QModelIndex index = model->index(folder);
    if (!index.isValid())
        return false;
    ui->trDriveList->setCurrentIndex(index);
    QTreeView *tree = ui->trDriveList;
    // The tree loads folders as it goes: until the row is on screen.
    if (!waitUntil([&] {
            tree->scrollTo(index);
            const QRect row = tree->visualRect(index);
            return row.isValid() && tree->viewport()->rect().contains(row.center()) && tree->indexAt(row.center()) == index;
        }, 10000, stepMs))
        return false;
    doubleClick(tree->viewport(), tree->visualRect(index).center());
    return waitUntil([&] {
        return ui->trFileList->topLevelItemCount() == rows && ui->pbCreateInxFile->isEnabled()
            && !ui->pbCancelInxFile->isEnabled();
    }, 60000, stepMs);
}

} // namespace benchwindow
