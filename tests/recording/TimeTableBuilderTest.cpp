// Time tables built from generated recordings, compared byte for byte with
// the table computed from the generator's record of the units it wrote.

#include "BackupFileStatusPack.h"
#include "BackupFileStatus_Vorne.h"
#include "BuilderFixture.h"
#include "TableCheck.h"
#include "TimeTableBuild.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <QSignalSpy>

namespace time_table_builder_test {

using namespace buildertest;

namespace {

// Input of one run of ScanTableTest, which writes a recording, lets the builder scan it and
// compares the table with one computed from the manifest. A further layout or codec is covered by
// adding a case to the instantiation below; the test body stays as it is.
struct ScanCase {
    const char *name;
    // Called on a spec that smallSpec() has already filled. withFps returns a whole new spec, so a
    // setup that uses it has to assign it first: later it would put fields set before it back to
    // smallSpec's values.
    std::function<void(recgen::FileSpec &)> setup;
    // The name bytes the table must hold, which need not be the bytes in the recording's header:
    // the legacy name case writes c1 a4 b9 ae there and expects the six UTF-8 bytes of kGateUtf8.
    QByteArray expectedName;
};

// Takes smallSpec() and replaces frame rate, key frame distance and length. gop counts video units
// from one key frame to the next: 25 units a second with gop 10 over 3000 ms give 75 units and key
// frames at units 0, 10 and so on up to 70, eight in number.
recgen::FileSpec withFps(int fps, int gop, int durationMs)
{
    recgen::FileSpec s = smallSpec();
    s.video.fps = fps;
    s.video.gop = gop;
    s.durationMs = durationMs;
    return s;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScanCase. Without it the parameter would be printed as raw bytes, which hold pointers and can
// change from run to run.
void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class ScanTableTest : public ::testing::TestWithParam<ScanCase>
{
};

// The expected bytes come from the manifest and not from reading the recording back, so a scan
// that skips or misplaces a unit cannot agree with itself. The test also holds the build to two
// limits: the recording keeps its hash, and the folder gains the table and nothing else.
TEST_P(ScanTableTest, BuiltTableEqualsTheOneComputedFromTheUnits)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = smallSpec();
    GetParam().setup(spec);
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    QString error;
    ASSERT_TRUE(recgen::writeRecording(path, spec, m, &error)) << qPrintable(error);
    const QByteArray hash = sha256(path);

    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(path));

    Expectation e;
    e.name = GetParam().expectedName;
    const QByteArray expected = expectedScanTable(m, 0, e);
    // An empty expectation would match an empty read, so the comparison below means something only
    // once there are bytes to compare.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expected.toHex());
    EXPECT_EQ(sha256(path), hash);
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx"}));
}

// Three bytes for each of the two characters; the header of the case that expects this name stores
// them in two bytes each.
const QByteArray kGateUtf8("\xec\xa0\x95\xeb\xac\xb8"); // "정문"

// The last argument names the tests after their cases. GoogleTest accepts letters, digits and
// underscores there and refuses duplicates, so a new case needs a name of its own in that form.
INSTANTIATE_TEST_SUITE_P(
    Recordings, ScanTableTest,
    ::testing::Values(
        ScanCase{"fps25_gop25", [](recgen::FileSpec &s) { s = withFps(25, 25, 24000); }, "Cam"},
        ScanCase{"fps30_gop10_alaw",
                 [](recgen::FileSpec &s) {
                     // Units 0, 10 and 20 of each 30 are key frames, so three of them share one
                     // second: 18 key frames in six seconds.
                     s = withFps(30, 10, 6000);
                     s.audio.codec = recgen::AudioCodec::ALaw;
                 },
                 "Cam"},
        ScanCase{"fps12_gop7_dvi4_reordered_extended",
                 [](recgen::FileSpec &s) {
                     // A gop of 7 at 12 units a second puts the key frames off the whole seconds:
                     // 60 units with key frames at 0, 7 and so on up to 56, nine in number. The
                     // header records get an order of their own and the streams the numbers 3 and
                     // 5, so the scan has to find both from what the recording says.
                     s = withFps(12, 7, 5000);
                     s.audio.codec = recgen::AudioCodec::Dvi4;
                     s.recordOrder = {recgen::TagAuth, recgen::TagAudio, recgen::TagVideoEx, recgen::TagVideo,
                                      recgen::TagFile};
                     s.unitExtension = true;
                     s.unitBlock = true;
                     s.otherStreamEvery = 5;
                     s.videoStream = 3;
                     s.audioStream = 5;
                 },
                 "Cam"},
        ScanCase{"old_layout",
                 [](recgen::FileSpec &s) {
                     s = withFps(15, 15, 4000);
                     s.version = recgen::kOldVersion;
                     s.audio.codec = recgen::AudioCodec::MuLaw;
                 },
                 "Cam"},
        ScanCase{"protected_legacy_name_end_marker",
                 [](recgen::FileSpec &s) {
                     // Four seconds hold 100 units with key frames at 0 and 50. Their pictures are
                     // enciphered and the builder is given a path but no password, so it has to
                     // find and time the units without deciphering them.
                     s = withFps(25, 50, 4000);
                     s.password = "secret";
                     s.encipherKeyFrames = true;
                     s.cameraName = QByteArray("\xc1\xa4\xb9\xae");
                     s.cameraNameUtf8 = false;
                     s.endMarker = true;
                     s.channel = 17;
                 },
                 kGateUtf8},
        ScanCase{"across_midnight",
                 [](recgen::FileSpec &s) {
                     // Ten seconds lie on each side of midnight: key frames from 23:59:50 to
                     // 23:59:59, then from 00:00:00 to 00:00:09 in the next year. The time of day
                     // falls back while the recording goes on, so it cannot tell the order of
                     // units without the date.
                     s = withFps(10, 10, 20000);
                     s.startDate = QDate(2023, 12, 31);
                     s.startTime = QTime(23, 59, 50);
                 },
                 "Cam"},
        ScanCase{"all_in_one_second",
                 [](recgen::FileSpec &s) {
                     // Nine tenths of a second hold fewer than 25 units, so with a gop of 25 the
                     // first unit is the one key frame.
                     s = withFps(25, 25, 900);
                 },
                 "Cam"}),
    [](const ::testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(TimeTableBuilder, AveragesOfASteadyRecording)
{
    // 25 units a second, a key frame every 25: once more than 20 seconds are
    // measured the first, partial measurements have dropped out.
    QTemporaryDir dir;
    // 24 seconds give 600 units with key frames at 0, 25 and so on up to 575, which makes the 24
    // entries checked below. A length of 20 seconds or less would no longer test what the comment
    // above describes.
    recgen::FileSpec spec = withFps(25, 25, 24000);
    spec.audio.codec = recgen::AudioCodec::ALaw; // audio must not change them
    recgen::Manifest m;
    const QString path = dir.filePath("a.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(path));
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    // A result above zero means the bytes were read as a table. The same object takes the second
    // recording's table further down, so the assertion there also keeps the first table's values
    // from being checked twice.
    ASSERT_GT(table.parse(readFile(dir.filePath("a.ttx"))), 0);
    EXPECT_EQ(table.gop, 25);
    EXPECT_EQ(table.unitsPerSecond, 25);
    EXPECT_EQ(int(table.count), 24);

    // Units all within one second, starting with a key frame.
    recgen::FileSpec one = withFps(25, 100, 900);
    ASSERT_TRUE(recgen::writeRecording(dir.filePath("b.ssf"), one, m));
    ASSERT_TRUE(builder.buildTimeTable(dir.filePath("b.ssf")));
    ASSERT_GT(table.parse(readFile(dir.filePath("b.ttx"))), 0);
    // With at most 23 units and a gop of 100 there is one key frame and no full second, so neither
    // a key frame distance nor a rate can be measured. Both averages are then expected to be 1,
    // not 0.
    EXPECT_EQ(table.gop, 1);
    EXPECT_EQ(table.unitsPerSecond, 1);
}

// ---- damaged recordings ----

struct DamageCase {
    const char *name;
    // What recgen::corrupt does to the written bytes. In a truncateTail case the value stays 0
    // here and the test fills it in, since the place of the cut depends on the recording's size.
    recgen::CorruptSpec corruption;
    // Units before this index are indexed; -1: no table at all.
    int unitsKept;
    // Cuts off the last 100 bytes. The expectation is then bounded by the file's new size, and
    // unitsKept sets no limit.
    bool truncateTail = false;
    // This unit alone is lost: the scan goes on past it.
    int lostUnit = -1;
};

void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

class DamagedRecordingTest : public ::testing::TestWithParam<DamageCase>
{
};

// The recording is written whole, spoiled in memory and put back before the build. A case ends in
// one of two ways: with unitsKept at -1 the build fails and leaves the folder as it was, otherwise
// the table must equal the one computed from the manifest less what the damage took.
TEST_P(DamagedRecordingTest, KeepsWhatComesBeforeTheDamageOrLeavesNoTable)
{
    const DamageCase &c = GetParam();
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(25, 10, 3000);
    spec.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    QByteArray bytes = readFile(path);
    // A copy, because the parameter is const and the tail case still needs its value.
    recgen::CorruptSpec corruption = c.corruption;
    if (c.truncateTail)
        corruption.value = m.files[0].size - 100;
    QString error;
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], corruption, 1, &error)) << qPrintable(error);
    writeFile(path, bytes);
    // Taken after the damage is written: it is the damaged file that the build must leave
    // unchanged.
    const QByteArray hash = sha256(path);

    BackupFileStatus_Vorne builder;
    const bool built = builder.buildTimeTable(path);
    EXPECT_EQ(sha256(path), hash);
    if (c.unitsKept < 0 && !c.truncateTail) {
        EXPECT_FALSE(built);
        // A failed build must not leave an empty or half-written table behind either.
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf"}));
        return;
    }
    ASSERT_TRUE(built);
    Expectation e;
    e.name = "Cam";
    if (c.truncateTail)
        e.validEnd = bytes.size();
    else
        e.unitLimit = c.unitsKept;
    // The lost range covers the unit's first four bytes, where its length stands: for a unit at
    // 5000 it is 5000 to 5004. Its neighbours stay in the expectation, so a scan that stops at the
    // bad length, or jumps ahead by it, fails.
    if (c.lostUnit >= 0) {
        e.lostFrom = m.files[0].unitOffsets[c.lostUnit];
        e.lostTo = e.lostFrom + 4;
    }
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expectedScanTable(m, 0, e).toHex());
}

