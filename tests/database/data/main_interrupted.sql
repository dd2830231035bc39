-- A file an older program left behind when it stopped half-way through an
-- upgrade from version 11: the version is already 15, channels has two of
-- its new columns, and the last tables were never made.
create table users (id integer primary key autoincrement, name varchar(128), pass varchar(128), permission integer, remark text);
create table groups (id integer primary key autoincrement, name varchar(128), parent_group_id integer, seq integer);
create table sites (id integer primary key autoincrement, group_id integer, name text, ip text, port integer, webport integer, userid text, password text, model text, mac text, version text, totalcamera integer, totalrelay integer, modelgroup integer, seq integer, use_p2p integer, modeltype integer default 0, site_lat float default 0.0, site_lng float default 0.0, site_ang float default 0.0, selected_ch text default '', auto_reg integer default 0, dvrguid text default '', foreign key(group_id) references groups(id) on delete cascade);
create table channels (id integer primary key autoincrement, siteid integer, name text, seq integer, brightness integer default 50, contrast integer default 50, hue integer default 50, saturation integer default 50, deinterlaced integer default 0, select_area text, channel_ip text, foreign key(siteid) references sites(id) on delete cascade);
create table favorite (id integer primary key autoincrement, name text, rowcount integer, colcount integer);
create table favorite_scene (id integer primary key autoincrement, favorite_id integer, site_id integer, channel_id integer, name text, row integer, col integer, rowspan integer, colspan integer, panorama_type integer, channel_count integer, channel_id_0 integer, channel_id_1 integer, channel_id_2 integer, channel_id_3 integer, foreign key(favorite_id) references favorite(id) on delete cascade, foreign key(site_id) references sites(id) on delete cascade);
pragma user_version=15;
