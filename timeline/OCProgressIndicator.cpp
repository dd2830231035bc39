/*
 * Draws a ring of twelve fading spokes that a timer keeps turning. A timer id of -1 means stopped,
 * and starting, stopping and changing the delay all go by it. Each timer tick moves the angle on
 * and asks for a repaint.
 */
#include "OCProgressIndicator.h"

#include <QPainter>

OCProgressIndicator::OCProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
}

void OCProgressIndicator::startAnimation()
{
    m_angle = 0;
    // A second start resets the angle but keeps the timer; another one would overwrite the id and
    // could not be killed.
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay);
}

void OCProgressIndicator::stopAnimation()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void OCProgressIndicator::setAnimationDelay(int delay)
{
    const bool running = m_timerId != -1;
    if (running)
        killTimer(m_timerId);
    m_delay = delay;
    m_timerId = running ? startTimer(m_delay) : -1;
}

void OCProgressIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void OCProgressIndicator::setColor(QColor color)
{
    m_color = color;
    update();
}

void OCProgressIndicator::setUpdate()
{
    m_angle = (m_angle + 30) % 360;
    update();
}

void OCProgressIndicator::timerEvent(QTimerEvent *)
{
    setUpdate();
}

void OCProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;
    const int side = std::min(width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // Spoke 0 is opaque, spoke 6 half transparent.
        c.setAlphaF(1.0 - i / 12.0);
        p.setPen(QPen(c, side / 12.0, Qt::SolidLine, Qt::RoundCap));
        // Without save and restore the rotations would add up from spoke to spoke.
        p.save();
        p.rotate(m_angle - i * 30);
        p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
        p.restore();
    }
}
