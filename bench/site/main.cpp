// The file site on a generated folder (16 channels of 1920x1080 H.264 at
// 30 pictures a second, 22 seconds long, by default):
//   1. decode throughput without pacing (every picture handed on once
//      decoded, RGBA as for the tiles), against one
//      `ffmpeg -threads 1 -pix_fmt rgba -f null` per core decoding one
//      channel's stream at the same time;
//   2. real-time play at x1 over a window of picture time: per channel the
//      pictures presented with a time in the window against those due,
//      drops (gaps), duplicates or out-of-order pictures, and clock resyncs;
//   3. seek latency: from seek to every channel's first picture of the
//      target, against ffmpeg decoding one GOP and against the decode alone
//      (channels x pictures up to the target x one picture's decode, spread
//      over the cores), with the process's CPU time per seek;
//   4. resident memory per channel while playing at x1, each channel count
//      (1, 4, 16) in a fresh process of its own, beside ffmpeg's growth per
//      decoder (peak resident memory of 16 decoders against 1; no ratio when
//      that growth is below what a decoder must hold);
//   5. (phase "end", not run by default) play from the open to the end at x1
//      --rounds times, each round a fresh site: every channel must present
//      its last picture; a round where no channel presented anything new for
//      --stall-seconds is reported as a stall with each channel's last
//      picture, and the process then waits --stall-wait seconds (for a
//      debugger) before it goes on. With --actions N each round begins with
//      N random user actions (pause and resume, a short fast or reverse
//      play, a seek in the first half, steps, new tile sizes), then plays on
//      at x1 and every channel must present its last picture from there.
//
//   bench_site [--channels N] [--seconds S] [--size WxH] [--fps F]
//              [--play-seconds S] [--folder DIR]  (DIR is generated when empty;
//              a given folder must hold S seconds from 12:00:00 of 2024-01-31)
//              [--phases throughput,realtime,seek,memory]
//              [--seek-rounds N]  (the seek phase's three targets N times)
//              [--rounds N] [--stall-seconds S] [--stall-wait S] [--actions N]  (phase end)
//   A generated DIR keeps channel 0's stream beside it as DIR.h264 for the
//   ffmpeg references of later runs.

#include "CSSFFileSite.h"
#include "HeapThresholds.h"
#include "PlaybackPtr.h"
#include "ProcessStats.h"
#include "RecGen.h"
#include "SiteRecords.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using benchstats::residentKiB;

// A presented picture: its time (milliseconds of the day) and when it came.
struct Shown {
    qint64 pictureMs;
    qint64 arrivedNs;
};

struct Counts {
    std::mutex mutex;
    std::vector<int> perChannel = std::vector<int>(64, 0);
    std::vector<qint64> firstAtNs = std::vector<qint64>(64, -1);
    // Every picture per channel, in the order presented.
    std::vector<std::vector<Shown>> shown = std::vector<std::vector<Shown>>(64);
    std::vector<qint64> latest = std::vector<qint64>(64, -1);
    std::vector<qint64> firstMs = std::vector<qint64>(64, -1);
    std::atomic<int> total{0};
    qint64 fromMs = -1;
    QElapsedTimer clock;

    void add(const PUSHVIDEO &video)
    {
        const int channel = video.channel;
        std::lock_guard<std::mutex> lock(mutex);
        if (channel < 0 || channel >= 64)
            return;
        const qint64 now = clock.nsecsElapsed();
        const qint64 ms = qint64(video.time / 10000 * 3600 + video.time / 100 % 100 * 60 + video.time % 100) * 1000
                          + video.millisecond;
        // Still the place a forward seek left.
        if (ms < fromMs)
            return;
        if (perChannel[size_t(channel)]++ == 0) {
            firstAtNs[size_t(channel)] = now;
            firstMs[size_t(channel)] = ms;
        }
        shown[size_t(channel)].push_back(Shown{ms, now});
        latest[size_t(channel)] = std::max(latest[size_t(channel)], ms);
        ++total;
    }
    // Pictures before `from` (ms of the day) are not counted from now on.
    void reset(qint64 from = -1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        fromMs = from;
        std::fill(perChannel.begin(), perChannel.end(), 0);
        std::fill(firstAtNs.begin(), firstAtNs.end(), -1);
        for (auto &v : shown)
            v.clear();
        std::fill(latest.begin(), latest.end(), -1);
        std::fill(firstMs.begin(), firstMs.end(), -1);
        total = 0;
        clock.restart();
    }
    // The latest picture time a channel has presented, -1 before any.
    qint64 latestMs(int channel)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return latest[size_t(channel)];
    }
};

