// The way pictures and sound reach the page: pictures are throttled per tile
// and dropped while a zoom settles, suspended tiles paint nothing, and the
// page's sound finds a device that plays its format and writes every byte.

#include "Configuration.h"
#include "FakeSite.h"
#include "NDWidget.h"
#include "OPGLSurface.h"
#include "OPGLWidget.h"
#include "OCDisplayFrame.h"
#include "OCDisplayFrameShared.h"
#include "PageSound.h"
#include "SiteRecords.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace frame_pictures_sound_test {

namespace {

struct OnePage {
    std::unique_ptr<OCDisplayFrame> page;
    std::vector<FakeSite *> sites;

    explicit OnePage(int tiles = 1)
    {
        page.reset(new OCDisplayFrame);
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->resize(800, 600);
        page->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        page->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), tiles, QString(),
                              QString());
        // Past the first few, the tiles come a few per turn of the event loop.
        EXPECT_TRUE(testsupport::waitFor([&] { return !page->isOpening(); }));
    }
    // A picture from a decode thread, as the site hands it over.
    void deliver(int channel, bool isCapture, quint8 grey = 90, int time = 120000)
    {
        std::vector<quint8> pixels(32 * 24 * 4, grey);
        for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
            pixels[alpha] = 255;
        deliverRgba(channel, isCapture, pixels, 32, 24, time);
    }
    void deliverRgba(int channel, bool isCapture, std::vector<quint8> &pixels, int width, int height,
                     int time = 120000)
    {
        PUSHVIDEO v;
        v.site = sites.at(0);
        v.channel = channel;
        v.pixels = pixels.data();
        v.width = width;
        v.height = height;
        v.byteSize = int(pixels.size());
        v.sourceWidth = width;
        v.sourceHeight = height;
        v.date = 20240131;
        v.time = time;
        const SITEINFO info = sites.at(0)->info;
        std::thread([&] { info.videoCallback(&v, isCapture); }).join();
    }
};

} // namespace

TEST(FramePictures, EachTileIsHandedAtMostItsEditionsPicturesPerTick)
{
    const int savedEdition = g_configuration.editionCode;
    const struct {
        int edition;
        int perTile;
    } cases[] = {{g_configuration.editionCode, 10}, {820 /* kb_marlo */, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edition);
        g_configuration.editionCode = c.edition;
        OnePage p(2);
        g_configuration.editionCode = savedEdition;
        // No event runs meanwhile: the render tick cannot reset the count.
        for (int i = 0; i < 30; ++i)
            p.deliver(i % 2, false);
        EXPECT_EQ(p.page->pendingFrameCount(), 2 * c.perTile);
    }
}

// Two pictures of a channel handed to the page within one render tick: the
// tile shows the newer one and reports its time (seen failing: it kept the
// first, a picture behind its site and behind its own time text).
TEST(FramePictures, PicturesHandedOnInOneTickShowTheNewest)
{
    OnePage p;
    p.page->show();
    auto *tile = dynamic_cast<NDWidget *>(p.page->widgets().at(0));
    ASSERT_NE(tile, nullptr);
    // The pictures posted so far reach the tile, the tick shows them (an
    // OpenGL tile once painted).
    const auto tick = [&] {
        QCoreApplication::processEvents();
        p.page->rotateOneStep();
        if (auto *gl = qobject_cast<OPGLWidget *>(tile))
            gl->surface()->grabFramebuffer();
    };
    const auto shownTime = [&] {
        int date = 0, time = 0;
        return tile->getFrameDateAndTime(date, time, 0) ? time : -1;
    };
    // The middle of the picture as painted (an OpenGL tile keeps its
    // pictures in textures).
    const auto shownGrey = [&] {
        const QPoint middle = tile->pictureRect(0).center();
        if (auto *gl = qobject_cast<OPGLWidget *>(tile)) {
            const QImage drawn = gl->surface()->grabFramebuffer();
            return drawn.rect().contains(middle) ? qRed(drawn.pixel(middle)) : -1;
        }
        const QImage drawn = tile->grab().toImage();
        return drawn.rect().contains(middle) ? qRed(drawn.pixel(middle)) : -1;
    };
    // Past the blank picture first: a real picture replaces it at once.
    p.deliver(0, false, 40, 120000);
    tick();
    ASSERT_EQ(shownGrey(), 40);
    // Pictures handed on in one tick, each brighter and a second later; 12
    // is past the throttle (10 a tile): the newest is held for the next tick.
    int time = 120001;
    for (int pictures : {2, 3, 12}) {
        SCOPED_TRACE(pictures);
        int grey = 0;
        for (int i = 0; i < pictures; ++i, ++time)
            p.deliver(0, false, quint8(grey = 50 + 10 * i), time);
        tick();
        if (pictures > 10)
            tick();
        EXPECT_EQ(shownGrey(), grey) << "an older picture of the tick is shown";
        EXPECT_EQ(shownTime(), time - 1);
    }
}

