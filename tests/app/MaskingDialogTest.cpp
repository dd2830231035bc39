// The capture masking dialog: blurs only inside the dragged rectangle,
// reverts, saves by the file's suffix, refuses a failing save, and opens
// from the settings dialog's masking tool.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QApplication>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "MaskingBlur.h"
#include "MaskingTool.h"
#include "OCDlgCaptureMasking.h"
#include "OCDlgConfig.h"

namespace masking_dialog_test {

using dialogtest::SettingsHomeTest;
using dialogtest::child;

namespace {

// Pins the lookup rules that the dialog tests lean on. The weight falls as the radius grows: 14 at
// radius 1, 5 at both 5 and 6, 2 from 13 to 17.
TEST(MaskingBlur, WeightsFollowTheRadius)
{
    // Indexed by radius - 1, so the first entry belongs to radius 1 and the last to radius 17.
    const int expected[] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    for (int radius = 1; radius <= 17; ++radius)
        EXPECT_EQ(maskingBlurWeight(radius), expected[radius - 1]) << radius;
    // Outside 1 to 17 the weight is clamped, not looked up: zero and negative radii give 16, which
    // leaves a picture unchanged, and anything above 17 gives 1.
    EXPECT_EQ(maskingBlurWeight(0), 16);
    EXPECT_EQ(maskingBlurWeight(-3), 16);
    EXPECT_EQ(maskingBlurWeight(18), 1);
    EXPECT_EQ(maskingBlurWeight(50), 1);
    // Radius by position in the list of strengths. Position 4 gives 3, which the eleven-blur test
    // reads back through the dialog's combo box.
    const int radii[] = {17, 10, 6, 5, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(maskingBlurRadius(i), radii[i]);
    // A position outside 0 to 4 yields -1 instead of a radius.
    EXPECT_EQ(maskingBlurRadius(5), -1);
    EXPECT_EQ(maskingBlurRadius(-1), -1);
}

// A checker board: every blur of it changes pixels.
QImage checker(int width, int height)
{
    // Squares are 4 pixels wide: at y = 0, x = 3 gives 0 and the blue colour, x = 4 gives 1 and
    // the yellow one. Edges this close together mean that a blurred area of some size can't come
    // out equal to its source.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(250, 240, 10) : qRgb(10, 20, 200));
    return image;
}

// Compares two pictures exactly within one area. The area must lie inside both pictures, as
// nothing here clips it.
bool samePixels(const QImage &a, const QImage &b, const QRect &area)
{
    // Both sides go to one format first, so that pictures stored differently, such as
    // premultiplied ARGB against RGB32, are compared by colour alone.
    const QImage ca = a.convertToFormat(QImage::Format_RGB32);
    const QImage cb = b.convertToFormat(QImage::Format_RGB32);
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
    // QRect(0, 0, 1280, 98) covers rows 0 to 97.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ca.pixel(x, y) != cb.pixel(x, y))
                return false;
    return true;
}

// Blacks out the rectangle in copies of both pictures, so that whatever difference remains must
// lie outside it, then checks separately that the inside did change.
TEST(MaskingBlur, OnlyTheRectangleChangesAndWeight16ChangesNothing)
{
    const QImage source = checker(64, 48);
    // Covers columns 10 to 29 and rows 8 to 23, well inside the 64 x 48 picture.
    const QRect rect(10, 8, 20, 16);
    const QImage blurred = maskingBlur(source, rect, 50, false);
    ASSERT_EQ(blurred.size(), source.size());
    // QImage shares its pixels until one copy is written to, so painting on this copy leaves
    // blurred intact for the check of the inside below.
    QImage outside = blurred;
    // The temporary painter ends with this statement, so the painting is finished before the image
    // is read.
    QPainter(&outside).fillRect(rect, Qt::black);
    QImage sourceOutside = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&sourceOutside).fillRect(rect, Qt::black);
    EXPECT_TRUE(samePixels(outside, sourceOutside, source.rect()));
    EXPECT_FALSE(samePixels(blurred, source, rect));
    // Radius 0 has weight 16, so the whole picture must come back as it was, the rectangle
    // included.
    EXPECT_TRUE(samePixels(maskingBlur(source, rect, 0, false), source, source.rect()));
    // A rectangle reaching out of the picture is cut to it.
    EXPECT_EQ(maskingBlur(source, QRect(-5, -5, 200, 200), 3, false).size(), source.size());
}

// Gives each test its own temporary folder on top of the settings home, plus helpers to write a
// still and to drag on the dialog.
class MaskingDialogTest : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        dialogtest::picturesAvailable();
    }