// What value means depends on the kind: the new length for UnitLength, the size to cut to for
// Truncate, and year, month and day digits for StartDate, where 20230230 is 30 February and 101 is
// 1 January of year 0. index picks the unit for the kinds that work on one.
recgen::CorruptSpec corruption(recgen::Corruption kind, qint64 value = 0, int index = 0)
{
    recgen::CorruptSpec s;
    s.kind = kind;
    s.value = value;
    s.index = index;
    return s;
}

// A unitsKept of 1 << 30 lies far above the number of units in three seconds, so it sets no limit
// and the lost unit alone drops out. The lengths tried are negative, zero, 5 and 4194305, which is
// one byte more than 4 MiB.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRecordingTest,
    ::testing::Values(
        DamageCase{"no_key_frame", corruption(recgen::Corruption::NoKeyFlags), -1},
        DamageCase{"invalid_date", corruption(recgen::Corruption::StartDate, 20230230), -1},
        DamageCase{"year_zero", corruption(recgen::Corruption::StartDate, 101), -1},
        DamageCase{"negative_length_mid_file", corruption(recgen::Corruption::UnitLength, -20, 37), 1 << 30, false, 37},
        DamageCase{"zero_length_mid_file", corruption(recgen::Corruption::UnitLength, 0, 41), 1 << 30, false, 41},
        DamageCase{"tiny_length_mid_file", corruption(recgen::Corruption::UnitLength, 5, 30), 1 << 30, false, 30},
        DamageCase{"oversized_length_mid_file", corruption(recgen::Corruption::UnitLength, 4194305, 52), 1 << 30,
                   false, 52},
        DamageCase{"negative_length_first_unit", corruption(recgen::Corruption::UnitLength, -1, 0), 1 << 30, false, 0},
        DamageCase{"end_marker_mid_file", corruption(recgen::Corruption::EndMarker, 0, 44), 1 << 30, false, 44},
        DamageCase{"truncated_tail", corruption(recgen::Corruption::Truncate), 0, true},
        DamageCase{"truncated_in_first_unit", corruption(recgen::Corruption::Truncate, 320), -1},
        DamageCase{"truncated_to_300_bytes", corruption(recgen::Corruption::Truncate, 300), -1},
        DamageCase{"container_size_too_large", corruption(recgen::Corruption::ContainerSize, 0x7FFFFFF0), -1}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

// Runs of random or zeroed bytes: the table holds every key frame whose
// unit head the damage left whole, before and after it.
class DamagedRunTest : public ::testing::TestWithParam<std::tuple<recgen::Corruption, int>>
{
};

TEST_P(DamagedRunTest, TableReachesPastTheDamage)
{
    const recgen::Corruption kind = std::get<0>(GetParam());
    // Also the index into the names in runName. A fourth place needs a branch in the choice of
    // c.at below, whose last branch takes whatever is not 0 or 1, and a name in that array.
    const int where = std::get<1>(GetParam());
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(25, 10, 3000);
    spec.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    const recgen::FileInfo &f = m.files[0];
    QByteArray bytes = readFile(path);
    recgen::CorruptSpec c;
    c.kind = kind;
    c.value = 1500;
    // The first unit, the middle byte of the file, close to its end.
    c.at = where == 0 ? f.dataOffset : where == 1 ? f.size / 2 : f.size * 85 / 100;
    ASSERT_TRUE(recgen::corrupt(bytes, f, c));
    writeFile(path, bytes);

    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(path));
    Expectation e;
    e.name = "Cam";
    // The range handed to the expectation is the run itself: 1500 bytes from 40000 on would be
    // 40000 to 41500. Key frames whose unit heads lie outside it must still be in the table, those
    // behind the run included.
    e.lostFrom = c.at;
    e.lostTo = c.at + c.value;
    const QByteArray expected = expectedScanTable(m, 0, e);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expected.toHex());
}

