// File-name rules for recordings and side files.

#include "SideFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace side_files_test {

TEST(SideFiles, ExtensionsOnTheNameOnly)
{
    // Only a dot inside the last path component counts, and not one that starts it: /rec.ssf/a has
    // no extension and gets .ttx appended, as does /rec/.ssf. Only the part from the last dot is
    // replaced, so a.b.ssf gives a.b.ttx.
    struct Case {
        const char *path;
        bool isSsf;
        const char *ttx;
    } cases[] = {
        {"/rec/a.ssf", true, "/rec/a.ttx"},
        {"/rec/A.SSF", true, "/rec/A.ttx"},
        {"/rec/a.Ssf", true, "/rec/a.ttx"},
        {"/rec/a.b.ssf", true, "/rec/a.b.ttx"},
        {"/rec.ssf/a", false, "/rec.ssf/a.ttx"},
        {"/rec.ssf/a.dat", false, "/rec.ssf/a.ttx"},
        {"C:\\Rec.SSF\\b.SSF", true, "C:\\Rec.SSF\\b.ttx"},
        {"/rec/.ssf", false, "/rec/.ssf.ttx"},
        {"a.ssfx", false, "a.ttx"},
        {"ssf", false, "ssf.ttx"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(sidefiles::hasExtension(path, QStringLiteral(".ssf")), c.isSsf) << c.path;
        EXPECT_EQ(sidefiles::replaceExtension(path, QStringLiteral(".ttx")), QString::fromUtf8(c.ttx)) << c.path;
    }
}

TEST(SideFiles, ExactNameFirstThenAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // one.ttx and ONE.TTX are two files only where the file system tells case apart.
    for (const char *name : {"one.ttx", "ONE.TTX", "Two.Ttx", "three.TTX.bak"}) {
        QFile f(d + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("four.ttx"))); // a folder is no side file

    EXPECT_EQ(sidefiles::findSideFile(d + "/one.ssf", ".ttx"), d + "/one.ttx");
    // No file is named exactly ONE.ttx and two match it in any case; the one keeping the base name
    // ONE must win.
    EXPECT_EQ(sidefiles::findSideFile(d + "/ONE.SSF", ".ttx"), d + "/ONE.TTX");
    EXPECT_EQ(sidefiles::findSideFile(d + "/two.ssf", ".ttx"), d + "/Two.Ttx");
    // The whole name has to match, so three.TTX.bak does not count.
    EXPECT_EQ(sidefiles::findSideFile(d + "/three.ssf", ".ttx"), QString());
    EXPECT_EQ(sidefiles::findSideFile(d + "/four.ssf", ".ttx"), QString());
    EXPECT_EQ(sidefiles::findSideFile(d + "/none/x.ssf", ".ttx"), QString());

    // An existing side file is reused under its own spelling, so no second one differing only in
    // case appears beside it.
    EXPECT_EQ(sidefiles::sideFileForWriting(d + "/TWO.SSF", ".ttx"), d + "/Two.Ttx");
    EXPECT_EQ(sidefiles::sideFileForWriting(d + "/Five.SSF", ".ttx"), d + "/Five.ttx");
}

} // namespace side_files_test
