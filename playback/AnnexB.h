#pragma once
// Walks an Annex B byte stream (NAL units behind 00 00 01 or 00 00 00 01
// start codes) of H.264 or H.265.

#include <cstdint>
#include <vector>

namespace annexb {

struct NalUnit {
    int offset = 0;   // of the NAL header byte
    int size = 0;     // header and payload, without trailing zero bytes
    int type = 0;     // nal_unit_type
};

// Every NAL unit of data in order; bytes before the first start code are
// skipped, empty units are left out.
std::vector<NalUnit> split(const uint8_t *data, int length, bool hevc);

// H.264 types.
constexpr int kH264NonIdrSlice = 1;
constexpr int kH264IdrSlice = 5;
constexpr int kH264Sps = 7;
constexpr int kH264Pps = 8;
constexpr int kH264Aud = 9;
// H.265 types.
constexpr int kHevcBlaFirst = 16;
constexpr int kHevcIdrFirst = 19;
constexpr int kHevcIdrLast = 20;
constexpr int kHevcCra = 21;
constexpr int kHevcVps = 32;
constexpr int kHevcSps = 33;
constexpr int kHevcPps = 34;
constexpr int kHevcAud = 35;

inline bool isPicture(int type, bool hevc)
{
    return hevc ? type >= 0 && type <= 31 : type >= 1 && type <= 5;
}
// A picture that decodes on its own with no picture before it.
inline bool isIdr(int type, bool hevc)
{
    return hevc ? type == kHevcIdrFirst || type == kHevcIdrLast : type == kH264IdrSlice;
}
// A random access point, stored as an MP4 sync sample.
inline bool isRandomAccess(int type, bool hevc)
{
    return hevc ? type >= kHevcBlaFirst && type <= kHevcCra : type == kH264IdrSlice;
}

} // namespace annexb
