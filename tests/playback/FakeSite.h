/*
 * Answers ISite calls with fixed values: nothing is played, decoded or timed, and most calls leave
 * no trace. open copies the caller's record into info, and getSiteInfo returns the address of that
 * same member, so a caller reads back what it passed in. The destructor adds one to an outside
 * counter, which lets a test check that the site's owner has let go of it. Apart from that record,
 * no answer depends on an earlier call, so the methods can be called in any order.
 */
#pragma once
// A site that does nothing, for tests that drive ISite callers. It counts
// its destructions into a caller's counter.

#include "ISite.h"

class FakeSite : public ISite
{
public:
    // The counter is borrowed: it must outlive the site, because the destructor writes through it.
    // Without one, destruction goes uncounted.
    explicit FakeSite(int *destroyed = nullptr) : m_destroyed(destroyed) {}
    ~FakeSite() override
    {
        // Added to, not set, so two sites sharing a counter that starts at 0 leave it at 2.
        if (m_destroyed)
            ++*m_destroyed;
    }

    void reset(int) override {}
    void stop() override {}
    void close() override {}
    void open(const SITEINFO *info) override
    {
        // The parameter hides the member, hence this->. A null record keeps the earlier one; a
        // second open replaces it.
        if (info)
            this->info = *info;
    }
    void reopen() override {}
    void seek(int, int, int, int, int, int, bool) override {}
    // False leaves the outputs untouched here and in the time getters below, so a caller sees
    // whatever its variables held before.
    bool getSeekTime(int *, int *, int *, int *, int *, int *) override { return false; }
    bool getPlayDateTime(int *, int *) override { return false; }
    bool getPlayTime(int *, int *, int *, int *, int *, int *) override { return false; }
    bool getChannelPlayDateTime(int, int *, int *) override { return false; }
    bool getChannelPlayTime(int, int *, int *, int *, int *, int *, int *) override { return false; }
    void dropCalendarSession() override {}
    void takeCalendarData(CALENDARDATA *) override {}
    void playForward() override {}
    void playReverse() override {}
    void stepForward() override {}
    void stepBackward() override {}
    int setSpeed(int, bool) override { return 0; }
    void pause() override {}
    void resume() override {}
    // The pointer must not be null. The mode stays forward even after playReverse or a step.
    void getPlayMode(int *mode) override { *mode = PLAY_MODE_FORWARD; }
    void getSpeedIndex(int *speedIndex) override { *speedIndex = SPEED_INDEX_NORMAL; }
    void setChannelStream(int, int, int, int) override {}
    int getChannelStream(int) override { return 0; }
    void setChannelStreamAt(int, int, int) override {}
    void requestMonthCalendar(int) override {}
    void takeTimeTableData(TIMETABLEDATA *) override {}
    int getTimeTableValue() override { return 0; }
    void closeChannel(int) override {}
    void closeChannels(quint64) override {}
    int openChannels(quint64) override { return 0; }
    bool isEmpty() override { return true; }
    bool sourceRequestA(int, int, int, int, int) override { return false; }
    bool sourceRequestB(int, int, int) override { return false; }
    void setDecoderOption(int, void *) override {}
    void startExport(QString, int, int, int, int) override {}
    // True although isExporting is false for every channel: stopping with no export running counts
    // as success.
    bool stopExport(int) override { return true; }
    bool isExporting(int) override { return false; }
    void openChannelsAt(quint64, quint64, int, int) override {}
    bool sourceRequestC(int, int, int) override { return false; }
    int counterValue() override { return 0; }
    void setChannelHidden(int, bool) override {}
    void flushDecoders() override {}
    void setAudioChannel(int) override {}
    void setAudioEnabled(bool) override {}
    void sendAudio(const void *, int, int) override {}
    bool getRecordStartTime(int *, int *) override { return false; }
    bool getRecordEndTime(int *, int *) override { return false; }
    void recDateSessionCommand(int, int, int, int) override {}
    void restartThumbSession() override {}
    void restartRecDateSession() override {}
    // Stays false, so a caller that loops until the channels finish never gets out.
    bool allChannelsFinished() override { return false; }
    // Points into this object: changes made through it show in info, and it dies with the site.
    SITEINFO *getSiteInfo() override { return &info; }
    int queryThumbSession(int, int, int) override { return 0; }
    int queryRecDateSession(int, int, int) override { return 0; }
    void dropThumbSession() override {}
    void dropRecDateSession() override {}
    void onVideoPacket(READVSTREAM *) override {}
    void setChannelDisplaySize(int, int, int, int) override {}
    bool requestCapture(int) override { return false; }
    void resetChannel(int, int) override {}
    bool isChannelActive(int) override { return true; }
    bool getChannelState(int, quint64 *channelMask) override
    {
        *channelMask = 0;
        // Success with an empty mask, whatever state is asked for: the caller meets "no channels",
        // not a failed query.
        return true;
    }
    int onChannelNotify(quint32, int, int) override { return 0; }
    void setLiveStorage(QString, bool, bool) override {}
    bool isLiveStorageEnabled() override { return false; }
    void setChannelMinDecodeSize(int, bool) override {}
    void setChannelTitle(int, std::string, int, int) override {}
    void channelNoop(int) override {}

    SITEINFO info;  // the record open received

private:
    int *m_destroyed;
};
