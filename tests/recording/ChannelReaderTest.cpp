// Channel reader on generated recordings: every unit in order, key-frame
// hopping both ways, seeks, file changes, passwords, damaged units and the
// delivered stream decoded by FFmpeg.

#include "MediaSourceCodes.h"
#include "RecGen.h"
#include "SSFChannelReader.h"
#include "SkippedData.h"
#include "SpeedTable.h"
#include "UnitSearch.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

namespace channel_reader_test {
namespace {

struct Status {
    quint64 sourceId = 0;
    quint64 mask = 0;
    int code = 0;
    QByteArray text;
    int kind = 0;
    quint64 owner = 0;
};

struct Delivered {
    QByteArray payload;
    int date = 0, time = 0, millisecond = 0;
    int unitTime = 0;
    bool key = false;
    int flags = 0;
    int width = 0, height = 0;
    int channel = 0;
    QByteArray camera;
    bool afterDamage = false;
    int showFromDate = 0, showFromTime = 0;
    int unitsPerSecond = 0;
    int recordingUnitsPerSecond = 0;
    int rateNumerator = 0, rateDenominator = 0;
};

// Records what a reader reports, as a media source would see it.
struct Harness {
    MEDIASOURCEINFO info;
    std::vector<Status> statuses;
    std::vector<READASTREAM> audio;
    int ownerTag = 0;

    explicit Harness(int layoutMode = 0, const QString &password = QString())
    {
        info.layoutMode = layoutMode;
        info.password = password;
        info.sourceId = 0x5151;
        info.owner = &ownerTag;
        info.channelMask = 0xFFFFFFFFFFFFFFFFull;
        info.statusCallback = [this](quint64 id, quint64 mask, int code, const char *text, int kind, quint64 owner) {
            statuses.push_back({id, mask, code, text ? QByteArray(text) : QByteArray(), kind, owner});
        };
        info.audioFrameCallback = [this](READASTREAM *p) { audio.push_back(*p); };
    }

    std::vector<QByteArray> texts(int code) const
    {
        std::vector<QByteArray> out;
        for (const Status &s : statuses)
            if (s.code == code)
                out.push_back(s.text);
        return out;
    }
};

Delivered take(const READVSTREAM &p)
{
    Delivered d;
    d.payload = p.data;
    d.date = p.date;
    d.time = p.time;
    d.millisecond = p.millisecond;
    d.unitTime = p.unitTime;
    d.key = p.isKeyFrame != 0;
    d.flags = p.flags;
    d.width = p.width;
    d.height = p.height;
    d.channel = p.channel;
    d.camera = p.cameraName;
    d.afterDamage = p.afterDamage != 0;
    d.showFromDate = p.showFromDate;
    d.showFromTime = p.showFromTime;
    d.unitsPerSecond = p.unitsPerSecond;
    d.recordingUnitsPerSecond = p.recordingUnitsPerSecond;
    d.rateNumerator = p.recordingRateNumerator;
    d.rateDenominator = p.recordingRateDenominator;
    EXPECT_EQ(p.length, uint32_t(p.data.size()));
    return d;
}

// Reads on until the reader stands (or finishes), keeping what it delivers.
template <typename Reader>
void readUntilStalled(Reader &reader, std::vector<Delivered> &out)
{
    for (int guard = 0; guard < 1000 && !reader.isStalled() && !reader.isFinished(); ++guard) {
        if (READVSTREAM *p = reader.currentVideo())
            out.push_back(take(*p));
        reader.readNextUnit();
    }
}

// Collects the pending packet, reads on, until the reader runs out of files
// (or `limit` packets).
std::vector<Delivered> drain(SSFChannelReader &reader, size_t limit = 100000)
{
    std::vector<Delivered> out;
    for (int guard = 0; guard < 200000 && out.size() < limit; ++guard) {
        if (READVSTREAM *p = reader.currentVideo())
            out.push_back(take(*p));
        if (reader.isFinished() || reader.isStalled())
            break;
        reader.readNextUnit();
    }
    return out;
}

// Warnings of the reader, from whichever thread reads.
struct WarningLog {
    static std::mutex mutex;
    static std::vector<QString> lines;
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    }
    QtMessageHandler previous;
    WarningLog()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
        previous = qInstallMessageHandler(handler);
    }
    ~WarningLog() { qInstallMessageHandler(previous); }
    std::vector<QString> damage()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<QString> out;
        for (const QString &l : lines)
            if (l.contains("damaged data"))
                out.push_back(l);
        return out;
    }
};
std::mutex WarningLog::mutex;
std::vector<QString> WarningLog::lines;

void start(SSFChannelReader &reader)
{
    reader.selectFirstFile();
    reader.openCurrentFile();
    reader.readNextUnit();
}

recgen::FileSpec smallSpec(int fps = 25, int gop = 25, int durationMs = 2000)
{
    recgen::FileSpec s;
    s.video.width = 160;
    s.video.height = 120;
    s.video.fps = fps;
    s.video.gop = gop;
    s.durationMs = durationMs;
    return s;
}

// Writes one recording and its time table under dir.
bool writeFile(const QString &path, const recgen::FileSpec &spec, recgen::Manifest &m)
{
    QString error;
    if (!recgen::writeRecording(path, spec, m, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    recgen::FileInfo &info = m.files.last();
    info.ttxPath = path.left(path.size() - 4) + ".ttx";
    QFile f(info.ttxPath);
    const QByteArray ttx = recgen::timeTableBytes(info, spec);
    return f.open(QIODevice::WriteOnly) && f.write(ttx) == ttx.size();
}

// Video units of the given files (in the given order) from the manifest.
std::vector<const recgen::UnitInfo *> videoUnits(const recgen::Manifest &m, const std::vector<int> &files,
                                                 bool keysOnly = false)
{
    std::vector<const recgen::UnitInfo *> out;
    for (int f : files)
        for (int u : m.files[f].unitIndexes) {
            const recgen::UnitInfo &unit = m.units[u];
            if (unit.video && (!keysOnly || unit.key))
                out.push_back(&unit);
        }
    return out;
}

void expectSame(const Delivered &d, const recgen::UnitInfo &u, const std::string &where)
{
    EXPECT_EQ(d.payload, u.payload) << where;
    EXPECT_EQ(d.date, u.date) << where;
    EXPECT_EQ(d.time, u.time) << where;
    EXPECT_EQ(d.millisecond, u.millisecond) << where;
    EXPECT_EQ(d.unitTime, int(u.unitTimeMs)) << where;
    EXPECT_EQ(d.key, u.key) << where;
    EXPECT_EQ(d.channel, u.channel) << where;
}

void addShuffled(SSFChannelReader &reader, const recgen::Manifest &m)
{
    QStringList paths;
    for (const recgen::FileInfo &f : m.files)
        paths << f.path;
    std::mt19937 rng(7);
    std::shuffle(paths.begin(), paths.end(), rng);
    std::reverse(paths.begin(), paths.end());
    for (const QString &p : paths)
        reader.addRecordingFile(p);
}

QByteArray framemd5(const QTemporaryDir &dir, const QString &name, const QByteArray &stream)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size())
        return QByteArray();
    f.close();
    const auto r = testsupport::runProcess(QStringLiteral("ffmpeg"),
        {"-v", "error", "-nostdin", "-f", "h264", "-i", path, "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return r.standardOutput;
}

class ChannelReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- sequential

TEST_F(ChannelReader, ForwardDeliversEveryUnitInOrderAndReportsEachFile)
{
    for (int fps : {25, 30}) {
        SCOPED_TRACE(fps);
        const QString folder = dir.filePath(QString("fps%1").arg(fps));
        recgen::FolderSpec spec;
        spec.filesPerChannel = 3;
        spec.base = smallSpec(fps);
        spec.base.audio.codec = recgen::AudioCodec::MuLaw;
        recgen::Manifest m;
        ASSERT_TRUE(recgen::writeFolder(folder, spec, m));

        Harness h;
        SSFChannelReader reader(0, h.info);
        addShuffled(reader, m);
        reader.sortFiles();
        reader.updateRecordRange();
        ASSERT_EQ(reader.recordingFiles(), QStringList({m.files[0].path, m.files[1].path, m.files[2].path}));
        EXPECT_EQ(reader.recordStart(), SSFChannelReader::makeTime(20240131, 120000));
        EXPECT_EQ(reader.recordEnd(), SSFChannelReader::makeTime(m.files[2].endDate, m.files[2].keyEntries.last().hhmmss));

        start(reader);
        const std::vector<Delivered> got = drain(reader);
        const auto want = videoUnits(m, {0, 1, 2});
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *want[i], "unit " + std::to_string(i));

        EXPECT_TRUE(reader.isFinished());
        EXPECT_TRUE(reader.currentTime().is_not_a_date_time());
        const auto closed = h.texts(SOURCE_STATUS_FILE_FINISHED);
        ASSERT_EQ(closed.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(closed[i], m.files[i].path.toUtf8());
        for (const Status &s : h.statuses) {
            EXPECT_EQ(s.sourceId, 0x5151u);
            // A file left is the reader's channel's alone.
            EXPECT_EQ(s.mask, s.code == SOURCE_STATUS_FILE_FINISHED ? quint64(1) << reader.channel
                                                                     : h.info.channelMask);
            EXPECT_EQ(s.kind, SOURCE_KIND_FILE);
            EXPECT_EQ(s.owner, quint64(reinterpret_cast<quintptr>(&h.ownerTag)));
        }
        // Audio went to the callback, all of it, in file order.
        int audioUnits = 0;
        for (const recgen::FileInfo &f : m.files)
            audioUnits += f.audioUnits;
        EXPECT_EQ(int(h.audio.size()), audioUnits);

        // Nothing more once finished.
        reader.readNextUnit();
        EXPECT_EQ(reader.currentVideo(), nullptr);
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED).size(), 3u);
    }
}

TEST_F(ChannelReader, DeliveredPayloadsDecodeToTheSourceStream)
{
    recgen::FolderSpec spec;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(25, 25, 1200);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("f"), spec, m));

    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    start(reader);
    QByteArray delivered;
    for (const Delivered &d : drain(reader))
        delivered += d.payload;
    const QByteArray source = m.files[0].elementary + m.files[1].elementary;
    const QByteArray a = framemd5(dir, "delivered.h264", delivered);
    const QByteArray b = framemd5(dir, "source.h264", source);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.count("\n0,"), 2 * 30);  // every picture decoded
}

TEST_F(ChannelReader, AudioUnitsCarryCodecRateAndParameter)
{
    struct Case { recgen::AudioCodec codec; int type; int param; };
    // A-law and mu-law are codec types 4 and 5 with a doubled sample size;
    // DVI4 is type 3 with it as stored.
    const Case cases[] = {
        {recgen::AudioCodec::ALaw, 4, -1},
        {recgen::AudioCodec::MuLaw, 5, -1},
        {recgen::AudioCodec::Dvi4, 3, -1},
    };
    for (const Case &c : cases) {
        recgen::FileSpec spec = smallSpec(25, 25, 1000);
        spec.audio.codec = c.codec;
        spec.audio.sampleRate = 16000;
        recgen::Manifest m;
        const QString path = dir.filePath(QString("a%1.ssf").arg(c.type));
        ASSERT_TRUE(writeFile(path, spec, m));

        Harness h;
        SSFChannelReader reader(5, h.info);
        reader.addRecordingFile(path);
        reader.sortFiles();
        start(reader);
        drain(reader);

        std::vector<const recgen::UnitInfo *> want;
        for (const recgen::UnitInfo &u : m.units)
            if (!u.video)
                want.push_back(&u);
        ASSERT_EQ(h.audio.size(), want.size()) << c.type;
        ASSERT_FALSE(want.empty());
        // The sample size byte as stored, read from the AUDIO record.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const int audioAt = bytes.indexOf(QByteArray::fromHex("0000f3ff"));
        ASSERT_GT(audioAt, 0);
        const int sampleSize = uint8_t(bytes[audioAt + 27]);
        const int channels = uint8_t(bytes[audioAt + 28]);
        const int expectParam = (c.type == 4 || c.type == 5) ? 2 * sampleSize : sampleSize;
        for (size_t i = 0; i < want.size(); ++i) {
            const READASTREAM &a = h.audio[i];
            EXPECT_EQ(a.codecType, c.type);
            EXPECT_EQ(a.sampleRate, 16000);
            EXPECT_EQ(a.codecParam, expectParam);
            EXPECT_EQ(a.audioChannels, channels);
            EXPECT_EQ(a.channel, 5);
            EXPECT_EQ(a.data, want[i]->payload);
            EXPECT_EQ(a.length, uint32_t(a.data.size()));
            EXPECT_EQ(a.date, want[i]->date);
            EXPECT_EQ(a.time, want[i]->time);
            EXPECT_EQ(a.millisecond, want[i]->millisecond);
        }
    }
}

