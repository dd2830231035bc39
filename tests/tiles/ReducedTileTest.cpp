// The reduced tile the factory makes for type 2, and the painter tile's
// selection grid storing its text in the shared database.

#include "FakeSite.h"
#include "TNWidget.h"
#include "TileTestSupport.h"

#include "../database/DatabaseTestSupport.h"
#include "DatabaseContext.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"

#include <QPointer>
#include <QTemporaryDir>

namespace reduced_tile_test {

using namespace tiletest;
using overlaytest::sendMouse;

namespace {

class ReducedTile : public TileTest
{
protected:
    FakeSite site;
};

} // namespace

TEST_F(ReducedTile, FactoryTypeTwoMakesTheReducedTile)
{
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::TN_WIDGET, 0, 3));
    auto *tile = dynamic_cast<TNWidget *>(out);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(out->getChannelCount(), 3);
    EXPECT_EQ(int(out->displayType), int(IDPWidget::TN_WIDGET));
    // Its area editor has no parent and is never shown; it has no grid.
    DragRectWidget *editor = out->getDragRectWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), nullptr);
    tile->resize(200, 100);
    tile->show();
    out->slotSelectionAreaClicked(true);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(tile->findChildren<NSGridWidget *>().isEmpty());
    EXPECT_FALSE(out->selectionGridShown);
    destroyDPWidget(&out);

    // The other types are not the reduced tile.
    ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::ND_WIDGET, 0, 1));
    EXPECT_EQ(dynamic_cast<TNWidget *>(out), nullptr);
    destroyDPWidget(&out);
}

TEST_F(ReducedTile, ZoomDirectionsGiveTheUnknownCode)
{
    struct Case {
        const char *tile;
        IDPWidget::DISPLAY_TYPE type;
        int direction;
        int start;
    };
    const Case cases[] = {
        {"reduced", IDPWidget::TN_WIDGET, 9, 37},  {"reduced", IDPWidget::TN_WIDGET, 10, 37},
        {"reduced", IDPWidget::TN_WIDGET, 0, 37},  {"reduced", IDPWidget::TN_WIDGET, 1, 4},
        {"reduced", IDPWidget::TN_WIDGET, 8, 8},   {"painter", IDPWidget::ND_WIDGET, 9, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tile) + " " + std::to_string(c.direction));
        NDWidget *tile = makeTile(QRect(0, 0, 320, 240), false, c.type);
        tile->setSite(&site, 4, 0);
        QList<QPair<int, int>> codes;
        QObject::connect(tile, &NDWidget::signalPtzControl,
                         [&](int channel, PTZCMD::CMD command) { codes.append({channel, int(command)}); });
        tile->slotPtzSignal(c.direction, 1, true);
        tile->slotPtzSignal(c.direction, 1, false);
        ASSERT_EQ(codes.size(), 2);
        EXPECT_EQ(codes[0], qMakePair(4, c.start));
        EXPECT_EQ(codes[1], qMakePair(4, c.start + 1));
        delete tile;
    }
}

TEST_F(ReducedTile, NeverWritesTheWaitingText)
{
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback ? "playback" : "live");
        NDWidget *tile = makeTile(QRect(0, 0, 320, 240), playback, IDPWidget::TN_WIDGET);
        tile->setSite(&site, 0, 0);
        pushSolid(tile, &site, 0, 8, 8, Qt::red);
        tile->tick();
        tile->setBottomText(OCScreenBottomMenu::Mode, QString());
        // The painter tile writes its text after 301 ticks; run past two
        // rounds of the reduced tile's own count of 500.
        for (int i = 0; i < 1200; ++i) {
            tile->tick();
            ASSERT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), QString()) << "tick " << i;
        }
        delete tile;
    }
}

