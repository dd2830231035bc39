// Maximise and restore of the frameless main window, full layout mode and
// the sliding side bars.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QToolButton>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OPlayer.h"

namespace window_modes_test {

using namespace dialogtest;

namespace {

class WindowModes : public SettingsHomeTest
{
protected:
    std::unique_ptr<OPlayer> build()
    {
        picturesAvailable();
        auto window = std::make_unique<OPlayer>(nullptr);
        // The headless screen (800 x 600) is smaller than the form's minimum.
        window->setMinimumSize(200, 200);
        window->setGeometry(40, 30, 640, 480);
        window->show();
        QApplication::processEvents();
        return window;
    }

    static QRect screenArea(bool full)
    {
        // Exactly the screen's: not a pixel past its edge.
        QScreen *screen = QGuiApplication::primaryScreen();
        return full ? screen->geometry() : screen->availableGeometry();
    }
};

TEST_F(WindowModes, MaximiseTwiceReturnsExactlyToThePreviousGeometry)
{
    auto window = build();
    const QRect before = window->geometry();
    QPushButton *button = window->form()->pbMaximize;
    button->click();
    EXPECT_EQ(window->geometry(), screenArea(false));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Restore to previous size"));
    saveScreenshot(window.get(), QStringLiteral("maximised"), QStringLiteral("main"));
    button->click();
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Maximize"));
}

TEST_F(WindowModes, ResizingAMaximisedWindowEndsTheStateAndStoresIt)
{
    auto window = build();
    window->form()->pbMaximize->click();
    // Still maximised after the resize settles.
    window->slotResizeEndTimer();
    EXPECT_EQ(window->form()->pbMaximize->toolTip(), QStringLiteral("Restore to previous size"));
    EXPECT_EQ(readIni(iniPath()).value(QStringLiteral("GENERALS/ORVA_FULLSCREEN")), QStringLiteral("true"));

    const QRect dragged(100, 80, 500, 400);
    window->setGeometry(dragged);
    window->slotResizeEndTimer();
    EXPECT_EQ(window->form()->pbMaximize->toolTip(), QStringLiteral("Maximize"));
    const IniValues ini = readIni(iniPath());
    EXPECT_EQ(ini.value(QStringLiteral("GENERALS/ORVA_FULLSCREEN")), QStringLiteral("false"));
    EXPECT_EQ(ini.value(QStringLiteral("GENERALS/PRE_ORVA_RECT")), QStringLiteral("@Rect(100 80 500 400)"));
    // The next maximise starts from the new geometry and returns to it.
    window->form()->pbMaximize->click();
    window->form()->pbMaximize->click();
    EXPECT_EQ(window->geometry(), dragged);
}

TEST_F(WindowModes, FullModeCoversTheScreenHidesBarsAndCursorAndRestores)
{
    auto window = build();
    const QRect before = window->geometry();
    Ui_OPlayer *ui = window->form();
    ASSERT_TRUE(window->slotLeftBarVisible());
    ui->pbLayoutFull->click();
    ASSERT_TRUE(ui->pbLayoutFull->isChecked());
    EXPECT_EQ(window->geometry(), screenArea(true));
    EXPECT_TRUE(ui->wgTopBar->isHidden());
    EXPECT_FALSE(window->slotLeftBarVisible());
    EXPECT_FALSE(window->slotRightBarVisible());
    EXPECT_FALSE(window->slotBottomBarVisible());
    EXPECT_FALSE(window->slotCalendarVisible());
    window->slotResizeEndTimer();
    saveScreenshot(window.get(), QStringLiteral("full_mode"), QStringLiteral("main"));

    window->slotFullScreenTimer(); // five still seconds
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);

