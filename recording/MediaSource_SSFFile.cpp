#include "MediaSource_SSFFile.h"

#include "SideFiles.h"
#include "TimeTable.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Units delivered under one hold of the source lock before it is released.
constexpr int DELIVERY_BATCH = 256;

const char NO_TIMETABLE_TEXT[] = "There is no '*.ttx' file. Please create timetable.";

void appendChannel(QString &list, int channel)
{
    if (!list.isEmpty())
        list += QStringLiteral(" / ");
    list += QStringLiteral("Ch.%1").arg(channel + 1);
}

enum class TableRead { Missing, Damaged, Ok };

// The recording's time table, found by the side-file rules.
TableRead readTimeTableOf(const QString &recording, VORNE_STRUCTURE::ORVA_TTXFILE &table)
{
    const QString side = sidefiles::findSideFile(recording, QStringLiteral(".ttx"));
    if (side.isEmpty())
        return TableRead::Missing;
    QFile file(side);
    if (!file.open(QIODevice::ReadOnly))
        return TableRead::Missing;
    if (file.size() > recformat::MAX_SIDE_FILE_SIZE)
        return TableRead::Damaged;
    const QByteArray bytes = file.read(recformat::MAX_SIDE_FILE_SIZE + 1);
    if (table.parse(bytes) < 0)
        return TableRead::Damaged;
    return TableRead::Ok;
}

// The channel a recording's header names; -1 when it cannot be read.
int recordingChannel(const QString &path)
{
    QFile file(path);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!file.open(QIODevice::ReadOnly) || !recformat::readHeaderUnit(file, header))
        return -1;
    return header.file.channel;
}

// Entries of the folder, sorted by name so that reports and ties do not
// depend on the file system's order.
QFileInfoList folderEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

bool isRecording(const QFileInfo &entry)
{
    return entry.isFile() && sidefiles::hasExtension(entry.fileName(), QStringLiteral(".ssf"));
}

// Channel written at positions 6 and 7 of a recorder file name (hhmmsscc),
// read as a decimal number; 0 when no digit stands there.
int recorderChannel(const QString &fileName)
{
    const QString digits = fileName.toLower().mid(6, 2);
    int value = 0;
    int count = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        ++count;
    }
    return count > 0 ? value : 0;
}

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

// Takes the source lock; a thread that has to wait tells the loop, which
// then lets go between two deliveries.
class MediaSource_SSFFile::SourceLock
{
public:
    explicit SourceLock(MediaSource_SSFFile &source) : m_source(source)
    {
        if (!m_source.m_lock.try_lock()) {
            ++m_source.m_waiters;
            m_source.m_lock.lock();
            --m_source.m_waiters;
        }
    }
    ~SourceLock() { m_source.m_lock.unlock(); }
    SourceLock(const SourceLock &) = delete;
    SourceLock &operator=(const SourceLock &) = delete;

private:
    MediaSource_SSFFile &m_source;
};

// A walk of the reader list under the source lock. Callbacks fired during
// it may remove channels; their slots are only marked then and taken out
// of the list when the outermost walk ends.
class MediaSource_SSFFile::Walk
{
public:
    explicit Walk(MediaSource_SSFFile &source) : m_source(source) { ++m_source.m_walkDepth; }
    ~Walk()
    {
        if (--m_source.m_walkDepth == 0)
            m_source.compact();
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

private:
    MediaSource_SSFFile &m_source;
};

MediaSource_SSFFile::MediaSource_SSFFile(int sourceKind) : m_sourceKind(sourceKind)
{
}

MediaSource_SSFFile::~MediaSource_SSFFile()
{
    close();
    SourceLock lock(*this);
    {
        Walk walk(*this);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.removed)
                continue;
            slot.removed = true;
            slot.reader->closeCurrentFile();
        }
    }
    m_slots.clear();
}

// ---------------------------------------------------------------- open

