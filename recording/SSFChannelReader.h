#pragma once
// Reads the recordings of one channel, one data unit at a time, in time
// order: forward unit by unit at normal speed, or hopping from key frame to
// key frame (fast forward, every reverse speed). Video units wait as the
// current packet until the media source delivers them; audio units go to
// the audio callback at once. Each file it leaves is reported with status
// 17, a protected file opened with another password with status 6.
//
// Lock order: media-source lock, then this reader's lock, then the file's.
//
// Its parts: SSFChannelReader.cpp opens and closes files; ...Files.cpp the
// file list and side files; ...Units.cpp reads units; ...Damage.cpp goes
// past damaged data; ...Chain.cpp overlaps between files; ...Seek.cpp
// positioning, ...Entry.cpp the entries it uses; ...Rate.cpp the
// recording's rate; ...Stand.cpp reads that fail and files that change.

#include "MediaSourceInfo.h"
#include "Packets.h"
#include "RecordFormat.h"
#include "SSFile.h"
#include "StreamDamage.h"
#include "TimeTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <chrono>
#include <functional>
#include <boost/date_time/posix_time/ptime.hpp>
#include <memory>
#include <mutex>
#include <vector>

class SSFChannelReader
{
public:
    // Local calendar time with microsecond resolution; not_a_date_time when
    // there is none.
    using Time = boost::posix_time::ptime;

    // Bound of a recording header.
    static constexpr int UNIT_BUFFER_SIZE = 4194304;

    enum Direction : int { Forward = 0, Reverse = 1, Paused = 4 };

    // file: the object the reader reads its recordings through (tests make
    // its reads fail); null for a plain SSFile.
    SSFChannelReader(int channel, const MEDIASOURCEINFO &info, std::unique_ptr<SSFile> file = nullptr);
    ~SSFChannelReader();

    SSFChannelReader(const SSFChannelReader &) = delete;
    SSFChannelReader &operator=(const SSFChannelReader &) = delete;

    // ---- file list, filled by the folder scan before playback ----
    void addRecordingFile(const QString &path);
    void addIndexFile(const QString &path);
    void addTimeTableFile(const QString &path);
    // Orders the recordings by (start, end) of their side files; files
    // whose side file cannot be read go last, in the order they came.
    void sortFiles();
    // Start of the first and end of the last file that have a readable
    // side file.
    void updateRecordRange();
    // After sortFiles: files whose time overlaps another file of the list
    // (a copy under another name) leave the list, so that the channel never
    // plays a time twice (SSFChannelReaderChain.cpp). Returns each file left
    // out with the file kept for its time.
    struct LeftOut {
        QString path;
        QString kept;
    };
    QVector<LeftOut> leaveOutOverlaps(const QString &preferred = QString());
    Time recordStart();
    Time recordEnd();
    // After updateRecordRange: where each file's data lie as its side file
    // tells (entries carry whole seconds: up to a second past the last).
    std::vector<std::pair<Time, Time>> fileSpans();
    QStringList recordingFiles();

    // ---- playback ----
    void selectFirstFile();
    // Opens the current file; a file found damaged (its header) or
    // protected by another password is reported and the next one in the
    // play direction is tried. False when none opened. A file that cannot
    // be opened (gone, refused) or whose header cannot be read for a read
    // error counts as opened: the reader stands there (isStalled). (A
    // conversion passes over a file that cannot be opened: it waits for
    // nothing.)
    bool openCurrentFile();
    // Reports status 17 when a file was open; returns the path it closed.
    QString closeCurrentFile();
    // Reads one unit (or moves on to the next file first). A unit that
    // cannot be read (a bad length, the end marker amid the data) is passed
    // over to the next unit when the damage held no picture (StreamDamage.h),
    // else to the next table entry after it, else the next whole key frame,
    // with one warning and one status 18 for the skipped bytes; the end marker with nothing
    // whole after it, or only units back in time (an older recording
    // written over), ends the file. The search for that key frame reads at
    // most RESYNC_SLICE bytes per call: a call that leaves it unfinished
    // delivers nothing and the next call goes on with it, unless the reader
    // was repositioned or closed meanwhile.
    void readNextUnit();
    static constexpr qint64 RESYNC_SLICE = 1 << 20;
    // A search past damage is under way (see readNextUnit).
    bool isResyncing();

