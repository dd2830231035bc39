// The batch converter: exact AVI files of consecutive recordings, read-only
// sources, checked inputs, and the rows' texts through a batch and a stop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ConversionSource.h"
#include "DialogTestSupport.h"
#include "OCDlgAviConvertor.h"
#include "RecGen.h"
#include "TestSupport.h"
#include "TableCheck.h"
#include "TableMender.h"
#include "TimeTable.h"

#include <unistd.h>

#include <memory>

namespace converter_test {

using dialogtest::SettingsHomeTest;
using dialogtest::child;
using dialogtest::waitFor;

namespace {

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QStringList repeated(int count, const QString &text)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << text;
    return out;
}

// ffprobe's count of decoded video frames and the codec name.
struct Probe {
    int frames = -1;
    QString codec;
    QString rate;   // r_frame_rate
};

Probe probe(const QString &path)
{
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,nb_read_frames,r_frame_rate", "-of", "default=noprint_wrappers=1", path});
    Probe p;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        if (line.startsWith("codec_name="))
            p.codec = QString::fromUtf8(line.mid(11));
        else if (line.startsWith("nb_read_frames="))
            p.frames = line.mid(15).toInt();
        else if (line.startsWith("r_frame_rate="))
            p.rate = QString::fromUtf8(line.mid(13));
    }
    return p;
}

class ConverterTest : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        dialogtest::picturesAvailable();
    }

    // Consecutive one-channel recordings, 10 pictures a second, 2 s each.
    bool makeFolder(int files, recgen::Manifest &manifest, const QByteArray &password = QByteArray())
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = 1;
        spec.filesPerChannel = files;
        spec.base.channel = 0;
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        spec.base.video.fps = 10;
        spec.base.video.gop = 5;
        spec.base.durationMs = 2000;
        spec.base.password = password;
        QString error;
        const bool ok = recgen::writeFolder(folder(), spec, manifest, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/rec"); }

    void convertDamagedAtTheStart(bool headsLost, const QString &screenshot);

    QStringList statuses(OCDlgAviConvertor &dialog)
    {
        QStringList out;
        auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(1);
        return out;
    }

    // Lists the folder, selects every recording and runs the batch to its end.
    bool convertAll(OCDlgAviConvertor &dialog, const QString &from = QString())
    {
        dialog.slotFillFileList(from.isEmpty() ? folder() : from, {});
        dialog.slotSelectAllClicked();
        auto *button = child<QPushButton>(&dialog, "pbAviConvert");
        button->click();
        return waitFor([&] { return !button->isChecked(); });
    }

    QTemporaryDir m_dir;
};

TEST_F(ConverterTest, ConsecutiveRecordingsGiveOneExactAviEach)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(3, manifest));
    ASSERT_EQ(manifest.files.size(), 3);

    OCDlgAviConvertor dialog;
    dialog.show();
    ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
    EXPECT_EQ(statuses(dialog), repeated(3, QStringLiteral("Convert Success")));
    EXPECT_EQ(child<QPushButton>(&dialog, "pbAviConvert")->text(), QStringLiteral("AVI Convert"));
    EXPECT_TRUE(child<QPushButton>(&dialog, "pbDelete")->isEnabled());
    dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_done"));

    for (const recgen::FileInfo &file : manifest.files) {
        const QString avi = conversionOutputPath(file.path);
        ASSERT_TRUE(QFileInfo::exists(avi)) << avi.toStdString();
        const Probe p = probe(avi);
        // Neither the tail of the file nor a picture of the next one is lost or added.
        EXPECT_EQ(p.frames, file.videoUnits) << avi.toStdString();
        EXPECT_FALSE(p.codec.isEmpty());
    }
}

// Copies of a recording under other names (same channel, same times) are
// separate conversions: each AVI holds its own file's pictures only.
TEST_F(ConverterTest, CopiesOfARecordingGiveOneExactAviEach)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(1, manifest));
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files.first();
    const QFileInfo recording(file.path);
    QStringList recordings{file.path};
    for (const QString &suffix : {QStringLiteral(" (2)"), QStringLiteral(" (3)")}) {
        const QString base = recording.path() + QLatin1Char('/') + recording.completeBaseName() + suffix;
        ASSERT_TRUE(QFile::copy(file.path, base + QStringLiteral(".ssf")));
        ASSERT_TRUE(QFile::copy(file.ttxPath, base + QStringLiteral(".ttx")));
        recordings << base + QStringLiteral(".ssf");
    }

    OCDlgAviConvertor dialog;
    ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
    EXPECT_EQ(statuses(dialog), repeated(3, QStringLiteral("Convert Success")));
    for (const QString &path : recordings) {
        const QString avi = conversionOutputPath(path);
        ASSERT_TRUE(QFileInfo::exists(avi)) << avi.toStdString();
        EXPECT_EQ(probe(avi).frames, file.videoUnits) << avi.toStdString();
    }
}

// The AVI runs as long as the recording at the recording's own rate, also
// for short recordings whose table averages the rate low.
TEST_F(ConverterTest, TheAviLastsAsLongAsTheRecordingAtItsRate)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    const struct {
        int seconds;
        int fps;
        bool ntsc; // fps x 1000/1001: 29.97, an AVI at 30000/1001
    } cases[] = {{10, 12, false}, {10, 25, false}, {10, 30, false}, {10, 30, true},
                 {60, 12, false}, {60, 25, false}, {60, 30, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.fps << (c.ntsc ? "000/1001" : "") << " fps");
        QDir(folder()).removeRecursively();
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        spec.base.video.fps = c.fps;
        spec.base.video.ntsc = c.ntsc;
        spec.base.video.gop = c.fps;
        spec.base.durationMs = c.seconds * 1000;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 1);
        const int units = recgen::videoFrames(spec.base.video, spec.base.durationMs);
        ASSERT_EQ(manifest.files[0].videoUnits, units);

        OCDlgAviConvertor dialog;
        ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
        ASSERT_EQ(statuses(dialog), QStringList{QStringLiteral("Convert Success")});
        const testsupport::ProcessResult r = testsupport::runProcess(
            QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=r_frame_rate,nb_read_frames:format=duration", "-of", "default=noprint_wrappers=1",
             conversionOutputPath(manifest.files[0].path)});
        ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
        QMap<QString, QString> fields;
        for (const QByteArray &line : r.standardOutput.split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                fields[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        }
        EXPECT_EQ(fields.value(QStringLiteral("r_frame_rate")).toStdString(),
                  c.ntsc ? std::to_string(c.fps * 1000) + "/1001" : std::to_string(c.fps) + "/1");
        EXPECT_EQ(fields.value(QStringLiteral("nb_read_frames")).toInt(), units);
        EXPECT_NEAR(fields.value(QStringLiteral("duration")).toDouble(), double(c.seconds), 0.1);
    }
}