    void TearDown() override
    {
        // The runner is static in OCDlgConfig and would outlive the test, so it is reset before
        // the base class tears down.
        OCDlgConfig::setMaskingToolRunner(nullptr);
        SettingsHomeTest::TearDown();
    }

    // Writes a checker board PNG and returns its path. The size is part of the name, so stills of
    // different sizes don't overwrite each other.
    QString still(int width, int height)
    {
        const QString path = m_dir.path() + QStringLiteral("/still_%1x%2.png").arg(width).arg(height);
        // EXPECT, because ASSERT returns without a value and can't be used in a function that
        // returns a QString.
        EXPECT_TRUE(checker(width, height).save(path));
        return path;
    }

    // Drags with the left button between two points of the picture label.
    static void drag(OCDlgCaptureMasking &dialog, const QPoint &from, const QPoint &to)
    {
        // The points are given in label coordinates, but the events go to the dialog itself, so
        // both ends are mapped first.
        auto *label = child<QLabel>(&dialog, "lbCaptureImage");
        const QPoint a = label->mapTo(&dialog, from);
        const QPoint b = label->mapTo(&dialog, to);
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, a);
        // Built by hand to state that the left button is held during the move: the button that
        // caused the event is none, the buttons held are the left one.
        QMouseEvent move(QEvent::MouseMove, b, dialog.mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, b);
    }

    // Removed together with the fixture object, after TearDown has run.
    QTemporaryDir m_dir;
};

TEST_F(MaskingDialogTest, ADraggedRectangleBlursOnlyItsPartOfThePicture)
{
    // 1280 x 960 is shown at half size in the 640 x 480 label.
    const QString path = still(1280, 960);
    OCDlgCaptureMasking dialog;
    dialog.loadImageFile(path);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(child<QPushButton>(&dialog, "pbMaskingSave")->isEnabled());
    // The dialog starts with 50, which is not among the radii of maskingBlurRadius(); its weight
    // is 1.
    EXPECT_EQ(dialog.currentBlurRadius(), 50);

    // Starting at the bottom right corner checks that the rectangle is normalised before it is
    // used.
    drag(dialog, QPoint(300, 200), QPoint(100, 50)); // right to left, bottom to top
    ASSERT_EQ(dialog.undoSteps(), 1);
    const QImage masked = dialog.maskedPicture();
    ASSERT_EQ(masked.size(), QSize(1280, 960));
    // Label points doubled to picture pixels: 100 to 300 becomes 200 to 600 across, 50 to 200
    // becomes 100 to 400 down.
    const QRect inside(200, 100, 400, 300);
    // Drawn in by 4 pixels a side, so that rounding at the edges can't decide the result.
    EXPECT_FALSE(samePixels(masked, dialog.loadedPicture(), inside.adjusted(4, 4, -4, -4)));
    // These strips keep a few pixels away from the masked part: rows 0 to 97 end above 100, and
    // columns 604 to 1279 begin to the right of 600.
    EXPECT_TRUE(samePixels(masked, dialog.loadedPicture(), QRect(0, 0, 1280, 98)));
    EXPECT_TRUE(samePixels(masked, dialog.loadedPicture(), QRect(604, 0, 676, 960)));
    EXPECT_TRUE(samePixels(masked, dialog.loadedPicture(), QRect(0, 604, 1280, 356)));
    dialogtest::saveScreenshot(&dialog, QStringLiteral("masking_blurred"));

    // A click without a move masks nothing and adds no step.
    const QPoint point = child<QLabel>(&dialog, "lbCaptureImage")->mapTo(&dialog, QPoint(500, 400));
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(dialog.undoSteps(), 1);

    // Takes back the last blur. With the history empty the button switches itself off, and the
    // picture equals the loaded one again.
    child<QPushButton>(&dialog, "pbPreMasking")->click();
    EXPECT_EQ(dialog.undoSteps(), 0);
    EXPECT_FALSE(child<QPushButton>(&dialog, "pbPreMasking")->isEnabled());
    EXPECT_TRUE(samePixels(dialog.maskedPicture(), dialog.loadedPicture(), QRect(0, 0, 1280, 960)));
}

