// The real main window while recordings play: the timeline follows the
// current page and keeps up with the pictures at every speed, the speed
// slider works as a shuttle, a protected recording opens with the right
// password after a wrong one, and a recording across midnight shows on its
// days.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "Configuration.h"
#include "DateHelpers.h"
#include "DialogTestSupport.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "RecordingFolderFixture.h"
#include "TestSupport.h"

namespace playing_window_test {

using namespace dialogtest;
using namespace apptest;

namespace {

const QDate kDay(2024, 1, 31);

class PlayingWindow : public RecordingFolderTest
{
protected:
    // Recordings without tables in `into` (created), of `channels` channels
    // from `start`; returns the first channel's file names.
    QStringList addFolder(const QString &into, const QDateTime &start, int channels, int seconds,
                          const QByteArray &password = QByteArray())
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = channels;
        spec.ttxVersion = -1;
        spec.base.startDate = start.date();
        spec.base.startTime = start.time();
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        spec.base.video.fps = 10;
        spec.base.video.gop = 5;
        spec.base.durationMs = seconds * 1000;
        spec.base.password = password;
        recgen::Manifest manifest;
        QString error;
        EXPECT_TRUE(recgen::writeFolder(into, spec, manifest, &error)) << error.toStdString();
        QStringList names;
        for (const recgen::FileInfo &file : manifest.files)
            if (file.channel == 0)
                names << QFileInfo(file.path).fileName();
        return names;
    }

    void open()
    {
        window = openWindow();
        ui = window->form();
    }

    // Lists `path` as a double-click in the drive tree does.
    void list(const QString &path, int rows)
    {
        auto *model = qobject_cast<QFileSystemModel *>(ui->trDriveList->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex index = model->index(path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        ui->trDriveList->setCurrentIndex(index);
        window->slotFolderListClicked(index);
        ASSERT_TRUE(waitFor(
            [&] { return ui->trFileList->topLevelItemCount() == rows && ui->pbCreateInxFile->isEnabled(); }, 20000))
            << ui->trFileList->topLevelItemCount();
    }

    // Double-clicks the row of `name`, all channels or one.
    void openRow(const QString &name, bool allChannels)
    {
        (allChannels ? ui->pbFileMultiChannel : ui->pbFileOneChannel)->click();
        ui->trFileList->setCurrentItem(
            filelist::findRow(ui->trFileList, QFileInfo(name).completeBaseName() + QStringLiteral(".ttx")));
        window->slotFileListDbClicked(QModelIndex());
    }

    OCDisplayFrame *page() const { return qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget()); }

    // One channel of `seconds` from 10:00 opened from the list into a page
    // with the bottom bar shown; null unless its tile shows a picture.
    OCDisplayFrame *openOneChannel(int seconds)
    {
        const QString name = addFolder(folder(), QDateTime(kDay, QTime(10, 0)), 1, seconds).first();
        open();
        showBottomBar();
        list(folder(), 1);
        openRow(name, false);
        OCDisplayFrame *shown = page();
        return waitFor([&] { return pictured(shown) == 1; }, 15000) ? shown : nullptr;
    }

    // Tiles of the page showing a decoded picture of `day`.
    static int pictured(OCDisplayFrame *page, const QDate &day = kDay)
    {
        int n = 0;
        const int want = day.year() * 10000 + day.month() * 100 + day.day();
        for (IDPWidget *tile : page->widgets()) {
            int date = 0, time = 0;
            if (tile->getFrameDateAndTime(date, time, 0) && date == want)
                ++n;
        }
        return n;
    }

    static QDateTime pictureTime(IDPWidget *tile)
    {
        QDateTime t;
        return tile && tile->getFrameDateTime(t, 0) ? t : QDateTime();
    }

    void showBottomBar()
    {
        if (!window->slotBottomBarVisible())
            ui->pbShowHideBottomBar->click();
        ASSERT_TRUE(waitFor([&] { return ui->wgBottomBar->y() == window->height() - ui->wgBottomBar->height(); }));
    }

    void shot(const char *name) { saveScreenshot(window.get(), QString::fromLatin1(name), QStringLiteral("main")); }

    std::unique_ptr<OPlayer> window;
    Ui_OPlayer *ui = nullptr;
};

void send(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

QRect handleRect(QSlider *slider, int at = -1)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = at < 0 ? slider->sliderPosition() : at;
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = false;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

TEST_F(PlayingWindow, TheTimelineShowsTheCurrentPagesRecordingAfterATabSwitch)
{
    const QString first = addFolder(folder() + QStringLiteral("/a"), QDateTime(kDay, QTime(10, 0)), 1, 20).first();
    const QDate otherDay(2024, 2, 6);
    const QString second =
        addFolder(folder() + QStringLiteral("/b"), QDateTime(otherDay, QTime(18, 0)), 1, 20).first();
    open();
    showBottomBar();
    list(folder() + QStringLiteral("/a"), 1);
    openRow(first, false);
    OCDisplayFrame *pageA = page();
    ASSERT_TRUE(waitFor([&] { return pictured(pageA) == 1; }, 15000));
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->loader().recordPath().endsWith(first); }, 5000));

