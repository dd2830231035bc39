// The smallest window (890x830) in Japanese and in Italian with the Blue-Sky
// skin, as a user meets it: the timeline's bars of a recording that starts
// inside a minute, a protected recording opened with a wrong password, the
// playback bar while playing and a message box over the page, and Enter in
// the settings dialog. Every step leaves a screenshot.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>

#include "Configuration.h"
#include "IDPWidget.h"
#include "OCDisplayFrame.h"
#include "OCMsgBox.h"
#include "OCScreenBottomMenu.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PlayerRun.h"
#include "ScaleText.h"

namespace small_window_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDate kDay(2024, 1, 31);
constexpr int kBlueSky = 1;

struct Language {
    const char *code;
    int setting;
};
void PrintTo(const Language &language, std::ostream *out) { *out << language.code; }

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

// What a control shows on its ground: the ground is the most frequent
// colour of `rect`; the ink the colour that stands out most from it among
// those of two pixels or more (one stray pixel is not its ink; a small
// text's smoothed strokes reach their full ink in a few pixels only).
struct Ink {
    QColor ground, ink;
    double ratio = 1;
};
Ink inkOf(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    Ink seen;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            seen.ground = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(QColor(it.key()), seen.ground);
        if (it.value() >= 2 && ratio > seen.ratio) {
            seen.ratio = ratio;
            seen.ink = QColor(it.key());
        }
    }
    return seen;
}

QString describe(const Ink &seen)
{
    return QStringLiteral("%1 on %2 (%3:1)")
        .arg(seen.ink.isValid() ? seen.ink.name() : QStringLiteral("nothing"), seen.ground.name())
        .arg(seen.ratio, 0, 'f', 2);
}

class SmallWindow : public PlayerRun, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
        g_configuration.skin = kBlueSky;
        g_configuration.language = GetParam().setting;
        ASSERT_TRUE(g_configuration.save());
    }

    // Starts the player in the chosen language and skin at 890x830, the
    // bottom bar shown.
    void startSmall(const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(start(name + QLatin1Char('_') + QLatin1String(GetParam().code)));
        ASSERT_EQ(g_configuration.language, GetParam().setting);
        ASSERT_EQ(g_configuration.skin, kBlueSky);
        window()->resize(890, 830);
        ASSERT_TRUE(waitFor([&] { return window()->size() == QSize(890, 830); }, 10000)) << window()->width();
        if (!window()->slotBottomBarVisible())
            QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
        ASSERT_TRUE(waitFor(
            [&] { return ui()->wgBottomBar->y() == window()->height() - ui()->wgBottomBar->height(); }, 10000));
        // The window's texts are in the chosen language.
        const QString expected = translationOf(QLatin1String(GetParam().code), QStringLiteral("File Drive List"));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(ui()->lbFileDrive->text(), expected);
    }

    // One channel's files in `name`, each from its start for its seconds;
    // no tables: the player builds them.
    GeneratedFolder makeRecordings(const QString &name, const QList<QPair<QTime, int>> &files,
                                   const QByteArray &password = QByteArray())
    {
        GeneratedFolder out;
        out.path = m_work.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(out.path));
        for (const auto &file : files) {
            recgen::FileSpec spec;
            spec.channel = 0;
            spec.startDate = kDay;
            spec.startTime = file.first;
            spec.video.width = 320;
            spec.video.height = 240;
            spec.video.fps = 10;
            spec.video.gop = 10;
            spec.durationMs = file.second * 1000;
            spec.password = password;
            const QString path = out.path + QStringLiteral("/CH01_%1_%2.ssf")
                                                .arg(kDay.toString(QStringLiteral("yyyyMMdd")),
                                                     file.first.toString(QStringLiteral("hhmmss")));
            QString error;
            EXPECT_TRUE(recgen::writeRecording(path, spec, out.manifest, &error)) << error.toStdString();
        }
        return out;
    }

    // The screen as the user sees it: the window and whatever sits on it.
    QImage screen(const QString &step)
    {
        QApplication::processEvents();
        QScreen *shown = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
        const QImage shot = shown->grabWindow(0).toImage();
        const QString folder = testsupport::binaryDir() + QStringLiteral("/screenshots/acceptance/");
        QDir().mkpath(folder);
        shot.save(folder + m_run + QLatin1Char('_') + step + QStringLiteral(".png"));
        return shot;
    }

    QRect onScreen(QWidget *w) const { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    void waitForTheScale()
    {
        OCTimeTableGraphicsView *view = ui()->timetableView;
        waitFor([&] {
            const auto running = [](QAbstractAnimation *a) { return a && a->state() == QAbstractAnimation::Running; };
            return !running(view->groupA()) && !running(view->groupB());
        }, 10000);
        QApplication::processEvents();
    }

    static QDateTime timeOf(const recgen::UnitInfo &unit)
    {
        return QDateTime(QDate(unit.date / 10000, unit.date / 100 % 100, unit.date % 100),
                         QTime(unit.time / 10000, unit.time / 100 % 100, unit.time % 100));
    }
};

} // namespace

