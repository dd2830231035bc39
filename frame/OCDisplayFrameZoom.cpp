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

// The main window's answering slots, by the page's query signals.
struct BarQuery {
    const char *signal;
    const char *slot;
};
const BarQuery kBarQueries[] = {
    {SIGNAL(signalLeftBarVisible()), SLOT(slotLeftBarVisible())},
    {SIGNAL(signalRightBarVisible()), SLOT(slotRightBarVisible())},
    {SIGNAL(signalBottomBarVisible()), SLOT(slotBottomBarVisible())},
    {SIGNAL(signalCalendarVisible()), SLOT(slotCalendarVisible())},
    {SIGNAL(signalLeftBarGeometry()), SLOT(slotLeftBarGeometry())},
    {SIGNAL(signalRightBarGeometry()), SLOT(slotRightBarGeometry())},
    {SIGNAL(signalBottomBarGeometry()), SLOT(slotBottomBarGeometry())},
    {SIGNAL(signalPTZBarVisible()), SLOT(slotPTZBarVisible())},
};

} // namespace

void OCDisplayFrame::connectBarQueries(QWidget *window)
{
    for (const BarQuery &q : kBarQueries) {
        disconnect(this, q.signal, nullptr, nullptr);
        // A window without the slot (a test stand-in) has no such bar: the
        // signal then answers false or an empty rectangle.
        if (window && window->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(q.slot + 1)) >= 0)
            connect(this, q.signal, window, q.slot, Qt::DirectConnection);
    }
}

void OCDisplayFrame::barSizes(int &left, int &right, int &bottom)
{
    left = emit signalLeftBarVisible() ? emit signalLeftBarGeometry().width() : 0;
    right = emit signalRightBarVisible() ? emit signalRightBarGeometry().width() : 0;
    bottom = emit signalBottomBarVisible() ? emit signalBottomBarGeometry().height() : 0;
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

bool OCDisplayFrame::onLargeScreen() const
{
    const QRect screen = screenOfWindow ? screenOfWindow() : screenRectOfWidget(mainWindow, false);
    return screen.width() > kLargeScreenWidth;
}

void OCDisplayFrame::applyMinimumSize(IDPWidget *tile) const
{
    tile->minimumTileWidth = largeScreen ? 1280 : 640;
    tile->minimumTileHeight = largeScreen ? 800 : 480;
}

void OCDisplayFrame::slotEndOfResize()
{
    endOfResizeTimer.stop();
    settling = false;
    const bool large = onLargeScreen();
    if (large != largeScreen) {
        largeScreen = large;
        QMutexLocker lock(&widgetMutex);
        for (IDPWidget *tile : qAsConst(widgetList))
            applyMinimumSize(tile);
    }
    // A slide still running would carry the tiles off the cells set here.
    stopRunningSlides();
    displayLayout->relayout(nullptr, QEasingCurve::OutCubic);
}
