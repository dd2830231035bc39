#pragma once
// A site is one opened recording source played as a set of up to 64
// channels. Callers describe it in a SITEINFO, create it with createSite,
// drive it through this interface and release it with destroySite.
//
// Calling order: createSite; reset; open; any control, query and channel
// operation; stop; close; destroySite. A created site does nothing to
// channels until open; stop is final.
//
// Threads: every operation comes from the caller's GUI thread; the
// callbacks of SITEINFO come from the site's worker threads.

#include "DestroySite.h"
#include "SiteInfo.h"
#include "SiteRecords.h"
#include "SpeedTable.h"

#include <QString>
#include <QtGlobal>

#include <string>

class READVSTREAM;

// Reported by ISite::getPlayMode.
enum PlayMode : int {
    PLAY_MODE_FORWARD = 0,
    PLAY_MODE_REVERSE = 1,
    PLAY_MODE_STEP_FORWARD = 2,
    PLAY_MODE_STEP_BACKWARD = 3,
    PLAY_MODE_PAUSE = 4,
};

// ISite::siteType of a recorded-file site; the kind createSite takes for it.
constexpr int SITE_TYPE_FILE = 2;

class ISite
{
public:
    virtual ~ISite() = default;

    virtual void reset(int ignored) = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    // Copies the record, then opens its channels and the media source.
    virtual void open(const SITEINFO *info) = 0;
    // Opens again with the site's own copy of its record.
    virtual void reopen() = 0;

    virtual void seek(int year, int month, int day, int hour, int minute, int second, bool isDst) = 0;
    // The target of the last seek; false when there was none.
    virtual bool getSeekTime(int *year, int *month, int *day, int *hour, int *minute, int *second) = 0;
    virtual bool getPlayDateTime(int *yyyymmdd, int *hhmmss) = 0;
    virtual bool getPlayTime(int *year, int *month, int *day, int *hour, int *minute, int *second) = 0;
    virtual bool getChannelPlayDateTime(int channel, int *yyyymmdd, int *hhmmss) = 0;
    virtual bool getChannelPlayTime(int channel, int *year, int *month, int *day, int *hour, int *minute,
                                    int *second) = 0;
    virtual void dropCalendarSession() = 0;
    virtual void takeCalendarData(CALENDARDATA *out) = 0;

    virtual void playForward() = 0;
    virtual void playReverse() = 0;
    virtual void stepForward() = 0;
    virtual void stepBackward() = 0;
    // speedIndex into SPEED_TABLE; isDst (the daylight-saving flag) is passed
    // on to the media source with the repositioning.
    virtual int setSpeed(int speedIndex, bool isDst) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // A PlayMode value.
    virtual void getPlayMode(int *mode) = 0;
    virtual void getSpeedIndex(int *speedIndex) = 0;

    // streamType 1 main, 2 sub; date and time 0 mean the channel's present time.
    virtual void setChannelStream(int streamType, int channel, int date, int time) = 0;
    virtual int getChannelStream(int channel) = 0;
    virtual void setChannelStreamAt(int streamType, int channel, int value) = 0;
    virtual void requestMonthCalendar(int yyyymmdd) = 0;
    virtual void takeTimeTableData(TIMETABLEDATA *out) = 0;
    virtual int getTimeTableValue() = 0;

    virtual void closeChannel(int channel) = 0;
    virtual void closeChannels(quint64 channelMask) = 0;
    virtual int openChannels(quint64 channelMask) = 0;
    // True when no channel is open.
    virtual bool isEmpty() = 0;
    virtual bool sourceRequestA(int a, int b, int c, int d, int e) = 0;
    virtual bool sourceRequestB(int a, int b, int c) = 0;
    virtual void setDecoderOption(int value, void *data) = 0;

