// The real main window at work over generated recordings: a paused picture
// that follows steps and jumps, the timeline over the opened recording and a
// click on it, first and last record, sound, pages and tabs, the calendar
// and go-to seeks, and the screen modes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "RecordingFolderFixture.h"

#include <utility>

namespace main_window_at_work_test {

using namespace dialogtest;
using namespace apptest;

namespace {

// The day also stands as the number 20240131 in pictured() and as text in some checks, so a change
// here has to be made there too.
const QDate kDay(2024, 1, 31);
// The start from which the tests count picture times: kStart.addSecs(45) is 12:00:45.
const QDateTime kStart(kDay, QTime(12, 0, 0));

// Drives a real window over generated recordings. The helpers use window and ui, so a test calls
// openFolder() or sets both itself before any of them. Most checks poll through waitFor(), because
// pictures, slides and seeks arrive while events are processed.
class MainWindowAtWork : public RecordingFolderTest
{
protected:
    // A folder of `channels` recordings of `seconds` each, listed in a shown
    // window, the first row opened in all-channels mode.
    OCDisplayFrame *openFolder(int channels, int seconds)
    {
        // Keeps the first file of each channel; the row to open is found by the name of channel
        // 0's file.
        QStringList first;
        for (int channel = 0; channel < channels; ++channel)
            first << addRecordings(kDay, channel, 1, seconds * 1000).first();
        window = openWindow();
        ui = window->form();
        chooseFolder(*window);
        // The list must be complete and the index button enabled again before anything is opened,
        // or the opening could meet a half-filled list.
        EXPECT_TRUE(waitFor(
            [&] { return ui->trFileList->topLevelItemCount() == channels && ui->pbCreateInxFile->isEnabled(); }));
        // All-channels mode is chosen before the double click, so that opening one row brings up
        // each channel.
        ui->pbFileMultiChannel->click();
        ui->trFileList->setCurrentItem(
            filelist::findRow(ui->trFileList, QFileInfo(first.first()).completeBaseName() + QStringLiteral(".ttx")));
        // The row to open was made the current item above; the index passed here is an empty one.
        window->slotFileListDbClicked(QModelIndex());
        auto *page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
        // This function returns a value, so it cannot use ASSERT: it records the failure and
        // returns null, and callers assert on the result before they go on.
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        // Three waits in order: a picture in as many tiles as there are channels, then the
        // selected tile reporting kind 2, then the playback buttons enabled. A click on a button
        // that is still disabled would be lost.
        EXPECT_TRUE(waitFor([&] { return pictured(page) >= channels; }, 15000)) << pictured(page);
        EXPECT_TRUE(waitFor([&] { return page->getSelectedSiteKind() == 2; }, 15000));
        // The tick enables the bar for the selected file tile.
        EXPECT_TRUE(waitFor([&] { return ui->pbPBLast->isEnabled(); }));
        return page;
    }

    // Tiles of the page showing a decoded picture of the recorded day.
    static int pictured(OCDisplayFrame *page)
    {
        // Counts a tile only if its picture carries the recorded day, written as year * 10000 +
        // month * 100 + day, so a tile without a picture or with a wrong date does not pass for a
        // playing one.
        int n = 0;
        for (IDPWidget *tile : page->widgets()) {
            int date = 0, time = 0;
            if (tile->getFrameDateAndTime(date, time, 0) && date == 20240131)
                ++n;
        }
        return n;
    }

    static IDPWidget *selectedTile(OCDisplayFrame *page) { return page->currentWidget(); }

    // Gives a null image for a tile that is not an NDWidget, so callers test isNull() before
    // comparing.
    static QImage pictureOf(IDPWidget *tile)
    {
        auto *nd = dynamic_cast<NDWidget *>(tile);
        return nd ? nd->picture(0) : QImage();
    }

    // Takes a null tile and a tile without a picture alike and returns an invalid time for both,
    // which callers test with isValid().
    static QDateTime pictureTime(IDPWidget *tile)
    {
        QDateTime t;
        return tile && tile->getFrameDateTime(t, 0) ? t : QDateTime();
    }

    // Opens the bar only when it is shut, since the button toggles it, then waits until it rests
    // on the window's lower edge. Positions read from the bar or the timeline before that would be
    // those of a bar on the move.
    void showBottomBar()
    {
        if (!window->slotBottomBarVisible())
            ui->pbShowHideBottomBar->click();
        ASSERT_TRUE(waitFor([&] { return ui->wgBottomBar->y() == window->height() - ui->wgBottomBar->height(); }));
    }

    // A left click on the timeline strip at time t.
    void clickTimeline(const QDateTime &t)
    {
        // A time with no place on the strip ends this helper, not the calling test, which goes on
        // without a click and fails in its next wait.
        QPoint inView;
        ASSERT_TRUE(ui->timetableView->timeToX(t, inView)) << t.toString(Qt::ISODate).toStdString();
        // timeToX() answers in the view's viewport, while the click goes to the widget around it,
        // so the point is mapped over. The height is then set to 20 pixels above that widget's
        // lower edge.
        QPoint at = ui->timetableView->viewport()->mapTo(ui->wgTimeTable, QPoint(inView.x(), inView.y()));
        at.setY(ui->wgTimeTable->height() - 20);
        // At the release the set of held buttons is already empty, as in a real click, while the
        // button that caused the event is still the left one.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), QPointF(ui->wgTimeTable->mapToGlobal(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ui->wgTimeTable, &event);
        }
    }

