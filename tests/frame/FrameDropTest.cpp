// Drops on the page, as synthesized QDropEvents with text MIME data: a tile
// dragged onto another swaps with it, onto an edge opens a row or column; a
// recording dropped from outside opens a tile with its own site and the
// channel its time table names; malformed and forbidden items open nothing.

#include "Configuration.h"
#include "FakeSite.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "RecGen.h"
#include "WaitFor.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frame_drop_test {

namespace {

// A page whose drops count as its own tile drags while `internal` is set
// (QDrag's source is known only to a drag run by Qt itself).
class DropPage : public OCDisplayFrame
{
public:
    bool internal = false;

protected:
    QObject *dropSource(const QDropEvent *event) const override
    {
        return internal ? const_cast<DropPage *>(this) : OCDisplayFrame::dropSource(event);
    }
    void startWidgetDrag(QMouseEvent *) override {}
};

struct DropFixture {
    std::unique_ptr<DropPage> page{new DropPage};
    std::vector<FakeSite *> sites;
    int questions = 0;
    int savedPermission = g_configuration.userPermission;

    explicit DropFixture(int tiles)
    {
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(800, 600);
        page->messageBox = [this](const QString &, const QString &, int) {
            ++questions;
            return 0;
        };
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        if (tiles > 0) {
            page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), tiles, QString(),
                                  QString());
            // Past the first few, the tiles come a few per turn of the event loop.
            EXPECT_TRUE(testsupport::waitFor([&] { return !page->isOpening(); }));
        }
        page->show();
        page->relocateWidgets();
    }
    ~DropFixture() { g_configuration.userPermission = savedPermission; }

    OCDisplayLayout *grid() const { return page->layoutModel(); }
    QRect cellRect(int row, int col) const
    {
        const OCCell *cell = grid()->getCell(row, col);
        return QRect(cell->pos, cell->size);
    }
    IDPWidget *at(int row, int col) const { return grid()->widgetInCell(row, col); }
    void drop(const QString &text, QPoint pos)
    {
        QMimeData data;
        data.setText(text);
        // As a drag does: it enters the page (which becomes the target), then drops.
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &enter);
        QDropEvent event(QPointF(pos), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page.get(), &event);
    }
    // Presses the tile of a cell (the start of a drag) and drops it at pos.
    void dragCell(int row, int col, QPoint pos)
    {
        QTest::mousePress(page.get(), Qt::LeftButton, Qt::NoModifier, cellRect(row, col).center());
        const QString text = page->dragText();
        page->internal = true;
        drop(text, pos);
        page->internal = false;
        QTest::mouseRelease(page.get(), Qt::LeftButton, Qt::NoModifier, pos);
    }
};

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

TEST(FrameDrop, ATileDroppedInsideAnotherSwapsWithIt)
{
    DropFixture f(4);
    IDPWidget *a = f.at(0, 1), *b = f.at(1, 0);
    f.dragCell(0, 1, f.cellRect(1, 0).center());
    EXPECT_EQ(f.at(0, 1), b);
    EXPECT_EQ(f.at(1, 0), a);
    EXPECT_EQ(f.page->widgetCount(), 4);
}

TEST(FrameDrop, ATileDroppedOnTheRightEdgeOfTheLastColumnOpensAColumnAndEmptyRowsGo)
{
    DropFixture f(3);
    ASSERT_EQ(f.at(1, 1), nullptr);
    IDPWidget *moved = f.at(1, 0);
    const QRect target = f.cellRect(0, 1);
    f.dragCell(1, 0, QPoint(target.right() - 2, target.center().y()));
    ASSERT_EQ(f.grid()->getColumnCount(), 3);
    EXPECT_EQ(f.at(0, 2), moved);
    // Its old row held nothing else and was removed.
    EXPECT_EQ(f.grid()->getRowCount(), 1);
}

TEST(FrameDrop, ATileDroppedOnTheTopEdgeOpensARowAboveTheTarget)
{
    DropFixture f(4);
    IDPWidget *moved = f.at(1, 1), *target = f.at(0, 0);
    const QRect r = f.cellRect(0, 0);
    f.dragCell(1, 1, QPoint(r.center().x(), r.top() + 2));
    ASSERT_EQ(f.grid()->getRowCount(), 3);
    EXPECT_EQ(f.at(0, 0), moved);
    EXPECT_EQ(f.at(1, 0), target);
}

