// File media source on generated folders: time order over channels in both
// directions, flow control, pause, repositioning notifications, the open
// worker's statuses and folder layouts.

#include "FileLeftOut.h"
#include "MediaSourceTestSupport.h"
#include "TableMender.h"
#include "TimeTable.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace media_source_test {
using namespace mstest;

namespace {

class MediaSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }

    // Four channels at 25, 10, 25 and 30 units per second, two files each:
    // channels 0 and 2 tie on every unit, the others interleave with them
    // and tie with them on some.
    QString writeFourChannels(recgen::Manifest &m)
    {
        const QString folder = dir.filePath(QStringLiteral("four"));
        QDir().mkpath(folder);
        const int fps[4] = {25, 10, 25, 30};
        for (int ch = 0; ch < 4; ++ch) {
            for (int k = 0; k < 2; ++k) {
                const QTime start = QTime(12, 0, 0).addSecs(2 * k + (ch == 1 ? 1 : 0));
                const recgen::FileSpec spec = smallSpec(ch, fps[ch], 2000, start);
                EXPECT_TRUE(writeBackupFile(folder + "/" + backupName(ch, start), spec, m));
            }
        }
        return folder;
    }

    // A recording whose table has no entries: the scan reports it before the
    // readers are prepared, which lets a test act during the scan.
    recgen::Manifest addRecordingWithoutEntries(const QString &folder)
    {
        recgen::Manifest empty;
        EXPECT_TRUE(writeBackupFile(folder + "/" + backupName(5, QTime(12, 0, 0)), smallSpec(5, 10, 1000), empty,
                                    true, true));
        return empty;
    }

    // Runs `hook` from the scan's report of that recording.
    static void callDuringScan(MEDIASOURCEINFO &info, MediaSource_SSFFile *source,
                               std::function<void(MediaSource_SSFFile &)> hook)
    {
        const SourceStatusCallback record = info.statusCallback;
        info.statusCallback = [source, record, hook](quint64 id, quint64 mask, int code, const char *text, int kind,
                                                     quint64 owner) {
            record(id, mask, code, text, kind, owner);
            if (code == SOURCE_STATUS_NO_TIMETABLE)
                hook(*source);
        };
    }

    QTemporaryDir dir;
};

bool sameOrder(const std::vector<Unit> &got, const std::vector<Unit> &want)
{
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (!(got[i] == want[i])) {
            ADD_FAILURE() << "first difference at " << i << ": got " << got[i] << ", want " << want[i];
            return false;
        }
    }
    return got.size() == want.size();
}

} // namespace

TEST_F(MediaSource, ForwardDeliversAllChannelsInTimeOrderTiesToTheLowerChannel)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    std::vector<Unit> want = manifestUnits(m);
    sortForward(want);
    // The fixture does have ties between channels 0 and 2.
    ASSERT_EQ(want[0].channel, 0);
    ASSERT_EQ(want[1].channel, 2);
    ASSERT_EQ(want[0].key3(), want[1].key3());

    Recorder rec;
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_TRUE(sameOrder(rec.units(), want));
    EXPECT_TRUE(source->allChannelsFinished());

    int date = 0, time = 0;
    ASSERT_TRUE(source->getStartTime(&date, &time));
    EXPECT_EQ(date, 20240131);
    EXPECT_EQ(time, 120000);
    ASSERT_TRUE(source->getEndTime(&date, &time));
    EXPECT_EQ(time, 120004);  // channel 1's last key frame
}

TEST_F(MediaSource, ReverseDeliversKeyFramesLatestFirstTiesToTheLowerChannel)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);

    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    source->pause();
    ASSERT_TRUE(waitFor([&] { return rec.finishedOpen() && source->isPlaybackStarted(); }));
    rec.clear();
    int date = 0, time = 0;
    ASSERT_TRUE(source->getEndTime(&date, &time));
    source->playReverse(0, date / 10000, date % 10000 / 100, date % 100, time / 10000, time % 10000 / 100,
                        time % 100);
    ASSERT_TRUE(waitIdle(*source, rec));

    std::vector<Unit> want = manifestUnits(m, true);
    sortReverse(want);
    EXPECT_TRUE(sameOrder(rec.units(), want));
    int direction = -1;
    source->getDirection(&direction);
    EXPECT_EQ(direction, SOURCE_DIRECTION_REVERSE);
    EXPECT_TRUE(source->allChannelsFinished());
}

TEST_F(MediaSource, HeldChannelWaitsWhileTheOthersGoOnAndResumesAtItsPendingUnit)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    std::vector<Unit> want = manifestUnits(m);
    sortForward(want);

    Recorder rec;
    SourcePtr source = makeSource();
    MediaSource_SSFFile *raw = source.get();
    bool held = false;
    // Like a decode worker whose queue is full, from inside the delivery.
    rec.onVideo = [&](const READVSTREAM &p) {
        if (p.channel == 1 && !held) {
            held = true;
            raw->setChannelReady(1, false);
        }
    };
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));

    std::vector<Unit> others;
    for (const Unit &u : want)
        if (u.channel != 1)
            others.push_back(u);
    std::vector<Unit> got = rec.units();
    std::vector<Unit> gotOthers;
    for (const Unit &u : got)
        if (u.channel != 1)
            gotOthers.push_back(u);
    EXPECT_EQ(ofChannel(got, 1).size(), 1u);
    EXPECT_TRUE(sameOrder(gotOthers, others));
    EXPECT_FALSE(source->isChannelReady(1));
    EXPECT_FALSE(source->isChannelFinished(1));
    EXPECT_TRUE(source->isChannelFinished(0));

    ASSERT_TRUE(source->setChannelReady(1, true));
    EXPECT_TRUE(source->isChannelReady(1));
    ASSERT_TRUE(waitFor([&] { return source->isChannelFinished(1); }));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_TRUE(sameOrder(ofChannel(rec.units(), 1), ofChannel(want, 1)));

    // Channels that are not open: ignored, ready answers true.
    EXPECT_TRUE(source->setChannelReady(40, true));
    EXPECT_FALSE(source->isChannelReady(40));
    EXPECT_TRUE(source->isChannelFinished(40));
}

