// Header walk, data units, codecs, unit times and camera names of the .ssf
// format, on hand-built bytes.

#include "Packets.h"
#include "RecordFormat.h"
#include "RecordingFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QTextCodec>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace record_format_test {

using namespace fixtures;
using VORNE_STRUCTURE::HEADERUNIT;

namespace {

// Exact-size copies, so that a read one byte too far is caught by ASan
// (a QByteArray keeps a terminating zero behind its bytes).
int parseExact(HEADERUNIT &h, const QByteArray &bytes, int size)
{
    // The size must not exceed bytes.size(). With size 0 the vector is empty, and the parser is
    // called with a length of 0 and a pointer that may be null.
    std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + size);
    return h.parse(copy.data(), copy.size());
}

int unitExact(VORNE::REPLY_DATA &r, const QByteArray &bytes, int size)
{
    // The copy is gone when this returns, while the tests go on reading r.payload and the other
    // fields, so r must not point into it.
    std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + size);
    return recformat::parseDataUnit(r, copy.data(), copy.size());
}

} // namespace

TEST(HeaderParse, ReadsEveryRecord)
{
    FileFields f;
    f.protectionType = 19;
    f.protectionValue = 77;
    // A data unit follows the header, so a parse that ran on to the end of the bytes would not
    // return headerEnd.
    const QByteArray bytes = fullHeader(f) + unit(UnitFields());
    HEADERUNIT h;
    const int headerEnd = fullHeader(f).size();
    ASSERT_EQ(h.parse(bytes), headerEnd);
    EXPECT_EQ(h.dataOffset(), headerEnd);
    EXPECT_EQ(h.leading[0], 1);
    EXPECT_EQ(h.leading[31], 32);
    EXPECT_EQ(h.containerTag, 0xFFFF0000u);

    EXPECT_EQ(h.formatVersion(), 30);
    EXPECT_FALSE(h.usesOldUnitLayout());
    EXPECT_EQ(h.file.year, 2024);
    EXPECT_EQ(h.file.month, 5);
    EXPECT_EQ(h.file.day, 6);
    EXPECT_EQ(h.file.hour, 12);
    EXPECT_EQ(h.file.minute, 30);
    EXPECT_EQ(h.file.second, 15);
    EXPECT_EQ(h.file.protectionType, 19);
    EXPECT_EQ(h.file.protectionValue, 77);
    EXPECT_EQ(h.file.channel, 3);
    EXPECT_STREQ(h.file.cameraName, "Gate");
    EXPECT_EQ(h.file.secondTextLength, 1);

    EXPECT_EQ(recformat::videoCodecFlags(h.video.codecId), 4);
    EXPECT_EQ(h.video.width, 1920);
    EXPECT_EQ(h.video.height, 1080);
    EXPECT_EQ(h.video.blockData1, QByteArray("abc"));
    EXPECT_EQ(h.video.blockData2, QByteArray("xy"));
    EXPECT_EQ(h.video.extraData, QByteArray("z"));

    EXPECT_EQ(recformat::audioCodecType(h.audio.codecId), 4);
    EXPECT_EQ(h.audio.streamNumber, 1);
    EXPECT_EQ(h.audio.sampleRateDiv10, 800);
    EXPECT_EQ(h.audio.sampleSize, 8);
    EXPECT_EQ(h.audio.channels, 1);

    EXPECT_EQ(h.iframe.value, 5);
    EXPECT_EQ(h.iframe.data, QByteArray("if"));
    EXPECT_EQ(h.event.value, 6);
    EXPECT_EQ(h.event.data, QByteArray("ev"));
    EXPECT_TRUE(h.auth.isProtected());
    EXPECT_EQ(h.auth.protectionFlag(), 1);
    // The field is compared as 32 raw bytes because it has no terminator.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(h.auth.passwordField), 32), QByteArray(32, 'P'));
    EXPECT_EQ(h.videoEx.values[4], 5);
    EXPECT_EQ(h.videoEx.data, QByteArray("vx"));
    // This record closes the header. Its size is read but not checked against the bytes that
    // follow: RefusesEveryTruncation parses a full header with nothing behind it.
    EXPECT_EQ(h.dataUnit.tag, 0xFFF60000u);
    EXPECT_EQ(h.dataUnit.size, 1234);
}

