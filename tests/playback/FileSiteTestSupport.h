#pragma once
// Helpers for the file-site tests: generated recordings, a site made through
// the factory, and a recorder of the pictures and statuses it reports, safe
// to read from the test thread while the site's threads fire.

#include "CSSFFileSite.h"
#include "GeneratedFolder.h"
#include "HoldPoints.h"
#include "ISite.h"
#include "RecGen.h"
#include "SiteRecords.h"
#include "WaitFor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace sitetest {

using Time = boost::posix_time::ptime;

using generated::kDate;
using generated::kDurationMs;
using generated::kFps;
using generated::kFrameMs;
using generated::kGop;
using generated::kGopMs;

inline Time at(int hhmmss, int millisecond = 0)
{
    return Time(boost::gregorian::date(2024, 1, 31),
                boost::posix_time::hours(hhmmss / 10000) + boost::posix_time::minutes(hhmmss / 100 % 100)
                    + boost::posix_time::seconds(hhmmss % 100) + boost::posix_time::milliseconds(millisecond));
}

inline qint64 msBetween(const Time &later, const Time &earlier)
{
    return (later - earlier).total_milliseconds();
}

struct Picture {
    int channel = 0;
    Time time;
    int width = 0, height = 0;
    bool capture = false;
    // Pictures delivered before this count of the recorder's mark() belong to
    // an earlier phase of the test.
    int phase = 0;
    quint64 place = 0;  // PUSHVIDEO::place
};

using generated::Folder;
using generated::makeFolder;

struct FolderKind {
    int channels;
    recgen::VideoCodec codec;
    const char *name;
    int gop = kGop;
};

inline std::ostream &operator<<(std::ostream &os, const FolderKind &k)
{
    return os << k.name;
}

// Folders are generated once per test program.
inline const Folder &folder(const FolderKind &kind)
{
    static std::mutex mutex;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Folder>> folders;
    std::lock_guard<std::mutex> lock(mutex);
    auto &slot = folders[std::make_tuple(kind.channels, int(kind.codec), kind.gop)];
    if (!slot)
        slot = makeFolder(kind.channels, kind.codec, kind.gop);
    return *slot;
}

inline const FolderKind kH264One{1, recgen::VideoCodec::H264, "H264x1"};
inline const FolderKind kHevcOne{1, recgen::VideoCodec::HEVC, "HEVCx1"};
inline const FolderKind kH264Four{4, recgen::VideoCodec::H264, "H264x4"};
inline const FolderKind kHevcFour{4, recgen::VideoCodec::HEVC, "HEVCx4"};

// "phase:time" of each picture, for failure messages.
inline std::string describe(const std::vector<Picture> &pictures)
{
    std::string out;
    for (const Picture &p : pictures)
        out += std::to_string(p.phase) + ":" + boost::posix_time::to_simple_string(p.time.time_of_day()) + " ";
    return out;
}

inline quint64 maskOf(int channels)
{
    return channels >= 64 ? ~quint64(0) : (quint64(1) << channels) - 1;
}

// Records what the site reports.
class Recorder
{
public:
    // Runs on the decode thread inside the video callback, outside the lock.
    std::function<void(const Picture &)> onPicture;

    void bind(SITEINFO &info)
    {
        info.videoCallback = [this](PUSHVIDEO *video, bool isCapture) {
            Picture p;
            p.channel = video->channel;
            p.time = at(video->time, video->millisecond);
            if (video->date != kDate)
                p.time = Time(boost::date_time::not_a_date_time);
            p.width = video->width;
            p.height = video->height;
            p.capture = isCapture;
            p.place = video->place;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                p.phase = m_phase;
                m_pictures.push_back(p);
            }
            if (onPicture)
                onPicture(p);
        };
        info.statusCallback = [this](quint64, quint64, int code, const char *text, int, quint64) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_picturesAtStatus.push_back(m_pictures.size());
            m_statuses.push_back(code);
            m_texts.push_back(text ? QByteArray(text) : QByteArray());
        };
    }

    // Starts a new phase; returns its number.
    int mark()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ++m_phase;
    }

    std::vector<Picture> pictures(int channel = -1, int fromPhase = 0, bool captures = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Picture> out;
        for (const Picture &p : m_pictures)
            if ((channel < 0 || p.channel == channel) && p.phase >= fromPhase && p.capture == captures)
                out.push_back(p);
        return out;
    }

    size_t count(int channel = -1, int fromPhase = 0) { return pictures(channel, fromPhase).size(); }

    bool hasStatus(int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int c : m_statuses)
            if (c == code)
                return true;
        return false;
    }

    // The texts of the reports with that code, in order.
    std::vector<QByteArray> statusTexts(int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<QByteArray> out;
        for (size_t k = 0; k < m_statuses.size(); ++k)
            if (m_statuses[k] == code)
                out.push_back(m_texts[k]);
        return out;
    }

    // Forgets everything recorded (a test's next case).
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.clear();
        m_picturesAtStatus.clear();
        m_statuses.clear();
        m_texts.clear();
        m_phase = 0;
    }

    // Pictures of the channel that came after the first report with that
    // code; -1 when there was none.
    int picturesAfterStatus(int code, int channel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t k = 0; k < m_statuses.size(); ++k) {
            if (m_statuses[k] != code)
                continue;
            int after = 0;
            for (size_t i = m_picturesAtStatus[k]; i < m_pictures.size(); ++i)
                after += m_pictures[i].channel == channel && !m_pictures[i].capture ? 1 : 0;
            return after;
        }
        return -1;
    }

