/*
 * Creates missing tables, adds missing columns and runs a caller's schema steps as one
 * transaction, guided by the user_version stored in the file. For upgrade, hasColumns suits the
 * read-only check, while createTable and addMissingColumns suit the steps. Those two look at the
 * database before they write, so the same steps can run again on a file that already has part of
 * the schema.
 */
#include "SchemaTools.h"

#include <QSet>

namespace schematools {

namespace {

QSet<QByteArray> columnNames(CppSQLite3DB &db, const char *table)
{
    QSet<QByteArray> names;
    CppSQLite3Query query = db.execQuery("select name from pragma_table_info(?);", {table});
    while (!query.eof()) {
        names.insert(query.getBytesField("name"));
        query.nextRow();
    }
    return names;
}

std::string quoted(const char *identifier)
{
    return std::string("\"") + identifier + "\"";
}

} // namespace

std::string createTableSql(const Table &table)
{
    std::string sql = "create table if not exists " + quoted(table.name)
                      + " (id integer primary key autoincrement";
    for (const Column &column : table.columns)
        sql += std::string(", ") + column.name + " " + column.declaration;
    for (const char *constraint : table.constraints)
        sql += std::string(", ") + constraint;
    sql += ");";
    return sql;
}

bool createTable(CppSQLite3DB &db, const Table &table)
{
    // The statement itself tolerates an existing table but would not tell whether it made one;
    // this check supplies the return value.
    if (db.tableExists(table.name))
        return false;
    db.execDML(createTableSql(table).c_str());
    return true;
}

void addMissingColumns(CppSQLite3DB &db, const char *table, const std::vector<Column> &columns)
{
    if (!db.tableExists(table))
        return;
    const QSet<QByteArray> present = columnNames(db, table);
    for (const Column &column : columns) {
        if (present.contains(QByteArray(column.name)))
            continue;
        // Existing rows take the default from the declaration. SQLite refuses a "not null" column
        // here unless it has a default other than null, so new columns must be declared
        // accordingly.
        const std::string sql = "alter table " + quoted(table) + " add column " + column.name + " "
                                + column.declaration + ";";
        db.execDML(sql.c_str());
    }
}

bool hasColumns(CppSQLite3DB &db, const char *table, const std::vector<Column> &columns)
{
    if (!db.tableExists(table))
        return false;
    const QSet<QByteArray> present = columnNames(db, table);
    for (const Column &column : columns) {
        if (!present.contains(QByteArray(column.name)))
            return false;
    }
    return true;
}

int upgrade(CppSQLite3DB &db, int version, const std::function<bool()> &isCurrent,
            const std::function<void()> &upgradeSteps)
{
    const int old = db.execScalar("pragma user_version;", 0);
    // foreign_keys has no effect inside a transaction.
    db.execDML("pragma foreign_keys=on;");
    if (old > version)
        return old;
    // The number alone is not trusted: a file at the right version that lacks a column goes on to
    // the steps below.
    if (old == version && isCurrent())
        return old;

    // Takes the write lock at once, so the version read next can't change before the commit.
    db.execDML("begin immediate;");
    try {
        // Another program may have upgraded the file while we waited for the lock.
        const int locked = db.execScalar("pragma user_version;", 0);
        if (locked > version) {
            db.execDML("rollback;");
            return old;
        }
        upgradeSteps();
        if (locked < version) {
            // From an int constant only.
            const std::string sql = "pragma user_version=" + std::to_string(version) + ";";
            db.execDML(sql.c_str());
        }
        db.execDML("commit;");
    } catch (...) {
        try {
            db.execDML("rollback;");
        } catch (const CppSQLite3Exception &) {
            // SQLite may have rolled back already (for example on a full disk).
        }
        // Passes on the error that stopped the upgrade, not one from the rollback.
        throw;
    }
    return old;
}

} // namespace schematools
