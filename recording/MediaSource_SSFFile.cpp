/*
 * Plays recordings through one reader per channel of the mask, repositions the readers on control
 * calls and answers queries about them. open builds the slots and starts the worker; the worker's
 * scan hands files to the readers, prepareReadersAndStart sorts them and then starts the playback
 * loop. Slots are guarded by the source lock, thread handles by m_threadMutex and the file spans
 * by m_spanLock. Control calls made before m_started are kept as pending; later ones go through
 * apply. close stops, then joins the worker before the loop, because the worker creates the loop.
 */
#include "MediaSource_SSFFile.h"

#include "MediaSource_SSFFileLocks.h"
#include "FileLeftOut.h"
#include "SSFFolderScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// Packs the parts as decimal digits: 7 March 2024, 14:05:09 gives 20240307 and 140509. A null
// output is skipped. The time must not be special, which the callers check first.
void splitTime(const SSFChannelReader::Time &t, int *yyyymmdd, int *hhmmss)
{
    const auto date = t.date();
    const auto clock = t.time_of_day();
    if (yyyymmdd)
        *yyyymmdd = int(date.year()) * 10000 + int(date.month()) * 100 + int(date.day());
    if (hhmmss)
        *hhmmss = int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds());
}

} // namespace

MediaSource_SSFFile::MediaSource_SSFFile(int sourceKind) : m_sourceKind(sourceKind)
{
}

MediaSource_SSFFile::~MediaSource_SSFFile()
{
    // Both threads must have ended before the slots are closed and cleared, since they work on the
    // same readers.
    close();
    SourceLock lock(*this);
    {
        Walk walk(*this);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.removed)
                continue;
            // Marked before the file is closed, so that a look-up made meanwhile already skips the
            // slot.
            slot.removed = true;
            slot.reader->closeCurrentFile();
        }
    }
    m_slots.clear();
}

// ---------------------------------------------------------------- open

bool MediaSource_SSFFile::open(const MEDIASOURCEINFO *info)
{
    // A source opens once: m_opened is not reset by close. The null test comes first, so a null
    // record does not use up that one chance.
    if (info == nullptr || m_opened.exchange(true))
        return false;
    // Set before the worker exists, because the scan and prepareReadersAndStart give up when it is
    // false.
    m_active = true;
    {
        SourceLock lock(*this);
        m_info = *info;
        m_channelMask = info->channelMask;
        if (m_info.endDate > 2000)
            m_endLimit = SSFChannelReader::makeTime(m_info.endDate, m_info.endTime);
        // A date that makes no valid time sets no limit.
        if (!m_endLimit.is_special())
            m_endKey = orderKey(m_endLimit);
        // Slots are made in ascending channel order, which is also the order of the notifications:
        // mask 0x5 gives channels 0 and 2.
        for (int channel = 0; channel < 64; ++channel) {
            if (!(info->channelMask & (quint64(1) << channel)))
                continue;
            Slot slot;
            slot.reader = std::make_shared<SSFChannelReader>(channel, m_info,
                                                             m_fileFactory ? m_fileFactory(channel) : nullptr);
            // A read error is not waited for under the source lock, which
            // would hold every other channel back meanwhile.
            slot.reader->waitOutside();
            slot.channel = channel;
            m_slots.push_back(std::move(slot));
        }
        touchOrder();
    }
    // The source lock is released by now, as the worker needs it to add files. The handle is
    // stored under the mutex close takes to move it out.
    std::lock_guard<std::mutex> threads(m_threadMutex);
    m_worker = std::thread([this] { openWorker(); });
    return true;
}

// Nothing to do here: the open worker starts the playback loop itself once the readers are sorted.
bool MediaSource_SSFFile::start()
{
    return true;
}

