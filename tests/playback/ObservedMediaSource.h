/*
 * Wraps a media source so that a test can see which channels are on hold while the site plays
 * through it as usual. observeSource() builds the wrapper around a file source when the site asks
 * for one and gives the test a plain pointer to it. From then on the site's calls pass through to
 * the wrapped source, and setChannelReady() also updates a bit mask on the way. The test polls
 * that mask through heldChannels().
 */
#pragma once
// A media source that passes every call to another one and notes the
// channels the site holds (setChannelReady false), so that a test can wait
// for a full queue instead of sleeping. Header only.

#include "FileSiteTestSupport.h"
#include "IMediaSource.h"

#include <atomic>
#include <memory>

namespace sitetest {

class ObservedMediaSource : public IMediaSource
{
public:
    // The initialiser moves from the parameter, which hides the member of the same name. It must
    // not be null, since the overrides use it unchecked.
    explicit ObservedMediaSource(MediaSourcePtr inner) : inner(std::move(inner)) {}

    // The channels held now.
    quint64 heldChannels() const { return held.load(); }

    bool open(const MEDIASOURCEINFO *info) override { return inner->open(info); }
    bool start() override { return inner->start(); }
    bool stop() override { return inner->stop(); }
    void close() override { inner->close(); }
    void seekTo(int y, int mo, int d, int h, int mi, int s) override { inner->seekTo(y, mo, d, h, mi, s); }
    void gotoFileStart() override { inner->gotoFileStart(); }
    void gotoFileEnd() override { inner->gotoFileEnd(); }
    void pause() override { inner->pause(); }
    void resume() override { inner->resume(); }
    void playForward(int i, int y, int mo, int d, int h, int mi, int s) override
    {
        inner->playForward(i, y, mo, d, h, mi, s);
    }
    void playReverse(int i, int y, int mo, int d, int h, int mi, int s) override
    {
        inner->playReverse(i, y, mo, d, h, mi, s);
    }
    void setSpeed(int index, int i, int y, int mo, int d, int h, int mi, int s, bool f) override
    {
        inner->setSpeed(index, i, y, mo, d, h, mi, s, f);
    }
    void seekPaused(int y, int mo, int d, int h, int mi, int s) override { inner->seekPaused(y, mo, d, h, mi, s); }
    bool isChannelFinished(int channel) override { return inner->isChannelFinished(channel); }
    void finishChannel(int channel) override { inner->finishChannel(channel); }
    void getDirection(int *direction) override { inner->getDirection(direction); }
    void getSpeedIndex(int *speedIndex) override { inner->getSpeedIndex(speedIndex); }
    void setChannelFlagAt(int flag, int channel, int date) override { inner->setChannelFlagAt(flag, channel, date); }
    void setChannelFlag(int flag, int channel, int value) override { inner->setChannelFlag(flag, channel, value); }
    bool extraRequestA(int a, int b, int c, int d, int e) override { return inner->extraRequestA(a, b, c, d, e); }
    bool extraRequestB(int a, int b, int c) override { return inner->extraRequestB(a, b, c); }
    bool extraRequestC(int a, int b, int c) override { return inner->extraRequestC(a, b, c); }
    // Bit n of the mask stands for channel n: holding channel 3 ors in 8, and making it ready
    // again clears just that bit. Repeating a call changes nothing.
    bool setChannelReady(int channel, bool ready) override
    {
        // A shift by a negative count or by 64 and more is undefined, so such channels are not
        // noted, yet the call is still passed on.
        if (channel >= 0 && channel < 64) {
            if (ready)
                held.fetch_and(~(quint64(1) << channel));
            else
                held.fetch_or(quint64(1) << channel);
        }
        // The mask notes what was asked for: it changes before the inner source acts and stays so
        // even if this returns false.
        return inner->setChannelReady(channel, ready);
    }
    bool isChannelReady(int channel) override { return inner->isChannelReady(channel); }
    void setStartTime(quint64 i, int date, int time) override { inner->setStartTime(i, date, time); }
    void removeChannels(quint64 channelMask) override { inner->removeChannels(channelMask); }
    bool allChannelsFinished() override { return inner->allChannelsFinished(); }
    bool getStartTime(int *date, int *time) override { return inner->getStartTime(date, time); }
    bool getEndTime(int *date, int *time) override { return inner->getEndTime(date, time); }
    void extraCommand(int a, int b, int c, int d) override { inner->extraCommand(a, b, c, d); }
    int extraQueryA(int a, int b, int c) override { return inner->extraQueryA(a, b, c); }
    int extraQueryB(int a, int b, int c) override { return inner->extraQueryB(a, b, c); }

private:
    MediaSourcePtr inner;
    // Atomic so that one thread can poll while another sets bits. Only setChannelReady() changes
    // it; seeks, stop() and removeChannels() leave the bits as they are.
    std::atomic<quint64> held{0};
};

// An openSite hook: the file site reads through an observed file source,
// published in *observed when the site makes it.
inline std::function<void(ISite &)> observeSource(ObservedMediaSource **observed)
{
    // The lambda keeps the address of the caller's pointer, which must still exist when the source
    // is made. Until then *observed is unchanged, so start it at nullptr.
    return withMediaSource([observed] {
        auto source = std::make_unique<ObservedMediaSource>(makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE));
        *observed = source.get();
        // Ownership passes to the site's pointer here, so *observed is valid only while that
        // source lives. It had to be taken before release(), which empties the unique_ptr.
        return MediaSourcePtr(source.release());
    });
}

} // namespace sitetest