TEST_F(ReducedTile, PtzModeMakesNoPad)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240), false, IDPWidget::TN_WIDGET);
    tile->slotPTZClicked(true);
    EXPECT_TRUE(tile->isPtzMode());
    EXPECT_EQ(tile->ptzPanel(), nullptr);
    EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::Ptz));
    tile->slotPTZClicked(false);
    EXPECT_FALSE(tile->isPtzMode());
    EXPECT_FALSE(tile->isBottomItemVisible(OCScreenBottomMenu::Ptz));

    // An existing pad is only shown, centred, and hidden again.
    tile->createPtzPanel(nullptr);
    QPointer<OCPTZPanel> pad = tile->ptzPanel();
    ASSERT_FALSE(pad.isNull());
    tile->slotPTZClicked(true);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->size(), QSize(320 / 3, 240 / 3));
    EXPECT_LE((pad->geometry().center() - tile->rect().center()).manhattanLength(), 2);
    tile->slotPTZClicked(false);
    ASSERT_FALSE(pad.isNull());
    EXPECT_FALSE(pad->isVisible());
    delete tile;
}

namespace {

// A painter tile over a main database under a private home folder.
class TileGridStore : public TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        DatabaseContext context;
        context.homeFolder = m_home.path();
        context.productFolder = QStringLiteral("orva");
        setDatabaseContext(context);
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("orva")));
        file = overlaytest::makeGridDatabase();
    }
    void TearDown() override
    {
        resetDatabaseContext();
        TileTest::TearDown();
    }

    QString stored(qint64 id)
    {
        return dbtest::shellValue(file, QStringLiteral("select name || '|' || brightness || '|' || select_area"
                                                       " from channels where id=%1;")
                                            .arg(id));
    }

    // Opens the grid, drags from `press` to `release` (a click when they are
    // equal), closes it.
    void clickCell(NDWidget *tile, QPoint press, bool readOnly, QPoint release = QPoint(-1, -1))
    {
        if (release == QPoint(-1, -1))
            release = press;
        tile->slotSelectionAreaClicked(true);
        NSGridWidget *grid = tile->selectionGrid();
        ASSERT_NE(grid, nullptr);
        sendMouse(grid, QEvent::MouseButtonPress, press, Qt::LeftButton);
        sendMouse(grid, QEvent::MouseMove, release, Qt::LeftButton);
        sendMouse(grid, QEvent::MouseButtonRelease, release, Qt::NoButton);
        tile->slotSelectionAreaClicked(false, readOnly);
    }

    QString file;

private:
    QTemporaryDir m_home;
};

} // namespace

TEST_F(TileGridStore, OpeningShowsTheRowsTextOverTheTile)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240));
    EXPECT_EQ(tile->selectionGrid(), nullptr);
    CHANNEL_DB_ITEM row;
    row.id = 5;
    row.name = "gate";
    row.select_area = "0,1";
    tile->setChannelInfo(row, 0);
    tile->slotSelectionAreaClicked(true);
    NSGridWidget *grid = tile->selectionGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(tile->selectionGridShown);
    EXPECT_EQ(grid->geometry(), tile->rect());
    EXPECT_TRUE(grid->isSelected(1, 0));
    EXPECT_FALSE(grid->isSelected(0, 0));
    // The top bar stays above the grid.
    const QObjectList kids = tile->children();
    EXPECT_GT(kids.indexOf(tile->topBar()), kids.indexOf(grid));

    // The grid follows the tile's size and keeps the cells being edited.
    sendMouse(grid, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    sendMouse(grid, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    ASSERT_TRUE(grid->isSelected(0, 0));
    tile->resize(480, 360);
    EXPECT_EQ(grid->geometry(), QRect(0, 0, 480, 360));
    EXPECT_TRUE(grid->isSelected(0, 0));
    EXPECT_TRUE(grid->isSelected(1, 0));
    tile->slotSelectionAreaClicked(false, true);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(tile->selectionGridShown);

    // The area editor is the tile's own hidden child.
    DragRectWidget *editor = tile->getDragRectWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), tile);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(tile->getDragRectWidget(), editor);
    delete tile;
}

