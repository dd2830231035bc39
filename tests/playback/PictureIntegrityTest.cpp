// The byte stream's structure as a witness of lost data, over byte patterns
// of H.264 and HEVC access units; and the stretches of pictures not whole.

#include "PictureIntegrity.h"

#include "AnnexB.h"
#include "Packets.h"
#include "VideoEncoder.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace picture_integrity_test {

struct Pattern {
    const char *name;
    std::vector<uint8_t> bytes;
    bool whole;
};

void PrintTo(const Pattern &p, std::ostream *os)
{
    *os << p.name;
}

class StructureWitness : public ::testing::TestWithParam<Pattern> {};

TEST_P(StructureWitness, SeesBytesLostInsideANalUnit)
{
    const Pattern &p = GetParam();
    EXPECT_EQ(PictureIntegrity::structureWhole(p.bytes.data(), int(p.bytes.size())), p.whole);
}

// H.264: 67 SPS, 68 PPS, 65 IDR slice, 41 non-IDR slice. HEVC: 40 01 VPS,
// 42 01 SPS, 44 01 PPS, 26 01 IDR slice, 02 01 trailing picture slice.
INSTANTIATE_TEST_SUITE_P(
    Patterns, StructureWitness,
    ::testing::Values(
        Pattern{"H264FourByteStartCodes", {0, 0, 0, 1, 0x67, 0x42, 0, 0x1e, 0, 0, 0, 1, 0x68, 0xce, 0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21}, true},
        Pattern{"H264ThreeByteStartCodes", {0, 0, 1, 0x67, 0x42, 0x1e, 0, 0, 1, 0x41, 0x9a, 0x21, 0x07}, true},
        Pattern{"EmulationPreventionBytes", {0, 0, 0, 1, 0x41, 0x9a, 0, 0, 3, 0, 0, 3, 1, 0, 0, 3, 3, 0x80}, true},
        Pattern{"TwoZerosThenAByteAboveThree", {0, 0, 1, 0x41, 0x9a, 0, 0, 0x04, 0, 0, 0xff, 0x10}, true},
        Pattern{"TrailingZerosAtTheEnd", {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        Pattern{"TrailingZerosBeforeTheNextStartCode", {0, 0, 1, 0x67, 0x42, 0x1e, 0, 0, 0, 0, 0, 0, 0, 1, 0x65, 0x88}, true},
        Pattern{"CabacZeroWordsAtTheEnd", {0, 0, 1, 0x65, 0x88, 0x80, 0, 0, 3, 0, 0, 3}, true},
        Pattern{"NoStartCodeIsNoByteStream", {0x12, 0x34, 0, 0, 0, 0x56}, true},
        Pattern{"Empty", {}, true},
        Pattern{"ZerosThenDataInsideASlice", {0, 0, 0, 1, 0x41, 0x9a, 0x21, 0, 0, 0, 0, 0, 0x5c, 0x13, 0x8e}, false},
        Pattern{"ThreeZerosThenData", {0, 0, 1, 0x41, 0x9a, 0, 0, 0, 0x07, 0x33}, false},
        Pattern{"ZerosOverTheStartOfTheNextUnit", {0, 0, 1, 0x67, 0x42, 0x1e, 0, 0, 0, 0, 0x42, 0xce, 0, 0, 1, 0x65, 0x88}, false},
        Pattern{"ZeroZeroTwo", {0, 0, 1, 0x41, 0x9a, 0, 0, 2, 0x11}, false},
        Pattern{"EmulationByteBeforeALargeByte", {0, 0, 1, 0x41, 0x9a, 0, 0, 3, 0x77, 0x11}, false},
        Pattern{"DataBeforeTheFirstStartCode", {0x17, 0xa2, 0, 0, 0, 1, 0x65, 0x88, 0x84}, false},
        Pattern{"ForbiddenBitInAHeader", {0, 0, 0, 1, 0x65, 0x88, 0, 0, 1, 0xc1, 0x9a}, false},
        Pattern{"HevcAccessUnit",
                {0, 0, 0, 1, 0x40, 0x01, 0x0c, 0x01, 0, 0, 0, 1, 0x42, 0x01, 0x01, 0x60, 0, 0, 3, 0, 0x90,
                 0, 0, 0, 1, 0x44, 0x01, 0xc1, 0x73, 0, 0, 1, 0x26, 0x01, 0xaf, 0x13, 0x40},
                true},
        Pattern{"HevcZerosInsideASlice", {0, 0, 0, 1, 0x02, 0x01, 0xd0, 0x29, 0, 0, 0, 0, 0x8e, 0x51, 0x09}, false},
        Pattern{"HevcTrailingZeros", {0, 0, 0, 1, 0x02, 0x01, 0xd0, 0x29, 0x8e, 0, 0, 0, 0}, true}),
    [](const ::testing::TestParamInfo<Pattern> &info) { return std::string(info.param.name); });

// A packet holds one picture: what precedes a picture's slices never
// follows them, unless another unit's bytes were taken into the packet.
struct Order {
    const char *name;
    bool hevc;
    std::vector<uint8_t> bytes;
    bool whole;
};

void PrintTo(const Order &o, std::ostream *os)
{
    *os << o.name;
}

class OrderWitness : public ::testing::TestWithParam<Order> {};

TEST_P(OrderWitness, SeesAnotherUnitsBytesAfterAPicture)
{
    const Order &o = GetParam();
    EXPECT_EQ(PictureIntegrity::unitOrderWhole(o.bytes.data(), int(o.bytes.size()), o.hevc), o.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Units, OrderWitness,
    ::testing::Values(
        Order{"H264ParameterSetsBeforeTheSlice", false,
              {0, 0, 0, 1, 0x09, 0xf0, 0, 0, 0, 1, 0x67, 0x42, 0x1e, 0, 0, 1, 0x68, 0xce, 0, 0, 1, 0x65, 0x88}, true},
        Order{"H264EndOfSequenceAfterTheSlice", false, {0, 0, 1, 0x41, 0x9a, 0x21, 0, 0, 1, 0x0a}, true},
        // A unit's length ran 26 bytes into the next unit: its head, then
        // the start of the next key frame's SPS.
        Order{"H264SpsAfterTheSlice", false,
              {0, 0, 0, 1, 0x41, 0x9a, 0xc2, 0xd0, 0x03, 0, 0, 0x80, 0xa5, 0x03, 0, 0, 0, 0, 0, 0, 0, 1, 0x67, 0x4d,
               0x40, 0x0a, 0xda},
              false},
        Order{"H264DelimiterAfterTheSlice", false, {0, 0, 1, 0x41, 0x9a, 0x21, 0, 0, 1, 0x09, 0xf0}, false},
        Order{"HevcSuffixSeiAfterTheSlice", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0x29, 0, 0, 1, 0x50, 0x01, 0x84}, true},
        Order{"HevcVpsAfterTheSlice", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0x29, 0, 0, 1, 0x40, 0x01, 0x0c}, false}),
    [](const ::testing::TestParamInfo<Order> &info) { return std::string(info.param.name); });

// HEVC: a header no single-layer stream carries is a start code that zeros
// over slice data made of a 01 byte; H.264's one-byte header is left alone.
struct Header {
    const char *name;
    bool hevc;
    std::vector<uint8_t> bytes;
    bool whole;
};

void PrintTo(const Header &h, std::ostream *os)
{
    *os << h.name;
}

class HeaderWitness : public ::testing::TestWithParam<Header> {};

TEST_P(HeaderWitness, SeesAHeaderMadeOfSliceData)
{
    const Header &h = GetParam();
    EXPECT_EQ(PictureIntegrity::unitHeadersWhole(h.bytes.data(), int(h.bytes.size()), h.hevc), h.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Units, HeaderWitness,
    ::testing::Values(
        Header{"HevcAccessUnit", true,
               {0, 0, 0, 1, 0x40, 0x01, 0x0c, 0, 0, 1, 0x42, 0x01, 0x01, 0, 0, 1, 0x44, 0x01, 0xc1, 0, 0, 1, 0x4e,
                0x01, 0x05, 0, 0, 1, 0x26, 0x01, 0xaf, 0, 0, 1, 0x02, 0x03, 0xd0},
               true},
        Header{"HevcUnspecifiedTypeIsTheRecorders", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x60, 0x51, 0x17}, true},
        Header{"HevcReservedTypeOfAnotherLayer", true,
               {0, 0, 0, 1, 0x02, 0x01, 0xd0, 0xa9, 0, 0, 0, 0, 0, 1, 0x1e, 0xef, 0x3a, 0, 0, 1, 0x02, 0x01, 0x2c},
               false},
        Header{"HevcReservedSliceType", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x18, 0x01, 0x3a}, false},
        Header{"HevcReservedNonSliceType", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x54, 0x01, 0x3a}, false},
        Header{"HevcTrailingPictureOfAnotherLayer", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x02, 0x09, 0x3a}, false},
        Header{"HevcTemporalIdZero", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x02, 0x00, 0x3a}, false},
        Header{"HevcHeaderCutShort", true, {0, 0, 1, 0x02, 0x01, 0xd0, 0, 0, 1, 0x02}, false},
        Header{"H264ExtensionTypesPass", false, {0, 0, 1, 0x6e, 0x81, 0, 0, 1, 0x74, 0x81, 0, 0, 1, 0x41, 0x9a}, true}),
    [](const ::testing::TestParamInfo<Header> &info) { return std::string(info.param.name); });

