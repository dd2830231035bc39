// The folder scanner on its own thread, wired as the main window wires it.

#include "BackupFileStatusPack.h"
#include "BackupFileStatus_Vorne.h"
#include "BuilderFixture.h"
#include "ReadFileThread.h"
#include "TableCheck.h"
#include "TableMender.h"
#include "TimeTableBuild.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <QtTest/QTest>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace folder_scanner_test {

using namespace buildertest;

namespace {

// Builds the folder's missing tables as the listing's build does, to its end.
void buildTables(const QString &folder)
{
    // Callers look at the tables as soon as this returns, so destroy has to wait for the build
    // that start began. Without that wait a listing could meet a folder that is half built.
    BackupFileStatusPack pack;
    pack.setIndexJob(folder, 1, nullptr);
    pack.start();
    pack.destroy();
}

// Receives the scanner's signals on the test's thread (queued), as the
// main window does.
class Relay : public QObject
{
    Q_OBJECT
signals:
    // The parameters match those of the scanner's signals, which lets each one be connected signal
    // to signal. The relay lives on the test's thread, so what the worker emits is queued and
    // comes out here only while the test runs its event loop.
    void signalAddItem(QString, QString, qint32, bool);
    void signalEndCheckFile(int);
    void signalEndOfReadFileList();
    void signalUnreadableItem(QString, QString);
    void signalTableError(QString, QString, QString);
    void signalTableNotBuilt(QString);
    void signalChannelOutOfRange(QString, int);
    void signalFolderUnreadable(QString);
    void signalTableRemade(QString, QString);
};

// What one listing reported, each list in the order of arrival. A finished listing shows as `ends`
// 1 with `checks` empty; one that asks for a build instead shows as one number in `checks` and
// `ends` 0.
struct ScanResult {
    QStringList labels;
    QList<QList<QVariant>> items;
    QList<int> checks;
    int ends = 0;
    QStringList unreadable;   // "recording: reason"
    QStringList tableErrors;  // "recording table: reason"
    QStringList notBuilt;     // recordings a cancelled build did not reach
    QStringList badChannels;  // "recording: channel"
    QStringList unreadableFolders;
    QStringList remade;  // "recording: kept as"
};

// Owns a worker and the thread it runs on, and turns the signals of one listing into a ScanResult.
// Changes to the worker's fields belong between construction and run, while its thread is not yet
// running. run comes first and once; relist and relistAfterBuild need the thread it started.
class Scanner
{
public:
    explicit Scanner(const QString &folder, int mode = 0)
    {
        // Made without a parent, because moveToThread refuses an object that has one; the
        // destructor deletes it instead.
        worker = new ReadFileThread;
        worker->folder = folder;
        worker->mode = mode;
        QObject::connect(worker, &ReadFileThread::signalAddItem, &relay, &Relay::signalAddItem);
        QObject::connect(worker, &ReadFileThread::signalEndCheckFile, &relay, &Relay::signalEndCheckFile);
        QObject::connect(worker, &ReadFileThread::signalEndOfReadFileList, &relay, &Relay::signalEndOfReadFileList);
        QObject::connect(worker, &ReadFileThread::signalUnreadableItem, &relay, &Relay::signalUnreadableItem);
        QObject::connect(worker, &ReadFileThread::signalTableError, &relay, &Relay::signalTableError);
        QObject::connect(worker, &ReadFileThread::signalTableNotBuilt, &relay, &Relay::signalTableNotBuilt);
        QObject::connect(worker, &ReadFileThread::signalChannelOutOfRange, &relay, &Relay::signalChannelOutOfRange);
        QObject::connect(worker, &ReadFileThread::signalFolderUnreadable, &relay, &Relay::signalFolderUnreadable);
        QObject::connect(worker, &ReadFileThread::signalTableRemade, &relay, &Relay::signalTableRemade);
        // The worker lives on the new thread by the time that thread starts, so the slot runs
        // there and not on the test's thread.
        QObject::connect(&thread, &QThread::started, worker, &ReadFileThread::slotCheckBackupFile);
        // The thread's last word, for the destructor: QThread::wait syncs
        // inside Qt, where ThreadSanitizer cannot see it.
        QObject::connect(&thread, &QThread::finished, [this] { ended.store(true, std::memory_order_release); });
        worker->moveToThread(&thread);
    }
    ~Scanner()
    {
        // The flag goes first, since quit only takes effect once the slot that is running has
        // returned to the event loop. The worker is deleted last, when no thread can be inside it
        // any more.
        worker->stop = 1;
        thread.quit();
        thread.wait();
        // A thread that was never started sends no finished signal, so without `started` this loop
        // would spin forever. The acquire pairs with the release in the finished handler and makes
        // the worker's last writes visible before the delete.
        while (started && !ended.load(std::memory_order_acquire))
            std::this_thread::yield();
        delete worker;
    }

    // Runs until the listing ends or a build is asked for.
    ScanResult run()
    {
        started = true;
        // The thread may report before collect has set up its spies. Nothing is lost, because
        // those reports wait in the queue of the test's thread until collect runs the event loop.
        thread.start();
        return collect();
    }
    ScanResult relist()
    {
        // Queued, so the slot runs on the worker's thread after whatever that thread is doing. A
        // direct call would run the listing on the test's thread.
        QMetaObject::invokeMethod(worker, "slotReadFile", Qt::QueuedConnection, Q_ARG(bool, true));
        return collect();
    }
    // The listing after a build that did not reach `notBuilt`.
    ScanResult relistAfterBuild(const QStringList &notBuilt)
    {
        // A queued call takes a copy of the list, so the caller's own may go away before the slot
        // runs.
        QMetaObject::invokeMethod(worker, "slotReadFileAfterBuild", Qt::QueuedConnection,
                                  Q_ARG(QStringList, notBuilt));
        return collect();
    }

