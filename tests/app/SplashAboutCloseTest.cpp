// The start-up splash, the about box and the close dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "EditionPictures.h"
#include "OCDlgAbout.h"
#include "OCDlgClose.h"
#include "OCDlgConfig.h"
#include "OCDlgLogin.h"
#include "TestSupport.h"
#include "TextCipher.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace splash_about_close_test {
using dialogtest::SettingsHomeTest;
using dialogtest::child;
using dialogtest::whenTopLevelShows;

namespace {

// Every OCDlgLogin here is built with these, in splash and login mode alike.
const Qt::WindowFlags kSplashFlags = Qt::FramelessWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// Shared by the about, close and settings dialogs, which have no frame of their own, so their
// frame geometry is the widget's own rectangle.
const Qt::WindowFlags kDialogFlags = Qt::FramelessWindowHint | Qt::CustomizeWindowHint;

// Runs `check` once the splash's event loop is running, then returns the
// splash's exec() result.
int runSplash(OCDlgLogin &splash, const std::function<void()> &check)
{
    // The zero timer is queued before showAsSplash() blocks, so `check` runs on the first turn of
    // the splash's loop. The caller's locals it captures by reference stay valid, because this
    // function returns only after the loop has ended. A check that does not end the splash leaves
    // that to the splash's own timer.
    QTimer::singleShot(0, &splash, check);
    return splash.showAsSplash();
}

// `at` is in the widget's own coordinates. One call is one press and one release, which the about
// box's press count below depends on.
void press(QWidget *widget, const QPoint &at)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// ---- Edition pictures ----

TEST(EditionPictures, ChoiceTable)
{
    // Each row gives one edition text and the five paths expected for it. "zv_fel_s(pro)" also
    // contains "zv" but must get the felo_s pictures, so the longer name has to win over the
    // shorter one. An empty closeLogo means that closeLogoPicture() returns an empty text.
    const struct {
        const char *edition;
        const char *background;
        const char *splash;
        const char *loginLogo;
        const char *aboutLogo;
        const char *closeLogo;
    } cases[] = {
        {"standard(pro)", ":/ORVA/images/ORVA_splash_nologo.png", ":/ORVA/images/ORVA_splash.png",
         ":/ORVA/images/orva_logo_text.png", ":/ORVA/images/logo.png", ""},
        {"zv_fel_s(pro)", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/felo_s/splash.png",
         ":/ORVA/images/felo_s/logo_text.png", ":/ORVA/images/felo_s/logo_text_white.png",
         ":/ORVA/images/felo_s/felo_s_logo_64.png"},
        {"zv(lite)", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/zv/splash.png",
         ":/ORVA/images/zv/logo_text.png", ":/ORVA/images/zv/logo_text_white.png",
         ":/ORVA/images/zv/y8_logo_64.png"},
        {"yul(pro)", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/yul/splash.png",
         ":/ORVA/images/yul/logo_text.png", ":/ORVA/images/yul/logo_text.png",
         ":/ORVA/images/yul/yul_logo_64.png"},
        {"pavix(lite)", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/pavixton/splash.png",
         ":/ORVA/images/pavixton/logo_text.png", ":/ORVA/images/pavixton/logo_text.png", ""},
        {"tamoro(pro)", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/tamoro/splash.png",
         ":/ORVA/images/tamoro/logo_text.png", ":/ORVA/images/tamoro/logo_text.png",
         ":/ORVA/images/tamoro/TAMORO_icon_64.png"},
        // "pavix" is tested before "zv" for the splash, after it for the about logo.
        {"pavix_zv", ":/ORVA/images/splash_nologo.png", ":/ORVA/images/pavixton/splash.png",
         ":/ORVA/images/pavixton/logo_text.png", ":/ORVA/images/zv/logo_text_white.png",
         ":/ORVA/images/zv/y8_logo_64.png"},
        // Substring tests are case-sensitive.
        {"ZV(lite)", ":/ORVA/images/ORVA_splash_nologo.png", ":/ORVA/images/ORVA_splash.png",
         ":/ORVA/images/orva_logo_text.png", ":/ORVA/images/logo.png", ""},
        {"kb_marlo(lite), exDB", ":/ORVA/images/ORVA_splash_nologo.png",
         ":/ORVA/images/ORVA_splash.png", ":/ORVA/images/orva_logo_text.png",
         ":/ORVA/images/logo.png", ""},
    };
    // The edition text is streamed into every expectation, so a failure names its row and the loop
    // goes on to the rest.
    for (const auto &c : cases) {
        const QString edition = QLatin1String(c.edition);
        EXPECT_EQ(loginBackgroundPicture(edition), QLatin1String(c.background)) << c.edition;
        EXPECT_EQ(splashPicture(edition), QLatin1String(c.splash)) << c.edition;
        EXPECT_EQ(loginLogoPicture(edition), QLatin1String(c.loginLogo)) << c.edition;
        EXPECT_EQ(aboutLogoPicture(edition), QLatin1String(c.aboutLogo)) << c.edition;
        EXPECT_EQ(closeLogoPicture(edition), QLatin1String(c.closeLogo)) << c.edition;
    }
}

// ---- Splash ----

class SplashTest : public SettingsHomeTest
{
};

// The timer is only checked for being active with the right interval. Its slot is then invoked by
// name, so the test ends at once instead of waiting the two seconds.
TEST_F(SplashTest, ClosesItselfAcceptedWhenItsTimerFires)
{
    OCDlgLogin splash(nullptr, kSplashFlags);
    // An ASSERT inside the lambda leaves only the lambda, and the test body carries on. The flag
    // is set after the last check, so a lambda that stopped early or never ran is noticed.
    bool checked = false;
    const int result = runSplash(splash, [&] {
        EXPECT_TRUE(splash.isVisible());
        EXPECT_TRUE(splash.isModal());
        EXPECT_EQ(splash.size(), QSize(640, 400));
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
        auto *timer = splash.findChild<QTimer *>(QStringLiteral("splashTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), OCDlgLogin::kSplashMs);
        EXPECT_EQ(OCDlgLogin::kSplashMs, 2000);
        // isHidden() is true for a widget that was hidden itself, not for one that merely sits in
        // a hidden parent. So every login widget must be hidden on its own account, the container
        // layoutWidget as well as the fields.
        for (const char *name : {"cancelButton", "cbRememberMe", "labelORVA", "layoutWidget", "labelUserName",
                                 "splash_admin", "okButton", "labelPassword", "splash_pw1", "cbAutoLogin"})
            EXPECT_TRUE(child<QWidget>(&splash, name)->isHidden()) << name;
        // No field or button to type into or tab to.
        EXPECT_EQ(QApplication::focusWidget() == nullptr
                      || QApplication::focusWidget() == &splash,
                  true);
        // Enter does nothing.
        QTest::keyClick(&splash, Qt::Key_Return);
        EXPECT_TRUE(splash.isVisible());
        checked = true;
        // Ends the loop as the timer would. Without it showAsSplash() would go on until the real
        // timer fired.
        QMetaObject::invokeMethod(&splash, "timeoutSplash");
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, QDialog::Accepted);
}

// Escape gives Rejected where the timer gives Accepted, so the caller of showAsSplash() can tell
// the two endings apart.
TEST_F(SplashTest, EscapeEndsItEarly)
{
    OCDlgLogin splash(nullptr, kSplashFlags);
    const int result = runSplash(splash, [&] { QTest::keyClick(&splash, Qt::Key_Escape); });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(SplashTest, ShowsTheEditionsPicture)
{
    if (!dialogtest::picturesAvailable())
        GTEST_SKIP() << "the generated pictures are not part of this build";
    for (int code : {0, 210}) {
        // The edition is set before the splash is built, and the expected path is worked out from
        // the configuration's own edition text, not from the number.
        setEdition(code);
        OCDlgLogin splash(nullptr, kSplashFlags);
        runSplash(splash, [&] {
            const QImage expected(splashPicture(g_configuration.editionString()));
            // Two null images compare equal, so a picture that failed to load must stop the check
            // here. The splash then ends by its own timer.
            ASSERT_FALSE(expected.isNull());
            // The picture is the texture of the palette's background brush, so it can be read
            // without a screenshot. Both sides are converted to one format because QImage treats
            // images of different formats as unequal.
            const QImage shown = splash.palette().brush(splash.backgroundRole()).textureImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                      expected.convertToFormat(QImage::Format_ARGB32))
                << code;
            QMetaObject::invokeMethod(&splash, "timeoutSplash");
        });
    }
}

// The events are built by hand so that the global positions are exact and do not depend on a real
// cursor.
TEST_F(SplashTest, DraggingMovesItWithTheCursor)
{
    OCDlgLogin splash(nullptr, kSplashFlags);
    runSplash(splash, [&] {
        splash.move(100, 100);
        // Read back instead of assumed, since the platform may place the window elsewhere than
        // asked. All later positions are relative to it.
        const QPoint start = splash.pos();
        // The press is at (50, 40) inside the splash, and the global position is the same point on
        // the screen. That offset is what the drag has to keep under the cursor.
        QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(50, 40),
                               QPointF(start + QPoint(50, 40)), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
        QApplication::sendEvent(&splash, &pressEvent);
        // The local position is a meaningless (0, 0), so the right answer can come only from the
        // global one: start + (83, 61) less the grip (50, 40) is start + (33, 21). A move event
        // has no button of its own; the held left button is in the second argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(start + QPoint(50 + 33, 40 + 21)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&splash, &move);
        EXPECT_EQ(splash.pos(), start + QPoint(33, 21));
        QMetaObject::invokeMethod(&splash, "timeoutSplash");
    });
}

TEST_F(SplashTest, Screenshot)
{
    OCDlgLogin splash(nullptr, kSplashFlags);
    runSplash(splash, [&] {
        const QImage image = dialogtest::saveScreenshot(&splash, QStringLiteral("splash"));
        EXPECT_EQ(image.size(), QSize(640, 400));
        // Without the pictures the background may be one flat colour, so the colour count is
        // checked only when they are built in. More than eight colours tells a drawn picture from
        // a plain fill.
        if (dialogtest::picturesAvailable()) {
            EXPECT_GT(dialogtest::distinctColours(image), 8);
        }
        QMetaObject::invokeMethod(&splash, "timeoutSplash");
    });
}

// ---- About ----

// ---- Login mode of the same dialog (the player never shows it) ----

class LoginTest : public SettingsHomeTest
{
protected:
    // The three lists run in parallel: the same index in names, passwords and permissions is one
    // account, so guard is 1 and has permission 0x3. setAccounts() is given their addresses, and
    // as fixture members they outlive every dialog built in a test body.
    const QStringList names{QStringLiteral("admin"), QStringLiteral("guard"), QStringLiteral("visitor")};
    // The visitor's account has no password.
    const QStringList passwords{encryptText(QStringLiteral("Secret1")), encryptText(QStringLiteral("pw2")),
                                encryptText(QString())};
    const QList<int> permissions{0x21, 0x3, 0x1};

    // Types the name and password, presses OK; returns the warning shown
    // ("" when none) and whether the dialog closed accepted.
    QString login(OCDlgLogin &dialog, const QString &name, const QString &password, bool *accepted)
    {
        child<QLineEdit>(&dialog, "splash_admin")->setText(name);
        child<QLineEdit>(&dialog, "splash_pw1")->setText(password);
        // Shown without exec(), so the dialog's visibility afterwards tells the outcome: accepting
        // hides it and sets the result, while a refusal leaves it open.
        dialog.show();
        QString warning;
        // The click is handed over as the action, with the callback that deals with the warning
        // alongside it. A modal box would keep click() from returning until something closed it,
        // so the callback has to accept it. When no box comes up, `warning` stays empty.
        whenTopLevelShows(
            "QMessageBox",
            [&](QWidget *widget) {
                auto *box = static_cast<QMessageBox *>(widget);
                // Title and text are joined with a bar so that one comparison covers both, as in
                // "Warning|The user name or password is incorrect."
                warning = box->windowTitle() + QLatin1Char('|') + box->informativeText();
                box->accept();
                return true;
            },
            [&] { child<QPushButton>(&dialog, "okButton")->click(); });
        *accepted = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
        return warning;
    }
};

TEST_F(LoginTest, TheFormHoldsTheLoginWidgets)
{
    OCDlgLogin dialog(nullptr, kSplashFlags);
    auto *name = child<QLineEdit>(&dialog, "splash_admin");
    auto *password = child<QLineEdit>(&dialog, "splash_pw1");
    // No accounts have been set here, so "admin" is the form's own starting text.
    EXPECT_EQ(name->text(), QStringLiteral("admin"));
    EXPECT_EQ(name->maxLength(), 30);
    EXPECT_EQ(password->maxLength(), 20);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLabel>(&dialog, "labelUserName")->text(), QStringLiteral("User Name"));
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbRememberMe")->text(), QStringLiteral("Save User Name"));
    EXPECT_EQ(child<QWidget>(&dialog, "layoutWidget")->geometry(), QRect(258, 150, 321, 111));
    // Tab goes name, password, auto login, OK, remember, close.
    const QStringList order{"splash_admin", "splash_pw1", "cbAutoLogin", "okButton", "cbRememberMe", "cancelButton"};
    // The focus chain is a ring that also holds widgets of no interest here. The walk starts at
    // the name field, notes each listed widget the first time it is met, and stops when all six
    // are found. The limit of 100 steps keeps a missing widget from making it go round for ever.
    QStringList met;
    QWidget *at = child<QWidget>(&dialog, "splash_admin");
    for (int step = 0; step < 100 && met.size() < order.size(); ++step, at = at->nextInFocusChain())
        if (order.contains(at->objectName()) && !met.contains(at->objectName()))
            met << at->objectName();
    EXPECT_EQ(met, order);
}

// Every row gets a fresh dialog and a reset configuration. The log is captured for the whole run
// and searched for passwords at the end, and the settings file must come out byte for byte as it
// went in.
TEST_F(LoginTest, AMatchingAccountIsRecordedAndEveryOtherIsRefused)
{
    const QByteArray iniBefore = iniBytes();
    QStringList logged;
    // A message handler is a plain function pointer, so the lambda cannot capture anything and
    // reaches the list through a static pointer. The list is a local, so the previous handler must
    // be back in place before this test returns.
    static QStringList *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { sink->append(text); });

    const QString refused = QStringLiteral("Warning|The user name or password is incorrect.");
    // For an accepted row with several accounts, `permission` is the entry at the name's index:
    // guard is 1, giving 0x3. In single mode admin gets 65535 and not the 0x21 from the list. The
    // 0 in refused rows is the value the loop resets to.
    const struct {
        bool single;
        const char *name, *password;
        bool accepted;
        int permission;
    } cases[] = {
        {false, "guard", "pw2", true, 0x3},
        {false, "admin", "Secret1", true, 0x21},
        {false, "guard", "PW2", false, 0},      // passwords are case-sensitive
        {false, "Guard", "pw2", false, 0},      // and so are names
        {false, "nobody", "pw2", false, 0},
        {false, "guard", "", false, 0},
        {false, "visitor", "", true, 0x1},      // an empty password is a password
        {false, "visitor", "pw2", false, 0},
        {true, "admin", "Secret1", true, 65535},
        {true, "guard", "pw2", false, 0},       // one account: only the first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password + (c.single ? " single" : ""));
        // Reset before each row, so what an earlier login recorded cannot satisfy this one.
        // firstLogin starts out true because the change to look for is a single-account login
        // turning it false.
        g_configuration.userPermission = 0;
        g_configuration.firstLogin = true;
        g_configuration.lastEl1.clear();
        g_configuration.lastEl2.clear();
        OCDlgLogin dialog(nullptr, kSplashFlags);
        dialog.setAccounts(&names, &passwords, &permissions, c.single);
        // The two boxes are set to opposite states, so a mix-up between rememberMe and autoLogin
        // would show.
        child<QCheckBox>(&dialog, "cbRememberMe")->setChecked(true);
        child<QCheckBox>(&dialog, "cbAutoLogin")->setChecked(false);
        bool accepted = false;
        const QString warning = login(dialog, QLatin1String(c.name), QLatin1String(c.password), &accepted);
        EXPECT_EQ(accepted, c.accepted);
        // A refusal must leave no trace in the configuration: the name stays empty and the
        // permission stays at the 0 set above.
        if (!c.accepted) {
            EXPECT_EQ(warning, refused);
            EXPECT_TRUE(dialog.isVisible()) << "a refused login stays open";
            EXPECT_TRUE(g_configuration.lastEl1.isEmpty());
            EXPECT_EQ(g_configuration.userPermission, 0);
            continue;
        }
        EXPECT_TRUE(warning.isEmpty());
        // The name is compared after deciphering. The password must be the very text from the
        // account list, not one enciphered anew.
        EXPECT_EQ(decryptText(g_configuration.lastEl1), QLatin1String(c.name));
        EXPECT_EQ(g_configuration.lastEl2, passwords.at(names.indexOf(QLatin1String(c.name))))
            << "the stored enciphered text, as it is";
        EXPECT_TRUE(g_configuration.rememberMe);
        EXPECT_FALSE(g_configuration.autoLogin);
        EXPECT_EQ(g_configuration.userPermission, c.permission);
        // A login among several accounts leaves firstLogin true; only the single-account one
        // clears it.
        EXPECT_EQ(g_configuration.firstLogin, !c.single);
    }
    // A stored text that does not decipher lets no password in, not even none.
    for (const QString &stored : {QStringLiteral("not enciphered"), QString(), QStringLiteral("AAA=")}) {
        SCOPED_TRACE(stored.toStdString());
        // The empty password is the telling one to try. The visitor gets in with it because the
        // stored text deciphers to an empty one, so a failed deciphering that was treated as empty
        // text would open this account too.
        const QStringList damaged{QStringLiteral("admin")}, damagedPasswords{stored};
        OCDlgLogin dialog(nullptr, kSplashFlags);
        dialog.setAccounts(&damaged, &damagedPasswords, &permissions, true);
        // Starts as true so that the check below passes only if login() has really written false.
        bool accepted = true;
        EXPECT_EQ(login(dialog, QStringLiteral("admin"), QString(), &accepted), refused);
        EXPECT_FALSE(accepted);
    }

    // Restored before the captured lines are read and before the list goes out of scope. Messages
    // from here on go to the earlier handler again.
    qInstallMessageHandler(previous);
    for (const QString &line : logged)
        for (const char *secret : {"Secret1", "pw2"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    EXPECT_EQ(iniBytes(), iniBefore) << "the dialog does not save the settings";
}

class AboutTest : public SettingsHomeTest
{
};

// The version a Debian package of the machine carries, or "" without dpkg.
QString debianVersion(const QString &package)
{
    // dpkg-query prints the bare version for this format and exits with an error for a package it
    // does not know. That case also gives "", and the caller then skips its comparison.
    const testsupport::ProcessResult result = testsupport::runProcess(
        QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), package});
    return result.exitCode == 0 ? QString::fromUtf8(result.standardOutput).trimmed() : QString();
}

TEST_F(AboutTest, ShowsTheVersionsOfTheRunningLibraries)
{
    OCDlgAbout about(nullptr, kDialogFlags);
    const QString text = child<QTextBrowser>(&about, "teAbout")->toPlainText();
    const LibraryVersions versions = runningLibraryVersions();

    // qVersion() and av_version_info() answer for the libraries loaded at run time, unlike the
    // version macros, which are fixed when the program is built.
    EXPECT_EQ(versions.qt, QString::fromLatin1(qVersion()));
    EXPECT_EQ(versions.ffmpeg, QString::fromUtf8(av_version_info()));
    EXPECT_TRUE(text.contains(QStringLiteral("Qt ") + versions.qt)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FFmpeg ") + versions.ffmpeg)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Boost ") + versions.boost)) << text.toStdString();
    EXPECT_TRUE(text.contains(versions.ffmpegLicense));
    EXPECT_TRUE(text.contains(QStringLiteral("Version 1.0.1.69")));
    EXPECT_FALSE(text.contains(QStringLiteral("5.12.3")));

