// The playback bar: its buttons reach the tile's signals and slots, its icon
// size rule, and the play button's picture and tooltip.

#include "FakeTile.h"
#include "OCScreenMenuSub.h"
#include "OverlayTestSupport.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QFile>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace playback_bar_test {

using overlaytest::OverlayTest;

namespace {

// Listed from left to right. FormHasTenFlatButtonsInOrder compares the form with this order, and
// the narrow-bar test takes each button's neighbour from it.
const char *const kButtons[] = {"pbSubBack10sec", "pbSubBackFast",  "pbSubBackFrame", "pbSubPlay",
                                "pbSubFwdFrame",  "pbSubFwdFast",   "pbSubFwd10sec",  "pbSubZoom",
                                "pbSubExportImage", "pbSubExportVideo"};

class PlaybackBar : public OverlayTest
{
protected:
    void SetUp() override
    {
        // The base runs first so that its message handler is in place when the bar's constructor
        // makes its connections; a failed one then shows up in TearDown.
        OverlayTest::SetUp();
        tile.reset(new FakeTile);
        bar = new OCScreenMenuSub(tile.get());
    }

    QPushButton *button(const char *name) const
    {
        // Gives null when the bar has no button of that name, which is why the loops over names
        // assert before using the result.
        return bar->findChild<QPushButton *>(QLatin1String(name));
    }

    std::unique_ptr<FakeTile> tile;
    // Owned by the tile as its child, so it must not be deleted here and is valid as long as
    // `tile` is.
    OCScreenMenuSub *bar = nullptr;
};

} // namespace

TEST_F(PlaybackBar, EachButtonReachesItsTileSignalOrSlot)
{
    struct Case {
        const char *button;
        const char *call;
    };
    // The arguments are part of the expected text: a click turns the zoom button on and sends
    // true, while the play button is not checkable and sends false.
    const Case cases[] = {
        {"pbSubBack10sec", "signalBack10Sec"},
        {"pbSubBackFast", "signalRW"},
        {"pbSubBackFrame", "signalBFrame"},
        {"pbSubPlay", "slotPlayback(false)"},
        {"pbSubFwdFrame", "signalFFrame"},
        {"pbSubFwdFast", "signalFF"},
        {"pbSubFwd10sec", "signalFwd10Sec"},
        {"pbSubZoom", "slotZoomClicked(true)"},
        {"pbSubExportImage", "slotCaptureClicked"},
        {"pbSubExportVideo", "signalVideoRec"},
    };
    for (const Case &c : cases) {
        // Clearing before each click makes the comparison exact: a button wired twice, or to a
        // second target as well, fails like one that is not wired.
        tile->calls.clear();
        QPushButton *b = button(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        b->click();
        EXPECT_EQ(tile->calls, QStringList{QLatin1String(c.call)}) << c.button;
    }
    // The zoom button toggles; the play button never does.
    tile->calls.clear();
    // The loop above has already clicked zoom once, so this click turns it off and sends false.
    button("pbSubZoom")->click();
    bar->setPlaying(true);
    button("pbSubPlay")->click();
    EXPECT_EQ(tile->calls, QStringList({"slotZoomClicked(false)", "slotPlayback(false)"}));
}

TEST_F(PlaybackBar, FormHasTenFlatButtonsInOrder)
{
    QStringList names;
    // findChildren returns the buttons in the order they were added to their parent, so the list
    // of names also checks the order in the form.
    for (QPushButton *b : bar->findChildren<QPushButton *>()) {
        names << b->objectName();
        EXPECT_TRUE(b->isFlat());
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->minimumSize(), QSize(24, 24));
        EXPECT_EQ(b->maximumSize(), QSize(100, 100));
        EXPECT_EQ(b->iconSize(), QSize(128, 128));
        // Just zoom and video export hold a state; the others act once per click.
        EXPECT_EQ(b->isCheckable(), b->objectName() == "pbSubZoom" || b->objectName() == "pbSubExportVideo")
            << qPrintable(b->objectName());
    }
    QStringList expected;
    for (const char *name : kButtons)
        expected << QLatin1String(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bar->objectName(), QStringLiteral("OCScreenMenuSub"));
    EXPECT_EQ(bar->minimumSize(), QSize(128, 50));
    EXPECT_EQ(bar->maximumHeight(), 100);
    EXPECT_EQ(button("pbSubBack10sec")->toolTip(), QStringLiteral("10sec Ago"));
    EXPECT_EQ(button("pbSubExportVideo")->toolTip(), QStringLiteral("Recording"));
}

