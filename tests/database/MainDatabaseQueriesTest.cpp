/*
 * Checks how text lists of channel numbers are parsed and how CDBManager reads, inserts and
 * updates sites, channels, saved layouts and site information. The fixture opens the main database
 * through one manager per test; tests mostly plant rows with raw SQL on that manager's connection
 * and then call its select, insert and update methods. Stored results are read back by file path
 * through dbtest::shell, apart from the manager, so a wrong write is not hidden by a matching
 * wrong read. Parent rows have to be planted before their children, because foreign keys are
 * enforced.
 */
#include "CDBManager.h"
#include "DatabaseTestSupport.h"
#include "common/TextCipher.h"

namespace main_database_queries_test {

using dbtest::DatabaseTest;

TEST(ParseSelectedChannels, Cases)
{
    struct Case {
        const char *text;
        std::vector<int> numbers;
    };
    // Numbers outside 1 to 64 are dropped, a repeated number counts once, and the order of first
    // appearance is kept: "3,1-4" gives 3, then 1, 2 and 4, as the second 3 is already listed.
    // Text that is no number acts as 0, so "x" adds nothing while "y-2" walks 0 to 2 and leaves 1
    // and 2. "-5" likewise is 0 to 5. A range that runs backwards is empty, and "1-2-3" counts as
    // 1 to 3.
    const std::vector<Case> cases = {
        {"1,3,5-8", {1, 3, 5, 6, 7, 8}},
        {"3,1-4", {3, 1, 2, 4}},
        {"2,2,0,-1", {2, 1}}, // "-1" is the range 0 to 1
        {"8-5", {}},
        {"", {}},
        {"x,4,y-2", {4, 1, 2}},
        {" 5 , 6", {5, 6}},
        {"60-70", {60, 61, 62, 63, 64}},
        {"65,100,-5", {1, 2, 3, 4, 5}},
        // Huge ranges are clamped before they are walked.
        {"2147483000-2147483647", {}},
        {"1-99999999999999", [] { std::vector<int> all; for (int i = 1; i <= 64; ++i) all.push_back(i); return all; }()},
        {"64-1,1-2-3", {1, 2, 3}},
    };
    // The comparison covers order as well as content, and the printed text tells which input
    // failed while the remaining cases still run.
    for (const Case &c : cases)
        EXPECT_EQ(parseSelectedChannels(c.text), c.numbers) << c.text;
}

class MainDatabaseQueriesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the path is asked for. The result of open() is not
        // checked here, so a failed open shows up in the first assertion of the test itself.
        DatabaseTest::SetUp();
        file = mainDatabasePath();
        manager.open(file);
    }

    // One string may hold several statements; tests that need bound values call execDML directly
    // with a value list.
    void exec(const char *sql) { manager.connection().execDML(sql); }
    // Yields one string per result row, its columns joined by "|". The manager is still open at
    // this point, so a change has to be committed to be visible here.
    QStringList rows(const QString &sql) { return dbtest::shell(file, sql); }

    QString file;
    CDBManager manager;
};

TEST_F(MainDatabaseQueriesTest, SelectedChannelsPickRowsBySeq)
{
    // selected_ch counts from 1 and seq from 0, so '2,4' means seq 1 and 3, the rows b and c. The
    // rows are inserted out of seq order on purpose: picking by position or id would return a and
    // d instead.
    exec("insert into sites (id, name, totalcamera, selected_ch) values (7, 'yard', 4, '2,4');"
         "insert into channels (siteid, name, seq) values (7, 'c', 3), (7, 'a', 0), (7, 'b', 1), (7, 'd', 2);");
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.selectSite(7, site));
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(site.channels.size(), 2u);
    EXPECT_EQ(site.channels[0]->seq, 1);
    EXPECT_EQ(site.channels[0]->name, QByteArray("b"));
    EXPECT_EQ(site.channels[1]->seq, 3);

    // Only channels that do not exist: nothing listed, nothing added.
    exec("update sites set selected_ch = '9,10' where id = 7;");
    // A fresh item keeps the check independent of what selectSite does with channels already in
    // the item it is given.
    SITE_DB_ITEM other;
    ASSERT_TRUE(manager.selectSite(7, other));
    EXPECT_TRUE(other.channels.empty());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from channels;")), QStringList({QStringLiteral("4")}));
}

