// The acceptance runs' main: the application is made as the program makes
// it (shared OpenGL contexts, the tiles' surface format), on the display
// the wrapper gives (xcb under Xvfb), else offscreen.

#include <gtest/gtest.h>

#include <QApplication>

#include "PlayerStart.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    prepareApplicationAttributes();
    QApplication app(argc, argv);
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    return RUN_ALL_TESTS();
}
