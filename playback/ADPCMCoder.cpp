#include "ADPCMCoder.h"

#include "ACodecOutput.h"
#include "AdpcmTables.h"

void ADPCMCoder::decodeBlock(const uint8_t *block, int16_t *out) const
{
    int value = acodec::readLe16(block);
    int index = adpcm::clampIndex(block[2]);
    *out++ = static_cast<int16_t>(value);

    const uint8_t *codes = block + 4;
    for (int i = 0; i < 2 * (kBlockBytes - 4); ++i) {
        const int code = (i & 1) ? codes[i >> 1] >> 4 : codes[i >> 1] & 0x0F;
        const int step = adpcm::kStepTable[index];
        // One multiplication instead of the reference's shifts: the rounding
        // differs from the DVI4 decoder in the last bit.
        const int diff = step * (2 * (code & 7) + 1) / 8;
        value = adpcm::clampSample((code & 8) ? value - diff : value + diff);
        index = adpcm::clampIndex(index + adpcm::kIndexTable[code]);
        *out++ = static_cast<int16_t>(value);
    }
}