    window->slotCreateDisplay();
    list(folder() + QStringLiteral("/b"), 1);
    openRow(second, false);
    OCDisplayFrame *pageB = page();
    ASSERT_NE(pageA, pageB);
    ASSERT_TRUE(waitFor([&] { return pictured(pageB, otherDay) == 1; }, 15000));
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->loader().recordPath().endsWith(second); }, 5000));

    // Back to the first page: its recording, at once, with its bars in view.
    ui->tabbar->setCurrentIndex(0);
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().endsWith(first))
        << ui->wgTimeTable->loader().recordPath().toStdString();
    QDateTime start, end;
    ASSERT_TRUE(ui->timetableView->recordSpan(start, end));
    EXPECT_EQ(start.date(), kDay);
    QPoint at(0, 0);
    EXPECT_TRUE(ui->timetableView->timeToX(QDateTime(kDay, QTime(10, 0, 10)), at));
    shot("timeline_after_tab_switch");

    // A page without a recording shows none.
    window->slotCreateDisplay();
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().isEmpty());
    EXPECT_FALSE(ui->timetableView->recordSpan(start, end));
}

// Closing the shown tab: the timeline shows the page now shown, not the
// closed page's recording, without a click on a tab.
TEST_F(PlayingWindow, ClosingATabTheTimelineShowsThePageNowShown)
{
    const QString first = addFolder(folder() + QStringLiteral("/a"), QDateTime(kDay, QTime(10, 0)), 1, 20).first();
    const QDate otherDay(2024, 2, 6);
    const QString second =
        addFolder(folder() + QStringLiteral("/b"), QDateTime(otherDay, QTime(18, 0)), 1, 20).first();
    open();
    showBottomBar();
    list(folder() + QStringLiteral("/a"), 1);
    openRow(first, false);
    OCDisplayFrame *pageA = page();
    ASSERT_TRUE(waitFor([&] { return pictured(pageA) == 1; }, 15000));

    window->slotCreateDisplay();
    list(folder() + QStringLiteral("/b"), 1);
    openRow(second, false);
    OCDisplayFrame *pageB = page();
    ASSERT_TRUE(waitFor([&] { return pictured(pageB, otherDay) == 1; }, 15000));
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->loader().recordPath().endsWith(second); }, 5000));

    // The close button's request, as the strip sends it (queued).
    emit ui->tabbar->tabCloseRequested(1);
    ASSERT_TRUE(waitFor([&] { return ui->twDisplay->count() == 1; }, 5000));
    ASSERT_EQ(page(), pageA);
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().endsWith(first))
        << ui->wgTimeTable->loader().recordPath().toStdString();
    QDateTime start, end;
    ASSERT_TRUE(ui->timetableView->recordSpan(start, end));
    EXPECT_EQ(start.date(), kDay);
    window->slotOneSecTimer();
    EXPECT_EQ(ui->wgTimeTable->playTime().date(), kDay);
    QPoint at(0, 0);
    EXPECT_TRUE(ui->timetableView->timeToX(ui->wgTimeTable->playTime(), at))
        << "the cursor's time is off the scale";
    shot("timeline_after_tab_close");

    // The page left has no recording: the timeline shows none.
    window->slotCreateDisplay();
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->loader().recordPath().isEmpty(); }, 5000));
    ui->tabbar->setCurrentIndex(0);
    ASSERT_TRUE(ui->wgTimeTable->loader().recordPath().endsWith(first));
    emit ui->tabbar->tabCloseRequested(0);
    ASSERT_TRUE(waitFor([&] { return ui->twDisplay->count() == 1; }, 5000));
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().isEmpty())
        << ui->wgTimeTable->loader().recordPath().toStdString();
    EXPECT_FALSE(ui->timetableView->recordSpan(start, end));
}