    void shot(const char *name) { saveScreenshot(window.get(), QString::fromLatin1(name), QStringLiteral("main")); }

    // Owns the window. The form pointer below is taken from it and must not be used once the
    // window is reset.
    std::unique_ptr<OPlayer> window;
    Ui_OPlayer *ui = nullptr;
};

// Goes through pause, a jump ahead, five single steps, a jump back and resume on one tile. After
// each move the page must still be paused and the tile must say so, which would fail if a seek
// started the playback again.
TEST_F(MainWindowAtWork, PausedPictureFollowsStepsAndJumpsAndTheTileSaysPaused)
{
    OCDisplayFrame *page = openFolder(2, 40);
    ASSERT_NE(page, nullptr);
    IDPWidget *tile = selectedTile(page);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PLAY"));
    // Far enough in for earlier key frames to step back to.
    ASSERT_TRUE(waitFor([&] { return pictureTime(tile) >= kStart.addSecs(3); }, 10000));

    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(page->isSelectedSitePaused());
    EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
    ASSERT_TRUE(waitFor([&] { return !pictureOf(tile).isNull() && pictureTime(tile).isValid(); }));
    // A jump while paused shows the new place and stays paused.
    const auto jumpWhilePaused = [&](int seconds) {
        // The jump is measured from the picture showing now. From 12:00:05 a jump of 10 must show
        // a time from 12:00:14 to 12:00:16; the one second either way allows for the place of the
        // nearest picture.
        const QDateTime before = pictureTime(tile);
        ASSERT_TRUE(before.isValid());
        seconds > 0 ? window->slotPBFwd10Sec() : window->slotPBBack10Sec();
        // Declared outside the lambda so that the failure message can tell the last time seen.
        QDateTime after;
        EXPECT_TRUE(waitFor([&] {
            after = pictureTime(tile);
            return after.isValid() && qAbs(before.secsTo(after) - seconds) <= 1 && !pictureOf(tile).isNull();
        }, 5000)) << seconds << ": " << before.toString(Qt::ISODate).toStdString() << " -> "
                  << after.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(page->isSelectedSitePaused());
        EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
    };
    jumpWhilePaused(10);
    shot("paused_after_jump");

    // Steps back, then forward, then back again: every press shows another
    // picture, however long a busy machine takes to bring it.
    for (QPushButton *button : {ui->pbPBBackFrame, ui->pbPBBackFrame, ui->pbPBForwordFrame, ui->pbPBForwordFrame,
                                ui->pbPBBackFrame}) {
        // The images are compared, not their times, so a step counts only when another picture is
        // really on the tile. The old one is taken before the click, or a quick answer would be
        // missed.
        const QImage before = pictureOf(tile);
        const QDateTime shownBefore = pictureTime(tile);
        QTest::mouseClick(button, Qt::LeftButton);
        // A null image differs from the old one too, so it is ruled out: a tile that went blank
        // has not stepped.
        const bool moved = waitFor([&] { return pictureOf(tile) != before && !pictureOf(tile).isNull(); }, 15000);
        EXPECT_TRUE(moved) << button->objectName().toStdString() << " at "
                           << shownBefore.toString(Qt::ISODate).toStdString() << " unanswered";
        EXPECT_TRUE(page->isSelectedSitePaused());
        EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
    }
    shot("paused_after_steps");

    // And back after the steps.
    jumpWhilePaused(-10);
    shot("paused_after_jumps");

    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    EXPECT_FALSE(page->isSelectedSitePaused());
    // The label is waited for, as it may follow the resume only after some events.
    EXPECT_TRUE(waitFor([&] { return tile->getBottomText(0) == QStringLiteral("PLAY"); }));
}

// Played to the end at x16, the tile stays on its last picture and says
// play: a click on the timeline then shows the clicked place, as it does
// before the end.
TEST_F(MainWindowAtWork, AClickOnTheTimelineAfterFastPlayReachedTheEndShowsThePlace)
{
    OCDisplayFrame *page = openFolder(1, 20);
    ASSERT_NE(page, nullptr);
    IDPWidget *tile = selectedTile(page);
    ASSERT_NE(tile, nullptr);
    showBottomBar();
    QDateTime first, last;
    // The click needs a timeline that already has the recording on it, so the span is waited for
    // before playing on.
    ASSERT_TRUE(waitFor([&] { return ui->timetableView->recordSpan(first, last); }, 5000));
    ui->hsPBSpeed->setValue(12);
    // The value set on the slider must have reached the page as its play speed, or the run to the
    // end would not be a fast one.
    int speed = 0;
    ASSERT_TRUE(page->getPlaySpeed(speed));
    ASSERT_EQ(speed, 12);
    // The end: the last key frame shows and nothing more comes.
    ASSERT_TRUE(waitFor([&] { return pictureTime(tile) >= kStart.addSecs(19); }, 20000))
        << pictureTime(tile).toString(Qt::ISODate).toStdString();
    // Each poll compares the picture's time with that of the poll before and then stores it, so
    // the wait ends when two polls in a row agree while the tile says PLAY.
    QDateTime settled = pictureTime(tile);
    ASSERT_TRUE(waitFor([&] {
        const QDateTime now = pictureTime(tile);
        const bool still = now == settled;
        settled = now;
        return still && tile->getBottomText(0) == QStringLiteral("PLAY");
    }, 10000));
    shot("fast_play_at_the_end");

    // The middle of the 20 seconds: any time from 12:00:07 to 12:00:13 is taken, far enough from
    // the end that a tile left on its last picture cannot pass.
    const QDateTime target = kStart.addSecs(10);
    clickTimeline(target);
    QDateTime shown;
    EXPECT_TRUE(waitFor([&] {
        shown = pictureTime(tile);
        return shown.isValid() && qAbs(shown.secsTo(target)) <= 3;
    }, 10000)) << "the tile stayed at " << shown.toString(Qt::ISODate).toStdString();
    shot("clicked_after_the_end");
}

TEST_F(MainWindowAtWork, AllChannelsOfATwoChannelFolderStayAboveTheBottomBar)
{
    OCDisplayFrame *page = openFolder(2, 20);
    ASSERT_NE(page, nullptr);
    showBottomBar();
    // Read once the bar has come to rest; the tiles are then given time to move out of its way.
    const int barTop = ui->wgBottomBar->y();
    EXPECT_TRUE(waitFor([&] {
        for (IDPWidget *tile : page->widgets()) {
            auto *widget = dynamic_cast<QWidget *>(tile);
            // The tile's lower edge is turned into window coordinates to be compared with the
            // bar's top, with one pixel allowed for rounding. Hidden tiles take no room and are
            // left out.
            if (widget->isVisible() && widget->mapTo(window.get(), QPoint(0, widget->height())).y() > barTop + 1)
                return false;
        }
        return true;
    }, 5000));
    for (IDPWidget *tile : page->widgets()) {
        auto *widget = dynamic_cast<QWidget *>(tile);
        // Without this a layout that squeezes the tiles to nothing would pass the check above.
        EXPECT_GT(widget->height(), 40) << "tiles keep a usable size";
    }
    shot("two_channels_above_bottom_bar");
}

TEST_F(MainWindowAtWork, TimelineShowsTheRecordingAndAClickSeeksEveryTileThere)
{
    OCDisplayFrame *page = openFolder(2, 60);
    ASSERT_NE(page, nullptr);
    showBottomBar();
    // The timeline follows the selected tile's recording.
    QDateTime first, last;
    ASSERT_TRUE(waitFor([&] { return ui->timetableView->recordSpan(first, last); }, 5000));
    // The start may be off by up to a minute, but the end must reach the last second of the
    // recording.
    EXPECT_LE(qAbs(first.secsTo(kStart)), 60) << first.toString(Qt::ISODate).toStdString();
    EXPECT_GE(last, kStart.addSecs(59));
    QDateTime tickFirst, tickLast;
    // The drawn time marks must take in the start of the recording; a strip still showing another
    // time of day fails here.
    ASSERT_TRUE(ui->timetableView->tickSpan(tickFirst, tickLast));
    EXPECT_LE(tickFirst, kStart);
    EXPECT_GE(tickLast, kStart);
    shot("timeline_after_open");

    // Every tile with a recording selected: a click seeks them all.
    QList<IDPWidget *> recorded;
    // The page may hold tiles without a recording; those have no picture time and could never
    // reach the target.
    for (IDPWidget *tile : page->widgets())
        if (pictureTime(tile).isValid())
            recorded << tile;
    ASSERT_EQ(recorded.size(), 2);
    // Both tiles are put into the selection, since the click is to seek the selected tiles and
    // opening leaves one of them as the current one.
    for (IDPWidget *tile : recorded)
        page->slotWidgetMousePress(tile, true, false);
    const QDateTime target = kStart.addSecs(45);
    clickTimeline(target);
    // Each tile gets a wait of its own, so a failure names the channel that did not follow.
    for (IDPWidget *tile : recorded) {
        QDateTime shown;
        EXPECT_TRUE(waitFor([&] {
            shown = pictureTime(tile);
            // Pictures from the GOP of the target: within a second of it.
            return shown.isValid() && qAbs(shown.secsTo(target)) <= 2;
        }, 5000)) << "channel " << tile->getChannel(0) << " shows " << shown.toString(Qt::ISODate).toStdString();
    }
    // The once-a-second update is called by hand, so the screenshot shows the new time without
    // waiting for the timer.
    window->slotOneSecTimer();
    shot("timeline_clicked");
}

// A recorder day whose recording map puts both channels five minutes late,
// listed by its index files and opened with "Multi": the timeline draws the
// recordings where their pictures are, a click on the bar seeks both tiles
// there, and the map is made again (the lie kept as .bad) and its day named.
TEST_F(MainWindowAtWork, ARecordingMapThatLiesDoesNotMoveTheTimeline)
{
    // One minute of video for each of two channels. With 5 pictures a second and a group of 5, a
    // key frame comes every second, which keeps a seek close to its target.
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 2;
    spec.base.startDate = kDay;
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    spec.base.video.fps = 5;
    spec.base.video.gop = 5;
    spec.base.durationMs = 60000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
    // The files lie in a folder for the day; its path is taken from the first one written, and the
    // map is found beside it.
    const QString day = QFileInfo(manifest.files[0].path).absolutePath();
    const QString rdx = day + QStringLiteral("/20240131.rdx");
    QFile map(rdx);
    ASSERT_TRUE(map.open(QIODevice::ReadWrite));
    QByteArray bytes = map.readAll();
    // The offsets below rest on this exact size. After 8 + 3840 bytes come 23040, which is 16
    // blocks of 1440 bytes, one byte for each minute of a day.
    ASSERT_EQ(bytes.size(), 8 + 3840 + 23040);
    for (int c = 0; c < 2; ++c) {
        // Byte 600 of a channel's block is 10 * 60, the minute 10:00, and byte 605 is 10:05. The
        // first must be set, or the swap would move nothing and the map would still tell the
        // truth.
        char *minutes = bytes.data() + 8 + 3840 + 1440 * c;
        ASSERT_NE(minutes[600], 0);
        std::swap(minutes[600], minutes[605]);
    }
    // Reading left the position at the end, so it goes back to the start. The new bytes are as
    // many as the old and replace them all, and close() writes them out before the window reads
    // the map.
    ASSERT_TRUE(map.seek(0));
    ASSERT_EQ(map.write(bytes), bytes.size());
    map.close();

    window = openWindow();
    ui = window->form();
    // The spy is in place before the folder is opened, so that a message sent early is counted
    // too.
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    // The list is switched to index files before the folder is chosen, so it fills with the two
    // index files of the day.
    ui->cbFileFormat->setCurrentIndex(ui->cbFileFormat->findText(QStringLiteral("IDX")));
    auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->index(day);
    ASSERT_TRUE(index.isValid());
    // The folder is made current and the slot called directly, which stands in for the user's
    // click in the tree.
    ui->trDriveList->setCurrentIndex(index);
    window->slotFolderListClicked(index);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 2; }));
    ui->pbFileMultiChannel->click();
    ui->trFileList->setCurrentItem(filelist::findRow(ui->trFileList, QStringLiteral("10000000.idx")));
    window->slotFileListDbClicked(QModelIndex());
    auto *page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return pictured(page) >= 2; }, 15000)) << pictured(page);
    showBottomBar();

    // The bar runs where the pictures are: 10:00:00 to 10:00:59.
    const QDateTime ten(kDay, QTime(10, 0, 0), Qt::UTC);
    QDateTime first, last;
    ASSERT_TRUE(waitFor([&] { return ui->timetableView->recordSpan(first, last); }, 5000));
    // The two bounds together put the start at 10:00:00 or 10:00:01. A bar drawn from the altered
    // map would begin 300 seconds late and fail.
    EXPECT_LE(ten.secsTo(first), 1) << first.toString(Qt::ISODate).toStdString();
    EXPECT_GE(ten.secsTo(first), 0) << first.toString(Qt::ISODate).toStdString();
    EXPECT_GE(last, ten.addSecs(59)) << last.toString(Qt::ISODate).toStdString();
    EXPECT_LE(last, ten.addSecs(60)) << last.toString(Qt::ISODate).toStdString();
    shot("lying_recording_map_opened");

    QList<IDPWidget *> recorded;
    for (IDPWidget *tile : page->widgets())
        if (pictureTime(tile).isValid())
            recorded << tile;
    ASSERT_EQ(recorded.size(), 2);
    for (IDPWidget *tile : recorded)
        page->slotWidgetMousePress(tile, true, false);
    // The middle of the minute, a place that exists on the strip only if the bar lies where the
    // pictures are.
    const QDateTime target = ten.addSecs(30);
    clickTimeline(target);
    for (IDPWidget *tile : recorded) {
        QDateTime shown;
        EXPECT_TRUE(waitFor([&] {
            shown = pictureTime(tile);
            return shown.isValid() && qAbs(shown.secsTo(target)) <= 2;
        }, 5000)) << "channel " << tile->getChannel(0) << " shows " << shown.toString(Qt::ISODate).toStdString();
    }

    // Made again, and named once by its day.
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, 30000));
    // One more round of events gives a second message the chance to arrive before the count is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().at(1).toString().toStdString(),
              std::string("The damaged recording maps of these days were made again:\n20240131"));
    // The copy set aside must equal the altered bytes written above, not the map made afresh.
    QFile kept(rdx + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    window->slotOneSecTimer();
    shot("lying_recording_map_clicked");
}

