// The message box (countdown, function button, don't-show-again) and the
// wait dialog (cancel, progress).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "CTimeoutMsg.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OCMsgBox.h"

namespace message_dialogs_test {

using dialogtest::SettingsHomeTest;
using dialogtest::child;

namespace {

// Calls the box's one-second slot by name, so a countdown runs without real waiting, and the
// direct connection finishes its work before this returns. A name that no longer matches fails
// only at run time. The ASSERT leaves this helper alone; the calling test goes on.
void tick(OCMsgBox &box)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(&box, "slotOneSecTimer", Qt::DirectConnection));
}

// The window is a fixture member, so it outlives the boxes that the tests build on their stacks
// with its address.
class MessageBoxTest : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        // The base set-up must be called by hand, because this override replaces it.
        SettingsHomeTest::SetUp();
        // A fixed geometry gives the centring test known numbers: if the platform leaves it as
        // set, its centre is (599, 429).
        window.setGeometry(100, 80, 1000, 700);
        window.show();
    }

    QMainWindow window;
};

} // namespace

// With a duration of 3, two ticks leave the box up and the third hides it and signals the timeout
// once.
TEST_F(MessageBoxTest, CountdownHidesTheBoxAndResets)
{
    OCMsgBox box(&window);
    QSignalSpy timeouts(&box, &OCMsgBox::signalTimeout);
    box.showMessage(QStringLiteral("Export"), QStringLiteral("export success"), 3, QString());
    ASSERT_TRUE(box.isVisible());
    EXPECT_TRUE(box.isCountingDown());
    EXPECT_EQ(child<QLabel>(&box, "lbMsg")->text(), QStringLiteral("export success"));
    EXPECT_EQ(child<QLabel>(&box, "labelTopLogo")->text(), QStringLiteral("Export"));

    tick(box);
    tick(box);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(timeouts.count(), 0);
    tick(box);
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.isCountingDown());
    EXPECT_EQ(timeouts.count(), 1);
    // After the timeout the counter is back at the full duration, not at zero.
    EXPECT_EQ(box.remainingSeconds(), 3);
}

TEST_F(MessageBoxTest, DurationTableOfFirstTickClosing)
{
    // Durations 0, 1 and negative values other than -1 close at the first tick.
    const struct {
        int duration;
        int ticksToHide;
    } cases[] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {15, 15}};
    // Each case gets a new box, so no countdown carries over from the case before.
    for (const auto &c : cases) {
        OCMsgBox box(&window);
        box.showMessage(QStringLiteral("t"), QStringLiteral("m"), c.duration, QString());
        int ticks = 0;
        // The cap ends the loop for a box that never hides; the count of 100 then fails the
        // comparison below instead of hanging the run. A box that never showed gives 0, which no
        // case expects.
        while (box.isVisible() && ticks < 100) {
            tick(box);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticksToHide) << "duration " << c.duration;
    }
}

