/*
 * Turns each failing SQLite call into an exception and keeps prepared statements under single
 * ownership. The connection prepares SQL, binds values by position and takes the first step
 * itself; a query then hands the statement over to a cursor that already stands on its first row
 * or at the end. Callers therefore read the current row first, call nextRow after it and stop at
 * eof. Cursors and compiled statements have to be finalized before the connection closes, because
 * SQLite refuses to close while one is alive.
 */
#include "CppSQLite3.h"

#include "platform/Platform.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace {

const char *const kDatabaseNotOpen = "Database not open";
const char *const kNullStatement = "Null Virtual Machine pointer";

} // namespace

// ---------------------------------------------------------------------------
// CppSQLite3Exception

CppSQLite3Exception::CppSQLite3Exception(int code, const char *detail)
    : m_code(code)
{
    // Code 5 with the detail "database is locked" becomes "SQLITE_BUSY[5]: database is locked".
    // The detail is copied, so callers may pass text that SQLite overwrites later.
    m_message = errorCodeAsString(code);
    m_message += '[';
    m_message += std::to_string(code);
    m_message += "]: ";
    if (detail)
        m_message += detail;
}

// Cases match whole primary codes. An extended code such as 2067 (a unique constraint) does not
// match 19 and ends in the default branch.
const char *CppSQLite3Exception::errorCodeAsString(int code)
{
    switch (code) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case CPPSQLITE_ERROR: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}

// ---------------------------------------------------------------------------
// CppSQLite3Query

void CppSQLite3StatementFinalizer::operator()(sqlite3_stmt *statement) const
{
    // The result is dropped because this may run while another exception unwinds; sqlite3_finalize
    // would only repeat the error of the last step.
    sqlite3_finalize(statement);
}

// `eof` is the outcome of the step the caller has already taken. The column count is read once
// here and later bounds every index check.
CppSQLite3Query::CppSQLite3Query(sqlite3 *db, sqlite3_stmt *statement, bool eof, bool ownsStatement)
    : m_db(db), m_statement(statement), m_eof(eof),
      m_columns(statement ? sqlite3_column_count(statement) : 0), m_ownsStatement(ownsStatement)
{
}

// Leaves the source as if default-constructed: without a statement and without ownership, its
// destructor has nothing to finalize.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_eof(std::exchange(other.m_eof, true)),
      m_columns(std::exchange(other.m_columns, 0)),
      m_ownsStatement(std::exchange(other.m_ownsStatement, false))
{
}

CppSQLite3Query &CppSQLite3Query::operator=(CppSQLite3Query &&other)
{
    if (this != &other) {
        try {
            // Release the own statement before its pointer is overwritten, or it would leak and
            // block closing the connection.
            finalize();
        } catch (const CppSQLite3Exception &) {
            // The old statement is gone either way.
        }
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_eof = std::exchange(other.m_eof, true);
        m_columns = std::exchange(other.m_columns, 0);
        m_ownsStatement = std::exchange(other.m_ownsStatement, false);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    // A destructor must not throw, so an error is lost here. Call finalize() explicitly where it
    // matters.
    try {
        finalize();
    } catch (const CppSQLite3Exception &) {
    }
}

// The statement is null after default construction, a move away, an owning finalize() or a failed
// nextRow(). In those states even eof() throws instead of returning true.
void CppSQLite3Query::checkStatement() const
{
    if (!m_statement)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, kNullStatement);
}

bool CppSQLite3Query::eof() const
{
    checkStatement();
    return m_eof;
}

void CppSQLite3Query::nextRow()
{
    checkStatement();
    // Do not call this again once eof is set: SQLite resets a finished statement on the next step
    // and would run the query again from its first row.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_eof = true;
    } else if (rc == SQLITE_ROW) {
        m_eof = false;
    } else {
        // Copy the text before finalize can replace it.
        const std::string text = m_db ? sqlite3_errmsg(m_db) : "";
        // Clear the member before finalizing so that the destructor cannot release the statement
        // twice. A cursor that does not own it merely forgets the pointer.
        sqlite3_stmt *statement = std::exchange(m_statement, nullptr);
        if (m_ownsStatement)
            sqlite3_finalize(statement);
        m_eof = true;
        throw CppSQLite3Exception(rc, text.c_str());
    }
}

int CppSQLite3Query::numFields() const
{
    checkStatement();
    return m_columns;
}

