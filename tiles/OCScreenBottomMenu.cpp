#include "OCScreenBottomMenu.h"

#include "BarText.h"
#include "Configuration.h"
#include "TileWords.h"


#include <climits>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
// Sample frame-rate suffix that the date-and-time rectangle leaves room for.
const char kFpsSample[] = "(30/30f)";
const int kDateTimeSettledWidth = 100;
// Sample date and time, and time alone, that the chain gives way to.
const char kDateTimeSample[] = "0000-00-00 00:00:00";
const char kTimeSample[] = "00:00:00";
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

    // No date until a picture brings its recorded time (a tile never shows
    // the computer's clock), but a date's room, so that the first one does
    // not move the bar.
    m_texts[DateTime] = QString(19 + 9, QLatin1Char(' '));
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
    if (item == Mode && m_notice && text != m_noticeText)
        m_notice = false;
    if (item == DateTime && m_rects[DateTime].width() >= kDateTimeSettledWidth)
        return;
    // The date and the resolution are never fixed words.
    if (item != DateTime && item != Resolution)
        m_words[item] = tilewords::find(text, &m_codes[item]);
    updateLayout();
}

void OCScreenBottomMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (int item = Mode; item <= Resolution; ++item) {
            if (m_words[item] != tilewords::None)
                m_texts[item] = tilewords::text(tilewords::Word(m_words[item]), m_codes[item]);
        }
        updateLayout();
        if (m_tile)
            m_tile->update();
    }
    QWidget::changeEvent(event);
}

void OCScreenBottomMenu::setNotice(const QString &text, const QString &name)
{
    m_notice = !text.isEmpty();
    m_noticeText = text;
    m_noticeName = name;
    if (m_notice)
        setText(Mode, text);
}

bool OCScreenBottomMenu::showsNotice() const
{
    return m_notice && m_texts[Mode] == m_noticeText;
}

bool OCScreenBottomMenu::noticeCovers(const QRect &area) const
{
    if (area.isEmpty())
        return false;
    for (const QRect &line : plan().noticeLineRects)
        if (line.intersects(area))
            return true;
    return false;
}

