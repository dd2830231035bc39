/*
 * Checks the parser of the resource list in two ways: on the project's own list, through the
 * fixture, and on small texts written into the tests. A parsed list carries an error text that is
 * empty on success, so the tests look at it before they trust the entries. Apart from the
 * fixture's cached list they share no state.
 */
#include <gtest/gtest.h>

#include "ResourceFixture.h"

namespace resource_list_test {

TEST(ResourceList, TheListReadsCleanly)
{
    const ResourceList &list = resourcetest::resourceList();
    ASSERT_TRUE(list.error.isEmpty()) << qPrintable(list.error);
    // A floor on the count, because a list that lost most of its lines could still read without an
    // error.
    EXPECT_GT(resourcetest::pictures().size(), 300);
}

TEST(ResourceList, ReadsEachKindOfLine)
{
    const ResourceList list = parseResourceList("# comment\n\n"
                                                ":/A/x.png 16x24\n"
                                                "  :/S/y.vert  \n"
                                                "css/z.css\n"
                                                "# absent: :/A/gone/\n"
                                                "#absent :/A/not-a-mark.png\n"
                                                "# absent: :/A/gone.png\n");
    ASSERT_TRUE(list.error.isEmpty()) << qPrintable(list.error);
    ASSERT_EQ(list.entries.size(), 5);
    EXPECT_EQ(list.entries[0].size, QSize(16, 24));
    EXPECT_EQ(list.entries[0].line, 3);
    EXPECT_TRUE(list.entries[0].isPicture());
    EXPECT_EQ(list.entries[1].path, QStringLiteral(":/S/y.vert"));
    EXPECT_FALSE(list.entries[1].isPicture());
    EXPECT_TRUE(list.entries[1].isCompiled());
    EXPECT_FALSE(list.entries[2].isCompiled());
    EXPECT_TRUE(list.entries[3].absent);
    EXPECT_FALSE(list.entries[4].isShipped());
    // The path ends in .png, yet an absent entry does not count as a picture.
    EXPECT_FALSE(list.entries[4].isPicture());
}

TEST(ResourceList, RefusesMalformedLines)
{
    struct Case {
        const char *text;
        // A fragment that the error text must contain, not the whole message.
        const char *reason;
    };
    const Case cases[] = {
        {"images/x.png 16x16\n", "neither compiled"},
        {":/A/x.png\n", "without a size"},
        {":/A/x.png 16\n", "bad size"},
        {":/A/x.png 0x16\n", "bad size"},
        {":/A/x.png 16x-1\n", "bad size"},
        {":/A/x.vert 16x16\n", "bad size"},
        {":/A/x.png 16x16 extra\n", "more than"},
        {":/A/x.png 16x16\n:/A/x.png 32x32\n", "listed twice"},
        {":/A/../x.png 16x16\n", "leaves its folder"},
        {":/A/folder/\n", "only be absent"},
        {":/A/x.png absent\n", "bad size"},
        {"# absent: \n", "neither compiled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ResourceList list = parseResourceList(c.text);
        EXPECT_TRUE(list.error.contains(QLatin1String(c.reason))) << qPrintable(list.error);
    }
    // The first line is valid, so the prefix shows that the number is that of the refused line.
    EXPECT_TRUE(parseResourceList(":/A/x.png 16x16\n:/A/y.png 17\n").error.startsWith(QLatin1String("line 2:")));
}

} // namespace resource_list_test
