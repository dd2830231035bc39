// Where a generated recording's data begin and end as the timeline reads
// them from the file (its first whole video key frame, where its last whole
// picture's time ends), against what the generator wrote: both codecs, both layouts, with
// and without a table, the old unit layout, units starting inside a second.

#include "DateHelpers.h"
#include "PathSources.h"
#include "RecGen.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace recording_data_span_test {

using namespace timeline;

namespace {

QDateTime unitTime(const recgen::UnitInfo &u) { return toDateTime(u.date, u.time).addMSecs(u.millisecond); }

// First video key frame of a file as written, and where its last
// picture's time ends: that picture's time plus the step from the one
// before it (sound written after the last picture does not count).
DataSpan writtenSpan(const recgen::Manifest &m, const recgen::FileInfo &f)
{
    DataSpan span;
    QDateTime last, previous;
    for (int i : f.unitIndexes) {
        const recgen::UnitInfo &u = m.units[i];
        if (u.video && u.key && (!span.start.isValid() || unitTime(u) < span.start))
            span.start = unitTime(u);
        if (u.video && (!last.isValid() || unitTime(u) > last)) {
            previous = last;
            last = unitTime(u);
        }
    }
    span.end = previous.isValid() ? last.addMSecs(previous.msecsTo(last)) : last;
    return span;
}

struct Case {
    const char *name;
    recgen::Layout layout;
    recgen::VideoCodec codec;
    int firstUnitMs;
    int ttxVersion; // -1: none
    int version;
    recgen::AudioCodec audio;
    int gop = 7;
    int fps = 10;
};

const Case kCases[] = {
    {"backup h264", recgen::Layout::Backup, recgen::VideoCodec::H264, 0, 1, recgen::kCurrentVersion,
     recgen::AudioCodec::None},
    {"backup hevc, units 0.7 s in", recgen::Layout::Backup, recgen::VideoCodec::HEVC, 700, 1,
     recgen::kCurrentVersion, recgen::AudioCodec::None},
    {"backup, no table", recgen::Layout::Backup, recgen::VideoCodec::H264, 300, -1, recgen::kCurrentVersion,
     recgen::AudioCodec::None},
    {"backup, old unit layout, table v0", recgen::Layout::Backup, recgen::VideoCodec::H264, 450, 0,
     recgen::kOldVersion, recgen::AudioCodec::None},
    {"backup with sound", recgen::Layout::Backup, recgen::VideoCodec::H264, 120, 1, recgen::kCurrentVersion,
     recgen::AudioCodec::Dvi4},
    {"recorder hevc", recgen::Layout::Recorder, recgen::VideoCodec::HEVC, 250, 1, recgen::kCurrentVersion,
     recgen::AudioCodec::ALaw},
    {"recorder hours h264", recgen::Layout::RecorderHours, recgen::VideoCodec::H264, 900, 1,
     recgen::kCurrentVersion, recgen::AudioCodec::None},
    {"every picture a key frame", recgen::Layout::Backup, recgen::VideoCodec::H264, 40, 1, recgen::kCurrentVersion,
     recgen::AudioCodec::None, 1, 25},
    {"33/34 ms steps with sound", recgen::Layout::Backup, recgen::VideoCodec::H264, 0, 1, recgen::kCurrentVersion,
     recgen::AudioCodec::ALaw, 15, 30},
};

} // namespace

TEST(RecordingDataSpan, StartAndEndAreTheFirstKeyFrameAndTheEndOfTheLastPictureWritten)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.channels = 2;
        spec.filesPerChannel = 2;
        spec.gapSeconds = 15;
        spec.ttxVersion = c.ttxVersion;
        spec.base.video.codec = c.codec;
        spec.base.video.width = 64;
        spec.base.video.height = 64;
        spec.base.video.fps = c.fps;
        spec.base.video.gop = c.gop;
        spec.base.audio.codec = c.audio;
        spec.base.version = c.version;
        spec.base.firstUnitMs = c.firstUnitMs;
        spec.base.durationMs = 3700;
        spec.base.startDate = QDate(2024, 1, 31);
        spec.base.startTime = QTime(9, 59, 57);
        recgen::Manifest manifest;
        QString error;
        const QString root = dir.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(root, spec, manifest, &error)) << error.toStdString();

        QVector<DataSpan> written[2];
        for (const recgen::FileInfo &f : manifest.files) {
            SCOPED_TRACE(f.path.toStdString());
            const DataSpan want = writtenSpan(manifest, f);
            ASSERT_TRUE(want.start.isValid());
            written[f.channel].append(want);
            QDateTime start, end;
            EXPECT_EQ(readRecordingStart(f.path, start), SourceStatus::Ok);
            EXPECT_EQ(start, want.start) << start.toString(Qt::ISODateWithMs).toStdString() << " written "
                                         << want.start.toString(Qt::ISODateWithMs).toStdString();
            EXPECT_EQ(readRecordingEnd(f.path, end), SourceStatus::Ok);
            EXPECT_EQ(end, want.end) << end.toString(Qt::ISODateWithMs).toStdString() << " written "
                                     << want.end.toString(Qt::ISODateWithMs).toStdString();
            DataSpan both;
            EXPECT_EQ(readRecordingData(f.path, both), SourceStatus::Ok);
            EXPECT_EQ(both.start, want.start);
            EXPECT_EQ(both.end, want.end);
        }
        if (c.layout == recgen::Layout::Backup)
            continue;
        // The day folder's spans of a channel: one per recording, from every
        // hour folder when the recordings lie in them.
        RdxLocation where;
        ASSERT_TRUE(locateRdx(root + QStringLiteral("/20240131"), where));
        for (int channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            QVector<DataSpan> spans = readRdxChannelSpans(where, channel);
            const auto byStart = [](const DataSpan &a, const DataSpan &b) { return a.start < b.start; };
            std::sort(spans.begin(), spans.end(), byStart);
            std::sort(written[channel].begin(), written[channel].end(), byStart);
            ASSERT_EQ(spans.size(), written[channel].size());
            for (int i = 0; i < spans.size(); ++i) {
                EXPECT_EQ(spans[i].start, written[channel][i].start);
                EXPECT_EQ(spans[i].end, written[channel][i].end);
            }
        }
    }
}

// A recording whose data cannot be read gives no start, and a missing one
// says so, without a hang or a crash.
TEST(RecordingDataSpan, ACutOrMissingRecordingGivesNoStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FileSpec spec;
    spec.video.width = 64;
    spec.video.height = 64;
    spec.durationMs = 2000;
    recgen::Manifest manifest;
    const QString path = dir.path() + QStringLiteral("/CH01_20240131_120000.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
    const qint64 dataOffset = manifest.files.first().dataOffset;
    QDateTime start;
    EXPECT_EQ(readRecordingStart(dir.path() + QStringLiteral("/none.ssf"), start), SourceStatus::Missing);
    EXPECT_FALSE(start.isValid());
    // Cut inside the first unit: no whole key frame is left.
    ASSERT_TRUE(QFile::resize(path, dataOffset + 20));
    EXPECT_EQ(readRecordingStart(path, start), SourceStatus::Unreadable);
    EXPECT_FALSE(start.isValid());
    DataSpan both;
    EXPECT_EQ(readRecordingData(path, both), SourceStatus::Unreadable);
    EXPECT_FALSE(both.start.isValid());
    // Cut inside the header.
    ASSERT_TRUE(QFile::resize(path, 40));
    EXPECT_EQ(readRecordingStart(path, start), SourceStatus::Unreadable);
}

} // namespace recording_data_span_test
