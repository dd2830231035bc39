// Time tables (.ttx) read and written, index files (.idx) read, and the
// loaders that find them beside a recording.

#include "RecordingFixtures.h"
#include "TestSupport.h"
#include "TimeTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace time_table_test {

using namespace fixtures;
using VORNE_STRUCTURE::ORVA_TTXFILE;
using VORNE_STRUCTURE::TtxParseError;
using VORNE_STRUCTURE::VORNE_IDXFILE;

namespace {

// Input for ttxBytes. The defaults make a valid version 1 table of 1531 bytes: 1507 up to and
// including the count, then three entries of 8 bytes. A test changes just the field it is about.
struct TtxFields {
    bool version1 = true;
    int32_t date = 20240506;
    uint8_t channel = 5;
    QByteArray name = "Lobby";
    uint8_t flag = 1;
    QByteArray password = QByteArray(32, 'w');
    uint8_t gop = 25, ups = 30;
    // Pairs of recording offset and time of day, the time packed as HHMMSS: 120002 is 12:00:02.
    QList<QPair<int32_t, int32_t>> entries = {{1000, 120000}, {52000, 120002}, {99000, 120004}};
    // Added to the real number of entries when the count is written, so that a table can claim
    // more or fewer entries than it holds.
    int countDelta = 0;
    // Minutes the map marks, with their recording type.
    QList<QPair<int, uint8_t>> minutes = {{12 * 60, 1}, {1439, 3}};
};

// Serialises the fields in file order, without checking them, so that damaged tables can be built
// too. Version 0 differs in lacking the leading 1 and the 18 bytes between map and count.
QByteArray ttxBytes(const TtxFields &t)
{
    Bytes b;
    if (t.version1)
        b.u8(1);
    b.i32(t.date).u8(t.channel).text(t.name).u8(t.flag).raw(t.password);
    // One byte for each minute of the day. A minute in t.minutes has to stay below 1440, or the
    // fields after the map would no longer be where a reader expects them.
    QByteArray map(1440, '\0');
    for (const auto &m : t.minutes)
        map[m.first] = char(m.second);
    b.raw(map);
    if (t.version1)
        b.u8(t.gop).u8(t.ups).i32(11).i32(22).i32(33).i32(44);
    // The sum is converted to unsigned, so a delta that takes it below zero wraps: 3 entries with
    // delta -4 give 0xFFFFFFFF.
    b.u32(uint32_t(t.entries.size() + t.countDelta));
    for (const auto &e : t.entries)
        b.i32(e.first).i32(e.second);
    return b.bytes();
}

// Builds an index file of 294 header bytes plus 16 per entry. Year and month are stored as in
// struct tm, years since 1900 and months from 0, so the defaults mean May 2024. The start time is
// 23:59:50 on the 6th, ten seconds before midnight.
QByteArray idxBytes(int count, int year = 124, int month = 4)
{
    Bytes b;
    b.i32(-1).i32(-2).u16(count).i32(50).i32(59).i32(23).i32(6).i32(month).i32(year).i32(1).i32(126).i32(0)
        .i32(7).i32(8);
    for (int i = 0; i < 240; ++i)
        b.u8(i);
    // Entry i lies at offset 400 + i * 1000 and i * 5 seconds after the start, so entry 2 falls
    // exactly on midnight.
    for (int i = 0; i < count; ++i)
        b.i32(400 + i * 1000).i32(i * 5000).i32(-3).i32(-4);
    return b.bytes();
}

// Parses the first size bytes from a heap copy of exactly that length. A read past the cut then
// leaves the allocation, where a memory checker can see it, instead of landing on the rest of the
// longer array.
int ttxExact(ORVA_TTXFILE &t, const QByteArray &bytes, int size)
{
    std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + size);
    return t.parse(copy.data(), copy.size());
}

