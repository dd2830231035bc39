// Layout snapshots and their roll-back, screen-mode templates and page turns.
#include <gtest/gtest.h>

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStringList>

#include "GridArrange.h"
#include "GridFixture.h"
#include "GridGeometry.h"
#include "LayoutHistory.h"
#include "OCCell.h"

namespace grid_history_test {

namespace {

QPropertyAnimation *animationOf(QAnimationGroup &group, TileGrid &g, char tile)
{
    for (int i = 0; i < group.animationCount(); ++i) {
        auto *a = qobject_cast<QPropertyAnimation *>(group.animationAt(i));
        if (a && a->targetObject() == g.host.tileObject(g.t(tile)))
            return a;
    }
    return nullptr;
}

// Letters of the tiles a template chose, in cell order.
QString letters(const TileGrid &g, const QList<IDPWidget *> &chosen)
{
    QString out;
    for (IDPWidget *tile : chosen)
        out += QChar('A' + g.tiles.indexOf(tile));
    return out;
}

} // namespace

TEST(GridUndo, KeepsTheNewestTenSnapshotsAndRollsEachBack)
{
    TileGrid g(1, 12);
    LayoutHistory history;
    for (int col = 0; col <= 10; ++col) {
        g.layout.removeWidget(g.t('A'), nullptr);
        ASSERT_TRUE(g.layout.putWidget(g.t('A'), 0, col, nullptr));
        EXPECT_TRUE(history.push(g.layout, g.tiles, &g.layoutHost));
        EXPECT_LE(history.size(), LayoutHistory::maxSnapshots);
    }
    EXPECT_EQ(history.size(), 10);
    g.layout.removeWidget(g.t('A'), nullptr);
    ASSERT_TRUE(g.layout.putWidget(g.t('A'), 0, 11, nullptr));

    QParallelAnimationGroup group;
    for (int col = 10; col >= 1; --col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(history.rollBack(g.layout, g.tiles, &g.host, &g.layoutHost, &group), g.t('A'));
        int row = -1, at = -1;
        ASSERT_TRUE(g.layout.findWidget(g.t('A'), at, row));
        EXPECT_EQ(at, col);
        EXPECT_EQ(g.layout.getColumnCount(), 12);
        EXPECT_EQ(g.invariants(), QString());
    }
    // The eleventh roll-back has nothing left to restore.
    const QString before = g.picture();
    EXPECT_EQ(history.rollBack(g.layout, g.tiles, &g.host, &g.layoutHost, &group), nullptr);
    EXPECT_EQ(g.picture(), before);
}

TEST(GridUndo, RollBackRestoresCellsAndSpans)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(2, 3);
    g.layout.setArea(QRect(0, 0, 900, 450));
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('B'), 0, 0, 2, 2, nullptr, QRect()));
    g.place("..A");
    LayoutHistory history;
    ASSERT_TRUE(history.push(g.layout, g.tiles, &g.layoutHost));

    // Rearranged: the spans and the grid's shape change.
    ASSERT_TRUE(g.layout.swapCells(nullptr, 0, 0, 0, 2));
    g.layout.addRows(1);
    ASSERT_TRUE(g.layout.putWidget(g.t('C'), 2, 0, nullptr));
    ASSERT_EQ(g.picture(), "AaB\naa.\nC..\n");
    const QRect aBefore = g.fake('A')->rect;

    QParallelAnimationGroup group;
    // A comes first: scenes follow the page's tile order, not the grid's.
    EXPECT_EQ(history.rollBack(g.layout, g.tiles, &g.host, &g.layoutHost, &group), g.t('A'));
    // C was in the page's list when the snapshot was taken but had no cell:
    // it stays out of the grid.
    EXPECT_EQ(g.picture(), "BbA\nbb.\n");
    EXPECT_FALSE(g.fake('C')->shown);
    EXPECT_EQ(g.invariants(), QString());
    EXPECT_EQ(history.size(), 0);
    // Tiles that were on the page slide from where they were; their cells are
    // the restored ones.
    QPropertyAnimation *slide = animationOf(group, g, 'A');
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->startValue().toRect(), aBefore);
    const OCCell *home = g.layout.getCell(0, 2);
    EXPECT_EQ(slide->endValue().toRect(), QRect(home->pos, home->size));
    EXPECT_TRUE(g.fake('A')->shown);
    EXPECT_TRUE(g.fake('B')->shown);
}

