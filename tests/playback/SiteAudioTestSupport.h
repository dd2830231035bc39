#pragma once
// Helpers of the site audio tests: generated recordings with sound, a
// receiver of decoded blocks that can hold the audio thread, and the
// reference decode by Python's audioop.

#include "Packets.h"
#include "RecGen.h"
#include "SiteInfo.h"
#include "SiteRecords.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace audiotest {

// One decoded block as the callback saw it, with its own PCM copy.
struct Block {
    QByteArray pcm;
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    int channel = -1;
    ISite *site = nullptr;
};

// Collects blocks. While closed, the callback waits inside the call (as a
// slow sound output does), holding the audio thread.
class Receiver
{
public:
    void bind(AudioDataCallback &slot);
    AudioDataCallback callback();

    void close();
    void open();
    // Waits until `count` blocks have entered the callback (20 s at most).
    bool waitEntered(size_t count);
    // Waits until `count` blocks have been collected (20 s at most).
    bool waitBlocks(size_t count);

    std::vector<Block> blocks();
    std::vector<Block> blocksOf(int channel);
    size_t entered();

private:
    void receive(AUDIODATA *audio);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    size_t m_entered = 0;
    std::vector<Block> m_blocks;
};

// Codec type, codec parameter and sample size the readers report for a
// recording's sound (a recording states 8 bits for G.711, 4 for DVI4).
int codecTypeOf(recgen::AudioCodec codec);
int codecParamOf(recgen::AudioCodec codec);

// The audio units of one generated recording of `durationMs`.
struct Sound {
    recgen::AudioCodec codec = recgen::AudioCodec::None;
    int channel = 0;
    int sampleRate = 8000;
    std::vector<QByteArray> payloads;    // in file order
};
Sound generateSound(const QString &dir, recgen::AudioCodec codec, int channel, int sampleRate, int toneHz,
                    int durationMs);

// A reader-like packet of one payload.
READASTREAM packetOf(const QByteArray &payload, int channel, int codecType, int codecParam, int sampleRate,
                     int audioChannels = 1);

// audioop's decode of the concatenated payloads: alaw2lin, ulaw2lin, or
// adpcm2lin per 168-byte DVI4 frame from its block header. Empty after a
// recorded failure.
QByteArray referencePcm(recgen::AudioCodec codec, const QByteArray &payloads);

QByteArray joined(const std::vector<QByteArray> &parts);
QByteArray joinedPcm(const std::vector<Block> &blocks);

} // namespace audiotest
