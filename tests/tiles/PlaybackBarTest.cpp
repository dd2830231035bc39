// The playback bar: its buttons reach the tile's signals and slots, its icon
// size rule, and the play button's picture and tooltip.

#include "FakeTile.h"
#include "OCScreenMenuSub.h"
#include "OverlayTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>

using overlaytest::OverlayTest;

namespace {

const char *const kButtons[] = {"pbSubBack10sec", "pbSubBackFast",  "pbSubBackFrame", "pbSubPlay",
                                "pbSubFwdFrame",  "pbSubFwdFast",   "pbSubFwd10sec",  "pbSubZoom",
                                "pbSubExportImage", "pbSubExportVideo"};

class PlaybackBar : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        tile.reset(new FakeTile);
        bar = new OCScreenMenuSub(tile.get());
    }

    QPushButton *button(const char *name) const
    {
        return bar->findChild<QPushButton *>(QLatin1String(name));
    }

    std::unique_ptr<FakeTile> tile;
    OCScreenMenuSub *bar = nullptr;
};

} // namespace

TEST_F(PlaybackBar, EachButtonReachesItsTileSignalOrSlot)
{
    struct Case {
        const char *button;
        const char *call;
    };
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
        tile->calls.clear();
        QPushButton *b = button(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        b->click();
        EXPECT_EQ(tile->calls, QStringList{QLatin1String(c.call)}) << c.button;
    }
    // The zoom button toggles; the play button never does.
    tile->calls.clear();
    button("pbSubZoom")->click();
    bar->setPlaying(true);
    button("pbSubPlay")->click();
    EXPECT_EQ(tile->calls, QStringList({"slotZoomClicked(false)", "slotPlayback(false)"}));
}

TEST_F(PlaybackBar, FormHasTenFlatButtonsInOrder)
{
    QStringList names;
    for (QPushButton *b : bar->findChildren<QPushButton *>()) {
        names << b->objectName();
        EXPECT_TRUE(b->isFlat());
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->minimumSize(), QSize(24, 24));
        EXPECT_EQ(b->maximumSize(), QSize(100, 100));
        EXPECT_EQ(b->iconSize(), QSize(128, 128));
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
    // The bar is at least 50 pixels high.
    bar->resize(600, 60);
    bar->setButtonIconSize(QSize(0, 0));
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        EXPECT_EQ(b->iconSize(), QSize(60, 60)) << qPrintable(b->objectName());
    bar->resize(300, 90);
    bar->setButtonIconSize(QSize(0, 0));
    EXPECT_EQ(button("pbSubPlay")->iconSize(), QSize(90, 90));
    bar->setButtonIconSize(QSize(32, 32));
    for (QPushButton *b : bar->findChildren<QPushButton *>())
        EXPECT_EQ(b->iconSize(), QSize(32, 32)) << qPrintable(b->objectName());
}

TEST_F(PlaybackBar, ShownOnlyWhenAskedAndFitting)
{
    tile->show();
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
    EXPECT_FALSE(overlaytest::showsPicture(button("pbSubPlay")->icon(), play));
    bar->setPlaying(false);
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubPlay")->icon(), play));
    EXPECT_TRUE(overlaytest::showsPicture(button("pbSubExportImage")->icon(),
                                          QStringLiteral(":/ORVA/images/zv/btn_play/ic_camera_gray_128.png")));
}

TEST_F(PlaybackBar, PointerOverTheBarGetsTheArrow)
{
    bar->setCursor(Qt::WaitCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
}
