// How the painter tile paints: pictures in their cells (under the digital
// zoom), the overlay picture, the bars, the banner, the border and the
// event highlight.

#include "NDWidget.h"

#include "Configuration.h"
#include "BarText.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

// A repaint draws the tile back to front: black, then each channel's picture and the overlay under
// the pan and zoom, then the bars, banner, border and event highlight untransformed. Pictures come
// from the copy the tick left in m_tickedPictures, or from m_pictures when there is none, and a
// paint uses that copy up. printPicture() sends the same paint into an image, stopping before the
// border. pictureRect() and the paint share stretchPictures() and the TileLogic placement, so a
// change to one place for pictures must reach both.
bool NDWidget::stretchPictures() const
{
    return (selectionGridShown || g_configuration.fillTheImage) && (!m_logic.maximized || m_layoutMode == 0);
}

// The rectangle is in tile coordinates before pan and zoom, which paintEvent() adds through the
// painter. It is empty for a bad index or a channel without a picture slot.
QRect NDWidget::pictureRect(int index) const
{
    QMutexLocker lock(&m_pictureLock);
    if (index < 0 || index >= m_channels.size())
        return QRect();
    const int p = m_channels[index]->pictureIndex;
    if (p < 0 || p >= m_pictures.size())
        return QRect();
    const QRect cell = TileLogic::channelRect(m_layoutMode, m_channels.size(), index, rect());
    return TileLogic::fitPicture(m_pictures[p].size(), cell, stretchPictures());
}

