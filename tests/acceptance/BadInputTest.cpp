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

#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OPlayer.h"
#include "PlayerRun.h"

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
    const QMap<QString, QByteArray> before = hashFiles(path);

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("bad_damaged")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(path));
    ASSERT_TRUE(waitFor([&] { return listingDone() && rowCount() >= 2; }, 60000)) << rowCount();
    // The readable recordings are listed; the others are named in a message.
    EXPECT_TRUE(waitFor([&] { return !shownMessage(window()).isEmpty(); }, 10000));
    const QString message = shownMessage(window());
    for (const char *name : {"CH07_20240315_093000.ssf", "CH08_20240315_093000.ssf"})
        EXPECT_TRUE(message.contains(QLatin1String(name))) << name << " in: " << message.toStdString();
    screenshot(QStringLiteral("listed"));

    openEveryRow();
    EXPECT_TRUE(waitFor([&] { return page()->widgets().size() >= 1; }, 20000));
    screenshot(QStringLiteral("opened"));
    closeThroughDialog();
    expectUnchanged(before, hashFiles(path), true);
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
