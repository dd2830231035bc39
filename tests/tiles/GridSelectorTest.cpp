// The grid selector: reading and writing the grid text, selecting and
// clearing cells with the mouse, the rebuild after a resize, its painting,
// and the grid text stored into the shared database.

#include "NSGridWidget.h"
#include "OverlayTestSupport.h"
#include "SelectAreaStore.h"

#include "../database/DatabaseTestSupport.h"
#include "CDBManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace grid_selector_test {

using overlaytest::OverlayTest;
using overlaytest::sendMouse;

namespace {

// The text for a set of selected cells, written out independently: row by
// row, 16 values a row.
QString textWith(const QList<QPoint> &selected)
{
    // Cell (c, r) becomes value r * 16 + c, so (2, 3) is value 50. The lookup by contains() makes
    // the order of the given cells, and duplicates among them, irrelevant.
    QStringList values;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
            values << (selected.contains(QPoint(c, r)) ? QStringLiteral("1") : QStringLiteral("0"));
    return values.join(QLatin1Char(','));
}

// 16 columns by 12 rows make 192 values.
QString allOnes()
{
    return QStringList(QVector<QString>(192, QStringLiteral("1")).toList()).join(QLatin1Char(','));
}

// Scans row by row, the same order as block(). The lists are compared element by element, so
// expected cells written by hand must be in row order too.
QList<QPoint> selectedCells(const NSGridWidget &grid)
{
    QList<QPoint> cells;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c)
            if (grid.isSelected(c, r))
                cells << QPoint(c, r);
    return cells;
}

// Cells (c, r) for c in [c0, c1] and r in [r0, r1].
QList<QPoint> block(int c0, int r0, int c1, int r1)
{
    // Both ends are included: block(1, 1, 3, 2) gives 3 columns by 2 rows, 6 cells.
    QList<QPoint> cells;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells << QPoint(c, r);
    return cells;
}

// Gives each test a fresh grid that fills a 320 x 240 tile, so a point's cell is its coordinates
// divided by 20. The tile owns the grid as its child; the raw pointer is valid only while the tile
// lives.
class GridSelector : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        tile.reset(new QWidget);
        tile->resize(320, 240);
        grid = new NSGridWidget(tile.get());
        grid->setGeometry(0, 0, 320, 240); // 20 x 20 cells
        tile->show();
    }

    std::unique_ptr<QWidget> tile;
    NSGridWidget *grid = nullptr;
};