// (a) Every bar begins and ends at the data, at several zooms: the scale's
// column of the first and of the last picture's second against the bar's
// first and last painted pixel.
TEST_P(SmallWindow, TheBarsOfARecordingThatStartsInsideAMinuteBeginAndEndAtTheData)
{
    const GeneratedFolder folder =
        makeRecordings(QStringLiteral("rec"), {{QTime(10, 0, 20), 25}, {QTime(10, 1, 45), 45}});
    ASSERT_EQ(folder.manifest.files.size(), 2);
    // Each run's first picture, and where its last picture's time ends
    // (ten pictures a second: the last at :44.9 ends at :45).
    QVector<QPair<QDateTime, QDateTime>> runs(2);
    for (const recgen::UnitInfo &unit : folder.manifest.units) {
        if (!unit.video)
            continue;
        auto &run = runs[unit.fileIndex];
        const QDateTime t = timeOf(unit).addMSecs(unit.millisecond);
        if (!run.first.isValid() || t < run.first)
            run.first = t;
        if (!run.second.isValid() || t.addMSecs(100) > run.second)
            run.second = t.addMSecs(100);
    }
    ASSERT_EQ(runs[0].first, QDateTime(kDay, QTime(10, 0, 20)));
    ASSERT_EQ(runs[0].second, QDateTime(kDay, QTime(10, 0, 45)));
    ASSERT_EQ(runs[1].first, QDateTime(kDay, QTime(10, 1, 45)));
    ASSERT_EQ(runs[1].second, QDateTime(kDay, QTime(10, 2, 30)));

    ASSERT_NO_FATAL_FAILURE(startSmall(QStringLiteral("small_bars")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 2 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.front().path, false));
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    if (!page()->isSelectedSitePaused())
        QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    OCTimeTableGraphicsView *view = ui()->timetableView;
    QDateTime spanStart, spanEnd;
    ASSERT_TRUE(waitFor([&] { return view->recordSpan(spanStart, spanEnd) && spanEnd >= runs[1].second; }, 15000))
        << spanStart.toString(Qt::ISODate).toStdString() << " - " << spanEnd.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(spanStart, runs[0].first) << spanStart.toString(Qt::ISODate).toStdString();
    screenshot(QStringLiteral("01_opened"));

    // The ends to check: each run's start (a left end) and end (a right end).
    struct End {
        QDateTime t;
        bool left;
        const char *name;
    };
    const End ends[] = {{runs[0].first, true, "first run's start"},
                        {runs[0].second, false, "first run's end"},
                        {runs[1].first, true, "second run's start"},
                        {runs[1].second, false, "second run's end"}};

    // As opened, then fully out and in by two at a time to the widest
    // scale, where a second is some 20 px.
    int zoomStep = 0, measured = 0;
    double widest = 0;
    while (true) {
        waitForTheScale();
        const QList<TIMETABLE_RECORD *> &records = view->records(false);
        ASSERT_FALSE(records.isEmpty());
        const int barY = view->mapFromScene(QPointF(0, records.first()->bar.center().y())).y();
        // Scene pixels per second here.
        QDateTime rangeStart, rangeEnd;
        view->range(rangeStart, rangeEnd);
        const double perSecond =
            view->scene()->sceneRect().width() / double(std::max<qint64>(1, rangeStart.secsTo(rangeEnd)));
        widest = std::max(widest, perSecond);
        std::printf("%s zoom %d: %.3f px a second\n", GetParam().code, zoomStep, perSecond);
        for (const End &end : ends) {
            SCOPED_TRACE(QStringLiteral("zoom %1 (%2 px a second): %3 %4")
                             .arg(zoomStep)
                             .arg(perSecond, 0, 'f', 3)
                             .arg(QLatin1String(end.name), end.t.toString(Qt::ISODate))
                             .toStdString());
            view->scrollToTime(end.t, end.left);
            waitForTheScale();
            QPoint at(0, 0);
            ASSERT_TRUE(view->timeToX(end.t, at));
            ASSERT_TRUE(view->viewport()->rect().contains(QPoint(at.x(), barY))) << at.x();
            const QImage shot = view->viewport()->grab().toImage();
            // The bar's colour: inside the run, one second in from this end
            // where a second has room, else at the end's own column.
            QPoint inside(0, 0);
            view->timeToX(end.t.addSecs(end.left ? 1 : -1), inside);
            const int sampleX = std::abs(inside.x() - at.x()) >= 2 ? inside.x() : at.x();
            const QColor bar = shot.pixelColor(sampleX, barY);
            const auto isBar = [&](int x) {
                if (x < 0 || x >= shot.width())
                    return false;
                const QColor c = shot.pixelColor(x, barY);
                return std::abs(c.red() - bar.red()) <= 24 && std::abs(c.green() - bar.green()) <= 24
                       && std::abs(c.blue() - bar.blue()) <= 24;
            };
            ASSERT_TRUE(isBar(sampleX));
            // From inside the run out to its painted end.
            int x = sampleX;
            const int step = end.left ? -1 : 1;
            while (isBar(x + step))
                x += step;
            // The hole between the runs holds no bar at this zoom unless it is
            // under 3 px wide (the two ends' outlines may meet there).
            const bool holeShows = runs[0].second.secsTo(runs[1].first) * perSecond >= 3;
            const bool atHole = end.t == runs[0].second || end.t == runs[1].first;
            if (!atHole || holeShows) {
                EXPECT_LE(std::abs(x - at.x()), 1)
                    << "the bar's " << (end.left ? "first" : "last") << " painted pixel is at " << x
                    << ", the scale puts the data's " << (end.left ? "start" : "end") << " at " << at.x();
                ++measured;
            }
            if (end.left == false && end.t == runs[1].second)
                screenshot(QStringLiteral("02_zoom_%1").arg(zoomStep));
        }
        const double before = view->scene()->sceneRect().width();
        if (zoomStep == 0) {
            view->zoomAt(0, QPoint(view->viewport()->width() / 2, barY), true);
        } else {
            QPoint centre(0, 0);
            view->timeToX(runs[0].second, centre);
            view->zoomAt(2, QPoint(centre.x(), barY), false);
        }
        waitForTheScale();
        ++zoomStep;
        if (zoomStep > 1 && view->scene()->sceneRect().width() <= before)
            break;
        ASSERT_LT(zoomStep, 20);
    }
    std::printf("%s: %d bar ends measured over %d zoom steps, up to %.2f px a second\n", GetParam().code, measured,
                zoomStep, widest);
    EXPECT_GE(widest, 8.0) << "the scale did not zoom in far";
    EXPECT_GE(measured, 4 * 4) << "too few zoom levels measured";
}

