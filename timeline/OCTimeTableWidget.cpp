#include "OCTimeTableWidget.h"

#include "Configuration.h"
#include "Editions.h"
#include "OCThumbWidget.h"
#include "OCTimeTableGraphicsView.h"
#include "RecordingRuns.h"
#include "ScaleText.h"
#include "SiteCache.h"
#include "TimelineLook.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QStyleOption>

namespace {

// How long the scale stays where the user panned or zoomed it.
constexpr qint64 kUserMoveRespectMs = 5000;

struct WidgetSizes {
    int thumbWidth, thumbHeight, cursorWidth, cursorHeight, cursorTop, markerWidth, markerHeight, labelWidth,
        labelHeight, fontPoints, fontWeight;
};

constexpr WidgetSizes kWidgetSizes[4] = {
    {72, 54, 8, 80, 50, 16, 80, 80, 32, 11, QFont::Normal},
    {72, 1, 8, 92, 32, 16, 80, 80, 32, 12, QFont::Normal},
    {160, 120, 16, 220, 64, 30, 180, 160, 64, 16, QFont::ExtraBold},
    {160, 1, 16, 200, 64, 30, 180, 160, 64, 16, QFont::ExtraBold},
};

QLabel *pictureLabel(QWidget *parent, const QString &path)
{
    auto *label = new QLabel(parent);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(path));
    return label;
}

} // namespace

OCTimeTableWidget::OCTimeTableWidget(QWidget *parent)
    : QWidget(parent)
{
    const QString folder =
        timeline::cursorPictureFolder(g_configuration.editionString(), g_configuration.skin);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("TimeTableWidgetBK"));
    m_cursor = pictureLabel(this, folder + QLatin1String(timeline::kCursorPicture));
    m_liveLine = pictureLabel(this, folder + QLatin1String(timeline::kLiveLinePicture));
    m_timeLabel = new QLabel(this);
    m_timeLabel->setFont(QFont(QStringLiteral("Tahoma")));
    m_timeLabel->setStyleSheet(QStringLiteral("background-image:url(%1%2);color:white;"
                                              "qproperty-alignment: AlignCenter;")
                                   .arg(folder, QLatin1String(timeline::kTimeLabelPicture)));
    m_startMarker = pictureLabel(this, QLatin1String(timeline::kStartMarkerPicture));
    m_endMarker = pictureLabel(this, QLatin1String(timeline::kEndMarkerPicture));
    m_startMarker->hide();
    m_endMarker->hide();
    // Hidden from the start, not only once the first resize settles: a
    // cursor parked before then would take a click near it for the live line.
    m_liveLine->hide();

    m_hideButton = new QPushButton(this);
    m_hideButton->setFlat(true);
    m_hideButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    if (g_configuration.iconsize == 1) {
        m_hideButton->setIcon(QIcon(QLatin1String(timeline::kHideButtonPicture2x)));
        m_hideButton->setIconSize(QSize(106, 26));
        m_hideButton->setMaximumSize(106, 26);
    } else {
        m_hideButton->setIcon(QIcon(QLatin1String(timeline::kHideButtonPicture)));
        m_hideButton->setIconSize(QSize(53, 13));
    }
    m_hideButton->hide();

    m_selection = new QWidget(this);
    m_selection->setStyleSheet(QStringLiteral("background: rgba(255, 255, 0, 20%);"));
    m_selection->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selection->hide();

    m_profile = g_configuration.iconsize == 0 ? 1 : 3;
    applySizeProfile(m_profile);

    connect(&m_updateTimer, &QTimer::timeout, this, &OCTimeTableWidget::slotUpdate);
    connect(&m_oneSecTimer, &QTimer::timeout, this, &OCTimeTableWidget::slotOneSecTimer);
    connect(&m_rangeTimer, &QTimer::timeout, this, &OCTimeTableWidget::slotRetriveRecStartEndDateTime);
    connect(&m_resizeTimer, &QTimer::timeout, this, &OCTimeTableWidget::slotResizeEndTimer);
    connect(this, &OCTimeTableWidget::signalSetPlayTime, this, qOverload<>(&OCTimeTableWidget::setPlayTime));
    m_oneSecTimer.start(1000);
    m_rangeTimer.start(120000);

    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString dbFolder = home + QLatin1Char('/') + g_productFolder;
    QDir().mkpath(dbFolder);
    m_db.open(dbFolder + QLatin1Char('/') + g_productFolder + QStringLiteral(".db"));
    m_loader.setSiteLookup([this](qulonglong siteId, timeline::CacheSite &out) {
        return timeline::lookupCacheSite(m_db, siteId, out);
    });
}

