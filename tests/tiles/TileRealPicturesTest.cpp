// Real pictures: a generated two-channel recording played by the file site
// into four painter tiles, the way the display frame hands them over (a
// copy on the decode thread, queued to the GUI thread, then pushVideo and
// the bar texts). What the tiles paint is compared with ffmpeg's decode of
// the same units, scaled to the tile.

#include "Configuration.h"
#include "MediaSourceCodes.h"
#include "FileSiteTestSupport.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "PictureCompare.h"
#include "TestSupport.h"
#include "TileTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace tile_real_pictures_test {

using namespace tiletest;

namespace {

constexpr int kTileWidth = 400, kTileHeight = 300;    // the pictures are 320 x 240
constexpr int kPictureWidth = 320, kPictureHeight = 240;

// Stands in for the frame's picture path.
class PictureRelay : public QObject
{
    Q_OBJECT
public:
    struct Copy {
        PUSHVIDEO record;
        QByteArray pixels;
    };
    struct Last {
        int date = 0, time = 0, millisecond = 0, count = 0;
    };

    QList<NDWidget *> tiles;
    std::map<int, Last> last;  // by channel; GUI thread

    // Decode thread: copy now, the record is valid only during the call. The
    // copy waits under a standard lock, which the race checker sees, for the
    // queued call that takes it on the GUI thread; posted by name, so that Qt
    // alone makes and reads its event.
    void receive(PUSHVIDEO *video)
    {
        auto copy = std::make_shared<Copy>();
        copy->record = *video;
        copy->pixels = QByteArray(reinterpret_cast<const char *>(video->pixels), video->byteSize);
        copy->record.pixels = nullptr;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            queue.push_back(std::move(copy));
        }
        QMetaObject::invokeMethod(this, "deliverOldest", Qt::QueuedConnection);
    }

private:
    std::mutex queueLock;
    std::deque<std::shared_ptr<Copy>> queue;

    Q_INVOKABLE void deliverOldest()
    {
        std::shared_ptr<Copy> copy;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (queue.empty())
                return;
            copy = std::move(queue.front());
            queue.pop_front();
        }
        deliver(*copy);
    }

    void deliver(Copy &copy)
    {
        PUSHVIDEO &v = copy.record;
        v.pixels = reinterpret_cast<quint8 *>(copy.pixels.data());
        for (NDWidget *tile : qAsConst(tiles)) {
            if (tile->getSite(0) != v.site || tile->getChannel(0) != v.channel)
                continue;
            tile->pushVideo(&v);
            tile->setTopText(OCScreenMenu::ChannelTitle, QString::fromStdString(v.cameraName));
            tile->setBottomText(OCScreenBottomMenu::DateTime, g_configuration.dateTimeText(v.date, v.time));
            tile->tick();
        }
        Last &l = last[v.channel];
        l.date = v.date;
        l.time = v.time;
        l.millisecond = v.millisecond;
        ++l.count;
    }
};

class TileRealPictures : public TileTest
{
};

} // namespace

