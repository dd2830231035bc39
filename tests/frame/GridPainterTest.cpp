// The drag feedback the page paints from the grid model.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "FakeGridHost.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "TestSupport.h"

namespace grid_painter_test {

namespace {

// 1000 x 600 page, a 3 x 3 grid of 266.7 x 200 cells (ratio 0.75, CELL_SPACE 10),
// centred with 100-pixel bands left and right: A spans (0,0)-(1,0), B at (0,1),
// C at (2,2); A and C show the same site.
struct PaintedGrid {
    PaintedGrid() : settings(0, 0, 0, 0, 10, 0), layout(nullptr, &host)
    {
        site = host.site(7);
        for (int k = 0; k < 3; ++k)
            tiles.append(host.makeTile());
        tiles[0]->site = site;
        tiles[2]->site = site;
        layout.addRows(3);
        layout.addColumns(3);
        EXPECT_TRUE(layout.placeSpannedWidget(FakeGridHost::id(tiles[0]), 0, 0, 2, 1, nullptr, QRect()));
        EXPECT_TRUE(layout.setCellWidget(FakeGridHost::id(tiles[1]), 0, 1));
        EXPECT_TRUE(layout.setCellWidget(FakeGridHost::id(tiles[2]), 2, 2));
        layout.setArea(QRect(0, 0, 1000, 600));
        layout.relayout(nullptr);
        image = QImage(1000, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
    }
    void save(const char *name)
    {
        const QString dir = testsupport::binaryDir() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + QLatin1String(name));
    }
    QPoint centreOf(int row, int col) const
    {
        const OCCell *c = layout.getCell(row, col);
        return c->layoutPos + QPoint(c->layoutSize.width() / 2, c->layoutSize.height() / 2);
    }

    GridSettingsScope settings;
    FakeGridHost host;
    OCDisplayLayout layout;
    QList<FakeTile *> tiles;
    ISite *site;
    QImage image;
};

bool isBlack(const QColor &c)
{
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

} // namespace

TEST(GridPainter, GridOutlineAndHatchedBands)
{
    PaintedGrid g;
    {
        QPainter painter(&g.image);
        g.layout.paintGrid(&painter);
    }
    g.save("grid-drag-outline.png");
    EXPECT_TRUE(g.layout.isDropFeedbackShown());
    // The grid runs from x 100 to 900: the bands are hatched, the cells are not.
    int hatched = 0, cellPixels = 0;
    for (int x = 2; x < 94; ++x) {
        hatched += isBlack(g.image.pixelColor(x, 300)) ? 0 : 1;
        hatched += isBlack(g.image.pixelColor(1000 - x, 300)) ? 0 : 1;
        cellPixels += isBlack(g.image.pixelColor(x + 110, 300)) ? 0 : 1;
    }
    EXPECT_GT(hatched, 20);
    EXPECT_EQ(cellPixels, 0);
    EXPECT_TRUE(isBlack(g.image.pixelColor(g.centreOf(0, 1))));
    // Cell outlines are drawn half a gap outside the tile rectangle.
    const OCCell *cell = g.layout.getCell(0, 1);
    int outlined = 0;
    for (int x = cell->layoutPos.x(); x < cell->layoutPos.x() + cell->layoutSize.width(); ++x)
        outlined += isBlack(g.image.pixelColor(x, cell->layoutPos.y() - 5)) ? 0 : 1;
    EXPECT_GT(outlined, cell->layoutSize.width() / 4);

    const int repaints = g.host.repaints;
    g.tiles[1]->highlighted = true;
    g.layout.clearDropHighlights();
    EXPECT_FALSE(g.layout.isDropFeedbackShown());
    EXPECT_EQ(g.host.repaints, repaints + 1);
    EXPECT_FALSE(g.tiles[1]->highlighted);

    OCDisplayLayout empty;
    empty.setArea(QRect(0, 0, 100, 100));
    QImage small(100, 100, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::black);
    QPainter painter(&small);
    empty.paintGrid(&painter);  // no cells: the whole area is hatched
    EXPECT_TRUE(empty.isDropFeedbackShown());
}

TEST(GridPainter, DropTargetMarksAFreeCellOrHighlightsATile)
{
    PaintedGrid g;
    {
        QPainter painter(&g.image);
        EXPECT_TRUE(g.layout.paintDropTarget(&painter, g.centreOf(0, 2), nullptr));
    }
    g.save("grid-drop-target.png");
    const QColor inner = g.image.pixelColor(g.centreOf(0, 2));
    EXPECT_GT(inner.blue(), 80);
    EXPECT_LT(inner.red(), inner.blue() / 2);
    EXPECT_TRUE(isBlack(g.image.pixelColor(g.centreOf(0, 1))));
    // Painting does not ask the page to paint again.
    EXPECT_EQ(g.host.repaints, 0);

    QPainter painter(&g.image);
    g.layout.paintDropTarget(&painter, g.centreOf(0, 1), nullptr);
    EXPECT_TRUE(g.tiles[1]->highlighted);
    // The span's covered cell (1,0) answers for its tile's home, not for itself.
    g.layout.paintDropTarget(&painter, g.centreOf(1, 0) + QPoint(0, 40), nullptr);
    EXPECT_FALSE(g.tiles[1]->highlighted);
    EXPECT_TRUE(g.tiles[0]->highlighted);
    EXPECT_EQ(g.host.repaints, 0);
}

TEST(GridPainter, CellsOfTheSameSite)
{
    PaintedGrid g;
    {
        QPainter painter(&g.image);
        EXPECT_TRUE(g.layout.paintSameSiteCells(&painter, FakeGridHost::id(g.tiles[2])));
    }
    g.save("grid-same-site.png");
    EXPECT_GT(g.image.pixelColor(g.centreOf(0, 0)).blue(), 100);
    EXPECT_GT(g.image.pixelColor(g.centreOf(2, 2)).blue(), 100);
    EXPECT_TRUE(isBlack(g.image.pixelColor(g.centreOf(1, 2))));
    EXPECT_TRUE(isBlack(g.image.pixelColor(g.centreOf(0, 1))));

    // A tile without a site shares it with no other.
    g.image.fill(Qt::black);
    QPainter painter(&g.image);
    g.layout.paintSameSiteCells(&painter, FakeGridHost::id(g.tiles[1]));
    EXPECT_TRUE(isBlack(g.image.pixelColor(g.centreOf(0, 1))));
}

} // namespace grid_painter_test
