// The open as a user meets it, in the real main window: the player started
// through its own start-up with a fresh home (a new user's settings), the
// folder double-clicked in the drive tree, "Multi" chosen and the first row
// double-clicked. Per round: the time from the double-click to every tile's
// first picture, the longest stall of the window's event loop (a 10 ms
// timer's lateness) while opening, while playing a few seconds and while
// closing every tile; the median of the rounds last.
//
//   bench_window --folder DIR [--folder DIR ...] [--rounds N] [--play-seconds S] [--shots DIR]
//   DIR: a folder of recordings with their time tables (`recgen folder`), one
//   recording per channel; every channel opens in one page.
//
// Needs a display of 1920x1080 for a real window: run under
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bench_window ...

#include "FileListRows.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OPlayer.h"
#include "PlayerStart.h"
#include "ProcessStats.h"
#include "StallWatch.h"
#include "WindowDriving.h"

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
#include <QThread>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchstats::loadAverage;
using benchstats::residentKiB;
using benchstats::StallWatch;
using benchwindow::currentPage;
using benchwindow::doubleClick;
using benchwindow::runEvents;

// Asked every millisecond: the times measured are the waits'.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    return benchwindow::waitUntil(done, ms, 1);
}

bool listFolder(OPlayer *window, const QString &folder, int rows)
{
    return benchwindow::listFolder(window, folder, rows, 1);
}

int picturedTiles(OCDisplayFrame *page)
{
    if (!page)
        return 0;
    int n = 0;
    for (IDPWidget *tile : page->widgets()) {
        // What the tile paints: a picture of the recording, not its blank.
        const auto *nd = dynamic_cast<NDWidget *>(tile);
        if (nd && !nd->paintsBlank() && !nd->picture(0).isNull())
            ++n;
    }
    return n;
}

// Resident memory once the window was up, before the first open.
long g_startKiB = 0;

struct Round {
    qint64 firstPicturesMs = -1;
    double openStall = 0, playStall = 0, closeStall = 0;
    qint64 closeMs = -1;
};

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runFolder(OPlayer *window, const QString &folder, int rounds, int playSeconds, const QString &shots)
{
    const int channels = QDir(folder).entryList({QStringLiteral("*.ssf")}, QDir::Files).size();
    Ui_OPlayer *ui = window->form();
    if (!listFolder(window, folder, channels)) {
        std::printf("%s: the list did not show %d recordings\n", qPrintable(folder), channels);
        return;
    }
    std::printf("%s: %d channels, load %s\n", qPrintable(QDir(folder).dirName()), channels, qPrintable(loadAverage()));
    QVector<Round> done;
    StallWatch stalls;
    for (int r = 0; r < rounds; ++r) {
        QTest::mouseClick(ui->pbFileMultiChannel, Qt::LeftButton);
        QTreeWidgetItem *row = ui->trFileList->topLevelItem(0);
        ui->trFileList->scrollToItem(row);
        ui->trFileList->setCurrentItem(row);
        const QRect rect = ui->trFileList->visualItemRect(row);
        runEvents(300);
        Round round;
        stalls.take();
        QElapsedTimer opening;
        opening.start();
        doubleClick(ui->trFileList->viewport(), rect.center());
        const bool all = waitUntil([&] { return picturedTiles(currentPage(window)) == channels; }, 20000);
        round.firstPicturesMs = all ? opening.elapsed() : -1;
        round.openStall = stalls.take();
        const int pictured = picturedTiles(currentPage(window));
        if (!shots.isEmpty()) {
            window->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, QDir(folder).dirName()).arg(r + 1));
            stalls.take();  // the grab's own stall is the benchmark's, not the window's
        }
        runEvents(playSeconds * 1000);
        round.playStall = stalls.take();

        OCDisplayFrame *page = currentPage(window);
        QElapsedTimer closing;
        closing.start();
        if (page) {
            page->closeAllWidgets();
            waitUntil([&] { return !page->isClosing(); }, 10000);
        }
        round.closeMs = closing.elapsed();
        round.closeStall = stalls.take();
        std::printf("  round %d: every tile's first picture after %lld ms (%d of %d tiles), longest stall "
                    "opening %.0f ms, playing %.0f ms, closing %.0f ms (close %lld ms)\n",
                    r + 1, static_cast<long long>(round.firstPicturesMs), pictured, channels,
                    round.openStall, round.playStall, round.closeStall, static_cast<long long>(round.closeMs));
        done << round;
        runEvents(500);
        const long after = residentKiB();
        std::printf("    resident after the close %.0f MiB (%+.0f MiB over the start's)\n", after / 1024.0,
                    (after - g_startKiB) / 1024.0);
        std::fflush(stdout);
    }
    QVector<double> first, open, play, close;
    for (const Round &r : done) {
        first << (r.firstPicturesMs < 0 ? 1e9 : double(r.firstPicturesMs));
        open << r.openStall;
        play << r.playStall;
        close << r.closeStall;
    }
    std::printf("  median of %d: first pictures %.0f ms, longest stall opening %.0f ms, playing %.0f ms, "
                "closing %.0f ms; load %s\n",
                int(done.size()), median(first), median(open), median(play), median(close),
                qPrintable(loadAverage()));
}

} // namespace

int main(int argc, char **argv)
{
    // A new user's settings: a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    prepareApplicationAttributes();
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    QStringList folders;
    int rounds = 3, playSeconds = 3;
    QString shots;  // a folder for the window's picture after each open
    QString appDir = QStringLiteral(OPLAYER_APP_DIR);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--folder"))
            folders << QDir(args[i + 1]).absolutePath();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--play-seconds"))
            playSeconds = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--shots"))
            shots = args[i + 1];
        else if (args[i] == QLatin1String("--app-dir"))
            appDir = args[i + 1];
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window --folder DIR [--folder DIR ...] [--rounds N] [--play-seconds S]\n");
        return 2;
    }
    StartedPlayer player = startPlayer(appDir, false);
    if (!player.window) {
        std::fprintf(stderr, "start-up refused (%d)\n", player.exitCode);
        return 1;
    }
    OPlayer *window = player.window.get();
    waitUntil([&] { return window->isVisible(); }, 10000);
    // No window manager to maximise it: the whole screen, as maximised.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    runEvents(500);
    g_startKiB = residentKiB();
    std::printf("main window %dx%d, %d cores, load %s, resident %.0f MiB\n", window->width(), window->height(),
                QThread::idealThreadCount(), qPrintable(loadAverage()), g_startKiB / 1024.0);
    for (const QString &folder : folders)
        runFolder(window, folder, rounds, playSeconds, shots);
    player.window.reset();
    return 0;
}
