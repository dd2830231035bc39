// The main window over a page of tiles fed by fake sites: the left bar's
// edge and its drag, full layout mode, the frame-rate switch of the display
// menu, the settings dialog on the saved file, the calendar's month table,
// the go-to and file panels, the sync command and the recording list's rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QRegularExpression>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <QHash>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "FakeSite.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "OCDlgAbout.h"
#include "OCDlgConfig.h"
#include "OCMsgBox.h"
#include "OCScreenBottomMenu.h"
#include "MediaSourceCodes.h"
#include "NDWidget.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"
#include "OCTimeTableGraphicsView.h"
#include "ScaleText.h"
#include "OPlayer.h"
#include "PlayerStart.h"
#include "SiteInfo.h"
#include "SourceRecords.h"
#include "StartupRules.h"
#include "TestSupport.h"

namespace main_window_page_test {

using namespace dialogtest;

namespace {

class WindowOverPage : public SettingsHomeTest
{
protected:
    // The window with two tiles of one fake site on its page, the first
    // selected.
    void open(int cellSpace = 3, int channels = 2)
    {
        picturesAvailable();
        window = std::make_unique<OPlayer>(nullptr);
        // Saved: the window reads the settings again after a resize.
        g_configuration.cellSpace = cellSpace;
        ASSERT_TRUE(g_configuration.save());
        // The headless screen (800 x 600) is smaller than the form's minimum.
        window->setMinimumSize(200, 200);
        window->setGeometry(0, 0, 800, 600);
        window->show();
        QApplication::processEvents();
        ui = window->form();
        page = qobject_cast<OCDisplayFrame *>(ui->twDisplay->currentWidget());
        ASSERT_NE(page, nullptr);
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), channels, QString(), QString());
        tiles = page->widgets();
        ASSERT_EQ(tiles.size(), channels);
        ASSERT_EQ(sites.size(), 1u);
        page->selectWidget(tiles[0]);
        ASSERT_TRUE(waitFor([&] { return !page->isSettling(); }));
        // The tiles slide into their cells.
        page->relayoutWidgets(nullptr, QEasingCurve::OutCubic);
        ASSERT_TRUE(tilesSettle());
        ASSERT_GT(tileRect(0).width(), 50);
    }

    void TearDown() override
    {
        window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        SettingsHomeTest::TearDown();
    }

    QRect tileRect(int i) const { return dynamic_cast<QWidget *>(tiles[i])->geometry(); }

    // The page's layouts slide the tiles: true once no tile has moved for
    // 100 ms and no slide runs (the tail of an eased slide can hold a pixel
    // for longer, seen a run in ten), and the page's last resize settled.
    bool tilesSettle()
    {
        return waitFor([&, last = std::vector<QRect>()]() mutable {
            std::vector<QRect> now;
            for (int i = 0; i < tiles.size(); ++i)
                now.push_back(tileRect(i));
            const bool still = now == last && !page->isSliding() && !page->isSettling();
            last = now;
            if (!still)
                QTest::qWait(100);
            return still;
        }, 5000);
    }