    // What the system says it installed.
    const QString qtPackage = debianVersion(QStringLiteral("libqt5core5a"));
    if (!qtPackage.isEmpty()) {
        // Debian adds its own revision after the upstream version, so only the start can agree.
        EXPECT_TRUE(qtPackage.startsWith(versions.qt)) << qtPackage.toStdString();
    }
    if (testsupport::haveProgram(QStringLiteral("ffmpeg"))) {
        const testsupport::ProcessResult ffmpeg =
            testsupport::runProcess(QStringLiteral("ffmpeg"), {QStringLiteral("-version")});
        const QString firstLine = QString::fromUtf8(ffmpeg.standardOutput).section(QLatin1Char('\n'), 0, 0);
        // The space after the version matters: without it, a version that is only the beginning of
        // a longer one would pass.
        EXPECT_TRUE(firstLine.startsWith(QStringLiteral("ffmpeg version ") + versions.ffmpeg + QLatin1Char(' ')))
            << firstLine.toStdString();
    }
    // The Boost package has its version in its name, so it is looked up by the header it owns. If
    // no package owns the header, the comparison is skipped.
    const testsupport::ProcessResult owner = testsupport::runProcess(
        QStringLiteral("dpkg-query"), {QStringLiteral("-S"), QStringLiteral("/usr/include/boost/version.hpp")});
    if (owner.exitCode == 0) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("libboost(\\d+\\.\\d+)-dev"))
                .match(QString::fromUtf8(owner.standardOutput));
        // Stops here if the owner's name has another form, since captured(1) would then be empty.
        // The pattern takes major and minor only, so versions.boost must carry no patch number.
        ASSERT_TRUE(match.hasMatch()) << owner.standardOutput.toStdString();
        EXPECT_EQ(versions.boost, match.captured(1));
    }
}

