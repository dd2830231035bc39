"""Keys of the shared settings file, written down by hand from the key list,
and checks of a settings file written by the player (read with configparser).

Type letters: b bool, i int, s text, r rectangle, u 64-bit unsigned.
Text defaults starting with "$" are formed at run time:
  $P<suffix>  product name + suffix      $I<suffix>  first letter of it + suffix
  $DOCS / $DESK  Documents / Desktop folder   $APPDIR  application folder
  $LASTEL1  built-in enciphered login name   $ENV  installation value (empty here)

Usage: settings_keys.py table <dumped-table-file>
       settings_keys.py defaults <ini> <product> <docs> <desktop> <appdir>
       settings_keys.py preserved <original-ini> <saved-ini>
"""

import configparser
import sys

# The family's 254 keys and the player's own first-start mark.
KEY_COUNT = 255

GROUPS = """
APPNAME
ORVA_NAME s $P
ORVA_TITLE s $P
ORVA_EVENT_NAME s $P_EVENT
ORVA_EVENT_TITLE s $P Event Popup
ORVA_MULTI_NAME s $P_MULTI
ORVA_MULTI_TITLE s $P Multi Window
OWATCHDOG_NAME s $IWatchdog
OWATCHDOG_TITLE s $P Watchdog
OPLAYER_NAME s $IPlayer
OPLAYER_TITLE s $P Player
OEVENT_NAME s $IEvent
OEVENT_TITLE s $P Event Server
OBACKUP_NAME s $IBackup
OBACKUP_TITLE s $P Backup
OLOGVIEWER_NAME s $ILogViewer
OLOGVIEWER_TITLE s $P LogViewer

PATH
CAPTUREPATH s $DOCS
STREAMINGPATH s $DESK
SCHEDULEPATH s $DESK
SCHEDULEFTPPATH s $DESK
FASTPATH s $DESK
LIVESTORAGEPATH s $DESK

GENERALS
RECORDING_WIDTH i -1
RECORDING_HEIGHT i -1
RECORDING_FPS i 30
RECORDING_TYPE i 0
SHOW_TEXT_SITENAME b true
SHOW_TEXT_CHANNEL_TITLE b true
SHOW_TEXT_MODE b true
SHOW_TEXT_DATETIME b true
SHOW_TEXT_RESOLUTION b false
SHOW_TEXT_PTZ b false
SHOW_TEXT_DZOOM b false
SHOW_TEXT_FPS b false
SHOW_TEXT_BACKGROUND b true
SHOW_TEXT_BACKGROUND_TOP b true
PRE_ORVA_RECT r 0 0 0 0
ORVA_FULLSCREEN b false
REMEMBER_DB b false
TWOWAY_TYPE_DEVICE b true
PRE_SITE_ADD_EDIT_RECT r 0 0 1000 640

NETWORK
RECONNECT_INTERVAL i 3
ENABLE_RECONNECT b true
ENABLE_LIVE_STORAGE b false
LIVE_STORAGE_I_FRAME b true
LIVE_STORAGE_FULL_FRAME b false
ENABLE_LIVE_META_DATA b false

VIDEO
SCREEN_RATIO i 0
STREAM_TYPE i 0
FILL_THE_IMAGE b false
TOP_SPACE i 8
BOTTOM_SPACE i 15
RIGHT_SPACE i 20
LEFT_SPACE i 20
CELL_SPACE i 3
FONTSIZE i 1
ICONSIZE i 0
DATE_FORMAT i 0
TIME_FORMAT i 0
SEQUENCE i 5
SKIP_PLAY b false
PTZ_SPEED i 0
HWACC_ENABLE b false

STATUS
REFRESH_STATUS i 10
VIDEOLOSS_DISPLAY b true

EVENT
ENABLEEVENTSERVER b true
EVENTRECVPORT i 8033
ENABLEEVENTALARM b true
EVENTALARM_COLOR i 0
EVENTALARM_DURATION i 3
ENABLEEVENTPOPUP b true
EVENTPOPUP_AUTOCLOSE i 10
EVENTPOPUP_AUTOCLOSE_SEC i 30
EVENTPOPUP_MAX_COUNT i 25
EVENTPOPUP_RELAY_NUMBER i 0
ENABLE_EVENT_NOTIFY b false
ENABLE_EVENT_WINDOW b true
EVENT_NOTIFY_IP_1 s 127.0.0.1
EVENT_NOTIFY_IP_2 s
EVENT_NOTIFY_IP_3 s
EVENT_NOTIFY_IP_4 s
EVENT_NOTIFY_IP_5 s
EVENT_NOTIFY_PORT_1 i 8034
EVENT_NOTIFY_PORT_2 i 0
EVENT_NOTIFY_PORT_3 i 0
EVENT_NOTIFY_PORT_4 i 0
EVENT_NOTIFY_PORT_5 i 0
SHOW_AUTO_REGISTERED b false
EVENT_SELECTED_INDEX s
EVENT_SOUND_OUTPUT b false
EVENT_SPEECH_OUTPUT b false
EVENT_SPEECH_TEXT s Event Alarm
EVENT_SPEECH_LANG i 0

EXTSVR
LAST_XEL1 s
LAST_XEL2 s
EXT_KEEP_LOGIN b false
EXT_HIDE_LOCAL_LIST b false
EXT_AUTO_REFRESH b false
EXT_AUTO_REFRESH_INTERVAL i 5

NOTIFICATION
MYZV_DO_NOT_SHOW_MSG b false

WATCH
WATCHDOG_ORVA b false
WATCHDOG_INTERVAL i 30
WATCHDOG_OEVENT b false
WATCHDOG_AUTOSTART b false
WATCHDOG_RUNNING b false

APPLICATION
SKIN i 0
LANGUAGE i 0
SPEC_HIGH b false
GPU_TYPE i 0
FIRST_LOGIN b true
REMEMBER_ME b false
AUTO_LOGIN b false
LAST_EL1 s $LASTEL1
LAST_EL2 s
CLOSE_ASK b false
SAVE_LAST_LAYOUT b false
FREE_RESIZE b true
ORVA_ALIVE_DT s yyyy-MM-dd hh:mm:ss
OPLAYER_FIRST_START_DONE b false

EVENTSERVER
EVENT_LANGUAGE i 0
EVENT_NORMAL_OPEN b true
AUTO_START_EVENT b false
PRE_EVENT_RECT r 0 0 0 0
EVENT_SERVER_FULLSCREEN b false
EVENT_FONT_SIZE i 1
EVENT_DUPLICATION_ORVA b false
AUTO_REFRESH b false
REFRESH_DURATION i 10
AUTO_REPORT b false
REPORT_DURATION i 10
EVENT_SEARCH_DESC b true
EVENT_DESC b false
ALWAYS_ON_TOP b false
RULE_ORDER_ASC b false
ALARM_ENABLE b false
ALARM_SIZE i 1
ALARM_AUTO_CLOSE b true
MAIN_DASHBOARD_TYPE b false
HOME_TYPE_IMAGE i 0
SAFETY_TYPE b false
DASHBOARD_SELECT_SITE_ID u 18446744073709551615
DASHBOARD_SELECT_SITE_MAC s
LIVE_SITE_NAME i 0
LIVE_IP_ADDRESS i 0
LIVE_PORT i 0
LIVE_MAC i 0
LIVE_SAVE_DATE_TIME i 0
LIVE_DATE_TIME i 0
LIVE_CHANNEL i 0
LIVE_CHANNEL_TITLE i 0
LIVE_EVENT i 0
EVENT_SITE_NAME i 0
EVENT_IP_ADDRESS i 0
EVENT_PORT i 0
EVENT_MAC i 0
EVENT_SAVE_DATE_TIME i 0
EVENT_DATE_TIME i 0
EVENT_CHANNEL i 0
EVENT_CHANNEL_TITLE i 0
EVENT_EVENT i 0
CRITICAL_EVENT_1 i -1
CRITICAL_EVENT_2 i -1
CRITICAL_EVENT_3 i -1
CRITICAL_EVENT_4 i -1
CRITICAL_EVENT_5 i -1
CRITICAL_EVENT_6 i -1
CRITICAL_EVENT_7 i -1
NORMAL_EVENT_1 i -1
NORMAL_EVENT_2 i -1
NORMAL_EVENT_3 i -1
NORMAL_EVENT_4 i -1
NORMAL_EVENT_5 i -1
NORMAL_EVENT_6 i -1
NORMAL_EVENT_7 i -1
HOME_EVENT_1 i -1
HOME_EVENT_2 i -1
HOME_EVENT_3 i -1
HOME_EVENT_4 i -1
HOME_EVENT_5 i -1
HOME_EVENT_6 i -1
HOME_EVENT_7 i -1
SAFETY_SCORE_INDEX s
RISK_EVERY i 0
RISK_EVERY_TIME_ENABLED b true
RISK_EVERY_TIME i 1
RISK_EVENT_INDEX s
ENABLE_EVENT_SERVER_WINDOW b true
EVENT_SERVER_WINDOW_IP s 127.0.0.1
EVENT_SERVER_WINDOW_PORT i 8034
EVENT_SERVER_ALIVE_DT s yyyy-MM-dd hh:mm:ss

DATABASE
EVENT_DATABASE b true
EVENT_SERVER_PORT i 8003
EVENT_HTTP_PORT i 8803
MYSQL_EVENT_LOCALHOST s 127.0.0.1
MYSQL_EVENT_PORT i 3306
MYSQL_EVENT_USER s $ENV
MYSQL_EVENT_PASSWORD s $ENV
ORVA_CONNECTION_PORT i 8033
MARIA_DB_USER_VERSION i 0
ENABLE_PERIOD b false
PERIOD i 6
PERIOD_DAY i 60

BACKUP
AUTO_START b false
OVERWRITE b true
FTP_OLD_FILE_DELETE b true
FTP_OLD_FILE_DELETE_DAY i 7
FTP_UPLOAD_HOST s
FTP_UPLOAD_PORT i 22
FTP_UPLOAD_USER s
FTP_UPLOAD_PASS s
FTP_UPLOAD_HOME_PATH s

SENDEMAIL
SEND_EMAIL b false
SMTP_USER_NAME s
SMTP_PASSWORD s
SMTP_SERVER s
SMTP_PORT i 0
RECIVER s
TEST_RECIVER s
SEND_INTERVAL i 30
USE_GMAIL b false
REPORT_SELECT_SITE s
SEND_TOGETHER_MAIL b false
REPORT_SEND_IMAGE s

ANALYSIS
DETECT_ON b false
DETECT_ON_FORCE b false
DETECT_ALL b false
DETECT_SELECTED b false
DETECT_PERSON b false
DETECT_FACE b false
DETECT_ANALYSIS_PATH s $APPDIR
DETECT_YOLO_WEIGHTS s ai_data.weights
DETECT_YOLO_CFG s ai_data.cfg
DETECT_YOLO_NAMES s ai_data.names
DETECT_FPS i 3
DETECT_AUTO_MASKING b false
DETECT_OBJ_INDEX s
DETECT_MASKING_INDEX s
DETECT_POPUP_INDEX s
DETECT_THRESH i 4
MOTION_SENSITIVE i 0
MOTION_ON b false
MOTION_RECT b false
DETECT_ONLY_SELECTED b true
DETECT_FIXED_DECODE_SIZE b false

AI_EX
AI_EX_FIX_WIDTH i 320
AI_EX_FIX_HEIGHT i 240
AI_EX_MOTION_DUR i 0
AI_EX_DETECT_DUR i 0
AI_EX_DETECT_PERSON_NUM i 1
AI_EX_ALL_DISPLAY_OFF b false
AI_EX_ALL_DETECTION_ON b false
AI_EX_ALL_THREAD_OFF b false

ETC
PBSECONDBEFORE i 300
GLOBAL_RECORDING b true
STREAMING_EXPORTPLAYER b false
"""

