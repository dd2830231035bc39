// The scale view: level choice, time and x, zoom limits and the wheel's
// rate limit, no leak while panning and zooming, the recorded bars.

#include "TimelineUiSupport.h"
#include "TestSupport.h"

#include "OCTimeTableGraphicsItems.h"
#include "TimelineBarLayer.h"
#include "TimelineLook.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QTranslator>

#include "Configuration.h"

namespace scale_view_test {

using namespace timelineui;

namespace {

// The bar drawn at exactly this rectangle, or none.
const TimelineBarLayer::Bar *barAt(OCTimeTableGraphicsView *view, bool overview, const QRectF &r)
{
    for (const TimelineBarLayer::Bar &bar : view->barLayer(overview)->bars())
        if (bar.rect == r)
            return &bar;
    return nullptr;
}

} // namespace

class ScaleView : public TimelineUiTest
{
};

TEST_F(ScaleView, LevelFitsTheRangeAtTheSceneWidth)
{
    makeStrip(1000); // 50 ticks of 20 pixels fit
    const QDateTime t0 = recorded(2024, 1, 10, 12);
    struct Case {
        qint64 seconds;
        int level;
    } cases[] = {
        {40, OCTimeTableGraphicsView::Seconds},
        {50, OCTimeTableGraphicsView::Seconds},
        {51, OCTimeTableGraphicsView::Minutes},
        {50 * 60 + 59, OCTimeTableGraphicsView::Minutes},
        {51 * 60, OCTimeTableGraphicsView::Hours},
        {48 * 3600, OCTimeTableGraphicsView::Hours},
        {10 * 86400, OCTimeTableGraphicsView::Days},
        {50 * 86400, OCTimeTableGraphicsView::Days},
        {90 * 86400, OCTimeTableGraphicsView::Months},
        {10 * 365 * 86400LL, OCTimeTableGraphicsView::Years},
    };
    for (const Case &c : cases) {
        view->showRange(t0, t0.addSecs(c.seconds), false);
        EXPECT_EQ(view->level(), c.level) << c.seconds << " s";
        if (c.level == OCTimeTableGraphicsView::Years) {
            EXPECT_TRUE(view->ticks().isEmpty());
        } else {
            EXPECT_GE(view->ticks().size(), 2) << c.seconds << " s";
        }
    }
    // Twice the width shows the next finer level for the same range.
    widget->resize(2000, 175);
    QApplication::processEvents();
    view->showRange(t0, t0.addSecs(100), false);
    EXPECT_EQ(view->level(), OCTimeTableGraphicsView::Seconds);
}

TEST_F(ScaleView, TimeAndXRoundTripOverTwoDays)
{
    makeStrip(1000);
    const QDateTime start = recorded(2024, 1, 10);
    view->showRange(start, recorded(2024, 1, 11, 23, 59, 59), true);
    ASSERT_EQ(view->level(), OCTimeTableGraphicsView::Hours);
    const double secondsPerPixel = 2 * 86400.0 / view->scene()->sceneRect().width();
    for (qint64 s = 600; s < 2 * 86400 - 600; s += 3517) {
        const QDateTime t = start.addSecs(s);
        QPoint p(0, 80);
        ASSERT_TRUE(view->timeToX(t, p)) << t.toString(Qt::ISODate).toStdString();
        QDateTime back;
        ASSERT_TRUE(view->xToTime(p, back));
        EXPECT_LE(std::abs(back.secsTo(t)), qint64(secondsPerPixel) + 1) << t.toString(Qt::ISODate).toStdString();
    }
    // The interval of the last tick is half open.
    QDateTime first, last;
    ASSERT_TRUE(view->tickSpan(first, last));
    QPoint p;
    EXPECT_FALSE(view->timeToX(last, p));
    EXPECT_TRUE(view->timeToX(last.addSecs(-1), p));
    EXPECT_FALSE(view->timeToX(first.addSecs(-1), p));

    // Zoomed in until the level shows seconds, the round trip is exact to
    // the second.
    for (int i = 0; i < 40 && view->level() != OCTimeTableGraphicsView::Seconds; ++i)
        view->zoomAt(10, QPoint(500, 80), false);
    ASSERT_EQ(view->level(), OCTimeTableGraphicsView::Seconds);
    EXPECT_TRUE(view->oneSecondTicks());
    QDateTime t0;
    ASSERT_TRUE(view->xToTime(QPoint(100, 80), t0));
    for (int k = 0; k < 25; ++k) {
        const QDateTime t = t0.addSecs(k);
        QPoint q(0, 80);
        ASSERT_TRUE(view->timeToX(t, q));
        QDateTime back;
        ASSERT_TRUE(view->xToTime(q, back));
        EXPECT_EQ(back, t);
    }
}

// Where ticks fall between pixels: the column a tick's line is drawn in
// (where a click on it lands) gives the tick's time, and time -> x -> time is exact while a
// second takes at least a pixel.
TEST_F(ScaleView, ClickOnATickGoesToItsTime)
{
    makeStrip(1000);
    const QDateTime t0 = recorded(2024, 1, 10, 10);
    struct Case {
        qint64 seconds; // range shown
        double zoom;    // then zoomed in by this at the middle
    } cases[] = {{600, 0}, {137, 0}, {3 * 3600, 0}, {600, 3.3}, {2 * 86400, 7.7}};
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.seconds) + " s x" + std::to_string(c.zoom);
        view->showRange(t0, t0.addSecs(c.seconds), false);
        if (c.zoom > 0)
            view->zoomAt(c.zoom, QPoint(500, 80), false);
        settle();
        QApplication::processEvents();
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = 70 - 2; // just above the base line of the ruler band (70 pixels)
        int checked = 0;
        for (const TIMETABLE_TICK *tick : view->ticks()) {
            QPoint p(0, y);
            if (!view->timeToX(tick->time, p) || p.x() < 4 || p.x() > image.width() - 5)
                continue;
            // The tick's line is in that column, not beside it.
            const QRgb line = image.pixel(p.x(), y);
            EXPECT_NE(line, image.pixel(p.x() - 3, y)) << what << " at " << p.x();
            EXPECT_NE(line, image.pixel(p.x() + 3, y)) << what << " at " << p.x();
            QDateTime back;
            ASSERT_TRUE(view->xToTime(p, back)) << what << " tick x " << tick->x << " column " << p.x() << " last "
                                                << view->ticks().last()->x << " scroll "
                                                << view->horizontalScrollBar()->value();
            EXPECT_EQ(back, tick->time) << what << " at " << p.x();
            ++checked;
        }
        EXPECT_GE(checked, 5) << what;

