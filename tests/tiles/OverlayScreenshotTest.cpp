// Each overlay on a 480 x 270 tile, saved as a PNG under screenshots/ in the
// build folder for a person to look at, with the checks a picture allows:
// something was drawn, and every text and widget lies inside the tile.

#include "FakeTile.h"
#include "OCInfoPanel.h"
#include "OCPTZPanel.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QVBoxLayout>

namespace overlay_screenshot_test {

using overlaytest::OverlayTest;

namespace {

const QSize kTileSize(480, 270);

class OverlayScreenshot : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        overlaytest::showBarTextsAndBands();
        // The program applies a skin's style sheet to every overlay; this one
        // outlines the buttons so that their places show even while the
        // generated pictures are not linked in.
        g_configuration.styleSheet = QStringLiteral(
            "QPushButton { border: 1px solid rgba(255,255,255,110); color: white; }"
            "QPushButton:checked { background: rgba(255,212,0,90); }"
            "QWidget#wgInfoPanelBK { background: rgba(0,0,0,150); }"
            "QLabel, QGroupBox { color: white; }");
        tile.reset(new FakeTile);
        tile->resize(kTileSize);
    }

    void showTile()
    {
        tile->show();
        QApplication::processEvents();
    }

    // Saves the tile and checks that the picture is not one flat colour.
    QImage save(const char *name)
    {
        const QString path = overlaytest::saveScreenshot(tile.get(), QLatin1String(name));
        const QImage image(path);
        EXPECT_EQ(image.size(), kTileSize) << qPrintable(path);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << qPrintable(path);
        return image;
    }

    void expectInside(const QRect &r, const char *what) const
    {
        EXPECT_TRUE(QRect(QPoint(0, 0), kTileSize).contains(r)) << what << " " << r.x() << "," << r.y()
                                                                 << " " << r.width() << "x" << r.height();
    }

    std::unique_ptr<FakeTile> tile;
};

} // namespace

TEST_F(OverlayScreenshot, TopBar)
{
    OCScreenMenu *bar = tile->addTopBar();
    bar->setFontSizeClass(1);
    bar->setText(0, QStringLiteral("North Gate"));
    bar->setText(1, QStringLiteral("Camera 07"));
    bar->setText(2, QStringLiteral("Motion"));
    bar->setText(3, QStringLiteral("[C+S] LIVE"));
    bar->setButtonRowVisible(true);
    showTile();
    QResizeEvent resize(bar->size(), bar->size());
    QApplication::sendEvent(bar, &resize);
    tile->update();
    save("overlay_top_bar.png");

    expectInside(bar->joinedRect(), "site and title");
    expectInside(bar->eventRect(), "event");
    expectInside(bar->statusRect(), "status");
    auto *row = bar->findChild<QWidget *>(QStringLiteral("wgButtonMenu"));
    const QRect rowInTile(row->mapTo(tile.get(), QPoint(0, 0)), row->size());
    expectInside(rowInTile, "button row");
    EXPECT_LE(bar->statusRect().right(), rowInTile.left());
    EXPECT_LT(bar->joinedRect().right(), bar->eventRect().left());
}

TEST_F(OverlayScreenshot, BottomBar)
{
    g_configuration.showTextMode = true;
    g_configuration.showTextResolution = true;
    g_configuration.showTextDzoom = true;
    g_configuration.showTextPtz = true;
    g_configuration.showTextDatetime = true;
    auto *bar = new OCScreenBottomMenu(tile.get());
    tile->bottomBar = bar;
    bar->setFontSizeClass(0);
    bar->setGeometry(0, kTileSize.height() - bar->barHeight(), kTileSize.width(), bar->barHeight());
    bar->setText(0, QStringLiteral("Play x1"));
    bar->setText(5, QStringLiteral("1920x1080"));
    bar->setText(3, QStringLiteral("D-ZOOM"));
    bar->setText(2, QStringLiteral("REC"));
    bar->setText(1, QStringLiteral("PTZ"));
    bar->setText(4, QStringLiteral("2024/01/31 12:00:00 (25/25f)"));
    bar->updateLayout();
    showTile();
    save("overlay_bottom_bar.png");

    for (int item : {0, 1, 2, 3, 4, 5})
        expectInside(bar->itemRect(item), "bottom item");
    expectInside(bar->itemRect(-1), "resolution and mode");
    // The drawn date ends before the chain on the right begins.
    const int dateEnd = 7 + QFontMetrics(bar->textFont()).boundingRect(bar->getText(4)).width();
    EXPECT_LT(dateEnd, bar->itemRect(1).left()) << "date runs into PTZ";
}

