#pragma once
// Row records of the main database. Texts hold the column's UTF-8 bytes
// whole (a null QByteArray for SQL NULL), and coordinates are doubles, so
// that writing a record back never shortens or rounds what another program
// of the product family stored.

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class IDPWidget;

// Initial select_area: 192 cells of "1" joined by ",".
QByteArray defaultSelectArea();

// One row of channels or channels_on.
struct CHANNEL_DB_ITEM {
    int kind = 2; // a channel
    qint64 id = 0; // 0: not stored yet
    qint64 siteid = 0;
    QByteArray channel_ip;
    QByteArray channel_mac;
    QByteArray name;
    int seq = -1; // 0-based channel number within the site
    int brightness = 50;
    int contrast = 50;
    int hue = 50;
    int saturation = 50;
    int deinterlaced = 0;
    double channel_lat = 0.0;
    double channel_lng = 0.0;
    double channel_ang = 0.0;
    bool location_edit = false;
    QByteArray select_area = defaultSelectArea();
    int cam_type = 0; // 2: fisheye
    int cam_detail = 0; // fisheye mount
    QByteArray nickname;
    QByteArray channel_comment;
};

// Deletes every record and empties the vector.
void deleteChannelItems(std::vector<CHANNEL_DB_ITEM *> &items);

// One row of sites or sites_on with the channel records it owns.
struct SITE_DB_ITEM {
    SITE_DB_ITEM() = default;
    SITE_DB_ITEM(const SITE_DB_ITEM &) = delete; // owns its channel records
    SITE_DB_ITEM &operator=(const SITE_DB_ITEM &) = delete;
    ~SITE_DB_ITEM() { deleteChannelItems(channels); }

    int kind = 0; // a site
    qint64 id = 0;
    int group_id = 0;
    QByteArray name;
    QByteArray ip;
    QByteArray userid;
    QByteArray password; // deciphered
    QByteArray mac;
    QByteArray model;
    int port = 0;
    int webport = 80;
    QByteArray version;
    int totalcamera = 16;
    int totalrelay = 4;
    int seq = 100;
    int use_p2p = 0;
    int modelgroup = -1;
    QByteArray selected_ch;
    int auto_reg = 0;
    QByteArray dvrguid;
    double site_lat = 0.0;
    double site_lng = 0.0;
    double site_ang = 0.0;
    int modeltype = -1;
    std::vector<CHANNEL_DB_ITEM *> channels;
};

// One tile placement of a saved layout (row of favorite_scene).
class FAVORITE_DB_SCENE_ITEM
{
public:
    virtual ~FAVORITE_DB_SCENE_ITEM() = default;

    qint64 id = 0;
    qint64 site_id = -1;
    qint64 channel_id = -1;
    int row = -1;
    int col = -1;
    int rowspan = 0;
    int colspan = 0;
    int panorama_type = -1;
    int channel_count = 0;
    qint64 channel_id_0 = -1;
    qint64 channel_id_1 = -1;
    qint64 channel_id_2 = -1;
    qint64 channel_id_3 = -1;
    QByteArray name;
    IDPWidget *tile = nullptr; // not owned, never stored
};

// One saved layout (row of favorite) with the scene records it owns.
struct FAVORITE_DB_ITEM {
    FAVORITE_DB_ITEM() = default;
    FAVORITE_DB_ITEM(const FAVORITE_DB_ITEM &) = delete;
    FAVORITE_DB_ITEM &operator=(const FAVORITE_DB_ITEM &) = delete;
    ~FAVORITE_DB_ITEM();

    int kind = 3;
    qint64 id = 0;
    QByteArray name;
    int rowcount = 0;
    int colcount = 0;
    std::vector<FAVORITE_DB_SCENE_ITEM *> scenes;
};

// One row of sites_info.
struct SITE_INFO_DB_ITEM {
    qint64 id = 0;
    qint64 site_id = 0;
    QByteArray user_name;
    QByteArray phoneNum;
    QByteArray location;
    QByteArray remark;
};

// The channel numbers (1-based) a selected_ch text such as "1,3,5-8" names,
// distinct, in the order first seen, limited to 1..64.
std::vector<int> parseSelectedChannels(const QByteArray &text);
