// Every step press is answered on every channel it moves, by that channel's
// own next picture: on a page that mixes rates, presses that come faster
// than their pictures, and a step over pictures that did not decode whole
// (the next whole one shows, and the stretch is named).

#include "CommandSequences.h"
#include "FileSiteTestSupport.h"

#include "MediaSourceCodes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <array>
#include <map>
#include <thread>

namespace step_answer_test {

using namespace sitetest;
using sitetest::SitePtr;

namespace {

struct ChannelSpec {
    recgen::VideoCodec codec;
    int fps;
    bool ntsc;
    int gop;
};

// A folder of one recording per channel as the specs say, with the times of
// each channel's pictures (the model a step is checked against).
struct StepFolder {
    QTemporaryDir dir;
    QString path;
    std::map<int, std::vector<Time>> times;
    recgen::Manifest manifest;
};

std::shared_ptr<StepFolder> makeStepFolder(const std::vector<ChannelSpec> &channels, int durationMs)
{
    auto f = std::make_shared<StepFolder>();
    f->path = f->dir.path() + QStringLiteral("/rec");
    QDir().mkpath(f->path);
    for (int ch = 0; ch < int(channels.size()); ++ch) {
        recgen::FileSpec spec;
        spec.channel = ch;
        spec.video.codec = channels[size_t(ch)].codec;
        spec.video.width = 64;
        spec.video.height = 64;
        spec.video.fps = channels[size_t(ch)].fps;
        spec.video.ntsc = channels[size_t(ch)].ntsc;
        spec.video.gop = channels[size_t(ch)].gop;
        spec.durationMs = durationMs;
        const QString base = f->path + QStringLiteral("/CH%1_20240131_120000").arg(ch + 1, 2, 10, QChar('0'));
        QString error;
        if (!recgen::writeRecording(base + ".ssf", spec, f->manifest, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        QFile ttx(base + ".ttx");
        const QByteArray bytes = recgen::timeTableBytes(f->manifest.files.last(), spec);
        if (!ttx.open(QIODevice::WriteOnly) || ttx.write(bytes) != bytes.size()) {
            ADD_FAILURE() << "cannot write " << ttx.fileName().toStdString();
            return nullptr;
        }
    }
    for (const recgen::UnitInfo &u : f->manifest.units)
        if (u.video)
            f->times[u.channel].push_back(at(u.time, u.millisecond));
    for (auto &entry : f->times)
        std::sort(entry.second.begin(), entry.second.end());
    return f;
}

Time lastShown(Recorder &rec, int channel)
{
    const std::vector<Picture> shown = rec.pictures(channel);
    return shown.empty() ? Time(boost::date_time::not_a_date_time) : shown.back().time;
}

// The channel's picture after t in the recording (not-a-time: none).
Time nextOf(const std::vector<Time> &times, const Time &t)
{
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.end() ? Time(boost::date_time::not_a_date_time) : *it;
}

// Open, paused at 12:00:01 on every channel (each on its first picture
// from then on); null when it did not come there.
SitePtr openPausedAtOneSecond(StepFolder &f, int channels, Recorder &rec)
{
    SitePtr site = openSite(f.path, maskOf(channels), rec, kDate, 120000);
    if (!site || !waitFor([&] {
            for (int ch = 0; ch < channels; ++ch)
                if (rec.count(ch) < 1)
                    return false;
            return true;
        })) {
        ADD_FAILURE() << "the channels did not play: " << describe(rec.pictures());
        return nullptr;
    }
    site->pause();
    site->seek(2024, 1, 31, 12, 0, 1, false);
    const bool there = waitFor([&] {
        for (int ch = 0; ch < channels; ++ch) {
            const std::vector<Time> &times = f.times[ch];
            if (lastShown(rec, ch) != *std::lower_bound(times.begin(), times.end(), at(120001)))
                return false;
        }
        return true;
    });
    if (!there) {
        ADD_FAILURE() << "the paused seek did not show 12:00:01: " << describe(rec.pictures());
        return nullptr;
    }
    settle(rec, 200);
    return site;
}

} // namespace

// A page of 25 and 29.97 pictures a second, both codecs: each press moves
// every channel by one picture of its own, whatever the others' rate; pressed
// one at a time and pressed faster than the pictures come alike.
TEST(StepAnswer, EachChannelStepsByItsOwnPicturesOnAPageMixingRates)
{
    const auto f = makeStepFolder({{recgen::VideoCodec::H264, 25, false, 25},
                                   {recgen::VideoCodec::HEVC, 25, false, 25},
                                   {recgen::VideoCodec::H264, 30, true, 30},
                                   {recgen::VideoCodec::HEVC, 30, true, 30}},
                                  4000);
    ASSERT_TRUE(f);
    Recorder rec;
    SitePtr site = openPausedAtOneSecond(*f, 4, rec);
    ASSERT_TRUE(site);

    // One at a time: each press's pictures awaited.
    for (int press = 0; press < 12; ++press) {
        SCOPED_TRACE(press);
        std::array<Time, 4> due;
        for (int ch = 0; ch < 4; ++ch)
            due[size_t(ch)] = nextOf(f->times[ch], lastShown(rec, ch));
        const int phase = rec.mark();
        site->stepForward();
        ASSERT_TRUE(waitFor([&] {
            for (int ch = 0; ch < 4; ++ch)
                if (rec.count(ch, phase) < 1)
                    return false;
            return true;
        })) << "unanswered: " << describe(rec.pictures(-1, phase));
        settle(rec, 100);
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const std::vector<Picture> shown = rec.pictures(ch, phase);
            ASSERT_EQ(shown.size(), 1u) << describe(shown);
            EXPECT_EQ(shown[0].time, due[size_t(ch)]);
        }
    }

    // Ten presses at once: ten pictures on each channel, its next ten.
    const int phase = rec.mark();
    std::array<Time, 4> from;
    for (int ch = 0; ch < 4; ++ch)
        from[size_t(ch)] = lastShown(rec, ch);
    for (int press = 0; press < 10; ++press)
        site->stepForward();
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < 4; ++ch)
            if (rec.count(ch, phase) < 10)
                return false;
        return true;
    })) << "unanswered: " << describe(rec.pictures(-1, phase));
    settle(rec, 200);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        const std::vector<Picture> shown = rec.pictures(ch, phase);
        ASSERT_EQ(shown.size(), 10u) << describe(shown);
        Time expected = from[size_t(ch)];
        for (const Picture &p : shown) {
            expected = nextOf(f->times[ch], expected);
            EXPECT_EQ(p.time, expected);
        }
    }
}