// The history holds ten pictures. An eleventh blur drops the oldest, so ten reverts end at the
// result of the first blur and not at the still.
TEST_F(MaskingDialogTest, ElevenBlursKeepTenStepsAndClearReturnsToTheStill)
{
    OCDlgCaptureMasking dialog;
    dialog.loadImageFile(still(640, 480));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    child<QComboBox>(&dialog, "cbMaskingBlur")->setCurrentIndex(4);
    EXPECT_EQ(dialog.currentBlurRadius(), 3);
    QImage afterFirst;
    for (int i = 0; i < 11; ++i) {
        // Each rectangle is 50 wide and starts 20 further right, so neighbours overlap. The last
        // runs from 210 to 260.
        drag(dialog, QPoint(10 + i * 20, 10), QPoint(60 + i * 20, 90));
        if (i == 0)
            afterFirst = dialog.maskedPicture();
    }
    EXPECT_EQ(dialog.undoSteps(), 10);
    for (int i = 0; i < 10; ++i)
        child<QPushButton>(&dialog, "pbPreMasking")->click();
    EXPECT_EQ(dialog.undoSteps(), 0);
    // The picture before the first blur is gone from the history.
    EXPECT_TRUE(samePixels(dialog.maskedPicture(), afterFirst, QRect(0, 0, 640, 480)));

    // Adds a step again, so that Clear has something to discard.
    drag(dialog, QPoint(100, 100), QPoint(200, 200));
    child<QPushButton>(&dialog, "pbMaskingClear")->click();
    // Clear leaves no masked picture at all, whereas reverting the last step leaves one equal to
    // the loaded still.
    EXPECT_TRUE(dialog.maskedPicture().isNull());
    EXPECT_EQ(dialog.undoSteps(), 0);
}

