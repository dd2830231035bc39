// The page lays its grid out again after tiles close: emptied rows and
// columns go and the other tiles slide into the larger cells; the close
// button leaves a selected tile behind; the auto-arrangement brings a
// maximised or popped-up tile back into the grid.

#include "FakeSite.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "WaitFor.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace frame_relayout_test {

namespace {

// A fake site that stays open while a tile still shows one of its channels.
class ChannelSite : public FakeSite
{
public:
    void open(const SITEINFO *in) override
    {
        FakeSite::open(in);
        mask = in->channelMask;
    }
    void closeChannel(int channel) override
    {
        FakeSite::closeChannel(channel);
        mask &= ~(quint64(1) << channel);
    }
    bool isEmpty() override { return mask == 0; }
    quint64 mask = 0;
};

// Four tiles of one recording, auto-arranged into A B / C D.
struct FourTiles {
    std::unique_ptr<OCDisplayFrame> page{new OCDisplayFrame};
    std::vector<FakeSite *> sites;
    QList<IDPWidget *> tiles;

    explicit FourTiles(QSize size = QSize(800, 600))
    {
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(size);
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new ChannelSite);
            *out = sites.back();
            return true;
        };
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 4, QString(),
                              QString());
        page->relocateWidgets();
        tiles = page->widgets();
    }
    OCDisplayLayout *grid() const { return page->layoutModel(); }
    IDPWidget *at(int row, int col) const { return grid()->widgetInCell(row, col); }
    // The cell rectangle of the tile's home cell; empty when it has none.
    QRect homeRect(IDPWidget *tile) const
    {
        for (int r = 0; r < grid()->getRowCount(); ++r)
            for (int c = 0; c < grid()->getColumnCount(); ++c) {
                const OCCell *cell = grid()->getCell(r, c);
                if (cell && cell->widget == tile)
                    return QRect(cell->pos, cell->size);
            }
        return QRect();
    }
    // Every tile stands in its cell (its slide is over).
    bool settled() const
    {
        for (IDPWidget *tile : page->widgets())
            if (homeRect(tile).isEmpty() || tile->getTileGeometry() != homeRect(tile))
                return false;
        return true;
    }
    bool waitSettled() { return testsupport::waitFor([this] { return settled(); }, std::chrono::seconds(20)); }
    QList<IDPWidget *> selected() const
    {
        QList<IDPWidget *> out;
        for (IDPWidget *tile : page->widgets())
            if (tile->isSelected())
                out << tile;
        return out;
    }
};

} // namespace

