// The scale's drawing: bands, major and minor ticks, tick labels, date
// bands and the animations from the previous layout to the new one.

#include "OCTimeTableGraphicsView.h"

#include "Configuration.h"
#include "OCTimeTableGraphicsItems.h"
#include "RecordingRuns.h"
#include "ScaleText.h"
#include "TimelineBarLayer.h"
#include "TimelineLook.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <cmath>

using namespace timeline;

namespace {

// Steps back by the minutes, seconds and milliseconds of the time, so the result is at or before
// t: 10:47:12.5 becomes 10:00:00. Moving the QDateTime itself, instead of building a new one,
// keeps its time specification.
QDateTime cutToHour(const QDateTime &t)
{
    const QTime c = t.time();
    return t.addMSecs(-qint64((c.minute() * 60 + c.second()) * 1000 + c.msec()));
}

QDateTime cutToMinute(const QDateTime &t)
{
    const QTime c = t.time();
    return t.addMSecs(-qint64(c.second() * 1000 + c.msec()));
}

QDateTime firstOfMonth(const QDate &d)
{
    return dayStart(QDate(d.year(), d.month(), 1));
}

// Looks at year and month and ignores the day: November 2023 to February 2024 is 12 + 2 - 11 = 3.
// Negative when b lies in an earlier month than a, which buildTicks relies on to reject a range
// without a month boundary.
qint64 monthsBetween(const QDateTime &a, const QDateTime &b)
{
    return qint64(b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
}

// Whole units of a level from a to b.
qint64 unitsBetween(int level, const QDateTime &a, const QDateTime &b)
{
    // Days compares the dates and ignores the time of day; the finer levels divide seconds and
    // drop the remainder.
    switch (level) {
    case OCTimeTableGraphicsView::Months: return monthsBetween(a, b);
    case OCTimeTableGraphicsView::Days: return a.daysTo(b);
    case OCTimeTableGraphicsView::Hours: return a.secsTo(b) / 3600;
    case OCTimeTableGraphicsView::Minutes: return a.secsTo(b) / 60;
    case OCTimeTableGraphicsView::Seconds: return a.secsTo(b);
    default: return 0;
    }
}

// Valid for Hours and finer only. Months and Days fall through to 1, because their length is not
// taken from here; addUnits and buildMinorTicks step those by calendar.
qint64 unitSeconds(int level)
{
    return level == OCTimeTableGraphicsView::Hours ? 3600 : level == OCTimeTableGraphicsView::Minutes ? 60 : 1;
}

} // namespace

QDateTime OCTimeTableGraphicsView::tickTime(qint64 seconds) const
{
    // Recorded times carry no zone (DateHelpers.h).
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// t (tSeconds since the epoch) moved on by k units of a level: calendar
// months and days, real seconds for the rest.
QDateTime OCTimeTableGraphicsView::addUnits(int level, const QDateTime &t, qint64 tSeconds, qint64 k) const
{
    // k may be negative: buildTicks asks for the unit before its first tick. Month steps start
    // from the first of a month there, so addMonths has no day 31 to shorten.
    switch (level) {
    case Months: return dayStart(t.date().addMonths(int(k)));
    case Days: return dayStart(t.date().addDays(k));
    default: return tickTime(tSeconds + k * unitSeconds(level));
    }
}

namespace {

// Whether two ticks belong to the same date band. The band covers the unit one above minLevel:
// with hour ticks (3) it is a day, with minute ticks (4) an hour. Larger units are compared too,
// so 10:00 today and 10:00 tomorrow differ.
bool sameUnit(int minLevel, const QDateTime &a, const QDateTime &b)
{
    switch (minLevel) {
    case 1: return a.date().year() == b.date().year();
    case 2: return a.date().year() == b.date().year() && a.date().month() == b.date().month();
    case 3: return a.date() == b.date();
    case 4: return a.date() == b.date() && a.time().hour() == b.time().hour();
    case 5: return a.date() == b.date() && a.time().hour() == b.time().hour() && a.time().minute() == b.time().minute();
    default: return true;
    }
}

double textWidth(const OCTimeTableGraphicsTextItem *item)
{
    return item->boundingRect().width();
}

} // namespace

// Has to run before anything else is drawn in a rebuild, because it empties the scene. Both bands
// are anchored to the view rectangle, not to the scene, and so are drawn afresh at the current
// scroll position.
void OCTimeTableGraphicsView::drawBands()
{
    clearScene();
    const QRectF wr = viewRect();
    scene()->addRect(QRectF(wr.left(), wr.top(), wr.width() - 1, m_rulerBand), QPen(kGrey), QBrush(kBlack));
    scene()->addRect(QRectF(wr.left(), wr.top() + m_rulerBand, wr.width() - 1, m_recordBand),
                     QPen(QColor(128, 128, 128, 170)), QBrush(QColor(15, 15, 15, 240)));
}

// Fills m_ticks for the visible part at m_level. R and Q are the first and last whole units of the
// range; they are placed on the scene by their real time, and the units between them are spread
// evenly. Ticks are appended from left to right, minor ones before the major tick that closes
// their gap. buildLabels and drawBarList depend on that order.
void OCTimeTableGraphicsView::buildTicks()
{
    m_oneSecond = false;
    // Created before the range is checked, so that the groups exist even when no tick is built.
    // Only group A reports to the slots; its finish is the moment when the items waiting in group
    // B may join the scene.
    if (!m_groupA) {
        m_groupA = new QParallelAnimationGroup(this);
        m_groupB = new QParallelAnimationGroup(this);
        connect(m_groupA, &QAbstractAnimation::finished, this, &OCTimeTableGraphicsView::slotAnimationFinished);
        connect(m_groupA, &QAbstractAnimation::currentLoopChanged, this,
                &OCTimeTableGraphicsView::slotCurrentLoopChanged);
        connect(m_groupA, &QAbstractAnimation::stateChanged, this, &OCTimeTableGraphicsView::slotStateChanged);
    }
    if (!m_start.isValid() || !m_end.isValid() || m_start >= m_end)
        return;

    const int L = m_level;
    QDateTime R, Q;
    switch (L) {
    case Months:
        R = firstOfMonth(m_start.date().addMonths(1));
        Q = firstOfMonth(m_end.date());
        // A single boundary in the range gives no distance to measure a spacing from, so R goes
        // back to the month before the start. January 10 to February 20 has only February 1; R
        // becomes December 1 and n becomes 2.
        if (R == Q)
            R = firstOfMonth(m_start.date().addMonths(-1));
        break;
    case Days:
        R = dayStart(m_start.addDays(1).date());
        Q = dayStart(m_end.date());
        if (R == Q)
            R = dayStart(m_start.addDays(-1).date());
        break;
    case Hours:
        R = cutToHour(m_start.addSecs(3600));
        Q = cutToHour(m_end);
        // Hours are equally long, so an earlier hour on the same grid gives the same spacing. For
        // 10:20 to 11:40 both R and Q are 11:00; R becomes midnight and n is 11.
        if (R == Q)
            R = dayStart(m_start.addSecs(-3600).date());
        break;
    case Minutes:
        R = cutToMinute(m_start.addSecs(60));
        Q = cutToMinute(m_end);
        break;
    case Seconds:
        R = m_start;
        Q = m_end;
        m_oneSecond = true;
        break;
    default:
        return;
    }
    qint64 n = unitsBetween(L, R, Q);
    if (n < 1 && (L == Hours || L == Minutes)) {
        // A range shorter than two whole units would get no tick at all and
        // could not be clicked: take the units around it instead.
        R = L == Hours ? cutToHour(m_start) : cutToMinute(m_start);
        Q = (L == Hours ? cutToHour(m_end) : cutToMinute(m_end)).addSecs(L == Hours ? 3600 : 60);
        n = unitsBetween(L, R, Q);
    }
    if (n < 1 || !R.isValid() || !Q.isValid())
        return;
    // Seconds + 1 equals Years, which here means that there is nothing finer to build.
    const int subLevel = L + 1;

    const QRectF S = scene()->sceneRect();
    const QRectF VR = visibleRect();
    const qint64 startSeconds = m_start.toSecsSinceEpoch();
    const qint64 endSeconds = m_end.toSecsSinceEpoch();
    const qint64 rSeconds = R.toSecsSinceEpoch();
    const double T = double(endSeconds - startSeconds);
    // The scene's width stands for m_start to m_end. For 00:30 to 10:30 on 1000 pixels, R is 01:00
    // at x 50, Q is 10:00 at x 950, and nine units give a spacing of 100. R may lie left of the
    // scene when it was moved back above.
    const double xR = S.left() + double(rSeconds - startSeconds) / T * S.width();
    const double xQ = S.right() - double(endSeconds - Q.toSecsSinceEpoch()) / T * S.width();
    const double spacing = (xQ - xR) / double(n);
    // Written as a negated comparison so that a NaN spacing is turned away as well.
    if (!(spacing > 0))
        return;

    // Only indices near the view are walked, which keeps the cost independent of the range. With
    // xR 50, spacing 100 and a view from 430 to 830, k0 is 3 (x 350) and count is 4, so the loop
    // ends at k 8 (x 850), the first tick past the right edge.
    const qint64 k0 = qint64((VR.left() - xR) / spacing);
    const qint64 count = qint64(std::ceil(VR.width() / spacing));
    QDateTime previousMajor;
    // The unit before the first one, so that the gap left of the first major tick gets its minor
    // ticks too.
    QDateTime before = addUnits(L, R, rSeconds, k0 - 1);
    for (qint64 k = k0; k <= k0 + count + 1; ++k) {
        const double x = xR + double(k) * spacing;
        const QDateTime t = addUnits(L, R, rSeconds, k);
        // Plain arithmetic where units have a fixed length; months and days need the calendar date
        // converted.
        const qint64 tSeconds = L >= Hours ? rSeconds + k * unitSeconds(L) : t.toSecsSinceEpoch();
        if (x >= VR.left() - spacing && t.isValid()) {
            const bool forward = L >= Hours || before < t;
            // Fills the gap that ends at this tick before the tick itself is appended, which keeps
            // m_ticks ascending.
            if (subLevel != Years && x >= VR.left() - spacing && x <= VR.right() + spacing && forward)
                buildMinorTicks(before, t, x - spacing, x, 0.3 * m_majorTickHeight, subLevel, 1);
            bool accent = false;
            if (previousMajor.isValid()
                && (previousMajor.date().year() != t.date().year() || previousMajor.date().month() != t.date().month()))
                accent = true;
            // Below day level the first tick of a day is accented, and so is the first one built,
            // as it has no predecessor to compare with.
            if (L > Days && (!previousMajor.isValid() || previousMajor.date() != t.date()))
                accent = true;
            auto *tick = new TIMETABLE_TICK;
            tick->time = t;
            tick->x = x;
            tick->height = m_majorTickHeight;
            tick->level = L;
            tick->depth = 0;
            tick->colour = majorTickColor(g_configuration.editionString(), g_configuration.skin, accent);
            // Major ticks carry -1 here, where minor ticks carry the number of units they step by.
            tick->step = -1;
            tick->spacing = int(spacing);
            // The anchor of this layout is stored with the tick. After the next rebuild the
            // animations use the distance between the two to find where the tick stood.
            tick->anchorX = m_anchor.x();
            tick->seconds = tSeconds;
            m_ticks.append(tick);
        }
        previousMajor = t;
        before = t;
    }
}

// Divides the gap between two neighbouring ticks into the finest step that leaves enough room,
// then calls itself for gaps still wide enough for more. Ticks are spaced evenly in pixels from
// x0, and neither end of the gap gets one, as those belong to the caller.
void OCTimeTableGraphicsView::buildMinorTicks(const QDateTime &from, const QDateTime &to, double x0, double x1,
                                              double height, int level, int depth)
{
    // Bounds the recursion, which may stay on the same level with a finer step and so would not be
    // ended by the level alone.
    if (depth > level)
        return;
    m_oneSecond = false;
    // The number of parts the gap can take at the minimum spacing, rounded down cautiously. A gap
    // of 200 pixels with a minimum of 20 gives (200 - 19) / 20 - 1, cut to 8; one of 50 pixels
    // gives 0 and stays empty.
    const int fit = int((x1 - x0 - (m_minTickSpacing - 1)) / m_minTickSpacing - 1);
    if (fit <= 0)
        return;
    const double w = x1 - x0;
    qint64 o = 0;
    const qint64 fromSeconds = level == Days ? 0 : from.toSecsSinceEpoch();
    const qint64 toSeconds = level == Days ? 0 : to.toSecsSinceEpoch();
    switch (level) {
    case Days: o = from.date().daysTo(to.date()); break;
    case Hours: o = (toSeconds - fromSeconds) / 3600; break;
    case Minutes: o = (toSeconds - fromSeconds) / 60; break;
    case Seconds: o = toSeconds - fromSeconds; break;
    default: return;
    }
    if (o <= 0)
        return;

    int step = 0;
    qint64 k = 0;
    double pixelStep = 0;
    int subLevel = Years;
    // Steps of the level, the finest first; days walk every day and keep
    // those that are multiples of the step (and the first).
    static const int dayStepsAfterOne[] = {3, 5, 10, 15};
    static const int hourSteps[] = {3, 12};
    static const int minuteSteps[] = {5, 10, 30};
    static const int secondSteps[] = {5, 10, 30};
    // Takes the first step whose number of parts fits; n parts need n - 1 ticks between the ends.
    // For 24 hours with room for 8, step 3 gives 8 parts and 7 ticks. For 60 minutes with the same
    // room, step 5 would need 12 parts, so step 10 with 6 is taken. With no match step stays 0 and
    // the caller draws nothing.
    auto coarse = [&](const int *steps, int nsteps, int sameLevel) {
        for (int i = 0; i < nsteps; ++i) {
            const qint64 parts = o / steps[i];
            if (fit >= parts) {
                if (parts == 0)
                    return;
                step = steps[i];
                k = parts - 1;
                pixelStep = w / double(parts);
                subLevel = sameLevel;
                return;
            }
        }
    };
    // Room for each single unit: the gaps between these ticks are then divided by the next finer
    // level, whereas the coarser steps below stay on their own level first.
    if (fit >= o) {
        step = 1;
        pixelStep = w / double(o);
        k = level == Days ? o : o - 1;
        subLevel = level + 1;
        if (level == Seconds)
            m_oneSecond = true;
    } else if (level == Days) {
        for (int s : dayStepsAfterOne) {
            if (fit >= o / s) {
                step = s;
                k = o;
                // One part more than there are ticks, since the marks are multiples by day of the
                // month. With 31 days and step 5 the ticks are 5, 10, 15, 20, 25 and 30: six
                // ticks, seven parts.
                pixelStep = w / double(o / s + 1);
                subLevel = Days;
                break;
            }
        }
    } else if (level == Hours) {
        coarse(hourSteps, 2, Hours);
    } else if (level == Minutes) {
        coarse(minuteSteps, 3, Minutes);
    } else {
        coarse(secondSteps, 3, Seconds);
    }
    if (step == 0 || k <= 0 || pixelStep == 1.0)
        return;

    // Days walk the calendar; the other levels count real seconds.
    const qint64 unit = unitSeconds(level);
    QDateTime s;
    qint64 sSeconds = 0;
    if (level == Days) {
        // From the first of a month the step is shortened by one, to land on a multiple: step 5
        // leads from day 1 to day 5, not 6. With step 1 it is simply the next day.
        s = dayStart(from.date().addDays(step > 1 && from.date().day() == 1 ? step - 1 : step));
    } else {
        sSeconds = fromSeconds + step * unit;
        s = tickTime(sSeconds);
    }
    auto before = [&] { return level == Days ? s < to : sSeconds < toSeconds; };
    double x = x0 + pixelStep;
    QDateTime previous = from;
    double previousX = x0;
    // The round count is an upper limit; reaching the end of the gap is what normally stops the
    // loop. For days it also counts the skipped ones, which is why k is the full number of days
    // there.
    for (qint64 round = 0; round < k + 1 && s.isValid() && before(); ++round) {
        // A skipped day does not move x, so the kept days remain evenly spaced.
        if (level == Days && s.date().day() % step != 0 && s.date().day() != 1) {
            s = dayStart(s.date().addDays(1));
            continue;
        }
        // The finer ticks come before the tick that closes their gap, for the same ascending order
        // as in buildTicks. Their height is halved at each depth: 13.5, then 6.75 for a major
        // height of 45.
        if (subLevel != Years && x - previousX > 2 * m_minTickSpacing)
            buildMinorTicks(previous, s, previousX, x, height * 0.5, subLevel, depth + 1);
        auto *tick = new TIMETABLE_TICK;
        tick->time = s;
        tick->x = x;
        tick->height = height;
        tick->level = level;
        tick->depth = depth;
        tick->colour = kDimTick;
        tick->step = step;
        tick->spacing = int(pixelStep);
        tick->anchorX = m_anchor.x();
        tick->seconds = level == Days ? s.toSecsSinceEpoch() : sSeconds;
        m_ticks.append(tick);
        previous = s;
        previousX = x;
        x += pixelStep;
        if (level == Days) {
            s = dayStart(s.date().addDays(1));
        } else {
            sSeconds += step * unit;
            s = tickTime(sSeconds);
        }
    }
}

// The tick of the previous layout at the same second, or null when it had none. The lookup table
// is filled only while buildLabels runs, so outside it the answer is null.
const TIMETABLE_TICK *OCTimeTableGraphicsView::previousTick(qint64 seconds) const
{
    return m_previousByTime.value(seconds, nullptr);
}

// Draws the ticks in view with their labels, and the date bands under them, from the m_ticks that
// buildTicks left. Needs buildTicks first, for the ticks as well as for the animation groups that
// the items are added to.
void OCTimeTableGraphicsView::buildLabels()
{
    stopAnimations();
    m_firstBand = true;
    m_previousByTime.clear();
    for (const TIMETABLE_TICK *t : qAsConst(m_previousTicks))
        m_previousByTime.insert(t->seconds, t);

    const QRectF VR = visibleRect();
    // The ticks that count: from the first inside the view up to and
    // including the first right of it.
    int minLevel = Years;
    int fMin = INT_MAX;
    int fMax = INT_MIN;
    for (const TIMETABLE_TICK *t : qAsConst(m_ticks)) {
        if (t->x < VR.left())
            continue;
        // A smaller number is a coarser level, so this finds the coarsest one in view; it decides
        // which unit the date bands show. The first tick past the right edge is counted before the
        // loop stops.
        minLevel = std::min(minLevel, t->level);
        fMin = std::min(fMin, t->depth);
        fMax = std::max(fMax, t->depth);
        if (t->x > VR.right())
            break;
    }
    const int language = g_configuration.language;
    const int dateFormat = g_configuration.dateFormat;

    const TIMETABLE_TICK *boundary = nullptr;
    QDateTime boundaryTime;
    // Where the last band ends: the first tick right of the view, or the last tick if none lies
    // beyond it.
    const TIMETABLE_TICK *ender = m_ticks.isEmpty() ? nullptr : m_ticks.last();
    for (TIMETABLE_TICK *s : qAsConst(m_ticks)) {
        if (s->x < VR.left())
            continue;
        if (s->x > VR.right()) {
            ender = s;
            break;
        }
        buildTickItem(*s, fMin, fMax);
        if (!boundary) {
            boundary = s;
            boundaryTime = s->time;
        } else if (!sameUnit(minLevel, s->time, boundaryTime)) {
            // A band is drawn once its end is known, at the first tick of the next unit. With hour
            // ticks 22:00, 23:00 and 00:00 the day's band ends at the x of 00:00. minLevel - 1 is
            // the unit that sameUnit has just compared.
            drawDateBand(boundary->x, s->x, dateBandTexts(boundaryTime, minLevel - 1, dateFormat, language),
                         boundary->spacing);
            boundary = s;
            boundaryTime = s->time;
        }
    }
    if (boundary && ender)
        drawDateBand(boundary->x, ender->x, dateBandTexts(boundaryTime, minLevel - 1, dateFormat, language),
                     boundary->spacing);
    // The table borrows pointers to the previous ticks and must not outlive their use here.
    m_previousByTime.clear();
    if (m_groupA)
        m_groupA->start();
}

void OCTimeTableGraphicsView::drawDateBand(double x0, double x1, const QStringList &texts, int spacing)
{
    const QRectF VR = visibleRect();
    const QRectF WR = viewRect();
    const double y = VR.bottom() - m_dateBand;
    // The first tick in view rarely sits on the edge; the first band is stretched over the rest.
    // The extra pixel makes up for the spacing having been cut to an int: 33.3 is stored as 33.
    if (m_firstBand && x0 - WR.left() <= spacing + 1)
        x0 = WR.left();
    m_firstBand = false;
    QLinearGradient gradient(QPointF(x0, 0), QPointF(x1, m_dateBand));
    gradient.setColorAt(0, QColor(10, 10, 10, 255));
    gradient.setColorAt(0.5, QColor(40, 40, 40, 255));
    gradient.setColorAt(1, QColor(10, 10, 10, 255));
    scene()->addRect(QRectF(x0, y, x1 - x0, m_dateBand), QPen(QColor(120, 120, 120, 180)), QBrush(gradient));

    // The label lies inside the band's part in view: the next band, drawn
    // over it, hid the end of one wider than its band ("[10時" for
    // "[10時]"). Centred in the band and moved inside; a shorter text where
    // the whole one has no room, none where no text has.
    const double left = std::max(x0, VR.left());
    const double right = std::min(x1, VR.right());
    auto *label = new OCTimeTableGraphicsTextItem;
    label->setLabelFont(m_dateBand / 2 + 1, true);
    for (const QString &text : texts) {
        label->setPlainText(text);
        const double width = textWidth(label);
        if (width > right - left)
            continue;
        // For a band from 100 to 400 seen from 300 on, a text 80 wide would be centred at 210; it
        // is moved to 300. The test above guarantees that right - width is not left of the band's
        // visible part.
        const double x = std::trunc((x1 - x0) * 0.5 + x0) - width * 0.5;
        label->setPos(std::max(left, std::min(x, right - width)), y);
        scene()->addItem(label);
        animateLabel(label, nullptr, true);
        return;
    }
    // No text fitted, so the scene has not taken the label over and it must be freed here.
    delete label;
}

void OCTimeTableGraphicsView::keepInView(OCTimeTableGraphicsTextItem *label) const
{
    // A label centred on a tick near an edge would show cut ("5D" of "15D").
    const QRectF VR = visibleRect();
    QPointF p = label->pos();
    const double width = textWidth(label);
    // The left limit is applied last, so a label wider than the view keeps its beginning visible.
    // The width is measured now: font and text have to be final before this is called. In a view
    // up to 800, a label 40 wide at 785 moves to 760.
    p.setX(std::max(VR.left(), std::min(p.x(), VR.right() - width)));
    label->setPos(p);
}

// Creates the line of one tick and, for the two coarsest depths in view, its label. The label's
// kind also changes the tick's own colour and height, so the line must be set up after that block.
void OCTimeTableGraphicsView::buildTickItem(TIMETABLE_TICK &s, int fMin, int fMax)
{
    auto *line = new OCTimeTableGraphicsLineItem;
    line->setTime(s.time);
    const int smallPixels = m_profile == 0 ? 11 : m_profile == 1 ? 12 : 17;
    const int big = m_dateBand / 2;

    const QRectF WR = viewRect();
    const double baseY = WR.top() + m_rulerBand;
    const double labelY = baseY + m_labelGap;
    const double lowerY = labelY + 12;
    double extra = 0;

    if (s.depth == fMin || s.depth == fMin + 1) {
        auto *label = new OCTimeTableGraphicsTextItem;
        label->setTime(s.time);
        label->setLabelFont(smallPixels, false);
        bool odd = false;
        const QString text = tickLabelText(s, &odd);
        label->setPlainText(text);
        const double lx = s.x - textWidth(label) / 2;
        enum { Dimmed, Big, Second } kind = Dimmed;
        // With a single depth in view the clock time decides what stands out. At minute level
        // 10:05 is dimmed and 10:00 is big; at hour level 10:00 is dimmed and midnight is big.
        // With two depths, the coarser one is big.
        if (fMin == fMax) {
            const QTime c = s.time.time();
            if (c.second() != 0)
                kind = Dimmed;
            else if (c.minute() != 0)
                kind = s.level == Seconds ? Big : Dimmed;
            else if (c.hour() != 0)
                kind = (s.level == Minutes || s.level == Seconds) ? Big : Dimmed;
            else if (s.time.date().day() == 1)
                kind = Big;
            else if (s.level >= Hours && s.level <= Seconds) {
                kind = Big;
                extra = 15;
            } else {
                kind = Dimmed;
            }
        } else {
            kind = s.depth == fMin + 1 ? Second : Big;
        }
        if (kind == Dimmed || kind == Second) {
            label->setPos(lx, labelY);
            s.colour = kDimTick;
            if (kind == Dimmed)
                s.height = s.height / 3;
            if (odd)
                label->setPlainText(QString());
        } else {
            // The larger font changes the width, so the centring is computed again instead of
            // reusing lx.
            label->setLabelFont(big, false);
            label->setPos(s.x - textWidth(label) * 0.5, lowerY);
            // Lengthens the line below the ruler's edge by the same 12 pixels that the big label
            // is set lower.
            if (extra == 0)
                extra = 12;
        }
        label->setDefaultTextColor(labelColor(s.colour));
        keepInView(label);
        const TIMETABLE_TICK *old = previousTick(s.seconds);
        scene()->addItem(label);
        animateLabel(label, old, false);
    }

    // Lines sit on whole pixel columns, where timeToX puts their times.
    line->setLine(QLineF(std::floor(s.x), baseY, std::floor(s.x), baseY - s.height));
    line->setPen(QPen(s.colour));
    animateTickLine(line, s, baseY, extra, previousTick(s.seconds));
}

void OCTimeTableGraphicsView::animateTickLine(OCTimeTableGraphicsLineItem *item, const TIMETABLE_TICK &s,
                                              double baseY, double extra, const TIMETABLE_TICK *old)
{
    const double x = std::floor(s.x);
    const QLineF finalLine(x, baseY + extra, x, baseY - s.height);
    if (old) {
        // The old place in the new scene, by its distance from the anchor. A tick at 450 with the
        // anchor at 500 starts at 950 when the anchor is now 1000, and after a doubling of the
        // scale slides to 900.
        const double ox = std::floor(m_anchor.x() - (old->anchorX - old->x));
        const QLineF from(ox, baseY + extra, ox, baseY + extra - old->height);
        scene()->addItem(item);
        // A scroll keeps ticks where they are: nothing to animate.
        if (from == finalLine) {
            item->setLine(finalLine);
            return;
        }
        // The property is addressed by its name, which the compiler does not check against the
        // item class. The group takes ownership of the animation.
        auto *animation = new QPropertyAnimation(item, "geometry");
        animation->setEndValue(finalLine);
        animation->setStartValue(from);
        animation->setDuration(m_duration);
        m_groupA->addAnimation(animation);
        return;
    }
    auto *animation = new QPropertyAnimation(item, "geometry");
    animation->setEndValue(finalLine);
    // New ticks grow upwards from zero length, in a third of the duration, after the moved ones
    // have arrived. At -1 they slide in with group A instead, from the side of the view they are
    // nearer to.
    if (m_zoomDirection != -1) {
        const QLineF start(x, baseY + extra, x, baseY + extra);
        animation->setStartValue(start);
        animation->setDuration(m_duration / 3);
        item->setLine(start);
        // Joins the scene when group A has finished (slotAnimationFinished).
        m_groupB->addAnimation(animation);
    } else {
        const QRectF WR = viewRect();
        const double fx = s.x < WR.left() + WR.width() * 0.5 ? WR.left() / 1.3 : WR.right() * 1.3;
        animation->setStartValue(QLineF(fx, baseY + extra, fx, baseY - s.height));
        animation->setDuration(m_duration);
        m_groupA->addAnimation(animation);
        scene()->addItem(item);
    }
}

// Three movements: from the old tick's place, a fade in for date bands, or a drop from half the
// label's height above. The item must have its final position and text, since both are read here.
// Callers have already added it to the scene, so returning early leaves it shown in place.
void OCTimeTableGraphicsView::animateLabel(OCTimeTableGraphicsTextItem *item, const TIMETABLE_TICK *old, bool fade)
{
    QPropertyAnimation *animation;
    const QPointF p = item->pos();
    if (old) {
        const double ox = m_anchor.x() - (old->anchorX - old->x) - textWidth(item) * 0.5;
        if (QPointF(ox, p.y()) == p)
            return; // a scroll keeps labels where they are
        animation = new QPropertyAnimation(item, "pos");
        animation->setStartValue(QPointF(ox, p.y()));
        animation->setEndValue(p);
        animation->setDuration(m_duration);
    } else if (fade) {
        animation = new QPropertyAnimation(item, "appear");
        animation->setStartValue(0.3);
        animation->setEndValue(1.0);
        animation->setDuration(m_duration);
    } else {
        animation = new QPropertyAnimation(item, "pos");
        animation->setStartValue(QPointF(p.x(), p.y() - item->boundingRect().height() * 0.5));
        animation->setEndValue(p);
        animation->setDuration(m_duration * 3 / 2);
    }
    m_groupA->addAnimation(animation);
}

// ---- bars ----

void OCTimeTableGraphicsView::drawBars()
{
    drawBarList(m_records, m_barTop, m_bars);
}

void OCTimeTableGraphicsView::drawOverviewBars()
{
    // Two and a half bar heights lower: with a top of 35 and a height of 7 the overview starts at
    // 52.5, leaving 10.5 pixels between the rows.
    drawBarList(m_overviewRecords, m_barTop + 2.5 * m_barHeight, m_overviewBars);
}

void OCTimeTableGraphicsView::drawBarList(const RecordList &list, double top, TimelineBarLayer *layer)
{
    QVector<TimelineBarLayer::Bar> visible;
    // Bars are placed by the ticks, so buildTicks must have run. Without two ticks at different
    // times the layer is emptied.
    if (m_ticks.size() >= 2) {
        const TIMETABLE_TICK *F = m_ticks.first();
        const TIMETABLE_TICK *L = m_ticks.last();
        const double span = double(L->seconds - F->seconds);
        const QRectF VR = visibleRect();
        for (int i = 0; span > 0 && i < list.records.size(); ++i) {
            TIMETABLE_RECORD *r = list.records.at(i);
            // startMs and endMs run parallel to records; a change to one list alone would give
            // bars the times of another record.
            const double x0 = sceneXMs(list.startMs.at(i));
            const double x1 = sceneXMs(list.endMs.at(i));
            // At least one pixel wide, so that a short run does not vanish when zoomed out.
            const QRectF bar(x0, top, std::max(1.0, x1 - x0), m_barHeight);
            // Stored before the visibility test, so records out of view get their current
            // rectangle too.
            r->bar = bar;
            if (bar.right() < VR.left() || bar.left() > VR.right())
                continue;
            visible.append({bar, r->type});
        }
    }
    // Set even when empty, to drop the bars of the previous rebuild; an empty layer then stays out
    // of the scene.
    layer->setBars(std::move(visible));
    if (!layer->bars().isEmpty())
        scene()->addItem(layer);
}
