#include "PictureIntegrity.h"

#include "AnnexB.h"
#include "Packets.h"
#include "FFmpegHandles.h"
#include "VideoDecodeStep.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

const PictureIntegrity::Time kFileEdge{boost::date_time::not_a_date_time}; // the file's start or end

// The time of the picture before the packet's in its recording, from the
// recording's rate; not-a-time when the reader tells no rate.
PictureIntegrity::Time pictureBefore(const READVSTREAM &packet, const PictureIntegrity::Time &time)
{
    qint64 num = packet.recordingRateNumerator, den = packet.recordingRateDenominator;
    if (num <= 0 || den <= 0) {
        num = packet.recordingUnitsPerSecond;
        den = 1;
    }
    if (num <= 0 || time.is_special())
        return kFileEdge;
    // Recorders stamp picture k at k * den / num s from the file's start, cut
    // to the millisecond: the picture before is stamped the same way.
    const qint64 unit = packet.unitTime;
    const qint64 k = (unit * num * 2 + 1000 * den) / (2000 * den);
    const qint64 stamped = k * 1000 * den / num;
    qint64 before;
    if (k >= 1 && unit >= 0 && std::llabs(stamped - unit) <= 1)
        before = (k - 1) * 1000 * den / num + (unit - stamped);
    else
        before = unit - (1000 * den + num - 1) / num;
    return time - boost::posix_time::milliseconds(unit - before);
}

// Index of the 01 of the first 00 00 01, or -1.
int firstStartCode(const uint8_t *data, int length)
{
    for (int i = 0; i + 2 < length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 2;
    }
    return -1;
}

using Units = std::vector<annexb::NalUnit>;

bool sizesWhole(const Units &units, bool hevc)
{
    constexpr int kH264EndOfSequence = 10, kH264EndOfStream = 11;
    constexpr int kHevcEndOfSequence = 36, kHevcEndOfBitstream = 37;
    for (const annexb::NalUnit &unit : units) {
        const bool end = hevc ? unit.type == kHevcEndOfSequence || unit.type == kHevcEndOfBitstream
                              : unit.type == kH264EndOfSequence || unit.type == kH264EndOfStream;
        if (end && unit.size > (hevc ? 2 : 1))
            return false;
    }
    return true;
}

bool headersWhole(const uint8_t *data, const Units &units, bool hevc)
{
    if (!hevc)
        return true;
    constexpr int kUnspecifiedFirst = 48;
    const auto reserved = [](int type) {
        return (type >= 10 && type <= 15) || (type >= 22 && type <= 31) || (type >= 41 && type <= 47);
    };
    for (const annexb::NalUnit &unit : units) {
        if (unit.size < 2)
            return false; // a header is two bytes
        const int layer = (data[unit.offset] & 1) << 5 | data[unit.offset + 1] >> 3;
        const int temporalPlus1 = data[unit.offset + 1] & 7;
        if (temporalPlus1 == 0)
            return false;
        if (unit.type < kUnspecifiedFirst && (layer != 0 || reserved(unit.type)))
            return false;
    }
    return true;
}

bool orderWhole(const Units &units, bool hevc)
{
    // H.264: SEI 6, SPS 7, PPS 8, delimiter 9. HEVC: VPS, SPS, PPS,
    // delimiter 32 to 35, prefix SEI 39.
    const auto beforeSlices = [hevc](int type) {
        return hevc ? (type >= annexb::kHevcVps && type <= annexb::kHevcAud) || type == 39
                    : type >= 6 && type <= annexb::kH264Aud;
    };
    bool sliceSeen = false;
    for (const annexb::NalUnit &unit : units) {
        if (annexb::isPicture(unit.type, hevc))
            sliceSeen = true;
        else if (sliceSeen && beforeSlices(unit.type))
            return false;
    }
    return true;
}

} // namespace

bool PictureIntegrity::structureWhole(const uint8_t *data, int length)
{
    if (!data || length <= 0)
        return true;
    const int first = firstStartCode(data, length);
    if (first < 0)
        return true;
    for (int i = 0; i + 2 < first; ++i) {
        if (data[i] != 0)
            return false;
    }
    int zeros = 0;
    bool headerNext = true; // the byte after a start code is a NAL header
    for (int i = first + 1; i < length; ++i) {
        const uint8_t byte = data[i];
        if (headerNext) {
            headerNext = false;
            // forbidden_zero_bit, in both codecs.
            if (byte & 0x80)
                return false;
        }
        if (byte == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= 2) {
            if (byte == 1) {
                headerNext = true; // a start code, after any number of zeros
            } else if (byte == 2 || zeros >= 3) {
                return false;
            } else if (byte == 3 && i + 1 < length && data[i + 1] > 3) {
                // An emulation prevention byte only ever precedes 00 to 03.
                return false;
            }
        }
        zeros = 0;
    }
    return true;
}

