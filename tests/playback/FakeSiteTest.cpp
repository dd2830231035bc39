// The shared fake site: it must record what callers do and fire like the
// real site (another thread, the SITEINFO's callbacks, nothing after stop),
// or tests built on it prove nothing.

#include "FakeSite.h"

#include "MediaSourceCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace fake_site_test {

namespace {

// What the callbacks received, read by the test thread once the fake is idle.
struct Received {
    // Guards the containers below, which the callbacks fill on another thread. The callbacks take
    // it for each delivery, the tests while they compare.
    std::mutex lock;
    std::vector<std::string> order;           // "video", "audio", "status"
    // Copies of the bytes, so they stay readable after the callback has returned.
    std::vector<QByteArray> pixels;
    // Pictures and sound blocks both add to channels, while widths, heights and times get entries
    // from pictures only. An index into channels therefore matches the others only as long as no
    // sound came first.
    std::vector<int> widths, heights, channels, times;
    std::vector<std::vector<qint16>> sound;
    std::vector<int> codes;
    std::vector<std::string> texts;
    std::vector<quint64> owners, keys;
    // A set, so its size tells how many different threads made the callbacks.
    std::set<std::thread::id> threads;
    // One per callback of whatever kind. Atomic, so a test can read it without the lock while
    // callbacks may still be running.
    std::atomic<int> count{0};
};

// Builds a record whose three callbacks write into the given Received. They hold the bare pointer,
// so it must stay alive as long as a callback can still come.
SITEINFO bind(Received *received)
{
    SITEINFO info;
    info.siteKey = 77;
    info.owner = received;
    // Bits 0 and 2: the channels the picture and sound test fires on.
    info.channelMask = 0x5;
    info.videoCallback = [received](PUSHVIDEO *video, bool) {
        std::lock_guard<std::mutex> guard(received->lock);
        received->order.push_back("video");
        received->pixels.emplace_back(reinterpret_cast<const char *>(video->pixels), video->byteSize);
        received->widths.push_back(video->width);
        received->heights.push_back(video->height);
        received->channels.push_back(video->channel);
        received->times.push_back(video->time);
        received->threads.insert(std::this_thread::get_id());
        ++received->count;
    };
    info.audioCallback = [received](AUDIODATA *audio) {
        std::lock_guard<std::mutex> guard(received->lock);
        received->order.push_back("audio");
        const auto *samples = reinterpret_cast<const qint16 *>(audio->pcm);
        // length counts bytes and a sample takes two: a block of 8 bytes gives 4 samples.
        received->sound.emplace_back(samples, samples + audio->length / 2);
        received->channels.push_back(audio->channel);
        received->threads.insert(std::this_thread::get_id());
        ++received->count;
    };
    info.statusCallback = [received](quint64 key, quint64, int code, const char *text, int,
                                     quint64 owner) {
        std::lock_guard<std::mutex> guard(received->lock);
        received->order.push_back("status");
        received->codes.push_back(code);
        // A std::string cannot be built from a null pointer, so a status without text is kept as
        // an empty one.
        received->texts.push_back(text ? text : "");
        received->keys.push_back(key);
        received->owners.push_back(owner);
        received->threads.insert(std::this_thread::get_id());
        ++received->count;
    };
    return info;
}

} // namespace

TEST(FakeSite, RecordsEveryCallWithItsArguments)
{
    FakeSite site;
    site.seek(2024, 1, 31, 12, 0, 5, true);
    site.setSpeed(9, false);
    site.openChannels(0x30);
    site.setChannelDisplaySize(1, 3, 320, 240);
    site.startExport(QStringLiteral("/tmp/x.mp4"), 2, 0, 1, 25);
    site.pause();
    site.setSpeed(3, true);
    // Starts at a value the call has to overwrite, so the check below shows that getPlayMode still
    // answers as well as being recorded.
    int mode = -1;
    site.getPlayMode(&mode);

    // The calls above in order, with flags as 0 or 1. Strings and output pointers are not among
    // the arguments: startExport keeps its four numbers without the path, and getPlayMode has
    // none.
    const struct {
        const char *name;
        std::vector<qint64> args;
    } expected[] = {
        {"seek", {2024, 1, 31, 12, 0, 5, 1}},
        {"setSpeed", {9, 0}},
        {"openChannels", {0x30}},
        {"setChannelDisplaySize", {1, 3, 320, 240}},
        {"startExport", {2, 0, 1, 25}},
        {"pause", {}},
        {"setSpeed", {3, 1}},
        {"getPlayMode", {}},
    };
    const std::vector<FakeSite::Call> calls = site.calls();
    // Stops the test on a mismatch, since the loop indexes expected by the position in calls.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, expected[i].name);
        EXPECT_EQ(calls[i].args, expected[i].args);
    }
    EXPECT_EQ(mode, PLAY_MODE_FORWARD);
    EXPECT_EQ(site.callCount("setSpeed"), 2);
    // The later of the two setSpeed calls, (3, true), not the first one with 9.
    EXPECT_EQ(site.lastCall("setSpeed").args, (std::vector<qint64>{3, 1}));
    // resume was not called: asking for it gives a call with an empty name.
    EXPECT_TRUE(site.lastCall("resume").name.empty());
    site.clearCalls();
    EXPECT_TRUE(site.calls().empty());
}

