// Enter and Esc in every dialog: Enter presses the dialog's one marked
// default button, which confirms it (OK, Convert, Save), wherever the focus
// is; Esc cancels; the confirming button carries no close cross.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QFileDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "OCDlgAbout.h"
#include "OCDlgAviConvertor.h"
#include "OCDlgCaptureMasking.h"
#include "OCDlgClose.h"
#include "OCDlgConfig.h"
#include "OCDlgLogin.h"
#include "OCMsgBox.h"

namespace dialog_keys_test {

using dialogtest::child;

namespace {

// One dialog under test. The maker is called again for each fresh copy, so no test sees a dialog
// another key press has changed.
struct DialogCase {
    const char *name;
    const char *confirm; // the button Enter presses
    // The folder is the fixture's temporary one, for a maker that needs a file on disk.
    std::function<std::unique_ptr<QDialog>(const QString &folder)> make;
};

// Brings icons to one size and pixel format, so that comparing two images compares their pictures.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Runs action while the message boxes and file dialogs it opens are closed
// as they show.
void closingWhatOpens(const std::function<void()> &action)
{
    // The timer ticks only while events are processed, which is the case inside the loop of a
    // modal box that action opens. It is a local, so the closing ends when action returns.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            // A message box is accepted but a file dialog is rejected, so no file name is ever
            // chosen and nothing gets saved through it.
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->accept();
            else if (auto *files = qobject_cast<QFileDialog *>(w))
                files->reject();
        }
    });
    timer.start();
    action();
}

// Shows each dialog of cases() over the default settings that the base fixture loads, and counts
// requests for the masking tool.
class DialogKeys : public dialogtest::SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        m_pictures = dialogtest::picturesAvailable();
        ASSERT_TRUE(m_dir.isValid());
        // The settings' masking tool counts its openings instead of opening.
        OCDlgConfig::setMaskingToolRunner([this](QWidget *) {
            ++maskingOpened;
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is taken out before the fixture is destroyed; a
        // dialog of a later test would otherwise call into a dead object.
        OCDlgConfig::setMaskingToolRunner(nullptr);
        SettingsHomeTest::TearDown();
    }

    // Returns a dialog that is visible and active, ready for key events. Some makers may have
    // shown it already, hence the test before show(). A missing exposure is an EXPECT, because
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<QDialog> shown(const DialogCase &c)
    {
        std::unique_ptr<QDialog> dialog = c.make(m_dir.path());
        if (!dialog->isVisible())
            dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << c.name;
        return dialog;
    }

    // The confirm names are object names of push buttons. A new dialog is covered by all the tests
    // that walk this table once it has a row here.
    static std::vector<DialogCase> cases()
    {
        return {
            {"settings", "pushButton",
             [](const QString &) { return std::make_unique<OCDlgConfig>(&g_configuration); }},
            {"converter", "pbAviConvert", [](const QString &) { return std::make_unique<OCDlgAviConvertor>(); }},
            {"masking", "pbMaskingSave",
             [](const QString &folder) {
                 // The masking dialog gets a small generated picture, so that Save is tried with
                 // something loaded.
                 auto d = std::make_unique<OCDlgCaptureMasking>();
                 const QString still = folder + QStringLiteral("/still.png");
                 QImage picture(64, 48, QImage::Format_RGB32);
                 picture.fill(Qt::darkCyan);
                 picture.save(still);
                 d->loadImageFile(still);
                 return d;
             }},
            {"message box", "pbOk",
             [](const QString &) {
                 auto d = std::make_unique<OCMsgBox>();
                 d->showMessage(QStringLiteral("Title"), QStringLiteral("The folder is damaged."), -1, QString());
                 return d;
             }},
            {"message box with a function", "pbOk",
             [](const QString &) {
                 auto d = std::make_unique<OCMsgBox>();
                 d->showMessage(QStringLiteral("Title"), QStringLiteral("Wrong password."), -1,
                                QStringLiteral("Retry"));
                 return d;
             }},
            {"about", "btAbout", [](const QString &) { return std::make_unique<OCDlgAbout>(); }},
            {"close", "pbCloseOk", [](const QString &) { return std::make_unique<OCDlgClose>(&g_configuration); }},
            {"login", "okButton", [](const QString &) { return std::make_unique<OCDlgLogin>(); }},
        };
    }

    // Counts across all the dialogs of one test; the tests expect it to stay 0.
    int maskingOpened = 0;
    bool m_pictures = false;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DialogKeys, EachDialogMarksItsConfirmingButtonAsTheDefault)
{
    for (const DialogCase &c : cases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = shown(c);
        // The whole list is compared, so a second default button fails as well as a missing one.
        QStringList defaults;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isDefault())
                defaults << b->objectName();
        EXPECT_EQ(defaults, QStringList{QString::fromLatin1(c.confirm)});
    }
}