// Noise inside a picture a step goes to: the pictures that refer to it are
// not whole either. One press shows the next whole picture (the next key
// frame) and names the stretch between as damaged data skipped.
TEST(StepAnswer, AStepOverPicturesNotWholeShowsTheNextWholeOneAndNamesTheStretch)
{
    {
        const auto f = makeStepFolder({{recgen::VideoCodec::H264, 25, false, 25}}, 4000);
        ASSERT_TRUE(f);
        // Picture 27 (12:00:01.080), two after the key frame at 12:00:01.
        const recgen::FileInfo &file = f->manifest.files.first();
        const std::vector<const recgen::UnitInfo *> units = f->manifest.videoUnitsOf(file);
        ASSERT_GT(units.size(), 50u);
        const recgen::UnitInfo &damaged = *units[27];
        ASSERT_EQ(at(damaged.time, damaged.millisecond), at(120001, 80));
        recgen::CorruptSpec noise;
        noise.kind = recgen::Corruption::Garbage;
        noise.at = damaged.offset + damaged.length - damaged.payload.size() / 2;
        noise.value = std::min(120, damaged.payload.size() / 2);
        QFile in(file.path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        ASSERT_TRUE(recgen::corrupt(bytes, file, noise));
        QFile out(file.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();

        Recorder rec;
        SitePtr site = openPausedAtOneSecond(*f, 1, rec);
        ASSERT_TRUE(site);
        int phase = rec.mark();
        site->stepForward();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; })) << describe(rec.pictures());
        ASSERT_EQ(rec.pictures(0, phase).front().time, at(120001, 40));
        ASSERT_FALSE(rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED));

        phase = rec.mark();
        site->stepForward();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; }))
            << "a press over the lost pictures unanswered: " << describe(rec.pictures());
        settle(rec, 200);
        const std::vector<Picture> shown = rec.pictures(0, phase);
        ASSERT_EQ(shown.size(), 1u) << describe(shown);
        EXPECT_EQ(shown[0].time, at(120002));
        EXPECT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED); }))
            << "the stretch of lost pictures is not named";
        const std::vector<QByteArray> told = rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED);
        // From the last whole picture to the next, as the reader names the
        // damaged data it goes past.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].startsWith("2024-01-31 12:00:01.040\n2024-01-31 12:00:02.000\n"))
            << told[0].toStdString();
    }
}

