/*
 * Reads back the recordings that writeRecording and writeFolder put on disk and checks them with
 * outside tools: ffmpeg and ffprobe for the pictures, Python for layout and cipher, plain byte
 * offsets for single header fields. A test fills a spec, writes it into a temporary folder, and
 * compares what it reads with the spec and with the Manifest the same call filled. Indexes such as
 * m.files[0] rely on that Manifest having been empty before the write, since a further write adds
 * to it.
 */
#include "RecordingFixture.h"
#include "ByteWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>

namespace recording_writer_test {

using namespace recgen;
using namespace recgentest;

namespace {

// EXPECT reports a refused write with the writer's own error text, and the returned false lets the
// caller stop through ASSERT_TRUE. The ASSERT macros cannot be used in here, because they need a
// function that returns void.
bool writeOne(const QString &path, const FileSpec &spec, Manifest &m)
{
    QString error;
    const bool ok = writeRecording(path, spec, m, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

QString sha256(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

} // namespace

// One encoder setting. The recording made from it lasts one second, so fps is also the number of
// pictures. The name becomes part of the gtest name and must keep to letters, digits and
// underscores.
struct VideoCase {
    const char *name;
    VideoCodec codec;
    int fps, gop, slices;
    bool aud;
    int width, height;
};
void PrintTo(const VideoCase &c, std::ostream *os) { *os << c.name; }

class VideoStreams : public ::testing::TestWithParam<VideoCase> {};

// The elementary stream decodes with FFmpeg into exactly the pictures written,
// at the size asked, with parameter sets in band on every key frame.
TEST_P(VideoStreams, DecodeWithFfmpegAndCarryParameterSets)
{
    const VideoCase c = GetParam();
    QTemporaryDir dir;
    FileSpec spec;
    spec.video.codec = c.codec;
    spec.video.fps = c.fps;
    spec.video.gop = c.gop;
    spec.video.slices = c.slices;
    spec.video.accessUnitDelimiters = c.aud;
    spec.video.width = c.width;
    spec.video.height = c.height;
    spec.durationMs = 1000;
    Manifest m;
    ASSERT_TRUE(writeOne(dir.filePath("a.ssf"), spec, m));
    const FileInfo &f = m.files[0];
    const bool hevc = c.codec == VideoCodec::HEVC;
    ASSERT_EQ(f.videoUnits, c.fps);

    const QString es = dir.filePath(hevc ? "a.hevc" : "a.h264");
    QFile out(es);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.elementary);
    // Closing flushes QFile's buffer; ffmpeg and ffprobe open the path from their own processes
    // and could otherwise see a short file.
    out.close();
    EXPECT_EQ(ffmpegFrameCount(es, hevc ? "hevc" : "h264"), c.fps);
    const auto probe = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", es});
    EXPECT_EQ(probe.standardOutput.trimmed(),
              QByteArray(hevc ? "hevc" : "h264") + "," + QByteArray::number(c.width) + "," + QByteArray::number(c.height));

    int keys = 0;
    for (int i = 0; i < m.units.size(); ++i) {
        const UnitInfo &u = m.units[i];
        EXPECT_EQ(u.key, i % c.gop == 0) << i;
        // Integer division drops the fraction: at 30 fps pictures 1, 2 and 3 get 33, 66 and 100
        // ms.
        EXPECT_EQ(u.unitTimeMs, quint32(i * 1000 / c.fps));
        const QVector<int> types = nalTypes(u.plain, hevc);
        ASSERT_FALSE(types.isEmpty());
        // An access unit delimiter has to be the first NAL unit of its picture: type 35 in HEVC, 9
        // in H.264.
        if (c.aud) {
            EXPECT_EQ(types.first(), hevc ? 35 : 9) << i;
        }
        // Counts only NAL units that carry picture data: types below 32 in HEVC, and in H.264 type
        // 1 for a non-IDR slice and 5 for an IDR slice. Parameter sets and delimiters stay out of
        // the count.
        const int slices = std::count_if(types.begin(), types.end(), [&](int t) { return hevc ? t < 32 : (t == 1 || t == 5); });
        EXPECT_EQ(slices, c.slices) << i;
        // A decoder must be able to start at a key frame, so it has to hold VPS, SPS and PPS (32,
        // 33, 34) in HEVC, and SPS, PPS and an IDR slice (7, 8, 5) in H.264.
        if (u.key) {
            ++keys;
            if (hevc) {
                EXPECT_TRUE(types.contains(32) && types.contains(33) && types.contains(34)) << i;
            } else {
                EXPECT_TRUE(types.contains(7) && types.contains(8) && types.contains(5)) << i;
            }
        }
    }
    // Rounded up, since a last group that is cut short still begins with a key frame: 25 pictures
    // with a gop of 12 give (25 + 11) / 12 = 3, at pictures 0, 12 and 24.
    EXPECT_EQ(keys, (c.fps + c.gop - 1) / c.gop);
    EXPECT_EQ(f.keyEntries.size(), keys);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, VideoStreams,
    ::testing::Values(VideoCase{"h264", VideoCodec::H264, 25, 25, 1, false, 320, 240},
                      VideoCase{"h264_30fps_slices_aud", VideoCodec::H264, 30, 10, 3, true, 320, 240},
                      VideoCase{"hevc", VideoCodec::HEVC, 25, 12, 1, false, 320, 240},
                      VideoCase{"hevc_slices_aud_small", VideoCodec::HEVC, 10, 5, 2, true, 176, 144}),
    [](const ::testing::TestParamInfo<VideoCase> &i) { return std::string(i.param.name); });

TEST(RecordingWriter, ThirtyFramesPerSecondStepBy33And34Ms)
{
    QTemporaryDir dir;
    FileSpec spec;
    spec.video.fps = 30;
    spec.durationMs = 1000;
    Manifest m;
    ASSERT_TRUE(writeOne(dir.filePath("a.ssf"), spec, m));
    QVector<int> steps;
    for (int i = 1; i < m.units.size(); ++i)
        steps.append(int(m.units[i].unitTimeMs - m.units[i - 1].unitTimeMs));
    // The times are 0, 33, 66, 100, 133, 166 and 200 ms. Rounding each time from the picture
    // number keeps the error from adding up; steps of a constant 33 ms would put the last picture
    // at 957 instead of 966.
    EXPECT_EQ(steps.mid(0, 6), (QVector<int>{33, 33, 34, 33, 33, 34}));
    EXPECT_EQ(m.units.last().unitTimeMs, 966u);
}

// The written bytes, walked by an independent reader, agree with the
// manifest: record order and sizes, unit offsets, lengths, flags and payloads.
struct LayoutCase {
    const char *name;
    // Header records in the order to be written. The data unit record is not listed; the writer
    // puts it last by itself, so the walk finds one record more than this.
    QVector<quint32> order;
    int version;
    bool extension, block, endMarker;
    AudioCodec audio;
};
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class RecordingLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordingLayout, IndependentWalkMatchesManifest)
{
    const LayoutCase c = GetParam();
    QTemporaryDir dir;
    FileSpec spec;
    spec.recordOrder = c.order;
    spec.version = c.version;
    spec.unitExtension = c.extension;
    spec.unitBlock = c.block;
    spec.endMarker = c.endMarker;
    spec.audio.codec = c.audio;
    spec.channel = 5;
    spec.videoStream = 2;
    spec.audioStream = 3;
    spec.durationMs = 1200;
    Manifest m;
    const QString path = dir.filePath("a.ssf");
    ASSERT_TRUE(writeOne(path, spec, m));
    const QJsonObject walk = walkWithPython(path);
    const QJsonArray recs = walk["records"].toArray();
    ASSERT_EQ(recs.size(), c.order.size() + 1);
    for (int i = 0; i < c.order.size(); ++i)
        EXPECT_EQ(quint32(recs[i].toArray()[0].toDouble()), c.order[i]);
    EXPECT_EQ(quint32(recs.last().toArray()[0].toDouble()), quint32(TagDataUnit));
    EXPECT_EQ(walk["dataOffset"].toInt(), m.files[0].dataOffset);
    EXPECT_EQ(walk["tail"].toString(), c.endMarker ? QString("0000faff") : QString());

    const QJsonArray units = walk["units"].toArray();
    ASSERT_EQ(units.size(), m.units.size());
    int audioUnits = 0;
    for (int i = 0; i < units.size(); ++i) {
        const QJsonArray u = units[i].toArray();
        const UnitInfo &e = m.units[i];
        EXPECT_EQ(u[0].toInt(), e.offset);
        EXPECT_EQ(u[1].toInt(), e.length);
        // The low four bits are the stream number, 0x80 marks a key frame and 0x40 an extension,
        // expected only from version 30 on. A key frame on video stream 2 with an extension has
        // 0xC2 in these bits.
        const int flags = u[2].toInt();
        EXPECT_EQ(flags & 0x0f, e.video ? 2 : 3);
        EXPECT_EQ(bool(flags & 0x80), e.key);
        EXPECT_EQ(bool(flags & 0x40), c.extension && c.version >= 30);
        EXPECT_EQ(quint32(u[3].toDouble()), e.unitTimeMs);
        EXPECT_EQ(u[4].toString(), sha256(e.payload));
        // Equal times are allowed, because 40 ms audio blocks can start together with pictures
        // that are also 40 ms apart.
        if (i > 0) {
            EXPECT_GE(e.unitTimeMs, m.units[i - 1].unitTimeMs);
        }
        audioUnits += e.video ? 0 : 1;
    }
    EXPECT_EQ(audioUnits, c.audio == AudioCodec::None ? 0 : 30); // 40 ms blocks over 1.2 s
}

INSTANTIATE_TEST_SUITE_P(
    Generator, RecordingLayout,
    ::testing::Values(
        LayoutCase{"current", {TagFile, TagVideo, TagAudio, TagAuth}, 30, false, false, false, AudioCodec::None},
        LayoutCase{"reordered_all_records", {TagAuth, TagVideoEx, TagAudio, TagEvent, TagVideo, TagIFrame, TagFile},
                   30, true, true, true, AudioCodec::ALaw},
        LayoutCase{"extension_dvi4", {TagFile, TagVideo, TagAudio}, 31, true, false, false, AudioCodec::Dvi4},
        LayoutCase{"old_layout", {TagFile, TagVideo, TagAudio, TagAuth}, 20, false, false, false, AudioCodec::MuLaw}),
    [](const ::testing::TestParamInfo<LayoutCase> &i) { return std::string(i.param.name); });

TEST(RecordingWriter, FileRecordCarriesStartChannelNameAndVersion)
{
    QTemporaryDir dir;
    FileSpec spec;
    spec.channel = 63;
    spec.startDate = QDate(2023, 12, 31);
    // One second before midnight on the last day of the year, so day, month and year all change
    // within the recording.
    spec.startTime = QTime(23, 59, 59);
    spec.cameraName = "Gate";
    spec.recordOrder = {TagFile};
    Manifest m;
    ASSERT_TRUE(writeOne(dir.filePath("a.ssf"), spec, m));
    const QByteArray b = readAll(dir.filePath("a.ssf"));
    const int r = 40; // FILE is the first record
    EXPECT_EQ(quint8(b[r + 8]), 30);
    EXPECT_EQ(quint8(b[r + 19]) | (quint8(b[r + 20]) << 8), 2023);
    // Month 12, day 31, hour 23, minute 59 and second 59, one byte each, after the year stored low
    // byte first.
    EXPECT_EQ(QByteArray(b.constData() + r + 21, 5), QByteArray("\x0c\x1f\x17\x3b\x3b", 5));
    EXPECT_EQ(quint8(b[r + 46]), 63);
    EXPECT_EQ(b.mid(r + 47, 5), QByteArray("\x04Gate"));
    // Units after midnight carry the next day.
    EXPECT_EQ(m.units[0].date, 20231231);
    EXPECT_EQ(m.units.last().date, 20240101);
    EXPECT_EQ(m.units.last().time, 2); // 3960 ms after 23:59:59
    EXPECT_EQ(m.files[0].endDate, 20240101);
}

TEST(RecordingWriter, ProtectedRecordingEnciphersPasswordAndKeyFramePrefixes)
{
    QTemporaryDir dir;
    FileSpec spec;
    spec.password = "pw1234";
    spec.encipherKeyFrames = true;
    spec.protectionValue = 7;
    spec.video.gop = 10;
    spec.durationMs = 1000;
    Manifest m;
    const QString path = dir.filePath("a.ssf");
    ASSERT_TRUE(writeOne(path, spec, m));
    const QByteArray b = readAll(path);
    // FILE first: protection type 19 and value; AUTH last of the four records.
    EXPECT_EQ(quint8(b[40 + 29]), 19);
    EXPECT_EQ(quint8(b[40 + 30]), 7);
    // Counts back from the first data byte: the data unit record's head takes 8 bytes and the AUTH
    // record before it 53. Inside AUTH the password field starts at 21, and 21 + 32 = 53 ends the
    // record.
    const int auth = int(m.files[0].dataOffset) - 8 - 53;
    EXPECT_EQ(getU32(b, auth), quint32(TagAuth));
    EXPECT_EQ(quint8(b[auth + 17]), 1);
    EXPECT_EQ(m.files[0].authRecordSize, 53);

    // Decipher with Python's Blowfish: the password field and each key frame's
    // first 32 bytes; other frames are stored as encoded.
    QByteArray input = b.mid(auth + 21, 32);
    // The password field and the key frame prefixes go into one buffer. ECB treats each 8-byte
    // block by itself, so the joined 32-byte pieces decipher as they would one by one.
    for (const UnitInfo &u : m.units)
        if (u.key)
            input.append(u.payload.left(32));
    const char *script = R"(
import sys, warnings
warnings.simplefilter('ignore')
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
d = Cipher(algorithms.Blowfish(bytes.fromhex('5e6f7081')), modes.ECB()).decryptor()
print((d.update(sys.stdin.buffer.read()) + d.finalize()).hex())
)";
    const auto r = testsupport::runPython(script, {}, input);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QByteArray plain = QByteArray::fromHex(r.standardOutput.trimmed());
    EXPECT_EQ(plain.left(32), QByteArray("pw1234").append(QByteArray(26, '\0')));
    // Counts key frames only, in the order their prefixes were appended after the password: the
    // second one, k = 1, lies at 32 + 32 = 64.
    int k = 0;
    for (const UnitInfo &u : m.units) {
        if (u.key) {
            EXPECT_EQ(plain.mid(32 + 32 * k, 32), u.plain.left(32));
            EXPECT_NE(u.payload.left(4), QByteArray("\0\0\0\1", 4));
            EXPECT_EQ(u.payload.mid(32), u.plain.mid(32));
            ++k;
        } else {
            EXPECT_EQ(u.payload, u.plain);
        }
    }
    EXPECT_EQ(k, 3); // pictures 0, 10 and 20
}

TEST(RecordingWriter, SameArgumentsGiveSameBytes)
{
    QTemporaryDir a, b;
    FolderSpec spec;
    spec.channels = 2;
    spec.filesPerChannel = 2;
    spec.base.durationMs = 600;
    spec.base.audio.codec = AudioCodec::Dvi4;
    spec.base.password = "x";
    spec.base.encipherKeyFrames = true;
    spec.switchCodec = true;
    Manifest ma, mb;
    ASSERT_TRUE(writeFolder(a.path(), spec, ma));
    ASSERT_TRUE(writeFolder(b.path(), spec, mb));
    const QStringList names = QDir(a.path()).entryList(QDir::Files, QDir::Name);
    // Two channels with two files each make four recordings, and each has its time table beside
    // it.
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(names, QDir(b.path()).entryList(QDir::Files, QDir::Name));
    for (const QString &n : names)
        EXPECT_TRUE(readAll(a.filePath(n)) == readAll(b.filePath(n))) << n.toStdString();
}

TEST(RecordingWriter, RefusesBadSpecs)
{
    QTemporaryDir dir;
    Manifest m;
    FileSpec bad;
    bad.channel = 64;
    EXPECT_FALSE(writeRecording(dir.filePath("a.ssf"), bad, m));
    // Back to the defaults, so that the next spec carries a single fault and the refusal is down
    // to that one.
    bad = FileSpec();
    bad.encipherKeyFrames = true; // without a password
    EXPECT_FALSE(writeRecording(dir.filePath("a.ssf"), bad, m));
    bad = FileSpec();
    bad.version = 20;
    bad.video.width = 1920;
    bad.video.height = 1080;
    bad.video.quality = 0; // key frames beyond 2-byte lengths
    // 40 ms is one picture at 25 fps, and the first picture is a key frame, so its size alone has
    // to cause the refusal: a 2-byte length ends at 65535.
    bad.durationMs = 40;
    QString error;
    EXPECT_FALSE(writeRecording(dir.filePath("b.ssf"), bad, m, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(m.files.isEmpty());
    EXPECT_TRUE(m.units.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ssf")));
}

TEST(RecordingWriter, UnitsOfAnotherStreamAreInterleaved)
{
    QTemporaryDir dir;
    FileSpec spec;
    spec.video.width = 64;
    spec.video.height = 48;
    spec.durationMs = 400; // 10 pictures
    spec.otherStreamEvery = 3;
    spec.audio.codec = AudioCodec::ALaw;
    Manifest m;
    const QString path = dir.filePath("a.ssf");
    ASSERT_TRUE(writeOne(path, spec, m));
    const QJsonArray units = walkWithPython(path)["units"].toArray();
    int other = 0, audio = 0, video = 0;
    for (const QJsonValue &v : units) {
        const int stream = v.toArray()[2].toInt() & 0x0f;
        // Each comparison adds 0 or 1. Stream 7 carries the foreign units; 0 and 1 are video and
        // audio when the spec sets no stream numbers.
        other += stream == 7;
        audio += stream == 1;
        video += stream == 0;
    }
    EXPECT_EQ(video, 10);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(audio, 10);
    EXPECT_EQ(m.files[0].audioUnits, 10);
    // The manifest lists the foreign units as well, 10 + 3 + 10 = 23 in all.
    EXPECT_EQ(units.size(), m.units.size());
}

// Exactly 4 MiB is the largest unit readers take; one byte more must be
// refused by them, so the generator writes both.
TEST(RecordingWriter, FirstUnitPaddedToExactLengthStillDecodes)
{
    for (int length : {4194304, 4194305}) {
        QTemporaryDir dir;
        FileSpec spec;
        spec.video.width = 64;
        spec.video.height = 48;
        spec.durationMs = 200;
        spec.firstUnitLength = length;
        Manifest m;
        const QString path = dir.filePath("a.ssf");
        ASSERT_TRUE(writeOne(path, spec, m));
        const QJsonArray units = walkWithPython(path)["units"].toArray();
        ASSERT_EQ(units.size(), 5);
        EXPECT_EQ(units[0].toArray()[1].toInt(), length);
        EXPECT_EQ(m.units[0].length, length);
        const QString es = dir.filePath("a.h264");
        QFile out(es);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(m.files[0].elementary);
        out.close();
        // The padding must neither spoil nor add a picture: 200 ms at 40 ms each are still 5.
        EXPECT_EQ(ffmpegFrameCount(es, "h264"), 5);
    }
    QTemporaryDir dir;
    FileSpec tooSmall;
    // Padding lengthens a unit, so a length the key frame already exceeds has to be refused.
    tooSmall.firstUnitLength = 20;
    Manifest m;
    EXPECT_FALSE(writeRecording(dir.filePath("a.ssf"), tooSmall, m));
}

} // namespace recording_writer_test
