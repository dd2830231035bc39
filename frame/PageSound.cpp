/*
 * Carries PCM blocks from the sites' audio threads to a sound device on a thread of its own. feed
 * drops blocks of other sources, appends the rest to a buffer under bufferMutex and queues a pump.
 * On the sound thread the worker takes the whole buffer and hands it to the sink, or keeps it as
 * pending bytes until the backend accepts them. Buffer and pending bytes each hold one format at a
 * time and are bounded by dropping the oldest bytes. The worker must be shut down on its thread
 * before that thread quits.
 */
#include "PageSound.h"

#include "SiteRecords.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// The machine's sound devices: the default output first, then the others.
class QtSoundBackend : public PageSound::Backend
{
public:
    // Rebuilds the list, so device numbers are valid only until the next call; before the first
    // call supports and start refuse every number.
    int deviceCount() override
    {
        devices.clear();
        const QAudioDeviceInfo preferred = QAudioDeviceInfo::defaultOutputDevice();
        devices << preferred;
        // The default device is listed again among the available ones and is left out here by
        // name. Without a default, entry 0 is a null device, which supports refuses.
        for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (info.isNull() || info.deviceName() != preferred.deviceName())
                devices << info;
        return devices.size();
    }
    bool supports(int device, const QAudioFormat &format) override
    {
        return device >= 0 && device < devices.size() && !devices[device].isNull()
               && devices[device].isFormatSupported(format);
    }
    bool start(int device, const QAudioFormat &format, double volume) override
    {
        stop();
        if (device < 0 || device >= devices.size())
            return false;
        output = std::make_unique<QAudioOutput>(devices[device], format);
        output->setVolume(volume);
        // In push mode the returned device belongs to the QAudioOutput, so stop clears the pointer
        // together with the output.
        pushDevice = output->start();
        if (!pushDevice || output->error() != QAudio::NoError) {
            stop();
            return false;
        }
        return true;
    }
    void stop() override
    {
        if (output)
            output->stop();
        output.reset();
        pushDevice = nullptr;
    }
    qint64 write(const char *data, qint64 size) override { return pushDevice ? pushDevice->write(data, size) : -1; }
    void setVolume(double volume) override
    {
        if (output)
            output->setVolume(volume);
    }

private:
    QList<QAudioDeviceInfo> devices;
    std::unique_ptr<QAudioOutput> output;
    QIODevice *pushDevice = nullptr;
};

} // namespace

// Lives on the sound thread, where pump, setVolume and shutdown are run, so its own fields need no
// lock. It works with either a sink or a backend.
class PageSoundWorker : public QObject
{
public:
    PageSoundWorker(PageSound *owner, PageSound::Sink sink) : owner(owner), sink(std::move(sink)) {}
    PageSoundWorker(PageSound *owner, std::unique_ptr<PageSound::Backend> backend)
        : owner(owner), backend(std::move(backend))
    {
    }

    void pump()
    {
        // Cleared before the buffer is taken: a block that arrives after the swap then queues its
        // own pump. Cleared later, such a block could lie in the buffer until the next feed.
        owner->pumpQueued = false;
        QByteArray bytes;
        int rate, channels, bits;
        {
            // The format is read under the same lock as the bytes, so the two belong together.
            std::lock_guard<std::mutex> lock(owner->bufferMutex);
            bytes.swap(owner->buffer);
            rate = owner->sampleRate;
            channels = owner->channels;
            bits = owner->bits;
        }
        // setSource may have emptied the buffer after this pump was queued.
        if (bytes.isEmpty())
            return;
        if (sink) {
            sink(bytes);
            return;
        }
        if (rate != pendingRate || channels != pendingChannels || bits != pendingBits) {
            pending.clear();  // of another format
            pendingRate = rate;
            pendingChannels = channels;
            pendingBits = bits;
        }
        pending += bytes;
        // Drops from the front: 266000 bytes exceed the limit of 262144 by 3856, and the oldest
        // 3856 go.
        if (pending.size() > PageSound::kBufferLimit)
            pending.remove(0, pending.size() - PageSound::kBufferLimit);
        writePending();
    }

    void setVolume(double v)
    {
        // Kept even while nothing runs, since ensureOutput passes it to the next output it starts.
        volume = v;
        if (running)
            backend->setVolume(v);
    }

    void shutdown()
    {
        if (backend)
            backend->stop();
        running = false;
        // A retry timer still outstanding then finds nothing to write.
        pending.clear();
    }

private:
    // Every byte goes to the device in order: what it cannot take now is
    // offered again shortly. Only a device that stalls for longer than the
    // buffer lasts loses the oldest bytes (pump keeps the buffer bounded).
    void writePending()
    {
        if (pending.isEmpty())
            return;
        if (!ensureOutput(pendingRate, pendingChannels, pendingBits)) {
            pending.clear();  // no device plays it: silence
            return;
        }
        while (!pending.isEmpty()) {
            const qint64 n = backend->write(pending.constData(), pending.size());
            if (n < 0) {
                // The output broke: a new one is made for the next bytes.
                backend->stop();
                running = false;
                pending.clear();
                return;
            }
            // The device is full for now; the rest stays in pending for the retry.
            if (n == 0)
                break;
            pending.remove(0, int(n));
        }
        // One timer at a time is enough, as pump also calls writePending and may get here again
        // before it fires.
        if (!pending.isEmpty() && !retryQueued) {
            retryQueued = true;
            QTimer::singleShot(PageSound::kRetryMs, this, [this] {
                retryQueued = false;
                writePending();
            });
        }
    }

