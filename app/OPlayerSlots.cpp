// Slots of the main window: the folder tree and recording list with the
// time-table building, the playback bar, the calendar and go-to panel, the
// time-table menu, messages and the wait dialog. The few with an empty body
// do nothing on purpose (their signals are never sent, or they answer for
// devices the player never opens).

#include "OPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "CTimeoutMsg.h"
#include "Configuration.h"
#include "DateHelpers.h"
#include "EngineReasons.h"
#include "FileListRows.h"
#include "FolderNames.h"
#include "OCDlgAbout.h"
#include "ScaleText.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "PlaybackIcons.h"
#include "ReadFileThread.h"
#include "RecordFormat.h"
#include "SideFiles.h"
#include "SourceRecords.h"

// ---- Folder tree, recording list and time tables ----------------------------

void OPlayer::slotFolderListClicked(QModelIndex index)
{
    if (!driveModel || !index.isValid())
        return;
    const QString path = driveModel->fileInfo(index).absoluteFilePath();
    if (!QFileInfo(path).isDir()) {
        pruneDriveTree(path);
        return;
    }
    indexFolder = path;
    currentFolder = path;
    const QString format = ui.cbFileFormat->currentText().toLower();
    QStringList filters;
    if (format.contains(QLatin1String("ttx")) || format.contains(QLatin1String("idx"))
        || format.contains(QLatin1String("ssf")))
        filters << QStringLiteral("*.ssf");
    emit signalFillFileList(path, filters);
}

void OPlayer::slotFillFileList(QString _path, QStringList _filters)
{
    if (!fileListWorker || fileListWorker->folder != _path)
        tablesSentToBuild.clear();
    rebuildingRecordings.clear();
    listingKeptAs.clear();
    stopFileList();

    while (ui.trFileList->topLevelItemCount() > 0)
        delete ui.trFileList->takeTopLevelItem(ui.trFileList->topLevelItemCount() - 1);
    ui.progTTX->setMaximum(1);
    ui.progTTX->setValue(0);
    resetCalendarFormats();
    unreadableItems.clear();
    damagedTables.clear();
    damagedRecordings.clear();
    problemRecordings.clear();
    notBuiltItems.clear();

    fileListWorker = new ReadFileThread;
    fileListThread = new QThread;
    fileListWorker->moveToThread(fileListThread);
    connect(fileListThread, &QThread::started, fileListWorker, &ReadFileThread::slotCheckBackupFile);
    connect(fileListWorker, &ReadFileThread::signalEndCheckFile, this, &OPlayer::slotEndCheckBackupFile);
    connect(fileListWorker, &ReadFileThread::signalEndOfReadFileList, this, &OPlayer::slotEndReadInxFile);
    connect(fileListWorker, &ReadFileThread::signalAddItem, this, &OPlayer::slotAddFileItem);
    connect(fileListWorker, &ReadFileThread::signalUnreadableItem, this, &OPlayer::slotUnreadableItem);
    connect(fileListWorker, &ReadFileThread::signalTableError, this, &OPlayer::slotTableError);
    connect(fileListWorker, &ReadFileThread::signalTableRemade, this,
            [this](QString recording, QString keptAs) {
                listingKeptAs.insert(recording, keptAs);
                slotTableReplaced(recording);
            });
    connect(fileListWorker, &ReadFileThread::signalTableNotBuilt, this, &OPlayer::slotTableNotBuilt);
    connect(fileListWorker, &ReadFileThread::signalChannelOutOfRange, this, &OPlayer::slotChannelOutOfRange);
    connect(fileListWorker, &ReadFileThread::signalFolderUnreadable, this, &OPlayer::slotFolderUnreadable);

    goneFolder.clear();
    listedFilters = _filters;
    watchListedFolder(_path);
    fileListWorker->folder = _path;
    // Right after a cancelled build its folder is listed without asking
    // for another.
    if (pendingNotBuiltFolder == _path)
        fileListWorker->notBuilt = pendingNotBuilt;
    pendingNotBuilt.clear();
    pendingNotBuiltFolder.clear();
    if (!_filters.isEmpty())
        fileListWorker->nameFilter = _filters.first();
    fileListWorker->mode = ui.cbFileFormat->currentText().toLower().contains(QLatin1String("idx")) ? 2 : 0;
    fileListThread->start();
}

void OPlayer::watchListedFolder(const QString &path)
{
    if (!listedFolderWatcher) {
        listedFolderWatcher = new QFileSystemWatcher(this);
        connect(listedFolderWatcher, &QFileSystemWatcher::directoryChanged, this,
                &OPlayer::listedFolderChanged);
    }
    const QStringList watched = listedFolderWatcher->directories();
    if (!watched.isEmpty())
        listedFolderWatcher->removePaths(watched);
    listedFolder = path;
    // The folder itself tells when it is deleted; its parent when it is
    // moved or renamed.
    QStringList paths{path};
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && QFileInfo(parent).isDir())
        paths << parent;
    listedFolderWatcher->addPaths(paths);
}

void OPlayer::listedFolderChanged(const QString &)
{
    if (listedFolder.isEmpty() && !goneFolder.isEmpty() && QFileInfo(goneFolder).isDir()) {
        const QString back = goneFolder;
        goneFolder.clear();
        emit signalFillFileList(back, listedFilters);
        return;
    }
    if (listedFolder.isEmpty())
        return;
    if (QFileInfo(listedFolder).isDir()) {
        // Files come and go (the builder writes tables): one look for
        // recordings gone, not one for every change.
        if (!goneRowsTimer.isActive())
            goneRowsTimer.start();
        return;
    }
    listedFolderGone();
}

void OPlayer::dropRowsOfGoneRecordings()
{
    if (listedFolder.isEmpty())
        return;
    const FolderNames names(listedFolder);
    if (names.isEmpty())
        return;
    // A row's recording as opening it finds it: the .ssf beside its .ttx
    // or .idx, by exact name, else without regard to case.
    const auto gone = [&names](const QString &sideFile) {
        return names.sideFile(sideFile, QStringLiteral(".ssf")).isEmpty();
    };
    for (int i = ui.trFileList->topLevelItemCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem *row = ui.trFileList->topLevelItem(i);
        if (!gone(row->data(1, Qt::UserRole).toString()))
            continue;
        // The chosen row going must not choose its neighbour for the user.
        if (row->isSelected() || ui.trFileList->currentItem() == row)
            ui.trFileList->selectionModel()->clear();
        delete ui.trFileList->takeTopLevelItem(i);
    }
}