TEST_F(PlaybackBar, IconSizeZeroTakesTheSmallerSide)
{
    // The bar is at least 50 pixels high; where ten buttons have room, the
    // icons take its height.
    for (QSize size : {QSize(700, 50), QSize(900, 60)}) {
        // Both sizes leave a tenth of the width above the height: 700 / 10 = 70 against 50, and
        // 900 / 10 = 90 against 60. The height is therefore the smaller limit.
        bar->resize(size);
        bar->setButtonIconSize(QSize(0, 0));
        for (QPushButton *b : bar->findChildren<QPushButton *>())
            EXPECT_EQ(b->iconSize(), QSize(size.height(), size.height())) << qPrintable(b->objectName());
    }
    // Ten icons of the height would not fit side by side: a tenth of the width at most.
    bar->resize(300, 90);
    // Here the width is the limit: 300 / 10 = 30, well under the height of 90. The check is "at
    // most", as margins and spacing may take a little more.
    bar->setButtonIconSize(QSize(0, 0));
    EXPECT_LE(button("pbSubPlay")->iconSize().width(), 30);
    EXPECT_EQ(button("pbSubPlay")->iconSize().width(), button("pbSubPlay")->iconSize().height());
    // A size other than zero is taken as given, whatever the bar measures.
    bar->setButtonIconSize(QSize(32, 32));
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        EXPECT_EQ(b->iconSize(), QSize(32, 32)) << qPrintable(b->objectName());
}

TEST_F(PlaybackBar, ShownOnlyWhenAskedAndFitting)
{
    // A child of a hidden parent never counts as visible, so without this the first row could not
    // pass.
    tile->show();
    // The columns are asked for, fits, and expected visibility; the bar shows when the first two
    // are both true.
    const bool table[][3] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto &row : table) {
        bar->setShown(row[0], row[1]);
        EXPECT_EQ(bar->isVisible(), row[2]) << row[0] << row[1];
    }
}

TEST_F(PlaybackBar, PlayingSwitchesTooltipAndCheckStatesFollowTheTile)
{
    bar->setPlaying(true);
    EXPECT_EQ(button("pbSubPlay")->toolTip(), QStringLiteral("Pause"));
    EXPECT_FALSE(button("pbSubPlay")->isChecked()); // not checkable
    bar->setPlaying(false);
    EXPECT_EQ(button("pbSubPlay")->toolTip(), QStringLiteral("Play"));

    bar->setRecordChecked(true);
    bar->setZoomChecked(true);
    EXPECT_TRUE(button("pbSubExportVideo")->isChecked());
    EXPECT_TRUE(button("pbSubZoom")->isChecked());
    bar->setRecordChecked(false);
    EXPECT_FALSE(button("pbSubExportVideo")->isChecked());
    // Setting the states from the tile's side must not come back to it as a click, or the tile
    // would react to its own update.
    EXPECT_TRUE(tile->calls.isEmpty());
}

TEST_F(PlaybackBar, PlayingSwitchesThePicture)
{
    const QString play = QStringLiteral(":/ORVA/images/zv/btn_play/bt_play_nor_128.png");
    const QString pause = QStringLiteral(":/ORVA/images/zv/btn_play/bt_pause_nor_128.png");
    SKIP_WITHOUT_PICTURE(play);
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubPlay")->icon(), play));
    bar->setPlaying(true);
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubPlay")->icon(), pause));
    // Proves that the two pictures differ, so the match with the pause picture above means
    // something.
    EXPECT_FALSE(overlaytest::showsPicture(button("pbSubPlay")->icon(), play));
    bar->setPlaying(false);
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubPlay")->icon(), play));
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubExportImage")->icon(),
                                          QStringLiteral(":/ORVA/images/zv/btn_play/ic_camera_gray_128.png")));
}