TEST_F(MediaSource, FlowControlSetDuringTheScanTakesEffectWhenTheLoopStarts)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    // The calls are made from the scan's report of this recording.
    addRecordingWithoutEntries(folder);
    std::vector<Unit> want = manifestUnits(m);
    sortForward(want);

    struct Case {
        const char *name;
        std::function<void(MediaSource_SSFFile &)> duringScan;
        std::vector<int> held;
    };
    const Case cases[] = {
        {"one channel held", [](MediaSource_SSFFile &s) { s.setChannelReady(1, false); }, {1}},
        {"paused, one channel let go",
         [](MediaSource_SSFFile &s) {
             s.pause();
             s.setChannelReady(2, true);
         },
         {0, 1, 3}},
        // A repositioning makes every channel ready, as it does while playing.
        {"held, then repositioned",
         [](MediaSource_SSFFile &s) {
             s.setChannelReady(1, false);
             s.gotoFileStart();
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        SourcePtr source = makeSource();
        MediaSource_SSFFile *raw = source.get();
        std::atomic<bool> calledDuringScan{false};
        MEDIASOURCEINFO info = rec.info(folder, 0xF);
        callDuringScan(info, raw, [&](MediaSource_SSFFile &s) {
            calledDuringScan = !s.isPlaybackStarted();
            c.duringScan(s);
        });
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        ASSERT_TRUE(calledDuringScan);

        const std::vector<Unit> got = rec.units();
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const bool held = std::find(c.held.begin(), c.held.end(), ch) != c.held.end();
            EXPECT_EQ(source->isChannelReady(ch), !held);
            if (held)
                EXPECT_TRUE(ofChannel(got, ch).empty());
            else
                EXPECT_TRUE(sameOrder(ofChannel(got, ch), ofChannel(want, ch)));
        }

        // Made ready again, a held channel delivers from its first unit.
        for (int ch : c.held)
            ASSERT_TRUE(source->setChannelReady(ch, true));
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_TRUE(sameOrder(ofChannel(rec.units(), ch), ofChannel(want, ch))) << "channel " << ch;
    }
}

TEST_F(MediaSource, PauseStopsDeliveryAndResumeContinuesWithoutRepositioning)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    std::vector<Unit> want = manifestUnits(m);
    sortForward(want);

    Recorder rec;
    SourcePtr source = makeSource();
    MediaSource_SSFFile *raw = source.get();
    int count = 0;
    rec.onVideo = [&](const READVSTREAM &) {
        if (++count == 50)
            raw->pause();
    };
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_EQ(rec.units().size(), 50u);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_FALSE(source->isChannelReady(ch));
    EXPECT_TRUE(rec.notes().empty());

    source->resume();
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_TRUE(sameOrder(rec.units(), want));
    EXPECT_TRUE(rec.notes().empty());
}

TEST_F(MediaSource, RepositioningSendsOneNotificationPerReaderAndMakesAllReady)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);

    Recorder rec;
    SourcePtr source = makeSource();
    MediaSource_SSFFile *raw = source.get();
    // The site's handler holds channels from inside the notification; the
    // operation makes them ready afterwards all the same.
    rec.onNote = [&](const Note &n) { raw->setChannelReady(int(n.channel), false); };
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));

    struct Case {
        const char *name;
        std::function<void()> call;
        quint32 code;      // 0: no notification
        int direction;
        int speed;
    };
    const std::vector<Case> cases = {
        {"seekTo", [&] { source->seekTo(2024, 1, 31, 12, 0, 2); }, SOURCE_NOTIFY_SEEK, 0, 8},
        {"setSpeed 10", [&] { source->setSpeed(10, 0, 2024, 1, 31, 12, 0, 1, false); }, SOURCE_NOTIFY_SPEED, 0, 10},
        {"setSpeed 8", [&] { source->setSpeed(8, 0, 2024, 1, 31, 12, 0, 1, false); }, SOURCE_NOTIFY_DIRECTION, 0, 8},
        {"setSpeed 3", [&] { source->setSpeed(3, 0, 2024, 1, 31, 12, 0, 3, false); }, SOURCE_NOTIFY_SPEED, 1, 3},
        {"setSpeed 7", [&] { source->setSpeed(7, 0, 2024, 1, 31, 12, 0, 3, false); }, 0, 4, 7},
        {"setSpeed 99", [&] { source->setSpeed(99, 0, 2024, 1, 31, 12, 0, 1, false); }, SOURCE_NOTIFY_SPEED, 0, 14},
        {"playReverse", [&] { source->playReverse(0, 2024, 1, 31, 12, 0, 3); }, SOURCE_NOTIFY_DIRECTION, 1, 14},
        {"playForward", [&] { source->playForward(0, 2024, 1, 31, 12, 0, 0); }, SOURCE_NOTIFY_DIRECTION, 0, 14},
        {"gotoFileStart", [&] { source->gotoFileStart(); }, SOURCE_NOTIFY_SEEK, 0, 14},
        {"gotoFileEnd", [&] { source->gotoFileEnd(); }, SOURCE_NOTIFY_SEEK, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source->pause();
        source->setChannelReady(2, true);
        rec.clear();
        c.call();
        const std::vector<Note> notes = rec.notes();
        if (c.code == 0) {
            EXPECT_TRUE(notes.empty());
        } else {
            ASSERT_EQ(notes.size(), 4u);
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_EQ(notes[size_t(ch)].code, c.code);
                EXPECT_EQ(notes[size_t(ch)].channel, quint32(ch));
                EXPECT_EQ(notes[size_t(ch)].flag, 1);
                EXPECT_TRUE(source->isChannelReady(ch));
            }
        }
        int direction = -1, speed = -1;
        source->getDirection(&direction);
        source->getSpeedIndex(&speed);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(speed, c.speed);
        source->resume();
        ASSERT_TRUE(waitIdle(*source, rec));
    }
}

TEST_F(MediaSource, SeekAndStartTimeDeliverFromTheTarget)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    std::vector<Unit> want = manifestUnits(m);
    sortForward(want);
    std::vector<Unit> fromTwo;
    for (const Unit &u : want)
        if (u.time >= 120002)
            fromTwo.push_back(u);

    {
        // Start time given in the record: one seek there before anything is
        // delivered, one notification per reader.
        Recorder rec;
        SourcePtr source = makeSource();
        MEDIASOURCEINFO info = rec.info(folder, 0xF);
        info.startDate = 20240131;
        info.startTime = 120002;
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), fromTwo));
        const std::vector<Note> notes = rec.notes();
        ASSERT_EQ(notes.size(), 4u);
        for (const Note &n : notes)
            EXPECT_EQ(n.code, SOURCE_NOTIFY_SEEK);
    }
    {
        // Start time and a speed change set while the worker scans (here
        // from its own report): they take effect when the loop starts.
        const recgen::Manifest empty = addRecordingWithoutEntries(folder);
        Recorder rec;
        SourcePtr source = makeSource();
        MEDIASOURCEINFO info = rec.info(folder, 0xF);
        callDuringScan(info, source.get(), [](MediaSource_SSFFile &s) {
            s.setStartTime(0, 1900, 120001);  // ignored
            s.setStartTime(0, 20240131, 120002);
            s.setSpeed(10, 0, 2024, 1, 31, 12, 0, 3, false);
            s.setSpeed(8, 0, 2024, 1, 31, 12, 0, 2, false);
            EXPECT_TRUE(s.allChannelsFinished());
        });
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), fromTwo));
        const std::vector<Note> notes = rec.notes();
        ASSERT_EQ(notes.size(), 8u);  // the start seek, then the last speed change
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(notes[i].code, i < 4 ? SOURCE_NOTIFY_SEEK : SOURCE_NOTIFY_DIRECTION);
        QFile::remove(empty.files[0].path);
        QFile::remove(empty.files[0].ttxPath);
    }
    {
        // A seek during playback: the same units from the target on.
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(folder, 0xF);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        rec.clear();
        source->seekTo(2024, 1, 31, 12, 0, 2);
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), fromTwo));
    }
}