    ReadFileThread *worker;
    QThread thread;
    Relay relay;
    bool started = false;
    std::atomic<bool> ended{false};

private:
    ScanResult collect()
    {
        // The spies are local, so each result holds only what arrived during its own listing and a
        // second listing starts from nothing. They watch the relay and not the worker, which keeps
        // the recording of signals on the test's thread.
        QSignalSpy items(&relay, &Relay::signalAddItem);
        QSignalSpy checks(&relay, &Relay::signalEndCheckFile);
        QSignalSpy ends(&relay, &Relay::signalEndOfReadFileList);
        QSignalSpy unreadable(&relay, &Relay::signalUnreadableItem);
        QSignalSpy tableErrors(&relay, &Relay::signalTableError);
        QSignalSpy notBuilt(&relay, &Relay::signalTableNotBuilt);
        QSignalSpy badChannels(&relay, &Relay::signalChannelOutOfRange);
        QSignalSpy unreadableFolders(&relay, &Relay::signalFolderUnreadable);
        QSignalSpy remade(&relay, &Relay::signalTableRemade);
        // The result of the wait is dropped on purpose of the check that follows: after 20 seconds
        // without an end, `ends` stays 0 and `checks` stays empty, and the expectations of the
        // test fail on that.
        testsupport::waitFor([&] { return !ends.isEmpty() || !checks.isEmpty(); }, std::chrono::seconds(20));
        // Anything sent after the first end would show here.
        QTest::qWait(20);
        ScanResult r;
        for (const QList<QVariant> &item : items) {
            // Of the item's values, 0 is the label, 1 the name of the side file without its
            // folder, 2 the date as a number such as 20240131, and 3 whether the recording is
            // protected. The tests read them by these positions.
            r.labels.append(item.at(0).toString());
            r.items.append(item);
        }
        for (const QList<QVariant> &c : checks)
            r.checks.append(c.at(0).toInt());
        r.ends = ends.count();
        for (const QList<QVariant> &u : unreadable)
            r.unreadable.append(u.at(0).toString() + ": " + u.at(1).toString());
        for (const QList<QVariant> &t : tableErrors)
            r.tableErrors.append(t.at(0).toString() + " " + t.at(1).toString() + ": " + t.at(2).toString());
        for (const QList<QVariant> &n : notBuilt)
            r.notBuilt.append(n.at(0).toString());
        for (const QList<QVariant> &b : badChannels)
            r.badChannels.append(b.at(0).toString() + ": " + QString::number(b.at(1).toInt()));
        for (const QList<QVariant> &f : unreadableFolders)
            r.unreadableFolders.append(f.at(0).toString());
        for (const QList<QVariant> &t : remade)
            r.remade.append(t.at(0).toString() + ": " + t.at(1).toString());
        return r;
    }
};

// The start time and the camera name set here come back in the labels, for example "[CH:1] Gate
// (09:05:03)" for channel 0. A test that changes them must change its expected labels too.
recgen::FolderSpec backupSpec(int channels, int files)
{
    recgen::FolderSpec fs;
    fs.channels = channels;
    fs.filesPerChannel = files;
    fs.base = smallSpec();
    fs.base.durationMs = 1000;
    fs.base.startTime = QTime(9, 5, 3);
    fs.base.cameraName = "Gate";
    return fs;
}

// A failed write marks the test failed but does not stop it, since ASSERT cannot be used in a
// function that returns a value.
recgen::Manifest writeBackup(const QString &folder, const recgen::FolderSpec &fs)
{
    recgen::Manifest m;
    QString error;
    EXPECT_TRUE(recgen::writeFolder(folder, fs, m, &error)) << qPrintable(error);
    return m;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Tells a file that was replaced by a new one from a file left alone: the replacement has another
// inode even when its bytes are equal. A missing file gives 0. Writing in place keeps the inode,
// so callers compare the bytes as well.
ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(FolderScanner, ListsEveryTableWithItsLabel)
{
    QTemporaryDir dir;
    const recgen::Manifest m = writeBackup(dir.path(), backupSpec(3, 1));
    Scanner scanner(dir.path());
    const ScanResult r = scanner.run();
    EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)", "[CH:2] Gate (09:05:03)", "[CH:3] Gate (09:05:03)"}));
    ASSERT_EQ(r.items.size(), 3);
    // The item names the table and not the recording, and it carries no folder.
    EXPECT_EQ(r.items[0].at(1).toString(), fileName(m.files[0].ttxPath));
    EXPECT_EQ(r.items[0].at(2).toInt(), 20240131);
    EXPECT_FALSE(r.items[0].at(3).toBool());
    EXPECT_TRUE(r.checks.isEmpty());
    EXPECT_EQ(r.ends, 1);
}

TEST(FolderScanner, MissingTablesAskForABuild)
{
    struct Case {
        const char *name;
        std::function<void(const QString &, const recgen::Manifest &)> change;
        bool asks;
    };
    const QVector<Case> cases = {
        {"one table missing", [](const QString &, const recgen::Manifest &m) { QFile::remove(m.files[1].ttxPath); },
         true},
        {"a stray table in its place",
         [](const QString &d, const recgen::Manifest &m) {
             // The folder still holds three tables for three recordings, so comparing the two
             // counts would find nothing missing. Each recording has to be matched with a table of
             // its own name.
             QFile::rename(m.files[1].ttxPath, d + "/stray.ttx");
         },
         true},
        {"a table that differs in case",
         [](const QString &d, const recgen::Manifest &m) {
             // Where file names are case sensitive this is another name, yet it must still count
             // as the recording's table and ask for no build.
             QFile::rename(m.files[1].ttxPath, d + "/" + fileName(m.files[1].ttxPath).toLower());
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const recgen::Manifest m = writeBackup(dir.path(), backupSpec(3, 1));
        c.change(dir.path(), m);
        Scanner scanner(dir.path());
        const ScanResult r = scanner.run();
        if (c.asks) {
            // The number is that of all recordings in the folder, not of the missing tables: one
            // of three is missing here and 3 is sent. Nothing is listed yet and no end is sent,
            // because the listing goes on only after the build.
            EXPECT_EQ(r.checks, QList<int>({3}));
            EXPECT_TRUE(r.items.isEmpty());
            EXPECT_EQ(r.ends, 0);
        } else {
            EXPECT_TRUE(r.checks.isEmpty());
            EXPECT_EQ(r.items.size(), 3);
            EXPECT_EQ(r.ends, 1);
        }
    }
}

TEST(FolderScanner, EmptyFolderOnlyEndsTheListing)
{
    QTemporaryDir dir;
    // A file that is neither a recording nor a table must neither ask for a build nor give a row.
    writeFile(dir.filePath("notes.txt"), "x");
    Scanner scanner(dir.path());
    const ScanResult r = scanner.run();
    EXPECT_TRUE(r.items.isEmpty());
    EXPECT_TRUE(r.checks.isEmpty());
    EXPECT_EQ(r.ends, 1);
}

TEST(FolderScanner, BuildThenListAgain)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs = backupSpec(2, 1);
    fs.ttxVersion = -1;
    // The name holds a placeholder of QString::arg. Were the label put together by chained arg
    // calls, a later value would land inside the name, so the listing below expects "Lobby %1"
    // unchanged.
    fs.base.cameraName = "Lobby %1";
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    Scanner scanner(dir.path());
    ScanResult r = scanner.run();
    ASSERT_EQ(r.checks, QList<int>({2}));

    BackupFileStatusPack pack;
    QSignalSpy progress(&pack, &BackupFileStatusPack::signalTTXProgress);
    pack.setIndexJob(dir.path(), 1, nullptr);
    pack.start();
    pack.destroy();
    // One report for each of the two recordings, and both must have come by the time destroy
    // returns.
    EXPECT_EQ(progress.count(), 2);

    r = scanner.relist();
    EXPECT_EQ(r.labels, QStringList({"[CH:1] Lobby %1 (09:05:03)", "[CH:2] Lobby %1 (09:05:03)"}));
    EXPECT_EQ(r.ends, 1);
}

// A protected recording whose table was made before it was protected.
struct ProtectedFolder {
    QTemporaryDir dir;
    recgen::Manifest m;
    recgen::FileSpec spec;
    QString ssf, ttx;

    // The recording is written with its password, while the table is made with the option for one
    // built before protection. It therefore starts out of step with its recording, which is the
    // state the listing has to mend.
    explicit ProtectedFolder(int ttxVersion = 1, qint32 authSwitch = 1)
    {
        spec = smallSpec();
        spec.password = "secret";
        spec.cameraName = "Door";
        ssf = dir.filePath("CH01_20240131_120000.ssf");
        ttx = ttxOf(ssf);
        EXPECT_TRUE(recgen::writeRecording(ssf, spec, m));
        recgen::TtxOptions o;
        o.version = ttxVersion;
        o.builtBeforeProtection = true;
        writeFile(ttx, recgen::timeTableBytes(m.files[0], spec, o));
        // The generated recording is taken to hold 1 already, so only another value is patched in.
        if (authSwitch != 1)
            setAuthSwitch(authSwitch);
    }

    // Rewrites the AUTH switch of the recording (record offset 17).
    void setAuthSwitch(qint32 value)
    {
        // Walks the header records from byte 40. Each begins with a 4-byte tag and a 4-byte size,
        // and the size counts those 8 bytes too, so adding it leads to the next record. The walk
        // ends at the AUTH record; meeting the first data unit means there is none, and the
        // assertion then returns before the file is rewritten.
        QByteArray bytes = readFile(ssf);
        int pos = 40;
        for (;;) {
            quint32 tag = 0;
            qint32 size = 0;
            // Copied with memcpy because a record may begin at an address that is not aligned for
            // a 4-byte value.
            std::memcpy(&tag, bytes.constData() + pos, 4);
            std::memcpy(&size, bytes.constData() + pos + 4, 4);
            ASSERT_NE(tag, quint32(recgen::TagDataUnit));
            if (tag == recgen::TagAuth) {
                std::memcpy(bytes.data() + pos + 17, &value, 4);
                break;
            }
            pos += size;
        }
        writeFile(ssf, bytes);
    }

    QByteArray tableAfterProtection(int version) const
    {
        // The same table made without the option for an earlier build, so it is what a correct
        // rewrite must equal byte for byte.
        recgen::TtxOptions o;
        o.version = version;
        return recgen::timeTableBytes(m.files[0], spec, o);
    }
};

TEST(FolderScanner, ProtectionIsCarriedIntoTheTableOnce)
{
    for (int version : {1, 0}) {
        SCOPED_TRACE(version);
        ProtectedFolder f(version);
        // Only the table may change; this hash shows at the end that the recording was left as it
        // was.
        const QByteArray ssfHash = sha256(f.ssf);
        Scanner first(f.dir.path());
        ScanResult r = first.run();
        ASSERT_EQ(r.items.size(), 1);
        EXPECT_TRUE(r.items[0].at(3).toBool());
        // Compared as hex, so that a failure prints the differing bytes in readable form.
        EXPECT_EQ(readFile(f.ttx).toHex(), f.tableAfterProtection(version).toHex());

        // The next listing finds nothing to change and rewrites nothing.
        const ino_t before = inode(f.ttx);
        Scanner second(f.dir.path());
        r = second.run();
        EXPECT_EQ(r.items.size(), 1);
        // The unchanged inode rules out a replacement by equal bytes, and the comparison below
        // rules out a change in place.
        EXPECT_EQ(inode(f.ttx), before);
        EXPECT_EQ(readFile(f.ttx).toHex(), f.tableAfterProtection(version).toHex());
        EXPECT_EQ(sha256(f.ssf), ssfHash);
        // Just the recording and its table: the rewrite must leave no temporary file and no copy
        // of the old table.
        EXPECT_EQ(folderFiles(f.dir.path()), QStringList({fileName(f.ssf), fileName(f.ttx)}));
    }
}

TEST(FolderScanner, SwitchWithALowZeroByteShiftsOffsetsOnlyOnce)
{
    // The switch 0x100 is not zero, so the recording is protected, but its low byte is 0. A table
    // flag taken from that byte would stay 0, every listing would find the table unprotected
    // again, and its offsets would move each time. Three listings make such a repeat show in the
    // bytes.
    ProtectedFolder f(1, 0x100);
    for (int listing = 0; listing < 3; ++listing) {
        Scanner scanner(f.dir.path());
        const ScanResult r = scanner.run();
        ASSERT_EQ(r.items.size(), 1);
        EXPECT_TRUE(r.items[0].at(3).toBool());
    }
    // Flag 1 instead of the switch's low byte; offsets moved once.
    EXPECT_EQ(readFile(f.ttx).toHex(), f.tableAfterProtection(1).toHex());
}

TEST(FolderScanner, ReadOnlyMediaIsListedWithoutTheRewrite)
{
    ProtectedFolder f;
    const QByteArray before = readFile(f.ttx);
    Scanner scanner(f.dir.path());
    // Stands in for media that cannot be written, and is set before run so that the worker's
    // thread finds it in place.
    scanner.worker->writableCheck = [](const QString &) { return false; };
    const ScanResult r = scanner.run();
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_TRUE(r.items[0].at(3).toBool()); // the recording says so
    // The item says protected while the table keeps its old content, so what is shown does not
    // depend on the rewrite having worked.
    EXPECT_EQ(readFile(f.ttx), before);
    EXPECT_EQ(r.ends, 1);
}

TEST(FolderScanner, BrokenTablesAreSkipped)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs = backupSpec(4, 1);
    fs.base.password = "pw"; // the rewrite path meets the broken table too
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    QByteArray bad = readFile(m.files[1].ttxPath);
    // Channels 2 and 3 get two kinds of broken table: one whose entry count is wrong, the other
    // cut short. Channels 1 and 4 around them must still be listed, which shows that a broken
    // table does not end the loop.
    recgen::CorruptSpec c;
    c.kind = recgen::Corruption::TtxCount;
    c.value = 86401;
    ASSERT_TRUE(recgen::corrupt(bad, m.files[1], c));
    writeFile(m.files[1].ttxPath, bad);
    const QByteArray badHash = sha256(m.files[1].ttxPath);
    writeFile(m.files[2].ttxPath, readFile(m.files[2].ttxPath).left(1440));

    Scanner scanner(dir.path());
    const ScanResult r = scanner.run();
    EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)", "[CH:4] Gate (09:05:03)"}));
    EXPECT_EQ(r.ends, 1);
    // The folder is protected, so the listing would normally rewrite this table; one it cannot
    // read must stay byte for byte as it was.
    EXPECT_EQ(sha256(m.files[1].ttxPath), badHash);
}

