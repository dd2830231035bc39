// probe scan and probe build-tables on generated folders: what the folder
// scanner lists, the build request of a folder without tables, the tables
// the builder writes (read back with Python from the byte layout) and the
// recordings it refuses.

#include "ProbeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace scan_build_tables_test {

using namespace probetest;

namespace {

// Version 1 time tables read with Python's struct module alone, one
// object per path.
QJsonArray parseTablesWithPython(const QStringList &paths)
{
    // The "<" in the formats means little-endian without padding, so the fixed head is 1 + 4 + 1 +
    // 1 = 7 bytes and the name starts at 7. The name's length shifts everything behind it, which
    // is why pos is carried along. "rest" is what remains after the counted entries; 0 means the
    // file ends exactly with its last entry.
    static const char *script = R"(
import sys, json, struct
def table(path):
  b = open(path, 'rb').read()
  version, date, channel, name_len = struct.unpack_from('<BiBB', b, 0)
  pos = 7
  name = b[pos:pos + name_len].decode('utf-8')
  pos += name_len
  flag = b[pos]
  pos += 1 + 32 + 1440
  gop, ups = b[pos], b[pos + 1]
  pos += 2 + 16
  count, = struct.unpack_from('<I', b, pos)
  pos += 4
  entries = [list(struct.unpack_from('<ii', b, pos + 8 * i)) for i in range(count)]
  pos += 8 * count
  return {'version': version, 'date': date, 'channel': channel, 'name': name, 'flag': flag,
          'count': count, 'entries': entries, 'rest': len(b) - pos}
print(json.dumps([table(p) for p in sys.argv[1:]]))
)";
    // The paths become sys.argv[1:], so the array keeps their order and callers may match it by
    // index. A table too short for the layout makes Python fail; the result is then an empty
    // array, which callers catch by asserting its size. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    const auto r = testsupport::runPython(script, paths);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).array();
}

// Pads with a leading zero, so 5 gives "05"; a wider number is not cut.
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Takes a time packed as a decimal number: 93005 splits into 9, 930 % 100 = 30 and 5, giving
// "09:30:05".
QString clock(int hhmmss)
{
    return twoDigits(hhmmss / 10000) + ':' + twoDigits(hhmmss / 100 % 100) + ':' + twoDigits(hhmmss % 100);
}

// Gives each test a new temporary folder with four recordings and no tables, so a test may damage
// or delete files without touching another test. The manifest describes the recordings as
// generated and is the source of the expected values; it does not follow later changes to the
// files.
class ProbeTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("backup");
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 2;
        spec.filesPerChannel = 2;
        spec.base = smallSpec(0, 2000);
        // Leaves the folder without time tables, which the first scan and the counts of written
        // tables depend on.
        spec.ttxVersion = -1;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
        // Two channels with two files each. The tests index files[0] to files[3] directly, so a
        // different count must stop them here.
        ASSERT_EQ(manifest.files.size(), 4);
    }

    // The pointer leads into the manifest's own list and holds only while that list is unchanged.
    // Callers must check for null and stop, because a missing name is reported here without ending
    // the test.
    const recgen::FileInfo *fileNamed(const QString &name) const
    {
        for (const recgen::FileInfo &f : manifest.files)
            if (QFileInfo(f.path).fileName() == name)
                return &f;
        ADD_FAILURE() << "no generated file " << name.toStdString();
        return nullptr;
    }

    // Deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString folder;
    recgen::Manifest manifest;
};

} // namespace

