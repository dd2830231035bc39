/*
 * Checks the files that stand beside a recording (time table, index file, day map) and the folders
 * writeFolder lays them out in. writeRecording first fills a FileInfo in the manifest;
 * timeTableBytes and indexFileBytes turn that and the same spec into bytes, which Python scripts
 * parse on their own and return as JSON. The results are held against literal values, the
 * FileInfo's key entries and, for offsets, the bytes of the recording itself. A manifest used for
 * several writes gets one FileInfo per recording, in the order of the calls.
 */
#include "ByteWriter.h"
#include "RecordingFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QTextCodec>

namespace side_files_test {

using namespace recgen;
using namespace recgentest;

namespace {

// Python reading of a time table from its documented layout.
QJsonObject ttxWithPython(const QByteArray &bytes)
{
    // Version 1 starts with a byte 1 that shifts the later fields by one. Version 0 starts
    // straight with the date, whose low byte must therefore not be 1; that of 20240131 is 3. Only
    // version 1 has the two averages and 16 zero bytes after the minute map. The last assert wants
    // the entries to end exactly where the bytes do, so surplus bytes fail too.
    const char *script = R"(
import sys, json, struct
b = sys.stdin.buffer.read()
v1 = b[0] == 1
p = 1 if v1 else 0
date, ch, n = struct.unpack_from('<iBB', b, p); p += 6
name = b[p:p + n]; p += n
flag = b[p]; pw = b[p + 1:p + 33]; p += 33
mp = b[p:p + 1440]; p += 1440
gop = ups = None
if v1:
    gop, ups = b[p], b[p + 1]
    zeros = b[p + 2:p + 18]; assert zeros == bytes(16); p += 18
count = struct.unpack_from('<I', b, p)[0]; p += 4
entries = [list(struct.unpack_from('<ii', b, p + 8 * i)) for i in range(count)]
assert p + 8 * count == len(b)
print(json.dumps({'v1': v1, 'date': date, 'channel': ch, 'name': name.hex(), 'flag': flag, 'pw': pw.hex(),
                  'minutes': [i for i in range(1440) if mp[i]], 'gop': gop, 'ups': ups, 'entries': entries}))
)";
    const auto r = testsupport::runPython(script, {}, bytes);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// Two seconds at 25 fps are 50 pictures, and a gop of 10 puts the 5 key frames 400 ms apart. Tests
// that keep these values count on those numbers.
FileSpec smallSpec()
{
    FileSpec s;
    s.video.width = 160;
    s.video.height = 120;
    s.durationMs = 2000;
    s.video.gop = 10;
    return s;
}

} // namespace

TEST(TimeTable, Version1AndVersion0LayoutsPointAtKeyFrameUnits)
{
    QTemporaryDir dir;
    FileSpec spec = smallSpec();
    spec.channel = 9;
    spec.cameraName = "Gate";
    // One second before the full hour, so the recording runs into a second minute and the map must
    // mark both 599 and 600.
    spec.startTime = QTime(9, 59, 59);
    spec.password = "pw";
    spec.audio.codec = AudioCodec::ALaw;
    Manifest m;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
    const FileInfo &f = m.files[0];
    const QByteArray ssf = readAll(dir.filePath("a.ssf"));
    for (int version : {1, 0}) {
        TtxOptions o;
        o.version = version;
        const QJsonObject t = ttxWithPython(timeTableBytes(f, spec, o));
        EXPECT_EQ(t["v1"].toBool(), version == 1);
        EXPECT_EQ(t["date"].toInt(), 20240131);
        EXPECT_EQ(t["channel"].toInt(), 9);
        EXPECT_EQ(t["name"].toString(), QString("47617465"));
        EXPECT_EQ(t["flag"].toInt(), 1);
        EXPECT_EQ(t["pw"].toString(), QString::fromLatin1(passwordField("pw").toHex()));
        EXPECT_EQ(t["minutes"].toArray(), (QJsonArray{9 * 60 + 59, 10 * 60}));
        const QJsonArray entries = t["entries"].toArray();
        // 50 pictures with a key frame every 10: at 0, 400, 800, 1200 and 1600 ms.
        ASSERT_EQ(entries.size(), 5);
        // Whole seconds written as HHMMSS numbers: the key frame at 1200 ms falls on 10:00:00.2
        // and is stored as 100000.
        const int times[5] = {95959, 95959, 95959, 100000, 100000};
        for (int i = 0; i < entries.size(); ++i) {
            const int offset = entries[i].toArray()[0].toInt();
            EXPECT_EQ(entries[i].toArray()[1].toInt(), times[i]);
            // Keeps the reads below inside the file: the flags follow the 4-byte length, and the
            // unit time fills bytes 5 to 8.
            ASSERT_LT(offset + 9, ssf.size());
            EXPECT_EQ(quint8(ssf[offset + 4]), 0x80) << "key flag, video stream 0";
            EXPECT_EQ(getU32(ssf, offset + 5), quint32(i * 400));
        }
        if (version == 1) {
            // The builder's averages: GOP over all units (audio included), and
            // the first measurement of each list is a lone 1.
            EXPECT_EQ(t["gop"].toInt(), f.gop);
            EXPECT_EQ(t["ups"].toInt(), f.unitsPerSecond);
        }
    }
}

TEST(TimeTable, AveragesFollowTheBuilderRule)
{
    QTemporaryDir dir;
    Manifest m;
    // More than 20 s at 25 units per second with a key frame every 25 units.
    FileSpec longSpec = smallSpec();
    longSpec.video.width = 64;
    longSpec.video.height = 48;
    longSpec.video.gop = 25;
    // 22 s give 22 measurements of each kind, the first being 1 and the others 25. Only the last
    // 20 count, so the 1 has dropped out; with exactly 20 s the mean would be (1 + 19 * 25) / 20 =
    // 23.
    longSpec.durationMs = 22000;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), longSpec, m));
    EXPECT_EQ(m.files[0].gop, 25);
    EXPECT_EQ(m.files[0].unitsPerSecond, 25);
    // All units within one second, starting with a key frame.
    FileSpec shortSpec = smallSpec();
    shortSpec.durationMs = 500;
    // The gop is longer than the recording, so the first picture stays the only key frame and its
    // measurement of 1 is the whole average.
    shortSpec.video.gop = 25;
    ASSERT_TRUE(writeRecording(dir.filePath("b.ssf"), shortSpec, m));
    EXPECT_EQ(m.files[1].gop, 1);
    EXPECT_EQ(m.files[1].unitsPerSecond, 1);
}