TEST_F(ChannelReader, UnboundAudioCallbackIsNotCalledAndUnitsAreStillConsumed)
{
    recgen::FileSpec spec = smallSpec(25, 25, 1000);
    spec.audio.codec = recgen::AudioCodec::ALaw;
    recgen::Manifest m;
    const QString path = dir.filePath("a.ssf");
    ASSERT_TRUE(writeFile(path, spec, m));
    Harness h;
    h.info.audioFrameCallback.clear();
    SSFChannelReader reader(0, h.info);
    reader.addRecordingFile(path);
    start(reader);
    EXPECT_EQ(drain(reader).size(), size_t(m.files[0].videoUnits));
}

TEST_F(ChannelReader, UnitsOfAnotherStreamAreConsumedWithoutPacket)
{
    recgen::FileSpec spec = smallSpec(25, 25, 1000);
    spec.otherStreamEvery = 3;
    recgen::Manifest m;
    const QString path = dir.filePath("o.ssf");
    ASSERT_TRUE(writeFile(path, spec, m));
    int others = 0;
    for (const recgen::UnitInfo &u : m.units)
        others += (!u.video && u.stream == spec.otherStream) ? 1 : 0;
    ASSERT_GT(others, 0);

    Harness h;
    SSFChannelReader reader(0, h.info);
    reader.addRecordingFile(path);
    start(reader);
    // Each call reads one unit; the foreign ones leave no packet.
    int calls = 1, empty = 0;
    std::vector<Delivered> got;
    while (!reader.isFinished() && calls < 10000) {
        if (READVSTREAM *p = reader.currentVideo())
            got.push_back(take(*p));
        else
            ++empty;
        reader.readNextUnit();
        ++calls;
    }
    const auto want = videoUnits(m, {0});
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].payload, want[i]->payload);
    EXPECT_EQ(empty, others);
    EXPECT_TRUE(h.audio.empty());
}

// ---------------------------------------------------------------- key frames

TEST_F(ChannelReader, HoppingDeliversExactlyTheKeyFramesBothWays)
{
    // Two files of 30 fps, GOP 25 (two key frames within some seconds),
    // and a one-key-frame file last.
    recgen::Manifest m;
    recgen::FileSpec a = smallSpec(30, 25, 3000);
    a.startTime = QTime(12, 0, 0);
    recgen::FileSpec b = smallSpec(30, 25, 3000);
    b.startTime = QTime(12, 0, 3);
    recgen::FileSpec c = smallSpec(25, 25, 400);
    c.startTime = QTime(12, 0, 7);
    ASSERT_TRUE(writeFile(dir.filePath("a.ssf"), a, m));
    ASSERT_TRUE(writeFile(dir.filePath("b.ssf"), b, m));
    ASSERT_TRUE(writeFile(dir.filePath("c.ssf"), c, m));
    ASSERT_EQ(m.files[2].keyEntries.size(), 1);
    const auto keys = videoUnits(m, {0, 1, 2}, true);

    for (int speed : {9, 10, 14}) {
        SCOPED_TRACE(speed);
        Harness h;
        SSFChannelReader reader(0, h.info);
        addShuffled(reader, m);
        reader.sortFiles();
        reader.setSpeed(speed, 0, 2024, 1, 31, 11, 0, 0);
        const std::vector<Delivered> got = drain(reader);
        ASSERT_EQ(got.size(), keys.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *keys[i], "key " + std::to_string(i));
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED).size(), 3u);
    }
    for (int speed : {0, 4, 6}) {
        SCOPED_TRACE(speed);
        Harness h;
        SSFChannelReader reader(0, h.info);
        addShuffled(reader, m);
        reader.sortFiles();
        reader.setSpeed(speed, 0, 2024, 1, 31, 13, 0, 0);
        const std::vector<Delivered> got = drain(reader);
        ASSERT_EQ(got.size(), keys.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *keys[keys.size() - 1 - i], "key " + std::to_string(i));
        const auto closed = h.texts(SOURCE_STATUS_FILE_FINISHED);
        ASSERT_EQ(closed.size(), 3u);
        EXPECT_EQ(closed[0], m.files[2].path.toUtf8());
        EXPECT_EQ(closed[2], m.files[0].path.toUtf8());
        EXPECT_TRUE(reader.isFinished());
        EXPECT_TRUE(reader.currentTime().is_not_a_date_time());
    }
}

struct ExactRateCase {
    const char *name;
    int fps;
    bool ntsc;
    int numerator, denominator;
};

class ExactRate : public ChannelReader, public ::testing::WithParamInterface<ExactRateCase>
{
};

// A whole second counts 30 units at 29.97 as at 30: every packet tells the
// exact rate the units' times over the file give.
TEST_P(ExactRate, PacketsTellTheRecordingsExactRate)
{
    const ExactRateCase c = GetParam();
    recgen::Manifest m;
    recgen::FileSpec spec = smallSpec(c.fps, c.fps, 3000);
    spec.video.ntsc = c.ntsc;
    ASSERT_TRUE(writeFile(dir.filePath("a.ssf"), spec, m));
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    start(reader);
    const std::vector<Delivered> got = drain(reader);
    ASSERT_EQ(got.size(), size_t(recgen::videoFrames(spec.video, 3000)));
    for (const Delivered &d : got) {
        EXPECT_EQ(d.rateNumerator, c.numerator) << d.time << "." << d.millisecond;
        EXPECT_EQ(d.rateDenominator, c.denominator) << d.time << "." << d.millisecond;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ExactRate,
                         ::testing::Values(ExactRateCase{"25", 25, false, 25, 1},
                                           ExactRateCase{"30", 30, false, 30, 1},
                                           ExactRateCase{"29_97", 30, true, 30000, 1001},
                                           ExactRateCase{"23_976", 24, true, 24000, 1001},
                                           ExactRateCase{"15", 15, false, 15, 1},
                                           ExactRateCase{"12", 12, false, 12, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// Units' times in whole milliseconds over a stretch: the nearest standard
// rate within 0.2 %, else none.
TEST(ExactRateFromTimes, TheNearestStandardRateOrNone)
{
    struct Case {
        int intervals;
        qint64 span;
        int numerator, denominator;
    };
    for (const Case &c : {Case{299, 9976, 30000, 1001}, // 29.97 over 10 s
                          Case{299, 9966, 30, 1},       // 30 over 10 s
                          Case{89, 2969, 30000, 1001},  // 29.97 over 3 s
                          Case{89, 2966, 30, 1},
                          Case{249, 9960, 25, 1},
                          Case{249, 9975, 25, 1},       // jitter of 15 ms
                          Case{239, 9969, 24000, 1001},
                          Case{119, 9916, 12, 1},
                          Case{124, 9920, 0, 0},        // 12.5: no standard rate
                          Case{29, 999, 0, 0},          // under a second
                          Case{0, 5000, 0, 0}}) {
        int numerator = -1, denominator = -1;
        EXPECT_EQ(SSFChannelReader::exactRate(c.intervals, c.span, &numerator, &denominator), c.numerator > 0)
            << c.intervals << " in " << c.span;
        EXPECT_EQ(numerator, c.numerator) << c.intervals << " in " << c.span;
        EXPECT_EQ(denominator, c.denominator) << c.intervals << " in " << c.span;
    }
}

// Hopping delivers a key frame or two a second, and the per-second count
// follows; each packet still tells its recording's own rate, also after the
// hops, at normal speed from the middle of a file.
TEST_F(ChannelReader, PacketsTellTheRecordingsRateWhateverWasReadLately)
{
    recgen::Manifest m;
    recgen::FileSpec a = smallSpec(25, 12, 4000);
    a.startTime = QTime(12, 0, 0);
    recgen::FileSpec b = smallSpec(10, 5, 3000);
    b.startTime = QTime(12, 0, 5);
    ASSERT_TRUE(writeFile(dir.filePath("a.ssf"), a, m));
    ASSERT_TRUE(writeFile(dir.filePath("b.ssf"), b, m));
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    reader.setSpeed(10, 0, 2024, 1, 31, 11, 0, 0);
    const std::vector<Delivered> hopped = drain(reader);
    ASSERT_EQ(hopped.size(), videoUnits(m, {0, 1}, true).size());
    int counted = 0;
    for (const Delivered &d : hopped) {
        const int rate = d.time < 120005 ? 25 : 10;
        EXPECT_EQ(d.recordingUnitsPerSecond, rate) << d.time << "." << d.millisecond;
        counted = d.unitsPerSecond < rate ? counted + 1 : counted;
    }
    EXPECT_GT(counted, 2) << "the count did not follow the hops";

    // Hops into the first file, then on at normal speed from between its
    // key frames.
    reader.setSpeed(10, 0, 2024, 1, 31, 12, 0, 0);
    for (int hop = 0; hop < 4; ++hop)
        reader.readNextUnit();
    ASSERT_NE(reader.currentVideo(), nullptr);
    ASSERT_LT(reader.currentVideo()->unitsPerSecond, 25);
    reader.playForward(0, 2024, 1, 31, 12, 0, 1);
    const std::vector<Delivered> played = drain(reader, 60);
    ASSERT_EQ(played.size(), 60u);
    for (const Delivered &d : played)
        EXPECT_EQ(d.recordingUnitsPerSecond, 25) << d.time << "." << d.millisecond;
}

// The first second's units overwritten, heads and all: the reader goes on at
// the key frame of second 1, and its first packets tell the recording's rate,
// not the table's average (19 for 4 s at 25, a short first second pulls it
// down) nor a guess without a table, where the count finds the units past
// the damage by itself.
TEST_F(ChannelReader, PacketsTellTheRecordingsRateWhenTheFirstHeadsCannotBeRead)
{
    struct Case {
        bool table;
        recgen::Corruption kind;
    };
    for (const Case c : {Case{true, recgen::Corruption::ZeroRun}, Case{false, recgen::Corruption::ZeroRun},
                         Case{true, recgen::Corruption::Garbage}, Case{false, recgen::Corruption::Garbage}}) {
        SCOPED_TRACE(std::string(c.table ? "table" : "no table")
                     + (c.kind == recgen::Corruption::ZeroRun ? ", zeros" : ", garbage"));
        recgen::Manifest m;
        const QString path = dir.filePath(QStringLiteral("CH01_%1_%2.ssf").arg(int(c.table)).arg(int(c.kind)));
        ASSERT_TRUE(writeFile(path, smallSpec(25, 25, 4000), m));
        ASSERT_EQ(m.files[0].unitsPerSecond, 19);
        const auto units = videoUnits(m, {0});
        ASSERT_EQ(units.size(), 100u);
        ASSERT_TRUE(units[25]->key);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        recgen::CorruptSpec damage;
        damage.kind = c.kind;
        damage.at = units[0]->offset;
        damage.value = units[25]->offset - units[0]->offset;
        ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        if (!c.table) {
            ASSERT_TRUE(QFile::remove(m.files[0].ttxPath));
        }

        Harness h;
        SSFChannelReader reader(0, h.info);
        reader.addRecordingFile(path);
        reader.sortFiles();
        start(reader);
        const auto got = drain(reader);
        ASSERT_EQ(got.size(), 75u);
        EXPECT_EQ(got.front().unitTime, int(units[25]->unitTimeMs));
        std::vector<int> rates;
        for (const Delivered &d : got)
            rates.push_back(d.recordingUnitsPerSecond);
        EXPECT_EQ(rates, std::vector<int>(75, 25));
    }
}

// A unit at 0.84 s zeroed, head and all, and bytes inside the picture
// before it that parse as a head of time 0 whose length runs on to the unit
// after the zeros: those bytes chain on, but their time does not go on from
// the picture they lie in, so the first second is not counted from them (4
// pictures: the AVI ran at 4 a second); the count is made past the damage.
TEST_F(ChannelReader, PacketsTellTheRecordingsRateWhenBytesInsideAPictureChainOnPastDamage)
{
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "table" : "no table");
        recgen::Manifest m;
        const QString path = dir.filePath(QStringLiteral("CH01_chain%1.ssf").arg(int(table)));
        ASSERT_TRUE(writeFile(path, smallSpec(25, 25, 4000), m));
        const auto units = videoUnits(m, {0});
        ASSERT_EQ(units.size(), 100u);
        const int k = 20;
        ASSERT_EQ(units[k]->unitTimeMs, 800u);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The head: length (4 bytes), flags (1), unit time (4), little-endian.
        const qint64 fake = units[k]->offset + 9 + 16;
        ASSERT_LT(fake + 9, units[k + 1]->offset);
        qToLittleEndian<quint32>(quint32(units[k + 2]->offset - fake), bytes.data() + fake);
        bytes[int(fake + 4)] = bytes[int(units[k]->offset + 4)];
        qToLittleEndian<quint32>(0u, bytes.data() + fake + 5);
        bytes.replace(int(units[k + 1]->offset), int(units[k + 1]->length), QByteArray(int(units[k + 1]->length), '\0'));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        if (!table) {
            ASSERT_TRUE(QFile::remove(m.files[0].ttxPath));
        }

        Harness h;
        SSFChannelReader reader(0, h.info);
        reader.addRecordingFile(path);
        reader.sortFiles();
        start(reader);
        const auto got = drain(reader);
        ASSERT_GE(got.size(), 90u);
        std::vector<int> rates;
        for (const Delivered &d : got)
            rates.push_back(d.recordingUnitsPerSecond);
        EXPECT_EQ(rates, std::vector<int>(got.size(), 25));
    }
}

TEST_F(ChannelReader, RecorderLayoutHopsByIndexFiles)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::RecorderHours;
    spec.filesPerChannel = 2;
    spec.channels = 2;
    spec.base = smallSpec(25, 10, 2000);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, m));
    std::vector<int> files;
    for (int i = 0; i < m.files.size(); ++i)
        if (m.files[i].channel == 1)
            files.push_back(i);
    ASSERT_EQ(files.size(), 2u);

    Harness h(2);
    SSFChannelReader reader(1, h.info);
    reader.addRecordingFile(m.files[files[1]].path);
    reader.addRecordingFile(m.files[files[0]].path);
    reader.sortFiles();
    reader.updateRecordRange();
    EXPECT_EQ(reader.recordStart(), SSFChannelReader::makeTime(20240131, 120000));
    reader.setSpeed(10, 0, 2024, 1, 31, 12, 0, 0);
    const auto keys = videoUnits(m, files, true);
    const std::vector<Delivered> got = drain(reader);
    ASSERT_EQ(got.size(), keys.size());
    for (size_t i = 0; i < got.size(); ++i)
        expectSame(got[i], *keys[i], "key " + std::to_string(i));

    // A seek between two key frames of the second file (keys every 400 ms),
    // both ways: the key frame before the target, from which its first
    // picture decodes.
    reader.playForward(0, 2024, 1, 31, 12, 0, 3);
    ASSERT_NE(reader.currentVideo(), nullptr);
    EXPECT_EQ(reader.currentVideo()->time, 120002);
    EXPECT_EQ(reader.currentVideo()->millisecond, 800);
    EXPECT_TRUE(reader.currentVideo()->isKeyFrame);
    reader.playReverse(0, 2024, 1, 31, 12, 0, 3);
    ASSERT_NE(reader.currentVideo(), nullptr);
    EXPECT_EQ(reader.currentVideo()->time, 120002);
    EXPECT_EQ(reader.currentVideo()->millisecond, 800);
}

