// A recording that changes while its channel plays it: cut short, grown
// (still being recorded), rewritten or replaced under the same name. The
// channel never delivers another recording's pictures under its number,
// and what happened is told as it is.

#include "MediaSourceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <random>
#include <set>

extern "C" {
#include <libavutil/log.h>
}

namespace own_recording_test {
using namespace mstest;

namespace {

// A unit as the channel's own recording holds it.
using UnitKey = std::tuple<int, int, int, QByteArray>;

UnitKey keyOf(const Unit &u)
{
    return UnitKey(u.date, u.time, u.millisecond, u.payload);
}

std::set<UnitKey> ownUnits(const recgen::Manifest &m, int fileIndex)
{
    std::set<UnitKey> out;
    for (const recgen::UnitInfo &u : m.units)
        if (u.video && u.fileIndex == fileIndex)
            out.insert(UnitKey(u.date, u.time, u.millisecond, u.payload));
    return out;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In place: the same file (inode) emptied and written again, as `cat b > a`.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool appendTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
}

// A new file under the name: the open one keeps its bytes.
bool replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString temp = path + ".new";
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
}

enum class Change { Cut, Grown, OtherChannel, OtherDay, OtherChannelByRename };

const char *nameOf(Change c)
{
    switch (c) {
    case Change::Cut: return "cut";
    case Change::Grown: return "grown";
    case Change::OtherChannel: return "another channel's recording written over it";
    case Change::OtherDay: return "another day's recording written over it";
    case Change::OtherChannelByRename: return "another channel's recording renamed over it";
    }
    return "";
}

struct Case {
    Change change = Change::Cut;
    int atUnit = 10;        // channel 0's delivered unit at which the file changes
    int cutPercent = 70;    // Cut, Grown: the share of the file there (at a unit's start for Grown)
    int fps = 25;
    int gop = 25;
    int durationMs = 4000;
    int width = 640;
    bool recorder = false;  // a recorder's day folder (.idx), else a backup folder (.ttx)
};

class OwnRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }

    recgen::FileSpec spec(const Case &c, int channel, QDate day = QDate(2024, 1, 31)) const
    {
        recgen::FileSpec s = smallSpec(channel, c.fps, c.durationMs);
        s.video.gop = c.gop;
        s.video.width = c.width;
        s.video.height = c.width * 3 / 4;
        // Large units, read from the file as they play rather than all at once.
        s.video.quality = 0;
        s.startDate = day;
        return s;
    }

    // Channel 0 plays a file that changes at c.atUnit; channel 1 plays the
    // recording written over it. Checks that channel 0 delivers only its
    // own units and tells the change for what it is.
    void run(const Case &c, int index)
    {
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(index));
        const QString spare = dir.filePath(QStringLiteral("spare%1").arg(index));
        QDir().mkpath(folder);
        QDir().mkpath(spare);
        recgen::Manifest m;
        QString own = folder + "/" + backupName(0, QTime(12, 0, 0));
        QString otherPath = folder + "/" + backupName(1, QTime(12, 0, 0));
        int ownIndex = 0, otherIndex = 1;
        if (c.recorder) {
            recgen::FolderSpec layout;
            layout.layout = recgen::Layout::Recorder;
            layout.channels = 2;
            layout.base = spec(c, 0);
            ASSERT_TRUE(recgen::writeFolder(folder, layout, m));
            ASSERT_EQ(m.files.size(), 2);
            ownIndex = m.files[0].channel == 0 ? 0 : 1;
            otherIndex = 1 - ownIndex;
            own = m.files[ownIndex].path;
            otherPath = m.files[otherIndex].path;
        } else {
            ASSERT_TRUE(writeBackupFile(own, spec(c, 0), m));
            ASSERT_TRUE(writeBackupFile(otherPath, spec(c, 1), m));
        }
        // Another day of channel 0, kept out of the folder.
        ASSERT_TRUE(writeBackupFile(spare + "/" + QStringLiteral("CH01_20240201_120000.ssf"),
                                    spec(c, 0, QDate(2024, 2, 1)), m));
        const std::set<UnitKey> mine = ownUnits(m, ownIndex);
        const QByteArray whole = bytesOf(own);
        const QByteArray other = bytesOf(otherPath);
        const QByteArray otherDay = bytesOf(spare + "/CH01_20240201_120000.ssf");
        ASSERT_FALSE(whole.isEmpty());

        // Grown: the file holds its first units only when it is opened.
        qint64 grownAt = -1;
        if (c.change == Change::Grown) {
            const qint64 want = whole.size() * c.cutPercent / 100;
            for (const recgen::UnitInfo &u : m.units)
                if (u.fileIndex == ownIndex && u.offset >= want) {
                    grownAt = u.offset;
                    break;
                }
            ASSERT_GT(grownAt, 0);
            ASSERT_TRUE(writeInPlace(own, whole.left(int(grownAt))));
        }

        Recorder rec;
        std::atomic<int> seen{0};
        std::atomic<bool> changed{false};
        rec.beforeVideo = [&](const READVSTREAM &p) {
            if (p.channel != 0 || ++seen != c.atUnit)
                return;
            bool ok = false;
            switch (c.change) {
            case Change::Cut: ok = ::truncate(QFile::encodeName(own).constData(), whole.size() * c.cutPercent / 100) == 0; break;
            case Change::Grown: ok = appendTo(own, whole.mid(int(grownAt))); break;
            case Change::OtherChannel: ok = writeInPlace(own, other); break;
            case Change::OtherDay: ok = writeInPlace(own, otherDay); break;
            case Change::OtherChannelByRename: ok = replaceByRename(own, other); break;
            }
            EXPECT_TRUE(ok);
            changed = true;
        };
        SourcePtr source = makeSource();
        ASSERT_TRUE(source);
        const MEDIASOURCEINFO info = rec.info(c.recorder ? folder + "/20240131" : folder, 0x3, c.recorder ? 2 : 0);
        ASSERT_TRUE(source->open(&info));
        ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
        ASSERT_TRUE(waitIdle(*source, rec));
        source->close();
        ASSERT_TRUE(changed.load());

        size_t delivered = 0;
        for (const Unit &u : rec.units()) {
            if (u.channel != 0)
                continue;
            ++delivered;
            EXPECT_TRUE(mine.count(keyOf(u)) == 1) << "a unit not of channel 0's recording: " << u;
        }
        const auto cut = rec.statuses(SOURCE_STATUS_FILE_CUT_SHORT);
        const auto replaced = rec.statuses(SOURCE_STATUS_FILE_CHANGED);
        const auto skipped = rec.statuses(SOURCE_STATUS_DATA_SKIPPED);
        switch (c.change) {
        case Change::Cut: {
            // Cut where the reader had read ahead already: nothing of it was
            // lost, and it is told so.
            const bool readWhole = delivered == mine.size();
            EXPECT_EQ(cut.size(), readWhole ? 0u : 1u);
            EXPECT_EQ(rec.statuses(SOURCE_STATUS_FILE_CUT_AFTER_READ).size(), readWhole ? 1u : 0u);
            EXPECT_TRUE(replaced.empty());
            break;
        }
        case Change::Grown:
        case Change::OtherChannelByRename:
            // The open file is whole: every unit, and nothing told but a
            // new file under its name (once, whether found while the
            // channel played or at the open file's end).
            EXPECT_EQ(delivered, mine.size());
            EXPECT_TRUE(cut.empty());
            EXPECT_TRUE(replaced.empty());
            EXPECT_TRUE(skipped.empty());
            EXPECT_EQ(rec.statuses(SOURCE_STATUS_FILE_REPLACED_OPEN).size(),
                      c.change == Change::OtherChannelByRename ? 1u : 0u);
            break;
        case Change::OtherChannel:
        case Change::OtherDay:
            EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_REPLACED_OPEN).empty());
            ASSERT_EQ(replaced.size(), 1u);
            EXPECT_EQ(replaced[0].mask, 1u);
            EXPECT_TRUE(replaced[0].text.endsWith(QFileInfo(own).fileName().toUtf8()));
            EXPECT_TRUE(cut.empty());
            EXPECT_TRUE(skipped.empty());
            break;
        }
        // Channel 1 is untouched.
        size_t channel1 = 0;
        for (const Unit &u : rec.units())
            channel1 += u.channel == 1 ? 1 : 0;
        EXPECT_EQ(channel1, ownUnits(m, otherIndex).size());
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(OwnRecording, ARecordingReplacedInPlaceWhileItPlaysShowsNothingOfTheOtherAndIsToldReplaced)
{
    const Case cases[] = {
        {Change::OtherChannel, 5, 0},
        {Change::OtherChannel, 40, 0},
        {Change::OtherDay, 20, 0},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.change));
        SCOPED_TRACE(c.atUnit);
        run(c, index++);
    }
}