TEST_F(MainWindowAtWork, FirstAndLastRecordButtonsSeekAndSelectTheDay)
{
    OCDisplayFrame *page = openFolder(1, 30);
    ASSERT_NE(page, nullptr);
    IDPWidget *tile = selectedTile(page);
    // The calendar is moved to another day first, so that finding the recorded day selected
    // afterwards is the button's work. The same is done before the second button.
    ui->cwCalendar->setSelectedDate(QDate(2024, 3, 3));
    QTest::mouseClick(ui->pbPBLast, Qt::LeftButton);
    EXPECT_EQ(ui->cwCalendar->selectedDate(), kDay);
    EXPECT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime(tile);
        // Only the lower bound is tested: the picture is at 12:00:27 or later, at most 3 seconds
        // before the end.
        return t.isValid() && t.secsTo(kStart.addSecs(30)) <= 3;
    }, 5000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
    ui->cwCalendar->setSelectedDate(QDate(2024, 3, 3));
    QTest::mouseClick(ui->pbPBFirst, Qt::LeftButton);
    EXPECT_EQ(ui->cwCalendar->selectedDate(), kDay);
    EXPECT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime(tile);
        // Here the picture is at most 3 seconds after the start, 12:00:03 or earlier.
        return t.isValid() && kStart.secsTo(t) <= 3;
    }, 5000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
}

