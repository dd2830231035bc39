#pragma once
// One time-table job (folder, file type, optional list of recordings), the
// builders it made and a queue of closed site ids. The build runs
// synchronously on the thread that calls start() (the main window's index
// thread); progress reaches the owner through signalTTXProgress, queued.

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <atomic>

class BackupFileStatus;

class BackupFileStatusPack : public QObject
{
    Q_OBJECT
public:
    explicit BackupFileStatusPack(QObject *parent = nullptr);
    ~BackupFileStatusPack() override;

    // Stores the job and empties its file list. Not while a build runs.
    void setIndexJob(QString folder, int fileType, QObject *owner);
    // Restricts the job to these recordings (full paths).
    void setIndexFiles(const QStringList &files) { m_files = files; }

    bool isRunning() const { return m_running.load(); }
    QString folder() const { return m_folder; }
    QStringList files() const { return m_files; }
    int fileType() const { return m_fileType; }
    QObject *owner() const { return m_owner; }
    QList<BackupFileStatus *> builders() const;

    // Any thread: ends the running build before its next recording.
    void cancel();
    // Whether the last job was cancelled.
    bool wasCancelled() const { return m_cancelRequested.load(); }
    // The recordings (file names) the last job's build did not reach
    // because it was cancelled; filled by destroy().
    QStringList notReached() const;

signals:
    // One recording handled; sent on the thread that builds.
    void signalTTXProgress(int _value);
    // The scan of the recording at hand, 0..1000.
    void signalTTXScanProgress(int _permille);
    // A damaged table was made again (the recording's file name).
    void signalTTXReplaced(QString _recording);

public slots:
    void refreshCycle();
    void closeSiteClear();
    void closeSite(qulonglong _siteId);
    // Deletes the builders; the pack is idle and ready for the next job.
    // Call on the thread that built.
    void destroy();
    // Runs the job to its end on the calling thread; nothing while running.
    void start();

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelRequested{false};
    QList<BackupFileStatus *> m_builders;   // owned; guarded by m_mutex
    QString m_folder;
    QStringList m_files;
    QStringList m_notReached;              // guarded by m_mutex
    QObject *m_owner = nullptr;
    QList<qulonglong> m_closedSites;       // guarded by m_mutex
    mutable QRecursiveMutex m_mutex;
    int m_fileType = 0;
};