bool PictureIntegrity::expectsPicture(const uint8_t *data, int length, bool hevc)
{
    constexpr int kHevcRaslFirst = 8, kHevcRaslLast = 9;
    for (const annexb::NalUnit &unit : annexb::split(data, length, hevc)) {
        if (annexb::isPicture(unit.type, hevc) && !(hevc && unit.type >= kHevcRaslFirst && unit.type <= kHevcRaslLast))
            return true;
    }
    return false;
}

bool PictureIntegrity::unitSizesWhole(const uint8_t *data, int length, bool hevc)
{
    return sizesWhole(annexb::split(data, length, hevc), hevc);
}

bool PictureIntegrity::unitHeadersWhole(const uint8_t *data, int length, bool hevc)
{
    return headersWhole(data, annexb::split(data, length, hevc), hevc);
}

namespace {

// The pictures an HEVC decoder of its own gives for data decoded alone,
// each as its planes' bytes; empty when it gives none. One thread, so that
// the same data always decodes the same; its words are not the stream's
// (references it never saw), so they are kept out of the log.
std::vector<std::vector<uint8_t>> decodedAlone(const std::vector<uint8_t> &data)
{
    std::vector<std::vector<uint8_t>> pictures;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    if (!codec || data.empty())
        return pictures;
    ffhandles::CodecContextPtr context(avcodec_alloc_context3(codec));
    ffhandles::PacketPtr packet(av_packet_alloc());
    ffhandles::FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame)
        return pictures;
    context->thread_count = 1;
    context->log_level_offset = 2 * AV_LOG_TRACE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0 || av_new_packet(packet.get(), int(data.size())) < 0)
        return pictures;
    std::memcpy(packet->data, data.data(), data.size());
    avcodec_send_packet(context.get(), packet.get());
    avcodec_send_packet(context.get(), nullptr);
    while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
        const auto format = AVPixelFormat(frame->format);
        const int size = av_image_get_buffer_size(format, frame->width, frame->height, 1);
        if (size > 0) {
            std::vector<uint8_t> bytes(size_t(size), 0);
            av_image_copy_to_buffer(bytes.data(), size, frame->data, frame->linesize, format, frame->width,
                                    frame->height, 1);
            pictures.push_back(std::move(bytes));
        }
        av_frame_unref(frame.get());
    }
    return pictures;
}

// The end of each slice followed by two or more zeros (a start code's own
// zero byte is no sign): where other bytes go.
std::vector<int> endsBeforeZeros(int length, const Units &units)
{
    constexpr int kStartCode = 3, kOwnZeroByte = 1;
    std::vector<int> ends;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!annexb::isPicture(units[i].type, true))
            continue;
        const int end = units[i].offset + units[i].size;
        const int next = i + 1 < units.size() ? units[i + 1].offset - kStartCode : length;
        if (next - end > kOwnZeroByte)
            ends.push_back(end);
    }
    return ends;
}

bool slicesEndWhere(const std::vector<uint8_t> &parameterSets, const uint8_t *data, int length,
                    const std::vector<int> &ends)
{
    if (ends.empty())
        return true;
    // Bytes no start code or emulation prevention can be made of.
    static const uint8_t kOther[] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    std::vector<uint8_t> asGiven(parameterSets), withOther(parameterSets);
    asGiven.insert(asGiven.end(), data, data + length);
    int from = 0;
    for (const int end : ends) {
        withOther.insert(withOther.end(), data + from, data + end);
        withOther.insert(withOther.end(), std::begin(kOther), std::end(kOther));
        from = end;
    }
    withOther.insert(withOther.end(), data + from, data + length);
    const auto pictures = decodedAlone(asGiven);
    return pictures.empty() || pictures == decodedAlone(withOther);
}