TEST_F(MediaSource, EndLimitHoldsEachChannelPastItWhileTheOthersCatchUp)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    std::vector<Unit> want;
    for (const Unit &u : manifestUnits(m))
        if (u.key3() <= std::make_tuple(20240131, 120001, 0))
            want.push_back(u);
    sortForward(want);

    Recorder rec;
    SourcePtr source = makeSource();
    MEDIASOURCEINFO info = rec.info(folder, 0xF);
    info.endDate = 20240131;
    info.endTime = 120001;
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    // Channel 0 passing the limit first must not hold back channels 1 to 3.
    EXPECT_TRUE(sameOrder(rec.units(), want));
}

TEST_F(MediaSource, RemovedChannelReportsItsOpenFileAndIsNoLongerDelivered)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);

    Recorder rec;
    SourcePtr source = makeSource();
    MediaSource_SSFFile *raw = source.get();
    rec.onVideo = [&](const READVSTREAM &p) {
        if (p.channel == 3)
            raw->pause();
    };
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    rec.onVideo = nullptr;
    const size_t before = rec.statuses().size();

    source->removeChannels(quint64(1) << 1 | quint64(1) << 40);
    const std::vector<Status> statuses = rec.statuses();
    ASSERT_EQ(statuses.size(), before + 1);
    EXPECT_EQ(statuses.back().code, SOURCE_STATUS_FILE_FINISHED);
    EXPECT_TRUE(QByteArray(statuses.back().text).endsWith(backupName(1, QTime(12, 0, 1)).toUtf8()));
    EXPECT_TRUE(source->isChannelFinished(1));
    EXPECT_FALSE(source->isChannelReady(1));

    rec.clear();
    source->resume();
    ASSERT_TRUE(waitIdle(*source, rec));
    const std::vector<Unit> got = rec.units();
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(ofChannel(got, 1).empty());
    // Seeks go on for the remaining channels only.
    rec.clear();
    source->seekTo(2024, 1, 31, 12, 0, 0);
    EXPECT_EQ(rec.notes().size(), 3u);
}

// ---------------------------------------------------------------- damage

// 512 MiB of zeros after the last unit of a recording (sparse: no disk
// space): the reader searches them for a way on. Control calls get in while
// it does, and a call that moves or closes the source ends the search.
TEST_F(MediaSource, ControlCallsGetInWhileASearchPastDamageRunsAndMovingOrClosingEndsIt)
{
    const QString folder = dir.filePath(QStringLiteral("tail"));
    QDir().mkpath(folder);
    recgen::Manifest m;
    QString paths[2];
    for (int k = 0; k < 2; ++k) {
        const QTime start = QTime(12, 0, 2 * k);
        paths[k] = folder + "/" + backupName(0, start);
        ASSERT_TRUE(writeBackupFile(paths[k], smallSpec(0, 25, 2000, start), m));
    }
    {
        QFile f(paths[0]);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() + (qint64(512) << 20)));
    }
    const std::vector<Unit> all = manifestUnits(m);
    const size_t inFirst = size_t(m.files[0].videoUnits);
    const std::vector<Unit> second(all.begin() + inFirst, all.end());
    std::vector<Unit> keys;
    for (const Unit &u : all)
        if (u.key)
            keys.push_back(u);

    struct Case {
        const char *name;
        std::function<void(MediaSource_SSFFile &)> call;
        std::vector<Unit> after;   // delivered after the call
    };
    const Case cases[] = {
        {"pause", [](MediaSource_SSFFile &s) { s.pause(); }, second},
        {"seek", [](MediaSource_SSFFile &s) { s.seekTo(2024, 1, 31, 12, 0, 2); }, second},
        {"speed", [](MediaSource_SSFFile &s) { s.setSpeed(10, 0, 2024, 1, 31, 12, 0, 0, false); }, keys},
        {"close", [](MediaSource_SSFFile &s) { s.close(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        std::atomic<size_t> delivered{0};
        std::atomic<bool> atDamage{false}, calling{false};
        // The loop holds on after the last unit before the damage until the
        // call is on its way.
        rec.onVideo = [&](const READVSTREAM &) {
            if (++delivered == inFirst) {
                atDamage = true;
                while (!calling)
                    std::this_thread::yield();
            }
        };
        const auto leftFirst = [&] {
            int n = 0;
            for (const Status &s : rec.statuses())
                n += s.code == SOURCE_STATUS_FILE_FINISHED && s.text == paths[0].toUtf8();
            return n;
        };
        // What the reader does once the call has taken effect waits until
        // the test has looked: a call that ends the search lets the reader go
        // on at once, maybe before this thread has even come back from it.
        // A move takes effect where its notice goes out, on this thread under
        // the source's lock; the reader goes on only after that. What it did
        // before is seen.
        std::atomic<bool> applied{false}, returned{false}, looked{false};
        rec.onNote = [&](const Note &) {
            if (calling)
                applied = true;
        };
        const auto holdAfterCall = [&] {
            for (int i = 0; i < 3000 && (applied || returned) && !looked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        rec.beforeVideo = [&](const READVSTREAM &) { holdAfterCall(); };
        rec.beforeStatus = [&](int) { holdAfterCall(); };
        const MEDIASOURCEINFO info = rec.info(folder, 1);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return atDamage.load(); }));
        calling = true;
        c.call(*source);
        returned = true;
        // The call came back while the search was still under way: the
        // reader had neither left the damaged recording nor gone on.
        EXPECT_EQ(leftFirst(), 0);
        EXPECT_EQ(rec.units().size(), inFirst);
        looked = true;
        if (c.after.empty())
            continue;
        if (std::string(c.name) == "pause") {
            EXPECT_FALSE(source->isChannelReady(0));
            source->resume();
        }
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }, std::chrono::minutes(5)));
        ASSERT_TRUE(waitIdle(*source, rec));
        const std::vector<Unit> got = rec.units();
        EXPECT_TRUE(sameOrder(std::vector<Unit>(got.begin() + inFirst, got.end()), c.after));
        // Only a search that was let go on reaches the end of the recording.
        if (std::string(c.name) == "pause") {
            EXPECT_EQ(leftFirst(), 1);
        }
    }
}

// ---------------------------------------------------------------- open worker

