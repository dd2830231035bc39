/*
 * Acts as an ISite for tests: it logs the calls it receives and delivers prepared pictures, sound
 * and status messages to the callbacks that open() copied. The emit functions queue jobs, and one
 * worker thread runs them in order, one at a time. m_jobLock guards the queue, its flags and the
 * callback copy m_firing, while the call log has its own m_callLock. A test opens the site, emits,
 * waits with waitIdle() and then looks at the results. After stop() new jobs are dropped until
 * open() is called again.
 */
#include "FakeSite.h"

#include "IVCodec.h"
#include "PlaybackPtr.h"
#include "MediaSourceCodes.h"
#include "RecGen.h"
#include "VideoStream.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstring>

// The counter may be null; otherwise it must outlive this object, because the destructor
// increments it.
FakeSite::FakeSite(std::atomic<int> *destroyed) : m_destroyed(destroyed)
{
    m_thread = std::thread([this] { run(); });
}

// Discards the queued jobs, lets a running one finish and joins the worker. The counter goes up
// after the join, so a test that sees it change knows that no callback is running any more.
FakeSite::~FakeSite()
{
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        // Set under the lock so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification.
        m_quit = true;
        m_jobs.clear();
    }
    m_jobWake.notify_all();
    m_thread.join();
    if (m_destroyed)
        ++*m_destroyed;
}

// ---- what the fake received ----

void FakeSite::record(const char *name, std::vector<qint64> args)
{
    // Calls may arrive from the test's thread and, out of a callback, from the worker, so the log
    // needs a lock.
    std::lock_guard<std::mutex> guard(m_callLock);
    m_calls.push_back(Call{name, std::move(args)});
}

// Returns a copy, since the log can change on another thread as soon as the lock is released.
std::vector<FakeSite::Call> FakeSite::calls() const
{
    std::lock_guard<std::mutex> guard(m_callLock);
    return m_calls;
}

int FakeSite::callCount(const std::string &name) const
{
    std::lock_guard<std::mutex> guard(m_callLock);
    int count = 0;
    for (const Call &call : m_calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Searches from the newest entry backwards. Without a match the result is a default Call, so use
// callCount() to tell whether the call was made at all.
FakeSite::Call FakeSite::lastCall(const std::string &name) const
{
    std::lock_guard<std::mutex> guard(m_callLock);
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->name == name)
            return *it;
    return Call{};
}

void FakeSite::clearCalls()
{
    std::lock_guard<std::mutex> guard(m_callLock);
    m_calls.clear();
}

// ---- what the fake fires ----

void FakeSite::run()
{
    std::unique_lock<std::mutex> lock(m_jobLock);
    for (;;) {
        m_jobWake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_quit)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Covers the time between taking a job off the queue and finishing it. With the empty
        // queue as the only sign, waitIdle() and stop() could return during the last callback.
        m_busy = true;
        // The job must run unlocked: it takes m_jobLock itself to copy its callback, and the
        // callback may queue further jobs. The mutex is not recursive, so holding it here would
        // deadlock.
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        // Counts finished jobs, including those that found no callback to call.
        ++m_fired;
        if (m_jobs.empty())
            m_idleWake.notify_all();
    }
}

// Drops the job without notice while the site is stopped, so it never shows up in firedCount().
void FakeSite::enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        // A site fires nothing before open and after stop.
        if (m_stopped)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_jobWake.notify_one();
}

// Returns false if jobs are still queued or running after timeoutMs. When nothing has been emitted
// it returns true at once, so emit first and wait afterwards.
bool FakeSite::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_jobLock);
    return m_idleWake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return m_jobs.empty() && !m_busy; });
}

int FakeSite::firedCount() const
{
    std::lock_guard<std::mutex> guard(m_jobLock);
    return m_fired;
}