TEST_F(AboutTest, StandardEditionPage)
{
    OCDlgAbout about(nullptr, kDialogFlags);
    // The page is asked for directly with a null text, and must then have no "New Version" in it.
    const QString html = about.pageHtml(QString());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<br><center><img src=':/ORVA/images/logo.png' /></center><br>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<center><font size='5'>Version 1.0.1.69</font></center>")));
    EXPECT_FALSE(html.contains(QStringLiteral("New Version")));
    // With this set, a clicked link goes to the system's browser; otherwise the text browser would
    // try to load it as its own page.
    EXPECT_TRUE(child<QTextBrowser>(&about, "teAbout")->openExternalLinks());
}

TEST_F(AboutTest, SixteenthCornerPressRevealsTheHiddenLine)
{
    OCDlgAbout about(nullptr, kDialogFlags);
    about.show();
    auto *page = child<QTextBrowser>(&about, "teAbout");
    // Taken from the shown document, not from pageHtml(), so the comparisons below see what the
    // user sees.
    const QString original = page->toHtml();
    // Not counted: on the edge of the square.
    press(&about, QPoint(10, 5));
    press(&about, QPoint(5, 10));
    // Only presses with both coordinates below 10 count. The two at (10, 5) and (5, 10) come
    // first, so if even one of them counted, these fifteen would reach sixteen and the page would
    // already have changed.
    for (int i = 0; i < 15; ++i)
        press(&about, QPoint(3, 3));
    EXPECT_EQ(page->toHtml(), original);
    // The sixteenth counted press, at (9, 9), is also the outermost point that counts.
    press(&about, QPoint(9, 9));
    EXPECT_NE(page->toHtml(), original);
    EXPECT_TRUE(page->toPlainText().trimmed().endsWith(QStringLiteral("&")))
        << page->toPlainText().toStdString();
    const QString revealed = page->toHtml();
    // A press in the middle of the box must neither hide the line again nor add to it.
    press(&about, QPoint(200, 150));
    EXPECT_EQ(page->toHtml(), revealed);
}