TEST(HeaderParse, RecordOrderDoesNotMatterAndVersionComesFromTheFileRecord)
{
    FileFields f;
    f.version = 12; // old unit layout
    // The file record, which holds the version, comes last here, so the records before it have to
    // be read without knowing the version.
    const QByteArray reversed = header({videoExRecord(), authRecord(0, QByteArray()), audioRecord(AUDIO_TYPE3, 1600, 16, 2),
                                        videoRecord(H264_GUID, 640, 360), fileRecord(f)});
    HEADERUNIT h;
    ASSERT_EQ(h.parse(reversed), reversed.size());
    EXPECT_EQ(h.formatVersion(), 12);
    EXPECT_TRUE(h.usesOldUnitLayout());
    EXPECT_EQ(h.file.channel, 3);
    EXPECT_EQ(h.video.width, 640);
    EXPECT_EQ(recformat::videoCodecFlags(h.video.codecId), 2);
    EXPECT_EQ(recformat::audioCodecType(h.audio.codecId), 3);
    // The version byte is signed: 0x80 and above are old layouts too.
    f.version = 0x90;
    // A fresh unit, so that the old layout found for version 12 above cannot carry over. As a
    // signed byte 0x90 is -112, which counts as lower than the current versions.
    HEADERUNIT h2;
    ASSERT_GE(h2.parse(header({fileRecord(f)})), 0);
    EXPECT_TRUE(h2.usesOldUnitLayout());
}

TEST(HeaderParse, MissingRecordsKeepTheirPresets)
{
    const QByteArray bytes = header({fileRecord(FileFields())});
    HEADERUNIT h;
    ASSERT_EQ(h.parse(bytes), bytes.size());
    // The tags are set before anything is parsed, so a right tag does not prove that the record
    // was in the file. What tells is the content: a width of 0, an audio type of -1, no
    // protection.
    EXPECT_EQ(h.video.tag, 0xFFF20000u);
    EXPECT_EQ(h.video.width, 0);
    EXPECT_EQ(h.audio.tag, 0xFFF30000u);
    EXPECT_EQ(recformat::audioCodecType(h.audio.codecId), -1);
    EXPECT_EQ(h.auth.tag, 0xFFF80000u);
    EXPECT_FALSE(h.auth.isProtected());
    EXPECT_EQ(h.iframe.tag, 0xFFF40000u);
    EXPECT_EQ(h.event.tag, 0xFFF50000u);
    EXPECT_EQ(h.videoEx.tag, 0xFFF90000u);

    // Two types share the name HEADERUNIT. The one in VORNE_STRUCTURE starts with its record tags
    // filled in and only the container tag at 0; the one in VORNE starts with the tags checked
    // here at 0.
    HEADERUNIT fresh;
    EXPECT_EQ(fresh.containerTag, 0u);
    EXPECT_EQ(fresh.file.tag, 0xFFF10000u);
    VORNE::HEADERUNIT twin;
    EXPECT_EQ(twin.file.tag, 0u);
    EXPECT_EQ(twin.auth.tag, 0u);
}

TEST(HeaderParse, UnknownTagStopsTheWalkButNotTheData)
{
    const QByteArray file = fileRecord(FileFields());
    const QByteArray unknown = record(0x12345678, QByteArray(20, 'u'));
    const QByteArray bytes = header({file, unknown, videoRecord(H264_GUID, 320, 240)});
    HEADERUNIT h;
    // The walk stops at the unknown record: 32 leading bytes, 4 of container tag and 4 of
    // container size make 40, plus the file record. dataOffset() still gives the end of the
    // container, so units have to be looked for there and not at parse()'s return value. The two
    // agree only when the walk reaches the end.
    EXPECT_EQ(h.parse(bytes), 40 + file.size());
    EXPECT_EQ(h.dataOffset(), bytes.size());
    EXPECT_EQ(h.file.channel, 3);
    EXPECT_EQ(h.video.width, 0); // after the stop
}

