// The window's drop-down lists as a user opens them, in the window the
// program starts (its start-up path: font, style sheet of the skin,
// language): every row shows, none hides behind a scroll arrow, on the
// first opening and the next, at the smallest window and a larger one.
// Every list leaves a screenshot. Tab walks every dialog through visible
// controls only, in reading order, each showing its focus.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QScrollBar>

#include <functional>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>

#include "Configuration.h"
#include "OCMsgBox.h"
#include "OPlayer.h"
#include "PlayerRun.h"

namespace lists_and_focus_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

// One combination of skin and language to start the program with. The two numbers go into the
// configuration; the two strings only name the run, its screenshots and the test, so each number
// and its string must be kept in step by hand.
struct Look {
    int skin;
    const char *skinName;
    const char *language;
    int languageSetting;
};
// GoogleTest finds this by its name and argument type and uses it to print a parameter, for
// example as GrayOrange_en. It has to stay in the same namespace as Look to be found.
void PrintTo(const Look &look, std::ostream *out) { *out << look.skinName << '_' << look.language; }

// The first size is also the one at which DialogFocus walks the dialogs.
const QSize kSizes[] = {QSize(890, 830), QSize(1300, 877)};

// Starts the window in the skin and language of the parameter and offers openAndLook(), which
// opens a drop-down list and reports hidden rows. DialogFocus builds on it for the same start.
class WindowLists : public PlayerRun, public ::testing::WithParamInterface<Look>
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
        g_configuration.skin = GetParam().skin;
        g_configuration.language = GetParam().languageSetting;
        // The choice is saved before start(), so that the start-up path finds it whether it takes
        // the settings from memory or from the file.
        ASSERT_TRUE(g_configuration.save());
        ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("lists_%1_%2").arg(QLatin1String(GetParam().skinName),
                                                                          QLatin1String(GetParam().language))));
        // Start-up must have kept the skin asked for. Without this check the tests could pass
        // while looking at another skin than their name says.
        ASSERT_EQ(g_configuration.skin, GetParam().skin);
    }

    // Waits for exactly the size asked for, so a window that refuses it, for instance because its
    // minimum is larger, fails here after ten seconds and not later as a puzzling list fault.
    void resizeTo(const QSize &size)
    {
        window()->resize(size);
        ASSERT_TRUE(waitFor([&] { return window()->size() == size; }, 10000)) << window()->width();
        QApplication::processEvents();
    }

    // Opens `list` with a click, as a user does; returns what hides a row
    // (empty when every row shows) and leaves a screenshot of the open list.
    QString openAndLook(QComboBox *list, const QString &shot)
    {
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
        // The view sits inside the popup, so its window() is the popup itself and not the player's
        // window. Both must be visible before anything is measured.
        QAbstractItemView *rows = list->view();
        if (!waitFor([&] { return rows->isVisible() && rows->window()->isVisible(); }, 10000))
            return QStringLiteral("the list did not open");
        QApplication::processEvents();
        QWidget *popup = rows->window();
        dialogtest::saveScreenshot(popup, m_run + QLatin1Char('_') + shot, QStringLiteral("acceptance"));
        QStringList hidden;
        // The scroll arrows are of a class private to Qt that cannot be named in a cast, so they
        // are recognised by their class name as text.
        for (QWidget *child : popup->findChildren<QWidget *>())
            if (child->isVisible() && QLatin1String(child->metaObject()->className()) == QLatin1String("QComboBoxPrivateScroller"))
                hidden << QStringLiteral("a scroll arrow shows");
        // A maximum above 0 means that the rows need more height than the view has, even if the
        // rows cut off are not noticed otherwise.
        if (rows->verticalScrollBar()->maximum() > 0)
            hidden << QStringLiteral("the rows scroll by %1").arg(rows->verticalScrollBar()->maximum());
        const QRect inView = rows->viewport()->rect();
        // Row rectangles are in the viewport's coordinates, where the last visible line is height
        // - 1. In a view 60 high, a row of 20 at y 40 ends at 59 and passes; at y 41 it ends at 60
        // and is reported, as row 1 for index 0.
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = rows->visualRect(list->model()->index(i, 0));
            if (row.top() < inView.top() || row.bottom() > inView.bottom())
                hidden << QStringLiteral("row %1 \"%2\" at %3+%4 of %5")
                              .arg(i + 1)
                              .arg(list->itemText(i))
                              .arg(row.y())
                              .arg(row.height())
                              .arg(inView.height());
        }
        // Closes the list without choosing a row, so looking at the skin or language list picks no
        // other value. The wait lets the next opening start from a closed list.
        list->hidePopup();
        waitFor([&] { return !popup->isVisible(); }, 10000);
        return hidden.join(QStringLiteral("; "));
    }
};

} // namespace

