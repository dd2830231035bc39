// A recording that changes while its channel plays: removed from its
// folder, cut short, rewritten under its name, replaced by another file
// under its name, or its storage gone away (reads fail). Each is told when
// the player can first know it: a removal or a replacement within seconds
// of the folder answering, while the channel is held back by a full queue,
// and the channel then plays on what the open file still holds; a cut or a
// rewrite when the reader meets it; storage away as "cannot be read",
// never as removed.

#include "MediaSourceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

extern "C" {
#include <libavutil/log.h>
}

namespace change_while_playing_test {
using namespace mstest;
using Clock = std::chrono::steady_clock;

namespace {

enum class Change { Removed, Cut, Rewritten, StorageAway, Replaced };

const char *nameOf(Change c)
{
    switch (c) {
    case Change::Removed: return "removed";
    case Change::Cut: return "cut short";
    case Change::Rewritten: return "rewritten";
    case Change::StorageAway: return "storage away";
    case Change::Replaced: return "replaced by another file";
    }
    return "?";
}

// Reads of the files fail while `down` (storage that stops answering).
class AwayFile : public SSFile
{
public:
    explicit AwayFile(std::shared_ptr<std::atomic<bool>> down) : m_down(std::move(down)) {}

protected:
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        if (m_down->load())
            return -1;
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }

private:
    std::shared_ptr<std::atomic<bool>> m_down;
};

// One case, drawn from its seed.
struct Case {
    unsigned seed = 0;
    Change change = Change::Removed;
    int channels = 1;   // channel 1, when there, plays beside and is not touched
    int files = 1;      // of channel 0, each 3 s
    int holdAt = 1;     // channel 0's unit after which its queue is full
    int cutAt = 0;      // Cut: the unit of the first file cut in half

    static Case of(unsigned seed)
    {
        std::mt19937 r(seed);
        Case c;
        c.seed = seed;
        c.change = Change(r() % 4);
        c.channels = 1 + int(r() % 2);
        c.files = 1 + int(r() % 2);
        c.holdAt = 1 + int(r() % 20);
        c.cutAt = c.holdAt + 4 + int(r() % 5);
        // Drawn last, so that the draws above stay those of the seed.
        if (r() % 5 == 0)
            c.change = Change::Replaced;
        return c;
    }
    std::string text() const
    {
        std::ostringstream out;
        out << "seed " << seed << ": " << nameOf(change) << ", " << channels << " channels, " << files
            << " files, held after unit " << holdAt;
        if (change == Change::Cut)
            out << ", cut in unit " << cutAt;
        return out.str();
    }
};

constexpr int kFps = 10;
constexpr int kFileMs = 3000;
// The longest a change may go untold once the player can know it.
constexpr auto kToldWithin = std::chrono::seconds(3);

class ChangeWhilePlaying : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }
    void run(const Case &c);
    QTemporaryDir dir;
};