TEST(FolderScanner, UnreadableRecordingsAreListedWithTheOthers)
{
    QTemporaryDir dir;
    const recgen::Manifest m = writeBackup(dir.path(), backupSpec(2, 1));
    writeFile(dir.filePath("a_empty.ssf"), QByteArray());
    QByteArray garbage(5000, '\0');
    // A formula in place of random numbers gives the same garbage on each run; it begins 13, 252,
    // 235.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) & 0xFF);
    writeFile(dir.filePath("b_garbage.ssf"), garbage);
    // A generated recording whose header records no longer fit together.
    QByteArray header = readFile(m.files[0].path);
    recgen::CorruptSpec c;
    c.kind = recgen::Corruption::RecordSize;
    c.tag = recgen::TagVideo;
    c.value = 100000;
    ASSERT_TRUE(recgen::corrupt(header, m.files[0], c));
    writeFile(dir.filePath("c_header.ssf"), header);
    // The first 200 bytes come from a good recording, so it is the length that must be named here
    // and not a damaged header.
    writeFile(dir.filePath("d_short.ssf"), readFile(m.files[0].path).left(200));
    const QStringList before = folderFiles(dir.path());

    Scanner scanner(dir.path());
    const ScanResult r = scanner.run();
    // None of the four has a table, yet none may ask for a build, since a build could not make one
    // for them.
    EXPECT_TRUE(r.checks.isEmpty());
    EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)", "[CH:2] Gate (09:05:03)"}));
    EXPECT_EQ(r.unreadable, QStringList({"a_empty.ssf: recording is empty",
                                         "b_garbage.ssf: damaged recording header",
                                         "c_header.ssf: damaged recording header",
                                         "d_short.ssf: recording too small"}));
    EXPECT_EQ(r.ends, 1);
    // Listing only reports: no table is written for the unreadable ones and nothing is renamed or
    // removed.
    EXPECT_EQ(folderFiles(dir.path()), before);
}