TEST(TimeTable, BuiltBeforeProtectionHasFlagZeroAndOffsetsWithoutAuth)
{
    QTemporaryDir dir;
    FileSpec spec = smallSpec();
    spec.password = "pw";
    Manifest m;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
    TtxOptions o;
    // Asks for a table made while the recording had no AUTH record. Those 53 bytes lie before the
    // data, so the offsets in such a table are 53 lower than in the recording as it now stands.
    o.builtBeforeProtection = true;
    const QJsonObject t = ttxWithPython(timeTableBytes(m.files[0], spec, o));
    EXPECT_EQ(t["flag"].toInt(), 0);
    EXPECT_EQ(t["pw"].toString(), QString(64, '0'));
    const QJsonArray entries = t["entries"].toArray();
    ASSERT_EQ(entries.size(), m.files[0].keyEntries.size());
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].toArray()[0].toInt(), m.files[0].keyEntries[i].offset - 53);
}

TEST(TimeTable, LocalCodePageNameIsStoredAsUtf8)
{
    QTemporaryDir dir;
    FileSpec spec = smallSpec();
    spec.durationMs = 200;
    // codecForName() returns null where Qt lacks the codec; the assert stops the test before the
    // pointer is used.
    QTextCodec *cp949 = QTextCodec::codecForName("CP949");
    ASSERT_NE(cp949, nullptr);
    const QString name = QString::fromUtf8("\xEC\xA0\x95\xEB\xAC\xB8"); // 정문
    // Two syllables take 2 bytes each in CP949 and 3 in UTF-8, so the recording holds 4 name bytes
    // and the time table 6.
    spec.cameraName = cp949->fromUnicode(name);
    spec.cameraNameUtf8 = false;
    Manifest m;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
    const QByteArray ssf = readAll(dir.filePath("a.ssf"));
    // The name starts 47 bytes into the FILE record at 40: a length byte, the four name bytes, and
    // a zero after them.
    EXPECT_EQ(ssf.mid(40 + 47, 1 + 4 + 1), QByteArray("\x04", 1) + spec.cameraName + QByteArray("\0", 1));
    const QJsonObject t = ttxWithPython(timeTableBytes(m.files[0], spec));
    EXPECT_EQ(QByteArray::fromHex(t["name"].toString().toLatin1()), name.toUtf8());
}