TEST(FrameDrop, ADropWhoseSourceCellNoLongerHoldsTheDraggedTileMovesNothing)
{
    DropFixture f(4);
    QTest::mousePress(f.page.get(), Qt::LeftButton, Qt::NoModifier, f.cellRect(0, 1).center());
    const QString text = f.page->dragText();
    // The grid changed while the drag ran.
    ASSERT_TRUE(f.grid()->swapCells(nullptr, 0, 1, 0, 0));
    IDPWidget *cells[] = {f.at(0, 0), f.at(0, 1), f.at(1, 0), f.at(1, 1)};
    f.page->internal = true;
    f.drop(text, f.cellRect(1, 1).center());
    f.drop(QString(), f.cellRect(1, 1).center());
    f.drop(QStringLiteral("ROW:x:COL:1"), f.cellRect(1, 1).center());
    f.drop(QStringLiteral("ROW:0"), f.cellRect(1, 1).center());
    EXPECT_EQ(f.at(0, 0), cells[0]);
    EXPECT_EQ(f.at(0, 1), cells[1]);
    EXPECT_EQ(f.at(1, 0), cells[2]);
    EXPECT_EQ(f.at(1, 1), cells[3]);
}

TEST(FrameDrop, DroppedRecordingsOpenWithTheirOwnSitesAndTheChannelsOfTheirTables)
{
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 6;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    spec.base.durationMs = 2000;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    QString ch5, ch2;
    for (const recgen::FileInfo &file : manifest.files) {
        if (file.channel == 5)
            ch5 = file.path;
        if (file.channel == 2)
            ch2 = file.path;
    }
    ASSERT_FALSE(ch5.isEmpty());
    ASSERT_FALSE(ch2.isEmpty());

    DropFixture f(1);
    QSignalSpy opened(f.page.get(), &OCDisplayFrame::signalLoadingDialogOpen);
    QSignalSpy requests(f.page.get(), &OCDisplayFrame::signalCreateFileItem);
    // A path through "..": the tile shows the canonical one.
    const QString indirect = folder + QStringLiteral("/../rec/") + QFileInfo(ch5).fileName();
    f.drop(fileUrl(indirect) + QLatin1Char(';') + fileUrl(ch2), f.cellRect(0, 0).center());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(requests[0][1].toPoint(), f.cellRect(0, 0).center());
    EXPECT_EQ(requests[1][1].toPoint(), QPoint(-1, -1)) << "later items go to the first free cell";
    EXPECT_EQ(requests[0][3].toDateTime(), QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(requests[0][4].toInt(), 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.page->widgetCount() == 3; }));

    ASSERT_EQ(f.sites.size(), 3u);
    const SITEINFO &first = f.sites[1]->info;
    const SITEINFO &second = f.sites[2]->info;
    EXPECT_EQ(first.siteAddress, QFileInfo(ch5).canonicalFilePath());
    EXPECT_EQ(first.channelMask, quint64(1) << 5);
    EXPECT_EQ(second.siteAddress, QFileInfo(ch2).canonicalFilePath());
    EXPECT_EQ(second.channelMask, quint64(1) << 2);
    EXPECT_NE(first.siteKey, second.siteKey);
    EXPECT_NE(first.siteKey, f.sites[0]->info.siteKey);
    EXPECT_EQ(f.page->widgets().at(1)->getChannel(0), 5);

    // A folder asks for up to 16 cameras.
    f.drop(fileUrl(folder), QPoint(-1, -1));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2][2].toString(), QFileInfo(folder).canonicalFilePath());
    EXPECT_EQ(requests[2][4].toInt(), 16);
}

