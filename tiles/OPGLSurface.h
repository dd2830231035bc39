#pragma once
// The OpenGL tile's picture surface: per-channel textures fed with decoded
// RGBA pictures, the picture transform (fit, pan, zoom, rotation), the
// overview box while zoomed and the fisheye view. The tile it sits in paints
// its bars, texts and border over the pictures through the Host; a surface
// on its own draws the bar bands and the border itself. Picture geometry
// follows the painter tile so both show the same picture in the same place.
//
// GUI thread only. Textures are touched only with this tile's own context
// current; a picture that arrives before the context exists is kept and
// uploaded when the context is made.

#include "ISite.h"
#include "IDPWidget.h"
#include "SiteRecords.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QRecursiveMutex>
#include <QSizeF>
#include <QVector3D>
#include <QVector>

#include <memory>

class QOpenGLShaderProgram;
class QSurfaceFormat;

class OPGLSurface : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    // The tile around the surface: what it decides and what it paints.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual bool surfaceSuspended() = 0;
        // Whether pictures fill the tile instead of keeping their aspect.
        virtual bool surfaceStretch() = 0;
        // Channel `index` was drawn with its newest picture.
        virtual void surfacePainted(int index) = 0;
        // The painter pass over the pictures (bars, texts, border).
        virtual void surfacePaintOver(QPainter &painter) = 0;
    };

    enum FISHEYE_ORIENT { CEILING = 0, TABLE = 1, WALL = 2 };
    Q_ENUM(FISHEYE_ORIENT)

    // The surface format the OpenGL tiles need (compatibility profile, depth
    // 24); set as the default before the application object exists.
    static QSurfaceFormat surfaceFormat();

    OPGLSurface(QWidget *parent, int layoutMode = 0, int channelCount = 1, Host *host = nullptr);
    ~OPGLSurface() override;

    // ---- Channels and pictures ----
    void addChannel(ISite *site, int channel);
    // Drops channel `index` and its texture.
    void removeChannelAt(int index);
    void clearChannels();
    // Takes a picture into channel `index` with no gate (the tile decided);
    // false when the picture or the index is unusable.
    bool loadPicture(int index, const uchar *rgba, int width, int height, int sourceWidth, int sourceHeight);
    // The overlay picture of channel index 0 with its four margins.
    bool loadOverlay(const uchar *rgba, int width, int height, int sourceWidth, int sourceHeight,
                     const float margins[4]);
    int getChannelCount() const { return m_channels.size(); }
    void setSuspended(bool on);
    bool isSuspended() const { return m_host ? m_host->surfaceSuspended() : m_suspended; }
    int getContentWidth();
    int getContentHeight();
    // Texture name of a channel (0 = none) and its size.
    unsigned textureName(int index) const;
    QSize textureSize(int index) const;
    // Textures this tile holds right now.
    int liveTextureCount() const { return m_liveTextures; }

    // ---- Picture transform ----
    void setAspectRatio(float ratio) { m_aspectRatio = ratio; }
    float getAspectRatio() const { return m_aspectRatio; }
    void setDigitalZoom(bool on);
    bool isDigitalZoom() const { return m_digitalZoom; }
    void setMaximized(bool on) { m_maximized = on; }
    bool isMaximized() const { return m_maximized; }
    void setZoomPan(float panX, float panY, float zoomX, float zoomY);
    float panX() const { return m_panX; }
    float panY() const { return m_panY; }
    float zoomX() const { return m_zoomX; }
    float zoomY() const { return m_zoomY; }
    float rotation() const { return m_rotation; }
    // Sixteenths of a degree.
    void setRotation(float rotation) { m_rotation = rotation; }
    // Width and height the picture of `index` takes in the tile before zoom.
    QSizeF pictureSize(int index, bool layoutRules = true);

    // ---- Looks ----
    void setSelected(bool on);
    void setBorderColor(QColor color);
    void setBackgroundColor(QColor color);
    void setBarColor(QColor color);
    QColor barColor() const { return m_barColor; }

    // ---- Fisheye ----
    void setFisheye(bool on, int orientation);
    bool isFisheye() const { return m_fisheye; }
    void setFisheyeOrientation(int orientation);
    void updateFisheyeView();
    QVector3D viewAngles() const { return m_viewAngles; }
    void setViewAngles(QVector3D angles) { m_viewAngles = angles; }
    float viewScale() const { return m_viewScale; }
    void setViewScale(float scale);
    float fieldOfView() const { return m_fieldOfView; }
    const QMatrix4x4 &viewRotation() const { return m_viewRotation; }
    // False when the fisheye program did not link (the normal one stands in).
    bool fisheyeProgramReady() const { return m_fisheyeReady; }

    int getFps() const { return m_fps; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void buildVertexBuffer();
    void upload(DISPLAY_CHANNEL &record, const uchar *rgba, int width, int height);
    void uploadPending();
    void freeTextures();
    void countPaint();
    bool stretchPictures() const;
    void keepPending(DISPLAY_CHANNEL &record, const uchar *rgba, int width, int height);

    Host *m_host = nullptr;

    DISPLAY_CHANNEL m_overlay;  // the overlay picture's texture and size
    bool m_overlayPresent = false;
    float m_overlayMargins[4] = {};

    QRecursiveMutex m_channelLock;
    QVector<DISPLAY_CHANNEL *> m_channels;
    int m_layoutMode = 0;
    int m_liveTextures = 0;

    float m_W = 0, m_H = 0;
    float m_aspectRatio = -1;
    float m_panX = 0, m_panY = 0, m_zoomX = 1, m_zoomY = 1, m_rotation = 0;
    bool m_suspended = true, m_digitalZoom = false, m_selected = false, m_maximized = false;
    QColor m_background = Qt::black, m_border = Qt::darkGray, m_barColor = QColor(0, 0, 0, 80);

    bool m_glReady = false;
    std::unique_ptr<QOpenGLShaderProgram> m_normal, m_fisheyeProgram;
    bool m_fisheyeReady = false;
    QOpenGLBuffer m_vertexBuffer{QOpenGLBuffer::VertexBuffer};

    QElapsedTimer m_fpsTimer;
    qint64 m_lastPaint = 0, m_fpsAccumulator = 0;
    int m_paintCount = 0, m_fps = 0;

    bool m_fisheye = false;
    int m_orientation = CEILING;
    QVector3D m_viewAngles;
    float m_viewScale = 1.0f, m_fieldOfView = 180.0f;
    QMatrix4x4 m_viewRotation;
};
