// The probe's units command on a generated four-channel folder: every
// delivered unit as a JSON line, in the order the media source delivers
// them, statuses, and the summary.

#include "EntryTable.h"
#include "MediaSourceTestSupport.h"
#include "TableCheck.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/log.h>
}

namespace units_test {
using namespace mstest;

namespace {

QString probePath()
{
    // QStringLiteral accepts only a string literal, so the build has to define PROBE_PROGRAM as a
    // quoted path.
    return QStringLiteral(PROBE_PROGRAM);
}

// What one run of the probe gave, its JSON lines sorted by their type. The vectors keep the order
// of printing, which expectUnits relies on. The exit code stays -1 until a process result is
// stored.
struct ProbeRun {
    int exitCode = -1;
    std::vector<QJsonObject> units, statuses, remade;
    QJsonObject summary;
    QByteArray error;
};

// Puts "units" before the arguments, runs the probe to its end and files each line of standard
// output under its "type". It doesn't check the exit code; callers assert on it first and show the
// kept standard error if it is wrong. A new type of line has to be added here, or every test that
// meets it fails.
ProbeRun runProbe(const QStringList &args)
{
    ProbeRun run;
    const testsupport::ProcessResult r = testsupport::runProcess(probePath(), QStringList{"units"} + args);
    run.exitCode = r.exitCode;
    run.error = r.standardError;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        // Output that ends in a newline leaves an empty last piece after the split.
        if (line.isEmpty())
            continue;
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &e);
        // A line that doesn't parse fails here but doesn't stop the loop: its object is empty, so
        // its type is empty too and it also fails as an unexpected line.
        EXPECT_EQ(e.error, QJsonParseError::NoError) << line.constData();
        const QJsonObject o = doc.object();
        const QString type = o.value("type").toString();
        if (type == "unit")
            run.units.push_back(o);
        else if (type == "status")
            run.statuses.push_back(o);
        else if (type == "summary")
            run.summary = o;
        else if (type == "table_remade")
            run.remade.push_back(o);
        else
            ADD_FAILURE() << "unexpected line " << line.constData();
    }
    return run;
}

// Compares by position, so `want` must already be sorted in the order of delivery. The ASSERT on
// the sizes keeps got[i] within range; being in a helper, it leaves only this function and the
// calling test runs on.
void expectUnits(const std::vector<QJsonObject> &got, const std::vector<Unit> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject &g = got[i];
        const Unit &w = want[i];
        EXPECT_EQ(g.value("channel").toInt(), w.channel);
        EXPECT_EQ(g.value("date").toInt(), w.date);
        EXPECT_EQ(g.value("time").toInt(), w.time);
        EXPECT_EQ(g.value("ms").toInt(), w.millisecond);
        EXPECT_EQ(g.value("key").toBool(), w.key);
        EXPECT_EQ(g.value("size").toInt(), w.payload.size());
        // The probe prints a hash instead of the payload, so the expected bytes are hashed here
        // and compared as lower-case hex.
        EXPECT_EQ(g.value("sha256").toString().toLatin1(),
                  QCryptographicHash::hash(w.payload, QCryptographicHash::Sha256).toHex());
    }
}

// Works out the expected totals, the counts by channel and the time span from `want`, in whatever
// order it is. `want` must hold at least one unit, since front() is taken without a check.
void expectSummary(const QJsonObject &summary, const std::vector<Unit> &want)
{
    std::map<int, int> counts;
    for (const Unit &u : want)
        ++counts[u.channel];
    EXPECT_EQ(summary.value("units").toInt(), int(want.size()));
    const QJsonObject channels = summary.value("channels").toObject();
    // The map has entries only for channels with units, so a channel listed with a count of 0
    // would fail this comparison.
    EXPECT_EQ(channels.size(), int(counts.size()));
    for (const auto &c : counts)
        EXPECT_EQ(channels.value(QString::number(c.first)).toInt(), c.second) << c.first;
    // The span is the smallest and largest stamp, not the first and last unit: in a reverse
    // listing the first unit is the latest, yet "from" must still be the earliest.
    auto first = want.front().key3(), last = want.front().key3();
    for (const Unit &u : want) {
        first = std::min(first, u.key3());
        last = std::max(last, u.key3());
    }
    const QJsonObject from = summary.value("from").toObject(), to = summary.value("to").toObject();
    EXPECT_EQ(std::make_tuple(from.value("date").toInt(), from.value("time").toInt(), from.value("ms").toInt()),
              first);
    EXPECT_EQ(std::make_tuple(to.value("date").toInt(), to.value("time").toInt(), to.value("ms").toInt()), last);
}

class ProbeUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Quiets libav in the test's own process only; the probe is a separate process with its
        // own log level.
        av_log_set_level(AV_LOG_ERROR);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-made folder.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFileInfo::exists(probePath()));
        folder = dir.filePath(QStringLiteral("four"));
        QDir().mkpath(folder);
        const int fps[4] = {25, 10, 25, 30};
        for (int ch = 0; ch < 4; ++ch) {
            for (int k = 0; k < 2; ++k) {
                // Channels 0 to 2 start files at 12:00:00 and 12:00:02, channel 3 at 12:00:01 and
                // 12:00:03. With the different rates, time order therefore has to be merged across
                // the channels and can't be had by listing file after file.
                const QTime start = QTime(12, 0, 0).addSecs(2 * k + (ch == 3 ? 1 : 0));
                // The same manifest is passed for all eight files, so what the tests expect of the
                // whole folder is derived from it.
                ASSERT_TRUE(writeBackupFile(folder + "/" + backupName(ch, start),
                                            smallSpec(ch, fps[ch], 2000, start), manifest));
            }
        }
    }

    // Deletes the folder when the fixture object goes; GoogleTest makes a new fixture for each
    // test, so nothing one run writes reaches the next.
    QTemporaryDir dir;
    QString folder;
    recgen::Manifest manifest;
};

} // namespace

TEST_F(ProbeUnits, ForwardPrintsEveryUnitInTimeOrder)
{
    const ProbeRun run = runProbe({folder, "--channels", "0xF"});
    ASSERT_EQ(run.exitCode, 0) << run.error.constData();
    std::vector<Unit> want = manifestUnits(manifest);
    sortForward(want);
    expectUnits(run.units, want);
    expectSummary(run.summary, want);
    // Status 15 once; every file reported when it ends.
    int finished = 0, files = 0;
    for (const QJsonObject &s : run.statuses) {
        finished += s.value("code").toInt() == SOURCE_STATUS_OPEN_FINISHED;
        files += s.value("code").toInt() == SOURCE_STATUS_FILE_FINISHED;
        if (s.value("code").toInt() == SOURCE_STATUS_OPEN_FINISHED) {
            // isNull() is false for a missing key, so the status line has to carry "text" as an
            // explicit JSON null.
            EXPECT_TRUE(s.value("text").isNull());
        }
    }
    EXPECT_EQ(finished, 1);
    // Four channels with two files each.
    EXPECT_EQ(files, 8);
}

