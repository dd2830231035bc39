// Recordings and side files from the generator in tools/recgen, read back
// by the parsers. The generator is written from the file layouts alone and
// shares no code with the parsers.

#include "Blowfish.h"
#include "Packets.h"
#include "RecGen.h"
#include "RecordFormat.h"
#include "SSFile.h"
#include "TestSupport.h"
#include "TimeTable.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace round_trip_test {

using VORNE_STRUCTURE::HEADERUNIT;
using VORNE_STRUCTURE::ORVA_TTXFILE;
using VORNE_STRUCTURE::VORNE_IDXFILE;

namespace {

// One generated recording together with what the generator says about it. info() takes the first
// manifest entry, so it may be called only after generate() has returned true.
struct Generated {
    recgen::FileSpec spec;
    recgen::Manifest manifest;
    QByteArray bytes;
    const recgen::FileInfo &info() const { return manifest.files.first(); }
};

// Writes the recording to disk and reads it back whole, so tests can use both the file and its
// bytes. The file name depends on the channel alone: two specs with the same channel in one
// directory share a path, so finish with info().path before generating the next.
bool generate(const QTemporaryDir &dir, const recgen::FileSpec &spec, Generated &out)
{
    out.spec = spec;
    QString error;
    const QString path = dir.filePath(QStringLiteral("CH%1.ssf").arg(spec.channel));
    if (!recgen::writeRecording(path, spec, out.manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out.bytes = f.readAll();
    return true;
}

// Does no range check. The offset may equal the size, as long as the caller then passes a
// remaining length of zero.
const uint8_t *at(const QByteArray &b, qint64 offset) { return reinterpret_cast<const uint8_t *>(b.constData()) + offset; }

// apply changes a default FileSpec in place, so a case differs from the defaults only in the
// fields it sets.
struct SpecCase {
    const char *name;
    std::function<void(recgen::FileSpec &)> apply;
};

const QList<SpecCase> &specCases()
{
    // Built once and shared by the header test and the side-file test, so a case added here runs
    // through both.
    static const QList<SpecCase> cases = {
        {"h264 with a-law", [](recgen::FileSpec &s) { s.audio.codec = recgen::AudioCodec::ALaw; }},
        {"hevc, extension, block, every record, mu-law",
         [](recgen::FileSpec &s) {
             s.video.codec = recgen::VideoCodec::HEVC;
             s.unitExtension = true;
             s.unitBlock = true;
             s.audio.codec = recgen::AudioCodec::MuLaw;
             // The file record comes last and the records are in no natural order, so a parser
             // that expects the file record first fails here.
             s.recordOrder = {recgen::TagVideoEx, recgen::TagAuth, recgen::TagEvent, recgen::TagAudio,
                              recgen::TagIFrame, recgen::TagVideo, recgen::TagFile};
             s.channel = 63;
         }},
        {"protected key frames, legacy name, dvi4, other stream, end marker",
         [](recgen::FileSpec &s) {
             s.password = "s3cret";
             s.encipherKeyFrames = true;
             s.protectionValue = 1234;
             // These four bytes are 한글 in the Korean legacy encoding (EUC-KR) and are not valid
             // UTF-8. The header test expects that text back from cameraNameText().
             s.cameraName = QByteArray("\xc7\xd1\xb1\xdb", 4);
             s.cameraNameUtf8 = false;
             s.audio.codec = recgen::AudioCodec::Dvi4;
             s.otherStreamEvery = 5;
             s.endMarker = true;
             s.video.fps = 30;
         }},
        {"past midnight", [](recgen::FileSpec &s) {
             // Starts two seconds before the year ends: a unit at 2000 ms falls on 20250101 at
             // time 0, so day, month and year all have to roll over.
             s.startDate = QDate(2024, 12, 31);
             s.startTime = QTime(23, 59, 58);
             s.video.gop = 10;
         }},
        {"largest unit", [](recgen::FileSpec &s) {
             // A unit of exactly the maximum size must still be accepted; the limit is inclusive.
             s.firstUnitLength = recformat::MAX_UNIT_SIZE;
             s.durationMs = 400;
         }},
    };
    return cases;
}

// Lets ffmpeg decode a bare elementary stream and returns its list of one checksum per decoded
// frame. Such a stream has no container to name its codec, hence the explicit input format. The
// result is empty if the stream can't be written.
QByteArray framemd5(const QTemporaryDir &dir, const QString &name, const QByteArray &stream, recgen::VideoCodec codec)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size())
        return QByteArray();
    // Close before starting ffmpeg, so that the buffered tail of the stream is on disk when the
    // other process reads it.
    f.close();
    const auto r = testsupport::runProcess(QStringLiteral("ffmpeg"),
        {"-v", "error", "-nostdin", "-f", codec == recgen::VideoCodec::HEVC ? "hevc" : "h264", "-i", path,
         "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return r.standardOutput;
}

// Walks the units of a file whose header parses; returns how many parse
// and, in end, where the walk stopped.
int unitsParsed(const std::vector<uint8_t> &exact, qint64 dataOffset, size_t *end = nullptr)
{
    size_t pos = size_t(dataOffset);
    int units = 0;
    while (pos < exact.size()) {
        VORNE::REPLY_DATA r;
        // The parser gets everything up to the end of the file, not just one unit, so it has to
        // find the unit's end from the length field. The walk moves on by the returned value
        // alone, so a unit with length 0 must come back as -1, not as 0.
        const int used = recformat::parseDataUnit(r, exact.data() + pos, exact.size() - pos);
        if (used < 0)
            break;
        pos += size_t(used);
        ++units;
    }
    // After a refused unit this is the offset where that unit starts; after a complete walk it is
    // the file size.
    if (end)
        *end = pos;
    return units;
}

} // namespace

// Parses each spec case and compares the result with the generator's manifest: first the header,
// from memory and from a file, then the units in file order, and last the joined video stream.
// Each message carries the case name, since all cases share these lines.
TEST(GeneratedRecording, HeaderAndEveryUnitParse)
{
    QTemporaryDir dir;
    for (const SpecCase &c : specCases()) {
        recgen::FileSpec spec;
        c.apply(spec);
        Generated g;
        ASSERT_TRUE(generate(dir, spec, g)) << c.name;
        const recgen::FileInfo &info = g.info();

        HEADERUNIT h;
        // On success parse() returns the offset of the first unit, on failure -1. The unit walk
        // below starts at that offset, so a mismatch ends the test here.
        ASSERT_EQ(h.parse(g.bytes), int(info.dataOffset)) << c.name;
        EXPECT_EQ(h.dataOffset(), info.dataOffset) << c.name;
        EXPECT_EQ(h.formatVersion(), info.version) << c.name;
        EXPECT_EQ(h.file.channel, info.channel) << c.name;
        EXPECT_EQ(h.video.width, info.width) << c.name;
        EXPECT_EQ(h.video.height, info.height) << c.name;
        // The manifest keeps date and time as decimal numbers: 31 December 2024 is 20241231 and
        // 23:59:58 is 235958.
        EXPECT_EQ(h.file.year * 10000 + h.file.month * 100 + h.file.day, info.startDate) << c.name;
        EXPECT_EQ(h.file.hour * 10000 + h.file.minute * 100 + h.file.second, info.startTime) << c.name;
        EXPECT_EQ(h.auth.protectionFlag(), info.protectionFlag) << c.name;
        // The field is compared over its full 32 bytes, since it is not a terminated string and
        // the bytes after the password count too.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(h.auth.passwordField), 32), info.passwordField) << c.name;
        if (!spec.password.isEmpty()) {
            EXPECT_TRUE(recformat::passwordMatches(h.auth.passwordField, QString::fromUtf8(spec.password))) << c.name;
            EXPECT_FALSE(recformat::passwordMatches(h.auth.passwordField, QStringLiteral("wrong"))) << c.name;
        }
        // The legacy name needs a literal here, because fromUtf8() can't decode its bytes.
        const QString name = spec.cameraNameUtf8 ? QString::fromUtf8(spec.cameraName) : QStringLiteral("한글");
        EXPECT_EQ(recformat::cameraNameText(h.file), name) << c.name;

        QFile file(info.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The same header is read again through a QIODevice, starting at the beginning of the
        // file, and has to end at the same offset as the parse from memory.
        HEADERUNIT fromDevice;
        ASSERT_TRUE(recformat::readHeaderUnit(file, fromDevice)) << c.name;
        EXPECT_EQ(fromDevice.dataOffset(), info.dataOffset) << c.name;

        // Walk every unit as the channel reader does.
        qint64 pos = info.dataOffset;
        QByteArray elementary;
        for (int idx : info.unitIndexes) {
            const recgen::UnitInfo &u = g.manifest.units[idx];
            // pos is the sum of the parsed lengths while u.offset comes from the generator, so a
            // wrong length shows up at the next unit. It has to stop the test, since each later
            // position would be wrong as well.
            ASSERT_EQ(pos, u.offset) << c.name;
            VORNE::REPLY_DATA unit;
            ASSERT_EQ(recformat::parseDataUnit(unit, at(g.bytes, pos), size_t(g.bytes.size() - pos)), u.length) << c.name;
            EXPECT_EQ(unit.streamNumber(), u.stream) << c.name;
            EXPECT_EQ(unit.isKeyFrame(), u.key) << c.name;
            EXPECT_EQ(unit.unitTime, u.unitTimeMs) << c.name;
            // This is the payload as stored, still enciphered where the spec asks for it. The
            // plain bytes are compared further down, after deciphering.
            ASSERT_EQ(unit.payload, u.payload) << c.name << " unit at " << u.offset;
            if (u.video) {
                READVSTREAM v;
                ASSERT_TRUE(recformat::fillVideoPacket(h, unit, info.channel, 25, v));
                EXPECT_EQ(v.date, u.date) << c.name;
                EXPECT_EQ(v.time, u.time) << c.name;
                EXPECT_EQ(v.millisecond, u.millisecond) << c.name;
                // The codec gives 2 for H.264 or 4 for HEVC, and a key frame adds 1: an HEVC key
                // frame has 5, an H.264 frame that is no key frame has 2.
                EXPECT_EQ(v.flags, (info.codec == recgen::VideoCodec::HEVC ? 4 : 2) + (u.key ? 1 : 0)) << c.name;
                EXPECT_EQ(v.cameraName, name.toUtf8()) << c.name;
                QByteArray payload = v.data;
                // A packet with protection type 19 is deciphered in place before the comparison.
                // Any other packet must already equal the plain bytes, so a missing or needless
                // mark fails at the payload check.
                if (v.protectionType == 19) {
                    EXPECT_EQ(v.protectionValue, spec.protectionValue) << c.name;
                    ASSERT_TRUE(blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(payload.data()), size_t(payload.size())));
                }
                EXPECT_EQ(payload, u.plain) << c.name;
                elementary += payload;
            } else if (u.stream == spec.audioStream) {
                READASTREAM a;
                ASSERT_TRUE(recformat::fillAudioPacket(h, unit, info.channel, a));
                // The expected codec types are 3 for DVI4, 4 for A-law and 5 for mu-law.
                EXPECT_EQ(a.codecType, spec.audio.codec == recgen::AudioCodec::Dvi4 ? 3 : spec.audio.codec == recgen::AudioCodec::ALaw ? 4 : 5) << c.name;
                EXPECT_EQ(a.sampleRate, spec.audio.sampleRate) << c.name;
                EXPECT_EQ(a.time, u.time) << c.name;
            }
            pos += u.length;
        }
        // The frames joined in file order must give the whole source stream. This also catches a
        // video unit that is missing from the walk, which the checks per unit would not notice.
        EXPECT_EQ(elementary, info.elementary) << c.name;
        if (spec.endMarker) {
            VORNE::REPLY_DATA end;
            // pos now stands on the end marker. parseDataUnit() answers -1 as it does for a
            // damaged unit; only parseUnitHead() tells the two apart, by returning End.
            EXPECT_EQ(recformat::parseDataUnit(end, at(g.bytes, pos), size_t(g.bytes.size() - pos)), -1) << c.name;
            recformat::UnitHead head;
            EXPECT_EQ(recformat::parseUnitHead(at(g.bytes, pos), size_t(g.bytes.size() - pos), false, head),
                      recformat::UnitHeadResult::End) << c.name;
        }
    }
}

// Reads old-layout units by their heads only: length, time and key flag are compared with the
// manifest, the payloads are not.
TEST(GeneratedRecording, OldLayoutUnitHeads)
{
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.version = recgen::kOldVersion;
    spec.recordOrder = {recgen::TagVideo, recgen::TagAuth, recgen::TagFile};
    Generated g;
    ASSERT_TRUE(generate(dir, spec, g));
    HEADERUNIT h;
    ASSERT_GE(h.parse(g.bytes), 0);
    // The header decides which layout applies. The loop passes true to parseUnitHead() on the
    // strength of this check.
    ASSERT_TRUE(h.usesOldUnitLayout());
    qint64 pos = h.dataOffset();
    for (int idx : g.info().unitIndexes) {
        const recgen::UnitInfo &u = g.manifest.units[idx];
        recformat::UnitHead head;
        ASSERT_EQ(recformat::parseUnitHead(at(g.bytes, pos), size_t(g.bytes.size() - pos), true, head),
                  recformat::UnitHeadResult::Ok);
        EXPECT_EQ(pos, u.offset);
        EXPECT_EQ(int(head.len), u.length);
        EXPECT_EQ(head.unitTime, u.unitTimeMs);
        EXPECT_EQ((head.flags & 0x80) != 0, u.key);
        pos += head.len;
    }
    // The lengths must add up to the exact file size, so neither a unit nor stray bytes may be
    // left after the last head.
    EXPECT_EQ(pos, g.bytes.size());
}

// Sends the video through the parser and compares the decoded frames with those of the source
// stream, so the check does not rest on byte comparison alone. It is skipped where ffmpeg is not
// installed.
TEST(GeneratedRecording, DecodedVideoEqualsTheSourceStream)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg missing";
    QTemporaryDir dir;
    for (recgen::VideoCodec codec : {recgen::VideoCodec::H264, recgen::VideoCodec::HEVC}) {
        recgen::FileSpec spec;
        spec.video.codec = codec;
        spec.durationMs = 2000;
        spec.password = "pw";
        spec.encipherKeyFrames = true;
        spec.audio.codec = recgen::AudioCodec::MuLaw;
        Generated g;
        ASSERT_TRUE(generate(dir, spec, g));
        HEADERUNIT h;
        ASSERT_GE(h.parse(g.bytes), 0);
        QByteArray parsed;
        int frames = 0;
        for (qint64 pos = h.dataOffset(); pos < g.bytes.size();) {
            VORNE::REPLY_DATA unit;
            const int used = recformat::parseDataUnit(unit, at(g.bytes, pos), size_t(g.bytes.size() - pos));
            // Stops the test on 0 as well as on -1, since the loop advances by used and would
            // otherwise never end.
            ASSERT_GT(used, 0);
            // Audio units lie between the video units and would corrupt the elementary stream if
            // they were joined in.
            if (unit.streamNumber() == h.video.streamNumber) {
                READVSTREAM v;
                recformat::fillVideoPacket(h, unit, 0, 25, v);
                if (v.protectionType == 19)
                    blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(v.data.data()), size_t(v.data.size()));
                parsed += v.data;
                ++frames;
            }
            pos += used;
        }
        const QByteArray fromParse = framemd5(dir, QStringLiteral("parsed.es"), parsed, codec);
        const QByteArray fromSource = framemd5(dir, QStringLiteral("source.es"), g.info().elementary, codec);
        // framemd5() returns an empty result on failure, and two empty results would compare equal
        // below.
        ASSERT_FALSE(fromSource.isEmpty());
        EXPECT_EQ(fromParse, fromSource);
        // Each frame line starts with the stream index 0 and a comma, and the header lines above
        // start with #. Counting these line starts gives the number of decoded frames, which must
        // be one per video unit.
        EXPECT_EQ(fromSource.count("\n0,") , g.info().videoUnits);
        EXPECT_EQ(frames, g.info().videoUnits);
    }
}

