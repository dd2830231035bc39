// The main window: built with every connection made, its chrome placed by
// the grip and bar table, its form in the chosen language, its icons, and
// the size grip held to one axis.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Configuration.h"
#include "EditionPictures.h"
#include "OCDlgAbout.h"
#include "OCDlgClose.h"
#include "OCDlgConfig.h"
#include "OCMsgBox.h"
#include "DialogTestSupport.h"
#include "OCSizeGrip.h"
#include "OPlayer.h"
#include "PlaybackIcons.h"
#include "StartupRules.h"
#include "TestSupport.h"

namespace main_window_test {

using namespace dialogtest;

namespace {

QStringList g_connectWarnings;

void failOnConnectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("QObject::connect"))
        || message.contains(QLatin1String("No such signal"))
        || message.contains(QLatin1String("No such slot")))
        g_connectWarnings << message;
    if (type == QtFatalMsg)
        abort();
}

// Where the translations of the program sit for the tests (copied beside
// the test program by the build).
QString appDirForTranslations()
{
    return QCoreApplication::applicationDirPath();
}

class MainWindow : public SettingsHomeTest
{
protected:
    std::unique_ptr<OPlayer> build()
    {
        picturesAvailable();
        auto window = std::make_unique<OPlayer>(nullptr);
        return window;
    }
};

} // namespace

TEST_F(MainWindow, BuildsWithEveryConnectionMade)
{
    g_connectWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(failOnConnectWarnings);
    {
        auto window = build();
        window->show();
        QApplication::processEvents();
        window->close();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_connectWarnings.isEmpty()) << g_connectWarnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindow, FormHoldsTheNamedWidgetsAndStartValues)
{
    auto window = build();
    Ui_OPlayer *ui = window->form();
    EXPECT_EQ(window->objectName(), QStringLiteral("OPlayer"));
    EXPECT_EQ(window->minimumSize(), QSize(890, 830));
    EXPECT_EQ(window->size(), QSize(1300, 877)); // nothing stored yet: the form's size
    EXPECT_EQ(ui->twDisplay->count(), 1);         // the first page
    EXPECT_TRUE(ui->twDisplay->tabBar()->isHidden());
    EXPECT_EQ(ui->tabbar->tabBar()->objectName(), QStringLiteral("DisplayPageTab"));
    EXPECT_EQ(ui->hsPBSpeed->minimum(), 0);
    EXPECT_EQ(ui->hsPBSpeed->maximum(), 14);
    EXPECT_EQ(ui->hsPBSpeed->value(), 7);
    EXPECT_TRUE(ui->wgGoto->isHidden());
    EXPECT_TRUE(ui->pbGoto->isHidden());
    EXPECT_EQ(ui->leSSFPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ui->leSSFPassword->isEnabled());
    // No table building yet: building can start, there is nothing to cancel.
    EXPECT_TRUE(ui->pbCreateInxFile->isEnabled());
    EXPECT_FALSE(ui->pbCancelInxFile->isEnabled());
    EXPECT_TRUE(ui->pbPBPauseContinue->toolTip().isEmpty());
    EXPECT_STREQ(ui->wgTimeTable->metaObject()->className(), "OCTimeTableWidget");
    EXPECT_STREQ(ui->timetableView->metaObject()->className(), "OCTimeTableGraphicsView");
    // The form's calendar locale: English (United States).
    EXPECT_EQ(ui->cwCalendar->locale().language(), QLocale::English);

    // The password field follows its button; one or all channels are exclusive.
    ui->pbSSFPassword->setChecked(true);
    EXPECT_TRUE(ui->leSSFPassword->isEnabled());
    ui->pbFileMultiChannel->click();
    EXPECT_TRUE(ui->pbFileMultiChannel->isChecked());
    EXPECT_FALSE(ui->pbFileOneChannel->isChecked());
    ui->pbFileOneChannel->click();
    EXPECT_TRUE(ui->pbFileOneChannel->isChecked());
    EXPECT_FALSE(ui->pbFileMultiChannel->isChecked());
}

