// Seeks in the real window, as a user makes them on a paused page: on a
// page of channels whose pictures start 0.3 s apart (a file's start, the
// recording's start), after pausing with the speed buttons, and clicks in
// the last half second of a file on a zoomed timeline. Every tile must show
// a picture of the sought second; every step leaves a screenshot.

#include <QApplication>
#include <QSet>
#include <QTest>

#include "Configuration.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableGraphicsView.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace seek_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

class SeekAcceptance : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    // Channels of `files` files each `seconds` long, `seconds` + `gap`
    // apart; channel c's pictures start c * stagger ms after its files' whole
    // second. 10 pictures a second, a key frame every `gop` pictures.
    void makeFolder(const QDateTime &start, int channels, int files, int seconds, int gap, int staggerMs,
                    int gop = 10)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = channels;
        spec.filesPerChannel = files;
        spec.staggerMs = staggerMs;
        spec.gapSeconds = gap;
        spec.base.startDate = start.date();
        spec.base.startTime = start.time();
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = gop;
        spec.base.durationMs = seconds * 1000;
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
        m_channels = channels;
    }

    // Lists the folder, opens every channel in one page, shows the bottom
    // bar, and pauses once every tile has a picture.
    void openAndPause(int rows)
    {
        ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
        const int files = m_folder.manifest.files.size();
        ASSERT_TRUE(waitFor([&] { return rowCount() == files && listingDone(); }, 60000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
        ASSERT_TRUE(waitFor([&] {
            const QList<IDPWidget *> tiles = page()->widgets();
            if (tiles.size() != m_channels)
                return false;
            for (IDPWidget *tile : tiles)
                if (!timeOf(tile).isValid())
                    return false;
            return true;
        }, 30000)) << page()->widgets().size();
        ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
        if (!window()->slotBottomBarVisible())
            QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                            10000));
        const auto *tile = dynamic_cast<QWidget *>(page()->widgets().first());
        const int room = window()->width() - ui()->wgLeftBar->geometry().right();
        EXPECT_TRUE(waitFor([&] { return tile->width() * rows * 10 >= room * 6; }, 10000))
            << tile->width() << " of " << room;
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    }

    static QDateTime timeOf(IDPWidget *tile)
    {
        int date = 0, time = 0;
        if (!tile->getFrameDateAndTime(date, time, 0) || date < 19700101)
            return QDateTime();
        return QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                         QTime(time / 10000, time / 100 % 100, time % 100));
    }

    // The second of the channel's first picture at or after `t` (whole
    // seconds as the tiles report them), from what the generator wrote.
    QDateTime firstPictureFrom(int channel, const QDateTime &t) const
    {
        QDateTime best;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != channel)
                continue;
            const QDateTime at(QDate(u.date / 10000, u.date / 100 % 100, u.date % 100),
                               QTime(u.time / 10000, u.time / 100 % 100, u.time % 100, u.millisecond));
            if (at >= t && (!best.isValid() || at < best))
                best = at;
        }
        return best.isValid() ? best.addMSecs(-best.time().msec()) : best;
    }

    // What is wrong on the paused page after a seek to `t`: a tile on its
    // blank logo or a flat area, not paused, or not at the second of its
    // channel's picture at (or first after) `t`.
    QStringList wrongTiles(const QDateTime &t) const
    {
        QStringList wrong;
        for (IDPWidget *tile : page()->widgets()) {
            const int channel = tile->getChannel(0);
            if (!showsAPicture(tile))
                wrong << QStringLiteral("CAM %1 shows no picture").arg(channel + 1);
            if (tile->getBottomText(0) != QStringLiteral("PAUSE"))
                wrong << QStringLiteral("CAM %1 reads %2").arg(channel + 1).arg(tile->getBottomText(0));
            const QDateTime expected = firstPictureFrom(channel, t);
            if (timeOf(tile) != expected)
                wrong << QStringLiteral("CAM %1 at %2, not %3")
                             .arg(channel + 1)
                             .arg(timeOf(tile).toString(QStringLiteral("hh:mm:ss")),
                                  expected.toString(QStringLiteral("hh:mm:ss")));
        }
        return wrong;
    }

    void expectEveryTileAt(const QDateTime &t, const QString &step)
    {
        QStringList wrong;
        // A wrong page does not right itself: a bounded wait, then the list.
        EXPECT_TRUE(waitFor([&] { return (wrong = wrongTiles(t)).isEmpty(); }, 10000))
            << step.toStdString() << ":\n" << wrong.join(QLatin1Char('\n')).toStdString();
        screenshot(step);
    }

    // A user's click on the timeline at `t`, milliseconds included: the
    // column that far between the columns of its second and the next.
    void clickTimelineAt(const QDateTime &t)
    {
        OCTimeTableGraphicsView *view = ui()->timetableView;
        const QDateTime second = t.addMSecs(-t.time().msec());
        // Where the strip stands still: a view still sliding would put the
        // click elsewhere.
        QPoint from(0, 0), to(0, 0), before(-1, -1);
        ASSERT_TRUE(waitFor([&] {
            const QPoint last = from;
            if (!view->timeToX(second, from) || !view->timeToX(second.addSecs(1), to))
                return false;
            const bool still = from == last && from == before;
            before = last;
            QTest::qWait(100);
            return still;
        }, 10000)) << t.toString(Qt::ISODateWithMs).toStdString();
        ASSERT_GE(to.x() - from.x(), 4) << "a second takes too few pixels to click inside it";
        const int x = from.x() + (to.x() - from.x()) * t.time().msec() / 1000;
        ASSERT_LT(x, to.x());
        QPoint at = view->viewport()->mapTo(ui()->wgTimeTable, QPoint(x, 0));
        at.setY(ui()->wgTimeTable->height() - 20);
        QTest::mouseClick(ui()->wgTimeTable, Qt::LeftButton, {}, at);
    }

    GeneratedFolder m_folder;
    int m_channels = 0;
};

} // namespace