# The enciphered login name the player offers by default, 16 Base64 characters.
LAST_EL1_LENGTH = 16


def parse_table():
    groups = []
    for block in GROUPS.strip().split("\n\n"):
        lines = block.split("\n")
        keys = []
        for line in lines[1:]:
            parts = line.split(" ", 2)
            keys.append((parts[0], parts[1], parts[2] if len(parts) > 2 else ""))
        groups.append((lines[0], keys))
    return groups


def read_ini(path):
    parser = configparser.RawConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    with open(path, encoding="ascii") as f:
        parser.read_file(f)
    return parser


def unquote(value):
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        return value[1:-1]
    return value


def expected_text(kind, default, env):
    if kind == "b" or kind == "i" or kind == "u":
        return default
    if kind == "r":
        return "@Rect(%s)" % default
    if default.startswith("$P"):
        return env["product"] + default[2:]
    if default.startswith("$I"):
        return env["product"][:1] + default[2:]
    return {"$DOCS": env["docs"], "$DESK": env["desktop"], "$APPDIR": env["appdir"],
            "$ENV": ""}.get(default, default)


def check_table(dump_path):
    """The player's key table (dumped as 'group key type' lines) matches ours,
    order included."""
    ours = [(g, k, t) for g, keys in parse_table() for (k, t, _) in keys]
    with open(dump_path) as f:
        theirs = [tuple(line.split()) for line in f if line.strip()]
    errors = []
    if len(ours) != KEY_COUNT:
        errors.append("transcription has %d keys" % len(ours))
    for i, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            errors.append("row %d: expected %s, table has %s" % (i, a, b))
    if len(ours) != len(theirs):
        errors.append("expected %d rows, table has %d" % (len(ours), len(theirs)))
    return errors