TEST_F(MainWindow, RightBarKeepsItsFormSizeOnlyInProEditions)
{
    // Placed as the collapsed bar at its maximum 48 x 360 (the 13-pixel handle
    // and the 35-pixel buttons, whole with their borders); other editions
    // then shrink it to what its buttons need.
    setEdition(0); // standard(pro)
    EXPECT_EQ(build()->form()->wgRightBar->size(), QSize(48, 360));
    setEdition(70); // standard(mini)
    auto mini = build();
    QWidget *bar = mini->form()->wgRightBar;
    EXPECT_EQ(bar->size(), bar->sizeHint().boundedTo(bar->maximumSize()));
    EXPECT_LT(bar->height(), 360);
}

TEST_F(MainWindow, StoredRectangleIsUsedOnlyOnAScreen)
{
    g_configuration.preOrvaRect = QRect(10, 20, 1000, 850);
    g_configuration.save();
    EXPECT_EQ(build()->geometry(), QRect(10, 20, 1000, 850));
    g_configuration.preOrvaRect = QRect(-50000, -50000, 1000, 850);
    g_configuration.save();
    EXPECT_EQ(build()->size(), QSize(1300, 877));
}

TEST_F(MainWindow, CalendarLocaleFollowsTheLanguage)
{
    g_configuration.language = 3;
    g_configuration.save();
    EXPECT_EQ(build()->form()->cwCalendar->locale().language(), QLocale::Italian);
    g_configuration.language = 7; // out of range: the form's locale stays
    g_configuration.save();
    EXPECT_EQ(build()->form()->cwCalendar->locale().language(), QLocale::English);
}

TEST_F(MainWindow, ChromeIsPlacedByTheGripAndBarTable)
{
    auto window = build();
    // As built, before any resize (1300 x 877).
    EXPECT_EQ(window->gripRight->geometry(), QRect(1300 - 4, 40, 4, 877 - 60));
    EXPECT_EQ(window->gripBottom->geometry(), QRect(50, 877 - 4, 1300 - 100, 4));
    EXPECT_EQ(window->gripTop->mode(), 1);
    EXPECT_EQ(window->gripLeft->mode(), 2);

    window->show();
    const QSize sizes[] = {QSize(1300, 877), QSize(1600, 900)};
    for (const QSize &size : sizes) {
        window->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(window->size(), size);
        const int W = size.width(), H = size.height();
        Ui_OPlayer *ui = window->form();
        const int top = ui->wgTopBar->height();
        ASSERT_EQ(top, 32);
        EXPECT_EQ(window->gripTop->geometry(), QRect(10, 0, W - 20, 4)) << W;
        EXPECT_EQ(window->gripTopLeft->geometry(), QRect(0, 0, 4, top)) << W;
        EXPECT_EQ(window->gripRight->geometry(), QRect(W - 4, 50, 4, H - 60)) << W;
        EXPECT_EQ(window->gripLeft->geometry(), QRect(0, 40, 4, H - 60)) << W;
        EXPECT_EQ(window->gripBottom->geometry(), QRect(40, H - 4, W - 100, 4)) << W;
        EXPECT_EQ(window->gripBottomLeft->geometry(), QRect(0, H - 10, 50, 10)) << W;
        EXPECT_EQ(window->gripBottomRight->geometry(), QRect(W - 50, H - 10, 50, 10)) << W;
        EXPECT_EQ(window->gripRight->cursor().shape(), Qt::SizeHorCursor);
        EXPECT_EQ(window->gripBottom->cursor().shape(), Qt::SizeVerCursor);
        EXPECT_EQ(window->gripBottomLeft->cursor().shape(), Qt::SizeBDiagCursor);
        EXPECT_EQ(window->gripBottomRight->cursor().shape(), Qt::SizeFDiagCursor);
        // Left bar expanded below the top bar; right and bottom bars collapsed
        // to their handles.
        EXPECT_EQ(ui->wgLeftBar->geometry(), QRect(0, top, 299, H - top - 2)) << W;
        EXPECT_EQ(ui->wgRightBar->x(), W - 13) << W;
        EXPECT_EQ(ui->wgRightBar->height(), qMin(H - top, 360)) << W; // form maximum 360
        EXPECT_EQ(ui->wgBottomBar->geometry(), QRect(0, H - 13, W, 190)) << W;
        EXPECT_TRUE(ui->wgGoto->isHidden());
    }
    const QImage shot = saveScreenshot(window.get(), QStringLiteral("main_window_1600x900"), QStringLiteral("app"));
    EXPECT_GT(distinctColours(shot), 4);
}

