// The OpenGL tile's picture surface: textures, the picture programs and the
// drawing of one frame.

#include "OPGLSurface.h"

#include "Configuration.h"
#include "TileLogic.h"

#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The normal program's stages when the shader files cannot be read.
const char *const builtInVertex = "attribute highp vec4 vertex;\n"
                                  "attribute mediump vec4 texCoord;\n"
                                  "uniform mediump mat4 matrix;\n"
                                  "varying mediump vec4 texc;\n"
                                  "void main() { gl_Position = matrix * vertex; texc = texCoord; }\n";
// Takes only the inputs the built-in vertex stage and paintGL supply, so either built-in stage can
// stand in without new uniforms.
const char *const builtInFragment = "uniform sampler2D texture;\n"
                                    "varying mediump vec4 texc;\n"
                                    "void main() { gl_FragColor = texture2D(texture, texc.st); }\n";

const char *const shaderFolder = ":/SHADERS/Resources/shaders/";

// Gives an empty array when the file cannot be opened; initializeGL reads that as a missing stage
// and falls back.
QByteArray readShader(const char *name)
{
    QFile file(QString::fromLatin1(shaderFolder) + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Quads 0 to 2: the picture, the overview box, the fisheye picture.
const float fixedQuads[3][4][2] = {
    {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}},
    {{0.25f, 0.25f}, {0.25f, 0.45f}, {0.45f, 0.45f}, {0.45f, 0.25f}},
    {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}},
};
// Position x, y, z, then texture s, t. The strides and offsets in paintGL rest on this order.
constexpr int floatsPerVertex = 5;

// Appends four corners in triangle fan order: left top, left bottom, right bottom, right top, with
// texture coordinates (0,0), (0,1), (1,1), (1,0). Under paintGL's projection, where y grows
// downwards, this puts the first pixel row on top and makes the quad front facing, so back face
// culling keeps it.
void appendQuad(QVector<float> &out, float left, float top, float right, float bottom)
{
    const float corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    for (int v = 0; v < 4; ++v)
        out << corners[v][0] << corners[v][1] << 0.0f << (v >= 2 ? 1.0f : 0.0f) << (v == 1 || v == 2 ? 1.0f : 0.0f);
}

} // namespace

// The built-in stages use attribute, varying and gl_FragColor, which a core profile does not
// accept, hence the compatibility profile.
QSurfaceFormat OPGLSurface::surfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    return format;
}

// Starts with channelCount empty records (no site, channel -1), so loadPicture has valid indexes
// at once. m_suspended starts true: without a host, nothing is drawn until setSuspended(false).
OPGLSurface::OPGLSurface(QWidget *parent, int layoutMode, int channelCount, Host *host)
    : QOpenGLWidget(parent), m_host(host), m_layoutMode(layoutMode)
{
    setMouseTracking(true);
    for (int i = 0; i < channelCount; ++i)
        addChannel(nullptr, -1);
    m_fpsTimer.start();
}

// GL objects can only be deleted with their context current, so the buffer and both programs go
// here and not with the members. If initializeGL never ran there are none to delete. The channel
// records belong to the surface and are deleted in either case.
OPGLSurface::~OPGLSurface()
{
    if (m_glReady) {
        makeCurrent();
        freeTextures();
        m_vertexBuffer.destroy();
        m_normal.reset();
        m_fisheyeProgram.reset();
        doneCurrent();
    }
    qDeleteAll(m_channels);
}

// Needs the context current. The overlay's record is added to a copy of the list, so its texture
// is freed by the same loop without becoming a channel.
void OPGLSurface::freeTextures()
{
    QVector<DISPLAY_CHANNEL *> records = m_channels;
    records << &m_overlay;
    for (DISPLAY_CHANNEL *c : records) {
        if (c->pictureIndex) {
            GLuint name = GLuint(c->pictureIndex);
            glDeleteTextures(1, &name);
            c->pictureIndex = 0;
            --m_liveTextures;
        }
    }
}

// The surface owns the new record. Its position is the list size before appending, which is its
// index at that moment.
void OPGLSurface::addChannel(ISite *site, int channel)
{
    QMutexLocker lock(&m_channelLock);
    auto *record = new DISPLAY_CHANNEL;
    record->site = site;
    record->channel = channel;
    record->position = m_channels.size();
    m_channels.append(record);
}

