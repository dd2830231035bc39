// The recording list of the real main window over generated folders: tables
// built off the GUI thread with progress, every recording listed, Cancel,
// damaged and unreadable recordings, and the hand-over of a chosen row to
// the current page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <memory>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "RecordingFolderFixture.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OPlayer.h"
#include "RecGen.h"
#include "TableMender.h"
#include "TestSupport.h"
#include "TimeTable.h"

#include <unistd.h>

namespace recording_list_test {

using namespace dialogtest;
using namespace apptest;

namespace {

// Records what the window asks of its current page.
class FakePage : public FilePageAccess
{
public:
    // One record type serves both page calls: `method` tells which one was made, and
    // `channelOrCount` holds the channel for openFileChannel but the number of cameras for
    // openFileCameras. The two leading arguments of those calls, the number and the point, are
    // dropped, so nothing here can check them.
    struct Call {
        QString method;
        QString path;
        QDateTime time;
        int channelOrCount = 0;
        QString password;
        QString kind;
    };
    // In the order the calls came in. Nothing empties the list by itself, so a test that counts
    // calls per case clears it first.
    QList<Call> calls;
    int widgets = 0;
    // Any value from 0 up counts as a selected channel; -1 stands for none.
    int selected = -1;

    // Answers yes unconditionally, so an empty `calls` after a refused row cannot be put down to
    // this answer.
    bool hasPage() const override { return true; }
    // Records the call and opens nothing: no file is touched and no tile appears, so a path can be
    // checked without a decoder running.
    void openFileChannel(qulonglong, QPoint, QString path, QDateTime time, int channel, QString password,
                         QString kind) override
    {
        calls.append({QStringLiteral("openFileChannel"), path, time, channel, password, kind});
    }
    void openFileCameras(qulonglong, QPoint, QString path, QDateTime time, int count, QString password,
                         QString kind) override
    {
        calls.append({QStringLiteral("openFileCameras"), path, time, count, password, kind});
    }
    int widgetCount() const override { return widgets; }
    // Writes `channel` even when it returns false: with the default, the caller's variable becomes
    // -1. The return value says whether the number may be used.
    bool getSelectedChannel(int &channel) const override
    {
        channel = selected;
        return selected >= 0;
    }
};

// Calls `react` once, when `watched` becomes disabled.
class OnDisabled : public QObject
{
public:
    // The filter is dropped by Qt when this object is destroyed, so it may live on the stack and
    // be gone before the watched widget. `watched` has to be a widget, because eventFilter casts
    // to one without asking.
    OnDisabled(QWidget *watched, std::function<void()> react) : m_react(std::move(react))
    {
        watched->installEventFilter(this);
    }
    // EnabledChange is sent for both directions and after the state has changed, so isEnabled()
    // tells a disabling from an enabling. Returning false lets the widget go on to handle the
    // event itself; true would swallow it and leave the button drawn in its old state.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled() && m_react) {
            // The callback is taken out and the member cleared before it runs: should the callback
            // disable the widget again, the nested event finds no callback and stops. The explicit
            // nullptr is needed because a moved-from std::function is left in an unspecified
            // state.
            auto react = std::move(m_react);
            m_react = nullptr;
            react();
        }
        return false;
    }

private:
    // Doubles as the "not yet fired" flag: empty once the callback has been taken.
    std::function<void()> m_react;
};

// Adds nothing to the fixture but the suite name. The name is also spelled out in the
// --gtest_filter argument of AFolderTheUserMayNotReadIsNamed: renamed here alone, the child
// process there would match no test and its "1 test" check would fail.
class RecordingList : public RecordingFolderTest
{
};

// Two channels of 96x64 pictures from 12:00:00 on 2024-01-31, small enough
// to list and mend at once.
recgen::FolderSpec smallTwoChannelSpec(recgen::Layout layout, int durationMs)
{
    recgen::FolderSpec spec;
    spec.layout = layout;
    spec.channels = 2;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    // Ten pictures a second in groups of five give a key frame every half second: 4000 ms is 40
    // pictures in 8 groups, 3000 ms is 30 in 6.
    spec.base.video.fps = 10;
    spec.base.video.gop = 5;
    spec.base.durationMs = durationMs;
    return spec;
}

// Choosing the folder is enough to start the build; the create button is never pressed here. The
// bar, the buttons, the files on disk and the rows are then checked against the same three
// recordings.
TEST_F(RecordingList, FolderWithoutTablesIsBuiltWithProgressThenEveryRecordingIsListed)
{
    const QStringList day1 = addRecordings(QDate(2024, 1, 31), 0, 1);
    const QStringList day2 = addRecordings(QDate(2024, 2, 1), 0, 1);
    const QStringList upper = addRecordings(QDate(2024, 1, 31), 1, 1);
    ASSERT_EQ(day1.size() + day2.size() + upper.size(), 3);
    // An upper-case extension: the table goes beside it and the row keeps the case.
    const QString upperName = QFileInfo(upper.first()).completeBaseName() + QStringLiteral(".SSF");
    // Renamed before the window exists, so the listing meets the upper-case name from the start
    // and not as a change to a folder it already knows.
    ASSERT_TRUE(QFile::rename(folder() + QLatin1Char('/') + upper.first(), folder() + QLatin1Char('/') + upperName));
    ASSERT_TRUE(filesWith(QStringLiteral("*.ttx")).isEmpty());

    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    // Attached before the folder is chosen, since a spy sees just what is emitted after it is
    // made. Here and in the other tests, argument 1 of the signal is the message text.
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // Keeps the peak and not the last value, so setting the bar back afterwards could not hide
    // that it once reached its end.
    int highestProgress = 0;
    QObject::connect(ui->progTTX, &QProgressBar::valueChanged,
                     [&](int value) { highestProgress = std::max(highestProgress, value); });
    chooseFolder(*window);

    // Both conditions are needed. The create button is enabled before a build as well as after it,
    // so alone it could be satisfied too early, and the row count alone would not show that the
    // build has let go of the buttons.
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 3 && ui->pbCreateInxFile->isEnabled(); }));
    saveScreenshot(window.get(), QStringLiteral("list_after_build"), QStringLiteral("main"));

    // Each recording has the same share of the bar whatever its size: three recordings make three
    // times kTableProgressSteps.
    EXPECT_EQ(ui->progTTX->maximum(), 3 * OPlayer::kTableProgressSteps);
    EXPECT_EQ(highestProgress, ui->progTTX->maximum());
    EXPECT_FALSE(ui->pbCancelInxFile->isEnabled());
    EXPECT_EQ(filesWith(QStringLiteral("*.ttx")).size(), 3);
    // A first build is not news: tables that were simply absent are made without a message, unlike
    // damaged ones.
    EXPECT_TRUE(messages.isEmpty());

    // Same start time on two dates: two rows, each with its own date; the
    // upper-case recording's row names its table, found beside the .SSF.
    QMap<QString, QTreeWidgetItem *> rows;
    // Keyed by the table's file name, held in column 1 under UserRole. The visible label would not
    // do as a key, because two of the three rows share it.
    for (int i = 0; i < ui->trFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ui->trFileList->topLevelItem(i);
        rows.insert(row->data(1, Qt::UserRole).toString(), row);
    }
    const QString table1 = QFileInfo(day1.first()).completeBaseName() + QStringLiteral(".ttx");
    const QString table2 = QFileInfo(day2.first()).completeBaseName() + QStringLiteral(".ttx");
    ASSERT_TRUE(rows.contains(table1));
    ASSERT_TRUE(rows.contains(table2));
    // The label is the same for both days, so it does not tell the date. That has to come from
    // rowStart, checked next.
    EXPECT_EQ(rows[table1]->text(0), rows[table2]->text(0));
    EXPECT_EQ(filelist::rowStart(rows[table1]), QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0)));
    EXPECT_EQ(filelist::rowStart(rows[table2]), QDateTime(QDate(2024, 2, 1), QTime(12, 0, 0)));
    bool upperListed = false;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // Compared by base name, so the check does not depend on how the row spells the extension.
        // The channel in the name keeps the other two recordings from matching.
        if (it.key().startsWith(QFileInfo(upperName).completeBaseName())) {
            upperListed = true;
            EXPECT_EQ(it.value()->data(0, filelist::ChannelRole).toInt(), 1);
        }
    }
    EXPECT_TRUE(upperListed);
}

// The click has to arrive while tables are still being built, and the window must then settle
// within the time allowed. Whatever number of tables was finished by then is accepted, as long as
// it is below 40 and each of them is complete.
TEST_F(RecordingList, CancelStopsTheBuildSoonAndLeavesNoPartialTable)
{
    // Forty recordings of 20 s, 200 pictures each, keep the builder busy well past the first turn
    // of the event loop. With few or short ones the build could end before the click, and the
    // check for fewer tables than recordings would fail.
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 40, 20000);
    ASSERT_EQ(names.size(), 40);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    // Cancel is pressed as soon as the window is back in its event loop
    // after the build started (the create button became disabled).
    QElapsedTimer clock;
    bool createWasDisabled = false;
    // The callback runs inside the call that disables the button, with the start of the build
    // still on the stack. The zero timer puts the click off until that call has returned to the
    // event loop, where a user's click would arrive too.
    OnDisabled onStart(ui->pbCreateInxFile, [&] {
        QTimer::singleShot(0, window.get(), [&] {
            createWasDisabled = !ui->pbCreateInxFile->isEnabled();
            // An unstarted QElapsedTimer is invalid, so starting it also serves as the sign,
            // awaited below, that the click code has run.
            clock.start();
            ui->pbCancelInxFile->click();
            // The click only asks: the builder stops on its own thread.
            EXPECT_FALSE(ui->pbCancelInxFile->isEnabled());
        });
    });
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return clock.isValid(); }, 30000));
    EXPECT_TRUE(createWasDisabled);
    // These five seconds are the real limit on "soon": the create button comes back once the
    // builder has stopped. The elapsed time printed afterwards is for information and is not
    // checked.
    ASSERT_TRUE(waitFor([&] { return ui->pbCreateInxFile->isEnabled(); }, 5000));
    std::cout << "build stopped " << clock.elapsed() << " ms after Cancel" << std::endl;

    const QStringList tables = filesWith(QStringLiteral("*.ttx"));
    // Strictly fewer tables than recordings proves that the click cut the build short. Were all 40
    // there, the remaining checks would say nothing about Cancel.
    EXPECT_LT(tables.size(), names.size());
    // Only complete tables: nothing half-written or temporary is left.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), names.size() + tables.size());
    for (const QString &table : tables)
        EXPECT_TRUE(recformat::timeTableProblem(folder() + QLatin1Char('/') + table).isEmpty()) << table.toStdString();
    // What was built is listed.
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == tables.size(); }, 10000));
}