TEST_F(AboutTest, OkAcceptsAndEscapeRejects)
{
    OCDlgAbout about(nullptr, kDialogFlags);
    about.show();
    child<QPushButton>(&about, "btAbout")->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
    // The same dialog is shown again with its result still Accepted from the button, so Rejected
    // below has to come from the Escape key.
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_EQ(about.result(), QDialog::Rejected);
}

TEST_F(AboutTest, Screenshot)
{
    OCDlgAbout about(nullptr, kDialogFlags);
    const QImage image = dialogtest::saveScreenshot(&about, QStringLiteral("about"));
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_GT(dialogtest::distinctColours(image), 8);
    // The credits, further down the page.
    auto *page = child<QTextBrowser>(&about, "teAbout");
    // Scrolled to the end for a second picture, which is only saved for viewing and not checked.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    dialogtest::saveScreenshot(&about, QStringLiteral("about_credits"));
}

// ---- Close ----

class CloseDialogTest : public SettingsHomeTest
{
protected:
    // save() gives the settings file a known starting state, including the CLOSE_ASK=false that a
    // later test looks for. If it fails, googletest does not run the test body.
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(g_configuration.save());
        window.show();
    }

    // Reads the file itself and not g_configuration, so it shows what was really written. It uses
    // EXPECT because a googletest ASSERT cannot be used in a function that returns a value.
    QString closeAskInFile()
    {
        QString error;
        const dialogtest::IniValues ini = dialogtest::readIni(iniPath(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return ini.value(QStringLiteral("APPLICATION/CLOSE_ASK"));
    }

    // Parent of the dialogs. They are locals of the test bodies and so are destroyed before this
    // member, which means the window never deletes a dialog that lives on the stack.
    QMainWindow window;
};

TEST_F(CloseDialogTest, OkStoresDontAskAgainAndClosesTheWindow)
{
    // All four pairs of stored and ticked. `written` follows the tick alone, so {true, false} must
    // give "false".
    const struct {
        bool storedBefore;
        bool checked;
        const char *written;
    } cases[] = {{false, true, "true"}, {false, false, "false"}, {true, false, "false"}, {true, true, "true"}};
    for (const auto &c : cases) {
        g_configuration.closeAsk = c.storedBefore;
        // Saved as well as set in memory, because OK takes the other values from the file.
        ASSERT_TRUE(g_configuration.save());
        // OK in the row before has closed the window, so it has to be open again for its closing
        // to be seen.
        window.show();
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        auto *check = child<QCheckBox>(&dialog, "cbAutoClose");
        EXPECT_EQ(check->isChecked(), c.storedBefore);
        check->setChecked(c.checked);
        dialog.show();
        child<QPushButton>(&dialog, "pbCloseOk")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(closeAskInFile(), QLatin1String(c.written));
        EXPECT_EQ(g_configuration.closeAsk, c.checked);
    }
}

// Shows that accept() works on the file's values and changes one key, instead of writing out the
// configuration held in memory.
TEST_F(CloseDialogTest, OkWritesOnlyCloseAsk)
{
    // Unsaved values in memory are replaced by the file's, not written.
    const QString before = QString::fromUtf8(iniBytes());
    // 77 exists only in memory while the file holds 300. After accept() the value is 300 again,
    // and the file comparison below shows that 77 was not written either.
    g_configuration.pbsecondbefore = 77;
    OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
    child<QCheckBox>(&dialog, "cbAutoClose")->setChecked(true);
    dialog.accept();
    EXPECT_EQ(g_configuration.pbsecondbefore, 300);
    QString expected = before;
    // The expected file is the old text with one word changed, so a reordered, added or lost key
    // fails as well. If the old file had no CLOSE_ASK=false, nothing would be replaced and the
    // comparison would fail.
    expected.replace(QStringLiteral("CLOSE_ASK=false"), QStringLiteral("CLOSE_ASK=true"));
    EXPECT_EQ(QString::fromUtf8(iniBytes()), expected);
}

TEST_F(CloseDialogTest, SmallCloseButtonAndEscapeWriteNothing)
{
    const QByteArray before = iniBytes();
    {
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        // Ticked so that there is a change to throw away; with the box untouched, a wrongly
        // written file could look the same as before.
        child<QCheckBox>(&dialog, "cbAutoClose")->setChecked(true);
        dialog.show();
        child<QPushButton>(&dialog, "pbCloseCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        child<QCheckBox>(&dialog, "cbAutoClose")->setChecked(true);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Cancelling must also leave the window open and the value in memory alone.
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(g_configuration.closeAsk);
    EXPECT_EQ(iniBytes(), before);
}

TEST_F(CloseDialogTest, EnterTakesOkAndEscapeCancelsWhereverTheFocusIs)
{
    // As the window runs it: exec(), the key to whatever has the focus.
    const struct {
        Qt::Key key;
        const char *focus; // nullptr: the dialog's own choice
        int result;
    } cases[] = {{Qt::Key_Return, nullptr, QDialog::Accepted},
                 {Qt::Key_Enter, nullptr, QDialog::Accepted},
                 {Qt::Key_Return, "cbAutoClose", QDialog::Accepted},
                 {Qt::Key_Escape, nullptr, QDialog::Rejected}};
    // Each row shows the window again, because an accepted dialog has closed it.
    for (const auto &c : cases) {
        window.show();
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        // Queued before exec() so that it runs inside the dialog's loop. Both timers have the
        // dialog as context and so die with it at the end of the row; the ten-second one cannot
        // fire into a later row. Its 77 is neither Accepted nor Rejected, so a key without effect
        // fails the comparison.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.activateWindow();
            if (c.focus)
                child<QWidget>(&dialog, c.focus)->setFocus();
            // The key goes to the focused widget, as from a real keyboard, or to the dialog if
            // nothing has the focus. A check box does not use Return itself, so in that row the
            // key must travel up to the dialog and its default button.
            QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, c.key);
        });
        // A key that did nothing must not hang the test.
        QTimer::singleShot(10000, &dialog, [&] { dialog.done(77); });
        const int result = dialog.exec();
        EXPECT_EQ(result, c.result) << "key " << c.key << (c.focus ? c.focus : "");
        // The window closes exactly when the dialog was accepted.
        EXPECT_EQ(window.isVisible(), c.result != QDialog::Accepted) << "key " << c.key;
    }
}