    // Sends a mouse event to `target` at a global position, as the window's
    // application-wide filter sees it.
    static void mouse(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // The x of the left bar's content edge and the rows of its show/hide
    // button, in global coordinates.
    int barEdge() const
    {
        return ui->wgLeftBarContent->mapToGlobal(QPoint(ui->wgLeftBarContent->width() - 1, 0)).x();
    }
    QRect buttonRows() const
    {
        return QRect(ui->pbShowHideLeftBar->mapToGlobal(QPoint(0, 0)), ui->pbShowHideLeftBar->size());
    }

    std::unique_ptr<OPlayer> window;
    Ui_OPlayer *ui = nullptr;
    OCDisplayFrame *page = nullptr;
    std::vector<FakeSite *> sites;   // owned by the page
    QList<IDPWidget *> tiles;
};

TEST_F(WindowOverPage, TheLeftBarEdgeIsEightPixelsEitherSideButNotBesideItsButton)
{
    open();
    const int e = barEdge();
    const QRect bar(ui->wgLeftBar->mapToGlobal(QPoint(0, 0)), ui->wgLeftBar->size());
    const QRect button = buttonRows();
    ASSERT_GT(button.top() - bar.top(), 20) << "room above the button";
    const int row = bar.top() + 10;
    const struct {
        int dx, y;
        bool edge;
        const char *what;
    } cases[] = {
        {0, row, true, "on the edge"},
        {-8, row, true, "8 px inside"},
        {8, row, true, "8 px outside"},
        {-9, row, false, "9 px inside"},
        {9, row, false, "9 px outside"},
        {0, button.center().y(), false, "beside the button"},
        {0, button.top(), false, "the button's first row"},
        {0, button.bottom(), false, "the button's last row"},
        {0, button.top() - 1, true, "just above the button"},
        {0, button.bottom() + 1, true, "just below the button"},
        {0, bar.top() - 1, false, "above the bar (the tab strip)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(window->isOnLeftBarEdge(QPoint(e + c.dx, c.y)), c.edge) << c.what;
}

TEST_F(WindowOverPage, DraggingTheLeftBarEdgeLaysTheTilesOutBesideIt)
{
    open();
    ASSERT_TRUE(window->slotLeftBarVisible());
    const int barRight = ui->wgLeftBar->geometry().right();
    const int areaLeft = page->layoutModel()->getArea().left();
    const QRect first = tileRect(0);
    ASSERT_GE(first.x(), areaLeft);

    QWidget *target = ui->wgLeftBar;
    const QPoint press(barEdge(), ui->wgLeftBar->mapToGlobal(QPoint(0, 10)).y());
    mouse(target, QEvent::MouseButtonPress, press, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, press + QPoint(60, 0), Qt::LeftButton);
    EXPECT_EQ(ui->wgLeftBar->geometry().right(), barRight + 60);
    EXPECT_EQ(page->layoutModel()->getArea().left(), areaLeft + 60);
    EXPECT_TRUE(tilesSettle());
    EXPECT_GE(tileRect(0).x(), areaLeft + 60) << "the tiles moved off the wider bar";
    EXPECT_NE(tileRect(0), first);
    saveScreenshot(window.get(), QStringLiteral("left_bar_dragged"), QStringLiteral("main"));

    // Wider than half the window: the bar and the tiles stay.
    const QRect kept = tileRect(0);
    mouse(target, QEvent::MouseMove, press + QPoint(window->width() / 2, 0), Qt::LeftButton);
    EXPECT_EQ(ui->wgLeftBar->geometry().right(), barRight + 60);
    EXPECT_TRUE(tilesSettle());
    EXPECT_EQ(tileRect(0), kept);
    mouse(target, QEvent::MouseButtonRelease, press + QPoint(window->width() / 2, 0), Qt::NoButton);

    // After the release a move no longer drags.
    mouse(target, QEvent::MouseMove, press + QPoint(20, 0), Qt::LeftButton);
    EXPECT_EQ(ui->wgLeftBar->geometry().right(), barRight + 60);
}

TEST_F(WindowOverPage, FullModeFillsThePageWithTwoPixelGapsAndLeavingItRestoresTheCellSpace)
{
    open(10);
    // Cells start at fractional x: the pixel gap may be one more than the space.
    auto gap = [&] { return tileRect(1).x() - (tileRect(0).x() + tileRect(0).width()); };
    auto gapIs = [&](int space) { return gap() == space || gap() == space + 1; };
    ASSERT_EQ(tileRect(0).y(), tileRect(1).y()) << "the two tiles share a row";
    ASSERT_TRUE(gapIs(10)) << gap();

    ui->pbLayoutFull->click();
    ASSERT_TRUE(ui->pbLayoutFull->isChecked());
    const OCDisplayLayout *grid = page->layoutModel();
    auto fills = [&] {
        const QRect area = grid->getArea();
        const double availW = area.width() - g_configuration.leftSpace - g_configuration.rightSpace;
        const double availH = area.height() - g_configuration.topSpace - g_configuration.bottomSpace;
        const int cellW = int(availW / grid->getColumnCount()) - 2;
        const int cellH = int(availH / grid->getRowCount()) - 2;
        return area == page->rect() && gapIs(2) && qAbs(tileRect(0).width() - cellW) <= 1
               && qAbs(tileRect(0).height() - cellH) <= 1;
    };
    EXPECT_TRUE(waitFor(fills, 5000)) << "gap " << gap() << ", tile " << tileRect(0).width() << " x "
                                      << tileRect(0).height() << " in " << grid->getArea().width() << " x "
                                      << grid->getArea().height();
    window->slotResizeEndTimer();
    saveScreenshot(window.get(), QStringLiteral("full_mode_filled"), QStringLiteral("main"));

    ui->pbLayoutFull->click();
    EXPECT_TRUE(waitFor([&] { return gapIs(10); }, 5000)) << gap();
}

TEST_F(WindowOverPage, LeavingFullModeAnyWayBringsBackTheBarsAsTheyWere)
{
    open();
    // Before: the left bar open (as at start) and the bottom bar opened.
    ui->pbShowHideBottomBar->click();
    auto bottomOpen = [&] { return ui->wgBottomBar->y() == window->height() - ui->wgBottomBar->height(); };
    auto leftOpen = [&] { return ui->wgLeftBar->x() == 0; };
    ASSERT_TRUE(waitFor([&] { return bottomOpen() && leftOpen(); }, 5000)) << ui->wgBottomBar->y();

    const struct {
        const char *way;
        std::function<void()> leave;
    } ways[] = {{"Escape", [&] { QTest::keyClick(window.get(), Qt::Key_Escape); }},
                {"the full mode button", [&] { ui->pbLayoutFull->click(); }}};
    for (const auto &w : ways) {
        ui->pbLayoutFull->click();
        ASSERT_TRUE(ui->pbLayoutFull->isChecked());
        EXPECT_TRUE(waitFor([&] { return ui->wgLeftBar->x() < 0 && !bottomOpen(); }, 5000)) << w.way;
        w.leave();
        EXPECT_FALSE(ui->pbLayoutFull->isChecked()) << w.way;
        EXPECT_TRUE(waitFor([&] { return bottomOpen() && leftOpen(); }, 5000))
            << w.way << ": left bar at x " << ui->wgLeftBar->x() << ", bottom bar at y " << ui->wgBottomBar->y()
            << " in a window " << window->height() << " high";
        // The tiles make room for the bars again.
        EXPECT_TRUE(waitFor([&] {
            const QRect bar = ui->wgLeftBar->geometry();
            return tilesSettle() && page->mapTo(window.get(), tileRect(0).topLeft()).x() > bar.right();
        }, 5000)) << w.way;
        window->slotResizeEndTimer();
    }
    saveScreenshot(window.get(), QStringLiteral("full_mode_left_bars_back"), QStringLiteral("main"));
}

namespace {

// The translation of `source` in `context` as the language's file has it.
QString tsText(const char *language, const char *context, const char *source)
{
    QFile file(testsupport::sourceDir() + QStringLiteral("/app/lang/oplayer_len_%1.ts").arg(QLatin1String(language)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader xml(&file);
    QString inContext, text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            inContext = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            text = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && inContext == QLatin1String(context)
                 && text == QLatin1String(source))
            return xml.readElementText();
    }
    return QString();
}

// The "date modified" a Qt file dialog opened by the settings' export path
// button shows for `folder`'s only subfolder.
QString fileDialogDate(const QString &folder)
{
    g_configuration.capturepath = folder;
    OCDlgConfig settings(&g_configuration);
    settings.show();
    QString shown;
    dialogtest::whenTopLevelShows(
        "QFileDialog",
        [&](QWidget *widget) {
            auto *view = widget->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (view && view->model()) {
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    if (view->model()->index(row, 0, root).data().toString() == QLatin1String("inside"))
                        shown = view->model()->index(row, 3, root).data().toString();
                }
                // Whole, not cut: the column holds the text and the cell's margins.
                EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(shown) + 8)
                    << shown.toStdString();
            }
            if (shown.isEmpty())
                return false; // the dialog still lists the folder
            static_cast<QFileDialog *>(widget)->reject();
            return true;
        },
        [&] { dialogtest::child<QPushButton>(&settings, "pbExportPath")->click(); });
    return shown;
}

} // namespace

TEST_F(WindowOverPage, EveryTextOfOpenTilesAndDialogsFollowsEachLanguageAtOnce)
{
    open();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("inside")));
    const QDateTime changed = QFileInfo(folder.filePath(QStringLiteral("inside"))).lastModified();

    window->applyLanguage(0);
    QCoreApplication::sendPostedEvents();
    auto *first = dynamic_cast<QWidget *>(tiles[0]);
    auto *second = dynamic_cast<QWidget *>(tiles[1]);
    tiles[0]->toggleTopButtonRow();
    // Both tiles show the site: paused, the second without pictures.
    sites[0]->playMode = PLAY_MODE_PAUSE;
    page->refreshModeText(sites[0]);
    tiles[1]->setNoVideo(true);
    tiles[0]->setTopText(OCScreenMenu::Event, QStringLiteral("Motion"));
    // The first tile records, with the window's mark on it.
    tiles[0]->setBottomItemVisible(OCScreenBottomMenu::Rec, true);
    tiles[0]->setBottomText(OCScreenBottomMenu::Rec, QStringLiteral("Recording"));
    ASSERT_EQ(tiles[0]->getBottomText(0), QStringLiteral("PAUSE"));
    ASSERT_EQ(tiles[1]->getBottomText(0), QStringLiteral("No Data"));
    auto *message = window->findChild<OCMsgBox *>();
    ASSERT_NE(message, nullptr);
    ASSERT_NE(first->findChild<QPushButton *>(QStringLiteral("pbMenuCapture")), nullptr);
    // A recording whose site has told nothing yet: its tile says so.
    page->openFileCameras(2, QPoint(-1, -1), QStringLiteral("/nowhere/b"), QDateTime(), 1, QString(), QString());
    ASSERT_EQ(page->widgets().size(), 3);
    IDPWidget *waiting = page->widgets().last();
    ASSERT_EQ(waiting->getBottomText(0), QStringLiteral("No Channel"));

    const struct {
        const char *code;
        int setting;
        QLocale::Language locale;
    } languages[] = {{"ko", 1, QLocale::Korean}, {"it", 3, QLocale::Italian}, {"ja", 4, QLocale::Japanese},
                     {"en", 0, QLocale::English}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        // Only the posted language events: nothing else may write the texts.
        QCoreApplication::sendPostedEvents();
        // Compared as std::string: readable when they differ.
        auto expected = [&](const char *context, const char *source) {
            const QString text = tsText(language.code, context, source);
            EXPECT_FALSE(text.isEmpty()) << context << " " << source;
            return text.toStdString();
        };

        std::string menuTexts;
        for (const char *source : {"PTZ", "D-Zoom", "Capture", "Print", "Information"})
            menuTexts += expected("OCScreenMenu", source) + "|";
        for (QWidget *tile : {first, second}) {
            QStringList shown;
            for (QAction *entry : tile->findChild<OCScreenMenu *>()->findChild<QMenu *>()->actions())
                shown << entry->text();
            EXPECT_EQ((shown.mid(0, 5).join(QLatin1Char('|')) + QLatin1Char('|')).toStdString(), menuTexts);
            EXPECT_EQ(tile->findChild<OCScreenMenuSub *>()
                          ->findChild<QPushButton *>(QStringLiteral("pbSubExportImage"))
                          ->toolTip()
                          .toStdString(),
                      expected("OCScreenMenuSub", "Capture"));
        }
        EXPECT_EQ(first->findChild<QPushButton *>(QStringLiteral("pbMenuCapture"))->toolTip().toStdString(),
                  expected("OCScreenMenu", "Capture"));
        // The jump buttons write their length as the timeline writes seconds,
        // on the picture, which leaves room for it.
        const QString jump = QString::fromStdString(expected("ScaleText", "%1s")).arg(10);
        for (const char *name : {"pbSubBack10sec", "pbSubFwd10sec"}) {
            auto *button = first->findChild<OCScreenMenuSub *>()->findChild<QPushButton *>(QLatin1String(name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->property("jumpText").toString().toStdString(), jump.toStdString()) << name;
            const QString bare = QLatin1String(name) == QLatin1String("pbSubBack10sec")
                                     ? QStringLiteral(":/ORVA/images/zv/btn_play/bt_rewind10s_nor_128.png")
                                     : QStringLiteral(":/ORVA/images/zv/btn_play/bt_fast10s_nor_128.png");
            const QImage drawn = button->icon().pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_NE(drawn, QImage(bare).convertToFormat(QImage::Format_ARGB32)) << name << ": no length written";
            QDir().mkpath(testsupport::binaryDir() + QStringLiteral("/screenshots/main"));
            drawn.save(testsupport::binaryDir()
                       + QStringLiteral("/screenshots/main/%1_%2.png").arg(QLatin1String(name), QLatin1String(language.code)));
        }

        // Words on tiles that get no new picture, and those a picture brings.
        EXPECT_EQ(tiles[0]->getBottomText(0).toStdString(), expected("NDWidget", "PAUSE"));
        EXPECT_EQ(tiles[1]->getBottomText(0).toStdString(), expected("NDWidget", "No Data"));
        EXPECT_EQ(waiting->getBottomText(0).toStdString(), expected("NDWidget", "No Channel"));
        EXPECT_EQ(tiles[0]->getTopText(OCScreenMenu::Event).toStdString(), expected("OCScreenMenu", "Motion"));
        EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Rec).toStdString(), expected("OPlayer", "Recording"));
        EXPECT_TRUE(tiles[1]->getBottomText(OCScreenBottomMenu::Rec).isEmpty());
        sites[0]->playMode = PLAY_MODE_FORWARD;
        EXPECT_EQ(OCDisplayFrame::modeText(sites[0]).toStdString(), expected("NDWidget", "PLAY"));
        const int kind = sites[0]->info.siteKind;
        sites[0]->info.siteKind = SITE_KIND_LIVE;
        EXPECT_EQ(OCDisplayFrame::modeText(sites[0]).toStdString(), expected("NDWidget", "LIVE"));
        sites[0]->info.siteKind = kind;
        sites[0]->playMode = PLAY_MODE_PAUSE;

        // The window's message box (made at start) and the about box.
        EXPECT_EQ(message->findChild<QPushButton *>(QStringLiteral("pbOk"))->text().toStdString(),
                  expected("ocmsgbox", "OK"));
        {
            OCDlgAbout about(window.get());
            const QString page = about.findChild<QTextBrowser *>()->toPlainText();
            EXPECT_TRUE(page.contains(QString::fromStdString(expected("OCDlgAbout", "Credits"))))
                << page.toStdString();
        }

        // Qt's own dates.
        EXPECT_EQ(QLocale().language(), language.locale);
        EXPECT_EQ(fileDialogDate(folder.path()).toStdString(),
                  QLocale(language.locale).toString(changed, QLocale::ShortFormat).toStdString());
        saveScreenshot(window.get(), QStringLiteral("tiles_in_%1").arg(QLatin1String(language.code)),
                       QStringLiteral("main"));
    }
}

