#pragma once
// The OpenGL tile: the painter tile's bars, menus, panels, statuses, timers
// and contract, with its pictures drawn by an OpenGL surface that fills the
// tile under the bars. What differs from the painter tile: pictures go to
// textures, the render tick marks pictures seen (painting consumes them),
// zoom and pan are a float transform with a rotation by Ctrl and the wheel,
// fisheye channels are dewarped and steered by drag and wheel, and a PTZ
// release is sent 100 ms after the press ends.
//
// GUI thread only.

#include "NDWidget.h"
#include "OPGLSurface.h"

#include <QTimer>
#include <QVector3D>

class OPGLWidget : public NDWidget, private OPGLSurface::Host
{
    Q_OBJECT

public:
    enum FISHEYE_ORIENT { CEILING = 0, TABLE = 1, WALL = 2 };
    Q_ENUM(FISHEYE_ORIENT)

    // The surface format the OpenGL tiles need; set as the default before
    // the application object exists.
    static QSurfaceFormat surfaceFormat() { return OPGLSurface::surfaceFormat(); }

    OPGLWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode,
               int channelCount);
    ~OPGLWidget() override;

    OPGLSurface *surface() const { return m_surface; }
    // Where the surface draws the picture of a one-channel tile, in the tile's
    // coordinates before zoom; empty without a picture or with more channels.
    QRect pictureRect(int index) const override;
    // From the surface, painted once more without the border.
    QImage printPicture() override;
    // Whether the PTZ pad was placed on a tile larger than the minimum.
    bool overlayIconLarge() const { return m_overlayIconLarge; }
    // Delay between the end of a PTZ press and its stop code.
    static constexpr int ptzReleaseDelayMs = 100;

    // The refresh after a resize comes sooner than the painter tile's.
    static constexpr int resizeRefreshMs = 800;

public slots:
    void slotZoomClicked(bool checked) override;
    // The area editor's new-rectangle signal ends here; nothing to do.
    void slotNewDragRect(int rectIndex);
    void slotPtzSignal(int direction, int speed, bool press) override;
    void setOverlayIcon(int index) override;

public:
    void addChannel(ISite *site, int channel) override;
    int removeChannel(ISite *site, int channel) override;
    void clearChannels() override;
    void tick() override;
    void lockFrames() override {}
    void unlockFrames() override {}
    void setZoomPan(float panX, float panY, float zoomX, float zoomY) override;
    void setChannelInfo(const CHANNEL_DB_ITEM &row, int index) override;
    void setBackgroundColor(QColor color) override;
    int getFps() override { return m_surface->getFps(); }
    // Stores the shown flag and shows or hides the tile; no refresh follows.
    void setShownWithRefresh(bool on) override;
    // Only a changed text reaches the top bar.
    void setTopText(int item, QString text) override;
    // The surface's bands take the colour; the top bar too, the bottom bar
    // widget not.
    void setBarColor(QColor color) override;
    void setBottomBarColor(QColor color) override;

protected:
    // The tile's own repaints (bars, border, statuses) go to the surface,
    // which paints them; Qt does not repaint it with its parent.
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    void storePicture(int index, const uchar *rgba, int width, int height) override;
    void storeOverlay(const PUSHVIDEO &video) override;
    bool takeNewPicture(DISPLAY_CHANNEL &channel) override;
    void repaintAfterTick() override;
    QString refreshedGridText() override { return QString(); }
    // Both bands in the OpenGL bar colour once one was set.
    void paintBars(QPainter &painter) override;

private:
    bool surfaceSuspended() override { return isSuspended(); }
    bool surfaceStretch() override { return stretchPictures(); }
    void surfacePainted(int index) override;
    void surfacePaintOver(QPainter &painter) override;
    // Sends a stop code still waiting for its delay now.
    void flushPtzRelease();

    OPGLSurface *m_surface = nullptr;
    QTimer m_ptzReleaseTimer;
    int m_pendingReleaseDirection = 0;
    bool m_overlayIconLarge = false;
    bool m_barColorSet = false;  // setBarColor or setBottomBarColor was called
    // A surface repaint asked by the tile and not done yet: the tile's next
    // paint (which the surface's own repaint can cause) does not ask again.
    bool m_surfaceRepaintAsked = false;

    // Fisheye drag: the angles and point at the left press.
    QVector3D m_savedAngles;
    QPoint m_dragStart, m_lastMouse;
    bool m_dragging = false;
};
