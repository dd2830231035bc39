// Every picture of an AVI carries its stamp (camera, date and time), the
// first one too: a tile's export and a conversion, frame 0 read back by
// ffmpeg against the recording's own decode of the same picture.

#include "ExportOverlay.h"
#include "ExportTestStreams.h"
#include "FileSiteTestSupport.h"
#include "IExport.h"
#include "MediaSourceCodes.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace export_stamp_gui_test {

using namespace sitetest;
using sitetest::SitePtr;

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Recording {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
    std::vector<QByteArray> pictures; // ffmpeg's decode of every unit
};

std::shared_ptr<Recording> record()
{
    auto r = std::make_shared<Recording>();
    recgen::FolderSpec spec;
    spec.base.video.codec = recgen::VideoCodec::H264;
    spec.base.video.width = kWidth;
    spec.base.video.height = kHeight;
    spec.base.video.fps = 25;
    spec.base.video.gop = 25;
    spec.base.durationMs = 3000;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    r->path = r->dir.path() + "/rec";
    QString error;
    if (!recgen::writeFolder(r->path, spec, r->manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    const QString es = r->dir.filePath("source.h264");
    QFile f(es);
    if (!f.open(QIODevice::WriteOnly) || f.write(r->manifest.files[0].elementary) < 0)
        return nullptr;
    f.close();
    r->pictures = exporttest::decodeToRgba(es, kWidth, kHeight);
    return r;
}

// The stamp's rectangle in a picture of the recording's size.
QRect stampBounds()
{
    const std::string text = exportOverlayText(exportStampName("CAM 01 [CH:1]", ""), 20240131, 120000);
    return exportStampLayout(QString::fromStdString(text), kWidth, kHeight).bounds & QRect(0, 0, kWidth, kHeight);
}

// Mean squared difference of two RGBA pictures over a rectangle.
double difference(const QByteArray &a, const QByteArray &b, const QRect &area)
{
    if (a.size() != b.size() || a.size() != kWidth * kHeight * 4 || area.isEmpty())
        return INFINITY;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int i = (y * kWidth + x) * 4 + c;
                const double d = double(quint8(a[i])) - double(quint8(b[i]));
                sum += d * d;
            }
    return sum / (area.width() * area.height() * 3);
}

// The recording's picture frame shows outside the stamp: the nearest.
int unitShown(const Recording &r, const QByteArray &frame, const QRect &stamp)
{
    const QRect below(0, stamp.bottom() + 1, kWidth, kHeight - stamp.bottom() - 1);
    int best = -1;
    double bestDistance = INFINITY;
    for (size_t k = 0; k < r.pictures.size(); ++k) {
        const double d = difference(frame, r.pictures[k], below);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(k);
        }
    }
    return best;
}

// Frame 0 and frame 1 of the file each differ from the recording's own
// picture inside the stamp's rectangle, and hardly at all elsewhere.
void expectStampedFromTheFirstFrame(const Recording &r, const QString &path)
{
    const std::vector<QByteArray> frames = exporttest::decodeToRgba(path, kWidth, kHeight);
    ASSERT_GE(frames.size(), 2u) << path.toStdString();
    const QRect stamp = stampBounds();
    ASSERT_FALSE(stamp.isEmpty());
    const QRect below(0, stamp.bottom() + 1, kWidth, kHeight - stamp.bottom() - 1);
    for (size_t f : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(f);
        const int unit = unitShown(r, frames[f], stamp);
        ASSERT_GE(unit, 0);
        const QByteArray &plain = r.pictures[size_t(unit)];
        // The same picture: re-encoded, it stays close outside the stamp.
        EXPECT_LT(difference(frames[f], plain, below), 60.0);
        EXPECT_GT(difference(frames[f], plain, stamp), 300.0) << "no stamp on frame " << f;
    }
}

bool havePeers()
{
    return testsupport::haveProgram(QStringLiteral("ffmpeg")) && testsupport::haveProgram(QStringLiteral("ffprobe"));
}

} // namespace

TEST(ExportStamp, AConversionsFirstFrameIsStamped)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const auto r = record();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pictures.size(), 75u);
    QTemporaryDir out;
    const QString path = out.filePath("converted.avi");
    Recorder rec;
    SitePtr site = openConversionSite(r->path, rec);
    ASSERT_TRUE(site);
    site->startExport(path, 0, IExport::TYPE_AVI, 1, 0);
    ASSERT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.hasStatus(SOURCE_STATUS_FILE_FINISHED); }));
    ASSERT_TRUE(waitFor([&] { return site->isConversionDone(0); }));
    EXPECT_TRUE(site->stopExport(0));
    expectStampedFromTheFirstFrame(*r, path);
}

TEST(ExportStamp, ATilesFirstFrameIsStamped)
{
    if (!havePeers())
        GTEST_SKIP() << "ffmpeg is missing";
    const auto r = record();
    ASSERT_TRUE(r);
    QTemporaryDir out;
    const QString path = out.filePath("tile.avi");
    Recorder rec;
    SitePtr site = openSite(r->path, 1, rec, kDate, 120000);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return rec.count(0) >= 6; }));
    const int exporting = rec.mark();
    site->startExport(path, 0, IExport::TYPE_AVI, 0, -1);
    ASSERT_TRUE(site->isExporting(0));
    ASSERT_TRUE(waitFor([&] { return rec.count(0, exporting) >= 6; }));
    site->pause();
    settle(rec);
    EXPECT_TRUE(site->stopExport(0));
    expectStampedFromTheFirstFrame(*r, path);
}

} // namespace export_stamp_gui_test