TEST_F(GridSelector, TextIsReadRowByRow)
{
    struct Case {
        const char *name;
        QString text;
        QList<QPoint> selected;
    };
    QStringList seventeen = QVector<QString>(17, QStringLiteral("0")).toList();
    seventeen[16] = QStringLiteral("1"); // value 16 is the first cell of row 1
    QStringList extra = QVector<QString>(193, QStringLiteral("0")).toList();
    extra[191] = QStringLiteral("1");
    extra[192] = QStringLiteral("1"); // past the last cell: ignored
    // Values are expected to be read as integers: in "only 1 selects", 01 counts as 1 but 1.0 and
    // true do not. The empty value at index 4 still takes up a cell, which is why 01 lands on (6,
    // 0) and the last 1 on (7, 0).
    const Case cases[] = {
        {"empty", QString(), {}},
        {"short", QStringLiteral("1,1,0,1"), {{0, 0}, {1, 0}, {3, 0}}},
        {"row 1", seventeen.join(QLatin1Char(',')), {{0, 1}}},
        {"only 1 selects", QStringLiteral("2,x,-1,1.0,,true,01,1"), {{6, 0}, {7, 0}}},
        {"all", allOnes(), block(0, 0, 15, 11)},
        {"193 values", extra.join(QLatin1Char(',')), {{15, 11}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->setGridText(allOnes()); // the old cells must not survive
        grid->setGridText(c.text);
        EXPECT_EQ(selectedCells(*grid), c.selected);
        EXPECT_EQ(grid->cellRects().size(), c.selected.size());
        // The text that comes back is the full 192 values, however short or long the input was:
        // "1,1,0,1" returns with 188 zeros added.
        EXPECT_EQ(grid->gridText(), textWith(c.selected));
    }
}

TEST_F(GridSelector, AllCellsGive192OnesWithoutATrailingComma)
{
    grid->setGridText(allOnes());
    const QString text = grid->gridText();
    // 192 digits and the 191 commas between them.
    EXPECT_EQ(text.size(), 383);
    EXPECT_FALSE(text.endsWith(QLatin1Char(',')));
    EXPECT_EQ(text.split(QLatin1Char(',')), QVector<QString>(192, QStringLiteral("1")).toList());
}

TEST_F(GridSelector, AClickSelectsTheCellUnderThePoint)
{
    // 45 / 20 = 2 and 65 / 20 = 3, so the point lies in cell (2, 3), whose rectangle starts at
    // (40, 60).
    sendMouse(grid, QEvent::MouseButtonPress, {45, 65}, Qt::LeftButton);
    EXPECT_TRUE(grid->rubberBand()->isVisible());
    sendMouse(grid, QEvent::MouseButtonRelease, {45, 65}, Qt::NoButton);
    EXPECT_FALSE(grid->rubberBand()->isVisible());
    EXPECT_EQ(selectedCells(*grid), QList<QPoint>({{2, 3}}));
    EXPECT_EQ(grid->cellRects(), QVector<QRect>({QRect(40, 60, 20, 20)}));
    EXPECT_EQ(grid->gridText(), textWith({{2, 3}}));

    // Clicking it again from the left side of a cell still selects it.
    sendMouse(grid, QEvent::MouseButtonPress, {40, 60}, Qt::LeftButton);
    // (40, 60) is the top left pixel of the same cell. A press and release on one point must count
    // as selecting, not clearing, and must not add a second rectangle for a cell already selected.
    sendMouse(grid, QEvent::MouseButtonRelease, {40, 60}, Qt::NoButton);
    EXPECT_EQ(selectedCells(*grid), QList<QPoint>({{2, 3}}));
    EXPECT_EQ(grid->cellRects().size(), 1);
}

TEST_F(GridSelector, ARightDragSelectsAndALeftDragClears)
{
    // The drag runs from cell (1, 1) to cell (3, 2). Cells that are only partly covered count as
    // well, which gives 3 x 2 = 6.
    sendMouse(grid, QEvent::MouseButtonPress, {25, 25}, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseMove, {65, 45}, Qt::LeftButton);
    // A QRect built from two points includes both corners, so the band is 41 x 21 pixels.
    EXPECT_EQ(grid->rubberBand()->geometry(), QRect(QPoint(25, 25), QPoint(65, 45)));
    EXPECT_TRUE(grid->rubberBand()->styleSheet().contains(QLatin1String("0, 129, 210")));
    sendMouse(grid, QEvent::MouseButtonRelease, {65, 45}, Qt::NoButton);
    EXPECT_EQ(selectedCells(*grid), block(1, 1, 3, 2));
    EXPECT_EQ(grid->cellRects().size(), 6);

    // Everything is selected first, so that the cells a clearing drag removes can be told from
    // those it leaves.
    grid->setGridText(allOnes());
    // The release point is left of the press point, which makes this a clearing drag, from cell
    // (5, 5) back to (2, 2). The band's geometry must still be a normal rectangle, with the
    // release point as its top left corner.
    sendMouse(grid, QEvent::MouseButtonPress, {105, 105}, Qt::LeftButton);
    sendMouse(grid, QEvent::MouseMove, {45, 45}, Qt::LeftButton);
    EXPECT_TRUE(grid->rubberBand()->isVisible());
    EXPECT_EQ(grid->rubberBand()->geometry(), QRect(QPoint(45, 45), QPoint(105, 105)));
    EXPECT_TRUE(grid->rubberBand()->styleSheet().contains(QLatin1String("210, 210, 30"))) << "yellow while clearing";
    sendMouse(grid, QEvent::MouseButtonRelease, {45, 45}, Qt::NoButton);
    EXPECT_FALSE(grid->rubberBand()->isVisible());
    // The band must return to blue on release, or the next drag would begin in the clearing
    // colour.
    EXPECT_TRUE(grid->rubberBand()->styleSheet().contains(QLatin1String("0, 129, 210")));

    // Clearing columns 2 to 5 in rows 2 to 5 takes 16 cells away and leaves 176.
    QList<QPoint> expected = block(0, 0, 15, 11);
    for (const QPoint &cleared : block(2, 2, 5, 5))
        expected.removeAll(cleared);
    EXPECT_EQ(selectedCells(*grid), expected);
    EXPECT_EQ(grid->cellRects().size(), expected.size());
    EXPECT_EQ(grid->gridText(), textWith(expected));
}

TEST_F(GridSelector, AGridWithoutCellSizeIgnoresTheMouse)
{
    // In whole pixels 7 / 16 and 5 / 12 are both 0, so each size makes one side of a cell vanish
    // while the other stays usable. Either one alone must be enough to ignore the mouse.
    for (const QSize size : {QSize(7, 240), QSize(320, 5)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        grid->resize(size);
        // The selection is kept apart from the rectangles: cell (0, 0) is selected although there
        // is nothing to draw for it. The press and release that follow must leave just that cell
        // selected.
        grid->setGridText(QStringLiteral("1"));
        EXPECT_TRUE(grid->cellRects().isEmpty());
        sendMouse(grid, QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton);
        sendMouse(grid, QEvent::MouseButtonRelease, {6, 4}, Qt::NoButton);
        EXPECT_EQ(selectedCells(*grid), QList<QPoint>({{0, 0}}));
        EXPECT_FALSE(grid->rubberBand()->isVisible());
    }
}

TEST_F(GridSelector, CellsAreRebuiltWhenTheResizeTimerFires)
{
    grid->setGridText(textWith({{1, 1}, {15, 11}}));
    EXPECT_EQ(grid->cellRects(), QVector<QRect>({QRect(20, 20, 20, 20), QRect(300, 220, 20, 20)}));
    grid->resize(640, 480);
    // Still the old rectangles until the last resize of a burst has settled.
    EXPECT_EQ(grid->cellRects(), QVector<QRect>({QRect(20, 20, 20, 20), QRect(300, 220, 20, 20)}));
    // Calling the slot directly stands for the timer firing, so the test need not wait.
    grid->slotResizeTimer();
    // Cells are now 40 x 40, so (15, 11) starts at (600, 440). The selection itself is held in
    // columns and rows, which is why the text below is unchanged.
    EXPECT_EQ(grid->cellRects(), QVector<QRect>({QRect(40, 40, 40, 40), QRect(600, 440, 40, 40)}));
    EXPECT_EQ(grid->gridText(), textWith({{1, 1}, {15, 11}}));
}

TEST_F(GridSelector, SelectedCellsArePaintedOverThePicture)
{
    // A plain white background gives the pixel checks a known colour beneath the translucent
    // cells.
    tile->setAutoFillBackground(true);
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, Qt::white);
    tile->setPalette(palette);
    // Columns 4 to 7 and rows 3 to 5 cover x from 80 to 159 and y from 60 to 119.
    grid->setGridText(textWith(block(4, 3, 7, 5)));
    QApplication::processEvents();
    const QImage shot = tile->grab().toImage();
    overlaytest::saveScreenshot(tile.get(), QStringLiteral("grid_selector.png"));
    // The pixel positions below hold only if one widget unit is one image pixel, so a scaled
    // picture stops the test here.
    ASSERT_EQ(shot.size(), QSize(320, 240));

    // Inside a selected cell: the translucent blue over white.
    const QColor inside = shot.pixelColor(90, 70);
    EXPECT_LT(inside.red(), 200);
    EXPECT_GT(inside.blue(), inside.red() + 40);
    // The outline is solid blue; an unselected cell stays white.
    EXPECT_EQ(shot.pixel(80, 70), qRgb(0, 0, 255));
    // (30, 30) is in cell (1, 1), and (170, 70) is in column 8, the first one right of the block.
    EXPECT_EQ(shot.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(170, 70), qRgb(255, 255, 255));
}

// The grid text reaches the shared database only through select_area of a
// row that exists; the sqlite3 shell reads it back.
class GridStore : public dbtest::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        file = overlaytest::makeGridDatabase();
    }

    QString row(const QString &table, qint64 id)
    {
        // In SQL, joining text with NULL gives NULL, so without ifnull a row with no nickname
        // would read back as nothing at all.
        return dbtest::shellValue(file, QStringLiteral("select name || '|' || brightness || '|' || ifnull(nickname, 'NULL')"
                                                       " || '|' || select_area from %1 where id=%2;")
                                            .arg(table)
                                            .arg(id));
    }

    QString file;
};

