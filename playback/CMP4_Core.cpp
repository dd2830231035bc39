#include "CMP4_Core.h"

#include "AnnexB.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace {

constexpr AVRational kMillisecond{1, 1000};
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

void appendUnit(std::vector<uint8_t> &out, const uint8_t *data, int size)
{
    out.insert(out.end(), kStartCode, kStartCode + 4);
    out.insert(out.end(), data, data + size);
}

} // namespace

CMP4_Core::~CMP4_Core()
{
    if (!closed)
        close();
}

bool CMP4_Core::open(const EXPORTPARAMS &params)
{
    if (!closed)
        close();
    path = params.path;
    fps = params.fps > 0 ? params.fps : 0;
    started = false;
    width_ = height_ = 0;
    vps.clear();
    sps.clear();
    pps.clear();
    setsCodec = -1;
    lastTimeMs = EXPORTFRAME::kNoTime;
    // The file itself is made by the first key frame; the temporary name is
    // taken now so that an unusable folder is reported at once.
    if (!file.beginRun("MP4", path))
        return false;
    closed = false;
    return true;
}

bool CMP4_Core::close()
{
    if (closed)
        return true;
    closed = true;
    // An export that never got a picture made no file: not a success.
    const bool ok = started ? finishFile() : file.keptAny();
    if (!ok && file.failure() == EXPORT_FAILURE_NONE)
        file.noPicture();
    started = false;
    file.discard(); // a file that never got a picture
    return ok;
}

void CMP4_Core::discard()
{
    closed = true;
    started = false;
    held.reset();
    // Released without its trailer: the file is removed anyway.
    output.reset();
    stream = nullptr;
    file.discardRun();
}

int64_t CMP4_Core::fileSize()
{
    return output && output->pb ? avio_tell(output->pb) : 0;
}

bool CMP4_Core::haveParameterSets(bool hevc) const
{
    return !sps.empty() && !pps.empty() && (!hevc || !vps.empty());
}

bool CMP4_Core::writeFrame(const EXPORTFRAME &frame)
{
    if (closed || frame.data == nullptr || frame.length <= 0 || (frame.codec != 0 && frame.codec != 1))
        return false;
    const bool hevc = frame.codec == 1;
    const std::vector<annexb::NalUnit> units = annexb::split(frame.data, frame.length, hevc);
    if (frame.codec != setsCodec) {
        vps.clear();
        sps.clear();
        pps.clear();
        setsCodec = frame.codec;
    }

    bool hasPicture = false, idr = false, sync = false, hasAud = false;
    for (const annexb::NalUnit &unit : units) {
        const uint8_t *bytes = frame.data + unit.offset;
        if (annexb::isPicture(unit.type, hevc)) {
            hasPicture = true;
            idr = idr || annexb::isIdr(unit.type, hevc);
            sync = sync || annexb::isRandomAccess(unit.type, hevc);
        } else if (unit.type == (hevc ? annexb::kHevcAud : annexb::kH264Aud)) {
            hasAud = true;
        } else if (hevc ? unit.type == annexb::kHevcVps : false) {
            vps.assign(bytes, bytes + unit.size);
        } else if (unit.type == (hevc ? annexb::kHevcSps : annexb::kH264Sps)) {
            sps.assign(bytes, bytes + unit.size);
        } else if (unit.type == (hevc ? annexb::kHevcPps : annexb::kH264Pps)) {
            pps.assign(bytes, bytes + unit.size);
        }
    }

    const bool timed = frame.timeMs != EXPORTFRAME::kNoTime;
    if (hasPicture && timed && lastTimeMs != EXPORTFRAME::kNoTime && frame.timeMs <= lastTimeMs) {
        // The unit of that time is in the file already (fed again at a
        // speed change or a repositioning); an earlier one would go back.
        return frame.timeMs == lastTimeMs;
    }

    // A new picture size or codec ends the file; this frame may begin the next.
    if (started && (frame.width != width_ || frame.height != height_ || frame.codec != codec)) {
        if (!writeHeld(held ? slotOf(frame) : 0) || !finishFile())
            return false;
        started = false;
        if (!file.create(path)) {
            fail("cannot create the continuation file");
            return false;
        }
    }

    if (!started) {
        // Only an IDR picture decodes without what came before it.
        if (!idr || !haveParameterSets(hevc))
            return false;
        if (!startFile(frame))
            return false;
    }

    if (!hasPicture) {
        // Parameter sets or SEI alone: kept in mind, nothing to store.
        carriedMs += std::max(0, frame.duration);
        return true;
    }

    // The held sample lasts until this one's slot.
    const int64_t slot = slotOf(frame);
    if (held && !writeHeld(slot))
        return false;
    carriedMs = 0;
    heldSlot = lastSlot = slot;
    if (timed)
        lastTimeMs = frame.timeMs;

    ffhandles::PacketPtr packet(av_packet_alloc());
    int rc;
    if (hasAud) {
        // Access-unit delimiters have no place in an MP4 sample.
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(frame.length) + 16);
        for (const annexb::NalUnit &unit : units)
            if (unit.type != (hevc ? annexb::kHevcAud : annexb::kH264Aud))
                appendUnit(bytes, frame.data + unit.offset, unit.size);
        rc = av_new_packet(packet.get(), int(bytes.size()));
        if (rc >= 0)
            std::memcpy(packet->data, bytes.data(), bytes.size());
    } else {
        rc = av_new_packet(packet.get(), frame.length);
        if (rc >= 0)
            std::memcpy(packet->data, frame.data, size_t(frame.length));
    }
    if (rc < 0) {
        fail("out of memory");
        return false;
    }
    if (sync)
        packet->flags |= AV_PKT_FLAG_KEY;
    held = std::move(packet);
    return true;
}

