// Our fisheye view against ffmpeg's v360 filter: a synthetic equidistant
// fisheye picture with coloured landmarks, dewarped by v360 (fisheye in,
// flat out) and by the OpenGL tile at the same yaw, pitch and field of view.
//
// The two views differ in two conventions, and the comparison maps them:
// - Our view is azimuthal-equidistant: a direction θ off the view's axis lies
//   θ / (fov / 2) of the half-size from the centre. v360's flat view is
//   rectilinear: tan θ / tan(fov / 2). Landmark positions of the v360 view
//   are converted by r -> atan(r · tan(fov / 2)) / (fov / 2), same bearing.
// - Angles: v360's yaw turns right and its pitch up. Our WALL view's turn is
//   v360's yaw as it is; its tilt turns down, so tilt = -pitch (kTurnSign,
//   kTiltSign). With the wrong tilt sign the view lands two pitches away.
// Our picture puts the fisheye circle at (0.55, 0.5) with half-axes 0.375 of
// the width and 0.5 of the height (a 4:3 picture, round circle); v360 gets
// the square around that circle.

#include "Configuration.h"
#include "FakeSite.h"
#include "GLTestSupport.h"
#include "OPGLWidget.h"
#include "TestSupport.h"
#include "TileTestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace tiletest;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTurnSign = 1.0f;
constexpr float kTiltSign = -1.0f;

struct Landmark {
    double yawDeg, pitchDeg;
    QColor colour;
};

// Direction of (yaw right, pitch up) in the fisheye's frame: x right, y down, z forward.
void direction(double yawDeg, double pitchDeg, double out[3])
{
    const double y = yawDeg * kPi / 180, p = pitchDeg * kPi / 180;
    out[0] = std::sin(y) * std::cos(p);
    out[1] = -std::sin(p);
    out[2] = std::cos(y) * std::cos(p);
}

// A square equidistant fisheye of `side` pixels (180 degrees across the
// circle): grey, with discs of 5 degrees around each landmark.
QImage fisheyePicture(int side, const QList<Landmark> &landmarks)
{
    QImage image(side, side, QImage::Format_RGBA8888);
    const double radius = side / 2.0;
    QList<QVector<double>> dirs;
    for (const Landmark &l : landmarks) {
        double d[3];
        direction(l.yawDeg, l.pitchDeg, d);
        dirs << QVector<double>{d[0], d[1], d[2]};
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = (x + 0.5 - radius) / radius, v = (y + 0.5 - radius) / radius;
            const double rho = std::hypot(u, v);
            QColor colour(110, 110, 110);
            if (rho > 1) {
                colour = Qt::black;
            } else {
                const double theta = rho * kPi / 2;
                const double s = rho > 0 ? std::sin(theta) / rho : 0;
                const double d[3] = {u * s, v * s, std::cos(theta)};
                for (int i = 0; i < landmarks.size(); ++i) {
                    const double dot = d[0] * dirs[i][0] + d[1] * dirs[i][1] + d[2] * dirs[i][2];
                    if (dot > std::cos(5 * kPi / 180))
                        colour = landmarks[i].colour;
                }
            }
            image.setPixelColor(x, y, colour);
        }
    return image;
}

// Centre of the pixels near `colour`, or (-1, -1).
QPointF centroid(const QImage &image, QColor colour)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50
                && std::abs(c.blue() - colour.blue()) < 50) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n > 20 ? QPointF(sx / n + 0.5, sy / n + 0.5) : QPointF(-1, -1);
}

class FisheyeFixture : public TileTest
{
};

} // namespace