TEST_F(MainWindowAtWork, SoundButtonAndVolumeSliderGoToEveryPage)
{
    // Needs no recordings: the sound state belongs to the pages, empty or not. A second page is
    // added so that a command reaching only the current one is noticed.
    window = openWindow();
    ui = window->form();
    window->slotCreateDisplay();
    ASSERT_EQ(ui->twDisplay->count(), 2);
    // Collects the pages anew on each call, because the test adds another one later.
    const auto pages = [&] {
        QList<OCDisplayFrame *> out;
        for (int i = 0; i < ui->twDisplay->count(); ++i)
            out << qobject_cast<OCDisplayFrame *>(ui->twDisplay->widget(i));
        return out;
    };
    for (OCDisplayFrame *page : pages())
        EXPECT_FALSE(page->isAudioOn());
    // Off at volume 0: the button turns sound on at volume 1.
    QTest::mouseClick(ui->pbAudio, Qt::LeftButton);
    EXPECT_EQ(ui->hsAudio->value(), 1);
    for (OCDisplayFrame *page : pages())
        EXPECT_TRUE(page->isAudioOn());
    // Sets the volume the button has to remember: the next click brings the slider to 0, the one
    // after it back to 60.
    ui->hsAudio->setValue(60);
    QTest::mouseClick(ui->pbAudio, Qt::LeftButton);
    EXPECT_EQ(ui->hsAudio->value(), 0);
    for (OCDisplayFrame *page : pages())
        EXPECT_FALSE(page->isAudioOn());
    // Back on at the remembered volume; dragging to 0 turns it off.
    QTest::mouseClick(ui->pbAudio, Qt::LeftButton);
    EXPECT_EQ(ui->hsAudio->value(), 60);
    ui->hsAudio->setValue(0);
    for (OCDisplayFrame *page : pages())
        EXPECT_FALSE(page->isAudioOn());
    // A new page starts with the window's sound state.
    ui->hsAudio->setValue(30);
    window->slotCreateDisplay();
    // The new page is the last one, and it must have sound without the slider or the button being
    // touched again.
    EXPECT_TRUE(pages().last()->isAudioOn());
}