TEST(HeaderParse, RefusesMalformedHeaders)
{
    const QByteArray file = fileRecord(FileFields());
    // The container size stands at offset 36, after the 32 leading bytes and the 4-byte tag.
    auto withContainerSize = [](QByteArray b, int32_t size) {
        const QByteArray s = Bytes().i32(size).bytes();
        b.replace(36, 4, s);
        return b;
    };
    const QByteArray good = header({file});
    FileFields longName;
    longName.name = QByteArray(200, 'n');
    QByteArray nameOverrun = fileRecord(longName);
    // Cuts 150 bytes off the record, then writes the shorter size into its head. The record is
    // then consistent in itself, and only the name's length byte still claims 200 bytes, so the
    // refusal has to come from the check of the name.
    nameOverrun = nameOverrun.left(nameOverrun.size() - 150); // keeps the length byte 200
    nameOverrun.replace(4, 4, Bytes().i32(nameOverrun.size()).bytes());

    QByteArray videoOverrun = videoRecord(H264_GUID, 1, 1);
    // Read low byte first, these two bytes give 0x7FFF, a length of 32767 in a far smaller record.
    // The record's own size stays right.
    videoOverrun[33] = char(0xFF); // nested block length k1: past the record
    videoOverrun[34] = char(0x7F);

    // The two kinds of size count differently: a container's size leaves out its own 40-byte
    // start, while a record's size includes its 8-byte head. Hence good.size() - 40 + 1 is one
    // byte too many for the container, and a record size of 0 or 7 is too small. With 0x7FFFFFFF,
    // adding the 40 in 32 bits would overflow, so the bound has to be checked without that. The
    // auth record with a 20-byte body cannot hold its 32-byte password.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"only leading bytes", QByteArray(39, '\0')},
        {"container tag wrong", QByteArray(good).replace(32, 4, Bytes().u32(0xFFF10000).bytes())},
        {"container size negative", withContainerSize(good, -8)},
        {"container size below a head", withContainerSize(good, 7)},
        {"container size past the end", withContainerSize(good, good.size() - 40 + 1)},
        {"container size huge", withContainerSize(good, 0x7FFFFFFF)},
        {"container ends without DATAUNIT", Bytes().zeros(32).u32(0xFFFF0000).i32(file.size()).raw(file).bytes()},
        {"record size below its head", header({record(0xFFF40000, QByteArray(), -1)})},
        {"record size negative", header({record(0xFFF40000, QByteArray(8, '\0'), -100)})},
        {"record size zero", header({Bytes().u32(0xFFF50000).i32(0).bytes()})},
        {"record past the container", header({record(0xFFF40000, Bytes().i32(1).u8(0).bytes(), 20)})},
        {"record too small for its fields", header({record(0xFFF80000, QByteArray(20, '\0'))})},
        {"camera name past the record", header({nameOverrun})},
        {"video block past the record", header({videoOverrun})},
        {"iframe data past the record", header({record(0xFFF40000, Bytes().i32(1).u8(9).raw("abc").bytes())})},
    };
    for (const Case &c : cases) {
        HEADERUNIT h;
        EXPECT_EQ(parseExact(h, c.bytes, c.bytes.size()), -1) << c.what;
    }
}

TEST(HeaderParse, RefusesEveryTruncation)
{
    // Every record is present, so the cuts fall into each of them as well as between them. Only
    // the full length is accepted; a header cut inside its closing record is refused too.
    const QByteArray bytes = fullHeader();
    for (int n = 0; n < bytes.size(); ++n) {
        HEADERUNIT h;
        ASSERT_EQ(parseExact(h, bytes, n), -1) << "cut at " << n;
    }
    HEADERUNIT h;
    EXPECT_EQ(parseExact(h, bytes, bytes.size()), bytes.size());
}