bool CMP4_Core::startFile(const EXPORTFRAME &frame)
{
    const bool hevc = frame.codec == 1;
    if (fps <= 0)
        fps = frame.fps > 0 ? frame.fps : 30;
    AVFormatContext *context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "mp4", nullptr) < 0 || context == nullptr) {
        fail("no mp4 muxer");
        return false;
    }
    output.reset(context);
    stream = avformat_new_stream(context, nullptr);
    if (stream == nullptr) {
        fail("cannot add the video stream");
        return false;
    }
    AVCodecParameters *par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    par->width = frame.width;
    par->height = frame.height;
    // Annex B parameter sets: the muxer turns them into the avcC / hvcC
    // record (profile and level from the stream) and every sample's start
    // codes into 4-byte lengths, one per NAL unit.
    std::vector<uint8_t> extradata;
    if (hevc)
        appendUnit(extradata, vps.data(), int(vps.size()));
    appendUnit(extradata, sps.data(), int(sps.size()));
    appendUnit(extradata, pps.data(), int(pps.size()));
    par->extradata = static_cast<uint8_t *>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (par->extradata == nullptr) {
        fail("out of memory");
        return false;
    }
    std::memcpy(par->extradata, extradata.data(), extradata.size());
    par->extradata_size = int(extradata.size());
    // The recording's exact rate where known (30000/1001); the samples keep their own times.
    stream->avg_frame_rate = frame.rateNumerator > 0 && frame.rateDenominator > 0
                                 ? AVRational{frame.rateNumerator, frame.rateDenominator}
                                 : AVRational{fps, 1};
    tick = av_inv_q(stream->avg_frame_rate);
    stream->time_base = tick;

    // "file:" keeps a colon in the name from selecting another protocol.
    const std::string url = "file:" + file.temporaryPath();
    const int opened = avio_open2(&context->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (opened < 0) {
        fail("cannot open the file", opened);
        return false;
    }
    const int header = avformat_write_header(context, nullptr);
    if (header < 0 || context->pb->error < 0) {
        fail("cannot write the file header", context->pb->error < 0 ? context->pb->error : header);
        return false;
    }
    started = true;
    codec = frame.codec;
    width_ = frame.width;
    height_ = frame.height;
    startMs = frame.timeMs;
    heldSlot = lastSlot = -1;
    lastDuration = 0;
    carriedMs = 0;
    held.reset();
    return true;
}

int64_t CMP4_Core::slotOf(const EXPORTFRAME &frame) const
{
    if (lastSlot < 0)
        return 0;
    int64_t slot;
    if (frame.timeMs != EXPORTFRAME::kNoTime && startMs != EXPORTFRAME::kNoTime) {
        slot = av_rescale_q_rnd(frame.timeMs - startMs, kMillisecond, tick, AV_ROUND_NEAR_INF);
    } else {
        // Without a time: the time since the previous frame.
        const int64_t ms = std::max(0, frame.duration) + std::max(0, carriedMs);
        slot = lastSlot + std::max<int64_t>(1, av_rescale_q_rnd(ms, kMillisecond, tick, AV_ROUND_NEAR_INF));
    }
    // Two units closer than a picture interval: the later takes the next slot.
    return std::max(slot, lastSlot + 1);
}

bool CMP4_Core::writeHeld(int64_t untilSlot)
{
    if (!held)
        return true;
    ffhandles::PacketPtr packet = std::move(held);
    packet->stream_index = stream->index;
    packet->pts = packet->dts = heldSlot;
    packet->duration = std::max<int64_t>(1, untilSlot - heldSlot);
    lastDuration = packet->duration;
    av_packet_rescale_ts(packet.get(), tick, stream->time_base);
    const int rc = av_write_frame(output.get(), packet.get());
    if (rc < 0 || output->pb->error < 0) {
        fail("cannot write a sample", output->pb->error < 0 ? output->pb->error : rc);
        return false;
    }
    return true;
}

bool CMP4_Core::finishFile()
{
    if (!writeHeld(heldSlot + std::max<int64_t>(1, lastDuration)))
        return false;
    const int trailer = av_write_trailer(output.get());
    if (trailer < 0 || output->pb->error < 0) {
        fail("cannot finish the file", output->pb->error < 0 ? output->pb->error : trailer);
        return false;
    }
    const int closedFile = avio_closep(&output->pb);
    if (closedFile < 0) {
        fail("cannot close the file", closedFile);
        return false;
    }
    output.reset();
    stream = nullptr;
    started = false;
    if (!file.commitNext()) {
        fail("cannot rename the finished file");
        return false;
    }
    return true;
}

void CMP4_Core::fail(const char *what, int error)
{
    file.fail(what, ExportFile::errnoOf(error));
    held.reset();
    output.reset();
    stream = nullptr;
    started = false;
    closed = true;
}