// Every picture of an AVI, decoded to RGBA at width x height.
std::vector<QByteArray> aviPictures(const QString &path, int width, int height)
{
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    std::vector<QByteArray> out;
    const int size = width * height * 4;
    for (int at = 0; at + size <= r.standardOutput.size(); at += size)
        out.push_back(r.standardOutput.mid(at, size));
    return out;
}

double psnr(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 0;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i) {
        const double d = double(quint8(a[i])) - double(quint8(b[i]));
        sum += d * d;
    }
    const double mse = sum / a.size();
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Random bytes at 40 % of a 10 s recording: its AVI still holds 10 s at 25
// pictures a second with every picture after the damage where it stands in
// the AVI of the undamaged recording (the last picture before the damage
// is held over the lost time), and the row names the stretch skipped.
TEST_F(ConverterTest, DamagedDataKeepsTheAviOnTimeAndTheRowNamesIt)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 10000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    const QString clean = m_dir.path() + QStringLiteral("/clean");
    ASSERT_TRUE(QDir().mkpath(clean));
    for (const QString &path : {file.path, file.ttxPath})
        ASSERT_TRUE(QFile::copy(path, clean + QLatin1Char('/') + QFileInfo(path).fileName()));

    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.at = file.size * 40 / 100;
    damage.value = 4000;
    QFile ssf(file.path);
    ASSERT_TRUE(ssf.open(QIODevice::ReadOnly));
    QByteArray bytes = ssf.readAll();
    ssf.close();
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(ssf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(ssf.write(bytes), bytes.size());
    ssf.close();
    // The pictures lost: from the unit the damage begins in to the next key
    // frame wholly after it.
    int resumeIndex = -1, lostFrom = -1, videoIndex = 0;
    for (int i : file.unitIndexes) {
        const recgen::UnitInfo &u = manifest.units[i];
        if (!u.video)
            continue;
        if (lostFrom < 0 && u.offset + u.length > damage.at)
            lostFrom = videoIndex;
        if (u.key && u.offset >= damage.at + damage.value) {
            resumeIndex = videoIndex;
            break;
        }
        ++videoIndex;
    }
    ASSERT_GT(lostFrom, 0);
    ASSERT_GT(resumeIndex, lostFrom);

    {
        OCDlgAviConvertor dialog;
        ASSERT_TRUE(convertAll(dialog, clean)) << statuses(dialog).join(", ").toStdString();
        ASSERT_EQ(statuses(dialog), QStringList{QStringLiteral("Convert Success")});
    }
    OCDlgAviConvertor dialog;
    dialog.show();
    ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
    const QStringList rows = statuses(dialog);
    ASSERT_EQ(rows.size(), 1);
    const QRegularExpression named(QStringLiteral(
        "^Convert Success damaged data skipped from 12:00:0(\\d\\.\\d) to 12:00:0(\\d\\.\\d)$"));
    // Broken into lines that fit the column.
    const QRegularExpressionMatch match = named.match(rows.first().simplified());
    ASSERT_TRUE(match.hasMatch()) << rows.first().toStdString();
    // From the last unit read before the damage to the key frame read on with.
    EXPECT_NEAR(match.captured(1).toDouble(), (lostFrom - 1) * 0.04, 0.1);
    EXPECT_NEAR(match.captured(2).toDouble(), resumeIndex * 0.04, 0.1);
    dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_damaged"));

    const QString cleanAvi = conversionOutputPath(clean + QLatin1Char('/') + QFileInfo(file.path).fileName());
    const QString damagedAvi = conversionOutputPath(file.path);
    EXPECT_EQ(probe(cleanAvi).frames, 250);
    EXPECT_EQ(probe(damagedAvi).frames, 250);
    const std::vector<QByteArray> want = aviPictures(cleanAvi, 160, 120);
    const std::vector<QByteArray> got = aviPictures(damagedAvi, 160, 120);
    ASSERT_EQ(want.size(), 250u);
    ASSERT_EQ(got.size(), 250u);
    // Before the damage and after it, each picture is the undamaged one of
    // its time; over the lost stretch the last one before it stays.
    for (int k : {lostFrom - 1, resumeIndex, resumeIndex + 30, 249}) {
        SCOPED_TRACE(k);
        EXPECT_GT(psnr(got[size_t(k)], want[size_t(k)]), 30.0);
    }
    // (Encoded again, a held picture is close to the one it repeats, and
    // closer to it than to the picture that stood there undamaged.)
    for (int k = lostFrom; k < resumeIndex; ++k) {
        SCOPED_TRACE(k);
        const double held = psnr(got[size_t(k)], want[size_t(lostFrom - 1)]);
        EXPECT_GT(held, 25.0);
        if (k > lostFrom + 2) {
            EXPECT_GT(held, psnr(got[size_t(k)], want[size_t(k)]) + 1.0);
        }
    }
}

