// probe play --framemd5: the pictures a file site presents, against
// ffmpeg's own decode of the generator's elementary streams to RGBA.

#include "ProbeFixture.h"

#include <QDir>
#include <QFileInfo>

namespace play_test {

using namespace probetest;

namespace {

// One decoded picture as ffmpeg lists it: its size in bytes and the hash of its pixels.
struct Frame {
    int bytes = 0;
    QString md5;
};

// Lines of ffmpeg's framemd5 output hold stream, dts, pts, duration, size and hash, separated by
// commas, after header lines that start with '#'. Fields 4 and 5 are the ones kept, trimmed
// because the columns are padded with blanks.
std::vector<Frame> ffmpegRgbaFrames(const QString &stream)
{
    const auto r = testsupport::runProcess(
        "ffmpeg", {"-v", "error", "-nostdin", "-f", "h264", "-i", stream, "-pix_fmt", "rgba", "-f", "framemd5", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<Frame> frames;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(',');
        // A short line fails the test but is skipped, since reading field 5 of it would run past
        // the list.
        if (fields.size() < 6) {
            ADD_FAILURE() << line.constData();
            continue;
        }
        frames.push_back(Frame{fields[4].trimmed().toInt(), QString::fromLatin1(fields[5].trimmed())});
    }
    return frames;
}

} // namespace

TEST(ProbePlayAgainstFfmpeg, FrameMd5MatchesTheDecodeOfTheSourceStreams)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("two");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Two channels of different sizes, one not a multiple of 16 high.
    const int sizes[2][2] = {{176, 144}, {320, 200}};
    recgen::Manifest manifest;
    for (int ch = 0; ch < 2; ++ch) {
        // 600 ms give 15 pictures; with a key frame every 10 the decode crosses into a second
        // group.
        recgen::FileSpec spec = smallSpec(ch, 600, sizes[ch][0], sizes[ch][1], 10);
        const QString path = folder + "/" + backupName(ch, QTime(12, 0, 0));
        ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
        ASSERT_TRUE(writeFile(folder + "/" + QFileInfo(path).completeBaseName() + ".ttx",
                              recgen::timeTableBytes(manifest.files.last(), spec)));
    }

    // Twice the length of the recordings, so that playback reaches their last picture.
    const ProbeRun play = runProbe({"play", folder, "--framemd5", "--seconds", "1.2"});
    ASSERT_EQ(play.exitCode, 0) << play.standardError.constData();
    const auto pictures = play.ofType("picture");

    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const recgen::FileInfo &file = manifest.files[ch];
        const QString stream = dir.filePath(QStringLiteral("ch%1.h264").arg(ch));
        ASSERT_TRUE(writeFile(stream, file.elementary));
        const std::vector<Frame> want = ffmpegRgbaFrames(stream);
        // Checks the reference first: ffmpeg must have decoded every picture the generator wrote.
        ASSERT_EQ(int(want.size()), file.videoUnits);

        std::vector<QJsonObject> got;
        // The lines of both channels come in one list, so each channel's pictures are picked out
        // in their order.
        for (const QJsonObject &p : pictures)
            if (p.value("channel").toInt() == ch)
                got.push_back(p);
        // Has to stop the test on a mismatch, as the loop below indexes both lists.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const int width = got[i].value("width").toInt(), height = got[i].value("height").toInt();
            EXPECT_EQ(width, sizes[ch][0]);
            EXPECT_EQ(height, sizes[ch][1]);
            // Four bytes a pixel: 176 x 144 makes 101376.
            EXPECT_EQ(want[i].bytes, width * height * 4);
            // Pictures are 40 ms apart. The last, number 14, is at 560, still within the first
            // second, so "ms" alone gives its place.
            EXPECT_EQ(got[i].value("ms").toInt(), int(i) * 40);
            EXPECT_EQ(got[i].value("md5").toString(), want[i].md5);
        }
    }
    const QJsonObject summary = play.single("summary");
    EXPECT_EQ(summary.value("pictures").toInt(), int(pictures.size()));
    // Every picture came, so none counts as dropped.
    EXPECT_EQ(summary.value("drops").toInt(-1), 0);
    for (const QJsonObject &channel : play.ofType("channel"))
        EXPECT_EQ(channel.value("drops").toInt(-1), 0);
}

} // namespace play_test