// Searches the columns on each call. A null name ends in the same exception as an unknown one.
int CppSQLite3Query::fieldIndex(const char *name) const
{
    checkStatement();
    if (name) {
        for (int i = 0; i < m_columns; ++i) {
            const char *column = sqlite3_column_name(m_statement, i);
            if (column && std::strcmp(column, name) == 0)
                return i;
        }
    }
    throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field name requested");
}

int CppSQLite3Query::fieldDataType(int index) const
{
    checkStatement();
    // getIntFieldAt relies on this check too, as SQLite leaves the result for an index out of
    // range undefined.
    if (index < 0 || index >= m_columns)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
    return sqlite3_column_type(m_statement, index);
}

bool CppSQLite3Query::fieldIsNull(const char *name) const
{
    return fieldDataType(fieldIndex(name)) == SQLITE_NULL;
}

// The typed getters share this order: name to index, NULL test, then conversion. The type has to
// be asked first because it is no longer defined after SQLite converts the value. Here SQLite
// keeps the low 32 bits, so a stored 4294967297 reads as 1; getInt64Field returns it whole.
int CppSQLite3Query::getIntField(const char *name, int nullValue) const
{
    const int index = fieldIndex(name);
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int(m_statement, index);
}

int CppSQLite3Query::getIntFieldAt(int index, int nullValue) const
{
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int(m_statement, index);
}

qint64 CppSQLite3Query::getInt64Field(const char *name, qint64 nullValue) const
{
    const int index = fieldIndex(name);
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int64(m_statement, index);
}

double CppSQLite3Query::getFloatField(const char *name, double nullValue) const
{
    const int index = fieldIndex(name);
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_double(m_statement, index);
}

const char *CppSQLite3Query::getStringField(const char *name, const char *nullValue) const
{
    const int index = fieldIndex(name);
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
}

QByteArray CppSQLite3Query::getBytesField(const char *name) const
{
    const int index = fieldIndex(name);
    if (fieldDataType(index) == SQLITE_NULL)
        return QByteArray();
    // Ask for the text before the size: the first call converts the value to UTF-8 and the second
    // then counts those bytes. An integer 42 gives "42" and size 2.
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
    const int size = sqlite3_column_bytes(m_statement, index);
    // The column is not NULL here, so the result is empty but not null; bound again, it stays a
    // text instead of turning into NULL.
    if (!text)
        return QByteArray("");
    return QByteArray(text, size);
}

// Does nothing for a cursor that does not own its statement or on a second call.
void CppSQLite3Query::finalize()
{
    if (!m_ownsStatement || !m_statement)
        return;
    // Clear first: the statement is released by sqlite3_finalize even when it
    // reports the error of its last step.
    sqlite3_stmt *statement = std::exchange(m_statement, nullptr);
    const int rc = sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, m_db ? sqlite3_errmsg(m_db) : nullptr);
}

// ---------------------------------------------------------------------------
// CppSQLite3DB

CppSQLite3DB::~CppSQLite3DB()
{
    try {
        close();
    } catch (const CppSQLite3Exception &) {
    }
}

void CppSQLite3DB::open(const QString &path)
{
    if (m_db)
        close();
    const QByteArray utf8 = path.toUtf8();
    // Create a missing file ourselves so that it is private from the start;
    // SQLite gives its journals the permissions of the database file.
    const bool special = utf8.isEmpty() || utf8 == ":memory:" || utf8.startsWith("file:");
    // Names such as ":memory:" or "file:..." are no plain paths; creating a file for them would
    // leave a stray one on disk.
    const bool created = !special && platform::createOwnerOnlyFile(utf8.constData());

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open(utf8.constData(), &db);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message belongs to that
        // handle, so copy it before closing.
        const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        if (created)
            QFile::remove(path);
        throw CppSQLite3Exception(rc, text.c_str());
    }
    m_db = db;
    // The timeout belongs to one connection, so the stored value is applied again at every open. A
    // value set while closed takes effect here.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (!m_db)
        return;
    // Fails while a statement is still unfinalized. The handle is then kept, so close() can be
    // called again once the statements are gone.
    if (sqlite3_close(m_db) != SQLITE_OK)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Unable to close database");
    m_db = nullptr;
}

void CppSQLite3DB::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void CppSQLite3DB::checkDB() const
{
    if (!m_db)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, kDatabaseNotOpen);
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char *sql)
{
    checkDB();
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
    }
    // May hold null: text of only blanks or comments prepares without an error but yields no
    // statement.
    return CppSQLite3Statement(statement);
}

