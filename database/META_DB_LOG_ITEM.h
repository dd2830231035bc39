#pragma once
// One metadata or detection row as the display frame fills it. Texts are
// zero-terminated UTF-8; the inserts never read past a field's end.

struct META_DB_LOG_ITEM {
    int log_date = 0; // yyyymmdd
    int log_time = 0; // hhmmss

    char site_ip[128] = {};
    char site_name[128] = {};
    int site_channel = -1;
    int site_port = 0;
    int site_web_port = 0;
    char site_userId[128] = {};
    char site_password[128] = {}; // plain; stored enciphered
    int site_totalcam = 0;
    char site_mac[40] = {};
    char site_guid[128] = {};

    // Thermal reading.
    int region_id = 0;
    int thm_type = 0;
    int thm_status = 0;
    int thm_value = 0;
    float thm_avg = 0;
    float thm_min = 0;
    float thm_max = 0;

    // AI detection.
    int det_object_id = 0;
    int det_track_id = 0;
    float det_prob = 0;
    int det_box_x = 0;
    int det_box_y = 0;
    int det_box_w = 0;
    int det_box_h = 0;

    // Environment sensor.
    int env_id = 0;
    float temperature = 0;
    float humidity = 0;
    float tvoc = 0;
    float co2 = 0;
    float pm2 = 0;
    float pm10 = 0;

    // GPS fix.
    int gps_valid = 0;
    float gps_lat = 0;
    float gps_lng = 0;
    float gps_spd = 0;
    char gps_time[128] = {};
    int gps_sate_cnt = 0;

    char log_text[512] = {};
};
