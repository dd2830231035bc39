-- Event log as a version 1 program left it.
create table orvalog (id integer primary key autoincrement, log_date integer, log_time integer, log_datetime timestamp, log_type integer, log_user text, site_ip text, site_name text, site_channel integer, site_mac text, log_text text);
insert into orvalog (log_date, log_time, log_text) values (20240101, 120000, 'started');
pragma user_version=1;
