// A file's damaged tail still has a time: the last picture of the run of
// whole units that reaches the end of the data, past any number of
// damaged units before it. A tail that ends early loses the recording's
// time in every export.

#include "MediaSourceTestSupport.h"
#include "RecGen.h"
#include "RecordFormat.h"
#include "StreamDamage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace lost_tail_time_test {
namespace {

using namespace mstest;

struct TailCase {
    const char *name;
    std::vector<int> noise; // pictures whose whole units (heads too) are noise; the first starts the tail
};

std::ostream &operator<<(std::ostream &os, const TailCase &c)
{
    return os << c.name;
}

class LostTailTime : public ::testing::TestWithParam<TailCase> {};

// One 2 s file at 25 pictures a second with a single key frame: nothing
// after the first damage can be read as whole, so the rest is a lost tail.
TEST_P(LostTailTime, IsTheLastPictureOfTheWholeUnitsThatReachTheEnd)
{
    const TailCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    recgen::FileSpec spec = smallSpec(0, 25, 2000);
    spec.video.gop = 50;
    const QString path = dir.filePath(backupName(0, spec.startTime));
    recgen::Manifest m;
    ASSERT_TRUE(writeBackupFile(path, spec, m, false));
    const std::vector<const recgen::UnitInfo *> video = m.videoUnitsOf(m.files[0]);
    ASSERT_EQ(video.size(), 50u);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    for (int picture : c.noise) {
        recgen::CorruptSpec garbage;
        garbage.kind = recgen::Corruption::Garbage;
        garbage.at = video[size_t(picture)]->offset;
        garbage.value = video[size_t(picture)]->length;
        ASSERT_TRUE(recgen::corrupt(bytes, m.files[0], garbage));
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    VORNE_STRUCTURE::HEADERUNIT header;
    ASSERT_TRUE(recformat::readHeaderUnit(file, header));
    recformat::UnitPace pace;
    for (int k = 0; k < c.noise.front(); ++k)
        pace.note(true, false, video[size_t(k)]->unitTimeMs, video[size_t(k)]->length);
    const qint64 last = recformat::lastPictureFrom(file, video[size_t(c.noise.front())]->offset, file.size(), header,
                                                   pace, 25);
    EXPECT_EQ(last, qint64(video.back()->unitTimeMs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostTailTime,
    ::testing::Values(TailCase{"OneDamagedUnit", {20}},
                      TailCase{"TwoDamagesTwoUnitsApart", {20, 22}},
                      TailCase{"TwoDamagesSixUnitsApart", {20, 26}},
                      TailCase{"TwoDamagesTwentyUnitsApart", {10, 30}},
                      TailCase{"ThreeDamagesFarApart", {8, 20, 33}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lost_tail_time_test