        const double pixelsPerSecond = view->scene()->sceneRect().width() / double(c.seconds);
        if (pixelsPerSecond >= 1 && c.zoom == 0) {
            for (qint64 k = 1; k < c.seconds; k += 7) {
                const QDateTime t = t0.addSecs(k);
                QPoint q(0, 80);
                ASSERT_TRUE(view->timeToX(t, q)) << what;
                QDateTime back;
                ASSERT_TRUE(view->xToTime(q, back)) << what;
                EXPECT_EQ(back, t) << what;
            }
        }
    }
}

// Where a second takes several pixels, a click anywhere in its columns goes
// to that second, its last half too: rounded to the nearest second, a click
// in the last half second of a file went to the hole or the file after it.
TEST_F(ScaleView, EveryColumnOfASecondGoesToThatSecond)
{
    makeStrip(1000);
    const QDateTime t0 = recorded(2024, 1, 10, 10);
    struct Case {
        qint64 seconds; // range shown
        double zoom;    // then zoomed in by this at the middle
    } cases[] = {{59, 0}, {40, 0}, {137, 0}, {600, 3.3}, {600, 10}};
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.seconds) + " s x" + std::to_string(c.zoom);
        view->showRange(t0, t0.addSecs(c.seconds), false);
        if (c.zoom > 0)
            view->zoomAt(c.zoom, QPoint(500, 80), false);
        settle();
        int columns = 0;
        for (qint64 k = 0; k < c.seconds; ++k) {
            const QDateTime t = t0.addSecs(k);
            QPoint from(0, 80), to(0, 80);
            if (!view->timeToX(t, from) || !view->timeToX(t.addSecs(1), to) || from.x() < 0
                || to.x() > view->viewport()->width())
                continue;
            ASSERT_GE(to.x() - from.x(), 2) << what << ": a second takes a pixel or less";
            for (int x = from.x(); x < to.x(); ++x) {
                QDateTime back;
                ASSERT_TRUE(view->xToTime(QPoint(x, 80), back)) << what;
                EXPECT_EQ(back, t) << what << " column " << x - from.x() << " of " << to.x() - from.x()
                                   << " of " << t.toString(Qt::ISODate).toStdString();
                ++columns;
            }
        }
        EXPECT_GE(columns, 200) << what;
    }
}

