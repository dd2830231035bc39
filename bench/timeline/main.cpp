// Scale view benchmark: a week of minute-resolution runs on 16 channels (the
// selected channel's runs and the per-minute overview of all 16), zoomed in
// so that the view can scroll; times the scene rebuild of one scroll step
// and one paint of the same view into an image, and prints their ratio.
//
//   QT_QPA_PLATFORM=offscreen bench_timeline [steps]

#include "OCTimeTableGraphicsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kChannels = 16;
constexpr int kMinutes = 7 * 1440;

// Recorded minutes of a channel: bursts of 1 to 6 minutes with gaps, a
// different pattern per channel (a small linear congruential generator).
QVector<quint8> channelMinutes(int channel)
{
    QVector<quint8> minutes(kMinutes, 0);
    quint32 state = 2654435761u * quint32(channel + 1);
    int i = 0;
    while (i < kMinutes) {
        state = state * 1664525u + 1013904223u;
        const int on = 1 + int((state >> 16) % 6);
        const int off = 1 + int((state >> 8) % 4);
        const quint8 type = quint8(1 + (state >> 24) % 3);
        for (int k = 0; k < on && i < kMinutes; ++k)
            minutes[i++] = type;
        i += off;
    }
    return minutes;
}

void addRuns(OCTimeTableGraphicsView &view, const QVector<quint8> &minutes, const QDateTime &start, bool overview)
{
    int i = 0;
    int runs = 0;
    while (i < minutes.size()) {
        if (!minutes[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j < minutes.size() && minutes[j] == minutes[i])
            ++j;
        TIMETABLE_RECORD r;
        r.type = minutes[i];
        r.start = start.addSecs(qint64(i) * 60);
        r.end = start.addSecs(qint64(j) * 60 - 1);
        view.addRecord(r, overview);
        ++runs;
        i = j;
    }
    std::printf("%s list: %d runs\n", overview ? "overview" : "selected", runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // nothing of ours is written, but keep the user's home out of it
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, atoi(argv[1])) : 200;

    OCTimeTableGraphicsView view;
    view.resize(1280, view.fixedHeight());
    view.show();
    QApplication::processEvents();

    const QDateTime start(QDate(2024, 3, 4), QTime(0, 0), Qt::LocalTime);
    addRuns(view, channelMinutes(0), start, false);
    QVector<quint8> merged(kMinutes, 0);
    for (int c = 0; c < kChannels; ++c) {
        const QVector<quint8> m = channelMinutes(c);
        for (int i = 0; i < kMinutes; ++i)
            merged[i] = std::max(merged[i], m[i]);
    }
    addRuns(view, merged, start, true);
    view.showRange(start, start.addDays(6), true);
    view.zoomAt(4, QPoint(640, 80), false); // a day and three-quarters on screen: hours level
    QScrollBar *bar = view.horizontalScrollBar();
    bar->setValue(bar->maximum() / 3);
    std::printf("scene width %.0f, level %d, %d ticks, %d scene items\n", view.scene()->sceneRect().width(),
                view.level(), view.ticks().size(), view.scene()->items().size());

    // One scroll step: the view scrolls and rebuilds its scene.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->value() + ((i / 50) % 2 ? -8 : 8));
        // What the event loop does between two scroll events, short of
        // painting: the scene polishes the items it was given.
        QCoreApplication::sendPostedEvents(view.scene(), QEvent::MetaCall);
    }
    const double rebuildMs = double(timer.nsecsElapsed()) / 1e6 / steps;

    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    timer.restart();
    for (int i = 0; i < steps; ++i) {
        QPainter painter(&image);
        view.render(&painter);
    }
    const double paintMs = double(timer.nsecsElapsed()) / 1e6 / steps;

    std::printf("scroll step rebuild: %.3f ms\n", rebuildMs);
    std::printf("paint of the view:   %.3f ms\n", paintMs);
    std::printf("ratio rebuild / paint: %.2f (goal at most 2)\n", rebuildMs / paintMs);
    return 0;
}