// The cursor and its label follow the selected tile's picture: within a
// second of recording at any speed.
TEST_F(PlayingWindow, TheTimelineFollowsAnOpenThatEndsAfterTheSelectionTimer)
{
    // Enough channels that the open takes several turns.
    const QString name = addFolder(folder(), QDateTime(kDay, QTime(10, 0)), 16, 10).first();
    open();
    if (window->slotBottomBarVisible())
        ui->pbShowHideBottomBar->click();
    ASSERT_FALSE(window->slotBottomBarVisible());
    list(folder(), 16);
    openRow(name, true);
    OCDisplayFrame *opening = page();
    ASSERT_TRUE(opening->isOpening()) << "the open finished within its first turn";
    // The selection timer goes off while the tiles are still coming (a slow
    // open): nothing is selected yet.
    window->slotAfterFocusChanged();
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().isEmpty());

    ASSERT_TRUE(waitFor([&] { return !opening->isOpening(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return !ui->wgTimeTable->loader().recordPath().isEmpty(); }, 5000))
        << "the timeline did not pick up the opened recording";
    EXPECT_TRUE(ui->wgTimeTable->loader().recordPath().startsWith(folder()))
        << ui->wgTimeTable->loader().recordPath().toStdString();
    ASSERT_TRUE(waitFor([&] { return pictured(opening) == 16; }, 20000)) << pictured(opening);
    QDateTime start, end;
    ASSERT_TRUE(ui->timetableView->recordSpan(start, end));
    EXPECT_EQ(start.date(), kDay);
    shot("timeline_after_slow_open");
}

TEST_F(PlayingWindow, TheCursorKeepsWithinASecondOfThePictureAtFastSpeeds)
{
    OCDisplayFrame *shown = openOneChannel(300);
    ASSERT_NE(shown, nullptr);
    IDPWidget *tile = shown->currentWidget();
    ASSERT_NE(tile, nullptr);

    struct Case {
        int index; // speed index
        int times;
    } cases[] = {{12, 16}, {14, 64}};
    for (const Case &c : cases) {
        // From the start, so that the recording lasts while it is watched.
        shown->gotoTime(QDateTime(kDay, QTime(10, 0, 2)));
        ASSERT_TRUE(waitFor([&] { return pictureTime(tile).isValid() && pictureTime(tile) < QDateTime(kDay, QTime(10, 0, 20)); }, 5000));
        ui->hsPBSpeed->setValue(c.index);
        int speed = 0;
        ASSERT_TRUE(shown->getPlaySpeed(speed));
        ASSERT_EQ(speed, c.index);
        ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->playTime().date() == kDay; }, 5000));
        // Samples while it plays: the timeline's time against the picture's.
        QVector<qint64> gaps;
        const QDateTime end(kDay, QTime(10, 4, 30));
        QElapsedTimer watch;
        watch.start();
        while (gaps.size() < 40 && watch.elapsed() < 20000) {
            QTest::qWait(20);
            const QDateTime picture = pictureTime(tile);
            const QDateTime cursor = ui->wgTimeTable->playTime();
            if (picture > end)
                break;
            if (picture.isValid() && cursor.isValid())
                gaps << std::abs(cursor.msecsTo(picture));
        }
        ASSERT_GE(gaps.size(), 10) << "x" << c.times;
        std::sort(gaps.begin(), gaps.end());
        // Most samples within a second; a loaded machine may delay a few
        // ticks. (A tick every 900 ms leaves the cursor 7 s behind at x16,
        // 29 s at x64, on average.)
        EXPECT_LE(gaps.at(gaps.size() / 2), 1000) << "x" << c.times << " median gap; largest " << gaps.last();
        EXPECT_LE(gaps.at(gaps.size() * 3 / 4), 3000) << "x" << c.times;
        EXPECT_EQ(ui->wgTimeTable->timeLabel()->text().right(8), ui->lbTime->text()) << "x" << c.times;
    }
    shot("cursor_at_x64");
}

