// The keys of the settings file with their members and defaults.

#include "ConfigurationKeys.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// "admin" in the text cipher's form under the product family's primary key:
// the login name offered until someone logs in.
const char kBuiltInLastLogin[] = "AwJ9bdjSttuy3A==";

// The # operator turns the names typed in a row into the group and key texts, so renaming a key
// here leaves a value stored under the old name unread. &CConfiguration::member makes the compiler
// reject an unknown member or a type that SettingMember does not hold. It does not compare the
// member's type with the type inside value, so the right macro must be chosen by hand. The closing
// QVariant() is invalid, which settingInitialValue takes to mean that the row has no constructor
// value of its own.
#define KEY_ROW(group, key, member, rule, value) \
    SettingKey{#group, #key, #member, &CConfiguration::member, SettingDefault::rule, value, QVariant()}
// For members declared bool. Group and key pass through this macro before KEY_ROW applies #, so
// they are macro-expanded first: a name that some header also defines as a macro would reach the
// table as its expansion.
#define BOOL(group, key, member, value) KEY_ROW(group, key, member, Fixed, QVariant(bool(value)))
#define INT(group, key, member, value) KEY_ROW(group, key, member, Fixed, QVariant(int(value)))
// For an int whose constructor value differs from its load default. It fills SettingKey directly
// because KEY_ROW fixes the last field to an invalid QVariant. RIGHT_SPACE with 20 and 15, for
// example, gives 15 in an object that has not been loaded, and 20 once a load finds the key
// missing. Swapping the two arguments still compiles, so keep the load default first.
#define INT_INIT(group, key, member, value, initial) \
    SettingKey{#group, #key, #member, &CConfiguration::member, SettingDefault::Fixed, \
               QVariant(int(value)), QVariant(int(initial))}
// The value may be a literal or a const char array such as kBuiltInLastLogin. It is stored as
// written, so text in the cipher's form stays in that form until a reader such as isLastLoginAdmin
// decrypts it.
#define TEXT(group, key, member, value) \
    KEY_ROW(group, key, member, Fixed, QVariant(QString::fromUtf8(value)))
// Here value is an input to the rule and not the default itself: a suffix for the two product
// rules, the name of a variable for InstallationValue, and ignored by the folder rules, whose rows
// pass "". Except under Fixed, settingLoadDefault answers with a QString, so these rows belong to
// QString members.
#define RULE(group, key, member, rule, value) \
    KEY_ROW(group, key, member, rule, QVariant(QString::fromUtf8(value)))
// The last two numbers are width and height, not the far corner: 0, 0, 1000, 640 has its right
// edge at 999 and its bottom edge at 639. Four zeros make a null QRect.
#define RECT(group, key, member, x, y, w, h) \
    KEY_ROW(group, key, member, Fixed, QVariant(QRect(x, y, w, h)))
// Needed where a value exceeds the range of int: ~quint64(0) is 18446744073709551615, which the
// cast in INT could not hold.
#define U64(group, key, member, value) KEY_ROW(group, key, member, Fixed, QVariant(quint64(value)))

// Rows hold rules and raw texts, not finished defaults. Neither the product name, the environment
// nor any folder is read here, so a table built during static construction is still right after
// start-up has replaced g_productName. Resolving a name in this function would freeze the built-in
// one for the life of the process.
std::vector<SettingKey> buildTable()
{
    // Row order is the order of load and save, so a new key belongs beside the others of its
    // group. With the product name "ORVA", the suffix "_EVENT" gives "ORVA_EVENT" and " Event
    // Popup" gives "ORVA Event Popup"; the leading space in the titles is therefore part of the
    // value. ProductInitial with "Watchdog" gives "OWatchdog".
    return {
        // APPNAME
        RULE(APPNAME, ORVA_NAME, orvaName, ProductName, ""),
        RULE(APPNAME, ORVA_TITLE, orvaTitle, ProductName, ""),
        RULE(APPNAME, ORVA_EVENT_NAME, orvaEventName, ProductName, "_EVENT"),
        RULE(APPNAME, ORVA_EVENT_TITLE, orvaEventTitle, ProductName, " Event Popup"),
        RULE(APPNAME, ORVA_MULTI_NAME, orvaMultiName, ProductName, "_MULTI"),
        RULE(APPNAME, ORVA_MULTI_TITLE, orvaMultiTitle, ProductName, " Multi Window"),
        RULE(APPNAME, OWATCHDOG_NAME, owatchdogName, ProductInitial, "Watchdog"),
        RULE(APPNAME, OWATCHDOG_TITLE, owatchdogTitle, ProductName, " Watchdog"),
        RULE(APPNAME, OPLAYER_NAME, oplayerName, ProductInitial, "Player"),
        RULE(APPNAME, OPLAYER_TITLE, oplayerTitle, ProductName, " Player"),
        RULE(APPNAME, OEVENT_NAME, oeventName, ProductInitial, "Event"),
        RULE(APPNAME, OEVENT_TITLE, oeventTitle, ProductName, " Event Server"),
        RULE(APPNAME, OBACKUP_NAME, obackupName, ProductInitial, "Backup"),
        RULE(APPNAME, OBACKUP_TITLE, obackupTitle, ProductName, " Backup"),
        RULE(APPNAME, OLOGVIEWER_NAME, ologviewerName, ProductInitial, "LogViewer"),
        RULE(APPNAME, OLOGVIEWER_TITLE, ologviewerTitle, ProductName, " LogViewer"),

        // PATH
        RULE(PATH, CAPTUREPATH, capturepath, DocumentsIfEmpty, ""),
        RULE(PATH, STREAMINGPATH, streamingpath, DesktopIfEmpty, ""),
        RULE(PATH, SCHEDULEPATH, schedulepath, DesktopIfEmpty, ""),
        RULE(PATH, SCHEDULEFTPPATH, scheduleftppath, DesktopIfEmpty, ""),
        RULE(PATH, FASTPATH, fastpath, DesktopIfEmpty, ""),
        RULE(PATH, LIVESTORAGEPATH, livestoragepath, DesktopIfEmpty, ""),

        // GENERALS
        INT(GENERALS, RECORDING_WIDTH, recordingWidth, -1),
        INT(GENERALS, RECORDING_HEIGHT, recordingHeight, -1),
        INT(GENERALS, RECORDING_FPS, recordingFps, 30),
        INT_INIT(GENERALS, RECORDING_TYPE, recordingType, 0, 1),
        BOOL(GENERALS, SHOW_TEXT_SITENAME, showTextSitename, true),
        BOOL(GENERALS, SHOW_TEXT_CHANNEL_TITLE, showTextChannelTitle, true),
        BOOL(GENERALS, SHOW_TEXT_MODE, showTextMode, true),
        BOOL(GENERALS, SHOW_TEXT_DATETIME, showTextDatetime, true),
        BOOL(GENERALS, SHOW_TEXT_RESOLUTION, showTextResolution, false),
        BOOL(GENERALS, SHOW_TEXT_PTZ, showTextPtz, false),
        BOOL(GENERALS, SHOW_TEXT_DZOOM, showTextDzoom, false),
        BOOL(GENERALS, SHOW_TEXT_FPS, showTextFps, false),
        BOOL(GENERALS, SHOW_TEXT_BACKGROUND, showTextBackground, true),
        BOOL(GENERALS, SHOW_TEXT_BACKGROUND_TOP, showTextBackgroundTop, true),
        RECT(GENERALS, PRE_ORVA_RECT, preOrvaRect, 0, 0, 0, 0),
        BOOL(GENERALS, ORVA_FULLSCREEN, orvaFullscreen, false),
        BOOL(GENERALS, REMEMBER_DB, rememberDb, false),
        BOOL(GENERALS, TWOWAY_TYPE_DEVICE, twowayTypeDevice, true),
        RECT(GENERALS, PRE_SITE_ADD_EDIT_RECT, preSiteAddEditRect, 0, 0, 1000, 640),

        // NETWORK
        INT(NETWORK, RECONNECT_INTERVAL, reconnectInterval, 3),
        BOOL(NETWORK, ENABLE_RECONNECT, enableReconnect, true),
        BOOL(NETWORK, ENABLE_LIVE_STORAGE, enableLiveStorage, false),
        BOOL(NETWORK, LIVE_STORAGE_I_FRAME, liveStorageIFrame, true),
        BOOL(NETWORK, LIVE_STORAGE_FULL_FRAME, liveStorageFullFrame, false),
        BOOL(NETWORK, ENABLE_LIVE_META_DATA, enableLiveMetaData, false),

        // VIDEO
        INT(VIDEO, SCREEN_RATIO, screenRatio, 0),
        INT(VIDEO, STREAM_TYPE, streamType, 0),
        BOOL(VIDEO, FILL_THE_IMAGE, fillTheImage, false),
        INT(VIDEO, TOP_SPACE, topSpace, 8),
        INT(VIDEO, BOTTOM_SPACE, bottomSpace, 15),
        INT_INIT(VIDEO, RIGHT_SPACE, rightSpace, 20, 15),
        INT_INIT(VIDEO, LEFT_SPACE, leftSpace, 20, 10),
        INT(VIDEO, CELL_SPACE, cellSpace, 3),
        INT(VIDEO, FONTSIZE, fontsize, 1),
        INT(VIDEO, ICONSIZE, iconsize, 0),
        INT(VIDEO, DATE_FORMAT, dateFormat, 0),
        INT(VIDEO, TIME_FORMAT, timeFormat, 0),
        INT(VIDEO, SEQUENCE, sequence, 5),
        BOOL(VIDEO, SKIP_PLAY, skipPlay, false),
        INT(VIDEO, PTZ_SPEED, ptzSpeed, 0),
        BOOL(VIDEO, HWACC_ENABLE, hwaccEnable, false),

        // STATUS
        INT(STATUS, REFRESH_STATUS, refreshStatus, 10),
        BOOL(STATUS, VIDEOLOSS_DISPLAY, videolossDisplay, true),

        // EVENT
        BOOL(EVENT, ENABLEEVENTSERVER, enableeventserver, true),
        INT(EVENT, EVENTRECVPORT, eventrecvport, 8033),
        BOOL(EVENT, ENABLEEVENTALARM, enableeventalarm, true),
        INT(EVENT, EVENTALARM_COLOR, eventalarmColor, 0),
        INT(EVENT, EVENTALARM_DURATION, eventalarmDuration, 3),
        BOOL(EVENT, ENABLEEVENTPOPUP, enableeventpopup, true),
        INT(EVENT, EVENTPOPUP_AUTOCLOSE, eventpopupAutoclose, 10),
        INT(EVENT, EVENTPOPUP_AUTOCLOSE_SEC, eventpopupAutocloseSec, 30),
        INT_INIT(EVENT, EVENTPOPUP_MAX_COUNT, eventpopupMaxCount, 25, 20),
        INT(EVENT, EVENTPOPUP_RELAY_NUMBER, eventpopupRelayNumber, 0),
        BOOL(EVENT, ENABLE_EVENT_NOTIFY, enableEventNotify, false),
        BOOL(EVENT, ENABLE_EVENT_WINDOW, enableEventWindow, true),
        TEXT(EVENT, EVENT_NOTIFY_IP_1, eventNotifyIp1, "127.0.0.1"),
        TEXT(EVENT, EVENT_NOTIFY_IP_2, eventNotifyIp2, ""),
        TEXT(EVENT, EVENT_NOTIFY_IP_3, eventNotifyIp3, ""),
        TEXT(EVENT, EVENT_NOTIFY_IP_4, eventNotifyIp4, ""),
        TEXT(EVENT, EVENT_NOTIFY_IP_5, eventNotifyIp5, ""),
        INT(EVENT, EVENT_NOTIFY_PORT_1, eventNotifyPort1, 8034),
        INT(EVENT, EVENT_NOTIFY_PORT_2, eventNotifyPort2, 0),
        INT(EVENT, EVENT_NOTIFY_PORT_3, eventNotifyPort3, 0),
        INT(EVENT, EVENT_NOTIFY_PORT_4, eventNotifyPort4, 0),
        INT(EVENT, EVENT_NOTIFY_PORT_5, eventNotifyPort5, 0),
        BOOL(EVENT, SHOW_AUTO_REGISTERED, showAutoRegistered, false),
        TEXT(EVENT, EVENT_SELECTED_INDEX, eventSelectedIndex, ""),
        BOOL(EVENT, EVENT_SOUND_OUTPUT, eventSoundOutput, false),
        BOOL(EVENT, EVENT_SPEECH_OUTPUT, eventSpeechOutput, false),
        TEXT(EVENT, EVENT_SPEECH_TEXT, eventSpeechText, "Event Alarm"),
        INT(EVENT, EVENT_SPEECH_LANG, eventSpeechLang, 0),

        // EXTSVR
        TEXT(EXTSVR, LAST_XEL1, lastXel1, ""),
        TEXT(EXTSVR, LAST_XEL2, lastXel2, ""),
        BOOL(EXTSVR, EXT_KEEP_LOGIN, extKeepLogin, false),
        BOOL(EXTSVR, EXT_HIDE_LOCAL_LIST, extHideLocalList, false),
        BOOL(EXTSVR, EXT_AUTO_REFRESH, extAutoRefresh, false),
        INT(EXTSVR, EXT_AUTO_REFRESH_INTERVAL, extAutoRefreshInterval, 5),

        // NOTIFICATION
        BOOL(NOTIFICATION, MYZV_DO_NOT_SHOW_MSG, myzvDoNotShowMsg, false),

        // WATCH
        BOOL(WATCH, WATCHDOG_ORVA, watchdogOrva, false),
        INT(WATCH, WATCHDOG_INTERVAL, watchdogInterval, 30),
        BOOL(WATCH, WATCHDOG_OEVENT, watchdogOevent, false),
        BOOL(WATCH, WATCHDOG_AUTOSTART, watchdogAutostart, false),
        BOOL(WATCH, WATCHDOG_RUNNING, watchdogRunning, false),

        // APPLICATION
        INT(APPLICATION, SKIN, skin, 0),
        INT(APPLICATION, LANGUAGE, language, 0),
        BOOL(APPLICATION, SPEC_HIGH, specHigh, false),
        INT(APPLICATION, GPU_TYPE, gpuType, 0),
        BOOL(APPLICATION, FIRST_LOGIN, firstLogin, true),
        BOOL(APPLICATION, REMEMBER_ME, rememberMe, false),
        BOOL(APPLICATION, AUTO_LOGIN, autoLogin, false),
        TEXT(APPLICATION, LAST_EL1, lastEl1, kBuiltInLastLogin),
        TEXT(APPLICATION, LAST_EL2, lastEl2, ""),
        BOOL(APPLICATION, CLOSE_ASK, closeAsk, false),
        BOOL(APPLICATION, SAVE_LAST_LAYOUT, saveLastLayout, false),
        BOOL(APPLICATION, FREE_RESIZE, freeResize, true),
        TEXT(APPLICATION, ORVA_ALIVE_DT, orvaAliveDt, "yyyy-MM-dd hh:mm:ss"),
        BOOL(APPLICATION, OPLAYER_FIRST_START_DONE, oplayerFirstStartDone, false),

        // EVENTSERVER
        INT(EVENTSERVER, EVENT_LANGUAGE, eventLanguage, 0),
        BOOL(EVENTSERVER, EVENT_NORMAL_OPEN, eventNormalOpen, true),
        BOOL(EVENTSERVER, AUTO_START_EVENT, autoStartEvent, false),
        RECT(EVENTSERVER, PRE_EVENT_RECT, preEventRect, 0, 0, 0, 0),
        BOOL(EVENTSERVER, EVENT_SERVER_FULLSCREEN, eventServerFullscreen, false),
        INT(EVENTSERVER, EVENT_FONT_SIZE, eventFontSize, 1),
        BOOL(EVENTSERVER, EVENT_DUPLICATION_ORVA, eventDuplicationOrva, false),
        BOOL(EVENTSERVER, AUTO_REFRESH, autoRefresh, false),
        INT(EVENTSERVER, REFRESH_DURATION, refreshDuration, 10),
        BOOL(EVENTSERVER, AUTO_REPORT, autoReport, false),
        INT(EVENTSERVER, REPORT_DURATION, reportDuration, 10),
        BOOL(EVENTSERVER, EVENT_SEARCH_DESC, eventSearchDesc, true),
        BOOL(EVENTSERVER, EVENT_DESC, eventDesc, false),
        BOOL(EVENTSERVER, ALWAYS_ON_TOP, alwaysOnTop, false),
        BOOL(EVENTSERVER, RULE_ORDER_ASC, ruleOrderAsc, false),
        BOOL(EVENTSERVER, ALARM_ENABLE, alarmEnable, false),
        INT(EVENTSERVER, ALARM_SIZE, alarmSize, 1),
        BOOL(EVENTSERVER, ALARM_AUTO_CLOSE, alarmAutoClose, true),
        BOOL(EVENTSERVER, MAIN_DASHBOARD_TYPE, mainDashboardType, false),
        INT(EVENTSERVER, HOME_TYPE_IMAGE, homeTypeImage, 0),
        BOOL(EVENTSERVER, SAFETY_TYPE, safetyType, false),
        U64(EVENTSERVER, DASHBOARD_SELECT_SITE_ID, dashboardSelectSiteId, ~quint64(0)),
        TEXT(EVENTSERVER, DASHBOARD_SELECT_SITE_MAC, dashboardSelectSiteMac, ""),
        INT(EVENTSERVER, LIVE_SITE_NAME, liveSiteName, 0),
        INT(EVENTSERVER, LIVE_IP_ADDRESS, liveIpAddress, 0),
        INT(EVENTSERVER, LIVE_PORT, livePort, 0),
        INT(EVENTSERVER, LIVE_MAC, liveMac, 0),
        INT(EVENTSERVER, LIVE_SAVE_DATE_TIME, liveSaveDateTime, 0),
        INT(EVENTSERVER, LIVE_DATE_TIME, liveDateTime, 0),
        INT(EVENTSERVER, LIVE_CHANNEL, liveChannel, 0),
        INT(EVENTSERVER, LIVE_CHANNEL_TITLE, liveChannelTitle, 0),
        INT(EVENTSERVER, LIVE_EVENT, liveEvent, 0),
        INT(EVENTSERVER, EVENT_SITE_NAME, eventSiteName, 0),
        INT(EVENTSERVER, EVENT_IP_ADDRESS, eventIpAddress, 0),
        INT(EVENTSERVER, EVENT_PORT, eventPort, 0),
        INT(EVENTSERVER, EVENT_MAC, eventMac, 0),
        INT(EVENTSERVER, EVENT_SAVE_DATE_TIME, eventSaveDateTime, 0),
        INT(EVENTSERVER, EVENT_DATE_TIME, eventDateTime, 0),
        INT(EVENTSERVER, EVENT_CHANNEL, eventChannel, 0),
        INT(EVENTSERVER, EVENT_CHANNEL_TITLE, eventChannelTitle, 0),
        INT(EVENTSERVER, EVENT_EVENT, eventEvent, 0),
        INT(EVENTSERVER, CRITICAL_EVENT_1, criticalEvent1, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_2, criticalEvent2, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_3, criticalEvent3, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_4, criticalEvent4, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_5, criticalEvent5, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_6, criticalEvent6, -1),
        INT(EVENTSERVER, CRITICAL_EVENT_7, criticalEvent7, -1),
        INT(EVENTSERVER, NORMAL_EVENT_1, normalEvent1, -1),
        INT(EVENTSERVER, NORMAL_EVENT_2, normalEvent2, -1),
        INT(EVENTSERVER, NORMAL_EVENT_3, normalEvent3, -1),
        INT(EVENTSERVER, NORMAL_EVENT_4, normalEvent4, -1),
        INT(EVENTSERVER, NORMAL_EVENT_5, normalEvent5, -1),
        INT(EVENTSERVER, NORMAL_EVENT_6, normalEvent6, -1),
        INT(EVENTSERVER, NORMAL_EVENT_7, normalEvent7, -1),
        INT(EVENTSERVER, HOME_EVENT_1, homeEvent1, -1),
        INT(EVENTSERVER, HOME_EVENT_2, homeEvent2, -1),
        INT(EVENTSERVER, HOME_EVENT_3, homeEvent3, -1),
        INT(EVENTSERVER, HOME_EVENT_4, homeEvent4, -1),
        INT(EVENTSERVER, HOME_EVENT_5, homeEvent5, -1),
        INT(EVENTSERVER, HOME_EVENT_6, homeEvent6, -1),
        INT(EVENTSERVER, HOME_EVENT_7, homeEvent7, -1),
        TEXT(EVENTSERVER, SAFETY_SCORE_INDEX, safetyScoreIndex, ""),
        INT(EVENTSERVER, RISK_EVERY, riskEvery, 0),
        BOOL(EVENTSERVER, RISK_EVERY_TIME_ENABLED, riskEveryTimeEnabled, true),
        INT(EVENTSERVER, RISK_EVERY_TIME, riskEveryTime, 1),
        TEXT(EVENTSERVER, RISK_EVENT_INDEX, riskEventIndex, ""),
        BOOL(EVENTSERVER, ENABLE_EVENT_SERVER_WINDOW, enableEventServerWindow, true),
        TEXT(EVENTSERVER, EVENT_SERVER_WINDOW_IP, eventServerWindowIp, "127.0.0.1"),
        INT(EVENTSERVER, EVENT_SERVER_WINDOW_PORT, eventServerWindowPort, 8034),
        TEXT(EVENTSERVER, EVENT_SERVER_ALIVE_DT, eventServerAliveDt, "yyyy-MM-dd hh:mm:ss"),

        // DATABASE
        BOOL(DATABASE, EVENT_DATABASE, eventDatabase, true),
        INT(DATABASE, EVENT_SERVER_PORT, eventServerPort, 8003),
        INT(DATABASE, EVENT_HTTP_PORT, eventHttpPort, 8803),
        TEXT(DATABASE, MYSQL_EVENT_LOCALHOST, mysqlEventLocalhost, "127.0.0.1"),
        INT(DATABASE, MYSQL_EVENT_PORT, mysqlEventPort, 3306),
        RULE(DATABASE, MYSQL_EVENT_USER, mysqlEventUser, InstallationValue, kEventDbUserVariable),
        RULE(DATABASE, MYSQL_EVENT_PASSWORD, mysqlEventPassword, InstallationValue, kEventDbPasswordVariable),
        INT(DATABASE, ORVA_CONNECTION_PORT, orvaConnectionPort, 8033),
        INT(DATABASE, MARIA_DB_USER_VERSION, mariaDbUserVersion, 0),
        BOOL(DATABASE, ENABLE_PERIOD, enablePeriod, false),
        INT(DATABASE, PERIOD, period, 6),
        INT(DATABASE, PERIOD_DAY, periodDay, 60),

        // BACKUP
        BOOL(BACKUP, AUTO_START, autoStart, false),
        BOOL(BACKUP, OVERWRITE, overwrite, true),
        BOOL(BACKUP, FTP_OLD_FILE_DELETE, ftpOldFileDelete, true),
        INT(BACKUP, FTP_OLD_FILE_DELETE_DAY, ftpOldFileDeleteDay, 7),
        TEXT(BACKUP, FTP_UPLOAD_HOST, ftpUploadHost, ""),
        INT(BACKUP, FTP_UPLOAD_PORT, ftpUploadPort, 22),
        TEXT(BACKUP, FTP_UPLOAD_USER, ftpUploadUser, ""),
        TEXT(BACKUP, FTP_UPLOAD_PASS, ftpUploadPass, ""),
        TEXT(BACKUP, FTP_UPLOAD_HOME_PATH, ftpUploadHomePath, ""),

        // SENDEMAIL
        BOOL(SENDEMAIL, SEND_EMAIL, sendEmail, false),
        TEXT(SENDEMAIL, SMTP_USER_NAME, smtpUserName, ""),
        TEXT(SENDEMAIL, SMTP_PASSWORD, smtpPassword, ""),
        TEXT(SENDEMAIL, SMTP_SERVER, smtpServer, ""),
        INT(SENDEMAIL, SMTP_PORT, smtpPort, 0),
        TEXT(SENDEMAIL, RECIVER, reciver, ""),
        TEXT(SENDEMAIL, TEST_RECIVER, testReciver, ""),
        INT(SENDEMAIL, SEND_INTERVAL, sendInterval, 30),
        BOOL(SENDEMAIL, USE_GMAIL, useGmail, false),
        TEXT(SENDEMAIL, REPORT_SELECT_SITE, reportSelectSite, ""),
        BOOL(SENDEMAIL, SEND_TOGETHER_MAIL, sendTogetherMail, false),
        TEXT(SENDEMAIL, REPORT_SEND_IMAGE, reportSendImage, ""),

        // ANALYSIS
        BOOL(ANALYSIS, DETECT_ON, detectOn, false),
        BOOL(ANALYSIS, DETECT_ON_FORCE, detectOnForce, false),
        BOOL(ANALYSIS, DETECT_ALL, detectAll, false),
        BOOL(ANALYSIS, DETECT_SELECTED, detectSelected, false),
        BOOL(ANALYSIS, DETECT_PERSON, detectPerson, false),
        BOOL(ANALYSIS, DETECT_FACE, detectFace, false),
        RULE(ANALYSIS, DETECT_ANALYSIS_PATH, detectAnalysisPath, ApplicationDir, ""),
        TEXT(ANALYSIS, DETECT_YOLO_WEIGHTS, detectYoloWeights, "ai_data.weights"),
        TEXT(ANALYSIS, DETECT_YOLO_CFG, detectYoloCfg, "ai_data.cfg"),
        TEXT(ANALYSIS, DETECT_YOLO_NAMES, detectYoloNames, "ai_data.names"),
        INT(ANALYSIS, DETECT_FPS, detectFps, 3),
        BOOL(ANALYSIS, DETECT_AUTO_MASKING, detectAutoMasking, false),
        TEXT(ANALYSIS, DETECT_OBJ_INDEX, detectObjIndex, ""),
        TEXT(ANALYSIS, DETECT_MASKING_INDEX, detectMaskingIndex, ""),
        TEXT(ANALYSIS, DETECT_POPUP_INDEX, detectPopupIndex, ""),
        INT(ANALYSIS, DETECT_THRESH, detectThresh, 4),
        INT(ANALYSIS, MOTION_SENSITIVE, motionSensitive, 0),
        BOOL(ANALYSIS, MOTION_ON, motionOn, false),
        BOOL(ANALYSIS, MOTION_RECT, motionRect, false),
        BOOL(ANALYSIS, DETECT_ONLY_SELECTED, detectOnlySelected, true),
        BOOL(ANALYSIS, DETECT_FIXED_DECODE_SIZE, detectFixedDecodeSize, false),

        // AI_EX
        INT(AI_EX, AI_EX_FIX_WIDTH, aiExFixWidth, 320),
        INT(AI_EX, AI_EX_FIX_HEIGHT, aiExFixHeight, 240),
        INT(AI_EX, AI_EX_MOTION_DUR, aiExMotionDur, 0),
        INT(AI_EX, AI_EX_DETECT_DUR, aiExDetectDur, 0),
        INT(AI_EX, AI_EX_DETECT_PERSON_NUM, aiExDetectPersonNum, 1),
        BOOL(AI_EX, AI_EX_ALL_DISPLAY_OFF, aiExAllDisplayOff, false),
        BOOL(AI_EX, AI_EX_ALL_DETECTION_ON, aiExAllDetectionOn, false),
        BOOL(AI_EX, AI_EX_ALL_THREAD_OFF, aiExAllThreadOff, false),

        // ETC
        INT(ETC, PBSECONDBEFORE, pbsecondbefore, 300),
        BOOL(ETC, GLOBAL_RECORDING, globalRecording, true),
        BOOL(ETC, STREAMING_EXPORTPLAYER, streamingExportplayer, false)
    };
}

} // namespace

