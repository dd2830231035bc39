// The export feed: each picture handed on to the screen and the export tap,
// and an export started from the picture on the screen.

#include "CVideoDecodeItem.h"

#include "ISite.h"
#include "Packets.h"
#include "VideoStream.h"

#include <array>
#include <cstring>

namespace {

// The last 16 bytes of the packet's reserved tail, as laid out in the packet.
std::array<float, 4> overlayMarginsOf(const READVSTREAM &packet)
{
    char tail[sizeof(packet.reserved4) + sizeof(packet.reserved5) + sizeof(packet.reserved6)];
    std::memcpy(tail, &packet.reserved4, sizeof(packet.reserved4));
    std::memcpy(tail + sizeof(packet.reserved4), packet.reserved5, sizeof(packet.reserved5));
    std::memcpy(tail + sizeof(packet.reserved4) + sizeof(packet.reserved5), &packet.reserved6,
                sizeof(packet.reserved6));
    std::array<float, 4> margins{};
    std::memcpy(margins.data(), tail + sizeof(tail) - sizeof(margins), sizeof(margins));
    return margins;
}

} // namespace

PUSHVIDEO CVideoDecodeItem::pictureOf(const READVSTREAM &packet, const VIDEOSTREAM &stream) const
{
    PUSHVIDEO video;
    video.site = site;
    video.channel = channel;
    video.pixels = stream.planes[0];
    video.width = stream.width;
    video.height = stream.height;
    video.date = packet.date;
    video.time = packet.time;
    video.millisecond = packet.millisecond;
    video.byteSize = stream.byteSize;
    return video;
}

void CVideoDecodeItem::handOn(const READVSTREAM &packet, const QByteArray &payload, const VIDEOSTREAM &stream,
                              int width, int height, const float temperatures[3], const Time &time,
                              qint64 elapsedMs, quint64 taken, quint64 place)
{
    if (packet.recordingUnitsPerSecond > 0)
        recordingFps.store(packet.recordingUnitsPerSecond);
    PUSHVIDEO video = pictureOf(packet, stream);
    video.place = place;
    video.sourceWidth = width;
    video.sourceHeight = height;
    video.cameraName = packet.cameraName.toStdString();
    video.fps = packet.unitsPerSecond;
    video.minTemperature = temperatures[0];
    video.maxTemperature = temperatures[1];
    video.meanTemperature = temperatures[2];

    const bool batch = exportTap.mode() == 1;
    if (batch) {
        // Batch conversion: every picture, the callback before the writer.
        fps.store(packet.unitsPerSecond);
        if (siteInfo.videoCallback)
            siteInfo.videoCallback(&video, false);
        lastWidth = width;
    }
    // Kept before the writer and the screen get it, as the presented
    // position was: a capture asked while the receiver still works on the
    // picture is of this picture, the one the position already names, and
    // an export started meanwhile begins with it (the writer takes it once).
    const bool reverse = isReversePlay();
    if (!batch)
        keepShown(packet, stream, width, height, reverse, taken, place);
    // The first picture after pictures that were not whole: the time since
    // the last one written was lost, as after damaged data the reader skipped.
    const READVSTREAM *fed = &packet;
    READVSTREAM marked;
    if (integrity.takeAfterLost() && !reverse && !packet.afterDamage) {
        marked = packet;
        marked.afterDamage = 1;
        fed = &marked;
    }
    const bool exportFailed = exportTap.feed(*fed, payload, stream, time, reverse, taken);
    // The picture that stands in for pictures lost at the end (see
    // standInUpTo): a conversion's, or a tile AVI's played forward.
    if ((batch || !isBackwardPlay()) && stream.decoded && exportTap.hasWriter() && !exportTap.isCopyOnly()) {
        if (!standInFrame)
            standInFrame.reset(av_frame_alloc());
        if (standInFrame) {
            av_frame_unref(standInFrame.get());
            if (av_frame_ref(standInFrame.get(), stream.decoded) < 0)
                standInFrame.reset();
        }
        standInPacket = packet;
        standInWidth = stream.width;
        standInHeight = stream.height;
        standInRun = taken;
    }
    Time lostTo;
    if (batch && exportTap.takeLostStart(&lostTo))
        tellLostStart(lostTo);
    // The export ended on its own (a full disk): whoever started it is told.
    if (exportFailed && siteInfo.exportFailedCallback)
        siteInfo.exportFailedCallback(site, channel);
    if (!batch) {
        video.overlayMargins = overlayMarginsOf(packet);
        video.kind = VideoDecodeStep::isThermal(packet) ? 1 : 0;
        if (filePlayback.load())
            fps.store(video.fps);
        else
            paceLive(packet, width, elapsedMs);
        if (siteInfo.videoCallback)
            siteInfo.videoCallback(&video, false);
        lastWidth = width;
    }
}

bool CVideoDecodeItem::startExport(const QString &path, int type, quint8 mode, int rate)
{
    // The picture on the screen now and those handed on after it, with
    // references of their own.
    std::vector<ffhandles::FramePtr> frames;
    std::vector<std::unique_ptr<READVSTREAM>> packets;
    std::vector<VideoExportTap::ShownAtStart> onScreen;
    // From the picture the tile painted (the record, see onScreen).
    const qint64 paintedKey = this->onScreen().key;
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        const ShownPicture *first = pictureOnScreen(paintedKey);
        bool from = false;
        for (const ShownPicture &p : shown) {
            from = from || &p == first;
            if (!from)
                continue;
            // A picture not from a decoder ends what can be handed over.
            if (!p.frame)
                break;
            frames.emplace_back(av_frame_clone(p.frame.get()));
            if (!frames.back())
                break;
            packets.push_back(std::make_unique<READVSTREAM>(p.packet));
            VideoExportTap::ShownAtStart picture;
            picture.frame = frames.back().get();
            picture.packet = packets.back().get();
            picture.width = p.width;
            picture.height = p.height;
            picture.time = packetTime(p.packet.date, p.packet.time, p.packet.millisecond);
            picture.reverse = p.reverse;
            picture.run = p.run;
            onScreen.push_back(picture);
        }
    }
    // The recording's own rate where the reader tells it: the count of the
    // last second falls to the key frames alone after fast play.
    const int recorded = recordingFps.load();
    const bool started = exportTap.start(path, type, mode, rate, recorded > 0 ? recorded : fps.load(), onScreen);
    // A conversion's first pictures wait for the writer; the mode decides how pictures are paced.
    wakeStanding();
    return started;
}
