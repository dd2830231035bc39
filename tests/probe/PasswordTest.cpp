// Protected recordings played, listed and exported without their password:
// the channels that can play still do, and the refusal is an error on
// standard error with exit code 1.

#include "ProbeFixture.h"

#include <QDir>
#include <QFileInfo>

namespace password_test {

using namespace probetest;

namespace {

// Channel 0 plain, channel 1 protected with "pw", 600 ms each, with tables.
class ProbeProtected : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so the channels and names below hold at the start
    // of every test. A fatal assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("rec");
        ASSERT_TRUE(QDir().mkpath(folder));
        recgen::Manifest manifest;
        for (int ch = 0; ch < 2; ++ch) {
            // 600 ms at 25 pictures a second is 15 pictures, the count the last export of this
            // group expects.
            recgen::FileSpec spec = smallSpec(ch, 600);
            if (ch == 1)
                spec.password = "pw";
            const QString path = folder + "/" + backupName(ch, QTime(12, 0, 0));
            ASSERT_TRUE(recgen::writeRecording(path, spec, manifest));
            // The table is made from the manifest's last entry, so it has to follow the write of
            // the same recording. It shares the recording's base name, with .ttx as the ending.
            ASSERT_TRUE(writeFile(folder + "/" + QFileInfo(path).completeBaseName() + ".ttx",
                                  recgen::timeTableBytes(manifest.files.last(), spec)));
        }
    }

    // The recordings sit one level down in "rec", so a listing of the files directly in here shows
    // only what an export left behind.
    QTemporaryDir dir;
    QString folder;
};

// The two commands tell their counts differently: play prints a "channel" line for each channel,
// units puts one object keyed by channel number into its summary. Channels with no pictures are
// left out, so a refused channel is missing from the result whether it is reported with 0 or not
// at all.
std::vector<int> playedChannels(const QString &command, const ProbeRun &run)
{
    std::vector<int> channels;
    if (command == "play") {
        for (const QJsonObject &c : run.ofType("channel"))
            if (c.value("pictures").toInt() > 0)
                channels.push_back(c.value("channel").toInt());
    } else {
        const QJsonObject perChannel = run.single("summary").value("channels").toObject();
        for (const QString &key : perChannel.keys())
            if (perChannel.value(key).toInt() > 0)
                channels.push_back(key.toInt());
    }
    return channels;
}

// Both the code and the name must match, so a status about another channel doesn't count. The text
// counts channels from one: channel 1 is "Ch.2".
bool hasPasswordStatus(const ProbeRun &run)
{
    for (const QJsonObject &s : run.ofType("status"))
        if (s.value("code").toInt() == 6 && s.value("text").toString().contains("Ch.2"))
            return true;
    return false;
}

// The refusal of channel 1 for each way of asking, through `command`.
void checkRefusals(const QString &command, const QString &folder)
{
    struct Case {
        QStringList options;
        int exitCode;
        bool statusLine;  // the refusal of channel 1 (named "Ch.2")
        std::vector<int> played;
        QString message;  // expected on standard error, empty: nothing there
    };
    // Compared as the start of standard error, so more text may follow it.
    const QString refusedOne = "wrong or missing password: the protected recordings of channel 1 (from 0)";
    // The value of --channels is a bit mask: 1 is bit 0, channel 0 alone, and 0x2 is bit 1,
    // channel 1 alone. The fourth case therefore exits with 0 though its status line still names
    // the refused channel.
    const Case cases[] = {
        {{}, 1, true, {0}, refusedOne},
        {{"--password", "wrong"}, 1, true, {0}, refusedOne},
        {{"--password", "pw"}, 0, false, {0, 1}, {}},
        // The refused channel was not asked for.
        {{"--password", "wrong", "--channels", "1"}, 0, true, {0}, {}},
        // Only the refused channel asked for: nothing plays.
        {{"--password", "wrong", "--channels", "0x2"}, 1, true, {}, refusedOne},
    };
    for (const Case &c : cases) {
        QStringList args{command, folder};
        // Only play is given a time limit; units runs without one.
        if (command == "play")
            args << "--seconds" << "0.5";
        args << c.options;
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProbeRun run = runProbe(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.constData();
        EXPECT_EQ(playedChannels(command, run), c.played);
        // The status lines stay, and the summary is still written.
        EXPECT_EQ(hasPasswordStatus(run), c.statusLine);
        EXPECT_EQ(run.ofType("summary").size(), 1u);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.constData();
        } else {
            EXPECT_TRUE(run.standardError.startsWith("probe: " + c.message.toUtf8()))
                << run.standardError.constData();
        }
        // The default of -1 makes a line without "drops" fail instead of passing as 0.
        if (command == "play" && c.exitCode == 0) {
            for (const QJsonObject &line : run.ofType("channel"))
                EXPECT_EQ(line.value("drops").toInt(-1), 0);
        }
    }
}

} // namespace

TEST_F(ProbeProtected, PlayReportsRefusedChannelsAsErrors)
{
    checkRefusals("play", folder);
}

TEST_F(ProbeProtected, UnitsReportsRefusedChannelsAsErrors)
{
    checkRefusals("units", folder);
}

TEST_F(ProbeProtected, ExportOfARefusedChannelIsAnErrorAndWritesNothing)
{
    const QString out = dir.filePath("ch1.mp4");
    // No password and a wrong one must end alike, down to the start of the message.
    for (const QStringList &password : {QStringList{}, QStringList{"--password", "wrong"}}) {
        SCOPED_TRACE(password.join(' ').toStdString());
        const ProbeRun run = runProbe(QStringList{"export", folder, "--channel", "1", "--mp4", out} + password);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(hasPasswordStatus(run));
        const QJsonObject summary = run.single("summary");
        // The defaults here are the opposite of what is expected, so a missing key fails too.
        EXPECT_FALSE(summary.value("completed").toBool(true));
        EXPECT_EQ(summary.value("files").toInt(-1), 0);
        EXPECT_EQ(summary.value("pictures").toInt(-1), 0);
        EXPECT_TRUE(run.standardError.startsWith("probe: nothing exported from channel 1: wrong or missing password"))
            << run.standardError.constData();
        // Neither a finished nor a partial file may remain. The "rec" folder isn't listed, as only
        // files are asked for.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // A channel without recordings: nothing to export either.
    const ProbeRun none = runProbe({"export", folder, "--channel", "5", "--mp4", out});
    // Here the whole message is compared: without a refusal it must not speak of a password.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_FALSE(none.single("summary").value("completed").toBool(true));
    EXPECT_EQ(none.standardError, QByteArray("probe: nothing exported from channel 5\n"));

    // The export that succeeds comes last, since the ch1.mp4 it leaves would break the empty
    // listing checked above.
    const ProbeRun run = runProbe({"export", folder, "--channel", "1", "--mp4", out, "--password", "pw"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_TRUE(run.standardError.isEmpty());
    const QJsonObject summary = run.single("summary");
    EXPECT_TRUE(summary.value("completed").toBool());
    EXPECT_EQ(summary.value("files").toInt(), 1);
    EXPECT_EQ(summary.value("pictures").toInt(), 15);
}

} // namespace password_test