void NDWidget::paintEvent(QPaintEvent *)
{
    // While this count runs, tick() holds newer pictures back; a paint has now come, so it may
    // take them again.
    m_firstAwaitingPaint = 0;
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::black));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the scale, so the pan counts in tile pixels at any zoom: with panX 10 and scaleX
    // 2, x 100 lands at 210.
    if (m_logic.panX != 0 || m_logic.panY != 0)
        painter.translate(m_logic.panX, m_logic.panY);
    if (m_logic.scaleX != 1 || m_logic.scaleY != 1)
        painter.scale(m_logic.scaleX, m_logic.scaleY);
    // Pictures painted before their tick took them: their sites are told
    // as the tick would, after the locks. A site goes on from the picture
    // it was told of (steps, stills), so none may show untold.
    struct Untold {
        ISite *site;
        int channel, date, time, millisecond;
    };
    QVector<Untold> untold;
    {
        // Channel lock first, then picture lock, as in addChannel() and clearChannels(); the
        // opposite order could deadlock with them.
        QMutexLocker channels(&m_channelLock);
        QMutexLocker lock(&m_pictureLock);
        const bool ticked = !m_tickedPictures.isEmpty();
        const QVector<QImage> &pictures = ticked ? m_tickedPictures : m_pictures;
        const bool stretch = stretchPictures();
        for (int i = 0; i < m_channels.size(); ++i) {
            const int p = m_channels[i]->pictureIndex;
            // A channel added since the tick has an index past the end of the ticked copy, and one
            // that has had no picture holds a null image; both cells stay black.
            if (p < 0 || p >= pictures.size() || pictures[p].isNull())
                continue;
            const DISPLAY_CHANNEL *c = m_channels[i];
            // Copied by value, because the channel record may be deleted once the locks are
            // released.
            if (!ticked && c->newPicture && c->site)
                untold.append({c->site, c->channel, c->frameDate, c->frameTime, c->frameMillisecond});
            const QRect cell = TileLogic::channelRect(m_layoutMode, m_channels.size(), i, rect());
            const QRect target = TileLogic::fitPicture(pictures[p].size(), cell, stretch);
            if (target.size() == pictures[p].size())
                painter.drawImage(target.topLeft(), pictures[p]);
            else
                painter.drawImage(target, pictures[p]);
            if (!m_overlayPicture.isNull()) {
                // Margins are fractions of the cell (left, top, right, bottom), not of the fitted
                // picture: a cell 400 wide at x 0 with 0.1 left and 0.2 right gives an overlay
                // from x 40, 280 wide.
                const QRectF overlay(cell.left() + cell.width() * m_overlayMargins[0],
                                     cell.top() + cell.height() * m_overlayMargins[1],
                                     cell.width() * (1 - m_overlayMargins[0] - m_overlayMargins[2]),
                                     cell.height() * (1 - m_overlayMargins[1] - m_overlayMargins[3]));
                painter.setCompositionMode(QPainter::CompositionMode_Overlay);
                painter.drawImage(overlay, m_overlayPicture);
                // Put back at once, or the next channel's picture would be blended into the
                // background too.
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        // Good for one paint: the next one without a tick before it reads m_pictures.
        m_tickedPictures.clear();
    }
    for (const Untold &u : qAsConst(untold))
        u.site->notePictureOnScreen(u.channel, u.date, u.time, u.millisecond);
    painter.resetTransform();
    paintOverPictures(painter);
}

void NDWidget::paintOverPictures(QPainter &painter)
{
    paintBars(painter);
    if (!m_bannerText.isEmpty()) {
        QFont font(QStringLiteral("Arial"), 50, QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_bannerColor);
        painter.drawText(rect(), Qt::AlignCenter, m_bannerText);
    }
    if (m_paintingPrint)
        return;
    QPen pen(m_borderColor, borderWidth(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the tile's edge, so about half its width is clipped.
    painter.drawRect(rect());
    if (m_eventState && g_configuration.enableeventalarm && !m_noVideo)
        paintEventHighlight(painter);
}

QImage NDWidget::printPicture()
{
    if (width() <= 0 || height() <= 0)
        return QImage();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The tile's own paint only: its bars' buttons and panels are children.
    m_paintingPrint = true;
    // render() runs paintEvent() before it returns, so the flag covers just this paint. Without
    // the window background flag the tile draws no backdrop of its own first. Like a paint on
    // screen, this uses up the ticked pictures.
    render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    m_paintingPrint = false;
    return image;
}

void NDWidget::paintBars(QPainter &painter)
{
    // A notice tells more than the title: where they would meet, the
    // title gives way.
    const bool noticeFirst = m_topBar && m_bottomBar && m_bottomBar->showsNotice()
                             && m_bottomBar->noticeCovers(titleArea());
    if (m_topBar) {
        m_topBar->paintBackground(&painter);
        if (!noticeFirst)
            m_topBar->paintTexts(&painter);
    }
    if (m_bottomBar) {
        m_bottomBar->paintBackground(&painter);
        // Passes the lower edge of the title texts just painted, or 0 when none were.
        m_bottomBar->paintTexts(&painter, m_topBar && !noticeFirst ? m_topBar->textBottom() : 0);
    }
}

QRect NDWidget::titleArea() const
{
    if (!m_topBar || m_topBar->textBottom() <= 0)
        return QRect();
    const int bottom = m_topBar->textBottom();
    // Event or status text claims the full width; a title alone claims the width up to its own
    // end.
    if (!m_topBar->getText(OCScreenMenu::Event).isEmpty() || !m_topBar->getText(OCScreenMenu::Status).isEmpty())
        return QRect(0, 0, width(), bottom);
    QRect where;
    QFont font;
    const QString title = m_topBar->shownTitle(&where, &font);
    if (title.isEmpty())
        return QRect();
    return QRect(0, 0, where.left() + barTextRoom(QFontMetrics(font), title), bottom);
}

void NDWidget::paintEventHighlight(QPainter &painter)
{
    if (m_popupMode)
        return;
    // The event ends here, in the first paint after its duration, not by a timer: with 10 seconds
    // from 12:00:00, a paint at 12:00:11 clears it.
    if (m_eventStart.addSecs(g_configuration.eventalarmDuration) < QDateTime::currentDateTime()) {
        m_eventState = false;
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setBrush(Qt::NoBrush);
    for (int off = 100; off <= 180; off += 10) {
        const int b = off + 70;
        // Each outline peaks when the pulse, modulo 128, equals b / 2, so the light moves through
        // them in turn. For off 100, b is 170: at pulse 85 alpha is 255 - 0 - 170 = 85, then 115
        // after the 30 added below; 19 pulses away it is -5 and the outline is skipped.
        const int c = std::abs(int(m_logic.pulse) % 128 - b / 2);
        int alpha = 255 - c * c / 4 - b;
        if (alpha <= 0)
            continue;
        alpha = std::min(255, alpha + 30);
        QColor colour;
        switch (g_configuration.eventalarmColor) {
        case 1: colour = QColor(255, off, off); break;
        case 2: colour = QColor(off, 255, 255); break;
        case 3: colour = QColor(255, 255, off); break;
        default: colour = QColor(off, 255, off); break;
        }
        colour.setAlpha(alpha);
        painter.setPen(QPen(colour, 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const QSizeF size = TileLogic::highlightSize(this->size(), 250 - b);
        if (size.isEmpty())
            continue;
        // The painter's origin was moved to the tile's centre, hence the negative halves.
        painter.drawRoundedRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                                m_highlightRoundness, m_highlightRoundness);
    }
    painter.restore();
}