TEST_F(ChannelReader, SideFileEntriesThatCannotBeTheRecordingsAreNotFollowed)
{
    // 6 key frames, one a second, 12:00:00 to 12:00:05.
    const recgen::FileSpec spec = smallSpec(25, 25, 6000);
    recgen::Manifest m;
    const QString path = dir.filePath("20240131/12000000.ssf");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("20240131")));
    ASSERT_TRUE(recgen::writeRecording(path, spec, m));
    const recgen::FileInfo &f = m.files[0];
    ASSERT_EQ(f.keyEntries.size(), 6);
    const auto keys = videoUnits(m, {0}, true);
    const auto putI32 = [](QByteArray &b, int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((quint32(v) >> (8 * i)) & 0xFF);
    };

    // Index entry i at 294 + 16 i: offset, milliseconds. Entry 2 points
    // back at entry 1, entry 4's time goes back: the index is not believed,
    // and forward and reverse hops follow the recording's own key frames.
    QByteArray idx = recgen::indexFileBytes(f, spec);
    putI32(idx, 294 + 16 * 2, qint32(f.keyEntries[1].offset));
    putI32(idx, 294 + 16 * 4 + 4, 0);
    QFile idxFile(dir.filePath("20240131/12000000.idx"));
    ASSERT_TRUE(idxFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(idxFile.write(idx), idx.size());
    idxFile.close();
    {
        Harness h(2);
        SSFChannelReader reader(0, h.info);
        reader.addRecordingFile(path);
        reader.sortFiles();
        reader.updateRecordRange();
        reader.setSpeed(10, 0, 2024, 1, 31, 12, 0, 0);
        std::vector<Delivered> got = drain(reader);
        ASSERT_EQ(got.size(), 6u);
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *keys[i], "forward " + std::to_string(i));
        reader.setSpeed(6, 0, 2024, 1, 31, 12, 0, 5);
        got = drain(reader);
        ASSERT_EQ(got.size(), 6u);
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *keys[5 - i], "reverse " + std::to_string(i));
    }

    // A time table whose first and last entry times were damaged: the file
    // spans what its data span.
    QByteArray ttx = recgen::timeTableBytes(f, spec);
    const int entries = 1498 + quint8(ttx[6]) + 4;
    putI32(ttx, entries + 4, 256199);
    putI32(ttx, entries + 8 * 5 + 4, 90000);
    QFile ttxFile(dir.filePath("20240131/12000000.ttx"));
    ASSERT_TRUE(ttxFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(ttxFile.write(ttx), ttx.size());
    ttxFile.close();
    Harness h;
    SSFChannelReader reader(0, h.info);
    reader.addRecordingFile(path);
    reader.sortFiles();
    reader.updateRecordRange();
    EXPECT_EQ(reader.recordStart(), SSFChannelReader::makeTime(20240131, 120000));
    EXPECT_EQ(reader.recordEnd(), SSFChannelReader::makeTime(20240131, 120005));
}

// ---------------------------------------------------------------- seeks

class ChannelReaderSeek : public ChannelReader
{
protected:
    void SetUp() override
    {
        ChannelReader::SetUp();
        // A: 12:00:00-12:00:03 25 fps; B: 12:00:10-12:00:13 30 fps (two key
        // frames within some seconds); H: an hour from 13:00:00 at 1 fps,
        // a key frame a minute; M: across midnight.
        recgen::FileSpec a = smallSpec(25, 25, 4000);
        recgen::FileSpec b = smallSpec(30, 25, 4000);
        b.startTime = QTime(12, 0, 10);
        recgen::FileSpec hour = smallSpec(1, 60, 3600 * 1000);
        hour.video.width = 64;
        hour.video.height = 64;
        hour.startTime = QTime(13, 0, 0);
        recgen::FileSpec mid = smallSpec(25, 25, 4000);
        mid.startTime = QTime(23, 59, 58);
        ASSERT_TRUE(writeFile(dir.filePath("CH01_a.ssf"), a, m));
        ASSERT_TRUE(writeFile(dir.filePath("CH01_b.ssf"), b, m));
        ASSERT_TRUE(writeFile(dir.filePath("CH01_h.ssf"), hour, m));
        ASSERT_TRUE(writeFile(dir.filePath("CH01_m.ssf"), mid, m));
        for (const recgen::UnitInfo &u : m.units)
            if (u.video && u.key)
                keys.push_back(&u);
    }

    // Oracle. Reverse: key frames by the whole second their table entries
    // carry. Forward: the last key frame at or before the target in the file
    // that holds it, so that the target's first picture can be decoded; else
    // the first key frame after it.
    static qint64 seconds(int date, int time)
    {
        const QDateTime t(QDate(date / 10000, date % 10000 / 100, date % 100),
                          QTime(time / 10000, time % 10000 / 100, time % 100), Qt::UTC);
        return t.toSecsSinceEpoch();
    }
    static qint64 msOf(const recgen::UnitInfo &u) { return seconds(u.date, u.time) * 1000 + u.millisecond; }
    const recgen::UnitInfo *expected(bool reverse, int date, int time) const
    {
        const qint64 target = seconds(date, time);
        const recgen::UnitInfo *found = nullptr;
        const recgen::UnitInfo *after = nullptr;
        for (const recgen::UnitInfo *k : keys) {
            if (reverse && seconds(k->date, k->time) <= target)
                found = k;
            if (!reverse && msOf(*k) <= target * 1000)
                found = k;
            if (!reverse && msOf(*k) >= target * 1000 && after == nullptr)
                after = k;
        }
        if (reverse)
            return found;
        if (found) {
            for (const recgen::UnitInfo &u : m.units)
                if (u.fileIndex == found->fileIndex && msOf(u) >= target * 1000)
                    return found;
        }
        return after;
    }

    recgen::Manifest m;
    std::vector<const recgen::UnitInfo *> keys;
};

TEST_F(ChannelReaderSeek, SeekTable)
{
    struct Case { const char *name; bool reverse; int date; int time; };
    const Case cases[] = {
        {"before all", false, 20240131, 110000},
        {"before all, reverse", true, 20240131, 110000},
        {"start of a file", false, 20240131, 120000},
        {"inside a file", false, 20240131, 120002},
        {"inside a file, reverse", true, 20240131, 120002},
        {"between entries", false, 20240131, 120011},
        {"between entries, reverse", true, 20240131, 120011},
        {"last entry, reverse", true, 20240131, 120013},
        {"in a gap", false, 20240131, 120007},
        {"in a gap, reverse", true, 20240131, 120007},
        {"40 minutes into an hour", false, 20240131, 134030},
        {"40 minutes into an hour, reverse", true, 20240131, 134030},
        {"after midnight", false, 20240201, 1},
        {"after midnight, reverse", true, 20240201, 1},
        {"after all", false, 20240201, 10000},
        {"after all, reverse", true, 20240201, 10000},
    };
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    reader.updateRecordRange();
    EXPECT_EQ(reader.recordEnd(), SSFChannelReader::makeTime(20240201, 1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int y = c.date / 10000, mo = c.date % 10000 / 100, d = c.date % 100;
        const int hh = c.time / 10000, mi = c.time % 10000 / 100, s = c.time % 100;
        if (c.reverse)
            reader.playReverse(0, y, mo, d, hh, mi, s);
        else
            reader.playForward(0, y, mo, d, hh, mi, s);
        const recgen::UnitInfo *want = expected(c.reverse, c.date, c.time);
        if (!want) {
            EXPECT_EQ(reader.currentVideo(), nullptr);
            EXPECT_TRUE(reader.isFinished());
            EXPECT_TRUE(reader.currentTime().is_not_a_date_time());
            continue;
        }
        ASSERT_NE(reader.currentVideo(), nullptr);
        const Delivered got = take(*reader.currentVideo());
        expectSame(got, *want, c.name);
        EXPECT_EQ(reader.currentTime(), SSFChannelReader::makeTime(want->date, want->time, want->millisecond));
        // The next read goes on in the play direction.
        reader.readNextUnit();
        if (c.reverse) {
            const recgen::UnitInfo *before = nullptr;
            for (const recgen::UnitInfo *k : keys) {
                if (k == want)
                    break;
                before = k;
            }
            if (before) {
                ASSERT_NE(reader.currentVideo(), nullptr);
                expectSame(take(*reader.currentVideo()), *before, "after the seek");
            }
        } else {
            const int at = int(want - m.units.constData()) + 1;
            ASSERT_NE(reader.currentVideo(), nullptr);
            expectSame(take(*reader.currentVideo()), m.units[at], "after the seek");
        }
    }
}

TEST_F(ChannelReaderSeek, GotoFileStartAndEndAndPause)
{
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    reader.playForward(0, 2024, 1, 31, 12, 0, 11);
    ASSERT_EQ(reader.currentFileIndex(), 1);
    const recgen::FileInfo &b = m.files[1];
    const recgen::UnitInfo &firstOfB = m.units[b.unitIndexes.first()];
    const recgen::UnitInfo *lastKeyOfB = nullptr;
    for (int u : b.unitIndexes)
        if (m.units[u].key)
            lastKeyOfB = &m.units[u];

    reader.gotoFileEnd();
    ASSERT_NE(reader.currentVideo(), nullptr);
    expectSame(take(*reader.currentVideo()), *lastKeyOfB, "file end");
    reader.gotoFileStart();
    ASSERT_NE(reader.currentVideo(), nullptr);
    expectSame(take(*reader.currentVideo()), firstOfB, "file start");
    EXPECT_EQ(reader.currentFileIndex(), 1);
    // Reopening the same file is no file change.
    EXPECT_TRUE(h.texts(SOURCE_STATUS_FILE_FINISHED).empty());

    // Pause changes direction and speed only.
    READVSTREAM *pending = reader.currentVideo();
    reader.setSpeed(SPEED_INDEX_PAUSE, 0, 2024, 1, 31, 13, 0, 0);
    EXPECT_EQ(reader.direction(), SSFChannelReader::Paused);
    EXPECT_EQ(reader.speedIndex(), SPEED_INDEX_PAUSE);
    EXPECT_EQ(reader.currentVideo(), pending);
    EXPECT_EQ(reader.currentTime(), SSFChannelReader::makeTime(firstOfB.date, firstOfB.time, firstOfB.millisecond));
    // Paused, the reader reads on within its file but never leaves it.
    for (int i = 0; i < 500; ++i)
        reader.readNextUnit();
    EXPECT_EQ(reader.currentFileIndex(), 1);
    EXPECT_FALSE(reader.isFinished());
    EXPECT_TRUE(h.texts(SOURCE_STATUS_FILE_FINISHED).empty());

    reader.setSpeed(SPEED_INDEX_NORMAL, 0, 2024, 1, 31, 13, 0, 0);
    EXPECT_EQ(reader.direction(), SSFChannelReader::Forward);
    ASSERT_NE(reader.currentVideo(), nullptr);
    EXPECT_EQ(reader.currentVideo()->time, 130000);
    EXPECT_EQ(reader.currentFileIndex(), 2);
}

TEST_F(ChannelReader, SeekIntoOverlappingFilesFindsTheFileThatHoldsTheTarget)
{
    recgen::Manifest m;
    recgen::FileSpec longer = smallSpec(5, 5, 20000);
    recgen::FileSpec inner = smallSpec(25, 25, 3000);
    inner.startTime = QTime(12, 0, 5);
    ASSERT_TRUE(writeFile(dir.filePath("long.ssf"), longer, m));
    ASSERT_TRUE(writeFile(dir.filePath("inner.ssf"), inner, m));
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    for (bool reverse : {false, true}) {
        if (reverse)
            reader.playReverse(0, 2024, 1, 31, 12, 0, 15);
        else
            reader.playForward(0, 2024, 1, 31, 12, 0, 15);
        ASSERT_NE(reader.currentVideo(), nullptr) << reverse;
        EXPECT_EQ(reader.currentVideo()->time, 120015) << reverse;
        EXPECT_EQ(reader.currentFileIndex(), 0) << reverse;
    }
}

// Files of 10 s with a key frame every 2 s: the last second of a file lies
// past its last table entry and is still the file's.
TEST_F(ChannelReader, SeekIntoTheLastSecondsOfAFileStartsAtItsLastKeyFrame)
{
    recgen::Manifest m;
    const int starts[] = {120000, 120010, 120030};
    for (int start : starts) {
        recgen::FileSpec spec = smallSpec(25, 50, 10000);
        spec.startTime = QTime(12, 0, start % 100);
        ASSERT_TRUE(writeFile(dir.filePath(QString("CH01_%1.ssf").arg(start)), spec, m));
    }
    struct Case { int target; bool reverse; int keyTime; };
    const Case cases[] = {
        {120009, false, 120008}, {120019, false, 120018}, {120039, false, 120038},
        {120009, true, 120008},  {120039, true, 120038},
        // After a file's last picture: the next file, or nothing.
        {120021, false, 120030}, {120041, false, 0},
    };
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.reverse ? " reverse" : " forward"));
        if (c.reverse)
            reader.playReverse(0, 2024, 1, 31, 12, c.target / 100 % 100, c.target % 100);
        else
            reader.playForward(0, 2024, 1, 31, 12, c.target / 100 % 100, c.target % 100);
        if (c.keyTime == 0) {
            EXPECT_EQ(reader.currentVideo(), nullptr);
            EXPECT_TRUE(reader.isFinished());
            continue;
        }
        ASSERT_NE(reader.currentVideo(), nullptr);
        const Delivered key = take(*reader.currentVideo());
        EXPECT_TRUE(key.key);
        EXPECT_EQ(key.time, c.keyTime);
        EXPECT_EQ(key.millisecond, 0);
        reader.readNextUnit();
        ASSERT_NE(reader.currentVideo(), nullptr);
        const Delivered next = take(*reader.currentVideo());
        if (c.reverse) {
            // The key frame before it.
            EXPECT_EQ(next.time, c.keyTime - 2);
        } else {
            // Forward on, picture by picture, up to the target and past it.
            EXPECT_EQ(next.time, c.keyTime);
            EXPECT_EQ(next.millisecond, 40);
        }
    }
}

