// Storage that stops answering while channels play: reads that fail,
// handles that stay dead after the storage came back (unmounted and mounted
// again), a folder that goes away and comes back, for long. Each channel
// stands, is retried by opening its file again, and goes on to its last
// picture; nothing is told removed while the folder does not answer.

#include "MediaSourceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <map>

extern "C" {
#include <libavutil/log.h>
}

namespace storage_stand_test {
using namespace mstest;

namespace {

// The storage the recordings lie on, shared by every channel's file. While
// it is down, opens and reads fail; a handle whose read failed stays dead
// after it is up again (as after an unmount and a mount), when handlesDie.
struct Storage {
    std::atomic<bool> down{false};
    std::atomic<bool> handlesDie{true};
    // Whether opens fail too while it is down (a storage shut down), or
    // only reads (one that stops answering amid an open).
    std::atomic<bool> opensFail{true};
    // Only files whose name holds it are on it (all when empty).
    QString only;
    std::mutex mutex;
    std::set<const QFile *> dead;
    std::atomic<int> failedReads{0};
};

class StorageFile : public SSFile
{
public:
    explicit StorageFile(std::shared_ptr<Storage> storage) : m_storage(std::move(storage)) {}

protected:
    bool onIt(const QString &name) const { return m_storage->only.isEmpty() || name.contains(m_storage->only); }
    bool systemOpen(QFile &file) override
    {
        if (m_storage->down.load() && m_storage->opensFail.load() && onIt(file.fileName()))
            return false;
        {
            // A new handle, whatever object held this address before.
            std::lock_guard<std::mutex> lock(m_storage->mutex);
            m_storage->dead.erase(&file);
        }
        return SSFile::systemOpen(file);
    }
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        const QFile *h = handle();
        bool fail = m_storage->down.load() && onIt(path());
        {
            std::lock_guard<std::mutex> lock(m_storage->mutex);
            if (fail && m_storage->handlesDie.load())
                m_storage->dead.insert(h);
            fail = fail || m_storage->dead.count(h) != 0;
        }
        if (fail) {
            ++m_storage->failedReads;
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }

private:
    std::shared_ptr<Storage> m_storage;
};

void installStorage(MediaSource_SSFFile &source, const std::shared_ptr<Storage> &storage)
{
    source.setFileFactory(
        [storage](int) -> std::unique_ptr<SSFile> { return std::make_unique<StorageFile>(storage); });
}

std::vector<Unit> unitsOfChannel(const std::vector<Unit> &units, int channel, size_t from = 0)
{
    std::vector<Unit> out;
    for (size_t i = from; i < units.size(); ++i)
        if (units[i].channel == channel)
            out.push_back(units[i]);
    return out;
}

bool toldOf(Recorder &rec, int code, const QString &name)
{
    for (const Status &s : rec.statuses(code))
        if (s.text.endsWith(name.toUtf8()))
            return true;
    return false;
}

class StorageStand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }

    // Large units: the files are read as they play.
    static recgen::FileSpec largeSpec(int channel, int fps, int durationMs, QTime start)
    {
        recgen::FileSpec spec = smallSpec(channel, fps, durationMs, start);
        spec.video.width = 640;
        spec.video.height = 480;
        spec.video.quality = 0;
        return spec;
    }

    QTemporaryDir dir;
};

} // namespace