def check_defaults(ini_path, product, docs, desktop, appdir):
    env = {"product": product, "docs": docs, "desktop": desktop, "appdir": appdir}
    parser = read_ini(ini_path)
    table = parse_table()
    errors = []
    names = [g for g, _ in table]
    if sorted(parser.sections()) != sorted(names):
        errors.append("groups %s" % parser.sections())
    count = 0
    for group, keys in table:
        if not parser.has_section(group):
            continue
        written = dict(parser.items(group))
        count += len(written)
        if set(written) != {k for k, _, _ in keys}:
            errors.append("%s keys differ: %s" % (group, set(written) ^ {k for k, _, _ in keys}))
        for key, kind, default in keys:
            if key not in written:
                continue
            value = unquote(written[key])
            if default == "$LASTEL1":
                ok = len(value) == LAST_EL1_LENGTH and value.endswith("=")
            else:
                ok = value == expected_text(kind, default, env)
            if not ok:
                errors.append("%s/%s = %r, expected %r" % (group, key, value,
                                                          expected_text(kind, default, env)))
    if count != KEY_COUNT:
        errors.append("%d keys written" % count)
    return errors


def check_preserved(original_path, saved_path):
    """Every group and key of the original file that the player does not know
    is in the saved file with the same text."""
    known = {(g, k) for g, keys in parse_table() for (k, _, _) in keys}
    original = read_ini(original_path)
    saved = read_ini(saved_path)
    errors = []
    for group in original.sections():
        for key, value in original.items(group):
            if (group, key) in known:
                continue
            if not saved.has_option(group, key):
                errors.append("lost %s/%s" % (group, key))
            elif saved.get(group, key) != value:
                errors.append("%s/%s changed: %r -> %r" % (group, key, value,
                                                           saved.get(group, key)))
    return errors


def main(argv):
    mode = argv[1]
    if mode == "table":
        errors = check_table(argv[2])
    elif mode == "defaults":
        errors = check_defaults(*argv[2:7])
    elif mode == "preserved":
        errors = check_preserved(argv[2], argv[3])
    else:
        errors = ["unknown mode " + mode]
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