bool MediaSource_SSFFile::open(const MEDIASOURCEINFO *info)
{
    if (info == nullptr || m_opened.exchange(true))
        return false;
    m_active = true;
    {
        SourceLock lock(*this);
        m_info = *info;
        m_channelMask = info->channelMask;
        for (int channel = 0; channel < 64; ++channel) {
            if (!(info->channelMask & (quint64(1) << channel)))
                continue;
            Slot slot;
            slot.reader = std::make_shared<SSFChannelReader>(channel, m_info);
            slot.channel = channel;
            m_slots.push_back(std::move(slot));
        }
    }
    std::lock_guard<std::mutex> threads(m_threadMutex);
    m_worker = std::thread([this] { openWorker(); });
    return true;
}

bool MediaSource_SSFFile::start()
{
    return true;
}

void MediaSource_SSFFile::openWorker()
{
    if (m_info.layoutMode == 2)
        scanRecordingFolder(m_info.path);
    else
        scanBackupFolder(m_info.path);
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, m_info.channelMask, SOURCE_STATUS_OPEN_FINISHED, nullptr,
                              m_sourceKind, quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

void MediaSource_SSFFile::reportStatus(int code, const QByteArray &text)
{
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, m_info.channelMask, code, text.constData(), m_sourceKind,
                              quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

void MediaSource_SSFFile::addFileToChannel(int channel, const QString &recording, const QString &sideFile,
                                           bool indexFile)
{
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

void MediaSource_SSFFile::scanBackupFolder(const QString &path)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
        return;

    QString mismatches;
    QString invalid;

    // Password check and hand-over of one recording whose table was read.
    const auto take = [&](const QFileInfo &entry, const VORNE_STRUCTURE::ORVA_TTXFILE &table) {
        const int channel = table.channel;
        if (int8_t(table.protectionFlag) > 0
            && !recformat::passwordMatches(table.passwordField, m_info.password)) {
            appendChannel(mismatches, channel);
            return;
        }
        // A table whose entries all lie outside the recording places it
        // nowhere in time: as unusable as an empty one.
        if (table.offsets.isEmpty() || table.entriesInSpan().isEmpty()) {
            appendChannel(invalid, channel);
            return;
        }
        addFileToChannel(channel, entry.filePath(),
                         sidefiles::findSideFile(entry.filePath(), QStringLiteral(".ttx")), false);
    };

    if (target.isDir()) {
        for (const QFileInfo &entry : folderEntries(path)) {
            if (!m_active)
                break;
            try {
                if (!isRecording(entry))
                    continue;
                VORNE_STRUCTURE::ORVA_TTXFILE table;
                // A recording without a table is left out here: the folder
                // list shows it for building one. A damaged table is
                // reported for the channel the recording names.
                const TableRead read = readTimeTableOf(entry.filePath(), table);
                if (read == TableRead::Damaged) {
                    const int channel = recordingChannel(entry.filePath());
                    if (channel >= 0)
                        appendChannel(invalid, channel);
                }
                if (read != TableRead::Ok)
                    continue;
                take(entry, table);
            } catch (const std::exception &) {
                // One bad entry does not end the scan.
            }
        }
    } else {
        // One recording: every recording of its folder on the same channel.
        int chosen = -1;
        VORNE_STRUCTURE::ORVA_TTXFILE own;
        if (sidefiles::hasExtension(target.fileName(), QStringLiteral(".ssf"))
            && readTimeTableOf(target.filePath(), own) == TableRead::Ok)
            chosen = own.channel;
        for (const QFileInfo &entry : folderEntries(target.absolutePath())) {
            if (!m_active)
                break;
            try {
                if (!isRecording(entry))
                    continue;
                VORNE_STRUCTURE::ORVA_TTXFILE table;
                if (readTimeTableOf(entry.filePath(), table) != TableRead::Ok) {
                    invalid = QString::fromLatin1(NO_TIMETABLE_TEXT);
                    continue;
                }
                if (int(table.channel) != chosen)
                    continue;
                take(entry, table);
            } catch (const std::exception &) {
            }
        }
    }

    if (!mismatches.isEmpty())
        reportStatus(SOURCE_STATUS_PASSWORD_MISMATCH, mismatches.toUtf8());
    if (!invalid.isEmpty())
        reportStatus(SOURCE_STATUS_NO_TIMETABLE, invalid.toUtf8());
    prepareReadersAndStart();
}

void MediaSource_SSFFile::scanRecordingFolder(const QString &path)
{
    QFileInfo target(path);
    if (path.isEmpty() || !target.exists())
        return;
    const QString folder = target.isDir() ? target.filePath() : target.absolutePath();
    for (const QFileInfo &entry : folderEntries(folder)) {
        if (!m_active)
            break;
        try {
            if (!isRecording(entry))
                continue;
            const QString index = sidefiles::findSideFile(entry.filePath(), QStringLiteral(".idx"));
            if (index.isEmpty())
                continue;
            addFileToChannel(recorderChannel(entry.fileName()), entry.filePath(), index, true);
        } catch (const std::exception &) {
        }
    }
    prepareReadersAndStart();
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
    for (const std::shared_ptr<SSFChannelReader> &reader : readers) {
        if (!m_active)
            return;
        reader->sortFiles();
        reader->updateRecordRange();
    }
    std::lock_guard<std::mutex> threads(m_threadMutex);
    if (!m_active)
        return;
    m_running = true;
    m_loop = std::thread([this] { playbackLoop(); });
}

// ---------------------------------------------------------------- playback loop

void MediaSource_SSFFile::refresh(Slot &slot)
{
    slot.time = slot.reader->currentTime();
    slot.hasTime = !slot.time.is_special();
    slot.finished = slot.reader->isFinished();
}

void MediaSource_SSFFile::startPlayback()
{
    SourceLock lock(*this);
    if (!m_running)
        return;
    {
        Walk walk(*this);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.removed)
                continue;
            slot.reader->readyFlag = 1;
            slot.reader->selectFirstFile();
            slot.reader->openCurrentFile();
            slot.reader->readNextUnit();
            refresh(slot);
        }
        if (m_info.startDate != 0) {
            Op seek;
            seek.kind = OpKind::Seek;
            seek.year = m_info.startDate / 10000;
            seek.month = m_info.startDate % 10000 / 100;
            seek.day = m_info.startDate % 100;
            seek.hour = m_info.startTime / 10000;
            seek.minute = m_info.startTime % 10000 / 100;
            seek.second = m_info.startTime % 100;
            apply(seek);
        }
        // Control calls made during the scan, in the order that keeps their
        // effect: the last change of speed or direction, then a later seek.
        if (m_hasPendingMode)
            apply(m_pendingMode);
        if (m_hasPendingPosition)
            apply(m_pendingPosition);
        m_hasPendingMode = m_hasPendingPosition = false;
        if (m_pausePending)
            setAllReady(0);
        for (int channel = 0; channel < 64; ++channel) {
            const quint64 bit = quint64(1) << channel;
            if (!(m_pendingReadySet & bit))
                continue;
            if (Slot *slot = firstSlotOf(channel))
                slot->reader->readyFlag = (m_pendingReadyValue & bit) ? 1 : 0;
        }
        m_pendingReadySet = m_pendingReadyValue = 0;
    }
    m_started = true;
}

