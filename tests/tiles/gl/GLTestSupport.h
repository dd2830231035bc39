#pragma once
// The OpenGL tile tests' context check: REQUIRE_GL() skips a test when no
// context can be made here, and fails it when CI is set.

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

namespace gltest {

inline bool contextAvailable()
{
    QOpenGLContext context;
    context.setShareContext(QOpenGLContext::globalShareContext());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

} // namespace gltest

#define REQUIRE_GL()                                                                                            \
    do {                                                                                                        \
        if (!gltest::contextAvailable()) {                                                                      \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                             \
                FAIL() << "no OpenGL context (platform " << qPrintable(QGuiApplication::platformName()) << ")"; \
            GTEST_SKIP() << "no OpenGL context can be made here (run under xvfb-run with QT_QPA_PLATFORM=xcb)";  \
        }                                                                                                       \
    } while (0)
