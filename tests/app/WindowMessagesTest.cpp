// The main window's message box and wait dialog over the window, and the
// masking dialog reached from a capture message and from the settings
// dialog, with the success message it leaves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

#include "CTimeoutMsg.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OCDlgCaptureMasking.h"
#include "OCDlgConfig.h"
#include "OCMsgBox.h"
#include "OPlayer.h"
#include "StartupRules.h"
#include "TestSupport.h"
#include "UiHelpers.h"

namespace window_messages_test {

using namespace dialogtest;

namespace {

class WindowMessages : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        picturesAvailable();
        window = std::make_unique<OPlayer>(nullptr);
        window->setGeometry(60, 40, 1200, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        SettingsHomeTest::TearDown();
    }

    OCMsgBox *messageBox() { return window->findChild<OCMsgBox *>(); }

    // The still a capture left: a checker board the masking blurs visibly.
    QString still()
    {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter painter(&image);
        for (int y = 0; y < 240; y += 8)
            for (int x = 0; x < 320; x += 8)
                painter.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(250, 240, 10) : QColor(10, 20, 200));
        painter.end();
        const QString path = m_dir.path() + QStringLiteral("/20240131120000_ch01.jpg");
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Masks a rectangle and closes the dialog as its Save does once the
    // file is written.
    static void maskAndSave(OCDlgCaptureMasking *dialog, const QString &path)
    {
        auto *label = child<QLabel>(dialog, "lbCaptureImage");
        const QPoint a = label->mapTo(dialog, QPoint(20, 20));
        const QPoint b = label->mapTo(dialog, QPoint(120, 100));
        QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent move(QEvent::MouseMove, b, dialog->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog, &move);
        QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, b);
        EXPECT_EQ(dialog->undoSteps(), 1);
        ASSERT_TRUE(dialog->saveImageFile(path));
        dialog->done(QDialog::Accepted);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<OPlayer> window;
};

// Within a pixel of the window's centre (integer halves).
void expectCentredOn(const QRect &inner, const QRect &outer, const char *what)
{
    const QPoint off = inner.center() - outer.center();
    EXPECT_LE(qAbs(off.x()), 1) << what << " x off by " << off.x();
    EXPECT_LE(qAbs(off.y()), 1) << what << " y off by " << off.y();
}

// Centred over the window as far as the screen lets it: a dialog that would
// stick out of the screen is pushed back onto it.
void expectCentredOnScreenPart(const QWidget *dialog, const QRect &outer, const char *what)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = dialog->frameGeometry().size();
    QPoint at = outer.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
    at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
    const QPoint off = dialog->frameGeometry().topLeft() - at;
    EXPECT_LE(qAbs(off.x()), 1) << what << " x off by " << off.x();
    EXPECT_LE(qAbs(off.y()), 1) << what << " y off by " << off.y();
}

} // namespace

TEST_F(WindowMessages, MessageBoxAndWaitDialogSitCentredAtTheirOwnSize)
{
    // Twice, the window moved and resized in between: each shows where the
    // window is now, never stretched over it.
    const QRect places[] = {QRect(60, 40, 1200, 860), QRect(300, 120, 900, 640)};
    for (const QRect &place : places) {
        SCOPED_TRACE(place.width());
        window->setGeometry(place);
        QApplication::processEvents();
        emit window->signalAutoCloseMessage(QStringLiteral("Export"), QStringLiteral("Mp4 export success"), 3,
                                            QString());
        OCMsgBox *box = messageBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->size(), QSize(470, 160));
        // Never partly off the screen: OK stays in reach.
        expectCentredOnScreenPart(box, window->geometry(), "message box");
        // As the user sees it: the window around the box.
        QImage seen = window->grab().toImage();
        QPainter(&seen).drawPixmap(box->geometry().topLeft() - window->geometry().topLeft(), box->grab());
        const QString folder = testsupport::binaryDir() + QStringLiteral("/screenshots/main");
        QDir().mkpath(folder);
        seen.save(folder + QStringLiteral("/message_over_window_%1.png").arg(place.width()));

        emit window->signalLoadingDialogOpen();
        auto *wait = window->findChild<CTimeoutMsg *>();
        ASSERT_NE(wait, nullptr);
        ASSERT_TRUE(wait->isVisible());
        EXPECT_EQ(wait->size(), QSize(410, 140));
        expectCentredOn(wait->geometry(), window->geometry(), "wait dialog");
        emit window->signalLoadingDialogClose();
        EXPECT_FALSE(wait->isVisible());
    }
}