// True when the whole array was accepted. The file is flushed and closed as f goes out of scope,
// so callers can read it back at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives an empty array, the same as an empty file, so compare the
// result with text that isn't empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TimeTable, ReadsVersionOne)
{
    const TtxFields t;
    const QByteArray bytes = ttxBytes(t);
    ORVA_TTXFILE r;
    // A successful parse returns the number of bytes used, so equality with the size also proves
    // that no field was skipped or read twice.
    ASSERT_EQ(r.parse(bytes), bytes.size());
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.date, 20240506);
    EXPECT_EQ(r.channel, 5);
    EXPECT_EQ(r.nameBytes(), QByteArray("Lobby"));
    EXPECT_EQ(r.protectionFlag, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.passwordField), 32), t.password);
    EXPECT_EQ(r.minuteMap[720], 1);
    EXPECT_EQ(r.minuteMap[1439], 3);
    EXPECT_EQ(r.minuteMap[0], 0);
    EXPECT_EQ(r.gop, 25);
    EXPECT_EQ(r.unitsPerSecond, 30);
    EXPECT_EQ(r.reserved[3], 44);
    ASSERT_EQ(r.count, 3u);
    EXPECT_EQ(r.offsets, (QVector<int32_t>{1000, 52000, 99000}));
    EXPECT_EQ(r.times, (QVector<int32_t>{120000, 120002, 120004}));
}

TEST(TimeTable, ReadsVersionZeroAndTakesALeadingOneAsVersionOne)
{
    TtxFields t;
    t.version1 = false;
    const QByteArray bytes = ttxBytes(t);
    ORVA_TTXFILE r;
    ASSERT_EQ(r.parse(bytes), bytes.size());
    EXPECT_EQ(r.version, 0);
    EXPECT_EQ(r.date, 20240506);
    // Version 0 has no such field in the file, so the member stays 0 although the fixture asked
    // for 25.
    EXPECT_EQ(r.gop, 0);
    EXPECT_EQ(r.offsets, (QVector<int32_t>{1000, 52000, 99000}));

    // A version 0 table whose date begins with the byte 1 reads as version 1.
    // Read as version 0 it would use exactly all of its bytes.
    t.date = (20240506 & ~0xFF) | 1;
    // Integers are little-endian, so the date's low byte comes first in the file. 20240506 ends in
    // 0x7A; with that byte set to 1 the date is 20240385, and its first byte passes for the
    // version.
    const QByteArray leadingOne = ttxBytes(t);
    ASSERT_EQ(uint8_t(leadingOne[0]), 1);
    ORVA_TTXFILE shifted;
    EXPECT_NE(shifted.parse(leadingOne), leadingOne.size());
    EXPECT_NE(shifted.date, t.date);
}

TEST(TimeTable, CountLimitsAndShortFiles)
{
    // 86400 entries, as many as a day has seconds, is the largest count accepted. Times here are
    // plain counters, and 60 is no valid HHMMSS value: parse takes entries without checking their
    // times.
    TtxFields t;
    t.entries.clear();
    for (int i = 0; i < 86400; ++i)
        t.entries.append({i * 10, i});
    ORVA_TTXFILE r;
    const QByteArray most = ttxBytes(t);
    EXPECT_EQ(r.parse(most), most.size());
    EXPECT_EQ(r.count, 86400u);

    t.entries.append({1, 1});
    EXPECT_EQ(r.parse(ttxBytes(t)), -1);

    // A table without entries is valid to parse, although the writer and the loader beside a
    // recording both refuse one.
    TtxFields none;
    none.entries.clear();
    const QByteArray empty = ttxBytes(none);
    EXPECT_EQ(r.parse(empty), empty.size());
    EXPECT_EQ(r.count, 0u);

    TtxFields claimsMore;
    claimsMore.countDelta = 1;
    EXPECT_EQ(r.parse(ttxBytes(claimsMore)), -1);
    // Eight bytes per entry times this count overflows 32 bits, and as a signed value it would
    // come out as -8. A size check has to survive that.
    TtxFields hugeCount;
    hugeCount.countDelta = -4; // 0xFFFFFFFF entries
    EXPECT_EQ(r.parse(ttxBytes(hugeCount)), -1);

    // Cuts the table at every length short of the full one. Zero bytes are the same input for both
    // versions, so that length is tried once, with version 1.
    for (bool v1 : {true, false}) {
        TtxFields small;
        small.version1 = v1;
        const QByteArray bytes = ttxBytes(small);
        for (int n = v1 ? 0 : 1; n < bytes.size(); ++n) {
            ORVA_TTXFILE cut;
            ASSERT_EQ(ttxExact(cut, bytes, n), -1) << "version " << v1 << " cut at " << n;
        }
    }
}