// Builds the time table and the index file from the same key-frame list and checks that both parse
// back to it, entry by entry, for each spec case.
TEST(GeneratedSideFiles, TimeTablesAndIndexFilesParse)
{
    QTemporaryDir dir;
    for (const SpecCase &c : specCases()) {
        recgen::FileSpec spec;
        c.apply(spec);
        Generated g;
        ASSERT_TRUE(generate(dir, spec, g)) << c.name;
        const recgen::FileInfo &info = g.info();
        const int keys = info.keyEntries.size();
        // Without key frames the loops below would check nothing, and keyEntries.last() needs at
        // least one entry.
        ASSERT_GT(keys, 0) << c.name;

        for (int version : {1, 0}) {
            recgen::TtxOptions options;
            options.version = version;
            const QByteArray bytes = recgen::timeTableBytes(info, spec, options);
            ORVA_TTXFILE t;
            // parse() returns the number of bytes it used; equality with the size means nothing is
            // left over.
            ASSERT_EQ(t.parse(bytes), bytes.size()) << c.name << " v" << version;
            EXPECT_EQ(t.version, version) << c.name;
            EXPECT_EQ(t.date, info.startDate) << c.name;
            EXPECT_EQ(t.channel, info.channel) << c.name;
            EXPECT_EQ(t.protectionFlag, info.protectionFlag) << c.name;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(t.passwordField), 32), info.passwordField) << c.name;
            // One byte for each minute of the day, 24 * 60 = 1440.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(t.minuteMap), 1440), info.minuteMap) << c.name;
            ASSERT_EQ(int(t.count), keys) << c.name;
            for (int i = 0; i < keys; ++i) {
                EXPECT_EQ(t.offsets[i], info.keyEntries[i].offset) << c.name;
                EXPECT_EQ(t.times[i], info.keyEntries[i].hhmmss) << c.name;
            }
            // Entry times never fall back, across midnight too (whole seconds:
            // key frames of one second share a time); the last one is the
            // last key frame's.
            const QVector<QDateTime> when = t.entryDateTimes();
            ASSERT_EQ(when.size(), keys);
            for (int i = 1; i < keys; ++i)
                EXPECT_LE(when[i - 1], when[i]) << c.name;
            const QDateTime start(spec.startDate, spec.startTime);
            // The table keeps whole seconds, so the key frame's time is rounded down: 2733 ms
            // becomes 2733 - 733 = 2000 ms after the start. Counting from the start date makes the
            // expected value cross midnight correctly.
            EXPECT_EQ(when.last(), start.addMSecs(info.keyEntries.last().unitTimeMs - info.keyEntries.last().unitTimeMs % 1000))
                << c.name;
            // The GOP, the units per second and the writer are checked for version 1 only; for
            // version 0 the checks end with the entry times.
            if (version == 1) {
                EXPECT_EQ(t.gop, info.gop) << c.name;
                EXPECT_EQ(t.unitsPerSecond, info.unitsPerSecond) << c.name;
                // Our writer produces the same bytes.
                EXPECT_EQ(t.toBytes(), bytes) << c.name;
                const QString path = dir.filePath(QStringLiteral("out.ttx"));
                // The same path is written again for each case, so the writer has to replace the
                // old content: bytes left from a longer earlier table would break the comparison.
                ASSERT_TRUE(recformat::writeTimeTable(path, t));
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), bytes) << c.name;
            }
        }

        const QByteArray idx = recgen::indexFileBytes(info, spec);
        VORNE_IDXFILE x;
        ASSERT_EQ(x.parse(idx), idx.size()) << c.name;
        ASSERT_EQ(x.entries.size(), keys) << c.name;
        for (int i = 0; i < keys; ++i) {
            EXPECT_EQ(x.entries[i].offset, info.keyEntries[i].offset) << c.name;
            // Index entries hold milliseconds since the start of the recording, unlike the clock
            // times of the time table. entryClockTime() turns them into the hhmmss value that both
            // files must agree on.
            EXPECT_EQ(uint32_t(x.entries[i].milliseconds), info.keyEntries[i].unitTimeMs) << c.name;
            recformat::ClockTime ct;
            ASSERT_TRUE(x.entryClockTime(i, ct)) << c.name;
            EXPECT_EQ(ct.time, info.keyEntries[i].hhmmss) << c.name;
        }
    }
}

