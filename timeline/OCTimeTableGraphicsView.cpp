#include "OCTimeTableGraphicsView.h"

#include "Configuration.h"
#include "OCTimeTableGraphicsItems.h"
#include "RecordingRuns.h"
#include "TimelineBarLayer.h"

#include <QDateTime>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {

struct SizeRow {
    qint8 minTickSpacing, majorTickHeight, labelGap;
    int rulerBand, recordBand, dateBand, barTop, barHeight;
};

constexpr SizeRow kSizes[4] = {
    {15, 25, 4, 35, 45, 30, 9, 5},
    {20, 45, 9, 70, 55, 35, 35, 7},
    {25, 120, 10, 100, 65, 50, 35, 15},
    {25, 120, 10, 185, 100, 50, 70, 15},
};

// Widest scene the view's int scroll range can carry.
constexpr double kMaxSceneWidth = double(1 << 30);

void defaultRange(QDateTime &start, QDateTime &end)
{
    const QDate today = QDate::currentDate();
    start = timeline::dayStart(today.addDays(-1));
    end = timeline::dayEnd(today);
}

} // namespace

OCTimeTableGraphicsView::OCTimeTableGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
{
    defaultRange(m_start, m_end);
    m_lastWheelTime = now();
    applySizeProfile(g_configuration.iconsize == 0 ? 1 : 3);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setScene(new QGraphicsScene(this));
    m_bars = new TimelineBarLayer(0.7);
    m_overviewBars = new TimelineBarLayer(0.2);
    // The scene is refilled on every change; an index would be rebuilt each time.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on: the bar fills the 15 pixels below the date band that the
    // view's fixed height keeps for it, and shows where a zoomed view lies.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

OCTimeTableGraphicsView::~OCTimeTableGraphicsView()
{
    clearScene();
    delete m_bars;
    delete m_overviewBars;
    delete m_groupA;
    delete m_groupB;
    m_groupA = m_groupB = nullptr;
    freeTicks(m_ticks);
    freeTicks(m_previousTicks);
}

qint64 OCTimeTableGraphicsView::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void OCTimeTableGraphicsView::applySizeProfile(int profile)
{
    m_profile = profile;
    if (profile < 0 || profile > 3)
        return;
    const SizeRow &r = kSizes[profile];
    m_minTickSpacing = r.minTickSpacing;
    m_majorTickHeight = r.majorTickHeight;
    m_labelGap = r.labelGap;
    m_rulerBand = r.rulerBand;
    m_recordBand = r.recordBand;
    m_dateBand = r.dateBand;
    m_barTop = r.barTop;
    m_barHeight = r.barHeight;
}

int OCTimeTableGraphicsView::fixedHeight() const
{
    return m_rulerBand + m_recordBand + m_dateBand + 15;
}

QRectF OCTimeTableGraphicsView::visibleRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

QRectF OCTimeTableGraphicsView::viewRect() const
{
    return mapToScene(rect()).boundingRect();
}

// ---- record lists ----

void OCTimeTableGraphicsView::RecordList::append(TIMETABLE_RECORD *record)
{
    records.append(record);
    startMs.append(record->start.toMSecsSinceEpoch());
    endMs.append(record->end.toMSecsSinceEpoch());
}

void OCTimeTableGraphicsView::RecordList::clear()
{
    qDeleteAll(records);
    records.clear();
    startMs.clear();
    endMs.clear();
}

void OCTimeTableGraphicsView::RecordList::dropDay(const QDate &day)
{
    for (int i = records.size() - 1; i >= 0; --i) {
        if (records.at(i)->start.date() == day) {
            delete records.takeAt(i);
            startMs.remove(i);
            endMs.remove(i);
        }
    }
}

void OCTimeTableGraphicsView::addRecord(const TIMETABLE_RECORD &record, bool overview)
{
    (overview ? m_overviewRecords : m_records).append(new TIMETABLE_RECORD(record));
}

void OCTimeTableGraphicsView::clearRecords(bool overview)
{
    (overview ? m_overviewRecords : m_records).clear();
    emit signalTameTableViewClear();
}

void OCTimeTableGraphicsView::dropDay(const QDate &day, bool overview)
{
    (overview ? m_overviewRecords : m_records).dropDay(day);
}

bool OCTimeTableGraphicsView::recordSpan(QDateTime &start, QDateTime &end) const
{
    return timeline::recordSpan(m_records.records, start, end);
}

// ---- range ----

void OCTimeTableGraphicsView::range(QDateTime &start, QDateTime &end) const
{
    start = m_start;
    end = m_end;
}

void OCTimeTableGraphicsView::showRange(const QDateTime &start, const QDateTime &end, bool wholeDays)
{
    if (!start.isValid() || !end.isValid() || end <= start)
        return;
    const QDateTime newStart = wholeDays ? timeline::dayStart(start.date()) : start;
    const QDateTime newEnd = wholeDays ? timeline::dayEnd(end.date()) : end;
    // A new range is shown whole: the zoom of the old one could leave it
    // out of view, or space its ticks wider than the view. The same range
    // again keeps the zoom.
    if ((newStart != m_start || newEnd != m_end) && !m_baseRect.isEmpty()) {
        scene()->setSceneRect(m_baseRect);
        m_storedSceneRect = m_baseRect;
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    }
    m_start = newStart;
    m_end = newEnd;
    rebuild(true);
}

void OCTimeTableGraphicsView::setRange(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid() || end.date() < start.date())
        return;
    m_start = timeline::dayStart(start.date());
    m_end = timeline::dayEnd(end.date());
    if (m_ticks.isEmpty())
        return;
    if (m_start < m_ticks.first()->time && m_ticks.last()->time < m_end)
        return;
    rebuild(false);
}