TEST_F(MainWindowAtWork, TabsAddSwitchCloseAndCloseTheLast)
{
    OCDisplayFrame *first = openFolder(2, 30);
    ASSERT_NE(first, nullptr);
    QTabWidget *tabs = ui->tabbar;
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Layout 1"));
    // Three more pages make four. The tab bar and the page stack are separate widgets, so counts
    // and current indexes are checked on both and must stay equal.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(ui->pbTabAdd, Qt::LeftButton);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(ui->twDisplay->count(), 4);
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Layout 4"));
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(ui->twDisplay->currentIndex(), 3);
    shot("tabs_added");

    // Switching away suspends the tiles of the hidden page; back resumes them.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(ui->twDisplay->currentIndex(), 1);
    // Each tile is checked, so that none goes on working behind the shown page.
    for (IDPWidget *tile : first->widgets())
        EXPECT_TRUE(tile->isSuspended());
    tabs->setCurrentIndex(0);
    EXPECT_EQ(ui->twDisplay->currentWidget(), first);
    for (IDPWidget *tile : first->widgets())
        EXPECT_FALSE(tile->isSuspended());
    // Resumed tiles must show pictures of the recorded day again, not merely drop the suspended
    // state.
    EXPECT_TRUE(waitFor([&] { return pictured(first) >= 2; }));
    shot("tabs_back_to_first");

    // Closing Layout 2 selects tab 0; a new tab is named by the page count.
    emit tabs->tabCloseRequested(1);
    // The close is asked for by emitting the tab bar's signal, and the count is waited for because
    // the page may go only in a later event.
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 3; }));
    EXPECT_EQ(ui->twDisplay->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(ui->twDisplay->currentIndex(), 0);
    // Three pages are left, so the new one is the fourth and gets the number 4, whichever page was
    // closed before.
    QTest::mouseClick(ui->pbTabAdd, Qt::LeftButton);
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Layout 4"));

    // Closing every tab leaves no page and commands that do nothing.
    while (tabs->count() > 0) {
        // The count is kept from before the request so that the loop goes on only once exactly one
        // tab has gone; otherwise the next request could name the same tab twice.
        const int before = tabs->count();
        emit tabs->tabCloseRequested(tabs->count() - 1);
        ASSERT_TRUE(waitFor([&] { return tabs->count() == before - 1; }));
        EXPECT_EQ(ui->twDisplay->count(), tabs->count());
    }
    // These calls carry no check of their own: with no current page they must simply return. The
    // tab added after them shows that the window still works.
    QTest::mouseClick(ui->pbPBFW, Qt::LeftButton);
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    window->slotOneSecTimer();
    window->slotGotoSearch();
    window->slotClickScreenModeNP();
    shot("tabs_all_closed");
    QTest::mouseClick(ui->pbTabAdd, Qt::LeftButton);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(ui->twDisplay->count(), 1);
    EXPECT_NE(qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget()), nullptr);
}

