// Data units read one after the other, as the channel reader and the
// time-table builder walk them.
#include "Packets.h"
#include "RecordFormat.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks a FILE start time so the time arithmetic runs too.
    VORNE_STRUCTURE::HEADERUNIT header;
    header.file.year = uint16_t(1399 + data[0] * 37);
    header.file.month = uint8_t(data[0] % 14);
    header.file.day = uint8_t(data[0] % 32);
    header.file.hour = uint8_t(data[0] % 25);
    ++data;
    --size;

    size_t pos = 0;
    while (pos < size) {
        VORNE::REPLY_DATA unit;
        const int used = recformat::parseDataUnit(unit, data + pos, size - pos);
        if (used < 0)
            break;
        if (size_t(used) > size - pos || unit.payload.size() > used)
            std::abort();
        // The reader parses the head from a view of at most the head's
        // largest size: it must find the same payload.
        VORNE::REPLY_DATA head;
        const size_t view = std::min<size_t>(size_t(used), recformat::MAX_UNIT_HEAD_SIZE);
        const int offset = recformat::parseDataUnitHead(head, data + pos, view, uint32_t(used));
        if (offset < 0 || offset != used - unit.payload.size() || head.flags != unit.flags
            || head.unitTime != unit.unitTime)
            std::abort();
        READVSTREAM video;
        recformat::fillVideoPacket(header, unit, 0, 25, video);
        READASTREAM audio;
        recformat::fillAudioPacket(header, unit, 0, audio);
        pos += size_t(used);
    }

    for (bool oldLayout : {false, true}) {
        size_t at = 0;
        recformat::UnitHead head;
        while (at < size && recformat::parseUnitHead(data + at, size - at, oldLayout, head) == recformat::UnitHeadResult::Ok)
            at += head.len;
    }
    return 0;
}