TEST_F(MainDatabaseQueriesTest, ASiteWithoutChannelsGetsItsDefaultRowsOnce)
{
    // The cases share one database, so sites 5, 6 and 8 put their channels into the same table and
    // the queries below filter by siteid.
    struct Case {
        qint64 siteId;
        int totalcamera;
        int expectedRows;
    };
    // totalcamera is clamped to the 64 channels a site can have.
    for (const Case &c : std::vector<Case>{{5, 4, 4}, {6, 1000, 64}, {8, -3, 0}, {1000000, 3, 3}}) {
        SCOPED_TRACE(c.siteId);
        // Ids from 1000000 upward live in sites_on and channels_on, lower ones in sites and
        // channels.
        const bool online = c.siteId >= 1000000;
        manager.connection().execDML(online ? "insert into sites_on (id, name, totalcamera) values (?, 's', ?);"
                                            : "insert into sites (id, name, totalcamera) values (?, 's', ?);",
                                     {c.siteId, c.totalcamera});
        SITE_DB_ITEM site;
        // This read also writes: finding no channel rows for the site, selectSite stores the
        // default ones and returns them in the same call.
        ASSERT_TRUE(manager.selectSite(c.siteId, site));
        ASSERT_EQ(int(site.channels.size()), c.expectedRows);
        const QString table = online ? QStringLiteral("channels_on") : QStringLiteral("channels");
        // Ordering by seq makes stored row i line up with site.channels[i].
        const QStringList stored = rows(QStringLiteral("select id, name, seq, brightness from %1 where siteid = %2 order by seq;")
                                            .arg(table)
                                            .arg(c.siteId));
        ASSERT_EQ(stored.size(), c.expectedRows);
        for (int i = 0; i < c.expectedRows; ++i) {
            const CHANNEL_DB_ITEM &channel = *site.channels[size_t(i)];
            // Names count from 1 with at least two digits while seq counts from 0: the first row
            // is "CH 01" with seq 0, the 64th "CH 64" with seq 63. Brightness starts at 50.
            EXPECT_EQ(stored[i], QStringLiteral("%1|CH %2|%3|50").arg(channel.id).arg(i + 1, 2, 10, QLatin1Char('0')).arg(i));
            // Ids route to the table they live in.
            EXPECT_EQ(channel.id >= 1000000, online) << channel.id;
            // selectChannel gets nothing but the id, so the id has to be enough to find the right
            // table.
            CHANNEL_DB_ITEM again;
            EXPECT_TRUE(manager.selectChannel(channel.id, again));
            EXPECT_EQ(again.name, channel.name);
        }
        // The second read finds the rows of the first and must not add another set.
        SITE_DB_ITEM second;
        ASSERT_TRUE(manager.selectSite(c.siteId, second));
        EXPECT_EQ(second.channels.size(), site.channels.size());
        EXPECT_EQ(rows(QStringLiteral("select count(*) from %1 where siteid = %2;").arg(table).arg(c.siteId)),
                  QStringList({QString::number(c.expectedRows)}));
    }
}

TEST_F(MainDatabaseQueriesTest, OnlineChannelIdsStayAboveTheBase)
{
    // Both parent sites are needed, since a channel whose site is missing is refused.
    exec("insert into sites_on (id, name) values (1000001, 'o');"
         "insert into sites (id, name) values (3, 'l');");
    CHANNEL_DB_ITEM channel;
    channel.siteid = 1000001;
    channel.name = "first";
    // The siteid decides the table. In an empty channels_on the numbering starts at 1000000, so
    // that ids of the two channel tables cannot meet.
    const qint64 first = manager.insertChannel(channel);
    EXPECT_EQ(first, 1000000);
    // Passing the same item again makes a second row; the id comes from the table, not from the
    // item.
    const qint64 second = manager.insertChannel(channel);
    EXPECT_EQ(second, 1000001);
    // Deleting the newest row does not hand its id out again.
    exec("delete from channels_on where id = 1000001;");
    // Taking the highest remaining id plus one would give 1000001 a second time, and anything that
    // still remembers the deleted channel would then point at a different one.
    EXPECT_EQ(manager.insertChannel(channel), 1000002);

    CHANNEL_DB_ITEM local;
    local.siteid = 3;
    // Site 3 lies below the base, so its channel goes to channels, which numbers its own rows from
    // 1.
    EXPECT_EQ(manager.insertChannel(local), 1);
}