// A seek that stands still at the target (paused) and lies after every
// picture of the channel starts at the last key frame of the file that ends
// last and reads on to its last picture, so that picture can be shown;
// anywhere else it goes where a forward seek goes.
TEST_F(ChannelReader, ASeekPastTheLastPictureForAStillPictureStartsAtTheLastKeyFrame)
{
    recgen::Manifest m;
    for (int start : {120000, 120030, 120010}) {
        recgen::FileSpec spec = smallSpec(25, 50, 10000);
        spec.startTime = QTime(12, 0, start % 100);
        ASSERT_TRUE(writeFile(dir.filePath(QString("CH01_%1.ssf").arg(start)), spec, m));
    }
    struct Case { int target; int keyTime; };
    // In a file, after a file's end before the next, after every picture
    // (a minute and an hour after).
    const Case cases[] = {{120009, 120008}, {120021, 120030}, {120041, 120038}, {120140, 120038}, {130000, 120038}};
    Harness h;
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        reader.playForwardOrLast(2024, 1, 31, c.target / 10000, c.target / 100 % 100, c.target % 100);
        EXPECT_EQ(reader.direction(), int(SSFChannelReader::Forward));
        EXPECT_EQ(reader.speedIndex(), SPEED_INDEX_NORMAL);
        ASSERT_NE(reader.currentVideo(), nullptr);
        const Delivered key = take(*reader.currentVideo());
        EXPECT_TRUE(key.key);
        EXPECT_EQ(key.time, c.keyTime);
        EXPECT_EQ(key.millisecond, 0);
        if (c.target < 120040)
            continue;
        // Picture by picture to the last one, then nothing more.
        int pictures = 1;
        Delivered last = key;
        for (reader.readNextUnit(); reader.currentVideo() != nullptr && pictures < 1000; reader.readNextUnit()) {
            last = take(*reader.currentVideo());
            ++pictures;
        }
        EXPECT_EQ(pictures, 50);
        EXPECT_EQ(last.time, 120039);
        EXPECT_EQ(last.millisecond, 960);
        EXPECT_TRUE(reader.isFinished());
        // A plain forward seek there has nothing.
        reader.playForward(0, 2024, 1, 31, c.target / 10000, c.target / 100 % 100, c.target % 100);
        EXPECT_EQ(reader.currentVideo(), nullptr);
        EXPECT_TRUE(reader.isFinished());
    }
}

// ---------------------------------------------------------------- bad input

class ChannelReaderBadFiles : public ChannelReader
{
protected:
    // Three consecutive files a, b, c of channel 2.
    void SetUp() override
    {
        ChannelReader::SetUp();
        for (int i = 0; i < 3; ++i) {
            specs[i] = smallSpec(25, 25, 2000);
            specs[i].channel = 2;
            specs[i].startTime = QTime(12, 0, 2 * i);
        }
    }
    void write(int i)
    {
        paths[i] = dir.filePath(QString("CH03_%1.ssf").arg(char('a' + i)));
        ASSERT_TRUE(writeFile(paths[i], specs[i], m));
    }
    void writeAll()
    {
        for (int i = 0; i < 3; ++i)
            write(i);
    }
    void rewrite(int i, const recgen::CorruptSpec &c)
    {
        QFile f(paths[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_TRUE(recgen::corrupt(bytes, m.files[i], c));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    std::vector<Delivered> play(Harness &h, int speed = SPEED_INDEX_NORMAL)
    {
        reader.reset(new SSFChannelReader(2, h.info));
        for (int i = 2; i >= 0; --i)
            reader->addRecordingFile(paths[i]);
        reader->sortFiles();
        if (speed == SPEED_INDEX_NORMAL)
            start(*reader);
        else
            reader->setSpeed(speed, 0, 2024, 1, 31, speed < 7 ? 13 : 11, 0, 0);
        return drain(*reader);
    }
    void expectUnits(const std::vector<Delivered> &got, const std::vector<const recgen::UnitInfo *> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *want[i], "unit " + std::to_string(i));
    }

    recgen::FileSpec specs[3];
    QString paths[3];
    recgen::Manifest m;
    std::unique_ptr<SSFChannelReader> reader;
};

TEST_F(ChannelReaderBadFiles, WrongPasswordReportsTheChannelAndPlaysOn)
{
    specs[0].password = "secret";
    specs[1].password = "other";
    specs[2].password = "secret";
    writeAll();
    for (int speed : {SPEED_INDEX_NORMAL, 10, 6}) {
        SCOPED_TRACE(speed);
        Harness h(0, "secret");
        const auto got = play(h, speed);
        expectUnits(got, speed == SPEED_INDEX_NORMAL ? videoUnits(m, {0, 2})
                        : speed > 7 ? videoUnits(m, {0, 2}, true)
                        : [&] { auto k = videoUnits(m, {0, 2}, true); std::reverse(k.begin(), k.end()); return k; }());
        EXPECT_EQ(h.texts(SOURCE_STATUS_PASSWORD_MISMATCH), std::vector<QByteArray>{"Ch.3"});
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED).size(), 2u);
        EXPECT_TRUE(reader->isFinished());
    }
    // The right password opens every file.
    Harness h(0, "other");
    EXPECT_EQ(play(h).size(), videoUnits(m, {1}).size());
    EXPECT_EQ(h.texts(SOURCE_STATUS_PASSWORD_MISMATCH).size(), 2u);
}

TEST_F(ChannelReaderBadFiles, BadUnitLengthSkipsToTheNextKeyFrame)
{
    writeAll();
    // Unit 10 of the middle file: a length past the buffer, zero, one, below
    // a unit's head, negative, near the top of the range, and the end marker
    // amid the data: every one is passed over to the next key frame.
    const qint64 lengths[] = {4194305, 0, 1, 5, -1, qint64(qint32(0xFFFFFFF0u)), 0x7FFFFFFF,
                              qint64(qint32(recgen::kEndMarker))};
    for (qint64 length : lengths) {
        SCOPED_TRACE(length);
        rewrite(1, {recgen::Corruption::UnitLength, length, 0, 10});
        WarningLog log;
        Harness h;
        const auto got = play(h);
        auto want = videoUnits(m, {0});
        const auto b = videoUnits(m, {1});
        want.insert(want.end(), b.begin(), b.begin() + 10);
        want.insert(want.end(), b.begin() + 25, b.end());
        const auto c = videoUnits(m, {2});
        want.insert(want.end(), c.begin(), c.end());
        expectUnits(got, want);
        const auto closed = h.texts(SOURCE_STATUS_FILE_FINISHED);
        ASSERT_EQ(closed.size(), 3u);
        EXPECT_EQ(closed[1], paths[1].toUtf8());
        EXPECT_EQ(log.damage().size(), 1u);
    }
}

TEST_F(ChannelReaderBadFiles, TheEndMarkerAfterTheLastUnitEndsTheFileQuietly)
{
    for (int i = 0; i < 3; ++i)
        specs[i].endMarker = true;
    // The middle file was written into a larger space: after its marker come
    // zeros, or the units of an older recording (its own, from the start,
    // cut off in the middle of a unit).
    for (bool older : {false, true}) {
        m = recgen::Manifest();
        writeAll();
        {
            QFile f(paths[1]);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray data = f.readAll().mid(int(m.files[1].dataOffset));
            const QByteArray tail = older ? data.left(data.size() * 3 / 4).mid(7)
                                          : QByteArray(int(3 * SSFChannelReader::RESYNC_SLICE / 2), '\0');
            ASSERT_EQ(f.write(tail), tail.size());
        }
        for (bool table : {true, false}) {
            SCOPED_TRACE(std::string(older ? "older units" : "zeros") + (table ? " with table" : " without table"));
            if (!table) {
                ASSERT_TRUE(QFile::remove(m.files[1].ttxPath));
            }
            WarningLog log;
            Harness h;
            reader.reset(new SSFChannelReader(2, h.info));
            for (int i = 0; i < 3; ++i)
                reader->addRecordingFile(paths[i]);
            start(*reader);
            expectUnits(drain(*reader), videoUnits(m, {0, 1, 2}));
            EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED),
                      (std::vector<QByteArray>{paths[0].toUtf8(), paths[1].toUtf8(), paths[2].toUtf8()}));
            EXPECT_TRUE(log.damage().empty());
        }
    }
}

TEST_F(ChannelReaderBadFiles, TruncatedFileLosesOnlyItsLastUnit)
{
    writeAll();
    rewrite(0, {recgen::Corruption::Truncate, m.files[0].size - 3});
    Harness h;
    const auto got = play(h);
    auto want = videoUnits(m, {0, 1, 2});
    want.erase(want.begin() + m.files[0].videoUnits - 1);
    expectUnits(got, want);
}

TEST_F(ChannelReaderBadFiles, InvalidStartDateGivesTodayButKeepsTheChannelInTime)
{
    writeAll();
    rewrite(1, {recgen::Corruption::StartDate, 20241399});
    Harness h;
    const QDate before = QDate::currentDate();
    const auto got = play(h);
    const QDate after = QDate::currentDate();
    const auto want = videoUnits(m, {0, 1, 2});
    ASSERT_EQ(got.size(), want.size());
    const int firstOfB = m.files[0].videoUnits;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].payload, want[i]->payload);
        if (int(i) >= firstOfB && int(i) < firstOfB + m.files[1].videoUnits) {
            EXPECT_TRUE(got[i].date == recgen::toDateInt(before) || got[i].date == recgen::toDateInt(after));
            EXPECT_EQ(got[i].millisecond, 0);
        } else {
            expectSame(got[i], *want[i], "unit " + std::to_string(i));
        }
    }
    // Placed from its time table: a seek into the file has a time to offer.
    reader->playForward(0, 2024, 1, 31, 12, 0, 3);
    ASSERT_NE(reader->currentVideo(), nullptr);
    EXPECT_EQ(reader->currentTime(), SSFChannelReader::makeTime(20240131, 120003));
}