// HEVC, two slices a picture from our generator: zeros over a slice's tail
// up to the next start code (or the data's end) look like trailing zeros,
// but the slice cut short reads on into them; whole slices followed by
// trailing zeros stop where their bytes do.
enum class SliceEnd { AsEncoded, TrailingZeros, ZerosOverTheTail };

struct SliceCase {
    const char *name;
    int picture;      // of four, the first a key picture
    int slice;        // 0 or 1: where the zeros go
    SliceEnd end;
    int tailBytes;    // ZerosOverTheTail: of the slice's last bytes
    bool withSets;    // the stream's parameter sets given (a key picture carries its own)
    bool whole;
};

void PrintTo(const SliceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SliceEndWitness : public ::testing::TestWithParam<SliceCase> {};

// The generator's four pictures and the parameter set units of the first.
struct TwoSliceStream {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> parameterSets;
};

const TwoSliceStream &twoSliceStream()
{
    static const TwoSliceStream stream = [] {
        TwoSliceStream s;
        recgen::VideoOptions options;
        options.codec = recgen::VideoCodec::HEVC;
        options.slices = 2;
        options.gop = 10;
        recgen::VideoEncoder encoder;
        QVector<recgen::AccessUnit> units;
        QString error;
        if (!encoder.open(options, 0, &error) || !encoder.encode(0, 4, units, &error))
            return s;
        for (const recgen::AccessUnit &unit : units)
            s.pictures.emplace_back(unit.data.begin(), unit.data.end());
        const std::vector<uint8_t> &key = s.pictures.front();
        for (const annexb::NalUnit &nal : annexb::split(key.data(), int(key.size()), true)) {
            if (nal.type >= annexb::kHevcVps && nal.type <= annexb::kHevcPps) {
                s.parameterSets.insert(s.parameterSets.end(), {0, 0, 1});
                s.parameterSets.insert(s.parameterSets.end(), key.begin() + nal.offset,
                                       key.begin() + nal.offset + nal.size);
            }
        }
        return s;
    }();
    return stream;
}

TEST_P(SliceEndWitness, SeesASliceThatReadsOnIntoZeros)
{
    const SliceCase &c = GetParam();
    const TwoSliceStream &stream = twoSliceStream();
    ASSERT_EQ(stream.pictures.size(), 4u);
    std::vector<uint8_t> bytes = stream.pictures[size_t(c.picture)];
    std::vector<annexb::NalUnit> slices;
    for (const annexb::NalUnit &nal : annexb::split(bytes.data(), int(bytes.size()), true))
        if (annexb::isPicture(nal.type, true))
            slices.push_back(nal);
    ASSERT_EQ(slices.size(), 2u);
    const annexb::NalUnit &slice = slices[size_t(c.slice)];
    const int end = slice.offset + slice.size;
    ASSERT_GT(slice.size, c.tailBytes + 8);
    if (c.end == SliceEnd::TrailingZeros)
        bytes.insert(bytes.begin() + end, 6, 0);
    else if (c.end == SliceEnd::ZerosOverTheTail)
        std::fill(bytes.begin() + end - c.tailBytes, bytes.begin() + end, 0);
    // Nothing else sees the zeros.
    EXPECT_TRUE(PictureIntegrity::structureWhole(bytes.data(), int(bytes.size())));
    EXPECT_TRUE(PictureIntegrity::unitHeadersWhole(bytes.data(), int(bytes.size()), true));
    const std::vector<uint8_t> sets = c.withSets ? stream.parameterSets : std::vector<uint8_t>{};
    EXPECT_EQ(PictureIntegrity::slicesEndWhole(sets, bytes.data(), int(bytes.size()), true), c.whole);
}

// Over generated streams of two to four slices a picture, sizes and key
// frame spacings at random: zeros after every unit of every picture never
// make a picture not whole; zeros over the tail of one slice up to the
// next start code are counted where seen (a slice whose last bytes the
// decode never needed cannot be told). SLICE_SEED and SLICE_COUNT run more.
TEST(SliceEndProperty, TrailingZerosNeverMakeAPictureNotWhole)
{
    const auto env = [](const char *name, unsigned fallback) {
        const char *text = std::getenv(name);
        return text ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
    };
    const unsigned first = env("SLICE_SEED", 100), count = env("SLICE_COUNT", 3);
    int pictures = 0, cutShort = 0, seen = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
        recgen::VideoOptions options;
        options.codec = recgen::VideoCodec::HEVC;
        options.slices = pick(2, 4);
        options.gop = pick(4, 12);
        options.width = pick(0, 1) ? 352 : 320;
        options.height = pick(0, 1) ? 288 : 240;
        recgen::VideoEncoder encoder;
        QVector<recgen::AccessUnit> units;
        QString error;
        ASSERT_TRUE(encoder.open(options, pick(0, 3), &error) && encoder.encode(0, 16, units, &error))
            << error.toStdString();
        PictureIntegrity padded([](const PictureIntegrity::Time &, const PictureIntegrity::Time &) {});
        std::vector<uint8_t> sets;
        for (int index = 0; index < units.size(); ++index) {
            const std::vector<uint8_t> clean(units[index].data.begin(), units[index].data.end());
            const std::vector<annexb::NalUnit> nals = annexb::split(clean.data(), int(clean.size()), true);
            std::vector<uint8_t> bytes = clean;
            for (auto nal = nals.rbegin(); nal != nals.rend(); ++nal)
                bytes.insert(bytes.begin() + nal->offset + nal->size, size_t(pick(2, 8)), 0);
            READVSTREAM packet;
            packet.flags = 4; // HEVC
            packet.isKeyFrame = units[index].key ? 1 : 0;
            packet.unitTime = 100 * index;
            const PictureIntegrity::Time time(boost::gregorian::date(2024, 1, 31), boost::posix_time::milliseconds(100 * index));
            EXPECT_TRUE(padded.note(packet, bytes.data(), int(bytes.size()), false, time, false, true))
                << "picture " << index;
            ++pictures;
            for (const annexb::NalUnit &nal : nals) {
                if (nal.type >= annexb::kHevcVps && nal.type <= annexb::kHevcPps) {
                    if (nal.type == annexb::kHevcVps)
                        sets.clear();
                    sets.insert(sets.end(), {0, 0, 1});
                    sets.insert(sets.end(), clean.begin() + nal.offset, clean.begin() + nal.offset + nal.size);
                }
            }
            // One slice but the last, its tail zeroed up to the next start code.
            std::vector<size_t> slices;
            for (size_t i = 0; i + 1 < nals.size(); ++i)
                if (annexb::isPicture(nals[i].type, true) && nals[i].size > 16)
                    slices.push_back(i);
            if (slices.empty())
                continue;
            const annexb::NalUnit &slice = nals[slices[size_t(pick(0, int(slices.size()) - 1))]];
            std::vector<uint8_t> cut = clean;
            const int end = slice.offset + slice.size;
            std::fill(cut.begin() + end - pick(4, std::min(200, slice.size - 4)), cut.begin() + end, 0);
            ++cutShort;
            seen += PictureIntegrity::slicesEndWhole(sets, cut.data(), int(cut.size()), true) ? 0 : 1;
        }
    }
    std::printf("[ slices ] %d pictures with trailing zeros, all whole expected; %d of %d slices cut short seen\n",
                pictures, seen, cutShort);
}

