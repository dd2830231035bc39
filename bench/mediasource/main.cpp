// Delivers a generated folder of recordings (64 channels by default) to a
// consumer that only counts, as fast as the playback loop allows, and sets
// the rate against reading the same files' bytes sequentially in this run.
//
//   bench_mediasource [--channels N] [--seconds S] [--fps F] [--size WxH] [--quality CRF]
//                     [--folder DIR]   (DIR is generated when it is empty)
//                     [--delivery-only N]   (N deliveries and nothing else, for a profiler)

#include "MediaSource_SSFFile.h"
#include "Packets.h"
#include "RecGen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// VmRSS, or VmHWM (the peak so far) with peak true.
long residentKiB(bool peak = false)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(peak ? "VmHWM:" : "VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// User and system time of the whole process.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QStringList recordings(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.ssf")}, QDir::Files, QDir::Name))
        out << f.filePath();
    return out;
}

// Best of three sequential passes over every file, in 1 MiB reads.
double sequentialBytesPerSecond(const QStringList &files, qint64 &total)
{
    std::vector<char> buffer(1 << 20);
    double best = 0;
    for (int pass = 0; pass < 3; ++pass) {
        QElapsedTimer timer;
        timer.start();
        total = 0;
        for (const QString &path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (;;) {
                const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
                if (n <= 0)
                    break;
                total += n;
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        best = std::max(best, total / seconds);
    }
    return best;
}

// The same files read unit by unit by one channel reader each, one file
// after the other, with no merging: what the loop adds shows against it.
double readerUnitsPerSecond(const QStringList &files, qint64 &units)
{
    MEDIASOURCEINFO info;
    QElapsedTimer timer;
    timer.start();
    units = 0;
    for (const QString &path : files) {
        SSFChannelReader reader(0, info);
        reader.addRecordingFile(path);
        reader.selectFirstFile();
        reader.openCurrentFile();
        reader.readNextUnit();
        while (!reader.isFinished()) {
            if (reader.currentVideo())
                ++units;
            reader.readNextUnit();
        }
    }
    return units / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    int channels = 64, seconds = 10, fps = 30, width = 320, height = 240, quality = 30;
    QString folder;
    int deliveryOnly = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &a = args[i];
        const QString &v = args[i + 1];
        if (a == "--channels") channels = v.toInt();
        else if (a == "--seconds") seconds = v.toInt();
        else if (a == "--fps") fps = v.toInt();
        else if (a == "--folder") folder = v;
        else if (a == "--quality") quality = v.toInt();
        else if (a == "--delivery-only") deliveryOnly = v.toInt();
        else if (a == "--size") {
            width = v.section('x', 0, 0).toInt();
            height = v.section('x', 1, 1).toInt();
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    if (recordings(folder).isEmpty()) {
        recgen::FolderSpec spec;
        spec.channels = channels;
        spec.filesPerChannel = 1;
        spec.base.video.width = width;
        spec.base.video.height = height;
        spec.base.video.fps = fps;
        spec.base.video.gop = fps;
        spec.base.video.quality = quality;
        spec.base.durationMs = seconds * 1000;
        recgen::Manifest manifest;
        QString error;
        QElapsedTimer t;
        t.start();
        if (!recgen::writeFolder(folder, spec, manifest, &error)) {
            std::fprintf(stderr, "generating failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated %d channels x %d s at %d fps, %dx%d in %.1f s\n", channels, seconds, fps, width,
                    height, t.elapsed() / 1000.0);
    }
    const QStringList files = recordings(folder);
    qint64 fileBytes = 0;
    const double sequential = deliveryOnly > 0 ? 1.0 : sequentialBytesPerSecond(files, fileBytes);

    // Best of three deliveries, as the sequential read is: on a shared
    // machine the slowest runs measure the other programs.
    std::atomic<qint64> units{0}, payload{0};
    std::atomic<quint64> played{0};   // channels that delivered units
    double scanSeconds = 0, playSeconds = 0;
    double playCpu = 0;   // processor time of the delivery, less disturbed by other programs
    long rssBefore = 0, rssPeak = 0;
    for (int pass = 0; pass < (deliveryOnly > 0 ? deliveryOnly : 3); ++pass) {
        IMediaSource *created = nullptr;
        createMediaSource(&created, 0, MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE);
        auto *source = static_cast<MediaSource_SSFFile *>(created);
        units = 0;
        payload = 0;
        played = 0;
        std::atomic<bool> opened{false};
        MEDIASOURCEINFO info;
        info.path = folder;
        info.channelMask = channels >= 64 ? ~quint64(0) : ((quint64(1) << channels) - 1);
        info.videoFrameCallback = [&](READVSTREAM *p) {
            units.fetch_add(1, std::memory_order_relaxed);
            payload.fetch_add(p->data.size(), std::memory_order_relaxed);
            played.fetch_or(quint64(1) << p->channel, std::memory_order_relaxed);
        };
        info.statusCallback = [&](quint64, quint64, int code, const char *, int, quint64) {
            if (code == SOURCE_STATUS_OPEN_FINISHED)
                opened = true;
        };
        if (pass == 0) {
            // Restart the peak count here (Linux: "5" resets VmHWM to VmRSS).
            QFile reset(QStringLiteral("/proc/self/clear_refs"));
            if (reset.open(QIODevice::WriteOnly))
                reset.write("5");
            rssBefore = residentKiB();
        }
        QElapsedTimer total;
        total.start();
        // Paused until the clock starts: a loop that began while this
        // thread overslept its poll would have delivered units unmeasured.
        source->pause();
        source->open(&info);
        while (!source->isPlaybackStarted() && !(opened && !source->isRunning()))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double scan = total.nsecsElapsed() / 1e9;
        QElapsedTimer play;
        const double cpuBefore = processCpuSeconds();
        play.start();
        source->resume();
        while (!source->isIdle() || !source->allChannelsFinished())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        const double seconds = play.nsecsElapsed() / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        if (pass == 0 || cpu < playCpu)
            playCpu = cpu;
        if (pass == 0)
            rssPeak = residentKiB(true);
        if (pass == 0 || seconds < playSeconds) {
            playSeconds = seconds;
            scanSeconds = scan;
        }
        source->stop();
        source->close();
        destroySite(&created);
    }
    if (deliveryOnly > 0) {
        std::printf("%d deliveries, the fastest %.4f s, the least processor time %.4f s\n", deliveryOnly, playSeconds,
                    playCpu);
        return 0;
    }

    // Repositioning: seekTo returns once every reader has moved; then the
    // time until every channel has delivered its first unit. The source is
    // paused between seeks so that nothing else runs.
    std::vector<double> moved, firstUnits;
    {
        IMediaSource *created = nullptr;
        createMediaSource(&created, 0, MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE);
        auto *source = static_cast<MediaSource_SSFFile *>(created);
        std::atomic<quint64> delivered{0};
        MEDIASOURCEINFO info;
        info.path = folder;
        info.channelMask = channels >= 64 ? ~quint64(0) : ((quint64(1) << channels) - 1);
        info.videoFrameCallback = [&](READVSTREAM *p) {
            delivered.fetch_or(quint64(1) << p->channel, std::memory_order_relaxed);
        };
        source->open(&info);
        QElapsedTimer opening;
        opening.start();
        while (!source->isPlaybackStarted() && opening.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The channels that have recordings (delivered in the passes above).
        const quint64 all = played.load();
        for (int round = 0; round < 3 && source->isPlaybackStarted(); ++round) {
            for (int target = 1; target < seconds; target += std::max(1, seconds / 4)) {
                source->pause();
                delivered = 0;
                QElapsedTimer t;
                t.start();
                source->seekTo(2024, 1, 31, 12, target / 60, target % 60);
                moved.push_back(t.nsecsElapsed() / 1e6);
                while ((delivered.load() & all) != all && t.elapsed() < 10000)
                    std::this_thread::yield();
                firstUnits.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        source->stop();
        source->close();
        destroySite(&created);
    }
    const auto medianOf = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    // After the source, so that its memory figures start from a clean heap.
    qint64 readerUnits = 0;
    const double readerRate = readerUnitsPerSecond(files, readerUnits);

    const double unitRate = units / playSeconds;
    const double byteRate = fileBytes / playSeconds;
    std::printf("files: %d, %.1f MiB, %lld video units (%.1f KiB average payload)\n", files.size(),
                fileBytes / 1048576.0, (long long)units.load(), units ? payload / 1024.0 / units : 0.0);
    std::printf("scan and reader preparation: %.3f s (of the fastest delivery; best of three)\n", scanSeconds);
    std::printf("delivery: %.3f s, %.0f units/s, %.1f MiB/s of file bytes\n", playSeconds, unitRate,
                byteRate / 1048576.0);
    std::printf("sequential read: %.1f MiB/s\n", sequential / 1048576.0);
    std::printf("ratio delivery/sequential (bytes per second): %.3f\n", byteRate / sequential);
    std::printf("one reader per file, no merging: %.0f units/s; ratio delivery/readers: %.3f\n", readerRate,
                unitRate / readerRate);
    if (!moved.empty())
        std::printf("reposition of %d readers (seekTo, %zu seeks): median %.2f ms (%.2f to %.2f); every channel's "
                    "first unit after median %.2f ms (%.2f to %.2f)\n",
                    qPopulationCount(played.load()), moved.size(), medianOf(moved), *std::min_element(moved.begin(), moved.end()),
                    *std::max_element(moved.begin(), moved.end()), medianOf(firstUnits),
                    *std::min_element(firstUnits.begin(), firstUnits.end()),
                    *std::max_element(firstUnits.begin(), firstUnits.end()));
    const int playedChannels = qPopulationCount(played.load());
    std::printf("resident memory: %.1f MiB before open, %.1f MiB peak, %.2f MiB per playing channel (%d)\n",
                rssBefore / 1024.0, rssPeak / 1024.0,
                (rssPeak - rssBefore) / 1024.0 / qMax(1, playedChannels), playedChannels);
    return 0;
}
