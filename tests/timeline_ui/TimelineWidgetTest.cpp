// The timeline strip: a click seeks, a drag pans, markers, the cursor's hold
// after a seek, double-click zoom, the thumbnail row; and the picture of a
// generated day.

#include "TimelineUiSupport.h"
#include "TestSupport.h"

#include "Configuration.h"
#include "OCProgressIndicator.h"
#include "OCThumbWidget.h"
#include "TimelineBarLayer.h"
#include "TimelineLook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

#ifdef OPLAYER_HAVE_RECGEN
#include "RecGen.h"
#endif

namespace timeline_widget_test {

using namespace timelineui;

namespace {

const QVector<DaySpan> kSpans = {
    {30, 195, 1},    // 00:30-03:15
    {300, 580, 1},   // 05:00-09:40
    {720, 726, 2},   // 12:00-12:06
    {810, 1020, 11}, // 13:30-17:00 hatched
    {1185, 1390, 3}, // 19:45-23:10
};

} // namespace

class TimelineWidget : public TimelineUiTest
{
protected:
    // The strip over the generated day, in path mode.
    void loadDay(int width = 1200)
    {
        makeStrip(width);
        const QString path = writeDayWithGaps(home() + QStringLiteral("/rec"), kSpans);
        if (path.isEmpty())
            GTEST_SKIP() << "the generator is not part of this build";
        widget->setRecordPath(path, 0);
        settle();
        ASSERT_EQ(widget->loader().siteId(), TimelineLoader::PATH_MODE);
        ASSERT_FALSE(view->records(false).isEmpty());
    }
};

TEST_F(TimelineWidget, ClickSeeksWhereItLandsAndHoldsTheCursorForTwoTicks)
{
    loadDay();
    QSignalSpy moved(widget.get(), &OCTimeTableWidget::signalIndicatorMoved);
    const QPoint at(400, 100);
    QDateTime expected;
    ASSERT_TRUE(view->xToTime(at, expected));

    // The click lands on the view's viewport and reaches the strip.
    sendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toDateTime(), expected);
    EXPECT_EQ(widget->cursorLabel()->geometry().center().x(), at.x() - 1 + widget->cursorWidth() % 2);
    EXPECT_EQ(widget->holdCount(), 2);

    // The next two play-time updates (still the old position) leave the
    // cursor where it was released; the third moves it.
    const QRect released = widget->cursorLabel()->geometry();
    const QDateTime old = expected.addSecs(-3 * 3600);
    widget->setPlayTime(old);
    widget->setPlayTime(old);
    EXPECT_EQ(widget->cursorLabel()->geometry(), released);
    widget->setPlayTime(old);
    QPoint p(0, 0);
    ASSERT_TRUE(view->timeToX(old, p));
    EXPECT_EQ(widget->cursorLabel()->x(), p.x() - widget->cursorWidth() / 2);
    EXPECT_TRUE(widget->timeLabel()->text().startsWith(QStringLiteral("2024-01-31\r\n")));
}

TEST_F(TimelineWidget, ClickShowsTheSoughtTimeInTheLabelAtOnce)
{
    loadDay();
    const QPoint at(400, 100);
    QDateTime sought;
    ASSERT_TRUE(view->xToTime(at, sought));
    const QDateTime old = sought.addSecs(-3 * 3600);
    widget->setPlayTime(old);
    const QString soughtText = QStringLiteral("2024-01-31\r\n") + sought.time().toString(QStringLiteral("HH:mm:ss"));
    ASSERT_NE(widget->timeLabel()->text(), soughtText);

    sendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(widget->timeLabel()->text(), soughtText);
    // The pictures still report the old time for a moment: the label keeps
    // the sought one meanwhile, then follows the pictures.
    widget->setPlayTime(old);
    EXPECT_EQ(widget->timeLabel()->text(), soughtText);
    widget->setPlayTime(sought.addSecs(1));
    widget->setPlayTime(sought.addSecs(2));
    EXPECT_EQ(widget->timeLabel()->text(),
              QStringLiteral("2024-01-31\r\n") + sought.addSecs(2).time().toString(QStringLiteral("HH:mm:ss")));
}