TEST_F(ChannelReaderBadFiles, MissingOrDamagedFilesArePassedOver)
{
    struct Case { const char *name; std::function<void()> spoil; };
    // (A file that cannot be opened is not passed over: the channel stands
    // there, see AFileThatCannotBeOpened... below.)
    const Case cases[] = {
        {"header cut", [&] { rewrite(1, {recgen::Corruption::Truncate, 60}); }},
        {"container size", [&] { rewrite(1, {recgen::Corruption::ContainerSize, 0x7FFFFFF0}); }},
        {"record size", [&] { rewrite(1, {recgen::Corruption::RecordSize, 3, recgen::TagVideo}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m = recgen::Manifest();
        writeAll();
        c.spoil();
        for (int speed : {SPEED_INDEX_NORMAL, 12}) {
            Harness h;
            const auto got = play(h, speed);
            expectUnits(got, videoUnits(m, {0, 2}, speed != SPEED_INDEX_NORMAL));
            const auto closed = h.texts(SOURCE_STATUS_FILE_FINISHED);
            // The spoiled file is reported as done too.
            EXPECT_EQ(closed, (std::vector<QByteArray>{paths[0].toUtf8(), paths[1].toUtf8(), paths[2].toUtf8()}));
            EXPECT_TRUE(h.texts(SOURCE_STATUS_PASSWORD_MISMATCH).empty());
        }
    }
}

TEST_F(ChannelReaderBadFiles, FileWithoutTableSortsLastAndIsReadUnitByUnit)
{
    writeAll();
    // The first file loses its table: it sorts last and, even at a fast
    // speed, is read unit by unit; the table of the file before it is not
    // used for it.
    ASSERT_TRUE(QFile::remove(m.files[0].ttxPath));
    Harness h;
    reader.reset(new SSFChannelReader(2, h.info));
    reader->addRecordingFile(paths[0]);
    reader->addRecordingFile(paths[2]);
    reader->addRecordingFile(paths[1]);
    reader->sortFiles();
    EXPECT_EQ(reader->recordingFiles(), QStringList({paths[1], paths[2], paths[0]}));
    reader->updateRecordRange();
    EXPECT_EQ(reader->recordStart(), SSFChannelReader::makeTime(20240131, 120002));

    reader->setSpeed(10, 0, 2024, 1, 31, 12, 0, 0);
    auto want = videoUnits(m, {1, 2}, true);
    const auto all = videoUnits(m, {0});
    want.insert(want.end(), all.begin(), all.end());
    expectUnits(drain(*reader), want);

    // Without a table: to the start reads its first unit, to the end
    // leaves the reader where it is.
    Harness h2;
    SSFChannelReader single(2, h2.info);
    single.addRecordingFile(paths[0]);
    single.sortFiles();
    start(single);
    for (int i = 0; i < 5; ++i)
        single.readNextUnit();
    const READVSTREAM *before = single.currentVideo();
    ASSERT_NE(before, nullptr);
    const int unitTime = before->unitTime;
    single.gotoFileEnd();
    ASSERT_EQ(single.currentVideo(), before);
    EXPECT_EQ(single.currentVideo()->unitTime, unitTime);
    single.gotoFileStart();
    ASSERT_NE(single.currentVideo(), nullptr);
    expectSame(take(*single.currentVideo()), *videoUnits(m, {0}).front(), "start");
    // A seek cannot place a file without a table.
    single.playForward(0, 2024, 1, 31, 12, 0, 1);
    EXPECT_EQ(single.currentVideo(), nullptr);
    EXPECT_TRUE(single.isFinished());
}

// ---------------------------------------------------------------- damage inside a file

namespace {

enum class Where { FirstUnit, Middle, NearEnd };
enum class Kind { RandomBytes, BadLength, ZeroRun, EndMarker };

struct DamageCase {
    Kind kind;
    Where where;
    bool table;
};

std::string nameOf(const DamageCase &c)
{
    const char *kinds[] = {"RandomBytes", "BadLength", "ZeroRun", "EndMarker"};
    const char *wheres[] = {"FirstUnit", "Middle", "NearEnd"};
    return std::string(kinds[int(c.kind)]) + wheres[int(c.where)] + (c.table ? "WithTable" : "WithoutTable");
}

constexpr int kRun = 2000;

} // namespace

// Two files of 6 s with a key frame a second; the first one is damaged.
class ChannelReaderDamage : public ChannelReader, public ::testing::WithParamInterface<DamageCase>
{
protected:
    void SetUp() override
    {
        ChannelReader::SetUp();
        for (int i = 0; i < 2; ++i) {
            recgen::FileSpec spec = smallSpec(25, 25, 6000);
            spec.startTime = QTime(12, 0, 6 * i);
            paths[i] = dir.filePath(QString("CH01_%1.ssf").arg(i));
            ASSERT_TRUE(writeFile(paths[i], spec, m));
        }
        const DamageCase c = GetParam();
        const recgen::FileInfo &f = m.files[0];
        int unit = 0;
        recgen::CorruptSpec spec;
        // A bad length or the end marker in place of a unit's length.
        const bool length = c.kind == Kind::BadLength || c.kind == Kind::EndMarker;
        spec.kind = c.kind == Kind::RandomBytes ? recgen::Corruption::Garbage
                  : c.kind == Kind::ZeroRun     ? recgen::Corruption::ZeroRun
                  : c.kind == Kind::EndMarker   ? recgen::Corruption::EndMarker
                                                : recgen::Corruption::UnitLength;
        spec.value = length ? 4194305 : kRun;
        if (c.where == Where::Middle) {
            // The middle byte of the file, inside some unit; a bad length at
            // the first unit after it.
            from = f.size / 2;
            while (f.unitOffsets[unit] < from)
                ++unit;
            if (!length)
                spec.at = from;
        } else {
            unit = c.where == Where::FirstUnit ? 0 : f.unitOffsets.size() * 80 / 100;
        }
        spec.index = unit;
        if (spec.at < 0)
            from = f.unitOffsets[unit];
        to = length ? from + 4 : from + kRun;
        QFile file(paths[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        ASSERT_TRUE(recgen::corrupt(bytes, f, spec));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        if (!c.table) {
            for (const recgen::FileInfo &info : m.files)
                ASSERT_TRUE(QFile::remove(info.ttxPath));
        }
    }

    // Whether the damage reaches into the head of a unit (of a key frame).
    bool hitsHead(bool keysOnly) const
    {
        for (int i : m.files[0].unitIndexes) {
            const recgen::UnitInfo &u = m.units[i];
            if ((!keysOnly || u.key) && u.offset < to && u.offset + 9 > from)
                return true;
        }
        return false;
    }

    // What survives: every unit before the damage, and from the first key
    // frame wholly after it on; the second file whole. A unit the damage
    // begins inside may come (its bytes are then not the written ones).
    std::vector<const recgen::UnitInfo *> survivors(bool keysOnly)
    {
        std::vector<const recgen::UnitInfo *> out;
        bool resumed = !hitsHead(false);
        for (const recgen::UnitInfo *u : videoUnits(m, {0})) {
            if (u->offset + u->length <= from || (resumed && u->offset >= to)) {
                if (!keysOnly || u->key)
                    out.push_back(u);
            } else if (u->offset >= to && (resumed || u->key)) {
                resumed = true;
                if (!keysOnly || u->key)
                    out.push_back(u);
            }
        }
        const auto second = videoUnits(m, {1}, keysOnly);
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    // The unit the damage begins inside, when its head is whole.
    const recgen::UnitInfo *straddling() const
    {
        for (int i : m.files[0].unitIndexes) {
            const recgen::UnitInfo &u = m.units[i];
            if (u.offset + 9 <= from && u.offset + u.length > from)
                return &u;
        }
        return nullptr;
    }

    void expectSurvivors(std::vector<Delivered> got, std::vector<const recgen::UnitInfo *> want)
    {
        if (const recgen::UnitInfo *cut = straddling()) {
            for (auto it = got.begin(); it != got.end(); ++it)
                if (it->unitTime == int(cut->unitTimeMs) && it->payload != cut->payload) {
                    got.erase(it);
                    break;
                }
        }
        std::vector<int> gotTimes, wantTimes;
        for (const Delivered &d : got)
            gotTimes.push_back(d.unitTime + (d.time % 100 >= 6 ? 100000 : 0));
        for (const recgen::UnitInfo *u : want)
            wantTimes.push_back(int(u->unitTimeMs) + (u->fileIndex == 1 ? 100000 : 0));
        ASSERT_EQ(gotTimes, wantTimes);
        for (size_t i = 0; i < got.size(); ++i)
            expectSame(got[i], *want[i], "unit " + std::to_string(i));
    }

    std::vector<Delivered> play(Harness &h, int speed)
    {
        reader.reset(new SSFChannelReader(0, h.info));
        reader->addRecordingFile(paths[0]);
        reader->addRecordingFile(paths[1]);
        reader->sortFiles();
        if (speed == SPEED_INDEX_NORMAL)
            start(*reader);
        else
            reader->setSpeed(speed, 0, 2024, 1, 31, speed < 7 ? 13 : 11, 0, 0);
        return drain(*reader);
    }

    recgen::Manifest m;
    QString paths[2];
    qint64 from = 0, to = 0;
    std::unique_ptr<SSFChannelReader> reader;
};

TEST_P(ChannelReaderDamage, PlaysOnFromTheNextKeyFrameAndReportsTheSkipOnce)
{
    const DamageCase c = GetParam();
    std::vector<int> speeds{SPEED_INDEX_NORMAL};
    if (c.table)
        speeds.insert(speeds.end(), {11, 5});
    for (int speed : speeds) {
        SCOPED_TRACE(speed);
        WarningLog log;
        Harness h;
        const auto got = play(h, speed);
        auto want = survivors(speed != SPEED_INDEX_NORMAL);
        if (speed < SPEED_INDEX_PAUSE)
            std::reverse(want.begin(), want.end());
        expectSurvivors(got, want);
        // Hopping meets the damage only where it reaches a key frame.
        EXPECT_EQ(log.damage().size(), hitsHead(speed != SPEED_INDEX_NORMAL) ? 1u : 0u);
        for (const QString &line : log.damage())
            EXPECT_TRUE(line.contains(paths[0])) << line.toStdString();
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED).size(), 2u);
    }
}

// Each stretch skipped is told once, to the channel alone, as the times
// around it: at normal speed forward the first picture after it is marked
// (its time since the one before was lost) and the stretch runs from the
// last unit read before it (or the one the damage begins inside) to the unit
// read on with.
TEST_P(ChannelReaderDamage, TellsEachSkippedStretchWithItsTimes)
{
    const DamageCase c = GetParam();
    std::vector<int> speeds{SPEED_INDEX_NORMAL};
    if (c.table)
        speeds.insert(speeds.end(), {11, 5});
    const auto timeOf = [](const Delivered &d) {
        return QDateTime(QDate(d.date / 10000, d.date / 100 % 100, d.date % 100),
                         QTime(d.time / 10000, d.time / 100 % 100, d.time % 100, d.millisecond), Qt::UTC);
    };
    for (int speed : speeds) {
        SCOPED_TRACE(speed);
        WarningLog log;
        Harness h;
        const auto got = play(h, speed);
        std::vector<SkippedData> told;
        for (const Status &s : h.statuses) {
            if (s.code != SOURCE_STATUS_DATA_SKIPPED)
                continue;
            EXPECT_EQ(s.mask, 1u);
            SkippedData stretch;
            ASSERT_TRUE(SkippedData::parse(s.text.constData(), &stretch)) << s.text.constData();
            EXPECT_EQ(QFileInfo(stretch.path).absoluteFilePath(), QFileInfo(paths[0]).absoluteFilePath());
            if (stretch.from.isValid() && stretch.to.isValid()) {
                EXPECT_LT(stretch.from, stretch.to);
            }
            told.push_back(stretch);
        }
        // The same stretches as the log names.
        EXPECT_EQ(told.size(), log.damage().size());
        std::vector<size_t> marked;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].afterDamage)
                marked.push_back(i);
        if (speed != SPEED_INDEX_NORMAL) {
            EXPECT_TRUE(marked.empty());
            continue;
        }
        // One mark per stretch the reader read on from within the file.
        size_t resumed = 0;
        for (const SkippedData &stretch : told)
            resumed += stretch.to.isValid() ? 1 : 0;
        ASSERT_EQ(marked.size(), resumed);
        for (size_t k = 0; k < marked.size(); ++k) {
            const Delivered &after = got[marked[k]];
            const SkippedData &stretch = told[k];
            EXPECT_LE(stretch.to, timeOf(after));
            if (marked[k] == 0) {
                // Nothing came before it.
                EXPECT_FALSE(stretch.from.isValid());
                continue;
            }
            const Delivered &before = got[marked[k] - 1];
            EXPECT_LE(timeOf(before), stretch.from);
            // The pictures between them were lost.
            EXPECT_GT(timeOf(after).toMSecsSinceEpoch() - timeOf(before).toMSecsSinceEpoch(), 40);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelReaderDamage,
                         ::testing::ValuesIn([] {
                             std::vector<DamageCase> cases;
                             for (Kind k : {Kind::RandomBytes, Kind::BadLength, Kind::ZeroRun, Kind::EndMarker})
                                 for (Where w : {Where::FirstUnit, Where::Middle, Where::NearEnd})
                                     for (bool table : {true, false})
                                         cases.push_back({k, w, table});
                             return cases;
                         }()),
                         [](const auto &info) { return nameOf(info.param); });

// Zeros written from inside a unit on past its end: the unit's length and
// head are whole but its picture is not, so it is not delivered and the
// stretch begins at its time. Zeros from a unit's very start leave the unit
// before it whole.
struct ZeroStartCase {
    const char *name;
    int unit;          // the unit the zeros begin in (5 s, 25 a second)
    bool insideUnit;   // from its last bytes, else from its first
    bool table;
};

class ChannelReaderZeroStart : public ChannelReader, public ::testing::WithParamInterface<ZeroStartCase>
{
};

TEST_P(ChannelReaderZeroStart, TheUnitTheZerosBeginInIsNotDeliveredAndTheStretchStartsAtIt)
{
    const ZeroStartCase c = GetParam();
    recgen::Manifest m;
    const QString path = dir.filePath(QStringLiteral("CH01_z.ssf"));
    ASSERT_TRUE(writeFile(path, smallSpec(25, 25, 5000), m));
    const auto units = videoUnits(m, {0});
    ASSERT_EQ(units.size(), 125u);
    const recgen::UnitInfo &hit = *units[size_t(c.unit)];
    ASSERT_GT(hit.length, 40);
    const qint64 from = c.insideUnit ? hit.offset + hit.length - 8 : hit.offset;
    const qint64 to = from + 2000;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::ZeroRun;
    damage.at = from;
    damage.value = to - from;
    ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (!c.table) {
        ASSERT_TRUE(QFile::remove(m.files[0].ttxPath));
    }

    std::vector<const recgen::UnitInfo *> want;
    const recgen::UnitInfo *resumed = nullptr;
    for (const recgen::UnitInfo *u : units) {
        if (!resumed && u->offset >= to && u->key)
            resumed = u;
        if (u->offset + u->length <= from || resumed)
            want.push_back(u);
    }
    ASSERT_NE(resumed, nullptr);
    // Inside: the hit unit's own time; from its start: the whole unit before.
    const recgen::UnitInfo &first = c.insideUnit ? hit : *units[size_t(c.unit - 1)];

    Harness h;
    SSFChannelReader reader(0, h.info);
    reader.addRecordingFile(path);
    reader.sortFiles();
    start(reader);
    const auto got = drain(reader);
    std::vector<int> gotTimes, wantTimes;
    for (const Delivered &d : got)
        gotTimes.push_back(d.unitTime);
    for (const recgen::UnitInfo *u : want)
        wantTimes.push_back(int(u->unitTimeMs));
    ASSERT_EQ(gotTimes, wantTimes);
    for (size_t i = 0; i < got.size(); ++i)
        expectSame(got[i], *want[i], "unit " + std::to_string(i));

    const auto told = h.texts(SOURCE_STATUS_DATA_SKIPPED);
    ASSERT_EQ(told.size(), 1u);
    SkippedData stretch;
    ASSERT_TRUE(SkippedData::parse(told[0].constData(), &stretch)) << told[0].constData();
    const auto timeOf = [](const recgen::UnitInfo &u) {
        return QTime(u.time / 10000, u.time / 100 % 100, u.time % 100, u.millisecond);
    };
    EXPECT_EQ(stretch.from.time(), timeOf(first)) << told[0].constData();
    EXPECT_EQ(stretch.to.time(), timeOf(*resumed)) << told[0].constData();

    // Hopping from key frame to key frame either way meets the cut key frame
    // too: it is not delivered, and the stretch is told in time order from it.
    if (!c.table || !hit.key || !c.insideUnit)
        return;
    for (int speed : {11, 5}) {
        SCOPED_TRACE(speed);
        Harness hop;
        SSFChannelReader hopping(0, hop.info);
        hopping.addRecordingFile(path);
        hopping.sortFiles();
        hopping.setSpeed(speed, 0, 2024, 1, 31, 12, 0, speed < 7 ? 4 : 0);
        const auto keys = drain(hopping);
        ASSERT_FALSE(keys.empty());
        for (const Delivered &d : keys)
            EXPECT_NE(d.unitTime, int(hit.unitTimeMs));
        const auto hopTold = hop.texts(SOURCE_STATUS_DATA_SKIPPED);
        ASSERT_EQ(hopTold.size(), 1u);
        SkippedData hopStretch;
        ASSERT_TRUE(SkippedData::parse(hopTold[0].constData(), &hopStretch)) << hopTold[0].constData();
        EXPECT_EQ(hopStretch.from.time(), timeOf(hit)) << hopTold[0].constData();
        EXPECT_EQ(hopStretch.to.time(), timeOf(*resumed)) << hopTold[0].constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelReaderZeroStart,
                         ::testing::Values(ZeroStartCase{"InsideAKeyFrameWithTable", 50, true, true},
                                           ZeroStartCase{"InsideAKeyFrameWithoutTable", 50, true, false},
                                           ZeroStartCase{"InsideAPictureWithTable", 60, true, true},
                                           ZeroStartCase{"InsideAPictureWithoutTable", 60, true, false},
                                           ZeroStartCase{"AtAUnitsStartWithTable", 60, false, true},
                                           ZeroStartCase{"AtAUnitsStartWithoutTable", 60, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A stretch skipped in the hour the machine's clocks skip (or repeat) is
// told with the recorded times around it, as the recording states them.
TEST_F(ChannelReader, SkippedStretchOnAClockChangeNightIsToldWithItsRecordedTimes)
{
    testsupport::ProcessTimeZone berlin("Europe/Berlin");
    for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        recgen::Manifest m;
        const QString path = dir.filePath(QStringLiteral("CH01_%1.ssf").arg(day.month()));
        recgen::FileSpec spec = smallSpec(25, 25, 4000);
        spec.startDate = day;
        spec.startTime = QTime(2, 30, 0);
        ASSERT_TRUE(writeFile(path, spec, m));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        recgen::CorruptSpec damage;
        damage.kind = recgen::Corruption::Garbage;
        damage.at = m.files[0].size / 2;
        damage.value = 2000;
        ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], damage));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        Harness h;
        SSFChannelReader reader(0, h.info);
        reader.addRecordingFile(path);
        reader.sortFiles();
        start(reader);
        drain(reader);
        const auto told = h.texts(SOURCE_STATUS_DATA_SKIPPED);
        ASSERT_EQ(told.size(), 1u);
        SkippedData stretch;
        ASSERT_TRUE(SkippedData::parse(told[0].constData(), &stretch)) << told[0].constData();
        ASSERT_TRUE(stretch.from.isValid()) << told[0].constData();
        ASSERT_TRUE(stretch.to.isValid()) << told[0].constData();
        EXPECT_EQ(stretch.from.date(), day);
        EXPECT_EQ(stretch.to.date(), day);
        // Inside the file's four seconds from 02:30:00, in order.
        EXPECT_GE(stretch.from.time(), QTime(2, 30, 0));
        EXPECT_LT(stretch.from, stretch.to);
        EXPECT_LT(stretch.to.time(), QTime(2, 30, 4));
        EXPECT_TRUE(stretch.describe().contains(QStringLiteral("02:30:0"))) << stretch.describe().toStdString();
    }
}

// The text of a skipped stretch carries recorded times: read back in a zone
// whose clocks skip or repeat that hour they are the same times.
TEST(SkippedDataText, ReadsBackTheRecordedTimesInAnyZone)
{
    struct Case {
        const char *text;
        bool ok;
        const char *from, *to; // "" for invalid (a file's start or end)
        bool sound = false;    // the stretch took sound alone
    } cases[] = {
        {"2024-03-31 02:30:00.500\n2024-03-31 02:59:59.900\n/r/a.ssf", true, "2024-03-31 02:30:00.500",
         "2024-03-31 02:59:59.900"},
        {"2024-10-27 02:30:00.000\n2024-10-27 03:00:00.040\n/r/b.ssf", true, "2024-10-27 02:30:00.000",
         "2024-10-27 03:00:00.040"},
        {"-\n2024-03-31 02:00:00.000\n/r/c.ssf", true, "", "2024-03-31 02:00:00.000"},
        {"2024-03-31 02:00:00.000\n-\n/r/d.ssf", true, "2024-03-31 02:00:00.000", ""},
        {"2024-03-31T02:00:00.000\n-\n/r/e.ssf", false, "", ""},
        {"2024-02-30 02:00:00.000\n-\n/r/f.ssf", false, "", ""},
        {"2024-03-31 24:00:00.000\n-\n/r/g.ssf", false, "", ""},
        {"2024-03-31 02:00:00.000", false, "", ""},
        {"2024-03-31 02:00:00.000\n2024-03-31 02:00:00.120\nsound\n/r/h.ssf", true, "2024-03-31 02:00:00.000",
         "2024-03-31 02:00:00.120", true},
    };
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
    for (const char *zone : {"Europe/Berlin", "America/Santiago", "UTC"}) {
        testsupport::ProcessTimeZone tz(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << zone << " " << c.text);
            SkippedData read;
            read.path = QStringLiteral("untouched");
            ASSERT_EQ(SkippedData::parse(c.text, &read), c.ok);
            if (!c.ok) {
                EXPECT_EQ(read.path, QStringLiteral("untouched"));
                continue;
            }
            EXPECT_EQ(read.from.isValid() ? read.from.toString(format) : QString(), QString::fromLatin1(c.from));
            EXPECT_EQ(read.to.isValid() ? read.to.toString(format) : QString(), QString::fromLatin1(c.to));
            EXPECT_EQ(read.soundOnly, c.sound);
            EXPECT_TRUE(read.path.startsWith(QStringLiteral("/r/")));
            EXPECT_EQ(read.describe().startsWith(QStringLiteral("damaged sound")), c.sound);
            // Written and read again: the same text.
            EXPECT_EQ(read.toText(), QByteArray(c.text));
        }
    }
}

// The search past damage goes in slices: whatever their size, it finds the
// unit the whole search finds (a unit whose followers lie past a slice's end
// included).
TEST_F(ChannelReader, TheSearchPastDamageFindsTheSameUnitInSlicesOfAnySize)
{
    recgen::Manifest m;
    const QString path = dir.filePath("CH01_a.ssf");
    recgen::FileSpec spec = smallSpec(25, 5, 3000);
    spec.audio.codec = recgen::AudioCodec::ALaw;
    ASSERT_TRUE(writeFile(path, spec, m));
    const recgen::FileInfo &f = m.files[0];
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.value = 3000;
    damage.at = f.size / 3;
    ASSERT_TRUE(recgen::corrupt(bytes, f, damage));
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.seek(0));
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(recformat::readHeaderUnit(file, header));
    const qint64 size = file.size();
    for (recformat::UnitKind kind : {recformat::UnitKind::Any, recformat::UnitKind::VideoKeyFrame}) {
        const qint64 whole = recformat::findNextUnit(file, damage.at, size, header, kind);
        ASSERT_GT(whole, damage.at + damage.value - 1);
        for (qint64 slice : {qint64(1), qint64(5), qint64(9), qint64(4096), size}) {
            SCOPED_TRACE(slice);
            qint64 found = -1;
            for (qint64 from = damage.at; found < 0 && from < size; from += slice)
                found = recformat::findNextUnit(file, from, size, header, kind, nullptr, from + slice);
            EXPECT_EQ(found, whole);
        }
    }
}

// ---------------------------------------------------------------- threads

// The playback loop reads and delivers under the source lock while control
// calls reposition under it and the channel choice polls without it.
TEST_F(ChannelReader, ReadingSeekingAndPollingFromSeveralThreads)
{
    recgen::FolderSpec spec;
    spec.filesPerChannel = 2;
    spec.base = smallSpec(25, 5, 1000);
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("t"), spec, m));
    std::atomic<int> audioOrStatus{0};
    Harness h;
    h.info.statusCallback = [&](quint64, quint64, int, const char *, int, quint64) { ++audioOrStatus; };
    SSFChannelReader reader(0, h.info);
    addShuffled(reader, m);
    reader.sortFiles();
    reader.updateRecordRange();
    start(reader);

    std::recursive_mutex sourceLock;
    std::atomic<bool> stop{false};
    std::atomic<long> delivered{0};
    std::thread loop([&] {
        while (!stop) {
            std::lock_guard<std::recursive_mutex> lock(sourceLock);
            if (READVSTREAM *p = reader.currentVideo())
                delivered += p->data.size() > 0 ? 1 : 0;
            reader.readNextUnit();
        }
    });
    std::thread poll([&] {
        while (!stop) {
            (void)reader.currentTime();
            (void)reader.isFinished();
            (void)reader.recordStart();
            (void)reader.readyFlag.load();
        }
    });
    const int speeds[] = {8, 10, 6, 8, 14, 0};
    for (int i = 0; i < 60; ++i) {
        std::lock_guard<std::recursive_mutex> lock(sourceLock);
        reader.readyFlag = 0;
        const int speed = speeds[i % 6];
        if (i % 3 == 0)
            reader.seekToTime(20240131, 120000 + i % 3);
        else
            reader.setSpeed(speed, 0, 2024, 1, 31, 12, 0, i % 2);
        if (i % 10 == 9)
            reader.gotoFileStart();
        reader.readyFlag = 1;
    }
    // The control loop may hold the lock throughout; playback must still
    // deliver once it lets go. Wait for that with a generous deadline.
    const long afterControl = delivered.load();
    testsupport::waitFor([&] { return delivered.load() != afterControl; }, std::chrono::seconds(20));
    stop = true;
    loop.join();
    poll.join();
    EXPECT_GT(delivered.load(), 0);
}

} // namespace

