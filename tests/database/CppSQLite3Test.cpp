/*
 * Exercises the SQLite wrapper on real database files. The fixture opens a new file in a private
 * folder for each test; the tests run SQL through CppSQLite3DB, walk results with CppSQLite3Query,
 * and use failureOf to turn a thrown exception into a code and message they can compare. Where the
 * wrapper should not vouch for itself, a separate sqlite3 process reads the file or holds its
 * lock, so that program must be installed.
 */
#include "CppSQLite3.h"
#include "DatabaseTestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <type_traits>

namespace cpp_sqlite3_test {

using dbtest::DatabaseTest;

namespace {

// Runs `call`; returns the message of the CppSQLite3Exception it throws
// (with its code), or "no exception".
template <typename F>
std::pair<int, std::string> failureOf(F call)
{
    // Only the wrapper's own exception is caught; another type escapes and fails the test.
    try {
        call();
    } catch (const CppSQLite3Exception &e) {
        return {e.errorCode(), e.errorMessage()};
    }
    // No expectation uses the code -1, so a call that wrongly succeeds shows up as a mismatch.
    return {-1, "no exception"};
}

// A sqlite3 shell that holds the write lock of a file until released.
class LockHolder
{
public:
    // Table t must already exist in the file. The select comes last, so once its output arrives
    // the shell has already worked through the begin and the insert, and the constructor can
    // return.
    explicit LockHolder(const QString &file)
    {
        m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        m_process.write("begin exclusive;\ninsert into t values ('theirs');\nselect 'locked';\n");
        m_process.waitForBytesWritten(10000);
        QByteArray out;
        // Output may arrive in pieces, so it is collected until the word appears or nothing comes
        // for 10 seconds.
        while (!out.contains("locked") && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        EXPECT_TRUE(out.contains("locked"));
    }
    ~LockHolder() { release(); }

    // Commits after `delayCommand` (a shell command such as ".shell sleep 0.3").
    void release(const QByteArray &delayCommand = QByteArray())
    {
        // After wait() the process has ended, so the release() made by the destructor has nothing
        // left to do.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The shell reads its input in order, so it finishes the delay before it sees the commit
        // and keeps the lock meanwhile.
        if (!delayCommand.isEmpty())
            m_process.write(delayCommand + "\n");
        m_process.write("commit;\n");
        // No event loop runs while the test waits on the lock: flush now.
        while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(10000)) {
        }
        // End of input makes the shell exit, which is what wait() waits for.
        m_process.closeWriteChannel();
    }
    void wait() { EXPECT_TRUE(m_process.waitForFinished(20000)); }

private:
    QProcess m_process;
};

} // namespace

class CppSQLite3Test : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because it checks and prepares the folder in which path()
        // names files.
        DatabaseTest::SetUp();
        file = path(QStringLiteral("w.db"));
        db.open(file);
    }

    QString file;
    CppSQLite3DB db;
};

TEST_F(CppSQLite3Test, ScalarsAndCursors)
{
    // A new database has user_version 0, so getting 0 and not the fallback -1 shows that the value
    // was really read.
    EXPECT_EQ(db.execScalar("pragma user_version;", -1), 0);

    db.execDML("create table t (id integer primary key, name text, n integer);"
               "insert into t (name, n) values ('a', null);");
    // The row exists but n is NULL, so the fallback 7 is returned. A query without any row throws
    // instead, as FailuresCarryCodeAndText checks.
    EXPECT_EQ(db.execScalar("select n from t;", 7), 7);
    EXPECT_TRUE(db.tableExists("t"));
    EXPECT_FALSE(db.tableExists("T2"));

    CppSQLite3Query query = db.execQuery("select id, name, n from t;");
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.getIntField("n", 7), 7);
    EXPECT_STREQ(query.getStringField("n", ""), "");
    EXPECT_TRUE(query.getBytesField("n").isNull());
    EXPECT_STREQ(query.getStringField("name"), "a");
    // Field names are matched by case: the column is called id, so ID is not found.
    EXPECT_EQ(failureOf([&] { query.fieldIndex("ID"); }).second,
              "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    // Three columns have the indexes 0 to 2, so 3 is the first invalid one.
    EXPECT_EQ(failureOf([&] { query.fieldDataType(3); }).second,
              "CPPSQLITE_ERROR[1000]: Invalid field index requested");
    query.nextRow();
    EXPECT_TRUE(query.eof());

    // An empty result is not an error for a cursor; it is at its end from the start.
    EXPECT_TRUE(db.execQuery("select * from t where id = 99;").eof());
}