TEST(FakeSite, FiresPicturesSoundAndStatusInOrderFromItsOwnThread)
{
    Received received;
    FakeSite site;
    const SITEINFO info = bind(&received);
    site.open(&info);
    EXPECT_EQ(site.getSiteInfo()->siteKey, 77u);

    // Queues seven callbacks in all: a status, three pictures of 8x4 on channel 2, two blocks of
    // four samples on channel 0, and a last status without text.
    site.emitStatus(0x5, SOURCE_STATUS_FILE_OPEN, "CH01.ssf");
    site.emitSolidPictures(2, 3, 8, 4, 0x11223344);
    site.emitSoundBlocks(0, 2, 4);
    site.emitStatus(0x5, SOURCE_STATUS_FILE_FINISHED);
    // The results are complete only once the fake is idle; comparing earlier would see part of
    // them.
    ASSERT_TRUE(site.waitIdle());

    std::lock_guard<std::mutex> guard(received.lock);
    EXPECT_EQ(received.order, (std::vector<std::string>{"status", "video", "video", "video", "audio",
                                                        "audio", "status"}));
    // Must hold before begin() is dereferenced below. One entry means that pictures, sound and
    // statuses share a thread.
    ASSERT_EQ(received.threads.size(), 1u);
    EXPECT_NE(*received.threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(*received.threads.begin(), site.emitterThread());

    EXPECT_EQ(received.codes, (std::vector<int>{SOURCE_STATUS_FILE_OPEN, SOURCE_STATUS_FILE_FINISHED}));
    EXPECT_EQ(received.texts, (std::vector<std::string>{"CH01.ssf", ""}));
    EXPECT_EQ(received.keys, (std::vector<quint64>{77, 77}));
    // The owner comes back as the number of the address that bind stored in the record.
    EXPECT_EQ(received.owners[0], quint64(reinterpret_cast<quintptr>(&received)));

    ASSERT_EQ(received.pixels.size(), 3u);
    for (const QByteArray &picture : received.pixels) {
        ASSERT_EQ(picture.size(), 8 * 4 * 4);
        // Each step is one pixel, 32 in a picture. The colour's highest byte lies first in memory,
        // so 0x11223344 reads 11 22 33 44.
        for (int i = 0; i < picture.size(); i += 4)
            ASSERT_EQ(picture.mid(i, 4), QByteArray("\x11\x22\x33\x44", 4)) << i;
    }
    EXPECT_EQ(received.widths, (std::vector<int>{8, 8, 8}));
    // Pictures are told apart by time: the first is at 120000 and each later one is one higher.
    EXPECT_EQ(received.times, (std::vector<int>{120000, 120001, 120002}));
    EXPECT_EQ(received.channels, (std::vector<int>{2, 2, 2, 0, 0}));
    // The samples count up across blocks: the first covers -128 to -125 and the second goes on at
    // -124, so a lost, repeated or swapped block would show.
    EXPECT_EQ(received.sound, (std::vector<std::vector<qint16>>{{-128, -127, -126, -125},
                                                                {-124, -123, -122, -121}}));
}

TEST(FakeSite, FiresTheDecodedPicturesOfAGeneratedRecording)
{
    for (bool hevc : {false, true}) {
        SCOPED_TRACE(hevc ? "HEVC" : "H.264");
        FakeSite site;
        QString error;
        // Loading comes before open: the pictures can be inspected with no callbacks bound, and
        // serve below as the reference for what is fired.
        ASSERT_TRUE(site.loadRecording(64, 48, 6, hevc, &error)) << error.toStdString();
        const std::vector<FakeSite::Picture> &pictures = site.recordingPictures();
        ASSERT_EQ(pictures.size(), 6u);
        for (size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pictures[i].width, 64);
            EXPECT_EQ(pictures[i].height, 48);
            // 12288 bytes. Checked with ASSERT because the comparison below reads the first byte.
            ASSERT_EQ(pictures[i].rgba.size(), 64 * 48 * 4);
            EXPECT_EQ(pictures[i].date, 20240131);
            // The generator draws a moving counter: no two pictures are alike
            // and none is one colour.
            if (i > 0) {
                EXPECT_NE(pictures[i].rgba, pictures[i - 1].rgba);
            }
            // The right side is a buffer of the same size filled with the picture's first byte.
            EXPECT_NE(pictures[i].rgba, QByteArray(pictures[i].rgba.size(), pictures[i].rgba[0]));
        }

        Received received;
        const SITEINFO info = bind(&received);
        site.open(&info);
        // Channel 4 is not in the record's mask 0x5, yet its pictures are expected: the channel
        // given here is what the callback receives.
        site.emitRecording(4);
        ASSERT_TRUE(site.waitIdle());
        std::lock_guard<std::mutex> guard(received.lock);
        // Equal counts keep the index below in range for both lists.
        ASSERT_EQ(received.pixels.size(), pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(received.pixels[i], pictures[i].rgba) << i;
        EXPECT_EQ(received.channels, std::vector<int>(pictures.size(), 4));
    }
}

TEST(FakeSite, FiresNothingBeforeOpenNorOnceStopHasReturned)
{
    Received received;
    FakeSite site;
    // No record has been opened, so there is no callback to reach; the fake must still come to
    // rest.
    site.emitSolidPictures(0, 5, 2, 2, 0xFF);
    ASSERT_TRUE(site.waitIdle());
    EXPECT_EQ(received.count.load(), 0);

    const SITEINFO info = bind(&received);
    site.open(&info);
    // Enough pictures that stop is likely to arrive while they are being fired. The test holds
    // however many got out first, from none to all 2000.
    site.emitSolidPictures(0, 2000, 64, 64, 0xFF);
    site.stop();
    // Read straight after stop: a callback still under way at that point would raise the count
    // later and fail the comparison below.
    const int atStop = received.count.load();
    // Sound asked for after stop must be dropped too, and must not keep waitIdle from returning
    // true.
    site.emitSoundBlocks(0, 3);
    ASSERT_TRUE(site.waitIdle());
    EXPECT_EQ(received.count.load(), atStop);
    EXPECT_EQ(site.callCount("stop"), 1);
}

} // namespace fake_site_test