INSTANTIATE_TEST_SUITE_P(
    Units, SliceEndWitness,
    ::testing::Values(
        SliceCase{"AsEncoded", 2, 0, SliceEnd::AsEncoded, 0, true, true},
        SliceCase{"TrailingZerosAfterTheFirstSlice", 2, 0, SliceEnd::TrailingZeros, 0, true, true},
        SliceCase{"TrailingZerosAfterTheLastSlice", 2, 1, SliceEnd::TrailingZeros, 0, true, true},
        SliceCase{"TrailingZerosInAKeyPicture", 0, 0, SliceEnd::TrailingZeros, 0, false, true},
        SliceCase{"ZerosOverTheFirstSlicesTailUpToTheStartCode", 2, 0, SliceEnd::ZerosOverTheTail, 120, true, false},
        SliceCase{"FewZerosOverTheFirstSlicesTail", 1, 0, SliceEnd::ZerosOverTheTail, 4, true, false},
        SliceCase{"ZerosOverTheLastSlicesTailUpToTheEnd", 3, 1, SliceEnd::ZerosOverTheTail, 8, true, false},
        SliceCase{"ZerosOverAKeyPicturesFirstSliceTail", 0, 0, SliceEnd::ZerosOverTheTail, 200, false, false},
        SliceCase{"ZerosOverAKeyPicturesLastSliceTail", 0, 1, SliceEnd::ZerosOverTheTail, 60, false, false},
        // A picture that does not decode alone (no parameter sets known)
        // is left to the other witnesses.
        SliceCase{"WithoutParameterSetsNothingIsSaid", 2, 0, SliceEnd::ZerosOverTheTail, 120, false, true}),
    [](const ::testing::TestParamInfo<SliceCase> &info) { return std::string(info.param.name); });