CppSQLite3Statement CppSQLite3DB::prepareBound(const char *sql, const CppSQLite3Values &values)
{
    checkDB();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &raw, &tail);
    // Take ownership before looking at rc, so that each throw below also finalizes the statement.
    CppSQLite3Statement statement(raw);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_db));
    if (!statement)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Empty statement");
    // Values belong to exactly one statement; a second one would run unbound.
    if (!values.empty() && tail) {
        // After the first statement "; \n" passes, while "; select 1" or a trailing comment
        // throws. Without values the tail is not examined, and it is not run either.
        for (const char *p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';')
                throw CppSQLite3Exception(CPPSQLITE_ERROR, "Bound values need a single statement");
        }
    }
    // SQLite would treat a missing value as NULL. With "a=? and b=?" the count is 2, so a single
    // value throws instead of running with b unset.
    if (int(values.size()) != sqlite3_bind_parameter_count(raw))
        throw CppSQLite3Exception(SQLITE_RANGE, "Number of values does not match the statement's parameters");
    // SQLite numbers parameters from 1, hence i + 1: values[0] goes to the first "?".
    for (int i = 0; i < int(values.size()); ++i) {
        const CppSQLite3Value &value = values[size_t(i)];
        int bound = SQLITE_OK;
        switch (value.kind()) {
        case CppSQLite3Value::Kind::Null:
            bound = sqlite3_bind_null(raw, i + 1);
            break;
        case CppSQLite3Value::Kind::Integer:
            bound = sqlite3_bind_int64(raw, i + 1, value.integer());
            break;
        case CppSQLite3Value::Kind::Real:
            bound = sqlite3_bind_double(raw, i + 1, value.real());
            break;
        case CppSQLite3Value::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes. That is needed because a cursor keeps
            // stepping after the caller's values are gone. The explicit size keeps embedded zero
            // bytes.
            bound = sqlite3_bind_text(raw, i + 1, value.text().constData(), value.text().size(),
                                      SQLITE_TRANSIENT);
            break;
        }
        if (bound != SQLITE_OK)
            throw CppSQLite3Exception(bound, sqlite3_errmsg(m_db));
    }
    return statement;
}

int CppSQLite3DB::execDML(const char *sql)
{
    checkDB();
    char *error = nullptr;
    // Stops at the first failing statement; earlier ones stay in effect unless the caller has a
    // transaction to roll back.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string text = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        throw CppSQLite3Exception(rc, text.c_str());
    }
    return sqlite3_changes(m_db);
}

int CppSQLite3DB::execDML(const char *sql, const CppSQLite3Values &values)
{
    CppSQLite3Statement statement = prepareBound(sql, values);
    int rc;
    // Rows, as from a RETURNING clause, are skipped: the statement has to reach SQLITE_DONE to be
    // complete.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const std::string text = sqlite3_errmsg(m_db);
        throw CppSQLite3Exception(rc, text.c_str());
    }
    return sqlite3_changes(m_db);
}

CppSQLite3Query CppSQLite3DB::execQuery(const char *sql, const CppSQLite3Values &values)
{
    CppSQLite3Statement statement = prepareBound(sql, values);
    // This first step decides the cursor's start: SQLITE_DONE means an empty result, SQLITE_ROW a
    // first row ready to read.
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE)
        return CppSQLite3Query(m_db, statement.release(), true);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query(m_db, statement.release(), false);
    const int finalized = sqlite3_finalize(statement.release());
    throw CppSQLite3Exception(finalized != SQLITE_OK ? finalized : rc, sqlite3_errmsg(m_db));
}

int CppSQLite3DB::execScalar(const char *sql, int nullValue, const CppSQLite3Values &values)
{
    CppSQLite3Query query = execQuery(sql, values);
    // No row at all throws, whereas a NULL value gives `nullValue`: max(id) over an empty table
    // returns one NULL row and so does not throw.
    if (query.eof() || query.numFields() < 1)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid scalar query");
    const int result = query.getIntFieldAt(0, nullValue);
    // Finalize here rather than in the destructor, which would swallow an error.
    query.finalize();
    return result;
}

bool CppSQLite3DB::tableExists(const char *table)
{
    // Views do not count, and the name has to match in letter case. A null `table` binds NULL,
    // which equals nothing, so the result is false.
    return execScalar("select count(*) from sqlite_master where type='table' and name=?;", 0,
                      {CppSQLite3Value(table)}) > 0;
}

qint64 CppSQLite3DB::lastRowId() const
{
    checkDB();
    // Belongs to this connection and is 0 before its first insert; read it before the next insert
    // replaces it.
    return sqlite3_last_insert_rowid(m_db);
}