void OPlayer::listedFolderGone()
{
    const QString gone = listedFolder;
    listedFolder.clear();
    if (listedFolderWatcher && !listedFolderWatcher->directories().isEmpty())
        listedFolderWatcher->removePaths(listedFolderWatcher->directories());
    // Its parent tells when it is back.
    const QString parent = QFileInfo(gone).absolutePath();
    if (listedFolderWatcher && parent != gone && QFileInfo(parent).isDir()) {
        goneFolder = gone;
        listedFolderWatcher->addPath(parent);
    }
    // A build over the folder has nothing left to build.
    if (indexThread && backupPack.folder() == gone)
        backupPack.cancel();
    pruneDriveTree(gone);
    stopFileList();
    while (ui.trFileList->topLevelItemCount() > 0)
        delete ui.trFileList->takeTopLevelItem(ui.trFileList->topLevelItemCount() - 1);
    ui.progTTX->setMaximum(1);
    ui.progTTX->setValue(0);
    resetCalendarFormats();
    unreadableItems.clear();
    damagedTables.clear();
    damagedRecordings.clear();
    rebuildingRecordings.clear();
    listingKeptAs.clear();
    problemRecordings.clear();
    notBuiltItems.clear();
    emit signalLoadingDialogClose();
    const QString folder = QDir::toNativeSeparators(gone);
    raiseMessage([] { return tr("Player"); }, [folder] { return tr("The folder %1 is no longer there.").arg(folder); },
                 5);
}

void OPlayer::stopFileList()
{
    if (fileListWorker)
        fileListWorker->stop = 1;
    if (fileListThread) {
        fileListThread->quit();
        fileListThread->wait();
        delete fileListThread;
        fileListThread = nullptr;
    }
    delete fileListWorker;
    fileListWorker = nullptr;
}

void OPlayer::slotAddFileItem(QString _fileName, QString _filePath, int _channels, bool _protected)
{
    // The scanner's arguments: label, side file name, date, protected flag.
    // Two reports of one label (in any case) on one day give one row.
    if (filelist::findRowByLabel(ui.trFileList, _fileName, _channels))
        return;
    QTreeWidgetItem *row = filelist::makeRow(_fileName, _filePath, _channels, _protected);
    if (!row)
        return;
    ui.trFileList->addTopLevelItem(row);
    ui.trFileList->update();
}

void OPlayer::slotUnreadableItem(QString _fileName, QString _reason)
{
    problemRecordings << _fileName;
    unreadableItems << qMakePair(_fileName, _reason);
}

void OPlayer::slotTableError(QString _fileName, QString _tableName, QString _reason)
{
    damagedTables << _tableName;
    damagedRecordings << _fileName;
    problemRecordings << _fileName;
    unreadableItems << qMakePair(_fileName, _reason);
}

void OPlayer::slotTableNotBuilt(QString _fileName)
{
    problemRecordings << _fileName;
    notBuiltItems << _fileName;
}

void OPlayer::slotChannelOutOfRange(QString _fileName, int _channel)
{
    problemRecordings << _fileName;
    // In the engine's words, translated with its other reasons where shown.
    unreadableItems << qMakePair(_fileName,
                                 QStringLiteral("channel %1 in the recording header, beyond the %2 channels the player shows")
                                     .arg(_channel + 1)
                                     .arg(recformat::CHANNEL_COUNT));
}

void OPlayer::slotFolderUnreadable(QString _folder)
{
    const QString folder = QDir::toNativeSeparators(_folder);
    raiseMessage([] { return tr("Player"); },
                 [folder] { return tr("The folder %1 cannot be read: you have no permission to read it.").arg(folder); },
                 10);
}

void OPlayer::slotEndCheckBackupFile(int _fileCount)
{
    if (_fileCount <= 0)
        return;
    ui.progTTX->setMaximum(_fileCount * kTableProgressSteps);
    ui.progTTX->setValue(0);
    slotCreateInxFile(true);
}

void OPlayer::slotEndReadInxFile()
{
    reportListingProblems();
}