// The bar's clock and the timeline's cursor say the second the selected
// tile shows as soon as it shows it, at x1 and at x4: they are set with the
// picture, not by a tick that comes later (a tick every 900 ms left them a
// second and more behind, seconds at fast speeds on a busy window).
TEST_F(PlayingWindow, TheBarsClockAndTheCursorFollowTheSelectedTilesPicture)
{
    OCDisplayFrame *shown = openOneChannel(300);
    ASSERT_NE(shown, nullptr);
    IDPWidget *tile = shown->currentWidget();
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitFor([&] { return ui->hsPBSpeed->isEnabled(); }, 5000));
    for (const int index : {8, 10}) {
        SCOPED_TRACE(index);
        shown->gotoTime(QDateTime(kDay, QTime(10, 0, 2)));
        ASSERT_TRUE(waitFor([&] { return pictureTime(tile).isValid() && pictureTime(tile) < QDateTime(kDay, QTime(10, 0, 20)); }, 5000));
        ui->hsPBSpeed->setValue(index);
        int changes = 0, behind = 0;
        QStringList late;
        QDateTime last = pictureTime(tile);
        QElapsedTimer watch;
        watch.start();
        while (changes < 12 && watch.elapsed() < 30000) {
            // Whatever the event loop delivered up to here, then a look.
            QTest::qWait(1);
            const QDateTime now = pictureTime(tile);
            if (!now.isValid() || now == last)
                continue;
            last = now;
            ++changes;
            const QString second = now.toString(QStringLiteral("hh:mm:ss"));
            if (ui->lbTime->text() != second || ui->wgTimeTable->playTime() != now) {
                ++behind;
                late << second + QStringLiteral(" shown, bar ") + ui->lbTime->text() + QStringLiteral(", cursor ")
                            + ui->wgTimeTable->playTime().toString(QStringLiteral("hh:mm:ss"));
            }
        }
        ASSERT_GE(changes, 12);
        EXPECT_EQ(behind, 0) << late.join(QStringLiteral("; ")).toStdString();
    }
    shot("clock_follows_the_picture");
}

// Paused, a step or a seek changes the picture once: the time label shows
// the new picture's second when it comes, not a slow tick later. (The tick
// alone leaves it up to 900 ms behind; each crossing of a second is a draw.)
TEST_F(PlayingWindow, ThePausedTimeLabelFollowsStepsAndSeeks)
{
    OCDisplayFrame *shown = openOneChannel(60);
    ASSERT_NE(shown, nullptr);
    IDPWidget *tile = shown->currentWidget();
    auto *nd = dynamic_cast<NDWidget *>(tile);
    ASSERT_NE(nd, nullptr);
    ASSERT_TRUE(waitFor([&] { return ui->pbPBForwordFrame->isEnabled(); }, 5000));
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(shown->isSelectedSitePaused());

    const auto label = [&] { return ui->lbTime->text(); };
    const auto second = [&] { return pictureTime(tile).toString(QStringLiteral("hh:mm:ss")); };
    // Whether the label caught up with a new picture's second within 300 ms.
    const auto followed = [&](const QString &from) {
        if (!waitFor([&] { return pictureTime(tile).isValid() && second() != from; }, 5000))
            return false;
        QElapsedTimer since;
        since.start();
        while (label() != second() && since.elapsed() < 300)
            QTest::qWait(5);
        return label() == second();
    };
    int crossings = 0, late = 0;
    QStringList lateOnes;
    for (int press = 0; press < 80 && crossings < 6; ++press) {
        const QString before = second();
        const qint64 pictureBefore = nd->picture(0).cacheKey();
        QTest::mouseClick(ui->pbPBForwordFrame, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return nd->picture(0).cacheKey() != pictureBefore; }, 5000)) << press;
        if (second() == before)
            continue;
        ++crossings;
        if (!followed(before)) {
            ++late;
            lateOnes << second() + QStringLiteral(" shown, label ") + label();
        }
    }
    ASSERT_EQ(crossings, 6);
    // A loaded machine may delay one tick.
    EXPECT_LE(late, 1) << lateOnes.join(QStringLiteral("; ")).toStdString();

    // A seek while paused: the label shows the sought second with its picture.
    int lateSeeks = 0;
    for (const QTime at : {QTime(10, 0, 40), QTime(10, 0, 20), QTime(10, 0, 33)}) {
        const QString before = second();
        window->slotIndicatorMoved(0, QDateTime(kDay, at));
        ASSERT_TRUE(waitFor([&] { return pictureTime(tile).time().second() == at.second(); }, 5000))
            << second().toStdString();
        if (!followed(before))
            ++lateSeeks;
    }
    EXPECT_LE(lateSeeks, 1);
    EXPECT_TRUE(shown->isSelectedSitePaused());
}