TEST_F(TileRealPictures, TwoChannelsPlayIntoTilesAsFfmpegDecodesThem)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    overlaytest::showBarTextsAndBands();
    g_configuration.showTextDatetime = true;

    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 2;
    spec.base.video.width = kPictureWidth;
    spec.base.video.height = kPictureHeight;
    spec.base.video.fps = 20;
    spec.base.video.gop = 10;
    spec.base.durationMs = 1500;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();

    // A 2 x 2 window: channels 0 and 1 on top, 1 and 0 below.
    frame->resize(2 * kTileWidth, 2 * kTileHeight);
    PictureRelay relay;
    sitetest::Recorder recorder;
    sitetest::SitePtr site = sitetest::openSite(folder, 3, recorder, 0, 0, {}, [&relay](SITEINFO &info) {
        info.videoCallback = [&relay](PUSHVIDEO *video, bool isCapture) {
            if (!isCapture)
                relay.receive(video);
        };
    });
    ASSERT_TRUE(site);
    const int channelOf[4] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        NDWidget *tile = makeTile(QRect((i % 2) * kTileWidth, (i / 2) * kTileHeight, kTileWidth, kTileHeight), true);
        tile->setSite(site.get(), channelOf[i], 0);
        relay.tiles << tile;
    }
    relay.tiles[0]->setSelected(true);

    std::map<int, int> unitsOf;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video)
            ++unitsOf[u.channel];
    // Until every unit came, or nothing came for two seconds (a loaded
    // machine may drop late pictures).
    QElapsedTimer waited, quiet;
    waited.start();
    quiet.start();
    int seen = 0;
    while (waited.elapsed() < 30000 && quiet.elapsed() < 2000
           && (relay.last[0].count < unitsOf[0] || relay.last[1].count < unitsOf[1])) {
        QEventLoop pause;  // waits in the event loop rather than spinning
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
        const int now = relay.last[0].count + relay.last[1].count;
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
    }
    site.reset();
    QCoreApplication::processEvents();
    ASSERT_GE(relay.last[0].count, unitsOf[0] / 2) << "too few pictures of channel 0";
    ASSERT_GE(relay.last[1].count, unitsOf[1] / 2) << "too few pictures of channel 1";

    const QString shotPath = overlaytest::saveScreenshot(frame.get(), QStringLiteral("tiles_real_2x2.png"));
    const QImage window = frame->grab().toImage();
    ASSERT_FALSE(window.isNull()) << qPrintable(shotPath);

    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const PictureRelay::Last last = relay.last[ch];
        // The unit the tiles show last, and its place among the channel's pictures.
        int index = -1, k = 0;
        for (const recgen::UnitInfo &u : manifest.units) {
            if (!u.video || u.channel != ch)
                continue;
            if (u.date == last.date && u.time == last.time && u.millisecond == last.millisecond)
                index = k;
            ++k;
        }
        ASSERT_GE(index, 0) << "no unit at " << last.time << "." << last.millisecond;

        const recgen::FileInfo *file = nullptr;
        for (const recgen::FileInfo &f : manifest.files)
            if (f.channel == ch)
                file = &f;
        ASSERT_NE(file, nullptr);
        picturecheck::ReferenceFrames frames;
        QString decodeError;
        ASSERT_TRUE(picturecheck::decodeScaled(file->elementary, dir.path(), QStringLiteral("ch%1").arg(ch),
                                               QSize(kTileWidth, kTileHeight), frames, &decodeError))
            << decodeError.toStdString();
        ASSERT_GE(frames.count(), index + 1);
        ASSERT_GE(index, 1);
        auto reference = [&](int i) { return frames.frame(i); };

        for (int t = 0; t < 4; ++t) {
            if (channelOf[t] != ch)
                continue;
            SCOPED_TRACE(t);
            NDWidget *tile = relay.tiles[t];
            EXPECT_EQ(tile->pictureRect(0), QRect(0, 0, kTileWidth, kTileHeight));
            EXPECT_EQ(tile->picture(0).size(), QSize(kPictureWidth, kPictureHeight));
            // The picture between the bars, inside the border.
            const int top = tile->topBar()->barHeight() + 6;
            const int bottom = kTileHeight - tile->bottomBar()->barHeight() - 6;
            const QRect region(8, top, kTileWidth - 16, bottom - top);
            const QImage shot = window.copy(tile->geometry());
            const auto psnr = [&](int i) { return picturecheck::psnr(shot, reference(i), kTileWidth, region); };
            const double same = psnr(index);
            const double before = psnr(index - 1);
            const double after = index + 1 < frames.count() ? psnr(index + 1) : 0;
            EXPECT_GT(same, 30.0) << "unit " << index;
            EXPECT_GT(same, before + 6.0);
            EXPECT_GT(same, after + 6.0);
            std::printf("tile %d unit %d: PSNR %.1f dB (neighbours %.1f, %.1f)\n", t, index, same, before, after);

            // The bars carry the camera name and the picture's time.
            const QString camera = QStringLiteral("Cam%1").arg(ch + 1);
            EXPECT_EQ(tile->getTopText(OCScreenMenu::ChannelTitle), camera);
            EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::DateTime),
                      g_configuration.dateTimeText(last.date, last.time));
            EXPECT_TRUE(tile->isTopItemVisible(OCScreenMenu::ChannelTitle));
            EXPECT_TRUE(tile->isBottomItemVisible(OCScreenBottomMenu::DateTime));
            EXPECT_GE(tile->topBar()->channelTitleRect().width(),
                      QFontMetrics(tile->topBar()->textFont()).horizontalAdvance(camera));
            EXPECT_GT(tile->bottomBar()->itemRect(OCScreenBottomMenu::DateTime).width(), 50);
        }
    }
}