TEST_F(MainWindow, KoreanFormThenEnglishAtRunTimeKeepsTheLogo)
{
    // As start-up does for LANGUAGE 1.
    auto *korean = new QTranslator; // stays installed, as at start-up
    ASSERT_TRUE(installTranslation(korean, 1, appDirForTranslations()))
        << "no Korean translation beside " << appDirForTranslations().toStdString();
    auto window = build();
    Ui_OPlayer *ui = window->form();
    EXPECT_EQ(ui->pbTabAdd->toolTip(), QString::fromUtf8("탭 추가"));
    EXPECT_EQ(ui->lbFileDrive->text(), QString::fromUtf8("드라이브 목록"));
    saveScreenshot(window.get(), QStringLiteral("main_window_korean"), QStringLiteral("app"));

    // The logo, date and time survive the switch.
    if (!picturesAvailable() || !ui->labelLogo->pixmap() || ui->labelLogo->pixmap()->isNull()) {
        QPixmap stand(284, 72);
        stand.fill(Qt::red);
        ui->labelLogo->setPixmap(stand);
    }
    ui->lbDate->setText(QStringLiteral("2024-05-01"));
    ui->lbTime->setText(QStringLiteral("12:00:00"));
    window->applyLanguage(0);
    // Only the posted language events: the window's clock tick would write
    // the present time into the labels under test.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ui->pbTabAdd->toolTip(), QStringLiteral("Add Tab"));
    EXPECT_EQ(ui->cwCalendar->locale().language(), QLocale::English);
    ASSERT_NE(ui->labelLogo->pixmap(), nullptr);
    EXPECT_FALSE(ui->labelLogo->pixmap()->isNull());
    EXPECT_EQ(ui->lbDate->text(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(ui->lbTime->text(), QStringLiteral("12:00:00"));

    // Back to Korean at run time: the newest translator wins.
    window->applyLanguage(1);
    QApplication::processEvents();
    EXPECT_EQ(ui->pbTabAdd->toolTip(), QString::fromUtf8("탭 추가"));
    window->applyLanguage(0);
    QApplication::processEvents();
}

TEST_F(MainWindow, EscapeLeavesOnlyFullMode)
{
    auto window = build();
    QToolButton *full = window->form()->pbLayoutFull;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(full->isChecked());
    full->setChecked(true);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(full->isChecked());
}

TEST_F(MainWindow, FullModeCursorIsSetOnceAndRestoredOnLeaving)
{
    g_configuration.orvaFullscreen = true; // the window starts maximised
    g_configuration.save();
    auto window = build();
    window->form()->pbLayoutFull->setChecked(true);
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    for (int i = 0; i < 5; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(400 + i, 400), QPointF(400 + i, 400),
                         QPointF(400 + i, 400), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window->form()->twDisplay, &move);
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    window->slotFullScreenTimer(); // five still seconds: the cursor hides
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // one restore undoes it all
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST(PlaybackIcons, HighlightedPicturesFollowEditionThenSkin)
{
    struct Case {
        const char *edition;
        int skin;
        const char *folder;
    };
    const Case cases[] = {
        {"tamoro(pro)", 2, ":/ORVA/images/tamoro/btn_play/"},
        {"zv_fel_s(pro)", 1, ":/ORVA/images/felo_s/btn_play/"},
        {"standard(pro)", 2, ":/ORVA/images/gray/btn_play/"},
        {"standard(pro)", 1, ":/ORVA/images/light/btn_play/"},
        {"standard(pro)", 3, ":/ORVA/images/light/btn_play/"},
        {"standard(pro)", 0, ":/ORVA/images/btn_play/"},
        {"standard(pro)", 9, ":/ORVA/images/btn_play/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(playButtonFolder(QLatin1String(c.edition), c.skin), QLatin1String(c.folder))
            << c.edition << " " << c.skin;
}

// ---- The size grip ------------------------------------------------------------

namespace {

// Drags the grip of a 400 x 300 window from its middle by (dx, dy) with
// `button` and returns the window's new size.
QSize dragGrip(int mode, int dx, int dy, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    OCSizeGrip grip(&window, mode);
    grip.setGeometry(380, 280, 20, 20);
    window.show();
    QApplication::processEvents();

    const QPoint local(10, 10);
    const QPoint global = grip.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(&grip, &press);
    const QPoint to = global + QPoint(dx, dy);
    QMouseEvent move(QEvent::MouseMove, grip.mapFromGlobal(to), to, Qt::NoButton, button,
                     Qt::NoModifier);
    QApplication::sendEvent(&grip, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grip.mapFromGlobal(to), to, button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grip, &release);
    return window.size();
}

} // namespace

TEST(SizeGrip, HoldsTheChosenAxis)
{
    EXPECT_EQ(dragGrip(0, 50, 40), QSize(450, 340)); // free, as QSizeGrip
    EXPECT_EQ(dragGrip(7, 50, 40), QSize(450, 340)); // unknown modes are free
    EXPECT_EQ(dragGrip(1, 50, 40), QSize(400, 340)); // height only
    EXPECT_EQ(dragGrip(2, 50, 40), QSize(450, 300)); // width only
    // Right-button drags pass unchanged; QSizeGrip ignores them.
    EXPECT_EQ(dragGrip(1, 50, 40, Qt::RightButton), QSize(400, 300));
}

namespace {

int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

// Median lightness of `rect` in `image`: the face of a control whatever
// its picture or text.
int medianLightness(const QImage &image, const QRect &rect)
{
    QVector<int> values;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            values.append(lightness(image.pixel(x, y)));
    if (values.isEmpty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace

// In every skin the right bar's buttons and the tab strip's scroll buttons
// wear the skin (no light-grey boxes on a dark window), the right bar holds
// its buttons whole, and a tab's close cross stands out from its tab.
TEST_F(MainWindow, ChromeControlsTakeTheSkin)
{
    const struct {
        const char *file;
        int skin;
    } skins[] = {{"style.css", 0}, {"style_light.css", 1}, {"style_gray.css", 2}, {"style_navy.css", 3}};
    for (const auto &skin : skins) {
        SCOPED_TRACE(skin.file);
        QFile file(QStringLiteral(OPLAYER_CSS_DIR "/") + QLatin1String(skin.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(file.readAll());
        static const QRegularExpression windowColour(QStringLiteral("QMainWindow, QDialog \\{\\s*background-color: (#[0-9a-f]{6})"));
        const QRegularExpressionMatch match = windowColour.match(sheet);
        ASSERT_TRUE(match.hasMatch());
        const int windowLightness = QColor(match.captured(1)).lightness();

        g_configuration.skin = skin.skin;
        g_configuration.save();
        auto window = build();
        window->setStyleSheet(windowStyleSheet(sheet));
        Ui_OPlayer *ui = window->form();
        for (int k = 2; k <= 14; ++k)
            ui->tabbar->addTab(new QWidget, QStringLiteral("Layout %1").arg(k));
        window->resize(1300, 877);
        window->show();
        QApplication::processEvents();
        saveScreenshot(window.get(), QStringLiteral("skin_%1").arg(skin.skin), QStringLiteral("main"));

        // The right bar: the handle and a column of whole buttons.
        const QRect bar = ui->wgRightBar->rect();
        for (QToolButton *button : ui->wgRightBar->findChildren<QToolButton *>()) {
            SCOPED_TRACE(qPrintable(button->objectName()));
            const QRect inBar(button->mapTo(ui->wgRightBar, QPoint(0, 0)), button->size());
            EXPECT_TRUE(bar.contains(inBar)) << "cut by the bar's edge";
            const QImage face = button->grab().toImage();
            EXPECT_LE(qAbs(medianLightness(face, face.rect()) - windowLightness), 60) << "not in the skin";
        }
        // The page arrows show their pictures at a readable size.
        EXPECT_GE(ui->pbPrevious->iconSize().width(), 15);
        EXPECT_GE(ui->pbNext->iconSize().height(), 30);

        // The tab strip's scroll buttons.
        QTabBar *tabs = ui->tabbar->tabBar();
        int scrollButtons = 0;
        for (QToolButton *button : tabs->findChildren<QToolButton *>()) {
            if (!button->isVisible())
                continue;
            ++scrollButtons;
            const QImage face = button->grab().toImage();
            EXPECT_LE(qAbs(medianLightness(face, face.rect()) - windowLightness), 60) << "a scroll button not in the skin";
        }
        EXPECT_EQ(scrollButtons, 2);

        // The first tab's close cross against its own tab.
        QWidget *close = tabs->tabButton(0, QTabBar::RightSide);
        ASSERT_NE(close, nullptr);
        tabs->setCurrentIndex(0);
        QApplication::processEvents();
        const QImage strip = tabs->grab().toImage();
        const int tabLightness = medianLightness(strip, tabs->tabRect(0));
        int standingOut = 0;
        const QRect cross = close->geometry();
        for (int y = cross.top(); y <= cross.bottom(); ++y)
            for (int x = cross.left(); x <= cross.right(); ++x)
                standingOut += qAbs(lightness(strip.pixel(x, y)) - tabLightness) > 60;
        EXPECT_GE(standingOut, cross.width()) << "the close cross is lost on its tab";
    }
}

// The file password field takes typing only once the lock button is pressed,
// and shows it in every skin: off it looks unlike a field that takes typing.
TEST_F(MainWindow, ThePasswordFieldLooksOffUntilTheLockIsPressedInEverySkin)
{
    auto window = build();
    Ui_OPlayer *ui = window->form();
    window->resize(1300, 877);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QDir sheets(QStringLiteral(OPLAYER_BINARY_DIR "/app/css"));
    const QStringList names = sheets.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 4);
    for (const QString &sheet : names) {
        SCOPED_TRACE(sheet.toStdString());
        QFile file(sheets.filePath(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        window->setStyleSheet(QString::fromUtf8(file.readAll()));
        if (ui->pbSSFPassword->isChecked())
            ui->pbSSFPassword->click();
        QApplication::processEvents();
        ASSERT_FALSE(ui->leSSFPassword->isEnabled());
        QTest::keyClicks(ui->leSSFPassword, QStringLiteral("abc"));
        EXPECT_TRUE(ui->leSSFPassword->text().isEmpty()) << "typing reached the field while it is off";
        const QImage off = ui->leSSFPassword->grab().toImage();

        ui->pbSSFPassword->click();
        QApplication::processEvents();
        ASSERT_TRUE(ui->leSSFPassword->isEnabled());
        const QImage on = ui->leSSFPassword->grab().toImage();
        ASSERT_EQ(off.size(), on.size());
        // The whole field's look differs, not only a cursor.
        int differing = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                differing += off.pixel(x, y) != on.pixel(x, y);
        EXPECT_GT(differing, on.width() * on.height() / 4) << "the field looks the same off and on";
        saveScreenshot(ui->wgLeftBar, QStringLiteral("password_on_") + QFileInfo(sheet).completeBaseName(),
                       QStringLiteral("app"));
        QTest::keyClicks(ui->leSSFPassword, QStringLiteral("abc"));
        EXPECT_EQ(ui->leSSFPassword->text(), QStringLiteral("abc"));
        ui->leSSFPassword->clear();
    }
}

namespace {

// WCAG contrast ratio of two colours: 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of `rect`: the ground under texts and icons.
QColor groundOf(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

// The strongest contrast any pixel of `rect` makes with `ground`.
double strongestContrast(const QImage &image, const QRect &rect, const QColor &ground)
{
    double best = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = std::max(best, contrast(QColor(image.pixel(x, y)), ground));
    return best;
}

struct SkinFile {
    const char *file;
    int skin;
};
const SkinFile kSkins[] = {{"style.css", 0}, {"style_light.css", 1}, {"style_gray.css", 2}, {"style_navy.css", 3}};

QString skinSheet(const char *file)
{
    QFile css(QStringLiteral(OPLAYER_CSS_DIR "/") + QLatin1String(file));
    return css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString();
}

} // namespace

// In every skin the title bar's texts and icons and the product name under
// it read against their ground (Blue-Sky drew white on near-white).
TEST_F(MainWindow, TitleBarTextsAndIconsReadInEverySkin)
{
    for (const SkinFile &skin : kSkins) {
        SCOPED_TRACE(skin.file);
        const QString sheet = skinSheet(skin.file);
        ASSERT_FALSE(sheet.isEmpty());
        g_configuration.skin = skin.skin;
        g_configuration.save();
        auto window = build();
        window->setStyleSheet(windowStyleSheet(sheet));
        window->resize(1300, 877);
        window->show();
        QApplication::processEvents();
        Ui_OPlayer *ui = window->form();
        const QImage shot =
            saveScreenshot(window.get(), QStringLiteral("title_skin_%1").arg(skin.skin), QStringLiteral("main"));
        const auto inWindow = [&](QWidget *w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };

        // The window's name: its ink against the bar under it.
        const QRect title = inWindow(ui->labelTopLogo);
        const QColor titleGround = groundOf(shot, title);
        const QColor ink = ui->labelTopLogo->palette().color(QPalette::WindowText);
        EXPECT_GE(contrast(ink, titleGround), 4.5)
            << "title " << ink.name().toStdString() << " on " << titleGround.name().toStdString();
        EXPECT_GE(strongestContrast(shot, title, titleGround), 4.5) << "no title text drawn";

        // The icons at the top right.
        int icons = 0;
        for (QPushButton *button : ui->widget_4->findChildren<QPushButton *>()) {
            if (!button->isVisible() || button->icon().isNull())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            ++icons;
            const QRect at = inWindow(button);
            const QColor ground = groundOf(shot, inWindow(ui->widget_4));
            EXPECT_GE(strongestContrast(shot, at, ground), 3.0) << "on " << ground.name().toStdString();
        }
        EXPECT_GE(icons, 3);

        // The product name in the logo strip, right of the emblem.
        QRect logo = inWindow(ui->labelLogo);
        const QColor logoGround = groundOf(shot, logo);
        logo.setLeft(logo.left() + logo.width() / 3);
        EXPECT_GE(strongestContrast(shot, logo, logoGround), 3.0) << "on " << logoGround.name().toStdString();
    }
}

// In every skin a dialog stands out from the window under it: its edge,
// all the way round, reads against the page's ground (in Blue-Sky a message
// box had the page's ground and no edge at all).
TEST_F(MainWindow, DialogsHaveAnEdgeThatReadsAgainstThePageInEverySkin)
{
    for (const SkinFile &skin : kSkins) {
        SCOPED_TRACE(skin.file);
        const QString sheet = skinSheet(skin.file);
        ASSERT_FALSE(sheet.isEmpty());
        static const QRegularExpression windowColour(
            QStringLiteral("QMainWindow, QDialog \\{\\s*background-color: (#[0-9a-f]{6})"));
        const QColor page(windowColour.match(sheet).captured(1));
        ASSERT_TRUE(page.isValid());
        // The dialogs as the window opens them: its style sheet reaches them.
        QWidget window;
        window.setStyleSheet(windowStyleSheet(sheet));
        OCMsgBox message(&window);
        message.showMessage(QStringLiteral("Player"), QStringLiteral("These recordings cannot be played."), -1,
                            QString());
        OCDlgAbout about(&window);
        OCDlgClose close(&g_configuration, &window);
        OCDlgConfig settings(&g_configuration, &window);
        QFileDialog chooser(&window, QStringLiteral("Path"));
        chooser.setOption(QFileDialog::DontUseNativeDialog, true);
        const std::pair<const char *, QDialog *> dialogs[] = {
            {"message", &message}, {"about", &about}, {"close", &close}, {"settings", &settings}, {"chooser", &chooser}};
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.first);
            d.second->show();
            QApplication::processEvents();
            const QImage shot = saveScreenshot(d.second, QStringLiteral("edge_%1_skin_%2").arg(QLatin1String(d.first)).arg(skin.skin),
                                               QStringLiteral("main"));
            d.second->hide();
            ASSERT_GT(shot.width(), 4);
            // The weakest of the edge's pixels, each side sampled along its length.
            double weakest = 21;
            for (int i = 2; i < shot.width() - 2; i += 3) {
                weakest = std::min(weakest, contrast(shot.pixelColor(i, 0), page));
                weakest = std::min(weakest, contrast(shot.pixelColor(i, shot.height() - 1), page));
            }
            for (int i = 2; i < shot.height() - 2; i += 3) {
                weakest = std::min(weakest, contrast(shot.pixelColor(0, i), page));
                weakest = std::min(weakest, contrast(shot.pixelColor(shot.width() - 1, i), page));
            }
            EXPECT_GE(weakest, 3.0) << "page " << page.name().toStdString();
        }
    }
}

// The symbols of the dialogs' active buttons (OK, Cancel, the close box's
// cross) stand out from the button's ground by 3:1 in every skin; in
// Blue-Sky the white pictures were lost on the light buttons.
TEST_F(MainWindow, DialogButtonSymbolsReadInEverySkin)
{
    ASSERT_TRUE(picturesAvailable());
    for (const SkinFile &skin : kSkins) {
        SCOPED_TRACE(skin.file);
        QWidget window;
        window.setStyleSheet(windowStyleSheet(skinSheet(skin.file)));
        OCMsgBox message(&window);
        message.showMessage(QStringLiteral("Player"), QStringLiteral("Message"), -1, QString());
        OCDlgAbout about(&window);
        OCDlgClose close(&g_configuration, &window);
        OCDlgConfig settings(&g_configuration, &window);
        const std::pair<const char *, QDialog *> dialogs[] = {
            {"message", &message}, {"about", &about}, {"close", &close}, {"settings", &settings}};
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.first);
            d.second->show();
            QApplication::processEvents();
            const QImage shot = d.second->grab().toImage();
            int symbols = 0;
            for (QAbstractButton *button : d.second->findChildren<QAbstractButton *>()) {
                if (!button->isVisibleTo(d.second) || !button->isEnabled() || button->icon().isNull())
                    continue;
                SCOPED_TRACE(button->objectName().toStdString());
                ++symbols;
                // The picture as the button draws it, on the button's ground.
                const QRect at(button->mapTo(d.second, QPoint(0, 0)), button->size());
                const QColor ground = groundOf(shot, at);
                const QPixmap picture = button->icon().pixmap(button->iconSize(), QIcon::Normal, QIcon::Off);
                QImage onGround(picture.size(), QImage::Format_RGB32);
                onGround.fill(ground);
                QPainter(&onGround).drawPixmap(0, 0, picture);
                EXPECT_GE(strongestContrast(onGround, onGround.rect(), ground), 3.0)
                    << "on " << ground.name().toStdString();
            }
            EXPECT_GE(symbols, 1);
            d.second->hide();
        }
    }
}

// The product name of the About page's logo reads on the page's ground in
// every skin (in Blue-Sky it was near-white on white).
TEST_F(MainWindow, AboutLogoNameReadsOnItsGroundInEverySkin)
{
    ASSERT_TRUE(picturesAvailable());
    const QImage logo(aboutLogoPicture(g_configuration.editionString()));
    ASSERT_FALSE(logo.isNull());
    for (const SkinFile &skin : kSkins) {
        SCOPED_TRACE(skin.file);
        QWidget window;
        window.setStyleSheet(windowStyleSheet(skinSheet(skin.file)));
        OCDlgAbout about(&window);
        about.show();
        QApplication::processEvents();
        const QImage shot = saveScreenshot(&about, QStringLiteral("about_skin_%1").arg(skin.skin), QStringLiteral("main"));
        auto *page = about.findChild<QWidget *>(QStringLiteral("teAbout"));
        ASSERT_NE(page, nullptr);
        const QColor ground =
            groundOf(shot, QRect(page->mapTo(&about, QPoint(0, 0)), page->size()).adjusted(4, 4, -4, -4));
        // The picture as the page shows it, on that ground; its name is
        // right of the mark.
        QImage onGround(logo.size(), QImage::Format_RGB32);
        onGround.fill(ground);
        QPainter(&onGround).drawImage(0, 0, logo);
        const QRect name(logo.height(), 0, logo.width() - logo.height(), logo.height());
        EXPECT_GE(strongestContrast(onGround, name, ground), 4.5) << "on " << ground.name().toStdString();
    }
}

// In every skin a checked radio button's dot and a checked box read against
// their ground, and the focus of either shows as a mark that reads too.
TEST_F(MainWindow, CheckMarksAndTheirFocusReadInEverySkin)
{
    for (const SkinFile &skin : kSkins) {
        SCOPED_TRACE(skin.file);
        const QString sheet = skinSheet(skin.file);
        ASSERT_FALSE(sheet.isEmpty());
        static const QRegularExpression windowColour(
            QStringLiteral("QMainWindow, QDialog \\{\\s*background-color: (#[0-9a-f]{6})"));
        const QColor ground(windowColour.match(sheet).captured(1));
        ASSERT_TRUE(ground.isValid());
        QDialog dialog;
        dialog.setStyleSheet(sheet);
        auto *row = new QHBoxLayout(&dialog);
        auto *radio = new QRadioButton(QStringLiteral("Radio"), &dialog);
        auto *box = new QCheckBox(QStringLiteral("Box"), &dialog);
        auto *other = new QPushButton(QStringLiteral("Other"), &dialog);
        row->addWidget(radio);
        row->addWidget(box);
        row->addWidget(other);
        radio->setChecked(true);
        box->setChecked(true);
        dialog.show();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();

        const auto indicator = [&](QAbstractButton *button) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement element = qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonIndicator
                                                                                     : QStyle::SE_CheckBoxIndicator;
            const QRect inButton = button->style()->subElementRect(element, &option, button);
            return inButton.translated(button->mapTo(&dialog, QPoint(0, 0)));
        };
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(radio), static_cast<QAbstractButton *>(box)}) {
            SCOPED_TRACE(button->text().toStdString());
            other->setFocus();
            QApplication::processEvents();
            const QRect mark = indicator(button);
            ASSERT_FALSE(mark.isEmpty());
            // The checked mark against the same indicator unchecked.
            button->setChecked(false);
            QApplication::processEvents();
            const QImage unchecked = dialog.grab().toImage();
            button->setChecked(true);
            QApplication::processEvents();
            const QImage plain = dialog.grab().toImage();
            const QColor markColour = plain.pixelColor(mark.center());
            const QColor emptyColour = unchecked.pixelColor(mark.center());
            EXPECT_GE(contrast(markColour, emptyColour), 3.0)
                << "checked mark " << markColour.name().toStdString() << " in " << emptyColour.name().toStdString();

            button->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(button->hasFocus());
            const QImage focused = dialog.grab().toImage();
            saveScreenshot(&dialog, QStringLiteral("marks_skin_%1_%2").arg(skin.skin).arg(button->text()), QStringLiteral("main"));
            // What the focus changed around the mark, against the ground.
            int changed = 0;
            double strongest = 1;
            const QRect around = mark.adjusted(-3, -3, 3, 3);
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if (plain.pixel(x, y) != focused.pixel(x, y)) {
                        ++changed;
                        strongest = std::max(strongest, contrast(QColor(focused.pixel(x, y)), ground));
                    }
            EXPECT_GE(changed, 8) << "the focus changes nothing at the mark";
            EXPECT_GE(strongest, 3.0) << "a faint focus";
        }
    }
}

} // namespace main_window_test
