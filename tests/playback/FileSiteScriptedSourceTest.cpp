// The file site driven by a scripted media source instead of files: what the
// source delivers on its thread, the statuses it reports, its flow control
// and its repositioning, as the site sees them.

#include "ExportTestStreams.h"
#include "FileSiteTestSupport.h"
#include "TestSupport.h"
#include "IExport.h"
#include "MediaSourceCodes.h"
#include "ScriptedMediaSource.h"
#include "SkippedData.h"
#include "VideoTestStreams.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

extern "C" {
#include <libavutil/log.h>
}

namespace file_site_scripted_source_test {
namespace {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;
namespace pt = boost::posix_time;

class ScriptedSiteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        av_log_set_level(AV_LOG_FATAL);
        streams = new videotest::TestStreams;
        ASSERT_TRUE(streams->isValid());
        intra = new std::vector<QByteArray>(streams->accessUnits("intra.h264"));
        ASSERT_EQ(intra->size(), 8u);
    }
    static void TearDownTestSuite()
    {
        delete intra;
        delete streams;
        intra = nullptr;
        streams = nullptr;
    }

    // count key frames per channel, stepMs apart from 12:00:00, the channels
    // interleaved.
    static std::vector<ScriptedMediaSource::Unit> script(int channels, int count, int stepMs)
    {
        std::vector<ScriptedMediaSource::Unit> units;
        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < channels; ++channel) {
                ScriptedMediaSource::Unit unit;
                unit.channel = channel;
                unit.time = at(120000) + pt::milliseconds(i * stepMs);
                unit.payload = (*intra)[size_t(i) % intra->size()];
                units.push_back(unit);
            }
        return units;
    }

    // Opens a site on the scripted source (kept in `source` while the site lives).
    SitePtr open(std::vector<ScriptedMediaSource::Unit> units, std::vector<ScriptedMediaSource::Status> statuses,
                 int channels, const std::function<void(SITEINFO &)> &configure = {})
    {
        auto made = std::make_shared<std::unique_ptr<ScriptedMediaSource>>(
            std::make_unique<ScriptedMediaSource>(std::move(units), std::move(statuses), channels));
        source = made->get();
        return openSite(QStringLiteral("/nowhere/rec"), maskOf(channels), rec, 0, 0,
                        withMediaSource([made] { return MediaSourcePtr(made->release()); }),
                        configure);
    }

    static bool inOrder(const std::vector<Picture> &pictures)
    {
        for (size_t i = 1; i < pictures.size(); ++i)
            if (!(pictures[i - 1].time < pictures[i].time))
                return false;
        return true;
    }

    static videotest::TestStreams *streams;
    static std::vector<QByteArray> *intra;
    Recorder rec;
    ScriptedMediaSource *source = nullptr;
};

videotest::TestStreams *ScriptedSiteTest::streams = nullptr;
std::vector<QByteArray> *ScriptedSiteTest::intra = nullptr;

TEST_F(ScriptedSiteTest, EveryDeliveredUnitBecomesOnePictureOfItsChannelAndStatusesReachTheCaller)
{
    const int perChannel = 12;
    SitePtr site = open(script(2, perChannel, 50),
                        {{SOURCE_STATUS_FILE_OPEN, "/nowhere/rec/a.ssf", 0},
                         {SOURCE_STATUS_OPEN_FINISHED, "", size_t(2 * perChannel)}},
                        2);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) == perChannel && rec.count(1) == perChannel; }))
        << rec.count(0) << " " << rec.count(1);
    ASSERT_TRUE(waitFor([&] { return source->atEnd(); }));
    EXPECT_EQ(source->delivered(), size_t(2 * perChannel));
    for (int channel : {0, 1}) {
        const auto pictures = rec.pictures(channel);
        EXPECT_TRUE(inOrder(pictures)) << describe(pictures);
        EXPECT_EQ(pictures.front().time, at(120000));
        EXPECT_EQ(pictures.front().width, 320);
    }
    EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_FILE_OPEN));
    EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_OPEN_FINISHED));
    const auto calls = source->calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "open");
    EXPECT_EQ(calls[1], "start");
}