// An index out of range is ignored. The unique_ptr deletes the record on leaving, after its
// texture is gone; the later channels move down by one index.
void OPGLSurface::removeChannelAt(int index)
{
    QMutexLocker lock(&m_channelLock);
    if (index < 0 || index >= m_channels.size())
        return;
    std::unique_ptr<DISPLAY_CHANNEL> record(m_channels.takeAt(index));
    if (record->pictureIndex && m_glReady) {
        makeCurrent();
        GLuint name = GLuint(record->pictureIndex);
        glDeleteTextures(1, &name);
        --m_liveTextures;
        doneCurrent();
    }
}

// Holds the lock while removeChannelAt takes it again, which works only because the mutex is
// recursive. Removing from the end keeps the remaining indexes unchanged.
void OPGLSurface::clearChannels()
{
    QMutexLocker lock(&m_channelLock);
    while (!m_channels.isEmpty())
        removeChannelAt(m_channels.size() - 1);
}

// The flag counts only for a surface without a host; with one, isSuspended asks the host instead.
void OPGLSurface::setSuspended(bool on)
{
    m_suspended = on;
    update();
}

unsigned OPGLSurface::textureName(int index) const
{
    return index >= 0 && index < m_channels.size() ? unsigned(m_channels[index]->pictureIndex) : 0;
}

// The size of the uploaded texture, not of a picture still waiting for the context. An index out
// of range gives an invalid QSize.
QSize OPGLSurface::textureSize(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return QSize();
    return QSize(m_channels[index]->textureWidth, m_channels[index]->textureHeight);
}

// The largest source width over all channels, 0 while none is known. Width and height are searched
// separately, so they can come from different channels: 1920x1080 beside 1280x1200 gives 1920 and
// 1200.
int OPGLSurface::getContentWidth()
{
    QMutexLocker lock(&m_channelLock);
    int largest = 0;
    for (const DISPLAY_CHANNEL *c : m_channels)
        largest = std::max(largest, c->sourceWidth);
    return largest;
}

int OPGLSurface::getContentHeight()
{
    QMutexLocker lock(&m_channelLock);
    int largest = 0;
    for (const DISPLAY_CHANNEL *c : m_channels)
        largest = std::max(largest, c->sourceHeight);
    return largest;
}

// Expects tightly packed RGBA, width * height * 4 bytes. The pixels are uploaded or copied before
// the return, so the caller may reuse its buffer. A refused picture leaves the record as it was.
// The source size is kept apart from the decoded one, because pictureSize takes the aspect from
// the source.
bool OPGLSurface::loadPicture(int index, const uchar *rgba, int width, int height, int sourceWidth,
                              int sourceHeight)
{
    if (!rgba || width <= 0 || height <= 0 || width > TileLogic::maxPictureSide || height > TileLogic::maxPictureSide)
        return false;
    QMutexLocker lock(&m_channelLock);
    if (index < 0 || index >= m_channels.size())
        return false;
    DISPLAY_CHANNEL &record = *m_channels[index];
    record.width = width;
    record.height = height;
    record.sourceWidth = sourceWidth;
    record.sourceHeight = sourceHeight;
    keepPending(record, rgba, width, height);
    return true;
}

// Uploads now when the context exists, else keeps the picture for initializeGL.
void OPGLSurface::keepPending(DISPLAY_CHANNEL &record, const uchar *rgba, int width, int height)
{
    if (m_glReady) {
        makeCurrent();
        upload(record, rgba, width, height);
        doneCurrent();
        // An older waiting picture must go, or the next uploadPending would put it over the one
        // just uploaded.
        record.pixelBuffer.clear();
    } else {
        // A deep copy, since the caller's buffer need not outlive this call.
        record.pixelBuffer = QByteArray(reinterpret_cast<const char *>(rgba), width * height * 4);
    }
    update();
}

