/*
 * Takes in compressed sound packets, decodes them on a thread of its own and hands the PCM to a
 * callback. Packets are copied into one queue shared by the channels, bounded per channel by
 * playing time, and the worker takes them oldest first. The lock guards the queue, its time totals
 * and the callback. The codecs, one per channel, are used by the worker without a lock, so they
 * are released only once the thread has been joined.
 */
#include "CSiteAudioPath.h"

#include "IACodec.h"
#include "Packets.h"
#include "SiteRecords.h"

#include <algorithm>

namespace {

// Codec types the site makes codecs for; G.723 (1) is never decoded.
bool isDecodedType(int type)
{
    return type == 0 || type == 2 || type == 3 || type == 4 || type == 5;
}

constexpr int kDvi4FrameBytes = 168;
constexpr int kDvi4FrameSamples = 320;
constexpr int kImaBlockBytes = 104;
constexpr int kImaBlockSamples = 201;
constexpr int kFallbackRate = 8000;

} // namespace

CSiteAudioPath::CSiteAudioPath(ISite *site)
    : m_site(site)
{
}

CSiteAudioPath::~CSiteAudioPath()
{
    join();
}

int64_t CSiteAudioPath::soundMicroseconds(int codecType, int lengthBytes, int sampleRate, int channels)
{
    const int64_t length = std::max(lengthBytes, 0);
    int64_t samples = length;
    switch (codecType) {
    case 1: samples = length * 8 / 3; break;
    // A block begun counts as whole: 250 bytes make 3 blocks, so 603 samples, or 75375
    // microseconds for one channel at 8000 Hz. The next case rounds down instead.
    case 2: samples = (length + kImaBlockBytes - 1) / kImaBlockBytes * kImaBlockSamples; break;
    case 3: samples = length / kDvi4FrameBytes * kDvi4FrameSamples; break;
    default: break;   // one byte per sample
    }
    samples /= std::max(channels, 1);
    const int64_t rate = sampleRate > 0 ? sampleRate : kFallbackRate;
    // At least a millisecond, so that even an empty packet counts towards the bound in push.
    return std::max<int64_t>(samples * 1000000 / rate, 1000);
}

void CSiteAudioPath::setCallback(const AudioDataCallback &callback)
{
    auto copy = std::make_shared<const AudioDataCallback>(callback);
    std::lock_guard<std::mutex> lock(m_lock);
    // The worker takes its own reference under the lock and calls without it. A callback just
    // replaced therefore stays alive, and may still be running, after this returns.
    m_callback = std::move(copy);
}

// ---------------------------------------------------------------- thread

void CSiteAudioPath::start()
{
    if (m_thread.joinable()) {
        if (!m_stop.load())
            return;
        // A thread that was told to stop but not joined must be joined first: assigning to a
        // joinable std::thread ends the program.
        m_thread.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop.store(false);
    }
    // Set before the thread exists, or a worker that ends at once could have its false
    // overwritten.
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void CSiteAudioPath::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Changed under the lock, so the worker cannot miss the wake between testing its condition
        // and going to sleep.
        m_stop.store(true);
    }
    m_wake.notify_all();
}

void CSiteAudioPath::join()
{
    // The order matters: the worker must have ended before its codecs go, and the flush clears
    // what it left queued. The audio callback must not call this, since it runs on the very thread
    // being waited for.
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
    releaseCodecs();
    flush();
}

void CSiteAudioPath::reset()
{
    // A thread not yet joined may still be using the codecs, so nothing is released then.
    if (m_thread.joinable())
        return;
    releaseCodecs();
}

void CSiteAudioPath::run()
{
    for (;;) {
        Packet packet;
        std::shared_ptr<const AudioDataCallback> callback;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop.load() || !m_queue.empty(); });
            // Stop comes before the queue: packets still waiting are not decoded.
            if (m_stop.load())
                break;
            packet = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedUs[size_t(packet.channel)] -= packet.durationUs;
            callback = m_callback;
        }
        // Done outside the lock, so that a slow codec or callback does not hold up push.
        decode(packet, callback);
    }
    m_running.store(false);
}

// ---------------------------------------------------------------- decoding