TEST(HeaderParse, ReadsFromADeviceAndRewinds)
{
    QByteArray bytes = fullHeader() + unit(UnitFields());
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // Starts away from 0 to show that the header is read from the device's beginning wherever it
    // stands. It is left at 0 afterwards, so a caller has to seek to dataOffset() itself before
    // reading units.
    device.seek(17);
    HEADERUNIT h;
    ASSERT_TRUE(recformat::readHeaderUnit(device, h));
    EXPECT_EQ(device.pos(), 0);
    EXPECT_EQ(h.file.channel, 3);

    // 60 bytes hold the 40-byte start and 20 more, so the container's size reaches past the end of
    // the device.
    QByteArray cut = fullHeader().left(60);
    QBuffer shortDevice(&cut);
    shortDevice.open(QIODevice::ReadOnly);
    EXPECT_FALSE(recformat::readHeaderUnit(shortDevice, h));

    // Never opened, so the read fails and must be reported as false.
    QBuffer closed(&bytes);
    EXPECT_FALSE(recformat::readHeaderUnit(closed, h));
}

TEST(DataUnit, LayoutsWithAndWithoutExtensionAndBlock)
{
    // A unit starts with 9 bytes: 4 of length, 1 of flags, 4 of time. Flag 0x40 adds 5 bytes of
    // extension, making 14. Then come 1 byte of block marker, 5 bytes and the data if there is a
    // block, 1 byte of extra length and the extra bytes. With both parts the payload starts at 14
    // + 1 + 5 + 3 + 2 = 25.
    struct Case {
        const char *what;
        uint8_t flags;
        bool block;
        int payloadOffset; // where the payload starts with extra "k"
    } cases[] = {
        {"plain", 0x80, false, 9 + 1 + 2},
        {"extension", 0xC0, false, 14 + 1 + 2},
        {"block", 0x01, true, 9 + 1 + 5 + 3 + 2},
        {"extension and block", 0x42, true, 14 + 1 + 5 + 3 + 2},
    };
    for (const Case &c : cases) {
        UnitFields u;
        u.flags = c.flags;
        u.block = c.block;
        // Above the range of a signed 32-bit number, so a time read as signed would come out
        // negative.
        u.unitTime = 0xFFFFFFF0u;
        const QByteArray bytes = unit(u);
        VORNE::REPLY_DATA r;
        ASSERT_EQ(unitExact(r, bytes, bytes.size()), bytes.size()) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
        EXPECT_EQ(r.unitTime, 0xFFFFFFF0u) << c.what;
        // Bit 0x80 marks a key frame and the low four bits hold the stream number: 0x42 is no key
        // frame, has an extension and belongs to stream 2.
        EXPECT_EQ(r.isKeyFrame(), (c.flags & 0x80) != 0) << c.what;
        EXPECT_EQ(r.streamNumber(), c.flags & 0x0F) << c.what;
        EXPECT_EQ(r.payload, u.payload) << c.what;
        // Holds the table's offset against the built bytes, apart from what the parser found.
        EXPECT_EQ(bytes.mid(c.payloadOffset), u.payload) << c.what;
        EXPECT_EQ(r.extraData, QByteArray("k")) << c.what;
        EXPECT_EQ(r.blockMarker != 0, c.block) << c.what;
        if (c.block) {
            EXPECT_EQ(r.blockValue, 0x4455) << c.what;
            EXPECT_EQ(r.blockData, QByteArray("blk")) << c.what;
        }
        if (c.flags & 0x40) {
            EXPECT_EQ(r.extensionValue, -7) << c.what;
        }
    }
}

