#pragma once
// A builder of the missing time tables (.ttx) of a backup folder.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class BackupFileStatus : public QObject
{
    Q_OBJECT
public:
    explicit BackupFileStatus(QObject *parent = nullptr) : QObject(parent) {}

    // Stores id, or the builder itself when id is null; returns what was stored.
    virtual BackupFileStatus *setSiteId(BackupFileStatus *id) = 0;
    // Sets the status byte to 1 when it is 0.
    virtual void setStatusFlag() = 0;
    // Sets the status byte and its two counters to 0.
    virtual void clearStatus() = 0;
    virtual qulonglong siteId() const = 0;
    // Build the time tables of the listed recordings of a folder (full
    // paths), or of every recording of it. Run synchronously on the calling
    // thread; false when cancelled.
    virtual bool makeIndexFiles(QString folder, QStringList files) = 0;
    virtual bool makeIndexFolder(QString folder) = 0;

    // Any thread: ends the running build before the next recording; a scan
    // under way is abandoned and leaves no table.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    // The recordings (file names) a cancelled build left without a table
    // because it stopped before them or within them. Read once the build
    // has returned.
    QStringList notReached() const { return m_notReached; }

signals:
    void signalFinishedCycle(qulonglong);
    void signalMakeIndexFile();
    // One recording of the folder handled.
    void signalMakeIndexProgressValue(int _value);
    // How far the scan of the recording at hand has come, 0..1000; told
    // every few megabytes, so that a long scan is seen to move.
    void signalMakeIndexScanProgress(int _permille);
    // The damaged table of this recording (its file name) was made again;
    // the old one is kept beside it.
    void signalTableReplaced(QString _recording);

protected:
    std::atomic<bool> m_cancelled{false};
    QStringList m_notReached;
};