// Runs on the worker thread. The callback is copied under the lock and called without it, so the
// receiver can use emit functions or firedCount().
void FakeSite::firePicture(int channel, const Picture &picture, bool isCapture)
{
    VideoFrameCallback callback;
    {
        std::lock_guard<std::mutex> guard(m_jobLock);
        callback = m_firing.videoCallback;
    }
    if (!callback)
        return;
    // Like the real site: the pixels are the firer's and valid during the call only.
    QByteArray pixels = picture.rgba;
    PUSHVIDEO video;
    video.site = this;
    video.channel = channel;
    // The non-const data() detaches the shared byte array, so a receiver that writes to the pixels
    // changes only this local copy and not the stored picture.
    video.pixels = reinterpret_cast<quint8 *>(pixels.data());
    video.width = picture.width;
    video.height = picture.height;
    // Four bytes a pixel and no padding between rows: 16x8 gives 512. The picture's rgba must hold
    // at least that many bytes.
    video.byteSize = picture.width * picture.height * 4;
    video.date = picture.date;
    video.time = picture.time;
    video.millisecond = picture.millisecond;
    video.place = picture.place;
    // A capture carries no source size, camera name or frame rate from here; only ordinary
    // pictures get them.
    if (!isCapture) {
        video.sourceWidth = picture.width;
        video.sourceHeight = picture.height;
        video.cameraName = "Cam";
        video.fps = 10;
    }
    callback(&video, isCapture);
}

// Fills m_recording with real decoded pictures: it writes a short recording to a temporary folder
// and decodes the video units listed in the manifest, in order. Call it before emitRecording(). It
// succeeds only with exactly count pictures; after a failure m_recording may be empty or partly
// filled.
bool FakeSite::loadRecording(int width, int height, int count, bool hevc, QString *error)
{
    m_recording.clear();
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.video.codec = hevc ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
    spec.video.width = width;
    spec.video.height = height;
    spec.video.fps = 10;
    spec.video.gop = 5;
    // At 10 frames a second a picture lasts 100 ms, so a count of 20 needs 2000 ms. The factor and
    // fps must change together.
    spec.durationMs = count * 100;
    recgen::Manifest manifest;
    if (!dir.isValid() || !recgen::writeRecording(dir.filePath("fake.ssf"), spec, manifest, error))
        return false;

    VCodecPtr decoder(openVideoDecoder(false, hevc ? 1 : 0));
    if (!decoder) {
        if (error)
            *error = QStringLiteral("no decoder");
        return false;
    }
    for (const recgen::UnitInfo &unit : manifest.units) {
        if (!unit.video)
            continue;
        VIDEOSTREAM stream;
        stream.data = reinterpret_cast<const uint8_t *>(unit.plain.constData());
        stream.length = unit.plain.size();
        stream.hevc = hevc ? 1 : 0;
        // A unit that gives no picture is passed over; the comparison with count below turns the
        // shortfall into an error.
        if (!decoder->decode(&stream) || !stream.gotPicture)
            continue;
        Picture picture;
        picture.width = stream.width;
        picture.height = stream.height;
        // This constructor makes a deep copy, so the stored picture does not depend on the
        // decoder, which is released before any picture is fired.
        picture.rgba = QByteArray(reinterpret_cast<const char *>(stream.planes[0]), stream.byteSize);
        picture.date = unit.date;
        picture.time = unit.time;
        picture.millisecond = unit.millisecond;
        m_recording.push_back(picture);
    }
    decoder.reset();
    if (int(m_recording.size()) != count) {
        if (error)
            *error = QStringLiteral("decoded %1 of %2 pictures").arg(m_recording.size()).arg(count);
        return false;
    }
    return true;
}

// Queues one job per loaded picture, or none if nothing was loaded. Each job holds its own
// Picture, so loading another recording does not affect jobs already queued.
void FakeSite::emitRecording(int channel, bool isCapture)
{
    for (const Picture &picture : m_recording)
        enqueue([this, channel, picture, isCapture] { firePicture(channel, picture, isCapture); });
}

void FakeSite::emitSolidPictures(int channel, int count, int width, int height, quint32 rgba, quint64 place)
{
    Picture picture;
    picture.place = place;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(width * height * 4);
    // Takes the highest byte first, whatever the byte order of the machine: 0xFF800040 is stored
    // as FF 80 00 40, that is red 255, green 128, blue 0, alpha 64.
    const char bytes[4] = {char(rgba >> 24), char(rgba >> 16), char(rgba >> 8), char(rgba)};
    for (int i = 0; i < width * height; ++i)
        std::memcpy(picture.rgba.data() + i * 4, bytes, 4);
    picture.date = 20240131;
    for (int n = 0; n < count; ++n) {
        // Pictures are one second apart from 12:00:00, packed as hhmmss. For n = 75 the sum is
        // 120000 + 15 + 100 = 120115, or 12:01:15. The result is a valid clock time up to n =
        // 3599.
        picture.time = 120000 + n % 60 + n / 60 * 100;
        enqueue([this, channel, picture] { firePicture(channel, picture, false); });
    }
}