TEST(DataUnit, LengthLimits)
{
    UnitFields u;
    // The 12 bytes are the 9 of the start, the block marker, the extra length and the extra byte
    // "k". The limit of 4194304 applies to the whole unit, not to its payload.
    u.payload = QByteArray(4194304 - 12, 'p');
    QByteArray largest = unit(u);
    ASSERT_EQ(largest.size(), 4194304);
    VORNE::REPLY_DATA r;
    EXPECT_EQ(recformat::parseDataUnit(r, reinterpret_cast<const uint8_t *>(largest.constData()), largest.size()), 4194304);
    EXPECT_EQ(r.payloadLength, 4194304u - 12);

    // One byte more makes the unit 4194305 long.
    u.payload += 'p';
    const QByteArray tooLarge = unit(u);
    EXPECT_EQ(recformat::parseDataUnit(r, reinterpret_cast<const uint8_t *>(tooLarge.constData()), tooLarge.size()), -1);

    // The end marker read as a signed length is -393216, so it is refused like any negative one.
    // The smallest unit has 11 bytes: 9, the block marker and an extra length of 0. In the cases
    // shortened with -1 and -3 the bytes are all there but lie past the unit's stated length, so
    // the parser has to check against that length and not just the buffer. The block case states
    // 16 while its block data ends at 18.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"end marker", QByteArray(unit(UnitFields())).replace(0, 4, Bytes().u32(0xFFFA0000).bytes())},
        {"negative", QByteArray(unit(UnitFields())).replace(0, 4, Bytes().i32(-5).bytes())},
        {"zero", QByteArray(unit(UnitFields())).replace(0, 4, Bytes().i32(0).bytes())},
        {"below the smallest unit", unit(UnitFields()).left(10).replace(0, 4, Bytes().i32(10).bytes())},
        {"past the bytes", unit(UnitFields(), 1)},
        {"extra bytes past the unit", [] { UnitFields v; v.payload.clear(); return unit(v, -1); }()},
        {"block past the unit", [] { UnitFields v; v.block = true; v.extra.clear(); v.payload.clear(); return unit(v, -3); }()},
        {"extension past the unit", Bytes().i32(11).u8(0x40).u32(0).u8(0).u8(0).bytes()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unitExact(r, c.bytes, c.bytes.size()), -1) << c.what;
}

TEST(DataUnit, RefusesEveryTruncationAndWalksConsecutiveUnits)
{
    UnitFields a;
    a.flags = 0xC1;
    a.block = true;
    // Key frame, extension, block and extra bytes are all in this unit, so the cuts pass through
    // every optional part.
    const QByteArray one = unit(a);
    for (int n = 0; n < one.size(); ++n) {
        VORNE::REPLY_DATA r;
        ASSERT_EQ(unitExact(r, one, n), -1) << "cut at " << n;
    }
    UnitFields b;
    b.unitTime = 40;
    b.payload = "second";
    const QByteArray two = one + unit(b);
    VORNE::REPLY_DATA r;
    // Bytes after the unit are allowed. The return value is the unit's length, which is how far a
    // walk has to advance to the next one.
    const int first = unitExact(r, two, two.size());
    ASSERT_EQ(first, one.size());
    // The same r is filled again, so nothing of the first unit's payload or time may remain.
    ASSERT_GT(recformat::parseDataUnit(r, reinterpret_cast<const uint8_t *>(two.constData()) + first, two.size() - first), 0);
    EXPECT_EQ(r.payload, QByteArray("second"));
    EXPECT_EQ(r.unitTime, 40u);
}

TEST(DataUnit, HeadsForTheTimeTableScan)
{
    using recformat::UnitHeadResult;
    // Both layouts give 9 bytes to look at, but the old one has a 2-byte length, which moves flags
    // and time forward by two. End is the normal way for a scan to stop: end marker, zero length
    // or too few bytes left. Bad is a length outside the limits, such as 8, which is less than the
    // head itself. A length of 500 is accepted though only the head is given, so a scan has to
    // check for itself that the unit fits in the file.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool old;
        UnitHeadResult result;
        uint32_t len, time;
        uint8_t flags;
    } cases[] = {
        {"current", Bytes().i32(500).u8(0x80).u32(1234).bytes(), false, UnitHeadResult::Ok, 500, 1234, 0x80},
        {"old", Bytes().u16(500).u8(0x81).u32(1234).u16(0).bytes(), true, UnitHeadResult::Ok, 500, 1234, 0x81},
        {"end marker", Bytes().u32(0xFFFA0000).u8(0).u32(0).bytes(), false, UnitHeadResult::End, 0, 0, 0},
        {"zero", Bytes().u32(0).u8(0).u32(0).bytes(), false, UnitHeadResult::End, 0, 0, 0},
        {"old zero", Bytes().u16(0).u8(0).u32(0).u16(0).bytes(), true, UnitHeadResult::End, 0, 0, 0},
        {"fewer than 9 bytes", Bytes().i32(500).u8(0).bytes(), false, UnitHeadResult::End, 0, 0, 0},
        {"too short", Bytes().i32(8).u8(0).u32(0).bytes(), false, UnitHeadResult::Bad, 0, 0, 0},
        {"too long", Bytes().i32(4194305).u8(0).u32(0).bytes(), false, UnitHeadResult::Bad, 0, 0, 0},
        {"old too short", Bytes().u16(6).u8(0).u32(0).u16(0).bytes(), true, UnitHeadResult::Bad, 0, 0, 0},
    };
    for (const Case &c : cases) {
        recformat::UnitHead head;
        std::vector<uint8_t> copy(c.bytes.begin(), c.bytes.end());
        ASSERT_EQ(recformat::parseUnitHead(copy.data(), copy.size(), c.old, head), c.result) << c.what;
        // The other results promise nothing about head, so the zeros in their rows are not
        // compared.
        if (c.result == UnitHeadResult::Ok) {
            EXPECT_EQ(head.len, c.len) << c.what;
            EXPECT_EQ(head.unitTime, c.time) << c.what;
            EXPECT_EQ(head.flags, c.flags) << c.what;
        }
    }
}