TEST_F(MediaSource, PasswordMismatchAndEmptyTimeTableAreReportedBeforeOpenFinished)
{
    const QString folder = dir.filePath(QStringLiteral("mixed"));
    QDir().mkpath(folder);
    recgen::Manifest m;
    for (int k = 0; k < 2; ++k) {
        recgen::FileSpec locked = smallSpec(0, 10, 1000, QTime(12, 0, k));
        locked.password = "other";
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, QTime(12, 0, k)), locked, m));
    }
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(1, QTime(12, 0, 0)), smallSpec(1, 10, 1000), m,
                                true, true));
    recgen::Manifest good;
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(2, QTime(12, 0, 0)), smallSpec(2, 10, 1000), good));
    // Upper-case extension, same channel: still a recording.
    recgen::Manifest upper;
    ASSERT_TRUE(writeBackupFile(folder + "/CH03_20240131_120001.SSF", smallSpec(2, 10, 1000, QTime(12, 0, 1)),
                                upper));
    // Without a time table: left out silently.
    recgen::Manifest bare;
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(3, QTime(12, 0, 0)), smallSpec(3, 10, 1000), bare,
                                false));

    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(folder, 0xF, 0, QStringLiteral("mine"));
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));

    const std::vector<Status> s = rec.workerStatuses();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].code, SOURCE_STATUS_PASSWORD_MISMATCH);
    EXPECT_EQ(s[0].text, QByteArray("Ch.1 / Ch.1"));
    EXPECT_EQ(s[1].code, SOURCE_STATUS_NO_TIMETABLE);
    // Named with the recording left out, so that its time can be told missing.
    EXPECT_EQ(s[1].text, "Ch.2: " + backupName(1, QTime(12, 0, 0)).toUtf8());
    EXPECT_EQ(s[2].code, SOURCE_STATUS_OPEN_FINISHED);
    EXPECT_TRUE(s[2].nullText);
    EXPECT_EQ(s[2].kind, SOURCE_KIND_FILE);
    EXPECT_EQ(s[2].mask, 0xFu);
    // Only channel 2's two files play.
    std::vector<Unit> want = manifestUnits(good);
    const std::vector<Unit> more = manifestUnits(upper);
    want.insert(want.end(), more.begin(), more.end());
    EXPECT_TRUE(sameOrder(rec.units(), want));
}

TEST_F(MediaSource, DamagedTimeTablesAreReportedForTheirChannels)
{
    const QString folder = dir.filePath(QStringLiteral("damaged"));
    QDir().mkpath(folder);
    recgen::Manifest good;
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, QTime(12, 0, 0)), smallSpec(0, 10, 2000), good));
    // Channel 2: empty, channel 3: cut inside its entries, channel 4: no
    // entry time within the recording. None is believed: the recordings'
    // own key frames place them, and each table is made again.
    const QVector<std::function<QByteArray(const QByteArray &)>> damages = {
        [](const QByteArray &) { return QByteArray(); },
        [](const QByteArray &t) { return t.left(t.size() - 3); },
        [](const QByteArray &t) {
            QByteArray out = t;
            const int count = int(quint8(t[1498 + quint8(t[6])]));
            for (int i = 0; i < count; ++i)
                out[t.size() - 8 * (count - i) + 6] = char(0x7F);  // high byte of the time
            return out;
        },
    };
    std::vector<Unit> want = manifestUnits(good);
    QMap<QString, QByteArray> damaged;
    for (int k = 0; k < damages.size(); ++k) {
        recgen::Manifest m;
        const QString path = folder + "/" + backupName(k + 1, QTime(12, 0, 0));
        ASSERT_TRUE(writeBackupFile(path, smallSpec(k + 1, 10, 2000), m));
        QFile table(m.files[0].ttxPath);
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        const QByteArray bytes = damages[k](table.readAll());
        ASSERT_TRUE(table.resize(0));
        ASSERT_EQ(table.write(bytes), bytes.size());
        damaged[m.files[0].ttxPath] = bytes;
        const std::vector<Unit> units = manifestUnits(m);
        want.insert(want.end(), units.begin(), units.end());
    }

    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(folder, 0xF);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    const std::vector<Status> s = rec.workerStatuses();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].code, SOURCE_STATUS_OPEN_FINISHED);
    sortForward(want);
    EXPECT_TRUE(sameOrder(rec.units(), want));
    ASSERT_TRUE(TableMender::instance().waitIdle(120000));
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it) {
        QFile kept(it.key() + ".bad");
        EXPECT_TRUE(kept.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_EQ(kept.readAll(), it.value()) << it.key().toStdString();
        EXPECT_TRUE(recformat::timeTableProblem(it.key()).isEmpty()) << it.key().toStdString();
    }
}

TEST_F(MediaSource, MissingPathReportsOnlyOpenFinished)
{
    for (int layout : {0, 2}) {
        SCOPED_TRACE(layout);
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(dir.filePath(QStringLiteral("nowhere")), 0xF, layout);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return rec.finishedOpen(); }));
        source->stop();
        source->close();
        const std::vector<Status> s = rec.statuses();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].code, SOURCE_STATUS_OPEN_FINISHED);
        EXPECT_TRUE(s[0].nullText);
        EXPECT_FALSE(source->isPlaybackStarted());
        // Control calls on a source that never plays do nothing harmful.
        source->seekTo(2024, 1, 31, 12, 0, 0);
        EXPECT_TRUE(source->allChannelsFinished());
        int date = 0, time = 0;
        EXPECT_FALSE(source->getStartTime(&date, &time));
    }
}

TEST_F(MediaSource, SingleFileOpensEveryFileOfItsChannel)
{
    const QString folder = dir.filePath(QStringLiteral("backup"));
    recgen::FolderSpec spec;
    spec.channels = 3;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, 10, 1000);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
    QString second;
    QString otherTable;
    for (const recgen::FileInfo &f : m.files) {
        if (f.channel == 1)
            second = f.path;   // the later file of channel 1
        if (f.channel == 2)
            otherTable = f.ttxPath;
    }

    std::vector<Unit> want;
    for (const Unit &u : manifestUnits(m))
        if (u.channel == 1)
            want.push_back(u);
    sortForward(want);
    {
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(second);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), want));
        const std::vector<Status> s = rec.workerStatuses();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].code, SOURCE_STATUS_OPEN_FINISHED);
    }
    // Another channel's recording without its table is reported, and the
    // chosen channel still plays.
    ASSERT_TRUE(QFile::remove(otherTable));
    {
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(second, quint64(1) << 1);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), want));
        const std::vector<Status> s = rec.workerStatuses();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].code, SOURCE_STATUS_NO_TIMETABLE);
        EXPECT_EQ(s[0].text, QByteArray("There is no '*.ttx' file. Please create timetable."));
        EXPECT_EQ(s[1].code, SOURCE_STATUS_OPEN_FINISHED);
    }
}