// The margins are left, top, right and bottom, as fractions of the drawn picture's size; paintGL
// widens the projection by them. The overlay shares keepPending with the channels, so it too can
// arrive before the context.
bool OPGLSurface::loadOverlay(const uchar *rgba, int width, int height, int sourceWidth, int sourceHeight,
                              const float margins[4])
{
    if (!rgba || width <= 0 || height <= 0 || width > TileLogic::maxPictureSide || height > TileLogic::maxPictureSide)
        return false;
    QMutexLocker lock(&m_channelLock);
    m_overlayPresent = true;
    m_overlay.width = width;
    m_overlay.height = height;
    m_overlay.sourceWidth = sourceWidth;
    m_overlay.sourceHeight = sourceHeight;
    for (int i = 0; i < 4; ++i)
        m_overlayMargins[i] = margins[i];
    keepPending(m_overlay, rgba, width, height);
    return true;
}

// Needs the tile's context current.
void OPGLSurface::upload(DISPLAY_CHANNEL &record, const uchar *rgba, int width, int height)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Same size: the pixels are replaced in place, which keeps the texture's name and the live
    // count. Any other size needs new storage, so the old texture is deleted and a new one made.
    if (record.pictureIndex && record.textureWidth == width && record.textureHeight == height) {
        glBindTexture(GL_TEXTURE_2D, GLuint(record.pictureIndex));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return;
    }
    GLuint name = 0;
    if (record.pictureIndex) {
        name = GLuint(record.pictureIndex);
        glDeleteTextures(1, &name);
        --m_liveTextures;
    }
    glGenTextures(1, &name);
    ++m_liveTextures;
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter wants mipmaps, and none are made here; without this line the
    // texture would be incomplete and not sample the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from mixing in pixels of the opposite edge along the border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    record.pictureIndex = int(name);
    record.textureWidth = width;
    record.textureHeight = height;
}

// Needs the context current. Once the context exists keepPending uploads directly, so the calls
// from paintGL normally find nothing waiting.
void OPGLSurface::uploadPending()
{
    QMutexLocker lock(&m_channelLock);
    QVector<DISPLAY_CHANNEL *> records = m_channels;
    records << &m_overlay;
    for (DISPLAY_CHANNEL *c : records) {
        // The buffer must match the recorded size, so a 640x480 picture needs 1228800 bytes. A
        // record that never had a picture can match with 0 bytes, hence the second test.
        if (c->pixelBuffer.size() == c->width * c->height * 4 && !c->pixelBuffer.isEmpty()) {
            upload(*c, reinterpret_cast<const uchar *>(c->pixelBuffer.constData()), c->width, c->height);
            c->pixelBuffer.clear();
        }
    }
}

// Builds both programs and the vertex buffer, then uploads what arrived early. m_glReady is set
// once everything exists; from then on keepPending uploads directly and the destructor cleans up.
void OPGLSurface::initializeGL()
{
    initializeOpenGLFunctions();
    m_normal = std::make_unique<QOpenGLShaderProgram>();
    QByteArray vertex = readShader("normal_output.vert"), fragment = readShader("normal_output.frag");
    // The built-in stage is used when the file is missing and also when its source does not
    // compile. Each stage falls back on its own.
    if (vertex.isEmpty() || !m_normal->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex))
        m_normal->addShaderFromSourceCode(QOpenGLShader::Vertex, builtInVertex);
    if (fragment.isEmpty() || !m_normal->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment))
        m_normal->addShaderFromSourceCode(QOpenGLShader::Fragment, builtInFragment);
    // Locations must be bound before linking to take effect. paintGL feeds positions to 0 and
    // texture coordinates to 1.
    m_normal->bindAttributeLocation("vertex", 0);
    m_normal->bindAttributeLocation("texCoord", 1);
    if (!m_normal->link())
        qWarning() << "OpenGL tile: the picture program does not link:" << m_normal->log();

    m_fisheyeProgram = std::make_unique<QOpenGLShaderProgram>();
    // Unlike the normal program this one has no built-in stages: the first missing or failing
    // stage clears the flag and the rest are not added.
    bool built = true;
    const std::pair<QOpenGLShader::ShaderType, const char *> stages[] = {
        {QOpenGLShader::Vertex, "fisheye_output.vert"},
        {QOpenGLShader::Fragment, "fisheye_output.frag"},
        {QOpenGLShader::Fragment, "equidistant_proj.frag"}};
    for (const auto &stage : stages) {
        const QByteArray source = readShader(stage.second);
        built = built && !source.isEmpty() && m_fisheyeProgram->addShaderFromSourceCode(stage.first, source);
    }
    m_fisheyeProgram->bindAttributeLocation("vertex", 0);
    m_fisheyeReady = built && m_fisheyeProgram->link();
    static bool failureLogged = false;  // once per program, not per tile
    if (!m_fisheyeReady && !failureLogged) {
        failureLogged = true;
        qWarning() << "OpenGL tile: no fisheye program; fisheye channels are drawn flat:" << m_fisheyeProgram->log();
    }

    buildVertexBuffer();
    glClearColor(m_background.redF(), m_background.greenF(), m_background.blueF(), m_background.alphaF());
    setFisheyeOrientation(m_orientation);
    m_glReady = true;
    uploadPending();
}

