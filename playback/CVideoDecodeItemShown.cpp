// The pictures handed to the screen, kept for captures and an export's start.

#include "CVideoDecodeItem.h"

#include "ISite.h"
#include "Packets.h"
#include "VideoStream.h"

#include <algorithm>

bool CVideoDecodeItem::requestCapture()
{
    std::lock_guard<std::mutex> lock(queueLock);
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        const ShownPicture *onScreen = pictureOnScreen(onScreenLocked().key);
        if (onScreen && onScreen->frame) {
            ffhandles::FramePtr frame(av_frame_clone(onScreen->frame.get()));
            if (frame) {
                asked.frame = std::move(frame);
                asked.packet = onScreen->packet;
                asked.width = onScreen->width;
                asked.height = onScreen->height;
                shownCaptureAsked.store(true);
                queueCondition.notify_all();
                return true;
            }
        }
    }
    // Nothing shown yet: the first picture to be shown.
    const bool accepted = decodeStep.hasDecoder() && (!filePlayback.load() || !queue.empty());
    if (accepted) {
        captureRequested.store(true);
        queueCondition.notify_all();
    }
    return accepted;
}

const CVideoDecodeItem::ShownPicture *CVideoDecodeItem::pictureOnScreen(qint64 key) const
{
    if (shown.empty())
        return nullptr;
    for (auto it = shown.rbegin(); key != 0 && it != shown.rend(); ++it)
        if (it->key == key)
            return &*it;
    // The screen is further behind than the pictures kept: the oldest is
    // the nearest. Nothing reported since a seek: the last handed on.
    return screenMatched ? &shown.front() : &shown.back();
}

void CVideoDecodeItem::dropOldestShown()
{
    const ShownPicture &oldest = shown.front();
    if (oldest.frame)
        shownBytes -= qint64(oldest.frame->width) * oldest.frame->height * 3 / 2;
    shown.pop_front();
}

void CVideoDecodeItem::keepShown(const READVSTREAM &packet, const VIDEOSTREAM &stream, int width, int height,
                                 bool reverse, quint64 run, quint64 place)
{
    ShownPicture picture;
    // A picture not from a decoder (thermal) is kept without one: it cannot
    // be captured this way, but the screen's word on it still counts.
    if (stream.decoded) {
        picture.frame.reset(av_frame_alloc());
        if (picture.frame && av_frame_ref(picture.frame.get(), stream.decoded) < 0)
            picture.frame.reset();
    }
    picture.packet = packet;
    picture.width = width;
    picture.height = height;
    picture.reverse = reverse;
    picture.run = run;
    picture.key = VideoExportTap::pictureKey(packet.date, packet.time, packet.millisecond);
    picture.place = place;
    const qint64 bytes = picture.frame ? qint64(picture.frame->width) * picture.frame->height * 3 / 2 : 0;

    const bool told = screenTells.load();
    qint64 key = 0;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        if (told) {
            key = onScreenLocked().key;
        } else {
            // A screen that has told nothing paints each picture as it is handed on.
            painted.time = packetTime(packet.date, packet.time, packet.millisecond);
            painted.unitTime = packet.unitTime;
            painted.place = place;
            painted.key = picture.key;
        }
    }
    std::lock_guard<std::mutex> shownGuard(shownLock);
    shown.push_back(std::move(picture));
    shownBytes += bytes;
    // Those before the picture on the screen are not shown again.
    size_t onScreen = shown.size();
    for (size_t k = shown.size(); key != 0 && k-- > 0;) {
        if (shown[k].key == key) {
            onScreen = k;
            break;
        }
    }
    if (onScreen < shown.size()) {
        screenMatched = true;
        for (size_t k = 0; k < onScreen; ++k)
            dropOldestShown();
    }
    // Without a report from the screen the last handed on is the one shown.
    const size_t most = told ? size_t(kMostShown) : 1;
    const qint64 mostBytes = kAllShownBytes / std::max(1, screenWorkers.load());
    while (shown.size() > 1 && (shown.size() > most || shownBytes > mostBytes))
        dropOldestShown();
}

void CVideoDecodeItem::forgetShown()
{
    std::lock_guard<std::mutex> shownGuard(shownLock);
    shown.clear();
    shownBytes = 0;
    screenMatched = false;
}

bool CVideoDecodeItem::deliverShownCapture()
{
    ShownPicture picture;
    {
        std::lock_guard<std::mutex> shownGuard(shownLock);
        if (!asked.frame)
            return false;
        picture = std::move(asked);
        asked = ShownPicture();
        shownCaptureAsked.store(false);
    }
    // The packet's full size; without a declared size the decoded one.
    int width = 0, height = 0;
    effectiveOutputSize(evenOutputDimension(picture.width), evenOutputDimension(picture.height),
                        picture.frame->width, picture.frame->height, &width, &height);
    if (!captureConverter.convert(picture.frame.get(), width, height) || !siteInfo.videoCallback)
        return true;
    VIDEOSTREAM stream;
    captureConverter.describe(&stream);
    PUSHVIDEO video = pictureOf(picture.packet, stream);
    siteInfo.videoCallback(&video, true);
    return true;
}

void CVideoDecodeItem::deliverCapture(const READVSTREAM &packet, const QByteArray &payload, int width,
                                      int height, bool alreadyDecoded)
{
    VIDEOSTREAM stream;
    if (!decodeStep.capture(packet, payload, width, height, alreadyDecoded, &stream) || !siteInfo.videoCallback)
        return;
    PUSHVIDEO video = pictureOf(packet, stream);
    siteInfo.videoCallback(&video, true);
}
