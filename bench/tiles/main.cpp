// N painter tiles, then N OpenGL tiles when a context can be made (both as
// the factory makes them, with their bars), in one window, each fed pre-decoded pictures of its own
// size at a fixed rate from a producer thread, the way the display frame
// hands them over (queued to the GUI thread, then pushVideo), with the
// frame's 10 ms render tick. Prints, per configuration, the pictures pushed
// and painted per second and the GUI thread's busy share (its CPU time over
// the wall time).
//
//   bench_tiles [--seconds S] [--fps F] [--config NxWxH ...]
//   default configurations: 16x480x270 and 64x240x135 at 30 pictures a second.
//
// Runs on any Qt platform; without a display it uses "offscreen".

#include "IDPWidget.h"
#include "NDWidget.h"
#include "OPGLWidget.h"
#include "ProcessStats.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {

using benchstats::loadAverage;

// The display frame as the tiles see it: the slots they connect to.
class BenchFrame : public QWidget
{
    Q_OBJECT

public slots:
    void slotDPWidgetResized(QPoint, IDPWidget *) {}
    void slotDPWidgetShowHide(bool, IDPWidget *) {}
    void slotDoubleClickOnView(IDPWidget *) {}
    void slotWidgetMousePress(IDPWidget *, bool, bool) {}
    void slotWidgetMouseRelease(IDPWidget *, bool) {}
    void slotWidgetEnterEvent(IDPWidget *, QEvent *) {}
    void slotWidgetLeaveEvent(IDPWidget *, QEvent *) {}
    void slotWidgetEndOfData(IDPWidget *, bool) {}
    void slotChannelFuncClicked(IDPWidget *, int, bool) {}
    void slotDPWidgetEvent(IDP_AI_DATA) {}
    void slotChangeChannelGrid(IDPWidget *, QString) {}
    void slotCloseClicked(IDPWidget *) {}
};

// Counts the distinct pictures a tile painted (each pushed picture carries
// its sequence number as its time), watching the widget that paints them:
// the tile itself, or an OpenGL tile's surface.
class PaintCounter : public QObject
{
public:
    PaintCounter(IDPWidget *tile, QWidget *painting) : QObject(painting), m_tile(tile)
    {
        painting->installEventFilter(this);
    }
    long painted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            int date = 0, time = 0;
            if (m_tile->getFrameDateAndTime(date, time, 0) && time != m_lastPainted && time > 0) {
                m_lastPainted = time;
                ++painted;
            }
        }
        return false;
    }

private:
    IDPWidget *m_tile;
    int m_lastPainted = -1;
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Pictures of one size: moving diagonal bands, a few per tile so that every
// push copies fresh bytes.
std::vector<QByteArray> makePictures(int width, int height, int count)
{
    std::vector<QByteArray> pictures;
    for (int k = 0; k < count; ++k) {
        QByteArray bytes(width * height * 4, Qt::Uninitialized);
        auto *p = reinterpret_cast<uchar *>(bytes.data());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4) {
                const int v = 64 + (((x + y + 4 * k) >> 3) & 15) * 8;
                p[0] = uchar(v);
                p[1] = uchar(255 - v);
                p[2] = uchar((x * 255) / std::max(1, width));
                p[3] = 255;
            }
        pictures.push_back(bytes);
    }
    return pictures;
}

struct Result {
    double pushedPerSecond = 0, paintedPerSecond = 0, busyShare = 0;
};

// Waits in the event loop, so that idle time is not counted as busy.
void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Warms up for a second, then counts for `seconds`: pictures pushed and
// painted (`paintedTotal` sums the tiles' counts) per second, and the GUI
// thread's busy share.
Result measure(double seconds, std::atomic<bool> &counting, std::atomic<long> &pushed,
               const std::function<long()> &paintedTotal)
{
    spin(1.0);
    const long before = paintedTotal();
    counting = true;
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(seconds);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = threadCpuSeconds() - cpuBefore;
    counting = false;
    Result r;
    r.pushedPerSecond = double(pushed) / elapsed;
    r.paintedPerSecond = double(paintedTotal() - before) / elapsed;
    r.busyShare = cpu / elapsed;
    return r;
}

// A thread that, `fps` times a second until `stop`, queues deliver(tile,
// frame) to the GUI thread for every tile.
std::thread startProducer(int tiles, int fps, QObject &receiver, std::atomic<bool> &stop,
                          std::function<void(int, long)> deliver)
{
    return std::thread([tiles, fps, &receiver, &stop, deliver] {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto period = std::chrono::nanoseconds(1000000000LL / fps);
        for (long frame = 1; !stop; ++frame) {
            std::this_thread::sleep_until(start + frame * period);
            for (int i = 0; i < tiles; ++i)
                QMetaObject::invokeMethod(
                    &receiver, [deliver, i, frame] { deliver(i, frame); }, Qt::QueuedConnection);
        }
    });
}

