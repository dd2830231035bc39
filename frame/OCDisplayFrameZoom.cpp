// Wheel zoom, pan and resizing of the page: the wheel zooms the whole grid
// about the cursor, a left drag pans a grid larger than the page, and one
// second after the last wheel step or resize the page lays the grid out again
// and picks the main-stream threshold for the screen. GUI thread only.

#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"

#include "Configuration.h"
#include "UiHelpers.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {

constexpr int kSettleMs = 1000;
// One zoom step per 400 ms inwards and per 500 ms outwards.
constexpr qint64 kZoomInIntervalMs = 400;
constexpr qint64 kZoomOutIntervalMs = 500;
// Above this screen width a tile needs a larger size for the main stream;
// switching off at the same width keeps the choice steady.
constexpr int kLargeScreenWidth = 3800;
constexpr int kOutBack = 34;

// Asks the main window, by its slot's name, for a bar's state; a window
// without that slot (a test stand-in) has no such bar.
bool hasSlot(QWidget *window, const char *slot)
{
    return window && window->metaObject()->indexOfMethod(QByteArray(QByteArray(slot) + "()").constData()) >= 0;
}

bool askMainWindow(QWidget *window, const char *slot, bool &answer)
{
    return hasSlot(window, slot)
           && QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
}

bool askMainWindow(QWidget *window, const char *slot, QRect &answer)
{
    return hasSlot(window, slot)
           && QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, Q_RETURN_ARG(QRect, answer));
}

int shownBar(QWidget *window, const char *visibleSlot, const char *geometrySlot, bool width)
{
    bool shown = false;
    QRect bar;
    if (askMainWindow(window, visibleSlot, shown) && shown && askMainWindow(window, geometrySlot, bar))
        return width ? bar.width() : bar.height();
    return 0;
}

} // namespace

void OCDisplayFrame::barSizes(int &left, int &right, int &bottom) const
{
    left = shownBar(mainWindow, "slotLeftBarVisible", "slotLeftBarGeometry", true);
    right = shownBar(mainWindow, "slotRightBarVisible", "slotRightBarGeometry", true);
    bottom = shownBar(mainWindow, "slotBottomBarVisible", "slotBottomBarGeometry", false);
}

void OCDisplayFrame::computeDisplayArea(bool, QSize size)
{
    QRect area = rect();
    if (size.width() > 0 && size.height() > 0) {
        area.setSize(size);
    } else {
        // A fresh layout ends any zoom: the tiles may be resized again.
        if (gridPanning)
            setResizeBlocked(false);
        gridPanning = gridZoomedFar = false;
        displayLayout->setPanAnchor(QPoint(-1, -1));
    }
    // The side and bottom bars lie over the page: tiles keep clear of the
    // ones the window shows.
    int left = 0, right = 0, bottom = 0;
    barSizes(left, right, bottom);
    if (left)
        area.setLeft(left);
    area.setRight(area.right() - right);
    area.setBottom(area.bottom() - bottom);
    if (area.width() < 1 || area.height() < 1)
        area = rect();
    // A grid zoomed past the room stays in it: nothing of the page shows
    // through or beside the bars.
    if (area == QRect(QPoint(0, 0), size.width() > 0 && size.height() > 0 ? size : this->size()))
        clearMask();
    else
        setMask(QRegion(area));
    displayLayout->setArea(area);
}

void OCDisplayFrame::setResizeBlocked(bool on)
{
    QMutexLocker lock(&widgetMutex);
    for (IDPWidget *tile : qAsConst(widgetList))
        tile->setResizeBlocked(on);
}