TEST_F(ScriptedSiteTest, AFullQueueHoldsItsChannelUntilItDrainsAndNothingIsLost)
{
    // Far more than a worker queues, delivered as fast as the site takes them.
    const int count = 150;
    SitePtr site = open(script(1, count, 10), {}, 1);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) == size_t(count); })) << rec.count(0);
    const auto calls = source->calls();
    const auto held = std::find(calls.begin(), calls.end(), "setChannelReady 0 0");
    ASSERT_NE(held, calls.end());
    EXPECT_NE(std::find(held, calls.end(), "setChannelReady 0 1"), calls.end());
    const auto pictures = rec.pictures(0);
    EXPECT_TRUE(inOrder(pictures)) << describe(pictures);
}

TEST_F(ScriptedSiteTest, ASeekRepositionsTheSourceAndShowsOnlyPicturesFromTheTarget)
{
    // 8 s at 10 pictures a second: the site plays the first seconds at x1.
    SitePtr site = open(script(1, 80, 100), {}, 1);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 3; }));
    // A picture handed on while the seek runs may still be an old one; none
    // may come once it has returned.
    const int during = rec.mark();
    site->seek(2024, 1, 31, 12, 0, 6, false);
    const int after = rec.mark();
    EXPECT_TRUE(source->wasCalled("seekTo 2024-Jan-31 12:00:06"));
    ASSERT_TRUE(waitFor([&] { return rec.count(0, after) >= 5; }));
    const auto since = rec.pictures(0, during);
    const auto first = std::find_if(since.begin(), since.end(),
                                    [](const Picture &p) { return !(p.time < at(120006)); });
    ASSERT_NE(first, since.end()) << describe(since);
    EXPECT_EQ(first->time, at(120006)) << describe(since);
    const auto settled = rec.pictures(0, after);
    EXPECT_FALSE(settled.front().time < at(120006)) << describe(settled);
    EXPECT_TRUE(inOrder(settled)) << describe(settled);
}

// A seek the source applies late, as it starts, while a speed change after
// it waits its turn: what the seek delivers meanwhile is not the speed
// change's new position, and no picture shows twice or out of order. Whether
// the worker shows a unit of the late seek before the speed change moves the
// source is up to the threads: several rounds give it the chance.
TEST_F(ScriptedSiteTest, ASeekAppliedLateShowsNothingTwiceAtTheSpeedChangeAfterIt)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        SitePtr site = open(script(1, 80, 50), {}, 1);
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 3; }));
        source->deferNextSeek();
        site->seek(2024, 1, 31, 12, 0, 2, false);
        const int after = rec.mark();
        ASSERT_EQ(site->setSpeed(SPEED_INDEX_NORMAL + 1, false), 0);
        // Six pictures to look at, or all there are: a worker late at x2
        // (a sanitizer build on busy cores) drops those it is late for, and
        // may reach the data's last picture with fewer.
        const Time last = at(120003, 950);
        ASSERT_TRUE(waitFor([&] {
            const auto shown = rec.pictures(0, after);
            return shown.size() >= 6 || (!shown.empty() && shown.back().time == last);
        })) << describe(rec.pictures(0, after));
        const auto shown = rec.pictures(0, after);
        // Nothing of the place before the seek; a slow worker at x2 may
        // drop pictures it is late for, so the first may come after 02.000.
        EXPECT_GE(shown.front().time, at(120002)) << describe(shown);
        ASSERT_TRUE(inOrder(shown)) << describe(shown);
        site.reset();
        rec.clear();
    }
}

TEST_F(ScriptedSiteTest, AConversionEndsWithTheFileTheSourceReportsFinished)
{
    // The units after the report belong to the next file of the folder.
    SitePtr site = open(script(1, 20, 50), {{SOURCE_STATUS_FILE_FINISHED, "/nowhere/rec", 8}}, 1,
                        [](SITEINFO &info) { info.convertMode = 1; });
    ASSERT_TRUE(site);
    // A conversion holds its pictures until its export starts or is declined.
    EXPECT_TRUE(site->stopExport(0));
    ASSERT_TRUE(waitFor([&] { return source->atEnd() && site->isConversionDone(0); }));
    const auto pictures = rec.pictures(0);
    ASSERT_EQ(pictures.size(), 8u) << describe(pictures);
    EXPECT_EQ(pictures.back().time, at(120000) + pt::milliseconds(7 * 50));
    // The caller still hears the report.
    EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_FILE_FINISHED));
}

