#pragma once
// The timeline strip under the pages of tiles: the scale view with the play
// cursor and its time label, the backup start and end markers, the live
// line and the thumbnail row drawn over it. It knows which recordings it
// shows (through its loader), follows the play time, and turns a click into
// a seek through signalIndicatorMoved(0, time); a drag of the scale pans it
// without seeking.
//
// GUI thread only; file reads are synchronous.

#include "CDBManager.h"
#include "TimelineLoader.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class OCThumbWidget;
class OCTimeTableGraphicsView;

class OCTimeTableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OCTimeTableWidget(QWidget *parent = nullptr);
    ~OCTimeTableWidget() override;

    // The scale view in this widget's layout; a previous view is let go.
    void setView(OCTimeTableGraphicsView *view);
    OCTimeTableGraphicsView *view() const { return m_view; }
    TimelineLoader &loader() { return m_loader; }
    // The collapse button under the strip; the main window connects it.
    QPushButton *hideButton() const { return m_hideButton; }

    // Path mode: the runs of one channel of a recording, shown with half
    // their span of room on each side.
    void setRecordPath(const QString &path, int channel);
    // Whole days start..end when siteId is the current source.
    void setTimeRange(qulonglong siteId, int channel, const QDateTime &start, const QDateTime &end);
    void setStartMarker(bool show, const QDateTime &time);
    void setEndMarker(bool show, const QDateTime &time);
    bool isStartMarkerVisible() const;
    bool isEndMarkerVisible() const;
    void clearThumbs();
    void resetThumbs();
    void buildThumbRow();
    // The current site's whole recorded range from the site cache, fully
    // zoomed out.
    void showWholeRange();
    // Loader entry points over the widget's source.
    void loadRecordPath(const QString &path, int channel) { m_loader.loadRecordPath(path, channel); }
    bool loadSiteCache(qulonglong siteId, int channel, bool incremental, bool force)
    {
        return m_loader.loadSiteCache(siteId, channel, incremental, force);
    }
    void showDayRange(qulonglong siteId, int channel, const QDateTime &start, const QDateTime &end)
    {
        m_loader.showDayRange(siteId, channel, start, end);
    }
    // A recording was cut short or removed while it played
    // (TimelineLoader::recordingChanged).
    void recordingChanged(const QString &path, int channel, bool removed)
    {
        m_loader.recordingChanged(path, channel, removed);
    }

    void applySizeProfile(int profile);

    // State, for the main window and for tests.
    QLabel *cursorLabel() const { return m_cursor; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *liveLine() const { return m_liveLine; }
    QLabel *startMarker() const { return m_startMarker; }
    QLabel *endMarker() const { return m_endMarker; }
    const QList<OCThumbWidget *> &thumbs() const { return m_thumbs; }
    int holdCount() const { return m_holdCount; }
    QDateTime playTime() const { return m_playTime; }
    QPoint home() const { return m_home; }
    int cursorWidth() const { return m_cursorWidth; }
    int cursorTop() const { return m_cursorTop; }

signals:
    void signalIndicatorMoved(int _indicator, QDateTime _dateTime);
    void signalConvertLive();
    void signalRequestThumb();
    void signalRequestRecStartEndDateTime();
    void signalRequestRecordedData();
    void signalSHBtnClicked();
    void signalBackupShow();
    void signalRequestBackupIndicatorMoved();
    void signalSetPlayTime();
    void signalStartEndTimeExtension();

public slots:
    void timeTableRecAutoUpdate();
    void timeTableRecUpdate();
    virtual void setPlayTime(QDateTime _playTime);
    // The cursor at the play time it has (an invalid time keeps it).
    void setPlayTime();
    // No play time (an empty page): no bubble, the cursor parked.
    void clearPlayTime();
    void slotResteFocus();

protected slots:
    void slotOneSecTimer();
    void slotRetriveRecStartEndDateTime();
    void slotResizeEndTimer();
    void slotThumbClicked(QDateTime _dateTime);
    void slotUpdate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The current source loaded again; force reads the site cache even when
    // nothing changed.
    void reloadSource(bool force);
    void placeCursorAt(int x);
    void placeTimeLabel();
    void parkCursor();
    void placeMarker(QLabel *marker, bool show, const QDateTime &time);
    void dragMarker(QLabel *marker, QPoint &dragPosition, const QPoint &globalPos, int indicator);
    QString labelText(const QDateTime &t) const;
    int rightMargin() const;
    int topMargin() const;
    // Between this widget's and the view's viewport coordinates.
    QPoint toView(const QPoint &p) const;
    QPoint fromView(const QPoint &p) const;

    QLabel *m_cursor = nullptr;
    QLabel *m_liveLine = nullptr;
    QLabel *m_timeLabel = nullptr;
    QWidget *m_background = nullptr;
    OCTimeTableGraphicsView *m_view = nullptr;
    QTimer m_updateTimer;
    QPushButton *m_hideButton = nullptr;
    QLabel *m_startMarker = nullptr;
    QLabel *m_endMarker = nullptr;
    QList<OCThumbWidget *> m_thumbs;
    int m_profile = 1;

    // Size table.
    int m_thumbWidth = 72;
    int m_thumbHeight = 1;
    int m_cursorWidth = 8;
    int m_cursorHeight = 92;
    int m_cursorTop = 32;
    int m_markerWidth = 16;
    int m_markerHeight = 80;
    int m_labelWidth = 80;
    int m_labelHeight = 32;

    bool m_draggingCursor = false;
    bool m_moved = false;
    bool m_pressed = false;
    bool m_draggingStart = false;
    bool m_draggingEnd = false;
    CDBManager m_db;
    QTimer m_oneSecTimer;
    QTimer m_rangeTimer;
    QTimer m_resizeTimer;
    QPoint m_home;
    QRect m_liveRect;
    TimelineLoader m_loader; // source: site id, channel, record path, day and cache ranges
    QDateTime m_playTime;
    int m_holdCount = 0;
    QPoint m_lastMousePos;
    QPoint m_pressPos; // a drag is measured from here
    QPoint m_rightPressPos;
    QPoint m_startDragPos;
    QPoint m_endDragPos;
    QWidget *m_selection = nullptr;
};
