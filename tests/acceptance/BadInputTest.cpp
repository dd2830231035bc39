// Bad input through the window: damaged recordings, a read-only folder and a
// missing folder. The player lists what it can or says why, never crashes
// or hangs, and changes no file.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeWidget>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "BackupFileStatus_Vorne.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace bad_input_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

// The text of the player's message box when one shows.
QString shownMessage(OPlayer *window)
{
    for (OCMsgBox *box : window->findChildren<OCMsgBox *>())
        if (box->isVisible())
            return box->messageText();
    return QString();
}

QString tableOf(const QString &recording)
{
    return recording.left(recording.size() - 4) + QStringLiteral(".ttx");
}

QByteArray readAllOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAllTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The table with every entry offset put past its recording's end.
QByteArray offsetsPastTheEnd(QByteArray table)
{
    const int countAt = 1498 + quint8(table[6]);
    quint32 count = 0;
    for (int i = 0; i < 4; ++i)
        count |= quint32(quint8(table[countAt + i])) << (8 * i);
    for (quint32 e = 0; e < count; ++e)
        for (int i = 0; i < 4; ++i)
            table[countAt + 4 + 8 * int(e) + i] = char((0x7FFF0000u >> (8 * i)) & 0xFF);
    return table;
}

// Root writes into any folder; for the read-only case this process gives up
// that right for good (each test runs in its own process; threads started
// later inherit it, and access() checks then answer as for a plain user).
void dropOverride()
{
    if (::geteuid() != 0)
        return;
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0)
        return;
    caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    caps[0].permitted &= ~(1u << CAP_DAC_OVERRIDE);
    ::syscall(SYS_capset, &header, caps);
}

class BadInput : public PlayerRun
{
protected:
    // Double-clicks every listed row in one-channel mode, as a user would.
    void openEveryRow()
    {
        QTest::mouseClick(ui()->pbFileOneChannel, Qt::LeftButton);
        QTreeWidget *list = ui()->trFileList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->topLevelItem(i);
            list->scrollToItem(row);
            list->setCurrentItem(row);
            doubleClick(list->viewport(), list->visualItemRect(row).center());
            QApplication::processEvents();
        }
    }

    static void expectUnchanged(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after,
                                bool newTablesAllowed)
    {
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (before.contains(it.key()))
                continue;
            EXPECT_TRUE(newTablesAllowed && it.key().endsWith(QLatin1String(".ttx"), Qt::CaseInsensitive))
                << "new file " << it.key().toStdString();
        }
    }
};

} // namespace