// The table-kind list beside the build button, opened twice at each size.
TEST_P(WindowLists, TheTableKindListShowsEveryRowEveryTime)
{
    for (const QSize &size : kSizes) {
        SCOPED_TRACE(size.width());
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        QComboBox *list = window()->findChild<QComboBox *>(QStringLiteral("cbFileFormat"));
        ASSERT_NE(list, nullptr);
        // A list without rows has nothing to hide and would pass openAndLook(), so the rows are
        // counted first.
        ASSERT_GE(list->count(), 2);
        // Closed, it shows its choice whole beside the build button's text.
        EXPECT_GE(list->width(), list->sizeHint().width()) << list->currentText().toStdString();
        for (int opening = 1; opening <= 2; ++opening)
            EXPECT_EQ(openAndLook(list, QStringLiteral("table_kind_%1_%2").arg(size.width()).arg(opening)).toStdString(),
                      "")
                << "opening " << opening;
    }
}

// The settings' skin, language and font lists, opened twice, the settings
// opened from the window's button.
TEST_P(WindowLists, TheSettingsListsShowEveryRowEveryTime)
{
    for (const QSize &size : kSizes) {
        SCOPED_TRACE(size.width());
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        // Set by the handler once it has an exposed dialog. The check after the call then tells a
        // dialog that never came from one whose lists are all right.
        bool handled = false;
        dialogtest::whenTopLevelShows(
            "OCDlgConfig",
            [&](QWidget *widget) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                // With a timeout of 0 this only asks whether the dialog is exposed. If not, the
                // handler returns false and leaves the lists untouched, as a click before that
                // could miss.
                if (!dialog || !QTest::qWaitForWindowExposed(dialog, 0))
                    return false;
                handled = true;
                auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
                for (const char *name : {"cbSkin", "cbLanguage", "cbFontSize"}) {
                    SCOPED_TRACE(name);
                    auto *list = dialog->findChild<QComboBox *>(QLatin1String(name));
                    // The handler returns a bool, so the ASSERT macros, which return nothing,
                    // cannot be used here. The continue below takes their place and lets the other
                    // lists still be looked at.
                    EXPECT_NE(list, nullptr);
                    if (!list || !tabs)
                        continue;
                    // The tab that holds it, picked as a user does.
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->widget(i)->isAncestorOf(list))
                            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                    QApplication::processEvents();
                    for (int opening = 1; opening <= 2; ++opening)
                        EXPECT_EQ(openAndLook(list, QStringLiteral("settings_%1_%2_%3")
                                                        .arg(QLatin1String(name))
                                                        .arg(size.width())
                                                        .arg(opening))
                                      .toStdString(),
                                  "")
                            << "opening " << opening;
                }
                // The dialog has to go before the next size, which clicks the settings button
                // again.
                dialog->reject();
                return true;
            },
            [&] { QTest::mouseClick(ui()->pbConfig, Qt::LeftButton); });
        EXPECT_TRUE(handled) << "the settings did not show";
    }
}

namespace {

// Inherits the start-up of WindowLists but not its tests: GoogleTest runs those for WindowLists
// alone, and this fixture needs its own instantiation below.
class DialogFocus : public WindowLists
{
protected:
    // Pixels of `w` that change when it loses the focus.
    static int focusPixels(QWidget *w)
    {
        // Takes a picture with the focus and one without, then gives the focus back, because
        // walkTab() sends its next Tab from this widget. The events are processed in between so
        // that the style can repaint.
        const QImage with = w->grab().toImage();
        w->clearFocus();
        QApplication::processEvents();
        const QImage without = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Pictures of different sizes cannot be compared pixel by pixel; a widget that changes
        // size with the focus counts as changed all over.
        if (with.size() != without.size())
            return with.width() * with.height();
        int differing = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++differing;
        return differing;
    }