TEST(TimeTable, ParseTellsWhyATableIsRefused)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        TtxParseError error;
    };
    // The count says 5 while 3 entries follow.
    TtxFields claimsMore;
    claimsMore.countDelta = 2;
    // Claims 86403 entries but holds 3, so it breaks both rules. The expected CountTooLarge means
    // the limit is tested before the missing entries.
    TtxFields tooMany;
    tooMany.countDelta = 86400;
    // Of these 1531 bytes the count occupies 1503 to 1506. A cut at 1500 therefore loses the count
    // itself, while a cut at 1530 loses just the end of the last entry.
    const QByteArray good = ttxBytes(TtxFields());
    const QVector<Case> cases = {
        {"empty", QByteArray(), TtxParseError::CutShort},
        {"cut before the count", good.left(1500), TtxParseError::CutShort},
        {"cut inside the entries", good.left(good.size() - 1), TtxParseError::EntriesMissing},
        {"counts more than it holds", ttxBytes(claimsMore), TtxParseError::EntriesMissing},
        {"counts more than a table may hold", ttxBytes(tooMany), TtxParseError::CountTooLarge},
        {"good", good, TtxParseError::None},
    };
    for (const Case &c : cases) {
        ORVA_TTXFILE r;
        TtxParseError error = TtxParseError::None;
        // The return value and the error have to agree: negative exactly when a reason is given.
        EXPECT_EQ(r.parse(c.bytes, &error) < 0, c.error != TtxParseError::None) << c.name;
        EXPECT_EQ(int(error), int(c.error)) << c.name;
    }
}

TEST(TimeTable, EntriesOutsideTheRecordingAreNotInItsSpan)
{
    TtxFields t;
    // Marked minutes: 12:00 and 23:59.
    t.entries = {{100, 120000}, {200, 126000}, {300, 130000}, {400, 235959}, {500, -1}, {600, 120059}};
    ORVA_TTXFILE r;
    ASSERT_GT(r.parse(ttxBytes(t)), 0);
    // Entry 1 has minute 60 and entry 4 is negative, so neither is a time of day. Entry 2 is a
    // valid 13:00:00, but its minute isn't marked in the map.
    EXPECT_EQ(r.entriesInSpan(), (QVector<int>{0, 3, 5}));
    // 12:00:59 after 23:59:59 is the next day; the damaged ones between
    // move nothing.
    EXPECT_EQ(r.entryDayOffsets(), (QVector<int>{0, 0, 0, 0, 0, 1}));

    // A map without marks tells nothing: only times of day count.
    t.minutes.clear();
    ASSERT_GT(r.parse(ttxBytes(t)), 0);
    EXPECT_EQ(r.entriesInSpan(), (QVector<int>{0, 2, 3, 5}));
}

TEST(TimeTable, HeaderAloneGivesTheFieldsBeforeTheEntries)
{
    for (bool v1 : {true, false}) {
        TtxFields t;
        t.version1 = v1;
        // 255 is the longest name a one-byte length can state, which makes this the largest
        // header: 1757 bytes in version 1 and 1738 in version 0.
        t.name = QByteArray(255, 'n');
        const QByteArray bytes = ttxBytes(t);
        // Everything but the three entries of 8 bytes.
        const int head = bytes.size() - 3 * 8;
        ASSERT_LE(size_t(head), recformat::TTX_MAX_HEADER_SIZE);
        // The head alone is enough, entries or not.
        for (int n : {head, bytes.size()}) {
            ORVA_TTXFILE r;
            std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + n);
            ASSERT_EQ(r.parseHeader(copy.data(), copy.size()), head) << "version " << v1 << " size " << n;
            EXPECT_EQ(r.date, 20240506);
            EXPECT_EQ(r.channel, 5);
            EXPECT_EQ(r.count, 3u);
            EXPECT_EQ(r.minuteMap[12 * 60], 1);
            EXPECT_EQ(r.minuteMap[1439], 3);
            // The count is known after the header, but the entry lists stay empty even when the
            // buffer holds the entries.
            EXPECT_TRUE(r.times.isEmpty());
        }
        for (int n = v1 ? 0 : 1; n < head; ++n) {
            ORVA_TTXFILE cut;
            std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + n);
            ASSERT_EQ(cut.parseHeader(copy.data(), copy.size()), -1) << "version " << v1 << " cut at " << n;
        }
    }
    // The limit on the count applies to the header alone too, so a caller can't be given a count
    // that parse would refuse.
    TtxFields tooMany;
    tooMany.countDelta = 86400;
    ORVA_TTXFILE r;
    EXPECT_EQ(r.parseHeader(ttxBytes(tooMany)), -1);
}