// Noise over the payload of a recording's first key frame: nothing of its
// first second can be decoded. Its AVI still begins at the recording's
// start (a blank picture over the first second, every later picture at its
// own time) and the row names the stretch from the start of the file.
// A 4 s, 25 fps recording whose first second is lost: blank over it in the
// AVI, the picture of second 1 at 1.0 s, the recording's rate, and the row
// names the stretch once. Either the first key frame's picture does not
// decode, or the first second's units are overwritten, heads and all, so
// that the reader itself goes past them (and the time table's average, 19
// for this recording, is no guide to the rate).
void ConverterTest::convertDamagedAtTheStart(bool headsLost, const QString &screenshot)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 4000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    ASSERT_EQ(file.videoUnits, 100);
    ASSERT_EQ(file.unitsPerSecond, 19);
    const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
    ASSERT_EQ(units.size(), 100u);
    const recgen::UnitInfo &first = *units[0];
    ASSERT_TRUE(first.key && units[25]->key);
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    if (headsLost) {
        damage.at = first.offset;
        damage.value = units[25]->offset - first.offset;
    } else {
        damage.at = first.offset + first.length - first.payload.size();
        damage.value = first.payload.size();
    }
    QFile ssf(file.path);
    ASSERT_TRUE(ssf.open(QIODevice::ReadOnly));
    QByteArray bytes = ssf.readAll();
    ssf.close();
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(ssf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(ssf.write(bytes), bytes.size());
    ssf.close();

    OCDlgAviConvertor dialog;
    dialog.show();
    ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
    const QStringList rows = statuses(dialog);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().simplified().toStdString(),
              "Convert Success damaged data skipped from the start of the file to 12:00:01.0");
    dialogtest::saveScreenshot(&dialog, screenshot);

    const QString avi = conversionOutputPath(file.path);
    const Probe probed = probe(avi);
    EXPECT_EQ(probed.frames, 100);
    EXPECT_EQ(probed.rate.toStdString(), "25/1");
    const std::vector<QByteArray> got = aviPictures(avi, 96, 64);
    ASSERT_EQ(got.size(), 100u);
    const auto brightest = [](const QByteArray &rgba) {
        int most = 0;
        for (int i = 0; i < rgba.size(); i += 4)
            most = std::max(most, int(quint8(rgba[i])));
        return most;
    };
    // Blank over the lost second; the picture of second 1 at 1.0 s.
    for (int k = 0; k < 25; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(brightest(got[size_t(k)]), 8);
    }
    EXPECT_GT(brightest(got[25]), 100);
}

TEST_F(ConverterTest, DamageAtTheStartKeepsTheAviOnTimeAndTheRowNamesIt)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    convertDamagedAtTheStart(false, QStringLiteral("converter_damaged_start"));
}

TEST_F(ConverterTest, LostHeadsAtTheStartKeepTheRecordingsRateAndTheRowNamesThemOnce)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    convertDamagedAtTheStart(true, QStringLiteral("converter_lost_heads"));
}

// Damage in one stream and at the very end, converted beside the undamaged
// recording: noise over three sound units in the middle leaves every
// picture in the AVI as it is in the undamaged one (no picture stands for
// another); noise over the last picture keeps the AVI as long as the
// recording, the last whole picture standing for the lost one, and the row
// names the stretch to the end of the file.
TEST_F(ConverterTest, DamageInOneStreamOrAtTheEndKeepsEveryOtherPictureAndIsNamed)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    struct Case {
        const char *name;
        recgen::AudioCodec audio;
        bool lastPicture;       // else three sound units in the middle
        bool headWhole;         // the last picture's noise spares its unit's head (a key frame's)
        const char *row;        // the row, its lines joined
    };
    const Case cases[] = {
        {"sound", recgen::AudioCodec::ALaw, false, false, nullptr},
        {"last picture", recgen::AudioCodec::None, true, false,
         "Convert Success damaged data skipped from 12:00:03.9 to the end of the file"},
        {"inside the last picture", recgen::AudioCodec::None, true, true,
         "Convert Success damaged data skipped from 12:00:03.9 to the end of the file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        const QString clean = m_dir.path() + QStringLiteral("/clean");
        QDir(clean).removeRecursively();
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        spec.base.video.fps = 25;
        // A key frame every 33 pictures: the last picture is one.
        spec.base.video.gop = c.headWhole ? 33 : 25;
        spec.base.durationMs = 4000;
        spec.base.audio.codec = c.audio;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 1);
        const recgen::FileInfo &file = manifest.files[0];
        ASSERT_TRUE(QDir().mkpath(clean));
        for (const QString &path : {file.path, file.ttxPath})
            ASSERT_TRUE(QFile::copy(path, clean + QLatin1Char('/') + QFileInfo(path).fileName()));
        const std::vector<const recgen::UnitInfo *> units = manifest.videoUnitsOf(file);
        ASSERT_EQ(units.size(), 100u);
        recgen::CorruptSpec damage;
        if (c.lastPicture) {
            damage.kind = recgen::Corruption::Garbage;
            damage.at = units.back()->offset;
            damage.value = units.back()->length;
            if (c.headWhole) {
                // Past the unit's head and the picture's first bytes.
                const int head = units.back()->length - units.back()->payload.size();
                damage.at += head + 8;
                damage.value -= head + 8;
            }
        } else {
            damage.kind = recgen::Corruption::AudioGarbage;
            damage.index = 50;
            damage.value = 3;
        }
        QFile ssf(file.path);
        ASSERT_TRUE(ssf.open(QIODevice::ReadOnly));
        QByteArray bytes = ssf.readAll();
        ssf.close();
        ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
        ASSERT_TRUE(ssf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(ssf.write(bytes), bytes.size());
        ssf.close();

        {
            OCDlgAviConvertor dialog;
            ASSERT_TRUE(convertAll(dialog, clean)) << statuses(dialog).join(", ").toStdString();
            ASSERT_EQ(statuses(dialog), QStringList{QStringLiteral("Convert Success")});
        }
        OCDlgAviConvertor dialog;
        dialog.show();
        ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
        const QStringList rows = statuses(dialog);
        ASSERT_EQ(rows.size(), 1);
        const QString row = rows.first().simplified();
        if (c.row) {
            EXPECT_EQ(row.toStdString(), c.row);
        } else {
            // Sound damage may be named, as sound: within the three units.
            const QRegularExpression named(QStringLiteral("^Convert Success( damaged sound skipped from "
                                                          "12:00:02\\.0 to 12:00:02\\.[01])*$"));
            EXPECT_TRUE(named.match(row).hasMatch()) << row.toStdString();
        }

        const QString cleanAvi = conversionOutputPath(clean + QLatin1Char('/') + QFileInfo(file.path).fileName());
        const QString damagedAvi = conversionOutputPath(file.path);
        EXPECT_EQ(probe(cleanAvi).frames, 100);
        EXPECT_EQ(probe(damagedAvi).frames, 100);
        const std::vector<QByteArray> want = aviPictures(cleanAvi, 96, 64);
        const std::vector<QByteArray> got = aviPictures(damagedAvi, 96, 64);
        ASSERT_EQ(want.size(), 100u);
        // (The other cases still run.)
        EXPECT_EQ(got.size(), 100u);
        if (got.size() != 100u)
            continue;
        // Every picture but a lost last one is the undamaged one of its time
        // (encoded again: near, not equal); the lost one is the one before.
        std::vector<int> wrong;
        for (int k = 0; k < 100; ++k) {
            const bool lost = c.lastPicture && k == 99;
            const QByteArray &expected = lost ? want[98] : want[size_t(k)];
            if (psnr(got[size_t(k)], expected) < 30.0)
                wrong.push_back(k);
        }
        EXPECT_EQ(wrong, std::vector<int>());
    }
}