// A conversion whose recording ends in lost pictures (the reader went past
// damage to the file's end, or the last pictures did not decode whole): the
// AVI keeps their time, the last whole picture standing in for them, and
// the conversion counts as done only once they are written, however late
// the worker comes to it (after the reader has left the file, or slowly).
TEST_F(ScriptedSiteTest, AConversionIsDoneOnlyOnceItsLostTailIsStoodIn)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const struct {
        const char *name;
        bool lastNotWhole;      // else the reader lost 12:00:01 to 01.95
        bool readerLeavesLate;  // after the worker's queue ran dry
        bool workerSlow;        // at its end of data
    } cases[] = {
        {"the reader leaves the file first", false, false, false},
        {"the reader leaves the file after the worker ran dry", false, true, false},
        {"the worker is slow to stand the picture in", false, false, true},
        {"the last picture not whole, the reader leaving after the worker ran dry", true, true, false},
    };
    // 20 pictures a second from 12:00:00.
    const int count = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        std::vector<ScriptedMediaSource::Unit> units = script(1, count, 50);
        if (c.lastNotWhole) {
            // Three zero bytes end a NAL unit: what follows them was lost.
            QByteArray &payload = units.back().payload;
            payload.replace(payload.size() / 2, 3, QByteArray(3, '\0'));
        }
        QTemporaryDir out;
        const QString target = out.path() + "/clip.avi";
        SitePtr site = open(units, {}, 1, [&](SITEINFO &info) {
            info.convertMode = 1;
            if (!c.lastNotWhole)
                source->setLostTail(at(120001) + pt::milliseconds(950));
            source->holdFinish(c.readerLeavesLate);
            source->holdFinishChannel(c.workerSlow);
        });
        ASSERT_TRUE(site);
        site->startExport(target, 0, IExport::TYPE_AVI, 1, 0);
        ASSERT_TRUE(site->isExporting(0));
        if (c.readerLeavesLate) {
            // The worker's end of data found the reader still in the file.
            ASSERT_TRUE(waitFor([&] { return source->askedWhileFinishHeld() > 0; }));
            source->holdFinish(false);
        }
        if (c.workerSlow) {
            ASSERT_TRUE(waitFor([&] { return source->wasCalled("finishChannel 0"); }));
            // Not done while the worker has not come to it, for however long.
            const bool doneEarly = waitFor([&] { return site->isConversionDone(0); }, 4);
            EXPECT_FALSE(doneEarly);
            if (!doneEarly)
                source->holdFinishChannel(false);
        }
        ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
        // Finished as the converter does once the site says done.
        EXPECT_TRUE(site->stopExport(0));
        source->holdFinishChannel(false);
        const auto probed = exporttest::probe(target);
        EXPECT_EQ(probed.value("r_frame_rate"), "20/1");
        if (c.lastNotWhole) {
            EXPECT_EQ(rec.count(0), size_t(count - 1));
            EXPECT_EQ(probed.value("nb_read_frames").toInt(), count);
            EXPECT_EQ(rec.statusTexts(SOURCE_STATUS_DATA_SKIPPED).size(), 1u);
        } else {
            EXPECT_EQ(rec.count(0), size_t(count));
            EXPECT_EQ(probed.value("nb_read_frames").toInt(), 2 * count);
        }
        site->stop();
        site->close();
    }
}

