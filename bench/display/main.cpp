// The display page (OCDisplayFrame) on generated recordings: N channels of
// WxH H.264 at F pictures a second opened through the page
// (openFileCameras) into N tiles of a 1920x1080 window, played at x1 for S
// seconds, on painter tiles and on OpenGL tiles (the high-spec switch).
// Prints per configuration and kind of tile the distinct pictures painted a
// second against those due (N x F), the pictures the page received and never
// painted (dropped), the seconds of recording played, the GUI thread's busy
// share, the cores used per painted picture, the resident memory per channel
// and the load average (the machine may be shared). Per phase (open, play,
// seek, close) the longest stall of the GUI thread's event loop (a 10 ms
// timer's lateness); the time from the open to every tile's first picture
// and from a seek to every tile's picture of the new second; the resident
// memory after the page closed against the figure before it opened (with
// BENCH_MEMORY_KINDS set in the environment, by kind of mapping too).
//
//   bench_display [--seconds S] [--fps F] [--config NxWxH ...] [--folder DIR ...]
//                 [--tiles painter|opengl|both] [--gl-on-software]
//   default configurations: 16x1920x1080, 64x1280x720 and 64x1920x1080. The
//   high-spec setting makes painter tiles on a software OpenGL renderer, as
//   in the player; --gl-on-software makes OpenGL tiles there too. A --folder given
//   for a configuration (in order) must hold S + 3 seconds of it from
//   12:00:00 of 2024-01-31, as `recgen folder` writes; otherwise one is
//   generated in a temporary folder.
//
// Needs a display for a real window: run under
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bench_display

#include "CSSFFileSite.h"
#include "Configuration.h"
#include "HeapThresholds.h"
#include "ISite.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OPGLSurface.h"
#include "OPGLWidget.h"
#include "ProcessStats.h"
#include "StallWatch.h"
#include "RecGen.h"
#include "TileKind.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

using benchstats::loadAverage;
using benchstats::residentKiB;
using benchstats::residentByKind;
using benchstats::StallWatch;

// With BENCH_STALL_EVENTS set in the environment: after the open, what the
// GUI thread delivered during its longest stall (between two firings of the
// stall watch's timer), by receiver class and event type, to find a stall's
// cause.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    struct Delivered {
        qint64 startNs, ns;
        QByteArray what;
    };
    bool notify(QObject *receiver, QEvent *event) override
    {
        static const bool on = qEnvironmentVariableIsSet("BENCH_STALL_EVENTS");
        if (!on || m_depth > 0)
            return QApplication::notify(receiver, event);
        Delivered d;
        d.what = QByteArray(receiver->metaObject()->className()) + " " + receiver->objectName().toLatin1()
                 + " event " + QByteArray::number(event->type());
        d.startNs = m_clock.nsecsElapsed();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        d.ns = m_clock.nsecsElapsed() - d.startNs;
        m_log.push_back(std::move(d));
        return done;
    }
    void clearLog() { m_log.clear(); }
    void printLongestStall(const char *phase)
    {
        if (m_log.empty())
            return;
        qint64 gapStart = 0, gapEnd = 0, last = -1;
        for (const Delivered &d : m_log) {
            if (!d.what.contains("StallWatch"))
                continue;
            if (last >= 0 && d.startNs - last > gapEnd - gapStart) {
                gapStart = last;
                gapEnd = d.startNs;
            }
            last = d.startNs;
        }
        QMap<QByteArray, QPair<int, qint64>> kinds;
        qint64 busy = 0;
        for (const Delivered &d : m_log)
            if (d.startNs > gapStart && d.startNs < gapEnd) {
                auto &k = kinds[d.what];
                ++k.first;
                k.second += d.ns;
                busy += d.ns;
            }
        std::printf("      %s: longest gap %.0f ms, %.0f ms of it in events:\n", phase, (gapEnd - gapStart) / 1e6,
                    busy / 1e6);
        for (const Delivered &d : m_log)
            if (d.startNs > gapStart && d.startNs < gapEnd && d.ns >= 20000000)
                std::printf("        at +%.0f ms (monotonic %.6f s): %s took %.1f ms\n", (d.startNs - gapStart) / 1e6,
                            (d.startNs + m_zeroNs) / 1e9, d.what.constData(), d.ns / 1e6);
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            if (it.value().second > 1000000)
                std::printf("        %5d x %-60s %6.1f ms\n", it.value().first, it.key().constData(),
                            it.value().second / 1e6);
        m_log.clear();
    }

