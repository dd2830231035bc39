// The bars' buttons on tiles of every width where they show: each button
// whole inside the tile with its picture whole inside the button, in the
// skins' sheets as the program sets them.

#include "Configuration.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"
#include "TestSupport.h"
#include "TileTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace tile_bar_fit_test {

using namespace tiletest;

namespace {

// The tests change the global configuration, which outlives a single test, so the fixture puts it
// back.
class TileBarFit : public TileTest
{
protected:
    // Runs after a failed ASSERT as well, so a sheet or icon size set halfway through the loops
    // does not reach the next test.
    void TearDown() override
    {
        g_configuration.styleSheet.clear();
        g_configuration.iconsize = 0;
        TileTest::TearDown();
    }

    // Brings nested layouts to rest. Activating one layout can change the size another depends on,
    // so events and layouts are worked through three times, children before the root, and the last
    // events are handled at the end.
    static void settle(QWidget *root)
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            for (QWidget *w : root->findChildren<QWidget *>())
                if (w->layout())
                    w->layout()->activate();
            if (root->layout())
                root->layout()->activate();
        }
        QApplication::processEvents();
    }

    // Shows both bars as the pointer does: the playback bar over the lower
    // half, the top bar's buttons while the tile is hovered.
    static void hover(NDWidget *tile)
    {
        // In the middle of the width, 10 pixels above the lower edge: (208, 302) on a tile of 416
        // x 312.
        QMouseEvent move(QEvent::MouseMove, QPointF(tile->width() / 2, tile->height() - 10), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        tile->topBar()->setButtonRowVisible(true);
        settle(tile);
    }
};

} // namespace

// Tries 21 widths with both icon size settings under each sheet, a new tile every time, since the
// sheet and the setting both affect how much room the buttons need.
TEST_F(TileBarFit, EveryShownButtonIsWholeInsideTheTile)
{
    const QDir sheets(testsupport::binaryDir() + QStringLiteral("/app/css"));
    QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    // With no sheets the loop below would not run and the test would pass without checking
    // anything.
    ASSERT_FALSE(names.isEmpty()) << "no style sheets in " << sheets.path().toStdString();
    const int widths[] = {20, 46, 60, 100, 130, 160, 200, 260, 300, 350, 390, 400, 405, 410, 416, 440, 475, 520, 600, 800, 1000};
    for (const QString &sheet : names) {
        SCOPED_TRACE(sheet.toStdString());
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        g_configuration.styleSheet = QString::fromUtf8(file.readAll());
        for (int iconsize : {0, 1})
        for (int width : widths) {
            // Set before the tile is made, so that the tile is built under this setting.
            g_configuration.iconsize = iconsize;
            SCOPED_TRACE(QStringLiteral("%1 px, icon size setting %2").arg(width).arg(iconsize).toStdString());
            NDWidget *tile = makeTile(QRect(0, 0, width, width * 3 / 4), true);
            hover(tile);
            // Where the tile is too low for it, the playback bar stays away.
            if (width >= 390) {
                // From 390 wide the tile is at least 292 high, and the bar must show; otherwise
                // its buttons would be skipped unnoticed.
                ASSERT_TRUE(tile->playbackBar() && tile->playbackBar()->isVisible()) << "the playback bar does not show";
            }
            int shown = 0;
            for (QWidget *bar : {static_cast<QWidget *>(tile->topBar()), static_cast<QWidget *>(tile->playbackBar())}) {
                for (QPushButton *b : bar->findChildren<QPushButton *>()) {
                    // A button in a hidden bar, or one hidden itself, takes no room and is not
                    // measured.
                    if (!b->isVisibleTo(tile))
                        continue;
                    ++shown;
                    SCOPED_TRACE(b->objectName().toStdString());
                    // A button's own position is relative to its parent, so it is mapped to the
                    // tile before the comparison.
                    const QRect inTile(b->mapTo(tile, QPoint(0, 0)), b->size());
                    EXPECT_TRUE(tile->rect().contains(inTile)) << "the button is cut by the tile's edge";
                    EXPECT_LE(b->iconSize().width(), b->width()) << "the picture is wider than its button";
                    EXPECT_LE(b->iconSize().height(), b->height()) << "the picture is taller than its button";
                }
            }
            if (width >= 160) {
                // Hiding all the buttons would satisfy the checks above, so from 160 pixels on at
                // least two must remain.
                EXPECT_GE(shown, 2) << "the buttons gave way on a tile that has room for them";
            }
            if (sheet == QLatin1String("style_navy.css") && iconsize == 0 && (width == 416 || width == 475))
                overlaytest::saveScreenshot(tile, QStringLiteral("tile_bars_%1.png").arg(width));
            // Removed before the next size, so that tiles do not pile up on the frame.
            delete tile;
        }
    }
}

} // namespace tile_bar_fit_test