void ChangeWhilePlaying::run(const Case &c)
{
    SCOPED_TRACE(c.text());
    const QString folder = dir.filePath(QStringLiteral("case%1").arg(c.seed));
    QDir().mkpath(folder);
    recgen::Manifest m;
    for (int k = 0; k < c.files; ++k) {
        const QTime start = QTime(12, 0, 3 * k);
        // Large units: the file is read as it plays, not at once.
        recgen::FileSpec spec = smallSpec(0, kFps, kFileMs, start);
        spec.video.width = 640;
        spec.video.height = 480;
        spec.video.quality = 0;
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, start), spec, m));
    }
    const recgen::FileInfo first = m.files.first();
    if (c.channels == 2) {
        ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(1, QTime(12, 0, 0)), smallSpec(1, kFps, 6000), m));
    }
    // Another recording's bytes, for a rewrite under the name.
    recgen::Manifest other;
    const QString otherPath = dir.filePath(QStringLiteral("other%1.ssf").arg(c.seed));
    recgen::FileSpec otherSpec = smallSpec(0, kFps, kFileMs, QTime(15, 30, 0));
    otherSpec.video.width = 96;
    ASSERT_TRUE(writeBackupFile(otherPath, otherSpec, other, false));

    auto down = std::make_shared<std::atomic<bool>>(false);
    Recorder rec;
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    source->setFileFactory([down](int channel) -> std::unique_ptr<SSFile> {
        if (channel != 0)
            return std::make_unique<SSFile>();
        return std::make_unique<AwayFile>(down);
    });
    std::atomic<int> channel0{0};
    std::atomic<bool> held{false};
    rec.beforeVideo = [&](const READVSTREAM &p) {
        // The tile's queue is full: the channel is held where it is.
        if (p.channel == 0 && ++channel0 == c.holdAt) {
            source->setChannelReady(0, false);
            held = true;
        }
    };
    std::mutex toldMutex;
    std::map<int, Clock::time_point> toldAt;
    rec.beforeStatus = [&](int code) {
        std::lock_guard<std::mutex> lock(toldMutex);
        toldAt.emplace(code, Clock::now());
    };
    const auto told = [&](int code, Clock::time_point *at = nullptr) {
        std::lock_guard<std::mutex> lock(toldMutex);
        const auto it = toldAt.find(code);
        if (it != toldAt.end() && at)
            *at = it->second;
        return it != toldAt.end();
    };
    MEDIASOURCEINFO info = rec.info(folder, (quint64(1) << c.channels) - 1);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitFor([&] { return held.load(); }));

    const QString path = first.path;
    const auto changedAt = Clock::now();
    // Bytes the reader may have read ahead of the held channel: its read
    // buffer past the unit after the one it was held at.
    qint64 cutAt = -1;
    bool cutBeyondReach = false;
    switch (c.change) {
    case Change::Removed:
        ASSERT_TRUE(QFile::remove(path));
        break;
    case Change::Cut: {
        ASSERT_LT(c.cutAt, first.unitOffsets.size());
        const recgen::UnitInfo *unit = nullptr;
        for (int index : first.unitIndexes)
            if (m.units[index].offset == first.unitOffsets[c.cutAt])
                unit = &m.units[index];
        ASSERT_NE(unit, nullptr);
        cutAt = unit->offset + unit->length / 2;
        cutBeyondReach = cutAt - first.unitOffsets[c.holdAt + 1] > SSFile::BUFFER_SIZE;
        ASSERT_TRUE(QFile::resize(path, cutAt));
        break;
    }
    case Change::Rewritten: {
        QFile in(otherPath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_EQ(out.write(bytes), bytes.size());
        out.close();
        break;
    }
    case Change::StorageAway:
        *down = true;
        break;
    case Change::Replaced: {
        // A new file under the name, as a copy or a move does: the open
        // one keeps its bytes.
        const QString temp = path + QStringLiteral(".new");
        ASSERT_TRUE(QFile::copy(otherPath, temp));
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    }

    if (c.change == Change::Removed || c.change == Change::Replaced) {
        // The folder answers at once: told while the channel is still
        // held, within seconds.
        const int code =
            c.change == Change::Removed ? SOURCE_STATUS_FILE_REMOVED_OPEN : SOURCE_STATUS_FILE_REPLACED_OPEN;
        Clock::time_point at;
        ASSERT_TRUE(waitFor([&] { return told(code); })) << "not told while it played";
        told(code, &at);
        EXPECT_LE(at - changedAt, kToldWithin);
        EXPECT_EQ(channel0.load(), c.holdAt) << "told only once the channel went on";
    }
    const auto releasedAt = Clock::now();
    ASSERT_TRUE(source->setChannelReady(0, true));
    if (c.change == Change::StorageAway) {
        ASSERT_TRUE(waitFor([&] { return told(SOURCE_STATUS_FILE_UNREADABLE); }));
        Clock::time_point at;
        told(SOURCE_STATUS_FILE_UNREADABLE, &at);
        EXPECT_LE(at - releasedAt, kToldWithin);
        *down = false;
        ASSERT_TRUE(waitFor([&] { return told(SOURCE_STATUS_FILE_READABLE); }));
    }
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
    ASSERT_TRUE(waitIdle(*source, rec));

    // A cut of bytes the reader had read already (ahead of play) took none
    // of its pictures: every unit of the file comes, and the cut is told so.
    int firstCount = 0;
    for (const Unit &u : ofChannel(rec.units(), 0))
        firstCount += u.time < 120000 + 3 ? 1 : 0;
    const bool cutAfterRead = c.change == Change::Cut && firstCount == first.videoUnits;
    // Told once, for what happened, and nothing else of the file.
    const int kinds[] = {SOURCE_STATUS_FILE_CUT_SHORT, SOURCE_STATUS_FILE_REMOVED, SOURCE_STATUS_FILE_UNREADABLE,
                         SOURCE_STATUS_FILE_CHANGED, SOURCE_STATUS_FILE_REMOVED_OPEN,
                         SOURCE_STATUS_FILE_REPLACED_OPEN, SOURCE_STATUS_FILE_CUT_AFTER_READ};
    const int expected = c.change == Change::Removed     ? SOURCE_STATUS_FILE_REMOVED_OPEN
                         : c.change == Change::Replaced  ? SOURCE_STATUS_FILE_REPLACED_OPEN
                         : cutAfterRead                  ? SOURCE_STATUS_FILE_CUT_AFTER_READ
                         : c.change == Change::Cut       ? SOURCE_STATUS_FILE_CUT_SHORT
                         : c.change == Change::Rewritten ? SOURCE_STATUS_FILE_CHANGED
                                                         : SOURCE_STATUS_FILE_UNREADABLE;
    for (int code : kinds) {
        const auto statuses = rec.statuses(code);
        EXPECT_EQ(statuses.size(), code == expected ? 1u : 0u) << "status " << code;
        for (const Status &s : statuses) {
            EXPECT_EQ(QString::fromUtf8(s.text), path);
            EXPECT_EQ(s.mask, 1u);
        }
    }
    if (c.change == Change::Cut || c.change == Change::Rewritten) {
        // Told when the reader met it, which it does at once once let go.
        Clock::time_point at;
        ASSERT_TRUE(told(expected, &at));
        EXPECT_LE(at - releasedAt, kToldWithin);
    }

    // What channel 0 played: its first file's units in order, all of them
    // but after a cut (a prefix, up to the cut unit) or a rewrite (none of
    // the new bytes), then every unit of the files after it.
    const std::vector<Unit> want = ofChannel(manifestUnits(m), 0);
    const std::vector<Unit> got = ofChannel(rec.units(), 0);
    const int firstUnits = first.videoUnits;
    std::vector<Unit> firstGot, restGot;
    for (const Unit &u : got)
        (u.time < 120000 + 3 ? firstGot : restGot).push_back(u);
    if (c.change == Change::Removed || c.change == Change::Replaced || c.change == Change::StorageAway) {
        // A stand that was told goes on at the unit it stood at: that one may come twice.
        std::vector<Unit> once;
        for (const Unit &u : firstGot)
            if (once.empty() || !(once.back() == u))
                once.push_back(u);
        ASSERT_EQ(int(once.size()), firstUnits);
        for (int i = 0; i < firstUnits; ++i)
            ASSERT_TRUE(once[size_t(i)] == want[size_t(i)]) << i << ": " << once[size_t(i)];
    } else {
        // Only what was read before the change: up to the cut unit when
        // the cut lay beyond what the reader had read.
        ASSERT_GE(int(firstGot.size()), c.holdAt);
        ASSERT_LE(int(firstGot.size()), cutBeyondReach ? c.cutAt : firstUnits);
        for (size_t i = 0; i < firstGot.size(); ++i)
            ASSERT_TRUE(firstGot[i] == want[i]) << i << ": " << firstGot[i] << " for " << want[i];
    }
    ASSERT_EQ(restGot.size(), want.size() - size_t(firstUnits));
    for (size_t i = 0; i < restGot.size(); ++i)
        ASSERT_TRUE(restGot[i] == want[size_t(firstUnits) + i]) << i << ": " << restGot[i];
    // The channel beside it played whole.
    if (c.channels == 2) {
        EXPECT_EQ(ofChannel(rec.units(), 1).size(), ofChannel(manifestUnits(m), 1).size());
    }
    source->close();
}

} // namespace