// A burst of a channel's pictures queued before the window's thread gets to
// them (an open, a seek, a busy machine): only the newest is stored and
// announced; the first after the blank is still handed on first.
TEST(FramePictures, OfAChannelsQueuedPicturesOnlyTheNewestReachesTheTile)
{
    OnePage p(2);
    p.page->show();
    QList<NDWidget *> tiles;
    for (IDPWidget *tile : p.page->widgets())
        tiles << dynamic_cast<NDWidget *>(tile);
    ASSERT_EQ(tiles.size(), 2);
    ASSERT_TRUE(tiles[0] && tiles[1]);
    // Pictures announced per tile: the time text each one stored sets.
    QMap<IDPWidget *, QStringList> announced;
    QObject::connect(p.page.get(), &OCDisplayFrame::signalPrintBottomText,
                     [&](IDPWidget *tile, int item, const QString &text) {
                         if (item == 4)
                             announced[tile] << text;
                     });
    const auto shownTime = [&](NDWidget *tile) {
        int date = 0, time = 0;
        return tile->getFrameDateAndTime(date, time, 0) ? time : -1;
    };
    // Both tiles still show the blank: the first picture is kept as well.
    for (int i = 0; i < 5; ++i) {
        p.deliver(0, false, quint8(40 + i), 120000 + i);
        p.deliver(1, false, quint8(40 + i), 120000 + i);
    }
    QCoreApplication::processEvents();
    for (NDWidget *tile : tiles) {
        EXPECT_EQ(announced[tile].size(), 2) << announced[tile].join(QStringLiteral(", ")).toStdString();
        p.page->rotateOneStep();
    }
    // Then bursts of 2 and 8 per channel: one stored each.
    int time = 120010;
    for (int burst : {2, 8}) {
        SCOPED_TRACE(burst);
        announced.clear();
        for (int i = 0; i < burst; ++i, ++time) {
            p.deliver(0, false, 60, time);
            p.deliver(1, false, 60, time);
        }
        QCoreApplication::processEvents();
        p.page->rotateOneStep();
        for (NDWidget *tile : tiles) {
            EXPECT_EQ(announced[tile].size(), 1) << announced[tile].join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(shownTime(tile), time - 1);
        }
    }
}

// While the window's thread is busy, a channel's burst waits as two queued
// calls, its first picture and its newest, not one call per picture (64
// channels opening queued a thousand and held the window for a fifth of a
// second). A picture of a new place never takes an old one's call: the new
// place still starts on its own first picture.
TEST(FramePictures, ABurstWaitsAsTwoCallsAChannelAndANewPlaceKeepsItsFirst)
{
    OnePage p(2);
    p.page->show();
    QCoreApplication::processEvents();
    p.page->rotateOneStep();
    struct CallCounter : QObject {
        int calls = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            calls += event->type() == QEvent::MetaCall;
            return false;
        }
    } counter;
    p.page->installEventFilter(&counter);
    QMap<IDPWidget *, QStringList> announced;
    QObject::connect(p.page.get(), &OCDisplayFrame::signalPrintBottomText,
                     [&](IDPWidget *tile, int item, const QString &text) {
                         if (item == 4)
                             announced[tile] << text;
                     });
    IDPWidget *const first = p.page->widgets().at(0);
    const auto shownTime = [&] {
        int date = 0, time = 0;
        return first->getFrameDateAndTime(date, time, 0) ? time : -1;
    };
    for (int i = 0; i < 9; ++i) {
        p.deliver(0, false, 60, 120000 + i);
        p.deliver(1, false, 60, 120000 + i);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 4);
    p.page->rotateOneStep();  // a tile shows its newest picture at the tick
    EXPECT_EQ(shownTime(), 120008);

    // Old place, the seek (the tile goes blank), the new place: of the old
    // place nothing is shown, of the new its first and its newest.
    announced.clear();
    counter.calls = 0;
    for (int i = 0; i < 4; ++i)
        p.deliver(0, false, 60, 120010 + i);
    p.page->selectWidget(first);
    p.page->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(13, 0)));
    for (int i = 0; i < 5; ++i)
        p.deliver(0, false, 70, 130000 + i);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 4);
    const QStringList placed{g_configuration.dateTimeText(20240131, 130000),
                             g_configuration.dateTimeText(20240131, 130004)};
    EXPECT_EQ(announced[first].join(QStringLiteral(", ")).toStdString(), placed.join(QStringLiteral(", ")).toStdString());
    p.page->rotateOneStep();
    EXPECT_EQ(shownTime(), 130004);
    p.page->removeEventFilter(&counter);
}

