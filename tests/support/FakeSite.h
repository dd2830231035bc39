#pragma once
// A site for tests of ISite callers (tiles, frame, workers). It records every
// call it receives and, when asked, fires the callbacks of the SITEINFO it was
// opened with from a thread of its own, as the real site does: pictures (solid
// ones, or the real decoded RGBA of a generated recording), sound blocks and
// statuses. It never reads a file after loadRecording.
//
// Threads: the ISite operations and the emit* requests come from the test's
// thread; the callbacks come from the fake's emitter thread, one at a time, in
// the order they were requested. After stop() no callback is fired.

#include "ISite.h"
#include "SiteRecords.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeSite : public ISite
{
public:
    // One call received: the operation's name and its integer arguments
    // (pointers and texts are left out).
    struct Call {
        std::string name;
        std::vector<qint64> args;
    };

    // A picture the fake can fire: RGBA rows of width x 4 bytes.
    struct Picture {
        QByteArray rgba;
        int width = 0;
        int height = 0;
        int date = 0;           // yyyymmdd
        int time = 0;           // hhmmss
        int millisecond = 0;
        quint64 place = 0;      // PUSHVIDEO::place
    };

    // Counts its destructions into *destroyed when given.
    explicit FakeSite(std::atomic<int> *destroyed = nullptr);
    ~FakeSite() override;
    FakeSite(const FakeSite &) = delete;
    FakeSite &operator=(const FakeSite &) = delete;

    // ---- what the fake received ----
    std::vector<Call> calls() const;
    int callCount(const std::string &name) const;
    // The last call of that name; an empty Call when there was none.
    Call lastCall(const std::string &name) const;
    void clearCalls();

    // ---- what the fake fires (queued; fired on the emitter thread) ----
    // Generates an H.264 (or HEVC) recording of `count` pictures and decodes
    // it into pictures; false (with *error) when that fails.
    bool loadRecording(int width, int height, int count, bool hevc = false, QString *error = nullptr);
    const std::vector<Picture> &recordingPictures() const { return m_recording; }
    // Fires the loaded recording's pictures for the channel, in order.
    void emitRecording(int channel, bool isCapture = false);
    // Fires `count` pictures of one colour (0xRRGGBBAA), one second apart
    // from 2024-01-31 12:00:00, telling `place` (PUSHVIDEO::place).
    void emitSolidPictures(int channel, int count, int width, int height, quint32 rgba, quint64 place = 0);
    // Fires `count` blocks of 16-bit mono sound at 8000 Hz, `samples` each;
    // sample i of block b is (b * samples + i) % 256 - 128.
    void emitSoundBlocks(int channel, int count, int samples = 320);
    // Fires one status report (a MediaSourceStatus code) for the channel mask.
    void emitStatus(quint64 channelMask, int code, const std::string &text = std::string());
    // The same from a source of another kind (1 a device); the owner argument
    // is the fake itself when ownerIsSite, else SITEINFO::owner.
    void emitSourceStatus(quint64 channelMask, int code, const std::string &text, int sourceKind, bool ownerIsSite);
    // Waits until every requested callback has been fired or dropped; false
    // when the deadline passed first.
    bool waitIdle(int timeoutMs = 10000);
    // Requests run so far (a request without its callback fires nothing),
    // and the thread they run on.
    int firedCount() const;
    std::thread::id emitterThread() const { return m_thread.get_id(); }

    // ---- ISite ----
    void reset(int ignored) override;
    void stop() override;
    void close() override;
    void open(const SITEINFO *info) override;
    void reopen() override;
    void seek(int year, int month, int day, int hour, int minute, int second, bool isDst) override;
    bool getSeekTime(int *, int *, int *, int *, int *, int *) override;
    bool getPlayDateTime(int *, int *) override;
    bool getPlayTime(int *, int *, int *, int *, int *, int *) override;
    bool getChannelPlayDateTime(int channel, int *, int *) override;
    bool getChannelPlayTime(int channel, int *, int *, int *, int *, int *, int *) override;
    void dropCalendarSession() override;
    void takeCalendarData(CALENDARDATA *) override;
    void playForward() override;
    void playReverse() override;
    void stepForward() override;
    void stepBackward() override;
    int setSpeed(int speedIndex, bool isDst) override;
    void pause() override;
    void resume() override;
    void getPlayMode(int *mode) override;
    void getSpeedIndex(int *speedIndex) override;
    void setChannelStream(int streamType, int channel, int date, int time) override;
    int getChannelStream(int channel) override;
    void setChannelStreamAt(int streamType, int channel, int value) override;
    void requestMonthCalendar(int yyyymmdd) override;
    void takeTimeTableData(TIMETABLEDATA *) override;
    int getTimeTableValue() override;
    void closeChannel(int channel) override;
    void closeChannels(quint64 channelMask) override;
    int openChannels(quint64 channelMask) override;
    bool isEmpty() override;
    bool sourceRequestA(int a, int b, int c, int d, int e) override;
    bool sourceRequestB(int a, int b, int c) override;
    void setDecoderOption(int value, void *) override;
    void startExport(QString path, int channel, int type, int mode, int fps) override;
    bool stopExport(int channel) override;
    void discardExport(int channel) override;
    bool isExporting(int channel) override;
    void openChannelsAt(quint64 channelMask, quint64 openParam, int yyyymmdd, int hhmmss) override;
    bool sourceRequestC(int a, int b, int c) override;
    int counterValue() override;
    void setChannelHidden(int channel, bool hidden) override;
    void flushDecoders() override;
    void setAudioChannel(int channel) override;
    void setAudioEnabled(bool on) override;
    void sendAudio(const void *, int length, int channel) override;
    bool getRecordStartTime(int *, int *) override;
    bool getRecordEndTime(int *, int *) override;
    void recDateSessionCommand(int a, int b, int c, int d) override;
    void restartThumbSession() override;
    void restartRecDateSession() override;
    bool allChannelsFinished() override;
    SITEINFO *getSiteInfo() override;
    int queryThumbSession(int a, int b, int c) override;
    int queryRecDateSession(int a, int b, int c) override;
    void dropThumbSession() override;
    void dropRecDateSession() override;
    void onVideoPacket(READVSTREAM *) override;
    void setChannelDisplaySize(int flag, int channel, int width, int height) override;
    bool requestCapture(int channel) override;
    void notePictureOnScreen(int channel, int date, int time, int millisecond) override;
    void resetChannel(int channel, int flag) override;
    bool isChannelActive(int channel) override;
    bool getChannelState(int kind, quint64 *channelMask) override;
    int onChannelNotify(quint32 code, int channel, int flag) override;
    void setLiveStorage(QString, bool enable, bool keyFramesOnly) override;
    bool isLiveStorageEnabled() override;
    void setChannelMinDecodeSize(int channel, bool on) override;
    void setChannelTitle(int channel, std::string, int a, int b) override;
    void channelNoop(int channel) override;

    // The record open received (test thread only while the fake fires).
    SITEINFO info;

    // What the queries answer (test thread only). A time answers false
    // unless ok is set.
    struct TimeAnswer {
        bool ok = false;
        int date = 0;           // yyyymmdd
        int time = 0;           // hhmmss
    };
    TimeAnswer seekTime, playTime, channelPlayTime, recordStart, recordEnd;
    // The month table takeTimeTableData hands out (none, month 0, unless set).
    TIMETABLEDATA timeTable;
    int playMode = PLAY_MODE_FORWARD;
    bool finished = false; // what allChannelsFinished answers
    int speedIndex = SPEED_INDEX_NORMAL;

private:
    using Job = std::function<void()>;

    void record(const char *name, std::vector<qint64> args = {});
    static bool answerTime(const TimeAnswer &a, int *y, int *mo, int *d, int *h, int *mi, int *s);
    void enqueue(Job job);
    void firePicture(int channel, const Picture &picture, bool isCapture);
    void run();

    // Counted on whichever thread destroys the site.
    std::atomic<int> *m_destroyed;

    mutable std::mutex m_callLock;
    std::vector<Call> m_calls;          // guarded by m_callLock

    std::vector<Picture> m_recording;   // test thread until emitRecording copies it

    // The callbacks fired, copied by open: guarded by m_jobLock.
    SITEINFO m_firing;
    mutable std::mutex m_jobLock;
    std::condition_variable m_jobWake;  // a job came, or the thread must end
    std::condition_variable m_idleWake; // the queue ran empty
    std::deque<Job> m_jobs;             // guarded by m_jobLock
    bool m_busy = false;                // a job is running; guarded by m_jobLock
    bool m_stopped = true;              // guarded by m_jobLock
    bool m_quit = false;                // guarded by m_jobLock
    int m_fired = 0;                    // guarded by m_jobLock
    std::thread m_thread;
};
