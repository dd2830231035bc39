// Damage in one stream loses only that stream's data, and damage at the
// end of a recording is named and keeps its time: a table over damage
// places (first, middle, last unit), streams (sound, picture) and sound
// codecs, read with `probe units` and exported with `probe export`, the AVI
// checked with ffprobe and ffmpeg against the undamaged recording's.

#include "ProbeFixture.h"

#include <QDir>
#include <QJsonArray>

#include <vector>

namespace stream_damage_test {

using namespace probetest;

namespace {

enum class Place { First, Middle, Last };
enum class Hit { Sound, Picture };

struct DamageCase {
    const char *name;
    recgen::AudioCodec audio;
    Hit hit;
    Place place;
};

std::ostream &operator<<(std::ostream &os, const DamageCase &c)
{
    return os << c.name;
}

// 4 s at 25 pictures a second, a key frame every second.
constexpr int kPictures = 100;
constexpr int kGop = 25;

struct Avi {
    int frames = -1;
    double duration = -1;
    QStringList md5;   // of each decoded picture
};

Avi probeAvi(const QString &path)
{
    Avi avi;
    const auto r = testsupport::runProcess(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames,duration", "-of", "json", path});
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QJsonObject stream =
        QJsonDocument::fromJson(r.standardOutput).object().value("streams").toArray().first().toObject();
    avi.frames = stream.value("nb_read_frames").toString().toInt();
    avi.duration = stream.value("duration").toString().toDouble();
    const auto d = testsupport::runProcess("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "framemd5", "-"});
    EXPECT_EQ(d.exitCode, 0) << d.standardError.constData();
    for (const QByteArray &line : d.standardOutput.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            avi.md5 << QString::fromLatin1(line.split(',').last().trimmed());
    return avi;
}

// One recording in a folder of its own, damaged as the case says (nothing
// for a null case).
struct Recording {
    QString path;
    recgen::Manifest manifest;
};

bool writeRecording(const QString &folder, recgen::AudioCodec audio, Recording &out)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base = smallSpec(0, kPictures * 40, 96, 64, kGop);
    spec.base.audio.codec = audio;
    QString error;
    if (!recgen::writeFolder(folder, spec, out.manifest, &error) || out.manifest.files.size() != 1) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    out.path = out.manifest.files[0].path;
    return true;
}

// The video units of the file in order.
std::vector<const recgen::UnitInfo *> pictures(const Recording &r)
{
    return r.manifest.videoUnitsOf(r.manifest.files[0]);
}

class StreamDamage : public ::testing::TestWithParam<DamageCase>
{
protected:
    void SetUp() override
    {
        if (!testsupport::haveProgram(QStringLiteral("ffprobe")) || !testsupport::haveProgram(QStringLiteral("ffmpeg")))
            GTEST_SKIP() << "ffprobe or ffmpeg is missing";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
};

// Sound damage: every picture is delivered and the AVI holds the
// undamaged recording's pictures, each at its own time. Picture damage:
// the pictures from the damaged one to the next key frame are lost (they
// refer to it), the AVI keeps the recording's time to its end with the
// last whole picture standing for them, and the stretch is named.
TEST_P(StreamDamage, LosesOnlyItsStreamsDataAndKeepsTheRecordingsTime)
{
    const DamageCase c = GetParam();
    Recording clean, damaged;
    ASSERT_TRUE(writeRecording(dir.filePath("clean"), c.audio, clean));
    ASSERT_TRUE(writeRecording(dir.filePath("damaged"), c.audio, damaged));
    const recgen::FileInfo &file = damaged.manifest.files[0];
    const auto units = pictures(damaged);
    ASSERT_EQ(int(units.size()), kPictures);

    // Noise over whole units: one sound unit at either end, three in the
    // middle (each between two pictures); one picture (a key frame first,
    // a predicted one in the middle, the last picture).
    recgen::CorruptSpec spec;
    int lostFrom = kPictures, lostTo = kPictures;   // pictures [lostFrom, lostTo) lost
    if (c.hit == Hit::Sound) {
        spec.kind = recgen::Corruption::AudioGarbage;
        spec.index = c.place == Place::First ? 0 : c.place == Place::Middle ? 50 : -1;
        spec.value = c.place == Place::Middle ? 3 : 1;
    } else {
        const int picture = c.place == Place::First ? 0 : c.place == Place::Middle ? 60 : kPictures - 1;
        spec.kind = recgen::Corruption::Garbage;
        spec.at = units[size_t(picture)]->offset;
        spec.value = units[size_t(picture)]->length;
        lostFrom = picture;
        lostTo = qMin(kPictures, (picture / kGop + 1) * kGop);
    }
    QByteArray bytes = readAll(file.path);
    QString error;
    ASSERT_TRUE(recgen::corrupt(bytes, file, spec, 1, &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(file.path, bytes));

    const ProbeRun read = runProbe({"units", file.path, "--summary"});
    ASSERT_EQ(read.exitCode, 0) << read.standardError.constData();
    EXPECT_EQ(read.single("summary").value("units").toInt(), kPictures - (lostTo - lostFrom));
    int named = 0;
    for (const QJsonObject &status : read.ofType("status"))
        named += status.value("code").toInt() == 18;
    EXPECT_GE(named, 1) << read.standardOutput.constData();

    const QString cleanAvi = dir.filePath("clean.avi"), damagedAvi = dir.filePath("damaged.avi");
    const ProbeRun cleanRun = runProbe({"export", clean.path, "--channel", "0", "--avi", cleanAvi});
    ASSERT_EQ(cleanRun.exitCode, 0) << cleanRun.standardError.constData();
    const ProbeRun run = runProbe({"export", file.path, "--channel", "0", "--avi", damagedAvi});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QJsonArray stretches = run.single("summary").value("damaged").toArray();
    ASSERT_FALSE(stretches.isEmpty()) << run.standardOutput.constData();
    if (c.place == Place::Last && c.hit == Hit::Picture) {
        EXPECT_EQ(stretches.last().toObject().value("text").toString().right(22), "to the end of the file")
            << run.standardOutput.constData();
    }

    const Avi want = probeAvi(cleanAvi), got = probeAvi(damagedAvi);
    ASSERT_EQ(want.frames, kPictures);
    EXPECT_EQ(got.frames, kPictures);
    EXPECT_NEAR(got.duration, want.duration, 0.001);
    ASSERT_EQ(want.md5.size(), kPictures);
    ASSERT_EQ(got.md5.size(), kPictures);
    // Every picture outside the lost ones is the undamaged one of its time;
    // none of the lost ones is (the last whole picture stands for them).
    std::vector<int> wrong;
    for (int k = 0; k < kPictures; ++k)
        if ((got.md5[k] == want.md5[k]) != (k < lostFrom || k >= lostTo))
            wrong.push_back(k);
    EXPECT_EQ(wrong, std::vector<int>()) << "pictures lost: " << lostFrom << " to " << lostTo;
}

INSTANTIATE_TEST_SUITE_P(
    Places, StreamDamage,
    ::testing::Values(DamageCase{"G711SoundFirst", recgen::AudioCodec::ALaw, Hit::Sound, Place::First},
                      DamageCase{"G711SoundMiddle", recgen::AudioCodec::ALaw, Hit::Sound, Place::Middle},
                      DamageCase{"G711SoundLast", recgen::AudioCodec::ALaw, Hit::Sound, Place::Last},
                      DamageCase{"AdpcmSoundFirst", recgen::AudioCodec::Dvi4, Hit::Sound, Place::First},
                      DamageCase{"AdpcmSoundMiddle", recgen::AudioCodec::Dvi4, Hit::Sound, Place::Middle},
                      DamageCase{"AdpcmSoundLast", recgen::AudioCodec::Dvi4, Hit::Sound, Place::Last},
                      DamageCase{"G711PictureFirst", recgen::AudioCodec::ALaw, Hit::Picture, Place::First},
                      DamageCase{"G711PictureMiddle", recgen::AudioCodec::ALaw, Hit::Picture, Place::Middle},
                      DamageCase{"G711PictureLast", recgen::AudioCodec::ALaw, Hit::Picture, Place::Last},
                      DamageCase{"AdpcmPictureLast", recgen::AudioCodec::Dvi4, Hit::Picture, Place::Last},
                      DamageCase{"SilentPictureMiddle", recgen::AudioCodec::None, Hit::Picture, Place::Middle},
                      DamageCase{"SilentPictureLast", recgen::AudioCodec::None, Hit::Picture, Place::Last}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace stream_damage_test
