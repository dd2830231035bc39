#pragma once
// The export tap of a decode worker: while an export runs, every picture the
// worker hands on (AVI: the decoded picture with a time overlay) or its
// packet (MP4: the compressed stream) goes to the export writer.
//
// Any thread may start, stop and ask; the decode thread feeds. The writer is
// guarded by the tap's lock, which the decode thread holds while feeding: a
// picture decoded while an export starts waits for the new writer.

#include "Packets.h"
#include "FFmpegHandles.h"
#include "PlaybackPtr.h"
#include "VideoStream.h"

#include <QString>
#include <QtGlobal>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class READVSTREAM;
struct AVFrame;
struct VIDEOSTREAM;

class VideoExportTap
{
public:
    using Time = boost::posix_time::ptime;

    // mode 1 is batch conversion: the worker holds its pictures until the
    // first start or stop, so no picture misses the file.
    explicit VideoExportTap(quint8 mode);
    ~VideoExportTap();
    VideoExportTap(const VideoExportTap &) = delete;
    VideoExportTap &operator=(const VideoExportTap &) = delete;

    // The export mode (1 batch conversion, else 0 or the mode of the last start).
    quint8 mode() const { return exportMode.load(); }
    // A conversion waits for its writer (see the constructor).
    bool isAwaitingWriter() const { return awaitingWriter.load(); }
    // A writer exists: the worker decodes at the packet's size.
    bool hasWriter() const { return writerAttached.load(); }
    // The writer only copies the compressed stream (MP4): a worker whose
    // pictures nobody watches need not decode for it.
    bool isCopyOnly() const { return copyOnly.load(); }
    // The picture record of an undecoded packet for a copy-only writer: the
    // packet's size, no pixels.
    static void packetPicture(int width, int height, VIDEOSTREAM *stream);
    // The name the AVI overlay shows.
    void setChannelName(std::string name);

    // A picture handed to the screen before an export starts: an AVI file
    // begins with the one on the screen and goes on with those handed on
    // after it (an MP4 copy has them in its lead-in). frame null: none.
    struct ShownAtStart
    {
        const AVFrame *frame = nullptr;
        const READVSTREAM *packet = nullptr; // its packet (time, rate)
        int width = 0, height = 0; // its packet's size
        Time time{boost::date_time::not_a_date_time};
        bool reverse = false;
        quint64 run = 0;
    };

    // The identity of a picture the screen reports (see setScreenSource):
    // its packet's yyyymmdd, hhmmss and millisecond in one number; 0 for none.
    static qint64 pictureKey(int date, int time, int millisecond);
    // Reads the channel's record of the picture its tile shows: false while
    // the tile has told of no paint (every picture goes to the writer as it
    // is fed); else *key is the record's key, 0 while nothing is painted at
    // the present place. Called with the tap's lock held.
    using ScreenRecord = std::function<bool(qint64 *key)>;
    // Where the tap reads the record; set before any other thread uses the
    // tap. With a tile that tells, a picture fed while an export runs waits
    // until the tile has painted it (or a bounded number of newer ones wait
    // too), and a stop ends the file with the picture on the screen.
    void setScreenSource(ScreenRecord record) { screen = std::move(record); }
    // The record's key now (0: none, or no tile tells).
    qint64 keyOnScreen() const;

    // See CVideoDecodeItem::startExport; measuredFps stands for a rate of 0
    // or less (0 when nothing is known: the first picture's then). `shown`: the picture on the
    // screen first, then those handed on after it, oldest first. An AVI
    // writer takes the first on the caller's thread; the others wait for
    // the screen as fed pictures do.
    bool start(const QString &path, int type, quint8 mode, int fps, int measuredFps,
               const std::vector<ShownAtStart> &shown);
    // See CVideoDecodeItem::stopExport.
    bool stop();
    // See CVideoDecodeItem::discardExport.
    void discard();
    // The recording ended under the running export: the file is finished
    // with what it holds and the export is reported as ended early for
    // reason (an ExportFailure) by takeFailure. False when none ran;
    // *kept (when given) false also when its file could not be finished.
    bool endEarly(int reason, bool *kept = nullptr);
    // A writer runs: false once stopped and after a failed write.
    bool isExporting();
    // Finishes and releases the writer, leaving the mode as it is (join).
    void close();