// A first window makes good tables, the files are then spoilt on disk, and a second window lists
// them. Two listings follow: the first mends and reports, the second shows that the mending lasted
// while the broken recording is still reported.
TEST_F(RecordingList, DamagedTableIsRebuiltAndUnreadableRecordingIsShown)
{
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 2);
    ASSERT_EQ(names.size(), 2);
    {
        // In a block of its own, so this window and its builder are gone before the files are
        // changed. The second window then starts without anything remembered from the first.
        auto window = openWindow();
        chooseFolder(*window);
        ASSERT_TRUE(waitFor([&] { return window->form()->trFileList->topLevelItemCount() == 2
                                         && window->form()->pbCreateInxFile->isEnabled(); }));
    }
    // One table cut short, one recording that is only a few bytes.
    const QString damaged = folder() + QLatin1Char('/') + QFileInfo(names[0]).completeBaseName() + QStringLiteral(".ttx");
    QFile table(damaged);
    // ReadWrite keeps the content, where WriteOnly would empty the file. After the resize the
    // first 100 bytes are still those of a real table, so the file is cut short and not merely
    // empty.
    ASSERT_TRUE(table.open(QIODevice::ReadWrite));
    ASSERT_TRUE(table.resize(100));
    table.close();
    QFile broken(folder() + QStringLiteral("/CH02_20240131_130000.ssf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a recording");
    broken.close();

    auto window = openWindow();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    // Two rows for three recordings: the table cut short costs its recording nothing, while the
    // broken file gets no row.
    EXPECT_TRUE(waitFor([&] { return window->form()->trFileList->topLevelItemCount() == 2; }, 5000));
    EXPECT_TRUE(recformat::timeTableProblem(damaged).isEmpty());
    // One message for the listing: the rebuilt table's recording is named
    // as mended, the broken recording as one that cannot be played.
    ASSERT_TRUE(waitFor([&] { return window->form()->pbCreateInxFile->isEnabled(); }, 5000));
    // Lets a second message that is already queued arrive, so that the count of one means
    // something.
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    const QString text = messages.first().at(1).toString();
    const int unplayableAt = text.indexOf(QStringLiteral("These recordings cannot be played:"));
    // Stops here when the heading is absent: indexOf gives -1 then, and splitting the text at that
    // place would make the checks on the two parts meaningless.
    ASSERT_GE(unplayableAt, 0) << text.toStdString();
    const QString rebuiltPart = text.left(unplayableAt);
    const QString unplayablePart = text.mid(unplayableAt);
    EXPECT_TRUE(rebuiltPart.contains(QStringLiteral("were made again"))) << text.toStdString();
    EXPECT_TRUE(rebuiltPart.contains(names[0])) << text.toStdString();
    EXPECT_FALSE(rebuiltPart.contains(QStringLiteral("CH02_20240131_130000.ssf"))) << text.toStdString();
    EXPECT_TRUE(unplayablePart.contains(QStringLiteral("CH02_20240131_130000.ssf"))) << text.toStdString();
    EXPECT_FALSE(unplayablePart.contains(names[0])) << text.toStdString();

    // Listed again, nothing was rebuilt: only the broken recording is named.
    messages.clear();
    // Choosing the folder that is already listed lists it anew. The broken recording is named at
    // each listing, since nothing was mended for it; names[0] has a good table by now and must be
    // silent.
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    const QString again = messages.first().at(1).toString();
    EXPECT_FALSE(again.contains(names[0])) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("CH02_20240131_130000.ssf"))) << again.toStdString();
}

// A table does not make an empty recording playable: it is named, not listed.
TEST_F(RecordingList, AnEmptyRecordingBesideItsTableIsNamedNotListed)
{
    // Both recordings get a good table from the first window, and then one recording is emptied.
    // Its table stays intact, so a listing that trusted tables alone would still show two rows.
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 2);
    {
        auto window = openWindow();
        chooseFolder(*window);
        ASSERT_TRUE(waitFor([&] { return window->form()->trFileList->topLevelItemCount() == 2
                                         && window->form()->pbCreateInxFile->isEnabled(); }));
    }
    QFile emptied(folder() + QLatin1Char('/') + names[1]);
    // Truncate leaves a file of zero bytes under the same name. Deleting it instead would be a
    // different case, a table without its recording.
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.close();

    auto window = openWindow();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    const QString text = messages.first().at(1).toString();
    EXPECT_TRUE(text.contains(names[1] + QStringLiteral(": recording is empty"))) << text.toStdString();
    // The row of names[1] must be missing although its table is still in the folder. rowFiles
    // gives the table names sorted, so the comparison does not depend on the order of the rows.
    EXPECT_EQ(rowFiles(*window), QStringList({QFileInfo(names[0]).completeBaseName() + QStringLiteral(".ttx")}));
}

// The reasons the engine gives come in the chosen language, and so does
// the whole message; still open at a language switch, it turns too.
TEST_F(RecordingList, TheReasonsARecordingCannotBePlayedAreInTheChosenLanguage)
{
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 3);
    {
        auto window = openWindow();
        chooseFolder(*window);
        ASSERT_TRUE(waitFor([&] { return window->form()->trFileList->topLevelItemCount() == 3
                                         && window->form()->pbCreateInxFile->isEnabled(); }));
    }
    // One recording emptied, one cut to a few bytes, each beside its table.
    QFile emptied(folder() + QLatin1Char('/') + names[1]);
    ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
    emptied.close();
    QFile cut(folder() + QLatin1Char('/') + names[2]);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(100));
    cut.close();

    auto window = openWindow();
    // The reasons are written out and not looked up through translate(), which returns the English
    // source when a translation is missing. A lost entry thus fails here instead of being compared
    // with itself.
    const struct {
        int language;
        const char *empty;
        const char *small;
    } cases[] = {
        {3, "la registrazione è vuota", "la registrazione è troppo piccola"},
        {4, "録画ファイルが空です", "録画ファイルが小さすぎます"},
        {1, "녹화 파일이 비어 있습니다", "녹화 파일이 너무 작습니다"},
    };
    // Set before the folder is chosen, so that the message is raised in Italian. The first pass of
    // the loop sets the same language again; the later ones turn the open box.
    window->applyLanguage(3);
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    // Fetched once: the same box must follow each switch, and messageText() is read again after
    // every one of them.
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        window->applyLanguage(c.language);
        QApplication::processEvents(); // the switch reaches windows by posted events
        // The heading below is compared with translate(), which would also match untranslated
        // text. The check that the word "recording" is absent closes that gap for the text as a
        // whole.
        const QString text = box->messageText();
        EXPECT_TRUE(text.contains(QCoreApplication::translate("OPlayer", "These recordings cannot be played:")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(names[1] + QStringLiteral(": ") + QString::fromUtf8(c.empty))) << text.toStdString();
        EXPECT_TRUE(text.contains(names[2] + QStringLiteral(": ") + QString::fromUtf8(c.small))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("recording"))) << text.toStdString();
    }
    saveScreenshot(box, QStringLiteral("unplayable_reasons_korean"), QStringLiteral("list"));
    // The message as first raised: Italian, the language chosen then.
    const QString first = messages.first().at(1).toString();
    EXPECT_TRUE(first.contains(QStringLiteral("la registrazione è troppo piccola"))) << first.toStdString();
    // Back to the source language from a translated one: the reasons must turn into English again
    // and not stay as last translated.
    window->applyLanguage(0);
    QApplication::processEvents();
    EXPECT_TRUE(box->messageText().contains(names[2] + QStringLiteral(": recording too small")));
}

// Storage that goes without the tree being told (its model no longer
// watches, as after an unmount): once the listed folder is found gone, or a
// folder above a gone one is expanded, the tree shows neither the gone
// folder nor its subfolders, and stays open at the nearest folder left.
TEST_F(RecordingList, TheDriveTreeDropsAFolderThatWentAwayWithItsStorage)
{
    // There are two ways for the window to find out: by noticing that the folder it lists is gone,
    // or when the user expands a folder above. The second pass lists nothing, so the first way
    // cannot help it.
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "the listed folder" : "a folder expanded above");
        const QString sub = folder() + QStringLiteral("/sub");
        ASSERT_TRUE(QDir().mkpath(sub + QStringLiteral("/deeper")));
        addRecordings(QDate(2024, 1, 31), 0, 1);
        auto window = openWindow();
        Ui_OPlayer *ui = window->form();
        auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
        ASSERT_NE(model, nullptr);
        // With watching left on, the model itself could remove the deleted folder and the test
        // would pass without the window doing anything.
        model->setOption(QFileSystemModel::DontWatchForChanges);
        // The tree has read the folder and the one below it.
        ASSERT_TRUE(waitFor([&] {
            // QFileSystemModel reads folders in the background, so the subfolder is asked for
            // repeatedly until its one entry, "deeper", has arrived. Without this the tree would
            // hold nothing below `sub` that could go stale.
            const QModelIndex at = model->index(sub);
            if (at.isValid() && model->canFetchMore(at))
                model->fetchMore(at);
            return at.isValid() && model->rowCount(at) == 1;
        }));
        ui->trDriveList->expand(model->index(sub));
        if (listed) {
            chooseFolder(*window);
            ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 1; }));
        }
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        // The temporary directory itself, which outlives the removed folder and is therefore the
        // nearest one left.
        const QString parent = QFileInfo(folder()).absolutePath();
        if (listed) {
            ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 0; }, 10000));
        } else {
            const QModelIndex above = model->index(parent);
            ASSERT_TRUE(above.isValid());
            // Collapsed first because a folder that is already expanded emits no signal when
            // expanded again, and then nothing would prompt the window to look.
            ui->trDriveList->collapse(above);
            ui->trDriveList->expand(above);
        }
        // The model is asked for again, because the window may have given the tree a new one. The
        // pointer taken at the start must not be used from here on.
        auto *now = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(now->index(sub).isValid());
        EXPECT_FALSE(now->index(folder()).isValid());
        EXPECT_EQ(now->filePath(ui->trDriveList->currentIndex()), parent);
        // And in view: the tree read afresh lists its folders a while later,
        // it does not stay at its top.
        EXPECT_TRUE(waitFor([&] {
            // visualRect is invalid as long as the item is not laid out and lies outside the
            // viewport when it is scrolled away, so both are checked. The centre is enough: a row
            // cut off at the edge by less than half still counts as in view.
            const QRect at = ui->trDriveList->visualRect(ui->trDriveList->currentIndex());
            return at.isValid() && ui->trDriveList->viewport()->rect().contains(at.center());
        }, 5000)) << ui->trDriveList->visualRect(ui->trDriveList->currentIndex()).y();
    }
}

