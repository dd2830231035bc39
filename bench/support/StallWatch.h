#pragma once
// How long the GUI thread's event loop stood still: the lateness of a 10 ms
// timer (a call that blocks the loop shows when the timer fires after it).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace benchstats {

// The longest lateness since the last take.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setObjectName(QStringLiteral("StallWatch"));
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last - kIntervalMs * 1000000LL);
            m_last = now;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start(kIntervalMs);
    }
    // Milliseconds; lets the timer fire once more first.
    double take()
    {
        runEventsBriefly();
        const double ms = m_longest / 1e6;
        m_longest = 0;
        return ms;
    }

private:
    static constexpr int kIntervalMs = 10;
    static void runEventsBriefly()
    {
        QEventLoop loop;
        QTimer::singleShot(2 * kIntervalMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace benchstats