// Every read fails for a while, and the handles that failed stay dead once
// the storage answers again: the channel is taken up by opening its file
// again, at the page's time, and plays to its last picture.
TEST_F(StorageStand, HandlesThatStayDeadAfterTheStorageCameBackAreOpenedAgain)
{
    const QString folder = dir.filePath(QStringLiteral("dead"));
    QDir().mkpath(folder);
    recgen::Manifest m;
    for (int k = 0; k < 3; ++k) {
        const QTime start = QTime(12, 0, 2 * k);
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, start), largeSpec(0, 25, 2000, start), m));
    }
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(1, QTime(12, 0, 0)), smallSpec(1, 10, 6000), m));

    struct Case {
        const char *name;
        bool header;   // down when the channel moves on to its second file, else amid the first
        int from;      // the page's time when the storage is back, and channel 0's first unit then
    };
    const Case cases[] = {{"data", false, 120003}, {"header of the next file", true, 120003}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto storage = std::make_shared<Storage>();
        // Channel 0's files alone; the header: its second file alone, which
        // opens and then does not answer.
        storage->only = c.header ? backupName(0, QTime(12, 0, 2)) : QStringLiteral("CH01_");
        storage->opensFail = !c.header;
        storage->down = c.header;
        Recorder rec;
        std::atomic<int> channel0{0};
        std::atomic<int> beforeReadable{-1};
        rec.beforeVideo = [&](const READVSTREAM &p) {
            if (p.channel == 0 && ++channel0 == 10 && !c.header)
                storage->down = true;
        };
        rec.beforeStatus = [&](int code) {
            if (code == SOURCE_STATUS_FILE_READABLE)
                beforeReadable = int(rec.units().size());
        };
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        installStorage(*source, storage);
        MEDIASOURCEINFO info = rec.info(folder, 0x3);
        info.playTimeCallback = [&](int *date, int *time) {
            *date = 20240131;
            *time = c.from;
            return true;
        };
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return !rec.statuses(SOURCE_STATUS_FILE_UNREADABLE).empty(); }));
        storage->down = false;
        {
            std::lock_guard<std::mutex> lock(storage->mutex);
            ASSERT_FALSE(storage->dead.empty()) << "a handle failed and stays dead";
        }
        ASSERT_TRUE(waitFor([&] { return beforeReadable.load() >= 0; })) << "never read again";
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_REMOVED).empty());
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_DATA_SKIPPED).empty());
        EXPECT_EQ(rec.statuses(SOURCE_STATUS_FILE_READABLE).size(), 1u);

        std::vector<Unit> want;
        for (const Unit &u : manifestUnits(m))
            if (u.channel == 0 && u.time >= c.from)
                want.push_back(u);
        const std::vector<Unit> after = unitsOfChannel(rec.units(), 0, size_t(beforeReadable.load()));
        ASSERT_EQ(after.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_TRUE(after[i] == want[i]) << i << ": " << after[i] << " for " << want[i];
        source->close();
    }
}

// The folder goes away for long while the page goes on past the files the
// channel would have played: those files are told unreadable, never
// removed (the folder does not answer), and once it is back the channel
// goes on at the page's time to its last picture.
TEST_F(StorageStand, FilesThePagePassesWhileTheFolderIsAwayAreNotToldRemoved)
{
    const QString folder = dir.filePath(QStringLiteral("away"));
    const QString away = folder + "-away";
    QDir().mkpath(folder);
    recgen::Manifest m;
    for (int k = 0; k < 4; ++k) {
        const QTime start = QTime(12, 0, 2 * k);
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, start), smallSpec(0, 10, 2000, start), m));
    }
    Recorder rec;
    std::atomic<bool> moved{false};
    std::atomic<int> page{0};
    rec.beforeVideo = [&](const READVSTREAM &p) {
        if (p.time == 120001 && !moved.exchange(true)) {
            EXPECT_TRUE(QDir().rename(folder, away));
        }
    };
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    MEDIASOURCEINFO info = rec.info(folder, 0x1);
    info.playTimeCallback = pageClockOf(page);
    ASSERT_TRUE(source->open(&info));
    const auto toldAbout = [&](const QString &name) {
        return toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, name) || toldOf(rec, SOURCE_STATUS_FILE_REMOVED, name);
    };
    const QString second = backupName(0, QTime(12, 0, 2));
    const QString third = backupName(0, QTime(12, 0, 4));
    const QString fourth = backupName(0, QTime(12, 0, 6));
    ASSERT_TRUE(waitFor([&] { return toldAbout(second); }));
    // The page goes on past the second file, then past the third.
    page = 120005;
    ASSERT_TRUE(waitFor([&] { return toldAbout(third); }));
    page = 120007;
    ASSERT_TRUE(waitFor([&] { return toldAbout(fourth); }));
    EXPECT_FALSE(source->isChannelFinished(0));
    ASSERT_TRUE(QDir().rename(away, folder));
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
    ASSERT_TRUE(waitIdle(*source, rec));
    for (const Status &s : rec.statuses(SOURCE_STATUS_FILE_REMOVED))
        ADD_FAILURE() << "told removed: " << s.text.constData();
    EXPECT_TRUE(toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, second));
    EXPECT_TRUE(toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, third));
    EXPECT_TRUE(toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, fourth));
    const std::vector<Unit> units = unitsOfChannel(rec.units(), 0);
    const std::vector<Unit> all = manifestUnits(m);
    ASSERT_FALSE(units.empty());
    EXPECT_TRUE(units.back() == all.back()) << units.back() << " for " << all.back();
    source->close();
}