void OPlayer::reportListingProblems()
{
    // A damaged table is made again by the builder; one it already tried
    // is reported instead, so a table that cannot be mended is not rebuilt
    // after every listing.
    bool build = false;
    for (int i = 0; i < damagedTables.size(); ++i) {
        if (!tablesSentToBuild.contains(damagedTables[i])) {
            tablesSentToBuild << damagedTables[i];
            rebuildingRecordings << damagedRecordings[i];
            build = true;
        }
    }
    damagedTables.clear();
    damagedRecordings.clear();
    if (build && !indexThread && fileListWorker) {
        unreadableItems.clear();
        problemRecordings.clear();
        notBuiltItems.clear();
        indexFolder = fileListWorker->folder;
        ui.progTTX->setMaximum(kTableProgressSteps);
        ui.progTTX->setValue(0);
        slotCreateInxFile(true);
        return;
    }
    // One message for the listing: the tables the build made again (those
    // that still fail are among the problems) and what cannot be played.
    QList<QPair<QString, QString>> rebuilt;
    QStringList rebuiltNames;
    for (const QString &recording : qAsConst(rebuildingRecordings))
        if (!problemRecordings.contains(recording) && !rebuiltNames.contains(recording)) {
            rebuiltNames << recording;
            rebuilt.append({recording, listingKeptAs.value(recording)});
        }
    rebuildingRecordings.clear();
    listingKeptAs.clear();
    problemRecordings.clear();
    const QStringList notBuilt = notBuiltItems;
    const QList<QPair<QString, QString>> unreadable = unreadableItems;
    unreadableItems.clear();
    notBuiltItems.clear();
    if (rebuilt.isEmpty() && notBuilt.isEmpty() && unreadable.isEmpty())
        return;
    // Made from the names and the engine's reasons, so that a language
    // switch while it shows writes it again.
    const auto message = [rebuilt, notBuilt, unreadable] {
        QStringList parts;
        if (!rebuilt.isEmpty())
            parts << tablesMadeAgainText(rebuilt);
        if (!notBuilt.isEmpty())
            parts << tr("The build was cancelled: these recordings have no time table yet:") + QLatin1Char('\n')
                         + notBuilt.join(QLatin1Char('\n'));
        if (!unreadable.isEmpty()) {
            QStringList lines;
            for (const auto &item : unreadable)
                lines << QStringLiteral("%1: %2").arg(item.first, engineReasonText(item.second));
            parts << tr("These recordings cannot be played:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        }
        return parts.join(QStringLiteral("\n\n"));
    };
    raiseMessage([] { return tr("Player"); }, message, 10);
}

QString OPlayer::tablesMadeAgainText(const QList<QPair<QString, QString>> &made, bool forSession)
{
    // The kind from the kept name ("x.idx.bad", "x.rdx.bad2") or the side
    // file's own: each named in the words the listing uses for it.
    enum Kind { TimeTable, IndexFile, RecordingMap, Kinds };
    const auto kindOf = [](const QString &keptAs) {
        const QString name = keptAs.toLower();
        const int bad = name.lastIndexOf(QStringLiteral(".bad"));
        const QString side = bad < 0 ? name : name.left(bad);
        if (side.endsWith(QStringLiteral(".idx")))
            return IndexFile;
        if (side.endsWith(QStringLiteral(".rdx")))
            return RecordingMap;
        return TimeTable;
    };
    QStringList names[Kinds];
    for (const auto &m : made)
        if (!names[kindOf(m.second)].contains(m.first))
            names[kindOf(m.second)] << m.first;
    const QString heads[Kinds] = {
        forSession ? tr("The damaged time tables of these recordings cannot be written: they are corrected for "
                        "this session only:")
                   : tr("The damaged time tables of these recordings were made again:"),
        forSession ? tr("The damaged index files of these recordings cannot be written: they are corrected for "
                        "this session only:")
                   : tr("The damaged index files of these recordings were made again:"),
        forSession ? tr("The damaged recording maps of these days cannot be written: they are corrected for this "
                        "session only:")
                   : tr("The damaged recording maps of these days were made again:"),
    };
    QStringList parts;
    for (int kind = 0; kind < Kinds; ++kind)
        if (!names[kind].isEmpty())
            parts << heads[kind] + QLatin1Char('\n') + names[kind].join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}

void OPlayer::tableMended(const QString &recording, const QString &keptAs, bool forSession)
{
    const QPair<QString, QString> made(recording, keptAs);
    QList<QPair<QString, QString>> &list = forSession ? correctedRecordings : mendedRecordings;
    if (!list.contains(made))
        list << made;
    // The first one starts the wait; those that come meanwhile join it.
    if (!mendedTimer.isActive())
        mendedTimer.start();
}

void OPlayer::reportMendedTables()
{
    const QList<QPair<QString, QString>> names = mendedRecordings;
    const QList<QPair<QString, QString>> corrected = correctedRecordings;
    mendedRecordings.clear();
    correctedRecordings.clear();
    if (names.isEmpty() && corrected.isEmpty())
        return;
    raiseMessage([] { return tr("Player"); },
                 [names, corrected] {
                     QStringList parts;
                     if (!names.isEmpty())
                         parts << tablesMadeAgainText(names);
                     if (!corrected.isEmpty())
                         parts << tablesMadeAgainText(corrected, true);
                     return parts.join(QStringLiteral("\n\n"));
                 },
                 10);
}

void OPlayer::raiseMessage(const std::function<QString()> &title, const std::function<QString()> &message,
                           int durationSec, const QString &functionName)
{
    const QString text = message();
    emit signalAutoCloseMessage(title(), text, durationSec, functionName);
    if (msgBox)
        msgBox->remakeOnLanguageChange(text, title, message);
}

void OPlayer::slotCreateInxFile(bool _autoFind)
{
    ui.cbFileFormat->setCurrentIndex(0);
    const QString format = ui.cbFileFormat->currentText().toLower();
    const int fileType = format.contains(QLatin1String("idx")) ? 2 : format.contains(QLatin1String("ttx")) ? 1 : 0;
    if (indexThread)
        return;
    backupPack.setIndexJob(indexFolder, fileType, this);
    if (!startIndexJob(_autoFind))
        return;
    ui.pbCreateInxFile->setEnabled(false);
    ui.pbCancelInxFile->setEnabled(true);
}

void OPlayer::slotCreateInxFile() { slotCreateInxFile(false); }

void OPlayer::slotConvertCreateInxFile(QString _filePath)
{
    if (indexThread)
        return;
    backupPack.setIndexJob(_filePath, 1, this);
    startIndexJob(false);
}

bool OPlayer::startIndexJob(bool autoFind)
{
    indexAutoFind = autoFind;
    indexDone = false;
    try {
        indexThread = std::make_unique<std::thread>(&OPlayer::runIndexCreation, this);
    } catch (const std::system_error &) {
        indexThread.reset();
        raiseMessage([] { return tr("Player"); }, [] { return tr("The time tables cannot be built now."); }, 5);
        return false;
    }
    return true;
}

void OPlayer::runIndexCreation()
{
    // Builds on this thread, reports progress through the pack (queued to
    // the window) and touches no widget.
    backupPack.start();
    backupPack.destroy();
    indexDone = true;
    emit signalFinishedInxFile();
}

void OPlayer::slotProgressTTX(int)
{
    ui.progTTX->setValue((ui.progTTX->value() / kTableProgressSteps + 1) * kTableProgressSteps);
}

void OPlayer::slotTableReplaced(QString _recording)
{
    // A build of the missing tables also mends the damaged ones it meets:
    // the listing's message names them as for those it sent to be mended.
    if (!rebuildingRecordings.contains(_recording))
        rebuildingRecordings << _recording;
}

void OPlayer::slotProgressTTXScan(int _permille)
{
    // Within the recording at hand; its end is told by slotProgressTTX.
    const int part = qBound(0, _permille * kTableProgressSteps / 1000, kTableProgressSteps - 1);
    ui.progTTX->setValue(ui.progTTX->value() / kTableProgressSteps * kTableProgressSteps + part);
}

void OPlayer::slotCancelInxFile()
{
    if (!indexThread)
        return;
    if (!indexDone) {
        // The button: the builder stops before its next recording or
        // within its scan; the end report comes back here and joins.
        backupPack.cancel();
        ui.pbCancelInxFile->setEnabled(false);
        return;
    }
    if (indexThread->joinable())
        indexThread->join();
    indexThread.reset();
    ui.pbCreateInxFile->setEnabled(true);
    ui.pbCancelInxFile->setEnabled(false);
    // A cancelled build's bar would stand part way for good.
    if (backupPack.wasCancelled()) {
        ui.progTTX->setMaximum(1);
        ui.progTTX->setValue(0);
    }
    afterIndexCreation(indexAutoFind);
}

void OPlayer::afterIndexCreation(bool autoFind)
{
    const QStringList notReached = backupPack.notReached();
    if (!autoFind) {
        pendingNotBuilt = notReached;
        pendingNotBuiltFolder = backupPack.folder();
        slotFolderListClicked(ui.trDriveList->currentIndex());
        emit signalConvertTTXFileFinished();
        return;
    }
    if (!fileListWorker)
        return;
    if (fileListWorker->folder != backupPack.folder()) {
        // Another folder was chosen while building: list it from the start,
        // which asks for its own build when it needs one.
        QStringList filters;
        filters << fileListWorker->nameFilter;
        emit signalFillFileList(fileListWorker->folder, filters);
        return;
    }
    // The scanner lists inside its own thread.
    if (ui.cbFileFormat->currentText().toLower().contains(QLatin1String("idx")))
        QMetaObject::invokeMethod(fileListWorker, "slotReadFileFromIdx", Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(fileListWorker, "slotReadFileAfterBuild", Qt::QueuedConnection,
                                  Q_ARG(QStringList, notReached));
}

void OPlayer::slotFileFormatSelected(int _index)
{
    if (_index == 0)
        ui.pbCreateInxFile->setEnabled(true);
}

void OPlayer::slotSSFPasswordClick(bool _checked)
{
    ui.leSSFPassword->setEnabled(_checked);
}

void OPlayer::slotFileChannelSelectClicked()
{
    const bool multi = sender() == ui.pbFileMultiChannel;
    ui.pbFileOneChannel->setChecked(!multi);
    ui.pbFileMultiChannel->setChecked(multi);
    openAllChannels = multi;
}

void OPlayer::slotFileListClicked(QModelIndex)
{
    const QList<QTreeWidgetItem *> selected = ui.trFileList->selectedItems();
    if (selected.isEmpty())
        return;
    if (selected.first()->data(2, Qt::UserRole).toBool() && !ui.pbSSFPassword->isChecked()) {
        emit signalLoadingDialogClose();
        raiseMessage([] { return tr("Player"); },
                     [] { return tr("It is an encrypted file. Please enter your password."); }, 3);
    }
}

void OPlayer::slotDriveRefreshClicked()
{
    ui.trDriveList->setModel(nullptr);
    if (driveModel)
        driveModel->deleteLater();
    driveModel = new QFileSystemModel(this);
    driveModel->setRootPath(QString());
    driveModel->setFilter(QDir::AllDirs | QDir::NoDot | QDir::NoDotDot);
    ui.trDriveList->setModel(driveModel);
    for (int column = 1; column < driveModel->columnCount(); ++column)
        ui.trDriveList->hideColumn(column);
}

void OPlayer::slotDriveListContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CONTEXT_MENU"));
    actDriveRefresh->setText(tr("Refresh"));
    actDriveRefresh->setEnabled(true);
    menu.addAction(actDriveRefresh);
    menu.exec(ui.trDriveList->mapToGlobal(pos));
}

void OPlayer::slotFileListDbClicked(QModelIndex)
{
    const QList<QTreeWidgetItem *> selected = ui.trFileList->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem *row = selected.first();
    const QString tableName = row->data(1, Qt::UserRole).toString();
    const bool idx = ui.cbFileFormat->currentText().toLower().contains(QLatin1String("idx"));
    const QString kind = idx ? QStringLiteral("idx") : QStringLiteral("ssf");
    const int channelCount =
        idx ? filelist::countChannelsFromIdx(currentFolder) : filelist::countChannelsFromTtx(currentFolder);

    if (row->data(2, Qt::UserRole).toBool() && !ui.pbSSFPassword->isChecked()) {
        emit signalLoadingDialogClose();
        raiseMessage([] { return tr("Player"); },
                     [] { return tr("It is an encrypted file. Please enter your password."); }, 3);
        return;
    }

    // The recording beside its table, found as the side-file rules say (the
    // name keeps its case); an .idx listing hands on the .idx itself.
    const QString tablePath = currentFolder + QLatin1Char('/') + tableName;
    QString path = tablePath;
    if (!idx) {
        path = sidefiles::findSideFile(tablePath, QStringLiteral(".ssf"));
        if (path.isEmpty())
            path = sidefiles::replaceExtension(tablePath, QStringLiteral(".ssf"));
    }
    if (!QFileInfo(path).isFile()) {
        // Moved or deleted since it was listed.
        if (!currentFolder.isEmpty() && currentFolder == listedFolder && !QFileInfo(currentFolder).isDir()) {
            listedFolderGone();
            return;
        }
        emit signalLoadingDialogClose();
        const QString gone = QDir::toNativeSeparators(path);
        raiseMessage([] { return tr("Player"); }, [gone] { return tr("The recording %1 is no longer there.").arg(gone); },
                     5);
        return;
    }
    const QDateTime start = filelist::rowStart(row);
    const int channel = row->data(0, filelist::ChannelRole).toInt();
    const QString password = ui.pbSSFPassword->isChecked() ? ui.leSSFPassword->text() : QString();
    const bool oneChannel = ui.pbFileOneChannel->isChecked();

    if (filePage && filePage->hasPage()) {
        bool empty = false;
        if (!openedFolder.isEmpty() && openedFolder != currentFolder) {
            empty = true;
        } else if (filePage->widgetCount() > 1) {
            empty = !openAllChannels;
        } else if (openAllChannels) {
            empty = true;
        } else {
            int selectedChannel = -1;
            if (!filePage->getSelectedChannel(selectedChannel))
                selectedChannel = -1;
            empty = selectedChannel != channel;
        }
        if (empty)
            slotCloseAllCurrentPage();
        openedFolder = currentFolder;
        emit signalLoadingDialogOpen();
        if (oneChannel)
            filePage->openFileChannel(1, QPoint(-1, -1), path, start, channel, password, kind);
        else
            filePage->openFileCameras(1, QPoint(-1, -1), currentFolder, start, channelCount, password, kind);
        // The page selected the new tile: the timeline and calendar follow,
        // also while the bottom bar is hidden, so that it shows the
        // recording once opened.
        afterSelectionTimer.start(300);
        // The page closes the wait dialog once every tile is there: a long
        // open shows its progress meanwhile.
        return;
    }
    emit signalLoadingDialogClose();
}

// ---- Playback bar and position tick ------------------------------------------

namespace {
// Times normal speed of each speed index; 7 is pause, below it reverse play.
const int kSpeedTimes[] = {-64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};
const int kMaxSpeedIndex = 14;
// Pixels of the speed slider's handle: the form's slider is 24 high.
const int kSpeedHandleSize = 20;
const int kDefaultSpeedIndex = 7;

// Hover picture of the play/pause button, relative to ":/ORVA/".
QString playHoverImage(bool pause)
{
    const QString edition = g_configuration.editionString();
    const QString name = pause ? QStringLiteral("bt_pause_p_32") : QStringLiteral("bt_play_p_32");
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral("images/tamoro/btn_play/%1.png").arg(name);
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral("images/felo_s/btn_play/%1.png").arg(name);
    if (g_configuration.skin == 2)
        return QStringLiteral("images/gray/btn_play/%1.png").arg(name);
    if (g_configuration.skin == 1 || g_configuration.skin == 3)
        return QStringLiteral("images/light/btn_play/%1.png").arg(name);
    if (g_configuration.iconsize == 1)
        return QStringLiteral("images_2x/btn_play/%1_2x.png").arg(name);
    return QStringLiteral("images/btn_play/%1.png").arg(name);
}

QString playButtonStyle(bool pause)
{
    const QString kind = pause ? QStringLiteral("pause") : QStringLiteral("play");
    return QStringLiteral(
               "QPushButton{background:transparent;qproperty-icon: url();background-image: "
               "url(%3bt_%1_nor_32.png);background-repeat: no-repeat;"
               "background-position: center;}QPushButton:hover{background:transparent;"
               "background-image: url(:/ORVA/%2);background-repeat: no-repeat;background-position: "
               "center;}QPushButton:pressed{background:transparent;border-image: "
               "url(:/ORVA/images/btn_play/bt_%1_press_32.png);}")
        .arg(kind, playHoverImage(pause), playbackNormalFolder(g_configuration.skin));
}

// The picture time of the page: the first of its answers that succeeds.
// The picture on screen comes first: at fast speeds the channel's clock runs
// seconds ahead of it.
bool pageTime(OCDisplayFrame *page, QDateTime &t)
{
    return page->getCurrentFrameTime(t) || page->getCurrentChannelTime(t)
        || page->getCurrentPlayTime(t);
}
} // namespace

void OPlayer::setSpeedSliderQuietly(int index)
{
    disconnect(ui.hsPBSpeed, SIGNAL(valueChanged(int)), this, SLOT(slotPBChangeSpeed(int)));
    ui.hsPBSpeed->setValue(index);
    connect(ui.hsPBSpeed, SIGNAL(valueChanged(int)), this, SLOT(slotPBChangeSpeed(int)));
}

void OPlayer::refreshPlaybackControls()
{
    if (!currentFrame) {
        lastSiteKind = 4;
        return;
    }
    QPushButton *const buttons[] = {ui.pbPBFirst, ui.pbPBLast, ui.pbPBRW,
                                    ui.pbPBBackFrame, ui.pbPBForwordFrame, ui.pbPBFW};
    const int kind = currentFrame->getSelectedSiteKind();
    if (kind == 0) {
        setSpeedSliderQuietly(kDefaultSpeedIndex);
        if (lastSiteKind == 0)
            return;
        for (QPushButton *button : buttons)
            button->setEnabled(false);
        ui.hsPBSpeed->setEnabled(false);
        ui.pbPBPauseContinue->setToolTip(tr("Play"));
        ui.pbPBPauseContinue->setStyleSheet(playButtonStyle(false));
        const QString text = QStringLiteral("x%1").arg(0);
        ui.hsPBSpeed->setToolTip(text);
        ui.labelSpeed->setText(text);
        // Greyed as the skin greys what cannot be used.
        ui.labelSpeed->setEnabled(false);
        lastSiteKind = 0;
        return;
    }
    int index = 0;
    if ((kind != 1 && kind != 2) || !currentFrame->getPlaySpeed(index) || index < 0
        || index > kMaxSpeedIndex)
        return;
    ui.hsPBSpeed->setEnabled(true);
    setSpeedSliderQuietly(index);
    // A faster speed is followed from the next tick on, not a slow tick later.
    if (oneSecTimer.isActive() && oneSecTimer.interval() > positionTickInterval())
        oneSecTimer.start(positionTickInterval());
    const QString text = QStringLiteral("x%1").arg(kSpeedTimes[index]);
    ui.hsPBSpeed->setToolTip(text);
    ui.labelSpeed->setText(text);
    ui.labelSpeed->setEnabled(true);
    const bool paused = currentFrame->isSelectedSitePaused();
    // Given its look only when it changes: this runs every second, and a
    // restyle repaints the window (on OpenGL tiles every tile's frame).
    QPushButton *play = ui.pbPBPauseContinue;
    const QIcon &icon = paused ? playIcon : pauseIcon;
    if (play->icon().cacheKey() != icon.cacheKey())
        play->setIcon(icon);
    play->setToolTip(paused ? tr("Play") : tr("Pause"));
    const QString style = playButtonStyle(!paused);
    if (play->styleSheet() != style)
        play->setStyleSheet(style);
    if (kind != lastSiteKind) {
        for (QPushButton *button : buttons)
            button->setEnabled(true);
        lastSiteKind = kind;
    }
}

void OPlayer::slotOneSecTimer()
{
    oneSecTimer.stop();
    showPosition();
    // The controls change with the selection, not with the picture.
    if (!controlsRefreshed.isValid() || controlsRefreshed.elapsed() >= 900) {
        refreshPlaybackControls();
        controlsRefreshed.start();
    }
    oneSecTimer.start(positionTickInterval());
}

void OPlayer::showPosition()
{
    // A recording's time, never the computer's clock: with no picture or
    // seek time (a recording refused, nothing open) the start of the
    // recording the timeline shows, else none.
    QDateTime t;
    if (!currentFrame || !(pageTime(currentFrame, t) || currentFrame->getCurrentSeekTime(t))) {
        QDateTime end;
        if (!ui.timetableView->recordSpan(t, end))
            t = QDateTime();
    }
    // An invalid time would keep the cursor at the last page's time.
    if (t.isValid())
        ui.wgTimeTable->setPlayTime(t);
    else
        ui.wgTimeTable->clearPlayTime();
    const QTime time = t.time();
    ui.lbTime->setText(!t.isValid() ? QString()
                                    : QStringLiteral("%1:%2:%3")
                                          .arg(time.hour(), 2, 10, QLatin1Char('0'))
                                          .arg(time.minute(), 2, 10, QLatin1Char('0'))
                                          .arg(time.second(), 2, 10, QLatin1Char('0')));
    // The date as the timeline's cursor and the tiles write it.
    const QString dateText = timeline::cursorTimeText(t, g_configuration.dateFormat, g_configuration.language)
                                 .section(QStringLiteral("\r\n"), 0, 0);
    ui.lbDate->setText(t.date().isValid() && !dateText.isEmpty() ? dateText : tr("No Date"));
}

int OPlayer::positionTickInterval() const
{
    const int index = ui.hsPBSpeed->value();
    const int times = index >= 0 && index <= kMaxSpeedIndex ? std::abs(kSpeedTimes[index]) : 1;
    const int interval = std::max(10, 900 / std::max(1, times));
    // After a step or a seek the picture changes once, maybe while paused:
    // the labels show it when it comes, not up to a slow tick later.
    if (followingSince.isValid() && followingSince.elapsed() < 1500)
        return std::min(interval, 50);
    return interval;
}

void OPlayer::followPictureClosely()
{
    followingSince.start();
    oneSecTimer.start(positionTickInterval());
}

void OPlayer::slotPBChangeSpeed(int value)
{
    if (!currentFrame)
        return;
    currentFrame->setSelectedPlaySpeed(value, g_configuration.skipPlay);
    refreshPlaybackControls();
}

// The speed handle's style sheet, pressed or not. Both have one size, which
// fits the slider's height: a handle changing size under the mouse would
// move the value away from it.
QString OPlayer::speedHandleSheet(bool pressed)
{
    if (pressed)
        return QStringLiteral("QSlider::handle {image: url(:/ORVA/images/%1ic_handler_p_36.png); height: %2px; "
                              "width : %2px; margin: -8px 0;}")
            .arg(chromeFolder())
            .arg(kSpeedHandleSize);
    return QStringLiteral("QSlider::handle { border-image: url(:/ORVA/images/%1ic_handler_nor_32.png); height: %2px; "
                          "width : %2px; margin: -8px 0; }QSlider::handle:disabled { border-image: "
                          "url(:/ORVA/images/ic_handler_dis_36.png); height: %2px; width : %2px; margin: -8px 0; }")
        .arg(chromeFolder())
        .arg(kSpeedHandleSize);
}

void OPlayer::slotPBsliderMoved(int value)
{
    if (value != 0)
        ui.hsPBSpeed->setStyleSheet(speedHandleSheet(true));
}

// Letting go of the shuttle returns to normal play.
void OPlayer::sliderReleased()
{
    setSpeedSliderQuietly(kDefaultSpeedIndex + 1);
    if (currentFrame)
        currentFrame->setSelectedPlaySpeed(kDefaultSpeedIndex + 1, g_configuration.skipPlay);
    ui.hsPBSpeed->setStyleSheet(speedHandleSheet(false));
    refreshPlaybackControls();
}

void OPlayer::slotPBRW()
{
    if (!currentFrame)
        return;
    const int value = ui.hsPBSpeed->value();
    if (value > 0)
        currentFrame->setSelectedPlaySpeed(value - 1, g_configuration.skipPlay);
    refreshPlaybackControls();
}

void OPlayer::slotPBFW()
{
    if (!currentFrame)
        return;
    const int value = ui.hsPBSpeed->value();
    if (value < kMaxSpeedIndex)
        currentFrame->setSelectedPlaySpeed(value + 1, g_configuration.skipPlay);
    refreshPlaybackControls();
}

void OPlayer::slotPBBFrame()
{
    if (!currentFrame)
        return;
    currentFrame->stepBackwardSelected();
    refreshPlaybackControls();
    followPictureClosely();
}

void OPlayer::slotPBFFrame()
{
    if (!currentFrame)
        return;
    currentFrame->stepForwardSelected();
    refreshPlaybackControls();
    followPictureClosely();
}

void OPlayer::slotPBPauseContinue()
{
    if (!currentFrame)
        return;
    const QString edition = g_configuration.editionString();
    if (currentFrame->isSelectedSitePaused()) {
        ui.pbPBPauseContinue->setIcon(pauseIconSet(edition, g_configuration.skin));
        currentFrame->resumeSelected();
    } else {
        ui.pbPBPauseContinue->setIcon(playIconSet(edition, g_configuration.skin));
        currentFrame->pauseSelected();
    }
    refreshPlaybackControls();
}

void OPlayer::jumpSeconds(int seconds)
{
    if (!currentFrame)
        return;
    QDateTime t = wallClockAsRecorded();
    pageTime(currentFrame, t);
    currentFrame->gotoTime(t.addSecs(seconds));
    followPictureClosely();
}

void OPlayer::slotPBBack10Sec() { jumpSeconds(-10); }
void OPlayer::slotPBFwd10Sec() { jumpSeconds(10); }

void OPlayer::slotPBGotoPlay(QDateTime)
{
    if (currentFrame)
        refreshPlaybackControls();
}
void OPlayer::gotoRecordEdge(bool last)
{
    if (!currentFrame)
        return;
    QDateTime t;
    // Nothing selected: true, and no time to show.
    if (!(last ? currentFrame->gotoLastRecord(t) : currentFrame->gotoFirstRecord(t)) || !t.isValid())
        return;
    refreshPlaybackControls();
    followPictureClosely();
    resetCalendarFormats();
    const QDate day = t.date();
    currentFrame->requestMonthCalendar(day.year() * 10000 + day.month() * 100 + 1);
    // The day is the recording's: no seek of its own.
    const QSignalBlocker quiet(ui.cwCalendar);
    ui.cwCalendar->setSelectedDate(day);
}

void OPlayer::slotGotoFirst() { gotoRecordEdge(false); }
void OPlayer::slotGotoLast() { gotoRecordEdge(true); }

void OPlayer::slotIndicatorMoved(int _indicator, QDateTime _requestDateTime)
{
    if (!currentFrame)
        return;
    // The tick must not read a position while the seek is being issued.
    oneSecTimer.stop();
    if (_indicator == 0)
        currentFrame->gotoTime(_requestDateTime);
    followPictureClosely();
}

namespace {
QIcon volumeIcon(bool on)
{
    const bool zv = g_configuration.editionString().contains(QLatin1String("zv"));
    const QString name = on ? QStringLiteral("volume16.png") : QStringLiteral("volume_mute16.png");
    return QIcon(QStringLiteral(":/ORVA/images/") + (zv ? QStringLiteral("zv/") : QString()) + name);
}
} // namespace

void OPlayer::applySoundToPages()
{
    ui.pbAudio->setIcon(volumeIcon(audioOn));
    for (OCDisplayFrame *page : qAsConst(frameList)) {
        page->setAudioOn(audioOn);
        page->setVolume(audioVolume);
    }
}

void OPlayer::slotAudioClicked()
{
    int value = 0;
    if (audioOn) {
        audioOn = false;
        audioVolume = ui.hsAudio->value();
        value = 0;
    } else {
        audioOn = true;
        value = audioVolume > 0 ? audioVolume : 1;
        audioVolume = value;
    }
    {
        // The slider shows the new value without turning sound back off.
        const QSignalBlocker quiet(ui.hsAudio);
        ui.hsAudio->setValue(value);
    }
    applySoundToPages();
}

void OPlayer::slotSliderMove(int _value)
{
    if (audioOn || _value > 0)
        audioVolume = qMax(0, _value);
    audioOn = _value > 0;
    applySoundToPages();
}

void OPlayer::slotEditIndicatorMoved(int _indicator, QDateTime _dateTime)
{
    if (_indicator == 1 && ui.wgTimeTable->isStartMarkerVisible())
        ui.wgTimeTable->setStartMarker(true, _dateTime);
    else if (_indicator == 2 && ui.wgTimeTable->isEndMarkerVisible())
        ui.wgTimeTable->setEndMarker(true, _dateTime);
}

void OPlayer::slotSyncClicked()
{
    // The page brings the other tiles of the selected tile's device to it.
    if (currentFrame)
        currentFrame->syncToSelected();
}

// ---- Calendar, go-to panel, time-table menu and messages ---------------------------

namespace {
QString gotoDateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

int yyyymmdd(const QDate &date) { return date.year() * 10000 + date.month() * 100 + date.day(); }
} // namespace

void OPlayer::slotGotoClndClicked()
{
    if (ui.wgGoto->isVisible()) {
        calendarShown = false;
        if (ui.wgSearch->isVisible()) {
            ui.wgGoto->hide();
        } else {
            ui.wgSearch->show();
            calendarShown = true;
        }
    } else {
        calendarShown = true;
        const QPoint corner = ui.wgBgPlayControl->parentWidget()->mapTo(this, ui.wgBgPlayControl->pos());
        ui.wgGoto->move(corner.x() + ui.wgBgPlayControl->width() - ui.wgGoto->width(), corner.y() - ui.wgGoto->height());
        resetCalendarFormats();
        if (currentFrame) {
            const QDate day = ui.cwCalendar->selectedDate();
            currentFrame->requestMonthCalendar(day.year() * 10000 + day.month() * 100 + 1);
        }
        ui.wgGoto->show();
        ui.wgGoto->raise();
        ui.wgSearch->show();
        ui.gotoDate->setText(gotoDateText(ui.cwCalendar->selectedDate()));
    }
    fitLeftBarToGoto();
}

// Seeking to the chosen day or time is the page's: without one nothing moves.
void OPlayer::slotGotoSearch()
{
    if (!currentFrame)
        return;
    const QDate date = ui.cwCalendar->selectedDate();
    ui.gotoDate->setText(gotoDateText(date));
    currentFrame->requestMonthCalendar(yyyymmdd(date));
    // As the recording states its times, whatever the machine's zone.
    const QDateTime t = recordedTime(date, ui.gotoTime->time());
    if (t.isValid()) {
        currentFrame->gotoTime(t);
        followPictureClosely();
    }
}

void OPlayer::slotCalendarSelChanged()
{
    if (!currentFrame)
        return;
    const QDate date = ui.cwCalendar->selectedDate();
    currentFrame->requestMonthCalendar(yyyymmdd(date));
    QDateTime a = recordedTime(date, QTime::currentTime());
    QDateTime c = wallClockAsRecorded();
    currentFrame->getCurrentChannelTime(c);
    const QDateTime b = recordedTime(date, c.time());
    const QDateTime early = b.addSecs(-g_configuration.pbsecondbefore);
    if (early.isValid() && early < a)
        a = early;
    if (a.isValid()) {
        currentFrame->gotoTime(a);
        followPictureClosely();
    }
    ui.gotoDate->setText(gotoDateText(a.isValid() ? a.date() : date));
}

void OPlayer::slotChangeCalenderPage(int _year, int _month)
{
    resetCalendarFormats();
    if (currentFrame)
        currentFrame->requestMonthCalendar(_year * 10000 + _month * 100 + 1);
}

namespace {
// A day's colour from its status byte in the page's month table.
QColor dayColour(quint8 status)
{
    if (status & 0x04)
        return Qt::green;
    if (status & (0x08 | 0x10))
        return Qt::red;
    if (status == 1 || status == 2)
        return Qt::yellow;
    return Qt::lightGray;
}
} // namespace

void OPlayer::slotRecvCalendar(qulonglong)
{
    // Only the selected tile's device sends month tables; recordings never
    // do, so with them the days stay black.
    TIMETABLEDATA table;
    if (!currentFrame || !currentFrame->getSelectedTimeTable(0, &table))
        return;
    const int year = ui.cwCalendar->yearShown();
    const int month = ui.cwCalendar->monthShown();
    if (table.month != year * 10000 + month * 100)
        return;
    for (int day = 1; day <= 31; ++day) {
        const QDate date(year, month, day);
        if (!date.isValid())
            continue;
        QTextCharFormat format;
        format.setForeground(QBrush(dayColour(table.dayFlags[size_t(day - 1)]), Qt::SolidPattern));
        ui.cwCalendar->setDateTextFormat(date, format);
    }
    ui.cwCalendar->update();
}

void OPlayer::slotArriveRecDateInfo(void *_recDateInfo)
{
    // Nothing here reads the record: the page that sent it frees its copy.
    if (!_recDateInfo)
        return;
    OCDisplayFrame *page = currentFrame;
    for (OCDisplayFrame *known : qAsConst(frameList))
        if (known == sender())
            page = known;
    if (page)
        page->releaseRecDateInfo(static_cast<RECDATEINFO *>(_recDateInfo));
}

void OPlayer::slotArriveRecordInfo(void *) {}

void OPlayer::slotTimeTableViewContextMenu(const QPoint &pos)
{
    actBackupStart->setText(tr("Backup Start Set"));
    actBackupEnd->setText(tr("Backup End Set"));
    actBackupClear->setText(tr("Backup Clear"));
    actBackupOpen->setText(tr("Backup Open"));
    actTTRefresh->setText(tr("Refresh"));
    actTTViewAll->setText(tr("View all"));
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CONTEXT_MENU"));
    menu.addAction(actTTViewAll);
    menu.addAction(actTTRefresh);
    menu.addSeparator();
    menu.exec(ui.timetableView->viewport()->mapToGlobal(pos));
}

void OPlayer::slotTTWideView()
{
    ui.wgTimeTable->showWholeRange();
}

void OPlayer::slotTTRefresh()
{
    qulonglong siteId = 0;
    if (currentFrame)
        currentFrame->getSelectedSiteId(siteId);
}

bool OPlayer::showSelectedRecordPath(qulonglong &siteId, int &channel)
{
    if (!currentFrame || !currentFrame->getSelectedSiteId(siteId) || !currentFrame->getSelectedChannel(channel)
        || siteId == 0 || channel == -1)
        return false;
    if (currentFrame->getSelectedSiteKind() == 2) {
        QString path;
        if (!currentFrame->getSelectedFilePath(path))
            return false;
        ui.wgTimeTable->setRecordPath(path, channel);
    }
    return true;
}

void OPlayer::slotRecStartEndDateTime()
{
    qulonglong siteId = 0;
    int channel = -1;
    if (!showSelectedRecordPath(siteId, channel))
        return;
    QDateTime end = wallClockAsRecorded();
    QDateTime start = end.addDays(-1);
    currentFrame->getFirstRecordTime(start);
    currentFrame->getLastRecordTime(end);
    ui.wgTimeTable->setTimeRange(siteId, channel, start, end);
}

void OPlayer::slotNeedRecordedData() {}

void OPlayer::slotViewOneDay()
{
    qulonglong siteId = 0;
    int channel = -1;
    if (!showSelectedRecordPath(siteId, channel))
        return;
    QDateTime t = wallClockAsRecorded();
    if (!currentFrame->getCurrentChannelTime(t))
        currentFrame->getCurrentFrameTime(t);
    ui.wgTimeTable->setTimeRange(siteId, channel, recordedTime(t.date(), QTime(0, 0)),
                                 recordedTime(t.date(), QTime(23, 59, 59)));
}

void OPlayer::slotShowMessageBox(QString _title, QString _msg, int _durationSec, QString _funcName)
{
    if (!msgBox)
        return;
    // The box centres itself on this window at its own size: the tiles stay
    // in sight around it.
    msgBox->showMessage(_title, _msg, _durationSec, _funcName);
}

void OPlayer::slotShowMessageBox(QString _title, QString _msg, int _durationSec)
{
    slotShowMessageBox(_title, _msg, _durationSec, QStringLiteral("OK"));
}

void OPlayer::slotShowMessageBox(QString _title, QString _msg)
{
    slotShowMessageBox(_title, _msg, 10, QStringLiteral("OK"));
}

void OPlayer::slotLoadingDialogOpen()
{
    if (!loadingDialog)
        return;
    // Centred at its own size, never stretched over the window.
    const QPoint centre = geometry().center();
    loadingDialog->move(centre.x() - loadingDialog->width() / 2, centre.y() - loadingDialog->height() / 2);
    loadingDialog->setLoadingImage(true);
    loadingDialog->show();
}

void OPlayer::slotLoadingDialogClose()
{
    if (loadingDialog)
        loadingDialog->close();
}

void OPlayer::slotLoadingSetRange(int _min, int _max)
{
    if (loadingDialog)
        loadingDialog->setProgressBarRange(_min, _max);
}

void OPlayer::slotLoadingSetValue(int _value)
{
    if (loadingDialog)
        loadingDialog->setProgressBarValue(_value);
}

void OPlayer::slotMsgTimer()
{
    if (msgTickCount == 0)
        emit signalLoadingSetRange(0, 20);
    else
        emit signalLoadingSetValue(msgTickCount);
    if (msgTickCount >= 20) {
        emit signalLoadingDialogClose();
        msgTimer.stop();
        msgTickCount = 1;
    } else {
        ++msgTickCount;
    }
}

void OPlayer::slotHelp()
{
    if (driveModel) {
        const QModelIndex index = driveModel->index(currentFolder);
        if (!currentFolder.isEmpty() && index.isValid())
            ui.trDriveList->expand(index);
    }
    OCDlgAbout dialog(this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    dialog.exec();
}

void OPlayer::slotTenSecTimer() {}
void OPlayer::slotReqRecDateInfoTimer() {}
void OPlayer::slotTTRefreshFinished(qulonglong) {}
void OPlayer::slotFilePlayClicked()
{
    // The file-tree panel takes the go-to panel's place above the playback
    // controls, with the month of the selected day asked for.
    ui.wgSearch->hide();
    QWidget *panel = ui.wgFileTree;
    const QPoint control = ui.wgBgPlayControl->mapTo(this, QPoint(0, 0));
    const QPoint at(control.x() + ui.wgBgPlayControl->width() - panel->width(), control.y() - panel->height());
    panel->move(panel->parentWidget() ? panel->parentWidget()->mapFrom(this, at) : at);
    if (currentFrame) {
        const QDate day = ui.cwCalendar->selectedDate();
        currentFrame->requestMonthCalendar(day.year() * 10000 + day.month() * 100 + 1);
    }
    panel->show();
    fitLeftBarToFileTree();
}

void OPlayer::slotSiteListContextMenu(QPoint)
{
    // The player lists no sites: the menu is made and never shown.
    actSiteRefresh->setText(tr("Site Refresh"));
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CONTEXT_MENU"));
    menu.addAction(actSiteRefresh);
    actSiteRefresh->setEnabled(true);
}
bool OPlayer::slotSelectDrive() { return false; }

// ---- Maximise, full mode and side bars ----------------------------------------------

bool OPlayer::slotLeftBarVisible() { return leftBarShown; }
bool OPlayer::slotRightBarVisible() { return rightBarShown; }
bool OPlayer::slotBottomBarVisible() { return bottomBarShown; }
bool OPlayer::slotCalendarVisible() { return calendarShown; }
QRect OPlayer::slotLeftBarGeometry() { return ui.wgLeftBar->geometry(); }
QRect OPlayer::slotRightBarGeometry() { return ui.wgRightBar->geometry(); }
QRect OPlayer::slotBottomBarGeometry() { return ui.wgBottomBar->geometry(); }
bool OPlayer::slotPTZBarVisible() { return ptzBarShown; }
bool OPlayer::slotFileTreeVisible() { return fileTreeShown; }