TEST(IndexFile, LayoutMatchesPythonReading)
{
    QTemporaryDir dir;
    FileSpec spec = smallSpec();
    spec.startDate = QDate(2024, 2, 29);
    spec.startTime = QTime(13, 4, 5);
    Manifest m;
    ASSERT_TRUE(writeRecording(dir.filePath("a.ssf"), spec, m));
    // The count is at 8, nine ints of a C struct tm start at 10, and 16-byte entries start at 294.
    // Python counts weekdays from Monday as 0 but struct tm from Sunday, hence + 1 and % 7;
    // Python's day of the year starts at 1, hence - 1.
    const char *script = R"(
import sys, json, struct, time
b = sys.stdin.buffer.read()
count = struct.unpack_from('<H', b, 8)[0]
tm = struct.unpack_from('<9i', b, 10)
assert b[54:294] == bytes(240)
entries = [list(struct.unpack_from('<4i', b, 294 + 16 * i)) for i in range(count)]
assert len(b) == 294 + 16 * count
# day of week / day of year as the C library computes them
t = time.strptime('%04d-%02d-%02d' % (tm[5] + 1900, tm[4] + 1, tm[3]), '%Y-%m-%d')
print(json.dumps({'tm': tm, 'wday': (t.tm_wday + 1) % 7, 'yday': t.tm_yday - 1, 'entries': entries}))
)";
    const auto r = testsupport::runPython(script, {}, indexFileBytes(m.files[0], spec));
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.standardOutput).object();
    const QJsonArray tm = o["tm"].toArray();
    // Second, minute, hour, day, month counted from 0 (February is 1), years since 1900 (2024 is
    // 124), weekday, day of the year (31 + 28 = 59 here) and the daylight saving flag.
    EXPECT_EQ(tm, (QJsonArray{5, 4, 13, 29, 1, 124, o["wday"].toInt(), o["yday"].toInt(), 0}));
    const QJsonArray entries = o["entries"].toArray();
    ASSERT_EQ(entries.size(), 5);
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].toArray()[0].toInt(), m.files[0].keyEntries[i].offset);
        EXPECT_EQ(entries[i].toArray()[1].toInt(), i * 400);
    }
    // Repeated entries, as a recorder may write them.
    const QByteArray twice = indexFileBytes(m.files[0], spec, 2);
    ASSERT_EQ(twice.size(), 294 + 16 * 10);
    EXPECT_EQ(quint8(twice[8]), 10);
    // Copies of an entry lie side by side, 16 bytes apart, and do not follow after the whole list.
    EXPECT_EQ(twice.mid(294, 16), twice.mid(310, 16));
    EXPECT_EQ(twice.mid(294, 16), indexFileBytes(m.files[0], spec).mid(294, 16));
}

TEST(RecordingMap, SixteenMapsAfterTheChannelBlocks)
{
    QByteArray map0(1440, '\0'), map2(1440, '\0');
    map0[0] = 1;
    map2[1439] = 1;
    const QByteArray rdx = recordingMapBytes({map0, QByteArray(1440, '\0'), map2});
    // 8 bytes of head, 16 blocks of 240 bytes and 16 maps of 1440: there is room for sixteen
    // channels although three are passed. The field at 4 counts just the three, 240 + 1440 = 1680
    // each.
    ASSERT_EQ(rdx.size(), 8 + 3840 + 23040);
    EXPECT_EQ(getU32(rdx, 4), 1680u * 3);
    EXPECT_EQ(rdx[3848], 1);
    EXPECT_EQ(rdx[3848 + 2 * 1440 + 1439], 1);
    EXPECT_EQ(rdx.count('\1'), 2);
}

TEST(Folders, BackupLayoutNamesSideFilesAndSwitches)
{
    QTemporaryDir dir;
    FolderSpec spec;
    spec.channels = 2;
    spec.filesPerChannel = 2;
    spec.base = smallSpec();
    spec.base.durationMs = 1500;
    spec.writeIdx = true;
    // The switched size and codec show from a channel's second file on; the first keeps those of
    // the base spec.
    spec.switchWidth = 176;
    spec.switchHeight = 144;
    spec.switchCodec = true;
    Manifest m;
    QString error;
    ASSERT_TRUE(writeFolder(dir.path(), spec, m, &error)) << error.toStdString();
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // Files are spaced in whole seconds, so after 1.5 s of recording the second one is named
    // 12:00:02.
    EXPECT_EQ(names, (QStringList{"CH01_20240131_120000.idx", "CH01_20240131_120000.ssf", "CH01_20240131_120000.ttx",
                                  "CH01_20240131_120002.idx", "CH01_20240131_120002.ssf", "CH01_20240131_120002.ttx",
                                  "CH02_20240131_120000.idx", "CH02_20240131_120000.ssf", "CH02_20240131_120000.ttx",
                                  "CH02_20240131_120002.idx", "CH02_20240131_120002.ssf", "CH02_20240131_120002.ttx"}));
    ASSERT_EQ(m.files.size(), 4);
    EXPECT_EQ(m.files[0].codec, VideoCodec::H264);
    EXPECT_EQ(m.files[1].codec, VideoCodec::HEVC);
    EXPECT_EQ(m.files[1].width, 176);
    // The VIDEO record of the second file says so too (width at offset 26).
    const QByteArray second = readAll(m.files[1].path);
    // A record's size field, 4 bytes in, counts its own head too, so start plus size gives the
    // next record.
    const int video = 40 + int(getU32(second, 44)); // after the FILE record
    EXPECT_EQ(getU32(second, video), quint32(TagVideo));
    EXPECT_EQ(getU32(second, video + 8), 0x49A02F22u);
    EXPECT_EQ(quint8(second[video + 26]) | quint8(second[video + 27]) << 8, 176);
    // Frame counters continue from file to file.
    EXPECT_EQ(m.files[0].videoUnits, 38);
}