// The storage goes away amid a file whose handle stays dead, and comes back
// without that file (removed meanwhile). Once the page is past it, it is
// told removed and the channel joins the page in the next file, to its
// last picture.
TEST_F(StorageStand, AFileRemovedWhileItStoodIsLeftOnceThePageIsPastIt)
{
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QDir().mkpath(folder);
    recgen::Manifest m;
    for (int k = 0; k < 3; ++k) {
        const QTime start = QTime(12, 0, 2 * k);
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, start), largeSpec(0, 25, 2000, start), m));
    }
    const QString first = backupName(0, QTime(12, 0, 0));
    auto storage = std::make_shared<Storage>();
    Recorder rec;
    std::atomic<int> seen{0};
    std::atomic<int> page{0};
    rec.beforeVideo = [&](const READVSTREAM &p) {
        if (p.channel == 0 && ++seen == 10)
            storage->down = true;
    };
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    installStorage(*source, storage);
    MEDIASOURCEINFO info = rec.info(folder, 0x1);
    info.playTimeCallback = pageClockOf(page);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitFor([&] { return toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, first); }));
    ASSERT_TRUE(QFile::remove(folder + "/" + first));
    storage->down = false;
    page = 120003;
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); })) << "stands at the removed file";
    ASSERT_TRUE(waitIdle(*source, rec));
    source->close();
    EXPECT_TRUE(toldOf(rec, SOURCE_STATUS_FILE_REMOVED, first));
    const std::vector<Unit> units = unitsOfChannel(rec.units(), 0);
    const std::vector<Unit> all = manifestUnits(m);
    ASSERT_FALSE(units.empty());
    EXPECT_TRUE(units.back() == all.back()) << units.back() << " for " << all.back();
}

// A recording that lies on other storage, reached through a link in the
// folder: the folder answers and lists the file while the storage the link
// leads to is away. That file cannot be read; it was not removed.
TEST_F(StorageStand, AFileStillListedInItsFolderIsNotToldRemoved)
{
    const QString folder = dir.filePath(QStringLiteral("linked"));
    const QString share = dir.filePath(QStringLiteral("share"));
    const QString away = share + "-away";
    QDir().mkpath(folder);
    QDir().mkpath(share);
    recgen::Manifest m;
    const QString first = backupName(0, QTime(12, 0, 0));
    const QString second = backupName(0, QTime(12, 0, 2));
    ASSERT_TRUE(writeBackupFile(folder + "/" + first, smallSpec(0, 10, 2000, QTime(12, 0, 0)), m));
    ASSERT_TRUE(writeBackupFile(share + "/" + second, smallSpec(0, 10, 2000, QTime(12, 0, 2)), m));
    for (const QString &name : {second, QString(second).replace(".ssf", ".ttx")})
        ASSERT_TRUE(QFile::link(share + "/" + name, folder + "/" + name));
    Recorder rec;
    std::atomic<bool> moved{false};
    rec.beforeVideo = [&](const READVSTREAM &p) {
        if (p.time == 120001 && !moved.exchange(true)) {
            EXPECT_TRUE(QDir().rename(share, away));
        }
    };
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    MEDIASOURCEINFO info = rec.info(folder, 0x1);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitFor([&] {
        return toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, second) || toldOf(rec, SOURCE_STATUS_FILE_REMOVED, second);
    }));
    ASSERT_TRUE(QDir().rename(away, share));
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
    ASSERT_TRUE(waitIdle(*source, rec));
    for (const Status &s : rec.statuses(SOURCE_STATUS_FILE_REMOVED))
        ADD_FAILURE() << "told removed: " << s.text.constData();
    EXPECT_TRUE(toldOf(rec, SOURCE_STATUS_FILE_UNREADABLE, second));
    const std::vector<Unit> units = unitsOfChannel(rec.units(), 0);
    const std::vector<Unit> all = manifestUnits(m);
    ASSERT_FALSE(units.empty());
    EXPECT_TRUE(units.back() == all.back()) << units.back() << " for " << all.back();
    source->close();
}

