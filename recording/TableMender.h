#pragma once
// Makes a side file (.ttx or .idx) again once a reader found one of its
// entries lying where it used it. The checks at reading look at a sample of
// the entries only, and a reader corrects what it finds in memory; the file
// on disk is put right here, off the players' threads.
//
// One worker thread for the process. A recording asked for while it waits
// or is being looked at is not asked for again. Before anything is written
// the side file on disk is held against its recording entry by entry: what
// another reader or the listing already made again, or a table that is true,
// is left as it is. Nothing is written where the side file or its folder
// cannot be written: the reader's correction in memory stands, and the lie
// is named once all the same (tableCorrectedForSession). The new file is
// made as the listing makes it, written to a temporary name and renamed;
// the old one is kept as ".bad".

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

class TableMender : public QObject
{
    Q_OBJECT
public:
    enum class Side { TimeTable, IndexFile };

    static TableMender &instance();
    ~TableMender() override;

    // Asks for the side file of the recording at ssfPath to be looked at and,
    // where it lies, made again. Returns at once; from any thread.
    void mend(const QString &ssfPath, Side side);

    // The same for a side file that places several recordings at once (a
    // day folder's recording map), which the caller knows how to hold
    // against them: remake, run on the worker, is given the file's bytes
    // as they are now and answers true with the bytes it should hold and
    // why, false when it holds true or nothing can tell. named is what
    // tableRemade gives for it in place of a recording's name.
    using Remake = std::function<bool(const QByteArray &now, QByteArray &made, QString &problem)>;
    void mendFile(const QString &sidePath, const QString &named, Remake remake);

    // Waits until nothing is asked for or being looked at, at most timeoutMs;
    // true when so.
    bool waitIdle(int timeoutMs);

    // Ends the worker: a table being written is finished, a scan under way
    // stops, what waits is dropped and later asks do nothing. From the
    // thread that ends the program.
    void shutdown();

    // Whether a side file may be written; by default it and its folder must
    // be writable for this process.
    void setWritableCheck(std::function<bool(const QString &path)> check);

    // A lying side file found elsewhere (the listing) that cannot be
    // written: named with tableCorrectedForSession, once per path whoever
    // finds it. From any thread.
    void tellCorrectedForSession(const QString &sidePath, const QString &named, const QString &problem);

signals:
    // A side file was made again: the recording's file name (no folder) and
    // the name (no folder) the old side file is kept under. Sent from the
    // worker thread.
    void tableRemade(QString recording, QString keptAs);
    // A side file found lying that cannot be written: what it places is
    // corrected in memory for as long as the program runs. The recording's
    // file name (or the name given to mendFile) and the side file's name
    // (no folder), once per side file. Sent from the worker thread.
    void tableCorrectedForSession(QString recording, QString sideFile);

private:
    TableMender();
    void run();
    void look(const QString &ssfPath, Side side);
    void lookAtFile(const QString &sidePath, const QString &named, const Remake &remake);
    bool toldForSession(const QString &sidePath);

    struct Ask {
        QString path;
        Side side;
        QString named;   // with remake: a side file of its own
        Remake remake;
    };

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Ask> m_waiting;
    std::set<QString> m_asked;  // waiting or being looked at
    bool m_busy = false;
    bool m_ended = false;
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
    std::function<bool(const QString &)> m_writable;
    std::set<QString> m_toldForSession;  // side files named as corrected in memory
};