// A frame step leaves the tile paused: the bar says x0 as the tiles say
// PAUSE, and the next Rewind plays backward at x1 as after the pause button.
TEST_F(PlayingWindow, AfterAFrameStepTheBarSaysPauseAndRewindPlaysBack)
{
    OCDisplayFrame *shown = openOneChannel(60);
    ASSERT_NE(shown, nullptr);
    IDPWidget *tile = shown->currentWidget();
    auto *nd = dynamic_cast<NDWidget *>(tile);
    ASSERT_NE(nd, nullptr);
    ASSERT_TRUE(waitFor([&] { return ui->pbPBForwordFrame->isEnabled() && ui->hsPBSpeed->value() == 8; }, 5000));
    for (QPushButton *step : {ui->pbPBForwordFrame, ui->pbPBBackFrame}) {
        SCOPED_TRACE(step->objectName().toStdString());
        // Playing forward from the recording's first seconds.
        shown->gotoTime(QDateTime(kDay, QTime(10, 0, 20)));
        QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
        if (shown->isSelectedSitePaused())
            QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_FALSE(shown->isSelectedSitePaused());
        ASSERT_TRUE(waitFor([&] { return pictureTime(tile) >= QDateTime(kDay, QTime(10, 0, 22)); }, 10000));

        const qint64 before = nd->picture(0).cacheKey();
        QTest::mouseClick(step, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return nd->picture(0).cacheKey() != before; }, 5000));
        window->slotOneSecTimer();
        EXPECT_TRUE(shown->isSelectedSitePaused());
        EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x0"));
        EXPECT_EQ(ui->hsPBSpeed->value(), 7);
        EXPECT_EQ(ui->pbPBPauseContinue->toolTip(), QStringLiteral("Play"));
        shot(step == ui->pbPBForwordFrame ? "bar_after_step_forward" : "bar_after_step_back");

        // Rewind: backward at x1 from the stepped picture.
        const QDateTime stepped = pictureTime(tile);
        QTest::mouseClick(ui->pbPBRW, Qt::LeftButton);
        EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x-1"));
        int index = -1;
        ASSERT_TRUE(shown->getPlaySpeed(index));
        EXPECT_EQ(index, 6);
        EXPECT_FALSE(shown->isSelectedSitePaused());
        EXPECT_TRUE(waitFor([&] { return pictureTime(tile).isValid() && pictureTime(tile) <= stepped.addSecs(-2); },
                            10000))
            << "stepped to " << stepped.toString().toStdString() << ", now "
            << pictureTime(tile).toString().toStdString();
    }
}