// A tile that plays through a lost tail to the recording's end while its
// export runs: the AVI keeps the lost time, the last whole picture standing
// in up to the recording's end and no further; the MP4 holds the units it
// copied, no more; the tile names the stretch. Stopped as the window does
// once play has come to the end.
TEST_F(ScriptedSiteTest, ATileExportOverALostTailKeepsTheRecordingsTimeAndNoMore)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const struct {
        const char *name;
        int type;
        const char *file;
        int frames; // in the file: the AVI's at 20 a second to 12:00:01.95
    } cases[] = {
        {"avi", IExport::TYPE_AVI, "clip.avi", 40},
        {"mp4", IExport::TYPE_MP4, "clip.mp4", 20},
    };
    // 20 pictures a second from 12:00:00; the reader lost 12:00:01 to 01.95.
    const int count = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        QTemporaryDir out;
        const QString target = out.path() + "/" + c.file;
        SitePtr site = open(script(1, count, 50), {{SOURCE_STATUS_DATA_SKIPPED, "/nowhere/rec/CH01_a.ssf", size_t(count)}},
                            1, [&](SITEINFO &) {
                                source->setLostTail(at(120001) + pt::milliseconds(950));
                                // The export runs from the first picture.
                                source->holdDelivery(true);
                            });
        ASSERT_TRUE(site);
        site->startExport(target, 0, c.type, 0, -1);
        ASSERT_TRUE(site->isExporting(0));
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return rec.count(0) == size_t(count) && rec.hasStatus(SOURCE_STATUS_DATA_SKIPPED); }))
            << describe(rec.pictures(0));
        EXPECT_EQ(rec.picturesAfterStatus(SOURCE_STATUS_DATA_SKIPPED, 0), 0);
        EXPECT_TRUE(site->stopExport(0));
        EXPECT_EQ(site->takeExportFailure(0), EXPORT_FAILURE_NONE);
        const auto probed = exporttest::probe(target);
        EXPECT_EQ(probed.value("nb_read_frames").toInt(), c.frames);
        if (c.type == IExport::TYPE_AVI) {
            EXPECT_EQ(probed.value("r_frame_rate"), "20/1");
        }
        site->stop();
        site->close();
    }
}

} // namespace

TEST_F(ScriptedSiteTest, AnExportThatRunsIntoARecordingCutShortEndsEarlyAndSaysSo)
{
    const struct {
        int code;
        int reason;
    } cases[] = {
        {SOURCE_STATUS_FILE_CUT_SHORT, EXPORT_FAILURE_SOURCE_CUT_SHORT},
        {SOURCE_STATUS_FILE_REMOVED, EXPORT_FAILURE_SOURCE_REMOVED},
        {SOURCE_STATUS_FILE_UNREADABLE, EXPORT_FAILURE_SOURCE_UNREADABLE},
        {SOURCE_STATUS_FILE_CHANGED, EXPORT_FAILURE_SOURCE_CHANGED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const int count = 40;
        const size_t before = rec.count(0);
        std::atomic<int> told{0};
        SitePtr site = open(script(1, count, 50), {{c.code, "/nowhere/rec/CH01_a.ssf", size_t(30)}}, 1,
                            [&](SITEINFO &info) {
                                info.exportFailedCallback = [&](ISite *, int) { ++told; };
                                // The export runs before the recording ends.
                                source->holdDelivery(true);
                            });
        ASSERT_TRUE(site);
        QTemporaryDir out;
        const QString target = out.path() + "/clip.mp4";
        site->startExport(target, 0, IExport::TYPE_MP4, 0, 20);
        ASSERT_TRUE(site->isExporting(0));
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return rec.count(0) > before; }));
        ASSERT_TRUE(waitFor([&] { return told.load() > 0; })) << "the export never ended";
        EXPECT_FALSE(site->isExporting(0));
        int type = -1;
        QString path;
        EXPECT_EQ(site->takeExportFailure(0, &type, &path), c.reason);
        EXPECT_EQ(path, target);
        EXPECT_EQ(type, int(IExport::TYPE_MP4));
        // What came before the end is kept: every picture read before it,
        // however long they take to play (here 1.5 s of them). The export
        // ends on the clock's next pass after them, which may let one more
        // of what follows in.
        EXPECT_TRUE(QFileInfo(target).size() > 0);
        const auto probe = testsupport::runProcess(
            "ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_packets", "-of", "csv=p=0", target});
        EXPECT_GE(QString::fromUtf8(probe.standardOutput).trimmed().toInt(), 30) << probe.standardError.constData();
        site->stop();
        site->close();
        EXPECT_EQ(told.load(), 1);
    }
}

