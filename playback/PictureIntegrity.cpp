#include "PictureIntegrity.h"

#include "AnnexB.h"
#include "Packets.h"
#include "VideoDecodeStep.h"

namespace {

const PictureIntegrity::Time kFileEdge{boost::date_time::not_a_date_time}; // the file's start or end

// Index of the 01 of the first 00 00 01, or -1.
int firstStartCode(const uint8_t *data, int length)
{
    for (int i = 0; i + 2 < length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 2;
    }
    return -1;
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
    constexpr int kH264EndOfSequence = 10, kH264EndOfStream = 11;
    constexpr int kHevcEndOfSequence = 36, kHevcEndOfBitstream = 37;
    for (const annexb::NalUnit &unit : annexb::split(data, length, hevc)) {
        const bool end = hevc ? unit.type == kHevcEndOfSequence || unit.type == kHevcEndOfBitstream
                              : unit.type == kH264EndOfSequence || unit.type == kH264EndOfStream;
        if (end && unit.size > (hevc ? 2 : 1))
            return false;
    }
    return true;
}

bool PictureIntegrity::note(const READVSTREAM &packet, const uint8_t *payload, int length, bool decoderDamaged,
                            const Time &time, bool reverse, bool shown)
{
    // After damaged data the reader went past, a picture that is no key
    // frame refers to pictures that were lost.
    const bool lostReference = packet.afterDamage && !packet.isKeyFrame;
    const bool whole = !decoderDamaged && structureWhole(payload, length)
                       && unitSizesWhole(payload, length, VideoDecodeStep::codecKindOf(packet) == 1) && !lostReference
                       && (packet.isKeyFrame || !chainBroken);
    if (whole) {
        chainBroken = false;
        if (open) {
            open = false;
            untold.store(false);
            // Told in time order whatever the play direction.
            if (reverseStretch)
                tell(time, stretchFrom);
            else
                tell(stretchFrom, time);
            afterLost = shown && !reverseStretch;
        }
        lastWhole = time;
        return true;
    }
    chainBroken = true;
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
    }
    stretchLastLost = time;
    return false;
}

void PictureIntegrity::endRun()
{
    lastWhole = kFileEdge;
    afterLost = false;
    if (!open)
        return;
    open = false;
    untold.store(false);
    if (reverseStretch)
        tell(stretchLastLost, stretchFrom.is_not_a_date_time() ? stretchLastLost : stretchFrom);
    else
        tell(stretchFrom, stretchLastLost);
}

bool PictureIntegrity::endAtEndOfData()
{
    if (!open)
        return false;
    open = false;
    if (reverseStretch)
        tell(kFileEdge, stretchFrom);
    else
        tell(stretchFrom, kFileEdge);
    return true;
}