TEST_F(CppSQLite3Test, FailuresCarryCodeAndText)
{
    db.execDML("create table t (id integer primary key, name text unique);"
               "insert into t (name) values ('a');");

    const auto none = failureOf([&] { db.execScalar("select id from t where id = 99;"); });
    EXPECT_EQ(none.first, CPPSQLITE_ERROR);
    EXPECT_EQ(none.second, "CPPSQLITE_ERROR[1000]: Invalid scalar query");

    const auto constraint = failureOf([&] { db.execDML("insert into t (name) values ('a');"); });
    EXPECT_EQ(constraint.first, 19);
    // rfind with position 0 tests for a prefix, so the table and column names that follow are left
    // open.
    EXPECT_EQ(constraint.second.rfind("SQLITE_CONSTRAINT[19]: UNIQUE constraint failed", 0), 0u)
        << constraint.second;
    // The path with bound values must report the same basic code 19 as plain SQL, not SQLite's
    // extended code for unique constraints.
    const auto boundConstraint = failureOf([&] { db.execDML("insert into t (name) values (?);", {"a"}); });
    EXPECT_EQ(boundConstraint.first, 19);

    EXPECT_EQ(failureOf([&] { db.execDML("selec 1;"); }).second.rfind("SQLITE_ERROR[1]: ", 0), 0u);
    EXPECT_EQ(CppSQLite3Exception(26, "file is not a database").errorMessage(),
              std::string("UNKNOWN_ERROR[26]: file is not a database"));
    // A null text becomes an empty one, and the number stays readable even for a code without a
    // name.
    EXPECT_EQ(CppSQLite3Exception(-3, nullptr).errorMessage(), std::string("UNKNOWN_ERROR[-3]: "));

    // This object is never opened, so each call must fail with the wrapper's own message.
    CppSQLite3DB closed;
    for (auto call : std::vector<std::function<void()>>{
             [&] { closed.execDML("select 1;"); }, [&] { closed.execQuery("select 1;"); },
             [&] { closed.execScalar("select 1;"); }, [&] { closed.lastRowId(); }}) {
        EXPECT_EQ(failureOf(call).second, "CPPSQLITE_ERROR[1000]: Database not open");
    }
}

TEST_F(CppSQLite3Test, ValuesAreBoundNeverSpliced)
{
    db.execDML("create table t (id integer primary key, name text, x real, n integer);");
    const QByteArray hostile = "x'); drop table t; --";
    // The quote in the text would end a spliced literal. 1LL << 40 is 1099511627776, too large for
    // 32 bits, so it also shows that integers are bound with 64 bits. The result 1 is the number
    // of rows changed.
    EXPECT_EQ(db.execDML("insert into t (name, x, n) values (?, ?, ?);", {hostile, 2.5, 1LL << 40}), 1);
    const qint64 id = db.lastRowId();
    EXPECT_EQ(dbtest::shellValue(file, QStringLiteral("select name || '|' || x || '|' || n from t where id=%1;").arg(id)),
              QString::fromUtf8(hostile) + QStringLiteral("|2.5|1099511627776"));

    // A second statement would run without its values: refused.
    EXPECT_EQ(failureOf([&] { db.execDML("insert into t (name) values (?); delete from t;", {"b"}); }).first,
              CPPSQLITE_ERROR);
    // One row means that neither the insert nor the delete of the refused text took effect.
    EXPECT_EQ(db.execScalar("select count(*) from t;"), 1);
    // Missing values are an error, not NULLs.
    EXPECT_EQ(failureOf([&] { db.execDML("insert into t (name, n) values (?, ?);", {"b"}); }).first, SQLITE_RANGE);
}