// A recording cut short or rewritten under a running export while a
// stretch of pictures not whole is open (a key frame refused, the pictures
// after it referring to it): the file ends inside the stretch, and the
// stretch it holds, from the last whole picture to the last picture lost
// before the end, is told before the end is, so that the export's message
// names it. Seen failing: the message named no stretch.
TEST_F(ScriptedSiteTest, AnExportEndedEarlyInsideAnOpenStretchTellsTheStretchItsFileHolds)
{
    const std::vector<QByteArray> steps = streams->accessUnits("steps.h264");
    ASSERT_EQ(steps.size(), 24u);
    // Two runs of the stream, 100 ms apart: the second key frame (1.2 s)
    // zeroed in its middle, so that it and the 11 after it are not whole
    // up to the key frame at 2.4 s.
    std::vector<ScriptedMediaSource::Unit> units;
    for (int i = 0; i < 48; ++i) {
        ScriptedMediaSource::Unit unit;
        unit.time = at(120000) + pt::milliseconds(i * 100);
        unit.key = i % 12 == 0;
        unit.payload = steps[size_t(i % 24)];
        if (i == 12) {
            ASSERT_GT(unit.payload.size(), 400);
            for (int k = unit.payload.size() / 2; k < unit.payload.size() / 2 + 200; ++k)
                unit.payload[k] = 0;
        }
        units.push_back(unit);
    }
    for (const int code : {SOURCE_STATUS_FILE_CUT_SHORT, SOURCE_STATUS_FILE_CHANGED})
    for (const IExport::Type type : {IExport::TYPE_MP4, IExport::TYPE_AVI}) {
        SCOPED_TRACE(code);
        SCOPED_TRACE(int(type));
        rec.clear();
        std::atomic<int> ended{0};
        std::atomic<bool> stretchFirst{false};
        // The recording ends under the export at 1.8 s, inside the stretch.
        SitePtr site = open(units, {{code, "/nowhere/rec/CH01_a.ssf", size_t(18)}}, 1, [&](SITEINFO &info) {
            info.exportFailedCallback = [&](ISite *, int) {
                stretchFirst = rec.hasStatus(SOURCE_STATUS_EXPORT_STRETCH);
                ++ended;
            };
            source->holdDelivery(true);
        });
        ASSERT_TRUE(site);
        QTemporaryDir out;
        const QString target = out.path() + (type == IExport::TYPE_MP4 ? "/clip.mp4" : "/clip.avi");
        site->startExport(target, 0, type, 0, 10);
        ASSERT_TRUE(site->isExporting(0));
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return ended.load() > 0; })) << "the export never ended";
        EXPECT_TRUE(stretchFirst.load()) << "the stretch was not told before the end";
        EXPECT_EQ(site->takeExportFailure(0, nullptr, nullptr),
                  code == SOURCE_STATUS_FILE_CUT_SHORT ? EXPORT_FAILURE_SOURCE_CUT_SHORT : EXPORT_FAILURE_SOURCE_CHANGED);
        const auto told = rec.statusTexts(SOURCE_STATUS_EXPORT_STRETCH);
        ASSERT_EQ(told.size(), 1u);
        SkippedData stretch;
        ASSERT_TRUE(SkippedData::parse(told[0].constData(), &stretch)) << told[0].constData();
        const QDateTime start(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC);
        // From the last whole picture (1.1 s) to the last one lost before
        // the end (at the most 1.7 s: the end came before 1.8 s).
        EXPECT_EQ(stretch.from, start.addMSecs(1100)) << SkippedData::clockText(stretch.from).toStdString();
        EXPECT_TRUE(stretch.to.isValid());
        EXPECT_GE(stretch.to, start.addMSecs(1200)) << SkippedData::clockText(stretch.to).toStdString();
        EXPECT_LE(stretch.to, start.addMSecs(1700)) << SkippedData::clockText(stretch.to).toStdString();
        site->stop();
        site->close();
        EXPECT_EQ(ended.load(), 1);
    }
}