TEST_F(ProbeTables, ScanAsksForTablesBuildWritesThemThenScanLists)
{
    QStringList names;
    for (const recgen::FileInfo &f : manifest.files)
        names << QFileInfo(f.path).fileName();
    // The manifest's order need not be the order of the names. The scan is expected to report by
    // name, so the sorted list serves as the expected sequence for both the missing tables and the
    // listed items.
    names.sort(Qt::CaseInsensitive);

    // Without tables the scanner lists nothing and asks for a build.
    ProbeRun scan = runProbe({"scan", folder});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
    EXPECT_TRUE(scan.ofType("item").empty());
    const QJsonObject missing = scan.single("tables_missing");
    EXPECT_EQ(missing.value("recordings").toInt(), 4);
    // Comparing whole arrays checks the order too, not just which names are present.
    EXPECT_EQ(missing.value("without_table").toArray(), QJsonArray::fromStringList(names));
    QJsonObject end = scan.single("end");
    EXPECT_EQ(end.value("listed").toInt(), 0);
    EXPECT_TRUE(end.value("tables_missing").toBool());
    // No end signal is expected when the scan ends by asking for tables; the scan after the build
    // expects one.
    EXPECT_FALSE(end.value("end_signal").toBool());

    const ProbeRun build = runProbe({"build-tables", folder});
    ASSERT_EQ(build.exitCode, 0) << build.standardError.constData();
    EXPECT_EQ(build.ofType("progress").size(), 4u);
    const auto tables = build.ofType("table");
    ASSERT_EQ(tables.size(), 4u);
    QStringList tablePaths;
    for (const QJsonObject &t : tables)
        tablePaths << folder + "/" + t.value("table").toString();
    // All tables go through one Python run, and because the paths were gathered in the order of
    // the lines, parsedTables[k] belongs to tables[k]. The size check that follows guards that
    // pairing.
    const QJsonArray parsedTables = parseTablesWithPython(tablePaths);
    ASSERT_EQ(parsedTables.size(), 4);
    for (size_t k = 0; k < tables.size(); ++k) {
        const QJsonObject &t = tables[k];
        const QString recording = t.value("recording").toString();
        SCOPED_TRACE(recording.toStdString());
        const recgen::FileInfo *file = fileNamed(recording);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(t.value("status").toString(), "written");
        // completeBaseName drops only the last suffix, so further dots in a recording's name would
        // survive in the table's name.
        const QString tableName = QFileInfo(recording).completeBaseName() + ".ttx";
        EXPECT_EQ(t.value("table").toString(), tableName);
        EXPECT_EQ(t.value("channel").toInt(), file->channel);
        // A table has one entry for each key frame in the manifest, and its first and last times
        // are those of the first and last key frames, not of the recording's very end.
        EXPECT_EQ(t.value("entries").toInt(), file->keyEntries.size());
        EXPECT_EQ(t.value("first_time").toInt(), file->keyEntries.first().hhmmss);
        EXPECT_EQ(t.value("last_time").toInt(), file->keyEntries.last().hhmmss);

        // The written bytes, read from the layout alone.
        EXPECT_EQ(t.value("bytes").toInt(), QFileInfo(folder + "/" + tableName).size());
        const QJsonObject parsed = parsedTables[int(k)].toObject();
        EXPECT_EQ(parsed.value("version").toInt(), 1);
        // Dates are packed as year, month, day in one decimal number, so 31 January 2024 is
        // 20240131.
        EXPECT_EQ(parsed.value("date").toInt(), 20240131);
        EXPECT_EQ(parsed.value("channel").toInt(), file->channel);
        EXPECT_EQ(parsed.value("name").toString(), "Gate");
        EXPECT_EQ(parsed.value("rest").toInt(), 0);
        const QJsonArray entries = parsed.value("entries").toArray();
        // Must be fatal: the loop below indexes both lists with the same i.
        ASSERT_EQ(entries.size(), file->keyEntries.size());
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].toArray()[0].toInt(), file->keyEntries[i].offset) << i;
            EXPECT_EQ(entries[i].toArray()[1].toInt(), file->keyEntries[i].hhmmss) << i;
        }
    }
    const QJsonObject summary = build.single("summary");
    EXPECT_EQ(summary.value("written").toInt(), 4);
    EXPECT_EQ(summary.value("refused").toInt(), 0);
    EXPECT_EQ(summary.value("tables_before").toInt(), 0);
    EXPECT_EQ(summary.value("tables_after").toInt(), 4);

    // Now the scanner lists every recording.
    scan = runProbe({"scan", folder});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
    EXPECT_TRUE(scan.ofType("tables_missing").empty());
    const auto items = scan.ofType("item");
    ASSERT_EQ(items.size(), 4u);
    for (size_t i = 0; i < items.size(); ++i) {
        const QJsonObject &item = items[i];
        // Position i is compared with the i-th sorted name, so this fixes the scan's order as well
        // as its contents.
        EXPECT_EQ(item.value("recording").toString(), names[int(i)]);
        const recgen::FileInfo *file = fileNamed(names[int(i)]);
        ASSERT_NE(file, nullptr);
        // Labels count channels from 1 while the "channel" field counts from 0: channel 0 with a
        // first time of 120000 reads "[CH:1] Gate (12:00:00)".
        EXPECT_EQ(item.value("label").toString(),
                  QStringLiteral("[CH:%1] Gate (%2)").arg(file->channel + 1).arg(clock(file->keyEntries.first().hhmmss)));
        EXPECT_EQ(item.value("side_file").toString(), QFileInfo(names[int(i)]).completeBaseName() + ".ttx");
        EXPECT_EQ(item.value("channel").toInt(), file->channel);
        EXPECT_EQ(item.value("date").toInt(), 20240131);
        EXPECT_EQ(item.value("start").toObject(),
                  (QJsonObject{{"date", 20240131}, {"time", file->keyEntries.first().hhmmss}}));
        EXPECT_EQ(item.value("end").toObject(),
                  (QJsonObject{{"date", 20240131}, {"time", file->keyEntries.last().hhmmss}}));
        EXPECT_FALSE(item.value("protected").toBool());
    }
    end = scan.single("end");
    EXPECT_EQ(end.value("listed").toInt(), 4);
    EXPECT_TRUE(end.value("end_signal").toBool());

    // A second build keeps every table as it is.
    QList<QByteArray> before;
    // The bytes are taken before the second build, so the comparison at the end shows that the
    // files themselves stayed the same, whatever the summary claims.
    for (const QString &n : names)
        before << readAll(folder + "/" + QFileInfo(n).completeBaseName() + ".ttx");
    const ProbeRun again = runProbe({"build-tables", folder});
    ASSERT_EQ(again.exitCode, 0) << again.standardError.constData();
    // Tables already in place get no line of their own; they appear only in the summary's
    // "present" count.
    EXPECT_TRUE(again.ofType("table").empty());
    const QJsonObject second = again.single("summary");
    EXPECT_EQ(second.value("present").toInt(), 4);
    EXPECT_EQ(second.value("written").toInt(), 0);
    EXPECT_EQ(second.value("changed").toInt(), 0);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(readAll(folder + "/" + QFileInfo(names[i]).completeBaseName() + ".ttx"), before[i]);
}