TEST_F(MainDatabaseQueriesTest, SitesAndChannelsRouteByIdTable)
{
    // The two ids are the neighbours on either side of the boundary. With totalcamera 0, reading
    // them creates no default channels.
    exec("insert into sites (id, name, totalcamera) values (999999, 'local', 0);"
         "insert into sites_on (id, name, totalcamera) values (1000000, 'online', 0);");
    SITE_DB_ITEM local;
    ASSERT_TRUE(manager.selectSite(999999, local));
    EXPECT_EQ(local.name, QByteArray("local"));
    SITE_DB_ITEM online;
    ASSERT_TRUE(manager.selectSite(1000000, online));
    EXPECT_EQ(online.name, QByteArray("online"));
    SITE_DB_ITEM none;
    EXPECT_FALSE(manager.selectSite(1000001, none));
}

TEST_F(MainDatabaseQueriesTest, SiteFieldsAndPassword)
{
    // The password column holds enciphered text, which selectSite turns back into plain UTF-8.
    const QString cipher = encryptText(QStringLiteral("s3cr\u00e9t"));
    manager.connection().execDML(
        "insert into sites (id, name, ip, port, webport, userid, password, mac, totalcamera, selected_ch, site_lat)"
        " values (4, ?, '192.168.0.4', 9000, 8080, 'viewer', ?, '00:11', 0, '', 37.5665123);",
        {QStringLiteral("\u0031\uce35 \uac74\ubb3c"), cipher});
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.selectSite(4, site));
    EXPECT_EQ(QString::fromUtf8(site.name), QStringLiteral("\u0031\uce35 \uac74\ubb3c"));
    EXPECT_EQ(QString::fromUtf8(site.password), QStringLiteral("s3cr\u00e9t"));
    EXPECT_EQ(site.port, 9000);
    EXPECT_EQ(site.webport, 8080);
    EXPECT_EQ(site.mac, QByteArray("00:11"));
    EXPECT_DOUBLE_EQ(site.site_lat, 37.5665123);
    EXPECT_EQ(site.kind, 0);

    // A password that is not enciphered reads as empty.
    exec("update sites set password = 'plain' where id = 4;");
    // The read still succeeds; a password that cannot be deciphered blanks that one field and does
    // not make the site unreadable.
    SITE_DB_ITEM plain;
    ASSERT_TRUE(manager.selectSite(4, plain));
    EXPECT_TRUE(plain.password.isEmpty());
}

TEST_F(MainDatabaseQueriesTest, LongTextsSurviveAnUpdate)
{
    // 200 bytes of three-byte characters: longer than the 128-byte fields of
    // the other programs' records.
    QString longName;
    // 66 characters of 3 bytes plus "ab" make 198 + 2 = 200 bytes. A cut at 128 would also fall
    // inside a character, as 42 of them end at byte 126.
    for (int i = 0; i < 66; ++i)
        longName += QChar(0xAC00 + i);
    longName += QStringLiteral("ab");
    ASSERT_EQ(longName.toUtf8().size(), 200);
    exec("insert into sites (id, name) values (2, 's');");
    // select_area is left out and nickname is set to null, so the update has NULLs to preserve.
    manager.connection().execDML(
        "insert into channels (id, siteid, name, seq, channel_lat, nickname) values (11, 2, ?, 0, 37.123456789, null);",
        {longName});
    // hex() compares the exact bytes of the name, and quote() tells a NULL from an empty text,
    // which would otherwise print alike.
    const QStringList before = rows(QStringLiteral("select hex(name), channel_lng, quote(nickname), select_area from channels;"));

    CHANNEL_DB_ITEM channel;
    ASSERT_TRUE(manager.selectChannel(11, channel));
    EXPECT_EQ(channel.name, longName.toUtf8());
    EXPECT_TRUE(channel.select_area.isNull()); // a NULL grid stays NULL, not the default grid
    channel.brightness = 70;
    ASSERT_TRUE(manager.updateChannel(channel));

    // updateChannel gets the whole item, so whatever the read lost, such as a NULL or the end of
    // the name, would be written back and show here.
    EXPECT_EQ(rows(QStringLiteral("select hex(name), channel_lng, quote(nickname), select_area from channels;")), before);
    EXPECT_EQ(rows(QStringLiteral("select brightness, channel_lat from channels;")),
              QStringList({QStringLiteral("70|37.123456789")}));
}

