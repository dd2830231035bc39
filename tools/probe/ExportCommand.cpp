// probe export: one channel of a recording (read alone) or folder written
// to an MP4 or AVI file through a file site's export, as the batch converter does: a
// conversion site (no pacing) on that channel, ISite::startExport right
// after open, ISite::stopExport once the channel's data is over (or S
// seconds of recording have been exported).
//
//   probe export PATH --channel C (--mp4 OUT | --avi OUT) [--seconds S]
//                [--password P] [--layout backup|recorder] [--unstamped]
//
// C counts from 0. The writer never overwrites: OUT may end up as
// "name(1).mp4", and a picture-size change continues in a numbered file, so
// the files written are found by comparing OUT's folder before and after.
//
// Lines: {"type":"status"} for every status of the media source,
// {"type":"file"} per file written (path and bytes), {"type":"summary"}
// with the pictures decoded and their first and last time, and "damaged":
// each stretch of damaged data skipped ({"from", "to", "path", "text"},
// times "yyyy-MM-dd hh:mm:ss.zzz" or null for the file's start or end; the
// file holds the last picture before it over its time), and "left_out":
// each recording of the channel left out because another file plays its
// time ({"path", "kept"}: a copy under another name), and "ended_early":
// why the export ended before the recording's end when the recording was
// cut short, removed, replaced or could not be read under it (null when it
// was not). "completed" is
// true for a finished export that wrote a file and a picture and left no
// recording out for its password; any other export is an error (exit 1).

#include "ExportCommand.h"
#include "FileLeftOut.h"
#include "Probe.h"

#include "ISite.h"
#include "MediaSourceCodes.h"
#include "PlaybackPtr.h"
#include "SideFiles.h"
#include "SiteRecords.h"
#include "SkippedData.h"
#include "TimeTable.h"
#include "WaitFor.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace probe {

namespace {

struct ExportOptions : SourceOptions {
    int channel = -1;
    int type = -1;   // 0 MP4, 1 AVI
    QString out;
    double seconds = -1;  // < 0: to the end
    bool unstamped = false; // AVI pictures without the camera and time stamp
};

QString parseExport(const QStringList &args, ExportOptions &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto next = [&](QString &out) { return nextArgument(args, i, out); };
        QString value;
        if (a == QLatin1String("--channel")) {
            bool ok = false;
            if (next(value))
                o.channel = value.toInt(&ok);
            if (!ok || o.channel < 0 || o.channel > 63)
                return QStringLiteral("--channel takes a channel from 0 to 63");
        } else if (a == QLatin1String("--mp4") || a == QLatin1String("--avi")) {
            if (o.type >= 0)
                return QStringLiteral("give one of --mp4 and --avi");
            if (!next(o.out) || o.out.isEmpty())
                return QStringLiteral("%1 takes an output file").arg(a);
            o.type = a == QLatin1String("--mp4") ? 0 : 1;
        } else if (a == QLatin1String("--unstamped")) {
            // main() leaves the text out: no GUI application draws it.
            o.unstamped = true;
        } else if (a == QLatin1String("--seconds")) {
            bool ok = false;
            if (next(value))
                o.seconds = value.toDouble(&ok);
            if (!ok || o.seconds <= 0 || o.seconds > 86400)
                return QStringLiteral("--seconds takes a number above 0");
        } else {
            const QString error = takeSourceOptionOrRefuse(args, i, OptionPassword | OptionLayout | OptionPath, o);
            if (!error.isEmpty())
                return error;
        }
    }
    if (o.path.isEmpty())
        return QStringLiteral("export needs a PATH");
    if (o.channel < 0)
        return QStringLiteral("export needs --channel C");
    if (o.type < 0)
        return QStringLiteral("export needs --mp4 OUT or --avi OUT");
    return QString();
}


struct PictureCount {
    std::mutex mutex;
    int pictures = 0;
    Stamp first{}, last{};
    std::atomic<int> total{0};
    std::atomic<bool> pastLimit{false};
    std::atomic<bool> released{false};  // the export is stopped after the limit
};

// Adds a stretch to the list, as one with a stretch it shares time with
// (a channel's files never do), under the path told first.
void mergeStretch(std::vector<SkippedData> *list, SkippedData stretch)
{
    for (auto it = list->begin(); it != list->end();) {
        if (!it->overlaps(stretch)) {
            ++it;
            continue;
        }
        stretch.path = it->path;
        // An invalid start or end is the file's own: it reaches furthest.
        stretch.merge(*it);
        it = list->erase(it);
    }
    list->push_back(stretch);
    std::sort(list->begin(), list->end(), [](const SkippedData &a, const SkippedData &b) {
        return !a.from.isValid() ? b.from.isValid() : b.from.isValid() && a.from < b.from;
    });
}