TEST_F(ProbeUnits, SummaryOnlyCountsWhatTheFullListingPrints)
{
    const ProbeRun run = runProbe({folder, "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.error.constData();
    EXPECT_TRUE(run.units.empty());
    std::vector<Unit> want = manifestUnits(manifest);
    sortForward(want);
    // The totals must match the full set of units even though no unit line was printed.
    expectSummary(run.summary, want);
}

TEST_F(ProbeUnits, ReversePrintsKeyFramesLatestFirst)
{
    const ProbeRun run = runProbe({folder, "--reverse"});
    ASSERT_EQ(run.exitCode, 0) << run.error.constData();
    std::vector<Unit> want = manifestUnits(manifest, true);
    sortReverse(want);
    expectUnits(run.units, want);
    expectSummary(run.summary, want);
}

TEST_F(ProbeUnits, SeekAndChannelMaskLimitWhatIsPrinted)
{
    // The mask 5 is binary 101, which is bits 0 and 2, hence channels 0 and 2 in the filter below.
    const ProbeRun run = runProbe({folder, "--seek", "20240131", "120002", "--channels", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.error.constData();
    std::vector<Unit> want;
    for (const Unit &u : manifestUnits(manifest))
        if ((u.channel == 0 || u.channel == 2) && u.time >= 120002)
            want.push_back(u);
    sortForward(want);
    expectUnits(run.units, want);
}

// One entry in the middle of a table points inside its key frame, where the
// check at reading does not look: a seek through it starts on the key
// frame, and the table is made again and named once, the lie kept as .bad.
// A true table is named by nobody.
TEST(ProbeUnitsTables, ASeekThroughALyingMiddleEntryNamesItsTableMadeAgain)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FolderSpec fs;
    fs.base = smallSpec(0, 5, 20000);
    fs.writeRdx = false;
    recgen::Manifest m;
    ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
    ASSERT_EQ(m.files.size(), 1);
    const recgen::FileInfo &file = m.files[0];
    const QByteArray truth = buildertest::readFile(file.ttxPath);

    // The control run: a seek with the true table must report nothing remade and leave the table's
    // bytes as they were. Without it, a probe that remade tables on each seek could pass the
    // checks that follow.
    const ProbeRun quiet = runProbe({dir.path(), "--seek", "20240131", "120010", "--summary"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.error.constData();
    EXPECT_TRUE(quiet.remade.empty());
    EXPECT_EQ(buildertest::readFile(file.ttxPath), truth);

    entrytable::Table table = entrytable::Table::read(truth, true);
    const int i = entrytable::unsampledMiddle(table.records.size(), 0);
    ASSERT_GE(i, 0);
    // Three bytes past the true offset, so the entry still falls near its key frame but no longer
    // on its first byte.
    table.setOffset(i, table.offset(i) + 3);
    const QByteArray lying = table.bytes();
    buildertest::writeFile(file.ttxPath, lying);
    // The time is read from the altered entry itself (byte 4 of its record, as hhmmss), so the
    // seek below asks for just the second this entry lists.
    const int hhmmss = buildertest::i32At(table.records[i], 4);

    const ProbeRun run = runProbe({dir.path(), "--seek", "20240131", QString::number(hhmmss), "--summary"});
    ASSERT_EQ(run.exitCode, 0) << run.error.constData();
    ASSERT_EQ(run.remade.size(), 1u);
    EXPECT_EQ(run.remade[0].value("recording").toString(), QFileInfo(file.path).fileName());
    EXPECT_EQ(run.remade[0].value("kept_as").toString(), QFileInfo(file.ttxPath).fileName() + ".bad");
    EXPECT_EQ(buildertest::readFile(file.ttxPath + ".bad"), lying);
    // Checks each entry and not a sample, since a sampled check would pass over the very entry
    // altered here.
    EXPECT_TRUE(recformat::timeTableProblemEveryEntry(file.ttxPath, file.path).isEmpty());
    // The seek started on the key frame of its second.
    const auto from = run.summary.value("from").toObject();
    EXPECT_EQ(from.value("time").toInt(), hhmmss) << QJsonDocument(run.summary).toJson().constData();
}

// Side files that lie as a whole, copied over a folder's true ones: the
// reader finds each where it reads it and goes by the recording's own key
// frames (also when the count runs past the entries), every unit comes,
// and the side file is made again and named once, the lie kept as .bad.
TEST(ProbeUnitsTables, ALyingSideFileReadWhilePlayingIsMadeAgainAndNamed)
{
    av_log_set_level(AV_LOG_ERROR);
    using buildertest::i32At;
    using buildertest::putI32;
    // One way to falsify a side file. `backup` picks both the folder layout and the file altered:
    // the time table if true, the index file if false.
    struct Lie {
        const char *name;
        bool backup;
        std::function<QByteArray(QByteArray)> apply;
    };
    // Goes through QTime because hhmmss doesn't borrow by plain subtraction: 120100 less a second
    // is 120059, while 120100 - 1 would give 120099, which is no time.
    const auto secondEarlier = [](int hhmmss) {
        const QTime t = QTime(hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100).addSecs(-1);
        return t.hour() * 10000 + t.minute() * 100 + t.second();
    };
    const QVector<Lie> lies = {
        {"time table: entries 31-60 a second before their key frames", true,
         [&](QByteArray t) {
             int at = 0;
             const int n = int(buildertest::ttxCountAt(t, at));
             // ttxCountAt sets `at` to where the count lies; the time of entry i is at `at` + 8 +
             // 8 * i, so entry 30 has it at `at` + 248. Stopping before n - 1 leaves the last
             // entry true and keeps the writes inside a short table.
             for (int i = 30; i < 60 && i < n - 1; ++i)
                 putI32(t, at + 8 + 8 * i, secondEarlier(i32At(t, at + 8 + 8 * i)));
             return t;
         }},
        {"time table: a count 5 above its entries", true,
         [](QByteArray t) {
             int at = 0;
             putI32(t, at, qint32(buildertest::ttxCountAt(t, at)) + 5);
             return t;
         }},
        {"time table: another day's", true,
         [](QByteArray t) {
             putI32(t, 1, 20240305);
             return t;
         }},
        {"index file: another day's", false,
         [](QByteArray t) {
             // The year is stored as years since 1900: 2024 - 1900 + 1 is 125, which reads as
             // 2025.
             putI32(t, 30, 2024 - 1900 + 1);
             return t;
         }},
        {"index file: a count 5 above its entries", false,
         [](QByteArray t) {
             // The count is two bytes, low byte first. The quint8 casts stop a byte of 0x80 or
             // more from turning negative where char is signed. The sum is split again below so
             // that a carry is kept: 254 + 5 is 259, written as 3 and 1.
             const int n = quint8(t[8]) | quint8(t[9]) << 8;
             t[8] = char((n + 5) & 0xFF);
             t[9] = char((n + 5) >> 8);
             return t;
         }},
    };
    for (const Lie &lie : lies) {
        for (bool seek : {false, true}) {
            SCOPED_TRACE(std::string(lie.name) + (seek ? ", seek" : ", from the start"));
            // A fresh folder for each case, because a run replaces the false side file and leaves
            // a .bad file behind.
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            recgen::FolderSpec fs;
            fs.layout = lie.backup ? recgen::Layout::Backup : recgen::Layout::Recorder;
            fs.base = smallSpec(0, 5, 70000);
            fs.writeRdx = false;
            recgen::Manifest m;
            ASSERT_TRUE(recgen::writeFolder(dir.path(), fs, m));
            ASSERT_EQ(m.files.size(), 1);
            const recgen::FileInfo &file = m.files[0];
            const QString side = lie.backup ? file.ttxPath : file.idxPath;
            const QByteArray lying = lie.apply(buildertest::readFile(side));
            buildertest::writeFile(side, lying);
            // The recording's own folder and not dir.path(), since the layout decides where under
            // it the file is put.
            const QString folder = QFileInfo(file.path).absolutePath();

            QStringList args{folder, "--layout", lie.backup ? "backup" : "recorder"};
            if (seek)
                args << "--seek" << "20240131" << "120045";
            const ProbeRun run = runProbe(args);
            ASSERT_EQ(run.exitCode, 0) << run.error.constData();
            std::vector<Unit> want;
            for (const Unit &u : manifestUnits(m))
                if (!seek || u.time >= 120045)
                    want.push_back(u);
            sortForward(want);
            expectUnits(run.units, want);
            ASSERT_EQ(run.remade.size(), 1u);
            EXPECT_EQ(run.remade[0].value("recording").toString(), QFileInfo(file.path).fileName());
            EXPECT_EQ(run.remade[0].value("kept_as").toString(), QFileInfo(side).fileName() + ".bad");
            EXPECT_EQ(buildertest::readFile(side + ".bad"), lying);
            EXPECT_TRUE((lie.backup ? recformat::timeTableProblemEveryEntry(side, file.path)
                                    : recformat::indexFileProblemEveryEntry(side, file.path))
                            .isEmpty());
        }
    }
}

// Random bytes written over the middle of a recording, with the recorder's
// table or one built here: the listing goes on at the first key frame after
// them to the end of the file, and the skip is logged once.
TEST(ProbeUnitsDamage, RandomBytesInTheMiddleHideOnlyTheDamagedGop)
{
    av_log_set_level(AV_LOG_ERROR);
    for (bool table : {true, false}) {
        SCOPED_TRACE(table);
        QTemporaryDir dir;
        recgen::Manifest manifest;
        const QString path = dir.filePath(backupName(0, QTime(12, 0, 0)));
        ASSERT_TRUE(writeBackupFile(path, smallSpec(0, 25, 10000), manifest, table));
        const recgen::FileInfo &f = manifest.files[0];
        recgen::CorruptSpec damage;
        damage.kind = recgen::Corruption::Garbage;
        damage.at = f.size / 2;
        damage.value = 4096;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        ASSERT_TRUE(recgen::corrupt(bytes, f, damage));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        // The damage covers the bytes from `from` up to but not including `to`.
        const qint64 from = damage.at, to = damage.at + damage.value;
        std::vector<Unit> want;
        const recgen::UnitInfo *cut = nullptr;
        bool resumed = false;
        for (const recgen::UnitInfo &u : manifest.units) {
            // Finds the unit that starts before the damage and runs into it. With damage from
            // 10000, a unit of 300 bytes at 9800 is cut; one ending exactly at 10000 is whole and
            // stays in `want`.
            if (u.offset < from && u.offset + u.length > from)
                cut = &u;
            // Once set, it stays set. It is updated before the test below so that the key frame
            // which sets it is itself expected; pictures after the damage but before that key
            // frame are not.
            resumed = resumed || (u.offset >= to && u.key);
            if (u.video && (u.offset + u.length <= from || resumed)) {
                Unit w;
                w.channel = u.channel;
                w.date = u.date;
                w.time = u.time;
                w.millisecond = u.millisecond;
                w.key = u.key;
                w.payload = u.payload;
                want.push_back(w);
            }
        }
        // If no key frame followed the damage, the test would show nothing about going on after
        // it.
        ASSERT_TRUE(resumed);
        if (!table) {
            // The table our builder makes for the damaged recording.
            const testsupport::ProcessResult build =
                testsupport::runProcess(probePath(), {"build-tables", dir.path()});
            // The table is built only now, after the damage is on disk, so the builder has to cope
            // with the damaged bytes too.
            ASSERT_EQ(build.exitCode, 0) << build.standardError.constData();
        }
        ProbeRun run = runProbe({dir.path()});
        ASSERT_EQ(run.exitCode, 0) << run.error.constData();
        // The unit the damage begins inside comes with bytes that are not its own.
        if (cut) {
            for (auto it = run.units.begin(); it != run.units.end(); ++it)
                if (it->value("time").toInt() == cut->time && it->value("ms").toInt() == cut->millisecond) {
                    // Erasing invalidates the iterator, so the loop must end here; one unit at
                    // most is taken out. If the probe didn't print the cut unit, nothing is
                    // removed and the comparison still holds.
                    run.units.erase(it);
                    break;
                }
        }
        expectUnits(run.units, want);
        EXPECT_EQ(QString::fromUtf8(run.error).count("damaged data"), 1) << run.error.constData();
    }
}

TEST(ProbeCommandLine, ErrorsGoToStandardErrorWithNonZeroExit)
{
    QTemporaryDir dir;
    // In turn: no folder, a folder that doesn't exist, a speed of 3, an unknown option and an
    // unknown command.
    for (const QStringList &args : {QStringList{"units"}, QStringList{"units", dir.filePath("missing")},
                                    QStringList{"units", dir.path(), "--speed", "3"},
                                    QStringList{"units", dir.path(), "--bogus"}, QStringList{"frobnicate"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const testsupport::ProcessResult r = testsupport::runProcess(probePath(), args);
        EXPECT_NE(r.exitCode, 0);
        // Standard output carries the JSON lines, so a failed call must leave it empty and put its
        // message on standard error.
        EXPECT_TRUE(r.standardOutput.isEmpty());
        EXPECT_FALSE(r.standardError.isEmpty());
    }
}

} // namespace units_test
