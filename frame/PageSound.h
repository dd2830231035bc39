#pragma once
// The sound of a page: one output on its own thread with an event loop, fed
// through a bounded locked buffer. The sites' audio threads hand blocks in;
// only blocks of the (site, channel) the GUI thread published pass. Handing
// in never blocks, so closing a site never waits for the sound device.

#include <QAudioFormat>
#include <QByteArray>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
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

    // The sound devices as the page uses them; the real one wraps
    // QAudioDeviceInfo and QAudioOutput, tests give their own. Called on the
    // sound thread only.
    class Backend
    {
    public:
        virtual ~Backend() = default;
        // Output devices: 0 is the default one, the others follow.
        virtual int deviceCount() = 0;
        virtual bool supports(int device, const QAudioFormat &format) = 0;
        // Starts an output on the device; false when it cannot (nothing runs then).
        virtual bool start(int device, const QAudioFormat &format, double volume) = 0;
        virtual void stop() = 0;
        // Bytes the running output took, at most size; -1 on an error.
        virtual qint64 write(const char *data, qint64 size) = 0;
        virtual void setVolume(double volume) = 0;
    };

    explicit PageSound(Sink sink = Sink());
    explicit PageSound(std::unique_ptr<Backend> backend);
    ~PageSound();

    // GUI thread: whose sound plays; a null site silences the page.
    void setSource(ISite *site, int channel);
    ISite *sourceSite() const { return site.load(); }
    void setVolume(double volume);

    // A site's audio thread.
    void feed(const AUDIODATA *audio);

    // Bytes kept at most; older bytes give way to newer ones.
    static constexpr int kBufferLimit = 256 * 1024;
    // A device that takes no bytes is offered the rest again this much later.
    static constexpr int kRetryMs = 20;
    // After no device could play a format, it is tried again this much later.
    static constexpr int kReopenMs = 1000;

private:
    friend class PageSoundWorker;
    void startWorker(PageSoundWorker *w);

    std::atomic<ISite *> site{nullptr};
    std::atomic<int> channel{-1};
    std::atomic<bool> pumpQueued{false};
    std::mutex bufferMutex;  // a standard mutex: the sanitizers see it
    QByteArray buffer;
    int sampleRate = 0, channels = 0, bits = 0;  // of the buffered bytes; bufferMutex
    QThread thread;
    PageSoundWorker *worker = nullptr;
};