void OCTimeTableGraphicsView::resetView()
{
    defaultRange(m_start, m_end);
    clearRecords(false);
    clearRecords(true);
    clearScene();
    freeTicks(m_ticks);
    m_level = chooseLevel();
    if (!m_baseRect.isEmpty()) {
        drawBands();
        buildTicks();
        buildLabels();
        copyTicks();
    }
    emit signalTameTableViewClear();
}

void OCTimeTableGraphicsView::clearAll()
{
    clearScene();
    freeTicks(m_ticks);
    freeTicks(m_previousTicks);
    m_records.clear();
    m_overviewRecords.clear();
}

bool OCTimeTableGraphicsView::isInView(const QDateTime &t) const
{
    QPoint p(0, 0);
    return timeToX(t, p) && p.x() >= 0 && p.x() < viewport()->width();
}

bool OCTimeTableGraphicsView::scrollToTime(const QDateTime &t, bool forward)
{
    if (!t.isValid() || t < m_start || t > m_end || m_baseRect.isEmpty())
        return false;
    const QRectF S = scene()->sceneRect();
    const double T = double(m_start.secsTo(m_end));
    if (!(T > 0) || S.width() <= viewport()->width())
        return false;
    // The scale is linear in seconds below days; days and months are
    // nearly so, and a second try corrects what is left.
    const double quarter = viewport()->width() / 4.0;
    const double y = visibleRect().center().y();
    double x = S.left() + double(m_start.secsTo(t)) / T * S.width();
    for (int attempt = 0; attempt < 3; ++attempt) {
        centerOn(QPointF(forward ? x + quarter : x - quarter, y));
        QPoint p(0, 0);
        if (!timeToX(t, p))
            return false;
        const double wanted = forward ? quarter : 3 * quarter;
        if (std::abs(p.x() - wanted) < quarter / 2)
            return true;
        x += p.x() - wanted;
    }
    return isInView(t);
}

bool OCTimeTableGraphicsView::tickSpan(QDateTime &first, QDateTime &last) const
{
    if (m_ticks.isEmpty())
        return false;
    first = m_ticks.first()->time;
    last = m_ticks.last()->time;
    return true;
}

int OCTimeTableGraphicsView::chooseLevel() const
{
    const qint64 n = qint64(scene()->sceneRect().width() / m_minTickSpacing);
    if (!m_start.isValid() || !m_end.isValid())
        return Years;
    const qint64 seconds = m_start.secsTo(m_end);
    if (seconds <= n)
        return Seconds;
    if (seconds / 60 <= n)
        return Minutes;
    if (seconds / 3600 <= n)
        return Hours;
    if (m_start.daysTo(m_end) <= n)
        return Days;
    const qint64 months = qint64(m_end.date().year() - m_start.date().year()) * 12 + m_end.date().month()
                          - m_start.date().month();
    if (months <= n)
        return Months;
    return Years;
}

