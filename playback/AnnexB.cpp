#include "AnnexB.h"

namespace annexb {

namespace {

// Index of the 01 of the next 00 00 01 at or after from, or -1.
int nextStartCode(const uint8_t *data, int length, int from)
{
    for (int i = from; i + 2 < length; ++i) {
        if (data[i + 2] > 1) {
            i += 2; // none of the next two positions can start 00 00 01
            continue;
        }
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 2;
    }
    return -1;
}

} // namespace

std::vector<NalUnit> split(const uint8_t *data, int length, bool hevc)
{
    std::vector<NalUnit> units;
    if (data == nullptr || length <= 0)
        return units;
    int code = nextStartCode(data, length, 0);
    while (code >= 0) {
        const int begin = code + 1;
        const int next = nextStartCode(data, length, begin);
        int end = next >= 0 ? next - 2 : length; // at the first 00 of the next start code
        while (end > begin && data[end - 1] == 0)
            --end; // trailing zero bytes and the 4-byte start code's first 00
        if (end > begin) {
            NalUnit unit;
            unit.offset = begin;
            unit.size = end - begin;
            unit.type = hevc ? (data[begin] >> 1) & 0x3f : data[begin] & 0x1f;
            units.push_back(unit);
        }
        code = next;
    }
    return units;
}

} // namespace annexb