// Here -1 means no countdown at all, so the box goes away through its OK button, which signals
// once.
TEST_F(MessageBoxTest, DurationMinusOneStaysUntilOk)
{
    OCMsgBox box(&window);
    QSignalSpy oks(&box, &OCMsgBox::signalOK);
    box.showMessage(QStringLiteral("Info"), QStringLiteral("stays"), -1, QString());
    EXPECT_FALSE(box.isCountingDown());
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(child<QPushButton>(&box, "pbOk"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(oks.count(), 1);
}

TEST_F(MessageBoxTest, ASecondMessageReplacesTheFirstAndItsCountdown)
{
    OCMsgBox box(&window);
    // The first message brings a button and, after one tick, has 9 seconds left. Both must be gone
    // once the second message is shown.
    box.showMessage(QStringLiteral("One"), QStringLiteral("first"), 10, QStringLiteral("Masking"));
    tick(box);
    box.showMessage(QStringLiteral("Two"), QStringLiteral("second"), 3, QString());
    EXPECT_EQ(child<QLabel>(&box, "lbMsg")->text(), QStringLiteral("second"));
    // isHidden asks for the button's own hidden state; a false isVisible could also come from a
    // hidden parent.
    EXPECT_TRUE(child<QPushButton>(&box, "pbMsgFunction")->isHidden());
    EXPECT_EQ(box.remainingSeconds(), 3);
    // Closing at exactly the third tick shows that the new count of 3 is used and nothing of the
    // old 9 is left.
    tick(box);
    tick(box);
    EXPECT_TRUE(box.isVisible());
    tick(box);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MessageBoxTest, FunctionButtonSignalsBeforeTheBoxHides)
{
    OCMsgBox box(&window);
    QSignalSpy oks(&box, &OCMsgBox::signalOK);
    bool visibleWhenSignalled = false;
    QString caption;
    // A lambda connected without a receiver object runs directly inside the emit, so it sees
    // whether the box is still up at that moment. Reading the visibility after the click would be
    // too late.
    QObject::connect(&box, &OCMsgBox::signalFucntion, [&](const QString &name) {
        caption = name;
        visibleWhenSignalled = box.isVisible();
    });
    box.showMessage(QStringLiteral("Capture"), QStringLiteral("capture success"), 10,
                    QStringLiteral("Masking"));
    auto *function = child<QPushButton>(&box, "pbMsgFunction");
    ASSERT_TRUE(function->isVisible());
    EXPECT_EQ(function->text(), QStringLiteral("Masking"));

    QTest::mouseClick(function, Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("Masking"));
    EXPECT_TRUE(visibleWhenSignalled);
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(function->isHidden());
    EXPECT_FALSE(box.isCountingDown());
    // A click on the function button also counts as one OK.
    EXPECT_EQ(oks.count(), 1);
}

// A box written again at a language switch writes its extra button again
// too; a later message without makers is left as it came.
TEST_F(MessageBoxTest, ALanguageSwitchWritesTheFunctionButtonAgain)
{
    OCMsgBox box(&window);
    int language = 0;
    // The language is captured by reference and read at each call, so the same maker gives "text
    // 0" now and "text 1" after the switch.
    const auto said = [&language](const char *what) {
        return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(language);
    };
    box.showMessage(said("title"), said("text"), 10, said("function"));
    // The first argument is the text already on the box; the three makers are to be called again
    // when the language changes.
    box.remakeOnLanguageChange(said("text"), [&] { return said("title"); }, [&] { return said("text"); },
                               [&] { return said("function"); });
    language = 1;
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns and does not take the event over, so the one on the
    // stack can be sent a second time below.
    QCoreApplication::sendEvent(&box, &change);
    EXPECT_EQ(box.messageText(), QStringLiteral("text 1"));
    EXPECT_EQ(child<QPushButton>(&box, "pbMsgFunction")->text(), QStringLiteral("function 1"));

    box.showMessage(QStringLiteral("T"), QStringLiteral("plain"), 10, QStringLiteral("F"));
    // Makers kept from the first message would now write "text 2" and "function 2"; the plain
    // texts must stay instead.
    language = 2;
    QCoreApplication::sendEvent(&box, &change);
    EXPECT_EQ(box.messageText(), QStringLiteral("plain"));
    EXPECT_EQ(child<QPushButton>(&box, "pbMsgFunction")->text(), QStringLiteral("F"));
    box.hide();
}

TEST_F(MessageBoxTest, CentredOnTheMainWindowAndDraggable)
{
    OCMsgBox box(&window);
    // A screen that holds the whole window (the test's own is smaller).
    box.setScreenArea(QRect(0, 0, 1920, 1080));
    box.showMessage(QStringLiteral("t"), QStringLiteral("m"), -1, QString());
    const QPoint centre = window.geometry().center();
    // For a box of 470 x 160 and a window centre of (599, 429) this is (364, 349).
    EXPECT_EQ(box.pos(), QPoint(centre.x() - box.width() / 2, centre.y() - box.height() / 2));

    const QPoint start = box.pos();
    // The press fixes the grab point, 30 right and 10 down from the box's corner, which the drag
    // has to keep under the mouse.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 10), QPointF(start + QPoint(30, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    const QPoint target = start + QPoint(30, 10) + QPoint(55, -20);
    // The local position is still relative to the unmoved box: 30 + 55 = 85 and 10 - 20 = -10. A
    // move changes no button, hence NoButton, while the held left one is in the button state.
    QMouseEvent move(QEvent::MouseMove, QPointF(85, -10), QPointF(target), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    EXPECT_EQ(box.pos(), start + QPoint(55, -20));
}

TEST_F(MessageBoxTest, LogoColourByEditionAndSkin)
{
    const struct {
        int edition;
        int skin;
        const char *colour;
    } cases[] = {
        {210, 0, "rgb(252,210,13)"}, // zv_fel_s
        {210, 1, "rgb(252,210,13)"}, // the edition wins over the skin
        {0, 1, "rgb(0,129,210)"},
        {0, 3, "rgb(0,129,210)"},
        {0, 2, "rgb(241,92,34)"},
        {0, 0, "rgb(241,92,34)"},
        {250, 7, "rgb(241,92,34)"},
    };
    for (const auto &c : cases) {
        // Edition and skin are set before the box is built, since the colour is checked right
        // after construction, without a message shown.
        setEdition(c.edition);
        g_configuration.skin = c.skin;
        OCMsgBox box(&window);
        auto *logo = child<QLabel>(&box, "lbLogo");
        EXPECT_EQ(logo->text(), QStringLiteral("ORVA"));
        // The style sheet must hold the colour in exactly this spelling, without spaces after the
        // commas.
        EXPECT_TRUE(logo->styleSheet().contains(QLatin1String(c.colour)))
            << c.edition << "/" << c.skin << ": " << logo->styleSheet().toStdString();
    }
}

TEST_F(MessageBoxTest, DontShowAgainOnlyForZvAdminAndWrittenByOk)
{
    // Saving first gives the settings file a known content, so that comparing its bytes later
    // shows whether OK wrote anything.
    ASSERT_TRUE(g_configuration.save());
    const QByteArray before = iniBytes();

    // Standard edition: no check box, OK writes nothing.
    g_configuration.lastEl1 = QStringLiteral("admin");
    {
        OCMsgBox box(&window);
        box.showMessage(QStringLiteral("t"), QStringLiteral("m"), -1, QString());
        EXPECT_TRUE(child<QCheckBox>(&box, "cbDoNotShowMsg")->isHidden());
        QTest::mouseClick(child<QPushButton>(&box, "pbOk"), Qt::LeftButton);
    }
    EXPECT_EQ(iniBytes(), before);

    // zv with fel_s: also none.
    setEdition(210);
    {
        OCMsgBox box(&window);
        box.showMessage(QStringLiteral("t"), QStringLiteral("m"), -1, QString());
        EXPECT_TRUE(child<QCheckBox>(&box, "cbDoNotShowMsg")->isHidden());
    }

    // zv, last login "admin": shown with the stored state, OK writes it.
    setEdition(250);
    // The stored state is set before the message is shown, because the check box has to come up
    // with it.
    g_configuration.myzvDoNotShowMsg = false;
    OCMsgBox box(&window);
    box.showMessage(QStringLiteral("t"), QStringLiteral("m"), -1, QString());
    auto *check = child<QCheckBox>(&box, "cbDoNotShowMsg");
    ASSERT_TRUE(check->isVisible());
    EXPECT_FALSE(check->isChecked());
    check->setChecked(true);
    QTest::mouseClick(child<QPushButton>(&box, "pbOk"), Qt::LeftButton);
    QString error;
    // The value is read back from the file, not from g_configuration, which would not prove that
    // OK saved it.
    const dialogtest::IniValues ini = dialogtest::readIni(iniPath(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(ini.value(QStringLiteral("NOTIFICATION/MYZV_DO_NOT_SHOW_MSG")), QStringLiteral("true"));

    // A user other than admin: hidden again.
    g_configuration.lastEl1 = QStringLiteral("operator");
    // The same box is shown again, so the check box must be decided anew at each message and not
    // just once at construction.
    box.showMessage(QStringLiteral("t"), QStringLiteral("m"), -1, QString());
    EXPECT_TRUE(check->isHidden());
}

TEST_F(MessageBoxTest, Screenshot)
{
    OCMsgBox box(&window);
    box.showMessage(QStringLiteral("Export"),
                    QStringLiteral("The export of channel 3 finished: 1_2_ch03.mp4"), -1,
                    QStringLiteral("Masking"));
    const QImage image = dialogtest::saveScreenshot(&box, QStringLiteral("message_box"));
    EXPECT_EQ(image.size(), QSize(470, 160));
    // More than a handful of colours rules out an empty or single-coloured picture.
    EXPECT_GT(dialogtest::distinctColours(image), 8);
}

// A list of a thousand names scrolls inside a box that stays on the screen,
// OK in view, on a 1080-px screen and on smaller ones; a short message
// after it gets the small box back.
TEST_F(MessageBoxTest, ALongListScrollsInsideABoxThatFitsTheScreen)
{
    QStringList lines;
    // The channel runs from 01 to 16 and the last field is the running number: 0 gives
    // ch01_20240131_000000.ssf, 17 gives ch02_20240131_000017.ssf.
    for (int i = 0; i < 1045; ++i)
        lines << QStringLiteral("ch%1_20240131_%2.ssf")
                     .arg(i % 16 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i, 6, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("These recordings have no time table yet:\n") + lines.join(QLatin1Char('\n'));
    const struct {
        const char *name;
        QRect area; // null: this screen's own
    } screens[] = {
        {"1080", QRect(0, 0, 1920, 1040)},
        {"1080_second_screen", QRect(1920, 0, 1920, 1080)},
        {"768", QRect(0, 0, 1366, 728)},
        {"this_screen", QRect()},
        {"480", QRect(0, 0, 640, 480)},
    };
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.name);
        OCMsgBox box(&window);
        if (!screen.area.isNull())
            box.setScreenArea(screen.area);
        // Read back from the box, so the checks below work alike for a given area and for the
        // screen's own.
        const QRect area = box.screenArea();
        ASSERT_FALSE(area.isEmpty());
        box.showMessage(QStringLiteral("Player"), text, -1, QString());
        // Lets pending show and layout events through before positions and sizes are measured.
        QApplication::processEvents();
        const QRect onScreen(box.pos(), box.size());
        EXPECT_TRUE(area.contains(onScreen)) << onScreen.x() << "," << onScreen.y() << " " << onScreen.width() << "x"
                                             << onScreen.height();
        // As tall as the screen allows, the list scrolling inside.
        EXPECT_EQ(box.height(), area.height());
        auto *ok = child<QPushButton>(&box, "pbOk");
        ASSERT_TRUE(ok->isVisible());
        // mapTo gives the button's place inside the box; adding the box's position puts it in the
        // same coordinates as onScreen.
        const QRect okOnScreen(ok->mapTo(&box, QPoint(0, 0)) + box.pos(), ok->size());
        EXPECT_TRUE(onScreen.contains(okOnScreen));
        auto *scroll = child<QScrollArea>(&box, "saMsg");
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        // A maximum above 0 means the text is taller than its view; the value 0 below means the
        // list starts at its first line.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        const QImage image = dialogtest::saveScreenshot(
            &box, QStringLiteral("message_box_long_list_%1").arg(QLatin1String(screen.name)));
        EXPECT_EQ(image.size(), box.size());
        EXPECT_GT(dialogtest::distinctColours(image), 8);

        // Reusing the box that was just stretched shows that the tall size is not kept.
        box.showMessage(QStringLiteral("Player"), QStringLiteral("m"), -1, QString());
        EXPECT_EQ(box.size(), QSize(470, 160));
        EXPECT_TRUE(area.contains(QRect(box.pos(), box.size())));
    }
}

// ---- Wait dialog ----

class WaitDialogTest : public ::testing::Test
{
protected:
    QMainWindow window;
};

TEST_F(WaitDialogTest, FramelessTranslucentAndHiddenAtFirst)
{
    CTimeoutMsg wait(&window, QStringLiteral("Wait..."));
    EXPECT_FALSE(wait.isVisible());
    EXPECT_TRUE(wait.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(wait.isModal());
    EXPECT_EQ(wait.title(), QStringLiteral("Wait..."));
    auto *bar = wait.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_NE(bar, nullptr);
    // The dialog is not shown yet, so isVisible would be false for the bar in any case; isHidden
    // tells that the bar itself was not hidden.
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(bar->isTextVisible());
}

TEST_F(WaitDialogTest, ProgressRangeValueAndReset)
{
    CTimeoutMsg wait(&window, QStringLiteral("Wait..."));
    auto *bar = wait.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_NE(bar, nullptr);
    wait.show();

    // Setting a range also puts the value at the minimum and shows the bar, which is what brings
    // it back after setProgressBar(false) below.
    wait.setProgressBarRange(0, 20);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 0);
    wait.setProgressBarValue(7);
    EXPECT_EQ(bar->value(), 7);

    wait.setProgressBar(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->value(), 0);
    wait.setProgressBarRange(0, 20);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);

    // A minimum other than 0 tells a reset to the minimum from a reset to zero.
    wait.setProgressBarRange(3, 9);
    EXPECT_EQ(bar->value(), 3);
    wait.setProgressBarValue(8);
    // Accepting hides the dialog and takes the value from 8 back to the minimum, 3, ready for the
    // next use.
    wait.accept();
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(bar->value(), 3);
}

TEST_F(WaitDialogTest, EveryCancelSignalsOnceAndASecondCloseIsHarmless)
{
    CTimeoutMsg wait(&window, QStringLiteral("Wait..."));
    QSignalSpy cancels(&wait, &CTimeoutMsg::signalCancel);
    // The main window relays a cancel into a close of the same dialog.
    QObject::connect(&wait, &CTimeoutMsg::signalCancel, &wait, &QWidget::close, Qt::QueuedConnection);

    wait.setLoadingImage(true);
    wait.show();
    auto *picture = wait.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->isVisible());
    QTest::mouseClick(picture, Qt::LeftButton);
    // Checked before events are processed, so it is the click that hid the dialog and not the
    // queued close.
    EXPECT_FALSE(wait.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(cancels.count(), 1);

    wait.show();
    wait.close();
    QApplication::processEvents();
    EXPECT_FALSE(wait.isVisible());
    // The spy is never cleared, so the counts add up: one for the picture, one for close, one for
    // Escape.
    EXPECT_EQ(cancels.count(), 2);

    wait.show();
    QTest::keyClick(&wait, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(cancels.count(), 3);

    // accept is not a cancel.
    wait.show();
    // The spy records a signal as it is emitted, so the count can be checked without processing
    // events.
    wait.accept();
    EXPECT_EQ(cancels.count(), 3);
}

TEST_F(WaitDialogTest, LoadingPictureCanBeHidden)
{
    CTimeoutMsg wait(&window, QStringLiteral("Wait..."));
    // Shown first, because the picture can only be visible inside a visible dialog.
    wait.show();
    auto *picture = wait.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    wait.setLoadingImage(false);
    EXPECT_TRUE(picture->isHidden());
    wait.setLoadingImage(true);
    EXPECT_TRUE(picture->isVisible());
}

TEST_F(WaitDialogTest, Screenshot)
{
    CTimeoutMsg wait(&window, QStringLiteral("Wait..."));
    wait.setLoadingImage(true);
    wait.setProgressBarRange(0, 10);
    wait.setProgressBarValue(6);
    const QImage image = dialogtest::saveScreenshot(&wait, QStringLiteral("wait_dialog"));
    EXPECT_EQ(image.width(), 410);
    // The width holds without the pictures, so it is checked before; the skip leaves the test here
    // and drops only the colour check.
    if (!dialogtest::picturesAvailable())
        GTEST_SKIP() << "the generated pictures are not part of this build";
    EXPECT_GT(dialogtest::distinctColours(image), 8);
}

} // namespace message_dialogs_test