// An empty page has no time: neither the bar under the playback buttons nor
// the timeline's cursor keeps the time of the page shown before it. Back on
// that page its time comes back.
TEST_F(MainWindowAtWork, AnEmptyPageShowsNoTimeOfThePageBefore)
{
    OCDisplayFrame *first = openFolder(1, 30);
    ASSERT_NE(first, nullptr);
    showBottomBar();
    window->slotOneSecTimer();
    // These hold the starting state: a time is shown in all three places, without which finding
    // them empty later would prove nothing.
    ASSERT_TRUE(ui->wgTimeTable->playTime().isValid());
    ASSERT_FALSE(ui->lbTime->text().isEmpty());
    ASSERT_TRUE(ui->wgTimeTable->timeLabel()->isVisible());

    QTest::mouseClick(ui->pbTabAdd, Qt::LeftButton);
    ASSERT_EQ(ui->tabbar->currentIndex(), 1);
    window->slotOneSecTimer();
    // Lets the labels take up their new state before they are read.
    QCoreApplication::processEvents();
    shot("empty_page_time");
    EXPECT_TRUE(ui->lbTime->text().isEmpty()) << ui->lbTime->text().toStdString();
    EXPECT_FALSE(ui->wgTimeTable->playTime().isValid())
        << ui->wgTimeTable->playTime().toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(ui->wgTimeTable->timeLabel()->isVisible()) << ui->wgTimeTable->timeLabel()->text().toStdString();
    // The text is checked besides the visibility, since a hidden label could still hold the old
    // day and show it when it comes back.
    EXPECT_FALSE(ui->wgTimeTable->timeLabel()->text().contains(kDay.toString(QStringLiteral("yyyy-MM-dd"))))
        << ui->wgTimeTable->timeLabel()->text().toStdString();

    ui->tabbar->setCurrentIndex(0);
    // The update is called in every poll: the page has just been resumed, and an update made
    // before its picture is back finds no time.
    ASSERT_TRUE(waitFor([&] {
        window->slotOneSecTimer();
        return ui->wgTimeTable->playTime().isValid() && ui->wgTimeTable->timeLabel()->isVisible();
    }));
    EXPECT_EQ(ui->wgTimeTable->playTime().date(), kDay);
    // The label and the timeline's cursor must tell the same time, so both have to be fed from one
    // update.
    EXPECT_EQ(ui->lbTime->text(), ui->wgTimeTable->playTime().toString(QStringLiteral("hh:mm:ss")));
    QPoint at;
    EXPECT_TRUE(ui->timetableView->timeToX(ui->wgTimeTable->playTime(), at));
    shot("empty_page_time_back");
}

TEST_F(MainWindowAtWork, CalendarDayAndGotoSearchSeekToValidTimesOnly)
{
    OCDisplayFrame *page = openFolder(1, 60);
    ASSERT_NE(page, nullptr);
    IDPWidget *tile = selectedTile(page);
    showBottomBar();
    // The day is chosen before the search, as the panel asks only for a time; together they give
    // 12:00:40 on the recorded day.
    ui->cwCalendar->setSelectedDate(kDay);
    ui->pbGoto->click();
    ASSERT_TRUE(ui->wgGoto->isVisible());
    ui->gotoTime->setTime(QTime(12, 0, 40));
    QTest::mouseClick(ui->pbGotoSearch, Qt::LeftButton);
    EXPECT_EQ(ui->gotoDate->text(), QStringLiteral("2024-01-31"));
    EXPECT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime(tile);
        return t.isValid() && qAbs(t.secsTo(kStart.addSecs(40))) <= 2;
    }, 5000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
    window->slotOneSecTimer();
    shot("goto_searched");

    // Another day: the seek goes to that day, the configured margin before
    // the played time of day, or earlier when the wall clock shows an
    // earlier time of day.
    const int margin = g_configuration.pbsecondbefore;
    g_configuration.pbsecondbefore = 300;
    QDateTime played;
    ASSERT_TRUE(page->getCurrentChannelTime(played));
    const QDate other(2024, 2, 1);
    const QDateTime wall(other, QTime::currentTime());
    // Played at 12:00:40, the other day is sought at 11:55:40. If the wall clock says 09:00:00,
    // that is earlier and 09:00:00 is expected instead.
    const QDateTime early = QDateTime(other, played.time()).addSecs(-300);
    const QDateTime expected = early < wall ? early : wall;
    ui->cwCalendar->setSelectedDate(other);
    g_configuration.pbsecondbefore = margin;
    EXPECT_EQ(ui->gotoDate->text(), QStringLiteral("2024-02-01"));
    QDateTime sought;
    // The time sought is asked for, not a picture, because the folder holds no recording of that
    // day. Two seconds of slack cover the clock and the playback moving on meanwhile.
    ASSERT_TRUE(page->getCurrentSeekTime(sought));
    EXPECT_LE(qAbs(sought.secsTo(expected)), 2) << sought.toString(Qt::ISODate).toStdString() << " expected "
                                                 << expected.toString(Qt::ISODate).toStdString();
}