// A kind other than Garbage is called ZeroRun, so a third kind needs a name of its own here:
// GoogleTest refuses two tests with the same name in one suite.
std::string runName(const ::testing::TestParamInfo<std::tuple<recgen::Corruption, int>> &info)
{
    static const char *const where[] = {"FirstUnit", "Middle", "NearEnd"};
    return std::string(std::get<0>(info.param) == recgen::Corruption::Garbage ? "RandomBytes" : "ZeroRun")
           + where[std::get<1>(info.param)];
}

// Two kinds of damage at three places, six tests in all.
INSTANTIATE_TEST_SUITE_P(Runs, DamagedRunTest,
                         ::testing::Combine(::testing::Values(recgen::Corruption::Garbage, recgen::Corruption::ZeroRun),
                                            ::testing::Values(0, 1, 2)),
                         runName);

// A recording written into a larger space: its end marker is followed by
// zeros, or by the units of an older recording cut off mid-unit. Nothing
// after the marker goes on in time, so the table ends there.
TEST(TimeTableBuilder, TheEndMarkerEndsTheTableWhenNothingAfterItGoesOnInTime)
{
    // Tail 0 adds 3 MiB of zeros. Tail 1 adds the first half of this recording's own data less its
    // first 7 bytes, so it starts inside a unit and its times are ones the recording has already
    // passed. The expectation knows the manifest's units and nothing of the tail, so an entry
    // taken from behind the marker makes the test fail.
    for (int tail : {0, 1}) {
        SCOPED_TRACE(tail);
        QTemporaryDir dir;
        recgen::FileSpec spec = withFps(25, 10, 3000);
        spec.endMarker = true;
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, spec, m));
        QByteArray bytes = readFile(path);
        // Starts at the first unit, so that tail 1 appends units and not a second header.
        const QByteArray data = bytes.mid(int(m.files[0].dataOffset));
        bytes += tail == 0 ? QByteArray(3 << 20, '\0') : data.left(data.size() / 2).mid(7);
        writeFile(path, bytes);
        BackupFileStatus_Vorne builder;
        ASSERT_TRUE(builder.buildTimeTable(path));
        Expectation e;
        e.name = "Cam";
        EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expectedScanTable(m, 0, e).toHex());
    }
}

TEST(TimeTableBuilder, NoTableWhenNothingUsableAndNoFileLeftBehind)
{
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
    // A size that fits no header: nothing is read, nothing written.
    writeFile(dir.filePath("tiny.ssf"), QByteArray(304, '\x01'));
    BackupFileStatus_Vorne builder;
    EXPECT_FALSE(builder.buildTimeTable(dir.filePath("tiny.ssf")));
    EXPECT_FALSE(builder.buildTimeTable(dir.filePath("missing.ssf")));

    // Read-only media: no table, the recording untouched.
    builder.setWritableCheck([](const QString &) { return false; });
    EXPECT_FALSE(builder.buildTimeTable(path));
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "tiny.ssf"}));
}

TEST(TimeTableBuilder, AnExistingTableIsNeverRebuilt)
{
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    const recgen::FileSpec spec = smallSpec();
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    // A usable table in another version than the builder writes, found by
    // a case-insensitive match too.
    recgen::TtxOptions v0;
    v0.version = 0;
    const QByteArray table = recgen::timeTableBytes(m.files[0], spec, v0);
    writeFile(dir.filePath("REC.TTX"), table);
    BackupFileStatus_Vorne builder;
    // True says that the recording has a usable table, not that one was written. The version 0
    // bytes differ from what the builder writes, so a rebuild would show in the comparison below.
    EXPECT_TRUE(builder.buildTimeTable(path));
    EXPECT_EQ(readFile(dir.filePath("REC.TTX")), table);
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"REC.TTX", "rec.ssf"}));
}

TEST(TimeTableBuilder, ADamagedTableIsRebuiltAndKeptBesideTheNewOne)
{
    for (const TableDamage &damage : tableDamages()) {
        SCOPED_TRACE(damage.name);
        QTemporaryDir dir;
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
        const QByteArray damaged = damage.apply(recgen::timeTableBytes(m.files[0], smallSpec()));
        writeFile(dir.filePath("rec.ttx"), damaged);
        // The damage has to be noticed for its own reason first. A table refused for some other
        // fault would be rebuilt just the same and hide that the check missed this one.
        EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")), QString::fromUtf8(damage.reason));
        const QByteArray hash = sha256(path);

        BackupFileStatus_Vorne builder;
        EXPECT_TRUE(builder.buildTimeTable(path));
        Expectation e;
        e.name = "Cam";
        EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expectedScanTable(m, 0, e).toHex());
        // The old table's bytes are kept whole under the table's name with .bad added, and the
        // folder list below shows that one such copy is made.
        EXPECT_EQ(readFile(dir.filePath("rec.ttx.bad")), damaged);
        EXPECT_EQ(sha256(path), hash);
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx", "rec.ttx.bad"}));
    }
}

