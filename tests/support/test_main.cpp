#include <gtest/gtest.h>

#include <QTemporaryDir>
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

// Read by LeakSanitizer in sanitizer builds. Qt 5.15's offscreen platform
// plugin never frees its screen objects; the allocations below hang off them.
// Leaks of our own objects still show, with our frames.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           // libx265 3.5 keeps a few allocations past x265_encoder_close;
           // the generator's HEVC encoding goes through it.
           "leak:libx265.so\n";
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest discovery) must not need a display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // Pages make their log databases under HOME: never the user's own.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", home.path().toUtf8());
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