TEST_F(ConverterTest, UpperCaseRecordingIsConvertedAndLeftUnchanged)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(1, manifest));
    const QString recording = folder() + QStringLiteral("/REC.SSF");
    ASSERT_TRUE(QFile::rename(manifest.files[0].path, recording));
    ASSERT_TRUE(QFile::rename(manifest.files[0].ttxPath, folder() + QStringLiteral("/REC.TTX")));
    const QByteArray before = sha256(recording);
    const QByteArray tableBefore = sha256(folder() + QStringLiteral("/REC.TTX"));

    OCDlgAviConvertor dialog;
    ASSERT_TRUE(convertAll(dialog));
    EXPECT_EQ(statuses(dialog), QStringList{QStringLiteral("Convert Success")});
    EXPECT_EQ(sha256(recording), before);
    EXPECT_EQ(sha256(folder() + QStringLiteral("/REC.TTX")), tableBefore);
    EXPECT_EQ(probe(folder() + QStringLiteral("/REC.avi")).frames, manifest.files[0].videoUnits);
}

TEST(ConversionOutput, TheAviSitsNextToTheRecordingWithOnlyItsSuffixChanged)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"/data/ssf/CH01.ssf", "/data/ssf/CH01.avi"},
        {"/data/x/REC.SSF", "/data/x/REC.avi"},
        {"/data/x/bossfile.ssf", "/data/x/bossfile.avi"},
        {"/data/x/a.b.ssf", "/data/x/a.b.avi"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conversionOutputPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Broken inputs end their row with a reason and never start a site.
TEST_F(ConverterTest, BrokenInputsAreRefusedWithTheirReason)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(1, manifest));
    const recgen::FileInfo &file = manifest.files[0];
    const QByteArray recording = [&] {
        QFile f(file.path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QByteArray table = [&] {
        QFile f(file.ttxPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    struct Case {
        const char *name;
        bool corruptTable;
        recgen::CorruptSpec spec;
        ConversionSource::Status expected;
    };
    const Case cases[] = {
        {"header length 5000", false, {recgen::Corruption::ContainerSize, 5000, 0, 0},
         ConversionSource::Status::InvalidFile},
        {"negative header length", false, {recgen::Corruption::ContainerSize, -8, 0, 0},
         ConversionSource::Status::InvalidFile},
        {"cut inside the header", false, {recgen::Corruption::Truncate, 36, 0, 0},
         ConversionSource::Status::InvalidFile},
        {"table count 0", true, {recgen::Corruption::TtxCount, 0, 0, 0},
         ConversionSource::Status::InvalidTable},
        {"table count 86401", true, {recgen::Corruption::TtxCount, 86401, 0, 0},
         ConversionSource::Status::InvalidTable},
        {"table cut short", true, {recgen::Corruption::Truncate, 100, 0, 0},
         ConversionSource::Status::InvalidTable},
    };
    for (const Case &c : cases) {
        QByteArray ssf = recording;
        QByteArray ttx = table;
        QString error;
        ASSERT_TRUE(recgen::corrupt(c.corruptTable ? ttx : ssf, file, c.spec, 1, &error))
            << c.name << error.toStdString();
        const QString dir = m_dir.path() + QStringLiteral("/case");
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/CH01_bad.ssf");
        for (const auto &out : {std::make_pair(path, ssf), std::make_pair(dir + "/CH01_bad.ttx", ttx)}) {
            QFile f(out.first);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(out.second);
        }
        EXPECT_EQ(int(readConversionSource(path).status), int(c.expected)) << c.name;
    }
    const ConversionSource good = readConversionSource(file.path);
    EXPECT_EQ(int(good.status), int(ConversionSource::Status::Ready));
    EXPECT_EQ(good.date, file.startDate);
    EXPECT_EQ(good.firstTime, file.startTime);
    EXPECT_EQ(good.channel, file.channel);
    EXPECT_EQ(int(readConversionSource(m_dir.path() + "/none.ssf").status),
              int(ConversionSource::Status::CannotOpen));
}

TEST_F(ConverterTest, ProtectedAndInvalidRowsKeepTheirTextsThroughAStop)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(1, manifest, QByteArray("secret")));
    // A second recording whose header claims 5000 bytes.
    QFile::copy(manifest.files[0].path, folder() + QStringLiteral("/CH01_z.ssf"));
    QFile::copy(manifest.files[0].ttxPath, folder() + QStringLiteral("/CH01_z.ttx"));
    {
        QFile f(folder() + QStringLiteral("/CH01_z.ssf"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_TRUE(recgen::corrupt(bytes, manifest.files[0], {recgen::Corruption::ContainerSize, 5000, 0, 0}));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    OCDlgAviConvertor dialog;
    dialog.slotFillFileList(folder(), {});
    dialog.slotSelectAllClicked();
    auto *button = child<QPushButton>(&dialog, "pbAviConvert");
    button->click();
    // Nothing could start: the batch is over at once.
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(statuses(dialog), (QStringList{QStringLiteral("Encrypted"), QStringLiteral("Invalid file")}));
    button->click();
    button->click();
    EXPECT_EQ(statuses(dialog), (QStringList{QStringLiteral("Encrypted"), QStringLiteral("Invalid file")}));
}

TEST_F(ConverterTest, StoppingMarksTheOpenRowsAndReleasesTheSites)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(2, manifest));
    OCDlgAviConvertor dialog;
    dialog.slotFillFileList(folder(), {});
    EXPECT_EQ(child<QTreeWidget>(&dialog, "trFileList")->topLevelItemCount(), 2);
    dialog.slotSelectAllClicked();
    dialog.slotSelectAllClicked();
    EXPECT_EQ(child<QTreeWidget>(&dialog, "twSelectedList")->topLevelItemCount(), 2);
    auto *button = child<QPushButton>(&dialog, "pbAviConvert");
    button->click();
    ASSERT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Convert Stop"));
    EXPECT_FALSE(child<QPushButton>(&dialog, "pbDelete")->isEnabled());
    // Stopped before any event was handled: no conversion has completed.
    button->click();
    EXPECT_EQ(statuses(dialog), repeated(2, QStringLiteral("Stopped")));
    EXPECT_EQ(button->text(), QStringLiteral("AVI Convert"));
    EXPECT_EQ(child<QProgressBar>(&dialog, "prograssAviConvert")->value(), 0);
    EXPECT_TRUE(child<QPushButton>(&dialog, "pbDelete")->isEnabled());
    // Late reports of the released sites change nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses(dialog), repeated(2, QStringLiteral("Stopped")));
}

// Stopped while converting: both bars back to 0, and the pictures the
// released sites still reported do not move them again.
TEST_F(ConverterTest, StoppingInTheMiddleEmptiesBothBars)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = 1;
    spec.filesPerChannel = 1;
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 60000;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(folder(), spec, manifest, &error)) << error.toStdString();

    OCDlgAviConvertor dialog;
    dialog.slotFillFileList(folder(), {});
    dialog.slotSelectAllClicked();
    auto *button = child<QPushButton>(&dialog, "pbAviConvert");
    auto *activity = child<QProgressBar>(&dialog, "prograssAviConvert2");
    auto *overall = child<QProgressBar>(&dialog, "prograssAviConvert");
    button->click();
    ASSERT_TRUE(button->isChecked());
    // Pictures are being converted at full pace (the bar wraps at 100).
    ASSERT_TRUE(waitFor([&] { return activity->value() >= 30 || !button->isChecked(); }, 20000));
    ASSERT_TRUE(button->isChecked()) << "the conversion ended before the stop";
    button->click();
    EXPECT_EQ(activity->value(), 0);
    EXPECT_EQ(overall->value(), 0);
    // Everything the sites reported before they were released.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(activity->value(), 0);
    EXPECT_EQ(overall->value(), 0);
    EXPECT_EQ(statuses(dialog), QStringList({QStringLiteral("Stopped")}));
    // The part converted before the stop is gone, under its final name and
    // its temporary one alike: nothing left looks like a finished AVI.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.avi*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A recording that holds no picture ends its row instead of keeping the
// batch waiting; an existing output name is never overwritten.
TEST_F(ConverterTest, AFileWithoutPicturesEndsItsRowAndOutputsAreNeverOverwritten)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(2, manifest));
    // A folder where the first AVI file would go: the export takes the next free name.
    ASSERT_TRUE(QDir().mkpath(conversionOutputPath(manifest.files[0].path)));
    // The second recording cut after its header: its table is intact.
    {
        QFile f(manifest.files[1].path);
        ASSERT_TRUE(f.resize(manifest.files[1].dataOffset));
    }
    OCDlgAviConvertor dialog;
    ASSERT_TRUE(convertAll(dialog)) << statuses(dialog).join(", ").toStdString();
    const QStringList rows = statuses(dialog);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("Convert Success"));
    // The second names why and the file it would have been (its whole
    // text on the row's tip).
    EXPECT_EQ(child<QTreeWidget>(&dialog, "twSelectedList")->topLevelItem(1)->toolTip(1),
              QStringLiteral("Convert Failed\nNo picture came to record.\n%1")
                  .arg(QDir::toNativeSeparators(conversionOutputPath(manifest.files[1].path))))
        << rows[1].toStdString();
    EXPECT_TRUE(QFileInfo(conversionOutputPath(manifest.files[0].path)).isDir());
    const QString numbered = conversionOutputPath(manifest.files[0].path).replace(".avi", "(1).avi");
    EXPECT_TRUE(QFileInfo(numbered).isFile()) << numbered.toStdString();
    EXPECT_FALSE(QFileInfo::exists(conversionOutputPath(manifest.files[1].path)));
}