// Fills the buffer with the three fixed quads, then one per channel in layouts 1 to 3. Vertices 0
// to 3 are the picture, 4 to 7 the overview box, 8 to 11 the fisheye quad, and channel i starts at
// 12 + 4 * i. paintGL computes its first vertex from this order, so change both together.
void OPGLSurface::buildVertexBuffer()
{
    QVector<float> table;
    for (const auto &quad : fixedQuads)
        appendQuad(table, quad[0][0], quad[0][1], quad[2][0], quad[2][1]);
    const int n = m_channels.size();
    if (m_layoutMode >= 1 && m_layoutMode <= 3 && n > 0) {
        // One quad per channel, however many channels the tile has.
        for (int i = 0; i < n; ++i) {
            // Layout 1 sets the channels side by side and layout 2 stacks them. With four
            // channels, channel 1 in layout 1 spans -0.25 to 0 across and the full height.
            if (m_layoutMode == 1)
                appendQuad(table, -0.5f + float(i) / n, -0.5f, -0.5f + float(i + 1) / n, 0.5f);
            else if (m_layoutMode == 2)
                appendQuad(table, -0.5f, -0.5f + float(i) / n, 0.5f, -0.5f + float(i + 1) / n);
            else {
                // A two by two grid: channels 0 to 3 are left top, right top, left bottom, right
                // bottom. Channel 4 lands on the left top quarter again.
                const float left = (i % 2) ? 0.0f : -0.5f, top = (i / 2 % 2) ? 0.0f : -0.5f;
                appendQuad(table, left, top, left + 0.5f, top + 0.5f);
            }
        }
    }
    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(table.constData(), int(table.size() * sizeof(float)));
    m_vertexBuffer.release();
}

void OPGLSurface::resizeGL(int w, int h)
{
    QMutexLocker lock(&m_channelLock);
    m_W = float(w);
    m_H = float(h);
}

// Without a host the setting decides, except that a maximized tile in a layout other than 0 keeps
// the aspect.
bool OPGLSurface::stretchPictures() const
{
    if (m_host)
        return m_host->surfaceStretch();
    return g_configuration.fillTheImage && !(m_maximized && m_layoutMode != 0);
}

// Fits the picture into the tile by its ratio r, height over width; an m_aspectRatio of -1 means
// taking it from the content. 1920x1080 in an 800x600 tile gives r = 0.5625 against 0.75, so the
// width stays 800 and the height becomes 450. With layoutRules false, neither field doubling nor
// stretching applies.
QSizeF OPGLSurface::pictureSize(int index, bool layoutRules)
{
    const float W = float(width()), H = float(height());
    float r = m_aspectRatio;
    if (r == -1) {
        const float cw = float(getContentWidth()), ch = float(getContentHeight());
        r = cw > 0 ? ch / cw : 0;
        // No content size yet: the texture's own ratio.
        if ((cw <= 0 || ch <= 0) && index >= 0 && index < m_channels.size() && m_channels[index]->textureWidth > 0)
            r = float(m_channels[index]->textureHeight) / float(m_channels[index]->textureWidth);
        // A 704x240 field has r = 0.34 and is fitted with 0.68.
        if (layoutRules && m_layoutMode == 0 && r > 0 && r < 0.5f)
            r *= 2;  // field pictures are shown at frame height
    }
    float w = W, h = H;
    // Without a usable ratio (zero, negative, infinite or not a number) the whole tile is taken.
    if (std::isfinite(r) && r > 0 && W > 0 && r != H / W) {
        if (r > H / W)
            w = H / r;
        else
            h = r * W;
    }
    if (layoutRules && stretchPictures())
        return QSizeF(W, H);
    return QSizeF(w, h);
}