TEST_F(MainWindowAtWork, ScreenModesShowOneFourNineSixteenAndAllAndTurnGroups)
{
    OCDisplayFrame *page = openFolder(4, 20);
    ASSERT_NE(page, nullptr);
    // Asked anew at each poll. The page keeps its order of tiles, so two lists can be compared to
    // see whether another group shows.
    const auto visibleTiles = [&] {
        QList<IDPWidget *> out;
        for (IDPWidget *tile : page->widgets())
            if (dynamic_cast<QWidget *>(tile)->isVisible())
                out << tile;
        return out;
    };
    // The folder has four channels, so the modes for nine and sixteen still show 4. The order
    // matters: the next-group step follows the single-tile mode, where a turn changes the one tile
    // shown.
    const struct {
        QAbstractButton *button;
        int shown;
        const char *name;
    } steps[] = {{ui->pbLayout1, 1, "screen_mode_1"},   {ui->pbNext, 1, "screen_mode_1_next"},
                 {ui->pbLayout4, 4, "screen_mode_4"},   {ui->pbLayout9, 4, "screen_mode_9"},
                 {ui->pbLayout16, 4, "screen_mode_16"}, {ui->pbLayoutRelocate, 4, "screen_mode_all"}};
    QList<IDPWidget *> before;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return visibleTiles().size() == step.shown; }, 20000)) << visibleTiles().size();
        if (step.button == ui->pbNext) {
            EXPECT_NE(visibleTiles(), before) << "the next group shows another tile";
        }
        // Stored after the count has settled, as the list the next-group step is compared with.
        before = visibleTiles();
        // The tiles slide into their cells: the picture is taken once no
        // slide runs and they stand still. A loaded machine gives the
        // window's thread few turns, so the wait is long.
        auto places = [&] {
            QList<QRect> out;
            for (IDPWidget *tile : visibleTiles())
                out << dynamic_cast<QWidget *>(tile)->geometry();
            return out;
        };
        // Each poll waits 100 ms and compares the places with those of the poll before. Equal
        // places alone are not enough, as a slide that got no turn in between has not moved
        // either, so the page is asked as well.
        QList<QRect> last = places();
        EXPECT_TRUE(waitFor(
            [&] {
                QTest::qWait(100);
                const QList<QRect> now = places();
                const bool still = now == last && !page->isSliding() && !page->isSettling();
                last = now;
                return still;
            },
            20000));
        shot(step.name);
    }
}

// The entries of the display menu, as they show when the menu opens.
QStringList menuEntries(OPlayer &window, QStringList *disabled)
{
    QStringList entries;
    // The menu may hold the calling slot until it closes, so it is read from the timer while it is
    // open and then closed to let the slot return.
    whenTopLevelShows(
        "QMenu",
        [&](QWidget *widget) {
            auto *menu = static_cast<QMenu *>(widget);
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                entries << action->text();
                // An entry counts as disabled when either its action or its sub-menu is. The list
                // is only added to, so the caller clears it between calls.
                if (!action->isEnabled() || (action->menu() && !action->menu()->isEnabled()))
                    *disabled << action->text();
            }
            menu->close();
            return true;
        },
        [&] { window.slotDisplayContextMenu(QPoint(400, 300)); });
    return entries;
}

TEST_F(MainWindowAtWork, DisplayMenuOffersItsCommandsAndTheTextsFollowTheSelectedTiles)
{
    window = openWindow();
    ui = window->form();
    QStringList disabled;
    // No tile selected: no channel functions, the text sub-menus disabled.
    EXPECT_EQ(menuEntries(*window, &disabled),
              (QStringList{"Close all Channels", "Close the selected channels", "Display Mode",
                           "Video Recording On/Off", "Show Text"}));
    EXPECT_EQ(disabled, (QStringList{"Video Recording On/Off", "Show Text"}));
    // The first window is destroyed before openFolder() makes another; ui is set again there and
    // must not be used in between.
    window.reset();

    OCDisplayFrame *page = openFolder(1, 20);
    ASSERT_NE(page, nullptr);
    disabled.clear();
    EXPECT_EQ(menuEntries(*window, &disabled),
              (QStringList{"Close all Channels", "Close the selected channels", "Channel Function", "Display Mode",
                           "Video Recording On/Off", "Show Text"}));
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(QLatin1Char(',')).toStdString();

    // The show-text entries flip the item on the selected tile.
    IDPWidget *tile = selectedTile(page);
    // The state is read first and not assumed, so the test holds whichever way the setting starts.
    // Two toggles must lead back to it.
    const bool mode = tile->isBottomItemVisible(0);
    window->slotShowTextMode();
    EXPECT_NE(tile->isBottomItemVisible(0), mode);
    window->slotShowTextMode();
    EXPECT_EQ(tile->isBottomItemVisible(0), mode);
    const bool title = tile->isTopItemVisible(1);
    window->slotShowTextChannelTitle();
    EXPECT_NE(tile->isTopItemVisible(1), title);
    shot("display_menu_text_toggled");
    window->slotShowTextChannelTitle();
}

