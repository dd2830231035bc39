// The OpenGL tile on a real context (Xvfb with Mesa): textures, the picture
// geometry against the painter tile, the overview box, the fisheye view and
// the input. Without a context the tests skip, unless CI is set.

#include "Configuration.h"
#include "GLTestSupport.h"
#include "FakeSite.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "WaitFor.h"
#include "OPGLSurface.h"
#include "OPGLWidget.h"
#include "TestSupport.h"
#include "TileTestSupport.h"

#ifdef OPLAYER_HAVE_RECGEN
#include "RecGen.h"
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

using namespace tiletest;

namespace {

// Before the application object: the tiles' surface format, shared contexts,
// and the X display when there is one.
const bool formatSet = [] {
    QSurfaceFormat::setDefaultFormat(OPGLSurface::surfaceFormat());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// A picture of four coloured quarters: red, green / blue, white.
QByteArray quarters(int width, int height)
{
    QByteArray bytes(width * height * 4, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const QColor c = !bottom ? (right ? QColor(0, 200, 0) : QColor(220, 0, 0))
                                     : (right ? QColor(255, 255, 255) : QColor(0, 0, 230));
            uchar *p = reinterpret_cast<uchar *>(bytes.data()) + 4 * (y * width + x);
            p[0] = uchar(c.red());
            p[1] = uchar(c.green());
            p[2] = uchar(c.blue());
            p[3] = 255;
        }
    return bytes;
}

// Into channel index 0 of a surface; 0 when taken, else -1.
int push(OPGLSurface *tile, const QByteArray &rgba, int width, int height)
{
    return tile->loadPicture(0, reinterpret_cast<const uchar *>(rgba.constData()), width, height, width, height) ? 0
                                                                                                                 : -1;
}

// Shows the tile and waits until it painted once.
QImage shoot(OPGLSurface *tile)
{
    tile->setSuspended(false);
    tile->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tile->window()));
    return tile->grabFramebuffer();
}

bool near(QRgb a, QColor b, int tolerance = 24)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

bool dark(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
}

// First and last non-dark pixel along a row or a column, inside `margin`.
QPair<int, int> extent(const QImage &image, bool alongRow, int line, int margin)
{
    const int n = alongRow ? image.width() : image.height();
    int first = -1, last = -1;
    for (int i = margin; i < n - margin; ++i) {
        const QRgb p = alongRow ? image.pixel(i, line) : image.pixel(line, i);
        if (!dark(p)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

// QWidget::grab() redirects the tile's painter away from its framebuffer;
// what the screen shows is the framebuffer, so the shots are made from it.
QImage windowShot(QWidget *window, const QList<OPGLSurface *> &tiles)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    for (OPGLSurface *tile : tiles)
        painter.drawImage(tile->geometry().topLeft(), tile->grabFramebuffer());
    return image;
}

#ifdef OPLAYER_HAVE_RECGEN
// The last picture of channels 0 and 1 of a generated 320 x 240 recording,
// decoded by ffmpeg as RGBA.
bool lastDecodedPictures(QByteArray last[2], QString *error)
{
    QTemporaryDir dir;
    recgen::FolderSpec spec;
    spec.channels = 2;
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = 10;
    spec.base.durationMs = 1000;
    recgen::Manifest manifest;
    if (!recgen::writeFolder(dir.path() + QStringLiteral("/rec"), spec, manifest, error))
        return false;
    for (const recgen::FileInfo &f : manifest.files) {
        if (f.channel < 0 || f.channel > 1)
            continue;
        const QString stream = dir.path() + QStringLiteral("/ch%1.h264").arg(f.channel);
        const QString raw = dir.path() + QStringLiteral("/ch%1.rgba").arg(f.channel);
        QFile out(stream);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(f.elementary);
        out.close();
        const testsupport::ProcessResult r = testsupport::runProcess(
            QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "h264", "-i", stream, "-pix_fmt", "rgba", "-f", "rawvideo", raw});
        if (r.exitCode != 0) {
            *error = QString::fromLocal8Bit(r.standardError);
            return false;
        }
        QFile in(raw);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = in.readAll();
        const int bytes = 320 * 240 * 4;
        if (all.size() < bytes)
            return false;
        last[f.channel] = all.mid((all.size() / bytes - 1) * bytes, bytes);
    }
    if (last[0].isEmpty() || last[1].isEmpty())
        *error = QStringLiteral("no pictures decoded");
    return !last[0].isEmpty() && !last[1].isEmpty();
}

// Mean colour difference of `shot` from `picture` (RGBA) scaled to the shot, inside `margin`.
double meanDifference(const QImage &shot, const QByteArray &picture, int width, int height, int margin)
{
    const QImage reference = QImage(reinterpret_cast<const uchar *>(picture.constData()), width, height,
                                    QImage::Format_RGBA8888)
                                 .scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    int n = 0;
    for (int y = margin; y < shot.height() - margin; y += 3)
        for (int x = margin; x < shot.width() - margin; x += 3) {
            const QRgb a = shot.pixel(x, y), b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            n += 3;
        }
    return n ? sum / n : 1e9;
}
#endif

class GLTile : public TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        g_configuration.showTextBackground = false;
        g_configuration.showTextBackgroundTop = false;
    }
    OPGLSurface *makeGLTile(QSize size = QSize(400, 300))
    {
        auto *tile = new OPGLSurface(frame.get());
        tile->setGeometry(QRect(QPoint(0, 0), size));
        return tile;
    }
    // A whole OpenGL tile from the factory.
    OPGLWidget *glTile(const QRect &geometry = QRect(0, 0, 400, 300), bool playback = false)
    {
        auto *tile = dynamic_cast<OPGLWidget *>(makeTile(geometry, playback, IDPWidget::OPGL_WIDGET));
        EXPECT_NE(tile, nullptr);
        return tile;
    }
};

} // namespace