using Time = PictureIntegrity::Time;

// The same through a decode run: the parameter sets of the key picture
// before it let a picture without its own decode alone.
TEST(SliceEndWitnessInARun, APictureWhoseSliceReadsOnIntoZerosIsNotWholeNorWhatFollowsIt)
{
    const TwoSliceStream &stream = twoSliceStream();
    ASSERT_EQ(stream.pictures.size(), 4u);
    PictureIntegrity integrity([](const Time &, const Time &) {});
    const auto note = [&](int index, std::vector<uint8_t> bytes, int zerosFrom, int zerosTo) {
        std::fill(bytes.begin() + zerosFrom, bytes.begin() + zerosTo, 0);
        READVSTREAM packet;
        packet.flags = 4; // HEVC
        packet.isKeyFrame = index == 0 ? 1 : 0;
        packet.unitTime = 100 * index;
        return integrity.note(packet, bytes.data(), int(bytes.size()), false,
                              Time(boost::gregorian::date(2024, 1, 31), boost::posix_time::milliseconds(100 * index)),
                              false, true);
    };
    const std::vector<uint8_t> &damaged = stream.pictures[1];
    const std::vector<annexb::NalUnit> units = annexb::split(damaged.data(), int(damaged.size()), true);
    ASSERT_EQ(units.size(), 2u);
    const int firstEnd = units[0].offset + units[0].size;
    EXPECT_TRUE(note(0, stream.pictures[0], 0, 0));
    EXPECT_FALSE(note(1, damaged, firstEnd - 40, firstEnd));
    EXPECT_FALSE(note(2, stream.pictures[2], 0, 0));
}