QRect OCDisplayFrame::zoomStep(QRect area, int delta, QPoint pos)
{
    const int n = displayLayout->getColumnCount();
    if (n <= 0 || area.width() <= 0 || area.height() <= 0)
        return area;
    const QRect page = rect();
    const int cell = area.width() / n;
    const double px = pos.x() - area.x(), py = pos.y() - area.y();
    const double aw = area.width(), ah = area.height();
    double nx = 0, ny = 0, nw = 0, nh = 0;
    if (delta > 0) {
        // The cells are already wider than half the page.
        if (cell > 0.5 * page.width())
            return area;
        nw = 2 * aw;
        nh = 2 * ah;
        if (nw > 2.5 * page.width()) {
            gridZoomedFar = true;
            streamBySize(hoverWidget);
        }
        nx = area.x() - (nw - aw) * px / aw;
        ny = area.y() - (nh - ah) * py / ah;
    } else {
        const double factor = widgetList.size() >= 64 ? 0.5 : 0.3;
        nw = factor * aw;
        nh = factor * ah;
        gridZoomedFar = false;
        streamBySize(hoverWidget);
        nx = area.x() + (aw - nw) * px / aw;
        ny = area.y() + (ah - nh) * py / ah;
        // Keep the grid against the margins.
        if (nx > page.x() + g_configuration.leftSpace)
            nx = page.x() + g_configuration.leftSpace;
        if (ny > page.y() + g_configuration.topSpace)
            ny = page.y() + g_configuration.topSpace;
        if (nx + nw - 1 < page.right() - g_configuration.rightSpace)
            nx = page.right() - g_configuration.rightSpace - nw;
        if (ny + nh - 1 < page.bottom() - g_configuration.bottomSpace)
            ny = page.bottom() - g_configuration.bottomSpace - nh;
    }
    const QRect zoomed{int(nx), int(ny), int(nw), int(nh)};
    int left = 0, right = 0, bottom = 0;
    barSizes(left, right, bottom);
    if (page.width() < zoomed.width() + left + right || page.height() < zoomed.height() + bottom) {
        if (!gridPanning)
            setResizeBlocked(true);
        gridPanning = true;
    } else {
        if (gridPanning)
            setResizeBlocked(false);
        gridPanning = false;
        displayLayout->setPanAnchor(QPoint(-1, -1));
    }
    return zoomed;
}

void OCDisplayFrame::wheelEvent(QWheelEvent *event)
{
    settling = true;
    endOfResizeTimer.start(kSettleMs);
    if (widgetList.isEmpty())
        return;
    const QPoint pos = event->position().toPoint();
    // A tile's own digital zoom takes precedence.
    IDPWidget *under = nullptr;
    if (displayLayout->widgetAt(pos, under) && under && (under->isDigitalZoom() || under->isMaximized()))
        return;
    if (currentTile && (currentTile->isDigitalZoom() || currentTile->isMaximized())
        && currentTile->getTileGeometry().contains(pos))
        return;
    const int delta = event->angleDelta().y();
    const qint64 t = now();
    if (t - lastWheelTime <= (delta >= 0 ? kZoomInIntervalMs : kZoomOutIntervalMs))
        return;
    lastWheelTime = t;
    if (popupWidget && popupWidget->isPoppedUp())
        popupWidget->animatePopup(false, popupWidget->getTileGeometry());
    popupWidget = nullptr;
    const QRect before = displayLayout->getArea();
    const QRect zoomed = zoomStep(before, delta, pos);
    displayLayout->setArea(zoomed);
    if (zoomed != before) {
        animationGroup->stop();
        animationGroup->clear();
        if (gridPanning) {
            displayLayout->relayout(animationGroup, QEasingCurve::OutCubic);
            animationGroup->start();
        } else {
            // The grid fits again: back to its normal layout.
            relayoutAnimationGroup->stop();
            relayoutAnimationGroup->clear();
            relayoutWidgets(relayoutAnimationGroup, kOutBack);
            relayoutAnimationGroup->start();
        }
    }
    QWidget::wheelEvent(event);
}

void OCDisplayFrame::panGrid(QPoint pos)
{
    const QPoint anchor = displayLayout->getPanAnchor();
    if (anchor != QPoint(-1, -1)) {
        displayLayout->setArea(displayLayout->getArea().translated(pos - anchor));
        displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
    }
    displayLayout->setPanAnchor(pos);
}

void OCDisplayFrame::resizeEvent(QResizeEvent *event)
{
    stopRunningSlides();
    computeDisplayArea(false, event->size());
    displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
    endOfResizeTimer.start(kSettleMs);
    QWidget::resizeEvent(event);
}

void OCDisplayFrame::slotEndOfResize()
{
    endOfResizeTimer.stop();
    settling = false;
    const QRect screen = screenOfWindow ? screenOfWindow() : screenRectOfWidget(mainWindow, false);
    const bool large = screen.width() > kLargeScreenWidth;
    if (large != largeScreen) {
        largeScreen = large;
        QMutexLocker lock(&widgetMutex);
        for (IDPWidget *tile : qAsConst(widgetList)) {
            tile->minimumTileWidth = large ? 1280 : 640;
            tile->minimumTileHeight = large ? 800 : 480;
        }
    }
    // A slide still running would carry the tiles off the cells set here.
    stopRunningSlides();
    displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
}