private:
    int m_depth = 0;
    QElapsedTimer m_clock = [] { QElapsedTimer t; t.start(); return t; }();
    // CLOCK_MONOTONIC at m_clock's start, to line events up with a profile.
    const qint64 m_zeroNs = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }();
    std::vector<Delivered> m_log;
};

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The tile's picture record, which only the tile itself reads.
struct RecordPeek : NDWidget {
    static DISPLAY_CHANNEL *record(NDWidget *tile, int index)
    {
        return (tile->*(&RecordPeek::channelRecord))(index);
    }
};

// Counts the pictures the tiles paint, and the pictures the sites hand to
// the page (each is queued to the page's thread as one call).
// A painter tile's paint counts when it shows another picture than its last
// paint (a few rows tell them apart: the test picture moves every frame); an
// OpenGL tile's surface paint counts when it takes a new picture into its
// texture (the picture stays new until a paint takes it).
class PaintCounter : public QObject
{
public:
    long painted = 0;
    long received = 0;
    long windowPaints = 0;
    bool counting = false;

    void watchPage(QObject *page)
    {
        m_page = page;
        page->installEventFilter(this);
    }
    void watch(NDWidget *tile)
    {
        if (auto *gl = dynamic_cast<OPGLWidget *>(tile)) {
            gl->surface()->installEventFilter(this);
            m_surfaces.insert(gl->surface(), gl);
            return;
        }
        tile->installEventFilter(this);
        m_last.insert(tile, QByteArray());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page) {
            if (counting && event->type() == QEvent::MetaCall)
                ++received;
            if (counting && event->type() == QEvent::UpdateRequest)
                ++windowPaints;
            return false;
        }
        if (event->type() != QEvent::Paint)
            return false;
        if (OPGLWidget *gl = m_surfaces.value(watched)) {
            const DISPLAY_CHANNEL *record = RecordPeek::record(gl, 0);
            if (counting && record && record->newPicture)
                ++painted;
            return false;
        }
        auto *tile = static_cast<NDWidget *>(watched);
        const QImage picture = tile->picture(0);
        if (picture.isNull())
            return false;
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y : {picture.height() / 6, picture.height() / 2, picture.height() * 5 / 6})
            hash.addData(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.bytesPerLine());
        const QByteArray key = hash.result();
        QByteArray &last = m_last[tile];
        if (key != last) {
            last = key;
            if (counting)
                ++painted;
        }
        return false;
    }

private:
    QObject *m_page = nullptr;
    QHash<QObject *, QByteArray> m_last;
    QHash<QObject *, OPGLWidget *> m_surfaces;
};

struct Config {
    int channels = 16, width = 1920, height = 1080;
    QString folder;
};

bool generate(const Config &c, int seconds, int fps, const QString &folder)
{
    recgen::FolderSpec spec;
    spec.channels = c.channels;
    spec.base.video.width = c.width;
    spec.base.video.height = c.height;
    spec.base.video.fps = fps;
    spec.base.video.gop = 2 * fps;
    // Room past the play phase for the seek one second ahead, also when the
    // open is slow on a loaded machine.
    spec.base.durationMs = (seconds + 8) * 1000;
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, spec, manifest, &error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The recording's time the site plays now; invalid when it has none.
QDateTime playTime(ISite *site)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site || !site->getPlayTime(&y, &mo, &d, &h, &mi, &s))
        return QDateTime();
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Tiles whose picture is of `second` or later; all tiles when it is invalid
// and each holds a picture.
int tilesShowing(const QList<IDPWidget *> &tiles, const QDateTime &second)
{
    int shown = 0;
    for (IDPWidget *tile : tiles) {
        if (tile->getBottomText(5).isEmpty())
            continue;
        QDateTime at;
        if (second.isValid() && (!tile->getFrameDateTime(at, 0) || at < second))
            continue;
        ++shown;
    }
    return shown;
}

// Milliseconds until every tile shows (see tilesShowing), polled every 5 ms;
// -1 after `limitMs`.
qint64 awaitTiles(const QList<IDPWidget *> &tiles, const QDateTime &second, const QElapsedTimer &since, int limitMs)
{
    while (tilesShowing(tiles, second) < tiles.size()) {
        if (since.elapsed() > limitMs)
            return -1;
        runEvents(5);
    }
    return since.elapsed();
}

