// What the bar and the timeline say in the real window, as a user reads
// them: the speed after a frame step and the Rewind that follows, the
// timeline after the shown tab is closed. Every step leaves a screenshot.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include "Configuration.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace labels_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 30, 0));

class Labels : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    // `channels` channels of one file of `seconds` from `start` in `name`.
    GeneratedFolder makeFolder(const QString &name, const QDateTime &start, int channels, int seconds)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = channels;
        spec.filesPerChannel = 1;
        spec.ttxVersion = -1;
        spec.base.startDate = start.date();
        spec.base.startTime = start.time();
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = seconds * 1000;
        GeneratedFolder out;
        out.path = m_work.path() + QLatin1Char('/') + name;
        QString error;
        EXPECT_TRUE(recgen::writeFolder(out.path, spec, out.manifest, &error)) << error.toStdString();
        return out;
    }

    // Lists the folder and opens all its channels; waits for their pictures.
    void openAll(const GeneratedFolder &folder, int channels)
    {
        ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
        ASSERT_TRUE(waitFor([&] { return rowCount() == channels && listingDone(); }, 30000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.front().path, true));
        ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
        ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    }

    void showBottomBar()
    {
        if (!window()->slotBottomBarVisible())
            QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
        ASSERT_TRUE(waitFor(
            [&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); }, 10000));
    }

    // What the bar says once its tick has come.
    QString speedLabel() const { return ui()->labelSpeed->text(); }
};

} // namespace

TEST_F(Labels, AFrameStepThenRewindPlaysBack)
{
    const GeneratedFolder folder = makeFolder(QStringLiteral("rec"), kStart, 4, 40);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("labels_step")));
    ASSERT_NO_FATAL_FAILURE(openAll(folder, 4));
    ASSERT_NO_FATAL_FAILURE(showBottomBar());
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= kStart.addSecs(5); }, 20000));

    for (QPushButton *step : {ui()->pbPBForwordFrame, ui()->pbPBBackFrame}) {
        const bool forward = step == ui()->pbPBForwordFrame;
        SCOPED_TRACE(forward ? "forward step" : "back step");
        // Playing at x1.
        if (page()->isSelectedSitePaused() || speedLabel() != QStringLiteral("x1")) {
            if (!page()->isSelectedSitePaused())
                QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
            QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return speedLabel() == QStringLiteral("x1"); }, 5000)) << speedLabel().toStdString();
        const QDateTime playing = pictureTime();
        ASSERT_TRUE(waitFor([&] { return pictureTime() >= playing.addSecs(2); }, 15000));

        // A step moves the page on by one picture of the channel furthest
        // behind; a tile further ahead may keep its picture. Compared is the
        // picture each tile paints, which the step goes on from: a tile may
        // hold a newer one its tick has not taken yet, which the step then
        // shows as its own.
        const QList<IDPWidget *> tiles = page()->widgets();
        QRect area;
        QList<QImage> before;
        for (IDPWidget *tile : tiles)
            before << shownPicture(tile, &area);
        QTest::mouseClick(step, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < tiles.size(); ++i)
                if (shownPicture(tiles[i], &area) != before[i])
                    return true;
            return false;
        }, 10000));
        // The tiles say PAUSE; the bar says so too once its tick has come.
        EXPECT_TRUE(waitFor([&] { return selectedTile()->getBottomText(0) == QStringLiteral("PAUSE"); }, 5000))
            << selectedTile()->getBottomText(0).toStdString();
        QTest::qWait(1200);
        EXPECT_EQ(speedLabel(), QStringLiteral("x0"));
        EXPECT_EQ(ui()->hsPBSpeed->value(), 7);
        screenshot(forward ? QStringLiteral("01_after_a_step_forward") : QStringLiteral("03_after_a_step_back"));

        const QDateTime stepped = pictureTime();
        QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
        EXPECT_EQ(speedLabel(), QStringLiteral("x-1"));
        EXPECT_TRUE(waitFor([&] { return pictureTime().isValid() && pictureTime() <= stepped.addSecs(-2); }, 15000))
            << "stepped to " << stepped.toString(Qt::ISODate).toStdString() << ", now "
            << pictureTime().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(selectedTile()->getBottomText(0), QStringLiteral("PLAY"));
        screenshot(forward ? QStringLiteral("02_rewind_after_a_step_forward")
                           : QStringLiteral("04_rewind_after_a_step_back"));
    }
}

