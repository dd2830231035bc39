/*
 * Crashes forked copies of the test process on purpose and inspects what CSelfDump leaves behind:
 * a text dump named after prefix, version and local time, and a section in CrashDmp.log. The
 * writer is built inside the child, so its signal handling and settings end with that child. The
 * parent waits for the child, compares the signal that ended it, and then reads the folder.
 * Whatever the parent must know in advance, such as the faulting address or the folder path, is
 * therefore set up before the fork.
 */
#include <gtest/gtest.h>

#include "SelfDump.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace self_dump_test {

namespace {

struct Child {
    // Holds the result of fork, so it is -1 when the fork failed. The signal then stays 0 and the
    // callers' check of it fails.
    pid_t pid = -1;
    int signal = 0; // the signal that ended it, or 0 when it exited
};

// Runs `body` in a forked child, which is expected to die of a signal.
template <typename Body>
Child runChild(Body body)
{
    // The child gets a copy of unflushed stdio buffers, and their text could come out twice if it
    // were flushed there as well.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_DUMPABLE, 0); // no core file from the test's crashes
        // The body is meant not to return. If it does, _exit ends the child with no signal, which
        // the callers see as 0. Returning from here instead would let the child run the rest of
        // the test, where its copy of the QTemporaryDir would delete the parent's folder.
        body();
        ::_exit(99);
    }
    Child child;
    child.pid = pid;
    int status = 0;
    // The signal is recorded after a successful wait for a child that was killed; a normal exit,
    // such as status 99, leaves it at 0.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status))
        child.signal = WTERMSIG(status);
    return child;
}

// A real fault (not raise) so that the dump shows its address.
void *g_forbiddenPage = nullptr;
// The page is mapped with PROT_NONE, so the write faults, and volatile keeps the compiler from
// dropping it.
void faultOnForbiddenPage()
{
    *static_cast<volatile int *>(g_forbiddenPage) = 1;
}

// Deep recursion that the compiler cannot turn into a loop.
volatile int g_depthLimit = 1 << 30;
int overflowStack(int depth)
{
    // Each level reads its frame after the inner call returns, so it must keep its own 1 KiB. The
    // limit of 2^30 levels would need about 1 TiB, so a usual stack runs out long before.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth < g_depthLimit ? overflowStack(depth + 1) + frame[0] : 0;
}

// Sorted by name. The time stamps have a fixed width, so dumps of one prefix and version come out
// oldest first, and callers may compare by index.
QStringList dumpFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Name);
}

