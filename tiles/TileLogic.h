#pragma once
// What a tile decides without being a widget: the zoom and pan arithmetic,
// the double-click rule, border zones and border dragging, the PTZ direction
// of a point, picture rectangles, frame counting and the texts the render
// tick asks for, and the maximise / pop-up state. The painter tile and the
// OpenGL tile both keep one and do only the widget work themselves.
//
// GUI thread only.

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

class TileLogic
{
public:
    TileLogic();

    // ---- Clock (milliseconds since the epoch); tests inject their own ----
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    qint64 now() const { return m_clock(); }

    // ---- Double-click rule ----
    static constexpr qint64 doubleClickMs = 600;
    enum class Press { Ordinary, DoubleClick, Swallowed };
    // A left press: with zoom and PTZ off, a press less than 600 ms after the
    // previous one is the second of a double click (DoubleClick the first
    // time, Swallowed while a double click is still being handled).
    Press leftPress(bool zoomOrPtz);
    // A double click reported by the system: true when it should be sent.
    bool systemDoubleClick();
    // A left release: true when it belongs to a double click (and is eaten).
    bool swallowLeftRelease();
    qint64 lastPressMs = 0;
    bool doubleClickSent = false;
    bool swallowRelease = false;

    // ---- Digital zoom: picture area (pan, base x scale) in tile coordinates ----
    bool digitalZoom = false;
    float baseWidth = 0, baseHeight = 0;
    float scaleX = 1, scaleY = 1;
    float panX = 0, panY = 0;
    void setBaseSize(QSize size);
    void resetZoom();
    QRect pictureArea() const;
    bool isZoomed() const { return scaleX != 1 || scaleY != 1 || panX != 0 || panY != 0; }
    // One wheel step around `pointer` (tile coordinates) on `current`, with
    // `tile` the tile's own rectangle: at most ten times the tile's width in,
    // and when zooming out kept near the tile with the settings' margins.
    static QRect zoomRect(const QRect &current, const QRect &tile, QPoint pointer, int delta,
                          int pixelDeltaY, int leftSpace, int topSpace, int rightSpace, int bottomSpace);
    // Takes a wheel step's area as the new pan and scale, then keeps the
    // picture covering the tile.
    void applyZoomArea(const QRect &area);
    // Drags the zoomed picture by `delta`, then keeps it covering the tile.
    void panBy(QPoint delta);
    void clampPan();

    // ---- Border zones and border dragging (frame coordinates) ----
    enum Zone { None = 0, Left, Right, Top, Bottom, TopLeft, BottomLeft, TopRight, BottomRight };
    static constexpr int borderMargin = 10;
    // A drag never makes a tile smaller than twice the border margin.
    static constexpr int minimumDragSize = 2 * borderMargin;
    static int borderZone(const QRect &geometry, QPoint point);
    // The geometry after the edge(s) of `zone` follow `point`; `start` is the
    // drag point.
    static QRect dragGeometry(int zone, const QRect &geometry, QPoint point, QPoint start);
    bool resizeBlocked = false;
    int dragZone = None;
    QPoint dragPoint;

    // ---- PTZ ----
    bool ptzMode = false;
    // Direction 0..8 of `point` in `rect` (0 near the centre and in mode 2);
    // writes the speed 1..5 when `speed` was not 0.
    static int ptzPos(const QRect &rect, QPoint point, int &speed, int mode);

    // ---- Pictures ----
    // Larger pictures are refused (no decoder here makes them; a bad record could).
    static constexpr int maxPictureSide = 16384;
    // Cell of picture `index` of `count` in `tile` for an in-tile layout.
    static QRect channelRect(int layoutMode, int count, int index, const QRect &tile);
    // Where a picture of `picture` size goes in `cell`: the whole cell when
    // stretched, else fitted keeping its aspect and centred. An empty
    // picture gets an empty rectangle.
    static QRect fitPicture(QSize picture, const QRect &cell, bool stretch);
    // Width and height of the event highlight's rounded rectangle.
    static QSizeF highlightSize(QSize tile, int inset);

    // ---- Frame counting and the tick's texts ----
    // A new picture of `hhmmss` was consumed; true when a new second began.
    bool countPicture(int hhmmss);
    // Nothing: no repaint; Quiet: the count restarted without a text (a
    // playback tile at end of data); NoData / Waiting: set that text.
    enum class NoPictureText { Nothing, Quiet, NoData, Waiting };
    // A tick found no new picture on a channel.
    NoPictureText noPictureTick(bool noVideo, bool playback, bool endOfData);
    static constexpr int noPictureTicks = 300;
    int currentSecond = -1;
    int picturesInSecond = 0;
    int fps = 0;
    int ticksWithoutPicture = 0;
    // Moves the highlight's pulse after a repaint-worthy tick.
    void advancePulse();
    float pulse = 0;

    // ---- Geometry state ----
    bool maximized = false;
    bool poppedUp = false;
    QRect normalRect, popupHomeRect, maximizedRect;
    bool buttonRowPinned = false;

private:
    Clock m_clock;
};