TEST(TimeTable, LongNamesAreCutOnACharacterBoundary)
{
    TtxFields t;
    // The character takes 3 bytes in UTF-8 and a name keeps at most 128. 42 characters make 126
    // bytes; a 43rd would need 129. All 180 bytes must still be stepped over, or the fields after
    // the name would be misread.
    t.name = QString(60, QChar(0xD55C)).toUtf8(); // 180 bytes
    ORVA_TTXFILE r;
    const QByteArray bytes = ttxBytes(t);
    ASSERT_EQ(r.parse(bytes), bytes.size());
    EXPECT_EQ(r.nameLength, 126);
    EXPECT_EQ(QString::fromUtf8(r.nameBytes()), QString(42, QChar(0xD55C)));
    EXPECT_EQ(r.count, 3u);

    // With one byte per character the limit is reached exactly.
    r.setName(QByteArray(300, 'a'));
    EXPECT_EQ(r.nameLength, 128);
}

TEST(TimeTable, EntriesPastMidnightFallOnTheNextDay)
{
    TtxFields t;
    // The day advances where the time of day falls, here from 23:59:59 to 00:00:05. The repeated
    // 00:01:00 is no step back, and 23:59:00 after it is later on that same second day.
    t.entries = {{100, 235950}, {200, 235959}, {300, 5}, {400, 100}, {500, 100}, {600, 235900}};
    t.minutes = {{0, 1}, {1, 1}, {1439, 1}};
    ORVA_TTXFILE r;
    ASSERT_GT(r.parse(ttxBytes(t)), 0);
    EXPECT_EQ(r.entryDayOffsets(), (QVector<int>{0, 0, 1, 1, 1, 1}));
    const QVector<QDateTime> when = r.entryDateTimes();
    ASSERT_EQ(when.size(), 6);
    EXPECT_EQ(when[1], QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59)));
    EXPECT_EQ(when[2], QDateTime(QDate(2024, 5, 7), QTime(0, 0, 5)));
    for (int i = 1; i < when.size(); ++i)
        EXPECT_LE(when[i - 1], when[i]) << i;

    // February 30 doesn't exist. Without a valid date there is nothing to add the day offsets to,
    // so the list is empty.
    r.date = 20240230;
    EXPECT_TRUE(r.entryDateTimes().isEmpty());
}

