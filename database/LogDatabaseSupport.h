#pragma once
// Pieces the log, metadata and AI database managers share.

#include "CppSQLite3.h"
#include "META_DB_LOG_ITEM.h"
#include "SchemaTools.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <functional>
#include <vector>

namespace logdb {

// id, then these thirteen columns start every metadata and detection table.
const std::vector<schematools::Column> &siteBlockColumns();

// The site block followed by `kindColumns`.
schematools::Table siteBlockTable(const char *name, const std::vector<schematools::Column> &kindColumns);

// Bytes of a fixed text field up to its terminator or its end.
template <size_t N>
QByteArray fieldText(const char (&field)[N])
{
    return QByteArray(field, int(strnlen(field, N)));
}

// "yyyy-mm-dd hh:mm:ss" of a date and time pair.
QByteArray logDateTime(int date, int time);

// Inserts one row: the site block of `item`, then `kindValues` into the
// named kind columns. Returns the row id; -1 on any failure.
qint64 insertRow(CppSQLite3DB &db, const char *table, const std::vector<schematools::Column> &kindColumns,
                 const META_DB_LOG_ITEM &item, const CppSQLite3Values &kindValues);

// Creates the file's folder when missing, opens, and unless skipSchema runs
// `upgrade` (which throws on failure). Failures are swallowed: the inserts
// then fail with -1.
void openLogFile(CppSQLite3DB &db, const QString &path, bool skipSchema, const std::function<void()> &upgrade);

// <base>/<product>/<folder>
QString logFolder(const QString &baseFolder, const char *folder);

} // namespace logdb
