// The display page (OCDisplayFrame) on generated recordings: N channels of
// WxH H.264 at F pictures a second opened through the page
// (openFileCameras) into N tiles of a 1920x1080 window, played at x1 for S
// seconds. Prints per configuration the distinct pictures the tiles painted
// against the pictures due (N x F x S), the resident memory per channel and
// the load average (the machine may be shared).
//
//   bench_display [--seconds S] [--fps F] [--config NxWxH ...] [--folder DIR ...]
//                 [--size-to-tiles]  (asks the site for pictures of the tiles' size)
//   default configurations: 16x1920x1080 and 64x1280x720; a --folder given
//   for a configuration (in order) must hold S + 3 seconds of it from
//   12:00:00 of 2024-01-31, as `recgen folder` writes; otherwise one is
//   generated in a temporary folder.
//
// Needs a display for a real window: run under
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bench_display

#include "NDWidget.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "ProcessStats.h"
#include "RecGen.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

using benchstats::loadAverage;
using benchstats::residentKiB;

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

// Counts, per tile, the paints that show another picture than the tile's
// last paint (a few rows of the picture tell them apart: the test picture
// moves every frame).
class PaintCounter : public QObject
{
public:
    long distinct = 0;
    bool counting = false;

    void watch(NDWidget *tile)
    {
        tile->installEventFilter(this);
        m_last.insert(tile, QByteArray());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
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
                ++distinct;
        }
        return false;
    }

private:
    QHash<NDWidget *, QByteArray> m_last;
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
    spec.base.durationMs = (seconds + 3) * 1000;
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(folder, spec, manifest, &error)) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

void run(const Config &c, int seconds, int fps, bool sizeToTiles)
{
    QTemporaryDir temp;
    QString folder = c.folder;
    if (folder.isEmpty()) {
        folder = temp.path() + QStringLiteral("/rec");
        std::printf("generating %d channels of %dx%d, %d s...\n", c.channels, c.width, c.height, seconds + 3);
        std::fflush(stdout);
        if (!generate(c, seconds, fps, folder))
            return;
    }
    const long before = residentKiB();
    auto *page = new OCDisplayFrame;
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    page->resize(1920, 1080);
    page->show();
    runEvents(200);
    page->openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), c.channels, QString(), QString());

    PaintCounter counter;
    const QList<IDPWidget *> tiles = page->widgets();
    for (IDPWidget *tile : tiles)
        if (auto *painter = dynamic_cast<NDWidget *>(tile))
            counter.watch(painter);
    // Until every tile shows a picture (at most 10 s), then one more second.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int shown = 0;
        for (IDPWidget *tile : tiles)
            if (!tile->getBottomText(5).isEmpty())
                ++shown;
        if (shown == tiles.size() || waited.elapsed() > 10000)
            break;
        runEvents(20);
    }
    // What the page asks of the site once tiles settle: pictures of the
    // tile's size rather than the recording's.
    if (sizeToTiles)
        for (IDPWidget *tile : tiles)
            if (ISite *site = tile->getSite(0))
                site->setChannelDisplaySize(1, tile->getChannel(0), tile->getTileGeometry().width(),
                                            tile->getTileGeometry().height());
    runEvents(1000);

    counter.counting = true;
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    runEvents(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    counter.counting = false;
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
    const long during = residentKiB();

    const double due = double(c.channels) * fps * elapsed;
    std::printf("%3d x %4dx%-4d  tiles %dx%d: painted %7ld of %8.0f due = %.3f   RSS %.1f MiB per channel "
                "(%.0f MiB in all)   CPU %.1f cores, GUI thread %.0f%%   load %s%s\n",
                c.channels, c.width, c.height, tiles.isEmpty() ? 0 : tiles[0]->getTileGeometry().width(),
                tiles.isEmpty() ? 0 : tiles[0]->getTileGeometry().height(), counter.distinct, due,
                due > 0 ? counter.distinct / due : 0.0, (during - before) / 1024.0 / c.channels,
                (during - before) / 1024.0, cpu / elapsed, 100.0 * gui / elapsed, qPrintable(loadAverage()),
                sizeToTiles ? "   (pictures sized to the tiles)" : "");
    std::fflush(stdout);
    page->close();
    delete page;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    int seconds = 20, fps = 30;
    QList<Config> configs;
    QStringList folders;
    bool sizeToTiles = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); i += 2) {
        const QString &name = args[i];
        if (name == QLatin1String("--size-to-tiles")) {
            sizeToTiles = true;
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
        else if (name == QLatin1String("--config")) {
            const QStringList p = value.split(QLatin1Char('x'));
            if (p.size() == 3)
                configs << Config{p[0].toInt(), p[1].toInt(), p[2].toInt(), QString()};
        }
    }
    if (configs.isEmpty())
        configs = {Config{16, 1920, 1080, QString()}, Config{64, 1280, 720, QString()}};
    for (int i = 0; i < configs.size() && i < folders.size(); ++i)
        configs[i].folder = folders[i];
    std::printf("display page, %d s at x1, %d pictures a second, platform %s, %d cores, load %s\n", seconds, fps,
                qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount(), qPrintable(loadAverage()));
    for (const Config &c : configs)
        run(c, seconds, fps, sizeToTiles);
    return 0;
}
