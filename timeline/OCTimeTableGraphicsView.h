#pragma once
// The scale view of the timeline: a zoomable time scale whose scene width is
// the zoom, with ticks, labels and date bands of the level that fits, and
// the bars of two record lists (the selected channel's runs and the overview
// of all channels). The scale is piecewise linear: a time is placed between
// its neighbouring ticks, and ticks of one unit (a month, a day) are equally
// spaced whatever the unit's length.
//
// The scene is cleared and rebuilt on every resize, scroll, zoom and range
// change; only the visible part (plus one tick spacing on each side) is
// built, so a rebuild costs the same at any zoom. Mouse moves and releases
// are passed on to the parent timeline widget, which seeks on a click.
//
// GUI thread only.

#include "ITimelineView.h"
#include "TimelineTick.h"

#include <QAbstractAnimation>
#include <QDateTime>
#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>

class QParallelAnimationGroup;
class QGraphicsItem;
class TimelineBarLayer;
class OCTimeTableGraphicsLineItem;
class OCTimeTableGraphicsTextItem;

class OCTimeTableGraphicsView : public QGraphicsView, public ITimelineView
{
    Q_OBJECT

public:
    // Scale levels; no ticks are built at Years.
    enum Level { Months = 1, Days = 2, Hours = 3, Minutes = 4, Seconds = 5, Years = 6 };

    explicit OCTimeTableGraphicsView(QWidget *parent = nullptr);
    ~OCTimeTableGraphicsView() override;

    // ITimelineView: the loaders' way in.
    void clearRecords(bool overview) override;
    void addRecord(const TIMETABLE_RECORD &record, bool overview) override;
    void dropDay(const QDate &day, bool overview) override;
    void range(QDateTime &start, QDateTime &end) const override;
    void showRange(const QDateTime &start, const QDateTime &end, bool wholeDays) override;
    void resetView() override;

    // Clears the scene, the ticks and both record lists, without a rebuild.
    void clearAll();
    // Whole days from start's day to end's day; redrawn unless the range
    // strictly contains every tick shown.
    void setRange(const QDateTime &start, const QDateTime &end);
    // Zooms around a viewport point: factor > 0 in by the factor, factor <= 0
    // out by -factor, or fully out with fullOut.
    void zoomAt(double factor, const QPoint &pos, bool fullOut);

    // Viewport point (x, point.y) of a time; false outside the ticks (the
    // time of the last tick included).
    bool timeToX(const QDateTime &t, QPoint &point) const;
    // Time at a viewport point; false outside the ticks.
    bool xToTime(const QPoint &pos, QDateTime &t) const;
    // Times of the first and last tick; false when there are none.
    bool tickSpan(QDateTime &first, QDateTime &last) const;
    // Whether t lies in the visible part of the scale.
    bool isInView(const QDateTime &t) const;
    // Scrolls so that t shows a quarter of the view in from the side it
    // comes from (forward: from the left); false when the range does not
    // hold it.
    bool scrollToTime(const QDateTime &t, bool forward);
    // Milliseconds since the user last panned or zoomed the scale.
    qint64 sinceUserMoved() const { return now() - m_userMovedAt; }
    // Start of the earliest and end of the latest selected record.
    bool recordSpan(QDateTime &start, QDateTime &end) const;

    void applySizeProfile(int profile);
    int profile() const { return m_profile; }
    // Ruler, record and date bands plus 15 pixels.
    int fixedHeight() const;

    // State, for the widget and for tests.
    int level() const { return m_level; }
    int minimumTickSpacing() const { return m_minTickSpacing; }
    int barTop() const { return m_barTop; }
    int barHeight() const { return m_barHeight; }
    int duration() const { return m_duration; }
    bool oneSecondTicks() const { return m_oneSecond; }
    const QList<TIMETABLE_TICK *> &ticks() const { return m_ticks; }
    const QList<TIMETABLE_RECORD *> &records(bool overview) const
    {
        return overview ? m_overviewRecords.records : m_records.records;
    }
    // The two animation groups (null before the first tick build): moved
    // ticks and labels, then the new ticks that grow once group A finishes.
    QParallelAnimationGroup *groupA() const { return m_groupA; }
    QParallelAnimationGroup *groupB() const { return m_groupB; }
    // Milliseconds since the epoch, for the wheel's rate limit.
    void setClock(std::function<qint64()> clock)
    {
        m_clock = std::move(clock);
        m_lastWheelTime = now();
    }

    // The bars drawn by the last rebuild, of one list.
    const TimelineBarLayer *barLayer(bool overview) const { return overview ? m_overviewBars : m_bars; }