// The table is built on the first call and shared by every later one. Callers get a reference to
// const rows, so they may keep pointers to them while the program runs but cannot alter a default.
const std::vector<SettingKey> &settingKeys()
{
    // A static local and not a global: a constructor that runs during static construction in
    // another translation unit still finds a complete table, whatever the order of initialisation
    // between units. The language also makes this first construction safe against two threads
    // arriving at once. If the constructor of a global object makes the first call, the table is
    // finished before that object and so is destroyed after it.
    static const std::vector<SettingKey> table = buildTable();
    return table;
}

// Works out the row's rule afresh at each call and caches nothing, so the answer follows the
// current product name, environment and application object. Two calls for the same row can
// therefore differ, for example one before and one after start-up sets the product name.
QVariant settingLoadDefault(const SettingKey &key)
{
    // Only the product rules and InstallationValue use this text. For a Fixed row it would be the
    // wrong thing to return: an int 30 becomes "30" and a QRect becomes an empty string. That case
    // hands back key.value itself, with its type intact.
    const QString text = key.value.toString();
    switch (key.rule) {
    case SettingDefault::Fixed:
        return key.value;
    // An empty suffix gives the bare product name, as for ORVA_NAME. The suffix brings its own
    // separator, since nothing is inserted between the two parts.
    case SettingDefault::ProductName:
        return QVariant(g_productName + text);
    // left(1) of an empty product name is an empty string, so the result is then just the text,
    // such as "Player", and not an error.
    case SettingDefault::ProductInitial:
        return QVariant(g_productName.left(1) + text);
    // The folder is deliberately not looked up here. An empty default makes a missing key look the
    // same as a key stored empty, so one test for emptiness after reading covers both, and the
    // loader then puts in the folder that the rule names.
    case SettingDefault::DocumentsIfEmpty:
    case SettingDefault::DesktopIfEmpty:
        return QVariant(QString());
    case SettingDefault::ApplicationDir:
        // applicationDirPath needs the application object; before it exists
        // (static construction) the folder is left empty.
        return QVariant(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QString());
    case SettingDefault::InstallationValue:
        // The text is the name of the variable, not its content. The temporary QByteArray from
        // toLatin1 lives until the end of this full expression, which is long enough for the call;
        // keeping the constData pointer in a variable for later would leave it dangling. An unset
        // variable gives an empty string, and a set one is passed on unchanged, still in the
        // cipher's form.
        return QVariant(qEnvironmentVariable(text.toLatin1().constData()));
    }
    // Reached only when rule holds no listed enumerator, as each case above returns. The switch
    // has no default label, so a compiler that warns about unhandled enumerators can point here
    // when a rule is added to SettingDefault.
    return key.value;
}

// The order of the tests matters: a row's own constructor value comes first, then the folder
// rules, and the load default serves for the rest.
QVariant settingInitialValue(const SettingKey &key)
{
    // The test is for validity, not for a non-zero value, so an initial value of 0 would count as
    // given. For RECORDING_TYPE this returns 1, although its load default is 0.
    if (key.initial.isValid())
        return key.initial;
    // These rules need their own branch because settingLoadDefault answers them with an empty
    // string, which would leave the path members blank until a load. Both rules start from the
    // Documents folder here; the difference between them applies only when a load finds the path
    // empty.
    if (key.rule == SettingDefault::DocumentsIfEmpty || key.rule == SettingDefault::DesktopIfEmpty)
        return QVariant(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The result depends on when the constructor runs. During static construction the product
    // rules use the built-in name, giving "ORVA Player" for OPLAYER_TITLE, and ApplicationDir
    // gives an empty string. The members keep these values until something, such as a load, sets
    // them again.
    return settingLoadDefault(key);
}