TEST(Codecs, GuidsChooseVideoAndAudioCodecs)
{
    // An id that is not one of the two HEVC ones gives video flags 2, even an audio id, so 2 does
    // not prove that the id is H.264. The audio side does tell an unknown id, with -1.
    struct Case {
        const char *guid;
        int videoFlags;
        int audioType;
    } cases[] = {
        {HEVC_GUID_1, 4, -1}, {HEVC_GUID_2, 4, -1}, {H264_GUID, 2, -1},
        {AUDIO_TYPE4, 2, 4},  {AUDIO_TYPE5, 2, 5},  {AUDIO_TYPE3, 2, 3},
        // Byte order matters: the first three groups are little-endian.
        {"{222FA049-B167-0640-8289-1ACDFFB0662C}", 2, -1},
    };
    for (const Case &c : cases) {
        const QByteArray b = Bytes().guid(c.guid).bytes();
        uint8_t id[16];
        std::memcpy(id, b.constData(), 16);
        EXPECT_EQ(recformat::videoCodecFlags(id), c.videoFlags) << c.guid;
        EXPECT_EQ(recformat::audioCodecType(id), c.audioType) << c.guid;
        uint8_t back[16];
        // Converting to a GUID and back has to restore all 16 bytes, which fails if the two
        // directions order the groups differently.
        recformat::guidToBytes(recformat::guidFromBytes(id), back);
        EXPECT_EQ(std::memcmp(id, back, 16), 0) << c.guid;
    }
}