// ---- rebuild ----

void OCTimeTableGraphicsView::stopAnimations()
{
    // New ticks wait outside the scene for group B; nobody else frees them.
    if (m_groupB) {
        m_groupB->stop();
        for (int i = 0; i < m_groupB->animationCount(); ++i) {
            auto *a = qobject_cast<QPropertyAnimation *>(m_groupB->animationAt(i));
            QObject *target = a ? a->targetObject() : nullptr;
            if (auto *item = qobject_cast<OCTimeTableGraphicsLineItem *>(target); item && !item->scene())
                delete item;
        }
        m_groupB->clear();
    }
    if (m_groupA) {
        m_groupA->stop();
        m_groupA->clear();
    }
}

void OCTimeTableGraphicsView::clearScene()
{
    stopAnimations();
    if (!scene())
        return;
    for (TimelineBarLayer *layer : {m_bars, m_overviewBars})
        if (layer && layer->scene())
            scene()->removeItem(layer);
    scene()->clear();
}

void OCTimeTableGraphicsView::freeTicks(QList<TIMETABLE_TICK *> &ticks)
{
    qDeleteAll(ticks);
    ticks.clear();
}

void OCTimeTableGraphicsView::copyTicks()
{
    freeTicks(m_previousTicks);
    for (const TIMETABLE_TICK *t : qAsConst(m_ticks))
        m_previousTicks.append(new TIMETABLE_TICK(*t));
}

void OCTimeTableGraphicsView::rebuild(bool chooseNewLevel)
{
    if (m_baseRect.isEmpty())
        return; // nothing is drawn before the first resize
    clearScene();
    freeTicks(m_ticks);
    if (chooseNewLevel)
        m_level = chooseLevel();
    drawBands();
    buildTicks();
    buildLabels();
    drawBars();
    drawOverviewBars();
    copyTicks();
}

void OCTimeTableGraphicsView::emitParent(const char *signal)
{
    QWidget *p = parentWidget();
    if (!p)
        return;
    const QByteArray sig = QByteArray(signal) + "()";
    if (p->metaObject()->indexOfSignal(sig.constData()) >= 0)
        QMetaObject::invokeMethod(p, signal, Qt::DirectConnection);
}

// ---- events ----

void OCTimeTableGraphicsView::resizeEvent(QResizeEvent *event)
{
    // What the view shows before the new width: how many widths of it the
    // scene spans and where its left edge is in the scene. A hidden view
    // (full screen) gets only its last size, so the width the scene was
    // laid out for is the one to compare with, not the event's old size.
    const QRectF before = scene()->sceneRect();
    const double laidOut = m_baseRect.width();
    const bool known = laidOut > 0 && before.width() > 0;
    double spans = known ? before.width() / laidOut : 1.0;
    double left = known ? (horizontalScrollBar()->value() - before.left()) / before.width() : 0.0;
    // Unzoomed since the last resize: the zoom it kept, which the closest
    // zoom may have capped at that width; unmoved too (the view may nudge
    // its scroll bar by a pixel): its exact place, so that rounding to whole
    // pixels does not creep over many resizes.
    if (known && before.width() == m_resizedTo.width) {
        spans = m_resizedTo.spans;
        if (std::abs(horizontalScrollBar()->value() - m_resizedTo.value) <= 1)
            left = m_resizedTo.left;
    }
    m_resizing = true;
    QGraphicsView::resizeEvent(event);
    applySizeProfile(m_profile);
    if (event->size() == event->oldSize()) {
        m_resizing = false;
        return;
    }
    const QRectF frame(0, 0, width(), height());
    // The stored height would leave the scene shorter than a taller view.
    QRectF sceneRect =
        m_storedSceneRect.width() < frame.width() ? frame : QRectF(0, 0, m_storedSceneRect.width(), frame.height());
    if (known)
        sceneRect.setWidth(std::max(frame.width(), std::min(spans * frame.width(), maximumWidth())));
    scene()->setSceneRect(sceneRect);
    m_baseRect = frame;
    m_storedSceneRect = sceneRect;
    if (known)
        horizontalScrollBar()->setValue(int(std::lround(sceneRect.left() + left * sceneRect.width())));
    m_resizedTo = {horizontalScrollBar()->value(), sceneRect.width(), left, spans};
    m_resizing = false;
    m_anchor = mapToScene(viewport()->rect().center());
    rebuild(true);
}