// A file of the chain without a key frame (its only one overwritten, head
// and all) has a table that points at nothing: it is left out and named
// with its channel, whether the channel was opened from one of its files or
// from the folder; the files around it still play. Seen failing: opened
// from a file, the text named no recording.
TEST_F(MediaSource, AChainedFileWithoutAKeyFrameIsNamedLeftOut)
{
    const QString folder = dir.filePath(QStringLiteral("chain"));
    recgen::FolderSpec spec;
    spec.channels = 1;
    spec.filesPerChannel = 3;
    spec.base = smallSpec(0, 10, 1000);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
    ASSERT_EQ(m.files.size(), 3u);
    const recgen::FileInfo &middle = m.files[1];
    const auto video = m.videoUnitsOf(middle);
    ASSERT_EQ(std::count_if(video.begin(), video.end(), [](const recgen::UnitInfo *u) { return u->key; }), 1);
    ASSERT_TRUE(recgen::overwriteUnit(middle, *video[0]));
    // Every video unit of the other two files.
    recgen::Manifest others = m;
    others.units.erase(std::remove_if(others.units.begin(), others.units.end(),
                                      [](const recgen::UnitInfo &u) { return u.fileIndex == 1; }),
                       others.units.end());
    std::vector<Unit> want = manifestUnits(others);
    sortForward(want);
    const QByteArray named = "Ch.1: " + QFileInfo(middle.path).fileName().toUtf8();
    for (const QString &from : {m.files[0].path, m.files[2].path, folder}) {
        SCOPED_TRACE(from.toStdString());
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(from);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), want));
        const std::vector<Status> s = rec.workerStatuses();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].code, SOURCE_STATUS_NO_TIMETABLE);
        EXPECT_EQ(s[0].text, named);
        EXPECT_EQ(s[1].code, SOURCE_STATUS_OPEN_FINISHED);
    }
}

// Opened for one file alone (a conversion), a recording is read by itself:
// copies of it under other names (same channel and times) and the
// channel's next file stay out, in both layouts.
TEST_F(MediaSource, OnlyNamedFileReadsThatRecordingAloneBesideItsCopies)
{
    const struct {
        const char *name;
        recgen::Layout layout;
        int layoutMode;
    } cases[] = {{"backup", recgen::Layout::Backup, 0}, {"recorder", recgen::Layout::Recorder, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.channels = 1;
        spec.filesPerChannel = 2;
        spec.base = smallSpec(0, 10, 1000);
        recgen::Manifest m;
        ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
        ASSERT_EQ(m.files.size(), 2);
        const recgen::FileInfo &named = m.files.first();
        const QFileInfo recording(named.path);
        const QString side = c.layoutMode == 2 ? named.idxPath : named.ttxPath;
        ASSERT_FALSE(side.isEmpty());
        // Copies whose names sort before and after the recording's.
        for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral("~copy")}) {
            const QString base = recording.path() + QLatin1Char('/') + recording.completeBaseName() + suffix;
            ASSERT_TRUE(QFile::copy(named.path, base + QStringLiteral(".ssf")));
            ASSERT_TRUE(QFile::copy(side, base + QLatin1Char('.') + QFileInfo(side).suffix()));
        }
        std::vector<Unit> want;
        for (int index : named.unitIndexes) {
            const recgen::UnitInfo &u = m.units[index];
            if (u.video)
                want.push_back(Unit{named.channel, u.date, u.time, u.millisecond, u.key, u.payload});
        }
        sortForward(want);

        Recorder rec;
        SourcePtr source = makeSource();
        MEDIASOURCEINFO info = rec.info(named.path, ~quint64(0), c.layoutMode);
        info.onlyNamedFile = true;
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), want));
        std::vector<QByteArray> finished;
        for (const Status &x : rec.statuses())
            if (x.code == SOURCE_STATUS_FILE_FINISHED)
                finished.push_back(x.text);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(QFileInfo(QString::fromUtf8(finished[0])).absoluteFilePath(), recording.absoluteFilePath());
    }
}

// Two recordings of a channel that cover the same time are never chained
// one after the other: the channel would go back in time at the second. A
// copy under another name, a recording that starts inside another and a
// shorter one of the same start are left out, each told once; consecutive
// recordings still chain. Played forward, sought into the time both cover
// and played in reverse, in both layouts, every unit comes once and the
// channel's time never goes back.
namespace {

// EndOverlap: a recording inside the first file's last key-frame interval,
// which the side files alone do not show.
enum class Extra { None, ByteCopies, StartsInside, ShorterSameStart, EndOverlap };

struct OnceCase {
    const char *name;
    recgen::Layout layout;
    Extra extra;
};

void PrintTo(const OnceCase &c, std::ostream *os)
{
    *os << c.name;
}

class MediaSourceOnce : public ::testing::TestWithParam<OnceCase>
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
        const OnceCase c = GetParam();
        recorder = c.layout == recgen::Layout::Recorder;
        const QString folder = dir.filePath(QStringLiteral("rec"));
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.channels = 1;
        spec.filesPerChannel = 2;   // 12:00:00 and 12:00:03, 3 s each
        spec.base = smallSpec(0, 10, 3000);
        ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
        ASSERT_EQ(m.files.size(), 2);
        original = QFileInfo(m.files[0].path).absoluteFilePath();
        const QFileInfo first(original);
        day = first.path();
        open = recorder ? day : folder;
        const QString side = recorder ? m.files[0].idxPath : m.files[0].ttxPath;
        const QString ext = recorder ? QStringLiteral(".idx") : QStringLiteral(".ttx");
        const QString base = day + QLatin1Char('/') + first.completeBaseName();
        // A generated recording of channel 0 with its side file.
        const auto add = [&](const QString &path, const recgen::FileSpec &other) {
            ASSERT_TRUE(recgen::writeRecording(path, other, m));
            const QByteArray table = recorder ? recgen::indexFileBytes(m.files.last(), other)
                                              : recgen::timeTableBytes(m.files.last(), other);
            QFile f(path.left(path.size() - 4) + ext);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(table) == table.size());
            leftOut << QFileInfo(path).absoluteFilePath();
        };
        switch (c.extra) {
        case Extra::None:
            break;
        case Extra::ByteCopies:
            // Names that sort before and after the original's.
            for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral("_copy")}) {
                ASSERT_TRUE(QFile::copy(original, base + suffix + QStringLiteral(".ssf")));
                ASSERT_TRUE(QFile::copy(side, base + suffix + ext));
                leftOut << QFileInfo(base + suffix + QStringLiteral(".ssf")).absoluteFilePath();
            }
            break;
        case Extra::StartsInside:
            // 12:00:01 to 12:00:02.9: inside the first file, ending before the second.
            add(recorder ? day + QStringLiteral("/12000100.ssf") : day + QLatin1Char('/') + backupName(0, QTime(12, 0, 1)),
                smallSpec(0, 10, 2000, QTime(12, 0, 1)));
            break;
        case Extra::ShorterSameStart:
            // Its name sorts first: it is still not the one that plays.
            add(base + QStringLiteral("-cut.ssf"), smallSpec(0, 10, 1000));
            break;
        case Extra::EndOverlap:
            // 12:00:02 to 12:00:02.9, the first file's last second.
            add(recorder ? day + QStringLiteral("/12000200.ssf") : day + QLatin1Char('/') + backupName(0, QTime(12, 0, 2)),
                smallSpec(0, 10, 1000, QTime(12, 0, 2)));
            break;
        }
        for (int k = 0; k < 2; ++k)
            for (int index : m.files[k].unitIndexes) {
                const recgen::UnitInfo &u = m.units[index];
                if (u.video)
                    want.push_back(Unit{0, u.date, u.time, u.millisecond, u.key, u.payload});
            }
        sortForward(want);
        ASSERT_EQ(want.size(), 60u);
    }

    // Each file left out told once, with the file that plays its time:
    // before the open is finished when the side files show it, else when
    // the channel comes to it.
    void expectToldOnce(Recorder &rec, const QString &kept, QStringList expected)
    {
        QStringList told;
        bool finished = false;
        for (const Status &x : rec.statuses()) {
            finished = finished || x.code == SOURCE_STATUS_OPEN_FINISHED;
            if (x.code != SOURCE_STATUS_FILE_LEFT_OUT)
                continue;
            EXPECT_TRUE(!finished || GetParam().extra == Extra::EndOverlap) << "told after the open finished";
            EXPECT_EQ(x.mask, 1u);
            FileLeftOut file;
            ASSERT_TRUE(FileLeftOut::parse(x.text.constData(), &file)) << x.text.constData();
            EXPECT_EQ(QFileInfo(file.kept).absoluteFilePath(), kept);
            told << QFileInfo(file.path).absoluteFilePath();
        }
        told.sort();
        expected.sort();
        EXPECT_EQ(told.join('\n').toStdString(), expected.join('\n').toStdString());
    }

    QTemporaryDir dir;
    recgen::Manifest m;
    bool recorder = false;
    QString original;   // channel 0's first recording
    QString day;        // its folder
    QString open;       // what a user opens: the backup folder, the recorder's day folder
    QStringList leftOut;
    std::vector<Unit> want;   // the two consecutive recordings, once
};

