// probe play: opens a recording or folder as a file site and plays it as the
// display frame would: at a speed and direction, after a seek, with steps,
// for a number of seconds; then prints what each channel presented.
//
//   probe play PATH [--speed N] [--step K] [--seek YYYYMMDD HHMMSS]
//                   [--password P] [--seconds S] [--pictures M] [--framemd5]
//                   [--channels MASK] [--layout backup|recorder]
//
// N is a multiple of normal speed: 1, 2, 4 .. 64 forward, -1 .. -64 in
// reverse, 0 paused. K steps after the play time: K > 0 forward, K < 0 back.
// M: after the S seconds, plays on until every channel of MASK has shown M
// pictures (without --channels: one channel at least and every one that
// shows any), for two minutes at most; a busy machine then takes longer
// instead of showing fewer.
//
// Lines: {"type":"status"} for every status of the media source,
// {"type":"picture"} for every picture with --framemd5 (md5 of its RGBA
// bytes), {"type":"step"} per step, {"type":"stop"} with the stop and close
// times, {"type":"channel"} per channel (count, first and last time,
// pictures out of order, largest gap, drops), and {"type":"summary"} with
// the clock resyncs and the drops of all channels. Drops are counted only
// while playing forward at normal speed (null otherwise), see DropCount.h.
//
// A requested channel refused for its password is an error (exit 1) after
// the lines of the channels that played.

#include "DropCount.h"
#include "PlayCommand.h"
#include "Probe.h"

#include "CSSFFileSite.h"
#include "MediaSourceCodes.h"
#include "PlaybackPtr.h"
#include "SideFiles.h"
#include "SiteRecords.h"
#include "TablesRemade.h"
#include "WaitFor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace probe {

namespace {

struct PlayOptions : SourceOptions {
    int speed = 1;
    int steps = 0;
    double seconds = 2.0;
    int pictures = 0;
    bool frameMd5 = false;
};


// The speed index of a multiple of normal speed; -1 when there is none.
int speedIndexOf(int multiple)
{
    for (int index = SPEED_INDEX_FIRST; index <= SPEED_INDEX_LAST; ++index)
        if (SPEED_TABLE[size_t(index)] == multiple)
            return index;
    return -1;
}


QString parsePlay(const QStringList &args, PlayOptions &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto next = [&](QString &out) { return nextArgument(args, i, out); };
        QString value;
        if (a == QLatin1String("--speed")) {
            if (!next(value) || !parseInt(value, o.speed) || speedIndexOf(o.speed) < 0)
                return QStringLiteral("--speed takes 0, 1, 2, 4 .. 64 or -1, -2 .. -64");
        } else if (a == QLatin1String("--step")) {
            if (!next(value) || !parseInt(value, o.steps) || o.steps < -1000 || o.steps > 1000)
                return QStringLiteral("--step takes a count from -1000 to 1000");
        } else if (a == QLatin1String("--seconds")) {
            bool ok = false;
            if (next(value))
                o.seconds = value.toDouble(&ok);
            if (!ok || o.seconds < 0 || o.seconds > 3600)
                return QStringLiteral("--seconds takes a number from 0 to 3600");
        } else if (a == QLatin1String("--pictures")) {
            if (!next(value) || !parseInt(value, o.pictures) || o.pictures < 0 || o.pictures > 100000)
                return QStringLiteral("--pictures takes a count from 0 to 100000");
        } else if (a == QLatin1String("--framemd5")) {
            o.frameMd5 = true;
        } else {
            const QString error = takeSourceOptionOrRefuse(args, i, OptionAll, o);
            if (!error.isEmpty())
                return error;
        }
    }
    if (o.path.isEmpty())
        return QStringLiteral("play needs a PATH");
    return QString();
}

struct ChannelLog {
    int pictures = 0;
    Stamp first, last;
    // Pictures shown again or against the play direction at the time.
    int outOfOrder = 0;
    qint64 largestGapMs = 0;
    DropCounter drops;
    bool reverse = false;
    // A turn was asked for and this channel has not yet shown a picture in
    // the new direction: pictures still going the old way are no fault.
    bool turning = false;
    // The next picture starts a new run (after a seek): no order or gap to
    // the one before.
    bool fresh = false;
};

class PictureLog
{
public:
    std::atomic<int> total{0};
    std::atomic<bool> countDrops{false};