// A tile's notice stands through a language chosen in the window: said
// again in that language, not dropped, on a playing and on a paused tile.
TEST_F(WindowOverPage, ATilesNoticeIsSaidAgainInEachLanguageTheWindowTakes)
{
    open();
    window->applyLanguage(0);
    QCoreApplication::sendPostedEvents();
    const QByteArray path = "/nowhere/a/ch01_20240131_100000.ssf";
    const SITEINFO &info = sites[0]->info;
    ASSERT_TRUE(bool(info.statusCallback));
    std::thread([&] { info.statusCallback(info.siteKey, 0x3, SOURCE_STATUS_FILE_UNREADABLE, path.constData(), 16, 0); })
        .join();
    QCoreApplication::processEvents();
    const char *source = "%1 cannot be read: trying again";
    ASSERT_EQ(tiles[0]->getBottomText(0), QString::fromLatin1(source).arg("ch01_20240131_100000.ssf"));
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"ko", 1}, {"ja", 4}, {"it", 3}, {"en", 0}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        QCoreApplication::processEvents();
        QString expected = tsText(language.code, "OCDisplayFrame", source);
        ASSERT_FALSE(expected.isEmpty());
        expected = expected.arg(QStringLiteral("ch01_20240131_100000.ssf"));
        for (IDPWidget *tile : tiles) {
            EXPECT_EQ(tile->getBottomText(0).toStdString(), expected.toStdString());
            EXPECT_TRUE(dynamic_cast<NDWidget *>(tile)->bottomBar()->showsNotice());
        }
    }
}