// Limits the pan so the zoomed picture still covers its unzoomed place. At width 800 and zoom 2
// the pan may reach 400 either way; at zoom 1 it is 0. Zoom is raised to at least 1 first, which
// keeps the limits from turning negative, as std::clamp needs low <= high.
void OPGLSurface::setZoomPan(float panX, float panY, float zoomX, float zoomY)
{
    zoomX = std::max(1.0f, zoomX);
    zoomY = std::max(1.0f, zoomY);
    const QSizeF size = pictureSize(0, false);
    const float limitX = float(size.width()) * (zoomX - 1) / 2, limitY = float(size.height()) * (zoomY - 1) / 2;
    m_panX = std::clamp(panX, -limitX, limitX);
    m_panY = std::clamp(panY, -limitY, limitY);
    m_zoomX = zoomX;
    m_zoomY = zoomY;
    update();
}

// Switching off also drops zoom and pan, so the picture returns to its fitted place.
void OPGLSurface::setDigitalZoom(bool on)
{
    m_digitalZoom = on;
    if (!on)
        setZoomPan(0, 0, 1, 1);
    update();
}

void OPGLSurface::setSelected(bool on)
{
    m_selected = on;
    update();
}

void OPGLSurface::setBorderColor(QColor color)
{
    m_border = color;
    update();
}

void OPGLSurface::setBackgroundColor(QColor color)
{
    m_background = color;
    update();
}

void OPGLSurface::setBarColor(QColor color)
{
    m_barColor = color;
    update();
}

// Counts paints until more than 1000 ms have gathered, then publishes the count. Paints from 40 to
// 1000 ms in steps of 40 count to 25; the one at 1040 ms publishes 25 and opens the next interval
// as its first paint. The timer restarts there, so m_lastPaint returns to 0 with it.
void OPGLSurface::countPaint()
{
    const qint64 elapsed = m_fpsTimer.elapsed();
    m_fpsAccumulator += elapsed - m_lastPaint;
    if (m_fpsAccumulator > 1000) {
        m_fps = m_paintCount;
        m_paintCount = 1;
        m_fpsAccumulator = 0;
        m_fpsTimer.restart();
        m_lastPaint = 0;
        return;
    }
    ++m_paintCount;
    m_lastPaint = elapsed;
}

