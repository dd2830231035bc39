// The file site's sound, end to end: generated recordings read by the media
// source, decoded on the site's audio thread, and handed to the audio
// callback exactly as audioop decodes the recorded bytes.

#include "FileSiteTestSupport.h"
#include "SiteAudioTestSupport.h"

#include "CSSFFileSite.h"

#include <map>

namespace file_site_audio_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;
using namespace audiotest;
using recgen::AudioCodec;

namespace {

constexpr int kAudioDurationMs = 1500;

struct AudioFolder {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
};

std::unique_ptr<AudioFolder> makeAudioFolder(AudioCodec codec, int channels, int toneHz = 440)
{
    auto folder = std::make_unique<AudioFolder>();
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = channels;
    spec.base.video.width = 32;
    spec.base.video.height = 32;
    spec.base.video.fps = kFps;
    spec.base.video.gop = kGop;
    spec.base.durationMs = kAudioDurationMs;
    spec.base.audio.codec = codec;
    spec.base.audio.sampleRate = 8000;
    spec.base.audio.toneHz = toneHz;
    folder->path = folder->dir.path() + QStringLiteral("/rec");
    QString error;
    if (!recgen::writeFolder(folder->path, spec, folder->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return folder;
}

// The recorded sound bytes of each channel, in file order.
std::map<int, std::vector<QByteArray>> soundOf(const recgen::Manifest &manifest)
{
    std::map<int, std::vector<QByteArray>> out;
    for (const recgen::UnitInfo &u : manifest.units)
        if (!u.video && u.stream == 1)
            out[u.channel].push_back(u.payload);
    return out;
}

SitePtr openWithSound(const QString &path, quint64 mask, Recorder &rec, Receiver &sound,
                      const std::function<void(ISite &)> &beforeOpen = {})
{
    return openSite(path, mask, rec, 0, 0, beforeOpen, [&](SITEINFO &info) {
        info.cameraCount = 2;
        sound.bind(info.audioCallback);
    });
}

class SiteSound : public ::testing::TestWithParam<AudioCodec>
{
};

} // namespace

TEST_P(SiteSound, EveryRecordedBlockReachesTheCallbackDecoded)
{
    const AudioCodec codec = GetParam();
    auto folder = makeAudioFolder(codec, 2);
    ASSERT_TRUE(folder);
    const auto recorded = soundOf(folder->manifest);
    ASSERT_EQ(recorded.size(), 2u);
    size_t total = 0;
    for (const auto &entry : recorded)
        total += entry.second.size();

    Recorder rec;
    Receiver sound;
    SitePtr site = openWithSound(folder->path, 3, rec, sound);
    ASSERT_TRUE(site);
    ASSERT_TRUE(sound.waitBlocks(total));
    ASSERT_TRUE(waitFor([&] { return site->allChannelsFinished(); }));

    EXPECT_EQ(sound.blocks().size(), total);
    for (const auto &entry : recorded) {
        SCOPED_TRACE(entry.first);
        const std::vector<Block> blocks = sound.blocksOf(entry.first);
        ASSERT_EQ(blocks.size(), entry.second.size());
        for (const Block &b : blocks) {
            EXPECT_EQ(b.site, site.get());
            EXPECT_EQ(b.bitsPerSample, 16);
            EXPECT_EQ(b.sampleRate, 8000);
            EXPECT_EQ(b.channels, 1);
        }
        const QByteArray reference = referencePcm(codec, joined(entry.second));
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_TRUE(joinedPcm(blocks) == reference);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, SiteSound, ::testing::Values(AudioCodec::ALaw, AudioCodec::MuLaw, AudioCodec::Dvi4),
                         [](const ::testing::TestParamInfo<AudioCodec> &info) {
                             switch (info.param) {
                             case AudioCodec::ALaw: return std::string("Alaw");
                             case AudioCodec::MuLaw: return std::string("Mulaw");
                             case AudioCodec::Dvi4: return std::string("Dvi4");
                             default: return std::string("None");
                             }
                         });

// With the sound switched off the pictures still play and no block comes.
TEST(FileSiteSound, SwitchedOffDecodesNothing)
{
    auto folder = makeAudioFolder(AudioCodec::ALaw, 1);
    ASSERT_TRUE(folder);
    Recorder rec;
    Receiver sound;
    SitePtr site = openWithSound(folder->path, 1, rec, sound, [](ISite &s) { s.setAudioEnabled(false); });
    ASSERT_TRUE(site);
    // Every picture, and so every sound unit before the last one, was read.
    ASSERT_TRUE(waitFor([&] { return rec.count(0) == size_t(kAudioDurationMs / kFrameMs); }));
    ASSERT_TRUE(waitFor([&] { return site->allChannelsFinished(); }));
    EXPECT_TRUE(sound.blocks().empty());
}

// Stop and close come back while the audio thread is held in the callback
// by a slow receiver, once that receiver lets go.
TEST(FileSiteSound, CloseWhileTheReceiverHoldsTheAudioThread)
{
    auto folder = makeAudioFolder(AudioCodec::Dvi4, 1);
    ASSERT_TRUE(folder);
    Recorder rec;
    Receiver sound;
    sound.close();
    SitePtr site = openWithSound(folder->path, 1, rec, sound);
    ASSERT_TRUE(site);
    ASSERT_TRUE(sound.waitEntered(1));
    site->stop();
    sound.open();
    site->close();
    EXPECT_LE(sound.blocks().size(), 1u);
}

// A seek empties the sound queue at once: afterwards comes the block the
// audio thread already had in hand, then only sound from the new position.
TEST(FileSiteSound, ASeekEmptiesTheQueueAndTheSoundFollowsTheNewPosition)
{
    // A 1 Hz tone: every 40 ms block of a second sounds different.
    auto folder = makeAudioFolder(AudioCodec::ALaw, 1, 1);
    ASSERT_TRUE(folder);
    int recorded = 0;
    std::vector<QByteArray> fromTarget;
    for (const recgen::UnitInfo &u : folder->manifest.units) {
        if (u.video || u.stream != 1)
            continue;
        ++recorded;
        if (u.unitTimeMs >= 1000)
            fromTarget.push_back(u.payload);
    }
    ASSERT_FALSE(fromTarget.empty());

    Recorder rec;
    Receiver sound;
    sound.close(); // the audio thread waits in the callback, sound piles up
    SitePtr site = openWithSound(folder->path, 1, rec, sound);
    ASSERT_TRUE(site);
    auto *fileSite = dynamic_cast<CSSFFileSite *>(site.get());
    ASSERT_NE(fileSite, nullptr);
    ASSERT_TRUE(sound.waitEntered(1));
    // Every block read: one in the callback, the rest queued.
    ASSERT_TRUE(waitFor([&] { return fileSite->queuedAudioPackets() == recorded - 1; }));

    site->seek(2024, 1, 31, 12, 0, 1, false);
    // Nothing from before the seek is left. The readers may already have
    // sent sound from the new position, but no more than there is of it.
    const int queued = fileSite->queuedAudioPackets();
    EXPECT_LE(queued, int(fromTarget.size()));

    sound.open();
    ASSERT_TRUE(sound.waitBlocks(1 + fromTarget.size()));
    ASSERT_TRUE(waitFor([&] { return site->allChannelsFinished(); }));
    settle(rec);

    const std::vector<Block> blocks = sound.blocksOf(0);
    ASSERT_EQ(blocks.size(), 1 + fromTarget.size());
    const QByteArray reference = referencePcm(AudioCodec::ALaw, joined(fromTarget));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_TRUE(joinedPcm(std::vector<Block>(blocks.begin() + 1, blocks.end())) == reference);
}

} // namespace file_site_audio_test
