/*
 * Holds the arithmetic and the small state machines behind a video tile. A left press goes through
 * leftPress and its release through swallowLeftRelease, which share two flags and the time of the
 * last press. A wheel step is worked out by zoomRect, which touches no state, and takes effect
 * when applyZoomArea stores it as pan and scale; that needs a base size set before. Picture
 * counting and the highlight's pulse are tied together by fps.
 */
#include "TileLogic.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

TileLogic::TileLogic()
    : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    lastPressMs = now();
}

void TileLogic::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The old press time came from the other clock, so a difference taken across the two would
    // mean nothing.
    lastPressMs = now();
}

TileLogic::Press TileLogic::leftPress(bool zoomOrPtz)
{
    const qint64 t = now();
    // Presses at 1000, 1500 and 1900 ms give Ordinary, DoubleClick and Swallowed. The time moves
    // on with each press, so a fast run stays swallowed until a gap of 600 ms or more.
    if (!zoomOrPtz && t - lastPressMs < doubleClickMs) {
        lastPressMs = t;
        if (doubleClickSent || swallowRelease)
            return Press::Swallowed;
        doubleClickSent = true;
        swallowRelease = true;
        return Press::DoubleClick;
    }
    doubleClickSent = false;
    lastPressMs = t;
    return Press::Ordinary;
}

bool TileLogic::systemDoubleClick()
{
    // False when leftPress has already sent this double click, so that it is not handled twice.
    if (doubleClickSent || swallowRelease)
        return false;
    swallowRelease = true;
    return true;
}

bool TileLogic::swallowLeftRelease()
{
    if (!doubleClickSent && !swallowRelease)
        return false;
    // doubleClickSent stays set, so later releases are eaten too until an ordinary press clears
    // it.
    swallowRelease = false;
    return true;
}

void TileLogic::setBaseSize(QSize size)
{
    baseWidth = float(size.width());
    baseHeight = float(size.height());
}

void TileLogic::resetZoom()
{
    scaleX = scaleY = 1;
    panX = panY = 0;
}

QRect TileLogic::pictureArea() const
{
    return QRect(int(panX), int(panY), int(baseWidth * scaleX), int(baseHeight * scaleY));
}

QRect TileLogic::zoomRect(const QRect &current, const QRect &tile, QPoint pointer, int delta,
                          int pixelDeltaY, int leftSpace, int topSpace, int rightSpace, int bottomSpace)
{
    // An empty area would make the divisions by w / 2 and h / 2 below divide by zero.
    if (delta == 0 || current.width() <= 0 || current.height() <= 0)
        return current;
    const double a = pointer.x() - current.left();
    const double b = pointer.y() - current.top();
    const double w = current.width();
    const double h = current.height();
    const bool big = std::abs(pixelDeltaY) > 200;
    if (delta > 0) {
        if (w > 10.0 * tile.width())
            return current;
        const double m = big ? 2.0 : 1.3;
        // Keeps the picture point under the pointer in place: with left 0, width 1000, pointer at
        // 250 and factor 1.3, left becomes -75 and width 1300, and a quarter of 1300 from -75 is
        // 250 again.
        const double left = current.left() - (a / (w / 2)) * ((w * m - w) / 2);
        const double top = current.top() - (b / (h / 2)) * ((h * m - h) / 2);
        return QRect(int(left), int(top), int(w * m), int(h * m));
    }
    const double m = big ? 0.5 : 0.7;
    double left = current.left() + (a / (w / 2)) * ((w - w * m) / 2);
    double top = current.top() + (b / (h / 2)) * ((h - h * m) / 2);
    left = std::min(left, double(tile.left() + leftSpace));
    top = std::min(top, double(tile.top() + topSpace));
    const double nw = w * m;
    const double nh = h * m;
    const double right = tile.left() + tile.width() - rightSpace;
    const double bottom = tile.top() + tile.height() - bottomSpace;
    // Applied after the left limit, so the right edge wins when the picture is narrower than the
    // space between the margins.
    if (left + nw < right)
        left = right - nw;
    if (top + nh < bottom)
        top = bottom - nh;
    return QRect(int(left), int(top), int(nw), int(nh));
}

