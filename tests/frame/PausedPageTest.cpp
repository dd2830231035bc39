// A paused page over a real file site: its tiles keep their pictures and read
// "PAUSE" when the page is shown again, after a seek, when the recording is
// opened again, and when two tiles swap cells.

#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "RecGen.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace paused_page_test {

using namespace std::chrono_literals;

namespace {

// A page whose drops count as its own tile drags (QDrag's source is known
// only to a drag run by Qt itself).
class SwapPage : public OCDisplayFrame
{
public:
    bool internal = false;

protected:
    QObject *dropSource(const QDropEvent *event) const override
    {
        return internal ? const_cast<SwapPage *>(this) : OCDisplayFrame::dropSource(event);
    }
    void startWidgetDrag(QMouseEvent *) override {}
};

// Four channels of 10 s, one key frame a second, opened into a 2x2 page and
// paused on pictures.
class PausedPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        recgen::FolderSpec spec;
        spec.channels = 4;
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = 10000;
        QString error;
        folder = dir.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
        page.reset(new SwapPage);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(640, 480);
        page->show();
        open();
        ASSERT_EQ(page->widgets().size(), 4);
        ASSERT_TRUE(testsupport::waitFor([&] { return allPictured(); }, 20s)) << "not every tile got a picture";
        page->pauseSelected();
        ASSERT_TRUE(page->isSelectedSitePaused());
        // Pictures already on their way land first.
        settle();
        for (IDPWidget *tile : page->widgets())
            ASSERT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
    }
    void TearDown() override
    {
        if (page)
            page->close();
    }

    // As the window opens a listed recording: at its start.
    void open(const QDateTime &at = QDateTime())
    {
        page->openFileCameras(1, QPoint(-1, -1), folder, at, 4, QString(), QString());
    }
    bool allPictured() const
    {
        for (IDPWidget *tile : page->widgets())
            if (tile->getBottomText(5).isEmpty())
                return false;
        return true;
    }
    // A few render ticks.
    static void settle() { testsupport::waitFor([] { return false; }, 400ms); }

    // Distinct colours in the middle of a page rectangle: the generated test
    // picture has many, the blank logo a handful.
    static int coloursIn(const QImage &shot, const QRect &r)
    {
        QSet<QRgb> colours;
        for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; y += 2)
            for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; x += 2)
                colours.insert(shot.pixel(x, y) & 0xf0f0f0);
        return colours.size();
    }

    QImage shoot(const QString &name) const
    {
        const QImage shot = page->grab().toImage();
        const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        const bool gl = qEnvironmentVariableIsSet("OPLAYER_TEST_OPENGL_TILES");
        shot.save(shots + QStringLiteral("/paused_page_") + name + (gl ? QStringLiteral("_gl") : QString())
                  + QStringLiteral(".png"));
        return shot;
    }

    // Every tile shows a decoded picture in its cell and reads "PAUSE".
    void expectPicturedAndPaused(const QString &shotName)
    {
        settle();
        // Over three seconds of render ticks without a new picture, as a
        // paused page goes on being shown.
        for (IDPWidget *tile : page->widgets())
            for (int tick = 0; tick < 310; ++tick)
                tile->tick();
        const QImage shot = shoot(shotName);
        for (IDPWidget *tile : page->widgets()) {
            SCOPED_TRACE(tile->getChannel(0));
            EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
            EXPECT_FALSE(tile->getBottomText(4).isEmpty()) << "no picture time under the picture";
            EXPECT_GT(coloursIn(shot, tile->getTileGeometry()), 20) << "the tile shows no picture";
        }
    }

    QTemporaryDir dir;
    QString folder;
    recgen::Manifest manifest;
    std::unique_ptr<SwapPage> page;
};

} // namespace

