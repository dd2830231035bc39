#pragma once
// The sound of a site: one queue of compressed packets from every channel and
// one audio thread that decodes them in arrival order, with one codec per
// channel, and hands each decoded block to the site's audio callback.
//
// Ownership: push() copies the packet (payload included; the reader's packet
// lives on its stack) and the copy belongs to the queue until the audio
// thread has decoded it or a flush frees it. The codecs belong to this object.
// The AUDIODATA handed to the callback lives on the audio thread's stack and
// points into the codec's own buffer: valid only during the call.
//
// Threads: producers (the media source's playback thread, the GUI thread
// while readers are repositioned) call push(); the GUI thread calls the
// control operations; the audio thread is the only consumer and the only user
// of the codecs while it runs. Neither decoding nor the callback runs under
// m_lock, so producers never wait for a decode.
//
// Queue bound: a receiver that plays in real time consumes slower than a
// fast-forward delivers, so each channel keeps at most kMaxQueuedMs of sound;
// beyond it the oldest packets of that channel are dropped.

#include "SiteInfo.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class IACodec;
class ISite;
class READASTREAM;

class CSiteAudioPath
{
public:
    // Channels 0..63 of the readers, plus one spare entry.
    static constexpr int kEntryCount = 65;
    static constexpr int kMaxQueuedMs = 4000;

    // `site` is named in every AUDIODATA; it must outlive this object.
    explicit CSiteAudioPath(ISite *site);
    // Stops and joins the thread, frees the codecs and the queue.
    ~CSiteAudioPath();
    CSiteAudioPath(const CSiteAudioPath &) = delete;
    CSiteAudioPath &operator=(const CSiteAudioPath &) = delete;

    // The receiver of decoded blocks; an empty one receives nothing. May be
    // replaced while the thread runs (a block already being delivered still
    // goes to the previous one).
    void setCallback(const AudioDataCallback &callback);

    // Starts the audio thread unless it runs. After a stop it starts anew.
    void start();
    // Asks the thread to end and wakes it; it finishes at most the block it
    // is delivering. Packets pushed from now on are dropped.
    void requestStop();
    // requestStop, waits for the thread, then closes and frees every codec
    // and empties the queue.
    void join();

    // Forgets every codec and parameter set, so each channel's next packet
    // makes a new codec. Only while the thread is not running (does nothing
    // otherwise).
    void reset();

    // Queues a copy of the packet. Packets of a channel outside 0..64, and
    // every packet while stopped or disabled, are dropped.
    void push(const READASTREAM *packet);
    // Frees every queued packet. A packet the thread has already taken is
    // still delivered.
    void flush();

    // Off: incoming packets are dropped and the queue is emptied, so nothing
    // is decoded while the sound is switched off. On at construction.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled.load(); }

    // For tests and tools.
    int queuedPackets() const;
    qint64 droppedPackets() const { return m_dropped.load(); }
    qint64 codecsCreated() const { return m_codecsCreated.load(); }
    bool isRunning() const { return m_running.load(); }

    // How long a packet plays, from its codec type, length, rate and channel
    // count; at least a millisecond so empty packets are bounded too.
    static int64_t soundMicroseconds(int codecType, int lengthBytes, int sampleRate, int channels);

private:
    struct Packet {
        QByteArray data;          // own bytes, never shared with the reader
        int channel = 0;
        int codecType = -1;
        int codecParam = 0;
        int sampleRate = 0;
        int audioChannels = 0;
        int64_t durationUs = 0;   // counted in m_queuedUs[channel]
    };
    // Audio thread only (or while it is not running).
    struct Entry {
        IACodec *codec = nullptr;
        int audioChannels = -1;
        int sampleRate = -1;
        int codecParam = -1;
        int codecType = -1;
    };

    void run();
    void decode(const Packet &packet, const std::shared_ptr<const AudioDataCallback> &callback);
    // Re-makes the entry's codec when the packet's sound parameters differ.
    void prepareEntry(Entry &entry, const Packet &packet);
    void releaseCodecs();
    // Under m_lock. False when only the newest packet of the channel is left.
    bool dropOldestOf(int channel);
    void clearQueueLocked();

    ISite *const m_site;

    // m_lock guards m_queue, m_queuedUs and m_callback; m_wake is signalled
    // under it when a packet arrives or the thread must end.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Packet> m_queue;                            // oldest first
    std::array<int64_t, kEntryCount> m_queuedUs{};         // sound queued per channel
    std::shared_ptr<const AudioDataCallback> m_callback;

    std::array<Entry, kEntryCount> m_entries;              // audio thread only

    std::thread m_thread;                                   // GUI thread only
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_enabled{true};
    std::atomic<qint64> m_dropped{0};
    std::atomic<qint64> m_codecsCreated{0};
};
