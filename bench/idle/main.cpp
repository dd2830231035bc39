// What the player costs while it has nothing to show: the real main window
// with a page of N generated channels (default 16) played to the end of its
// recordings, then paused, against the same window with no page open (the
// baseline, measured beside it in the same process). Per phase the process's
// CPU (user and system, all threads) as a share of one core over S seconds,
// and its ratio to the baseline's.
//
//   bench_idle [--channels N] [--seconds S] [--record-seconds R] [--speed-index I] [--folder DIR]
//             [--opengl] [--paused-midway]
//   --opengl: OpenGL tiles (the high-spec setting), also on a software renderer.
//   --paused-midway: instead, the page paused a second into its recordings,
//   every channel holding its next picture (give R well above S).
//   I: the speed the page plays at (8 is x1, up to 14; the player's speed table)
//   DIR: a folder of N recordings of R seconds from 12:00:00 of 2024-01-31,
//   as `recgen folder` writes; otherwise one is generated (640x360, 25 fps).
//
// The folder is listed in the window's drive tree, which watches its parent
// folders: where they change all the time (a shared /tmp) the tree's work
// shows in every phase; give a quiet TMPDIR or --folder then. With
// BENCH_DETAIL set, each phase also prints the busy threads and the paints.
//
// Needs a display of 1920x1080 for a real window: run under
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bench_idle

#include "Configuration.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OPlayer.h"
#include "PlayerStart.h"
#include "ProcessStats.h"
#include "RecGen.h"
#include "TileKind.h"
#include "WindowDriving.h"
#include "SpeedTable.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace {

using benchstats::loadAverage;
using benchwindow::currentPage;
using benchwindow::doubleClick;
using benchwindow::runEvents;

// Asked every 20 ms: the waits fall inside the measured phases.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    return benchwindow::waitUntil(done, ms, 20);
}

bool listFolder(OPlayer *window, const QString &folder, int rows)
{
    return benchwindow::listFolder(window, folder, rows, 20);
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Paints by kind of widget, while counting.
class PaintCount : public QObject
{
public:
    QMap<QByteArray, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched->metaObject()->className()];
        return false;
    }
};

// CPU ticks (user and system) of each thread of the process, by id.
QMap<QString, QPair<QString, long>> threadTicks()
{
    QMap<QString, QPair<QString, long>> ticks;
    for (const QString &id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(id));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // After the name: state is field 3, utime 14 and stime 15 of stat.
        if (open < 0 || close < 0 || fields.size() < 13)
            continue;
        // The window's own thread is the process's first.
        const bool main = id.toLongLong() == QCoreApplication::applicationPid();
        ticks.insert(id, {main ? QStringLiteral("window") : QString::fromLatin1(line.mid(open + 1, close - open - 1)),
                          fields[11].toLong() + fields[12].toLong()});
    }
    return ticks;
}