// Strictly later, unit after unit (earlier in reverse).
bool neverBack(const std::vector<Unit> &units, bool reverse)
{
    for (size_t i = 1; i < units.size(); ++i) {
        const bool back = reverse ? !(units[i].key3() < units[i - 1].key3()) : !(units[i - 1].key3() < units[i].key3());
        if (back) {
            ADD_FAILURE() << "time goes back at " << i << ": " << units[i - 1] << " then " << units[i];
            return false;
        }
    }
    return true;
}

} // namespace

TEST_P(MediaSourceOnce, AChannelPlaysEachTimeOnceInEveryDirection)
{
    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(open, 1, recorder ? 2 : 0);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_TRUE(neverBack(rec.units(), false));
    EXPECT_TRUE(sameOrder(rec.units(), want));
    expectToldOnce(rec, original, leftOut);
    int date = 0, time = 0;
    ASSERT_TRUE(source->getEndTime(&date, &time));
    EXPECT_EQ(time, 120005);

    // Sought into the time the files left out cover: from the key frame of
    // that second of the file that plays it.
    rec.clear();
    source->seekTo(2024, 1, 31, 12, 0, 1);
    ASSERT_TRUE(waitIdle(*source, rec));
    std::vector<Unit> fromTarget;
    for (const Unit &u : want)
        if (u.time >= 120001)
            fromTarget.push_back(u);
    EXPECT_TRUE(neverBack(rec.units(), false));
    EXPECT_TRUE(sameOrder(rec.units(), fromTarget));

    // In reverse from the end: each key frame once, latest first.
    rec.clear();
    source->playReverse(0, 2024, 1, 31, 12, 0, 5);
    ASSERT_TRUE(waitIdle(*source, rec));
    std::vector<Unit> keys;
    for (auto it = want.rbegin(); it != want.rend(); ++it)
        if (it->key)
            keys.push_back(*it);
    EXPECT_TRUE(neverBack(rec.units(), true));
    if (GetParam().extra == Extra::EndOverlap) {
        // Backwards the second recording of 12:00:02 comes first and plays that second.
        EXPECT_EQ(rec.units().size(), keys.size());
    } else {
        EXPECT_TRUE(sameOrder(rec.units(), keys));
    }

    // Nothing more is told for them while it plays.
    rec.clear();
    expectToldOnce(rec, original, leftOut);
}

// A single recording opened with its channel's other files: the file named
// is the one that plays its time, the others that cover it are left out.
TEST_P(MediaSourceOnce, TheFileOpenedIsTheOneThatPlaysItsTime)
{
    const Extra extra = GetParam().extra;
    const QString named = leftOut.isEmpty() ? QFileInfo(m.files[1].path).absoluteFilePath() : leftOut.last();
    Recorder rec;
    SourcePtr source = makeSource();
    const MEDIASOURCEINFO info = rec.info(named, 1, recorder ? 2 : 0);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitIdle(*source, rec));
    EXPECT_TRUE(neverBack(rec.units(), false));
    if (extra == Extra::None) {
        // Consecutive recordings: both play.
        EXPECT_TRUE(sameOrder(rec.units(), want));
        expectToldOnce(rec, QString(), {});
        return;
    }
    if (extra == Extra::EndOverlap) {
        // Met only as the channel comes to it: the file before it plays its time.
        EXPECT_TRUE(sameOrder(rec.units(), want));
        expectToldOnce(rec, original, leftOut);
        return;
    }
    QStringList others = leftOut;
    others.removeAll(named);
    others << original;
    expectToldOnce(rec, named, others);
    std::vector<QByteArray> finished;
    for (const Status &x : rec.statuses())
        if (x.code == SOURCE_STATUS_FILE_FINISHED)
            finished.push_back(x.text);
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(QFileInfo(QString::fromUtf8(finished[0])).absoluteFilePath(), named);
}

