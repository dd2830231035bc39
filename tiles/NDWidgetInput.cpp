// The painter tile's input: mouse, double click, wheel zoom, PTZ mode,
// border resizing driven by the frame, animations and the selection grid.

#include "NDWidget.h"

#include "Configuration.h"
#include "Editions.h"
#include "OCPTZPanel.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"
#include "SelectAreaStore.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QWheelEvent>

void NDWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        const TileLogic::Press press = m_logic.leftPress(m_logic.digitalZoom || m_logic.ptzMode);
        if (press != TileLogic::Press::Ordinary) {
            if (press == TileLogic::Press::DoubleClick) {
                emit signalDoubleClickOnView(this);
                m_popupMode = false;
            }
            return;
        }
    }
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        m_lastMousePos = event->pos();
        if (!m_logic.digitalZoom) {
            raise();
            // Information panels shown over the page stay above the tiles
            // of the grid (not above a tile filling the page).
            if (parentWidget() && !m_logic.maximized && !m_logic.poppedUp)
                for (OCInfoPanel *panel :
                     parentWidget()->findChildren<OCInfoPanel *>(QString(), Qt::FindDirectChildrenOnly))
                    panel->raise();
            m_logic.dragPoint = event->pos();
            m_logic.dragZone = getBorderZone(event->pos());
        }
        emit signalMousePress(this, event->modifiers() & Qt::ControlModifier,
                              event->buttons() & Qt::RightButton);
    }
    if (m_logic.ptzMode) {
        int speed = 1;
        const int direction = getPtzPos(rect(), event->pos(), speed, 1);
        slotPtzSignal(direction, speed, true);
    }
    QWidget::mousePressEvent(event);
}

void NDWidget::mouseDoubleClickEvent(QMouseEvent *)
{
    if (!m_logic.systemDoubleClick())
        return;
    m_popupMode = false;
    emit signalDoubleClickOnView(this);
}

void NDWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_logic.swallowLeftRelease())
            return;
        emit signalMouseRelease(this, event->modifiers() & Qt::ControlModifier);
    }
    if (m_logic.ptzMode) {
        int speed = 1;
        const int direction = getPtzPos(rect(), event->pos(), speed, 1);
        slotPtzSignal(direction, speed, false);
    }
    QWidget::mouseReleaseEvent(event);
}

void NDWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_logic.digitalZoom && (event->buttons() & Qt::LeftButton)) {
        m_logic.panBy(event->pos() - m_lastMousePos);
        update();
    }
    if (isPlayback()) {
        const int y = event->pos().y();
        if (y > height() / 2 - 50 && y < height()) {
            if (m_playbackBar) {
                // The bar's own height even while it is hidden (and has no geometry yet).
                m_playbackBar->setShown(true, m_playbackBar->sizeHint().height() * 3 < height());
                m_playCheckTimer.start(1000);
                m_hoverWatch.start();
                slotPlayCheckTimer();
            }
        } else {
            m_playCheckTimer.stop();
            if (m_playbackBar)
                m_playbackBar->setShown(false, false);
        }
    }
    m_lastMousePos = event->pos();
    QWidget::mouseMoveEvent(event);
}

void NDWidget::enterEvent(QEvent *event)
{
    m_enterTimer.start(500);
    QWidget::enterEvent(event);
}

void NDWidget::slotEnterTimer()
{
    m_enterTimer.stop();
    // Entered, then moved away from a cursor that stood still: no leave
    // came, and the tile is no longer under the cursor.
    if (!cursorOverTile())
        return;
    if (m_topBar)
        m_topBar->setButtonRowVisible(true);
    m_hoverWatch.start();
    emit signalEnterEvent(this, nullptr);
}

bool NDWidget::cursorOverTile() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void NDWidget::dropHoverIfCursorLeft()
{
    // Only while something of the hover shows or is due: asking for the
    // cursor costs a round trip to the display.
    const bool hovering = m_enterTimer.isActive() || (m_topBar && m_topBar->isButtonRowBuilt())
                          || (m_playbackBar && m_playbackBar->isVisible());
    if (!hovering || m_logic.buttonRowPinned)
        m_hoverWatch.stop();
    if (!hovering || m_logic.buttonRowPinned || cursorOverTile())
        return;
    m_hoverWatch.stop();
    m_enterTimer.stop();
    m_playCheckTimer.stop();
    if (m_topBar && m_topBar->isButtonRowBuilt())
        m_topBar->setButtonRowVisible(false);
    if (m_playbackBar)
        m_playbackBar->setShown(false, false);
    update();
}

void NDWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A panel over the page follows the tile.
    if (m_infoPanel && m_infoPanel->parentWidget() != this)
        placeInfoPanel();
    dropHoverIfCursorLeft();
}