// Draws each channel that has a texture, then the overlay and overview box, then hands the painter
// to the host or draws bands and border itself. A suspended surface leaves before counting or
// drawing.
void OPGLSurface::paintGL()
{
    if (isSuspended())
        return;
    countPaint();
    uploadPending();
    const float W = m_W, H = m_H;
    // The painter draws the bands and the border last; native painting tells
    // it that the GL state underneath changed.
    QPainter painter(this);
    painter.beginNativePainting();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    QVector<DISPLAY_CHANNEL *> channels;
    {
        QMutexLocker lock(&m_channelLock);
        channels = m_channels;
    }
    // Channel quads start at index 3, after the fixed ones. The index also advances past channels
    // without a texture, so the others keep their places.
    int quad = 3;
    for (int i = 0; i < channels.size(); ++i, ++quad) {
        DISPLAY_CHANNEL &record = *channels[i];
        if (!record.pictureIndex)
            continue;
        record.newPicture = false;
        record.seenByTick = false;
        if (m_host)
            m_host->surfacePainted(i);
        const QSizeF size = pictureSize(i);
        const float w2 = float(size.width()), h2 = float(size.height());
        const bool fisheye = m_fisheye && m_fisheyeReady;
        QOpenGLShaderProgram *program = fisheye ? m_fisheyeProgram.get() : m_normal.get();
        program->bind();
        if (fisheye) {
            // Multiplied out, this scales the quad so that the shorter tile side runs from -1 to 1
            // and the longer one is extended by the aspect, with x mirrored. In a 1600x800 tile, x
            // runs from 2 to -2 and y from -1 to 1.
            QMatrix4x4 aspect;
            const float w = H > 0 ? W / H : 1;
            if (w >= 1)
                aspect.viewport(-w, -1, 2 * w, 2, 0, 1);
            else
                aspect.viewport(-1, -1 / w, 2, 2 / w, 0, 1);
            aspect.ortho(W, -W, -H, H, -1, 1);
            aspect.scale(W, H);
            // Maps -1..1 to texture coordinates: x to 0.925..0.175 and y to 1..0, both reversed.
            QMatrix4x4 texture;
            texture.translate(0.55f, 0.5f, 0);
            texture.scale(-0.375f, -0.5f, 1);
            program->setUniformValue("texture", 0);
            program->setUniformValue("aspectRatioTransformation", aspect);
            program->setUniformValue("textureTransformation", texture);
            program->setUniformValue("viewRotation", m_viewRotation);
            program->setUniformValue("viewScale", m_viewScale);
            program->enableAttributeArray(0);
        } else {
            // The last call acts first on a vertex: scale, rotate, pan, project. The projection
            // works in tile pixels with the origin in the centre and y downwards, so an 800 wide
            // picture spans -400 to 400 before zoom and pan.
            QMatrix4x4 matrix;
            matrix.ortho(-W / 2, W / 2, H / 2, -H / 2, -1, 1);
            matrix.translate(m_panX, m_panY, 0);
            // Sixteenths to degrees: 1440 turns the picture by 90.
            matrix.rotate(m_rotation / 16, 0, 0, 1);
            matrix.scale(w2 * m_zoomX, h2 * m_zoomY);
            program->setUniformValue("matrix", matrix);
            program->setUniformValue("texture", 0);
            program->enableAttributeArray(0);
            program->enableAttributeArray(1);
        }
        m_vertexBuffer.bind();
        program->setAttributeBuffer(0, GL_FLOAT, 0, 3, floatsPerVertex * sizeof(float));
        if (!fisheye)
            program->setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 2, floatsPerVertex * sizeof(float));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, GLuint(record.pictureIndex));
        // In layout 1 channel 1 has quad 4 and starts at vertex 16. Other layouts use the shared
        // picture quad, or the fisheye quad at vertex 8.
        const int first = m_layoutMode >= 1 && m_layoutMode <= 3 ? 4 * quad : (fisheye ? 8 : 0);
        // The fisheye quad goes straight to clip space, where its winding is
        // the back face: culling would drop it.
        if (fisheye)
            glDisable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLE_FAN, first, 4);
        if (fisheye)
            glEnable(GL_CULL_FACE);
        if (fisheye) {
            program->disableAttributeArray(0);
            program->release();
        }

        // The overlay picture and the overview box are drawn with the normal
        // program, never the fisheye one.
        if (m_overlayPresent && m_overlay.pictureIndex && m_layoutMode == 0 && i == 0 && !fisheye) {
            QMatrix4x4 matrix;
            // Widening the projection leaves room around the overlay: with W and w2 both 800 and a
            // left margin of 0.1, the left edge moves from -400 to -480.
            matrix.ortho(-W / 2 - w2 * m_overlayMargins[0], W / 2 + w2 * m_overlayMargins[2],
                         H / 2 + h2 * m_overlayMargins[3], -H / 2 - h2 * m_overlayMargins[1], -1, 1);
            // A larger z is nearer here, so 0.5 passes the depth test over the picture at 0; the
            // overview box at 1 lies in front of both.
            matrix.translate(m_panX, m_panY, 0.5f);
            matrix.rotate(m_rotation / 16, 0, 0, 1);
            matrix.scale(0.9f * w2 * m_zoomX, h2 * m_zoomY);
            m_normal->setUniformValue("matrix", matrix);
            glBindTexture(GL_TEXTURE_2D, GLuint(m_overlay.pictureIndex));
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
        // Tests m_fisheye, not the local flag, so a fisheye channel drawn flat for want of its
        // program gets no box either.
        if (m_digitalZoom && !m_fisheye && m_layoutMode == 0) {
            QMatrix4x4 matrix;
            matrix.ortho(-width() / 2.0f, width() / 2.0f, height() / 2.0f, -height() / 2.0f, -1, 1);
            matrix.translate(0, 0, 1);
            matrix.rotate(m_rotation / 16, 0, 0, 1);
            // Zoom and pan are left out, so the box shows the whole picture. It covers a fifth of
            // each side, 160x90 for an 800x450 picture, towards the right bottom corner.
            matrix.scale(w2, h2);
            m_normal->setUniformValue("matrix", matrix);
            m_normal->setUniformValue("texture", 0);
            // The overlay may have been bound last, so the channel's texture is bound again.
            glBindTexture(GL_TEXTURE_2D, GLuint(record.pictureIndex));
            glDrawArrays(GL_TRIANGLE_FAN, 4, 4);
        }
        if (!fisheye) {
            program->disableAttributeArray(0);
            program->disableAttributeArray(1);
            program->release();
        }
        m_vertexBuffer.release();
    }

    // Plain state before the bands and the border.
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    painter.endNativePainting();
    // With a host, bars, texts and border are its work, and the plain bands and border below are
    // skipped.
    if (m_host) {
        m_host->surfacePaintOver(painter);
        return;
    }

    const int band = 24;
    if (g_configuration.showTextBackground)
        painter.fillRect(QRectF(0, H - band, W, band), m_barColor);
    if (g_configuration.showTextBackgroundTop)
        painter.fillRect(QRectF(0, 0, W, band), m_barColor);
    QPen pen(m_border);
    // The pen is centred on the tile's edge, so only its inner half shows: 3 pixels when selected,
    // otherwise 2.
    pen.setWidth(m_selected ? 6 : 4);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, W, H));
}

