/*
 * Reads and writes the channel, site and layout rows through the one connection m_db. Ids choose
 * the table: isOnline sends a lookup to the *_on tables or the local ones, and insertChannel and
 * updateChannel judge by the channel's site id, not its own. readChannel and channelValues turn a
 * row into a record and back. selectSite takes the longest path: it reads the site, then its
 * channels, and has insertDefaultChannels create them when the site has none, so this read can
 * write. selectChannelRow and insertChannelRow let CppSQLite3Exception through, so their callers
 * must catch it.
 */
#include "CDBManager.h"

#include "common/TextCipher.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Upper limit on the rows insertDefaultChannels makes for one site, whatever its totalcamera says.
constexpr int kMaxChannels = 64;

// 999999 is still a local id and 1000000 is the first online one.
bool isOnline(qint64 id)
{
    return id >= CDBManager::OnlineIdBase;
}

// Fields are fetched by name, so the column order of an upgraded table does not matter. The second
// argument stands in for NULL, which makes a NULL brightness and a stored 0 look the same in the
// record; updateChannel relies on that to leave such a column alone. The query must stand on a
// row, so callers test eof first.
void readChannel(const CppSQLite3Query &query, CHANNEL_DB_ITEM &item)
{
    item.id = query.getInt64Field("id", 0);
    item.siteid = query.getInt64Field("siteid", 0);
    item.name = query.getBytesField("name");
    item.seq = query.getIntField("seq", 0);
    item.brightness = query.getIntField("brightness", 0);
    item.contrast = query.getIntField("contrast", 0);
    item.hue = query.getIntField("hue", 0);
    item.saturation = query.getIntField("saturation", 0);
    item.deinterlaced = query.getIntField("deinterlaced", 0);
    item.channel_lat = query.getFloatField("channel_lat", 0.0);
    item.channel_lng = query.getFloatField("channel_lng", 0.0);
    item.channel_ang = query.getFloatField("channel_ang", 0.0);
    // Any nonzero flag becomes true, and channelValues gives it back as 1. A stored 5 therefore
    // compares equal in updateChannel and keeps its 5 until the flag itself is changed.
    item.location_edit = query.getIntField("location_edit", 0) != 0;
    item.channel_ip = query.getBytesField("channel_ip");
    item.channel_mac = query.getBytesField("channel_mac");
    item.select_area = query.getBytesField("select_area");
    item.cam_type = query.getIntField("cam_type", 0);
    item.cam_detail = query.getIntField("cam_detail", 0);
    item.nickname = query.getBytesField("nickname");
    item.channel_comment = query.getBytesField("channel_comment");
    item.kind = 2;
}

// The channel columns after id, in table order, and a record's values for them.
const char *const kChannelValueColumns[] = {
    "siteid",       "name",        "seq",           "brightness", "contrast",    "hue",        "saturation",
    "deinterlaced", "channel_lat", "channel_lng",   "channel_ang", "location_edit", "channel_ip", "channel_mac",
    "select_area",  "cam_type",    "cam_detail",    "nickname",   "channel_comment"};

// Nineteen values without the id, matched by position alone: insertChannelRow binds them to its
// column lists, and updateChannel uses the index to find the name in kChannelValueColumns. A
// column added here must go at the same place in that array and in the three insert statements
// with their placeholders, and readChannel must read it.
CppSQLite3Values channelValues(const CHANNEL_DB_ITEM &item)
{
    return {item.siteid,       item.name,        item.seq,         item.brightness,
            item.contrast,     item.hue,         item.saturation,  item.deinterlaced,
            item.channel_lat,  item.channel_lng, item.channel_ang, item.location_edit ? 1 : 0,
            item.channel_ip,   item.channel_mac, item.select_area, item.cam_type,
            item.cam_detail,   item.nickname,    item.channel_comment};
}

// Keeps an operation's writes together unless the caller runs a transaction.
class WriteTransaction
{
public:
    explicit WriteTransaction(CppSQLite3DB &db) : m_db(db)
    {
        // SQLite reports autocommit as nonzero while no transaction is open, and a begin inside
        // another transaction fails. So one is started only when the caller has none; otherwise
        // commit and the destructor leave the outcome to the caller.
        m_own = db.handle() && sqlite3_get_autocommit(db.handle());
        // Immediate takes the write lock now instead of at the first write, so what is read after
        // this cannot be changed by another program before the commit.
        if (m_own)
            m_db.execDML("begin immediate;");
    }
    ~WriteTransaction()
    {
        // Reached on an early return as well as on an exception. The rollback's own error is
        // dropped, because an exception leaving a destructor ends the program.
        if (m_own && !m_done) {
            try {
                m_db.execDML("rollback;");
            } catch (const CppSQLite3Exception &) {
            }
        }
    }
    void commit()
    {
        if (m_own)
            m_db.execDML("commit;");
        // Set only after the commit went through; if that throws, the destructor still rolls back.
        m_done = true;
    }

private:
    CppSQLite3DB &m_db;
    bool m_own = false;
    bool m_done = false;
};

} // namespace