TEST(TimeTable, WritesVersionOneThroughATemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ORVA_TTXFILE r;
    r.date = 20240506;
    r.channel = 63;
    r.setName(QString(60, QChar(0xD55C)).toUtf8());
    r.protectionFlag = 1;
    std::memset(r.passwordField, 0xAB, 32);
    r.minuteMap[5] = 1;
    r.gop = 25;
    r.unitsPerSecond = 30;
    r.offsets = {40, 5000, 90000};
    r.times = {235959, 1, 2};
    // The count is a member of its own and isn't derived from the lists; the writer refuses a
    // table where they disagree.
    r.count = 3;
    const QString path = dir.filePath(QStringLiteral("rec.ttx"));
    // An older file stands at the target, so the write has to replace it. The listing below
    // includes hidden files to show that no temporary file stays behind.
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_TRUE(recformat::writeTimeTable(path, r));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.ttx")});

    // Python reads the written layout.
    const auto py = testsupport::runPython(QStringLiteral(R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[0] == 1
date, ch, n = struct.unpack_from('<iBB', d, 1)
name = d[7:7 + n].decode('utf-8')
p = 7 + n
flag = d[p]; pw = d[p + 1:p + 33]; m = d[p + 33:p + 33 + 1440]
gop, ups = d[p + 1473], d[p + 1474]
count, = struct.unpack_from('<I', d, p + 1475 + 16)
entries = [struct.unpack_from('<ii', d, p + 1479 + 16 + 8 * i) for i in range(count)]
assert len(d) == p + 1479 + 16 + 8 * count
print(date, ch, len(name), flag, pw.hex()[:4], m.index(1), gop, ups, count, entries)
)"), {path});
    // The name was set from 60 characters but is read back as 42, because setName cuts it just as
    // parse does.
    ASSERT_EQ(py.exitCode, 0) << py.standardError.constData();
    EXPECT_EQ(py.standardOutput.trimmed(),
              QByteArray("20240506 63 42 1 abab 5 25 30 3 [(40, 235959), (5000, 1), (90000, 2)]"));

    ORVA_TTXFILE back;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // readTimeTable works on a file the caller has already opened.
    ASSERT_TRUE(recformat::readTimeTable(f, back));
    EXPECT_EQ(back.nameBytes(), r.nameBytes());
    EXPECT_EQ(back.offsets, r.offsets);
    EXPECT_EQ(back.times, r.times);
    EXPECT_EQ(std::memcmp(back.passwordField, r.passwordField, 32), 0);
}

TEST(TimeTable, WriteRefusalsLeaveTheTargetAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.ttx"));
    ASSERT_TRUE(writeFile(path, "keep"));

    ORVA_TTXFILE noEntries;
    EXPECT_FALSE(recformat::writeTimeTable(path, noEntries));
    // The count agrees with the offsets but not with the times, so comparing it with one list
    // would not be enough.
    ORVA_TTXFILE mismatched;
    mismatched.offsets = {1, 2};
    mismatched.times = {1};
    mismatched.count = 2;
    EXPECT_FALSE(recformat::writeTimeTable(path, mismatched));
    ORVA_TTXFILE wrongCount;
    wrongCount.offsets = {1};
    wrongCount.times = {1};
    wrongCount.count = 5;
    EXPECT_FALSE(recformat::writeTimeTable(path, wrongCount));
    EXPECT_EQ(readFile(path), QByteArray("keep"));

    // A table that can be written, so the missing folder is the one reason left for the refusal.
    ORVA_TTXFILE ok;
    ok.offsets = {1};
    ok.times = {1};
    ok.count = 1;
    EXPECT_FALSE(recformat::writeTimeTable(dir.filePath(QStringLiteral("missing/rec.ttx")), ok));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.ttx")});
}

TEST(IndexFile, ReadsHeaderAndEntries)
{
    const QByteArray bytes = idxBytes(3);
    VORNE_IDXFILE r;
    // The header is 8 reserved bytes, a 2-byte count, nine start time fields of 4 bytes, 8 more
    // reserved bytes and 240 block bytes, 294 in all. Three entries add 48.
    ASSERT_EQ(r.parse(bytes), 294 + 48);
    EXPECT_EQ(r.reserved0, -1);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.second, 50);
    EXPECT_EQ(r.minute, 59);
    EXPECT_EQ(r.hour, 23);
    EXPECT_EQ(r.dayOfMonth, 6);
    EXPECT_EQ(r.month, 4);
    // The stored 124 has 1900 added on reading, whereas the month stays counted from 0, as the 4
    // for May above shows.
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.reserved50, 8);
    EXPECT_EQ(r.blocks[239], 239);
    ASSERT_EQ(r.entries.size(), 3);
    EXPECT_EQ(r.entries[2].offset, 2400);
    EXPECT_EQ(r.entries[2].milliseconds, 10000);
    EXPECT_EQ(r.entries[2].reserved1, -4);

    recformat::ClockTime t;
    // 23:59:50 plus 10000 milliseconds is midnight, so the date has to move to the 7th with the
    // time. Index 3 is one past the last entry and is refused.
    ASSERT_TRUE(r.entryClockTime(2, t));
    EXPECT_EQ(t.date, 20240507);
    EXPECT_EQ(t.time, 0);
    EXPECT_FALSE(r.entryClockTime(3, t));

    // Months run from 0 to 11. The file still parses with a 12; the bad value shows when a clock
    // time is asked for.
    VORNE_IDXFILE badMonth;
    ASSERT_GT(badMonth.parse(idxBytes(1, 124, 12)), 0);
    EXPECT_FALSE(badMonth.entryClockTime(0, t));
}

TEST(IndexFile, EmptyAndShortFiles)
{
    VORNE_IDXFILE r;
    EXPECT_EQ(r.parse(idxBytes(0)), 294);
    EXPECT_TRUE(r.entries.isEmpty());

    const QByteArray bytes = idxBytes(2);
    for (int n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> copy(bytes.constData(), bytes.constData() + n);
        VORNE_IDXFILE cut;
        ASSERT_EQ(cut.parse(copy.data(), copy.size()), -1) << "cut at " << n;
    }
    // More bytes than the count needs: the rest is not read.
    EXPECT_EQ(r.parse(bytes + "trailing"), 294 + 32);
}

