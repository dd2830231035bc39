#pragma once
// Waiting for another thread's work: a condition checked until it holds or a
// deadline passes. Header only, so that the tools (probe, benchmarks) use the
// same wait as the tests without linking the test support.

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Checks condition until it holds or timeout has passed; true when it held.
// Between checks it runs the pending events of the calling thread when that
// is the application's thread (queued signals and timers then arrive while
// waiting), and pauses a millisecond.
inline bool waitFor(const std::function<bool()> &condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        const QCoreApplication *app = QCoreApplication::instance();
        if (app != nullptr && QThread::currentThread() == app->thread())
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Checks condition until it holds or timeout has passed, without running
// the calling thread's events: what they would do stays queued meanwhile.
inline bool waitWithoutEvents(const std::function<bool()> &condition,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace testsupport