// Each block is built on the worker when its turn comes, so the sample buffer lives only as long
// as the callback.
void FakeSite::emitSoundBlocks(int channel, int count, int samples)
{
    for (int block = 0; block < count; ++block) {
        enqueue([this, channel, block, samples] {
            AudioDataCallback callback;
            {
                std::lock_guard<std::mutex> guard(m_jobLock);
                callback = m_firing.audioCallback;
            }
            if (!callback)
                return;
            std::vector<qint16> pcm(static_cast<size_t>(samples));
            // A sawtooth from -128 to 127 that runs on across blocks, so a lost or swapped block
            // can show as a jump. With 160 samples a block, block 0 ends at 31 and block 1 starts
            // at 32.
            for (int i = 0; i < samples; ++i)
                pcm[size_t(i)] = qint16((block * samples + i) % 256 - 128);
            AUDIODATA audio;
            audio.pcm = reinterpret_cast<quint8 *>(pcm.data());
            // The length is in bytes, two for each 16-bit mono sample.
            audio.length = samples * 2;
            audio.channels = 1;
            audio.bitsPerSample = 16;
            audio.sampleRate = 8000;
            audio.channel = channel;
            audio.site = this;
            callback(&audio);
        });
    }
}

void FakeSite::emitStatus(quint64 channelMask, int code, const std::string &text)
{
    emitSourceStatus(channelMask, code, text, SOURCE_KIND_FILE, false);
}

// The key and owner are read when the job runs, so a status still queued at a second open()
// carries the newer values. ownerIsSite chooses this object's address instead of the owner given
// to open().
void FakeSite::emitSourceStatus(quint64 channelMask, int code, const std::string &text, int sourceKind,
                                bool ownerIsSite)
{
    enqueue([this, channelMask, code, text, sourceKind, ownerIsSite] {
        SourceStatusCallback callback;
        quint64 key = 0, owner = 0;
        {
            std::lock_guard<std::mutex> guard(m_jobLock);
            callback = m_firing.statusCallback;
            key = m_firing.siteKey;
            owner = ownerIsSite ? quint64(reinterpret_cast<quintptr>(static_cast<ISite *>(this)))
                                : quint64(reinterpret_cast<quintptr>(m_firing.owner));
        }
        // An empty text is passed as null. Otherwise the pointer refers to the job's own string
        // and is valid only during the call.
        if (callback)
            callback(key, channelMask, code, text.empty() ? nullptr : text.c_str(), sourceKind, owner);
    });
}

// ---- ISite ----

void FakeSite::reset(int ignored) { record("reset", {ignored}); }

// Discards queued jobs and blocks until the running one has finished. Do not call it from a
// callback: the worker would wait for its own job to end.
void FakeSite::stop()
{
    record("stop");
    std::unique_lock<std::mutex> lock(m_jobLock);
    // Set before the wait so that the running callback cannot queue more. The worker signals
    // m_idleWake only when the queue is empty, so a new job would delay the wake-up.
    m_stopped = true;
    m_jobs.clear();
    // Stop is final: no callback runs once it returns.
    m_idleWake.wait(lock, [this] { return !m_busy; });
}

void FakeSite::close() { record("close"); }

// Logs the channel mask, or 0 for a null argument, in which case the info from before is used
// again. Opening also lifts the block that stop() put on new jobs.
void FakeSite::open(const SITEINFO *openInfo)
{
    record("open", {openInfo ? qint64(openInfo->channelMask) : 0});
    if (openInfo)
        info = *openInfo;
    std::lock_guard<std::mutex> guard(m_jobLock);
    // The worker reads this copy under the lock, while info is handed out by getSiteInfo() without
    // one.
    m_firing = info;
    m_stopped = false;
}

void FakeSite::reopen() { record("reopen"); }

void FakeSite::seek(int year, int month, int day, int hour, int minute, int second, bool isDst)
{
    record("seek", {year, month, day, hour, minute, second, isDst ? 1 : 0});
}

// Splits packed decimal numbers into their parts: time 134501 gives 13 from / 10000, 45 from / 100
// % 100 and 1 from % 100. When the answer is not ok, the outputs are left untouched.
bool FakeSite::answerTime(const TimeAnswer &a, int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    if (!a.ok)
        return false;
    *y = a.date / 10000;
    *mo = a.date / 100 % 100;
    *d = a.date % 100;
    *h = a.time / 10000;
    *mi = a.time / 100 % 100;
    *s = a.time % 100;
    return true;
}