// (b) A protected recording opened with a wrong password: the message says
// so, and the date and time under the playback buttons, on the timeline's
// cursor and on the empty tile are the recording's or none, never today.
TEST_P(SmallWindow, AWrongPasswordShowsNoTimeOfTheComputersClock)
{
    const GeneratedFolder folder =
        makeRecordings(QStringLiteral("locked"), {{QTime(10, 0, 0), 20}}, QByteArray("s3cret"));
    ASSERT_NO_FATAL_FAILURE(startSmall(QStringLiteral("small_password")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    // The password as a user gives it: the lock button, then typed.
    if (!ui()->pbSSFPassword->isChecked())
        QTest::mouseClick(ui()->pbSSFPassword, Qt::LeftButton);
    ASSERT_TRUE(ui()->pbSSFPassword->isChecked());
    ASSERT_TRUE(ui()->leSSFPassword->isEnabled());
    ui()->leSSFPassword->setFocus();
    QTest::keyClicks(ui()->leSSFPassword, QStringLiteral("wrong"));
    ASSERT_EQ(ui()->leSSFPassword->text(), QStringLiteral("wrong"));
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.front().path, false));
    auto *message = window()->findChild<QLabel *>(QStringLiteral("lbMsg"));
    ASSERT_NE(message, nullptr);
    const QString mismatch = translationOf(QLatin1String(GetParam().code), QStringLiteral("File password not matched."));
    EXPECT_TRUE(waitFor([&] {
        return message->text().contains(QStringLiteral("File password not matched."))
               || (!mismatch.isEmpty() && message->text().contains(mismatch));
    }, 10000)) << message->text().toStdString();
    EXPECT_FALSE(mismatch.isEmpty()) << "the mismatch has no translation";
    EXPECT_TRUE(mismatch.isEmpty() || message->text().contains(mismatch))
        << "not in the chosen language: " << message->text().toStdString();
    // Two of the window's ticks, as the time under the buttons is written.
    for (int i = 0; i < 2; ++i)
        window()->slotOneSecTimer();
    QTest::qWait(1200);
    QApplication::processEvents();

    // Today as the window would write it, and in the usual forms.
    const QDate today = QDate::currentDate();
    QStringList todays = {today.toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy/MM/dd")),
                          today.toString(QStringLiteral("dd/MM/yyyy")), today.toString(QStringLiteral("MM/dd/yyyy")),
                          today.toString(QStringLiteral("dd-MM-yyyy")), today.toString(QStringLiteral("dd.MM.yyyy"))};
    const QString written = timeline::cursorTimeText(QDateTime::currentDateTime(), g_configuration.dateFormat,
                                                     g_configuration.language)
                                .section(QStringLiteral("\r\n"), 0, 0);
    if (!written.isEmpty())
        todays << written;
    const auto showsToday = [&](const QString &text) {
        for (const QString &t : todays)
            if (text.contains(t))
                return true;
        return false;
    };
    const QString dateUnderButtons = ui()->lbDate->text() + QLatin1Char(' ') + ui()->lbTime->text();
    const QString cursor = ui()->wgTimeTable->timeLabel()->text();
    EXPECT_FALSE(showsToday(dateUnderButtons)) << dateUnderButtons.toStdString();
    EXPECT_FALSE(showsToday(cursor)) << cursor.toStdString();
    const QList<OCScreenBottomMenu *> bars = page()->findChildren<OCScreenBottomMenu *>();
    EXPECT_FALSE(bars.isEmpty()) << "no tile";
    for (OCScreenBottomMenu *bar : bars)
        EXPECT_FALSE(showsToday(bar->getText(OCScreenBottomMenu::DateTime)))
            << bar->getText(OCScreenBottomMenu::DateTime).toStdString();
    // Where there is a time, it is the recording's.
    const QDateTime play = ui()->wgTimeTable->playTime();
    if (play.isValid()) {
        EXPECT_EQ(play.date(), kDay) << play.toString(Qt::ISODate).toStdString();
    }
    if (!ui()->lbTime->text().isEmpty()) {
        EXPECT_TRUE(ui()->lbTime->text().startsWith(QStringLiteral("10:00"))) << ui()->lbTime->text().toStdString();
    }
    std::printf("%s: under the buttons \"%s\", cursor \"%s\", tile \"%s\", message \"%s\"\n", GetParam().code,
                qPrintable(dateUnderButtons), qPrintable(QString(cursor).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))),
                bars.isEmpty() ? "" : qPrintable(bars.first()->getText(OCScreenBottomMenu::DateTime)),
                qPrintable(message->text()));
    screenshot(QStringLiteral("01_wrong_password"));
    screen(QStringLiteral("02_wrong_password_screen"));
}