TEST_F(ConverterTest, AnEmptySelectionAsksForFilesAndLeavesTheButtonUnchecked)
{
    OCDlgAviConvertor dialog;
    auto *button = child<QPushButton>(&dialog, "pbAviConvert");
    const QString text = dialogtest::closeNextMessageBox([&] { button->click(); });
    EXPECT_EQ(text, QStringLiteral("Select the file you want to convert"));
    EXPECT_FALSE(button->isChecked());
    const QString deleteText = dialogtest::closeNextMessageBox([&] { child<QPushButton>(&dialog, "pbDelete")->click(); });
    EXPECT_EQ(deleteText, QStringLiteral("Select files to delete"));
}

// Recorders name their files alike in every folder: a recording of the same
// name from a second folder is another recording. Both are listed, told
// apart by their folder, and converted each beside itself. Seen failing:
// Select All in the second folder added only its other files.
TEST_F(ConverterTest, RecordingsOfTheSameNameInTwoFoldersAreBothListedAndConverted)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(2, manifest));
    const QString second = m_dir.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(second));
    // Only the first recording, under the same name, in the second folder.
    const recgen::FileInfo &file = manifest.files[0];
    const QString name = QFileInfo(file.path).fileName();
    ASSERT_TRUE(QFile::copy(file.path, second + QLatin1Char('/') + name));
    ASSERT_TRUE(QFile::copy(file.ttxPath, second + QLatin1Char('/') + QFileInfo(file.ttxPath).fileName()));

    OCDlgAviConvertor dialog;
    dialog.show();
    dialog.slotFillFileList(folder(), {});
    dialog.slotSelectAllClicked();
    dialog.slotFillFileList(second, {});
    dialog.slotSelectAllClicked();
    // Chosen again: still once.
    dialog.slotSelectAllClicked();
    auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QStringList paths, tips;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        paths << QFileInfo(row->data(0, Qt::UserRole).toString()).absoluteFilePath();
        tips << row->toolTip(0);
        // The name in its column with its channel and its time (whole where
        // the list has room), its folder on the row's tip.
        EXPECT_EQ(row->text(0), QFileInfo(paths.last()).fileName());
        EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
        const QString shown = metrics.elidedText(row->text(0), Qt::ElideMiddle, list->header()->sectionSize(0) - 16);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("CH01_2024"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(row->text(0).right(10))) << shown.toStdString();
        EXPECT_EQ(tips.last(), QDir::toNativeSeparators(paths.last()));
    }
    EXPECT_TRUE(paths.contains(QFileInfo(file.path).absoluteFilePath()));
    EXPECT_TRUE(paths.contains(QFileInfo(second + QLatin1Char('/') + name).absoluteFilePath()));
    dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_same_names"));

    auto *button = child<QPushButton>(&dialog, "pbAviConvert");
    button->click();
    ASSERT_TRUE(waitFor([&] { return !button->isChecked(); })) << statuses(dialog).join(", ").toStdString();
    EXPECT_EQ(statuses(dialog), repeated(3, QStringLiteral("Convert Success")));
    for (const QString &recording : {file.path, second + QLatin1Char('/') + name}) {
        const Probe p = probe(conversionOutputPath(recording));
        EXPECT_EQ(p.frames, file.videoUnits) << recording.toStdString();
    }
}