// ---------------------------------------------------------------- files that change under the reader

namespace {

// Reads fail while `failing` is set, as on a disk or share that stops
// answering; with `only` set, only the reads of that file.
class FailingFile : public SSFile
{
public:
    std::atomic<bool> failing{false};
    // Opens fail while set (a file refused, a share that does not answer).
    std::atomic<bool> refusing{false};
    QString only;
    std::atomic<int> failedReads{0};

protected:
    bool systemOpen(QFile &file) override
    {
        if (refusing.load() && (only.isEmpty() || file.fileName() == only))
            return false;
        return SSFile::systemOpen(file);
    }
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        if (failing.load() && (only.isEmpty() || path() == only)) {
            ++failedReads;
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }
};

} // namespace

class ChannelReaderChangedFiles : public ChannelReaderBadFiles
{
protected:
    // Units large enough that the reader reads the file as it plays, not
    // all of it into its buffer at the first read.
    void SetUp() override
    {
        ChannelReaderBadFiles::SetUp();
        for (auto &spec : specs) {
            spec.video.quality = 0;
            spec.video.width = 640;
            spec.video.height = 480;
        }
    }
    std::vector<QByteArray> told(const Harness &h, int code) const
    {
        std::vector<QByteArray> out;
        for (const Status &s : h.statuses)
            if (s.code == code) {
                EXPECT_EQ(s.mask, quint64(1) << 2) << "the reader's channel alone";
                out.push_back(s.text);
            }
        return out;
    }
    // Channel 2's reader over the three files, reading through a file whose
    // opens and reads the caller makes fail; started. retryOutside: its
    // retries wait outside the locks, as in the player.
    FailingFile &startOnFailingFile(Harness &h, bool retryOutside = false)
    {
        auto file = std::make_unique<FailingFile>();
        FailingFile &failing = *file;
        reader.reset(new SSFChannelReader(2, h.info, std::move(file)));
        if (retryOutside)
            reader->waitOutside();
        for (int i = 0; i < 3; ++i)
            reader->addRecordingFile(paths[i]);
        reader->sortFiles();
        start(*reader);
        return failing;
    }
};