// The list follows its folder: moved or deleted while listed, the list
// empties with a message; a recording gone since the listing says so when
// opened, and the page is not touched.
TEST_F(RecordingList, AFolderOrRecordingThatGoesAwayIsReportedAndNotOpened)
{
    for (const bool deleteIt : {false, true}) {
        SCOPED_TRACE(deleteIt ? "deleted" : "moved");
        // Each pass ends with the folder gone, either deleted as the case under test or cleared
        // away after it was moved back. It is therefore made afresh here.
        ASSERT_TRUE(QDir().mkpath(folder()));
        addRecordings(QDate(2024, 1, 31), 0, 2);
        auto window = openWindow();
        Ui_OPlayer *ui = window->form();
        auto page = std::make_unique<FakePage>();
        // The window takes ownership of the page. This plain pointer stays good as long as the
        // window keeps that page, so it must not be used after the window is gone or has been
        // given another one.
        FakePage *fake = page.get();
        window->setFilePageAccess(std::move(page));
        chooseFolder(*window);
        ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); }));
        QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
        // A row is chosen on purpose: the folder's disappearance must not hand the current row to
        // the page, which the empty `calls` confirms below.
        ui->trFileList->setCurrentItem(ui->trFileList->topLevelItem(0));
        if (deleteIt)
            ASSERT_TRUE(QDir(folder()).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(folder(), folder() + QStringLiteral("_moved")));
        // No click or reload comes before this wait; the window has to notice by itself that the
        // folder is gone.
        EXPECT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 0; }, 10000));
        ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 5000));
        EXPECT_TRUE(messages.first().at(1).toString().contains(QStringLiteral("no longer there")))
            << messages.first().at(1).toString().toStdString();
        EXPECT_TRUE(fake->calls.isEmpty());
        if (!deleteIt) {
            // Back at its path (storage mounted again): listed again.
            ASSERT_TRUE(QDir().rename(folder() + QStringLiteral("_moved"), folder()));
            // The folder is not chosen a second time: the window still looks at the path it had
            // listed. The tables travelled with the folder, so both rows can come back without a
            // build.
            EXPECT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2; }, 10000));
            ASSERT_TRUE(QDir(folder()).removeRecursively());
        }
    }

    // One recording of a listed folder deleted: its row says so.
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 2);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    auto page = std::make_unique<FakePage>();
    FakePage *fake = page.get();
    window->setFilePageAccess(std::move(page));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); }));
    // The test does not run the event loop between this removal and the double-clicks, as click()
    // and the slot are called directly. The stale row is therefore still there to be opened.
    ASSERT_TRUE(QFile::remove(folder() + QLatin1Char('/') + names[0]));
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    for (const bool allChannels : {false, true}) {
        SCOPED_TRACE(allChannels ? "all channels" : "one channel");
        messages.clear();
        (allChannels ? ui->pbFileMultiChannel : ui->pbFileOneChannel)->click();
        ui->trFileList->setCurrentItem(
            filelist::findRow(ui->trFileList, QFileInfo(names[0]).completeBaseName() + QStringLiteral(".ttx")));
        // The index passed is empty in all these calls: the row to open is the list's current
        // item, which has to be set first. The message is raised within the call, so it can be
        // counted at once.
        window->slotFileListDbClicked(QModelIndex());
        ASSERT_EQ(messages.size(), 1);
        const QString text = messages.first().at(1).toString();
        EXPECT_TRUE(text.contains(names[0]) && text.contains(QStringLiteral("no longer there"))) << text.toStdString();
        EXPECT_TRUE(fake->calls.isEmpty());
    }
    // The other recording still opens.
    ui->pbFileOneChannel->click();
    ui->trFileList->setCurrentItem(
        filelist::findRow(ui->trFileList, QFileInfo(names[1]).completeBaseName() + QStringLiteral(".ttx")));
    window->slotFileListDbClicked(QModelIndex());
    // Nothing cleared `calls` in between, so exactly one also confirms that the two refused
    // attempts left no trace.
    EXPECT_EQ(fake->calls.size(), 1);
}

// Cancel part way through a folder of many small recordings: the message
// names those the build did not reach as without a table, none as without
// key frames, in a box that fits the screen; a build run again makes them.
TEST_F(RecordingList, ACancelledBuildNamesWhatItDidNotReachAsNotBuilt)
{
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 30, 1000);
    ASSERT_EQ(names.size(), 30);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // After its fifth recording the building thread waits until Cancel has
    // been clicked on the window's thread.
    std::atomic<int> handled{0};
    BackupFileStatusPack &job = window->indexJob();
    // A direct connection runs the lambda on the thread that emits, which is the builder's. The
    // blocking call inside then holds the builder until the window's thread has carried out the
    // click; from the window's own thread it would deadlock. This makes the number of finished
    // tables exact, not a matter of speed.
    QObject::connect(&job, &BackupFileStatusPack::signalTTXProgress, &job, [&] {
        if (++handled == 5)
            QMetaObject::invokeMethod(ui->pbCancelInxFile, "click", Qt::BlockingQueuedConnection);
    }, Qt::DirectConnection);
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty() && ui->pbCreateInxFile->isEnabled(); }));
    QApplication::processEvents();

    const QStringList tables = filesWith(QStringLiteral("*.ttx"));
    // Exactly five: Cancel was already set when the builder went on after its fifth recording, so
    // a sixth table would mean that it looked too late.
    EXPECT_EQ(tables.size(), 5);
    EXPECT_EQ(ui->trFileList->topLevelItemCount(), tables.size());
    ASSERT_EQ(messages.size(), 1);
    const QString text = messages.first().at(1).toString();
    EXPECT_FALSE(text.contains(QStringLiteral("no key frame"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cannot be played"))) << text.toStdString();
    const int heading =
        text.indexOf(QStringLiteral("The build was cancelled: these recordings have no time table yet:"));
    ASSERT_GE(heading, 0) << text.toStdString();
    int unreached = 0;
    for (const QString &name : names) {
        const bool built = tables.contains(QFileInfo(name).completeBaseName() + QStringLiteral(".ttx"));
        // Searching starts at the heading, and a name that is not found gives -1, which is below
        // any heading position. Each of the 30 names must therefore appear after the heading
        // exactly when it has no table: 30 less 5 leaves 25.
        EXPECT_EQ(text.indexOf(name, heading) > heading, !built) << name.toStdString();
        unreached += built ? 0 : 1;
    }
    EXPECT_EQ(unreached, 25);
    // The bar does not stand where the build stopped.
    EXPECT_EQ(ui->progTTX->value(), ui->progTTX->minimum());
    // The window's box shows it whole: on its screen, OK in view.
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, 5000));
    // Tests the whole rectangle and not just the corner, so a box grown too tall by 25 names fails
    // even if it starts on the screen.
    EXPECT_TRUE(box->screenArea().contains(QRect(box->pos(), box->size())));
    auto *ok = box->findChild<QPushButton *>(QStringLiteral("pbOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    saveScreenshot(box, QStringLiteral("cancelled_build_message"), QStringLiteral("main"));

    // Built again from the button: every recording gets its table and row.
    messages.clear();
    ui->pbCreateInxFile->click();
    // The five finished tables are kept and the rest are added, so the wait is for all 30 rows and
    // not for 25.
    ASSERT_TRUE(waitFor([&] {
        return ui->trFileList->topLevelItemCount() == names.size() && ui->pbCreateInxFile->isEnabled();
    }));
    EXPECT_EQ(filesWith(QStringLiteral("*.ttx")).size(), names.size());
    QApplication::processEvents();
    // messages.first() is evaluated only when the check fails, and then the list is not empty. On
    // success the streamed part is not run.
    EXPECT_TRUE(messages.isEmpty()) << messages.first().at(1).toString().toStdString();
}

// The header's channel byte over the channels the player shows: the first
// and last (0, 63) are listed and open; the first beyond (64), 200 and 255
// are named among the recordings that cannot be played with the reason,
// and "Multi" lays out the channels it opens.
TEST_F(RecordingList, AHeaderChannelThePlayerCannotShowIsNamedAndLaidOutForNone)
{
    // Offset of the channel byte: the FILE record comes first in the header.
    constexpr int channelByte = 40 + 46;
    // The values lie on both sides of the limit: 63 is the last channel shown and 64 the first
    // beyond it. 200 and 255 also have the top bit set, so they would turn negative if the byte
    // were read as a signed char.
    for (const int channel : {0, 63, 64, 200, 255}) {
        SCOPED_TRACE(channel);
        const bool shown = channel < 64;
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder()));
        // Another day's channel 0 beside it, so that labels never clash.
        const QString other = addRecordings(QDate(2024, 2, 1), 0, 1).first();
        // Recorded as channel 1 and then changed in the header alone, so the file name goes on
        // saying something else. The row must follow the header.
        const QString tested = addRecordings(QDate(2024, 1, 31), 1, 1).first();
        QFile file(folder() + QLatin1Char('/') + tested);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Guards the offset: if the header layout moved, this byte would hardly be 1 and the test
        // stops here instead of patching an unrelated field. That is why the recording is made on
        // channel 1 and not 0, since zeros are common in a header.
        ASSERT_EQ(int(uint8_t(bytes.at(channelByte))), 1);
        ASSERT_TRUE(file.seek(channelByte));
        ASSERT_EQ(file.write(QByteArray(1, char(channel))), 1);
        file.close();

        auto window = openWindow();
        Ui_OPlayer *ui = window->form();
        auto page = std::make_unique<FakePage>();
        FakePage *fake = page.get();
        window->setFilePageAccess(std::move(page));
        QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
        chooseFolder(*window);
        // For a channel that is not shown, one row is not enough to go by: the message is awaited
        // too, or the checks below could run before it has come.
        ASSERT_TRUE(waitFor([&] {
            return ui->trFileList->topLevelItemCount() == (shown ? 2 : 1) && ui->pbCreateInxFile->isEnabled()
                   && (shown || !messages.isEmpty());
        }));
        QApplication::processEvents();
        const auto rowOf = [&](const QString &recording) {
            return filelist::findRow(ui->trFileList, QFileInfo(recording).completeBaseName() + QStringLiteral(".ttx"));
        };
        if (shown) {
            EXPECT_TRUE(messages.isEmpty());
            ASSERT_NE(rowOf(tested), nullptr);
            // Labels count from 1 while the stored channels count from 0: byte 63 reads "[CH:64]".
            EXPECT_TRUE(rowOf(tested)->text(0).startsWith(QStringLiteral("[CH:%1]").arg(channel + 1)));
        } else {
            EXPECT_EQ(rowOf(tested), nullptr);
            ASSERT_EQ(messages.size(), 1);
            const QString text = messages.first().at(1).toString();
            const int heading = text.indexOf(QStringLiteral("These recordings cannot be played:"));
            ASSERT_GE(heading, 0) << text.toStdString();
            // One comparison checks both presence and place: a missing line gives -1, which is not
            // greater than the heading's position. Byte 200 must be named as channel 201.
            EXPECT_GT(text.indexOf(tested + QStringLiteral(": channel %1, beyond the 64 channels the player shows")
                                               .arg(channel + 1)),
                      heading)
                << text.toStdString();
            EXPECT_FALSE(text.contains(other)) << text.toStdString();
        }

        // "One": each listed row opens its own channel.
        ui->pbFileOneChannel->click();
        for (const QString &recording : {other, tested}) {
            QTreeWidgetItem *row = rowOf(recording);
            // The tested recording has no row when its channel is beyond the limit. Only the other
            // one is opened then.
            if (!row)
                continue;
            fake->calls.clear();
            ui->trFileList->setCurrentItem(row);
            window->slotFileListDbClicked(QModelIndex());
            ASSERT_EQ(fake->calls.size(), 1);
            EXPECT_EQ(fake->calls.first().method, QStringLiteral("openFileChannel"));
            EXPECT_EQ(fake->calls.first().channelOrCount, recording == other ? 0 : channel);
        }
        // "Multi": a grid for the channels it opens, none for a stray number.
        ui->pbFileMultiChannel->click();
        fake->calls.clear();
        ui->trFileList->setCurrentItem(rowOf(other));
        window->slotFileListDbClicked(QModelIndex());
        ASSERT_EQ(fake->calls.size(), 1);
        EXPECT_EQ(fake->calls.first().method, QStringLiteral("openFileCameras"));
        // The grid follows the highest channel shown: with 63 it must hold 64 tiles, with 0 the
        // smallest grid of 4 will do. For 64, 200 and 255 just the other recording's channel 0
        // counts, which again gives 4.
        EXPECT_EQ(fake->calls.first().channelOrCount, shown ? filelist::gridForChannels(channel + 1) : 4);
    }
}

