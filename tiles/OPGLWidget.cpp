// The OpenGL tile: the painter tile with an OpenGL picture surface, and the
// operations that differ from the painter tile.

#include "OPGLWidget.h"

#include "DragRectWidget.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

OPGLWidget::OPGLWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode,
                       int channelCount)
    : NDWidget(mainWindow, frame, type, layoutMode, channelCount)
{
    // The surface paints the whole tile; no painted background under it.
    setStyleSheet(QString());
    m_bannerColor = QColor(255, 0, 0);
    m_highlightRoundness = 0;
    m_unselectedBorderWidth = 4;
    m_surface = new OPGLSurface(this, layoutMode, getChannelCount(), this);
    // Input belongs to the tile; the surface only draws.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface->setGeometry(rect());
    m_surface->lower();
    m_surface->setSuspended(false);  // the tile's own state decides
    m_ptzReleaseTimer.setSingleShot(true);
    connect(&m_ptzReleaseTimer, &QTimer::timeout, this,
            [this] { NDWidget::slotPtzSignal(m_pendingReleaseDirection, 1, false); });
    connect(getDragRectWidget(), &DragRectWidget::signalNewDragRect, this, &OPGLWidget::slotNewDragRect);
    // Nothing emits it yet; a main window with the receiver has it connected.
    if (mainWindow && mainWindow->metaObject()->indexOfSlot("slotPBGotoPlay(QDateTime)") >= 0)
        connect(this, SIGNAL(signalGotoPlay(QDateTime)), mainWindow, SLOT(slotPBGotoPlay(QDateTime)));
}

OPGLWidget::~OPGLWidget()
{
    // The surface holds textures of its own context: it goes first, while
    // the records it reports to still exist.
    delete m_surface;
    m_surface = nullptr;
}

// ---- Channels and pictures ----

void OPGLWidget::addChannel(ISite *site, int channel)
{
    NDWidget::addChannel(site, channel);
    if (m_surface)
        m_surface->addChannel(nullptr, -1);
}

int OPGLWidget::removeChannel(ISite *site, int channel)
{
    if (m_surface)
        for (int i = getChannelCount() - 1; i >= 0; --i)
            if (getSite(i) == site && getChannel(i) == channel)
                m_surface->removeChannelAt(i);
    return NDWidget::removeChannel(site, channel);
}

void OPGLWidget::clearChannels()
{
    NDWidget::clearChannels();
    if (m_surface)
        m_surface->clearChannels();
}

void OPGLWidget::storePicture(int index, const uchar *rgba, int width, int height)
{
    const DISPLAY_CHANNEL *record = channelRecord(index);
    if (!m_surface || !record)
        return;
    // Textures take RGBA: a kept next picture, held in the painter tiles'
    // format, goes back to it.
    QImage back;
    if (!rgba) {
        const QImage *converted = convertedPicture(width, height);
        if (!converted)
            return;
        back = converted->convertToFormat(QImage::Format_RGBA8888);
        rgba = back.constBits();
    }
    m_surface->loadPicture(index, rgba, width, height, record->sourceWidth, record->sourceHeight);
}

void OPGLWidget::storeOverlay(const PUSHVIDEO &video)
{
    m_surface->loadOverlay(video.pixels, video.width, video.height, video.sourceWidth, video.sourceHeight,
                           video.overlayMargins.data());
}

// The tick only marks a picture seen; painting it consumes it.
bool OPGLWidget::takeNewPicture(DISPLAY_CHANNEL &channel)
{
    if (!channel.newPicture || channel.seenByTick)
        return false;
    channel.seenByTick = true;
    return true;
}

void OPGLWidget::surfacePainted(int index)
{
    bool untold = false;
    if (DISPLAY_CHANNEL *record = channelRecord(index)) {
        untold = record->newPicture && !record->seenByTick;
        record->newPicture = false;
        record->seenByTick = false;
    }
    // Painted before a tick saw it: its site goes on from this picture.
    if (untold)
        tellPainted(index);
}

void OPGLWidget::paintEvent(QPaintEvent *)
{
    if (m_surfaceRepaintAsked)
        return;
    m_surfaceRepaintAsked = true;
    m_surface->update();
}