// One channel's pictures with a time in [startMs, endMs): those presented
// in time order, duplicates or out of order, and drops: pictures due in the
// window that never came (gaps of more than 1.5 frame intervals, also at the
// window's edges).
struct WindowCount {
    int presented = 0;
    int duplicates = 0;
    int drops = 0;
    qint64 firstNs = -1, lastNs = -1;
};

WindowCount countWindow(const std::vector<Shown> &shown, qint64 startMs, qint64 endMs, int fps)
{
    WindowCount w;
    const double interval = 1000.0 / fps;
    auto missing = [&](double gap) { return gap > 1.5 * interval ? int(std::lround(gap / interval)) - 1 : 0; };
    double previous = startMs - interval;
    for (const Shown &s : shown) {
        if (s.pictureMs < startMs || s.pictureMs >= endMs)
            continue;
        if (s.pictureMs <= previous) {
            ++w.duplicates;
            continue;
        }
        w.drops += missing(s.pictureMs - previous);
        previous = double(s.pictureMs);
        ++w.presented;
        if (w.firstNs < 0)
            w.firstNs = s.arrivedNs;
        w.lastNs = std::max(w.lastNs, s.arrivedNs);
    }
    w.drops += missing(endMs - previous);
    return w;
}

struct Site {
    SitePtr site;
    ~Site()
    {
        if (site) {
            site->stop();
            site->close();
        }
    }
};

// Display mode 6 hands every picture on as soon as it is decoded: the site
// unpaced, as fast as its readers and decoders go.
void openSite(Site &s, const QString &folder, int channels, quint8 convertMode, Counts &counts, int displayMode = 0)
{
    s.site = makeSite(SITE_TYPE_FILE, displayMode, 0);
    s.site->reset(0);
    SITEINFO info;
    info.siteAddress = folder;
    info.siteKind = SITE_KIND_FILE;
    info.channelMask = channels >= 64 ? ~quint64(0) : (quint64(1) << channels) - 1;
    info.convertMode = convertMode;
    info.streamType.fill(1);
    info.videoCallback = [&counts](PUSHVIDEO *video, bool isCapture) {
        if (!isCapture)
            counts.add(*video);
    };
    s.site->open(&info);
}

QString clockTime(qint64 msOfDay)
{
    const qint64 s = msOfDay / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

bool waitFor(const std::function<bool()> &condition, int seconds)
{
    return testsupport::waitFor(condition, std::chrono::seconds(seconds));
}

// Seconds ffmpeg itself reports for decoding the stream (-benchmark rtime,
// without the process start), best of three runs.
double ffmpegSeconds(const QString &stream, const QStringList &extra)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostats", "-benchmark", "-threads", "1", "-f", "h264",
                                                      "-i", stream}
                                              + extra + QStringList{"-f", "null", "-"});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return -1;
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        const int at = out.indexOf("rtime=");
        if (at < 0)
            return -1;
        const double s = out.mid(at + 6).split('s').first().toDouble();
        if (best < 0 || s < best)
            best = s;
    }
    return best;
}

