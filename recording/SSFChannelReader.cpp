// The reader and its open file: opening a file (its header, table and
// rate), closing it and going on to the next, and the state and status
// reports its other parts share. Those parts live beside it, each in a file
// named for its concern (see SSFChannelReader.h).

#include "SSFChannelReader.h"
#include "SSFChannelReaderShared.h"

#include "MediaSourceCodes.h"
#include "TableCheck.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

using channelreader::le32;

SSFChannelReader::Time SSFChannelReader::makeTime(int yyyymmdd, int hhmmss, int millisecond)
{
    const int year = yyyymmdd / 10000;
    const QDate date(year, yyyymmdd % 10000 / 100, yyyymmdd % 100);
    const QTime clock(hhmmss / 10000, hhmmss % 10000 / 100, hhmmss % 100);
    if (year < 1400 || year > 9999 || !date.isValid() || !clock.isValid() || hhmmss < 0 || millisecond < 0)
        return Time(boost::posix_time::not_a_date_time);
    const boost::gregorian::date d(boost::gregorian::greg_year(year),
                                   boost::gregorian::greg_month(date.month()),
                                   boost::gregorian::greg_day(date.day()));
    return Time(d, boost::posix_time::time_duration(clock.hour(), clock.minute(), clock.second())
                       + boost::posix_time::milliseconds(millisecond));
}

SSFChannelReader::SSFChannelReader(int channel_, const MEDIASOURCEINFO &info, std::unique_ptr<SSFile> file)
    : channel(channel_)
    , m_info(info)
    , m_recordStart(boost::posix_time::not_a_date_time)
    , m_recordEnd(boost::posix_time::not_a_date_time)
    , m_fileStore(file ? std::move(file) : std::make_unique<SSFile>())
    , m_file(*m_fileStore)
    , m_currentTime(boost::posix_time::not_a_date_time)
{
}

SSFChannelReader::~SSFChannelReader()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    deleteVideo();
    m_file.close();
}

// ---------------------------------------------------------------- playback

void SSFChannelReader::selectFirstFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_currentIndex = 0;
}

int SSFChannelReader::currentFileIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentIndex;
}

int SSFChannelReader::entryIndex()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entryIndex;
}

int SSFChannelReader::entryCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entries.size();
}

bool SSFChannelReader::stepFile()
{
    const int size = m_files.size();
    if (m_direction == Forward) {
        if (m_currentIndex >= size)
            return false;
        ++m_currentIndex;
        return m_currentIndex < size;
    }
    if (m_direction == Reverse) {
        if (m_currentIndex < 0)
            return false;
        --m_currentIndex;
        return m_currentIndex >= 0;
    }
    return true;
}

void SSFChannelReader::setDeferCallbacks(bool defer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_defer = defer;
}

void SSFChannelReader::flushDeferred(bool fire)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<std::function<void()>> calls;
    calls.swap(m_deferred);
    if (fire)
        for (const auto &call : calls)
            call();
}

void SSFChannelReader::reportStatus(int code, const QByteArray &text, quint64 mask)
{
    if (m_defer) {
        m_deferred.push_back([this, code, text, mask] { reportStatus(code, text, mask); });
        return;
    }
    // A file left is the reader's channel's: the receiver tells it in order
    // with that channel's pictures.
    if (code == SOURCE_STATUS_FILE_FINISHED && mask == 0)
        mask = quint64(1) << (channel % 64);
    if (m_info.statusCallback)
        m_info.statusCallback(m_info.sourceId, mask != 0 ? mask : m_info.channelMask, code, text.constData(), SOURCE_KIND_FILE,
                              quint64(reinterpret_cast<quintptr>(m_info.owner)));
}

bool SSFChannelReader::readHeader()
{
    using namespace recformat;
    uint8_t lead[HEADER_START];
    if (!m_file.seek(0) || m_file.read(reinterpret_cast<char *>(lead), qint64(HEADER_START), false)
                               != qint64(HEADER_START))
        return false;
    const int32_t size = int32_t(le32(lead + LEADING_SIZE + 4));
    if (size < 8 || qint64(size) > qint64(UNIT_BUFFER_SIZE) - qint64(HEADER_START))
        return false;
    std::vector<uint8_t> buf(HEADER_START + size_t(size));
    std::memcpy(buf.data(), lead, HEADER_START);
    if (m_file.read(reinterpret_cast<char *>(buf.data() + HEADER_START), size, false) != size)
        return false;
    VORNE_STRUCTURE::HEADERUNIT header;
    if (header.parse(buf.data(), buf.size()) < 0)
        return false;
    m_header = header;
    // Worked out once per file rather than for every unit.
    m_cameraName = recformat::cameraNameUtf8(m_header.file);
    m_clockDay = std::numeric_limits<qint64>::min();
    return m_file.seek(m_header.dataOffset());
}

