-- Metadata file as a version 1 program left it.
create table meta_thermal (id integer primary key autoincrement, log_date integer, log_time integer, log_datetime timestamp, site_ip text, site_name text, site_channel integer, site_mac text, site_guid text, region_id integer, thm_type integer, thm_status integer, thm_value integer, log_text text);
insert into meta_thermal (log_date, log_time, site_ip, thm_value) values (20240105, 93007, '10.0.0.9', 41);
create table meta_env_sensor (id integer primary key autoincrement, log_date integer, log_time integer, log_datetime timestamp, site_ip text, site_name text, site_channel integer, site_mac text, site_guid text, temperature float, humidity float, tvoc float, co2 float, pm2 float, pm10 float, log_text text);
create table meta_gps (id integer primary key autoincrement, log_date integer, log_time integer, log_datetime timestamp, site_ip text, site_name text, site_channel integer, site_mac text, site_guid text, gps_valid integer, gps_lat float, gps_lng float, gps_spd float, gps_time timestamp, gps_sate_cnt integer, log_text text);
pragma user_version=1;