// A table cut short is told by where the recording's last units lie, also
// where they are so large that a few of them fill more than the file's last
// 64 KiB, and in a recording of a few units only.
TEST(TimeTableBuilder, ATableCutShortIsNotBelievedWhateverTheSizeOfTheLastUnits)
{
    struct Case {
        const char *name;
        int fps, gop, durationMs;
        int padLast;  // the last this many units get this many bytes more (Annex B trailing zeros)
        int pad;
        int firstUnitLength;
    };
    // Both cases move the start of the third unit from the end out of the last 65536 bytes: the
    // first by padding, 3 x 30000 = 90000 bytes, the second by a first unit of 100000 bytes in a
    // recording that has just three.
    const Case cases[] = {
        {"large last units", 5, 5, 8000, 3, 30000, 0},
        {"three units, the first large", 1, 1, 3000, 0, 0, 100000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        recgen::FileSpec spec = withFps(c.fps, c.gop, c.durationMs);
        spec.firstUnitLength = c.firstUnitLength;
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        QString error;
        ASSERT_TRUE(recgen::writeRecording(path, spec, m, &error)) << qPrintable(error);
        const int n = m.units.size();
        ASSERT_GE(n, 3);
        if (c.padLast > 0) {
            // Padding the last units leaves every key frame's offset as it is.
            const QByteArray bytes = readFile(path);
            // The file is put together again from three parts: what precedes the first padded unit
            // as it was, the units made longer, and whatever follows the last unit.
            QByteArray out = bytes.left(int(m.units[n - c.padLast].offset));
            for (int i = n - c.padLast; i < n; ++i) {
                // With 40 units and a gop of 5 the last key frame is unit 35, and units 37 to 39
                // are padded. A key frame among them could move, and the time table written below
                // from the manifest would then point beside it.
                ASSERT_FALSE(m.units[i].key);
                QByteArray unit = bytes.mid(int(m.units[i].offset), m.units[i].length) + QByteArray(c.pad, '\0');
                // The length at a unit's head counts the whole unit, these four bytes included,
                // lowest byte first. A unit of 1000 bytes grows to 31000, which is 0x7918 and is
                // stored as 18 79 00 00. With the old length the padding would stand where the
                // next unit's head is looked for.
                const quint32 length = quint32(unit.size());
                for (int b = 0; b < 4; ++b)
                    unit[b] = char((length >> (8 * b)) & 0xFF);
                out += unit;
            }
            out += bytes.mid(int(m.units[n - 1].offset) + m.units[n - 1].length);
            writeFile(path, out);
        }
        // The manifest still holds the offsets from before the padding. The one used below stays
        // right, because the padding starts with that very unit in the first case and the second
        // case has none; the units after it have moved.
        const qint64 size = QFileInfo(path).size();
        ASSERT_GT(size - m.units[n - 3].offset, 64 * 1024) << "the last three units fit the last 64 KiB";

        writeFile(dir.filePath("rec.ttx"), recgen::timeTableBytes(m.files[0], spec));
        EXPECT_TRUE(recformat::timeTableProblem(dir.filePath("rec.ttx")).isEmpty());
        // A copy, so the manifest keeps its full list. A third of the entries is kept: 2 of 8 in
        // the first case and 1 of 3 in the second.
        recgen::FileInfo cut = m.files[0];
        cut.keyEntries.resize(cut.keyEntries.size() / 3);
        writeFile(dir.filePath("rec.ttx"), recgen::timeTableBytes(cut, spec));
        EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")).toStdString(),
                  "the time table ends before its recording");
    }
}

// Key frames further apart than the table's entries show: a table of one
// entry (one key frame in three seconds) or of entries a second apart
// before a longer last gap is the recording's whole table, and a table cut
// before a key frame the recording has is still short. Seen failing: "the
// time table ends before its recording" for the recording's own table, and
// the recording left unlisted.
TEST(TimeTableBuilder, KeyFramesFurtherApartThanTheEntriesShowAreNoShortTable)
{
    struct Case {
        const char *name;
        int fps, gop, durationMs;
    };
    // The first two recordings have a single key frame, unit 0 of 30 and unit 0 of 60. The third
    // has 90 units with key frames at 0, 40 and 80, that is at 0, 4 and 8 seconds.
    const Case cases[] = {
        {"one key frame in three seconds", 10, 30, 3000},
        {"one key frame in five seconds", 12, 60, 5000},
        {"key frames four seconds apart", 10, 40, 9000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const recgen::FileSpec spec = withFps(c.fps, c.gop, c.durationMs);
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        QString error;
        ASSERT_TRUE(recgen::writeRecording(path, spec, m, &error)) << qPrintable(error);
        writeFile(dir.filePath("rec.ttx"), recgen::timeTableBytes(m.files[0], spec));
        EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")).toStdString(), "");
        // A table of one entry has nothing to lose, so the short table is tried on the third case
        // alone. It keeps the entries at 0 and 4 seconds, and the missing one at 8 seconds has to
        // be noticed from the recording.
        if (m.files[0].keyEntries.size() > 1) {
            recgen::FileInfo cut = m.files[0];
            cut.keyEntries.resize(cut.keyEntries.size() - 1);
            writeFile(dir.filePath("rec.ttx"), recgen::timeTableBytes(cut, spec));
            EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")).toStdString(),
                      "the time table ends before its recording");
        }
    }
}

// Damage near a recording's end, before its last key frame or to it: the
// table that lists the key frames the recording still has is the
// recording's, and a build keeps the one it made (each build made another
// .bad of the table it had made).
TEST(TimeTableBuilder, ATableReachingPastDamageToTheRecordingsEndIsBelievedAndKept)
{
    for (const recgen::Corruption kind : {recgen::Corruption::UnitLength, recgen::Corruption::Garbage}) {
        for (int beforeLast : {1, 2}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " " + std::to_string(beforeLast));
            QTemporaryDir dir;
            // Every fifth unit a key frame, the last one too.
            const recgen::FileSpec spec = withFps(5, 5, 7200);
            recgen::Manifest m;
            const QString path = dir.filePath("rec.ssf");
            ASSERT_TRUE(recgen::writeRecording(path, spec, m));
            // 7.2 seconds at 5 units a second are units 0 to 35, and 35 is a multiple of 5. The
            // damage is placed by counting back from the last unit, so it falls before the last
            // key frame only while this holds.
            ASSERT_TRUE(m.units.last().key);
            QByteArray bytes = readFile(path);
            recgen::CorruptSpec damage;
            damage.kind = kind;
            // Unit 34 or 33, both between the key frames 30 and 35. No key frame is hit, so the
            // table the generator makes from the undamaged recording is still the right one.
            damage.index = m.units.size() - 1 - beforeLast;
            // The number of spoiled bytes for Garbage, the new length for UnitLength.
            damage.value = kind == recgen::Corruption::Garbage ? 12 : 0;
            ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
            writeFile(path, bytes);
            writeFile(dir.filePath("rec.ttx"), recgen::timeTableBytes(m.files[0], spec));
            EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")).toStdString(), "");
            // A new builder for each round remembers nothing of the one before, so the decision to
            // keep the table rests on the files alone.
            for (int i = 0; i < 2; ++i) {
                BackupFileStatus_Vorne builder;
                EXPECT_TRUE(builder.buildTimeTable(path));
            }
            EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx"}));
        }
    }
    // The last key frame itself damaged, sound after it to the end.
    for (const recgen::Corruption kind :
         {recgen::Corruption::UnitLength, recgen::Corruption::Garbage, recgen::Corruption::EndMarker}) {
        SCOPED_TRACE("last key frame " + std::to_string(int(kind)));
        QTemporaryDir dir;
        recgen::FileSpec spec = withFps(5, 5, 7200);
        spec.audio.codec = recgen::AudioCodec::ALaw;
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, spec, m));
        // Audio units follow the last key frame in this recording, so it is searched for from the
        // end.
        int lastKey = m.units.size() - 1;
        while (lastKey >= 0 && !m.units[lastKey].key)
            --lastKey;
        ASSERT_GT(lastKey, 0);
        // At least three units follow the damaged key frame, so there are sound units to find
        // between it and the end.
        ASSERT_LT(lastKey, m.units.size() - 3);
        QByteArray bytes = readFile(path);
        recgen::CorruptSpec damage;
        damage.kind = kind;
        damage.index = lastKey;
        damage.value = kind == recgen::Corruption::Garbage ? 12 : 0;
        ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
        writeFile(path, bytes);
        // No table is written beforehand here: the first round makes it and the second meets it.
        // If the check took the damaged key frame for one the table had left out, the second round
        // would set the table aside and a .bad would show in the folder list.
        for (int i = 0; i < 2; ++i) {
            BackupFileStatus_Vorne builder;
            EXPECT_TRUE(builder.buildTimeTable(path));
            EXPECT_EQ(recformat::timeTableProblem(dir.filePath("rec.ttx")).toStdString(), "");
        }
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx"}));
    }
}