TEST_F(ScaleView, ANewRangeIsShownWholeAndLabelledAndTheSameRangeKeepsItsZoom)
{
    makeStrip(1000);
    view->showRange(recorded(2024, 1, 10), recorded(2024, 1, 11, 23, 59, 59), true);
    for (int i = 0; i < 40 && !view->oneSecondTicks(); ++i)
        view->zoomAt(10, QPoint(300, 80), false);
    ASSERT_TRUE(view->oneSecondTicks());
    const double deep = view->scene()->sceneRect().width();

    // The same range again, as a reload gives it: the zoom stays.
    view->showRange(recorded(2024, 1, 10), recorded(2024, 1, 11, 23, 59, 59), true);
    EXPECT_EQ(view->scene()->sceneRect().width(), deep);

    // A recording of a minute elsewhere: all of it in view, with labels.
    const QDateTime start = recorded(2024, 3, 5, 8, 0, 0);
    view->showRange(start, start.addSecs(60), false);
    settle();
    EXPECT_EQ(view->scene()->sceneRect().width(), 1000);
    for (const QDateTime &t : {start.addSecs(1), start.addSecs(59)}) {
        QPoint p(0, 80);
        ASSERT_TRUE(view->timeToX(t, p));
        EXPECT_TRUE(view->viewport()->rect().contains(p)) << p.x();
    }
    int labels = 0;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : view->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            labels += !text->text().isEmpty() && shown.contains(text->sceneBoundingRect().center());
    EXPECT_GE(labels, 3);
}

TEST_F(ScaleView, WheelZoomsByTwoAtMostEvery400Milliseconds)
{
    makeStrip(1000);
    QSignalSpy extension(widget.get(), &OCTimeTableWidget::signalStartEndTimeExtension);
    QSignalSpy setPlayTime(widget.get(), &OCTimeTableWidget::signalSetPlayTime);
    const double base = view->scene()->sceneRect().width();
    ASSERT_EQ(base, 1000);

    clockMs += 401;
    wheel(120);
    EXPECT_EQ(view->scene()->sceneRect().width(), 2 * base);
    EXPECT_EQ(view->duration(), 400);
    EXPECT_EQ(setPlayTime.count(), 1);
    // Within 400 ms nothing happens, whichever way.
    clockMs += 400;
    wheel(120);
    wheel(-120);
    EXPECT_EQ(view->scene()->sceneRect().width(), 2 * base);
    clockMs += 401;
    wheel(-120);
    EXPECT_EQ(view->scene()->sceneRect().width(), base);
    EXPECT_EQ(extension.count(), 0);
    // One more step out at the frame width asks for a wider range.
    clockMs += 401;
    wheel(-120);
    EXPECT_EQ(view->scene()->sceneRect().width(), base);
    EXPECT_EQ(extension.count(), 1);
    // Pixel deltas beyond 200 are refused.
    clockMs += 401;
    wheel(120, QPoint(500, 80), 250);
    EXPECT_EQ(view->scene()->sceneRect().width(), base);
}

TEST_F(ScaleView, ZoomStopsAtOneSecondTicksOrTheMaximumWidth)
{
    makeStrip(1000);
    const QDateTime start = recorded(2024, 1, 10, 12);
    view->showRange(start, start.addSecs(600), false); // 10 minutes
    const double maxWidth = 600.0 * view->minimumTickSpacing();
    double last = 0;
    for (int i = 0; i < 20; ++i) {
        clockMs += 401;
        wheel(120);
        settle();
        const double w = view->scene()->sceneRect().width();
        EXPECT_LE(w, maxWidth);
        if (w == last)
            break;
        last = w;
    }
    const double w = view->scene()->sceneRect().width();
    EXPECT_TRUE(w == maxWidth || view->oneSecondTicks()) << w;
    // A double click zooms ten times at once, capped, with 500 ms animations.
    view->showRange(start, start.addSecs(6 * 3600), false);
    view->zoomAt(-1, QPoint(), true);
    ASSERT_EQ(view->scene()->sceneRect().width(), 1000);
    view->zoomAt(10, QPoint(300, 80), false);
    EXPECT_EQ(view->scene()->sceneRect().width(), 10000);
    EXPECT_EQ(view->duration(), 500);
    // Fully out again.
    view->zoomAt(-1, QPoint(), true);
    EXPECT_EQ(view->scene()->sceneRect().width(), 1000);
}