TEST_F(ChannelReaderChangedFiles, AFileCutShortOrRemovedWhilePlayingIsReportedWithItsPath)
{
    struct Case {
        const char *name;
        int file;         // spoiled after the reader took 10 units of the first file
        bool removed;
    };
    const Case cases[] = {
        {"open file cut short", 0, false},
        {"open file removed", 0, true},
        {"later file cut short", 1, false},
        {"later file removed", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m = recgen::Manifest();
        writeAll();
        ASSERT_GT(m.files[0].size, SSFile::BUFFER_SIZE);
        Harness h;
        reader.reset(new SSFChannelReader(2, h.info));
        for (int i = 0; i < 3; ++i)
            reader->addRecordingFile(paths[i]);
        reader->sortFiles();
        start(*reader);
        const auto before = drain(*reader, 10);
        ASSERT_EQ(before.size(), 10u);
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(paths[c.file]));
        } else {
            QFile f(paths[c.file]);
            ASSERT_TRUE(f.resize(m.files[c.file].size * 8 / 10));
        }
        auto after = drain(*reader);
        if (c.removed && c.file == 1) {
            // Not there when the channel comes to it: it stands there until
            // the page is past the file, told removed once.
            ASSERT_TRUE(reader->isStalled());
            ASSERT_TRUE(reader->passedBy(20240131, 120004));
            reader->resumeAt(20240131, 120004);
            for (const Delivered &d : drain(*reader))
                after.push_back(d);
        }
        // The other files play on. The open file, removed, was still read
        // whole: told removed while open, with nothing of it lost.
        EXPECT_GE(after.size(), size_t(m.files[2].videoUnits));
        const int code = !c.removed ? SOURCE_STATUS_FILE_CUT_SHORT
                         : c.file == 0 ? SOURCE_STATUS_FILE_REMOVED_OPEN
                                       : SOURCE_STATUS_FILE_REMOVED;
        EXPECT_EQ(told(h, code), std::vector<QByteArray>{paths[c.file].toUtf8()});
        for (int other : {SOURCE_STATUS_FILE_CUT_SHORT, SOURCE_STATUS_FILE_REMOVED, SOURCE_STATUS_FILE_REMOVED_OPEN})
            if (other != code) {
                EXPECT_TRUE(told(h, other).empty()) << other;
            }
    }
    // A file that ends where its table says is not reported.
    m = recgen::Manifest();
    writeAll();
    Harness h;
    play(h);
    EXPECT_TRUE(told(h, SOURCE_STATUS_FILE_CUT_SHORT).empty());
    EXPECT_TRUE(told(h, SOURCE_STATUS_FILE_REMOVED).empty());
}

// The reader runs ahead of the screen: it may have read the last file to
// its end, and left it, while the pictures it read still play. A cut made
// then, or its removal, is still told, once, with the file's path, by the
// check the source makes about every second, each as read whole, for it
// was (a cut met while reading is cut short: nothing after it was read); a
// file left whole, or another file put under its name, is not told.
TEST_F(ChannelReaderChangedFiles, ALastFileCutAfterTheReaderLeftItAtItsEndIsStillTold)
{
    enum class Then { Cut, Untouched, OtherSmallerFileUnderItsName, SeekBeforeTheCut, Removed, CutBeforeItWasLeft };
    struct Case {
        const char *name;
        Then then;
        int told; // the one status told, 0: none
    };
    const Case cases[] = {
        {"cut to 80 %", Then::Cut, SOURCE_STATUS_FILE_CUT_AFTER_READ},
        {"left whole", Then::Untouched, 0},
        {"a smaller other file under its name", Then::OtherSmallerFileUnderItsName, 0},
        {"a seek to its start, then cut", Then::SeekBeforeTheCut, SOURCE_STATUS_FILE_CUT_SHORT},
        {"removed", Then::Removed, SOURCE_STATUS_FILE_REMOVED_OPEN},
        // Its last unit read, and the reader not yet at its end: found when
        // it comes there, with every byte it held read.
        {"cut after its last unit was read, before it was left", Then::CutBeforeItWasLeft,
         SOURCE_STATUS_FILE_CUT_AFTER_READ},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m = recgen::Manifest();
        writeAll();
        Harness h;
        reader.reset(new SSFChannelReader(2, h.info));
        for (int i = 0; i < 3; ++i)
            reader->addRecordingFile(paths[i]);
        reader->sortFiles();
        start(*reader);
        const int total = m.files[0].videoUnits + m.files[1].videoUnits + m.files[2].videoUnits;
        const qint64 cutTo = m.files[2].size * 8 / 10;
        const bool beforeLeft = c.then == Then::CutBeforeItWasLeft;
        auto all = drain(*reader, beforeLeft ? size_t(total - 1) : size_t(100000));
        if (beforeLeft) {
            ASSERT_FALSE(reader->isFinished());
            QFile f(paths[2]);
            ASSERT_TRUE(f.resize(cutTo));
            for (const auto &d : drain(*reader))
                all.push_back(d);
        }
        ASSERT_TRUE(reader->isFinished());
        EXPECT_EQ(int(all.size()), total);
        // Nothing changed while it was read (or it was told already).
        EXPECT_FALSE(reader->findRemovedWhileOpen());
        switch (c.then) {
        case Then::Cut: {
            QFile f(paths[2]);
            ASSERT_TRUE(f.resize(cutTo));
            break;
        }
        case Then::Untouched: break;
        case Then::OtherSmallerFileUnderItsName: {
            const QString other = paths[2] + QStringLiteral(".other");
            ASSERT_TRUE(QFile::copy(paths[2], other));
            QFile f(other);
            ASSERT_TRUE(f.resize(cutTo));
            ASSERT_TRUE(QFile::remove(paths[2]));
            ASSERT_TRUE(QFile::rename(other, paths[2]));
            break;
        }
        case Then::SeekBeforeTheCut: {
            // Open again: the file is the reader's again, and its cut is
            // told where the reader meets it.
            reader->seekToTime(20240131, 120004);
            QFile f(paths[2]);
            ASSERT_TRUE(f.resize(cutTo));
            drain(*reader);
            break;
        }
        case Then::Removed: ASSERT_TRUE(QFile::remove(paths[2])); break;
        case Then::CutBeforeItWasLeft: break;
        }
        for (int check = 0; check < 2; ++check)
            if (reader->findRemovedWhileOpen())
                reader->tellRemovedWhileOpen();
        for (int code : {SOURCE_STATUS_FILE_CUT_SHORT, SOURCE_STATUS_FILE_REMOVED, SOURCE_STATUS_FILE_REMOVED_OPEN,
                         SOURCE_STATUS_FILE_CHANGED, SOURCE_STATUS_FILE_REPLACED_OPEN,
                         SOURCE_STATUS_FILE_CUT_AFTER_READ}) {
            EXPECT_EQ(told(h, code), code == c.told ? std::vector<QByteArray>{paths[2].toUtf8()}
                                                    : std::vector<QByteArray>{})
                << code;
        }
        // The recording on disk is the test's to change, never the reader's.
        if (c.then != Then::Removed) {
            EXPECT_EQ(QFileInfo(paths[2]).size(), c.then == Then::Untouched ? m.files[2].size : cutTo);
        }
    }
}

