#include "VideoExportTap.h"

#include "ExportOverlay.h"
#include "Packets.h"
#include "RgbaConverter.h"
#include "VideoDecodeStep.h"
#include "VideoStream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace pt = boost::posix_time;

VideoExportTap::VideoExportTap(quint8 mode)
{
    exportMode.store(mode);
    awaitingWriter.store(mode == 1);
}

VideoExportTap::~VideoExportTap()
{
    close();
}

void VideoExportTap::setChannelName(std::string name)
{
    std::lock_guard<std::mutex> guard(nameLock);
    channelName = std::move(name);
}

int VideoExportTap::exportRate(int unitsPerSecond)
{
    return unitsPerSecond >= 26 ? 30 : std::max(0, unitsPerSecond);
}

int VideoExportTap::sourceRate(const READVSTREAM &packet)
{
    return packet.recordingUnitsPerSecond > 0 ? packet.recordingUnitsPerSecond : packet.unitsPerSecond;
}

void VideoExportTap::exactRate(const READVSTREAM &packet, int *numerator, int *denominator)
{
    if (packet.recordingRateNumerator > 0 && packet.recordingRateDenominator > 0) {
        *numerator = packet.recordingRateNumerator;
        *denominator = packet.recordingRateDenominator;
    } else {
        *numerator = *denominator = 0;
    }
}

qint64 VideoExportTap::timeMs(const Time &time)
{
    static const Time origin(boost::gregorian::date(1970, 1, 1));
    return time.is_special() ? EXPORTFRAME::kNoTime : (time - origin).total_milliseconds();
}

void VideoExportTap::pictureSize(const READVSTREAM *packet, const AVFrame *picture, int *width, int *height)
{
    // The recording declares one size for the whole file: a picture coded
    // at another size (the camera's size changed within the file) keeps its
    // own, so that the writer begins a file of that size rather than
    // squeeze it. Within a macroblock of the declared size it is the same.
    if (packet == nullptr || picture == nullptr || packet->width <= 0 || packet->height <= 0 || picture->width <= 0
        || picture->height <= 0)
        return;
    if (std::abs(picture->width - packet->width) < 16 && std::abs(picture->height - packet->height) < 16)
        return;
    *width = evenOutputDimension(picture->width);
    *height = evenOutputDimension(picture->height);
}

std::string VideoExportTap::stampName(const READVSTREAM &packet)
{
    std::lock_guard<std::mutex> nameGuard(nameLock);
    return exportStampName(channelName, packet.cameraName.toStdString());
}

qint64 VideoExportTap::pictureKey(int date, int time, int millisecond)
{
    if (date <= 0 || time < 0 || millisecond < 0)
        return 0;
    return qint64(date) * 1000000000 + qint64(time) * 1000 + millisecond;
}