TEST_F(WindowOverPage, TheFpsCheckMarkFollowsTheToggle)
{
    open();
    auto fpsChecked = [&] {
        bool checked = false, found = false;
        whenTopLevelShows(
            "QMenu",
            [&](QWidget *widget) {
                auto *menu = static_cast<QMenu *>(widget);
                for (QAction *entry : menu->actions())
                    if (entry->menu() && entry->text() == QLatin1String("Show Text"))
                        for (QAction *text : entry->menu()->actions())
                            if (text->text() == QLatin1String("FPS")) {
                                found = true;
                                checked = text->isChecked();
                            }
                menu->close();
                return true;
            },
            [&] { window->slotDisplayContextMenu(QPoint(400, 300)); });
        EXPECT_TRUE(found);
        return checked;
    };
    const bool before = page->isShowFps();
    EXPECT_EQ(fpsChecked(), before);
    for (bool expected : {!before, before}) {
        window->slotShowTextFps();
        EXPECT_EQ(page->isShowFps(), expected);
        EXPECT_EQ(g_configuration.showTextFps, expected);
        EXPECT_EQ(fpsChecked(), expected);
    }
}

TEST_F(WindowOverPage, TheSettingsDialogOpensOnTheSavedFile)
{
    open();
    g_configuration.skin = 1;
    ASSERT_TRUE(g_configuration.save());
    g_configuration.skin = 3; // in memory only
    int shown = -1;
    whenTopLevelShows(
        "OCDlgConfig",
        [&](QWidget *dialog) {
            shown = dialog->findChild<QComboBox *>(QStringLiteral("cbSkin"))->currentIndex();
            static_cast<QDialog *>(dialog)->reject();
            return true;
        },
        [&] { window->slotConfig(); });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_configuration.skin, 1);
}

TEST_F(WindowOverPage, TheCalendarColoursTheShownMonthFromThePageTableOnly)
{
    open();
    QCalendarWidget *calendar = ui->cwCalendar;
    calendar->setCurrentPage(2024, 1);
    FakeSite *site = sites[0];
    const struct {
        int day;
        quint8 status;
        QColor colour;
    } cases[] = {
        {1, 0x04, Qt::green}, {2, 0x0c, Qt::green}, {3, 0x08, Qt::red},     {4, 0x10, Qt::red},
        {5, 0x01, Qt::yellow}, {6, 0x02, Qt::yellow}, {7, 0x03, Qt::lightGray}, {8, 0x00, Qt::lightGray},
        {31, 0x04, Qt::green},
    };
    site->timeTable.month = 20240100;
    for (const auto &c : cases)
        site->timeTable.dayFlags[size_t(c.day - 1)] = c.status;
    auto colour = [&](const QDate &day) { return calendar->dateTextFormat(day).foreground().color(); };

    // A table of another month changes nothing.
    TIMETABLEDATA january = site->timeTable;
    site->timeTable.month = 20240200;
    page->callbackCalendar(1);
    EXPECT_EQ(colour(QDate(2024, 1, 1)), QColor(Qt::black));

    site->timeTable = january;
    page->callbackCalendar(1);
    for (const auto &c : cases)
        EXPECT_EQ(colour(QDate(2024, 1, c.day)), c.colour) << "day " << c.day;
    saveScreenshot(calendar, QStringLiteral("calendar_month_table"), QStringLiteral("main"));

    // Another month shown: its days are black, January's colours are gone.
    calendar->setCurrentPage(2024, 2);
    EXPECT_EQ(colour(QDate(2024, 2, 1)), QColor(Qt::black));
    EXPECT_FALSE(calendar->dateTextFormat(QDate(2024, 1, 31)).hasProperty(QTextFormat::ForegroundBrush));

    // A record-date report is released once the window has it.
    RECDATEINFO info;
    page->callbackRecDateInfo(&info);
    EXPECT_TRUE(waitFor([&] { return page->recDateInfoCount() == 0; }, 5000));
}