TEST_F(MaskingDialogTest, SavingPicksTheFormatByTheSuffixAndAFailureKeepsTheDialogOpen)
{
    OCDlgCaptureMasking dialog;
    dialog.loadImageFile(still(320, 240));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    drag(dialog, QPoint(100, 100), QPoint(300, 300));

    // Each file is judged by its first bytes, not by its name. The cases cover upper and mixed
    // case suffixes, and a folder with a dot in its name that must not be mistaken for the suffix.
    const struct {
        const char *name;
        QByteArray magic;
    } cases[] = {
        {"masked.png", QByteArray("\x89PNG", 4)},
        {"masked.JPG", QByteArray("\xFF\xD8\xFF", 3)},
        {"dir.v2/masked.jpg", QByteArray("\xFF\xD8\xFF", 3)},
        {"masked.Png", QByteArray("\x89PNG", 4)},
    };
    // The folder has to exist beforehand, since saving into a missing one fails, as the end of
    // this test shows.
    QDir(m_dir.path()).mkpath(QStringLiteral("dir.v2"));
    for (const auto &c : cases) {
        const QString path = m_dir.path() + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(dialog.saveImageFile(path)) << c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(8).startsWith(c.magic)) << c.name;
    }
    // The saved PNG is the full-size masked picture.
    const QImage saved(m_dir.path() + QStringLiteral("/masked.png"));
    EXPECT_EQ(saved.size(), QSize(320, 240));
    // PNG is lossless, so an exact comparison is fair here; it would not be for the JPG files.
    EXPECT_TRUE(samePixels(saved, dialog.maskedPicture(), saved.rect()));

    // A folder that does not exist: an error, and the dialog is not accepted.
    const QString bad = m_dir.path() + QStringLiteral("/missing/masked.png");
    // Starts as true, so that only a real false returned by the save can satisfy the check.
    bool saved2 = true;
    const QString message = dialogtest::closeNextMessageBox([&] { saved2 = dialog.saveImageFile(bad); });
    EXPECT_FALSE(saved2);
    EXPECT_TRUE(message.contains(bad)) << message.toStdString();
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MaskingDialogTest, SaveProposesAPngBesideTheStillAndLeavesTheStillAlone)
{
    // A captured still is a JPG; the save dialog offers PNG files only.
    const QString jpg = m_dir.path() + QStringLiteral("/CH01_20240131_100004.jpg");
    // The format is named outright, and the bytes on disk are kept as the reference for the last
    // check.
    ASSERT_TRUE(checker(320, 240).save(jpg, "JPG"));
    QFile original(jpg);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray stillBytes = original.readAll();
    // Closed so that opening it again at the end reads from the start.
    original.close();

    OCDlgCaptureMasking dialog;
    dialog.loadImageFile(jpg);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    drag(dialog, QPoint(20, 20), QPoint(200, 200));

    QString proposed;
    QString filter;
    dialogtest::whenTopLevelShows(
        "QFileDialog",
        [&](QWidget *widget) {
            // The calls below go through QDialog because QFileDialog declares accept() protected.
            // The call is virtual, so the file dialog's own version still runs.
            auto *files = static_cast<QFileDialog *>(widget);
            const QStringList chosen = files->selectedFiles();
            proposed = chosen.isEmpty() ? QString() : chosen.first();
            filter = files->selectedNameFilter();
            // Saving over the proposed still would ask to replace it: refuse
            // such a proposal (the checks below then fail) rather than hang.
            if (proposed.endsWith(QLatin1String(".png")))
                static_cast<QDialog *>(files)->accept(); // Save
            else
                static_cast<QDialog *>(files)->reject();
            return true;
        },
        [&] { child<QPushButton>(&dialog, "pbMaskingSave")->click(); });

    const QString png = m_dir.path() + QStringLiteral("/CH01_20240131_100004.png");
    // The proposal is made absolute before comparing, and std::string lets a failure print
    // readable paths.
    EXPECT_EQ(QFileInfo(proposed).absoluteFilePath().toStdString(), png.toStdString());
    EXPECT_TRUE(filter.contains(QLatin1String("*.png"))) << filter.toStdString();
    QFile saved(png);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(8).startsWith(QByteArray("\x89PNG", 4)));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), stillBytes) << "the captured still was rewritten";
}