// Root reads every folder: the check runs as a user without root's rights.
TEST_F(RecordingList, AFolderTheUserMayNotReadIsNamed)
{
    if (::geteuid() == 0) {
        if (!testsupport::haveProgram(QStringLiteral("setpriv")))
            GTEST_SKIP() << "needs setpriv to run as another user";
        // This test again, as nobody, with a runtime folder of its own.
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        // QTemporaryDir makes the folder accessible to its owner alone, so it has to belong to the
        // user the child runs as.
        ASSERT_EQ(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534), 0);
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldOutput = qgetenv("GTEST_OUTPUT");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // Without this the child would write its results over the report file of the run that
        // started it.
        qunsetenv("GTEST_OUTPUT");
        // The child starts this same program limited to this one test. Its effective user is no
        // longer root, so it skips this branch and goes on to the real check instead of starting
        // yet another process.
        const testsupport::ProcessResult r = testsupport::runProcess(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
             QCoreApplication::applicationFilePath(),
             QStringLiteral("--gtest_filter=RecordingList.AFolderTheUserMayNotReadIsNamed")});
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        if (!oldOutput.isEmpty())
            qputenv("GTEST_OUTPUT", oldOutput);
        EXPECT_EQ(r.exitCode, 0) << r.standardOutput.toStdString() << r.standardError.toStdString();
        // The exit code is 0 as well when no test matched or the test was skipped, so the summary
        // line has to confirm that one test did run and pass.
        EXPECT_TRUE(r.standardOutput.contains("[  PASSED  ] 1 test")) << r.standardOutput.toStdString();
        return;
    }
    addRecordings(QDate(2024, 1, 31), 0, 1);
    // Two different refusals: without the read right the names in the folder cannot be listed, and
    // without the execute right they can be listed but the files behind them cannot be reached.
    // Both must give the same message.
    for (const QFile::Permissions denied : {QFile::Permissions(QFile::WriteOwner | QFile::ExeOwner),
                                            QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner)}) {
        SCOPED_TRACE(int(denied));
        ASSERT_TRUE(QFile::setPermissions(folder(), denied));
        auto window = openWindow();
        QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
        chooseFolder(*window);
        const bool told = waitFor([&] { return !messages.isEmpty(); }, 20000);
        // The rights are given back before anything is asserted, which is why the result of the
        // wait is kept in `told`. An assertion that returned earlier would leave a folder that
        // neither the next pass nor the clean-up could enter.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(told);
        const QString text = messages.first().at(1).toString();
        EXPECT_EQ(text, QStringLiteral("The folder %1 cannot be read: you have no permission to read it.")
                            .arg(QDir::toNativeSeparators(folder())));
        EXPECT_EQ(window->form()->trFileList->topLevelItemCount(), 0);
        EXPECT_TRUE(filesWith(QStringLiteral("*.ttx")).isEmpty());
    }
}

// Goes through a fake page to see exactly what the window hands over: first a protected row that
// must be refused, then the same row with its password, an open row, and that open row for all
// channels.
TEST_F(RecordingList, ChosenRowIsHandedToThePageWithPathChannelTimeAndPassword)
{
    const QStringList open = addRecordings(QDate(2024, 1, 31), 2, 1);
    const QStringList locked = addRecordings(QDate(2024, 2, 1), 0, 1, 2000, "1234");
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    auto page = std::make_unique<FakePage>();
    FakePage *fake = page.get();
    window->setFilePageAccess(std::move(page));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); }));

    auto rowOf = [&](const QString &recording) {
        return filelist::findRow(ui->trFileList, QFileInfo(recording).completeBaseName() + QStringLiteral(".ttx"));
    };
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));

    // A protected row without the password box: refused, the page untouched.
    ui->trFileList->setCurrentItem(rowOf(locked.first()));
    window->slotFileListDbClicked(QModelIndex());
    EXPECT_TRUE(fake->calls.isEmpty());
    // The refusal is told in one message, raised within the call itself. With just the empty
    // `calls`, a double-click that was silently ignored would pass too.
    ASSERT_EQ(messages.size(), 1);

    struct Case {
        const char *what;
        QString recording;
        bool allChannels;
        QString password;
        QString method;
        QString path;
        int channelOrCount;
        QDateTime time;
    };
    // Opened alone, a row hands over the path of its recording and its channel; for all channels
    // it hands over the folder and a grid size. The highest channel in the folder is 2, so three
    // channels are needed and the grid of 4 is the smallest that holds them.
    const Case cases[] = {
        {"one channel", open.first(), false, QString(), QStringLiteral("openFileChannel"),
         folder() + QLatin1Char('/') + open.first(), 2, QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0))},
        {"protected with password", locked.first(), false, QStringLiteral("1234"), QStringLiteral("openFileChannel"),
         folder() + QLatin1Char('/') + locked.first(), 0, QDateTime(QDate(2024, 2, 1), QTime(12, 0, 0))},
        {"all channels", open.first(), true, QString(), QStringLiteral("openFileCameras"), folder(), 4,
         QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fake->calls.clear();
        // Both the box and the field are set in each case, so the password of one case cannot
        // carry over into the next, which expects none.
        ui->pbSSFPassword->setChecked(!c.password.isEmpty());
        ui->leSSFPassword->setText(c.password);
        (c.allChannels ? ui->pbFileMultiChannel : ui->pbFileOneChannel)->click();
        ui->trFileList->setCurrentItem(rowOf(c.recording));
        window->slotFileListDbClicked(QModelIndex());
        ASSERT_EQ(fake->calls.size(), 1);
        const FakePage::Call &call = fake->calls.first();
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(call.path, c.path);
        EXPECT_EQ(call.channelOrCount, c.channelOrCount);
        EXPECT_EQ(call.time, c.time);
        EXPECT_EQ(call.password, c.password);
        EXPECT_EQ(call.kind, QStringLiteral("ssf"));
    }
}