// Pictures a second of `processes` ffmpeg processes decoding the stream at
// once, one thread each (wall time from the first start to the last end,
// best of three): what every core decodes on this machine as loaded as it is
// now. -1 when ffmpeg cannot be run.
double ffmpegParallelRate(const QString &stream, const QStringList &extra, int processes, int pictures)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::unique_ptr<QProcess>> running;
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < processes; ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(QStringLiteral("ffmpeg"),
                                  QStringList{"-hide_banner", "-nostats", "-threads", "1", "-f", "h264", "-i", stream}
                                      + extra + QStringList{"-f", "null", "-"});
        }
        for (auto &p : running)
            if (!p->waitForFinished(600000) || p->exitCode() != 0)
                return -1;
        const double rate = double(processes) * pictures / (wall.nsecsElapsed() / 1e9);
        best = std::max(best, rate);
    }
    return best;
}

// ffmpeg's peak resident memory (KiB) decoding the stream `decoders` times
// at once on one thread each; -1 when it cannot be run.
long ffmpegPeakKiB(const QString &stream, int decoders)
{
    QStringList args{"-hide_banner", "-nostats", "-benchmark"};
    for (int i = 0; i < decoders; ++i)
        args << "-threads" << "1" << "-f" << "h264" << "-i" << stream;
    for (int i = 0; i < decoders; ++i)
        args << "-map" << QString::number(i) + ":v" << "-frames:v" << "90" << "-threads" << "1" << "-f" << "null"
             << "-";
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    const int at = out.indexOf("maxrss=");
    return at < 0 ? -1 : out.mid(at + 7).split('k').first().toLong();
}