// An empty path and a path to no file must both leave the dialog usable but without a picture.
TEST_F(MaskingDialogTest, WithoutAPictureSaveIsOffDragsDoNothingAndEscCancels)
{
    OCDlgCaptureMasking dialog;
    dialog.loadImageFile(QString());
    EXPECT_FALSE(child<QPushButton>(&dialog, "pbMaskingSave")->isEnabled());
    dialog.loadImageFile(m_dir.path() + QStringLiteral("/not-a-picture.png"));
    EXPECT_FALSE(child<QPushButton>(&dialog, "pbMaskingSave")->isEnabled());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    drag(dialog, QPoint(10, 10), QPoint(200, 200));
    EXPECT_EQ(dialog.undoSteps(), 0);
    EXPECT_TRUE(dialog.maskedPicture().isNull());
    const QImage shot = dialogtest::saveScreenshot(&dialog, QStringLiteral("masking_empty"));
    // A blank window would have hardly any colours, so more than four shows that the dialog
    // painted itself.
    EXPECT_GT(dialogtest::distinctColours(shot), 4);
    // Esc cancels, as Cancel does.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Rejected is also the result of a dialog that was never closed, so the visibility check above
    // is needed too.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(MaskingDialogTest, TheSettingsDialogOpensItEmptyFromItsMaskingTool)
{
    // Installed before the settings dialog is created, whose masking button is then expected to be
    // enabled.
    installCaptureMaskingTool();
    OCDlgConfig config(&g_configuration);
    auto *tool = child<QPushButton>(&config, "pbMaskingTool");
    ASSERT_TRUE(tool->isEnabled());
    // The checks sit in a callback, which would pass silently if it never ran; this flag exposes
    // that.
    bool seen = false;
    dialogtest::whenTopLevelShows(
        "OCDlgCaptureMasking",
        [&](QWidget *widget) {
            auto *masking = qobject_cast<OCDlgCaptureMasking *>(widget);
            if (masking == nullptr)
                return false;
            seen = true;
            EXPECT_TRUE(masking->windowFlags() & Qt::FramelessWindowHint);
            // Save being off shows that the settings dialog opened it without a picture.
            EXPECT_FALSE(child<QPushButton>(masking, "pbMaskingSave")->isEnabled());
            child<QPushButton>(masking, "pushButton_2")->click();
            return true;
        },
        [&] { tool->click(); });
    EXPECT_TRUE(seen);
}

// Opened from the keyboard (Tab to the masking tool, Space), the masking
// dialog gives the focus back to that button when it closes, by Esc as by
// its buttons.
TEST_F(MaskingDialogTest, TheFocusComesBackToTheMaskingToolWhenTheDialogCloses)
{
    installCaptureMaskingTool();
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        // A new settings dialog for each way of closing, so the focus left by the first round
        // can't satisfy the second.
        OCDlgConfig config(&g_configuration);
        config.show();
        // hasFocus() is true only in the active window, so the window is activated before focus is
        // set.
        QApplication::setActiveWindow(&config);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
        auto *tool = child<QPushButton>(&config, "pbMaskingTool");
        auto *tabs = child<QTabWidget>(&config, "tabWidget");
        // A widget on a hidden tab page can't take the focus, so the page that contains the button
        // is brought to the front first.
        for (int page = 0; page < tabs->count(); ++page)
            if (tabs->widget(page)->isAncestorOf(tool))
                tabs->setCurrentIndex(page);
        tool->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tool->hasFocus());
        bool seen = false;
        dialogtest::whenTopLevelShows(
            "OCDlgCaptureMasking",
            [&](QWidget *widget) {
                auto *masking = qobject_cast<OCDlgCaptureMasking *>(widget);
                // Acts only once the masking dialog is the active window, so that closing it
                // really has to hand the focus back.
                if (masking == nullptr || !masking->isActiveWindow())
                    return false;
                seen = true;
                if (byEsc)
                    QTest::keyClick(masking->focusWidget() ? masking->focusWidget() : masking, Qt::Key_Escape);
                else
                    child<QPushButton>(masking, "pushButton_2")->click();
                return true;
            },
            [&] { QTest::keyClick(tool, Qt::Key_Space); });
        ASSERT_TRUE(seen);
        // Focus returns only after the window system has activated the settings dialog again, so
        // this waits instead of checking at once.
        EXPECT_TRUE(dialogtest::waitFor([&] { return QApplication::focusWidget() == tool; }, 5000))
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

} // namespace

namespace {

// Sends a press, a move and a release to the title widget and expects the dialog to shift by the
// same distance as the pointer.
TEST_F(MaskingDialogTest, DraggingTheTitleAreaMovesTheDialog)
{
    OCDlgCaptureMasking dialog(nullptr, Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *title = child<QWidget>(&dialog, "wgMaskingLogo");
    const QPoint start = dialog.pos();
    const QPoint press(20, 10);
    // Taken before the dialog moves, so that the later global positions are offsets from a fixed
    // point on the screen.
    const QPoint global = title->mapToGlobal(press);
    QMouseEvent down(QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &down);
    QMouseEvent move(QEvent::MouseMove, press + QPoint(30, 40), global + QPoint(30, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // The local position is the pressed point again: the dialog has followed the pointer, so under
    // the cursor nothing has shifted.
    QMouseEvent up(QEvent::MouseButtonRelease, press, global + QPoint(30, 40), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(title, &up);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 40));
    // Without a press, moves do nothing.
    QApplication::sendEvent(title, &move);
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 40));
    // Dragging the title must not count as drawing a masking rectangle.
    EXPECT_EQ(dialog.undoSteps(), 0);
}

} // namespace

} // namespace masking_dialog_test