// No fake page is set here: the window opens the rows on the display frame in its own tab, with
// real files and real decoding. First one channel goes into one tile, then all four channels
// replace it.
TEST_F(RecordingList, DoubleClickOpensTheRowIntoTilesOfTheRealPage)
{
    QStringList first;
    for (int channel = 0; channel < 4; ++channel)
        first << addRecordings(QDate(2024, 1, 31), channel, 1, 4000).first();
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    auto *page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
    ASSERT_NE(page, nullptr) << "the window's page is a display frame";
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 4 && ui->pbCreateInxFile->isEnabled(); }));
    const auto rowOf = [&](const QString &recording) {
        return filelist::findRow(ui->trFileList, QFileInfo(recording).completeBaseName() + QStringLiteral(".ttx"));
    };
    // Every tile has shown a decoded picture of the recorded day.
    const auto allPictured = [&](int tiles) {
        // The count must be exact. In the second half this also shows that the tile opened before
        // does not stay on beside the four new ones.
        const QList<IDPWidget *> shown = page->widgets();
        if (shown.size() != tiles)
            return false;
        for (IDPWidget *tile : shown) {
            int date = 0, time = 0;
            // The call fails as long as a tile has no picture, and the date rules out a time that
            // does not come from the recording. Any tile that is not ready makes the whole check
            // false, so the caller simply asks again.
            if (!tile->getFrameDateAndTime(date, time, 0) || date != 20240131)
                return false;
        }
        return true;
    };

    ui->pbFileOneChannel->click();
    ui->trFileList->setCurrentItem(rowOf(first.at(2)));
    window->slotFileListDbClicked(QModelIndex());
    ASSERT_TRUE(waitFor([&] { return allPictured(1); }));
    EXPECT_EQ(page->widgets().first()->getChannel(0), 2);

    ui->pbFileMultiChannel->click();
    ui->trFileList->setCurrentItem(rowOf(first.at(0)));
    window->slotFileListDbClicked(QModelIndex());
    ASSERT_TRUE(waitFor([&] { return allPictured(4); }));
    QList<int> channels;
    for (IDPWidget *tile : page->widgets())
        channels << tile->getChannel(0);
    // Sorted because which channel lands in which tile is not the point here, only that each of
    // the four appears once.
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(channels, (QList<int>{0, 1, 2, 3}));
    // The tiles grow into their cells (an animation) and fill the page.
    const auto *tile = dynamic_cast<QWidget *>(page->widgets().first());
    // In a 2 by 2 layout a tile takes about half the width. Asking for a third leaves room for
    // borders and still fails for a tile that stopped growing: on a page 900 wide, at least 300.
    ASSERT_TRUE(waitFor([&] { return tile->width() * 3 >= page->width(); }, 5000))
        << tile->width() << " of " << page->width();
    // No tile lies under the left bar.
    for (IDPWidget *shown : page->widgets()) {
        const auto *widget = dynamic_cast<QWidget *>(shown);
        EXPECT_GE(widget->mapTo(window.get(), QPoint(0, 0)).x(), ui->wgLeftBar->geometry().right());
    }
    saveScreenshot(window.get(), QStringLiteral("opened_all_channels"), QStringLiteral("main"));
}

// Recordings send no month table: the calendar keeps black days for them.
TEST_F(RecordingList, CalendarKeepsBlackDaysForListedRecordingsAndGotoPanelToggles)
{
    addRecordings(QDate(2024, 1, 31), 0, 1);
    addRecordings(QDate(2024, 2, 1), 0, 1);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); }));

    QCalendarWidget *calendar = ui->cwCalendar;
    auto black = [&](const QDate &day) {
        // A day that was never given a format also counts as black, since the colour of an unset
        // brush is black. The check therefore asks that nothing marks the day, not that something
        // painted it.
        const QTextCharFormat format = calendar->dateTextFormat(day);
        return format.foreground().color() == QColor(Qt::black) && format.fontWeight() != QFont::Bold;
    };
    calendar->setCurrentPage(2024, 1);
    EXPECT_TRUE(black(QDate(2024, 1, 31)));
    // The day before has no recording. Both must look the same, so a listing that marked recorded
    // days would fail at the first check and one that greyed the others at this one.
    EXPECT_TRUE(black(QDate(2024, 1, 30)));
    calendar->setCurrentPage(2024, 2);
    EXPECT_TRUE(black(QDate(2024, 2, 1)));
    EXPECT_TRUE(black(QDate(2024, 2, 2)));

    // The panel sits above the playback bar: show that first.
    if (!window->slotBottomBarVisible())
        ui->pbShowHideBottomBar->click();
    // The bar slides in, so the wait is for its final place, where its lower edge meets that of
    // the window.
    ASSERT_TRUE(waitFor([&] { return ui->wgBottomBar->y() == window->height() - ui->wgBottomBar->height(); }));
    // A day that is neither today nor a recorded one, so the text in the panel can only have come
    // from the calendar's selection.
    calendar->setSelectedDate(QDate(2024, 2, 10));
    ui->pbGoto->click();
    EXPECT_TRUE(window->slotCalendarVisible());
    EXPECT_TRUE(ui->wgGoto->isVisible());
    EXPECT_EQ(ui->gotoDate->text(), QStringLiteral("2024-02-10"));
    EXPECT_TRUE(black(QDate(2024, 2, 1)));
    saveScreenshot(window.get(), QStringLiteral("calendar_open"), QStringLiteral("main"));
    // The same button closes the panel. The slot's answer and the widget's own state are checked
    // both times, because they could drift apart.
    ui->pbGoto->click();
    EXPECT_FALSE(window->slotCalendarVisible());
    EXPECT_FALSE(ui->wgGoto->isVisible());
}

// Two real tiles play while the bar is worked like a user would: speed, shuttle slider, a jump,
// pause, single frames and the clock. The parts build on each other: the jump needs normal speed,
// and the frame steps need the pause left on just before them.
TEST_F(RecordingList, PlaybackBarDrivesTheSelectedTileOfTheRealPage)
{
    const QString first = addRecordings(QDate(2024, 1, 31), 0, 1, 30000).first();
    addRecordings(QDate(2024, 1, 31), 1, 1, 30000);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    auto *page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
    ASSERT_NE(page, nullptr);
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); }));
    ui->pbFileMultiChannel->click();
    ui->trFileList->setCurrentItem(
        filelist::findRow(ui->trFileList, QFileInfo(first).completeBaseName() + QStringLiteral(".ttx")));
    window->slotFileListDbClicked(QModelIndex());
    ASSERT_TRUE(waitFor([&] { return page->widgets().size() >= 2; }, 15000)) << page->widgets().size();
    ASSERT_TRUE(waitFor([&] { return page->getSelectedSiteKind() == 2; }, 15000)) << page->getSelectedSiteKind();
    // The tick enables the bar once a file tile is selected.
    ASSERT_TRUE(waitFor([&] {
        // Speed index 8 is x1. The bar is ready once its controls are enabled and the slider has
        // taken over the speed of the selected tile.
        return ui->pbPBFW->isEnabled() && ui->hsPBSpeed->isEnabled() && ui->hsPBSpeed->value() == 8;
    }));
    // Gives -1 when the page has no speed to report, so that a lost selection shows up as a wrong
    // index and not as the value left from the last press.
    const auto speedIndex = [&] {
        int index = -1;
        return page->getPlaySpeed(index) ? index : -1;
    };
    EXPECT_EQ(speedIndex(), 8);
    EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x1"));

    // Fast forward climbs to x64 and stops there; rewind goes down through pause to reverse.
    const struct {
        QPushButton *button;
        int index;
        const char *label;
    } presses[] = {{ui->pbPBFW, 9, "x2"},  {ui->pbPBFW, 10, "x4"},  {ui->pbPBFW, 11, "x8"},
                   {ui->pbPBFW, 12, "x16"}, {ui->pbPBFW, 13, "x32"}, {ui->pbPBFW, 14, "x64"},
                   {ui->pbPBFW, 14, "x64"}, {ui->pbPBRW, 13, "x32"}, {ui->pbPBRW, 12, "x16"},
                   {ui->pbPBRW, 11, "x8"},  {ui->pbPBRW, 10, "x4"},  {ui->pbPBRW, 9, "x2"},
                   {ui->pbPBRW, 8, "x1"},   {ui->pbPBRW, 7, "x0"},   {ui->pbPBRW, 6, "x-1"},
                   {ui->pbPBFW, 7, "x0"},   {ui->pbPBFW, 8, "x1"}};
    int step = 0;
    // Each press is checked in three places, the page, the slider and the label, since each could
    // lag behind the others. The second press at index 14 must change nothing, and the next rewind
    // must come down to 13.
    for (const auto &press : presses) {
        QTest::mouseClick(press.button, Qt::LeftButton);
        EXPECT_EQ(speedIndex(), press.index) << "press " << step;
        EXPECT_EQ(ui->hsPBSpeed->value(), press.index) << "press " << step;
        EXPECT_EQ(ui->labelSpeed->text(), QString::fromLatin1(press.label)) << "press " << step;
        ++step;
    }

    const auto pictureTime = [&] {
        QDateTime t;
        return page->getCurrentFrameTime(t) ? t : QDateTime();
    };
    // Letting go of the shuttle slider returns to x1 from any speed.
    QTest::mouseClick(ui->pbPBFW, Qt::LeftButton);
    QTest::mouseClick(ui->pbPBFW, Qt::LeftButton);
    ASSERT_EQ(speedIndex(), 10);
    // The signal is emitted directly, without dragging the handle, so the return to index 8 comes
    // from the handler of the release alone.
    emit ui->hsPBSpeed->sliderReleased();
    EXPECT_EQ(speedIndex(), 8);
    EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x1"));

    // +10 s while playing lands 10 s later within the recording (plain play
    // could not cover that within the wait).
    QDateTime before;
    ASSERT_TRUE(waitFor([&] {
        before = pictureTime();
        return before.isValid();
    }));
    const QDateTime start(QDate(2024, 1, 31), QTime(12, 0, 0));
    // The position must leave between 10 and 30 s to play: at 12:00:05 there are 25 s left and the
    // jump fits. With 10 s or less it would run into the end and the distance could not be
    // checked.
    ASSERT_LE(before.secsTo(start.addSecs(30)), 30);
    ASSERT_GT(before.secsTo(start.addSecs(30)), 10);
    window->slotPBFwd10Sec();
    QDateTime after;
    EXPECT_TRUE(waitFor([&] {
        after = pictureTime();
        // The picture time is read in whole seconds, which can take up to a second off the ten,
        // and up to 3 s of normal play may be added while waiting. Hence 9 to 13 s, and not
        // exactly 10.
        return after.isValid() && before.msecsTo(after) >= 9000 && before.msecsTo(after) <= 13000;
    }, 3000)) << before.toString(Qt::ISODateWithMs).toStdString() << " -> " << after.toString(Qt::ISODateWithMs).toStdString();

    // Pause and play.
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    EXPECT_TRUE(page->isSelectedSitePaused());
    EXPECT_EQ(ui->pbPBPauseContinue->toolTip(), QStringLiteral("Play"));
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    EXPECT_FALSE(page->isSelectedSitePaused());
    EXPECT_EQ(ui->pbPBPauseContinue->toolTip(), QStringLiteral("Pause"));
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    // Left paused on purpose: the frame steps that follow need a standing picture, because while
    // playing the time would move on without them.
    ASSERT_TRUE(page->isSelectedSitePaused());

    // Frame steps forward move the paused picture on (the picture time is read
    // in whole seconds, a step is a tenth of one).
    ASSERT_TRUE(waitFor([&] {
        after = pictureTime();
        return after.isValid();
    }));
    bool movedOn = false;
    // Fifteen steps of a tenth make 1.5 s, so wherever in its second the picture stands, the shown
    // second has to change before the presses run out. The loop ends at the first change.
    for (int press = 0; press < 15 && !movedOn; ++press) {
        QTest::mouseClick(ui->pbPBForwordFrame, Qt::LeftButton);
        movedOn = waitFor([&] { return pictureTime() > after; }, 1000);
    }
    EXPECT_TRUE(movedOn) << after.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_TRUE(page->isSelectedSitePaused());

    // The tick shows the picture time.
    const int dateFormat = g_configuration.dateFormat;
    g_configuration.dateFormat = 0;
    window->slotOneSecTimer();
    g_configuration.dateFormat = dateFormat;
    EXPECT_EQ(ui->lbDate->text(), QStringLiteral("2024-01-31")) << "written as the timeline and the tiles write it";
    EXPECT_EQ(ui->lbTime->text(), pictureTime().toString(QStringLiteral("hh:mm:ss")));
    // Stepped, the tiles stand still: the bar says pause.
    EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x0"));
    if (!window->slotBottomBarVisible())
        ui->pbShowHideBottomBar->click();
    ASSERT_TRUE(waitFor([&] { return ui->wgBottomBar->y() == window->height() - ui->wgBottomBar->height(); }));
    saveScreenshot(window.get(), QStringLiteral("playback_bar"), QStringLiteral("main"));
}