TEST_F(BadInput, DamagedRecordingsAreListedOrReportedAndNoFileChanges)
{
    GeneratedFolder folder;
    QString error;
    const QString path = m_work.path() + QStringLiteral("/damaged");
    ASSERT_TRUE(generateFolder(path, 2, 3, folder, &error)) << error.toStdString();
    QFile good(folder.manifest.files.first().path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(path + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(QStringLiteral("CH05_20240315_093000.ssf"), bytes.left(bytes.size() / 3));  // truncated
    write(QStringLiteral("CH06_20240315_093000.ssf"), bytes.left(200));               // header only
    QByteArray noise(64 * 1024, 0);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    write(QStringLiteral("CH07_20240315_093000.ssf"), noise);                         // random bytes
    write(QStringLiteral("CH08_20240315_093000.ssf"), QByteArray());                  // zero length
    ASSERT_TRUE(QDir(path).mkdir(QStringLiteral("x.ssf")));                           // a folder
    write(QStringLiteral("x.ssf/inside.txt"), "kept");
    // Two tables that lie: CH01's points past its recording's end; CH02's is
    // another recording's (channel 3, 2024-03-05 14:00).
    const QString ch01 = folder.manifest.files[0].path;
    const QString ch02 = folder.manifest.files[1].path;
    ASSERT_EQ(folder.manifest.files[0].channel, 0);
    ASSERT_EQ(folder.manifest.files[1].channel, 1);
    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(ch01));
    const QByteArray pastTheEnd = offsetsPastTheEnd(readAllOf(tableOf(ch01)));
    ASSERT_TRUE(writeAllTo(tableOf(ch01), pastTheEnd));
    recgen::FileSpec otherSpec;
    otherSpec.channel = 2;
    otherSpec.startDate = QDate(2024, 3, 5);
    otherSpec.startTime = QTime(14, 0, 0);
    otherSpec.video.width = 320;
    otherSpec.video.height = 240;
    otherSpec.durationMs = 3000;
    const QString otherPath = m_work.path() + QStringLiteral("/CH03_20240305_140000.ssf");
    recgen::Manifest otherManifest;
    ASSERT_TRUE(recgen::writeRecording(otherPath, otherSpec, otherManifest));
    ASSERT_TRUE(builder.buildTimeTable(otherPath));
    const QByteArray othersTable = readAllOf(tableOf(otherPath));
    ASSERT_TRUE(writeAllTo(tableOf(ch02), othersTable));
    QMap<QString, QByteArray> before = hashFiles(path);
    // Those two are rebuilt, the lying ones kept beside them.
    const QString table01 = QFileInfo(tableOf(ch01)).fileName();
    const QString table02 = QFileInfo(tableOf(ch02)).fileName();
    before.remove(table01);
    before.remove(table02);

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("bad_damaged")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(path));
    ASSERT_TRUE(waitFor([&] { return listingDone() && rowCount() >= 2; }, 60000)) << rowCount();
    // The readable recordings are listed; the others are named in a message.
    EXPECT_TRUE(waitFor([&] { return !shownMessage(window()).isEmpty(); }, 10000));
    const QString message = shownMessage(window());
    for (const char *name : {"CH07_20240315_093000.ssf", "CH08_20240315_093000.ssf"})
        EXPECT_TRUE(message.contains(QLatin1String(name))) << name << " in: " << message.toStdString();
    screenshot(QStringLiteral("listed"));

    // The lying tables were made again and their recordings listed as
    // themselves: their own channel, start and day, no row of channel 3.
    const int unplayableAt = message.indexOf(QStringLiteral("cannot be played"));
    const QString rebuilt = message.left(unplayableAt);
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("were made again"))) << message.toStdString();
    for (const QString &recording : {ch01, ch02})
        EXPECT_TRUE(rebuilt.contains(QFileInfo(recording).fileName())) << message.toStdString();
    EXPECT_EQ(readAllOf(tableOf(ch01) + QStringLiteral(".bad")), pastTheEnd);
    EXPECT_EQ(readAllOf(tableOf(ch02) + QStringLiteral(".bad")), othersTable);
    const std::pair<QString, QString> rows[] = {{table01, QStringLiteral("[CH:1]")},
                                                {table02, QStringLiteral("[CH:2]")}};
    for (const auto &expected : rows) {
        QTreeWidgetItem *row = filelist::findRow(ui()->trFileList, expected.first);
        ASSERT_NE(row, nullptr) << expected.first.toStdString();
        EXPECT_TRUE(row->text(0).startsWith(expected.second)) << row->text(0).toStdString();
        EXPECT_TRUE(row->text(0).endsWith(QStringLiteral("(09:30:00)"))) << row->text(0).toStdString();
        EXPECT_EQ(filelist::rowStart(row), QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
    }
    for (int i = 0; i < rowCount(); ++i)
        EXPECT_FALSE(ui()->trFileList->topLevelItem(i)->text(0).startsWith(QStringLiteral("[CH:3]")));

    // Each plays: a picture of its own day, and a click on the timeline
    // shows the picture of the clicked second, never "cut short".
    int step = 0;
    for (const QString &recording : {ch01, ch02}) {
        SCOPED_TRACE(recording.toStdString());
        ASSERT_NO_FATAL_FAILURE(openRow(recording, false));
        ASSERT_TRUE(waitFor([&] {
            IDPWidget *tile = selectedTile();
            return tile && showsAPicture(tile) && pictureTime().date() == QDate(2024, 3, 15);
        }, 30000)) << pictureTime().toString(Qt::ISODate).toStdString();
        if (!page()->isSelectedSitePaused())
            QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
        const QDateTime target(QDate(2024, 3, 15), QTime(9, 30, 1));
        ASSERT_NO_FATAL_FAILURE(clickTimeline(target));
        EXPECT_TRUE(waitFor([&] { return pictureTime() == target && showsAPicture(selectedTile()); }, 15000))
            << pictureTime().toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(selectedTile()->getBottomText(0).contains(QFileInfo(recording).fileName()
                                                               + QStringLiteral(" was cut short")))
            << selectedTile()->getBottomText(0).toStdString();
        screenshot(QStringLiteral("lying_table_%1_seek").arg(++step));
    }

    openEveryRow();
    EXPECT_TRUE(waitFor([&] { return page()->widgets().size() >= 1; }, 20000));
    screenshot(QStringLiteral("opened"));
    closeThroughDialog();
    QMap<QString, QByteArray> after = hashFiles(path);
    after.remove(table01 + QStringLiteral(".bad"));
    after.remove(table02 + QStringLiteral(".bad"));
    expectUnchanged(before, after, true);
}

