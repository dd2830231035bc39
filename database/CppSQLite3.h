#pragma once
// Thin C++ layer over SQLite: a connection, a forward-only cursor and one
// exception type. Every failing SQLite call becomes a CppSQLite3Exception;
// the database managers catch it per operation.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The wrapper's own error code (beside SQLite's result codes).
constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception
{
public:
    // Message is "<code name>[<code>]: <detail>"; a null detail gives an empty third part.
    CppSQLite3Exception(int code, const char *detail);
    virtual ~CppSQLite3Exception() = default;

    int errorCode() const { return m_code; }
    const char *errorMessage() const { return m_message.c_str(); }

    // "SQLITE_BUSY" for 5, "UNKNOWN_ERROR" for codes without a name.
    static const char *errorCodeAsString(int code);

private:
    int m_code;
    std::string m_message;
};

// One value bound to a statement parameter. Texts are UTF-8 bytes; a null
// QByteArray binds SQL NULL, so a NULL read back into a record is written
// back as NULL.
class CppSQLite3Value
{
public:
    enum class Kind { Null, Integer, Real, Text };

    CppSQLite3Value() = default;
    CppSQLite3Value(int v) : m_kind(Kind::Integer), m_int(v) {}
    CppSQLite3Value(long long v) : m_kind(Kind::Integer), m_int(v) {}
    CppSQLite3Value(long v) : m_kind(Kind::Integer), m_int(v) {}
    CppSQLite3Value(double v) : m_kind(Kind::Real), m_real(v) {}
    CppSQLite3Value(const char *utf8) : m_kind(utf8 ? Kind::Text : Kind::Null), m_text(utf8) {}
    CppSQLite3Value(const QByteArray &utf8) : m_kind(utf8.isNull() ? Kind::Null : Kind::Text), m_text(utf8) {}
    CppSQLite3Value(const QString &text) : m_kind(text.isNull() ? Kind::Null : Kind::Text), m_text(text.toUtf8()) {}
    CppSQLite3Value(const std::string &utf8) : m_kind(Kind::Text), m_text(utf8.data(), int(utf8.size())) {}

    bool operator==(const CppSQLite3Value &other) const
    {
        return m_kind == other.m_kind && m_int == other.m_int && m_real == other.m_real && m_text == other.m_text;
    }
    bool operator!=(const CppSQLite3Value &other) const { return !(*this == other); }

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_int; }
    double real() const { return m_real; }
    const QByteArray &text() const { return m_text; }

private:
    Kind m_kind = Kind::Null;
    qint64 m_int = 0;
    double m_real = 0.0;
    QByteArray m_text;
};

using CppSQLite3Values = std::vector<CppSQLite3Value>;

struct CppSQLite3StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const;
};
using CppSQLite3Statement = std::unique_ptr<sqlite3_stmt, CppSQLite3StatementFinalizer>;

// Forward-only cursor over the rows of one statement. Move-only: exactly one
// object owns (and finalizes) a statement.
class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3 *db, sqlite3_stmt *statement, bool eof, bool ownsStatement = true);
    CppSQLite3Query(CppSQLite3Query &&other) noexcept;
    CppSQLite3Query &operator=(CppSQLite3Query &&other);
    CppSQLite3Query(const CppSQLite3Query &) = delete;
    CppSQLite3Query &operator=(const CppSQLite3Query &) = delete;
    virtual ~CppSQLite3Query();

    bool eof() const;
    void nextRow();
    int numFields() const;

    // First column whose name equals `name` byte for byte.
    int fieldIndex(const char *name) const;
    // SQLite's type of the column in the current row (SQLITE_NULL is 5).
    int fieldDataType(int index) const;
    bool fieldIsNull(const char *name) const;

    int getIntField(const char *name, int nullValue = 0) const;
    int getIntFieldAt(int index, int nullValue = 0) const;
    qint64 getInt64Field(const char *name, qint64 nullValue = 0) const;
    double getFloatField(const char *name, double nullValue = 0.0) const;
    // Valid until the cursor moves or is finalized.
    const char *getStringField(const char *name, const char *nullValue = "") const;
    // The column's bytes in full (embedded zero bytes included); a null
    // QByteArray for SQL NULL.
    QByteArray getBytesField(const char *name) const;

    void finalize();

private:
    void checkStatement() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_eof = true;
    int m_columns = 0;
    bool m_ownsStatement = false;
};

class CppSQLite3DB
{
public:
    static constexpr int DefaultBusyTimeoutMs = 60000;

    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB &) = delete;
    CppSQLite3DB &operator=(const CppSQLite3DB &) = delete;
    virtual ~CppSQLite3DB();

    // Opens or creates the file. A new file is created readable by its owner
    // only. On failure nothing stays open and a file this call created is removed.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Waiting time for locks other connections hold; applies from the next
    // statement on.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Prepares the first statement of `sql`.
    CppSQLite3Statement compileStatement(const char *sql);

    // Without values: runs every statement of `sql`. With values: `sql` must be
    // one statement; the values are bound to its parameters in order.
    // Returns the number of rows the (last) statement changed.
    int execDML(const char *sql);
    int execDML(const char *sql, const CppSQLite3Values &values);

    CppSQLite3Query execQuery(const char *sql, const CppSQLite3Values &values = {});
    int execScalar(const char *sql, int nullValue = 0, const CppSQLite3Values &values = {});

    bool tableExists(const char *table);
    qint64 lastRowId() const;

    sqlite3 *handle() const { return m_db; }

private:
    void checkDB() const;
    CppSQLite3Statement prepareBound(const char *sql, const CppSQLite3Values &values);

    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
};