TEST_F(GridStore, OnlySelectAreaOfTheRowIsWritten)
{
    QWidget tile;
    tile.resize(320, 240);
    NSGridWidget grid(&tile);
    grid.setGeometry(0, 0, 320, 240);
    tile.show();
    // A text without a 1 selects no cell, so the click below is the only selection.
    grid.setGridText(QStringLiteral("old"));
    sendMouse(&grid, QEvent::MouseButtonPress, {45, 65}, Qt::LeftButton);
    sendMouse(&grid, QEvent::MouseButtonRelease, {45, 65}, Qt::NoButton);
    const QString text = grid.gridText();

    // Another program renames the channel after the tile read its row.
    dbtest::shell(file, QStringLiteral("update channels set name='renamed' where id=5;"));
    // The tile's copy of the row is stale by now. Had the store written the whole row back, the
    // new name would be lost; the check of the row shows that it survives.
    ASSERT_TRUE(selectAreaChanged("old", text));
    EXPECT_TRUE(storeSelectArea(5, text, file));
    EXPECT_EQ(row(QStringLiteral("channels"), 5), QStringLiteral("renamed|70|NULL|") + text);
    EXPECT_EQ(row(QStringLiteral("channels"), 6), QStringLiteral("door|50|n|other"));
    // All 383 characters must arrive, none cut off.
    EXPECT_EQ(dbtest::shellValue(file, QStringLiteral("select length(select_area) from channels where id=5;")),
              QStringLiteral("383"));

    // The id decides the table: 5 goes to channels, while 1000001 goes to channels_on under that
    // same id.
    EXPECT_TRUE(storeSelectArea(1000001, text, file));
    EXPECT_EQ(row(QStringLiteral("channels_on"), 1000001), QStringLiteral("r|50|NULL|") + text);
}