// The process's CPU over `seconds` of the window's own event loop, in
// percent of one core. With BENCH_DETAIL set in the environment, the
// threads that took more than 0.2 % of a core, by name, and the paints.
double cpuPercent(int seconds, const char *phase)
{
    const bool byThread = qEnvironmentVariableIsSet("BENCH_DETAIL");
    const auto threads0 = byThread ? threadTicks() : QMap<QString, QPair<QString, long>>();
    if (byThread) {
        std::printf("  %s: %d s from now (process %lld)\n", phase, seconds,
                    static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    }
    PaintCount paints;
    if (byThread)
        qApp->installEventFilter(&paints);
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    qApp->removeEventFilter(&paints);
    const double percent = 100.0 * (processCpuSeconds() - cpu0) / elapsed;
    if (byThread) {
        const double hz = double(sysconf(_SC_CLK_TCK));
        QMap<QString, double> byName;
        const auto threads1 = threadTicks();
        for (auto it = threads1.cbegin(); it != threads1.cend(); ++it)
            byName[it->first] += (it->second - threads0.value(it.key()).second) / hz;
        std::printf("  %s:", phase);
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            if (100.0 * it.value() / elapsed >= 0.2)
                std::printf(" %s %.1f%%", qPrintable(it.key()), 100.0 * it.value() / elapsed);
        std::printf("\n    paints a second:");
        for (auto it = paints.paints.cbegin(); it != paints.paints.cend(); ++it)
            std::printf(" %s %.1f", it.key().constData(), it.value() / elapsed);
        std::printf("\n");
    }
    return percent;
}

// Tiles whose picture is of `second` or later.
int tilesAt(OCDisplayFrame *page, const QDateTime &second)
{
    int n = 0;
    for (IDPWidget *tile : page ? page->widgets() : QList<IDPWidget *>()) {
        const auto *nd = dynamic_cast<NDWidget *>(tile);
        QDateTime at;
        if (nd && !nd->paintsBlank() && tile->getFrameDateTime(at, 0) && at >= second)
            ++n;
    }
    return n;
}

bool generate(int channels, int recordSeconds, const QString &folder)
{
    recgen::FolderSpec spec;
    spec.channels = channels;
    spec.base.video.width = 640;
    spec.base.video.height = 360;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = recordSeconds * 1000;
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, spec, manifest, &error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    prepareApplicationAttributes();
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    int channels = 16, seconds = 5, recordSeconds = 6, speedIndex = SPEED_INDEX_NORMAL;
    QString folder;
    const QStringList args = app.arguments();
    bool openGL = false;
    bool pausedMidway = false;
    for (int i = 1; i < args.size(); i += 2) {
        if (args[i] == QLatin1String("--opengl")) {
            openGL = true;
            --i;
            continue;
        }
        if (args[i] == QLatin1String("--paused-midway")) {
            pausedMidway = true;
            --i;
            continue;
        }
        if (i + 1 >= args.size())
            break;
        if (args[i] == QLatin1String("--channels"))
            channels = std::clamp(args[i + 1].toInt(), 1, 64);
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--record-seconds"))
            recordSeconds = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--speed-index"))
            speedIndex = std::clamp(args[i + 1].toInt(), SPEED_INDEX_NORMAL, SPEED_INDEX_LAST);
        else if (args[i] == QLatin1String("--folder"))
            folder = QDir(args[i + 1]).absolutePath();
    }
    QTemporaryDir temp;
    if (folder.isEmpty()) {
        folder = temp.path() + QStringLiteral("/rec");
        std::printf("generating %d channels of 640x360, %d s...\n", channels, recordSeconds);
        std::fflush(stdout);
        if (!generate(channels, recordSeconds, folder))
            return 1;
    }
    StartedPlayer player = startPlayer(QStringLiteral(OPLAYER_APP_DIR), false);
    if (!player.window) {
        std::fprintf(stderr, "start-up refused (%d)\n", player.exitCode);
        return 1;
    }
    OPlayer *window = player.window.get();
    if (openGL) {
        g_configuration.specHigh = true;
        tilekind::setSoftwareStandIn(false);
    }
    waitUntil([&] { return window->isVisible(); }, 10000);
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Ui_OPlayer *ui = window->form();
    if (!listFolder(window, folder, channels)) {
        std::fprintf(stderr, "%s: the list did not show %d recordings\n", qPrintable(folder), channels);
        return 1;
    }
    QTest::mouseClick(ui->pbFileMultiChannel, Qt::LeftButton);
    QTreeWidgetItem *row = ui->trFileList->topLevelItem(0);
    ui->trFileList->scrollToItem(row);
    ui->trFileList->setCurrentItem(row);
    runEvents(1000);
    std::printf("main window %dx%d, %s tiles, %d cores, load %s\n", window->width(), window->height(),
                tilekind::pageTileType(g_configuration.specHigh) == IDPWidget::OPGL_WIDGET ? "OpenGL" : "painter",
                QThread::idealThreadCount(), qPrintable(loadAverage()));

    // The baseline: the window with its list, no page open.
    const double baseline = cpuPercent(seconds, "no page");

    doubleClick(ui->trFileList->viewport(), ui->trFileList->visualItemRect(row).center());
    if (speedIndex != SPEED_INDEX_NORMAL) {
        waitUntil([&] { return currentPage(window) && currentPage(window)->widgets().size() == channels; }, 60000);
        OCDisplayFrame *page = currentPage(window);
        page->selectWidget(page->widgets().value(0));
        page->setSelectedPlaySpeed(speedIndex, false);
    }
    if (pausedMidway) {
        const QDateTime second(QDate(2024, 1, 31), QTime(12, 0, 1));
        if (!waitUntil([&] { return tilesAt(currentPage(window), second) == channels; }, 60000)) {
            std::fprintf(stderr, "the page did not play (%d of %d tiles at 12:00:01)\n",
                         tilesAt(currentPage(window), second), channels);
            return 1;
        }
        OCDisplayFrame *page = currentPage(window);
        page->selectWidget(page->widgets().value(0));
        page->pauseSelected();
        runEvents(1000);
        const double midway = cpuPercent(seconds, "paused midway");
        std::printf("%d tiles, %d s, CPU of one core: no page (baseline) %.1f%%; paused midway %.1f%% (ratio %.2f); "
                    "load %s\n",
                    channels, seconds, baseline, midway, midway / std::max(baseline, 0.1), qPrintable(loadAverage()));
        std::fflush(stdout);
        page->closeAllWidgets();
        waitUntil([&] { return !page->isClosing(); }, 10000);
        player.window.reset();
        return 0;
    }
    // Played to the end: every tile on a picture of the recording's last second.
    const QDateTime last(QDate(2024, 1, 31), QTime(12, 0, 0).addSecs(recordSeconds - 1));
    if (!waitUntil([&] { return tilesAt(currentPage(window), last) == channels; }, 60000 + recordSeconds * 4000)) {
        std::fprintf(stderr, "the page did not play to the end (%d of %d tiles there)\n",
                     tilesAt(currentPage(window), last), channels);
        return 1;
    }
    // What the end of data changes settles first: the tiles say "No Data"
    // after 3 s of render ticks without a picture.
    const QString noData = QCoreApplication::translate("NDWidget", "No Data");
    waitUntil([&] {
        for (IDPWidget *tile : currentPage(window)->widgets())
            if (tile->getBottomText(OCScreenBottomMenu::Mode) != noData)
                return false;
        return true;
    }, 30000);
    runEvents(1000);
    const double ended = cpuPercent(seconds, "played to the end");

    OCDisplayFrame *page = currentPage(window);
    page->selectWidget(page->widgets().value(0));
    page->pauseSelected();
    runEvents(1000);
    const double paused = cpuPercent(seconds, "paused");

    std::printf("%d tiles, %d s each, CPU of one core: no page (baseline) %.1f%%; played to the end %.1f%% "
                "(ratio %.2f); paused there %.1f%% (ratio %.2f); load %s\n",
                channels, seconds, baseline, ended, ended / std::max(baseline, 0.1), paused,
                paused / std::max(baseline, 0.1), qPrintable(loadAverage()));
    std::fflush(stdout);
    page->closeAllWidgets();
    waitUntil([&] { return !page->isClosing(); }, 10000);
    player.window.reset();
    return 0;
}