// The grids are 4, 9, 16, 36 and 64. There is none of 25 or 49, so 17 channels already need 36
// tiles and 37 need 64. No channels at all still give 4.
TEST(FolderChannels, CountIsRoundedUpToASquareGrid)
{
    const struct {
        int channels;
        int grid;
    } cases[] = {{0, 4}, {4, 4}, {5, 9}, {9, 9}, {10, 16}, {16, 16}, {17, 36}, {36, 36}, {37, 64}};
    for (const auto &c : cases)
        EXPECT_EQ(filelist::gridForChannels(c.channels), c.grid) << c.channels;
    // A folder that does not exist gives 0, which differs from the smallest grid, so a caller can
    // tell the two apart.
    EXPECT_EQ(filelist::countChannelsFromTtx(QStringLiteral("/nonexistent/folder")), 0);
}

// A table or index name that names a channel the player cannot show does
// not stretch the grid.
TEST(FolderChannels, ChannelsBeyondThePlayersAreNotCounted)
{
    QTemporaryDir dir;
    // The grid follows the highest usable channel number and not the number of files: channels 0
    // and 8 are two files but need 9 tiles, and 0 and 9 need 10, rounded up to 16. A folder with
    // nothing but channel 255 gets the smallest grid.
    const struct {
        QList<int> channels;
        int grid;
    } cases[] = {{{0, 1}, 4},  {{0, 1, 64}, 4},  {{0, 1, 200, 255}, 4}, {{0, 8}, 9},
                 {{0, 9}, 16}, {{0, 63}, 64},    {{255}, 4}};
    int n = 0;
    for (const auto &c : cases) {
        const QString ttxFolder = dir.filePath(QStringLiteral("ttx%1").arg(n));
        // The number goes up here, after both names have used it, so the two folders of a case
        // share it and no case sees the files of another.
        const QString idxFolder = dir.filePath(QStringLiteral("idx%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(ttxFolder));
        ASSERT_TRUE(QDir().mkpath(idxFolder));
        for (const int channel : c.channels) {
            // A table with a single entry, which is enough for it to be written. Date, time and
            // channel agree with the file name, so the result does not depend on which of the two
            // is read.
            VORNE_STRUCTURE::ORVA_TTXFILE table;
            table.clear();
            table.date = 20240131;
            table.channel = uint8_t(channel);
            table.count = 1;
            table.offsets = {400};
            table.times = {120000};
            const QString name = QStringLiteral("ch%1_20240131_120000.ttx").arg(channel);
            ASSERT_TRUE(recformat::writeTimeTable(ttxFolder + QLatin1Char('/') + name, table));
            // The index files are empty, so the name is all they have to tell the channel by:
            // channel 8 becomes 12000008.idx. Channels from 100 up get none, which leaves the
            // index folder empty for the case of 255 alone, and 4 is expected there too.
            if (channel < 100) {
                QFile idx(idxFolder + QStringLiteral("/1200%1.idx").arg(channel, 4, 10, QLatin1Char('0')));
                ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
            }
        }
        EXPECT_EQ(filelist::countChannelsFromTtx(ttxFolder), c.grid) << c.channels.size();
        EXPECT_EQ(filelist::countChannelsFromIdx(idxFolder), c.grid) << c.channels.size();
    }
}

} // namespace

namespace {

// The table with every entry offset put past any recording's end.
QByteArray offsetsPastTheEnd(QByteArray table)
{
    // The place of the count is not fixed: it moves on by the value of byte 6. A value of 10 there
    // puts the count at 1508 and the first entry at 1512.
    const int countAt = 1498 + quint8(table[6]);
    quint32 count = 0;
    // The count is stored with its lowest byte first: 2C 01 00 00 is 300. The cast to quint8 keeps
    // bytes from 0x80 up from being spread as negative numbers over the higher bits.
    for (int i = 0; i < 4; ++i)
        count |= quint32(quint8(table[countAt + i])) << (8 * i);
    // Entries are 8 bytes apart and the offset is the first 4 of them, so entry 2 starts 16 bytes
    // after the first. The other 4 bytes stay as they were. 0x7FFF0000 is just under 2 GiB, far
    // beyond these small recordings yet still positive as a signed 32-bit number.
    for (quint32 e = 0; e < count; ++e)
        for (int i = 0; i < 4; ++i)
            table[countAt + 4 + 8 * int(e) + i] = char((0x7FFF0000u >> (8 * i)) & 0xFF);
    return table;
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers that
// go on to index into the bytes have to check for that first.
QByteArray readAllOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion ends only this function: the calling test is marked as failed but runs on.
// The file is closed on return, so the bytes are on disk before the next step reads them.
void writeAllTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// Tables that parse but are not their recording's: one pointing past its
// recording's end, one of another channel and day. Each is reported as
// damaged, rebuilt with the lying one kept as .bad, and its recording is
// listed under its own channel and time.
TEST_F(RecordingList, ATableThatIsNotItsRecordingsIsRebuiltAndTheRecordingListedAsItself)
{
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 2);
    // This recording only supplies a table that is well formed but tells of channel 2 and 5 March.
    // It is removed again before the listing under test.
    const QStringList other = addRecordings(QDate(2024, 3, 5), 2, 1);
    ASSERT_EQ(names.size(), 2);
    ASSERT_EQ(other.size(), 1);
    const auto tableOf = [&](const QString &recording) {
        return folder() + QLatin1Char('/') + QFileInfo(recording).completeBaseName() + QStringLiteral(".ttx");
    };
    {
        auto window = openWindow();
        chooseFolder(*window);
        ASSERT_TRUE(waitFor([&] { return window->form()->trFileList->topLevelItemCount() == 3
                                         && window->form()->pbCreateInxFile->isEnabled(); }));
    }
    // Both tables are taken after the first window has built them and before the donor is deleted.
    // Kept in memory, they serve later as the expected content of the .bad files.
    const QByteArray pastTheEnd = offsetsPastTheEnd(readAllOf(tableOf(names[0])));
    const QByteArray othersTable = readAllOf(tableOf(other[0]));
    ASSERT_FALSE(othersTable.isEmpty());
    ASSERT_TRUE(QFile::remove(folder() + QLatin1Char('/') + other[0]));
    ASSERT_TRUE(QFile::remove(tableOf(other[0])));
    writeAllTo(tableOf(names[0]), pastTheEnd);
    writeAllTo(tableOf(names[1]), othersTable);

    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return ui->pbCreateInxFile->isEnabled(); }, 5000));
    saveScreenshot(window.get(), QStringLiteral("lying_tables_rebuilt"), QStringLiteral("main"));
    const QString text = messages.first().at(1).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("were made again"))) << text.toStdString();
    EXPECT_TRUE(text.contains(names[0])) << text.toStdString();
    EXPECT_TRUE(text.contains(names[1])) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cannot be played"))) << text.toStdString();

    // The table copied in from the other recording said channel 2 and 5 March. Rows of channel 0
    // on 31 January therefore show that the listing used the rebuilt tables and not what it had
    // read first.
    ASSERT_EQ(ui->trFileList->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem *row = ui->trFileList->topLevelItem(i);
        EXPECT_TRUE(row->text(0).startsWith(QStringLiteral("[CH:1]"))) << row->text(0).toStdString();
        EXPECT_EQ(row->data(0, filelist::ChannelRole).toInt(), 0);
        EXPECT_EQ(filelist::rowStart(row).date(), QDate(2024, 1, 31));
    }
    // Compared byte for byte: the lying table is set aside unchanged before the new one takes its
    // name, so nothing the user had is lost.
    EXPECT_EQ(readAllOf(tableOf(names[0]) + QStringLiteral(".bad")), pastTheEnd);
    EXPECT_EQ(readAllOf(tableOf(names[1]) + QStringLiteral(".bad")), othersTable);
    for (const QString &name : names)
        EXPECT_TRUE(recformat::timeTableProblem(tableOf(name)).isEmpty()) << name.toStdString();
}

