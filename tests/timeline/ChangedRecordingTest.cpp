// Recordings cut short or removed while they play: where a generated
// recording's data end once cut (against what the generator wrote), and the
// runs the path loader then shows for its channel, while the side files
// still list the old end.

#include "DateHelpers.h"
#include "PathSources.h"
#include "RecGen.h"
#include "TableMender.h"
#include "TimelineTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace changed_recording_test {

using namespace timeline;
using namespace timelinetest;

namespace {

// Two channels of two 4-second recordings each, 12:00:00 and 12:02:04, so
// that every recording has a run of its own.
struct Recordings {
    QTemporaryDir dir;
    QString path;
    recgen::Manifest manifest;
};

std::shared_ptr<Recordings> makeRecordings(int ttxVersion = 1, recgen::Layout layout = recgen::Layout::Backup)
{
    auto out = std::make_shared<Recordings>();
    recgen::FolderSpec spec;
    spec.layout = layout;
    spec.channels = 2;
    spec.filesPerChannel = 2;
    spec.gapSeconds = 120;
    spec.ttxVersion = ttxVersion;
    spec.base.video.width = 64;
    spec.base.video.height = 64;
    spec.base.video.fps = 10;
    spec.base.video.gop = 25; // key frames 2.5 s apart: the last unit is seldom one
    spec.base.durationMs = 4000;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    out->path = out->dir.path() + QStringLiteral("/rec");
    QString error;
    if (!recgen::writeFolder(out->path, spec, out->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return out;
}

const recgen::FileInfo *fileOf(const recgen::Manifest &m, int channel, int index)
{
    int seen = 0;
    for (const recgen::FileInfo &f : m.files) {
        if (f.channel == channel && seen++ == index)
            return &f;
    }
    return nullptr;
}

// Where the last picture the generator wrote that lies whole in the first
// `size` bytes of the file ends: its time plus the step from the picture
// before it; invalid when none lies whole.
QDateTime lastWholeUnit(const recgen::Manifest &m, const recgen::FileInfo &file, qint64 size)
{
    QDateTime last, previous;
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = m.units[i];
        if (u.video && u.offset + u.length <= size) {
            const QDateTime at = toDateTime(u.date, u.time).addMSecs(u.millisecond);
            if (!last.isValid() || at > last) {
                previous = last;
                last = at;
            }
        }
    }
    return previous.isValid() ? last.addMSecs(previous.msecsTo(last)) : last;
}

bool cutTo(const QString &path, qint64 size)
{
    QFile f(path);
    return f.resize(size);
}

QDateTime at(int hhmmss)
{
    return recorded(20240131, hhmmss);
}

} // namespace

TEST(RecordingEnd, IsWhereTheLastWholePictureLeftInTheFileEnds)
{
    const auto rec = makeRecordings();
    ASSERT_TRUE(rec);
    const recgen::FileInfo &file = *fileOf(rec->manifest, 0, 0);
    const recgen::UnitInfo &lastKey = [&]() -> const recgen::UnitInfo & {
        const recgen::UnitInfo *key = nullptr;
        for (int i : file.unitIndexes)
            if (rec->manifest.units[i].key)
                key = &rec->manifest.units[i];
        return *key;
    }();
    struct Case {
        const char *name;
        qint64 size;
        bool removeTable;
    };
    const Case cases[] = {
        {"whole", file.size, false},
        {"80 %", file.size * 80 / 100, false},
        {"inside the last key frame", lastKey.offset + lastKey.length / 2, false},
        {"one byte short of the last key frame", lastKey.offset + lastKey.length - 1, false},
        {"just past the last key frame", lastKey.offset + lastKey.length, false},
        {"half, without a time table", file.size / 2, true},
        {"into the first unit", file.dataOffset + 5, false},
    };
    // Cut shorter and shorter: each case cuts the same file further.
    QVector<Case> ordered(std::begin(cases), std::end(cases));
    std::sort(ordered.begin(), ordered.end(), [](const Case &a, const Case &b) { return a.size > b.size; });
    for (const Case &c : ordered) {
        ASSERT_TRUE(cutTo(file.path, c.size)) << c.name;
        if (c.removeTable)
            QFile::remove(file.ttxPath);
        const QByteArray before = [&] {
            QFile f(file.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QDateTime end;
        const SourceStatus status = readRecordingEnd(file.path, end);
        const QDateTime expected = lastWholeUnit(rec->manifest, file, c.size);
        if (expected.isValid()) {
            EXPECT_EQ(status, SourceStatus::Ok) << c.name;
            EXPECT_EQ(end, expected) << c.name;
        } else {
            EXPECT_EQ(status, SourceStatus::Unreadable) << c.name;
            EXPECT_FALSE(end.isValid()) << c.name;
        }
        QFile f(file.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.name << ": the recording was changed";
    }
    ASSERT_TRUE(cutTo(file.path, 100)); // inside the header
    QDateTime end;
    EXPECT_EQ(readRecordingEnd(file.path, end), SourceStatus::Unreadable);
    ASSERT_TRUE(QFile::remove(file.path));
    EXPECT_EQ(readRecordingEnd(file.path, end), SourceStatus::Missing);
}

class ChangedRecording : public ::testing::Test
{
protected:
    ChangedRecording() : view(&loader) { loader.setView(&view); }

    void SetUp() override
    {
        rec = makeRecordings();
        ASSERT_TRUE(rec);
        for (int channel = 0; channel < 2; ++channel)
            for (int index = 0; index < 2; ++index)
                ASSERT_TRUE(fileOf(rec->manifest, channel, index));
    }

    QVector<QPair<QDateTime, QDateTime>> runs() const
    {
        QVector<QPair<QDateTime, QDateTime>> out;
        for (const TIMETABLE_RECORD &r : view.selected)
            out.append({r.start, r.end});
        std::sort(out.begin(), out.end());
        return out;
    }

    std::shared_ptr<Recordings> rec;
    TimelineLoader loader;
    FakeView view;
};

using Runs = QVector<QPair<QDateTime, QDateTime>>;

TEST_F(ChangedRecording, CutShortEndsTheRecordingsRunWhereItsDataNowEnd)
{
    const recgen::FileInfo &first = *fileOf(rec->manifest, 0, 0);
    const recgen::FileInfo &second = *fileOf(rec->manifest, 0, 1);
    // Each run begins and ends where its recording's data do, not at its
    // minutes' bounds.
    const QDateTime secondEnd = lastWholeUnit(rec->manifest, second, second.size);
    const Runs whole{{at(120000), lastWholeUnit(rec->manifest, first, first.size)}, {at(120204), secondEnd}};
    loader.loadRecordPath(first.path, 0);
    ASSERT_EQ(runs(), whole);

    const qint64 cut = first.size * 80 / 100;
    ASSERT_TRUE(cutTo(first.path, cut));
    const QDateTime end = lastWholeUnit(rec->manifest, first, cut);
    ASSERT_TRUE(end.isValid());
    ASSERT_LT(end, at(120004)); // the old end, about 12:00:03.9
    const QMap<QString, QByteArray> files = snapshotFiles(rec->path);
    QDateTime shownStart, shownEnd;
    view.range(shownStart, shownEnd);
    view.forgetCalls();

    loader.recordingChanged(first.path, 0, false);
    // The cut recording's run ends at its last whole unit; the channel's
    // other recording keeps its run.
    EXPECT_EQ(runs(), Runs({{at(120000), end}, {at(120204), secondEnd}}));
    // The scale stays where the user had it: the same range, not whole days.
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_FALSE(view.shown[0].wholeDays);
    EXPECT_EQ(view.shown[0].start, shownStart);
    EXPECT_EQ(view.shown[0].end, shownEnd);
    EXPECT_EQ(loader.recordPath(), first.path);
    EXPECT_EQ(loader.channel(), 0);
    EXPECT_EQ(snapshotFiles(rec->path), files) << "a file of the recordings was changed";

    // The other channel keeps its spans; back on the cut one, its side file
    // still lists the old end, and the run still ends at the new one.
    loader.loadRecordPath(first.path, 1);
    EXPECT_EQ(runs(), whole);
    loader.loadRecordPath(first.path, 0);
    EXPECT_EQ(runs(), Runs({{at(120000), end}, {at(120204), secondEnd}}));
}

// Cut while it played, then put back whole (or removed and put back) and
// asked for again: the end is looked at in the file again, not kept from
// the change, whichever way the source is asked for.
TEST_F(ChangedRecording, ARecordingPutBackWholeIsShownWholeAgain)
{
    const recgen::FileInfo &first = *fileOf(rec->manifest, 0, 0);
    const recgen::FileInfo &second = *fileOf(rec->manifest, 0, 1);
    const Runs whole{{at(120000), lastWholeUnit(rec->manifest, first, first.size)},
                     {at(120204), lastWholeUnit(rec->manifest, second, second.size)}};
    struct Case {
        const char *name;
        bool removed;
        std::function<void()> askAgain;
    };
    const Case cases[] = {
        {"cut, the same source asked for again", false, [&] { loader.loadRecordPath(first.path, 0); }},
        {"cut, another channel and back", false,
         [&] {
             loader.loadRecordPath(first.path, 1);
             loader.loadRecordPath(first.path, 0);
         }},
        {"removed, the same source asked for again", true, [&] { loader.loadRecordPath(first.path, 0); }},
        // As the timeline widget asks: its site forgotten first.
        {"cut, the same source asked for by the widget", false,
         [&] {
             loader.forgetSite();
             loader.loadRecordPath(first.path, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = [&] {
            QFile f(first.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ASSERT_EQ(bytes.size(), first.size);
        loader.loadRecordPath(first.path, 0);
        ASSERT_EQ(runs(), whole);
        if (c.removed)
            ASSERT_TRUE(QFile::remove(first.path));
        else
            ASSERT_TRUE(cutTo(first.path, first.size * 60 / 100));
        loader.recordingChanged(first.path, 0, c.removed);
        ASSERT_NE(runs(), whole);

        // Put back as it was.
        QFile::remove(first.path);
        QFile f(first.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        c.askAgain();
        EXPECT_EQ(runs(), whole);
    }
}

TEST_F(ChangedRecording, RemovedOrEmptiedRecordingLeavesTheTimeline)
{
    const recgen::FileInfo &first = *fileOf(rec->manifest, 0, 0);
    const recgen::FileInfo &second = *fileOf(rec->manifest, 0, 1);
    loader.loadRecordPath(first.path, 0);
    ASSERT_EQ(runs().size(), 2);

    // Removed: its side file stays and still lists it.
    ASSERT_TRUE(QFile::remove(second.path));
    ASSERT_TRUE(QFile::exists(second.ttxPath));
    loader.recordingChanged(second.path, 0, true);
    EXPECT_EQ(runs(), Runs({{at(120000), lastWholeUnit(rec->manifest, first, first.size)}}));

    // Cut into its first unit: nothing whole is left to show.
    ASSERT_TRUE(cutTo(first.path, first.dataOffset + 5));
    loader.recordingChanged(first.path, 0, false);
    EXPECT_TRUE(runs().isEmpty());
}

// The recording the timeline was opened from removed while the next one of
// its channel plays: the folder still holds that one, and its bar stays,
// whether the change is told or the source asked for again.
TEST_F(ChangedRecording, TheRecordingOpenedFromRemovedLeavesTheRestOfItsChannel)
{
    const recgen::FileInfo &first = *fileOf(rec->manifest, 0, 0);
    const recgen::FileInfo &second = *fileOf(rec->manifest, 0, 1);
    const Runs rest{{at(120204), lastWholeUnit(rec->manifest, second, second.size)}};
    loader.loadRecordPath(first.path, 0);
    ASSERT_EQ(runs().size(), 2);

    ASSERT_TRUE(QFile::remove(first.path));
    ASSERT_TRUE(QFile::exists(first.ttxPath));
    loader.recordingChanged(first.path, 0, true);
    EXPECT_EQ(runs(), rest);
    loader.loadRecordPath(first.path, 0);
    EXPECT_EQ(runs(), rest);
}

// A recording deleted with every side file while it plays: nothing on disk
// names it any more, yet its bar goes when the change is told, and the
// rest of its channel stays, whether it was the recording the timeline was
// opened from or another one of the channel.
TEST_F(ChangedRecording, ARecordingRemovedWithAllItsSideFilesLeavesTheRestOfItsChannel)
{
    struct Case {
        const char *name;
        int removed; // the channel's recording removed
        int opened;  // the one the timeline was opened from
        bool recorder;
    };
    const Case cases[] = {
        {"another recording of the channel", 1, 0, false},
        {"the recording opened from", 0, 0, false},
        {"the first, opened from the second", 0, 1, false},
        // The day's map stays and still marks it.
        {"a recorder's recording and its index", 1, 0, true},
        {"a recorder's recording opened from, and its index", 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec = makeRecordings(1, c.recorder ? recgen::Layout::Recorder : recgen::Layout::Backup);
        ASSERT_TRUE(rec);
        const recgen::FileInfo &gone = *fileOf(rec->manifest, 0, c.removed);
        const recgen::FileInfo &kept = *fileOf(rec->manifest, 0, 1 - c.removed);
        const recgen::FileInfo &opened = *fileOf(rec->manifest, 0, c.opened);
        const QDateTime keptStart = c.removed == 0 ? at(120204) : at(120000);
        const Runs rest{{keptStart, lastWholeUnit(rec->manifest, kept, kept.size)}};
        loader.resetSource();
        loader.loadRecordPath(opened.path, 0);
        ASSERT_EQ(runs().size(), 2);

        ASSERT_TRUE(QFile::remove(gone.path));
        for (const QString &side : {gone.ttxPath, gone.idxPath})
            ASSERT_TRUE(side.isEmpty() || QFile::remove(side));
        ASSERT_NE(c.recorder, gone.idxPath.isEmpty());
        const QMap<QString, QByteArray> files = snapshotFiles(rec->path);
        QDateTime shownStart, shownEnd;
        view.range(shownStart, shownEnd);
        view.forgetCalls();
        loader.recordingChanged(gone.path, 0, true);
        EXPECT_EQ(runs(), rest);
        // The user's zoom stays, and nothing left in the folder is touched.
        EXPECT_EQ(view.shown.size(), 1);
        if (!view.shown.isEmpty()) {
            EXPECT_EQ(view.shown.last().start, shownStart);
            EXPECT_EQ(view.shown.last().end, shownEnd);
        }
        // A recorder's map still marking it is made again, as at a listing.
        if (!c.recorder) {
            EXPECT_EQ(snapshotFiles(rec->path), files);
        }
        // Asked for again, as at the next load.
        loader.loadRecordPath(opened.path, 0);
        EXPECT_EQ(runs(), rest);
        EXPECT_TRUE(TableMender::instance().waitIdle(120000));
    }
}

// Told of a recording of another channel removed with its side files: the
// channel shown keeps its bars as they are.
TEST_F(ChangedRecording, AnotherChannelsRecordingRemovedWithItsSideFilesLeavesTheShownChannelAlone)
{
    const recgen::FileInfo &shown = *fileOf(rec->manifest, 0, 0);
    const recgen::FileInfo &other = *fileOf(rec->manifest, 1, 1);
    loader.loadRecordPath(shown.path, 0);
    const Runs before = runs();
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(QFile::remove(other.path));
    ASSERT_TRUE(QFile::remove(other.ttxPath));
    view.forgetCalls();
    loader.recordingChanged(other.path, 1, true);
    EXPECT_EQ(view.adds, 0);
    EXPECT_EQ(view.selectedClears, 0);
    EXPECT_EQ(runs(), before);
}

TEST_F(ChangedRecording, AnotherChannelsRecordingIsRememberedUntilItsChannelIsShown)
{
    const recgen::FileInfo &other = *fileOf(rec->manifest, 1, 1);
    loader.loadRecordPath(other.path, 0);
    const Runs shown = runs();
    ASSERT_EQ(shown.size(), 2);

    const qint64 cut = other.size * 80 / 100;
    ASSERT_TRUE(cutTo(other.path, cut));
    view.forgetCalls();
    loader.recordingChanged(other.path, 1, false);
    EXPECT_EQ(view.adds, 0);
    EXPECT_EQ(view.selectedClears, 0);
    EXPECT_TRUE(view.shown.isEmpty());
    EXPECT_EQ(runs(), shown);

    loader.loadRecordPath(other.path, 1);
    const recgen::FileInfo &otherFirst = *fileOf(rec->manifest, 1, 0);
    EXPECT_EQ(runs(), Runs({{at(120000), lastWholeUnit(rec->manifest, otherFirst, otherFirst.size)},
                            {at(120204), lastWholeUnit(rec->manifest, other, cut)}}));
}

// A recording of 30, 20 or 8 seconds within one minute: its bar ends where
// its last picture's time ends (the table lists the last group, the
// recording has the time), so that a click past the data is not on the bar
// and the last second's pictures are.
TEST(RecordingBars, TheLastMinutesBarEndsWhereTheDataEnd)
{
    for (const int seconds : {30, 20, 8}) {
        SCOPED_TRACE(seconds);
        QTemporaryDir dir;
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 1;
        spec.filesPerChannel = 1;
        spec.base.video.width = 64;
        spec.base.video.height = 64;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = seconds * 1000;
        spec.base.startDate = QDate(2024, 1, 31);
        spec.base.startTime = QTime(10, 0, 0);
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.path() + QStringLiteral("/rec"), spec, manifest, &error))
            << error.toStdString();
        const recgen::FileInfo &file = *fileOf(manifest, 0, 0);
        TimelineLoader loader;
        FakeView view(&loader);
        loader.setView(&view);
        loader.loadRecordPath(file.path, 0);
        ASSERT_EQ(view.selected.size(), 1);
        const QDateTime end = view.selected[0].end;
        EXPECT_EQ(view.selected[0].start, at(100000));
        EXPECT_EQ(end, lastWholeUnit(manifest, file, file.size));
        // Ten pictures a second: the last at seconds - 0.1, standing 0.1 s.
        EXPECT_EQ(end, at(100000).addSecs(seconds)) << end.toString(Qt::ISODateWithMs).toStdString();
    }
}


namespace {

// The time of the first video key frame the generator wrote into a file.
// One channel of `files` recordings from 10:00:00, a minute apart, 64x64 at
// 10 a second, with time tables or (viaIndex) index files only.
recgen::FolderSpec oneChannel(recgen::Layout layout, bool viaIndex, int files, int gop, int durationMs)
{
    recgen::FolderSpec spec;
    spec.layout = layout;
    spec.channels = 1;
    spec.filesPerChannel = files;
    spec.gapSeconds = 60;
    spec.ttxVersion = viaIndex ? -1 : 1;
    spec.writeIdx = viaIndex;
    spec.base.video.width = 64;
    spec.base.video.height = 64;
    spec.base.video.fps = 10;
    spec.base.video.gop = gop;
    spec.base.durationMs = durationMs;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(10, 0, 0);
    return spec;
}

QDateTime firstKeyFrame(const recgen::Manifest &m, const recgen::FileInfo &file)
{
    QDateTime first;
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = m.units[i];
        const QDateTime t = toDateTime(u.date, u.time).addMSecs(u.millisecond);
        if (u.key && (!first.isValid() || t < first))
            first = t;
    }
    return first;
}

} // namespace

// 10:00:00-10:00:45 and 10:01:45-10:02:30 (a hole of one minute that ends
// inside a minute): each bar begins at its recording's first picture and
// ends at its last, found through the time table, the index or the day
// folder's map (one map for both recordings).
TEST(RecordingBars, EveryBarBeginsAndEndsAtItsData)
{
    enum Source { TimeTable, Index, DayMap };
    for (const Source source : {TimeTable, Index, DayMap}) {
        const bool viaIndex = source == Index;
        SCOPED_TRACE(source == TimeTable ? "time table" : viaIndex ? "index" : "the day folder's map");
        QTemporaryDir dir;
        const recgen::FolderSpec spec =
            oneChannel(source == DayMap ? recgen::Layout::Recorder : recgen::Layout::Backup, viaIndex, 2, 10, 45000);
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.path() + QStringLiteral("/rec"), spec, manifest, &error))
            << error.toStdString();
        Runs expected;
        for (int k = 0; k < 2; ++k) {
            const recgen::FileInfo &file = *fileOf(manifest, 0, k);
            expected.append({firstKeyFrame(manifest, file), lastWholeUnit(manifest, file, file.size)});
        }
        ASSERT_EQ(expected[1].first, at(100145));
        for (int k = 0; k < 2; ++k) {
            TimelineLoader loader;
            FakeView view(&loader);
            loader.setView(&view);
            loader.loadRecordPath(fileOf(manifest, 0, k)->path, 0);
            Runs shown;
            for (const TIMETABLE_RECORD &r : view.selected)
                shown.append({r.start, r.end});
            // By index only the opened recording's own bar is known.
            EXPECT_EQ(shown, viaIndex ? Runs{expected[k]} : expected) << "opened " << k;
        }
    }
}

// A recording whose only key frame is overwritten, head and all, has side
// files that point at nothing: its readers leave it out, so it has no bar,
// while the recordings around it keep theirs. Seen failing: the bar ran
// over its time, from the table (or the index) as written, or from the day
// folder's map, which kept its minute whole.
TEST(RecordingBars, ARecordingWithoutAKeyFrameHasNone)
{
    enum Source { TimeTable, Index, DayMap };
    for (const Source source : {TimeTable, Index, DayMap}) {
        const bool viaIndex = source == Index;
        SCOPED_TRACE(source == TimeTable ? "time table" : viaIndex ? "index" : "the day folder's map");
        QTemporaryDir dir;
        const recgen::FolderSpec spec =
            oneChannel(source == DayMap ? recgen::Layout::Recorder : recgen::Layout::Backup, viaIndex, 3, 50, 5000);
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.path() + QStringLiteral("/rec"), spec, manifest, &error))
            << error.toStdString();
        const recgen::FileInfo &middle = *fileOf(manifest, 0, 1);
        const auto video = manifest.videoUnitsOf(middle);
        ASSERT_TRUE(!video.empty() && video[0]->key);
        ASSERT_EQ(std::count_if(video.begin(), video.end(), [](const recgen::UnitInfo *u) { return u->key; }), 1);
        ASSERT_TRUE(recgen::overwriteUnit(middle, *video[0]));
        Runs kept;
        for (const int k : {0, 2}) {
            const recgen::FileInfo &file = *fileOf(manifest, 0, k);
            kept.append({firstKeyFrame(manifest, file), lastWholeUnit(manifest, file, file.size)});
        }
        for (int k = 0; k < 3; ++k) {
            TimelineLoader loader;
            FakeView view(&loader);
            loader.setView(&view);
            loader.loadRecordPath(fileOf(manifest, 0, k)->path, 0);
            Runs shown;
            for (const TIMETABLE_RECORD &r : view.selected)
                shown.append({r.start, r.end});
            // By index only the opened recording's own bar is known.
            const Runs expected = !viaIndex ? kept : k == 1 ? Runs{} : Runs{kept[k / 2]};
            EXPECT_EQ(shown, expected) << "opened " << k;
        }
    }
}

} // namespace changed_recording_test