// A key picture that is not whole (zeros over its slice data): steps
// forward over it name its stretch from the last whole picture before it to
// the next key frame. A step back from that key frame, which reads key
// frames alone, lands on the key frame before the stretch and names the
// same stretch (not from the key frame it lands on), as a paused seek into
// the stretch does (not from its first picture lost).
struct RefusedKeyCase {
    const char *name;
    ChannelSpec channel;
    int refusedKey;  // its picture's index; the key frames before and after are one gop away
};

void PrintTo(const RefusedKeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class StepBackOverARefusedKey : public ::testing::TestWithParam<RefusedKeyCase>
{
};

TEST_P(StepBackOverARefusedKey, NamesTheStretchAStepForwardNames)
{
    const RefusedKeyCase c = GetParam();
    const auto f = makeStepFolder({c.channel}, 4000);
    ASSERT_TRUE(f);
    const recgen::FileInfo &file = f->manifest.files.first();
    const std::vector<const recgen::UnitInfo *> units = f->manifest.videoUnitsOf(file);
    const int gop = c.channel.gop;
    ASSERT_GT(int(units.size()), c.refusedKey + gop);
    const auto timeOf = [&](int k) { return at(units[size_t(k)]->time, units[size_t(k)]->millisecond); };
    const recgen::UnitInfo &key = *units[size_t(c.refusedKey)];
    ASSERT_TRUE(key.key);
    ASSERT_TRUE(units[size_t(c.refusedKey - gop)]->key);
    ASSERT_TRUE(units[size_t(c.refusedKey + gop)]->key);
    const Time after = timeOf(c.refusedKey + gop);
    recgen::CorruptSpec zeros;
    zeros.kind = recgen::Corruption::ZeroRun;
    zeros.at = key.offset + key.length - key.payload.size() / 3;
    zeros.value = 16;
    {
        QFile in(file.path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        in.close();
        ASSERT_TRUE(recgen::corrupt(bytes, file, zeros));
        QFile out(file.path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // As SkippedData writes it: "2024-01-31 12:00:01.266".
    const auto text = [](const Time &t) {
        const long ms = long(t.time_of_day().total_milliseconds());
        return QStringLiteral("2024-01-31 %1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QChar('0'))
            .arg(ms / 60000 % 60, 2, 10, QChar('0'))
            .arg(ms / 1000 % 60, 2, 10, QChar('0'))
            .arg(ms % 1000, 3, 10, QChar('0'))
            .toUtf8();
    };
    const QByteArray stretch = text(timeOf(c.refusedKey - 1)) + '\n' + text(after) + '\n';

    Recorder rec;
    SitePtr site = openSite(f->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 1; })) << describe(rec.pictures());
    site->pause();
    site->seek(2024, 1, 31, 12, 0, 0, false);
    ASSERT_TRUE(waitFor([&] { return lastShown(rec, 0) == timeOf(0); })) << describe(rec.pictures());
    settle(rec, 200);

    // Forward over the stretch: the last press lands on the key frame after it.
    for (int press = 0; press < c.refusedKey; ++press) {
        const int phase = rec.mark();
        site->stepForward();
        ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; })) << describe(rec.pictures());
    }
    settle(rec, 200);
    ASSERT_EQ(lastShown(rec, 0), after) << describe(rec.pictures());
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED); }))
        << "the steps forward name no stretch";
    std::vector<QByteArray> told = rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(stretch)) << told[0].toStdString() << "\nexpected\n" << stretch.toStdString();

    // Back: past the key frame that is not whole to the one before it, and
    // the same stretch named.
    const int phase = rec.mark();
    site->stepBackward();
    ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 1; })) << describe(rec.pictures());
    settle(rec, 200);
    const std::vector<Picture> shown = rec.pictures(0, phase);
    ASSERT_EQ(shown.size(), 1u) << describe(shown);
    EXPECT_EQ(shown[0].time, timeOf(c.refusedKey - gop));
    ASSERT_TRUE(waitFor([&] { return rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED).size() >= 2; }))
        << "the step back names no stretch";
    told = rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].toStdString(), told[0].toStdString());

    // A paused seek to a second inside the stretch (where there is one):
    // its readers begin at the key frame that is not whole, and nothing
    // whole before it is decoded; the same stretch all the same.
    const Time refused = timeOf(c.refusedKey);
    const int second = int(refused.time_of_day().total_seconds()) + (refused.time_of_day().fractional_seconds() ? 1 : 0);
    if (at(120000) + boost::posix_time::seconds(second) >= after)
        return;
    site->seek(2024, 1, 31, 12, 0, second, false);
    ASSERT_TRUE(waitFor([&] { return rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED).size() >= 3; }))
        << "the seek names no stretch: " << describe(rec.pictures());
    told = rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED);
    EXPECT_EQ(told[2].toStdString(), told[0].toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rates, StepBackOverARefusedKey,
    ::testing::Values(RefusedKeyCase{"Hevc15", {recgen::VideoCodec::HEVC, 15, false, 10}, 20},
                      RefusedKeyCase{"H264At25", {recgen::VideoCodec::H264, 25, false, 25}, 25},
                      RefusedKeyCase{"HevcAt2997", {recgen::VideoCodec::HEVC, 30, true, 30}, 30},
                      RefusedKeyCase{"H264At12", {recgen::VideoCodec::H264, 12, false, 12}, 12}),
    [](const auto &info) { return std::string(info.param.name); });