// A table does not make its recording playable: the recording is checked as
// one without a table is, before and after a build.
TEST(FolderScanner, ARecordingBesideItsTableIsCheckedItself)
{
    QTemporaryDir dir;
    const recgen::Manifest m = writeBackup(dir.path(), backupSpec(4, 1));
    // The recordings are spoilt only after the folder was written, so their tables are still the
    // good ones made for them. A listing that trusted the tables would show all four channels.
    writeFile(m.files[1].path, QByteArray());
    writeFile(m.files[2].path, readFile(m.files[2].path).left(200));
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) & 0xFF);
    writeFile(m.files[3].path, garbage);
    const QStringList before = folderFiles(dir.path());

    Scanner scanner(dir.path());
    for (bool afterBuild : {false, true}) {
        SCOPED_TRACE(afterBuild ? "listing after a build" : "first listing");
        // Both listings come from the same worker and must agree, so a recording is neither
        // forgotten nor let through the second time.
        const ScanResult r = afterBuild ? scanner.relist() : scanner.run();
        EXPECT_TRUE(r.checks.isEmpty());
        EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)"}));
        EXPECT_EQ(r.unreadable, QStringList({fileName(m.files[1].path) + ": recording is empty",
                                             fileName(m.files[2].path) + ": recording too small",
                                             fileName(m.files[3].path) + ": damaged recording header"}));
        // The fault is told once, under the recording; the table beside it draws no report of its
        // own.
        EXPECT_TRUE(r.tableErrors.isEmpty());
        EXPECT_EQ(r.ends, 1);
    }
    EXPECT_EQ(folderFiles(dir.path()), before);
}

TEST(FolderScanner, ARecordingTheBuildCannotServeIsNotOfferedAgain)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs = backupSpec(2, 1);
    fs.ttxVersion = -1;
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    QByteArray bytes = readFile(m.files[1].path);
    recgen::CorruptSpec c;
    // This recording keeps its valid header, so it passes the first check and asks for a build;
    // only the build, reading through it, finds that there is no key frame.
    c.kind = recgen::Corruption::NoKeyFlags;
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[1], c));
    writeFile(m.files[1].path, bytes);
    writeFile(dir.filePath("empty.ssf"), QByteArray());

    // The empty one does not ask for a build; the two others do.
    Scanner scanner(dir.path());
    ScanResult r = scanner.run();
    ASSERT_EQ(r.checks, QList<int>({3}));
    buildTables(dir.path());

    // The listing after the build names the one that got no table.
    r = scanner.relist();
    // The table is still missing, but the listing after a build must not ask again. Otherwise
    // build and listing would follow each other without end.
    EXPECT_TRUE(r.checks.isEmpty());
    EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)"}));
    EXPECT_EQ(r.unreadable, QStringList({fileName(m.files[1].path) + ": no key frame found",
                                         "empty.ssf: recording is empty"}));
    EXPECT_EQ(r.ends, 1);
}