TEST(FrameRelayout, ClosingTilesRemovesTheEmptiedRowOrColumnAndTheOthersGrowIntoIt)
{
    // Pages whose shape lets the remaining cells grow: a tall one when a
    // column goes, a wide one when a row goes.
    struct Case {
        const char *name;
        QSize page;
        QPoint closed[2];  // (row, column) of the two tiles closed
        int rows, columns;
    };
    const Case cases[] = {
        {"right column", QSize(600, 800), {QPoint(0, 1), QPoint(1, 1)}, 2, 1},
        {"bottom row", QSize(1000, 600), {QPoint(1, 0), QPoint(1, 1)}, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FourTiles p(c.page);
        ASSERT_EQ(p.grid()->getRowCount(), 2);
        ASSERT_EQ(p.grid()->getColumnCount(), 2);
        ASSERT_TRUE(p.waitSettled());
        IDPWidget *gone[2] = {p.at(c.closed[0].x(), c.closed[0].y()), p.at(c.closed[1].x(), c.closed[1].y())};
        QList<IDPWidget *> kept = p.tiles;
        kept.removeAll(gone[0]);
        kept.removeAll(gone[1]);
        const QSize before = kept[0]->getTileGeometry().size();

        p.page->closeWidget(gone[0], true);
        p.page->closeWidget(gone[1], true);

        EXPECT_EQ(p.grid()->getRowCount(), c.rows);
        EXPECT_EQ(p.grid()->getColumnCount(), c.columns);
        ASSERT_TRUE(p.waitSettled()) << "the tiles never reached their new cells";
        for (IDPWidget *tile : kept) {
            const QSize now = tile->getTileGeometry().size();
            EXPECT_GT(now.width(), before.width());
            EXPECT_GT(now.height(), before.height());
        }
        // The two cells do not overlap and keep inside the page.
        EXPECT_FALSE(kept[0]->getTileGeometry().intersects(kept[1]->getTileGeometry()));
        for (IDPWidget *tile : kept)
            EXPECT_TRUE(p.page->rect().contains(tile->getTileGeometry()));
    }
}

TEST(FrameRelayout, ADoubleClickOnTheBackgroundCompactsAGridLeftWithHoles)
{
    FourTiles p;
    IDPWidget *b = p.at(0, 1), *d = p.at(1, 1);
    // Closed without a relayout: the right column stays, empty.
    p.page->closeWidget(b, false);
    p.page->closeWidget(d, false);
    ASSERT_EQ(p.grid()->getColumnCount(), 2);
    // The background: left of the centred grid, outside every cell.
    const QRect a = p.homeRect(p.at(0, 0));
    ASSERT_GT(a.left(), 4);
    QTest::mouseDClick(p.page.get(), Qt::LeftButton, Qt::NoModifier, QPoint(a.left() / 2, a.center().y()));
    EXPECT_EQ(p.grid()->getColumnCount(), 1);
    EXPECT_EQ(p.grid()->getRowCount(), 2);
    EXPECT_TRUE(p.waitSettled());
}

TEST(FrameRelayout, TheCloseButtonOfTheSelectedTileLeavesTheFirstTileSelectedForTheCommands)
{
    FourTiles p;
    FakeSite *site = p.sites.at(0);
    IDPWidget *b = p.at(0, 1);
    p.page->deselectAllWidgets();
    p.page->selectWidget(b);
    p.page->slotCloseClicked(b);
    ASSERT_TRUE(testsupport::waitFor([&] { return p.page->widgets().size() == 3; }));
    ASSERT_EQ(p.selected(), QList<IDPWidget *>({p.page->widgets().first()}));

    // The commands reach the site without another click.
    site->clearCalls();
    p.page->pauseSelected();
    EXPECT_EQ(site->callCount("pause"), 1);

    // Closing an unselected tile keeps the selection as it was.
    IDPWidget *first = p.page->widgets().first();
    p.page->slotCloseClicked(p.page->widgets().last());
    ASSERT_TRUE(testsupport::waitFor([&] { return p.page->widgets().size() == 2; }));
    EXPECT_EQ(p.selected(), QList<IDPWidget *>({first}));
}

TEST(FrameRelayout, TheAutoArrangementPutsAMaximisedAndAPoppedUpTileBackAndResumesTheOthers)
{
    FourTiles p;
    IDPWidget *a = p.at(0, 0), *b = p.at(0, 1), *d = p.at(1, 1);
    // The window maximises b after a double click and suspends the others.
    p.page->slotDoubleClickOnView(b);
    ASSERT_EQ(p.page->maximizedTile(), b);
    b->maximizeNow(p.page->rect());
    p.page->suspendOtherWidgets(true, b);
    ASSERT_TRUE(a->isSuspended());
    d->animatePopup(true, QRect(10, 10, 400, 300));
    ASSERT_TRUE(d->isPoppedUp());

    p.page->relocateWidgets();

    EXPECT_FALSE(b->isMaximized());
    EXPECT_EQ(p.page->maximizedTile(), nullptr);
    EXPECT_FALSE(d->isPoppedUp());
    for (IDPWidget *tile : p.page->widgets())
        EXPECT_FALSE(tile->isSuspended());
    EXPECT_TRUE(p.waitSettled());
}

TEST(FrameRelayout, ClosingTheMaximisedTileBringsTheOthersBack)
{
    FourTiles p;
    IDPWidget *b = p.at(0, 1);
    p.page->slotDoubleClickOnView(b);
    b->maximizeNow(p.page->rect());
    p.page->suspendOtherWidgets(true, b);
    ASSERT_TRUE(p.at(0, 0)->isSuspended());
    p.page->closeWidget(b, true);
    EXPECT_EQ(p.page->maximizedTile(), nullptr);
    ASSERT_EQ(p.page->widgets().size(), 3);
    for (IDPWidget *tile : p.page->widgets())
        EXPECT_FALSE(tile->isSuspended());
}

} // namespace frame_relayout_test