// A recording whose size runs far past its data (a sparse file): its table
// is built without reading the hole, and the bar moves within it.
TEST_F(RecordingList, TheProgressMovesWhileARecordingWithALongEmptyTailIsScanned)
{
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 1);
    ASSERT_EQ(names.size(), 1);
    QFile recording(folder() + QLatin1Char('/') + names[0]);
    // 3 shifted by 30 is 3221225472 bytes, 3 GiB. The cast comes first because that does not fit a
    // 32-bit int. The added length takes no room on file systems that store holes.
    ASSERT_TRUE(recording.resize(qint64(3) << 30));
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    std::vector<int> values;
    QObject::connect(ui->progTTX, &QProgressBar::valueChanged, [&](int value) { values.push_back(value); });
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 1 && ui->pbCreateInxFile->isEnabled(); },
                        60000));
    EXPECT_EQ(ui->progTTX->value(), ui->progTTX->maximum());
    // Counts the values strictly between empty and full. valueChanged is emitted only for a
    // change, so two of them are two real movements; a bar that jumped from 0 to the end would
    // give none.
    const auto within = std::count_if(values.begin(), values.end(),
                                      [&](int v) { return v > 0 && v < ui->progTTX->maximum(); });
    EXPECT_GE(within, 2) << "the bar stood still during the scan";
    // The bar must not step back either, which it would if parts of the file were counted twice or
    // the share started over.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// Tables found lying while their recordings play are made again in the
// background: the recordings are named in the listing's words, those made
// again together in one message.
TEST_F(RecordingList, TablesMadeAgainWhileRecordingsPlayAreNamedInOneMessage)
{
    // 20 s make about 40 key frames, well above the 10 entries asked for below, so the middle
    // entry has many neighbours on both sides.
    const QStringList names = addRecordings(QDate(2024, 1, 31), 0, 2, 20000);
    ASSERT_EQ(names.size(), 2);
    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2 && ui->pbCreateInxFile->isEnabled(); },
                        60000));
    QApplication::processEvents();
    // One entry in the middle of each table points inside its key frame.
    QMap<QString, QByteArray> lying;
    for (const QString &name : names) {
        const QString table = folder() + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".ttx");
        QByteArray bytes = readAllOf(table);
        const int countAt = 1498 + quint8(bytes[6]);
        const int count = int(quint8(bytes[countAt]) | quint8(bytes[countAt + 1]) << 8);
        ASSERT_GT(count, 10);
        // With 40 entries this is entry 20, 160 bytes after the first. Adding 3 to its lowest byte
        // moves the offset off the start of the picture; a byte of 253 or more wraps round, which
        // is just as wrong. Count and length stay right, so the table still parses.
        const int at = countAt + 4 + 8 * (count / 2);
        bytes[at] = char(quint8(bytes[at]) + 3);
        writeAllTo(table, bytes);
        lying[table] = bytes;
    }
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // As a player asks once it corrected an entry in memory.
    for (const QString &name : names)
        TableMender::instance().mend(folder() + QLatin1Char('/') + name, TableMender::Side::TimeTable);
    // Speaks for the files alone, which is why they are checked right after it. The message has a
    // wait of its own.
    ASSERT_TRUE(TableMender::instance().waitIdle(60000));
    for (auto it = lying.cbegin(); it != lying.cend(); ++it) {
        EXPECT_EQ(readAllOf(it.key() + QStringLiteral(".bad")), it.value());
        EXPECT_TRUE(recformat::timeTableProblem(it.key()).isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 30000));
    QApplication::processEvents();
    // Two recordings were handed over one by one, yet a single message must name both, each of
    // them once.
    ASSERT_EQ(messages.size(), 1);
    const QString text = messages.first().at(1).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The damaged time tables of these recordings were made again:")))
        << text.toStdString();
    for (const QString &name : names)
        EXPECT_EQ(text.count(name), 1) << text.toStdString();
    // The box shows it, in the listing's words in the language chosen.
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageText(), text);
    window->applyLanguage(1);
    QApplication::processEvents();
    const QString korean = box->messageText();
    EXPECT_TRUE(korean.startsWith(QString::fromUtf8("다음 녹화 파일의 손상된 시간 테이블을 다시 만들었습니다:")))
        << korean.toStdString();
    for (const QString &name : names)
        EXPECT_TRUE(korean.contains(name)) << korean.toStdString();
    saveScreenshot(box, QStringLiteral("tables_mended_while_playing"), QStringLiteral("list"));
}

// Side files of each kind made again are named in the listing's words for
// that kind: an index file the IDX listing made again, and an index file
// and a day's recording map made again while recordings play, each in its
// own paragraph, in every language.
TEST_F(RecordingList, SideFilesMadeAgainAreNamedAsTheirKind)
{
    const recgen::FolderSpec spec = smallTwoChannelSpec(recgen::Layout::Recorder, 4000);
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);
    const QString day = QFileInfo(manifest.files[0].path).absolutePath();
    // Another day's start time in each index.
    const auto anotherDays = [](const QString &idx) {
        QByteArray bytes = readAllOf(idx);
        bytes[30] = char(quint8(bytes[30]) + 1);
        writeAllTo(idx, bytes);
        return bytes;
    };
    // Just the first index is spoilt before the listing; the second follows later. Each message
    // must then name one recording only, which shows which of the two ways it came by.
    const QByteArray listed = anotherDays(manifest.files[0].idxPath);

    auto window = openWindow();
    Ui_OPlayer *ui = window->form();
    const int idxFormat = ui->cbFileFormat->findText(QStringLiteral("IDX"));
    ASSERT_GE(idxFormat, 0);
    // Set before the folder is chosen, so that its first listing goes by the index files. Chosen
    // with the other format, the folder would be listed by its tables.
    ui->cbFileFormat->setCurrentIndex(idxFormat);
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
    ASSERT_NE(model, nullptr);
    // The day's folder is chosen directly, as the recordings lie there in this layout and not in
    // folder(), which the fixture's helper would choose.
    const QModelIndex index = model->index(day);
    ASSERT_TRUE(index.isValid());
    ui->trDriveList->setCurrentIndex(index);
    window->slotFolderListClicked(index);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 30000));
    const QString name0 = QFileInfo(manifest.files[0].path).fileName();
    const QString name1 = QFileInfo(manifest.files[1].path).fileName();
    QString text = messages.first().at(1).toString();
    EXPECT_EQ(text.toStdString(),
              (QStringLiteral("The damaged index files of these recordings were made again:\n") + name0).toStdString());
    EXPECT_EQ(readAllOf(manifest.files[0].idxPath + QStringLiteral(".bad")), listed);

    // While they play: an index file found lying, and the day's map.
    messages.clear();
    anotherDays(manifest.files[1].idxPath);
    // The map of a day is named after the day's folder and lies inside it.
    const QString rdx = day + QLatin1Char('/') + QFileInfo(day).fileName() + QStringLiteral(".rdx");
    QByteArray map = readAllOf(rdx);
    ASSERT_FALSE(map.isEmpty());
    // The index works out to 8 + 3840 + 3 = 3851, within the part that holds one byte for each
    // minute.
    map[8 + 16 * 240 + 3] = char(1);  // 00:03 of channel 1, where nothing was recorded
    writeAllTo(rdx, map);
    TableMender::instance().mend(manifest.files[1].path, TableMender::Side::IndexFile);
    // The function passed in stands for whoever can make the map anew: it is given the bytes on
    // disk, which it ignores here, and hands back the new content with a reason. The zeros add up
    // to 8 + 3840 + 23040 = 26888 bytes.
    TableMender::instance().mendFile(rdx, QFileInfo(day).fileName(),
                                     [](const QByteArray &, QByteArray &made, QString &why) {
                                         made = QByteArray(8 + 16 * 240 + 16 * 1440, '\0');
                                         why = QStringLiteral("a test");
                                         return true;
                                     });
    ASSERT_TRUE(TableMender::instance().waitIdle(60000));
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 30000));
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    text = messages.first().at(1).toString();
    // The whole text is compared, so the order of the paragraphs counts as well: index files
    // first, maps after a blank line. name0 must not come back, since its index was already
    // reported by the listing.
    EXPECT_EQ(text.toStdString(),
              (QStringLiteral("The damaged index files of these recordings were made again:\n") + name1
               + QStringLiteral("\n\nThe damaged recording maps of these days were made again:\n")
               + QFileInfo(day).fileName())
                  .toStdString());
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    window->applyLanguage(4);
    QApplication::processEvents();
    const QString japanese = box->messageText();
    EXPECT_TRUE(japanese.startsWith(QString::fromUtf8("次の録画の破損したインデックスファイルを作り直しました:")))
        << japanese.toStdString();
    EXPECT_TRUE(japanese.contains(QString::fromUtf8("次の日付の破損した録画マップを作り直しました:")))
        << japanese.toStdString();
    saveScreenshot(box, QStringLiteral("side_files_made_again"), QStringLiteral("list"));
}