// The loaders are given only the recording's path and must find the matching side file themselves.
// With two channels in one folder, the channel check shows that each recording gets its own table.
TEST(GeneratedSideFiles, LoadersFindTheGeneratorsFiles)
{
    QTemporaryDir dir;
    recgen::FolderSpec folder;
    folder.channels = 2;
    // Needed for the loadIndexFileFor() check below.
    folder.writeIdx = true;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), folder, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 2);
    for (const recgen::FileInfo &info : manifest.files) {
        ORVA_TTXFILE t;
        ASSERT_TRUE(recformat::loadTimeTableFor(info.path, t)) << info.path.toStdString();
        EXPECT_EQ(int(t.count), info.keyEntries.size());
        EXPECT_EQ(t.channel, info.channel);
        VORNE_IDXFILE x;
        ASSERT_TRUE(recformat::loadIndexFileFor(info.path, x)) << info.path.toStdString();
        EXPECT_EQ(x.entries.size(), info.keyEntries.size());
    }
}

TEST(GeneratedRecording, BufferedReaderDeliversEveryUnit)
{
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.audio.codec = recgen::AudioCodec::ALaw;
    spec.firstUnitLength = 1536 * 1024; // a unit larger than the refill threshold
    Generated g;
    ASSERT_TRUE(generate(dir, spec, g));
    SSFile file;
    ASSERT_TRUE(file.open(g.info().path));
    ASSERT_TRUE(file.seek(g.info().dataOffset));
    // One buffer large enough for any permitted unit. The length is checked against the same limit
    // before the unit is read into it.
    QByteArray unit(int(recformat::MAX_UNIT_SIZE), '\0');
    int count = 0;
    for (;;) {
        char head[4];
        // A short read of the head ends the loop. That alone could also be a reader giving up
        // early, so the count after the loop has to match the manifest.
        if (file.read(head, 4, true) != 4)
            break;
        // Little-endian: the bytes 00 00 18 00 give 1572864, the length of the first unit. The
        // casts to uint8_t keep a byte of 0x80 or more from being sign-extended, and the top byte
        // is widened before the shift so that it can't reach the sign bit of an int.
        const uint32_t len = uint8_t(head[0]) | uint8_t(head[1]) << 8 | uint8_t(head[2]) << 16 | uint32_t(uint8_t(head[3])) << 24;
        ASSERT_LE(len, recformat::MAX_UNIT_SIZE);
        std::memcpy(unit.data(), head, 4);
        // The length includes the four bytes already read, so only len - 4 remain. The head is
        // copied in front because parseDataUnit() expects the unit from its length field on.
        ASSERT_EQ(file.read(unit.data() + 4, len - 4, true), qint64(len - 4));
        VORNE::REPLY_DATA r;
        ASSERT_EQ(recformat::parseDataUnit(r, reinterpret_cast<const uint8_t *>(unit.constData()), len), int(len));
        const recgen::UnitInfo &u = g.manifest.units[g.info().unitIndexes[count]];
        ASSERT_EQ(r.payload, u.payload) << count;
        ++count;
    }
    EXPECT_EQ(count, g.info().unitIndexes.size());
}