bool FakeSite::getSeekTime(int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    record("getSeekTime");
    return answerTime(seekTime, y, mo, d, h, mi, s);
}

// Reports that no time is known and does not write to the outputs, so callers must check the
// result.
bool FakeSite::getPlayDateTime(int *, int *)
{
    record("getPlayDateTime");
    return false;
}

bool FakeSite::getPlayTime(int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    record("getPlayTime");
    return answerTime(playTime, y, mo, d, h, mi, s);
}

bool FakeSite::getChannelPlayDateTime(int channel, int *, int *)
{
    record("getChannelPlayDateTime", {channel});
    return false;
}

bool FakeSite::getChannelPlayTime(int channel, int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    record("getChannelPlayTime", {channel});
    return answerTime(channelPlayTime, y, mo, d, h, mi, s);
}

void FakeSite::dropCalendarSession() { record("dropCalendarSession"); }
void FakeSite::takeCalendarData(CALENDARDATA *) { record("takeCalendarData"); }
void FakeSite::playForward() { record("playForward"); }
void FakeSite::playReverse() { record("playReverse"); }
void FakeSite::stepForward() { record("stepForward"); }
void FakeSite::stepBackward() { record("stepBackward"); }

int FakeSite::setSpeed(int speedIndex, bool isDst)
{
    record("setSpeed", {speedIndex, isDst ? 1 : 0});
    return 0;
}

void FakeSite::pause() { record("pause"); }
void FakeSite::resume() { record("resume"); }

void FakeSite::getPlayMode(int *mode)
{
    record("getPlayMode");
    *mode = playMode;
}

// The parameter hides the field of the same name, hence the this-> in the assignment.
void FakeSite::getSpeedIndex(int *speedIndex)
{
    record("getSpeedIndex");
    *speedIndex = this->speedIndex;
}

void FakeSite::setChannelStream(int streamType, int channel, int date, int time)
{
    record("setChannelStream", {streamType, channel, date, time});
}

int FakeSite::getChannelStream(int channel)
{
    record("getChannelStream", {channel});
    return 0;
}

void FakeSite::setChannelStreamAt(int streamType, int channel, int value)
{
    record("setChannelStreamAt", {streamType, channel, value});
}

void FakeSite::requestMonthCalendar(int yyyymmdd) { record("requestMonthCalendar", {yyyymmdd}); }
// A null out is allowed and still logged. The table is copied and stays in place, so it can be
// taken again.
void FakeSite::takeTimeTableData(TIMETABLEDATA *out)
{
    record("takeTimeTableData");
    if (out)
        *out = timeTable;
}

int FakeSite::getTimeTableValue()
{
    record("getTimeTableValue");
    return 0;
}

void FakeSite::closeChannel(int channel) { record("closeChannel", {channel}); }
// The log holds signed numbers, so a mask with bit 63 set is logged as a negative value;
// converting it back to quint64 restores the bits.
void FakeSite::closeChannels(quint64 channelMask) { record("closeChannels", {qint64(channelMask)}); }

int FakeSite::openChannels(quint64 channelMask)
{
    record("openChannels", {qint64(channelMask)});
    return 0;
}

bool FakeSite::isEmpty()
{
    record("isEmpty");
    return true;
}

bool FakeSite::sourceRequestA(int a, int b, int c, int d, int e)
{
    record("sourceRequestA", {a, b, c, d, e});
    return false;
}

bool FakeSite::sourceRequestB(int a, int b, int c)
{
    record("sourceRequestB", {a, b, c});
    return false;
}

void FakeSite::setDecoderOption(int value, void *) { record("setDecoderOption", {value}); }

// The string argument is not logged, as a log entry holds only numbers. No export takes place, and
// isExporting() answers false even after this call.
void FakeSite::startExport(QString, int channel, int type, int mode, int fps)
{
    record("startExport", {channel, type, mode, fps});
}

bool FakeSite::stopExport(int channel)
{
    record("stopExport", {channel});
    return true;
}

void FakeSite::discardExport(int channel)
{
    record("discardExport", {channel});
}

bool FakeSite::isExporting(int channel)
{
    record("isExporting", {channel});
    return false;
}

void FakeSite::openChannelsAt(quint64 channelMask, quint64 openParam, int yyyymmdd, int hhmmss)
{
    record("openChannelsAt", {qint64(channelMask), qint64(openParam), yyyymmdd, hhmmss});
}

