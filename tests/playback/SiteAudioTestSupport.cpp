/*
 * Supplies both sides of an audio decode comparison. Generated recordings give up their audio
 * payloads, which are wrapped as packets for the code under test and also joined and decoded by a
 * Python script as the reference. Decoded blocks come back through a receiver whose counters, gate
 * and block list share one mutex and one condition variable. To hold the decoding thread, a test
 * closes the receiver, pushes a packet and waits until it has entered; it must open the receiver
 * again before joining that thread.
 */
#include "SiteAudioTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace audiotest {

namespace {

constexpr auto kWait = std::chrono::seconds(20);

} // namespace

void Receiver::bind(AudioDataCallback &slot)
{
    slot = callback();
}

AudioDataCallback Receiver::callback()
{
    // The lambda keeps a bare pointer, so the receiver must outlive every call made through the
    // callback.
    return [this](AUDIODATA *audio) { receive(audio); };
}

void Receiver::receive(AUDIODATA *audio)
{
    Block block;
    // This constructor copies the bytes, so the block stays valid after the callback has returned.
    block.pcm = QByteArray(reinterpret_cast<const char *>(audio->pcm), audio->length);
    block.channels = audio->channels;
    block.bitsPerSample = audio->bitsPerSample;
    block.sampleRate = audio->sampleRate;
    block.channel = audio->channel;
    block.site = audio->site;

    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted before the gate: a held block already satisfies waitEntered but is not yet in
    // blocks().
    ++m_entered;
    m_changed.notify_all();
    // Waiting releases the mutex, so open() and the queries can still run while this call is held.
    m_changed.wait(lock, [this] { return m_open; });
    m_blocks.push_back(block);
    m_changed.notify_all();
}

void Receiver::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Needs no notification, since closing cannot make a waiter's condition true.
    m_open = false;
}

void Receiver::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

bool Receiver::waitEntered(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kWait, [&] { return m_entered >= count; });
}

bool Receiver::waitBlocks(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count runs over the receiver's lifetime: after waitBlocks(1), waiting for one more block
    // takes waitBlocks(2). On timeout this returns false.
    return m_changed.wait_for(lock, kWait, [&] { return m_blocks.size() >= count; });
}

std::vector<Block> Receiver::blocks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

std::vector<Block> Receiver::blocksOf(int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Block> out;
    for (const Block &b : m_blocks)
        if (b.channel == channel)
            out.push_back(b);
    return out;
}

size_t Receiver::entered()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entered;
}

int codecTypeOf(recgen::AudioCodec codec)
{
    switch (codec) {
    case recgen::AudioCodec::ALaw: return 4;
    case recgen::AudioCodec::MuLaw: return 5;
    case recgen::AudioCodec::Dvi4: return 3;
    case recgen::AudioCodec::None: break;
    }
    return -1;
}

int codecParamOf(recgen::AudioCodec codec)
{
    // Doubled for the G.711 types, as the readers do.
    return codec == recgen::AudioCodec::Dvi4 ? 4 : 16;
}

Sound generateSound(const QString &dir, recgen::AudioCodec codec, int channel, int sampleRate, int toneHz,
                    int durationMs)
{
    recgen::FileSpec spec;
    spec.channel = channel;
    spec.durationMs = durationMs;
    spec.video.width = 32;
    spec.video.height = 32;
    spec.video.fps = 5;
    spec.video.gop = 5;
    spec.audio.codec = codec;
    spec.audio.sampleRate = sampleRate;
    spec.audio.toneHz = toneHz;

    Sound sound;
    sound.codec = codec;
    sound.channel = channel;
    sound.sampleRate = sampleRate;
    recgen::Manifest manifest;
    QString error;
    // Rate and tone are not in the name, so two sounds of the same channel and codec need separate
    // directories.
    const QString path = QStringLiteral("%1/ch%2_%3.ssf").arg(dir).arg(channel).arg(int(codec));
    if (!recgen::writeRecording(path, spec, manifest, &error)) {
        // The failure does not end the test; callers must check for empty payloads.
        ADD_FAILURE() << error.toStdString();
        return sound;
    }
    for (const recgen::UnitInfo &u : manifest.units)
        if (!u.video && u.stream == spec.audioStream)
            sound.payloads.push_back(u.payload);
    return sound;
}

READASTREAM packetOf(const QByteArray &payload, int channel, int codecType, int codecParam, int sampleRate,
                     int audioChannels)
{
    READASTREAM p;
    p.data = payload;
    p.length = uint32_t(payload.size());
    p.channel = channel;
    p.codecType = codecType;
    p.codecParam = codecParam;
    p.sampleRate = sampleRate;
    p.audioChannels = audioChannels;
    return p;
}

QByteArray referencePcm(recgen::AudioCodec codec, const QByteArray &payloads)
{
    QString body;
    switch (codec) {
    case recgen::AudioCodec::ALaw: body = "out.write(audioop.alaw2lin(data, 2))\n"; break;
    case recgen::AudioCodec::MuLaw: body = "out.write(audioop.ulaw2lin(data, 2))\n"; break;
    case recgen::AudioCodec::Dvi4:
        // Each 168-byte frame starts afresh from its own header: predictor in bytes 4-5, step
        // index in byte 6. The 160 bytes from offset 8 hold 320 four-bit samples, giving 640 PCM
        // bytes, so two frames (336 bytes) give 1280.
        body = "for i in range(0, len(data), 168):\n"
               "    value, index = struct.unpack_from('<hB', data, i + 4)\n"
               "    out.write(audioop.adpcm2lin(data[i + 8:i + 168], 2, (value, index))[0])\n";
        break;
    case recgen::AudioCodec::None: return {};
    }
    // The warning filter has to precede the audioop import, which itself can warn of deprecation.
    // The binary buffers keep the bytes free of text conversion.
    const QString script = QStringLiteral(
        "import sys, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "import audioop, struct\n"
        "data = sys.stdin.buffer.read()\n"
        "out = sys.stdout.buffer\n") + body;
    const auto r = testsupport::runPython(script, {}, payloads);
    if (r.exitCode != 0) {
        ADD_FAILURE() << "python failed: " << r.standardError.toStdString();
        return {};
    }
    // audioop writes native order; this machine is little-endian like the PCM.
    return r.standardOutput;
}

QByteArray joined(const std::vector<QByteArray> &parts)
{
    QByteArray out;
    for (const QByteArray &p : parts)
        out += p;
    return out;
}

QByteArray joinedPcm(const std::vector<Block> &blocks)
{
    QByteArray out;
    for (const Block &b : blocks)
        out += b.pcm;
    return out;
}

} // namespace audiotest