TEST_F(Labels, ClosingTheShownTabTheTimelineShowsThePageLeft)
{
    const QDateTime otherStart(QDate(2024, 3, 18), QTime(17, 5, 0));
    const GeneratedFolder first = makeFolder(QStringLiteral("a"), kStart, 4, 30);
    const GeneratedFolder second = makeFolder(QStringLiteral("b"), otherStart, 16, 30);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("labels_tab_close")));
    ASSERT_NO_FATAL_FAILURE(showBottomBar());
    ASSERT_NO_FATAL_FAILURE(openAll(first, 4));
    OCDisplayFrame *left = page();
    QDateTime spanStart, spanEnd;
    ASSERT_TRUE(waitFor([&] { return ui()->timetableView->recordSpan(spanStart, spanEnd) && spanStart.date() == kStart.date(); }, 10000));

    QTest::mouseClick(ui()->pbTabAdd, Qt::LeftButton);
    ASSERT_EQ(ui()->tabbar->count(), 2);
    ASSERT_NO_FATAL_FAILURE(openAll(second, 16));
    ASSERT_TRUE(waitFor([&] { return ui()->timetableView->recordSpan(spanStart, spanEnd) && spanStart.date() == otherStart.date(); }, 10000));
    screenshot(QStringLiteral("01_second_tab"));

    // The shown tab's close button.
    QTabBar *strip = ui()->tabbar->tabBar();
    QWidget *close = strip->tabButton(1, QTabBar::RightSide);
    if (!close)
        close = strip->tabButton(1, QTabBar::LeftSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    ASSERT_TRUE(waitFor([&] { return ui()->tabbar->count() == 1; }, 10000));
    ASSERT_EQ(page(), left);
    // The timeline shows the page left: its day and its minutes, the cursor
    // on the scale at its picture's time.
    EXPECT_TRUE(waitFor([&] { return ui()->timetableView->recordSpan(spanStart, spanEnd) && spanStart.date() == kStart.date(); }, 5000))
        << spanStart.toString(Qt::ISODate).toStdString();
    EXPECT_LE(spanStart, kStart);
    EXPECT_GE(spanEnd, kStart.addSecs(29));
    EXPECT_TRUE(waitFor([&] { return ui()->wgTimeTable->playTime().date() == kStart.date(); }, 5000));
    QPoint at(0, 0);
    EXPECT_TRUE(waitFor([&] { return ui()->timetableView->timeToX(ui()->wgTimeTable->playTime(), at); }, 5000))
        << "the cursor's time " << ui()->wgTimeTable->playTime().toString(Qt::ISODate).toStdString()
        << " is off the scale";
    const QLabel *cursor = ui()->wgTimeTable->cursorLabel();
    EXPECT_GT(cursor->x(), 0) << "the cursor sits at the strip's left edge";
    screenshot(QStringLiteral("02_after_closing_the_shown_tab"));
}

TEST_F(Labels, TheBarsClockAndTheCursorKeepUpWithThePictureAtX1AndX4)
{
    const GeneratedFolder folder = makeFolder(QStringLiteral("rec"), kStart, 4, 120);
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("labels_follow")));
    ASSERT_NO_FATAL_FAILURE(showBottomBar());
    ASSERT_NO_FATAL_FAILURE(openAll(folder, 4));
    // Zoomed in, as a user looks at a few seconds: the cursor must stay in view.
    ui()->timetableView->zoomAt(16, QPoint(0, 40), false);
    for (const int times : {1, 4}) {
        SCOPED_TRACE(times);
        while (speedLabel() != QStringLiteral("x%1").arg(times) && ui()->pbPBFW->isEnabled()) {
            const QString before = speedLabel();
            QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
            ASSERT_NE(speedLabel(), before);
        }
        IDPWidget *tile = selectedTile();
        ASSERT_NE(tile, nullptr);
        int changes = 0, behind = 0, outOfView = 0;
        QStringList late;
        QDateTime last = pictureTime();
        QElapsedTimer watch;
        watch.start();
        while (changes < 16 && watch.elapsed() < 60000) {
            QTest::qWait(1);
            const QDateTime now = pictureTime();
            if (!now.isValid() || now == last)
                continue;
            last = now;
            ++changes;
            // The tile's own label, the bar's clock and the cursor's time.
            const QString second = now.toString(QStringLiteral("hh:mm:ss"));
            const QString tileLabel = tile->getBottomText(4);
            if (ui()->lbTime->text() != second || ui()->wgTimeTable->playTime() != now
                || !tileLabel.contains(second)) {
                ++behind;
                late << QStringLiteral("%1 shown (tile says %2), bar %3, cursor %4")
                            .arg(second, tileLabel, ui()->lbTime->text(),
                                 ui()->wgTimeTable->playTime().toString(QStringLiteral("hh:mm:ss")));
            }
            outOfView += ui()->timetableView->isInView(now) ? 0 : 1;
            if (changes == 8)
                screenshot(QStringLiteral("0%1_playing_at_x%2").arg(times == 1 ? 1 : 2).arg(times));
        }
        ASSERT_GE(changes, 16);
        EXPECT_EQ(behind, 0) << late.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(outOfView, 0) << "the cursor left the visible scale";
    }
}

} // namespace labels_acceptance_test
