// The tile's top bar: which items show, where its texts go, their colours,
// the button row and its commands, and the font classes.

#include "FakeTile.h"
#include "OCScreenMenu.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace top_bar_test {

using overlaytest::OverlayTest;

namespace {

// Pixels that the expected geometry adds to each text's width and to the bar's height, and leaves
// before the site name and after the button row.
const int kMargin = 7;

// Measures with the bar's current font, so a width taken before setFontSizeClass no longer fits
// afterwards. It uses the bounding box, not the advance, and the expected rectangles below rest on
// that same measure.
int textWidth(const OCScreenMenu &bar, const QString &text)
{
    return QFontMetrics(bar.textFont()).boundingRect(text).width();
}

// Each test works on a bare top bar attached to a FakeTile, which records the slots the bar calls
// as strings in its calls list. Texts and bands start switched on; a test that needs other
// settings changes them before makeBar.
class TopBar : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        overlaytest::showBarTextsAndBands();
    }

    // Every call replaces the tile, so a test that calls this again must go on with the newly
    // returned bar and drop what it took from the earlier one.
    OCScreenMenu *makeBar(int width = 480, int height = 270)
    {
        tile.reset(new FakeTile);
        tile->resize(width, height);
        return tile->addTopBar();
    }

    // Gives the bar a resize event with the tile at its current width.
    static void sendResize(OCScreenMenu *bar)
    {
        QResizeEvent event(bar->size(), bar->size());
        QApplication::sendEvent(bar, &event);
    }

    // Finds the button by object name and gives null if there is none, for instance before
    // setButtonRowVisible(true) has built the row.
    QPushButton *rowButton(OCScreenMenu *bar, const char *name)
    {
        return bar->findChild<QPushButton *>(QLatin1String(name));
    }

    std::unique_ptr<FakeTile> tile;
};

} // namespace

TEST_F(TopBar, ItemOneHidesTitleEventAndStatusTogether)
{
    OCScreenMenu *bar = makeBar();
    for (int item = 0; item <= 4; ++item)
        EXPECT_TRUE(bar->isItemVisible(item)) << item;
    // Item 1 takes items 2 and 3 down with it, while the site name (0) and the band (4) keep their
    // own state.
    bar->setItemVisible(1, false);
    EXPECT_TRUE(bar->isItemVisible(0));
    EXPECT_FALSE(bar->isItemVisible(1));
    EXPECT_FALSE(bar->isItemVisible(2));
    EXPECT_FALSE(bar->isItemVisible(3));
    EXPECT_TRUE(bar->isItemVisible(4));

    // The event alone ends at the free area's right edge.
    bar->setText(2, QStringLiteral("Motion"));
    // An item hidden through item 1 can be brought back by itself; items 1 and 3 stay hidden.
    bar->setItemVisible(2, true);
    EXPECT_TRUE(bar->isItemVisible(2));
    EXPECT_FALSE(bar->isItemVisible(3));
    const QRect event = bar->eventRect();
    // Left plus width gives the edge just past the rectangle, here 480. QRect::right() would give
    // 479, one less, so the tests add the two instead.
    EXPECT_EQ(event.left() + event.width(), tile->width());
    EXPECT_EQ(event.width(), textWidth(*bar, QStringLiteral("Motion")) + kMargin);

    // Numbers outside the table change nothing and answer false.
    bar->setItemVisible(5, false);
    bar->setItemVisible(-1, false);
    EXPECT_TRUE(bar->isItemVisible(0));
    EXPECT_FALSE(bar->isItemVisible(5));
    EXPECT_FALSE(bar->isItemVisible(-1));
}

TEST_F(TopBar, SettingsChooseTheInitialItems)
{
    // The settings must be in place before makeBar, since the test reads the new bar's items
    // without any further call that could apply them.
    g_configuration.showTextSitename = false;
    g_configuration.showTextChannelTitle = true;
    g_configuration.showTextBackgroundTop = false;
    OCScreenMenu *bar = makeBar();
    EXPECT_FALSE(bar->isItemVisible(0));
    EXPECT_TRUE(bar->isItemVisible(1));
    EXPECT_TRUE(bar->isItemVisible(2));
    EXPECT_TRUE(bar->isItemVisible(3));
    EXPECT_FALSE(bar->isItemVisible(4));

    // A playback tile shows neither event nor status.
    bar->setPlaybackMode(true);
    EXPECT_FALSE(bar->isItemVisible(2));
    EXPECT_FALSE(bar->isItemVisible(3));
    // Leaving playback mode brings both items back without a call to setItemVisible.
    bar->setPlaybackMode(false);
    EXPECT_TRUE(bar->isItemVisible(2));
    EXPECT_TRUE(bar->isItemVisible(3));
}