// The steps build on each other: files[0] gets its table first, files[1] and files[2] are then
// damaged, and files[3] stays whole. The run over the folder must therefore meet one present, two
// refused and one written table.
TEST_F(ProbeTables, OneRecordingAndRefusedRecordings)
{
    // A recording named alone gets its table and no other.
    const QString first = QFileInfo(manifest.files[0].path).fileName();
    ProbeRun build = runProbe({"build-tables", folder + "/" + first});
    ASSERT_EQ(build.exitCode, 0) << build.standardError.constData();
    ASSERT_EQ(build.ofType("table").size(), 1u);
    EXPECT_EQ(build.single("table").value("recording").toString(), first);
    // Counting the tables on disk shows that the other three recordings were left alone, which the
    // output lines by themselves would not prove.
    EXPECT_EQ(QDir(folder).entryList({"*.ttx"}, QDir::Files).size(), 1);

    // Too small, and without any key frame: refused, no table left behind.
    const QString small = QFileInfo(manifest.files[1].path).fileName();
    QByteArray bytes = readAll(manifest.files[1].path);
    // Keeps just the first 200 bytes of the recording, which the builder must call too small.
    ASSERT_TRUE(writeFile(manifest.files[1].path, bytes.left(200)));
    const QString noKeys = QFileInfo(manifest.files[2].path).fileName();
    bytes = readAll(manifest.files[2].path);
    recgen::CorruptSpec corruption;
    corruption.kind = recgen::Corruption::NoKeyFlags;
    // Changes the bytes in memory with the help of the manifest entry, so it needs the undamaged
    // contents of that same file; nothing reaches the disk before the write below.
    ASSERT_TRUE(recgen::corrupt(bytes, manifest.files[2], corruption));
    ASSERT_TRUE(writeFile(manifest.files[2].path, bytes));

    build = runProbe({"build-tables", folder});
    // Refused recordings do not make the run fail: the exit code stays 0 and the refusals are told
    // in the lines and the summary.
    ASSERT_EQ(build.exitCode, 0) << build.standardError.constData();
    std::map<QString, QJsonObject> byRecording;
    for (const QJsonObject &t : build.ofType("table"))
        byRecording[t.value("recording").toString()] = t;
    // Three lines for four recordings, as the first already has its table. This has to be checked
    // before the lookups below, because operator[] adds an empty object for a name that is not
    // there and would change the size.
    ASSERT_EQ(byRecording.size(), 3u);
    EXPECT_EQ(byRecording[small].value("status").toString(), "refused");
    EXPECT_EQ(byRecording[small].value("reason").toString(), "recording too small");
    EXPECT_EQ(byRecording[noKeys].value("status").toString(), "refused");
    // Only the start of the reason is fixed here, so the text may go on with details.
    EXPECT_TRUE(byRecording[noKeys].value("reason").toString().startsWith("no key frame"));
    // isNull is false for a key that is absent, so the line must carry "table" with an explicit
    // null.
    EXPECT_TRUE(byRecording[small].value("table").isNull());
    const QString last = QFileInfo(manifest.files[3].path).fileName();
    EXPECT_EQ(byRecording[last].value("status").toString(), "written");
    const QJsonObject summary = build.single("summary");
    EXPECT_EQ(summary.value("present").toInt(), 1);
    EXPECT_EQ(summary.value("written").toInt(), 1);
    EXPECT_EQ(summary.value("refused").toInt(), 2);
    // The one present and the one just written; the two refused recordings add none.
    EXPECT_EQ(QDir(folder).entryList({"*.ttx"}, QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + QFileInfo(small).completeBaseName() + ".ttx"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + QFileInfo(noKeys).completeBaseName() + ".ttx"));
}