TEST_F(TileGridStore, ClosingStoresOnlySelectAreaOfTheReadRow)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240));
    CHANNEL_DB_ITEM row;
    row.id = 5;
    row.name = "gate";
    row.brightness = 10;  // differs from the database: must not be written
    row.select_area = "old";
    tile->setChannelInfo(row, 0);
    // Another program renames the channel after the tile read its row.
    dbtest::shell(file, QStringLiteral("update channels set name='renamed' where id=5;"));
    QStringList spy;
    QObject::connect(tile, &NDWidget::signalChangeChannelGrid, [&](IDPWidget *from, const QString &text) {
        EXPECT_EQ(from, tile);
        spy.append(text);
    });

    clickCell(tile, QPoint(45, 65), false);  // 20 x 20 cells: column 2, row 3
    ASSERT_EQ(spy.size(), 1);
    const QString text = spy[0];
    EXPECT_EQ(text.split(QLatin1Char(',')).size(), 192);
    EXPECT_EQ(text.split(QLatin1Char(','))[3 * 16 + 2], QStringLiteral("1"));
    EXPECT_EQ(text.count(QLatin1Char('1')), 1);
    EXPECT_EQ(stored(5), QStringLiteral("renamed|70|") + text);
    EXPECT_EQ(stored(6), QStringLiteral("door|50|other"));
    CHANNEL_DB_ITEM kept;
    ASSERT_TRUE(tile->getChannelInfo(kept, 0));
    EXPECT_EQ(QString::fromUtf8(kept.select_area), text);

    // Read-only closing and an unchanged text store nothing and say nothing.
    clickCell(tile, QPoint(5, 5), true);
    tile->slotSelectionAreaClicked(true);
    tile->slotSelectionAreaClicked(false);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(stored(5), QStringLiteral("renamed|70|") + text);
    delete tile;
}

TEST_F(TileGridStore, ATileWithoutADatabaseRowWritesNothing)
{
    NDWidget *tile = makeTile(QRect(0, 0, 320, 240));
    const QString before = dbtest::shell(file, QStringLiteral("select * from channels;")).join('\n');
    QStringList spy;
    QObject::connect(tile, &NDWidget::signalChangeChannelGrid, [&](IDPWidget *from, const QString &text) {
        EXPECT_EQ(from, tile);
        spy.append(text);
    });
    // No row at all (its default text selects every cell: a left drag
    // clears some), then a default row (id 0) with an empty text.
    clickCell(tile, QPoint(65, 65), false, QPoint(25, 65));
    CHANNEL_DB_ITEM row;
    row.select_area.clear();
    tile->setChannelInfo(row, 0);
    clickCell(tile, QPoint(65, 65), false);
    EXPECT_EQ(dbtest::shell(file, QStringLiteral("select * from channels;")).join('\n'), before);
    // The tile still keeps the text and reports it.
    EXPECT_EQ(spy.size(), 2);
    delete tile;
}

TEST_F(ReducedTile, EveryRecordIsAnOrdinaryPictureAndEventsKeepOnlyTheirFlag)
{
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, mainWindow.get(), frame.get(), IDPWidget::TN_WIDGET, 0, 1));
    auto *tile = dynamic_cast<TNWidget *>(out);
    ASSERT_NE(tile, nullptr);
    tile->setSite(&site, 0, 0);
    const QByteArray bytes = solidRgba(8, 6, Qt::red);
    PUSHVIDEO video;
    video.kind = 1; // an overlay picture to the painter tile
    video.pixels = reinterpret_cast<uchar *>(const_cast<char *>(bytes.constData()));
    video.width = 8;
    video.height = 6;
    video.site = &site;
    video.channel = 0;
    video.date = 20240131;
    video.time = 120000;
    EXPECT_EQ(out->pushVideo(&video), 0);
    EXPECT_EQ(tile->picture(0).size(), QSize(8, 6));
    EXPECT_EQ(tile->picture(0).pixel(2, 2), qRgb(255, 0, 0));

    out->setEventState(true);
    EXPECT_TRUE(tile->getEventState());
    out->setEventState(false);
    EXPECT_FALSE(tile->getEventState());
    destroyDPWidget(&out);
}

} // namespace reduced_tile_test
