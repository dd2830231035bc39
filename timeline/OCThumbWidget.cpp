/*
 * Paints a pixmap stretched over the label with a small red dot at the bottom centre, and turns a
 * press and release into a click signal.
 */
#include "OCThumbWidget.h"

#include <QPainter>

OCThumbWidget::OCThumbWidget(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(tr("ThumbLabel"));
    setScaledContents(true);
}

void OCThumbWidget::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void OCThumbWidget::mouseReleaseEvent(QMouseEvent *)
{
    // Needs a press seen here first, and content to report.
    if (m_pressed && m_hasContent)
        emit signalThumbClicked(m_time);
    m_pressed = false;
}

void OCThumbWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor mark(255, 0, 0, 150);
    painter.setPen(mark);
    painter.setBrush(QBrush(mark, Qt::SolidPattern));
    if (!m_pixmap.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), m_pixmap);
    painter.drawEllipse(width() / 2 - 1, height() - 2, 2, 2);
}