// True tables of generated folders are never taken for lies: the check of
// a table's end finds the recording's last unit by searching its last bytes,
// where payload bytes can look like a unit's head (a 4-channel folder's
// fourth channel was once refused as ending before its recording).
TEST(ProbeScan, TrueTablesAreNotTakenForLies)
{
    // The cases fill these fields by position, so a new or moved field means changing every case
    // below. The length and the gap are in seconds, and gop is counted in pictures.
    struct Case {
        int channels, files, seconds, gap, fps, gop, width, height;
        recgen::Layout layout;
    };
    // The cases vary the number of channels, the gaps, the picture size and the key frame
    // distance; 60 pictures at 30 a second puts key frames two seconds apart. The last case
    // repeats the first one's numbers in the recorder's layout.
    for (const Case &c : {Case{4, 3, 17, 5, 10, 10, 320, 240, recgen::Layout::Backup},
                          Case{9, 2, 12, 0, 25, 25, 320, 240, recgen::Layout::Backup},
                          Case{4, 2, 20, 3, 30, 60, 640, 360, recgen::Layout::Backup},
                          Case{4, 3, 17, 5, 10, 10, 320, 240, recgen::Layout::Recorder}}) {
        // Packs the case into one number for the failure message: 4 channels at 10 pictures a
        // second give 4010, and the same case in the recorder's layout gives 104010.
        SCOPED_TRACE(c.channels * 1000 + c.fps + (c.layout == recgen::Layout::Recorder ? 100000 : 0));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.channels = c.channels;
        spec.filesPerChannel = c.files;
        spec.gapSeconds = c.gap;
        spec.base.startDate = QDate(2024, 3, 15);
        spec.base.startTime = QTime(10, 0, 0);
        spec.base.video.width = c.width;
        spec.base.video.height = c.height;
        spec.base.video.fps = c.fps;
        spec.base.video.gop = c.gop;
        spec.base.durationMs = c.seconds * 1000;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
        const bool recorder = c.layout == recgen::Layout::Recorder;
        // The recorder's layout is scanned at its day folder, named after the start date set
        // above, so that date and this path must change together.
        const ProbeRun scan = recorder ? runProbe({"scan", dir.filePath("rec/20240315"), "--recorder"})
                                       : runProbe({"scan", dir.filePath("rec")});
        ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
        for (const QJsonObject &item : scan.ofType("item"))
            EXPECT_NE(item.value("status").toString().toStdString(), "table_error")
                << item.value("recording").toString().toStdString() << ": "
                << item.value("table_error").toString().toStdString();
        // Also keeps the loop above from passing on an empty list: the first case must list 4 * 3
        // = 12 recordings.
        EXPECT_EQ(scan.single("end").value("listed").toInt(), c.channels * c.files);
        EXPECT_EQ(scan.single("end").value("table_errors").toInt(), 0);
    }
}