TEST_F(TopBar, LeftChainJoinsSiteNameAndTitle)
{
    OCScreenMenu *bar = makeBar();
    const QString site = QStringLiteral("North Gate"), title = QStringLiteral("Camera 07");
    bar->setText(0, site);
    bar->setText(1, title);
    const int ws = textWidth(*bar, site), wt = textWidth(*bar, title);
    const int h = bar->barHeight();
    EXPECT_EQ(h, QFontMetrics(bar->textFont()).boundingRect(QStringLiteral("heightSize")).height() + kMargin);

    // With a name 70 wide and a title 60 wide, the name's rectangle starts at 7 and is 77 wide, so
    // the title starts at 84 and is 67 wide. The joined rectangle also starts at 7 but is 151
    // wide, ending at 158, one margin past the title's end at 151.
    EXPECT_EQ(bar->siteNameRect(), QRect(kMargin, 0, ws + kMargin, h));
    EXPECT_EQ(bar->channelTitleRect(), QRect(kMargin + ws + kMargin, 0, wt + kMargin, h));
    EXPECT_EQ(bar->joinedRect(), QRect(kMargin, 0, kMargin + ws + kMargin + wt + kMargin, h));
    // The joined text (name, blank, title) fits its rectangle.
    EXPECT_LE(textWidth(*bar, site + QLatin1Char(' ') + title), bar->joinedRect().width());
    // Item -1 asks for name and title together, joined without the blank that the width check
    // above puts between them. Item 4 is the band and has no text.
    EXPECT_EQ(bar->getText(-1), site + title);
    EXPECT_EQ(bar->getText(0), site);
    EXPECT_EQ(bar->getText(1), title);
    EXPECT_EQ(bar->getText(4), QString());

    // Without the site name the title starts at the bar's left edge.
    bar->setItemVisible(0, false);
    // The left margin goes together with the site name: the title starts at 0, not at 7.
    EXPECT_EQ(bar->channelTitleRect(), QRect(0, 0, wt + kMargin, h));
}

TEST_F(TopBar, RightChainEndsAtTheButtonRow)
{
    OCScreenMenu *bar = makeBar();
    const QString event = QStringLiteral("Sensor"), status = QStringLiteral("[C] REC");
    bar->setText(2, event);
    bar->setText(3, status);
    const int we = textWidth(*bar, event) + kMargin, wst = textWidth(*bar, status) + kMargin;
    // The right side is laid out from the edge inwards: the status ends at the tile's right edge
    // and the event ends where the status begins. Each is its text's width plus one margin.
    EXPECT_EQ(bar->statusRect().left(), tile->width() - wst);
    EXPECT_EQ(bar->statusRect().width(), wst);
    EXPECT_EQ(bar->eventRect().left() + bar->eventRect().width(), bar->statusRect().left());
    EXPECT_EQ(bar->eventRect().width(), we);

    bar->setButtonRowVisible(true);
    auto *row = bar->findChild<QWidget *>(QStringLiteral("wgButtonMenu"));
    ASSERT_NE(row, nullptr);
    // The row takes its own width and one margin from the right. In a tile 480 wide, a row of 144
    // would leave the texts 480 - 7 - 144 = 329 pixels.
    const int freeRight = tile->width() - kMargin - row->width();
    EXPECT_EQ(bar->statusRect().left() + bar->statusRect().width(), freeRight);
    EXPECT_EQ(bar->eventRect().left() + bar->eventRect().width(), bar->statusRect().left());

    // Hidden items keep their rectangles.
    const QRect kept = bar->statusRect();
    // With the status hidden and the row gone, the event moves out to the tile's edge. The status
    // rectangle still holds its old place, so a caller must ask isItemVisible and not judge by the
    // rectangle.
    bar->setItemVisible(3, false);
    bar->setButtonRowVisible(false);
    EXPECT_EQ(bar->statusRect(), kept);
    EXPECT_EQ(bar->eventRect().left() + bar->eventRect().width(), tile->width());
}

