// The unit read path: heads parsed in the file's small buffer, payloads read
// straight into the packet, the clock looked up once per day. Packets must
// equal what the generator wrote, for units far larger than the buffer,
// for heads with every optional part, across midnight and the year's end,
// reading on and hopping. Repositioning many readers at once must fire
// their callbacks on the caller's thread, in reader order.

#include "MediaSourceTestSupport.h"
#include "RecGen.h"
#include "SSFChannelReader.h"
#include "SSFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace unit_read_path_test {
namespace {

std::vector<const recgen::UnitInfo *> videoOf(const recgen::Manifest &m, bool keysOnly)
{
    std::vector<const recgen::UnitInfo *> out;
    for (const recgen::UnitInfo &u : m.units)
        if (u.video && (!keysOnly || u.key))
            out.push_back(&u);
    return out;
}

// Every packet the reader gives until it runs out of its file.
std::vector<READVSTREAM> drain(SSFChannelReader &reader)
{
    std::vector<READVSTREAM> out;
    for (int guard = 0; guard < 100000; ++guard) {
        if (READVSTREAM *p = reader.currentVideo())
            out.push_back(*p);
        if (reader.isFinished())
            break;
        reader.readNextUnit();
    }
    return out;
}

struct Case {
    const char *name;
    std::function<void(recgen::FileSpec &)> shape;
};

} // namespace

TEST(UnitReadPath, PacketsEqualTheWrittenUnitsReadingOnAndHopping)
{
    av_log_set_level(AV_LOG_ERROR);
    const Case cases[] = {
        {"units larger than the buffer",
         [](recgen::FileSpec &s) {
             s.video.width = 1280;
             s.video.height = 720;
             s.video.quality = 8;
             s.video.gop = 10;
             s.durationMs = 1000;
         }},
        {"heads with extension and block",
         [](recgen::FileSpec &s) {
             s.unitExtension = true;
             s.unitBlock = true;
         }},
        {"across midnight and the year's end",
         [](recgen::FileSpec &s) {
             s.startDate = QDate(2023, 12, 31);
             s.startTime = QTime(23, 59, 58);
             s.durationMs = 4000;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        recgen::FileSpec spec;
        spec.video.width = 160;
        spec.video.height = 120;
        spec.video.fps = 25;
        spec.video.gop = 25;
        spec.durationMs = 2000;
        spec.audio.codec = recgen::AudioCodec::MuLaw;
        c.shape(spec);
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        QString error;
        ASSERT_TRUE(recgen::writeRecording(path, spec, m, &error)) << error.toStdString();
        QFile ttx(path.left(path.size() - 4) + ".ttx");
        const QByteArray table = recgen::timeTableBytes(m.files.last(), spec);
        ASSERT_TRUE(ttx.open(QIODevice::WriteOnly) && ttx.write(table) == table.size());
        ttx.close();

        bool large = false;
        for (const recgen::UnitInfo &u : m.units)
            large = large || u.payload.size() > SSFile::BUFFER_SIZE;
        if (QByteArray(c.name).startsWith("units larger")) {
            ASSERT_TRUE(large) << "the generator made no unit larger than the buffer";
        }

        for (bool hop : {false, true}) {
            SCOPED_TRACE(hop ? "hopping" : "reading on");
            MEDIASOURCEINFO info;
            SSFChannelReader reader(0, info);
            reader.addRecordingFile(path);
            reader.sortFiles();
            if (hop) {
                reader.setSpeed(SPEED_INDEX_NORMAL + 2, 0, 2000, 1, 1, 0, 0, 0);
            } else {
                reader.selectFirstFile();
                reader.openCurrentFile();
                reader.readNextUnit();
            }
            const std::vector<READVSTREAM> got = drain(reader);
            const auto want = videoOf(m, hop);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                const std::string where = "unit " + std::to_string(i);
                EXPECT_EQ(got[i].data, want[i]->payload) << where;
                EXPECT_EQ(got[i].length, uint32_t(want[i]->payload.size())) << where;
                EXPECT_EQ(got[i].date, want[i]->date) << where;
                EXPECT_EQ(got[i].time, want[i]->time) << where;
                EXPECT_EQ(got[i].millisecond, want[i]->millisecond) << where;
                EXPECT_EQ(got[i].unitTime, int(want[i]->unitTimeMs)) << where;
                EXPECT_EQ(got[i].isKeyFrame != 0, want[i]->key) << where;
                EXPECT_EQ(got[i].cameraName, spec.cameraName) << where;
            }
        }
    }
}

TEST(UnitReadPath, RepositioningManyReadersCallsBackOnTheCallersThreadInReaderOrder)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    const QString folder = dir.filePath("rec");
    recgen::FolderSpec spec;
    spec.channels = 12;
    spec.filesPerChannel = 2;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    spec.base.durationMs = 2000;
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(folder, spec, m));

    mstest::Recorder rec;
    MEDIASOURCEINFO info = rec.info(folder, (quint64(1) << 12) - 1);
    std::mutex mutex;
    std::thread::id caller;
    bool seeking = false;
    std::vector<std::pair<std::thread::id, QByteArray>> during;
    // Only the seek reports these; the loop may deliver and close other
    // files the moment the seek lets go of the source, before seekTo has
    // returned to this thread.
    QStringList missing;
    const SourceStatusCallback record = info.statusCallback;
    info.statusCallback = [&](quint64 id, quint64 mask, int code, const char *text, int kind, quint64 owner) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (seeking && code == SOURCE_STATUS_FILE_FINISHED && missing.contains(QString::fromUtf8(text)))
                during.emplace_back(std::this_thread::get_id(), QByteArray(text));
        }
        record(id, mask, code, text, kind, owner);
    };
    mstest::SourcePtr source = mstest::makeSource();
    ASSERT_TRUE(source->open(&info));
    ASSERT_TRUE(mstest::waitFor([&] { return source->isPlaybackStarted(); }, std::chrono::seconds(30)));
    source->pause();

    // The first file of every channel is damaged (its header cut): the seek
    // into it must report each one and move on to the channel's second file.
    // (A file that is missing is waited for instead.)
    for (int channel = 0; channel < 12; ++channel) {
        for (const recgen::FileInfo &f : m.files)
            if (f.channel == channel) {
                missing << f.path;
                break;
            }
    }
    for (const QString &p : missing)
        ASSERT_TRUE(QFile(p).resize(60));
    {
        std::lock_guard<std::mutex> lock(mutex);
        caller = std::this_thread::get_id();
        seeking = true;
    }
    source->seekTo(2024, 1, 31, 12, 0, 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        seeking = false;
        ASSERT_EQ(int(during.size()), missing.size());
        for (int i = 0; i < missing.size(); ++i) {
            EXPECT_EQ(during[size_t(i)].first, caller) << i;
            EXPECT_EQ(during[size_t(i)].second, missing[i].toUtf8()) << i;
        }
    }
    const std::vector<mstest::Note> notes = rec.notes();
    ASSERT_GE(notes.size(), 12u);
    for (size_t i = notes.size() - 12; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].channel, quint32(i - (notes.size() - 12)));
    // Every channel plays on from its second file.
    source->resume();
    EXPECT_TRUE(mstest::waitFor(
        [&] {
            quint64 seen = 0;
            for (const mstest::Unit &u : rec.units())
                if (u.time >= 120002)
                    seen |= quint64(1) << u.channel;
            return seen == (quint64(1) << 12) - 1;
        },
        std::chrono::seconds(30)));
}

} // namespace unit_read_path_test