TEST_F(WindowOverPage, GotoAndFilePanelsAskForTheMonthOfTheSelectedDay)
{
    open();
    if (!window->slotBottomBarVisible())
        ui->pbShowHideBottomBar->click();
    ui->cwCalendar->setSelectedDate(QDate(2024, 2, 10));
    FakeSite *site = sites[0];
    site->clearCalls();
    ui->pbGoto->click();
    ASSERT_TRUE(ui->wgGoto->isVisible());
    EXPECT_EQ(site->lastCall("requestMonthCalendar").args, std::vector<qint64>{20240201});

    site->clearCalls();
    window->slotFilePlayClicked();
    EXPECT_FALSE(ui->wgSearch->isVisible());
    EXPECT_TRUE(ui->wgFileTree->isVisible());
    EXPECT_EQ(site->lastCall("requestMonthCalendar").args, std::vector<qint64>{20240201});
}

TEST_F(WindowOverPage, SyncAsksThePageForTheSelectedTilesTime)
{
    open();
    FakeSite *site = sites[0];
    site->clearCalls();
    window->slotSyncClicked();
    EXPECT_GE(site->callCount("getChannelPlayTime"), 1);
    for (const char *name : {"closeChannels", "openChannelsAt", "open"})
        EXPECT_EQ(site->callCount(name), 0) << name << ": recordings are never switched";
}

TEST_F(WindowOverPage, ReportsOfOneLabelOnOneDayGiveOneRow)
{
    open();
    QTreeWidget *list = ui->trFileList;
    const struct {
        const char *label;
        const char *file;
        int date;
        int rowsAfter;
    } reports[] = {
        {"[CH:1] Door (12:00:00)", "a.ttx", 20240131, 1},
        {"[CH:1] Door (12:00:00)", "b.ttx", 20240131, 1},   // same label, another file
        {"[ch:1] DOOR (12:00:00)", "c.ttx", 20240131, 1},   // same label in other letters
        {"[CH:1] Door (12:00:00)", "d.ttx", 20240201, 2},   // same label, another day
        {"[CH:1] Door (12:00:01)", "e.ttx", 20240131, 3},   // another label
    };
    for (const auto &r : reports) {
        window->slotAddFileItem(QLatin1String(r.label), QLatin1String(r.file), r.date, false);
        EXPECT_EQ(list->topLevelItemCount(), r.rowsAfter) << r.file;
    }
    EXPECT_EQ(list->topLevelItem(0)->data(1, Qt::UserRole).toString(), QStringLiteral("a.ttx"))
        << "the first report keeps its row";
}

} // namespace

// The play button shows what a press will do: at the end of the data every
// tile stands with "No Data" and nothing plays, so it offers play, and a
// press asks the site to play again.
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

// The most frequent colour of `rect`, and the strongest contrast any of its
// pixels makes with it.
std::pair<QColor, double> groundAndStrongest(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(ground)));
    return {QColor(ground), best};
}

} // namespace