// CPU time this process has used so far (all threads, user and system), ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Indexes of the key frames of an H.264 elementary stream (ffprobe); empty
// when it cannot be run.
std::vector<int> keyFrameIndexes(const QString &stream)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-f", "h264", "-i", stream, "-show_entries", "frame=key_frame",
                                        "-of", "csv=p=0"});
    std::vector<int> keys;
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return keys;
    int index = 0;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QByteArray flag = line.trimmed().split(',').first();
        if (flag.isEmpty())
            continue;
        if (flag == "1")
            keys.push_back(index);
        ++index;
    }
    return keys;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    fixHeapThresholds();  // as the player does
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    av_log_set_level(AV_LOG_ERROR);
    // Two seconds more than the real-time window: play begins a little into
    // the first second, and the window starts at the next whole second.
    int channels = 16, seconds = 22, fps = 30, width = 1920, height = 1080;
    int playSeconds = 20;
    QString folder;
    QString phases = QStringLiteral("throughput,realtime,seek,memory");
    int memoryChild = 0;
    int seekRounds = 1;
    int endRounds = 1, stallSeconds = 10, stallWait = 0, endActions = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &a = args[i];
        const QString &v = args[i + 1];
        if (a == "--channels") channels = v.toInt();
        else if (a == "--seconds") seconds = v.toInt();
        else if (a == "--fps") fps = v.toInt();
        else if (a == "--play-seconds") playSeconds = v.toInt();
        else if (a == "--size") { width = v.section('x', 0, 0).toInt(); height = v.section('x', 1, 1).toInt(); }
        else if (a == "--folder") folder = v;
        else if (a == "--phases") phases = v;
        else if (a == "--memory-child") memoryChild = v.toInt();
        else if (a == "--seek-rounds") seekRounds = std::max(1, v.toInt());
        else if (a == "--rounds") endRounds = std::max(1, v.toInt());
        else if (a == "--stall-seconds") stallSeconds = std::max(1, v.toInt());
        else if (a == "--stall-wait") stallWait = std::max(0, v.toInt());
        else if (a == "--actions") endActions = std::max(0, v.toInt());
    }
    const auto wants = [&](const char *phase) { return phases.split(',').contains(QLatin1String(phase)); };
    channels = std::max(1, std::min(channels, 64));

    if (memoryChild > 0) {
        // A fresh process: what it holds before the site opens is the baseline.
        const long before = residentKiB();
        Counts counts;
        counts.clock.start();
        Site s;
        openSite(s, folder, memoryChild, 0, counts);
        // Three seconds of picture time on every channel, then the highest of
        // a second's samples.
        auto shownFor = [&](qint64 ms) {
            std::lock_guard<std::mutex> lock(counts.mutex);
            for (int c = 0; c < memoryChild; ++c)
                if (counts.firstMs[size_t(c)] < 0 || counts.latest[size_t(c)] - counts.firstMs[size_t(c)] < ms)
                    return false;
            return true;
        };
        const bool played = waitFor([&] { return shownFor(3000); }, 60);
        long during = 0;
        for (int i = 0; i < 10; ++i) {
            during = std::max(during, residentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::printf("memory-child %d %ld %ld %d\n", memoryChild, before, during, played ? 1 : 0);
        return 0;
    }

    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path() + "/rec";
    recgen::Manifest manifest;
    QString esPath = folder == temp.path() + "/rec" ? temp.path() + "/ch0.h264" : folder + ".h264";
    if (!QDir(folder).exists() || QDir(folder).entryList(QDir::Files).isEmpty()) {
        QElapsedTimer t;
        t.start();
        recgen::FolderSpec spec;
        spec.channels = channels;
        spec.base.video.width = width;
        spec.base.video.height = height;
        spec.base.video.fps = fps;
        spec.base.video.gop = 2 * fps; // a 2-second GOP, as recorders write
        spec.base.durationMs = seconds * 1000;
        QString error;
        if (!recgen::writeFolder(folder, spec, manifest, &error)) {
            std::fprintf(stderr, "bench_site: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated %d channels x %d s of %dx%d at %d fps in %.1f s\n", channels, seconds, width, height,
                    fps, t.nsecsElapsed() / 1e9);
        QFile es(esPath);
        if (es.open(QIODevice::WriteOnly))
            es.write(manifest.files[0].elementary);
    } else if (!QFile::exists(esPath)) {
        esPath.clear();
    }
    const int framesPerChannel = seconds * fps;
    const int cores = int(std::thread::hardware_concurrency());

    // 1. Throughput without pacing, from the first picture to the last so
    //    the folder scan is not counted.
    if (wants("throughput")) {
        Counts counts;
        counts.clock.start();
        Site s;
        // Played, not converted: the pictures are made as for the tiles.
        openSite(s, folder, channels, 0, counts, 6);
        waitFor([&] { return counts.total >= channels * framesPerChannel; }, 600);
        const double end = counts.clock.nsecsElapsed() / 1e9;
        qint64 firstNs = -1;
        {
            std::lock_guard<std::mutex> lock(counts.mutex);
            for (int c = 0; c < channels; ++c)
                if (counts.firstAtNs[size_t(c)] >= 0 && (firstNs < 0 || counts.firstAtNs[size_t(c)] < firstNs))
                    firstNs = counts.firstAtNs[size_t(c)];
        }
        const double elapsed = end - std::max<qint64>(firstNs, 0) / 1e9;
        const double rate = counts.total / elapsed;
        std::printf("throughput: %d pictures in %.2f s = %.0f pictures/s (%d channels, RGBA at full size; "
                    "open took %.2f s)\n",
                    int(counts.total), elapsed, rate, channels, std::max<qint64>(firstNs, 0) / 1e9);
        if (!esPath.isEmpty()) {
            // Every core decoding at once, in this run: the ceiling as the
            // machine's load leaves it. The site hands out RGBA pictures, so
            // ffmpeg converts to RGBA too.
            const double ffRate = ffmpegParallelRate(esPath, {"-pix_fmt", "rgba"}, cores, framesPerChannel);
            if (ffRate > 0)
                std::printf("ffmpeg -threads 1 -pix_fmt rgba -f null, %d processes at once: %.0f pictures/s; "
                            "site/ceiling = %.2f (goal >= 0.9)\n",
                            cores, ffRate, rate / ffRate);
        }
    }

    // 2 and 3. Real time at x1, and seeks while playing.
    if (wants("realtime") || wants("seek")) {
        // Before the site plays: the seeks follow its first pictures, and
        // ffmpeg's references do not compete with the site's decoding.
        const bool seekReferences = !esPath.isEmpty() && wants("seek");
        const std::vector<int> keys = seekReferences ? keyFrameIndexes(esPath) : std::vector<int>();
        const double gop = seekReferences ? ffmpegSeconds(esPath, {"-frames:v", QString::number(2 * fps)}) : -1;
        const double one = seekReferences ? ffmpegSeconds(esPath, {"-frames:v", "1"}) : -1;
        // Every core decoding at once: one picture's decode on this machine
        // as loaded as it is now.
        const double parallelRate = seekReferences ? ffmpegParallelRate(esPath, {}, cores, framesPerChannel) : -1;
        const long before = residentKiB();
        Counts counts;
        counts.clock.start();
        Site s;
        openSite(s, folder, channels, 0, counts);
        auto everyChannel = [&](const std::function<bool(int)> &test) {
            for (int c = 0; c < channels; ++c)
                if (!test(c))
                    return false;
            return true;
        };
        waitFor([&] { return everyChannel([&](int c) { return counts.latestMs(c) >= 0; }); }, 60);
        auto *site = static_cast<CSSFFileSite *>(s.site.get());
        if (wants("realtime")) {
        // Resyncs from the moment every channel has begun (at most the
        // window's start) on.
        const int resyncsBefore = site->resyncCount();
        // The window of picture time starts at the next whole second after
        // every channel's first picture, and ends before the recording does.
        // Pictures are counted by their time, so those of the window a
        // channel has already shown count too.
        qint64 lastFirst = 0;
        {
            std::lock_guard<std::mutex> lock(counts.mutex);
            for (int c = 0; c < channels; ++c)
                lastFirst = std::max(lastFirst, counts.firstMs[size_t(c)]);
        }
        const qint64 startMs = (lastFirst / 1000 + 1) * 1000;
        const qint64 recordingEndMs = 12 * 3600 * 1000 + qint64(seconds) * 1000;
        const int span = std::min<qint64>(playSeconds, (recordingEndMs - startMs - 1) / 1000);
        const qint64 endMs = startMs + qint64(span) * 1000;
        // Until every channel has shown a picture past the window.
        const bool passed =
            waitFor([&] { return everyChannel([&](int c) { return counts.latestMs(c) >= endMs; }); }, span + 5);
        const int resyncs = site->resyncCount() - resyncsBefore;
        const long during = residentKiB();

        long presented = 0, duplicates = 0, drops = 0;
        qint64 firstNs = -1, lastNs = -1;
        {
            std::lock_guard<std::mutex> lock(counts.mutex);
            for (int c = 0; c < channels; ++c) {
                const WindowCount w = countWindow(counts.shown[size_t(c)], startMs, endMs, fps);
                presented += w.presented;
                duplicates += w.duplicates;
                drops += w.drops;
                if (w.firstNs >= 0 && (firstNs < 0 || w.firstNs < firstNs))
                    firstNs = w.firstNs;
                lastNs = std::max(lastNs, w.lastNs);
            }
        }
        const long due = long(channels) * fps * span;
        QString note;
        if (span < playSeconds)
            note += QStringLiteral("; the recording ends too soon for %1 s").arg(playSeconds);
        if (!passed)
            note += QStringLiteral("; not every channel got past the window");
        std::printf("real time x1, %d cores, %d channels, %d s of picture time (%s to %s%s): "
                    "presented %ld of %ld due = %.4f (goal >= 0.99), drops %ld, duplicates or out of order %ld, "
                    "clock resyncs %d (goal 0; %d since open); window presented over %.2f s of wall time\n",
                    cores, channels, span, qPrintable(clockTime(startMs)), qPrintable(clockTime(endMs)),
                    qPrintable(note), presented, due, due > 0 ? double(presented) / due : 0.0, drops, duplicates,
                    resyncs, site->resyncCount(), firstNs >= 0 ? (lastNs - firstNs) / 1e9 : 0.0);
        std::printf("resident memory: %ld KiB before, %ld KiB playing = %.0f KiB per channel "
                    "(after the phases before it; see the memory phase)\n",
                    before, during, double(during - before) / channels);
        }

        // 3. Seek latency, at a few targets in the middle, against ffmpeg
        //    decoding one GOP of the same stream.
        if (wants("seek")) {
            std::vector<double> latencies;
            std::vector<double> cpu;
            // Pictures decoded up to each target's first one: from the key
            // frame at or before it, the target's picture included.
            std::vector<int> decodedUpTo;
            std::vector<int> targets;
            for (int round = 0; round < seekRounds; ++round)
                targets.insert(targets.end(), {seconds / 4, seconds / 2, seconds / 4 * 3});
            for (int target : targets) {
                const int index = target * fps;
                int key = -1;
                for (int k : keys)
                    if (k <= index)
                        key = k;
                decodedUpTo.push_back(key < 0 ? -1 : index - key + 1);
                // A picture of the old place handed on while the seek runs
                // is no picture of the target.
                counts.reset((12 * 3600 + qint64(target)) * 1000);
                const double cpuBefore = cpuMs();
                s.site->seek(2024, 1, 31, 12, target / 60, target % 60, false);
                const qint64 returnedNs = counts.clock.nsecsElapsed();
                const bool all = waitFor([&] {
                    std::lock_guard<std::mutex> lock(counts.mutex);
                    for (int c = 0; c < channels; ++c)
                        if (counts.firstAtNs[size_t(c)] < 0)
                            return false;
                    return true;
                }, 30);
                qint64 slowest = 0;
                {
                    std::lock_guard<std::mutex> lock(counts.mutex);
                    for (int c = 0; c < channels; ++c)
                        slowest = std::max(slowest, counts.firstAtNs[size_t(c)]);
                }
                cpu.push_back(cpuMs() - cpuBefore);
                const int handedOn = counts.total;
                latencies.push_back(slowest / 1e6);
                std::printf("seek to 12:%02d:%02d: every channel's first picture after %.1f ms%s (%d pictures "
                            "decoded per channel, the seek call returned after %.1f ms, %d pictures handed on meanwhile, CPU "
                            "time %.0f ms; load %s)\n",
                            target / 60, target % 60, slowest / 1e6, all ? "" : " (not all channels)",
                            decodedUpTo.back(), returnedNs / 1e6, handedOn, cpu.back(), qPrintable(benchstats::loadAverage()));
            }
            const double med = median(latencies);
            std::printf("seek, %d channels of %dx%d: median %.1f ms (%.1f to %.1f); CPU time per seek: median %.0f ms "
                        "(%.0f to %.0f)\n",
                        channels, width, height, med, *std::min_element(latencies.begin(), latencies.end()),
                        *std::max_element(latencies.begin(), latencies.end()), median(cpu),
                        *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
            if (!esPath.isEmpty()) {
                if (gop > 0 && one > 0)
                    std::printf("ffmpeg one GOP (%d pictures): %.1f ms; one picture: %.1f ms (decode time ffmpeg "
                                "reports)\n",
                                2 * fps, gop * 1000, one * 1000);
                if (gop > 0) {
                    const double goal = 1.2 * gop * 1000 + 30;
                    std::printf("seek goal (1.2 x GOP + 30 ms): %.1f ms; seek ratio (median / goal): %.2f "
                                "(goal <= 1)\n",
                                goal, med / goal);
                }
                // The decode alone, spread over every core: channels x pictures
                // up to the target x one picture's decode (ffmpeg's GOP less
                // its first picture, which carries the start-up).
                const int frames = 2 * fps;
                if (gop > one && one > 0 && !decodedUpTo.empty() && decodedUpTo.front() > 0) {
                    const double perPicture = (gop - one) * 1000 / (frames - 1);
                    std::vector<double> ratios;
                    for (size_t i = 0; i < latencies.size(); ++i)
                        ratios.push_back(latencies[i] / (channels * decodedUpTo[i] * perPicture / cores));
                    const double bound = channels * decodedUpTo.front() * perPicture / cores;
                    std::printf("seek decode lower bound (%d channels x %d pictures x %.2f ms / %d cores): %.1f ms; "
                                "seek ratio against it: median %.2f (%.2f to %.2f; goal <= 1.25); the decode alone "
                                "takes %.0f ms of CPU time\n",
                                channels, decodedUpTo.front(), perPicture, cores, bound, median(ratios),
                                *std::min_element(ratios.begin(), ratios.end()),
                                *std::max_element(ratios.begin(), ratios.end()), bound * cores);
                }
                // The same bound with the pictures every core decoded at once
                // in this run (a shared machine decodes fewer).
                if (parallelRate > 0 && !decodedUpTo.empty() && decodedUpTo.front() > 0) {
                    std::vector<double> ratios;
                    for (size_t i = 0; i < latencies.size(); ++i)
                        ratios.push_back(latencies[i] / (channels * decodedUpTo[i] * 1000.0 / parallelRate));
                    std::printf("seek decode bound as loaded (%d channels x %d pictures / %.0f pictures/s of %d "
                                "ffmpeg processes at once): %.1f ms; seek ratio against it: median %.2f (%.2f to "
                                "%.2f; goal <= 1.25)\n",
                                channels, decodedUpTo.front(), parallelRate, cores,
                                channels * decodedUpTo.front() * 1000.0 / parallelRate, median(ratios),
                                *std::min_element(ratios.begin(), ratios.end()),
                                *std::max_element(ratios.begin(), ratios.end()));
                }
            }
        }
    }

    // 5. Play to the end, round after round.
    if (wants("end")) {
        // The last picture of every channel: the recording's last unit.
        const qint64 lastMs = 12 * 3600 * 1000 + qint64(seconds) * 1000 - (1000 + fps - 1) / fps;
        int stalls = 0;
        for (int round = 1; round <= endRounds; ++round) {
            Counts counts;
            counts.clock.start();
            Site s;
            openSite(s, folder, channels, 0, counts);
            if (endActions > 0) {
                // A user at the controls in the first part of the round;
                // then play on at x1 from where it stands.
                std::srand(unsigned(round));
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                QStringList done;
                for (int n = 0; n < endActions; ++n) {
                    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
                    const bool known = s.site->getPlayTime(&y, &mo, &d, &h, &mi, &sec);
                    const bool early = known && h == 12 && mi == 0 && sec < seconds / 2;
                    switch (std::rand() % 6) {
                    case 0:
                        s.site->pause();
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 600));
                        s.site->resume();
                        done << "pause";
                        break;
                    case 1:
                        s.site->setSpeed(SPEED_INDEX_NORMAL + 1 + std::rand() % 2, false);
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 300));
                        s.site->setSpeed(SPEED_INDEX_NORMAL, false);
                        done << "fast";
                        break;
                    case 2:
                        if (early) {
                            s.site->seek(y, mo, d, h, mi, sec, false);
                            done << "seek";
                        }
                        break;
                    case 3:
                        for (int c = 0; c < channels; ++c)
                            s.site->setChannelDisplaySize(1, c, 160 + std::rand() % 800, 90 + std::rand() % 500);
                        done << "resize";
                        break;
                    case 4:
                        s.site->stepForward();
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 200));
                        s.site->stepForward();
                        s.site->resume();
                        done << "step";
                        break;
                    case 5:
                        if (early) {
                            s.site->setSpeed(SPEED_INDEX_NORMAL - 2, false);
                            std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 300));
                            s.site->setSpeed(SPEED_INDEX_NORMAL, false);
                            done << "reverse";
                        }
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100 + std::rand() % 500));
                }
                s.site->resume();
                counts.reset();
                std::printf("round %d actions: %s\n", round, qPrintable(done.join(' ')));
            }
            QElapsedTimer sinceProgress;
            sinceProgress.start();
            int seen = -1;
            bool stalled = false;
            for (;;) {
                bool all = true;
                for (int c = 0; c < channels; ++c)
                    all = all && counts.latestMs(c) >= lastMs;
                if (all)
                    break;
                if (counts.total != seen) {
                    seen = counts.total;
                    sinceProgress.restart();
                } else if (sinceProgress.elapsed() > stallSeconds * 1000) {
                    stalled = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            QString last;
            for (int c = 0; c < channels; ++c) {
                const qint64 ms = counts.latestMs(c);
                last += QStringLiteral(" ch%1=%2.%3").arg(c).arg(ms < 0 ? QStringLiteral("none") : clockTime(ms))
                            .arg(ms < 0 ? 0 : ms % 1000, 3, 10, QLatin1Char('0'));
            }
            std::printf("end round %d: %s after %.1f s (load %s);%s\n", round,
                        stalled ? "STALL" : "every channel reached its last picture",
                        counts.clock.nsecsElapsed() / 1e9, qPrintable(benchstats::loadAverage()), qPrintable(last));
            if (stalled) {
                ++stalls;
                if (stallWait > 0) {
                    std::printf("pid %lld waits %d s\n", qint64(QCoreApplication::applicationPid()), stallWait);
                    std::this_thread::sleep_for(std::chrono::seconds(stallWait));
                }
            }
        }
        std::printf("end: %d of %d rounds stalled\n", stalls, endRounds);
    }

    // 4. Memory per channel, one fresh process per channel count.
    if (wants("memory")) {
        const long ff1 = esPath.isEmpty() ? -1 : ffmpegPeakKiB(esPath, 1);
        const long ff16 = esPath.isEmpty() ? -1 : ffmpegPeakKiB(esPath, 16);
        // A decoder holds at least its pictures (several of 1.5 bytes a
        // pixel): a smaller growth measured nothing and gives no ratio.
        const double smallestDecoderKiB = 2 * 1.5 * width * height / 1024.0;
        const double grown = ff1 > 0 && ff16 > 0 ? (ff16 - ff1) / 15.0 : -1;
        const double ffPerDecoder = grown >= smallestDecoderKiB ? grown : -1;
        for (int n : {1, 4, 16}) {
            if (n > channels)
                break;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--folder", folder, "--seconds", QString::number(seconds), "--fps", QString::number(fps),
                         "--size", QStringLiteral("%1x%2").arg(width).arg(height), "--memory-child",
                         QString::number(n)});
            if (!child.waitForFinished(120000)) {
                child.kill();
                child.waitForFinished();
            }
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (f.size() < 5 || f[0] != "memory-child") {
                std::printf("memory, %d channels: the child process gave no figure\n", n);
                continue;
            }
            const long before = f[2].toLong(), during = f[3].toLong();
            const double perChannel = double(during - before) / n / 1024.0;
            const QString reference =
                ffPerDecoder > 0 ? QString::asprintf("ffmpeg -threads 1: %.1f MiB per decoder (16 against 1); ratio %.2f",
                                                     ffPerDecoder / 1024.0, perChannel * 1024.0 / ffPerDecoder)
                                 : QString::asprintf("no ffmpeg reference (it grew %.1f MiB per decoder, less than "
                                                     "two pictures)",
                                                     grown / 1024.0);
            std::printf("memory, %2d channels (fresh process): %.1f MiB before, %.1f MiB playing = %.1f MiB per "
                        "channel%s; %s\n",
                        n, before / 1024.0, during / 1024.0, perChannel, f[4] == "1" ? "" : " (not all played)",
                        qPrintable(reference));
        }
    }
    return 0;
}