bool VideoExportTap::start(const QString &path, int type, quint8 mode, int rate, int measuredFps,
                           const std::vector<ShownAtStart> &shown)
{
    std::lock_guard<std::mutex> guard(lock);
    // A picture decoded from now on waits for this lock to be fed.
    awaitingWriter.store(false);
    release();
    failure = Failure();
    exportMode.store(mode);
    running.type = type == IExport::TYPE_AVI ? IExport::TYPE_AVI : IExport::TYPE_MP4;
    running.path = path;
    ExportPtr made = makeExport(running.type);
    if (!made)
        return false;
    // Without a rate from the caller the writer takes the recording's own
    // (exact) rate from the first picture; the rate measured stands in for
    // a picture whose packet tells none.
    fallbackFps = exportRate(std::max(0, measuredFps));
    EXPORTPARAMS params;
    params.path = path.toUtf8().toStdString();
    params.fps = rate > 0 ? exportRate(rate) : 0;
    if (!made->open(params)) {
        keepFailure(made->failure());
        return false;
    }
    writer = std::move(made);
    previousTime = Time(boost::date_time::not_a_date_time);
    leadPending = writer->type() == IExport::TYPE_MP4 && mode != 1;
    resumed = false;
    awaitingKey = false;
    wroteAny = false;
    startedWith = Time(boost::date_time::not_a_date_time);
    copyOnly.store(writer->type() == IExport::TYPE_MP4);
    writerAttached.store(true);
    // The export holds the picture on the screen at the press, not only the
    // ones shown after it (a paused tile shows no other until it plays),
    // and those on their way to the screen after it.
    if (writer->type() == IExport::TYPE_AVI && mode != 1 && !shown.empty() && shown.front().frame != nullptr) {
        writeShown(shown.front());
        for (size_t k = 1; k < shown.size() && shown[k].frame != nullptr && shown[k].packet != nullptr; ++k) {
            const ShownAtStart &next = shown[k];
            VIDEOSTREAM stream;
            stream.decoded = next.frame;
            effectiveOutputSize(evenOutputDimension(next.width), evenOutputDimension(next.height), next.frame->width,
                                next.frame->height, &stream.width, &stream.height);
            pictureSize(next.packet, next.frame, &stream.width, &stream.height);
            stream.gotPicture = 1;
            if (holdsBack())
                hold(*next.packet, QByteArray(), stream, next.time, next.reverse, next.run);
            else
                feedLocked(*next.packet, QByteArray(), stream, next.time, next.reverse, next.run);
            startedWith = next.time;
        }
    }
    if (writer->type() == IExport::TYPE_MP4 && mode != 1)
        copyThroughShown(shown);
    if (!writer->isOpen()) {
        // Its first write failed already (a full disk): say why.
        keepFailure(writer->failure());
        writerAttached.store(false);
        copyOnly.store(false);
    }
    return true;
}

void VideoExportTap::copyThroughShown(const std::vector<ShownAtStart> &shown)
{
    // A copy of the stream holds the picture on the screen at the press and
    // those handed on after it, with what leads to them from their key
    // frame: a paused tile, or one on the recording's last picture, hands
    // on no other picture to begin with.
    if (shown.empty() || shown.front().packet == nullptr || shown.front().time.is_special() || lead.empty()
        || !lead.front().packet.isKeyFrame)
        return;
    Time through = shown.front().time;
    for (const ShownAtStart &next : shown)
        if (next.packet != nullptr && !next.reverse && !next.time.is_special() && next.time > through)
            through = next.time;
    const bool inLead = std::any_of(lead.begin(), lead.end(),
                                    [&](const LeadPacket &kept) { return kept.time == shown.front().time; });
    if (!inLead)
        return;
    size_t from = 0;
    for (size_t k = 0; k < lead.size() && lead[k].time <= shown.front().time; ++k)
        if (lead[k].packet.isKeyFrame)
            from = k;
    for (size_t k = from; k < lead.size(); ++k) {
        const LeadPacket &kept = lead[k];
        if (kept.time > through)
            break;
        int width = 0, height = 0;
        VideoDecodeStep::sourceSize(kept.packet, &width, &height);
        VIDEOSTREAM sized;
        packetPicture(width, height, &sized);
        write(kept.packet, kept.payload, sized, kept.time, false);
        if (!writer->isOpen())
            return;
    }
    if (wroteAny)
        leadPending = awaitingKey = false;
}