// A picture's colours on its way from the site's thread: to the tile and
// into a capture.
// Red, green, blue and white quarters: swapped channels or a flip show.
TEST(FramePictures, APictureKeepsItsColoursOnTheTileAndInACapture)
{
    QTemporaryDir captures;
    const QString savedPath = g_configuration.capturepath;
    g_configuration.capturepath = captures.path();
    OnePage p;
    p.page->show();
    auto *tile = dynamic_cast<NDWidget *>(p.page->widgets().at(0));
    ASSERT_NE(tile, nullptr);
    const int w = 64, h = 48;
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 200, 0), QColor(0, 0, 230), QColor(255, 255, 255)};
    std::vector<quint8> pixels(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            quint8 *px = &pixels[size_t((y * w + x) * 4)];
            px[0] = quint8(c.red());
            px[1] = quint8(c.green());
            px[2] = quint8(c.blue());
            px[3] = 255;
        }
    const auto near = [](QRgb a, const QColor &b) {
        return std::abs(qRed(a) - b.red()) <= 24 && std::abs(qGreen(a) - b.green()) <= 24
               && std::abs(qBlue(a) - b.blue()) <= 24;
    };
    p.deliverRgba(0, false, pixels, w, h);
    QCoreApplication::processEvents();
    p.page->rotateOneStep();
    QImage drawn;
    if (auto *gl = qobject_cast<OPGLWidget *>(tile))
        drawn = gl->surface()->grabFramebuffer();
    else
        drawn = tile->grab().toImage();
    const QRect r = tile->pictureRect(0);
    ASSERT_FALSE(r.isEmpty());
    for (int i = 0; i < 4; ++i) {
        const QPoint probe = r.center() + QPoint((i % 2 ? 1 : -1) * r.width() / 4, (i / 2 ? 1 : -1) * r.height() / 4);
        EXPECT_TRUE(near(drawn.pixel(probe), colours[i])) << "tile, quarter " << i;
    }

    QSignalSpy saved(p.page.get(), &OCDisplayFrame::signalMaskingSendPath);
    p.deliverRgba(0, true, pixels, w, h);
    EXPECT_TRUE(testsupport::waitFor([&] { return saved.size() == 1; }, std::chrono::seconds(10)));
    g_configuration.capturepath = savedPath;
    ASSERT_EQ(saved.size(), 1);
    const QImage still(saved[0][0].toString());
    ASSERT_EQ(still.size(), QSize(w, h));
    for (int i = 0; i < 4; ++i) {
        const QPoint probe((i % 2 ? 3 : 1) * w / 4, (i / 2 ? 3 : 1) * h / 4);
        EXPECT_TRUE(near(still.pixel(probe), colours[i])) << "capture, quarter " << i;
    }
}