    // Makes sure an output of this format runs, and replaces one of another format. False means
    // that no device plays it, or that the last failure with this format is less than kReopenMs
    // ago.
    bool ensureOutput(int rate, int channels, int bits)
    {
        if (running && format.sampleRate() == rate && format.channelCount() == channels
            && format.sampleSize() == bits)
            return true;
        QAudioFormat wanted;
        wanted.setSampleRate(rate);
        wanted.setChannelCount(channels);
        wanted.setSampleSize(bits);
        wanted.setCodec(QStringLiteral("audio/pcm"));
        wanted.setByteOrder(QAudioFormat::LittleEndian);
        wanted.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
        // A format no device took is not asked for again at every block.
        if (!running && wanted == failedFormat && sinceFailure.isValid()
            && sinceFailure.elapsed() < PageSound::kReopenMs)
            return false;
        backend->stop();
        running = false;
        format = wanted;
        // The default device first; when it lacks the format (or will not
        // start), the first other device that plays it.
        const int count = backend->deviceCount();
        // Ends at the first device that both supports the format and starts.
        for (int device = 0; device < count && !running; ++device)
            running = backend->supports(device, wanted) && backend->start(device, wanted, volume);
        if (running) {
            failedFormat = QAudioFormat();
            return true;
        }
        // Repeated failures of the same format are reported once.
        if (wanted != failedFormat)
            qWarning("No sound output device plays %d Hz, %d channel(s), %d bits: that sound is not heard.", rate,
                     channels, bits);
        failedFormat = wanted;
        sinceFailure.start();
        return false;
    }

    PageSound *owner;
    PageSound::Sink sink;
    std::unique_ptr<PageSound::Backend> backend;
    bool running = false;
    QAudioFormat format;
    QAudioFormat failedFormat;
    QElapsedTimer sinceFailure;
    QByteArray pending;  // bytes the device has not taken yet
    int pendingRate = 0, pendingChannels = 0, pendingBits = 0;
    bool retryQueued = false;
    double volume = 1.0;
};

PageSound::PageSound(Sink sink)
{
    if (sink)
        startWorker(new PageSoundWorker(this, std::move(sink)));
    else
        startWorker(new PageSoundWorker(this, std::make_unique<QtSoundBackend>()));
}

PageSound::PageSound(std::unique_ptr<Backend> backend)
{
    startWorker(new PageSoundWorker(this, std::move(backend)));
}

void PageSound::startWorker(PageSoundWorker *w)
{
    worker = w;
    // Moved before the thread starts, so the worker's queued calls run there. It is deleted when
    // the thread finishes.
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

PageSound::~PageSound()
{
    site = nullptr;
    // Waits until the device has been stopped on the thread that uses it. The event loop must
    // still run for this, so quit comes after it, and the destructor must not run on the sound
    // thread itself.
    QMetaObject::invokeMethod(worker, [w = worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    // The worker last touched the buffer under its lock; taking it once more
    // orders that before the buffer goes, where Qt's own wait shows no order
    // to a race checker.
    std::lock_guard<std::mutex> lock(bufferMutex);
    buffer.clear();
}

void PageSound::setSource(ISite *newSite, int newChannel)
{
    site = nullptr;  // no block of the old pair passes while the pair changes
    channel = newChannel;
    {
        std::lock_guard<std::mutex> lock(bufferMutex);
        buffer.clear();
    }
    site = newSite;
}

void PageSound::setVolume(double volume)
{
    QMetaObject::invokeMethod(worker, [w = worker, volume] { w->setVolume(volume); }, Qt::QueuedConnection);
}

void PageSound::feed(const AUDIODATA *audio)
{
    if (!audio || !audio->pcm || audio->length <= 0 || !audio->site)
        return;
    // The site pointers are only compared here, not followed.
    if (audio->site != site.load() || audio->channel != channel.load())
        return;
    if (audio->sampleRate <= 0 || audio->channels <= 0 || (audio->bitsPerSample != 8 && audio->bitsPerSample != 16))
        return;
    {
        std::lock_guard<std::mutex> lock(bufferMutex);
        if (audio->sampleRate != sampleRate || audio->channels != channels || audio->bitsPerSample != bits) {
            buffer.clear();  // the older bytes belong to another format
            sampleRate = audio->sampleRate;
            channels = audio->channels;
            bits = audio->bitsPerSample;
        }
        buffer.append(reinterpret_cast<const char *>(audio->pcm), audio->length);
        if (buffer.size() > kBufferLimit)
            buffer.remove(0, buffer.size() - kBufferLimit);
    }
    // Only the block that finds no pump queued posts one; further blocks until it runs are taken
    // by the same pump.
    if (!pumpQueued.exchange(true))
        QMetaObject::invokeMethod(worker, [w = worker] { w->pump(); }, Qt::QueuedConnection);
}