TEST(GridUndo, ClosedTilesLeaveFreeCellsAndNewTilesGetCells)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 3);
    g.layout.setArea(QRect(0, 0, 900, 225));
    g.place("ABC");
    LayoutHistory history;
    const QList<IDPWidget *> atSnapshot{g.t('A'), g.t('B'), g.t('C'), g.t('E')};
    ASSERT_TRUE(history.push(g.layout, atSnapshot, &g.layoutHost));

    // B is closed, D is opened.
    g.layout.removeWidget(g.t('B'), nullptr);
    g.layout.addRows(1);
    ASSERT_TRUE(g.layout.putWidget(g.t('D'), 1, 0, nullptr));
    g.fake('D')->shown = true;
    const QList<IDPWidget *> now{g.t('A'), g.t('C'), g.t('D'), g.t('E')};

    QParallelAnimationGroup group;
    EXPECT_EQ(history.rollBack(g.layout, now, &g.host, &g.layoutHost, &group), g.t('A'));
    // B's cell stays free; D takes the first free cell instead of staying
    // hidden; E had no cell at the snapshot and gets none.
    EXPECT_EQ(g.picture(), "ADC\n");
    EXPECT_TRUE(g.fake('D')->shown);
    EXPECT_EQ(g.invariants(), QString());

    // A full grid grows toward 4:3 for a new tile.
    TileGrid full(1, 2);
    full.place("AB");
    LayoutHistory fullHistory;
    ASSERT_TRUE(fullHistory.push(full.layout, {full.t('A'), full.t('B')}, nullptr));
    fullHistory.rollBack(full.layout, {full.t('A'), full.t('B'), full.t('C')}, &full.host, nullptr,
                         &group);
    EXPECT_EQ(full.picture(), "AB\nC.\n");
}

TEST(GridUndo, SnapshotRecords)
{
    TileGrid g(2, 2);
    g.place("BA\n.C");
    ASSERT_TRUE(g.layout.placeSpannedWidget(g.t('D'), 1, 0, 1, 1, nullptr, QRect()));
    g.layoutHost.siteIds.insert(g.t('A'), 7);
    QByteArray longName = QByteArray(126, 'x') + "\xc3\xa9";  // 128 bytes, the last char two
    g.layoutHost.names.insert(g.t('A'), longName);
    g.layoutHost.siteIds.insert(g.t('C'), 9);
    g.layoutHost.names.insert(g.t('C'), "cam : 2. door");

    FAVORITE_DB_ITEM out;
    LayoutHistory::captureLayout(g.layout, g.tiles, &g.layoutHost, out);
    EXPECT_EQ(out.kind, 3);
    EXPECT_TRUE(out.name.isEmpty());
    EXPECT_EQ(out.rowcount, 2);
    EXPECT_EQ(out.colcount, 2);
    ASSERT_EQ(out.scenes.size(), 4u);  // E and F have no cell
    const struct {
        char tile;
        int row, col;
        qint64 siteId;
    } expected[] = {{'A', 0, 1, 7}, {'B', 0, 0, 0}, {'C', 1, 1, 9}, {'D', 1, 0, 0}};
    for (size_t i = 0; i < out.scenes.size(); ++i) {
        const FAVORITE_DB_SCENE_ITEM *s = out.scenes[i];
        SCOPED_TRACE(expected[i].tile);
        EXPECT_EQ(s->tile, g.t(expected[i].tile));
        EXPECT_EQ(s->row, expected[i].row);
        EXPECT_EQ(s->col, expected[i].col);
        EXPECT_EQ(s->rowspan, 1);
        EXPECT_EQ(s->colspan, 1);
        EXPECT_EQ(s->site_id, expected[i].siteId);
        EXPECT_EQ(s->id, 0);
    }
    EXPECT_EQ(out.scenes[0]->channel_id, 700);
    EXPECT_EQ(out.scenes[1]->channel_id, 0);  // no channel information
    // At most 127 bytes, never half a character.
    EXPECT_EQ(out.scenes[0]->name, QByteArray(126, 'x'));
    EXPECT_EQ(out.scenes[2]->name, QByteArray("cam : 2. door"));

    // A page whose tiles have no cell keeps no snapshot.
    TileGrid empty(2, 2);
    LayoutHistory history;
    EXPECT_FALSE(history.push(empty.layout, empty.tiles, &empty.layoutHost));
    EXPECT_EQ(history.size(), 0);
}

