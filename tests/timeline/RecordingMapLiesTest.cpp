// A day folder's recording map (.rdx) that is not its recordings': moved,
// cut, extended, another day's, or counting too few channels. The path
// loader draws the channel where its recordings' data are, whatever the
// map says; the map is made again in the background with the lie kept as
// .bad and the day named once; a map that cannot be written is only
// replaced in memory, and a true one is left alone.

#include "DateHelpers.h"
#include "PathSources.h"
#include "RecGen.h"
#include "TableMender.h"
#include "TimelineTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace recording_map_lies_test {

using namespace timeline;
using namespace timelinetest;

namespace {

constexpr int MAPS_AT = 8 + 16 * 240;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Channel c's minutes moved by `minutes` (later when positive).
QByteArray moved(QByteArray rdx, int c, int minutes)
{
    const QByteArray map = rdx.mid(MAPS_AT + 1440 * c, 1440);
    for (int m = 0; m < 1440; ++m)
        rdx[MAPS_AT + 1440 * c + m] = map[((m - minutes) % 1440 + 1440) % 1440];
    return rdx;
}

int firstMarked(const QByteArray &rdx, int c)
{
    for (int m = 0; m < 1440; ++m)
        if (rdx[MAPS_AT + 1440 * c + m])
            return m;
    return -1;
}

int lastMarked(const QByteArray &rdx, int c)
{
    for (int m = 1439; m >= 0; --m)
        if (rdx[MAPS_AT + 1440 * c + m])
            return m;
    return -1;
}

// Two channels of 130 s from 10:00:00 (three minutes each) in a recorder
// day folder.
struct Day {
    QTemporaryDir dir;
    QString root;
    QString rdxPath;
    recgen::Manifest manifest;
};

std::unique_ptr<Day> makeDay(const QDate &date, const QTime &start, recgen::Layout layout = recgen::Layout::Recorder)
{
    auto day = std::make_unique<Day>();
    recgen::FolderSpec spec;
    spec.layout = layout;
    spec.channels = 2;
    spec.base.video.width = 64;
    spec.base.video.height = 48;
    spec.base.video.fps = 5;
    spec.base.video.gop = 10;
    spec.base.durationMs = 130000;
    spec.base.startDate = date;
    spec.base.startTime = start;
    day->root = day->dir.path() + QStringLiteral("/rec");
    QString error;
    if (!recgen::writeFolder(day->root, spec, day->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    day->rdxPath = QStringLiteral("%1/%2/%2.rdx").arg(day->root).arg(date.toString(QStringLiteral("yyyyMMdd")));
    return day;
}

// The channel's (last) recording of the day; null when it has none.
const recgen::FileInfo *recordingOf(const Day &day, int channel)
{
    const recgen::FileInfo *file = nullptr;
    for (const recgen::FileInfo &f : day.manifest.files)
        if (f.channel == channel)
            file = &f;
    return file;
}

class RecordingMapLies : public ::testing::Test
{
protected:
    RecordingMapLies() : view(&loader) { loader.setView(&view); }

    void SetUp() override
    {
        m_connection = QObject::connect(&TableMender::instance(), &TableMender::tableRemade,
                                        [this](const QString &named, const QString &keptAs) {
                                            QMutexLocker lock(&m_mutex);
                                            m_named << named + QStringLiteral(": ") + keptAs;
                                        });
        m_forSession = QObject::connect(&TableMender::instance(), &TableMender::tableCorrectedForSession,
                                        [this](const QString &named, const QString &sideFile) {
                                            QMutexLocker lock(&m_mutex);
                                            m_corrected << named + QStringLiteral(": ") + sideFile;
                                        });
    }
    void TearDown() override
    {
        TableMender::instance().waitIdle(120000);
        QObject::disconnect(m_connection);
        QObject::disconnect(m_forSession);
        TableMender::instance().setWritableCheck([](const QString &path) {
            const QFileInfo info(path);
            return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
        });
    }

    // Lies that cannot be written, named as corrected for this session.
    QStringList corrected()
    {
        QMutexLocker lock(&m_mutex);
        const QStringList out = m_corrected;
        m_corrected.clear();
        return out;
    }

    QStringList named()
    {
        QMutexLocker lock(&m_mutex);
        const QStringList out = m_named;
        m_named.clear();
        return out;
    }

    QVector<QPair<QDateTime, QDateTime>> runs() const
    {
        QVector<QPair<QDateTime, QDateTime>> out;
        for (const TIMETABLE_RECORD &r : view.selected)
            out.append({r.start, r.end});
        std::sort(out.begin(), out.end());
        return out;
    }

    // The channel's bar as its recording's data have it.
    QVector<QPair<QDateTime, QDateTime>> dataRuns(const Day &day, int channel)
    {
        QVector<QPair<QDateTime, QDateTime>> out;
        for (const recgen::FileInfo &f : day.manifest.files) {
            if (f.channel != channel)
                continue;
            DataSpan span;
            EXPECT_EQ(readRecordingData(f.path, span), SourceStatus::Ok);
            out.append({span.start, span.end});
        }
        return out;
    }

    TimelineLoader loader;
    FakeView view;
    QMetaObject::Connection m_connection, m_forSession;
    QMutex m_mutex;
    QStringList m_named, m_corrected;
};

using Runs = QVector<QPair<QDateTime, QDateTime>>;

} // namespace

TEST_F(RecordingMapLies, TheChannelIsDrawnWhereItsDataAreAndTheMapIsMadeAgainOnce)
{
    const std::unique_ptr<Day> other = makeDay(QDate(2024, 2, 1), QTime(15, 30, 0));
    ASSERT_TRUE(other);
    const QByteArray othersMap = readAll(other->rdxPath);
    struct Lie {
        const char *name;
        std::function<QByteArray(const QByteArray &)> apply;
    };
    const Lie lies[] = {
        {"every channel moved from 10:00 to 10:05",
         [](const QByteArray &t) { return moved(moved(t, 0, 5), 1, 5); }},
        {"channel 2 cut to its first minute",
         [](QByteArray t) {
             for (int m = firstMarked(t, 1) + 1; m < 1440; ++m)
                 t[MAPS_AT + 1440 + m] = 0;
             return t;
         }},
        {"channel 1 extended by ten minutes",
         [](QByteArray t) {
             const int last = lastMarked(t, 0);
             for (int m = last + 1; m <= last + 10; ++m)
                 t[MAPS_AT + m] = 1;
             return t;
         }},
        {"another day's", [&](const QByteArray &) { return othersMap; }},
        {"counting one channel",
         [](QByteArray t) {
             t[4] = char(1680 & 0xFF);
             t[5] = char(1680 >> 8);
             return t;
         }},
    };
    for (const Lie &lie : lies) {
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(std::string(lie.name) + ", channel " + std::to_string(channel + 1));
            const std::unique_ptr<Day> day = makeDay(QDate(2024, 1, 31), QTime(10, 0, 0));
            ASSERT_TRUE(day);
            const QByteArray truth = readAll(day->rdxPath);
            ASSERT_EQ(truth.size(), 8 + 3840 + 23040);
            const QByteArray lying = lie.apply(truth);
            ASSERT_NE(lying, truth);
            writeAll(day->rdxPath, lying);
            named();

            const recgen::FileInfo *file = recordingOf(*day, channel);
            ASSERT_TRUE(file);
            loader.loadRecordPath(file->path, channel);
            EXPECT_EQ(runs(), dataRuns(*day, channel));
            ASSERT_TRUE(TableMender::instance().waitIdle(120000));
            EXPECT_EQ(readAll(day->rdxPath), truth);
            EXPECT_EQ(readAll(day->rdxPath + QStringLiteral(".bad")), lying);
            EXPECT_EQ(named(), QStringList{QStringLiteral("20240131: 20240131.rdx.bad")});

            // Read again (as every load does): true now, named by nobody.
            loader.loadRecordPath(file->path, channel);
            loader.loadRecordPath(file->path, 1 - channel);
            EXPECT_EQ(runs(), dataRuns(*day, 1 - channel));
            ASSERT_TRUE(TableMender::instance().waitIdle(120000));
            EXPECT_TRUE(named().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad1")));
        }
    }
}

// Where the map cannot be written, the bars still follow the data, the
// file stays as it is and the day is named once as corrected for this
// session; a true map is neither rewritten nor named. Seen failing: the
// lie that could not be written was not named.
TEST_F(RecordingMapLies, AMapThatCannotBeWrittenIsReplacedInMemoryAndATrueOneIsLeftAlone)
{
    const std::unique_ptr<Day> day = makeDay(QDate(2024, 1, 31), QTime(10, 0, 0));
    ASSERT_TRUE(day);
    const QString recording = day->manifest.files[0].path;
    const int channel = day->manifest.files[0].channel;
    const QMap<QString, QByteArray> before = snapshotFiles(day->root);
    loader.loadRecordPath(recording, channel);
    EXPECT_EQ(runs(), dataRuns(*day, channel));
    ASSERT_TRUE(TableMender::instance().waitIdle(120000));
    EXPECT_EQ(snapshotFiles(day->root), before);
    EXPECT_TRUE(named().isEmpty());

    const QByteArray lying = moved(moved(readAll(day->rdxPath), 0, 5), 1, 5);
    writeAll(day->rdxPath, lying);
    TableMender::instance().setWritableCheck([](const QString &) { return false; });
    loader.loadRecordPath(recording, 1 - channel);
    EXPECT_EQ(runs(), dataRuns(*day, 1 - channel));
    ASSERT_TRUE(TableMender::instance().waitIdle(120000));
    EXPECT_EQ(readAll(day->rdxPath), lying);
    EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad")));
    EXPECT_TRUE(named().isEmpty());
    const QStringList once = corrected();
    ASSERT_EQ(once.size(), 1);
    EXPECT_TRUE(once[0].endsWith(QStringLiteral(": 20240131.rdx"))) << once[0].toStdString();
    // Loaded again: the correction stands and the day is not named again.
    loader.loadRecordPath(recording, channel);
    EXPECT_EQ(runs(), dataRuns(*day, channel));
    ASSERT_TRUE(TableMender::instance().waitIdle(120000));
    EXPECT_TRUE(corrected().isEmpty());
    EXPECT_EQ(readAll(day->rdxPath), lying);
}

// The folder's time tables and a recording's index are held against their
// recordings as well: one that lies is drawn as its recording's data, and
// made again and named once.
TEST_F(RecordingMapLies, ATimeTableOrIndexThatLiesGivesWayToItsRecordingsData)
{
    const auto putI32 = [](QByteArray &t, int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            t[at + i] = char((quint32(v) >> (8 * i)) & 0xFF);
    };
    struct Lie {
        const char *name;
        recgen::Layout layout;
        std::function<QByteArray(QByteArray)> apply;
    };
    const Lie lies[] = {
        {"time table: another day's", recgen::Layout::Backup,
         [&](QByteArray t) {
             putI32(t, 1, 20240305);
             return t;
         }},
        {"time table: the other channel's", recgen::Layout::Backup,
         [](QByteArray t) {
             t[5] = char(1 - t[5]);
             return t;
         }},
        {"time table: a count 5 above its entries", recgen::Layout::Backup,
         [&](QByteArray t) {
             const int at = 1498 + quint8(t[6]);
             putI32(t, at, qint32(quint8(t[at]) | quint8(t[at + 1]) << 8) + 5);
             return t;
         }},
        {"index file: another day's", recgen::Layout::Recorder,
         [&](QByteArray t) {
             t[30] = char(quint8(t[30]) + 1);
             return t;
         }},
        {"index file: a count 5 above its entries", recgen::Layout::Recorder,
         [](QByteArray t) {
             t[8] = char(quint8(t[8]) + 5);
             return t;
         }},
    };
    for (const Lie &lie : lies) {
        SCOPED_TRACE(lie.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.layout = lie.layout;
        spec.channels = 2;
        spec.writeRdx = false;
        spec.base.video.width = 64;
        spec.base.video.height = 48;
        spec.base.video.fps = 5;
        spec.base.video.gop = 5;
        spec.base.durationMs = 70000;
        spec.base.startDate = QDate(2024, 1, 31);
        spec.base.startTime = QTime(10, 0, 0);
        Day day;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.path(), spec, day.manifest, &error)) << error.toStdString();
        const recgen::FileInfo &file = day.manifest.files[0];
        const bool backup = lie.layout == recgen::Layout::Backup;
        const QString side = backup ? file.ttxPath : file.idxPath;
        const QByteArray lying = lie.apply(readAll(side));
        writeAll(side, lying);
        named();

        loader.loadRecordPath(file.path, file.channel);
        EXPECT_EQ(runs(), dataRuns(day, file.channel));
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_EQ(readAll(side + QStringLiteral(".bad")), lying);
        EXPECT_EQ(named(), QStringList{QFileInfo(file.path).fileName() + QStringLiteral(": ")
                                       + QFileInfo(side).fileName() + QStringLiteral(".bad")});
        // The other channel keeps its own bars only.
        loader.loadRecordPath(file.path, 1 - file.channel);
        if (backup) {
            EXPECT_EQ(runs(), dataRuns(day, 1 - file.channel));
        }
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_TRUE(named().isEmpty());
        loader.resetSource();
    }
}

// A recorder's recording removed (its index left behind), before the
// timeline is drawn again or while it plays: where the channel has no
// recording left that day, nothing is drawn for it, and its map, held
// against what is gone, is made again once with the old one kept as .bad
// and the day named; on storage that cannot be written it is corrected for
// this session, named once so. The other channel keeps its bars. Seen
// failing: the map's whole minutes were drawn and believed.
TEST_F(RecordingMapLies, AChannelWhoseRecordingsAreGoneIsNotDrawnAndItsMapIsMadeAgainOnce)
{
    struct Case {
        const char *name;
        recgen::Layout layout;
        int channel;
        bool whilePlaying;
        bool writable;
    };
    const Case cases[] = {
        {"removed before the timeline is drawn", recgen::Layout::Recorder, 0, false, true},
        {"removed while it plays", recgen::Layout::Recorder, 1, true, true},
        {"removed from its hour folder", recgen::Layout::RecorderHours, 1, false, true},
        {"removed while it plays, on storage that cannot be written", recgen::Layout::Recorder, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Day> day = makeDay(QDate(2024, 1, 31), QTime(10, 0, 0), c.layout);
        ASSERT_TRUE(day);
        const QByteArray truth = readAll(day->rdxPath);
        ASSERT_EQ(truth.size(), MAPS_AT + 16 * 1440);
        ASSERT_GE(firstMarked(truth, c.channel), 0);
        const recgen::FileInfo *file = recordingOf(*day, c.channel);
        ASSERT_TRUE(file);
        named();
        corrected();
        if (c.whilePlaying) {
            loader.loadRecordPath(file->path, c.channel);
            ASSERT_EQ(runs(), dataRuns(*day, c.channel));
            ASSERT_TRUE(TableMender::instance().waitIdle(120000));
            ASSERT_TRUE(named().isEmpty());
        }
        if (!c.writable)
            TableMender::instance().setWritableCheck([](const QString &) { return false; });

        ASSERT_TRUE(QFile::remove(file->path));
        ASSERT_TRUE(QFileInfo::exists(file->idxPath));
        if (c.whilePlaying)
            loader.recordingChanged(file->path, c.channel, true);
        else
            loader.loadRecordPath(file->path, c.channel);
        EXPECT_EQ(runs(), Runs());
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        QByteArray held = truth;
        held.replace(MAPS_AT + 1440 * c.channel, 1440, QByteArray(1440, '\0'));
        if (c.writable) {
            EXPECT_EQ(readAll(day->rdxPath), held);
            EXPECT_EQ(readAll(day->rdxPath + QStringLiteral(".bad")), truth);
            EXPECT_EQ(named(), QStringList{QStringLiteral("20240131: 20240131.rdx.bad")});
            EXPECT_TRUE(corrected().isEmpty());
        } else {
            EXPECT_EQ(readAll(day->rdxPath), truth);
            EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad")));
            EXPECT_TRUE(named().isEmpty());
            const QStringList once = corrected();
            ASSERT_EQ(once.size(), 1);
            EXPECT_EQ(once[0], QStringLiteral("20240131: 20240131.rdx"));
        }

        // The other channel keeps its bars; asked for again, the gone one
        // stays undrawn and nothing is named twice.
        loader.loadRecordPath(file->path, 1 - c.channel);
        EXPECT_EQ(runs(), dataRuns(*day, 1 - c.channel));
        loader.loadRecordPath(file->path, c.channel);
        EXPECT_EQ(runs(), Runs());
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_TRUE(named().isEmpty());
        EXPECT_TRUE(corrected().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad1")));
        loader.resetSource();
        TableMender::instance().setWritableCheck([](const QString &path) {
            const QFileInfo info(path);
            return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
        });
    }
}

// A recorder's recording deleted with its side files once this session had
// found it: nothing on disk says it was there, but the session knows. At
// the next listing nothing is drawn for a channel with no recording left,
// and its map is made again once with the old one kept as .bad (on storage
// that cannot be written, corrected for this session, named once so). A
// map of recordings this session never found is drawn as it is. Seen
// failing: the map's whole minutes were drawn again at the next listing.
TEST_F(RecordingMapLies, ARecordingDeletedWithItsSideFilesOnceFoundIsNotDrawnAgain)
{
    struct Case {
        const char *name;
        recgen::Layout layout;
        int channel;
        bool foundBefore;   // drawn while it played, before it was deleted
        bool writable;
    };
    const Case cases[] = {
        {"deleted while it plays", recgen::Layout::Recorder, 1, true, true},
        {"deleted from its hour folder while it plays", recgen::Layout::RecorderHours, 0, true, true},
        {"deleted while it plays, on storage that cannot be written", recgen::Layout::Recorder, 0, true, false},
        {"a map of recordings never found", recgen::Layout::Recorder, 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Day> day = makeDay(QDate(2024, 1, 31), QTime(10, 0, 0), c.layout);
        ASSERT_TRUE(day);
        const QByteArray truth = readAll(day->rdxPath);
        ASSERT_EQ(truth.size(), MAPS_AT + 16 * 1440);
        ASSERT_GE(firstMarked(truth, c.channel), 0);
        const recgen::FileInfo *file = recordingOf(*day, c.channel);
        ASSERT_TRUE(file);
        named();
        corrected();
        if (c.foundBefore) {
            loader.loadRecordPath(file->path, c.channel);
            ASSERT_EQ(runs(), dataRuns(*day, c.channel));
            ASSERT_TRUE(TableMender::instance().waitIdle(120000));
            ASSERT_TRUE(named().isEmpty());
        }
        if (!c.writable)
            TableMender::instance().setWritableCheck([](const QString &) { return false; });

        // The recording and every side file of it.
        for (const QString &path : {file->path, file->idxPath, file->ttxPath})
            if (!path.isEmpty() && QFileInfo::exists(path)) {
                ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
            }
        const QString folder = QFileInfo(file->path).absolutePath();
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            ASSERT_FALSE(name.startsWith(QFileInfo(file->path).completeBaseName(), Qt::CaseInsensitive))
                << name.toStdString();

        // The next listing.
        loader.resetSource();
        loader.loadRecordPath(file->path, c.channel);
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        if (!c.foundBefore) {
            // Drawn as the map has it, and left alone.
            EXPECT_FALSE(runs().isEmpty());
            EXPECT_EQ(readAll(day->rdxPath), truth);
            EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad")));
            EXPECT_TRUE(named().isEmpty());
            EXPECT_TRUE(corrected().isEmpty());
            loader.resetSource();
            continue;
        }
        EXPECT_EQ(runs(), Runs());
        QByteArray held = truth;
        held.replace(MAPS_AT + 1440 * c.channel, 1440, QByteArray(1440, '\0'));
        if (c.writable) {
            EXPECT_EQ(readAll(day->rdxPath), held);
            EXPECT_EQ(readAll(day->rdxPath + QStringLiteral(".bad")), truth);
            EXPECT_EQ(named(), QStringList{QStringLiteral("20240131: 20240131.rdx.bad")});
            EXPECT_TRUE(corrected().isEmpty());
        } else {
            EXPECT_EQ(readAll(day->rdxPath), truth);
            EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad")));
            EXPECT_TRUE(named().isEmpty());
            const QStringList once = corrected();
            ASSERT_EQ(once.size(), 1);
            EXPECT_EQ(once[0], QStringLiteral("20240131: 20240131.rdx"));
        }

        // The other channel keeps its bars; asked for again, the gone one
        // stays undrawn and nothing is named twice.
        loader.loadRecordPath(file->path, 1 - c.channel);
        EXPECT_EQ(runs(), dataRuns(*day, 1 - c.channel));
        loader.resetSource();
        loader.loadRecordPath(file->path, c.channel);
        EXPECT_EQ(runs(), Runs());
        ASSERT_TRUE(TableMender::instance().waitIdle(120000));
        EXPECT_TRUE(named().isEmpty());
        EXPECT_TRUE(corrected().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(day->rdxPath + QStringLiteral(".bad1")));
        loader.resetSource();
        TableMender::instance().setWritableCheck([](const QString &path) {
            const QFileInfo info(path);
            return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
        });
    }
}

} // namespace recording_map_lies_test