    // Reads of the open file failed for longer than SSFile waits: the reader
    // stands at the unit it could not read, with its time and no packet,
    // and readNextUnit reads nothing until resumeAt. Reported once with
    // SOURCE_STATUS_FILE_UNREADABLE; any reposition ends it. Reads that fail
    // while a file's header is read at its opening stand the same way, at
    // that file (not damage: the file is not passed over).
    bool isStalled();
    static constexpr int STALL_RETRY_MS = 1000;
    // Called without the media source's lock: when a retry is due (every
    // STALL_RETRY_MS), one read of the file where the reader stands (or an
    // open of a file that could not be opened). True once it succeeded; the
    // reader then waits for resumeAt.
    bool retryStalled();
    // Called without the media source's lock, with the page's time: a
    // stand at a file that cannot be opened, or amid one removed meanwhile,
    // ends once the page has gone past that file's pictures. True then; the reader waits for resumeAt,
    // which tells the file gone (if not yet told) and joins the page.
    bool passedBy(int yyyymmdd, int hhmmss);
    // After retryStalled succeeded: reports SOURCE_STATUS_FILE_READABLE and
    // goes on at yyyymmdd hhmmss in the play direction, or where it stood
    // when yyyymmdd is 0 or the page has not come as far. A stand not yet
    // reported (see waitOutside) goes on where it stood without a report:
    // nothing was given up there. Going on at the page's time, the first
    // packet carries that time (READVSTREAM::showFromDate): the pictures
    // before it only lead up to it.
    void resumeAt(int yyyymmdd, int hhmmss);

    // Called without the media source's lock, about every
    // OPEN_FILE_CHECK_MS while it plays: whether the open file's folder
    // answers without it, or its name holds another file now
    // (SSFile::replacedUnderItsName). True once per opened file that was
    // removed or replaced; the caller then tells it under the source's lock
    // (tellRemovedWhileOpen, status 25 or 26), and the channel plays on
    // what the open file still holds. Also true once for the last file of
    // the list read to its end and cut (told as 28) or removed (25) since.
    bool findRemovedWhileOpen();
    void tellRemovedWhileOpen();
    static constexpr int OPEN_FILE_CHECK_MS = 1000;

    // Before playback: a read error is not waited for under the reader's
    // lock (held under the media source's); the reader stands at once, and
    // the retries of retryStalled, made outside the locks, wait out the
    // first SSFile::READ_RETRY_MS (every SSFile::READ_RETRY_STEP_MS). Only a
    // stand that outlasts that is reported, by tellStall.
    void waitOutside();
    // Under the media source's lock: reports a stand that has outlasted
    // SSFile::READ_RETRY_MS (once).
    void tellStall();

    Time currentTime();
    bool isFinished();
    // The time of the last picture of the file read last, when the reader
    // left it past damage that ran to its end and nothing was read after
    // (not_a_date_time otherwise): a lost stretch ends there.
    Time lostTailTime();
    // The video packet read last, owned by the reader until its next read.
    READVSTREAM *currentVideo();

    // lastWhenPast (forward only): a target after every picture of the
    // channel starts at the last key frame of its last file instead of
    // leaving the reader finished, so that its last picture can be shown.
    void seekToTime(int yyyymmdd, int hhmmss, bool lastWhenPast = false);
    void setSpeed(int speedIndex, int reserved, int year, int month, int day, int hour, int minute, int second);
    void playForward(int reserved, int year, int month, int day, int hour, int minute, int second);
    void playReverse(int reserved, int year, int month, int day, int hour, int minute, int second);
    // playForward for a seek that stands still at the target (paused):
    // seekToTime with lastWhenPast.
    void playForwardOrLast(int year, int month, int day, int hour, int minute, int second);
    void gotoFileStart();
    void gotoFileEnd();

    int direction() const { return m_direction; }
    int speedIndex() const { return m_speedIndex; }
    int currentFileIndex();
    int entryIndex();
    int entryCount();

