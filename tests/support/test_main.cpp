#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>
#include <memory>

#ifdef OPLAYER_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest discovery) must not need a display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