// The progress bars' text ("40%", "100%") reads (4.5:1) on the filled part
// and on the empty one, in every skin (Gray-Orange drew "100%" light on its
// light blue, 2.35:1).
TEST_F(ConverterTest, TheProgressTextReadsOnTheFilledAndTheEmptyBarInEverySkin)
{
    for (const auto &skin : dialogtest::skinSheets()) {
        SCOPED_TRACE(skin.first.toStdString());
        QWidget host;
        host.setStyleSheet(skin.second);
        OCDlgAviConvertor dialog(&host, Qt::Window | Qt::FramelessWindowHint);
        dialog.show();
        QApplication::processEvents();
        int measured = 0;
        for (QProgressBar *bar : dialog.findChildren<QProgressBar *>()) {
            SCOPED_TRACE(bar->objectName().toStdString());
            if (!bar->isTextVisible() || bar->format().isEmpty())
                continue;
            ++measured;
            bar->setRange(0, 100);
            // Full, and the text over the empty part.
            for (int value : {100, 10}) {
                SCOPED_TRACE(value);
                bar->setValue(value);
                QApplication::processEvents();
                const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/dialogs");
                QDir().mkpath(shots);
                shown.save(shots + QStringLiteral("/converter_progress_%1_%2.png").arg(skin.first).arg(value));
                // Inside the bar's edge, where the text is.
                const dialogtest::Ink seen = dialogtest::inkOf(shown, shown.rect().adjusted(3, 3, -3, -3));
                EXPECT_GE(seen.ratio, 4.5) << seen.describe().toStdString();
            }
        }
        EXPECT_GE(measured, 1) << "no bar shows a text";
    }
}

// A selected file's name shows whole where the list has room for it: the
// column holds the name with the row's indentation and margins (it was cut
// in its middle, "ch04_20240...095930.ssf", beside a wide empty status).
// Drawn again with the name's column far wider, the column's pixels are the
// same: nothing was left out. In every skin's sheet, over a window.
TEST_F(ConverterTest, SelectedNamesShowWholeWhereTheListHasRoom)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(2, manifest));
    // The program's font: 10 pixels.
    const QFont oldFont = QApplication::font();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    QApplication::setFont(font);
    const auto restore = qScopeGuard([&] { QApplication::setFont(oldFont); });
    const QDir sheets(testsupport::binaryDir() + QStringLiteral("/app/css"));
    for (const char *file : {"style.css", "style_light.css", "style_gray.css", "style_navy.css"}) {
        SCOPED_TRACE(file);
        QFile css(sheets.filePath(QLatin1String(file)));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        QWidget host;
        host.setStyleSheet(QString::fromUtf8(css.readAll()).split(QStringLiteral("/***Resolution***/")).value(0));
        OCDlgAviConvertor dialog(&host, Qt::Window | Qt::FramelessWindowHint);
        dialog.show();
        QApplication::processEvents();
        dialog.slotFillFileList(folder(), {});
        dialog.slotSelectAllClicked();
        QApplication::processEvents();
        auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QRect column(list->header()->sectionViewportPosition(0), 0, list->header()->sectionSize(0),
                           list->viewport()->height());
        ASSERT_LT(column.width(), list->viewport()->width() - 64) << "no room for the names";
        const QImage shown = list->viewport()->grab().toImage();
        if (QLatin1String(file) == QLatin1String("style.css"))
            dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_selected_names"));
        list->header()->resizeSection(0, list->viewport()->width() * 3);
        QApplication::processEvents();
        const QImage wide = list->viewport()->grab().toImage();
        ASSERT_EQ(shown.size(), wide.size());
        int differing = 0;
        for (int y = column.top(); y < column.bottom() && y < shown.height(); ++y)
            for (int x = column.left(); x < column.right() - 1; ++x)
                if (shown.pixel(x, y) != wide.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "a name is cut in a column " << column.width() << " pixels wide of "
                                << list->viewport()->width();
    }
}