// A file removed from its folder, or replaced by another file under its
// name, while it plays is read on to its end (the open file still holds
// it): an export running then holds every picture and is not told ended
// early, and the change is told at once, before the pictures read after it
// are shown. Seen failing: "ended early / The recording was removed." over
// an export that held every picture.
TEST_F(ScriptedSiteTest, AnExportOfAFileRemovedWhileItPlaysHoldsEveryPictureAndIsNotEndedEarly)
{
    for (const int code : {SOURCE_STATUS_FILE_REMOVED_OPEN, SOURCE_STATUS_FILE_REPLACED_OPEN})
    for (const IExport::Type type : {IExport::TYPE_MP4, IExport::TYPE_AVI}) {
        SCOPED_TRACE(code);
        SCOPED_TRACE(int(type));
        const int count = 40;
        rec.clear();
        std::atomic<int> told{0};
        SitePtr site = open(script(1, count, 50), {{code, "/nowhere/rec/CH01_a.ssf", size_t(10), 1}}, 1,
                            [&](SITEINFO &info) {
                                info.exportFailedCallback = [&](ISite *, int) { ++told; };
                                source->holdDelivery(true);
                            });
        ASSERT_TRUE(site);
        QTemporaryDir out;
        const QString target = out.path() + (type == IExport::TYPE_MP4 ? "/clip.mp4" : "/clip.avi");
        site->startExport(target, 0, type, 0, 20);
        ASSERT_TRUE(site->isExporting(0));
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return source->atEnd() && rec.count(0) >= size_t(count); }));
        ASSERT_TRUE(rec.hasStatus(code));
        EXPECT_GT(rec.picturesAfterStatus(code, 0), 0) << "told only once play reached it";
        EXPECT_TRUE(site->isExporting(0));
        EXPECT_EQ(site->takeExportFailure(0, nullptr, nullptr), 0);
        EXPECT_TRUE(site->stopExport(0));
        EXPECT_EQ(told.load(), 0) << "told ended early";
        const auto probe = testsupport::runProcess(
            "ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_packets", "-of", "csv=p=0", target});
        EXPECT_EQ(QString::fromUtf8(probe.standardOutput).trimmed().toInt(), count) << probe.standardError.constData();
        site->stop();
        site->close();
    }
}

// The reader runs ahead of play by the pictures queued for the channel: a
// notice of trouble it meets (a file cut short, removed, unreadable, and
// readable again, damaged data skipped to the end of the file, the file
// left) is told once those pictures have been shown, not before, in order,
// for one channel or the last of several.
TEST_F(ScriptedSiteTest, ATroubleNoticeIsToldWhenPlayReachesItNotWhenTheReaderMeetsIt)
{
    const struct {
        std::vector<int> codes;
        int channels;
    } cases[] = {
        {{SOURCE_STATUS_FILE_CUT_SHORT}, 1},
        {{SOURCE_STATUS_FILE_REMOVED}, 3},
        {{SOURCE_STATUS_FILE_UNREADABLE, SOURCE_STATUS_FILE_READABLE}, 1},
        {{SOURCE_STATUS_DATA_SKIPPED}, 1},
        {{SOURCE_STATUS_DATA_SKIPPED}, 2},
        // The file left: a notice of what became of it stands to its last picture.
        {{SOURCE_STATUS_FILE_FINISHED}, 1},
        {{SOURCE_STATUS_FILE_FINISHED}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes.front());
        SCOPED_TRACE(c.channels);
        const int count = 20;
        const int channel = c.channels - 1;
        std::vector<ScriptedMediaSource::Status> statuses;
        for (int code : c.codes)
            statuses.push_back({code, "/nowhere/rec/CH01_a.ssf", size_t(count * c.channels), quint64(1) << channel});
        rec.clear();
        // Delivered once the site is ready, all at once: the queue holds them.
        SitePtr site = open(script(c.channels, count, 50), statuses, c.channels,
                            [&](SITEINFO &) { source->holdDelivery(true); });
        ASSERT_TRUE(site);
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return source->atEnd(); }));
        ASSERT_TRUE(waitFor([&] { return rec.hasStatus(c.codes.back()); }));
        for (int code : c.codes) {
            SCOPED_TRACE(code);
            EXPECT_EQ(rec.picturesAfterStatus(code, channel), 0);
        }
        EXPECT_GT(rec.count(channel), 0u);
        if (c.codes.size() == 2) {
            EXPECT_EQ(rec.statusTexts(c.codes.back()).size(), 1u);
        }
        site->stop();
        site->close();
    }
}