    ui->pbLayoutFull->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->geometry(), before);
    EXPECT_FALSE(ui->wgTopBar->isHidden());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST_F(WindowModes, SideBarsSlideOutAndBack)
{
    auto window = build();
    Ui_OPlayer *ui = window->form();
    const QRect shown = ui->wgLeftBar->geometry();
    ASSERT_EQ(shown.x(), 0);

    ui->pbShowHideLeftBar->click();
    EXPECT_FALSE(window->slotLeftBarVisible());
    ASSERT_TRUE(waitFor([&] { return ui->wgLeftBar->x() == ui->pbShowHideLeftBar->width() - ui->wgLeftBar->width(); }));
    saveScreenshot(window.get(), QStringLiteral("left_bar_hidden"), QStringLiteral("main"));
    ui->pbShowHideLeftBar->click();
    EXPECT_TRUE(window->slotLeftBarVisible());
    ASSERT_TRUE(waitFor([&] { return ui->wgLeftBar->x() == 0; }));
    EXPECT_EQ(ui->wgLeftBar->height(), shown.height());

    const bool rightWasShown = window->slotRightBarVisible();
    ui->pbShowHideRightBar->click();
    EXPECT_NE(window->slotRightBarVisible(), rightWasShown);
    const int rightTarget = window->slotRightBarVisible() ? window->width() - ui->wgRightBar->width()
                                                         : window->width() - ui->pbShowHideRightBar->width();
    EXPECT_TRUE(waitFor([&] { return ui->wgRightBar->x() == rightTarget; }));

    const bool bottomWasShown = window->slotBottomBarVisible();
    ui->pbShowHideBottomBar->click();
    EXPECT_NE(window->slotBottomBarVisible(), bottomWasShown);
    const int bottomTarget = window->slotBottomBarVisible() ? window->height() - ui->wgBottomBar->height()
                                                           : window->height() - ui->pbShowHideBottomBar->height();
    EXPECT_TRUE(waitFor([&] { return ui->wgBottomBar->y() == bottomTarget; }));
    saveScreenshot(window.get(), QStringLiteral("bars_toggled"), QStringLiteral("main"));
}

} // namespace

namespace {

// The right edge of `widget` in the window's coordinates.
int rightInWindow(QWidget *window, QWidget *widget)
{
    return widget->mapTo(window, QPoint(widget->width(), 0)).x();
}

} // namespace

// A squeeze below the form's minimum (a window manager that does not hold
// it) must not leave the timeline short when the window grows again.
TEST_F(WindowModes, TimelineFillsTheBottomBarAfterAnySequenceOfSizes)
{
    auto window = build();
    Ui_OPlayer *ui = window->form();
    if (!window->slotBottomBarVisible())
        ui->pbShowHideBottomBar->click();
    const QSize sizes[] = {{1300, 877}, {1024, 600}, {1920, 1080}, {700, 500}, {890, 830}, {1600, 900}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        QApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return ui->wgBottomBar->width() == window->width(); }));
        // As the strip's own resize timer does a second after the last step.
        QMetaObject::invokeMethod(ui->wgTimeTable, "slotResizeEndTimer");
        QApplication::processEvents();
        EXPECT_EQ(rightInWindow(window.get(), ui->timetableView), rightInWindow(window.get(), ui->wgTimeTable));
        EXPECT_GE(rightInWindow(window.get(), ui->wgTimeTable), window->width() - ui->horizontalWidget_2->width());
    }
}

// The gear and the maximise button, pressed with the mouse, keep neither
// the focus frame nor the hover once their action is done and the pointer
// is elsewhere (the settings were open meanwhile, the window moved).
TEST_F(WindowModes, TitleButtonsKeepNoHighlightAfterTheirAction)
{
    auto window = build();
    Ui_OPlayer *ui = window->form();
    for (QPushButton *button : {ui->pbConfig, ui->pbMaximize}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Pressed where it stands; the pointer then is elsewhere.
        button->setAttribute(Qt::WA_UnderMouse, true);
        QCursor::setPos(window->geometry().bottomLeft() + QPoint(5, -5));
        whenTopLevelShows(
            "OCDlgConfig",
            [](QWidget *dialog) {
                static_cast<QDialog *>(dialog)->reject();
                return true;
            },
            [&] { QTest::mouseClick(button, Qt::LeftButton); });
        EXPECT_FALSE(button->hasFocus());
        EXPECT_FALSE(button->testAttribute(Qt::WA_UnderMouse));
    }
    saveScreenshot(window.get(), QStringLiteral("title_buttons_after_use"), QStringLiteral("main"));
}

} // namespace window_modes_test
