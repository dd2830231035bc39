#pragma once
// Helpers of the database tests: a private folder per test, the sqlite3
// shell as the independent reader, and the SQL fixtures.

#include "DatabaseContext.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace dbtest {

// Runs SQL with the sqlite3 shell on a file; returns its output lines.
inline QStringList shell(const QString &file, const QString &sql)
{
    const testsupport::ProcessResult result =
        testsupport::runProcess(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file}, sql.toUtf8());
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    QStringList lines = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

inline QString shellValue(const QString &file, const QString &sql)
{
    const QStringList lines = shell(file, sql);
    return lines.isEmpty() ? QString() : lines.first();
}

inline QString dataPath(const QString &name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/database/data/") + name;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a database file from one of the SQL fixtures with the sqlite3 shell.
inline void makeFixture(const QString &file, const QString &script)
{
    const testsupport::ProcessResult result = testsupport::runProcess(
        QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file}, readFile(dataPath(script)));
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();
}

// "name type[ default value]" of every column of a table, in order. SQLite
// reports standard type names in upper case; SQL type names ignore case.
inline QStringList columns(const QString &file, const QString &table)
{
    return shell(file, QStringLiteral("select name || ' ' || lower(type) || ifnull(' default ' || dflt_value, '') "
                                      "from pragma_table_info('%1') order by cid;")
                           .arg(table));
}

// columns() of every table of a file, in one run of the shell.
inline QMap<QString, QStringList> allColumns(const QString &file)
{
    QMap<QString, QStringList> tables;
    const QStringList lines = shell(
        file, QStringLiteral("select m.name || '|' || p.name || ' ' || lower(p.type) || ifnull(' default ' || p.dflt_value, '')"
                             " from sqlite_master m join pragma_table_info(m.name) p"
                             " where m.type = 'table' order by m.name, p.cid;"));
    for (const QString &line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        tables[line.left(bar)] << line.mid(bar + 1);
    }
    return tables;
}

inline int userVersion(const QString &file)
{
    return shellValue(file, QStringLiteral("pragma user_version;")).toInt();
}

// A private folder with the product folder inside, installed as the
// managers' context for the test's lifetime.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DatabaseContext context;
        context.homeFolder = m_dir.path();
        context.productFolder = QStringLiteral("orva");
        context.initialAdminPassword = QStringLiteral("from-installation");
        context.editionCode = 0;
        setDatabaseContext(context);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("orva")));
    }
    void TearDown() override { resetDatabaseContext(); }

    QString home() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    void setEdition(int code)
    {
        DatabaseContext context = databaseContext();
        context.editionCode = code;
        setDatabaseContext(context);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace dbtest