    // Walks Tab round `dialog` from where its focus is; returns the faults:
    // a stop that is hidden, outside the dialog or shows no focus, and stops
    // out of reading order (top to bottom, left to right in a row).
    QStringList walkTab(QWidget *dialog, const QString &shot)
    {
        QStringList faults;
        // The application's focus widget belongs to the active window. Unless the dialog is
        // active, the walk would begin with no widget or with one of another window.
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        (void)QTest::qWaitForWindowActive(dialog, 5000);
        QWidget *focused = QApplication::focusWidget();
        // With no focus in the dialog yet, one Tab brings it to a first stop. If that fails too,
        // the loop does not run and the walk reports "no stop".
        if (!focused || focused->window() != dialog) {
            QTest::keyClick(dialog, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        }
        QList<QWidget *> stops;
        QList<QRect> places;
        // The round ends when the focus comes back to a stop already seen, leaves the dialog or is
        // lost. The limit of 60 ends it in any case.
        for (int step = 0; step < 60 && focused && focused->window() == dialog && !stops.contains(focused); ++step) {
            const QString what = QStringLiteral("%1 %2").arg(QLatin1String(focused->metaObject()->className()),
                                                            focused->objectName());
            // Stops may have different parents, so their places are mapped to the dialog to be
            // comparable in the reading order check.
            const QRect place(focused->mapTo(dialog, QPoint(0, 0)), focused->size());
            stops << focused;
            places << place;
            // At most one fault is noted for a stop, and the focus is only compared for a widget
            // that is shown inside the dialog. The change must be at least two pixels per line of
            // height: 48 for a widget 24 high, which a one-pixel text cursor of 24 does not reach.
            if (!focused->isVisible() || focused->visibleRegion().isEmpty())
                faults << what + QStringLiteral(" is not shown");
            else if (!dialog->rect().contains(place))
                faults << what + QStringLiteral(" lies outside the dialog");
            else if (focusPixels(focused) < 2 * focused->height())
                faults << what + QStringLiteral(" shows no focus");
            // The current stop is already in the list, so numbering starts at 01; two digits keep
            // the pictures sorted by name.
            if (stops.size() <= 12)
                dialogtest::saveScreenshot(dialog, m_run + QLatin1Char('_') + shot + QStringLiteral("_stop%1").arg(stops.size(), 2, 10, QLatin1Char('0')),
                                           QStringLiteral("acceptance"));
            QTest::keyClick(focused, Qt::Key_Tab);
            QApplication::processEvents();
            focused = QApplication::focusWidget();
        }
        if (focused && focused->window() != dialog)
            faults << QStringLiteral("Tab left the dialog");
        // Reading order, round from the first stop in it.
        const auto sameRow = [](const QRect &pa, const QRect &pb) {
            // Controls of different heights may share a row without equal centres. For heights of
            // 20 and 30 the limit is 20 / 2 + 2 = 12: centres 11 apart are one row, 12 apart are
            // two.
            return qAbs(pa.center().y() - pb.center().y()) < qMin(pa.height(), pb.height()) / 2 + 2;
        };
        // The walk began wherever the focus was, perhaps in the middle of the dialog. The topmost
        // stop, and the leftmost in its row, is taken as the start of the order.
        int first = 0;
        for (int i = 1; i < places.size(); ++i)
            if (sameRow(places[i], places[first]) ? places[i].left() < places[first].left()
                                                  : places[i].center().y() < places[first].center().y())
                first = i;
        // Compares neighbours from that start and wraps past the end of the list. With three stops
        // and first = 1 the pairs are 1 to 2 and 2 to 0; the jump from the last stop back to the
        // first, 0 to 1, is left out because it has to go backwards.
        for (int k = 1; k < places.size(); ++k) {
            const int a = (first + k - 1) % places.size(), b = (first + k) % places.size();
            const QRect &pa = places[a], &pb = places[b];
            // Along a row, down, or on to the top of the next column.
            const bool inOrder = sameRow(pa, pb) ? pb.left() > pa.left()
                                         : pb.center().y() > pa.center().y() || pb.left() > pa.right();
            if (!inOrder)
                faults << QStringLiteral("%1 after %2").arg(stops[b]->objectName(), stops[a]->objectName());
        }
        if (stops.isEmpty())
            faults << QStringLiteral("no stop");
        return faults;
    }
};

} // namespace

// The settings (each page), About, the converter, the close question and a
// message box, each opened as a user opens it.
TEST_P(DialogFocus, TabWalksEveryDialogThroughVisibleControlsInReadingOrder)
{
    // The close button asks before closing.
    g_configuration.closeAsk = false;
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSizes[0]));
    // Opens a dialog with its button, walks it and rejects it. `more` runs while the dialog is
    // still open, after the first walk; left empty, it is skipped.
    const auto walkModal = [&](const char *className, QWidget *button, const QString &name,
                               const std::function<void(QDialog *)> &more = {}) {
        SCOPED_TRACE(name.toStdString());
        bool handled = false;
        dialogtest::whenTopLevelShows(
            className,
            [&](QWidget *widget) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (!dialog || !QTest::qWaitForWindowExposed(dialog, 0))
                    return false;
                handled = true;
                EXPECT_EQ(walkTab(dialog, name).join(QStringLiteral("; ")).toStdString(), "");
                if (more)
                    more(dialog);
                dialog->reject();
                return true;
            },
            [&] {
                // Some buttons open their dialog after the click returns.
                QTest::mouseClick(button, Qt::LeftButton);
                // For a dialog that blocks the click until it closes, `handled` is already true
                // here and the wait ends at once.
                waitFor([&] { return handled; }, 10000);
            });
        EXPECT_TRUE(handled) << name.toStdString() << " did not show";
    };
    walkModal("OCDlgConfig", ui()->pbConfig, QStringLiteral("focus_settings"), [&](QDialog *dialog) {
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        ASSERT_NE(tabs, nullptr);
        // Starts at 1, as walkModal() has already walked the dialog as it opened. An ASSERT in
        // this function leaves only the function, so the dialog is still rejected afterwards.
        for (int i = 1; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            // Puts the focus on the tab bar so that the walk of each page starts from the same
            // place and goes on into the page now shown.
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(walkTab(dialog, QStringLiteral("focus_settings_page%1").arg(i)).join(QStringLiteral("; ")).toStdString(),
                      "");
        }
    });
    walkModal("OCDlgAbout", ui()->pbHelp, QStringLiteral("focus_about"));
    walkModal("OCDlgAviConvertor", ui()->pbAviConvertor, QStringLiteral("focus_converter"));
    walkModal("OCDlgClose", ui()->pbClose, QStringLiteral("focus_close"));
    {
        SCOPED_TRACE("message box");
        // No button leads to this box, so the window's slot is called directly and the box is then
        // searched for among the top-level windows.
        window()->slotShowMessageBox(QStringLiteral("Information"), QStringLiteral("A message to read."), -1,
                                     QString());
        OCMsgBox *box = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *b = qobject_cast<OCMsgBox *>(w))
                        if (b->isVisible() && QTest::qWaitForWindowExposed(b, 0))
                            box = b;
                return box != nullptr;
            },
            10000));
        EXPECT_EQ(walkTab(box, QStringLiteral("focus_message")).join(QStringLiteral("; ")).toStdString(), "");
        box->hide();
    }
}

// One language for each skin is enough here.
INSTANTIATE_TEST_SUITE_P(Skins, DialogFocus,
                         ::testing::Values(Look{0, "GrayOrange", "en", 0}, Look{1, "BlueSky", "ja", 4},
                                           Look{2, "BlackRed", "it", 3}, Look{3, "NavySky", "en", 0}),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(info.param.skinName) + '_' + info.param.language;
                         });

// Every skin comes with two languages, since the width of the texts and the font can change a
// list's size. The language must therefore be part of the test name: the skin alone would occur
// twice.
INSTANTIATE_TEST_SUITE_P(
    SkinsAndLanguages, WindowLists,
    ::testing::Values(Look{0, "GrayOrange", "en", 0}, Look{1, "BlueSky", "ja", 4}, Look{2, "BlackRed", "it", 3},
                      Look{3, "NavySky", "en", 0}, Look{0, "GrayOrange", "ja", 4}, Look{1, "BlueSky", "it", 3},
                      Look{2, "BlackRed", "ja", 4}, Look{3, "NavySky", "it", 3}),
    [](const auto &info) {
        return std::string(info.param.skinName) + '_' + info.param.language;
    });

} // namespace lists_and_focus_acceptance_test