TEST(FolderScanner, DamagedTablesAreReportedWithTheirReason)
{
    const QVector<TableDamage> damages = tableDamages();
    QTemporaryDir dir;
    // One channel, so that a table of another channel is told by its own.
    recgen::FolderSpec fs = backupSpec(1, damages.size() + 1);
    fs.base.durationMs = 3000;
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    QStringList expected;
    // File 0 stays sound and damage i goes to file i + 1, which is why the folder was made with
    // one file more than there are damages. The expected reports follow the same order.
    for (int i = 0; i < damages.size(); ++i) {
        const recgen::FileInfo &f = m.files[i + 1];
        writeFile(f.ttxPath, damages[i].apply(readFile(f.ttxPath)));
        expected << fileName(f.path) + " " + fileName(f.ttxPath) + ": " + damages[i].reason;
    }
    // Taken after the damage was done, to show that two listings leave the damaged tables exactly
    // as they found them.
    QStringList hashes;
    for (const recgen::FileInfo &f : m.files)
        hashes << sha256(f.ttxPath);

    Scanner scanner(dir.path());
    for (bool afterBuild : {false, true}) {
        SCOPED_TRACE(afterBuild ? "listing after a build" : "first listing");
        const ScanResult r = afterBuild ? scanner.relist() : scanner.run();
        EXPECT_TRUE(r.checks.isEmpty());
        EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)"}));
        EXPECT_EQ(r.tableErrors, expected);
        EXPECT_TRUE(r.unreadable.isEmpty());
        EXPECT_EQ(r.ends, 1);
    }
    for (int i = 0; i < m.files.size(); ++i)
        EXPECT_EQ(sha256(m.files[i].ttxPath), hashes[i]) << i;
}

// An entry outside the recording makes the table a lie: it is reported to
// be made again, and the listing after the build starts where the data do.
TEST(FolderScanner, EntryTimesOutsideTheRecordingAreNotItsStart)
{
    // Entry times are written as hours, minutes and seconds in one number: 83000 is 08:30:00 and
    // 90502 is 09:05:02, one second before the recording's start at 09:05:03.
    for (qint32 lie : {256199 /* no time of day */, 83000 /* a minute the recording does not touch */,
                       90502 /* a second before the recording */}) {
        SCOPED_TRACE(lie);
        QTemporaryDir dir;
        recgen::FolderSpec fs = backupSpec(1, 1);
        fs.base.durationMs = 3000;
        const recgen::Manifest m = writeBackup(dir.path(), fs);
        ASSERT_EQ(m.files[0].keyEntries.size(), 3);
        QByteArray table = readFile(m.files[0].ttxPath);
        // ttxCountAt moves this to the entry count. The first entry begins 4 bytes further on with
        // its 4-byte offset, and its time comes after that, hence the two fours below.
        int at = 0;
        ttxCountAt(table, at);
        putI32(table, at + 4 + 4, lie);
        // 90502 falls into minute 9 * 60 + 5 = 545 of the day, the minute in which the recording
        // starts. The minute marks therefore cannot rule it out; the entry has to be compared with
        // the data themselves.
        if (lie == 90502) {
            // Its minute marked, so that only the data tell.
            table[1 + 4 + 1 + 1 + quint8(table[6]) + 1 + 32 + 9 * 60 + 5] = char(1);
        }
        writeFile(m.files[0].ttxPath, table);
        Scanner scanner(dir.path());
        ScanResult r = scanner.run();
        // No row is given at all, since a label taken from the first entry would show the false
        // time.
        EXPECT_TRUE(r.labels.isEmpty());
        ASSERT_EQ(r.tableErrors.size(), 1);
        BackupFileStatus_Vorne builder;
        // Built directly on the test's thread while the scanner's thread waits idle in its event
        // loop, so the two never touch the folder at once.
        ASSERT_TRUE(builder.buildTimeTable(m.files[0].path));
        r = scanner.relist();
        EXPECT_EQ(r.labels, QStringList({"[CH:1] Gate (09:05:03)"}));
        EXPECT_TRUE(r.tableErrors.isEmpty());
        // The build sets the old table aside with the false entry still in it, in place of
        // overwriting it.
        EXPECT_EQ(readFile(m.files[0].ttxPath + ".bad"), table);
    }
}

TEST(FolderScanner, RecorderDayAndHourFolders)
{
    for (recgen::Layout layout : {recgen::Layout::Recorder, recgen::Layout::RecorderHours}) {
        QTemporaryDir dir;
        recgen::FolderSpec fs;
        fs.layout = layout;
        fs.channels = 2;
        fs.filesPerChannel = 2;
        fs.base = smallSpec();
        fs.base.durationMs = 2000;
        recgen::Manifest m;
        ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
        // The hour layout puts the files one level deeper, and the scanner is given that innermost
        // folder in both cases.
        const QString folder = dir.filePath(layout == recgen::Layout::Recorder ? "20240131" : "20240131/12");
        Scanner scanner(folder, 2);
        const ScanResult r = scanner.run();
        // Ordered by time first and by channel within the same time. The labels take another form
        // than those of a backup folder: a two-digit channel and the date in place of the camera
        // name.
        EXPECT_EQ(r.labels, QStringList({"[CH:01] 2024/01/31 (12:00:00)", "[CH:02] 2024/01/31 (12:00:00)",
                                         "[CH:01] 2024/01/31 (12:00:02)", "[CH:02] 2024/01/31 (12:00:02)"}));
        ASSERT_EQ(r.items.size(), 4);
        // The name is made of the time 12:00:02 and the channel 01 counted from zero, which the
        // label shows as CH:02.
        EXPECT_EQ(r.items[3].at(1).toString(), "12000201.idx");
        EXPECT_EQ(r.items[3].at(2).toInt(), 20240131);
        EXPECT_FALSE(r.items[3].at(3).toBool());
        EXPECT_EQ(r.ends, 1);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("20240131"));
    // Both files are empty, so the row can come only from the name: 12000003 gives 12:00:00 and
    // channel 3, shown as CH:04.
    writeFile(dir.filePath("20240131/12000003.idx"), "");
    writeFile(dir.filePath("20240131/12000003.ssf"), "");
    Scanner scanner(dir.filePath("20240131"), 2);
    EXPECT_EQ(scanner.run().labels, QStringList({"[CH:04] 2024/01/31 (12:00:00)"}));
}

