/*
 * Answers every IMediaSource call with a fixed value and does no work, so that a caller can be
 * driven without a recording or a playback loop. Two things leave a trace: open copies the record
 * it is given into the public info, and the destructor raises a counter that belongs to the test.
 * No call changes what a later one returns, so the calls may come in any order.
 */
#pragma once
// A media source that does nothing, for tests that drive IMediaSource
// callers. It counts its destructions into a caller's counter.

#include "IMediaSource.h"

class FakeMediaSource : public IMediaSource
{
public:
    // The counter is borrowed and must outlive this object, because the destructor writes through
    // it; with null nothing is counted.
    explicit FakeMediaSource(int *destroyed = nullptr) : m_destroyed(destroyed) {}
    ~FakeMediaSource() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

    bool open(const MEDIASOURCEINFO *info) override
    {
        // A null record leaves the one from an earlier open in place, and the call still succeeds.
        if (info)
            this->info = *info;
        return true;
    }
    bool start() override { return true; }
    bool stop() override { return true; }
    void close() override {}
    void seekTo(int, int, int, int, int, int) override {}
    void gotoFileStart() override {}
    void gotoFileEnd() override {}
    void pause() override {}
    void resume() override {}
    void playForward(int, int, int, int, int, int, int) override {}
    void playReverse(int, int, int, int, int, int, int) override {}
    void setSpeed(int, int, int, int, int, int, int, int, bool) override {}
    // Together with allChannelsFinished this never reports an end, so a caller that waits for one
    // keeps waiting.
    bool isChannelFinished(int) override { return false; }
    void finishChannel(int) override {}
    void getDirection(int *direction) override { *direction = SOURCE_DIRECTION_FORWARD; }
    void getSpeedIndex(int *speedIndex) override { *speedIndex = SPEED_INDEX_NORMAL; }
    void setChannelFlagAt(int, int, int) override {}
    void setChannelFlag(int, int, int) override {}
    bool extraRequestA(int, int, int, int, int) override { return false; }
    bool extraRequestB(int, int, int) override { return false; }
    bool extraRequestC(int, int, int) override { return false; }
    bool setChannelReady(int, bool) override { return true; }
    bool isChannelReady(int) override { return true; }
    void setStartTime(quint64, int, int) override {}
    void removeChannels(quint64) override {}
    bool allChannelsFinished() override { return false; }
    // False here and in getEndTime leaves both outputs unwritten, so the caller must not read
    // them.
    bool getStartTime(int *, int *) override { return false; }
    bool getEndTime(int *, int *) override { return false; }
    void extraCommand(int, int, int, int) override {}
    int extraQueryA(int, int, int) override { return 0; }
    int extraQueryB(int, int, int) override { return 0; }

    MEDIASOURCEINFO info;  // the record open received

private:
    int *m_destroyed;
};
