// The shared wait: it must see another thread's work, let the waiting
// thread's own queued events run, and give up at its deadline.

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <thread>

namespace wait_for_test {

TEST(WaitFor, SeesAnotherThreadsWork)
{
    std::atomic<bool> done{false};
    std::thread worker([&] { done = true; });
    EXPECT_TRUE(testsupport::waitFor([&] { return done.load(); }));
    worker.join();
}

TEST(WaitFor, RunsTheWaitingThreadsEvents)
{
    // Both arrive only through this thread's event queue.
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    bool queuedCall = false;
    QObject receiver;
    std::thread sender([&] {
        QMetaObject::invokeMethod(&receiver, [&] { queuedCall = true; }, Qt::QueuedConnection);
    });
    sender.join();
    EXPECT_TRUE(testsupport::waitFor([&] { return timerFired && queuedCall; }));
}

TEST(WaitFor, GivesUpAtTheDeadline)
{
    int checks = 0;
    EXPECT_FALSE(testsupport::waitFor([&] { return ++checks < 0; }, std::chrono::milliseconds(20)));
    EXPECT_GE(checks, 2);
}

} // namespace wait_for_test