// Staggered channels and holes: the names keep the files' whole seconds,
// the unit times carry the stagger, and the files of a channel lie the gap
// apart after their length.
TEST(Folders, StaggeredChannelsAndHolesBetweenFiles)
{
    QTemporaryDir dir;
    FolderSpec spec;
    spec.channels = 3;
    spec.filesPerChannel = 2;
    spec.base = smallSpec();
    spec.base.durationMs = 1500;
    spec.staggerMs = 300;
    spec.gapSeconds = 3;
    Manifest m;
    QString error;
    ASSERT_TRUE(writeFolder(dir.path(), spec, m, &error)) << error.toStdString();
    ASSERT_EQ(m.files.size(), 6);
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        const FileInfo &first = m.files[ch * 2];
        const FileInfo &second = m.files[ch * 2 + 1];
        EXPECT_EQ(first.startTime, 120000);
        EXPECT_EQ(second.startTime, 120005);   // 2 s of file, 3 s of hole
        EXPECT_TRUE(first.path.endsWith(QString("CH0%1_20240131_120000.ssf").arg(ch + 1)));
        EXPECT_TRUE(second.path.endsWith(QString("CH0%1_20240131_120005.ssf").arg(ch + 1)));
        for (const FileInfo *f : {&first, &second}) {
            const UnitInfo &u = m.units[f->unitIndexes.first()];
            // Unit times count from the whole second in the file's name, so they carry the
            // stagger: 600 ms for the third channel.
            EXPECT_EQ(u.unitTimeMs, quint32(300 * ch));
            EXPECT_EQ(u.millisecond, 300 * ch);
            EXPECT_TRUE(u.key);
            ASSERT_FALSE(f->keyEntries.isEmpty());
            EXPECT_EQ(f->keyEntries.first().unitTimeMs, quint32(300 * ch));
            // The length stays: 38 pictures at 25 fps, the last 1.48 s after the first.
            const UnitInfo &last = m.units[f->unitIndexes.last()];
            EXPECT_EQ(last.unitTimeMs, quint32(300 * ch + 1480));
        }
        // The stored unit time (after the 4-byte length and the flags) says so too.
        const QByteArray bytes = readAll(first.path);
        EXPECT_EQ(getU32(bytes, int(first.dataOffset) + 5), quint32(300 * ch));
    }
}

TEST(Folders, RecorderLayoutsWithDayMap)
{
    for (Layout layout : {Layout::Recorder, Layout::RecorderHours}) {
        QTemporaryDir dir;
        FolderSpec spec;
        spec.layout = layout;
        spec.channels = 3;
        spec.filesPerChannel = 1;
        spec.base = smallSpec();
        spec.base.durationMs = 1000;
        spec.base.startTime = QTime(14, 30, 0);
        Manifest m;
        ASSERT_TRUE(writeFolder(dir.path(), spec, m));
        const QString day = dir.filePath("20240131");
        // RecorderHours adds a folder for the hour, while the day map stays in the day folder in
        // both layouts.
        const QString files = layout == Layout::Recorder ? day : day + "/14";
        // Names are HHMMSS followed by the channel, counted from 0, in two digits: 143000 and 02
        // for the third.
        EXPECT_EQ(QDir(files).entryList({"*.ssf", "*.idx"}, QDir::Files, QDir::Name),
                  (QStringList{"14300000.idx", "14300000.ssf", "14300001.idx", "14300001.ssf", "14300002.idx",
                               "14300002.ssf"}));
        const QByteArray rdx = readAll(day + "/20240131.rdx");
        ASSERT_EQ(rdx.size(), 26888);
        EXPECT_EQ(getU32(rdx, 4), 1680u * 3);
        // The one-second recordings stay within 14:30, which is minute 870, so each of the three
        // maps holds a single mark.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rdx[3848 + c * 1440 + 14 * 60 + 30], 1);
        EXPECT_EQ(rdx.count('\1'), 3);
        EXPECT_EQ(m.extraFiles, QStringList{day + "/20240131.rdx"});
    }
}

} // namespace side_files_test