// A file removed from its folder while its channel plays at normal speed
// (its queue full, so that the reader waits): told within seconds, not when
// play reaches the recording's end, and the channel plays on every picture
// the open file still holds. Seen failing: told only at the file's end.
TEST_F(ChangeWhilePlaying, AFileRemovedWhileItPlaysIsToldWithinSecondsAndPlaysOn)
{
    for (int holdAt : {1, 12}) {
        Case c;
        c.seed = unsigned(holdAt);
        c.change = Change::Removed;
        c.holdAt = holdAt;
        c.files = 2;
        run(c);
        if (HasFailure())
            return;
    }
}

// A file replaced by another file under its name while its channel plays
// (a new file renamed over it): told within seconds as replaced, not only
// once play reaches the open file's end, and the channel plays on every
// picture the open file holds. Seen failing: not told at all.
TEST_F(ChangeWhilePlaying, AFileReplacedWhileItPlaysIsToldWithinSecondsAndPlaysOn)
{
    for (int holdAt : {1, 12}) {
        Case c;
        c.seed = unsigned(100 + holdAt);
        c.change = Change::Replaced;
        c.holdAt = holdAt;
        c.files = 2;
        run(c);
        if (HasFailure())
            return;
    }
}

// Changes drawn at random (CHANGE_SEED and CHANGE_COUNT choose others):
// each told once, for what it is, when the player can first know it; the
// channel plays what its file still holds and nothing of another recording.
TEST_F(ChangeWhilePlaying, RandomChangesAreToldWhenTheyCanFirstBeKnown)
{
    const char *seedText = std::getenv("CHANGE_SEED");
    const char *countText = std::getenv("CHANGE_COUNT");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 7507u;
    const int count = countText ? std::atoi(countText) : 12;
    std::mt19937 rng(seed);
    for (int i = 0; i < count && !HasFailure(); ++i)
        run(Case::of(unsigned(rng())));
}

} // namespace change_while_playing_test