int MediaSource_SSFFile::pickSlot(bool reverse) const
{
    Time limit(boost::posix_time::not_a_date_time);
    if (m_info.endDate > 2000)
        limit = SSFChannelReader::makeTime(m_info.endDate, m_info.endTime);
    int best = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots[i];
        if (slot.removed || !slot.hasTime || slot.reader->readyFlag != 1)
            continue;
        // A channel past the end limit waits; the others go on.
        if (!limit.is_special() && limit < slot.time)
            continue;
        if (reverse && slot.finished)
            continue;
        if (best < 0 || (reverse ? slot.time > m_slots[size_t(best)].time : slot.time < m_slots[size_t(best)].time))
            best = int(i);
    }
    return best;
}

int MediaSource_SSFFile::pickNextChannel()
{
    SourceLock lock(*this);
    const int slot = pickSlot(false);
    return slot < 0 ? -1 : m_slots[size_t(slot)].channel;
}

int MediaSource_SSFFile::pickNextChannelReverse()
{
    SourceLock lock(*this);
    const int slot = pickSlot(true);
    return slot < 0 ? -1 : m_slots[size_t(slot)].channel;
}

void MediaSource_SSFFile::deliver(int slotIndex)
{
    Slot &slot = m_slots[size_t(slotIndex)];
    if (m_info.videoFrameCallback) {
        if (READVSTREAM *packet = slot.reader->currentVideo())
            m_info.videoFrameCallback(packet);
    }
    // The callback may have removed the channel.
    if (slot.removed)
        return;
    slot.reader->readNextUnit();
    refresh(slot);
}

