#include "PageSound.h"

#include "SiteRecords.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QtDebug>

#include <memory>

class PageSoundWorker : public QObject
{
public:
    PageSoundWorker(PageSound *owner, PageSound::Sink sink) : owner(owner), sink(std::move(sink)) {}

    void pump()
    {
        owner->pumpQueued = false;
        QByteArray bytes;
        int rate, channels, bits;
        {
            std::lock_guard<std::mutex> lock(owner->bufferMutex);
            bytes.swap(owner->buffer);
            rate = owner->sampleRate;
            channels = owner->channels;
            bits = owner->bits;
        }
        if (bytes.isEmpty())
            return;
        if (sink) {
            sink(bytes);
            return;
        }
        if (soundOff || !ensureOutput(rate, channels, bits))
            return;
        // Whatever the device cannot take now is dropped: sound never waits.
        device->write(bytes.constData(), qMin<qint64>(bytes.size(), output->bytesFree()));
    }

    void setVolume(double v)
    {
        volume = v;
        if (output)
            output->setVolume(v);
    }

    void shutdown()
    {
        if (output)
            output->stop();
        output.reset();
        device = nullptr;
    }

private:
    bool ensureOutput(int rate, int channels, int bits)
    {
        if (output && format.sampleRate() == rate && format.channelCount() == channels && format.sampleSize() == bits)
            return device != nullptr;
        shutdown();
        format = QAudioFormat();
        format.setSampleRate(rate);
        format.setChannelCount(channels);
        format.setSampleSize(bits);
        format.setCodec(QStringLiteral("audio/pcm"));
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
        const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
        if (info.isNull() || !info.isFormatSupported(format)) {
            turnOff();
            return false;
        }
        output = std::make_unique<QAudioOutput>(info, format);
        output->setVolume(volume);
        device = output->start();
        if (!device || output->error() != QAudio::NoError) {
            shutdown();
            turnOff();
            return false;
        }
        return true;
    }

    void turnOff()
    {
        if (!soundOff)
            qWarning("No sound output device: sound is off.");
        soundOff = true;
    }

    PageSound *owner;
    PageSound::Sink sink;
    std::unique_ptr<QAudioOutput> output;
    QIODevice *device = nullptr;
    QAudioFormat format;
    double volume = 1.0;
    bool soundOff = false;
};

PageSound::PageSound(Sink sink)
{
    worker = new PageSoundWorker(this, std::move(sink));
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}

PageSound::~PageSound()
{
    site = nullptr;
    QMetaObject::invokeMethod(worker, [w = worker] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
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
    if (!pumpQueued.exchange(true))
        QMetaObject::invokeMethod(worker, [w = worker] { w->pump(); }, Qt::QueuedConnection);
}