// The first line a still is stamped with: a recorded file's site has no
// name, and then nothing leads the channel (it read ":ch.1 CAM 01").
TEST(FramePictures, AStillsTitleHasNoStrayColonOrSpace)
{
    const struct {
        const char *site;
        int channel;
        const char *title;
        const char *stamped;
    } cases[] = {
        {"", 0, "CAM 01", "ch.1 CAM 01"},
        {"", 15, "Gate [2]", "ch.16 Gate [2]"},
        {"Shop", 0, "CAM 01", "Shop:ch.1 CAM 01"},
        {"Shop", 2, "", "Shop:ch.3"},
        {"", 3, "", "ch.4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayframe::stillTitle(QString::fromUtf8(c.site), c.channel, QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.stamped))
            << "site \"" << c.site << "\", channel " << c.channel << ", title \"" << c.title << "\"";
}

TEST(FramePictures, WhileAZoomSettlesPicturesAreDroppedButACaptureIsSaved)
{
    QTemporaryDir captures;
    const QString savedPath = g_configuration.capturepath;
    g_configuration.capturepath = captures.path();
    OnePage p;
    QSignalSpy saved(p.page.get(), &OCDisplayFrame::signalMaskingSendPath);
    QSignalSpy messages(p.page.get(), &OCDisplayFrame::signalAutoCloseMessage);
    const QPoint centre = p.page->rect().center();
    QWheelEvent wheel(QPointF(centre), QPointF(p.page->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p.page.get(), &wheel);
    ASSERT_TRUE(p.page->isSettling());
    p.deliver(0, false);
    EXPECT_EQ(p.page->pendingFrameCount(), 0) << "a picture for the moving tiles is dropped";
    // The still a capture press asked for while the grid still moves.
    p.deliver(0, true);
    EXPECT_EQ(p.page->pendingFrameCount(), 1) << "the capture is taken in while the zoom settles";
    EXPECT_TRUE(testsupport::waitFor([&] { return saved.size() == 1; }, std::chrono::seconds(10)));
    ASSERT_EQ(saved.size(), 1) << "a capture made while settling was lost";
    EXPECT_TRUE(QFileInfo(saved[0][0].toString()).size() > 0);
    ASSERT_GE(messages.size(), 1);
    EXPECT_EQ(messages.last()[1].toString(), OCDisplayFrame::tr("Capture image success"));

    // Once it settled, a capture goes through as before.
    p.page->slotEndOfResize();
    p.deliver(0, true);
    EXPECT_TRUE(testsupport::waitFor([&] { return saved.size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(saved.size(), 2);
    g_configuration.capturepath = savedPath;
}

TEST(FramePictures, TheRenderTickLeavesSuspendedTilesAlone)
{
    OnePage p(2);
    p.page->show();
    auto *shown = dynamic_cast<NDWidget *>(p.page->widgets().at(0));
    auto *hidden = dynamic_cast<NDWidget *>(p.page->widgets().at(1));
    ASSERT_TRUE(shown && hidden);
    // As behind a maximised tile.
    p.page->suspendOtherWidgets(true, shown);
    ASSERT_TRUE(hidden->isSuspended());
    ASSERT_FALSE(shown->isSuspended());
    FakeSite *site = p.sites.at(0);
    const QByteArray red(16 * 16 * 4, char(200));
    // Accepted while it still shows the blank picture; the tick takes it.
    ASSERT_EQ(hidden->pushImage(reinterpret_cast<const uchar *>(red.constData()), 16, 16, 0, site, 1, 0, 0, 16, 16),
              0);
    ASSERT_EQ(shown->pushImage(reinterpret_cast<const uchar *>(red.constData()), 16, 16, 0, site, 0, 0, 0, 16, 16),
              0);
    p.page->rotateOneStep();
    EXPECT_FALSE(shown->pictureAwaitsTick(0));
    EXPECT_TRUE(hidden->pictureAwaitsTick(0)) << "a suspended tile took its picture";
    p.page->suspendOtherWidgets(false, shown);
    p.page->rotateOneStep();
    EXPECT_FALSE(hidden->pictureAwaitsTick(0));
}

TEST(FramePictures, ThePictureTextsGoThroughThePrintSignalsAndAMarloCaptureToTheUploadDialog)
{
    QTemporaryDir captures;
    const QString savedPath = g_configuration.capturepath;
    const int savedEdition = g_configuration.editionCode;
    g_configuration.capturepath = captures.path();
    qRegisterMetaType<IDPWidget *>("IDPWidget*");
    OnePage p;
    QSignalSpy bottom(p.page.get(), &OCDisplayFrame::signalPrintBottomText);
    QSignalSpy top(p.page.get(), &OCDisplayFrame::signalPrintTopText);
    p.deliver(0, false);
    ASSERT_TRUE(testsupport::waitFor([&] { return bottom.size() >= 3; }, std::chrono::seconds(10)));
    QStringList items;
    for (const QList<QVariant> &args : bottom)
        items << QStringLiteral("%1=%2").arg(args[1].toInt()).arg(args[2].toString());
    EXPECT_EQ(items.mid(0, 2), (QStringList{"0=PLAY", "5=32 x 24"})) << items.join(' ').toStdString();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0][1].toInt(), 1);
    IDPWidget *tile = p.page->widgets().at(0);
    EXPECT_EQ(tile->getBottomText(5), QStringLiteral("32 x 24"));

    g_configuration.editionCode = 820;  // kb_marlo
    QSignalSpy upload(p.page.get(), &OCDisplayFrame::signalImageUploadOpen);
    QSignalSpy saved(p.page.get(), &OCDisplayFrame::signalMaskingSendPath);
    QSignalSpy messages(p.page.get(), &OCDisplayFrame::signalAutoCloseMessage);
    p.deliver(0, true);
    const bool arrived = testsupport::waitFor([&] { return upload.size() == 1; }, std::chrono::seconds(10));
    g_configuration.editionCode = savedEdition;
    g_configuration.capturepath = savedPath;
    ASSERT_TRUE(arrived);
    EXPECT_EQ(upload[0][0].value<QImage>().size(), QSize(32, 24));
    EXPECT_EQ(upload[0][1].toString(), tile->getTopText(1));
    EXPECT_EQ(upload[0][2].toULongLong(), p.sites[0]->info.siteKey);
    EXPECT_EQ(upload[0][3].toInt(), 0);
    EXPECT_EQ(upload[0][4].toString(), QStringLiteral("20240131-120000-"));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QDir(captures.path()).entryList(QDir::Files).isEmpty());
}

namespace {

// Sound devices as a test sets them up; every call comes on the sound thread.
class FakeDevices : public PageSound::Backend
{
public:
    struct Device {
        QList<int> rates;  // sample rates it plays
        bool starts = true;
    };
    explicit FakeDevices(QList<Device> devices, int bytesPerWrite) : devices(devices), bytesPerWrite(bytesPerWrite)
    {
    }

    // What the test reads, under the lock (a standard one: the sanitizers see it).
    struct Heard {
        std::mutex mutex;
        QByteArray bytes;
        int device = -1;
        int rate = 0;
        int starts = 0;
        int failedStarts = 0;
    };
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();

    int deviceCount() override { return devices.size(); }
    bool supports(int device, const QAudioFormat &format) override
    {
        return devices.value(device).rates.contains(format.sampleRate());
    }
    bool start(int device, const QAudioFormat &format, double) override
    {
        std::lock_guard<std::mutex> lock(heard->mutex);
        if (!devices[device].starts) {
            ++heard->failedStarts;
            devices[device].starts = true;  // only the first start fails
            return false;
        }
        ++heard->starts;
        heard->device = device;
        heard->rate = format.sampleRate();
        return true;
    }
    void stop() override {}
    // Takes at most a few bytes at a time, as a busy device does.
    qint64 write(const char *data, qint64 size) override
    {
        std::lock_guard<std::mutex> lock(heard->mutex);
        if (++calls % 2 == 0)
            return 0;  // full for now
        const qint64 n = qMin<qint64>(size, bytesPerWrite);
        heard->bytes.append(data, int(n));
        return n;
    }
    void setVolume(double) override {}

private:
    QList<Device> devices;
    int bytesPerWrite;
    int calls = 0;
};

void feedBlocks(PageSound &sound, ISite *site, int rate, QByteArray &all, int blocks, int length)
{
    for (int b = 0; b < blocks; ++b) {
        QByteArray pcm(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            pcm[i] = char((all.size() + i) * 7 % 251);
        all += pcm;
        AUDIODATA a;
        a.pcm = reinterpret_cast<quint8 *>(pcm.data());
        a.length = length;
        a.channels = 1;
        a.bitsPerSample = 16;
        a.sampleRate = rate;
        a.channel = 0;
        a.site = site;
        sound.feed(&a);
    }
}

} // namespace

TEST(PageSoundDevices, ADefaultDeviceWithoutTheFormatGivesWayToOneThatPlaysItAndEveryByteArrives)
{
    auto devices = std::make_unique<FakeDevices>(QList<FakeDevices::Device>{{{44100}}, {{8000, 16000}}}, 997);
    auto heard = devices->heard;
    FakeSite site;
    QByteArray sent;
    {
        PageSound sound(std::move(devices));
        sound.setSource(&site, 0);
        feedBlocks(sound, &site, 8000, sent, 40, 640);
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                std::lock_guard<std::mutex> lock(heard->mutex);
                return heard->bytes.size() >= sent.size();
            },
            std::chrono::seconds(20)));
    }
    std::lock_guard<std::mutex> lock(heard->mutex);
    EXPECT_EQ(heard->device, 1);
    EXPECT_EQ(heard->rate, 8000);
    EXPECT_EQ(heard->bytes.size(), sent.size());
    EXPECT_TRUE(heard->bytes == sent) << "bytes lost or out of order";
}

TEST(PageSoundDevices, AnOutputThatFailedOnceIsMadeAgainForLaterSound)
{
    auto devices = std::make_unique<FakeDevices>(QList<FakeDevices::Device>{{{8000}, false}}, 4096);
    auto heard = devices->heard;
    FakeSite site;
    QByteArray first, second;
    PageSound sound(std::move(devices));
    sound.setSource(&site, 0);
    feedBlocks(sound, &site, 8000, first, 1, 320);
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::lock_guard<std::mutex> lock(heard->mutex);
        return heard->failedStarts == 1;
    }));
    // The same format later: the page tries the device again and is heard.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            feedBlocks(sound, &site, 8000, second, 1, 320);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(heard->mutex);
            return heard->starts == 1 && !heard->bytes.isEmpty();
        },
        std::chrono::seconds(20)));
}

} // namespace frame_pictures_sound_test
