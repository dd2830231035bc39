// probe units: every unit the media source delivers, in delivery order.

#include "Probe.h"

#include "EnginePtr.h"
#include "MediaSource_SSFFile.h"
#include "Packets.h"
#include "SideFiles.h"
#include "TablesRemade.h"
#include "WaitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace probe {

namespace {

// Plays a recording or folder through the media source and prints what it delivers as JSON lines,
// ending with a summary. The arguments are parsed into Options, then unitsCommand hands the source
// callbacks that print units and statuses and feed the Summary. It opens the source, makes at most
// one control call for reverse, speed or seek, and waits for the source to go idle before stopping
// and closing it. The callbacks share a printing gate, an open-finished flag and the Summary with
// the waiting command, hence the atomics and the mutex.
struct Options : SourceOptions {
    bool reverse = false;
    bool summaryOnly = false;  // count only: no line per unit
    int speed = 1;
};

QString parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto next = [&](QString &out) { return nextArgument(args, i, out); };
        QString value;
        if (a == QLatin1String("--reverse")) {
            o.reverse = true;
        } else if (a == QLatin1String("--summary")) {
            o.summaryOnly = true;
        } else if (a == QLatin1String("--speed")) {
            // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0 and
            // passes, 6 & 5 is 4 and is refused.
            if (!next(value) || !parseInt(value, o.speed) || o.speed < 1 || o.speed > 64
                || (o.speed & (o.speed - 1)) != 0)
                return QStringLiteral("--speed takes 1, 2, 4, 8, 16, 32 or 64");
        } else {
            const QString error = takeSourceOptionOrRefuse(args, i, OptionAll, o);
            if (!error.isEmpty())
                return error;
        }
    }
    if (o.path.isEmpty())
        return QStringLiteral("units needs a PATH");
    return QString();
}

// Counts the halvings down to 1, so 8 gives 3 and 1 gives 0; exact only for the powers of two
// parse() lets through.
int log2(int n)
{
    int k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return k;
}

struct Summary {
    std::mutex mutex;
    std::map<int, int> perChannel;
    int total = 0;
    bool any = false;
    std::tuple<int, int, int> from, to;

    void add(int channel, int date, int time, int ms)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++perChannel[channel];
        ++total;
        // Tuples compare by date, then time, then milliseconds, so from and to are the earliest
        // and latest stamps, not the first and last delivered. Reverse playback therefore still
        // reports from before to.
        const auto t = std::make_tuple(date, time, ms);
        if (!any || t < from)
            from = t;
        if (!any || t > to)
            to = t;
        any = true;
    }
};

} // namespace