TEST(GridScreenModes, TemplateTable)
{
    const struct {
        int cells, rows, columns;
    } cases[] = {{1, 1, 1},   {2, 2, 2},   {4, 2, 2},   {5, 3, 3},  {9, 3, 3},
                 {10, 4, 4},  {12, 4, 4},  {16, 4, 4},  {24, 4, 6}, {25, 4, 4},
                 {30, 5, 6},  {0, 4, 4},   {-3, 4, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cells);
        const gridgeometry::Shape s = gridgeometry::templateShape(c.cells);
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.columns, c.columns);
    }
}

TEST(GridScreenModes, TemplatesShowARunOfTilesFromTheSelectedOne)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    struct Case {
        char first;
        int cells;
        const char *shown;
        const char *picture;
    };
    const Case cases[] = {
        {'C', 4, "CDEF", "CD\nEF\n"},
        {'F', 4, "FABC", "FA\nBC\n"},  // wraps around the end of the list
        {'B', 1, "B", "B\n"},
        {'A', 6, "ABCDEF", "ABC\nDEF\n...\n"},
        {'A', 12, "ABCDEF", "ABCD\nEF..\n....\n....\n"},
        {'D', 24, "DEFABC", "DEFABC\n......\n......\n......\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        TileGrid g(1, 1);
        g.place("A");
        g.layout.setArea(QRect(0, 0, 1200, 900));
        for (IDPWidget *tile : g.tiles)
            g.host.requestShow(tile);
        const QList<IDPWidget *> chosen =
            g.layout.applyScreenModeTemplate(g.t(c.first), c.cells, g.tiles);
        EXPECT_EQ(letters(g, chosen), QString::fromLatin1(c.shown));
        EXPECT_EQ(g.picture(), QString::fromLatin1(c.picture));
        EXPECT_EQ(g.invariants(), QString());
        for (int k = 0; k < g.tiles.size(); ++k)
            EXPECT_EQ(g.fake(char('A' + k))->shown, chosen.contains(g.tiles.at(k))) << k;
        EXPECT_EQ(g.layoutHost.stopped.size(), g.tiles.size());
    }
}

TEST(GridScreenModes, TilesSlideFromWhereTheyWere)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(1, 1, 2);
    g.layout.setArea(QRect(0, 0, 800, 600));  // a 2 x 2 template: cells 400 x 300
    g.fake('A')->rect = QRect(10, 20, 30, 40);
    g.fake('B')->rect = QRect(400, 0, 400, 300);  // already where it goes
    QParallelAnimationGroup group;
    g.layout.applyScreenModeTemplate(g.t('A'), 4, g.tiles, &group);
    ASSERT_EQ(group.animationCount(), 2);
    QPropertyAnimation *a = animationOf(group, g, 'A');
    QPropertyAnimation *b = animationOf(group, g, 'B');
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->duration(), 200);
    EXPECT_EQ(a->startValue().toRect(), QRect(10, 20, 30, 40));
    EXPECT_EQ(a->endValue().toRect(), QRect(0, 0, 400, 300));
    EXPECT_EQ(b->startValue().toRect(), QRect(450, 0, 400, 300));  // moved so that it slides
    EXPECT_EQ(b->endValue().toRect(), QRect(400, 0, 400, 300));
}

