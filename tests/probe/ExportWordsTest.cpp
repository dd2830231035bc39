// probe export tells what its file holds as the batch converter does: its
// AVI pictures carry the camera, date and time stamp, and damage that took
// sound alone is named as sound, damage that took pictures as data.

#include "ProbeFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <vector>

#include "WaitFor.h"

namespace export_words_test {

using namespace probetest;

namespace {

// Every decoded picture of `input` as RGBA at width x height.
std::vector<QByteArray> decodedRgba(const QStringList &input, int width, int height)
{
    const auto r = testsupport::runProcess("ffmpeg", QStringList{"-v", "error", "-nostdin"} + input
                                                         + QStringList{"-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<QByteArray> out;
    const int size = width * height * 4;
    for (int at = 0; at + size <= r.standardOutput.size(); at += size)
        out.push_back(r.standardOutput.mid(at, size));
    return out;
}

// Stamp-yellow pixels (the stamp's text colour) in the upper half.
int yellowAbove(const QByteArray &rgba, int width, int height)
{
    int count = 0;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x) {
            const auto *p = reinterpret_cast<const uchar *>(rgba.constData()) + (y * width + x) * 4;
            if (p[0] > 170 && p[1] > 170 && p[2] < 100)
                ++count;
        }
    return count;
}

} // namespace

// Seen failing: the probe's AVI pictures were the decoder's alone.
TEST(ProbeExportStamp, AviPicturesCarryTheCameraDateAndTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int w = 320, h = 240;
    recgen::FolderSpec spec;
    spec.base = smallSpec(0, 3000, w, h, 25);
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
    const recgen::FileInfo &file = manifest.files[0];
    const QString out = dir.filePath("out.avi");
    const ProbeRun run = runProbeAsIs({"export", file.path, "--channel", "0", "--avi", out});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();

    const QString es = dir.filePath("clean.h264");
    ASSERT_TRUE(writeFile(es, file.elementary));
    const auto plain = decodedRgba({"-f", "h264", "-i", es}, w, h);
    const auto stamped = decodedRgba({"-i", out}, w, h);
    ASSERT_EQ(plain.size(), size_t(file.videoUnits));
    ASSERT_EQ(stamped.size(), plain.size());
    for (size_t k : {size_t(0), size_t(1), plain.size() / 2, plain.size() - 1}) {
        SCOPED_TRACE(k);
        EXPECT_GT(yellowAbove(stamped[k], w, h), yellowAbove(plain[k], w, h) + 100) << "no stamp";
    }
}

// Noise over sound units alone leaves every picture, and the stretch is
// named as sound; noise over pictures is named as data. Seen failing:
// "damaged data skipped from 12:00:02.0 to 12:00:02.1" with every picture there.
TEST(ProbeExportDamageWords, SoundAloneIsNamedAsSoundAndPicturesAsData)
{
    struct Case {
        const char *name;
        bool sound;
        const char *words;
    };
    const Case cases[] = {
        {"three sound units", true, "^damaged sound skipped from 12:00:0\\d\\.\\d to 12:00:0\\d\\.\\d$"},
        {"pictures", false, "^damaged data skipped from 12:00:0\\d\\.\\d to 12:00:0\\d\\.\\d$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        spec.base = smallSpec(0, 4000, 96, 64, 25);
        spec.base.audio.codec = recgen::AudioCodec::ALaw;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
        const recgen::FileInfo &file = manifest.files[0];
        recgen::CorruptSpec damage;
        if (c.sound) {
            damage.kind = recgen::Corruption::AudioGarbage;
            damage.index = 50;
            damage.value = 3;
        } else {
            damage.kind = recgen::Corruption::Garbage;
            damage.at = file.size * 40 / 100;
            damage.value = 1500;
        }
        QByteArray bytes = readAll(file.path);
        ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
        ASSERT_TRUE(writeFile(file.path, bytes));

        const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", dir.filePath("out.avi")});
        ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
        const QJsonObject summary = run.single("summary");
        const QJsonArray damaged = summary.value("damaged").toArray();
        ASSERT_EQ(damaged.size(), 1) << run.standardOutput.constData();
        const QJsonObject stretch = damaged.first().toObject();
        const QString text = stretch.value("text").toString();
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.words)).match(text).hasMatch()) << text.toStdString();
        EXPECT_EQ(stretch.value("sound_only").toBool(), c.sound);
        if (c.sound)
            EXPECT_EQ(summary.value("pictures").toInt(), file.videoUnits);
        else
            EXPECT_LT(summary.value("pictures").toInt(), file.videoUnits);
    }
}

// A recording cut short, written over in place or removed while the probe
// exports it: the summary says the export ended early and why, unless the
// export had read all of it by then, when the file holds every picture.
TEST(ProbeExportEnds, ARecordingChangedUnderTheExportIsToldInTheSummary)
{
    struct Case {
        const char *name;
        const char *why;
    };
    const Case cases[] = {
        {"cut", "the recording was cut short"},
        {"written over", "the recording was replaced"},
        {"removed", "the recording was removed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        recgen::FolderSpec spec;
        // Large units: the export reads the file as it goes.
        spec.base = smallSpec(0, 60000, 320, 240, 25);
        spec.base.video.quality = 0;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(dir.filePath("rec"), spec, manifest, &error)) << error.toStdString();
        const recgen::FileInfo &file = manifest.files[0];
        const QString out = dir.filePath("out.avi");
        QProcess probe;
        probe.start(PROBE_PROGRAM, {"export", file.path, "--channel", "0", "--avi", out, "--unstamped"});
        ASSERT_TRUE(probe.waitForStarted());
        // Once it writes pictures.
        const bool writing = testsupport::waitFor(
            [&] {
                return probe.state() == QProcess::NotRunning
                       || QFileInfo(out + QStringLiteral(".part")).size() > 100000;
            },
            std::chrono::seconds(120));
        ASSERT_TRUE(writing);
        if (QLatin1String(c.name) == QLatin1String("cut")) {
            QFile(file.path).resize(file.size / 3);
        } else if (QLatin1String(c.name) == QLatin1String("written over")) {
            QFile f(file.path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(int(file.size), 'x'));
        } else {
            ASSERT_TRUE(QFile::remove(file.path));
        }
        ASSERT_TRUE(probe.waitForFinished(300000));
        QJsonObject summary;
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("type").toString() == QLatin1String("summary"))
                summary = o;
        }
        ASSERT_FALSE(summary.isEmpty()) << probe.readAllStandardError().constData();
        const QJsonValue ended = summary.value("ended_early");
        if (ended.isNull())
            EXPECT_EQ(summary.value("pictures").toInt(), file.videoUnits) << "ended early without saying so";
        else
            EXPECT_EQ(ended.toString().toStdString(), c.why);
    }
}

} // namespace export_words_test