void VideoExportTap::writeShown(const ShownAtStart &shown)
{
    EXPORTFRAME frame;
    // The packet's size, as a picture decoded for a writer has it.
    effectiveOutputSize(evenOutputDimension(shown.width), evenOutputDimension(shown.height), shown.frame->width,
                        shown.frame->height, &frame.width, &frame.height);
    pictureSize(shown.packet, shown.frame, &frame.width, &frame.height);
    frame.fps = shown.packet ? exportRate(sourceRate(*shown.packet)) : 0;
    if (frame.fps <= 0)
        frame.fps = fallbackFps;
    if (shown.packet)
        exactRate(*shown.packet, &frame.rateNumerator, &frame.rateDenominator);
    frame.timeMs = timeMs(shown.time);
    frame.picture = shown.frame;
    // The picture on the screen is stamped like every other one.
    if (shown.packet) {
        overlayText = exportOverlayText(stampName(*shown.packet), shown.packet->date, shown.packet->time);
        frame.overlay = &overlayText;
    }
    if (writer->writeFrame(frame)) {
        wroteAny = true;
        previousTime = shown.time;
        lastWritten = shown.time;
        startedWith = shown.time;
        if (shown.packet) {
            writtenKeys.push_back(pictureKey(shown.packet->date, shown.packet->time, shown.packet->millisecond));
            if (int(writtenKeys.size()) > kWrittenKeys)
                writtenKeys.pop_front();
        }
    }
}

qint64 VideoExportTap::keyOnScreen() const
{
    qint64 key = 0;
    return screen && screen(&key) ? key : 0;
}

bool VideoExportTap::screenTells() const
{
    qint64 key = 0;
    return screen && screen(&key);
}

bool VideoExportTap::holdsBack() const
{
    return writer && writer->isOpen() && exportMode.load() != 1 && screenTells();
}

void VideoExportTap::hold(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                          const Time &time, bool reverse, quint64 run)
{
    Held kept;
    kept.kind = Held::Picture;
    kept.packet = packet;
    kept.payload = payload;
    kept.stream.width = stream.width;
    kept.stream.height = stream.height;
    kept.stream.gotPicture = stream.gotPicture;
    kept.stream.byteSize = stream.byteSize;
    kept.stream.lineSizes[0] = stream.lineSizes[0];
    if (stream.decoded) {
        kept.frame.reset(av_frame_alloc());
        if (!kept.frame || av_frame_ref(kept.frame.get(), stream.decoded) < 0)
            kept.frame.reset();
        kept.stream.decoded = kept.frame.get();
        if (kept.frame)
            kept.bytes = qint64(kept.frame->width) * kept.frame->height * 3 / 2;
    } else if (stream.planes[0] && stream.byteSize > 0) {
        // Not from a decoder (thermal): the converter writes over its picture.
        kept.pixels.assign(stream.planes[0], stream.planes[0] + stream.byteSize);
        kept.stream.planes[0] = kept.pixels.data();
        kept.bytes = stream.byteSize;
    }
    kept.time = time;
    kept.reverse = reverse;
    kept.run = run;
    kept.key = pictureKey(packet.date, packet.time, packet.millisecond);
    kept.bytes += payload.size();
    heldBytes += kept.bytes;
    held.push_back(std::move(kept));
}

void VideoExportTap::holdEvent(Held::Kind kind, const READVSTREAM *packet, const QByteArray &payload,
                               const Time &time, quint64 run)
{
    Held kept;
    kept.kind = kind;
    if (packet)
        kept.packet = *packet;
    kept.payload = payload;
    kept.time = time;
    kept.run = run;
    kept.bytes = payload.size();
    heldBytes += kept.bytes;
    held.push_back(std::move(kept));
}

void VideoExportTap::releaseFront()
{
    Held front = std::move(held.front());
    held.pop_front();
    heldBytes -= front.bytes;
    switch (front.kind) {
    case Held::Picture:
        if (writer && writer->isOpen())
            feedLocked(front.packet, front.payload, front.stream, front.time, front.reverse, front.run);
        break;
    case Held::Remembered:
        followRun(front.run);
        keepLead(front.packet, front.payload, front.time, false);
        break;
    case Held::Skipped:
        followRun(front.run);
        breakChain();
        break;
    }
}

