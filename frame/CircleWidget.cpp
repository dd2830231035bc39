/*
 * Draws an overlay that follows a grid tile, either as pulsing rings that end after a set time or
 * as a caption. The owner supplies a host and a tile slot, and setRunning starts the timer whose
 * ticks advance the phase and ask for a repaint. Each paint of a running overlay first follows the
 * tile again, so it tracks moves and closes itself once the slot is empty. Closing resets the
 * animation state but keeps the duration, the caption text and the slot.
 */
#include "CircleWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtGlobal>
#include <cstdlib>

#include "Configuration.h"
#include "IGridHost.h"

const int CircleWidget::tickIntervalMs = 200;
// Each tick counts more than it lasts: the default 3 s close after 2.4 s.
const int CircleWidget::tickCostMs = 300;

CircleWidget::CircleWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&timer, &QTimer::timeout, this, &CircleWidget::nextAnimationFrame);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CircleWidget::~CircleWidget()
{
    timer.stop();
}

void CircleWidget::setRunning(bool on)
{
    // Neither phase nor ticks is reset here, so a second start during a ring restarts the interval
    // but not the count against the duration; stopAndReset clears both.
    running = on;
    timer.stop();
    if (on)
        timer.start(tickIntervalMs);
}

void CircleWidget::setCaption(bool on, const QString &text)
{
    running = on;
    captionMode = on;
    caption = text;
    // The caption colour is fixed at this call, while the rings read the setting at each paint.
    captionPen = QPen(captionColor(g_configuration.eventalarmColor), 10, Qt::SolidLine,
                      Qt::SquareCap, Qt::BevelJoin);
}

QRect CircleWidget::ringGeometry(const QRect &r)
{
    // Growing the long side in proportion keeps the tile's shape: a 400 x 300 tile gives c = 53.3
    // and a ring area of 506 x 380. The short side must not be zero, which followTile ensures.
    if (r.width() > r.height()) {
        const float c = float(r.width()) / float(r.height()) * 40;
        return QRect(int(r.x() - c), r.y() - 40, int(r.width() + 2 * c), r.height() + 80);
    }
    const float c = float(r.height()) / float(r.width()) * 40;
    return QRect(r.x() - 40, int(r.y() - c), r.width() + 80, int(r.height() + 2 * c));
}

void CircleWidget::followTile(IDPWidget **slot)
{
    // Keeps the address of the owner's pointer, not the tile, so a replaced or cleared tile is
    // noticed at the next call. The slot itself must stay valid as long as it is followed.
    if (slot && *slot)
        tileSlot = slot;
    if (!tileSlot || !*tileSlot || !host) {
        closeRing();
        return;
    }
    const QRect r = host->tileGeometry(*tileSlot);
    // A tile without a size yet leaves the overlay where it is instead of closing it.
    if (r.width() == 0 || r.height() == 0)
        return;
    setGeometry(captionMode ? r : ringGeometry(r));
}

void CircleWidget::stopAndReset()
{
    hide();
    captionMode = false;
    running = false;
    antialiased = false;
    timer.stop();
    phase = 0;
    ticks = 0;
}

void CircleWidget::closeRing()
{
    stopAndReset();
    emit signalCloseCircleWidget(this);
}

void CircleWidget::nextAnimationFrame()
{
    if (!running)
        return;
    // The painted phases run 35, 45 and so on to 135, then start over at 35.
    if (phase < 25 || phase > 128)
        phase = 25;
    phase += 10;
    // With 3000 ms, ten counted ticks make 3000 and the ring goes on; at eleven, 3300 exceeds it,
    // so the twelfth tick closes.
    if (durationMs < ticks * tickCostMs) {
        closeRing();
        return;
    }
    ++ticks;
    update();
}

QColor CircleWidget::ringColor(int colorSetting, int o, int a)
{
    switch (colorSetting) {
    case 1:
        return QColor(255, o, o, a);
    case 2:
        return QColor(o, 255, 255, a);
    case 3:
        return QColor(255, 255, o, a);
    default:
        return QColor(o, 255, o, a);
    }
}

QColor CircleWidget::captionColor(int colorSetting)
{
    switch (colorSetting) {
    case 1:
        return QColor(255, 70, 70, 180);
    case 2:
        return QColor(70, 255, 255, 180);
    case 3:
        return QColor(255, 255, 70, 180);
    default:
        return QColor(70, 255, 70, 180);
    }
}

QFont CircleWidget::captionFont(int overlayWidth)
{
    QFont font;
    if (overlayWidth < 200) {
        font.setPointSize(18);
        font.setWeight(63);
    } else {
        font.setPointSize(22);
        font.setWeight(75);
    }
    return font;
}

void CircleWidget::paintEvent(QPaintEvent *)
{
    if (!running)
        return;
    followTile(nullptr);
    // followTile may just have closed the ring, which clears the flag.
    if (!running)
        return;
    const int w = width();
    const int h = height();
    if (captionMode && !g_configuration.videolossDisplay) {
        closeRing();
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.translate(w / 2, h / 2);
    if (captionMode) {
        painter.setFont(captionFont(w));
        painter.setPen(captionPen);
        painter.drawText(QRect(-(w / 2), -(h / 2), w, h), Qt::AlignCenter, caption);
        return;
    }
    // The ring width below divides by h.
    if (h <= 0)
        return;
    painter.setBrush(Qt::NoBrush);
    for (int o = 100; o <= 140; o += 20) {
        const int c = o + 70;
        const int d = std::abs((phase % 128) - c / 2);
        // Each ring is brightest when the phase reaches c / 2, which is 85, 95 and 105, so the
        // pulse travels outward. At phase 85 the first ring has a = 85 and is drawn with alpha
        // 115, the second has 40, and the third falls to -55 and is skipped.
        const int a = 255 - d * d / 4 - c;
        if (a <= 0)
            continue;
        painter.setPen(QPen(ringColor(g_configuration.eventalarmColor, o, qMin(a + 30, 255)), 30,
                            Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // The rings are 80, 60 and 40 pixels lower than the widget. For the 506 x 380 area of a
        // 400 x 300 tile the innermost is 399 x 300, right on the tile's edge.
        const int ringH = h - (250 - c);
        const int ringW = ringH * w / h;
        painter.drawRoundedRect(QRect(-ringW / 2, -ringH / 2, ringW, ringH), 10, 10);
    }
}

void CircleWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Hidden, not closed: the timer still ends the ring when its time is up.
    if (event->buttons() & Qt::LeftButton)
        hide();
}
