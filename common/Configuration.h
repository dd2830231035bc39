#pragma once
// The process-wide settings object over the INI file that this program shares
// with the other programs of the product family (live view, event server,
// backup, log viewer, watchdog). Most keys belong to those programs; we read
// and write them all so that our saves never lose them.
//
// Threads: members are plain and unlocked. They are written on the GUI thread
// only (load, save, dialogs, start-up). Other threads may call
// editionString() and dateTimeText(), which read only values that are fixed
// after start-up or published atomically by load and save.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>

#include "Editions.h"

class CConfiguration : public QObject
{
    Q_OBJECT

public:
    CConfiguration();
    ~CConfiguration() override;

    // Reads every key of the settings file; a missing key takes its default.
    // Never fails: an unreadable file gives the defaults.
    void load();
    // Writes every key; keys and groups of the file that we do not know are
    // kept. Returns false (and logs the file name, never a value) when the
    // file could not be written; the members keep their values either way.
    // Lines of the file that are no settings at all are dropped (logged).
    bool save();

    // Full path of the settings file for the current product names and HOME.
    static QString settingsFilePath();

    // Edition string of `code`; -1 stands for `editionCode`.
    QString editionString(int code = -1) const;
    bool isProEdition() const;
    // Whether the last login name (LAST_EL1) is "admin"; updates lastLoginIsAdmin.
    bool isLastLoginAdmin();
    // True when every bit of `mask` is set in userPermission.
    bool hasPermission(int mask) const;
    // "yyyy-MM-dd hh:mm:ss" (or month-day-year with DATE_FORMAT 1) of a
    // yyyymmdd / hhmmss pair. Uses the date format of the last load or save,
    // so decode threads may call it while the GUI thread changes members.
    QString dateTimeText(int date, int time) const;

    // Steps of load and save, public for the few callers that need them.
    void parseAiLists();
    void parseEventSelectedIndex();
    void resetAiSettings(bool featureEnabled);

    // Largest class-name file that parseAiLists reads.
    static constexpr qint64 maxClassNamesFileSize = 1024 * 1024;

    // ---- Run-time members, never written to the file ----
    int editionCode = 0;         // set once by start-up, before other threads exist
    int userPermission = 0;      // permission bits of the logged-in user
    bool lastLoginIsAdmin = false;
    QString styleSheet;

    // ---- One member per key, group by group in file order; the constructor
    // and load fill them from the key table ----

    // APPNAME
    QString orvaName, orvaTitle, orvaEventName, orvaEventTitle, orvaMultiName, orvaMultiTitle,
        owatchdogName, owatchdogTitle, oplayerName, oplayerTitle, oeventName, oeventTitle,
        obackupName, obackupTitle, ologviewerName, ologviewerTitle;

    // PATH
    QString capturepath, streamingpath, schedulepath, scheduleftppath, fastpath,
        livestoragepath;

    // GENERALS
    int recordingWidth, recordingHeight, recordingFps, recordingType;
    bool showTextSitename, showTextChannelTitle, showTextMode, showTextDatetime,
        showTextResolution, showTextPtz, showTextDzoom, showTextFps, showTextBackground,
        showTextBackgroundTop;
    QRect preOrvaRect;
    bool orvaFullscreen, rememberDb, twowayTypeDevice;
    QRect preSiteAddEditRect;

    // NETWORK
    int reconnectInterval;
    bool enableReconnect, enableLiveStorage, liveStorageIFrame, liveStorageFullFrame,
        enableLiveMetaData;

    // VIDEO
    int screenRatio, streamType;
    bool fillTheImage;
    int topSpace, bottomSpace, rightSpace, leftSpace, cellSpace, fontsize, iconsize,
        dateFormat, timeFormat, sequence;
    bool skipPlay;
    int ptzSpeed;
    bool hwaccEnable;

    // STATUS
    int refreshStatus;
    bool videolossDisplay;

    // EVENT
    bool enableeventserver;
    int eventrecvport;
    bool enableeventalarm;
    int eventalarmColor, eventalarmDuration;
    bool enableeventpopup;
    int eventpopupAutoclose, eventpopupAutocloseSec, eventpopupMaxCount, eventpopupRelayNumber;
    bool enableEventNotify, enableEventWindow;
    QString eventNotifyIp1, eventNotifyIp2, eventNotifyIp3, eventNotifyIp4, eventNotifyIp5;
    int eventNotifyPort1, eventNotifyPort2, eventNotifyPort3, eventNotifyPort4,
        eventNotifyPort5;
    bool showAutoRegistered;
    QString eventSelectedIndex;
    bool eventSoundOutput, eventSpeechOutput;
    QString eventSpeechText;
    int eventSpeechLang;

    // EXTSVR
    QString lastXel1, lastXel2;
    bool extKeepLogin, extHideLocalList, extAutoRefresh;
    int extAutoRefreshInterval;