void NDWidget::leaveEvent(QEvent *event)
{
    if (m_topBar)
        m_topBar->setButtonRowVisible(false);
    if (m_playbackBar)
        m_playbackBar->setShown(false, false);
    m_enterTimer.stop();
    m_playCheckTimer.stop();
    m_hoverWatch.stop();
    emit signalLeaveEvent(this, event);
    QWidget::leaveEvent(event);
}

// ---- Digital zoom ----

void NDWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (m_logic.maximized && m_logic.scaleX == 1)
        slotZoomClicked(delta > 0);
    if (!m_logic.digitalZoom)
        return;
    if (event->modifiers() == Qt::ControlModifier)
        return;
    m_logic.applyZoomArea(zoomRect(m_logic.pictureArea(), event));
    update();
}

QRect NDWidget::zoomRect(QRect current, QWheelEvent *event)
{
    if (!event)
        return current;
    // The tile's own rectangle: the picture area is in the tile's coordinates.
    return TileLogic::zoomRect(current, rect(), event->position().toPoint(), event->angleDelta().y(),
                               event->pixelDelta().y(), g_configuration.leftSpace, g_configuration.topSpace,
                               g_configuration.rightSpace, g_configuration.bottomSpace);
}

void NDWidget::slotZoomClicked(bool checked)
{
    if (!checked)
        m_logic.resetZoom();
    m_logic.digitalZoom = checked;
    setBottomItemVisible(OCScreenBottomMenu::DZoom, checked);
    setBottomText(OCScreenBottomMenu::DZoom, tr("D-ZOOM"));
    if (m_topBar)
        m_topBar->setZoomChecked(checked);
    if (m_playbackBar)
        m_playbackBar->setZoomChecked(checked);
    update();
}

// ---- PTZ ----

void NDWidget::slotPTZClicked(bool checked)
{
    m_logic.ptzMode = checked;
    if (m_topBar)
        m_topBar->setPtzChecked(checked);
    if (checked) {
        createPtzPanel(m_layout);
        if (m_ptzPanel) {
            m_ptzPanel->show();
            m_ptzPanel->updateIconSize(QSize());
        }
    } else {
        delete m_ptzPanel;
        delete m_ptzRow;
        m_ptzRow = nullptr;
    }
    setBottomItemVisible(OCScreenBottomMenu::Ptz, checked);
    setBottomText(OCScreenBottomMenu::Ptz, tr("PTZ"));
}

void NDWidget::createPtzPanel(QBoxLayout *layout)
{
    delete m_ptzPanel;
    delete m_ptzRow;
    m_ptzRow = new QHBoxLayout;
    m_ptzRow->setSpacing(0);
    m_ptzRow->setContentsMargins(2, 2, 2, 2);
    m_ptzPanel = new OCPTZPanel(this);
    m_ptzPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_ptzRow->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_ptzRow->addWidget(m_ptzPanel);
    m_ptzRow->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(m_ptzPanel, SIGNAL(signalPtzSignal(int,int,bool)), this, SLOT(slotPtzSignal(int,int,bool)));
    m_ptzPanel->hide();
    if (layout)
        layout->insertLayout(layout->count() - 1, m_ptzRow);
}

void NDWidget::setOverlayIcon(int)
{
    if (!m_ptzPanel)
        return;
    const bool large = width() > minimumTileWidth && height() > minimumTileHeight;
    const QSize size = large ? QSize(width() / 6, height() / 6) : QSize(width() / 3, height() / 3);
    m_ptzPanel->show();
    m_ptzPanel->resize(size);
    m_ptzPanel->move(rect().center() - QPoint(size.width() / 2, size.height() / 2));
}

void NDWidget::slotPtzSignal(int direction, int, bool press)
{
    emit signalPtzControl(getChannel(0), PTZCMD::fromDirection(direction, press));
}

int NDWidget::getPtzPos(QRect rect, QPoint point, int &speed, int mode)
{
    return TileLogic::ptzPos(rect, point, speed, mode);
}

// ---- Border resizing (frame coordinates) ----

int NDWidget::getBorderZone(QPoint point)
{
    return TileLogic::borderZone(geometry(), point);
}

static QPoint inFrame(QWidget *tile, QMouseEvent *event)
{
    QWidget *frame = tile->parentWidget();
    return frame ? frame->mapFromGlobal(event->globalPos()) : event->globalPos();
}

void NDWidget::borderDragPress(QMouseEvent *event)
{
    if (m_logic.digitalZoom || !event)
        return;
    raise();
    m_logic.dragPoint = inFrame(this, event);
    m_logic.dragZone = getBorderZone(m_logic.dragPoint);
}