void MediaSource_SSFFile::openWorker()
{
    SSFFolderScan scan(
        m_info, m_active,
        [this](int channel, const QString &recording, const QString &sideFile, bool indexFile) {
            addFileToChannel(channel, recording, sideFile, indexFile);
        },
        [this](int code, const QByteArray &text) { reportStatus(code, text); });
    // The finished status below is sent whatever the scan returned, also after a stop, and follows
    // the reports of files left out.
    if (scan.run())
        prepareReadersAndStart();
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, m_info.channelMask, SOURCE_STATUS_OPEN_FINISHED, nullptr,
                              m_sourceKind, quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

// Carries the whole mask given at open, also after channels were removed, since removeChannels
// changes m_channelMask and not m_info.
void MediaSource_SSFFile::reportStatus(int code, const QByteArray &text)
{
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, m_info.channelMask, code, text.constData(), m_sourceKind,
                              quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

void MediaSource_SSFFile::addFileToChannel(int channel, const QString &recording, const QString &sideFile,
                                           bool indexFile)
{
    // Locked per file, so control calls can get in between two files of a long scan. Files of a
    // channel removed meanwhile are dropped.
    SourceLock lock(*this);
    for (Slot &slot : m_slots) {
        if (slot.removed || slot.channel != channel)
            continue;
        slot.reader->addRecordingFile(recording);
        if (indexFile)
            slot.reader->addIndexFile(sideFile);
        else
            slot.reader->addTimeTableFile(sideFile);
    }
}

void MediaSource_SSFFile::prepareReadersAndStart()
{
    // The readers read their side files here; the source lock is held only
    // to list them, so control calls are not held up by the disk. A reader
    // removed meanwhile lives on in the list's copy until it is sorted.
    std::vector<std::shared_ptr<SSFChannelReader>> readers;
    {
        SourceLock lock(*this);
        for (const Slot &slot : m_slots)
            if (!slot.removed)
                readers.push_back(slot.reader);
    }
    // A single file opened with its channel's other files is the one kept
    // for its time.
    const QFileInfo target(m_info.path);
    const QString named = target.isDir() ? QString() : target.absoluteFilePath();
    for (const std::shared_ptr<SSFChannelReader> &reader : readers) {
        // Tested before each reader, so that a stop waits for the reader at hand and not for the
        // rest.
        if (!m_active)
            return;
        reader->sortFiles();
        for (const SSFChannelReader::LeftOut &file : reader->leaveOutOverlaps(named)) {
            qWarning("Ch.%d: %s left out: %s plays its time", reader->channel + 1, qUtf8Printable(file.path),
                     qUtf8Printable(file.kept));
            // The temporary text lives until the end of this whole call statement, so the pointer
            // stays valid throughout the callback.
            if (m_info.statusCallback)
                m_info.statusCallback(m_info.sourceId, quint64(1) << (reader->channel % 64),
                                      SOURCE_STATUS_FILE_LEFT_OUT, FileLeftOut{file.path, file.kept}.toText().constData(),
                                      m_sourceKind, quint64(reinterpret_cast<quintptr>(m_info.owner)));
        }
        // Comes last, when the files are sorted and the overlapping ones left out.
        reader->updateRecordRange();
    }
    {
        // Collected before m_spanLock is taken, which is then held only for the move: decode
        // threads wait on it in firstDataFrom.
        std::vector<std::pair<Time, Time>> all;
        for (const std::shared_ptr<SSFChannelReader> &reader : readers)
            for (const auto &span : reader->fileSpans())
                all.push_back(span);
        std::lock_guard<std::mutex> spans(m_spanLock);
        m_fileSpans = std::move(all);
    }
    // stop clears both flags under this mutex. Either it came first and no loop is started, or the
    // loop's handle is stored before m_running is cleared and close finds it. Without the mutex,
    // m_running could be set again after a stop and close would wait for ever.
    std::lock_guard<std::mutex> threads(m_threadMutex);
    if (!m_active)
        return;
    m_running = true;
    m_loop = std::thread([this] { playbackLoop(); });
}

// ---------------------------------------------------------------- control

void MediaSource_SSFFile::setAllReady(quint8 value)
{
    touchOrder();
    for (Slot &slot : m_slots)
        if (!slot.removed)
            slot.reader->readyFlag = value;
}

// Runs step once on each reader still present, spread over several threads, and returns when all
// are done. The caller holds the source lock throughout. Callbacks the readers would fire are kept
// back and sent afterwards from this thread, in slot order.
void MediaSource_SSFFile::stepReaders(const std::function<void(SSFChannelReader &)> &step)
{
    Walk walk(*this);
    touchOrder();
    std::vector<std::shared_ptr<SSFChannelReader>> readers;
    std::vector<size_t> indexes;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].removed)
            continue;
        // The shared pointer keeps a reader alive even if a callback removes its channel; the
        // index leads back to the slot to see whether that happened.
        readers.push_back(m_slots[i].reader);
        indexes.push_back(i);
    }
    // No callback runs on a helper thread: one that called back into the
    // source would wait for the lock this thread holds.
    for (const auto &reader : readers)
        reader->setDeferCallbacks(true);
    // Each thread takes the next index from this counter until none is left, so no reader is
    // stepped twice and a slow one does not hold up the others.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t k = next++; k < readers.size(); k = next++)
            step(*readers[k]);
    };
    // This thread works too, hence one less: 6 readers on 4 cores make 3 helpers, a single reader
    // none. hardware_concurrency may answer 0, which counts as 1. With no readers nothing is
    // subtracted, as the unsigned 0 would wrap around.
    const size_t helpers =
        std::min<size_t>(readers.size(), std::max(1u, std::thread::hardware_concurrency())) - (readers.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so they must end before it goes on.
    for (std::thread &t : threads)
        t.join();
    for (const auto &reader : readers)
        reader->setDeferCallbacks(false);
    // A callback may remove channels: a reader removed before its turn
    // would not have been stepped, so its calls are dropped.
    for (size_t k = 0; k < readers.size(); ++k) {
        Slot &slot = m_slots[indexes[k]];
        readers[k]->flushDeferred(!slot.removed);
        // Tested again, because the flush itself may have run a callback that removed the channel.
        if (!slot.removed)
            refresh(slot);
    }
}