// Where the checks find fault with the table the recording's own scan
// makes (damage in an old-layout recording's last second here), building
// again replaces that table with itself: nothing is written, no .bad kept.
TEST(TimeTableBuilder, ATableIsNeverReplacedByTheSameTable)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(5, 5, 7200);
    spec.version = recgen::kOldVersion;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    QByteArray bytes = readFile(path);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::UnitLength;
    // Unit 29 of 36, the one just before key frame 30, so key frames remain on both sides of the
    // damage.
    damage.index = m.units.size() - 7;
    damage.value = 0;
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
    writeFile(path, bytes);
    BackupFileStatus_Vorne first;
    // The result is not looked at, since the test is about the files left on disk. If no table
    // came out of this build, the check for an empty read below catches it.
    first.buildTimeTable(path);
    const QByteArray built = readFile(dir.filePath("rec.ttx"));
    ASSERT_FALSE(built.isEmpty());
    for (int i = 0; i < 2; ++i) {
        BackupFileStatus_Vorne again;
        again.buildTimeTable(path);
    }
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")), built);
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx"}));
}

// The scan that makes an index again stops when asked to, as the one that
// makes a time table does (a program that ends waits for it).
TEST(TimeTableBuilder, AnIndexMadeFromTheRecordingStopsWhenCancelled)
{
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
    QFile file(path);
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly) && recformat::readHeaderUnit(file, header));
    std::atomic<bool> cancel{false};
    VORNE_STRUCTURE::VORNE_IDXFILE made;
    // With the flag down the scan runs through and yields an entry for each key frame. This shows
    // that the false further down comes from the flag and not from the recording.
    ASSERT_TRUE(recformat::indexFromRecording(file, file.size(), header, made, &cancel));
    EXPECT_EQ(made.entries.size(), m.files[0].keyEntries.size());
    cancel = true;
    VORNE_STRUCTURE::VORNE_IDXFILE stopped;
    EXPECT_FALSE(recformat::indexFromRecording(file, file.size(), header, stopped, &cancel));
}

TEST(TimeTableBuilder, EarlierDamagedTablesAreNeverOverwritten)
{
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
    // With .bad and .bad1 taken, the damaged table has to go to .bad2, the first free name. The
    // three contents differ, so an overwritten or swapped file shows.
    writeFile(dir.filePath("rec.ttx.bad"), "first");
    writeFile(dir.filePath("rec.ttx.bad1"), "second");
    writeFile(dir.filePath("rec.ttx"), "third");
    BackupFileStatus_Vorne builder;
    EXPECT_TRUE(builder.buildTimeTable(path));
    EXPECT_TRUE(recformat::timeTableProblem(dir.filePath("rec.ttx")).isEmpty());
    EXPECT_EQ(readFile(dir.filePath("rec.ttx.bad")), QByteArray("first"));
    EXPECT_EQ(readFile(dir.filePath("rec.ttx.bad1")), QByteArray("second"));
    EXPECT_EQ(readFile(dir.filePath("rec.ttx.bad2")), QByteArray("third"));

    // A usable table is not touched again.
    const QByteArray rebuilt = readFile(dir.filePath("rec.ttx"));
    EXPECT_TRUE(builder.buildTimeTable(path));
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")), rebuilt);
    // The recording, its table and the three damaged ones. A sixth file would mean that the second
    // build had set the usable table aside.
    EXPECT_EQ(folderFiles(dir.path()).size(), 5);
}

TEST(TimeTableBuilder, ADamagedTableStaysWhenNoNewOneCanBeMade)
{
    // Two ways for a build to fail with a damaged table in place: nothing in the recording to
    // index, and a folder that must not be written to. A builder that set the old table aside
    // before it had a new one would leave the folder without rec.ttx.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only media" : "no key frame");
        QTemporaryDir dir;
        recgen::Manifest m;
        const QString path = dir.filePath("rec.ssf");
        ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
        if (!readOnly) {
            QByteArray bytes = readFile(path);
            ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], corruption(recgen::Corruption::NoKeyFlags)));
            writeFile(path, bytes);
        }
        writeFile(dir.filePath("rec.ttx"), "damaged");
        BackupFileStatus_Vorne builder;
        if (readOnly)
            builder.setWritableCheck([](const QString &) { return false; });
        EXPECT_FALSE(builder.buildTimeTable(path));
        EXPECT_EQ(readFile(dir.filePath("rec.ttx")), QByteArray("damaged"));
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.ssf", "rec.ttx"}));
    }
}

TEST(TimeTableBuilder, ScanCanBeCancelled)
{
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, withFps(30, 30, 4000), m));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(recformat::readHeaderUnit(file, header));
    VORNE_STRUCTURE::ORVA_TTXFILE record;
    std::atomic<bool> cancel{true};
    EXPECT_EQ(ttxbuild::scanUnits(file, file.size(), header, record, &cancel), ttxbuild::ScanResult::Cancelled);
    // The same file, header and record go into a second scan, so a cancelled scan must leave them
    // fit for another try.
    cancel = false;
    EXPECT_EQ(ttxbuild::scanUnits(file, file.size(), header, record, &cancel), ttxbuild::ScanResult::Ok);
}