TEST_F(CloseDialogTest, ProductNameAndLogoByEdition)
{
    // Mixed case on purpose: the label must show the name in capitals.
    g_productName = QStringLiteral("Orva");
    setEdition(810); // pavix
    {
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        EXPECT_EQ(child<QLabel>(&dialog, "labelTopLogo")->text(), QStringLiteral("ORVA"));
        EXPECT_TRUE(child<QLabel>(&dialog, "lbCloseLogo")->isHidden());
    }
    // The edition is read when a dialog is built, so a new dialog is made after the change.
    setEdition(0);
    OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
    EXPECT_FALSE(child<QLabel>(&dialog, "lbCloseLogo")->isHidden());
    if (dialogtest::picturesAvailable()) {
        // A null pixmap has size 0 x 0, so this also shows that a picture was loaded. The label
        // can be shown even in a build without pictures, hence the condition.
        const QPixmap logo = child<QLabel>(&dialog, "lbCloseLogo")->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(logo.size(), QSize(64, 64));
    }
}

TEST_F(CloseDialogTest, Screenshot)
{
    OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
    const QImage image = dialogtest::saveScreenshot(&dialog, QStringLiteral("close"));
    // With no frame, the picture has exactly the dialog's own size.
    EXPECT_EQ(image.size(), QSize(400, 153));
    EXPECT_GT(dialogtest::distinctColours(image), 8);
}