void MediaSource_SSFFile::playbackLoop()
{
    platform::setCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    startPlayback();
    while (m_running) {
        const quint64 wakeCount = m_wakeCount;
        int delivered = 0;
        {
            SourceLock lock(*this);
            Walk walk(*this);
            while (m_running && delivered < DELIVERY_BATCH && (delivered == 0 || m_waiters == 0)) {
                const int slot = pickSlot(m_direction != SOURCE_DIRECTION_FORWARD);
                if (slot < 0) {
                    m_idle = true;
                    break;
                }
                m_idle = false;
                deliver(slot);
                ++delivered;
            }
        }
        if (delivered > 0) {
            // Let a waiting control call or flow-control update in.
            while (m_waiters > 0 && m_running)
                std::this_thread::yield();
            continue;
        }
        if (m_waiters > 0) {
            std::this_thread::yield();
            continue;
        }
        // Nothing ready: sleep until a control call or flow control changes
        // that (the timeout only guards against a missed change).
        std::unique_lock<std::mutex> wait(m_wakeMutex);
        m_wake.wait_for(wait, std::chrono::milliseconds(100),
                        [&] { return !m_running || m_wakeCount != wakeCount; });
    }
}

void MediaSource_SSFFile::wakeLoop()
{
    m_idle = false;
    {
        std::lock_guard<std::mutex> wait(m_wakeMutex);
        ++m_wakeCount;
    }
    m_wake.notify_all();
}

// ---------------------------------------------------------------- control

void MediaSource_SSFFile::setAllReady(quint8 value)
{
    for (Slot &slot : m_slots)
        if (!slot.removed)
            slot.reader->readyFlag = value;
}

void MediaSource_SSFFile::apply(const Op &op)
{
    Walk walk(*this);
    setAllReady(0);
    const int date = op.year * 10000 + op.month * 100 + op.day;
    const int time = op.hour * 10000 + op.minute * 100 + op.second;
    quint32 code = SOURCE_NOTIFY_SEEK;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        if (slot.removed)
            continue;
        SSFChannelReader &reader = *slot.reader;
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
        }
        if (!slot.removed)
            refresh(slot);
    }
    switch (op.kind) {
    case OpKind::Forward:
    case OpKind::Reverse: code = SOURCE_NOTIFY_DIRECTION; break;
    case OpKind::Speed: code = SOURCE_NOTIFY_SPEED; break;
    default: break;
    }
    if (m_info.notifyCallback) {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i].removed)
                m_info.notifyCallback(code, quint32(m_slots[i].channel), 1);
    }
    setAllReady(1);
    wakeLoop();
}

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