int OCScreenBottomMenu::noticeTop() const
{
    const Plan p = plan();
    return p.noticeLines.isEmpty() ? INT_MAX : p.noticeRect.top();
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

void OCScreenBottomMenu::paintBackground(QPainter *painter, const QColor &colour)
{
    if (m_tile)
        m_tileRect = m_tile->rect();
    if (!m_visible[Background] || m_tileRect.width() == 0)
        return;
    painter->fillRect(QRect(m_tileRect.left(), m_tileRect.height() - m_barHeight, m_tileRect.width(),
                            m_barHeight),
                      colour.isValid() ? colour : m_backgroundColor);
    // A notice on more lines: each upper line on a band of its own, which
    // leaves the title beside it as it is.
    if (showsNotice() || modeTellsStand()) {
        const Plan p = plan();
        for (const QRect &line : p.noticeLineRects) {
            const QRect band(line.left() - m_margin, line.top(), line.width() + 2 * m_margin,
                             qMin(line.height(), m_tileRect.height() - m_barHeight - line.top()));
            if (band.height() > 0)
                painter->fillRect(band, colour.isValid() ? colour : m_backgroundColor);
        }
    }
}

OCScreenBottomMenu::Plan OCScreenBottomMenu::planChain(const QRect &tile, int givenWay) const
{
    // On a narrow tile the texts never run into each other: an item of the
    // right chain with no room left of it is dropped, the mode text is
    // elided to the tile, and the date gets what room the chain leaves.
    Plan plan;
    const QFontMetrics metrics(m_textFont);
    const int m = m_margin;
    const int width = tile.width();
    const bool keepResolution = givenWay < 1 || width == 0;
    const bool keepMode = givenWay < 2 || width == 0;
    int chainLeft = width;
    // Items left of one that gives way move up by its width.
    int shift = 0;
    const auto fits = [&](const QRect &r) { return r.left() >= m || width == 0; };
    const auto chain = [&](int item) {
        if (!m_visible[item])
            return;
        // An item with no text (REC while not recording) takes no room.
        if (m_texts[item].isEmpty() && width > 0) {
            shift += m_rects[item].width();
            return;
        }
        const QRect r = m_rects[item].translated(shift, 0);
        if (!fits(r))
            return;
        plan.drawn[item] = true;
        plan.rects[item] = r;
        chainLeft = qMin(chainLeft, r.left());
    };
    if (m_visible[Mode] && keepMode) {
        if (m_visible[Resolution] && keepResolution && fits(m_joinedRect)) {
            plan.joined = true;
            chainLeft = m_joinedRect.left();
        } else {
            QRect r = m_rects[Mode];
            if (width > 0 && r.left() < 0)
                r.setLeft(0);
            plan.modeShown = true;
            plan.modeRect = r;
            plan.modeText = metrics.elidedText(m_texts[Mode], Qt::ElideRight, r.width() - m);
            chainLeft = r.left();
            if (m_visible[Resolution])
                shift = m_rects[Resolution].width();
        }
    } else {
        // Without the mode the chain ends a margin from the right edge.
        if (m_visible[Mode])
            shift = m_rects[Mode].width() - m;
        if (keepResolution)
            chain(Resolution);
        else if (m_visible[Resolution])
            shift += m_rects[Resolution].width();
    }
    chain(DZoom);
    chain(Rec);
    chain(Ptz);
    if (m_visible[DateTime]) {
        QRect r = m_rects[DateTime];
        if (width > 0)
            r.setRight(chainLeft - m - 1);
        plan.dateRect = r;
        plan.dateTime = fitDateTimeText(metrics, m_texts[DateTime], r.width());
    }
    return plan;
}

NoticeFit OCScreenBottomMenu::fittedNotice(int room, int lastRoom, int above, int titleRoom) const
{
    const QString key = m_texts[Mode] + QChar(0) + m_noticeName;
    if (room != m_fitRoom || lastRoom != m_fitLastRoom || above != m_fitAbove || titleRoom != m_fitTitleRoom
        || key != m_fitText || m_textFont != m_fitFont) {
        m_fit = fitNoticeText(m_textFont, m_texts[Mode], m_noticeName, room, lastRoom, above, titleRoom);
        // A tile too small for it clear of the title: the title gives way
        // (NDWidget::paintBars) rather than what happened.
        if (!m_fit.whole && above >= 0)
            m_fit = fitNoticeText(m_textFont, m_texts[Mode], m_noticeName, room, lastRoom);
        m_fitRoom = room;
        m_fitLastRoom = lastRoom;
        m_fitAbove = above;
        m_fitTitleRoom = titleRoom;
        m_fitText = key;
        m_fitFont = m_textFont;
    }
    return m_fit;
}

OCScreenBottomMenu::Plan OCScreenBottomMenu::planNotice(const QRect &tile) const
{
    // The notice first, at the right where the mode text stands, its last
    // line beside the picture's time (which tells what the standing picture
    // is); the marks (D-ZOOM, REC, PTZ) and then the date take what room is
    // left, the resolution none.
    Plan plan;
    const int m = m_margin;
    const int width = tile.width();
    const QFontMetrics metrics(m_textFont);
    // Measured on a sample, so the notice does not jump with each picture.
    // The date's room runs from a margin to two margins before the line.
    const bool time = m_visible[DateTime] && m_texts[DateTime].contains(QLatin1Char(':'));
    const int timeRoom = time ? barTextRoom(metrics, QLatin1String(kTimeSample)) + 2 * m : 0;
    // The lines stay clear of the title, below it or beside it: it tells
    // the tiles apart.
    const QRect title = m_titleArea ? m_titleArea() : QRect();
    const int above = title.isEmpty() ? -1 : qMax(0, tile.height() - m_barHeight - (title.y() + title.height()));
    const int titleRoom = title.isEmpty() ? 0 : width - m - (title.x() + title.width()) - m;
    const NoticeFit fit = fittedNotice(width - 2 * m, width - 2 * m - timeRoom, above, titleRoom);
    plan.noticeLines = fit.lines;
    plan.noticeFont = fit.font;
    const QFontMetrics noticeMetrics(fit.font);
    int noticeWidth = 0;
    for (const QString &line : fit.lines)
        noticeWidth = qMax(noticeWidth, barTextRoom(noticeMetrics, line));
    const int lastWidth = fit.lines.isEmpty() ? 0 : barTextRoom(noticeMetrics, fit.lines.last());
    const int step = noticeLineStep(fit.font);
    const int top = tile.height() - m_barHeight - (fit.lines.size() - 1) * step;
    plan.noticeRect = QRect(width - m - noticeWidth, top, noticeWidth, tile.height() - top);
    for (int i = 0; i < fit.lines.size(); ++i) {
        const int w = barTextRoom(noticeMetrics, fit.lines[i]);
        const int y = top + i * step;
        plan.noticeLineRects.append(QRect(width - m - w, y, w, i == fit.lines.size() - 1 ? tile.height() - y : step));
    }
    int x = width - m - lastWidth - m;
    for (int item : {int(DZoom), int(Rec), int(Ptz)}) {
        if (!m_visible[item] || m_texts[item].isEmpty())
            continue;
        const int w = barTextWidth(metrics, m_texts[item]) + m;
        // The marks give way to the time.
        if (x - w < qMax(m, timeRoom))
            break;
        plan.drawn[item] = true;
        plan.rects[item] = QRect(x - w, tile.height() - m_barHeight, w, m_barHeight);
        x -= w;
    }
    if (m_visible[DateTime]) {
        plan.dateRect = QRect(m, tile.height() - m_barHeight, qMax(0, x - 2 * m), m_barHeight);
        plan.dateTime = fitDateTimeText(metrics, m_texts[DateTime], plan.dateRect.width());
    }
    return plan;
}

bool OCScreenBottomMenu::modeTellsStand() const
{
    return m_visible[Mode] && m_words[Mode] == tilewords::NoData;
}

OCScreenBottomMenu::Plan OCScreenBottomMenu::plan() const
{
    const QRect tile = m_tile ? m_tile->rect() : m_tileRect;
    if (showsNotice() && tile.width() > 0)
        return planNotice(tile);
    Plan whole = planChain(tile, 0);
    if (!m_visible[DateTime] || tile.width() == 0)
        return whole;
    // "No Data" with the date beside it whole, else with the time beside
    // its lines as a notice has: neither gives way.
    const auto standing = [&](const Plan &chained) {
        if (!modeTellsStand())
            return chained;
        const bool modeWhole = chained.joined || (chained.modeShown && chained.modeText == m_texts[Mode]);
        const bool timeShown = !chained.dateTime.isEmpty() || m_texts[DateTime].trimmed().isEmpty();
        return modeWhole && timeShown ? chained : planNotice(tile);
    };
    // The date and time of the picture tell more than its size and the
    // tile's state: the resolution, then the mode text give way to them.
    // Where the date has no room even alone, the time stays with the mode
    // beside it while both fit. Measured on samples, so the chain does not
    // jump with each picture's text.
    const QFontMetrics metrics(m_textFont);
    const int dateTimeRoom = barTextRoom(metrics, QLatin1String(kDateTimeSample));
    const int timeRoom = barTextRoom(metrics, QLatin1String(kTimeSample));
    if (whole.dateRect.width() >= dateTimeRoom)
        return standing(whole);
    const Plan noResolution = m_visible[Resolution] ? planChain(tile, 1) : whole;
    if (noResolution.dateRect.width() >= dateTimeRoom)
        return standing(noResolution);
    // Without a picture ("No Data") there is no time to make room for.
    if (m_texts[DateTime].trimmed().isEmpty())
        return standing(whole);
    if (modeTellsStand())
        return standing(noResolution);
    const Plan noMode = m_visible[Mode] ? planChain(tile, 2) : noResolution;
    if (noMode.dateRect.width() >= dateTimeRoom || noResolution.dateRect.width() < timeRoom)
        return noMode.dateRect.width() >= timeRoom ? noMode : whole;
    return noResolution;
}

int OCScreenBottomMenu::textBaseline() const
{
    const QFontMetrics metrics(m_textFont);
    const int band = m_barHeight - kBorderInset;
    return m_tileRect.height() - m_barHeight + (band - metrics.height()) / 2 + metrics.ascent();
}

void OCScreenBottomMenu::paintTexts(QPainter *painter, int topLimit)
{
    painter->setPen(m_textColor);
    painter->setFont(m_textFont);
    if (m_tile)
        m_tileRect = m_tile->rect();
    if (m_tileRect.height() - m_barHeight < topLimit)
        return;
    const Plan p = plan();
    // One baseline, from the bar's own font, in the band above the border:
    // a line laid out with a fallback font (Korean, Japanese) is taller, and
    // centred as a box it sank underscores and descenders under the border.
    const QFontMetrics metrics(m_textFont);
    const int baseline = textBaseline();
    const auto centred = [&](const QRect &r, const QString &text) {
        painter->drawText(QPoint(r.left() + (r.width() - metrics.horizontalAdvance(text)) / 2, baseline), text);
    };
    if (!p.noticeLines.isEmpty()) {
        // Lines right-aligned, the last on the bar's baseline, each above
        // it one band higher.
        painter->save();
        painter->setFont(p.noticeFont);
        const QFontMetrics noticeMetrics(p.noticeFont);
        const int step = noticeLineStep(p.noticeFont);
        for (int i = 0; i < p.noticeLines.size(); ++i) {
            const QString &line = p.noticeLines[i];
            const int y = baseline - (p.noticeLines.size() - 1 - i) * step;
            painter->drawText(QPoint(p.noticeRect.right() + 1 - barTextRoom(noticeMetrics, line), y), line);
        }
        painter->restore();
    } else if (p.joined)
        centred(m_joinedRect, m_texts[Resolution] + QLatin1Char(' ') + m_texts[Mode]);
    else if (p.modeShown)
        centred(p.modeRect, p.modeText);
    for (int item : {int(Resolution), int(DZoom), int(Rec), int(Ptz)}) {
        if (!p.drawn[item])
            continue;
        painter->setPen(item == Rec ? recColor() : m_textColor);
        centred(p.rects[item], m_texts[item]);
    }
    painter->setPen(m_textColor);
    if (m_visible[DateTime] && !p.dateTime.isEmpty()) {
        // Kept inside its room, as a clipped rectangle kept it.
        painter->save();
        painter->setClipRect(p.dateRect, Qt::IntersectClip);
        painter->drawText(QPoint(p.dateRect.left(), baseline), p.dateTime);
        painter->restore();
    }
}

void OCScreenBottomMenu::resizeEvent(QResizeEvent *event)
{
    updateLayout();
    QWidget::resizeEvent(event);
}