void run(const Config &c, const QString &folder, int seconds, int fps, bool openGL)
{
    g_configuration.specHigh = openGL;
    StallWatch stalls;
    auto *page = new OCDisplayFrame;
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    page->resize(1920, 1080);
    page->show();
    runEvents(200);
    malloc_trim(0);
    const long before = residentKiB();
    const QMap<QString, long> kindsBefore = residentByKind();
    stalls.take();
    QElapsedTimer opening;
    opening.start();
    page->openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), c.channels, QString(), QString());
    const qint64 openCallMs = opening.elapsed();
    // Past the first few, the tiles come a few per turn of the event loop.
    while (page->isOpening() && opening.elapsed() < 10000)
        runEvents(1);

    PaintCounter counter;
    counter.watchPage(page);
    const QList<IDPWidget *> tiles = page->widgets();
    for (IDPWidget *tile : tiles)
        if (auto *nd = dynamic_cast<NDWidget *>(tile))
            counter.watch(nd);
    // Until every tile shows a picture (at most 10 s), then one more second.
    const qint64 firstPicturesMs = awaitTiles(tiles, QDateTime(), opening, 10000);
    const double openStall = stalls.take();
    static_cast<TimedApplication *>(qApp)->printLongestStall("open");
    runEvents(1000);
    stalls.take();
    static_cast<TimedApplication *>(qApp)->clearLog();

    ISite *site = tiles.isEmpty() ? nullptr : tiles[0]->getSite(0);
    const QDateTime played0 = playTime(site);
    auto *fileSite = dynamic_cast<CSSFFileSite *>(site);
    const int resyncs0 = fileSite ? fileSite->resyncCount() : 0;
    counter.counting = true;
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    counter.counting = false;
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
    const QDateTime played1 = playTime(site);
    const int resyncs = fileSite ? fileSite->resyncCount() - resyncs0 : 0;
    const long during = residentKiB();
    const double playStall = stalls.take();
    static_cast<TimedApplication *>(qApp)->printLongestStall("play");
    const double cpuPerPicture = counter.painted > 0 ? cpu / double(counter.painted) : 0;
    const QString tileKind = tiles.isEmpty() ? QStringLiteral("none")
                             : dynamic_cast<OPGLWidget *>(tiles[0]) ? QStringLiteral("OpenGL")
                                                                    : QStringLiteral("painter");
    QSize picture;
    if (auto *nd = dynamic_cast<NDWidget *>(tiles.value(0)))
        if (const DISPLAY_CHANNEL *record = RecordPeek::record(nd, 0))
            picture = QSize(record->width, record->height);

    const double due = double(c.channels) * fps;
    const double painted = counter.painted / elapsed;
    const long dropped = qMax(0L, counter.received - counter.painted);
    const double played = played0.isValid() && played1.isValid() ? played0.secsTo(played1) : -1;
    std::printf("%3d x %4dx%-4d %-7s tiles %dx%d, pictures %dx%d: painted %6.0f/s of %5.0f/s due = %.3f; "
                "received %ld, dropped %ld (%.1f%%); %.0f s of recording in %.1f s (clock held back %d times)\n"
                "    GUI thread busy %.0f%%, window repaints %.0f/s, CPU %.1f cores, RSS %.1f MiB per channel (%.0f MiB), load %s\n",
                c.channels, c.width, c.height, openGL ? "OpenGL" : "painter",
                tiles.isEmpty() ? 0 : tiles[0]->getTileGeometry().width(),
                tiles.isEmpty() ? 0 : tiles[0]->getTileGeometry().height(), picture.width(), picture.height(),
                painted, due, painted / due, counter.received, dropped,
                counter.received > 0 ? 100.0 * dropped / counter.received : 0.0, played, elapsed, resyncs,
                100.0 * gui / elapsed, counter.windowPaints / elapsed, cpu / elapsed, (during - before) / 1024.0 / c.channels,
                (during - before) / 1024.0, qPrintable(loadAverage()));
    std::printf("    %s tiles made; CPU %.2f core-ms per painted picture\n", qPrintable(tileKind),
                1000.0 * cpuPerPicture);

    // A seek of the page's recording (one site: the selected first tile's)
    // one second past the second it shows.
    QDateTime target = playTime(site);
    double seekStall = 0;
    qint64 seekMs = -1, seekCallMs = -1;
    if (target.isValid()) {
        target = target.addSecs(1);
        stalls.take();
        static_cast<TimedApplication *>(qApp)->clearLog();
        QElapsedTimer seeking;
        seeking.start();
        page->gotoTime(target);
        seekCallMs = seeking.elapsed();
        seekMs = awaitTiles(tiles, target, seeking, 10000);
        seekStall = stalls.take();
        static_cast<TimedApplication *>(qApp)->printLongestStall("seek");
    }

    stalls.take();
    QElapsedTimer closing;
    closing.start();
    page->closeAllWidgets();
    // The closed tiles go a few per turn, the sites on their own threads:
    // the close ends with the last of them.
    while (page->isClosing() && closing.elapsed() < 10000)
        runEvents(1);
    page->close();
    delete page;
    const qint64 closeMs = closing.elapsed();
    const double closeStall = stalls.take();
    runEvents(200);
    const long after = residentKiB();
    std::printf("    open: last first picture after %lld ms (open call %lld ms), longest stall %.0f ms; "
                "play: longest stall %.0f ms; seek: every tile at the new second after %lld ms (seek call %lld ms), "
                "longest stall %.0f ms; close: %lld ms, longest stall %.0f ms\n"
                "    RSS before open %.0f MiB, after close %.0f MiB (%+.0f MiB)\n",
                static_cast<long long>(firstPicturesMs), static_cast<long long>(openCallMs), openStall, playStall,
                static_cast<long long>(seekMs), static_cast<long long>(seekCallMs), seekStall, static_cast<long long>(closeMs), closeStall,
                before / 1024.0, after / 1024.0, (after - before) / 1024.0);
    if (qEnvironmentVariableIsSet("BENCH_MEMORY_KINDS")) {
        const QMap<QString, long> kindsAfter = residentByKind();
        for (auto it = kindsAfter.cbegin(); it != kindsAfter.cend(); ++it)
            std::printf("      %-26s %7.1f MiB (%+.1f)\n", qPrintable(it.key()), it.value() / 1024.0,
                        (it.value() - kindsBefore.value(it.key())) / 1024.0);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    fixHeapThresholds();  // as the player does
    // The OpenGL tiles' format and shared contexts go before the application.
    QSurfaceFormat::setDefaultFormat(OPGLWidget::surfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    TimedApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    int seconds = 20, fps = 30;
    QList<Config> configs;
    QStringList folders;
    QList<bool> kinds = {false, true};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); i += 2) {
        const QString &name = args[i];
        if (name == QLatin1String("--gl-on-software")) {
            tilekind::setSoftwareStandIn(false);
            --i;
            continue;
        }
        if (i + 1 >= args.size())
            break;
        const QString &value = args[i + 1];
        if (name == QLatin1String("--seconds"))
            seconds = qMax(1, value.toInt());
        else if (name == QLatin1String("--fps"))
            fps = qMax(1, value.toInt());
        else if (name == QLatin1String("--folder"))
            folders << value;
        else if (name == QLatin1String("--tiles"))
            kinds = value == QLatin1String("painter")  ? QList<bool>{false}
                    : value == QLatin1String("opengl") ? QList<bool>{true}
                                                       : QList<bool>{false, true};
        else if (name == QLatin1String("--config")) {
            const QStringList p = value.split(QLatin1Char('x'));
            if (p.size() == 3)
                configs << Config{p[0].toInt(), p[1].toInt(), p[2].toInt(), QString()};
        }
    }
    if (configs.isEmpty())
        configs = {Config{16, 1920, 1080, QString()}, Config{64, 1280, 720, QString()},
                   Config{64, 1920, 1080, QString()}};
    for (int i = 0; i < configs.size() && i < folders.size(); ++i)
        configs[i].folder = folders[i];
    std::printf("display page, %d s at x1, %d pictures a second, platform %s, %d cores, load %s\n"
                "OpenGL renderer \"%s\" (%s): the high-spec setting makes %s tiles\n",
                seconds, fps, qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount(),
                qPrintable(loadAverage()), tilekind::rendererName().constData(),
                tilekind::isSoftwareRenderer(tilekind::rendererName()) ? "software" : "hardware",
                tilekind::pageTileType(true) == IDPWidget::OPGL_WIDGET ? "OpenGL" : "painter");
    for (const Config &c : configs) {
        QTemporaryDir temp;
        QString folder = c.folder;
        if (folder.isEmpty()) {
            folder = temp.path() + QStringLiteral("/rec");
            std::printf("generating %d channels of %dx%d, %d s...\n", c.channels, c.width, c.height, seconds + 3);
            std::fflush(stdout);
            if (!generate(c, seconds, fps, folder))
                continue;
        }
        for (bool openGL : kinds)
            run(c, folder, seconds, fps, openGL);
    }
    return 0;
}
