#pragma once
// The batch converter: collects recordings that have a time table and turns
// each into an AVI file next to it, one conversion site per recording.
//
// A conversion covers exactly its one file: its site drops what the source
// reads after that file, and the export is stopped only once the site says
// the conversion is done (the file was read to its end and the channel's
// decode queue has drained), so the tail is kept. Recordings are only read.
//
// Threads: the form, every slot and every site call on the GUI thread. The
// site callbacks (onSiteStatus on the source's threads, onSiteVideo on the
// decode threads) touch only the conversion list under m_listLock, never
// call into a site, and hand everything else to the GUI thread by signals.

#include <QDialog>
#include <QModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ConversionSource.h"
#include "SkippedData.h"
#include "ui_OCDlgAviConvertor.h"

class BackupFileStatus_Vorne;
class ISite;
class QFileSystemModel;
class QTreeWidgetItem;
struct PUSHVIDEO;

class OCDlgAviConvertor : public QDialog
{
    Q_OBJECT

public:
    OCDlgAviConvertor(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OCDlgAviConvertor() override;

    // Site callbacks (site threads).
    void onSiteStatus(quint64 siteKey, quint64 channelMask, int code, const char *text, int sourceKind,
                      quint64 owner);
    void onSiteVideo(PUSHVIDEO *picture);

    // Makes each conversion's site (a file site); replaced only by tests,
    // before a batch starts.
    std::function<bool(ISite **)> makeFileSite;

signals:
    void signalFillFileList(QString, QStringList);
    void signalItemStatusChange(QTreeWidgetItem *_item);
    void signalAviConvertProgressBar2();
    void signalAviConvertProgressBar();
    void signalConvertingComplite(QString);
    void signalConvertTTXFile(QString);

public slots:
    void slotFolderListClicked(QModelIndex index);
    void slotFillFileList(QString _path, QStringList _filters);
    void slotFileListClicked(QModelIndex index);
    void slotAddFileItem(QString _fullPath, QString _itemName);
    void slotCreateConvertFile();
    void slotConvertTTXFileFinished();
    void slotSelectAllClicked();
    void slotSelectedDelete();
    void slotAviConvertClicked(bool _checked);
    void slotItemStatusChange(QTreeWidgetItem *_item);
    void slotAviConvertProgressBar();
    void slotAviConvertProgressBar2();
    void slotStartComplitedTimer();
    void slotConvertingComplite(QString _complite);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One running conversion. The site pointer is read by the callbacks only
    // to recognise their own pictures; they never call it.
    struct Conversion {
        ISite *site = nullptr;
        quint64 key = 0;
        QString path;
        int channel = 0;
        quint64 channelMask = 0;
        // The source reported the end of this file (also while it positions
        // itself at the start). Guarded by m_listLock.
        bool fileEnded = false;
        // The damaged stretches of this file the source went past; the AVI
        // holds the last picture before each over its time (a blank one
        // over a stretch at the file's start). Guarded by m_listLock.
        std::vector<SkippedData> skipped;
        // Where a damaged time table rebuilt for it was kept; GUI thread.
        QString tableKeptAs;
        // Why the recording ended under the conversion (an ExportFailure of
        // the source: cut short, removed, replaced), 0 while it did not; and
        // whether its reads fail now (the reader stands and tries again).
        // Guarded by m_listLock.
        int endedBy = 0;
        bool unreadable = false;
    };
    // A time table being rebuilt before its conversion starts, off the GUI
    // thread, by the window's own builder.
    struct Rebuild {
        quint64 id = 0; // told apart from a later one at the same address
        QString path;
        std::unique_ptr<BackupFileStatus_Vorne> builder;
        std::thread worker;
    };
    using ConversionPtr = std::shared_ptr<Conversion>;

    void initDriveTree();
    void addSelectedFile(const QString &name, const QString &path);
    // Widens the name column to the longest name, up to all but the status's least room.
    void fitNameColumn();
    QTreeWidgetItem *selectedRowFor(const QString &path) const;
    void setRowStatus(const QString &path, const QString &text);
    // Starts one conversion; false (the row tells why) when it did not start.
    // A recording whose table cannot be used has it rebuilt first, as the
    // listing of the window does (the old one kept as ".bad").
    bool startConversion(QTreeWidgetItem *row);
    bool openConversion(QTreeWidgetItem *row, const ConversionSource &source, const QString &tableKeptAs);
    void rebuildTable(const QString &path);
    void tableRebuilt(quint64 id, bool made);
    void stopRebuilds();
    // Stops the export and releases the site; the conversion must already be
    // out of the list. keep: a whole conversion, whose AVI file is kept (true
    // when it was); else the export's file is removed (a stopped conversion
    // leaves nothing that looks finished).
    // failure/failedPath (when given): why the export kept no file, and the
    // file it would have been.
    static bool releaseConversion(const Conversion &conversion, bool keep, int *failure = nullptr,
                                  QString *failedPath = nullptr);
    // The row's text for a kept conversion: success, or ended early and why
    // (endedBy: the source's ExportFailure, 0 for none), naming each
    // damaged stretch skipped, a line each.
    static QString successText(const std::vector<SkippedData> &skipped, const QString &tableKeptAs,
                               int endedBy = 0);
    // The row's text for a conversion that kept no file: the reason and the file.
    static QString failureText(int reason, const QString &file);
    // The words of an ExportFailure, as the window's export says them.
    static QString reasonText(int reason);
    // A recording's trouble told by its source (site threads): noted on its
    // conversion, and a stand shown on its row.
    void noteSourceTrouble(quint64 siteKey, int code, const char *text);
    // Sets a row's text, broken into lines that fit the status column (the
    // whole text on the row's tip).
    void setRowText(QTreeWidgetItem *row, const QString &text);
    void finishConversion(const ConversionPtr &conversion);
    // Completes every conversion whose site is done; polls again while one
    // whose end was reported is not done yet.
    void completeDrained();
    void stopAll();
    void setIdle();

    Ui_OCDlgAviConvertor ui;
    QFileSystemModel *driveModel = nullptr;
    QString listFolder;
    QString currentFolder;
    QTimer completeTimer;
    QTimer m_drainTimer;
    QPoint dragOffset;
    bool dragging = false;

    // The conversions in start order and the recordings whose end the
    // sources reported (not yet completed). Guarded by m_listLock, which is
    // never held while calling into a site.
    std::mutex m_listLock;
    std::vector<ConversionPtr> siteList;
    QStringList finishedFiles;
    quint64 m_nextKey = 1;
    std::vector<std::unique_ptr<Rebuild>> m_rebuilds; // GUI thread
    quint64 m_nextRebuild = 1;
};