void OCTimeTableGraphicsView::changeEvent(QEvent *event)
{
    QGraphicsView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild(false);
}

void OCTimeTableGraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (dx == 0 || m_zoomDirection != 0 || m_resizing)
        return;
    rebuild(true);
    m_storedSceneRect = scene()->sceneRect();
    emitParent("signalRequestThumb");
    emitParent("signalRequestBackupIndicatorMoved");
}

void OCTimeTableGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_lastPressX = event->pos().x();
    QGraphicsView::mousePressEvent(event);
    event->ignore();
}

void OCTimeTableGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        QScrollBar *bar = horizontalScrollBar();
        m_userMovedAt = now();
        bar->setValue(bar->value() + m_lastPressX - event->pos().x());
        m_lastPressX = event->pos().x();
        emitParent("signalRequestBackupIndicatorMoved");
    }
    event->ignore();
}

void OCTimeTableGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

void OCTimeTableGraphicsView::wheelEvent(QWheelEvent *event)
{
    const int pixelDelta = event->pixelDelta().y();
    auto refuse = [&] {
        m_zoomDirection = 0;
        m_lastPixelDelta = pixelDelta;
        event->accept();
    };
    const qint64 t = now();
    if (t - m_lastWheelTime <= 400)
        return refuse();
    m_lastWheelTime = t;
    if (pixelDelta < -200 || pixelDelta > 200)
        return refuse();

    const QPointF m = mapToScene(event->position().toPoint());
    const QPointF c = mapToScene(viewport()->rect().center());
    const double w = scene()->sceneRect().width();
    const double maxWidth = maximumWidth();
    const double baseWidth = m_baseRect.width();
    double newWidth;
    if (event->angleDelta().y() > 0) {
        if (m_oneSecond || w >= maxWidth)
            return refuse();
        m_duration = m_lastPixelDelta < 100 ? 400 : 250;
        m_zoomDirection = 1;
        newWidth = std::min(maxWidth, 2 * w);
    } else {
        if (w <= baseWidth) {
            emitParent("signalStartEndTimeExtension");
            event->accept();
            return;
        }
        m_duration = m_lastPixelDelta > -100 ? 400 : 250;
        m_zoomDirection = -1;
        newWidth = std::max(baseWidth, w * 0.5);
    }
    m_userMovedAt = now();
    applyZoom(newWidth, m, c);
    m_lastPixelDelta = pixelDelta;
    emitParent("signalSetPlayTime");
    emitParent("signalRequestBackupIndicatorMoved");
    event->accept();
}

double OCTimeTableGraphicsView::maximumWidth() const
{
    return std::min(kMaxSceneWidth, double(m_start.secsTo(m_end)) * m_minTickSpacing);
}

void OCTimeTableGraphicsView::applyZoom(double newWidth, const QPointF &at, const QPointF &centre)
{
    const double w = scene()->sceneRect().width();
    m_storedSceneRect = scene()->sceneRect();
    QRectF r = scene()->sceneRect();
    r.setWidth(newWidth);
    scene()->setSceneRect(r);
    // The scene point under `at` stays where it is on the screen.
    m_anchor = QPointF(at.x() / w * newWidth - (at.x() - centre.x()), centre.y());
    centerOn(m_anchor);
    rebuild(true);
    m_storedSceneRect = scene()->sceneRect();
    emitParent("signalRequestThumb");
    m_anchor = mapToScene(viewport()->rect().center());
    m_zoomDirection = 0;
}

void OCTimeTableGraphicsView::zoomAt(double factor, const QPoint &pos, bool fullOut)
{
    const QPointF p = mapToScene(pos);
    const QPointF c = mapToScene(viewport()->rect().center());
    const double w = scene()->sceneRect().width();
    const double maxWidth = maximumWidth();
    const double baseWidth = m_baseRect.width();
    if (w <= 0 || baseWidth <= 0)
        return;
    double newWidth;
    if (factor > 0) {
        if (m_oneSecond || w >= maxWidth) {
            m_zoomDirection = 0;
            return;
        }
        m_duration = 500;
        m_zoomDirection = 1;
        newWidth = std::min(maxWidth, w * factor);
    } else {
        if (w <= baseWidth)
            return;
        m_duration = 500;
        m_zoomDirection = -1;
        newWidth = fullOut ? baseWidth : std::max(baseWidth, w / -factor);
    }
    applyZoom(newWidth, p, c);
}