bool FakeSite::sourceRequestC(int a, int b, int c)
{
    record("sourceRequestC", {a, b, c});
    return false;
}

int FakeSite::counterValue()
{
    record("counterValue");
    return 0;
}

void FakeSite::setChannelHidden(int channel, bool hidden)
{
    record("setChannelHidden", {channel, hidden ? 1 : 0});
}

void FakeSite::flushDecoders() { record("flushDecoders"); }
void FakeSite::setAudioChannel(int channel) { record("setAudioChannel", {channel}); }
void FakeSite::setAudioEnabled(bool on) { record("setAudioEnabled", {on ? 1 : 0}); }
void FakeSite::sendAudio(const void *, int length, int channel) { record("sendAudio", {length, channel}); }

// Hands over the date and time still packed, unlike getPlayTime(), and writes them only when the
// prepared answer is ok.
bool FakeSite::getRecordStartTime(int *date, int *time)
{
    record("getRecordStartTime");
    if (recordStart.ok) {
        *date = recordStart.date;
        *time = recordStart.time;
    }
    return recordStart.ok;
}

bool FakeSite::getRecordEndTime(int *date, int *time)
{
    record("getRecordEndTime");
    if (recordEnd.ok) {
        *date = recordEnd.date;
        *time = recordEnd.time;
    }
    return recordEnd.ok;
}

void FakeSite::recDateSessionCommand(int a, int b, int c, int d)
{
    record("recDateSessionCommand", {a, b, c, d});
}

void FakeSite::restartThumbSession() { record("restartThumbSession"); }
void FakeSite::restartRecDateSession() { record("restartRecDateSession"); }

// The answer comes from the finished field, not from the state of the job queue.
bool FakeSite::allChannelsFinished()
{
    record("allChannelsFinished");
    return finished;
}

// Gives access to the live info, not a copy. Callbacks changed through it take effect only at the
// next open(), which refreshes m_firing.
SITEINFO *FakeSite::getSiteInfo()
{
    record("getSiteInfo");
    return &info;
}

int FakeSite::queryThumbSession(int a, int b, int c)
{
    record("queryThumbSession", {a, b, c});
    return 0;
}

int FakeSite::queryRecDateSession(int a, int b, int c)
{
    record("queryRecDateSession", {a, b, c});
    return 0;
}

void FakeSite::dropThumbSession() { record("dropThumbSession"); }
void FakeSite::dropRecDateSession() { record("dropRecDateSession"); }
void FakeSite::onVideoPacket(READVSTREAM *) { record("onVideoPacket"); }

void FakeSite::setChannelDisplaySize(int flag, int channel, int width, int height)
{
    record("setChannelDisplaySize", {flag, channel, width, height});
}

void FakeSite::notePictureOnScreen(int channel, int date, int time, int millisecond)
{
    record("notePictureOnScreen", {channel, date, time, millisecond});
}

bool FakeSite::requestCapture(int channel)
{
    record("requestCapture", {channel});
    return false;
}

void FakeSite::resetChannel(int channel, int flag) { record("resetChannel", {channel, flag}); }

bool FakeSite::isChannelActive(int channel)
{
    record("isChannelActive", {channel});
    return true;
}

// Succeeds with an empty mask for any kind, so the output is always written.
bool FakeSite::getChannelState(int kind, quint64 *channelMask)
{
    record("getChannelState", {kind});
    *channelMask = 0;
    return true;
}

int FakeSite::onChannelNotify(quint32 code, int channel, int flag)
{
    record("onChannelNotify", {qint64(code), channel, flag});
    return 0;
}

void FakeSite::setLiveStorage(QString, bool enable, bool keyFramesOnly)
{
    record("setLiveStorage", {enable ? 1 : 0, keyFramesOnly ? 1 : 0});
}

bool FakeSite::isLiveStorageEnabled()
{
    record("isLiveStorageEnabled");
    return false;
}

void FakeSite::setChannelMinDecodeSize(int channel, bool on)
{
    record("setChannelMinDecodeSize", {channel, on ? 1 : 0});
}

// The title itself is left out of the log; only the channel and the two numbers can be checked.
void FakeSite::setChannelTitle(int channel, std::string, int a, int b)
{
    record("setChannelTitle", {channel, a, b});
}

void FakeSite::channelNoop(int channel) { record("channelNoop", {channel}); }