TEST(FrameDrop, MalformedItemsAndUnknownWordsOpenNothingAndShowNoWaitDialog)
{
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    g_configuration.userPermission = 0xffff;
    const QString items[] = {
        QStringLiteral("SITE:5"),
        QStringLiteral("SITE:x:CH:-1"),
        QStringLiteral("SITE:5:CH:two"),
        QStringLiteral("SITE:5:CH:2:DATE:20240131"),
        QStringLiteral("SITE:5:CH:2:TIME:20240131:X:120000"),
        QStringLiteral("SITE:-5:CH:2"),
        QStringLiteral("FAVORITE:1"),
        QStringLiteral("FAVORITE_SITE:1:CH:x"),
        QStringLiteral("site:5:CH:-1"),
        QStringLiteral("hello"),
        QStringLiteral(";;:;"),
        QStringLiteral("ROW:0:COL:1"),
        fileUrl(dir.path() + QStringLiteral("/missing.ssf")),
        fileUrl(text),
        QStringLiteral("file:relative/a.ssf"),
        QStringLiteral("file://host/share/a.ssf"),
    };
    DropFixture f(1);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (auto signal : {QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateSiteItem),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateSiteItemPB),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateChannelItem),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateChannelItemPB),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateFavoriteChannelItem),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalCreateFileItem),
                        QMetaMethod::fromSignal(&OCDisplayFrame::signalLoadingDialogOpen)})
        spies.emplace_back(new QSignalSpy(f.page.get(), signal));
    for (const QString &item : items) {
        f.drop(item, QPoint(10, 10));
        for (const auto &spy : spies)
            EXPECT_TRUE(spy->isEmpty()) << item.toStdString() << " " << spy->signal().toStdString();
    }
    QApplication::processEvents();
    EXPECT_EQ(f.page->widgetCount(), 1);
    EXPECT_EQ(f.questions, 0);
}

TEST(FrameDrop, WellFormedSiteItemsBecomeRequestsAndAMissingPermissionEndsTheDrop)
{
    QTemporaryDir dir;
    const QString rec = dir.path() + QStringLiteral("/a.SSF");
    QFile file(rec);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DropFixture f(1);
    QSignalSpy site(f.page.get(), &OCDisplayFrame::signalCreateSiteItem);
    QSignalSpy channelPB(f.page.get(), &OCDisplayFrame::signalCreateChannelItemPB);
    QSignalSpy fileItem(f.page.get(), &OCDisplayFrame::signalCreateFileItem);
    QSignalSpy favorite(f.page.get(), &OCDisplayFrame::signalCreateFavoriteChannelItem);
    QSignalSpy opened(f.page.get(), &OCDisplayFrame::signalLoadingDialogOpen);

    g_configuration.userPermission = 1;
    f.drop(QStringLiteral("SITE:5:CH:-1;SITE:5:CH:2:DATE:20240131:TIME:120000"), QPoint(30, 40));
    ASSERT_EQ(site.size(), 1);
    EXPECT_EQ(site[0][0].toULongLong(), 5u);
    EXPECT_EQ(site[0][1].toPoint(), QPoint(30, 40));
    ASSERT_EQ(channelPB.size(), 1);
    EXPECT_EQ(channelPB[0][1].toInt(), 2);
    EXPECT_EQ(channelPB[0][2].toPoint(), QPoint(-1, -1));
    EXPECT_EQ(channelPB[0][3].toInt(), 20240131);
    EXPECT_EQ(channelPB[0][4].toInt(), 120000);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(f.questions, 0);

    // Without bit 32 a favorite stops the drop; the file before it stands,
    // the one after it is dropped. The extension matches in any case.
    f.drop(fileUrl(rec) + QStringLiteral(";FAVORITE:7:CH:-1;") + fileUrl(rec), QPoint(30, 40));
    EXPECT_EQ(fileItem.size(), 1);
    EXPECT_EQ(favorite.size(), 0);
    EXPECT_EQ(f.questions, 1);

    // The create slots check again: a queued request made before the
    // permission went opens nothing.
    QSignalSpy closed(f.page.get(), &OCDisplayFrame::signalLoadingDialogClose);
    g_configuration.userPermission = 0;
    f.page->slotCreateSiteItem(5, QPoint(1, 1));
    EXPECT_EQ(f.questions, 2);
    EXPECT_GE(closed.size(), 1);
    // And a file request for a path that is no recording opens no site.
    const size_t before = f.sites.size();
    f.page->slotCreateFileItem(0, QPoint(-1, -1), dir.path() + QStringLiteral("/gone.ssf"), QDateTime(), 1);
    EXPECT_EQ(f.sites.size(), before);
}

