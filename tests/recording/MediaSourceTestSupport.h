#pragma once
// Helpers for the file media source tests: generated folders, and a
// recorder of everything the source reports, safe to read from the test
// thread while the source's threads fire.

#include "IMediaSource.h"
#include "MediaSource_SSFFile.h"
#include "Packets.h"
#include "RecGen.h"
#include "WaitFor.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace mstest {

struct Unit {
    int channel = 0;
    int date = 0, time = 0, millisecond = 0;
    bool key = false;
    QByteArray payload;

    auto key3() const { return std::make_tuple(date, time, millisecond); }
    bool operator==(const Unit &o) const
    {
        return channel == o.channel && key3() == o.key3() && key == o.key && payload == o.payload;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Unit &u)
{
    return os << "ch" << u.channel << " " << u.date << " " << u.time << "." << u.millisecond
              << (u.key ? " key" : "") << " " << u.payload.size() << "B";
}

struct Status {
    int code = 0;
    bool nullText = false;
    QByteArray text;
    quint64 mask = 0;
    int kind = 0;
};

struct Note {
    quint32 code = 0;
    quint32 channel = 0;
    int flag = 0;
};

// Records callbacks. Hooks run on the firing thread, outside the recorder's
// own mutex, so they may call the source.
class Recorder
{
public:
    std::function<void(const READVSTREAM &)> onVideo;
    std::function<void(const Note &)> onNote;
    // Run before a unit or a status is recorded: a test may hold the
    // source's thread there while it looks at what came before.
    std::function<void(const READVSTREAM &)> beforeVideo;
    std::function<void(int code)> beforeStatus;

    MEDIASOURCEINFO info(const QString &path, quint64 mask = ~quint64(0), int layout = 0,
                         const QString &password = QString())
    {
        MEDIASOURCEINFO i;
        i.path = path;
        i.channelMask = mask;
        i.layoutMode = layout;
        i.password = password;
        i.sourceId = 77;
        i.owner = this;
        i.videoFrameCallback = [this](READVSTREAM *p) {
            if (beforeVideo)
                beforeVideo(*p);
            Unit u;
            u.channel = p->channel;
            u.date = p->date;
            u.time = p->time;
            u.millisecond = p->millisecond;
            u.key = p->isKeyFrame != 0;
            u.payload = p->data;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_units.push_back(u);
            }
            if (onVideo)
                onVideo(*p);
        };
        i.statusCallback = [this](quint64, quint64 mask, int code, const char *text, int kind, quint64) {
            if (beforeStatus)
                beforeStatus(code);
            Status s;
            s.code = code;
            s.nullText = text == nullptr;
            s.text = text ? QByteArray(text) : QByteArray();
            s.mask = mask;
            s.kind = kind;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statuses.push_back(s);
        };
        i.notifyCallback = [this](quint32 code, quint32 channel, int flag) {
            const Note n{code, channel, flag};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_notes.push_back(n);
            }
            if (onNote)
                onNote(n);
        };
        return i;
    }

    std::vector<Unit> units()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_units;
    }
    std::vector<Status> statuses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }
    // Those with the code.
    std::vector<Status> statuses(int code)
    {
        std::vector<Status> out;
        for (const Status &s : statuses())
            if (s.code == code)
                out.push_back(s);
        return out;
    }
    std::vector<Note> notes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notes;
    }
    // The open worker's reports (the readers' 17s left out: they may come
    // before 15, the loop starts first).
    std::vector<Status> workerStatuses()
    {
        std::vector<Status> out;
        for (const Status &s : statuses())
            if (s.code != SOURCE_STATUS_FILE_FINISHED)
                out.push_back(s);
        return out;
    }
    bool finishedOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Status &s : m_statuses)
            if (s.code == SOURCE_STATUS_OPEN_FINISHED)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_units.clear();
        m_notes.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<Unit> m_units;
    std::vector<Status> m_statuses;
    std::vector<Note> m_notes;
};

using testsupport::waitFor;

struct SourceDeleter {
    void operator()(MediaSource_SSFFile *s) const
    {
        if (!s)
            return;
        IMediaSource *p = s;
        p->stop();
        p->close();
        destroySite(&p);
    }
};
using SourcePtr = std::unique_ptr<MediaSource_SSFFile, SourceDeleter>;

// Made through the factory, as the site makes it.
// A page clock for the source: no time while `page` is 0, else that second
// of the test day.
inline PlayTimeCallback pageClockOf(const std::atomic<int> &page)
{
    return [&page](int *date, int *time) {
        if (page.load() == 0)
            return false;
        *date = 20240131;
        *time = page.load();
        return true;
    };
}

inline SourcePtr makeSource()
{
    IMediaSource *out = nullptr;
    if (!createMediaSource(&out, 0, MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE))
        return SourcePtr();
    return SourcePtr(dynamic_cast<MediaSource_SSFFile *>(out));
}

// The scan is over, the loop has started and has nothing left to deliver.
inline bool waitIdle(MediaSource_SSFFile &source, Recorder &rec)
{
    return waitFor([&] { return rec.finishedOpen() && source.isPlaybackStarted() && source.isIdle(); });
}

inline recgen::FileSpec smallSpec(int channel, int fps, int durationMs, QTime start = QTime(12, 0, 0))
{
    recgen::FileSpec s;
    s.channel = channel;
    s.video.width = 64;
    s.video.height = 48;
    s.video.fps = fps;
    s.video.gop = fps;
    s.durationMs = durationMs;
    s.startTime = start;
    return s;
}

// One recording and its time table (none with ttx false).
inline bool writeBackupFile(const QString &path, const recgen::FileSpec &spec, recgen::Manifest &m,
                            bool ttx = true, bool emptyTable = false)
{
    QString error;
    if (!recgen::writeRecording(path, spec, m, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    if (!ttx)
        return true;
    recgen::FileInfo info = m.files.last();
    if (emptyTable)
        info.keyEntries.clear();
    m.files.last().ttxPath = path.left(path.size() - 4) + ".ttx";
    QFile f(m.files.last().ttxPath);
    const QByteArray bytes = recgen::timeTableBytes(info, spec);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QString backupName(int channel, const QTime &start)
{
    return QStringLiteral("CH%1_20240131_%2.ssf")
        .arg(channel + 1, 2, 10, QLatin1Char('0'))
        .arg(start.toString(QStringLiteral("HHmmss")));
}

// Video units of the manifest, as the source must deliver them.
inline std::vector<Unit> manifestUnits(const recgen::Manifest &m, bool keysOnly = false)
{
    std::vector<Unit> out;
    for (const recgen::UnitInfo &u : m.units) {
        if (!u.video || (keysOnly && !u.key))
            continue;
        Unit x;
        x.channel = u.channel;
        x.date = u.date;
        x.time = u.time;
        x.millisecond = u.millisecond;
        x.key = u.key;
        x.payload = u.payload;
        out.push_back(x);
    }
    return out;
}

// Earliest first, ties to the lower channel.
inline void sortForward(std::vector<Unit> &units)
{
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) {
        return std::make_tuple(a.key3(), a.channel) < std::make_tuple(b.key3(), b.channel);
    });
}

// Latest first, ties to the lower channel.
inline void sortReverse(std::vector<Unit> &units)
{
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) {
        if (a.key3() != b.key3())
            return a.key3() > b.key3();
        return a.channel < b.channel;
    });
}

inline std::vector<Unit> ofChannel(const std::vector<Unit> &units, int channel)
{
    std::vector<Unit> out;
    for (const Unit &u : units)
        if (u.channel == channel)
            out.push_back(u);
    return out;
}

} // namespace mstest
