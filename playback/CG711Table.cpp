#include "CG711Table.h"

#include "G711.h"

#include <array>

namespace {

// Expansion: 256 mu-law values, then 256 A-law values. Compression: one
// table per law indexed by the sample's 14 high bits, enough for both laws.
struct Tables
{
    std::array<int16_t, 512> expand;
    std::array<std::array<uint8_t, 16384>, 2> compress;
};

const Tables &tables()
{
    static const Tables built = [] {
        Tables t{};
        for (int code = 0; code < 256; ++code) {
            t.expand[code] = g711::ulawToLinear(static_cast<uint8_t>(code));
            t.expand[256 + code] = g711::alawToLinear(static_cast<uint8_t>(code));
        }
        for (int i = 0; i < 16384; ++i) {
            const auto sample = static_cast<int16_t>((i - 8192) * 4);
            t.compress[CG711Table::Ulaw][i] = g711::linearToUlaw(sample);
            t.compress[CG711Table::Alaw][i] = g711::linearToAlaw(sample);
        }
        return t;
    }();
    return built;
}

} // namespace

int16_t CG711Table::decode(uint8_t code) const
{
    return tables().expand[(m_mode == Alaw ? 256 : 0) + code];
}

uint8_t CG711Table::encode(int16_t sample) const
{
    return tables().compress[m_mode][(sample >> 2) + 8192];
}