TEST_F(BadInput, ReadOnlyFolderIsListedOrReportedAndNothingIsWritten)
{
    GeneratedFolder folder;
    QString error;
    const QString path = m_work.path() + QStringLiteral("/readonly");
    ASSERT_TRUE(generateFolder(path, 2, 3, folder, &error)) << error.toStdString();
    const QMap<QString, QByteArray> before = hashFiles(path);
    for (const recgen::FileInfo &file : folder.manifest.files)
        QFile::setPermissions(file.path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    struct Restore {
        QString path;
        ~Restore() { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); }
    } restore{path};
    dropOverride();
    {
        QFile probe(path + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            GTEST_SKIP() << "this process can write into a read-only folder";
        }
    }

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("bad_readonly")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(path));
    // No table can be written, so none is built: the listing ends at once.
    ASSERT_TRUE(waitFor([&] { return rowCount() > 0 || !shownMessage(window()).isEmpty(); }, 30000)) << rowCount();
    screenshot(QStringLiteral("listed"));
    // Nothing can be listed without its table; the message says why.
    EXPECT_TRUE(waitFor([&] { return !shownMessage(window()).isEmpty(); }, 10000));
    const QString message = shownMessage(window());
    for (const recgen::FileInfo &file : folder.manifest.files)
        EXPECT_TRUE(message.contains(QFileInfo(file.path).fileName() + QStringLiteral(": read-only recording or folder")))
            << message.toStdString();
    closeThroughDialog();
    expectUnchanged(before, hashFiles(path), false);
}

TEST_F(BadInput, MissingFolderLeavesAnEmptyListAndTheWindowWorks)
{
    const QString missing = m_work.path() + QStringLiteral("/gone");
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("bad_missing")));
    // What a double-click on a folder that has just gone sends (media removed).
    window()->slotFillFileList(missing, {QStringLiteral("*.ssf")});
    QApplication::processEvents();
    EXPECT_EQ(rowCount(), 0);
    // The window still answers: a real folder lists afterwards.
    GeneratedFolder folder;
    QString error;
    ASSERT_TRUE(generateFolder(m_work.path() + QStringLiteral("/rec"), 1, 2, folder, &error));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    EXPECT_TRUE(waitFor([&] { return listingDone() && rowCount() == 1; }, 30000)) << rowCount();
    EXPECT_FALSE(QFileInfo::exists(missing)) << "the player made the missing folder";
    screenshot(QStringLiteral("after"));
    closeThroughDialog();
}

} // namespace bad_input_test