// Trailing zeros are legal between any units: a stream that carries them
// after every slice of every picture, as some recorders write, is whole.
TEST(SliceEndWitnessInARun, TrailingZerosAfterEverySliceLeaveEveryPictureWhole)
{
    const TwoSliceStream &stream = twoSliceStream();
    ASSERT_EQ(stream.pictures.size(), 4u);
    PictureIntegrity integrity([](const Time &, const Time &) {});
    for (int index = 0; index < 4; ++index) {
        std::vector<uint8_t> bytes = stream.pictures[size_t(index)];
        const std::vector<annexb::NalUnit> units = annexb::split(bytes.data(), int(bytes.size()), true);
        // From the last unit back, so that the offsets before stay right.
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            bytes.insert(bytes.begin() + unit->offset + unit->size, size_t(2 + index), 0);
        READVSTREAM packet;
        packet.flags = 4; // HEVC
        packet.isKeyFrame = index == 0 ? 1 : 0;
        packet.unitTime = 100 * index;
        EXPECT_TRUE(integrity.note(packet, bytes.data(), int(bytes.size()), false,
                                   Time(boost::gregorian::date(2024, 1, 31), boost::posix_time::milliseconds(100 * index)),
                                   false, true))
            << "picture " << index;
    }
}

Time timeAt(int ms)
{
    return Time(boost::gregorian::date(2024, 1, 31), boost::posix_time::milliseconds(36000000 + ms));
}