    // Level that fits the range at the current scene width.
    int chooseLevel() const;

signals:
    void signalTameTableViewClear();

public slots:
    void slotAnimationFinished();
    void slotCurrentLoopChanged(int _currLoop);
    void slotStateChanged(QAbstractAnimation::State _newState, QAbstractAnimation::State _oldState);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The scale's labels in the new language at once.
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A record list with the milliseconds since the epoch of every run's
    // start and end, kept beside it: converting them on every scroll step
    // costs more than drawing.
    struct RecordList {
        QList<TIMETABLE_RECORD *> records;
        QVector<qint64> startMs;
        QVector<qint64> endMs;
        ~RecordList() { clear(); }
        void append(TIMETABLE_RECORD *record);
        void clear();
        void dropDay(const QDate &day);
    };

    // The rebuild's steps.
    void rebuild(bool chooseNewLevel);
    // Widest scene: the range's seconds times the minimum tick spacing.
    double maximumWidth() const;
    // The scene gets newWidth around a viewport point, then a full rebuild.
    void applyZoom(double newWidth, const QPointF &at, const QPointF &centre);
    void clearScene();
    void freeTicks(QList<TIMETABLE_TICK *> &ticks);
    void copyTicks();
    void stopAnimations();
    // Scale drawing (bands, ticks, labels, date bands, bars).
    void drawBands();
    void buildTicks();
    void buildMinorTicks(const QDateTime &from, const QDateTime &to, double x0, double x1, double height,
                         int level, int depth);
    void buildLabels();
    void buildTickItem(TIMETABLE_TICK &s, int fMin, int fMax);
    // The band from x0 to x1 with the first of `texts` that fits it.
    void drawDateBand(double x0, double x1, const QStringList &texts, int spacing);
    void animateTickLine(OCTimeTableGraphicsLineItem *item, const TIMETABLE_TICK &s, double baseY, double extra,
                         const TIMETABLE_TICK *old);
    void animateLabel(OCTimeTableGraphicsTextItem *item, const TIMETABLE_TICK *old, bool fade);
    const TIMETABLE_TICK *previousTick(qint64 seconds) const;
    // The tick at a moment, and a moment moved on by k units of a level.
    QDateTime tickTime(qint64 seconds) const;
    QDateTime addUnits(int level, const QDateTime &t, qint64 tSeconds, qint64 k) const;
    // A label moved within the visible part, so that no edge cuts it.
    void keepInView(OCTimeTableGraphicsTextItem *label) const;
    void drawBars();
    void drawOverviewBars();
    void drawBarList(const RecordList &list, double top, TimelineBarLayer *layer);
    // Scene x of a time in seconds since the epoch; needs two ticks.
    double sceneX(qint64 seconds) const;
    // The same to the millisecond: where a bar's end lies inside a second.
    double sceneXMs(qint64 ms) const;
    void emitParent(const char *signal);

    QRectF visibleRect() const;
    QRectF viewRect() const;
    qint64 now() const;

    int m_profile = 1;
    int m_minTickSpacing = 20;
    int m_majorTickHeight = 45;
    int m_labelGap = 9;
    int m_rulerBand = 70;
    int m_recordBand = 55;
    int m_dateBand = 35;
    int m_barTop = 35;
    int m_barHeight = 7;

    QDateTime m_start;
    QDateTime m_end;
    QRectF m_storedSceneRect;
    QRectF m_baseRect;
    QList<TIMETABLE_TICK *> m_ticks;
    QList<TIMETABLE_TICK *> m_previousTicks;
    RecordList m_records;
    RecordList m_overviewRecords;
    // Kept out of the scene's clearing; owned.
    TimelineBarLayer *m_bars = nullptr;
    TimelineBarLayer *m_overviewBars = nullptr;
    QParallelAnimationGroup *m_groupA = nullptr;
    QParallelAnimationGroup *m_groupB = nullptr;
    QPointF m_anchor;
    int m_duration = 300;
    int m_lastPixelDelta = 0;
    int m_lastPressX = 0;
    bool m_oneSecond = false;
    int m_level = Months;
    qint64 m_lastWheelTime = 0;
    qint64 m_userMovedAt = 0;
    int m_zoomDirection = 0;
    bool m_resizing = false; // scrolls of a resize are not the user's
    struct {
        int value = -1;
        double width = 0;
        double left = 0;
        double spans = 1;
    } m_resizedTo; // where the last resize put the left edge, and the zoom it kept
    bool m_firstBand = true; // no date band drawn yet in this rebuild
    QHash<qint64, const TIMETABLE_TICK *> m_previousByTime; // during buildLabels
    std::function<qint64()> m_clock;
};