TEST_F(GLTile, TexturesAreReusedForTheSameSizeAndRecreatedForANewOne)
{
    REQUIRE_GL();
    OPGLSurface *tile = makeGLTile();
    // A picture before the context exists waits for it.
    const QByteArray a = quarters(320, 240);
    EXPECT_EQ(push(tile, a, 320, 240), 0);
    EXPECT_EQ(tile->textureName(0), 0u);
    shoot(tile);
    const unsigned first = tile->textureName(0);
    ASSERT_NE(first, 0u) << "the waiting picture was not uploaded with the context";
    EXPECT_EQ(tile->textureSize(0), QSize(320, 240));

    tile->grabFramebuffer();  // consumes the picture
    EXPECT_EQ(push(tile, a, 320, 240), 0);
    EXPECT_EQ(tile->textureName(0), first);
    EXPECT_EQ(tile->liveTextureCount(), 1);

    tile->grabFramebuffer();
    const QByteArray b = quarters(160, 120);
    EXPECT_EQ(push(tile, b, 160, 120), 0);
    EXPECT_EQ(tile->textureSize(0), QSize(160, 120));
    EXPECT_EQ(tile->liveTextureCount(), 1);
    const unsigned second = tile->textureName(0);

    // Freed with the tile: the shared context no longer knows the name.
    delete tile;
    QOpenGLContext context;
    context.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    EXPECT_FALSE(context.functions()->glIsTexture(second));
    context.doneCurrent();
}