// The caller owns the records added to out, and those added before a failure stay there.
void CDBManager::selectChannels(qint64 siteId, std::vector<CHANNEL_DB_ITEM *> &out,
                                const std::vector<int> *numbers)
{
    const char *sql = isOnline(siteId) ? "select * from channels_on where siteid=? order by seq asc;"
                                       : "select * from channels where siteid=? order by seq asc;";
    try {
        CppSQLite3Query query = m_db.execQuery(sql, {siteId});
        while (!query.eof()) {
            auto *item = new CHANNEL_DB_ITEM;
            try {
                readChannel(query, *item);
            } catch (...) {
                // The record is not in out yet, so it has to be freed here before the exception
                // moves on to the outer handler.
                delete item;
                throw;
            }
            // Listed numbers count from 1 and seq from 0: a list of 1 and 3 keeps the rows with
            // seq 0 and 2. A null list keeps each row while an empty one would keep none, which is
            // why selectSite passes null for an empty list.
            const bool keep = !numbers
                              || std::find(numbers->begin(), numbers->end(), item->seq + 1) != numbers->end();
            if (keep)
                out.push_back(item);
            else
                delete item;
            query.nextRow();
        }
    } catch (const CppSQLite3Exception &) {
    }
}

// The caller names the table because the two users decide differently: selectChannel goes by the
// channel's id, updateChannel by the id of its site. When no row matches, out is left untouched.
bool CDBManager::selectChannelRow(bool online, qint64 channelId, CHANNEL_DB_ITEM &out)
{
    CppSQLite3Query query = m_db.execQuery(online ? "select * from channels_on where id=? order by seq asc;"
                                                  : "select * from channels where id=? order by seq asc;",
                                           {channelId});
    if (query.eof())
        return false;
    readChannel(query, out);
    return true;
}