TEST(ProbeScan, ProtectionAndSingleRecording)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::Manifest manifest;
    // Channel 0 plain; channel 1 protected, its table made before the
    // protection (flag 0), which the scan carries into the table.
    for (int ch = 0; ch < 2; ++ch) {
        recgen::FileSpec spec = smallSpec(ch, 1000);
        if (ch == 1)
            spec.password = "pw";
        const QString path = dir.filePath(backupName(ch, QTime(12, 0, 0)));
        ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
        recgen::TtxOptions options;
        // Only channel 1's table is made as if the recording were not yet protected, so its flag
        // starts at 0 although the recording has a password.
        options.builtBeforeProtection = ch == 1;
        ASSERT_TRUE(writeFile(QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".ttx",
                              recgen::timeTableBytes(manifest.files.last(), spec, options)));
    }
    const ProbeRun scan = runProbe({"scan", dir.path()});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
    const auto items = scan.ofType("item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value("channel").toInt(), 0);
    EXPECT_FALSE(items[0].value("protected").toBool());
    EXPECT_EQ(items[1].value("channel").toInt(), 1);
    EXPECT_TRUE(items[1].value("protected").toBool());
    // Reads the tables after the scan, since the scan itself is expected to change channel 1's
    // file. Read earlier, its flag would still be 0.
    const QJsonArray tables = parseTablesWithPython({dir.filePath(items[0].value("side_file").toString()),
                                                     dir.filePath(items[1].value("side_file").toString())});
    ASSERT_EQ(tables.size(), 2);
    // The plain recording's flag must stay 0, so the scan may not simply set the flag in every
    // table.
    EXPECT_EQ(tables[0].toObject().value("flag").toInt(), 0);
    EXPECT_EQ(tables[1].toObject().value("flag").toInt(), 1);

    // A recording's path: only that recording is reported.
    const QString second = backupName(1, QTime(12, 0, 0));
    // The folder still holds channel 0's recording, so a single item shows that the path limits
    // the report.
    const ProbeRun one = runProbe({"scan", dir.filePath(second)});
    ASSERT_EQ(one.exitCode, 0) << one.standardError.constData();
    ASSERT_EQ(one.ofType("item").size(), 1u);
    EXPECT_EQ(one.single("item").value("recording").toString(), second);
}

