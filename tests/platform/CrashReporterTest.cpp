#include <gtest/gtest.h>

#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace crash_reporter_test {

namespace {

void makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

QString dumpName(const char *prefix, int day)
{
    return QStringLiteral("%1(1.1.4.74)_202403%2120000.dmp").arg(QLatin1String(prefix)).arg(day, 2, 10, QLatin1Char('0'));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(CrashDumpPruning, OldestGoFirstUntilUnderTheLimit)
{
    QTemporaryDir temp;
    const QString folder = temp.path();
    // Created out of order: the age is in the name, not in the file times.
    for (int day : {3, 1, 4, 2, 5})
        makeFile(folder + '/' + dumpName("cam", day), 400);
    // Neither counted nor deleted: other prefixes (also ones that merely start
    // with the prefix), other endings, hidden names, folders.
    const QStringList bystanders{dumpName("cam2", 1), dumpName("other", 1),
                                 QStringLiteral("cam_20240301.dmp"), QStringLiteral("cam(1.1.4.74)_x.log"),
                                 QStringLiteral(".cam(1.1.4.74)_20240301120000.dmp")};
    for (const QString &name : bystanders)
        makeFile(folder + '/' + name, 100000);
    ASSERT_TRUE(QDir(folder).mkdir(dumpName("cam", 0)));

    const QByteArray folder8 = folder.toLocal8Bit();
    // 2000 bytes in five dumps; under 1000 leaves two.
    EXPECT_EQ(platform::pruneCrashDumps(folder8.constData(), "cam", 1000, nullptr), 3);
    QStringList expected = bystanders + QStringList{dumpName("cam", 0), dumpName("cam", 4), dumpName("cam", 5)};
    expected.sort();
    QStringList left = entries(folder);
    left.sort();
    EXPECT_EQ(left, expected);

    // Already under the limit: nothing more goes.
    EXPECT_EQ(platform::pruneCrashDumps(folder8.constData(), "cam", 1000, nullptr), 0);
    // Exactly at the limit is not under it.
    EXPECT_EQ(platform::pruneCrashDumps(folder8.constData(), "cam", 800, nullptr), 1);
    EXPECT_FALSE(QFile::exists(folder + '/' + dumpName("cam", 4)));
}

TEST(CrashDumpPruning, KeptNameIsSparedAndRoundsAreBounded)
{
    QTemporaryDir temp;
    const QString folder = temp.path();
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("cam(1.1.4.74)_2024030112%1.dmp").arg(i, 4, 10, QLatin1Char('0'));
    for (const QString &name : names)
        makeFile(folder + '/' + name, 10);
    const QByteArray folder8 = folder.toLocal8Bit();
    const QByteArray keep = names.first().toLocal8Bit(); // the oldest name, as if just created

    // A limit of 0 would take everything; one call deletes at most 32.
    EXPECT_EQ(platform::pruneCrashDumps(folder8.constData(), "cam", 0, keep.constData()), 32);
    const QStringList expected = QStringList{names.first()} + names.mid(33);
    EXPECT_EQ(entries(folder), expected);

    EXPECT_EQ(platform::pruneCrashDumps((folder + QStringLiteral("/missing")).toLocal8Bit().constData(),
                                        "cam", 0, nullptr), 0);
}

} // namespace crash_reporter_test
