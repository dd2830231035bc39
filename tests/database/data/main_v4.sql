-- Main database as a version 4 program left it.
create table users (id integer primary key autoincrement, name varchar(128), pass varchar(128), permission integer);
insert into users (name, pass, permission) values ('operator', 'x', 3);
create table groups (id integer primary key autoincrement, name varchar(128), parent_group_id integer, seq integer);
create table sites (id integer primary key autoincrement, group_id integer, name text, ip text, port integer, webport integer, userid text, password text, model text, mac text, version text, totalcamera integer, totalrelay integer, modelgroup integer, seq integer, use_p2p integer, foreign key(group_id) references groups(id) on delete cascade);
insert into sites (name, ip, totalcamera) values ('lobby', '10.0.0.5', 2);
create table channels (id integer primary key autoincrement, siteid integer, name text, seq integer, brightness integer default 50, contrast integer default 50, hue integer default 50, saturation integer default 50, deinterlaced integer default 0, foreign key(siteid) references sites(id) on delete cascade);
insert into channels (siteid, name, seq) values (1, 'door', 0);
create table favorite (id integer primary key autoincrement, name text, rowcount integer, colcount integer);
create table favorite_scene (id integer primary key autoincrement, favorite_id integer, site_id integer, channel_id integer, name text, row integer, col integer, rowspan integer, colspan integer, foreign key(favorite_id) references favorite(id) on delete cascade, foreign key(site_id) references sites(id) on delete cascade);
create table layout_tab (id integer primary key autoincrement, name text);
pragma user_version=4;