// Nine channels whose pictures start 0.3 s apart, two files each with a
// second's hole after the first, on a 3x3 page, paused: a click at the
// second file's start, "first record" and a click into the first file
// show a picture on every tile, each the channel's own at the target or
// first after it (seen failing: the channels starting later stayed on the
// blank logo with "No Data" until Play).
TEST_F(SeekAcceptance, PausedSeeksOnAPageOfStaggeredChannelsShowEveryTile)
{
    const QDateTime t0(QDate(2024, 3, 15), QTime(7, 59, 50));
    ASSERT_NO_FATAL_FAILURE(makeFolder(t0, 9, 2, 19, 1, 300));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("seek_staggered")));
    ASSERT_NO_FATAL_FAILURE(openAndPause(3));
    screenshot(QStringLiteral("01_paused"));

    const QDateTime fileStart = t0.addSecs(20);
    ASSERT_NO_FATAL_FAILURE(clickTimeline(fileStart));
    expectEveryTileAt(fileStart, QStringLiteral("02_clicked_second_file_start"));

    QTest::mouseClick(ui()->pbPBFirst, Qt::LeftButton);
    expectEveryTileAt(t0, QStringLiteral("03_first_record"));

    ASSERT_NO_FATAL_FAILURE(clickTimeline(t0.addSecs(5)));
    expectEveryTileAt(t0.addSecs(5), QStringLiteral("04_clicked_into_the_first_file"));
    closeThroughDialog();
}