TEST_F(MainWindowAtWork, TabAndLayoutSequencesExcludeEachOtherAndTheTabSequenceWraps)
{
    window = openWindow();
    ui = window->form();
    window->slotCreateDisplay();
    window->slotCreateDisplay();
    // The first page and the two added ones give the sequence three places to go round.
    ASSERT_EQ(ui->tabbar->count(), 3);
    QTest::mouseClick(ui->pbTabSequence, Qt::LeftButton);
    ASSERT_TRUE(ui->pbTabSequence->isChecked());
    // The layout sequence is started while the tab sequence runs, then the other way round, so the
    // exclusion is seen from both sides.
    QTest::mouseClick(ui->pbLayoutSequence, Qt::LeftButton);
    EXPECT_TRUE(ui->pbLayoutSequence->isChecked());
    EXPECT_FALSE(ui->pbTabSequence->isChecked());
    QTest::mouseClick(ui->pbTabSequence, Qt::LeftButton);
    EXPECT_FALSE(ui->pbLayoutSequence->isChecked());

    // Each turn of the tab sequence shows the next page, back to the first.
    ui->tabbar->setCurrentIndex(0);
    // Starting from tab 0, the third turn leaves the last tab, 2, for 0, and the fourth shows that
    // the round goes on. The slot is called by hand, so the test does not wait for the timer.
    const int expected[] = {1, 2, 0, 1};
    for (int next : expected) {
        window->slotTabSequenceTimer();
        EXPECT_EQ(ui->tabbar->currentIndex(), next);
        EXPECT_EQ(ui->twDisplay->currentIndex(), next);
    }
}

TEST_F(MainWindowAtWork, AProtectedRecordingAsksForItsPasswordAndRefusesAWrongOne)
{
    const QString name = addRecordings(kDay, 0, 1, 10000, QByteArray("s3cret")).first();
    window = openWindow();
    ui = window->form();
    chooseFolder(*window);
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 1 && ui->pbCreateInxFile->isEnabled(); }));
    auto *page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
    ASSERT_NE(page, nullptr);
    // The message label lies below the window in the object tree and is found by name; its text is
    // read directly, whether or not its box is still up.
    QLabel *message = window->findChild<QLabel *>(QStringLiteral("lbMsg"));
    ASSERT_NE(message, nullptr);
    ui->pbFileOneChannel->click();
    ui->trFileList->setCurrentItem(
        filelist::findRow(ui->trFileList, QFileInfo(name).completeBaseName() + QStringLiteral(".ttx")));

    // Without the password box: asked for, nothing opened.
    window->slotFileListDbClicked(QModelIndex());
    EXPECT_TRUE(message->text().contains(QStringLiteral("Please enter your password"))) << message->text().toStdString();
    // Not even an empty tile may be left behind when no password was given.
    EXPECT_EQ(page->widgetCount(), 0);
    shot("password_asked");

    // A wrong password: refused with the message, no picture.
    message->clear();
    ui->pbSSFPassword->setChecked(true);
    ui->leSSFPassword->setText(QStringLiteral("wrong"));
    window->slotFileListDbClicked(QModelIndex());
    EXPECT_TRUE(waitFor([&] { return message->text().contains(QStringLiteral("File password not matched")); }, 10000))
        << message->text().toStdString();
    EXPECT_EQ(pictured(page), 0);
    // The time shown is the recording's, never the computer's clock: the
    // start of the recording the timeline shows, else none.
    window->slotOneSecTimer();
    QDateTime first, last;
    // Both outcomes are allowed after the refusal: a timeline with the recording's bar, whose
    // start is then the time shown, or one without, where the time must be empty.
    const bool bars = ui->timetableView->recordSpan(first, last);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (bars) {
        EXPECT_EQ(ui->wgTimeTable->playTime(), first);
        EXPECT_EQ(ui->lbTime->text(), first.toString(QStringLiteral("hh:mm:ss")));
        EXPECT_EQ(first.date(), kDay);
    } else {
        EXPECT_FALSE(ui->wgTimeTable->playTime().isValid());
        EXPECT_TRUE(ui->lbTime->text().isEmpty()) << ui->lbTime->text().toStdString();
    }
    // Whichever branch was taken, today's date may appear in neither label; it differs from the
    // recorded day, so it could only come from the computer's clock.
    EXPECT_FALSE(ui->lbDate->text().contains(today)) << ui->lbDate->text().toStdString();
    EXPECT_FALSE(ui->wgTimeTable->timeLabel()->text().contains(today))
        << ui->wgTimeTable->timeLabel()->text().toStdString();
    // The tiles' own bars are held to the same rule: no date or time under a tile that has no
    // picture.
    for (OCScreenBottomMenu *bar : page->findChildren<OCScreenBottomMenu *>())
        EXPECT_TRUE(bar->getText(OCScreenBottomMenu::DateTime).trimmed().isEmpty())
            << bar->getText(OCScreenBottomMenu::DateTime).toStdString();
    shot("password_refused");
    saveScreenshot(message->window(), QStringLiteral("password_refused_message"), QStringLiteral("main"));

    // The right one plays.
    ui->leSSFPassword->setText(QStringLiteral("s3cret"));
    // The page is cleared of what the refused attempt left before the file is opened again, so the
    // one picture counted comes from this opening.
    window->slotCloseAllCurrentPage();
    window->slotFileListDbClicked(QModelIndex());
    EXPECT_TRUE(waitFor([&] { return pictured(page) == 1; }, 15000));
}

} // namespace

} // namespace main_window_at_work_test