// While a tile plays, the playback bar's buttons and its speed are usable
// and look it in every skin: each symbol stands out from its ground by 3:1,
// the speed's text by 4.5:1 (Blue-Sky drew them pale grey on near-white).
TEST_F(WindowOverPage, PlaybackBarSymbolsAndSpeedReadWhilePlayingInEverySkin)
{
    const struct {
        const char *file;
        int skin;
    } skins[] = {{"style.css", 0}, {"style_light.css", 1}, {"style_gray.css", 2}, {"style_navy.css", 3}};
    for (const auto &skin : skins) {
        SCOPED_TRACE(skin.file);
        QFile css(QStringLiteral(OPLAYER_CSS_DIR "/") + QLatin1String(skin.file));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        // Saved: the window reads the settings as it starts.
        g_configuration.skin = skin.skin;
        ASSERT_TRUE(g_configuration.save());
        ASSERT_NO_FATAL_FAILURE(open());
        window->setStyleSheet(windowStyleSheet(QString::fromUtf8(css.readAll())));
        window->resize(1300, 877);
        ui->pbShowHideBottomBar->click();
        sites[0]->playMode = PLAY_MODE_FORWARD;
        for (IDPWidget *tile : tiles)
            tile->setEndOfData(false);
        ASSERT_TRUE(waitFor([&] {
            window->slotOneSecTimer();
            return ui->pbPBPauseContinue->toolTip() == QLatin1String("Pause") && ui->pbPBFW->isEnabled()
                   && ui->wgBottomBar->geometry().bottom() < window->height();
        }, 10000));
        const QImage shot = saveScreenshot(window.get(), QStringLiteral("playback_bar_skin_%1").arg(skin.skin),
                                           QStringLiteral("page"));
        const auto inWindow = [&](QWidget *w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
        for (QPushButton *button : {ui->pbPBFirst, ui->pbPBLast, ui->pbPBRW, ui->pbPBBackFrame,
                                    ui->pbPBPauseContinue, ui->pbPBForwordFrame, ui->pbPBFW}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(button->isEnabled());
            const auto seen = groundAndStrongest(shot, inWindow(button));
            EXPECT_GE(seen.second, 3.0) << "on " << seen.first.name().toStdString();
        }
        EXPECT_EQ(ui->labelSpeed->text(), QStringLiteral("x1"));
        const auto speed = groundAndStrongest(shot, inWindow(ui->labelSpeed));
        EXPECT_GE(speed.second, 4.5) << "speed on " << speed.first.name().toStdString();
        window.reset();
        sites.clear();
    }
}

TEST_F(WindowOverPage, AtTheEndOfTheDataThePlayButtonOffersPlay)
{
    open();
    FakeSite *site = sites[0];
    site->playMode = PLAY_MODE_FORWARD;
    // The window's tick refreshes the controls at most once in 900 ms.
    const auto buttonSays = [&](const char *text) {
        return waitFor([&] {
            window->slotOneSecTimer();
            return ui->pbPBPauseContinue->toolTip() == QLatin1String(text);
        }, 10000);
    };
    for (IDPWidget *tile : tiles)
        tile->setEndOfData(false);
    EXPECT_TRUE(buttonSays("Pause")) << "playing";

    for (IDPWidget *tile : tiles)
        tile->setEndOfData(true);
    EXPECT_TRUE(buttonSays("Play")) << "at the end of the data";
    site->clearCalls();
    ui->pbPBPauseContinue->click();
    EXPECT_EQ(site->callCount("resume"), 1);
    EXPECT_EQ(site->callCount("pause"), 0);

    // Pictures again: playing, the button offers pause.
    for (IDPWidget *tile : tiles)
        tile->setEndOfData(false);
    EXPECT_TRUE(buttonSays("Pause")) << "playing again";
}

// A still or an export pressed while a tile holds a picture its tick has not
// taken, nor any paint shown: the site goes on from the picture the tile
// painted, and nothing at the press tells it the newer one is on screen.
TEST_F(WindowOverPage, AStillOrAnExportPressedGoesOnFromThePicturePaintedNotANewerOneHeld)
{
    const bool wasHigh = g_configuration.specHigh;
    g_configuration.specHigh = false;  // painter tiles
    open();
    g_configuration.specHigh = wasHigh;
    FakeSite *site = sites[0];
    auto *tile = dynamic_cast<NDWidget *>(tiles[0]);
    ASSERT_NE(tile, nullptr);
    const int channel = tiles[0]->getChannel(0);
    const QByteArray pixels(16 * 12 * 4, char(0x80));
    const auto push = [&](int time) {
        return tile->pushImage(reinterpret_cast<const uchar *>(pixels.constData()), 16, 12, 0, site, channel,
                               20240131, time, 16, 12);
    };
    // The pictures the site was told of, up to the call `until` (all: "").
    const auto toldTimes = [&](const std::string &until = std::string()) {
        std::vector<qint64> times;
        for (const FakeSite::Call &c : site->calls()) {
            if (c.name == until)
                break;
            if (c.name == "notePictureOnScreen")
                times.push_back(c.args[2]);
        }
        return times;
    };
    struct Press {
        const char *name;
        std::function<void()> press;
        const char *asked;
    };
    const Press presses[] = {
        {"still", [&] { window->slotCaptureClicked(page, tiles[0]); }, "requestCapture"},
        {"export", [&] { window->slotMp4ExportClicked(page, tiles[0], 0); }, "startExport"},
    };
    int time = 120000;
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        // Painted, and told so.
        ASSERT_GE(push(++time), 0);
        tile->tick();
        tile->grab();
        const int painted = time;
        ASSERT_FALSE(toldTimes().empty());
        ASSERT_EQ(toldTimes().back(), painted);
        // A newer one handed to the tile, neither taken nor painted.
        ASSERT_GE(push(++time), 0);
        site->clearCalls();
        p.press();
        EXPECT_EQ(site->callCount(p.asked), 1);
        for (qint64 told : toldTimes(p.asked))
            EXPECT_EQ(told, painted) << "the press told the site of picture " << told << ", the tile painted "
                                     << painted;
        // The next press starts from a picture painted again.
        tile->tick();
        tile->grab();
    }
}

// The pages the window names ("Layout N") are named in the current language
// and follow a switch at once; a name given to a page stays. The tab strip
// takes the room the top bar has: three pages read whole at every window
// size, without scroll buttons, in every language.
TEST_F(WindowOverPage, PageNamesFollowTheLanguageAndTheirTabsReadWhole)
{
    open();
    window->slotCreateDisplay(QString());
    window->slotCreateDisplay(QStringLiteral("Garage"));
    QTabBar *tabs = ui->tabbar->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"ko", 1}, {"it", 3}, {"ja", 4}, {"en", 0}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        QCoreApplication::sendPostedEvents();
        const QString pattern = tsText(language.code, "OPlayer", "Layout %1");
        ASSERT_FALSE(pattern.isEmpty());
        EXPECT_EQ(tabs->tabText(0).toStdString(), pattern.arg(1).toStdString());
        EXPECT_EQ(tabs->tabText(1).toStdString(), pattern.arg(2).toStdString());
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Garage")) << "a given name changed";
        if (QLatin1String(language.code) != QLatin1String("en")) {
            EXPECT_NE(tabs->tabText(0), QStringLiteral("Layout 1"));
        }

        for (const QSize size : {QSize(890, 830), QSize(1300, 877), QSize(1920, 1080), QSize(2560, 1440)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            QApplication::processEvents();
            QApplication::processEvents();
            if (size.width() == 890 || size.width() == 2560)
                saveScreenshot(window.get(), QStringLiteral("tabs_%1_%2").arg(QLatin1String(language.code)).arg(size.width()),
                               QStringLiteral("main"));
            const QRect strip(ui->tabbar->mapTo(ui->wgTopBar, QPoint(0, 0)), ui->tabbar->size());
            EXPECT_TRUE(ui->wgTopBar->rect().contains(strip));
            // The strip leaves the bar's buttons whole.
            EXPECT_LE(strip.right(), ui->pbTabAdd->mapTo(ui->wgTopBar, QPoint(0, 0)).x());
            const bool whole = tabs->sizeHint().width() <= ui->tabbar->width();
            // Only the smallest window may be too narrow for three tabs in
            // a wide script; then the strip takes all the room but the
            // window's drag strip.
            if (size.width() > 890) {
                EXPECT_TRUE(whole) << "strip " << strip.width() << ", tabs need " << tabs->sizeHint().width();
            }
            if (!whole) {
                EXPECT_LE(ui->wgMoveArea->width(), 60) << "room left unused beside cut tabs";
                continue;
            }
            for (QToolButton *arrow : tabs->findChildren<QToolButton *>())
                EXPECT_FALSE(arrow->isVisible()) << "scroll buttons over three tabs";
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                EXPECT_TRUE(tabs->rect().contains(tab)) << "tab " << i << " cut by the strip";
                const int text = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
                QWidget *close = tabs->tabButton(i, QTabBar::RightSide);
                EXPECT_GE(tab.width(), text + (close ? close->width() : 0)) << "tab " << i << " elided";
            }
        }
    }
}