TEST_F(FisheyeFixture, OurDewarpedViewAgreesWithV360)
{
    REQUIRE_GL();
    if (!testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";

    const double yaw = 25, pitch = 15, fov = 90;
    const QList<Landmark> landmarks = {
        {yaw, pitch, QColor(255, 0, 255)},           // the view's centre
        {yaw + 22, pitch, QColor(255, 0, 0)},        // right of it
        {yaw - 22, pitch, QColor(0, 220, 0)},        // left
        {yaw, pitch + 22, QColor(0, 0, 255)},        // above
        {yaw, pitch - 22, QColor(0, 220, 220)},     // below (not yellow: the bar texts are)
    };
    const int side = 480;
    const QImage fisheye = fisheyePicture(side, landmarks);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("fisheye.png")), out = dir.filePath(QStringLiteral("flat.png"));
    ASSERT_TRUE(fisheye.save(in));
    const int view = 400;
    const QString filter = QStringLiteral("v360=input=fisheye:output=flat:ih_fov=180:iv_fov=180:h_fov=%1:v_fov=%1:"
                                          "yaw=%2:pitch=%3:w=%4:h=%4:interp=linear")
                               .arg(fov)
                               .arg(yaw)
                               .arg(pitch)
                               .arg(view);
    const testsupport::ProcessResult r = testsupport::runProcess(
        QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", in, "-vf", filter, "-frames:v", "1", out});
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QImage flat = QImage(out).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(flat.size(), QSize(view, view));

    // Our picture: the fisheye square with its circle at (0.55, 0.5), 4:3.
    QImage picture(640, 480, QImage::Format_RGBA8888);
    picture.fill(Qt::black);
    {
        QPainter p(&picture);
        p.drawImage(int(0.55 * 640) - side / 2, 0, fisheye);
    }
    OPGLWidget *tile = dynamic_cast<OPGLWidget *>(makeTile(QRect(0, 0, view, view), false, IDPWidget::OPGL_WIDGET));
    ASSERT_NE(tile, nullptr);
    CHANNEL_DB_ITEM row;
    row.cam_type = 2;
    row.cam_detail = OPGLWidget::WALL;
    tile->setChannelInfo(row, 0);
    OPGLSurface *surface = tile->surface();
    ASSERT_TRUE(surface->isFisheye());
    surface->setViewScale(float(180 / fov));
    surface->setViewAngles(QVector3D(kTiltSign * float(pitch), kTurnSign * float(yaw), 0));
    surface->updateFisheyeView();
    ASSERT_FLOAT_EQ(surface->viewAngles().y(), kTurnSign * float(yaw)) << "the turn was clamped";
    FakeSite site;
    tile->setSite(&site, 0, 0);
    ASSERT_EQ(tile->pushImage(picture.constBits(), 640, 480, 0, &site, 0, 20240131, 120000, 640, 480), 0);
    // The bars would cover the landmarks' colours only at the edges; the
    // surface alone is compared.
    const QImage ours = surface->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(surface->fisheyeProgramReady());
    overlaytest::saveScreenshot(flat, QStringLiteral("fisheye_v360_flat.png"));
    overlaytest::saveScreenshot(ours, QStringLiteral("fisheye_ours.png"));

    const QPointF centre(view / 2.0, view / 2.0);
    const double half = view / 2.0, halfFov = fov / 2 * kPi / 180;
    // The centre colour agrees.
    const QColor middle = ours.pixelColor(view / 2, view / 2), theirs = flat.pixelColor(view / 2, view / 2);
    EXPECT_LT(std::abs(middle.red() - theirs.red()) + std::abs(middle.green() - theirs.green())
                  + std::abs(middle.blue() - theirs.blue()),
              40)
        << "centre colours " << qPrintable(middle.name()) << " " << qPrintable(theirs.name());
    for (int i = 0; i < landmarks.size(); ++i) {
        SCOPED_TRACE(i);
        const QPointF a = centroid(flat, landmarks[i].colour), b = centroid(ours, landmarks[i].colour);
        ASSERT_GE(a.x(), 0) << "landmark missing from the v360 view";
        ASSERT_GE(b.x(), 0) << "landmark missing from our view";
        // v360's rectilinear position into our equidistant one.
        const QPointF rel = (a - centre) / half;
        const double rv = std::hypot(rel.x(), rel.y());
        const double ro = rv > 0 ? std::atan(rv * std::tan(halfFov)) / halfFov : 0;
        const QPointF expected = centre + (rv > 0 ? rel * (ro / rv) : QPointF()) * half;
        EXPECT_NEAR(b.x(), expected.x(), 6) << "v360 at " << a.x() << "," << a.y();
        EXPECT_NEAR(b.y(), expected.y(), 6) << "v360 at " << a.x() << "," << a.y();
    }
}
