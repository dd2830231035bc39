// Moving around a paused 2x2 page in the real window, as a user does: a
// forward step after reverse play, pause and a seek; seeks into the last
// second of a file; a tab switch and back; a tile dragged onto another; a
// protected recording opened with a wrong and then the right password.
// Every step leaves a screenshot.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "Configuration.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "OCTimeTableGraphicsView.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace page_work_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 30, 0));
constexpr int kFileSeconds = 10;

class PageWork : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    // Four channels, each two files of 10 s with a key frame every second.
    void makeFolders()
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 4;
        spec.filesPerChannel = 2;
        spec.ttxVersion = -1;
        spec.base.startDate = kStart.date();
        spec.base.startTime = kStart.time();
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = kFileSeconds * 1000;
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();

        recgen::FolderSpec locked = spec;
        locked.channels = 1;
        locked.filesPerChannel = 1;
        locked.base.password = QByteArray("s3cret");
        m_locked.path = m_work.path() + QStringLiteral("/locked");
        ASSERT_TRUE(recgen::writeFolder(m_locked.path, locked, m_locked.manifest, &error)) << error.toStdString();
    }

    static QDateTime timeOf(IDPWidget *tile)
    {
        int date = 0, time = 0;
        if (!tile->getFrameDateAndTime(date, time, 0) || date < 19700101)
            return QDateTime();
        return QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                         QTime(time / 10000, time / 100 % 100, time % 100));
    }

    bool everyTileAt(const QDateTime &second) const
    {
        const QList<IDPWidget *> tiles = page()->widgets();
        if (tiles.size() != 4)
            return false;
        for (IDPWidget *tile : tiles)
            if (timeOf(tile) != second)
                return false;
        return true;
    }

    // Every tile paints a decoded picture, not its blank logo nor a flat
    // area, and reads "PAUSE"; returns what is wrong. A colour count cannot
    // tell the logo from a picture: the logo has more colours than the
    // generator's striped pictures.
    QStringList pausedPictures() const
    {
        QStringList wrong;
        for (IDPWidget *tile : page()->widgets()) {
            if (!showsAPicture(tile))
                wrong << QStringLiteral("channel %1 shows no picture").arg(tile->getChannel(0));
            if (tile->getBottomText(0) != QStringLiteral("PAUSE"))
                wrong << QStringLiteral("channel %1 reads %2").arg(tile->getChannel(0)).arg(tile->getBottomText(0));
        }
        return wrong;
    }

    QPoint cellCentre(int row, int col) const
    {
        const OCCell *cell = page()->layoutModel()->getCell(row, col);
        return QRect(cell->pos, cell->size).center();
    }

    // A mouse event as the display sends it, at a point of the page.
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(page()->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(page(), &event);
    }

    QString lineMessage() const
    {
        auto *message = window()->findChild<QLabel *>(QStringLiteral("lbMsg"));
        return message ? message->text() : QString();
    }

    GeneratedFolder m_folder, m_locked;
};

} // namespace