INSTANTIATE_TEST_SUITE_P(
    LayoutsAndCopies, MediaSourceOnce,
    ::testing::Values(OnceCase{"BackupConsecutive", recgen::Layout::Backup, Extra::None},
                      OnceCase{"BackupByteCopies", recgen::Layout::Backup, Extra::ByteCopies},
                      OnceCase{"BackupStartsInside", recgen::Layout::Backup, Extra::StartsInside},
                      OnceCase{"BackupShorterSameStart", recgen::Layout::Backup, Extra::ShorterSameStart},
                      OnceCase{"BackupEndOverlap", recgen::Layout::Backup, Extra::EndOverlap},
                      OnceCase{"RecorderConsecutive", recgen::Layout::Recorder, Extra::None},
                      OnceCase{"RecorderByteCopies", recgen::Layout::Recorder, Extra::ByteCopies},
                      OnceCase{"RecorderStartsInside", recgen::Layout::Recorder, Extra::StartsInside},
                      OnceCase{"RecorderShorterSameStart", recgen::Layout::Recorder, Extra::ShorterSameStart},
                      OnceCase{"RecorderEndOverlap", recgen::Layout::Recorder, Extra::EndOverlap}),
    [](const ::testing::TestParamInfo<OnceCase> &info) { return std::string(info.param.name); });

TEST_F(MediaSource, RecorderDayFolderOpensByTheChannelInTheFileNames)
{
    const QString folder = dir.filePath(QStringLiteral("rec"));
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 2;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(0, 10, 1000);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(folder, spec, m));
    const QString day = folder + "/20240131";
    // Channel 0's later file renamed to channel 5: the name decides.
    ASSERT_TRUE(QFile::rename(day + "/12000100.ssf", day + "/12000105.SSF"));
    ASSERT_TRUE(QFile::rename(day + "/12000100.idx", day + "/12000105.idx"));

    std::vector<Unit> want;
    for (const recgen::FileInfo &f : m.files) {
        const bool moved = f.path.endsWith(QLatin1String("12000100.ssf"));
        for (int index : f.unitIndexes) {
            const recgen::UnitInfo &u = m.units[index];
            if (!u.video)
                continue;
            Unit x{moved ? 5 : f.channel, u.date, u.time, u.millisecond, u.key, u.payload};
            want.push_back(x);
        }
    }
    sortForward(want);

    for (const QString &path : {day, day + "/12000001.ssf"}) {
        SCOPED_TRACE(path.toStdString());
        Recorder rec;
        SourcePtr source = makeSource();
        const MEDIASOURCEINFO info = rec.info(path, ~quint64(0), 2);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_TRUE(sameOrder(rec.units(), want));
        const std::vector<Status> s = rec.statuses();
        int finished = 0;
        for (const Status &x : s) {
            EXPECT_TRUE(x.code == SOURCE_STATUS_OPEN_FINISHED || x.code == SOURCE_STATUS_FILE_FINISHED);
            finished += x.code == SOURCE_STATUS_OPEN_FINISHED;
        }
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(MediaSource, StopDuringTheScanKeepsTheLoopFromStarting)
{
    recgen::Manifest m;
    const QString folder = writeFourChannels(m);
    addRecordingWithoutEntries(folder);
    Recorder rec;
    SourcePtr source = makeSource();
    MEDIASOURCEINFO info = rec.info(folder, 0xFF);
    // Stopped from the scan's own report, before the readers are prepared.
    callDuringScan(info, source.get(), [](MediaSource_SSFFile &s) { s.stop(); });
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitFor([&] { return rec.finishedOpen(); }));
    source->close();
    EXPECT_FALSE(source->isPlaybackStarted());
    EXPECT_TRUE(rec.units().empty());
    const std::vector<Status> s = rec.statuses();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].text, "Ch.6: " + backupName(5, QTime(12, 0, 0)).toUtf8());
    EXPECT_EQ(s[1].code, SOURCE_STATUS_OPEN_FINISHED);
}

TEST(MediaSourceFactoryFile, KindFourMakesTheFileSourceWithItsNumber)
{
    IMediaSource *out = nullptr;
    ASSERT_TRUE(createMediaSource(&out, 0, MEDIA_SOURCE_SSF_FILE, 23));
    auto *file = dynamic_cast<MediaSource_SSFFile *>(out);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->sourceKind(), 23);
    int direction = -1, speed = -1;
    out->getDirection(&direction);
    out->getSpeedIndex(&speed);
    EXPECT_EQ(direction, SOURCE_DIRECTION_FORWARD);
    EXPECT_EQ(speed, SPEED_INDEX_NORMAL);
    // Released without ever being opened.
    EXPECT_TRUE(destroySite(&out));
}