TEST_F(TopBar, OnlyAChangedTextRelaysTheBar)
{
    OCScreenMenu *bar = makeBar();
    bar->setText(3, QStringLiteral("LIVE"));
    const QRect before = bar->statusRect();
    // Makes a new layout detectable: the stored rectangle still ends at 480, and a layout done now
    // would end at 400. Setting the same text leaves it at 480.
    tile->resize(400, 270); // the bar's own size does not change
    bar->setText(3, QStringLiteral("LIVE"));
    EXPECT_EQ(bar->statusRect(), before);
    // A trailing blank is enough to count as a changed text, so the bar is laid out again and the
    // status ends at the new width.
    bar->setText(3, QStringLiteral("LIVE "));
    EXPECT_EQ(bar->statusRect().left() + bar->statusRect().width(), 400);
}

TEST_F(TopBar, EventColourFollowsMotionAndSensor)
{
    struct Step {
        const char *text;
        QColor colour;
    };
    // The steps run on one bar and depend on their order: "Door" is green at the start but orange
    // once "Sensor" has set the kind.
    const QColor green(50, 255, 50), orange(255, 150, 0);
    // A text that is neither keeps the previous kind; the first kind is green.
    const Step steps[] = {{"Door", green},  {"Sensor", orange}, {"Door", orange},
                          {"Motion", green}, {"motion", green},  {"Sensor", orange}};
    OCScreenMenu *bar = makeBar();
    for (const Step &step : steps) {
        bar->setText(2, QLatin1String(step.text));
        EXPECT_EQ(bar->eventColor(), step.colour) << step.text;
    }
}

TEST_F(TopBar, StatusColourFollowsTheFirstMarkOfTheList)
{
    struct Step {
        const char *text;
        QColor colour;
    };
    // The steps share one bar, so a text without a mark shows the colour of the step before. A
    // mark is matched with its brackets: "[C+S]" does not contain "[C]". With two marks in a text
    // the order of the search decides, not their position, as "[S] then [C]" shows by taking the
    // colour of "[C]".
    const Step steps[] = {
        {"no mark", QColor(255, 255, 0)},      // initial kind 0
        {"[C+S] cam", QColor(150, 50, 0)},     // kind 4
        {"still no mark", QColor(150, 50, 0)}, // kept
        {"[M+S]", QColor(255, 0, 255)},
        {"[C+M]", QColor(0, 150, 255)},
        {"[S] then [C]", QColor(255, 255, 0)}, // "[C]" is looked for first
        {"[M+S] [S]", QColor(255, 150, 0)},    // "[S]" before "[M+S]"
        {"[M] [C+S]", QColor(50, 255, 50)},
        {"[c]", QColor(50, 255, 50)},          // case-sensitive: no mark
    };
    OCScreenMenu *bar = makeBar();
    EXPECT_EQ(bar->statusColor(), QColor(255, 255, 0));
    for (const Step &step : steps) {
        bar->setText(3, QLatin1String(step.text));
        EXPECT_EQ(bar->statusColor(), step.colour) << step.text;
    }
}

TEST_F(TopBar, PaintsEventAndStatusInTheirColoursOverTheBand)
{
    OCScreenMenu *bar = makeBar();
    bar->setText(2, QStringLiteral("Sensor"));
    bar->setText(3, QStringLiteral("[M+S] WWWW"));
    // Class 3 is 22 points. Larger letters have thicker strokes, which leave more pixels in the
    // full text colour than thin antialiased ones.
    bar->setFontSizeClass(3);
    QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
    // The band is translucent black and leaves a black ground black, so the coloured pixels
    // counted below come from the texts.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        bar->paintBackground(&painter);
        bar->paintTexts(&painter);
    }
    auto count = [&](const QRect &r, QRgb colour) { return overlaytest::countPixels(image, r, colour); };
    EXPECT_GT(count(bar->eventRect(), qRgb(255, 150, 0)), 10);
    EXPECT_GT(count(bar->statusRect(), qRgb(255, 0, 255)), 10);
    // The event's orange must not turn up in the status area, which would mean mixed-up colours or
    // overlapping texts.
    EXPECT_EQ(count(bar->statusRect(), qRgb(255, 150, 0)), 0);
    // Nothing below the band.
    EXPECT_EQ(count(QRect(0, bar->barHeight(), image.width(), image.height() - bar->barHeight()),
                    qRgb(0, 0, 0)),
              image.width() * (image.height() - bar->barHeight()));

    // Without item 4 no band is filled.
    bar->setItemVisible(4, false);
    // White this time, because a black band would darken it; the pixel at (2, 2) lies where the
    // band would be.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bar->paintBackground(&painter);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