bool VideoExportTap::releaseThroughShown()
{
    const qint64 key = keyOnScreen();
    if (key == 0)
        return false;
    // The newest of that picture: one shown twice (a step back) was shown last.
    size_t through = held.size();
    for (size_t k = held.size(); k-- > 0;) {
        if (held[k].kind == Held::Picture && held[k].key == key) {
            through = k;
            break;
        }
    }
    if (through == held.size())
        return false;
    // Play went on from the picture on the screen (a speed change, a turn, a
    // step while the tile lagged): the pictures of an earlier run still
    // waiting were handed on past it and never shown, and the new run brings
    // again those it goes on to. Written now, they would put the file ahead
    // of the screen, and the new run's pictures before them would be refused
    // as going back in time.
    const quint64 shownRun = held[through].run;
    for (size_t k = 0; k <= through; ++k) {
        const Held &front = held.front();
        if (k < through && front.kind == Held::Picture && front.run != shownRun) {
            heldBytes -= front.bytes;
            held.pop_front();
            continue;
        }
        releaseFront();
    }
    return true;
}

void VideoExportTap::settleHeld()
{
    if (held.empty())
        return;
    if (!releaseThroughShown()) {
        // The picture on the screen went to the file already, or nothing of
        // the present place is painted yet: what waits came after it. Else
        // the screen told of none of them: all go.
        qint64 key = 0;
        const bool tells = screen && screen(&key);
        const bool written
            = tells && (key == 0 || std::find(writtenKeys.begin(), writtenKeys.end(), key) != writtenKeys.end());
        while (!written && !held.empty())
            releaseFront();
    }
    held.clear();
    heldBytes = 0;
}

void VideoExportTap::packetPicture(int width, int height, VIDEOSTREAM *stream)
{
    // The size a decode at the packet's size would give.
    stream->width = evenOutputDimension(width);
    stream->height = evenOutputDimension(height);
    stream->gotPicture = stream->width > 0 && stream->height > 0 ? 1 : 0;
}

bool VideoExportTap::stop()
{
    std::lock_guard<std::mutex> guard(lock);
    // The file ends with the picture on the screen at the stop (release).
    const bool kept = release();
    exportMode.store(0);
    awaitingWriter.store(false);
    return kept;
}

void VideoExportTap::discard()
{
    std::lock_guard<std::mutex> guard(lock);
    held.clear();
    heldBytes = 0;
    if (writer)
        writer->discard();
    release();
    exportMode.store(0);
    awaitingWriter.store(false);
}

bool VideoExportTap::endEarly(int reason, bool *keptFile)
{
    std::lock_guard<std::mutex> guard(lock);
    if (keptFile)
        *keptFile = false;
    if (!writer || !writer->isOpen())
        return false;
    const Failure was = running;
    const bool kept = release();
    if (keptFile)
        *keptFile = kept;
    exportMode.store(0);
    awaitingWriter.store(false);
    // A file that could not be finished keeps that failure instead.
    if (kept) {
        failure = was;
        failure.reason = reason;
    }
    return true;
}

bool VideoExportTap::isExporting()
{
    std::lock_guard<std::mutex> guard(lock);
    return writer && writer->isOpen();
}

void VideoExportTap::close()
{
    std::lock_guard<std::mutex> guard(lock);
    release();
}

bool VideoExportTap::release()
{
    const bool openBefore = writer && writer->isOpen();
    settleHeld();
    // A write of what waited failed: the writer closed itself.
    if (openBefore && !writer->isOpen())
        keepFailure(writer->failure());
    writtenKeys.clear();
    writerAttached.store(false);
    copyOnly.store(false);
    bool kept = true;
    if (writer) {
        // A writer that is no longer open closed itself on a failed write
        // (its failure is already kept).
        const bool open = writer->isOpen();
        kept = open && writer->close();
        if (open && !kept) {
            keepFailure(writer->failure());
        }
        writer.reset();
    }
    previousTime = lastWritten = Time(boost::date_time::not_a_date_time);
    startedWith = Time(boost::date_time::not_a_date_time);
    leadPending = resumed = awaitingKey = wroteAny = false;
    lostFrom = lostStartTo = Time(boost::date_time::not_a_date_time);
    std::vector<uint8_t>().swap(overlayPicture);
    return kept;
}