TEST_F(ScaleView, PanningAndZoomingLeakNothing)
{
    makeStrip(1000);
    view->showRange(recorded(2024, 1, 10), recorded(2024, 1, 16, 23, 59, 59), true);
    TIMETABLE_RECORD run;
    run.type = 1;
    for (int h = 0; h < 24 * 7; h += 3) {
        run.start = recorded(2024, 1, 10).addSecs(h * 3600);
        run.end = run.start.addSecs(5399);
        view->addRecord(run, false);
        view->addRecord(run, true);
    }
    view->zoomAt(8, QPoint(500, 80), false);
    QScrollBar *bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 2000);
    LiveObjectCounter counter;

    // Without an event loop the animations never finish: the new ticks stay
    // waiting for group B, which is where they used to leak.
    auto scrollPair = [&] {
        bar->setValue(1000);
        bar->setValue(1437);
    };
    scrollPair();
    const int items = view->scene()->items().size();
    const int objects = LiveObjectCounter::count();
    for (int i = 0; i < 50; ++i)
        scrollPair();
    EXPECT_EQ(view->scene()->items().size(), items);
    EXPECT_EQ(LiveObjectCounter::count(), objects);

    // Zooms in and out around the same point, back to the same layout.
    for (int i = 0; i < 10; ++i) {
        clockMs += 401;
        wheel(120);
        clockMs += 401;
        wheel(-120);
    }
    scrollPair();
    EXPECT_EQ(view->scene()->items().size(), items);
    EXPECT_EQ(LiveObjectCounter::count(), objects);
}

TEST_F(ScaleView, BarsSitAtTheirTimesWithTheOpacityOfTheirList)
{
    makeStrip(1000);
    const QDateTime day = recorded(2024, 1, 10);
    view->showRange(day, recorded(2024, 1, 10, 23, 59, 59), true);
    struct Run {
        int type, fromMinute, minutes;
        qint64 extraSeconds;
    } runs[] = {{1, 60, 90, 0}, {2, 150, 30, 0}, {11, 600, 1, 0}, {14, 1000, 240, 0}};
    for (const Run &r : runs) {
        TIMETABLE_RECORD record;
        record.type = r.type;
        record.start = day.addSecs(r.fromMinute * 60);
        record.end = record.start.addSecs(r.minutes * 60 - 1);
        view->addRecord(record, false);
    }
    TIMETABLE_RECORD second; // one second long
    second.type = 3;
    second.start = day.addSecs(20 * 3600);
    second.end = second.start;
    view->addRecord(second, true);
    view->showRange(day, recorded(2024, 1, 10, 23, 59, 59), true);

    for (const TIMETABLE_RECORD *r : view->records(false)) {
        QPoint from(0, 0), to(0, 0);
        ASSERT_TRUE(view->timeToX(r->start, from));
        ASSERT_TRUE(view->timeToX(r->end, to));
        const QPointF left = view->mapFromScene(r->bar.topLeft());
        const QPointF right = view->mapFromScene(r->bar.topRight());
        EXPECT_NEAR(left.x(), from.x(), 1.0);
        EXPECT_NEAR(right.x(), std::max(to.x(), from.x() + 1), 1.0);
        EXPECT_GE(r->bar.width(), 1.0);
        EXPECT_EQ(r->bar.top(), view->barTop());
        const TimelineBarLayer::Bar *bar = barAt(view, false, r->bar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->type, r->type);
    }
    EXPECT_DOUBLE_EQ(view->barLayer(false)->opacity(), 0.7);
    EXPECT_EQ(view->barLayer(false)->scene(), view->scene());
    const TIMETABLE_RECORD *o = view->records(true).first();
    EXPECT_EQ(o->bar.width(), 1.0);
    EXPECT_EQ(o->bar.top(), view->barTop() + 2.5 * view->barHeight());
    EXPECT_NE(barAt(view, true, o->bar), nullptr);
    EXPECT_DOUBLE_EQ(view->barLayer(true)->opacity(), 0.2);
    // Bars left of the view are placed but not drawn.
    view->zoomAt(10, QPoint(900, 80), false);
    for (const TIMETABLE_RECORD *r : view->records(false)) {
        const bool inView = view->mapFromScene(r->bar.topRight()).x() >= 0;
        EXPECT_EQ(barAt(view, false, r->bar) != nullptr, inView) << r->start.toString(Qt::ISODate).toStdString();
    }

    // At the years level nothing but the two bands is drawn.
    view->zoomAt(-1, QPoint(), true);
    view->showRange(recorded(2000, 1, 1), recorded(2030, 1, 1), false);
    EXPECT_EQ(view->level(), OCTimeTableGraphicsView::Years);
    EXPECT_EQ(view->scene()->items().size(), 2);
}