// Raises the cancel flag on the scan's first read of the units and keeps
// the furthest byte the scan has read.
class CancellingDevice : public QBuffer
{
public:
    // Keeps the caller's bytes by pointer and the flag by reference and copies neither, so both
    // have to outlive the device.
    CancellingDevice(QByteArray *bytes, std::atomic<bool> &cancel) : QBuffer(bytes), m_cancel(cancel) {}
    // Set by the test once the header has been read. Raised earlier, the flag would be up before
    // the scan starts, which is the case the previous test covers, and the header's bytes would
    // count towards furthest.
    bool armed = false;
    qint64 furthest = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The read is served in full before the flag goes up, so the scan gets its first block and
        // has to notice the flag by itself afterwards.
        const qint64 n = QBuffer::readData(data, maxSize);
        if (armed) {
            m_cancel = true;
            // While readData runs, pos() is still where this read began, so adding the bytes
            // received gives its end: 65536 bytes read from 300 on reach 65836. The qMax on n
            // keeps a failed read's -1 from counting backwards.
            furthest = qMax(furthest, pos() + qMax<qint64>(n, 0));
        }
        return n;
    }

private:
    std::atomic<bool> &m_cancel;
};

TEST(TimeTableBuilder, CancelRaisedDuringTheScanEndsItEarly)
{
    // Long enough that a scan heeding the flag within a few dozen units
    // (read 64 KiB at a time) stops well before the middle of the file.
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, withFps(25, 25, 60000), m));
    QByteArray bytes = readFile(path);
    const recgen::FileInfo &f = m.files[0];
    // 60 seconds give 1500 units. Unit 64 and one more read of 64 KiB have to lie before the
    // middle of the file, or a scan that stops in good time could still fail the limit checked
    // below.
    ASSERT_GT(f.unitOffsets.size(), 65);
    ASSERT_LT(f.unitOffsets[64] + 65536, bytes.size() / 2);

    std::atomic<bool> cancel{false};
    CancellingDevice device(&bytes, cancel);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(recformat::readHeaderUnit(device, header));
    device.armed = true;
    VORNE_STRUCTURE::ORVA_TTXFILE record;
    EXPECT_EQ(ttxbuild::scanUnits(device, bytes.size(), header, record, &cancel), ttxbuild::ScanResult::Cancelled);
    // Stopped early, and nothing gathered was kept.
    EXPECT_GT(device.furthest, 0);
    EXPECT_LT(device.furthest, bytes.size() / 2);
    EXPECT_EQ(record.count, 0u);
    EXPECT_TRUE(record.offsets.isEmpty());
}

// ---- from index files ----

TEST(TimeTableBuilder, FromIndexFileWithRepeatedEntriesWrittenOnce)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(25, 25, 5000);
    spec.cameraName = QByteArray("\xc1\xa4\xb9\xae");
    spec.cameraNameUtf8 = false;
    spec.password = "pw";
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    // The 2 puts each entry into the index twice. Five seconds with a key frame a second give 10
    // entries here, of which the table must hold 5.
    writeFile(dir.filePath("rec.idx"), recgen::indexFileBytes(m.files[0], spec, 2));
    const QByteArray hash = sha256(path), idxHash = sha256(dir.filePath("rec.idx"));

    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(path));
    // The name stays in the header's code page.
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expectedIndexTable(m.files[0], spec.cameraName).toHex());
    EXPECT_EQ(sha256(path), hash);
    EXPECT_EQ(sha256(dir.filePath("rec.idx")), idxHash);
}

TEST(TimeTableBuilder, UnreadableIndexFallsBackToTheScan)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(25, 10, 3000);
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    QByteArray idx = recgen::indexFileBytes(m.files[0], spec);
    recgen::CorruptSpec c;
    c.kind = recgen::Corruption::IdxCount;
    // 60000 entries of 16 bytes behind the 294 bytes before them would take 960294 bytes, far more
    // than the index of a three second recording. The index has to be refused as a whole, as the
    // expected table is the scan's and not one made from its readable entries.
    c.value = 60000; // more entries than the file holds
    ASSERT_TRUE(recgen::corrupt(idx, m.files[0], c));
    writeFile(dir.filePath("REC.IDX"), idx);

    BackupFileStatus_Vorne builder;
    ASSERT_TRUE(builder.buildTimeTable(path));
    Expectation e;
    e.name = "Cam";
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expectedScanTable(m, 0, e).toHex());
}

// The entry offsets of the table built from a recording's index file after
// `change` has altered the index or the recording.
using IndexChange = std::function<void(const recgen::FileInfo &, QByteArray &idx, QByteArray &recording)>;
// file receives the recording's details as they were before the change, so a caller can compare
// with the true offsets. The checks are EXPECTs because GoogleTest's ASSERT returns without a
// value; after a failure the function still returns, possibly with no offsets.
QVector<qint32> offsetsBuiltFromIndex(int durationMs, recgen::FileInfo &file, const IndexChange &change)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = withFps(25, 25, durationMs);
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    EXPECT_TRUE(recgen::writeRecording(path, spec, m));
    file = m.files[0];
    QByteArray idx = recgen::indexFileBytes(file, spec);
    QByteArray recording = readFile(path);
    // Works on bytes in memory. Both files are written after it and before the build, so the
    // builder meets an index and a recording that no longer agree.
    change(file, idx, recording);
    writeFile(dir.filePath("rec.idx"), idx);
    writeFile(path, recording);

    BackupFileStatus_Vorne builder;
    EXPECT_TRUE(builder.buildTimeTable(path));
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    EXPECT_GT(table.parse(readFile(dir.filePath("rec.ttx"))), 0);
    return table.offsets;
}

TEST(TimeTableBuilder, IndexEntriesPastACutRecordingAreLeftOut)
{
    recgen::FileInfo f;
    const IndexChange cut = [](const recgen::FileInfo &f, QByteArray &, QByteArray &recording) {
        // A failed ASSERT leaves the lambda and not the test; the build still runs, on unchanged
        // bytes.
        ASSERT_EQ(f.keyEntries.size(), 4);
        // The cut falls on the first byte of the third key frame, so entry 2 points exactly at the
        // file's end and entry 3 beyond it. An offset equal to the size must count as outside;
        // entries 0 and 1 remain.
        recording = recording.left(int(f.keyEntries[2].offset));
    };
    const QVector<qint32> offsets = offsetsBuiltFromIndex(4000, f, cut);
    ASSERT_EQ(offsets.size(), 2);
    EXPECT_EQ(offsets[1], qint32(f.keyEntries[1].offset));
}

TEST(TimeTableBuilder, IndexEntriesOutOfOrderAreLeftOut)
{
    recgen::FileInfo f;
    const IndexChange disorder = [](const recgen::FileInfo &f, QByteArray &idx, QByteArray &) {
        ASSERT_EQ(f.keyEntries.size(), 6);
        // Entry i sits at 294 + 16 i: offset, then milliseconds.
        putI32(idx, 294 + 16 * 2, qint32(f.keyEntries[1].offset));           // offset does not increase
        // Byte 294 + 64 + 4 = 362, set to one millisecond before entry 3. Entries 2 and 4 drop out
        // singly: 3 still follows 1 and 5 still follows 3, which leaves 0, 1, 3 and 5. An entry is
        // therefore measured against the last one kept.
        putI32(idx, 294 + 16 * 4 + 4, qint32(f.keyEntries[3].unitTimeMs) - 1); // time goes back
    };
    const QVector<qint32> offsets = offsetsBuiltFromIndex(6000, f, disorder);
    QVector<qint32> expected;
    for (int k : {0, 1, 3, 5})
        expected.append(qint32(f.keyEntries[k].offset));
    EXPECT_EQ(offsets, expected);
}