TEST_F(OwnRecording, AFileCutShortIsToldCutShortAndOneThatGrowsOrIsRenamedOverPlaysWhole)
{
    const Case cases[] = {
        {Change::Cut, 10, 60},
        {Change::Grown, 10, 70},
        {Change::OtherChannelByRename, 10, 0},
    };
    int index = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.change));
        run(c, index++);
    }
}

// A file replaced after the channel left it (a new file under its name) and
// opened again by a seek back: it is not the recording the channel opened
// there before, and is told so instead of played.
TEST_F(OwnRecording, AFileReplacedWhileClosedIsToldWhenASeekOpensItAgain)
{
    const QString folder = dir.filePath(QStringLiteral("reopen"));
    const QString spare = dir.filePath(QStringLiteral("reopen-spare"));
    QDir().mkpath(folder);
    QDir().mkpath(spare);
    recgen::Manifest m;
    const QString first = folder + "/" + backupName(0, QTime(12, 0, 0));
    ASSERT_TRUE(writeBackupFile(first, smallSpec(0, 10, 2000), m));
    ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(0, QTime(12, 0, 2)), smallSpec(0, 10, 2000, QTime(12, 0, 2)), m));
    ASSERT_TRUE(writeBackupFile(spare + "/" + backupName(1, QTime(12, 0, 0)), smallSpec(1, 10, 2000), m));
    std::set<UnitKey> mine = ownUnits(m, 0);
    for (const UnitKey &k : ownUnits(m, 1))
        mine.insert(k);
    const QByteArray other = bytesOf(spare + "/" + backupName(1, QTime(12, 0, 0)));

    Recorder rec;
    std::atomic<bool> replaced{false};
    rec.beforeVideo = [&](const READVSTREAM &p) {
        if (p.time == 120002 && !replaced.load()) {
            EXPECT_TRUE(replaceByRename(first, other));
            replaced = true;
        }
    };
    SourcePtr source = makeSource();
    ASSERT_TRUE(source);
    const MEDIASOURCEINFO info = rec.info(folder, 0x1);
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(waitFor([&] { return replaced.load(); }));
    source->seekTo(2024, 1, 31, 12, 0, 0);
    ASSERT_TRUE(waitFor([&] { return source->allChannelsFinished(); }));
    ASSERT_TRUE(waitIdle(*source, rec));
    source->close();
    for (const Unit &u : rec.units())
        EXPECT_EQ(mine.count(keyOf(u)), 1u) << "a unit not of channel 0's recording: " << u;
    const auto told = rec.statuses(SOURCE_STATUS_FILE_CHANGED);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.endsWith(backupName(0, QTime(12, 0, 0)).toUtf8()));
    EXPECT_TRUE(rec.statuses(SOURCE_STATUS_FILE_CUT_SHORT).empty());
}

