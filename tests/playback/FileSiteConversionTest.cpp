// A conversion site (convert mode 1) over a real recording: it reports its
// conversion done only once its own file has been read to the end and every
// picture of it has gone through the worker.

#include "FileSiteTestSupport.h"
#include "ObservedMediaSource.h"

#include "MediaSourceCodes.h"

#include <QFile>

namespace file_site_conversion_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

// A file source whose opening waits until the test lets it: the state of a
// site whose source is still scanning its folder.
class DeferredOpenSource : public ObservedMediaSource
{
public:
    using ObservedMediaSource::ObservedMediaSource;

    bool open(const MEDIASOURCEINFO *info) override
    {
        given = info;
        return true;
    }
    bool start() override { return true; }
    void release()
    {
        ObservedMediaSource::open(given);
        ObservedMediaSource::start();
    }

private:
    const MEDIASOURCEINFO *given = nullptr;
};

struct ConversionCase {
    const char *name;
    // The batch converter opens at the file's first time; the probe at none.
    bool atFileStart;
};

std::ostream &operator<<(std::ostream &os, const ConversionCase &c)
{
    return os << c.name;
}

class ConversionSite : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(ConversionSite, IsDoneOnlyAfterEveryPictureOfItsFile)
{
    const Folder &recording = folder(kH264One);
    ASSERT_EQ(recording.manifest.files.size(), 1);
    const recgen::FileInfo &file = recording.manifest.files.first();
    size_t units = 0;
    for (const recgen::UnitInfo &u : recording.manifest.units)
        units += u.video && u.channel == 0 ? 1 : 0;
    ASSERT_GT(units, 0u);

    Recorder rec;
    const bool atStart = GetParam().atFileStart;
    DeferredOpenSource *source = nullptr;
    const auto deferred = withMediaSource([&source] {
        auto made = std::make_unique<DeferredOpenSource>(makeMediaSource(MEDIA_SOURCE_SSF_FILE, SOURCE_KIND_FILE));
        source = made.get();
        return MediaSourcePtr(made.release());
    });
    SitePtr site = openSite(file.path, 1, rec, atStart ? file.startDate : 0, atStart ? file.startTime : 0, deferred,
                            [](SITEINFO &info) { info.convertMode = 1; });
    ASSERT_TRUE(site);
    ASSERT_NE(source, nullptr);
    // No export: the worker hands its pictures to the callback only.
    EXPECT_TRUE(site->stopExport(0));
    // Nothing has been read while the source has not opened: the worker
    // idles on its empty queue, and no reader has a file.
    EXPECT_FALSE(waitFor([&] { return site->isConversionDone(0); }, 1));
    source->release();
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    EXPECT_EQ(rec.count(0), units) << describe(rec.pictures(0));
    EXPECT_TRUE(rec.hasStatus(SOURCE_STATUS_FILE_FINISHED));
    EXPECT_TRUE(site->isConversionDone(0));
}

// Random bytes over units in the middle of the file: the conversion goes on
// from the next key frame after them to the end of the file.
TEST(ConversionSiteDamage, ConvertsPastDamagedData)
{
    std::shared_ptr<Folder> recording = makeFolder(1, recgen::VideoCodec::H264);
    ASSERT_TRUE(recording);
    const recgen::FileInfo &file = recording->manifest.files.first();
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::Garbage;
    damage.index = file.unitOffsets.size() / 2 + 1;
    damage.value = 300;
    QFile f(file.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const qint64 from = file.unitOffsets[damage.index], to = from + damage.value;
    std::vector<Time> want;
    bool resumed = false;
    for (const recgen::UnitInfo &u : recording->manifest.units) {
        resumed = resumed || (u.offset >= to && u.key);
        if (u.video && (u.offset + u.length <= from || resumed))
            want.push_back(at(u.time, u.millisecond));
    }
    ASSERT_TRUE(resumed);

    Recorder rec;
    SitePtr site = openSite(file.path, 1, rec, file.startDate, file.startTime, {},
                            [](SITEINFO &info) { info.convertMode = 1; });
    ASSERT_TRUE(site);
    EXPECT_TRUE(site->stopExport(0));
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    std::vector<Time> got;
    for (const Picture &p : rec.pictures(0))
        got.push_back(p.time);
    EXPECT_EQ(got, want) << describe(rec.pictures(0));
}

INSTANTIATE_TEST_SUITE_P(Openings, ConversionSite,
                         ::testing::Values(ConversionCase{"AtTheFilesStart", true},
                                           ConversionCase{"WithoutAStartTime", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace file_site_conversion_test
