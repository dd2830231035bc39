// Seeks in the real window on a page of channels whose recordings end at
// different times: paused, "last record" with every tile selected and a
// click on the timeline after some channels have ended while the others go
// on; playing, "last record" pressed soon after "first record". A channel
// that ends before the target shows its last picture (paused) or nothing
// (playing), never a picture of the place left; every step leaves a
// screenshot.

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTest>

#include "Configuration.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace seek_past_end_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

constexpr int kChannels = 4;

class SeekPastEnd : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    // Four channels whose pictures start 0.3 s apart, two files of 10 s each
    // 2 s apart, 10 pictures a second; CAM 2 and CAM 4 lose their second
    // file, so they end 12 s before the others.
    void makeFolder(const QDateTime &start)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = kChannels;
        spec.filesPerChannel = 2;
        spec.staggerMs = 300;
        spec.gapSeconds = 2;
        spec.base.startDate = start.date();
        spec.base.startTime = start.time();
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = 10000;
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
        const int firstFileTime = start.time().hour() * 10000 + start.time().minute() * 100 + start.time().second();
        for (int i = 0; i < m_folder.manifest.files.size(); ++i) {
            const recgen::FileInfo &file = m_folder.manifest.files[i];
            const bool dropped = (file.channel == 1 || file.channel == 3) && file.startTime != firstFileTime;
            if (dropped) {
                ASSERT_TRUE(QFile::remove(file.path) && QFile::remove(file.ttxPath)) << file.path.toStdString();
                m_dropped.insert(i);
            }
        }
    }

    void openAndPause()
    {
        ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
        const int files = m_folder.manifest.files.size() - m_dropped.size();
        ASSERT_TRUE(waitFor([&] { return rowCount() == files && listingDone(); }, 60000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
        ASSERT_TRUE(waitFor([&] {
            const QList<IDPWidget *> tiles = page()->widgets();
            if (tiles.size() != kChannels)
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

    // The second of the channel's picture a paused seek to `t` shows: its
    // first at or after `t`, else its last (whole seconds, as tiles say).
    QDateTime nearestPicture(int channel, const QDateTime &t) const
    {
        QDateTime first, last;
        for (const recgen::UnitInfo &u : m_folder.manifest.units) {
            if (!u.video || u.channel != channel || m_dropped.contains(u.fileIndex))
                continue;
            const QDateTime at(QDate(u.date / 10000, u.date / 100 % 100, u.date % 100),
                               QTime(u.time / 10000, u.time / 100 % 100, u.time % 100, u.millisecond));
            if (at >= t && (!first.isValid() || at < first))
                first = at;
            if (!last.isValid() || at > last)
                last = at;
        }
        const QDateTime chosen = first.isValid() ? first : last;
        return chosen.isValid() ? chosen.addMSecs(-chosen.time().msec()) : chosen;
    }

    // What is wrong on the paused page after a seek to `t` (not-a-time: to
    // a time after every picture of CAM 2 and CAM 4; only theirs are
    // checked): a tile on its blank logo or a flat area, not paused, or not
    // at the second of its channel's picture.
    QStringList wrongTiles(const QDateTime &t) const
    {
        QStringList wrong;
        for (IDPWidget *tile : page()->widgets()) {
            const int channel = tile->getChannel(0);
            if (!showsAPicture(tile))
                wrong << QStringLiteral("CAM %1 shows no picture").arg(channel + 1);
            if (tile->getBottomText(0) != QStringLiteral("PAUSE"))
                wrong << QStringLiteral("CAM %1 reads %2").arg(channel + 1).arg(tile->getBottomText(0));
            const bool shortChannel = channel == 1 || channel == 3;
            if (!t.isValid() && !shortChannel)
                continue;
            const QDateTime expected = nearestPicture(channel, t.isValid() ? t : QDate(9999, 1, 1).startOfDay());
            if (timeOf(tile) != expected)
                wrong << QStringLiteral("CAM %1 at %2, not %3")
                             .arg(channel + 1)
                             .arg(timeOf(tile).toString(QStringLiteral("hh:mm:ss")),
                                  expected.toString(QStringLiteral("hh:mm:ss")));
        }
        return wrong;
    }

    // What is wrong on the playing page after "last record" to `target`: a
    // tile on a picture from before the target that is not its channel's
    // last (the place it was at before the press), a picture unlike
    // ffmpeg's decode of its unit, and the bar's clock or the timeline's
    // cursor before the target. A tile on its blank logo is right: a playing
    // channel that has ended shows nothing of the place sought.
    QStringList wrongAfterLastRecord(const QDateTime &target)
    {
        QStringList wrong;
        QList<IDPWidget *> pictured;
        for (IDPWidget *tile : page()->widgets()) {
            const int channel = tile->getChannel(0);
            if (!showsAPicture(tile))
                continue;
            const QDateTime at = timeOf(tile);
            const QDateTime last = nearestPicture(channel, QDate(9999, 1, 1).startOfDay());
            if (at < target && at != last)
                wrong << QStringLiteral("CAM %1 at %2, before %3 and not its last picture (%4)")
                             .arg(channel + 1)
                             .arg(at.toString(QStringLiteral("hh:mm:ss")), target.toString(QStringLiteral("hh:mm:ss")),
                                  last.toString(QStringLiteral("hh:mm:ss")));
            pictured << tile;
        }
        if (wrong.isEmpty())
            wrong << picturesAgainstFfmpeg(pictured, m_folder);
        const QTime clock = QTime::fromString(ui()->lbTime->text(), QStringLiteral("hh:mm:ss"));
        if (!clock.isValid() || clock < target.time())
            wrong << QStringLiteral("the clock reads %1").arg(ui()->lbTime->text());
        const QDateTime cursor = ui()->wgTimeTable->playTime();
        if (cursor < target)
            wrong << QStringLiteral("the cursor stands at %1").arg(cursor.toString(QStringLiteral("hh:mm:ss")));
        return wrong;
    }

    void expectEveryTile(const QDateTime &t, const QString &step)
    {
        QStringList wrong;
        EXPECT_TRUE(waitFor([&] { return (wrong = wrongTiles(t)).isEmpty(); }, 10000))
            << step.toStdString() << ":\n" << wrong.join(QLatin1Char('\n')).toStdString();
        screenshot(step);
    }

    GeneratedFolder m_folder;
    QSet<int> m_dropped;
};

} // namespace

// Paused on a 2x2 page of one recording, "last record" and a click
// after CAM 2 and CAM 4 have ended show a picture on every tile: the ended
// channels their last one (seen failing: they stayed on the blank logo with
// "No Data"). Then playing, "last record" leaves no tile on a picture from
// before it.
TEST_F(SeekPastEnd, AChannelThatHasEndedShowsNothingOfThePlaceLeft)
{
    const QDateTime t0(QDate(2024, 3, 15), QTime(9, 0, 0));
    ASSERT_NO_FATAL_FAILURE(makeFolder(t0));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("seek_past_end")));
    ASSERT_NO_FATAL_FAILURE(openAndPause());
    screenshot(QStringLiteral("01_paused"));

    QTest::mouseClick(ui()->pbPBLast, Qt::LeftButton);
    expectEveryTile(QDateTime(), QStringLiteral("02_last_record"));

    ASSERT_NO_FATAL_FAILURE(clickTimeline(t0.addSecs(16)));
    expectEveryTile(t0.addSecs(16), QStringLiteral("03_clicked_after_two_channels_ended"));

    ASSERT_NO_FATAL_FAILURE(clickTimeline(t0.addSecs(5)));
    expectEveryTile(t0.addSecs(5), QStringLiteral("04_clicked_into_the_first_files"));

    // Playing: "first record", and "last record" with CAM 2 selected a
    // moment later. CAM 2 and CAM 4 end long before the last record (seen
    // failing: they kept the pictures of the first seconds, and the clock
    // and the cursor stood there with the selected CAM 2).
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page()->isSelectedSitePaused(); }, 5000));
    QTest::mouseClick(ui()->pbPBFirst, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        const QDateTime at = timeOf(selectedTile());
        return at.isValid() && at >= t0.addSecs(1) && at < t0.addSecs(5);
    }, 15000)) << timeOf(selectedTile()).toString(Qt::ISODate).toStdString();
    // CAM 2 selected: the clock and the cursor follow its tile.
    IDPWidget *cam2 = nullptr;
    for (IDPWidget *tile : page()->widgets())
        if (tile->getChannel(0) == 1)
            cam2 = tile;
    ASSERT_NE(cam2, nullptr);
    auto *cam2Widget = dynamic_cast<QWidget *>(cam2);
    ASSERT_NE(cam2Widget, nullptr);
    QTest::mouseClick(cam2Widget, Qt::LeftButton, {}, cam2Widget->rect().center());
    ASSERT_TRUE(waitFor([&] { return selectedTile() == cam2 && page()->currentWidget() == cam2; }, 5000));
    QTest::qWait(500);
    QTest::mouseClick(ui()->pbPBLast, Qt::LeftButton);
    QDateTime target;
    ASSERT_TRUE(page()->getLastRecordTime(target) && target.isValid());
    QStringList wrong;
    // Settled: every channel has come to its end, and what it shows then
    // stays.
    EXPECT_TRUE(waitFor([&] { return (wrong = wrongAfterLastRecord(target)).isEmpty(); }, 10000))
        << wrong.join(QLatin1Char('\n')).toStdString();
    screenshot(QStringLiteral("05_last_record_while_playing"));
    closeThroughDialog();
}

} // namespace seek_past_end_acceptance_test