TEST_F(TimelineWidget, BothLinesOfTheTimeLabelFitIt)
{
    for (int iconSize : {0, 1}) {
        g_configuration.iconsize = iconSize;
        loadDay();
        widget->setPlayTime(recorded(2024, 1, 31, 12, 34, 56));
        const QLabel *label = widget->timeLabel();
        EXPECT_GE(label->y(), 0) << iconSize;
        EXPECT_LE(2 * label->fontMetrics().lineSpacing(), label->contentsRect().height())
            << "icon size " << iconSize << ": " << label->font().toString().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(QStringLiteral("2024-01-31")), label->contentsRect().width());
        const QString folder = QStringLiteral(OPLAYER_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QRect around(label->x() - 60, 0, label->width() + 120, widget->height());
        EXPECT_TRUE(widget->grab(around).save(folder + QStringLiteral("/timeline_label_two_lines_%1.png").arg(iconSize)));
    }
}

TEST_F(TimelineWidget, SlowDragPansAndDoesNotSeek)
{
    loadDay();
    view->zoomAt(4, QPoint(600, 80), false);
    QSignalSpy moved(widget.get(), &OCTimeTableWidget::signalIndicatorMoved);
    QScrollBar *bar = view->horizontalScrollBar();
    const int before = bar->value();
    QPoint at(600, 100);
    sendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // Steps of 2 pixels, each under the drag threshold, 20 pixels in all.
    for (int i = 0; i < 10; ++i) {
        at.rx() -= 2;
        sendMouse(view->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(bar->value(), before + 20);

    // A press that stays within 4 pixels is still a click.
    sendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, at + QPoint(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(TimelineWidget, AJumpOfMoreThanFourPixelsIsADragEvenBackNearThePress)
{
    loadDay();
    QSignalSpy moved(widget.get(), &OCTimeTableWidget::signalIndicatorMoved);
    const QPoint at(600, 100);
    sendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseMove, at - QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, at - QPoint(3, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(TimelineWidget, MarkerDraggedOutOfTheStripIsHidden)
{
    loadDay();
    QDateTime t;
    ASSERT_TRUE(view->xToTime(QPoint(500, 100), t));
    widget->setStartMarker(true, t);
    ASSERT_TRUE(widget->isStartMarkerVisible());
    QSignalSpy moved(widget.get(), &OCTimeTableWidget::signalIndicatorMoved);

    const QPoint grab = widget->startMarker()->geometry().center();
    sendMouse(widget.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget.get(), QEvent::MouseMove, grab + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_GT(moved.at(0).at(1).toDateTime(), t);
    EXPECT_TRUE(widget->isStartMarkerVisible());
    // Released inside: it stays.
    sendMouse(widget.get(), QEvent::MouseButtonRelease, grab + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(widget->isStartMarkerVisible());

    // The release inside sought there, so the cursor now covers the
    // marker's middle: take the marker by its edge.
    widget->setStartMarker(true, t);
    const QPoint again(widget->startMarker()->geometry().left() + 1, widget->startMarker()->geometry().center().y());
    ASSERT_FALSE(widget->cursorLabel()->geometry().contains(again));
    sendMouse(widget.get(), QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget.get(), QEvent::MouseMove, again + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(widget.get(), QEvent::MouseButtonRelease, QPoint(again.x(), -40), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(widget->isStartMarkerVisible());
}

TEST_F(TimelineWidget, PlayTimeOutsideTheTicksParksAtTheEdges)
{
    loadDay();
    QDateTime first, last;
    ASSERT_TRUE(view->tickSpan(first, last));
    widget->setPlayTime(last.addSecs(60));
    EXPECT_EQ(widget->cursorLabel()->x(), widget->home().x() - 1);
    widget->setPlayTime(first.addSecs(-60));
    EXPECT_EQ(widget->cursorLabel()->x(), -(widget->cursorWidth() / 3));
    // An unknown date format empties the label on the next update.
    g_configuration.dateFormat = 2;
    widget->setPlayTime(first.addSecs(3600));
    EXPECT_TRUE(widget->timeLabel()->text().isEmpty());
}

// Before any recording gave it a time the cursor has no bubble: no text
// made of an empty time, and no empty bubble.
TEST_F(TimelineWidget, WithNoTimeYetTheCursorShowsNoBubble)
{
    makeStrip(1200);
    settle();
    widget->setPlayTime(QDateTime());
    settle();
    EXPECT_EQ(widget->timeLabel()->text(), QString());
    EXPECT_FALSE(widget->timeLabel()->isVisible());
    // A time brings it.
    widget->setPlayTime(recorded(2024, 1, 31, 12));
    settle();
    EXPECT_TRUE(widget->timeLabel()->text().startsWith(QStringLiteral("2024-01-31\r\n")))
        << widget->timeLabel()->text().toStdString();
    EXPECT_TRUE(widget->timeLabel()->isVisible());
}

TEST_F(TimelineWidget, DoubleClickZoomsTenTimes)
{
    loadDay();
    ASSERT_EQ(view->scene()->sceneRect().width(), 1200);
    sendMouse(view->viewport(), QEvent::MouseButtonDblClick, QPoint(300, 100), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view->scene()->sceneRect().width(), 12000);
}

TEST_F(TimelineWidget, BarsOfAGeneratedFolderSitAtTheirTimes)
{
    loadDay();
    // The runs of the .rdx: the five spans and the recordings at 10:00.
    ASSERT_EQ(view->records(false).size(), kSpans.size() + 1);
    for (const TIMETABLE_RECORD *r : view->records(false)) {
        QPoint from(0, 0), to(0, 0);
        ASSERT_TRUE(view->timeToX(r->start, from));
        ASSERT_TRUE(view->timeToX(r->end, to));
        EXPECT_NEAR(view->mapFromScene(r->bar.topLeft()).x(), from.x(), 1.0);
        EXPECT_NEAR(view->mapFromScene(r->bar.topRight()).x(), std::max(to.x(), from.x() + 1), 1.0);
        EXPECT_GE(r->bar.width(), 1.0);
        bool drawn = false;
        for (const TimelineBarLayer::Bar &bar : view->barLayer(false)->bars())
            drawn |= bar.rect == r->bar && bar.type == r->type;
        EXPECT_TRUE(drawn) << r->start.toString(Qt::ISODate).toStdString();
    }
    EXPECT_DOUBLE_EQ(view->barLayer(false)->opacity(), 0.7);
}

TEST_F(TimelineWidget, PictureOfADayWithGaps)
{
    loadDay(1200);
    QDateTime t;
    ASSERT_TRUE(view->xToTime(QPoint(700, 100), t));
    widget->setPlayTime(t);
    settle();
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(OPLAYER_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QStringLiteral("/timeline_day_with_gaps.png")));

    // Bars show where the recordings are, and only there.
    const int y = view->barTop() + view->barHeight() / 2;
    auto recordedAt = [&](int x) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 90 && c.green() > 50 && c.blue() < 60;
    };
    for (const TIMETABLE_RECORD *r : view->records(false)) {
        if (r->bar.width() < 3 || r->type == 11)
            continue;
        const int mid = int(view->mapFromScene(r->bar.center()).x());
        EXPECT_TRUE(recordedAt(mid)) << r->start.toString(Qt::ISODate).toStdString();
    }
    QPoint gap(0, 0);
    ASSERT_TRUE(view->timeToX(QDateTime(kGeneratedDay, QTime(4, 5), Qt::UTC), gap));
    EXPECT_FALSE(recordedAt(gap.x()));
    ASSERT_TRUE(view->timeToX(QDateTime(kGeneratedDay, QTime(18, 20), Qt::UTC), gap));
    EXPECT_FALSE(recordedAt(gap.x()));
    // The date band carries light text.
    int light = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int yy = image.height() - 30; yy < image.height(); ++yy)
            light += qGray(image.pixel(x, yy)) > 140;
    EXPECT_GT(light, 50);
}

TEST_F(TimelineWidget, TheStripKeepsTheHeightItsFormGivesIt)
{
    for (int iconSize : {0, 1}) {
        g_configuration.iconsize = iconSize;
        makeStrip(1000);
        widget->setFixedHeight(175); // as the main window's form has it
        QMetaObject::invokeMethod(widget.get(), "slotResizeEndTimer");
        QApplication::processEvents();
        EXPECT_EQ(widget->height(), 175) << "icon size " << iconSize;
        EXPECT_EQ(view->height(), view->fixedHeight()) << "icon size " << iconSize;
    }
}

// The end of a resize gives the view its size hint (at most three quarters
// of the screen wide); the strip's layout must still give it the whole
// width, after a squeeze as after a growth, or the scale stops short.
TEST_F(TimelineWidget, TheViewFillsTheStripAfterAnySequenceOfSizes)
{
    makeStrip(1000);
    for (int width : {400, 1500, 734, 1630, 1000}) {
        widget->resize(width, 175);
        QApplication::processEvents();
        QMetaObject::invokeMethod(widget.get(), "slotResizeEndTimer");
        QApplication::processEvents();
        EXPECT_EQ(view->geometry(), QRect(0, 0, width, view->fixedHeight())) << "width " << width;
        EXPECT_GE(view->scene()->sceneRect().width(), double(view->viewport()->width())) << "width " << width;
    }
}

TEST_F(TimelineWidget, WithoutAScale)
{
    // Markers show where they are.
    OCTimeTableWidget bare;
    bare.resize(600, 175);
    bare.show();
    QApplication::processEvents();
    bare.setStartMarker(true, recorded(2024, 1, 31, 12));
    bare.setEndMarker(true, recorded(2024, 1, 31, 13));
    EXPECT_TRUE(bare.isStartMarkerVisible());
    EXPECT_TRUE(bare.isEndMarkerVisible());
    bare.setStartMarker(false, QDateTime());
    EXPECT_FALSE(bare.isStartMarkerVisible());

    // A recording given while the strip has no view leaves it without a
    // source.
    loadDay();
    const QString path = widget->loader().recordPath();
    widget->setView(nullptr);
    widget->setRecordPath(path, 0);
    EXPECT_EQ(widget->loader().siteId(), TimelineLoader::NO_SITE);
    widget->setView(view);
}

TEST_F(TimelineWidget, ARecordingAcrossMidnightIsDrawnOnBothDaysAndShownWithTheCursor)
{
#ifndef OPLAYER_HAVE_RECGEN
    GTEST_SKIP() << "the generator is not part of this build";
#else
    makeStrip(1200);
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(23, 59, 40);
    spec.base.durationMs = 40000;
    spec.base.video.fps = 2;
    spec.base.video.gop = 2;
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(home() + QStringLiteral("/midnight"), spec, manifest, &error))
        << error.toStdString();
    ASSERT_EQ(manifest.files.size(), 1);
    widget->setRecordPath(manifest.files.first().path, 0);
    settle();

    QVector<QPair<QDateTime, QDateTime>> runs;
    for (const TIMETABLE_RECORD *r : view->records(false))
        runs.append({r->start, r->end});
    ASSERT_EQ(runs.size(), 2);
    // The first day's bar begins with the data, 40 seconds into the minute,
    // and runs on to midnight, where the second day's begins.
    EXPECT_EQ(runs[0], qMakePair(recorded(2024, 1, 31, 23, 59, 40), recorded(2024, 2, 1, 0, 0).addMSecs(-1)));
    // The second day's minute ends where the last picture's time ends: the
    // picture at 00:00:19.5 stands half a second.
    EXPECT_EQ(runs[1], qMakePair(recorded(2024, 2, 1, 0, 0), recorded(2024, 2, 1, 0, 0, 20)));

    // The view shows the recording, and the cursor on it.
    for (const QDateTime &t : {recorded(2024, 1, 31, 23, 59, 45), recorded(2024, 2, 1, 0, 0, 15)}) {
        widget->setPlayTime(t);
        QPoint p(0, 0);
        ASSERT_TRUE(view->timeToX(t, p)) << t.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(view->viewport()->rect().contains(QPoint(p.x(), 10))) << p.x();
        EXPECT_EQ(widget->cursorLabel()->x(), p.x() - widget->cursorWidth() / 2);
    }
    const QString folder = QStringLiteral(OPLAYER_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget->grab().save(folder + QStringLiteral("/timeline_across_midnight.png")));
#endif
}

// A recording cut short while it played, then put back whole and opened
// again: the strip shows it to its whole end, not the end of the cut.
TEST_F(TimelineWidget, ARecordingPutBackWholeAfterACutIsDrawnWholeWhenOpenedAgain)
{
#ifndef OPLAYER_HAVE_RECGEN
    GTEST_SKIP() << "the generator is not part of this build";
#else
    makeStrip(1200);
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.durationMs = 30000;
    spec.base.video.fps = 2;
    spec.base.video.gop = 2;
    spec.base.video.width = 96;
    spec.base.video.height = 64;
    recgen::Manifest manifest;
    QString error;
    ASSERT_TRUE(recgen::writeFolder(home() + QStringLiteral("/cut"), spec, manifest, &error))
        << error.toStdString();
    const QString path = manifest.files.first().path;
    widget->setRecordPath(path, 0);
    settle();
    QDateTime first, whole;
    ASSERT_TRUE(view->recordSpan(first, whole));
    ASSERT_GE(whole, recorded(2024, 1, 31, 10, 0, 29));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(file.resize(bytes.size() / 2));
    widget->recordingChanged(path, 0, false);
    settle();
    QDateTime cutEnd;
    ASSERT_TRUE(view->recordSpan(first, cutEnd));
    ASSERT_LT(cutEnd, recorded(2024, 1, 31, 10, 0, 20));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    widget->setRecordPath(path, 0);
    settle();
    QDateTime end;
    ASSERT_TRUE(view->recordSpan(first, end));
    EXPECT_EQ(end, whole) << end.toString(Qt::ISODateWithMs).toStdString();
#endif
}

// With the process in a zone whose clocks change that night (Berlin skips
// 02:00-02:59 on 2024-03-31 and repeats it on 2024-10-27), a recording of
// that night has a bar for every minute it recorded, once, and the label and
// the cursor go where the recorded time is.
TEST_F(TimelineWidget, AClockChangeNightIsDrawnAndFollowedAsRecorded)
{
#ifndef OPLAYER_HAVE_RECGEN
    GTEST_SKIP() << "the generator is not part of this build";
#else
    testsupport::ProcessTimeZone berlin("Europe/Berlin");
    makeStrip(1200);
    const struct {
        const char *name;
        QDate day;
        QTime start;
        int seconds;
        QTime runEnd;
        QVector<QTime> plays;
    } cases[] = {
        // The runs end where the last picture's time ends: a picture a second.
        {"spring_forward", {2024, 3, 31}, {1, 59, 0}, 180, {2, 2, 0}, {{1, 59, 30}, {2, 0, 30}, {2, 1, 45}}},
        {"fall_back", {2024, 10, 27}, {2, 30, 0}, 35 * 60, {3, 5, 0}, {{2, 59, 30}, {3, 0, 30}, {2, 45, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.base.startDate = c.day;
        spec.base.startTime = c.start;
        spec.base.durationMs = c.seconds * 1000;
        spec.base.video.fps = 1;
        spec.base.video.gop = 1;
        spec.base.video.width = 96;
        spec.base.video.height = 64;
        recgen::Manifest manifest;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(home() + QStringLiteral("/") + QLatin1String(c.name), spec, manifest, &error))
            << error.toStdString();
        ASSERT_EQ(manifest.files.size(), 1);
        widget->setRecordPath(manifest.files.first().path, 0);
        settle();

        QVector<QPair<QDateTime, QDateTime>> runs;
        for (const TIMETABLE_RECORD *r : view->records(false))
            runs.append({r->start, r->end});
        const QDate d = c.day;
        const QVector<QPair<QDateTime, QDateTime>> expected = {
            {recorded(d.year(), d.month(), d.day(), c.start.hour(), c.start.minute()),
             recorded(d.year(), d.month(), d.day(), c.runEnd.hour(), c.runEnd.minute(), c.runEnd.second())},
        };
        EXPECT_EQ(runs, expected);

        int previousX = -1;
        for (const QTime &at : c.plays) {
            const QDateTime t = recorded(d.year(), d.month(), d.day(), at.hour(), at.minute(), at.second());
            widget->setPlayTime(t);
            EXPECT_EQ(widget->playTime(), t);
            EXPECT_TRUE(widget->timeLabel()->text().contains(at.toString(QStringLiteral("hh:mm:ss"))))
                << widget->timeLabel()->text().toStdString();
            QPoint p(0, 0);
            ASSERT_TRUE(view->timeToX(t, p)) << t.toString(Qt::ISODate).toStdString();
            EXPECT_TRUE(view->viewport()->rect().contains(QPoint(p.x(), 10))) << p.x();
            EXPECT_EQ(widget->cursorLabel()->x(), p.x() - widget->cursorWidth() / 2);
            // The cursor stands on the bar of its minute.
            const TIMETABLE_RECORD *r = view->records(false).first();
            const QRectF bar(view->mapFromScene(r->bar.topLeft()), view->mapFromScene(r->bar.bottomRight()));
            EXPECT_GE(p.x(), int(bar.left()) - 1) << at.toString().toStdString();
            EXPECT_LE(p.x(), int(bar.right()) + 1) << at.toString().toStdString();
            // Later recorded times lie further right.
            if (at > c.plays.first() && previousX >= 0) {
                EXPECT_GT(p.x(), previousX) << at.toString().toStdString();
            }
            previousX = p.x();
        }
        const QString folder = QStringLiteral(OPLAYER_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget->grab().save(folder + QStringLiteral("/timeline_%1.png").arg(QLatin1String(c.name))));
    }
#endif
}

TEST_F(TimelineWidget, ThumbnailRowFillsFromTheRightAndIgnoresClicks)
{
    makeStrip(700);
    widget->resetThumbs();
    ASSERT_EQ(widget->thumbs().size(), 10);
    EXPECT_EQ(widget->thumbs().first()->x(), 624);
    EXPECT_EQ(widget->thumbs().last()->x(), 624 - 9 * 72);
    QSignalSpy moved(widget.get(), &OCTimeTableWidget::signalIndicatorMoved);
    OCThumbWidget *thumb = widget->thumbs().first();
    sendMouse(thumb, QEvent::MouseButtonPress, QPoint(1, 0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(thumb, QEvent::MouseButtonRelease, QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved.count(), 0);
    widget->clearThumbs();
    EXPECT_TRUE(widget->thumbs().isEmpty());
}

TEST(ProgressIndicator, TurnsByThirtyDegreesAndKeepsRunningAcrossADelayChange)
{
    OCProgressIndicator indicator;
    EXPECT_FALSE(indicator.isAnimated());
    for (int i = 0; i < 13; ++i)
        indicator.setUpdate();
    EXPECT_EQ(indicator.angle(), 30); // 13 x 30 degrees, once round
    indicator.startAnimation();
    EXPECT_EQ(indicator.angle(), 0);
    EXPECT_TRUE(indicator.isAnimated());
    indicator.setAnimationDelay(100);
    EXPECT_TRUE(indicator.isAnimated());
    EXPECT_EQ(indicator.animationDelay(), 100);
    indicator.stopAnimation();
    EXPECT_FALSE(indicator.isAnimated());
    indicator.setAnimationDelay(50);
    EXPECT_FALSE(indicator.isAnimated());
}

TEST(TimelinePictures, EveryNamedPictureLoads)
{
#ifndef OPLAYER_HAVE_RESOURCES
    GTEST_SKIP() << "the generated pictures are not part of this build";
#else
    const QStringList paths = timeline::timelinePicturePaths();
    EXPECT_EQ(paths.size(), 16);
    for (const QString &path : paths) {
        const QPixmap picture(path);
        EXPECT_FALSE(picture.isNull()) << path.toStdString();
    }
    EXPECT_EQ(QPixmap(QLatin1String(timeline::kHideButtonPicture)).size(), QSize(53, 13));
    EXPECT_EQ(QPixmap(QLatin1String(timeline::kHideButtonPicture2x)).size(), QSize(106, 26));
#endif
}

// Playing, the scale keeps the cursor in view: a play time leaving the
// visible part scrolls the scale, forward and backward, unless the user has
// just panned or zoomed it to look elsewhere.
TEST_F(TimelineWidget, PlayingKeepsTheCursorInViewUnlessTheUserJustMovedTheScale)
{
    makeStrip(1000);
    const QDateTime start = recorded(2024, 3, 1, 9);
    view->showRange(start, start.addSecs(2 * 3600), false);
    view->zoomAt(16, QPoint(0, 80), false);
    settle();
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    settle();
    clockMs += 60000;
    QDateTime first, last;
    ASSERT_TRUE(view->tickSpan(first, last));
    QDateTime t = first.addSecs(60);
    ASSERT_TRUE(view->isInView(t));
    widget->setPlayTime(t);
    // Forward past the right edge and on, then back past the left one.
    const auto cursorInStrip = [&] {
        const QLabel *cursor = widget->cursorLabel();
        return cursor->x() > 0 && cursor->x() < widget->home().x() - 1;
    };
    int scrolled = 0;
    for (int step = 0; step < 60; ++step) {
        const int before = view->horizontalScrollBar()->value();
        t = t.addSecs(45);
        widget->setPlayTime(t);
        settle();
        EXPECT_TRUE(view->isInView(t)) << t.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(cursorInStrip()) << t.toString(Qt::ISODate).toStdString();
        scrolled += view->horizontalScrollBar()->value() > before;
    }
    EXPECT_GE(scrolled, 2) << "the scale never moved on";
    for (int step = 0; step < 60; ++step) {
        t = t.addSecs(-45);
        widget->setPlayTime(t);
        settle();
        EXPECT_TRUE(view->isInView(t)) << t.toString(Qt::ISODate).toStdString();
    }

    // The user pans away: the scale stays where it was put for a while.
    const QPoint press(500, 80);
    sendMouse(view->viewport(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    for (int dx = 20; dx <= 600; dx += 20)
        sendMouse(view->viewport(), QEvent::MouseMove, press + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, press + QPoint(600, 0), Qt::LeftButton, Qt::NoButton);
    settle();
    t = t.addSecs(1);
    if (view->isInView(t)) {
        // Panned the other way than the test meant: go far enough ahead.
        t = t.addSecs(3000);
    }
    const int panned = view->horizontalScrollBar()->value();
    widget->setPlayTime(t);
    EXPECT_EQ(view->horizontalScrollBar()->value(), panned);
    clockMs += 10000;
    widget->setPlayTime(t.addSecs(1));
    EXPECT_TRUE(view->isInView(t.addSecs(1)));
}

// Full screen hides the strip, gives it the screen's width and shows it
// again; leaving does the same back. The zoom and the time at the left edge
// come back with the size, and at any size in between the cursor shows the
// play time inside the strip. A whole day and a minute, each as shown and
// zoomed in (the minute as far as it goes, less than the screen's width).
struct ViewCase {
    int seconds; // 0: the whole day
    int zoom;
};

class TimelineWidgetSizes : public TimelineUiTest, public testing::WithParamInterface<ViewCase>
{
};

TEST_P(TimelineWidgetSizes, TheViewAndTheCursorOutliveHiddenResizes)
{
    const int zoom = GetParam().zoom;
    const int seconds = GetParam().seconds;
    const int base = seconds ? 1010 : 1300; // the minute's closest zoom is wider than 1010
    makeStrip(base);
    const QDateTime start = recorded(2024, 1, 31, 10);
    if (seconds == 0)
        view->showRange(start, start.addSecs(60), true);
    else
        view->showRange(start, start.addSecs(seconds), false);
    if (zoom > 1)
        view->zoomAt(zoom, QPoint(400, 80), false);
    settle();
    if (zoom > 1) {
        ASSERT_GT(view->scene()->sceneRect().width(), double(base));
    }
    QDateTime first, last;
    ASSERT_TRUE(view->tickSpan(first, last));
    const QDateTime t = first.addSecs(first.secsTo(last) / 2);
    ASSERT_TRUE(view->isInView(t));
    clockMs += 60000;
    widget->setPlayTime(t);
    const double width = view->scene()->sceneRect().width();
    QPoint tx(0, 0);
    ASSERT_TRUE(view->timeToX(t, tx));
    const int cursorX = widget->cursorLabel()->x();

    const auto sizeTo = [&](int w, bool hidden) {
        if (hidden)
            widget->hide();
        widget->resize(w, 175);
        if (hidden)
            widget->show();
        QApplication::processEvents();
        QMetaObject::invokeMethod(widget.get(), "slotResizeEndTimer");
        QApplication::processEvents();
        settle();
    };
    for (bool hidden : {true, false}) {
        for (int w : {1920, 2560, 520, base}) {
            SCOPED_TRACE(testing::Message() << "width " << w << (hidden ? " hidden" : " shown"));
            sizeTo(w, hidden);
            EXPECT_TRUE(view->isInView(t));
            const QLabel *cursor = widget->cursorLabel();
            EXPECT_GT(cursor->x(), 0);
            EXPECT_LT(cursor->x(), widget->home().x() - 1);
            QPoint p(0, 0);
            ASSERT_TRUE(view->timeToX(t, p));
            EXPECT_NEAR(cursor->x() + widget->cursorWidth() / 2, p.x() + view->x(), 2);
        }
        // Back at the first size: the same view as before.
        EXPECT_NEAR(view->scene()->sceneRect().width(), width, 1.0);
        QPoint p(0, 0);
        ASSERT_TRUE(view->timeToX(t, p));
        EXPECT_NEAR(p.x(), tx.x(), 2);
        EXPECT_NEAR(widget->cursorLabel()->x(), cursorX, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, TimelineWidgetSizes,
                         testing::Values(ViewCase{0, 1}, ViewCase{0, 16}, ViewCase{57, 1}, ViewCase{57, 16}));

} // namespace timeline_widget_test