// After a stand the reader goes on at the page's time from the key frame
// before it, its first packet naming that time: the pictures before it are
// decoded, not shown; those from it on are.
TEST_F(ScriptedSiteTest, PicturesBeforeThePagesTimeAfterAStandAreNotShown)
{
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        // 12:00:00.00-0.45, then (the stand) 12:00:00.50 on, going on at 12:00:01.
        std::vector<ScriptedMediaSource::Unit> units = script(channels, 30, 50);
        for (ScriptedMediaSource::Unit &unit : units)
            if (unit.time == at(120000) + pt::milliseconds(500))
                unit.showFrom = at(120001);
        rec.clear();
        SitePtr site = open(units, {}, channels);
        ASSERT_TRUE(site);
        ASSERT_TRUE(waitFor([&] { return source->atEnd(); }));
        for (int channel = 0; channel < channels; ++channel)
            ASSERT_TRUE(waitFor([&] {
                const auto p = rec.pictures(channel);
                return !p.empty() && p.back().time == at(120001) + pt::milliseconds(450);
            }));
        for (int channel = 0; channel < channels; ++channel) {
            const auto pictures = rec.pictures(channel);
            EXPECT_TRUE(inOrder(pictures)) << describe(pictures);
            for (const Picture &p : pictures)
                EXPECT_FALSE(!(p.time < at(120000) + pt::milliseconds(500)) && p.time < at(120001))
                    << describe(pictures);
            EXPECT_EQ(pictures.front().time, at(120000));
        }
        site->stop();
        site->close();
    }
}

// Every channel of the page stands (its storage gone, told unreadable): the
// play time goes on with the clock, as the play button still says playing.
TEST_F(ScriptedSiteTest, ThePlayTimeGoesOnWhileEveryChannelStands)
{
    for (int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        const int count = 10;
        std::vector<ScriptedMediaSource::Status> statuses;
        for (int channel = 0; channel < channels; ++channel)
            statuses.push_back({SOURCE_STATUS_FILE_UNREADABLE, "/nowhere/rec/CH01_b.ssf", size_t(count * channels),
                                quint64(1) << channel});
        rec.clear();
        SitePtr site = open(script(channels, count, 50), statuses, channels,
                            [&](SITEINFO &) { source->holdDelivery(true); });
        ASSERT_TRUE(site);
        source->holdDelivery(false);
        ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_UNREADABLE); }));
        const Time last = at(120000) + pt::milliseconds(50 * (count - 1));
        const auto playTime = [&] {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            return site->getPlayTime(&y, &mo, &d, &h, &mi, &s) ? h * 10000 + mi * 100 + s : -1;
        };
        // Two seconds past the last picture shown.
        EXPECT_TRUE(waitFor([&] { return playTime() >= 120002; })) << playTime();
        // A channel stands on what it showed: no picture from past the
        // stand (a slow machine may have dropped some of the last ones late).
        for (int channel = 0; channel < channels; ++channel) {
            const auto pictures = rec.pictures(channel);
            ASSERT_FALSE(pictures.empty());
            EXPECT_LE(pictures.back().time, last);
        }
        site->stop();
        site->close();
    }
}