// The two tiles of a swap slide across each other and across the others
// while pictures keep arriving. At every step, what the window shows (read
// back from the display) holds each tile's picture only where that tile is
// and nothing above it, and the page's background wherever no tile is.
TEST(FrameDrop, SlidingTilesLeaveNoCopyWhereTheyNoLongerAre)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "reads the window back from a display";
    DropFixture f(4);
    f.page->setStyleSheet(QStringLiteral("background: rgb(20,40,90)"));
    const QRgb background = qRgb(20, 40, 90);
    const quint32 colours[] = {0xD03030FF, 0x30B040FF, 0x3050D0FF, 0xD0B020FF};
    ASSERT_EQ(f.sites.size(), 1u);
    for (int k = 0; k < 4; ++k)
        f.sites[0]->emitSolidPictures(k, 1, 64, 48, colours[k]);
    ASSERT_TRUE(f.sites[0]->waitIdle());
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (IDPWidget *tile : f.page->widgets())
            if (tile->getBottomText(0) != QLatin1String("PLAY"))
                return false;
        return true;
    }));
    QAbstractAnimation *slide = f.page->dropAnimation();
    ASSERT_NE(slide, nullptr);
    f.dragCell(0, 0, f.cellRect(1, 1).center());
    slide->pause();
    ASSERT_GT(slide->duration(), 0);
    for (int t = 0; t <= slide->duration(); t += 10) {
        // A picture has just come to every tile (its repaint is pending) when the slide moves on.
        for (IDPWidget *tile : f.page->widgets())
            dynamic_cast<QWidget *>(tile)->update();
        slide->setCurrentTime(t);
        // Where each tile's colour may show: its rectangle less the tiles
        // stacked above it; and what the display shows. The step's repaints
        // have reached the display once two readings of both agree; a copy
        // left behind stays, as nothing repaints it.
        struct Reading {
            QImage shown;
            QMap<QRgb, QRegion> home;
            QRegion above;
            QList<QRect> rects;
        };
        const auto read = [&] {
            QApplication::processEvents();
            Reading r;
            const QObjectList children = f.page->children();
            for (int k = children.size() - 1; k >= 0; --k) {
                auto *w = qobject_cast<QWidget *>(children[k]);
                auto *tile = dynamic_cast<IDPWidget *>(w);
                if (!tile || !w->isVisible())
                    continue;
                const quint32 c = colours[tile->getChannel(0)];
                r.home[qRgb(c >> 24, (c >> 16) & 255, (c >> 8) & 255)] = QRegion(w->geometry()) - r.above;
                r.above += w->geometry();
                r.rects << w->geometry();
            }
            r.shown = QGuiApplication::primaryScreen()
                          ->grabWindow(f.page->winId())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
            return r;
        };
        Reading reading = read();
        for (int tries = 0; tries < 50; ++tries) {
            QTest::qWait(20);
            Reading again = read();
            const bool settled = again.shown == reading.shown && again.rects == reading.rects;
            reading = again;
            if (settled)
                break;
        }
        const QImage &shown = reading.shown;
        const QMap<QRgb, QRegion> &home = reading.home;
        const QRegion &above = reading.above;
        ASSERT_FALSE(shown.isNull());
        int stale = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const QPoint at(x, y);
                const bool wrong = above.contains(at) ? home.contains(p) && !home[p].contains(at) : p != background;
                if (wrong && stale++ == 0)
                    first = at;
            }
        if (stale > 0)
            shown.save(QStringLiteral("slide-stale-%1ms.png").arg(t));
        QString rects;
        for (const QRect &r : reading.rects)
            rects += QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        EXPECT_EQ(stale, 0) << "at " << t << " ms, first at " << first.x() << "," << first.y() << "; tiles"
                            << rects.toStdString();
    }
}

} // namespace frame_drop_test