    // Before a control call that may change the direction.
    void beginDirection(bool reverse)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reverse = reverse;
        for (auto &entry : m_channels)
            entry.second.turning = entry.second.reverse != reverse;
    }
    // Once the call has returned: whatever comes now goes the new way.
    void endDirection()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &entry : m_channels) {
            entry.second.reverse = m_reverse;
            entry.second.turning = false;
        }
    }

    // Around a seek: each channel's run starts over at its first picture of
    // the place sought; pictures of the place before it, still on their way,
    // are compared with nothing (the caller tells them by their place).
    void beginSeek()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &entry : m_channels)
            entry.second.fresh = true;
    }

    // oldPlace: a picture of the place before a seek.
    void add(int channel, const Stamp &stamp, int unitsPerSecond, bool oldPlace = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ChannelLog &c = m_channels[channel];
        // Pictures still on their way from before a seek are not part of
        // the run that starts at the seek time.
        if (countDrops && toMs(stamp) >= m_dropsFromMs)
            c.drops.add(toMs(stamp), unitsPerSecond);
        if (oldPlace) {
            c.fresh = true;
        } else if (c.pictures == 0 || c.fresh) {
            // The run starts here, and so does what it reports.
            c.first = stamp;
            c.reverse = m_reverse;
            c.fresh = false;
        } else {
            const qint64 step = toMs(stamp) - toMs(c.last);
            const bool newWay = m_reverse ? step < 0 : step > 0;
            if (c.turning && newWay) {
                c.reverse = m_reverse;
                c.turning = false;
            } else if (c.turning ? step == 0 : (c.reverse ? step >= 0 : step <= 0)) {
                ++c.outOfOrder;
            }
            c.largestGapMs = std::max(c.largestGapMs, step < 0 ? -step : step);
        }
        c.last = stamp;
        ++c.pictures;
        ++total;
    }

    // Drop counting starts over at the first picture at or after `from`.
    void restartDrops(const Stamp &from)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dropsFromMs = toMs(from);
        for (auto &entry : m_channels)
            entry.second.drops.restart();
    }

    // Every channel of the mask has shown `count` pictures; with every
    // channel in it, one at least and each that showed any.
    bool everyChannelHas(quint64 mask, int count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mask == ~quint64(0)) {
            bool any = false;
            for (const auto &entry : m_channels) {
                if (entry.second.pictures < count)
                    return false;
                any = true;
            }
            return any;
        }
        for (int channel = 0; channel < 64; ++channel) {
            if (!(mask & (quint64(1) << channel)))
                continue;
            const auto it = m_channels.find(channel);
            if (it == m_channels.end() || it->second.pictures < count)
                return false;
        }
        return true;
    }

    std::map<int, ChannelLog> channels()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_channels;
    }

private:
    std::mutex m_mutex;
    std::map<int, ChannelLog> m_channels;
    qint64 m_dropsFromMs = 0;
    bool m_reverse = false;
};

using testsupport::waitFor;

// Waits until no picture came for quietMs (at most ten seconds).
void settle(PictureLog &log, int quietMs)
{
    int last = log.total;
    auto quietSince = std::chrono::steady_clock::now();
    const auto end = quietSince + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (log.total != last) {
            last = log.total;
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(quietMs)) {
            return;
        }
    }
}

} // namespace