// As the program starts (its font, a skin's sheet), four pages' tabs read
// whole from the smallest window up, in every language, without scroll
// buttons; the top bar's other parts stay whole beside them.
TEST_F(WindowOverPage, FourPageTabsReadWholeInTheProgramsFontAtEverySize)
{
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(playerFont());
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{applicationFont};
    open();
    window->setFont(playerFont());
    QFile css(QStringLiteral(OPLAYER_CSS_DIR "/style.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    window->setStyleSheet(windowStyleSheet(QString::fromUtf8(css.readAll())));
    for (int k = 0; k < 3; ++k)
        window->slotCreateDisplay(QString());
    QTabBar *tabs = ui->tabbar->tabBar();
    ASSERT_EQ(tabs->count(), 4);
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"en", 0}, {"ko", 1}, {"it", 3}, {"ja", 4}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        QCoreApplication::sendPostedEvents();
        for (const QSize size : {QSize(890, 830), QSize(1300, 877), QSize(1920, 1080)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            QApplication::processEvents();
            QApplication::processEvents();
            if (size.width() == 890)
                saveScreenshot(window.get(), QStringLiteral("four_tabs_%1_890").arg(QLatin1String(language.code)),
                               QStringLiteral("main"));
            const QRect strip(ui->tabbar->mapTo(ui->wgTopBar, QPoint(0, 0)), ui->tabbar->size());
            EXPECT_TRUE(ui->wgTopBar->rect().contains(strip));
            EXPECT_LE(strip.right(), ui->pbTabAdd->mapTo(ui->wgTopBar, QPoint(0, 0)).x());
            // Whichever tab is current, and it can be closed.
            for (const int current : {3, 0}) {
                SCOPED_TRACE(current);
                tabs->setCurrentIndex(current);
                QApplication::processEvents();
                EXPECT_LE(tabs->sizeHint().width(), ui->tabbar->width()) << "the tabs need more than the strip";
                for (QToolButton *arrow : tabs->findChildren<QToolButton *>())
                    EXPECT_FALSE(arrow->isVisible()) << "scroll buttons over four tabs";
                const QFontMetrics metrics = tabs->fontMetrics();
                EXPECT_GE(QFontInfo(tabs->font()).pixelSize(), QFontInfo(playerFont()).pixelSize())
                    << "tab names smaller than the window's text";
                for (int i = 0; i < tabs->count(); ++i) {
                    const QRect tab = tabs->tabRect(i);
                    EXPECT_TRUE(tabs->rect().contains(tab)) << "tab " << i << " cut by the strip";
                    QWidget *close = tabs->tabButton(i, QTabBar::RightSide);
                    const int cross = close && close->isVisible() ? close->width() : 0;
                    EXPECT_GE(tab.width(), metrics.horizontalAdvance(tabs->tabText(i)) + cross) << "tab " << i << " elided";
                    if (i == current) {
                        ASSERT_NE(close, nullptr);
                        EXPECT_TRUE(close->isVisible());
                        EXPECT_GE(close->width(), 16);
                        EXPECT_TRUE(tab.contains(close->geometry())) << "the current tab's cross off its tab";
                    }
                }
            }
            // The bar's other parts keep their size, inside the window.
            for (QWidget *part : std::initializer_list<QWidget *>{ui->pbTabAdd, ui->pbTabSequence, ui->hsAudio,
                                                                 ui->pbAudio, ui->pbConfig, ui->pbHelp,
                                                                 ui->pbMinimize, ui->pbMaximize, ui->pbClose}) {
                SCOPED_TRACE(part->objectName().toStdString());
                EXPECT_TRUE(part->isVisible());
                EXPECT_EQ(part->width(), part->minimumWidth());
                EXPECT_TRUE(window->rect().contains(QRect(part->mapTo(window.get(), QPoint(0, 0)), part->size())));
            }
            EXPECT_GE(ui->labelTopLogo->width(),
                      ui->labelTopLogo->fontMetrics().horizontalAdvance(ui->labelTopLogo->text()));
        }
    }
}

// The timeline's units (10H, 1m, 40s, the hour of a date band) are written
// in the interface language and follow a switch at once; the date under the
// playback buttons is written as the timeline and the tiles write it.
TEST_F(WindowOverPage, TimelineUnitsFollowTheLanguageAndTheDateIsWrittenAsOnTheTimeline)
{
    open();
    const QDateTime at(QDate(2024, 1, 31), QTime(10, 0, 0));
    const auto tick = [&](int level, const QDateTime &t) {
        TIMETABLE_TICK s;
        s.time = t;
        s.level = level;
        s.depth = 1;
        return timeline::tickLabelText(s, nullptr);
    };
    const auto sceneTexts = [&] {
        QStringList texts;
        for (QGraphicsItem *item : ui->timetableView->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                texts << text->text();
        return texts;
    };
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"ko", 1}, {"it", 3}, {"ja", 4}, {"en", 0}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        QCoreApplication::sendPostedEvents();
        const auto unit = [&](const char *source) {
            const QString text = tsText(language.code, "ScaleText", source);
            EXPECT_FALSE(text.isEmpty()) << source;
            return text;
        };
        EXPECT_EQ(tick(3, at).toStdString(), unit("%1H").arg(10).toStdString());
        EXPECT_EQ(tick(4, at.addSecs(60)).toStdString(), unit("%1m").arg(1).toStdString());
        EXPECT_EQ(tick(5, at.addSecs(40)).toStdString(), unit("%1s").arg(40).toStdString());
        EXPECT_EQ(tick(2, at).toStdString(), unit("%1D").arg(31).toStdString());
        EXPECT_EQ(timeline::dateBandText(at.addSecs(-3600), 3, 0, language.setting).toStdString(),
                  (QStringLiteral("2024-01-31, [") + unit("%1H").arg(QStringLiteral("09")) + QLatin1Char(']')).toStdString());
        if (QLatin1String(language.code) != QLatin1String("en")) {
            EXPECT_NE(tick(3, at), QStringLiteral("10H"));
            EXPECT_NE(tick(5, at.addSecs(40)), QStringLiteral("40s"));
        }
        // The scale on the window, drawn again at once.
        const QString hourUnit = unit("%1H").arg(QString());
        bool found = false;
        for (const QString &text : sceneTexts())
            found = found || (text.endsWith(hourUnit) && text.left(text.size() - hourUnit.size()).toInt() > 0);
        EXPECT_TRUE(found) << "no hour label in the language: " << sceneTexts().join(QLatin1Char(' ')).toStdString();
    }

    // The date under the playback buttons: the recording's, written as the
    // timeline writes it.
    for (FakeSite *site : sites)
        site->playTime = {true, 20240131, 100000};
    g_configuration.dateFormat = 0;
    window->slotOneSecTimer();
    EXPECT_EQ(ui->lbDate->text().toStdString(), "2024-01-31");
}