private:
    std::mutex m_mutex;
    std::vector<size_t> m_picturesAtStatus;
    int m_phase = 0;
    std::vector<Picture> m_pictures;
    std::vector<int> m_statuses;
    std::vector<QByteArray> m_texts;
};

inline bool waitFor(const std::function<bool()> &condition, int seconds = 20)
{
    return testsupport::waitFor(condition, std::chrono::seconds(seconds));
}

// Waits until no picture has come for `quietMs`; the count then.
inline size_t settle(Recorder &rec, int quietMs = 300, int channel = -1)
{
    size_t last = rec.count(channel);
    auto quietSince = std::chrono::steady_clock::now();
    const auto end = quietSince + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const size_t now = rec.count(channel);
        if (now != last) {
            last = now;
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(quietMs)) {
            break;
        }
    }
    return last;
}

// While closed, holds every decode worker where it decodes its next packet
// (a worker busy on a loaded machine), so that a command finds nothing of
// the play before it on its way to the screen. Open when it ends.
class DecodeGate
{
public:
    DecodeGate() { holdpoints::g_hook.store(&hook); }
    ~DecodeGate()
    {
        open();
        holdpoints::g_hook.store(nullptr);
    }
    DecodeGate(const DecodeGate &) = delete;
    DecodeGate &operator=(const DecodeGate &) = delete;

    void close()
    {
        std::lock_guard<std::mutex> lock(state().m);
        state().closed = true;
        state().held.clear();
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(state().m);
        state().closed = false;
        state().changed.notify_all();
    }
    // Each of the first `channels` channels' workers is held.
    bool awaitHeld(int channels)
    {
        std::unique_lock<std::mutex> lock(state().m);
        return state().changed.wait_for(lock, std::chrono::seconds(20),
                                        [&] { return int(state().held.size()) >= channels; });
    }

private:
    struct State {
        std::mutex m;
        std::condition_variable changed;
        bool closed = false;
        std::set<int> held;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void hook(holdpoints::Point where, int channel, qint64)
    {
        if (where != holdpoints::Point::Decode)
            return;
        std::unique_lock<std::mutex> lock(state().m);
        if (!state().closed)
            return;
        state().held.insert(channel);
        state().changed.notify_all();
        // Bounded: a test that fails before it opens must not hang the worker.
        state().changed.wait_for(lock, std::chrono::seconds(30), [] { return !state().closed; });
    }
};

struct SiteDeleter {
    void operator()(ISite *site) const
    {
        if (!site)
            return;
        site->stop();
        site->close();
        destroySite(&site);
    }
};
using SitePtr = std::unique_ptr<ISite, SiteDeleter>;

// An openSite hook: the file site takes its media source from the factory.
inline std::function<void(ISite &)> withMediaSource(CSSFFileSite::MediaSourceFactory factory)
{
    return [factory](ISite &site) {
        auto *fileSite = dynamic_cast<CSSFFileSite *>(&site);
        ASSERT_NE(fileSite, nullptr);
        fileSite->setMediaSourceFactory(factory);
    };
}

// Opens a file site on the folder as the display frame does.
inline SitePtr openSite(const QString &path, quint64 mask, Recorder &rec, int startDate = 0, int startTime = 0,
                        const std::function<void(ISite &)> &beforeOpen = {},
                        const std::function<void(SITEINFO &)> &configure = {})
{
    ISite *raw = nullptr;
    if (!createSite(&raw, SITE_TYPE_FILE, 0, 0) || raw == nullptr) {
        ADD_FAILURE() << "createSite made no site";
        return SitePtr();
    }
    SitePtr site(raw);
    site->reset(0);
    if (beforeOpen)
        beforeOpen(*site);
    SITEINFO info;
    info.siteAddress = path;
    info.siteKind = SITE_KIND_FILE;
    info.channelMask = mask;
    info.cameraCount = 1;
    info.startDate = startDate;
    info.startTime = startTime;
    info.siteKey = 5;
    for (auto &b : info.streamType)
        b = 1;
    rec.bind(info);
    if (configure)
        configure(info);
    site->open(&info);
    return site;
}

// Opens a file site on channel 0 of the folder as the batch converter does.
// watched false: no picture callback, as for a conversion nobody watches.
inline SitePtr openConversionSite(const QString &path, Recorder &rec, bool watched = true)
{
    ISite *raw = nullptr;
    if (!createSite(&raw, SITE_TYPE_FILE, 0, 0) || raw == nullptr)
        return SitePtr();
    SitePtr site(raw);
    site->reset(0);
    SITEINFO info;
    info.siteAddress = path;
    info.siteKind = SITE_KIND_FILE;
    info.channelIndex = 0;
    info.channelMask = 1;
    info.cameraCount = 1;
    info.convertMode = 1;
    for (auto &b : info.streamType)
        b = 1;
    rec.bind(info);
    if (!watched)
        info.videoCallback = VideoFrameCallback();
    site->open(&info);
    return site;
}

} // namespace sitetest