TEST_F(TopBar, ButtonRowShowsFourButtonsFrom144PixelsAndTheDropDownBelow)
{
    struct Case {
        int tileWidth;
        bool wide;
    };
    // 143 and 144 sit on either side of the switch, and 60 and 480 lie well away from it.
    for (const Case c : {Case{143, false}, Case{144, true}, Case{480, true}, Case{60, false}}) {
        OCScreenMenu *bar = makeBar(c.tileWidth, 200);
        bar->setButtonRowVisible(true);
        ASSERT_TRUE(bar->isButtonRowBuilt());
        // The choice between the separate buttons and the drop-down is checked after a resize
        // event, so one is sent by hand once the row exists.
        sendResize(bar);
        SCOPED_TRACE(c.tileWidth);
        // isHidden tells the button's own state. isVisible would also be false whenever a parent
        // is not on screen, whatever the bar had chosen.
        EXPECT_EQ(!rowButton(bar, "pbMenuZoom")->isHidden(), c.wide);
        EXPECT_EQ(!rowButton(bar, "pbMenuPrint")->isHidden(), c.wide);
        EXPECT_EQ(!rowButton(bar, "pbMenuCapture")->isHidden(), c.wide);
        EXPECT_EQ(!rowButton(bar, "pbMenuDropDown")->isHidden(), !c.wide);
        EXPECT_FALSE(rowButton(bar, "pbMenuClose")->isHidden());
        // The PTZ and information buttons stay hidden at every width tried, even at 480; the menu
        // offers both commands instead.
        EXPECT_TRUE(rowButton(bar, "pbMenuPTZ")->isHidden());
        EXPECT_TRUE(rowButton(bar, "pbInformation")->isHidden());
    }
}

TEST_F(TopBar, RowSizesFollowTheIconSizeSetting)
{
    for (int iconsize : {0, 1}) {
        g_configuration.iconsize = iconsize;
        OCScreenMenu *bar = makeBar();
        bar->setButtonRowVisible(true);
        // One side length fixes the whole row: at most six sides wide (6 x 24 = 144, or 6 x 48 =
        // 288) and at least two (48 or 96).
        const int side = iconsize == 1 ? 48 : 24;
        for (const char *name : {"pbInformation", "pbMenuPTZ", "pbMenuZoom", "pbMenuPrint",
                                 "pbMenuCapture", "pbMenuDropDown", "pbMenuClose"}) {
            QPushButton *b = rowButton(bar, name);
            ASSERT_NE(b, nullptr) << name;
            EXPECT_EQ(b->minimumSize(), QSize(side, side)) << name;
            EXPECT_EQ(b->maximumSize(), QSize(side, side)) << name;
            EXPECT_EQ(b->iconSize(), QSize(side, side)) << name;
            EXPECT_TRUE(b->isFlat()) << name;
        }
        auto *row = bar->findChild<QWidget *>(QStringLiteral("wgButtonMenu"));
        EXPECT_EQ(row->maximumWidth(), iconsize == 1 ? 288 : 144);
        EXPECT_EQ(row->minimumWidth(), iconsize == 1 ? 96 : 48);
        // The drop-down opens the bar's own menu, not a copy, so check states set on the entries
        // show there too.
        EXPECT_EQ(rowButton(bar, "pbMenuDropDown")->menu(), bar->menu());
    }
}