void NDWidget::borderDragMove(QMouseEvent *event)
{
    if (m_logic.digitalZoom || m_logic.resizeBlocked || !event)
        return;
    if (m_logic.dragPoint.isNull())
        m_logic.dragPoint = event->pos();
    switch (getBorderZone(event->pos())) {
    case TileLogic::Left:
    case TileLogic::Right: setCursor(Qt::SizeHorCursor); break;
    case TileLogic::Top:
    case TileLogic::Bottom: setCursor(Qt::SizeVerCursor); break;
    case TileLogic::TopLeft:
    case TileLogic::BottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case TileLogic::TopRight:
    case TileLogic::BottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
    if (!(event->buttons() & Qt::LeftButton)
        || (event->pos() - m_logic.dragPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    if (m_logic.dragZone == TileLogic::None)
        setCursor(Qt::ArrowCursor);
    else
        setGeometry(TileLogic::dragGeometry(m_logic.dragZone, geometry(), inFrame(this, event), m_logic.dragPoint));
    m_logic.dragPoint = event->pos();
}

void NDWidget::borderDragRelease(QMouseEvent *event)
{
    m_logic.dragZone = TileLogic::None;
    m_logic.dragPoint = QPoint(0, 0);
    emit signalEndOfResize(event ? inFrame(this, event) : QPoint(-1, -1), this);
}

bool NDWidget::isLargerThanMinimum(bool onlyIfVisible)
{
    if (onlyIfVisible && !isVisible())
        return false;
    return width() > minimumTileWidth && height() > minimumTileHeight;
}

// ---- Animations ----

void NDWidget::startAnimation(const QRect &from, const QRect &to, int curve)
{
    m_animation->stop();
    m_animation->setDuration(200);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setEasingCurve(QEasingCurve::Type(curve));
    m_animation->start();
}

void NDWidget::animateMaximize(bool on, QRect target)
{
    if (on) {
        m_logic.normalRect = geometry();
        m_logic.maximizedRect = target;
        startAnimation(geometry(), target, QEasingCurve::OutCubic);
        raise();
        m_logic.maximized = true;
        return;
    }
    slotZoomClicked(false);
    if (target.width() != 0 || target.height() != 0) {
        startAnimation(target, m_logic.normalRect, QEasingCurve::OutCubic);
    } else {
        m_animation->stop();
        setGeometry(m_logic.normalRect);
    }
    m_logic.maximized = false;
}

void NDWidget::maximizeNow(QRect target)
{
    m_logic.maximized = true;
    m_logic.normalRect = target;
    m_logic.maximizedRect = target;
    if (m_topBar)
        m_topBar->hide();
    setGeometry(target);
    raise();
}

void NDWidget::animatePopup(bool on, QRect target)
{
    if (on) {
        m_logic.popupHomeRect = geometry();
        startAnimation(m_logic.popupHomeRect, target, QEasingCurve::OutExpo);
        raise();
        m_logic.poppedUp = true;
        return;
    }
    if (!target.isEmpty()) {
        startAnimation(target, m_logic.popupHomeRect, QEasingCurve::OutExpo);
    } else {
        m_animation->stop();
        setGeometry(m_logic.popupHomeRect);
    }
    m_logic.poppedUp = false;
}

void NDWidget::stopAnimation()
{
    m_animation->stop();
    if (m_logic.maximized) {
        setGeometry(m_logic.normalRect);
        m_logic.maximized = false;
    }
    if (m_logic.poppedUp) {
        setGeometry(m_logic.popupHomeRect);
        m_logic.poppedUp = false;
    }
}

void NDWidget::toggleTopButtonRow()
{
    if (!m_topBar)
        return;
    if (m_logic.buttonRowPinned) {
        m_topBar->setButtonRowVisible(false);
        m_logic.buttonRowPinned = false;
    } else {
        m_logic.buttonRowPinned = true;
        m_topBar->setButtonRowVisible(true);
    }
}

// ---- Selection grid ----

void NDWidget::slotSelectionAreaClicked(bool checked, bool readOnly)
{
    CHANNEL_DB_ITEM row;
    const bool haveRow = getChannelInfo(row, 0);
    selectionGridShown = checked;
    if (checked) {
        showSelectionGrid(QString::fromUtf8(row.select_area));
        if (m_topBar)
            m_topBar->raise();
        update();
        return;
    }
    const QString text = hideSelectionGrid();
    update();
    if (readOnly || text.isNull() || !selectAreaChanged(row.select_area, text))
        return;
    row.select_area = text.toUtf8();
    setChannelInfo(row, 0);
    // The database is shared: only select_area of a row that came from it is
    // written, never a tile's default row.
    if (haveRow)
        storeSelectArea(row.id, text);
    emit signalChangeChannelGrid(this, text);
}