// An index file that does not serve its recording is made again from the
// recording, the old kept as .bad and the recording named; the recording
// is listed, and a good index is left as it is.
TEST(FolderScanner, ARecorderIndexThatLiesIsMadeAgainAndKeptAsBad)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs;
    fs.layout = recgen::Layout::Recorder;
    fs.channels = 2;
    fs.base = smallSpec();
    fs.base.durationMs = 4000;
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
    const QString lyingPath = m.files[0].idxPath;
    const QString goodPath = m.files[1].idxPath;
    const QByteArray good = readFile(lyingPath);
    const QByteArray other = readFile(goodPath);
    // The count says ten more entries than follow.
    QByteArray lying = good;
    // The count takes two bytes from byte 8 on, the low one first. Raising it by ten while adding
    // no entries makes the index promise more than the file holds. The cast keeps the sum from
    // starting at a negative char.
    lying[8] = char(quint8(lying[8]) + 10);
    writeFile(lyingPath, lying);

    Scanner scanner(dir.filePath("20240131"), 2);
    const ScanResult r = scanner.run();
    EXPECT_EQ(r.labels.size(), 2);
    // The report names the recording together with the name under which its old index was kept.
    EXPECT_EQ(r.remade, QStringList({fileName(m.files[0].path) + ": " + fileName(lyingPath) + ".bad"}));
    EXPECT_EQ(readFile(lyingPath + ".bad"), lying);
    // The new one places the key frames where the recorder's did.
    VORNE_STRUCTURE::VORNE_IDXFILE made, want;
    ASSERT_GT(made.parse(readFile(lyingPath)), 0);
    ASSERT_GT(want.parse(good), 0);
    // Entries are compared by offset and time and not the files as a whole, because those two
    // values decide where a key frame is found.
    ASSERT_EQ(made.entries.size(), want.entries.size());
    for (int i = 0; i < want.entries.size(); ++i) {
        EXPECT_EQ(made.entries[i].offset, want.entries[i].offset) << i;
        EXPECT_EQ(made.entries[i].milliseconds, want.entries[i].milliseconds) << i;
    }
    EXPECT_TRUE(recformat::indexFileProblem(lyingPath, m.files[0].path).isEmpty());
    // The index beside it served its recording, so it must keep its bytes and get no .bad copy.
    EXPECT_EQ(readFile(goodPath), other);
    EXPECT_FALSE(QFileInfo::exists(goodPath + ".bad"));

    // Listed again: nothing left to mend.
    Scanner again(dir.filePath("20240131"), 2);
    // A new scanner carries nothing over from the first one, so an empty list means that the
    // mended index on disk now passes the check.
    EXPECT_TRUE(again.run().remade.isEmpty());
}

// On media that cannot be written, an index file that does not serve its
// recording is left as it is, the recording still listed, and named once
// as corrected for this session, however often the folder is listed.
// Seen failing: not named.
TEST(FolderScanner, ARecorderIndexThatLiesOnReadOnlyMediaIsNamedOnceAndLeftAsItIs)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs;
    fs.layout = recgen::Layout::Recorder;
    fs.channels = 2;
    fs.base = smallSpec();
    fs.base.durationMs = 4000;
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
    const QString lyingPath = m.files[0].idxPath;
    QByteArray lying = readFile(lyingPath);
    lying[8] = char(quint8(lying[8]) + 10);
    writeFile(lyingPath, lying);
    std::mutex mutex;
    QStringList named;
    // The lambda has no receiver object, so it runs on the thread that emits, which is the
    // scanner's; that is why the list is guarded by the mutex. The connection is kept to be cut
    // before the locals it refers to go away, since the TableMender instance lives on.
    const QMetaObject::Connection connection =
        QObject::connect(&TableMender::instance(), &TableMender::tableCorrectedForSession,
                         [&](const QString &recording, const QString &sideFile) {
                             std::lock_guard<std::mutex> lock(mutex);
                             named << recording + ": " + sideFile;
                         });
    // Each round makes a new scanner, so whatever keeps the second listing from naming the index
    // again cannot be kept in the worker.
    for (int listing = 0; listing < 2; ++listing) {
        Scanner scanner(dir.filePath("20240131"), 2);
        scanner.worker->writableCheck = [](const QString &) { return false; };
        const ScanResult r = scanner.run();
        EXPECT_EQ(r.labels.size(), 2);
        // Nothing was written, so nothing may be reported as made again; the correction is told
        // through TableMender's signal alone.
        EXPECT_TRUE(r.remade.isEmpty());
    }
    QObject::disconnect(connection);
    EXPECT_EQ(readFile(lyingPath), lying);
    EXPECT_FALSE(QFileInfo::exists(lyingPath + ".bad"));
    std::lock_guard<std::mutex> lock(mutex);
    // One entry after two listings, naming the recording and then its index.
    EXPECT_EQ(named, QStringList({fileName(m.files[0].path) + ": " + fileName(lyingPath)}));
}