TEST_F(OverlayScreenshot, PlaybackBar)
{
    auto *layout = new QVBoxLayout(tile.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *bar = new OCScreenMenuSub(tile.get());
    bar->setAttribute(Qt::WA_DeleteOnClose);
    layout->addWidget(bar, 0, Qt::AlignBottom);
    // With its 128-pixel icons the bar is 100 pixels high and would not fit a
    // tile of this height (three bar heights must fit); start from icons that
    // fit, then let the bar take the icon size of its own height.
    bar->setButtonIconSize(QSize(32, 32));
    showTile();
    bar->setShown(true, 3 * bar->height() < tile->height());
    QApplication::processEvents();
    bar->setButtonIconSize(QSize(0, 0));
    QApplication::processEvents();
    bar->setPlaying(true);
    bar->setZoomChecked(true);
    save("overlay_playback_bar.png");

    EXPECT_TRUE(bar->isVisible());
    expectInside(bar->geometry(), "playback bar");
    for (QPushButton *b : bar->findChildren<QPushButton *>()) {
        const QRect inTile(b->mapTo(tile.get(), QPoint(0, 0)), b->size());
        expectInside(inTile, qPrintable(b->objectName()));
        EXPECT_GE(b->width(), 24) << qPrintable(b->objectName());
    }
}

TEST_F(OverlayScreenshot, InformationPanel)
{
    // As the tile holds it: vertically centred in its vertical layout.
    auto *layout = new QVBoxLayout(tile.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new OCInfoPanel(tile.get());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    layout->addWidget(panel, 0, Qt::AlignVCenter);
    panel->setShown(false);
    panel->setField(0, QStringLiteral("North Gate"));
    panel->setField(1, QStringLiteral("/media/usb/gate.ssf"));
    panel->setField(2, QStringLiteral("7"));
    panel->setField(3, QStringLiteral("Camera 07"));
    panel->setShown(true);
    showTile();
    save("overlay_info_panel.png");
    expectInside(panel->geometry(), "information panel");
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->isVisibleTo(tile.get())) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << qPrintable(label->objectName()) << " is clipped";
        }
    }

    // The pop-up layout on the same tile (folded: unfolded it is taller than
    // a tile of this size).
    panel->showEvent(QDateTime(QDate(2024, 1, 31), QTime(12, 3, 7)), QStringLiteral("Motion"), -1);
    QApplication::processEvents();
    save("overlay_info_panel_event.png");
    expectInside(panel->geometry(), "event pop-up");
}

TEST_F(OverlayScreenshot, PtzPad)
{
    auto *layout = new QHBoxLayout(tile.get());
    layout->addStretch(1);
    auto *pad = new OCPTZPanel(tile.get());
    pad->setAttribute(Qt::WA_DeleteOnClose);
    layout->addWidget(pad);
    layout->addStretch(1);
    showTile();
    pad->updateIconSize(QSize(0, 0));
    // The pointer over the upper-right part of the right-up arrow.
    QPushButton *rightUp = pad->findChild<QPushButton *>(QStringLiteral("pbPtzRightUp"));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(rightUp, &enter);
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(rightUp->width() - 2, 2), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(rightUp, &move);
    }
    EXPECT_TRUE(pad->isHot());
    QApplication::processEvents();
    save("overlay_ptz_pad.png");
    expectInside(pad->geometry(), "PTZ pad");
    EXPECT_GT(pad->width(), 50);
}

} // namespace overlay_screenshot_test