TEST(UnitTime, StartPlusMilliseconds)
{
    // Dates are written as the number YYYYMMDD and times as HHMMSS, so midnight is 0. The largest
    // unit time, 4294967295 ms, is 49 days, 17:02:47 and 295 ms, which leads from 6 May to 24
    // June. A start that does not exist, such as 30 February or second 60, is refused and not
    // carried over into the next day or minute. Years run from 1400 to 9999.
    struct Case {
        int y, mo, d, h, mi, s;
        qint64 ms;
        bool ok;
        int date, time, milli;
    } cases[] = {
        {2024, 5, 6, 12, 30, 15, 0, true, 20240506, 123015, 0},
        {2024, 5, 6, 12, 30, 15, 1999, true, 20240506, 123016, 999},
        {2024, 5, 6, 23, 59, 59, 1001, true, 20240507, 0, 1},
        {2023, 12, 31, 23, 59, 59, 1000, true, 20240101, 0, 0},
        {2024, 2, 28, 23, 0, 0, 3600000, true, 20240229, 0, 0},
        {2024, 5, 6, 0, 0, 0, 0xFFFFFFFFLL, true, 20240624, 170247, 295},
        {2024, 2, 30, 0, 0, 0, 0, false, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0, false, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0, false, 0, 0, 0},
        {1399, 1, 1, 0, 0, 0, 0, false, 0, 0, 0},
        {1400, 1, 1, 0, 0, 0, 0, true, 14000101, 0, 0},
        {10000, 1, 1, 0, 0, 0, 0, false, 0, 0, 0},
        {2024, 5, 6, 24, 0, 0, 0, false, 0, 0, 0},
        {2024, 5, 6, 0, 60, 0, 0, false, 0, 0, 0},
        {2024, 5, 6, 0, 0, 60, 0, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        recformat::ClockTime t;
        ASSERT_EQ(recformat::addMilliseconds(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, t), c.ok) << c.y << "-" << c.mo << "-" << c.d;
        // After a refusal t is not looked at; callers must go by the return value.
        if (c.ok) {
            EXPECT_EQ(t.date, c.date);
            EXPECT_EQ(t.time, c.time);
            EXPECT_EQ(t.millisecond, c.milli);
        }
    }
}

TEST(CameraName, LegacyCodePageAndUtf8)
{
    // CP949 bytes of the name from Python, not from Qt.
    const auto py = testsupport::runPython(QStringLiteral("import sys; sys.stdout.buffer.write('한글 카메라'.encode('cp949'))"));
    ASSERT_EQ(py.exitCode, 0) << py.standardError.constData();
    const QByteArray cp949 = py.standardOutput;
    const QString expected = QStringLiteral("한글 카메라");
    // If the two encodings gave equal bytes, the test could not tell which one was used to read
    // the name.
    ASSERT_NE(cp949, expected.toUtf8());
    ASSERT_NE(QTextCodec::codecForName("CP949"), nullptr);
    EXPECT_EQ(recformat::legacyNameCodec(), QTextCodec::codecForName("CP949"));

    FileFields legacy;
    legacy.name = cp949;
    // An empty second text marks the name as one in the legacy code page. The default fields have
    // a second text of one byte, and their name is read as UTF-8, as in the case below.
    legacy.second_text.clear();
    HEADERUNIT h;
    ASSERT_GE(h.parse(header({fileRecord(legacy)})), 0);
    EXPECT_EQ(recformat::cameraNameText(h.file), expected);
    EXPECT_EQ(recformat::cameraNameUtf8(h.file), expected.toUtf8());

    FileFields utf8;
    utf8.name = expected.toUtf8();
    ASSERT_GE(h.parse(header({fileRecord(utf8)})), 0);
    EXPECT_EQ(recformat::cameraNameUtf8(h.file), expected.toUtf8());

    // 100 two-byte CP949 characters become 300 bytes of UTF-8: cut to 255
    // bytes on a character boundary.
    FileFields longLegacy;
    longLegacy.name = QByteArray();
    for (int i = 0; i < 100; ++i)
        longLegacy.name += cp949.left(2);
    longLegacy.second_text.clear();
    ASSERT_GE(h.parse(header({fileRecord(longLegacy)})), 0);
    const QByteArray cut = recformat::cameraNameUtf8(h.file);
    // Each character takes 3 bytes in UTF-8 and 85 * 3 = 255, so the limit is used up exactly.
    // Cuts that fall inside a character are tried in CutUtf8NeverSplitsACharacter.
    EXPECT_EQ(cut.size(), 255);
    EXPECT_EQ(QString::fromUtf8(cut), QString(85, expected[0]));
}

TEST(CameraName, CutUtf8NeverSplitsACharacter)
{
    const QByteArray text = QStringLiteral("a한b😀c").toUtf8(); // 1 + 3 + 1 + 4 + 1 bytes
    // Indexed by max. The characters end at bytes 1, 4, 5, 9 and 10, and the cut falls back to the
    // last end that fits: a max of 3 gives 1, and 8 gives 5. A max of 11 is more than the text has
    // and returns it whole.
    const int expectedLengths[] = {0, 1, 1, 1, 4, 5, 5, 5, 5, 9, 10, 10};
    for (int max = 0; max <= 11; ++max) {
        const QByteArray cut = recformat::cutUtf8(text, max);
        EXPECT_EQ(cut.size(), expectedLengths[max]) << max;
        // A split character would decode to a replacement character and not give the same bytes
        // again.
        EXPECT_EQ(QString::fromUtf8(cut).toUtf8(), cut) << max;
    }
}

TEST(Packets, VideoAndAudioPacketsFromUnits)
{
    FileFields f;
    f.hour = 23;
    f.minute = 59;
    f.second = 59;
    f.protectionType = 19;
    f.protectionValue = 42;
    HEADERUNIT h;
    ASSERT_GE(h.parse(fullHeader(f)), 0);

    UnitFields key;
    // 23:59:59 plus 1500 ms is half a second past midnight, so the packet has to carry the next
    // day's date, time 0 and 500 ms.
    key.unitTime = 1500;
    VORNE::REPLY_DATA r;
    QByteArray bytes = unit(key);
    ASSERT_GT(unitExact(r, bytes, bytes.size()), 0);
    READVSTREAM v;
    ASSERT_TRUE(recformat::fillVideoPacket(h, r, 7, 25, v));
    // The codec's flag, 4 for HEVC, plus 1 for a key frame.
    EXPECT_EQ(v.flags, 4 + 1);
    EXPECT_EQ(v.isKeyFrame, 1);
    EXPECT_EQ(v.data, key.payload);
    EXPECT_EQ(v.length, uint32_t(key.payload.size()));
    // The channel is the one passed in, not the 3 recorded in the file.
    EXPECT_EQ(v.channel, 7);
    EXPECT_EQ(v.width, 1920);
    EXPECT_EQ(v.date, 20240507);
    EXPECT_EQ(v.time, 0);
    EXPECT_EQ(v.millisecond, 500);
    EXPECT_EQ(v.unitTime, 1500);
    EXPECT_EQ(v.unitsPerSecond, 25);
    EXPECT_EQ(v.protectionType, 19);
    EXPECT_EQ(v.protectionValue, 42);
    EXPECT_EQ(v.cameraName, QByteArray("Gate"));

    UnitFields delta;
    delta.flags = 0x00;
    bytes = unit(delta);
    ASSERT_GT(unitExact(r, bytes, bytes.size()), 0);
    // v still holds the key frame's values. Protection type and value go out with key frames only,
    // so they have to be set back to 0 here and not left at 19 and 42.
    ASSERT_TRUE(recformat::fillVideoPacket(h, r, 7, 25, v));
    EXPECT_EQ(v.flags, 4);
    EXPECT_EQ(v.protectionType, 0);
    EXPECT_EQ(v.protectionValue, 0);

    READASTREAM a;
    ASSERT_TRUE(recformat::fillAudioPacket(h, r, 2, a));
    EXPECT_EQ(a.codecType, 4);
    EXPECT_EQ(a.codecParam, 16);
    // The header stores the rate divided by ten: 800 becomes 8000.
    EXPECT_EQ(a.sampleRate, 8000);
    EXPECT_EQ(a.audioChannels, 1);

    HEADERUNIT unknownAudio;
    // A video id in the audio record stands for an unknown audio codec. The packet is still filled
    // and reported as a success, so a receiver has to look at codecType. Since a held 16 and 8000
    // before, the zeros show that the old values are cleared.
    ASSERT_GE(unknownAudio.parse(header({fileRecord(f), audioRecord(H264_GUID, 800, 8, 1)})), 0);
    ASSERT_TRUE(recformat::fillAudioPacket(unknownAudio, r, 2, a));
    EXPECT_EQ(a.codecType, -1);
    EXPECT_EQ(a.codecParam, 0);
    EXPECT_EQ(a.sampleRate, 0);

    FileFields badDate;
    badDate.month = 2;
    badDate.day = 30;
    HEADERUNIT bad;
    // The header parse does not check the date, so 30 February gets through here and is refused
    // only when a packet needs its time. The date is then 0, not the one v had from the last
    // packet.
    ASSERT_GE(bad.parse(header({fileRecord(badDate)})), 0);
    EXPECT_FALSE(recformat::fillVideoPacket(bad, r, 0, 25, v));
    EXPECT_EQ(v.date, 0);
}

TEST(Packets, PacketHeaderWritesNetworkOrder)
{
    VORNE::PacketHeader p;
    p.field0 = 0x01020304;
    p.field1 = 0xA0B0C0D0;
    p.field2 = 7;
    uint8_t out[12];
    // Returns the number of bytes written: three fields of 4 bytes, each with its highest byte
    // first. With room for only 11 it returns -1.
    ASSERT_EQ(p.write(out, sizeof out), 12);
    const uint8_t expected[12] = {1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0, 0, 0, 0, 7};
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
    EXPECT_EQ(p.write(out, 11), -1);
}

} // namespace record_format_test