int playCommand(const QStringList &args)
{
    PlayOptions o;
    const QString error = parsePlay(args, o);
    if (!error.isEmpty())
        return fail(error);
    if (!QFileInfo::exists(o.path))
        return fail(QStringLiteral("no such file or folder: %1").arg(o.path), 1);

    SitePtr site = makeSite(SITE_TYPE_FILE, 0, 0);
    if (!site)
        return fail(QStringLiteral("cannot create the site"), 1);
    auto *fileSite = static_cast<CSSFFileSite *>(site.get());
    site->reset(0);

    PictureLog log;
    // Drops mean something only in forward play at normal speed.
    const bool dropsCounted = o.speed == 1;
    log.countDrops = dropsCounted;
    PasswordRefusals refusals(o.channels);
    TablesRemade remade;
    std::atomic<bool> openFinished{false};

    SITEINFO info;
    info.siteAddress = o.path;
    info.password = o.password;
    info.siteKind = SITE_KIND_FILE;
    info.layoutMode = o.layout >= 0 ? o.layout : guessLayout(o.path);
    info.channelMask = o.channels;
    info.cameraCount = 1;
    info.streamType.fill(1);
    info.videoCallback = [&](PUSHVIDEO *video, bool isCapture) {
        if (isCapture)
            return;
        const Stamp stamp{video->date, video->time, video->millisecond};
        // The site's places count from 1 and go up with every seek: the
        // one seek here makes place 2.
        const bool oldPlace = o.seek && video->place < 2;
        log.add(video->channel, stamp, video->fps, oldPlace);
        if (!o.frameMd5 || oldPlace)
            return;
        const QByteArray pixels(reinterpret_cast<const char *>(video->pixels), video->byteSize);
        printLine(QJsonObject{
            {"type", "picture"}, {"channel", video->channel}, {"date", video->date}, {"time", video->time},
            {"ms", video->millisecond}, {"width", video->width}, {"height", video->height},
            {"md5", QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex())}});
    };
    info.statusCallback = [&](quint64, quint64, int code, const char *text, int, quint64) {
        printLine(QJsonObject{{"type", "status"}, {"code", code},
                              {"text", text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue()}});
        refusals.onStatus(code, text);
        if (code == SOURCE_STATUS_OPEN_FINISHED)
            openFinished = true;
    };

    site->open(&info);
    waitFor([&] { return bool(openFinished); }, std::chrono::seconds(30));

    if (o.seek) {
        log.restartDrops(Stamp{o.seekDate, o.seekTime, 0});
        log.beginSeek();
        site->seek(o.seekDate / 10000, o.seekDate / 100 % 100, o.seekDate % 100, o.seekTime / 10000,
                   o.seekTime / 100 % 100, o.seekTime % 100, false);
    }
    if (o.speed != 1) {
        const int index = speedIndexOf(o.speed);
        // Without a seek the speed change needs a presented picture to
        // reposition at.
        log.beginDirection(index < SPEED_INDEX_PAUSE);
        if (site->setSpeed(index, false) == -2) {
            log.beginDirection(false);
            waitFor([&] { return log.total > 0; }, std::chrono::seconds(10));
            log.beginDirection(index < SPEED_INDEX_PAUSE);
            site->setSpeed(index, false);
        }
        log.endDirection();
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(o.seconds * 1000)));
    if (o.pictures > 0)
        waitFor([&] { return log.everyChannelHas(o.channels, o.pictures); }, std::chrono::minutes(2));

    if (o.steps != 0) {
        log.countDrops = false;
        site->pause();
        settle(log, 300);
        const int count = o.steps < 0 ? -o.steps : o.steps;
        for (int n = 1; n <= count; ++n) {
            const int before = log.total;
            log.beginDirection(o.steps < 0);
            if (o.steps > 0)
                site->stepForward();
            else
                site->stepBackward();
            log.endDirection();
            waitFor([&] { return log.total > before; }, std::chrono::seconds(5));
            settle(log, 150);
            printLine(QJsonObject{{"type", "step"}, {"n", n}, {"pictures", int(log.total) - before}});
        }
    }

    QElapsedTimer timer;
    timer.start();
    site->stop();
    const qint64 stopMs = timer.restart();
    site->close();
    const qint64 closeMs = timer.elapsed();
    const int resyncs = fileSite->resyncCount();
    site.reset();
    printLine(QJsonObject{{"type", "stop"}, {"stop_ms", stopMs}, {"close_ms", closeMs}});

    remade.print();
    int drops = 0;
    for (const auto &entry : log.channels()) {
        const ChannelLog &c = entry.second;
        drops += c.drops.drops();
        printLine(QJsonObject{{"type", "channel"},
                              {"channel", entry.first},
                              {"pictures", c.pictures},
                              {"first", stampObject(c.first)},
                              {"last", stampObject(c.last)},
                              {"out_of_order", c.outOfOrder},
                              {"largest_gap_ms", c.largestGapMs},
                              {"drops", dropsCounted ? QJsonValue(c.drops.drops()) : QJsonValue()}});
    }
    printLine(QJsonObject{{"type", "summary"},
                          {"pictures", int(log.total)},
                          {"resyncs", resyncs},
                          {"drops", dropsCounted ? QJsonValue(drops) : QJsonValue()}});
    const QString refused = refusals.message(log.total > 0);
    if (!refused.isEmpty())
        return fail(refused, 1);
    return 0;
}

} // namespace probe