// A cancelled build names what it did not reach as not built, never as a
// recording without key frames; the follow-up listing asks for no build of
// them, and a build run again makes them all.
TEST(FolderScanner, ACancelledBuildNamesWhatItDidNotReachAsNotBuilt)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs = backupSpec(3, 4);
    fs.ttxVersion = -1;
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    ASSERT_EQ(m.files.size(), 12);
    Scanner scanner(dir.path());
    ScanResult r = scanner.run();
    ASSERT_EQ(r.checks, QList<int>({12}));

    // Cancelled on the building thread once four recordings are handled.
    BackupFileStatusPack pack;
    // A plain int is enough: only the building thread changes it while the build runs, and the
    // test reads it after destroy.
    int handled = 0;
    // The direct connection runs the lambda inside the emission, on the building thread. The
    // cancel thus takes hold before the fifth recording is begun; a queued one would not arrive
    // before the build had gone further.
    QObject::connect(&pack, &BackupFileStatusPack::signalTTXProgress, &pack, [&] {
        if (++handled == 4)
            pack.cancel();
    }, Qt::DirectConnection);
    pack.setIndexJob(dir.path(), 1, nullptr);
    pack.start();
    pack.destroy();
    const QStringList notReached = pack.notReached();
    EXPECT_EQ(handled, 4);
    // Of 12 recordings 4 were handled, so exactly 8 remain and none is counted twice or left out.
    ASSERT_EQ(notReached.size(), 8);

    r = scanner.relistAfterBuild(notReached);
    // The four that were reached have their tables and are listed as usual, although the build as
    // a whole was cancelled.
    EXPECT_EQ(r.labels.size(), 4);
    EXPECT_TRUE(r.unreadable.isEmpty()) << r.unreadable.join('\n').toStdString();
    QStringList named = r.notBuilt;
    // Both lists are sorted because it matters which recordings are named and not in which order.
    named.sort();
    QStringList expected = notReached;
    expected.sort();
    EXPECT_EQ(named, expected);
    EXPECT_EQ(r.ends, 1);

    // The listing that follows a cancelled build of the button lists at
    // once, the unreached ones named the same way.
    {
        Scanner after(dir.path());
        // Given before the first listing, this takes the place of relistAfterBuild: a new scanner
        // then lists at once and does not ask for a build for the eight missing tables.
        after.worker->notBuilt = notReached;
        const ScanResult a = after.run();
        EXPECT_TRUE(a.checks.isEmpty());
        EXPECT_EQ(a.labels.size(), 4);
        EXPECT_EQ(a.notBuilt.size(), 8);
        EXPECT_TRUE(a.unreadable.isEmpty());
    }

    // Built again: every recording gets its table and its row.
    pack.setIndexJob(dir.path(), 1, nullptr);
    // Setting up the next job must already clear the list, or the names of the cancelled build
    // would carry over into the new one.
    EXPECT_TRUE(pack.notReached().isEmpty());
    pack.start();
    pack.destroy();
    EXPECT_TRUE(pack.notReached().isEmpty());
    Scanner again(dir.path());
    r = again.run();
    EXPECT_TRUE(r.checks.isEmpty());
    // All 12 have a row, so the earlier cancel left nothing behind that hinders the second build.
    EXPECT_EQ(r.labels.size(), 12);
    EXPECT_TRUE(r.notBuilt.isEmpty());
    EXPECT_TRUE(r.unreadable.isEmpty());
}

// One recording whose scan the cancel cuts short: not built, not "no key
// frame"; a recording the build did try and found no key frame in still
// says so.
TEST(FolderScanner, ARecordingCancelledWithinItsScanIsNotBuilt)
{
    QTemporaryDir dir;
    recgen::FolderSpec fs = backupSpec(2, 1);
    fs.ttxVersion = -1;
    fs.base.durationMs = 20000;
    const recgen::Manifest m = writeBackup(dir.path(), fs);
    QByteArray bytes = readFile(m.files[0].path);
    recgen::CorruptSpec c;
    // The first recording gets no table because it has no key frame and the second because of the
    // cancel. The two must be told apart though both end without a table.
    c.kind = recgen::Corruption::NoKeyFlags;
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], c));
    writeFile(m.files[0].path, bytes);

    BackupFileStatus_Vorne builder;
    // The cancel comes as the second recording's scan begins (the check
    // of its folder runs right before the scan).
    int checks = 0;
    // Everything runs on the test's thread, so the counter needs no guard. The answer stays true
    // even on the cancelling call, so that the cancel and not a read-only folder is what stops the
    // build.
    builder.setWritableCheck([&](const QString &) {
        if (++checks == 2)
            builder.cancel();
        return true;
    });
    EXPECT_FALSE(builder.makeIndexFolder(dir.path()));
    // The first recording is not in the list: it was tried to its end and failed for a reason of
    // its own.
    EXPECT_EQ(builder.notReached(), QStringList({fileName(m.files[1].path)}));
    EXPECT_FALSE(QFile::exists(m.files[1].ttxPath));

    // Listed after the build (from the scanner's own thread, or afresh as
    // the button's build does): what the build tried is reported as before.
    Scanner scanner(dir.path());
    const ScanResult first = scanner.run();
    ASSERT_EQ(first.checks, QList<int>({2}));
    const ScanResult r = scanner.relistAfterBuild(builder.notReached());
    Scanner afresh(dir.path());
    afresh.worker->notBuilt = builder.notReached();
    // Both ways of passing on the unreached names must give the same result: the slot on the
    // scanner that asked for the build, and the field on a new one.
    for (const ScanResult &listed : {r, afresh.run()}) {
        EXPECT_TRUE(listed.checks.isEmpty());
        EXPECT_EQ(listed.notBuilt, QStringList({fileName(m.files[1].path)}));
        EXPECT_EQ(listed.unreadable, QStringList({fileName(m.files[0].path) + ": no key frame found"}));
        EXPECT_EQ(listed.ends, 1);
    }
}

