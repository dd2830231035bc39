#include "DrawRectItem.h"

#include "OverlayPictures.h"

#include <QMouseEvent>
#include <QPushButton>

DrawRectItem::DrawRectItem(QWidget *parent)
    : QLabel(parent)
    , m_parent(parent)
{
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("pbClose"));
    connect(m_closeButton, &QPushButton::clicked, this, &DrawRectItem::slotCloseButton);
    m_closeButton->setIcon(overlayIcon(overlayPicturePath(QStringLiteral("top_close_nor_24.png"), false)));
    m_closeButton->setStyleSheet(QStringLiteral("background:transparent;"));
    m_closeButton->show();
    setMouseTracking(true);
}

namespace {

// Truncates to whole pixels; the small nudge keeps a fraction that came from
// a whole pixel (7 / 10 * 10 = 6.9999...) on that pixel.
int wholePixels(double v)
{
    return int(v + (v < 0 ? -1e-6 : 1e-6));
}

} // namespace

QRect DrawRectItem::absoluteFor(const QSize &parentSize) const
{
    return QRect(wholePixels(parentSize.width() * m_relative.x()), wholePixels(parentSize.height() * m_relative.y()),
                 wholePixels(parentSize.width() * m_relative.width()),
                 wholePixels(parentSize.height() * m_relative.height()));
}

void DrawRectItem::storeRect(const QRect &rect)
{
    const QSize size = m_parent ? m_parent->size() : QSize();
    // An overlay of no size gives no fractions; keep the last ones.
    if (size.width() > 0 && size.height() > 0) {
        const double w = size.width();
        const double h = size.height();
        m_relative = QRectF(rect.x() / w, rect.y() / h, rect.width() / w, rect.height() / h);
    }
    m_absolute = absoluteFor(size);
}

void DrawRectItem::placeFor(const QSize &parentSize)
{
    m_absolute = absoluteFor(parentSize);
    setGeometry(m_absolute);
}

bool DrawRectItem::inResizeCorner(const QPoint &pos) const
{
    return QRect(width() - kResizeCorner, height() - kResizeCorner, kResizeCorner, kResizeCorner).contains(pos);
}

void DrawRectItem::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(inResizeCorner(event->pos()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (!(event->buttons() & Qt::LeftButton) || m_pressX < 0)
        return;
    if (m_resizing) {
        const int w = event->pos().x() + m_resizeStart.width() - m_pressX;
        const int h = event->pos().y() + m_resizeStart.height() - m_pressY;
        setGeometry(QRect(m_resizeStart.topLeft(), QSize(w, h)));
        return;
    }
    m_moving = true;
    move(pos() + event->pos() - QPoint(m_pressX, m_pressY));
    // Kept as fractions too, so that a later resize of the overlay leaves the
    // item where it was moved to.
    storeRect(geometry());
}

void DrawRectItem::mousePressEvent(QMouseEvent *event)
{
    m_pressX = int(event->localPos().x());
    m_pressY = int(event->localPos().y());
    raise();
    if (inResizeCorner(event->pos())) {
        m_resizing = true;
        m_resizeStart = geometry();
    }
    // Taken here: a press on an item must not start a new one on the overlay.
    event->accept();
}

void DrawRectItem::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressX = -1;
    m_pressY = -1;
    m_resizing = false;
    m_moving = false;
    event->accept();
}

void DrawRectItem::resizeEvent(QResizeEvent *event)
{
    m_closeButton->setGeometry(width() - kCloseButtonSize, 0, kCloseButtonSize, kCloseButtonSize);
    m_closeButton->raise();
    storeRect(geometry());
    QLabel::resizeEvent(event);
}

void DrawRectItem::slotCloseButton()
{
    hide();
    emit signalCloseButton(this);
}

void DrawRectItem::slotTrackButton(bool)
{
    // The track button is never made; without it the flag turns on.
    if (m_trackButton && m_trackButton->isChecked()) {
        m_tracking = false;
        m_trackButton->setIcon(overlayIcon(QStringLiteral(":/ORVA/images/screenmenu/bt_analysis_p_16.png")));
    } else {
        m_tracking = true;
        if (m_trackButton)
            m_trackButton->setIcon(overlayIcon(QStringLiteral(":/ORVA/images/screenmenu/bt_analysis_nor_16.png")));
    }
    emit signalTrackButton(m_number);
}