TEST_F(MainDatabaseQueriesTest, ChannelRoundTrip)
{
    exec("insert into sites (id, name) values (2, 's');");
    CHANNEL_DB_ITEM channel;
    channel.siteid = 2;
    channel.name = "gate";
    channel.seq = 5;
    channel.channel_ip = "10.1.1.1";
    channel.location_edit = true;
    channel.cam_type = 2;
    channel.cam_detail = 1;
    // Both kinds of quotes would break the statement if the text were pasted into the SQL
    // unescaped.
    channel.channel_comment = "it's \"quoted\"";
    const qint64 id = manager.insertChannel(channel);
    ASSERT_GT(id, 0);
    // select_area was never set on the item, yet 383 characters are stored: a new channel gets the
    // default grid, unlike a row whose grid is already NULL.
    EXPECT_EQ(rows(QStringLiteral("select name, seq, channel_ip, location_edit, cam_type, length(select_area), channel_comment from channels;")),
              QStringList({QStringLiteral("gate|5|10.1.1.1|1|2|383|it's \"quoted\"")}));

    CHANNEL_DB_ITEM read;
    ASSERT_TRUE(manager.selectChannel(id, read));
    EXPECT_EQ(read.id, id);
    EXPECT_EQ(read.select_area, defaultSelectArea());
    EXPECT_TRUE(read.location_edit);
    EXPECT_EQ(read.kind, 2);

    // With an unknown id the update has no row to change and reports false; it does not insert
    // one.
    CHANNEL_DB_ITEM missing = read;
    missing.id = 424242;
    EXPECT_FALSE(manager.updateChannel(missing));
    EXPECT_FALSE(manager.selectChannel(424242, missing));

    // A channel of a site that does not exist is refused (foreign keys are on).
    CHANNEL_DB_ITEM orphan;
    orphan.siteid = 77;
    EXPECT_EQ(manager.insertChannel(orphan), -1);
}

TEST_F(MainDatabaseQueriesTest, SavedLayoutsAndSiteInformation)
{
    // 5000000000 does not fit into 32 bits, so it shows whether channel ids are read at full
    // width. The second scene has a null channel_id_0, which is to read as 0.
    exec("insert into sites (id, name) values (1, 's');"
         "insert into favorite (id, name, rowcount, colcount) values (3, 'temp_save_lastlayout', 2, 2);"
         "insert into favorite_scene (favorite_id, site_id, channel_id, name, row, col, rowspan, colspan, channel_id_0)"
         " values (3, 1, 5000000000, 'a', 0, 1, 1, 1, 7), (3, 1, 9, 'b', 1, 0, 1, 1, null);"
         "insert into sites_info (site_id, user_name, phoneNum, location, remark) values (1, 'kim', '010', 'hall', 'r');");
    FAVORITE_DB_ITEM layout;
    ASSERT_TRUE(manager.selectFavorite(3, layout));
    // The stored name temp_save_lastlayout is replaced on reading; the 1 is not the row's id,
    // which is 3.
    EXPECT_EQ(layout.name, QByteArray("Layout 1"));
    EXPECT_EQ(layout.rowcount, 2);
    ASSERT_EQ(layout.scenes.size(), 2u);
    EXPECT_EQ(layout.scenes[0]->channel_id, 5000000000LL);
    EXPECT_EQ(layout.scenes[0]->col, 1);
    EXPECT_EQ(layout.scenes[0]->channel_id_0, 7);
    EXPECT_EQ(layout.scenes[1]->name, QByteArray("b"));
    EXPECT_EQ(layout.scenes[1]->channel_id_0, 0);
    FAVORITE_DB_ITEM none;
    EXPECT_FALSE(manager.selectFavorite(4, none));

    SITE_INFO_DB_ITEM info;
    ASSERT_TRUE(manager.selectSiteInfo(1, info));
    EXPECT_EQ(info.user_name, QByteArray("kim"));
    EXPECT_EQ(info.location, QByteArray("hall"));
    // The item still holds the values of site 1, so the return value is what tells that there is
    // no row.
    EXPECT_FALSE(manager.selectSiteInfo(2, info));
}

} // namespace main_database_queries_test