// Enter with the focus where the dialog puts it and on each of its push
// buttons in turn: only the confirming button is pressed.
TEST_F(DialogKeys, EnterPressesTheConfirmingButtonWhereverTheFocusIs)
{
    for (const DialogCase &c : cases()) {
        // This copy only tells which buttons can take the focus. The dialogs under test are
        // separate copies, so buttons are carried over by object name and not by pointer.
        const std::unique_ptr<QDialog> probe = shown(c);
        QList<QPushButton *> focusable;
        for (QPushButton *b : probe->findChildren<QPushButton *>())
            if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus)
                focusable << b;
        // Place 0 leaves the focus where the dialog puts it. With three focusable buttons there
        // are four places, and places 1 to 3 take entries 0 to 2.
        const int places = focusable.size() + 1;
        for (int place = 0; place < places; ++place) {
            const std::unique_ptr<QDialog> dialog = shown(c);
            QPushButton *focus = place == 0 ? nullptr
                                            : child<QPushButton>(dialog.get(),
                                                                 qPrintable(focusable[place - 1]->objectName()));
            SCOPED_TRACE(std::string(c.name) + ", focus on "
                         + (focus ? focus->objectName().toStdString() : std::string("the dialog's choice")));
            if (focus)
                focus->setFocus();
            // One spy for each button in the order of buttons, so index i means the same button in
            // both lists. They sit behind pointers because a QSignalSpy cannot be moved into a
            // vector.
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
            for (QPushButton *b : buttons)
                spies.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::pressed));
            // With no focus widget the key goes to the dialog itself, where QDialog handles Enter.
            QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
            // Convert with nothing to convert says so in a box, Save asks for
            // a file name: both are closed as they come.
            closingWhatOpens([&] { QTest::keyClick(target, Qt::Key_Return); });
            for (int i = 0; i < buttons.size(); ++i) {
                // The confirming button must be pressed exactly once and the others not at all, so
                // a double press fails too.
                const bool confirm = buttons[i]->objectName() == QLatin1String(c.confirm);
                EXPECT_EQ(spies[size_t(i)]->count(), confirm ? 1 : 0) << buttons[i]->objectName().toStdString();
            }
            // The button Enter pressed goes back up without its click: what
            // a click does is tested with each dialog.
            for (QPushButton *b : buttons)
                b->setDown(false);
        }
    }
    EXPECT_EQ(maskingOpened, 0) << "Enter opened the masking tool";
}

TEST_F(DialogKeys, EscCancelsEveryDialog)
{
    for (const DialogCase &c : cases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = shown(c);
        // The spy must exist before the key is sent. The count is asserted before first() is read,
        // since first() on an empty list is invalid.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
    }
}

// The settings as the window runs them: Enter takes OK, the settings close
// accepted, and the masking tool stays shut.
TEST_F(DialogKeys, EnterInTheSettingsIsOk)
{
    OCDlgConfig dialog(&g_configuration);
    // The key is queued before exec() and delivered inside its event loop, when the dialog is up.
    QTimer::singleShot(0, &dialog, [&] {
        QApplication::setActiveWindow(&dialog);
        QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(target, Qt::Key_Return);
    });
    // A way out if Enter does not close the dialog: after 10 s exec() returns 77, which is neither
    // Accepted nor Rejected, and the test fails instead of hanging.
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(77); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(maskingOpened, 0);
}

TEST_F(DialogKeys, NoConfirmingButtonCarriesACloseCross)
{
    if (!m_pictures)
        GTEST_SKIP() << "the generated pictures are not part of this build";
    const QImage cross = pictureOf(QIcon(QStringLiteral(":/ORVA/images/button_white/event_use/btn_close_white.png")));
    ASSERT_FALSE(cross.isNull());
    for (const DialogCase &c : cases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QDialog> dialog = shown(c);
        QPushButton *confirm = child<QPushButton>(dialog.get(), c.confirm);
        ASSERT_NE(confirm, nullptr);
        // A button without an icon passes; only an icon that is there is compared with the cross.
        if (!confirm->icon().isNull()) {
            EXPECT_NE(pictureOf(confirm->icon()), cross);
        }
    }
}

} // namespace dialog_keys_test