// Paused with the speed buttons (RW from x1, FW from x-1), a click on the
// timeline shows every tile at the clicked second. Key frames every 2 s:
// clicks on odd seconds need the pictures after a key frame (seen failing:
// paused from reverse the readers went on reading backward, and the tiles
// showed nothing).
TEST_F(SeekAcceptance, ASeekAfterPausingWithTheSpeedButtonsShowsEveryTile)
{
    const QDateTime t0(QDate(2024, 3, 15), QTime(12, 0, 0));
    ASSERT_NO_FATAL_FAILURE(makeFolder(t0, 4, 1, 20, 0, 300, 20));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("seek_after_speed_pause")));
    ASSERT_NO_FATAL_FAILURE(openAndPause(2));

    // Play on, then RW from x1: x0, paused.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page()->isSelectedSitePaused(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return timeOf(selectedTile()) >= t0.addSecs(6); }, 15000));
    ASSERT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x0"));
    EXPECT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    screenshot(QStringLiteral("01_paused_by_rw"));
    ASSERT_NO_FATAL_FAILURE(clickTimeline(t0.addSecs(3)));
    expectEveryTileAt(t0.addSecs(3), QStringLiteral("02_clicked_after_rw"));

    // Reverse at x-1, then FW: x0, paused.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page()->isSelectedSitePaused(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return timeOf(selectedTile()) >= t0.addSecs(10); }, 15000));
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    ASSERT_EQ(ui()->labelSpeed->text(), QStringLiteral("x-1"));
    const QDateTime turned = timeOf(selectedTile());
    EXPECT_TRUE(waitFor([&] { return timeOf(selectedTile()) < turned; }, 15000)) << "reverse play did not run back";
    screenshot(QStringLiteral("03_reverse"));
    QTest::mouseClick(ui()->pbPBFW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x0"));
    EXPECT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    for (int second : {5, 3}) {
        ASSERT_NO_FATAL_FAILURE(clickTimeline(t0.addSecs(second)));
        expectEveryTileAt(t0.addSecs(second), QStringLiteral("04_clicked_after_fw_from_reverse_%1").arg(second));
    }
    closeThroughDialog();
}

// Files of 17 s with 5 s holes, the timeline zoomed in so that a second
// takes many pixels, paused: clicks in the last half second of a file show
// that second of the file, not the next file's start.
TEST_F(SeekAcceptance, AClickInTheLastHalfSecondOfAFileStaysInThatFile)
{
    const QDateTime t0(QDate(2024, 3, 15), QTime(10, 0, 0));
    ASSERT_NO_FATAL_FAILURE(makeFolder(t0, 4, 3, 17, 5, 0));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("seek_last_half_second")));
    ASSERT_NO_FATAL_FAILURE(openAndPause(2));
    // Zoomed in as far as a user's double-clicks take it: the first 70 s in view.
    ui()->timetableView->showRange(t0, t0.addSecs(70), false);
    QPoint a(0, 0), b(0, 0);
    ASSERT_TRUE(waitFor([&] {
        return ui()->timetableView->timeToX(t0.addSecs(16), a) && ui()->timetableView->timeToX(t0.addSecs(17), b)
               && b.x() - a.x() >= 8;
    }, 5000)) << "a second takes " << b.x() - a.x() << " pixels";
    std::printf("the timeline shows %d pixels a second\n", b.x() - a.x());
    screenshot(QStringLiteral("01_zoomed"));

    struct Click {
        int second;
        int millisecond;
    } clicks[] = {{16, 500}, {16, 900}, {38, 900}, {15, 0}, {38, 500}};
    for (const Click &c : clicks) {
        const QDateTime t = t0.addSecs(c.second).addMSecs(c.millisecond);
        SCOPED_TRACE(t.toString(Qt::ISODateWithMs).toStdString());
        ASSERT_NO_FATAL_FAILURE(clickTimelineAt(t));
        expectEveryTileAt(t0.addSecs(c.second),
                          QStringLiteral("02_clicked_%1_%2").arg(c.second).arg(c.millisecond, 3, 10, QLatin1Char('0')));
    }
    closeThroughDialog();
}

} // namespace seek_acceptance_test