OCTimeTableWidget::~OCTimeTableWidget()
{
    m_updateTimer.stop();
    m_resizeTimer.stop();
    m_oneSecTimer.stop();
    m_rangeTimer.stop();
    m_db.close();
}

void OCTimeTableWidget::setView(OCTimeTableGraphicsView *view)
{
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    m_loader.setView(view);
    if (view)
        connect(view, &OCTimeTableGraphicsView::signalTameTableViewClear, this, &OCTimeTableWidget::slotResteFocus);
}

void OCTimeTableWidget::applySizeProfile(int profile)
{
    m_profile = profile;
    if (profile < 0 || profile > 3)
        return;
    const WidgetSizes &s = kWidgetSizes[profile];
    m_thumbWidth = s.thumbWidth;
    m_thumbHeight = s.thumbHeight;
    m_cursorWidth = s.cursorWidth;
    m_cursorHeight = s.cursorHeight;
    m_cursorTop = s.cursorTop;
    m_markerWidth = s.markerWidth;
    m_markerHeight = s.markerHeight;
    m_labelWidth = s.labelWidth;
    m_labelHeight = s.labelHeight;
    QFont font(QStringLiteral("Arial"), s.fontPoints, s.fontWeight);
    // Both lines of the label (date, time) fit its height: a larger font
    // would be centred and cut at the top and bottom.
    while (font.pointSize() > 6 && 2 * QFontMetrics(font).lineSpacing() > m_labelHeight - 2)
        font.setPointSize(font.pointSize() - 1);
    m_timeLabel->setFont(font);
    // The strip keeps the height its form gives it.
    if (m_view) {
        m_view->applySizeProfile(profile);
        m_view->setFixedHeight(m_view->fixedHeight());
        m_view->adjustSize();
        // adjustSize gives the view its size hint, at most three quarters of
        // the screen wide: the layout gives the strip's width back, or the
        // scale stops short after a squeeze until something relays it.
        if (layout()) {
            layout()->invalidate();
            layout()->activate();
        }
    }
}

int OCTimeTableWidget::rightMargin() const
{
    return layout() ? layout()->contentsMargins().right() : 0;
}

int OCTimeTableWidget::topMargin() const
{
    return layout() ? layout()->contentsMargins().top() : 0;
}

QPoint OCTimeTableWidget::toView(const QPoint &p) const
{
    return m_view ? m_view->viewport()->mapFrom(const_cast<OCTimeTableWidget *>(this), p) : p;
}

QPoint OCTimeTableWidget::fromView(const QPoint &p) const
{
    return m_view ? m_view->viewport()->mapTo(const_cast<OCTimeTableWidget *>(this), p) : p;
}

// ---- sources ----

void OCTimeTableWidget::setRecordPath(const QString &path, int channel)
{
    m_loader.forgetSite();
    m_loader.loadRecordPath(path, channel);
    QDateTime first, last;
    // The earliest start and latest end, whatever order the files came in.
    if (m_view && m_view->recordSpan(first, last)) {
        const qint64 half = first.secsTo(last) / 2;
        m_view->showRange(first.addSecs(-half), last.addSecs(half), false);
    }
}

void OCTimeTableWidget::setTimeRange(qulonglong siteId, int channel, const QDateTime &start, const QDateTime &end)
{
    Q_UNUSED(channel)
    if (siteId == m_loader.siteId() && m_view)
        m_view->setRange(start, end);
}

void OCTimeTableWidget::showWholeRange()
{
    if (m_view && m_loader.showWholeRange())
        m_view->zoomAt(-1, QPoint(), true);
}

void OCTimeTableWidget::timeTableRecAutoUpdate()
{
    if (m_updateTimer.isActive())
        m_updateTimer.stop();
    m_updateTimer.start(200);
}

void OCTimeTableWidget::reloadSource(bool force)
{
    if (!m_view)
        return;
    if (!m_loader.recordPath().isEmpty())
        m_loader.loadRecordPath(m_loader.recordPath(), m_loader.channel());
    else
        m_loader.loadSiteCache(m_loader.siteId(), m_loader.channel(), false, force);
}

void OCTimeTableWidget::timeTableRecUpdate()
{
    reloadSource(true);
}

void OCTimeTableWidget::slotUpdate()
{
    m_updateTimer.stop();
    reloadSource(false);
}