// (c) Blue-Sky while playing: the playback bar's symbols stand out from
// their ground by 3:1 and the speed "x1" by 4.5:1; a message box over the
// page (a folder with a recording that cannot be played) has an edge that
// reads against the page.
TEST_P(SmallWindow, TheBlueSkyPlaybackBarAndAMessageBoxOverThePageRead)
{
    GeneratedFolder folder = makeRecordings(QStringLiteral("rec"), {{QTime(10, 0, 0), 60}});
    ASSERT_NO_FATAL_FAILURE(startSmall(QStringLiteral("small_bluesky")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 1 && listingDone(); }, 30000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files.front().path, false));
    ASSERT_TRUE(waitFor([&] { return pictureTime().isValid(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return ui()->labelSpeed->text() == QStringLiteral("x1") && ui()->pbPBFW->isEnabled(); },
                        15000))
        << ui()->labelSpeed->text().toStdString();
    const QDateTime playing = pictureTime();
    ASSERT_TRUE(waitFor([&] { return pictureTime() >= playing.addSecs(2); }, 15000));
    ASSERT_FALSE(page()->isSelectedSitePaused());
    const QImage shot = screen(QStringLiteral("01_playing"));
    screenshot(QStringLiteral("01_playing_window"));
    for (QPushButton *button : {ui()->pbPBFirst, ui()->pbPBLast, ui()->pbPBRW, ui()->pbPBBackFrame,
                                ui()->pbPBPauseContinue, ui()->pbPBForwordFrame, ui()->pbPBFW}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->isEnabled());
        const Ink seen = inkOf(shot, onScreen(button));
        EXPECT_GE(seen.ratio, 3.0) << describe(seen).toStdString();
        std::printf("%s %s: %s\n", GetParam().code, qPrintable(button->objectName()), qPrintable(describe(seen)));
    }
    EXPECT_EQ(ui()->labelSpeed->text(), QStringLiteral("x1"));
    const Ink speed = inkOf(shot, onScreen(ui()->labelSpeed));
    EXPECT_GE(speed.ratio, 4.5) << "x1: " << describe(speed).toStdString();
    EXPECT_TRUE(ui()->labelSpeed->isEnabled());
    EXPECT_GE(contrast(ui()->labelSpeed->palette().color(QPalette::WindowText), speed.ground), 4.5)
        << "the label's colour " << ui()->labelSpeed->palette().color(QPalette::WindowText).name().toStdString();
    std::printf("%s x1: %s (enabled %d, text colour %s, font %s)\n", GetParam().code, qPrintable(describe(speed)),
                int(ui()->labelSpeed->isEnabled()),
                qPrintable(ui()->labelSpeed->palette().color(QPalette::WindowText).name()),
                qPrintable(ui()->labelSpeed->font().toString()));

    // A recording that cannot be played beside the good one: listing the
    // folder again raises the message box over the page.
    {
        QFile empty(folder.path + QStringLiteral("/CH02_20240131_100000.ssf"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    OCMsgBox *box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (OCMsgBox *b : window()->findChildren<OCMsgBox *>())
            if (b->isVisible())
                box = b;
        return box != nullptr;
    }, 30000));
    ASSERT_TRUE(waitFor([&] { return listingDone(); }, 30000));
    QApplication::processEvents();
    QTest::qWait(200);  // the window manager-less server maps the box at once; let it paint
    const QImage over = screen(QStringLiteral("02_message_box_over_the_page"));
    dialogtest::saveScreenshot(box, m_run + QStringLiteral("_03_message_box"), QStringLiteral("acceptance"));
    const QRect boxRect = onScreen(box);
    ASSERT_TRUE(over.rect().contains(boxRect)) << "the box is off the screen";
    // The page's ground just outside the box, and the box's outermost ring.
    QHash<QRgb, int> outside;
    for (int x = boxRect.left(); x <= boxRect.right(); ++x)
        for (int y : {boxRect.top() - 3, boxRect.bottom() + 3})
            ++outside[over.pixel(x, y) | 0xff000000u];
    for (int y = boxRect.top(); y <= boxRect.bottom(); ++y)
        for (int x : {boxRect.left() - 3, boxRect.right() + 3})
            ++outside[over.pixel(x, y) | 0xff000000u];
    QRgb pageGround = 0;
    int most = -1;
    for (auto it = outside.cbegin(); it != outside.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            pageGround = it.key();
        }
    double weakest = 21;
    for (int x = boxRect.left() + 2; x < boxRect.right() - 1; x += 2) {
        weakest = std::min(weakest, contrast(over.pixelColor(x, boxRect.top()), QColor(pageGround)));
        weakest = std::min(weakest, contrast(over.pixelColor(x, boxRect.bottom()), QColor(pageGround)));
    }
    for (int y = boxRect.top() + 2; y < boxRect.bottom() - 1; y += 2) {
        weakest = std::min(weakest, contrast(over.pixelColor(boxRect.left(), y), QColor(pageGround)));
        weakest = std::min(weakest, contrast(over.pixelColor(boxRect.right(), y), QColor(pageGround)));
    }
    EXPECT_GE(weakest, 3.0) << "the box's edge against the page's " << QColor(pageGround).name().toStdString();
    std::printf("%s message box edge: weakest %.2f:1 against %s; text \"%s\"\n", GetParam().code, weakest,
                qPrintable(QColor(pageGround).name()), qPrintable(box->messageText()));
    // Its OK closes it.
    auto *ok = box->findChild<QPushButton *>(QStringLiteral("pbOk"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !box->isVisible(); }, 5000));
}