    // Why the last export made no file or stopped before its end: the
    // refused start, the failed write or the failed finish.
    struct Failure
    {
        int reason = 0;  // ExportFailure; NONE: nothing failed
        int type = 0;    // IExport::Type of the export
        QString path;    // the path the export was started with
    };
    // Hands the last failure over once; NONE afterwards and after a start.
    Failure takeFailure();

    // Decode thread: hands the picture (AVI) or the deciphered payload (MP4)
    // to the writer, when one runs. reverse: the pictures come in reverse
    // (durations count backwards). run: the worker's queue generation the
    // packet was taken in; a new one means the worker was flushed (a seek,
    // a speed or direction change, a step that moved the readers): the
    // packets before it do not lead on to this one. True when the writer
    // failed here (disk full, folder gone): the export has ended and its
    // file is removed.
    bool feed(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream, const Time &time,
              bool reverse, quint64 run);
    // Decode thread: a packet decoded but not shown (it leads up to the
    // picture to go on from): kept for the lead-in of an MP4 export.
    void remember(const READVSTREAM &packet, const QByteArray &payload, const Time &time, quint64 run);
    // Decode thread: a packet went through the decoder but not to the writer
    // (no picture came of it): a copy of the stream cannot go on before the
    // next key frame. time: the packet's; in a conversion the pictures that
    // could not be decoded before its first picture are time lost from
    // the start (see takeLostStart).
    void skipped(quint64 run, const Time &time = Time(boost::date_time::not_a_date_time));
    // Decode thread, after feed: a conversion's AVI began with time lost to
    // pictures that could not be decoded; *to: the time of the first
    // picture it holds. Told once.
    bool takeLostStart(Time *to);

    // Export files run at 30 at most.
    static int exportRate(int unitsPerSecond);
    // The rate of the recording a packet comes from: its own where the
    // reader knows it, else the units counted in the last second.
    static int sourceRate(const READVSTREAM &packet);
    // Its exact rate as a fraction; 0/0 when the reader cannot tell.
    static void exactRate(const READVSTREAM &packet, int *numerator, int *denominator);
    // A time as EXPORTFRAME::timeMs (kNoTime for not-a-time).
    static qint64 timeMs(const Time &time);
    // The size a writer gives a decoded picture: *width x *height (its
    // packet's declared size) while the picture has the size the recording
    // declares, else the picture's own.
    static void pictureSize(const READVSTREAM *packet, const AVFrame *picture, int *width, int *height);

    // Packets kept for a lead-in at most: beyond, a stream without key
    // frames this close gets none.
    static constexpr int kLeadLimit = 600;

private:
    // lock held. False when the writer's file was lost.
    bool release();
    // lock held: hands one picture or packet to the writer.
    // durationMs: the time handed over for the previous frame; -1 measures
    // it from the frames' times.
    void write(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream, const Time &time,
               bool reverse, int durationMs = -1);
    // The name the stamp gives the packet's channel (takes nameLock).
    std::string stampName(const READVSTREAM &packet);
    // lock held: an MP4 copy begins with the lead-in through the pictures
    // on the screen at the start (see start).
    void copyThroughShown(const std::vector<ShownAtStart> &shown);
    // lock held: hands the picture on the screen at the start to the writer.
    void writeShown(const ShownAtStart &shown);
    // feed without the lock and the failure check.
    void feedLocked(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                    const Time &time, bool reverse, quint64 run);
    // A tile tells what it paints (see ScreenRecord).
    bool screenTells() const;
    // lock held: fed pictures wait for the screen (see setScreenSource).
    bool holdsBack() const;
    // lock held: what waits for the screen, oldest first. A picture, or a
    // packet remembered or skipped after a waiting picture (kept in order).
    struct Held
    {
        enum Kind { Picture, Remembered, Skipped } kind = Picture;
        READVSTREAM packet; // its payload shared, not copied
        QByteArray payload;
        VIDEOSTREAM stream; // its pointers into frame or pixels
        ffhandles::FramePtr frame;
        std::vector<uint8_t> pixels;
        Time time{boost::date_time::not_a_date_time};
        bool reverse = false;
        quint64 run = 0;
        qint64 key = 0;
        qint64 bytes = 0;
    };
    // lock held: hands the oldest waiting entry on (or drops it without a writer).
    void releaseFront();
    // lock held: hands on the waiting entries up to the picture on the
    // screen, when it is among them; true then.
    bool releaseThroughShown();
    // lock held: an export ends: the waiting pictures the screen has shown
    // go to the writer, the others are dropped.
    void settleHeld();
    // lock held: keeps a fed picture waiting (its picture referenced or copied).
    void hold(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream, const Time &time,
              bool reverse, quint64 run);
    void holdEvent(Held::Kind kind, const READVSTREAM *packet, const QByteArray &payload, const Time &time,
                   quint64 run);
    // lock held: the running export failed for that ExportFailure.
    void keepFailure(int reason);
    // lock held: the index in the lead of its latest key frame (0 when none).
    size_t lastKeyInLead() const;
    // lock held: keeps the packet for a lead-in (from the key frame before
    // the latest, for the pictures still on their way to the screen).
    void keepLead(const READVSTREAM &packet, const QByteArray &payload, const Time &time, bool reverse);
    // lock held: notes the run of the packet at hand (see feed).
    void followRun(quint64 run);
    // lock held: the packets before now do not lead on to the next one.
    void breakChain();
    // lock held: a copy of the stream (MP4) goes on at the packet: with the
    // lead-in when it is no key frame, else from the next key frame. False
    // when the packet cannot be written; *durationMs the time to hand over
    // with it (-1: measured).
    bool resumeAt(const READVSTREAM &packet, const Time &time, bool reverse, int *durationMs);

