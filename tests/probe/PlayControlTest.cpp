// The probe's play command on a generated recording: pictures per channel,
// steps, and the same picture whether playback reaches it or seeks to it.

#include "GeneratedFolder.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace play_control_test {

using namespace generated;

namespace {

// The output of one play run, sorted by line type. The vectors keep the order of printing, which
// the tests rely on when they take the first picture; a summary or stop object stays empty if no
// such line came.
struct PlayRun {
    int exitCode = -1;
    std::vector<QJsonObject> pictures, steps, channels;
    QJsonObject summary, stop;
    QByteArray error;
};

// Starts the probe's play command, waits for its result and sorts the JSON lines. Status lines are
// dropped, while a line of an unknown type fails the test. The exit code is only stored, so that
// tests of refused arguments can use this too.
PlayRun runPlay(const QStringList &args)
{
    PlayRun run;
    const testsupport::ProcessResult r = testsupport::runProcess(PROBE_PROGRAM, QStringList{"play"} + args);
    run.exitCode = r.exitCode;
    run.error = r.standardError;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        // The split leaves an empty piece after the final line break.
        if (line.isEmpty())
            continue;
        QJsonParseError e;
        const QJsonObject o = QJsonDocument::fromJson(line, &e).object();
        EXPECT_EQ(e.error, QJsonParseError::NoError) << line.constData();
        const QString type = o.value("type").toString();
        if (type == "picture")
            run.pictures.push_back(o);
        else if (type == "step")
            run.steps.push_back(o);
        else if (type == "channel")
            run.channels.push_back(o);
        else if (type == "summary")
            run.summary = o;
        else if (type == "stop")
            run.stop = o;
        else if (type != "status")
            ADD_FAILURE() << "unexpected line " << line.constData();
    }
    return run;
}

// Milliseconds since 12:00:00 of a picture or time object.
int offsetMs(const QJsonObject &o)
{
    // The time is a number of the form HHMMSS: 120001 with ms 40 gives 0 hours past twelve, 0
    // minutes and 1 second, so 1040. A missing time counts as 0 and gives -43200000, which can't
    // be mistaken for the start of the recording.
    const int t = o.value("time").toInt();
    return ((t / 10000 - 12) * 3600 + (t / 100 % 100) * 60 + t % 100) * 1000 + o.value("ms").toInt();
}

// Made at the first call and then shared by the tests in this process, so they must only read it.
const Folder &oneChannel()
{
    static std::shared_ptr<Folder> folder = makeFolder(1, recgen::VideoCodec::H264);
    return *folder;
}

} // namespace

TEST(ProbePlay, ForwardThenSeekShowTheSamePictures)
{
    const PlayRun forward = runPlay({oneChannel().path, "--seconds", "2.5", "--framemd5"});
    ASSERT_EQ(forward.exitCode, 0) << forward.error.constData();
    ASSERT_EQ(forward.channels.size(), 1u);
    const QJsonObject channel = forward.channels[0];
    EXPECT_EQ(offsetMs(channel.value("first").toObject()), 0);
    EXPECT_EQ(channel.value("out_of_order").toInt(), 0);
    // A largest gap of one picture's length means that none was left out between the first and the
    // last.
    EXPECT_EQ(channel.value("largest_gap_ms").toInt(), kFrameMs);
    EXPECT_EQ(channel.value("pictures").toInt(), int(forward.pictures.size()));
    ASSERT_GE(forward.pictures.size(), 24u);
    // Keyed by time and not by position, since the run that seeks starts at another picture.
    std::map<int, QString> md5At;
    for (const QJsonObject &p : forward.pictures) {
        EXPECT_EQ(p.value("width").toInt(), 64);
        md5At[offsetMs(p)] = p.value("md5").toString();
    }

    const PlayRun seek = runPlay({oneChannel().path, "--seek", "20240131", "120001", "--seconds", "1",
                                  "--framemd5"});
    ASSERT_EQ(seek.exitCode, 0) << seek.error.constData();
    ASSERT_FALSE(seek.pictures.empty());
    // The seek to 12:00:01 must start exactly at 1000 ms, not at an earlier picture needed for
    // decoding.
    EXPECT_EQ(offsetMs(seek.pictures[0]), 1000);
    int compared = 0;
    for (const QJsonObject &p : seek.pictures) {
        // The second run may play past the point where the first one stopped; such pictures have
        // nothing to compare with.
        const auto it = md5At.find(offsetMs(p));
        if (it == md5At.end())
            continue;
        EXPECT_EQ(p.value("md5").toString(), it->second) << offsetMs(p);
        ++compared;
    }
    // Without this the test would pass if the two runs had no picture in common.
    EXPECT_GE(compared, 2);
}

