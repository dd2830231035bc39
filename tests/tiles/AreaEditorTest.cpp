// The area editor: which drags make a rectangle, how rectangles are
// numbered, moved, resized from the corner and closed, and how they follow
// a resize of the overlay.

#include "DragRectWidget.h"
#include "DrawRectItem.h"
#include "OverlayPictures.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace area_editor_test {

using overlaytest::OverlayTest;
using overlaytest::sendMouse;

namespace {

// Press, one move with the button held, release: as a user drags.
void drag(QWidget *w, QPoint from, QPoint to)
{
    // Positions are local to the widget that gets the event, so the same helper drags an item by
    // points inside that item.
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class AreaEditor : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        makeEditor();
    }

    // Can be called again within a test: replacing the tile deletes the old one with its child
    // widgets, so earlier editor and item pointers must not be used afterwards.
    void makeEditor()
    {
        tile.reset(new QWidget);
        tile->resize(320, 240);
        editor = new DragRectWidget(tile.get());
        editor->setGeometry(0, 0, 320, 240);
        tile->show();
    }

    // Counts child objects rather than list entries, hidden ones included, so a rectangle that
    // left the list but was not deleted would still show here.
    int liveItems() const { return editor->findChildren<DrawRectItem *>().size(); }

    std::unique_ptr<QWidget> tile;
    // Not owned: the tile is its parent and deletes it.
    DragRectWidget *editor = nullptr;
};

TEST_F(AreaEditor, OnlyRightwardDownwardDragsOfAtLeast20PixelsMakeARectangle)
{
    struct Case {
        QPoint from, to;
        bool kept;
    };
    const Case cases[] = {
        {{10, 10}, {29, 40}, false}, // 19 wide
        {{10, 10}, {40, 29}, false}, // 19 high
        {{10, 10}, {30, 30}, true},  // 20 x 20
        {{100, 100}, {50, 150}, false}, // leftwards
        {{100, 100}, {150, 50}, false}, // upwards
        {{100, 100}, {100, 100}, false}, // a click
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        // A fresh editor for each case keeps the expected count at 0 or 1; a kept rectangle would
        // otherwise be counted again in later cases.
        makeEditor();
        drag(editor, c.from, c.to);
        EXPECT_EQ(editor->drawingItem(), nullptr);
        // An ASSERT, because items()[0] below needs the entry to exist.
        ASSERT_EQ(editor->items().size(), c.kept ? 1 : 0);
        EXPECT_EQ(liveItems(), c.kept ? 1 : 0) << "a discarded rectangle is deleted";
        if (c.kept) {
            // The size is the difference of the points, 30 - 10 = 20, without the extra pixel of
            // an inclusive corner. The fixed 20 x 20 fits the single kept case; another kept case
            // needs its own size.
            EXPECT_EQ(editor->items()[0]->geometry(), QRect(c.from, QSize(20, 20)));
        }
    }
}

TEST_F(AreaEditor, NumbersCountOnlyKeptRectangles)
{
    drag(editor, {10, 10}, {60, 60});
    drag(editor, {100, 10}, {110, 20}); // discarded
    drag(editor, {100, 100}, {160, 150});
    ASSERT_EQ(editor->items().size(), 2);
    EXPECT_EQ(editor->items()[0]->number(), 0);
    EXPECT_EQ(editor->items()[0]->text(), QStringLiteral("no.0"));
    EXPECT_EQ(editor->items()[1]->number(), 1);
    EXPECT_EQ(editor->items()[1]->text(), QStringLiteral("no.1"));

    const DrawRectItem *second = editor->items()[1];
    EXPECT_EQ(second->absoluteRect(), QRect(100, 100, 60, 50));
    // Fractions are of the overlay's size, here 100 / 320 = 0.3125 across and 50 / 240 down.
    EXPECT_DOUBLE_EQ(second->relativeRect().x(), 100.0 / 320);
    EXPECT_DOUBLE_EQ(second->relativeRect().height(), 50.0 / 240);
    // The close button sits in the top right corner.
    EXPECT_EQ(second->closeButton()->geometry(), QRect(60 - 24, 0, 24, 24));
}

TEST_F(AreaEditor, RectanglesFollowAResizeOfTheOverlay)
{
    drag(editor, {30, 20}, {100, 80});
    drag(editor, {7, 150}, {57, 230});
    editor->resize(640, 240);
    EXPECT_EQ(editor->items()[0]->geometry(), QRect(60, 20, 140, 60));
    EXPECT_EQ(editor->items()[1]->geometry(), QRect(14, 150, 100, 80));
    // Back to the first width and twice the first height: x returns from 60 to 30, while y goes
    // from 20 to 40.
    editor->resize(320, 480);
    EXPECT_EQ(editor->items()[0]->geometry(), QRect(30, 40, 70, 120));
    EXPECT_EQ(editor->items()[1]->geometry(), QRect(7, 300, 50, 160));
    EXPECT_EQ(editor->items()[1]->absoluteRect(), QRect(7, 300, 50, 160));
}