// Turned to reverse play while some channels showed a later picture than
// the others, those show nothing until their next picture, far back. A step
// back pressed meanwhile goes by the picture each channel shows: their
// latest chooses, and every channel moves (the others' next lies after it),
// as the steps after it choose. By the reverse button and by the speed
// control, for two and for four channels.
TEST_F(ScriptedSiteTest, AStepBackFromReversePlayGoesByThePicturesOnScreen)
{
    const struct {
        int channels;
        bool bySpeed;
    } cases[] = {{2, false}, {4, false}, {2, true}, {4, true}};
    const Time stood = at(120003, 100);
    const Time movedTo = at(120002, 950);
    // Both under 3 s from the clock while reverse play reaches the
    // movers' picture (it follows the decoders from there): nothing shows
    // for about 2 s, the time to press the step in.
    const Time standersNext = at(120000, 700);
    const Time moversNext = at(120000, 800);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        SCOPED_TRACE(c.bySpeed);
        // Channels below `half` move on in reverse play at once, the others stand.
        const int half = c.channels / 2;
        std::vector<ScriptedMediaSource::Unit> units;
        const auto add = [&](int from, int to, const Time &time) {
            for (int channel = from; channel < to; ++channel) {
                ScriptedMediaSource::Unit unit;
                unit.channel = channel;
                unit.time = time;
                unit.payload = (*intra)[units.size() % intra->size()];
                units.push_back(unit);
            }
        };
        // Forward play: every channel at 03.000, the standers on to 03.100.
        add(0, c.channels, at(120003));
        add(half, c.channels, stood);
        const size_t reverseFrom = units.size();
        // What the readers bring in reverse: the movers' next picture, the
        // standers' picture on screen again (not shown) ...
        add(0, half, movedTo);
        add(half, c.channels, stood);
        // ... and, once the movers' picture has started the clock, the next
        // ones (the standers' first: their picture lies further back).
        const size_t nextFrom = units.size();
        add(half, c.channels, standersNext);
        add(0, half, moversNext);

        bool stepped = false;
        int phase = 0;
        SitePtr site;
        // A test thread that misses the two seconds starts again.
        for (int attempt = 0; attempt < 3 && !stepped; ++attempt) {
            site.reset();
            rec.clear();
            site = open(units, {}, c.channels, [&](SITEINFO &) { source->holdBefore(reverseFrom); });
            ASSERT_TRUE(site);
            ASSERT_TRUE(waitFor([&] {
                for (int channel = 0; channel < c.channels; ++channel)
                    if (rec.count(channel) < (channel < half ? 1u : 2u))
                        return false;
                return true;
            })) << describe(rec.pictures());
            const int turned = rec.mark();
            if (c.bySpeed)
                EXPECT_EQ(site->setSpeed(SPEED_INDEX_NORMAL - 2, false), 0);
            else
                site->playReverse();
            source->holdBefore(nextFrom);
            ASSERT_TRUE(waitFor([&] {
                for (int channel = 0; channel < half; ++channel)
                    if (rec.count(channel, turned) < 1)
                        return false;
                return true;
            })) << describe(rec.pictures());
            source->holdDelivery(false);
            // In the workers' queues: a picture not read yet cannot be chosen.
            ASSERT_TRUE(waitFor([&] { return source->delivered() == units.size(); }));
            phase = rec.mark();
            bool asPlanned = true;
            for (int channel = 0; channel < c.channels; ++channel) {
                const std::vector<Picture> shown = rec.pictures(channel, turned);
                asPlanned = asPlanned
                            && (channel < half ? shown.size() == 1 && shown[0].time == movedTo : shown.empty());
            }
            if (asPlanned) {
                site->stepBackward();
                stepped = true;
            }
        }
        ASSERT_TRUE(stepped) << describe(rec.pictures());
        ASSERT_TRUE(waitFor([&] {
            for (int channel = 0; channel < c.channels; ++channel)
                if (rec.count(channel, phase) < 1)
                    return false;
            return true;
        })) << describe(rec.pictures());
        settle(rec, 250);
        for (int channel = 0; channel < c.channels; ++channel) {
            SCOPED_TRACE(channel);
            const std::vector<Picture> shown = rec.pictures(channel, phase);
            ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(channel));
            EXPECT_EQ(shown[0].time, channel < half ? moversNext : standersNext);
        }
        int mode = -1;
        site->getPlayMode(&mode);
        EXPECT_EQ(mode, PLAY_MODE_STEP_BACKWARD);
    }
}

} // namespace file_site_scripted_source_test
