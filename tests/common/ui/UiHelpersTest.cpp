/*
 * Drives the UI helpers with real Qt widgets and compares what they show or return with fixed
 * values. Message boxes block their caller, so a timer callback inspects and closes the box while
 * showMessageBox is still running, and hands its findings back in a Seen record. The picture and
 * screen tests call the helpers directly and read back the label's pixmap or the returned
 * rectangle. All of it relies on a QApplication that already exists and has at least one screen.
 */
#include <gtest/gtest.h>

#include "UiHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// What a running message box looked like when the timer found it.
struct Seen {
    bool shown = false;
    QString title;
    QString informativeText;
    Qt::WindowFlags flags;
    QMessageBox::StandardButtons buttons;
    // The two button pointers are only compared with each other after runBox returns. They are not
    // dereferenced, since the box may be gone by then.
    QAbstractButton *defaultButton = nullptr;
    QAbstractButton *yesButton = nullptr;
    bool spacerRowOf320 = false;
};

// Runs showMessageBox and presses `press` as soon as the box is up.
int runBox(int kind, QMessageBox::StandardButton press, Seen &seen)
{
    QTimer timer;
    timer.setInterval(5);
    // The captured references stay valid because the timer is a local of runBox: when the function
    // returns, the timer and its connection go too. The callback runs only while an event loop
    // does, which is the one inside the blocking box.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // A tick that finds no visible box changes nothing, so the timer tries again 5 ms
            // later.
            if (!box || !box->isVisible())
                continue;
            // Stopped before the button is pressed, so no further tick can act on a box that is
            // already closing.
            timer.stop();
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.informativeText = box->informativeText();
            seen.flags = box->windowFlags();
            seen.buttons = box->standardButtons();
            seen.defaultButton = box->defaultButton();
            seen.yesButton = box->button(QMessageBox::Yes);
            if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
                for (int i = 0; i < grid->count(); ++i) {
                    int row, column, rowSpan, columnSpan;
                    grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                    QSpacerItem *spacer = grid->itemAt(i)->spacerItem();
                    // The spacer widens the box only if it has a full row to itself: it must start
                    // at column 0, span all columns and sit in the last row.
                    if (spacer && spacer->sizeHint() == QSize(320, 0) && row == grid->rowCount() - 1
                        && column == 0 && columnSpan == grid->columnCount())
                        seen.spacerRowOf320 = true;
                }
            }
            // A box without the wanted button must still be closed, or showMessageBox would block
            // forever. The -1 matches no expected result, so the case then fails instead of
            // hanging.
            if (QAbstractButton *button = box->button(press))
                button->click();
            else
                box->done(-1);
            return;
        }
    });
    timer.start();
    return showMessageBox(QStringLiteral("Title %1").arg(kind), QStringLiteral("Message"), kind);
}

} // namespace

TEST(MessageBox, KindsAndTheirButtons)
{
    struct Case {
        int kind;
        QMessageBox::StandardButton press;
        // Spelled as plain numbers to pin the values callers receive: 0x400 is Ok, 0x4000 is Yes
        // and 0x10000 is No.
        int expected;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        {1, QMessageBox::Ok, 0x400, QMessageBox::Ok},
        {2, QMessageBox::Yes, 0x4000, QMessageBox::Yes | QMessageBox::No},
        {2, QMessageBox::No, 0x10000, QMessageBox::Yes | QMessageBox::No},
        {3, QMessageBox::Ok, 0x400, QMessageBox::Ok},
    };
    const Qt::WindowFlags hints = Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint
                                  | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pressing " << c.press);
        Seen seen;
        EXPECT_EQ(runBox(c.kind, c.press, seen), c.expected);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, QStringLiteral("Title %1").arg(c.kind));
        EXPECT_EQ(seen.informativeText, QStringLiteral("Message"));
        // Masked with the hints, so other flags set by Qt or the platform do not matter.
        EXPECT_EQ(seen.flags & hints, hints);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_TRUE(seen.spacerRowOf320);
        if (c.kind == 2) {
            EXPECT_EQ(seen.defaultButton, seen.yesButton);
        }
    }
}