TEST(IndexFile, EntriesOutOfOrderOrOutsideTheDataAreDropped)
{
    struct Case {
        const char *name;
        QList<QPair<int32_t, int32_t>> entries;  // offset, milliseconds
        QVector<int> kept;
    };
    // The kept entries rise strictly in both offset and time, and a dropped one doesn't end the
    // list: after 2400 the offset 1400 is left out, but 2900 is kept.
    const QVector<Case> cases = {
        {"in order", {{400, 0}, {1400, 40}, {2400, 1000}}, {0, 1, 2}},
        {"an offset repeats", {{400, 0}, {400, 5000}, {1400, 6000}}, {0, 2}},
        {"an offset goes back", {{400, 0}, {2400, 5000}, {1400, 6000}, {2900, 7000}}, {0, 1, 3}},
        {"a time repeats", {{400, 0}, {1400, 0}, {2400, 5000}}, {0, 2}},
        {"a time goes back", {{400, 1000}, {1400, 500}, {2400, 2000}}, {0, 2}},
        {"before the start time", {{400, -5}, {1400, 0}}, {1}},
        {"outside the data", {{100, 0}, {400, 10}, {2999, 20}, {3000, 30}}, {1, 2}},
    };
    for (const Case &c : cases) {
        QByteArray bytes = idxBytes(0);
        // Offset 8 is the low byte of the 16-bit count. The high byte is already 0, which suffices
        // for lists this short.
        bytes[8] = char(c.entries.size());
        for (const auto &e : c.entries)
            bytes += Bytes().i32(e.first).i32(e.second).i32(0).i32(0).bytes();
        VORNE_IDXFILE r;
        ASSERT_GT(r.parse(bytes), 0) << c.name;
        // The data runs from 300 up to but not including 3000: in the last case 2999 is kept and
        // 3000 is dropped.
        EXPECT_EQ(r.orderedEntries(300, 3000), c.kept) << c.name;
    }
}

TEST(SideFileLoaders, FindTablesBesideTheRecording)
{
    QTemporaryDir dir;
    // The folder carries a recording's extension, so a replacement made in the wrong part of the
    // path would miss the tables inside it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("day.ssf")));
    const QString folder = dir.filePath(QStringLiteral("day.ssf"));
    ASSERT_TRUE(writeFile(folder + "/A.ttx", ttxBytes(TtxFields())));
    ASSERT_TRUE(writeFile(folder + "/b.TTX", ttxBytes(TtxFields())));
    TtxFields none;
    none.entries.clear();
    ASSERT_TRUE(writeFile(folder + "/empty.ttx", ttxBytes(none)));
    ASSERT_TRUE(writeFile(folder + "/bad.ttx", ttxBytes(TtxFields()).left(100)));
    ASSERT_TRUE(writeFile(folder + "/A.idx", idxBytes(2)));
    ASSERT_TRUE(writeFile(folder + "/zero.idx", idxBytes(0)));

    ORVA_TTXFILE t;
    // The names differ in letter case from the files on disk, in the extension here and in the
    // base name for B.ssf and a.ssf, and must be found all the same.
    EXPECT_TRUE(recformat::loadTimeTableFor(folder + "/A.SSF", t));
    EXPECT_EQ(t.count, 3u);
    EXPECT_TRUE(recformat::loadTimeTableFor(folder + "/B.ssf", t));
    // This table parses, but without entries the loader reports it as not found. The index loader
    // treats zero.idx the same way.
    EXPECT_FALSE(recformat::loadTimeTableFor(folder + "/empty.ssf", t));
    EXPECT_FALSE(recformat::loadTimeTableFor(folder + "/bad.ssf", t));
    EXPECT_FALSE(recformat::loadTimeTableFor(folder + "/missing.ssf", t));
    // Only the name's extension is replaced, never the folder's.
    EXPECT_FALSE(recformat::loadTimeTableFor(folder, t));

    VORNE_IDXFILE i;
    EXPECT_TRUE(recformat::loadIndexFileFor(folder + "/a.ssf", i));
    EXPECT_EQ(i.count, 2);
    EXPECT_FALSE(recformat::loadIndexFileFor(folder + "/zero.ssf", i));

    // The file exists and holds a good table; the read fails because nobody opened it.
    QFile unopened(folder + "/A.ttx");
    EXPECT_FALSE(recformat::readTimeTable(unopened, t));
}

} // namespace time_table_test