    std::atomic<quint8> exportMode{0};
    std::atomic<bool> awaitingWriter{false};
    std::atomic<bool> writerAttached{false};
    std::atomic<bool> copyOnly{false};
    ScreenRecord screen;

    // Pictures that wait for the screen at most (a window too busy to paint
    // gets the oldest written, so the file ends a little past its picture).
    static constexpr int kHeldLimit = 512;
    static constexpr qint64 kHeldBytes = 64LL << 20;
    // Keys of the last pictures written: a picture on the screen among them
    // has gone to the file already, and what waits came after it.
    static constexpr int kWrittenKeys = 1024;

    std::mutex lock;
    // Guarded by lock.
    ExportPtr writer;
    // Time of the last frame the writer took; not-a-time before the first
    // and after a refused frame.
    Time previousTime{boost::date_time::not_a_date_time};
    // The latest time written since the start: an MP4 copy writes nothing
    // at or before it.
    Time lastWritten{boost::date_time::not_a_date_time};
    // The rate measured when the export started: for a picture whose
    // packet tells none.
    int fallbackFps = 0;
    std::vector<uint8_t> overlayPicture; // the AVI picture with its overlay (pictures not from a decoder)
    // The packets since the key frame before the last, shown or only decoded: an MP4
    // copy of the stream cannot begin between key frames, so it begins with
    // these at the key frame before the first picture shown after its start.
    struct LeadPacket
    {
        READVSTREAM packet; // its payload shared, not copied
        QByteArray payload;
        Time time;
    };
    std::vector<LeadPacket> lead;
    bool leadBroken = true; // until a key frame: no lead to keep
    // An MP4 export has written nothing yet (start), or nothing since the
    // worker was flushed (resumed): its next picture needs what leads to it.
    bool leadPending = false;
    bool resumed = false;
    // An MP4 copy waits for a key frame: nothing it holds leads on to the
    // pictures at hand.
    bool awaitingKey = false;
    bool wroteAny = false;      // the writer took a frame since the start
    // A conversion's first packets gave no picture: the time of the first
    // of them, and the time of the picture the blank start ran up to.
    Time lostFrom{boost::date_time::not_a_date_time};
    Time lostStartTo{boost::date_time::not_a_date_time};
    std::deque<Held> held;
    qint64 heldBytes = 0;
    std::deque<qint64> writtenKeys;
    // The time of the last picture an AVI took at its start: the same
    // picture fed once more (it was on its way to the screen) is not
    // written twice.
    Time startedWith{boost::date_time::not_a_date_time};
    quint64 currentRun = 0;
    bool runKnown = false;
    std::string overlayText;
    Failure failure;
    Failure running;       // type and path of the export that runs
    // Guarded by nameLock (taken inside lock).
    std::mutex nameLock;
    std::string channelName;
};