READVSTREAM packetAt(int ms, bool key)
{
    READVSTREAM packet;
    packet.isKeyFrame = key ? 1 : 0;
    packet.unitTime = ms;
    return packet;
}

// A picture the structure finds damaged, though the decoder did not say so,
// opens a stretch; the pictures after it are not whole until the next key
// frame, which closes the stretch from the last whole picture to it.
TEST(PictureIntegrityStretch, AStructuralLossOpensAStretchThatTheNextWholeKeyFrameCloses)
{
    std::vector<std::pair<Time, Time>> told;
    PictureIntegrity integrity([&](const Time &from, const Time &to) { told.emplace_back(from, to); });
    const std::vector<uint8_t> idr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
    const std::vector<uint8_t> clean = {0, 0, 0, 1, 0x41, 0x9a, 0x21, 0x07};
    const std::vector<uint8_t> lost = {0, 0, 0, 1, 0x41, 0x9a, 0, 0, 0, 0x21, 0x07};
    const auto note = [&](int ms, bool key, const std::vector<uint8_t> &bytes) {
        const READVSTREAM packet = packetAt(ms, key);
        return integrity.note(packet, bytes.data(), int(bytes.size()), false, timeAt(ms), false, true);
    };
    EXPECT_TRUE(note(1000, true, idr));
    EXPECT_TRUE(note(1100, false, clean));
    EXPECT_FALSE(note(1200, false, lost));
    EXPECT_TRUE(integrity.isUntold());
    EXPECT_FALSE(note(1300, false, clean));
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(note(2000, true, idr));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, timeAt(1100));
    EXPECT_EQ(told[0].second, timeAt(2000));
    EXPECT_FALSE(integrity.isUntold());
    EXPECT_TRUE(integrity.takeAfterLost());
    EXPECT_FALSE(integrity.takeAfterLost());
}

// Met backwards (key frames alone), a stretch is told from the picture
// before its earliest lost one, as play forward names it: timed from the
// recording's rate, as recorders stamp pictures (cut to the millisecond);
// from the whole picture that closes it when the rate is unknown or that
// picture is later.
struct Backwards {
    const char *name;
    int num, den, unitsPerSecond;  // the rate the reader tells
    int lostMs;                    // the key frame not whole
    int wholeMs;                   // the whole picture that closes the stretch
    int fromMs;                    // expected start
};