TEST(ProbeScan, RecorderDayAndHourFolders)
{
    struct Case {
        recgen::Layout layout;
        int channels;
        QString subfolder;
    };
    // The second layout adds a folder for the hour below the day, and the scan is pointed at that
    // inner folder.
    for (const Case &c : {Case{recgen::Layout::Recorder, 4, "20240131"},
                          Case{recgen::Layout::RecorderHours, 2, "20240131/12"}}) {
        SCOPED_TRACE(c.subfolder.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.layout = c.layout;
        spec.channels = c.channels;
        spec.base = smallSpec(0, 1500, 64, 48, 10);
        recgen::Manifest manifest;
        ASSERT_TRUE(recgen::writeFolder(dir.path(), spec, manifest));
        const ProbeRun scan = runProbe({"scan", dir.filePath(c.subfolder), "--recorder"});
        ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
        const auto items = scan.ofType("item");
        ASSERT_EQ(int(items.size()), c.channels);
        for (int ch = 0; ch < c.channels; ++ch) {
            const QJsonObject &item = items[size_t(ch)];
            const recgen::FileInfo &file = manifest.files[ch];
            // The expected values below take files[ch] to be channel ch, which holds only with one
            // file per channel in channel order.
            ASSERT_EQ(file.channel, ch);
            // The zero before the number is literal text, so this fits channel numbers of one
            // digit only. Channel 3 is "[CH:04]" in the label, yet its files are 12000003.ssf and
            // 12000003.idx, counted from 0.
            EXPECT_EQ(item.value("label").toString(), QStringLiteral("[CH:0%1] 2024/01/31 (12:00:00)").arg(ch + 1));
            EXPECT_EQ(item.value("side_file").toString(), QStringLiteral("1200000%1.idx").arg(ch));
            EXPECT_EQ(item.value("recording").toString(), QStringLiteral("1200000%1.ssf").arg(ch));
            EXPECT_EQ(item.value("channel").toInt(), ch);
            EXPECT_EQ(item.value("date").toInt(), 20240131);
            EXPECT_EQ(item.value("entries").toInt(), file.keyEntries.size());
            EXPECT_EQ(item.value("end").toObject().value("time").toInt(), file.keyEntries.last().hhmmss);
            EXPECT_FALSE(item.value("protected").toBool());
        }
        EXPECT_TRUE(scan.single("end").value("end_signal").toBool());
    }
}

// Covers a missing argument, missing paths, an unknown option, one path too many, a file that is
// no recording and an option that belongs to the other command. Each must fail with a message on
// standard error and leave standard output empty, so a reader of the JSON lines gets no partial
// result.
TEST(ProbeCommandLine, FolderCommandErrorsGoToStandardError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("notes.txt"), "x"));
    const QList<QStringList> cases = {
        {"scan"},
        {"scan", dir.filePath("missing")},
        {"scan", dir.path(), "--bogus"},
        {"scan", dir.path(), dir.path()},
        {"build-tables", dir.filePath("missing")},
        {"build-tables", dir.filePath("notes.txt")},
        {"build-tables", dir.path(), "--recorder"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProbeRun r = runProbe(args);
        EXPECT_GT(r.exitCode, 0);
        EXPECT_TRUE(r.standardOutput.isEmpty());
        EXPECT_TRUE(r.standardError.startsWith("probe: ")) << r.standardError.constData();
    }
    // The failed commands must not leave a table or other file behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
}

