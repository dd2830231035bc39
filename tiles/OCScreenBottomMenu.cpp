#include "OCScreenBottomMenu.h"

#include "BarText.h"
#include "Configuration.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

namespace {
// Sample frame-rate suffix that the date-and-time rectangle leaves room for.
const char kFpsSample[] = "(30/30f)";
const int kDateTimeSettledWidth = 100;
} // namespace

OCScreenBottomMenu::OCScreenBottomMenu(QWidget *tile)
    : QWidget(tile), m_tile(tile)
{
    setStyleSheet(g_configuration.styleSheet);

    setItemVisible(Mode, g_configuration.showTextMode);
    setItemVisible(Ptz, g_configuration.showTextPtz);
    setItemVisible(DZoom, g_configuration.showTextDzoom);
    setItemVisible(DateTime, g_configuration.showTextDatetime);
    setItemVisible(Resolution, g_configuration.showTextResolution);
    setItemVisible(Rec, true);

    m_texts[DateTime] = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                        + QStringLiteral("         ");
    m_visible[Background] = g_configuration.showTextBackground;

    m_textFont = QFont(QStringLiteral("Tahoma"), 13, 57, false);
    m_textColor = QColor(255, 212, 0);
    m_backgroundColor = QColor(0, 0, 0, 80);
    m_barHeight = barHeightFor(m_textFont, m_margin);
}

void OCScreenBottomMenu::setText(int item, const QString &text)
{
    if (item < Mode || item > Resolution)
        return;
    m_texts[item] = text;
    if (item == DateTime && m_rects[DateTime].width() >= kDateTimeSettledWidth)
        return;
    updateLayout();
}

QString OCScreenBottomMenu::getText(int item) const
{
    return item >= Mode && item <= Resolution ? m_texts[item] : QString();
}

void OCScreenBottomMenu::setItemVisible(int item, bool visible)
{
    if (item >= Mode && item <= Background)
        m_visible[item] = visible;
    updateLayout();
}

bool OCScreenBottomMenu::isItemVisible(int item) const
{
    return item >= Mode && item <= Background && m_visible[item];
}

void OCScreenBottomMenu::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}

void OCScreenBottomMenu::setFontSizeClass(int sizeClass)
{
    m_fontSize = barFontPoints(sizeClass);
    m_textFont = QFont(QStringLiteral("Arial"), m_fontSize, 57, false);
    updateLayout();
}

QRect OCScreenBottomMenu::itemRect(int item) const
{
    if (item == -1)
        return m_joinedRect;
    return item >= Mode && item <= Resolution ? m_rects[item] : QRect();
}

void OCScreenBottomMenu::updateLayout()
{
    const int m = m_margin;
    m_barHeight = barHeightFor(m_textFont, m);
    if (m_tile)
        m_tileRect = m_tile->rect();
    if (m_tileRect.width() == 0)
        return;
    const QRect base(m_tileRect.left(), m_tileRect.height() - m_barHeight, m_tileRect.width(),
                     m_barHeight);

    int x = base.width() - m;
    if (m_visible[Mode]) {
        const int w = barTextWidth(m_textFont, m_texts[Mode]) + 2 * m;
        m_rects[Mode] = QRect(base.width() - w, base.top(), w, m_barHeight);
        x = m_rects[Mode].left();
    }
    auto chain = [&](int item) {
        if (!m_visible[item])
            return;
        const int w = barTextWidth(m_textFont, m_texts[item]) + m;
        m_rects[item] = QRect(x - w, base.top(), w, m_barHeight);
        x -= w;
    };
    chain(Resolution);
    if (m_visible[Mode] && m_visible[Resolution])
        m_joinedRect = QRect(x, base.top(), base.width() - x, m_barHeight);
    chain(DZoom);
    chain(Rec);
    chain(Ptz);

    if (m_visible[DateTime])
        m_rects[DateTime] = QRect(base.left() + m, base.top(),
                                  barTextWidth(m_textFont, m_texts[DateTime])
                                      + barTextWidth(m_textFont, QLatin1String(kFpsSample)),
                                  m_barHeight);
}

void OCScreenBottomMenu::paintBackground(QPainter *painter)
{
    if (m_tile)
        m_tileRect = m_tile->rect();
    if (!m_visible[Background] || m_tileRect.width() == 0)
        return;
    painter->fillRect(QRect(m_tileRect.left(), m_tileRect.height() - m_barHeight, m_tileRect.width(),
                            m_barHeight),
                      m_backgroundColor);
}

void OCScreenBottomMenu::paintTexts(QPainter *painter)
{
    painter->setPen(m_textColor);
    painter->setFont(m_textFont);
    if (m_tile)
        m_tileRect = m_tile->rect();
    // On a narrow tile the texts never run into each other: an item of the
    // right chain with no room left of it is dropped, the mode text is
    // elided to the tile, and the date gets what room the chain leaves.
    const QFontMetrics metrics(m_textFont);
    const int m = m_margin;
    int chainLeft = m_tileRect.width();
    const auto fits = [&](const QRect &r) { return r.left() >= m || m_tileRect.width() == 0; };
    const auto drawChained = [&](int item, const QColor &pen) {
        if (!m_visible[item] || !fits(m_rects[item]))
            return;
        painter->setPen(pen);
        painter->drawText(m_rects[item], Qt::AlignCenter, m_texts[item]);
        chainLeft = qMin(chainLeft, m_rects[item].left());
    };
    if (m_visible[Mode]) {
        if (m_visible[Resolution] && fits(m_joinedRect)) {
            painter->drawText(m_joinedRect, Qt::AlignCenter, m_texts[Resolution] + QLatin1Char(' ') + m_texts[Mode]);
            chainLeft = m_joinedRect.left();
        } else {
            QRect r = m_rects[Mode];
            if (m_tileRect.width() > 0 && r.left() < 0)
                r.setLeft(0);
            painter->drawText(r, Qt::AlignCenter, metrics.elidedText(m_texts[Mode], Qt::ElideRight, r.width() - m));
            chainLeft = r.left();
        }
    } else {
        drawChained(Resolution, m_textColor);
    }
    drawChained(DZoom, m_textColor);
    drawChained(Rec, recColor());
    drawChained(Ptz, m_textColor);
    painter->setPen(m_textColor);
    if (m_visible[DateTime]) {
        QRect r = m_rects[DateTime];
        if (m_tileRect.width() > 0)
            r.setRight(qMin(r.right(), chainLeft - m));
        // Cut from the left: the time of day is what a short date must keep.
        const QString shown = metrics.elidedText(m_texts[DateTime], Qt::ElideLeft, r.width());
        // A few characters and an ellipsis tell nothing: then the date is dropped.
        if (shown.size() > 4)
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
}

void OCScreenBottomMenu::resizeEvent(QResizeEvent *event)
{
    updateLayout();
    QWidget::resizeEvent(event);
}