// A recording whose time table is garbage is converted as the window plays
// it: the table is rebuilt from the recording, the damaged one kept as
// ".bad" and named in the row, and the AVI holds every picture. Seen
// failing: "Invalid or missing ttx file".
TEST_F(ConverterTest, ARecordingWhoseTableIsGarbageHasItRebuiltAndIsConverted)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(1, manifest));
    const recgen::FileInfo &file = manifest.files[0];
    QByteArray table;
    {
        QFile f(file.ttxPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        table = f.readAll();
    }
    const struct {
        const char *name;
        recgen::CorruptSpec spec;
    } cases[] = {
        {"count 0", {recgen::Corruption::TtxCount, 0, 0, 0}},
        {"count 86401", {recgen::Corruption::TtxCount, 86401, 0, 0}},
        {"cut short", {recgen::Corruption::Truncate, 100, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = table;
        ASSERT_TRUE(recgen::corrupt(damaged, file, c.spec, 1));
        const QString dir = m_dir.path() + QStringLiteral("/garbage_") + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString recording = dir + QLatin1Char('/') + QFileInfo(file.path).fileName();
        const QString ttx = dir + QLatin1Char('/') + QFileInfo(file.ttxPath).fileName();
        ASSERT_TRUE(QFile::copy(file.path, recording));
        {
            QFile f(ttx);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        const QByteArray recordingBefore = sha256(recording);
        OCDlgAviConvertor dialog;
        dialog.show();
        ASSERT_TRUE(convertAll(dialog, dir)) << statuses(dialog).join(", ").toStdString();
        const QString kept = QFileInfo(ttx).fileName() + QStringLiteral(".bad");
        // The row's whole text, as its tip holds it (the row wraps it to its column).
        auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->toolTip(1),
                  QStringLiteral("Convert Success\ntime table rebuilt, the damaged one kept as %1").arg(kept))
            << statuses(dialog).join(", ").toStdString();
        QFile bad(dir + QLatin1Char('/') + kept);
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), damaged);
        EXPECT_TRUE(recformat::timeTableProblem(ttx).isEmpty()) << recformat::timeTableProblem(ttx).toStdString();
        EXPECT_EQ(sha256(recording), recordingBefore);
        EXPECT_EQ(probe(conversionOutputPath(recording)).frames, file.videoUnits);
    }
}

TEST_F(ConverterTest, RecordingsWithoutATimeTableAreNotListed)
{
    recgen::Manifest manifest;
    ASSERT_TRUE(makeFolder(2, manifest));
    ASSERT_TRUE(QFile::remove(manifest.files[1].ttxPath));
    OCDlgAviConvertor dialog;
    dialog.slotFillFileList(folder(), {});
    auto *list = child<QTreeWidget>(&dialog, "trFileList");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), manifest.files[0].path);
}


// ---- recordings whose key frames or table cannot place every picture

namespace {

// A folder this process cannot write, though it runs as root: while it
// lives the whole process (every thread, the site's among them) acts as
// nobody, for whom the folder is read-only and the folders above it may be
// passed.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder), m_parent(QFileInfo(folder).absolutePath())
    {
        m_was = QFile::permissions(folder);
        m_parentWas = QFile::permissions(m_parent);
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(folder, readable);
        QFile::setPermissions(m_parent, m_parentWas | readable);
        // glibc sets the effective user of every thread of the process.
        if (::geteuid() == 0)
            m_active = ::seteuid(kNobody) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_active)
            (void)::seteuid(0);
        QFile::setPermissions(m_folder, m_was);
        QFile::setPermissions(m_parent, m_parentWas);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // The folder cannot be written by this process now.
    bool holds() const
    {
        QFile trial(m_folder + QStringLiteral("/.writable"));
        if (trial.open(QIODevice::WriteOnly)) {
            trial.remove();
            return false;
        }
        return ::geteuid() != 0;
    }

private:
    static constexpr uid_t kNobody = 65534;
    QString m_folder, m_parent;
    QFile::Permissions m_was, m_parentWas;
    bool m_active = false;
};

// Every file of a folder by name, with its bytes' hash.
QMap<QString, QByteArray> folderHashes(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(entry.fileName(), sha256(entry.filePath()));
    return out;
}

} // namespace