bool SSFChannelReader::openFile(int index)
{
    // The previous file's table must never serve this one, nor its search.
    m_search = Search();
    m_stall = Stall();
    m_chainFloor = ChainFloor();
    m_toldChange = false;
    m_left = LeftFile();
    m_leftCut = false;
    ++m_openSerial;
    m_endsInsideUnit = false;
    m_lastUnitTime = -1;
    m_pace.reset();
    m_entries.clear();
    m_ttx.clear();
    m_idx.clear();

    const QString path = m_files[index].path;
    // Opened again, it is the open file's checks that tell what became of it.
    m_passed.erase(std::remove_if(m_passed.begin(), m_passed.end(),
                                  [&](const LeftFile &left) { return left.path == path; }),
                   m_passed.end());
    if (!m_file.open(path)) {
        // A conversion is of this one file: there is nothing to wait for.
        if (m_info.onlyNamedFile) {
            reportStatus(goneFromItsFolder(path) ? SOURCE_STATUS_FILE_REMOVED : SOURCE_STATUS_FILE_UNREADABLE,
                         path.toUtf8(), quint64(1) << (channel % 64));
            reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
            return false;
        }
        // Found by the scan, not there now: gone with the storage it lies on
        // (unmounted, a share that dropped) or refused for a moment. The
        // channel stands at it as for reads that fail, and tries again.
        beginStall(true, true);
        return true;
    }
    if (!readHeader()) {
        // The storage does not answer: the header is there and is read
        // once it does. Only a header read whole and found bad is damage.
        if (m_file.readFailing()) {
            beginStall(true);
            return true;
        }
        m_file.close();
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
        return false;
    }
    if (!keepOwnHead())
        return false;
    if (m_header.auth.isProtected() && !recformat::passwordMatches(m_header.auth.passwordField, m_info.password)) {
        m_file.close();
        reportStatus(SOURCE_STATUS_PASSWORD_MISMATCH, QStringLiteral("Ch.%1").arg(channel + 1).toUtf8());
        return false;
    }

    bool loaded = false;
    if (recorderLayout()) {
        loaded = recformat::loadCheckedIndexFile(path, m_idx);
        if (!loaded)
            m_idx.clear();
    } else {
        loaded = recformat::loadCheckedTimeTable(path, m_ttx);
        if (!loaded)
            m_ttx.clear();
    }
    // The table just read, not read again.
    if (loaded && recorderLayout())
        entriesOf(m_idx, m_file.handle()->size(), m_entries);
    else if (loaded)
        entriesOf(m_ttx, m_entries);

    // Packets of the file's first second carry the recording's rate, not a
    // count that has not been made yet (an export takes its rate from them).
    m_unitsPerSecond = recordingUnitsPerSecond();
    m_unitsInSecond = 0;
    m_lastSecond = -1;
    m_recordingRate = m_unitsPerSecond;
    m_rateSecond = -1;
    m_rateCount = 0;
    m_rateWhole = false;
    m_unitEnd = -1;
    // The first units' heads, read for the rate, failed the same way.
    if (m_file.readFailing()) {
        beginStall(true);
        return true;
    }
    if (!m_file.seek(m_header.dataOffset())) {
        m_file.close();
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
        return false;
    }

    if (m_direction == Forward)
        m_entryIndex = 0;
    else if (m_direction == Reverse)
        m_entryIndex = m_entries.size() - 1;
    return true;
}

bool SSFChannelReader::openCurrentFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (;;) {
        if (m_currentIndex < 0 || m_currentIndex >= m_files.size())
            return false;
        if (openFile(m_currentIndex))
            return true;
        // Paused readers do not move through the list.
        if (m_direction == Paused || !stepFile())
            return false;
    }
}

QString SSFChannelReader::closeCurrentFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString path = m_file.handle() ? m_file.path() : QString();
    m_search = Search();
    if (m_file.handle())
        reportStatus(SOURCE_STATUS_FILE_FINISHED, path.toUtf8());
    m_file.close();
    return path;
}

SSFChannelReader::Time SSFChannelReader::currentTime()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentTime;
}

bool SSFChannelReader::isFinished()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Standing at a file that cannot be opened, the channel is not over.
    return !m_file.isOpen() && !m_stall.on;
}

READVSTREAM *SSFChannelReader::currentVideo()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_currentVideo;
}

void SSFChannelReader::deleteVideo()
{
    // The object stays for the next unit; the reader's callers never see
    // it again until then.
    m_currentVideo = nullptr;
}

// Leaves the open file for the next one in the play direction. False when
// the list is over: the reader then has no file and no time.
bool SSFChannelReader::advanceFile()
{
    const ChainFloor floor = leaveForNextFile();
    closeCurrentFile();
    if (!stepFile() || !openCurrentFile()) {
        m_file.close();
        m_currentTime = Time(boost::posix_time::not_a_date_time);
        return false;
    }
    // A file its side file does not place goes last as it is.
    if (!m_files[m_currentIndex].start.is_special())
        m_chainFloor = floor;
    return true;
}
