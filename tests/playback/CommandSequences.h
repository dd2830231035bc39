#pragma once
// Random sequences of commands (play, pause, steps forward and back one or
// several at once, speeds x1 to x64 either way, seeks, first and last record,
// stills, an export started and stopped) on folders drawn from a seed (1 to
// 16 channels, both codecs, 25 and 29.97 pictures a second, staggered
// starts, a damaged picture or key picture), with the threads held a random
// moment where the reader reads, the workers decode and the tiles paint.
// A model of the folder says which picture each command must show; a driver
// gives the commands to a site or a page and tells what it showed.

#include "FileSiteTestSupport.h"
#include "HoldPoints.h"
#include "MediaSourceCodes.h"
#include "SpeedTable.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace commandsequences {

using sitetest::Picture;
using sitetest::Time;
using sitetest::at;

inline const Time kNoTime{boost::date_time::not_a_date_time};

inline std::string clockText(const Time &t)
{
    if (t.is_not_a_date_time())
        return "none";
    const auto d = t.time_of_day();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(d.hours()), int(d.minutes()), int(d.seconds()),
                  int(d.fractional_seconds() / 1000));
    return text;
}

inline std::string timesText(const std::vector<Time> &times)
{
    std::string out;
    for (const Time &t : times)
        out += clockText(t) + " ";
    return out;
}

// ---------------------------------------------------------------- the folder and its model

struct ChannelSpec {
    recgen::VideoCodec codec;
    int fps;
    bool ntsc;
    int gop;
    int staggerMs;
};

// A generated folder and what it holds: each channel's pictures, those that
// decode whole (noise in one picture spoils it and those after it up to
// the next key frame), its whole key frames.
struct Model {
    QTemporaryDir dir;
    QString path;
    recgen::Manifest manifest;
    int channels = 0;
    std::vector<std::vector<Time>> all, whole, keys;
    std::vector<std::set<Time>> spoilt;
    int damagedChannel = -1;
    bool damagedKey = false;
    std::string description;

    // The channel's next whole picture after t (not-a-time: none).
    Time nextWhole(int ch, const Time &t) const
    {
        const auto &w = whole[size_t(ch)];
        const auto it = std::upper_bound(w.begin(), w.end(), t);
        return it == w.end() ? kNoTime : *it;
    }
    // Its whole key frame before t.
    Time keyBefore(int ch, const Time &t) const
    {
        const auto &k = keys[size_t(ch)];
        const auto it = std::lower_bound(k.begin(), k.end(), t);
        return it == k.begin() ? kNoTime : *(it - 1);
    }
    // Its first whole picture at or after t: a seek's.
    Time atOrAfter(int ch, const Time &t) const
    {
        const auto &w = whole[size_t(ch)];
        const auto it = std::lower_bound(w.begin(), w.end(), t);
        return it == w.end() ? kNoTime : *it;
    }
    bool isWhole(int ch, const Time &t) const
    {
        const auto &w = whole[size_t(ch)];
        return std::binary_search(w.begin(), w.end(), t);
    }
    // The stretch of spoilt pictures first met between two times, as it is
    // named: from the whole picture before it (not-a-time: the file's
    // start) to the whole picture after it (not-a-time: the file's end).
    std::pair<Time, Time> stretchAfter(int ch, const Time &a) const
    {
        const auto &s = spoilt[size_t(ch)];
        const auto it = s.upper_bound(a);
        if (it == s.end())
            return {kNoTime, kNoTime};
        const auto &w = whole[size_t(ch)];
        const auto before = std::lower_bound(w.begin(), w.end(), *it);
        return {before == w.begin() ? kNoTime : *(before - 1), nextWhole(ch, *it)};
    }
    // Spoilt pictures strictly between two times.
    bool spoiltBetween(int ch, const Time &a, const Time &b) const
    {
        if (a.is_not_a_date_time() || b.is_not_a_date_time())
            return false;
        const auto &s = spoilt[size_t(ch)];
        const auto it = s.upper_bound(std::min(a, b));
        return it != s.end() && *it < std::max(a, b);
    }
};

