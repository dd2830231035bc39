// Titles on small tiles: a cut title keeps the number that tells the tiles
// apart and shows that it is cut, and the bottom bar's texts never run into it.

#include "BarText.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "TileTestSupport.h"

#include <QFontMetrics>
#include <QSet>

namespace tile_title_test {

using namespace tiletest;

namespace {

const QChar kEllipsis(0x2026);

class TileTitles : public TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        overlaytest::showBarTextsAndBands();
    }

    // A playback tile as a page shows it before a picture came.
    NDWidget *titledTile(QSize size, const QString &title, const QString &status)
    {
        NDWidget *tile = makeTile(QRect(QPoint(0, 0), size), true);
        tile->setTopText(OCScreenMenu::ChannelTitle, title);
        tile->setBottomText(OCScreenBottomMenu::Mode, status);
        tile->setBottomText(OCScreenBottomMenu::DateTime, QString());
        tile->topBar()->updateLayout();
        tile->bottomBar()->updateLayout();
        return tile;
    }

    static QImage paint(NDWidget *tile) { return tile->grab().toImage(); }

    // Bounding box of the pixels where two pictures differ.
    static QRect differing(const QImage &a, const QImage &b)
    {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

TEST(TitleText, CutTitlesKeepTheirNumberAndShowTheCut)
{
    const QFont font(QStringLiteral("Arial"), 13);
    const QFontMetrics metrics(font);
    const auto room = [&](const QString &text) { return barTextRoom(metrics, text); };
    const QString title = QStringLiteral("CAM 07");
    EXPECT_EQ(elideTitleText(metrics, title, room(title)), title);
    EXPECT_EQ(elideTitleText(metrics, title, room(title) + 50), title);
    const struct {
        const char *text;
        const char *tail;
    } cases[] = {{"CAM 07", "07"}, {"Front door 12", "12"}, {"Site: CAM 64", "64"}, {"Lobby", nullptr}};
    for (const auto &c : cases) {
        const QString text = QLatin1String(c.text);
        SCOPED_TRACE(c.text);
        // Every room from just too small down to the bare ellipsis and number.
        const int smallest = room(kEllipsis + QLatin1String(c.tail ? c.tail : ""));
        for (int r = room(text) - 1; r >= smallest; --r) {
            const QString shown = elideTitleText(metrics, text, r);
            ASSERT_FALSE(shown.isEmpty()) << r;
            EXPECT_LE(room(shown), r);
            EXPECT_TRUE(shown.contains(kEllipsis)) << qPrintable(shown);
            if (c.tail) {
                EXPECT_TRUE(shown.endsWith(kEllipsis + QLatin1String(c.tail))) << qPrintable(shown);
            }
        }
    }
    // No room even for a cut text: nothing rather than a clipped one.
    EXPECT_TRUE(elideTitleText(metrics, title, 2).isEmpty());
}

// A 64-tile page at the smallest window has tiles of about 46 x 32 pixels.
TEST_F(TileTitles, SixtyFourTinyTilesStayApartAndTheirTextsDoNotMeet)
{
    const QSize size(46, 32);
    QSet<QString> shownTitles;
    QSet<QByteArray> titleBands;
    for (int n = 1; n <= 64; ++n) {
        const QString title = QStringLiteral("CAM %1").arg(n, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(title.toStdString());
        NDWidget *tile = titledTile(size, title, QStringLiteral("No Channel"));
        OCScreenMenu *top = tile->topBar();
        QRect where;
        QFont font;
        const QString shown = top->shownTitle(&where, &font);
        EXPECT_TRUE(shown.contains(kEllipsis)) << qPrintable(shown);
        EXPECT_TRUE(shown.endsWith(title.right(2))) << qPrintable(shown);
        EXPECT_LE(where.right(), size.width() - 1);
        EXPECT_LE(barTextRoom(QFontMetrics(font), shown), where.width());
        shownTitles.insert(shown);

        const QImage all = paint(tile);
        // The painted title: what changes when it goes.
        tile->setTopText(OCScreenMenu::ChannelTitle, QString());
        const QImage noTitle = paint(tile);
        tile->setTopText(OCScreenMenu::ChannelTitle, title);
        tile->setBottomText(OCScreenBottomMenu::Mode, QString());
        const QImage noStatus = paint(tile);
        const QRect titleInk = differing(all, noTitle);
        const QRect statusInk = differing(all, noStatus);
        ASSERT_FALSE(titleInk.isEmpty()) << "no title painted";
        EXPECT_FALSE(titleInk.intersects(statusInk)) << "the title and the status text meet";
        const QImage band = all.copy(0, 0, size.width(), top->barHeight());
        titleBands.insert(QByteArray(reinterpret_cast<const char *>(band.constBits()), int(band.sizeInBytes())));
        if (n == 1 || n == 64)
            overlaytest::saveScreenshot(all.scaled(all.size() * 4), QStringLiteral("tiny_tile_%1.png").arg(n));
    }
    EXPECT_EQ(shownTitles.size(), 64);
    EXPECT_EQ(titleBands.size(), 64) << "some tiles paint the same title";
}

// Where the tile has room for both lines, both texts show, apart.
TEST_F(TileTitles, TallEnoughTilesShowTitleAndStatusApart)
{
    for (const QSize size : {QSize(46, 80), QSize(160, 90), QSize(320, 240)}) {
        SCOPED_TRACE(size.width());
        NDWidget *tile = titledTile(size, QStringLiteral("CAM 01"), QStringLiteral("No Channel"));
        const QImage all = paint(tile);
        tile->setTopText(OCScreenMenu::ChannelTitle, QString());
        const QImage noTitle = paint(tile);
        tile->setTopText(OCScreenMenu::ChannelTitle, QStringLiteral("CAM 01"));
        tile->setBottomText(OCScreenBottomMenu::Mode, QString());
        const QImage noStatus = paint(tile);
        const QRect titleInk = differing(all, noTitle);
        const QRect statusInk = differing(all, noStatus);
        EXPECT_FALSE(titleInk.isEmpty());
        EXPECT_FALSE(statusInk.isEmpty());
        EXPECT_FALSE(titleInk.intersects(statusInk));
    }
}

} // namespace tile_title_test