    // type 0 MP4, 1 AVI; mode 1 writes every picture without pacing; fps <= 0
    // takes the recording's own rate (the measured one where the source
    // does not tell it).
    virtual void startExport(QString path, int channel, int type, int mode, int fps) = 0;
    // Finishes the channel's export. False when its file could not be
    // finished or an earlier write failed (the file is gone then), and when
    // no picture came (no file); true when the file was kept or no export ran.
    virtual bool stopExport(int channel) = 0;
    // Ends the channel's export keeping no file of it: an export stopped
    // before its end (a conversion the user stopped) must not look finished.
    virtual void discardExport(int channel) = 0;
    virtual bool isExporting(int channel) = 0;
    // Why the channel's last export made no file (a refused start, a finish
    // that failed, no picture) or ended on its own (a failed write): an
    // ExportFailure, with the export's type and path when asked. Handed over
    // once: EXPORT_FAILURE_NONE afterwards, and when nothing failed.
    virtual int takeExportFailure(int channel, int *type = nullptr, QString *path = nullptr)
    {
        (void)channel;
        (void)type;
        (void)path;
        return 0;
    }
    virtual void openChannelsAt(quint64 channelMask, quint64 openParam, int yyyymmdd, int hhmmss) = 0;
    virtual bool sourceRequestC(int a, int b, int c) = 0;
    virtual int counterValue() = 0;
    virtual void setChannelHidden(int channel, bool hidden) = 0;
    // Empties the packet queue of every decode worker.
    virtual void flushDecoders() = 0;
    // A conversion site (SITEINFO::convertMode 1) is done with the channel:
    // its recording was read to the end and every packet of it has been
    // decoded and written, so the export can be stopped without losing the
    // tail. A batch converter stops the export only then. Sites that do not
    // convert keep this answer.
    virtual bool isConversionDone(int channel) { return true; }
    virtual void setAudioChannel(int channel) = 0;
    virtual void setAudioEnabled(bool on) = 0;
    virtual void sendAudio(const void *data, int length, int channel) = 0;
    // Earliest recording start and latest recording end of the media source;
    // false without one (outputs untouched).
    virtual bool getRecordStartTime(int *yyyymmdd, int *hhmmss) = 0;
    virtual bool getRecordEndTime(int *yyyymmdd, int *hhmmss) = 0;
    virtual void recDateSessionCommand(int a, int b, int c, int d) = 0;
    virtual void restartThumbSession() = 0;
    virtual void restartRecDateSession() = 0;
    virtual bool allChannelsFinished() = 0;
    // The channels that have recordings to play, known once the site's
    // source has said its open is over; none for a site that cannot tell.
    virtual quint64 recordedChannels() { return 0; }
    // The site's own copy of its open record.
    virtual SITEINFO *getSiteInfo() = 0;
    virtual int queryThumbSession(int a, int b, int c) = 0;
    virtual int queryRecDateSession(int a, int b, int c) = 0;
    virtual void dropThumbSession() = 0;
    virtual void dropRecDateSession() = 0;

    // The media source's video callback (playback-loop thread).
    virtual void onVideoPacket(READVSTREAM *packet) = 0;
    virtual void setChannelDisplaySize(int flag, int channel, int width, int height) = 0;
    // One full-size picture, delivered later through the video callback with
    // isCapture set; false when the channel has no decode worker.
    virtual bool requestCapture(int channel) = 0;
    // The screen shows the channel's picture of that packet time (any
    // thread; takes no lock): a still, and an export's start and end, are
    // that picture. Sites that keep no pictures for the screen ignore it.
    virtual void notePictureOnScreen(int channel, int date, int time, int millisecond)
    {
        (void)channel, (void)date, (void)time, (void)millisecond;
    }
    virtual void resetChannel(int channel, int flag) = 0;
    virtual bool isChannelActive(int channel) = 0;
    virtual bool getChannelState(int kind, quint64 *channelMask) = 0;
    // The media source's notify callback: a SOURCE_NOTIFY_* code, the
    // reader's channel and its flag.
    virtual int onChannelNotify(quint32 code, int channel, int flag) = 0;
    virtual void setLiveStorage(QString path, bool enable, bool keyFramesOnly) = 0;
    virtual bool isLiveStorageEnabled() = 0;
    // When on, the channel is decoded at least 320 x 240.
    virtual void setChannelMinDecodeSize(int channel, bool on) = 0;
    virtual void setChannelTitle(int channel, std::string title, int a, int b) = 0;
    virtual void channelNoop(int channel) = 0;

    // Set by createSite.
    int siteType = 0;               // SITE_TYPE_FILE
    int reservedValue = 0;          // createSite's last argument; never read
    int displayMode = 0;            // 0..6, handed to every decode worker
};

// The recorded-file site; the only implementation.
class CSSFFileSite;

// Kind SITE_TYPE_FILE (2) makes a CSSFFileSite, stores it in *out, sets its
// siteType, displayMode and reservedValue and returns true. Any other kind
// makes nothing, returns false and leaves *out as it was.
bool createSite(ISite **out, int kind, int displayMode, int reserved);