// Bytes lost in the middle of one picture of the file (zeroed, as a
// storage fault leaves them): a run of zeros inside a NAL unit is damage
// whatever the decoder says. (Noise there a decoder may conceal in silence,
// and then nothing can tell that picture from a whole one.)
inline bool spoil(const recgen::FileInfo &file, const recgen::UnitInfo &unit)
{
    recgen::CorruptSpec noise;
    noise.kind = recgen::Corruption::ZeroRun;
    noise.at = unit.offset + unit.length - unit.payload.size() / 2;
    noise.value = std::max(4, std::min(24, unit.payload.size() / 8));
    QFile in(file.path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    if (!recgen::corrupt(bytes, file, noise))
        return false;
    QFile out(file.path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// A folder from the seed: mostly 1 to 4 channels, now and then up to 16;
// either codec, 25 or 29.97 pictures a second, key frames every 10 to 30
// pictures, each channel starting up to 0.9 s after 12:00:00 and ending by
// 12:00:05; in half the folders one channel has a damaged picture (a third
// of them a key picture) soon after 12:00:01, where the sequences start.
inline std::unique_ptr<Model> randomModel(std::mt19937 &random)
{
    auto m = std::make_unique<Model>();
    m->channels = random() % 4 == 0 ? std::uniform_int_distribution<int>(5, 16)(random)
                                    : std::uniform_int_distribution<int>(1, 4)(random);
    std::vector<ChannelSpec> specs;
    for (int ch = 0; ch < m->channels; ++ch) {
        const bool ntsc = random() % 2 == 0;
        const int stagger = random() % 2 == 0 ? 0 : std::uniform_int_distribution<int>(1, 9)(random) * 100 - 60;
        specs.push_back({random() % 2 == 0 ? recgen::VideoCodec::H264 : recgen::VideoCodec::HEVC, ntsc ? 30 : 25,
                         ntsc, std::uniform_int_distribution<int>(10, 30)(random), stagger});
    }
    const bool damage = random() % 2 == 0;
    const int damagedChannel = damage ? int(random() % unsigned(m->channels)) : -1;
    const bool damagedKey = random() % 3 == 0;
    const unsigned damagePick = random();

    m->path = m->dir.path() + QStringLiteral("/rec");
    QDir().mkpath(m->path);
    m->all.resize(size_t(m->channels));
    m->whole.resize(size_t(m->channels));
    m->keys.resize(size_t(m->channels));
    m->spoilt.resize(size_t(m->channels));
    for (int ch = 0; ch < m->channels; ++ch) {
        const ChannelSpec &c = specs[size_t(ch)];
        recgen::FileSpec spec;
        spec.channel = ch;
        spec.video.codec = c.codec;
        spec.video.width = 64;
        spec.video.height = 64;
        spec.video.fps = c.fps;
        spec.video.ntsc = c.ntsc;
        spec.video.gop = c.gop;
        spec.firstUnitMs = c.staggerMs;
        spec.durationMs = 5000 - c.staggerMs;
        const QString base = m->path + QStringLiteral("/CH%1_20240131_120000").arg(ch + 1, 2, 10, QChar('0'));
        QString error;
        if (!recgen::writeRecording(base + ".ssf", spec, m->manifest, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        const recgen::FileInfo &file = m->manifest.files.last();
        QFile ttx(base + ".ttx");
        const QByteArray bytes = recgen::timeTableBytes(file, spec);
        if (!ttx.open(QIODevice::WriteOnly) || ttx.write(bytes) != bytes.size()) {
            ADD_FAILURE() << "cannot write " << ttx.fileName().toStdString();
            return nullptr;
        }
        ttx.close();
        m->description += std::to_string(ch) + (c.codec == recgen::VideoCodec::H264 ? ":H264" : ":HEVC")
                          + (c.ntsc ? "/29.97" : "/25") + "/gop" + std::to_string(c.gop) + "/+"
                          + std::to_string(c.staggerMs) + "ms ";

        const std::vector<const recgen::UnitInfo *> units = m->manifest.videoUnitsOf(file);
        int spoiltFrom = -1, spoiltTo = -1;
        if (ch == damagedChannel) {
            std::vector<int> candidates;
            for (int k = 0; k < int(units.size()); ++k) {
                const Time t = at(units[size_t(k)]->time, units[size_t(k)]->millisecond);
                if (t >= at(120001, 40) && t < at(120001, damagedKey ? 1300 : 200) && units[size_t(k)]->key == damagedKey)
                    candidates.push_back(k);
            }
            if (!candidates.empty()) {
                spoiltFrom = candidates[damagePick % candidates.size()];
                spoiltTo = spoiltFrom + 1;
                while (spoiltTo < int(units.size()) && !units[size_t(spoiltTo)]->key)
                    ++spoiltTo;
                if (!spoil(file, *units[size_t(spoiltFrom)])) {
                    ADD_FAILURE() << "cannot damage " << file.path.toStdString();
                    return nullptr;
                }
                m->damagedChannel = ch;
                m->damagedKey = damagedKey;
                m->description += "(damaged " + clockText(at(units[size_t(spoiltFrom)]->time,
                                                             units[size_t(spoiltFrom)]->millisecond))
                                  + (damagedKey ? " key) " : ") ");
            }
        }
        for (int k = 0; k < int(units.size()); ++k) {
            const Time t = at(units[size_t(k)]->time, units[size_t(k)]->millisecond);
            m->all[size_t(ch)].push_back(t);
            if (k >= spoiltFrom && k < spoiltTo) {
                m->spoilt[size_t(ch)].insert(t);
                continue;
            }
            m->whole[size_t(ch)].push_back(t);
            if (units[size_t(k)]->key)
                m->keys[size_t(ch)].push_back(t);
        }
    }
    return m;
}

// ---------------------------------------------------------------- held threads

// Holds the reader, the workers and the tiles a random moment now and then
// while it lives; `onPaint` sees every picture a tile takes to paint.
class Holds
{
public:
    explicit Holds(unsigned seed) : m_random(seed ^ 0x401du)
    {
        std::lock_guard<std::mutex> lock(mutex());
        current() = this;
        holdpoints::g_hook.store(&hook);
    }
    ~Holds()
    {
        holdpoints::g_hook.store(nullptr);
        std::lock_guard<std::mutex> lock(mutex());
        current() = nullptr;
    }
    Holds(const Holds &) = delete;
    Holds &operator=(const Holds &) = delete;

    std::function<void(int channel, const Time &t)> onPaint;

    // A random pause of up to `ms`, one time in `oneIn`.
    void pauseSometimes(int oneIn, int ms)
    {
        int hold = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_random() % unsigned(oneIn) == 0)
                hold = int(m_random() % unsigned(ms + 1));
        }
        if (hold > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static Holds *&current()
    {
        static Holds *h = nullptr;
        return h;
    }
    static void hook(holdpoints::Point where, int channel, qint64 key)
    {
        Holds *h = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex());
            h = current();
        }
        if (!h)
            return;
        switch (where) {
        case holdpoints::Point::Read:
            h->pauseSometimes(8, 15);
            break;
        case holdpoints::Point::Decode:
            h->pauseSometimes(6, 30);
            break;
        case holdpoints::Point::Paint:
            if (h->onPaint && key > 0) {
                const int date = int(key / 1000000000), time = int(key / 1000 % 1000000);
                const Time t = date == sitetest::kDate ? at(time, int(key % 1000)) : kNoTime;
                h->onPaint(channel, t);
            }
            h->pauseSometimes(4, 40);
            break;
        }
    }

    std::mutex m_lock;
    std::mt19937 m_random;
};

// ---------------------------------------------------------------- what a driver gives

// A site or a page the sequence drives. Pictures are those shown (handed
// on by the site, painted by the page), each with the phase of mark().
class Driver
{
public:
    virtual ~Driver() = default;
    virtual int mark() = 0;
    virtual std::vector<Picture> shown(int channel, int fromPhase) = 0;
    virtual void stepForward() = 0;
    virtual void stepBackward() = 0;
    virtual void pause() = 0;
    virtual void play(int speedIndex) = 0;
    virtual void seek(const Time &t) = 0;
    // First (false) or last (true) record; the time gone to.
    virtual Time recordEdge(bool last) = 0;
    // A still of the channel's picture: its time (not-a-time: none came).
    virtual Time still(int channel) = 0;
    virtual bool startExport(int channel, const QString &path) = 0;
    virtual bool stopExport(int channel) = 0;
    // The damaged stretch from `from` to `to` was named for the channel,
    // and what was named, for a message.
    virtual bool stretchNamed(int channel, const Time &from, const Time &to) = 0;
    virtual std::string namedStretches(int channel) = 0;
    // A tile paints only the newest of the pictures that came between its
    // ticks: presses faster than the paints show some of their pictures.
    virtual bool showsEveryPicture() const = 0;
};

inline Time lastOf(const std::vector<Picture> &pictures)
{
    return pictures.empty() ? kNoTime : pictures.back().time;
}

inline size_t shownCount(Driver &d, int channels, int phase)
{
    size_t n = 0;
    for (int ch = 0; ch < channels; ++ch)
        n += d.shown(ch, phase).size();
    return n;
}

// Waits until nothing new has been shown for `quietMs`.
inline void settle(Driver &d, int channels, int quietMs)
{
    size_t last = shownCount(d, channels, 0);
    auto quietSince = std::chrono::steady_clock::now();
    testsupport::waitFor(
        [&] {
            const size_t now = shownCount(d, channels, 0);
            if (now != last) {
                last = now;
                quietSince = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(quietMs);
        },
        std::chrono::seconds(30));
}

inline std::string describeShown(const std::vector<Picture> &pictures)
{
    std::string out;
    for (const Picture &p : pictures)
        out += std::to_string(p.phase) + ":" + clockText(p.time) + " ";
    return out;
}

// ---------------------------------------------------------------- the sequence

// What the sequences of this program checked, for their summary line.
struct Tally {
    std::atomic<int> commands{0}, damaged{0}, named{0}, channels{0};
};
inline Tally &tally()
{
    static Tally t;
    return t;
}

inline std::string tallyText()
{
    return std::to_string(tally().commands.load()) + " commands on " + std::to_string(tally().channels.load())
           + " channels, " + std::to_string(tally().damaged.load()) + " folders with damage, "
           + std::to_string(tally().named.load()) + " damaged stretches gone over and named";
}

// Runs one sequence from the seed on `d`, opened paused on `m` with every
// channel on its picture at 12:00:01. Returns what went wrong ("" when
// nothing did).
inline std::string runCommands(unsigned seed, std::mt19937 &random, const Model &m, Driver &d, int commands)
{
    const int channels = m.channels;
    std::string trail;
    const auto fail = [&](const std::string &what) {
        return "seed " + std::to_string(seed) + ", " + m.description + "after" + trail + ": " + what;
    };
    const auto onScreen = [&](int ch) { return lastOf(d.shown(ch, 0)); };
    // Nothing spoilt, nothing not of the recording, ever.
    const auto checkAllWhole = [&](int phase) -> std::string {
        for (int ch = 0; ch < channels; ++ch)
            for (const Picture &p : d.shown(ch, phase))
                if (!m.isWhole(ch, p.time))
                    return "channel " + std::to_string(ch) + " showed " + clockText(p.time)
                           + ", not a whole picture of the recording: " + describeShown(d.shown(ch, phase));
        return "";
    };
    // Each stretch a channel went over, from the whole picture before it to
    // the one after it.
    struct Stretch {
        int channel;
        Time from, to;
    };
    std::vector<Stretch> toBeNamed;
    int exporting = -1;
    QTemporaryDir exports;
    int exportNumber = 0;
    const int quiet = 150;
    const auto started = std::chrono::steady_clock::now();
    tally().channels += channels;
    tally().damaged += m.damagedChannel >= 0 ? 1 : 0;

    for (int command = 0; command < commands; ++command) {
        const int kind = int(random() % 20);
        if (kind < 9) {
            // Steps: `presses` at once, one way.
            const bool back = random() % 3 == 0;
            const int presses = random() % 3 == 0 ? int(random() % 4) + 2 : 1;
            trail += back ? " back" : " forward";
            trail += "x" + std::to_string(presses);
            std::vector<std::vector<Time>> due(static_cast<size_t>(channels));
            for (int ch = 0; ch < channels; ++ch) {
                Time t = onScreen(ch);
                if (t.is_not_a_date_time())
                    continue;
                for (int p = 0; p < presses; ++p) {
                    const Time next = back ? m.keyBefore(ch, t) : m.nextWhole(ch, t);
                    if (next.is_not_a_date_time())
                        break;
                    if (!back && m.spoiltBetween(ch, t, next))
                        toBeNamed.push_back({ch, m.stretchAfter(ch, t).first, m.stretchAfter(ch, t).second});
                    due[size_t(ch)].push_back(next);
                    t = next;
                }
            }
            const int phase = d.mark();
            for (int p = 0; p < presses; ++p)
                back ? d.stepBackward() : d.stepForward();
            const bool answered = testsupport::waitFor(
                [&] {
                    for (int ch = 0; ch < channels; ++ch)
                        if (!due[size_t(ch)].empty() && lastOf(d.shown(ch, phase)) != due[size_t(ch)].back())
                            return false;
                    return true;
                },
                std::chrono::seconds(30));
            settle(d, channels, quiet);
            for (int ch = 0; ch < channels; ++ch) {
                std::vector<Time> got;
                for (const Picture &p : d.shown(ch, phase))
                    got.push_back(p.time);
                const std::vector<Time> &want = due[size_t(ch)];
                bool right = !got.empty() == !want.empty() && (got.empty() || got.back() == want.back());
                if (right && d.showsEveryPicture())
                    right = got == want;
                // Painted: some of the due pictures, in their order, once each.
                size_t k = 0;
                for (const Time &t : got) {
                    while (k < want.size() && want[k] != t)
                        ++k;
                    right = right && k < want.size();
                    ++k;
                }
                if (!right)
                    return fail("channel " + std::to_string(ch) + " was due " + timesText(want) + "and showed "
                                + describeShown(d.shown(ch, phase)));
            }
            if (!answered)
                return fail("a press went unanswered");
        } else if (kind < 11) {
            // A seek to a whole second, or to the first or the last record.
            const int which = int(random() % 4);
            Time target;
            const int phase = d.mark();
            if (which < 2) {
                // Now and then back to where the sequence began (and any
                // damage is).
                const int second = random() % 2 == 0 ? 1 : 1 + int(random() % 4);
                target = at(120000 + second);
                trail += " seek" + std::to_string(second);
                d.seek(target);
            } else {
                trail += which == 2 ? " first" : " last";
                target = d.recordEdge(which == 3);
                if (target.is_not_a_date_time())
                    return fail("no record edge");
            }
            std::vector<Time> due(static_cast<size_t>(channels));
            for (int ch = 0; ch < channels; ++ch)
                due[size_t(ch)] = m.atOrAfter(ch, target);
            const bool there = testsupport::waitFor(
                [&] {
                    for (int ch = 0; ch < channels; ++ch)
                        if (lastOf(d.shown(ch, phase)) != due[size_t(ch)])
                            return false;
                    return true;
                },
                std::chrono::seconds(30));
            settle(d, channels, quiet);
            for (int ch = 0; ch < channels; ++ch)
                if (!there || lastOf(d.shown(ch, phase)) != due[size_t(ch)])
                    return fail("the seek to " + clockText(target) + " was due " + clockText(due[size_t(ch)])
                                + " on channel " + std::to_string(ch) + " and showed "
                                + describeShown(d.shown(ch, phase)));
        } else if (kind < 16) {
            // Play a moment at a speed, now and then changed once on the
            // way, then pause where the pictures are.
            const auto speed = [&] {
                const int r = int(random() % 10);
                if (r < 3)
                    return SPEED_INDEX_NORMAL;
                if (r < 7)
                    return SPEED_INDEX_NORMAL + 1 + int(random() % 6);     // x2 .. x64
                return SPEED_INDEX_PAUSE - 1 - int(random() % 7);          // x-1 .. x-64
            };
            std::vector<int> speeds{speed()};
            if (random() % 3 == 0)
                speeds.push_back(speed());
            const int atLeast = int(random() % 3);
            for (int s : speeds) {
                const bool reverse = isReverseSpeedIndex(s);
                trail += " speed" + std::to_string(s);
                std::vector<Time> before(static_cast<size_t>(channels));
                for (int ch = 0; ch < channels; ++ch)
                    before[size_t(ch)] = onScreen(ch);
                // Play has something to show where a channel has a key
                // frame that way (at x1 forward, any picture).
                bool somethingThatWay = false;
                for (int ch = 0; ch < channels; ++ch) {
                    const Time t = before[size_t(ch)];
                    const auto &k = m.keys[size_t(ch)];
                    somethingThatWay = somethingThatWay || t.is_not_a_date_time()
                                       || (reverse ? t > k.front()
                                                   : t < k.back()
                                                         || (s == SPEED_INDEX_NORMAL
                                                             && !m.nextWhole(ch, t).is_not_a_date_time()));
                }
                const int phase = d.mark();
                d.play(s);
                // Its answer, then a few pictures more or all there are.
                const bool moved = !somethingThatWay
                                   || testsupport::waitFor(
                                       [&] {
                                           for (int ch = 0; ch < channels; ++ch)
                                               if (!d.shown(ch, phase).empty())
                                                   return true;
                                           return false;
                                       },
                                       std::chrono::seconds(30));
                if (moved && somethingThatWay)
                    testsupport::waitFor(
                        [&] {
                            for (int ch = 0; ch < channels; ++ch) {
                                const std::vector<Picture> got = d.shown(ch, phase);
                                const auto &k = m.keys[size_t(ch)];
                                const Time last = lastOf(got);
                                if (int(got.size()) > atLeast
                                    || (!last.is_not_a_date_time()
                                        && (reverse ? last <= k.front() : last >= k.back())))
                                    return true;
                            }
                            return false;
                        },
                        std::chrono::seconds(30));
                d.pause();
                trail += " pause";
                settle(d, channels, 300);
                if (!moved) {
                    std::string where;
                    for (int ch = 0; ch < channels; ++ch)
                        where += " channel " + std::to_string(ch) + " on " + clockText(before[size_t(ch)])
                                 + ", last key " + clockText(m.keys[size_t(ch)].back());
                    return fail("play showed nothing:" + where);
                }
                // Each channel's pictures go one way, from where it was,
                // each once.
                for (int ch = 0; ch < channels; ++ch) {
                    const std::vector<Picture> got = d.shown(ch, phase);
                    Time previous = before[size_t(ch)];
                    for (size_t k = 0; k < got.size(); ++k) {
                        const Time t = got[k].time;
                        // A turn may show the picture it turned on again
                        // first (the reader goes back to its key frame).
                        const bool turnedOn = k == 0 && t == previous;
                        const bool inOrder = previous.is_not_a_date_time() || turnedOn
                                             || (reverse ? t < previous : t > previous);
                        if (!inOrder)
                            return fail("channel " + std::to_string(ch) + " from " + clockText(before[size_t(ch)])
                                        + " showed out of order or twice: " + describeShown(got));
                        if (!reverse && s == SPEED_INDEX_NORMAL && m.spoiltBetween(ch, previous, t))
                            toBeNamed.push_back(
                                {ch, m.stretchAfter(ch, previous).first, m.stretchAfter(ch, previous).second});
                        previous = t;
                    }
                }
                const std::string wrong = checkAllWhole(phase);
                if (!wrong.empty())
                    return fail(wrong);
            }
        } else if (kind < 18) {
            // A still of a channel: the picture it shows.
            const int ch = int(random() % unsigned(channels));
            trail += " still" + std::to_string(ch);
            const Time shownNow = onScreen(ch);
            const Time taken = d.still(ch);
            if (taken != shownNow)
                return fail("the still of channel " + std::to_string(ch) + " was of " + clockText(taken)
                            + ", the picture shown " + clockText(shownNow));
        } else {
            // An export started, or the one running stopped.
            if (exporting < 0) {
                const int ch = int(random() % unsigned(channels));
                trail += " export" + std::to_string(ch);
                const QString path = exports.path() + QStringLiteral("/e%1.avi").arg(++exportNumber);
                if (!d.startExport(ch, path))
                    return fail("the export did not start");
                exporting = ch;
            } else {
                trail += " stop" + std::to_string(exporting);
                if (!d.stopExport(exporting))
                    return fail("the export did not stop with a file");
                exporting = -1;
            }
        }
        const std::string wrong = checkAllWhole(0);
        if (!wrong.empty())
            return fail(wrong);
        ++tally().commands;
        // COMMAND_TRACE: each command as it is answered, with channel 0's pictures.
        if (std::getenv("COMMAND_TRACE"))
            std::fprintf(stderr, "%lld ms:%s\n   %s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - started)
                                                    .count()),
                         trail.c_str(), describeShown(d.shown(std::getenv("COMMAND_TRACE_CHANNEL") ? std::atoi(std::getenv("COMMAND_TRACE_CHANNEL")) : 0, 0)).c_str());
    }
    if (exporting >= 0) {
        trail += " stop" + std::to_string(exporting);
        if (!d.stopExport(exporting))
            return fail("the export did not stop with a file");
    }
    for (const Stretch &named : toBeNamed) {
        if (!testsupport::waitFor([&] { return d.stretchNamed(named.channel, named.from, named.to); },
                                  std::chrono::seconds(30)))
            return fail("channel " + std::to_string(named.channel) + " went over damaged pictures from "
                        + clockText(named.from) + " to " + clockText(named.to)
                        + " and the stretch was not named so; named: " + d.namedStretches(named.channel));
        ++tally().named;
    }
    return "";
}

inline unsigned envNumber(const char *name, unsigned otherwise)
{
    const char *value = std::getenv(name);
    return value ? unsigned(std::strtoul(value, nullptr, 10)) : otherwise;
}

// Frames ffprobe counts in the file (-1: it could not read it).
inline int probedFrames(const QString &path)
{
    const testsupport::ProcessResult probe = testsupport::runProcess(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    bool ok = false;
    const int frames = probe.standardOutput.trimmed().toInt(&ok);
    return ok ? frames : -1;
}

} // namespace commandsequences