// At the smallest window a 2x2 page's tiles show their pictures' date and
// time whole in every language, the mode text giving way where both do not
// fit (the Italian "RIPRODUZIONE" left the time only).
TEST_F(WindowOverPage, TwoByTwoTilesShowTheirPicturesDateAtTheSmallestWindowInEveryLanguage)
{
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(playerFont());
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{applicationFont};
    g_configuration.showTextDatetime = true;
    g_configuration.showTextMode = true;
    open(3, 4);
    window->setFont(playerFont());
    window->resize(890, 830);
    QApplication::processEvents();
    page->relayoutWidgets(nullptr, QEasingCurve::OutCubic);
    ASSERT_TRUE(tilesSettle());
    for (int channel = 0; channel < 4; ++channel)
        sites[0]->emitSolidPictures(channel, 2, 320, 240, 0x305070ff);
    ASSERT_TRUE(sites[0]->waitIdle());
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"it", 3}, {"en", 0}, {"ko", 1}, {"ja", 4}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        window->applyLanguage(language.setting);
        QCoreApplication::sendPostedEvents();
        for (IDPWidget *tile : tiles)
            tile->setBottomText(OCScreenBottomMenu::Mode, tsText(language.code, "NDWidget", "PLAY"));
        QApplication::processEvents();
        saveScreenshot(window.get(), QStringLiteral("tiles_2x2_%1_890").arg(QLatin1String(language.code)),
                       QStringLiteral("main"));
        for (int i = 0; i < tiles.size(); ++i) {
            SCOPED_TRACE(i);
            auto *bar = dynamic_cast<QWidget *>(tiles[i])->findChild<OCScreenBottomMenu *>();
            ASSERT_NE(bar, nullptr);
            const QString shown = bar->shownDateTime();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")).match(shown).hasMatch())
                << "tile " << tileRect(i).width() << " px wide shows \"" << shown.toStdString() << "\"";
        }
    }
}

// A message the page raises (a refused password, a recording without its
// time table) and still open at a language switch is written again in the
// new language, its engine details kept, as the window's own messages are.
TEST_F(WindowOverPage, PageMessagesStillOpenFollowALanguageSwitch)
{
    open();
    auto *box = window->findChild<OCMsgBox *>();
    ASSERT_NE(box, nullptr);
    const struct {
        int code;
        const char *title;
        const char *text;
    } messages[] = {{6, "File password", "File password not matched."}, {11, "Invalid file", "Invalid file."}};
    for (const auto &message : messages) {
        SCOPED_TRACE(message.title);
        window->applyLanguage(0);
        QCoreApplication::sendPostedEvents();
        box->hide();
        sites[0]->emitStatus(1, message.code, "Ch.1");
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }, 10000));
        EXPECT_EQ(box->messageText(), QLatin1String(message.text) + QStringLiteral("\r\nCh.1"));
        for (const auto &language : {std::make_pair("it", 3), std::make_pair("ja", 4), std::make_pair("en", 0)}) {
            SCOPED_TRACE(language.first);
            window->applyLanguage(language.second);
            QApplication::processEvents(); // the switch reaches windows by posted events
            const QString text = tsText(language.first, "OCDisplayFrame", message.text);
            ASSERT_FALSE(text.isEmpty());
            EXPECT_EQ(box->messageText().toStdString(), (text + QStringLiteral("\r\nCh.1")).toStdString());
            EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("labelTopLogo"))->text().toStdString(),
                      tsText(language.first, "OCDisplayFrame", message.title).toStdString());
            if (QLatin1String(language.first) == QLatin1String("it"))
                saveScreenshot(box, QStringLiteral("page_message_it_%1").arg(message.code), QStringLiteral("main"));
        }
    }
    box->hide();
}

// Paints and restyles of one widget.
class RepaintCount : public QObject
{
public:
    int paints = 0, restyles = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::StyleChange)
            ++restyles;
        return false;
    }
};

// The window refreshes its playback controls every second; over a page
// standing still (paused) nothing changes, so nothing is given its look
// again: a play button restyled repaints the window, on OpenGL tiles every
// tile's frame. Seen failing: the button got its icon and style sheet again
// at every refresh.
TEST_F(WindowOverPage, RefreshingTheControlsOfAStillPageRestylesNothing)
{
    open();
    sites[0]->playMode = PLAY_MODE_PAUSE;
    page->pauseSelected();
    QPushButton *button = ui->pbPBPauseContinue;
    // A refresh shows the pause.
    const auto refreshes = [&] { return sites[0]->callCount("getSpeedIndex"); };
    const int before = refreshes();
    ASSERT_TRUE(waitFor([&] { return refreshes() > before; }));
    QApplication::processEvents();
    ASSERT_EQ(button->toolTip(), QStringLiteral("Play"));
    const QString style = button->styleSheet();
    RepaintCount counter;
    button->installEventFilter(&counter);
    // Three more refreshes (each reads the page's speed from its site).
    const int from = refreshes();
    ASSERT_TRUE(waitFor([&] { return refreshes() >= from + 3; }));
    QApplication::processEvents();
    EXPECT_EQ(counter.restyles, 0);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Play"));
    EXPECT_EQ(button->styleSheet(), style);
    // Played again: the next refresh shows it.
    sites[0]->playMode = PLAY_MODE_FORWARD;
    page->resumeSelected();
    const int resumed = refreshes();
    ASSERT_TRUE(waitFor([&] { return refreshes() > resumed; }));
    QApplication::processEvents();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pause"));
    EXPECT_GT(counter.restyles, 0);
}

} // namespace main_window_page_test