void TileLogic::applyZoomArea(const QRect &area)
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return;
    panX = float(area.x());
    panY = float(area.y());
    // An area smaller than the base counts as scale 1, and clampPan then brings the pan back to 0.
    scaleX = std::max(1.0f, float(area.width()) / baseWidth);
    scaleY = std::max(1.0f, float(area.height()) / baseHeight);
    clampPan();
}

void TileLogic::panBy(QPoint delta)
{
    panX += float(delta.x());
    panY += float(delta.y());
    clampPan();
}

void TileLogic::clampPan()
{
    // At base width 1000 and scale 1.3 the pan may run from -300 to 0; beyond either end a strip
    // of the tile would be uncovered.
    panX = std::max(std::min(panX, 0.0f), -(baseWidth * scaleX - baseWidth));
    panY = std::max(std::min(panY, 0.0f), -(baseHeight * scaleY - baseHeight));
}

int TileLogic::borderZone(const QRect &g, QPoint p)
{
    // For a tile at x 0 and 100 wide, 0 to 9 is the left column, 10 to 90 the middle and 91 on the
    // right.
    const int column = p.x() < g.x() + borderMargin ? 0 : (p.x() > g.x() + g.width() - borderMargin ? 2 : 1);
    const int row = p.y() < g.y() + borderMargin ? 0 : (p.y() > g.y() + g.height() - borderMargin ? 2 : 1);
    static const int zones[3][3] = {
        {TopLeft, Left, BottomLeft},  // left column: top, middle, bottom
        {Top, None, Bottom},
        {TopRight, Right, BottomRight},
    };
    return zones[column][row];
}

QRect TileLogic::dragGeometry(int zone, const QRect &g, QPoint p, QPoint start)
{
    const bool left = zone == Left || zone == TopLeft || zone == BottomLeft;
    const bool right = zone == Right || zone == TopRight || zone == BottomRight;
    const bool top = zone == Top || zone == TopLeft || zone == TopRight;
    const bool bottom = zone == Bottom || zone == BottomLeft || zone == BottomRight;
    int x = g.x(), y = g.y(), width = g.width(), height = g.height();
    if (left) {
        // With x 100, width 200 and the pointer at 290, the width stops at 20 and x becomes 280.
        width = std::max(minimumDragSize, g.width() + g.x() - p.x());
        x = g.x() + g.width() - width;  // the right edge stays
    }
    if (right)
        width = std::max(minimumDragSize, p.x() + g.width() - start.x());
    if (top) {
        height = std::max(minimumDragSize, g.height() + g.y() - p.y());
        y = g.y() + g.height() - height;
    }
    if (bottom)
        height = std::max(minimumDragSize, p.y() + g.height() - start.y());
    return QRect(x, y, width, height);
}

// Directions run clockwise from 1 for up, through 3 right, 5 down and 7 left, with the diagonals
// between.
int TileLogic::ptzPos(const QRect &rect, QPoint point, int &speed, int mode)
{
    const int cx = rect.left() + rect.width() / 2;
    const int cy = rect.top() + rect.height() / 2;
    const float dx = float(cx - point.x());
    const float dy = float(std::abs(cy - point.y()));
    const float d = std::sqrt(dx * dx + dy * dy);
    const int halfHeight = rect.height() / 2;
    if (mode == 2 || halfHeight == 0)
        return 0;
    if (d / float(halfHeight) <= (mode == 1 ? 0.09f : 0.1f))
        return 0;
    // Cosine of the angle from the vertical; the centre check above has already returned for d of
    // 0.
    const float ratio = dy / d;
    const bool rightSide = cx < point.x();
    const bool below = cy < point.y();
    int direction;
    if (ratio >= std::cos(22.5f * float(M_PI) / 180.0f))
        direction = below ? 5 : 1;
    else if (ratio < std::cos(67.5f * float(M_PI) / 180.0f))
        direction = rightSide ? 3 : 7;
    else if (below)
        direction = rightSide ? 4 : 6;
    else
        direction = rightSide ? 2 : 8;
    const int half = (direction == 1 || direction == 5) ? halfHeight : rect.width() / 2;
    // In a rectangle 400 wide, a point 120 to the right of the centre gives 1 + 3 = 4. A speed of
    // 0 passed in stays 0.
    if (speed != 0 && half > 0)
        speed = std::min(5, 1 + int(5.0f * d / float(half)));
    return direction;
}