TEST_F(PageWork, StepSeekTabSwitchDragSwapAndPasswordOnAPausedPage)
{
    ASSERT_NO_FATAL_FAILURE(makeFolders());
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("page_work")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 8 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
    ASSERT_TRUE(waitFor([&] {
        const QList<IDPWidget *> tiles = page()->widgets();
        if (tiles.size() != 4)
            return false;
        for (IDPWidget *tile : tiles)
            if (!timeOf(tile).isValid())
                return false;
        return true;
    }, 20000));
    ASSERT_TRUE(waitFor([&] { return page()->getSelectedSiteKind() == 2 && ui()->pbPBFW->isEnabled(); }, 15000));
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); },
                        10000));
    screenshot(QStringLiteral("01_opened"));

    // ---- Paused, another tab and back: the page shows its pictures as it
    // left them.
    QDateTime t0;
    ASSERT_TRUE(waitFor([&] { return (t0 = pictureTime()).isValid() && t0 >= kStart.addSecs(2); }, 15000));
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    OCDisplayFrame *paused = page();
    window()->slotCreateDisplay();
    ASSERT_EQ(ui()->tabbar->count(), 2);
    ASSERT_NE(page(), paused);
    screenshot(QStringLiteral("02_other_tab"));
    QTest::mouseClick(ui()->tabbar->tabBar(), Qt::LeftButton, {}, ui()->tabbar->tabBar()->tabRect(0).center());
    ASSERT_EQ(page(), paused);
    {
        QStringList wrong;
        EXPECT_TRUE(waitFor([&] { return (wrong = pausedPictures()).isEmpty(); }, 5000))
            << wrong.join(QLatin1Char('\n')).toStdString();
    }
    screenshot(QStringLiteral("03_back_to_the_paused_tab"));

    // ---- CAM 01 dragged onto CAM 04: both show at once in their new cells.
    OCDisplayLayout *grid = page()->layoutModel();
    IDPWidget *first = grid->widgetInCell(0, 0), *last = grid->widgetInCell(1, 1);
    ASSERT_TRUE(first && last);
    const QPoint from = cellCentre(0, 0), to = cellCentre(1, 1);
    // The drag runs its own loop: the pointer moves on and lets go from inside it.
    QTimer::singleShot(200, [&] { sendMouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton); });
    QTimer::singleShot(400, [&] { sendMouse(QEvent::MouseMove, to, Qt::LeftButton); });
    QTimer::singleShot(700, [&] { sendMouse(QEvent::MouseMove, to + QPoint(2, 2), Qt::LeftButton); });
    QTimer::singleShot(1000, [&] { sendMouse(QEvent::MouseButtonRelease, to + QPoint(2, 2), Qt::NoButton); });
    sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 4, 0), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return grid->widgetInCell(1, 1) == first && grid->widgetInCell(0, 0) == last; }, 5000))
        << "the tiles did not swap";
    const auto atCell = [&](IDPWidget *tile, int row, int col) {
        const OCCell *cell = grid->getCell(row, col);
        return tile->getTileGeometry() == QRect(cell->pos, cell->size) && dynamic_cast<QWidget *>(tile)->isVisible();
    };
    EXPECT_TRUE(waitFor([&] { return atCell(first, 1, 1) && atCell(last, 0, 0); }, 5000))
        << "both tiles are not in their new cells";
    {
        QStringList wrong;
        EXPECT_TRUE(waitFor([&] { return (wrong = pausedPictures()).isEmpty(); }, 5000))
            << wrong.join(QLatin1Char('\n')).toStdString();
    }
    screenshot(QStringLiteral("04_swapped"));

    // ---- Reverse, pause, a seek, then forward steps: each shows the next
    // picture, never an earlier one.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page()->isSelectedSitePaused(); }, 5000));
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= t0.addSecs(2); }, 15000));
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    QTest::mouseClick(ui()->pbPBRW, Qt::LeftButton);
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x-1"));
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page()->isSelectedSitePaused(); }, 5000));
    const QDateTime sought = kStart.addSecs(5);
    // A click in the middle of a second, clear of any rounding at its edges.
    ASSERT_NO_FATAL_FAILURE(clickTimeline(sought.addMSecs(500)));
    IDPWidget *selected = selectedTile();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(waitFor([&] { return timeOf(selected) == sought; }, 10000))
        << timeOf(selected).toString(Qt::ISODate).toStdString();
    QImage before = tilePicture(selected);
    QDateTime previous = timeOf(selected);
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(ui()->pbPBForwordFrame, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return tilePicture(selected) != before; }, 10000)) << "the press showed no new picture";
        const QDateTime now = timeOf(selected);
        EXPECT_GE(now, previous) << "stepped back to " << now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(now, sought) << "stepped to " << now.toString(Qt::ISODate).toStdString();
        before = tilePicture(selected);
        previous = now;
    }
    EXPECT_TRUE(page()->isSelectedSitePaused());
    screenshot(QStringLiteral("05_stepped_after_reverse"));

    // ---- Seeks into the last second of each file land in that second.
    for (int file : {0, 1}) {
        SCOPED_TRACE(file);
        const QDateTime last = kStart.addSecs(kFileSeconds * (file + 1) - 1);
        ASSERT_NO_FATAL_FAILURE(clickTimeline(last.addMSecs(500)));
        EXPECT_TRUE(waitFor([&] { return everyTileAt(last); }, 10000))
            << "the selected tile shows " << timeOf(selectedTile()).toString(Qt::ISODate).toStdString();
        QStringList wrong;
        EXPECT_TRUE(waitFor([&] { return (wrong = pausedPictures()).isEmpty(); }, 5000))
            << wrong.join(QLatin1Char('\n')).toStdString();
        screenshot(QStringLiteral("06_last_second_of_file_%1").arg(file + 1));
    }

    // ---- A protected recording: a wrong password, then the right one opens it.
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_locked.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    ui()->pbSSFPassword->setChecked(true);
    ui()->leSSFPassword->setText(QStringLiteral("wrong"));
    ASSERT_NO_FATAL_FAILURE(openRow(m_locked.manifest.files.front().path, false));
    EXPECT_TRUE(waitFor([&] { return lineMessage().contains(QStringLiteral("File password not matched")); }, 10000))
        << lineMessage().toStdString();
    screenshot(QStringLiteral("07_wrong_password"));
    ui()->leSSFPassword->setText(QStringLiteral("s3cret"));
    ASSERT_NO_FATAL_FAILURE(openRow(m_locked.manifest.files.front().path, false));
    EXPECT_TRUE(waitFor([&] {
        const QList<IDPWidget *> tiles = page()->widgets();
        return tiles.size() == 1 && timeOf(tiles.first()).isValid();
    }, 15000)) << "the right password opened nothing";
    // The timeline shows the recording's day with the recording in view, as
    // after any open.
    {
        QDateTime first, last;
        QPoint inView;
        EXPECT_TRUE(waitFor([&] {
            return ui()->timetableView->recordSpan(first, last) && first <= kStart && kStart < last
                   && ui()->timetableView->timeToX(kStart.addSecs(kFileSeconds / 2), inView);
        }, 10000)) << "the timeline shows " << first.toString(Qt::ISODate).toStdString() << " - "
                   << last.toString(Qt::ISODate).toStdString();
    }
    screenshot(QStringLiteral("08_right_password"));
    closeThroughDialog();
}

} // namespace page_work_test