// ---- Fisheye ----

void OPGLSurface::setFisheye(bool on, int orientation)
{
    m_fisheye = on;
    if (on)
        setFisheyeOrientation(orientation);
    update();
}

// A new orientation starts from the full 180 degree view with no tilt or turn, because the angle
// limits differ between orientations.
void OPGLSurface::setFisheyeOrientation(int orientation)
{
    m_orientation = orientation;
    m_viewScale = 1.0f;
    m_viewAngles = QVector3D(0, 0, 0);
    m_fieldOfView = 180.0f / m_viewScale;
    updateFisheyeView();
}

// A scale of 2 shows 90 degrees. Keeping the scale at 1 or more holds the field within 180, so the
// limit b in updateFisheyeView cannot go negative.
void OPGLSurface::setViewScale(float scale)
{
    m_viewScale = std::max(1.0f, scale);
    m_fieldOfView = 180.0f / m_viewScale;
    updateFisheyeView();
}

// Limits the angles for the field of view f and builds the rotation from them. At scale 3, f is
// 60, so a = 30, b = 60 and m = 30: ceiling tilt stays within 30..60, table within -60..-30, and
// wall tilt and turn within -60..60. Taking m as the smaller of a and b keeps each range in order.
void OPGLSurface::updateFisheyeView()
{
    const float f = m_fieldOfView, a = f / 2, b = (180 - f) / 2, m = std::min(a, b);
    QMatrix4x4 rotation;
    float tilt = m_viewAngles.x(), turn = m_viewAngles.y();
    switch (m_orientation) {
    case CEILING:
        tilt = std::clamp(tilt, m, b);
        // The tilt is multiplied in last and so acts first; the turn then swings the tilted view
        // around the z axis. It has no limit for ceiling and table.
        rotation.rotate(-turn, 0, 0, 1);
        rotation.rotate(tilt, 1, 0, 0);
        break;
    case TABLE:
        tilt = std::clamp(tilt, -b, -m);
        rotation.rotate(turn, 0, 0, 1);
        rotation.rotate(tilt, 1, 0, 0);
        break;
    case WALL:
        tilt = std::clamp(tilt, -b, b);
        turn = std::clamp(turn, -b, b);
        rotation.rotate(-turn, 0, 1, 0);
        rotation.rotate(tilt, 1, 0, 0);
        break;
    // An unknown orientation gets no rotation and keeps its stored angles unclamped.
    default:
        m_viewRotation = QMatrix4x4();
        return;
    }
    // The limited angles are stored back, so viewAngles reports the view in use and the next step
    // starts from there.
    m_viewAngles = QVector3D(tilt, turn, 0);
    m_viewRotation = rotation;
}