// With the process in a zone whose clocks change that night, the day is 24
// hours of recorded time: every hour has its tick once, in order, an hour
// is as wide as any other, and a time goes to its x and back.
TEST_F(ScaleView, ClockChangeDaysKeepEveryHourOnceInOrderAndSeekRight)
{
    testsupport::ProcessTimeZone berlin("Europe/Berlin");
    makeStrip(1000);
    // Berlin skips 02:00-02:59 on the first day and repeats it on the second.
    for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        auto at = [&](int h, int mi = 0) { return recorded(day.year(), day.month(), day.day(), h, mi); };
        view->showRange(at(0), recorded(day.year(), day.month(), day.day(), 23, 59, 59), true);
        auto check = [&](const char *what) {
            const QList<TIMETABLE_TICK *> &ticks = view->ticks();
            ASSERT_GE(ticks.size(), 2) << what;
            QSet<qint64> seen;
            for (int i = 0; i < ticks.size(); ++i) {
                EXPECT_EQ(ticks[i]->time.toSecsSinceEpoch(), ticks[i]->seconds) << what;
                EXPECT_FALSE(seen.contains(ticks[i]->seconds)) << what << " tick " << i << " twice";
                seen.insert(ticks[i]->seconds);
                if (i == 0)
                    continue;
                EXPECT_LT(ticks[i - 1]->seconds, ticks[i]->seconds) << what << " tick " << i;
                EXPECT_LT(ticks[i - 1]->x, ticks[i]->x) << what << " tick " << i;
            }
            const double secondsPerPixel = 86400.0 / view->scene()->sceneRect().width();
            for (const QTime &wall : {QTime(1, 30), QTime(2, 0), QTime(2, 30), QTime(3, 20), QTime(12, 15)}) {
                const QDateTime t = at(wall.hour(), wall.minute());
                QPoint p(0, 80);
                if (!view->timeToX(t, p))
                    continue; // outside a zoomed view
                QDateTime back;
                ASSERT_TRUE(view->xToTime(p, back)) << what;
                EXPECT_EQ(back.date(), day) << what;
                EXPECT_LE(std::abs(back.secsTo(t)), qint64(secondsPerPixel) + 1)
                    << what << " " << wall.toString().toStdString() << " came back as "
                    << back.toString(Qt::ISODate).toStdString();
            }
        };
        check("whole day");
        // Hours 01:00 to 23:00 of the day each have their major tick, 02:00
        // included.
        QVector<int> hours;
        for (const TIMETABLE_TICK *t : view->ticks())
            if (t->step < 0 && t->time.date() == day)
                hours.append(t->time.time().hour());
        QVector<int> expected;
        for (int h = 1; h <= 23; ++h)
            expected.append(h);
        EXPECT_EQ(hours, expected);
        // The hour 02:00-03:00 is as wide as 01:00-02:00.
        QPoint one(0, 80), two(0, 80), three(0, 80);
        ASSERT_TRUE(view->timeToX(at(1), one));
        ASSERT_TRUE(view->timeToX(at(2), two));
        ASSERT_TRUE(view->timeToX(at(3), three));
        EXPECT_GT(two.x(), one.x());
        EXPECT_NEAR(three.x() - two.x(), two.x() - one.x(), 1);

        // Zoomed in at 02:00: the ticks there are the hour's own minutes.
        view->zoomAt(10, two, false);
        check("zoomed at 02:00");
        bool sawTwo = false;
        for (const TIMETABLE_TICK *t : view->ticks())
            sawTwo |= t->time.date() == day && t->time.time().hour() == 2;
        EXPECT_TRUE(sawTwo);
        view->zoomAt(-1, QPoint(), true);
    }
    widget.reset();
}