void MediaSource_SSFFile::setSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                                   int second, bool)
{
    if (speedIndex == SPEED_INDEX_PAUSE) {
        // Only the source's state: the readers stay where they are.
        m_direction = SOURCE_DIRECTION_PAUSED;
        m_speedIndex = SPEED_INDEX_PAUSE;
        wakeLoop();
        return;
    }
    if (speedIndex == SPEED_INDEX_NORMAL) {
        m_speedIndex = SPEED_INDEX_NORMAL;
        playForward(0, year, month, day, hour, minute, second);
        return;
    }
    const int index = clampSpeedIndex(speedIndex);
    m_direction = speedIndex < SPEED_INDEX_PAUSE ? SOURCE_DIRECTION_REVERSE : SOURCE_DIRECTION_FORWARD;
    m_speedIndex = index;
    Op op;
    op.kind = OpKind::Speed;
    op.speedIndex = index;
    op.year = year; op.month = month; op.day = day;
    op.hour = hour; op.minute = minute; op.second = second;
    control(op);
}

void MediaSource_SSFFile::pause()
{
    SourceLock lock(*this);
    setAllReady(0);
    if (!m_started) {
        m_pausePending = true;
        m_pendingReadySet = 0;
    }
}

void MediaSource_SSFFile::resume()
{
    SourceLock lock(*this);
    setAllReady(1);
    m_pausePending = false;
    m_pendingReadySet = 0;
    wakeLoop();
}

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
        if (!m_started) {
            // The loop's start makes every channel ready; this hold or
            // release is applied after that.
            const quint64 bit = quint64(1) << slot->channel;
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
    return slot == nullptr || slot->reader->isFinished();
}

bool MediaSource_SSFFile::allChannelsFinished()
{
    SourceLock lock(*this);
    for (const Slot &slot : m_slots)
        if (!slot.removed && !slot.reader->isFinished())
            return false;
    return true;
}

bool MediaSource_SSFFile::getStartTime(int *yyyymmdd, int *hhmmss)
{
    SourceLock lock(*this);
    Time earliest(boost::posix_time::not_a_date_time);
    for (const Slot &slot : m_slots) {
        if (slot.removed)
            continue;
        const Time t = slot.reader->recordStart();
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
    if (latest.is_special())
        return false;
    splitTime(latest, yyyymmdd, hhmmss);
    return true;
}

void MediaSource_SSFFile::getDirection(int *direction)
{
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
    if (yyyymmdd <= 1900)
        return;
    SourceLock lock(*this);
    m_info.startDate = yyyymmdd;
    m_info.startTime = hhmmss;
}

void MediaSource_SSFFile::removeChannels(quint64 channelMask)
{
    for (int channel = 0; channel < 64; ++channel) {
        const quint64 bit = quint64(1) << channel;
        if (!(channelMask & bit) || !(m_channelMask & bit))
            continue;
        SourceLock lock(*this);
        Walk walk(*this);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            Slot &slot = m_slots[i];
            if (slot.removed || slot.channel != channel)
                continue;
            slot.removed = true;
            slot.reader->readyFlag = 0;
            slot.reader->closeCurrentFile();
        }
    }
    m_channelMask &= ~channelMask;
}

void MediaSource_SSFFile::compact()
{
    // Readers still in use by the open worker live on through its copy.
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return s.removed; }),
                  m_slots.end());
}

bool MediaSource_SSFFile::stop()
{
    {
        std::lock_guard<std::mutex> threads(m_threadMutex);
        m_active = false;
        m_running = false;
    }
    wakeLoop();
    return true;
}

void MediaSource_SSFFile::close()
{
    // Joining a loop that still runs would wait for ever: close stops first.
    stop();
    std::thread worker;
    std::thread loop;
    {
        std::lock_guard<std::mutex> threads(m_threadMutex);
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
bool MediaSource_SSFFile::extraRequestA(int, int, int, int, int) { return false; }
bool MediaSource_SSFFile::extraRequestB(int, int, int) { return false; }
bool MediaSource_SSFFile::extraRequestC(int, int, int) { return false; }
void MediaSource_SSFFile::extraCommand(int, int, int, int) {}
int MediaSource_SSFFile::extraQueryA(int, int, int) { return 0; }
int MediaSource_SSFFile::extraQueryB(int, int, int) { return 0; }
