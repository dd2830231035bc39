// The recgen program, driven as people use it.
#include "RecordingFixture.h"

#include <QDir>
#include <QJsonArray>

namespace cli_test {

using namespace recgentest;
using testsupport::runProcess;

TEST(RecgenProgram, FolderWithManifestAndElementaryStreams)
{
    QTemporaryDir dir;
    // The manifest goes to standard output, which is then parsed whole as JSON, so anything else
    // the program printed there would leave the object empty and stop the test at the file count.
    const auto r = runProcess(RECGEN_PROGRAM,
                              {"folder", dir.filePath("out"), "--channels", "2", "--files", "2", "--ms", "800",
                               "--size", "160x120", "--gop", "10", "--audio", "ulaw", "--password", "pw",
                               "--encipher-key-frames", "--idx", "--manifest", "-", "--es-dir", dir.filePath("es")});
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject m = QJsonDocument::fromJson(r.standardOutput).object();
    const QJsonArray files = m["files"].toArray();
    ASSERT_EQ(files.size(), 4);
    for (const QJsonValue &v : files) {
        const QJsonObject f = v.toObject();
        EXPECT_TRUE(QFile::exists(f["path"].toString()));
        EXPECT_TRUE(QFile::exists(f["ttx"].toString()));
        EXPECT_TRUE(QFile::exists(f["idx"].toString()));
        EXPECT_TRUE(f["protected"].toBool());
        // 800 ms gives 20 units of each kind, so one unit stands for 40 ms. A key picture every 10
        // video units then makes two key entries, 20 / 10.
        EXPECT_EQ(f["videoUnits"].toInt(), 20);
        EXPECT_EQ(f["audioUnits"].toInt(), 20);
        EXPECT_EQ(f["keyEntries"].toArray().size(), 2);
    }
    // The units list covers the whole run, not one file: 4 files with 20 video and 20 audio units
    // each make 160.
    EXPECT_EQ(m["units"].toArray().size(), 4 * 40);
    const QString es = dir.filePath("es/CH02_20240131_120001.h264");
    EXPECT_EQ(ffmpegFrameCount(es, "h264"), 20);
    // The quotes are part of the search, so only the password as a whole JSON string fails this;
    // the same two letters inside a path would not.
    EXPECT_FALSE(r.standardOutput.contains("\"pw\""));
}

TEST(RecgenProgram, SingleFileWithCorruptionAndSideFiles)
{
    QTemporaryDir dir;
    const QString ssf = dir.filePath("one.ssf");
    auto r = runProcess(RECGEN_PROGRAM, {"file", ssf, "--channel", "7", "--codec", "hevc", "--ms", "400", "--size",
                                         "64x48", "--ttx", "0", "--idx", "--corrupt", "truncate:100"});
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    // The cut applies to the recording alone. The time table and index are still expected beside
    // it, although the .ssf ends after 100 bytes.
    EXPECT_EQ(QFileInfo(ssf).size(), 100);
    EXPECT_EQ(readAll(dir.filePath("one.ttx")).at(4), 7); // version 0: channel after the date
    EXPECT_TRUE(QFile::exists(dir.filePath("one.idx")));

    r = runProcess(RECGEN_PROGRAM, {"folder", dir.filePath("rec"), "--layout", "recorder-hours", "--ms", "400",
                                    "--size", "64x48", "--corrupt", "rdx-size:0"});
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QByteArray rdx = readAll(dir.filePath("rec/20240131/20240131.rdx"));
    // The size is asserted first: the corruption zeroes the four-byte field at offset 4 and must
    // leave the file's length as it was.
    ASSERT_EQ(rdx.size(), 26888);
    EXPECT_EQ(rdx.mid(4, 4), QByteArray(4, '\0'));
    EXPECT_TRUE(QFile::exists(dir.filePath("rec/20240131/12/12000000.ssf")));
}

TEST(RecgenProgram, BadArgumentsFailWithAMessage)
{
    QTemporaryDir dir;
    const QList<QStringList> cases = {
        {},
        {"folder"},
        {"melt", dir.filePath("x")},
        {"file", dir.filePath("a.ssf"), "--codec", "vp9"},
        {"file", dir.filePath("a.ssf"), "--size", "big"},
        {"file", dir.filePath("a.ssf"), "--channel", "64"},
        {"file", dir.filePath("a.ssf"), "--corrupt", "melt:1"},
        {"file", dir.filePath("a.ssf"), "--ttx", "2"},
        {"folder", dir.filePath("f"), "--layout", "flat"},
    };
    for (const QStringList &args : cases) {
        const auto r = runProcess(RECGEN_PROGRAM, args);
        // Exit code 1 together with the message prefix tells a deliberate refusal from a crash or
        // a failed start.
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.standardError.startsWith("recgen: ")) << r.standardError.constData();
    }
    // Five of the cases name this same path, so one check at the end shows that none of them
    // created the recording before its options were refused.
    EXPECT_FALSE(QFile::exists(dir.filePath("a.ssf")));
}

} // namespace cli_test