TEST_F(ScaleView, SetRangeRedrawsOnlyWhenTheShownTicksFallOutside)
{
    makeStrip(1000);
    view->showRange(recorded(2024, 1, 10), recorded(2024, 1, 11, 23, 59, 59), true);
    view->zoomAt(4, QPoint(500, 80), false);
    auto tickTimes = [&] {
        QVector<qint64> times;
        for (const TIMETABLE_TICK *t : view->ticks())
            times.append(t->seconds);
        return times;
    };
    const QList<TIMETABLE_TICK *> beforeTicks = view->ticks();
    const QVector<qint64> before = tickTimes();
    // Strictly around every tick shown: stored, not redrawn.
    view->setRange(recorded(2024, 1, 8, 13), recorded(2024, 1, 14, 2));
    QDateTime start, end;
    view->range(start, end);
    EXPECT_EQ(start, recorded(2024, 1, 8));
    EXPECT_EQ(end, recorded(2024, 1, 14, 23, 59, 59));
    EXPECT_EQ(view->ticks(), beforeTicks); // the very same ticks: nothing was rebuilt
    // A range that leaves shown ticks outside is drawn at once.
    view->setRange(recorded(2024, 1, 10), recorded(2024, 1, 10));
    EXPECT_NE(tickTimes(), before);
    QDateTime first, last;
    ASSERT_TRUE(view->tickSpan(first, last));
    EXPECT_GE(last, recorded(2024, 1, 10));
}

// A label whose tick sits near an edge of the view shows whole, never cut
// by the edge ("5D" of "15D", ")H" of "9H"), wherever the scale is scrolled.
TEST_F(ScaleView, LabelsAtTheEdgesShowWhole)
{
    makeStrip(1000);
    struct Case {
        const char *name;
        QDateTime start, end;
        double zoom;
    } cases[] = {
        {"days", recorded(2024, 3, 1), recorded(2024, 3, 31, 23, 59, 59), 2},
        {"hours", recorded(2024, 3, 1), recorded(2024, 3, 2, 23, 59, 59), 4},
        {"minutes", recorded(2024, 3, 1, 9), recorded(2024, 3, 1, 11), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->showRange(c.start, c.end, false);
        view->zoomAt(c.zoom, QPoint(500, 80), false);
        settle();
        QScrollBar *bar = view->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum());
        int cut = 0, seen = 0;
        QStringList cutOnes;
        for (int k = 0; k <= 40; ++k) {
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * k / 40);
            settle();
            const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
            for (QGraphicsItem *item : view->scene()->items()) {
                auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item);
                if (!text || text->text().isEmpty() || !text->isVisible())
                    continue;
                const QRectF r = text->sceneBoundingRect();
                if (r.right() <= shown.left() || r.left() >= shown.right())
                    continue;
                ++seen;
                if (r.left() < shown.left() - 0.5 || r.right() > shown.right() + 0.5) {
                    ++cut;
                    if (cutOnes.size() < 5)
                        cutOnes << QStringLiteral("%1 at %2..%3 in %4..%5")
                                       .arg(text->text())
                                       .arg(r.left())
                                       .arg(r.right())
                                       .arg(shown.left())
                                       .arg(shown.right());
                }
            }
        }
        EXPECT_GT(seen, 40);
        EXPECT_EQ(cut, 0) << cutOnes.join(QStringLiteral("; ")).toStdString();
    }
}

