#pragma once
// Shared pieces of the tile tests: a fixture that builds painter tiles on a
// stand-in frame and main window, restores the settings the tiles read, and
// drives the tile's clock; picture makers.

#include "NDWidget.h"
#include "OverlayTestSupport.h"
#include "StubFrame.h"

#include <QByteArray>
#include <QColor>

#include <memory>

namespace tiletest {

// The tile kind the shared contract and input tests run on: the painter tile
// in test_tiles, the OpenGL tile in test_tiles_gl (built with
// TILETEST_OPENGL_TILES).
#ifdef TILETEST_OPENGL_TILES
constexpr IDPWidget::DISPLAY_TYPE contractTileType = IDPWidget::OPGL_WIDGET;
#else
constexpr IDPWidget::DISPLAY_TYPE contractTileType = IDPWidget::ND_WIDGET;
#endif

// width x height RGBA bytes of one colour.
QByteArray solidRgba(int width, int height, QColor colour);

// Pushes a solid picture for (site, channel) and returns pushImage's result.
int pushSolid(NDWidget *tile, ISite *site, int channel, int width, int height, QColor colour, int date = 20240131,
              int time = 120000);

// Shows the pictures the tile took: the render tick, and for an OpenGL tile
// a paint, which is what consumes its pictures.
void showPictures(NDWidget *tile);

class TileTest : public overlaytest::OverlayTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A painter tile (or the factory's `type`) on the stand-in frame at `geometry`, shown, with the
    // fixture's clock; playback tiles as the frame makes them.
    NDWidget *makeTile(const QRect &geometry = QRect(0, 0, 320, 240), bool playback = false,
                       IDPWidget::DISPLAY_TYPE type = IDPWidget::ND_WIDGET);

    std::unique_ptr<StubMainWindow> mainWindow;
    std::unique_ptr<StubFrame> frame;
    qint64 clockMs = 1700000000000;

private:
    struct Saved;
    Saved *m_saved = nullptr;
};

} // namespace tiletest