// Applies one damage at a time to a good recording and checks where parsing stops: in the header,
// at the damaged unit, or in a side file.
TEST(GeneratedCorruptions, AreRefusedWithoutReadingOutOfBounds)
{
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.durationMs = 1000;
    spec.recordOrder = {recgen::TagFile, recgen::TagVideo, recgen::TagAudio, recgen::TagAuth};
    spec.audio.codec = recgen::AudioCodec::ALaw;
    Generated g;
    ASSERT_TRUE(generate(dir, spec, g));
    const recgen::FileInfo &info = g.info();

    struct Case {
        const char *spec;
        bool headerFails;   // else: the unit walk stops early
    } cases[] = {
        {"truncate:100", true},
        {"record-size:video:7", true},
        {"record-size:file:100000", true},
        {"record-size:auth:-1", true},
        {"container-size:5", true},
        {"container-size:2147483647", true},
        {"unit-length:0:0", false},
        {"unit-length:1:-1", false},
        {"unit-length:2:4194305", false},
        {"unit-length:3:10", false},
        {"end-marker:4", false},
    };
    for (const Case &c : cases) {
        recgen::CorruptSpec cs;
        QString error;
        ASSERT_TRUE(recgen::parseCorruption(QString::fromLatin1(c.spec), cs, &error)) << c.spec << error.toStdString();
        // Each case damages a fresh copy, so the effects don't add up.
        QByteArray bytes = g.bytes;
        ASSERT_TRUE(recgen::corrupt(bytes, info, cs, 1, &error)) << c.spec << error.toStdString();
        // The vector ends exactly at the last byte, whereas a QByteArray keeps a terminating zero
        // after its data. A memory checker such as AddressSanitizer can therefore see a read of
        // even one byte too many.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        HEADERUNIT h;
        const int end = h.parse(exact.data(), exact.size());
        if (c.headerFails) {
            EXPECT_EQ(end, -1) << c.spec;
            continue;
        }
        ASSERT_GE(end, 0) << c.spec;
        // Units count from 0, so the index of the damaged one is also the number of intact units
        // before it: with unit-length:3:10 exactly three must parse.
        EXPECT_EQ(unitsParsed(exact, h.dataOffset()), cs.index) << c.spec;
    }

    // Truncated anywhere inside the units: the walk ends without a bad read.
    for (qint64 cut = info.dataOffset; cut < g.bytes.size(); cut += 97) {
        std::vector<uint8_t> exact(g.bytes.begin(), g.bytes.begin() + cut);
        size_t end = 0;
        unitsParsed(exact, info.dataOffset, &end);
        ASSERT_LE(end, exact.size());
    }

    // Side-file corruptions.
    const QByteArray ttx = recgen::timeTableBytes(info, spec);
    // 86401 is one more than a day has seconds, -1 tests the sign, and 1000 is a count far below
    // the first that still has to be refused for a one-second recording.
    for (const char *text : {"ttx-count:86401", "ttx-count:-1", "ttx-count:1000"}) {
        recgen::CorruptSpec cs;
        ASSERT_TRUE(recgen::parseCorruption(QString::fromLatin1(text), cs));
        QByteArray bytes = ttx;
        ASSERT_TRUE(recgen::corrupt(bytes, info, cs, 1));
        ORVA_TTXFILE t;
        EXPECT_EQ(t.parse(bytes), -1) << text;
    }
    const QByteArray idx = recgen::indexFileBytes(info, spec);
    recgen::CorruptSpec cs;
    ASSERT_TRUE(recgen::parseCorruption(QStringLiteral("idx-count:60000"), cs));
    QByteArray badIdx = idx;
    ASSERT_TRUE(recgen::corrupt(badIdx, info, cs, 1));
    VORNE_IDXFILE x;
    EXPECT_EQ(x.parse(badIdx), -1);
}