// A file of the chain left at its end for the next one is not the reader's
// any more, but its pictures may still play and a seek back would meet it:
// cut or removed afterwards, it is told once with its path, whichever file
// the reader is in, and the channel plays on; a file left whole, or another
// file put under its name, is not told.
TEST_F(ChannelReaderChangedFiles, AFileTheReaderLeftForTheNextOneIsToldWhenCutOrRemovedAfterwards)
{
    enum class Then { Cut, Removed, Untouched, OtherSmallerFileUnderItsName, SeekBackThenCut };
    struct Case {
        const char *name;
        int readInto;               // the file the reader is in when the change is made
        std::vector<int> changed;   // the files changed
        Then then;
        int told;                   // the one status told, of each changed file; 0: none
    };
    const Case cases[] = {
        {"first cut to 80 % while the second is read", 1, {0}, Then::Cut, SOURCE_STATUS_FILE_CUT_AFTER_READ},
        {"first removed while the second is read", 1, {0}, Then::Removed, SOURCE_STATUS_FILE_REMOVED_OPEN},
        {"first and second removed while the third is read", 2, {0, 1}, Then::Removed,
         SOURCE_STATUS_FILE_REMOVED_OPEN},
        {"second cut once the whole chain was read", 3, {1}, Then::Cut, SOURCE_STATUS_FILE_CUT_AFTER_READ},
        {"first left whole", 1, {0}, Then::Untouched, 0},
        {"a smaller other file under the first's name", 1, {0}, Then::OtherSmallerFileUnderItsName, 0},
        {"a seek back into the first, then its cut", 1, {0}, Then::SeekBackThenCut, SOURCE_STATUS_FILE_CUT_SHORT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m = recgen::Manifest();
        writeAll();
        Harness h;
        reader.reset(new SSFChannelReader(2, h.info));
        for (int i = 0; i < 3; ++i)
            reader->addRecordingFile(paths[i]);
        reader->sortFiles();
        start(*reader);
        int total = 0;
        for (int i = 0; i < 3; ++i)
            total += m.files[i].videoUnits;
        // A few units into the file, or the whole chain.
        int taken = 0;
        for (int i = 0; i < c.readInto && i < 3; ++i)
            taken += m.files[i].videoUnits;
        if (c.readInto < 3)
            taken += 3;
        ASSERT_EQ(int(drain(*reader, taken).size()), taken);
        EXPECT_FALSE(reader->findRemovedWhileOpen());
        std::vector<qint64> cutTo;
        for (int file : c.changed) {
            cutTo.push_back(m.files[file].size * 8 / 10);
            switch (c.then) {
            case Then::Cut: {
                QFile f(paths[file]);
                ASSERT_TRUE(f.resize(cutTo.back()));
                break;
            }
            case Then::Removed: ASSERT_TRUE(QFile::remove(paths[file])); break;
            case Then::Untouched: break;
            case Then::OtherSmallerFileUnderItsName: {
                const QString other = paths[file] + QStringLiteral(".other");
                ASSERT_TRUE(QFile::copy(paths[file], other));
                QFile f(other);
                ASSERT_TRUE(f.resize(cutTo.back()));
                ASSERT_TRUE(QFile::remove(paths[file]));
                ASSERT_TRUE(QFile::rename(other, paths[file]));
                break;
            }
            case Then::SeekBackThenCut: {
                // Open again: its cut is told where the reader meets it.
                reader->seekToTime(20240131, 120000);
                QFile f(paths[file]);
                ASSERT_TRUE(f.resize(cutTo.back()));
                break;
            }
            }
        }
        for (int check = 0; check < 2; ++check)
            if (reader->findRemovedWhileOpen())
                reader->tellRemovedWhileOpen();
        // The channel plays on what it has not read yet.
        const auto rest = drain(*reader);
        if (c.then != Then::SeekBackThenCut) {
            EXPECT_EQ(int(rest.size()), total - taken);
        }
        for (int check = 0; check < 2; ++check)
            if (reader->findRemovedWhileOpen())
                reader->tellRemovedWhileOpen();
        std::vector<QByteArray> expected;
        for (int file : c.changed)
            expected.push_back(paths[file].toUtf8());
        for (int code : {SOURCE_STATUS_FILE_CUT_SHORT, SOURCE_STATUS_FILE_REMOVED, SOURCE_STATUS_FILE_REMOVED_OPEN,
                         SOURCE_STATUS_FILE_CHANGED, SOURCE_STATUS_FILE_REPLACED_OPEN,
                         SOURCE_STATUS_FILE_CUT_AFTER_READ}) {
            EXPECT_EQ(told(h, code), code == c.told ? expected : std::vector<QByteArray>{}) << code;
        }
        // The recordings on disk are the test's to change, never the reader's.
        if (c.then != Then::Removed) {
            for (size_t k = 0; k < c.changed.size(); ++k) {
                const int file = c.changed[k];
                EXPECT_EQ(QFileInfo(paths[file]).size(), c.then == Then::Untouched ? m.files[file].size : cutTo[k]);
            }
        }
    }
}

namespace {

// Where the reads of a, b, c (12:00:00, :02, :04) fail.
struct FailingReadCase {
    const char *name;
    int file;      // the file whose reads fail (0: after 10 units of it)
    bool seek;     // reached by a seek to 12:00:02, else by playing on
};
const FailingReadCase failingReadCases[] = {
    {"a unit of the open file", 0, false},
    {"the header of the next file", 1, false},
    {"the header of the file a seek lands in", 1, true},
};

} // namespace

// Reads fail for longer than SSFile waits: the reader stands where it could
// not read (a unit, or a file's header at its opening: the file is not
// passed over for damaged), is told unreadable with that file's path, and
// once reads succeed goes on at the time it is given.
TEST_F(ChannelReaderChangedFiles, AReadErrorThatOutlastsTheRetryStandsAndGoesOnAtTheGivenTimeOnceReadsSucceed)
{
    writeAll();
    bool first = true;
    for (const FailingReadCase &c : failingReadCases) {
        // A seek that lands in the file stands there the same way (the test
        // below): each case here waits SSFile's wait out.
        if (c.seek)
            continue;
        SCOPED_TRACE(c.name);
        Harness h;
        FailingFile &failing = startOnFailingFile(h);
        ASSERT_EQ(drain(*reader, 10).size(), 10u);
        const SSFChannelReader::Time stoodAt = reader->currentTime();

        failing.only = c.file == 0 ? QString() : paths[c.file];
        failing.failing = true;
        if (c.seek)
            reader->seekToTime(20240131, 120002);
        // The reader waits out SSFile's retry once, then stands.
        std::vector<Delivered> before;
        readUntilStalled(*reader, before);
        ASSERT_TRUE(reader->isStalled());
        EXPECT_FALSE(reader->isFinished());
        EXPECT_EQ(reader->currentVideo(), nullptr);
        EXPECT_FALSE(reader->currentTime().is_special());
        EXPECT_FALSE(reader->currentTime() < stoodAt);
        EXPECT_EQ(told(h, SOURCE_STATUS_FILE_UNREADABLE), std::vector<QByteArray>{paths[c.file].toUtf8()});
        // Not damage: nothing of the file is skipped; played on, the reader
        // got to the end of the file before.
        EXPECT_TRUE(h.texts(SOURCE_STATUS_DATA_SKIPPED).empty());
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_FINISHED),
                  c.file == 1 && !c.seek ? std::vector<QByteArray>{paths[0].toUtf8()} : std::vector<QByteArray>{});
        if (c.file == 1 && !c.seek) {
            EXPECT_EQ(before.size(), size_t(m.files[0].videoUnits) - 10);
        }
        // Standing, it reads nothing; a retry while the reads fail keeps it there.
        reader->readNextUnit();
        EXPECT_TRUE(reader->isStalled());
        if (first) {
            first = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(SSFChannelReader::STALL_RETRY_MS + 200));
            EXPECT_FALSE(reader->retryStalled());
            EXPECT_TRUE(reader->isStalled());
        }

        failing.failing = false;
        ASSERT_TRUE(testsupport::waitFor([&] { return reader->retryStalled(); }));
        // The page went on to 12:00:03 meanwhile (the middle file starts at 12:00:02).
        reader->resumeAt(20240131, 120003);
        EXPECT_FALSE(reader->isStalled());
        EXPECT_EQ(told(h, SOURCE_STATUS_FILE_READABLE), std::vector<QByteArray>{paths[c.file].toUtf8()});
        const auto rest = drain(*reader);
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.front().time, 120003);
        EXPECT_TRUE(rest.front().key);
        // From there on to the end, nothing skipped.
        const auto b = videoUnits(m, {1});
        const auto cs = videoUnits(m, {2});
        const size_t fromB = size_t(std::count_if(b.begin(), b.end(), [](const recgen::UnitInfo *u) { return u->time >= 120003; }));
        EXPECT_EQ(rest.size(), fromB + cs.size());
        EXPECT_TRUE(h.texts(SOURCE_STATUS_DATA_SKIPPED).empty());
        EXPECT_EQ(told(h, SOURCE_STATUS_FILE_UNREADABLE).size(), 1u);
    }
}

// Not waited for under the reader's lock (as the media source reads): the
// reader stands at the first failed read, untold; reads that succeed again
// within SSFile's wait go on where it stood, nothing lost, whatever time it
// is given, and nothing is told.
TEST_F(ChannelReaderChangedFiles, AReadErrorNotWaitedForInPlaceThatPassesGoesOnWhereTheReaderStood)
{
    writeAll();
    const auto all = videoUnits(m, {0, 1, 2});
    for (const FailingReadCase &c : failingReadCases) {
        SCOPED_TRACE(c.name);
        Harness h;
        FailingFile &failing = startOnFailingFile(h, true);
        std::vector<Delivered> got = drain(*reader, 10);
        ASSERT_EQ(got.size(), 10u);

        failing.only = c.file == 0 ? QString() : paths[c.file];
        failing.failing = true;
        if (c.seek) {
            got.clear();
            reader->seekToTime(20240131, 120002);
        }
        readUntilStalled(*reader, got);
        ASSERT_TRUE(reader->isStalled());
        EXPECT_FALSE(reader->isFinished());
        // At once, not after reads tried again in place (every
        // SSFile::READ_RETRY_STEP_MS for SSFile::READ_RETRY_MS).
        EXPECT_LT(failing.failedReads.load(), 5);
        // Not yet told: the wait is not over.
        reader->tellStall();
        EXPECT_TRUE(told(h, SOURCE_STATUS_FILE_UNREADABLE).empty());

        failing.failing = false;
        ASSERT_TRUE(testsupport::waitFor([&] { return reader->retryStalled(); }));
        reader->resumeAt(20240131, 120005);
        EXPECT_FALSE(reader->isStalled());
        for (const Delivered &d : drain(*reader))
            got.push_back(d);
        if (c.seek) {
            const auto bc = videoUnits(m, {1, 2});
            expectUnits(got, bc);
        } else {
            expectUnits(got, all);
        }
        EXPECT_TRUE(told(h, SOURCE_STATUS_FILE_UNREADABLE).empty());
        EXPECT_TRUE(told(h, SOURCE_STATUS_FILE_READABLE).empty());
        EXPECT_TRUE(h.texts(SOURCE_STATUS_DATA_SKIPPED).empty());
    }
}

namespace {

// How the file the channel comes to next (b, 12:00:02-:04) cannot be opened.
struct UnopenedCase {
    const char *name;
    enum Kind { Refused, Removed, FolderAway } kind;
    int page;   // the page's time when the file opens again (or when the page is past it)
    bool back;  // else it stays gone until the page is past it
};
const UnopenedCase unopenedCases[] = {
    {"refused, the page at its start", UnopenedCase::Refused, 120002, true},
    {"refused, the page in its middle", UnopenedCase::Refused, 120003, true},
    {"removed and back, the page in its middle", UnopenedCase::Removed, 120003, true},
    {"its folder away and back, the page at its start", UnopenedCase::FolderAway, 120002, true},
    {"its folder away and back, the page in its middle", UnopenedCase::FolderAway, 120003, true},
    {"removed for good, the page past it", UnopenedCase::Removed, 120004, false},
};

} // namespace

// A file the channel comes to cannot be opened: refused, removed, or gone
// with its whole folder (as storage that is unmounted). The channel stands
// there, tells that file alone (not the ones it has not reached), and once
// the file opens goes on at the page's time, its first packet telling the
// page's time so that the pictures before it only lead up to it. A file
// that stays gone is told removed when the page is past it, and the channel
// joins the page in the file after it.
TEST_F(ChannelReaderChangedFiles, AFileThatCannotBeOpenedStandsToldAloneAndGoesOnAtThePagesTime)
{
    const QString away = dir.path() + "-away";
    for (const UnopenedCase &c : unopenedCases) {
        SCOPED_TRACE(c.name);
        m = recgen::Manifest();
        writeAll();
        Harness h;
        FailingFile &failing = startOnFailingFile(h);
        ASSERT_EQ(drain(*reader, 10).size(), 10u);

        QByteArray kept;
        switch (c.kind) {
        case UnopenedCase::Refused:
            failing.only = paths[1];
            failing.refusing = true;
            break;
        case UnopenedCase::Removed: {
            QFile f(paths[1]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kept = f.readAll();
            f.close();
            ASSERT_TRUE(QFile::remove(paths[1]));
            break;
        }
        case UnopenedCase::FolderAway:
            // The open file stays readable, as on a lazily unmounted disk.
            ASSERT_TRUE(QDir().rename(dir.path(), away));
            break;
        }
        const auto restore = [&] {
            if (c.kind == UnopenedCase::Refused)
                failing.refusing = false;
            if (c.kind == UnopenedCase::Removed) {
                QFile f(paths[1]);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(kept), kept.size());
            }
            if (c.kind == UnopenedCase::FolderAway) {
                ASSERT_TRUE(QDir().rename(away, dir.path()));
            }
        };

        // The open file plays to its end; the channel stands at the next.
        const auto before = drain(*reader);
        EXPECT_EQ(before.size(), size_t(m.files[0].videoUnits) - 10);
        ASSERT_TRUE(reader->isStalled());
        EXPECT_FALSE(reader->isFinished());
        EXPECT_EQ(reader->currentVideo(), nullptr);
        const int told = c.kind == UnopenedCase::Removed ? SOURCE_STATUS_FILE_REMOVED : SOURCE_STATUS_FILE_UNREADABLE;
        EXPECT_EQ(h.texts(told), std::vector<QByteArray>{paths[1].toUtf8()});
        // Only the file reached: not the open one, not the one after.
        for (const Status &s : h.statuses) {
            if (s.code == SOURCE_STATUS_FILE_FINISHED)
                EXPECT_EQ(s.text, paths[0].toUtf8());
            else
                EXPECT_EQ(s.text, paths[1].toUtf8()) << s.code;
        }
        EXPECT_FALSE(reader->passedBy(20240131, 120003)) << "the page is still in the file";

        if (c.back) {
            EXPECT_FALSE(reader->retryStalled());
            restore();
            ASSERT_TRUE(testsupport::waitFor([&] { return reader->retryStalled(); }));
        } else {
            ASSERT_TRUE(reader->passedBy(20240131, c.page));
        }
        reader->resumeAt(20240131, c.page);
        EXPECT_FALSE(reader->isStalled());
        EXPECT_EQ(h.texts(SOURCE_STATUS_FILE_READABLE),
                  c.back ? std::vector<QByteArray>{paths[1].toUtf8()} : std::vector<QByteArray>{});
        EXPECT_EQ(h.texts(told).size(), 1u);
        const auto rest = drain(*reader);
        ASSERT_FALSE(rest.empty());
        // From the key frame at or before the page's time, which the first
        // packet names, to the channel's last picture.
        EXPECT_TRUE(rest.front().key);
        EXPECT_LE(rest.front().time, c.page);
        EXPECT_EQ(rest.front().showFromDate, 20240131);
        EXPECT_EQ(rest.front().showFromTime, c.page);
        for (size_t i = 1; i < rest.size(); ++i)
            EXPECT_EQ(rest[i].showFromDate, 0) << i;
        const auto all = videoUnits(m, {0, 1, 2});
        std::vector<const recgen::UnitInfo *> want;
        for (const recgen::UnitInfo *u : all)
            if (std::make_tuple(u->time, u->millisecond) >= std::make_tuple(rest.front().time, rest.front().millisecond))
                want.push_back(u);
        expectUnits(rest, want);
        EXPECT_TRUE(reader->isFinished());
        EXPECT_TRUE(h.texts(SOURCE_STATUS_DATA_SKIPPED).empty());
        if (!c.back)
            restore();
    }
}

} // namespace channel_reader_test