TEST_F(PausedPage, KeepsItsPicturesWhenShownAgain)
{
    // As the window hides a page behind another tab and shows it again, and
    // as it maximises one tile and restores it.
    const struct {
        const char *name;
        int spare;  // tile kept while the others are suspended, -1 for none
    } cases[] = {{"tab_switch", -1}, {"maximise_restore", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IDPWidget *spare = c.spare >= 0 ? page->widgets().at(c.spare) : nullptr;
        if (spare)
            spare->animateMaximize(true, page->rect());
        page->suspendOtherWidgets(true, spare);
        settle();
        if (spare)
            spare->animateMaximize(false, QRect());
        page->suspendOtherWidgets(false, spare);
        ASSERT_TRUE(testsupport::waitFor([&] {
            for (IDPWidget *tile : page->widgets())
                if (tile->isMaximized())
                    return false;
            return true;
        }, 5s));
        page->relocateWidgets();
        expectPicturedAndPaused(QString::fromLatin1(c.name));
    }
    // Playing on afterwards still brings new pictures.
    page->resumeSelected();
    EXPECT_EQ(page->widgets().first()->getBottomText(0), QStringLiteral("PLAY"));
}

TEST_F(PausedPage, ShowsTheSoughtPicturesAsPaused)
{
    const recgen::FileInfo &file = manifest.files.front();
    const QDateTime start(QDate(file.startDate / 10000, file.startDate / 100 % 100, file.startDate % 100),
                          QTime(file.startTime / 10000, file.startTime / 100 % 100, file.startTime % 100));
    ASSERT_TRUE(start.isValid());
    const QDateTime target = start.addSecs(6);
    page->gotoTime(target, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (IDPWidget *tile : page->widgets()) {
            int date = 0, time = 0;
            if (!tile->getFrameDateAndTime(date, time, 0) || time != target.time().hour() * 10000
                    + target.time().minute() * 100 + target.time().second())
                return false;
        }
        return true;
    }, 10s)) << "not every tile shows the sought second";
    EXPECT_TRUE(page->isSelectedSitePaused());
    expectPicturedAndPaused(QStringLiteral("sought"));

    // Opening the recording again while paused: its first pictures, paused.
    open(start);
    ASSERT_EQ(page->widgets().size(), 4);
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (IDPWidget *tile : page->widgets()) {
            int date = 0, time = 0;
            if (!tile->getFrameDateAndTime(date, time, 0) || time != file.startTime)
                return false;
        }
        return true;
    }, 10s)) << "not every tile shows the first picture";
    expectPicturedAndPaused(QStringLiteral("opened_again"));
}

TEST_F(PausedPage, TwoSwappedTilesBothShowInTheirNewCells)
{
    OCDisplayLayout *grid = page->layoutModel();
    const auto cellRect = [&](int row, int col) {
        const OCCell *cell = grid->getCell(row, col);
        return QRect(cell->pos, cell->size);
    };
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        if (playing)
            page->resumeSelected();
        IDPWidget *first = grid->widgetInCell(0, 0), *last = grid->widgetInCell(1, 1);
        ASSERT_TRUE(first && last);
        // Drag the first tile onto the last one, as a user does.
        QTest::mousePress(page.get(), Qt::LeftButton, Qt::NoModifier, cellRect(0, 0).center());
        const QString text = page->dragText();
        const QPoint at = cellRect(1, 1).center();
        QMimeData data;
        data.setText(text);
        page->internal = true;
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &drop);
        page->internal = false;
        QTest::mouseRelease(page.get(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(grid->widgetInCell(1, 1), first);
        ASSERT_EQ(grid->widgetInCell(0, 0), last);
        // The slide ends with each tile in its new cell.
        EXPECT_TRUE(testsupport::waitFor([&] {
            return first->getTileGeometry() == cellRect(1, 1) && last->getTileGeometry() == cellRect(0, 0);
        }, 5s)) << "tiles did not reach their cells";
        settle();
        const QImage shot = shoot(playing ? QStringLiteral("swapped_playing") : QStringLiteral("swapped"));
        for (IDPWidget *tile : {first, last}) {
            SCOPED_TRACE(tile->getChannel(0));
            EXPECT_TRUE(dynamic_cast<QWidget *>(tile)->isVisible());
            EXPECT_GT(coloursIn(shot, tile->getTileGeometry()), 20) << "the tile shows no picture";
            if (!playing) {
                EXPECT_EQ(tile->getBottomText(0), QStringLiteral("PAUSE"));
            }
        }
    }
}

} // namespace paused_page_test
