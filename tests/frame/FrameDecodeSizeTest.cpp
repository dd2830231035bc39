// The page asks the sites for pictures of its tiles' size: before recordings
// open into the grid (their first pictures come at that size), once the
// tiles settle, and again after the window is resized, each channel's last
// display size is its tile's size (a larger one makes the decoders
// scale to pixels nobody sees; a smaller one shows a blurred picture).

#include "FakeSite.h"
#include "OCCell.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace frame_decode_size_test {

namespace {

struct OpenPage {
    std::unique_ptr<OCDisplayFrame> page{new OCDisplayFrame};
    std::vector<FakeSite *> sites;

    OpenPage(QSize size, int count)
    {
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        page->resize(size);
        page->show();
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), count, QString(),
                              QString());
        // Past the first few, the tiles come a few per turn of the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return !page->isOpening(); }));
    }
    ~OpenPage() { page->closeAllWidgets(); }

    // Empty when every tile has come to its cell and its site was last told
    // its size (only counting what came before the site opened, with
    // beforeOpening); else the first tile that has not.
    QString mismatch(bool beforeOpening = false) const
    {
        for (IDPWidget *tile : page->widgets()) {
            auto *site = dynamic_cast<FakeSite *>(tile->getSite(0));
            if (!site)
                return QStringLiteral("a tile without its site");
            int row = -1, col = -1;
            if (!page->layoutModel()->findWidget(tile, col, row))
                return QStringLiteral("a tile outside the grid");
            const OCCell *cell = page->layoutModel()->getCell(row, col);
            if (QRect(cell->pos, cell->size) != tile->getTileGeometry())
                return QStringLiteral("a tile still moving to its cell");
            const int channel = tile->getChannel(0);
            QSize told;
            for (const FakeSite::Call &c : site->calls()) {
                if (beforeOpening && c.name == "open")
                    break;
                if (c.name == "setChannelDisplaySize" && c.args[1] == channel)
                    told = QSize(int(c.args[2]), int(c.args[3]));
            }
            const QSize size = tile->getTileGeometry().size();
            if (told != size)
                return QStringLiteral("channel %1: told %2x%3%4, tile %5x%6")
                    .arg(channel)
                    .arg(told.width())
                    .arg(told.height())
                    .arg(beforeOpening ? QStringLiteral(" before opening") : QString())
                    .arg(size.width())
                    .arg(size.height());
        }
        return QString();
    }
    bool settlesSized(QString *last)
    {
        const bool ok = testsupport::waitFor([&] { return (*last = mismatch()).isEmpty(); }, std::chrono::seconds(10));
        return ok;
    }
};

} // namespace

TEST(FrameDecodeSize, EachChannelIsAskedForItsTilesSizeAfterOpeningAndAfterAResize)
{
    struct Row {
        int count;
        QSize first, second;
    } rows[] = {
        {1, {800, 600}, {1280, 720}},
        {4, {1280, 720}, {800, 600}},
        {16, {1920, 1080}, {1280, 720}},
    };
    for (const Row &r : rows) {
        OpenPage p(r.first, r.count);
        ASSERT_EQ(p.page->widgets().size(), r.count);
        QString last;
        EXPECT_TRUE(p.settlesSized(&last)) << r.count << " channels opened: " << last.toStdString();
        EXPECT_EQ(p.mismatch(true).toStdString(), "") << r.count << " channels";
        const QSize before = p.page->widgets().first()->getTileGeometry().size();
        p.page->resize(r.second);
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return p.page->widgets().first()->getTileGeometry().size() != before; }, std::chrono::seconds(10)))
            << r.count << " channels: the tiles keep their size after the resize";
        EXPECT_TRUE(p.settlesSized(&last)) << r.count << " channels resized: " << last.toStdString();
    }
}

// The tiles slide into their cells as a page opens: their sites decode for
// the cells' sizes all along, never for a size a tile passes on its way
// (the first pictures would show blurred, and a tile paused on one of
// them stayed blurred).
TEST(FrameDecodeSize, TilesSlidingInAskForTheirCellsSizeOnly)
{
    for (int count : {1, 4}) {
        OpenPage p(QSize(1280, 720), count);
        QString last;
        ASSERT_TRUE(p.settlesSized(&last)) << last.toStdString();
        for (IDPWidget *tile : p.page->widgets()) {
            auto *site = dynamic_cast<FakeSite *>(tile->getSite(0));
            ASSERT_NE(site, nullptr);
            const QSize size = tile->getTileGeometry().size();
            const int channel = tile->getChannel(0);
            QStringList told;
            for (const FakeSite::Call &c : site->calls())
                if (c.name == "setChannelDisplaySize" && c.args[1] == channel)
                    told << QStringLiteral("%1x%2").arg(c.args[2]).arg(c.args[3]);
            ASSERT_FALSE(told.isEmpty());
            for (const QString &one : told)
                EXPECT_EQ(one, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))
                    << count << " channels, channel " << channel << ": told " << told.join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace frame_decode_size_test