void OPGLWidget::surfacePaintOver(QPainter &painter)
{
    m_surfaceRepaintAsked = false;
    paintOverPictures(painter);
}

QImage OPGLWidget::printPicture()
{
    m_paintingPrint = true;
    const QImage frame = m_surface->grabFramebuffer();
    m_paintingPrint = false;
    // The screen gets its border back.
    m_surface->update();
    return frame.isNull() ? frame : frame.convertToFormat(QImage::Format_RGB32);
}

void OPGLWidget::repaintAfterTick()
{
    NDWidget::repaintAfterTick();
    m_surface->update();
}

void OPGLWidget::tick()
{
    NDWidget::tick();
    // The surface takes pictures into textures as it paints them, and keeps
    // the first after a blank until it has painted it.
    m_tickedPictures.clear();
    m_firstAwaitingPaint = 0;
}

// ---- Looks and geometry ----

void OPGLWidget::setBackgroundColor(QColor color)
{
    NDWidget::setBackgroundColor(color);
    m_surface->setBackgroundColor(color);
}

void OPGLWidget::setChannelInfo(const CHANNEL_DB_ITEM &row, int index)
{
    NDWidget::setChannelInfo(row, index);
    m_surface->setFisheye(row.cam_type == 2, row.cam_detail);
}

void OPGLWidget::resizeEvent(QResizeEvent *event)
{
    NDWidget::resizeEvent(event);
    if (isVisible())
        refreshTimer().start(resizeRefreshMs);
    m_surface->setGeometry(rect());
}

void OPGLWidget::slotNewDragRect(int) {}

void OPGLWidget::setShownWithRefresh(bool on)
{
    setShownFlag(on);
    setVisible(on);
}

void OPGLWidget::setTopText(int item, QString text)
{
    if (topBar() && topBar()->getText(item) != text)
        NDWidget::setTopText(item, text);
}

namespace {

// Playback tiles show the plain bar colour in their own red.
QColor barColorFor(QColor color, bool playback)
{
    return color == QColor(0, 0, 0, 80) && playback ? QColor(130, 50, 50, 140) : color;
}

} // namespace

void OPGLWidget::setBarColor(QColor color)
{
    color = barColorFor(color, isPlayback());
    // Set again every second by the window: the same colour paints nothing.
    if (m_barColorSet && m_surface->barColor() == color && (!topBar() || topBar()->backgroundColor() == color))
        return;
    m_barColorSet = true;
    m_surface->setBarColor(color);
    if (topBar())
        topBar()->setBackgroundColor(color);
    update();
}

void OPGLWidget::setBottomBarColor(QColor color)
{
    m_barColorSet = true;
    m_surface->setBarColor(barColorFor(color, isPlayback()));
    update();
}

void OPGLWidget::paintBars(QPainter &painter)
{
    const QColor band = m_barColorSet ? m_surface->barColor() : QColor();
    // As the painter tile: where a notice and the title would meet, the
    // title gives way.
    const bool noticeFirst = topBar() && bottomBar() && bottomBar()->showsNotice()
                             && bottomBar()->noticeCovers(titleArea());
    if (OCScreenMenu *top = topBar()) {
        top->paintBackground(&painter, band);
        if (!noticeFirst)
            top->paintTexts(&painter);
    }
    if (OCScreenBottomMenu *bottom = bottomBar()) {
        bottom->paintBackground(&painter, band);
        bottom->paintTexts(&painter, topBar() && !noticeFirst ? topBar()->textBottom() : 0);
    }
}

// ---- Digital zoom, rotation and the fisheye view ----

void OPGLWidget::slotZoomClicked(bool checked)
{
    NDWidget::slotZoomClicked(checked);
    m_surface->setDigitalZoom(checked);
}

void OPGLWidget::setZoomPan(float panX, float panY, float zoomX, float zoomY)
{
    m_surface->setZoomPan(panX, panY, zoomX, zoomY);
}

void OPGLWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_surface->isFisheye() && isDigitalZoom()) {
        // The press steers the view only.
        if (event->button() == Qt::LeftButton) {
            m_savedAngles = m_surface->viewAngles();
            m_dragStart = event->pos();
            m_dragging = true;
        } else if (event->button() == Qt::RightButton && m_dragging) {
            m_surface->setViewAngles(m_savedAngles);
            m_dragging = false;
            m_surface->updateFisheyeView();
            m_surface->update();
        }
        return;
    }
    m_lastMouse = event->pos();
    NDWidget::mousePressEvent(event);
}

void OPGLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    NDWidget::mouseReleaseEvent(event);
}

void OPGLWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_surface->isFisheye() && isDigitalZoom()) {
        if (m_dragging) {
            const QPoint d = event->pos() - m_dragStart;
            const float side = float(std::max(1, std::min(width(), height())));
            const float k = (m_surface->fieldOfView() / 180.0f) / side * 200.0f;
            m_surface->setViewAngles(QVector3D(m_savedAngles.x() + d.y() * k, m_savedAngles.y() + d.x() * k, 0));
            m_surface->updateFisheyeView();
            m_surface->update();
        }
        return;
    }
    if (isDigitalZoom() && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = event->pos() - m_lastMouse;
        setZoomPan(m_surface->panX() + d.x(), m_surface->panY() + d.y(), m_surface->zoomX(), m_surface->zoomY());
    }
    m_lastMouse = event->pos();
    NDWidget::mouseMoveEvent(event);
}

void OPGLWidget::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (m_surface->isFisheye() && isDigitalZoom()) {
        m_surface->setViewScale(m_surface->viewScale() * std::pow(2.0f, float(dy) / 500.0f));
        m_surface->update();
        return;
    }
    if (isPtzMode()) {
        const int direction = dy > 0 ? 9 : 10;
        slotPtzSignal(direction, 1, true);
        slotPtzSignal(direction, 1, false);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier) {
        float rotation = m_surface->rotation() + float(dy) * 0.1f;
        if (rotation > 2880 || rotation < -2880)
            rotation = 0;  // past half a turn either way
        m_surface->setRotation(rotation);
        return;
    }
    if (isMaximized() && m_surface->zoomX() == 1.0f)
        slotZoomClicked(dy > 0);
    if (isDigitalZoom()) {
        const float s = float(dy) * 0.003f;
        const QPointF cursor = event->position();
        setZoomPan(m_surface->panX() + s * std::trunc(float(width()) / 2 - float(cursor.x())),
                   m_surface->panY() + s * std::trunc(float(height()) / 2 - float(cursor.y())),
                   m_surface->zoomX() + s, m_surface->zoomY() + s);
    }
}

// ---- PTZ ----

void OPGLWidget::slotPtzSignal(int direction, int speed, bool press)
{
    // A stop still waiting goes before anything newer, so a camera never
    // gets a start followed by an old stop.
    flushPtzRelease();
    if (press) {
        NDWidget::slotPtzSignal(direction, speed, true);
        return;
    }
    m_pendingReleaseDirection = direction;
    m_ptzReleaseTimer.start(ptzReleaseDelayMs);
}

void OPGLWidget::flushPtzRelease()
{
    if (!m_ptzReleaseTimer.isActive())
        return;
    m_ptzReleaseTimer.stop();
    const int direction = m_pendingReleaseDirection;
    NDWidget::slotPtzSignal(direction, 1, false);
}

void OPGLWidget::setOverlayIcon(int)
{
    OCPTZPanel *pad = ptzPanel();
    m_overlayIconLarge = width() > minimumTileWidth && height() > minimumTileHeight;
    if (!pad)
        return;
    const int side = m_overlayIconLarge ? height() / 6 : height() / 2;
    pad->resize(side, side);
    pad->move(rect().center() - QPoint(side / 2, side / 2));
}

QRect OPGLWidget::pictureRect(int index) const
{
    if (!m_surface || index != 0 || m_surface->getChannelCount() != 1 || m_surface->textureSize(0).isEmpty())
        return QRect();
    const QSizeF size = m_surface->pictureSize(0);
    const QRect area = m_surface->geometry();
    const QSize shown(qRound(size.width()), qRound(size.height()));
    return QRect(area.topLeft() + QPoint((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2),
                 shown);
}