void PrintTo(const Backwards &b, std::ostream *os)
{
    *os << b.name;
}

class StretchMetBackwards : public ::testing::TestWithParam<Backwards> {};

TEST_P(StretchMetBackwards, IsToldFromThePictureBeforeItsEarliestLostOne)
{
    const Backwards b = GetParam();
    std::vector<std::pair<Time, Time>> told;
    PictureIntegrity integrity([&](const Time &from, const Time &to) { told.emplace_back(from, to); });
    const std::vector<uint8_t> idr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
    const auto note = [&](int ms, bool damaged) {
        READVSTREAM packet = packetAt(ms, true);
        packet.flags = 2 | 1;
        packet.recordingRateNumerator = b.num;
        packet.recordingRateDenominator = b.den;
        packet.recordingUnitsPerSecond = b.unitsPerSecond;
        return integrity.note(packet, idr.data(), int(idr.size()), damaged, timeAt(ms), true, true);
    };
    EXPECT_TRUE(note(b.lostMs + 1000, false));
    EXPECT_FALSE(note(b.lostMs, true));
    EXPECT_TRUE(note(b.wholeMs, false));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, timeAt(b.fromMs));
    EXPECT_EQ(told[0].second, timeAt(b.lostMs + 1000));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, StretchMetBackwards,
    ::testing::Values(Backwards{"At15", 15, 1, 15, 1333, 666, 1266}, Backwards{"At15NinthPicture", 15, 1, 15, 666, 0, 600},
                      Backwards{"At2997", 30000, 1001, 30, 1001, 0, 967},
                      Backwards{"CountedRateAlone", 0, 0, 25, 1000, 0, 960},
                      Backwards{"StampedOffTheRate", 15, 1, 15, 1350, 666, 1283},
                      Backwards{"RateUnknown", 0, 0, 0, 1333, 666, 666},
                      Backwards{"WholePictureLater", 15, 1, 15, 1333, 1300, 1300}),
    [](const auto &info) { return std::string(info.param.name); });

// What refers to what, from the pictures' own NAL units: after a picture
// that is not whole, every picture is not whole up to the next one that
// starts afresh (an IDR; in HEVC a random access point, whose leading
// pictures that refer past it are not whole either), whatever the
// recorder's key flag says.
struct Sequence {
    const char *name;
    bool hevc;
    struct Picture {
        std::vector<uint8_t> bytes;
        bool keyFlag;
        bool damaged; // the decoder's word
        bool whole;   // expected
    };
    std::vector<Picture> pictures;
};

void PrintTo(const Sequence &s, std::ostream *os)
{
    *os << s.name;
}

class WholeByReference : public ::testing::TestWithParam<Sequence> {};

TEST_P(WholeByReference, APictureIsWholeOnlyWhenWhatItRefersToWas)
{
    const Sequence &sequence = GetParam();
    PictureIntegrity integrity([](const Time &, const Time &) {});
    std::string got, expected;
    for (size_t i = 0; i < sequence.pictures.size(); ++i) {
        const Sequence::Picture &p = sequence.pictures[i];
        READVSTREAM packet = packetAt(int(1000 + 100 * i), p.keyFlag);
        packet.flags = sequence.hevc ? 4 : 2;
        const bool whole = integrity.note(packet, p.bytes.data(), int(p.bytes.size()), p.damaged,
                                          timeAt(int(1000 + 100 * i)), false, true);
        got += whole ? 'w' : '-';
        expected += p.whole ? 'w' : '-';
    }
    EXPECT_EQ(got, expected);
}