void VideoExportTap::keepFailure(int reason)
{
    failure = running;
    // A writer that cannot tell why still failed.
    failure.reason = reason != EXPORT_FAILURE_NONE ? reason : EXPORT_FAILURE_WRITE_ERROR;
}

VideoExportTap::Failure VideoExportTap::takeFailure()
{
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(failure, Failure());
}

void VideoExportTap::remember(const READVSTREAM &packet, const QByteArray &payload, const Time &time, quint64 run)
{
    std::lock_guard<std::mutex> guard(lock);
    // In its place after the pictures that wait.
    if (!held.empty()) {
        holdEvent(Held::Remembered, &packet, payload, time, run);
        return;
    }
    followRun(run);
    keepLead(packet, payload, time, false);
}

void VideoExportTap::skipped(quint64 run, const Time &time)
{
    std::lock_guard<std::mutex> guard(lock);
    // A damaged first key frame: its picture and those built on it are
    // lost time at the start of a conversion, not a later start.
    if (exportMode.load() == 1 && writer && writer->type() == IExport::TYPE_AVI && !wroteAny
        && lostFrom.is_not_a_date_time())
        lostFrom = time;
    if (!held.empty()) {
        holdEvent(Held::Skipped, nullptr, QByteArray(), Time(boost::date_time::not_a_date_time), run);
        return;
    }
    followRun(run);
    breakChain();
}

bool VideoExportTap::takeLostStart(Time *to)
{
    std::lock_guard<std::mutex> guard(lock);
    if (lostStartTo.is_not_a_date_time() || !wroteAny)
        return false;
    *to = lostStartTo;
    lostStartTo = Time(boost::date_time::not_a_date_time);
    return true;
}

void VideoExportTap::followRun(quint64 run)
{
    if (runKnown && run == currentRun)
        return;
    const bool moved = runKnown;
    runKnown = true;
    currentRun = run;
    if (moved)
        breakChain();
}

void VideoExportTap::breakChain()
{
    lead.clear();
    leadBroken = true;
    if (writer && writer->type() == IExport::TYPE_MP4) {
        // The next picture needs what leads to it, not what the file ends with.
        leadPending = true;
        resumed = wroteAny;
    }
}

bool VideoExportTap::resumeAt(const READVSTREAM &packet, const Time &time, bool reverse, int *durationMs)
{
    leadPending = false;
    const bool afterRepositioning = resumed;
    resumed = false;
    if (packet.isKeyFrame) {
        awaitingKey = false;
        return true;
    }
    if (reverse || lead.empty() || !lead.front().packet.isKeyFrame) {
        // Nothing in hand leads to this picture: the copy goes on at the
        // next key frame rather than hold pictures that cannot be decoded.
        awaitingKey = true;
        return false;
    }
    awaitingKey = false;
    // After a repositioning the lead-in only makes the pictures shown next
    // decodable. The MP4 writer places each unit by its recording time
    // (units it holds already are not written again); the durations below
    // count only for units without a time.
    // The packet's own key frame: the lead may reach back one further.
    const size_t from = lastKeyInLead();
    int first = -1;
    if (afterRepositioning) {
        // The picture keeps its own time: the lead-in's milliseconds come
        // off the last picture's.
        const qint64 elapsed = previousTime.is_not_a_date_time() || time.is_not_a_date_time()
                                   ? 0
                                   : (time - previousTime).total_milliseconds() - qint64(lead.size() - from);
        first = static_cast<int>(std::clamp<qint64>(elapsed, 1, INT_MAX));
    }
    for (size_t k = from; k < lead.size(); ++k) {
        const LeadPacket &kept = lead[k];
        int width = 0, height = 0;
        VideoDecodeStep::sourceSize(kept.packet, &width, &height);
        VIDEOSTREAM sized;
        packetPicture(width, height, &sized);
        write(kept.packet, kept.payload, sized, kept.time, false, k == from ? first : (afterRepositioning ? 1 : -1));
    }
    *durationMs = afterRepositioning ? 1 : -1;
    return true;
}