void CSiteAudioPath::prepareEntry(Entry &entry, const Packet &packet)
{
    if (entry.audioChannels == packet.audioChannels && entry.sampleRate == packet.sampleRate
        && entry.codecParam == packet.codecParam && entry.codecType == packet.codecType)
        return;
    if (entry.codec) {
        entry.codec->close();
        destroyACodec(&entry.codec);
    }
    // Noted before a codec is tried, so a type that is not decoded matches next time and returns
    // early.
    entry.audioChannels = packet.audioChannels;
    entry.sampleRate = packet.sampleRate;
    entry.codecParam = packet.codecParam;
    entry.codecType = packet.codecType;
    if (!isDecodedType(packet.codecType))
        return;

    IACodec *codec = nullptr;
    if (!createACodec(&codec, packet.codecType) || codec == nullptr)
        return;
    // A codec that cannot open stays away until the parameters change again,
    // rather than being asked to decode every packet.
    if (!codec->open(packet.codecType, packet.codecParam, packet.sampleRate, packet.audioChannels)) {
        codec->close();
        destroyACodec(&codec);
        return;
    }
    entry.codec = codec;
    m_codecsCreated.fetch_add(1);
}

void CSiteAudioPath::decode(const Packet &packet, const std::shared_ptr<const AudioDataCallback> &callback)
{
    Entry &entry = m_entries[size_t(packet.channel)];
    prepareEntry(entry, packet);
    if (entry.codec == nullptr)
        return;

    AUDIOFRAME frame;
    frame.input = reinterpret_cast<const uint8_t *>(packet.data.constData());
    frame.inputLength = packet.data.size();
    entry.codec->decode(&frame);
    if (frame.outputLength <= 0 || frame.output == nullptr)
        return;
    // Tested only after decoding, so the codec goes through the packet even while no callback is
    // set.
    if (!callback || !*callback)
        return;

    AUDIODATA audio;
    // The PCM is passed on without a copy and the structure ends with this call, so a callback
    // must copy what it wants to keep.
    audio.pcm = frame.output;
    audio.length = frame.outputLength;
    audio.channels = packet.audioChannels;
    // The recording's sample-size field describes the compressed data; the
    // PCM is what the codec puts out.
    audio.bitsPerSample = entry.codec->outputBitsPerSample();
    audio.sampleRate = packet.sampleRate;
    audio.channel = packet.channel;
    audio.site = m_site;
    (*callback)(&audio);
}

void CSiteAudioPath::releaseCodecs()
{
    for (Entry &entry : m_entries) {
        if (entry.codec) {
            entry.codec->close();
            destroyACodec(&entry.codec);
        }
        entry = Entry();
    }
}

// ---------------------------------------------------------------- queue

void CSiteAudioPath::push(const READASTREAM *packet)
{
    if (packet == nullptr)
        return;
    const int channel = packet->channel;
    if (channel < 0 || channel >= kEntryCount || m_stop.load() || !m_enabled.load()) {
        m_dropped.fetch_add(1);
        return;
    }

    // The stated length never reaches past the bytes that are there.
    const int length = int(std::min<qint64>(packet->length, packet->data.size()));
    Packet copy;
    copy.data = QByteArray(packet->data.constData(), length);
    copy.channel = channel;
    copy.codecType = packet->codecType;
    copy.codecParam = packet->codecParam;
    copy.sampleRate = packet->sampleRate;
    copy.audioChannels = packet->audioChannels;
    copy.durationUs = soundMicroseconds(copy.codecType, length, copy.sampleRate, copy.audioChannels);

    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Checked again under the lock: a stop or switch-off that flushed
        // meanwhile must not leave this packet behind.
        if (m_stop.load() || !m_enabled.load()) {
            m_dropped.fetch_add(1);
            return;
        }
        m_queue.push_back(std::move(copy));
        m_queuedUs[size_t(channel)] += m_queue.back().durationUs;
        // Only this channel's packets make room, so a backlog on one leaves the others' sound
        // alone. If the total is 30 ms over and the oldest packets last 20 ms each, two are
        // dropped.
        while (m_queuedUs[size_t(channel)] > int64_t(kMaxQueuedMs) * 1000 && dropOldestOf(channel)) {
        }
    }
    m_wake.notify_all();
}

bool CSiteAudioPath::dropOldestOf(int channel)
{
    // The newest packet (just pushed) is always kept, even when it alone
    // plays longer than the bound.
    for (auto it = m_queue.begin(); it + 1 < m_queue.end(); ++it) {
        if (it->channel != channel)
            continue;
        m_queuedUs[size_t(channel)] -= it->durationUs;
        m_queue.erase(it);
        m_dropped.fetch_add(1);
        return true;
    }
    return false;
}

void CSiteAudioPath::flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    clearQueueLocked();
}

void CSiteAudioPath::clearQueueLocked()
{
    m_queue.clear();
    // The totals must match the queue's contents, so both are cleared under the caller's lock.
    m_queuedUs.fill(0);
}

void CSiteAudioPath::setEnabled(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Flag and queue change under one lock, which the second check in push relies on. A packet
        // the worker has already taken is still played out to the callback.
        m_enabled.store(on);
        if (!on)
            clearQueueLocked();
    }
}

int CSiteAudioPath::queuedPackets() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_queue.size());
}