// Zeros from the middle of a key frame to the end of the file: the frame's
// length and head are whole, its picture is not. The tile rests on the last
// whole picture before it, not on one decoded half from older pictures.
TEST_F(TileRealPictures, TheTileRestsOnAWholePictureOverDamagedData)
{
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 1;
    spec.base.video.width = kPictureWidth;
    spec.base.video.height = kPictureHeight;
    spec.base.video.fps = 20;
    spec.base.video.gop = 10;
    spec.base.durationMs = 1500;
    recgen::Manifest manifest;
    QString error;
    const QString folder = dir.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    const recgen::FileInfo &file = manifest.files[0];
    std::vector<const recgen::UnitInfo *> units;
    for (const recgen::UnitInfo &u : manifest.units)
        if (u.video)
            units.push_back(&u);
    ASSERT_EQ(units.size(), 30u);
    const recgen::UnitInfo &cut = *units[20];
    ASSERT_TRUE(cut.key);
    QFile f(file.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    recgen::CorruptSpec damage;
    damage.kind = recgen::Corruption::ZeroRun;
    damage.at = cut.offset + cut.length / 2;
    damage.value = bytes.size() - damage.at;
    ASSERT_TRUE(recgen::corrupt(bytes, file, damage));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();

    frame->resize(kTileWidth, kTileHeight);
    PictureRelay relay;
    sitetest::Recorder recorder;
    sitetest::SitePtr site = sitetest::openSite(folder, 1, recorder, 0, 0, {}, [&relay](SITEINFO &info) {
        info.videoCallback = [&relay](PUSHVIDEO *video, bool isCapture) {
            if (!isCapture)
                relay.receive(video);
        };
    });
    ASSERT_TRUE(site);
    NDWidget *tile = makeTile(QRect(0, 0, kTileWidth, kTileHeight), true);
    tile->setSite(site.get(), 0, 0);
    relay.tiles << tile;

    // Until the file is over and no picture came for a second.
    QElapsedTimer waited, quiet;
    waited.start();
    quiet.start();
    int seen = 0;
    while (waited.elapsed() < 30000 && (quiet.elapsed() < 1000 || !recorder.hasStatus(SOURCE_STATUS_FILE_FINISHED))) {
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
        if (relay.last[0].count != seen) {
            seen = relay.last[0].count;
            quiet.restart();
        }
    }
    site.reset();
    QCoreApplication::processEvents();
    ASSERT_GT(relay.last[0].count, 0);

    const QString shotPath = overlaytest::saveScreenshot(frame.get(), QStringLiteral("tiles_over_damage.png"));
    const QImage window = frame->grab().toImage();
    ASSERT_FALSE(window.isNull()) << qPrintable(shotPath);
    picturecheck::ReferenceFrames frames;
    QString decodeError;
    ASSERT_TRUE(picturecheck::decodeScaled(file.elementary, dir.path(), QStringLiteral("clean"),
                                           QSize(kTileWidth, kTileHeight), frames, &decodeError))
        << decodeError.toStdString();
    ASSERT_EQ(frames.count(), 30);
    const int top = tile->topBar()->barHeight() + 6;
    const int bottom = kTileHeight - tile->bottomBar()->barHeight() - 6;
    const QRect region(8, top, kTileWidth - 16, bottom - top);
    const QImage shot = window.copy(tile->geometry());
    const auto psnr = [&](int i) { return picturecheck::psnr(shot, frames.frame(i), kTileWidth, region); };
    const double whole = psnr(19), cutOne = psnr(20), before = psnr(18);
    std::printf("over the damage: PSNR %.1f dB to unit 19 (18: %.1f, 20: %.1f)\n", whole, before, cutOne);
    EXPECT_GT(whole, 30.0);
    EXPECT_GT(whole, before + 6.0);
    EXPECT_GT(whole, cutOne + 6.0);
    EXPECT_EQ(relay.last[0].time, units[19]->time);
    EXPECT_EQ(relay.last[0].millisecond, units[19]->millisecond);
}

} // namespace tile_real_pictures_test

#include "TileRealPicturesTest.moc"