TEST_F(GLTile, AgreesWithThePainterTileOnGeometryAndColour)
{
    REQUIRE_GL();
    struct Case {
        QSize picture, tile;
    };
    // Letterboxed, pillarboxed and exactly fitting.
    const Case cases[] = {{{320, 180}, {400, 300}}, {{240, 320}, {400, 300}}, {{320, 240}, {400, 300}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        const QByteArray rgba = quarters(c.picture.width(), c.picture.height());
        NDWidget *painter = makeTile(QRect(QPoint(0, 0), c.tile));
        painter->pushImage(reinterpret_cast<const uchar *>(rgba.constData()), c.picture.width(), c.picture.height(),
                           0, nullptr, -1, 20240131, 120000, c.picture.width(), c.picture.height());
        const QImage p = painter->grab().toImage();
        OPGLSurface *gl = makeGLTile(c.tile);
        gl->move(c.tile.width() + 10, 0);
        push(gl, rgba, c.picture.width(), c.picture.height());
        const QImage g = shoot(gl);
        ASSERT_EQ(g.size(), c.tile);

        // Measured a quarter in from the sides, away from the bars' texts.
        const int row = c.tile.height() / 2 + 5, column = c.tile.width() / 4;
        const auto pr = extent(p, true, row, 8), gr = extent(g, true, row, 8);
        const auto pc = extent(p, false, column, 8), gc = extent(g, false, column, 8);
        EXPECT_NEAR(pr.first, gr.first, 1);
        EXPECT_NEAR(pr.second, gr.second, 1);
        EXPECT_NEAR(pc.first, gc.first, 1);
        EXPECT_NEAR(pc.second, gc.second, 1);

        // The quarters' colours at the same points (flipped y or x shows here).
        const QRect r = painter->pictureRect(0);
        const QPoint probes[] = {r.center() + QPoint(-r.width() / 4, -r.height() / 4),
                                 r.center() + QPoint(r.width() / 4, -r.height() / 4),
                                 r.center() + QPoint(-r.width() / 4, r.height() / 4),
                                 r.center() + QPoint(r.width() / 4, r.height() / 4)};
        const QColor expected[] = {QColor(220, 0, 0), QColor(0, 200, 0), QColor(0, 0, 230), QColor(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(near(p.pixel(probes[i]), expected[i])) << "painter, quarter " << i;
            EXPECT_TRUE(near(g.pixel(probes[i]), expected[i])) << "OpenGL, quarter " << i;
        }
        delete gl;
        delete painter;
    }
}

TEST_F(GLTile, WithoutAPictureOnlyTheBorderIsDrawn)
{
    REQUIRE_GL();
    OPGLSurface *tile = makeGLTile();
    const QImage shot = shoot(tile);
    EXPECT_TRUE(near(shot.pixel(200, 150), Qt::black, 4));
    EXPECT_TRUE(near(shot.pixel(1, 150), QColor(Qt::darkGray), 8)) << "no border on the left";
    EXPECT_TRUE(near(shot.pixel(200, 298), QColor(Qt::darkGray), 8)) << "no border at the bottom";
}

TEST_F(GLTile, OverviewBoxSitsAtAFifthLowerRightWhileZoomed)
{
    REQUIRE_GL();
    OPGLSurface *tile = makeGLTile();
    const QByteArray rgba = quarters(320, 240);
    push(tile, rgba, 320, 240);
    tile->setDigitalZoom(true);
    tile->setZoomPan(0, 0, 2, 2);
    const QImage shot = shoot(tile);
    overlaytest::saveScreenshot(shot, QStringLiteral("opengl_overview_box.png"));
    // The border is drawn over the picture.
    EXPECT_TRUE(near(shot.pixel(1, 150), QColor(Qt::darkGray), 8)) << "no border over the picture";
    // The picture fills 400 x 300; the box spans 0.25..0.45 of it right of
    // and below the centre, a small copy of the whole picture.
    const QPoint centre(200, 150);
    const QPoint boxTopLeftQuarter = centre + QPoint(int(0.30 * 400), int(0.30 * 300));
    const QPoint boxBottomRightQuarter = centre + QPoint(int(0.40 * 400), int(0.40 * 300));
    const QPoint boxTopRightQuarter = centre + QPoint(int(0.40 * 400), int(0.30 * 300));
    EXPECT_TRUE(near(shot.pixel(boxTopLeftQuarter), QColor(220, 0, 0)));
    EXPECT_TRUE(near(shot.pixel(boxTopRightQuarter), QColor(0, 200, 0)));
    EXPECT_TRUE(near(shot.pixel(boxBottomRightQuarter), QColor(255, 255, 255)));
    // Outside the box the zoomed picture: the centre shows all four quarters
    // at twice the size, so left of the box is still the white quarter.
    EXPECT_TRUE(near(shot.pixel(centre + QPoint(40, 30)), QColor(255, 255, 255)));
    EXPECT_TRUE(near(shot.pixel(centre + QPoint(-40, -30)), QColor(220, 0, 0)));

    tile->setDigitalZoom(false);
    const QImage plain = tile->grabFramebuffer();
    EXPECT_TRUE(near(plain.pixel(boxTopLeftQuarter), QColor(255, 255, 255))) << "box still drawn without zoom";
    EXPECT_TRUE(near(plain.pixel(1, 150), QColor(Qt::darkGray), 8)) << "no border on a later paint";
}

TEST(GLTileLogic, FisheyeViewClampsTheTiltByOrientationAndScale)
{
    OPGLSurface tile(nullptr);
    struct Case {
        int orientation;
        float scale, tilt, turn;
        float expectTilt, expectTurn;
    };
    const Case cases[] = {
        {OPGLSurface::CEILING, 1, 30, 10, 0, 10},     // field of view 180: held at 0
        {OPGLSurface::CEILING, 4, 0, 5, 22.5f, 5},    // 45 degrees: [22.5, 67.5]
        {OPGLSurface::CEILING, 4, 80, 5, 67.5f, 5},
        {OPGLSurface::TABLE, 4, 0, 5, -22.5f, 5},     // [-67.5, -22.5]
        {OPGLSurface::TABLE, 4, -90, 5, -67.5f, 5},
        {OPGLSurface::WALL, 2, 60, -70, 45, -45},     // both within [-45, 45]
        {OPGLSurface::WALL, 2, 10, 20, 10, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        SCOPED_TRACE(c.scale);
        tile.setFisheyeOrientation(c.orientation);
        tile.setViewAngles(QVector3D(c.tilt, c.turn, 0));
        tile.setViewScale(c.scale);
        EXPECT_FLOAT_EQ(tile.fieldOfView(), 180 / c.scale);
        EXPECT_NEAR(tile.viewAngles().x(), c.expectTilt, 1e-4);
        EXPECT_NEAR(tile.viewAngles().y(), c.expectTurn, 1e-4);
    }
    // CEILING at tilt 0 and turn 90: the camera axis stays on +z.
    tile.setFisheyeOrientation(OPGLSurface::CEILING);
    tile.setViewAngles(QVector3D(0, 90, 0));
    tile.updateFisheyeView();
    const QVector3D axis = tile.viewRotation().map(QVector3D(0, 0, 1));
    EXPECT_NEAR(axis.z(), 1, 1e-5);
    const QVector3D side = tile.viewRotation().map(QVector3D(1, 0, 0));
    EXPECT_NEAR(side.y(), -1, 1e-5);
}

TEST(GLTileLogic, ZoomPanClampsToThePicture)
{
    OPGLSurface tile(nullptr);
    tile.resize(400, 300);
    const QByteArray rgba(320 * 240 * 4, char(0));
    tile.loadPicture(0, reinterpret_cast<const uchar *>(rgba.constData()), 320, 240, 320, 240);
    struct Case {
        float panX, panY, zoom;
        float expectX, expectY, expectZoom;
    };
    const Case cases[] = {
        {50, 50, 1, 0, 0, 1},           // unzoomed: no pan
        {50, 50, 0.5f, 0, 0, 1},        // zoom below 1 is raised
        {500, -500, 2, 200, -150, 2},   // 400 x 300 picture at zoom 2: +-200, +-150
        {30, -20, 2, 30, -20, 2},
    };
    for (const Case &c : cases) {
        tile.setZoomPan(c.panX, c.panY, c.zoom, c.zoom);
        EXPECT_FLOAT_EQ(tile.panX(), c.expectX);
        EXPECT_FLOAT_EQ(tile.panY(), c.expectY);
        EXPECT_FLOAT_EQ(tile.zoomX(), c.expectZoom);
    }
}

namespace {
void wheel(QWidget *w, int delta, Qt::KeyboardModifiers modifiers, QPointF at = QPointF(200, 150))
{
    QWheelEvent event(at, w->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}
} // namespace

TEST_F(GLTile, CtrlWheelRotatesAndWrapsAndWheelOnAMaximisedTileZooms)
{
    OPGLWidget *tile = glTile();
    OPGLSurface *surface = tile->surface();
    wheel(tile, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(surface->rotation(), 12);  // 0.75 degrees
    for (int i = 0; i < 239; ++i)
        wheel(tile, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(surface->rotation(), 2880);
    wheel(tile, 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(surface->rotation(), 0) << "past 180 degrees it snaps back";
    EXPECT_FALSE(tile->isDigitalZoom());

    // Not maximised: the wheel leaves zoom off.
    wheel(tile, 120, Qt::NoModifier);
    EXPECT_FALSE(tile->isDigitalZoom());
    tile->maximizeNow(QRect(0, 0, 400, 300));
    wheel(tile, 120, Qt::NoModifier, QPointF(200, 150));
    EXPECT_TRUE(tile->isDigitalZoom());
    EXPECT_TRUE(surface->isDigitalZoom()) << "the surface draws the overview box while zoomed";
    EXPECT_NEAR(surface->zoomX(), 1.36, 1e-4);
    wheel(tile, -120, Qt::NoModifier);
    EXPECT_TRUE(tile->isDigitalZoom()) << "zoomed: the wheel only zooms";
    EXPECT_NEAR(surface->zoomX(), 1.0, 1e-4);
    wheel(tile, -120, Qt::NoModifier);
    EXPECT_FALSE(tile->isDigitalZoom()) << "unzoomed maximised tile: backward turns zoom off";
    EXPECT_FALSE(surface->isDigitalZoom());
}

namespace {
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
} // namespace

// Dragging a zoomed tile pans its picture within the clamp; on a fisheye
// channel with zoom on the drag turns the view instead, a right click during
// the drag takes it back, and with zoom off presses only select the tile.
TEST_F(GLTile, DragsPanTheZoomedPictureOrTurnTheFisheyeView)
{
    OPGLWidget *tile = glTile();
    OPGLSurface *surface = tile->surface();
    const QByteArray rgba = quarters(320, 240);
    surface->loadPicture(0, reinterpret_cast<const uchar *>(rgba.constData()), 320, 240, 320, 240);
    tile->slotZoomClicked(true);
    tile->setZoomPan(0, 0, 2, 2);
    mouse(tile, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    mouse(tile, QEvent::MouseMove, QPoint(130, 120), Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(surface->panX(), 30);
    EXPECT_FLOAT_EQ(surface->panY(), 20);
    mouse(tile, QEvent::MouseMove, QPoint(930, 920), Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(surface->panX(), 200) << "400 wide at zoom 2: at most 200 either way";
    EXPECT_FLOAT_EQ(surface->panY(), 150);
    mouse(tile, QEvent::MouseButtonRelease, QPoint(930, 920), Qt::LeftButton, Qt::NoButton);
    tile->slotZoomClicked(false);
    EXPECT_FLOAT_EQ(surface->panX(), 0) << "zoom off recentres";

    CHANNEL_DB_ITEM row;
    row.cam_type = 2;
    row.cam_detail = OPGLWidget::WALL;
    tile->setChannelInfo(row, 0);
    ASSERT_TRUE(surface->isFisheye());
    surface->setViewScale(2);  // 90 degrees: turn and tilt free within +-45
    QSignalSpy presses(tile, SIGNAL(signalMousePress(IDPWidget *, bool, bool)));
    // Zoom off: a drag leaves the view and the press selects as usual.
    clockMs += 10000;  // not a double click
    mouse(tile, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    mouse(tile, QEvent::MouseMove, QPoint(160, 100), Qt::NoButton, Qt::LeftButton);
    mouse(tile, QEvent::MouseButtonRelease, QPoint(160, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(surface->viewAngles(), QVector3D(0, 0, 0));
    EXPECT_EQ(presses.count(), 1);

    tile->slotZoomClicked(true);
    clockMs += 10000;  // not a double click
    mouse(tile, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    mouse(tile, QEvent::MouseMove, QPoint(130, 100), Qt::NoButton, Qt::LeftButton);
    // k = (90 / 180) / 300 * 200 = 1/3 degree per pixel.
    EXPECT_NEAR(surface->viewAngles().y(), 10, 1e-4);
    EXPECT_EQ(presses.count(), 1) << "a fisheye press is not a tile press";
    mouse(tile, QEvent::MouseButtonPress, QPoint(130, 100), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(surface->viewAngles(), QVector3D(0, 0, 0)) << "the right click did not take the view back";
    mouse(tile, QEvent::MouseMove, QPoint(190, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(surface->viewAngles(), QVector3D(0, 0, 0)) << "the drag went on after the right click";
}

// The stop code of a PTZ move goes out on a timer, never by blocking the GUI
// thread; a newer press never overtakes a stop still waiting.
TEST_F(GLTile, PtzStopIsSentByATimerAndNeverAfterANewerStart)
{
    PtzMainWindow ptzWindow;
    IDPWidget *out = nullptr;
    ASSERT_TRUE(createDPWidget(&out, &ptzWindow, frame.get(), IDPWidget::OPGL_WIDGET, 0, 1));
    FakeSite site;
    out->setSite(&site, 2, 0);
    QElapsedTimer clock;
    clock.start();
    out->slotPtzSignal(1, 3, true);
    out->slotPtzSignal(1, 3, false);
    // Only the start so far: a release that waited on the GUI thread would
    // have sent its stop before returning (however slow the machine).
    using Command = QPair<int, int>;
    EXPECT_EQ(ptzWindow.commands, (QList<Command>{{2, int(PTZCMD::PTZ_UP)}})) << "the stop came at once";
    EXPECT_TRUE(testsupport::waitFor([&] { return ptzWindow.commands.size() == 2; }));
    EXPECT_GE(clock.elapsed(), OPGLWidget::ptzReleaseDelayMs - 5);
    EXPECT_EQ(ptzWindow.commands.last(), qMakePair(2, int(PTZCMD::PTZ_UP) + 1));

    // A press while a stop waits: the stop first, then the new start, and no
    // late stop after it.
    ptzWindow.commands.clear();
    out->slotPtzSignal(3, 3, true);
    out->slotPtzSignal(3, 3, false);
    out->slotPtzSignal(9, 1, true);
    EXPECT_EQ(ptzWindow.commands, (QList<Command>{{2, int(PTZCMD::PTZ_RIGHT)},
                                                  {2, int(PTZCMD::PTZ_RIGHT) + 1},
                                                  {2, int(PTZCMD::PTZ_ZOOM_IN)}}));
    QTest::qWait(2 * OPGLWidget::ptzReleaseDelayMs);
    EXPECT_EQ(ptzWindow.commands.size(), 3);
    destroyDPWidget(&out);
}

namespace {

// A 64x48 picture of channel 1 at `time` on 2024-01-31.
int pushSolid(OPGLWidget *tile, FakeSite *site, const QByteArray &rgba, int time)
{
    return tile->pushImage(reinterpret_cast<const uchar *>(rgba.constData()), 64, 48, 0, site, 1, 20240131, time,
                           64, 48);
}

} // namespace

// The render tick counts a picture once but leaves it to the paint: until the
// tile painted it, newer pictures of the channel do not take its place.
TEST_F(GLTile, TickMarksPicturesSeenAndPaintingConsumesThem)
{
    REQUIRE_GL();
    OPGLWidget *tile = glTile();
    FakeSite site;
    tile->setSite(&site, 1, 0);
    const QByteArray red = solidRgba(64, 48, QColor(220, 0, 0)), green = solidRgba(64, 48, QColor(0, 200, 0));
    auto pushColour = [&](const QByteArray &rgba, int time) { return pushSolid(tile, &site, rgba, time); };
    ASSERT_EQ(pushColour(red, 120000), 0);
    tile->tick();
    tile->tick();
    int date = 0, time = 0;
    ASSERT_EQ(pushColour(green, 120001), 0);
    tile->getFrameDateAndTime(date, time, 0);
    EXPECT_EQ(time, 120000) << "a picture not painted yet was replaced";
    const QImage shot = tile->surface()->grabFramebuffer();
    EXPECT_TRUE(near(shot.pixel(200, 150), QColor(220, 0, 0)));
    ASSERT_EQ(pushColour(green, 120001), 0);
    tile->getFrameDateAndTime(date, time, 0);
    EXPECT_EQ(time, 120001) << "the painted picture still held the channel";
    EXPECT_TRUE(near(tile->surface()->grabFramebuffer().pixel(200, 150), QColor(0, 200, 0)));
}

// A picture that came between the tick and the paint is shown after the
// painted one even when nothing more comes (a step while paused): the tile
// does not stay on the older picture.
TEST_F(GLTile, APictureThatCameBeforeThePaintIsShownAfterIt)
{
    REQUIRE_GL();
    OPGLWidget *tile = glTile();
    FakeSite site;
    tile->setSite(&site, 1, 0);
    const QByteArray red = solidRgba(64, 48, QColor(220, 0, 0)), green = solidRgba(64, 48, QColor(0, 200, 0));
    auto pushColour = [&](const QByteArray &rgba, int time) { return pushSolid(tile, &site, rgba, time); };
    ASSERT_EQ(pushColour(red, 120000), 0);
    tile->tick();
    ASSERT_EQ(pushColour(green, 120001), 0);
    EXPECT_TRUE(near(tile->surface()->grabFramebuffer().pixel(200, 150), QColor(220, 0, 0)));
    // The render ticks and paints go on; no picture comes any more.
    for (int i = 0; i < 2; ++i) {
        tile->tick();
        tile->surface()->grabFramebuffer();
    }
    int date = 0, time = 0;
    tile->getFrameDateAndTime(date, time, 0);
    EXPECT_EQ(time, 120001) << "the picture that came before the paint was lost";
    EXPECT_TRUE(near(tile->surface()->grabFramebuffer().pixel(200, 150), QColor(0, 200, 0)));
}

// Whatever paints the surface, after a tick or without one, the picture it
// paints is the one its site was last told of: the site goes on from it
// (steps, stills, an export's start).
TEST_F(GLTile, EveryPaintShowsThePictureTheSiteWasLastToldOf)
{
    REQUIRE_GL();
    OPGLWidget *tile = glTile();
    FakeSite site;
    tile->setSite(&site, 1, 0);
    const QColor colours[] = {QColor(220, 0, 0), QColor(0, 200, 0), QColor(0, 0, 220), QColor(220, 220, 0)};
    const auto lastTold = [&] {
        std::vector<qint64> last;
        for (const FakeSite::Call &c : site.calls())
            if (c.name == "notePictureOnScreen")
                last = c.args;
        return last;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pushSolid(tile, &site, solidRgba(64, 48, colours[i]), 120000 + i), 0);
        // The first and the third with their tick before the paint.
        if (i % 2 == 0)
            tile->tick();
        const QRgb painted = tile->surface()->grabFramebuffer().pixel(200, 150);
        const std::vector<qint64> told = lastTold();
        ASSERT_EQ(told.size(), 4u);
        const int toldIndex = int(told[2] - 120000);
        ASSERT_TRUE(toldIndex >= 0 && toldIndex < 4) << told[2];
        EXPECT_TRUE(near(painted, colours[toldIndex]))
            << "painted " << QColor(painted).name().toStdString() << ", the site was told of picture " << toldIndex;
    }
}

#ifdef OPLAYER_HAVE_RECGEN
TEST_F(GLTile, TwoByTwoWindowOfRealPictures)
{
    REQUIRE_GL();
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    QByteArray last[2];
    QString error;
    ASSERT_TRUE(lastDecodedPictures(last, &error)) << error.toStdString();

    frame->resize(800, 600);
    const int channelOf[4] = {0, 1, 1, 0};
    QList<OPGLSurface *> tiles;
    for (int i = 0; i < 4; ++i) {
        OPGLSurface *tile = makeGLTile();
        tile->setGeometry((i % 2) * 400, (i / 2) * 300, 400, 300);
        tile->setSelected(i == 0);
        tile->setSuspended(false);
        tile->show();
        push(tile, last[channelOf[i]], 320, 240);
        tiles << tile;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QImage window = windowShot(frame.get(), tiles);
    const QString path = overlaytest::saveScreenshot(window, QStringLiteral("opengl_tiles_real_2x2.png"));
    ASSERT_FALSE(window.isNull()) << qPrintable(path);
    // The selected tile's border shows over its picture.
    EXPECT_TRUE(near(window.pixel(1, 150), QColor(Qt::darkGray), 8));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The picture fills the tile (same 4:3 ratio); compare its middle
        // with the decoded picture scaled to 400 x 300.
        const QImage shot = tiles[i]->grabFramebuffer();
        EXPECT_LT(meanDifference(shot, last[channelOf[i]], 320, 240, 40), 12.0)
            << "mean difference from the decoded picture";
    }
}
#endif

#ifdef OPLAYER_HAVE_RECGEN
// Whole OpenGL tiles as the frame makes them: pictures under the bars, the
// bars' bands and texts, the border; shot from the screen as a user sees it.
TEST_F(GLTile, TwoByTwoWindowOfWholeTilesShowsPicturesUnderTheBars)
{
    REQUIRE_GL();
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    QByteArray last[2];
    QString error;
    ASSERT_TRUE(lastDecodedPictures(last, &error)) << error.toStdString();
    g_configuration.showTextBackground = true;
    g_configuration.showTextBackgroundTop = true;

    frame->resize(800, 600);
    FakeSite site;
    const int channelOf[4] = {0, 1, 1, 0};
    QList<OPGLWidget *> tiles;
    for (int i = 0; i < 4; ++i) {
        OPGLWidget *tile = glTile(QRect((i % 2) * 400, (i / 2) * 300, 400, 300), i == 3);
        ASSERT_NE(tile, nullptr);
        tile->setSite(&site, channelOf[i], 0);
        CHANNEL_DB_ITEM row;
        row.name = QStringLiteral("Camera %1").arg(i + 1).toUtf8();
        tile->setChannelInfo(row, 0);
        tile->setBottomItemVisible(OCScreenBottomMenu::DateTime, true);
        tile->setBottomText(OCScreenBottomMenu::DateTime, QStringLiteral("2024-01-31 12:00:0%1").arg(i));
        tile->setSelected(i == 0);
        const QByteArray &picture = last[channelOf[i]];
        EXPECT_EQ(tile->pushImage(reinterpret_cast<const uchar *>(picture.constData()), 320, 240, 0, &site,
                                  channelOf[i], 20240131, 120000 + i, 320, 240),
                  0);
        tiles << tile;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    for (OPGLWidget *tile : tiles)
        tile->tick();
    for (OPGLWidget *tile : tiles)
        tile->surface()->repaint();
    // Other test programs may share the display and cover the window for a
    // moment: the shot is retaken, raised, until it shows what is expected.
    auto screenShot = [&] {
        frame->raise();
        QCoreApplication::processEvents();
        return frame->screen()->grabWindow(frame->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto referenceOf = [&](int i, const QRect &part) {
        const QImage reference = QImage(reinterpret_cast<const uchar *>(last[channelOf[i]].constData()), 320, 240,
                                        QImage::Format_RGBA8888)
                                     .scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .copy(part)
                                     .convertToFormat(QImage::Format_RGBA8888);
        return QByteArray(reinterpret_cast<const char *>(reference.constBits()), int(reference.sizeInBytes()));
    };
    // The middle is the decoded picture; the top rows carry the band and the
    // texts over it.
    const QRect middle(0, 60, 400, 180), top(0, 0, 400, 20);
    auto pictureDifference = [&](const QImage &screen, int i) {
        return meanDifference(screen.copy(tiles[i]->geometry()).copy(middle), referenceOf(i, middle), 400, 180, 12);
    };
    auto topDifference = [&](const QImage &screen, int i) {
        return meanDifference(screen.copy(tiles[i]->geometry()).copy(top), referenceOf(i, top), 400, 20, 6);
    };
    QImage screen;
    testsupport::waitFor(
        [&] {
            screen = screenShot();
            for (int i = 0; i < 4; ++i)
                if (pictureDifference(screen, i) >= 12.0 || topDifference(screen, i) <= 6.0)
                    return false;
            return true;
        },
        std::chrono::seconds(10));
    const QString path = overlaytest::saveScreenshot(screen, QStringLiteral("opengl_whole_tiles_2x2.png"));
    ASSERT_EQ(screen.size(), QSize(800, 600)) << qPrintable(path);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(pictureDifference(screen, i), 12.0) << "picture hidden or wrong";
        EXPECT_GT(topDifference(screen, i), 6.0) << "no band or texts over the picture's top";
    }
    EXPECT_TRUE(near(screen.pixel(1, 150), tiles[0]->borderColor(), 8)) << "no border on the selected tile";

    // A change of the tile's own state reaches the screen without a new picture.
    const QColor before = screen.pixelColor(401, 150);
    tiles[1]->setSelected(true);
    ASSERT_NE(tiles[1]->borderColor(), before);
    EXPECT_TRUE(testsupport::waitFor([&] { return near(screenShot().pixel(401, 150), tiles[1]->borderColor(), 8); },
                                     std::chrono::seconds(10)))
        << "the surface kept the old border";
}
#endif

TEST_F(GLTile, FisheyeViewLooksAtTheCentreOfTheFisheyeCircle)
{
    REQUIRE_GL();
    // A grey 640 x 480 picture whose fisheye circle (centred at 0.55, 0.5 of
    // the picture) has a magenta centre and a yellow spot off to one side.
    const int w = 640, h = 480;
    QImage picture(w, h, QImage::Format_RGBA8888);
    picture.fill(QColor(128, 128, 128));
    {
        QPainter p(&picture);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 255));
        p.drawEllipse(QPointF(0.55 * w, 0.5 * h), 40, 40);
    }
    const QByteArray rgba(reinterpret_cast<const char *>(picture.constBits()), w * h * 4);
    OPGLSurface *tile = makeGLTile();
    tile->setFisheye(true, OPGLSurface::CEILING);
    push(tile, rgba, w, h);
    const QImage flat = shoot(tile);
    ASSERT_TRUE(tile->fisheyeProgramReady()) << "the fisheye program did not link";
    overlaytest::saveScreenshot(flat, QStringLiteral("opengl_fisheye.png"));
    EXPECT_TRUE(near(flat.pixel(200, 150), QColor(255, 0, 255))) << "the view's centre is not the circle's centre";
    EXPECT_TRUE(near(flat.pixel(200, 20), QColor(128, 128, 128))) << "the view's edge should show the grey";

    // Zoomed in four times, the centre spot fills more of the view.
    tile->setViewScale(4);
    const QImage zoomed = tile->grabFramebuffer();
    auto spot = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                n += near(image.pixel(x, y), QColor(255, 0, 255)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(spot(zoomed), 4 * spot(flat));
}

TEST_F(GLTile, OverlayPictureOnlyForChannelZeroAndDrawnOverThePicture)
{
    REQUIRE_GL();
    OPGLWidget *tile = glTile();
    FakeSite site;
    tile->setSite(&site, 2, 0);
    const QByteArray red = solidRgba(320, 240, QColor(220, 0, 0)), green = solidRgba(64, 48, QColor(0, 200, 0));
    ASSERT_EQ(tile->pushImage(reinterpret_cast<const uchar *>(red.constData()), 320, 240, 0, &site, 2, 20240131,
                              120000, 320, 240),
              0);
    PUSHVIDEO overlay;
    overlay.kind = 1;
    overlay.site = &site;
    overlay.pixels = reinterpret_cast<quint8 *>(const_cast<char *>(green.constData()));
    overlay.width = 64;
    overlay.height = 48;
    overlay.channel = 5;  // not channel index 0's channel
    EXPECT_EQ(tile->pushVideo(&overlay), -1);
    overlay.channel = 2;
    EXPECT_EQ(tile->pushVideo(&overlay), 0);
    const QImage shot = tile->surface()->grabFramebuffer();
    EXPECT_TRUE(near(shot.pixel(200, 150), QColor(0, 200, 0))) << "no overlay over the picture";
    // 0.9 of the picture's width: the outer columns still show the picture.
    EXPECT_TRUE(near(shot.pixel(10, 150), QColor(220, 0, 0)));
}

TEST_F(GLTile, RefreshesTextsAndBarColoursWhereItDiffersFromThePainterTile)
{
    REQUIRE_GL();
    OPGLWidget *gl = glTile(QRect(0, 0, 400, 300));
    NDWidget *painter = makeTile(QRect(410, 0, 400, 300));
    for (NDWidget *tile : {static_cast<NDWidget *>(gl), painter})
        tile->slotRefresh();  // nothing pending from the construction

    // The refresh after a resize: sooner on the OpenGL tile.
    gl->resize(420, 310);
    painter->resize(420, 310);
    // Coarse timers may report a little more than they were set to.
    EXPECT_GT(gl->refreshDue(), 0);
    EXPECT_LT(gl->refreshDue(), 1000);
    EXPECT_GT(painter->refreshDue(), 1000);

    // Showing or hiding: the flag follows, no refresh is started.
    gl->slotRefresh();
    painter->slotRefresh();
    gl->setShownWithRefresh(false);
    painter->setShownWithRefresh(false);
    EXPECT_FALSE(gl->isDisplayed());
    EXPECT_FALSE(gl->isVisible());
    EXPECT_EQ(gl->refreshDue(), -1);
    EXPECT_GT(painter->refreshDue(), 0);
    gl->setShownWithRefresh(true);
    EXPECT_TRUE(gl->isDisplayed());
    EXPECT_TRUE(gl->isVisible());
    EXPECT_EQ(gl->refreshDue(), -1);

    // The main window hears the tile's go-to-play signal.
    mainWindow->calls.clear();
    emit gl->signalGotoPlay(QDateTime::currentDateTime());
    emit painter->signalGotoPlay(QDateTime::currentDateTime());
    EXPECT_EQ(mainWindow->calls, QStringList{"slotPBGotoPlay"});

    // Bar colours: the top colour goes to the surface and the top bar, the
    // bottom one to the surface alone; the bottom bar widget keeps its own.
    const QColor bottomOwn = gl->bottomBar()->backgroundColor();
    gl->setBarColor(QColor(200, 30, 30, 200));
    EXPECT_EQ(gl->surface()->barColor(), QColor(200, 30, 30, 200));
    EXPECT_EQ(gl->topBar()->backgroundColor(), QColor(200, 30, 30, 200));
    EXPECT_EQ(gl->bottomBar()->backgroundColor(), bottomOwn);
    gl->setBottomBarColor(QColor(0, 0, 255));
    EXPECT_EQ(gl->surface()->barColor(), QColor(0, 0, 255));
    EXPECT_EQ(gl->topBar()->backgroundColor(), QColor(200, 30, 30, 200));
    OPGLWidget *playback = glTile(QRect(0, 320, 400, 300), true);
    playback->setBarColor(QColor(0, 0, 0, 80));
    EXPECT_EQ(playback->surface()->barColor(), QColor(130, 50, 50, 140));

    // Both bands show the OpenGL bar colour.
    g_configuration.showTextBackground = true;
    g_configuration.showTextBackgroundTop = true;
    gl->topBar()->setItemVisible(OCScreenMenu::Background, true);
    gl->bottomBar()->setItemVisible(OCScreenBottomMenu::Background, true);
    gl->surface()->update();
    const QImage shot = shoot(gl->surface());
    shot.save(QDir::current().filePath(QStringLiteral("gl_tile_bar_colours.png")));
    const int x = shot.width() / 2;
    EXPECT_TRUE(near(shot.pixel(x, 8), QColor(0, 0, 255))) << QColor(shot.pixel(x, 8)).name().toStdString();
    EXPECT_TRUE(near(shot.pixel(x, shot.height() - 9), QColor(0, 0, 255)))
        << QColor(shot.pixel(x, shot.height() - 9)).name().toStdString();
}

// A 4x4 page's tile: the date drawn over the surface stops short of the
// status instead of running into it.
TEST_F(GLTile, OnANarrowTileTheDateStopsShortOfTheStatus)
{
    REQUIRE_GL();
    frame->resize(400, 300);
    OPGLWidget *tile = glTile(QRect(0, 0, 300, 225), true);
    ASSERT_NE(tile, nullptr);
    for (int item : {OCScreenBottomMenu::DateTime, OCScreenBottomMenu::Mode, OCScreenBottomMenu::Resolution})
        tile->setBottomItemVisible(item, true);
    tile->setBottomText(OCScreenBottomMenu::Mode, QStringLiteral("No Data"));
    tile->setBottomText(OCScreenBottomMenu::Resolution, QStringLiteral("320 x 240"));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const auto shot = [&](const QString &date) {
        tile->setBottomText(OCScreenBottomMenu::DateTime, date);
        tile->surface()->repaint();
        return tile->surface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    };
    const QImage all = shot(QStringLiteral("2024/03/15 10:09:55"));
    const QImage withoutDate = shot(QString());
    overlaytest::saveScreenshot(all, QStringLiteral("opengl_narrow_tile_bar.png"));
    // Between the border lines, in the rows of the bar.
    const int top = all.height() - 30;
    int statusLeft = all.width(), dateRight = -1;
    for (int x = 3; x < all.width() - 3; ++x)
        for (int y = top; y < all.height() - 3; ++y) {
            if (!dark(withoutDate.pixel(x, y)))
                statusLeft = qMin(statusLeft, x);
            if (all.pixel(x, y) != withoutDate.pixel(x, y))
                dateRight = qMax(dateRight, x);
        }
    ASSERT_LT(statusLeft, all.width()) << "no status drawn";
    EXPECT_GT(dateRight, 3) << "no room left for the shortened date";
    EXPECT_LT(dateRight, statusLeft) << "the date runs into the status";
}