// The settings, about and close dialogs sit on the middle of the window at
// every size: frameless, they have no frame for Qt's guess of one to fit.
TEST_F(CloseDialogTest, DialogsSitOnTheMiddleOfTheWindowAtEverySize)
{
    // The headless screen is 800 x 600: the window sizes that fit it show
    // the offset, the larger ones that the dialogs stay on the screen.
    for (const QSize size : {QSize(500, 450), QSize(760, 560), QSize(890, 830), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        // Placed off the screen's origin at (7, 5), so a dialog centred on the screen instead of
        // on the window would be out of place.
        window.setGeometry(QRect(QPoint(7, 5), size));
        window.show();
        QApplication::processEvents();
        // Read after the events are processed, when the platform has settled the window's real
        // position and size.
        const QPoint middle = window.frameGeometry().center();
        const auto check = [&](QDialog &dialog, const char *name) {
            dialog.show();
            QApplication::processEvents();
            // The middle, kept on the (small, headless) screen as Qt keeps dialogs.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QRect expected(QPoint(0, 0), dialog.frameGeometry().size());
            expected.moveCenter(middle);
            // QRect::right() is the last pixel inside, hence the + 1: 799 + 1 is 800. For the 1920
            // x 1080 window the middle is near (966, 544), so the 400 x 300 about box would start
            // near (766, 394); it is held at 800 - 400 = 400 and 600 - 300 = 300. The outer qMax
            // lets the left and top edges win for a dialog larger than the screen.
            expected.moveLeft(qMax(screen.left(), qMin(expected.left(), screen.right() + 1 - expected.width())));
            expected.moveTop(qMax(screen.top(), qMin(expected.top(), screen.bottom() + 1 - expected.height())));
            const QPoint off = dialog.frameGeometry().topLeft() - expected.topLeft();
            // Two pixels of slack in all, for the rounding when a width or height cannot be halved
            // evenly.
            EXPECT_LE(off.manhattanLength(), 2) << name << " off by " << off.x() << "," << off.y();
            dialog.hide();
        };
        // All three go through the same check with the window as parent, and each is hidden before
        // the next is shown.
        OCDlgConfig settings(&g_configuration, &window, kDialogFlags);
        check(settings, "settings");
        OCDlgAbout about(&window, kDialogFlags);
        check(about, "about");
        OCDlgClose close(&g_configuration, &window, kDialogFlags);
        check(close, "close");
    }
}

// The close question shows from the start, in every skin, that OK is what
// Enter takes: its button wears the skin's accent, not the plain border.
TEST_F(CloseDialogTest, OkShowsItIsTheDefaultFromTheStartInEverySkin)
{
    const QStringList files = QDir(QStringLiteral(OPLAYER_CSS_DIR)).entryList({QStringLiteral("*.css")});
    // A wrong or empty directory gives an empty list, and the loop would then pass without
    // checking anything.
    ASSERT_GE(files.size(), 4);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // The directory is a macro holding a string literal, which lets the compiler join it with
        // "/" here.
        QFile css(QStringLiteral(OPLAYER_CSS_DIR "/") + file);
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(css.readAll());
        // accentRule takes the 2px border colour of the focused button, borderRule the 1px one of
        // the plain button. The brace right after "!flat " keeps the second from matching the
        // :focus rule, and [^}]* keeps it inside one rule. Both want six lower-case hex digits, so
        // a skin that writes its colours otherwise stops at the isValid() checks.
        static const QRegularExpression accentRule(
            QStringLiteral("QPushButton:!flat:focus \\{\\s*border: 2px solid (#[0-9a-f]{6})"));
        static const QRegularExpression borderRule(
            QStringLiteral("QPushButton:!flat \\{[^}]*border: 1px solid (#[0-9a-f]{6})"));
        const QColor accent(accentRule.match(sheet).captured(1));
        const QColor plain(borderRule.match(sheet).captured(1));
        ASSERT_TRUE(accent.isValid());
        ASSERT_TRUE(plain.isValid());
        // Set on the window before the dialog is made; the dialog takes the sheet over as the
        // window's child.
        window.setStyleSheet(sheet);
        window.show();
        OCDlgClose dialog(&g_configuration, &window, kDialogFlags);
        dialog.show();
        // The accent belongs to the :focus rule, so the button can wear it only once the dialog is
        // active and has given it the focus.
        dialog.activateWindow();
        QApplication::processEvents();
        auto *ok = child<QPushButton>(&dialog, "pbCloseOk");
        const QImage shot = dialogtest::saveScreenshot(&dialog, QStringLiteral("close_default_") + file.section(QLatin1Char('.'), 0, 0));
        // Mapped into the dialog's coordinates, which are also those of the screenshot, wherever
        // the button is nested.
        const QPoint okAt = ok->mapTo(&dialog, QPoint(0, 0));
        // The middle of the button's top edge, below the rounded corners.
        const QColor edge = shot.pixelColor(okAt + QPoint(ok->width() / 2, 0));
        // The sum of the differences in red, green and blue; #000000 and #102030 are 16 + 32 + 48
        // = 96 apart. The edge only has to be nearer the accent than the plain border, so a
        // slightly blended pixel still passes.
        const auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        EXPECT_LT(distance(edge, accent), distance(edge, plain))
            << "OK's edge " << edge.name().toStdString() << ", accent " << accent.name().toStdString();
        // Cleared so that the next skin starts from an unstyled window.
        window.setStyleSheet(QString());
    }
}

} // namespace splash_about_close_test