namespace {

// Overwrites four bytes in place, lowest byte first: 256199 is 0x0003E8C7 and becomes C7 E8 03 00.
// The caller must see to it that at + 3 lies inside the array. The cast to unsigned keeps the
// shifts free of sign bits.
void putI32(QByteArray &bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

// Where the entries of a version 1 table start.
int ttxEntriesAt(const QByteArray &table)
{
    // 1498 is the sum of the fixed parts the Python reader steps over: 7 + (1 + 32 + 1440) + (2 +
    // 16). Byte 6 holds the name's length, and the last 4 are the entry count, so a four-letter
    // name puts the entries at 1506. Without quint8 a length above 127 could turn negative.
    return 1498 + quint8(table[6]) + 4;
}

} // namespace

TEST(ProbeScan, UnreadableRecordingsAndTableErrorsAreItemsAndABuildMendsTheTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::Manifest manifest;
    QList<QByteArray> tables;
    for (int ch = 0; ch < 4; ++ch) {
        const recgen::FileSpec spec = smallSpec(ch, 3000);
        const QString path = dir.filePath(backupName(ch, QTime(12, 0, 0)));
        ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
        // The tables stay in memory at first so that they can be damaged before they are written,
        // and so that the kept copies can be compared with them later.
        tables << recgen::timeTableBytes(manifest.files.last(), spec);
    }
    ASSERT_GE(manifest.files[0].keyEntries.size(), 3);
    // Channel 1: its first entry's time is no time of day (a table that
    // lies, made again). Channel 2: the table is cut inside its entries.
    // Channel 3: it counts more entries than it holds.
    putI32(tables[1], ttxEntriesAt(tables[1]) + 4, 256199);
    // An entry takes 8 bytes, so the last one is left with 3 while the count still includes it.
    tables[2].chop(5);
    // The count sits in the 4 bytes before the first entry. It is raised by two while the entries
    // stay as they are.
    putI32(tables[3], ttxEntriesAt(tables[3]) - 4, manifest.files[3].keyEntries.size() + 2);
    QStringList tableNames;
    for (int ch = 0; ch < 4; ++ch) {
        tableNames << QFileInfo(manifest.files[ch].path).completeBaseName() + ".ttx";
        ASSERT_TRUE(writeFile(dir.filePath(tableNames.last()), tables[ch]));
    }
    // These two recordings get no table, yet the scan below must not ask for a build: they cannot
    // be read, so they are reported as items instead.
    ASSERT_TRUE(writeFile(dir.filePath("CH09_empty.ssf"), QByteArray()));
    ASSERT_TRUE(writeFile(dir.filePath("CH10_garbage.ssf"), QByteArray(4000, 'x')));

    ProbeRun scan = runProbe({"scan", dir.path()});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
    EXPECT_TRUE(scan.ofType("tables_missing").empty());
    std::map<QString, QJsonObject> items;
    for (const QJsonObject &item : scan.ofType("item"))
        items[item.value("recording").toString()] = item;
    // Four generated recordings and the two unreadable ones. The lookups below would add empty
    // objects for missing names, so the size is checked first.
    ASSERT_EQ(items.size(), 6u) << scan.standardOutput.constData();
    const auto name = [&](int ch) { return QFileInfo(manifest.files[ch].path).fileName(); };
    EXPECT_EQ(items[name(0)].value("status").toString(), "listed");
    // Indexed by channel; the empty first string only fills the place of channel 0, whose table is
    // good.
    const QStringList reasons = {QString(), "an entry of the time table lies outside its recording",
                                 "the time table holds fewer entries than it counts",
                                 "the time table holds fewer entries than it counts"};
    for (int ch : {1, 2, 3}) {
        const QJsonObject &item = items[name(ch)];
        EXPECT_EQ(item.value("status").toString(), "table_error");
        EXPECT_EQ(item.value("side_file").toString(), tableNames[ch]);
        EXPECT_EQ(item.value("table_error").toString(), reasons[ch]);
    }
    EXPECT_EQ(items["CH09_empty.ssf"].value("status").toString(), "unreadable");
    EXPECT_EQ(items["CH09_empty.ssf"].value("reason").toString(), "recording is empty");
    EXPECT_EQ(items["CH10_garbage.ssf"].value("reason").toString(), "damaged recording header");
    QJsonObject end = scan.single("end");
    // One listed, two unreadable and three with table errors make up the six items.
    EXPECT_EQ(end.value("listed").toInt(), 1);
    EXPECT_EQ(end.value("unreadable").toInt(), 2);
    EXPECT_EQ(end.value("table_errors").toInt(), 3);
    // Items with errors do not hold back the end signal, unlike a folder whose tables are missing.
    EXPECT_TRUE(end.value("end_signal").toBool());

    // The builder makes the damaged tables again and keeps them beside.
    const ProbeRun build = runProbe({"build-tables", dir.path()});
    ASSERT_EQ(build.exitCode, 0) << build.standardError.constData();
    std::map<QString, QJsonObject> lines;
    for (const QJsonObject &t : build.ofType("table"))
        lines[t.value("recording").toString()] = t;
    // Three rebuilt tables and two unreadable recordings. Channel 0 has no line because its table
    // needs no work.
    ASSERT_EQ(lines.size(), 5u) << build.standardOutput.constData();
    QStringList rebuilt;
    for (int ch : {1, 2, 3}) {
        const QJsonObject &line = lines[name(ch)];
        EXPECT_EQ(line.value("status").toString(), "rebuilt");
        EXPECT_EQ(line.value("table_error").toString(), reasons[ch]);
        EXPECT_EQ(line.value("kept_as").toString(), tableNames[ch] + ".bad");
        // The copy set aside must hold the damaged bytes exactly as they were written, so nothing
        // of the old table is lost by the rebuild.
        EXPECT_EQ(readAll(dir.filePath(tableNames[ch] + ".bad")), tables[ch]);
        rebuilt << dir.filePath(tableNames[ch]);
    }
    EXPECT_EQ(lines["CH09_empty.ssf"].value("reason").toString(), "recording is empty");
    EXPECT_EQ(lines["CH10_garbage.ssf"].value("reason").toString(), "damaged recording header");
    EXPECT_EQ(build.single("summary").value("rebuilt").toInt(), 3);
    const QJsonArray parsed = parseTablesWithPython(rebuilt);
    ASSERT_EQ(parsed.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QJsonObject t = parsed[k].toObject();
        // The rebuilt list starts with channel 1, so parsed[0] belongs to files[1].
        const recgen::FileInfo &file = manifest.files[k + 1];
        EXPECT_EQ(t.value("rest").toInt(), 0);
        ASSERT_EQ(t.value("count").toInt(), file.keyEntries.size());
        EXPECT_EQ(t.value("entries").toArray().last().toArray()[0].toInt(), file.keyEntries.last().offset);
    }

    scan = runProbe({"scan", dir.path()});
    end = scan.single("end");
    // The three rebuilt tables join channel 0's, making four; the two unreadable recordings stay
    // as they were, since a build cannot mend them.
    EXPECT_EQ(end.value("listed").toInt(), 4);
    EXPECT_EQ(end.value("unreadable").toInt(), 2);
    EXPECT_EQ(end.value("table_errors").toInt(), 0);
}

// Here the scan alone repairs the index and sets the old one aside; no build-tables run comes
// before it.
TEST(ProbeScan, ARecorderIndexWithEntriesOutOfOrderIsMadeAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("20240131"));
    // 5000 ms at 40 ms a picture is 125 pictures, and a key frame every 25 gives the five entries
    // asserted below.
    const recgen::FileSpec spec = smallSpec(0, 5000, 64, 48, 25);
    recgen::Manifest manifest;
    const QString path = dir.filePath("20240131/12000000.ssf");
    ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.keyEntries.size(), 5);
    // The last entry's time falls back before the first's; entry 2 points
    // back at entry 1.
    QByteArray idx = recgen::indexFileBytes(file, spec);
    // The entries start at byte 294 and take 16 bytes each, with the offset first and the time 4
    // bytes on. The last entry, number 4, therefore has its time at 294 + 64 + 4 = 362, and entry
    // 2 has its offset at 294 + 32 = 326.
    putI32(idx, 294 + 16 * 4 + 4, 0);
    putI32(idx, 294 + 16 * 2, qint32(file.keyEntries[1].offset));
    ASSERT_TRUE(writeFile(dir.filePath("20240131/12000000.idx"), idx));

    const ProbeRun scan = runProbe({"scan", dir.filePath("20240131"), "--recorder"});
    ASSERT_EQ(scan.exitCode, 0) << scan.standardError.constData();
    const QJsonObject item = scan.single("item");
    EXPECT_EQ(item.value("kept_as").toString(), "12000000.idx.bad");
    EXPECT_EQ(readAll(dir.filePath("20240131/12000000.idx.bad")), idx);
    EXPECT_EQ(item.value("entries").toInt(), 5);
    // All five entries must come back from the recording itself; leaving out the two bad ones
    // would not count as made again.
    EXPECT_FALSE(item.contains("entries_dropped"));
    // The end time is the one overwritten with 0 in the index, so the right value here shows that
    // the times were taken from the new index.
    EXPECT_EQ(item.value("start").toObject().value("time").toInt(), file.keyEntries.first().hhmmss);
    EXPECT_EQ(item.value("end").toObject().value("time").toInt(), file.keyEntries.last().hhmmss);
}

} // namespace scan_build_tables_test