// Two files of 10 s with a key frame every 2 s: a seek into the last second
// of either shows that second's first picture, not the next file's or none.
TEST(ProbePlay, SeekIntoTheLastSecondOfAFile)
{
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 1;
    spec.filesPerChannel = 2;
    spec.base.video.width = 64;
    spec.base.video.height = 64;
    spec.base.video.fps = 25;
    // 50 pictures at 25 a second put a key frame at every even second. Second 9 lies 25 pictures
    // after the key frame at 8 s, so the seek can't simply start at a key frame.
    spec.base.video.gop = 50;
    spec.base.durationMs = 10000;
    recgen::Manifest manifest;
    const QString folder = dir.filePath("rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest));
    for (const char *target : {"120009", "120019"}) {
        SCOPED_TRACE(target);
        const PlayRun run = runPlay({folder, "--seek", "20240131", target, "--seconds", "1.5"});
        ASSERT_EQ(run.exitCode, 0) << run.error.constData();
        ASSERT_EQ(run.channels.size(), 1u);
        const QJsonObject channel = run.channels[0];
        // The last two digits are the seconds: 120009 % 100 * 1000 is 9000, and 120019 gives
        // 19000.
        EXPECT_EQ(offsetMs(channel.value("first").toObject()), QByteArray(target).toInt() % 100 * 1000);
        EXPECT_EQ(channel.value("out_of_order").toInt(), 0);
        EXPECT_GE(channel.value("pictures").toInt(), 5);
    }
}

TEST(ProbePlay, StepsAndReverse)
{
    // Three steps must give three step lines, and each step exactly one picture.
    const PlayRun steps = runPlay({oneChannel().path, "--seconds", "0.3", "--step", "3"});
    ASSERT_EQ(steps.exitCode, 0) << steps.error.constData();
    ASSERT_EQ(steps.steps.size(), 3u);
    for (const QJsonObject &s : steps.steps)
        EXPECT_EQ(s.value("pictures").toInt(), 1) << s.value("n").toInt();

    // Starts at 12:00:03 so that there is something to play backwards through.
    const PlayRun reverse =
        runPlay({oneChannel().path, "--seek", "20240131", "120003", "--speed", "-2", "--seconds", "1.5"});
    ASSERT_EQ(reverse.exitCode, 0) << reverse.error.constData();
    ASSERT_EQ(reverse.channels.size(), 1u);
    const QJsonObject channel = reverse.channels[0];
    EXPECT_GE(channel.value("pictures").toInt(), 3);
    EXPECT_EQ(channel.value("out_of_order").toInt(), 0);
    // Backwards at this speed the pictures lie up to a whole key frame interval apart, unlike
    // forward play, where the gap is a single picture.
    EXPECT_EQ(channel.value("largest_gap_ms").toInt(), kGopMs);
    EXPECT_EQ(reverse.summary.value("pictures").toInt(), channel.value("pictures").toInt());
}

// A speed change while playing shows no picture again and none against the
// new direction, on either channel, run after run. The probe plays on until
// both channels have shown two pictures: a busy machine takes longer.
TEST(ProbePlay, SpeedChangesShowNothingOutOfOrder)
{
    static std::shared_ptr<Folder> twoChannels = makeFolder(2, recgen::VideoCodec::H264);
    for (int run = 0; run < 2; ++run) {
        for (const char *speed : {"2", "64", "-1"}) {
            SCOPED_TRACE(std::string("speed ") + speed + " run " + std::to_string(run));
            // Mask 3 is bits 0 and 1, both channels. Starting two seconds in leaves room for the
            // backward speed as well.
            const PlayRun play = runPlay({twoChannels->path, "--channels", "3", "--seek", "20240131", "120002",
                                          "--speed", speed, "--seconds", "0.8", "--pictures", "2"});
            ASSERT_EQ(play.exitCode, 0) << play.error.constData();
            ASSERT_EQ(play.channels.size(), 2u);
            for (const QJsonObject &channel : play.channels) {
                EXPECT_GE(channel.value("pictures").toInt(), 2);
                EXPECT_EQ(channel.value("out_of_order").toInt(), 0) << channel.value("channel").toInt();
            }
        }
    }
}

// Without time to play, the probe still waits for the pictures asked for,
// on every channel of the mask or, without one, on every channel that shows any.
TEST(ProbePlay, PlaysOnUntilEveryChannelShowedThePicturesAskedFor)
{
    static std::shared_ptr<Folder> twoChannels = makeFolder(2, recgen::VideoCodec::H264);
    for (const QStringList &mask : {QStringList{"--channels", "3"}, QStringList{}}) {
        SCOPED_TRACE(mask.join(' ').toStdString());
        const PlayRun play = runPlay(QStringList{twoChannels->path, "--seconds", "0", "--pictures", "12"} + mask);
        ASSERT_EQ(play.exitCode, 0) << play.error.constData();
        // Without a mask a channel that shows nothing may be missing from the lines, so only one
        // is required here.
        ASSERT_GE(play.channels.size(), 1u);
        for (const QJsonObject &channel : play.channels)
            EXPECT_GE(channel.value("pictures").toInt(), 12) << channel.value("channel").toInt();
    }
    // Mask 2 is bit 1 alone, so the single line must be that of channel 1.
    const PlayRun one = runPlay({twoChannels->path, "--channels", "2", "--seconds", "0", "--pictures", "12"});
    ASSERT_EQ(one.exitCode, 0) << one.error.constData();
    ASSERT_EQ(one.channels.size(), 1u);
    EXPECT_EQ(one.channels[0].value("channel").toInt(), 1);
    EXPECT_GE(one.channels[0].value("pictures").toInt(), 12);
}

TEST(ProbePlay, RefusesBadArguments)
{
    // In turn: no folder, a speed of 3, a time that is no number, a negative count and an unknown
    // option. Each must exit with 2 and say something on standard error.
    for (const QStringList &args : {QStringList{}, QStringList{oneChannel().path, "--speed", "3"},
                                    QStringList{oneChannel().path, "--seconds", "x"},
                                    QStringList{oneChannel().path, "--pictures", "-1"},
                                    QStringList{oneChannel().path, "--bogus"}}) {
        const PlayRun run = runPlay(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.error.isEmpty());
    }
    // Well-formed arguments with a folder that isn't there exit with 1, which keeps a failed run
    // apart from wrong usage.
    const PlayRun missing = runPlay({oneChannel().path + "/nothing-here"});
    EXPECT_EQ(missing.exitCode, 1);
}

} // namespace play_control_test