// Carries out one operation in a fixed order: all channels held, readers repositioned, receivers
// notified, channels made ready, loop woken. Receivers thus hear of the jump before data from the
// new position can reach them. The caller holds the source lock.
void MediaSource_SSFFile::apply(const Op &op)
{
    Walk walk(*this);
    setAllReady(0);
    const int date = op.year * 10000 + op.month * 100 + op.day;
    const int time = op.hour * 10000 + op.minute * 100 + op.second;
    // Stands for Seek, FileStart, FileEnd and PausedSeek; the second switch replaces it for the
    // others.
    quint32 code = SOURCE_NOTIFY_SEEK;
    stepReaders([&](SSFChannelReader &reader) {
        switch (op.kind) {
        case OpKind::Seek:
            reader.seekToTime(date, time);
            break;
        case OpKind::FileStart:
            reader.gotoFileStart();
            break;
        case OpKind::FileEnd:
            reader.gotoFileEnd();
            break;
        case OpKind::Forward:
            reader.playForward(0, op.year, op.month, op.day, op.hour, op.minute, op.second);
            break;
        case OpKind::Reverse:
            reader.playReverse(0, op.year, op.month, op.day, op.hour, op.minute, op.second);
            break;
        case OpKind::Speed:
            reader.setSpeed(op.speedIndex, 0, op.year, op.month, op.day, op.hour, op.minute, op.second);
            break;
        case OpKind::PausedSeek:
            reader.playForwardOrLast(op.year, op.month, op.day, op.hour, op.minute, op.second);
            break;
        }
    });
    switch (op.kind) {
    case OpKind::Forward:
    case OpKind::Reverse: code = SOURCE_NOTIFY_DIRECTION; break;
    case OpKind::Speed: code = SOURCE_NOTIFY_SPEED; break;
    default: break;
    }
    if (m_info.notifyCallback) {
        // The slot is tested on each turn, because an earlier notification may have removed its
        // channel.
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i].removed)
                m_info.notifyCallback(code, quint32(m_slots[i].channel), 1);
    }
    // This also releases channels that setChannelReady had held before the operation.
    setAllReady(1);
    wakeLoop();
}

// Applies the operation at once when the loop has started, else keeps it. Two calls can be
// pending, a mode and a position after it: playReverse then seekTo keeps both, while seekTo then
// playReverse keeps only the reverse, which brings its own time.
void MediaSource_SSFFile::control(const Op &op)
{
    SourceLock lock(*this);
    if (!m_started) {
        // Still scanning: remember the call for the start of the loop. It
        // makes every channel ready when it is applied, ending a pause and
        // any channel's hold.
        m_pausePending = false;
        m_pendingReadySet = 0;
        if (op.kind == OpKind::Seek || op.kind == OpKind::FileStart || op.kind == OpKind::FileEnd) {
            m_pendingPosition = op;
            m_hasPendingPosition = true;
        } else {
            // Forward, Reverse, Speed and PausedSeek come here; each replaces the earlier mode and
            // cancels an earlier position.
            m_pendingMode = op;
            m_hasPendingMode = true;
            m_hasPendingPosition = false;
        }
        return;
    }
    apply(op);
}