// A conversion reads its one file and waits for nothing: a file that does
// not open is told at once, removed only when its folder answers without
// it, else as one that cannot be read (the storage went, or it refuses).
namespace {

class FailingOpen : public SSFile
{
public:
    explicit FailingOpen(std::function<void()> before) : m_before(std::move(before)) {}

protected:
    bool systemOpen(QFile &) override
    {
        m_before();
        return false;
    }

private:
    std::function<void()> m_before;
};

} // namespace

TEST_F(StorageStand, AConvertedFileThatDoesNotOpenIsToldForWhatHappened)
{
    enum class What { StorageAway, FileRemoved, Refused };
    const struct {
        const char *name;
        What what;
        int told;
    } cases[] = {{"storage away", What::StorageAway, SOURCE_STATUS_FILE_UNREADABLE},
                 {"file removed", What::FileRemoved, SOURCE_STATUS_FILE_REMOVED},
                 {"refused", What::Refused, SOURCE_STATUS_FILE_UNREADABLE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
        QDir().mkpath(folder);
        recgen::Manifest m;
        const QString name = backupName(0, QTime(12, 0, 0));
        const QString path = folder + "/" + name;
        ASSERT_TRUE(writeBackupFile(path, smallSpec(0, 10, 2000), m));
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, QTime(12, 0, 2)), smallSpec(0, 10, 2000), m));
        std::atomic<bool> done{false};
        const auto happen = [&] {
            if (done.exchange(true))
                return;
            if (c.what == What::StorageAway) {
                EXPECT_TRUE(QDir().rename(folder, folder + "-away"));
            } else if (c.what == What::FileRemoved) {
                EXPECT_TRUE(QFile::remove(path));
            }
        };
        Recorder rec;
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        source->setFileFactory([&](int) -> std::unique_ptr<SSFile> { return std::make_unique<FailingOpen>(happen); });
        MEDIASOURCEINFO info = rec.info(path, ~quint64(0));
        info.onlyNamedFile = true;
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return !rec.statuses(SOURCE_STATUS_FILE_FINISHED).empty(); }));
        source->close();
        EXPECT_TRUE(toldOf(rec, c.told, name));
        const int other = c.told == SOURCE_STATUS_FILE_REMOVED ? SOURCE_STATUS_FILE_UNREADABLE : SOURCE_STATUS_FILE_REMOVED;
        for (const Status &s : rec.statuses(other))
            ADD_FAILURE() << "told " << s.code << ": " << s.text.constData();
        EXPECT_TRUE(rec.units().empty());
    }
}

// ---------------------------------------------------------------- storage events from a seed

namespace {

enum class Event { ReadsFailHandlesDie, ReadsFailForAMoment, FolderAway, FolderAwayWhileThePagePasses };

const char *nameOf(Event e)
{
    switch (e) {
    case Event::ReadsFailHandlesDie: return "reads fail, the handles stay dead";
    case Event::ReadsFailForAMoment: return "reads fail for a moment";
    case Event::FolderAway: return "folder away and back";
    case Event::FolderAwayWhileThePagePasses: return "folder away while the page passes a file";
    }
    return "";
}

} // namespace

// Storage events while 1 to 3 channels play, one or two in a row, at random
// units: every channel reaches its last picture, only its own units come,
// and nothing is told removed, cut short or damaged. The cases wait for
// stands to be told (seconds each), so the suite runs them in slices side by
// side; STAND_SEED and STAND_COUNT choose others (a slice each).
class StorageEvents : public StorageStand
{
protected:
    void runSlice(unsigned slice, int defaultCount);
    void runCase(unsigned caseSeed, int index);
};

void StorageEvents::runSlice(unsigned slice, int defaultCount)
{
    const char *seedText = std::getenv("STAND_SEED");
    const char *countText = std::getenv("STAND_COUNT");
    const unsigned seed = (seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 6901u) + 7919u * slice;
    const int count = countText ? std::atoi(countText) : defaultCount;
    std::mt19937 rng(seed);
    for (int i = 0; i < count && !HasFailure(); ++i)
        runCase(unsigned(rng()), i);
}