namespace {

// Reads fail while `failing` is set, as on a disk or share that stops
// answering; with `only`, only the reads of the file of that name.
class FailingReads : public SSFile
{
public:
    FailingReads(std::shared_ptr<std::atomic<bool>> failing, QString only, std::function<void()> onFailure)
        : m_failing(std::move(failing)), m_only(std::move(only)), m_onFailure(std::move(onFailure))
    {
    }

protected:
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        if (m_failing->load() && (m_only.isEmpty() || path().endsWith(m_only))) {
            if (m_onFailure)
                m_onFailure();
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_failing;
    const QString m_only;
    const std::function<void()> m_onFailure;
};

} // namespace

// The reads of a unit, or of a file's header when the channel moves on to
// that file, fail for seconds: the other channel plays on from the first
// failed read (not only once the channel is told unreadable), and the
// channel goes on at the page's time, nothing of it passed over.
TEST_F(MediaSource, AChannelWhoseReadsFailStandsWhileTheOthersPlayAndGoesOnAtThePagesTimeOnceReadsSucceed)
{
    const QString folder = dir.filePath(QStringLiteral("failing"));
    QDir().mkpath(folder);
    recgen::Manifest m;
    // Channel 0: three files of two seconds, with units large enough that
    // they are read as they play; channel 1: one file of six seconds.
    for (int k = 0; k < 3; ++k) {
        const QTime start = QTime(12, 0, 2 * k);
        recgen::FileSpec spec = smallSpec(0, 25, 2000, start);
        spec.video.width = 640;
        spec.video.height = 480;
        spec.video.quality = 0;
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, start), spec, m));
    }
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(1, QTime(12, 0, 0)), smallSpec(1, 10, 6000), m));
    const size_t all1 = size_t(std::count_if(m.units.begin(), m.units.end(),
                                             [](const recgen::UnitInfo &u) { return u.video && u.channel == 1; }));

    struct Case {
        const char *name;
        bool header;            // else the data of the first file, after 10 units
        QString unreadable;     // the file told
        int pageTime;           // when the reads succeed again
        int from;               // channel 0's first unit then
    };
    const Case cases[] = {
        {"data", false, backupName(0, QTime(12, 0, 0)), 120003, 120003},
        {"header of the next file", true, backupName(0, QTime(12, 0, 2)), 120003, 120003},
        // The page has not come as far as the file: nothing of it is missed.
        {"header of the next file, the page before it", true, backupName(0, QTime(12, 0, 2)), 120001, 120002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto failing = std::make_shared<std::atomic<bool>>(c.header);
        Recorder rec;
        std::atomic<int> channel0{0};
        std::atomic<int> channel1{0};
        std::atomic<int> beforeReadable{-1};
        // Channel 1's packets at the first failed read and when channel 0
        // was told unreadable.
        std::atomic<int> atFailure{-1};
        std::atomic<int> atTold{-1};
        rec.beforeVideo = [&](const READVSTREAM &p) {
            if (p.channel == 1)
                ++channel1;
            if (p.channel == 0 && ++channel0 == 10 && !c.header)
                failing->store(true);
        };
        rec.beforeStatus = [&](int code) {
            if (code == SOURCE_STATUS_FILE_UNREADABLE)
                atTold = channel1.load();
            if (code == SOURCE_STATUS_FILE_READABLE)
                beforeReadable = int(rec.units().size());
        };
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        const QString only = c.header ? c.unreadable : QString();
        source->setFileFactory([&, failing, only](int channel) -> std::unique_ptr<SSFile> {
            if (channel == 0)
                return std::make_unique<FailingReads>(failing, only, [&] {
                    int none = -1;
                    atFailure.compare_exchange_strong(none, channel1.load());
                });
            return nullptr;
        });
        MEDIASOURCEINFO info = rec.info(folder, 0x3);
        std::atomic<int> timeAsked{0};
        info.playTimeCallback = [&](int *date, int *time) {
            ++timeAsked;
            *date = 20240131;
            *time = c.pageTime;
            return true;
        };
        ASSERT_TRUE(source->open(&info));

        ASSERT_TRUE(waitFor([&] { return !rec.statuses(SOURCE_STATUS_FILE_UNREADABLE).empty(); }));
        // Channel 1 plays to its end meanwhile, though channel 0 stands earlier in time.
        ASSERT_TRUE(waitFor([&] { return size_t(channel1.load()) == all1; }));
        EXPECT_FALSE(source->isChannelFinished(0));
        EXPECT_EQ(beforeReadable.load(), -1);
        // It played on while channel 0's reads were first tried again, too.
        ASSERT_GE(atFailure.load(), 0);
        EXPECT_LT(size_t(atFailure.load()), all1);
        EXPECT_GT(atTold.load(), atFailure.load());

        failing->store(false);
        ASSERT_TRUE(waitFor([&] { return beforeReadable.load() >= 0; }));
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        EXPECT_GT(timeAsked.load(), 0);
        const auto unreadable = rec.statuses(SOURCE_STATUS_FILE_UNREADABLE);
        ASSERT_EQ(unreadable.size(), 1u);
        EXPECT_EQ(unreadable[0].mask, 1u);
        EXPECT_TRUE(unreadable[0].text.endsWith(c.unreadable.toUtf8())) << unreadable[0].text.constData();
        EXPECT_EQ(rec.statuses(SOURCE_STATUS_FILE_READABLE).size(), 1u);
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_DATA_SKIPPED).empty());

        // After the reads came back: channel 0 from the page's time (or the
        // file's start) to its end.
        std::vector<Unit> after;
        const auto units = rec.units();
        for (size_t i = size_t(beforeReadable.load()); i < units.size(); ++i)
            if (units[i].channel == 0)
                after.push_back(units[i]);
        std::vector<Unit> want;
        for (const Unit &u : manifestUnits(m))
            if (u.channel == 0 && u.time >= c.from)
                want.push_back(u);
        EXPECT_TRUE(sameOrder(after, want));
        EXPECT_TRUE(source->allChannelsFinished());
        source->close();
    }
}

// The folder of the recordings goes away while the channels play (a stand-in
// for storage that is unmounted: the open files stay readable) and comes
// back. Each channel plays its open file to its end and stands at the next,
// which alone is told, nothing removed and no channel finished; once the
// folder is back every channel goes on at the page's time (from the key
// frame before it) and plays on to its last picture.
TEST_F(MediaSource, StorageThatGoesAwayAndComesBackIsTakenUpAgainAtThePagesTime)
{
    const struct {
        int channels;
        int page;  // the page's time when the folder is back: the second file's start, or its middle
    } cases[] = {{1, 120003}, {4, 120002}, {4, 120003}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        SCOPED_TRACE(c.page);
        const QString folder = dir.filePath(QStringLiteral("storage%1_%2").arg(c.channels).arg(c.page));
        const QString away = folder + "-away";
        QDir().mkpath(folder);
        recgen::Manifest m;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int k = 0; k < 3; ++k) {
                const QTime start = QTime(12, 0, 2 * k);
                ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(ch, start), smallSpec(ch, 10, 2000, start), m));
            }
        Recorder rec;
        std::atomic<bool> moved{false};
        std::atomic<int> page{0};
        rec.beforeVideo = [&](const READVSTREAM &p) {
            // In the middle of the first files.
            if (p.time == 120001 && !moved.exchange(true)) {
                EXPECT_TRUE(QDir().rename(folder, away));
            }
        };
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        MEDIASOURCEINFO info = rec.info(folder, (quint64(1) << c.channels) - 1);
        info.playTimeCallback = pageClockOf(page);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return rec.statuses(SOURCE_STATUS_FILE_UNREADABLE).size() == size_t(c.channels); }));
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_FALSE(source->isChannelFinished(ch)) << ch;
        EXPECT_FALSE(source->allChannelsFinished());
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_REMOVED).empty());
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_CUT_SHORT).empty());
        quint64 toldMask = 0;
        for (const Status &s : rec.statuses(SOURCE_STATUS_FILE_UNREADABLE)) {
            toldMask |= s.mask;
            const int ch = qCountTrailingZeroBits(s.mask);
            EXPECT_TRUE(s.text.endsWith(backupName(ch, QTime(12, 0, 2)).toUtf8())) << s.text.constData();
        }
        EXPECT_EQ(toldMask, (quint64(1) << c.channels) - 1);
        const size_t before = rec.units().size();

        page = c.page;
        ASSERT_TRUE(QDir().rename(away, folder));
        ASSERT_TRUE(waitFor([&] { return rec.statuses(SOURCE_STATUS_FILE_READABLE).size() == size_t(c.channels); }));
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        const auto units = rec.units();
        const auto all = manifestUnits(m);
        for (int ch = 0; ch < c.channels; ++ch) {
            SCOPED_TRACE(ch);
            std::vector<Unit> after;
            for (size_t i = before; i < units.size(); ++i)
                if (units[i].channel == ch)
                    after.push_back(units[i]);
            ASSERT_FALSE(after.empty());
            EXPECT_TRUE(after.front().key);
            EXPECT_LE(after.front().time, c.page);
            std::vector<Unit> want;
            for (const Unit &u : all)
                if (u.channel == ch && u.key3() >= after.front().key3())
                    want.push_back(u);
            EXPECT_TRUE(sameOrder(after, want));
        }
        EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_REMOVED).empty());
        source->close();
    }
}

} // namespace media_source_test