TEST_F(WindowMessages, MaskingFromTheCaptureMessageEndsWithItsSuccessMessage)
{
    const QString source = still();
    window->slotMaskingGetPath(source);
    // The page's capture message, with its function button.
    emit window->signalAutoCloseMessage(QStringLiteral("Player Capture"), QStringLiteral("Capture image success"), 3,
                                        QStringLiteral("Image Masking"));
    OCMsgBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    auto *function = child<QPushButton>(box, "pbMsgFunction");
    ASSERT_TRUE(function->isVisible());

    const QString saved = m_dir.path() + QStringLiteral("/masked.png");
    bool masked = false;
    whenTopLevelShows(
        "OCDlgCaptureMasking",
        [&](QWidget *widget) {
            auto *dialog = qobject_cast<OCDlgCaptureMasking *>(widget);
            if (!dialog)
                return false;
            masked = true;
            EXPECT_FALSE(dialog->loadedPicture().isNull());
            maskAndSave(dialog, saved);
            return true;
        },
        [&] { QTest::mouseClick(function, Qt::LeftButton); });
    ASSERT_TRUE(masked);
    EXPECT_EQ(QImage(saved).size(), QSize(320, 240));

    // The success message stays up for its three seconds.
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(child<QLabel>(box, "labelTopLogo")->text(), QStringLiteral("Player Capture Masking"));
    EXPECT_EQ(box->messageText(), QStringLiteral("Masking image success"));
    EXPECT_TRUE(box->isCountingDown());
    EXPECT_EQ(box->remainingSeconds(), 3);
    EXPECT_TRUE(function->isHidden());
    saveScreenshot(box, QStringLiteral("masking_success"), QStringLiteral("main"));

    // Cancelled, the dialog leaves the capture message to its own countdown.
    emit window->signalAutoCloseMessage(QStringLiteral("Player Capture"), QStringLiteral("Capture image success"), 3,
                                        QStringLiteral("Image Masking"));
    whenTopLevelShows(
        "OCDlgCaptureMasking",
        [&](QWidget *widget) {
            static_cast<QDialog *>(widget)->reject();
            return true;
        },
        [&] { QTest::mouseClick(function, Qt::LeftButton); });
    EXPECT_FALSE(box->isVisible());
}

// The settings dialog opened from the window's button offers the masking
// tool: the dialog opens without a picture, and a saved masking is
// reported by the window.
TEST_F(WindowMessages, TheSettingsMaskingToolOpensAnEmptyMaskingDialog)
{
    const QString source = still();
    const QString saved = m_dir.path() + QStringLiteral("/masked_from_tool.png");
    bool toolEnabled = false, settingsSeen = false, maskingSeen = false, startedEmpty = false;
    whenTopLevelShows(
        "OCDlgConfig",
        [&](QWidget *widget) {
            if (settingsSeen)
                return false;  // the masking dialog is up over it
            settingsSeen = true;
            auto *tool = child<QPushButton>(widget, "pbMaskingTool");
            toolEnabled = tool->isEnabled();
            if (toolEnabled) {
                whenTopLevelShows(
                    "OCDlgCaptureMasking",
                    [&](QWidget *shown) {
                        auto *dialog = qobject_cast<OCDlgCaptureMasking *>(shown);
                        if (!dialog)
                            return false;
                        maskingSeen = true;
                        startedEmpty = dialog->loadedPicture().isNull()
                                       && !child<QPushButton>(dialog, "pbMaskingSave")->isEnabled();
                        // The user imports a picture, masks and saves.
                        dialog->loadImageFile(source);
                        maskAndSave(dialog, saved);
                        return true;
                    },
                    [&] { tool->click(); });
            }
            static_cast<QDialog *>(widget)->reject();
            return true;
        },
        [&] { window->form()->pbConfig->click(); });
    ASSERT_TRUE(settingsSeen);
    EXPECT_TRUE(toolEnabled);
    EXPECT_TRUE(maskingSeen);
    EXPECT_TRUE(startedEmpty);
    EXPECT_TRUE(QFileInfo::exists(saved));
    OCMsgBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->messageText(), QStringLiteral("Masking image success"));
    // Still open at a language switch: written again.
    window->applyLanguage(3);
    QApplication::processEvents();
    const QString italian = QCoreApplication::translate("OCDlgConfig", "Masking image success");
    EXPECT_NE(italian, QStringLiteral("Masking image success")) << "no Italian translation loaded";
    EXPECT_EQ(box->messageText(), italian);
    window->applyLanguage(0);
    QApplication::processEvents();
}