TEST_F(StorageEvents, RandomEventsEveryChannelReachesItsLastPictureSlice1) { runSlice(0, 6); }
TEST_F(StorageEvents, RandomEventsEveryChannelReachesItsLastPictureSlice2) { runSlice(1, 6); }
TEST_F(StorageEvents, RandomEventsEveryChannelReachesItsLastPictureSlice3) { runSlice(2, 6); }
TEST_F(StorageEvents, RandomEventsEveryChannelReachesItsLastPictureSlice4) { runSlice(3, 6); }

void StorageEvents::runCase(unsigned caseSeed, int i)
{
    {
        std::mt19937 r(caseSeed);
        const int channels = 1 + int(r() % 3);
        const int files = 2 + int(r() % 2);
        const int fps = (r() % 2) ? 10 : 25;
        std::vector<Event> events;
        const int eventCount = 1 + int(r() % 2);
            for (int e = 0; e < eventCount; ++e)
            events.push_back(Event(r() % 4));
        // The layout from a bit of the seed of its own: the draws above and
        // below stay those of the seed.
        const bool recorder = (caseSeed >> 16) & 1;
        std::ostringstream what;
        what << "case seed " << caseSeed << ": " << channels << " channels of " << files << " files at " << fps
             << " fps, " << (recorder ? "recorder" : "backup") << " layout;";
        for (Event e : events)
            what << " " << nameOf(e) << ";";
        SCOPED_TRACE(what.str());

        const QString folder = dir.filePath(QStringLiteral("events%1_%2").arg(i).arg(caseSeed));
        const QString away = folder + "-away";
        QDir().mkpath(folder);
        recgen::Manifest m;
        if (recorder) {
            recgen::FolderSpec spec;
            spec.layout = recgen::Layout::Recorder;
            spec.channels = channels;
            spec.filesPerChannel = files;
            spec.base = largeSpec(0, fps, 2000, QTime(12, 0, 0));
            ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
        } else {
            for (int ch = 0; ch < channels; ++ch)
                for (int k = 0; k < files; ++k) {
                    const QTime start = QTime(12, 0, 2 * k);
                    ASSERT_TRUE(
                        writeBackupFile(folder + "/" + backupName(ch, start), largeSpec(ch, fps, 2000, start), m));
                }
        }
        const std::vector<Unit> all = manifestUnits(m);
        const int lastStart = 120000 + 2 * (files - 1);

        auto storage = std::make_shared<Storage>();
        Recorder rec;
        std::atomic<int> delivered{0};
        std::atomic<int> page{0};
        // The event due and the unit it comes at (-1: none due).
        std::atomic<int> due{-1};
        std::atomic<int> dueAt{0};
        std::atomic<bool> happened{false};
        rec.beforeVideo = [&](const READVSTREAM &) {
            const int n = ++delivered;
            const int e = due.load();
            if (e < 0 || n != dueAt.load())
                return;
            switch (Event(e)) {
            case Event::ReadsFailHandlesDie:
            case Event::ReadsFailForAMoment:
                storage->handlesDie = Event(e) == Event::ReadsFailHandlesDie;
                storage->down = true;
                break;
            case Event::FolderAway:
            case Event::FolderAwayWhileThePagePasses:
                EXPECT_TRUE(QDir().rename(folder, away));
                break;
            }
            happened = true;
        };
        // Files told unreadable before the page was moved past them.
        std::set<QByteArray> passedWhileStanding;
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        installStorage(*source, storage);
        // A recorder's day folder, under the storage that goes away.
        MEDIASOURCEINFO info =
            rec.info(recorder ? folder + "/20240131" : folder, (quint64(1) << channels) - 1, recorder ? 2 : 0);
        info.playTimeCallback = pageClockOf(page);
        const int total = int(all.size());
        // Each event at a unit of its own part of the play.
        const int part = total / (eventCount + 1);
        due = int(events[0]);
        dueAt = 1 + int(r() % unsigned(qMax(1, part)));
        ASSERT_TRUE(source->open(&info));
        for (int e = 0; e < eventCount; ++e) {
            const Event event = events[size_t(e)];
            // An event due after the last unit never comes.
            if (!waitFor([&] {
                    return happened.load() || (source->isPlaybackStarted() && source->allChannelsFinished());
                }))
                FAIL() << "the event never came";
            if (!happened.load())
                break;
            const size_t toldBefore = rec.statuses(SOURCE_STATUS_FILE_UNREADABLE).size();
            const bool reads = event == Event::ReadsFailForAMoment;
            // A stand told (every channel may have played to the end of what
            // it had read meanwhile), or for reads, one that failed.
            waitFor([&] {
                return rec.statuses(SOURCE_STATUS_FILE_UNREADABLE).size() > toldBefore
                       || (reads && storage->failedReads.load() > 0) || source->allChannelsFinished();
            });
            if (event == Event::FolderAwayWhileThePagePasses) {
                const auto told = rec.statuses(SOURCE_STATUS_FILE_UNREADABLE);
                if (told.size() > toldBefore) {
                    // Past the file it stands at, not past the last file's start.
                    // The file's start: CHcc_yyyymmdd_hhmmss.ssf or hhmmsscc.ssf.
                    const QString name = QFileInfo(QString::fromUtf8(told.back().text)).fileName();
                    const int at = (recorder ? name.left(6) : name.mid(14, 6)).toInt();
                    page = qMin(120000 + (at % 10000) + 3, lastStart + 1);
                    const size_t now = rec.statuses().size();
                    waitFor([&] { return rec.statuses().size() > now; }, std::chrono::seconds(5));
                    // Files told unreadable until the folder is back: the
                    // page is past them, else a retry tells them readable.
                    const auto standing = rec.statuses(SOURCE_STATUS_FILE_UNREADABLE);
                    for (size_t k = toldBefore; k < standing.size(); ++k)
                        passedWhileStanding.insert(standing[k].text);
                }
            }
            storage->down = false;
            storage->failedReads = 0;
            if (QDir(away).exists()) {
                ASSERT_TRUE(QDir().rename(away, folder));
            }
            happened = false;
            if (e + 1 < eventCount) {
                due = int(events[size_t(e + 1)]);
                dueAt = delivered.load() + 1 + int(r() % unsigned(qMax(1, part)));
            } else {
                due = -1;
            }
        }
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        source->close();

        for (const Status &s : rec.statuses()) {
            EXPECT_NE(s.code, SOURCE_STATUS_FILE_REMOVED) << s.text.constData();
            EXPECT_NE(s.code, SOURCE_STATUS_FILE_CUT_SHORT) << s.text.constData();
            EXPECT_NE(s.code, SOURCE_STATUS_FILE_CHANGED) << s.text.constData();
            EXPECT_NE(s.code, SOURCE_STATUS_DATA_SKIPPED) << s.text.constData();
        }
        // Each channel told unreadable was told readable again after it, but
        // for a file the page went past while the channel stood at it: a
        // retry that comes after the page has passed finds nothing to read
        // there, and the channel's next file says what its storage does
        // (its own pictures, checked below, end the tile's notice).
        std::map<quint64, QByteArray> standing;
        for (const Status &s : rec.statuses()) {
            if (s.code == SOURCE_STATUS_FILE_UNREADABLE)
                standing[s.mask] = s.text;
            else if (s.code == SOURCE_STATUS_FILE_READABLE)
                standing.erase(s.mask);
        }
        for (const auto &channel : standing)
            EXPECT_EQ(passedWhileStanding.count(channel.second), 1u)
                << "channel mask " << channel.first << " left told unreadable at " << channel.second.constData();
        const std::vector<Unit> units = rec.units();
        for (int ch = 0; ch < channels; ++ch) {
            SCOPED_TRACE(ch);
            const std::vector<Unit> got = unitsOfChannel(units, ch);
            const std::vector<Unit> own = unitsOfChannel(all, ch);
            ASSERT_FALSE(got.empty());
            EXPECT_TRUE(got.back() == own.back()) << "the last picture: " << got.back() << " for " << own.back();
            // Its own units, in rising time (a reposition may go back to the
            // key frame before the page's time).
            std::set<std::tuple<int, int, int, QByteArray>> mine;
            for (const Unit &u : own)
                mine.insert(std::make_tuple(u.date, u.time, u.millisecond, u.payload));
            for (const Unit &u : got)
                EXPECT_EQ(mine.count(std::make_tuple(u.date, u.time, u.millisecond, u.payload)), 1u) << u;
        }
    }
}

} // namespace storage_stand_test
