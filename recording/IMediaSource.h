#pragma once
// A media source turns a recording (one .ssf file, or a folder of them with
// their .ttx or .idx side files) into time-ordered compressed packets of up
// to 64 channels, forward or in reverse, at the chosen speed.
//
// Calling order the site keeps: createMediaSource; open; start; control and
// query operations; stop; close; destroySite.
//
// Threads: control operations come from the site's GUI-thread callers, the
// flow-control operations (setChannelReady, isChannelReady) from inside a
// delivery and from the decode threads, the queries from the GUI and clock
// threads.

#include "DestroySite.h"
#include "MediaSourceCodes.h"
#include "MediaSourceInfo.h"
#include "SpeedTable.h"

#include <QtGlobal>

class IMediaSource
{
public:
    virtual ~IMediaSource() = default;

    // Copies the record and starts the open worker (folder scan, then the
    // playback loop on threads of their own).
    virtual bool open(const MEDIASOURCEINFO *info) = 0;
    virtual bool start() = 0;
    // Ends the scan and the playback loop for good.
    virtual bool stop() = 0;
    // Joins the playback loop, then the open worker.
    virtual void close() = 0;

    // Repositioning operations. Each sends its SOURCE_NOTIFY_* code once per
    // reader, in reader order.
    virtual void seekTo(int year, int month, int day, int hour, int minute, int second) = 0;
    virtual void gotoFileStart() = 0;
    virtual void gotoFileEnd() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void playForward(int ignored, int year, int month, int day, int hour, int minute, int second) = 0;
    virtual void playReverse(int ignored, int year, int month, int day, int hour, int minute, int second) = 0;
    // speedIndex into SPEED_TABLE; 7 pauses without repositioning.
    virtual void setSpeed(int speedIndex, int ignored, int year, int month, int day, int hour, int minute,
                          int second, bool ignoredFlag) = 0;
    // A seek that stands still at the target (the site is paused or
    // stepping): the readers go forward at x1 from the key frame before the
    // target, and a channel whose pictures all lie before the target starts
    // at its last key frame instead of having nothing, so that its last
    // picture can show. Sends SOURCE_NOTIFY_SEEK. By default a seekTo, or a
    // turn to x1 forward (setSpeed 8) when the source is not there.
    virtual void seekPaused(int year, int month, int day, int hour, int minute, int second)
    {
        int direction = SOURCE_DIRECTION_FORWARD;
        int speedIndex = SPEED_INDEX_NORMAL;
        getDirection(&direction);
        getSpeedIndex(&speedIndex);
        if (direction != SOURCE_DIRECTION_FORWARD || speedIndex != SPEED_INDEX_NORMAL)
            setSpeed(SPEED_INDEX_NORMAL, 0, year, month, day, hour, minute, second, false);
        else
            seekTo(year, month, day, hour, minute, second);
    }

    // True when the channel's reader has no open file.
    virtual bool isChannelFinished(int channel) = 0;
    // When the channel's last file was left past damage that ran to its end
    // (nothing read after it): the time of that file's last picture, where
    // the lost stretch ends. False otherwise.
    virtual bool getLostTailTime(int channel, int *yyyymmdd, int *hhmmss, int *millisecond)
    {
        (void)channel, (void)yyyymmdd, (void)hhmmss, (void)millisecond;
        return false;
    }
    virtual void finishChannel(int channel) = 0;
    // A MediaSourceDirection value.
    virtual void getDirection(int *direction) = 0;
    virtual void getSpeedIndex(int *speedIndex) = 0;
    virtual void setChannelFlagAt(int flag, int channel, int date) = 0;
    virtual void setChannelFlag(int flag, int channel, int value) = 0;
    virtual bool extraRequestA(int a, int b, int c, int d, int e) = 0;
    virtual bool extraRequestB(int a, int b, int c) = 0;
    virtual bool extraRequestC(int a, int b, int c) = 0;

    // Flow control: a channel that is not ready is held (not delivered).
    virtual bool setChannelReady(int channel, bool ready) = 0;
    virtual bool isChannelReady(int channel) = 0;

    virtual void setStartTime(quint64 ignored, int yyyymmdd, int hhmmss) = 0;
    // Closes the readers of the channels in the mask.
    virtual void removeChannels(quint64 channelMask) = 0;
    // True when no reader has an open file.
    virtual bool allChannelsFinished() = 0;
    // The channels that have at least one recording to play, known once the
    // open worker's scan is over (SOURCE_STATUS_OPEN_FINISHED).
    virtual quint64 recordedChannels() { return 0; }
    // The first time at or after yyyymmdd hhmmss at which any channel has
    // data (that time itself when one holds it), as the files' side files
    // tell; false when none has or before the scan is over. Takes no lock a
    // reader or a delivery holds: decode threads ask it.
    virtual bool firstDataFrom(int yyyymmdd, int hhmmss, int *firstDate, int *firstTime)
    {
        (void)yyyymmdd, (void)hhmmss, (void)firstDate, (void)firstTime;
        return false;
    }
    // Earliest recorded start and latest recorded end.
    virtual bool getStartTime(int *yyyymmdd, int *hhmmss) = 0;
    virtual bool getEndTime(int *yyyymmdd, int *hhmmss) = 0;
    virtual void extraCommand(int a, int b, int c, int d) = 0;
    virtual int extraQueryA(int a, int b, int c) = 0;
    virtual int extraQueryB(int a, int b, int c) = 0;
};

// The file source; the only implementation.
class MediaSource_SSFFile;

// Kind MEDIA_SOURCE_SSF_FILE (4) makes a MediaSource_SSFFile that keeps
// sourceKind as its number (SOURCE_KIND_FILE from the site), stores it in
// *out and returns true; any other kind returns false and leaves *out alone.
bool createMediaSource(IMediaSource **out, int ignored, int kind, int sourceKind);