TEST(GeneratedCorruptions, TextsAndUnitPartsRunningPastTheirRecordAreRefused)
{
    // Each overrun is by one byte and the file goes on after it: only a
    // parser bounded by the record or unit, not by the bytes it was given,
    // refuses these.
    QTemporaryDir dir;
    recgen::FileSpec spec;
    spec.durationMs = 1000;
    spec.video.width = 64;
    spec.video.height = 48;
    spec.recordOrder = {recgen::TagFile, recgen::TagVideo, recgen::TagAudio, recgen::TagAuth};
    spec.audio.codec = recgen::AudioCodec::ALaw;
    // The extension and the block are switched on so that the units contain the parts that the
    // block and extra overruns damage.
    spec.unitExtension = true;
    spec.unitBlock = true;
    Generated g;
    ASSERT_TRUE(generate(dir, spec, g));
    const recgen::FileInfo &info = g.info();

    const std::vector<uint8_t> intact(g.bytes.begin(), g.bytes.end());
    // The undamaged file must parse to its last unit first; only then does an early stop below
    // point to the damage.
    ASSERT_EQ(unitsParsed(intact, info.dataOffset), info.unitOffsets.size());

    struct Case {
        const char *spec;
        bool headerFails; // else: the unit walk stops at the damaged unit
    } cases[] = {
        {"text-overrun:name", true},
        {"text-overrun:second", true},
        {"block-overrun:0", false},
        {"block-overrun:7", false},
        {"extra-overrun:3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        recgen::CorruptSpec cs;
        QString error;
        ASSERT_TRUE(recgen::parseCorruption(QString::fromLatin1(c.spec), cs, &error)) << error.toStdString();
        QByteArray bytes = g.bytes;
        ASSERT_TRUE(recgen::corrupt(bytes, info, cs, 1, &error)) << error.toStdString();
        const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        HEADERUNIT h;
        const int end = h.parse(exact.data(), exact.size());
        // QBuffer works on bytes directly and does not copy it, so bytes must outlive the device
        // and must not be changed while it is open.
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        HEADERUNIT fromDevice;
        if (c.headerFails) {
            EXPECT_EQ(end, -1);
            // Reading from a device is a separate entry point and must refuse the same header as
            // the parse from memory.
            EXPECT_FALSE(recformat::readHeaderUnit(device, fromDevice));
            continue;
        }
        // In these cases the damage lies in a unit, so the header must still parse in full, both
        // from memory and from the device.
        ASSERT_EQ(end, int(info.dataOffset));
        EXPECT_TRUE(recformat::readHeaderUnit(device, fromDevice));
        EXPECT_EQ(unitsParsed(exact, info.dataOffset), cs.index);
        // The damaged unit itself, with the rest of the file behind it.
        const size_t at = size_t(info.unitOffsets[cs.index]);
        VORNE::REPLY_DATA r;
        EXPECT_EQ(recformat::parseDataUnit(r, exact.data() + at, exact.size() - at), -1);
    }
}

} // namespace round_trip_test