// The header's channel byte: 0..63 are listed; any other is named with its
// channel, gets no table, and asks for no build.
TEST(FolderScanner, AHeaderChannelThePlayerCannotShowIsNamedNotListed)
{
    // Offset of the channel byte: the FILE record comes first in the header.
    constexpr int channelByte = 40 + 46;
    // The values stand at the edges: 0 and 63 are the first and last channel shown, 64 is the
    // first beyond, and 255 is the most a byte holds.
    for (const int channel : {0, 63, 64, 200, 255}) {
        SCOPED_TRACE(channel);
        const bool shown = channel < 64;
        for (const bool withTable : {false, true}) {
            SCOPED_TRACE(withTable ? "beside its table" : "without a table");
            QTemporaryDir dir;
            recgen::FileSpec spec = smallSpec();
            spec.durationMs = 1000;
            spec.startTime = QTime(9, 5, 3);
            spec.cameraName = "Gate";
            // For a channel that cannot be shown the recording is first made with channel 7, and
            // the byte is changed afterwards.
            spec.channel = shown ? channel : 7;
            const QString path = dir.filePath("ch01_20240131_090503.ssf");
            recgen::Manifest m;
            ASSERT_TRUE(recgen::writeRecording(path, spec, m));
            if (withTable)
                writeFile(dir.filePath("ch01_20240131_090503.ttx"), recgen::timeTableBytes(m.files[0], spec));
            if (!shown) {
                QByteArray bytes = readFile(path);
                // Finding the 7 proves that the offset really leads to the channel byte before it
                // is overwritten.
                ASSERT_EQ(int(uint8_t(bytes[channelByte])), 7);
                bytes[channelByte] = char(channel);
                writeFile(path, bytes);
            }

            Scanner scanner(dir.path());
            ScanResult r = scanner.run();
            // Only a shown channel without a table goes through a build. For the others the first
            // listing is already the final one, and the expectations below then hold for every
            // combination.
            if (!withTable && shown) {
                ASSERT_EQ(r.checks, QList<int>({1}));
                buildTables(dir.path());
                r = scanner.relist();
            }
            EXPECT_TRUE(r.checks.isEmpty());
            EXPECT_TRUE(r.unreadable.isEmpty()) << r.unreadable.join('\n').toStdString();
            EXPECT_EQ(r.ends, 1);
            if (shown) {
                EXPECT_TRUE(r.badChannels.isEmpty());
                EXPECT_EQ(r.labels, QStringList({QStringLiteral("[CH:%1] Gate (09:05:03)").arg(channel + 1)}));
                continue;
            }
            EXPECT_TRUE(r.labels.isEmpty());
            // The report carries the number as stored, counted from zero, while the refusal counts
            // from one: byte 64 is reported as 64 and refused with "channel 65 ".
            EXPECT_EQ(r.badChannels, QStringList({"ch01_20240131_090503.ssf: " + QString::number(channel)}));
            // The build refuses it, with the reason the probe tells.
            EXPECT_TRUE(ttxbuild::buildRefusal(path, true, true)
                            .startsWith(QStringLiteral("channel %1 ").arg(channel + 1)));
            if (!withTable) {
                BackupFileStatus_Vorne builder;
                // Called directly, past the listing, the build must still refuse and leave no
                // table behind.
                EXPECT_FALSE(builder.buildTimeTable(path));
                EXPECT_FALSE(QFile::exists(dir.filePath("ch01_20240131_090503.ttx")));
            }
        }
    }
}

// A recorder folder names no channel beyond the player's in its .idx names.
TEST(FolderScanner, RecorderIndexNamesBeyondThePlayersChannelsAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("20240131"));
    // The last two digits are the channel counted from zero, so 63 is still shown as CH:64 while
    // 64 and 99 are named. The files are empty, so the channel can be taken only from the name.
    for (const char *name : {"12000000", "12000063", "12000064", "12000099"}) {
        writeFile(dir.filePath(QStringLiteral("20240131/") + name + ".idx"), "");
        writeFile(dir.filePath(QStringLiteral("20240131/") + name + ".ssf"), "");
    }
    Scanner scanner(dir.filePath("20240131"), 2);
    const ScanResult r = scanner.run();
    EXPECT_EQ(r.labels, QStringList({"[CH:01] 2024/01/31 (12:00:00)", "[CH:64] 2024/01/31 (12:00:00)"}));
    EXPECT_EQ(r.badChannels, QStringList({"12000064.idx: 64", "12000099.idx: 99"}));
}

// A folder the user may not read is named, and nothing of it is listed.
TEST(FolderScanner, AFolderThatCannotBeReadIsNamed)
{
    QTemporaryDir dir;
    writeBackup(dir.path(), backupSpec(2, 1));
    {
        Scanner scanner(dir.path());
        // Replaced before run, so the refusal can be tested even where the user running the test
        // may read everything.
        scanner.worker->folderReadableCheck = [](const QString &) { return false; };
        const ScanResult r = scanner.run();
        EXPECT_EQ(r.unreadableFolders, QStringList({dir.path()}));
        EXPECT_TRUE(r.items.isEmpty());
        EXPECT_TRUE(r.checks.isEmpty());
        // The end is sent for a refused folder too, so whoever waits for the listing does not
        // hang.
        EXPECT_EQ(r.ends, 1);
    }
    // The check itself, as a user without root's rights meets it.
    ReadFileThread worker;
    ASSERT_TRUE(worker.folderReadableCheck);
    EXPECT_TRUE(worker.folderReadableCheck(dir.path()));
    // A folder that does not exist passes this check, so it is not reported as one the user lacks
    // the rights for.
    EXPECT_TRUE(worker.folderReadableCheck(dir.filePath("missing")));
    // Root passes over the permission bits, so these expectations hold only for other users.
    if (::geteuid() != 0) {
        // Reading a folder takes two rights: with execute alone its names cannot be listed, and
        // with read alone the files under those names cannot be reached. Either one by itself must
        // be refused.
        for (const QFile::Permissions p : {QFile::Permissions(QFile::ExeOwner | QFile::ExeUser),
                                           QFile::Permissions(QFile::ReadOwner | QFile::ReadUser)}) {
            ASSERT_TRUE(QFile::setPermissions(dir.path(), p));
            EXPECT_FALSE(worker.folderReadableCheck(dir.path())) << int(p);
        }
        // The rights are given back so that QTemporaryDir can remove the folder and its files.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(FolderScanner, StopFlagEndsTheListing)
{
    QTemporaryDir dir;
    writeBackup(dir.path(), backupSpec(3, 1));
    {
        Scanner scanner(dir.path());
        // Set before the thread starts, so the listing meets the flag before its first file; it
        // gives no row but still sends its end.
        scanner.worker->stop = 1;
        const ScanResult r = scanner.run();
        EXPECT_TRUE(r.items.isEmpty());
        EXPECT_EQ(r.ends, 1);
    }
    {
        Scanner scanner(dir.path());
        // The lambda takes a copy of this pointer and, connected directly, runs inside the
        // emission on the scanner's thread. The flag is therefore set before the next file is
        // looked at. A queued call would wait behind the running slot and come only after all
        // three were listed.
        ReadFileThread *worker = scanner.worker;
        // Set from the scanner's thread right after its first report.
        QObject::connect(worker, &ReadFileThread::signalAddItem, worker, [worker] { worker->stop = 1; },
                         Qt::DirectConnection);
        const ScanResult r = scanner.run();
        // Exactly one of the three: the row already sent stays, and the loop must look at the flag
        // again before each further one.
        EXPECT_EQ(r.items.size(), 1);
        EXPECT_EQ(r.ends, 1);
    }
}

} // namespace

} // namespace folder_scanner_test

#include "FolderScannerTest.moc"