    // NOTIFICATION
    bool myzvDoNotShowMsg;

    // WATCH
    bool watchdogOrva;
    int watchdogInterval;
    bool watchdogOevent, watchdogAutostart, watchdogRunning;

    // APPLICATION
    int skin, language;
    bool specHigh;
    int gpuType;
    bool firstLogin, rememberMe, autoLogin;
    QString lastEl1, lastEl2;
    bool closeAsk, saveLastLayout, freeResize;
    QString orvaAliveDt;
    // The player's own first-start steps (defaults, language, GPU profile)
    // are done for this settings file. FIRST_LOGIN belongs to the family's
    // other programs, which clear it; the player leaves it as it is.
    bool oplayerFirstStartDone;

    // EVENTSERVER
    int eventLanguage;
    bool eventNormalOpen, autoStartEvent;
    QRect preEventRect;
    bool eventServerFullscreen;
    int eventFontSize;
    bool eventDuplicationOrva, autoRefresh;
    int refreshDuration;
    bool autoReport;
    int reportDuration;
    bool eventSearchDesc, eventDesc, alwaysOnTop, ruleOrderAsc, alarmEnable;
    int alarmSize;
    bool alarmAutoClose, mainDashboardType;
    int homeTypeImage;
    bool safetyType;
    quint64 dashboardSelectSiteId;
    QString dashboardSelectSiteMac;
    int liveSiteName, liveIpAddress, livePort, liveMac, liveSaveDateTime, liveDateTime,
        liveChannel, liveChannelTitle, liveEvent, eventSiteName, eventIpAddress, eventPort,
        eventMac, eventSaveDateTime, eventDateTime, eventChannel, eventChannelTitle,
        eventEvent, criticalEvent1, criticalEvent2, criticalEvent3, criticalEvent4,
        criticalEvent5, criticalEvent6, criticalEvent7, normalEvent1, normalEvent2,
        normalEvent3, normalEvent4, normalEvent5, normalEvent6, normalEvent7, homeEvent1,
        homeEvent2, homeEvent3, homeEvent4, homeEvent5, homeEvent6, homeEvent7;
    QString safetyScoreIndex;
    int riskEvery;
    bool riskEveryTimeEnabled;
    int riskEveryTime;
    QString riskEventIndex;
    bool enableEventServerWindow;
    QString eventServerWindowIp;
    int eventServerWindowPort;
    QString eventServerAliveDt;

    // DATABASE
    bool eventDatabase;
    int eventServerPort, eventHttpPort;
    QString mysqlEventLocalhost;
    int mysqlEventPort;
    QString mysqlEventUser, mysqlEventPassword;
    int orvaConnectionPort, mariaDbUserVersion;
    bool enablePeriod;
    int period, periodDay;

    // BACKUP
    bool autoStart, overwrite, ftpOldFileDelete;
    int ftpOldFileDeleteDay;
    QString ftpUploadHost;
    int ftpUploadPort;
    QString ftpUploadUser, ftpUploadPass, ftpUploadHomePath;

    // SENDEMAIL
    bool sendEmail;
    QString smtpUserName, smtpPassword, smtpServer;
    int smtpPort;
    QString reciver, testReciver;
    int sendInterval;
    bool useGmail;
    QString reportSelectSite;
    bool sendTogetherMail;
    QString reportSendImage;

    // ANALYSIS
    bool detectOn, detectOnForce, detectAll, detectSelected, detectPerson, detectFace;
    QString detectAnalysisPath, detectYoloWeights, detectYoloCfg, detectYoloNames;
    int detectFps;
    bool detectAutoMasking;
    QString detectObjIndex, detectMaskingIndex, detectPopupIndex;
    int detectThresh, motionSensitive;
    bool motionOn, motionRect, detectOnlySelected, detectFixedDecodeSize;

    // Derived from the ANALYSIS keys by load and save; never written.
    float detectThreshValue = 0.2f;
    int motionSensitiveValue = 800;
    QList<int> eventSelectedIndexList;
    QList<int> detectObjIndexList, detectMaskingIndexList, detectPopupIndexList;
    QStringList aiClassNames;
    int personClassIndex = -1, faceClassIndex = -1, frontFaceClassIndex = -1;
    int noMaskClassIndex = -1, carClassIndex = -1;

    // AI_EX
    int aiExFixWidth, aiExFixHeight, aiExMotionDur, aiExDetectDur, aiExDetectPersonNum;
    bool aiExAllDisplayOff, aiExAllDetectionOn, aiExAllThreadOff;

    // ETC
    int pbsecondbefore;
    bool globalRecording, streamingExportplayer;

private:
    void deriveAnalysisValues();
    void correctSiblingNames();
    void publishSharedValues();

    // DATE_FORMAT as of the last load or save, for dateTimeText on other threads.
    std::atomic<int> m_publishedDateFormat{0};
};

extern CConfiguration g_configuration;