    // While deferring (repositioning on a helper thread), status reports
    // and audio packets wait, in order, for flushDeferred on the caller's
    // thread; fire false drops them.
    void setDeferCallbacks(bool defer);
    void flushDeferred(bool fire);

    // Holds the reader's lock over a series of calls (one unit's read and
    // the queries after it).
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock<std::recursive_mutex>(m_mutex); }

    const int channel;
    // 1: the playback loop may deliver this channel (flow control).
    std::atomic<quint8> readyFlag{0};

    // Calendar time of yyyymmdd hhmmss plus milliseconds; not_a_date_time
    // when it is no valid date (year 1400..9999) and time of day.
    static Time makeTime(int yyyymmdd, int hhmmss, int millisecond = 0);

    // The exact rate of units `intervals` apart over spanMs of unit times
    // (whole milliseconds): a whole number of units a second or its NTSC
    // kin (30000/1001 and the like), whichever lies nearest, when within
    // 0.2 %; false (0/0) otherwise and for a stretch under a second.
    static bool exactRate(int intervals, qint64 spanMs, int *numerator, int *denominator);

private:
    struct FileItem {
        QString path;
        bool keyed = false;   // start/end computed
        Time start;           // of the first side-file entry
        Time end;             // of the last one
        bool tailKnown = false;
        Time tail;            // of the last unit after the last entry
    };
    struct Entry {
        qint64 offset = 0;
        Time time;
    };

    bool recorderLayout() const { return m_info.layoutMode == 2; }
    // Forward from one file to the next (SSFChannelReaderChain.cpp): the
    // time of the last unit played before it and the file that played it.
    // The next file's units up to that time are passed over, and once one
    // was, its pictures up to a key frame after it; a file with nothing
    // after that time is told left out.
    struct ChainFloor {
        Time time{boost::posix_time::not_a_date_time};
        QString from;
        bool passed = false;
    };
    ChainFloor m_chainFloor;
    QStringList m_toldLeftOut;
    ChainFloor leaveForNextFile();
    bool passOverAtChain();
    void computeKeys();
    Time fileStartTime(const QString &path);
    Time fileEndTime(const QString &path);
    // The time of the file's last whole unit: its pictures go on past the
    // last entry's time. Read once per file.
    Time fileTailTime(FileItem &file);
    bool loadEntries(const QString &path, QVector<Entry> &entries);
    static void entriesOf(const VORNE_STRUCTURE::VORNE_IDXFILE &idx, qint64 fileSize, QVector<Entry> &entries);
    static void entriesOf(const VORNE_STRUCTURE::ORVA_TTXFILE &ttx, QVector<Entry> &entries);
    bool stepFile();
    bool openFile(int index);
    bool readHeader();
    bool advanceFile();
    void handleUnit(const VORNE::REPLY_DATA &unit);
    // Counts a video unit of that second (0..59) towards m_recordingRate.
    void countRecordingRate(int second);
    // A unit starts at that place of the file: one that does not follow the
    // last unit read begins a new count.
    void noteUnitStart(qint64 at);
    // A run of damaged data met by one read: where it began, and the time
    // of the last unit read before it.
    struct Skip {
        qint64 from = -1;
        Time after;
        // The earliest unit met whose bytes run into the damage: where the
        // stretch begins in time when it is met playing backwards.
        Time cut;
        // The stretch held no picture: the pictures after it go on whole.
        bool picturesKept = false;
    };
    // What one step of readNextUnit came to: a unit read (or consumed), go
    // on reading, a search past damage left for the next call, or the file
    // is over.
    enum class Step { Done, Again, Searching, Leave, Stalled };
    Step readStep(Skip &skip);
    Step goPastDamage(qint64 at, int direction, int speed, Skip &skip, bool endMarker);
    bool runsIntoDamage(const QByteArray &payload);
    // Where a whole unit begins inside the unit just read (its payload from
    // payloadAt, its length to unitEnd) when no unit the units after it
    // confirm follows it; -1 else. The file stays at unitEnd.
    qint64 unitOverlapped(qint64 payloadAt, qint64 unitEnd, uint32_t unitTime, bool endsInZero);
    // The time of the last picture of the open file at or after `from`,
    // going past damage (recformat::lastPictureFrom), and no earlier than
    // the last entry of its table inside the file; not_a_date_time when
    // there is none.
    Time lastVideoTimeFrom(qint64 from);
    Time m_lostTail{boost::posix_time::not_a_date_time};
    Step searchOn(Skip &skip);
    void reportSkip(Skip &skip, qint64 resumedAt);
    // The search for a whole key frame past damage, while it lasts: the
    // damaged unit, the next byte to look at, and the run it belongs to
    // (not yet begun for an end marker, which is damage only when the data
    // go on after it).
    struct Search {
        qint64 at = -1;
        qint64 next = -1;
        bool endMarker = false;
        qint64 lastUnitTime = -1;
        Skip skip;
        Time after;
    };
    Search m_search;
    // The unit time of the last unit read from the open file; -1 when none.
    qint64 m_lastUnitTime = -1;
    bool unitClock(uint32_t unitTime, recformat::ClockTime &clock, Time *time);
    // The units per second of the open file's first whole second; also
    // sets m_exactRate from a longer stretch of its units.
    int recordingUnitsPerSecond();
    void deleteVideo();
    // mask 0: the source's channel mask.
    void reportStatus(int code, const QByteArray &text, quint64 mask = 0);
    // At the end of the open file's data: a file cut short, removed,
    // rewritten or replaced under the reader is reported, once per opened
    // file (SSFChannelReaderStand.cpp).
    void tellChangedFile();
    // After the header of the file just opened was read: keeps what the
    // file is (SSFile::keepHead). False, told changed and closed, when it
    // is not the recording this reader opened under that name before.
    bool keepOwnHead();
    bool m_toldChange = false;
    // Of each file opened, and of the one found removed while open.
    quint64 m_openSerial = 0;
    quint64 m_removedOpen = 0;
    int m_removedOpenCode = 0;   // what was found of it: removed or replaced
    bool m_endsInsideUnit = false;   // the open file ends inside a unit
    // The last file of the list, read to its end and left with nothing told
    // while its pictures still play from what was read: a cut made to it, or
    // its removal, now is still told (findRemovedWhileOpen). Cleared by the
    // next open or seek.
    struct LeftFile {
        QString path;
        qint64 size = -1;      // as it was read
        quint64 device = 0;
        quint64 inode = 0;
        quint64 serial = 0;    // m_openSerial when it was left
    };
    LeftFile m_left;
    bool m_leftCut = false;
    int m_leftCode = 0;   // what became of it: cut short or removed
    static bool cutSinceLeft(const LeftFile &left);
    // What became of a file left whole since: cut short, removed, or 0.
    static int changeSinceLeft(const LeftFile &left);
    // Files of the chain left at their end for the next one, with nothing
    // told: their pictures may still play, and a seek back would meet them,
    // so a cut or removal of one is told once (findRemovedWhileOpen), for
    // the timeline and the list to stop believing it. The latest few only;
    // cleared by a seek.
    static constexpr size_t PASSED_FILES_KEPT = 16;
    std::vector<LeftFile> m_passed;
    std::vector<std::pair<LeftFile, int>> m_passedChanged;   // found, not yet told
    bool findPassedChanged();
    struct Stall {
        bool on = false;
        bool readable = false;
        bool told = false;    // reported with SOURCE_STATUS_FILE_UNREADABLE
        // The file's header could not be read: the file is opened again, at
        // goOn (a seek's target) when there is one, else where the play
        // direction enters it.
        bool atOpen = false;
        Time goOn{boost::posix_time::not_a_date_time};
        bool lastWhenPast = false;
        // The file could not be opened at all; `gone`: it is missing while
        // its folder answers (the file alone has gone, told removed);
        // `passed`: the page went past it (passedBy).
        bool unopened = false;
        bool gone = false;
        bool passed = false;
        // A told stand amid an open file whose name its folder no longer
        // lists: it cannot come back, and is left once the page is past it.
        bool left = false;
        quint64 serial = 0;   // of this stall, so a retry outlived by a reposition is dropped
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point nextTry;
    };
    Stall m_stall;
    quint64 m_stallSerial = 0;
    std::atomic<bool> m_waitOutside{false};
    void beginStall(bool atOpen, bool unopened = false);
    void reportStall();
    // path is missing while its folder is there, holds something and does
    // not list it: the file alone has gone, not the storage it lies on.
    static bool goneFromItsFolder(const QString &path);
    // The first video packet read from now on carries it (see resumeAt).
    Time m_showFrom{boost::posix_time::not_a_date_time};
    void showFrom(const Time &page);
    // After a stand at a file's opening: that file again, from where the
    // play direction enters it.
    void reopenCurrentFile();
    // The current file opened again and read from its first or last entry
    // (without a table: from its first unit).
    void readFileAgainFrom(bool lastEntry);
    // The seek under way: its target, for a stand at the opening of the file
    // it lands in.
    Time m_seekTarget{boost::posix_time::not_a_date_time};
    bool m_seekLastWhenPast = false;
    void reposition(int yyyymmdd, int hhmmss);
    // Where to go for entry index of the open file: its offset when the
    // unit there is a whole video key frame of its time. Else, when the
    // recording has a key frame of that time elsewhere, the table is told
    // lying, the entry points at that key frame from then on, and the answer
    // is the last key frame at or before target (that one without a target)
    // (SSFChannelReaderEntry.cpp). Without one (damage in the recording, or
    // no times) the entry is believed and the reader goes past the damage.
    qint64 checkedEntryOffset(int index, const Time &target = Time(boost::posix_time::not_a_date_time));

    std::recursive_mutex m_mutex;
    MEDIASOURCEINFO m_info;

    QVector<FileItem> m_files;
    QStringList m_indexFiles;
    QStringList m_timeTableFiles;
    Time m_recordStart;
    Time m_recordEnd;
    int m_currentIndex = -1;

    VORNE_STRUCTURE::ORVA_TTXFILE m_ttx;
    VORNE_STRUCTURE::VORNE_IDXFILE m_idx;
    QVector<Entry> m_entries;   // of the open file; cleared at every open
    int m_entryIndex = -1;

    std::unique_ptr<SSFile> m_fileStore;
    SSFile &m_file;
    READVSTREAM *m_currentVideo = nullptr;   // null or m_videoStore
    // The packet object is kept from unit to unit, and its bytes too once
    // the receiver has let go of them (see takePayload).
    std::unique_ptr<READVSTREAM> m_videoStore;
    QByteArray takePayload(qint64 size);
    // The unit being read, kept to spare its construction per unit; every
    // head parse sets all of it but the payload.
    VORNE::REPLY_DATA m_unit;
    VORNE_STRUCTURE::HEADERUNIT m_header;
    QByteArray m_cameraName;   // of m_header, as packets carry it
    // The calendar day of the last unit time looked up, and its date.
    qint64 m_clockDay = 0;
    bool m_clockValid = false;
    int m_clockDate = 0;
    Time m_clockDayStart;

    Time m_currentTime;
    std::atomic<int> m_speedIndex{8};
    std::atomic<int> m_direction{Forward};

    bool m_defer = false;
    std::vector<std::function<void()>> m_deferred;

    // The next video packet is the first after damaged data (see READVSTREAM::afterDamage).
    bool m_markNextVideo = false;
    // The pace of the units read: whether damage took a picture with it.
    recformat::UnitPace m_pace;

    int m_lastSecond = -1;
    int m_unitsInSecond = 0;
    int m_unitsPerSecond = 1;

    // The recording's units per second (READVSTREAM::recordingUnitsPerSecond):
    // the open file's first second, then each whole second read unit after
    // unit. m_unitEnd: where the unit read last ends (-1: none, or it was
    // not whole).
    int m_recordingRate = 1;
    // The open file's exact rate (READVSTREAM::recordingRateNumerator): 0/0
    // when its units' times tell none.
    int m_exactRateNumerator = 0;
    int m_exactRateDenominator = 0;
    int m_rateSecond = -1;
    int m_rateCount = 0;
    bool m_rateWhole = false;
    qint64 m_unitEnd = -1;
};