// Side files that lie where they cannot be written (read-only media) are
// corrected in memory only, and still named, each kind in its own words and
// in every language, as corrected for this session. Seen failing: no word.
TEST_F(RecordingList, SideFilesThatLieAndCannotBeWrittenAreNamedAsCorrectedForThisSession)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 1;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    spec.base.video.fps = 10;
    spec.base.video.gop = 5;
    spec.base.durationMs = 4000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const QString day = QFileInfo(manifest.files[0].path).absolutePath();
    const QString idx = manifest.files[0].idxPath;
    QByteArray index = readAllOf(idx);
    index[30] = char(quint8(index[30]) + 1);  // another day's start time
    writeAllTo(idx, index);
    const QString rdx = day + QLatin1Char('/') + QFileInfo(day).fileName() + QStringLiteral(".rdx");
    // The map is not spoilt here. It counts as damaged because the function given to mendFile
    // returns other content, and this copy is what the file must still hold afterwards.
    QByteArray map = readAllOf(rdx);
    ASSERT_FALSE(map.isEmpty());

    auto window = openWindow();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // Makes everything count as unwritable for as long as `readOnly` lives. The check is shared by
    // the whole program, so it has to be put back even when an assertion leaves the test early,
    // which the destructor sees to.
    struct Writable {
        Writable() { TableMender::instance().setWritableCheck([](const QString &) { return false; }); }
        ~Writable()
        {
            // Waits for mends that are still running before the check is put back; one that
            // finished late would otherwise find its file writable and write it.
            TableMender::instance().waitIdle(60000);
            // Asks for the folder as well as the file, because setting a damaged file aside as
            // .bad needs a new entry in the folder.
            TableMender::instance().setWritableCheck([](const QString &path) {
                const QFileInfo info(path);
                return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
            });
        }
    } readOnly;
    TableMender::instance().mend(manifest.files[0].path, TableMender::Side::IndexFile);
    TableMender::instance().mendFile(rdx, QFileInfo(day).fileName(),
                                     [](const QByteArray &, QByteArray &made, QString &why) {
                                         made = QByteArray(8 + 16 * 240 + 16 * 1440, '\0');
                                         why = QStringLiteral("a test");
                                         return true;
                                     });
    ASSERT_TRUE(TableMender::instance().waitIdle(60000));
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 30000));
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    const QString name = QFileInfo(manifest.files[0].path).fileName();
    EXPECT_EQ(messages.first().at(1).toString().toStdString(),
              (QStringLiteral("The damaged index files of these recordings cannot be written: they are corrected for "
                              "this session only:\n")
               + name
               + QStringLiteral("\n\nThe damaged recording maps of these days cannot be written: they are corrected "
                                "for this session only:\n")
               + QFileInfo(day).fileName())
                  .toStdString());
    // Nothing written.
    EXPECT_EQ(readAllOf(idx), index);
    EXPECT_EQ(readAllOf(rdx), map);
    // No .bad either: a copy set aside would itself be something written to a place that counts as
    // read-only.
    EXPECT_FALSE(QFileInfo::exists(idx + QStringLiteral(".bad")));
    EXPECT_FALSE(QFileInfo::exists(rdx + QStringLiteral(".bad")));
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    window->applyLanguage(4);
    QApplication::processEvents();
    const QString japanese = box->messageText();
    EXPECT_TRUE(japanese.startsWith(QString::fromUtf8("次の録画の破損したインデックスファイルは書き込めません:")))
        << japanese.toStdString();
    EXPECT_TRUE(japanese.contains(QString::fromUtf8("次の日付の破損した録画マップは書き込めません:")))
        << japanese.toStdString();
    EXPECT_TRUE(japanese.contains(name)) << japanese.toStdString();
    saveScreenshot(box, QStringLiteral("side_files_corrected_for_session"), QStringLiteral("list"));
}

// A recording whose side file stayed behind when it went (copied without
// it, or deleted alone) is not listed, in either listing: its row would
// place nothing to play.
TEST_F(RecordingList, ASideFileWhoseRecordingIsGoneListsNothing)
{
    for (const bool recorder : {false, true}) {
        SCOPED_TRACE(recorder ? "IDX listing of a recorder's day" : "TTX listing");
        // The second pass uses another layout, so whatever the first one left, its orphaned table
        // included, has to go.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        const recgen::FolderSpec spec =
            smallTwoChannelSpec(recorder ? recgen::Layout::Recorder : recgen::Layout::Backup, 3000);
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 2);
        const recgen::FileInfo &gone = manifest.files[0];
        const recgen::FileInfo &kept = manifest.files[1];
        const QString side = recorder ? gone.idxPath : gone.ttxPath;
        // Makes sure that there was a side file at all; without one the list would be right for
        // the wrong reason.
        ASSERT_TRUE(QFile::exists(side));
        ASSERT_TRUE(QFile::remove(gone.path));

        auto window = openWindow();
        Ui_OPlayer *ui = window->form();
        // Set in both passes and not just for the index files, so the outcome does not hang on
        // which format the window starts with.
        ui->cbFileFormat->setCurrentIndex(ui->cbFileFormat->findText(recorder ? QStringLiteral("IDX")
                                                                              : QStringLiteral("TTX")));
        auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(QFileInfo(kept.path).absolutePath());
        ASSERT_TRUE(index.isValid());
        ui->trDriveList->setCurrentIndex(index);
        window->slotFolderListClicked(index);
        // Waits for at least one row and not for exactly one: an extra row then fails in the
        // comparison below, which prints the names, instead of running into the time limit here.
        ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() >= 1 && ui->pbCreateInxFile->isEnabled(); },
                            30000));
        QStringList listed;
        for (int i = 0; i < ui->trFileList->topLevelItemCount(); ++i)
            listed << ui->trFileList->topLevelItem(i)->data(1, Qt::UserRole).toString();
        const QString keptSide = QFileInfo(recorder ? kept.idxPath : kept.ttxPath).fileName();
        EXPECT_EQ(listed, QStringList{keptSide}) << listed.join(QLatin1Char(' ')).toStdString();
        // Nothing of the user's is changed for it.
        EXPECT_TRUE(QFile::exists(side));
        EXPECT_FALSE(QFile::exists(side + QStringLiteral(".bad")));
    }
}

// A recording deleted after the listing leaves the list once its folder
// answers without it, in either listing, whether its side file went with it
// or stayed; the other rows stay as they were, a chosen one still chosen
// (the removed one chosen: none), and nothing in the folder is changed for
// it.
TEST_F(RecordingList, ARecordingRemovedAfterTheListingLeavesTheListAndOnlyIt)
{
    // `recorder` picks the layout and with it the listing, `withSideFile` whether the side file is
    // deleted too, and `goneChosen` whether the row that goes is the chosen one. Each listing sees
    // both states of the side file and both of the choice.
    struct Case {
        const char *name;
        bool recorder;
        bool withSideFile;
        bool goneChosen;
    };
    const Case cases[] = {
        {"TTX listing, the recording alone", false, false, false},
        {"TTX listing, the chosen recording with its table", false, true, true},
        {"IDX listing, the chosen recording alone", true, false, true},
        {"IDX listing, the recording with its index", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        recgen::FolderSpec spec =
            smallTwoChannelSpec(c.recorder ? recgen::Layout::Recorder : recgen::Layout::Backup, 3000);
        spec.filesPerChannel = 2;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 4);
        const auto sideOf = [&](const recgen::FileInfo &f) { return c.recorder ? f.idxPath : f.ttxPath; };
        const QString listed = QFileInfo(manifest.files[0].path).absolutePath();
        // All four must lie in one folder, or the listing of that folder could not show four rows.
        for (const recgen::FileInfo &f : manifest.files)
            ASSERT_EQ(QFileInfo(f.path).absolutePath(), listed);
        const recgen::FileInfo &gone = manifest.files[1];
        // A reference into the manifest, like `gone`. They are told apart by address below, which
        // holds because the list of files is not changed after this.
        const recgen::FileInfo &chosen = c.goneChosen ? gone : manifest.files[2];
        QStringList expected;
        for (const recgen::FileInfo &f : manifest.files)
            if (&f != &gone)
                expected << QFileInfo(sideOf(f)).fileName();
        expected.sort();

        auto window = openWindow();
        Ui_OPlayer *ui = window->form();
        ui->cbFileFormat->setCurrentIndex(
            ui->cbFileFormat->findText(c.recorder ? QStringLiteral("IDX") : QStringLiteral("TTX")));
        auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(listed);
        ASSERT_TRUE(index.isValid());
        ui->trDriveList->setCurrentIndex(index);
        window->slotFolderListClicked(index);
        ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 4 && ui->pbCreateInxFile->isEnabled(); },
                            30000));
        // Keeps the row objects of the recordings that stay. Finding the same pointers later
        // proves that a single row was taken out and the list was not filled anew, which would
        // have lost the selection and the scroll position.
        QHash<QString, QTreeWidgetItem *> rows;
        for (const QString &name : expected) {
            rows.insert(name, filelist::findRow(ui->trFileList, name));
            ASSERT_NE(rows.value(name), nullptr) << name.toStdString();
        }
        const QString chosenName = QFileInfo(sideOf(chosen)).fileName();
        // `rows` holds just the rows that stay, so the one about to go has to be looked up in the
        // list itself.
        ui->trFileList->setCurrentItem(c.goneChosen ? filelist::findRow(ui->trFileList, chosenName)
                                                    : rows.value(chosenName));
        ASSERT_NE(ui->trFileList->currentItem(), nullptr);

        ASSERT_TRUE(QFile::remove(gone.path));
        if (c.withSideFile) {
            ASSERT_TRUE(QFile::remove(sideOf(gone)));
        }
        // Taken right after the removal and before the event loop runs again, so it shows the
        // folder as the window finds it. Any table, .bad or temporary file made in response would
        // show up as a difference below.
        const QStringList filesLeft = QDir(listed).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 3; }, 20000));
        EXPECT_EQ(rowFiles(*window), expected) << rowFiles(*window).join(QLatin1Char(' ')).toStdString();
        for (const QString &name : expected)
            EXPECT_EQ(filelist::findRow(ui->trFileList, name), rows.value(name)) << name.toStdString();
        // When the chosen recording is the one that goes, nothing may be selected afterwards; the
        // choice must not slide to a neighbour, which a later double-click would then open.
        const QList<QTreeWidgetItem *> stillChosen =
            c.goneChosen ? QList<QTreeWidgetItem *>() : QList<QTreeWidgetItem *>{rows.value(chosenName)};
        EXPECT_EQ(ui->trFileList->selectedItems(), stillChosen);
        // value(0) of an empty list of pointers is a null pointer, which is just what
        // currentItem() returns when there is no current row.
        EXPECT_EQ(ui->trFileList->currentItem(), stillChosen.value(0));
        EXPECT_EQ(QDir(listed).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesLeft);
        if (c.recorder && c.withSideFile) {
            QApplication::processEvents();
            saveScreenshot(window.get(), QStringLiteral("recording_removed_after_listing"), QStringLiteral("list"));
        }
    }
}

} // namespace recording_list_test