TEST_F(PlayingWindow, TheSpeedSliderIsAShuttleWithAHandleInEverySkin)
{
    OCDisplayFrame *shown = openOneChannel(120);
    ASSERT_NE(shown, nullptr);
    QSlider *slider = ui->hsPBSpeed;
    ASSERT_TRUE(waitFor([&] { return slider->isEnabled() && slider->value() == 8; }, 5000)) << slider->value();

    // A handle to take, of a size a user can see and hit, under every
    // skin's style sheet (as start-up gives the window).
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    const QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 4);
    for (const QString &sheet : names) {
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        window->setStyleSheet(QString::fromUtf8(file.readAll()));
        QApplication::processEvents();
        const QRect handle = handleRect(slider);
        EXPECT_GE(handle.width(), 8) << sheet.toStdString() << ": " << handle.width() << "x" << handle.height();
        EXPECT_GE(handle.height(), 8) << sheet.toStdString();
        saveScreenshot(ui->wgBottomBar, QStringLiteral("speed_slider_") + QFileInfo(sheet).completeBaseName(),
                       QStringLiteral("main"));
    }
    const QRect handle = handleRect(slider);

    // Dragged: every value on the way is a speed command.
    const QPoint grab = handle.center();
    send(slider, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(slider->isSliderDown()) << "the press did not take the handle";
    // Where the handle's middle is at a value.
    const auto over = [&](int value) { return QPoint(handleRect(slider, value).center().x(), grab.y()); };
    int index = 0;
    for (int k = 1; k <= 4; ++k) {
        send(slider, QEvent::MouseMove, over(8 + k), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(slider->value(), 8 + k);
        ASSERT_TRUE(shown->getPlaySpeed(index));
        EXPECT_EQ(index, 8 + k) << "the page plays at the dragged speed";
    }
    saveScreenshot(ui->wgBottomBar, QStringLiteral("speed_slider_dragged"), QStringLiteral("main"));
    // Still held a tick later: the tick does not take the handle back.
    window->slotOneSecTimer();
    EXPECT_EQ(slider->value(), 12);
    send(slider, QEvent::MouseMove, over(5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 5);
    ASSERT_TRUE(shown->getPlaySpeed(index));
    EXPECT_EQ(index, 5);

    // Let go: back to normal play, and the handle still shows.
    send(slider, QEvent::MouseButtonRelease, over(5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(slider->value(), 8);
    ASSERT_TRUE(shown->getPlaySpeed(index));
    EXPECT_EQ(index, 8);
    EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x1"));
    const QRect after = handleRect(slider);
    EXPECT_GE(after.width(), 8);
    EXPECT_LE(after.height(), slider->height() + 16) << "a handle far taller than the slider is cut off";
    saveScreenshot(ui->wgBottomBar, QStringLiteral("speed_slider_released"), QStringLiteral("main"));
}

TEST_F(PlayingWindow, TheRightPasswordAfterAWrongOneOpensTheRecording)
{
    const QString name =
        addFolder(folder(), QDateTime(kDay, QTime(10, 0)), 2, 10, QByteArray("s3cret")).first();
    open();
    list(folder(), 2);
    QLabel *message = window->findChild<QLabel *>(QStringLiteral("lbMsg"));
    ASSERT_NE(message, nullptr);
    ui->pbSSFPassword->setChecked(true);
    for (bool allChannels : {false, true}) {
        SCOPED_TRACE(allChannels ? "all channels" : "one channel");
        window->slotCloseAllCurrentPage();
        // Pictures the closed tiles' sites had already sent are let through
        // first: they must not land on the new tiles.
        QTest::qWait(300);
        message->clear();
        ui->leSSFPassword->setText(QStringLiteral("wrong"));
        openRow(name, allChannels);
        ASSERT_TRUE(waitFor([&] { return message->text().contains(QStringLiteral("File password not matched")); },
                            10000))
            << message->text().toStdString();
        EXPECT_EQ(pictured(page()), 0);

        // The right one, without closing anything first.
        ui->leSSFPassword->setText(QStringLiteral("s3cret"));
        openRow(name, allChannels);
        const int expected = allChannels ? 2 : 1;
        EXPECT_TRUE(waitFor([&] { return pictured(page()) == expected; }, 15000)) << pictured(page());
        EXPECT_EQ(page()->widgetCount(), allChannels ? 4 : 1);
        shot(allChannels ? "password_right_after_wrong_all" : "password_right_after_wrong_one");
    }
}

TEST_F(PlayingWindow, ARecordingAcrossMidnightShowsOnItsDaysWithTheCursor)
{
    const QString name = addFolder(folder(), QDateTime(kDay, QTime(23, 59, 40)), 1, 40).first();
    open();
    showBottomBar();
    list(folder(), 1);
    openRow(name, false);
    OCDisplayFrame *shown = page();
    ASSERT_TRUE(waitFor([&] { return pictured(shown) == 1; }, 15000));
    QDateTime start, end;
    ASSERT_TRUE(waitFor([&] { return ui->timetableView->recordSpan(start, end); }, 5000));
    // The first minute's bar begins with the data, 40 seconds in; the last
    // minute's ends where the last picture's time ends, 20 seconds in (the
    // last at 00:00:19.9, ten a second).
    EXPECT_EQ(start, QDateTime(kDay, QTime(23, 59, 40)));
    EXPECT_EQ(end, QDateTime(kDay.addDays(1), QTime(0, 0, 20)));
    shown->gotoTime(QDateTime(kDay.addDays(1), QTime(0, 0, 10)));
    ASSERT_TRUE(waitFor([&] { return pictured(shown, kDay.addDays(1)) == 1; }, 5000));
    // The strip parks its cursor at its right end once its size settles
    // (a picture before that parks it where the strip's end was then).
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->home().x() > ui->wgTimeTable->width() / 2; }, 5000));
    window->slotOneSecTimer();
    const QWidget *cursor = ui->wgTimeTable->cursorLabel();
    QPoint at(0, 0);
    ASSERT_TRUE(ui->timetableView->timeToX(ui->wgTimeTable->playTime(), at));
    const int x = ui->timetableView->viewport()->mapTo(ui->wgTimeTable, at).x();
    EXPECT_NEAR(cursor->geometry().center().x(), x, 2);
    EXPECT_GT(cursor->x(), 0);
    EXPECT_LT(cursor->x(), ui->wgTimeTable->width() - 20);
    shot("timeline_across_midnight");
}

// With the process in Berlin, whose clocks skip 02:00-02:59 that night, a
// recording from 01:59:00 for three minutes: every minute has its bar, a
// seek lands on the recorded time asked for, the bar's clock and the cursor
// follow the picture across 02:00, and "last record" goes to the last
// picture.
TEST_F(PlayingWindow, ASpringForwardNightPlaysAsRecordedWhateverTheMachinesZone)
{
    testsupport::ProcessTimeZone berlin("Europe/Berlin");
    const QDate day(2024, 3, 31);
    const QString name = addFolder(folder(), recordedTime(day, QTime(1, 59, 0)), 1, 180).first();
    open();
    showBottomBar();
    list(folder(), 1);
    openRow(name, false);
    OCDisplayFrame *shown = page();
    ASSERT_TRUE(waitFor([&] { return pictured(shown, day) == 1; }, 15000));
    IDPWidget *tile = shown->currentWidget();
    ASSERT_NE(tile, nullptr);

    // Bars for 01:59, 02:00 and 02:01, three minutes in all.
    QDateTime start, end;
    ASSERT_TRUE(waitFor([&] { return ui->timetableView->recordSpan(start, end); }, 5000));
    EXPECT_EQ(start, recordedTime(day, QTime(1, 59, 0)));
    // Where the last picture's time ends (the last at 02:01:59.9).
    EXPECT_EQ(end, recordedTime(day, QTime(2, 2, 0)));
    qint64 barMs = 0;
    for (const TIMETABLE_RECORD *r : ui->timetableView->records(false))
        barMs += r->start.msecsTo(r->end);
    EXPECT_EQ(barMs, 180000);
    ASSERT_TRUE(waitFor([&] { return ui->wgTimeTable->home().x() > ui->wgTimeTable->width() / 2; }, 5000));

    // The bar's clock, the strip's time and the cursor show the picture.
    const auto followsThePicture = [&](const char *what) {
        SCOPED_TRACE(what);
        const QDateTime picture = pictureTime(tile);
        ASSERT_TRUE(picture.isValid());
        window->slotOneSecTimer();
        const QDateTime now = pictureTime(tile);
        EXPECT_EQ(ui->lbTime->text(), now.toString(QStringLiteral("hh:mm:ss")));
        EXPECT_EQ(ui->wgTimeTable->playTime(), now);
        QPoint at(0, 0);
        ASSERT_TRUE(ui->timetableView->timeToX(ui->wgTimeTable->playTime(), at));
        const int x = ui->timetableView->viewport()->mapTo(ui->wgTimeTable, at).x();
        EXPECT_NEAR(ui->wgTimeTable->cursorLabel()->geometry().center().x(), x, 2);
    };

    for (const QTime at : {QTime(2, 0, 30), QTime(1, 59, 50), QTime(2, 1, 15)}) {
        SCOPED_TRACE(at.toString().toStdString());
        window->slotIndicatorMoved(0, recordedTime(day, at));
        ASSERT_TRUE(waitFor([&] {
            const QDateTime t = pictureTime(tile);
            return t.isValid() && t.time().hour() == at.hour() && t.time().minute() == at.minute()
                   && t.time().second() == at.second();
        }, 5000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
        QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shown->isSelectedSitePaused(); }, 5000));
        followsThePicture("after a seek");
        QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !shown->isSelectedSitePaused(); }, 5000));
    }

    // Played on across 02:00.
    window->slotIndicatorMoved(0, recordedTime(day, QTime(1, 59, 58)));
    ASSERT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime(tile);
        return t.isValid() && t >= recordedTime(day, QTime(2, 0, 1)) && t < recordedTime(day, QTime(2, 0, 20));
    }, 10000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown->isSelectedSitePaused(); }, 5000));
    followsThePicture("played across 02:00");
    shot("spring_forward_night");
    QTest::mouseClick(ui->pbPBPauseContinue, Qt::LeftButton);

    // "last record": the last picture, 02:01:59, and not the wall clock.
    window->slotGotoLast();
    ASSERT_TRUE(waitFor([&] {
        const QDateTime t = pictureTime(tile);
        return t.isValid() && t.time().hour() == 2 && t.time().minute() == 1 && t.time().second() == 59;
    }, 5000)) << pictureTime(tile).toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ui->cwCalendar->selectedDate(), day);
    window->slotOneSecTimer();
    EXPECT_EQ(ui->lbTime->text(), pictureTime(tile).toString(QStringLiteral("hh:mm:ss")));
}