TEST_F(CppSQLite3Test, QueryIsMoveOnlyAndAFailedStepDropsTheStatement)
{
    static_assert(!std::is_copy_constructible<CppSQLite3Query>::value, "one owner per statement");
    static_assert(std::is_move_constructible<CppSQLite3Query>::value, "returned by value");

    db.execDML("create table t (x integer);"
               "insert into t values (1);"
               "insert into t values (-9223372036854775808);");
    // The fixed order puts the good value first, so the query starts normally and fails only on
    // the step to the second row.
    CppSQLite3Query query = db.execQuery("select abs(x) as a from t order by rowid;");
    CppSQLite3Query moved(std::move(query));
    // Moving hands the statement over, and the emptied query throws rather than using a null
    // pointer.
    EXPECT_EQ(failureOf([&] { query.eof(); }).second, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(moved.getIntField("a"), 1);
    // abs() of the smallest integer overflows on the second row.
    EXPECT_EQ(failureOf([&] { moved.nextRow(); }).first, SQLITE_ERROR);
    EXPECT_EQ(failureOf([&] { moved.eof(); }).second, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    moved.finalize(); // nothing left to finalize
    // The connection is usable and closes: no statement was leaked.
    db.close();
    EXPECT_FALSE(db.isOpen());
}

TEST_F(CppSQLite3Test, FailedOpenLeavesNothingBehind)
{
    CppSQLite3DB other;
    // SQLite creates a missing file but not a missing folder, so this open must fail.
    const QString missing = path(QStringLiteral("no-such-folder/x.db"));
    const auto failure = failureOf([&] { other.open(missing); });
    EXPECT_EQ(failure.first, SQLITE_CANTOPEN);
    EXPECT_EQ(failure.second.rfind("SQLITE_CANTOPEN[14]: ", 0), 0u) << failure.second;
    // SQLite may hand out a handle even when opening fails, so the object must not count as open
    // merely because it received one.
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(failureOf([&] { other.execDML("select 1;"); }).second, "CPPSQLITE_ERROR[1000]: Database not open");
}

TEST_F(CppSQLite3Test, NewFilesAreOwnerOnly)
{
    // Writing a table makes sure that the file exists before its permissions are read.
    db.execDML("create table t (x);");
    const QFileInfo info(file);
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(info.permissions() & QFile::ReadOwner);
    EXPECT_TRUE(info.permissions() & QFile::WriteOwner);

    // An existing file keeps its permissions.
    const QString shared = path(QStringLiteral("shared.db"));
    dbtest::shell(shared, QStringLiteral("create table t (x);"));
    // Set explicitly, because the permissions of a file made by the shell depend on the user's
    // umask.
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    CppSQLite3DB other;
    other.open(shared);
    EXPECT_TRUE(QFileInfo(shared).permissions() & QFile::ReadOther);
}

TEST_F(CppSQLite3Test, InMemoryDatabasesMakeNoFile)
{
    CppSQLite3DB memory;
    memory.open(QStringLiteral(":memory:"));
    memory.execDML("create table t (x);");
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":memory:")));
}

TEST_F(CppSQLite3Test, WaitsForALockAnotherProgramHolds)
{
    db.execDML("create table t (name text);");
    // Closed so that only the lock holder and the writer below compete for the file.
    db.close();
    {
        LockHolder holder(file);
        CppSQLite3DB writer;
        writer.setBusyTimeout(100);
        writer.open(file);
        // The holder keeps its lock throughout, so the 100 ms run out and the write gives up.
        EXPECT_EQ(failureOf([&] { writer.execDML("insert into t values (?);", {"ours"}); }).first, SQLITE_BUSY);

        // With time to wait, the write goes through once the other side commits.
        writer.setBusyTimeout(20000);
        // The commit comes about 0.2 seconds later, well within the 20 seconds the writer may now
        // wait.
        holder.release(".shell sleep 0.2");
        EXPECT_EQ(writer.execDML("insert into t values (?);", {"ours"}), 1);
        holder.wait();
    }
    // The holder's row was inserted before its commit, so it comes first. Two rows, not three,
    // show that the attempt that timed out left nothing behind.
    EXPECT_EQ(dbtest::shell(file, QStringLiteral("select name from t order by rowid;")),
              QStringList({QStringLiteral("theirs"), QStringLiteral("ours")}));
    // An object that was given no timeout waits up to a minute, counted in milliseconds.
    EXPECT_EQ(CppSQLite3DB().busyTimeout(), 60000);
}

} // namespace cpp_sqlite3_test