// Reads CrashDmp.log with Python's configparser: [[section, [[key, value]...]]...].
QJsonArray readCrashLog(const QString &folder)
{
    // RawConfigParser leaves percent signs alone, and optionxform = str keeps the case of the
    // keys, which would otherwise be lowered. The parser is strict by default and refuses a
    // section name that occurs twice, so two crashes logged in one folder need different names. A
    // refused log gives a non-zero exit code and an empty array here.
    const QString script = QStringLiteral(R"(
import configparser, json, sys
parser = configparser.RawConfigParser()
parser.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    parser.read_file(f)
print(json.dumps([[s, [[k, v] for k, v in parser.items(s)]] for s in parser.sections()]))
)");
    const auto result = testsupport::runPython(script, {folder + QStringLiteral("/CrashDmp.log")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    return QJsonDocument::fromJson(result.standardOutput).array();
}

// A record is [section, pairs], so index 1 holds the pairs in the order of the log. Comparing the
// result with kLogKeys therefore checks order and extra keys as well as presence.
QStringList keysOf(const QJsonArray &record)
{
    QStringList keys;
    for (const QJsonValue &pair : record.at(1).toArray())
        keys << pair.toArray().at(0).toString();
    return keys;
}

// The marker keeps an absent key apart from one with an empty value, which matters for DumpPath:
// it must be there but empty when no dump was written.
QString valueOf(const QJsonArray &record, const QString &key)
{
    for (const QJsonValue &pair : record.at(1).toArray())
        if (pair.toArray().at(0).toString() == key)
            return pair.toArray().at(1).toString();
    return QStringLiteral("<missing>");
}

const QStringList kLogKeys{QStringLiteral("Prefix"), QStringLiteral("DumpPath"),
                           QStringLiteral("ProcessId"), QStringLiteral("CrashModulePath"),
                           QStringLiteral("SuccessWriteDump")};

// Symbolic links are resolved, as the log is expected to hold the real path of the executable.
QString executablePath()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

// Follows one real fault through all that the writer leaves: the folder, the file name, the dump
// text and the log record. They must agree with each other on time, process id and path.
TEST(SelfDump, CrashLeavesANamedDumpAndALogRecord)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A folder that does not exist yet: the writer makes it.
    const QString folder = temp.path() + QStringLiteral("/product/dump");
    const QByteArray folder8 = folder.toLocal8Bit();
    // Mapped before the fork, so the page has the same address in the child and the parent knows
    // which fault address to look for.
    g_forbiddenPage = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(g_forbiddenPage, MAP_FAILED);

    // One second of slack on either side, because the stamp in the name is cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const Child child = runChild([&] {
        CSelfDump dump(folder8.constData(), nullptr, 0, 0x100000, nullptr, nullptr);
        faultOnForbiddenPage();
    });
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1000);
    ::munmap(g_forbiddenPage, 4096);

    EXPECT_EQ(child.signal, SIGSEGV); // the crash still ends the process as before
    struct stat st;
    ASSERT_EQ(::stat(folder8.constData(), &st), 0);
    // The mask drops the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Without a prefix the executable's name is used.
    const QStringList dumps = dumpFiles(folder);
    ASSERT_EQ(dumps.size(), 1) << dumps.join(' ').toStdString();
    // The captured group is the 14-digit stamp, used below both as a time and as the start of the
    // log section name.
    const QRegularExpression namePattern(QStringLiteral(R"(^test_common\(1\.1\.4\.74\)_(\d{14})\.dmp$)"));
    const QRegularExpressionMatch name = namePattern.match(dumps.first());
    ASSERT_TRUE(name.hasMatch()) << dumps.first().toStdString();
    const QString stamp = name.captured(1);
    const QDateTime crashTime = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(crashTime.isValid());
    // The lower bound is cut to a whole second like the stamp: 12:00:04.700 becomes 12:00:04.000.
    EXPECT_GE(crashTime, before.addMSecs(-before.time().msec()));
    EXPECT_LE(crashTime, after);

    QFile file(folder + '/' + dumps.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The page is already unmapped, so just the value of the pointer is used. It is padded to 16
    // hex digits, for example 7f12a0000000 to 00007f12a0000000.
    const QByteArray address = QByteArray::number(reinterpret_cast<quintptr>(g_forbiddenPage), 16)
                                   .rightJustified(16, '0');
    // "[stack]" is the label Linux gives the main stack in a process's memory map, so finding it
    // shows that the map itself was written and not just its heading.
    for (const QByteArray &marker :
         {QByteArray("Version: 1.1.4.74\n"), QByteArray("Signal: 11 (SIGSEGV)\n"),
          "Fault address: 0x" + address + "\n", "Process id: " + QByteArray::number(child.pid) + "\n",
          QByteArray("\nBacktrace:\n"), QByteArray("test_common("), QByteArray("\nMemory map:\n"),
          QByteArray("[stack]")}) {
        EXPECT_TRUE(text.contains(marker)) << marker.constData();
    }

    const QJsonArray log = readCrashLog(folder);
    ASSERT_EQ(log.size(), 1);
    // For the stamp 20240131120005 the pattern below is ^20240131_120005\d{3}$.
    const QJsonArray record = log.at(0).toArray();
    // Section: the same local time as the name, with milliseconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + stamp.left(8) + '_' + stamp.mid(8) + QStringLiteral("\\d{3}$"))
                    .match(record.at(0).toString()).hasMatch())
        << record.at(0).toString().toStdString();
    EXPECT_EQ(keysOf(record), kLogKeys);
    EXPECT_EQ(valueOf(record, QStringLiteral("Prefix")), QStringLiteral("test_common"));
    EXPECT_EQ(valueOf(record, QStringLiteral("DumpPath")), folder + '/' + dumps.first());
    EXPECT_EQ(valueOf(record, QStringLiteral("ProcessId")), QString::number(child.pid));
    EXPECT_EQ(valueOf(record, QStringLiteral("CrashModulePath")), executablePath());
    EXPECT_EQ(valueOf(record, QStringLiteral("SuccessWriteDump")), QStringLiteral("yes"));
}