TEST(TimeTableBuilder, IndexOfARecordingWithAnInvalidDateGivesNoTable)
{
    QTemporaryDir dir;
    recgen::FileSpec spec = smallSpec();
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    writeFile(dir.filePath("rec.idx"), recgen::indexFileBytes(m.files[0], spec));
    QByteArray bytes = readFile(path);
    // Month 13. The index was made from the sound recording before this, so the fault lies in the
    // recording's header alone, and that is enough to refuse the table even with an intact index
    // beside it.
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], corruption(recgen::Corruption::StartDate, 20231301)));
    writeFile(path, bytes);
    BackupFileStatus_Vorne builder;
    EXPECT_FALSE(builder.buildTimeTable(path));
    EXPECT_EQ(folderFiles(dir.path()), QStringList({"rec.idx", "rec.ssf"}));
}

// ---- folders and the driver ----

recgen::Manifest backupFolder(const QString &folder, int channels, int files)
{
    recgen::FolderSpec fs;
    fs.channels = channels;
    fs.filesPerChannel = files;
    fs.base = smallSpec();
    fs.base.durationMs = 2000;
    // Leaves the recordings without time tables, so that a table found after a job is one the job
    // made.
    fs.ttxVersion = -1;
    recgen::Manifest m;
    QString error;
    EXPECT_TRUE(recgen::writeFolder(folder, fs, m, &error)) << qPrintable(error);
    return m;
}

TEST(TimeTableBuilder, FolderBuildsOnlyTheMissingTables)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 2, 1);
    // A version 0 table made from a default spec has bytes the builder would not write itself, so
    // replacing it would show below.
    recgen::TtxOptions v0;
    v0.version = 0;
    const QByteArray kept = recgen::timeTableBytes(m.files[0], recgen::FileSpec(), v0);
    writeFile(ttxOf(m.files[0].path), kept);
    // Holds .ssf in its name but does not end in it. If it were taken for a recording, the
    // progress count below would be 3.
    writeFile(dir.filePath("notes.ssf.txt"), "not a recording");

    BackupFileStatus_Vorne builder;
    builder.setSiteId(nullptr);
    QSignalSpy progress(&builder, &BackupFileStatus::signalMakeIndexProgressValue);
    QSignalSpy finished(&builder, &BackupFileStatus::signalFinishedCycle);
    EXPECT_TRUE(builder.makeIndexFolder(dir.path()));
    // One signal for each recording, the one whose existing table is kept included.
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 1);
    ASSERT_EQ(finished.count(), 1);
    // The signal carries the address of its builder as a number, by which a receiver can tell one
    // builder from another.
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), qulonglong(reinterpret_cast<quintptr>(&builder)));
    EXPECT_EQ(readFile(ttxOf(m.files[0].path)), kept);
    Expectation e;
    e.name = "Cam2";
    EXPECT_EQ(readFile(ttxOf(m.files[1].path)).toHex(), expectedScanTable(m, 1, e).toHex());
}

TEST(TimeTableBuilder, ListedFilesOnly)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 3, 1);
    BackupFileStatus_Vorne builder;
    QSignalSpy progress(&builder, &BackupFileStatus::signalMakeIndexProgressValue);
    // The path is put in upper case and the folder part then restored, so that just the part below
    // the folder differs in case from the disk. The recording must still be matched.
    EXPECT_TRUE(builder.makeIndexFiles(dir.path(), {m.files[2].path.toUpper().replace(dir.path().toUpper(), dir.path())}));
    EXPECT_EQ(progress.count(), 1);
    EXPECT_FALSE(QFile::exists(ttxOf(m.files[0].path)));
    EXPECT_FALSE(QFile::exists(ttxOf(m.files[1].path)));
    EXPECT_TRUE(QFile::exists(ttxOf(m.files[2].path)));
}

TEST(TimeTableBuilder, CancelEndsTheFolderBetweenRecordings)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 3, 1);
    BackupFileStatus_Vorne builder;
    // The direct connection runs cancel() inside the emission, while makeIndexFolder is still at
    // work. A queued call would wait for an event loop that this test does not run, and the folder
    // would be built to its end.
    QObject::connect(&builder, &BackupFileStatus::signalMakeIndexProgressValue, &builder,
                     [&builder] { builder.cancel(); }, Qt::DirectConnection);
    EXPECT_FALSE(builder.makeIndexFolder(dir.path()));
    // Cancelling does not undo the recording already dealt with; it keeps the next ones from being
    // started.
    EXPECT_TRUE(QFile::exists(ttxOf(m.files[0].path)));
    EXPECT_FALSE(QFile::exists(ttxOf(m.files[1].path)));
    EXPECT_FALSE(QFile::exists(ttxOf(m.files[2].path)));
}

TEST(BackupFileStatusPack, RunsTheJobAndReleasesItsBuilders)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 3, 1);
    BackupFileStatusPack pack;
    QObject owner;
    pack.setIndexJob(dir.path(), 1, &owner);
    EXPECT_EQ(pack.folder(), dir.path());
    EXPECT_EQ(pack.owner(), &owner);
    QSignalSpy progress(&pack, &BackupFileStatusPack::signalTTXProgress);
    // start() comes back with the three recordings done, yet the pack stays running and keeps its
    // builder until destroy(). Until then a further start() does nothing, as the second call below
    // shows.
    pack.start();
    EXPECT_TRUE(pack.isRunning());
    EXPECT_EQ(progress.count(), 3);
    ASSERT_EQ(pack.builders().size(), 1);
    for (const recgen::FileInfo &f : m.files)
        EXPECT_TRUE(QFile::exists(ttxOf(f.path)));
    pack.start(); // running: nothing more
    EXPECT_EQ(pack.builders().size(), 1);
    pack.destroy();
    EXPECT_FALSE(pack.isRunning());
    EXPECT_TRUE(pack.builders().isEmpty());
}

TEST(BackupFileStatusPack, CancelledJobBuildsNothingAndANewJobRuns)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 2, 1);
    BackupFileStatusPack pack;
    pack.setIndexJob(dir.path(), 1, nullptr);
    // Cancelled after it was set and before it was started, so start() must find the job already
    // called off.
    pack.cancel();
    pack.start();
    pack.destroy();
    for (const recgen::FileInfo &f : m.files)
        EXPECT_FALSE(QFile::exists(ttxOf(f.path)));
    // Setting a job lifts the earlier cancellation. This one uses type 0 where the cancelled one
    // had type 1; the test above shows that type 1 builds tables too, so the type is not what
    // stopped the first job.
    pack.setIndexJob(dir.path(), 0, nullptr);
    pack.start();
    pack.destroy();
    for (const recgen::FileInfo &f : m.files)
        EXPECT_TRUE(QFile::exists(ttxOf(f.path)));
}