void MediaSource_SSFFile::seekTo(int year, int month, int day, int hour, int minute, int second)
{
    // Direction and speed index are left alone, so a source paused through setSpeed is still
    // paused after a seek.
    Op op;
    op.kind = OpKind::Seek;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

void MediaSource_SSFFile::gotoFileStart()
{
    Op op;
    op.kind = OpKind::FileStart;
    control(op);
}

void MediaSource_SSFFile::gotoFileEnd()
{
    Op op;
    op.kind = OpKind::FileEnd;
    control(op);
}

void MediaSource_SSFFile::playForward(int, int year, int month, int day, int hour, int minute, int second)
{
    // Set before control, which wakes the loop at its end. While the scan runs, getDirection
    // already answers the new value.
    m_direction = SOURCE_DIRECTION_FORWARD;
    Op op;
    op.kind = OpKind::Forward;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

void MediaSource_SSFFile::playReverse(int, int year, int month, int day, int hour, int minute, int second)
{
    m_direction = SOURCE_DIRECTION_REVERSE;
    Op op;
    op.kind = OpKind::Reverse;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

// Index 7 pauses and 8 is normal speed forward; of the others, those below 7 go in reverse and
// those above 8 forward. So 3 is reverse and 10 forward.
void MediaSource_SSFFile::setSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                                   int second, bool)
{
    // Does not go through control: no reader is moved, no ready flag changed, no notification
    // sent, and nothing is left pending during the scan.
    if (speedIndex == SPEED_INDEX_PAUSE) {
        // Only the source's state: the readers stay where they are.
        m_direction = SOURCE_DIRECTION_PAUSED;
        m_speedIndex = SPEED_INDEX_PAUSE;
        wakeLoop();
        return;
    }
    if (speedIndex == SPEED_INDEX_NORMAL) {
        m_speedIndex = SPEED_INDEX_NORMAL;
        // Goes out as a Forward operation, so receivers get SOURCE_NOTIFY_DIRECTION and not
        // SOURCE_NOTIFY_SPEED.
        playForward(0, year, month, day, hour, minute, second);
        return;
    }
    const int index = clampSpeedIndex(speedIndex);
    // Decided from the index as passed, not from the clamped one.
    m_direction = speedIndex < SPEED_INDEX_PAUSE ? SOURCE_DIRECTION_REVERSE : SOURCE_DIRECTION_FORWARD;
    m_speedIndex = index;
    Op op;
    op.kind = OpKind::Speed;
    op.speedIndex = index;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

// Replaces the interface's default of a seekTo or setSpeed with one operation, so receivers get
// SOURCE_NOTIFY_SEEK in either case. The source does not pause itself: apply makes the channels
// ready, and standing still is up to the caller.
void MediaSource_SSFFile::seekPaused(int year, int month, int day, int hour, int minute, int second)
{
    m_direction = SOURCE_DIRECTION_FORWARD;
    m_speedIndex = SPEED_INDEX_NORMAL;
    Op op;
    op.kind = OpKind::PausedSeek;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

void MediaSource_SSFFile::pause()
{
    SourceLock lock(*this);
    // Holds the channels by their ready flags alone. Direction and speed index stay, unlike a
    // pause through setSpeed.
    setAllReady(0);
    if (!m_started) {
        m_pausePending = true;
        // The pause covers all channels, so earlier single holds and releases no longer count.
        m_pendingReadySet = 0;
    }
}

void MediaSource_SSFFile::resume()
{
    SourceLock lock(*this);
    setAllReady(1);
    // No pending resume is needed: the loop's start makes the channels ready anyway, so dropping
    // the pause and the single holds is enough.
    m_pausePending = false;
    m_pendingReadySet = 0;
    wakeLoop();
}

// The pointer is good only while the caller holds the source lock. Null when the channel was not
// opened or has been removed.
MediaSource_SSFFile::Slot *MediaSource_SSFFile::firstSlotOf(int channel)
{
    for (Slot &slot : m_slots)
        if (!slot.removed && slot.channel == channel)
            return &slot;
    return nullptr;
}

bool MediaSource_SSFFile::setChannelReady(int channel, bool ready)
{
    SourceLock lock(*this);
    if (Slot *slot = firstSlotOf(channel)) {
        slot->reader->readyFlag = ready ? 1 : 0;
        touchOrder();
        if (!m_started) {
            // The loop's start makes every channel ready; this hold or
            // release is applied after that.
            const quint64 bit = quint64(1) << slot->channel;
            // One mask tells which channels have a pending choice, the other what it is. Holding
            // channel 3 sets 0x8 in the set and clears it in the value; releasing it later sets it
            // in both.
            m_pendingReadySet |= bit;
            m_pendingReadyValue = ready ? (m_pendingReadyValue | bit) : (m_pendingReadyValue & ~bit);
        }
        if (ready)
            wakeLoop();
    }
    return true;
}

bool MediaSource_SSFFile::isChannelReady(int channel)
{
    SourceLock lock(*this);
    const Slot *slot = firstSlotOf(channel);
    return slot != nullptr && slot->reader->readyFlag == 1;
}

bool MediaSource_SSFFile::isChannelFinished(int channel)
{
    SourceLock lock(*this);
    const Slot *slot = firstSlotOf(channel);
    // A channel without a slot counts as finished, though isChannelReady calls it not ready, so
    // nobody waits for a removed channel.
    return slot == nullptr || slot->reader->isFinished();
}

bool MediaSource_SSFFile::getLostTailTime(int channel, int *yyyymmdd, int *hhmmss, int *millisecond)
{
    SourceLock lock(*this);
    const Slot *slot = firstSlotOf(channel);
    if (slot == nullptr)
        return false;
    const SSFChannelReader::Time t = slot->reader->lostTailTime();
    if (t.is_special())
        return false;
    // For 14:05:09.250 the outputs are 140509 and 250: the whole seconds drop out of the
    // millisecond remainder.
    const auto day = t.date();
    const auto time = t.time_of_day();
    *yyyymmdd = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
    *hhmmss = int(time.hours()) * 10000 + int(time.minutes()) * 100 + int(time.seconds());
    *millisecond = int(time.total_milliseconds() % 1000);
    return true;
}

bool MediaSource_SSFFile::allChannelsFinished()
{
    SourceLock lock(*this);
    for (const Slot &slot : m_slots)
        if (!slot.removed && !slot.reader->isFinished())
            return false;
    // Also the answer when no slot is left.
    return true;
}

// Looks only at the spans stored after the scan, under their own lock, so it answers false until
// then. Spans of channels removed later still count.
bool MediaSource_SSFFile::firstDataFrom(int yyyymmdd, int hhmmss, int *firstDate, int *firstTime)
{
    const Time t = SSFChannelReader::makeTime(yyyymmdd, hhmmss);
    if (t.is_special())
        return false;
    Time first(boost::posix_time::not_a_date_time);
    {
        std::lock_guard<std::mutex> spans(m_spanLock);
        for (const auto &span : m_fileSpans) {
            // The end of a span does not belong to it. With files from 10:00 to 11:00 and 13:00 to
            // 14:00, 10:30 gives 10:30, 11:00 gives 13:00, and 14:00 gives false.
            if (span.second <= t)
                continue;
            const Time from = span.first > t ? span.first : t;
            if (first.is_special() || from < first)
                first = from;
        }
    }
    if (first.is_special())
        return false;
    const auto day = first.date();
    const auto clock = first.time_of_day();
    *firstDate = int(day.year()) * 10000 + int(day.month()) * 100 + int(day.day());
    *firstTime = int(clock.hours()) * 10000 + int(clock.minutes()) * 100 + int(clock.seconds());
    return true;
}

quint64 MediaSource_SSFFile::recordedChannels()
{
    SourceLock lock(*this);
    quint64 mask = 0;
    // The range test keeps the shift within 64 bits. During the scan the mask holds only channels
    // that have received a file so far.
    for (const Slot &slot : m_slots)
        if (!slot.removed && slot.channel >= 0 && slot.channel < 64 && !slot.reader->recordingFiles().isEmpty())
            mask |= quint64(1) << slot.channel;
    return mask;
}

bool MediaSource_SSFFile::getStartTime(int *yyyymmdd, int *hhmmss)
{
    SourceLock lock(*this);
    Time earliest(boost::posix_time::not_a_date_time);
    for (const Slot &slot : m_slots) {
        if (slot.removed)
            continue;
        const Time t = slot.reader->recordStart();
        // Readers without a start time are passed over. The special value is tested first because
        // a comparison with not_a_date_time is false, which would keep the first real time out.
        if (!t.is_special() && (earliest.is_special() || t < earliest))
            earliest = t;
    }
    if (earliest.is_special())
        return false;
    splitTime(earliest, yyyymmdd, hhmmss);
    return true;
}

bool MediaSource_SSFFile::getEndTime(int *yyyymmdd, int *hhmmss)
{
    SourceLock lock(*this);
    Time latest(boost::posix_time::not_a_date_time);
    for (const Slot &slot : m_slots) {
        if (slot.removed)
            continue;
        const Time t = slot.reader->recordEnd();
        if (!t.is_special() && (latest.is_special() || t > latest))
            latest = t;
    }
    // When no reader has an end time, the outputs stay untouched.
    if (latest.is_special())
        return false;
    splitTime(latest, yyyymmdd, hhmmss);
    return true;
}

void MediaSource_SSFFile::getDirection(int *direction)
{
    // Answered without the source lock, so a caller does not wait while readers are repositioned.
    if (direction)
        *direction = m_direction;
}

void MediaSource_SSFFile::getSpeedIndex(int *speedIndex)
{
    if (speedIndex)
        *speedIndex = m_speedIndex;
}

void MediaSource_SSFFile::setStartTime(quint64, int yyyymmdd, int hhmmss)
{
    // Dates up to 1900, 0 among them, mean no date and change nothing.
    if (yyyymmdd <= 1900)
        return;
    SourceLock lock(*this);
    // Changes the source's own record; the readers took their copies at open.
    m_info.startDate = yyyymmdd;
    m_info.startTime = hhmmss;
}

void MediaSource_SSFFile::removeChannels(quint64 channelMask)
{
    for (int channel = 0; channel < 64; ++channel) {
        const quint64 bit = quint64(1) << channel;
        if (!(channelMask & bit) || !(m_channelMask & bit))
            continue;
        // Taken anew for each channel, so other callers can get in between two removals.
        SourceLock lock(*this);
        Walk walk(*this);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.removed || slot.channel != channel)
                continue;
            // Only marked, not erased: stepReaders holds slot indexes across callbacks, and a
            // callback may come here.
            slot.removed = true;
            slot.reader->readyFlag = 0;
            touchOrder();
            slot.reader->closeCurrentFile();
        }
    }
    m_channelMask &= ~channelMask;
}

// Erases the marked slots. The slots behind them move up, so this must not run while a walk still
// relies on indexes or slot references.
void MediaSource_SSFFile::compact()
{
    // Readers still in use by the open worker live on through its copy.
    touchOrder();
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.removed; }),
                  m_slots.end());
}