// A date band's label ("2024-01-31, [10時]") lies inside its band and the
// view, so that the next band, drawn over it, never hides its end: in every
// language and date format, at the strip's widths from the smallest window
// to full screen, wherever the scale is scrolled. A band with room for any
// label shows one.
TEST_F(ScaleView, DateBandLabelsLieWholeInsideTheirBands)
{
    struct Case {
        const char *name;
        QDateTime start, end;
        double zoom;
    } cases[] = {
        {"day bands", recorded(2024, 3, 1), recorded(2024, 3, 3, 23, 59, 59), 8},
        {"hour bands", recorded(2024, 3, 1, 9), recorded(2024, 3, 1, 13), 4},
        {"minute bands", recorded(2024, 3, 1, 10), recorded(2024, 3, 1, 10, 10), 4},
    };
    const struct {
        const char *code;
        int setting;
    } languages[] = {{"en", 0}, {"ko", 1}, {"it", 3}, {"ja", 4}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral("oplayer_len_%1").arg(QLatin1String(language.code)),
                                    testsupport::binaryDir() + QStringLiteral("/app/res/lang")));
        QCoreApplication::installTranslator(&translator);
        g_configuration.language = language.setting;
        for (int format : {0, 1}) {
            g_configuration.dateFormat = format;
            for (int width : {600, 860, 1270, 1900}) {
                SCOPED_TRACE(width);
                makeStrip(width);
                for (const Case &c : cases) {
                    SCOPED_TRACE(c.name);
                    view->showRange(c.start, c.end, false);
                    view->zoomAt(c.zoom, QPoint(width / 2, 80), false);
                    settle();
                    QScrollBar *bar = view->horizontalScrollBar();
                    int labels = 0;
                    QStringList faults;
                    for (int k = 0; k <= 24; ++k) {
                        bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * k / 24);
                        settle();
                        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
                        if (k % 6 == 0 && format == 0 && width == 860 && QLatin1String(language.code) == QLatin1String("ja"))
                            widget->grab().save(QStringLiteral(OPLAYER_BINARY_DIR "/screenshots/date_band_%1_%2_%3_%4.png")
                                                    .arg(QLatin1String(language.code))
                                                    .arg(width)
                                                    .arg(QString::fromLatin1(c.name).section(QLatin1Char(' '), 0, 0))
                                                    .arg(k));
                        QList<QRectF> bands;
                        QList<const QGraphicsSimpleTextItem *> bandLabels;
                        for (QGraphicsItem *item : view->scene()->items()) {
                            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
                                if (text->isVisible() && !text->text().isEmpty() && text->font().bold())
                                    bandLabels << text;
                            }
                        }
                        for (const QGraphicsSimpleTextItem *label : bandLabels) {
                            for (QGraphicsItem *item : view->scene()->items()) {
                                auto *rect = dynamic_cast<QGraphicsRectItem *>(item);
                                if (rect && qAbs(rect->rect().top() - label->y()) < 0.5 && !bands.contains(rect->rect()))
                                    bands << rect->rect();
                            }
                        }
                        for (const QGraphicsSimpleTextItem *label : bandLabels) {
                            const QRectF r = label->sceneBoundingRect();
                            if (r.right() <= shown.left() || r.left() >= shown.right())
                                continue;
                            ++labels;
                            // Its band: the one it overlaps most.
                            QRectF band;
                            double most = -1;
                            for (const QRectF &b : bands) {
                                const double overlap = qMin(b.right(), r.right()) - qMax(b.left(), r.left());
                                if (overlap > most) {
                                    most = overlap;
                                    band = b;
                                }
                            }
                            const QRectF room = band.intersected(shown);
                            if ((r.left() < room.left() - 0.5 || r.right() > room.right() + 0.5) && faults.size() < 4)
                                faults << QStringLiteral("\"%1\" at %2..%3 in a band at %4..%5")
                                              .arg(label->text())
                                              .arg(r.left())
                                              .arg(r.right())
                                              .arg(room.left())
                                              .arg(room.right());
                        }
                        for (const QRectF &b : bands) {
                            const QRectF room = b.intersected(shown);
                            if (room.width() < 300)
                                continue;
                            bool labelled = false;
                            for (const QGraphicsSimpleTextItem *label : bandLabels)
                                labelled = labelled || room.contains(label->sceneBoundingRect());
                            if (!labelled && faults.size() < 4)
                                faults << QStringLiteral("a band at %1..%2 without its label").arg(room.left()).arg(room.right());
                        }
                    }
                    EXPECT_GT(labels, 10);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
                }
            }
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace scale_view_test