// ---- time and x ----

double OCTimeTableGraphicsView::sceneX(qint64 seconds) const
{
    // Between two ticks as the ticks lie (on whole columns), so that a bar's
    // ends, the cursor and a click agree to the pixel; beyond the ticks at
    // the scale's mean rate.
    for (int i = 0; i + 1 < m_ticks.size(); ++i) {
        const TIMETABLE_TICK *q = m_ticks.at(i);
        const TIMETABLE_TICK *r = m_ticks.at(i + 1);
        if (q->seconds <= seconds && seconds < r->seconds)
            return (r->x - q->x) * double(seconds - q->seconds) / double(r->seconds - q->seconds) + q->x;
    }
    const TIMETABLE_TICK *F = m_ticks.first();
    const TIMETABLE_TICK *L = m_ticks.last();
    const double scale = (L->x - F->x) / double(L->seconds - F->seconds);
    return seconds < F->seconds ? F->x + double(seconds - F->seconds) * scale
                                : L->x + double(seconds - L->seconds) * scale;
}

double OCTimeTableGraphicsView::sceneXMs(qint64 ms) const
{
    // Whole seconds exactly where the cursor and the tick lines put them.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const qint64 rest = ms - seconds * 1000;
    if (rest == 0)
        return sceneX(seconds);
    const double x0 = sceneX(seconds);
    return x0 + (sceneX(seconds + 1) - x0) * double(rest) / 1000.0;
}

bool OCTimeTableGraphicsView::timeToX(const QDateTime &t, QPoint &point) const
{
    if (!t.isValid() || m_ticks.size() < 2)
        return false;
    const qint64 seconds = t.toSecsSinceEpoch();
    if (seconds < m_ticks.first()->seconds || seconds >= m_ticks.last()->seconds)
        return false;
    // The pixel column holding the time, as a tick line is drawn.
    point = mapFromScene(QPointF(std::floor(sceneX(seconds)), point.y()));
    return true;
}

bool OCTimeTableGraphicsView::xToTime(const QPoint &pos, QDateTime &t) const
{
    // A tick's line is drawn in the pixel column holding its x: a click on
    // it gives the tick's own time. Elsewhere the last second that begins
    // before the column's right edge: the column timeToX puts a second in
    // gives that second back, and every other column the second it lies in.
    // (Rounded to the nearest second, a click in a second's later half went
    // on to the next one, in the last half second of a file into the hole
    // or the file after it.)
    const double column = std::floor(mapToScene(pos).x());
    for (int i = 0; i + 1 < m_ticks.size(); ++i) {
        if (std::floor(m_ticks.at(i)->x) == column) {
            t = m_ticks.at(i)->time;
            return t.isValid();
        }
    }
    const double x = column + 0.5;
    for (int i = 0; i + 1 < m_ticks.size(); ++i) {
        const TIMETABLE_TICK *p = m_ticks.at(i);
        const TIMETABLE_TICK *q = m_ticks.at(i + 1);
        if (p->x <= x && x < q->x) {
            const qint64 span = q->seconds - p->seconds;
            const double edge = (column + 1 - p->x) / (q->x - p->x) * double(span);
            const qint64 secs = qBound<qint64>(0, qint64(std::ceil(edge - 1e-9)) - 1, std::max<qint64>(0, span - 1));
            t = QDateTime::fromSecsSinceEpoch(p->seconds + secs, Qt::UTC);
            return t.isValid();
        }
    }
    return false;
}

void OCTimeTableGraphicsView::slotAnimationFinished()
{
    if (!m_groupB)
        return;
    for (int i = 0; i < m_groupB->animationCount(); ++i) {
        auto *a = qobject_cast<QPropertyAnimation *>(m_groupB->animationAt(i));
        auto *item = a ? qobject_cast<OCTimeTableGraphicsLineItem *>(a->targetObject()) : nullptr;
        if (item && !item->scene())
            scene()->addItem(item);
    }
    m_groupB->start();
}

void OCTimeTableGraphicsView::slotCurrentLoopChanged(int)
{
}

void OCTimeTableGraphicsView::slotStateChanged(QAbstractAnimation::State, QAbstractAnimation::State)
{
}