size_t VideoExportTap::lastKeyInLead() const
{
    for (size_t k = lead.size(); k > 0; --k)
        if (lead[k - 1].packet.isKeyFrame)
            return k - 1;
    return 0;
}

void VideoExportTap::keepLead(const READVSTREAM &packet, const QByteArray &payload, const Time &time, bool reverse)
{
    if (exportMode.load() == 1 || reverse) {
        lead.clear();
        leadBroken = true;
        return;
    }
    if (packet.isKeyFrame) {
        // The pictures before this key frame may still be on their way to
        // the screen when an export starts: their own lead is kept too.
        if (leadBroken || lead.empty() || !lead.front().packet.isKeyFrame)
            lead.clear();
        else
            lead.erase(lead.begin(), lead.begin() + std::ptrdiff_t(lastKeyInLead()));
        leadBroken = false;
    }
    if (leadBroken)
        return;
    if (int(lead.size()) >= kLeadLimit) {
        // The older of two key frames' leads goes first.
        const size_t last = lastKeyInLead();
        if (last > 0) {
            lead.erase(lead.begin(), lead.begin() + std::ptrdiff_t(last));
        } else {
            lead.clear();
            leadBroken = true;
            return;
        }
    }
    LeadPacket kept;
    kept.packet = packet;
    kept.payload = payload;
    kept.time = time;
    lead.push_back(std::move(kept));
}

bool VideoExportTap::feed(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                          const Time &time, bool reverse, quint64 run)
{
    std::lock_guard<std::mutex> guard(lock);
    const bool wasOpen = writer && writer->isOpen();
    if (!startedWith.is_not_a_date_time()) {
        // The last picture an AVI took at its start, on its way to the
        // writer since: not written twice.
        const bool again = time == startedWith;
        startedWith = Time(boost::date_time::not_a_date_time);
        if (again)
            return false;
    }
    if (holdsBack()) {
        // The screen shows this picture a moment from now: it goes to the
        // file once shown, so that a stop ends with the picture on the screen.
        hold(packet, payload, stream, time, reverse, run);
        releaseThroughShown();
        while (!held.empty() && (int(held.size()) > kHeldLimit || heldBytes > kHeldBytes))
            releaseFront();
    } else {
        while (!held.empty())
            releaseFront();
        feedLocked(packet, payload, stream, time, reverse, run);
    }
    if (!wasOpen || writer->isOpen())
        return false;
    // The writer closed itself on a failed write: the worker need not
    // decode for it any more.
    keepFailure(writer->failure());
    writerAttached.store(false);
    copyOnly.store(false);
    return true;
}

void VideoExportTap::feedLocked(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                                const Time &time, bool reverse, quint64 run)
{
    followRun(run);
    bool writable = writer != nullptr;
    int durationMs = -1;
    if (writer && writer->type() == IExport::TYPE_MP4 && !lastWritten.is_not_a_date_time()
        && !time.is_not_a_date_time() && time <= lastWritten) {
        // Never back in time, never twice (played in reverse, gone back to,
        // fed again): the copy goes on with a picture later than its last,
        // with what leads to it.
        writable = false;
    } else if (writer && writer->type() == IExport::TYPE_MP4) {
        if (leadPending) {
            // The packets since the last key frame, shown or only decoded, go
            // first, so the copy holds this picture and every one after it.
            writable = resumeAt(packet, time, reverse, &durationMs);
        } else if (awaitingKey) {
            awaitingKey = !packet.isKeyFrame;
            writable = !awaitingKey;
        }
    }
    keepLead(packet, payload, time, reverse);
    if (writable)
        write(packet, payload, stream, time, reverse, durationMs);
}