QRect TileLogic::channelRect(int layoutMode, int count, int index, const QRect &tile)
{
    if (count <= 0)
        return QRect();
    QRect r = tile;
    if (layoutMode == 1) {
        // Whole-pixel division: three cells in a width of 100 get 33 each and the last column
        // stays free.
        const int w = tile.width() / count;
        r = QRect(tile.x() + index * w, tile.y(), w, tile.height());
    } else if (layoutMode == 2) {
        const int h = tile.height() / count;
        r = QRect(tile.x(), tile.y() + index * h, tile.width(), h);
    } else if (layoutMode == 3 && count == 4) {
        const int w = tile.width() / 2;
        const int h = tile.height() / 2;
        r = QRect(tile.x() + (index % 2) * w, tile.y() + (index / 2) * h, w, h);
    }
    return r;
}

QRect TileLogic::fitPicture(QSize picture, const QRect &cell, bool stretch)
{
    if (picture.isEmpty() || cell.isEmpty())
        return QRect();
    if (stretch)
        return cell;
    const double pictureRatio = double(picture.height()) / picture.width();
    const double cellRatio = double(cell.height()) / cell.width();
    // The picture is relatively wider than the cell, so width decides: 800x400 in a 400x300 cell
    // becomes 400x200, 50 down.
    if (pictureRatio <= cellRatio) {
        const int h = int(picture.height() * (double(cell.width()) / picture.width()));
        return QRect(cell.x(), cell.y() + (cell.height() - h) / 2, cell.width(), h);
    }
    const int w = int(picture.width() * (double(cell.height()) / picture.height()));
    return QRect(cell.x() + (cell.width() - w) / 2, cell.y(), w, cell.height());
}

QSizeF TileLogic::highlightSize(QSize tile, int inset)
{
    if (tile.height() <= 0)
        return QSizeF();
    const double h = tile.height() - inset;
    return QSizeF(double(tile.width()) / tile.height() * h, h);
}

bool TileLogic::countPicture(int hhmmss)
{
    ticksWithoutPicture = 0;
    if (hhmmss == currentSecond) {
        ++picturesInSecond;
        return false;
    }
    // The finished second's count becomes the rate, and the picture that opened the new second
    // counts as its first.
    fps = picturesInSecond;
    picturesInSecond = 1;
    currentSecond = hhmmss;
    return true;
}

TileLogic::NoPictureText TileLogic::noPictureTick(bool noVideo, bool playback, bool endOfData)
{
    if (noVideo)
        return NoPictureText::Nothing;
    // 300 ticks pass silently and the next one reports, then the count starts again.
    if (++ticksWithoutPicture <= noPictureTicks)
        return NoPictureText::Nothing;
    ticksWithoutPicture = 0;
    if (playback && endOfData)
        return NoPictureText::Quiet;
    return playback ? NoPictureText::NoData : NoPictureText::Waiting;
}

void TileLogic::advancePulse()
{
    // Checked before the step, so the pulse can pass 128 for one call before it returns to 25.
    if (pulse < 25 || pulse > 128)
        pulse = 25;
    // Keeps the division below from dividing by zero before a full second has been counted.
    if (fps == 0)
        fps = 1;
    pulse += 30.0f / float(fps);
}