void OCTimeTableWidget::slotResteFocus()
{
    m_loader.resetSource();
}

void OCTimeTableWidget::slotRetriveRecStartEndDateTime()
{
    emit signalRequestRecStartEndDateTime();
}

// ---- cursor ----

QString OCTimeTableWidget::labelText(const QDateTime &t) const
{
    return timeline::cursorTimeText(t, g_configuration.dateFormat, g_configuration.language);
}

void OCTimeTableWidget::placeTimeLabel()
{
    const int a = m_cursor->x();
    const int w = m_labelWidth;
    const int c = w / 2 < a ? std::max(w / 2, a + w - width()) : a + m_cursorWidth / 2;
    m_timeLabel->setGeometry(a + m_cursorWidth / 2 - c, m_cursorTop - m_labelHeight + 2, w, m_labelHeight - 2);
    // No time yet (nothing opened), no bubble.
    m_timeLabel->setVisible(!m_timeLabel->text().isEmpty());
    m_timeLabel->raise();
}

void OCTimeTableWidget::placeCursorAt(int x)
{
    m_cursor->setGeometry(x - m_cursorWidth / 2, m_cursorTop, m_cursorWidth, m_cursorHeight);
    if (m_cursor->x() > m_home.x())
        m_cursor->setGeometry(m_home.x(), m_home.y(), m_cursorWidth, m_cursorHeight);
    else if (m_cursor->x() < 0)
        m_cursor->setGeometry(-m_cursorWidth / 2, m_cursorTop, m_cursorWidth, m_cursorHeight);
    placeTimeLabel();
}

void OCTimeTableWidget::parkCursor()
{
    m_cursor->setGeometry(width() - m_cursorWidth / 2 - rightMargin(), m_cursorTop, m_cursorWidth, m_cursorHeight);
    m_cursor->show();
    m_cursor->raise();
    m_home = m_cursor->pos();
    m_liveRect = m_liveLine->geometry();
    placeTimeLabel();
}

void OCTimeTableWidget::setPlayTime()
{
    setPlayTime(QDateTime());
}

void OCTimeTableWidget::clearPlayTime()
{
    m_playTime = QDateTime();
    if (m_draggingCursor || m_holdCount > 0)
        return;
    m_timeLabel->setText(QString());
    parkCursor();
}

void OCTimeTableWidget::setPlayTime(QDateTime t)
{
    const QDateTime before = m_playTime;
    if (t.isValid())
        m_playTime = t;
    else
        t = m_playTime;
    if (m_draggingCursor)
        return;
    // Playing, the scale keeps the cursor in view, unless the user has just
    // moved the scale to look elsewhere.
    if (m_view && m_holdCount == 0 && before.isValid() && t.isValid() && t != before
        && m_view->sinceUserMoved() > kUserMoveRespectMs && !m_view->isInView(t))
        m_view->scrollToTime(t, t > before);
    if (m_holdCount == 0) {
        m_timeLabel->setText(labelText(t));
        if (m_timeLabel->text().isEmpty())
            m_timeLabel->hide();
    }

    QDateTime first, last;
    if (!m_view || !m_view->tickSpan(first, last)) {
        if (m_holdCount == 0)
            parkCursor();
    } else if (t > last) {
        m_cursor->setGeometry(m_home.x() - 1, m_home.y(), m_cursorWidth, m_cursorHeight);
        placeTimeLabel();
    } else if (t < first) {
        m_cursor->setGeometry(-(m_cursorWidth / 3), m_cursorTop, m_cursorWidth, m_cursorHeight);
        placeTimeLabel();
    } else {
        QPoint p(0, 0);
        const bool mapped = m_view->timeToX(t, p);
        if (m_holdCount == 0) {
            if (!mapped) {
                parkCursor();
            } else {
                const int x = fromView(p).x();
                m_cursor->setGeometry(x - m_cursorWidth / 2, m_cursorTop, m_cursorWidth, m_cursorHeight);
                if (m_cursor->x() > m_home.x())
                    m_cursor->setGeometry(m_home.x() - 1, m_home.y(), m_cursorWidth, m_cursorHeight);
                else if (m_cursor->x() < 0)
                    m_cursor->setGeometry(-(m_cursorWidth / 3), m_cursorTop, m_cursorWidth, m_cursorHeight);
                placeTimeLabel();
            }
        }
    }
    if (m_holdCount > 0)
        --m_holdCount;
}