TEST_F(AreaEditor, AnItemMovesUnderThePointerAndStaysThereOnResize)
{
    drag(editor, {20, 20}, {80, 60});
    DrawRectItem *item = editor->items()[0];
    drag(item, {10, 10}, {40, 30}); // 30 right, 20 down
    EXPECT_EQ(item->geometry(), QRect(50, 40, 60, 40));
    EXPECT_EQ(item->absoluteRect(), QRect(50, 40, 60, 40));
    // The press was the item's: no new rectangle was started.
    EXPECT_EQ(editor->items().size(), 1);
    EXPECT_EQ(liveItems(), 1);

    // Doubling shows that the move also updated the stored fractions: x goes from 50 to 100, where
    // fractions from before the move would give 40.
    editor->resize(640, 480);
    EXPECT_EQ(item->geometry(), QRect(100, 80, 120, 80));
}

TEST_F(AreaEditor, TheLowerRightCornerResizes)
{
    drag(editor, {20, 20}, {120, 80}); // 100 x 60
    DrawRectItem *item = editor->items()[0];
    // A widget without a cursor of its own reports its parent's, so this gives the arrow check a
    // known starting shape.
    tile->setCursor(Qt::ArrowCursor);

    sendMouse(item, QEvent::MouseMove, {50, 30}, Qt::NoButton);
    EXPECT_EQ(item->cursor().shape(), Qt::ArrowCursor);
    // 5 pixels from both the right and the lower edge of the 100 x 60 item, with no button held.
    sendMouse(item, QEvent::MouseMove, {95, 55}, Qt::NoButton);
    EXPECT_EQ(item->cursor().shape(), Qt::SizeFDiagCursor);

    drag(item, {95, 55}, {125, 45}); // 30 wider, 10 lower
    // The upper left corner stays put; 100 + 30 = 130 wide and 60 - 10 = 50 high.
    EXPECT_EQ(item->geometry(), QRect(20, 20, 130, 50));
    EXPECT_EQ(item->absoluteRect(), QRect(20, 20, 130, 50));
    EXPECT_EQ(item->closeButton()->geometry(), QRect(130 - 24, 0, 24, 24));

    // A press just outside the corner moves instead.
    drag(item, {100, 29}, {110, 29});
    // On the item, now 130 x 50, that press was 30 pixels from the right edge and 21 from the
    // lower one, so only x changes, from 20 to 30.
    EXPECT_EQ(item->geometry(), QRect(30, 20, 130, 50));

    editor->resize(160, 120); // half the size
    EXPECT_EQ(item->geometry(), QRect(15, 10, 65, 25));
}

TEST_F(AreaEditor, ClosingHidesTheItemButKeepsItListed)
{
    drag(editor, {20, 20}, {120, 80});
    DrawRectItem *item = editor->items()[0];
    // The spy has to be connected before the click, or the signal is missed.
    QSignalSpy closed(item, &DrawRectItem::signalCloseButton);
    item->closeButton()->click();
    EXPECT_FALSE(item->isVisible());
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].value<DrawRectItem *>(), item);
    EXPECT_EQ(editor->items().size(), 1);
}

TEST_F(AreaEditor, TheTrackSlotReportsTheItemNumberAsANewRectangle)
{
    drag(editor, {20, 20}, {120, 80});
    drag(editor, {20, 120}, {120, 180});
    // Created after both drags, so it records just what the slot causes.
    QSignalSpy newRect(editor, &DragRectWidget::signalNewDragRect);
    // The second item is used because its number, 1, cannot be mistaken for the 0 that toInt()
    // gives on a failed conversion.
    editor->items()[1]->slotTrackButton(true);
    ASSERT_EQ(newRect.size(), 1);
    EXPECT_EQ(newRect[0][0].toInt(), 1);
}

TEST_F(AreaEditor, CloseButtonPictureIgnoresTheDoubleSizeSet)
{
    g_configuration.editionCode = 0;
    // Stays at 1 for both path checks, where only the skin changes the folder.
    g_configuration.iconsize = 1;
    g_configuration.skin = 0;
    EXPECT_EQ(overlayPicturePath(QStringLiteral("top_close_nor_24.png"), false),
              QLatin1String(":/ORVA/images/top_close_nor_24.png"));
    g_configuration.skin = 2;
    EXPECT_EQ(overlayPicturePath(QStringLiteral("top_close_nor_24.png"), false),
              QLatin1String(":/ORVA/images/gray/top_close_nor_24.png"));

    const QString path = QStringLiteral(":/ORVA/images/gray/top_close_nor_24.png");
    // The path checks above need no picture, so they come before the point where the test may
    // skip.
    SKIP_WITHOUT_PICTURE(path);
    // Built while skin is still 2, hence the gray picture. As a local it is destroyed before its
    // parent, which then no longer has it to delete.
    DrawRectItem item(editor);
    EXPECT_TRUE(overlaytest::showsPicture(item.closeButton()->icon(), path, QSize(24, 24)));
}

} // namespace

} // namespace area_editor_test
