/*
 * Damages copies of freshly written recordings and their side files in memory, and checks that the
 * intended bytes change and no others. Each test writes a small recording, reads it back and takes
 * unit and record positions from the manifest filled in by the writer. A corruption, either parsed
 * from text or built directly as a CorruptSpec, is then applied to a copy and compared with the
 * untouched bytes. Refusals matter as much as changes: texts that do not parse, and spots the
 * recording does not have, must be turned down.
 */
#include "ByteWriter.h"
#include "RecordingFixture.h"

namespace corruption_test {

using namespace recgen;
using namespace recgentest;

namespace {

// One short recording and its side files, held as bytes so that tests can damage copies while the
// originals stay for comparison. The folder goes away with the fixture; the arrays do not depend
// on it.
struct Fixture {
    QTemporaryDir dir;
    FileSpec spec;
    Manifest m;
    QByteArray ssf, ttx0, ttx1, idx, rdx;
    Fixture(int version = kCurrentVersion, AudioCodec audio = AudioCodec::None)
    {
        spec.audio.codec = audio;
        spec.video.width = 64;
        spec.video.height = 48;
        spec.durationMs = 400;
        spec.version = version;
        // The offsets worked out in the tests rest on this order: the file record comes first, at
        // byte 40, the video record follows it, and the auth record is the last one before the end
        // record.
        spec.recordOrder = {TagFile, TagVideo, TagAudio, TagAuth};
        // This has to run before the side files are built, because they are made from the manifest
        // entry it fills in. EXPECT is used since gtest's ASSERT macros return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
        ssf = readAll(dir.filePath("a.ssf"));
        ttx1 = timeTableBytes(m.files[0], spec);
        TtxOptions o;
        o.version = 0;
        ttx0 = timeTableBytes(m.files[0], spec, o);
        idx = indexFileBytes(m.files[0], spec);
        rdx = recordingMapBytes({m.files[0].minuteMap});
    }
};

// Positions where two equal-length arrays differ.
QVector<int> diff(const QByteArray &a, const QByteArray &b)
{
    // Only the common length is compared, so a change in length needs its own check by the caller.
    QVector<int> out;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out.append(i);
    return out;
}

} // namespace

TEST(Corruption, EachKindChangesOnlyItsField)
{
    Fixture fx;
    const FileInfo &f = fx.m.files[0];
    // Records start after 32 leading bytes and the 8-byte container head. A record's size sits 4
    // bytes after its tag and counts the whole record, so adding the size at 44 to 40 lands on the
    // next tag.
    const int fileRec = 40, videoRec = 40 + int(getU32(fx.ssf, 44));
    const int unit2 = int(f.unitOffsets[2]);
    struct Case {
        const char *text;
        QByteArray *source;
        int ttxVersion;
        int at;            // first byte of the changed field
        quint32 expected;  // its new value (u32, or u16 for .idx)
    };
    // The auth record is 53 bytes long and is followed by the 8-byte end record, so its size field
    // is at dataOffset - 8 - 53 + 4. Negative values are stored as two's complement, -5 becoming
    // 0xFFFFFFFB. The date packs the year into the low two bytes, then month, then day: 20241301
    // gives 0x010D07E8, with month 13.
    const Case cases[] = {
        {"record-size:video:7", &fx.ssf, 1, videoRec + 4, 7},
        {"record-size:file:-1", &fx.ssf, 1, fileRec + 4, 0xFFFFFFFFu},
        {"record-size:auth:100000", &fx.ssf, 1, int(f.dataOffset) - 8 - 53 + 4, 100000},
        {"container-size:2000", &fx.ssf, 1, 36, 2000},
        {"unknown-tag:video", &fx.ssf, 1, videoRec, 0x12345678u},
        {"unit-length:2:0", &fx.ssf, 1, unit2, 0},
        {"unit-length:2:-5", &fx.ssf, 1, unit2, quint32(-5)},
        {"unit-length:2:4194305", &fx.ssf, 1, unit2, 4194305},
        {"end-marker:2", &fx.ssf, 1, unit2, 0xFFFA0000u},
        {"ttx-count:86401", &fx.ttx1, 1, 1498 + 3, 86401},
        {"ttx-count:0x7fffffff", &fx.ttx0, 0, 1479 + 3, 0x7fffffffu},
        {"idx-count:9", &fx.idx, 1, 8, 9},
        {"rdx-size:1681", &fx.rdx, 1, 4, 1681},
        {"start-date:20241301", &fx.ssf, 1, fileRec + 19, 2024u | 13u << 16 | 1u << 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CorruptSpec spec;
        ASSERT_TRUE(parseCorruption(c.text, spec));
        // Several cases share one source, so each works on its own copy and damage does not add up
        // from case to case.
        QByteArray bytes = *c.source;
        QString error;
        ASSERT_TRUE(corrupt(bytes, f, spec, c.ttxVersion, &error)) << error.toStdString();
        ASSERT_EQ(bytes.size(), c.source->size());
        for (int i : diff(bytes, *c.source))
            EXPECT_TRUE(i >= c.at && i < c.at + 4) << "byte " << i << " changed";
        // The index count is only two bytes wide; reading four would mix in the bytes that follow
        // it. The source pointer tells which width applies.
        const quint32 value = c.source == &fx.idx ? (quint8(bytes[c.at]) | quint8(bytes[c.at + 1]) << 8)
                                                  : getU32(bytes, c.at);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(Corruption, OverrunsMakeALengthClaimOneByteTooMany)
{
    QTemporaryDir dir;
    FileSpec spec;
    spec.video.width = 64;
    spec.video.height = 48;
    spec.durationMs = 400;
    // Both the extension and the block are switched on because the unit overruns need those parts
    // to be present, and they fix the offsets used below.
    spec.unitExtension = true;
    spec.unitBlock = true;
    Manifest m;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
    const QByteArray ssf = readAll(dir.filePath("a.ssf"));
    const FileInfo &f = m.files[0];
    // The text cases raise a length byte. After the name's length come 3 bytes of "Cam", 1 length
    // byte and 5 of "UTF-8", 9 in all, so claiming 10 is one too many. The unit cases lower the
    // unit's own length instead: 21 leaves the last byte of "xy" outside the unit, and 25 the last
    // byte of "klm".
    const int unit2 = int(f.unitOffsets[2]);
    // FILE record first: name length at 47, then "Cam", the second text's
    // length and "UTF-8". A unit with extension and block: head 9,
    // extension 5, block marker, 4 bytes, length 2, "xy" (ends at 22),
    // extra length 3, "klm" (ends at 26).
    struct Case {
        const char *text;
        int at;
        int width;
        quint32 expected;
    } cases[] = {
        {"text-overrun:name", 40 + 47, 1, 3 + 1 + 5 + 1},
        {"text-overrun:second", 40 + 47 + 1 + 3, 1, 5 + 1},
        {"block-overrun:2", unit2, 4, 22 - 1},
        {"extra-overrun:2", unit2, 4, 26 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CorruptSpec cs;
        ASSERT_TRUE(parseCorruption(c.text, cs));
        QByteArray bytes = ssf;
        QString error;
        ASSERT_TRUE(corrupt(bytes, f, cs, 1, &error)) << error.toStdString();
        ASSERT_EQ(bytes.size(), ssf.size());
        const QVector<int> changed = diff(bytes, ssf);
        // Without this a case whose field already held the expected value would pass with nothing
        // done.
        ASSERT_FALSE(changed.isEmpty());
        for (int i : changed)
            EXPECT_TRUE(i >= c.at && i < c.at + c.width) << "byte " << i << " changed";
        EXPECT_EQ(c.width == 1 ? quint32(quint8(bytes[c.at])) : getU32(bytes, c.at), c.expected);
    }

    // Units without a block or extra data, and old units, have nothing to overrun.
    Fixture plain, old(kOldVersion);
    for (Corruption kind : {Corruption::BlockOverrun, Corruption::ExtraOverrun}) {
        QByteArray bytes = plain.ssf;
        EXPECT_FALSE(corrupt(bytes, plain.m.files[0], CorruptSpec{kind, 0, 0, 1}));
        EXPECT_EQ(bytes, plain.ssf);
        bytes = old.ssf;
        EXPECT_FALSE(corrupt(bytes, old.m.files[0], CorruptSpec{kind, 0, 0, 1}));
        bytes = ssf;
        // This recording does have blocks and extra data, so the refusal here comes from the unit
        // number, which is one past the last.
        EXPECT_FALSE(corrupt(bytes, f, CorruptSpec{kind, 0, 0, f.unitOffsets.size()}));
    }
    CorruptSpec s;
    for (const char *text : {"text-overrun", "text-overrun:third", "block-overrun", "extra-overrun:x"})
        EXPECT_FALSE(parseCorruption(text, s)) << text;
}

TEST(Corruption, NoKeyFlagsClearsOnlyTheKeyBits)
{
    Fixture fx;
    const FileInfo &f = fx.m.files[0];
    QByteArray bytes = fx.ssf;
    CorruptSpec spec;
    ASSERT_TRUE(parseCorruption("no-key-flags", spec));
    ASSERT_TRUE(corrupt(bytes, f, spec));
    QVector<int> keyFlagBytes;
    // unitIndexes points into the manifest's list of units. In the current layout the flags byte
    // follows the four-byte length, hence offset + 4. The positions must come out ascending, as
    // diff lists them, for the comparison below to hold.
    for (const int i : f.unitIndexes)
        if (fx.m.units[i].key)
            keyFlagBytes.append(int(fx.m.units[i].offset) + 4);
    // With no key units both lists would be empty and the comparison would prove nothing.
    EXPECT_FALSE(keyFlagBytes.isEmpty());
    EXPECT_EQ(diff(bytes, fx.ssf), keyFlagBytes);
    // Only the top bit may go, so 0x81 would become 0x01 and the remaining flags stay.
    for (int at : keyFlagBytes)
        EXPECT_EQ(quint8(bytes[at]), quint8(fx.ssf[at]) & 0x7f);
}

TEST(Corruption, TruncationAtAnyLength)
{
    Fixture fx;
    // The cuts leave nothing, end before the container head at 32, end right after it, stop inside
    // the first unit's four-byte length, and drop only the last byte.
    for (qint64 n : {qint64(0), qint64(31), qint64(40), fx.m.files[0].dataOffset + 3, qint64(fx.ssf.size() - 1)}) {
        QByteArray bytes = fx.ssf;
        ASSERT_TRUE(corrupt(bytes, fx.m.files[0], CorruptSpec{Corruption::Truncate, n}));
        EXPECT_EQ(bytes, fx.ssf.left(int(n)));
    }
    QByteArray bytes = fx.ssf;
    // Truncation can only shorten: a length one above the file's size is refused, not filled up.
    EXPECT_FALSE(corrupt(bytes, fx.m.files[0], CorruptSpec{Corruption::Truncate, fx.ssf.size() + 1}));
}

TEST(Corruption, OldLayoutLengthsAreTwoBytes)
{
    Fixture fx(kOldVersion);
    const FileInfo &f = fx.m.files[0];
    QByteArray bytes = fx.ssf;
    ASSERT_TRUE(corrupt(bytes, f, CorruptSpec{Corruption::UnitLength, 0, 0, 1}));
    // Writing zero over a length changes both bytes only if the high one was not already zero:
    // 0x0120 differs in two places, 0x0047 in one.
    EXPECT_EQ(diff(bytes, fx.ssf).size(), 2 - (fx.ssf.at(int(f.unitOffsets[1]) + 1) == 0 ? 1 : 0));
    EXPECT_EQ(bytes.mid(int(f.unitOffsets[1]), 2), QByteArray(2, '\0'));
    // The end marker is a four-byte value standing where a unit's length would be, and old units
    // have only two bytes there.
    EXPECT_FALSE(corrupt(bytes, f, CorruptSpec{Corruption::EndMarker, 0, 0, 1}));
}

TEST(Corruption, MissingSpotsAndBadTextsAreRefused)
{
    Fixture fx;
    const FileInfo &f = fx.m.files[0];
    QByteArray bytes = fx.ssf;
    EXPECT_FALSE(corrupt(bytes, f, CorruptSpec{Corruption::UnitLength, 0, 0, f.unitOffsets.size()}));
    // The fixture writes no event record, so there is no size field to change.
    EXPECT_FALSE(corrupt(bytes, f, CorruptSpec{Corruption::RecordSize, 9, TagEvent}));
    QByteArray tiny("abc");
    EXPECT_FALSE(corrupt(tiny, f, CorruptSpec{Corruption::TtxCount, 1}));
    // Both refusals above must have left the array as it was, not half changed.
    EXPECT_EQ(bytes, fx.ssf);
    CorruptSpec s;
    for (const char *text : {"", "truncate", "truncate:x", "record-size:nosuch:1", "unit-length:1", "melt:3"})
        EXPECT_FALSE(parseCorruption(text, s)) << text;
}

// Runs of random or zero bytes change exactly their span, the same bytes
// every time, from a unit or from a file offset; runs past the end are refused.
TEST(Corruption, RunsChangeExactlyTheirSpan)
{
    Fixture fx;
    const FileInfo &f = fx.m.files[0];
    struct Case {
        const char *text;
        qint64 from;
        int length;
        bool zero;
    };
    // A plain first number names a unit and the run starts at that unit's offset; with @ it is a
    // byte offset in the file. The last number is the run's length.
    const Case cases[] = {
        {"garbage:2:300", f.unitOffsets[2], 300, false},
        {"zero-run:1:120", f.unitOffsets[1], 120, true},
        {"garbage:@500:64", 500, 64, false},
        {"zero-run:@450:10", 450, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CorruptSpec spec;
        ASSERT_TRUE(parseCorruption(c.text, spec));
        // Two separate copies get the same corruption, which shows that the noise depends on the
        // input alone and a damaged file can be made again.
        QByteArray once = fx.ssf, twice = fx.ssf;
        ASSERT_TRUE(corrupt(once, f, spec));
        ASSERT_TRUE(corrupt(twice, f, spec));
        EXPECT_EQ(once, twice);
        ASSERT_EQ(once.size(), fx.ssf.size());
        EXPECT_EQ(once.left(int(c.from)), fx.ssf.left(int(c.from)));
        EXPECT_EQ(once.mid(int(c.from) + c.length), fx.ssf.mid(int(c.from) + c.length));
        const QByteArray run = once.mid(int(c.from), c.length);
        if (c.zero) {
            EXPECT_EQ(run, QByteArray(c.length, '\0'));
        } else {
            // Random bytes: most differ from what was there.
            EXPECT_GT(diff(run, fx.ssf.mid(int(c.from), c.length)).size(), c.length * 9 / 10);
        }
    }
    CorruptSpec past;
    // Starting at the last byte with length 2 goes one byte past the end, the smallest overrun
    // there is.
    ASSERT_TRUE(parseCorruption(QStringLiteral("garbage:@%1:2").arg(fx.ssf.size() - 1), past));
    QByteArray bytes = fx.ssf;
    EXPECT_FALSE(corrupt(bytes, f, past));
    EXPECT_EQ(bytes, fx.ssf);
    CorruptSpec s;
    for (const char *text : {"garbage:1", "zero-run:@x:4", "garbage:@4"})
        EXPECT_FALSE(parseCorruption(text, s)) << text;
}

// Noise over audio units covers each named audio unit whole and no byte of
// the units between them; the last audio units are counted from the end.
TEST(Corruption, AudioNoiseCoversWholeAudioUnitsOnly)
{
    Fixture fx(kCurrentVersion, AudioCodec::ALaw);
    const FileInfo &f = fx.m.files[0];
    ASSERT_GE(f.audioUnitOffsets.size(), 4);
    // A unit ends where the next unit of either kind begins, so the offset is looked up among all
    // units, not just the audio ones; the last unit runs to the end of the file. The offset passed
    // in must be in that list.
    const auto unitEnd = [&](qint64 at) {
        const int i = f.unitOffsets.indexOf(at);
        return i + 1 < f.unitOffsets.size() ? f.unitOffsets[i + 1] : f.size;
    };
    const int n = f.audioUnitOffsets.size();
    struct Case {
        const char *text;
        int first, count;
    };
    // A negative first number counts from the end, so -1 with n audio units means number n - 1.
    const Case cases[] = {{"audio-garbage:1:2", 1, 2}, {"audio-garbage:-1:1", n - 1, 1}, {"audio-garbage:0:1", 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CorruptSpec spec;
        ASSERT_TRUE(parseCorruption(c.text, spec));
        QByteArray bytes = fx.ssf;
        ASSERT_TRUE(corrupt(bytes, f, spec));
        ASSERT_EQ(bytes.size(), fx.ssf.size());
        // Marks each byte of the chosen audio units. Unmarked bytes must be identical, which
        // protects the video units lying between two audio units.
        QVector<bool> hit(bytes.size(), false);
        for (int k = c.first; k < c.first + c.count; ++k)
            for (qint64 i = f.audioUnitOffsets[k]; i < unitEnd(f.audioUnitOffsets[k]); ++i)
                hit[int(i)] = true;
        int changed = 0, covered = 0;
        for (int i = 0; i < bytes.size(); ++i) {
            if (!hit[i]) {
                EXPECT_EQ(bytes[i], fx.ssf[i]) << "byte " << i;
            }
            covered += hit[i];
            changed += hit[i] && bytes[i] != fx.ssf[i];
        }
        // As with other noise, some bytes may match by chance, so just over nine tenths of the
        // covered bytes have to differ.
        EXPECT_GT(changed, covered * 9 / 10);
    }
    CorruptSpec s;
    // Two units from the last one on would need one that does not exist. The whole request is
    // refused, and the unit that does exist stays untouched.
    ASSERT_TRUE(parseCorruption(QStringLiteral("audio-garbage:%1:2").arg(n - 1), s));
    QByteArray bytes = fx.ssf;
    EXPECT_FALSE(corrupt(bytes, f, s));
    EXPECT_EQ(bytes, fx.ssf);
}

} // namespace corruption_test
