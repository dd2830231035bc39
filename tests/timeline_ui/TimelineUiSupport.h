#pragma once
// Shared pieces of the timeline widget tests: a private home folder (the
// widget opens the main database there), the strip built as the main
// window's form builds it, settled animations, a live QObject counter and a
// clock for the wheel's rate limit.

#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QEvent>
#include <QVector>
#include <QTemporaryDir>
#include <memory>

namespace timelineui {

class TimelineUiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A strip `width` pixels wide, shown, sized and with its cursor parked.
    void makeStrip(int width = 1000);
    // Runs the tick animations to their end (group A, then group B).
    void settle();
    // A wheel step at a viewport point; delta > 0 zooms in.
    void wheel(int delta, QPoint at = QPoint(500, 80), int pixelDelta = 0);

    QString home() const { return m_home.path(); }

    std::unique_ptr<OCTimeTableWidget> widget;
    OCTimeTableGraphicsView *view = nullptr;
    qint64 clockMs = 1000000;

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    int m_oldDateFormat = 0;
    int m_oldLanguage = 0;
    int m_oldIconSize = 0;
};

// Counts the QObjects alive in the process while it exists.
class LiveObjectCounter
{
public:
    LiveObjectCounter();
    ~LiveObjectCounter();
    static int count();
};

// A recorded date and time: zone-free, whatever TZ says.
QDateTime recorded(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

} // namespace timelineui

namespace timelineui {

// A recorder folder of one day made by the generator: channel 0 holds a
// real recording from 10:00:00 (two files, 130 s) and the day's .rdx adds
// the runs of `spans` (minute from, minute end, type) around it, with gaps,
// those of a recording of the channel that cannot be read.
// Returns the first recording's path; empty (and a test failure) when the
// generator fails.
struct DaySpan {
    int first;
    int end;
    int type;
};
QString writeDayWithGaps(const QString &root, const QVector<DaySpan> &spans);
extern const QDate kGeneratedDay;

// Sends a mouse event with the given buttons held, as a window system does.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);

} // namespace timelineui