void OCTimeTableWidget::slotOneSecTimer()
{
    for (OCThumbWidget *thumb : qAsConst(m_thumbs))
        thumb->raise();
    m_cursor->raise();
    m_timeLabel->raise();
    m_startMarker->raise();
    m_endMarker->raise();
    if (!m_view)
        return;
    m_cursor->raise();
    m_timeLabel->raise();
    const QPoint at(m_cursor->geometry().center().x(), m_liveRect.center().y());
    QDateTime t;
    if (m_view->xToTime(toView(at), t) && m_draggingCursor)
        m_timeLabel->setText(labelText(t));
}

// ---- markers ----

void OCTimeTableWidget::placeMarker(QLabel *marker, bool show, const QDateTime &time)
{
    if (!show) {
        marker->hide();
        m_selection->hide();
        return;
    }
    // Without a scale the marker shows where it is.
    QDateTime first, last;
    if (m_view && m_view->tickSpan(first, last)) {
        const int height = m_liveLine->geometry().bottom() - (m_cursorTop + 4);
        QPoint p(0, 0);
        if (time > last) {
            marker->setGeometry(m_home.x(), m_home.y(), m_cursorWidth, height);
        } else if (time < first) {
            marker->setGeometry(-m_cursorWidth / 2, m_cursorTop, m_cursorWidth, height);
        } else if (m_view->timeToX(time, p)) {
            const int x = fromView(p).x();
            marker->setGeometry(x - m_markerWidth / 2, m_cursorTop, m_markerWidth, m_markerHeight);
            if (marker->x() > m_home.x())
                marker->setGeometry(m_home.x(), m_cursorTop, m_markerWidth, m_markerHeight);
            else if (marker->x() < 0)
                marker->setGeometry(-m_markerWidth / 2, m_cursorTop, m_markerWidth, m_markerHeight);
        }
    }
    marker->show();
    marker->raise();
}

void OCTimeTableWidget::setStartMarker(bool show, const QDateTime &time)
{
    placeMarker(m_startMarker, show, time);
}

void OCTimeTableWidget::setEndMarker(bool show, const QDateTime &time)
{
    placeMarker(m_endMarker, show, time);
}

bool OCTimeTableWidget::isStartMarkerVisible() const
{
    return m_startMarker->isVisible();
}

bool OCTimeTableWidget::isEndMarkerVisible() const
{
    return m_endMarker->isVisible();
}

// ---- thumbnails ----

void OCTimeTableWidget::buildThumbRow()
{
    if (!m_view)
        return;
    int w = width();
    const int count = (w + m_thumbWidth - 1) / m_thumbWidth;
    for (int k = 0; k < count; ++k) {
        auto *thumb = new OCThumbWidget(this);
        thumb->setScaledContents(true);
        thumb->setGeometry(w - m_thumbWidth - 4, 2, m_thumbWidth - 2, m_thumbHeight - 2);
        thumb->show();
        thumb->raise();
        connect(thumb, &OCThumbWidget::signalThumbClicked, this, &OCTimeTableWidget::slotThumbClicked);
        m_thumbs.append(thumb);
        w -= m_thumbWidth;
    }
    m_cursor->raise();
    m_timeLabel->raise();
}

void OCTimeTableWidget::clearThumbs()
{
    qDeleteAll(m_thumbs);
    m_thumbs.clear();
    m_cursor->raise();
    m_timeLabel->raise();
}

void OCTimeTableWidget::resetThumbs()
{
    clearThumbs();
    buildThumbRow();
}

void OCTimeTableWidget::slotThumbClicked(QDateTime time)
{
    m_holdCount = 2;
    m_timeLabel->setText(labelText(time));
    emit signalIndicatorMoved(0, time);
}

// ---- painting and size ----

void OCTimeTableWidget::paintEvent(QPaintEvent *event)
{
    // Lets a style sheet paint the strip's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void OCTimeTableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(0, 72, width(), height());
    m_resizeTimer.start(1000);
}

void OCTimeTableWidget::slotResizeEndTimer()
{
    m_resizeTimer.stop();
    applySizeProfile(m_profile);
    m_liveLine->setGeometry(width() - rightMargin() + 1, topMargin(), 27, 85);
    m_liveLine->hide();
    parkCursor();
    // The cursor goes back to the play time, brought into view if the new
    // width left it out.
    if (m_view && m_playTime.isValid() && m_holdCount == 0) {
        if (!m_view->isInView(m_playTime))
            m_view->scrollToTime(m_playTime, true);
        setPlayTime();
    }
}