// A button that works looks it: every enabled button's picture is drawn in
// the ink of the others, none in the pale ink of a disabled one (the capture
// camera was #7c858f beside the others' light ink, yet it takes stills).
TEST_F(PlaybackBar, EveryWorkingButtonWearsTheSameInk)
{
    SKIP_WITHOUT_PICTURE(QStringLiteral(":/ORVA/images/zv/btn_play/ic_camera_gray_128.png"));
    // The most frequent opaque colour of a button's picture: its ink.
    const auto inkOf = [](const QPushButton *b) {
        const QImage picture = b->icon().pixmap(QSize(128, 128)).toImage().convertToFormat(QImage::Format_ARGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    ++counts[picture.pixel(x, y)];
        // With no fully opaque pixel the result stays 0, transparent black. Half-transparent edge
        // pixels were left out of the count because smoothing blends their colour.
        QRgb most = 0;
        int seen = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > seen) {
                seen = it.value();
                most = it.key();
            }
        return QColor::fromRgba(most);
    };
    // The play button's ink is the measure for all the others.
    const QColor play = inkOf(button("pbSubPlay"));
    for (const char *name : kButtons) {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        // A disabled button may be paler, so it is not compared.
        if (!b->isEnabled())
            continue;
        const QColor ink = inkOf(b);
        // The distance is the largest difference in a single channel. Inks of (200, 200, 200) and
        // (205, 192, 201) differ by 5, 8 and 1, which gives 8 and just passes.
        const int distance = std::max({std::abs(ink.red() - play.red()), std::abs(ink.green() - play.green()),
                                       std::abs(ink.blue() - play.blue())});
        EXPECT_LE(distance, 8) << name << ": " << ink.name().toStdString() << " beside the play button's "
                               << play.name().toStdString();
    }
}

TEST_F(PlaybackBar, PointerOverTheBarGetsTheArrow)
{
    // Starting from another shape makes sure that the arrow comes from the move event and was not
    // there before.
    bar->setCursor(Qt::WaitCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
}

// Tiles of about 415 pixels and narrower: the icons shrink, then the least
// used buttons drop, before any two buttons overlap.
TEST_F(PlaybackBar, NarrowBarsShrinkOrDropIconsRatherThanOverlapThem)
{
    // The tile and the bar have to be shown first, since the test picks out the remaining buttons
    // with isVisible().
    tile->resize(700, 300);
    tile->show();
    bar->setShown(true, true);
    bar->setButtonIconSize(QSize(0, 0));
    const struct {
        int width;
        int shownAtLeast;
    } cases[] = {{600, 10}, {415, 10}, {300, 7}, {200, 5}, {130, 3}};
    // The second number is a lower bound, so a bar may keep more buttons. At 600 a tenth of the
    // width equals the height of 60; at 415 each button has at most 41 whole pixels, so all ten
    // stay only if the icons shrink.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        bar->setGeometry(0, 0, c.width, 60);
        // Layouts normally wait for the event loop; activating them places the buttons now. The
        // bar's own layout goes first because it sizes the containers whose layouts run next.
        bar->layout()->activate();
        for (QWidget *w : bar->findChildren<QWidget *>())
            if (w->layout())
                w->layout()->activate();
        QList<QPushButton *> shown;
        for (const char *name : kButtons)
            if (button(name)->isVisible())
                shown << button(name);
        EXPECT_GE(shown.size(), c.shownAtLeast);
        // Play and the two frame steps must remain at every width, which accounts for the three
        // expected at 130.
        EXPECT_TRUE(button("pbSubPlay")->isVisible());
        EXPECT_TRUE(button("pbSubBackFrame")->isVisible());
        EXPECT_TRUE(button("pbSubFwdFrame")->isVisible());
        for (int i = 0; i < shown.size(); ++i) {
            const QRect r = shown[i]->geometry();
            SCOPED_TRACE(qPrintable(shown[i]->objectName()));
            EXPECT_LE(shown[i]->iconSize().width(), r.width()) << "the icon is wider than its button";
            EXPECT_GE(shown[i]->iconSize().width(), 16);
            // The button is mapped to the bar because its geometry is relative to its direct
            // parent. The mapped point lies one pixel past the right edge, so a value equal to the
            // bar's width still fits.
            EXPECT_LE(shown[i]->mapTo(bar, QPoint(r.width(), 0)).x(), c.width) << "out of the bar";
            if (i + 1 < shown.size()) {
                // right() is the last pixel inside the rectangle. A button at 0 with width 40 has
                // right 39, so a neighbour starting at 40 touches it without overlapping and
                // passes.
                EXPECT_LE(r.right(), shown[i + 1]->geometry().left() - 1) << "overlaps the next button";
            }
        }
        if (c.width == 415)
            overlaytest::saveScreenshot(bar, QStringLiteral("playback_bar_415.png"));
    }
}

} // namespace playback_bar_test