void VideoExportTap::write(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                           const Time &time, bool reverse, int durationMs)
{
    const bool mp4 = writer->type() == IExport::TYPE_MP4;
    const bool first = previousTime.is_not_a_date_time();
    EXPORTFRAME frame;
    frame.width = stream.width;
    frame.height = stream.height;
    if (mp4) {
        // The packet's own size, however its picture was decoded (a picture
        // for the screen may come just after the start).
        int width = 0, height = 0;
        VideoDecodeStep::sourceSize(packet, &width, &height);
        if (width > 0 && height > 0) {
            frame.width = evenOutputDimension(width);
            frame.height = evenOutputDimension(height);
        }
    }
    frame.codec = VideoDecodeStep::codecKindOf(packet) == 1 ? 1 : 0;
    frame.fps = exportRate(sourceRate(packet));
    if (frame.fps <= 0)
        frame.fps = fallbackFps;
    exactRate(packet, &frame.rateNumerator, &frame.rateDenominator);
    // An AVI places the picture at its time; a picture of the reverse play
    // lies before the last and is not written.
    frame.timeMs = timeMs(time);
    if (!first && durationMs >= 0) {
        frame.duration = durationMs;
    } else if (!first && !time.is_not_a_date_time()) {
        const qint64 elapsed = reverse ? (previousTime - time).total_milliseconds()
                                       : (time - previousTime).total_milliseconds();
        frame.duration = static_cast<int>(std::clamp<qint64>(elapsed, 0, INT_MAX));
        // The reader went past damaged data since the previous picture: the
        // time between them was lost, not jumped over.
        if (packet.afterDamage && !reverse)
            frame.lostMs = frame.duration;
    } else if (first && !wroteAny && exportMode.load() == 1 && !reverse && !mp4) {
        // A conversion whose recording begins with damage: the file begins
        // at the recording's start all the same. The reader went past
        // damaged data at the file's start (the unit's time counts from
        // it), or the decoder got no whole picture of the first packets
        // (which marks this one as after damage too), or both.
        qint64 lost = packet.afterDamage ? qint64(packet.unitTime) : 0;
        if (!lostFrom.is_not_a_date_time() && !time.is_not_a_date_time() && time > lostFrom)
            lost = std::max(lost, qint64((time - lostFrom).total_milliseconds()));
        frame.lostMs = static_cast<int>(std::clamp<qint64>(lost, 0, INT_MAX));
        if (frame.lostMs > 0 && !packet.afterDamage)
            lostStartTo = time;
    }
    if (mp4) {
        // The deciphered packet: a protected key frame must not reach the file enciphered.
        frame.data = reinterpret_cast<const uint8_t *>(payload.constData());
        frame.length = payload.size();
    } else if (stream.decoded != nullptr) {
        // The decoder's own picture: the writer scales it once into its
        // encoder's picture and draws the overlay there. Every picture,
        // the first too, carries its camera, date and time.
        frame.picture = stream.decoded;
        pictureSize(&packet, stream.decoded, &frame.width, &frame.height);
        overlayText = exportOverlayText(stampName(packet), packet.date, packet.time);
        frame.overlay = &overlayText;
    } else {
        // The overlay goes into a copy: the screen gets the picture as decoded.
        overlayPicture.assign(stream.planes[0], stream.planes[0] + stream.byteSize);
        drawExportOverlay(overlayPicture.data(), stream.width, stream.height, stampName(packet), packet.date,
                          packet.time);
        frame.data = overlayPicture.data();
        frame.length = stream.byteSize;
    }
    const bool written = writer->writeFrame(frame);
    wroteAny = wroteAny || written;
    if (written) {
        writtenKeys.push_back(pictureKey(packet.date, packet.time, packet.millisecond));
        if (int(writtenKeys.size()) > kWrittenKeys)
            writtenKeys.pop_front();
    }
    if (written) {
        previousTime = time;
        if (lastWritten.is_not_a_date_time() || time > lastWritten)
            lastWritten = time;
    } else if (mp4 || !writer->isOpen()) {
        // A refused MP4 frame: the next one is the first again.
        previousTime = Time(boost::date_time::not_a_date_time);
    }
    // An AVI that did not take a picture (not later than its last) goes on
    // from its last.
}