TEST(MessageBox, UnknownKindShowsNothing)
{
    // 0 and 4 lie just outside the valid kinds 1 to 3.
    for (const int kind : {0, 4, -1}) {
        SCOPED_TRACE(kind);
        Seen seen;
        EXPECT_EQ(runBox(kind, QMessageBox::Ok, seen), 0);
        QApplication::processEvents();
        EXPECT_FALSE(seen.shown);
    }
}

TEST(LabelImage, LoadsPicturesAndClearsOnMissingFile)
{
    QTemporaryDir temp;
    const QString picture = temp.path() + QStringLiteral("/picture.png");
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // A PNG under a misleading name: the format comes from the content.
    const QString renamed = temp.path() + QStringLiteral("/picture.dat");
    ASSERT_TRUE(QFile::copy(picture, renamed));

    QLabel label;
    for (const QString &path : {picture, renamed}) {
        // Without this, the second pass could succeed on the picture left by the first.
        label.clear();
        setLabelImage(&label, path);
        const QPixmap shown = label.pixmap(Qt::ReturnByValue);
        EXPECT_EQ(shown.size(), QSize(24, 16)) << path.toStdString();
    }

    // The label still shows the renamed picture here, so a null pixmap proves that the helper
    // removed it.
    setLabelImage(&label, temp.path() + QStringLiteral("/missing.png"));
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());

    setLabelImage(&label, picture);
    QFile broken(temp.path() + QStringLiteral("/broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file exists and begins like a PNG, so it gets past a check for existence and fails only
    // when decoded.
    broken.write("\x89PNG not really");
    broken.close();
    setLabelImage(&label, broken.fileName());
    EXPECT_TRUE(label.pixmap(Qt::ReturnByValue).isNull());

    setLabelImage(nullptr, picture); // nothing to do, and no crash
}

TEST(ScreenQueries, UseTheScreensOfTheApplication)
{
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    const QRect screen = QGuiApplication::screens().last()->availableGeometry();

    EXPECT_EQ(screenRectOfWidget(nullptr, true), QRect(0, 0, 0, 0));
    EXPECT_EQ(screenRectOfPoint(screen.center(), false), screen);
    EXPECT_EQ(screenRectOfPoint(QPoint(-100000, -100000), false), screen); // last screen tried
    EXPECT_TRUE(isRectOnScreen(QRect(screen.topLeft(), QSize(50, 50))));
    // This rectangle covers 500 to 450 pixels above the available area, so it does not touch this
    // screen.
    EXPECT_FALSE(isRectOnScreen(QRect(screen.left(), screen.top() - 500, 50, 50)));

    QWidget window;
    window.setGeometry(screen.left() + 10, screen.top() + 10, 300, 200);
    EXPECT_EQ(screenRectOfWidget(&window, false), screen);

    // A child widget is placed by its position on the desktop, not in its
    // parent: here its parent-relative corner would lie on the screen.
    QWidget offScreen;
    offScreen.setGeometry(screen.left() - 5000, screen.top() - 5000, 100, 100);
    QWidget child(&offScreen);
    child.setGeometry(screen.left() + 20, screen.top() + 20, 50, 50);
    // No screen contains this window, so its own geometry comes back, whereas a point outside all
    // screens gets the last screen.
    EXPECT_EQ(screenRectOfWidget(&offScreen, false), offScreen.geometry());
    // With the screen's corner at 0,0, the child sits at 20 inside a parent at -5000, which gives
    // -4980 on the desktop.
    EXPECT_EQ(screenRectOfWidget(&child, false),
              QRect(screen.left() - 4980, screen.top() - 4980, 50, 50));
}