TEST_F(GridStore, NoRowIsCreatedOrOverwrittenWithoutAReadRow)
{
    const QString text = textWith({{0, 0}});
    // Both tables are captured whole, so a stray insert or update by any of the refused calls
    // shows up in the comparison at the end.
    const QString before = dbtest::shell(file, QStringLiteral("select * from channels; select * from channels_on;")).join('\n');
    EXPECT_FALSE(storeSelectArea(0, text, file)) << "a tile's default row";
    EXPECT_FALSE(storeSelectArea(99, text, file)) << "no such row";
    EXPECT_FALSE(storeSelectArea(1000099, text, file));
    EXPECT_FALSE(storeSelectArea(5, QString(512, QLatin1Char('1')), file)) << "too long";
    EXPECT_EQ(dbtest::shell(file, QStringLiteral("select * from channels; select * from channels_on;")).join('\n'),
              before);

    // SQLite normally creates a database file that does not exist, so besides the failed result
    // the test checks that no file appeared.
    const QString missing = home() + QStringLiteral("/elsewhere/orva.db");
    EXPECT_FALSE(storeSelectArea(5, text, missing));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(SelectAreaChanged, LengthAndCase)
{
    struct Case {
        const char *stored;
        QString text;
        bool changed;
    };
    // The comparison is case-sensitive. A text of 511 characters still counts as a change, but one
    // of 512 is reported as unchanged, in line with storeSelectArea() refusing that length.
    const Case cases[] = {
        {"1,0", QStringLiteral("1,0"), false},
        {"1,0", QStringLiteral("0,1"), true},
        {"a", QStringLiteral("A"), true},
        {"", QString(511, QLatin1Char('0')), true},
        {"", QString(512, QLatin1Char('0')), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectAreaChanged(c.stored, c.text), c.changed) << c.stored << " -> " << c.text.left(8).toStdString();
}

} // namespace

} // namespace grid_selector_test