// H.264: 65 88 IDR slice; 21 88 I slice (no IDR); 41 9a P slice. HEVC
// (type << 1, 01): 28 IDR, 2a CRA, 02 trailing, 10 RASL, 0c RADL.
const std::vector<uint8_t> kH264Idr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
const std::vector<uint8_t> kH264Intra = {0, 0, 0, 1, 0x21, 0x88, 0x84, 0x21};
const std::vector<uint8_t> kH264P = {0, 0, 0, 1, 0x41, 0x9a, 0x21, 0x07};
const std::vector<uint8_t> kHevcIdr = {0, 0, 0, 1, 0x28, 0x01, 0xaf, 0x13};
const std::vector<uint8_t> kHevcCra = {0, 0, 0, 1, 0x2a, 0x01, 0xaf, 0x13};
const std::vector<uint8_t> kHevcTrail = {0, 0, 0, 1, 0x02, 0x01, 0xd0, 0x29};
const std::vector<uint8_t> kHevcRasl = {0, 0, 0, 1, 0x10, 0x01, 0xd0, 0x29};
const std::vector<uint8_t> kHevcRadl = {0, 0, 0, 1, 0x0c, 0x01, 0xd0, 0x29};
// A trailing picture of two slices, zeros over the first from its fifth
// byte up to a 01 byte of its data, which reads as a start code: a
// reserved type of layer 29 the decoder drops in silence.
const std::vector<uint8_t> kHevcTrailZerosMadeAHeader = {0,    0,    0,    1, 0x02, 0x01, 0xd0, 0xa9, 0xfe, 0, 0, 0,
                                                         0,    0,    1,    0x1e, 0xef, 0x3a, 0xb3, 0,    0,    1, 0x02,
                                                         0x01, 0x2c, 0x81, 0x17};

INSTANTIATE_TEST_SUITE_P(
    Codecs, WholeByReference,
    ::testing::Values(
        // A refused key frame: its dependants are not whole up to the next IDR.
        Sequence{"H264RefusedIdr",
                 false,
                 {{kH264Idr, true, false, true}, {kH264P, false, false, true}, {kH264Idr, true, true, false},
                  {kH264P, false, false, false}, {kH264P, false, false, false}, {kH264Idr, true, false, true},
                  {kH264P, false, false, true}}},
        // The recorder's key flag on a predicted picture closes nothing; an
        // intra picture it flags does.
        Sequence{"H264KeyFlagOnAPredictedPicture",
                 false,
                 {{kH264Idr, true, false, true}, {kH264P, false, true, false}, {kH264P, true, false, false},
                  {kH264P, false, false, false}, {kH264Intra, true, false, true}, {kH264P, false, false, true}}},
        Sequence{"HevcRefusedIdr",
                 true,
                 {{kHevcIdr, true, false, true}, {kHevcIdr, true, true, false}, {kHevcTrail, false, false, false},
                  {kHevcTrail, true, false, false}, {kHevcIdr, true, false, true}, {kHevcTrail, false, false, true}}},
        // A CRA closes a broken chain; its RASL pictures refer past it to
        // what was lost, its RADL pictures and trailing ones do not.
        Sequence{"HevcCraAfterALoss",
                 true,
                 {{kHevcIdr, true, false, true}, {kHevcTrail, false, true, false}, {kHevcTrail, false, false, false},
                  {kHevcCra, true, false, true}, {kHevcRasl, false, false, false}, {kHevcRadl, false, false, true},
                  {kHevcTrail, false, false, true}, {kHevcTrail, false, false, true}}},
        // The decoder passes the picture the zeros cut short in silence.
        Sequence{"HevcZerosUpToADataByteOfASlice",
                 true,
                 {{kHevcIdr, true, false, true}, {kHevcTrail, false, false, true},
                  {kHevcTrailZerosMadeAHeader, false, false, false}, {kHevcTrail, false, false, false},
                  {kHevcIdr, true, false, true}}},
        // Without a loss before it, a CRA's RASL pictures are whole.
        Sequence{"HevcCraWithoutALoss",
                 true,
                 {{kHevcIdr, true, false, true}, {kHevcTrail, false, false, true}, {kHevcCra, true, false, true},
                  {kHevcRasl, false, false, true}, {kHevcTrail, false, false, true}}}),
    [](const ::testing::TestParamInfo<Sequence> &info) { return std::string(info.param.name); });

} // namespace picture_integrity_test
