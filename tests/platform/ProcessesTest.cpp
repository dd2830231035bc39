/*
 * Tests process lookup by searching for the test program's own process, and folder creation inside
 * a temporary directory. The checks pair a case that must succeed with near misses that must not,
 * such as a shortened name or a path that runs into a file.
 */
#include <gtest/gtest.h>

#include "Platform.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace processes_test {

TEST(Processes, FindsItsOwnProcessByExecutableName)
{
    const std::string path = platform::executablePath();
    ASSERT_FALSE(path.empty());
    // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::vector<int> ids = platform::findProcessIds(name);
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<int>(::getpid())), ids.end());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));

    EXPECT_TRUE(platform::findProcessIds("").empty());
    EXPECT_TRUE(platform::findProcessIds(name + "-no-such-program").empty());
    EXPECT_TRUE(platform::findProcessIds(name.substr(0, name.size() - 1)).empty()); // exact names only
}

TEST(Files, CreateFolderPathMakesPrivateParents)
{
    QTemporaryDir temp;
    const std::string base = temp.path().toStdString();
    ASSERT_TRUE(platform::createFolderPath(base + "/a/b/c/", 0700));
    for (const char *part : {"/a", "/a/b", "/a/b/c"}) {
        struct stat st;
        ASSERT_EQ(::stat((base + part).c_str(), &st), 0) << part;
        // The mask drops the file type bits that stat reports along with the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << part;
    }
    EXPECT_TRUE(platform::createFolderPath(base + "/a/b", 0700)); // exists already

    QFile file(temp.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(platform::createFolderPath(base + "/file", 0700));
    // Here the file stands in the middle of the path, so no folder can be made beneath it.
    EXPECT_FALSE(platform::createFolderPath(base + "/file/sub", 0700));
    EXPECT_FALSE(platform::createFolderPath("", 0700));
}

} // namespace processes_test
