// Stretches without whole pictures: told as damaged data, and in a
// conversion filled with the last whole picture written (stand-ins).

#include "CVideoDecodeItem.h"

#include "DateHelpers.h"
#include "MediaSourceCodes.h"
#include "Packets.h"
#include "SkippedData.h"
#include "VideoStream.h"

#include <QFileInfo>

#include <chrono>

void CVideoDecodeItem::tellLostStart(const Time &to)
{
    tellDamaged(kNoTime, to);
}

void CVideoDecodeItem::tellDamaged(const Time &from, const Time &to)
{
    tellStretch(SOURCE_STATUS_DATA_SKIPPED, from, to);
}

bool CVideoDecodeItem::stopExport()
{
    Time from, lastLost;
    bool reverse = false;
    const bool inStretch = exportTap.isExporting() && integrity.openStretch(&from, &lastLost, &reverse);
    const bool kept = exportTap.stop();
    wakeStanding();
    if (kept && inStretch)
        tellExportStretch(from, lastLost, reverse);
    return kept;
}

bool CVideoDecodeItem::endExportEarly(int reason)
{
    Time from, lastLost;
    bool reverse = false;
    const bool inStretch = exportTap.isExporting() && integrity.openStretch(&from, &lastLost, &reverse);
    bool kept = false;
    const bool ended = exportTap.endEarly(reason, &kept);
    wakeStanding();
    // Told before the caller reports the end, so that its message has it.
    if (ended && kept && inStretch)
        tellExportStretch(from, lastLost, reverse);
    return ended;
}

void CVideoDecodeItem::tellExportStretch(const Time &from, const Time &lastLost, bool reverse)
{
    // The stretch is told only when it closes, after the export's end; the
    // file ends inside it all the same.
    if (reverse)
        tellStretch(SOURCE_STATUS_EXPORT_STRETCH, lastLost, from);
    else
        tellStretch(SOURCE_STATUS_EXPORT_STRETCH, from, lastLost);
}

void CVideoDecodeItem::tellStretch(int code, const Time &from, const Time &to)
{
    if (!siteInfo.statusCallback || !(filePlayback.load() || exportTap.mode() == 1))
        return;
    const auto recorded = [](const Time &t) {
        if (t.is_special())
            return QDateTime();
        const auto day = t.date();
        return recordedTime(QDate(int(day.year()), int(day.month()), int(day.day())),
                            QTime::fromMSecsSinceStartOfDay(int(t.time_of_day().total_milliseconds())));
    };
    // Told as the reader tells damaged data it went past: the recording is
    // the one the site names.
    SkippedData stretch;
    stretch.from = recorded(from);
    stretch.to = recorded(to);
    stretch.path = QFileInfo(siteInfo.siteAddress).absoluteFilePath();
    const QByteArray text = stretch.toText();
    siteInfo.statusCallback(siteInfo.siteKey, quint64(1) << (channel % 64), code,
                            text.constData(), SOURCE_KIND_FILE, quint64(reinterpret_cast<quintptr>(siteInfo.owner)));
}

void CVideoDecodeItem::endStretchAtEndOfData()
{
    // The conversion's AVI ends where its recording does: the last picture
    // written stands in up to the last picture lost.
    if (integrity.endAtEndOfData() && !integrity.isReverse())
        standInUpTo(integrity.lastLost());
    integrity.toldAll();
}

void CVideoDecodeItem::runEndOfDataSteps(std::unique_lock<std::mutex> &lock)
{
    // The channel ends inside pictures that were not whole.
    if (integrity.isOpen() && noMoreDataIn == generation && queue.empty()) {
        lock.unlock();
        endStretchAtEndOfData();
        lock.lock();
    }
    // The reader lost the pictures at the end of the channel's last file
    // (told by the reader): the export keeps their time.
    if (noMoreDataIn == generation && queue.empty() && !noMoreDataLostTail.is_special()) {
        const Time tail = noMoreDataLostTail;
        noMoreDataLostTail = Time(boost::date_time::not_a_date_time);
        takenTail = tail;
        lock.unlock();
        standInUpTo(tail);
        lock.lock();
        stoodInTail = tail;
    }
}

bool CVideoDecodeItem::endOfDataStepsDue(const Time &lostTail)
{
    std::lock_guard<std::mutex> lock(queueLock);
    const bool tailOwed = !lostTail.is_special() && stoodInTail != lostTail;
    // Only a conversion's worker is told its end late (see takeHead).
    if ((!tailOwed && !integrity.isUntold()) || stopping.load() || exportTap.mode() != 1)
        return false;
    // The thread has what it needs (or is at it): it runs the steps without
    // being told again, however long they take.
    const bool told = noMoreDataIn == generation
                      && (!tailOwed || noMoreDataLostTail == lostTail || takenTail == lostTail);
    if (!told && idle && queue.empty() && !lateEndOfData) {
        noMoreDataIn = generation;
        noMoreDataLostTail = lostTail;
        lateEndOfData = true;
        queueCondition.notify_all();
    }
    return true;
}

void CVideoDecodeItem::awaitLostTailStandIn(const Time &lostTail)
{
    std::unique_lock<std::mutex> lock(queueLock);
    if (lostTail.is_special() || exportTap.mode() == 1 || !exportTap.hasWriter() || exportTap.isCopyOnly())
        return;
    // The worker comes to it a moment after its last picture; the bound
    // only guards against a worker that cannot go on.
    queueCondition.wait_for(lock, std::chrono::seconds(5), [&] {
        return stopping.load() || stoodInTail == lostTail || !queue.empty() || (idle && endStepsRan);
    });
}

void CVideoDecodeItem::standInUpTo(const Time &time)
{
    // A tile's AVI keeps the time too when played forward to the end.
    if ((exportTap.mode() != 1 && isBackwardPlay()) || !exportTap.hasWriter() || exportTap.isCopyOnly()
        || !standInFrame || time.is_special())
        return;
    VIDEOSTREAM stream;
    stream.decoded = standInFrame.get();
    stream.width = standInWidth;
    stream.height = standInHeight;
    stream.gotPicture = 1;
    READVSTREAM packet = standInPacket;
    packet.afterDamage = 1;
    if (exportTap.feed(packet, QByteArray(), stream, time, false, standInRun)
        && siteInfo.exportFailedCallback)
        siteInfo.exportFailedCallback(site, channel);
}