// Questions and dialogs stand over the window that opened them, wherever it
// is: a box without a parent went to the screen's middle, and the settings
// dialog to the screen's corner.
TEST_F(WindowMessages, QuestionsAndTheSettingsDialogStandCentredOverTheWindow)
{
    window->setGeometry(QRect(10, 10, 900, 600)); // away from the screen's middle
    QApplication::processEvents();

    bool asked = false;
    whenTopLevelShows(
        "QMessageBox",
        [&](QWidget *widget) {
            asked = true;
            expectCentredOnScreenPart(widget, window->frameGeometry(), "question");
            static_cast<QMessageBox *>(widget)->button(QMessageBox::No)->click();
            return true;
        },
        [&] {
            EXPECT_EQ(showMessageBox(QStringLiteral("Close Channel(s)"),
                                     QStringLiteral("Do you want to close the selected channel(s)?"),
                                     MessageBoxQuestion),
                      QMessageBox::No);
        });
    EXPECT_TRUE(asked);

    bool shown = false;
    whenTopLevelShows(
        "OCDlgConfig",
        [&](QWidget *widget) {
            shown = true;
            expectCentredOnScreenPart(widget, window->frameGeometry(), "settings dialog");
            static_cast<QDialog *>(widget)->reject();
            return true;
        },
        [&] { window->form()->pbConfig->click(); });
    EXPECT_TRUE(shown);
}

// Skin and language changed at once: the skin's message comes in the
// language just chosen. A box still open when the language changes again
// is written again in the new one.
TEST_F(WindowMessages, SkinMessageAndAnOpenBoxSpeakTheLanguageJustChosen)
{
    g_configuration.skin = 0;
    g_configuration.language = 0;
    g_configuration.save();
    QSignalSpy messages(window.get(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    bool chosen = false;
    whenTopLevelShows(
        "OCDlgConfig",
        [&](QWidget *dialog) {
            chosen = true;
            auto *skin = dialog->findChild<QComboBox *>(QStringLiteral("cbSkin"));
            auto *language = dialog->findChild<QComboBox *>(QStringLiteral("cbLanguage"));
            skin->setCurrentIndex(1);
            language->setCurrentIndex(language->findText(QStringLiteral("Italian")));
            static_cast<QDialog *>(dialog)->accept();
            return true;
        },
        [&] { window->form()->pbConfig->click(); });
    ASSERT_TRUE(chosen);
    ASSERT_EQ(g_configuration.language, 3);
    const QString italianTitle = QCoreApplication::translate("OPlayer", "Skin changed.");
    ASSERT_NE(italianTitle, QStringLiteral("Skin changed.")) << "no Italian translation loaded";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().at(0).toString(), italianTitle);
    EXPECT_EQ(messages.first().at(1).toString(), QCoreApplication::translate("OPlayer", "Skin changes require redo."));

    OCMsgBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    window->applyLanguage(4);
    QApplication::processEvents(); // the switch reaches windows by posted events
    const QString japanese = QCoreApplication::translate("OPlayer", "Skin changes require redo.");
    EXPECT_NE(japanese, messages.first().at(1).toString());
    EXPECT_EQ(box->messageText(), japanese);
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("labelTopLogo"))->text(),
              QCoreApplication::translate("OPlayer", "Skin changed."));
    saveScreenshot(box, QStringLiteral("message_after_language_switch"), QStringLiteral("main"));

    // A message shown later, without a way to make it again, is left as is.
    box->showMessage(QStringLiteral("T"), QStringLiteral("plain"), -1, QString());
    window->applyLanguage(0);
    QApplication::processEvents();
    EXPECT_EQ(box->messageText(), QStringLiteral("plain"));
    box->hide();
}