int unitsCommand(const QStringList &args)
{
    Options o;
    const QString error = parse(args, o);
    if (!error.isEmpty())
        return fail(error);
    if (!QFileInfo::exists(o.path))
        return fail(QStringLiteral("no such file or folder: %1").arg(o.path), 1);

    MediaSourcePtr created = makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE);
    if (!created)
        return fail(QStringLiteral("cannot create the media source"), 1);
    auto *source = static_cast<MediaSource_SSFFile *>(created.get());

    const bool control = o.reverse || o.seek || o.speed != 1;
    // Without a control call every unit counts; with one, those from its
    // notifications on (anything before comes from the start of playback).
    std::atomic<bool> printing{!control};
    std::atomic<bool> openFinished{false};
    Summary summary;
    PasswordRefusals refusals(o.channels);
    // Connects to the mender in its constructor, so it has to exist before open() for tables
    // remade during playback to be collected.
    TablesRemade remade;

    MEDIASOURCEINFO info;
    info.path = o.path;
    info.password = o.password;
    info.channelMask = o.channels;
    info.layoutMode = o.layout >= 0 ? o.layout : guessLayout(o.path);
    info.videoFrameCallback = [&](READVSTREAM *p) {
        if (!printing)
            return;
        // Counted before the summaryOnly check, so --summary drops the unit lines but not the
        // totals.
        summary.add(p->channel, p->date, p->time, p->millisecond);
        if (o.summaryOnly)
            return;
        printLine(QJsonObject{
            {"type", "unit"}, {"channel", p->channel}, {"date", p->date}, {"time", p->time},
            {"ms", p->millisecond}, {"key", p->isKeyFrame != 0}, {"size", p->data.size()},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(p->data, QCryptographicHash::Sha256).toHex())}});
    };
    info.audioFrameCallback = [&](READASTREAM *p) {
        if (!printing || o.summaryOnly)
            return;
        printLine(QJsonObject{{"type", "audio"}, {"channel", p->channel}, {"date", p->date}, {"time", p->time},
                              {"size", p->data.size()}});
    };
    // Statuses bypass the printing gate: those from opening are printed even when a control call
    // is still to come.
    info.statusCallback = [&](quint64, quint64, int code, const char *text, int, quint64) {
        printLine(QJsonObject{{"type", "status"}, {"code", code},
                              {"text", text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue()}});
        refusals.onStatus(code, text);
        if (code == SOURCE_STATUS_OPEN_FINISHED)
            openFinished = true;
    };
    info.notifyCallback = [&](quint32, quint32, int) { printing = true; };

    // Long enough for any recording the probe is pointed at.
    const auto waitUntil = [](const std::function<bool()> &condition) {
        // The outcome of the wait is not looked at; once the hour has passed the command simply
        // goes on to its next step.
        testsupport::waitFor(condition, std::chrono::hours(1));
    };

    source->open(&info);
    // Asked for before the waits below, so that playback from the start is held back until the
    // control call is made.
    if (control)
        source->pause();
    waitUntil([&] { return bool(openFinished); });
    // A source that is not running once opening has finished skips playback, and the command still
    // closes it and prints a summary.
    if (source->isRunning()) {
        waitUntil([&] { return source->isPlaybackStarted(); });
        if (control) {
            int date = o.seekDate, time = o.seekTime;
            // A --seek time wins; otherwise reverse starts from the recording's end and a speed
            // change from its start.
            const bool haveTime = o.seek || (o.reverse ? source->getEndTime(&date, &time)
                                                       : source->getStartTime(&date, &time));
            // Splits the packed decimals: 20240315 becomes 2024, 3, 15 and 134507 becomes 13, 45,
            // 7.
            const int y = date / 10000, mo = date % 10000 / 100, d = date % 100;
            const int h = time / 10000, mi = time % 10000 / 100, s = time % 100;
            if (!haveTime) {
                source->resume();
            } else if (o.speed == 1 && o.reverse) {
                source->playReverse(0, y, mo, d, h, mi, s);
            } else if (o.speed != 1) {
                // Each doubling is one index step away from normal or pause: speed 4 is
                // SPEED_INDEX_NORMAL + 2 forward and SPEED_INDEX_PAUSE - 3 in reverse. Reverse at
                // speed 1 never gets here, as playReverse() takes it.
                const int index = o.reverse ? SPEED_INDEX_PAUSE - 1 - log2(o.speed)
                                            : SPEED_INDEX_NORMAL + log2(o.speed);
                source->setSpeed(index, 0, y, mo, d, h, mi, s, false);
            } else {
                source->seekTo(y, mo, d, h, mi, s);
            }
        }
        waitUntil([&] { return source->isIdle(); });
    }
    source->stop();
    source->close();
    // The callbacks refer to locals declared after created, which would be destroyed before it, so
    // the source is released here explicitly. It also has to be closed before remade.print().
    created.reset();

    remade.print();
    QJsonObject channels;
    for (const auto &c : summary.perChannel)
        channels.insert(QString::number(c.first), c.second);
    QJsonObject line{{"type", "summary"}, {"units", summary.total}, {"channels", channels}};
    if (summary.any) {
        line.insert("from", stampObject(summary.from));
        line.insert("to", stampObject(summary.to));
    }
    printLine(line);
    // A requested channel refused for its password is an error, after the
    // units of the channels that played.
    const QString refused = refusals.message(summary.any);
    if (!refused.isEmpty())
        return fail(refused, 1);
    return 0;
}

} // namespace probe