// Steps forward and back, turning, while the channels' pictures take long to
// be shown (a loaded machine: each channel's picture callback held for its
// own time): every press is answered on every channel by its own next
// picture forward, the key frame before the one it shows back.
struct LagCase {
    const char *name;
    std::array<int, 4> lagMs;
};

class StepWhileChannelsLag : public ::testing::TestWithParam<LagCase>
{
};

TEST_P(StepWhileChannelsLag, EveryPressIsAnsweredFromThePictureEachChannelShows)
{
    const FolderKind kind = kHevcFour;
    const LagCase c = GetParam();
    const std::vector<Time> times = [&] {
        std::vector<Time> out;
        for (int k = 0; k < kDurationMs / kFrameMs; ++k)
            out.push_back(at(120000) + boost::posix_time::milliseconds(k * kFrameMs));
        return out;
    }();
    std::atomic<bool> lagging{false};
    Recorder rec;
    rec.onPicture = [&](const Picture &p) {
        if (lagging.load() && c.lagMs[size_t(p.channel)] > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.lagMs[size_t(p.channel)]));
    };
    SitePtr site = openSite(folder(kind).path, maskOf(kind.channels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] {
        for (int ch = 0; ch < kind.channels; ++ch)
            if (rec.count(ch) < 6)
                return false;
        return true;
    }));
    site->pause();
    settle(rec);
    lagging.store(true);
    // Forward twice, back twice, forward: each turn repositions the readers.
    for (bool back : {false, false, true, true, false}) {
        SCOPED_TRACE(back ? "back" : "forward");
        std::array<Time, 4> due;
        for (int ch = 0; ch < kind.channels; ++ch) {
            const Time last = lastShown(rec, ch);
            due[size_t(ch)] = back ? at(120000) + boost::posix_time::milliseconds(
                                         (msBetween(last, at(120000)) - 1) / kGopMs * kGopMs)
                                   : nextOf(times, last);
        }
        const int phase = rec.mark();
        back ? site->stepBackward() : site->stepForward();
        ASSERT_TRUE(waitFor([&] {
            for (int ch = 0; ch < kind.channels; ++ch)
                if (rec.count(ch, phase) < 1)
                    return false;
            return true;
        })) << "unanswered: " << describe(rec.pictures(-1, phase));
        settle(rec, 300);
        for (int ch = 0; ch < kind.channels; ++ch) {
            SCOPED_TRACE(ch);
            const std::vector<Picture> shown = rec.pictures(ch, phase);
            ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(ch));
            EXPECT_EQ(shown[0].time, due[size_t(ch)]) << describe(rec.pictures(ch));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lags, StepWhileChannelsLag,
                         ::testing::Values(LagCase{"FirstChannel", {{120, 0, 0, 0}}},
                                           LagCase{"AllButTheFirst", {{0, 120, 120, 120}}},
                                           LagCase{"Staggered", {{0, 40, 80, 160}}},
                                           LagCase{"LongerThanAStepIsAwaited", {{0, 700, 700, 700}}}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- random command sequences

namespace {

// A folder drawn from a seed: 1 to 4 channels, either codec, 25 or 29.97
// pictures a second, key frames every 10 to 30 pictures.
std::shared_ptr<StepFolder> randomFolder(std::mt19937 &random, int *channels)
{
    *channels = std::uniform_int_distribution<int>(1, 4)(random);
    std::vector<ChannelSpec> specs;
    for (int ch = 0; ch < *channels; ++ch) {
        const bool ntsc = random() % 2 == 0;
        specs.push_back({random() % 2 == 0 ? recgen::VideoCodec::H264 : recgen::VideoCodec::HEVC, ntsc ? 30 : 25,
                         ntsc, std::uniform_int_distribution<int>(10, 30)(random)});
    }
    return makeStepFolder(specs, 5000);
}

// The key frames of a channel, from the recording's own table.
std::vector<Time> keyFramesOf(const StepFolder &f, int channel)
{
    std::vector<Time> keys;
    for (const recgen::UnitInfo &u : f.manifest.units)
        if (u.video && u.key && u.channel == channel)
            keys.push_back(at(u.time, u.millisecond));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One sequence of commands from the seed: paused seeks, steps forward and
// back pressed one at a time or several at once, play and speed changes
// ended by a pause, with the pictures held in the callback for random times
// (a busy screen). Every step press is answered on every channel that has a
// picture to go to, by the one the recording says; every seek by the
// target's picture. Returns what went wrong ("" when nothing did).
std::string runSequence(unsigned seed)
{
    std::mt19937 random(seed);
    int channels = 0;
    const auto f = randomFolder(random, &channels);
    if (!f)
        return "no folder";
    std::array<std::vector<Time>, 4> keys;
    for (int ch = 0; ch < channels; ++ch)
        keys[size_t(ch)] = keyFramesOf(*f, ch);
    std::mutex delayLock;
    std::mt19937 delays(seed ^ 0x5eedu);
    Recorder rec;
    rec.onPicture = [&](const Picture &) {
        int ms = 0;
        {
            std::lock_guard<std::mutex> lock(delayLock);
            ms = int(delays() % 4 == 0 ? delays() % 60 : 0);
        }
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    SitePtr site = openPausedAtOneSecond(*f, channels, rec);
    if (!site)
        return "did not open paused at 12:00:01";
    std::string trail;
    const auto fail = [&](const std::string &what) {
        return "seed " + std::to_string(seed) + ", " + std::to_string(channels) + " channels, after" + trail + ": "
               + what + " | " + describe(rec.pictures());
    };
    for (int command = 0; command < 10; ++command) {
        const int kind = int(random() % 10);
        if (kind < 6) {
            // Steps: `presses` at once, one way.
            const bool back = random() % 3 == 0;
            const int presses = random() % 3 == 0 ? int(random() % 4) + 2 : 1;
            trail += back ? " back" : " forward";
            trail += "x" + std::to_string(presses);
            std::array<std::vector<Time>, 4> due;
            for (int ch = 0; ch < channels; ++ch) {
                Time t = lastShown(rec, ch);
                for (int p = 0; p < presses; ++p) {
                    const std::vector<Time> &from = back ? keys[size_t(ch)] : f->times[ch];
                    Time next(boost::date_time::not_a_date_time);
                    if (back) {
                        const auto it = std::lower_bound(from.begin(), from.end(), t);
                        if (it != from.begin())
                            next = *(it - 1);
                    } else {
                        next = nextOf(from, t);
                    }
                    if (next.is_not_a_date_time())
                        break;
                    due[size_t(ch)].push_back(next);
                    t = next;
                }
            }
            const int phase = rec.mark();
            for (int p = 0; p < presses; ++p)
                back ? site->stepBackward() : site->stepForward();
            const bool answered = waitFor([&] {
                for (int ch = 0; ch < channels; ++ch)
                    if (rec.count(ch, phase) < due[size_t(ch)].size())
                        return false;
                return true;
            });
            settle(rec, 150);
            for (int ch = 0; ch < channels; ++ch) {
                std::vector<Time> got;
                for (const Picture &p : rec.pictures(ch, phase))
                    got.push_back(p.time);
                if (!answered || got != due[size_t(ch)])
                    return fail("channel " + std::to_string(ch) + " showed " + describe(rec.pictures(ch, phase)));
            }
        } else if (kind < 8) {
            // A paused seek to a whole second of the recording.
            const int second = int(random() % 5);
            trail += " seek" + std::to_string(second);
            const int phase = rec.mark();
            site->seek(2024, 1, 31, 12, 0, second, false);
            const bool there = waitFor([&] {
                for (int ch = 0; ch < channels; ++ch) {
                    const std::vector<Time> &times = f->times[ch];
                    const auto it = std::lower_bound(times.begin(), times.end(), at(120000 + second));
                    if (it == times.end() || lastShown(rec, ch) != *it || rec.count(ch, phase) < 1)
                        return false;
                }
                return true;
            });
            settle(rec, 150);
            if (!there)
                return fail("the seek's pictures did not come");
        } else {
            // Play at a speed a moment, then pause where the pictures are.
            static const int speeds[] = {SPEED_INDEX_NORMAL, SPEED_INDEX_NORMAL + 1, SPEED_INDEX_NORMAL - 2};
            const int speed = speeds[random() % 3];
            trail += " speed" + std::to_string(speed);
            const int phase = rec.mark();
            if (speed == SPEED_INDEX_NORMAL)
                site->playForward();
            else
                site->setSpeed(speed, false);
            const bool moved = waitFor([&] { return rec.count(0, phase) >= 1; }, 10);
            site->pause();
            settle(rec, 300);
            // Play past the last key frame (back: at the first) may have had
            // nothing left: fast play shows key frames only.
            const Time last = lastShown(rec, 0);
            const bool atEnd = speed < SPEED_INDEX_NORMAL ? last <= keys[0].front() : last >= keys[0].back();
            if (!moved && !atEnd)
                return fail("play showed nothing");
        }
    }
    return "";
}

unsigned envNumber(const char *name, unsigned otherwise)
{
    const char *value = std::getenv(name);
    return value ? unsigned(std::strtoul(value, nullptr, 10)) : otherwise;
}

} // namespace

// Random sequences of commands on random folders: every step press answered,
// each channel by its own next picture (back: its key frame before), seeks by
// the target's pictures. STEP_SEQUENCES and STEP_FIRST_SEED run more.
TEST(StepProperty, RandomCommandSequencesAnswerEveryPressFromThePictureShown)
{
    const unsigned count = envNumber("STEP_SEQUENCES", 4);
    const unsigned first = envNumber("STEP_FIRST_SEED", 1);
    int failures = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        const std::string wrong = runSequence(seed);
        if (!wrong.empty()) {
            ++failures;
            ADD_FAILURE() << wrong;
        }
    }
    std::cout << "[ sequences ] " << count << " run, " << failures << " failed" << std::endl;
}

// Seeds that once failed (fast play ending on its last key frame; a step
// after fast play that brought a channel nothing).
class StepPropertySeed : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(StepPropertySeed, AnswersEveryPress)
{
    EXPECT_EQ(runSequence(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Kept, StepPropertySeed, ::testing::Values(1008u, 1013u, 3002u, 6046u),
                         [](const auto &info) { return "Seed" + std::to_string(info.param); });

// ---------------------------------------------------------------- every command, on generated folders

namespace {

// The site as the sequences drive it; what it hands on is what it shows.
class SiteDriver : public commandsequences::Driver
{
public:
    SiteDriver(Recorder &rec, ISite &site) : m_rec(rec), m_site(site) {}

    int mark() override { return m_rec.mark(); }
    std::vector<Picture> shown(int channel, int fromPhase) override { return m_rec.pictures(channel, fromPhase); }
    void stepForward() override { m_site.stepForward(); }
    void stepBackward() override { m_site.stepBackward(); }
    void pause() override { m_site.pause(); }
    void play(int speedIndex) override
    {
        if (speedIndex == SPEED_INDEX_NORMAL)
            m_site.playForward();
        else
            m_site.setSpeed(speedIndex, false);
    }
    void seek(const Time &t) override
    {
        const auto d = t.time_of_day();
        m_site.seek(2024, 1, 31, int(d.hours()), int(d.minutes()), int(d.seconds()), false);
    }
    Time recordEdge(bool last) override
    {
        int date = 0, time = 0;
        if (!(last ? m_site.getRecordEndTime(&date, &time) : m_site.getRecordStartTime(&date, &time))
            || date != kDate)
            return commandsequences::kNoTime;
        const Time t = at(time);
        seek(t);
        return t;
    }
    Time still(int channel) override
    {
        const int phase = m_rec.mark();
        if (!m_site.requestCapture(channel))
            return commandsequences::kNoTime;
        std::vector<Picture> taken;
        waitFor([&] { return !(taken = m_rec.pictures(channel, phase, true)).empty(); }, 30);
        return taken.empty() ? commandsequences::kNoTime : taken.front().time;
    }
    bool startExport(int channel, const QString &path) override
    {
        m_exportPath = path;
        m_site.startExport(path, channel, 1, 0, -1);
        return m_site.isExporting(channel);
    }
    bool stopExport(int channel) override
    {
        if (!m_site.stopExport(channel) || m_site.isExporting(channel) || !QFile::exists(m_exportPath))
            return false;
        return !testsupport::haveProgram(QStringLiteral("ffprobe"))
               || commandsequences::probedFrames(m_exportPath) >= 1;
    }
    bool stretchNamed(int, const Time &from, const Time &to) override
    {
        const auto timeText = [](const Time &t) {
            return t.is_not_a_date_time() ? QByteArray("-")
                                          : QByteArray("2024-01-31 ") + commandsequences::clockText(t).c_str();
        };
        const QByteArray named = timeText(from) + '\n' + timeText(to) + '\n';
        for (const QByteArray &text : m_rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED))
            if (text.startsWith(named))
                return true;
        return false;
    }
    std::string namedStretches(int) override
    {
        std::string out;
        for (QByteArray text : m_rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED))
            out += "[" + text.replace('\n', ' ').toStdString() + "] ";
        return out;
    }
    bool showsEveryPicture() const override { return true; }

private:
    Recorder &m_rec;
    ISite &m_site;
    QString m_exportPath;
};

// One sequence of commands from the seed on a site over a folder drawn from
// it, the pictures held in the callback a random moment now and then (a
// busy screen) besides the reader's and the workers' holds.
std::string runCommandSequence(unsigned seed)
{
    std::mt19937 random(seed);
    const std::unique_ptr<commandsequences::Model> m = commandsequences::randomModel(random);
    if (!m)
        return "no folder";
    commandsequences::Holds holds(seed);
    Recorder rec;
    rec.onPicture = [&](const Picture &) { holds.pauseSometimes(4, 60); };
    SitePtr site = openSite(m->path, maskOf(m->channels), rec, kDate, 120000);
    if (!site)
        return "no site";
    const auto startedAll = [&] {
        for (int ch = 0; ch < m->channels; ++ch)
            if (rec.count(ch) < 1)
                return false;
        return true;
    };
    if (!waitFor(startedAll, 30))
        return "seed " + std::to_string(seed) + ": the channels did not play: " + describe(rec.pictures());
    site->pause();
    site->seek(2024, 1, 31, 12, 0, 1, false);
    const bool there = waitFor([&] {
        for (int ch = 0; ch < m->channels; ++ch)
            if (lastShown(rec, ch) != m->atOrAfter(ch, at(120001)))
                return false;
        return true;
    }, 30);
    if (!there)
        return "seed " + std::to_string(seed) + ", " + m->description
               + ": the paused seek did not show 12:00:01: " + describe(rec.pictures());
    SiteDriver driver(rec, *site);
    commandsequences::settle(driver, m->channels, 200);
    return commandsequences::runCommands(seed, random, *m, driver, 12);
}

} // namespace

// Random sequences of every command on folders drawn at random (up to 16
// channels, both codecs, mixed rates, staggered starts, damage), with the
// reader, the workers and the pictures' receiver held now and then: every
// command answered by the pictures the recording says, from the picture
// shown. COMMAND_SEQUENCES and COMMAND_FIRST_SEED run more.
TEST(StepProperty, RandomCommandsOnGeneratedFoldersAreAnsweredFromThePictureShown)
{
    const unsigned count = commandsequences::envNumber("COMMAND_SEQUENCES", 3);
    const unsigned first = commandsequences::envNumber("COMMAND_FIRST_SEED", 1);
    int failures = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        const std::string wrong = runCommandSequence(seed);
        if (!wrong.empty()) {
            ++failures;
            ADD_FAILURE() << wrong;
        }
    }
    std::cout << "[ command sequences ] " << count << " run, " << failures << " failed; "
              << commandsequences::tallyText() << std::endl;
}

// A seed that failed on a loaded machine (ten copies at once): a forward
// step over pictures not whole showed the next whole one, but the stretch
// was named only up to a picture before it (it was told where a
// repositioning flushed the worker, ahead of the screen, and not again when
// the next run went on past it).
class CommandSequenceSeed : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(CommandSequenceSeed, AnswersEveryCommandFromThePictureShown)
{
    EXPECT_EQ(runCommandSequence(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Kept, CommandSequenceSeed, ::testing::Values(1664u),
                         [](const auto &info) { return "Seed" + std::to_string(info.param); });

} // namespace step_answer_test