TEST_F(TopBar, ButtonsAndMenuEntriesCallTheTile)
{
    OCScreenMenu *bar = makeBar();
    bar->setButtonRowVisible(true);
    sendResize(bar);

    rowButton(bar, "pbMenuClose")->click();
    rowButton(bar, "pbMenuCapture")->click();
    rowButton(bar, "pbMenuPrint")->click();
    rowButton(bar, "pbMenuZoom")->click();
    // The PTZ and information buttons are hidden, but QPushButton::click() needs a button to be
    // enabled, not visible, so their connections can still be tested.
    rowButton(bar, "pbMenuPTZ")->click();
    rowButton(bar, "pbInformation")->click();
    EXPECT_EQ(tile->calls,
              QStringList({"slotCloseClicked", "slotCaptureClicked", "slotPrintClicked",
                           "slotZoomClicked(true)", "slotPTZClicked(true)", "slotInfoClicked(true)"}));

    tile->calls.clear();
    QStringList texts;
    for (QAction *action : bar->menu()->actions()) {
        EXPECT_TRUE(action->isCheckable()) << qPrintable(action->text());
        texts << action->text();
        // Triggering a checkable entry toggles it first. Zoom and PTZ report true here although
        // their buttons were clicked above, so those clicks had left the entries unchecked.
        action->trigger();
    }
    // The analysis entries exist only with the analysis feature.
    EXPECT_EQ(texts, QStringList({"PTZ", "D-Zoom", "Capture", "Print", "Information"}));
    EXPECT_EQ(tile->calls, QStringList({"slotPTZClicked(true)", "slotZoomClicked(true)",
                                        "slotCaptureClicked", "slotPrintClicked",
                                        "slotInfoClicked(true)"}));
}

TEST_F(TopBar, CheckStatesSurviveRebuildsAndOnlySetButtonCheckedEmits)
{
    OCScreenMenu *bar = makeBar();
    EXPECT_FALSE(bar->isButtonChecked(0));
    // These three setters record a state without calling the tile. isButtonChecked answers false
    // while there is no row, and the recorded states appear once the row is built.
    bar->setZoomChecked(true);
    bar->setPtzChecked(true);
    bar->setInfoChecked(true);
    EXPECT_FALSE(bar->isButtonChecked(0)); // no row yet
    EXPECT_TRUE(tile->calls.isEmpty());

    bar->setButtonRowVisible(true);
    EXPECT_TRUE(bar->isButtonChecked(0));
    EXPECT_TRUE(bar->isButtonChecked(1));
    EXPECT_TRUE(rowButton(bar, "pbInformation")->isChecked());
    EXPECT_FALSE(bar->isButtonChecked(2));

    bar->setButtonChecked(0, false);
    bar->setButtonChecked(1, false);
    // Number 2 reaches the tile's analysis slot although isButtonChecked(2) stays false. Number 3
    // calls nothing, so four calls here leave three entries in the list.
    bar->setButtonChecked(2, true);
    bar->setButtonChecked(3, true);
    EXPECT_FALSE(bar->isButtonChecked(0));
    EXPECT_FALSE(bar->isButtonChecked(1));
    EXPECT_FALSE(bar->isButtonChecked(2));
    EXPECT_EQ(tile->calls, QStringList({"slotZoomClicked(false)", "slotPTZClicked(false)",
                                        "slotAnalysisClicked(true)"}));

    // The entries carry the check state across a rebuild; print and capture reset.
    bar->setZoomChecked(true);
    const QList<QAction *> entries = bar->menu()->actions();
    entries[2]->setChecked(true); // Capture
    entries[3]->setChecked(true); // Print
    // Hiding the row destroys its buttons but not the menu, so the action pointers in entries can
    // still be read afterwards.
    bar->setButtonRowVisible(false);
    EXPECT_FALSE(bar->isButtonRowBuilt());
    EXPECT_FALSE(bar->isButtonChecked(0));
    EXPECT_FALSE(entries[2]->isChecked());
    EXPECT_FALSE(entries[3]->isChecked());
    bar->setButtonRowVisible(true);
    EXPECT_TRUE(bar->isButtonChecked(0));
    // setButtonChecked left the PTZ entry checked (the tile's slot syncs it).
    EXPECT_TRUE(bar->isButtonChecked(1));
}