// A recording whose key frames or time table fail, converted: the row says
// "Convert Success" only over an AVI that holds every whole picture at its
// time (stretches without one named), else why nothing was written and
// which file; nothing places a recording whose only key frame is
// overwritten, head and all, and nothing is written for it. No user file
// changes but a table made again, the old one kept as ".bad" and named.
// Seen failing: a lying table made again without a word, and "Export
// failed" alone in a folder that cannot be written.
TEST_F(ConverterTest, ARecordingWhoseKeyFramesOrTableFailIsToldWithTheFileAndTheReason)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is missing";
    enum class Damage { KeyUnit, KeyPicture, TableLies };
    struct Case {
        const char *name;
        int gop;          // 20: one key frame in the 2 s recording, 10: two
        Damage damage;    // noise over a key unit, head and all, or over its picture alone
        bool readOnly;
        const char *row;  // %ssf, %avi: the recording's and the AVI's paths
        int frames;       // in the AVI; 0: no AVI
        int wholeFrom;    // the AVI's pictures from this one on are the recording's own
    };
    const Case cases[] = {
        {"only key frame lost", 20, Damage::KeyUnit, false, "Convert Failed\nNo picture came to record.\n%avi", 0},
        {"only key picture lost", 20, Damage::KeyPicture, false, "Convert Failed\nNo picture came to record.\n%avi",
         0},
        {"first key frame lost", 10, Damage::KeyUnit, false,
         "Convert Success\ndamaged data skipped from the start of the file to 12:00:01.0", 20, 10},
        {"first key picture lost", 10, Damage::KeyPicture, false,
         "Convert Success\ndamaged data skipped from the start of the file to 12:00:01.0", 20, 10},
        {"table lies", 10, Damage::TableLies, false,
         "Convert Success\ntime table rebuilt, the damaged one kept as CH01_20240131_120000.ttx.bad", 20, 0},
        {"table lies in a read-only folder", 10, Damage::TableLies, true,
         "Convert Failed\nThe folder cannot be written.\n%avi", 0},
    };
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    spec.base.video.fps = 10;
    spec.base.durationMs = 2000;
    for (const recgen::VideoCodec codec : {recgen::VideoCodec::H264, recgen::VideoCodec::HEVC}) {
        spec.base.video.gop = 10;
        spec.base.video.codec = codec;
        const QString codecName = codec == recgen::VideoCodec::HEVC ? QStringLiteral("hevc") : QStringLiteral("h264");
        SCOPED_TRACE(codecName.toStdString());
        // The pictures of the undamaged recording's own AVI.
        std::vector<QByteArray> clean;
        {
            const QString cleanDir = m_dir.path() + QStringLiteral("/clean_") + codecName;
            recgen::Manifest manifest;
            QString error;
            ASSERT_TRUE(recgen::writeFolder(cleanDir, spec, manifest, &error)) << error.toStdString();
            OCDlgAviConvertor dialog;
            ASSERT_TRUE(convertAll(dialog, cleanDir)) << statuses(dialog).join(", ").toStdString();
            ASSERT_EQ(statuses(dialog), QStringList{QStringLiteral("Convert Success")});
            clean = aviPictures(conversionOutputPath(manifest.files[0].path), 96, 64);
            ASSERT_EQ(clean.size(), 20u);
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QString dir =
                m_dir.path() + QStringLiteral("/case") + QString::number(&c - cases) + QLatin1Char('_') + codecName;
            spec.base.video.gop = c.gop;
            recgen::Manifest manifest;
            QString error;
            ASSERT_TRUE(recgen::writeFolder(dir, spec, manifest, &error)) << error.toStdString();
            ASSERT_EQ(manifest.files.size(), 1);
            const recgen::FileInfo &file = manifest.files[0];
            const auto units = manifest.videoUnitsOf(file);
            ASSERT_EQ(int(units.size()), 20);
            QByteArray lying;
            if (c.damage == Damage::TableLies) {
                // The table of a recording of the same time with other key frames.
                recgen::FolderSpec other = spec;
                other.base.video.gop = 5;
                recgen::Manifest otherManifest;
                ASSERT_TRUE(recgen::writeFolder(dir + QStringLiteral("_other"), other, otherManifest, &error))
                    << error.toStdString();
                QFile table(otherManifest.files[0].ttxPath);
                ASSERT_TRUE(table.open(QIODevice::ReadOnly));
                lying = table.readAll();
                QFile ttx(file.ttxPath);
                ASSERT_TRUE(ttx.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(ttx.write(lying), lying.size());
                ttx.close();
                ASSERT_FALSE(recformat::timeTableProblem(file.ttxPath).isEmpty());
            } else {
                const recgen::UnitInfo &key = *units[0];
                ASSERT_TRUE(key.key);
                ASSERT_EQ(std::count_if(units.begin(), units.end(), [](const recgen::UnitInfo *u) { return u->key; }),
                          20 / c.gop);
                recgen::CorruptSpec damage;
                damage.kind = recgen::Corruption::Garbage;
                damage.value = c.damage == Damage::KeyUnit ? key.length : key.payload.size();
                damage.at = key.offset + key.length - damage.value;
                QFile ssf(file.path);
                ASSERT_TRUE(ssf.open(QIODevice::ReadOnly));
                QByteArray bytes = ssf.readAll();
                ssf.close();
                ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
                ASSERT_TRUE(ssf.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(ssf.write(bytes), bytes.size());
            }
            const QMap<QString, QByteArray> before = folderHashes(dir);
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (c.readOnly) {
                readOnly = std::make_unique<ReadOnlyFolder>(dir);
                if (!readOnly->holds())
                    GTEST_SKIP() << "cannot give up the right to write into any folder here";
            }
            const QString avi = conversionOutputPath(file.path);
            QString row;
            {
                OCDlgAviConvertor dialog;
                dialog.show();
                ASSERT_TRUE(convertAll(dialog, dir)) << statuses(dialog).join(", ").toStdString();
                auto *list = child<QTreeWidget>(&dialog, "twSelectedList");
                ASSERT_EQ(list->topLevelItemCount(), 1);
                const QTreeWidgetItem *item = list->topLevelItem(0);
                // The whole text, as its tip holds it (the row wraps it to its column).
                row = item->toolTip(1).isEmpty() ? item->text(1) : item->toolTip(1);
                // A table found lying while it is read is made again off the reader's thread.
                ASSERT_TRUE(TableMender::instance().waitIdle(120000));
                readOnly.reset();
                dialogtest::saveScreenshot(&dialog, QStringLiteral("converter_keys_and_tables_%1_%2").arg(&c - cases).arg(codecName));
            }
            const QString want = QString::fromUtf8(c.row)
                                     .replace(QStringLiteral("%ssf"), QDir::toNativeSeparators(file.path))
                                     .replace(QStringLiteral("%avi"), QDir::toNativeSeparators(avi));
            EXPECT_EQ(row.toStdString(), want.toStdString());

            // Nothing written but the AVI and a table made again; nothing else changed.
            QMap<QString, QByteArray> after = folderHashes(dir);
            const QString aviName = QFileInfo(avi).fileName();
            EXPECT_EQ(after.contains(aviName), c.frames > 0);
            if (c.frames > 0) {
                EXPECT_EQ(probe(avi).frames, c.frames);
                // Every whole picture at its time.
                const std::vector<QByteArray> got = aviPictures(avi, 96, 64);
                ASSERT_EQ(got.size(), size_t(c.frames));
                for (int k = c.wholeFrom; k < c.frames; ++k) {
                    SCOPED_TRACE(k);
                    EXPECT_GT(psnr(got[size_t(k)], clean[size_t(k)]), 30.0);
                }
            }
            after.remove(aviName);
            if (c.damage == Damage::TableLies && !c.readOnly) {
                const QString ttx = QFileInfo(file.ttxPath).fileName();
                QFile bad(file.ttxPath + QStringLiteral(".bad"));
                ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
                EXPECT_EQ(bad.readAll(), lying);
                EXPECT_TRUE(recformat::timeTableProblem(file.ttxPath).isEmpty());
                after.remove(ttx + QStringLiteral(".bad"));
                after.remove(ttx);
                after.insert(ttx, before.value(ttx));
            }
            EXPECT_EQ(after, before);
        }
    }
}

} // namespace

} // namespace converter_test