bool CDBManager::selectChannel(qint64 channelId, CHANNEL_DB_ITEM &out)
{
    try {
        return selectChannelRow(isOnline(channelId), channelId, out);
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

// Uses item.id when it is set and otherwise obtains one. Callers hold a WriteTransaction, which
// keeps another program from taking the computed online id between the query and the insert.
qint64 CDBManager::insertChannelRow(const CHANNEL_DB_ITEM &item)
{
    const bool online = isOnline(item.siteid);
    CppSQLite3Values values = channelValues(item);
    qint64 id = item.id;
    // The sqlite_sequence table exists only once an autoincrement table has been created, and a
    // query naming it would fail without it, hence the two forms.
    if (id == 0 && online) {
        // SQLite would number a young channels_on from 1, and ids below the
        // online base are looked up in channels.
        CppSQLite3Query next = m_db.execQuery(
            m_db.tableExists("sqlite_sequence")
                ? "select max(ifnull((select max(id) from channels_on), 0),"
                  " ifnull((select seq from sqlite_sequence where name='channels_on'), 0)) + 1 as next_id;"
                : "select ifnull((select max(id) from channels_on), 0) + 1 as next_id;");
        // The query takes the larger of the highest id present and the highest one sqlite_sequence
        // remembers, so the id of a deleted last row is not handed out again. An empty table with
        // nothing remembered gives 1, which is raised to 1000000; a highest id of 1000004 gives
        // 1000005.
        id = std::max<qint64>(next.getInt64Field("next_id", 0), OnlineIdBase);
    }
    if (id != 0) {
        // The id goes in front because the statements below name it first, making twenty values
        // for twenty placeholders.
        values.insert(values.begin(), CppSQLite3Value(id));
        m_db.execDML(online ? "insert into channels_on (id, siteid, name, seq, brightness, contrast, hue, saturation,"
                              " deinterlaced, channel_lat, channel_lng, channel_ang, location_edit, channel_ip,"
                              " channel_mac, select_area, cam_type, cam_detail, nickname, channel_comment)"
                              " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"
                            : "insert into channels (id, siteid, name, seq, brightness, contrast, hue, saturation,"
                              " deinterlaced, channel_lat, channel_lng, channel_ang, location_edit, channel_ip,"
                              " channel_mac, select_area, cam_type, cam_detail, nickname, channel_comment)"
                              " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                     values);
    } else {
        // Only local rows get here, since an online one received its id above. Leaving the id
        // column out lets SQLite choose it.
        m_db.execDML("insert into channels (siteid, name, seq, brightness, contrast, hue, saturation,"
                     " deinterlaced, channel_lat, channel_lng, channel_ang, location_edit, channel_ip,"
                     " channel_mac, select_area, cam_type, cam_detail, nickname, channel_comment)"
                     " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                     values);
    }
    return m_db.lastRowId();
}

qint64 CDBManager::insertChannel(const CHANNEL_DB_ITEM &item)
{
    try {
        WriteTransaction transaction(m_db);
        const qint64 id = insertChannelRow(item);
        // If the commit throws, the handler returns -1 and the id already obtained is never given
        // out.
        transaction.commit();
        return id;
    } catch (const CppSQLite3Exception &) {
        return -1;
    }
}

bool CDBManager::updateChannel(const CHANNEL_DB_ITEM &item)
{
    const bool online = isOnline(item.siteid);
    try {
        // Opened before the row is read, so that the comparison and the update work on the same
        // state. Both early returns below leave it uncommitted, and the destructor then ends a
        // transaction that wrote nothing.
        WriteTransaction transaction(m_db);
        CHANNEL_DB_ITEM current;
        if (!selectChannelRow(online, item.id, current))
            return false;
        // Only the columns whose value the caller changed are written, so a
        // NULL, a wider number or a newer value another program stored in the
        // other columns stays as it is.
        const CppSQLite3Values wanted = channelValues(item);
        const CppSQLite3Values stored = channelValues(current);
        std::string sql = online ? "update channels_on set " : "update channels set ";
        CppSQLite3Values values;
        // Names come from the fixed array and values are bound, so no record text enters the SQL.
        // A changed name and hue give "update channels set name=?, hue=? where id=?;" with three
        // values, the id last.
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i] == stored[i])
                continue;
            if (!values.empty())
                sql += ", ";
            sql += kChannelValueColumns[i];
            sql += "=?";
            values.push_back(wanted[i]);
        }
        if (values.empty())
            return true; // the row holds these values already
        sql += " where id=?;";
        values.push_back(item.id);
        const bool changed = m_db.execDML(sql.c_str(), values) > 0;
        transaction.commit();
        return changed;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

bool CDBManager::updateChannelSelectArea(qint64 channelId, const QByteArray &selectArea)
{
    if (channelId <= 0)
        return false;
    try {
        // A single statement is atomic by itself, so no WriteTransaction is needed. SQLite counts
        // a matched row as changed even when the value is the same, so writing an equal area again
        // still gives true.
        return m_db.execDML(isOnline(channelId) ? "update channels_on set select_area=? where id=?;"
                                                : "update channels set select_area=? where id=?;",
                            {selectArea, channelId})
            > 0;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

bool CDBManager::insertDefaultChannels(SITE_DB_ITEM &site)
{
    const bool online = isOnline(site.id);
    const size_t firstNew = site.channels.size();
    try {
        WriteTransaction transaction(m_db);
        // Counted under the write lock so that two programs opening the same
        // site do not both add its channels.
        const int existing = m_db.execScalar(online ? "select count(*) from channels_on where siteid=?;"
                                                    : "select count(*) from channels where siteid=?;",
                                             0, {site.id});
        if (existing == 0) {
            // The stored totalcamera may be out of range: -1 gives no channels and 100 gives 64.
            const int count = std::clamp(site.totalcamera, 0, kMaxChannels);
            for (int i = 0; i < count; ++i) {
                auto *item = new CHANNEL_DB_ITEM;
                // Names count from 1 with two digits while seq counts from 0: i = 0 gives "CH 01"
                // and i = 11 gives "CH 12".
                item->name = QByteArray("CH ") + QByteArray::number(i + 1).rightJustified(2, '0');
                item->seq = i;
                item->siteid = site.id;
                item->kind = 2;
                // Listed before the insert so that the handler below finds and frees it if the
                // insert throws. Its id is still 0 at this point, which makes insertChannelRow
                // obtain one.
                site.channels.push_back(item);
                item->id = insertChannelRow(*item);
            }
        }
        transaction.commit();
        return true;
    } catch (const CppSQLite3Exception &) {
        // Rolled back: none of the new records names a stored row.
        for (size_t i = firstNew; i < site.channels.size(); ++i)
            delete site.channels[i];
        site.channels.resize(firstNew);
        return false;
    }
}

// Fields are written to out as they are read, so after a failure out can be partly filled.
bool CDBManager::selectSite(qint64 siteId, SITE_DB_ITEM &out)
{
    const bool online = isOnline(siteId);
    try {
        CppSQLite3Query query = m_db.execQuery(online ? "select * from sites_on where id=? order by seq asc;"
                                                      : "select * from sites where id=? order by seq asc;",
                                               {siteId});
        if (query.eof())
            return false;
        out.id = query.getInt64Field("id", 0);
        out.name = query.getBytesField("name");
        out.group_id = query.getIntField("group_id", 0);
        out.ip = query.getBytesField("ip");
        out.userid = query.getBytesField("userid");
        // Held whole; a password is never cut short.
        out.password = decryptText(QString::fromUtf8(query.getBytesField("password"))).toUtf8();
        out.mac = query.getBytesField("mac");
        out.model = query.getBytesField("model");
        out.port = query.getIntField("port", 0);
        out.webport = query.getIntField("webport", 0);
        out.modelgroup = query.getIntField("modelgroup", 0);
        out.version = query.getBytesField("version");
        out.seq = query.getIntField("seq", 0);
        out.totalcamera = query.getIntField("totalcamera", 0);
        out.totalrelay = query.getIntField("totalrelay", 0);
        out.use_p2p = query.getIntField("use_p2p", 0);
        out.selected_ch = query.getBytesField("selected_ch");
        out.auto_reg = query.getIntField("auto_reg", 0);
        out.dvrguid = query.getBytesField("dvrguid");
        out.site_lat = query.getFloatField("site_lat", 0.0);
        out.site_lng = query.getFloatField("site_lng", 0.0);
        out.site_ang = query.getFloatField("site_ang", 0.0);
        out.modeltype = query.getIntField("modeltype", 0);
        out.kind = 0;
        // Ends the read before the channel work, so this statement is no longer open when
        // insertDefaultChannels starts to write.
        query.finalize();

        const std::vector<int> numbers = parseSelectedChannels(out.selected_ch);
        // Needed when out is used again, because selectChannels appends.
        deleteChannelItems(out.channels);
        selectChannels(out.id, out.channels, numbers.empty() ? nullptr : &numbers);

        // Counts the stored rows, not the records kept. A site with four channels and only number
        // 5 selected leaves out.channels empty, yet it must not be given default channels.
        const int rows = m_db.execScalar(online ? "select count(*) from channels_on where siteid=?;"
                                                : "select count(*) from channels where siteid=?;",
                                         0, {out.id});
        if (rows == 0)
            return insertDefaultChannels(out);
        return true;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

bool CDBManager::selectFavorite(qint64 favoriteId, FAVORITE_DB_ITEM &out)
{
    try {
        CppSQLite3Query query = m_db.execQuery("select * from favorite where id=? order by id asc;", {favoriteId});
        if (query.eof())
            return false;
        out.id = query.getInt64Field("id", 0);
        out.name = query.getBytesField("name");
        // Only the record gets the display name; the row keeps the stored one.
        if (out.name == "temp_save_lastlayout")
            out.name = "Layout 1";
        out.rowcount = query.getIntField("rowcount", 0);
        out.colcount = query.getIntField("colcount", 0);
        out.kind = 3;
        query.finalize();

        CppSQLite3Query scenes =
            m_db.execQuery("select * from favorite_scene where favorite_id=? order by id asc;", {out.id});
        while (!scenes.eof()) {
            auto *scene = new FAVORITE_DB_SCENE_ITEM;
            // Handed to out before its fields are read, so a read that throws cannot leak it.
            // Scenes are appended to those out already holds.
            out.scenes.push_back(scene);
            scene->channel_id = scenes.getInt64Field("channel_id", 0);
            scene->site_id = scenes.getInt64Field("site_id", 0);
            scene->id = scenes.getInt64Field("id", 0);
            scene->name = scenes.getBytesField("name");
            scene->row = scenes.getIntField("row", 0);
            scene->col = scenes.getIntField("col", 0);
            scene->rowspan = scenes.getIntField("rowspan", 0);
            scene->colspan = scenes.getIntField("colspan", 0);
            scene->panorama_type = scenes.getIntField("panorama_type", 0);
            scene->channel_count = scenes.getIntField("channel_count", 0);
            scene->channel_id_0 = scenes.getInt64Field("channel_id_0", 0);
            scene->channel_id_1 = scenes.getInt64Field("channel_id_1", 0);
            scene->channel_id_2 = scenes.getInt64Field("channel_id_2", 0);
            scene->channel_id_3 = scenes.getInt64Field("channel_id_3", 0);
            scenes.nextRow();
        }
        return true;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}

// Looks up by site_id, the site the row belongs to, and not by the row's own id.
bool CDBManager::selectSiteInfo(qint64 siteId, SITE_INFO_DB_ITEM &out)
{
    try {
        CppSQLite3Query query = m_db.execQuery("select * from sites_info where site_id=?;", {siteId});
        if (query.eof())
            return false;
        out.id = query.getInt64Field("id", 0);
        out.site_id = query.getInt64Field("site_id", 0);
        out.user_name = query.getBytesField("user_name");
        out.phoneNum = query.getBytesField("phoneNum");
        out.location = query.getBytesField("location");
        out.remark = query.getBytesField("remark");
        return true;
    } catch (const CppSQLite3Exception &) {
        return false;
    }
}