// Each row runs in its own child and its own folder, so exactly one dump must be there afterwards.
// The SIGSEGV row exhausts the stack, while the others send the signal from within the process.
TEST(SelfDump, EachCrashSignalIsReportedAndStillEndsTheProcess)
{
    struct Case {
        int signal;
        const char *marker;
        bool sent; // raised by the process itself rather than a fault
        void (*crash)();
    } cases[] = {
        {SIGABRT, "Signal: 6 (SIGABRT)\n", true, [] { std::abort(); }},
        {SIGFPE, "Signal: 8 (SIGFPE)\n", true, [] { ::raise(SIGFPE); }},
        {SIGBUS, "Signal: 7 (SIGBUS)\n", true, [] { ::raise(SIGBUS); }},
        {SIGILL, "Signal: 4 (SIGILL)\n", true, [] { ::raise(SIGILL); }},
        // The handler runs on its own stack, so an exhausted one is reported too.
        {SIGSEGV, "Signal: 11 (SIGSEGV)\n", false, [] { overflowStack(0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marker);
        QTemporaryDir temp;
        const QByteArray folder = temp.path().toLocal8Bit();
        const Child child = runChild([&] {
            CSelfDump dump(folder.constData(), "cam", 0, 0x100000, nullptr, nullptr);
            c.crash();
        });
        EXPECT_EQ(child.signal, c.signal);
        const QStringList dumps = dumpFiles(temp.path());
        ASSERT_EQ(dumps.size(), 1);
        EXPECT_TRUE(dumps.first().startsWith(QStringLiteral("cam(1.1.4.74)_")));
        QFile file(temp.path() + '/' + dumps.first());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(c.marker));
        // Compared with c.sent in both directions: a signal the child sent itself must name its
        // own pid as the sender, and the stack overflow must not have that line.
        EXPECT_EQ(text.contains("Sent by process: " + QByteArray::number(child.pid) + "\n"), c.sent);
        EXPECT_TRUE(text.contains("\nMemory map:\n"));
    }
}

namespace {
// The argument is the last one given to the CSelfDump constructor. An answer of 0 suppresses the
// dump and 1 lets it be written; the log record is made either way.
int vetoByValue(void *argument)
{
    return *static_cast<int *>(argument);
}
} // namespace

// Without a dump the record still has all its keys, with SuccessWriteDump at "no" and DumpPath
// empty. The row that answers 1 shows that the callback's value decides, not its mere presence.
TEST(SelfDump, LogOnlyModesRecordWithoutDump)
{
    struct Case {
        const char *what;
        int mode;
        bool withVeto;
        int vetoAnswer;
        bool expectDump;
    } cases[] = {
        {"mode -1", -1, false, 0, false},
        {"veto answers 0", 0, true, 0, false},
        {"veto answers 1", 0, true, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        const QByteArray folder = temp.path().toLocal8Bit();
        // Lives outside the child's body because the writer gets a pointer to it and reads through
        // it at the crash.
        int answer = c.vetoAnswer;
        // Two crashes into the same folder: each gets its own log section.
        std::vector<pid_t> pids;
        for (int i = 0; i < 2; ++i) {
            ::usleep(2000); // distinct milliseconds in the section names
            const Child child = runChild([&] {
                CSelfDump dump(folder.constData(), "cam", c.mode, 0x100000,
                               c.withVeto ? vetoByValue : nullptr, &answer);
                ::raise(SIGSEGV);
            });
            EXPECT_EQ(child.signal, SIGSEGV);
            pids.push_back(child.pid);
        }
        // Crashes within one second share a dump name, so one or two files.
        EXPECT_EQ(dumpFiles(temp.path()).isEmpty(), !c.expectDump);

        // Sections come back in file order, so record i must carry the pid of crash i. This shows
        // that the second crash adds to the log instead of replacing it.
        const QJsonArray log = readCrashLog(temp.path());
        ASSERT_EQ(log.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonArray record = log.at(i).toArray();
            EXPECT_EQ(keysOf(record), kLogKeys);
            EXPECT_EQ(valueOf(record, QStringLiteral("Prefix")), QStringLiteral("cam"));
            EXPECT_EQ(valueOf(record, QStringLiteral("ProcessId")), QString::number(pids[i]));
            EXPECT_EQ(valueOf(record, QStringLiteral("SuccessWriteDump")),
                      c.expectDump ? QStringLiteral("yes") : QStringLiteral("no"));
            EXPECT_EQ(valueOf(record, QStringLiteral("DumpPath")).isEmpty(), !c.expectDump);
        }
    }
}

// The writer has its folder at construction and loses it before the signal. It must not make the
// folder again while crashing, and the signal must still end the process. rmdir removes empty
// folders only, so the test also relies on nothing being written there before the crash.
TEST(SelfDump, MissingFolderAtCrashTimeWritesNothing)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/dump");
    const QByteArray folder8 = folder.toLocal8Bit();
    const Child child = runChild([&] {
        CSelfDump dump(folder8.constData(), "cam", 0, 0x100000, nullptr, nullptr);
        ::rmdir(folder8.constData());
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(child.signal, SIGSEGV);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Looks in the parent folder too, in case a dump or log landed beside the missing one.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The three old "cam" files add up to 700000 bytes. Removing the oldest brings them to 400000,
// under the limit of 500000, so the other two stay. The "other" file is the oldest and largest of
// all but has a different prefix, so it neither counts nor goes.
TEST(SelfDump, OldDumpsArePrunedUnderTheLimitInForce)
{
    QTemporaryDir temp;
    const QString folder = temp.path();
    // Resizing gives a file its length without writing any content. An ASSERT in here leaves just
    // the lambda, not the test.
    const auto make = [&](const QString &name, qint64 size) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    };
    make(QStringLiteral("cam(1.1.4.74)_20200101000000.dmp"), 300000);
    make(QStringLiteral("cam(1.1.4.74)_20200102000000.dmp"), 300000);
    make(QStringLiteral("cam(1.1.4.74)_20200103000000.dmp"), 100000);
    make(QStringLiteral("other(1.1.4.74)_20190101000000.dmp"), 2000000);

    const QByteArray folder8 = folder.toLocal8Bit();
    const Child child = runChild([&] {
        // 0x100000 keeps the 500000 set before; with 1 MiB nothing would go.
        CSelfDump first(folder8.constData(), "cam", 0, 500000, nullptr, nullptr);
        // Both writers are alive at the crash, yet the four files expected below leave room for a
        // single new dump.
        CSelfDump second(folder8.constData(), "cam", 0, 0x100000, nullptr, nullptr);
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(child.signal, SIGSEGV);
    const QStringList dumps = dumpFiles(folder);
    ASSERT_EQ(dumps.size(), 4) << dumps.join(' ').toStdString();
    EXPECT_EQ(dumps.at(0), QStringLiteral("cam(1.1.4.74)_20200102000000.dmp"));
    EXPECT_EQ(dumps.at(1), QStringLiteral("cam(1.1.4.74)_20200103000000.dmp"));
    EXPECT_TRUE(dumps.at(2).startsWith(QStringLiteral("cam(1.1.4.74)_2"))); // the new dump
    EXPECT_EQ(dumps.at(3), QStringLiteral("other(1.1.4.74)_20190101000000.dmp"));
}

// An offset from UTC remembered at construction would be an hour short at the crash, and the lower
// bound at the end would catch it.
TEST(SelfDump, LocalTimeFollowsADaylightSavingChangeAfterConstruction)
{
    // A zone whose summer time (UTC+1) starts two seconds from now; the child
    // sets up the writer before the change and crashes after it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The zone rule is given in whole seconds, so the milliseconds are cut off and the change lies
    // between one and two seconds ahead.
    const QDateTime change = now.addSecs(2).addMSecs(-now.time().msec());
    if (change.date() != now.date())
        GTEST_SKIP() << "too close to midnight";
    const int day = change.date().dayOfYear() - 1; // zero-based, leap day counted
    // In this POSIX form the sign is reversed, so BBB-1 is one hour ahead of UTC. AAA0 equals UTC,
    // so the UTC time of the change can be used as it is. For a change on 5 March 2025 at 10:00:02
    // the text is AAA0BBB-1,63/10:00:02,163/02:00:00. Summer time ends 100 days later, wrapping
    // into the next year if need be, well away from the test.
    const QByteArray zone = QStringLiteral("AAA0BBB-1,%1/%2,%3/02:00:00")
                                .arg(day)
                                .arg(change.time().toString(QStringLiteral("HH:mm:ss")))
                                .arg((day + 100) % 365)
                                .toLatin1();
    QTemporaryDir temp;
    const QByteArray folder = temp.path().toLocal8Bit();
    const Child child = runChild([&] {
        ::setenv("TZ", zone.constData(), 1);
        // Built after TZ is set and before the change. The parent's own zone stays as it was,
        // since the variable is set in the child.
        CSelfDump dump(folder.constData(), "cam", 0, 0x100000, nullptr, nullptr);
        while (QDateTime::currentDateTimeUtc() < change.addMSecs(100))
            ::usleep(10000);
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(child.signal, SIGSEGV);
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QStringList dumps = dumpFiles(temp.path());
    ASSERT_EQ(dumps.size(), 1);
    QDateTime stamp = QDateTime::fromString(dumps.first().mid(14, 14), QStringLiteral("yyyyMMddHHmmss"));
    stamp.setTimeSpec(Qt::UTC);
    ASSERT_TRUE(stamp.isValid()) << dumps.first().toStdString();
    // Summer time: one hour ahead of UTC at the crash.
    EXPECT_GE(stamp, change.addSecs(3600));
    EXPECT_LE(stamp, end.addSecs(3600));
}

TEST(SelfDump, LongPrefixIsCutAndStaysInTheFolder)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/dump");
    const QByteArray folder8 = folder.toLocal8Bit();
    const QByteArray prefix = "../" + QByteArray(300, 'x');
    const Child child = runChild([&] {
        CSelfDump dump(folder8.constData(), prefix.constData(), 0, 0x100000, nullptr, nullptr);
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(child.signal, SIGSEGV);
    // 259 bytes of prefix make a name too long for the file system: the
    // failure is logged with the intended path, and nothing lands outside.
    const QString cut = QStringLiteral(".._") + QString(256, QLatin1Char('x'));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"dump"});
    EXPECT_TRUE(dumpFiles(folder).isEmpty());
    const QJsonArray log = readCrashLog(folder);
    ASSERT_EQ(log.size(), 1);
    const QJsonArray record = log.at(0).toArray();
    EXPECT_EQ(valueOf(record, QStringLiteral("Prefix")), cut);
    EXPECT_TRUE(valueOf(record, QStringLiteral("DumpPath")).startsWith(folder + '/' + cut + QStringLiteral("(1.1.4.74)_")));
    EXPECT_EQ(valueOf(record, QStringLiteral("SuccessWriteDump")), QStringLiteral("no"));
}

} // namespace self_dump_test