// A case from its seed: what changes, when, and the recording's make.
Case caseFromSeed(unsigned caseSeed)
{
    std::mt19937 r(caseSeed);
    Case c;
    c.change = Change(r() % 5);
    const int rates[] = {10, 12, 25, 30};
    c.fps = rates[r() % 4];
    c.gop = c.fps / int(1 + r() % 2);
    c.durationMs = 2000 + int(r() % 3) * 1000;
    c.width = (r() % 2) ? 640 : 320;
    const int units = c.fps * c.durationMs / 1000;
    c.atUnit = 1 + int(r() % unsigned(units / 2));
    c.cutPercent = 40 + int(r() % 55);
    // Grown: it grows well before the reader could come to its end.
    if (c.change == Change::Grown)
        c.atUnit = 1 + c.atUnit % qMax(1, units * c.cutPercent / 100 / 4);
    // From a bit of its own: the draws above stay those of the seed.
    c.recorder = (caseSeed >> 16) & 1;
    return c;
}

// Seen failing: small units, read whole before another day's recording was
// written over the file, and the change was not told at its end.
TEST_F(OwnRecording, SeedReplacedAfterItWasReadWholeIsToldAtItsEnd)
{
    Case c = caseFromSeed(710250895u);
    ASSERT_EQ(int(c.change), int(Change::OtherDay));
    // As it was seen: a backup folder; and in a recorder's.
    for (const bool recorder : {false, true}) {
        SCOPED_TRACE(recorder ? "recorder layout" : "backup layout");
        c.recorder = recorder;
        run(c, recorder ? 501 : 500);
    }
}

// Random changes at random times from a seed: OWN_SEED and OWN_COUNT
// choose others.
TEST_F(OwnRecording, RandomChangesWhilePlayingNeverShowAnotherRecordingAndAreTold)
{
    const char *seedText = std::getenv("OWN_SEED");
    const char *countText = std::getenv("OWN_COUNT");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 6802u;
    const int count = countText ? std::atoi(countText) : 24;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        const unsigned caseSeed = unsigned(rng());
        const Case c = caseFromSeed(caseSeed);
        SCOPED_TRACE(testing::Message() << "case seed " << caseSeed << " (" << nameOf(c.change) << ", at unit "
                                        << c.atUnit << ", " << c.fps << " fps, " << (c.recorder ? "recorder" : "backup")
                                        << " layout)");
        run(c, 1000 + i);
        if (HasFailure())
            break;
    }
}

} // namespace own_recording_test