TEST(GridScreenModes, StreamsFollowTheTileSize)
{
    TileGrid g(1, 1, 3);
    g.layout.setArea(QRect(0, 0, 800, 600));
    g.fake('A')->rect = QRect(0, 0, 700, 500);
    g.layoutHost.channels.insert(g.t('A'), {2, true, true, {1, 2}});   // main wanted
    g.layoutHost.channels.insert(g.t('B'), {1, true, false, {1}});     // sub wanted
    g.layoutHost.channels.insert(g.t('C'), {1, false, false, {1}});    // chosen by hand
    g.layout.applyScreenModeTemplate(g.t('A'), 4, g.tiles);
    const auto calls = [](const QList<FakeLayoutHost::StreamCall> &list) {
        QStringList out;
        for (const FakeLayoutHost::StreamCall &c : list)
            out << QStringLiteral("%1").arg(c.entry) + QStringLiteral(":%1").arg(c.stream);
        return out.join(QLatin1Char(' '));
    };
    // Only streams that differ are written.
    ASSERT_EQ(g.layoutHost.streamCalls.size(), 2);
    EXPECT_EQ(g.layoutHost.streamCalls[0].tile, g.t('A'));
    EXPECT_EQ(g.layoutHost.streamCalls[1].tile, g.t('B'));
    EXPECT_EQ(calls(g.layoutHost.streamCalls), "1:1 0:2");
    EXPECT_EQ(g.layoutHost.shownEntries.size(), 3);  // not C's
    // Every entry gets the size of the cell the tile slides to, not the one
    // it leaves.
    ASSERT_EQ(g.layoutHost.displaySizes.size(), 4);
    EXPECT_EQ(g.layoutHost.displaySizes[0].stream, g.layout.getCell(0, 0)->size.width());
    EXPECT_LT(g.layoutHost.displaySizes[0].stream, 400);
}

TEST(GridScreenModes, PageTurnsOverTwentyTilesInNineTilePages)
{
    GridSettingsScope settings(0, 0, 0, 0, 0, 0);
    TileGrid g(0, 0, 20);
    g.layout.setArea(QRect(0, 0, 900, 675));
    const auto turn = [&g](int direction) {
        const int k = gridarrange::pageTurnIndex(g.layout, g.tiles, direction);
        if (k < 0)
            return QString();
        return letters(g, g.layout.applyScreenModeTemplate(g.tiles.at(k), 9, g.tiles));
    };
    g.layout.applyScreenModeTemplate(g.t('A'), 9, g.tiles);
    EXPECT_EQ(turn(2), "JKLMNOPQR");
    EXPECT_EQ(turn(2), "STABCDEFG");
    EXPECT_EQ(turn(2), "HIJKLMNOP");
    EXPECT_EQ(turn(1), "STABCDEFG");  // back from H: the page before
    g.layout.applyScreenModeTemplate(g.t('A'), 9, g.tiles);
    EXPECT_EQ(turn(1), "LMNOPQRST");
    EXPECT_EQ(g.invariants(), QString());
}

TEST(GridScreenModes, PageTurnsOfTenTilesInFourTilePagesAndNoTurns)
{
    TileGrid g(0, 0, 10);
    const auto turn = [&g](int direction) {
        const int k = gridarrange::pageTurnIndex(g.layout, g.tiles, direction);
        return k < 0 ? QString()
                     : letters(g, g.layout.applyScreenModeTemplate(g.tiles.at(k), 4, g.tiles));
    };
    g.layout.applyScreenModeTemplate(g.t('A'), 4, g.tiles);
    EXPECT_EQ(turn(2), "EFGH");
    EXPECT_EQ(turn(2), "IJAB");
    g.layout.applyScreenModeTemplate(g.t('A'), 4, g.tiles);
    EXPECT_EQ(turn(1), "GHIJ");
    EXPECT_EQ(gridarrange::pageTurnIndex(g.layout, g.tiles, 3), -1);

    // A grid that shows every tile does not turn; nor does one without its
    // corner tile.
    TileGrid all(0, 0, 4);
    all.layout.applyScreenModeTemplate(all.t('A'), 4, all.tiles);
    EXPECT_EQ(gridarrange::pageTurnIndex(all.layout, all.tiles, 2), -1);
    TileGrid corner(2, 2, 5);
    corner.place("AB\nC.");
    EXPECT_EQ(gridarrange::pageTurnIndex(corner.layout, corner.tiles, 2), -1);
    EXPECT_EQ(gridarrange::pageTurnIndex(corner.layout, corner.tiles, 1), 5 - 4);
}

} // namespace grid_history_test
