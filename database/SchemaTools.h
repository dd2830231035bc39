#pragma once
// Shared steps of bringing a database file to the schema this program knows.
// Table and column names are literals of this program, never outside input.

#include "CppSQLite3.h"

#include <functional>
#include <vector>

namespace schematools {

struct Column {
    const char *name;
    const char *declaration; // type and default, e.g. "integer default 50"
};

struct Table {
    const char *name;
    std::vector<Column> columns;     // after the id column
    std::vector<const char *> constraints; // e.g. "foreign key(siteid) references sites(id) on delete cascade"
};

// "create table if not exists" text of a table with its id column first.
std::string createTableSql(const Table &table);

// Creates the table when it is missing; true when this call created it.
bool createTable(CppSQLite3DB &db, const Table &table);

// Appends the columns that the table lacks, in the given order. Nothing when
// the table does not exist.
void addMissingColumns(CppSQLite3DB &db, const char *table, const std::vector<Column> &columns);

// True when the table exists and has every column.
bool hasColumns(CppSQLite3DB &db, const char *table, const std::vector<Column> &columns);

// Runs `upgrade` inside one BEGIN IMMEDIATE transaction and sets the
// user_version to `version` last, then commits; any failure rolls back and
// is rethrown, so an interrupted upgrade leaves the file as it was.
// Files newer than `version` are left alone. `isCurrent` (a read-only check)
// lets a file at `version` skip the write lock when nothing is missing.
// Returns the user_version the file had before.
int upgrade(CppSQLite3DB &db, int version, const std::function<bool()> &isCurrent,
            const std::function<void()> &upgrade);

} // namespace schematools