// A new user after ./run.sh: from "/" in the drive tree, folder by folder
// down to the samples it names, opened and playing.
TEST_F(PlayingWindow, ANewUserReachesTheSamplesFromTheRootOfTheDriveTree)
{
    QProcess where;
    where.start(QStringLiteral(OPLAYER_SOURCE_DIR "/scripts/sample-folder.sh"), QStringList());
    ASSERT_TRUE(where.waitForFinished(10000));
    const QString samples = QString::fromLocal8Bit(where.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(samples.startsWith(home() + QLatin1Char('/'))) << samples.toStdString();
    const QString four = samples + QStringLiteral("/four-channels");
    const QString name = addFolder(four, QDateTime(kDay, QTime(12, 0)), 4, 20).first();
    open();

    QTreeView *tree = ui->trDriveList;
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    ASSERT_NE(model, nullptr);
    QStringList steps = QDir::cleanPath(four).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    steps.prepend(QStringLiteral("/"));
    QModelIndex at = tree->rootIndex();
    for (const QString &step : steps) {
        // The rows the tree shows under the folder reached so far.
        QModelIndex next;
        const bool found = waitFor([&] {
            if (model->canFetchMore(at))
                model->fetchMore(at);
            for (int row = 0; row < model->rowCount(at); ++row) {
                const QModelIndex child = model->index(row, 0, at);
                if (model->fileName(child) == step || (step == QLatin1String("/") && model->filePath(child) == step))
                    next = child;
            }
            return next.isValid();
        }, 10000);
        ASSERT_TRUE(found) << "the tree shows no \"" << step.toStdString() << "\" on the way to "
                           << four.toStdString();
        tree->expand(next);
        at = next;
    }
    tree->setCurrentIndex(at);
    ASSERT_TRUE(waitFor([&] {
        tree->scrollTo(at);
        const QRect row = tree->visualRect(at);
        return row.isValid() && tree->viewport()->rect().contains(row.center()) && tree->indexAt(row.center()) == at;
    }, 10000));
    shot("samples_in_the_tree");
    const QPoint row = tree->visualRect(at).center();
    send(tree->viewport(), QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton);
    send(tree->viewport(), QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
    send(tree->viewport(), QEvent::MouseButtonDblClick, row, Qt::LeftButton, Qt::LeftButton);
    send(tree->viewport(), QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
    // The tables are built, then the recordings listed.
    ASSERT_TRUE(waitFor([&] { return ui->trFileList->topLevelItemCount() == 4 && ui->pbCreateInxFile->isEnabled(); },
                        30000))
        << ui->trFileList->topLevelItemCount();
    openRow(name, true);
    OCDisplayFrame *shown = page();
    ASSERT_TRUE(waitFor([&] { return pictured(shown) == 4; }, 15000)) << pictured(shown);
    IDPWidget *tile = shown->currentWidget();
    const QDateTime first = pictureTime(tile);
    EXPECT_TRUE(waitFor([&] { return pictureTime(tile) >= first.addSecs(2); }, 10000)) << "not playing";
    shot("samples_playing");
}

} // namespace playing_window_test