// (d) Enter in the settings dialog confirms it, whichever tab shows (the
// Application tab holds the masking tool): the dialog closes accepted and
// no masking dialog opens.
TEST_P(SmallWindow, EnterInTheSettingsConfirmsThem)
{
    ASSERT_NO_FATAL_FAILURE(startSmall(QStringLiteral("small_settings")));
    // Nothing open: the timeline's cursor has no time to show, and shows
    // no bubble (it read "0-00-00 -1:-1:-1").
    window()->slotOneSecTimer();
    QApplication::processEvents();
    EXPECT_FALSE(ui()->wgTimeTable->timeLabel()->isVisible()) << ui()->wgTimeTable->timeLabel()->text().toStdString();
    screenshot(QStringLiteral("00_window"));
    QTabWidget *tabsSeen = nullptr;
    int tabCount = 0;
    for (int tab = 0;; ++tab) {
        SCOPED_TRACE(tab);
        int result = -1;
        bool maskingOpened = false, handled = false;
        QString shown;
        dialogtest::whenTopLevelShows(
            "OCDlgConfig",
            [&](QWidget *widget) {
                if (handled)
                    return true;
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (!dialog || !QTest::qWaitForWindowExposed(dialog, 0))
                    return false;
                handled = true;
                auto *tabs = dialog->findChild<QTabWidget *>();
                tabsSeen = tabs;
                if (tabs) {
                    tabCount = tabs->count();
                    // The tab as a user picks it: a click on its name.
                    if (tab < tabs->count())
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
                    shown = tabs->tabText(tabs->currentIndex());
                }
                QApplication::processEvents();
                dialogtest::saveScreenshot(dialog, m_run + QStringLiteral("_%1_settings_tab").arg(tab, 2, 10, QLatin1Char('0')),
                                           QStringLiteral("acceptance"));
                QObject::connect(dialog, &QDialog::finished, [&](int r) { result = r; });
                // Enter where the focus is, as the keyboard sends it.
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == dialog ? focus : dialog, Qt::Key_Return);
                // A masking dialog Enter opened ran modally inside that key
                // press (the watcher below closed it). Settings Enter left
                // open are closed, so that the test ends.
                if (dialog->isVisible())
                    dialog->reject();
                return true;
            },
            [&] {
                // A second watcher closes a masking dialog that Enter opened.
                QTimer watch;
                watch.setInterval(20);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->isVisible() && w->inherits("OCDlgCaptureMasking")) {
                            maskingOpened = true;
                            screen(QStringLiteral("%1_masking_opened").arg(tab, 2, 10, QLatin1Char('0')));
                            if (auto *d = qobject_cast<QDialog *>(w))
                                d->reject();
                        }
                });
                watch.start();
                QTest::mouseClick(ui()->pbConfig, Qt::LeftButton);
            });
        EXPECT_TRUE(handled) << "the settings did not show";
        EXPECT_FALSE(maskingOpened) << "Enter on the tab \"" << shown.toStdString() << "\" opened the masking tool";
        EXPECT_EQ(result, int(QDialog::Accepted)) << "Enter on the tab \"" << shown.toStdString() << "\"";
        std::printf("%s settings tab %d \"%s\": %s\n", GetParam().code, tab, qPrintable(shown),
                    result == QDialog::Accepted ? "accepted" : result == QDialog::Rejected ? "rejected" : "open");
        if (!tabsSeen || tab + 1 >= tabCount)
            break;
    }
    EXPECT_GE(tabCount, 2);
    screenshot(QStringLiteral("99_after_settings"));
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndItalian, SmallWindow,
                         ::testing::Values(Language{"ja", 4}, Language{"it", 3}),
                         [](const auto &info) { return std::string(info.param.code); });

} // namespace small_window_acceptance_test
