#pragma once
// The sound of a page: one output on its own thread with an event loop, fed
// through a bounded locked buffer. The sites' audio threads hand blocks in;
// only blocks of the (site, channel) the GUI thread published pass. Handing
// in never blocks, so closing a site never waits for the sound device.

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

class ISite;
class PageSoundWorker;
struct AUDIODATA;

class PageSound
{
public:
    // Where the bytes go instead of a sound device (tests); called on the
    // sound thread. Empty: the default sound device.
    using Sink = std::function<void(const QByteArray &pcm)>;

    explicit PageSound(Sink sink = Sink());
    ~PageSound();

    // GUI thread: whose sound plays; a null site silences the page.
    void setSource(ISite *site, int channel);
    ISite *sourceSite() const { return site.load(); }
    void setVolume(double volume);

    // A site's audio thread.
    void feed(const AUDIODATA *audio);

    // Bytes kept at most; older bytes give way to newer ones.
    static constexpr int kBufferLimit = 256 * 1024;

private:
    friend class PageSoundWorker;

    std::atomic<ISite *> site{nullptr};
    std::atomic<int> channel{-1};
    std::atomic<bool> pumpQueued{false};
    std::mutex bufferMutex;  // a standard mutex: the sanitizers see it
    QByteArray buffer;
    int sampleRate = 0, channels = 0, bits = 0;  // of the buffered bytes; bufferMutex
    QThread thread;
    PageSoundWorker *worker = nullptr;
};