TEST(BackupFileStatusPack, UnknownFileTypeBuildsNothing)
{
    QTemporaryDir dir;
    const recgen::Manifest m = backupFolder(dir.path(), 1, 1);
    BackupFileStatusPack pack;
    pack.setIndexJob(dir.path(), 3, nullptr);
    pack.start();
    // A type with no builder still leaves the pack running, so destroy() is needed here just as
    // after a job that built something.
    EXPECT_TRUE(pack.isRunning());
    EXPECT_TRUE(pack.builders().isEmpty());
    EXPECT_FALSE(QFile::exists(ttxOf(m.files[0].path)));
    pack.destroy();
}

TEST(ProtectionFlag, NeverZeroForAProtectedRecording)
{
    EXPECT_EQ(ttxbuild::protectionFlag(0), 0);
    EXPECT_EQ(ttxbuild::protectionFlag(1), 1);
    // The low byte is kept: 0x1234 gives 0x34. Where that byte is zero though the value is not, as
    // in 0x100 and 0x80000000, the result is 1; a plain cut to eight bits would give 0 and make a
    // protected recording look unprotected.
    EXPECT_EQ(ttxbuild::protectionFlag(0x1234), 0x34);
    EXPECT_EQ(ttxbuild::protectionFlag(0x100), 1);
    EXPECT_EQ(ttxbuild::protectionFlag(int32_t(0x80000000u)), 1);
}

} // namespace

namespace {

// Counts the bytes a scan reads from the file.
class CountingFile : public QFile
{
public:
    using QFile::QFile;
    // The sum since the file was opened. The header is read through the same object, so mostRead
    // has to leave room for that as well.
    qint64 bytesRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QFile::readData(data, maxSize);
        // A failed read returns -1, which must not lower the sum.
        bytesRead += qMax<qint64>(n, 0);
        return n;
    }
};

struct TailCase {
    const char *name;
    qint64 tail;    // bytes after the recording's units
    bool sparse;    // a hole (no disk), else zeros written out
    qint64 mostRead;  // bytes the scan may read at most
};

void PrintTo(const TailCase &c, std::ostream *os) { *os << c.name; }

class ZeroTailTest : public ::testing::TestWithParam<TailCase>
{
};

} // namespace

// A short recording followed by a long stretch of nothing (a sparse file
// whose size was set far past its data, or zeros written out): the table is
// the one the units give, the hole is not read, and the progress moves
// through the zeros.
TEST_P(ZeroTailTest, TableOfTheUnitsWithoutReadingTheHole)
{
    const TailCase c = GetParam();
    QTemporaryDir dir;
    recgen::Manifest m;
    const QString path = dir.filePath("rec.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, smallSpec(), m));
    Expectation e;
    e.name = "Cam";
    // Computed from the manifest, which knows nothing of the tail: the added bytes must not change
    // a single byte of the table.
    const QByteArray expected = expectedScanTable(m, 0, e);
    const qint64 units = QFileInfo(path).size();
    {
        // The inner scope closes the file before the scan opens it, so that buffered zeros are
        // written out and the size is final.
        QFile grow(path);
        ASSERT_TRUE(grow.open(QIODevice::ReadWrite));
        if (c.sparse) {
            ASSERT_TRUE(grow.resize(units + c.tail));
        } else {
            ASSERT_TRUE(grow.seek(units));
            const QByteArray zeros(1 << 20, '\0');
            // Writes blocks of 1 MiB, so a written tail should be a whole number of them: 40 << 20
            // takes 40 rounds. A tail in between would be rounded up, and the size expected below
            // would be wrong.
            for (qint64 n = 0; n < c.tail; n += zeros.size())
                ASSERT_EQ(grow.write(zeros), zeros.size());
        }
    }

    CountingFile file(path);
    // With QFile's own buffer, reads would fetch more than the scan asked for, and bytesRead would
    // measure the buffer and not the scan.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(recformat::readHeaderUnit(file, header));
    VORNE_STRUCTURE::ORVA_TTXFILE record;
    // The scan adds the entries, while the head of the table is filled here from the recording's
    // header. Without it the record's bytes could not equal the expected table.
    ttxbuild::fillHead(header, true, record);
    std::vector<std::pair<qint64, qint64>> told;
    ASSERT_EQ(ttxbuild::scanUnits(file, file.size(), header, record, nullptr,
                                  [&](qint64 done, qint64 total) { told.emplace_back(done, total); }),
              ttxbuild::ScanResult::Ok);
    EXPECT_EQ(record.toBytes().toHex(), expected.toHex());
    EXPECT_LE(file.bytesRead, c.mostRead);
    // Told more than once, never back, ending at the whole (at most 2 GiB).
    const qint64 whole = qMin<qint64>(units + c.tail, qint64(1) << 31);
    ASSERT_GE(told.size(), 2u);
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, whole);
        if (i > 0) {
            EXPECT_GE(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_EQ(told.back().first, whole);

    // The builder tells the same as it goes, to the end.
    BackupFileStatus_Vorne builder;
    // The builder reports in thousandths of the whole, so the last value must be 1000. Equal
    // values in a row are fine, since is_sorted refuses only a step back.
    std::vector<int> permille;
    QObject::connect(&builder, &BackupFileStatus::signalMakeIndexScanProgress,
                     [&](int value) { permille.push_back(value); });
    EXPECT_TRUE(builder.buildTimeTable(path));
    EXPECT_EQ(readFile(dir.filePath("rec.ttx")).toHex(), expected.toHex());
    ASSERT_GE(permille.size(), 2u);
    EXPECT_EQ(permille.back(), 1000);
    EXPECT_TRUE(std::is_sorted(permille.begin(), permille.end()));
}

// The sparse tails may cost 8 MiB of reading however long they are. The 40 MiB of written zeros
// may cost 48 MiB, so reading them twice would fail. The 3 GiB are shifted as a qint64 because 3
// << 30 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Tails, ZeroTailTest,
                         ::testing::Values(
                             // Neither hole is read: only the units and a window past them.
                             TailCase{"SparseThreeGigabytes", qint64(3) << 30, true, 8 << 20},
                             TailCase{"SparseHundredMegabytes", 100 << 20, true, 8 << 20},
                             // Written zeros must be read, once and no more.
                             TailCase{"WrittenZeros", 40 << 20, false, 48 << 20}),
                         [](const ::testing::TestParamInfo<TailCase> &info) { return std::string(info.param.name); });

} // namespace time_table_builder_test
