// Control, flow control, channel removal, stop and close from several
// threads at once, during the folder scan and during playback. Run it under
// ThreadSanitizer and AddressSanitizer too: it asserts that nothing hangs,
// and leaves races and leaks to the sanitizers.

#include "MediaSourceTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

namespace media_source_stress_test {
using namespace mstest;

TEST(MediaSourceStress, ControlFromManyThreadsDuringScanAndPlayback)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::Manifest m;
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < 3; ++k) {
            const QTime start = QTime(12, 0, 0).addSecs(k);
            ASSERT_TRUE(writeBackupFile(dir.filePath(backupName(ch, start)), smallSpec(ch, 25, 1000, start), m));
        }

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> delivered{0};
        std::atomic<int> finishedOpen{0};
        std::atomic<bool> done{false};
        IMediaSource *source = nullptr;
        ASSERT_TRUE(createMediaSource(&source, 0, MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE));

        MEDIASOURCEINFO info;
        info.path = dir.path();
        info.channelMask = 0xF;
        // Holds a channel now and then from inside the delivery, as a full
        // decode queue does.
        info.videoFrameCallback = [&, source](READVSTREAM *p) {
            if (++delivered % 7 == 0)
                source->setChannelReady(p->channel, false);
        };
        info.statusCallback = [&](quint64, quint64, int code, const char *, int, quint64) {
            if (code == SOURCE_STATUS_OPEN_FINISHED)
                ++finishedOpen;
        };
        info.notifyCallback = [&, source](quint32, quint32 channel, int) {
            source->setChannelReady(int(channel), channel % 2 == 0);
        };
        ASSERT_TRUE(source->open(&info));

        std::vector<std::thread> threads;
        threads.emplace_back([&, source, round] {   // the GUI thread's control calls
            std::mt19937 rng(round);
            while (!done) {
                const int second = int(rng() % 4);
                switch (rng() % 9) {
                case 0: source->seekTo(2024, 1, 31, 12, 0, second); break;
                case 1: source->setSpeed(int(rng() % 15), 0, 2024, 1, 31, 12, 0, second, false); break;
                case 2: source->pause(); break;
                case 3: source->resume(); break;
                case 4: source->playReverse(0, 2024, 1, 31, 12, 0, second); break;
                case 5: source->playForward(0, 2024, 1, 31, 12, 0, second); break;
                case 6: source->gotoFileStart(); break;
                case 7: source->gotoFileEnd(); break;
                default: {
                    int d = 0, t = 0;
                    source->getStartTime(&d, &t);
                    source->getEndTime(&d, &t);
                    source->getDirection(&d);
                    source->getSpeedIndex(&t);
                    source->allChannelsFinished();
                }
                }
                std::this_thread::yield();
            }
        });
        threads.emplace_back([&, source] {   // decode threads releasing their channels
            int ch = 0;
            while (!done) {
                source->setChannelReady(ch, true);
                source->isChannelReady(ch);
                source->isChannelFinished(ch);
                ch = (ch + 1) % 4;
                std::this_thread::yield();
            }
        });
        threads.emplace_back([&, source, round] {   // tiles closing channels
            std::mt19937 rng(round + 100);
            for (int i = 0; i < 3 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 5));
                source->removeChannels(quint64(1) << (rng() % 4));
            }
        });

        // Stop during the scan, right after it, or during playback.
        switch (round % 3) {
        case 0: break;
        case 1: EXPECT_TRUE(waitFor([&] { return finishedOpen > 0; })); break;
        default: waitFor([&] { return delivered > 20; }, std::chrono::seconds(2)); break;
        }
        source->stop();
        if (round % 2)
            source->close();   // close while the control calls still come
        done = true;
        for (std::thread &t : threads)
            t.join();
        source->close();
        EXPECT_LE(finishedOpen.load(), 1);
        const int after = delivered;
        destroySite(&source);
        EXPECT_EQ(delivered.load(), after);
    }
}

} // namespace media_source_stress_test