// Exp-Golomb values of an H.264 slice header, emulation prevention bytes
// skipped; -1 past the end or for a value too long to be one.
class BitReader
{
public:
    BitReader(const uint8_t *data, int length) : data(data), length(length) {}
    int bit()
    {
        if (bitAt == 0) {
            if (at >= length)
                return -1;
            current = data[at];
            // 00 00 03: the 03 was inserted.
            if (current == 3 && zeros >= 2) {
                zeros = 0;
                if (++at >= length)
                    return -1;
                current = data[at];
            }
            zeros = current == 0 ? zeros + 1 : 0;
            ++at;
            bitAt = 8;
        }
        --bitAt;
        return (current >> bitAt) & 1;
    }
    long unsignedGolomb()
    {
        int leading = 0;
        for (int b = bit(); b == 0; b = bit()) {
            if (++leading > 31)
                return -1;
        }
        long value = 0;
        for (int i = 0; i < leading; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = value << 1 | b;
        }
        return (1L << leading) - 1 + value;
    }

private:
    const uint8_t *data;
    int length;
    int at = 0;
    int bitAt = 0;
    int zeros = 0;
    uint8_t current = 0;
};

// An H.264 slice of intra (I or SI) type.
bool h264IntraSlice(const uint8_t *unit, int size)
{
    BitReader bits(unit + 1, size - 1);
    if (bits.unsignedGolomb() < 0)
        return false; // first_mb_in_slice
    const long type = bits.unsignedGolomb();
    return type >= 0 && (type % 5 == 2 || type % 5 == 4);
}

} // namespace

bool PictureIntegrity::slicesEndWhole(const std::vector<uint8_t> &parameterSets, const uint8_t *data, int length,
                                      bool hevc)
{
    if (!hevc || !data || length <= 0)
        return true;
    return slicesEndWhere(parameterSets, data, length, endsBeforeZeros(length, annexb::split(data, length, true)));
}

bool PictureIntegrity::unitOrderWhole(const uint8_t *data, int length, bool hevc)
{
    return orderWhole(annexb::split(data, length, hevc), hevc);
}

PictureIntegrity::References PictureIntegrity::referencesOf(const uint8_t *data, int length, bool hevc,
                                                            bool flaggedKey)
{
    return referencesOf(data, annexb::split(data, length, hevc), hevc, flaggedKey);
}

PictureIntegrity::References PictureIntegrity::referencesOf(const uint8_t *data, const std::vector<annexb::NalUnit> &units,
                                                            bool hevc, bool flaggedKey)
{
    constexpr int kHevcRadlFirst = 6, kHevcRaslLast = 9, kHevcRaslFirst = 8;
    constexpr int kHevcIrapFirst = 16, kHevcIrapLast = 23;
    References refs;
    bool anySlice = false, allIntra = true, idr = false;
    for (const annexb::NalUnit &unit : units) {
        if (!annexb::isPicture(unit.type, hevc))
            continue;
        anySlice = true;
        if (hevc) {
            if (unit.type >= kHevcIrapFirst && unit.type <= kHevcIrapLast) {
                refs.startsAfresh = true;
                refs.mayLeadPast = refs.mayLeadPast || !annexb::isIdr(unit.type, true);
            }
            refs.leading = refs.leading || (unit.type >= kHevcRadlFirst && unit.type <= kHevcRaslLast);
            refs.refersPastKey = refs.refersPastKey || (unit.type >= kHevcRaslFirst && unit.type <= kHevcRaslLast);
        } else {
            idr = idr || annexb::isIdr(unit.type, false);
            allIntra = allIntra && h264IntraSlice(data + unit.offset, unit.size);
        }
    }
    if (!hevc)
        refs.startsAfresh = idr || (flaggedKey && anySlice && allIntra);
    if (units.empty())
        refs.startsAfresh = flaggedKey;
    return refs;
}