TEST_F(TopBar, FontClassesGiveTheirSizes)
{
    // Classes 1 to 5 have sizes of their own; 0 and numbers outside that range, negative ones
    // included, fall back to 11 points.
    const std::pair<int, int> table[] = {{0, 11}, {1, 13}, {2, 18}, {3, 22}, {4, 36},
                                         {5, 48}, {6, 11}, {7, 11}, {-1, 11}};
    OCScreenMenu *bar = makeBar();
    // A new bar starts at the size of class 1, before any call to setFontSizeClass.
    EXPECT_EQ(bar->fontSize(), 13);
    int previousHeight = 0;
    for (const auto &entry : table) {
        bar->setFontSizeClass(entry.first);
        EXPECT_EQ(bar->fontSize(), entry.second) << entry.first;
        EXPECT_EQ(bar->textFont().pointSize(), entry.second) << entry.first;
        EXPECT_EQ(bar->textFont().family(), QStringLiteral("Arial"));
        // 63 is QFont::DemiBold on the weight scale of Qt 5, and the 75 expected in the next test
        // is QFont::Bold.
        EXPECT_EQ(bar->textFont().weight(), 63);
        EXPECT_FALSE(bar->textFont().italic());
        EXPECT_EQ(bar->barHeight(),
                  QFontMetrics(bar->textFont()).boundingRect(QStringLiteral("heightSize")).height() + kMargin);
        // The height must grow from one class to the next only within 1 to 5, because class 6
        // drops back to 11 points.
        if (entry.first >= 1 && entry.first <= 5) {
            EXPECT_GT(bar->barHeight(), previousHeight);
            previousHeight = bar->barHeight();
        }
    }
    EXPECT_EQ(bar->backgroundColor(), QColor(0, 0, 0, 80));
}

TEST_F(TopBar, OneEditionUsesABolderFontAndALighterBand)
{
    g_configuration.editionCode = 820; // "kb_marlo(lite), exDB"
    // Stops the test if the code no longer selects the edition that the weight and band checks
    // depend on.
    ASSERT_TRUE(g_configuration.editionString().contains(QLatin1String("kb_marlo")));
    g_configuration.showTextBackground = true;
    OCScreenMenu *bar = makeBar();
    bar->setFontSizeClass(2);
    EXPECT_EQ(bar->textFont().weight(), 75);
    EXPECT_EQ(bar->backgroundColor(), QColor(0, 0, 0, 50));

    // Without this setting the band returns to the usual alpha of 80, while the bolder weight
    // stays: the weight follows the edition alone, the lighter band needs both.
    g_configuration.showTextBackground = false;
    OCScreenMenu *other = makeBar();
    other->setFontSizeClass(2);
    EXPECT_EQ(other->textFont().weight(), 75);
    EXPECT_EQ(other->backgroundColor(), QColor(0, 0, 0, 80));
}

TEST_F(TopBar, PointerOverTheBarGetsTheArrow)
{
    OCScreenMenu *bar = makeBar();
    // Starts from a different cursor, so the arrow checked below must come from the move event and
    // not from the default.
    bar->setCursor(Qt::CrossCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TopBar, RowAndMenuShowTheirPictures)
{
    const QString zoom = QStringLiteral(":/ORVA/images/bt_vod_zoom_nor_16.png");
    SKIP_WITHOUT_PICTURE(zoom);
    OCScreenMenu *bar = makeBar();
    bar->setButtonRowVisible(true);
    EXPECT_TRUE(overlaytest::showsPicture(rowButton(bar, "pbMenuZoom")->icon(), zoom));
    EXPECT_TRUE(overlaytest::showsPicture(rowButton(bar, "pbMenuClose")->icon(),
                                          QStringLiteral(":/ORVA/images/bt_vod_close_nor_16.png")));
    EXPECT_TRUE(overlaytest::showsPicture(bar->menu()->actions().at(0)->icon(),
                                          QStringLiteral(":/ORVA/images/screenmenu/bt_vod_ptz_nor_16.png")));
    // The information button has no picture, so an empty icon is expected here.
    EXPECT_TRUE(rowButton(bar, "pbInformation")->icon().isNull());

    // The large size has its own picture under images_2x, compared at 48 x 48. The setting changes
    // before the second bar is made, since the first bar already has its row.
    g_configuration.iconsize = 1;
    OCScreenMenu *large = makeBar();
    large->setButtonRowVisible(true);
    EXPECT_TRUE(overlaytest::showsPicture(rowButton(large, "pbMenuZoom")->icon(),
                                          QStringLiteral(":/ORVA/images_2x/screenmenu/bt_vod_zoom_nor_16_2x.png"),
                                          QSize(48, 48)));
}

} // namespace top_bar_test
