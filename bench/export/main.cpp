// Times the export writers against ffmpeg doing the same job in the same run.
//   bench_export [--seconds N] [--avi-frames N] [--runs N]
// MP4: a 1920x1080 H.264 recording through CMP4_Core against
//      `ffmpeg -f h264 -i stream -c copy out.mp4`.
// AVI: decoded RGBA pictures through CAVI_Core against
//      `ffmpeg -f rawvideo -pix_fmt rgba -i pictures -c:v mpeg4` with the same
//      size, bit rate and group of pictures.
// Through the site: the whole recording exported by a conversion site
//      (open to stopExport), AVI against `ffmpeg -threads 1` decoding and
//      encoding mpeg4 at the same size, bit rate and GOP, MP4 against
//      `ffmpeg -c copy` (a site nobody watches).
// ffmpeg's times include its process start (the unwatched MP4 is also
// compared with ffmpeg's own -benchmark time); each side takes its best run.

#include "IExport.h"
#include "ISite.h"
#include "MediaSourceCodes.h"
#include "PlaybackPtr.h"
#include "RecGen.h"
#include "SiteInfo.h"
#include "SiteRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFps = 25;

double bestOf(int runs, const std::function<bool()> &job)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!job())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// rtimeMs, when given: ffmpeg's own -benchmark time of its work, without
// its process start and the opening of its files.
bool runFfmpeg(const QStringList &args, double *rtimeMs = nullptr)
{
    QProcess p;
    // The benchmark line is logged at the info level.
    QStringList all{"-v", rtimeMs ? "info" : "error", "-nostdin", "-y"};
    if (rtimeMs)
        all << "-benchmark";
    p.start("ffmpeg", all + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    if (rtimeMs) {
        const QString text = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        const int at = text.indexOf("rtime=");
        if (at < 0)
            return false;
        *rtimeMs = text.mid(at + 6).section('s', 0, 0).toDouble() * 1000;
    }
    return true;
}

bool exportFrames(int type, const QString &path, const std::vector<EXPORTFRAME> &frames)
{
    QFile::remove(path);
    ExportPtr writer = makeExport(type);
    if (!writer)
        return false;
    EXPORTPARAMS params;
    params.path = path.toStdString();
    params.fps = kFps;
    bool ok = writer->open(params);
    for (const EXPORTFRAME &f : frames)
        ok = ok && writer->writeFrame(f);
    writer->close();
    return ok;
}

// The whole recording of channel 0 exported by a conversion site; false
// when the site gives up or takes more than ten minutes. watched false: no
// picture callback (a conversion nobody watches).
// The site's start-up (open to first picture, or to the source's open when
// unwatched) of the last run, in ms.
double g_siteStartMs = 0;

bool exportThroughSite(int type, const QString &recording, const QString &path, bool watched = true)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> firstNs{-1};
    QFile::remove(path);
    SitePtr site = makeSite(SITE_TYPE_FILE, 0, 0);
    if (!site)
        return false;
    site->reset(0);
    SITEINFO info;
    info.siteAddress = recording;
    info.siteKind = SITE_KIND_FILE;
    info.channelMask = 1;
    info.cameraCount = 1;
    info.convertMode = 1;
    info.streamType.fill(1);
    std::atomic<int> pictures{0};
    std::atomic<bool> fileFinished{false};
    if (watched) {
        info.videoCallback = [&](PUSHVIDEO *, bool isCapture) {
            if (!isCapture && pictures++ == 0)
                firstNs = clock.nsecsElapsed();
        };
    }
    info.statusCallback = [&](quint64, quint64, int code, const char *, int, quint64) {
        if (code == SOURCE_STATUS_OPEN_FINISHED && !watched)
            firstNs = clock.nsecsElapsed();
        if (code == SOURCE_STATUS_FILE_FINISHED)
            fileFinished = true;
    };
    site->open(&info);
    site->startExport(path, 0, type, 1, 0);
    bool ok = site->isExporting(0);
    if (!ok)
        std::fprintf(stderr, "the site does not export\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // Until the first picture the source may not have opened its file yet,
    // and the site then reports the conversion as done.
    while (ok && ((watched ? pictures == 0 : !fileFinished) || !site->isConversionDone(0))) {
        if (std::chrono::steady_clock::now() > deadline || !site->isExporting(0)) {
            std::fprintf(stderr, "the site's export stopped before its end\n");
            ok = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!site->stopExport(0)) {
        std::fprintf(stderr, "the site's export could not be finished\n");
        ok = false;
    }
    site->stop();
    site->close();
    g_siteStartMs = firstNs / 1e6;
    return ok && QFileInfo(path).size() > 0;
}

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = argValue(args, "--seconds", 20);
    const int aviFrames = argValue(args, "--avi-frames", 100);
    const int runs = argValue(args, "--runs", 3);
    av_log_set_level(AV_LOG_ERROR);

    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.video.width = kWidth;
    spec.video.height = kHeight;
    spec.video.fps = kFps;
    spec.video.gop = kFps;
    spec.video.quality = 23;
    spec.durationMs = seconds * 1000;
    recgen::Manifest manifest;
    QString error;
    std::printf("making a %dx%d H.264 recording of %d s...\n", kWidth, kHeight, seconds);
    if (!recgen::writeRecording(dir.filePath("rec.ssf"), spec, manifest, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const recgen::FileInfo &file = manifest.files.first();
    const QString stream = dir.filePath("rec.h264");
    QFile es(stream);
    es.open(QIODevice::WriteOnly);
    es.write(file.elementary);
    es.close();

    std::vector<EXPORTFRAME> packets;
    quint32 previous = 0;
    for (int index : file.unitIndexes) {
        const recgen::UnitInfo &unit = manifest.units[index];
        if (!unit.video)
            continue;
        EXPORTFRAME f;
        f.width = kWidth;
        f.height = kHeight;
        f.length = unit.plain.size();
        f.duration = packets.empty() ? 0 : int(unit.unitTimeMs - previous);
        f.data = reinterpret_cast<const uint8_t *>(unit.plain.constData());
        previous = unit.unitTimeMs;
        packets.push_back(f);
    }

    const double mp4Ours = bestOf(runs, [&] { return exportFrames(0, dir.filePath("ours.mp4"), packets); });
    const double mp4Ffmpeg = bestOf(runs, [&] {
        return runFfmpeg({"-f", "h264", "-r", QString::number(kFps), "-i", stream, "-c", "copy", dir.filePath("ff.mp4")});
    });
    std::printf("MP4 copy, %zu frames (%.1f MB): ours %.1f ms, ffmpeg -c copy %.1f ms, ratio %.2f\n", packets.size(),
                file.elementary.size() / 1e6, mp4Ours, mp4Ffmpeg, mp4Ours / mp4Ffmpeg);

    // The decoded pictures, once, for both encoders.
    const QString raw = dir.filePath("pictures.rgba");
    if (!runFfmpeg({"-i", stream, "-frames:v", QString::number(aviFrames), "-f", "rawvideo", "-pix_fmt", "rgba", raw}))
        return 1;
    QFile rawFile(raw);
    rawFile.open(QIODevice::ReadOnly);
    const QByteArray pictures = rawFile.readAll();
    const int pictureBytes = kWidth * kHeight * 4;
    std::vector<EXPORTFRAME> rgba;
    for (int at = 0; at + pictureBytes <= pictures.size(); at += pictureBytes) {
        EXPORTFRAME f;
        f.width = kWidth;
        f.height = kHeight;
        f.length = pictureBytes;
        f.duration = 1000 / kFps;
        f.data = reinterpret_cast<const uint8_t *>(pictures.constData() + at);
        rgba.push_back(f);
    }
    const double aviOurs = bestOf(runs, [&] { return exportFrames(1, dir.filePath("ours.avi"), rgba); });
    const double aviFfmpeg = bestOf(runs, [&] {
        return runFfmpeg({"-f", "rawvideo", "-pix_fmt", "rgba", "-s", QString("%1x%2").arg(kWidth).arg(kHeight), "-r",
                          QString::number(kFps), "-i", raw, "-c:v", "mpeg4", "-b:v", "4194304", "-g",
                          QString::number(kFps), "-qmin", "10", "-qmax", "31", "-sws_flags", "bilinear",
                          dir.filePath("ff.avi")});
    });
    std::printf("AVI mpeg4, %zu frames: ours %.1f ms, ffmpeg -c:v mpeg4 %.1f ms, ratio %.2f\n", rgba.size(), aviOurs,
                aviFfmpeg, aviOurs / aviFfmpeg);
    const double start = bestOf(runs, [&] {
        return runFfmpeg({"-f", "lavfi", "-i", "color=size=16x16", "-frames:v", "1", "-f", "null", "-"});
    });
    std::printf("ffmpeg process start (one 16x16 picture to null): %.1f ms\n", start);
    std::printf("ratios without ffmpeg's start: MP4 %.2f, AVI %.2f\n", mp4Ours / std::max(1.0, mp4Ffmpeg - start),
                aviOurs / std::max(1.0, aviFfmpeg - start));

    // The whole export through a conversion site.
    QFile table(dir.filePath("rec.ttx"));
    const QByteArray ttx = recgen::timeTableBytes(file, spec);
    if (!table.open(QIODevice::WriteOnly) || table.write(ttx) != ttx.size())
        return 1;
    table.close();
    const QString recording = dir.filePath("rec.ssf");
    const double siteAvi = bestOf(runs, [&] { return exportThroughSite(1, recording, dir.filePath("site.avi")); });
    const double siteAviStart = g_siteStartMs;
    const double ffAvi = bestOf(runs, [&] {
        return runFfmpeg({"-threads", "1", "-f", "h264", "-r", QString::number(kFps), "-i", stream, "-threads", "1",
                          "-c:v", "mpeg4", "-b:v", "4194304", "-g", QString::number(kFps), "-qmin", "10", "-qmax",
                          "31", dir.filePath("ff1.avi")});
    });
    const double siteMp4 = bestOf(runs, [&] { return exportThroughSite(0, recording, dir.filePath("site.mp4"), false); });
    const double siteMp4Start = g_siteStartMs;
    std::printf("through the site, %zu pictures: AVI %.1f ms (first picture after %.1f ms) against ffmpeg -threads 1 "
                "decode + mpeg4 %.1f ms: ratio %.2f; without either start-up %.2f (goal <= 1.25)\n",
                packets.size(), siteAvi, siteAviStart, ffAvi, siteAvi / ffAvi,
                std::max(0.0, siteAvi - siteAviStart) / std::max(1.0, ffAvi - start));
    std::printf("through an unwatched site: MP4 %.1f ms (source open after %.1f ms) against ffmpeg -c copy %.1f ms: ratio "
                "%.2f; without either start-up %.2f (goal <= 2)\n",
                siteMp4, siteMp4Start, mp4Ffmpeg, siteMp4 / mp4Ffmpeg,
                std::max(0.0, siteMp4 - siteMp4Start) / std::max(1.0, mp4Ffmpeg - start));
    // ffmpeg's own measure of the copy, start-up excluded on its side too.
    double copyWork = 1e30;
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        if (runFfmpeg({"-f", "h264", "-r", QString::number(kFps), "-i", stream, "-c", "copy", dir.filePath("ff.mp4")},
                      &ms))
            copyWork = std::min(copyWork, ms);
    }
    std::printf("unwatched site MP4 without its start-up %.1f ms against ffmpeg -c copy's own -benchmark rtime "
                "%.1f ms: ratio %.2f (goal <= 2)\n",
                std::max(0.0, siteMp4 - siteMp4Start), copyWork,
                std::max(0.0, siteMp4 - siteMp4Start) / std::max(0.1, copyWork));
    std::printf("file sizes: ours.mp4 %lld, ff.mp4 %lld, ours.avi %lld, ff.avi %lld\n",
                QFileInfo(dir.filePath("ours.mp4")).size(), QFileInfo(dir.filePath("ff.mp4")).size(),
                QFileInfo(dir.filePath("ours.avi")).size(), QFileInfo(dir.filePath("ff.avi")).size());
    return 0;
}