// A message the window raises from a fixed text (an encrypted recording
// chosen without its password) is written again at a switch while open.
TEST_F(WindowMessages, AnEncryptedRecordingsMessageFollowsALanguageSwitch)
{
    window->applyLanguage(0);
    QApplication::processEvents();
    Ui_OPlayer *ui = window->form();
    auto *row = new QTreeWidgetItem(ui->trFileList, QStringList{QStringLiteral("a.ssf")});
    row->setData(2, Qt::UserRole, true);
    row->setSelected(true);
    ui->pbSSFPassword->setChecked(false);
    window->slotFileListClicked(QModelIndex());
    OCMsgBox *box = messageBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const char *source = "It is an encrypted file. Please enter your password.";
    EXPECT_EQ(box->messageText(), QLatin1String(source));
    window->applyLanguage(3);
    QApplication::processEvents(); // the switch reaches windows by posted events
    const QString italian = QCoreApplication::translate("OPlayer", source);
    EXPECT_NE(italian, QLatin1String(source)) << "no Italian translation loaded";
    EXPECT_EQ(box->messageText(), italian);
    window->applyLanguage(0);
    QApplication::processEvents();
    box->hide();
}

// Qt's own buttons of a question (Yes, No) speak the chosen language, as the
// program's texts do.
TEST_F(WindowMessages, QuestionButtonsSpeakTheChosenLanguage)
{
    const struct {
        int language;
        const char *yes;
        const char *no;
    } cases[] = {
        {1, "예(&Y)", "아니요(&N)"},
        {3, "&Sì", "&No"},
        {4, "はい(&Y)", "いいえ(&N)"},
        {0, "&Yes", "&No"}, // last: back to English for the tests that follow
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // As start-up and a language switch do: a new translator on top.
        installTranslation(new QTranslator(window.get()), c.language, QCoreApplication::applicationDirPath());
        QString yes, no;
        whenTopLevelShows(
            "QMessageBox",
            [&](QWidget *widget) {
                auto *box = static_cast<QMessageBox *>(widget);
                yes = box->button(QMessageBox::Yes)->text();
                no = box->button(QMessageBox::No)->text();
                box->button(QMessageBox::Yes)->click();
                return true;
            },
            [&] { showMessageBox(QStringLiteral("Player"), QStringLiteral("?"), MessageBoxQuestion); });
        EXPECT_EQ(yes.toStdString(), std::string(c.yes));
        EXPECT_EQ(no.toStdString(), std::string(c.no));
    }
}

// The close button opens the wait box at once (for the closing); the
// question it leads to does not stand in front of an empty wait box.
TEST_F(WindowMessages, TheCloseQuestionStandsAloneAndCancelLeavesNoWaitBox)
{
    g_configuration.closeAsk = false; // ask before closing
    auto *wait = window->findChild<CTimeoutMsg *>();
    ASSERT_NE(wait, nullptr);
    bool asked = false;
    bool waitShownWithQuestion = true;
    whenTopLevelShows(
        "OCDlgClose",
        [&](QWidget *widget) {
            asked = true;
            waitShownWithQuestion = wait->isVisible();
            saveScreenshot(widget, QStringLiteral("close_question"), QStringLiteral("main"));
            static_cast<QDialog *>(widget)->reject();
            return true;
        },
        [&] {
            window->form()->pbClose->click();
            waitFor([&] { return asked; }, 10000);
        });
    ASSERT_TRUE(asked);
    EXPECT_FALSE(waitShownWithQuestion);
    EXPECT_FALSE(wait->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Tool tips show over the window also when another window is the active
// one (a dialog just closed where no window manager hands activation back).
TEST_F(WindowMessages, ToolTipsShowWhileAnotherWindowIsActive)
{
    QWidget other;
    other.setGeometry(700, 500, 80, 60);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window->isActiveWindow());

    // The settings gear, as the pointer reaches it through the window system.
    QPushButton *gear = window->form()->pbConfig;
    ASSERT_TRUE(gear->isVisible());
    QToolTip::hideText();
    const QPoint at = gear->rect().center();
    QTest::mouseMove(gear, at - QPoint(2, 0));
    QTest::mouseMove(gear, at);
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Configuration"));
    QToolTip::hideText();
}

} // namespace window_messages_test