QSet<QString> filesIn(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

int exportCommand(const QStringList &args)
{
    ExportOptions o;
    const QString error = parseExport(args, o);
    if (!error.isEmpty())
        return fail(error);
    if (!QFileInfo::exists(o.path))
        return fail(QStringLiteral("no such file or folder: %1").arg(o.path), 1);
    const QFileInfo out(o.out);
    const QString outFolder = out.absolutePath();
    if (!QFileInfo(outFolder).isDir())
        return fail(QStringLiteral("no such folder for the export: %1").arg(outFolder), 1);
    if (out.isDir())
        return fail(QStringLiteral("the export target is a folder: %1").arg(o.out), 1);
    const QSet<QString> before = filesIn(outFolder);

    SitePtr site = makeSite(SITE_TYPE_FILE, 0, 0);
    if (!site)
        return fail(QStringLiteral("cannot create the site"), 1);
    site->reset(0);

    PictureCount count;
    std::atomic<bool> openFinished{false};
    const quint64 mask = quint64(1) << o.channel;
    PasswordRefusals refusals(mask);
    std::mutex skippedLock;
    // Stretches told of one file that share time are one stretch: the
    // reader tells what it skipped, the decoder the pictures built on it.
    std::vector<SkippedData> skipped;
    QJsonArray leftOut;
    // Recordings of the channel left out for a time table that cannot be
    // used: their time is missing from the export.
    QStringList unusable;
    // Why the recording ended under the export (empty: it did not).
    QString endedBy;
    bool unreadable = false;

    SITEINFO info;
    // Named as the converter names a recording's site: by the camera of
    // its time table (its pictures are stamped with it).
    if (QFileInfo(o.path).isFile()) {
        const QString tablePath = sidefiles::findSideFile(o.path, QStringLiteral(".ttx"));
        QFile table(tablePath);
        VORNE_STRUCTURE::ORVA_TTXFILE ttx;
        if (!tablePath.isEmpty() && table.open(QIODevice::ReadOnly) && table.size() <= recformat::MAX_SIDE_FILE_SIZE
            && ttx.parse(table.readAll()) >= 0)
            info.siteName = QString::fromUtf8(ttx.nameBytes());
    }
    info.siteAddress = o.path;
    info.password = o.password;
    info.siteKind = SITE_KIND_FILE;
    info.layoutMode = o.layout >= 0 ? o.layout : guessLayout(o.path);
    info.channelIndex = quint64(o.channel);
    info.channelMask = mask;
    info.cameraCount = 1;
    info.convertMode = 1;
    info.streamType.fill(1);
    // Conversion mode hands each picture to this callback before the writer:
    // the first picture past the limit waits here until the export is
    // stopped, so the file ends exactly at the limit.
    info.videoCallback = [&](PUSHVIDEO *video, bool isCapture) {
        if (isCapture || video->channel != o.channel || count.pastLimit)
            return;
        const Stamp stamp{video->date, video->time, video->millisecond};
        {
            std::lock_guard<std::mutex> lock(count.mutex);
            if (count.pictures > 0 && o.seconds > 0 && toMs(stamp) - toMs(count.first) >= qint64(o.seconds * 1000)) {
                count.pastLimit = true;
            } else {
                if (count.pictures == 0)
                    count.first = stamp;
                count.last = stamp;
                ++count.pictures;
                ++count.total;
                return;
            }
        }
        testsupport::waitFor([&] { return bool(count.released); }, std::chrono::seconds(10));
    };
    info.statusCallback = [&](quint64, quint64, int code, const char *text, int, quint64) {
        printLine(QJsonObject{{"type", "status"}, {"code", code},
                              {"text", text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue()}});
        refusals.onStatus(code, text);
        // The recording ended under the export (its reads failing count
        // while they fail), as the converter's row tells it.
        if (code == SOURCE_STATUS_FILE_CUT_SHORT || code == SOURCE_STATUS_FILE_REMOVED
            || code == SOURCE_STATUS_FILE_CHANGED || code == SOURCE_STATUS_FILE_UNREADABLE
            || code == SOURCE_STATUS_FILE_READABLE) {
            std::lock_guard<std::mutex> lock(skippedLock);
            if (code == SOURCE_STATUS_FILE_UNREADABLE)
                unreadable = true;
            else if (code == SOURCE_STATUS_FILE_READABLE)
                unreadable = false;
            else
                endedBy = code == SOURCE_STATUS_FILE_CUT_SHORT  ? QStringLiteral("the recording was cut short")
                          : code == SOURCE_STATUS_FILE_REMOVED ? QStringLiteral("the recording was removed")
                                                               : QStringLiteral("the recording was replaced");
        }
        SkippedData stretch;
        if (code == SOURCE_STATUS_DATA_SKIPPED && SkippedData::parse(text, &stretch)) {
            std::lock_guard<std::mutex> lock(skippedLock);
            mergeStretch(&skipped, stretch);
        }
        if (code == SOURCE_STATUS_NO_TIMETABLE && text != nullptr) {
            static const QRegularExpression entry(QStringLiteral("Ch\\.(\\d+): (.+)"));
            for (const QString &part : QString::fromUtf8(text).split(QStringLiteral(" / "))) {
                const QRegularExpressionMatch m = entry.match(part);
                if (m.hasMatch() && m.captured(1).toInt() - 1 == o.channel) {
                    std::lock_guard<std::mutex> lock(skippedLock);
                    leftOut.append(QJsonObject{{"path", m.captured(2)}, {"reason", "its time table cannot be used"}});
                    unusable << m.captured(2);
                }
            }
        }
        FileLeftOut file;
        if (code == SOURCE_STATUS_FILE_LEFT_OUT && FileLeftOut::parse(text, &file)) {
            std::lock_guard<std::mutex> lock(skippedLock);
            leftOut.append(QJsonObject{{"path", file.path}, {"kept", file.kept}});
        }
        if (code == SOURCE_STATUS_OPEN_FINISHED)
            openFinished = true;
    };

    site->open(&info);
    site->startExport(out.absoluteFilePath(), o.channel, o.type, 1, 0);
    const bool started = site->isExporting(o.channel);

    // Until the channel's data is over (or the limit is passed) and no
    // picture came for a while: the decode queue is empty then.
    const auto quietFor = std::chrono::milliseconds(300);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    int lastTotal = -1;
    auto quietSince = std::chrono::steady_clock::now();
    while (started && std::chrono::steady_clock::now() < deadline && !count.pastLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (count.total != lastTotal) {
            lastTotal = count.total;
            quietSince = std::chrono::steady_clock::now();
            continue;
        }
        // The source is through and the worker has gone through its queue:
        // on a busy machine the first picture may take longer than the
        // quiet time to come.
        const bool over = openFinished && site->allChannelsFinished() && site->isConversionDone(o.channel);
        if (over && std::chrono::steady_clock::now() - quietSince > quietFor)
            break;
        if (!site->isExporting(o.channel))
            break;  // the writer gave up (a failed write)
    }
    bool exporting = site->isExporting(o.channel);
    // Finishing the file (index, trailer, rename) can fail too.
    if (exporting && !site->stopExport(o.channel))
        exporting = false;
    count.released = true;
    site->flushDecoders();
    site->closeChannels(mask);
    site->stop();
    site->close();
    site.reset();

    if (!started)
        return fail(QStringLiteral("cannot write the export file %1").arg(o.out), 1);

    QStringList written;
    for (const QString &name : filesIn(outFolder)) {
        if (!before.contains(name) && !name.startsWith(QLatin1Char('.')))
            written << name;
    }
    written.sort();
    for (const QString &name : written) {
        const QFileInfo file(QDir(outFolder).filePath(name));
        printLine(QJsonObject{{"type", "file"}, {"path", file.absoluteFilePath()}, {"bytes", file.size()}});
    }
    std::lock_guard<std::mutex> lock(count.mutex);
    const bool empty = written.isEmpty() || count.pictures == 0;
    QString refused = refusals.message(!empty);
    {
        std::lock_guard<std::mutex> skippedGuard(skippedLock);
        if (!unusable.isEmpty()) {
            const QString tables = QStringLiteral("%1 of channel %2 left out: its time table cannot be used")
                                       .arg(unusable.join(QStringLiteral(", ")))
                                       .arg(o.channel);
            refused = refused.isEmpty() ? tables : refused + QStringLiteral("; ") + tables;
        }
    }
    QJsonObject summary{{"type", "summary"},
                        {"channel", o.channel},
                        {"format", o.type == 0 ? "mp4" : "avi"},
                        {"pictures", count.pictures},
                        {"files", written.size()},
                        {"completed", exporting && !empty && refused.isEmpty()}};
    if (count.pictures > 0) {
        summary["first"] = stampObject(count.first);
        summary["last"] = stampObject(count.last);
    }
    {
        const auto timeValue = [](const QDateTime &t) {
            return t.isValid() ? QJsonValue(t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))) : QJsonValue();
        };
        QJsonArray damaged;
        std::lock_guard<std::mutex> skippedGuard(skippedLock);
        for (const SkippedData &stretch : skipped)
            damaged.append(QJsonObject{{"from", timeValue(stretch.from)},
                                       {"to", timeValue(stretch.to)},
                                       {"path", stretch.path},
                                       {"sound_only", stretch.soundOnly},
                                       {"text", stretch.describe()}});
        summary["damaged"] = damaged;
        summary["left_out"] = leftOut;
        const QString ended = !endedBy.isEmpty() ? endedBy
                              : unreadable       ? QStringLiteral("the recording cannot be read")
                                                 : QString();
        summary["ended_early"] = ended.isEmpty() ? QJsonValue() : QJsonValue(ended);
    }
    printLine(summary);
    // A writer that got no picture reports a failed finish too: say why.
    if (!exporting && count.pictures > 0)
        return fail(QStringLiteral("the export failed: a write or finishing the file did not succeed"), 1);
    if (empty) {
        return fail(QStringLiteral("nothing exported from channel %1%2")
                        .arg(o.channel)
                        .arg(refused.isEmpty() ? QString() : QStringLiteral(": ") + refused),
                    1);
    }
    // Part of the channel was left out.
    if (!refused.isEmpty())
        return fail(QStringLiteral("export incomplete: ") + refused, 1);
    return 0;
}

} // namespace probe
