#pragma once
// Lists the recordings of one folder for the recording list.
//
// Lives on a QThread of its own; other threads reach its slots through
// queued connections or invocations. Backup folders are listed by their
// time tables (.ttx), after carrying each recording's protection data into
// its table; when recordings lack a table it asks for a build instead,
// unless none of them can get one. Recordings without a usable table are
// reported with the reason.
// Recorder day folders are listed by their index files (.idx).

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class ReadFileThread : public QObject
{
    Q_OBJECT
public:
    explicit ReadFileThread(QObject *parent = nullptr);

    // Set before the thread starts.
    QString folder;
    QString nameFilter = QStringLiteral("*.ssf");
    // 1 asks the scanner to stop; polled once per file, from any thread.
    std::atomic<int> stop{0};
    // 2: a recorder day (or hour) folder of .idx files; else a backup folder.
    int mode = 0;

    // Whether a table may be rewritten (false on read-only media: the
    // folder is then listed without the rewrite). Set before the thread
    // starts.
    std::function<bool(const QString &path)> writableCheck;
    // Whether the user may list the folder and read what is in it. Set
    // before the thread starts.
    std::function<bool(const QString &folder)> folderReadableCheck;
    // Recordings (file names) a cancelled build did not reach: without a
    // table they ask for no build and are reported as not built. Set before
    // the thread starts, or by slotReadFileAfterBuild.
    QStringList notBuilt;

signals:
    // label, side file name (no folder), date yyyymmdd, protected
    void signalAddItem(QString, QString, qint32, bool);
    // The backup folder holds this many recordings, not all with a table,
    // and a build may give some of them one. Recordings that can never get
    // a table do not ask for a build: they are listed as unreadable.
    void signalEndCheckFile(int);
    // A recording of a backup folder without a time table that cannot get
    // one, or one that cannot be played whether it has a table or not
    // (empty, too small, damaged header): its file name (no folder) and
    // why, in words. Sent during a listing, in place of signalAddItem.
    void signalUnreadableItem(QString, QString);
    // A recording whose time table cannot be used (empty, cut short,
    // counts more entries than it holds, no entry within the recording):
    // the recording's file name, the table's, and why. Sent during a
    // listing, in place of signalAddItem; a build makes a new table.
    void signalTableError(QString, QString, QString);
    // A recorder recording whose index file did not serve it (see
    // recformat::indexFileProblem): a new one was made from the recording,
    // the old kept under the second name (no folder). Sent before its
    // signalAddItem.
    void signalTableRemade(QString, QString);
    // A recording without a table because a cancelled build did not reach
    // it: its file name. Sent in place of signalUnreadableItem.
    void signalTableNotBuilt(QString);
    // A recording whose header names a channel the player cannot show: its
    // file name and that channel (from 0). Sent in place of
    // signalUnreadableItem.
    void signalChannelOutOfRange(QString, int);
    // The folder cannot be listed or read (no permission); nothing of it is
    // listed.
    void signalFolderUnreadable(QString);
    void signalEndOfReadFileList();

public slots:
    void slotCheckBackupFile();
    void slotReadFile(bool _createTTXfile);
    // The listing after a build; `notBuilt` as the member.
    void slotReadFileAfterBuild(QStringList notBuilt);
    void slotReadFileFromIdx();

private:
    // Carries a protected recording's password field and flag into its
    // table; true when the recording is protected.
    bool updateProtection(const QString &ttxPath, const QString &ssfPath);
    bool isWritable(const QString &path) const { return !writableCheck || writableCheck(path); }
    // Puts a new index file in the place of one that does not serve its
    // recording, when the folder may be written; the old one's new name,
    // else empty.
    QString remakeIndexFile(const QString &idxPath, const QString &ssfPath);
    // Reports a recording of a backup folder that gets no row: the channel,
    // a build the cancel stopped, or the reason in words.
    void reportUnlisted(const QString &name, const QString &reason, int badChannel);
};