Result run(IDPWidget::DISPLAY_TYPE type, int tiles, int width, int height, int fps, double seconds)
{
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    const int rows = (tiles + columns - 1) / columns;
    BenchFrame window;
    window.resize(columns * width, rows * height);
    std::vector<NDWidget *> list;
    std::vector<PaintCounter *> counters;
    for (int i = 0; i < tiles; ++i) {
        IDPWidget *made = nullptr;
        createDPWidget(&made, nullptr, &window, type, 0, 1);
        auto *tile = dynamic_cast<NDWidget *>(made);
        auto *gl = qobject_cast<OPGLWidget *>(tile);
        counters.push_back(new PaintCounter(tile, gl ? static_cast<QWidget *>(gl->surface()) : tile));
        tile->setGeometry((i % columns) * width, (i / columns) * height, width, height);
        tile->setSite(nullptr, i, 0);
        tile->setPlayback(true);
        tile->requestShow();
        tile->slotShowHideTimer();
        list.push_back(tile);
    }
    window.show();
    const std::vector<QByteArray> pictures = makePictures(width, height, 8);

    // The frame's render tick.
    QTimer renderTick;
    renderTick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&renderTick, &QTimer::timeout, [&list] {
        for (NDWidget *tile : list)
            if (!tile->isSuspended())
                tile->tick();
    });
    renderTick.start(10);

    std::atomic<bool> stop{false};
    std::atomic<long> pushed{0};
    std::atomic<bool> counting{false};
    QObject receiver;
    std::thread producer = startProducer(tiles, fps, receiver, stop, [&](int i, long frame) {
        const QByteArray *pixels = &pictures[size_t((frame + i) % long(pictures.size()))];
        PUSHVIDEO v;
        v.channel = i;
        v.pixels = reinterpret_cast<quint8 *>(const_cast<char *>(pixels->constData()));
        v.width = width;
        v.height = height;
        v.byteSize = pixels->size();
        v.sourceWidth = width;
        v.sourceHeight = height;
        v.date = 20240131;
        v.time = int(frame);
        list[size_t(i)]->pushVideo(&v);
        if (counting)
            ++pushed;
    });

    const Result r = measure(seconds, counting, pushed, [&counters] {
        long total = 0;
        for (const PaintCounter *counter : counters)
            total += counter->painted;
        return total;
    });
    stop = true;
    producer.join();
    renderTick.stop();
    QApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QSurfaceFormat::setDefaultFormat(OPGLWidget::surfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    double seconds = 5;
    int fps = 30;
    struct Config {
        int tiles, width, height;
    };
    std::vector<Config> configs;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toDouble();
        } else if (args[i] == QLatin1String("--fps") && i + 1 < args.size()) {
            fps = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--config") && i + 1 < args.size()) {
            const QStringList p = args[++i].split(QLatin1Char('x'));
            if (p.size() == 3)
                configs.push_back({p[0].toInt(), p[1].toInt(), p[2].toInt()});
        } else {
            std::fprintf(stderr, "usage: bench_tiles [--seconds S] [--fps F] [--config NxWxH ...]\n");
            return 2;
        }
    }
    if (configs.empty())
        configs = {{16, 480, 270}, {64, 240, 135}};

    std::printf("platform %s, %u hardware threads, load average before %s\n",
                qPrintable(QGuiApplication::platformName()), std::thread::hardware_concurrency(),
                qPrintable(loadAverage()));
    std::printf("%7s %6s %10s %12s %12s %8s %10s\n", "tile", "tiles", "size", "pushed/s", "painted/s", "painted", "GUI busy");
    // OpenGL tiles need a display (Xvfb gives Mesa's software renderer).
    QOpenGLContext probe;
    const bool withGL = probe.create();
    for (int kind = 0; kind < (withGL ? 2 : 1); ++kind) {
        for (const Config &c : configs) {
            const Result r = run(kind == 0 ? IDPWidget::ND_WIDGET : IDPWidget::OPGL_WIDGET, c.tiles, c.width,
                                 c.height, fps, seconds);
            std::printf("%7s %6d %5dx%-4d %12.0f %12.0f %7.1f%% %9.1f%%\n", kind == 0 ? "painter" : "OpenGL", c.tiles,
                        c.width, c.height, r.pushedPerSecond,
                        r.paintedPerSecond, r.pushedPerSecond > 0 ? 100.0 * r.paintedPerSecond / r.pushedPerSecond : 0.0,
                        100.0 * r.busyShare);
            std::fflush(stdout);
        }
    }
    std::printf("load average after %s\n", qPrintable(loadAverage()));
    return 0;
}

#include "main.moc"