bool MediaSource_SSFFile::stop()
{
    {
        // Shared with prepareReadersAndStart, so the flags cannot be cleared between its test and
        // its start of the loop.
        std::lock_guard<std::mutex> threads(m_threadMutex);
        m_active = false;
        m_running = false;
    }
    // Comes after the flags are cleared, so that a waiting loop finds them down when it wakes.
    wakeLoop();
    return true;
}

// Can be called again, as the destructor does: the handles were moved out and nothing is left to
// join. It must not run on the worker or loop thread, which cannot join itself, nor with the
// source lock held, which the worker may need to finish.
void MediaSource_SSFFile::close()
{
    // Joining a loop that still runs would wait for ever: close stops first.
    stop();
    std::thread worker;
    std::thread loop;
    {
        std::lock_guard<std::mutex> threads(m_threadMutex);
        // Moved out so that the join happens without the mutex: the worker takes it in
        // prepareReadersAndStart, and joining with it held could block both for ever.
        worker = std::move(m_worker);
    }
    if (worker.joinable())
        worker.join();
    {
        // The worker has ended, so the loop handle no longer changes.
        std::lock_guard<std::mutex> threads(m_threadMutex);
        loop = std::move(m_loop);
    }
    if (loop.joinable())
        loop.join();
}

// ---------------------------------------------------------------- inert slots

void MediaSource_SSFFile::finishChannel(int) {}
void MediaSource_SSFFile::setChannelFlagAt(int, int, int) {}
void MediaSource_SSFFile::setChannelFlag(int, int, int) {}
// Requests answer false and queries 0; none of them touches shared state, so they take no lock.
bool MediaSource_SSFFile::extraRequestA(int, int, int, int, int) { return false; }
bool MediaSource_SSFFile::extraRequestB(int, int, int) { return false; }
bool MediaSource_SSFFile::extraRequestC(int, int, int) { return false; }
void MediaSource_SSFFile::extraCommand(int, int, int, int) {}
int MediaSource_SSFFile::extraQueryA(int, int, int) { return 0; }
int MediaSource_SSFFile::extraQueryB(int, int, int) { return 0; }