bool PictureIntegrity::note(const READVSTREAM &packet, const uint8_t *payload, int length, bool decoderDamaged,
                            const Time &time, bool reverse, bool shown)
{
    const bool hevc = VideoDecodeStep::codecKindOf(packet) == 1;
    // What the picture refers to is read from its own NAL units, not from
    // the recorder's flag nor from the decoder's silence.
    // Split once: every check below reads the same units.
    const std::vector<annexb::NalUnit> units = annexb::split(payload, length, hevc);
    const References refs = referencesOf(payload, units, hevc, packet.isKeyFrame != 0);
    // After damaged data the reader went past, a picture that does not
    // start afresh refers to pictures that were lost.
    const bool lostReference = packet.afterDamage && !refs.startsAfresh;
    if (hevc)
        keepParameterSets(payload, units);
    bool ownWhole = !decoderDamaged && structureWhole(payload, length) && sizesWhole(units, hevc)
                    && orderWhole(units, hevc) && headersWhole(payload, units, hevc);
    if (ownWhole && hevc) {
        // Rarely any: most slices end at the next start code.
        const std::vector<int> ends = endsBeforeZeros(length, units);
        if (!ends.empty()) {
            std::vector<uint8_t> sets;
            for (const std::vector<uint8_t> &set : parameterSets)
                sets.insert(sets.end(), set.begin(), set.end());
            ownWhole = slicesEndWhere(sets, payload, length, ends);
        }
    }
    if (refs.startsAfresh)
        leadingLost = false;
    else if (!refs.leading)
        leadingLost = false; // past the leading pictures
    // A leading picture of a random access point that closed a broken
    // chain may refer past it to what was lost; it breaks no chain itself
    // (trailing pictures never refer to it).
    const bool leadsPastLoss = refs.refersPastKey && leadingLost;
    const bool whole = ownWhole && !lostReference && (refs.startsAfresh || !chainBroken) && !leadsPastLoss;
    if (whole) {
        if (refs.startsAfresh && refs.mayLeadPast && chainBroken)
            leadingLost = true;
        chainBroken = false;
        if (open) {
            {
                std::lock_guard<std::mutex> guard(shareLock);
                open = false;
            }
            untold.store(false);
            // Told in time order whatever the play direction; backwards from
            // the picture before the earliest lost, as forwards.
            if (reverseStretch)
                tell(!beforeFirstLost.is_special() && beforeFirstLost > time ? beforeFirstLost : time, stretchFrom);
            else
                tell(stretchFrom, time);
            afterLost = shown && !reverseStretch;
        }
        lastWhole = time;
        return true;
    }
    if (!leadsPastLoss || !ownWhole)
        chainBroken = true;
    std::lock_guard<std::mutex> guard(shareLock);
    if (!open) {
        open = true;
        untold.store(true);
        reverseStretch = reverse;
        // From the last whole picture; none before it in the file's first
        // second: from the file's start.
        if (!lastWhole.is_not_a_date_time())
            stretchFrom = lastWhole;
        else
            stretchFrom = !reverse && packet.unitTime < 1000 ? kFileEdge : time;
        reverseFirstLost = beforeFirstLost = kFileEdge;
    }
    stretchLastLost = time;
    if (reverseStretch && (reverseFirstLost.is_special() || time < reverseFirstLost)) {
        reverseFirstLost = time;
        beforeFirstLost = pictureBefore(packet, time);
    }
    return false;
}

void PictureIntegrity::keepParameterSets(const uint8_t *payload, const std::vector<annexb::NalUnit> &units)
{
    // A stream carries a handful; a newer one of the same bytes moves last,
    // so that decoded in order the latest of each id holds.
    constexpr size_t kMostKept = 32;
    static const uint8_t kStartCode[] = {0, 0, 1};
    for (const annexb::NalUnit &unit : units) {
        if (unit.type < annexb::kHevcVps || unit.type > annexb::kHevcPps)
            continue;
        std::vector<uint8_t> set(std::begin(kStartCode), std::end(kStartCode));
        set.insert(set.end(), payload + unit.offset, payload + unit.offset + unit.size);
        if (!parameterSets.empty() && parameterSets.back() == set)
            continue;
        parameterSets.erase(std::remove(parameterSets.begin(), parameterSets.end(), set), parameterSets.end());
        if (parameterSets.size() >= kMostKept)
            parameterSets.erase(parameterSets.begin());
        parameterSets.push_back(std::move(set));
    }
}

void PictureIntegrity::endRun()
{
    lastWhole = kFileEdge;
    afterLost = false;
    if (!open)
        return;
    // Not told: the worker decodes ahead of the screen, so where a flush cut
    // the stretch says nothing of what was shown. The new run names it
    // whole when it goes over it again.
    {
        std::lock_guard<std::mutex> guard(shareLock);
        open = false;
    }
    untold.store(false);
}

bool PictureIntegrity::endAtEndOfData()
{
    if (!open)
        return false;
    {
        std::lock_guard<std::mutex> guard(shareLock);
        open = false;
    }
    if (reverseStretch)
        tell(kFileEdge, stretchFrom);
    else
        tell(stretchFrom, kFileEdge);
    return true;
}

bool PictureIntegrity::openStretch(Time *from, Time *lastLost, bool *reverse) const
{
    std::lock_guard<std::mutex> guard(shareLock);
    if (!open)
        return false;
    *from = stretchFrom;
    *lastLost = stretchLastLost;
    *reverse = reverseStretch;
    return true;
}
